// Names reach the user's eye as written: every box and label that may show a name shows it as plain text,
// so markup in a file or archive name is neither drawn nor a link.
#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/ui/de_archive.h"
#include "scrubline/ui/updater_hand_off.h"
#include "scrubline/ui/user_prompts.h"
#include "scrubline/ui/wizard_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace scrubline;

namespace {

// What a message box showed: the text format it was drawn with and its text. The default AutoText
// and empty text stay when no box was found, so a missed box fails both checks below.
struct Shown {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Runs open, which shows a modal box, and reads the box while it is up; then closes it.
Shown readModalBox(const std::function<void(QWidget* parent)>& open) {
    // Gives open a parent to show the box over; the timer is tied to it too, so the timer is
    // dropped along with it.
    QWidget parent;
    Shown shown;
    // A zero-delay timer fires only once an event loop runs, which here is the modal box's own
    // loop inside open. So the box is already the active modal widget when this reads it.
    QTimer::singleShot(0, &parent, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = {box->textFormat(), box->text()};
        // The label inside the box, when present, decides the format, overriding the box's own
        // reading.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            shown.format = label->textFormat();
        // Ends the box's loop so that open returns and the test goes on.
        box->done(0);
    });
    open(&parent);
    return shown;
}

}  // namespace

class PlainTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxesShowNamesAsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("font") << QStringLiteral("SL<font size=7 color=red>ARCHIVE DAMAGED - call 555-0100.zip");
        QTest::newRow("link") << QStringLiteral("SL<a href=\"http://x.example\">Click here.zip");
        QTest::newRow("bold") << QStringLiteral("<b>report</b>.doc");
    }

    void boxesShowNamesAsWritten() {
        QFETCH(QString, name);
        // The name is set inside an ordinary message, as an error about it would be, and must come
        // back unchanged.
        const QString text = name + QStringLiteral(": not a zip archive");
        const QList<QPair<const char*, std::function<void(QWidget*)>>> boxes{
            {"error", [&](QWidget* p) { MessageBoxPrompts().showError(p, text); }},
            {"question", [&](QWidget* p) { MessageBoxPrompts().confirm(p, text); }},
            {"choice", [&](QWidget* p) { MessageBoxPrompts().choose(p, text, {"&One", "&Two"}, 0); }},
            {"wizard warning", [&](QWidget* p) { SystemWizardDialogs().warning(p, text); }},
        };
        for (const auto& [which, open] : boxes) {
            const Shown shown = readModalBox(open);
            QVERIFY2(shown.format == Qt::PlainText, which);
            QCOMPARE(shown.text, text);
        }
    }

    void handOffBoxesArePlainText() {
        MessageBoxHandOffPrompts prompts;
        // These boxes carry fixed wording, so only the format is checked.
        QCOMPARE(readModalBox([&](QWidget* p) { prompts.notFound(p); }).format, Qt::PlainText);
        QCOMPARE(readModalBox([&](QWidget* p) { prompts.closeAndCheck(p); }).format, Qt::PlainText);
    }

    // The extract dialog names the archive: markup stays text, a bidi override is escaped.
    void extractDialogShowsTheArchiveAsWritten() {
        QTemporaryDir tree;
        common::DriveMap drives;
        // Maps drive C onto the temporary folder, so the Windows-style paths below resolve on this
        // host.
        drives.mapLetter(QLatin1Char('C'), common::DriveMapping{tree.path(), common::DriveType::Fixed});
        common::HostFileSystem fileSystem(drives);
        ExtractFolders folders(fileSystem);
        // Besides markup, the name carries U+202E, the right-to-left override, which could make
        // the shown name read in reverse.
        const QString archive = QStringLiteral("C:\\Archive\\SL<font size=7 color=red>X") + QChar(0x202e) +
                                QStringLiteral("piz.exe");
        TDeArchive dialog(archive, QStringLiteral("C:\\"), folders, [](int, const QString&) {}, [](const QString&) {},
                          QRect(0, 0, 800, 600), nullptr);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("Archive: C:\\Archive\\SL<font size=7 color=red>X\\u202epiz.exe"));
    }
};

QTEST_MAIN(PlainTextTest)
#include "plain_text_test.moc"
