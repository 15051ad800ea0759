/*
 * Runs a fixed-size wizard that adds one cleanup entry or edits the selected one. It has a welcome
 * step 0, five input panels (file spec, location, age and size conditions, action, run time) and a
 * summary step 6 on which Next becomes Finish. NextBtnClick moves WizardStep; showStep shows the
 * panel for that step and fills Memo1 with the text from wizardStepLines. On finishing,
 * Button1Click builds the entry with entryToWrite, asks for confirmation if the reach guard warns,
 * and then appends the entry to m_host.entries or replaces the selected one. When an entry is
 * edited, FormShow keeps the stored entry and the entry the controls gave just after loading, so
 * that fields the user left alone keep their stored text.
 */
#include "scrubline/ui/entry_wizard.h"

#include "common/ascii_case.h"
#include "common/file_system.h"
#include "common/shown_text.h"
#include "scrubline/model/reach_guard.h"
#include "scrubline/model/wizard_pages.h"
#include "scrubline/ui/greyed_icon_engine.h"
#include "scrubline/ui/number_box.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/wizard_dialogs.h"
#include "scrubline/ui/wizard_strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QToolButton>

#include <algorithm>
#include <limits>

// The wizard may be opened before any other window registered the library's resources.
static void initWizardResources() { Q_INIT_RESOURCE(scrubline); }

namespace scrubline {
namespace {

// EditFileChange shows this warning when the spec becomes exactly "*.*".
const QString kCaution = QStringLiteral(
    "Use caution when using *.* as a file type!  This can delete all programs on a hard drive if an incorrect "
    "location is used!");
// HelpBtnClick adds the current step to this number, so step 1 asks for topic 2500.
constexpr int kFirstHelpTopic = 2499;

// A stored number outside the int range is clamped rather than wrapped, so 3000000000 shows as
// 2147483647.
int boxValue(qint64 number) {
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The font at the largest pixel size, up to its own, in which text is as wide as width at most.
QFont fittingFont(QFont font, const QString& text, int width) {
    // The loop stops at 6 pixels even if the text is still too wide; a font sized in points has
    // pixelSize -1 and is returned as it is.
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Returns the same pointer with its own type, so a widget can be created, named, placed and
// assigned to a member in one expression.
template <typename T>
T* named(T* widget, const QString& name, const QRect& at) {
    widget->setObjectName(name);
    widget->setGeometry(at);
    return widget;
}

}  // namespace

TForm2::TForm2(EntryWizardHost host, QWidget* parent) : QDialog(parent), m_host(std::move(host)) {
    initWizardResources();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Scrubline Wizard"));
    // A fixed dialog frame without minimise and maximise buttons, above the other windows. Asked for with a
    // title bar alone, Qt names only the window's functions, and window managers that go by its decorations
    // drew every button; with a close box, decorations and functions are both named. Closing cancels.
    // Some managers (openbox) keep minimising for every dialog whatever the hints say; the dialog is then
    // minimised together with the main window it belongs to, and comes back with it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    // Every child is placed with fixed geometry, so the dialog cannot be resized.
    setFixedSize(433, 293);
    // Modal to the main window only, so the help pages it opens there can still be read and scrolled.
    setWindowModality(Qt::WindowModal);
    QFont dialogFont = font();
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    auto* picturePanel = named(new QFrame(this), QStringLiteral("PicturePanel"), {8, 8, 120, 228});
    picturePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* picture = named(new QLabel(picturePanel), QStringLiteral("Image1"), {1, 1, 118, 226});
    picture->setPixmap(QIcon(QStringLiteral(":/pictures/wizard.svg")).pixmap(118, 226));
    picture->setScaledContents(true);

    AddCopyLabel = named(new QLabel(this), QStringLiteral("AddCopyLabel"), {136, 8, 281, 16});
    QFont bold = AddCopyLabel->font();
    bold.setBold(true);
    AddCopyLabel->setFont(bold);

    // Memo1 shows the text for each step, which showStep writes.
    Memo1 = named(new QPlainTextEdit(this), QStringLiteral("Memo1"), {136, 26, 281, 185});
    // The welcome text fills the memo to its last line in a 10-pixel font.
    QFont memoFont = dialogFont;
    memoFont.setPixelSize(10);
    Memo1->setFont(memoFont);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->document()->setDocumentMargin(0);
    // The base colour is set to the button face, so the read-only memo looks like dialog text
    // rather than an input field.
    QPalette buttonFace = Memo1->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    Memo1->setPalette(buttonFace);

    // Step 1: the file.
    Panel1 = addPanel(QStringLiteral("Panel1"));
    named(new QLabel(QStringLiteral("File or File Specification:"), Panel1), QStringLiteral("Label1"), {4, 2, 280, 16});
    // "*.tmp" is also the spec Button1Click writes when the field is left empty.
    EditFile = named(new QLineEdit(QStringLiteral("*.tmp"), Panel1), QStringLiteral("EditFile"), {4, 20, 256, 21});
    EditFile->setToolTip(QStringLiteral("File Spec is *.*, *.~*, *.dat, etc..."));
    ExplorerButton1 = named(new QToolButton(Panel1), QStringLiteral("ExplorerButton1"), {266, 19, 23, 23});
    ExplorerButton1->setIcon(GreyedIconEngine::fromFile(QStringLiteral(":/icons/open.svg")));
    ExplorerButton1->setToolTip(QStringLiteral("Browse"));
    ExplorerButton1->setStatusTip(QStringLiteral("Browse for file"));
    LnkCB = named(new QCheckBox(QStringLiteral("Ignore shortcuts to removable drives"), Panel1), QStringLiteral("LnkCB"),
                  {4, 48, 285, 20});
    LnkCB->setToolTip(QStringLiteral("Checks shortcuts pointing to CD Roms, Network Drives, Floppy Drives, etc..."));
    // The checkbox shows only while the spec is "*.lnk" in any ASCII case; loadRow and
    // EditFileChange set that.
    LnkCB->hide();

    // Step 2: the location.
    Panel2 = addPanel(QStringLiteral("Panel2"));
    named(new QLabel(QStringLiteral("Location:"), Panel2), QStringLiteral("Label2"), {4, 2, 280, 16});
    EditLoc = named(new QLineEdit(QStringLiteral("C:\\"), Panel2), QStringLiteral("EditLoc"), {4, 20, 256, 21});
    ExplorerButton2 = named(new QToolButton(Panel2), QStringLiteral("ExplorerButton2"), {266, 19, 23, 23});
    ExplorerButton2->setIcon(GreyedIconEngine::fromFile(QStringLiteral(":/icons/folder.svg")));
    ExplorerButton2->setToolTip(QStringLiteral("Browse"));
    ExplorerButton2->setStatusTip(QStringLiteral("Browse for location"));
    CBIncSubDir = named(new QCheckBox(QStringLiteral("Include Subfolders"), Panel2), QStringLiteral("CBIncSubDir"),
                        {4, 48, 285, 20});
    // Subfolders are included by default.
    CBIncSubDir->setChecked(true);

    // Step 3: age and size.
    Panel3 = addPanel(QStringLiteral("Panel3"));
    // Each condition is a caption over its list, number box and unit, so the longest condition name fits.
    named(new QLabel(QStringLiteral("File Age:"), Panel3), QStringLiteral("Label3"), {0, 0, 100, 14});
    named(new QLabel(QStringLiteral("File Size:"), Panel3), QStringLiteral("Label4"), {0, 37, 100, 14});
    CBAge = named(new QComboBox(Panel3), QStringLiteral("CBAge"), {0, 14, 147, 22});
    CBSize = named(new QComboBox(Panel3), QStringLiteral("CBSize"), {0, 51, 147, 22});
    // Both conditions start as none, so their number boxes start hidden.
    for (QComboBox* box : {CBAge, CBSize}) {
        box->addItems(conditionNames());
        box->setCurrentIndex(conditionIndex(fctNone));
    }
    EditAge = named(new NumberBox(Panel3), QStringLiteral("EditAge"), {150, 14, 79, 22});
    DaysLabel = named(new QLabel(QStringLiteral("Days"), Panel3), QStringLiteral("DaysLabel"), {233, 17, 50, 16});
    EditSize = named(new NumberBox(Panel3), QStringLiteral("EditSize"), {150, 51, 79, 22});
    CBByte = named(new QComboBox(Panel3), QStringLiteral("CBByte"), {232, 51, 65, 22});
    // Index 0 means bytes and index 1 means KBytes; choices and loadRow depend on this order.
    CBByte->addItems({QStringLiteral("Bytes"), QStringLiteral("KBytes")});
    // The fixed widths take "Greater than or equal to" and 2147483647 whole only in a narrower font:
    // condensed where the desktop has such a face, else smaller.
    QFont narrow = dialogFont;
    narrow.setStretch(QFont::Condensed);
    for (QComboBox* box : {CBAge, CBSize}) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = box->rect();
        // The width counted is the combo's text area inside its frame and arrow, not the whole
        // box.
        const int room =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
        box->setFont(fittingFont(narrow, conditionNames().value(conditionIndex(fctGreaterThanOrEqual)), room));
    }
    for (NumberBox* box : {EditAge, EditSize}) {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.rect = box->rect();
        option.buttonSymbols = box->buttonSymbols();
        // The line edit keeps two pixels free on either side of its text.
        const int room =
            box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, box).width() - 4;
        // The widest int value is the longest text either number box has to show.
        box->setFont(fittingFont(narrow, QString::number(std::numeric_limits<int>::max()), room));
    }
    // These stay hidden until CBAgeChange or CBSizeChange sees a condition other than none.
    for (QWidget* w : {static_cast<QWidget*>(EditAge), static_cast<QWidget*>(DaysLabel),
                       static_cast<QWidget*>(EditSize), static_cast<QWidget*>(CBByte)})
        w->hide();

    // Step 4: the action.
    Panel4 = addPanel(QStringLiteral("Panel4"));
    RecycleRadio = named(new QRadioButton(QStringLiteral("Send to Recycle Bin"), Panel4), QStringLiteral("RecycleRadio"),
                         {8, 2, 280, 20});
    DeleteRadio = named(new QRadioButton(QStringLiteral("Delete"), Panel4), QStringLiteral("DeleteRadio"), {8, 25, 280, 20});
    ArchiveRadio = named(new QRadioButton(QStringLiteral("Archive"), Panel4), QStringLiteral("ArchiveRadio"), {8, 48, 280, 20});
    RecycleRadio->setChecked(true);

    // Step 5: the run time.
    Panel5 = addPanel(QStringLiteral("Panel5"));
    BootupRadio = named(new QRadioButton(QStringLiteral("Bootup Only"), Panel5), QStringLiteral("BootupRadio"), {8, 2, 280, 17});
    ManualRadio = named(new QRadioButton(QStringLiteral("Manual Only"), Panel5), QStringLiteral("ManualRadio"), {8, 19, 280, 17});
    // A literal ampersand, not a mnemonic.
    BootManRadio = named(new QRadioButton(QStringLiteral("Bootup && Manual"), Panel5), QStringLiteral("BootManRadio"),
                         {8, 36, 280, 17});
    NoneRadio = named(new QRadioButton(QStringLiteral("None"), Panel5), QStringLiteral("NoneRadio"), {8, 53, 280, 17});
    BootManRadio->setChecked(true);

    Bevel1 = named(new QFrame(this), QStringLiteral("Bevel1"), {8, 246, 417, 2});
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    HelpBtn = named(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("HelpBtn"), {8, 258, 75, 25});
    BackBtn = named(new QPushButton(QStringLiteral("< &Back"), this), QStringLiteral("BackBtn"), {187, 258, 75, 25});
    NextBtn = named(new QPushButton(QStringLiteral("&Next >"), this), QStringLiteral("NextBtn"), {262, 258, 75, 25});
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("CancelBtn"), {350, 258, 75, 25});
    // With auto-default turned off, Enter presses only Next, the single default button.
    for (QPushButton* b : {HelpBtn, BackBtn, NextBtn, CancelBtn})
        b->setAutoDefault(false);
    NextBtn->setDefault(true);
    // The welcome step has nothing to go back to and no help topic.
    HelpBtn->setEnabled(false);
    BackBtn->setEnabled(false);

    // What a screen reader announces for controls without a caption of their own.
    Memo1->setAccessibleName(QStringLiteral("Instructions"));
    EditFile->setAccessibleName(QStringLiteral("File or File Specification"));
    ExplorerButton1->setAccessibleName(QStringLiteral("Browse for file"));
    EditLoc->setAccessibleName(QStringLiteral("Location"));
    ExplorerButton2->setAccessibleName(QStringLiteral("Browse for location"));
    EditAge->setAccessibleName(QStringLiteral("File age"));
    EditSize->setAccessibleName(QStringLiteral("File size"));

    // The tab order follows the panels from top to bottom; focus skips widgets on hidden panels.
    QWidget* order[] = {EditFile,     ExplorerButton1, LnkCB,       EditLoc,     ExplorerButton2, CBIncSubDir,
                        CBAge,        EditAge,         CBSize,      EditSize,    CBByte,          RecycleRadio,
                        DeleteRadio,  ArchiveRadio,    BootupRadio, ManualRadio, BootManRadio,    NoneRadio,
                        HelpBtn,      BackBtn,         NextBtn,     CancelBtn};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Back and Next share one handler, which tells the direction from the sender.
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(NextBtn); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { NextBtnClick(BackBtn); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm2::HelpBtnClick);
    connect(EditFile, &QLineEdit::textChanged, this, &TForm2::EditFileChange);
    // textEdited fires only for the user's own typing, not for setText, so loading and
    // applyLongForm leave the flag unset.
    connect(EditLoc, &QLineEdit::textEdited, this, [this] { m_locationEdited = true; });
    // These handlers are not muted by m_loading, so loadRow's index changes show the number boxes
    // a loaded condition needs.
    connect(CBAge, &QComboBox::currentIndexChanged, this, &TForm2::CBAgeChange);
    connect(CBSize, &QComboBox::currentIndexChanged, this, &TForm2::CBSizeChange);
    connect(ExplorerButton1, &QToolButton::clicked, this, &TForm2::ExplorerButton1Click);
    connect(ExplorerButton2, &QToolButton::clicked, this, &TForm2::ExplorerButton2Click);
}

QWidget* TForm2::addPanel(const QString& name) {
    // All five panels take the same rectangle under the memo; showStep makes at most one of them
    // visible.
    auto* panel = named(new QWidget(this), name, {132, 164, 297, 73});
    panel->hide();
    return panel;
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window shown again after its main window was minimised and restored is the same opening.
    if (m_opened)
        return;
    m_opened = true;
    FormShow();
}

void TForm2::FormShow() {
    WizardStep = 0;
    showStep();
    AddCopyLabel->setText(m_host.addMode ? QStringLiteral("Adding...") : QStringLiteral("Editing selection..."));
    const QRect& main = m_host.mainFrame;
    // The dialog is centred over the main window: with the main frame at (100,100) and 800x600, it
    // moves to (283,253).
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    for (QToolButton* b : {ExplorerButton1, ExplorerButton2})
        b->setAutoRaise(m_host.flatButtons);
    // The conditions are reset first, so adding starts with no age or size condition.
    CBAge->setCurrentIndex(conditionIndex(fctNone));
    CBSize->setCurrentIndex(conditionIndex(fctNone));
    CBByte->setCurrentIndex(0);
    if (m_host.selectedRow) {
        // m_stored keeps the stored text; m_asLoaded is what the controls would write right after
        // loading, which entryToWrite compares against.
        m_stored = m_host.entries.entries().at(*m_host.selectedRow);
        loadRow(EntryChoices::fromEntry(*m_stored, BadNumber::ReadAsZero));
        m_asLoaded = choices().toEntry();
    }
}

void TForm2::loadRow(const EntryChoices& row) {
    // While loading, EditFileChange does nothing, so loading a "*.*" entry does not show the
    // caution warning.
    m_loading = true;
    EditLoc->setText(row.location);
    EditFile->setText(row.spec);
    CBIncSubDir->setChecked(row.subdirs);
    LnkCB->setChecked(row.rmv);
    // LnkCB's visibility is set here because EditFileChange is muted during loading.
    LnkCB->setVisible(common::toUpperAscii(row.spec) == QLatin1String("*.LNK"));
    CBAge->setCurrentIndex(conditionIndex(row.ageComp));
    // With no condition the number box keeps its earlier value; choices still reads it, but the
    // condition is none.
    if (row.ageComp != fctNone)
        EditAge->setValue(boxValue(row.days));
    CBSize->setCurrentIndex(conditionIndex(row.sizeComp));
    if (row.sizeComp != fctNone) {
        EditSize->setValue(boxValue(row.sizeAmount));
        CBByte->setCurrentIndex(row.sizeUnit == SizeUnit::KBytes ? 1 : 0);
    }
    // Each radio is checked when its text matches the row's action or run time; radios in the same
    // panel exclude each other, and a text that matches none leaves the defaults.
    const std::pair<QRadioButton*, const char*> radios[] = {
        {ArchiveRadio, "Archive"},         {DeleteRadio, "Delete"},          {RecycleRadio, "Recycle"},
        {BootupRadio, "Bootup Only"},      {ManualRadio, "Manual Only"},     {BootManRadio, "Bootup & Manual"},
        {NoneRadio, "None"}};
    for (const auto& [radio, text] : radios) {
        if (row.action == QLatin1String(text) || row.runTime == QLatin1String(text))
            radio->setChecked(true);
    }
    m_loading = false;
}

void TForm2::NextBtnClick(QObject* sender) {
    // Back on the welcome step is ignored, so the step never goes below 0.
    if (sender == BackBtn && WizardStep <= 0)
        return;
    WizardStep += sender == BackBtn ? -1 : 1;
    BackBtn->setEnabled(WizardStep > 0);
    HelpBtn->setEnabled(WizardStep > 0);
    // Next pressed on the summary finishes the wizard instead of showing another step.
    if (WizardStep >= WizardSteps) {
        Button1Click();
        return;
    }
    showStep();
}

void TForm2::showStep() {
    // Steps 1 and 3 are where Back or Next lands after leaving the location panel, so the location
    // is turned into its long form as it is left.
    if (WizardStep == 1 || WizardStep == 3)
        applyLongForm();
    // The array is indexed by step; the null entries for the welcome and the summary hide every
    // panel.
    QWidget* panels[] = {nullptr, Panel1, Panel2, Panel3, Panel4, Panel5, nullptr};
    for (QWidget* panel : panels) {
        if (panel)
            panel->setVisible(panel == panels[WizardStep]);
    }
    // Coming back from the summary to step 5 puts the Next caption back after Finish.
    if (WizardStep == 5)
        NextBtn->setText(QStringLiteral("&Next >"));
    if (WizardStep == 6) {
        HelpBtn->setEnabled(false);
        NextBtn->setText(QStringLiteral("&Finish"));
    }
    // The summary also gets the entry that will actually be written, stored texts included.
    QStringList lines = WizardStep == 6 ? wizardStepLines(WizardStep, wizardString, choices(), entryToWrite())
                                        : wizardStepLines(WizardStep, wizardString, choices());
    if (WizardStep == 6) {
        if (const QStringList notes = rewriteNotes(); !notes.isEmpty())
            lines << QStringLiteral(" ") << notes;
        if (const std::optional<QString> warning = reachWarning())
            lines << QStringLiteral(" ") << QStringLiteral("Warning: ") + *warning;
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

CleanupEntry TForm2::entryToWrite() const {
    CleanupEntry entry = choices().toEntry();
    // A new entry has no stored text to keep.
    if (!m_stored)
        return entry;
    QString CleanupEntry::*const fields[] = {&CleanupEntry::Path, &CleanupEntry::Spec, &CleanupEntry::Age,
                                             &CleanupEntry::Size, &CleanupEntry::Sub,  &CleanupEntry::Rmv,
                                             &CleanupEntry::Action, &CleanupEntry::RunTime};
    // If a field still equals what loading produced, the stored text is written; if the stored
    // text A loads as B and the field still gives B, A is written, while any other value is
    // written as it is.
    for (QString CleanupEntry::*field : fields) {
        if (entry.*field == m_asLoaded.*field)
            entry.*field = (*m_stored).*field;
    }
    return entry;
}

QStringList TForm2::rewriteNotes() const {
    // Only the location is rewritten without the user's doing (its long form); every other untouched
    // field keeps its stored text.
    if (!m_stored || m_locationEdited)
        return {};
    // With the location untouched, the written path differs from the stored one only through that
    // rewrite.
    const QString written = entryToWrite().Path;
    if (written == m_stored->Path)
        return {};
    return {QStringLiteral("Note: the stored location \"%1\" will be written as \"%2\".")
                .arg(common::shownText(m_stored->Path), common::shownText(written))};
}

std::optional<QString> TForm2::reachWarning() const {
    const CleanupEntry entry = entryToWrite();
    // An entry edited back to what is stored makes no new rule.
    if (!m_host.reachGuard || (!m_host.addMode && m_stored && entry == *m_stored))
        return std::nullopt;
    return m_host.reachGuard->warning(entry);
}

void TForm2::applyLongForm() { EditLoc->setText(locationLongForm(EditLoc->text(), m_host.files)); }

EntryChoices TForm2::choices() const {
    EntryChoices c;
    c.location = EditLoc->text();
    c.spec = EditFile->text();
    c.ageComp = conditionAt(CBAge->currentIndex());
    c.days = EditAge->number();
    c.sizeComp = conditionAt(CBSize->currentIndex());
    c.sizeAmount = EditSize->number();
    c.sizeUnit = CBByte->currentIndex() == 1 ? SizeUnit::KBytes : SizeUnit::Bytes;
    c.subdirs = CBIncSubDir->isChecked();
    c.rmv = LnkCB->isChecked();
    // When neither Archive nor Delete is checked, the action is Recycle; the run time likewise
    // falls back to "Bootup & Manual".
    c.action = ArchiveRadio->isChecked() ? QStringLiteral("Archive")
               : DeleteRadio->isChecked() ? QStringLiteral("Delete")
                                          : QStringLiteral("Recycle");
    c.runTime = BootupRadio->isChecked()   ? QStringLiteral("Bootup Only")
                : ManualRadio->isChecked() ? QStringLiteral("Manual Only")
                : NoneRadio->isChecked()   ? QStringLiteral("None")
                                           : QStringLiteral("Bootup & Manual");
    return c;
}

void TForm2::Button1Click() {
    // The location is put into its final form in the field itself before the entry is built from
    // the controls.
    EditLoc->setText(finishedLocation(EditLoc->text()));
    if (EditFile->text().isEmpty())
        EditFile->setText(QStringLiteral("*.tmp"));
    const CleanupEntry entry = entryToWrite();
    // Declining the warning keeps the dialog open on the summary step and writes nothing.
    if (const std::optional<QString> warning = reachWarning();
        warning && !m_host.dialogs.question(this, ReachGuard::question(*warning))) {
        WizardStep = WizardSteps - 1;  // back on the summary, nothing written
        return;
    }
    // Adding appends the entry; editing replaces the selected row; either way the dialog then
    // closes with accept.
    if (m_host.addMode)
        m_host.entries.append(entry);
    else if (m_host.selectedRow)
        m_host.entries.replace(*m_host.selectedRow, entry);
    accept();
}

void TForm2::EditFileChange() {
    if (m_loading)
        return;
    const QString text = EditFile->text();
    LnkCB->setVisible(common::toUpperAscii(text) == QLatin1String("*.LNK"));
    // Only the exact text "*.*" warns, and it warns every time the field becomes that text.
    if (text == QLatin1String("*.*"))
        m_host.dialogs.warning(this, kCaution);
}

void TForm2::CBAgeChange() {
    // The age box and its Days label are visible only while the age condition is not none.
    const bool on = conditionAt(CBAge->currentIndex()) != fctNone;
    EditAge->setVisible(on);
    DaysLabel->setVisible(on);
}

void TForm2::CBSizeChange() {
    const bool on = conditionAt(CBSize->currentIndex()) != fctNone;
    EditSize->setVisible(on);
    CBByte->setVisible(on);
}

QString TForm2::startFolder() const {
    // An empty location, or one the host cannot map, starts the file dialog with no folder.
    if (EditLoc->text().isEmpty())
        return {};
    return m_host.files.hostPath(EditLoc->text()).value_or(QString());
}

std::optional<QString> TForm2::chosenLocation(const QString& hostPath) {
    // A host path without a Windows form warns the user and returns no value, so neither field
    // changes.
    const std::optional<QString> windows = m_host.files.windowsPath(hostPath);
    if (!windows)
        m_host.dialogs.warning(this, QStringLiteral("%1 lies on no drive letter, or a name in it has no Windows "
                                                    "form; map its drive with scrubline-cli drives.")
                                         .arg(common::shownText(hostPath)));
    return windows;
}

void TForm2::ExplorerButton1Click() {
    const std::optional<QString> file = m_host.dialogs.chooseFile(this, startFolder());
    if (!file)
        return;
    const std::optional<QString> windows = chosenLocation(*file);
    if (!windows)
        return;
    // "C:\Temp\a.tmp" splits into folder "C:\Temp" and spec "a.tmp"; "C:\a.tmp" gives "C:", which
    // gets its backslash back.
    const qsizetype cut = windows->lastIndexOf(QLatin1Char('\\'));
    QString folder = windows->left(cut);
    if (folder.size() == 2)
        folder += QLatin1Char('\\');
    // The location counts as chosen by the user, so no rewrite note is shown for it.
    m_locationEdited = true;
    EditLoc->setText(folder);
    EditFile->setText(windows->mid(cut + 1));
}

void TForm2::ExplorerButton2Click() {
    const std::optional<QString> folder = m_host.dialogs.chooseFolder(this, startFolder());
    if (!folder)
        return;
    if (const std::optional<QString> windows = chosenLocation(*folder)) {
        m_locationEdited = true;
        EditLoc->setText(*windows);
    }
}

void TForm2::HelpBtnClick() {
    // Without a help callback, the button does nothing.
    if (m_host.showHelp)
        m_host.showHelp(kFirstHelpTopic + WizardStep);
}

}  // namespace scrubline
