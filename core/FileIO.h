#pragma once
// Whole files to and from memory. Writing is atomic: the bytes go to a temporary file in the
// same folder, which then replaces the target, so a failure never leaves half a file.

#include <cstdint>
#include <string>
#include <vector>

namespace cadenzo {

// Throws ECadenzoError with the system's reason when the file cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Throws ECadenzoError when the file cannot be written; the target is then untouched.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace cadenzo
