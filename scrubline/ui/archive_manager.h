#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QSplitter;

namespace scrubline {

class SmartCompare;
class TEnhListView;
class ZipTableModel;

// The archive manager's panel (Panel3): the archive list ListBox1 on the left under "Archive:", a
// splitter, and the contents list ZipView under " Contents:". It only shows; the main window fills it
// and acts on its signals.
class ArchiveManager final : public QWidget {
    Q_OBJECT

public:
    ArchiveManager(ZipTableModel& model, const SmartCompare& compare, QWidget* parent);

    QListWidget* listBox1() const { return ListBox1; }
    TEnhListView* zipView() const { return ZipView; }

    // Fills ListBox1 with the names, sorted, nothing chosen.
    void setArchiveNames(const QStringList& names);
    // The name chosen in ListBox1; empty when none is.
    QString chosenName() const;

Q_SIGNALS:
    void ListBox1Click();
    void ListBox1Enter();
    void ListBox1Exit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* ListBox1;
    QSplitter* Splitter2;
    TEnhListView* ZipView;
};

}  // namespace scrubline
