// The binary form editor's commands: the application's menu commands by
// their four-character codes (with the rule that refuses editing commands
// on a locked form), the context-menu item ids, the display pop-up, undo
// and redo, methods, and the arrangement, order and page operations the
// commands run.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/VPictureValue.h"
#include "pictures/VPictureLibrary.h"
#include "pictures/V8ZPictureManager.h"
#include "database/V8ZDatabase.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "formeditor/layout/detail/LayoutEditorUndo.h"
#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
#include "formeditor/layoutDialogs/detail/RenameVariablesDelegate.h"
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/layoutDialogs/detail/ScaleDelegate.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/shared/detail/VPagesMenu.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Turns menu items and four-character codes into operations on the open form. A context-menu item
// id is looked up in a table and becomes a code; the code then meets the locked-form test and one
// switch, which calls the editor method that does the work. The methods share the document
// pointer, which may be null and is tested before use. AlignObjects, AutoResizeObject, ScaleForm
// and RenameVariables open an undo command before they touch an object, and also bump the geometry
// stamp, mark the document dirty and repaint. Dialogs and questions come before the change, so a
// cancelled one leaves the form as it was.
constexpr OsType kLyco_RefusedWhenLocked[] = {
    FourCC("REVT"), FourCC("SAVE"), FourCC("foAP"), FourCC("foDP"), FourCC("foEO"), FourCC("foFS"), FourCC("foIP"),
    FourCC("foMG"), FourCC("foPL"), FourCC("foRD"), FourCC("foVL"), FourCC("oAlB"), FourCC("oAlL"), FourCC("oAlR"),
    FourCC("oAlT"), FourCC("oAli"), FourCC("oCeH"), FourCC("oCeV"), FourCC("oClM"), FourCC("oClT"), FourCC("oCon"),
    FourCC("oDiH"), FourCC("oDiV"), FourCC("oDis"), FourCC("oDMx"), FourCC("oDMy"), FourCC("oGrp"), FourCC("oIVN"),
    FourCC("oMet"), FourCC("oMvB"), FourCC("oMvF"), FourCC("oUOL"), FourCC("oUng"),
};
// The size is written out so that a code added to or dropped from the list fails to compile until
// this number is changed too.
static_assert(std::size(kLyco_RefusedWhenLocked) == 33);

// Pairs a context-menu item id with the code of the matching menu command, so that both ways in
// share the same locked-form test and the same case of the switch.
struct lyco_MenuItem {
    const char* fItem;
    OsType fCode;
};
constexpr lyco_MenuItem kLyco_MenuItems[] = {
    {"layouteditorCut", FourCC("CUT ")},           {"layouteditorCopy", FourCC("COPY")},
    {"layouteditorPaste", FourCC("PAST")},         {"layouteditorUndo", FourCC("UNDO")},
    {"layouteditorRedo", FourCC("REDO")},          {"layouteditorInheritedForm", FourCC("fDIF")},
    {"layouteditorPage0", FourCC("fDP0")},         {"layouteditorPaper", FourCC("fDPa")},
    {"layouteditorRulers", FourCC("fDRu")},        {"layouteditorMarkers", FourCC("fDMa")},
    {"layouteditorMarkersLabels", FourCC("fDML")}, {"layouteditorLimits", FourCC("fDLi")},
    {"layouteditorLeft", FourCC("oAlL")},          {"layouteditorRight", FourCC("oAlR")},
    {"layouteditorTop", FourCC("oAlT")},           {"layouteditorBottom", FourCC("oAlB")},
    {"layouteditorCenterH", FourCC("oCeH")},       {"layouteditorCenterV", FourCC("oCeV")},
    {"layouteditorDistributeV", FourCC("oDiV")},   {"layouteditorDistributeH", FourCC("oDiH")},
    {"layouteditorAlignment", FourCC("oAli")},
};
static_assert(std::size(kLyco_MenuItems) == 21);

// The undo id under which AlignObjects records its change; automatic sizing uses 7 and scaling
// uses 6.
constexpr VUndoLayout::UndoSTRID kLyco_UndoAlign = 8;

// The align dialog's view of a binary form editor.
class lyco_AlignClient : public IAlignClient {
public:
    // Keeps a reference only, so the editor must outlive the client. The oAli command builds the
    // client on the stack for the length of one dialog.
    explicit lyco_AlignClient(LayoutEditor& inEditor) : fEditor(inEditor) {}
    // Lists the names in the object order of the current page. Objects with equal names each give
    // an entry, and without a document the list is empty.
    std::vector<VString> GetSelectedNames(std::vector<VString>& outMasters) const override
    {
        outMasters.clear();   // every entry is an object of its own
        std::vector<VString> names;
        if (VIFFLayoutContent* document = fEditor.GetDocument())
            for (::LayoutObject* o = document->GetFirstObject(document->GetCurrentPage()); o != nullptr;
                 o = o->GetNextObject())
                if (o->IsSelected())
                    names.push_back(o->GetName());
        return names;
    }
    void AlignSelection(int16_t inHMode, bool inHDistribute, int16_t inVMode, bool inVDistribute,
                        const VString& inReference) override
    {
        // An empty name becomes a null pointer, which AlignObjects takes as "no reference object":
        // it then aligns to the extent of the selection itself. The same name serves both axes.
        const VString* reference = inReference.IsEmpty() ? nullptr : &inReference;
        fEditor.AlignObjects(inHMode, inHDistribute, reference, inVMode, inVDistribute, reference);
    }
    void UndoAlignment() override
    {
        // The lock is tested here because DoUndo itself does not look at it.
        if (fEditor.GetDocument() != nullptr && fEditor.IsUnlocked())
            fEditor.DoUndo(true);
    }

private:
    LayoutEditor& fEditor;
};

// The layer palette is shown (every binary form editor's setting).
bool gShowTools = false;

// The service that sets a check mark is optional: when none is installed the call does nothing, so
// the commands work without a menu behind them.
void lyco_MenuCheck(OsType inCode, bool inChecked)
{
    if (const auto set = formeditor_GetMenuServices().fSetChecked)
        set(inCode, inChecked);
}

}   // namespace

// The text of a localization key of the application's resources (the key
// itself when none has it). The binary form windows ask with it too.
VString lyco_KeyText(V8ZDatabase* inDatabase, const char* inKey)
{
    // The database's own manager is asked before the application's, so a text found in the
    // database wins. An answer equal to the key counts as not found, and the search goes on to the
    // next manager.
    VString text;
    const VString key(inKey);
    V8ZLocalizationManager* managers[] = {inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr,
                                          GetApplicationLocalizationManager()};
    for (V8ZLocalizationManager* manager : managers)
        if (manager != nullptr && manager->LocalizeString(key, nullptr, nullptr, text) && text != key)
            return text;
    // Skips the seven characters of the prefix, so ":xliff:DelFormPage" falls back to
    // "DelFormPage". The key must therefore begin with that prefix; nothing here checks it.
    return VString(inKey + 7);   // past ":xliff:"
}

namespace {

// The key of an object for one axis and mode: its low edge, its centre
// rounded down, its high edge; mode 4 (equal gaps) its low edge.
int16_t lyco_Key(const Rect& inBounds, int inMode, bool inHorizontal)
{
    // The sums are done in int, because two 16-bit edges added together can leave the 16-bit
    // range.
    const int low = inHorizontal ? inBounds.left : inBounds.top;
    const int high = inHorizontal ? inBounds.right : inBounds.bottom;
    switch (inMode) {
        case 2: {
            const int sum = low + high;
            // Integer division in C++ rounds toward zero, so a negative sum is lowered by one
            // first to round down as well. Edges 2 and 5 give 7 / 2 = 3; edges -5 and 2 give (-3 -
            // 1) / 2 = -2, not -1. Centres thus round the same way on both sides of the origin.
            return int16_t(sum >= 0 ? sum / 2 : (sum - 1) / 2);
        }
        case 3:
            return int16_t(high);
        // Modes 1 and 4 both land here, as does a value outside 1 to 4.
        default:
            return int16_t(low);
    }
}

// Moves both edges of one axis by the same amount, so the object keeps its size and its place on
// the other axis. The delta must leave both edges within the 16-bit range of a Rect.
void lyco_Shift(::LayoutObject* ioObject, int inDelta, bool inHorizontal)
{
    Rect r = ioObject->GetBounds();
    if (inHorizontal) {
        r.left = int16_t(r.left + inDelta);
        r.right = int16_t(r.right + inDelta);
    } else {
        r.top = int16_t(r.top + inDelta);
        r.bottom = int16_t(r.bottom + inDelta);
    }
    ioObject->SetBounds(r);
}

// An object with the position it is sorted and spaced by. The key is a snapshot of the bounds, so
// it has to be taken again if the object moves before lyco_Distribute runs.
struct lyco_AlignEntry {
    int16_t fKey;
    ::LayoutObject* fObject;
};

// Spreads the objects of one axis: the first of the sorted list stays, the
// others take integer steps with the remainders on the last gaps.
void lyco_Distribute(std::vector<lyco_AlignEntry> ioList, int inMode, bool inHorizontal, int inMinLow, int inMaxHigh,
                     int inSizes)
{
    // The outer two objects define the span, so with fewer than three there is nothing between
    // them to space out. The return also keeps front() and back() below from meeting an empty
    // list.
    if (ioList.size() < 3)
        return;
    // The sort is stable so that objects with equal keys keep the order in which they were
    // collected. The list was passed by value, so the caller's own order is not disturbed.
    std::stable_sort(ioList.begin(), ioList.end(),
                     [](const lyco_AlignEntry& inA, const lyco_AlignEntry& inB) { return inA.fKey < inB.fKey; });
    int running = 0, remaining = 0;
    if (inMode == 4) {
        // The free space is the whole extent less the objects' own sizes. Widths 10, 20 and 10
        // spread over 0 to 61 leave 21 for two gaps, which become 10 and 11. When the objects
        // overlap more than they leave free, the value is negative and the overlap is shared out
        // in the same way.
        remaining = (inMaxHigh - inMinLow) - inSizes;
        const Rect first = ioList.front().fObject->GetBounds();
        // For equal gaps the running position is the high edge of the object placed last, since
        // the next gap begins there.
        running = inHorizontal ? first.right : first.bottom;
    } else {
        // In the other modes the keys themselves are spaced evenly, whatever the sizes: the
        // running position is a key, and the span runs from the first key to the last.
        running = ioList.front().fKey;
        remaining = ioList.back().fKey - ioList.front().fKey;
    }
    int gaps = int(ioList.size()) - 1;
    // The gap count falls with each object and is 1 for the last one, so the division below never
    // meets zero and the last step takes all that remains.
    for (size_t i = 1; i < ioList.size(); ++i, --gaps) {
        // The step is worked out anew from what is left, which pushes the remainder to the end. A
        // span of 11 over three gaps gives 11 / 3 = 3, then 8 / 2 = 4, then 4 / 1 = 4, and the
        // last object stays where it was.
        const int step = remaining / gaps;
        ::LayoutObject* object = ioList[i].fObject;
        const Rect b = object->GetBounds();
        if (inMode == 4) {
            const int delta = running + step - (inHorizontal ? b.left : b.top);
            lyco_Shift(object, delta, inHorizontal);
            // The bounds are read back after the move, so the next gap is measured from where the
            // object really ended up.
            const Rect moved = object->GetBounds();
            running = inHorizontal ? moved.right : moved.bottom;
        } else {
            running += step;
            // The shift is the difference between the wanted key and the present one. That makes
            // the same line serve low edges, centres and high edges.
            lyco_Shift(object, running - lyco_Key(b, inMode, inHorizontal), inHorizontal);
        }
        remaining -= step;
    }
}

}   // namespace

// ---- Arrangement

void LayoutEditor::AlignObjects(int16_t inHMode, bool inHDistribute, const VString* inHRef, int16_t inVMode,
                                bool inVDistribute, const VString* inVRef)
{
    // Each axis has a mode: 0 leaves it alone, 1 is the low edge, 2 the centre, 3 the high edge,
    // and 4 means equal gaps when distributing.
    if (fDocument == nullptr)
        return;
    // An empty name counts as no reference at all, just like a null pointer.
    const bool hasHRef = inHRef != nullptr && !inHRef->IsEmpty();
    const bool hasVRef = inVRef != nullptr && !inVRef->IsEmpty();
    // A named reference switches distribution off for its axis: the objects line up with the
    // reference instead of being spread between the outer two.
    const bool hDistribute = inHDistribute && !hasHRef, vDistribute = inVDistribute && !hasVRef;
    std::vector<::LayoutObject*> selected;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, false, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        selected.push_back(o);
    // The reference rectangle, shared by both axes.
    Rect reference{32767, 32767, 0, 0};
    std::vector<lyco_AlignEntry> hList, vList;
    int hMin = 32767, hMax = -32768, hSizes = 0, vMin = 32767, vMax = -32768, vSizes = 0;
    // The measuring pass is needed only when an active axis has no named reference; otherwise the
    // bounds come from the named object.
    if ((inHMode != 0 && !hasHRef) || (inVMode != 0 && !hasVRef))
        for (::LayoutObject* o : selected) {
            const Rect b = o->GetBounds();
            // An axis that distributes collects sort keys and its total extent, an axis that
            // aligns grows the reference rectangle instead, and an axis with a named reference
            // collects nothing.
            if (hDistribute) {
                hList.push_back({lyco_Key(b, inHMode, true), o});
                hMin = std::min<int>(hMin, b.left);
                hMax = std::max<int>(hMax, b.right);
                // The sum of the sizes matters only to mode 4, where it is taken off the extent to
                // find the free space.
                hSizes += b.right - b.left;
            } else if (!hasHRef) {
                reference.left = std::min(reference.left, b.left);
                reference.right = std::max(reference.right, b.right);
            }
            if (vDistribute) {
                vList.push_back({lyco_Key(b, inVMode, false), o});
                vMin = std::min<int>(vMin, b.top);
                vMax = std::max<int>(vMax, b.bottom);
                vSizes += b.bottom - b.top;
            } else if (!hasVRef) {
                reference.top = std::min(reference.top, b.top);
                reference.bottom = std::max(reference.bottom, b.bottom);
            }
        }
    // The undo command has to be opened before the first SetBounds below, so that it covers the
    // whole arrangement as one step.
    fDocument->StartUndoCommand(kLyco_UndoAlign);
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    // Finds an object of the current page by name. When several share the name, the first one in
    // iteration order is taken.
    auto named = [&](const VString& inName) -> ::LayoutObject* {
        for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), false, true, true);
             ::LayoutObject* o = it.GetCurrent(); it.Advance())
            if (o->GetName().EqualToString(inName, true))
                return o;
        return nullptr;
    };
    auto alignAxis = [&](bool inHorizontal, int inMode, const VString* inRef, bool inHasRef) {
        // A named object replaces the whole shared rectangle, not just one axis. A vertical pass
        // without a reference of its own therefore aligns to the object named for the horizontal
        // one.
        if (inHasRef)
            if (::LayoutObject* o = named(*inRef))
                reference = o->GetBounds();
        // The target is the reference's key for the same mode. With mode 3 and a reference whose
        // right edge is 200, an object ending at 150 is shifted by 50.
        const int target = lyco_Key(reference, inMode, inHorizontal);
        for (::LayoutObject* o : selected) {
            // Only modes 1 to 3 name an edge or centre to line up with; with another mode the
            // objects are given back their present bounds and stay in place.
            if (inMode >= 1 && inMode <= 3)
                lyco_Shift(o, target - lyco_Key(o->GetBounds(), inMode, inHorizontal), inHorizontal);
            else
                o->SetBounds(o->GetBounds());
        }
    };
    // The horizontal axis goes first and the vertical one works on the result. Both belong to the
    // same undo command.
    if (inHMode != 0) {
        if (hDistribute)
            lyco_Distribute(hList, inHMode, true, hMin, hMax, hSizes);
        else
            alignAxis(true, inHMode, inHRef, hasHRef);
    }
    if (inVMode != 0) {
        if (vDistribute) {
            // The keys follow the horizontal pass.
            for (lyco_AlignEntry& entry : vList)
                entry.fKey = lyco_Key(entry.fObject->GetBounds(), inVMode, false);
            // Only the keys were refreshed. The extent and the sizes come from the measuring pass,
            // which still holds because the horizontal shifts leave top and bottom alone.
            lyco_Distribute(vList, inVMode, false, vMin, vMax, vSizes);
        } else {
            alignAxis(false, inVMode, inVRef, hasVRef);
        }
    }
    // The groups are refitted once all their members have moved; doing it inside the passes would
    // fit them around half-moved contents. An object outside a group has no parent.
    for (::LayoutObject* o : selected)
        if (o->GetParent() != nullptr)
            o->GetParent()->UpdateGroupBounds();
    RedrawContent();
}

::GroupObject* LayoutEditor::Group()
{
    if (fDocument == nullptr)
        return nullptr;
    // The menu status is worked out again under a new stamp at the moment of the command, so the
    // test below goes by the page's objects as they are now and not by the last menu update.
    fMenuStatus.stamp = 0;
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    if (!fMenuStatus.group) {
        VSound::Beep();
        return nullptr;
    }
    ::GroupObject* group = fDocument->Group();
    RedrawContent();
    UpdateMenusAndTools();
    return group;
}

// Guarded like Group, by the status recomputed on the spot: a selection that cannot be ungrouped
// gets a beep and the document is not touched.
void LayoutEditor::UnGroup()
{
    if (fDocument == nullptr)
        return;
    fMenuStatus.stamp = 0;
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    if (!fMenuStatus.ungroup) {
        VSound::Beep();
        return;
    }
    fDocument->UnGroup();
    RedrawContent();
    UpdateMenusAndTools();
}

// Returns the document's link serial after linking, or 0 when there is no document or the fresh
// menu status refuses the link.
int32_t LayoutEditor::Link()
{
    if (fDocument == nullptr)
        return 0;
    fMenuStatus.stamp = 0;
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    if (!fMenuStatus.link) {
        VSound::Beep();
        return 0;
    }
    fDocument->Link();
    RedrawContent();
    return fDocument->GetLinkSerial();
}

void LayoutEditor::UnLink()
{
    if (fDocument == nullptr)
        return;
    fMenuStatus.stamp = 0;
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    if (!fMenuStatus.unlink) {
        VSound::Beep();
        return;
    }
    fDocument->UnLink();
    RedrawContent();
}

// The document reports whether the order really changed, and the content is redrawn only then. The
// menus and tools are refreshed either way. The next three methods work alike.
void LayoutEditor::MoveToFront()
{
    if (fDocument != nullptr && fDocument->MoveToFront())
        RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::MoveToBack()
{
    if (fDocument != nullptr && fDocument->MoveToBack())
        RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::UpOneLevel()
{
    if (fDocument != nullptr && fDocument->UpOneLevel())
        RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::BackOneLevel()
{
    if (fDocument != nullptr && fDocument->BackOneLevel())
        RedrawContent();
    UpdateMenusAndTools();
}

// ---- Layers and size

void LayoutEditor::DeselectObjectsInLayer(uint8_t inLayer)
{
    // Layers run from 0 to 9. The parameter is unsigned, so only the upper end needs a test.
    if (fDocument == nullptr || inLayer > 9)
        return;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, false, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        if (o->GetLayer() == inLayer)
            o->DeselectObject();
}

// Objects already in the layer are passed over, so a command that moves nothing neither marks the
// form dirty nor refreshes the menus. An object that does move is invalidated on its own, without
// a full redraw.
void LayoutEditor::SendSelectionToLayer(int inLayer)
{
    if (fDocument == nullptr || inLayer < 0 || inLayer > 9)
        return;
    bool moved = false;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, false, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        if (o->GetLayer() != inLayer) {
            o->SetLayer(inLayer);
            InvalObject(o, 0);
            moved = true;
        }
    if (!moved)
        return;
    fDocument->SetDirty(true);
    UpdateMenusAndTools();
}

// The layer number goes to the document unchecked by this method; a false answer from there means
// there is nothing to redraw.
void LayoutEditor::SelectAllInLayer(int inLayer)
{
    if (fDocument == nullptr || !fDocument->SelectAllInLayer(inLayer))
        return;
    RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::SetActiveLayer(int inLayer)
{
    if (fDocument == nullptr || inLayer < 0 || inLayer > 9)
        return;
    // The header keeps the layer in one byte; the range test above makes the narrowing lossless.
    fDocument->GetHeader().activeLayer = uint8_t(inLayer);
}

void LayoutEditor::LayerPaletteChanged()
{
    // The palette applies its state to the objects and reports whether that calls for a repaint; a
    // false answer ends the work here.
    if (!LayerPalette::UpdateLayerObjects(this))
        return;
    RedrawContent();
    UpdateMenusAndTools();
}

// Resizes one object to the size its content asks for, keeping its top left corner. Both ways out
// that change nothing, no best size and a size that already fits, come before the undo command is
// opened, so they leave no empty undo step.
void LayoutEditor::AutoResizeObject(::LayoutObject* inObject)
{
    constexpr VUndoLayout::UndoSTRID kUndoAutoSize = 7;
    if (fDocument == nullptr || inObject == nullptr || !IsUnlocked())
        return;
    int16_t width = 0, height = 0;
    if (auto* subform = dynamic_cast<SubformObject*>(inObject)) {
        // The size that shows its inner form.
        width = std::abs(subform->GetWidth());
        // BestSize gets the present size as its starting values and changes them in place. They
        // are made positive first, since reversed bounds would give a negative width or height.
        height = std::abs(subform->GetHeight());
        subform->BestSize(*fDocument, width, height);
    } else {
        // Picture buttons and pop-ups size to the library picture their
        // format names.
        ovak::VPicture picture;
        // A negative id means that the object names no library picture, and then no picture
        // manager is retained at all.
        const int32_t pictureID = LibraryPictureOf(*inObject);
        VRefPtr<V8ZPictureManager> pictures =
            pictureID >= 0 ? AdoptRef(V8ZPictureManager::RetainManager(fDocument->GetDatabase())) : nullptr;
        // The manager, its library and the picture may each be absent; in that case the size is
        // worked out without a picture.
        const bool hasPicture = pictures && pictures->GetPictureLibrary() != nullptr &&
                                pictures->GetPictureLibrary()->GetPicture(pictureID, picture);
        // A false answer means that this object has no size of its own to offer, and it is left as
        // it is.
        if (!VIFFLayoutContent::BestSizeOf(*inObject, width, height, hasPicture ? &picture : nullptr))
            return;
    }
    const Rect b = inObject->GetBounds();
    // Bounds may be stored with their edges reversed, so they are put in order first. Top 50, left
    // 10, bottom 20 and right 90 become 20, 10, 50 and 90, that is 80 wide and 30 high, which can
    // then be compared with the wanted size.
    const Rect r{std::min(b.top, b.bottom), std::min(b.left, b.right), std::max(b.top, b.bottom),
                 std::max(b.left, b.right)};
    if (r.right - r.left == width && r.bottom - r.top == height)
        return;
    fDocument->StartUndoCommand(kUndoAutoSize);
    const Rect sized{r.top, r.left, int16_t(r.top + height), int16_t(r.left + width)};
    inObject->SetBounds(sized);
    // The group around the object follows its new size; without this its bounds would still
    // describe the old one.
    if (inObject->GetParent() != nullptr)
        inObject->GetParent()->UpdateGroupBounds();
    // The old and the new bounds together, with room for knobs and badges.
    UpdateContentInBitMapWithMargins(
        Rect{r.top, r.left, std::max(r.bottom, sized.bottom), std::max(r.right, sized.right)}, true, false);
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
}

namespace {

// Scales one coordinate by a percentage. The product is formed in 64 bits so that it cannot
// overflow, the division rounds toward zero, and the result is held to the 16-bit range: 33 at 50
// percent gives 16, -33 gives -16, and 30000 at 200 percent gives 32767.
int16_t lyco_Scaled(int inValue, int32_t inPercent)
{
    return int16_t(std::clamp<int64_t>(int64_t(inValue) * inPercent / 100, -32768, 32767));
}

}   // namespace

bool LayoutEditor::DoScale()
{
    int32_t ratio = 100;
    bool pictures = false;
    // The order of the tests matters: the dialog is put up last, so it is not shown for a missing
    // or locked form. False also covers a dialog that was not accepted.
    if (fDocument == nullptr || !IsUnlocked() || !ScaleDelegate::Ask(ratio, pictures))
        return false;
    return ScaleForm(ratio, pictures);
}

bool LayoutEditor::ScaleForm(int32_t inPercent, bool inPicturesToo)
{
    constexpr VUndoLayout::UndoSTRID kUndoScale = 6;
    // The limits are tested here as well as offered by the dialog, because ScaleForm takes its
    // percentage as a plain argument and may be called without it.
    if (fDocument == nullptr || !IsUnlocked() || inPercent < ScaleDelegate::kMinRatio ||
        inPercent > ScaleDelegate::kMaxRatio)
        return false;
    // The in-place edit is closed before the undo command opens, so that no text is still being
    // edited in an object while its bounds change.
    CloseEdit(true);
    fDocument->StartUndoCommand(kUndoScale);
    // The markers are not always part of the packed form: their own record.
    (void)fDocument->GetUndo().AddCmd(new VUndoChangeTaquet(fDocument));
    // Page 0 is scaled with the others. The counter is signed, which lets the loop end by falling
    // below zero.
    for (int16_t page = fDocument->GetLastPage(); page >= 0; --page)
        for (::LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, true);
             ::LayoutObject* o = it.GetCurrent(); it.Advance()) {
            if (o->IsGroup())
                continue;   // a group follows its members
            // Image objects scale themselves, because the caller's choice whether pictures are
            // scaled too has to reach them.
            if (auto* image = dynamic_cast<ImageObject*>(o)) {
                image->ScaleObj(int(inPercent), inPicturesToo);
                continue;
            }
            const Rect& b = o->GetBounds();
            // Each edge is scaled on its own rather than the position and the size, so edges that
            // coincided still do. At 75 percent an object from 10 to 33 becomes 7 to 24, and a
            // neighbour that began at 33 also begins at 24.
            o->SetBounds(Rect{lyco_Scaled(b.top, inPercent), lyco_Scaled(b.left, inPercent),
                              lyco_Scaled(b.bottom, inPercent), lyco_Scaled(b.right, inPercent)});
            // A list box's columns keep their share of its width.
            if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
                grid->ScaleColumns(int16_t(inPercent));
        }
    // Groups get a second walk over all pages because their bounds are derived from members, which
    // must have been scaled first.
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page)
        for (::LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, true);
             ::LayoutObject* o = it.GetCurrent(); it.Advance())
            if (o->IsGroup())
                o->UpdateGroupBounds();
    // The footer, header, body and break markers, saturated to 0..32767
    // (the extra headers keep their places).
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    // The last index is the break count plus 2, capped at 12. With 3 breaks the loop covers
    // indices 5 down to 0.
    for (int i = std::min<int>(props.breakCount + 2, 12); i >= 0; --i) {
        int16_t& line = props.lineArray[size_t(i)];
        line = int16_t(std::clamp<int64_t>(int64_t(line) * inPercent / 100, 0, 32767));
    }
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    RedrawContent();
    return true;
}

namespace {

// The variable name of an object that shows a variable, for reading and
// writing: a variable object's or a frame's.
bool lyco_GetVariable(::LayoutObject* inObject, VString& outName)
{
    // On false the output name is left as it was. The two kinds of object are tested in the same
    // order as in lyco_SetVariable, so a name is read from and written back to the same place; a
    // kind added to one function must be added to the other.
    if (auto* var = dynamic_cast<VarObject*>(inObject)) {
        outName = var->fVariable;
        return true;
    }
    if (auto* frame = dynamic_cast<VLayoutFrame*>(inObject)) {
        outName = frame->GetVarName();
        return true;
    }
    return false;
}

// An object that is neither kind is silently left alone; RenameVariables passes only those that
// lyco_GetVariable accepted.
void lyco_SetVariable(::LayoutObject* inObject, const VString& inName)
{
    if (auto* var = dynamic_cast<VarObject*>(inObject))
        var->fVariable = inName;
    else if (auto* frame = dynamic_cast<VLayoutFrame*>(inObject))
        frame->SetVariableName(inName, 10);
}

}   // namespace

// Appends a number to the variable name of each suitable selected object on the current page.
// False means there was nothing to rename; a cancelled dialog still returns true, because the
// command itself applied.
bool LayoutEditor::RenameVariables()
{
    constexpr ::LayoutObject::ObjectProperty kVariableName = 241;
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    // The objects are collected before the dialog is shown, so it does not appear for a selection
    // without variables. Here the name is only a scratch value for the test.
    std::vector<::LayoutObject*> named;
    VString name;
    for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        if (auto* editable = dynamic_cast<EditableObject*>(o); editable != nullptr && o->IsSelected() &&
                                                               editable->CanHandleProperty(kVariableName) == 1 &&
                                                               lyco_GetVariable(o, name))
            named.push_back(o);
    if (named.empty())
        return false;
    int16_t first = 1, increment = 1;
    if (!RenameVariablesDelegate::Ask(first, increment))
        return true;
    // Closing the in-place edit comes before the loop, which reads each name again instead of
    // relying on what the collecting pass saw.
    CloseEdit(true);
    fDocument->StartUndoCommand(0);
    for (size_t k = 0; k < named.size(); ++k) {
        (void)lyco_GetVariable(named[k], name);
        // The number follows from the object's position in the collected list, which is the page's
        // object order. The existing name is kept in front of it: "Price" with the number 5
        // becomes "Price5".
        const int32_t number = RenameVariablesDelegate::NumberOf(first, increment, int(k));
        name.AppendString(VString(std::to_string(number).c_str()));
        lyco_SetVariable(named[k], name);
        InvalObject(named[k], 0);
    }
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    RedrawContent();
    return true;
}

namespace {

// The line-width dialog: its one number, kept when OK is clicked.
class lyco_PenSizeDelegate : public I8ZDialogDelegate {
public:
    explicit lyco_PenSizeDelegate(int16_t inStart) : fSize(inStart) {}
    void DoDialogLoaded(V8ZDialog* inDialog) override { inDialog->SetLong(VString("Size"), fSize); }
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName) override
    {
        // Only the "bok" action reads the field and validates the dialog; after any other action
        // the start value stays in place.
        if (!inActionName.EqualToString(VString("bok"), false))
            return;
        // The entry is held to the 16-bit range before it is narrowed, so a huge number becomes
        // 32767 instead of wrapping. Nothing here limits it to the 1 to 33 of the start value.
        fSize = int16_t(std::clamp<int32_t>(inDialog->GetLong(VString("Size")), -32768, 32767));
        inDialog->Validate();
    }
    // Holds the start value at first and the chosen width once the dialog has been validated.
    int16_t fSize;
};

}   // namespace

int16_t LayoutEditor::ChoosePenSize(int16_t inCurrent)
{
    // A current width outside 1 to 33 is not shown; the dialog then starts at 1.
    lyco_PenSizeDelegate delegate(inCurrent >= 1 && inCurrent <= 33 ? inCurrent : int16_t(1));
    // -1000 stands for a dialog that was not validated, so callers have to test for it before they
    // use the result as a width.
    if (V8ZDialog::RunModal(VString("ChooseLineSize"), &delegate) != V8ZDialog::kModal_Validated)
        return -1000;
    return delegate.fSize;
}

// ---- Pages

void LayoutEditor::GotoPage(int16_t inPage, bool)
{
    if (fDocument == nullptr)
        return;
    int page = inPage;
    // Page -1 asks the user for the number, with the current page as the suggested answer. Leaving
    // that dialog changes nothing.
    if (page == -1) {
        VString prompt, answer(std::to_string(fDocument->GetCurrentPage()).c_str());
        gs(prompt, 679, 2);
        if (!Ask(prompt, VString(), answer, nullptr))
            return;
        page = int(answer.GetLong());
    }
    page = std::min<int>(page, fDocument->GetLastPage());
    // Too high a number has already been brought down to the last page, while a negative one goes
    // to page 1, since page 0 is a real page that can be asked for. In a form whose last page is
    // 4, 9 goes to 4, -3 to 1 and 0 to 0.
    const int16_t target = int16_t(page < 0 ? 1 : page);
    // Asking for the page already shown returns before the in-place edit is closed, so typing is
    // not interrupted.
    if (target == fDocument->GetCurrentPage())
        return;
    CloseEdit(false);
    fDocument->SetCurrentPage(target);
    RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::ChangePage(int16_t inStep)
{
    if (fDocument == nullptr)
        return;
    // The edit in progress and any object being built belong to the page being left, so both are
    // finished before the current page can change.
    CloseEdit(true);
    FinishLayoutBuilding(nullptr);
    const int16_t last = fDocument->GetLastPage();
    // The step is relative, and going beyond the last page means adding one: on page 3 of a form
    // whose last page is 4, a step of 2 asks for page 5 and so for a new page. A step of 1000 goes
    // this way by its value alone, from whatever page.
    if (inStep == 1000 || fDocument->GetCurrentPage() + inStep > last) {
        // Past the last page: a new page after it, asked unless the step
        // is 1000; never on a locked form.
        if (!IsUnlocked())
            return;
        if (inStep != 1000) {
            VString question;
            gs(question, 132, 1);
            if (!daccord(nullptr, question, VString()))
                return;
        }
        // A result other than 0 means that no page was added, so the view is left as it is.
        if (fDocument->InsertPage(int16_t(last + 1), true) != 0)
            return;
    } else {
        // Stepping back stops at page 0: from page 1, a step of -3 gives 0.
        const int16_t target = int16_t(std::max(0, fDocument->GetCurrentPage() + inStep));
        if (target == fDocument->GetCurrentPage())
            return;
        fDocument->SetCurrentPage(target);
    }
    RedrawContent();
    UpdateMenusAndTools();
}

// Returns 0 on success, -1 without a document, and otherwise the document's own result; the view
// is redrawn only on success.
int32_t LayoutEditor::InsertPage()
{
    if (fDocument == nullptr)
        return -1;
    const int32_t result = fDocument->InsertPage(fDocument->GetCurrentPage(), true);
    if (result == 0)
        RedrawContent();
    return result;
}

void LayoutEditor::DeletePage()
{
    if (fDocument == nullptr)
        return;
    if (!daccord(nullptr, lyco_KeyText(fDocument->GetDatabase(), ":xliff:DelFormPage"), VString()))
        return;
    // The overload refreshes the menus but does not redraw, so the redraw is up to its caller.
    DeletePage(fDocument->GetCurrentPage(), true);
    RedrawContent();
}

void LayoutEditor::DeletePage(int16_t inPage, bool inWithUndo)
{
    if (fDocument == nullptr)
        return;
    (void)fDocument->DeletePage(inPage, inWithUndo);
    UpdateMenusAndTools();
}

void LayoutEditor::UpdatePagesMenu(int16_t inCurrent, int16_t inLast)
{
    // GetInstalled hands over a reference, which AdoptRef takes on and releases at the end. The
    // bar, the item and its submenu may each be missing, and then there is no menu to fill.
    VRefPtr<VMenuBar> bar = AdoptRef(VMenuBar::GetInstalled());
    VMenuItem* item = bar ? bar->GetMenuItemByCommandID(VString("GotoPage")) : nullptr;
    VMenu* pages = item != nullptr ? item->GetSubMenu() : nullptr;
    if (pages == nullptr)
        return;
    // The submenu is rebuilt from scratch each time, so pages added or deleted need no tracking.
    pages->Clear();
    for (int16_t n = 0; n <= inLast; ++n) {
        const VString number(std::to_string(n).c_str());
        VMenuItem& page = pages->Append(VMenuItem(number));
        // The id carries the page number, "GotoPage3" for page 3. The parent item found above has
        // the plain id "GotoPage", so the two cannot be confused.
        page.SetCommandID(VString("GotoPage") += number);
        page.SetChecked(n == inCurrent);
    }
}

int16_t LayoutEditor::ContextualMenuSelectPage(const VPoint& inWhere)
{
    if (fDocument == nullptr)
        return 0;
    return ChoosePageFromMenu(fDocument->GetCurrentPage(), fDocument->GetLastPage(), inWhere);
}

// ---- Undo, methods, properties

void LayoutEditor::DoUndo(bool inUndo)
{
    if (fDocument == nullptr)
        return;
    if (fEditView != nullptr) {
        // The text typed in place has its own undo.
        (void)(inUndo ? fEditView->DoUndo() : fEditView->DoRedo());
        return;
    }
    (void)(inUndo ? fDocument->Undo() : fDocument->Redo());
    // The document may have changed in ways unknown here, so everything is redrawn. The in-place
    // branch returns earlier, since it does not touch the document's undo.
    RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::ShowProperties(bool inShow)
{
    ILayoutPropertyWindow* window = ILayoutPropertyWindow::Get();
    if (!inShow || fDocument == nullptr) {
        // Whether a list existed is noted before it is destroyed, so the window hears of a closing
        // only when there was something to close. A missing document is handled as a request to
        // hide.
        const bool had = fPropertyList != nullptr;
        fPropertyList.reset();
        if (had && window != nullptr)
            window->ListClosed(*this);
        return;
    }
    if (fPropertyList == nullptr)
        fPropertyList = std::make_unique<LayoutPropertyList>();
    // The list is created once and refilled on later calls. The update comes before the window
    // shows it, so that it does not display the previous selection.
    fPropertyList->Update(*fDocument, this);
    if (window != nullptr)
        window->ShowList(*this);
}

bool LayoutEditor::SetPropertyValue(::LayoutObject::ObjectProperty inID, const VJSONLayoutCommand& inValue)
{
    if (fDocument == nullptr || fPropertyList == nullptr)
        return false;
    // The lock is passed on as a flag instead of being refused here, which leaves the decision to
    // the property list. A refused value causes no redraw.
    if (!fPropertyList->SetValue(*fDocument, inID, inValue, !IsUnlocked(), this))
        return false;
    RedrawContent();
    UpdateMenusAndTools();
    return true;
}

void LayoutEditor::EditScript(::LayoutObject* inObject)
{
    if (fDocument == nullptr)
        return;
    const bool locked = !IsUnlocked();
    auto methodOf = [](::LayoutObject* inOne) { return VIFFMethodOf(inOne); };
    if (inObject != nullptr && methodOf(inObject) != nullptr && (*methodOf(inObject) == 0 || !inObject->IsSelected())) {
        if (locked)
            VSound::Beep();
        return;
    }
    bool scriptable = false, anyMethod = false;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, true, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        if (const int32_t* method = methodOf(o)) {
            scriptable = true;
            anyMethod = anyMethod || *method != 0;
        }
    if (scriptable && !anyMethod && locked)
        VSound::Beep();
}

bool LayoutEditor::ShowHideViews()
{
    gShowTools = LayerPalette::ShowHide(this);
    // The palette works on one editor at a time: showing it attaches it to this one, hiding it
    // detaches it. The flag is shared by all editors, and the menu check mark follows it.
    LayerPalette::SetCurrentLayout(gShowTools ? this : nullptr);
    lyco_MenuCheck(FourCC("foVL"), gShowTools);
    return gShowTools;
}

void LayoutEditor::ClearScripts(bool inAsk)
{
    if (fDocument == nullptr)
        return;
    if (inAsk && !daccord(nullptr, lyco_KeyText(fDocument->GetDatabase(), ":xliff:DelMethodObject"), VString()))
        return;
    // The form becomes dirty only if the document reports that some script was really cleared.
    if (fDocument->ClearObjectScripts()) {
        fDocument->SetDirty(true);
        RedrawContent();
    }
}

// ---- Commands

bool LayoutEditor::Handle8ZCommand(uint32_t inCode, int inValue, int inExtra)
{
    // For callers that do not care about the update flag: it starts at 1, and whatever the command
    // writes to it is dropped.
    uint8_t update = 1;
    return Handle8ZCommand(inCode, &update, inValue, inExtra);
}

bool LayoutEditor::Handle8ZCommand(uint32_t inCode, uint8_t* ioUpdateProperties, int inValue, int)
{
    // A return of false means that the command was not taken: no document, refused by the lock, or
    // a code unknown to the switch. True means it was handled, even if the handling was only a
    // beep.
    if (fDocument == nullptr)
        return false;
    const bool locked = !IsUnlocked();
    // Codes outside the list still reach the switch on a locked form. Some of them look at the
    // lock again there, to beep or to do a harmless part of the work.
    if (locked && std::find(std::begin(kLyco_RefusedWhenLocked), std::end(kLyco_RefusedWhenLocked), inCode) !=
                      std::end(kLyco_RefusedWhenLocked))
        return false;
    V8ZDatabase* database = fDocument->GetDatabase();
    // Toggles one display option and then reads the state back, so the check mark shows what the
    // editor really ended up with and not what was expected.
    auto display = [&](void (LayoutEditor::*inToggle)(), bool (LayoutEditor::*inState)() const) {
        (this->*inToggle)();
        lyco_MenuCheck(inCode, (this->*inState)());
    };
    switch (inCode) {
        // Edit and document commands.
        case FourCC("CLER"):
            (void)DoClear();
            return true;
        case FourCC("COPY"):
            (void)DoCopy(nullptr, true);
            return true;
        case FourCC("CUT "):
            // On a locked form, cutting comes down to copying: the objects are copied but stay
            // where they are.
            if (locked)
                (void)DoCopy(nullptr, true);
            else
                (void)DoCut(nullptr);
            return true;
        case FourCC("PAST"):
            if (locked)
                VSound::Beep();
            else
                (void)DoPaste(nullptr);
            return true;
        case FourCC("SLAL"):
            DoSelectAll();
            return true;
        case FourCC("DUPL"):
            // A locked form ignores every edit: the copies would be made in
            // a form that can never be saved.
            if (locked) {
                VSound::Beep();
                return true;
            }
            fDocument->DuplicateObjects(g_stepGrid);
            RedrawContent();
            return true;
        case FourCC("UNDO"):
        case FourCC("REDO"):
            if (locked)
                VSound::Beep();
            else
                DoUndo(inCode == FourCC("UNDO"));
            return true;
        case FourCC("SAVE"): {
            CloseEdit(false);
            // An editor window without a save callback counts as saved, so the message below
            // appears only when a callback reports failure.
            const bool saved = !fWindow.fSave || fWindow.fSave();
            if (!saved) {
                // The command is still taken; the user learns the form was
                // not written.
                attention(lyco_KeyText(database, ":xliff:BinaryFormNotSaved"), nullptr);
            }
            // Tells the caller that the properties need no refresh after this command. The pointer
            // may be null.
            if (ioUpdateProperties != nullptr)
                *ioUpdateProperties = 0;
            return true;
        }
        case FourCC("REVT"):
            if (daccord(nullptr, lyco_KeyText(database, ":xliff:RevertFormSavedVersion"), VString()) && fRevertToSaved)
                fRevertToSaved();
            return true;
        case FourCC("PRNT"):
            (void)PrintLayout();
            return true;
        case FourCC("PGST"): {
            // The dialog shows the form's own page setup; what the user
            // accepts becomes the form's, unless the form is locked.
            V8ZPrintManager_OVAK& printing = V8ZPrintManager_OVAK::Get();
            // The printer is closed at the end only if this call opened it, so an earlier opening
            // by someone else is left alone.
            const bool opened = printing.OpenPrinter();
            VRefPtr<VPrintSettings> settings = fDocument->RetainPrintSettings();
            if (printing.PrintSettingsDialog(settings.Get()) && settings && !locked) {
                fDocument->UpdatePrintSettings(settings.Get());
                RedrawContent();
            }
            if (opened)
                printing.ClosePrinter();
            return true;
        }
        // Display commands.
        case FourCC("fDIF"):
            // This toggle takes an argument, so it does not fit the helper above, which accepts
            // only member functions without parameters; its check mark is set by hand.
            ShowHideInheritedForm(false);
            lyco_MenuCheck(inCode, fInheritedForm);
            return true;
        case FourCC("fDLi"):
            display(&LayoutEditor::ShowHideLimits, &LayoutEditor::AreLimitsShown);
            return true;
        case FourCC("fDML"):
            display(&LayoutEditor::ShowHideLabels, &LayoutEditor::AreMarkerLabelsShown);
            return true;
        case FourCC("fDMa"):
            display(&LayoutEditor::ShowHideTaquets, &LayoutEditor::AreMarkersShown);
            return true;
        case FourCC("fDP0"):
            display(&LayoutEditor::ShowHideMaster, &LayoutEditor::IsPage0Shown);
            return true;
        case FourCC("fDPa"):
            display(&LayoutEditor::ShowHidePaper, &LayoutEditor::IsPaperShown);
            return true;
        case FourCC("fDRu"):
            display(&LayoutEditor::ShowHideRulers, &LayoutEditor::AreRulersShown);
            return true;
        // Form commands.
        case FourCC("foAP"): {
            VString question;
            gs(question, 132, 1);
            // The question is asked here, and the step of 1000 keeps ChangePage from asking it a
            // second time.
            if (daccord(nullptr, question, VString()))
                ChangePage(1000);
            return true;
        }
        case FourCC("foIP"):
            if (daccord(nullptr, lyco_KeyText(database, ":xliff:InsertNewPageInForm"), VString()))
                (void)InsertPage();
            return true;
        case FourCC("foDP"):
            DeletePage();
            return true;
        case FourCC("foGP"):
            if (int16_t(inValue) != fDocument->GetCurrentPage())
                GotoPage(int16_t(inValue), true);
            return true;
        case FourCC("foEO"):
            // The entry-order tool is switched on and off by the same command. Any pinned tool is
            // released first, both in the dialog delegate and in the editor.
            if (fDialogDelegate != nullptr)
                fDialogDelegate->SetPermanentTool(0);
            fPinnedTool = 0;
            if (fCurrentTool == kTool_EntryOrder) {
                SetCurrentTool(kTool_Arrow);
                // Leaving the tool records that the entry order is now set by hand, which is a
                // change to the form. Entering it changes nothing in the document.
                fDocument->GetHeader().entryOrderByHand = true;
                fDocument->SetDirty(true);
            } else {
                SetCurrentTool(kTool_EntryOrder);
            }
            UpdateMenusAndTools();
            RedrawContent();
            return true;
        case FourCC("foFM"):
            EditFormMethod();
            return true;
        case FourCC("foMG"):
            // The magnetic grid is a global switch, so it changes for every open form and does not
            // make this one dirty.
            g_magneticGrid = !g_magneticGrid;
            lyco_MenuCheck(inCode, g_magneticGrid);
            return true;
        case FourCC("foFS"):
            (void)DoScale();
            return true;
        case FourCC("foVL"):
            (void)ShowHideViews();
            return true;
        case FourCC("foRD"):
            DefineRuler();
            return true;
        case FourCC("foPL"):
            if (ILayoutPropertyWindow* window = ILayoutPropertyWindow::Get())
                window->ShowHideList(*this);
            return true;
        // Object commands.
        case FourCC("oAlL"):
            // Each of these commands works on one axis and passes mode 0 for the other, which
            // AlignObjects leaves alone. The null references make the selection's own extent the
            // measure.
            AlignObjects(1, false, nullptr, 0, false, nullptr);
            return true;
        case FourCC("oAlR"):
            AlignObjects(3, false, nullptr, 0, false, nullptr);
            return true;
        case FourCC("oAlT"):
            AlignObjects(0, false, nullptr, 1, false, nullptr);
            return true;
        case FourCC("oAlB"):
            AlignObjects(0, false, nullptr, 3, false, nullptr);
            return true;
        case FourCC("oCeH"):
            AlignObjects(2, false, nullptr, 0, false, nullptr);
            return true;
        case FourCC("oCeV"):
            AlignObjects(0, false, nullptr, 2, false, nullptr);
            return true;
        case FourCC("oDiH"):
            // Mode 2 with distribution spaces the centres evenly; equal gaps between the edges
            // would be mode 4.
            AlignObjects(2, true, nullptr, 0, false, nullptr);
            return true;
        case FourCC("oDiV"):
            AlignObjects(0, false, nullptr, 2, true, nullptr);
            return true;
        case FourCC("oAli"): {
            lyco_AlignClient client(*this);
            AlignDelegate::Align(&client);
            return true;
        }
        case FourCC("oGrp"):
            (void)Group();
            return true;
        case FourCC("oUng"):
            UnGroup();
            return true;
        case FourCC("oCon"):
            (void)Link();
            return true;
        case FourCC("oDis"):
            UnLink();
            return true;
        case FourCC("oMvF"):
            MoveToFront();
            return true;
        case FourCC("oMvB"):
            MoveToBack();
            return true;
        case FourCC("oUOL"):
            UpOneLevel();
            return true;
        case FourCC("oDOL"):
            BackOneLevel();
            return true;
        case FourCC("oDMx"):
            DuplicateOnMatrix();
            return true;
        case FourCC("oDMy"):
            DuplicateMany(false);
            return true;
        case FourCC("oIVN"):
            (void)RenameVariables();
            return true;
        case FourCC("oMet"):
            EditScript(nullptr);
            return true;
        case FourCC("oClM"):
            ClearScripts(false);
            return true;
        case FourCC("oClT"):
            return true;
        case FourCC("oSFt"):
        case FourCC("oSRs"):
        case FourCC("oSNm"):
            // The three codes select drawing modes 0, 1 and 2 in the order of the cases above.
            fDocument->SetVarDrawingMode(inCode == FourCC("oSFt") ? 0 : inCode == FourCC("oSRs") ? 1 : 2);
            RedrawContent();
            return true;
        default:
            return false;
    }
}

bool LayoutEditor::HandleMenuCommandID(const VString& inItemID, uint8_t* ioUpdateProperties)
{
    for (const lyco_MenuItem& item : kLyco_MenuItems)
        if (inItemID.EqualToString(VString(item.fItem), true))
            return Handle8ZCommand(item.fCode, ioUpdateProperties, 0, 0);
    // An id that is not in the table is reported as handled. For a known id the result is that of
    // the command, so false can come back when the form is locked.
    return true;
}

void LayoutEditor::HandleViewMenu(int inMask)
{
    // The first four follow the switches stored with the form, page 0 and
    // the markers the editor's own state (the same here). Spelled out one
    // option at a time: the same walk over a table of member-function
    // pointers was miscompiled by GCC 12 with the address and undefined-
    // behaviour sanitizers (every toggle called the first one's, and the
    // index ran past the table).
    const auto wanted = [inMask](int inBit) { return (inMask & (1 << inBit)) != 0; };
    // The methods only toggle, so each is called just when the wanted state differs from the
    // present one. A mask of 5 has bits 0 and 2 set: limits and paper end up shown, the other four
    // options hidden, and a second call with the same mask changes nothing.
    if (wanted(0) != AreLimitsShown())
        ShowHideLimits();
    if (wanted(1) != AreRulersShown())
        ShowHideRulers();
    if (wanted(2) != IsPaperShown())
        ShowHidePaper();
    if (wanted(3) != IsInheritedFormShown())
        ShowHideInheritedForm(false);
    if (wanted(4) != IsPage0Shown())
        ShowHideMaster();
    if (wanted(5) != AreMarkersShown())
        ShowHideTaquets();
}

}   // namespace ovak
