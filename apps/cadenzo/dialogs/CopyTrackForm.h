#pragma once
// "Copy Track": a copy of a track of the song right after it, on another channel, with its own
// volume, pan, voice and a delay of up to 250 ms. While the real-time player runs (a loop, a
// selection or the keyboard playing) the transport plays the source alongside with the
// dialog's values, so every change is heard at once; closing the dialog in any way ends that
// preview. OK makes the copy as one undoable command of the sequence.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace cadenzo {

class TMidiOutputs;
class TMidiSeq;
class TTransport;

class TCopyTrackForm : public QDialog {
    Q_OBJECT
public:
    // source: the track to copy (1..TrackCount()-1). transport may be null (no preview).
    TCopyTrackForm(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport, int source,
                   QWidget* parent = nullptr);
    ~TCopyTrackForm() override;

    // The dialog's values: channel 0..15, volume and pan 0..127, delay 0..250 ms, the packed
    // patch (program in bits 8-15, banks above, 255 in a byte: not set).
    int Channel() const;
    int Volume() const;
    int Pan() const;
    int DelayMs() const;
    uint32_t Patch() const { return patch_; }
    void SetPatch(uint32_t patch);

    QSpinBox* ChannelBox() const { return channel_; }
    QSpinBox* VolumeBox() const { return volume_; }
    QSpinBox* PanBox() const { return pan_; }
    QSlider* DelaySlider() const { return delay_; }
    QLabel* DelayLabel() const { return delayLabel_; }
    QPushButton* PatchButton() const { return patchButton_; }
    QLabel* PatchLabel() const { return patchLabel_; }

    // Whether the source is being played alongside now.
    bool Previewing() const;
    // The index of the copy OK made, -1 before (or when the source was gone).
    int CopyIndex() const { return copyIndex_; }
    // Why the copy was refused (the song holds all the tracks a file can), or empty.
    const QString& Refusal() const { return refusal_; }

    // Asks for a voice on the port and channel (the voice chooser, which plays what is clicked);
    // returns the packed patch, or nothing for Cancel. Tests answer it themselves.
    std::function<std::optional<uint32_t>(int port, int channel, uint32_t current)> AskPatch;
    // "Voice/Patch/Preset...": asks, and takes the answer.
    void ChoosePatch();

    // Every way of closing ends the preview; OK then makes the copy.
    void done(int result) override;

private:
    void valuesChanged();
    void showDelay();
    void showPatch();

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TTransport* transport_;
    int source_;
    int port_;
    uint32_t patch_;
    int copyIndex_ = -1;
    QString refusal_;
    bool previewStarted_ = false;
    QSpinBox* channel_;
    QSpinBox* volume_;
    QSpinBox* pan_;
    QSlider* delay_;
    QLabel* delayLabel_;
    QPushButton* patchButton_;
    QLabel* patchLabel_;
};

}  // namespace cadenzo
