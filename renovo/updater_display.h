#pragma once

#include <QString>

#include <array>

namespace renovo {

// Everything the updater's window shows, as the check leaves it; the window and the terminal
// mode only render it.
struct UpdaterDisplay {
    QString heading;
    bool welcomeVisible = true;  // the welcome memo and the proxy controls
    bool checkEnabled = true;    // the button "&Renovo!"
    // The three progress steps, each a blue dot and a label. The first is covered by the memo
    // until the memo hides.
    std::array<QString, 3> rows{QStringLiteral("Connecting to server..."), QStringLiteral("Checking for updates..."),
                                QStringLiteral("Downloading updates...")};
    std::array<bool, 3> rowVisible{true, false, false};
    bool progressVisible = false;  // the bar and the count label under the third step
    int progress = 0;              // 0 to 100
    QString countText;             // "20480 of 204800 retrieved"
    QString leaveCaption = QStringLiteral("Cancel");  // or "&Install" once an installer is ready
    QString proxyProblem;  // why the check button did not start a check, empty when it did or was not pressed

    bool operator==(const UpdaterDisplay&) const = default;
};

}  // namespace renovo
