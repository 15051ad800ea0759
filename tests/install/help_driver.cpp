// Works the installed cleaner's window from inside, as a user would: a Qt generic plugin that the install
// test loads into the installed program (QT_QPA_GENERIC_PLUGINS). It opens the help contents and one help
// topic, prints what the help window shows, and closes the main window. Any other Qt program that does not
// ask for it by name never loads it.
#include <QApplication>
#include <QGenericPlugin>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThisClickedEvent>
#include <QAction>

#include <cstdio>

namespace {

constexpr int PollMilliseconds = 50;
constexpr int GiveUpAfterPolls = 600;

QWidget* shownMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Form1") && w->isVisible())
            return w;
    }
    return nullptr;
}

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class HelpDriver final : public QObject {
public:
    HelpDriver() { QTimer::singleShot(PollMilliseconds, this, [this] { poll(); }); }

private:
    void poll() {
        QWidget* form = shownMainWindow();
        if (!form) {
            if (++m_polls > GiveUpAfterPolls) {
                say(QStringLiteral("help driver: the main window never showed"));
                QCoreApplication::exit(3);
                return;
            }
            QTimer::singleShot(PollMilliseconds, this, [this] { poll(); });
            return;
        }
        // The help contents (F1, Help > Contents), then the topic a "What's This?" link names.
        auto* contents = form->findChild<QAction*>(QStringLiteral("Contents1"));
        auto* start = form->findChild<QToolButton*>(QStringLiteral("EBStart"));
        if (!contents || !start) {
            say(QStringLiteral("help driver: the main window has no Contents1 or EBStart"));
            QCoreApplication::exit(3);
            return;
        }
        contents->trigger();
        report(QStringLiteral("contents"));
        QWhatsThisClickedEvent clicked(QStringLiteral("help:3050"));
        QCoreApplication::sendEvent(start, &clicked);
        report(QStringLiteral("topic"));
        form->close();
    }

    void report(const QString& what) {
        const QTextBrowser* browser = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                browser = w->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
        }
        if (!browser) {
            say(what + QStringLiteral(": no help window"));
            return;
        }
        const QString text = browser->toPlainText();
        say(what + QStringLiteral(": anchor=") + browser->source().fragment() +
            QStringLiteral(" title=") + text.section(QLatin1Char('\n'), 0, 0) +
            (text.contains(QLatin1String("Executing a cleanup")) ? QStringLiteral(" has-topic-text") : QString()));
    }

    int m_polls = 0;
};

}  // namespace

class HelpDriverPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "help_driver.json")

public:
    QObject* create(const QString&, const QString&) override { return new HelpDriver; }
};

#include "help_driver.moc"
