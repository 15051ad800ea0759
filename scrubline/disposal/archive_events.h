#pragma once

#include <QString>
#include <QStringList>

namespace scrubline {

// The zip component's two events: progress on the files added or extracted, and error messages.
class ArchiveEvents {
public:
    virtual ~ArchiveEvents() = default;

    enum ProgressKind { NewFile = 0, FileProgress = 1 };
    // NewFile: a file begins, with its name and size in bytes; FileProgress: another 32 KiB of it is done.
    virtual void progress(int kind, const QString& fileName, qint64 fileSize) = 0;
    // code > 0 for an error.
    virtual void message(int code, const QString& text) = 0;
};

// Events that go nowhere, or to the message list only: for the terminal and benchmarks.
class QuietArchiveEvents : public ArchiveEvents {
public:
    void progress(int, const QString&, qint64) override {}
    void message(int code, const QString& text) override {
        if (code > 0)
            m_messages.append(text);
    }
    const QStringList& messages() const { return m_messages; }

private:
    QStringList m_messages;
};

}  // namespace scrubline
