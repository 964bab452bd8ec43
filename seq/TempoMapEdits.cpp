// Edits of the song's tempo, meter and resolution. The conductor track owns the tempo and
// time-signature events; the tempo and metronome tracks only list them, so every edit changes the
// conductor track (with undo) and then lists its events in the reference track anew.

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

bool isNoteValue(int value) {
    return value >= 1 && value <= 128 && (value & (value - 1)) == 0;
}

// Numerator and note value (a power of two, also one below 1/128) with the derived values.
void setSignature(TMetroEvent& signature, int numerator, int64_t noteValue, int division) {
    int power = 0;
    while ((int64_t{1} << power) < noteValue)
        ++power;
    signature.SetNumerator(numerator);
    signature.MetaData[2] = static_cast<uint8_t>(power);
    signature.Recompute(division);
}

// A new signature event with the bytes of source, not selected, at the tick.
TMetroEvent* copySignature(const TMetroEvent& source, int32_t tick) {
    auto* copy = static_cast<TMetroEvent*>(TTrackEvent::Clone(source).release());
    copy->Time = tick;
    copy->Flags = static_cast<uint8_t>(copy->Flags & ~efSelected);
    return copy;
}

TMetroEvent& signatureAt(const TMetroTrack& metro, int i) {
    return static_cast<TMetroEvent&>(*metro[i]);
}

// The tick at which a measure starts, in 64 bits so that measures beyond the last tick a song
// can hold are noticed rather than wrapped.
int64_t measureStart(const TMetroTrack& metro, int64_t measure) {
    if (metro.Empty()) return measure * 4 * metro.Division();
    int i = 0;
    while (i + 1 < metro.Count() && signatureAt(metro, i + 1).StartMeasure <= measure)
        ++i;
    const TMetroEvent& p = signatureAt(metro, i);
    return (measure - p.StartMeasure) * p.MeasureTicks + p.Time;
}

// The measure that a signature at the tick starts: the one it falls in when it lies on a
// measure line, else the next.
int32_t measureStartedAt(const TMetroTrack& metro, int32_t tick) {
    const TMusicalPosition p = metro.PositionOf(tick);
    return p.Measure + (p.Beat != 0 || p.Tick != 0 ? 1 : 0);
}

bool onMeasureLine(const TMetroEvent& signature, int32_t tick) {
    return (int64_t{tick} - signature.Time) % signature.MeasureTicks == 0;
}

}  // namespace

void TMidiSeq::tempoChanged() {
    tempo_.KeepDefault();
}

TTempoEvent* TMidiSeq::SetTempo(int32_t tick, uint32_t microsecondsPerQuarter) {
    TChangeScope scope(*this);
    auto& found = const_cast<TTempoEvent&>(tempo_.TempoAt(tick));
    if (found.Time == tick && !tempo_.IsDefault(&found)) return &found;
    if (tempo_.IsDefault(&found) && tick == 0) tempo_.Remove(&found);
    auto created = std::make_unique<TTempoEvent>();
    created->Time = tick;
    created->SetMicrosecondsPerQuarter(microsecondsPerQuarter);
    created->SetTempoScale(Division * 1000.0);
    auto* event =
        static_cast<TTempoEvent*>(Edit(ukNewTempo).Insert(*conductor_, std::move(created)));
    tempoChanged();
    return event;
}

void TMidiSeq::DeleteTempo(TTempoEvent* event) {
    TChangeScope scope(*this);
    if (!event || tempo_.IsDefault(event) || tempo_.IndexOf(event) < 0) return;
    tempo_.Remove(event);
    Edit(ukDeleteTempo).Remove(*conductor_, {event});
    tempoChanged();
}

TTempoEvent* TMidiSeq::EditTempo(TTempoEvent* event, int32_t tick,
                                 uint32_t microsecondsPerQuarter) {
    TChangeScope scope(*this);
    if (!event || tempo_.IndexOf(event) < 0) return nullptr;
    tick = std::clamp(tick, 0, LastEditTick);
    microsecondsPerQuarter = std::clamp<uint32_t>(microsecondsPerQuarter, 1, 0xFFFFFF);
    auto& there = const_cast<TTempoEvent&>(tempo_.TempoAt(tick));
    const bool taken = there.Time == tick && !tempo_.IsDefault(&there);
    if (tempo_.IsDefault(event)) {
        if (!taken) return SetTempo(tick, microsecondsPerQuarter);
        event = &there;  // the song's own tempo at the tick takes the value
    }
    const bool moves = tick != event->Time;
    const bool deletes = moves && taken;
    const bool changes = event->MicrosecondsPerQuarter() != microsecondsPerQuarter;
    if (!moves && !changes) return event;
    auto edit = Edit(deletes ? ukDeleteTempo : moves ? ukTempoTime : ukTempoChange);
    if (deletes) {
        tempo_.Remove(&there);
        edit.Remove(*conductor_, {&there});
    }
    edit.Modify(*conductor_, {event}, [&](TTrackEvent& e) {
        auto& tempo = static_cast<TTempoEvent&>(e);
        tempo.Time = tick;
        tempo.SetMicrosecondsPerQuarter(microsecondsPerQuarter);
        tempo.SetTempoScale(Division * 1000.0);
    });
    markDirty(*conductor_, KindBit(catTempo));
    tempoChanged();
    return event;
}

std::vector<TTrackEvent*> TMidiSeq::rebuildMapFromConductor(int kind) {
    TMapRefTrack& map = kind == catTempo ? static_cast<TMapRefTrack&>(tempo_) : metro_;
    map.Clear();
    for (TTrackEvent* e : *conductor_)
        if (e->Category() == kind) map.Append(e);
    return kind == catTempo ? tempo_.Rebuild(Division) : metro_.Rebuild(Division);
}

void TMidiSeq::deleteDroppedMapEvents(TSongEdit& edit, const std::vector<TTrackEvent*>& dropped) {
    std::vector<TTrackEvent*> doomed;
    for (TTrackEvent* e : dropped)
        if (!tempo_.IsDefault(e) && !metro_.IsDefault(e)) doomed.push_back(e);
    edit.Remove(*conductor_, doomed);
}

bool TMidiSeq::RepairTimeSignatures() {
    TChangeScope scope(*this);
    rebuildMapFromConductor(catTimeSignature);
    const int division = std::max<int>(1, Division);
    const int64_t wholeNote = int64_t{4} * division;
    std::optional<TSongEdit> edit;
    for (int i = 0; i + 1 < metro_.Count(); ++i) {
        TMetroEvent& a = signatureAt(metro_, i);
        TMetroEvent& b = signatureAt(metro_, i + 1);
        a.Recompute(division);
        b.Recompute(division);
        const int64_t distance = int64_t{b.Time} - a.Time;
        const int64_t rest = distance % a.MeasureTicks;
        if (rest == 0) continue;
        // The longest note value, a's own or a shorter one, that counts the short part in
        // whole beats; one as short as a tick of the division is no use.
        int64_t noteValue = a.Denominator;
        bool found = false;
        for (int tries = 0; tries < 257 && noteValue < division; ++tries, noteValue *= 2) {
            if (rest * noteValue % wholeNote == 0) {
                found = true;
                break;
            }
        }
        if (!found) continue;
        const int64_t numerator = rest * noteValue / wholeNote;
        if (numerator < 1 || numerator > 255) continue;

        if (!edit) edit.emplace(Edit(ukRepairTimeSignatures));
        if (a.StartMeasure + 1 < b.StartMeasure) {
            // The last of several measures is short: it gets a signature of its own.
            TMetroEvent* part = copySignature(a, static_cast<int32_t>(a.Time + distance - rest));
            setSignature(*part, static_cast<int>(numerator), noteValue, division);
            metro_.InsertAt(i + 1, part);
            edit->Insert(*conductor_, std::unique_ptr<TTrackEvent>(part));
            ++i;  // the short part and b fit each other now
        } else if (metro_.IsDefault(&a)) {
            // The default stays private: a real signature takes its place.
            TMetroEvent* real = copySignature(a, 0);
            setSignature(*real, static_cast<int>(numerator), noteValue, division);
            metro_.Delete(i);
            metro_.InsertAt(i, real);
            edit->Insert(*conductor_, std::unique_ptr<TTrackEvent>(real));
        } else {
            edit->Modify(*conductor_, {&a}, [&](TTrackEvent& e) {
                setSignature(static_cast<TMetroEvent&>(e), static_cast<int>(numerator), noteValue,
                             division);
            });
        }
    }
    if (!edit) return false;
    rebuildMapFromConductor(catTimeSignature);
    return true;
}

void TMidiSeq::SetTimeSignature(int firstMeasure, int lastMeasure, int numerator, int denominator) {
    TChangeScope scope(*this);
    if (numerator < 1 || numerator > 255 || !isNoteValue(denominator) || firstMeasure < 0 ||
        lastMeasure < firstMeasure)
        return;
    const int division = std::max<int>(1, Division);
    rebuildMapFromConductor(catTimeSignature);

    // Work everything out on the old meter first; nothing changes when a tick would not fit.
    const int64_t start = measureStart(metro_, firstMeasure);
    const int64_t after = measureStart(metro_, int64_t{lastMeasure} + 1);
    if (after >= EndOfTime) return;
    const TMetroEvent* before = &metro_.SignatureAt(static_cast<int32_t>(after));
    const bool keepMeterAfter = lastMeasure > firstMeasure && before->Time < after;

    std::vector<TTrackEvent*> inside, later;
    for (TTrackEvent* e : *conductor_) {
        if (e->Category() != catTimeSignature) continue;
        if (e->Time >= start && e->Time < after)
            inside.push_back(e);
        else if (e->Time >= after)
            later.push_back(e);
    }

    auto* signature = new TMetroEvent();
    signature->Time = static_cast<int32_t>(start);
    setSignature(*signature, numerator, denominator, division);
    signature->SetStartPosition({firstMeasure, 0, 0});

    // Later signatures keep their measure numbers: the first of them moves to where its measure
    // now starts and the others keep their distance from it.
    int64_t shift = 0;
    if (keepMeterAfter || !later.empty()) {
        const int32_t firstLaterTick =
            keepMeterAfter ? static_cast<int32_t>(after) : later.front()->Time;
        const int64_t firstLaterMeasure =
            keepMeterAfter ? int64_t{lastMeasure} + 1 : measureStartedAt(metro_, firstLaterTick);
        shift =
            start + (firstLaterMeasure - firstMeasure) * signature->MeasureTicks - firstLaterTick;
        const int64_t lastTick = later.empty() ? firstLaterTick : later.back()->Time;
        if (lastTick + shift >= EndOfTime) {
            delete signature;
            return;
        }
    }

    auto edit = Edit(ukTimeSignature);
    if (keepMeterAfter) {
        TMetroEvent* copy = copySignature(*before, static_cast<int32_t>(after));
        metro_.InsertSorted(copy);
        edit.Insert(*conductor_, std::unique_ptr<TTrackEvent>(copy));
        later.insert(later.begin(), copy);
    }
    for (TTrackEvent* e : inside)
        metro_.Remove(e);
    edit.Remove(*conductor_, inside);
    if (start == 0) metro_.Remove(&metro_.DefaultEvent());
    metro_.InsertSorted(signature);
    edit.Insert(*conductor_, std::unique_ptr<TTrackEvent>(signature));
    if (shift != 0)
        edit.Modify(*conductor_, later,
                    [shift](TTrackEvent& e) { e.Time = static_cast<int32_t>(e.Time + shift); });
    if (!metro_.Empty() && metro_.IsDefault(metro_[0])) {
        TMetroEvent* real =
            copySignature(static_cast<const TMetroEvent&>(metro_.DefaultEvent()), 0);
        metro_.Delete(0);
        metro_.InsertAt(0, real);
        edit.Insert(*conductor_, std::unique_ptr<TTrackEvent>(real));
    }
    rebuildMapFromConductor(catTimeSignature);
}

void TMidiSeq::RemoveConductorTime(int32_t start, int32_t end) {
    TChangeScope scope(*this);
    if (start < 0 || end <= start) return;
    rebuildMapFromConductor(catTimeSignature);
    rebuildMapFromConductor(catTempo);
    const std::unique_ptr<TTrackEvent> meter = TTrackEvent::Clone(metro_.SignatureAt(end));
    const std::unique_ptr<TTrackEvent> pace = TTrackEvent::Clone(tempo_.TempoAt(end));
    const auto& meterAtEnd = static_cast<const TMetroEvent&>(*meter);
    const auto& tempoAtEnd = static_cast<const TTempoEvent&>(*pace);

    auto edit = Edit(ukRemoveMeasures);
    removeConductorRange(start, end);

    // The meter and the tempo that were in effect at end go on from start.
    rebuildMapFromConductor(catTimeSignature);
    const TMetroEvent& meterNow = metro_.SignatureAt(start);
    // One with the same bytes whose measure lines run through start would change nothing.
    if (meterNow.SignatureBytes() != meterAtEnd.SignatureBytes() ||
        !onMeasureLine(meterNow, start)) {
        edit.Insert(*conductor_, std::unique_ptr<TTrackEvent>(copySignature(meterAtEnd, start)));
    }
    rebuildMapFromConductor(catTempo);
    if (tempo_.TempoValueAt(start) != tempoAtEnd.MicrosecondsPerQuarter()) {
        std::unique_ptr<TTrackEvent> tempo = TTrackEvent::Clone(tempoAtEnd);
        tempo->Time = start;
        tempo->Flags = static_cast<uint8_t>(tempo->Flags & ~efSelected);
        edit.Insert(*conductor_, std::move(tempo));
    }
    deleteDroppedMapEvents(edit, rebuildMapFromConductor(catTimeSignature));
    deleteDroppedMapEvents(edit, rebuildMapFromConductor(catTempo));
    conductor_->PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
}

bool TMidiSeq::FitsDivision(int division) const {
    if (division <= Division) return true;
    // As RescaleValue rounds: half a tick up.
    const int64_t last = (int64_t{EndOfSong()} * division + Division / 2) / Division;
    return last <= LastEditTick;
}

void TMidiSeq::SetDivision(int division) {
    TChangeScope scope(*this);
    if (division < 1 || division > 0x7FFF || division == Division) return;
    if (!FitsDivision(division)) requireEditTick(int64_t{LastEditTick} + 1);
    const TKindSet deferred = deferredKinds_;
    Refresh(AllKinds);
    const int old = Division;
    for (auto& track : tracks_) {
        // Ends of track included: re-summarising places them again.
        for (TTrackEvent* e : *track)
            e->Time = RescaleValue(e->Time, old, division);
        markDirty(*track, AllKinds);
    }
    Division = static_cast<uint16_t>(division);
    // Summaries, classes and every reference track (tempo and metronome for the new division)
    // anew; the view keeps deferring what it deferred.
    Refresh(AllKinds);
    deferredKinds_ = deferred;
    ClearUndo();
    Modified = true;
    noteChange({.Song = true});
}

}  // namespace cadenzo
