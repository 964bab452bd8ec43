#pragma once
// Describes XG and QS300 system exclusive for the event lists, from the XG address map. The
// program installs one in its environment; parameter names and values join as the XG tables
// arrive.

#include "core/MidiEnvironment.h"

namespace cadenzo {

class TXGDescriber final : public TSysExDescriber {
public:
    std::string XGText(const TSysExEvent& event, const TMidiEnvironment& env) const override;
    std::string QS300VoiceName(const TSysExEvent& event) const override;
};

}  // namespace cadenzo
