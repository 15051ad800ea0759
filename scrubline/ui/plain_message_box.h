#pragma once

#include <QMessageBox>

namespace scrubline {

// A message box that shows its text as written. The text often holds a name (a file, a folder, an archive,
// an entry) that anyone could have chosen; under Qt's automatic format a name such as
// "SL<font size=7 color=red>DAMAGED.zip" would be drawn as markup, and a link in it opened.
class PlainMessageBox final : public QMessageBox {
    Q_OBJECT

public:
    PlainMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                    QWidget* parent = nullptr);
};

}  // namespace scrubline
