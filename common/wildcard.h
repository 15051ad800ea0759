#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A file name pattern with the rules of a Windows directory search over long names. Letters a-z are
// compared without case. "*" takes any run of characters. Some wildcards take their DOS meanings:
//  - every "?" takes one character, or nothing when the name reaches a dot or its end there, so
//    "file?.txt" finds "file.txt";
//  - a "*" before a "." takes characters up to the name's last dot at most, so "*." finds only names
//    without a dot;
//  - a "." before "?", "*" or the pattern's end also matches the end of the name: "a.*" finds "a".
// "*.*" therefore finds every name. Names are matched as UTF-8 without allocating: a "?" takes one whole
// UTF-8 sequence.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);

    bool matches(std::string_view utf8Name) const;
    bool matches(const QString& name) const;
    // True for "*" and "*.*": every name matches, so callers may skip the test.
    bool matchesEverything() const { return m_everything; }

private:
    enum class Kind : unsigned char { Literal, Star, DosStar, DosQuestion, DosDot };
    struct Token {
        Kind kind;
        unsigned char length;  // of the literal's UTF-8 sequence
        char bytes[4];         // upper-cased a-z
    };

    bool matchesByStates(std::string_view name) const;
    // Adds to states what each state reaches without taking a character, before name[at].
    void close(std::vector<char>& states, std::string_view name, std::size_t at) const;

    std::vector<Token> m_tokens;
    bool m_everything = false;
    // Most patterns are a literal name ("mscreate.dir") or a star before a literal end ("*.tmp", "*~"): those
    // are one comparison of the name, or of its end, with the upper-cased literal.
    enum class Shape : unsigned char { General, Literal, StarThenLiteral };
    Shape m_shape = Shape::General;
    std::string m_literal;
    // The states of the matcher, kept between names so that matching allocates nothing.
    mutable std::vector<char> m_states;
    mutable std::vector<char> m_next;
};

}  // namespace common
