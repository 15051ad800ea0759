#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace scrubline {

// What a cleanup run left out, by weight. Folders the user may not read are the normal state of a disk and
// are summarised in one line; every other kind (an I/O error, the open-file limit, a path too long, a name
// without a Windows form, a listing stopped part way, an unreadable shortcut) means something is wrong and
// is listed. Names are escaped for display.
class OmissionReport {
public:
    // Entries that search the same folders meet the same omission: it is reported once.
    void add(const QString& path, const QString& text);
    void clear();
    bool isEmpty() const { return m_all.isEmpty(); }

    // The denials in one line naming the first few, then each omission of the other kinds.
    QStringList summaryLines() const;
    // The whole report in one line for a status bar, without names.
    QString statusLine() const;
    // Every omission, one "path: reason" line each, in the order they came.
    QStringList allLines() const { return m_all; }

private:
    QStringList m_denied;  // paths
    QStringList m_other;   // lines
    QStringList m_all;     // lines
    QSet<QString> m_seen;  // lines of m_all
};

}  // namespace scrubline
