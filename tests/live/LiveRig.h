#pragma once
// A live session on a simulated clock whose ports are capture devices, one file each: what the
// keys, the inputs and the transport sent to each port can be read back exactly.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "live/LiveSession.h"
#include "platform/PortExchange.h"
#include "tests/seq/PlayRig.h"

namespace cadenzo::test {

// The other running programs, as the test has them answer.
class TFakeExchange final : public TPortExchange {
public:
    bool AskPeersToRelease() override {
        ++Asked;
        if (OnAsked) OnAsked();
        return Answer;
    }
    int Asked = 0;
    bool Answer = true;
    std::function<void()> OnAsked;
};

class TLiveRig {
public:
    explicit TLiveRig(const std::string& name, int devices = 1,
                      std::unique_ptr<TPortExchange> exchange = nullptr)
        : paths_(CapturePaths("cadenzo-live-", name, devices)),
          Live(TSessionClock::Simulated,
               TPlaySession::Devices([this](const TMonotonicClock& clock) {
                   std::vector<std::unique_ptr<TMidiDevice>> list;
                   for (const std::string& path : paths_)
                       list.push_back(std::make_unique<TCaptureDevice>(path, clock));
                   return list;
               }),
               nullptr, TMidiEnvironment::Default(), std::move(exchange)) {}
    ~TLiveRig() {
        Live.Transport.Shutdown();
        for (const std::string& path : paths_)
            std::remove(path.c_str());
    }

    std::vector<TSent> Sent(int device = 0) const {
        return ReadCapture(paths_[static_cast<size_t>(device)]);
    }
    // The messages of one port as "90 3C 64" lines, in order.
    std::vector<std::string> Lines(int device = 0) const {
        std::vector<std::string> lines;
        for (const TSent& m : Sent(device)) {
            std::string line;
            for (uint8_t byte : m.Bytes) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%s%02X", line.empty() ? "" : " ", byte);
                line += hex;
            }
            lines.push_back(line);
        }
        return lines;
    }
    void Run(int64_t milliseconds) { Live.Session.Driver().Run(milliseconds); }

private:
    std::vector<std::string> paths_;

public:
    TLiveSession Live;
};

}  // namespace cadenzo::test
