#pragma once

#include <QWidget>

class QTextBrowser;

namespace scrubline {

// The help pages shipped with the program, opened at the contents or at the topic of a help number.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);

    void showContents();
    // A number without a topic of its own opens the contents.
    void showTopic(int number);
    QString currentAnchor() const;

    static bool hasTopic(int number);

private:
    void open(const QString& anchor);

    QTextBrowser* m_browser;
};

}  // namespace scrubline
