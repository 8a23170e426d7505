// The hierarchical list area and its scroll view (see the header).
#include "forms/objects/framed/VTreeViewArea.h"

#include <algorithm>
#include <cmath>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/detail/VFilter.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "pictures/V8ZPictureProxy.h"

using namespace ovak;

namespace {

// The keys the area reads, by the platform's key code.
enum class TreeKey {
    kOther,
    kDelete,
    kTab,
    kReturn,
    kEscape,
    kPageUp,
    kPageDown,
    kEnd,
    kHome,
    kLeft,
    kRight,
    kUp,
    kDown
};

struct KeyEntry {
    uint16_t fCode;
    TreeKey fKey;
};
// Two codes map to kDelete and two to kReturn, so the rest of the code can't tell the keys of such
// a pair apart.
constexpr KeyEntry kKeys[] = {{51, TreeKey::kDelete},  {117, TreeKey::kDelete},   {48, TreeKey::kTab},
                              {36, TreeKey::kReturn},  {76, TreeKey::kReturn},    {53, TreeKey::kEscape},
                              {116, TreeKey::kPageUp}, {121, TreeKey::kPageDown}, {119, TreeKey::kEnd},
                              {115, TreeKey::kHome},   {123, TreeKey::kLeft},     {124, TreeKey::kRight},
                              {126, TreeKey::kUp},     {125, TreeKey::kDown}};

TreeKey KeyOf(uint16_t inCode)
{
    for (const KeyEntry& entry : kKeys)
        if (entry.fCode == inCode)
            return entry.fKey;
    // A key without an entry is taken as text: it reaches the editor while an edit is on, else the
    // type-ahead.
    return TreeKey::kOther;
}

// Type-ahead, shared by every area (main task only).
struct TypeAhead {
    // Holds the result of the last lookup. While it is false the next typed text starts a new
    // prefix, and a key from kKeys or an edit in progress resets it.
    bool fInProgress = false;
    VString fFilter;
    uint32_t fTicks = 0;   // of the last keystroke that found an item; 0 to restart
};
TypeAhead& GetTypeAhead()
{
    static TypeAhead sState;
    return sState;
}
// Typed characters within this many ticks join one prefix.
constexpr uint32_t kTypeAheadTicks = 30;

// Cuts a copy of the text to the prefix's length and compares the two: for "Lo" against "London"
// the head is "Lo". An empty prefix matches every text.
bool BeginsWith(const VString& inText, const VString& inPrefix)
{
    if (inPrefix.GetLength() > inText.GetLength())
        return false;
    VString head(inText);
    head.Truncate(inPrefix.GetLength());
    return head.CompareToString(inPrefix, false) == CR_EQUAL;
}

// The text a row shows: up to its first carriage return.
VString ShownText(const VString& inText)
{
    // A text that starts with a line break gives an empty string, and later lines are never drawn;
    // the tip code measures the whole text instead.
    for (VIndex i = 0; i < inText.GetLength(); ++i)
        if (inText[i] == '\r' || inText[i] == '\n') {
            VString head(inText);
            head.Truncate(i);
            return head;
        }
    return inText;
}

// Every area showing a list, the default link of each list first among
// the areas of that list (main task only).
std::vector<VTreeViewArea*>& Links()
{
    static std::vector<VTreeViewArea*> sLinks;
    return sLinks;
}

// Does nothing for an area that isn't linked, so callers needn't check first. The order of the
// other areas is kept, which matters because that order decides each list's default link.
void Unlink(VTreeViewArea* inArea)
{
    auto& links = Links();
    links.erase(std::remove(links.begin(), links.end(), inArea), links.end());
}

const VColor kActiveHighlight(56, 117, 215);
const VColor kInactiveHighlight(212, 212, 212);
const VColor kSelectedText(255, 255, 255);
const VColor kHoverHighlight(228, 236, 248);
const VColor kBoxColor(110, 110, 110);

}   // namespace

// Box, icon and text lie within the row's rectangle, so they are tested before it; with the row
// first they would never be found. The bottom edge counts as inside and the right edge does not,
// which agrees with GetRowForClic giving a boundary to the upper row. An empty rectangle, such as
// the box of a list without parents, is never hit.
int32_t VTreeViewRectContext::GetPartUnder(const VPoint& inPoint) const
{
    auto inside = [&](const VRect& r) {
        return r.width > 0 && r.height > 0 && inPoint.x >= r.x && inPoint.x < r.x + r.width && inPoint.y >= r.y &&
               inPoint.y <= r.y + r.height;
    };
    if (fItem == nullptr)
        return VTreeViewArea::kPart_None;
    if (inside(fBoxRect))
        return VTreeViewArea::kPart_Box;
    if (inside(fIconRect))
        return VTreeViewArea::kPart_Icon;
    if (inside(fTextArea))
        return VTreeViewArea::kPart_Text;
    if (inside(fRowRect))
        return VTreeViewArea::kPart_Row;
    return VTreeViewArea::kPart_None;
}

// ---------------------------------------------------------------------------

VTreeViewArea::VTreeViewArea(VTreeView* inScrollView) : VUserFrame(VRect{0, 0, 100, 100}), fScrollView(inScrollView) {}

// Links() holds plain pointers, so an area has to leave it before it goes, or the next lookup
// would read a dead area.
VTreeViewArea::~VTreeViewArea() { Unlink(this); }

// The result keeps the order of Links(), so its first element is the list's default link. A null
// list gives an empty result rather than the areas that have no source.
std::vector<VTreeViewArea*> VTreeViewArea::GetDisplayLinks(const VTree* inList)
{
    std::vector<VTreeViewArea*> shown;
    if (inList == nullptr)
        return shown;
    for (VTreeViewArea* area : Links())
        if (area->GetTreeSource() == inList)
            shown.push_back(area);
    return shown;
}

// Moving the area to the front of the one shared vector also makes it first among the areas of its
// own list; the order within other lists doesn't change. An area without a list is left where it
// is.
void VTreeViewArea::SetThisAsDefaultObjectLink()
{
    if (GetTreeSource() == nullptr)
        return;
    Unlink(this);
    auto& links = Links();
    links.insert(links.begin(), this);
}

// ---------------------------------------------------------------------------
// In-place editing

void VTreeViewArea::BeginEdit(const VTreeItem* inItem)
{
    // An edit still open is stored before the new one starts, and this happens even when inItem is
    // null.
    StopEdit(false);
    if (inItem == nullptr || GetTreeSource() == nullptr)
        return;
    fEditing = true;
    // The serial is kept instead of the pointer, because the list can change during the edit;
    // StopEdit looks the item up again by this number.
    fEditSerial = inItem->fSerial.Get();
    fEditText = inItem->GetText();
    fFilter = fOwner != nullptr ? fOwner->TreeViewCreateFilterDelegate() : nullptr;
    if (fFilter && fFilter->IsMaskByCharacter()) {
        // A positional mask shows its placeholder filled with the text.
        VString shaped = fFilter->GetPlaceholderText();
        int32_t start = 0, end = 0;
        if (!fEditText.IsEmpty())
            fFilter->Format(shaped, start, end, fEditText, 1);
        fEditText = shaped;
    }
    // The caret starts after the last character. Without a filter it stays at the end for the
    // whole edit, and both InsertEditText and the delete key count on that.
    fEditCaret = int32_t(fEditText.GetLength());
    fEditAllSelected = false;
    fEditUndo.clear();
    fEditRedo.clear();
    // An item hidden under a collapsed parent has position 0, and ScrollToItem then leaves the
    // scroll position alone.
    ScrollToItem(GetItemPosition(inItem), false);
    Touched();
}

// Ends the edit, storing its text in the item unless inCancel is set. The editing flag is cleared
// and the filter moved out before anything is reported, so a handler that calls StopEdit again
// returns at once and doesn't store twice.
void VTreeViewArea::StopEdit(bool inCancel)
{
    // Done before the test below, so that the call also drops an edit that a click has scheduled
    // but DoFormObjectDoIdle hasn't started.
    fEditPending = false;
    if (!fEditing)
        return;
    fEditing = false;
    std::unique_ptr<V8ZTextFilterDelegate> filter = std::move(fFilter);
    bool stored = false;
    if (!inCancel) {
        // The edited item, wherever the list has moved it meanwhile.
        const VTreeItem* edited = nullptr;
        treeview_detail::WalkItems(GetTreeSource(), [&](const VTreeItem& inItem, int32_t) {
            if (inItem.fSerial.Get() == fEditSerial)
                edited = &inItem;
            return edited == nullptr;
        });
        if (edited != nullptr) {
            // With a filter the edited text is in its display form, so Analyse turns it back into
            // the raw value to store.
            VString raw;
            if (filter && !filter->IsFilterEmpty())
                (void)filter->Analyse(fEditText, raw);
            else
                raw = fEditText;
            // The text is written straight into the item's field, so the change is signalled by
            // hand; the views learn of changed items through the change stamp.
            VTree::Touch();
            const_cast<VTreeItem*>(edited)->fText = raw;
            stored = true;
        }
    }
    // The data change is reported only when a text was stored, so not after a cancel nor when the
    // edited item has left the list.
    fEditText.Clear();
    if (stored)
        Report(kEvent_DataChange);
    Touched();
}

// Starts the edit that a click on a selected text has scheduled, once the double-click time has
// passed, so that a second click can still turn the pair into a double click. With a double-click
// time of 30 ticks and a click at 1000, a call at 1029 still waits and one at 1030 starts the
// edit.
void VTreeViewArea::DoFormObjectDoIdle()
{
    if (fEditing || !fEditPending)
        return;
    if (VTickClock::GetTicks() - fLastTextClickTicks < VWindowMgr::Get().GetDoubleClickTicks())
        return;
    // The edit goes to the item selected last at this moment. If the selection has been emptied
    // meanwhile, BeginEdit gets null and starts nothing.
    fEditPending = false;
    BeginEdit(fSelection.GetLastSelectedTreeItem());
}

// Returns true when the editor has used the key up; false, given only for up and down, lets
// DoKeyDown carry on with it. inKey is a TreeKey passed as an int, since that enum is local to
// this source.
bool VTreeViewArea::EditKey(const VKeyEvent& inEvent, int inKey)
{
    const TreeKey key = TreeKey(inKey);
    switch (key) {
        case TreeKey::kTab:
        case TreeKey::kReturn:
            StopEdit(false);
            return true;
        case TreeKey::kEscape:
            StopEdit(true);
            return true;
        case TreeKey::kUp:
        case TreeKey::kDown:
            StopEdit(false);
            return false;   // then moves the selection
        case TreeKey::kPageUp:
        case TreeKey::kPageDown:
            return true;
        case TreeKey::kEnd:
        case TreeKey::kHome:
        case TreeKey::kLeft:
        case TreeKey::kRight:
            return true;   // caret keys of the editor
        case TreeKey::kDelete:
        case TreeKey::kOther:
            break;
    }
    // EditChanging itself removes a selected text, so nothing is left to delete here.
    if (key == TreeKey::kDelete && fEditAllSelected) {
        EditChanging();   // the selected text goes
    } else if (key == TreeKey::kDelete) {
        if (fEditCaret > 0) {
            EditChanging();
            if (fFilter && !fFilter->IsFilterEmpty()) {
                // Under a filter the character before the caret is given as the range to replace
                // with nothing. Format may move the range to suit the mask, so the caret follows
                // the start it hands back.
                int32_t start = fEditCaret - 1, end = fEditCaret;
                fFilter->Format(fEditText, start, end, VString(), -1);
                fEditCaret = start;
            } else {
                // Cutting the tail removes the right character only because the caret is at the
                // end here: "abc" with the caret at 3 becomes "ab" with the caret at 2. Should the
                // caret keys ever move it, this needs a real removal in mid-text.
                fEditText.Truncate(fEditCaret - 1);
                --fEditCaret;
            }
        }
    } else if (!inEvent.GetText().IsEmpty()) {
        EditChanging();
        InsertEditText(inEvent.GetText());
    } else {
        // A key that carries no text changes nothing, so it is used up without an undo entry or an
        // event.
        return true;
    }
    Report(kEvent_AfterEdit);
    Touched();
    return true;
}

// Puts the text at the caret. Call EditChanging first: it records the undo step and removes a
// selected text, which this method doesn't look at.
void VTreeViewArea::InsertEditText(const VString& inText)
{
    if (fFilter && !fFilter->IsFilterEmpty()) {
        int32_t start = fEditCaret, end = fEditCaret;
        // A positional mask has a fixed length, so typing replaces the character at the caret
        // instead of pushing the rest along; at the end of the text the range is empty.
        if (fFilter->IsMaskByCharacter())
            end = std::min(int32_t(fEditText.GetLength()), start + 1);
        fFilter->Format(fEditText, start, end, inText, 1);
        fEditCaret = std::min(start, int32_t(fEditText.GetLength()));
    } else {
        // Appending equals inserting at the caret, which is at the end whenever no filter applies.
        fEditText.AppendString(inText);
        fEditCaret = int32_t(fEditText.GetLength());
    }
}

// Has to run before each change of the text: it saves the text for undo and drops the redo steps,
// which no longer follow from it. With all of "abc" selected, typing "x" saves "abc", empties the
// text here, and InsertEditText then makes it "x" with the caret at 1.
void VTreeViewArea::EditChanging()
{
    fEditUndo.push_back(fEditText);
    fEditRedo.clear();
    if (!fEditAllSelected)
        return;
    // The selection (all of the text) is replaced.
    fEditAllSelected = false;
    // A positional mask is never left without its placeholder, so clearing goes back to that and
    // puts the caret at the first position.
    fEditText = fFilter && fFilter->IsMaskByCharacter() ? fFilter->GetPlaceholderText() : VString();
    fEditCaret = fFilter && fFilter->IsMaskByCharacter() ? 0 : int32_t(fEditText.GetLength());
}

// The editor knows only two selections, the whole text or an empty range at the caret. Without an
// edit the outputs aren't written.
bool VTreeViewArea::GetEditSelection(int32_t& outStart, int32_t& outEnd) const
{
    if (!fEditing)
        return false;
    outStart = fEditAllSelected ? 0 : fEditCaret;
    outEnd = fEditAllSelected ? int32_t(fEditText.GetLength()) : fEditCaret;
    return true;
}

// The undo steps hold texts only, so the caret goes to the end and the selection is dropped after
// each step. The current text goes onto the redo stack before it is overwritten. The result is
// true even with nothing to undo.
bool VTreeViewArea::DoFormObjectUndo()
{
    if (fEditing && !fEditUndo.empty()) {
        fEditRedo.push_back(fEditText);
        fEditText = fEditUndo.back();
        fEditUndo.pop_back();
        fEditAllSelected = false;
        fEditCaret = int32_t(fEditText.GetLength());
        Report(kEvent_AfterEdit);
        Touched();
    }
    return true;
}

bool VTreeViewArea::DoFormObjectRedo()
{
    if (fEditing && !fEditRedo.empty()) {
        fEditUndo.push_back(fEditText);
        fEditText = fEditRedo.back();
        fEditRedo.pop_back();
        fEditAllSelected = false;
        fEditCaret = int32_t(fEditText.GetLength());
        Report(kEvent_AfterEdit);
        Touched();
    }
    return true;
}

// False means that nothing was put on the pasteboard, because no edit is on or no text is
// selected; DoFormObjectCut removes text only after a true.
bool VTreeViewArea::DoFormObjectCopy()
{
    int32_t start = 0, end = 0;
    if (!GetEditSelection(start, end) || end <= start)
        return false;
    VPasteboard::Get().SetText(fEditText);   // the selection is all of the text
    return true;
}

bool VTreeViewArea::DoFormObjectCut()
{
    if (!fEditing)
        return false;
    // The copy leaves the text marked as selected, and that is why EditChanging then removes it.
    if (DoFormObjectCopy())
        EditChanging();
    Report(kEvent_AfterEdit);
    Touched();
    return true;
}

bool VTreeViewArea::DoFormObjectPaste()
{
    if (!fEditing)
        return false;
    VString text;
    // An empty pasteboard text is skipped, so that it neither adds an undo step nor wipes out a
    // selected text.
    if (VPasteboard::Get().GetText(text) && !text.IsEmpty()) {
        EditChanging();
        InsertEditText(text);
    }
    Report(kEvent_AfterEdit);
    Touched();
    return true;
}

bool VTreeViewArea::DoFormObjectClear()
{
    // Without an edit the area removes no item itself; it reports the action and leaves the
    // removal to whoever handles the event.
    if (!fEditing) {
        Report(kEvent_DeleteAction);
        return true;
    }
    // Marking all of the text as selected makes EditChanging save it for undo and replace it,
    // whether or not the user had selected it.
    fEditAllSelected = true;
    EditChanging();
    Report(kEvent_AfterEdit);
    Touched();
    return true;
}

bool VTreeViewArea::DoFormObjectSelectAll()
{
    if (fEditing) {
        // An empty text isn't marked as selected, so the flag always stands for at least one
        // character here.
        fEditAllSelected = !fEditText.IsEmpty();
        Touched();
        return true;
    }
    SelectAllVisibleItems();
    Touched();
    return true;
}

// Returns whether this area set a state itself. Without an edit the question goes to the next
// handler; when there is none, the area answers with its editing actions disabled and "clear"
// enabled while items are selected.
bool VTreeViewArea::DoFormObjectComputeActionState(V8ZActionUIStateCollection& ioStates, I8ZActionHandler* inNext)
{
    if (!fEditing && inNext != nullptr) {
        inNext->IAH_GetActionsStatus(ioStates);
        return false;
    }
    int32_t start = 0, end = 0;
    const bool selection = GetEditSelection(start, end) && end > start;
    bool set = false;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), true); };
        // -1 stands for an action this area doesn't know; its state is then left as it came.
        int32_t enabled = -1;
        if (is("cut") || is("copy"))
            enabled = fEditing && selection ? 1 : 0;
        else if (is("paste"))
            enabled = fEditing && VPasteboard::Get().IsTextAvailable() ? 1 : 0;
        else if (is("selectAll"))
            enabled = fEditing ? 1 : 0;
        else if (is("clear"))
            enabled = fEditing || fSelection.GetSelectedItemCount() > 0 ? 1 : 0;
        if (enabled < 0)
            continue;
        it->second.State().SetEnabled(enabled == 1);
        set = true;
    }
    return set;
}

void VTreeViewArea::DoSourceModified(VTree* inList, const void* inItem, TreeModificationKind inKind, bool inFlag)
{
    (void)inItem;
    (void)inFlag;
    // Changes of the items are seen through the change stamp; only a new
    // source resets the view.
    if (inKind != kTreeMod_LinkAttached)
        return;
    // The area is linked anew at the end, so another view already showing the list stays its
    // default link.
    Unlink(this);
    if (inList != nullptr)
        Links().push_back(this);
    fCollapse.CheckConsistency(nullptr);
    fSelection.DeSelectAll();
    // fRows still points into the former list's items. Marking the layout dirty makes Validate
    // rebuild the rows before they are read, whatever value the change stamp has.
    fLayoutDirty = true;
    fStamp = 0;
    ApplyPendingSelection();
    ComputeVirtualSize();
}

// Applies the selection recorded on the list before a view showed it, first by reference and then
// by position. It is reset afterwards, so that a second view of the same list doesn't take it over
// again.
void VTreeViewArea::ApplyPendingSelection()
{
    VTree* list = GetTreeSource();
    if (list == nullptr)
        return;
    // Runs before items are selected, so that the consistency check of the selection is over by
    // then.
    Validate();
    const VTree::Properties& properties = std::as_const(*list).GetProperties();
    // The mode comes before the items, which are then added under the mode the list asks for. A
    // list that never set one leaves the selection's own mode as it is.
    if (properties.fMultipleSet)
        fSelection.SetMultiSelection(properties.fMultipleSelection);
    std::vector<int32_t>& refs = list->GetPendingSelectionByRef();
    std::vector<int32_t>& positions = list->GetPendingSelectionByPosition();
    if (refs.empty() && positions.empty())
        return;
    for (int32_t ref : refs)
        fSelection.SetItemSelected(GetItemByTreeItemRef(ref), true);
    if (!positions.empty()) {
        // Positions count every item in list order, collapsed or not.
        std::unordered_map<int32_t, const VTreeItem*> byPosition;
        // The counter is raised before it is stored, so the first item has position 1. A single
        // walk serves all wanted positions; -1 and positions past the end are skipped.
        int32_t position = 0;
        treeview_detail::WalkItems(list, [&](const VTreeItem& inItem, int32_t) {
            byPosition.emplace(++position, &inItem);
            return true;
        });
        for (int32_t wanted : positions)
            if (auto found = byPosition.find(wanted); wanted != -1 && found != byPosition.end())
                fSelection.SetItemSelected(found->second, true);
    }
    list->ResetPendingSelection();
    fStamp = VTree::GetChangeStamp();   // reading the pending selection changed nothing shown
}

// Brings the rows up to date and costs little when nothing has changed. Methods that read fRows
// call it first or count on their caller having done so. The change stamp is one for all lists, so
// a change in another list also causes a rebuild.
void VTreeViewArea::Validate()
{
    const uint64_t stamp = VTree::GetChangeStamp();
    if (stamp != fStamp) {
        fStamp = stamp;
        // The collapsed states are checked before the rows are rebuilt, because RebuildRows reads
        // them to decide which children to show.
        fCollapse.CheckConsistency(GetTreeSource());
        fSelection.CheckConsistency(GetTreeSource());
        fLayoutDirty = true;
    }
    if (fLayoutDirty)
        RebuildRows();
}

// Fills fRows with the displayed items in pre-order and marks the last item of each sub-list. What
// was derived from the old rows is dropped first: the drawn-row cache, the widest text and the
// serial index.
void VTreeViewArea::RebuildRows()
{
    SetItemCacheDirty();
    fLayoutDirty = false;
    fWidestTextDirty = true;
    fRows.clear();
    fRowOfSerial.clear();
    fRowIndexBuilt = false;
    fHasParents = false;
    // The row last met at each level of the current path: when a row of a
    // lower level comes, the rows kept below it ended their lists.
    std::vector<size_t> lastAtLevel;
    // For the rows A (level 0), B and C (level 1) and D (level 0), lastAtLevel goes from [0] to
    // [0,1], then [0,2] when C takes B's place. D at level 0 ends the lower list, so C is marked
    // last and the vector shrinks; the loop after the walk marks D.
    treeview_detail::WalkItems(GetTreeSource(), [&](const VTreeItem& inItem, int32_t inLevel) {
        const size_t level = size_t(inLevel);
        for (size_t k = level + 1; k < lastAtLevel.size(); ++k)
            fRows[lastAtLevel[k]].fLast = true;
        if (lastAtLevel.size() > level + 1)
            lastAtLevel.resize(level + 1);
        fRows.push_back({&inItem, inLevel, false});
        // A pre-order walk goes down one level at a time, so the vector has an entry for this
        // level already or is exactly one short.
        if (lastAtLevel.size() == level + 1)
            lastAtLevel[level] = fRows.size() - 1;
        else
            lastAtLevel.push_back(fRows.size() - 1);
        // A false result keeps the walk out of the item's children; the walk itself goes on with
        // the next item.
        if (!inItem.HasChildren())
            return false;
        // Set before the collapsed state is looked at, so a list whose parents are all collapsed
        // still gets its boxes.
        fHasParents = true;
        return !fCollapse.IsItemCollapsed(&inItem);
    });
    for (size_t index : lastAtLevel)
        fRows[index].fLast = true;
    // Without any parent no box is needed, so its width is 0 and the texts start at the left edge.
    if (fHasParents) {
        fIndent = 15;
        fBoxWidth = fBoxHeight = 16;
    } else {
        fIndent = 3;
        fBoxWidth = fBoxHeight = 0;
    }
}

// Only marks the layout as dirty. Resizing the area and redrawing are up to the caller, as
// ToggleCollapsed does.
void VTreeViewArea::SetItemCollapsed(const VTreeItem* inItem, bool inCollapsed)
{
    if (fCollapse.IsItemCollapsed(inItem) == inCollapsed)
        return;
    fCollapse.SetItemCollapsed(inItem, inCollapsed);
    fLayoutDirty = true;
}

// Expands the items above inItem so that it gets a row. Nothing is expanded when its ancestors
// can't be found in this list.
void VTreeViewArea::MakeItemVisible(const VTreeItem* inItem)
{
    if (inItem == nullptr || GetTreeSource() == nullptr)
        return;
    std::vector<const VTreeItem*> path;
    if (!treeview_detail::AncestorsOf(GetTreeSource(), inItem, path))
        return;
    for (const VTreeItem* ancestor : path)
        SetItemCollapsed(ancestor, false);
}

// Without inIncludeCollapsed the count is that of the displayed rows; with it the whole list is
// walked, whatever is collapsed.
int32_t VTreeViewArea::CountItems(bool inIncludeCollapsed)
{
    Validate();
    if (!inIncludeCollapsed)
        return int32_t(fRows.size());
    int32_t count = 0;
    treeview_detail::WalkItems(GetTreeSource(), [&](const VTreeItem&, int32_t) {
        ++count;
        return true;
    });
    return count;
}

// The position is the row number from 1. It is 0 for null, for an item under a collapsed parent
// and for one that isn't in the list.
int32_t VTreeViewArea::GetItemPosition(const VTreeItem* inItem)
{
    return inItem != nullptr ? RowOfSerial(inItem->fSerial.Get()) : 0;
}

int32_t VTreeViewArea::RowOfSerial(uint64_t inSerial)
{
    Validate();
    // The index is built on the first question after a rebuild, so that rebuilds nobody asks
    // positions of don't pay for it.
    if (!fRowIndexBuilt) {
        fRowOfSerial.reserve(fRows.size());
        for (size_t i = 0; i < fRows.size(); ++i)
            fRowOfSerial.emplace(fRows[i].fItem->fSerial.Get(), int32_t(i + 1));
        fRowIndexBuilt = true;
    }
    auto found = fRowOfSerial.find(inSerial);
    return found != fRowOfSerial.end() ? found->second : 0;
}

// inPoint is in the scroll view's coordinates. True with outSerial 0 means a place inside the
// frame but below the last row, which still accepts a drop.
bool VTreeViewArea::_IsCursorInDropArea(const VPoint& inPoint, uint64_t& outSerial)
{
    outSerial = 0;
    if (fScrollView == nullptr)
        return false;
    const VRect bounds = fScrollView->GetLocalBounds();
    if (inPoint.x < bounds.x || inPoint.y < bounds.y || inPoint.x >= bounds.x + bounds.width ||
        inPoint.y >= bounds.y + bounds.height)
        return false;
    // Adding the scroll offset turns the frame's y into the area's. Row 0, for no row, gives a
    // null item and leaves the serial at 0.
    if (const VTreeItem* item = GetItemByPosition(GetRowForClic(inPoint.y + GetScrollY())))
        outSerial = item->fSerial.Get();
    return true;
}

VRect VTreeViewArea::GetAutoScrollBounds() const
{
    if (fScrollView == nullptr)
        return VRect{};
    const VRect visible = fScrollView->GetVisibleRect();
    // Across the whole width: a drag scrolls only up and down.
    return VRect{-1e6, 0, 2e6, visible.height};
}

// inDy counts lines, while the result is in points. With a line height of 18, an inDy of 2 asks
// for 36 points.
VPoint VTreeViewArea::DoAutoScrollBy(double, double inDy)
{
    if (fScrollView == nullptr || inDy == 0)
        return VPoint{};
    const double before = fScrollView->GetScrollPos().y;
    fScrollView->ScrollBy(0, inDy * fLineHeight);
    // Measured instead of assumed, since the view may move less than asked near either end of the
    // list.
    const double moved = fScrollView->GetScrollPos().y - before;
    if (moved != 0)
        Touched();
    return VPoint{0, moved};
}

void VTreeViewArea::DoFormObjectDragEnter()
{
    // The dropped row outlives its drop so that DoFormObjectGetDropPosition can still answer; a
    // new drag has to forget it.
    fDropTargetSerial = 0;
    fDroppedSerial = 0;
    SetAutoScrollMargin(8);
    SetAutoScrollSteps({{8, 1}, {24, 2}, {1e9, 4}});
}

// Scrolling comes first because it moves the rows under a mouse at rest; the target is then looked
// up with the new scroll offset. Outside the frame no action is allowed.
void VTreeViewArea::DoFormObjectDragOver(const VPoint& inPoint, uint32_t& ioActions)
{
    (void)AutoScroll(inPoint, VTickClock::GetTicks());
    const uint64_t before = fDropTargetSerial;
    if (!_IsCursorInDropArea(inPoint, fDropTargetSerial))
        ioActions = 0;
    if (before != fDropTargetSerial)
        Touched();   // the framed row moves
}

void VTreeViewArea::DoFormObjectDragLeave()
{
    StopAutoScroll();
    if (fDropTargetSerial != 0)
        Touched();
    fDropTargetSerial = 0;
}

// The row kept is the one that the last drag-over framed; the point given here only decides
// whether the drop is accepted.
void VTreeViewArea::DoFormObjectReceiveDrag(const VPoint& inPoint, uint32_t& ioActions)
{
    uint64_t serial = 0;
    if (_IsCursorInDropArea(inPoint, serial)) {
        fDroppedSerial = fDropTargetSerial;
    } else {
        fDroppedSerial = 0;
        ioActions = 0;
    }
    // Clears fDropTargetSerial, so it must come after that value was copied to fDroppedSerial.
    DoFormObjectDragLeave();
}

// Answers during the drag from the framed row and after the drop from the dropped one. Going
// through the serial gives the row's present number even if rows have moved. A drop on no row
// gives -1, and the column is always -1.
void VTreeViewArea::DoFormObjectGetDropPosition(int32_t& outRow, int32_t& outColumn)
{
    const uint64_t serial = fDropTargetSerial != 0 ? fDropTargetSerial : fDroppedSerial;
    const int32_t row = serial != 0 ? RowOfSerial(serial) : 0;
    outRow = row > 0 ? row : -1;
    outColumn = -1;
}

VTreeItem* VTreeViewArea::GetItemByPosition(int32_t inRow)
{
    Validate();
    // Numbers outside 1 to the row count give null, so the 0 that GetRowForClic returns for no row
    // can be passed straight in.
    if (inRow < 1 || size_t(inRow) > fRows.size())
        return nullptr;
    return const_cast<VTreeItem*>(fRows[size_t(inRow - 1)].fItem);
}

int32_t VTreeViewArea::GetItemLevel(int32_t inRow)
{
    Validate();
    if (inRow < 1 || size_t(inRow) > fRows.size())
        return -1;
    return fRows[size_t(inRow - 1)].fLevel;
}

VTreeItem* VTreeViewArea::GetItemByTreeItemRef(int32_t inRef)
{
    const VTreeItem* found = nullptr;
    treeview_detail::WalkItems(GetTreeSource(), [&](const VTreeItem& inItem, int32_t) {
        // A false result only skips the item's children and the walk still visits later siblings,
        // so the null test is what keeps the first match.
        if (found == nullptr && inItem.GetTreeItemRef() == inRef)
            found = &inItem;
        return found == nullptr;
    });
    return const_cast<VTreeItem*>(found);
}

// ---------------------------------------------------------------------------
// Layout

void VTreeViewArea::SetLineHeight(int32_t inHeight)
{
    const int32_t height = std::max(inHeight, kMinimalLineHeight);
    if (height == fLineHeight)
        return;
    fLineHeight = height;
    // The cached rows hold rectangles made with the old height. The list of rows doesn't depend on
    // it and needs no rebuild.
    SetItemCacheDirty();
    if (fScrollView != nullptr)
        fScrollView->SetVScrollStep(height);
    ComputeVirtualSize();
}

void VTreeViewArea::SetDefaultFont(const VString& inName, int32_t inStyle, int32_t inSize)
{
    fFontName = inName;
    fFontStyle = inStyle;
    fFontSize = inSize;
    // Dropped so that RetainFontForItem makes the default font again from the new values. The line
    // height isn't touched here; UpdateLineHeight derives it from the font.
    fDefaultFont = VRefPtr<VFont>();
}

VString VTreeViewArea::GetShownFontName() const { return fFontName.IsEmpty() ? VFontMgr::GetStdFontName() : fFontName; }

// A style of 0 counts as no style of its own, so an item can't be plain in an area whose default
// style is bold.
bool VTreeViewArea::HasOwnFont(const VTreeItem& inItem)
{
    return !inItem.fFontName.IsEmpty() || inItem.GetFontStyle() != 0 || inItem.fFontSize > 0;
}

// The caller owns one reference of the result, which may be null, and so wraps it in AdoptRef. The
// face conversion swaps the two low bits: style 1 gives face 2, style 2 gives 1, and style 6 gives
// 5.
VFont* VTreeViewArea::RetainFontForItem(const VTreeItem& inItem) const
{
    // Style bits 1 bold, 2 italic, 4 underline; the font face has bold and
    // italic the other way round.
    auto face = [](int32_t inStyle) { return VFontFace(((inStyle & 1) << 1) | ((inStyle >> 1) & 1) | (inStyle & 4)); };
    // What the item has of its own, the area's defaults for the rest.
    const int32_t ownSize = inItem.fFontSize > 0 ? inItem.fFontSize : fFontSize;
    // A size of 0 stands for no size set, and 12 is then used.
    const double size = ownSize == 0 ? 12 : ownSize;
    const VString& areaName = fFontName.IsEmpty() ? VFontMgr::GetStdFontName() : fFontName;
    const VString& name = inItem.fFontName.IsEmpty() ? areaName : inItem.fFontName;
    const int32_t style = inItem.GetFontStyle() != 0 ? inItem.GetFontStyle() : fFontStyle;
    // An item whose own values come out equal to the area's shares the cached default font too,
    // which spares a lookup for each such row.
    if (!HasOwnFont(inItem) || (style == fFontStyle && inItem.fFontName.IsEmpty() && ownSize == fFontSize)) {
        if (!fDefaultFont)
            fDefaultFont.Adopt(VFontMgr::RetainFont(areaName, face(fFontStyle), size));
        // The cache keeps its own reference, so the caller's has to be added; without this the
        // caller's release would take the cache's.
        if (fDefaultFont)
            fDefaultFont->Retain();
        return fDefaultFont.Get();
    }
    return VFontMgr::RetainFont(name, face(style), size);
}

void VTreeViewArea::UpdateLineHeight(VGraphicContext* inContext)
{
    // Fonts measure the same in every context.
    (void)inContext;
    // An item with nothing set has no font of its own, which makes RetainFontForItem return the
    // area's default font.
    VTreeItem plain;
    VRefPtr<VFont> font = AdoptRef(RetainFontForItem(plain));
    if (!font)
        return;
    // Rounded up to whole points so that no line is cut: 14.2 becomes 15. SetLineHeight then
    // applies its minimum.
    SetLineHeight(int32_t(std::ceil(VFontMetrics(font.Get()).GetLineHeight())));
}

// Sizes the area to its rows, so 10 rows of 18 points make it 180 high; without a list both sizes
// are 0. Call it after a change of rows or line height, since the scroll bars go by this size.
void VTreeViewArea::ComputeVirtualSize()
{
    Validate();
    const double frameWidth = fScrollView != nullptr ? fScrollView->GetVisibleRect().width : GetBounds().width;
    const double height = GetTreeSource() == nullptr ? 0 : double(fRows.size()) * fLineHeight;
    double width = GetTreeSource() == nullptr ? 0 : frameWidth;
    // With a horizontal scroll bar the area is as wide as its widest
    // top-level text, the frame's width at least.
    const VScrollBar* bar = fScrollView != nullptr ? fScrollView->GetHScrollBar() : nullptr;
    if (GetTreeSource() != nullptr && bar != nullptr && bar->IsVisible())
        width = std::max(width, WidestTopLevelText());
    const VRect& bounds = GetBounds();
    if (bounds.width == width && bounds.height == height)
        return;
    SetBounds({bounds.x, bounds.y, width, height}, false);
    // The bars are updated after the new bounds are set, because they work from the size of the
    // area.
    if (fScrollView != nullptr)
        fScrollView->UpdateScrollBars();
}

// Returns the picture's proxy from the cache, or null for an item without a picture that can be
// drawn. The cache owns the proxy, so use the pointer at once and don't keep it.
const V8ZPictureProxy* VTreeViewArea::IconOf(const VTreeItem& inItem) const
{
    const std::shared_ptr<const VPicture>& picture = inItem.fIconPicture;
    if (!picture || picture->IsPictEmpty())
        return nullptr;
    // The key is a bare address, which may be used again after a picture is freed. The weak
    // pointer beside it tells whether the entry still belongs to this very picture; a new entry
    // has an empty one and so gets filled.
    IconEntry& entry = fIcons[picture.get()];
    if (entry.fPicture.lock() != picture) {
        // A new picture (or another one at the place of a freed one).
        entry.fPicture = picture;
        entry.fProxy = std::make_shared<V8ZPictureProxy>(*picture, nullptr, 0);
        // Pictures of items gone are forgotten now and then.
        if (fIcons.size() > 256)
            std::erase_if(fIcons, [](const auto& inEntry) { return inEntry.second.fPicture.expired(); });
    }
    const V8ZPictureProxy* proxy = fIcons[picture.get()].fProxy.get();
    return proxy != nullptr && proxy->GetWidth() > 0 && proxy->GetHeight() > 0 ? proxy : nullptr;
}

// Gives the right edge of the widest text at level 0, including its indent, box and icon: a text
// starting at 19 and 80.5 wide reaches 100. Deeper levels aren't measured.
double VTreeViewArea::WidestTopLevelText()
{
    if (!fWidestTextDirty)
        return fWidestText;
    // Cleared before the loop, since ComputeRectContext validates, and rows rebuilt there must be
    // able to set it again.
    fWidestTextDirty = false;
    fWidestText = 0;
    VTreeItem plain;
    VRefPtr<VFont> font = AdoptRef(RetainFontForItem(plain));
    VTreeViewRectContext row;
    for (size_t r = 0; r < fRows.size(); ++r) {
        if (fRows[r].fLevel != 0 || !ComputeRectContext(int32_t(r + 1), row))
            continue;
        VRefPtr<VFont> own = HasOwnFont(*row.fItem) ? AdoptRef(RetainFontForItem(*row.fItem)) : font;
        if (own)
            fWidestText = std::max(
                fWidestText, row.fTextArea.x + std::ceil(VFontMetrics(own.Get()).GetTextWidth(row.fItem->GetText())));
    }
    return fWidestText;
}

// Works out the geometry of one row in the area's coordinates, not the frame's; callers with a
// point in the frame add the scroll offset first. outContext is reset even when the result is
// false.
bool VTreeViewArea::ComputeRectContext(int32_t inRow, VTreeViewRectContext& outContext)
{
    Validate();
    outContext = VTreeViewRectContext();
    if (inRow < 1 || size_t(inRow) > fRows.size())
        return false;
    const Row& row = fRows[size_t(inRow - 1)];
    const double lh = fLineHeight;
    const double right = std::floor(GetBounds().width - 1);
    // Level 1 in a list with parents gives an indent of 15, a box from 15 to 31 and, without an
    // icon, a text from 34. In a list without parents the text of level 0 starts at 3.
    const double indentX = double(row.fLevel) * fIndent;
    // Row 3 at a line height of 18 has its top at 36 and its centre at 45, so a box 16 high starts
    // at 37.
    const double top = double(inRow - 1) * lh;
    const double centre = lh * 0.5 + top;
    outContext.fRow = inRow;
    outContext.fLevel = row.fLevel;
    outContext.fItem = row.fItem;
    outContext.fLast = row.fLast;
    // In pre-order a first child comes right after its parent, so a row is the first of its
    // sub-list when the row above has a lower level. Row 1 has no row above and is tested before
    // that row is read.
    outContext.fFirst = inRow == 1 || fRows[size_t(inRow - 2)].fLevel < row.fLevel;
    outContext.fCollapsed = fCollapse.IsItemCollapsed(row.fItem);
    outContext.fSelected = fSelection.IsItemSelected(row.fItem);
    outContext.fRowRect = {0, top, right, lh};
    outContext.fBoxRect = {indentX, std::floor(centre - fBoxHeight * 0.5), double(fBoxWidth), double(fBoxHeight)};
    // An icon picture takes its own size after the box (icon numbers of the
    // picture library take no room: the library gives no pictures yet).
    const V8ZPictureProxy* icon = IconOf(*row.fItem);
    const double iconWidth = icon != nullptr ? icon->GetWidth() : 0;
    const double iconHeight = icon != nullptr ? icon->GetHeight() : 0;
    outContext.fIconRect = {indentX + fBoxWidth, std::floor(centre - iconHeight * 0.5), iconWidth, iconHeight};
    const double textLeft = indentX + fBoxWidth + iconWidth + 3;
    // A deep indent or a wide icon can pass the right edge; the width then stays at 0 instead of
    // going negative.
    outContext.fTextArea = {textLeft, top, std::max(0.0, right - textLeft), lh};
    outContext.fTextBox = outContext.fTextArea;
    return true;
}

// Turns a y of the area into a row number, or 0 above the first or below the last row. With a line
// height of 18, y 18 is still row 1 and y 18.5 is row 2.
int32_t VTreeViewArea::GetRowForClic(double inY)
{
    Validate();
    if (inY < 0 || fRows.empty())
        return 0;
    // A y on a boundary belongs to the upper row.
    const double lh = fLineHeight;
    int32_t row = int32_t(std::ceil(inY / lh));
    // At y 0 the rounding gives 0, which would mean no row, yet the point is in the first one.
    if (row == 0)
        row = 1;
    return size_t(row) <= fRows.size() ? row : 0;
}

double VTreeViewArea::GetScrollY() const { return fScrollView != nullptr ? fScrollView->GetScrollPos().y : 0; }

// Scrolls by whole lines and only as far as needed; with inAtTop the row goes to the top of the
// frame. Row -1 stands for the item selected last, and a row of 0 or less after that does nothing.
void VTreeViewArea::ScrollToItem(int32_t inRow, bool inAtTop)
{
    Validate();
    // The size must match the current rows before scrolling, or a row just added could be out of
    // reach.
    ComputeVirtualSize();
    if (inRow == -1)
        inRow = GetItemPosition(fSelection.GetLastSelectedTreeItem());
    if (inRow <= 0 || fScrollView == nullptr)
        return;
    const double top = std::floor(GetScrollY());
    const double lh = fLineHeight;
    const double bottom = lh * inRow;
    const double frame = fScrollView->GetVisibleRect().height;
    // Only whole lines count as visible, so a frame of 100 with lines of 18 has a page of 90,
    // which is 5 lines.
    const double page = std::floor(frame / lh) * lh;
    double lines = 0;
    if (bottom > top + page) {
        // From top 0, row 8 ends at 144, which is 54 past the page of 90: 3 lines of scrolling
        // make it the lowest whole row. With inAtTop another 72 are added, so 7 lines bring its
        // top, 126, to the top of the frame.
        lines = std::ceil((bottom - top - page + (inAtTop ? page - lh : 0)) / lh);
    } else {
        const double rowTop = (inRow - 1) * lh;
        if (rowTop != top && rowTop >= top && inAtTop)
            lines = std::floor((bottom - (top + lh)) / lh);
        else if (rowTop < top)
            lines = std::floor((rowTop - top) / lh);
    }
    if (lines != 0)
        fScrollView->ScrollTo(fScrollView->GetScrollPos().x, top + lines * lh);
}

void VTreeViewArea::ScrollByPages(int32_t inPages)
{
    if (fScrollView == nullptr)
        return;
    // A page is a whole number of lines, so no row is skipped between pages; a frame lower than
    // one line still moves by one.
    const double page =
        std::max(double(fLineHeight), std::floor(fScrollView->GetVisibleRect().height / fLineHeight) * fLineHeight);
    fScrollView->ScrollBy(0, inPages * page);
}

// ---------------------------------------------------------------------------
// Drawing

void VTreeViewArea::SetItemCacheMode(bool inOn)
{
    // Either change drops the cached rows. Once the mode is on, the next DrawSelf fills them
    // again.
    fCacheMode = inOn;
    SetItemCacheDirty();
}

void VTreeViewArea::SetItemCacheDirty()
{
    fCacheDirty = true;
    fItemCache.clear();
}

namespace {

VRect FrameOf(const VTreeView* inScrollView) { return inScrollView != nullptr ? inScrollView->GetBounds() : VRect{}; }

}   // namespace

// The cache has to match what is on the screen, since the hover and the tips look points up in it.
// It isn't refilled here but in the next drawing.
bool VTreeViewArea::IsItemCacheUsable()
{
    Validate();   // new rows make it dirty
    // A scroll or a new frame size since the cache was filled makes it dirty.
    if (!fCacheDirty && (GetScrollY() != fCacheScrollY || FrameOf(fScrollView) != fCacheFrame))
        SetItemCacheDirty();
    return fCacheMode && !fCacheDirty;
}

bool VTreeViewArea::FindCachedRow(const VPoint& inPoint, VTreeViewRectContext& outRow, int32_t& outPart)
{
    outPart = kPart_None;
    if (!IsItemCacheUsable())
        return false;
    // The rows are cached from top to bottom, so a point on a boundary finds the upper row first,
    // as in GetRowForClic.
    for (const VTreeViewRectContext& row : fItemCache) {
        const int32_t part = row.GetPartUnder(inPoint);
        if (part != kPart_None) {
            outRow = row;
            outPart = part;
            return true;
        }
    }
    return false;
}

void VTreeViewArea::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    Validate();
    // Comes before the return for an empty list, so that an emptied list also leaves a clean and
    // empty cache instead of its old rows.
    if (fCacheMode && fCacheDirty) {
        // Every row the frame shows, whatever part of it this drawing covers.
        fItemCache.clear();
        const double top = GetScrollY();
        const double height = fScrollView != nullptr ? fScrollView->GetBounds().height : GetBounds().height;
        // With lines of 18, a scroll offset of 40 and a height of 100, the rows are 3 to 8; those
        // cut by an edge are included.
        const int32_t first = std::max(1, int32_t(std::floor(top / fLineHeight)) + 1);
        const int32_t last = std::min(int32_t(fRows.size()), int32_t(std::ceil((top + height) / fLineHeight)));
        VTreeViewRectContext row;
        for (int32_t r = first; r <= last && ComputeRectContext(r, row); ++r)
            fItemCache.push_back(row);
        fCacheScrollY = top;
        fCacheFrame = FrameOf(fScrollView);
        fCacheDirty = false;
    }
    if (GetTreeSource() == nullptr || fRows.empty())
        return;
    const VRect area = inRegion.GetBounds();
    const double lh = fLineHeight;
    // The same reckoning as above, but for the region being redrawn only.
    const int32_t first = std::max(1, int32_t(std::floor(area.y / lh)) + 1);
    const int32_t last = std::min(int32_t(fRows.size()), int32_t(std::ceil((area.y + area.height) / lh)));
    VTreeItem plain;
    VRefPtr<VFont> font = AdoptRef(RetainFontForItem(plain));
    VTreeViewRectContext row;
    for (int32_t r = first; r <= last; ++r) {
        if (!ComputeRectContext(r, row))
            break;
        // The selection wins over the hover, so a selected row doesn't change under the mouse.
        if (row.fSelected) {
            ioContext.SetFillColor(fActive ? kActiveHighlight : kInactiveHighlight);
            ioContext.FillRect(row.fRowRect);
        } else if (fHoveredSerial != 0 && row.fItem->fSerial.Get() == fHoveredSerial) {
            ioContext.SetFillColor(kHoverHighlight);   // the row under the mouse
            ioContext.FillRect(row.fRowRect);
        }
        if (row.fItem->HasChildren() && fBoxWidth > 0) {
            // A triangle pointing right when collapsed, down when expanded.
            const VRect& b = row.fBoxRect;
            const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
            VGraphicPath triangle;
            if (row.fCollapsed) {
                triangle.MoveTo({cx - 3, cy - 4});
                triangle.LineTo({cx + 3, cy});
                triangle.LineTo({cx - 3, cy + 4});
            } else {
                triangle.MoveTo({cx - 4, cy - 2});
                triangle.LineTo({cx + 4, cy - 2});
                triangle.LineTo({cx, cy + 3});
            }
            triangle.Close();
            ioContext.SetFillColor(row.fSelected && fActive ? kSelectedText : kBoxColor);
            ioContext.FillPath(triangle);
        }
        if (const V8ZPictureProxy* icon = row.fIconRect.width > 0 ? IconOf(*row.fItem) : nullptr)
            icon->Draw(ioContext, row.fIconRect, false);
        VRefPtr<VFont> itemFont = HasOwnFont(*row.fItem) ? AdoptRef(RetainFontForItem(*row.fItem)) : font;
        if (itemFont)
            ioContext.SetFont(itemFont.Get());
        if (fEditing && row.fItem->fSerial.Get() == fEditSerial) {
            // The editor: its text on white in a frame, highlighted when
            // all of it is selected.
            ioContext.SetFillColor(VColor(255, 255, 255));
            ioContext.FillRect(row.fTextArea);
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.FrameRect(row.fTextArea);
            if (fEditAllSelected) {
                ioContext.SetFillColor(kActiveHighlight);
                ioContext.FillRect(row.fTextArea.Inset(1, 1));
            }
            ioContext.SetTextColor(fEditAllSelected ? kSelectedText : VColor(0, 0, 0));
            ioContext.DrawTextBox(fEditText, row.fTextArea.Inset(2, 0), AL_LEFT, false, AL_CENTER);
            // The editor replaces the row's text, additional text and drop frame, so nothing more
            // is drawn for this row.
            continue;
        }
        const VValueBag* data = row.fItem->GetCustomData();
        // Stays 0, meaning no separator, when the item has no custom data or the value is absent.
        int32_t separator = 0;
        VString additional;
        if (data != nullptr) {
            (void)data->GetLong(VValueBag::StKey("8Z_separator"), separator);
            (void)data->GetString(VValueBag::StKey("8Z_additional_text"), additional);
        }
        if (separator == 1) {
            // A separator: one line across its text area, at mid-height.
            const double y = std::floor(row.fTextArea.y + row.fTextArea.height / 2) + 0.5;
            ioContext.SetLineColor(kBoxColor);
            ioContext.DrawLine({row.fTextArea.x, y}, {row.fTextArea.x + row.fTextArea.width, y});
            continue;
        }
        // An additional text keeps its width and 3 points free at the right.
        VRect limit = row.fTextArea;
        if (!additional.IsEmpty() && itemFont) {
            const double width = std::ceil(VFontMetrics(itemFont.Get()).GetTextWidth(additional));
            // In a text area 200 wide, an additional text of 40.3 takes 41 and leaves 156 for the
            // item's own text. If nothing is left, the own text is not drawn at all.
            limit.width = std::max(0.0, std::floor(row.fTextArea.width) - width - 3);
        }
        ioContext.SetTextColor(row.fSelected && fActive ? kSelectedText : fTextColor);
        if (limit.width > 0)
            ioContext.DrawTextBox(ShownText(row.fItem->GetText()), limit, AL_LEFT, false, AL_CENTER);
        if (!additional.IsEmpty())
            ioContext.DrawTextBox(additional, row.fTextArea, AL_RIGHT, false, AL_CENTER);
        // The row a drag passes over: its text framed in dark blue.
        if (fDropTargetSerial != 0 && row.fItem->fSerial.Get() == fDropTargetSerial) {
            ioContext.SetLineColor(VColor(0, 0, 128));
            ioContext.FrameRect(limit);
        }
    }
}

// ---------------------------------------------------------------------------
// Events

void VTreeViewArea::Report(int32_t inEvent)
{
    // The event's method addresses this view with the list commands.
    SetThisAsDefaultObjectLink();
    if (fOwner != nullptr)
        fOwner->TreeViewReportEvent(inEvent);
}

void VTreeViewArea::Touched()
{
    if (fOwner != nullptr)
        fOwner->TreeViewTouched();
}

void VTreeViewArea::ToggleCollapsed(const VTreeItem* inItem)
{
    // Tells no event: the callers report the expansion or collapse themselves, at the place it has
    // in their order of events.
    const bool wasCollapsed = fCollapse.IsItemCollapsed(inItem);
    SetItemCollapsed(inItem, !wasCollapsed);
    // Validates, and so rebuilds the rows under the new state before the height is taken from
    // them.
    ComputeVirtualSize();
    Touched();
}

// Applies a click to the selection and reports in a fixed order: expansion or collapse, change of
// selection, then the click itself.
void VTreeViewArea::DoMouseSelectItem(const VTreeItem* inItem, bool inDoubleClick, bool inToggle, uint32_t inModifiers)
{
    if (inItem == nullptr)
        return;
    bool changed = true;
    if ((inModifiers & kModifier_Command) != 0) {
        fSelection.ToggleItemSelection(inItem);
    } else if ((inModifiers & kModifier_Shift) != 0) {
        // The range from the clicked row to the anchor, walking towards the
        // anchor so that it ends as the last selected item.
        const int32_t anchor = GetItemPosition(fSelection.GetLastSelectedTreeItem());
        const int32_t clicked = GetItemPosition(inItem);
        // Without a selected row on display the range starts at row 1. The anchor has to be read
        // before the selection is cleared below.
        const int32_t to = anchor > 0 ? anchor : 1;
        fSelection.DeSelectAll();
        const int32_t step = to >= clicked ? 1 : -1;
        // With the anchor at row 2 and a click on row 5, the rows 5, 4, 3 and 2 are selected in
        // that order. Row 2 ends as the last selected, so the next Shift click extends from the
        // same anchor.
        for (int32_t r = clicked;; r += step) {
            fSelection.SetItemSelected(GetItemByPosition(r), true);
            if (r == to)
                break;
        }
    } else if (fSelection.GetSelectedItemCount() == 1 && fSelection.IsItemSelected(inItem)) {
        // A plain click on the only selected item changes nothing, so no change of selection is
        // reported.
        changed = false;
    } else {
        fSelection.DeSelectAll();
        fSelection.SetItemSelected(inItem, true);
    }
    if (inToggle && inItem->HasChildren()) {
        // Read before the toggle, so an item that was collapsed is reported as expanded.
        const bool wasCollapsed = fCollapse.IsItemCollapsed(inItem);
        ToggleCollapsed(inItem);
        Report(wasCollapsed ? kEvent_Expand : kEvent_Collapse);
    }
    if (changed)
        Report(kEvent_SelectionChange);
    Report(inDoubleClick ? kEvent_DoubleClick : kEvent_Click);
    Touched();
}

void VTreeViewArea::DoMouseMoved(const VPoint& inPoint)
{
    if (GetTreeSource() == nullptr)
        return;
    // Only the rows drawn last are hovered (none while scrolling).
    VTreeViewRectContext row;
    // 0 stands for no row; DrawSelf then highlights none.
    uint64_t serial = 0;
    int32_t part = kPart_None;
    if (FindCachedRow(inPoint, row, part))
        serial = row.fItem->fSerial.Get();
    // Off the text the tip closes; over another item's text it is that item's.
    if (part != kPart_Text || serial != fTipSerial)
        fTipSerial = 0;
    // The mouse moves far more often than it changes row or part, so a redraw is asked for only in
    // the latter case.
    if (serial != fHoveredSerial || part != fHoveredPart) {
        fHoveredSerial = serial;
        fHoveredPart = part;
        Touched();
    }
}

bool VTreeViewArea::GetItemInfoForTips(const VPoint& inPoint, VRect& outRect, VString& outText)
{
    fTipSerial = 0;
    VTreeViewRectContext row;
    int32_t part = kPart_None;
    if (GetTreeSource() == nullptr || !FindCachedRow(inPoint, row, part) || part != kPart_Text)
        return false;
    // The item's own tip ("8Z_tip"), else the whole text of a row that cuts
    // it, measured also past a carriage return.
    VString tip;
    const VValueBag* data = row.fItem->GetCustomData();
    if (data == nullptr || !data->GetString(VValueBag::StKey("8Z_tip"), tip) || tip.IsEmpty()) {
        VRefPtr<VFont> font = AdoptRef(RetainFontForItem(*row.fItem));
        const VString& text = row.fItem->GetText();
        // The text is rounded up and the room down, so a text that just fails to fit still gets
        // its tip.
        if (!font || std::ceil(VFontMetrics(font.Get()).GetTextWidth(text)) <= std::floor(row.fTextArea.width))
            return false;
        tip = text;
    }
    outRect = row.fTextBox;
    outText = tip;
    // Remembered so that DoMouseMoved can tell when the mouse has left the text this tip belongs
    // to.
    fTipSerial = row.fItem->fSerial.Get();
    return true;
}

void VTreeViewArea::DoSecondaryMouseDown(const VPoint& inLocal, bool inDoubleClick)
{
    Validate();
    if (GetTreeSource() == nullptr)
        return;
    VTreeViewRectContext row;
    const VTreeItem* item = ComputeRectContext(GetRowForClic(inLocal.y), row) ? row.fItem : nullptr;
    if (fEditing) {
        // On the edited item the press is the editor's; elsewhere it ends the edit.
        if (item == nullptr || item->fSerial.Get() != fEditSerial)
            StopEdit(false);
        Touched();
        return;
    }
    // An item not yet selected becomes the only one selected, without regard to modifiers, and
    // DoMouseSelectItem reports the events. A press on a selected item falls through and keeps a
    // multiple selection whole.
    if (item != nullptr && !fSelection.IsItemSelected(item)) {
        DoMouseSelectItem(item, inDoubleClick, false, 0);
        return;
    }
    if (item == nullptr) {
        const bool hadSelection = fSelection.GetSelectedItemCount() > 0;
        fSelection.DeSelectAll();
        Touched();
        if (hadSelection)
            Report(kEvent_SelectionChange);
    }
    Report(inDoubleClick ? kEvent_DoubleClick : kEvent_Click);
    Touched();
}

bool VTreeViewArea::DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    Validate();
    if (GetTreeSource() == nullptr)
        return false;
    const int32_t rowNumber = GetRowForClic(inLocal.y);
    VTreeViewRectContext row;
    const bool hasRow = ComputeRectContext(rowNumber, row);
    const VTreeItem* item = hasRow ? row.fItem : nullptr;
    // A second click on the same item within the double-click time.
    const uint32_t now = VTickClock::GetTicks();
    // Either the platform's click count or the area's own record makes a double click; the record
    // also asks for the same item, known by its serial. The unsigned difference stays right when
    // the tick counter wraps.
    const bool doubleClick =
        inInfo.fClickCount >= 2 || (item != nullptr && fHasLastClick && fLastClickSerial == item->fSerial.Get() &&
                                    now - fLastClickTicks < VWindowMgr::Get().GetDoubleClickTicks());
    // A double click clears the record, so a third quick click begins a new pair and isn't taken
    // for another double click by the area's own timing.
    fHasLastClick = item != nullptr && !doubleClick;
    fLastClickTicks = now;
    fLastClickSerial = item != nullptr ? item->fSerial.Get() : 0;
    // A click elsewhere than in the edited item's text ends its edit.
    if (fEditing && (item == nullptr || item->fSerial.Get() != fEditSerial || row.GetPartUnder(inLocal) != kPart_Text))
        StopEdit(false);
    if (item == nullptr) {
        // Below the last row: the selection is cleared.
        const bool hadSelection = fSelection.GetSelectedItemCount() > 0;
        fSelection.DeSelectAll();
        Touched();
        if (hadSelection)
            Report(kEvent_SelectionChange);
        Report(kEvent_Click);
        return true;
    }
    const bool doubleClickExpands = std::as_const(*GetTreeSource()).GetProperties().fDoubleClickExpands;
    // The box toggles on every click, while icon and text toggle only on a double click and only
    // if the list allows it. A click elsewhere in the row, such as on the indent, selects nothing
    // and reports no click.
    switch (row.GetPartUnder(inLocal)) {
        case kPart_Box:
            DoMouseSelectItem(item, doubleClick, true, inInfo.fModifiers);
            break;
        case kPart_Icon:
            DoMouseSelectItem(item, doubleClick, doubleClick && doubleClickExpands, inInfo.fModifiers);
            break;
        case kPart_Text:
            if (doubleClick)
                fEditPending = false;
            // A click in the text being edited belongs to the editor and must not start a new
            // selection or end the edit.
            if (!(fEditing && item->fSerial.Get() == fEditSerial))
                DoMouseSelectItemAndEdit(item, doubleClick, doubleClick && doubleClickExpands, inInfo.fModifiers);
            break;
        default:
            break;
    }
    return true;
}

void VTreeViewArea::DoMouseSelectItemAndEdit(const VTreeItem* inItem, bool inDoubleClick, bool inToggle,
                                             uint32_t inModifiers)
{
    const uint32_t now = VTickClock::GetTicks();
    const bool editable = std::as_const(*GetTreeSource()).GetProperties().fEditable && inItem->fEditable;
    const bool modifier = (inModifiers & (kModifier_Shift | kModifier_Command)) != 0;
    const bool alt = (inModifiers & kModifier_Option) != 0;
    // Also true before the first click on a text, so a first click never schedules an edit.
    const bool recent = !fHasTextClick || now - fLastTextClickTicks < VWindowMgr::Get().GetDoubleClickTicks();
    // Has to be read before DoMouseSelectItem, which would make the item selected in any case.
    const bool selectedAlone = fSelection.GetSelectedItemCount() == 1 && fSelection.IsItemSelected(inItem);
    // The Option key schedules an edit at once; otherwise it takes a slow second click on the only
    // selected item. With a double-click time of 30, a click at 1000 selects and one at 1050
    // schedules the edit, which DoFormObjectDoIdle starts from 1080 on.
    if (editable && (alt || (!inDoubleClick && !modifier && selectedAlone && !recent))) {
        DoMouseSelectItem(inItem, inDoubleClick, false, inModifiers);
        // Set after the events of the click, because any StopEdit they lead to would clear it.
        fEditPending = true;
    } else {
        StopEdit(false);
        DoMouseSelectItem(inItem, inDoubleClick, inToggle, inModifiers);
        fEditPending = false;
    }
    fHasTextClick = true;
    fLastTextClickTicks = now;
}

void VTreeViewArea::SelectAllVisibleItems()
{
    Validate();
    for (const Row& row : fRows)
        fSelection.SetItemSelected(row.fItem, true);
    Touched();
}

bool VTreeViewArea::DoKeyDown(const VKeyEvent& inEvent)
{
    Validate();
    TypeAhead& typeAhead = GetTypeAhead();
    const TreeKey key = KeyOf(inEvent.GetKeyCode());
    // Any key with a meaning of its own ends the typed prefix, so that text typed after an arrow
    // key starts afresh.
    if (key != TreeKey::kOther || fEditing)
        typeAhead.fInProgress = false;
    // After up or down the edit is over and the key goes on to move the selection below.
    if (fEditing && EditKey(inEvent, int(key)))
        return true;
    switch (key) {
        case TreeKey::kDelete:
            if (fSelection.GetSelectedItemCount() > 0)
                Report(kEvent_DeleteAction);
            return true;
        case TreeKey::kTab:
        case TreeKey::kReturn:
        case TreeKey::kEscape:
            return true;
        case TreeKey::kPageUp:
        case TreeKey::kPageDown:
            ScrollByPages(key == TreeKey::kPageUp ? -1 : 1);
            Touched();
            return true;
        case TreeKey::kEnd:
            // The end and home keys only scroll; the selection stays where it is.
            ScrollToItem(CountItems(false), false);
            Touched();
            return true;
        case TreeKey::kHome:
            ScrollToItem(1, true);
            Touched();
            return true;
        case TreeKey::kLeft:
        case TreeKey::kRight: {
            const VTreeItem* item = fSelection.GetLastSelectedTreeItem();
            if (item == nullptr || !item->HasChildren())
                return true;
            ToggleCollapsed(item);
            Report(kEvent_Click);
            // Read after the toggle, so a state of collapsed now means that this key has collapsed
            // the item.
            Report(fCollapse.IsItemCollapsed(item) ? kEvent_Collapse : kEvent_Expand);
            return true;
        }
        case TreeKey::kUp:
        case TreeKey::kDown: {
            const int32_t r = GetItemPosition(fSelection.GetLastSelectedTreeItem());
            // Nothing is selected or the item is hidden under a collapsed parent, so there is no
            // row to move from.
            if (r == 0)
                return true;
            const int32_t next = key == TreeKey::kUp ? r - 1 : r + 1;
            // Past either end there is no item and the selection stays; the arrow keys don't wrap
            // around.
            const VTreeItem* item = GetItemByPosition(next);
            if (item == nullptr)
                return true;
            // With Shift the rows already selected are kept and the new one joins them. It becomes
            // the last selected and so the start of the next step.
            if ((inEvent.GetModifiers() & kModifier_Shift) == 0)
                fSelection.DeSelectAll();
            fSelection.SetItemSelected(item, true);
            ScrollToItem(next, false);
            Report(kEvent_Click);
            Report(kEvent_SelectionChange);
            Touched();
            return true;
        }
        case TreeKey::kOther:
            break;
    }
    // A lookup that finds nothing returns false, so the next key begins a new prefix. Text typed
    // with the Command key is left out of the lookup.
    if (!inEvent.GetText().IsEmpty() && (inEvent.GetModifiers() & kModifier_Command) == 0)
        typeAhead.fInProgress = IncrementalStringLookup(inEvent.GetText(), !typeAhead.fInProgress);
    return true;
}

// Reads fRows after no more than an empty test, so the caller must have validated;
// IncrementalStringLookup does.
const VTreeItem* VTreeViewArea::FindNextBeginningWith(const VString& inPrefix)
{
    // The displayed items after the last selected one, wrapping around to
    // the top (so the start item itself may be found last).
    const int32_t count = int32_t(fRows.size());
    if (count == 0)
        return nullptr;
    const int32_t start = GetItemPosition(fSelection.GetLastSelectedTreeItem());
    for (int32_t i = 1; i <= count; ++i) {
        // With 5 rows and row 3 selected, the order is 4, 5, 1, 2, 3. Without a selection it is
        // simply 1 to 5.
        const int32_t r = start == 0 ? i : (start - 1 + i) % count + 1;
        const VTreeItem* item = fRows[size_t(r - 1)].fItem;
        if (BeginsWith(item->GetText(), inPrefix))
            return item;
    }
    return nullptr;
}

// Adds the typed text to the prefix and selects the next item that begins with it. The result
// tells whether an item matched, and DoKeyDown keeps the prefix going only then.
bool VTreeViewArea::IncrementalStringLookup(const VString& inText, bool inRestart)
{
    Validate();
    TypeAhead& state = GetTypeAhead();
    const uint32_t now = VTickClock::GetTicks();
    if (inRestart) {
        state.fTicks = 0;
        state.fFilter.Clear();
    }
    // "l" at tick 1000 and "o" at 1020 make "lo"; a key at 1051 comes 31 ticks after that and
    // starts a new prefix.
    if (now - state.fTicks > kTypeAheadTicks)
        state.fFilter.Clear();
    state.fFilter.AppendString(inText);
    const VTreeItem* last = fSelection.GetLastSelectedTreeItem();
    // A longer prefix that still fits the selected item stays on it. One letter alone always moves
    // on, so typing the same letter with pauses goes through the items that begin with it.
    if (last != nullptr && state.fFilter.GetLength() >= 2 && BeginsWith(last->GetText(), state.fFilter)) {
        state.fTicks = now;
        return true;
    }
    const VTreeItem* found = FindNextBeginningWith(state.fFilter);
    if (found == nullptr) {
        state.fTicks = 0;
        state.fFilter.Clear();
        return false;
    }
    fSelection.DeSelectAll();
    fSelection.SetItemSelected(found, true);
    ScrollToItem(GetItemPosition(found), false);
    Report(kEvent_SelectionChange);
    state.fTicks = now;
    Touched();
    return true;
}

// Takes over what defines the look and state of the other view. An edit in progress and the scroll
// position aren't copied.
void VTreeViewArea::CopyForClone(VTreeViewArea& inOther)
{
    fCollapse.CopyItemStateFrom(inOther.fCollapse);
    fSelection.CopySelectionStateFrom(&inOther.fSelection);
    fFontName = inOther.fFontName;
    fFontStyle = inOther.fFontStyle;
    fFontSize = inOther.fFontSize;
    // Released instead of copied; it is made again from the copied name, style and size when first
    // needed.
    fDefaultFont = VRefPtr<VFont>();
    fBackColor = inOther.fBackColor;
    fTextColor = inOther.fTextColor;
    fLineHeight = inOther.fLineHeight;
    // The rows point at items of the area's own list, so they are rebuilt and never copied.
    fLayoutDirty = true;
}

// ---------------------------------------------------------------------------

VTreeView::VTreeView(bool inVerticalBar, bool inHorizontalBar)
    : VScrollView(VRect{0, 0, 100, 100}, inHorizontalBar, inVerticalBar)
{
    auto area = std::make_unique<VTreeViewArea>(this);
    // The plain pointer is taken before SetDocument receives the area. The scroll view then owns
    // the area, and fArea only refers to it.
    fArea = area.get();
    (void)SetDocument(std::move(area));
    SetVScrollStep(fArea->GetLineHeight());
}

// Before Synchronize has run the request is kept and carried out by the next drawing. Only one is
// kept, so a later request replaces an earlier one.
void VTreeView::Scroll(int32_t inUnit, double inH, double inV)
{
    if (!fReady) {
        fPendingScroll = true;
        fPendingUnit = inUnit;
        fPendingH = inH;
        fPendingV = inV;
        return;
    }
    PerformScroll(inUnit, inH, inV);
}

void VTreeView::PerformScroll(int32_t inUnit, double inH, double inV)
{
    const double lh = fArea->GetLineHeight();
    // Pages go only up and down: inH is ignored and a fraction of inV is cut off. With lines of
    // 18, an inV of 3 in unit 2 scrolls 54 points.
    if (inUnit == 3) {
        fArea->ScrollByPages(int32_t(inV));
        return;
    }
    // Unit 2 counts rows, any other unit points.
    ScrollBy(inUnit == 2 ? inH * lh : inH, inUnit == 2 ? inV * lh : inV);
}

// From here on Scroll acts at once; a request kept earlier still waits for DrawSelf.
void VTreeView::Synchronize()
{
    fReady = true;
    fArea->Validate();
    fArea->ComputeVirtualSize();
}

void VTreeView::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    (void)inRegion;
    if (fPendingScroll) {
        fPendingScroll = false;
        // The kept scroll needs the area's present height, or it would work against an old size.
        fArea->ComputeVirtualSize();
        PerformScroll(fPendingUnit, fPendingH, fPendingV);
    }
    if (fTransparent)
        return;
    ioContext.SetFillColor(fArea->GetBackColor());
    ioContext.FillRect(GetLocalBounds());
}

bool VTreeView::DoKeyDown(const VKeyEvent& inEvent) { return fArea->DoKeyDown(inEvent); }

// An open edit is stored before its row moves away. With the cache off no row is found under the
// mouse, so the hover and the tips rest during the scroll.
void VTreeView::DoScrollingBegins()
{
    fArea->StopEdit(false);
    fArea->SetItemCacheMode(false);
}

// The cache comes back empty, so hovering works again only after the next drawing has filled it.
void VTreeView::DoScrollingEnds() { fArea->SetItemCacheMode(true); }
