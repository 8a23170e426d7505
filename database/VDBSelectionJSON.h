// JSON transfer of a table context's records: one JSON object written into
// the current record (property name = field name, value by field type), and
// a JSON array written into the current selection, element i into the
// record at index i, the elements beyond the selection as new records.
// Thread rule: used only by the task of the process that owns the context.
#pragma once

#include "database/VDBTableContext_db8z.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

class VDBLanguageContext;

// Writes the object's properties into the current engine record; 0 when
// done (also without object or record), else the first error met.
[[nodiscard]] ovak::VError dbjson_JSONObjectToCurrentRecord(const ovak::VJSONObject* inObject,
                                                            VDBTableContext_db8z_Table* inTable,
                                                            VDBLanguageContext* inContext);

// Parses a JSON array and writes it into the current selection; records
// that could not be locked are skipped and end in "LockedSet". False on a
// parse error, a load, write or save failure (records saved stay saved).
[[nodiscard]] bool dbjson_JSONToSelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                          const ovak::VString& inText);

// Writes the current selection as a JSON array: one copy of the template
// per selected record, in selection order, in which every property that is
// a pointer to a field takes that field's value in the record (a field of a
// related table: its current record, loaded with the automatic relations).
// False, and the text "[]", when a record cannot be loaded or the selection
// changes meanwhile.
[[nodiscard]] bool dbjson_SelectionToJSON(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                          const ovak::VJSONObject* inTemplate, ovak::VString& outText);
