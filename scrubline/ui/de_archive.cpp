#include "scrubline/ui/de_archive.h"

#include "common/shown_text.h"
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/disposal/zip_extractor.h"
#include "scrubline/ui/progress_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace scrubline {

namespace {
constexpr int kStatusLeft = 0;
constexpr int kStatusRight = 1;
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;
}  // namespace

TDeArchive::TDeArchive(const QString& archiveFileName, const QString& extrBaseDir, const ExtractFolders& folders,
                       std::function<void(int, const QString&)> setStatus, std::function<void(const QString&)> showError,
                       const QRect& mainFrame, QWidget* parent)
    : QDialog(parent), m_folders(folders), m_setStatus(std::move(setStatus)), m_showError(std::move(showError)) {
    setObjectName(QStringLiteral("DeArchive"));
    setWindowTitle(QStringLiteral("Extract"));
    // A fixed dialog frame with a close box and no minimise or maximise button (see the entry wizard).
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(433, 243);

    Label1 = new QLabel(QStringLiteral("Archive:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);  // the archive's name, shown as written
    auto* label3 = new QLabel(QStringLiteral("Extract into Folder:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    EditDir = new QLineEdit(this);
    EditDir->setObjectName(QStringLiteral("EditDir"));
    DirTree1 = new QTreeWidget(this);
    DirTree1->setObjectName(QStringLiteral("DirTree1"));
    DirTree1->setHeaderHidden(true);
    // The tree is narrow: its one column grows with the names shown and the tree scrolls sideways, so deep
    // folders and names that start alike are read whole instead of cut to the same beginning.
    DirTree1->header()->setStretchLastSection(false);
    DirTree1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    EditDir->setAccessibleName(QStringLiteral("Extract into Folder"));
    DirTree1->setAccessibleName(QStringLiteral("Folders"));
    auto* label4 = new QLabel(QStringLiteral("Action:"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    CBAction = new QComboBox(this);
    CBAction->setObjectName(QStringLiteral("CBAction"));
    CBAction->addItems({QStringLiteral("Extract"), QStringLiteral("Only extract if newer"),
                        QStringLiteral("Only extract if newer or not in dest. folder")});
    ChkPath = new QCheckBox(QStringLiteral("&Include original path (if any)"), this);
    ChkPath->setObjectName(QStringLiteral("ChkPath"));
    ChkOverWrite = new QCheckBox(QStringLiteral("&Overwrite existing files"), this);
    ChkOverWrite->setObjectName(QStringLiteral("ChkOverWrite"));
    Button1 = new QPushButton(QStringLiteral("&Extract"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(label3, 1, 0);
    layout->addWidget(EditDir, 2, 0);
    layout->addWidget(DirTree1, 3, 0, 4, 1);
    layout->addWidget(label4, 1, 1);
    layout->addWidget(CBAction, 2, 1);
    layout->addWidget(ChkPath, 3, 1);
    layout->addWidget(ChkOverWrite, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons, 6, 1);
    layout->setColumnStretch(0, 1);

    for (const QString& drive : m_folders.drives()) {
        auto* item = new QTreeWidgetItem(DirTree1, {drive.chopped(1)});
        item->setData(0, kPathRole, drive);
        item->setToolTip(0, drive);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    connect(DirTree1, &QTreeWidget::itemExpanded, this, &TDeArchive::fillChildren);
    connect(DirTree1, &QTreeWidget::currentItemChanged, this, &TDeArchive::DirTree1Change);
    // A click on the folder already chosen puts it back into the box the user may have typed over.
    connect(DirTree1, &QTreeWidget::itemClicked, this, &TDeArchive::DirTree1Change);
    connect(Button1, &QPushButton::clicked, this, &TDeArchive::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The tree takes Ctrl+A for selecting all; in this dialog it leads to the action. Only the folder box
    // keeps it, selecting the folder so that what is typed next replaces it: text typed after the focus
    // had moved away would go nowhere and leave the old folder in force.
    for (QWidget* control : std::initializer_list<QWidget*>{DirTree1, CBAction, ChkPath, ChkOverWrite, Button1,
                                                              Button2})
        control->installEventFilter(this);

    FormShow(archiveFileName, extrBaseDir, mainFrame);
}

void TDeArchive::FormShow(const QString& archiveFileName, const QString& extrBaseDir, const QRect& mainFrame) {
    move(TForm3::centredOver(mainFrame, frameSize()));
    Label1->setText(QStringLiteral("Archive: ") + common::shownText(archiveFileName));
    CBAction->setCurrentIndex(0);
    // The box and the tree agree: a folder the tree shows as chosen is the one the box names.
    EditDir->setText(extrBaseDir);
    if (extrBaseDir.isEmpty()) {
        if (openOn(QStringLiteral("C:\\")))
            DirTree1Change();
    } else if (!openOn(extrBaseDir)) {
        // The last folder is gone; Extract makes it again. The tree shows C:\ without choosing it.
        if (QTreeWidgetItem* drive = openOn(QStringLiteral("C:\\")))
            drive->setSelected(false);
        DirTree1->setCurrentItem(nullptr);
    }
    Button1->setFocus();
}

void TDeArchive::fillChildren(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const QString path = item->data(0, kPathRole).toString();
    for (const QString& name : m_folders.subfolders(path)) {
        auto* child = new QTreeWidgetItem(item, {name});
        child->setData(0, kPathRole, path + name + QLatin1Char('\\'));
        // The narrow tree cuts deep names short; the whole path is a hover away.
        child->setToolTip(0, path + name);
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Opens the tree on a folder that exists; null when it cannot be reached from a listed drive.
QTreeWidgetItem* TDeArchive::openOn(const QString& folder) {
    const QStringList names = folder.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < DirTree1->topLevelItemCount() && !item; ++i) {
        if (DirTree1->topLevelItem(i)->text(0).compare(names.first(), Qt::CaseInsensitive) == 0)
            item = DirTree1->topLevelItem(i);
    }
    for (qsizetype n = 1; item && n < names.size(); ++n) {
        fillChildren(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            if (item->child(i)->text(0).compare(names[n], Qt::CaseInsensitive) == 0)
                next = item->child(i);
        }
        item = next;
    }
    if (item) {
        const QSignalBlocker blocker(DirTree1);
        DirTree1->setCurrentItem(item);
        DirTree1->scrollToItem(item);
    }
    return item;
}

void TDeArchive::DirTree1Change() {
    QTreeWidgetItem* item = DirTree1->currentItem();
    if (!item)
        return;
    QString path = item->data(0, kPathRole).toString();
    if (path.size() > 3)
        path.chop(1);
    EditDir->setText(path);
}

namespace {
bool isCtrlA(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier;
}
}  // namespace

void TDeArchive::keyPressEvent(QKeyEvent* event) {
    if (isCtrlA(event)) {
        CBAction->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDeArchive::eventFilter(QObject* watched, QEvent* event) {
    if (isCtrlA(event)) {
        // Taking the override keeps the control from using the key; the key press then moves the focus.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            CBAction->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int TDeArchive::chosenOptions() const {
    int options = 0;
    if (ChkPath->isChecked())
        options |= ExtrDirNames;
    if (ChkOverWrite->isChecked())
        options |= ExtrOverWrite;
    if (CBAction->currentIndex() == 1)
        options |= ExtrFreshen;
    if (CBAction->currentIndex() == 2)
        options |= ExtrUpdate;
    return options;
}

void TDeArchive::Button1Click() {
    const QString text = EditDir->text();
    const int options = chosenOptions();
    QString why;
    const std::optional<QString> host = m_folders.create(text, &why);
    if (!host) {
        m_showError(why.isEmpty() ? ExtractFolders::unableText()
                                  : ExtractFolders::unableText() + QStringLiteral(": ") + common::shownText(why));
        return;
    }
    m_extrBaseDir = text;
    m_hostPath = *host;
    m_options = options;
    m_setStatus(kStatusRight, QStringLiteral("Extracting files..."));
    m_setStatus(kStatusLeft, QStringLiteral(" "));
    accept();
}

}  // namespace scrubline
