#pragma once
// The sequencer's user settings, kept under "Larkspur Sound Works/Cadenzo" in the user's
// configuration folder, section by section with the value names the program has always used.
// Settings of views still to come are read and written back unchanged, so nothing is lost.

#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QSettings;

namespace cadenzo {

struct TMidiEnvironment;
class TMetroTrack;
class TTransport;

// The Notes page's view: its switches and the controllers of the lanes after the first.
struct TNoteViewSettings {
    bool FollowPlay = true;
    bool HearNotes = true;
    bool GhostNotes = false;
    bool VelocityColours = false;
    bool VelocityLane = true;
    std::vector<int> ExtraLanes;
};

struct TCadenzoSettings {
    bool WritePortNumbers = false;
    int NoteOnDutyCycle = 100;
    bool Maximized = false;
    QRect Geometry{0, 0, 767, 484};  // Left, Top, Width, Height; the design size at first start
    QString DrumFolder;              // the program's folder followed by "Drums"
    bool DrumTopToBottom = false;
    bool NoteShowControls = false;
    TNoteViewSettings NoteView;
    int NotePasteType = 0;
    int MeasurePasteType = 0;
    bool ShowTicks = false;
    bool PositionsFromZero = false;
    bool NoteTopToBottom = true;
    bool UseNoteOff = false;
    int NewOffVelocity = 64;
    bool NoteAlwaysSmooth = true;
    bool ControlTopToBottom = true;
    bool ControlAlwaysSmooth = true;
    bool ControlNoteDisplay = false;
    bool UseTolerance = true;
    bool RedError = true;
    bool SkipConvertUndo = false;
    // Not asking before breaking a track up; read from the same setting as the conversions'.
    bool SkipBreakUpUndo = false;
    bool MetronomeEnable = false;
    int MetronomePort = 0;
    int MetronomeData = 0x7F2599;
    bool MetronomeIntro = false;
    // "Record Controls": controller changes made while recording go into the take.
    bool RecordControls = false;
    bool BetaDrums = false;
    bool BetaXG = false;
    // The MIDI input ports recorded from, by name; opened again at start ("Input Options").
    QStringList InputPorts;
    // Switches of the options dialog that are not kept between runs.
    bool ShowAllNotes = false;
    bool AssociatePortamento = false;
    bool AssociatePitchWheel = false;

    // Reads every value in the order of the table; a value that is absent keeps what the
    // program has now (the metronome's, the display's).
    void Read(QSettings& settings, const TMetroTrack& metro, const QString& programFolder);
    // Writes back what the program writes at close (not the drum folder or Skip Convert Undo;
    // the window's place only when it is not maximized).
    void Write(QSettings& settings) const;
    // Puts the values the model uses into it (display, port numbers, metronome, tolerance).
    void ApplyTo(TMidiEnvironment& env, TMetroTrack& metro) const;
    // The recording switches: the metronome's introduction and "Record Controls".
    void ApplyRecording(TTransport& transport) const;
};

}  // namespace cadenzo
