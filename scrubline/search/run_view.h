#pragma once

#include "scrubline/search/shortcut_check.h"

#include <QString>

namespace scrubline {

// What a cleanup run shows while it works: the main window's status panels and the progress window.
// The window implements it with its controls; the terminal and the tests with plain fields.
// The progress window's title line (Label3) and path line (Status) come from ShortcutProgress.
class RunView : public ShortcutProgress {
public:
    virtual QString statusText(int panel) const = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;

    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void setProgressPhase(const QString& text) = 0;  // Label2

    // Lets pending window events run (Cancel, Escape).
    virtual void processEvents() = 0;
    // The results list re-sorted by name, as its "by Name" command does.
    virtual void sortResultsByName() = 0;
    // A file or folder was left out of the run, text says why: a shortcut that could not be read ("Lien
    // non trouvé." or "Erreur en lecture."), a folder that could not be searched, a name with no Windows
    // form. Shown together after the run.
    virtual void fileOmitted(const QString& path, const QString& text) = 0;
};

// A run view without a window: it keeps the texts a run reads back and ignores the rest.
class QuietRunView : public RunView {
public:
    QString statusText(int panel) const override { return m_status[panel]; }
    void setStatusText(int panel, const QString& text) override { m_status[panel] = text; }
    void showProgress() override {}
    void hideProgress() override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setProgressPhase(const QString&) override {}
    QString progressTitle() const override { return m_title; }
    void setProgressTitle(const QString& text) override { m_title = text; }
    void setProgressPath(const QString&) override {}
    void processEvents() override {}
    void sortResultsByName() override {}
    void fileOmitted(const QString&, const QString&) override {}

private:
    QString m_status[2];
    QString m_title;
};

}  // namespace scrubline
