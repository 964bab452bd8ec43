#pragma once
// A ".syx" file: system-exclusive messages one after another, each from F0 to F7, as sound
// modules and editors save a set-up or a voice.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/TrackEvent.h"

namespace cadenzo {

// The messages of the bytes in order. Throws ECadenzoError when a byte stands outside a
// message, a message lacks its F7, or there is no message at all.
std::vector<std::unique_ptr<TSysExEvent>> SplitSysEx(std::span<const uint8_t> bytes);
// The messages of the file; the error names the file (also when it cannot be read).
std::vector<std::unique_ptr<TSysExEvent>> ReadSysExFile(const std::string& path);

}  // namespace cadenzo
