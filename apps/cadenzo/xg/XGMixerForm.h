#pragma once
// "XG Mixer": the mix of every part of the port at once, one strip per part: the part's name
// (its voice, or its kit on a drum part) with the song's tracks that play it, its receive
// channel, and bars for volume, pan (with random), the reverb, chorus and variation sends, the
// filter cutoff and resonance and the envelope's attack and release. Each strip's controls are
// bound to its own part, as the multipart window's are to the chosen part: they store and send
// at once, "d" puts back the default and the value text stands beside each bar.

#include <memory>
#include <vector>

#include "apps/cadenzo/xg/XGEditorWindow.h"

class QGridLayout;
class QLabel;

namespace cadenzo {

class TXGValueSource;

class TXGMixerForm : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGMixerForm(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
    ~TXGMixerForm() override;

    int StripCount() const { return static_cast<int>(strips_.size()); }
    // The strip of a part: its name label ("Part 1 - Grand Piano" and the tracks), null
    // outside the strips.
    QLabel* StripName(int part) const;
    // A bound control of a part's strip by its row name ("VolumeBar", "ReceiveChannel").
    QWidget* StripControl(int part, const char* name) const;
    void AdaptToPort() override;

private:
    struct TStrip;
    void buildStrips();
    void nameStrip(int part);

    QWidget* grid_ = nullptr;
    QGridLayout* layout_ = nullptr;
    std::vector<std::unique_ptr<TStrip>> strips_;
    TListenerSubscription memoryChanges_;
};

}  // namespace cadenzo
