#include "platform/midi/CaptureDevice.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace cadenzo {

int ShortMessageLength(uint8_t status) {
    if (status >= 0x80 && status <= 0xEF) return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        default:
            return 1;
    }
}

const char* TechnologyName(TMidiTechnology technology) {
    switch (technology) {
        case TMidiTechnology::Port:
            return "port";
        case TMidiTechnology::Through:
            return "through port";
        case TMidiTechnology::Synthesizer:
            return "synthesizer";
        case TMidiTechnology::Capture:
            return "capture";
    }
    return "";
}

namespace {

// False when the path names a file whose first line is not a captured message
// ("1234567 90 3c 64"): a song or another document named by mistake is never appended to.
// Whatever is not a file with something in it (a new name, a pipe, a terminal) takes
// captures.
bool holdsCapturesOrNothing(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return true;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return true;  // opening it to append says why
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return true;
    const char* at = line;
    if (*at < '0' || *at > '9') return false;
    while (*at >= '0' && *at <= '9')
        ++at;
    int pairs = 0;
    while (at[0] == ' ' && std::isxdigit(static_cast<unsigned char>(at[1])) &&
           std::isxdigit(static_cast<unsigned char>(at[2]))) {
        at += 3;
        ++pairs;
    }
    return pairs > 0 && (*at == '\n' || *at == ' ' || *at == '\0');
}

}  // namespace

TCaptureDevice::TCaptureDevice(std::string path, const TMonotonicClock& clock)
    : path_(std::move(path)), clock_(&clock) {}

TCaptureDevice::~TCaptureDevice() {
    Close();
}

bool TCaptureDevice::Open(std::string& error) {
    if (file_) return true;
    if (!holdsCapturesOrNothing(path_)) {
        error = "The capture file \"" + path_ +
                "\" holds something other than captured messages; name a new file";
        return false;
    }
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) {
        error = "Cannot open the capture file \"" + path_ + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TCaptureDevice::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool TCaptureDevice::writeLine(std::span<const uint8_t> bytes, std::string& error) {
    if (!file_) {
        error = "The capture device is not open";
        return false;
    }
    std::string line = std::to_string(clock_->NowMicroseconds());
    char hex[4];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    line += '\n';
    // Each message reaches the file at once, so a reader sees it even while playing goes on.
    if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) {
        error = "Cannot write the capture file \"" + path_ + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool TCaptureDevice::SendShort(uint32_t packed, std::string& error) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                              static_cast<uint8_t>(packed >> 16)};
    return writeLine(
        std::span<const uint8_t>(bytes, static_cast<size_t>(ShortMessageLength(bytes[0]))), error);
}

bool TCaptureDevice::SendLong(std::span<const uint8_t> bytes, std::string& error) {
    return writeLine(bytes, error);
}

}  // namespace cadenzo
