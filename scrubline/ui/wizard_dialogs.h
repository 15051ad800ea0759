#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace scrubline {

// The boxes and file choosers the entry wizard opens; host paths in and out.
class WizardDialogs {
public:
    virtual ~WizardDialogs() = default;
    // A warning box with one OK button.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // A warning box with Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // "Scrubline Files": one file; startFolder may be empty.
    virtual std::optional<QString> chooseFile(QWidget* parent, const QString& startFolder) = 0;
    // "Select the folder where you want to begin the search.": one folder.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& startFolder) = 0;
};

// The desktop's dialogs.
class SystemWizardDialogs final : public WizardDialogs {
public:
    void warning(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    std::optional<QString> chooseFile(QWidget* parent, const QString& startFolder) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& startFolder) override;
};

}  // namespace scrubline
