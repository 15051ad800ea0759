#pragma once

#include <QObject>

class QItemSelection;
class QItemSelectionModel;

namespace scrubline {

class ResultList;
class ResultTableModel;

// Keeps the results list's selected flags and the view's selection the same, in both directions:
// the user selects in the view, the cleanup run and the disposal read and set the flags.
class ResultSelectionSync : public QObject {
    Q_OBJECT

public:
    ResultSelectionSync(ResultList& list, ResultTableModel& model, QItemSelectionModel& selection, QObject* parent);

private:
    void viewChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void listChanged(int first, int last);
    // The view's selection rebuilt from the flags of rows first..last.
    void showFlags(int first, int last);

    ResultList& m_list;
    ResultTableModel& m_model;
    QItemSelectionModel& m_selection;
    bool m_busy = false;
};

}  // namespace scrubline
