#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace scrubline {

class CleanupSchedule;

// "Clean on a Schedule": the period of the scheduled cleanup (off, daily, weekly, monthly), the next run
// and how the last one ended, bound to the schedule the terminal front end uses too.
class ScheduleDialog : public QDialog {
    Q_OBJECT

public:
    ScheduleDialog(CleanupSchedule& schedule, QWidget* parent = nullptr);

    // Writes the chosen period; what the system's scheduler said, or the error, shows in the dialog.
    void ApplyClick();

private:
    void refresh();

    CleanupSchedule& m_schedule;
    QComboBox* PeriodBox = nullptr;
    QLabel* StateLabel = nullptr;
    QLabel* NoteLabel = nullptr;
    QPushButton* ApplyBtn = nullptr;
};

}  // namespace scrubline
