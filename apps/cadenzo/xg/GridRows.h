#pragma once
// The rows a parameter grid edits, apart from the grid: each row a named value with a range,
// a default and a value text, stored (and sent) one row at a time. The effect parameter grid
// shows the parameters of an effect's current type; the QS300 element grid shows a voice's
// element bytes. The grid's slider, spin steps and double-click reset work through the helpers
// here, so that they hold for every kind of rows. Qt-free.

#include <functional>
#include <string>

#include "core/Listeners.h"
#include "xg/XGTables.h"

namespace cadenzo {

class TXGValueSource;

class TGridRows {
public:
    virtual ~TGridRows() = default;

    virtual int Count() const = 0;
    virtual std::string Name(int row) const = 0;
    virtual int Min(int row) const = 0;
    virtual int Max(int row) const = 0;
    virtual int Value(int row) const = 0;
    // -1 when the row has none.
    virtual int Default(int row) const = 0;
    virtual std::string Text(int row) const = 0;
    // Stores and sends; false when nothing was stored (a value outside the range, or the
    // window does not take edits now).
    virtual bool Store(int row, int value) = 0;
    // Hears every change of what the rows show (their values, or the rows themselves).
    [[nodiscard]] virtual TListenerSubscription Subscribe(std::function<void()> changed) = 0;

    bool IsDefault(int row) const { return Value(row) == Default(row); }
    // The slider: the value at a fraction (0 left, 1 right) of the row's range, never below
    // the minimum nor above the maximum; and the fraction a value stands at.
    int ValueAtFraction(int row, double fraction) const;
    double FractionOf(int row) const;
    // The spin button: one step (or more) within the range.
    bool Step(int row, int steps);
    // A double click: the row's default.
    bool Reset(int row);
};

// The parameters of an effect's current type, for the current selection (the insertion effect
// the window shows): one row for each of parameters 1-16 that the type has.
class TEffectParamRows final : public TGridRows {
public:
    TEffectParamRows(TXGValueSource& source, TEffectType effect);

    TEffectType Effect() const { return effect_; }
    // The type's list index, -1 when the memory holds a type that is not listed.
    int TypeIndex() const;
    // The effect parameter (1-16) a row shows.
    int ParamNumber(int row) const;

    int Count() const override;
    std::string Name(int row) const override;
    int Min(int row) const override;
    int Max(int row) const override;
    int Value(int row) const override;
    int Default(int row) const override;
    std::string Text(int row) const override;
    bool Store(int row, int value) override;
    [[nodiscard]] TListenerSubscription Subscribe(std::function<void()> changed) override;

private:
    const XGEffectParamInfo* info(int row) const;
    int instance() const;

    TXGValueSource& source_;
    TEffectType effect_;
};

}  // namespace cadenzo
