// Picture buttons and picture pop-up menus (see the header).
#include "forms/objects/VFormObject_PictureControls.h"
#include "forms/objects/VFormEventCodes.h"

#include <cstdlib>
#include <cstring>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VWindowServer.h"
#include "values/NumberFormat8Z.h"
#include "values/context/VFormContext.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;

// The item the object shows: the tracked one while a click is followed,
// else its value.
int32_t ShownValue(VFormObject_runtime& inObject)
{
    // RetainTracker hands over a counted reference, so the value is copied out before Release and
    // the tracker is not touched afterwards.
    if (VI_Tracker* tracker = inObject.RetainTracker()) {
        const int32_t value = tracker->GetVIObj().fValue;
        tracker->Release();
        return value;
    }
    // A value that can't be read as a long counts as 0: the first frame of a button, no cell of a
    // menu.
    int32_t value = 0;
    return inObject.GetLongValue(value) ? value : 0;
}

// Whether a click on the object is being followed.
bool IsTracked(VFormObject_runtime& inObject)
{
    // The reference is given back at once; after that the pointer is only compared with null,
    // never followed.
    VI_Tracker* tracker = inObject.RetainTracker();
    if (tracker != nullptr)
        tracker->Release();
    return tracker != nullptr;
}

}   // namespace

// ---------------------------------------------------------------------------
// Drawing one cell

bool FindRect4ItemInGrid(const VRect& inGrid, int32_t inItem, int16_t inColumns, int16_t inRows,
                         int16_t inHorizontalGap, int16_t inVerticalGap, VRect& outCell)
{
    // The product is taken in 32 bits because two int16_t counts can exceed 16 bits; 32767 x 32767
    // still fits. On false, outCell keeps its former content.
    if (inColumns < 1 || inRows < 1 || inItem < 1 || inItem > int32_t(inColumns) * inRows)
        return false;
    // One axis: the start and length of cell inIndex of inCount along a
    // span; the span loses the widening while the cells are placed.
    auto place = [](double inStart, double inLength, int inCount, int inIndex, double inGap, double& outStart,
                    double& outLength) {
        // Worked example with no gap: length 10 in 3 cells leaves 1, so widening is 1 and end is
        // 9. The cells start at 0, 3 and 6 and each is 3 + 1 = 4 long, so neighbours share one
        // unit and the last one ends at 10. A single cell never widens, since the remainder by 1
        // is 0. A fractional length is truncated for this test only.
        const double widening = (int64_t(inLength) % inCount) == 1 ? 1.0 : 0.0;
        const double end = inStart + inLength - widening;
        double start = inStart;
        for (int i = 0, left = inCount; i < inIndex; ++i, --left)
            start += (end - start) / left + inGap;
        outStart = start;
        outLength = (end - start) / (inCount - inIndex) + widening;
    };
    // Items count from 1 but rows and columns from 0: with 3 columns, item 5 gives 4 / 3 = row 1
    // and 4 % 3 = column 1, the middle cell of the second row.
    const int row = (inItem - 1) / inColumns, column = (inItem - 1) % inColumns;
    VRect cell;
    place(inGrid.x, inGrid.width, inColumns, column, inHorizontalGap, cell.x, cell.width);
    place(inGrid.y, inGrid.height, inRows, row, inVerticalGap, cell.y, cell.height);
    outCell = cell;
    return true;
}

void DrawPictMenu(VGraphicContext* inContext, VPictureButtonInfoBlock& inInfo, const VRect& inDestination,
                  int32_t inItem, bool inDimmed)
{
    if (inContext == nullptr)
        return;
    V8ZPictureProxy* proxy = inInfo.GetPictureProxy();
    if (proxy == nullptr || inInfo.IsEmptyPicture()) {
        // The saved context keeps the dotted pattern, colour and width from leaking into whatever
        // is drawn next.
        inContext->SaveContext();
        (void)inContext->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
        inContext->SetLineColor(VColor(0, 0, 0));
        inContext->SetLineWidth(1);
        inContext->FrameRect(inDestination);
        (void)inContext->RestoreContext();
        return;
    }
    VRect picture, cell;
    inInfo.GetPictureBounds(picture);
    // With the origin at 0 the cell comes out relative to the picture itself, which is how it is
    // passed to Draw as the part to show.
    picture.x = picture.y = 0;
    // The counts are clamped before they are narrowed: 40000 would turn negative as an int16_t,
    // while here it becomes 32767. A count of 0 or an item outside the grid makes the search fail,
    // and then nothing is drawn.
    if (!FindRect4ItemInGrid(picture, inItem, int16_t(std::clamp(inInfo.fColumns, 0, 32767)),
                             int16_t(std::clamp(inInfo.fRows, 0, 32767)), 0, 0, cell))
        return;
    // The clip keeps the drawing inside the destination and is undone by RestoreContext, so the
    // early returns above must stay ahead of SaveContext.
    inContext->SaveContext();
    inContext->ClipRect(inDestination);
    proxy->Draw(*inContext, inDestination, inDimmed, &cell);
    (void)inContext->RestoreContext();
}

// ---------------------------------------------------------------------------
// The shared base

namespace {

// The context whose variables the picture reference may name.
VDBLanguageContext* LanguageContextOf(const VFormObject_runtime& inObject)
{
    // An object without a form context gives null here, and both _Init methods pass that on to
    // fInfo.Init.
    VFormContext* context = inObject.GetFormContext();
    return context != nullptr ? context->GetLanguageContext() : nullptr;
}

}   // namespace

VFormObject_PictureMenuButtonBase::~VFormObject_PictureMenuButtonBase() = default;

// The text goes into the record first because _Init, supplied by the derived class, reads it back
// through GetFormat. Without an active record nothing is stored, yet the description is still
// rebuilt and a repaint requested.
void VFormObject_PictureMenuButtonBase::SetFormat(const VString& inText)
{
    if (lienobj* record = GetActiveRecord()) {
        BinaryUnion format;
        VStringToDisplayFormat(inText, format);
        // The copy takes the size of the record's field, so both sides must have the same size;
        // the assertion stops the build if either one changes alone.
        static_assert(sizeof format.bytes == sizeof record->format);
        std::memcpy(record->format, format.bytes, sizeof record->format);
    }
    _Init();
    RequestInval();
}

bool VFormObject_PictureMenuButtonBase::IsMouseOver() const
{
    saisierec* entry = GetZ();
    if (entry == nullptr || entry->GetWindow().IsNull())
        return false;
    // The mouse position is global, so it is brought into the window's coordinates before it is
    // compared with the view rectangle.
    const VPoint local = entry->GetWindow().GlobalToLocal(VWindowServer::Get().GetMousePosition());
    return GetViewRect(-1).Contains(local);
}

void VFormObject_PictureMenuButtonBase::DoFormLoaded(bool inNewRecord)
{
    (void)inNewRecord;
    InitializeDataSourceValue();
    _Init();
}

void VFormObject_PictureMenuButtonBase::DoPageOpened(int32_t inPage)
{
    VFormObject_Control::DoPageOpened(inPage);
    (void)fInfo.Synchronize(true);
    // Opens the gate that the button's DoIdle tests first; DoPageClosed shuts it again.
    fIdle = true;
}

void VFormObject_PictureMenuButtonBase::DoPageClosed(int32_t inPage)
{
    // Idle work is switched off before the base class closes the page, so a button's animation no
    // longer moves its value during or after the closing.
    fIdle = false;
    VFormObject_Control::DoPageClosed(inPage);
}

bool VFormObject_PictureMenuButtonBase::DoSynchronize(bool inPending)
{
    // IsDirty is asked only when Synchronize reports no change, because of the short circuit.
    // Either one is enough for a repaint.
    if (fInfo.Synchronize(false) || IsDirty(true)) {
        Inval(inPending, true);
        return true;
    }
    return false;
}

void VFormObject_PictureMenuButtonBase::DoSynchronizeOffPage()
{
    // The result is dropped on purpose of the call: the description is brought up to date but no
    // repaint is requested here, unlike in DoSynchronize.
    if (IsInCurrentPage())
        (void)fInfo.Synchronize(false);
}

// The cases are tried in order: dimmed, rolled over, then the plain value. For a grid of 4 x 1
// with both 0x80 and 0x10 set, a dimmed object shows cell 4, a rolled-over one cell 3, and any
// other the cell of its value plus inOffset. With 0x10 alone, rolling over shows cell 4.
void VFormObject_PictureMenuButtonBase::PaintFrame(VGraphicContext* inContext, int16_t inOffset)
{
    // The product is computed in 64 bits and capped, so large counts can't overflow the 32-bit
    // cell number.
    const int32_t cells = int32_t(std::min<int64_t>(int64_t(fInfo.fColumns) * fInfo.fRows, INT32_MAX));
    const int32_t item = ShownValue(*this);
    const VRect rect = GetViewRect(-1);
    if (IsDimmed()) {
        // The last cell is the disabled look with bit 7.
        if ((fInfo.fFlags & 0x80) != 0)
            DrawPictMenu(inContext, fInfo, rect, cells, false);
        else
            DrawPictMenu(inContext, fInfo, rect, item + inOffset, true);
        return;
    }
    // While a click is followed this look is skipped, so the tracked value stays visible although
    // the mouse is over the object.
    if ((fInfo.fFlags & 0x10) != 0 && !IsTracked(*this) && IsMouseOver()) {
        DrawPictMenu(inContext, fInfo, rect, (fInfo.fFlags & 0x80) != 0 ? cells - 1 : cells, false);
        return;
    }
    DrawPictMenu(inContext, fInfo, rect, item + inOffset, false);
}

// ---------------------------------------------------------------------------
// Picture buttons

void VFormObject_PictureButton::_Init()
{
    VString format;
    GetFormat(format);
    fInfo.Init(GetDatabase(), LanguageContextOf(*this), format, false, false);
}

void VFormObject_PictureButton::SetFormat(const VString& inText)
{
    VFormObject_PictureMenuButtonBase::SetFormat(inText);
    // Setting the flag is not enough to animate: DoIdle still wants a delay above 0 and an open
    // page.
    if (fInfo.fDelay != 0)
        fIdle = true;
}

void VFormObject_PictureButton::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    if (inContext == nullptr)
        return;
    // A button's value counts frames from 0 and cells count from 1, hence the offset of 1: value 0
    // shows cell 1.
    PaintFrame(inContext, 1);
    DrawAppearance(inContext);
}

void VFormObject_PictureButton::DoIdle(uint32_t inNowTicks)
{
    if (!fIdle || fInfo.fDelay <= 0 || !IsPageOpened() || !VWindowServer::Get().IsApplicationActive())
        return;
    if ((fInfo.fFlags & 0x10) != 0 && IsMouseOver())
        return;
    // The first idle call only notes the time, so the first frame stays for a full delay instead
    // of changing at once.
    if (!fHasLastFrame) {
        fHasLastFrame = true;
        fLastFrameTicks = inNowTicks;
        return;
    }
    // The absolute 64-bit difference also copes with a tick counter that starts again: from
    // 4294967290 to 5 it gives 4294967285, so the next frame comes at once rather than the
    // animation standing still.
    const int64_t elapsed = std::llabs(int64_t(inNowTicks) - int64_t(fLastFrameTicks));
    if (elapsed < fInfo.fDelay)
        return;
    // Time is counted from now, not from when the frame was due, so a late idle call moves one
    // frame and doesn't catch up on missed ones.
    fLastFrameTicks = inNowTicks;
    int32_t value = 0;
    (void)GetLongValue(value);
    const int32_t count = fInfo.AnimationFrameCount();
    // The sum is made in 64 bits so that the largest value can't overflow. With 4 frames, value 3
    // goes to 0 and value 9 to 10 % 4 = 2; value -6 gives -5 % 4 = -1, which is then raised to 0.
    int32_t next = int32_t((int64_t(value) + 1) % count);
    if (next < 0)
        next = 0;
    (void)SetLongValue(next);
    Inval(false, true);
}

// ---------------------------------------------------------------------------
// Picture pop-up menus

VFormObject_PictureMenu::~VFormObject_PictureMenu() = default;

void VFormObject_PictureMenu::_Init()
{
    VString format;
    GetFormat(format);
    // The first flag is true here and false for a picture button; it is the only difference
    // between the two descriptions' set-up.
    fInfo.Init(GetDatabase(), LanguageContextOf(*this), format, true, false);
}

void VFormObject_PictureMenu::SetFormat(const VString& inText) { VFormObject_PictureMenuButtonBase::SetFormat(inText); }

void VFormObject_PictureMenu::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    if (inContext == nullptr)
        return;
    // A menu's value already is a cell number, so no offset is added. Value 0 lies outside the
    // grid and draws no part of the picture.
    PaintFrame(inContext, 0);
    DrawAppearance(inContext);
}

void VFormObject_PictureMenu::SetAutomaticActionEx(const VString& inAction)
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    // Only the name part of the action is compared, but the whole text is stored, so parameters
    // after "gotoPage" are kept.
    const bool gotoPage = StdActionURL::GetActionName(inAction).EqualToString(VString("gotoPage"), false);
    record->action = gotoPage ? inAction : VString("none");
}

VMenu* VFormObject_PictureMenu::_CreateMenu()
{
    // The caller receives the first reference to the new menu and must adopt it, as DoMouseDown
    // does.
    auto* menu = new VMenu(VString());
    VMenuItem item{VString()};
    V8ZPictureProxy* proxy = fInfo.GetPictureProxy();
    item.SetPictureGrid(proxy != nullptr ? proxy->GetPictureData() : nullptr, fInfo.fRows, fInfo.fColumns,
                        fInfo.fHorizontalMargin, fInfo.fVerticalMargin);
    // The object is the delegate of the item as well as of the menu, so a choice comes back
    // through DoMenuItemSelected.
    item.SetDelegate(this);
    (void)menu->Append(item);
    menu->SetDelegate(this);
    return menu;
}

bool VFormObject_PictureMenu::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    (void)inLocal;
    saisierec* entry = GetZ();
    if (entry != nullptr) {
        entry->DrawUpdateRegion();
        entry->SetDoubleClick(inDoubleClick);
    }
    const lienobj* record = GetActiveRecord();
    // A menu still held in fMenu makes a further click do nothing until DoIdle has dropped it. The
    // click still counts as handled.
    if (record == nullptr || inSecondaryButton || fMenu)
        return true;
    fMenu = AdoptRef(_CreateMenu());
    int32_t value = 0;
    (void)GetLongValue(value);
    const VWindow window = entry != nullptr ? entry->GetWindow() : VWindow();
    (void)fMenu->TrackPopUp(VWindowServer::Get().GetMousePosition(), window, value - 1);
    // The value is read again because DoMenuItemSelected may have changed it. If no cell was
    // chosen the old value remains, and when that isn't 0 the event below still runs.
    value = 0;
    (void)GetLongValue(value);
    if (value == 0)
        return true;
    const int32_t event = inDoubleClick ? kEvent_DoubleClick : kEvent_Click;
    if (StdActionURL::GetActionName(record->action).EqualToString(VString("gotoPage"), false)) {
        // For cell 3 the text becomes "gotoPage?value=3"; it is passed for this one call and the
        // record's own action stays as it is.
        VString action("gotoPage?value=");
        action.AppendLong(value);
        Invoke(event, &action);
    } else {
        Invoke(event);
    }
    return true;
}

bool VFormObject_PictureMenu::DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem)
{
    (void)inItem;
    // An index of -1 means no choice and leaves the value alone. Any other is stored unchanged, so
    // it has to be the cell number counted from 1 that PaintFrame expects.
    if (inIndex != -1) {
        (void)SetLongValue(inIndex);
        Inval(false, true);
    }
    return true;
}

// Besides freeing the menu, this lets DoMouseDown accept clicks again.
void VFormObject_PictureMenu::DoIdle() { fMenu = nullptr; }

void ovak::formkind_PicturePopup()
{
    VFormObjectKinds::Register("PicturePopup", "picturePopup", &BuildFormRecord<&VJSONForm::CreateObjPicturePopup>,
                               {kControlKind_PicturePopup}, &MakeFormObject<VFormObject_PictureMenu>);
}

void ovak::formkind_PictureButton()
{
    VFormObjectKinds::Register("PictureButton", "pictureButton", &BuildFormRecord<&VJSONForm::CreateObjPictureButton>,
                               {kControlKind_PictureButton}, &MakeFormObject<VFormObject_PictureButton>);
}
