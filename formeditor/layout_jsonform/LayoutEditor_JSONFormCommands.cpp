// The project form editor's commands: the application's menu commands by
// their four-character codes (with the rule that refuses editing commands
// on a locked form), the context-menu item ids, undo and redo, the state of
// the application's menu commands, and the arrangement operations the
// commands run (align and distribute with named groups as blocks,
// duplicate, border style, groups, pages).
#include <algorithm>
#include <memory>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
#include "formeditor/layoutDialogs/detail/RulerDelegate.h"
#include "formeditor/layout_jsonform/detail/RulerDrawing.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/layoutDialogs/detail/ScaleDelegate.h"
#include "formeditor/widgets/detail/VJsonWidgetStaticPicture.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/shared/detail/VPagesMenu.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

// Packs four characters big-endian, first character in the top byte, so "COPY" gives 0x434F5059.
// The parameter type takes an array of exactly five chars, four letters and the terminator, so a
// three-letter command has to carry its trailing space, as in "CUT ".
constexpr uint32_t Code(const char (&inText)[5])
{
    // The cast through uint8_t comes first because a plain char may be signed, and a negative one
    // would spread set bits over the other three bytes.
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}

// The commands a locked form refuses ("SAVE" runs on a locked form too).
constexpr uint32_t kRefusedWhenLocked[] = {
    Code("REVT"), Code("foAP"), Code("foDP"), Code("foEO"), Code("foFS"), Code("foIP"), Code("foMG"), Code("foPL"),
    Code("foRD"), Code("foVL"), Code("oAlB"), Code("oAlL"), Code("oAlR"), Code("oAlT"), Code("oAli"), Code("oCeH"),
    Code("oCeV"), Code("oClM"), Code("oClT"), Code("oCon"), Code("oDiH"), Code("oDiV"), Code("oDis"), Code("oDMx"),
    Code("oDMy"), Code("oGrp"), Code("oIVN"), Code("oMet"), Code("oMvB"), Code("oMvF"), Code("oUOL"), Code("oUng"),
};

// Ties a context-menu item id to the command code that runs it. HandleMenuCommandID searches the
// table from the top, so a new item needs just one more row here.
struct MenuItemCommand {
    const char* fItem;
    uint32_t fCode;
};
constexpr MenuItemCommand kMenuItems[] = {
    {"layouteditorCut", Code("CUT ")},           {"layouteditorCopy", Code("COPY")},
    {"layouteditorPaste", Code("PAST")},         {"layouteditorUndo", Code("UNDO")},
    {"layouteditorRedo", Code("REDO")},          {"layouteditorInheritedForm", Code("fDIF")},
    {"layouteditorPage0", Code("fDP0")},         {"layouteditorPaper", Code("fDPa")},
    {"layouteditorRulers", Code("fDRu")},        {"layouteditorMarkers", Code("fDMa")},
    {"layouteditorMarkersLabels", Code("fDML")}, {"layouteditorLimits", Code("fDLi")},
    {"layouteditorLeft", Code("oAlL")},          {"layouteditorRight", Code("oAlR")},
    {"layouteditorTop", Code("oAlT")},           {"layouteditorBottom", Code("oAlB")},
    {"layouteditorCenterH", Code("oCeH")},       {"layouteditorCenterV", Code("oCeV")},
    {"layouteditorDistributeV", Code("oDiV")},   {"layouteditorDistributeH", Code("oDiH")},
    {"layouteditorAlignment", Code("oAli")},
};

constexpr VUndoLayout::UndoSTRID kUndoAlign = 8, kUndoBorderStyle = 24;

// The align dialog's view of a project form editor.
class AlignDelegate_JSONForm : public IAlignClient {
public:
    // The client holds a plain reference to the editor and lives on the stack of Align below, so
    // nothing may keep a pointer to it once that call has returned.
    explicit AlignDelegate_JSONForm(LayoutEditor_JSONForm& inEditor) : fEditor(inEditor) {}
    static void Align(LayoutEditor_JSONForm& inEditor)
    {
        AlignDelegate_JSONForm client(inEditor);
        AlignDelegate::Align(&client);
    }
    // The two lists run in parallel: outMasters has an empty string where the name is an object's
    // own, and the name of the object to align on where the name is a group's. With A selected
    // alongside B and C of group G, whose master is B, the names are A and G, and the masters are
    // empty and B.
    std::vector<VString> GetSelectedNames(std::vector<VString>& outMasters) const override
    {
        std::vector<VString> names;
        outMasters.clear();
        VJSONLayoutDocument* document = fEditor.GetDocument();
        if (document == nullptr)
            return names;
        std::vector<::LayoutObject*> selected;
        for (::LayoutObject* o = document->GetFirstObject(); o != nullptr; o = o->GetNextObject())
            if (o->IsSelected())
                selected.push_back(o);
        // One group selected alone lists its members; otherwise each group
        // with members is listed once, under its name, aligning on its
        // master object.
        const auto groupOf = [](::LayoutObject* inObject) -> VLayoutNamedSelection* {
            // An object of another class, or one whose group has no members, counts as ungrouped
            // and is listed under its own name.
            auto* json = dynamic_cast<VJsonLayoutObject*>(inObject);
            VLayoutNamedSelection* group = json != nullptr ? json->GetNamedSelection() : nullptr;
            return group != nullptr && !group->GetMembers().empty() ? group : nullptr;
        };
        VLayoutNamedSelection* first = selected.empty() ? nullptr : groupOf(selected.front());
        // An empty selection leaves first null, and the test stops there; all_of by itself would
        // be true for an empty list.
        const bool onlyOneGroup =
            first != nullptr &&
            std::all_of(selected.begin(), selected.end(), [&](auto* inObject) { return groupOf(inObject) == first; });
        // Remembers the groups already named, so that the second and later selected members of a
        // group add no further line.
        std::vector<VLayoutNamedSelection*> listed;
        for (::LayoutObject* o : selected) {
            VLayoutNamedSelection* group = onlyOneGroup ? nullptr : groupOf(o);
            if (group == nullptr) {
                names.push_back(o->GetName());
                outMasters.emplace_back();
            } else if (std::find(listed.begin(), listed.end(), group) == listed.end()) {
                listed.push_back(group);
                names.push_back(group->GetName());
                // A group without a master aligns on its first selected member in the document's
                // order.
                outMasters.push_back(group->GetMaster() != nullptr ? group->GetMaster()->GetName() : o->GetName());
            }
        }
        return names;
    }
    void AlignSelection(int16_t inHMode, bool inHDistribute, int16_t inVMode, bool inVDistribute,
                        const VString& inReference) override
    {
        (void)fEditor.AlignObjects(inHMode, inHDistribute, inReference, inVMode, inVDistribute, inReference);
    }
    void UndoAlignment() override
    {
        // The lock is tested here because DoUndo doesn't test it.
        if (fEditor.GetDocument() != nullptr && !fEditor.IsLocked())
            fEditor.DoUndo(true);
    }

private:
    LayoutEditor_JSONForm& fEditor;
};

// Tried in this order by layouteditor_SetBorderStyle, which stops at the first one the object
// takes.
constexpr ::LayoutObject::ObjectProperty kBorderProperties[] = {221, 517, 584};

VFormEditorMenuServices& MenuServices()
{
    // A function-local static is built on first use, so the services can be set or read during the
    // start-up of other translation units too. The callbacks are optional: the helpers below test
    // each pointer before calling it.
    static VFormEditorMenuServices services;
    return services;
}

void MenuEnable(uint32_t inCode, bool inEnabled)
{
    if (MenuServices().fSetEnabled != nullptr)
        MenuServices().fSetEnabled(inCode, inEnabled);
}

void MenuCheck(uint32_t inCode, bool inChecked)
{
    if (MenuServices().fSetChecked != nullptr)
        MenuServices().fSetChecked(inCode, inChecked);
}

void MenuTitle(uint32_t inCode, const VString& inTitle)
{
    if (MenuServices().fSetTitle != nullptr)
        MenuServices().fSetTitle(inCode, inTitle);
}

// The database's own texts come before the application's, so a database can replace a message. A
// lookup that hands back the key itself counts as a miss, and when both managers miss, the key is
// returned, so the dialog still shows something.
VString CommandText(V8ZDatabase* inDatabase, const VString& inKey)
{
    VString text;
    V8ZLocalizationManager* managers[] = {inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr,
                                          GetApplicationLocalizationManager()};
    for (V8ZLocalizationManager* manager : managers)
        if (manager != nullptr && manager->LocalizeString(inKey, nullptr, nullptr, text) && text != inKey)
            return text;
    return inKey;
}

// One object or one named group moved as a block through its master.
struct AlignUnit {
    // For a block, this is the member that brought the group in; Bounds and Move then work on the
    // group and leave this pointer alone.
    VJsonLayoutObject* fObject;
    VLayoutNamedSelection* fBlock;   // null: the object alone
    int fKey = 0;
    Rect Bounds() const { return fBlock != nullptr ? fBlock->GetBounds() : fObject->GetBounds(); }
    void Move(int inDH, int inDV) const
    {
        // The rectangle is read afresh at each move, so a horizontal move followed by a vertical
        // one adds up instead of starting again from the old place.
        Rect r = Bounds();
        r.left = int16_t(r.left + inDH);
        r.right = int16_t(r.right + inDH);
        r.top = int16_t(r.top + inDV);
        r.bottom = int16_t(r.bottom + inDV);
        if (fBlock != nullptr) {
            fBlock->SetBounds(r);
        } else {
            fObject->SetBounds(r);
            // A lone object's properties have to be brought in line with its new rectangle, or the
            // two would disagree.
            fObject->Bounds2Props();
        }
    }
};

// Gives the coordinate of a rectangle that a mode lines up: 2 the middle, 3 the right or bottom
// edge, and other modes, 4 included, the left or top edge. A rectangle from 10 to 25 gives 10, 17
// (35 / 2, rounded down) or 25.
int AlignKey(const Rect& inBounds, int inMode, bool inHorizontal)
{
    const int low = inHorizontal ? inBounds.left : inBounds.top;
    const int high = inHorizontal ? inBounds.right : inBounds.bottom;
    switch (inMode) {
        case 2:
            return (low + high) / 2;
        case 3:
            return high;
        default:
            return low;
    }
}

// Spreads the units between the first and the last key (mode 4: equal
// gaps between their edges); the first never moves.
void DistributeUnits(std::vector<AlignUnit> ioUnits, int inMode, bool inHorizontal)
{
    // With fewer than three units there is nothing between the two ends to move. The vector comes
    // by value, so the sort further down leaves the caller's order alone for its second axis.
    if (ioUnits.size() < 3)
        return;
    // The start values are the two ends of the 16-bit coordinate range, so the first unit replaces
    // both.
    int minLow = 32767, maxHigh = -32768, sizes = 0;
    for (AlignUnit& unit : ioUnits) {
        const Rect b = unit.Bounds();
        unit.fKey = AlignKey(b, inMode, inHorizontal);
        const int low = inHorizontal ? b.left : b.top, high = inHorizontal ? b.right : b.bottom;
        minLow = std::min(minLow, low);
        maxHigh = std::max(maxHigh, high);
        sizes += high - low;
    }
    // Units with equal keys stay in selection order, which makes the result of a tie predictable.
    std::stable_sort(ioUnits.begin(), ioUnits.end(),
                     [](const AlignUnit& a, const AlignUnit& b) { return a.fKey < b.fKey; });
    int gaps = int(ioUnits.size()) - 1;
    int remaining = 0, running = 0;
    if (inMode == 4) {
        // The free room is the span less the units' own sizes, and it is negative when they
        // overlap, in which case the overlaps are made equal. Units at 0-10, 15-35 and 60-70 span
        // 70 and fill 40, so 30 is left for two gaps of 15, and the middle unit moves to 25-45.
        remaining = (maxHigh - minLow) - sizes;
        const Rect first = ioUnits.front().Bounds();
        running = inHorizontal ? first.right : first.bottom;
    } else {
        // In the other modes the keys themselves are spaced evenly, whatever the sizes of the
        // units, so the visible gaps may differ.
        running = ioUnits.front().fKey;
        remaining = ioUnits.back().fKey - ioUnits.front().fKey;
    }
    // The step is worked out again from what remains, so the remainders of the integer division
    // are spread and the last unit lands on its exact place. A distance of 10 over three gaps
    // gives steps of 3, 3 and 4, where a fixed step of 3 would end at 9.
    for (size_t i = 1; i < ioUnits.size(); ++i, --gaps) {
        const int step = remaining / gaps;
        const Rect b = ioUnits[i].Bounds();
        int delta = 0;
        if (inMode == 4) {
            delta = running + step - (inHorizontal ? b.left : b.top);
            // Carries on from this unit's far edge after its move; b was read before the move,
            // hence the added delta.
            running = (inHorizontal ? b.right : b.bottom) + delta;
        } else {
            running += step;
            delta = running - AlignKey(b, inMode, inHorizontal);
        }
        ioUnits[i].Move(inHorizontal ? delta : 0, inHorizontal ? 0 : delta);
        remaining -= step;
    }
}

}   // namespace

// Replaces the whole set of callbacks, so a caller that wants to change one starts from a copy of
// formeditor_GetMenuServices.
void formeditor_SetMenuServices(const VFormEditorMenuServices& inServices) { MenuServices() = inServices; }
const VFormEditorMenuServices& formeditor_GetMenuServices() { return MenuServices(); }

void formeditor_AskStandardMenuBar(int32_t inKind)
{
    // Only the Design process changes its bar for an editor's window.
    if (db_IsRunningInDesignProcess() && MenuServices().fSetStandardMenuBar != nullptr)
        MenuServices().fSetStandardMenuBar(inKind);
}

// Returns the id of the property that took the style, or 0 when none did; ChangeBorderStyle reads
// any other value as a change.
int layouteditor_SetBorderStyle(VJsonLayoutObject& ioObject, int inStyle, bool inWithUndo)
{
    // The border properties take the style's word.
    int error = 0;
    // A style without a word is refused here, before any property or undo record is touched.
    const char* word = VJsonLayoutObject::Enum2Prop(VJsonLayoutObject::e_borderstyle(inStyle), error);
    if (error != 0)
        return 0;
    VJSONLayoutDocument* document = ioObject.GetDocument();
    for (::LayoutObject::ObjectProperty id : kBorderProperties) {
        if (ioObject.CanHandleProperty(id) != 1)
            continue;
        // The undo record is made before SetProperty, while the object still has its old value.
        // The unique_ptr drops it if the property isn't taken, and release hands it to the
        // document once the change is real.
        std::unique_ptr<VJSONUndo_JSONProp> record(inWithUndo ? ioObject.CreateUndoCommand(id) : nullptr);
        VJSONLayoutCommand command(id);
        command.SetValue(VJSONValue(VString(word)), true);
        bool refresh = false, relayout = false;
        // A property listed for the kind but kept by no slot of the widget
        // is passed over.
        if (!ioObject.SetProperty(id, &command, refresh, relayout))
            continue;
        if (record && document != nullptr)
            document->AddUndoCommand(record.release());
        // One property is enough: the loop ends here so that a single style change doesn't write a
        // second border property.
        return id;
    }
    return 0;
}

// ---- Small operations

void LayoutEditor_JSONForm::SetDirty(bool inDirty)
{
    if (fDocument != nullptr)
        fDocument->SetDirty(inDirty);
}

void LayoutEditor_JSONForm::DefineRuler()
{
    // The dialog works on a copy, so cancelling it leaves the editor's unit and the document's
    // dirty state as they were.
    int unit = fRulerUnit;
    if (fDocument == nullptr || !RulerDelegate::Ask(unit))
        return;
    SetDirty(true);
    fRulerUnit = int16_t(unit);
    if (fRulers)
        RedrawContent(false);
}

VString LayoutEditor_JSONForm::GetUndoTitle(bool inRedo) const
{
    VString title;
    // The verb comes from string list 804, item 3 for redo and 4 for undo, with the English word
    // as a fallback when the list gives nothing.
    gs(title, 804, inRedo ? 3 : 4);
    if (title.IsEmpty())
        title = VString(inRedo ? "Redo" : "Undo");
    if (fDocument == nullptr)
        return title;
    const VUndoLayout& undo = fDocument->GetUndoLayout();
    // With no step to undo or redo, the title is the bare verb.
    if (!(inRedo ? undo.CanRedo() : undo.CanUndo()))
        return title;
    // A property's step shows the property's name, the editor's own steps
    // their titles.
    VString name;
    if (inRedo)
        undo.GetRedoString(name);
    else
        undo.GetUndoString(name);
    const int16_t action = inRedo ? undo.GetRedoAct() : undo.GetUndoAct();
    // Step titles start after the first four strings of the list, so an action of 8 reads item 12.
    // An action of 0 or less has no title and leaves the verb alone.
    if (name.IsEmpty() && action > 0)
        gs(name, 804, action + 4);
    if (!name.IsEmpty()) {
        title.AppendString(VString(" "));
        title.AppendString(name);
    }
    return title;
}

void LayoutEditor_JSONForm::ShowHideRulers()
{
    // The flag has to change before SetViewRect, which reads it to decide how much room the
    // content gets. A view that has no size yet is skipped; its first SetViewRect will take the
    // flag into account.
    fRulers = !fRulers;
    // The content gives the rulers their room or takes it back.
    if (fView.width > 0 && fView.height > 0)
        SetViewRect(fView);
    RedrawContent(false);
}

void LayoutEditor_JSONForm::SetViewRect(const VRect& inView)
{
    // The rectangle is kept as given, without the rulers' share taken off, so ShowHideRulers can
    // pass it back again and again without the content shrinking each time.
    fView = inView;
    VRect content = inView;
    if (fRulers) {
        content.x += rulers::kRulerWidth;
        content.y += rulers::kRulerHeight;
        // A view narrower than the ruler leaves a width of 0 and not a negative one; the height is
        // treated alike.
        content.width = std::max(0.0, content.width - rulers::kRulerWidth);
        content.height = std::max(0.0, content.height - rulers::kRulerHeight);
    }
    SetContentRect(content);
    ComputeScrollSizes();
}

void LayoutEditor_JSONForm::Intf_Update()
{
    // The properties are brought up to date even without a host; just the host's own two updates
    // need one.
    UpdateProperties(true, false);
    if (fHost == nullptr)
        return;
    fHost->UpdateFromSelection();
    fHost->UpdatePage();
}

void LayoutEditor_JSONForm::DoUndo(bool inUndo)
{
    if (fDocument == nullptr)
        return;
    // Tracking ends before the step runs, since undo and redo may change the very objects being
    // tracked. The lock isn't tested in this method: UndoAlignment and the UNDO and REDO commands
    // test it before they call.
    CancelTracking();
    // The text typed in place is a step of its own, undone first.
    CloseEdit(false);
    const bool done = inUndo ? fDocument->Undo() : fDocument->Redo();
    // The stamp and the dirty state follow a step that really ran, while the refresh below runs
    // either way, because closing the text edit may already have changed what is on screen.
    if (done) {
        fDocument->TouchGeometryStamp();
        fDocument->SetDirty(true);
    }
    RedrawContent(false);
    UpdateMenusAndTools();
    Intf_Update();
}

// ---- Arrangement

bool LayoutEditor_JSONForm::AlignObjects(int inHorizontal, bool inDistributeH, const VString& inHRef, int inVertical,
                                         bool inDistributeV, const VString& inVRef)
{
    // On each axis, mode 0 leaves the units alone, 1 takes the left or top edge, 2 the centre and
    // 3 the right or bottom edge; 4 has a meaning just for distribution. A true result says the
    // operation ran, not that anything moved.
    if (fDocument == nullptr || IsLocked())
        return false;
    // Named groups selected as a whole move as blocks, unless the selection
    // is only the members of one selected group (arranged among
    // themselves).
    VLayoutNamedSelectionMgr* groups = fDocument->GetNamedSelections(-1);
    // The loop keeps the last selected group it meets, so onlyGroup is used further down just when
    // the count is exactly 1.
    int selectedGroups = 0;
    VLayoutNamedSelection* onlyGroup = nullptr;
    if (groups != nullptr)
        for (const auto& group : groups->GetGroups())
            if (group->IsSelected()) {
                ++selectedGroups;
                onlyGroup = group.get();
            }
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, false, false);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o))
            selected.push_back(json);
    bool blocks = selectedGroups > 0;
    // If group G holds A and B, selecting A, B and C makes two units, G and C. Selecting A and B
    // alone makes two units as well, but they are A and B, so the members can be aligned with each
    // other.
    if (selectedGroups == 1)
        blocks = !std::all_of(selected.begin(), selected.end(),
                              [&](VJsonLayoutObject* o) { return o->GetNamedSelection() == onlyGroup; });
    std::vector<AlignUnit> units;
    std::vector<VLayoutNamedSelection*> blocksTaken;
    for (VJsonLayoutObject* object : selected) {
        VLayoutNamedSelection* group = object->GetNamedSelection();
        if (blocks && group != nullptr && group->IsSelected()) {
            // The group stands as one block, for its master (or, without
            // one, its first member met).
            const bool stands = object->IsMasterOfNamedSelection() || group->GetMaster() == nullptr;
            // The search keeps a group without a master from being taken again at its second
            // member. Members that don't stand for the group are passed over, since they move with
            // it.
            if (stands && std::find(blocksTaken.begin(), blocksTaken.end(), group) == blocksTaken.end()) {
                // The group's bounds are recomputed as it is taken, because AlignUnit::Bounds
                // reads them with GetBounds and would otherwise work from whatever was last
                // computed.
                blocksTaken.push_back(group);
                (void)group->ComputeBounds();
                units.push_back(AlignUnit{object, group});
            }
            continue;
        }
        units.push_back(AlignUnit{object, nullptr});
    }
    // Leaving here, before the undo step is opened, keeps an empty selection from adding a step
    // that does nothing.
    if (units.empty())
        return false;
    // Gives the coordinate to align on: that of the named object, or of the box around all the
    // units when the name is empty or not found. Units at 10-30 and 50-100 give 10, 55 or 100 for
    // modes 1, 2 and 3.
    auto reference = [&](const VString& inName, bool inHorizontal, int inMode) {
        int low = 32767, high = -32768;
        VJsonLayoutObject* named = inName.IsEmpty() ? nullptr : fDocument->FindObject(inName);
        if (named != nullptr) {
            VLayoutNamedSelection* group = named->GetNamedSelection();
            // A master's name stands for its whole group when groups move as blocks, which matches
            // the master names that GetSelectedNames hands to the dialog.
            const Rect b = blocks && group != nullptr && group->IsSelected() && named->IsMasterOfNamedSelection()
                               ? group->ComputeBounds()
                               : named->GetBounds();
            low = inHorizontal ? b.left : b.top;
            high = inHorizontal ? b.right : b.bottom;
        } else {
            for (const AlignUnit& unit : units) {
                const Rect b = unit.Bounds();
                low = std::min<int>(low, inHorizontal ? b.left : b.top);
                high = std::max<int>(high, inHorizontal ? b.right : b.bottom);
            }
        }
        return inMode == 1 ? low : inMode == 2 ? (low + high) / 2 : high;
    };
    fDocument->StartUndoCommand(kUndoAlign);
    // The rectangles are saved before the first move; taken any later, they would bring back a
    // place already changed.
    fDocument->AddUndoCommand(new VJSONUndo_ChangeBounds(fDocument, fDocument->SaveObjSelPos()));
    for (int axis = 0; axis < 2; ++axis) {
        const bool horizontal = axis == 0;
        const int mode = horizontal ? inHorizontal : inVertical;
        const bool distribute = horizontal ? inDistributeH : inDistributeV;
        if (mode == 0)
            continue;
        // Distribution is sorted out before the range test below, because mode 4 is valid for it
        // and not for alignment.
        if (distribute) {
            DistributeUnits(units, mode, horizontal);
            continue;
        }
        if (mode < 1 || mode > 3)
            continue;
        // The target is fixed before any unit moves. Worked out inside the loop, it could shift as
        // the units change the box it is taken from.
        const int target = reference(horizontal ? inHRef : inVRef, horizontal, mode);
        for (const AlignUnit& unit : units) {
            // With a target of 10, a unit whose left edge is at 25 gets a delta of -15; one
            // already in place gets 0 and isn't written at all.
            const int delta = target - AlignKey(unit.Bounds(), mode, horizontal);
            if (delta != 0)
                unit.Move(horizontal ? delta : 0, horizontal ? 0 : delta);
        }
    }
    (void)fDocument->MakeLimits();
    DocumentChanged();
    Intf_Update();
    return true;
}

bool LayoutEditor_JSONForm::DuplicateObjects()
{
    if (fDocument == nullptr || IsLocked())
        return false;
    const bool duplicated = fDocument->DuplicateObjects(fPrefs->fKeyboardStep);
    if (duplicated)
        DocumentChanged();
    // The refresh runs even when nothing was duplicated.
    Intf_Update();
    UpdateMenusAndTools();
    return duplicated;
}

namespace {

// Clamps while the value is still 64 bits wide, so 40000 becomes 32767 and doesn't wrap round to a
// negative coordinate.
int16_t ClampedCoordinate(int64_t inValue) { return int16_t(std::clamp<int64_t>(inValue, -32768, 32767)); }

// The product is formed in 64 bits and the division cuts toward zero: at 150 percent, 15 becomes
// 22 and -15 becomes -22.
int16_t ScaledCoordinate(int inValue, int32_t inPercent)
{
    return ClampedCoordinate(int64_t(inValue) * inPercent / 100);
}

}   // namespace

bool LayoutEditor_JSONForm::DoScale()
{
    int32_t ratio = 100;
    bool pictures = false;
    // The order of the tests matters: the dialog comes last, so it doesn't open without a document
    // or on a locked form. ScaleForm makes its own checks again, the ratio's range among them.
    if (fDocument == nullptr || IsLocked() || !ScaleDelegate::Ask(ratio, pictures))
        return false;
    return ScaleForm(ratio, pictures);
}

bool LayoutEditor_JSONForm::ScaleForm(int32_t inPercent, bool inPicturesToo)
{
    constexpr VUndoLayout::UndoSTRID kUndoScale = 6;
    constexpr ::LayoutObject::ObjectProperty kAllMarkers = 84;
    if (fDocument == nullptr || IsLocked() || inPercent < ScaleDelegate::kMinRatio ||
        inPercent > ScaleDelegate::kMaxRatio)
        return false;
    // The widgets of every page keep their rectangles for the undo, beside
    // the markers.
    VUndoChangeBoundsData bounds;
    // Counts down to 0 inclusive, so page 0 is scaled along with the numbered pages: a form of two
    // pages runs through 2, 1 and 0.
    for (int page = fDocument->GetPageCount(); page >= 0; --page) {
        VJsonLayoutObjectIterator it(fDocument->GetFirstOfPage(page), false, true, false);
        for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
            bounds.fItems.emplace_back(o, o->GetBounds());
    }
    // Markers and rectangles go into one step, so a single undo brings both back. Both commands
    // are made before anything is scaled, while the old values are still in place.
    fDocument->StartUndoCommand(kUndoScale);
    (void)fDocument->GetUndoLayout().AddCmd(fDocument->CreateUndoCommand(kAllMarkers));
    (void)fDocument->GetUndoLayout().AddCmd(new VJSONUndo_ChangeBounds(fDocument, bounds));
    // Works from the saved rectangles and scales edges, not sizes, so objects that touch go on
    // touching despite the rounding. At 150 percent, 10-15 and 15-25 become 15-22 and 22-37.
    for (const auto& [object, rect] : bounds.fItems) {
        const int16_t top = ScaledCoordinate(rect.top, inPercent), left = ScaledCoordinate(rect.left, inPercent);
        // A static picture keeps its size unless the pictures are scaled
        // too: only its place follows the form.
        if (!inPicturesToo && dynamic_cast<VJsonWidgetStaticPicture*>(object) != nullptr) {
            // The far edges are the new near edges plus the old size: at 200 percent, a picture at
            // 100-140 goes to 200-240. The sum is clamped as well, so at the end of the coordinate
            // range the picture gets smaller.
            object->SetBounds(Rect{top, left, ClampedCoordinate(int64_t(top) + rect.bottom - rect.top),
                                   ClampedCoordinate(int64_t(left) + rect.right - rect.left)});
            continue;
        }
        object->SetBounds(
            Rect{top, left, ScaledCoordinate(rect.bottom, inPercent), ScaledCoordinate(rect.right, inPercent)});
    }
    // The break markers only; the others keep their places.
    VLayoutDocumentProps& props = fDocument->GetProps();
    for (int i = 0; i < props.fMarkers.GetBreakCount(); ++i)
        (void)props.fMarkers.SetBreak(i, int(int64_t(props.fMarkers.GetBreak(i)) * inPercent / 100), false, false,
                                      props.GetAccessor());
    DocumentChanged();
    SetDirty(true);
    ComputeScrollSizes();
    return true;
}

bool LayoutEditor_JSONForm::ChangeBorderStyle(int inStyle)
{
    if (fDocument == nullptr || IsLocked())
        return false;
    // The selection is gathered before any change, so the walk over the document doesn't depend on
    // what setting a property does to the objects.
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), false, true, false);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o); json != nullptr && json->IsSelected())
            selected.push_back(json);
    // The step is opened first because layouteditor_SetBorderStyle adds its records to the
    // document's undo while the loop runs.
    fDocument->StartUndoCommand(kUndoBorderStyle);
    bool changed = false;
    // The call stands on the left of the ||, so it runs for every selected object; the other way
    // round, the loop would stop setting styles after the first success.
    for (VJsonLayoutObject* object : selected)
        changed = layouteditor_SetBorderStyle(*object, inStyle, true) != 0 || changed;
    if (!changed) {
        // Nothing took the style: no step is left behind.
        (void)fDocument->GetUndoLayout().Undo(false);
        return false;
    }
    SetDirty(true);
    RedrawContent(false);
    return true;
}

bool LayoutEditor_JSONForm::AutoResizeObject(VJsonLayoutObject* inObject)
{
    if (fDocument == nullptr || inObject == nullptr || IsLocked())
        return false;
    short width = 0, height = 0;
    inObject->BestSize(width, height);
    const Rect b = inObject->GetBounds();
    // An object already at its best size returns false here and leaves no undo step.
    if (b.right - b.left == width && b.bottom - b.top == height)
        return false;
    // The step puts the selected objects' rectangles back.
    constexpr VUndoLayout::UndoSTRID kUndoAutoSize = 7;
    fDocument->StartUndoCommand(kUndoAutoSize);
    fDocument->AddUndoCommand(new VJSONUndo_ChangeBounds(fDocument, fDocument->SaveObjSelPos()));
    // The top left corner stays put and the other two edges follow. The rectangle's order is top,
    // left, bottom, right, so height goes into the third value and width into the fourth.
    inObject->SetBounds(Rect{b.top, b.left, short(b.top + height), short(b.left + width)});
    inObject->Bounds2Props();
    (void)fDocument->MakeLimits();
    DocumentChanged();
    Intf_Update();
    return true;
}

bool LayoutEditor_JSONForm::Group()
{
    // The document's Group comes last in the condition, so it isn't tried on a locked form. A
    // missing document, a lock and a refusal by the document all end in the same beep.
    if (fDocument == nullptr || IsLocked() || !fDocument->Group()) {
        VSound::Beep();
        return false;
    }
    DocumentChanged();
    Intf_Update();
    return true;
}

bool LayoutEditor_JSONForm::UnGroup()
{
    if (fDocument == nullptr || IsLocked() || !fDocument->UnGroup()) {
        VSound::Beep();
        return false;
    }
    DocumentChanged();
    Intf_Update();
    return true;
}

// ---- Pages

void LayoutEditor_JSONForm::GotoPage(int inPage)
{
    if (fDocument == nullptr)
        return;
    CancelTracking();
    // A negative number goes to page 1, while 0 is passed on as it is, since page 0 is a page in
    // its own right.
    fDocument->GotoPage(inPage < 0 ? 1 : inPage, true);
    RedrawContent(false);
    Intf_Update();
}

int16_t LayoutEditor_JSONForm::ContextualMenuSelectPage(const VPoint& inWhere)
{
    if (fDocument == nullptr)
        return 0;
    // Just returns the choice; going to the page is left to the caller.
    return ChoosePageFromMenu(int16_t(fDocument->GetCurrentPage()), int16_t(fDocument->GetPageCount()), inWhere);
}

void LayoutEditor_JSONForm::ChangePage(int inDelta)
{
    if (fDocument == nullptr)
        return;
    // The page and the page count are both noted, so a change in either one brings a refresh, and
    // a call that alters neither costs no redraw.
    const int before = fDocument->GetCurrentPage(), pages = fDocument->GetPageCount();
    fDocument->ChangePage(inDelta);
    if (fDocument->GetCurrentPage() != before || fDocument->GetPageCount() != pages) {
        RedrawContent(false);
        Intf_Update();
    }
}

bool LayoutEditor_JSONForm::ConfirmNewPage()
{
    // Without a document the answer is no, and no question is put.
    return fDocument != nullptr &&
           daccord(nullptr, CommandText(fDocument->GetDatabase(), VString(":132,1")), VString());
}

void LayoutEditor_JSONForm::RefusedChange() { VSound::Beep(); }

void LayoutEditor_JSONForm::DoPageOpened()
{
    if (fDocument == nullptr)
        return;
    // Page 0 gets a call of its own when it is shown together with another page. When it is itself
    // the current page, the call with -1 below is the only one made.
    if (fShowPage0 && fDocument->GetCurrentPage() != 0)
        fDocument->AttachLayoutObject(0);
    fDocument->AttachLayoutObject(-1);
}

void LayoutEditor_JSONForm::DoPageClosed()
{
    if (fDocument != nullptr)
        fDocument->DetachAllLayoutObject();
}

int LayoutEditor_JSONForm::InsertPage()
{
    if (fDocument == nullptr || IsLocked())
        return -1;
    // The document answers 0 for success, and other values go back to the caller unchanged. The -1
    // above stands for a missing document or a locked form.
    const int result = fDocument->InsertPage(fDocument->GetCurrentPage(), true);
    if (result == 0) {
        SetDirty(true);
        RedrawContent(false);
        Intf_Update();
    }
    return result;
}

void LayoutEditor_JSONForm::DeletePage()
{
    if (fDocument == nullptr || IsLocked())
        return;
    // The question comes after the lock test, so a locked form doesn't ask about a deletion it
    // would refuse.
    if (!daccord(nullptr, CommandText(fDocument->GetDatabase(), VString(":xliff:DelFormPage")), VString()))
        return;
    fDocument->DeletePage(fDocument->GetCurrentPage(), true);
    SetDirty(true);
    // The menus follow the new page count: with one page left, the delete command has to turn
    // grey.
    UpdateMenusAndTools();
    Intf_Update();
    RedrawContent(false);
}

// ---- Commands

bool LayoutEditor_JSONForm::Handle8ZCommand(uint32_t inCode, int inValue, int inExtra)
{
    // The other overload clears this flag for commands after which the properties need no refresh,
    // as SAVE does; for the rest, a handled command refreshes them here.
    uint8_t update = 1;
    const bool handled = Handle8ZCommand(inCode, &update, inValue, inExtra);
    if (handled && update != 0)
        UpdateProperties(true, true);
    return handled;
}

bool LayoutEditor_JSONForm::Handle8ZCommand(uint32_t inCode, uint8_t* ioUpdateProperties, int inValue, int)
{
    // False tells the caller that the command was not handled: no document, a code refused by the
    // lock, or a code the switch doesn't know. True means it was recognised, even if the operation
    // itself failed or the user said no.
    if (fDocument == nullptr)
        return false;
    // While text is edited in place, the editing commands belong to that text and not to the
    // selected objects. A command the text doesn't take carries on to the form below.
    if (fEditObject != nullptr) {
        const char* action = inCode == Code("COPY")   ? "copy"
                             : inCode == Code("CUT ") ? "cut"
                             : inCode == Code("PAST") ? "paste"
                             : inCode == Code("CLER") ? "clear"
                             : inCode == Code("SLAL") ? "selectAll"
                                                      : "";
        if (_EditInPlaceTakesCommand(action))
            return true;
    }
    const bool locked = IsLocked();
    // Codes absent from the list reach the switch even on a locked form, so a new command that
    // changes the form needs an entry in it or a lock test of its own.
    if (locked &&
        std::find(std::begin(kRefusedWhenLocked), std::end(kRefusedWhenLocked), inCode) != std::end(kRefusedWhenLocked))
        return false;
    V8ZDatabase* database = fDocument->GetDatabase();
    auto confirm = [&](const char* inKey) {
        return daccord(nullptr, CommandText(database, VString(inKey)), VString());
    };
    auto toggle = [&](bool& ioFlag, uint32_t inMark) {
        // Fits flags whose change needs no more than a redraw. The menu mark is set last, from the
        // new value.
        ioFlag = !ioFlag;
        RedrawContent(false);
        MenuCheck(inMark, ioFlag);
    };
    switch (inCode) {
        // Edit and document commands.
        case Code("CLER"):
            (void)DoClear();
            return true;
        case Code("COPY"):
            (void)DoCopy(nullptr, true);
            return true;
        case Code("CUT "):
            // Cutting on a locked form turns into a copy, which is why UpdateMenusAndTools enables
            // "CUT " without looking at the lock.
            if (locked)
                (void)DoCopy(nullptr, true);
            else
                (void)DoCut(true);
            return true;
        case Code("PAST"):
            if (locked)
                VSound::Beep();
            else
                (void)DoPaste(nullptr, true);
            return true;
        case Code("SLAL"):
            DoSelectAll(true);
            return true;
        case Code("DUPL"):
            (void)DuplicateObjects();
            return true;
        case Code("UNDO"):
        case Code("REDO"):
            // DoUndo has no lock test, so the refusal has to be made here.
            if (locked)
                VSound::Beep();
            else
                DoUndo(inCode == Code("UNDO"));
            return true;
        case Code("SAVE"):
            (void)SaveWindow(false, inValue != 1);
            if (ioUpdateProperties != nullptr)
                *ioUpdateProperties = 0;
            return true;
        case Code("REVT"):
            // A value of 1 reverts without asking. After a no, the command still counts as
            // handled.
            if (inValue == 1 || confirm(":xliff:RevertFormSavedVersion"))
                (void)RevertToSaved();
            return true;
        case Code("PRNT"):
            (void)PrintLayout();
            return true;
        case Code("PGST"): {
            V8ZPrintManager_OVAK& printing = V8ZPrintManager_OVAK::Get();
            const bool opened = printing.OpenPrinter();
            (void)printing.PrintSettingsDialog(nullptr);
            // The printer is closed just when OpenPrinter returned true, so that a false result
            // isn't followed by an unmatched close.
            if (opened)
                printing.ClosePrinter();
            return true;
        }
        // Display commands.
        case Code("fDIF"):
            toggle(fInheritedForm, inCode);
            return true;
        case Code("fDMa"):
            toggle(fMarkers, inCode);
            return true;
        case Code("fDPa"):
            toggle(fPaper, inCode);
            return true;
        case Code("fDLi"):
            ShowHideLimits();
            MenuCheck(inCode, fLimits);
            return true;
        case Code("fDML"):
            ShowHideLabels();
            MenuCheck(inCode, fMarkerLabels);
            return true;
        case Code("fDP0"):
            ShowHideMaster();
            MenuCheck(inCode, fShowPage0);
            return true;
        case Code("fDRu"):
            // ShowHideRulers flips fRulers itself, so the mark is set afterwards from the new
            // value. The toggle helper wouldn't be enough, because the content rectangle changes
            // as well.
            ShowHideRulers();
            MenuCheck(inCode, fRulers);
            return true;
        // Form commands.
        case Code("foAP"):
            // Puts the same question as ConfirmNewPage.
            if (daccord(nullptr, CommandText(database, VString(":132,1")), VString()))
                ChangePage(1000);
            return true;
        case Code("foIP"):
            if (confirm(":xliff:InsertNewPageInForm"))
                (void)InsertPage();
            return true;
        case Code("foDP"):
            DeletePage();
            return true;
        case Code("foGP"):
            // The value is the page number. Asking for the page already shown does nothing, which
            // spares a redraw and leaves any tracking alone.
            if (inValue != fDocument->GetCurrentPage())
                GotoPage(inValue);
            return true;
        case Code("foEO"): {
            // The same command enters and leaves the entry order tool. Entering drops the
            // selection; leaving goes back to the arrow and marks the form dirty.
            const bool entering = fTool != kTool_EntryOrder;
            SetCurrentTool(entering ? kTool_EntryOrder : kTool_Arrow, true);
            if (entering)
                DeselectObjects(nullptr);
            else
                SetDirty(true);
            UpdateMenusAndTools();
            RedrawContent(false);
            return true;
        }
        case Code("foFM"):
            EditFormMethod();
            return true;
        case Code("foPL"):
            if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get()) {
                // The returned state goes straight into the menu mark. The property refresh is
                // then turned off for this command.
                MenuCheck(inCode, manager->ShowHidePropertyList(fDocument));
                if (ioUpdateProperties != nullptr)
                    *ioUpdateProperties = 0;
            }
            return true;
        case Code("foFS"):
            (void)DoScale();
            return true;
        case Code("foRD"):
            DefineRuler();
            return true;
        case Code("foMG"):
            SetMagneticGrid(!GetMagneticGrid());
            MenuCheck(inCode, GetMagneticGrid());
            return true;
        // Reported as not handled, in line with UpdateMenusAndTools, which keeps this item
        // unchecked and disabled.
        case Code("foVL"):
            return false;
        // Object commands.
        case Code("oAlL"):
            (void)AlignObjects(1, false, VString(), 0, false, VString());
            return true;
        // In this group of commands, 0 leaves an axis alone, and the empty names align on the box
        // around the whole selection. Right alignment is thus mode 3 on the horizontal axis,
        // against the rightmost edge.
        case Code("oAlR"):
            (void)AlignObjects(3, false, VString(), 0, false, VString());
            return true;
        case Code("oAlT"):
            (void)AlignObjects(0, false, VString(), 1, false, VString());
            return true;
        case Code("oAlB"):
            (void)AlignObjects(0, false, VString(), 3, false, VString());
            return true;
        case Code("oCeH"):
            (void)AlignObjects(2, false, VString(), 0, false, VString());
            return true;
        case Code("oCeV"):
            (void)AlignObjects(0, false, VString(), 2, false, VString());
            return true;
        // Mode 2 spaces the centres evenly, not the gaps between edges; equal gaps need mode 4,
        // which these two commands don't pass.
        case Code("oDiH"):
            (void)AlignObjects(2, true, VString(), 0, false, VString());
            return true;
        case Code("oDiV"):
            (void)AlignObjects(0, false, VString(), 2, true, VString());
            return true;
        case Code("oAli"):
            AlignDelegate_JSONForm::Align(*this);
            return true;
        case Code("oGrp"):
            (void)Group();
            return true;
        case Code("oUng"):
            (void)UnGroup();
            return true;
        case Code("oCon"):
        case Code("oDis"):
        case Code("oDMx"):
        case Code("oClT"):
            return true;
        case Code("oMvF"):
        case Code("oMvB"):
        case Code("oUOL"):
        case Code("oDOL"): {
            // The document says whether the order really changed, and DocumentChanged runs just in
            // that case; the menus are refreshed either way.
            const bool moved = inCode == Code("oMvF")   ? fDocument->MoveToFront()
                               : inCode == Code("oMvB") ? fDocument->MoveToBack()
                               : inCode == Code("oUOL") ? fDocument->UpOneLevel()
                                                        : fDocument->BackOneLevel();
            if (moved)
                DocumentChanged();
            UpdateMenusAndTools();
            return true;
        }
        case Code("oDMy"):
            DuplicateMany(0);
            return true;
        case Code("oIVN"):
            (void)RenameVariables();
            return true;
        case Code("oMet"):
            // The cast gives the null pointer a type, which settles the overload that is called.
            EditScript(static_cast<VJsonLayoutObject*>(nullptr));   // the selection's methods
            return true;
        case Code("oClM"):
            ClearScripts(false);
            return true;
        case Code("oSFt"):
        case Code("oSRs"):
        case Code("oSNm"):
            fDocument->SetVarDrawingMode(inCode == Code("oSFt") ? 0 : inCode == Code("oSRs") ? 1 : 2);
            RedrawContent(false);
            return true;
        default:
            return false;
    }
}

bool LayoutEditor_JSONForm::HandleMenuCommandID(const VString& inItemID, uint8_t* ioUpdateProperties)
{
    // The item runs through Handle8ZCommand, so the lock rule and the in-place text apply to the
    // context menu exactly as they do to the menu bar. An id that isn't in the table does nothing
    // and returns true.
    for (const MenuItemCommand& item : kMenuItems)
        if (inItemID.EqualToString(VString(item.fItem), true))
            return Handle8ZCommand(item.fCode, ioUpdateProperties, 0, 0);
    return true;
}

// ---- Menu state

void LayoutEditor_JSONForm::UpdateMenusAndTools()
{
    // Without a document the menus keep their last state.
    if (fDocument == nullptr)
        return;
    if (fHost != nullptr)
        fHost->UpdateWindowDirtyState(fDocument->IsDirty());
    const bool locked = IsLocked();
    const int selected = fDocument->CountSelectedObjects();
    // Counts objects that can have a script, whether or not they have one; the count decides on
    // the two method commands further down.
    int methods = 0;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o); json != nullptr && json->IsScriptable())
            ++methods;
    const bool edit = !locked && selected > 0;
    MenuEnable(Code("CLER"), edit);
    // Cut stays available on a locked form because the command then copies.
    MenuEnable(Code("CUT "), selected > 0);
    MenuEnable(Code("COPY"), selected > 0);
    MenuEnable(Code("PAST"), !locked && CanPaste(nullptr));
    MenuEnable(Code("DUPL"), edit);
    MenuEnable(Code("UNDO"), !locked && fDocument->CanUndo());
    MenuEnable(Code("REDO"), !locked && fDocument->CanRedo());
    // The titles are set even when the items are disabled, so an empty history shows the bare verb
    // instead of the last step's name.
    MenuTitle(Code("UNDO"), GetUndoTitle(false));
    MenuTitle(Code("REDO"), GetUndoTitle(true));
    MenuEnable(Code("SAVE"), fDocument->IsDirty() && !locked);
    MenuCheck(Code("foMG"), GetMagneticGrid());
    MenuCheck(Code("foPL"),
              VFormEditorMgr_JSON::Get() != nullptr && VFormEditorMgr_JSON::Get()->GetPropertyList() != nullptr);
    MenuCheck(Code("foVL"), false);
    MenuEnable(Code("foVL"), false);
    MenuEnable(Code("foFM"), !locked);
    MenuEnable(Code("foRF"), fHost != nullptr);
    MenuEnable(Code("foIP"), !locked);
    MenuEnable(Code("foRD"), !locked);
    MenuEnable(Code("foFS"), !locked);
    // Page 0 can't be deleted, nor can the last numbered page: a form of two pages allows it on
    // page 1 or 2, a form of one page doesn't.
    MenuEnable(Code("foDP"), !locked && fDocument->GetCurrentPage() > 0 && fDocument->GetPageCount() > 1);
    MenuCheck(Code("foEO"), fTool == kTool_EntryOrder);
    MenuCheck(Code("fDIF"), fInheritedForm);
    MenuCheck(Code("fDLi"), fLimits);
    MenuCheck(Code("fDML"), fMarkerLabels);
    MenuCheck(Code("fDMa"), fMarkers);
    MenuCheck(Code("fDP0"), fShowPage0);
    MenuCheck(Code("fDPa"), fPaper);
    MenuCheck(Code("fDRu"), fRulers);
    MenuEnable(Code("oMvF"), edit);
    MenuEnable(Code("oMvB"), edit);
    MenuEnable(Code("oUOL"), edit);
    MenuEnable(Code("oDOL"), edit);
    MenuEnable(Code("oGrp"), !locked && selected > 1);
    MenuEnable(Code("oUng"), edit);
    MenuEnable(Code("oDMy"), edit);
    MenuEnable(Code("oIVN"), edit);
    MenuEnable(Code("oMet"), !locked && methods > 0);
    MenuEnable(Code("oClM"), !locked && methods > 0);
    // One object alone would be aligned on its own box and stay where it is, so at least two are
    // needed.
    for (uint32_t code : {Code("oAlL"), Code("oAlR"), Code("oAlT"), Code("oAlB"), Code("oCeV"), Code("oCeH")})
        MenuEnable(code, !locked && selected > 1);
    // Matches DistributeUnits, which does nothing with fewer than three units.
    MenuEnable(Code("oDiV"), !locked && selected > 2);
    MenuEnable(Code("oDiH"), !locked && selected > 2);
    MenuEnable(Code("oAli"), !locked && selected > 1);
    MenuEnable(Code("oClT"), false);
    // Comes last, when all the states, marks and titles above are set, so the bar is updated once
    // for the whole batch.
    if (MenuServices().fUpdateMenuBar != nullptr)
        MenuServices().fUpdateMenuBar();
}

}   // namespace ovak
