#pragma once
// A key table: which named action a key press means, by the key and what each entry asks of
// Ctrl, Shift and Alt (held, not held, or either). A control keeps its tables as constexpr
// arrays of TKeyEntry<Action> and decodes a key with DecodeKey; the first entry that matches
// wins, so an entry that needs a modifier comes before the plain one of the same key. A key
// no entry matches gives the caller's "none" action: it is not the table's.

#include <span>

#include "platform/ui/Types.h"

namespace ui {

// What an entry asks of one modifier.
enum class TKeyNeed : unsigned char { Any, Down, Up };

template <class Action>
struct TKeyEntry {
    TKey key;
    TKeyNeed ctrl;
    TKeyNeed shift;
    TKeyNeed alt;
    Action action;
};

constexpr bool KeyNeedMet(TKeyNeed need, bool down) noexcept
{
    return need == TKeyNeed::Any || (need == TKeyNeed::Down) == down;
}

template <class Action>
constexpr Action DecodeKey(std::span<const TKeyEntry<Action>> table, TKey key, TShiftState shift, Action none) noexcept
{
    const bool ctrl = shift.Contains(ssCtrl), sh = shift.Contains(ssShift), alt = shift.Contains(ssAlt);
    for (const TKeyEntry<Action>& e : table)
        if (e.key == key && KeyNeedMet(e.ctrl, ctrl) && KeyNeedMet(e.shift, sh) && KeyNeedMet(e.alt, alt))
            return e.action;
    return none;
}

}  // namespace ui
