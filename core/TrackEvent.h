#pragma once
// One piece of MIDI data held in memory: a channel message, a meta event or a system-exclusive
// message, with its absolute time in ticks. Events have identity: the lists that hold them
// share them by pointer and count their holders; the list that drops the last reference frees
// the event. A note is two events, its note-on and its note-off,
// which note linking ties together through RingNext and Partner (links that never own). A
// channel event takes 32 bytes: its virtual table, time, flags, port, count of holders and
// message, and its two links packed into three words.

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "core/MidiEnvironment.h"

namespace cadenzo {

class TByteWriter;

enum TEventKind : uint8_t { ekChannelMessage = 0, ekSysEx = 1, ekMeta = 2 };

// Bits of TTrackEvent::Flags.
enum TEventFlag : uint8_t {
    efSelected = 0x08,
    efDisabled = 0x10,  // system exclusive switched off in the system-exclusive page
    efMarked = 0x20,    // set by the time-signature check
    efRowMark = 0x80,   // picked for copying in the event and system-exclusive lists
    // Marks of one pass over events (TPassMarks), never left set after it: one for a pass, one
    // for a pass that encloses another.
    efPassMark = 0x40,
    efOuterPassMark = 0x04,
};

// Event categories, the groups that filters and editors work on.
enum TEventCategory : uint8_t {
    catNotes = 0,
    catTimeSignature = 1,
    catTempo = 2,
    catSysEx = 3,
    catHeaderText = 4,
    catControls = 5,
    catParameterNumbers = 6,
    catPortBinding = 7,
    catChannelPrefix = 8,
    catEndOfTrack = 9,
    catOther = 10,
};

// Meta event types with a meaning of their own.
enum : uint8_t {
    mtSequenceNumber = 0x00,
    mtText = 0x01,
    mtCopyright = 0x02,
    mtTrackName = 0x03,
    mtInstrument = 0x04,
    mtLyric = 0x05,
    mtMarker = 0x06,
    mtCuePoint = 0x07,
    mtProgramName = 0x08,
    mtDeviceName = 0x09,
    mtChannelPrefix = 0x20,
    mtPort = 0x21,
    mtEndOfTrack = 0x2F,
    mtTempo = 0x51,
    mtSmpteOffset = 0x54,
    mtTimeSignature = 0x58,
    mtKeySignature = 0x59,
    mtSequencerSpecific = 0x7F,
};

// The base class is also the concrete class of every channel message (status 80-EF hex).
class TTrackEvent {
public:
    int32_t Time = 0;  // ticks from the start of the song
    uint8_t Flags = 0;
    uint8_t Port = 0;  // index of the output port the event goes to
    // Status, Data1, Data2 and a spare zero byte form the packed short message.
    uint8_t Status = 0;
    uint8_t Data1 = 0;
    uint8_t Data2 = 0;  // 0 for messages with one data byte (C0-DF hex)
    uint8_t Spare = 0;

private:
    friend class TEventArena;

    // Lists and undo records holding the event. Sixteen bits, in what would be padding: an
    // event moved back and forth is held by a record for each move while the history lasts.
    uint16_t references_ = 0;
    // The two links, each the address of the event it leads to in 8-byte units (events are
    // 8-byte aligned) and 0 for none: 45 bits, which hold every address of a 48-bit user
    // address space (the most the system gives a process unless it asks for more). The low 32
    // bits of each have a word of their own; the third word holds the 13 high bits of both and
    // the size class of the arena block the event lies in (TEventArena; 0 for an event of its
    // own heap allocation). So a channel event takes 32 bytes where two pointers and a block
    // offset made it 40.
    uint32_t ringNextLow_ = 0;
    uint32_t partnerLow_ = 0;
    uint32_t high_ = 0;

public:
    TTrackEvent() = default;
    TTrackEvent(int32_t time, uint8_t status, uint8_t data1, uint8_t data2)
        : Time(time), Status(status), Data1(data1), Data2(data2) {}
    TTrackEvent(const TTrackEvent&) = delete;
    TTrackEvent& operator=(const TTrackEvent&) = delete;
    virtual ~TTrackEvent() = default;
    // Every event is freed through this, whoever made it: an event of an arena's block gives
    // its room back to the block (TEventArena), any other goes back to the heap.
    static void operator delete(TTrackEvent* event, std::destroying_delete_t);

    static std::unique_ptr<TTrackEvent> Create(int32_t time, uint8_t status, uint8_t data1,
                                               uint8_t data2);
    // packed: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
    static std::unique_ptr<TTrackEvent> CreatePacked(int32_t time, uint32_t packed);
    // A new object of the same concrete class holding a copy of everything but the count.
    static std::unique_ptr<TTrackEvent> Clone(const TTrackEvent& event);

    // --- virtual operations ---------------------------------------------------------------
    // channel is 0-based.
    virtual void SetChannel(int channel);
    virtual int GetChannel() const;
    // Copies time, flags, port, the message and links, keeping this event's reference count.
    virtual void Assign(const TTrackEvent& source);
    // Writes the delta time from lastTime and the event as a Standard MIDI File would hold it;
    // updates lastTime and the running status.
    virtual void WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t& runningStatus,
                         const TMidiEnvironment& env) const;
    virtual TDelayType DelayClass(const TMidiEnvironment& env) const;
    // Empty for events that are not channel messages.
    virtual std::string ChannelText(const TMidiEnvironment& env) const;
    // The one-line summary of the event lists.
    virtual std::string Description(const TMidiEnvironment& env) const;
    // The time, the description, the reference count and the port, for diagnostics.
    std::string DebugText(const TMidiEnvironment& env) const;

    // --- queries ------------------------------------------------------------------------
    TEventKind Kind() const {
        return Status == 0xFF ? ekMeta : Status == 0xF0 ? ekSysEx : ekChannelMessage;
    }
    bool IsChannelMessage() const { return Status >= 0x80 && Status <= 0xEF; }
    bool IsSysEx() const { return Status == 0xF0; }
    bool IsMeta() const { return Status == 0xFF; }
    // Note messages and key pressure (80-AF hex).
    bool IsNote() const { return Status >= 0x80 && Status <= 0xAF; }
    bool IsNoteOn() const { return (Status & 0xF0) == 0x90 && Data2 > 0; }
    // Note-off 8n, or note-on with velocity 0.
    bool IsNoteOff() const {
        return (Status & 0xF0) == 0x80 || ((Status & 0xF0) == 0x90 && Data2 == 0);
    }
    bool IsEndOfTrack() const;
    // 0 note-on with velocity, 1 note-off 8n, 2 note-on with velocity 0, 3 key pressure,
    // 4 controller 84 (portamento control), 5 anything else.
    int NoteClass() const;
    // The control kind 0..133 of messages A0-EF hex; false for everything else.
    bool ControlIndex(int& kind) const {
        if (Status < 0xA0 || Status > 0xEF) return false;
        kind = (Status & 0xF0) == 0xB0 ? Data1 : (Status >> 4) + 118;
        return true;
    }
    // Pitch bend as 14 bits; controls by their value byte; other events Data2.
    int GetControlValue() const;
    void SetControlValue(int value);
    int ValueRange() const;
    int ValueCenter() const;
    TEventCategory Category() const {
        if (Status >= 0xF0) return systemCategory();
        if (Status < 0x80) return catOther;
        return ChannelCategory(Status, Data1);
    }
    // The category of a channel message: notes for 8n and 9n, parameter numbers for
    // controllers 6, 38 and 96 to 101, controls for the rest. Without branches: the kinds of
    // a song's messages follow no pattern a predictor could learn.
    static TEventCategory ChannelCategory(uint8_t status, uint8_t data1) {
        constexpr uint64_t low = uint64_t{1} << 6 | uint64_t{1} << 38;  // controllers 0..63
        constexpr uint64_t high = uint64_t{0x3F} << (96 - 64);          // controllers 64..127
        const uint64_t word = data1 < 64 ? low : data1 < 128 ? high : 0;
        const bool parameter = (status & 0xF0) == 0xB0 && ((word >> (data1 & 63)) & 1);
        return status <= 0x9F ? catNotes : parameter ? catParameterNumbers : catControls;
    }
    // The time of the note-on that starts this event's note: the event's own time for a
    // note-on, else found through the note chain, else the event's own time.
    int32_t NoteStart() const;
    uint32_t Packed() const {
        return Status | (uint32_t{Data1} << 8) | (uint32_t{Data2} << 16) | (uint32_t{Spare} << 24);
    }
    std::string StatusName() const;
    // The value of a channel message as its description shows it.
    std::string ControlValueText(const TMidiEnvironment& env) const;

    // --- note links (NoteLinking): never owned ----------------------------------------
    // The next event of this note's chain.
    TTrackEvent* RingNext() const { return decodeLink(ringNextLow_, high_ & linkHighMask); }
    // The matching note-off, note-on or pedal release.
    TTrackEvent* Partner() const {
        return decodeLink(partnerLow_, (high_ >> partnerHighShift) & linkHighMask);
    }
    void SetRingNext(const TTrackEvent* event) {
        const uint64_t link = encodeLink(event);
        ringNextLow_ = static_cast<uint32_t>(link);
        high_ = (high_ & ~linkHighMask) | static_cast<uint32_t>(link >> 32);
    }
    void SetPartner(const TTrackEvent* event) {
        const uint64_t link = encodeLink(event);
        partnerLow_ = static_cast<uint32_t>(link);
        high_ = (high_ & ~(linkHighMask << partnerHighShift)) | static_cast<uint32_t>(link >> 32)
                                                                    << partnerHighShift;
    }
    void ClearLinks() {
        ringNextLow_ = partnerLow_ = 0;
        high_ &= ~(linkHighMask | linkHighMask << partnerHighShift);
    }

    // --- flags --------------------------------------------------------------------------
    int RefCount() const { return references_; }
    void IncRef() {
        if (references_ == UINT16_MAX) tooManyReferences();
        ++references_;
    }
    // Returns the new count.
    int DecRef();
    void SetRefCount(int count);
    bool IsSelected() const { return Flags & efSelected; }
    void SetSelected(bool b) { setFlag(efSelected, b); }
    bool IsEnabled() const { return !(Flags & efDisabled); }
    void SetEnabled(bool b) { setFlag(efDisabled, !b); }
    virtual bool IsMarked() const { return Flags & efMarked; }
    void SetMarked(bool b) { setFlag(efMarked, b); }
    bool FlagBit(int bit) const { return bit > 7 || (Flags >> bit) & 1; }

protected:
    virtual std::unique_ptr<TTrackEvent> NewOfSameClass() const;

private:
    static constexpr uint32_t linkHighMask = 0x1FFF;
    static constexpr int partnerHighShift = 13;
    static constexpr int blockClassShift = 26;

    static uint64_t encodeLink(const TTrackEvent* event) {
        const auto address = reinterpret_cast<uintptr_t>(event);
        if (static_cast<uint64_t>(address) >> 48) unlinkableAddress();
        return static_cast<uint64_t>(address) >> 3;
    }
    static TTrackEvent* decodeLink(uint32_t low, uint32_t high) {
        return reinterpret_cast<TTrackEvent*>(
            static_cast<uintptr_t>((uint64_t{high} << 32 | low) << 3));
    }
    unsigned blockClass() const { return high_ >> blockClassShift; }
    void setBlockClass(unsigned blockClass) { high_ |= blockClass << blockClassShift; }

    void setFlag(uint8_t bit, bool on) { Flags = on ? Flags | bit : Flags & ~bit; }
    [[noreturn]] static void tooManyReferences();
    [[noreturn]] static void unlinkableAddress();
    // The category of meta events, system exclusive and the other system statuses.
    TEventCategory systemCategory() const;
};

// Meta events whose data fits five bytes: sequence number, channel prefix, port, end of
// track, SMPTE offset, key signature; base of the other meta classes. The data bytes are
// held last file byte first, so MetaData read as a little-endian integer is the file's
// big-endian value.
class TMetaEvent : public TTrackEvent {
public:
    uint8_t MetaType = 0;
    uint8_t MetaLength = 0;    // number of data bytes
    int16_t MetaChannel = -1;  // the channel the event is shown on; -1: none
    uint8_t MetaData[5] = {};

    TMetaEvent() { Status = 0xFF; }
    explicit TMetaEvent(uint8_t type, int32_t time = 0) : TMetaEvent() {
        MetaType = type;
        Time = time;
    }

    void SetChannel(int channel) override { MetaChannel = static_cast<int16_t>(channel); }
    int GetChannel() const override { return MetaChannel; }
    void Assign(const TTrackEvent& source) override;
    void WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t& runningStatus,
                 const TMidiEnvironment& env) const override;
    TDelayType DelayClass(const TMidiEnvironment&) const override { return dlnone; }
    std::string ChannelText(const TMidiEnvironment&) const override { return {}; }
    std::string Description(const TMidiEnvironment& env) const override;
    bool IsMarked() const override;

    // The raw data as text to show (UTF-8: the texts of text events decoded, see FileText.h).
    virtual std::string DataText(const TMidiEnvironment& env) const;
    // Sets the port; device-name and port events also store it as their value.
    virtual void SetPort(int port);
    // Beats per minute of a tempo ("%.4g"), "n/d" of a time signature; else empty.
    virtual std::string EditText() const { return {}; }

    // MetaData as a little-endian 32-bit value (the first four stored bytes).
    uint32_t MetaValue() const;
    void SetMetaValue(uint32_t value);
    // The data bytes in file order.
    void SetFileData(std::span<const uint8_t> bytes);

protected:
    std::unique_ptr<TTrackEvent> NewOfSameClass() const override;
};

// A tempo change: microseconds per quarter note in three bytes.
class TTempoEvent : public TMetaEvent {
public:
    double TicksPerMs = 0;
    double SecondsPerTick = 0;

    TTempoEvent();
    void Assign(const TTrackEvent& source) override;
    std::string EditText() const override;

    uint32_t MicrosecondsPerQuarter() const { return MetaValue() & 0xFFFFFF; }
    void SetMicrosecondsPerQuarter(uint32_t us) { SetMetaValue(us & 0xFFFFFF); }
    // Rounded to the nearest integer; 0 for a zero tempo value.
    int GetBPM() const;
    void SetBPM(double bpm);
    // scale: the sequence resolution times 1000.
    void SetTempoScale(double scale);

protected:
    std::unique_ptr<TTrackEvent> NewOfSameClass() const override;
};

// Every other meta type (texts, device name, sequencer-specific, unknown types): the data is
// a counted byte string of any length and content. For device-name events the integer in
// MetaData is the port the name was resolved to.
class TStringEvent : public TMetaEvent {
public:
    std::string Text;

    TStringEvent() = default;
    TStringEvent(uint8_t type, std::string text, int32_t time = 0)
        : TMetaEvent(type, time), Text(std::move(text)) {}

    // A device-name event naming the port, or nullptr when the port does not exist.
    static std::unique_ptr<TStringEvent> CreateDeviceName(int port, const TMidiEnvironment& env);

    void Assign(const TTrackEvent& source) override;
    void WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t& runningStatus,
                 const TMidiEnvironment& env) const override;
    std::string DataText(const TMidiEnvironment& env) const override;

    // The text a device-name event is written with: its port's name (or number, when port
    // numbers are written); the text as read when the port does not exist.
    std::string DeviceNameText(const TMidiEnvironment& env) const;

protected:
    std::unique_ptr<TTrackEvent> NewOfSameClass() const override;
};

// A time signature with the measure arithmetic derived from it and the resolution. The four
// stored bytes, top down: numerator, denominator power, MIDI clocks per click, 32nd notes
// per quarter.
class TMetroEvent : public TMetaEvent {
public:
    int32_t ClickTicks = 0;
    int32_t MeasureTicks = 0;
    int32_t BeatTicks = 0;
    int32_t Denominator = 4;  // the note value, 2 to the stored power
    int32_t StartMeasure = 0;
    int32_t StartBeat = 0;
    int32_t StartTick = 0;
    bool Incomplete = false;  // the measure this signature starts is cut short by the next

    TMetroEvent();
    void Assign(const TTrackEvent& source) override;
    std::string EditText() const override;

    uint8_t Numerator() const { return MetaData[3]; }
    uint8_t DenominatorPower() const { return MetaData[2]; }
    uint8_t ClocksPerClick() const { return MetaData[1]; }
    uint8_t ThirtySecondsPerQuarter() const { return MetaData[0]; }
    // A signature set by the program holds all four bytes, also where a file stored fewer
    // (their numerator would not be saved).
    void SetNumerator(int n) {
        MetaData[3] = static_cast<uint8_t>(n);
        holdAllFourBytes();
    }
    void SetClocksPerClick(int n) {
        MetaData[1] = static_cast<uint8_t>(n);
        holdAllFourBytes();
    }
    // n a power of two, 1..128.
    void SetDenominator(int n);
    // The note value of the stored power; powers beyond 30 count as 30.
    int32_t NoteValue() const;

    // Beats and measures are at least one tick long, whatever the resolution.
    void Recompute(int ticksPerQuarter);
    // The signature bytes as one value (numerator, power, clocks, 32nds).
    uint32_t SignatureBytes() const { return MetaValue(); }
    TMusicalPosition StartPosition() const { return {StartMeasure, StartBeat, StartTick}; }
    void SetStartPosition(const TMusicalPosition& p) {
        StartMeasure = p.Measure;
        StartBeat = p.Beat;
        StartTick = p.Tick;
    }
    // Adds ticks to a position, carrying into beats and measures by this signature.
    void AddToPosition(TMusicalPosition& position, int32_t ticks) const;
    // -1, 0 or 1 as the position lies before, at or after this signature's start.
    int ComparePosition(const TMusicalPosition& position) const;

private:
    void holdAllFourBytes() {
        if (MetaLength < 4) MetaLength = 4;
    }

protected:
    std::unique_ptr<TTrackEvent> NewOfSameClass() const override;
};

// A system-exclusive message. SysExData holds SysExLength + 1 bytes, the leading F0 first
// and (in a complete message) F7 last. The buffer is owned unless SharedData is set.
class TSysExEvent : public TTrackEvent {
public:
    uint8_t SharedData = 0;
    int32_t SysExLength = 0;  // bytes after the leading F0
    uint8_t* SysExData = nullptr;

    TSysExEvent();
    // bytes: the whole message from F0 on.
    explicit TSysExEvent(std::span<const uint8_t> bytes, int32_t time = 0);
    ~TSysExEvent() override;

    // The shared templates: GM Level 1 reset, GS reset, XG System On.
    static const TSysExEvent& GMReset();
    static const TSysExEvent& GSReset();
    static const TSysExEvent& XGSystemOn();

    void SetChannel(int) override {}
    int GetChannel() const override { return -1; }
    void Assign(const TTrackEvent& source) override;
    void WriteTo(TByteWriter& out, int32_t& lastTime, uint8_t& runningStatus,
                 const TMidiEnvironment& env) const override;
    TDelayType DelayClass(const TMidiEnvironment& env) const override;
    std::string ChannelText(const TMidiEnvironment&) const override { return {}; }
    std::string Description(const TMidiEnvironment& env) const override;

    std::span<const uint8_t> Bytes() const {
        return {SysExData, static_cast<size_t>(SysExLength) + 1};
    }
    // Byte i of the message (0 is F0); 0 beyond its end.
    uint8_t ByteAt(int i) const { return i >= 0 && i <= SysExLength ? SysExData[i] : 0; }
    int ManufacturerID() const { return SysExLength >= 1 ? SysExData[1] : 0; }
    int ModelID() const { return SysExLength >= 3 ? SysExData[3] : 0; }
    // Equal length and bytes, the device number (byte 2) ignored.
    bool MatchesTemplate(std::span<const uint8_t> bytes) const;
    bool MatchesTemplate(const TSysExEvent& other) const { return MatchesTemplate(other.Bytes()); }
    // Compares the first count bytes, skipping every position whose bit is set in mask
    // (13 bytes: positions 0..103).
    bool MatchesMasked(std::span<const uint8_t> templ, std::span<const uint8_t> mask,
                       int count) const;
    bool IsGMReset() const { return MatchesTemplate(GMReset()); }
    bool IsGSReset() const { return MatchesTemplate(GSReset()); }
    bool IsXGSystemOn() const { return MatchesTemplate(XGSystemOn()); }
    // The reset message this event's port is configured to send.
    bool IsDeviceReset(const TMidiEnvironment& env) const;
    bool IsXGBulkDump() const;
    bool IsYamahaXG() const { return ByteAt(1) == 0x43 && ByteAt(3) == 0x4C && SysExLength >= 3; }
    bool IsQS300VoiceBulk() const { return ModelID() == 0x4B && SysExLength == 391; }
    int VoiceNumber() const { return ByteAt(7); }
    void SetVoiceNumber(int voice);
    // Length above 1, first byte F0, last byte F7.
    bool IsComplete() const;

    // bytes: the whole message from F0 on; the length becomes bytes.size() - 1.
    void SetData(std::span<const uint8_t> bytes);
    // A zero-filled buffer of n bytes after the F0.
    void SetSize(int n);
    void CopyDataFrom(const TSysExEvent& other) { Assign(other); }
    void FreeData();
    bool SameData(const TSysExEvent& other) const;
    // Writes the whole message, F0 included, as a file (atomically); throws ECadenzoError.
    void SaveToFile(const std::string& path) const;
    // The whole file becomes the message. A file that is empty or does not start with F0 is
    // refused with ECadenzoError and the event keeps its data.
    void LoadFromFile(const std::string& path);

protected:
    std::unique_ptr<TTrackEvent> NewOfSameClass() const override;

private:
    void adopt(uint8_t* data, int32_t length);
};

// 2 to the power, powers beyond 30 counting as 30.
int32_t NoteValueOfPower(int power);
// "numerator/note value" of a time-signature meta event.
std::string TimeSignatureText(const TMetaEvent& event);

// The ordering rule of every sorted event list: true when a must stand after b.
bool SortsAfter(const TTrackEvent& a, const TTrackEvent& b, const TMidiEnvironment& env);

// Rank of a system-exclusive message among the resets at one tick: GM reset 0, GS reset 1,
// XG System On 2, the port's own reset 3, anything else 4.
int SysExRank(const TSysExEvent& event, const TMidiEnvironment& env);

// "Note On", "System Exclusive", ...; for status bytes below 80 hex "Undefined".
const char* StatusName(uint8_t status);
// "Tempo", "Unknown12", "Illegal Type 200", ...
std::string MetaTypeName(uint8_t type);

// The suite's own sequencer-specific meta events (type 7F, data 02 9A kind payload) that
// carry a track's settings.
enum TTrackSettingKind : uint8_t {
    tsResolution = 0,
    tsSnap = 1,
    tsRealTime = 2,
};
std::unique_ptr<TStringEvent> MakeTrackSetting(TTrackSettingKind kind,
                                               std::span<const uint8_t> payload);
// The payload when the event is one of ours of that kind; false otherwise.
bool ReadTrackSetting(const TTrackEvent& event, TTrackSettingKind kind, std::string_view& payload);
bool IsTrackSetting(const TTrackEvent& event);
std::unique_ptr<TStringEvent> MakeTrackValue(uint16_t value);
bool ReadTrackValue(const TTrackEvent& event, uint16_t& value);

}  // namespace cadenzo
