/*
 * Checks that the Qt clipboard carries each named format under its own MIME type, made by lowering
 * the name, joining its words with dashes and prefixing application/x-. Put starts a new copy, Add
 * places a further format beside it, and asking for a format that is absent gives no bytes.
 */
#include "platform/qt/QtClipboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/Clipboard.h"

namespace cadenzo {
namespace {

TEST(QtClipboard, CarriesEachFormatAsItsOwnMimeType) {
    EXPECT_EQ(TQtClipboard::MimeType("Cadenzo Event Format"), "application/x-cadenzo-event-format");
    TQtClipboard clipboard;
    const std::vector<uint8_t> measures = {1, 2, 0, 255}, setups = {9, 8};
    clipboard.Put("Cadenzo Measure Format", measures);
    clipboard.Add("Cadenzo Control Initialization Format", setups);
    EXPECT_TRUE(clipboard.HasFormat("Cadenzo Measure Format"));
    EXPECT_EQ(clipboard.Get("Cadenzo Measure Format"), measures);
    EXPECT_EQ(clipboard.Get("Cadenzo Control Initialization Format"), setups);
    EXPECT_FALSE(clipboard.HasFormat("Cadenzo Note Format"));
    EXPECT_TRUE(clipboard.Get("Cadenzo Note Format").empty());
    clipboard.Put("Cadenzo Note Format", {7});
    EXPECT_FALSE(clipboard.HasFormat("Cadenzo Measure Format"));  // a new copy replaces all
}

}  // namespace
}  // namespace cadenzo

int main(int argc, char** argv) {
    // Widget and clipboard tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application has to exist before any clipboard test runs; it is built before
    // InitGoogleTest and takes its own Qt arguments from argc and argv.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
