/*
 * Implements the play and render subcommands. runPlay strips its options from the arguments,
 * builds a TPlaySession whose port builder starts the configured outputs or restricts them to the
 * one named, loads the song, opens the ports, then starts a loop or plain play and pumps the
 * session until the transport stops or a signal sets the shared interrupted flag. runRender opens
 * the built-in synthesizer at the chosen rate and renders the song into a sound file, committing
 * it only when not interrupted. Both hold a TInterruptGuard while they work and return 130 when
 * interrupted.
 */
#include "apps/cli/PlayCommands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>

#include "apps/cli/CliSupport.h"
#include "apps/cli/PortCommands.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "platform/midi/FluidSynthDevice.h"
#include "play/MidiOutputs.h"
#include "play/OutputDevices.h"
#include "seq/MidiSeq.h"
#include "seq/PlaySession.h"
#include "seq/SongRenderer.h"
#include "seq/SoundFile.h"
#include "seq/Transport.h"
#include "seq/WavWriter.h"

namespace cadenzo {
namespace {

// Shared by the signal handler, the play loop and the render's Cancelled callback; atomic so the
// handler's write is seen by the polling code.
std::atomic<bool> interrupted{false};

// Only sets the flag; stopping and silencing happen on the main loop.
extern "C" void onInterrupt(int) {
    interrupted = true;
}

// Ctrl+C, a polite kill and the terminal closing end the play on the main loop, which then
// silences every note.
class TInterruptGuard {
public:
    // The flag is cleared first so an interruption from an earlier run does not end this one; each
    // previous handler is saved in old_ at the index of its signal.
    TInterruptGuard() {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &old_[i]);
    }
    // Puts each saved handler back, so signals act as before once the play or render ends.
    ~TInterruptGuard() {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &old_[i], nullptr);
    }
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction old_[std::size(kSignals)]{};
};

// Takes "--name VALUE" out of args; empty when absent.
std::string takeValue(std::vector<std::string>& args, const std::string& name, int count = 1) {
    // Only the first occurrence is taken; a repeated option stays in args and then fails the
    // argument count check.
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return {};
    // count values must follow the name: "--loop 2" at the end has two elements from the name on,
    // 2 <= 2, so it throws.
    if (args.end() - it <= count) throw TUsageError(name + " needs a value");
    std::string value = *(it + 1);
    if (value.empty()) throw TUsageError(name + " needs a value, not an empty one");
    // Extra values are joined with single spaces: "--loop 2 5" gives "2 5", which runPlay splits
    // at the space.
    for (int i = 2; i <= count; ++i)
        value += " " + *(it + i);
    // Removes the name and its values so what remains counts as positional arguments.
    args.erase(it, it + count + 1);
    return value;
}

// The port a --port argument names: its number, or its display or device name.
int portArgument(const TMidiOutputs& outputs, const std::string& text) {
    // Names are tried before numbers, so a port whose name is all digits wins over the port with
    // that number.
    for (int port = 0; port < outputs.PortCount(); ++port)
        if (text == outputs.PortDisplayName(port) || text == outputs.Port(port).DriverName())
            return port;
    // A number must also name an existing port; otherwise the error below lists the ports.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        const int port = numberArgument(text, "--port", 0, 1 << 20);
        if (outputs.PortExists(port)) return port;
    }
    std::string names;
    for (int port = 0; port < outputs.PortCount(); ++port)
        names += "\n  " + std::to_string(port) + "  " + outputs.PortDisplayName(port);
    throw ECadenzoError(
        "No output port '" + text + "'" +
        (names.empty() ? std::string(" (there are no ports)") : ". The ports are:" + names));
}

bool isTerminal(const std::ostream& out) {
    // Progress is drawn only on the process's own standard output when it is a terminal; a
    // redirected stream or another ostream gets none.
    return &out == &std::cout && isatty(STDOUT_FILENO);
}

std::string clockText(double seconds) {
    char text[32];
    // Whole seconds only: 125.9 gives "2:05".
    const int whole = static_cast<int>(seconds);
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// A measure of the song (counted from 0) to play: at most its last measure.
int songMeasure(const TMidiSeq& seq, const std::string& text, const std::string& option) {
    const int measure = numberArgument(text, option, 0, 100000);
    const int last = seq.MetroTrack().MeasureOf(seq.EndOfSong());
    if (measure > last)
        throw TUsageError(option + ": measure " + text +
                          " lies beyond the song (its last measure is " + std::to_string(last) +
                          ")");
    return measure;
}

int runPlay(const std::vector<std::string>& arguments, const TMidiEnvironment& baseEnv,
            std::ostream& out) {
    // Every argument is checked before a port opens: a command line that is wrong sends
    // nothing, not even a reset.
    std::vector<std::string> args = arguments;
    // Every option is taken out of args before expectCount, so only the song file may remain.
    TCliOutputOptions options = TakeOutputOptions(args);
    const std::string portText = takeValue(args, "--port");
    const std::string fromText = takeValue(args, "--from");
    const std::string loopText = takeValue(args, "--loop", 2);
    const std::string countText = takeValue(args, "--count");
    expectCount(args, 1);
    if (!countText.empty() && loopText.empty()) throw TUsageError("--count goes with --loop");
    // 0 means no lap limit.
    const int lapLimit = countText.empty() ? 0 : numberArgument(countText, "--count", 1, 1000000);
    // A capture file alone: play only into it.
    if (!options.Devices.CaptureFile.empty() && portText.empty()) {
        // With a capture file and no --port, the synthesizer and system ports are both switched
        // off.
        options.Devices.Synthesizer = false;
        options.Devices.SystemPorts = false;
    }

    // The ports the settings give, or only the one named.
    const TPlaySession::TPortBuilder ports = [&](TMidiOutputs& outputs, const TMonotonicClock&) {
        // All configured outputs start first; when a port is named, its driver name narrows the
        // device sources to that one device and the outputs are rebuilt.
        StartOutputs(outputs, options.Devices, options.SettingsPath);
        if (portText.empty()) return;
        const std::string name = outputs.Port(portArgument(outputs, portText)).DriverName();
        const TOutputDeviceOptions devices = options.Devices;
        outputs.SetSources(
            [devices, name] {
                auto all = FindOutputDevices(devices);
                std::erase_if(all, [&](const auto& d) { return d->Name() != name; });
                return all;
            },
            options.SettingsPath);
        outputs.Rebuild();
    };
    // What the session's notifications write to outlives it.
    std::string deviceError;
    // Raised by each OnLoop call while looping.
    int laps = 0;
    TPlaySession session(TSessionClock::RealTime, ports, nullptr, baseEnv);
    TMidiOutputs& outputs = session.Outputs();
    // Checked before the song loads, so without ports the file is never read.
    if (outputs.PortCount() == 0) throw ECadenzoError("There is no output port to play on");
    TMidiSeq& seq = session.Seq();
    loadSequence(seq, args[0]);
    const TMetroTrack& metro = seq.MetroTrack();
    int32_t loopStart = 0, loopEnd = 0, from = 0;
    if (!loopText.empty()) {
        const auto space = loopText.find(' ');
        const int first = songMeasure(seq, loopText.substr(0, space), "--loop");
        // The second measure follows the space; loopEnd is the start of the measure after LAST, so
        // "--loop 2 3" plays measures 2 and 3 whole.
        const int last = songMeasure(seq, loopText.substr(space + 1), "--loop");
        if (last < first) throw TUsageError("--loop: the last measure comes before the first");
        loopStart = metro.MeasureStart(first);
        loopEnd = metro.MeasureStart(last + 1);
    } else if (!fromText.empty()) {
        // --from is ignored when --loop is given.
        from = metro.MeasureStart(songMeasure(seq, fromText, "--from"));
    }

    TTransport& transport = session.Transport();
    // The subscription lasts to the end of the function; only the latest device error is kept.
    const TListenerSubscription errors = outputs.ErrorReported.Subscribe(
        [&](const TMMError& error) { deviceError = outputs.ErrorText(error); });
    if (!outputs.OpenAll()) {
        const std::string unavailable = outputs.UnavailableText();
        throw ECadenzoError(unavailable.empty() ? outputs.ErrorText(outputs.LastError())
                                                : unavailable + " Nothing plays.");
    }
    // When some ports open, the unavailable ones are only reported.
    if (const std::string unavailable = outputs.UnavailableText(); !unavailable.empty())
        out << unavailable << " The other ports play.\n";

    // Installed after the ports open and before playing, so a signal during play reaches the loop
    // below.
    TInterruptGuard guard;
    if (!loopText.empty()) {
        // The player's previous OnLoop is kept and called first, so the new callback only adds lap
        // counting.
        auto keep = transport.RealPlayer().OnLoop;
        // Called as the loop starts and again as each lap ends.
        transport.RealPlayer().OnLoop = [&, keep](int32_t start) {
            keep(start);
            // With --count 2 the call as the loop starts makes laps 1, the end of lap one 2, the
            // end of lap two 3, which exceeds 2 and stops; with no --count the limit 0 never stops
            // it.
            if (++laps > lapLimit && lapLimit > 0) transport.Stop();
        };
        transport.Loop(loopStart, loopEnd);
    } else {
        if (from > 0) transport.SetPosition(from);
        transport.Play();
    }
    // A transport that is already stopped right after starting played nothing; a device error,
    // when one came, is appended.
    if (transport.PlayState() == psStopped)
        throw ECadenzoError("Nothing to play" +
                            (deviceError.empty() ? std::string() : ": " + deviceError));

    const bool terminal = isTerminal(out);
    const double songSeconds = seq.SecondsAt(seq.EndOfSong());
    auto lastShown = std::chrono::steady_clock::now();
    while (transport.PlayState() != psStopped && !interrupted) {
        session.PumpWaiting(20);
        const auto now = std::chrono::steady_clock::now();
        // The position line is redrawn at most every 100 ms and overwrites itself through "\r".
        if (terminal && now - lastShown > std::chrono::milliseconds(100)) {
            lastShown = now;
            const int32_t tick = transport.LivePosition();
            out << "\r  " << seq.PositionText(tick) << "   " << clockText(seq.SecondsAt(tick))
                << " / " << clockText(songSeconds) << "   " << std::flush;
        }
    }
    // Read before Shutdown so the reason for stopping is kept.
    const bool stoppedByUser = interrupted;
    transport.Shutdown();
    if (terminal) out << "\n";
    // A device error is reported ahead of an interruption.
    if (!deviceError.empty()) throw ECadenzoError(deviceError);
    if (stoppedByUser) {
        out << "Stopped.\n";
        // 130 is the shell's code for a process ended by SIGINT (128 + 2).
        return 130;
    }
    return 0;
}

// The size a render's file will have, in words; a WAV file's is known, and one the disk cannot
// hold is refused before anything is written. A compressed file's size depends on the sound.
std::string expectedSize(TSoundFormat format, int rate, double least, double most,
                         uint64_t freeSpace, const std::string& path) {
    // Only WAV sizes are computed.
    if (format != TSoundFormat::Wav) return "its size depends on the sound";
    const auto bytesOf = [rate](double seconds) {
        // One frame is added: 2.5 s at 44100 Hz gives 110250 + 1 = 110251 frames.
        return TWavWriter::FileSize(static_cast<uint64_t>(seconds * rate) + 1);
    };
    const auto megabytes = [](uint64_t bytes) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
        return std::string(text);
    };
    // Only the least size is checked against free space; the most may exceed it without an error.
    if (freeSpace < bytesOf(least))
        throw ECadenzoError("There is no room for the sound on the disk of \"" + path +
                            "\": it needs at least " + megabytes(bytesOf(least)) + " and " +
                            megabytes(freeSpace) + " are free");
    return megabytes(bytesOf(least)) + " to " + megabytes(bytesOf(most));
}

int runRender(const std::vector<std::string>& arguments, const TMidiEnvironment&,
              std::ostream& out) {
    std::vector<std::string> args = arguments;
    std::string soundFont = TFluidSynthDevice::DefaultSoundFont;
    if (std::string given = takeValue(args, "--soundfont"); !given.empty()) soundFont = given;
    int rate = 44100;
    if (std::string given = takeValue(args, "--rate"); !given.empty())
        rate = numberArgument(given, "--rate", 8000, 192000);
    expectCount(args, 2);
    const TSoundFormatInfo& format = SoundFormatOf(args[1]);

    TFluidSynthDevice synth(soundFont, false, rate);
    std::string error;
    if (!synth.Open(error)) throw ECadenzoError(error);
    TSongRenderer renderer(readInputFile(args[0]), synth);
    TRenderOptions options;
    const bool terminal = isatty(STDERR_FILENO);
    if (terminal)
        options.Progress = [](double done) {
            // 40 cells: done 0.5 fills 20 with '#' and 20 with '.', then " 50%"; drawn on stderr
            // only when it is a terminal.
            const int filled = static_cast<int>(done * 40);
            std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                         std::string(40 - filled, '.').c_str(), static_cast<int>(done * 100));
        };
    // Polls the same flag the guard's handler sets, so a signal ends the render.
    options.Cancelled = [] { return interrupted.load(); };
    // Ctrl+C (or a kill, or the terminal closing) ends the render; the file then stays as it was.
    TInterruptGuard guard;
    const std::unique_ptr<TSoundFileWriter> file =
        OpenSoundFile(args[1], rate, static_cast<uint64_t>(renderer.MaxFrames(options)));
    // The sound lasts from the last note's start and the tail to the song's end and the tail,
    // as the notes die away.
    const double tail = options.TailMs / 1000.0;
    const double least = renderer.LastNoteSeconds() + tail;
    // most is never below least, even when the last note plus its tail ends after the song.
    const double most = std::max(least, renderer.SongSeconds() + tail);
    out << "Rendering " << clockText(least) << " to " << clockText(most) << " of sound ("
        << expectedSize(format.Format, rate, least, most, file->FreeSpace(), args[1]) << ") to "
        << args[1] << "\n"
        << std::flush;
    const auto started = std::chrono::steady_clock::now();
    const int64_t frames =
        renderer.Render([&](std::span<const float> block) { file->Write(block); }, options);
    if (terminal) std::fputc('\n', stderr);
    // The file is not committed here, so OUT stays as it was.
    if (interrupted) {
        out << "Stopped; nothing was written.\n";
        return 130;
    }
    file->Commit();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double seconds = static_cast<double>(frames) / rate;
    char line[200];
    std::snprintf(line, sizeof line, "%.1f s of audio at %d Hz in %.1f s (%.0f times real time)",
                  seconds, rate, took, took > 0 ? seconds / took : 0);
    out << line;
    const std::string form = file->FormName();
    // A WAV file too long for its form is reported as RF64; other WAV files add nothing.
    if (form == "RF64")
        out << ", written as RF64 (longer than a WAV file can describe)";
    else if (format.Format != TSoundFormat::Wav)
        out << ", written as " << form;
    out << "\n";
    return 0;
}

}  // namespace

std::vector<TCliCommand> PlayCommands() {
    return {
        {"play",
         "FILE [--port NAME|NUMBER] [--from MEASURE] [--loop FIRST LAST [--count N]] "
         "[--capture FILE] [--settings FILE] [--soundfont FILE]",
         "plays the song through the output ports as the sequencer does (measures count from "
         "0); --capture alone plays only into the capture file; Ctrl+C stops and silences "
         "every note",
         runPlay},
        {"render", "FILE OUT.wav|OUT.flac|OUT.ogg [--soundfont SF2] [--rate R]",
         "plays the song on a simulated clock into the built-in synthesizer and writes the "
         "sound as it comes, in the format the name's extension asks for: a 16-bit stereo WAV "
         "file (RF64 when longer than a WAV file can describe), FLAC or Ogg Vorbis; Ctrl+C "
         "stops and leaves OUT as it was",
         runRender},
    };
}

}  // namespace cadenzo
