// Where the programs' main windows open: most of the screen the first time, then as left.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "apps/widgets/WindowPlace.h"

namespace cadenzo {
namespace {

TEST(WindowPlace, FirstPlaceIsMostOfTheScreenCentred) {
    // 1333 by 833 is about five sixths of each side; 133 and 83 are half of the leftover 267 and
    // 167, rounded down.
    EXPECT_EQ(TWindowPlace::FirstPlace(QRect(0, 0, 1600, 1000)), QRect(133, 83, 1333, 833));
    // A screen away from the origin, as a second monitor would be, still gets a place centred on
    // it.
    EXPECT_EQ(TWindowPlace::FirstPlace(QRect(1920, 30, 1200, 900)).center(),
              QRect(1920, 30, 1200, 900).center());
}

TEST(WindowPlace, OpensOverMostOfTheScreenThenWhereTheUserLeftIt) {
    QTemporaryDir folder;
    // A fresh settings file in a temporary folder, so no place is saved at first.
    QSettings settings(folder.filePath("suite.ini"), QSettings::IniFormat);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QWidget window;
        // Nothing is saved under "Test" yet: Restore reports false but still gives the window its
        // first place.
        EXPECT_FALSE(TWindowPlace::Restore(window, settings, "Test"));
        EXPECT_EQ(window.geometry(), TWindowPlace::FirstPlace(available));
        window.show();
        window.setGeometry(available.left() + 20, available.top() + 30, 300, 200);
        TWindowPlace::Save(window, settings, "Test");
    }
    QWidget again;
    // A new window reads the place the destroyed one saved.
    EXPECT_TRUE(TWindowPlace::Restore(again, settings, "Test"));
    EXPECT_EQ(again.geometry().size(), QSize(300, 200));
    // Another program keeps a place of its own.
    QWidget other;
    EXPECT_FALSE(TWindowPlace::Restore(other, settings, "Other"));
    EXPECT_EQ(other.geometry().size(), TWindowPlace::FirstPlace(available).size());
}

}  // namespace
}  // namespace cadenzo
