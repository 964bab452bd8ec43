#pragma once
// The edits of the SysEx page on one port's system exclusive: the rows it lists, inserting and
// appending a message, moving a row, deleting rows and the three reset switches (GM Level 1
// reset, XG System On, the port's own reset). Each is one undoable command and re-spaces the
// port's initial messages; new messages go to the conductor track.

#include <cstdint>
#include <span>
#include <vector>

namespace cadenzo {

class TClipboard;
class TMidiSeq;
class TSysExEvent;
class TTrack;
class TTrackEvent;

// The port's system exclusive in the order it is sent; with initialOnly only the messages at
// or before the port's first note.
std::vector<TTrackEvent*> SysExRows(TMidiSeq& seq, int port, bool initialOnly);

// The track that holds an event, or nullptr.
TTrack* OwnerTrack(const TMidiSeq& seq, const TTrackEvent* event);

// A copy of the message for the port at the initial row (before the event there; at the start
// without rows), "Insert SysEx"; or, with append, after the last initial message, "Append
// SysEx". Returns the new event.
TTrackEvent* InsertSysEx(TMidiSeq& seq, int port, int row, std::span<const uint8_t> bytes,
                         bool append = false);

// Moves an initial row to another initial row's place, "Arrange SysEx"; false when either is
// not an initial row or nothing moves (as when the port's first note leaves the messages no
// room: they all wait at its tick). No message is moved past the first note.
bool MoveSysExRow(TMidiSeq& seq, int port, int from, int to);

// Removes the events from their tracks as one command "Delete Event" (with cutTo: copied
// there first, "Cut"). Returns how many went.
int DeleteSysExRows(TMidiSeq& seq, const std::vector<TTrackEvent*>& events, TClipboard* cutTo);

// The rows as "Cadenzo Event Format" of system exclusive; false when there are none.
bool CopySysExRows(TMidiSeq& seq, const std::vector<TTrackEvent*>& events, TClipboard& clipboard);
// Pastes the system exclusive of an event payload (rows of the event list or of this page;
// other events are left out) for the port into the conductor track, rescaled to the song's
// division, as one command "Paste"; the port's messages are re-arranged. Returns the pasted
// events; none when the clipboard holds no system exclusive. A payload that cannot be read
// throws EMidiReadError before anything changed.
std::vector<TTrackEvent*> PasteSysEx(TMidiSeq& seq, int port, const TClipboard& clipboard);

enum TResetSwitch : uint8_t { rsGM = 0, rsXG = 1, rsUser = 2 };

// Whether the switch is down: GM when the port's GM mark holds a GM Level 1 reset; XG when its
// mode mark holds XG System On; User when the mode mark holds the port's own reset message.
bool ResetSwitchDown(TMidiSeq& seq, int port, TResetSwitch which);

// Pressing a switch down puts its message in the mark ("Reset On") or turns the marked message
// into it ("Reset Change"); releasing it removes the marked message ("Reset Off"). "User" acts
// only when the port has a reset message of its own. Inside a pending command the records join
// it; otherwise the command is closed at once.
void SetResetSwitch(TMidiSeq& seq, int port, TResetSwitch which, bool down);

}  // namespace cadenzo
