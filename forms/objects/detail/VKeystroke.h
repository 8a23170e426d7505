// The keystroke an entry is handling, as the methods of its keystroke
// events read it and replace it: while a scope is alive, its text is the
// process's current keystroke; a method may put another text in its place
// (an empty text drops the key). Scopes nest; the inner one wins.
// Thread rule: per thread, as each process runs its methods in its own.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/VString.h"
#include "platform/gui/VEvent.h"

class VKeystrokeScope {
public:
    explicit VKeystrokeScope(const ovak::VString& inText);
    ~VKeystrokeScope();
    VKeystrokeScope(const VKeystrokeScope&) = delete;
    VKeystrokeScope& operator=(const VKeystrokeScope&) = delete;

    // Whether a method replaced the keystroke, and with what.
    bool IsFiltered() const { return fFiltered; }
    const ovak::VString& GetText() const { return fText; }

    // The key to handle once the methods have seen the keystroke: the
    // event itself while the keystroke is the one it typed, nothing when a
    // method dropped it (an empty text), else a key-down event with the
    // event's modifiers: the key of a navigation or editing character
    // (Home, End, arrows, Backspace, Tab, Return...), or the replacement's
    // printable characters typed as text (nothing when none is left).
    std::optional<ovak::VKeyEvent> RetainFilteredKeyEvent(const ovak::VKeyEvent& inEvent) const;
    // The keystroke's text of a key event as the methods read it: one
    // character for a navigation or editing key (Backspace 8, Tab 9,
    // Return 13, Esc 27, Page up 11, Page down 12, End 4, Home 1, the
    // arrows 28 to 31, Help 5, forward delete 127), else the event's text;
    // empty for an event that is not a key-down.
    static ovak::VString BuildKeyEventString(const ovak::VKeyEvent& inEvent);

    // The keystroke being handled, null outside every scope.
    static const ovak::VString* GetCurrent();
    // Replaces the current keystroke; false outside every scope.
    static bool FilterCurrent(const ovak::VString& inText);

private:
    ovak::VString fText;
    bool fFiltered = false;
    VKeystrokeScope* fPrevious;
};
