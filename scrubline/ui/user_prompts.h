#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace scrubline {

// The message boxes of the main window, behind one seam so that tests answer them.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A stop-icon box with the application title.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A Yes/No question; true only for Yes.
    virtual bool confirm(QWidget* parent, const QString& question) = 0;
    // A question answered by one of the buttons; the index of the button, -1 when the box was closed.
    // Enter presses the button at defaultButton.
    virtual int choose(QWidget* parent, const QString& question, const QStringList& buttons, int defaultButton) = 0;
    // An information box with the application title and an OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
};

// The real boxes.
class MessageBoxPrompts final : public UserPrompts {
public:
    void showError(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& question) override;
    int choose(QWidget* parent, const QString& question, const QStringList& buttons, int defaultButton) override;
    void showMessage(QWidget* parent, const QString& text) override;
};

// The text an error box shows: a full stop is added when the last character sorts after ".",
// so texts ending in a letter or digit get one and texts ending in "." or "'" do not.
QString errorBoxText(const QString& text);

}  // namespace scrubline
