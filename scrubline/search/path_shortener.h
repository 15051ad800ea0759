#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace scrubline {

// Which folders a shortened path drops first.
enum TDirection {
    drFromLeft,   // keeps the folders nearest the file
    drFromRight,  // keeps the folders next to the drive
};

// Pixel width of a text in the font it will be drawn with.
using WidthMeasure = std::function<int(const QString&)>;

// A path cut into its components once, then shortened to any width by replacing whole
// folder names with "..." + separator, keeping the drive and the file name.
class PathShortener {
public:
    PathShortener() = default;
    PathShortener(QString fileName, QString separator);

    QString fileName() const { return m_fileName; }
    QString separator() const { return m_separator; }
    // Every piece between separators, empty pieces included.
    QStringList parts() const { return m_parts; }
    // Set when the first part is a drive such as "C:"; a UNC path has none.
    bool hasDrive() const { return m_hasDrive; }

    // The text to show in `width` pixels, measured by `measure`.
    QString caption(int width, TDirection direction, const WidthMeasure& measure) const;

private:
    QString m_fileName;
    QString m_separator;
    QStringList m_parts;
    bool m_hasDrive = false;
};

}  // namespace scrubline
