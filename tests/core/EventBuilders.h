/*
 * Builds single MIDI events for tests by putting the channel into the status byte and passing the
 * key, controller or value as data bytes. The meta, tempo and signature events are built through
 * their own setters. TTestList is a counted event list that takes ownership of what is added and
 * hands back a raw pointer, so tests can keep referring to events the list now holds.
 */
#pragma once
// Small builders for events and lists in tests.

#include <initializer_list>
#include <memory>
#include <vector>

#include "core/EventList.h"
#include "core/TrackEvent.h"

namespace cadenzo::test {

inline std::unique_ptr<TTrackEvent> NoteOn(int32_t time, int channel, int key, int velocity = 100) {
    // The channel is ORed into the status, so 0x90 | 3 gives 0x93.
    return TTrackEvent::Create(time, static_cast<uint8_t>(0x90 | channel),
                               static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
}
inline std::unique_ptr<TTrackEvent> NoteOff(int32_t time, int channel, int key, int velocity = 64) {
    return TTrackEvent::Create(time, static_cast<uint8_t>(0x80 | channel),
                               static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
}
inline std::unique_ptr<TTrackEvent> Control(int32_t time, int channel, int controller, int value) {
    return TTrackEvent::Create(time, static_cast<uint8_t>(0xB0 | channel),
                               static_cast<uint8_t>(controller), static_cast<uint8_t>(value));
}
inline std::unique_ptr<TTrackEvent> Program(int32_t time, int channel, int program) {
    // Program change has one data byte, so data 2 is 0.
    return TTrackEvent::Create(time, static_cast<uint8_t>(0xC0 | channel),
                               static_cast<uint8_t>(program), 0);
}
inline std::unique_ptr<TTrackEvent> KeyPressure(int32_t time, int channel, int key, int value) {
    return TTrackEvent::Create(time, static_cast<uint8_t>(0xA0 | channel),
                               static_cast<uint8_t>(key), static_cast<uint8_t>(value));
}
inline std::unique_ptr<TTrackEvent> PitchBend(int32_t time, int channel, int value) {
    // The 14-bit value is split into its low and high 7 bits; 8202 gives data 1 = 10 and data 2 =
    // 64.
    return TTrackEvent::Create(time, static_cast<uint8_t>(0xE0 | channel),
                               static_cast<uint8_t>(value & 0x7F),
                               static_cast<uint8_t>(value >> 7));
}
inline std::unique_ptr<TSysExEvent> SysEx(int32_t time, std::initializer_list<uint8_t> bytes) {
    // The span points into the initializer list, which is still alive during this call.
    return std::make_unique<TSysExEvent>(std::span<const uint8_t>(bytes.begin(), bytes.size()),
                                         time);
}
inline std::unique_ptr<TMetaEvent> EndOfTrack(int32_t time) {
    return std::make_unique<TMetaEvent>(mtEndOfTrack, time);
}
inline std::unique_ptr<TMetroEvent> Signature(int32_t time, int numerator, int denominator) {
    auto e = std::make_unique<TMetroEvent>();
    e->Time = time;
    e->SetNumerator(numerator);
    e->SetDenominator(denominator);
    return e;
}
inline std::unique_ptr<TTempoEvent> Tempo(int32_t time, uint32_t microsecondsPerQuarter) {
    auto e = std::make_unique<TTempoEvent>();
    e->Time = time;
    e->SetMicrosecondsPerQuarter(microsecondsPerQuarter);
    return e;
}

// A counted list that owns what the test adds to it.
class TTestList : public TCountedEventList {
public:
    using TCountedEventList::TCountedEventList;
    template <typename T>
    T* Add(std::unique_ptr<T> event) {
        // Ownership passes to the list when the event is appended; the returned pointer stays
        // usable while the list holds the event.
        T* raw = event.release();
        Append(raw);
        return raw;
    }
    template <typename T>
    T* AddSorted(std::unique_ptr<T> event) {
        T* raw = event.release();
        // Places the event by its time instead of at the end.
        InsertSorted(raw);
        return raw;
    }
    // Copies the list's pointers, so the list still owns the events.
    std::vector<TTrackEvent*> All() const { return {begin(), end()}; }
};

}  // namespace cadenzo::test
