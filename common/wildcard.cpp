#include "common/wildcard.h"

namespace common {

namespace {

inline char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

// Length of the UTF-8 sequence that starts at name[at]; a stray continuation byte counts alone.
inline std::size_t sequenceLength(std::string_view name, std::size_t at) {
    std::size_t end = at + 1;
    if (static_cast<unsigned char>(name[at]) >= 0xC0) {
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
    }
    return end - at;
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) : m_pattern(pattern.toUtf8()) {
    for (char& c : m_pattern)
        c = foldAscii(c);
    const bool onlyStars = !m_pattern.isEmpty() && m_pattern.count('*') == m_pattern.size();
    m_everything = onlyStars || m_pattern == "*.*";
}

bool WildcardPattern::matches(const QString& name) const {
    const QByteArray bytes = name.toUtf8();
    return matches(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool WildcardPattern::matches(std::string_view name) const {
    const char* pattern = m_pattern.constData();
    const std::size_t patternSize = std::size_t(m_pattern.size());
    constexpr std::size_t none = std::size_t(-1);
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = none;  // pattern position just after the last "*"
    std::size_t starN = 0;     // name position that "*" has reached
    while (n < name.size()) {
        if (p < patternSize && pattern[p] == '*') {
            starP = ++p;
            starN = n;
        } else if (p < patternSize && pattern[p] == '?') {
            n += sequenceLength(name, n);
            ++p;
        } else if (p < patternSize && foldAscii(name[n]) == pattern[p]) {
            ++n;
            ++p;
        } else if (starP != none) {
            starN += sequenceLength(name, starN);
            n = starN;
            p = starP;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == '*')
        ++p;
    if (p == patternSize)
        return true;
    // ".*" at the end of the pattern also matches the end of a name without that dot.
    if (pattern[p] != '.')
        return false;
    for (++p; p < patternSize; ++p) {
        if (pattern[p] != '*')
            return false;
    }
    return true;
}

}  // namespace common
