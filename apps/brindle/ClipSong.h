#pragma once
// The key-map editor's song. It plays nothing of its own: its tempo is the tempo the clips play
// at (the tool bar's tempo box), and it is lent for a while to a MIDI file a clip is imported
// from, or to a clip whose track properties are being edited, so that the track properties
// dialog edits the clip through the song's own operations. Each loan gives the song back new
// and empty, with the keyboard track's channel and the clip tempo it had.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cadenzo {

class TMidiSeq;
class TRealPlayer;
class TTrack;

// The tempo box's range and default, in beats per minute.
constexpr int MinClipTempo = 32;
constexpr int MaxClipTempo = 240;
constexpr int DefaultClipTempo = 120;

// Puts the tempo (beats per minute, kept within the box's range) at the start of the song;
// clips sounding on the real-time player go on at it at once.
void SetClipTempo(TMidiSeq& seq, TRealPlayer& player, int bpm);

// Lends the song while it lives: the borrower may load any file into it.
class TBorrowedSong {
public:
    TBorrowedSong(TMidiSeq& seq, TRealPlayer& player);
    ~TBorrowedSong();
    TBorrowedSong(const TBorrowedSong&) = delete;
    TBorrowedSong& operator=(const TBorrowedSong&) = delete;

private:
    TMidiSeq& seq_;
    TRealPlayer& player_;
    uint8_t keyboardChannel_;
    uint32_t tempo_;  // microseconds per quarter
};

// A copy of a clip as the song's track 1, read from the clip's own track chunk at the key map's
// ticks per quarter: what the dialog changes goes to the copy, and the clip stays as it was
// until the copy is taken back.
class TClipInSong {
public:
    static constexpr int TrackIndex = 1;

    TClipInSong(TMidiSeq& seq, TRealPlayer& player, const TTrack& clip, int timeBase);
    // False, with the reason in Error, when the clip's chunk could not be read as a song.
    bool Loaded() const { return loaded_; }
    const std::string& Error() const { return error_; }
    // The copy as a new clip track, or null when its chunk is the clip's own byte for byte
    // (nothing changed).
    std::unique_ptr<TTrack> TakeEdited();

private:
    TBorrowedSong borrowed_;  // first made, last undone: the song is given back at the very end
    TMidiSeq& seq_;
    std::vector<uint8_t> original_;  // the clip's chunk
    bool loaded_ = false;
    std::string error_;
};

}  // namespace cadenzo
