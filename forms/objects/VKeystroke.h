// The keystroke an entry is handling, as the methods of its keystroke
// events read it and replace it: while a scope is alive, its text is the
// process's current keystroke; a method may put another text in its place
// (an empty text drops the key). Scopes nest; the inner one wins.
// Thread rule: per thread, as each process runs its methods in its own.
#pragma once

#include "platform/core/VString.h"

class VKeystrokeScope {
public:
    explicit VKeystrokeScope(const ovak::VString& inText);
    ~VKeystrokeScope();
    VKeystrokeScope(const VKeystrokeScope&) = delete;
    VKeystrokeScope& operator=(const VKeystrokeScope&) = delete;

    // Whether a method replaced the keystroke, and with what.
    bool IsFiltered() const { return fFiltered; }
    const ovak::VString& GetText() const { return fText; }

    // The keystroke being handled, null outside every scope.
    static const ovak::VString* GetCurrent();
    // Replaces the current keystroke; false outside every scope.
    static bool FilterCurrent(const ovak::VString& inText);

private:
    ovak::VString fText;
    bool fFiltered = false;
    VKeystrokeScope* fPrevious;
};
