#pragma once
// The SysEx page's grid: one row per system-exclusive message of the shown port, in the order
// they are sent, with the columns "Track", "Position", "Description" and "Data" after a narrow
// fixed column. A row dragged onto another asks for the move (rowMoved); the page makes it.

#include <QTableView>
#include <vector>

namespace cadenzo {

class TMidiSeq;
class TTrackEvent;

class TSysExGrid : public QTableView {
    Q_OBJECT
public:
    explicit TSysExGrid(TMidiSeq& seq, QWidget* parent = nullptr);

    // Lists the port's messages anew (only the initial ones with initialOnly), keeping the
    // current event when it is still listed.
    void ShowPort(int port, bool initialOnly);
    void Rebuild();
    int Port() const;
    bool InitialOnly() const;

    const std::vector<TTrackEvent*>& Rows() const;
    TTrackEvent* CurrentEvent() const;
    int CurrentRow() const;
    void SetCurrentEvent(const TTrackEvent* event);
    // The selected rows' events (or the current row's), in row order.
    std::vector<TTrackEvent*> SelectedEvents() const;

signals:
    void rowMoved(int from, int to);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class TModel;
    TModel* model_;
};

}  // namespace cadenzo
