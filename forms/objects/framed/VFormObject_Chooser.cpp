/*
 * Hosts a thumbnail chooser control inside a form object and turns mouse, drag and command traffic
 * into calls on it. Page opening creates the control, then applies bounds, visibility, background
 * and display format; until then GetChooser gives null, so the methods that use the chooser test
 * for that. Presses go through the base frame to the control, and the object afterwards raises
 * click and selection events. A format change is held in a flag until a chooser exists to take it,
 * and a drop is held in a private pasteboard until the next idle turn.
 */
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/objects/VAdvancedChooser.h"
#include "forms/records/VFormRecords.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VTickClock.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;
using formevent::kEvent_SelectionChange;

}   // namespace

VFormObject_Chooser::VFormObject_Chooser(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                         const VJSONObject* inDefinition)
    : VFormFrame_Base(inContext, inRecord, inPage, inSource, inDefinition)
{}

VFormObject_Chooser::~VFormObject_Chooser() = default;

VAdvancedChooser* VFormObject_Chooser::GetChooser() const
{
    // Null both when no control has been set yet and when the control is of another class.
    return dynamic_cast<VAdvancedChooser*>(GetFormFrameControl());
}

// Cuts the text at each ";" and reads every piece with strtol, so an empty or non-numeric piece
// counts as 0 and "12px" as 12. For example "0;100;80;1;1" gives 0, 100, 80, 1, 1, while "1;96;96"
// gives 17 fields, the last 14 of them 0.
std::vector<int32_t> VFormObject_Chooser::ParseFormat(const VString& inFormat)
{
    std::vector<int32_t> fields;
    const std::string text = inFormat.ToStdString();
    size_t start = 0;
    // The test is <= so that empty text still yields one field of 0, and so that fields[0] exists
    // below.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string field = text.substr(start, end - start);
        char* stop = nullptr;
        const long value = std::strtol(field.c_str(), &stop, 10);
        fields.push_back(int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX)));
        start = end + 1;
    }
    // The resize both pads and cuts: callers may index up to 4 in any result, and up to 16 when
    // the first field is not 0.
    const size_t count = !fields.empty() && fields[0] != 0 ? 17 : 5;
    fields.resize(count, 0);
    return fields;
}

bool VFormObject_Chooser::IsChooserName(const VString& inName)
{
    const VString suffix("_chooser#");
    // Positions count from 1: for "img_chooser#" (12 characters, suffix 9) the tail starts at 12 -
    // 9 + 1 = 4. A name shorter than the suffix leaves the tail empty, which cannot match.
    const VIndex length = inName.GetLength(), suffixLength = suffix.GetLength();
    VString end;
    if (length >= suffixLength)
        inName.GetSubString(length - suffixLength + 1, suffixLength, end);
    return end.EqualToString(suffix, false) || inName.EqualToString(VString("ext_ListFile"), false);
}

void VFormObject_Chooser::GetChooserFormat(VString& outFormat) const
{
    // The flag, not the text, decides: once SetFormat has run, even an empty format replaces the
    // one from the record.
    if (fFormatSet)
        outFormat = fFormat;
    else
        GetFormat(outFormat);
}

void VFormObject_Chooser::SetFormat(const VString& inFormat)
{
    fFormat = inFormat;
    fFormatSet = true;
    // Without a chooser UpdateFormat returns early and the flag stays set, so the format is
    // applied when the page opens.
    fFormatChanged = true;
    UpdateFormat();
    Inval(false, true);
}

void VFormObject_Chooser::CreateChooser()
{
    // Page opening calls this each time; keeping the first chooser keeps the list and delegates
    // installed on it.
    if (GetFormFrameControl() != nullptr)
        return;
    auto chooser = std::make_unique<VAdvancedChooser>();
    chooser->SetImagetteSize(kThumbnailSize, kThumbnailSize);
    chooser->SetDisplayMode(VAdvancedChooser::kMode_Thumbnails);
    // Stays hidden until DoPageOpened has placed it in the object's rectangle.
    chooser->SetVisible(false);
    // Both handlers hold a bare pointer to this object, so the chooser must not be used after the
    // object is gone.
    chooser->SetSelectionChangeHandler([this] { Inval(false, true); });
    chooser->SetRedrawHandler([this] { Inval(false, true); });
    SetFormFrameControl(std::move(chooser));
}

void VFormObject_Chooser::SetupObject()
{
    VAdvancedChooser* chooser = GetChooser();
    const lienobj* record = GetActiveRecord();
    if (chooser == nullptr)
        return;
    if (record == nullptr || IsTransparent()) {
        chooser->SetBackgroundColor(1, VColor(0xFF, 0xFF, 0xFF));
        return;
    }
    // The fill's automatic colour number is tested first, and -2 gives white instead of the stored
    // colour.
    const V8ZColor& fill = record->drawing.GetFillColor();
    chooser->SetBackgroundColor(0, fill.GetAutomaticColor() == -2 ? VColor(0xFF, 0xFF, 0xFF) : fill.GetColor());
}

void VFormObject_Chooser::UpdateFormat()
{
    VAdvancedChooser* chooser = GetChooser();
    if (chooser == nullptr || !fFormatChanged)
        return;
    VString text;
    GetChooserFormat(text);
    const std::vector<int32_t> fields = ParseFormat(text);
    // Sizes are held within 0 to 32767 before narrowing to 16 bits: 40000 becomes 32767 and -5
    // becomes 0.
    auto size = [](int32_t inValue) { return int16_t(std::clamp<int32_t>(inValue, 0, INT16_MAX)); };
    // Cells of a custom frame are larger by its margins.
    const bool custom = fields[0] == 1;
    // Only frame kind 1 adds margins: width 96 with field 15 equal to 4 gives cells 100 wide.
    // Reading fields 15 and 16 relies on ParseFormat returning 17 entries for that kind.
    const int32_t width = fields[1] + (custom ? fields[15] : 0), height = fields[2] + (custom ? fields[16] : 0);
    // Thumbnail cells take the size of the format (custom frames draw as
    // thumbnails here: the chooser draws no frame pictures).
    chooser->SetImagetteSize(size(width), size(height));
    chooser->SetDisplayMode(VAdvancedChooser::kMode_Thumbnails);
    chooser->SetGrowMode(int16_t(fields[3] != 0 ? 1 : 0));
    chooser->SetMultipleSelection(fields[4] != 0);
    fFormatChanged = false;
}

void VFormObject_Chooser::DoPageOpened(int32_t inPage)
{
    // Must come first: SetupObject and UpdateFormat do nothing while there is no chooser.
    CreateChooser();
    SyncViewBounds();
    if (VAdvancedChooser* chooser = GetChooser())
        chooser->SetVisible(!IsHidden());
    SetupObject();
    UpdateFormat();
    VFormFrame_Base::DoPageOpened(inPage);
}

void VFormObject_Chooser::DoPageClosed(int32_t inPage)
{
    // The chooser is only hidden here, so it is still there for the next opening.
    if (VAdvancedChooser* chooser = GetChooser())
        chooser->SetVisible(false);
    VFormFrame_Base::DoPageClosed(inPage);
}

bool VFormObject_Chooser::DoFrameMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inSecondaryButton)
{
    VAdvancedChooser* chooser = GetChooser();
    if (chooser == nullptr)
        return false;
    const VRect rect = GetViewRect(-1);
    // The cell is looked up before the press is forwarded, since handling the press may change
    // what the chooser shows. With the object at (20, 30), a press at (50, 70) is tested at (30,
    // 40).
    const int32_t cell = chooser->ItemIndexFromPoint(VPoint{inLocal.x - rect.x, inLocal.y - rect.y});
    (void)VFormFrame_Base::DoFrameMouseDown(inLocal, inModifiers, inSecondaryButton);
    const uint32_t ticks = VTickClock::GetTicks();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    const bool doubleClick =
        cell >= 0 && cell == fLastDownCell && ticks - fLastDownTicks <= VSystem::GetDoubleClicTicks();
    fLastDownTicks = ticks;
    // After a double click -2 is stored, which no valid cell equals. Three quick presses on cell 3
    // thus give click, double click, click.
    fLastDownCell = doubleClick ? -2 : cell;
    Invoke(doubleClick ? kEvent_DoubleClick : kEvent_Click);
    // The chooser is fetched again because the event above may have run code that affects the
    // control.
    if (GetChooser() != nullptr && GetChooser()->CheckSelectionIsChanged())
        (void)CallCycle(kEvent_SelectionChange);
    return true;
}

bool VFormObject_Chooser::DoCut()
{
    VAdvancedChooser* chooser = GetChooser();
    return chooser != nullptr && chooser->DoCut(&VPasteboard::Get());
}

bool VFormObject_Chooser::DoCopy()
{
    VAdvancedChooser* chooser = GetChooser();
    return chooser != nullptr && chooser->DoCopy(&VPasteboard::Get());
}

bool VFormObject_Chooser::DoPaste()
{
    VAdvancedChooser* chooser = GetChooser();
    return chooser != nullptr && chooser->DoPaste(&VPasteboard::Get());
}

bool VFormObject_Chooser::DoClear()
{
    VAdvancedChooser* chooser = GetChooser();
    return chooser != nullptr && chooser->DoClear();
}

bool VFormObject_Chooser::SelectAllItems()
{
    VAdvancedChooser* chooser = GetChooser();
    if (chooser == nullptr)
        return false;
    (void)chooser->DoSelectAll();
    if (chooser->CheckSelectionIsChanged())
        (void)CallCycle(kEvent_SelectionChange);
    Inval(false, true);
    return true;
}

bool VFormObject_Chooser::IAH_InvokeAction(const VString& inAction)
{
    // A known name returns true even when its command did nothing, for example cut without a
    // chooser. False is kept for names that this object does not serve.
    const VString name = StdActionURL::GetActionName(inAction);
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), true); };
    if (is("selectAll"))
        (void)SelectAllItems();
    else if (is("undo"))
        (void)DoUndo();
    else if (is("redo"))
        (void)DoRedo();
    else if (is("cut"))
        (void)DoCut();
    else if (is("copy"))
        (void)DoCopy();
    else if (is("paste"))
        (void)DoPaste();
    else if (is("clear"))
        (void)DoClear();
    else
        return false;
    return true;
}

I8ZActionHandler* VFormObject_Chooser::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

bool VFormObject_Chooser::HasDropDelegate() const
{
    const VAdvancedChooser* chooser = GetChooser();
    return chooser != nullptr && chooser->GetScrapDragInterface() != nullptr;
}

bool VFormObject_Chooser::DoCanAcceptDrag(const VScrap& inScrap) const
{
    VAdvancedChooser* chooser = GetChooser();
    IAdvancedChooserScrapDragInterface* delegate = chooser != nullptr ? chooser->GetScrapDragInterface() : nullptr;
    return delegate != nullptr && delegate->IAdvancedChooser_AcceptDrop(chooser, inScrap);
}

void VFormObject_Chooser::DoDragOver(const VScrap& inScrap, uint32_t& ioAction) const
{
    // With copy and move both allowed (3) the answer is 2, with move alone 1, and with neither bit
    // 0.
    if (DoCanAcceptDrag(inScrap))
        ioAction = (ioAction & 2) != 0 ? 2 : (ioAction & 1) != 0 ? 1 : 0;
}

bool VFormObject_Chooser::DoReceiveDrag(const VScrap& inScrap, uint32_t& ioAction)
{
    if (!DoCanAcceptDrag(inScrap) || (ioAction & 3) == 0) {
        ioAction = 0;
        return false;
    }
    ioAction = (ioAction & 2) != 0 ? 2 : 1;
    // The contents are copied because the paste happens after this call has returned. A second
    // drop before the idle turn replaces the first.
    fPendingDrop = std::make_unique<VPasteboard>();
    fPendingDrop->CopyFrom(inScrap);
    return true;
}

void VFormObject_Chooser::DoFrameIdle()
{
    if (!fPendingDrop)
        return;
    // Moved out before the delegate runs, so an idle call nested in the paste finds nothing
    // pending. If the chooser or its delegate is gone, the drop is discarded on return.
    const std::unique_ptr<VPasteboard> drop = std::move(fPendingDrop);
    VAdvancedChooser* chooser = GetChooser();
    if (IAdvancedChooserScrapDragInterface* delegate = chooser != nullptr ? chooser->GetScrapDragInterface() : nullptr)
        delegate->IAdvancedChooser_DoPaste(chooser, drop.get());
}

bool VFormObject_Chooser::CanStartDrag(const VPoint& inLocal) const
{
    const VAdvancedChooser* chooser = GetChooser();
    if (chooser == nullptr)
        return false;
    const VRect rect = GetViewRect(-1);
    return chooser->CanStartDrag(VPoint{inLocal.x - rect.x, inLocal.y - rect.y});
}

void VFormObject_Chooser::DoBeforeDrag(VScrap& ioScrap, uint32_t& ioAction)
{
    // Cleared first, so a refused drag cannot show the picture of an earlier one.
    fDragImage = nullptr;
    VAdvancedChooser* chooser = GetChooser();
    if (chooser == nullptr || !chooser->BuildDrag(ioScrap, fDragImage))
        ioAction = 0;
}

bool VFormObject_Chooser::DoGetDragImage(VPicture& outPicture, VPoint& outOffset) const
{
    if (!fDragImage || fDragImage->ToPicture(outPicture) != VE_OK || outPicture.IsPictEmpty())
        return false;
    // Divided as doubles to keep the half: an image 65 wide is held at 32.5.
    outOffset = VPoint{double(fDragImage->GetWidth()) / 2, double(fDragImage->GetHeight()) / 2};
    return true;
}

void VFormObject_Chooser::DoPressReleased()
{
    VAdvancedChooser* chooser = GetChooser();
    // When the chooser reports nothing done on release, neither a redraw nor an event follows.
    if (chooser == nullptr || !chooser->DoLeftMouseUp())
        return;
    Inval(false, true);
    if (GetChooser() != nullptr && GetChooser()->CheckSelectionIsChanged())
        (void)CallCycle(kEvent_SelectionChange);
}

void VFormObject_Chooser::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    VAdvancedChooser* chooser = GetChooser();
    // Without focus the states are left as they came, for another handler to set.
    if (chooser == nullptr || !IsFocused())
        return;
    const uint32_t status = chooser->GetEditCommandStatus();
    static constexpr struct {
        const char* fName;
        uint32_t fBit;
    } kBits[] = {{"undo", 1u << 0},  {"redo", 1u << 1},  {"cut", 1u << 2},      {"copy", 1u << 3},
                 {"paste", 1u << 4}, {"clear", 1u << 5}, {"selectAll", 1u << 6}};
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        // Names outside the table keep their state. A status of 0x48 has bits 3 and 6 set, so copy
        // and selectAll are enabled and the other five disabled.
        for (const auto& bit : kBits)
            if (name.EqualToString(VString(bit.fName), false))
                it->second.State().SetEnabled((status & bit.fBit) != 0);
    }
}
