// The RIFF reader: finding chunks by id and by list type, standing at the right byte after a
// descent and an ascent (pad bytes included), and refusing chunks that claim more than is there.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileIO.h"
#include "patches/MMIO.h"
#include "tests/patches/BankBuilders.h"

namespace cadenzo {
namespace {

using test::Chunk;
using test::List;
using test::TBytes;

// RIFF "TEST" { "odd " (3 bytes, padded), LIST "abcd" { "one " }, "last" }
TBytes sample() {
    return List("RIFF", "TEST",
                {Chunk("odd ", {1, 2, 3}), List("LIST", "abcd", {Chunk("one ", {7, 7})}),
                 Chunk("last", {9, 8, 7, 6})});
}

std::vector<std::string> walkChildren(TMMIO& mmio) {
    std::vector<std::string> ids;
    EXPECT_TRUE(mmio.DescendRiff());
    const TChunkInfo riff = mmio.RiffChunk();
    TChunkInfo child;
    while (mmio.Descend(child, &riff, dfFindChunk)) {
        ids.push_back(FourCCText(child.Id) + "@" + std::to_string(child.DataOffset) + "+" +
                      std::to_string(child.Size));
        mmio.Ascend(child);
        child = {};
    }
    return ids;
}

TEST(MMIO, StepsThroughChunksOfAnyIdPastTheirPadBytes) {
    const TBytes bytes = sample();
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    EXPECT_EQ(walkChildren(mmio),
              (std::vector<std::string>{"odd @20+3", "LIST@32+14", "last@54+4"}));
    EXPECT_EQ(mmio.RiffChunk().Type, FourCC("TEST"));
    EXPECT_EQ(mmio.RiffChunk().Size, bytes.size() - 8);
}

TEST(MMIO, FindsAChunkByIdAndAListByTypeAndStandsAtItsData) {
    const TBytes bytes = sample();
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    ASSERT_TRUE(mmio.DescendRiff());
    EXPECT_EQ(mmio.Position(), 12u);  // past the form type

    ASSERT_TRUE(mmio.DescendList(FourCC("abcd")));
    EXPECT_EQ(mmio.ListChunk().DataOffset, 32u);
    EXPECT_EQ(mmio.Position(), 36u);  // past the list type
    TChunkInfo one;
    one.Id = FourCC("one ");
    ASSERT_TRUE(mmio.Descend(one, &mmio.ListChunk(), dfFindChunk));
    uint8_t data[2];
    EXPECT_EQ(mmio.Read(data, 2), 2u);
    EXPECT_EQ(data[0], 7);
    // Nothing more of that id inside the list, and the search stops at the list's end.
    TChunkInfo again;
    again.Id = FourCC("last");
    EXPECT_FALSE(mmio.Descend(again, &mmio.ListChunk(), dfFindChunk));
    EXPECT_EQ(mmio.LastResult(), mmioChunkNotFound);

    // From the top again: a chunk found by id beyond others, read as text.
    mmio.Seek(12, TMMIO::soBeginning);
    TChunkInfo last;
    last.Id = FourCC("last");
    ASSERT_TRUE(mmio.Descend(last, &mmio.RiffChunk(), dfFindChunk));
    std::string text;
    mmio.ReadString(text, 4);
    EXPECT_EQ(text, std::string("\x09\x08\x07\x06"));
    EXPECT_FALSE(mmio.DescendList(FourCC("none")));
}

TEST(MMIO, AFileReadInPiecesReadsAsTheSameBytesInMemory) {
    const auto path = std::filesystem::temp_directory_path() / "cadenzo-mmio-test.riff";
    WriteFileAtomically(path.string(), sample());
    TMMIO fromFile, fromMemory;
    ASSERT_EQ(fromFile.Open(path.string()), mmioNoError);
    const TBytes bytes = sample();
    fromMemory.OpenBytes(bytes);
    EXPECT_EQ(walkChildren(fromFile), walkChildren(fromMemory));
    EXPECT_EQ(fromFile.FileName(), path.string());
    std::filesystem::remove(path);

    TMMIO missing;
    EXPECT_EQ(missing.Open(path.string()), mmioCannotOpen);
    EXPECT_NE(missing.LastError().find(path.string()), std::string::npos) << missing.LastError();
    EXPECT_FALSE(missing.IsOpen());
}

TEST(MMIO, AnOddChunkWithoutItsPadByteMayEndTheFile) {
    const TBytes bytes = List("RIFF", "TEST", {Chunk("odd ", {1, 2, 3}, false)});
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    EXPECT_EQ(walkChildren(mmio), std::vector<std::string>{"odd @20+3"});
}

TEST(MMIO, FilesThatAreNoRiffHaveNoRiffChunk) {
    const std::vector<TBytes> cases = {{},
                                       {'R', 'I', 'F'},
                                       Chunk("LIST", {'a', 'b', 'c', 'd'}),
                                       TBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}};
    for (const TBytes& bytes : cases) {
        TMMIO mmio;
        mmio.OpenBytes(bytes);
        EXPECT_FALSE(mmio.DescendRiff()) << bytes.size();
    }
}

TEST(MMIO, ChunksThatClaimMoreThanIsThereAreRefusedInWords) {
    // The RIFF chunk longer than the file; a child longer than its parent; a list too short to
    // hold its type.
    TBytes longRiff = sample();
    longRiff[4] += 10;
    TBytes longChild = sample();
    longChild[16] = 200;  // "odd " claims 200 bytes
    TBytes shortList = List("RIFF", "TEST", {Chunk("LIST", {'a', 'b'})});
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Says;
    } cases[] = {
        {"RIFF past the end", longRiff, "\"RIFF\" chunk at byte 0 claims"},
        {"child past its parent", longChild, "\"odd \" chunk at byte 12 claims 200 bytes"},
        {"list without a type", shortList, "too short to hold its type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMMIO mmio;
        mmio.OpenBytes(c.Bytes);
        try {
            walkChildren(mmio);
            TChunkInfo list;
            mmio.Seek(12, TMMIO::soBeginning);
            mmio.Descend(list, &mmio.RiffChunk(), 0);
            FAIL() << "accepted";
        } catch (const ERiffReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("The bank is damaged"), std::string::npos);
        }
    }
}

TEST(MMIO, ReadingStopsAtTheEndOfTheFile) {
    const TBytes bytes = sample();
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    mmio.Seek(-3, TMMIO::soEnd);
    uint8_t buffer[16];
    EXPECT_EQ(mmio.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(mmio.Read(buffer, sizeof buffer), 0u);
    mmio.Seek(-3, TMMIO::soEnd);
    std::string text;
    EXPECT_THROW(mmio.ReadString(text, 4), ERiffReadError);
    EXPECT_EQ(mmio.Seek(-100, TMMIO::soCurrent), 0u);
}

}  // namespace
}  // namespace cadenzo
