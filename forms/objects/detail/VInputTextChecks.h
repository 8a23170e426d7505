// Typed text as a value: its conversion to the value of an entry's kind,
// the checks of the entry's required and excluded lists and limits, and
// the look-ups of numbers, times, dates and texts in choice lists. Declared
// with the objects that take typed text; the running form implements them
// (forms/runtime).
// Thread rule: the process that runs the form (alerts show over its window).
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"
#include "values/ChampVar.h"

namespace ovak {
class V8ZDatabase;
class VIntlMgr;
class VTree;
}   // namespace ovak
class VFormObject;

// Typed text to the value of an entry of kind inKind (the field kinds: 0
// and 2 texts, 1 real, 8 16-bit integer, 9 32-bit integer, 25 64-bit
// integer, 6 boolean, 38 JSON object, 42 JSON array). False, with the
// message to show, when the text is not a value of the kind or lies
// outside its range; outValue is then left undefined, but for the JSON
// kinds, which keep their kind with no content (as an empty entry or
// "undefined" gives).
// The JSON value of an entry's text: empty or "undefined" give the
// undefined value; text that does not parse gives false and the message.
[[nodiscard]] bool ParseJSONInputText(const ovak::VString& inText, ovak::VJSONValue& outValue,
                                      ovak::VString& outMessage);
[[nodiscard]] bool ConvertAndValidateInputText(const ovak::VString& inText, uint8_t inKind,
                                               champvar_template<256>* outValue, ovak::VString& outMessage);
// The same conversion, then the entry's checks, each refusal shown in one
// alert over inWindow (messages in the language of inDatabase when given):
// the required list must hold the value and the excluded list must not
// (numbers, dates and times by what the items read as, texts of at most
// 255 characters through inCollator, the current one when null); a value
// typed into inObject (when given) must lie within its minimum and
// maximum; with inMaxLength above 0 an alpha text keeps to 255 characters
// and a fixed string (kind 24) to inMaxLength. inQuiet (an entry being
// cancelled) shows no conversion message and skips the checks of dates,
// times and texts; numbers are always checked, and their refusal shown.
// An empty entry meets no list or limit. A refused value is left
// undefined (the JSON kinds: their kind with no content).
[[nodiscard]] bool ConvertAndValidateInputText(const ovak::VString& inText, uint8_t inKind,
                                               champvar_template<256>* outValue, bool inQuiet,
                                               const VFormObject* inObject, const ovak::VTree* inRequiredList,
                                               const ovak::VTree* inExcludedList, int32_t inMaxLength,
                                               const ovak::VWindow& inWindow, ovak::V8ZDatabase* inDatabase,
                                               const ovak::VIntlMgr* inCollator);
// Whether the required list (when it has items) lacks the typed text or
// the excluded list holds it: by inValue, the text's converted value, for
// numbers, dates and times, else by the text; an empty text, and a text
// longer than 255 characters, are not looked up.
bool IsRefusedByChoiceLists(const ovak::VString& inText, const champvar_template<256>* inValue,
                            const ovak::VTree* inRequired, const ovak::VTree* inExcluded,
                            const ovak::VIntlMgr* inCollator);

// Whether a choice list holds a number: an item "low..high" is a range (an
// empty side reads as 0) that holds the numbers from low to high, any other
// item holds the number it reads as, within 1e-6; the sublist of an item
// that does not hold it is searched next, depth first.
bool FindRealInTree(const ovak::VTree* inTree, double inValue);
// The same for a time in seconds (both sides of a range must read as
// times), a date (compared by year, month and day) and a text, which an
// item holds when the collator compares them equal with the at sign as a
// wildcard (the current collator when null).
bool FindTimeInTree(const ovak::VTree* inTree, int32_t inSeconds);
bool FindDateInTree(const ovak::VTree* inTree, const datum& inDate);
bool FindStringInTree(const ovak::VTree* inTree, const ovak::VString& inText,
                      const ovak::VIntlMgr* inCollator = nullptr);
