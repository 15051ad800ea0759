/*
 * Lets any 32-bit number be typed into the spin box. A negative value is set back to 0 when it
 * lands, and text that does not parse reads as 0.
 */
#include "scrubline/ui/number_box.h"

#include <QRegularExpression>
#include <limits>

namespace scrubline {

NumberBox::NumberBox(QWidget* parent) : QSpinBox(parent) {
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(0);
    // Resetting to 0 fires valueChanged once more, with 0, which stops the loop.
    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        if (value < 0)
            setValue(0);
    });
}

int NumberBox::number() const { return qMax(0, valueFromText(cleanText())); }

QValidator::State NumberBox::validate(QString& text, int&) const {
    // Digits beyond the 32-bit range are refused; any other text is taken and reads as 0.
    static const QRegularExpression digits(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
    bool ok = false;
    text.trimmed().toInt(&ok);
    // "99999999999" matches the digit pattern but toInt fails, so it is Invalid. "abc" also fails
    // toInt but does not match, so it is Acceptable and reads as 0.
    return !ok && digits.match(text).hasMatch() ? QValidator::Invalid : QValidator::Acceptable;
}

int NumberBox::valueFromText(const QString& text) const {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace scrubline
