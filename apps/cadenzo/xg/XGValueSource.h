#pragma once
// The XG memory as the value source of one editor window's controls: a control's address is
// a block and a position; the instance is the window's current part, drum setup and note,
// insertion effect or A/D part (the editor state's selection), or the one part of a mixer
// strip. Master Tune reads and stores
// as its number 0-2047, as the memory keeps it. Stores are taken
// only while the window is the editor in front. Qt-free.

#include "apps/cadenzo/xg/ValueSource.h"
#include "apps/cadenzo/xg/XGEditorState.h"
#include "xg/XGMemory.h"

namespace cadenzo {

struct TDisplaySettings;

class TXGValueSource final : public TValueSource {
public:
    // form: the window whose controls read through the source; display: how note names read;
    // part: the part the controls of a part's block edit whichever part is chosen (a mixer
    // strip), -1 for the chosen one.
    TXGValueSource(TXGEditorState& state, TXGEditorKind form, const TDisplaySettings* display,
                   int part = -1);

    bool IsAvailable(const TParamAddress& address) const override;
    int Value(const TParamAddress& address) const override;
    int Default(const TParamAddress& address) const override;
    bool Store(const TParamAddress& address, int value) override;
    bool Accepts() const override { return state_.Accepts(form_); }
    std::string Text(const TParamAddress& address, int value, int rule) const override;
    [[nodiscard]] TListenerSubscription Subscribe(TListener listener) override {
        return listeners_.Subscribe(std::move(listener));
    }

    TXGEditorState& State() const { return state_; }
    TXGMemory& Memory() const { return state_.Memory(); }
    TXGEditorKind Form() const { return form_; }
    const TDisplaySettings* Display() const { return display_; }
    // The memory's reference of an address at the current selection.
    TXGParamRef Ref(const TParamAddress& address) const;

private:
    void memoryChanged(const TXGChange& change);
    // The instance of a block the controls edit.
    int instanceOf(TXGParamTables block) const;

    TXGEditorState& state_;
    TXGEditorKind form_;
    const TDisplaySettings* display_;
    int part_;
    TListeners<const TValueChange&> listeners_;
    TListenerSubscription memoryChanges_, stateChanges_;
};

}  // namespace cadenzo
