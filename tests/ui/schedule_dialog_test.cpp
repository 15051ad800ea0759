/*
 * Tests ScheduleDialog as it drives a CleanupSchedule backed by a SystemdUserTimer, which writes
 * real unit files into a temporary folder. initTestCase must run before any timer is built. It
 * points the config and runtime folders into the temporary root and points the session bus at a
 * path that does not exist. Applying a period writes the unit files and updates other open
 * dialogs, and Off deletes the files. A refused folder leaves a reason in the dialog and writes no
 * files.
 */
#include "common/posix/systemd_user_timer.h"
#include "scrubline/schedule/cleanup_schedule.h"
#include "scrubline/ui/schedule_dialog.h"
#include "ui/child_control.h"
#include "ui/window_machine.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using scrubline::CleanupSchedule;
using scrubline::ScheduleDialog;

// The dialog over the real systemd unit files in a temporary config folder. The session bus and the
// runtime folder point where no user manager runs, so the test never changes the timers of its user.
class ScheduleDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // Matches the XDG_CONFIG_HOME set below, with systemd's user-unit path beneath it.
    QString unitFolder() const { return m_root.filePath(QStringLiteral("config/systemd/user")); }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("run")));
        // Owner-only access, as the XDG spec asks of a runtime folder.
        QFile::setPermissions(m_root.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root.filePath(QStringLiteral("run"))));
        // A bus address that cannot connect, so no request reaches a running user manager.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    void applyWritesThePeriodAndShowsTheState() {
        common::SystemdUserTimer timer(unitFolder(), QStringLiteral("scrubline-cleanup"));
        CleanupSchedule schedule(timer, QStringLiteral("/usr/bin/scrubline-cli"));
        ScheduleDialog dialog(schedule);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Clean on a Schedule"));
        auto* period = child<QComboBox>(dialog, "PeriodBox");
        QCOMPARE(period->currentText(), QStringLiteral("Off"));
        QCOMPARE(child<QLabel>(dialog, "StateLabel")->text(), QStringLiteral("Cleaning on a schedule: off"));
        // A non-empty accessible name lets screen readers announce the box.
        QVERIFY(!period->accessibleName().isEmpty());

        QSignalSpy changed(&schedule, &CleanupSchedule::changed);
        // Index 2 is Weekly, as read back below; index 0 is Off.
        period->setCurrentIndex(2);
        QTest::mouseClick(child<QPushButton>(dialog, "ApplyBtn"), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QVERIFY(QFile::exists(timer.timerPath()));
        QCOMPARE(period->currentText(), QStringLiteral("Weekly"));
        // Only the first line is pinned; what follows the newline is not checked.
        QVERIFY(child<QLabel>(dialog, "StateLabel")->text().startsWith(QStringLiteral("Cleaning on a schedule: weekly\n")));
        // No user manager here: the dialog says how to turn the timer on.
        QVERIFY2(child<QLabel>(dialog, "NoteLabel")->text().contains(QStringLiteral("systemctl --user")),
                 qPrintable(child<QLabel>(dialog, "NoteLabel")->text()));

        // A second dialog reads the schedule back; Off removes it.
        ScheduleDialog again(schedule);
        // A new dialog takes its period from the schedule, not from the first dialog.
        QCOMPARE(child<QComboBox>(again, "PeriodBox")->currentText(), QStringLiteral("Weekly"));
        child<QComboBox>(again, "PeriodBox")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(again, "ApplyBtn"), Qt::LeftButton);
        // Off removes the timer file, and the service file with it.
        QVERIFY(!QFile::exists(timer.timerPath()));
        QVERIFY(!QFile::exists(timer.servicePath()));
        // The first dialog, still open, shows off too, so it follows changes made through another
        // dialog.
        QCOMPARE(child<QLabel>(dialog, "StateLabel")->text(), QStringLiteral("Cleaning on a schedule: off"));
    }

    // The Options menu offers the dialog beside its switches when the window has a schedule to bind it to.
    void optionsMenuOpensTheDialog() {
        WindowMachine m;
        common::SystemdUserTimer timer(unitFolder(), QStringLiteral("scrubline-cleanup"));
        CleanupSchedule schedule(timer, QStringLiteral("/usr/bin/scrubline-cli"));
        scrubline::MainWindowServices services{
            *m.store, m.startup, *m.fileSystem, *m.shortcuts, *m.shell, m.archives, m.clock, m.locale, m.prompts,
            [](const QString&) {}, {}, m.state.filePath(QStringLiteral("scrubline"))};
        // The schedule is set after the braces, and it alone makes the window offer the item.
        services.schedule = &schedule;
        scrubline::TForm1 window(services);
        auto* item = child<QAction>(window, "Schedule1");
        QCOMPARE(item->text(), QStringLiteral("Clean on a Sc&hedule..."));
        QVERIFY(child<QMenu>(window, "Setup1")->actions().contains(item));
        QString title;
        // The check after trigger relies on trigger running the dialog modally: this zero-delay
        // timer fires only inside that loop, reads the title and rejects the dialog to end it.
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = window.findChild<ScheduleDialog*>();
            QVERIFY(dialog);
            title = dialog->windowTitle();
            dialog->reject();
        });
        item->trigger();
        QCOMPARE(title, QStringLiteral("Clean on a Schedule"));

        // Without a schedule the item is left out.
        scrubline::TForm1 plain(scrubline::MainWindowServices{
            *m.store, m.startup, *m.fileSystem, *m.shortcuts, *m.shell, m.archives, m.clock, m.locale, m.prompts,
            [](const QString&) {}, {}, m.state.filePath(QStringLiteral("scrubline"))});
        // The action is not created at all, not merely hidden or disabled.
        QVERIFY(!plain.findChild<QAction*>(QStringLiteral("Schedule1")));
    }

    // A folder others may write to is refused; the dialog shows why and stays.
    void aFailureIsShownInTheDialog() {
        QTemporaryDir open;
        // In Qt's permission flags, 0x7777 grants read, write and execute to owner, user, group
        // and others.
        QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));
        common::SystemdUserTimer timer(open.path(), QStringLiteral("scrubline-cleanup"));
        CleanupSchedule schedule(timer, QStringLiteral("/usr/bin/scrubline-cli"));
        ScheduleDialog dialog(schedule);
        // Index 1 is a period other than Off, so the apply tries to write.
        child<QComboBox>(dialog, "PeriodBox")->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>(dialog, "ApplyBtn"), Qt::LeftButton);
        QVERIFY2(child<QLabel>(dialog, "NoteLabel")->text().contains(QStringLiteral("not a private folder")),
                 qPrintable(child<QLabel>(dialog, "NoteLabel")->text()));
        QVERIFY(!QFile::exists(timer.timerPath()));
    }
};

QTEST_MAIN(ScheduleDialogTest)
#include "schedule_dialog_test.moc"
