#pragma once
// The sequence: the tracks of one Standard MIDI File (the conductor track first), the
// reference tracks derived from them (tempo, time signatures, each port's system exclusive)
// and the operations every view edits through. One sequence exists per program; it owns its
// tracks and reference tracks.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "seq/MetroTrack.h"
#include "seq/RefTrack.h"
#include "seq/TempoTrack.h"
#include "seq/Track.h"

namespace cadenzo {

class TMidiSeq {
public:
    explicit TMidiSeq(const TMidiEnvironment& env = TMidiEnvironment::Default());
    TMidiSeq(const TMidiSeq&) = delete;
    TMidiSeq& operator=(const TMidiSeq&) = delete;
    ~TMidiSeq();

    const TMidiEnvironment& Environment() const { return *env_; }

    // --- published notifications ------------------------------------------------------------
    std::function<void()> OnSequenceChanged;
    std::function<void()> OnTracksChanged;

    // --- tracks ---------------------------------------------------------------------------
    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    // Throws ECadenzoError "Track List Error" outside 0..TrackCount()-1.
    TTrack& Track(int index) const;
    TTempoMap& Conductor() const { return *conductor_; }
    TTempoTrack& TempoTrack() { return tempo_; }
    const TTempoTrack& TempoTrack() const { return tempo_; }
    TMetroTrack& MetroTrack() { return metro_; }
    const TMetroTrack& MetroTrack() const { return metro_; }
    // The system-exclusive track of a port; a port beyond the last one means port 0.
    TSysExTrack& SysExTrackOfPort(int port);
    // At least one: with no output device, everything plays on port 0.
    int PortCount() const { return static_cast<int>(sysExTracks_.size()); }

    // "3 - Bass"; the conductor without a name: "0 - "Tempo Map"".
    std::string TrackDisplayName(int index) const;
    // The lowest channel 0-15 that no other track on the port uses; 0 when all are taken.
    int FreeChannel(int port, const TTrack* asking = nullptr) const;

    // --- the file -------------------------------------------------------------------------
    uint16_t Format = 1;
    uint16_t Division = 768;
    bool Pure = false;
    bool Modified = false;
    std::string FileName;

    // A new song: format 1, division 768, an empty conductor track and one empty track.
    void ResetToNew();
    // Loads a Standard MIDI File. A file that cannot be read leaves a new song and false;
    // the reason stays in LastLoadError (the sequence itself shows nothing).
    bool LoadFile(const std::string& path, bool pure = false);
    bool LoadBytes(std::span<const uint8_t> bytes, bool pure = false);
    std::string LastLoadError;
    // The song as a Standard MIDI File of its format.
    std::vector<uint8_t> SaveBytes();
    // Throws ECadenzoError when the file cannot be written (the old file is then untouched).
    void SaveFile(const std::string& path);

    // Sorts the tracks into Primary, Reflected, Delayed, ... by port, channel and timing.
    void ClassifyTracks();

    // Used by the tracks while they summarise: a tempo or time signature of the conductor.
    void TakeMapEvent(TTrackEvent* event);

    // Seconds from the start of the song to the tick, through the tempo map.
    double SecondsAt(int32_t tick) const { return tempo_.ElapsedSeconds(tick); }
    std::string PositionText(int32_t tick) const;

private:
    void clearAll();
    void loadTrack(TTrack& track, TByteReader& in);
    void rebuildMaps();
    void announceSequenceChanged();

    const TMidiEnvironment* env_;
    std::vector<std::unique_ptr<TTrack>> tracks_;  // index 0 is the conductor
    TTempoMap* conductor_ = nullptr;
    TTempoTrack tempo_;
    TMetroTrack metro_;
    std::vector<std::unique_ptr<TSysExTrack>> sysExTracks_;
};

}  // namespace cadenzo
