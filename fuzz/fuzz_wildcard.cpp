// The wildcard matcher against a plain reference written here from the rules of a Windows directory search
// over long names: the pattern's "?" becomes DOS_QM, a "*" before "." DOS_STAR, a "." before "?", "*" or
// the pattern's end DOS_DOT; then DOS_QM takes one character other than a dot, or nothing at a dot or the
// name's end; DOS_STAR takes characters but never the name's last dot; DOS_DOT takes a dot, or nothing at
// the name's end. Letters a-z compare without case. The first input byte is the pattern's length.
#include "common/wildcard.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

enum : char32_t { kDosQm = 0x110001, kDosStar = 0x110002, kDosDot = 0x110003 };

char32_t folded(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

std::vector<char32_t> referencePattern(const QString& text) {
    const QList<uint> in = text.toUcs4();
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        const char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
        const bool atEnd = i + 1 == in.size();
        if (c == U'?')
            out.push_back(kDosQm);
        else if (c == U'*' && next == U'.')
            out.push_back(kDosStar);
        else if (c == U'.' && (atEnd || next == U'?' || next == U'*'))
            out.push_back(kDosDot);
        else
            out.push_back(folded(c));
    }
    return out;
}

class Reference {
public:
    Reference(std::vector<char32_t> pattern, const QString& name) : m_pattern(std::move(pattern)) {
        for (uint c : name.toUcs4())
            m_name.push_back(folded(c));
        for (std::size_t i = 0; i < m_name.size(); ++i)
            if (m_name[i] == U'.')
                m_lastDot = i;
    }

    bool matches() { return at(0, 0); }

private:
    bool at(std::size_t p, std::size_t n) {
        const auto key = std::make_pair(p, n);
        if (const auto known = m_memo.find(key); known != m_memo.end())
            return known->second;
        const bool result = compute(p, n);
        m_memo[key] = result;
        return result;
    }

    bool compute(std::size_t p, std::size_t n) {
        const bool nameDone = n == m_name.size();
        if (p == m_pattern.size())
            return nameDone;
        const char32_t token = m_pattern[p];
        switch (token) {
        case U'*':
            return at(p + 1, n) || (!nameDone && at(p, n + 1));
        case kDosStar: {
            const bool mayTake = !nameDone && (m_name[n] != U'.' || n != m_lastDot);
            return at(p + 1, n) || (mayTake && at(p, n + 1));
        }
        case kDosQm:
            if (nameDone || m_name[n] == U'.')
                return at(p + 1, n);
            return at(p + 1, n + 1);
        case kDosDot:
            if (nameDone)
                return at(p + 1, n);
            return m_name[n] == U'.' && at(p + 1, n + 1);
        default:
            return !nameDone && m_name[n] == token && at(p + 1, n + 1);
        }
    }

    std::vector<char32_t> m_pattern;
    std::vector<char32_t> m_name;
    std::size_t m_lastDot = std::size_t(-1);
    std::map<std::pair<std::size_t, std::size_t>, bool> m_memo;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::size_t patternLength = std::min<std::size_t>(data[0], size - 1);
    const QByteArray patternBytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(patternLength));
    const QByteArray nameBytes(reinterpret_cast<const char*>(data + 1 + patternLength),
                               static_cast<qsizetype>(size - 1 - patternLength));
    const QString pattern = QString::fromUtf8(patternBytes);
    const common::WildcardPattern matcher(pattern);
    const std::string_view name(nameBytes.constData(), std::size_t(nameBytes.size()));
    const bool matched = matcher.matches(name);
    // A name the scanner would list: valid UTF-8, no NUL, "/" or "\".
    const QString nameText = QString::fromUtf8(nameBytes);
    if (nameText.toUtf8() != nameBytes || nameBytes.isEmpty() || nameBytes.contains('\0') ||
        nameBytes.contains('/') || nameBytes.contains('\\'))
        return 0;
    if (matcher.matches(nameText) != matched)
        std::abort();
    Reference reference(referencePattern(pattern), nameText);
    if (reference.matches() != matched)
        std::abort();
    return 0;
}
