#pragma once
// Songs for tests, written the way a musician says them:
//
//     TSong song;  // format 1, 480 ticks per quarter
//     song.On(1).Name("Bass").Control(0, 7, 90).Note(0, 60, 480);
//     song.On(2).Channel(9).Note(0, 36, 240);
//     song.LoadInto(seq);
//
// reads "track 1, named Bass: volume 90 at 0, C4 from 0 for 480 ticks; track 2 on channel 10:
// a bass drum at 0". A file holds each track in time order, so the events are written sorted
// by time, those of one tick in the order written. Add() takes any event for what the words do
// not cover.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/MidiFile.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo::test {

class TSong {
public:
    explicit TSong(int division = 480, uint16_t format = 1) {
        file_.Division = static_cast<uint16_t>(division);
        file_.Format = format;
        On(0);
    }

    // The track the following events go to (0 is the conductor); tracks up to it are made.
    TSong& On(int track) {
        while (static_cast<int>(file_.Tracks.size()) <= track)
            file_.Tracks.push_back(std::make_unique<TCountedEventList>());
        track_ = track;
        return *this;
    }
    // At least this many track chunks, the conductor's included (without changing the track
    // the events go to).
    TSong& Tracks(int count) {
        while (static_cast<int>(file_.Tracks.size()) < count)
            file_.Tracks.push_back(std::make_unique<TCountedEventList>());
        return *this;
    }
    // The channel (0-15) of the following channel messages of this song.
    TSong& Channel(int channel) {
        channel_ = channel;
        return *this;
    }

    // A note-on and its note-off (8n) length ticks later.
    TSong& Note(int32_t at, int key, int32_t length, int velocity = 100) {
        Add(NoteOn(at, channel_, key, velocity));
        return Add(NoteOff(at + length, channel_, key));
    }
    TSong& Control(int32_t at, int controller, int value) {
        return Add(test::Control(at, channel_, controller, value));
    }
    TSong& Program(int32_t at, int program) { return Add(test::Program(at, channel_, program)); }
    TSong& Bend(int32_t at, int value) { return Add(PitchBend(at, channel_, value)); }
    TSong& Tempo(int32_t at, double beatsPerMinute) {
        return Add(test::Tempo(at, static_cast<uint32_t>(60000000.0 / beatsPerMinute + 0.5)));
    }
    TSong& Meter(int32_t at, int numerator, int denominator) {
        return Add(Signature(at, numerator, denominator));
    }
    TSong& Text(int32_t at, uint8_t metaType, const std::string& text) {
        return Add(std::make_unique<TStringEvent>(metaType, text, at));
    }
    TSong& Name(const std::string& name) { return Text(0, mtTrackName, name); }
    TSong& SysExAt(int32_t at, std::initializer_list<uint8_t> bytes) {
        return Add(SysEx(at, bytes));
    }
    // A port event (meta 21): what follows on this track plays on the port.
    TSong& Port(int32_t at, int port) {
        auto e = std::make_unique<TMetaEvent>(mtPort, at);
        e->MetaLength = 1;
        e->SetPort(port);
        return Add(std::move(e));
    }
    template <typename T>
    TSong& Add(std::unique_ptr<T> event) {
        file_.Tracks[static_cast<size_t>(track_)]->Append(event.release());
        return *this;
    }
    // The same, naming the track.
    template <typename T>
    TSong& Add(int track, std::unique_ptr<T> event) {
        On(track);
        return Add(std::move(event));
    }

    std::vector<uint8_t> Bytes() const {
        for (auto& track : file_.Tracks)
            track->SortByTime();
        return file_.Write();
    }
    void LoadInto(TMidiSeq& seq) const { ASSERT_TRUE(seq.LoadBytes(Bytes())) << seq.LastLoadError; }

private:
    mutable TMidiFile file_;  // sorted when written
    int track_ = 0;
    int channel_ = 0;
};

}  // namespace cadenzo::test
