#pragma once
// The logic of a control bound to one value of a value source, apart from its widget: the
// bar position that shows the stored value (a bar with Invert shows 127 minus it, so that a
// vertical bar has its maximum on top), what moving the bar stores, the default reset ("d"),
// the value text beside it, and whether the module has the value at all. A bar of choices
// (a list box, radio buttons) takes its positions as indexes into a list of values. Qt-free.
//
// Invariant: nothing is stored while the control is being refreshed from the source, while
// it only displays (InputOnly) or while the source takes no stores.

#include <functional>
#include <string>
#include <vector>

#include "apps/cadenzo/xg/ValueSource.h"

namespace cadenzo {

struct TBoundParam {
    TParamAddress Address;
    int Rule = 0;  // the value-text rule
    int Min = 0, Max = 127;
    bool Invert = false;
    bool InputOnly = false;
};

class TParamBinding {
public:
    TParamBinding(TValueSource& source, const TBoundParam& bound);

    const TBoundParam& Bound() const { return bound_; }
    TValueSource& Source() const { return source_; }
    // Binds to another address (the controller page's bars follow the chosen controller).
    void Rebind(const TParamAddress& address) { bound_.Address = address; }
    // A list of choices: position i stands for values[i].
    void SetChoices(std::vector<int> values) { choices_ = std::move(values); }
    const std::vector<int>& Choices() const { return choices_; }

    bool Available() const { return source_.IsAvailable(bound_.Address); }
    int Value() const { return source_.Value(bound_.Address); }
    int Default() const { return source_.Default(bound_.Address); }
    // The value a bar position stands for, and the position of a value (clamped to the bar's
    // range; for choices -1 when the value is none of them).
    int ValueAt(int position) const;
    int PositionOf(int value) const;
    int Position() const { return PositionOf(Value()); }
    // The stored value's text ("?" when the rule has none for it).
    std::string Text() const { return TextOf(Value()); }
    std::string TextOf(int value) const { return source_.Text(bound_.Address, value, bound_.Rule); }
    bool Touches(const TValueChange& change) const { return change.Touches(bound_.Address); }
    // Calls refresh whenever the source announces a change of the bound value (the binding
    // outlives the subscription).
    [[nodiscard]] TListenerSubscription OnChange(std::function<void()> refresh);

    // Shows the stored value through show(position); moves made meanwhile store nothing.
    void Refresh(const std::function<void(int position)>& show);
    bool Refreshing() const { return refreshing_; }
    // The user moved the control to the position: stores (and so sends) its value. False when
    // nothing was stored; the control should then show the stored value again.
    bool Moved(int position);
    // "d": the default is stored and sent. False for a display-only control or a value without
    // a default.
    bool ResetToDefault();

private:
    bool storesNow() const { return !refreshing_ && !bound_.InputOnly && source_.Accepts(); }

    TValueSource& source_;
    TBoundParam bound_;
    std::vector<int> choices_;
    bool refreshing_ = false;
};

// The receive channel of a part (position 04): 0-15 a channel, anything else off.
struct TReceiveChannel {
    bool Enabled;
    int Channel;  // 1-16; the part's number while not enabled (shown greyed)
};
TReceiveChannel ReceiveChannelOf(int value, int part);
// What ticking "Enabled" stores: the part's own channel (the part index); clearing it: 127.
int ReceiveChannelEnabledValue(bool enabled, int part);

}  // namespace cadenzo
