#pragma once
// The clipboard payloads of the sequencer: a 36-byte header followed by Standard MIDI File track
// chunks, under formats registered by name. Events picked in the event list, the
// system-exclusive list or the controller editor travel as "Cadenzo Event Format", notes of the
// note editor as "Cadenzo Note Format", a range of measures over a range of tracks as "Cadenzo
// Measure Format" together with those tracks' controller setups as "Cadenzo Control
// Initialization Format".

#include <cstdint>
#include <memory>
#include <optional>

#include "core/ClipLists.h"

namespace cadenzo {

class TClipboard;
class TMidiSeq;
class TTrack;

inline constexpr const char* EventFormat = "Cadenzo Event Format";
inline constexpr const char* NoteFormat = "Cadenzo Note Format";
inline constexpr const char* MeasureFormat = "Cadenzo Measure Format";
inline constexpr const char* ControlInitializationFormat = "Cadenzo Control Initialization Format";
// Registered, but nothing is written or read under it.
inline constexpr const char* StandardMidiFileFormat = "Standard MIDI File";

// Measures first..last (counted from 0) of tracks firstTrack..lastTrack (0: the conductor).
struct TMeasureRange {
    int FirstMeasure = 0;
    int LastMeasure = 0;
    int FirstTrack = 0;
    int LastTrack = 0;
};

// The events of the track that carry the flag (efRowMark: the row mark of the lists,
// efSelected: the selection of the controller editor). With relative set, times count from the
// start of the measure of the first such event. False (nothing put) when no event is flagged.
bool CopyEvents(TMidiSeq& seq, TTrack& track, uint8_t contentKind, TEventFlag flag, bool relative,
                int count, TClipboard& clipboard);
// The rows of the event list: the events (and no others of the track) as "Cadenzo Event
// Format"; the row marks are cleared again afterwards. False when events is empty.
bool CopyEventRows(TMidiSeq& seq, TTrack& track, const std::vector<TTrackEvent*>& events,
                   TClipboard& clipboard);
// The content kinds the event list pastes: its own rows and the system-exclusive list's.
constexpr unsigned EventRowKinds = (1u << TClipHeader::ckEventList) | (1u << TClipHeader::ckSysEx);
// Whether the clipboard holds events that the event list takes.
bool CanPasteEventRows(const TClipboard& clipboard);
// The selected note-ons with everything linked to them, times from the start of the measure of
// the first. False when nothing is selected.
bool CopyNotes(TMidiSeq& seq, TTrack& track, TClipboard& clipboard);
// Both payloads of a measure copy in one clipboard transaction. False when the range is empty.
bool CopyMeasures(TMidiSeq& seq, const TMeasureRange& range, TClipboard& clipboard);

// What a paste of events or notes receives: the events (owned by the list), in times of the
// song's division, and the header as written.
struct TPastedEvents {
    TClipHeader Header;
    std::unique_ptr<TCountedEventList> Events;
};

// An event payload of one of the accepted content kinds (bit k for kind k), rescaled to the
// resolution, ends of track left out; nothing when the clipboard holds none. Read errors reach
// the caller as EMidiReadError.
std::optional<TPastedEvents> ReadEventPayload(const TClipboard& clipboard, unsigned acceptedKinds,
                                              int resolution, const TMidiEnvironment& env);
// A note payload, rescaled and note-linked.
std::optional<TPastedEvents> ReadNotePayload(const TClipboard& clipboard, int resolution,
                                             const TMidiEnvironment& env);

}  // namespace cadenzo
