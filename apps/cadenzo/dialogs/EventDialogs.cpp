/*
 * Picks and runs the event dialog for a new event or for an existing one. NewEventDialog builds a
 * starting event from the kind, the current event and the track channel. EditEventDialog picks the
 * dialog by message kind and meta type. Both go through runWith or runMeta, which set the event
 * (and the caption or the inserting flag) and then call run. run executes the dialog modally and
 * returns TakeEvent's copy only on OK. The one state kept between calls is lastSysExTime, the time
 * a new system-exclusive dialog opens with.
 */
#include "apps/cadenzo/dialogs/EventDialogs.h"

#include "apps/cadenzo/dialogs/KeyEventDlg.h"
#include "apps/cadenzo/dialogs/MetroEventDlg.h"
#include "apps/cadenzo/dialogs/MidiEventDlg.h"
#include "apps/cadenzo/dialogs/SimpleEventDlg.h"
#include "apps/cadenzo/dialogs/StringEventDlg.h"
#include "apps/cadenzo/dialogs/SysExEventDlg.h"
#include "apps/cadenzo/dialogs/TempoEventDlg.h"
#include "apps/seqwidgets/MidiTimeEdit.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

// The time in the new-message field of the system-exclusive dialog: it stays what it was last
// time, as the field of a dialog that is kept for the whole run would.
int32_t lastSysExTime = 0;

// Cancel, Escape or closing gives nullptr; only an accepted dialog yields its event.
std::unique_ptr<TTrackEvent> run(TEventDlgBase& dialog) {
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return dialog.TakeEvent();
}

template <class TDialog>
std::unique_ptr<TTrackEvent> runWith(QWidget* parent, const TMidiSeq& seq, const TTrackEvent& start,
                                     const char* caption = nullptr) {
    TDialog dialog(seq, parent);
    dialog.SetEvent(start);
    // Without a caption, the title is left as the dialog has it.
    if (caption) dialog.setWindowTitle(QString::fromLatin1(caption));
    return run(dialog);
}

template <class TDialog>
std::unique_ptr<TTrackEvent> runMeta(QWidget* parent, const TMidiSeq& seq, const TTrackEvent& start,
                                     bool inserting) {
    TDialog dialog(seq, parent);
    dialog.SetEvent(start);
    dialog.SetInserting(inserting);
    return run(dialog);
}

bool isMetaOfType(const TTrackEvent* event, int type) {
    // Null events, events that are not meta and other meta types all give false, so the caller
    // falls back to the defaults.
    return event && event->IsMeta() && static_cast<const TMetaEvent*>(event)->MetaType == type;
}

// A copy of a map's default event (120 beats per minute, 4/4) at the time.
std::unique_ptr<TTrackEvent> defaultAt(const TMetaEvent& defaultEvent, int32_t time) {
    // The map's default event stays untouched; only the clone gets the time.
    std::unique_ptr<TTrackEvent> event = TTrackEvent::Clone(defaultEvent);
    event->Time = time;
    return event;
}

}  // namespace

std::unique_ptr<TTrackEvent> NewEventDialog(QWidget* parent, TMidiSeq& seq, TNewEventKind kind,
                                            int textType, const TTrackEvent* current,
                                            int trackChannel) {
    const int32_t time = current ? current->Time : 0;
    switch (kind) {
        case TNewEventKind::Midi: {
            // A track channel outside 0..15, such as -1 for none, starts the message on channel 0;
            // channel 3 gives status 0x93.
            const int channel = trackChannel >= 0 && trackChannel <= 15 ? trackChannel : 0;
            TTrackEvent start(0, static_cast<uint8_t>(0x90 + channel), 0, 0);
            // A current channel message is copied whole, its time included; any other current
            // event only lends its time.
            if (current && current->IsChannelMessage())
                start.Assign(*current);
            else
                start.Time = time;
            return runWith<TMidiEventDlg>(parent, seq, start, "New Midi Message Properties");
        }
        case TNewEventKind::SysEx: {
            TSysExEventDlg dialog(seq, parent);
            TSysExEvent empty;
            empty.Time = lastSysExTime;
            dialog.SetEvent(empty);
            dialog.setWindowTitle(QStringLiteral("New System Exclusive"));
            std::unique_ptr<TTrackEvent> made = run(dialog);
            // The time is read even after Cancel, so the next new system-exclusive message opens
            // at whatever time was in the field.
            lastSysExTime = dialog.TimeEdit()->Time();
            return made;
        }
        case TNewEventKind::SequenceNumber:
        case TNewEventKind::ChannelPrefix: {
            const bool number = kind == TNewEventKind::SequenceNumber;
            TMetaEvent start(number ? mtSequenceNumber : mtChannelPrefix, time);
            // Two data bytes for a sequence number, one for a channel prefix.
            start.MetaLength = number ? 2 : 1;
            return runMeta<TSimpleEventDlg>(parent, seq, start, true);
        }
        case TNewEventKind::Text: {
            // The string starts empty, with the text meta type the caller gave.
            const TStringEvent start(static_cast<uint8_t>(textType), std::string(), time);
            return runMeta<TStringEventDlg>(parent, seq, start, true);
        }
        case TNewEventKind::Tempo: {
            if (isMetaOfType(current, mtTempo))
                return runWith<TTempoEventDlg>(parent, seq, *current);
            // The temporary default copy lives to the end of the full expression, and SetEvent has
            // copied it by then.
            return runWith<TTempoEventDlg>(parent, seq,
                                           *defaultAt(seq.TempoTrack().DefaultEvent(), time));
        }
        case TNewEventKind::TimeSignature: {
            if (isMetaOfType(current, mtTimeSignature))
                return runWith<TMetroEventDlg>(parent, seq, *current);
            return runWith<TMetroEventDlg>(parent, seq,
                                           *defaultAt(seq.MetroTrack().DefaultEvent(), time));
        }
        case TNewEventKind::KeySignature: {
            if (isMetaOfType(current, mtKeySignature))
                return runWith<TKeyEventDlg>(parent, seq, *current);
            TMetaEvent start(mtKeySignature, time);  // no sharps or flats, major
            start.MetaLength = 2;
            return runWith<TKeyEventDlg>(parent, seq, start);
        }
    }
    // Reached only for a kind outside the enum's values.
    return nullptr;
}

std::unique_ptr<TTrackEvent> EditEventDialog(QWidget* parent, TMidiSeq& seq,
                                             const TTrackEvent& event, bool lockMessage) {
    if (event.IsChannelMessage()) {
        TMidiEventDlg dialog(seq, parent);
        dialog.SetEvent(event);
        dialog.SetLocked(lockMessage);
        dialog.setWindowTitle(QStringLiteral("Midi Message Properties"));
        return run(dialog);
    }
    // A system-exclusive event opens with no caption set here; any other event that is neither a
    // channel message nor meta gives nullptr without a dialog.
    if (event.IsSysEx()) return runWith<TSysExEventDlg>(parent, seq, event);
    if (!event.IsMeta()) return nullptr;
    switch (static_cast<const TMetaEvent&>(event).MetaType) {
        case mtSequenceNumber:
        case mtChannelPrefix:
        case mtPort:
        case mtEndOfTrack:
        case mtSmpteOffset:
            return runMeta<TSimpleEventDlg>(parent, seq, event, false);
        case mtTempo:
            return runWith<TTempoEventDlg>(parent, seq, event, "Tempo Event Properties");
        case mtTimeSignature:
            return runWith<TMetroEventDlg>(parent, seq, event, "Time Signature Event Properties");
        case mtKeySignature:
            return runWith<TKeyEventDlg>(parent, seq, event, "Key Signature Event Properties");
        case mtSequencerSpecific: {
            // The viewer is made on the heap with the parent and left open. Nothing comes back, so
            // the event is never replaced from it.
            auto* viewer = new TProprietaryForm(event, parent);
            viewer->show();
            viewer->activateWindow();
            return nullptr;
        }
        default:
            // Every other meta type, the text types included, is edited as a string.
            return runMeta<TStringEventDlg>(parent, seq, event, false);
    }
}

}  // namespace cadenzo
