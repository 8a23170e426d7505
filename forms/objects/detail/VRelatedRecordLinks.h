// Related records during data entry: after a control bound to a field took
// typed text, the many-to-one relation of that field is followed at once.
// The related record is looked up (completed with the wildcard when the
// relation asks for it, chosen among several), and, when none has the
// typed value and the relation creates related records, the user is asked
// whether to create one, which then opens in its table's input form.
// Declared with the objects whose typing follows the relations; the running
// form implements them (forms/runtime/VRelatedRecords.cpp).
// Thread rule: the language process of the form.
#pragma once

#include "platform/core/VString.h"

class VFormObject_Control;

// False when the user chose no related record; true otherwise and when
// there is nothing to follow.
bool ActivateLinks(VFormObject_Control* inControl);
// True when the entry may go on: a related record exists, none is needed,
// or one was created and saved; false when the user declined or did not
// save the new related record.
bool CheckCreateLinkedRecord(VFormObject_Control* inControl, ovak::VString& ioTypedText);
