#pragma once

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QMenuBar>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

// The interactive controls of a window, shown or not (a wizard's later steps, a hidden mode), that a screen
// reader would announce without a name, each as "objectName (class)". Parts a control is made of (the
// edit of a spin box, the scroll bars and header of a list, the menu bar's overflow button) are announced
// with their control.
inline QStringList unnamedControls(QWidget& window) {
    static const QSet<QAccessible::Role> interactive{
        QAccessible::PushButton,   QAccessible::CheckBox,  QAccessible::RadioButton,    QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::SpinBox,   QAccessible::Slider,         QAccessible::Dial,
        QAccessible::List,         QAccessible::Table,     QAccessible::Tree,           QAccessible::PageTab,
        QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::HotkeyField, QAccessible::Link};
    const auto partOfAControl = [&window](const QWidget* widget) {
        for (const QWidget* above = widget->parentWidget(); above && above != &window; above = above->parentWidget()) {
            if (qobject_cast<const QAbstractSpinBox*>(above) || qobject_cast<const QComboBox*>(above) ||
                qobject_cast<const QAbstractItemView*>(above) || qobject_cast<const QTabBar*>(above) ||
                qobject_cast<const QMenuBar*>(above))
                return true;
        }
        return false;
    };
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    QStringList unnamed;
    for (QWidget* widget : widgets) {
        if (partOfAControl(widget))
            continue;
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        if (!control || !interactive.contains(control->role()))
            continue;
        if (control->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
    }
    return unnamed;
}
