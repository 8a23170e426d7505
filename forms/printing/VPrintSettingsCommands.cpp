// The print settings commands: margins, the print dialogs, the settings of
// a form, print options and their lists, printers, the settings as a BLOB
// and back, and the comparison of two PostScript files.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/VCurrentForm.h"
#include "forms/model/VJSONForm.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/records/VFormInfo.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VFileError.h"
#include "platform/core/VRegexMatcher.h"
#include "platform/core/VUUID.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettingsStream.h"
#include "platform/graphics/VPrinter.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The settings may not change while a printing job is open.
constexpr int32_t kErr_PrintJobOpen = 1009;
// The printing message of the language's error actions.
constexpr int16_t kSettingsMessagePrinting = 46;

// GetPrintSettings() hands out the current settings by reference, so the setters that the commands
// below call on it change those settings in place, with no step to store them afterwards.
V8ZPrintManager_OVAK& ps_Manager() { return V8ZPrintManager_OVAK::Get(); }

// 1009 (and false) while a printing job is open.
bool ps_RefuseDuringJob(runtime8zLink* inLink)
{
    // True tells the caller to return at once. The error is raised here, but neither OK nor the
    // function result is set, which is why several commands write their failure result before they
    // ask.
    if (!ps_Manager().IsPrintingJobOpen())
        return false;
    (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_PrintJobOpen);
    return true;
}

// do_PrintSelection reads this flag: while it is set, a run keeps the current settings instead of
// taking the form's page format. A run without the ">" option clears it again, so a choice made
// here lasts for one such run.
void ps_SettingsChosen() { GetCurrentTaskPrinting().fSettingsChosen = true; }

// Writes a number into parameter n: as a real into a real variable, else
// rounded.
void ps_SetNumber(runtime8zLink* inLink, int inNumber, double inValue)
{
    // A parameter the caller left out is skipped silently, so the commands below can write
    // optional outputs without counting parameters first.
    if (inNumber > inLink->fParameterCount)
        return;
    // With 2.5, a real variable receives 2.5 and any other kind receives 3, because lround rounds
    // halves away from zero.
    if (GetParamKind(inLink, inNumber) == CV_Real)
        SetRealParam(inLink, inNumber, inValue);
    else
        SetLongParam(inLink, inNumber, int32_t(std::lround(inValue)));
}

// 710: Set print margin(left; top; right; bottom): each -1 (the printer's
// own margin) or not negative, else nothing changes and OK is 0.
void do_SetPrintMargin(runtime8zLink* inLink)
{
    // All four values are read and checked in this local array before the process's margins are
    // touched, so a bad fourth value cannot leave the first three changed.
    double values[4];   // left, top, right, bottom
    for (int i = 0; i < 4; ++i) {
        values[i] = GetRealParam(inLink, i + 1);
        // The finite test is needed for NaN, which compares false with everything and would pass
        // the sign test. Only exactly -1 is let through below zero: -0.5 is refused.
        if (!std::isfinite(values[i]) || (values[i] < 0 && values[i] != -1)) {
            SetCallOK(inLink, false);
            return;
        }
    }
    double* margins = GetCurrentTaskPrinting().fMargins;   // left, right, top, bottom
    // The parameter order differs from the stored order, so the middle two are swapped: the call
    // (10; 20; 30; 40) is stored as 10, 30, 20, 40.
    margins[0] = values[0];
    margins[1] = values[2];
    margins[2] = values[1];
    margins[3] = values[3];
    SetCallOK(inLink, true);
}

// 711: Get print margin(left; top; right; bottom): the distances of the
// margin rectangle from the paper's edges.
void do_GetPrintMargin(runtime8zLink* inLink)
{
    VRect margin;
    // The margin rectangle and the paper bounds must come from the same settings, since the
    // results are differences between the two.
    const VPrintSettings* settings = &ps_Manager().GetPrintSettings();
    RectFromSetPrintMargin(margin, settings);
    const VRect paper = ps_Manager().GetPaperBounds(settings);
    // Subtracting the paper's own edge makes the result independent of where the origin lies: a
    // paper starting at -18 with a margin rectangle starting at 0 gives 18. Right and bottom are
    // subtracted the other way round, so that a distance inwards is positive on all four sides.
    ps_SetNumber(inLink, 1, margin.GetLeft() - paper.GetLeft());
    ps_SetNumber(inLink, 2, margin.GetTop() - paper.GetTop());
    ps_SetNumber(inLink, 3, paper.GetRight() - margin.GetRight());
    ps_SetNumber(inLink, 4, paper.GetBottom() - margin.GetBottom());
}

// 106: Print settings({kind}): 1 the page set-up dialog, 0 and 2 the print
// dialog. What the process has open is printed first.
void do_PrintSettingsDialog(runtime8zLink* inLink)
{
    // OK is 0 from the start, so the refusal below needs no further handling.
    SetCallOK(inLink, false);
    if (ps_RefuseDuringJob(inLink))
        return;
    int32_t kind = 0;
    (void)GetLongOptParam(inLink, 1, kind);
    // An absent kind stays 0. Out-of-range values end at 0 or 2, for example 7 becomes 2, and both
    // mean the print dialog; only exactly 1 opens the page set-up.
    kind = std::clamp(kind, 0, 2);
    V8ZPrintManager_OVAK& manager = ps_Manager();
    // Pages already open were laid out with the settings the dialog is about to change, so they
    // are finished and the printer is closed before it appears.
    if (manager.IsCurrentTaskPrinting() && manager.IsPageOpened()) {
        manager.CloseDocPage();
        // The outcome is read before the printer is closed and raised only afterwards, so the
        // printer is closed whether or not the pending output failed.
        const bool failed = manager.IsCancelled() || manager.GetLastError() != VE_OK;
        manager.ClosePrinter();
        if (failed)
            RaisePrintError();
    }
    // This local object lives until the command returns and so spans the whole dialog call.
    StOpenPrinter printer;
    const bool accepted = kind == 1 ? manager.PrintSettingsDialog(nullptr) : manager.PrintJobDialog(nullptr, true);
    // A dialog that is not accepted leaves the flag as it was, so an earlier choice of settings
    // still counts.
    if (accepted)
        ps_SettingsChosen();
    SetCallOK(inLink, accepted);
}

// 299: Form page setup({table;} form): the form's print settings become the
// current ones (the file they print into stays).
void do_UseFormPrintSettings(runtime8zLink* inLink)
{
    if (ps_RefuseDuringJob(inLink))
        return;
    // A form that cannot be determined or loaded ends the command without touching the current
    // settings.
    VCurrentForm form(tableparams::Database(inLink));
    (void)ParseFirstFormParam(inLink, false, false, form, true);
    if (!form.IsDefined())
        return;
    // The form comes back as a plain pointer that this command does not release; info, filled by
    // the same call, stays in scope until the last use of it.
    VRefPtr<VFormInfo> info;
    VJSONForm* loaded = LoadPrintForm(form.GetDatabase(), form.GetCritRoot(), form, info);
    if (loaded == nullptr)
        return;
    StOpenPrinter printer;
    if (VPrintSettings* settings = loaded->CreatePrintSettings()) {
        VRefPtr<VPrintSettings> adopted(settings, false);
        // The output path and options are copied from the current settings before UsePrintSettings
        // replaces them. Done afterwards, the destination chosen by the process would already be
        // lost.
        adopted->SetOutputPath(ps_Manager().GetPrintSettings().GetOutputPath());
        adopted->SetOutputOptions(ps_Manager().GetPrintSettings().GetOutputOptions());
        if (ps_Manager().UsePrintSettings(adopted.Get()))
            ps_SettingsChosen();
    }
}

// The paper of a name: the printer's, else any known paper of that name.
VRefPtr<VPaper> ps_PaperByName(const VPrintSettings& inSettings, const VString& inName)
{
    // The printer is asked first so that its own paper wins over a general one of the same name.
    // Without a printer only the general lookup runs, and null means that neither knows the name,
    // which Set print option turns into OK 0.
    VRefPtr<VPaper> paper;
    if (VPrinter* printer = inSettings.GetVPrinter())
        paper = printer->RetainPaperByName(inName);
    return paper ? paper : VPaper::RetainPaperByName(inName);
}

// The paper of a size (points): the printer's paper of that size, else a
// custom paper of its own named by a new identifier.
VRefPtr<VPaper> ps_PaperBySize(const VPrintSettings& inSettings, double inWidth, double inHeight)
{
    // With a printer only that printer's papers are searched; the general list serves when there
    // is none. A size the printer lacks therefore leads straight to a custom paper.
    VPrinter* printer = inSettings.GetVPrinter();
    VRefPtr<VPaper> paper = printer != nullptr ? printer->RetainPaperBySize(inWidth, inHeight, false, 1)
                                               : VPaper::RetainPaperBySize(inWidth, inHeight, false, 1);
    if (paper)
        return paper;
    // A fresh identifier as name keeps two custom papers of different sizes from being taken for
    // each other in a lookup by name.
    VString name;
    VUUID(true).GetString(name);
    const VPrintMargins margins = printer != nullptr ? printer->GetDefaultPrintMargins() : VPrintMargins();
    return VPaper::CreateCustomPaper(name, VString("Other"), inWidth, inHeight, margins);
}

// Option 9's language values and the settings' destinations.
int32_t ps_DestinationFromValue(int32_t inValue)
{
    // This mapping and the next one must stay inverse to each other: value 3 is stored as
    // destination 2 and read back as 3. The result -1 means refused, and the caller then changes
    // nothing.
    switch (inValue) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return 2;
        default:
            return -1;   // 5 and 7 need a preview or a PDF workflow: none here
    }
}
int32_t ps_ValueFromDestination(int32_t inDestination)
{
    // Here 0 stands for a destination without a language value; Get print option then writes 0 and
    // reports OK 0.
    switch (inDestination) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 0;
    }
}

// These numbers are what callers pass, so they cannot be renumbered freely. Not every option works
// everywhere: trays and all papers are answered only by Get print option values, PostScript can
// only be read, and reset can only be set. Elsewhere they fall into the default case.
enum : int32_t {
    kOption_Paper = 1,
    kOption_Orientation = 2,
    kOption_Scale = 3,
    kOption_Copies = 4,
    kOption_Trays = 5,
    kOption_FirstPage = 6,
    kOption_LastPage = 7,
    kOption_Destination = 9,
    kOption_Duplex = 11,
    kOption_SpoolerName = 12,
    kOption_Kept = 14,
    kOption_PageRange = 15,
    kOption_Flag16 = 16,
    kOption_AllPapers = 17,
    kOption_MaxPages = 300,
    kOption_PostScript = 1001,
    kOption_Reset = 1002,
};

// 733: Set print option(option; value{; value2}).
void do_SetPrintOption(runtime8zLink* inLink)
{
    const int32_t option = GetLongParam(inLink, 1);
    // Orientation is exempt from the refusal because it is also handed to an existing print job
    // below, so it can change between the pages of an open job.
    if (option != kOption_Orientation && ps_RefuseDuringJob(inLink))
        return;
    V8ZPrintManager_OVAK& manager = ps_Manager();
    VPrintSettings& settings = manager.GetPrintSettings();
    // The kind of the second parameter decides whether a paper is looked up by name or by size,
    // and whether the value fits the option at all.
    const uint8_t kind = GetParamKind(inLink, 2);
    const bool textValue = kind == CV_Text || kind == CV_Alpha || kind == CV_StrVar || kind == CV_StrUnicode;
    auto number = [inLink](int inNumber) { return GetRealParam(inLink, inNumber); };
    // ok becomes the OK variable, while chosen says whether success also counts as a choice of
    // settings for the next run. Options that do not belong to the settings object clear chosen.
    bool ok = true, chosen = true;
    // Text is not converted to a number: "2" given as text for the copies is refused before
    // anything changes.
    if (textValue && option != kOption_Paper && option != kOption_SpoolerName) {
        SetCallOK(inLink, false);
        return;
    }
    switch (option) {
        case kOption_Paper: {
            // The paper stays null for an unknown name, and also for a single number without the
            // second dimension. Both give OK 0 and keep the present paper.
            VRefPtr<VPaper> paper;
            if (textValue) {
                VString name;
                if (!GetStringParam(inLink, 2, name)) {
                    SetCallOK(inLink, false);
                    return;
                }
                paper = ps_PaperByName(settings, name);
            } else if (inLink->fParameterCount >= 3) {
                paper = ps_PaperBySize(settings, number(2), number(3));
            }
            ok = bool(paper);
            if (ok)
                settings.SetPaper(paper.Get());
            break;
        }
        case kOption_Orientation: {
            // Only 2 means landscape; every other number, such as 0 or 3, gives portrait.
            const EPrintOrientation orientation =
                GetLongParam(inLink, 2) == 2 ? EPrintOrientation::kLandscape : EPrintOrientation::kPortrait;
            settings.SetPageOrientation(orientation);
            // The settings alone would not reach a job that exists already, so it receives the
            // orientation as well.
            if (VRefPtr<VPrintJob> job = manager.RetainPrintJob())
                job->SetOrientation(orientation);
            break;
        }
        case kOption_Scale:
            settings.SetPageScale(number(2));
            break;
        case kOption_Copies:
            settings.SetCopies(GetLongParam(inLink, 2));
            break;
        case kOption_FirstPage:
        case kOption_LastPage:
        case kOption_PageRange: {
            // The present range is read first because options 6 and 7 replace one end only: with 1
            // to 10 set, option 6 with 3 gives 3 to 10. Option 15 replaces both ends, and without
            // a third parameter it runs to the last page.
            int32_t first = 1, last = VPrintSettings::kLastPage;
            settings.GetPageRange(first, last);
            if (option == kOption_FirstPage)
                first = GetLongParam(inLink, 2);
            else if (option == kOption_LastPage)
                last = GetLongParam(inLink, 2);
            else {
                first = GetLongParam(inLink, 2);
                last = inLink->fParameterCount >= 3 ? GetLongParam(inLink, 3) : VPrintSettings::kLastPage;
            }
            settings.SetPageRange(first, last);
            break;
        }
        case kOption_Destination: {
            const int32_t destination = ps_DestinationFromValue(GetLongParam(inLink, 2));
            // An unsupported value leaves the switch before the options or the path are changed.
            ok = destination >= 0;
            if (!ok)
                break;
            // The options are copied, one member is changed and the whole is written back, so
            // duplex and page limit survive a change of destination. The duplex and page limit
            // cases work the same way.
            VPrintOutputOptions output = settings.GetOutputOptions();
            output.fDestination = destination;
            settings.SetOutputOptions(output);
            VString path;
            // Destination 0 needs no file, so its path is cleared. For the others, an absent or
            // empty path keeps the one already set.
            if (destination == 0)
                settings.SetOutputPath(std::filesystem::path());
            else if (const VOptParam read = GetStringOptParam(inLink, 3, path); read.Failed())
                return;
            else if (read && !path.IsEmpty())
                settings.SetOutputPath(std::filesystem::path(path.ToStdString()));
            break;
        }
        case kOption_Duplex: {
            VPrintOutputOptions output = settings.GetOutputOptions();
            const int32_t duplex = GetLongParam(inLink, 2);
            // Three states are stored: 0 is off, 1 is on with a non-zero third parameter, 2 is on
            // without it. So (1; 1) stores 1, while (1) and (1; 0) store 2. Get print option
            // undoes the same coding.
            output.fDuplex = duplex == 0 ? 0 : (inLink->fParameterCount >= 3 && GetLongParam(inLink, 3) != 0 ? 1 : 2);
            settings.SetOutputOptions(output);
            break;
        }
        case kOption_SpoolerName: {
            VString name;
            if (!GetStringParam(inLink, 2, name)) {
                SetCallOK(inLink, false);
                return;
            }
            manager.SetSpoolerName(name);
            break;
        }
        case kOption_Kept:
            // The number goes into the process's printing state, not into the settings, and Get
            // print option reads it back from there.
            GetCurrentTaskPrinting().fOption14 = GetLongParam(inLink, 2);
            chosen = false;
            break;
        case kOption_Flag16:
            // The flag changes only while the printer is free; otherwise OK is 0. Any value other
            // than 1 switches it off.
            ok = manager.IsPrinterFree();
            if (ok)
                manager.SetOption16(GetLongParam(inLink, 2) == 1);
            chosen = false;
            break;
        case kOption_MaxPages: {
            VPrintOutputOptions output = settings.GetOutputOptions();
            // A negative limit is stored as 0.
            output.fMaxPages = std::max(GetLongParam(inLink, 2), 0);
            settings.SetOutputOptions(output);
            break;
        }
        case kOption_Reset:
            if (manager.IsPrinterFree())
                (void)manager.ResetPrintSettings();
            // Clearing both flags on either path keeps a reset from ever counting as settings
            // chosen.
            ok = chosen = false;
            break;
        default:
            ok = chosen = false;
            break;
    }
    // A refused option must not mark the settings as chosen, or the next run would ignore the
    // form's page format for nothing.
    if (ok && chosen)
        ps_SettingsChosen();
    SetCallOK(inLink, ok);
}

// 734: Get print option(option; value{; value2}).
void do_GetPrintOption(runtime8zLink* inLink)
{
    const int32_t option = GetLongParam(inLink, 1);
    V8ZPrintManager_OVAK& manager = ps_Manager();
    const VPrintSettings& settings = manager.GetPrintSettings();
    bool ok = true;
    int32_t first = 1, last = VPrintSettings::kLastPage;
    settings.GetPageRange(first, last);
    const VPrintOutputOptions& output = settings.GetOutputOptions();
    switch (option) {
        case kOption_Paper: {
            // Without a paper the output parameters stay untouched and OK is 0.
            VPaper* paper = settings.GetPaper();
            ok = paper != nullptr;
            if (!ok)
                break;
            // The number of parameters picks the form of the answer: three give width and height,
            // in the order the setter takes them, two give the name. One call cannot return both.
            if (inLink->fParameterCount >= 3) {
                ps_SetNumber(inLink, 2, paper->GetWidth());
                ps_SetNumber(inLink, 3, paper->GetHeight());
            } else {
                SetStringParam(inLink, 2, paper->GetLocalizedName());
            }
            break;
        }
        case kOption_Orientation:
            // The enumerator's own number goes to the caller, so renumbering EPrintOrientation
            // would change what the language returns.
            ps_SetNumber(inLink, 2, double(int32_t(settings.GetPageOrientation())));
            break;
        case kOption_Scale:
            ps_SetNumber(inLink, 2, settings.GetPageScale());
            break;
        case kOption_Copies:
            ps_SetNumber(inLink, 2, settings.GetCopies());
            break;
        case kOption_FirstPage:
            ps_SetNumber(inLink, 2, first);
            // Options 6 and 7 deliver their number and still report OK 0; for the page range only
            // option 15 reports OK 1.
            ok = false;
            break;
        case kOption_LastPage:
            ps_SetNumber(inLink, 2, last);
            ok = false;
            break;
        case kOption_PageRange:
            ps_SetNumber(inLink, 2, first);
            ps_SetNumber(inLink, 3, last);
            break;
        case kOption_Destination: {
            const int32_t value = ps_ValueFromDestination(output.fDestination);
            ok = value != 0;
            ps_SetNumber(inLink, 2, value);
            // The path is returned only for destinations other than the printer itself, matching
            // the setter, which clears it for destination 0.
            if (ok && output.fDestination != 0 && inLink->fParameterCount >= 3)
                SetStringParam(inLink, 3, VString(settings.GetOutputPath().string().c_str()));
            break;
        }
        case kOption_Duplex:
            ps_SetNumber(inLink, 2, output.fDuplex == 0 ? 0 : 1);
            // The third parameter is written only when duplex is on: a stored 1 returns 1 and 1, a
            // stored 2 returns 1 and 0, and a stored 0 leaves the third parameter alone.
            if (output.fDuplex != 0)
                ps_SetNumber(inLink, 3, output.fDuplex == 1 ? 1 : 0);
            break;
        case kOption_SpoolerName:
            SetStringParam(inLink, 2, manager.GetSpoolerName());
            break;
        case kOption_Kept:
            ps_SetNumber(inLink, 2, GetCurrentTaskPrinting().fOption14);
            break;
        case kOption_Flag16:
            ps_SetNumber(inLink, 2, manager.GetOption16() ? 1 : 0);
            break;
        case kOption_MaxPages:
            ps_SetNumber(inLink, 2, output.fMaxPages);
            break;
        case kOption_PostScript:
            // The one printer of this platform writes PDF.
            ok = settings.HasPrinter();
            ps_SetNumber(inLink, 2, 0);
            break;
        default:
            ok = false;
            break;
    }
    SetCallOK(inLink, ok);
}

// 785: Get print option values(option; names{; heights{; widths}}): the
// printer's papers (1), every known paper (17), the printer's trays (5).
void do_GetPrintOptionValues(runtime8zLink* inLink)
{
    const int32_t option = GetLongParam(inLink, 1);
    const VPrintSettings& settings = ps_Manager().GetPrintSettings();
    std::vector<VString> names;
    std::vector<int32_t> heights, widths;
    if (option == kOption_Paper || option == kOption_AllPapers) {
        // Without a printer the caller's arrays stay as they are. The test also guards the next
        // statement, which uses the printer without a null check.
        if (option == kOption_Paper && !settings.HasPrinter())
            return;
        const std::vector<VRefPtr<VPaper>> papers =
            option == kOption_Paper ? settings.GetVPrinter()->GetPaperList() : VPaper::GetStandardPapers();
        // The three lists grow together, so the same index describes one paper in each of them.
        // Sizes are rounded: 841.9 becomes 842.
        for (const VRefPtr<VPaper>& paper : papers) {
            names.push_back(paper->GetLocalizedName());
            heights.push_back(int32_t(std::lround(paper->GetHeight())));
            widths.push_back(int32_t(std::lround(paper->GetWidth())));
        }
        (void)systemcmds::SetTextArrayParam(inLink, 2, names);
        // Heights come before widths here, the reverse of Set print option and Get print option,
        // which take and return the width first.
        if (inLink->fParameterCount >= 3)
            (void)systemcmds::SetLongArrayParam(inLink, 3, heights);
        if (inLink->fParameterCount >= 4)
            (void)systemcmds::SetLongArrayParam(inLink, 4, widths);
    } else if (option == kOption_Trays) {
        // With a printer, the arrays are written from lists that are still empty, so the caller
        // receives arrays without elements instead of old contents.
        if (!settings.HasPrinter())
            return;
        // A PDF printer has no trays.
        (void)systemcmds::SetTextArrayParam(inLink, 2, names);
        if (inLink->fParameterCount >= 3)
            (void)systemcmds::SetLongArrayParam(inLink, 3, heights);
    }
}

// 788: Get current printer: the name of the settings' printer.
void do_GetCurrentPrinter(runtime8zLink* inLink)
{
    VPrinter* printer = ps_Manager().GetPrintSettings().GetVPrinter();
    // The missing printer is reported through the printing message, and the function still returns
    // a value, an empty name.
    if (printer == nullptr) {
        (void)procerr7(inLink->GetCalcBlock(), kSettingsMessagePrinting, -1);
        returnString(inLink, VString());
        return;
    }
    returnString(inLink, printer->GetName());
}

// 787: Set current printer(name).
void do_SetCurrentPrinter(runtime8zLink* inLink)
{
    // One failure result covers the three early exits: an open job, a name that does not read, and
    // a name no printer has. In each the current printer stays.
    SetCallOK(inLink, false);
    if (ps_RefuseDuringJob(inLink))
        return;
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    VRefPtr<VPrinter> printer = VPrinter::RetainPrinterByName(name);
    if (!printer)
        return;
    ps_Manager().GetPrintSettings().SetVPrinter(printer.Get());
    ps_SettingsChosen();
    SetCallOK(inLink, true);
}

// 789: Printers list(names{; display names{; drivers}}).
void do_PrintersList(runtime8zLink* inLink)
{
    std::vector<VString> names;
    for (const VRefPtr<VPrinter>& printer : VPrinter::GetPrinterList())
        names.push_back(printer->GetName());
    (void)systemcmds::SetTextArrayParam(inLink, 1, names);
    if (inLink->fParameterCount >= 2)
        (void)systemcmds::SetTextArrayParam(inLink, 2, names);
    // The drivers list is built as long as the names, so the arrays can be read in parallel: two
    // printers give "PDF" twice.
    if (inLink->fParameterCount >= 3)
        (void)systemcmds::SetTextArrayParam(inLink, 3, std::vector<VString>(names.size(), VString("PDF")));
    // With no printers the arrays are still written, empty, and OK is 0.
    SetCallOK(inLink, !names.empty());
}

// 1433: Print settings to BLOB(blob): 1 when written.
void do_PrintSettingsToBlob(runtime8zLink* inLink)
{
    // The bytes stay in this local vector while the parameter is set, because data() points into
    // it.
    const std::vector<uint8_t> blob = WritePrintSettingsBlob(ps_Manager().GetPrintSettings());
    returnLong(inLink, SetBlobParam(inLink, 1, blob.data(), int64_t(blob.size())) ? 1 : 0);
}

// 1434: BLOB to print settings(blob{; reset}): 0 without a current printer,
// -1 for a BLOB that does not read; 1 when it names the current printer,
// 2 when it names another or none.
void do_BlobToPrintSettings(runtime8zLink* inLink)
{
    // An open job gives 0 as well, in addition to the error raised.
    if (ps_RefuseDuringJob(inLink)) {
        returnLong(inLink, 0);
        return;
    }
    VPrintSettings& settings = ps_Manager().GetPrintSettings();
    if (!settings.HasPrinter()) {
        returnLong(inLink, 0);
        return;
    }
    // The buffer is declared before the reader and is therefore destroyed after it; the reader is
    // created on the buffer's raw data, so this order matters.
    VMemoryBuffer<> buffer;
    std::unique_ptr<VPrintSettingsReader> reader;
    // The three steps run in order and stop at the first failure: read the parameter, create a
    // reader for the data, apply it to the current settings. Each failure gives -1.
    if (!GetBlobParam(inLink, 1, buffer) ||
        CreatePrintSettingsReader(static_cast<uint8_t*>(buffer.GetDataPtr()), buffer.GetDataSize(), reader) != VE_OK ||
        !reader->Apply(settings)) {
        returnLong(inLink, -1);
        return;
    }
    int32_t reset = 0;
    // The reset happens only for exactly 1, and after the loading, since it works on the settings
    // just applied.
    if (GetLongOptParam(inLink, 2, reset) && reset == 1)
        ResetPrintSettingsAfterLoading(&settings);
    // The name in the BLOB is compared with the printer the settings hold now, after loading and
    // the optional reset. A BLOB without a printer name gives 2.
    const VString named = reader->GetPrinterName();
    const bool same = !named.IsEmpty() && settings.GetVPrinter() != nullptr &&
                      named.EqualToString(settings.GetVPrinter()->GetName(), false);
    returnLong(inLink, same ? 1 : 2);
}

// 1435: the generic PDF printer as the settings' printer ({reset}).
void do_UseVirtualPrinter(runtime8zLink* inLink)
{
    returnBool(inLink, false);
    if (ps_RefuseDuringJob(inLink))
        return;
    bool reset = false;
    // An absent parameter leaves reset false and goes on; one that is given but cannot be read
    // ends the command with false.
    if (GetBoolOptParam(inLink, 1, reset).Failed())
        return;
    // The reset comes before the printer is set, so that it cannot undo that choice. If it fails,
    // the printer is not set.
    if (reset && !ps_Manager().ResetPrintSettings())
        return;
    VRefPtr<VPrinter> printer = VPrinter::RetainSystemDefaultPrinter();
    if (!printer)
        return;
    ps_Manager().GetPrintSettings().SetVPrinter(printer.Get());
    returnBool(inLink, true);
}

// 1388: there is no XPS output on this platform: a null object.
void do_XPSCompare(runtime8zLink* inLink) { returnJSONObject(inLink, nullptr); }

// ---- the PostScript comparison

namespace pscompare {

// What differs between two prints of one document: font programs, dates,
// titles, creators, subset prefixes, unique identifiers. Each expression
// goes with a text every match of it holds, and how far before that text
// a match begins: the expression is only tried where the text is, which
// finds the same leftmost matches without scanning the file once per
// expression.
struct VolatilePart {
    const char* fPattern;
    const char* fLiteral;
    // Counted in characters. For ": ABCDEF+" the plus follows a colon, a space and six letters,
    // hence 8; for "/ABCDEF+" it follows a slash and six letters, hence 7.
    int32_t fBefore;
};
// Each literal is the fixed text of its pattern without the regex escapes, so the two must be
// edited together: a literal that does not occur in the text means its pattern is never tried. The
// entries are applied from top to bottom, each to what the previous one left.
const VolatilePart kVolatileParts[] = {
    {"currentdict currentfile eexec(.*[\\x0D])*?cleartomark end", "currentdict currentfile eexec", 0},
    {"%APLProducer:.*[\\x0D]", "%APLProducer:", 0},
    {"%%Title:.*[\\x0D]", "%%Title:", 0},
    {"%%CreationDate:.*[\\x0D]", "%%CreationDate:", 0},
    {"%%For:.*[\\x0D]", "%%For:", 0},
    {"%%Creator:.*[\\x0D]", "%%Creator:", 0},
    {"/Title\\(.*[\\x0D]", "/Title(", 0},
    {"/CreationDate\\(.*[\\x0D]", "/CreationDate(", 0},
    {"/For\\(.*[\\x0D]", "/For(", 0},
    {"/Creator\\(.*[\\x0D]", "/Creator(", 0},
    {"%!FontType.*[\\x0D]", "%!FontType", 0},
    {"/FontBBox.*def", "/FontBBox", 0},
    {"/DataSource.*[\\x0D]ID.*[\\x0D]([^~]*[\\x0D])*~>.*[\\x0D]", "/DataSource", 0},
    {": [A-Z][A-Z][A-Z][A-Z][A-Z][A-Z]\\+", "+", 8},
    {"/[A-Z][A-Z][A-Z][A-Z][A-Z][A-Z]\\+", "+", 7},
    {"/UniqueID.*def", "/UniqueID", 0},
    {"/sfnts \\[<(.*[\\x0D])*?.*>\\] def", "/sfnts [<", 0},
};

// The work one match of an expression may take (about a second): an
// expression that runs out removes nothing.
constexpr int32_t kSearchWorkLimit = 1000;

// Jumps from one occurrence of the literal to the next, tries the expression there, and collects
// the text between matches. In "ab%%Title:x", a carriage return and "cd", the literal is found at
// 2 and the match is 10 long, so "ab" is kept, copying resumes at 12 and the result is "abcd". On
// false, ioText is unchanged.
bool RemoveAll(VString& ioText, const VolatilePart& inPart)
{
    VRefPtr<VRegexMatcher> matcher = AdoptRef(VRegexMatcher::Create(VString(inPart.fPattern)));
    if (!matcher)
        return false;
    matcher->SetWorkLimit(kSearchWorkLimit);
    const std::u16string literal = VString(inPart.fLiteral).ToU16String();
    // The view points into ioText's own characters, so ioText must not change before the loop and
    // the final copy are done.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(ioText.GetCPointer()), size_t(ioText.GetLength()));
    std::vector<int32_t> starts, lengths;
    VString kept;
    // copied is the end of the last removed match, up to which the text is settled; from is where
    // the next search for the literal begins.
    size_t copied = 0, from = 0;
    while (true) {
        const size_t at = text.find(literal, from);
        if (at == std::u16string_view::npos)
            break;
        from = at + 1;
        // Skips a literal too close to the start of the text, or one whose match would begin
        // inside a part already removed. The first test must stay first: with the literal at 3 and
        // fBefore 8, the unsigned subtraction would wrap round.
        if (at < size_t(inPart.fBefore) || at - size_t(inPart.fBefore) < copied)
            continue;
        const size_t start = at - size_t(inPart.fBefore);
        // The match is taken to begin exactly at start, since only its length is used below. A
        // plain miss moves on to the next literal, while running out of work gives up the whole
        // expression.
        if (!matcher->Find(ioText, int32_t(start), 1, starts, lengths)) {
            if (matcher->TimedOut())
                return false;
            continue;
        }
        kept.AppendUniChars(ioText.GetCPointer() + copied, VIndex(start - copied));
        copied = start + size_t(lengths[0]);
        // Continuing behind the removed match keeps literals inside it from being tried again.
        from = std::max(from, copied);
    }
    // Every match contains its literal and so is never empty; copied is therefore still 0 only
    // when nothing was removed.
    if (copied == 0)
        return true;
    if (copied < text.size())
        kept.AppendUniChars(ioText.GetCPointer() + copied, VIndex(text.size() - copied));
    ioText = kept;
    return true;
}

// A real written with one full stop, rounded as the comparison rounds it:
// floor(floor(x * 10 + 0.5) / 10 + 0.5), computed on the decimal digits
// (exact, and much cheaper than converting to binary and back).
std::u16string RoundedReal(std::u16string_view inRun)
{
    // The caller must pass a run that starts with a digit and holds one full stop: whole is then
    // never empty, while fraction may be, as in "12.".
    const size_t stop = inRun.find(u'.');
    const std::u16string_view whole = inRun.substr(0, stop), fraction = inRun.substr(stop + 1);
    size_t first = 0;
    // Leading zeros are dropped so they do not count towards the digit limit, but the last digit
    // always stays, so "000.5" keeps one zero.
    while (first + 1 < whole.size() && whole[first] == u'0')
        ++first;
    if (whole.size() - first > 15) {
        // Beyond what 64 bits hold exactly: through a double, as written.
        std::string run(inRun.size(), '\0');
        // Narrowing each character loses nothing, because the run holds only digits and a full
        // stop.
        for (size_t k = 0; k < inRun.size(); ++k)
            run[k] = char(inRun[k]);
        const double x = std::strtod(run.c_str(), nullptr);
        // The largest double prints as 309 digits, which fits. snprintf returns the length it
        // needed, so the clamp keeps the result within the buffer.
        char buffer[400];
        const int n = std::snprintf(buffer, sizeof buffer, "%.0f", std::floor(std::floor(x * 10 + 0.5) / 10 + 0.5));
        return std::u16string(buffer, buffer + std::clamp(n, 0, int(sizeof buffer) - 1));
    }
    // At most 15 digits arrive here, so ten times the value stays below 10 to the power 16, well
    // within 64 bits.
    uint64_t integer = 0;
    for (size_t k = first; k < whole.size(); ++k)
        integer = integer * 10 + uint64_t(whole[k] - u'0');
    // floor(x * 10 + 0.5): the tenths, up one when the rest is half or more.
    uint64_t tenths = integer * 10 + (fraction.empty() ? 0 : uint64_t(fraction[0] - u'0'));
    // The second decimal alone decides whether the rest is half a tenth or more; later digits
    // cannot change that.
    if (fraction.size() > 1 && fraction[1] >= u'5')
        ++tenths;
    // Integer division does the outer floor. Rounding twice matters: 2.45 gives 25 tenths and then
    // 3, although rounding once would give 2, while 2.44 gives 24 tenths and then 2.
    const uint64_t rounded = (tenths + 5) / 10;
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(rounded));
    return std::u16string(buffer, buffer + std::clamp(n, 0, int(sizeof buffer) - 1));
}

// Every run of digits and full stops that starts with a digit and holds
// exactly one full stop is a real, written back as a whole number.
std::u16string RoundNumbers(std::u16string_view inText)
{
    std::u16string out;
    out.reserve(inText.size());
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t i = 0;
    while (i < inText.size()) {
        // Signs and leading stops are copied as ordinary characters. "-2.45" therefore becomes
        // "-3", rounded by its magnitude, and ".5" stays as it is.
        if (!isDigit(inText[i])) {
            out += inText[i++];
            continue;
        }
        size_t end = i, stops = 0;
        // The run takes in every full stop it meets, so "1.2.3" is one run with two stops and is
        // copied unchanged, not rounded in pieces.
        while (end < inText.size() && (isDigit(inText[end]) || inText[end] == u'.')) {
            stops += inText[end] == u'.' ? 1 : 0;
            ++end;
        }
        if (stops == 1) {
            out += RoundedReal(inText.substr(i, end - i));
        } else {
            out.append(inText.substr(i, end - i));
        }
        i = end;
    }
    return out;
}

// Both texts are taken by value because the removal rewrites them; the caller's strings stay
// intact.
bool Same(VString inA, VString inB)
{
    // Removal comes before rounding so that the expressions see the text as it was written.
    // Results are ignored: a part that could not be removed stays in its text and takes part in
    // the comparison.
    for (const VolatilePart& part : kVolatileParts) {
        (void)RemoveAll(inA, part);
        (void)RemoveAll(inB, part);
    }
    auto view = [](const VString& inText) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
    };
    return RoundNumbers(view(inA)) == RoundNumbers(view(inB));
}

}   // namespace pscompare

// 1405: whether two PostScript files print the same, once what changes
// from one print to the next is taken out.
void do_PSCompare(runtime8zLink* inLink)
{
    // False is the answer for every early exit below, including a file that cannot be opened.
    returnBool(inLink, false);
    VString paths[2];
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        if (!GetStringParam(inLink, i + 1, paths[i]))
            return;
        const std::filesystem::path path(paths[i].ToStdString());
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        // The directory test is separate because opening a directory as a stream can succeed on
        // some systems. The overload with an error code keeps it from throwing.
        if (paths[i].IsEmpty() || !in || std::filesystem::is_directory(path, ec)) {
            // The new error object is handed to _PushRetainedError and not released here. It
            // carries the bare file name for the message, and the first file that fails ends the
            // command.
            auto* error = new VFileError(VFilePath(paths[i]), VE_FILE_NOT_FOUND);
            error->SetString("name", VString(path.filename().string().c_str()));
            _PushRetainedError(error);
            return;
        }
        in.seekg(0, std::ios::end);
        // tellg returns -1 on failure; without the lower bound of 0, the conversion to size_t
        // would ask for an enormous string.
        texts[i].resize(size_t(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0, std::ios::beg);
        in.read(texts[i].data(), std::streamsize(texts[i].size()));
        // Cuts the text to what was really read, so a short read leaves no zero bytes at the end
        // to be compared.
        texts[i].resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    }
    returnBool(inLink, pscompare::Same(VString(texts[0].data(), VSize(texts[0].size())),
                                       VString(texts[1].data(), VSize(texts[1].size()))));
}

}   // namespace

// InstallPrintingCommands calls this before it adds its own handlers, so one call there installs
// both groups.
void InstallPrintSettingsCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SetPrintMargin, &do_SetPrintMargin},           {kCmd_GetPrintMargin, &do_GetPrintMargin},
        {kCmd_AskParameters, &do_PrintSettingsDialog},       {kCmd_UsePrintSettings, &do_UseFormPrintSettings},
        {kCmd_SetPrintOption, &do_SetPrintOption},           {kCmd_GetPrintOption, &do_GetPrintOption},
        {kCmd_GetListPrintOption, &do_GetPrintOptionValues}, {kCmd_GetCurrentPrinter, &do_GetCurrentPrinter},
        {kCmd_SetCurrentPrinter, &do_SetCurrentPrinter},     {kCmd_PrintersList, &do_PrintersList},
        {kCmd_PrintSettingsToBlob, &do_PrintSettingsToBlob}, {kCmd_BlobToPrintSettings, &do_BlobToPrintSettings},
    };
    AddCommandHandlers(kHandlers);
    // These three are registered through a separate call and a separate set of numbers from the
    // commands above.
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_UseVirtualPrinter, &do_UseVirtualPrinter},
        {kPrivateCmd_XpsCompare, &do_XPSCompare},
        {kPrivateCmd_PsCompare, &do_PSCompare},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace ovak
