// Fuzz target: the XG parameter memory on a song. The songs are the XG and GS songs of the
// shared corpus (a small built-in song without one), each loaded once; every input works on one
// of them and leaves it as it was. The input's first byte chooses the module's size, the second
// the song. Then come XG parameter changes of the input's own (a length byte, then the address
// and data of one message), put at the start of the song's first track, and, from the input's
// last bytes, up to eight edits of the memory. The song's set-up is read into the memory, edited
// and written back as leaving an XG editor does; reading the song again must give every value
// back, and undoing what the input did must give the song back as it was loaded.
//
// Anything else is a bug: a sanitizer report, a leak, an exception, a value that did not survive
// the write-back, or a song that undo did not give back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "seq/XGSong.h"
#include "tests/fuzz/EditSongs.h"
#include "xg/XGMemory.h"

namespace {

using namespace cadenzo;

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "xg_memory_fuzzer: %s\n", what);
    std::abort();
}

struct TValue {
    TXGParamRef At;
    int Value;
};

std::vector<TValue> snapshot(const TXGMemory& xg) {
    std::vector<TValue> values;
    for (const TXGParamRef& at : xg.ChangedParameters())
        values.push_back({at, xg.GetValue(at.Block, at.Position, at.Note, at.Instance)});
    return values;
}

bool same(const std::vector<TValue>& a, const std::vector<TValue>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].At.Block != b[i].At.Block || a[i].At.Instance != b[i].At.Instance ||
            a[i].At.Note != b[i].At.Note || a[i].At.Position != b[i].At.Position ||
            a[i].Value != b[i].Value)
            return false;
    return true;
}

// A loaded song and the bytes it saves to, which every input must leave it at.
struct TSong {
    std::unique_ptr<TMidiSeq> Seq;
    std::vector<uint8_t> Saved;
};

std::vector<TSong> loadSongs() {
    const char* override = std::getenv("CADENZO_CORPUS_DIR");
    std::vector<TSong> songs;
    for (auto& bytes : test::EditSongs(override ? override : CADENZO_CORPUS_DIR, 16 * 1024)) {
        TSong song{std::make_unique<TMidiSeq>(), {}};
        if (!song.Seq->LoadBytes(bytes)) continue;
        song.Saved = song.Seq->SaveBytes();
        songs.push_back(std::move(song));
    }
    std::fprintf(stderr, "xg_memory_fuzzer: %zu songs\n", songs.size());
    return songs;
}

// Up to four parameter changes from the input (a length byte, then the address and data), put
// at the start of the first track in one command; returns where the edits' bytes begin.
size_t insertMessages(TMidiSeq& seq, std::span<const uint8_t> input) {
    size_t at = 0;
    if (seq.TrackCount() < 2) return at;
    auto edit = seq.Edit(ukInsertEvent);
    for (int n = 0; n < 4 && at < input.size(); ++n) {
        const size_t length = std::min<size_t>(1 + input[at] % 12, input.size() - at - 1);
        if (length < 4) break;
        std::vector<uint8_t> bytes = {0xF0, 0x43, 0x10, 0x4C};
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(input[at + 1 + i] & 0x7F);
        bytes.push_back(0xF7);
        edit.Insert(seq.Track(1), std::make_unique<TSysExEvent>(bytes));
        at += 1 + length;
    }
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<TSong> songs = loadSongs();
    if (size < 2 || songs.empty()) return 0;
    TSong& song = songs[data[1] % songs.size()];
    TMidiSeq& seq = *song.Seq;
    const int commands = seq.UndoCount();
    TXGMemory xg;
    // The input's first byte chooses the module's size.
    const uint8_t shape = data[0];
    xg.SetPort(0, {16 << (shape & 3), (shape >> 2) & 3, 1 + ((shape >> 4) & 7), (shape >> 3) & 3,
                   (shape >> 5) & 3});
    const std::span<const uint8_t> rest(data + 2, size - 2);
    const size_t used = insertMessages(seq, rest);
    LoadXGFromSong(seq, xg);
    // Up to eight edits from the last 32 bytes after the messages: block, instance, position,
    // value.
    const size_t edits = std::min<size_t>(8, (rest.size() - used) / 4);
    for (size_t i = 0; i < edits; ++i) {
        const uint8_t* e = rest.data() + rest.size() - 4 * (i + 1);
        TXGParamRef at{static_cast<TXGParamTables>(e[0] % xtunknown), e[1] & 0x0F,
                       XGFirstDrumNote + e[1] % XGDrumNoteCount, e[2]};
        if (at.Block == xtdrumsetup) at.Instance &= 7;
        if (xg.IsValidValue(at, e[3])) xg.EditValue(at, e[3]);
    }
    const std::vector<TValue> before = snapshot(xg);
    FlushXG(seq, xg);
    if (xg.Modified()) failCheck("the memory is still modified after leaving the editor");
    LoadXGFromSong(seq, xg);
    if (!same(before, snapshot(xg))) failCheck("a value did not survive the write-back");
    while (seq.UndoCount() > commands)
        seq.Undo();
    if (seq.SaveBytes() != song.Saved) failCheck("undo did not give the song back as it was");
    // Nothing of this input stays behind, the steps to redo included.
    seq.ClearUndo();
    return 0;
}
