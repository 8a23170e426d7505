/*
 * Carries out the language commands that open and close windows and report the toolbar height.
 * Opening a form window runs in stages: the handler reads the parameters and loads the form, then
 * a shared builder measures it, maps the requested type to a window kind, places the window and
 * shows it. Plain windows skip the form stages and decode their own type number. Both ways end in
 * the same window creation call and work on the window stack of the current process, which is
 * looked up afresh for each command. The handlers take effect once the install function at the end
 * has registered them.
 */
#include "forms/runtime/VFormWindows.h"

#include <algorithm>
#include <cstdlib>

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/rform.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VTextFormulas.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VValueBag.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

constexpr int32_t kToolbarType = 35;
// Keeps the plain type number and clears bits 11 to 16, 18 and 31, so the two option bits below
// never reach the type switch. For example 0x2005 gives base type 5 plus the second option.
constexpr uint32_t kTypeMask = 0x7FFA07FF;
constexpr uint32_t kTypeBitSecondOption = 0x2000;
constexpr uint32_t kTypeBitNoFrame = 0x8000;
// A list form's destination, and the record rows its window adds.
constexpr int16_t kListFormDestination = 2;
constexpr int32_t kListFormExtraRows = 19;

// A position: one of the three placement codes of its side (centred, then
// left or top, then right or bottom) gives an alignment, any other value is
// a coordinate.
void DecodePosition(int32_t inValue, int32_t inCentered, AlignStyle& outAlign, int32_t& outCoordinate)
{
    // An aligned side keeps coordinate 0; the real position is then set through the alignment once
    // the window exists.
    outCoordinate = 0;
    if (inValue == inCentered) {
        outAlign = AL_CENTER;
    } else if (inValue == inCentered + 0x10000) {
        outAlign = AL_LEFT;
    } else if (inValue == inCentered + 0x20000) {
        outAlign = AL_RIGHT;
    } else {
        outAlign = AL_NONE;
        outCoordinate = inValue;
    }
}

// Window rectangles hold 16-bit coordinates. Clamping pins 40000 to 32767, where a bare cast would
// wrap it to a negative position.
int16_t Clamp16(int32_t inValue) { return int16_t(std::clamp<int32_t>(inValue, -32768, 32767)); }

// Returns a retained stack that the caller must adopt or release, or null when no process is
// current.
VWindowStack* RetainCallerStack()
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr ? RetainProcessWindowStack(process->GetNumber()) : nullptr;
}

}   // namespace

// Returns a retained form info that the caller must release, or null after raising error -9988
// with the form name. Callers therefore need no error of their own. A table number of 0 or less
// looks the form up without a table.
VFormInfo* RetainCommandFormInfo(runtime8zLink* inLink, int16_t inTable, const VString& inName)
{
    V8ZDatabase* database = inLink->GetHostDatabase();
    VDB8ZTableProxy* proxy = inTable > 0 ? tableparams::TableProxy(inLink, inTable) : nullptr;
    VFormInfo* info = database != nullptr ? VJSONFormLoader::CreateFormInfo(database, proxy, nullptr, inName) : nullptr;
    // An info without a JSON form counts as not found: it is released here and set to null so that
    // the check below raises the error for both cases.
    if (info != nullptr && info->GetJSONForm() == nullptr) {
        info->Release();
        info = nullptr;
    }
    if (info == nullptr)
        (void)ThrowError8Z(inLink->GetCalcBlock(), -9988, 91, 14, &inName);
    return info;
}

// Maps a base type, already stripped of option bits, to the type, level and flags used to create
// the window. Fields a case leaves alone keep their defaults. Resizability often picks the final
// type: 5 becomes type 8 on level 4 when resizable, but stays 5 on level 0 when not.
VFormWindowKind GetFormWindowKind(int32_t inType, bool inResizable)
{
    VFormWindowKind kind;
    switch (inType) {
        case 1:
            kind.fType = 1;
            break;
        case 5:
            kind.fType = inResizable ? 8 : 5;
            kind.fLevel = inResizable ? 4 : 0;
            break;
        case 32:
            kind.fType = 32;
            kind.fLevel = 7;
            kind.fCloseBox = false;
            break;
        case 33:
        case 34:
            kind.fType = inResizable ? 8 : 1;
            kind.fLevel = 4;
            kind.fSheet = true;
            break;
        case kToolbarType:
            kind.fType = kToolbarType;
            kind.fLevel = 2;
            kind.fToolbar = true;
            break;
        case 720:
        case 1984:
            kind.fType = inResizable ? 1990 : 1984;
            break;
        // Types not listed above, including the command's default of 8, end up here: 8 for a
        // resizable form, 4 for a fixed one.
        default:
            kind.fType = inResizable ? 8 : 4;
            break;
    }
    return kind;
}

// Returns a null window when the form is missing, cannot be loaded or the window cannot be
// created. There are three ways out with a window: toolbar, remembered bounds, and the requested
// position, tried in that order.
VWindow NewFormWindowFromLanguage(VDBLanguageContext* inContext, VJSONForm* inForm, int32_t inType,
                                  int32_t inHorizontal, int32_t inVertical, VWindowStack* inStack,
                                  const VWindow& inSheetParent, bool inRememberedGeometry)
{
    if (inForm == nullptr)
        return VWindow();
    // A temporary form context gives the form's size and window settings.
    VFormContext_runtime form(inForm->GetDatabase(), inForm->GetTable(), inContext);
    if (!form.LoadForm(inForm) || form.GetHeader() == nullptr)
        return VWindow();
    const debut* header = form.GetHeader();
    const VRect design = form.GetDesignRect();
    const int32_t width = std::max<int32_t>(0, int32_t(design.width));
    int32_t height = std::max<int32_t>(0, int32_t(design.height));
    // A list form opens tall enough for 19 more record rows (a row runs
    // from the header marker to the detail marker), within the form's
    // window height limits unless its height is fixed.
    if (VJSONForm::GetFormDestination(inForm->GetFormObject()) == kListFormDestination) {
        int breaks = 0, extraHeaders = 0;
        short markers[23] = {};
        inForm->GetMarkers(inForm->GetFormObject(), &breaks, &extraHeaders, markers);
        // The markers start at zero and the difference is floored at 0, so a body marker above the
        // header adds no height instead of shrinking the window.
        const int32_t row = std::max<int32_t>(0, int32_t(markers[kMarker_Body]) - markers[kMarker_Header]);
        // With a design height of 200 and rows of 20 this gives 200 + 19 * 20 = 580; a maximum
        // height of 500 then cuts it to 500. The minimum is applied last, so it wins if the two
        // limits conflict.
        height = int16_t(std::min<int32_t>(height + kListFormExtraRows * row, 32767));
        if (header->fixedHeight == 0) {
            if (int16_t(height) > int16_t(header->maxHeight))
                height = int16_t(header->maxHeight);
            if (int16_t(height) < int16_t(header->minHeight))
                height = int16_t(header->minHeight);
        }
    }
    // One free side is enough to make the window resizable; the fixed side is then held by equal
    // minimum and maximum limits further down.
    const bool resizable = !(header->fixedWidth != 0 && header->fixedHeight != 0);

    // The sign of the type is dropped here, unlike in do_crewind, where a negative type affects
    // the level.
    const uint32_t typeBits = uint32_t(std::abs(inType));
    const int32_t baseType = int32_t(typeBits & kTypeMask);
    uint32_t options = kNewWindowOpt_FormWindow;
    if ((typeBits & kTypeBitNoFrame) != 0)
        options |= kNewWindowOpt_NoFrame;
    if ((typeBits & kTypeBitSecondOption) != 0)
        options |= kNewWindowOpt_SecondOption;

    const VFormWindowKind kind = GetFormWindowKind(baseType, resizable);
    // The caller's parent is used for sheet kinds only. A null parent later means that the window
    // is shown and selected as an ordinary one.
    VWindow parent = kind.fSheet ? inSheetParent : VWindow();

    VRefPtr<VWindowStack> stack = inStack != nullptr ? VRefPtr<VWindowStack>(inStack) : AdoptRef(RetainCallerStack());
    // The title shows the values its references name, localized, with the
    // form's table as the default table.
    VString title = header->windowTitle;
    InsertValLocalized(inContext, title, inForm->GetTable());
    V8ZLegacyRect rect;
    // A toolbar takes its position and width from the toolbar placement and only its height from
    // the form. The requested position and any remembered bounds are not consulted.
    if (kind.fToolbar) {
        VRect place = GetToolbarWindowPlacement(height);
        rect = {Clamp16(int32_t(place.y)), Clamp16(int32_t(place.x)), Clamp16(int32_t(place.y + place.height)),
                Clamp16(int32_t(place.x + place.width))};
        options |= kNewWindowOpt_Toolbar;
        if (parent.IsNull())
            options |= kNewWindowOpt_ShowAndSelect;
        return NewWindowFromLanguage(stack.Get(), rect, kind.fType, kind.fLevel, false, title, VString(),
                                     kind.fCloseBox, false, nullptr, parent, options);
    }

    // The bounds the user left the form's window with, when asked for.
    bool remember = false;
    V8ZDatabase* database = inForm->GetDatabase();
    // Forms of the gDatabase_dial8z database never use remembered bounds, even when the caller
    // asks for them.
    if (inRememberedGeometry && database != nullptr && database != gDatabase_dial8z) {
        // Stays set even if no usable bounds are found below, so the window created at the
        // requested position still receives the flag.
        remember = true;
        VRefPtr<VFile> file =
            AdoptRef(VFormGeometry::RetainFileForForm(database, inForm->GetTable(), inForm->GetName()));
        VRefPtr<VFormGeometry> geometry = AdoptRef(VFormGeometry::CreateFromFile(file.Get(), header->geometryStamp));
        VRect bounds;
        bool maximized = false;
        // Missing geometry or bounds with no area fall through to the requested position.
        if (geometry && geometry->GetWindowBounds(bounds, &maximized, nullptr, nullptr) && bounds.width > 0 &&
            bounds.height > 0) {
            rect = {Clamp16(int32_t(bounds.y)), Clamp16(int32_t(bounds.x)), Clamp16(int32_t(bounds.y + bounds.height)),
                    Clamp16(int32_t(bounds.x + bounds.width))};
            // Saved bounds may come from a different screen layout, hence the request to constrain
            // them to the screens.
            options |= kNewWindowOpt_ConstrainToScreens;
            if (maximized)
                options |= kNewWindowOpt_Maximized;
            if (parent.IsNull())
                options |= kNewWindowOpt_ShowAndSelect;
            // The geometry goes with the window only for a form that
            // memorizes it.
            return NewWindowFromLanguage(stack.Get(), rect, kind.fType, kind.fLevel, false, title, VString(),
                                         kind.fCloseBox, true, header->memorizeGeometry != 0 ? geometry.Get() : nullptr,
                                         parent, options);
        }
    }

    AlignStyle horizontal = AL_NONE, vertical = AL_NONE;
    int32_t left = 0, top = 0;
    DecodePosition(inHorizontal, kFormWindow_CenterH, horizontal, left);
    DecodePosition(inVertical, kFormWindow_CenterV, vertical, top);
    // For a 400 by 300 form, centred horizontally at top 50, the rectangle is top 50, left 0,
    // bottom 350, right 400. The size is already right and only the horizontal position is left to
    // the alignment.
    rect = {Clamp16(top), Clamp16(left), Clamp16(top + height), Clamp16(left + width)};
    // Created without the show-and-select option, even when there is no parent, because the size
    // limits and the alignment have to be applied before the window appears.
    VWindow window = NewWindowFromLanguage(stack.Get(), rect, kind.fType, kind.fLevel, false, title, VString(),
                                           kind.fCloseBox, remember, nullptr, parent, options);
    if (window.IsNull())
        return window;
    // The window keeps the form's size limits (a fixed side: the form's).
    auto constraints = AdoptRef(new VValueBag);
    (void)constraints->SetLong(VValueBag::StKey("minWidth"), header->fixedWidth != 0 ? width : header->minWidth);
    (void)constraints->SetLong(VValueBag::StKey("maxWidth"), header->fixedWidth != 0 ? width : header->maxWidth);
    (void)constraints->SetLong(VValueBag::StKey("minHeight"), header->fixedHeight != 0 ? height : header->minHeight);
    (void)constraints->SetLong(VValueBag::StKey("maxHeight"), header->fixedHeight != 0 ? height : header->maxHeight);
    if (V8ZWindowState* state = Get8ZWindowState(window))
        state->SetSizeConstraints(constraints.Get());
    // Must come before the window is shown, otherwise it would be seen at coordinate 0 and then
    // jump.
    if (horizontal != AL_NONE || vertical != AL_NONE)
        SetWindowPlacement(window, horizontal, vertical, 0, 0);
    if (parent.IsNull())
        myShowAndSelectWindow(window);
    return window;
}

namespace {

// Open form window({table;} form {; type {; h {; v}}} {; *}): a window
// sized for the form, on the process's window stack.
void do_OpenFormWindow(runtime8zLink* inLink)
{
    int16_t table = 0;
    // Index of the form name: 2 when a table comes first, otherwise 1. The later parameters are
    // counted on from there.
    int next = tableparams::IsTableParam(inLink, 1, &table) ? 2 : 1;
    VString name;
    if (!GetStringParam(inLink, next, name)) {
        returnWindowRef(inLink, VWindow());
        return;
    }
    ++next;
    // Defaults for type, horizontal and vertical position. Reading stops at the first missing
    // parameter or at the star, and the rest keep their defaults: with a type of 5 followed by the
    // star, the window is still centred both ways.
    int32_t values[3] = {8, kFormWindow_CenterH, kFormWindow_CenterV};
    for (int32_t& value : values) {
        if (next > inLink->fParameterCount || IsStarParam(inLink, next))
            break;
        value = GetLongParam(inLink, next);
        ++next;
    }
    // The form below is a plain pointer obtained from this info, so the info has to stay in scope
    // until the window has been made.
    VRefPtr<VFormInfo> info = AdoptRef(RetainCommandFormInfo(inLink, table, name));
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr) {
        returnWindowRef(inLink, VWindow());
        return;
    }
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VWindow window = NewFormWindowFromLanguage(context, form, values[0], values[1], values[2], nullptr,
                                               GetParentWindowForSheetWindow(context));
    returnWindowRef(inLink, window);
}

// Open window({left; top; right; bottom {; type {; title {; close method}}}}):
// a window of that type and rectangle on the process's window stack;
// without parameters the process's front window comes forward.
void do_crewind(runtime8zLink* inLink)
{
    VRefPtr<VWindowStack> stack = AdoptRef(RetainCallerStack());
    if (inLink->fParameterCount < 4) {
        VWindow top = stack ? stack->GetTopWindow() : VWindow();
        if (!top.IsNull())
            mySelectWindow(top);
        returnWindowRef(inLink, top);
        return;
    }
    // The command passes left, top, right, bottom, while the rectangle is ordered top, left,
    // bottom, right; hence the swapped parameter numbers.
    V8ZLegacyRect rect{Clamp16(GetLongParam(inLink, 2)), Clamp16(GetLongParam(inLink, 1)),
                       Clamp16(GetLongParam(inLink, 4)), Clamp16(GetLongParam(inLink, 3))};
    int32_t type = inLink->fParameterCount >= 5 ? GetLongParam(inLink, 5) : 1;
    VString title, closeMethod;
    if ((inLink->fParameterCount >= 6 && !GetStringParam(inLink, 6, title)) ||
        (inLink->fParameterCount >= 7 && !GetStringParam(inLink, 7, closeMethod)))
        return;
    // The sign has to be saved before the absolute value is taken, since it chooses the level for
    // some types below.
    bool negative = type < 0;
    uint32_t bits = uint32_t(std::abs(type));
    uint32_t options = kNewWindowOpt_FormWindow;
    if ((bits & 0x800) != 0)
        options |= 0x10;
    if ((bits & 0x2000) != 0)
        options |= 0x100;
    if ((bits & 0x4000) != 0)
        options |= 0x80;
    if ((bits & 0x10000) != 0)
        options |= 0x400;
    // Strips the option bits so that the comparisons below see the plain type: 0x2001 has set
    // option 0x100 above and goes on as type 1.
    bits &= ~uint32_t(0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000);
    // Bit 0x10 is replaced by 0x4, so 17 becomes 5. Types 720 to 735 contain that bit as part of
    // their number and are left unchanged.
    if ((bits & 0x10) != 0 && (bits & ~0xFu) != 0x2D0 && (bits & ~0xFu) != 0x7C0)
        bits = (bits & ~0x10u) | 0x4u;
    int32_t base = int32_t(bits);
    // A reversed rectangle collapses to zero size at its left or top edge: left 100 with right 50
    // gives right 100.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
    // Types that match no branch stay on level 1. For types such as 2 or 720 the sign decides: 2
    // opens on level 1, -2 on level 3.
    int32_t level = 1;
    VWindow parent;
    if (base == 1) {
        level = 4;
    } else if (base == 2 || base == 3) {
        level = negative ? 3 : 1;
    } else if (base == 5) {
        // Type 5 ignores the sign, whereas type 9 is turned into 5 but keeps it.
        level = 4;
        negative = false;
    } else if (base == 9) {
        level = 4;
        base = 5;
    } else if (base == 32) {
        level = 7;
    } else if (base == 33 || base == 34) {
        level = 4;
        parent = GetParentWindowForSheetWindow(runtime8zLink::LanguageContextOf(inLink));
        base = base == 33 ? 1 : 8;
    } else if (base == 35) {
        level = 4;
        base = 1;
    } else if ((base >= 720 && base <= 735) || (base >= 1984 && base <= 1999)) {
        level = negative ? 3 : 1;
    }
    // A sheet type for which no parent window was found is shown and selected like any other
    // window.
    if (parent.IsNull())
        options |= kNewWindowOpt_ShowAndSelect;
    VWindow window = NewWindowFromLanguage(stack.Get(), rect, base, level, negative, title, closeMethod, false, false,
                                           nullptr, parent, options);
    returnWindowRef(inLink, window);
}

// 154: closes the front-most window of the process's stack, or the window
// of a reference: a modeless dialog of the process ends (its idle pass
// closes the window); any other window must be the front-most of the stack
// (error 69 otherwise).
constexpr int16_t kErr_NotFrontWindow = 69;

void do_closewind(runtime8zLink* inLink)
{
    VRefPtr<VWindowStack> stack = AdoptRef(RetainCallerStack());
    if (inLink->fParameterCount < 1) {
        if (stack)
            stack->DisposeFreeWindows(int32_t(stack->GetEntries().size()), false);
        return;
    }
    const VWindow window = LanguageWindowIDToWindow(GetLongParam(inLink, 1));
    // Tested before the front-most check, so a modeless dialog can be ended while other windows
    // are in front of it.
    if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
        entry != nullptr && entry->IsModeless()) {
        entry->Cancel();
        return;
    }
    // The null test matters because an empty stack can report a null top window, which would
    // otherwise match a reference that names no window.
    if (!stack || window.IsNull() || stack->GetTopWindow() != window) {
        SyntaxError(inLink->fBlock, kErr_NotFrontWindow);
        return;
    }
    stack->DisposeFreeWindows(int32_t(stack->GetEntries().size()), false);
}

// 1016: the height of the visible toolbar window, 0 without one.
void do_GetToolBarHeight(runtime8zLink* inLink) { returnLong(inLink, int32_t(GetVisibleToolbarHeight())); }

}   // namespace

// Has to run before the language can reach these handlers. The table is static, so its entries
// stay valid after the call returns.
void InstallFormWindowCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OpenWindow, &do_crewind},
        {kCmd_OpenFormWindow, &do_OpenFormWindow},
        {kCmd_GetToolBarHeight, &do_GetToolBarHeight},
        {kCmd_CloseWindow, &do_closewind},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
