#pragma once
// "Move System Exclusives": moves messages of the SysEx page's port to another port and/or
// another track. "To Port" and "To Track" start at "No change"; "Move " chooses which messages:
// the current row, the selected rows, the initial messages (before the port's first note) or
// every message of the port. MoveSysExEvents carries the choice out as one undoable command.

#include <QDialog>
#include <vector>

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace cadenzo {

class TMidiSeq;
class TSysExGrid;
class TTrackEvent;

class TMoveSysExDlg : public QDialog {
    Q_OBJECT
public:
    enum TScope { msCurrentEvent, msSelectedRange, msInitialEvents, msAllEvents };
    struct TChoice {
        int ToPort = -1;   // -1: no change
        int ToTrack = -1;  // -1: no change; 0 the conductor
        TScope Scope = msCurrentEvent;
    };

    // portNames: the ports as the page's chooser names them; trackNames: the display names of
    // the song's tracks, the conductor first. selectedRows: how many rows the grid has selected.
    TMoveSysExDlg(const QStringList& portNames, const QStringList& trackNames, int selectedRows,
                  QWidget* parent = nullptr);

    TChoice Choice() const;
    void SetScope(TScope scope);

    QComboBox* PortBox() const { return port_; }
    QComboBox* TrackBox() const { return track_; }
    QRadioButton* ScopeButton(TScope scope) const;

private:
    QComboBox* port_;
    QComboBox* track_;
    QButtonGroup* scope_;
};

// The messages a scope takes from the grid showing the port: the current row's, the selected
// rows', the port's initial ones or all of the port's.
std::vector<TTrackEvent*> SysExEventsOf(TMidiSeq& seq, const TSysExGrid& grid, int port,
                                        TMoveSysExDlg::TScope scope);
// Moves what the choice names as one command "Move SysEx". Nothing happens (false) when both
// targets are "No change", when only the port is chosen and it is the shown port, or when the
// scope takes no message.
bool MoveSysExEvents(TMidiSeq& seq, const TSysExGrid& grid, int shownPort,
                     const TMoveSysExDlg::TChoice& choice);

}  // namespace cadenzo
