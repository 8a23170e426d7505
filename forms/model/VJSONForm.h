// VJSONForm: the definition of a project form read from its JSON form
// file. This header holds, so far, the form events of JSON forms: the table
// of the 60 event names by code, and the reading and writing of "events"
// arrays as sets of event flags (flag n = the form event of code n).
// Thread rule: the event table is built at start-up and never changes, so
// any task may read it.
#pragma once

#include "platform/core/VBitField.h"
#include "platform/core/VString.h"

namespace ovak {

class VJSONObject;

class VJSONForm {
public:
    static constexpr int kLastFormEvent = 60;

    // The table is built once at start-up, before any task runs; this call
    // is kept for the callers that make sure of it and does nothing.
    static void InitMapEvents() {}
    // For a code from 1 to 60, the event's name (empty for 55) and true;
    // otherwise the name is cleared and the result is false.
    static bool GetFormEventName(int inCode, ovak::VString& outName);
    // The code of an event name (exact, case-sensitive), 0 when unknown.
    static int GetFormEventCode(const ovak::VString& inName);
    // Sets the flags of the json's "events" array (names and whole numbers
    // 1..60; anything else is ignored); flags already set stay set. False,
    // with the flags untouched, when "events" is absent or not an array.
    static bool GetScriptFlags(const ovak::VJSONObject* inJSON, ovak::VBitField<64>& ioFlags);
    // Writes "events" with the names of the set flags 1..60 in code order;
    // an empty set (or one with only nameless flags) writes nothing.
    static void ConvertScriptFlagsToJSON(const ovak::VBitField<64>& inFlags, ovak::VJSONObject* ioJSON);
};

}  // namespace ovak
