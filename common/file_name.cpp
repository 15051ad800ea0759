/*
 * Checks that a name is well-formed UTF-8 without a backslash, stepping over ASCII bytes singly
 * and over multibyte sequences whole, and fails at the first fault; an empty name passes.
 */
#include "common/file_name.h"

namespace common {

bool hasWindowsForm(std::string_view name) {
    const auto* at = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = at + name.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            if (lead == '\\')
                return false;
            ++at;
            continue;
        }
        // The shortest form only, no surrogates, nothing above U+10FFFF (RFC 3629).
        std::size_t length;
        // Only the second byte gets narrowed bounds: E0 and F0 exclude overlong forms, ED excludes
        // surrogates, and F4 excludes values above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the name fails before anything past the end is read.
        if (std::size_t(end - at) < length || at[1] < low || at[1] > high)
            return false;
        for (std::size_t i = 2; i < length; ++i) {
            if (at[i] < 0x80 || at[i] > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

}  // namespace common
