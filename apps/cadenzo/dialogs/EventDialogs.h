#pragma once
// Where the main window and its pages open the event dialogs: one to make a new event of a
// kind (Events > New), one to edit a copy of an existing event (Properties). Both run the
// dialog modally and hand back the event on OK; the caller inserts it or replaces the edited
// event with it, and records the change.

#include <memory>

class QWidget;

namespace cadenzo {

class TMidiSeq;
class TTrackEvent;

enum class TNewEventKind {
    Midi,
    SysEx,
    SequenceNumber,
    ChannelPrefix,
    Text,
    Tempo,
    TimeSignature,
    KeySignature
};

// A new event of the kind, started from the current event of the list (may be null): a channel
// message copies a current channel message or takes its time; tempo, time and key signature
// copy a current event of their kind or start from the defaults at its time. textType is the
// meta type (1..9) of a Text event; trackChannel the list's track channel (0..15, or -1 for
// none). Returns the event on OK, nullptr on Cancel.
std::unique_ptr<TTrackEvent> NewEventDialog(QWidget* parent, TMidiSeq& seq, TNewEventKind kind,
                                            int textType, const TTrackEvent* current,
                                            int trackChannel);

// An edited copy of the event, by its kind; nullptr on Cancel. A sequencer-specific event
// (meta type 7F) opens a viewer that is not modal, and nullptr comes back at once. With
// lockMessage a channel message keeps its status and channel (the controller editor's use).
std::unique_ptr<TTrackEvent> EditEventDialog(QWidget* parent, TMidiSeq& seq,
                                             const TTrackEvent& event, bool lockMessage = false);

}  // namespace cadenzo
