#pragma once
// The computer keyboard as an instrument. A key map gives each of the 256 virtual-key codes a
// message to send when the key goes down, one to send when it comes up, and optionally a clip:
// a short track that the key starts and stops, or that note keys play transposed. Key maps are
// ".kbm" files, which the key-map editor writes and the sequencer reads; the codes are the
// virtual-key codes the files have always stored (the user interface maps its keys to them).
//
// A table entry packs the status byte (bits 0-7), data 1 (8-15), data 2 (16-23) and the
// entry's type (24-31): 0 a MIDI message, 1 a clip selector, 2 a clip trigger.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/MidiEnvironment.h"

namespace cadenzo {

class TByteReader;
class TTrack;

constexpr int KeyCodeCount = 256;
// The ticks per quarter of clips as a file holds them.
constexpr int KeyMapTimeBase = 768;

enum TKeyEntryType : uint8_t { ketMessage = 0, ketClipSelector = 1, ketClipTrigger = 2 };

constexpr uint32_t KeyEntry(uint8_t status, uint8_t data1, uint8_t data2, uint8_t type = 0) {
    return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16 | uint32_t(type) << 24;
}
constexpr int KeyEntryType(uint32_t entry) {
    return int(entry >> 24);
}

// Whether a window that plays letters (the voice chooser) keeps the key from its focused
// control: letters going down; letters and digits coming up.
bool LetterCaptureTakes(int key, bool down);

// Where a clip index (-1: none) lands when the clip at taken leaves the list: -1 for that clip,
// one lower for the clips after it.
int ClipIndexAfterTake(int index, int taken);
// Where a clip index (-1: none) lands when the clip at from moves to to: the clips between
// close up behind it or make room for it.
int ClipIndexAfterMove(int index, int from, int to);

// Where the keys' messages and clips go: the keyboard track's port (which also records while
// the song records) and the real-time player that plays clips.
class TKeyboardOutput {
public:
    virtual ~TKeyboardOutput() = default;
    // A short message (status in the low byte) through the keyboard track.
    virtual void Send(uint32_t message) = 0;
    // Starts a clip, transposed to note (0-127) or untransposed (-1); returns an id to stop it
    // by, or -1 when it could not start.
    virtual int StartClip(TTrack& clip, int note) = 0;
    // Stops a started clip at the current tick; its notes end.
    virtual void StopClip(int id) = 0;
};

// What a key message is handled in.
struct TKeyContext {
    bool ChannelOverride = true;  // "Keyboard Channel Override"
    int Channel = 0;              // the keyboard track's channel
    bool LetterCapture = false;   // a window that plays letters (the patch chooser) is open
    bool CtrlOrAlt = false;       // Ctrl or Alt is held with the key
};

// The name of a virtual-key code as keyboards label it ("A", "7", "F5", ",", "Space", ...), or
// its number in hexadecimal ("0xE2") for codes without one.
std::string KeyCodeName(int code);
// An entry as text: "90 3C 64" for a message, "clip selector", "clip trigger", "" for none.
std::string KeyEntryText(uint32_t entry);

class TKeyMap {
public:
    explicit TKeyMap(const TMidiEnvironment& env = TMidiEnvironment::Default());
    ~TKeyMap();
    TKeyMap(const TKeyMap&) = delete;
    TKeyMap& operator=(const TKeyMap&) = delete;

    std::array<uint32_t, KeyCodeCount> Press{};
    std::array<uint32_t, KeyCodeCount> Release{};
    std::array<int32_t, KeyCodeCount> ClipIndex{};  // -1: none
    // The ticks per quarter the clips are held at (768 after reading).
    int TimeBase = KeyMapTimeBase;
    // The clip of the last key pressed that names one; note keys play it with "Transpose".
    int CurrentClip = -1;
    bool TransposeEnabled = false;

    int ClipCount() const { return static_cast<int>(clips_.size()); }
    TTrack& Clip(int index) const { return *clips_.at(static_cast<size_t>(index)); }
    // Takes a clip track (its events at TimeBase); returns its index.
    int AddClip(std::unique_ptr<TTrack> clip);
    // Takes a clip out of the list (nothing when index is not a clip). Keys that named it name
    // none; keys naming a later clip follow it down.
    std::unique_ptr<TTrack> TakeClip(int index);
    // Moves a clip to another place in the list; the keys keep naming the same clips.
    void MoveClip(int from, int to);
    // Puts another track in place of a clip; the keys naming it name the new one.
    void ReplaceClip(int index, std::unique_ptr<TTrack> clip);

    // Every entry 0, every clip index -1, no clips and nothing sounding. The clips' players hold
    // the clip tracks: stop them first (StopAllClips), as reading a file does not.
    void Clear();

    // --- files -------------------------------------------------------------------------------
    // Reads a ".kbm" file's bytes: the "sqmp" layout with its clips, or the old layout of two
    // tables (their entries all become messages). Never throws: what a short or broken file
    // holds is read as far as it goes, and each thing that could not be read is described in
    // the result (empty when all was well).
    std::vector<std::string> Read(std::span<const uint8_t> bytes);
    std::vector<uint8_t> Write() const;
    // Reads a file and remembers its name and age. A file that does not exist leaves the map
    // as it was and returns false; the problems of one that does are in LoadProblems.
    bool LoadKeyMap(const std::string& path);
    // Writes the file atomically; throws ECadenzoError with the reason when it cannot.
    void SaveKeyMap(const std::string& path) const;
    // Reads the remembered file again when it changed on disk, then brings the clips to the
    // sequence's ticks per quarter.
    void RefreshKeyMap(int division);
    const std::string& FileName() const { return fileName_; }
    const std::vector<std::string>& LoadProblems() const { return problems_; }

    // --- playing -----------------------------------------------------------------------------
    // A key going down or coming up (while the keyboard is enabled); true when the key is
    // handled and must not reach the focused control: a key the map gives something to do (a
    // letter would otherwise also type into the focused control), and while a window captures
    // them letters (and on release digits) too; never with Ctrl or Alt.
    bool KeyDown(int key, const TKeyContext& context, TKeyboardOutput& out);
    bool KeyUp(int key, const TKeyContext& context, TKeyboardOutput& out);
    // Stops the clip of every key that is no longer down (a release that went elsewhere).
    template <typename IsDown>
    void StopReleasedClips(IsDown isDown, TKeyboardOutput& out) {
        for (int key = 0; key < KeyCodeCount; ++key)
            if (sounding_[key] >= 0 && !isDown(key)) stopClip(key, out);
    }
    void StopAllClips(TKeyboardOutput& out);
    // Forgets which keys are held (when the keyboard is switched on).
    void ClearKeyState() { held_.reset(); }
    bool IsHeld(int key) const { return key >= 0 && key < KeyCodeCount && held_[key]; }

    // The map the programs ship: two rows of keys as a piano, F1-F12 choosing instruments.
    static void MakeDefault(TKeyMap& map);

private:
    void readClips(TByteReader& in, std::span<const uint8_t> bytes,
                   std::vector<std::string>& problems);
    // A channel message of an entry on the keyboard's channel, with the override on; any
    // other entry as it is.
    uint32_t withChannel(uint32_t entry, const TKeyContext& context) const;
    void stopClip(int key, TKeyboardOutput& out);

    const TMidiEnvironment* env_;
    std::vector<std::unique_ptr<TTrack>> clips_;
    std::bitset<KeyCodeCount> held_;
    std::array<int, KeyCodeCount> sounding_{};  // clip id started by each key, -1 for none
    std::string fileName_;
    int64_t fileAge_ = 0;
    std::vector<std::string> problems_;
};

}  // namespace cadenzo
