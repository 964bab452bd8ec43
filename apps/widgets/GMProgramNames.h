#pragma once
// The 128 General MIDI program names, for the lists that name a program number.

namespace cadenzo {

// program in 0..127 (0: "Acoustic Grand Piano"); "" outside.
const char* GMProgramName(int program);

}  // namespace cadenzo
