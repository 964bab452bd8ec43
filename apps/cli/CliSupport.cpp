/*
 * Supplies the argument and input-file checks the subcommands share: argument counts, one wording
 * for unreadable inputs, strict decimal parsing with range checks, and removal of --port and
 * switches from the argument list. Files are checked with stat before any reading. A sequence load
 * failure becomes an ECadenzoError carrying the reader's text.
 */
#include "apps/cli/CliSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/ValueDisplay.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

void expectCount(const std::vector<std::string>& args, size_t count) {
    if (args.size() < count) throw TUsageError("missing arguments");
    if (args.size() > count) throw TUsageError("too many arguments");
}

void checkInputFile(const std::string& path, bool mayBeEmpty) {
    const auto refuse = [&](const std::string& why) {
        throw ECadenzoError("Cannot read \"" + path + "\": " + why);
    };
    struct stat info {};
    // An empty name is an argument mistake, so it is a TUsageError rather than a read failure.
    if (path.empty()) throw TUsageError("a file name may not be empty");
    // A missing file gets a plain message, any other stat failure the system's errno text.
    if (::stat(path.c_str(), &info) != 0)
        refuse(errno == ENOENT ? "there is no such file" : std::strerror(errno));
    if (S_ISDIR(info.st_mode)) refuse("it is a folder");
    // A pipe is accepted before the size test, since its bytes only arrive when it is read.
    if (S_ISFIFO(info.st_mode)) return;
    if (!S_ISREG(info.st_mode)) refuse("it is not a file");
    if (info.st_size == 0 && !mayBeEmpty) refuse("it is empty");
}

std::vector<uint8_t> readInputFile(const std::string& path, bool mayBeEmpty) {
    checkInputFile(path, mayBeEmpty);
    return ReadWholeFile(path);
}

void loadSequence(TMidiSeq& seq, const std::string& path) {
    checkInputFile(path);
    if (!seq.LoadFile(path)) throw ECadenzoError(seq.LastLoadError);
}

bool ParseDecimal(const std::string& text, int& value) {
    // An optional leading sign is skipped; a text that is empty or only a sign gives false.
    size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    int64_t n = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        // The sum is kept in 64 bits and checked after every digit, so a long digit string stops
        // once it passes INT32_MAX instead of wrapping; "-42" ends with n 42 and value -42.
        n = n * 10 + (text[k] - '0');
        if (n > INT32_MAX) return false;
    }
    // value is written only on success, so a failed parse leaves the caller's value as it was.
    value = static_cast<int>(text[0] == '-' ? -n : n);
    return true;
}

int numberArgument(const std::string& text, const std::string& what, int low, int high) {
    int value = 0;
    if (!ParseDecimal(text, value) || value < low || value > high)
        throw TUsageError(what + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'");
    return value;
}

int TakePortOption(std::vector<std::string>& args) {
    int port = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--port") continue;
        if (i + 1 >= args.size()) throw TUsageError("--port needs a port number");
        port = numberArgument(args[i + 1], "the port", 0, 255);
        // Only the first --port is taken; the option and its number are erased together, so the
        // other arguments keep their order.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    return port;
}

bool TakeSwitch(std::vector<std::string>& args, const std::string& name) {
    // Only the first occurrence is removed.
    const auto found = std::find(args.begin(), args.end(), name);
    if (found == args.end()) return false;
    args.erase(found);
    return true;
}

int trackArgument(const std::string& text, const TMidiSeq& seq) {
    int track = -1;
    // The message gives the valid range, such as tracks 0 to 4 for a five-track song.
    if (!ParseDecimal(text, track) || track < 0 || track >= seq.TrackCount())
        throw ECadenzoError("No track " + text + " in this song (tracks 0 to " +
                            std::to_string(seq.TrackCount() - 1) + ")");
    return track;
}

}  // namespace cadenzo
