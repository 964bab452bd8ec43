#pragma once
// The edits of the event list on one track: copying, deleting and cutting rows, pasting
// "Cadenzo Event Format" at the events' own times or before or after a row, inserting an event
// made in an event dialog and replacing one by an edited copy. Each edit is one undoable
// command of the sequence. In pure mode, where the sequence leaves its tempo and metronome
// tracks alone, the edits keep those reference tracks in step themselves.
// Plain C++: the Events page calls these with the rows the user picked.

#include <memory>
#include <vector>

namespace cadenzo {

class TClipboard;
class TMidiSeq;
class TTrack;
class TTrackEvent;

enum class TEventPasteMode {
    Normal,  // each event at its own time
    Before,  // at the row's time, ahead of the row's event
    After,   // at the row's time, right after the row's event
};

// Row-marks the events (and no others of the track) and puts them on the clipboard as
// "Cadenzo Event Format". The marks are cleared again afterwards. False when rows is empty.
bool CopyEventRows(TMidiSeq& seq, TTrack& track, const std::vector<TTrackEvent*>& rows,
                   TClipboard& clipboard);

// Removes the events from the track, each recorded as "Delete Event". With cutTo they are first
// copied there and the command is "Cut"; else a single event makes a command of its own and
// several one "Delete Event" command covering them all. Returns how many were removed.
int DeleteEventRows(TMidiSeq& seq, TTrack& track, const std::vector<TTrackEvent*>& rows,
                    TClipboard* cutTo);

// Whether the clipboard holds events that the event list takes (from the event list or the
// system-exclusive list).
bool CanPasteEventRows(const TClipboard& clipboard);

// Pastes the clipboard's events into the track as one command "Paste", each insertion recorded
// as "Create Event": rescaled to the song's division, ends of track left out, each taking the
// track's port when the track has one. at is the current row's event for Before and After;
// without it they paste as Normal. Returns the pasted events in clipboard order, none when the
// clipboard holds nothing to paste. A payload that cannot be read throws EMidiReadError before
// anything has changed.
std::vector<TTrackEvent*> PasteEventRows(TMidiSeq& seq, TTrack& track, const TClipboard& clipboard,
                                         TEventPasteMode mode, TTrackEvent* at);

// Adds a new event to the track at its time, recorded as "Create Event"; it takes the track's
// port when the track has one. Returns the event, now held by the track.
TTrackEvent* InsertEventRow(TMidiSeq& seq, TTrack& track, std::unique_ptr<TTrackEvent> event);

// Gives the track's event current the content of edited, recorded as "Set Event Properties",
// and moves it to its place. The event keeps its identity (and its note links) when edited is
// of the same class; otherwise it is swapped for edited within the same command. Returns the
// event that now stands in the track.
TTrackEvent* ReplaceEventRow(TMidiSeq& seq, TTrack& track, TTrackEvent* current,
                             std::unique_ptr<TTrackEvent> edited);

}  // namespace cadenzo
