#pragma once

#include <QLabel>

namespace scrubline {

// One panel of the status bar: a sunken plain-text label that keeps its whole text but shows as much as
// its width holds, ending in "...", and shows the whole text as a tooltip when it is cut.
class StatusPanel final : public QLabel {
public:
    explicit StatusPanel(const QString& text, QWidget* parent);

    // The text does not fit the panel's width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    QSize minimumSizeHint() const override;
};

}  // namespace scrubline
