/*
 * Moves the sequencer's options between a QSettings store and the fields of TCadenzoSettings, then
 * copies them into the running MIDI environment, metronome track and transport. Read starts some
 * fields from the program folder and the metronome track, then replaces each field whose
 * "Section/Value" key is present in the store. Write puts most of the same keys back. ApplyTo and
 * ApplyRecording copy the fields Read filled into the objects that use them.
 */
#include "apps/cadenzo/CadenzoSettings.h"

#include <QSettings>

#include "core/MidiEnvironment.h"
#include "seq/MetroTrack.h"
#include "seq/Transport.h"

namespace cadenzo {

namespace {

// One "Section/Value" of the table, read into or written from a field.
template <typename T>
void readValue(QSettings& settings, const char* key, T& field) {
    // A missing key gives an invalid QVariant, so the field keeps whatever it held before the call
    // (its default or a seeded value). A present value is converted with QVariant::value<T>, which
    // yields a default-constructed T when the conversion fails.
    const QVariant value = settings.value(key);
    if (value.isValid()) field = value.value<T>();
}

void readNoteView(QSettings& settings, TNoteViewSettings& view) {
    readValue(settings, "Note Editor Options/Follow Play", view.FollowPlay);
    readValue(settings, "Note Editor Options/Hear Notes", view.HearNotes);
    readValue(settings, "Note Editor Options/Ghost Notes", view.GhostNotes);
    readValue(settings, "Note Editor Options/Velocity Colours", view.VelocityColours);
    readValue(settings, "Note Editor Options/Velocity Lane", view.VelocityLane);
    // Lanes are stored as a list of controller-number strings. Any entry that does not parse as an
    // integer is dropped, so "7", "x", "10" gives ExtraLanes {7, 10}.
    QStringList lanes;
    readValue(settings, "Note Editor Options/Lanes", lanes);
    // The list is cleared before refilling, so a missing key leaves no extra lanes rather than the
    // ones held before.
    view.ExtraLanes.clear();
    for (const QString& lane : lanes) {
        bool ok = false;
        const int controller = lane.toInt(&ok);
        if (ok) view.ExtraLanes.push_back(controller);
    }
}

void writeNoteView(QSettings& settings, const TNoteViewSettings& view) {
    settings.setValue("Note Editor Options/Follow Play", view.FollowPlay);
    settings.setValue("Note Editor Options/Hear Notes", view.HearNotes);
    settings.setValue("Note Editor Options/Ghost Notes", view.GhostNotes);
    settings.setValue("Note Editor Options/Velocity Colours", view.VelocityColours);
    settings.setValue("Note Editor Options/Velocity Lane", view.VelocityLane);
    // Controllers are written as decimal strings, the form readNoteView parses back.
    QStringList lanes;
    for (int controller : view.ExtraLanes)
        lanes << QString::number(controller);
    settings.setValue("Note Editor Options/Lanes", lanes);
}

}  // namespace

void TCadenzoSettings::Read(QSettings& settings, const TMetroTrack& metro,
                            const QString& programFolder) {
    // These seeds are set before any key is read. The drum folder defaults to the program folder's
    // Drums subfolder, and the metronome fields start from the track's current values, so a store
    // without those keys keeps them.
    DrumFolder = programFolder + "/Drums";
    MetronomeEnable = metro.Enabled;
    MetronomePort = metro.ClickPort;
    MetronomeData = static_cast<int>(metro.ClickMessage);
    readValue(settings, "Port Options/Write Port Numbers", WritePortNumbers);
    readValue(settings, "Note Editor Options/Note On Duty Cycle", NoteOnDutyCycle);
    readValue(settings, "Window State/Maximized", Maximized);
    // The rectangle is split into four ints seeded from its current parts, so a key missing from
    // the store keeps that part. For example, a store holding only Width=800 changes just the
    // width.
    int left = Geometry.left(), top = Geometry.top(), width = Geometry.width(),
        height = Geometry.height();
    readValue(settings, "Window State/Left", left);
    readValue(settings, "Window State/Top", top);
    readValue(settings, "Window State/Width", width);
    readValue(settings, "Window State/Height", height);
    Geometry = QRect(left, top, width, height);
    readValue(settings, "Drum Editor Options/Folder", DrumFolder);
    readValue(settings, "Drum Editor Options/Top to Bottom", DrumTopToBottom);
    readValue(settings, "Note Editor Options/Show Controls", NoteShowControls);
    readNoteView(settings, NoteView);
    readValue(settings, "Note Editor Options/Paste Type", NotePasteType);
    readValue(settings, "Measure Editor Options/Paste Type", MeasurePasteType);
    readValue(settings, "Display Options/Show Ticks", ShowTicks);
    readValue(settings, "Display Options/Positions From Zero", PositionsFromZero);
    readValue(settings, "Note Editor Options/Top to Bottom", NoteTopToBottom);
    readValue(settings, "Note Editor Options/Use Note Off", UseNoteOff);
    readValue(settings, "Note Editor Options/New Off Velocity", NewOffVelocity);
    readValue(settings, "Note Editor Options/Always Smooth", NoteAlwaysSmooth);
    readValue(settings, "Control Editor Options/Top to Bottom", ControlTopToBottom);
    readValue(settings, "Control Editor Options/Always Smooth", ControlAlwaysSmooth);
    readValue(settings, "Control Editor Options/Note Display", ControlNoteDisplay);
    readValue(settings, "Measure Editor Options/Use Tolerance", UseTolerance);
    readValue(settings, "Measure Editor Options/Red Error", RedError);
    readValue(settings, "Warnings/Skip Convert Undo", SkipConvertUndo);
    readValue(settings, "Warnings/Skip Convert Undo", SkipBreakUpUndo);
    readValue(settings, "Metronome Options/Enable", MetronomeEnable);
    readValue(settings, "Metronome Options/Port", MetronomePort);
    readValue(settings, "Metronome Options/Metronome Data", MetronomeData);
    readValue(settings, "Metronome Options/Metronome Intro", MetronomeIntro);
    readValue(settings, "Keyboard Options/Record Controls", RecordControls);
    readValue(settings, "Beta Test/Drums", BetaDrums);
    readValue(settings, "Beta Test/XG", BetaXG);
    readValue(settings, "Input Options/Ports", InputPorts);
}

void TCadenzoSettings::Write(QSettings& settings) const {
    settings.setValue("Port Options/Write Port Numbers", WritePortNumbers);
    settings.setValue("Note Editor Options/Note On Duty Cycle", NoteOnDutyCycle);
    settings.setValue("Window State/Maximized", Maximized);
    // While maximized, the stored Left/Top/Width/Height are left untouched, so a later Read still
    // finds the last normal-window geometry instead of the maximized one.
    if (!Maximized) {
        settings.setValue("Window State/Left", Geometry.left());
        settings.setValue("Window State/Top", Geometry.top());
        settings.setValue("Window State/Width", Geometry.width());
        settings.setValue("Window State/Height", Geometry.height());
    }
    settings.setValue("Drum Editor Options/Top to Bottom", DrumTopToBottom);
    settings.setValue("Note Editor Options/Show Controls", NoteShowControls);
    writeNoteView(settings, NoteView);
    settings.setValue("Note Editor Options/Paste Type", NotePasteType);
    settings.setValue("Measure Editor Options/Paste Type", MeasurePasteType);
    settings.setValue("Display Options/Show Ticks", ShowTicks);
    settings.setValue("Display Options/Positions From Zero", PositionsFromZero);
    settings.setValue("Note Editor Options/Top to Bottom", NoteTopToBottom);
    settings.setValue("Note Editor Options/Use Note Off", UseNoteOff);
    settings.setValue("Note Editor Options/New Off Velocity", NewOffVelocity);
    settings.setValue("Note Editor Options/Always Smooth", NoteAlwaysSmooth);
    settings.setValue("Control Editor Options/Top to Bottom", ControlTopToBottom);
    settings.setValue("Control Editor Options/Always Smooth", ControlAlwaysSmooth);
    settings.setValue("Control Editor Options/Note Display", ControlNoteDisplay);
    settings.setValue("Measure Editor Options/Use Tolerance", UseTolerance);
    settings.setValue("Measure Editor Options/Red Error", RedError);
    settings.setValue("Metronome Options/Enable", MetronomeEnable);
    settings.setValue("Metronome Options/Port", MetronomePort);
    settings.setValue("Metronome Options/Metronome Data", MetronomeData);
    settings.setValue("Metronome Options/Metronome Intro", MetronomeIntro);
    settings.setValue("Keyboard Options/Record Controls", RecordControls);
    settings.setValue("Beta Test/Drums", BetaDrums);
    settings.setValue("Beta Test/XG", BetaXG);
    settings.setValue("Input Options/Ports", InputPorts);
}

void TCadenzoSettings::ApplyTo(TMidiEnvironment& env, TMetroTrack& metro) const {
    env.WritePortNumbers = WritePortNumbers;
    env.AssociatePortamentoControl = AssociatePortamento;
    env.AssociatePitchWheel = AssociatePitchWheel;
    // ShowTicks selects plain tick positions; otherwise positions show as measures, beats and
    // ticks.
    env.Display.PositionFormat = ShowTicks ? pfTicks : pfMeasuresBeatsTicks;
    env.Display.CountFromZero = PositionsFromZero;
    metro.Enabled = MetronomeEnable;
    metro.ClickPort = MetronomePort;
    // MetronomeData is held as an int in the settings and cast back to the track's uint32_t
    // message, the reverse of the cast in Read.
    metro.ClickMessage = static_cast<uint32_t>(MetronomeData);
}

// Only the metronome count-in and control recording go to the transport here; ApplyTo handles the
// environment and the metronome track.
void TCadenzoSettings::ApplyRecording(TTransport& transport) const {
    transport.MetronomeIntro = MetronomeIntro;
    transport.RecordControls = RecordControls;
}

}  // namespace cadenzo
