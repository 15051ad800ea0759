#pragma once

#include <QDialog>

namespace scrubline {

// Product name, version, maker and what the program does.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent);
};

}  // namespace scrubline
