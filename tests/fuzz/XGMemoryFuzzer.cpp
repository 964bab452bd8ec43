// Fuzz target: the XG parameter memory on a song. The input is read as a Standard MIDI File
// (the starting inputs are the XG songs of the shared corpus); when it loads, its XG set-up is
// read into the memory, a few edits taken from the input's last bytes are made, and the memory
// is written back as leaving an XG editor does. Reading the song again must give every value
// back (the write-back keeps the set-up before the port's first note), and undo must leave a
// song that saves and loads.
//
// Anything else is a bug: a sanitizer report, a leak, an exception, or a value that did not
// survive the write-back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "seq/MidiSeq.h"
#include "seq/XGSong.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    TMidiSeq seq;
    if (!seq.LoadBytes(std::span<const uint8_t>(data, size))) return 0;
    TXGMemory xg;
    // The input's first byte chooses the module's size.
    const uint8_t shape = size ? data[0] : 0;
    xg.SetPort(0, {16 << (shape & 3), (shape >> 2) & 3, 1 + ((shape >> 4) & 7), (shape >> 3) & 3,
                   (shape >> 5) & 3});
    LoadXGFromSong(seq, xg);
    // Up to eight edits from the last 32 bytes: block, instance, position, value.
    const size_t edits = std::min<size_t>(8, size / 64);
    for (size_t i = 0; i < edits; ++i) {
        const uint8_t* e = data + size - 4 * (i + 1);
        TXGParamRef at{static_cast<TXGParamTables>(e[0] % xtunknown), e[1] & 0x0F,
                       XGFirstDrumNote + e[1] % XGDrumNoteCount, e[2]};
        if (at.Block == xtdrumsetup) at.Instance &= 7;
        if (xg.IsValidValue(at, e[3])) xg.EditValue(at, e[3]);
    }
    const std::vector<TValue> before = snapshot(xg);
    const int commands = seq.UndoCount();
    FlushXG(seq, xg);
    if (xg.Modified()) failCheck("the memory is still modified after leaving the editor");
    LoadXGFromSong(seq, xg);
    if (!same(before, snapshot(xg))) failCheck("a value did not survive the write-back");
    if (seq.UndoCount() > commands) seq.Undo();
    TMidiSeq again;
    if (!again.LoadBytes(seq.SaveBytes())) failCheck("the song does not load after undo");
    return 0;
}
