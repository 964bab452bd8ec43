#pragma once
// "XG Multipart": every parameter of one part, on pages: "Setup" (voice, part mode, receive
// channel, note assignment, output), "Mix", "Sound" (vibrato, filter and the amplitude and
// pitch envelopes), "Controllers" (what the modulation wheel, pitch bend, aftertouch and the
// assignable controllers do, one controller at a time), "Tuning" (with the scale), "Receive"
// (the receive switches), and the pages of extended modules: "VL" (level 1 and above), "High
// Pass" and "EQ" (above level 1; the mid bands at level 3).

#include "apps/cadenzo/xg/XGEditorWindow.h"

class QButtonGroup;
class QTabWidget;

namespace cadenzo {

class TADSRControl;
class TXGSpinBox;
class TXGTrackBar;

class TXGMultipartForm : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGMultipartForm(TXGEditorEnvironment& environment, QWidget* parent = nullptr);

    QTabWidget* Pages() const { return pages_; }
    // The page by its title, -1 when there is none.
    int PageIndex(const QString& title) const;
    // The controller the "Controllers" page shows; its bars follow it.
    void SetControllerSource(TXGControllerSource source);
    TXGControllerSource ControllerSource() const { return source_; }
    void AdaptToPort() override;

private:
    QWidget* setupPage();
    QWidget* mixPage();
    QWidget* soundPage();
    QWidget* controllersPage();
    QWidget* tuningPage();
    QWidget* receivePage();
    QWidget* vlPage();
    QWidget* highPassPage();
    QWidget* eqPage();

    QTabWidget* pages_;
    TXGControllerSource source_ = xcsMW;
    QButtonGroup* sources_ = nullptr;
    TXGTrackBar* depthBars_[XGControllerDepthCount] = {};
    TXGTrackBar* hpfDepthBar_ = nullptr;
    QWidget* ac1Number_ = nullptr;
    QWidget* ac2Number_ = nullptr;
    QWidget* bendLow_ = nullptr;
    QWidget* midBass_ = nullptr;
    QWidget* midTreble_ = nullptr;
};

}  // namespace cadenzo
