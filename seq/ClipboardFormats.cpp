/*
 * Builds and reads the sequencer's clipboard payloads: a TClipHeader followed by track chunks
 * whose event times count from a base tick. The copy functions mark the events to take with a flag
 * bit or the selection, write them with WriteSelectedChunk or WriteEventChunk, and store the bytes
 * under a named format. CopyMeasures also writes a second payload holding the tracks' setup
 * events. Reading goes through readSingleChunk, which checks the format, the header and the
 * content kind before rescaling times to the song's division.
 */
#include "seq/ClipboardFormats.h"

#include <algorithm>
#include <bit>

#include "core/ByteStream.h"
#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

TClipHeader headerFor(const TMidiSeq& seq, const TTrack& track, uint8_t kind, int count) {
    TClipHeader header;
    header.ContentKind = kind;
    header.Resolution = seq.Division;
    header.ListCount = count;
    // FromFirstTrack is 1 only when the track is the conductor itself, compared by address.
    header.FromFirstTrack = &track == &seq.Conductor() ? 1 : 0;
    return header;
}

int32_t measureStartOf(const TMidiSeq& seq, int32_t tick) {
    return seq.MetroTrack().MeasureStart(seq.MetroTrack().MeasureOf(tick));
}

// A chunk of the listed events in the given order, times from base.
void writeEvents(const std::vector<TTrackEvent*>& events, TByteWriter& out, int32_t base,
                 const TMidiEnvironment& env) {
    // Events go in as listed and are not re-sorted, so the caller decides their order.
    TEventList list(env);
    list.Reserve(static_cast<int>(events.size()));
    for (TTrackEvent* e : events)
        list.Append(e);
    WriteEventChunk(list, out, base);
}

// The events that make up a track's controller setup and parameters, in time order.
std::vector<TTrackEvent*> setupEvents(TTrack& track) {
    std::vector<TTrackEvent*> events;
    // Null setup items are skipped.
    for (int i = 0; i < track.Setup.Count(); ++i)
        if (TTrackEvent* e = track.Setup.Items(i)) events.push_back(e);
    // Params are appended after the setup items, so the stable sort keeps setup items ahead of
    // params that have the same time.
    events.insert(events.end(), track.Params.begin(), track.Params.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const TTrackEvent* a, const TTrackEvent* b) { return a->Time < b->Time; });
    return events;
}

std::optional<TPastedEvents> readSingleChunk(const TClipboard& clipboard, const char* format,
                                             const TMidiEnvironment& env, unsigned acceptedKinds) {
    if (!clipboard.HasFormat(format)) return std::nullopt;
    const std::vector<uint8_t> payload = clipboard.Get(format);
    TByteReader in(payload);
    TPastedEvents pasted;
    // A header that fails to read, or one that lists no chunk, gives nothing.
    if (!pasted.Header.ReadFrom(in) || pasted.Header.ListCount <= 0) return std::nullopt;
    // Kind k is accepted when bit k of acceptedKinds is set; the kind is masked to 0..31 to keep
    // the shift within 32 bits, so kind 35 tests bit 3.
    if (!(acceptedKinds & (1u << (pasted.Header.ContentKind & 31)))) return std::nullopt;
    pasted.Events = std::make_unique<TCountedEventList>(env);
    ReadTrackChunk(*pasted.Events, in);
    return pasted;
}

void rescaleTo(TPastedEvents& pasted, int resolution) {
    // After a rescale the header takes the new resolution, so it describes the events as they now
    // are.
    if (pasted.Header.Resolution == resolution) return;
    pasted.Events->RescaleTimes(pasted.Header.Resolution, resolution);
    pasted.Header.Resolution = resolution;
}

}  // namespace

bool CopyEvents(TMidiSeq& seq, TTrack& track, uint8_t contentKind, TEventFlag flag, bool relative,
                int count, TClipboard& clipboard) {
    // The flag is a single bit; countr_zero turns it into the bit index that FlagBit and
    // WriteSelectedChunk take, so a flag of 8 gives 3.
    const int flagBit = std::countr_zero(static_cast<unsigned>(flag));
    const auto first = std::find_if(track.begin(), track.end(),
                                    [&](const TTrackEvent* e) { return e->FlagBit(flagBit); });
    // With no flagged event nothing is put, and the clipboard keeps its content.
    if (first == track.end()) return false;
    // The measure used is that of the first flagged event in track order; when relative is off,
    // times stay absolute.
    const int32_t base = relative ? measureStartOf(seq, (*first)->Time) : 0;
    TByteWriter out;
    headerFor(seq, track, contentKind, count).WriteTo(out);
    WriteSelectedChunk(track, out, base, flagBit, 0);
    clipboard.Put(EventFormat, out.TakeBytes());
    return true;
}

bool CopyEventRows(TMidiSeq& seq, TTrack& track, const std::vector<TTrackEvent*>& events,
                   TClipboard& clipboard) {
    if (events.empty()) return false;
    // Earlier row marks are cleared first so that only the given events are flagged, and they are
    // cleared again after the copy whether or not it succeeded.
    track.ClearFlagBit(efRowMark);
    for (TTrackEvent* e : events)
        e->Flags |= efRowMark;
    const bool copied =
        CopyEvents(seq, track, TClipHeader::ckEventList, efRowMark, false, 1, clipboard);
    track.ClearFlagBit(efRowMark);
    return copied;
}

bool CanPasteEventRows(const TClipboard& clipboard) {
    if (!clipboard.HasFormat(EventFormat)) return false;
    const std::vector<uint8_t> payload = clipboard.Get(EventFormat);
    // Byte 0 of the payload is taken as the content kind and masked as in readSingleChunk; a
    // payload shorter than a header is refused.
    return payload.size() >= TClipHeader::Size && (EventRowKinds & (1u << (payload[0] & 31)));
}

bool CopyNotes(TMidiSeq& seq, TTrack& track, TClipboard& clipboard) {
    if (track.Empty()) return false;
    // The chains must be current: a note-on leads to its pressure, its note-off and whatever
    // else the note editor tied to it.
    std::vector<TTrackEvent*> collected;
    // Tracks the highest note number (Data1) among the selected note-ons; it starts below any
    // note.
    int highest = -1;
    for (TTrackEvent* e : track) {
        if (!e->IsSelected() || !e->IsNoteOn()) continue;
        collected.push_back(e);
        highest = std::max(highest, int{e->Data1});
        int steps = 0;
        // Follows the ring of events linked to the note-on until it returns to the start or ends,
        // with a cap of 2^20 steps so a broken ring stops.
        for (TTrackEvent* linked = e->RingNext(); linked && linked != e && steps < 1 << 20;
             linked = linked->RingNext(), ++steps)
            collected.push_back(linked);
    }
    if (collected.empty()) return false;
    // A linked event can be reached from more than one note-on; sorting by address and then unique
    // drops the repeats before the events are put in time order.
    std::sort(collected.begin(), collected.end());
    collected.erase(std::unique(collected.begin(), collected.end()), collected.end());
    TEventList sorted(seq.Environment());
    for (TTrackEvent* e : collected)
        sorted.InsertSorted(e);
    int32_t firstNote = EndOfTime;
    for (const TTrackEvent* e : sorted)
        if (e->IsNoteOn()) firstNote = std::min(firstNote, e->Time);

    TClipHeader header = headerFor(seq, track, TClipHeader::ckEventList, 1);
    header.StartTime = highest;  // the note format keeps the highest note here
    TByteWriter out;
    header.WriteTo(out);
    WriteEventChunk(sorted, out, measureStartOf(seq, firstNote));
    clipboard.Put(NoteFormat, out.TakeBytes());
    return true;
}

bool CopyMeasures(TMidiSeq& seq, const TMeasureRange& range, TClipboard& clipboard) {
    // The track range is clipped to the song's tracks; an empty or reversed range, or a negative
    // first measure, puts nothing.
    const int firstTrack = std::max(0, range.FirstTrack);
    const int lastTrack = std::min(seq.TrackCount() - 1, range.LastTrack);
    if (firstTrack > lastTrack || range.FirstMeasure > range.LastMeasure || range.FirstMeasure < 0)
        return false;
    const int32_t start = seq.MetroTrack().Bounds(range.FirstMeasure).Start;
    const int32_t end = seq.MetroTrack().Bounds(range.LastMeasure).End;
    if (start >= end) return false;
    const int tracks = lastTrack - firstTrack + 1;

    TClipHeader header;
    header.ContentKind = TClipHeader::ckEventList;
    header.Resolution = seq.Division;
    // The metro and tempo chunks are written ahead of the track chunks, so copying tracks 1..3
    // gives 3 + 2 = 5.
    header.ListCount = tracks + 2;
    // Tempo and time signature are the ones in force at the first tick of the range.
    header.Tempo = seq.TempoTrack().TempoValueAt(start);
    const TMetroEvent& signature = seq.MetroTrack().SignatureAt(start);
    std::copy(signature.MetaData, signature.MetaData + 4, header.TimeSignature.begin());
    header.FromFirstTrack = firstTrack == 0 ? 1 : 0;
    header.StartTime = start;
    header.EndTime = end;
    const int32_t grid = seq.ActiveFineGrid();

    TByteWriter measures;
    header.WriteTo(measures);
    for (TEventList* map : {static_cast<TEventList*>(&seq.MetroTrack()),
                            static_cast<TEventList*>(&seq.TempoTrack())}) {
        map->SelectRange(start, end, grid);
        WriteSelectedChunk(*map, measures, 0, 3, 0);
        // The selection is cleared after each chunk, so neither map is left selected by the copy.
        map->ClearSelection();
    }
    for (int i = firstTrack; i <= lastTrack; ++i) {
        TTrack& track = seq.Track(i);
        track.SelectRange(start, end, grid);
        // Setup and parameter events are deselected here; they travel only in the control
        // initialization payload.
        for (TTrackEvent* e : setupEvents(track))
            track.Deselect(e);
        // A negative port is written as 0.
        WriteSelectedChunk(track, measures, 0, 3, std::max(0, track.Port));
    }

    // The second header reuses the first, with only the list count changed to one chunk per track.
    header.ListCount = tracks;
    TByteWriter setups;
    header.WriteTo(setups);
    for (int i = firstTrack; i <= lastTrack; ++i)
        writeEvents(setupEvents(seq.Track(i)), setups, 0, seq.Environment());

    clipboard.Put(MeasureFormat, measures.TakeBytes());
    clipboard.Add(ControlInitializationFormat, setups.TakeBytes());
    return true;
}

std::optional<TPastedEvents> ReadEventPayload(const TClipboard& clipboard, unsigned acceptedKinds,
                                              int resolution, const TMidiEnvironment& env) {
    // When there is no payload of an accepted kind, the empty result is passed back unchanged.
    auto pasted = readSingleChunk(clipboard, EventFormat, env, acceptedKinds);
    if (!pasted) return pasted;
    rescaleTo(*pasted, resolution);
    // Each pasted list gets its end of track from the track it goes into.
    std::vector<TTrackEvent*> ends;
    // Ends of track are gathered first and removed afterwards, so the list is not changed while it
    // is being iterated.
    for (TTrackEvent* e : *pasted->Events)
        if (e->IsEndOfTrack()) ends.push_back(e);
    for (TTrackEvent* e : ends)
        pasted->Events->Remove(e);
    return pasted;
}

std::optional<TPastedEvents> ReadNotePayload(const TClipboard& clipboard, int resolution,
                                             const TMidiEnvironment& env) {
    // ~0u accepts every content kind.
    auto pasted = readSingleChunk(clipboard, NoteFormat, env, ~0u);
    if (!pasted) return pasted;
    rescaleTo(*pasted, resolution);
    // The note links are rebuilt from the events that were read.
    pasted->Events->LinkNotes();
    return pasted;
}

}  // namespace cadenzo
