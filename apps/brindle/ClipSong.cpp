#include "apps/brindle/ClipSong.h"

#include <algorithm>
#include <cmath>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/MidiFile.h"
#include "play/Player.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The tempo at the start of the song; nothing is kept for undo, which the editor's song has no
// use for.
void setStartTempo(TMidiSeq& seq, uint32_t microsecondsPerQuarter) {
    auto& first = const_cast<TTempoEvent&>(seq.TempoTrack().TempoAt(0));
    if (first.MicrosecondsPerQuarter() == microsecondsPerQuarter) return;
    seq.DragTempoValue(&first, microsecondsPerQuarter);
    seq.EndTempoDrag();
    seq.ClearUndo();
    seq.Modified = false;
}

std::vector<uint8_t> chunkOf(const TTrack& track) {
    TByteWriter out;
    track.WriteChunk(out);
    return out.TakeBytes();
}

}  // namespace

void SetClipTempo(TMidiSeq& seq, TRealPlayer& player, int bpm) {
    bpm = std::clamp(bpm, MinClipTempo, MaxClipTempo);
    setStartTempo(seq, static_cast<uint32_t>(std::lround(60'000'000.0 / bpm)));
    player.SetTicksPerMs(seq.TempoTrack().TicksPerMsAt(0));
}

TBorrowedSong::TBorrowedSong(TMidiSeq& seq, TRealPlayer& player)
    : seq_(seq),
      player_(player),
      keyboardChannel_(seq.KeyboardTrack().Channel),
      tempo_(seq.TempoTrack().TempoValueAt(0)) {}

TBorrowedSong::~TBorrowedSong() {
    // A new song chooses the keyboard track a free channel: the one the user set stays.
    seq_.ResetToNew();
    seq_.KeyboardTrack().Channel = keyboardChannel_;
    setStartTempo(seq_, tempo_);
    player_.SetTicksPerMs(seq_.TempoTrack().TicksPerMsAt(0));
}

TClipInSong::TClipInSong(TMidiSeq& seq, TRealPlayer& player, const TTrack& clip, int timeBase)
    : borrowed_(seq, player), seq_(seq), original_(chunkOf(clip)) {
    // A song of an empty conductor track and the clip.
    TByteWriter song;
    WriteHeader(song, {1, 2, static_cast<uint16_t>(std::clamp(timeBase, 1, 0x7FFF))});
    const uint8_t conductor[] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    song.WriteBytes(conductor);
    song.WriteBytes(original_);
    loaded_ = seq_.LoadBytes(song.Bytes());
    if (!loaded_) error_ = seq_.LastLoadError;
}

std::unique_ptr<TTrack> TClipInSong::TakeEdited() {
    if (!loaded_) return nullptr;
    // Written as a saved song is: the end of the track after its last event.
    const TViewMode mode = seq_.ViewMode();
    seq_.SetViewMode(vmEventList);
    std::vector<uint8_t> edited = chunkOf(seq_.Track(TrackIndex));
    seq_.SetViewMode(mode);
    if (edited == original_) return nullptr;
    auto clip = std::make_unique<TTrack>(seq_.Environment());
    TByteReader in(edited);
    clip->ReadChunk(in, seq_.Environment());
    clip->LinkNotes();
    return clip;
}

}  // namespace cadenzo
