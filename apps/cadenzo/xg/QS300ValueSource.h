#pragma once
// The voice being edited in the "QS300 Normal Voice" window as the value source of its bound
// controls: an element address names a byte of the current element (the element page shown),
// a common address a byte of the voice's common area (the voice level). A store is one edit of
// the voice store (the first edit of an empty slot makes its voice) and sends the whole dump,
// unless sends are held while the mouse is down on a control: then the dump goes once, as the
// button is released. Stores are taken only while the window is the editor in front and the
// voices are not read-only. Qt-free.

#include "apps/cadenzo/xg/ValueSource.h"
#include "apps/cadenzo/xg/XGEditorState.h"
#include "xg/QS300Edit.h"

namespace cadenzo {

struct TDisplaySettings;

// The tables of the addresses the source reads.
constexpr int QS300ElementTable = 1;  // Offset: the element parameter (tqs300elementparams)
constexpr int QS300CommonTable = 2;   // Offset: the byte of the dump (voice level: 21)

inline TParamAddress QS300ElementAddress(int param) {
    return {QS300ElementTable, param, 1};
}

class TQS300ValueSource final : public TValueSource {
public:
    TQS300ValueSource(TXGEditorState& state, TQS300Edit& voices, const TDisplaySettings* display);

    bool IsAvailable(const TParamAddress& address) const override;
    int Value(const TParamAddress& address) const override;
    int Default(const TParamAddress& address) const override;
    // A value outside the parameter's range is taken as the nearest end of it.
    bool Store(const TParamAddress& address, int value) override;
    bool Accepts() const override { return state_.Accepts(xeQS300) && !voices_.ReadOnly(); }
    std::string Text(const TParamAddress& address, int value, int rule) const override;
    [[nodiscard]] TListenerSubscription Subscribe(TListener listener) override {
        return listeners_.Subscribe(std::move(listener));
    }

    TQS300Edit& Voices() const { return voices_; }
    const TDisplaySettings* Display() const { return display_; }
    // While held, stores edit the voice without sending it; releasing sends what is unsent.
    void HoldSends(bool hold);
    bool SendsHeld() const { return held_; }
    // The range of the value at an address.
    static int Min(const TParamAddress& address);
    static int Max(const TParamAddress& address);

private:
    TXGEditorState& state_;
    TQS300Edit& voices_;
    const TDisplaySettings* display_;
    bool held_ = false;
    TListeners<const TValueChange&> listeners_;
    TListenerSubscription voiceChanges_;
};

}  // namespace cadenzo
