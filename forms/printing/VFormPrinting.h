// The print run of a table's output form: the header on every page, the
// header levels, one detail per record (growing with its variable texts),
// break areas with subtotals at each change of a sort criterion, the
// footer at the bottom of every page and page breaks between, into the
// print manager's PDF job.
// Thread rule: runs in the calling language process.
#pragma once

#include <cstdint>

#include "forms/runtime/detail/VEntryPrinting.h"
#include "platform/core/VRefPtr.h"

class VCurrentForm;
class VDBLanguageContext;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;
class VJSONForm;
class VPrintingAccumulateContext;
class VString;
struct runtime8zLink;

// The language error of a printer error.
constexpr int16_t k8ZErrorPrinter = 45;
// The most printing contexts a run stacks (the run's own, then subforms).
constexpr int kMaxPrintEntries = 30;

// 1: printed to the end or nothing to print; 0: cancelled or failed.
uint8_t imprimer(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable, bool inNoDialog,
                 bool inKeepSettings, bool inOneRecord, VPrintingAccumulateContext* inAccumulate);

// LoadPrintForm, the form a designation names loaded for printing, is
// declared with what the data entry asks of printing (VEntryPrinting.h).

// What part of a form Print form prints: the area that ends at a marker,
// the area between two positions, or (none given) the detail.
struct VPrintFormArea {
    enum Kind { kDetail, kMarker, kPositions };
    Kind fKind = kDetail;
    int32_t fMarker = 0;
    int32_t fTop = 0, fBottom = 0;
};

// Prints one area of a form at the current line of the page (opening the
// page, or the next one when it does not fit), after the form's printing
// event ran for it. Returns the height printed; outPrinted tells whether
// anything printed. 0 when another form prints, the form has no objects or
// the page cannot be opened.
int32_t PrintFormArea(VDBLanguageContext* inContext, const VCurrentForm& inForm, const VPrintFormArea& inArea,
                      bool& outPrinted);

// Raises the printer's last error as language error 45 (once: the error is
// cleared), nothing when there is none.
void RaisePrintError();

// Adds the print commands to the language's registration tables (with the
// print settings commands).
void InstallPrintingCommands();

// Label printing belongs to the labels component, which the quick reports
// reach: the command hands it the table (negative when the options ask
// for direct printing), the document (null when none was given), the
// options ("*", ">" or empty) and its boolean. The application installs
// the printer; without one the command sets OK to 0.
using VLabelPrinter = bool (*)(runtime8zLink* inLink, int16_t inTable, const VString* inDocument,
                               const VString& inOptions, bool inEditor);
void forms_SetLabelPrinter(VLabelPrinter inPrinter);
void InstallPrintSettingsCommands();

}   // namespace ovak
