#pragma once
// The Edit > Tracks commands on a whole track of the song: "Copy Track..." (the copy dialog,
// which previews the copy while the real-time player runs), "Break Up Track" (one track per
// port and channel; it cannot be undone, so the window asks first) and "Strip Controls" (the
// control events before the first note go). The main window says which track is current and
// how to ask; the commands are enabled for the tracks they make sense for.

#include <QObject>
#include <functional>

class QMenu;
class QWidget;

namespace cadenzo {

class TCopyTrackForm;
class TMidiOutputs;
class TMidiSeq;
class TTransport;

class TTrackCommands : public QObject {
    Q_OBJECT
public:
    // window: the parent of the dialogs. transport may be null (no preview, nothing stopped).
    TTrackCommands(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport, QWidget* window);

    // The track of the song the commands work on (0 the conductor; -1 none).
    std::function<int()> CurrentTrack;
    // Asked before breaking up; false leaves the song as it is.
    std::function<bool()> ConfirmBreakUp;
    // Runs the copy dialog (exec by default; tests set its values and close it themselves).
    std::function<int(TCopyTrackForm& form)> RunCopyDialog;

    // Adds the three commands to the menu; each is enabled when the menu opens.
    void FillMenu(QMenu* menu);

    // Whether the command can work on the track (an index of the song).
    bool CanCopy(int track) const;
    bool CanBreakUp(int track) const;
    bool CanStrip(int track) const;

    // The commands on CurrentTrack(); false (with the reason in statusText) when refused or
    // cancelled.
    bool CopyTrack();
    bool BreakUpTrack();
    bool StripControls();

signals:
    void statusText(const QString& text);

private:
    int current() const;

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TTransport* transport_;
    QWidget* window_;
};

}  // namespace cadenzo
