#pragma once
// The main window's "SysEx" page: a page control with "General" (the system exclusive of one
// output port in TSysExGrid, with the port chooser, "Init"/"All" and the "GM", "XG" and
// "User" reset switches) and "XG" (the port's XG parameters that differ from their defaults,
// as the XG memory reads them from the song). Every edit is one undoable command of the
// sequence; the page redraws whenever the sequence announces a change of system exclusive.

#include <QTabWidget>
#include <vector>

#include <functional>
#include <memory>
#include "xg/XGMemory.h"

#include "apps/cadenzo/MainPage.h"
#include "seq/SequenceChange.h"
#include "seq/SysExPageEdits.h"

class QComboBox;
class QMenu;
class QToolButton;
class QTreeWidget;

namespace cadenzo {

class TClipboard;
class TMidiSeq;
class TMidiOutputs;
class TMoveSysExDlg;
class TSysExGrid;
class TTrackEvent;

class TSysExPage : public QTabWidget, public TMainPage {
    Q_OBJECT
public:
    TSysExPage(TMidiSeq& seq, TMidiOutputs& outputs, TClipboard& clipboard,
               QWidget* parent = nullptr);

    // The port shown (0..PortCount-1 of the sequence); the XG memory follows it.
    void SetPort(int port);
    int Port() const;
    // "Init" (true) or "All".
    void ShowInitialOnly(bool initialOnly);
    bool InitialOnly() const;

    // The message a new row gets ("Insert New SysEx"): the system-exclusive event dialog;
    // nullptr for Cancel. Replaceable so that tests can answer.
    std::function<std::unique_ptr<TTrackEvent>()> AskNewSysEx;
    // The same for changing a message (Properties, a double-click): the dialog on a copy.
    std::function<std::unique_ptr<TTrackEvent>(const TTrackEvent& message)> AskEditSysEx;
    // Asks for a message and inserts it at the current row, or appends it after the last
    // initial message.
    void InsertNew(bool append);
    void DeleteSelected();
    void CutSelected();
    void CopySelected();
    // The system exclusive on the clipboard for the shown port; a clipboard that cannot be
    // read leaves the song as it was.
    void Paste();
    // The current message's properties; on OK the dialog's message takes its place (one
    // undoable command).
    void EditSelected();
    void SelectAll();
    // "Move System Exclusives": asks where to and which messages, then moves them as one
    // command.
    void MoveEvents();
    // Runs the move dialog (exec by default); tests set its values and answer themselves.
    std::function<int(TMoveSysExDlg& dialog)> RunMoveDialog;
    // Presses (down) or releases a reset switch, as a click does.
    void PressReset(TResetSwitch which, bool down);

    TSysExGrid& Grid() const { return *grid_; }
    QComboBox& PortChooser() const { return *ports_; }
    QToolButton* Button(const QString& text) const;
    QTreeWidget& XGView() const { return *xgView_; }

    // The port names anew (after the ports were rebuilt).
    void RefreshPorts();

    // The main window's page (TMainPage).
    // Puts the page's commands into the main window's Edit > SysEx menu and on the grid's
    // right-click menu (Delete and Ctrl+A as the grid's keys); they are enabled while the page
    // is shown.
    void FillEditMenu(QMenu* menu) override;
    TViewMode ViewMode() const override { return vmSysEx; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void offerCommands();
    void insertAtRow() { InsertNew(false); }
    void appendNew() { InsertNew(true); }
    QWidget* buildGeneral();
    void refresh();
    void refreshSwitches();
    // Lists the port's XG set-up, read anew when the port's initial system exclusive changed
    // (force: also when their content may have).
    void refreshXG(bool force);

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    // What the XG tab shows: a memory of its own that sends nothing, and the messages it was
    // read from.
    TXGMemory xgShown_;
    std::vector<const TSysExEvent*> xgRead_;
    int xgReadPort_ = -1;
    TClipboard& clipboard_;
    TSysExGrid* grid_ = nullptr;
    QComboBox* ports_ = nullptr;
    QToolButton* buttons_[5] = {};  // Init, All, GM, XG, User
    QTreeWidget* xgView_ = nullptr;
    TSubscription seqChanges_;
    TListenerSubscription portsChanged_;  // the port chooser follows the ports
};

}  // namespace cadenzo
