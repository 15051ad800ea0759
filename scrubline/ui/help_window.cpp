/*
 * Shows the one help page kept in the resources in a text browser; each topic is an anchor named
 * "topic-N". showTopic first checks that the page holds that anchor and opens the contents anchor
 * otherwise. open points the browser at the page with the anchor as fragment, then shows, raises
 * and activates the window.
 */
#include "scrubline/ui/help_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace scrubline {
namespace {

const QString HelpPage = QStringLiteral("qrc:/help/scrubline.html");

// e.g. help number 2010 gives "topic-2010".
QString topicAnchor(int number) { return QStringLiteral("topic-%1").arg(number); }

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Scrubline Help"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are not passed to the desktop's browser.
    m_browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(520, 420);
}

// Reads and searches the whole page on every call; a page that cannot be opened means no topic.
// The match is on the literal text name="topic-N", so an anchor written any other way is not
// found.
bool HelpWindow::hasTopic(int number) {
    QFile page(QStringLiteral(":/help/scrubline.html"));
    if (!page.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(page.readAll()).contains(QStringLiteral("name=\"%1\"").arg(topicAnchor(number)));
}

void HelpWindow::showContents() { open(QStringLiteral("contents")); }

void HelpWindow::showTopic(int number) { open(hasTopic(number) ? topicAnchor(number) : QStringLiteral("contents")); }

// The fragment of the page now shown, which is the anchor last opened unless a link inside the
// page moved it.
QString HelpWindow::currentAnchor() const { return m_browser->source().fragment(); }

void HelpWindow::open(const QString& anchor) {
    QUrl url(HelpPage);
    url.setFragment(anchor);
    m_browser->setSource(url);
    show();
    raise();
    activateWindow();
}

}  // namespace scrubline
