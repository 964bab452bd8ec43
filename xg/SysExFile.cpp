/*
 * Splits a byte buffer into system-exclusive events and reads such a buffer from a file. Each
 * message must run from F0 through data bytes below 0x80 to an F7, with nothing between messages.
 * ReadSysExFile reads the whole file, then puts the path in front of any error the split throws.
 */
#include "xg/SysExFile.h"

#include "core/Errors.h"
#include "core/FileIO.h"

namespace cadenzo {

std::vector<std::unique_ptr<TSysExEvent>> SplitSysEx(std::span<const uint8_t> bytes) {
    std::vector<std::unique_ptr<TSysExEvent>> messages;
    size_t start = 0;
    while (start < bytes.size()) {
        if (bytes[start] != 0xF0)
            throw ECadenzoError("byte " + std::to_string(start) +
                                " is not the start of a system-exclusive message");
        size_t end = start + 1;
        // Data bytes are below 0x80, so the scan stops at the first status byte. For example, F0
        // 43 10 F7 stops with end at 3, and the event is the four bytes from start.
        while (end < bytes.size() && bytes[end] < 0x80)
            ++end;
        // Running off the buffer, or meeting another status byte such as a new F0, leaves the
        // message without its F7.
        if (end == bytes.size() || bytes[end] != 0xF7)
            throw ECadenzoError("the message at byte " + std::to_string(start) + " has no end");
        messages.push_back(std::make_unique<TSysExEvent>(bytes.subspan(start, end - start + 1)));
        start = end + 1;
    }
    // An empty buffer also ends up here, so it throws rather than returning no events.
    if (messages.empty()) throw ECadenzoError("it holds no system-exclusive message");
    return messages;
}

std::vector<std::unique_ptr<TSysExEvent>> ReadSysExFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // Only errors thrown by the split are caught and rewrapped here; the read above is outside the
    // try.
    try {
        return SplitSysEx(bytes);
    } catch (const ECadenzoError& error) {
        throw ECadenzoError(path + " cannot be read as system exclusive: " + error.what());
    }
}

}  // namespace cadenzo
