// What the styled-document area offers the standard actions: the texts of
// its localization keys and the names of its context menu's list style
// entries. The area has no text component of its own in this build, so a
// key without an application text stands for itself.
// Thread rule: any task (no state).
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class VFormObjectWriteActionController {
public:
    // The application's text of the key; the key itself when there is none.
    static void LocalizeString(const ovak::VString& inKey, ovak::VString& outText);
    // The name of a context menu entry: for the list style entries 222 to
    // 241 a sample of the numbering or the bullet; empty for others.
    static void GetMenuItemName(uint32_t inEntry, ovak::VString& outName);
};
