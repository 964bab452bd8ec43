// The sequence's life: creating it, resetting it to a new song, loading and saving a Standard
// MIDI File, and finding tracks by index, list and port.

#include "seq/MidiSeq.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "core/MidiFile.h"

namespace cadenzo {

TMidiSeq::TMidiSeq(const TMidiEnvironment& env)
    : env_(&env), keyboard_(env), tempo_(env), metro_(env) {
    const int ports = std::max(1, env.Ports->PortCount());
    for (int port = 0; port < ports; ++port)
        sysExTracks_.push_back(std::make_unique<TSysExTrack>(port, env));
    ResetToNew();
}

TMidiSeq::~TMidiSeq() {
    clearAll();
    tracks_.clear();
    for (TTrackEvent* e : departed_)
        if (e->DecRef() == 0) delete e;
}

TMidiSeq::TUnrecordedScope::TUnrecordedScope(TMidiSeq& seq, TViewMode during)
    : seq_(seq), wasSuspended_(seq.history_.Suspended()), viewMode_(seq.viewMode_) {
    seq_.SetViewMode(during);
    seq_.ClearUndo();
    seq_.SuspendUndo(true);
}

TMidiSeq::TUnrecordedScope::~TUnrecordedScope() {
    seq_.SuspendUndo(wasSuspended_);
    seq_.SetViewMode(viewMode_);
}

TTrack& TMidiSeq::Track(int index) const {
    if (index < 0 || index >= TrackCount()) throw ECadenzoError("Track List Error");
    return *tracks_[static_cast<size_t>(index)];
}

TControlTrack& TMidiSeq::EditTrack(int index) {
    if (index == 0) return keyboard_;
    return Track(index);
}

TSysExTrack& TMidiSeq::SysExTrackOfPort(int port) {
    if (port < 0 || port >= PortCount()) port = 0;
    return *sysExTracks_[static_cast<size_t>(port)];
}

TTrack* TMidiSeq::TrackOfList(const TEventList* list) const {
    for (const auto& track : tracks_)
        if (track.get() == list) return track.get();
    return nullptr;
}

int TMidiSeq::IndexOfTrack(const TTrack* track) const {
    for (int i = 0; i < TrackCount(); ++i)
        if (tracks_[static_cast<size_t>(i)].get() == track) return i;
    return -1;
}

void TMidiSeq::clearAll() {
    // The history points into the tracks, and the reference tracks list their events: both go
    // first.
    ClearUndo();
    tempo_.Clear();
    metro_.Clear();
    for (auto& sysex : sysExTracks_) {
        sysex->Clear();
        sysex->EarliestNoteTime = sysex->PreviousEarliestNoteTime = INT32_MAX;
    }
    tracks_.clear();
    auto conductor = std::make_unique<TTempoMap>(*env_, host());
    conductor_ = conductor.get();
    tracks_.push_back(std::move(conductor));
}

void TMidiSeq::rebuildMaps() {
    tempo_.Rebuild(Division);
    metro_.Rebuild(Division);
}

void TMidiSeq::closeScope() {
    if (openScopes_ > 1) {
        --openScopes_;
        return;
    }
    // Settling runs inside the scope: what it calls does not settle again.
    settle();
    --openScopes_;
    announceChanges();
}

void TMidiSeq::settle() {
    const bool endsDeferred = deferredKinds_ & KindBit(catEndOfTrack);
    for (auto& track : tracks_)
        if (track->Touched) track->PlaceEndEvent(endsDeferred);
    TKindSet referenced = 0;  // the reference kinds of the events that left
    for (TTrackEvent* e : departed_) {
        // A departed event links to nothing; one that went into another track is linked there
        // below.
        e->ClearLinks();
        const int kind = e->Category();
        if (kind == catTempo || kind == catTimeSignature || kind == catSysEx)
            referenced |= KindBit(kind);
    }
    for (auto& track : tracks_) {
        if (!track->Touched) continue;
        track->LinkNotes();
        track->Touched = false;
    }
    // The conductor is summarised anew for these kinds (and every track for system exclusive),
    // which lists in the reference tracks only what the tracks hold. Tempo and meter are never
    // left for later: every view shows times through them.
    conductor_->DirtyKinds |= referenced;
    refreshKinds((conductor_->DirtyKinds & MapKinds) | referenced);
    for (TTrackEvent* e : departed_)
        if (e->DecRef() == 0) delete e;
    departed_.clear();
}

void TMidiSeq::settleLoadedTracks() {
    // Loading linked each track's notes as it read them (and nothing after it changed the
    // tracks' events): of settling them, only their ends are left to place.
    const bool endsDeferred = deferredKinds_ & KindBit(catEndOfTrack);
    for (auto& track : tracks_) {
        track->PlaceEndEvent(endsDeferred);
        track->Touched = false;
    }
}

void TMidiSeq::announceChanges() {
    if (openScopes_ > 0 || !pendingChange_.Any()) return;
    const TSequenceChange change = pendingChange_;
    pendingChange_ = {};
    listeners_.Announce(change);
}

void TMidiSeq::markDirty(TTrack& track, TKindSet kinds) {
    track.DirtyKinds |= kinds;
    track.Touched = true;
    noteChange({.Kinds = kinds});
}

void TMidiSeq::ResetToNew() {
    TChangeScope scope(*this);
    clearAll();
    Format = 1;
    Division = 768;
    Pure = false;
    rebuildMaps();
    auto track = std::make_unique<TTrack>(*env_, host());
    track->Channel = 0;
    track->Index = 1;
    tracks_.push_back(std::move(track));
    // Both tracks end where the view places ends: at their last event (0) in the event list.
    for (auto& t : tracks_)
        t->PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    ClassifyTracks();
    keyboard_.Channel = static_cast<uint8_t>(FreeChannel(0));
    Modified = false;
    FileName.clear();
    noteChange({.Song = true});
}

void TMidiSeq::TakeSysEx(TTrackEvent* event) {
    SysExTrackOfPort(event->Port).Append(event);
}

void TMidiSeq::TakeMapEvent(TTrackEvent* event) {
    if (event->Category() == catTempo)
        tempo_.Append(event);
    else if (event->Category() == catTimeSignature)
        metro_.Append(event);
}

void TMidiSeq::loadTrack(TTrack& track, TChunkReader& reader, TByteReader& in) {
    track.ReadChunk(reader, in);
    if (track.HasNotes() && !track.IsMultiPort() && !(track.States & tsKeyMap)) {
        TSysExTrack& port = SysExTrackOfPort(track.Port);
        port.EarliestNoteTime = std::min(port.EarliestNoteTime, track.FirstNoteTime());
    }
}

bool TMidiSeq::LoadFile(const std::string& path, bool pure) {
    return loadFile(path, pure, nullptr);
}

bool TMidiSeq::LoadBytes(std::span<const uint8_t> bytes, bool pure) {
    return loadBytes(bytes, pure, nullptr);
}

bool TMidiSeq::RecoverFile(const std::string& path, std::vector<TDroppedPart>& dropped) {
    if (!loadFile(path, false, &dropped)) return false;
    FileName.clear();
    return true;
}

bool TMidiSeq::loadFile(const std::string& path, bool pure, std::vector<TDroppedPart>* dropped) {
    TChangeScope scope(*this);
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const ECadenzoError& e) {
        LastLoadError = e.what();
        LastLoadRecoverable = false;
        ResetToNew();
        return false;
    }
    const bool loaded = loadBytes(bytes, pure, dropped);
    if (loaded) FileName = path;
    return loaded;
}

bool TMidiSeq::loadBytes(std::span<const uint8_t> bytes, bool pure,
                         std::vector<TDroppedPart>* dropped) {
    TChangeScope scope(*this);
    clearAll();
    LastLoadError.clear();
    LastLoadRecoverable = false;
    bool headerRead = false;
    try {
        TByteReader in(bytes);
        const TMidiHeader header = ReadHeader(in);
        if (header.Format > 1)
            throw EMidiReadError("Format " + std::to_string(header.Format) +
                                 " file: Orvane only supports type 0 files");
        headerRead = true;
        Format = header.Format;
        Division = header.Division;
        TChunkReader reader(*env_, dropped);
        for (int i = 0; i < header.TrackCount && reader.ChunkFollows(in); ++i) {
            if (i > 0) {
                tracks_.push_back(std::make_unique<TTrack>(*env_, host()));
                tracks_.back()->Index = i;
            }
            TTrack& track = *tracks_.back();
            track.Resolution = Division;
            loadTrack(track, reader, in);
        }
        for (auto& sysex : sysExTracks_)
            sysex->SortForSysEx();
        rebuildMaps();
        ClassifyTracks();
        settleLoadedTracks();
        keyboard_.Channel = static_cast<uint8_t>(FreeChannel(0));
        Pure = pure || Format == 0;
        // What was recovered is not the file it came from.
        Modified = dropped != nullptr;
    } catch (const std::exception& e) {
        LastLoadError = e.what();
        const std::string reason = LastLoadError;
        ResetToNew();
        LastLoadError = reason;
        LastLoadRecoverable = headerRead;
        return false;
    }
    noteChange({.Song = true});
    return true;
}

std::vector<uint8_t> TMidiSeq::SaveBytes() {
    TChangeScope scope(*this);
    // Saving sees the song as the event list does: every end of track after the last event.
    const TViewMode previousMode = viewMode_;
    SetViewMode(vmEventList);
    TByteWriter out;
    try {
        WriteHeader(out, {Format, FileTrackCount(tracks_.size()), Division});
        for (const auto& track : tracks_)
            track->WriteChunk(out);
    } catch (...) {
        // Refused (a track the writer cannot represent): the song stays as it was shown.
        SetViewMode(previousMode);
        throw;
    }
    SetViewMode(previousMode);
    Modified = false;
    return out.TakeBytes();
}

void TMidiSeq::SaveFile(const std::string& path) {
    // A save that fails leaves the song as unsaved as it was.
    const bool wasModified = Modified;
    const std::vector<uint8_t> bytes = SaveBytes();
    try {
        WriteFileAtomically(path, bytes);
    } catch (const ECadenzoError&) {
        Modified = wasModified;
        throw;
    }
    FileName = path;
}

void TMidiSeq::SetPKPNote(int note) {
    TChangeScope scope(*this);
    if (note == pkpNote_) return;
    pkpNote_ = note;
    noteChange({.PKPNote = true});
}

std::string TMidiSeq::TrackDisplayName(int index) const {
    const TTrack& t = Track(index);
    std::string text = std::to_string(index);
    if (!t.Name.empty()) return text + " - " + OneLineText(FileTextToUtf8(t.Name));
    if (index == 0) return text + " - \"Tempo Map\"";
    return text;
}

std::vector<std::string> TMidiSeq::TrackChooserTexts() const {
    std::vector<std::string> texts = {TrackDisplayName(0)};
    for (int i = 1; i < TrackCount(); ++i) {
        const TTrack& t = Track(i);
        const std::string channel = t.HasChannel() ? env_->Display.ChannelText(t.Channel) : "";
        texts.push_back(TrackDisplayName(i) + " (" + std::to_string(t.Port) + "-" + channel + ")");
    }
    return texts;
}

void TMidiSeq::requireEditTick(int64_t tick) {
    if (tick > LastEditTick) throw ECadenzoError(BeyondLastTickText);
}

void TMidiSeq::requireRoomForTracks(size_t added) const {
    if (tracks_.size() + added <= static_cast<size_t>(MaxFileTracks)) return;
    throw ECadenzoError("A MIDI file holds at most " + std::to_string(MaxFileTracks) +
                        " tracks: the song has " + std::to_string(tracks_.size()) +
                        " and this would add " + std::to_string(added));
}

int32_t TMidiSeq::EndOfSong() const {
    int32_t end = 0;
    for (const auto& track : tracks_) {
        for (int i = track->Count() - 1; i >= 0; --i) {
            const TTrackEvent* e = (*track)[i];
            if (e->IsEndOfTrack() && e->Time == EndOfTime) continue;
            end = std::max(end, e->Time);
            break;
        }
    }
    return end;
}

int TMidiSeq::FreeChannel(int port, const TTrack* asking) const {
    bool taken[16] = {};
    for (int i = 0; i < TrackCount(); ++i) {
        const TTrack& t = Track(i);
        if (&t == asking || !t.HasChannel() || t.Port != port || t.Channel > 15) continue;
        taken[t.Channel] = true;
    }
    for (int channel = 0; channel < 16; ++channel)
        if (!taken[channel]) return channel;
    return 0;
}

std::string TMidiSeq::PositionText(int32_t tick) const {
    return cadenzo::PositionText(metro_, tick, env_->Display);
}

}  // namespace cadenzo
