#pragma once
// Taking and giving up the output ports, with the other running programs of the suite. Before
// anything sounds the program takes the ports, asking the others to let theirs go when it
// cannot open them; it gives them up when the user switches away (unless it plays, or it loops
// with "Keep Ports" on) and when another program asks. A loop given up that way starts again
// when the ports come back.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace cadenzo {

class TMidiOutputs;
class TPortExchange;
class TTransport;

class TPortSharing {
public:
    // exchange: the line to the other programs; null: there are none to ask.
    TPortSharing(TMidiOutputs& outputs, TTransport& transport, TPortExchange* exchange);
    ~TPortSharing();
    TPortSharing(const TPortSharing&) = delete;
    TPortSharing& operator=(const TPortSharing&) = delete;

    // Opens the ports unless they are open (reading the port settings again when their file
    // changed), asking the other programs when allowed and the first try failed. True when
    // they are open; then OnPortsTaken runs and a loop given up earlier plays again.
    bool AcquirePorts(bool askOthers);
    // Closes the ports; refused (false, nothing changed) when they are closed, while the song
    // plays, and while it loops with "Keep Ports" on. A loop without "Keep Ports" stops first.
    bool ReleasePorts();
    // A loop given up with the ports does not play again when they come back.
    void ForgetLoop() { loopGivenUp_.reset(); }
    // After the ports were taken: what the program sends again then (the keyboard's settings).
    std::function<void()> OnPortsTaken;

private:
    TMidiOutputs& outputs_;
    TTransport& transport_;
    TPortExchange* exchange_;
    std::optional<std::pair<int32_t, int32_t>> loopGivenUp_;  // start and end
};

}  // namespace cadenzo
