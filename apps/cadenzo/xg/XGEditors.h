#pragma once
// The XG editor windows of the sequencer and what they share: the editor state over the
// program's XG memory, and one window of each kind, made on first use. One editor is shown
// beside the main window at a time; a newly opened one takes the place of the one shown.
// Coming to an editor from the main window reads the port's XG set-up from the song; the main
// window coming to the front again writes the changes back as one undo step. The port is the
// one the SysEx page shows (and the editors' port box chooses).

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>

#include "apps/cadenzo/xg/XGEditorState.h"
#include "apps/cadenzo/xg/XGEditorWindow.h"

class QComboBox;
class QWidget;

namespace cadenzo {

class TCadenzoContext;

class TXGEditors : public QObject {
    Q_OBJECT
public:
    // mainWindow: the sequencer's window, watched for coming to the front; it owns the
    // editors and frees them before itself.
    TXGEditors(TCadenzoContext& context, QWidget* mainWindow);
    ~TXGEditors() override;

    TXGEditorState& State() { return *state_; }
    // Opens the editor of the kind (1-8): made on first use, put where the shown one is (else
    // beside the main window), shown, brought to the front, the memory read when it comes from
    // the main window. Null for another kind.
    TXGEditorWindow* ShowEditor(TXGEditorKind kind);
    // The window of a kind once made, else null.
    TXGEditorWindow* Editor(TXGEditorKind kind) const;
    // The editor shown beside the main window, null when none is.
    TXGEditorWindow* Shown() const;
    // The main window is in front again: the changes go into the song.
    void MainActivated();
    // The program closes: the changes go into the song (before it is offered for saving).
    void WriteBack() { state_->ActivateForm(xeMain); }
    void HideAll();
    // Whether the computer keyboard plays a key event now because an editor is in front (a key
    // that the control receiving it uses itself is left to the control).
    bool KeyboardPlays(const QObject* receiver, const QEvent* event) const;
    // Keeps the editors' port and the chooser (the SysEx page's) the same: choosing a port
    // there chooses it for the editors, and the other way round through show.
    void FollowPortChooser(QComboBox* chooser, std::function<void(int port)> show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TXGEditorWindow* make(TXGEditorKind kind);
    void place(TXGEditorWindow* window);
    void activated(TXGEditorKind kind);
    void closed(TXGEditorKind kind);
    // slot: the computer keyboard plays that QS300 voice; -1: its own bank and program again.
    void keyboardPlaysVoice(int voice);

    TCadenzoContext& context_;
    QWidget* main_;
    std::unique_ptr<TXGEditorState> state_;
    std::unique_ptr<TXGEditorEnvironment> environment_;
    std::array<std::unique_ptr<TXGEditorWindow>, XGEditorKindCount> windows_;
    QPointer<TXGEditorWindow> shown_;
    QPointer<TXGEditorWindow> leaving_;  // hidden once the new one is in front
    TListenerSubscription stateChanges_;
    // The keyboard track's bank MSB, LSB and program while it plays a QS300 voice.
    std::optional<std::array<int, 3>> keyboardBefore_;
};

}  // namespace cadenzo
