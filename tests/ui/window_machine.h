#pragma once

#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/hive_file_registry.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "common/posix/posix_shell.h"
#include "common/posix/xdg_autostart.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/model/startup_registration.h"
#include "scrubline/ui/main_window.h"
#include "scrubline/ui/user_prompts.h"

#include <QWidget>

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Answers the window's message boxes and remembers what they said.
class FakePrompts final : public scrubline::UserPrompts {
public:
    void showError(QWidget* parent, const QString& text) override {
        errors << text;
        errorParents << (parent ? parent->objectName() : QString());
    }
    void showMessage(QWidget* parent, const QString& text) override {
        messages << text;
        errorParents << (parent ? parent->objectName() : QString());
    }
    bool confirm(QWidget*, const QString& question) override {
        questions << question;
        return answer;
    }
    int choose(QWidget*, const QString& question, const QStringList& buttons, int defaultButton) override {
        choices << question + QLatin1Char('|') + buttons.join(QLatin1Char('|'));
        defaultChoices << buttons.value(defaultButton);
        return choice;
    }
    QStringList errors;
    QStringList messages;      // information boxes
    QStringList errorParents;  // the window each error or information box was shown over
    QStringList questions;
    QStringList choices;
    QStringList defaultChoices;  // the caption Enter would press in each box
    bool answer = true;
    int choice = -1;  // the button chosen; -1 closes the box
};

// One user's machine for the main window: a registry in a temporary folder, drive C: (and any more drives
// asked for) on a temporary tree whose C:\Archive holds the archives, a fixed locale.
struct WindowMachine {
    explicit WindowMachine(const QList<QPair<QChar, common::DriveType>>& moreDrives = {})
        : registry(config.path()),
          autostart(config.path(), QStringLiteral("scrubline"), QStringLiteral("Scrubline")),
          startup(registry, autostart, QStringLiteral("/opt/scrubline/scrubline")),
          archives(tree.filePath(QStringLiteral("Archive")), QStringLiteral("C:\\Archive\\")) {
        drives.mapLetter(QLatin1Char('C'), common::DriveMapping{tree.path(), common::DriveType::Fixed});
        for (const auto& [letter, type] : moreDrives)
            drives.mapLetter(letter, common::DriveMapping{tree.path(), type});
        fileSystem = std::make_unique<common::HostFileSystem>(drives);
        shortcuts = std::make_unique<common::LnkShortcutReader>(*fileSystem);
        shell = std::make_unique<common::PosixShell>(
            [this](const QString& path) { return archives.hostPathFor(*fileSystem, path); });
        store = std::make_unique<scrubline::SettingsStore>(registry, locale, clock);
    }

    // The main window on this machine, not shown yet; the pages it opens are kept in `opened`.
    std::unique_ptr<scrubline::TForm1> window(const QStringList& arguments = {}) {
        return std::make_unique<scrubline::TForm1>(scrubline::MainWindowServices{
            *store, startup, *fileSystem, *shortcuts, *shell, archives, clock, locale, prompts,
            [this](const QString& host) { opened << host; }, arguments, state.filePath(QStringLiteral("scrubline"))});
    }

    QTemporaryDir config;
    QTemporaryDir tree;
    QTemporaryDir state;  // $XDG_STATE_HOME
    common::HiveFileRegistry registry;
    common::XdgAutostart autostart;
    scrubline::StartupRegistration startup;
    scrubline::ArchiveStore archives;
    common::LocaleInfo locale{QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                              QStringLiteral("PM"), QStringLiteral(".")};
    common::SystemClock clock;
    common::DriveMap drives;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    std::unique_ptr<common::LnkShortcutReader> shortcuts;
    std::unique_ptr<common::PosixShell> shell;
    std::unique_ptr<scrubline::SettingsStore> store;
    FakePrompts prompts;
    QStringList opened;
};
