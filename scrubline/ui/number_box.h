#pragma once

#include <QSpinBox>

namespace scrubline {

// A spin box for a day count or size: any 32-bit number may be typed, a negative one is set back to
// 0, and a text that is not a number reads as 0.
class NumberBox : public QSpinBox {
    Q_OBJECT

public:
    explicit NumberBox(QWidget* parent);

    // The number the text stands for, never below 0.
    int number() const;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
};

}  // namespace scrubline
