#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace common {

// A file name pattern with the rules of a Windows directory search: "*" any run of characters, "?" one
// character, letters a-z compared without case, and a trailing ".*" (so "*.*" and "name.*") also matching
// a name that has no dot. Names are matched as UTF-8 bytes without allocating, so a "?" takes one whole
// UTF-8 sequence.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);

    bool matches(std::string_view utf8Name) const;
    bool matches(const QString& name) const;
    // True for "*" and "*.*": every name matches, so callers may skip the test.
    bool matchesEverything() const { return m_everything; }

private:
    QByteArray m_pattern;  // upper-cased a-z, UTF-8
    bool m_everything = false;
};

}  // namespace common
