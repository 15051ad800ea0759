// Window captions as the X server holds them, read back with xprop: the program's set-up must leave
// every caption exactly as the window gives it. Run under xvfb-run with the xcb platform.
#include "scrubline/ui/application_setup.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

class WindowCaptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xvfb-run) and the xcb platform");
        scrubline::setUpApplication();
    }

    void captionReachesTheDesktopUnchanged_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("main window") << QStringLiteral("Scrubline");
        QTest::newRow("progress window searching") << QStringLiteral("Searching for...");
        QTest::newRow("progress window archiving") << QStringLiteral("Archiving...");
        QTest::newRow("statistics window") << QStringLiteral("Stats since 06/12/24");
        QTest::newRow("help window") << QStringLiteral("Scrubline Help");
    }

    void captionReachesTheDesktopUnchanged() {
        QFETCH(QString, caption);
        QWidget window;
        window.setWindowTitle(caption);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME"),
                     QStringLiteral("WM_NAME")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        const QRegularExpression name(QStringLiteral("^_NET_WM_NAME\\(UTF8_STRING\\) = \"(.*)\"$"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = name.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        QCOMPARE(match.captured(1), caption);
    }
};

QTEST_MAIN(WindowCaptionTest)
#include "window_caption_test.moc"
