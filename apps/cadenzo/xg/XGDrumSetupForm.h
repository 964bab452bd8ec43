#pragma once
// "XG Drum Setup": one note of one drum setup: the note (13-91, with the drum voice it plays
// in the kit chosen for default data), the kit whose values are the defaults, and the note's
// pitch, level, pan, sends, filter, alternate group, key assignment, note-on and note-off
// reception and envelope.

#include "apps/cadenzo/xg/XGEditorWindow.h"

namespace cadenzo {

class TXGDrumSetupForm : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGDrumSetupForm(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
    QComboBox* NoteBox() const { return noteBox_; }
    QComboBox* KitBox() const { return kitBox_; }
    void AdaptToPort() override;

private:
    void refreshNotesAndKit();

    QComboBox* noteBox_;
    QComboBox* kitBox_;
    TListenerSubscription memoryChanges_, stateChanges_;
};

}  // namespace cadenzo
