#pragma once

#include <QString>

namespace scrubline {

// What the disposal asks and shows: the confirmation box, the status panels, the cursor, the progress
// window and the commands of the main window. The window implements it with its controls; the terminal
// and the tests with plain fields.
class DisposalView {
public:
    virtual ~DisposalView() = default;

    // A Yes/No question; true only for Yes.
    virtual bool confirm(const QString& question) = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;
    // The hourglass while true; the cursor from before when false.
    virtual void setBusy(bool busy) = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    // Disables Delete, Recycle, Archive and Process in the toolbar and the File menu; enables Start.
    virtual void disposalFinished() = 0;
    // Sorts the results again by the column and direction last used, when they were ever sorted.
    virtual void resortResults() = 0;
    // One message after the work, naming every file that stayed and why.
    virtual void showFailures(const QString& message) = 0;
    // Lists the archives again with the archive manager kept on.
    virtual void rebuildArchiveManager() = 0;
};

// A view that shows nothing and answers Yes: the base of the terminal's view and of benchmarks.
class QuietDisposalView : public DisposalView {
public:
    bool confirm(const QString&) override { return true; }
    void setStatusText(int, const QString&) override {}
    void setBusy(bool) override {}
    void showProgress() override {}
    void hideProgress() override {}
    void disposalFinished() override {}
    void resortResults() override {}
    void showFailures(const QString&) override {}
    void rebuildArchiveManager() override {}
};

}  // namespace scrubline
