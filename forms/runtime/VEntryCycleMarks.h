// The table contexts of a form and the marks of the fields modified in the
// current entry cycle of their records: a new user action starts a new
// cycle, in which no field counts as modified until something writes it.
// Thread rule: the form's process.
#pragma once

class VDBTableContext;
class VFormContext_runtime;

namespace ovak {
class VDB8ZTableProxy;
}

// The table context of inTable in the form's process (a subtable's own
// context, holding the subrecords of its master's current record); null
// without a table or a language context.
VDBTableContext* GetFormTableContext(const VFormContext_runtime& inForm, ovak::VDB8ZTableProxy* inTable);

// Clears the modified-in-cycle marks of the current record of the form's
// table context, of inTable's context (when given) and of the contexts of
// the data entry's tables to reset. Nothing when the form has no table.
void azerotout(ovak::VDB8ZTableProxy* inTable, const VFormContext_runtime& inForm);
// Clears the marks of the current record of the form's table context only.
void ClearFormTableCycleMarks(const VFormContext_runtime& inForm);
