#pragma once

#include <cctype>
#include <string>
#include <string_view>

// A parameterised case's name made from its text, as GoogleTest wants it (letters, digits and "_"): each
// run of other characters becomes one "_", and the case's number goes first, so names stay unique.
inline std::string caseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap)
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}
