#pragma once
// The key-map editor's edits of a key map, apart from its window so that they can be tested
// alone: changing the entries of several keys at once as the message-data control reports it,
// the release entries that follow from a press entry, transposing and finding the note keys,
// clearing keys and giving them clips, and preparing a track of a song as a clip. Keys are
// virtual-key codes (0..255).

#include <cstdint>
#include <memory>
#include <vector>

namespace cadenzo {

class TKeyMap;
struct TMidiEnvironment;
class TMidiSeq;
class TTrack;

// How a release that ends a note is written: a note-off with OffVelocity, else a note-on with
// velocity 0 (the sequencer's "Use Note Off" and "New Off Velocity").
struct TReleaseStyle {
    bool UseNoteOff = false;
    int OffVelocity = 64;
};

// The part of an entry the message-data control changed.
enum class TEntryField : uint8_t {
    StatusFunction,  // the kind of message (the function box): each key keeps its channel
    Status,          // the whole status byte
    Channel,
    Data1,
    Data2,
};

// A message entry whose status is a note-on with a velocity above 0.
bool IsNoteOnEntry(uint32_t entry);

// The release entry a press entry brings with it: the note's end for a note-on, value 0 for a
// switch controller sent with 127; otherwise release, unchanged.
uint32_t DerivedRelease(uint32_t press, uint32_t release, const TReleaseStyle& style);

// Applies one change to the chosen table's entry of every key; value is the new status byte,
// channel (0-15) or data byte. An empty entry (0) first becomes emptyStart, the message the
// editor showed for it (0: stays empty but for the change). A change to the press table derives
// the keys' release entries. True when an entry changed.
bool EditEntries(TKeyMap& map, bool pressTable, const std::vector<int>& keys, TEntryField field,
                 int value, const TReleaseStyle& style, uint32_t emptyStart = 0);
// Makes the press entries of the keys messages, clip selectors or clip triggers (a message keeps
// its bytes); true when one changed.
bool SetEntryType(TKeyMap& map, const std::vector<int>& keys, int type);
// Empties the press and release entries of the keys; true when one changed.
bool ClearEntries(TKeyMap& map, const std::vector<int>& keys);
// Gives the keys a clip index (-1: none); true when one changed. An index that names no clip of
// the map changes nothing.
bool SetClipIndex(TKeyMap& map, const std::vector<int>& keys, int index);

// The keys whose press entry is a note-on with a velocity above 0.
std::vector<int> NoteKeys(const TKeyMap& map);
// Moves every note key whose release is a note-off or note-on by semitones, press and release
// together; a key whose note would leave 0..127 stays as it is. Returns how many moved.
int TransposeNotes(TKeyMap& map, int semitones);
// The entry with its note raised by one (the next key of click notes); 0 for an empty entry,
// which has no note to raise, and when the note would pass 127.
uint32_t NextNote(uint32_t entry);

// A copy of a track of the song as a clip at the key maps' 768 ticks per quarter: without its
// controls before the first note when stripControls is set, starting at the measure of its
// first note when removeEmptyMeasures is set (the measures before it are removed from the
// song: both are edits of the song, each one step of undo), and with the note transposition
// centres on (its reference note) set to its lowest note.
std::unique_ptr<TTrack> MakeClip(TMidiSeq& seq, int trackIndex, bool stripControls,
                                 bool removeEmptyMeasures);
// Takes the control events before the first note out of a clip.
void StripClipControls(TTrack& clip);
// A one-track Standard MIDI File (format 0) of the clip at the given ticks per quarter.
std::vector<uint8_t> ClipFileBytes(const TTrack& clip, int division);
// The first track of a Standard MIDI File that holds channel messages (else its first track) as
// a clip at 768 ticks per quarter; throws ECadenzoError when the file cannot be read.
std::unique_ptr<TTrack> ReadClipFile(const std::vector<uint8_t>& bytes,
                                     const TMidiEnvironment& env);

}  // namespace cadenzo
