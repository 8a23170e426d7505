// Queries over the object records of a form that the legacy form engine and
// the form and menu editors make: whether an active object shows as a
// drop-down list, whether a rectangle meets an object, the width and height
// a form's objects need, the chain of records that shows one page (page 0's
// records followed by the page's), and the first active object of a
// variable name.
// A list of records is either a form's header record (type 17), whose pages
// hold the chains, or a plain chain of records linked by their next record.
// Thread rule: on the task that owns the form's records.
#pragma once

#include <cstdint>

#include "forms/records/VFormRecords.h"

// An active object (type 9) of display kind 21, or of kind 26 unless the
// drawing handler of the screen has the look 1, 4 or 5.
bool IsDropDown(obj** inObject);
bool IsDropDown(obj** inObject, short inLook);
// The look of the drawing handler that draws objects of look inLook (the
// print handler's for 7, the screen handler's otherwise; 0 without one).
short GetDrawingLook(short inLook);
// Whether the rectangle meets the object's rectangle: strictly overlapping
// a non-empty rectangle; a line (type 6) is the rectangle its two ends span,
// one pixel wide or high when it is vertical or horizontal.
bool mysectrect(const Rect& inRect, const Rect& inObject, uint8_t inType);
// The width and height a form's objects need: the largest right (bottom)
// edge, at least 1; a line counts with the larger of its two ends.
int16_t calcularg(obj** inObjects);
int16_t calculhaut(obj** inObjects);
// The chain of records that shows a page: for page 0 its own records (the
// link after its last record is cut); for another page, page 0's records
// linked to the page's. A plain chain is given back as it is; null for no
// records or nothing to show.
obj** GotoPage(obj** inObjects, int16_t inPage);
// The first active object whose variable matches the name (the "@"
// wildcard allowed), in page order; null when none does.
obj** FindVarByName(obj** inObjects, const ovak::VString& inName);
