/*
 * Trims spaces, and only spaces, from both ends of a version file's bytes and hands the Latin-1
 * text to DecimalNumber::parse.
 */
#include "renovo/version_file.h"

namespace renovo {

std::optional<DecimalNumber> readVersionFile(const QByteArray& body) {
    qsizetype first = 0;
    qsizetype end = body.size();
    while (first < end && body[first] == ' ')
        ++first;
    while (end > first && body[end - 1] == ' ')
        --end;
    return DecimalNumber::parse(QString::fromLatin1(body.mid(first, end - first)));
}

}  // namespace renovo
