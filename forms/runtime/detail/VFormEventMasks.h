// Which form events a form handles, and two small tests of object records:
// whether a record is a plug-in area and the hierarchical list it holds.
// Thread rule: stateless; the records belong to the calling task.
#pragma once

#include <cstdint>

struct obj;

// Whether the form method runs for the event: event 0 always; a null
// record never; a record that is not a form header always; events above 63
// never; else the form's flag of the event, and for a double-click (13)
// whose flag is clear, the click flag (4).
bool okscriptForm(obj** inFormRecord, int inEvent);
// The same test for the cycle of an event, telling (when asked) which
// event code the methods receive: a double-click handled only as a click
// is delivered as a click. Events below 1 pass; any record that is not a
// form header, and events above 63, do not.
bool okscript(obj** inFormRecord, int inEvent, int* outDeliveredEvent);
// True for a plug-in area: an active object of kind 10 or 11.
bool okZoneExt(obj** inRecord);
// The reference of the hierarchical list an active object holds (its
// choice list), 0 for a null record, any other record or no list.
intptr_t GetTreeRefFromObj(obj** inRecord);
