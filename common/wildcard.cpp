#include "common/wildcard.h"

#include <algorithm>
#include <cstring>

namespace common {

namespace {

inline char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

// Length of the UTF-8 sequence that starts at text[at]; a stray byte counts alone.
inline std::size_t sequenceLength(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    if (static_cast<unsigned char>(text[at]) >= 0xC0) {
        while (end < text.size() && end - at < 4 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return end - at;
}

// text, of the length of upper, equals upper once its letters a-z are upper-cased.
inline bool foldedEquals(std::string_view text, std::string_view upper) {
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (foldAscii(text[i]) != upper[i])
            return false;
    }
    return true;
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) {
    const QByteArray utf8 = pattern.toUtf8();
    const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const char after = at + 1 < text.size() ? text[at + 1] : '\0';
        Token token{Kind::Literal, 1, {foldAscii(c), 0, 0, 0}};
        if (c == '?')
            token.kind = Kind::DosQuestion;
        else if (c == '*')
            token.kind = after == '.' ? Kind::DosStar : Kind::Star;
        else if (c == '.' && (after == '?' || after == '*' || at + 1 == text.size()))
            token.kind = Kind::DosDot;
        else
            token.length = static_cast<unsigned char>(sequenceLength(text, at));
        std::memcpy(token.bytes + 1, text.data() + at + 1, token.length - 1u);
        at += token.length;
        m_tokens.push_back(token);
    }
    const bool onlyStars = !utf8.isEmpty() && utf8.count('*') == utf8.size();
    m_everything = onlyStars || utf8 == "*.*";

    // A star that a literal run follows to the end takes whatever precedes that run: a "*" anything, a "*"
    // before "." anything short of the name's last dot, which the run itself holds. The run starts with an
    // ASCII character or a UTF-8 lead byte, so it starts a character in the name as it does in the pattern.
    const bool leadingStar =
        !m_tokens.empty() && (m_tokens.front().kind == Kind::Star || m_tokens.front().kind == Kind::DosStar);
    const auto literalRun = m_tokens.begin() + (leadingStar ? 1 : 0);
    if (literalRun != m_tokens.end() &&
        std::all_of(literalRun, m_tokens.end(), [](const Token& t) { return t.kind == Kind::Literal; })) {
        m_shape = leadingStar ? Shape::StarThenLiteral : Shape::Literal;
        for (auto token = literalRun; token != m_tokens.end(); ++token)
            m_literal.append(token->bytes, token->length);
    }
    m_states.resize(m_tokens.size() + 1);
    m_next.resize(m_tokens.size() + 1);
}

bool WildcardPattern::matches(const QString& name) const {
    const QByteArray bytes = name.toUtf8();
    return matches(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void WildcardPattern::close(std::vector<char>& states, std::string_view name, std::size_t at) const {
    const bool atEnd = at == name.size();
    const bool atDot = !atEnd && name[at] == '.';
    // Every move without a character goes forward, so one pass in order reaches them all.
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (!states[i])
            continue;
        switch (m_tokens[i].kind) {
        case Kind::Star:
        case Kind::DosStar:
            states[i + 1] = 1;
            break;
        case Kind::DosQuestion:
            // At a dot or the end, the whole run of "?" may take nothing.
            if (atEnd || atDot) {
                std::size_t j = i;
                while (j < m_tokens.size() && m_tokens[j].kind == Kind::DosQuestion)
                    ++j;
                states[j] = 1;
            }
            break;
        case Kind::DosDot:
            if (atEnd)
                states[i + 1] = 1;
            break;
        case Kind::Literal:
            break;
        }
    }
}

bool WildcardPattern::matches(std::string_view name) const {
    switch (m_shape) {
    case Shape::Literal:
        return name.size() == m_literal.size() && foldedEquals(name, m_literal);
    case Shape::StarThenLiteral:
        return name.size() >= m_literal.size() && foldedEquals(name.substr(name.size() - m_literal.size()), m_literal);
    case Shape::General:
        break;
    }
    return matchesByStates(name);
}

bool WildcardPattern::matchesByStates(std::string_view name) const {
    const std::size_t count = m_tokens.size();
    const std::size_t lastDot = name.rfind('.');
    std::fill(m_states.begin(), m_states.end(), 0);
    m_states[0] = 1;
    close(m_states, name, 0);
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = sequenceLength(name, at);
        const bool isDot = name[at] == '.';
        std::fill(m_next.begin(), m_next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!m_states[i])
                continue;
            const Token& token = m_tokens[i];
            switch (token.kind) {
            case Kind::Star:
                m_next[i] = 1;
                break;
            case Kind::DosStar:
                // It never takes the name's last dot.
                if (at != lastDot)
                    m_next[i] = 1;
                break;
            case Kind::DosQuestion:
                if (!isDot)
                    m_next[i + 1] = 1;
                break;
            case Kind::DosDot:
                if (isDot)
                    m_next[i + 1] = 1;
                break;
            case Kind::Literal:
                if (token.length == length && foldAscii(name[at]) == token.bytes[0] &&
                    std::memcmp(token.bytes + 1, name.data() + at + 1, length - 1) == 0)
                    m_next[i + 1] = 1;
                break;
            }
            any = any || m_next[i] || m_next[i + 1];
        }
        if (!any)
            return false;
        at += length;
        close(m_next, name, at);
        m_states.swap(m_next);
    }
    return m_states[count] != 0;
}

}  // namespace common
