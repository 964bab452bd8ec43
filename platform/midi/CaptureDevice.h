#pragma once
// A device that plays nothing and writes down everything it receives: one line per message,
// the monotonic time in microseconds, then the bytes in hexadecimal ("1234567 90 3c 64"). Tests,
// benchmarks and users read back exactly what was sent and when.

#include <cstdio>
#include <string>

#include "platform/MonotonicClock.h"
#include "platform/midi/MidiDevice.h"

namespace cadenzo {

class TCaptureDevice final : public TMidiDevice {
public:
    explicit TCaptureDevice(std::string path,
                            const TMonotonicClock& clock = TMonotonicClock::System());
    ~TCaptureDevice() override;

    std::string Name() const override { return "Capture to " + path_; }
    TMidiTechnology Technology() const override { return TMidiTechnology::Capture; }
    // Opens the file for appending; refused for a file that holds something other than
    // captured messages.
    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return file_ != nullptr; }
    bool SendShort(uint32_t packed, std::string& error) override;
    bool SendLong(std::span<const uint8_t> bytes, std::string& error) override;

private:
    bool writeLine(std::span<const uint8_t> bytes, std::string& error);

    std::string path_;
    const TMonotonicClock* clock_;
    std::FILE* file_ = nullptr;
};

}  // namespace cadenzo
