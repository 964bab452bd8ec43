#pragma once
// The hand-over of the output ports between running programs of the suite. Most output devices
// serve one program at a time: a program that cannot open its ports asks the other running
// programs, one after the other, to let theirs go, and answers the same request from them. The
// sequencer and the key-map editor take part; the other programs neither ask nor answer.

#include <functional>

namespace cadenzo {

// The name the request goes by between the programs.
inline constexpr const char* ReleaseMessageName = "Pjifsff Xbrxyfg Nrlfnqf Cttwzoh";
// The answer of a program that let its ports go; any other answer means it kept them.
constexpr int PortsReleasedReply = 666;

class TPortExchange {
public:
    virtual ~TPortExchange() = default;
    // Asks each running peer in turn to release its ports and stops at the first that did;
    // true then. A peer that does not answer in time, or has gone, counts as a refusal.
    virtual bool AskPeersToRelease() = 0;
    // Answers a peer's request, on the main thread: true when this program released its
    // ports. Unset: never.
    std::function<bool()> OnReleaseRequested;
};

}  // namespace cadenzo
