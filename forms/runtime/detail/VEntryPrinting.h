// What the data entry asks of printing, which stands above it: whether the
// calling process holds the printer or runs a print of forms, cancelling
// its print job, and the form a designation names loaded for printing.
// The print manager and the print run answer (forms/printing).
// Thread rule: the calling process.
#pragma once

#include "platform/core/VRefPtr.h"

class VCurrentForm;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;
class VJSONForm;

// Whether the print manager's printer is the calling process's.
bool IsPrinterHeldByCurrentTask();
// Cancels the print job of the print manager.
void CancelPrinterJob();
// Whether the calling process prints forms now.
bool IsCurrentTaskPrintingForms();

// The form a designation names (its description, its name, or its number
// in the form list of its table), loaded for printing; null when none.
VJSONForm* LoadPrintForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VCurrentForm& inForm,
                         VRefPtr<VFormInfo>& outInfo);

}   // namespace ovak
