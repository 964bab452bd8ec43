/*
 * Checks the recent-files list and the saved settings against a settings file in a temporary
 * folder. TFakeFiles answers whether a path exists from a set the test edits, so a file can vanish
 * between calls. The recent-files tests trace the list through entering, menu building and a
 * write-then-read round trip. The settings test reads first-start defaults, writes changed values
 * back, reads them again and applies them to a MIDI environment.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <set>

#include "apps/cadenzo/CadenzoSettings.h"
#include "apps/widgets/RecentFiles.h"
#include "core/MidiEnvironment.h"
#include "seq/MetroTrack.h"

namespace cadenzo {
namespace {

struct TFakeFiles {
    std::set<std::string> existing;
    TRecentFiles::TExists exists() {
        // The lambda captures this, so the TFakeFiles object must outlive the list that holds it,
        // and later edits to existing are seen by later checks.
        return [this](const std::string& path) { return existing.count(path) > 0; };
    }
};

TEST(RecentFiles, KeepTwelveDistinctFilesMostRecentFirst) {
    TFakeFiles files;
    TRecentFiles recent(files.exists());
    // Thirteen entries into a list of twelve: 0.mid, entered first, is pushed out, leaving 12 down
    // to 1.
    for (int i = 0; i < 13; ++i) {
        files.existing.insert("/songs/" + std::to_string(i) + ".mid");
        recent.Enter("/songs/" + std::to_string(i) + ".mid");
    }
    ASSERT_EQ(recent.Items().size(), 12u);
    EXPECT_EQ(recent.Items().front(), "/songs/12.mid");
    EXPECT_EQ(recent.Items().back(), "/songs/1.mid");  // the oldest was pushed out

    // The same file in other letters and with blanks around counts once, at the top.
    files.existing.insert(" /SONGS/5.MID");
    recent.Enter(" /SONGS/5.MID");
    EXPECT_EQ(recent.Items().front(), " /SONGS/5.MID");
    EXPECT_EQ(std::count_if(recent.Items().begin(), recent.Items().end(),
                            [](const std::string& p) { return p == "/songs/5.mid"; }),
              0);

    // A file that is gone does not enter, and leaves the menu; the current file is not offered.
    recent.Enter("/gone.mid");
    // /gone.mid is not in existing, so it never entered and the top is unchanged.
    EXPECT_EQ(recent.Items().front(), " /SONGS/5.MID");
    files.existing.erase("/songs/12.mid");
    const auto menu = recent.MenuItems("/songs/11.mid");
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "/songs/12.mid"), 0);
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "/songs/11.mid"), 0);
    // The list is " /SONGS/5.MID", then 12, 11, 10, 9, 8, 7, 6, 4, 3, 2 and 1, which is twelve
    // entries; dropping the vanished 12 and the current 11 leaves ten.
    EXPECT_EQ(menu.size(), 10u);
}

TEST(RecentFiles, TravelThroughTheSettingsDroppingFilesThatAreGone) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TFakeFiles files;
    files.existing = {"/a.mid", "/b.mid", "/c.mid"};
    TRecentFiles recent(files.exists());
    for (const char* path : {"/a.mid", "/b.mid", "/c.mid"})
        recent.Enter(path);
    recent.Write(store);
    // Keys are numbered from 0, most recent first, so three entries use 0 to 2 and no key 3 is
    // written.
    EXPECT_EQ(store.value("Recent Files/0").toString(), "/c.mid");
    EXPECT_FALSE(store.contains("Recent Files/3"));
    files.existing.erase("/b.mid");
    TRecentFiles read(files.exists());
    read.Read(store);
    EXPECT_EQ(read.Items(), (std::vector<std::string>{"/c.mid", "/a.mid"}));
}

TEST(CadenzoSettings, FirstStartDefaultsAndWhatIsWrittenBack) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TMetroTrack metro;
    metro.Enabled = true;
    TCadenzoSettings settings;
    // The store is empty, so every value takes its default; the metronome flag comes from
    // metro.Enabled and the drum folder is the given install folder plus "/Drums".
    settings.Read(store, metro, "/opt/cadenzo");
    EXPECT_EQ(settings.Geometry, QRect(0, 0, 767, 484));
    EXPECT_FALSE(settings.BetaXG);
    EXPECT_TRUE(settings.MetronomeEnable);  // the metronome's own value at first start
    EXPECT_EQ(settings.DrumFolder, "/opt/cadenzo/Drums");

    settings.ShowTicks = true;
    settings.NewOffVelocity = 33;
    settings.Maximized = true;
    settings.Geometry = QRect(5, 6, 700, 500);
    settings.SkipConvertUndo = true;
    settings.Write(store);
    EXPECT_FALSE(store.contains("Window State/Left"));  // not while maximized
    EXPECT_FALSE(store.contains("Warnings/Skip Convert Undo"));
    EXPECT_FALSE(store.contains("Drum Editor Options/Folder"));
    EXPECT_EQ(store.value("Note Editor Options/New Off Velocity").toInt(), 33);

    TCadenzoSettings again;
    again.Read(store, metro, "/opt/cadenzo");
    EXPECT_TRUE(again.ShowTicks);
    EXPECT_TRUE(again.Maximized);
    EXPECT_EQ(again.NewOffVelocity, 33);
    TMidiEnvironment env;
    // ShowTicks becomes the tick position format in env.Display.
    again.ApplyTo(env, metro);
    EXPECT_EQ(env.Display.PositionFormat, pfTicks);
    EXPECT_FALSE(env.Display.CountFromZero);
}

}  // namespace
}  // namespace cadenzo
