// The values of a list box part's properties that read as one text or one
// number (a format's, a font's): a table of them, read by one loop, stands
// in for a switch of cases that differ only in the value they read.
// Thread rule: the form editor's (main task).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "platform/core/VString.h"

// One property of a part of type Part: its text, or its number when it has
// no text reader.
template <class Part>
struct VGridPartValue {
    LayoutObject::ObjectProperty fID;
    ovak::VString (*fText)(const Part&);
    int32_t (*fNumber)(const Part&);
};

// Puts the value of inID that the table reads from inPart into ioCommand;
// false for an id the table does not hold.
template <class Part, size_t N>
bool lgv_GetValue(const VGridPartValue<Part> (&inTable)[N], LayoutObject::ObjectProperty inID, const Part& inPart,
                  ovak::VJSONLayoutCommand& ioCommand)
{
    for (const VGridPartValue<Part>& value : inTable) {
        if (value.fID != inID)
            continue;
        if (value.fText != nullptr)
            ioCommand.SetString(value.fText(inPart), false);
        else
            ioCommand.SetLong(value.fNumber(inPart), false);
        return true;
    }
    return false;
}
