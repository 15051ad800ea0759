#pragma once

#include "common/program_starter.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace common {
class FileSystem;
class Registry;
}  // namespace common

namespace scrubline {

// The two message boxes of the hand-off, behind one seam so that tests answer them.
class HandOffPrompts {
public:
    virtual ~HandOffPrompts() = default;
    // "Renovo! not found.  Re-install Scrubline", OK.
    virtual void notFound(QWidget* owner) = 0;
    // "Close Scrubline and check for updates?"; true only for Yes.
    virtual bool closeAndCheck(QWidget* owner) = 0;
    // A link the desktop could not open, with what to do instead; OK.
    virtual void linkNotOpened(QWidget* owner, const QString& text) = 0;
    // "Updates to Scrubline come from the system's package manager.", OK. Shown by a build without the
    // updater; prompts of a build with it never see the call.
    virtual void updatesFromPackageManager(QWidget*) {}
};

// The real boxes: titled "Renovo!", without an icon.
class MessageBoxHandOffPrompts final : public HandOffPrompts {
public:
    void notFound(QWidget* owner) override;
    bool closeAndCheck(QWidget* owner) override;
    void linkNotOpened(QWidget* owner, const QString& text) override;
    void updatesFromPackageManager(QWidget* owner) override;
};

struct HandOffServices {
    common::Registry& registry;
    const common::FileSystem& fileSystem;  // turns the Windows-form "Path" into a host folder
    common::ProgramStarter& starter;
    HandOffPrompts& prompts;
    // Hands a mailto: or http(s): link to the desktop's handler; false when none took it.
    std::function<bool(const QUrl&)> openLink;
    QString ownFolder;                          // host folder of the cleaner's own program file
    bool updaterBuilt = true;                   // false where the system's package manager brings updates
};

// The Internet menu: mail to the maker's support, the maker's home page, and the hand-off to the
// updater, which is started with the cleaner's product name and version.
class UpdaterHandOff {
public:
    explicit UpdaterHandOff(HandOffServices services);

    static QUrl supportAddress() { return QUrl(QStringLiteral("mailto:support@velloran.example")); }
    static QUrl homePage() { return QUrl(QStringLiteral("https://www.velloran.example/")); }

    // The updater's program file: "renovo" in the folder HKEY_LOCAL_MACHINE "Software\Velloran
    // Software\Renovo" value "Path" names or, with no such value, beside the cleaner's own program
    // file. Empty when there is none.
    QString updaterProgram() const;

    // Asks, starts the updater in its folder with "Scrubline" and the version; true when the cleaner is to
    // close. Without the updater in the build, says where updates come from.
    bool Renovo1Click(QWidget* owner);
    // Open the link with the desktop's handler; where none is set up, a box says so and what to do.
    void EMailSupport1Click(QWidget* owner) const;
    void HomePage1Click(QWidget* owner) const;

private:
    HandOffServices m_services;
};

}  // namespace scrubline
