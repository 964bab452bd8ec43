// Fuzz target: arbitrary bytes as a QS300 voice file loaded into the voice store. A file that
// is refused must be refused in words (ECadenzoError) with nothing changed and nothing sent; a
// file that is taken must arrive whole in its slot and on the module, and the voice must then
// read, copy, save to the library and read back as the same dump.

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "xg/QS300Edit.h"
#include "xg/QS300Library.h"

namespace {

namespace fs = std::filesystem;
using Message = std::vector<uint8_t>;

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "qs300_voice_fuzzer: %s\n", what);
    std::abort();
}

// A folder for one input, removed with everything in it when the input is done (libFuzzer
// ends without running exit handlers).
class TWorkFolder {
public:
    TWorkFolder() {
        // Saving a voice flushes it to disk: on a memory file system, where there is one, the
        // fuzzer runs many times faster.
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("cadenzo-qs300-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~TWorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cadenzo;
    const TWorkFolder work;
    const fs::path file = work.Path() / "input.syx";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::vector<Message> sent;
    TQS300Edit voices([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    const int slot = size > QS300NameOffset ? data[QS300NameOffset] % QS300SlotCount : 0;
    try {
        voices.LoadVoiceFile(file, slot);
    } catch (const ECadenzoError&) {
        if (voices.Modified() || !sent.empty() || voices.FirstEmptySlot() != 0 ||
            voices.HasVoice(slot))
            failCheck("a refused file changed the store or was sent");
        return 0;
    }

    if (size != QS300DumpSize) failCheck("a file of another size was taken");
    const TQS300Dump* voice = voices.Voice(slot);
    if (!voice || voices.CurrentSlot() != slot) failCheck("the file did not go into its slot");
    for (int i = 0; i < QS300DumpSize; ++i)
        if (i != QS300VoiceNumberOffset && i != QS300ChecksumOffset &&
            (*voice)[static_cast<size_t>(i)] != data[i])
            failCheck("the slot does not hold the file's bytes");
    const auto dump = voices.VoiceDump(slot);
    if ((*dump)[QS300VoiceNumberOffset] != slot || !HasValidQS300Checksum(*dump))
        failCheck("the voice is handed out without its number or checksum");
    if (sent.size() != 1 || sent[0] != Message(dump->begin(), dump->end()))
        failCheck("the voice was not sent as it is stored");

    // Whatever the bytes, every element reads.
    for (int element = 1; element <= QS300ElementCount; ++element) {
        const auto bytes = voices.ElementBytes(element);
        for (int param = 0; param < QS300ElementParamCount; ++param)
            (void)QS300ElementValueText(param, bytes[static_cast<size_t>(param)]);
        (void)QS300WaveName(voices.ElementWave(element));
    }
    (void)voices.SlotLabels();

    // The second voice: elements 3 and 4 moved down, and switched off.
    const int target = (slot + 1) % QS300SlotCount;
    if (!voices.CopyElements(target)) failCheck("copying elements was refused");
    const TQS300Dump& copy = *voices.Voice(target);
    if ((copy[QS300SwitchesOffset] & 0x0C) != 0) failCheck("elements 3 and 4 stayed on");
    if (QS300ElementEnabled(copy, 1) != QS300ElementEnabled(*dump, 3) ||
        QS300ElementEnabled(copy, 2) != QS300ElementEnabled(*dump, 4))
        failCheck("elements 1 and 2 are not switched as 3 and 4 were");

    // Saved to the library, each voice that gets a file reads back as handed out.
    const fs::path library = work.Path() / "library";
    for (const TQS300SavedVoice& saved : SaveVoicesToLibrary(voices, library)) {
        if (saved.Outcome == TQS300SavedVoice::Failed) failCheck(saved.Message.c_str());
        if (saved.Outcome != TQS300SavedVoice::Written) continue;
        if (saved.File.parent_path() != library) failCheck("a voice was saved outside the library");
        if (ReadQS300VoiceFile(saved.File) != *voices.VoiceDump(saved.Slot))
            failCheck("a saved voice reads back otherwise");
    }
    const auto listed = QS300LibraryVoices(library);
    for (const auto& entry : listed)
        if (ReadQS300VoiceFile(entry.File)[QS300VoiceNumberOffset] >= QS300SlotCount)
            failCheck("a listed voice has no slot number");
    return 0;
}
