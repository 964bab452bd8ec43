#pragma once
// A MIDI output device as the output ports see it: opened and closed, taking short messages
// (status in the low byte) and whole system-exclusive messages. The built-in synthesizer, the
// ALSA and JACK ports and the capture file each stand behind this interface; a device that
// fails says why in words and never throws.

#include <cstdint>
#include <span>
#include <string>

namespace cadenzo {

// What stands behind a device. The system default output (what the "MIDI Mapper" plays
// through) is the first system port, else the built-in synthesizer.
enum class TMidiTechnology : uint8_t {
    Port,         // a port of the ALSA sequencer or of JACK: a keyboard, a module, a program
    Through,      // the ALSA sequencer's "Midi Through" port, which only passes messages on
    Synthesizer,  // the built-in software synthesizer
    Capture,      // the capture file
};

// "port", "through port", "synthesizer", "capture".
const char* TechnologyName(TMidiTechnology technology);

class TMidiDevice {
public:
    virtual ~TMidiDevice() = default;
    virtual std::string Name() const = 0;
    virtual TMidiTechnology Technology() const { return TMidiTechnology::Port; }
    // False with the reason in error.
    virtual bool Open(std::string& error) = 0;
    // Set after an Open that failed for a reason that will not pass by itself (no audio output
    // for the synthesizer, say): the reason in plain words. The output ports then leave the
    // device out and play on with the others. Empty while the device may work; a later Open
    // tries again.
    virtual std::string UnavailableReason() const { return {}; }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool SendShort(uint32_t packed, std::string& error) = 0;
    // bytes: the whole message, F0 to F7.
    virtual bool SendLong(std::span<const uint8_t> bytes, std::string& error) = 0;
    // The sound bank file (a SoundFont or DLS collection) whose sounds the device plays, so
    // that its voices can be named as the bank names them; empty for a device without one.
    virtual std::string SoundBank() const { return {}; }
};

// A device whose sound the caller collects rather than hears: the built-in synthesizer when it
// renders a song to a file. Render gives the next frames of sound.
class TSoundDevice : public TMidiDevice {
public:
    // Frames per second.
    virtual int SampleRate() const = 0;
    // Fills the buffer with the next frames, interleaved left and right, from -1 to 1: as many
    // frames as the buffer holds pairs. Silence while the device is closed.
    virtual void Render(std::span<float> interleaved) = 0;
};

// The number of bytes a short message has by its status: 3 for notes, controls and pitch bend,
// 2 for program change, channel pressure, quarter frames and song select, 3 for the song
// position, 1 for the rest.
int ShortMessageLength(uint8_t status);

}  // namespace cadenzo
