// The printing state the data entry asks about (forms/runtime/detail/VEntryPrinting.h),
// answered by the print manager and the printing state of the process.
#include "forms/runtime/detail/VEntryPrinting.h"

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingFormContext.h"

namespace ovak {

bool IsPrinterHeldByCurrentTask() { return V8ZPrintManager_OVAK::Get().IsCurrentTaskPrinting(); }

void CancelPrinterJob() { V8ZPrintManager_OVAK::Get().CancelPrinting(); }

bool IsCurrentTaskPrintingForms() { return GetCurrentTaskPrinting().fPrinting; }

}   // namespace ovak
