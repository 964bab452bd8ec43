#include "core/ClipLists.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/MidiFile.h"
#include "platform/Clipboard.h"

namespace cadenzo {

void TClipHeader::WriteTo(TByteWriter& out) const {
    out.WriteByte(ContentKind);
    for (int i = 0; i < 3; ++i)
        out.WriteByte(0);
    out.WriteLittleEndian32(static_cast<uint32_t>(Resolution));
    out.WriteLittleEndian32(static_cast<uint32_t>(ListCount));
    out.WriteLittleEndian32(Tempo);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteBytes(TimeSignature);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteByte(FromFirstTrack);
    for (int i = 0; i < 3; ++i)
        out.WriteByte(0);
    out.WriteLittleEndian32(static_cast<uint32_t>(StartTime));
    out.WriteLittleEndian32(static_cast<uint32_t>(EndTime));
}

bool TClipHeader::ReadFrom(TByteReader& in) {
    if (in.Remaining() < Size) {
        in.Skip(in.Remaining());
        return false;
    }
    ContentKind = in.ReadByte();
    in.Skip(3);
    Resolution = static_cast<int32_t>(in.ReadLittleEndian32());
    ListCount = static_cast<int32_t>(in.ReadLittleEndian32());
    Tempo = in.ReadLittleEndian32();
    in.Skip(2);
    const auto signature = in.ReadBytes(4);
    std::copy(signature.begin(), signature.end(), TimeSignature.begin());
    in.Skip(2);
    FromFirstTrack = in.ReadByte();
    in.Skip(3);
    StartTime = static_cast<int32_t>(in.ReadLittleEndian32());
    EndTime = static_cast<int32_t>(in.ReadLittleEndian32());
    return true;
}

TEventList& TClipLists::List(int index) const {
    if (index < 0 || index >= Count()) throw EListError("Clip List Index Out of Range");
    return *lists_[static_cast<size_t>(index)];
}

TEventList& TClipLists::Add() {
    lists_.push_back(std::make_unique<TEventList>(*env_));
    return *lists_.back();
}

void TClipLists::LoadFromClipboard(const TClipboard& clipboard, const std::string& format) {
    if (!clipboard.HasFormat(format)) return;
    const std::vector<uint8_t> payload = clipboard.Get(format);
    LoadFromPayload(payload);
}

void TClipLists::LoadFromPayload(std::span<const uint8_t> payload) {
    Clear();
    TByteReader in(payload);
    if (!Header.ReadFrom(in) || Header.ListCount <= 0) return;
    try {
        TChunkReader reader(*env_);
        for (int i = 0; i < Header.ListCount; ++i)
            ReadTrackChunk(Add(), in, reader);
    } catch (...) {
        FreeAllWithEvents();
        throw;
    }
}

bool TClipLists::ReadClipFile(std::span<const uint8_t> fileBytes) {
    FreeAllWithEvents();
    try {
        TByteReader in(fileBytes);
        const TMidiHeader header = ReadHeader(in);
        if (header.Format != 1)
            throw EMidiReadError("Format " + std::to_string(header.Format) +
                                 " file: Only Type 1 Files allowed");
        Header.Resolution = header.Division;
        TChunkReader reader(*env_);
        for (int i = 0; i < header.TrackCount; ++i)
            ReadTrackChunk(Add(), in, reader);
        return true;
    } catch (const ECadenzoError&) {
        FreeAllWithEvents();
        return false;
    }
}

void TClipLists::Rescale(int resolution) {
    if (lists_.empty() || resolution == Header.Resolution) return;
    for (auto& list : lists_)
        list->RescaleTimes(Header.Resolution, resolution);
    Header.StartTime = RescaleValue(Header.StartTime, Header.Resolution, resolution);
    Header.EndTime = RescaleValue(Header.EndTime, Header.Resolution, resolution);
    Header.Resolution = resolution;
}

void TClipLists::LinkAll() {
    for (auto& list : lists_)
        list->LinkNotes();
}

int TClipLists::CommonChannel(int index) const {
    int channel = -1;
    for (const TTrackEvent* e : List(index)) {
        if (!e->IsChannelMessage()) continue;
        if (channel >= 0 && e->GetChannel() != channel) return -1;
        channel = e->GetChannel();
    }
    return channel;
}

void TClipLists::EnsureTempoAndSignature(int index) {
    TEventList& list = List(index);
    bool hasSignature = false, hasTempo = false;
    for (const TTrackEvent* e : list) {
        if (e->Time != 0) break;
        hasSignature |= e->Category() == catTimeSignature;
        hasTempo |= e->Category() == catTempo;
    }
    if (!hasSignature) list.InsertSorted(new TMetroEvent());
    if (!hasTempo) list.InsertSorted(new TTempoEvent());
}

void TClipLists::FreeEvents(int index) {
    cadenzo::FreeEvents(List(index));
}

void TClipLists::FreeAllWithEvents() {
    for (auto& list : lists_)
        cadenzo::FreeEvents(*list);
    Clear();
}

void TClipLists::Clear() {
    lists_.clear();
}

void TClipLists::MoveInto(TEventList& track, int index) {
    TEventList& list = List(index);
    std::vector<TTrackEvent*> items(list.begin(), list.end());
    list.TakeItems({});
    track.TakeItems(std::move(items));
}

}  // namespace cadenzo
