#pragma once
// What the subcommands of cadenzo-cli share: argument errors and loading through the sequence.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cadenzo {

class TMidiSeq;

// Wrong arguments: RunCli prints the message and the command's usage line, exit status 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws TUsageError unless there are exactly count arguments.
void expectCount(const std::vector<std::string>& args, size_t count);

// Every file named on the command line to be read passes this one check, so that every
// command words a missing file, a folder or a device alike: it must be there and be a regular
// file (or a pipe, as a shell's process substitution gives), and hold something unless
// mayBeEmpty. Otherwise ECadenzoError "Cannot read "PATH": <why>".
void checkInputFile(const std::string& path, bool mayBeEmpty = false);
// The bytes of a file that passes the check.
std::vector<uint8_t> readInputFile(const std::string& path, bool mayBeEmpty = false);

// Loads through the sequence, as the sequencer would; a file that fails to load is an error
// here (ECadenzoError with the reader's text), though the sequence itself falls back to a new
// song.
void loadSequence(TMidiSeq& seq, const std::string& path);

// A whole number from low to high; otherwise a TUsageError naming the argument and the range.
// A whole decimal number, as the commands' help gives their numbers: digits with an optional
// sign, nothing else (no blanks, no hexadecimal).
bool ParseDecimal(const std::string& text, int& value);
int numberArgument(const std::string& text, const std::string& what, int low, int high);
// Takes "--port N" (0-255) out of the arguments; 0 without it.
int TakePortOption(std::vector<std::string>& args);
// Takes a switch such as "--all" out of the arguments: whether it was there.
bool TakeSwitch(std::vector<std::string>& args, const std::string& name);

// A track index 0..TrackCount()-1 (0 is the conductor); ECadenzoError otherwise.
int trackArgument(const std::string& text, const TMidiSeq& seq);

}  // namespace cadenzo
