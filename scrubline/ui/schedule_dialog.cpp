/*
 * Lets the user choose the period of the scheduled cleanup. refresh reads the schedule's state
 * under a wait cursor, selects the matching period in the combo box and lists the state's
 * description lines. It runs once at construction and again whenever the schedule emits changed.
 * ApplyClick maps the combo index to a period through kPeriods, passes it to setPeriod, and shows
 * either the returned note or a ScheduleError's text in the note label. The combo's items and
 * kPeriods must stay in the same index order.
 */
#include "scrubline/ui/schedule_dialog.h"

#include "common/shown_text.h"
#include "scrubline/schedule/cleanup_schedule.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace scrubline {

namespace {

using common::SchedulePeriod;

// Index i here matches item i of PeriodBox: Off, Daily, Weekly, Monthly.
constexpr SchedulePeriod kPeriods[] = {SchedulePeriod::Off, SchedulePeriod::Daily, SchedulePeriod::Weekly,
                                       SchedulePeriod::Monthly};

// Plain text keeps text from the scheduler from being drawn as markup, and word wrap lets long
// notes break over several lines.
QLabel* plainLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ScheduleDialog::ScheduleDialog(CleanupSchedule& schedule, QWidget* parent) : QDialog(parent), m_schedule(schedule) {
    setObjectName(QStringLiteral("ScheduleDialog"));
    setWindowTitle(QStringLiteral("Clean on a Schedule"));
    auto* layout = new QVBoxLayout(this);
    QLabel* intro = plainLabel(this, QStringLiteral("IntroLabel"));
    intro->setText(QStringLiteral("Scrubline can search the start-up entries and dispose of what they find in the "
                                  "background, as a start-up run does, on a schedule kept by systemd."));
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    PeriodBox = new QComboBox(this);
    PeriodBox->setObjectName(QStringLiteral("PeriodBox"));
    PeriodBox->addItems({QStringLiteral("Off"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                         QStringLiteral("Monthly")});
    PeriodBox->setAccessibleName(QStringLiteral("Clean"));
    // The & makes Alt+C move focus to the combo box through its form label.
    form->addRow(QStringLiteral("&Clean:"), PeriodBox);
    layout->addLayout(form);

    StateLabel = plainLabel(this, QStringLiteral("StateLabel"));
    StateLabel->setAccessibleName(QStringLiteral("Schedule state"));
    layout->addWidget(StateLabel);
    NoteLabel = plainLabel(this, QStringLiteral("NoteLabel"));
    NoteLabel->setAccessibleName(QStringLiteral("What the scheduler said"));
    layout->addWidget(NoteLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, this);
    ApplyBtn = buttons->button(QDialogButtonBox::Apply);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("CloseBtn"));
    layout->addWidget(buttons);
    connect(ApplyBtn, &QPushButton::clicked, this, &ScheduleDialog::ApplyClick);
    // The Close button has the reject role, so it closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Any change the schedule reports, whether from this dialog or elsewhere, is read back into
    // the combo and state label.
    connect(&m_schedule, &CleanupSchedule::changed, this, &ScheduleDialog::refresh);
    refresh();
}

void ScheduleDialog::refresh() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const common::ScheduleState state = m_schedule.state();
    QApplication::restoreOverrideCursor();
    // If the state's period matches no entry, the combo keeps its previous index.
    for (int i = 0; i < int(std::size(kPeriods)); ++i)
        if (kPeriods[i] == state.period)
            PeriodBox->setCurrentIndex(i);
    // describe gives a list of lines, which are shown one per line in the label.
    StateLabel->setText(CleanupSchedule::describe(state).join(QLatin1Char('\n')));
}

void ScheduleDialog::ApplyClick() {
    // PeriodBox always holds four items, so its index stays within kPeriods.
    const SchedulePeriod period = kPeriods[PeriodBox->currentIndex()];
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The note and the error text both pass through shownText, so a control character in them
        // is shown escaped.
        NoteLabel->setText(common::shownText(m_schedule.setPeriod(period).note));
    } catch (const common::ScheduleError& error) {
        NoteLabel->setText(common::shownText(error.text()));
    }
    // The cursor is restored after either the note or the error has been shown.
    QApplication::restoreOverrideCursor();
}

}  // namespace scrubline
