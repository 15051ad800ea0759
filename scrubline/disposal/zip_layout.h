#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace scrubline {

// Where the parts of a zip archive lie in its file, read from its end records and central directory the
// way unzip and Python's zipfile find them: how many bytes stand before the archive (a self-extractor's
// program, padding), and which entries claim data that another entry claims too. The file is outside
// input: every number is checked against the file's size before it is used.
class ZipLayout {
public:
    // nullopt when the file holds no end record, or one whose numbers do not fit the file.
    static std::optional<ZipLayout> read(const QString& hostPath);

    // The bytes before the archive; every offset the archive stores counts from there.
    qint64 start() const { return m_start; }
    // Directory indexes of the entries whose data overlaps another entry's: one stream named by many
    // entries would restore far more than the archive holds.
    const QSet<qint64>& overlapping() const { return m_overlapping; }

private:
    qint64 m_start = 0;
    QSet<qint64> m_overlapping;
};

}  // namespace scrubline
