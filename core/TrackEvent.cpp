/*
 * Implements the track events: plain channel messages and the meta, tempo, string, time-signature
 * and system-exclusive kinds, with their copying, their file encoding and their order within a
 * tick. Copies go through the virtual NewOfSameClass and then the virtual Assign, so each class
 * adds its own fields on top of its base's. Every WriteTo shares writeDelta and a running status
 * passed in by the caller, so a track is written by calling WriteTo on each event in time order.
 * MakeTrackSetting and its readers wrap the program's own settings in sequencer-specific meta
 * events.
 */
#include "core/TrackEvent.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/EventArena.h"
#include "core/FileIO.h"

namespace cadenzo {
namespace {

void writeDelta(TByteWriter& out, int32_t time, int32_t& lastTime) {
    // A negative delta cannot be written: as a quantity it would wrap into a huge one.
    if (time < lastTime)
        throw EMidiWriteError("Events Out of Time Order: an event at tick " + std::to_string(time) +
                              " follows one at tick " + std::to_string(lastTime));
    // The unsigned difference is exact once the order check has passed. lastTime advances so that
    // the next event is measured from this one.
    out.WriteVarLen(static_cast<uint32_t>(time) - static_cast<uint32_t>(lastTime));
    lastTime = time;
}

bool hasOneDataByte(uint8_t status) {
    // Program change (0xC0..0xCF) and channel pressure (0xD0..0xDF) carry a single data byte.
    return status >= 0xC0 && status <= 0xDF;
}

}  // namespace

// --- TTrackEvent --------------------------------------------------------------------------

void TTrackEvent::operator delete(TTrackEvent* event, std::destroying_delete_t) {
    if (!event) return;
    // The block class is read before the destructor runs, since the object may not be read
    // afterwards. It decides whether the memory goes back to the event arena or to the global
    // heap.
    const unsigned blockClass = event->blockClass();
    event->~TTrackEvent();
    if (blockClass)
        TEventArena::Release(event, blockClass);
    else
        ::operator delete(event);
}

std::unique_ptr<TTrackEvent> TTrackEvent::Create(int32_t time, uint8_t status, uint8_t data1,
                                                 uint8_t data2) {
    return std::make_unique<TTrackEvent>(time, status, data1, data2);
}

std::unique_ptr<TTrackEvent> TTrackEvent::CreatePacked(int32_t time, uint32_t packed) {
    auto event = Create(time, static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                        static_cast<uint8_t>(packed >> 16));
    // Packed layout: status in byte 0, data 1 in byte 1, data 2 in byte 2, and the spare byte in
    // byte 3.
    event->Spare = static_cast<uint8_t>(packed >> 24);
    return event;
}

std::unique_ptr<TTrackEvent> TTrackEvent::Clone(const TTrackEvent& event) {
    // The virtual pair creates an object of the source's own class, and Assign then fills in that
    // class's fields as well.
    auto copy = event.NewOfSameClass();
    copy->Assign(event);
    return copy;
}

std::unique_ptr<TTrackEvent> TTrackEvent::NewOfSameClass() const {
    return std::make_unique<TTrackEvent>();
}

void TTrackEvent::SetChannel(int channel) {
    Status = static_cast<uint8_t>((Status & 0xF0) | (channel & 0x0F));
}

int TTrackEvent::GetChannel() const {
    return Status & 0x0F;
}

void TTrackEvent::Assign(const TTrackEvent& source) {
    Time = source.Time;
    // A pass's marks belong to the event marked, not to its copies.
    Flags = static_cast<uint8_t>(source.Flags & ~(efPassMark | efOuterPassMark));
    Port = source.Port;
    Status = source.Status;
    Data1 = source.Data1;
    Data2 = source.Data2;
    Spare = source.Spare;
    // The copy shares the source's links; an Assign override may clear them.
    SetRingNext(source.RingNext());
    SetPartner(source.Partner());
}

void TTrackEvent::WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t& runningStatus,
                          const TMidiEnvironment&) const {
    writeDelta(out, Time, lastTime);
    // Running status: the status byte is written only when it differs from the last one written,
    // and the caller's runningStatus carries it from event to event.
    if (Status != runningStatus) out.WriteByte(Status);
    runningStatus = Status;
    out.WriteByte(Data1);
    // Only messages outside the one-data-byte range get a second data byte.
    if (!hasOneDataByte(Status)) out.WriteByte(Data2);
}

TDelayType TTrackEvent::DelayClass(const TMidiEnvironment& env) const {
    int kind;
    // Events that ControlIndex does not recognise as a control get no delay class.
    return ControlIndex(kind) ? env.ControlDelays[kind] : dlnone;
}

std::string TTrackEvent::ChannelText(const TMidiEnvironment& env) const {
    // Meta and system-exclusive events have no channel, so their text is empty.
    if (!IsChannelMessage()) return {};
    return env.Display.ChannelText(GetChannel());
}

std::string TTrackEvent::DebugText(const TMidiEnvironment& env) const {
    return std::to_string(Time) + " " + Description(env) + " Ref:" + std::to_string(RefCount()) +
           " P" + std::to_string(Port);
}

bool TTrackEvent::IsEndOfTrack() const {
    return IsMeta() && static_cast<const TMetaEvent*>(this)->MetaType == mtEndOfTrack;
}

// 0 is a sounding note-on, 1 a note-off, 2 a note-on with velocity 0, 3 key pressure, 4 controller
// 84 and 5 anything else.
int TTrackEvent::NoteClass() const {
    switch (Status & 0xF0) {
        case 0x80:
            return 1;
        case 0x90:
            return Data2 > 0 ? 0 : 2;
        case 0xA0:
            return 3;
        case 0xB0:
            return Data1 == 84 ? 4 : 5;
        default:
            return 5;
    }
}

int TTrackEvent::GetControlValue() const {
    int kind;
    if (!ControlIndex(kind)) return Data2;
    // Pitch bend is 14 bits with Data1 as the low seven. Example: Data1 0 and Data2 64 give 8192,
    // the value ValueCenter returns.
    if (kind == ckPitchBend) return Data2 * 128 + Data1;
    // A control kind's ValueByte chooses which data byte holds its value.
    return ControlKindInfo(kind).ValueByte == 1 ? Data1 : Data2;
}

void TTrackEvent::SetControlValue(int value) {
    int kind;
    if (!ControlIndex(kind)) {
        Data2 = static_cast<uint8_t>(value);
    } else if (kind == ckPitchBend) {
        // The mirror of GetControlValue: 8192 splits into Data1 0 and Data2 64. Bits above 14 are
        // dropped.
        Data1 = static_cast<uint8_t>(value & 0x7F);
        Data2 = static_cast<uint8_t>((value >> 7) & 0x7F);
    } else if (ControlKindInfo(kind).ValueByte == 1) {
        Data1 = static_cast<uint8_t>(value);
    } else {
        Data2 = static_cast<uint8_t>(value);
    }
}

int TTrackEvent::ValueRange() const {
    if ((Status & 0xF0) == 0xE0) return 16384;
    // Controller 126 has 17 values centred on 8; all other non-bend values span 0..127 with centre
    // 64.
    if ((Status & 0xF0) == 0xB0 && Data1 == 126) return 17;
    return 128;
}

int TTrackEvent::ValueCenter() const {
    if ((Status & 0xF0) == 0xE0) return 8192;
    if ((Status & 0xF0) == 0xB0 && Data1 == 126) return 8;
    return 64;
}

TEventCategory TTrackEvent::systemCategory() const {
    if (IsMeta()) {
        switch (static_cast<const TMetaEvent*>(this)->MetaType) {
            case mtTimeSignature:
                return catTimeSignature;
            case mtTempo:
                return catTempo;
            case mtSequenceNumber:
            case mtCopyright:
            case mtTrackName:
            case mtInstrument:
            case mtProgramName:
                return catHeaderText;
            case mtDeviceName:
            case mtPort:
                return catPortBinding;
            case mtChannelPrefix:
                return catChannelPrefix;
            case mtEndOfTrack:
                return catEndOfTrack;
            default:
                return catOther;
        }
    }
    // Channel messages and any meta type not listed fall into catOther.
    return IsSysEx() ? catSysEx : catOther;
}

int32_t TTrackEvent::NoteStart() const {
    if (IsNoteOn()) return Time;
    // The chain runs from the note-on through its key pressure to its note-off; guard
    // against a ring or a broken chain by never walking further than a note could reach.
    int steps = 0;
    // The walk stops at the end of the chain, on coming back to this event, or after 65536 steps,
    // so a ring or a damaged chain cannot loop forever.
    for (const TTrackEvent* e = RingNext(); e && e != this && steps < 1 << 16;
         e = e->RingNext(), ++steps)
        if (e->IsNoteOn()) return e->Time;
    const TTrackEvent* partner = Partner();
    // With no note-on reachable along RingNext, a note-off falls back to its partner. Anything
    // else counts as starting at its own time.
    if (partner && partner->IsNoteOn() && IsNoteOff()) return partner->Time;
    return Time;
}

void TTrackEvent::tooManyReferences() {
    throw ECadenzoError("Internal Error - too many references to one event");
}

void TTrackEvent::unlinkableAddress() {
    // Never seen on the systems the program runs on; a link cut short would lead elsewhere.
    std::fputs("Internal Error - an event lies beyond the addresses its links can hold\n", stderr);
    std::abort();
}

int TTrackEvent::DecRef() {
    assert(references_ > 0);
    // In builds without assertions, an extra release stays at zero instead of wrapping.
    if (references_ > 0) --references_;
    return references_;
}

void TTrackEvent::SetRefCount(int count) {
    // The count is clamped into the uint16_t field, 0..65535.
    references_ = static_cast<uint16_t>(std::clamp(count, 0, 0xFFFF));
}

// --- TMetaEvent ---------------------------------------------------------------------------

std::unique_ptr<TTrackEvent> TMetaEvent::NewOfSameClass() const {
    return std::make_unique<TMetaEvent>();
}

void TMetaEvent::Assign(const TTrackEvent& source) {
    TTrackEvent::Assign(source);
    if (source.IsMeta()) {
        const auto& meta = static_cast<const TMetaEvent&>(source);
        MetaType = meta.MetaType;
        MetaLength = meta.MetaLength;
        MetaChannel = meta.MetaChannel;
        // Meta data is copied only from a meta source; from a plain event, only the base fields
        // change.
        std::memcpy(MetaData, meta.MetaData, sizeof MetaData);
    }
}

void TMetaEvent::WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t&,
                         const TMidiEnvironment&) const {
    writeDelta(out, Time, lastTime);
    out.WriteByte(0xFF);
    out.WriteByte(MetaType);
    // At most five data bytes are held. They are stored reversed, so they are written from the
    // highest index down to restore the file's order.
    const int length = MetaLength < 5 ? MetaLength : 5;
    out.WriteVarLen(static_cast<uint32_t>(length));
    for (int i = length - 1; i >= 0; --i)
        out.WriteByte(MetaData[i]);
}

bool TMetaEvent::IsMarked() const {
    // Channel-prefix and port meta events always count as marked.
    return TTrackEvent::IsMarked() || MetaType == mtChannelPrefix || MetaType == mtPort;
}

uint32_t TMetaEvent::MetaValue() const {
    // Because of the reversed storage this reads the file's big-endian bytes. Example: tempo bytes
    // 07 A1 20 are stored as MetaData[0] = 20, [1] = A1, [2] = 07 and read as 0x07A120 = 500000.
    return MetaData[0] | (uint32_t{MetaData[1]} << 8) | (uint32_t{MetaData[2]} << 16) |
           (uint32_t{MetaData[3]} << 24);
}

void TMetaEvent::SetMetaValue(uint32_t value) {
    for (int i = 0; i < 4; ++i)
        MetaData[i] = static_cast<uint8_t>(value >> (8 * i));
}

void TMetaEvent::SetFileData(std::span<const uint8_t> bytes) {
    // Bytes past the fifth are dropped, and MetaLength records how many were kept.
    std::memset(MetaData, 0, sizeof MetaData);
    const size_t n = bytes.size() < 5 ? bytes.size() : 5;
    for (size_t i = 0; i < n; ++i)
        MetaData[n - 1 - i] = bytes[i];
    MetaLength = static_cast<uint8_t>(n);
}

void TMetaEvent::SetPort(int port) {
    Port = static_cast<uint8_t>(port);
    // For device-name and port events, the port number is also stored as the meta value, which
    // DeviceNameText reads back.
    if (MetaType == mtDeviceName || MetaType == mtPort) SetMetaValue(static_cast<uint32_t>(port));
}

// --- TTempoEvent --------------------------------------------------------------------------

TTempoEvent::TTempoEvent() {
    MetaType = mtTempo;
    MetaLength = 3;
    // 500000 microseconds per quarter is 120 beats per minute.
    SetMicrosecondsPerQuarter(500000);
}

std::unique_ptr<TTrackEvent> TTempoEvent::NewOfSameClass() const {
    return std::make_unique<TTempoEvent>();
}

void TTempoEvent::Assign(const TTrackEvent& source) {
    TMetaEvent::Assign(source);
    if (auto tempo = dynamic_cast<const TTempoEvent*>(&source)) {
        TicksPerMs = tempo->TicksPerMs;
        SecondsPerTick = tempo->SecondsPerTick;
    }
}

std::string TTempoEvent::EditText() const {
    char buffer[32];
    const uint32_t us = MicrosecondsPerQuarter();
    // A tempo of zero shows 0 instead of dividing by zero.
    std::snprintf(buffer, sizeof buffer, "%.4g", us ? 60000000.0 / us : 0.0);
    return buffer;
}

int TTempoEvent::GetBPM() const {
    const uint32_t us = MicrosecondsPerQuarter();
    return us ? static_cast<int>(std::lround(60000000.0 / us)) : 0;
}

void TTempoEvent::SetBPM(double bpm) {
    // Non-positive tempos are ignored. Example: 120 gives 60000000 / 120 = 500000.
    if (bpm > 0) SetMicrosecondsPerQuarter(static_cast<uint32_t>(std::lround(60000000.0 / bpm)));
}

void TTempoEvent::SetTempoScale(double scale) {
    const double us = MicrosecondsPerQuarter();
    // Example: scale 480000 at 500000 microseconds per quarter gives TicksPerMs 0.96 and
    // SecondsPerTick about 0.00104. A zero tempo or scale gives zero.
    TicksPerMs = us > 0 ? scale / us : 0;
    SecondsPerTick = scale > 0 ? us / (scale * 1000.0) : 0;
}

// --- TStringEvent -------------------------------------------------------------------------

std::unique_ptr<TTrackEvent> TStringEvent::NewOfSameClass() const {
    return std::make_unique<TStringEvent>();
}

std::unique_ptr<TStringEvent> TStringEvent::CreateDeviceName(int port,
                                                             const TMidiEnvironment& env) {
    // An unknown port gives no event at all.
    if (!env.Ports->PortExists(port)) return nullptr;
    auto event = std::make_unique<TStringEvent>(mtDeviceName, env.Ports->PortDisplayName(port));
    event->SetPort(port);
    return event;
}

void TStringEvent::Assign(const TTrackEvent& source) {
    TMetaEvent::Assign(source);
    if (auto text = dynamic_cast<const TStringEvent*>(&source)) Text = text->Text;
}

std::string TStringEvent::DeviceNameText(const TMidiEnvironment& env) const {
    const int port = static_cast<int>(MetaValue());
    // For an unknown port, the stored text stands. Otherwise WritePortNumbers chooses between the
    // number and the port's current display name.
    if (!env.Ports->PortExists(port)) return Text;
    return env.WritePortNumbers ? std::to_string(port) : env.Ports->PortDisplayName(port);
}

void TStringEvent::WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t&,
                           const TMidiEnvironment& env) const {
    writeDelta(out, Time, lastTime);
    out.WriteByte(0xFF);
    out.WriteByte(MetaType);
    // A device name's text is worked out from the environment at the time of writing, not taken
    // from Text.
    const std::string& text = MetaType == mtDeviceName ? DeviceNameText(env) : Text;
    out.WriteVarLen(static_cast<uint32_t>(text.size()));
    out.WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// --- TMetroEvent --------------------------------------------------------------------------

TMetroEvent::TMetroEvent() {
    MetaType = mtTimeSignature;
    MetaLength = 4;
    SetNumerator(4);
    SetDenominator(4);
    SetClocksPerClick(24);
    // In the reversed storage, MetaData[3] is the numerator and [2] the denominator's power of
    // two, which is how TimeSignatureText reads them; [0] is the last byte of the file's time
    // signature.
    MetaData[0] = 8;
}

std::unique_ptr<TTrackEvent> TMetroEvent::NewOfSameClass() const {
    return std::make_unique<TMetroEvent>();
}

void TMetroEvent::Assign(const TTrackEvent& source) {
    TMetaEvent::Assign(source);
    if (auto metro = dynamic_cast<const TMetroEvent*>(&source)) {
        ClickTicks = metro->ClickTicks;
        MeasureTicks = metro->MeasureTicks;
        BeatTicks = metro->BeatTicks;
        Denominator = metro->Denominator;
        StartMeasure = metro->StartMeasure;
        StartBeat = metro->StartBeat;
        StartTick = metro->StartTick;
        Incomplete = metro->Incomplete;
    }
}

std::string TMetroEvent::EditText() const {
    return TimeSignatureText(*this);
}

int32_t TMetroEvent::NoteValue() const {
    return NoteValueOfPower(DenominatorPower());
}

int32_t NoteValueOfPower(int power) {
    // The power is capped at 30 so that the shift stays within int32_t.
    return int32_t{1} << (power < 30 ? power : 30);
}

std::string TimeSignatureText(const TMetaEvent& event) {
    return std::to_string(event.MetaData[3]) + "/" +
           std::to_string(NoteValueOfPower(event.MetaData[2]));
}

void TMetroEvent::SetDenominator(int n) {
    int power = 0;
    while (power < 7 && (1 << power) < n)
        ++power;
    MetaData[2] = static_cast<uint8_t>(power);
    Denominator = 1 << power;
    holdAllFourBytes();
}

void TMetroEvent::Recompute(int ticksPerQuarter) {
    // A signature without a numerator (a file's short one) counts as four beats; its stored
    // bytes stay as read until an edit sets them.
    if (Numerator() == 0) MetaData[3] = 4;
    Denominator = NoteValue();
    // Example: 480 ticks per quarter in 6/8 with 36 clocks per click gives ClickTicks 720,
    // BeatTicks 480 * 4 / 8 = 240 and MeasureTicks 1440.
    ClickTicks = ticksPerQuarter * ClocksPerClick() / 24;
    BeatTicks = ticksPerQuarter * 4 / Denominator;
    // A very short beat, such as 128ths at 24 ticks per quarter (0.75 tick), would be 0 and break
    // the divisions in AddToPosition.
    if (BeatTicks < 1) BeatTicks = 1;
    MeasureTicks = BeatTicks * Numerator();
}

void TMetroEvent::AddToPosition(TMusicalPosition& position, int32_t ticks) const {
    // Carries ticks into beats and beats into measures. Example: 240-tick beats in 6/8, with
    // measure 2 beat 5 tick 200 plus 100 ticks, give measure 3 beat 0 tick 60.
    position.Tick += ticks;
    if (BeatTicks > 0) {
        position.Beat += position.Tick / BeatTicks;
        position.Tick %= BeatTicks;
    }
    const int numerator = Numerator() ? Numerator() : 4;
    position.Measure += position.Beat / numerator;
    position.Beat %= numerator;
}

int TMetroEvent::ComparePosition(const TMusicalPosition& position) const {
    auto compare = [](int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; };
    // Compares measure, then beat, then tick: -1 when the position lies before this signature's
    // start, 1 after it, 0 at it.
    if (int c = compare(position.Measure, StartMeasure)) return c;
    if (int c = compare(position.Beat, StartBeat)) return c;
    return compare(position.Tick, StartTick);
}

// --- TSysExEvent --------------------------------------------------------------------------

TSysExEvent::TSysExEvent() {
    Status = 0xF0;
    // SysExData always begins with F0, and SysExLength counts the bytes after it.
    SetSize(0);
}

TSysExEvent::TSysExEvent(std::span<const uint8_t> bytes, int32_t time) {
    Status = 0xF0;
    Time = time;
    SetData(bytes);
}

TSysExEvent::~TSysExEvent() {
    FreeData();
}

std::unique_ptr<TTrackEvent> TSysExEvent::NewOfSameClass() const {
    return std::make_unique<TSysExEvent>();
}

namespace {
const TSysExEvent& sharedTemplate(std::initializer_list<uint8_t> bytes) {
    // Built once and never freed: the buffer is marked shared so that no copy or assignment
    // ever frees it.
    auto* event = new TSysExEvent(std::span<const uint8_t>(bytes.begin(), bytes.size()));
    // Marking the data as shared makes FreeData leave the buffer alone.
    event->SharedData = 1;
    return *event;
}
}  // namespace

const TSysExEvent& TSysExEvent::GMReset() {
    static const TSysExEvent& e = sharedTemplate({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    return e;
}

const TSysExEvent& TSysExEvent::GSReset() {
    static const TSysExEvent& e =
        sharedTemplate({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    return e;
}

const TSysExEvent& TSysExEvent::XGSystemOn() {
    static const TSysExEvent& e =
        sharedTemplate({0xF0, 0x43, 0x1F, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    return e;
}

void TSysExEvent::adopt(uint8_t* data, int32_t length) {
    // The old buffer is released first, and the adopted one is owned from then on.
    FreeData();
    SysExData = data;
    SysExLength = length;
    SharedData = 0;
}

void TSysExEvent::FreeData() {
    // A shared buffer belongs to a template and is only forgotten, not deleted.
    if (!SharedData) delete[] SysExData;
    SysExData = nullptr;
    SysExLength = 0;
}

void TSysExEvent::SetData(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        SetSize(0);
        return;
    }
    auto* data = new uint8_t[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    // The first byte is forced to F0 whatever the input held. The length excludes it, so six bytes
    // give SysExLength 5.
    data[0] = 0xF0;
    adopt(data, static_cast<int32_t>(bytes.size() - 1));
}

void TSysExEvent::SetSize(int n) {
    if (n < 0) n = 0;
    // n + 1 zeroed bytes: the F0 followed by n zero data bytes.
    auto* data = new uint8_t[static_cast<size_t>(n) + 1]();
    data[0] = 0xF0;
    adopt(data, n);
}

void TSysExEvent::Assign(const TTrackEvent& source) {
    TTrackEvent::Assign(source);
    Status = 0xF0;
    // The base Assign copied the source's links and status; a system-exclusive event keeps
    // neither.
    ClearLinks();
    if (source.IsSysEx()) {
        const auto& other = static_cast<const TSysExEvent&>(source);
        // Assigning to itself is skipped because SetData would free the buffer it copies from.
        if (&other != this) SetData(other.Bytes());
    }
}

void TSysExEvent::WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t& runningStatus,
                          const TMidiEnvironment&) const {
    writeDelta(out, Time, lastTime);
    out.WriteByte(0xF0);
    // The status is reset so that a following channel message writes its status byte again.
    runningStatus = 0xF0;
    out.WriteVarLen(static_cast<uint32_t>(SysExLength));
    // The bytes after F0 are written, including a closing F7 when present.
    out.WriteBytes(Bytes().subspan(1));
}

TDelayType TSysExEvent::DelayClass(const TMidiEnvironment& env) const {
    if (IsGMReset()) return dlgmreset;
    if (IsDeviceReset(env)) return dldevicereset;
    // Messages of 20 bytes or more after F0 get the long delay class.
    return SysExLength >= 20 ? dlsysexlong : dlsysexshort;
}

bool TSysExEvent::MatchesTemplate(std::span<const uint8_t> bytes) const {
    if (bytes.size() != static_cast<size_t>(SysExLength) + 1) return false;
    // Byte 2 is left out of the comparison, so messages that differ only there match.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (i != 2 && bytes[i] != SysExData[i]) return false;
    return true;
}

bool TSysExEvent::MatchesMasked(std::span<const uint8_t> templ, std::span<const uint8_t> mask,
                                int count) const {
    if (count > SysExLength + 1 || count > static_cast<int>(templ.size())) return false;
    for (int i = 0; i < count; ++i) {
        // Bit i % 8 of mask byte i / 8 marks byte i as ignored. Only the first 104 bytes can be
        // masked, and bytes beyond the mask are always compared.
        const bool skipped =
            i < 104 && static_cast<size_t>(i / 8) < mask.size() && ((mask[i / 8] >> (i % 8)) & 1);
        if (!skipped && templ[i] != SysExData[i]) return false;
    }
    return true;
}

bool TSysExEvent::IsDeviceReset(const TMidiEnvironment& env) const {
    const TSysExEvent* reset = env.Ports->PortResetMessage(Port);
    if (!reset) return false;
    // A port reset that is one of the three standard messages matches with byte 2 ignored; any
    // other reset must match exactly.
    if (reset->MatchesTemplate(GMReset()) || reset->MatchesTemplate(GSReset()) ||
        reset->MatchesTemplate(XGSystemOn()))
        return MatchesTemplate(*reset);
    return SameData(*reset);
}

bool TSysExEvent::IsXGBulkDump() const {
    return ManufacturerID() == 0x43 && SysExLength > 10 &&
           SysExLength == ByteAt(4) * 128 + ByteAt(5) + 10;
}

void TSysExEvent::SetVoiceNumber(int voice) {
    // Index 7 exists once SysExLength is at least 7, because the buffer holds SysExLength + 1
    // bytes.
    if (SysExLength >= 7) SysExData[7] = static_cast<uint8_t>(voice);
}

bool TSysExEvent::IsComplete() const {
    // At least two bytes after F0, the last of them F7.
    return SysExLength > 1 && SysExData[0] == 0xF0 && SysExData[SysExLength] == 0xF7;
}

bool TSysExEvent::SameData(const TSysExEvent& other) const {
    // Compares the F0 and every byte after it.
    return SysExLength == other.SysExLength &&
           std::memcmp(SysExData, other.SysExData, static_cast<size_t>(SysExLength) + 1) == 0;
}

void TSysExEvent::SaveToFile(const std::string& path) const {
    const auto bytes = Bytes();
    WriteFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void TSysExEvent::LoadFromFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // An empty file, or one that does not start with F0, is refused before anything changes.
    if (bytes.empty() || bytes[0] != 0xF0)
        throw ECadenzoError("\"" + path +
                            "\" is not a system-exclusive file (it must begin with F0)");
    SetData(bytes);
}

// --- ordering -----------------------------------------------------------------------------

int SysExRank(const TSysExEvent& event, const TMidiEnvironment& env) {
    // Lower ranks sort earlier within a tick: GM reset, GS reset, XG system on, the port's own
    // reset, then everything else.
    if (event.IsGMReset()) return 0;
    if (event.IsGSReset()) return 1;
    if (event.IsXGSystemOn()) return 2;
    if (event.IsDeviceReset(env)) return 3;
    return 4;
}

namespace {

// Meta events first, then system exclusive, then channel messages.
int kindOrder(const TTrackEvent& e) {
    switch (e.Kind()) {
        case ekMeta:
            return 0;
        case ekSysEx:
            return 1;
        default:
            return 2;
    }
}

// Controls by their kind's priority; every control before every note; note-offs before
// note-ons so that a re-struck key is released before it sounds again.
int channelPriority(const TTrackEvent& e) {
    int kind;
    // A control sorts by its kind's SortPriority. Note-offs (199) come just before note-ons (200),
    // and any other channel message (255) comes last.
    if (e.ControlIndex(kind)) return ControlKindInfo(kind).SortPriority;
    if (e.IsNoteOff()) return 199;
    if (e.IsNoteOn()) return 200;
    return 255;
}

bool channelMessageSortsAfter(const TTrackEvent& a, const TTrackEvent& b) {
    const int channelA = a.Status & 0x0F, channelB = b.Status & 0x0F;
    // Lower channels come first.
    if (channelA != channelB) return channelA > channelB;
    const int priorityA = channelPriority(a), priorityB = channelPriority(b);
    // Two note-offs, or two note-ons, are ordered by when their notes began.
    if (priorityA == priorityB && (priorityA == 199 || priorityA == 200)) {
        // Overlapping notes of one key: the note that began earlier ends first.
        return a.NoteStart() > b.NoteStart();
    }
    return priorityA > priorityB;
}

bool sysExSortsAfter(const TSysExEvent& a, const TSysExEvent& b, const TMidiEnvironment& env) {
    const int rankA = SysExRank(a, env), rankB = SysExRank(b, env);
    if (rankA != rankB) return rankA > rankB;
    // Apart from two XG messages, equal ranks keep no order between them.
    if (!a.IsYamahaXG() || !b.IsYamahaXG()) return false;
    // XG messages at one tick go in address order, so that a block is sent lowest first.
    const int n = a.SysExLength < b.SysExLength ? a.SysExLength : b.SysExLength;
    // Compares from the byte after F0 over the shorter length, skipping byte 2 as the template
    // matching does.
    for (int i = 1; i <= n; ++i) {
        if (i == 2) continue;
        if (a.SysExData[i] != b.SysExData[i]) return a.SysExData[i] > b.SysExData[i];
    }
    return false;
}

bool metaSortsAfter(const TMetaEvent& a, const TMetaEvent& b) {
    // End of track goes after every other meta event; the rest sort by ascending meta type.
    if (a.MetaType == mtEndOfTrack) return b.MetaType != mtEndOfTrack;
    if (b.MetaType == mtEndOfTrack) return false;
    return a.MetaType > b.MetaType;
}

}  // namespace

bool SortsAfter(const TTrackEvent& a, const TTrackEvent& b, const TMidiEnvironment& env) {
    // True when a belongs after b. Time decides first, then meta before system exclusive before
    // channel messages, with end of track last of all.
    if (a.Time != b.Time) return a.Time > b.Time;
    const int kindA = kindOrder(a), kindB = kindOrder(b);
    if (kindA != kindB) {
        if (a.IsEndOfTrack()) return true;
        if (b.IsEndOfTrack()) return false;
        return kindA > kindB;
    }
    switch (a.Kind()) {
        case ekMeta:
            return metaSortsAfter(static_cast<const TMetaEvent&>(a),
                                  static_cast<const TMetaEvent&>(b));
        case ekSysEx:
            return sysExSortsAfter(static_cast<const TSysExEvent&>(a),
                                   static_cast<const TSysExEvent&>(b), env);
        default:
            return channelMessageSortsAfter(a, b);
    }
}

// --- the suite's own track settings -------------------------------------------------------

std::unique_ptr<TStringEvent> MakeTrackSetting(TTrackSettingKind kind,
                                               std::span<const uint8_t> payload) {
    // Three header bytes, the third being the setting's kind, followed by the payload.
    std::string text = {'\x02', '\x9A', static_cast<char>(kind)};
    text.append(reinterpret_cast<const char*>(payload.data()), payload.size());
    return std::make_unique<TStringEvent>(mtSequencerSpecific, std::move(text));
}

bool IsTrackSetting(const TTrackEvent& event) {
    if (!event.IsMeta()) return false;
    const auto& meta = static_cast<const TMetaEvent&>(event);
    if (meta.MetaType != mtSequencerSpecific) return false;
    const auto* text = dynamic_cast<const TStringEvent*>(&meta);
    // More than three bytes are required, so a setting with an empty payload is not recognised.
    return text && text->Text.size() > 3 && static_cast<uint8_t>(text->Text[0]) == 0x02 &&
           static_cast<uint8_t>(text->Text[1]) == 0x9A;
}

bool ReadTrackSetting(const TTrackEvent& event, TTrackSettingKind kind, std::string_view& payload) {
    if (!IsTrackSetting(event)) return false;
    const std::string& text = static_cast<const TStringEvent&>(event).Text;
    // The kind byte must match as well as the header.
    if (static_cast<uint8_t>(text[2]) != kind) return false;
    payload = std::string_view(text).substr(3);
    return true;
}

std::unique_ptr<TStringEvent> MakeTrackValue(uint16_t value) {
    // The 16-bit value is stored high byte first. Example: 960 becomes 03 C0.
    const uint8_t payload[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return MakeTrackSetting(tsResolution, payload);
}

bool ReadTrackValue(const TTrackEvent& event, uint16_t& value) {
    std::string_view payload;
    // A payload shorter than two bytes is refused; any extra bytes are ignored.
    if (!ReadTrackSetting(event, tsResolution, payload) || payload.size() < 2) return false;
    value = static_cast<uint16_t>((static_cast<uint8_t>(payload[0]) << 8) |
                                  static_cast<uint8_t>(payload[1]));
    return true;
}

}  // namespace cadenzo
