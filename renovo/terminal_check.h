#pragma once

#include "renovo/update_check.h"

#include <QObject>

#include <cstdio>

namespace renovo {

// The terminal mode: runs one check and prints every text the window would show, one line per
// change; ends with the exit status through done().
class TerminalCheck : public QObject {
    Q_OBJECT

public:
    TerminalCheck(UpdateCheck& check, InstallerStore& store, bool install, std::FILE* out, QObject* parent = nullptr);

    // Starts the check with the stored proxy settings.
    void start();

Q_SIGNALS:
    // 0 up to date or installer ready (and started, with install), 1 failed.
    void done(int exitStatus);

private:
    void print(const UpdaterDisplay& now);
    void line(const QString& text);
    void finish(CheckOutcome outcome);

    UpdateCheck& m_check;
    InstallerStore& m_store;
    bool m_install;
    std::FILE* m_out;
    UpdaterDisplay m_shown;
};

}  // namespace renovo
