#pragma once
// Rendering a song to audio: the sequence plays from the start on a simulated clock into a
// device that makes sound (the built-in synthesizer), one millisecond at a time, and the sound
// is handed on block by block as it comes (to a WAV file, say), so that memory stays the same
// however long the song is. The timing is the players' own; only the clock runs faster than
// real time.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace cadenzo {

class TPlaySession;
class TSoundDevice;

struct TRenderOptions {
    // Sound after the last event, for notes to die away; once the last note has started, the
    // render also ends when the sound has been silent this long (a note held to a far-off end
    // renders no hours of silence).
    int TailMs = 2000;
    // Called now and then with the share of the render done (0 to 1).
    std::function<void(double done)> Progress;
    // Asked now and then; true ends the render early.
    std::function<bool()> Cancelled;
};

// Receives the sound: frames interleaved left and right, from -1 to 1.
using TAudioSink = std::function<void(std::span<const float> interleaved)>;

class TSongRenderer {
public:
    // Loads the song (throws EMidiReadError when it cannot be read) to play it into the device,
    // which must be open; the device is not owned.
    TSongRenderer(std::span<const uint8_t> fileBytes, TSoundDevice& device);
    ~TSongRenderer();
    TSongRenderer(const TSongRenderer&) = delete;
    TSongRenderer& operator=(const TSongRenderer&) = delete;

    // The song's length up to its last event, in seconds.
    double SongSeconds() const;
    // When the song's last note starts, in seconds; 0 without notes. The sound lasts at least
    // this long and the tail.
    double LastNoteSeconds() const;
    // The most frames Render can hand on: a song that does not stop plays on for its length
    // again and a minute, and the tail follows.
    int64_t MaxFrames(const TRenderOptions& options) const;
    // Plays the song (once) and hands its sound to the sink; returns the frames handed on. Throws
    // ECadenzoError when the song cannot start playing; ends early (returning what went on)
    // when cancelled.
    int64_t Render(const TAudioSink& sink, const TRenderOptions& options);

private:
    std::unique_ptr<TPlaySession> session_;
    TSoundDevice& device_;
};

}  // namespace cadenzo
