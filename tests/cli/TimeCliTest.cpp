/*
 * Calls the timesig, division and repair commands straight from TimeCommands(), with a new
 * TMidiEnvironment and a string stream for what they print. The songs they write are checked
 * against the shared demo song. Helpers turn a sequence's meter track into "tick N/D @measure"
 * strings, and a track into its event ticks without the end-of-track event, so edits can be
 * compared with the demo. A usage error arrives as a thrown TUsageError and is turned into its
 * message. Each refused command is checked to have written no output file.
 */
#include "apps/cli/TimeCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "apps/cli/CliSupport.h"
#include "core/MidiEnvironment.h"
#include "seq/MidiSeq.h"
#include "tests/cli/CliTestSupport.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;

const std::string& demo = test::DemoSong();

// Runs one of the time commands by name; what it prints comes back in out.
int runTime(const std::string& name, const std::vector<std::string>& args,
            std::string* out = nullptr) {
    const std::vector<TCliCommand> commands = TimeCommands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const TCliCommand& c) { return name == c.Name; });
    // A misspelled command name in a test throws at once instead of passing silently.
    if (it == commands.end()) throw std::logic_error("no command " + name);
    std::ostringstream stream;
    TMidiEnvironment env;
    const int status = it->Run(args, env, stream);
    if (out) *out = stream.str();
    return status;
}

// The usage error's message, or "no error".
std::string usageError(const std::string& name, const std::vector<std::string>& args) {
    try {
        runTime(name, args);
    } catch (const TUsageError& e) {
        return e.what();
    }
    return "no error";
}

std::vector<std::string> signatures(const TMidiSeq& seq) {
    std::vector<std::string> result;
    for (const TTrackEvent* e : seq.MetroTrack()) {
        // The cast relies on the metro track holding only TMetroEvent entries.
        const auto* s = static_cast<const TMetroEvent*>(e);
        result.push_back(std::to_string(s->Time) + " " + s->EditText() + " @" +
                         std::to_string(s->StartMeasure));
    }
    return result;
}

std::vector<int32_t> ticksOf(const TTrack& track) {
    std::vector<int32_t> ticks;
    for (const TTrackEvent* e : track)
        if (!e->IsEndOfTrack()) ticks.push_back(e->Time);
    return ticks;
}

class TimeCli : public test::TTempFolderTest {
protected:
    // Each call replaces the last loaded sequence, so a reference from an earlier call dangles.
    // That is why tests copy what they need first, as the piano ticks are copied before out.mid
    // loads.
    TMidiSeq& load(const std::string& file) {
        loaded_ = std::make_unique<TMidiSeq>();
        loadSequence(*loaded_, file);
        return *loaded_;
    }
    std::unique_ptr<TMidiSeq> loaded_;
};

TEST_F(TimeCli, TimesigSetsMeasuresAndKeepsTheWaltzOnItsMeasure) {
    // Measures 2 and 3 become 5/4.
    ASSERT_EQ(runTime("timesig", {demo, path("out.mid"), "2", "3", "5/4"}), 0);
    const std::vector<int32_t> piano = ticksOf(load(demo).Track(1));
    TMidiSeq& seq = load(path("out.mid"));
    // 5/4 for two measures (2400 ticks each), 4/4 again from measure 4, the bridge still at
    // measure 8 and the reprise at 14.
    EXPECT_EQ(signatures(seq), (std::vector<std::string>{"0 4/4 @0", "3840 5/4 @2", "8640 4/4 @4",
                                                         "16320 3/4 @8", "24960 4/4 @14"}));
    EXPECT_EQ(seq.MetroTrack().Bounds(3).End - seq.MetroTrack().Bounds(3).Start, 2400);
    EXPECT_FALSE(seq.MetroTrack().HasIncompleteMeasures());
    // Changing measures moves only the signatures. The piano's note ticks stay where they were.
    EXPECT_EQ(ticksOf(seq.Track(1)), piano);
}

TEST_F(TimeCli, TimesigRejectsBadNumbers) {
    const std::string out = path("out.mid");
    // Every field is tested at and past its limits: the measure numbers, numerators 0 and 256,
    // denominator 3 (not a power of two) and 256, and either half of N/D missing.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{demo, out, "x", "3", "3/4"},
         "FIRST (a measure counted from 0) must be a whole number from 0 to 1000000, not 'x'"},
        {{demo, out, "-1", "3", "3/4"}, "FIRST (a measure counted from 0) must be"},
        {{demo, out, "4", "3", "3/4"},
         "LAST (a measure counted from 0, not before FIRST) must be a whole number from 4 to"},
        {{demo, out, "2", "3", "3"},
         "the time signature must be N/D with N from 1 to 255 and D one of 1, 2, 4, 8, 16, 32, 64, "
         "128, not '3'"},
        {{demo, out, "2", "3", "3/3"}, "not '3/3'"},
        {{demo, out, "2", "3", "0/4"}, "not '0/4'"},
        {{demo, out, "2", "3", "256/4"}, "not '256/4'"},
        {{demo, out, "2", "3", "3/256"}, "not '3/256'"},
        {{demo, out, "2", "3", "3/"}, "not '3/'"},
        {{demo, out, "2", "3", "/4"}, "not '/4'"},
        {{demo, out, "2", "3"}, "missing arguments"},
    };
    for (const auto& [args, message] : cases) {
        const std::string error = usageError("timesig", args);
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(TimeCli, DivisionRescalesTheSong) {
    ASSERT_EQ(runTime("division", {demo, path("out.mid"), "960"}), 0);
    const std::vector<int32_t> before = ticksOf(load(demo).Track(2));
    TMidiSeq& seq = load(path("out.mid"));
    EXPECT_EQ(seq.Division, 960);
    EXPECT_EQ(signatures(seq),
              (std::vector<std::string>{"0 4/4 @0", "30720 3/4 @8", "48000 4/4 @14"}));
    std::vector<int32_t> doubled;
    for (int32_t t : before)
        doubled.push_back(2 * t);
    EXPECT_EQ(ticksOf(seq.Track(2)), doubled);

    // The empty string is refused like the other out-of-range values, and the message quotes it as
    // ''.
    for (const char* bad : {"abc", "12", "40000", ""}) {
        EXPECT_EQ(usageError("division", {demo, path("bad.mid"), bad}),
                  std::string("the division D must be a whole number from 24 to 32767, not '") +
                      bad + "'");
    }
    EXPECT_EQ(usageError("division", {demo, path("bad.mid")}), "missing arguments");
    EXPECT_FALSE(fs::exists(path("bad.mid")));
}

TEST_F(TimeCli, RepairFitsShortMeasuresAndSaysWhatItDid) {
    struct TCase {
        int32_t BridgeAt;  // where the 3/4 bridge is moved to
        std::string Printed;
        bool ShortLeft;
    };
    // 15360 is the start of measure 8 (8 × 1920), so nothing needs repair. 14880 is 480 earlier,
    // which cuts measure 7 to 1440 ticks, three quarters. 15361 leaves a one-tick measure before
    // the bridge, which no time signature can fit.
    const std::vector<TCase> cases = {
        {15360, "Nothing to repair\n", false},
        {14880, "Time signatures repaired\n", false},  // measure 7 cut to three quarters
        {15361, "Nothing to repair\nSome measures stay short: no time signature fits them\n", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.BridgeAt);
        TMidiSeq& song = load(demo);
        for (TTrackEvent* e : song.Conductor()) {
            // Only the bridge's 3/4 signature at 15360 is moved. The loop stops after it.
            if (e->Category() == catTimeSignature && e->Time == 15360) {
                song.Edit(ukTimeChange).Modify(song.Conductor(), {e}, [&](TTrackEvent& ev) {
                    ev.Time = c.BridgeAt;
                });
                break;
            }
        }
        // The moved song goes to disk, because the repair command reads its input from a file.
        song.SaveFile(path("in.mid"));
        std::string printed;
        ASSERT_EQ(runTime("repair", {path("in.mid"), path("out.mid")}, &printed), 0);
        EXPECT_EQ(printed, c.Printed);
        TMidiSeq& repaired = load(path("out.mid"));
        EXPECT_EQ(repaired.MetroTrack().HasIncompleteMeasures(), c.ShortLeft);
        if (c.BridgeAt == 14880) {
            // Measure 7 still starts at 13440 (7 × 1920) but is now 3/4. Its 1440 ticks end at
            // 14880, where measure 8 now starts.
            EXPECT_EQ(repaired.MetroTrack().Bounds(7).Start, 13440);
            EXPECT_EQ(repaired.MetroTrack().SignatureAt(13440).EditText(), "3/4");
            EXPECT_EQ(repaired.MetroTrack().MeasureOf(14880), 8);
        }
    }
    EXPECT_EQ(usageError("repair", {demo}), "missing arguments");
}

}  // namespace
}  // namespace cadenzo
