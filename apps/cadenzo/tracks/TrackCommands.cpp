/*
 * Carries out the three whole-track commands on the song. Each command reads the current track
 * through the CurrentTrack hook and checks it with its Can test. A refused command reports why
 * through statusText and returns false; otherwise the change is run on TMidiSeq. FillMenu adds one
 * action per command, and the action's enabled state is recomputed from its Can test whenever the
 * menu is about to show. The constructor installs default hooks (no current track, always confirm,
 * run the copy dialog modally), which the window or tests replace.
 */
#include "apps/cadenzo/tracks/TrackCommands.h"

#include <QAction>
#include <QMenu>

#include "apps/cadenzo/dialogs/CopyTrackForm.h"
#include "core/Errors.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"

namespace cadenzo {

TTrackCommands::TTrackCommands(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                               QWidget* window)
    : QObject(window), seq_(seq), outputs_(outputs), transport_(transport), window_(window) {
    // With -1 as the current track, every Can test fails, so until the window sets this hook each
    // command is refused with a message.
    CurrentTrack = [] { return -1; };
    ConfirmBreakUp = [] { return true; };
    RunCopyDialog = [](TCopyTrackForm& form) { return form.exec(); };
}

int TTrackCommands::current() const {
    const int track = CurrentTrack();
    // The hook's value is checked against the song here: an index such as 5 in a 3-track song
    // becomes -1, so seq_.Track() is only ever reached with a valid index.
    return track >= 0 && track < seq_.TrackCount() ? track : -1;
}

void TTrackCommands::FillMenu(QMenu* menu) {
    menu->addSeparator();
    auto add = [this, menu](const char* name, const QString& caption, bool (TTrackCommands::*run)(),
                            bool (TTrackCommands::*can)(int) const) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        // The state is computed each time the menu opens, so it follows whatever track is current
        // at that moment without listening for track changes.
        connect(menu, &QMenu::aboutToShow, action,
                [this, action, can] { action->setEnabled((this->*can)(current())); });
    };
    add("tracksMenuCopyTrack", "Cop&y Track...", &TTrackCommands::CopyTrack,
        &TTrackCommands::CanCopy);
    add("tracksMenuBreakUp", "&Break Up Track", &TTrackCommands::BreakUpTrack,
        &TTrackCommands::CanBreakUp);
    add("tracksMenuStripControls", "&Strip Controls", &TTrackCommands::StripControls,
        &TTrackCommands::CanStrip);
}

// The conductor holds the song's meter and tempo: a copy of it would play nothing.
bool TTrackCommands::CanCopy(int track) const {
    return track > 0 && track < seq_.TrackCount();
}

bool TTrackCommands::CanBreakUp(int track) const {
    if (track < 0 || track >= seq_.TrackCount()) return false;
    const TTrack& t = seq_.Track(track);
    // The conductor (track 0) can always be broken up; any other track only when it plays on more
    // than one channel or port.
    return track == 0 || t.IsMultiChannel() || t.IsMultiPort();
}

bool TTrackCommands::CanStrip(int track) const {
    return track >= 0 && track < seq_.TrackCount();
}

bool TTrackCommands::CopyTrack() {
    const int track = current();
    if (!CanCopy(track)) {
        // Track 0 gets its own reason; -1 and out-of-range indexes both mean no usable track was
        // chosen.
        emit statusText(track == 0 ? "The conductor track cannot be copied"
                                   : "Choose the track to copy first");
        return false;
    }
    TCopyTrackForm form(seq_, outputs_, transport_, track, window_);
    // A dialog accepted without producing a copy (CopyIndex below 0) is treated like a cancel, and
    // the form's refusal text, when it has one, says why.
    if (RunCopyDialog(form) != QDialog::Accepted || form.CopyIndex() < 0) {
        if (!form.Refusal().isEmpty()) emit statusText(form.Refusal());
        return false;
    }
    emit statusText(QString("Copied to track %1").arg(form.CopyIndex()));
    return true;
}

bool TTrackCommands::BreakUpTrack() {
    const int track = current();
    if (!CanBreakUp(track)) {
        emit statusText(
            "Only the conductor track or a track on several channels or ports can be broken up");
        return false;
    }
    if (!ConfirmBreakUp()) return false;
    // The count taken before lets the message report what was added: 4 tracks before and 7 after
    // gives "broken up into 3 new tracks".
    const int before = seq_.TrackCount();
    if (transport_) transport_->Stop();
    try {
        seq_.BreakUpTrack(track);
    } catch (const ECadenzoError& e) {
        // The sequencer's own error text becomes the status message, and the command reports
        // failure.
        emit statusText(e.what());
        return false;
    }
    emit statusText(
        QString("The track was broken up into %1 new tracks").arg(seq_.TrackCount() - before));
    return true;
}

bool TTrackCommands::StripControls() {
    const int track = current();
    if (!CanStrip(track)) {
        emit statusText("Choose the track to strip first");
        return false;
    }
    // StripControls returns nothing, so a new last undo command is the only sign that events were
    // removed; an unchanged pointer means nothing was stripped.
    const TUndoCommand* before = seq_.LastCommand();
    seq_.StripControls(seq_.Track(track));
    if (seq_.LastCommand() == before) {
        emit statusText("The track has no controls before its first note");
        return false;
    }
    return true;
}

}  // namespace cadenzo
