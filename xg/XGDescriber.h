#pragma once
// Describes XG and QS300 system exclusive for the event lists, from the XG address map and the
// XG parameter tables ("XG Part 1 Volume=100"). The program installs one in its environment.

#include "core/MidiEnvironment.h"

namespace cadenzo {

class TXGDescriber final : public TSysExDescriber {
public:
    std::string XGText(const TSysExEvent& event, const TMidiEnvironment& env) const override;
    std::string QS300VoiceName(const TSysExEvent& event) const override;
};

}  // namespace cadenzo
