/*
 * Runs one update check with no window and mirrors the check's display as text on a stream. Each
 * changed display is compared with the last one printed (m_shown), and only what changed is
 * written, one line per item. The check's finished outcome becomes an exit status through done().
 * With the install flag set, a ready installer's setup is also started. The owner constructs the
 * object, connects done and calls start().
 */
#include "renovo/terminal_check.h"

#include "common/shown_text.h"
#include "renovo/installer_store.h"

#include <QTimer>

namespace renovo {

// The changed signal feeds print() with the check's current display; finished goes to finish(),
// which emits done.
TerminalCheck::TerminalCheck(UpdateCheck& check, InstallerStore& store, bool install, std::FILE* out, QObject* parent)
    : QObject(parent), m_check(check), m_store(store), m_install(install), m_out(out) {
    connect(&m_check, &UpdateCheck::changed, this, [this] { print(m_check.display()); });
    connect(&m_check, &UpdateCheck::finished, this, &TerminalCheck::finish);
}

void TerminalCheck::start() {
    // Seeds m_shown with the starting display, so print() reports only what changes after the
    // heading.
    m_shown = m_check.display();
    line(m_shown.heading);
    const UpdaterSettings& settings = m_check.settings();
    try {
        m_check.check(settings.useProxy, settings.proxy, settings.proxyPort);
    } catch (const std::exception& problem) {
        reportQuietError(QString::fromLocal8Bit(problem.what()));
        QTimer::singleShot(0, this, [this] { Q_EMIT done(1); });
    }
}

// Step rows count as visible only once the welcome is hidden, as the memo covers them in the
// window. Row 0 is printed when the welcome hides. Later rows are printed when they appear, and
// any visible row is printed when its text changes.
void TerminalCheck::print(const UpdaterDisplay& now) {
    // The first step is shown once the memo no longer covers it.
    if (m_shown.welcomeVisible && !now.welcomeVisible)
        line(now.rows[0]);
    for (size_t row = 0; row < now.rows.size(); ++row) {
        const bool visible = now.rowVisible[row] && !now.welcomeVisible;
        const bool wasVisible = m_shown.rowVisible[row] && !m_shown.welcomeVisible;
        if (visible && ((!wasVisible && row > 0) || now.rows[row] != m_shown.rows[row]))
            line(now.rows[row]);
    }
    // The count once per step of the bar, and its last value.
    if (now.progressVisible && now.countText != m_shown.countText &&
        (now.progress != m_shown.progress || now.progress == 100))
        line(now.countText);
    // The button's caption without its mnemonic mark: "&Install" reads Install.
    if (now.leaveCaption != m_shown.leaveCaption)
        line(QString(now.leaveCaption).remove(QLatin1Char('&')));
    // Becomes the baseline for the next comparison.
    m_shown = now;
}

// Each line is escaped by shownText and flushed at once, so progress shows as it happens even when
// the output is piped.
void TerminalCheck::line(const QString& text) {
    std::fprintf(m_out, "%s\n", common::shownText(text).toLocal8Bit().constData());
    std::fflush(m_out);
}

// Failed gives 1. InstallerReady with the install flag starts setup, and gives 1 if setup does not
// start. Otherwise the status is 0: up to date, or ready with no install asked.
void TerminalCheck::finish(CheckOutcome outcome) {
    if (outcome == CheckOutcome::Failed) {
        Q_EMIT done(1);
        return;
    }
    QString problem;
    if (outcome == CheckOutcome::InstallerReady && m_install && !m_store.startSetup(problem)) {
        reportQuietError(problem);
        Q_EMIT done(1);
        return;
    }
    Q_EMIT done(0);
}

}  // namespace renovo
