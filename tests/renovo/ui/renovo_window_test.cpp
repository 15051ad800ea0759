/*
 * Drives the real renovo main window in-process against a local update server. Each test builds a
 * fresh UpdateServer and an Updater, which wires the curl client, installer store and registry
 * into an UpdateCheck and shows a TForm1 over it. Tests call configure before constructing the
 * Updater, since the settings are loaded from the registry when it is built. Controls are reached
 * by object name: the three step rows are labels Label3 to Label5 with shapes Shape1 to Shape3,
 * and NextBtn starts a check. Screenshots of the states checked go to SCREENSHOT_DIR.
 */
#include "support/update_server.h"
#include "tests/ui/accessible_names.h"

#include "common/posix/hive_file_registry.h"
#include "renovo/curl_http_client.h"
#include "renovo/installer_store.h"
#include "renovo/ui/main_window.h"
#include "renovo/update_check.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

using namespace renovo;

namespace {

// One updater as the program builds it, on the test's server, registry and cache folder.
struct Updater {
    // registry, http and store are declared before check and window, so they are built first and
    // destroyed last, outliving the check and window that refer to them. The default arguments
    // name product Scrubline at version 3.1.
    explicit Updater(UpdateServer& server, const QStringList& arguments = {"Scrubline", "3.1"})
        : registry(server.configDir()), store(server.cacheFolder()) {
        check = std::make_unique<UpdateCheck>(UpdateCheck::Services{http, store, registry},
                                              Invocation::fromArguments(arguments), UpdaterSettings::load(registry));
        window = std::make_unique<TForm1>(*check);
        window->show();
    }

    // Gives nullptr when no child has that name and type; the helpers and tests below dereference
    // it directly.
    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Step n is shown by label Label(n+3), so step 0 is Label3 and step 2 is Label5.
    QString row(int step) const { return find<QLabel>(qPrintable(QStringLiteral("Label%1").arg(step + 3)))->text(); }
    // A step counts as shown only when both its label and its shape Shape(n+1) are visible.
    bool rowShown(int step) const {
        return find<QLabel>(qPrintable(QStringLiteral("Label%1").arg(step + 3)))->isVisible() &&
               find<QWidget>(qPrintable(QStringLiteral("Shape%1").arg(step + 1)))->isVisible();
    }
    // The spy is attached before the click so a finished signal emitted during the click is not
    // missed. Returns false if the check has not finished after 30 seconds.
    bool runCheck() {
        QSignalSpy finished(check.get(), &UpdateCheck::finished);
        find<QPushButton>("NextBtn")->click();
        return finished.wait(30000);
    }
    // The window is rendered into a pixmap and saved as renovo_<state>.png.
    void screenshot(const QString& state) const {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        window->grab().save(QStringLiteral(SCREENSHOT_DIR "/renovo_%1.png").arg(state));
    }

    common::HiveFileRegistry registry;
    CurlHttpClient http;
    InstallerStore store;
    std::unique_ptr<UpdateCheck> check;
    std::unique_ptr<TForm1> window;
};

}  // namespace

class RenovoWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A screen reader can announce every control: the proxy's edits have no caption of their own.
    void everyControlHasAnAccessibleName() {
        UpdateServer server;
        server.configure();
        Updater updater(server);
        // unnamedControls lists every control whose accessible name is empty; the failure message
        // names them all.
        const QStringList unnamed = unnamedControls(*updater.window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("without a name: ") + unnamed.join(QStringLiteral(", "))));
    }

    void readyShowsTheWelcome() {
        UpdateServer server;
        server.configure();
        Updater updater(server);
        QCOMPARE(updater.window->windowTitle(), QStringLiteral("Renovo!"));
        QCOMPARE(updater.window->size(), QSize(433, 293));
        QCOMPARE(updater.find<QLabel>("ProgramLabel")->text(), QStringLiteral("Scrubline 3.1"));
        const QString memo = updater.find<QPlainTextEdit>("Memo1")->toPlainText();
        QVERIFY(memo.startsWith(QStringLiteral("Renovo! allows you to automatically update products by \n"
                                               "Velloran Software via the Internet.\n\n\nNOTE:  Renovo!")));
        QVERIFY(memo.endsWith(QStringLiteral("Renovo! to check for a new update.")));
        QVERIFY(updater.find<QPlainTextEdit>("Memo1")->isVisible());
        QCOMPARE(updater.find<QPushButton>("NextBtn")->text(), QStringLiteral("&Renovo!"));
        QVERIFY(updater.find<QPushButton>("NextBtn")->isEnabled());
        QCOMPARE(updater.find<QPushButton>("CancelBtn")->text(), QStringLiteral("Cancel"));
        // The default proxy address and port are shown even while no proxy is used, and the edits
        // stay disabled until the checkbox is ticked.
        QCOMPARE(updater.find<QLineEdit>("Edit1")->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(updater.find<QLineEdit>("Edit2")->text(), QStringLiteral("80"));
        QVERIFY(!updater.find<QLineEdit>("Edit1")->isEnabled());
        updater.find<QCheckBox>("CheckBox1")->click();
        QVERIFY(updater.find<QLineEdit>("Edit1")->isEnabled() && updater.find<QLineEdit>("Edit2")->isEnabled());
        // Before a check no step row is shown; rows 1 and 2 are checked with both label and shape
        // hidden.
        QVERIFY(!updater.rowShown(1) && !updater.rowShown(2));
        QVERIFY(!updater.find<QProgressBar>("ProgressBar1")->isVisible());
        updater.screenshot(QStringLiteral("ready"));
    }

    // Each row sets what the server holds and which Server value renovo gets, and lists the step
    // texts and the caption of CancelBtn expected once the check ends.
    void statesAfterTheCheck_data() {
        QTest::addColumn<QByteArray>("versionFile");  // empty: none on the server
        QTest::addColumn<int>("signature");           // 0 none, 1 valid, 2 wrong
        QTest::addColumn<QString>("server");          // empty: the nginx
        QTest::addColumn<QStringList>("rows");        // the shown steps' texts
        QTest::addColumn<QString>("caption");
        // The expected texts read the version file "310" as 3.1, the same as the running version,
        // so nothing is downloaded and no signature is needed.
        QTest::newRow("up_to_date") << QByteArray("310") << 0 << QString()
                                    << QStringList{"Connected.", "Current version is 3.1", "No new updates."}
                                    << "Cancel";
        QTest::newRow("download_complete")
            << QByteArray("311") << 1 << QString()
            << QStringList{"Connected.", "Current version is 3.11", "Download complete."} << "&Install";
        // A signature of other bytes is served, so the downloaded installer does not match it and
        // is thrown away.
        QTest::newRow("signature_invalid")
            << QByteArray("311") << 2 << QString()
            << QStringList{"Connected.", "Current version is 3.11", "Signature invalid!  Download discarded."}
            << "Cancel";
        QTest::newRow("version_data_missing")
            << QByteArray() << 0 << QString()
            << QStringList{"Connected.", "Can not find version data!  Try again later."} << "Cancel";
        // Names under .invalid never resolve, giving the host-not-found wording.
        QTest::newRow("host_not_found") << QByteArray() << 0 << QStringLiteral("http://renovo-update.invalid")
                                        << QStringList{"Connection failed!  Verify Internet connection."} << "Cancel";
        // A port just found free has no listener, so the connection is refused, which gives the
        // other failure wording.
        QTest::newRow("connection_failed") << QByteArray() << 0
                                           << QStringLiteral("http://127.0.0.1:%1").arg(freeLoopbackPort())
                                           << QStringList{"Connection failed!  Try again later."} << "Cancel";
    }

    void statesAfterTheCheck() {
        QFETCH(QByteArray, versionFile);
        QFETCH(int, signature);
        QFETCH(QString, server);
        QFETCH(QStringList, rows);
        QFETCH(QString, caption);
        UpdateServer update;
        if (!versionFile.isEmpty())
            update.nginx().put(QStringLiteral("/renovo/scrubline.nfo"), versionFile);
        // The same 40000-byte installer is served in every row, so only the version file and
        // signature differ between rows.
        const QByteArray installer(40000, 'i');
        update.nginx().put(QStringLiteral("/renovo/scrublineu.exe"), installer);
        if (signature)
            update.nginx().put(QStringLiteral("/renovo/scrublineu.exe.sig"),
                               update.sign(signature == 1 ? installer : QByteArray("other")));
        // Server is overridden only when the row names one; otherwise configure's nginx base
        // stays.
        update.configure(server.isEmpty() ? QMap<QString, QString>{} : QMap<QString, QString>{{"Server", server}});
        Updater updater(update);

        QVERIFY(updater.runCheck());

        // Once a check has finished, the welcome memo and proxy checkbox are hidden and the start
        // button stays disabled.
        QVERIFY(!updater.find<QPlainTextEdit>("Memo1")->isVisible());
        QVERIFY(!updater.find<QCheckBox>("CheckBox1")->isVisible());
        QVERIFY(!updater.find<QPushButton>("NextBtn")->isEnabled());
        QStringList shown;
        for (int step = 0; step < 3; ++step)
            if (updater.rowShown(step))
                shown << updater.row(step);
        QCOMPARE(shown, rows);
        QCOMPARE(updater.find<QPushButton>("CancelBtn")->text(), caption);
        // Only after a completed download: the progress bar is full and the count label reports
        // all 40000 bytes.
        if (caption == QLatin1String("&Install")) {
            QCOMPARE(updater.find<QProgressBar>("ProgressBar1")->value(), 100);
            QCOMPARE(updater.find<QLabel>("Label6")->text(), QStringLiteral("40000 of 40000 retrieved"));
            QVERIFY(updater.find<QLabel>("Label6")->isVisible());
        }
        updater.screenshot(QString::fromLatin1(QTest::currentDataTag()));
    }

    void buttonStoresTheProxyTitleBarDoesNot() {
        UpdateServer server;
        server.configure();
        {
            Updater updater(server);
            updater.find<QCheckBox>("CheckBox1")->click();
            updater.find<QLineEdit>("Edit1")->setText(QStringLiteral("proxy.lan"));
            updater.find<QLineEdit>("Edit2")->setText(QStringLiteral("3128"));
            // Closing the window directly stands for the title bar; the map compared next stays
            // empty because configure stored none of the proxy values.
            updater.window->close();
        }
        QCOMPARE(server.storedValues(), (QMap<QString, QString>{}));
        {
            Updater updater(server);
            updater.find<QCheckBox>("CheckBox1")->click();
            updater.find<QLineEdit>("Edit1")->setText(QStringLiteral("proxy.lan"));
            updater.find<QLineEdit>("Edit2")->setText(QStringLiteral("3128"));
            // Cancel stores the ticked checkbox as "1" along with both edits, then hides the
            // window.
            updater.find<QPushButton>("CancelBtn")->click();
            QVERIFY(!updater.window->isVisible());
        }
        QCOMPARE(server.storedValues(),
                 (QMap<QString, QString>{{"Use Proxy", "1"}, {"Proxy", "proxy.lan"}, {"Proxy Port", "3128"}}));
        // A new Updater loads the settings at construction, so the stored proxy shows up ticked
        // and filled in.
        Updater again(server);
        QVERIFY(again.find<QCheckBox>("CheckBox1")->isChecked());
        QCOMPARE(again.find<QLineEdit>("Edit1")->text(), QStringLiteral("proxy.lan"));
    }

    // Covers a non-number, a number beyond 65535, and markup that must not be rendered as rich
    // text.
    void portThatIsNoNumberIsRefusedInTheWindow_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        QTest::newRow("letters") << "abc" << "Proxy port: 'abc' is not a valid integer value";
        QTest::newRow("beyond_the_ports") << "70000" << "Proxy port: '70000' is not a port number (1 to 65535)";
        QTest::newRow("markup") << "<b>8</b>" << "Proxy port: '<b>8</b>' is not a valid integer value";
    }

    // The check does not start, and the window says why, beside its buttons, as plain text.
    void portThatIsNoNumberIsRefusedInTheWindow() {
        QFETCH(QString, port);
        QFETCH(QString, reason);
        UpdateServer server;
        // The bad port is planted in the registry, so the window loads it as though the user had
        // saved it.
        server.configure({{"Use Proxy", "1"}, {"Proxy Port", port}});
        Updater updater(server);
        auto* problem = updater.find<QLabel>("ProblemLabel");
        QVERIFY(problem && !problem->isVisible());
        updater.find<QPushButton>("NextBtn")->click();
        // The short wait gives a wrongly started check time to reach nginx; the empty request log
        // then shows none was made.
        QTest::qWait(200);
        QVERIFY(updater.find<QPlainTextEdit>("Memo1")->isVisible());
        QVERIFY(updater.find<QPushButton>("NextBtn")->isEnabled());
        QCOMPARE(server.nginx().requests(), QStringList());
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), reason);
        QCOMPARE(problem->textFormat(), Qt::PlainText);
        // The label is tall enough for its text wrapped at its own width, so the reason shows
        // whole.
        QVERIFY(problem->heightForWidth(problem->width()) <= problem->height());
        updater.screenshot(QStringLiteral("proxy_port_") + QString::fromLatin1(QTest::currentDataTag()));

        // Mended, the check starts and the reason goes.
        updater.find<QLineEdit>("Edit1")->setText(QStringLiteral("127.0.0.1"));
        // A free port gives a valid number with nothing behind it; the check can start and finish
        // on a failed connection, and that is enough to hide the reason.
        updater.find<QLineEdit>("Edit2")->setText(QString::number(freeLoopbackPort()));
        QVERIFY(updater.runCheck());
        QVERIFY(!problem->isVisible());
    }

    // A product name from the command line is shown as written: markup stays text, a bidi override is escaped.
    void headingShowsTheProductNameAsPlainText() {
        UpdateServer server;
        server.configure();
        const QString markup = QStringLiteral("SL<font size=7 color=red>X <a href=\"http://x.example\">Click</a>");
        Updater updater(server, {markup + QChar(0x202e), QStringLiteral("3.1")});
        auto* heading = updater.find<QLabel>("ProgramLabel");
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QCOMPARE(heading->text(), markup + QStringLiteral("\\u202e 3.1"));
    }

    // Every text a label of the window can hold shows whole at the default font: no word is cut, and
    // the lines it wraps to fit the label's height.
    void textsFitTheirLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        const QStringList rowTexts{"Connecting to server...",
                                   "Connected.",
                                   "Connection failed!  Verify Internet connection.",
                                   "Connection failed!  Try again later.",
                                   "Checking for updates...",
                                   "Can not find version data!  Try again later.",
                                   "Current version is 31474836.47",
                                   "Downloading updates...",
                                   "No new updates.",
                                   "Download complete.",
                                   UpdateCheck::signatureMissingText(),
                                   UpdateCheck::signatureInvalidText(),
                                   UpdateCheck::signatureOutdatedText(),
                                   UpdateCheck::wrongReleaseText(),
                                   UpdateCheck::folderRefusedText()};
        // Every step text goes through each of the three row labels, since any step may land in
        // any row; Label6 gets its longest count.
        for (const char* label : {"Label3", "Label4", "Label5"})
            for (const QString& text : rowTexts)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(label), text))) << label << text;
        QTest::newRow("Label6: largest count") << "Label6" << "2147483648 of 2147483648 retrieved";
    }

    void textsFitTheirLabels() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        UpdateServer server;
        server.configure();
        Updater updater(server);
        auto* shown = updater.find<QLabel>(qPrintable(label));
        shown->setText(text);
        const QFontMetrics metrics(shown->font());
        const int width = shown->contentsRect().width();
        // A wrapping label passes when each word fits the contents width and its wrapped height
        // fits the label. A single-line label needs the whole text within the width.
        if (shown->wordWrap()) {
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(metrics.horizontalAdvance(word) <= width, qPrintable(word));
            QVERIFY2(shown->heightForWidth(shown->width()) <= shown->height(),
                     qPrintable(QStringLiteral("%1 px of lines in %2 px").arg(shown->heightForWidth(shown->width())).arg(shown->height())));
        } else {
            QVERIFY2(metrics.horizontalAdvance(text) <= width,
                     qPrintable(QStringLiteral("%1 px of text in %2 px").arg(metrics.horizontalAdvance(text)).arg(width)));
        }
        // The memo is hidden and the label shown, so the screenshot shows the text under test.
        updater.window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->hide();
        shown->show();
        updater.screenshot(QStringLiteral("fit_") + label);
    }

    // The welcome memo keeps its lines as written: none wraps, and all of them fit.
    void welcomeMemoShowsItsLinesWhole() {
        UpdateServer server;
        server.configure();
        Updater updater(server);
        auto* memo = updater.find<QPlainTextEdit>("Memo1");
        const QFontMetrics metrics(memo->font());
        const int margin = int(memo->document()->documentMargin());
        const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        // Each trimmed line plus the document margin on both sides must fit the viewport width,
        // and all lines at the font's line spacing must fit its height.
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) + 2 * margin <= memo->viewport()->width(), qPrintable(line));
        QVERIFY(metrics.lineSpacing() * lines.size() + 2 * margin <= memo->viewport()->height());
        // One block per source line, and no block laid out on more than one line, proves nothing
        // wrapped.
        QCOMPARE(memo->document()->blockCount(), lines.size());
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(!block.layout() || block.layout()->lineCount() <= 1, qPrintable(block.text()));
    }

    // The proxy box shows the default address whole, without scrolling it.
    void proxyBoxShowsTheDefaultWhole() {
        UpdateServer server;
        server.configure();
        Updater updater(server);
        auto* edit = updater.find<QLineEdit>("Edit1");
        const QFontMetrics metrics(edit->font());
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const QMargins margins = edit->textMargins() + edit->contentsMargins();
        // QLineEdit keeps 2 px free on either side of its text.
        const int room = edit->width() - 2 * frame - margins.left() - margins.right() - 2 * 2;
        QVERIFY2(metrics.horizontalAdvance(QStringLiteral("255.255.255.0")) <= room,
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(metrics.horizontalAdvance("255.255.255.0")).arg(room)));
    }

    void installStartsTheVerifiedFileAndCloses() {
        UpdateServer server;
        const QString marker = server.home() + QStringLiteral("/installer-ran");
        // The version file names 3.11, and the installer is a shell script, published with a valid
        // signature, that writes its working folder into the marker file.
        server.nginx().put(QStringLiteral("/renovo/scrubline.nfo"), "311");
        server.publishInstaller(QStringLiteral("/renovo/scrublineu.exe"),
                                "#!/bin/sh\npwd > '" + marker.toUtf8() + "'\n");
        server.configure();
        Updater updater(server);
        QVERIFY(updater.runCheck());
        QCOMPARE(updater.find<QPushButton>("CancelBtn")->text(), QStringLiteral("&Install"));

        // After a download CancelBtn is captioned &Install; clicking it starts the verified
        // installer and closes the window.
        updater.find<QPushButton>("CancelBtn")->click();

        QVERIFY(!updater.window->isVisible());
        const auto ran = [&marker] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
        };
        // The installer runs outside the test process, so the marker is polled for up to 10
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!ran().isEmpty(), 10000);
        // In the caller's working folder, not the cache folder.
        QCOMPARE(ran(), QDir::currentPath());
        // Install also stores the proxy settings; the checkbox was never ticked, so Use Proxy is
        // stored as "0".
        QCOMPARE(server.storedValues().value(QStringLiteral("Use Proxy")), QStringLiteral("0"));
    }
};

QTEST_MAIN(RenovoWindowTest)
#include "renovo_window_test.moc"
