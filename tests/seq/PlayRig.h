#pragma once
// A play session on a simulated clock whose ports are capture devices: what was sent, and when,
// can be read back exactly.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/midi/CaptureDevice.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/PlaySession.h"
#include "seq/SimulatedDriver.h"
#include "seq/Transport.h"

namespace cadenzo::test {

struct TSent {
    int64_t Us = 0;
    std::vector<uint8_t> Bytes;
    uint8_t Status() const { return Bytes.empty() ? 0 : Bytes[0]; }
    bool IsNoteOn() const { return (Status() & 0xF0) == 0x90 && Bytes.size() > 2 && Bytes[2] > 0; }
    bool IsNoteOff() const {
        return (Status() & 0xF0) == 0x80 ||
               ((Status() & 0xF0) == 0x90 && Bytes.size() > 2 && Bytes[2] == 0);
    }
    bool IsControl(int number) const {
        return (Status() & 0xF0) == 0xB0 && Bytes.size() > 2 && Bytes[1] == number;
    }
};

// What a capture file holds, in order.
inline std::vector<TSent> ReadCapture(const std::string& path) {
    std::vector<TSent> sent;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        TSent message;
        words >> message.Us;
        std::string hex;
        while (words >> hex)
            message.Bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        sent.push_back(std::move(message));
    }
    return sent;
}

// One capture file per device in the test's temporary folder, none there yet. The process id
// keeps apart the cases of one test that run side by side.
inline std::vector<std::string> CapturePaths(const std::string& prefix, const std::string& name,
                                             int devices) {
    std::vector<std::string> paths;
    for (int i = 0; i < devices; ++i) {
        paths.push_back(testing::TempDir() + "/" + prefix + name + "-" + std::to_string(getpid()) +
                        "-" + std::to_string(i) + ".txt");
        std::remove(paths.back().c_str());
    }
    return paths;
}

class TPlayRig {
public:
    // devices: capture devices, one file each; settings: how the ports use them.
    explicit TPlayRig(const std::string& name, int devices = 1,
                      const TOutputSettings& settings = TOutputSettings{})
        : paths_(CapturePaths("cadenzo-play-", name, devices)),
          Session(TSessionClock::Simulated,
                  TPlaySession::Devices(
                      [this](const TMonotonicClock& clock) {
                          std::vector<std::unique_ptr<TMidiDevice>> list;
                          for (const std::string& path : paths_)
                              list.push_back(std::make_unique<TCaptureDevice>(path, clock));
                          return list;
                      },
                      settings)),
          Outputs(Session.Outputs()),
          Seq(&Session.Seq()),
          Transport(&Session.Transport()),
          Driver(&Session.Driver()) {}
    ~TPlayRig() {
        Transport->Shutdown();
        for (const std::string& path : paths_)
            std::remove(path.c_str());
    }

    // Everything sent so far, in order.
    std::vector<TSent> Sent(int device = 0) const {
        return ReadCapture(paths_[static_cast<size_t>(device)]);
    }

private:
    std::vector<std::string> paths_;

public:
    TPlaySession Session;
    // The session's parts, by the names the tests use (not owned here).
    TMidiOutputs& Outputs;
    TMidiSeq* const Seq;
    TTransport* const Transport;
    TSimulatedDriver* const Driver;
};

// Note-ons minus note-offs per channel and key over the messages: all zero when nothing is
// left sounding.
inline int SoundingNotes(const std::vector<TSent>& sent) {
    int counts[16][128] = {};
    for (const TSent& m : sent) {
        if (m.IsNoteOn()) ++counts[m.Status() & 15][m.Bytes[1]];
        if (m.IsNoteOff() && counts[m.Status() & 15][m.Bytes[1]] > 0)
            --counts[m.Status() & 15][m.Bytes[1]];
    }
    int total = 0;
    for (auto& channel : counts)
        for (int count : channel)
            total += count;
    return total;
}

}  // namespace cadenzo::test
