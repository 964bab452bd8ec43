#pragma once
// The exception family of the MIDI data core. Every failure that the program reports to the
// user in words (a broken file, a list index out of range) is one of these, carrying the
// exact text the user sees. Broken invariants of our own code are asserts instead.

#include <stdexcept>
#include <string>

namespace cadenzo {

class ECadenzoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Standard MIDI File, track chunk or clipboard payload that cannot be read.
class EMidiReadError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// A list that cannot be written as it stands (an event before its predecessor): a fault of the
// program, caught before any byte reaches a file.
class EMidiWriteError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// An index outside a list, or an item of the wrong type in a typed list.
class EListError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// A kit file that cannot be read.
class EKitReadError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

}  // namespace cadenzo
