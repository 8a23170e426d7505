// The runtime form object base (see the header).
#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/detail/VFilter.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/V8ZDatabase.h"
#include "database/dbdefinition.h"
#include "database/VDBVirtualNames.h"
#include "forms/drawing/VIObj.h"
#include "designlists/VTipsManager.h"
#include "forms/objects/detail/VScriptRef.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/objects/IObjectForm.h"
#include "values/CellCopy.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "platform/core/VJSONWriter.h"
#include "values/datasources/VDataSource.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VTime.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/XMacEvent.h"
#include "platform/gui/VEvent.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/TextCollation.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/context/V8ZPointer.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

// Control kinds of active objects that act on a click.
bool IsButtonKind(uint8_t inKind) { return inKind == 2 || inKind == 3 || inKind == 4; }

// Outward inset of appearances 1 to 7.
int32_t AppearanceInset(int32_t inAppearance)
{
    static const int32_t kInsets[] = {2, 2, 3, 3, 4, 3, 2};
    return inAppearance >= 1 && inAppearance <= 7 ? kInsets[inAppearance - 1] : 0;
}

// Converts the record's integer edges (left, top, right, bottom) to origin and size. The caller
// must have checked the record, since it is read without a null test. Edges 10, 20, 110, 50 give x
// 10, y 20, width 100, height 30.
VRect RectOfRecord(const obj* inRecord)
{
    const Rect& b = inRecord->bounds;
    return VRect{double(b.left), double(b.top), double(b.right - b.left), double(b.bottom - b.top)};
}

int16_t ClampToDesign(double inValue) { return int16_t(std::clamp(inValue, -32768.0, 32767.0)); }

// The number of the temporary variables made for objects that name none
// (forms of every process).
std::atomic<int32_t> sTemporaryVariables{0};

}   // namespace

// An empty rectangle is neutral here and does not pull the union towards its origin. For
// {0,0,10,10} and {20,5,10,10} the result is {0,0,30,15}, which also covers the gap between them.
VRect FormUnionRect(const VRect& inA, const VRect& inB)
{
    if (inA.IsEmpty())
        return inB;
    if (inB.IsEmpty())
        return inA;
    const double left = std::min(inA.x, inB.x), top = std::min(inA.y, inB.y);
    const double right = std::max(inA.GetRight(), inB.GetRight()), bottom = std::max(inA.GetBottom(), inB.GetBottom());
    return VRect{left, top, right - left, bottom - top};
}

// ---------------------------------------------------------------------------
// Value cache

int64_t VCVCache::SlotOf(int32_t inRow) const
{
    // Slot 0 is kept for row -1, the value outside a list; CurrentRowOf gives that row when there
    // is no list. List rows start at slot 1, so with a base row of 50 row 50 is in slot 1 and row
    // 53 in slot 4.
    if (inRow == -1)
        return 0;
    // The subtraction is done in 64 bits so that two distant 32-bit rows cannot overflow. A row
    // that falls outside the slots gives -1, which the callers must test before they index.
    const int64_t slot = int64_t(inRow) - int64_t(fBaseRow) + 1;
    return slot >= 0 && slot < kMaxSlots ? slot : -1;
}

// Rounds the length up to a multiple of 20 so that filling rows one after the other does not
// resize at each row. Slots 1 to 19 give 20 and slot 20 gives 40, while slot 0 gives 1: an object
// outside a list keeps a single cell.
size_t VCVCache::GrownLength(int64_t inSlot) { return size_t(inSlot > 0 ? (inSlot + 20) / 20 * 20 : inSlot + 1); }

// Stores the value, the dimmed state or both for a row; a null argument leaves what the cache
// already has for that part. The answer is false when the row has no slot or when the copy of the
// value fails.
bool VCVCache::SetValue(int32_t inRow, const VDSCell* inValue, const bool* inDimmed)
{
    // Slots cannot go below the base row, so an earlier row empties the whole cache and becomes
    // the new base. With base 50, storing row 40 drops what was cached, row -1 included, and puts
    // row 40 in slot 1.
    if (inRow != -1 && int64_t(inRow) < int64_t(fBaseRow)) {
        Clear();
        fBaseRow = inRow;
    }
    const int64_t slot = SlotOf(inRow);
    if (slot < 0)
        return false;
    bool stored = true;
    if (inValue != nullptr) {
        if (size_t(slot) >= fValues.size())
            fValues.resize(GrownLength(slot), nullptr);
        VDSCell*& cell = fValues[size_t(slot)];
        if (cell == nullptr) {
            // Cells are made on first use and belong to the cache until Clear. The kind is set to
            // undefined before the copy so that copycv gets a target with a definite kind.
            cell = new VDSCell{};
            cell->fKind = CV_Undefined;
        }
        stored = copycv(inValue, cell);
    }
    // The dimmed array grows for a true state, not for a false one: a missing entry already reads
    // as not dimmed in GetValue. A false state is written when the entry exists, to replace an
    // earlier true.
    if (inDimmed != nullptr && (*inDimmed || size_t(slot) < fDimmed.size())) {
        if (size_t(slot) >= fDimmed.size())
            fDimmed.resize(GrownLength(slot), 0);
        fDimmed[size_t(slot)] = *inDimmed ? 1 : 0;
    }
    return stored;
}

// The two outputs are independent. The dimmed state is filled in even when no value is cached, and
// a caller that passes no value pointer gets true. A row without a cell gives an undefined value
// and false.
bool VCVCache::GetValue(int32_t inRow, VDSCell* outValue, bool* outDimmed) const
{
    const int64_t slot = SlotOf(inRow);
    if (outDimmed != nullptr)
        *outDimmed = slot >= 0 && size_t(slot) < fDimmed.size() && fDimmed[size_t(slot)] != 0;
    if (outValue == nullptr)
        return true;
    const VDSCell* cell = slot >= 0 && size_t(slot) < fValues.size() ? fValues[size_t(slot)] : nullptr;
    if (cell == nullptr) {
        outValue->fKind = CV_Undefined;
        return false;
    }
    return copycv(cell, outValue);
}

// DisposeCV releases what a cell holds and delete releases the cell itself, so both are needed.
// The base row is left as it is; SetValue sets it again when an earlier row comes.
void VCVCache::Clear()
{
    for (VDSCell* cell : fValues) {
        if (cell != nullptr) {
            DisposeCV(cell);
            delete cell;
        }
    }
    fValues.clear();
    fValues.shrink_to_fit();
    fDimmed.clear();
    fDimmed.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Construction

VFormObject_runtime::VFormObject_runtime(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                         const VJSONObject* inDefinition)
    : VFormObject(inContext), fRecord(inRecord), fPage(inPage), fUUID(true),
      fDefinition(const_cast<VJSONObject*>(inDefinition)), fDataSource(AdoptRef<VDataSource>(new VDataSource_null()))
{
    // Without a record the object keeps its default name, sizing and rectangle. Most methods below
    // test both the handle and what it points to for the same reason.
    if (fRecord != nullptr && *fRecord != nullptr) {
        const obj* record = *fRecord;
        fName = record->name;
        const uint8_t sizing = record->resizeFlags;
        // Moving wins over growing when a record has both flags: 1 is move, 2 is grow, 0 is
        // neither. The vertical value follows the same rule.
        fHorizontalSizing = (sizing & kObjResize_MoveX) != 0 ? 1 : (sizing & kObjResize_GrowX) != 0 ? 2 : 0;
        fVerticalSizing = (sizing & kObjResize_MoveY) != 0 ? 1 : (sizing & kObjResize_GrowY) != 0 ? 2 : 0;
        SetViewRect(RectOfRecord(record));
        // The memo holds the last rectangle reported through ViewRectChanged. Starting it at the
        // record's bounds means that a first call without any real move reports nothing.
        fViewRectMemo = RectOfRecord(record);
        // A text entry shows the border its form gives it.
        if (const lienobj* active = GetActiveRecord();
            active != nullptr && active->controlKind <= 1 && active->borderStyle >= 0 && active->borderStyle <= 6)
            fAppearance = active->borderStyle;
    }
}

VFormObject_runtime::~VFormObject_runtime()
{
    // The data entry may already be gone (it goes before its objects), so
    // only the tracker is let go here.
    ReleaseTracker();
    // The tooltip manager is given the object's address as the item in ShowDebugTip, so it has to
    // drop that address before the object goes.
    VToolTipManager::Get().ForgetItem(this);
}

void VFormObject_runtime::GetCanonicalURL(std::vector<VString>& outParts) const
{
    // The output is emptied first, so a context that is not an object form leaves an empty path
    // and not the caller's earlier parts.
    outParts.clear();
    if (const IObjectForm* form = IObjectForm::From(GetFormContext()))
        GetCanonicalObjectPath(fName, form->GetFormName(), form->GetTable(), outParts);
}

// The caller owns the result and must release it, whichever path made it. An object without a
// definition, or one whose clone fails, gives a new empty object, so callers need no null test but
// cannot tell the two cases apart.
VJSONObject* VFormObject_runtime::RetainDefinitionCopy() const
{
    if (fDefinition) {
        VJSONCloner cloner;
        VJSONValue copy;
        if (cloner.CloneObject(fDefinition.Get(), copy) == VE_OK && copy.GetObject() != nullptr)
            return RetainRefCountable(copy.GetObject());
    }
    return new VJSONObject();
}

// The script's own pointer has priority and the data source's is the fallback. The result carries
// a reference for the caller, and it can be null when the source has no pointer to give.
V8ZPointer* VFormObject_runtime::RetainSelfPointer(VScriptRef* inScript, int32_t inEvent)
{
    if (inScript != nullptr)
        if (V8ZPointer* own = inScript->RetainSelfPointer(inEvent))
            return own;
    VDataSource* source = GetDataSource();
    return source != nullptr ? source->RetainSourcePointer() : nullptr;
}

// The type is tested before the cast because the area kind exists in plug-in area records; reading
// another record through this layout would read unrelated bytes.
bool VFormObject_runtime::IsWebAreaRecord(obj** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return false;
    const uint8_t type = (*inRecord)->type;
    if (type != kObjType_PluginArea && type != kObjType_PluginArea26)
        return false;
    const auto* area = reinterpret_cast<const pcplugin*>(*inRecord);
    return area->areaKind.EqualToStringRaw(ovak::VString("!webc")) ||
           area->areaKind.EqualToStringRaw(ovak::VString("!webv"));
}

bool VFormObject_runtime::MatchName(const VString& inName) const
{
    return cvtext_EqualLike(nullptr, fName.GetCPointer(), fName.GetLength(), inName.GetCPointer(), inName.GetLength());
}

bool VFormObject_runtime::MatchForReference(const VFormObjectRef& inReference) const
{
    VRefPtr<V8ZPointer> own = AdoptRef(fDataSource->RetainSourcePointer());
    VFormContext* context = GetFormContext();
    return inReference.MatchForReference(context != nullptr ? context->GetLanguageContext() : nullptr, nullptr, fName,
                                         own.Get());
}

saisierec* VFormObject_runtime::GetZ() const
{
    VFormContext* context = GetFormContext();
    return context != nullptr ? context->GetZ() : nullptr;
}

V8ZDatabase* VFormObject_runtime::GetDatabase() const
{
    VFormContext* context = GetFormContext();
    return context != nullptr ? context->GetDatabase() : nullptr;
}

// Walks from the object's own context up through the parents, so an object in a nested subform
// belongs to its subform and to the forms around it. A null argument gives false, as the loop ends
// before it compares null.
bool VFormObject_runtime::BelongsToFormContext(const VFormContext* inContext) const
{
    for (const VFormContext* context = GetFormContext(); context != nullptr; context = context->GetParentFormContext())
        if (context == inContext)
            return true;
    return false;
}

bool VFormObject_runtime::IsInCurrentPage() const
{
    VFormContext* context = GetFormContext();
    // Page 0 is shared by the pages of the form, so its objects are current whichever page is
    // shown, even without a context.
    return fPage == 0 || (context != nullptr && context->GetCurrentPage() == fPage);
}

// Climbs through the subforms that hold the object. An object on the current page of a subform
// still answers false when that subform sits on page 2 of a parent that shows page 1. The climb
// ends at a form with no holding subform.
bool VFormObject_runtime::IsInVisiblePage() const
{
    if (!IsInCurrentPage())
        return false;
    VFormContext* context = GetFormContext();
    auto* subform =
        context != nullptr ? dynamic_cast<VFormObject_runtime*>(context->GetParentSubformObject()) : nullptr;
    return subform == nullptr || subform->IsInVisiblePage();
}

// The type test guards the reading of the record as an active object, since other types have
// another layout. Null is the normal answer for those types, and the callers use it to choose
// their default.
lienobj* VFormObject_runtime::GetActiveRecord() const
{
    return GetType() == kObjType_Active ? ObjRecord<lienobj>(fRecord) : nullptr;
}

int32_t VFormObject_runtime::GetDrawnControlKind() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr ? int32_t(record->controlKind) : -1;
}

bool VFormObject_runtime::IsButton() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr && IsButtonKind(record->controlKind);
}

bool VFormObject_runtime::IsEntry() const
{
    // An entry whose record has no attributes handle counts as enterable; the enterable flag is
    // looked at when the handle exists.
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || record->controlKind != kControlKind_Entry)
        return false;
    return record->entryAttributes == nullptr || (*record->entryAttributes)->enterable != 0;
}

bool VFormObject_runtime::IsFocusable(int32_t inMode) const { return !IsHidden() && DoIsFocusable(inMode); }

bool VFormObject_runtime::DoIsFocusable(int32_t inMode) const
{
    const lienobj* active = GetActiveRecord();
    // This test comes before the entry test, so an active object with clickFocus 0 is refused in
    // keyboard mode even when it is an enterable entry. Other focus modes pass on to the tests
    // below.
    if (active != nullptr && inMode == kFocusMode_Keyboard && active->clickFocus == 0)
        return false;
    if (IsEntry())
        return true;
    // A list subform (no 0x80) is focusable unless its record says not.
    if (IsSubform()) {
        const multi* subform = ObjRecord<multi>(GetRecord());
        // The mask keeps two bits and asks for 0x800 set with 0x80 clear. Flags 0x800 give true,
        // while 0x880 and 0 give false.
        return subform != nullptr && (subform->subformFlags & 0x880) == 0x800;
    }
    return active != nullptr && active->focusable != 0;
}

bool VFormObject_runtime::IsMandatory() const
{
    if (!fDefinition)
        return false;
    VJSONValue value;
    return fDefinition->GetProperty(VString("mandatory"), value) && value.IsTrue();
}

// ---------------------------------------------------------------------------
// Rectangles

VRect VFormObject_runtime::GetDesignRect() const
{
    return fRecord != nullptr && *fRecord != nullptr ? RectOfRecord(*fRecord) : VRect{};
}

// Maps the record's bounds to the place the context gives them for a row; the callers here pass
// -1. Without a record the rectangle stored in the base class is used, and without a context the
// design bounds stand unchanged.
void VFormObject_runtime::GetViewRect(VRect& outRect, int inRow) const
{
    if (fRecord == nullptr || *fRecord == nullptr) {
        VFormObject::GetViewRect(outRect, inRow);
        return;
    }
    VFormContext* context = GetFormContext();
    outRect = context != nullptr ? context->GetObjectViewRect(GetDesignRect(), inRow) : GetDesignRect();
}

// Writes the bounds with no redraw and no notification, which lets SetDesignRect try a position
// and take it back. The record keeps whole edges, not sizes: x 10.6 with width 20.6 is stored as
// 10 and 31, so GetDesignRect then reads a width of 21.
void VFormObject_runtime::WriteDesignRect(const VRect& inRect)
{
    SetViewRect(inRect);
    if (fRecord == nullptr || *fRecord == nullptr)
        return;
    Rect& bounds = (*fRecord)->bounds;
    bounds.left = ClampToDesign(inRect.x);
    bounds.top = ClampToDesign(inRect.y);
    bounds.right = ClampToDesign(inRect.x + inRect.width);
    bounds.bottom = ClampToDesign(inRect.y + inRect.height);
}

void VFormObject_runtime::ViewRectChanged(int32_t inReason)
{
    const VRect now = GetViewRect(-1);
    if (now == fViewRectMemo)
        return;
    const VRect old = fViewRectMemo;
    // The memo is updated before the hook runs, so a nested call from the hook compares with the
    // new rectangle and does not report the same move twice.
    fViewRectMemo = now;
    DoViewRectChanged(old, now, inReason);
}

// The list band is computed from the record's bounds, so the new rectangle is written briefly to
// learn whether the object changes between rows and no rows, then the old one is put back. The
// work that follows must start from the old place, where the object is still drawn. The context is
// told in both cases.
bool VFormObject_runtime::SetDesignRect(const VRect& inRect, bool inInvalidate, int32_t inReason)
{
    const VRect old = GetDesignRect();
    const bool wasInBody = IsInBody(false);
    WriteDesignRect(inRect);
    const bool isInBody = IsInBody(false);
    if (wasInBody != isInBody) {
        // Leaving or entering the rows of a list: the object is closed on
        // its old band and opened on the new one.
        WriteDesignRect(old);
        // The hooks are called directly, not through PageClosed and PageOpened, so fPageOpened
        // keeps its value across the change of band.
        DoPageClosed(0);
        if (inInvalidate)
            Inval(false, true);
        WriteDesignRect(inRect);
        DoPageOpened(0);
        if (inInvalidate)
            Inval(false, true);
    } else {
        // DoSetDesignRect invalidates before and after it writes. The old bounds have to be back
        // first, or the area the object leaves would not be redrawn.
        WriteDesignRect(old);
        DoSetDesignRect(inRect, inInvalidate, inReason);
    }
    if (VFormContext* context = GetFormContext())
        context->ObjectDesignBoundsChanged(this);
    return true;
}

void VFormObject_runtime::DoSetDesignRect(const VRect& inRect, bool inInvalidate, int32_t inReason)
{
    if (inInvalidate)
        Inval(false, true);
    WriteDesignRect(inRect);
    // Comes after the write because it compares the rectangle computed from the new bounds with
    // the memo. A change that leaves the view rectangle as it was calls no hook.
    ViewRectChanged(inReason);
    if (inInvalidate)
        Inval(false, true);
}

bool VFormObject_runtime::HitTest(const VPoint& inLocal) const
{
    return !IsHidden() && GetViewRect(-1).Contains(inLocal);
}

VRect VFormObject_runtime::InsetRectForAppearance(const VRect& inRect) const
{
    // The inset is negated below so that the rectangle grows. Appearance 5 has inset 4: a view of
    // 100 by 20 gives 108 by 28, with its origin 4 further left and up. Appearance 0 leaves the
    // rectangle as it is.
    const double inset = AppearanceInset(fAppearance);
    return inRect.Inset(-inset, -inset);
}

VRect VFormObject_runtime::GetInvalRect() const { return InsetRectForAppearance(GetViewRect(-1)); }

// The area the object may invalidate: the form's bounds, cut down to its band when the form shows
// a list. With form bounds from 0 to 500, a header ending at 40 and a body ending at 300, a row
// object gets 40 to 300. An object in no band keeps the whole form.
VRect VFormObject_runtime::GetClipRect() const
{
    VFormContext* context = GetFormContext();
    if (context == nullptr)
        return GetInvalRect();
    VRect clip = context->GetFormBounds();
    const IListContext* list = context->GetListContext();
    if (list == nullptr)
        return clip;
    // Changes the vertical extent alone. The height is held at 0 when the band lies outside the
    // form, so the result is empty and not negative.
    auto cut = [&clip](double inTop, double inBottom) {
        const double top = std::max(clip.y, inTop), bottom = std::min(clip.GetBottom(), inBottom);
        clip.y = top;
        clip.height = std::max(0.0, bottom - top);
    };
    if (IsInBody(false))
        cut(list->GetBottomHeader(), list->GetBottomBody());
    else if (IsInHeader(false))
        cut(clip.y, list->GetBottomHeader());
    else if (IsInFooter(false, true) || IsInBreak(false))
        cut(list->GetBottomBody(), clip.GetBottom());
    return clip;
}

// ---------------------------------------------------------------------------
// List bands

namespace {

const IListContext* ListOf(const VFormObject_runtime& inObject)
{
    VFormContext* context = inObject.GetFormContext();
    return context != nullptr ? context->GetListContext() : nullptr;
}

}   // namespace

// The flag widens the test: with it, an object that overlaps the rows is enough; without it, the
// object must lie wholly within them. For a header ending at 40 and a body ending at 100, an
// object from 30 to 60 gives true with the flag and false without.
bool VFormObject_runtime::IsInBody(bool inStrict) const
{
    const IListContext* list = ListOf(*this);
    if (list == nullptr || fRecord == nullptr || *fRecord == nullptr)
        return false;
    const Rect& b = (*fRecord)->bounds;
    const int16_t header = list->GetBottomHeader(), body = list->GetBottomBody();
    // A horizontal line on the header's or the body's bottom edge belongs
    // to the rows.
    if (GetType() == kObjType_Line && b.top == b.bottom && (b.top == header || b.top == body))
        return true;
    if (inStrict)
        return b.top < body && b.bottom > header;
    return b.top >= header && b.bottom <= body;
}

// With the flag the object's top has to be above the header's bottom edge, without it the object's
// bottom has to be. Both comparisons leave out the edge itself.
bool VFormObject_runtime::IsInHeader(bool inStrict) const
{
    const IListContext* list = ListOf(*this);
    if (list == nullptr || fRecord == nullptr || *fRecord == nullptr)
        return false;
    const Rect& b = (*fRecord)->bounds;
    return (inStrict ? b.top : b.bottom) < list->GetBottomHeader();
}

bool VFormObject_runtime::IsInBreak(bool inStrict) const
{
    const IListContext* list = ListOf(*this);
    if (list == nullptr || fRecord == nullptr || *fRecord == nullptr)
        return false;
    const Rect& b = (*fRecord)->bounds;
    const int16_t body = list->GetBottomBody(), brk = list->GetBottomBreak();
    if (inStrict)
        return b.top < brk && b.bottom > body;
    return b.top >= body && b.bottom <= brk;
}

// With the flag, the object's bottom must be below the break, so an overlap is enough; without it
// the top must be. The unbounded form drops the lower limit, which lets GetClipRect treat an
// object below the footer as part of that band.
bool VFormObject_runtime::IsInFooter(bool inStrict, bool inUnbounded) const
{
    const IListContext* list = ListOf(*this);
    if (list == nullptr || fRecord == nullptr || *fRecord == nullptr)
        return false;
    const Rect& b = (*fRecord)->bounds;
    const int16_t edge = inStrict ? b.bottom : b.top;
    return edge > list->GetBottomBreak() && (inUnbounded || b.bottom <= list->GetBottomFooter());
}

// The tests run in turn, and one that fails skips the next: zones, then the object's filter bits,
// then the exclusion of external areas. Without any test bit in the mask the object is accepted,
// as it is for -1.
bool VFormObject_runtime::IsFiltered(int32_t inMask) const
{
    if (inMask == -1)
        return true;
    const uint32_t mask = uint32_t(inMask);
    const uint32_t zones = mask & 0xF;
    bool accepted = true;
    // Naming no zone or all four means no zone test at all. The inversion is inside this branch,
    // so it has no effect in those two cases.
    if (zones != 0 && zones != 0xF) {
        const bool strict = (mask & kFilter_StrictZones) != 0;
        bool inZone = ((zones & kFilter_Header) != 0 && IsInHeader(strict)) ||
                      ((zones & kFilter_Body) != 0 && IsInBody(strict)) ||
                      ((zones & kFilter_Break) != 0 && IsInBreak(strict)) ||
                      ((zones & kFilter_Footer) != 0 && IsInFooter(strict, false));
        if ((mask & kFilter_InvertZones) != 0)
            inZone = !inZone;
        accepted = inZone;
    }
    if (accepted && (mask & kFilter_ObjectBits) != 0) {
        // The upper 16 bits of the mask list bits that must all be present. If 6 is wanted, an
        // object with filter bits 7 passes and one with 4 does not.
        const uint32_t wanted = mask >> 16;
        accepted = (fFilterBits & wanted) == wanted;
    }
    if (accepted && (mask & kFilter_NoExternalAreas) != 0) {
        const uint8_t type = GetType();
        accepted = type != kObjType_PluginArea && type != kObjType_PluginArea24 && type != kObjType_PluginArea26;
    }
    // A second chance, not a further condition: it takes back an object that an earlier test
    // rejected when the object can show a coloured highlight.
    if (!accepted && (mask & kFilter_ColoredHilight) != 0)
        accepted = IsCandidateForColoredHilight();
    return accepted;
}

bool VFormObject_runtime::IsCandidateForColoredHilight() const
{
    switch (GetType()) {
        case kObjType_Line:
        case kObjType_Picture:
        case kObjType_Subform:
        case 18:
        case 19:
        case kObjType_Group:
        case 21:
            return false;
        case kObjType_Rect:
        case kObjType_RoundRect:
        case kObjType_Oval:
            return ObjRecord<rectobj>(fRecord)->drawing.GetFillMode() > 0;
        case kObjType_Text:
            return ObjRecord<texte>(fRecord)->drawing.GetFillMode() > 0;
        case kObjType_Active: {
            const lienobj* record = GetActiveRecord();
            return record->controlKind != kControlKind_Splitter;
        }
        default:
            return true;
    }
}

// ---------------------------------------------------------------------------
// Hidden, enabled, dimmed

bool VFormObject_runtime::IsHidden() const
{
    return fRecord != nullptr && *fRecord != nullptr && ((*fRecord)->flags & kObjFlag_Hidden) != 0;
}

// The state lives in the record's flags, not in a field of the object. Setting the state it
// already has does nothing, so neither a redraw nor the hook follows.
void VFormObject_runtime::SetHidden(bool inHidden)
{
    if (fRecord == nullptr || *fRecord == nullptr || IsHidden() == inHidden)
        return;
    if (inHidden)
        (*fRecord)->flags |= kObjFlag_Hidden;
    else
        (*fRecord)->flags &= uint8_t(~kObjFlag_Hidden);
    // Must ask with the hidden state allowed: after hiding, IsHidden is already true, and an
    // ordinary request would be refused and leave the old drawing on screen.
    RequestInval(true);
    if (fPageOpened)
        DoSetHidden(inHidden);
}

namespace {

bool TypeCanBeEnabled(uint8_t inType)
{
    return inType == 1 || inType == 5 || inType == 9 || inType == 11 || inType == 20 || inType >= 22;
}

}   // namespace

bool VFormObject_runtime::IsEnabled() const { return TypeCanBeEnabled(GetType()) && fEnabled; }

void VFormObject_runtime::SetEnabled(bool inEnabled)
{
    if (fEnabled == inEnabled)
        return;
    fEnabled = inEnabled;
    RequestInval(false);
    DoSetEnabled(inEnabled);
}

// Three reasons give a dimmed object: a type that cannot be enabled, the object's own disabled
// state, or a dimmed data source. The last is read live from the source, so it can change without
// a call on the object.
bool VFormObject_runtime::IsDimmed() const
{
    if (!TypeCanBeEnabled(GetType()) || !fEnabled)
        return true;
    return IsDataSourceDimmed();
}

bool VFormObject_runtime::IsDataSourceDimmed() const { return fDataSource->IsDimmed(); }

void VFormObject_runtime::SetDataSourceDimmed(bool inDimmed) { fDataSource->SetDimmed(inDimmed); }

// Tells whether the object can be worked with now. Outside the rows an open page and a visible
// object are enough; an object that overlaps the rows also needs the list to be in editing and its
// visibility rule to match the current row.
bool VFormObject_runtime::IsActive() const
{
    if (IsHidden() || !fPageOpened)
        return false;
    if (!IsInBody(true))
        return true;
    VFormContext* context = GetFormContext();
    if (context == nullptr || !context->IsEditingInList())
        return false;
    const uint8_t visibility = fRecord != nullptr && *fRecord != nullptr ? (*fRecord)->listRowVisibility : 0;
    const IListContext* list = context->GetListContext();
    const bool selected = list != nullptr && list->IsCurrentRowSelected();
    // Value 0 shows the object in any row, 1 in a selected row and 2 in a row that is not
    // selected. Another value gives false.
    return visibility == 0 || (visibility == 1 && selected) || (visibility == 2 && !selected);
}

void VFormObject_runtime::GetTipText(VString& outText, const VFormObjectRef*) const
{
    outText.Clear();
    // A tip given by SetTipText wins even when its text is empty, which is how the record's tip
    // can be silenced: the test is whether a text was set, not whether it has characters.
    if (fTipText) {
        outText = *fTipText;
        return;
    }
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && record->tooltip)
        GetHelpTipText(*record->tooltip, outText);
}

void VFormObject_runtime::GetHelpTipText(const VTipRef& inTip, VString& outText) const
{
    outText.Clear();
    VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(GetDatabase()));
    VFormContext* form = GetFormContext();
    // Without a tips manager a number cannot be looked up. A reference with number -1 then shows
    // its name as the text, and another leaves the tip empty.
    if (tips)
        (void)tips->GetHelpText(inTip, outText, form != nullptr ? form->GetLanguageContext() : nullptr);
    else if (inTip.GetNumber() == -1)
        outText = inTip.GetName();
}

bool VFormObject_runtime::IsDebugTipAsked() const
{
    constexpr uint32_t kBoth = kModifier_Control | kModifier_Shift;
    // Both Control and Shift must be down, so the mask is compared as a whole; testing for
    // non-zero would accept one key alone.
    if ((XMacEvent::GetCurrentModifiers() & kBoth) != kBoth || !db_IsDesignProcessRunning())
        return false;
    const VFormContext* form = GetFormContext();
    return form == nullptr || !form->IsInternalDialog();
}

bool VFormObject_runtime::ShowDebugTip(const VPoint& inGlobal) const
{
    if (!IsDebugTipAsked())
        return false;
    VString text;
    GetDebugTipText(text);
    VToolTipManager::Get().MouseOverItem(this, text, inGlobal);
    return true;
}

void VFormObject_runtime::GetDebugTipText(VString& outText) const
{
    const VRect rect = GetDesignRect();
    char line[160];
    std::snprintf(line, sizeof line, "\ntop: %d left: %d width: %d height: %d\n", int(rect.y), int(rect.x),
                  int(rect.width), int(rect.height));
    outText = VString("name: ");
    outText.AppendString(GetName());
    outText.AppendString(VString(line));
}

void VFormObject_runtime::SetTipText(const VString& inText, const VFormObjectRef*)
{
    // A tip keeps at most 512 characters.
    fTipText = inText;
    if (fTipText->GetLength() > 512)
        fTipText->Truncate(512);
}

void VFormObject_runtime::SetAppearance(int32_t inAppearance)
{
    if (inAppearance < 0 || inAppearance > 6 || inAppearance == fAppearance)
        return;
    // The old and the new extents are both drawn again.
    Inval(false, true);
    fAppearance = inAppearance;
    Inval(false, true);
}

void VFormObject_runtime::DrawAppearanceFrame(VGraphicContext& ioContext, int8_t inObjectType, bool inFocused,
                                              bool inFocusRing, GCVI_Handler* inHandler)
{
    // With appearance 0 there is no border, so the call has work to do just for a focus ring. The
    // enabled flag is set unconditionally below, so a dimmed object's frame is described as
    // enabled.
    if (fAppearance == 0 && !inFocusRing)
        return;
    VIObj description;
    description.fKind = kVI_Area;
    description.fObjectType = inObjectType;
    description.fStyle = uint16_t(fAppearance);
    description.SetVRect(GetViewRect(-1));
    description.SetFormObject(this);
    description.SetFlag(kVI_FlagEnabled, true);
    description.SetFlag(kVI_FlagFocus, inFocused);
    description.SetFlag(kVI_FlagFocusRing, inFocusRing);
    description.fHandler = inHandler;
    description.VIDraw(&ioContext, 1);
}

// ---------------------------------------------------------------------------
// Invalidation

bool VFormObject_runtime::IsInvalAllowed(bool inEvenIfHidden) const
{
    // The common gate of immediate and deferred redraws. It refuses without a context or window,
    // while printing, for a row object while the list draws its rows, on a page that is not
    // visible, and for a hidden object unless the caller allows it.
    VFormContext* context = GetFormContext();
    if (context == nullptr || context->IsPrinting())
        return false;
    if (const IListContext* list = context->GetListContext())
        if (list->IsDrawingRows() && IsInBody(true))
            return false;
    if (IsHidden() && !inEvenIfHidden)
        return false;
    if (!IsInVisiblePage())
        return false;
    return context->HasWindow();
}

// Acts at once, while RequestInval waits for Synchronize. The rectangle includes the border's
// outward inset and is cut to the object's band, so an object of the rows does not redraw the
// header.
void VFormObject_runtime::Inval(bool inEvenIfHidden, bool inWhole)
{
    if (!IsInvalAllowed(inEvenIfHidden))
        return;
    VFormContext* context = GetFormContext();
    const VRect rect = GetInvalRect().Intersection(GetClipRect());
    (void)inWhole;
    if (!rect.IsEmpty())
        context->InvalWindowRect(rect);
}

void VFormObject_runtime::InvalRect(const VRect& inRect, bool inEvenIfHidden)
{
    if (!IsInvalAllowed(inEvenIfHidden))
        return;
    const VRect view = GetViewRect(-1);
    // The rectangle is relative to the object's top left corner and is moved to form coordinates
    // here. {5,5,10,10} in an object at 100, 200 becomes {105,205,10,10}.
    const VRect rect = inRect.Offset(view.x, view.y).Intersection(GetClipRect());
    if (!rect.IsEmpty())
        GetFormContext()->InvalWindowRect(rect);
}

void VFormObject_runtime::RequestInval(bool inEvenIfHidden)
{
    if (!IsInvalAllowed(inEvenIfHidden))
        return;
    fPendingInval = true;
    // An empty pending rectangle together with the pending flag means the whole object. This
    // request therefore replaces any smaller area asked for before.
    fPendingRect = VRect{};
}

void VFormObject_runtime::RequestInvalRect(const VRect& inRect, bool inEvenIfHidden)
{
    if (!IsInvalAllowed(inEvenIfHidden))
        return;
    if (fPendingInval && fPendingRect.IsEmpty())
        return;   // the whole object is already asked for
    // Later requests widen the pending area to the rectangle around both: {0,0,10,10} then
    // {20,0,10,10} gives {0,0,30,10}. The first request takes its rectangle as it is, since the
    // stored one is stale while the flag is off.
    fPendingRect = fPendingInval ? FormUnionRect(fPendingRect, inRect) : inRect;
    fPendingInval = true;
}

// Clearing resets the flag and leaves the rectangle, which is harmless because it is read only
// while the flag is set.
bool VFormObject_runtime::IsInvalRequested(bool inClear)
{
    const bool requested = fPendingInval;
    if (inClear)
        fPendingInval = false;
    return requested;
}

// Lets the object refresh from its data, then carries out the redraw asked for since the last
// pass. When DoSynchronize answers true it has redrawn by itself and the pending area is dropped.
void VFormObject_runtime::Synchronize()
{
    // With the page closed, a pending request stays pending. Objects of the rows do nothing here;
    // the others get their off-page hook.
    if (!fPageOpened) {
        if (!IsInBody(true))
            DoSynchronizeOffPage();
        return;
    }
    const bool pending = fPendingInval;
    // Reset before the hook, so a request made inside DoSynchronize survives to the next pass. As
    // the rectangle is emptied at the end, that request then covers the whole object.
    fPendingInval = false;
    VFormContext* context = GetFormContext();
    bool redrawn = false;
    if (!IsInBody(true) || (context != nullptr && context->IsEditingInList()))
        redrawn = DoSynchronize(pending);
    if (pending && !redrawn) {
        // Hidden objects are allowed because the request already passed that test when it was
        // made. Refusing here would undo what SetHidden asked for.
        if (fPendingRect.IsEmpty())
            Inval(true, true);
        else
            InvalRect(fPendingRect, true);
    }
    fPendingRect = VRect{};
}

// ---------------------------------------------------------------------------
// Form and page life

void VFormObject_runtime::FormLoaded(bool inReloading)
{
    VFormContext* context = GetFormContext();
    if (const VFormGeometry* geometry = context != nullptr ? context->GetInitialGeometry() : nullptr)
        fGeometryEntry = geometry->GetObjectGeometry(fName);
    VJSONValue hidden;
    // The stored geometry can hide an object but does not show one: an entry without the property
    // leaves the record's state. It is applied before DoFormLoaded, so the hook sees the final
    // visibility.
    if (fGeometryEntry && fGeometryEntry->GetProperty(VString("hidden"), hidden) && hidden.IsTrue())
        SetHidden(true);
    DoFormLoaded(inReloading);
}

bool VFormObject_runtime::GetMemorizeValue() const
{
    return fRecord != nullptr && *fRecord != nullptr && ((*fRecord)->flags & kObjFlag_MemorizeValue) != 0;
}

// Fills one entry for the object, stored under its name; FormLoaded looks it up by the same name.
// The bounds go in unconditionally through DoCollectGeometry, and the value is added when the
// record asks for it.
bool VFormObject_runtime::CollectGeometry(VJSONObject& ioObjects, VJSONObject& ioSubforms)
{
    VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
    DoCollectGeometry(*entry);
    if (GetMemorizeValue())
        DoCollectGeometryValue(*entry);
    (void)ioObjects.SetProperty(fName, VJSONValue(entry.Get()));
    // The form a subform shows is memorized with it, nested.
    VFormContext* context = GetFormContext();
    if (VFormContext* subform = context != nullptr ? context->GetSubformContextOf(this) : nullptr) {
        VRefPtr<VJSONObject> nested = AdoptRef(VFormGeometry::CreateBagFromFormContext(subform));
        (void)ioSubforms.SetProperty(fName, VJSONValue(nested.Get()));
    }
    return true;
}

void VFormObject_runtime::DoCollectGeometry(VJSONObject& ioEntry)
{
    if (IsHidden())
        (void)ioEntry.SetProperty(VString("hidden"), VJSONValue::Bool(true));
    VFormGeometry::SetJSONBoundsProperty(ioEntry, GetDesignRect());
}

void VFormObject_runtime::DoCollectGeometryValue(VJSONObject& ioEntry)
{
    if (IsArrayKind(GetValueKind())) {
        // An array memorizes the element chosen, not its value.
        VDataSource_array array(fDataSource.Get());
        (void)ioEntry.SetProperty(VString("value"), VJSONValue(double(array.GetCurrentIndex())));
        return;
    }
    VJSONValue value;
    if (fDataSource->GetJSONValue(value) == kDS_OK)
        (void)ioEntry.SetProperty(VString("value"), value);
}

void VFormObject_runtime::ApplyGeometry(const VFormGeometry& inGeometry)
{
    // The entry is the one found by FormLoaded, so this has no effect before that call or for an
    // object the geometry does not name.
    if (fGeometryEntry)
        DoApplyGeometry(inGeometry, *fGeometryEntry);
}

void VFormObject_runtime::DoApplyGeometry(const VFormGeometry&, const VJSONObject& inEntry)
{
    VRect bounds;
    if (VFormGeometry::GetJSONBoundsProperty(inEntry, bounds))
        (void)SetDesignRect(bounds, true, kDesignRectReason_Geometry);
}

// Reads back what DoCollectGeometryValue wrote. For an array this is the index of the chosen
// element, so the caller must look at the value kind before it uses it. Without an entry or a
// property it is a default value.
VJSONValue VFormObject_runtime::GetInitialValueFromGeometry() const
{
    VJSONValue value;
    if (fGeometryEntry)
        (void)fGeometryEntry->GetProperty(VString("value"), value);
    return value;
}

void VFormObject_runtime::PageOpened(int32_t inPage)
{
    // Taken before the hook so that a move made while the page opens is compared with the position
    // at opening, not with one left from an earlier page.
    fViewRectMemo = GetViewRect(-1);
    // An active object bound to a field has the marks of that field's
    // table cleared before each user action of the data entry.
    VDB8ZTableProxy* table = nullptr;
    if (saisierec* entry = GetZ(); entry != nullptr && GetActiveRecord() != nullptr && GetCrit(&table, nullptr))
        entry->AddTableToReset(table);
    DoPageOpened(inPage);
    // Set after the hook, so during DoPageOpened the object still counts as closed: IsActive is
    // false and SetHidden calls no hook. PageClosed mirrors this by clearing the flag after its
    // own hook.
    fPageOpened = true;
}

void VFormObject_runtime::PageClosed(int32_t inPage)
{
    DoPageClosed(inPage);
    fPageOpened = false;
}

// ---------------------------------------------------------------------------
// Value and data source

void VFormObject_runtime::SetDataSource(VDataSource* inSource)
{
    // A null argument installs an empty source. The constructor does the same, and together they
    // let the other methods use fDataSource without a null test.
    if (inSource != fDataSource.Get())
        fDataSource =
            inSource != nullptr ? VRefPtr<VDataSource>(inSource) : AdoptRef<VDataSource>(new VDataSource_null());
    // Forgets which version of the value was last seen, so a source with another stamp reads as
    // dirty. This happens even when the same source is set again.
    fValueStamp = -1;
}

void VFormObject_runtime::UpdateDynamicDataSource() { fDataSource->Recompute(0); }

uint8_t VFormObject_runtime::GetValueKind() const
{
    int16_t length = 0;
    const uint8_t kind = fDataSource->GetValueKind(length);
    // The record's kind is used for an object still on the empty source. A real source that
    // answers undefined is believed, as its variable may simply have no value yet.
    if (kind != CV_Undefined || dynamic_cast<VDataSource_null*>(fDataSource.Get()) == nullptr)
        return kind;
    // Not bound yet: the kind the record declares.
    const lienobj* record = GetActiveRecord();
    return record != nullptr ? record->valueKind : kind;
}

VString VFormObject_runtime::GetDataSourceName() const
{
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && !record->dataSource.IsEmpty())
        return record->dataSource;
    // An object without data source shows the variable of its name.
    return record != nullptr ? fName : VString();
}

namespace {

int32_t CurrentRowOf(const VFormContext* inContext)
{
    const IListContext* list = inContext != nullptr ? inContext->GetListContext() : nullptr;
    return list != nullptr ? list->GetCurrentRow() : -1;
}

}   // namespace

// Fills outValue with a copy the caller owns and must dispose of. With the cache in use, the value
// is also stored for the current row, so that it can be given later while access to values is
// disabled.
bool VFormObject_runtime::GetValue(VDSCell& outValue, bool* outDimmed, bool inUseCache)
{
    VFormContext* context = GetFormContext();
    const int32_t row = CurrentRowOf(context);
    // In this state the data source is not touched at all: the cached value and dimmed state of
    // the row are returned, and an uncached row gives false.
    if (inUseCache && context != nullptr && context->IsValueAccessDisabled())
        return fValueCache.GetValue(row, &outValue, outDimmed);
    // The data source gives a shallow copy of the bound value: the caller
    // gets its own.
    VDSCell shallow{};
    shallow.fKind = CV_Undefined;
    outValue.fKind = CV_Undefined;
    const bool ok = fDataSource->GetValue(shallow) == kDS_OK && copycv(&shallow, &outValue);
    if (outDimmed != nullptr)
        *outDimmed = fDataSource->IsDimmed();
    // After a failed read the cache gets no value, so the one it already had stays; the dimmed
    // state is updated if the caller asked for it.
    if (inUseCache)
        (void)fValueCache.SetValue(row, ok ? &outValue : nullptr, outDimmed);
    return ok;
}

bool VFormObject_runtime::SetValue(VDSCell& ioValue, bool inKeepInSync)
{
    // Without syncing, neither the stamp nor the cache is updated. If the write changes the
    // source's stamp, the object reads as dirty and refreshes from the source at its next check.
    if (!inKeepInSync)
        return fDataSource->SetValue(ioValue, kDSOpt_Convert | kDSOpt_BoolsAsNumbers) == kDS_OK;
    // The stamp is read before the write because the write itself can move it. If the object had
    // seen 5 and the source was at 5, a write to 6 is noted and the object stays clean. If the
    // source was already at 7, the object keeps 5 and is dirty.
    const int32_t before = int32_t(fDataSource->GetStamp());
    const bool ok = fDataSource->SetValue(ioValue, kDSOpt_Convert | kDSOpt_BoolsAsNumbers) == kDS_OK;
    // A write made on a value that had not changed elsewhere keeps the
    // object clean; one over an outside change leaves it dirty.
    if (before == fValueStamp)
        fValueStamp = int32_t(fDataSource->GetStamp());
    VDSCell back{};
    back.fKind = CV_Undefined;
    // Reads the value back instead of caching ioValue, since the source may have converted it to
    // the kind of its variable. The cell is a shallow copy and is therefore not disposed of.
    if (fDataSource->GetValue(back) == kDS_OK)
        (void)fValueCache.SetValue(CurrentRowOf(GetFormContext()), &back, nullptr);
    return ok;
}

template <class Convert>
bool VFormObject_runtime::ReadValueAs(Convert&& inConvert)
{
    VDSCell cell{};
    cell.fKind = CV_Undefined;
    // The cell is disposed of right after the conversion, so the function passed in must copy
    // whatever it keeps and hold no pointer into the cell.
    const bool ok = GetValue(cell, nullptr, true) && inConvert(cell);
    DisposeCV(&cell);
    return ok;
}

bool VFormObject_runtime::GetLongValue(int32_t& outValue)
{
    outValue = 0;
    return ReadValueAs([&outValue](const VDSCell& inCell) { return CVToLong(inCell, &outValue, true, nullptr); });
}

bool VFormObject_runtime::GetRealValue(double& outValue)
{
    outValue = 0;
    return ReadValueAs([&outValue](const VDSCell& inCell) { return CVToReal(inCell, &outValue, true); });
}

bool VFormObject_runtime::GetTextValue(VString& outValue)
{
    outValue.Clear();
    return ReadValueAs([&outValue](const VDSCell& inCell) { return CVToString(inCell, outValue); });
}

bool VFormObject_runtime::SetLongValue(int32_t inValue)
{
    VDSCell cell{};
    cell.fKind = CV_Long;
    cv_Set<int32_t>(cell, kCVOffPayload, inValue);
    // A number sits in the cell itself, so there is nothing to dispose of afterwards, unlike in
    // SetTextValue, where the text has its own storage.
    return SetValue(cell, true);
}

bool VFormObject_runtime::SetRealValue(double inValue)
{
    VDSCell cell{};
    cell.fKind = CV_Real;
    cv_Set<double>(cell, kCVOffPayload, inValue);
    return SetValue(cell, true);
}

bool VFormObject_runtime::SetTextValue(const VString& inValue)
{
    VDSCell cell{};
    cell.fKind = CV_Undefined;
    if (VStringToCV(inValue, &cell) != kCV_OK)
        return false;
    const bool ok = SetValue(cell, true);
    DisposeCV(&cell);
    return ok;
}

bool VFormObject_runtime::IsDirty(bool inUpdate)
{
    const int32_t stamp = int32_t(fDataSource->GetStamp());
    const bool dirty = stamp != fValueStamp;
    VFormContext* context = GetFormContext();
    // While access to values is disabled the object shows its cached value. The stamp is not
    // advanced then, so the change is still reported once access is back; a caller that passes
    // false can look without using up the change.
    if (inUpdate && (context == nullptr || !context->IsValueAccessDisabled()))
        fValueStamp = stamp;
    return dirty;
}

void VFormObject_runtime::ResetDirty(bool inForce)
{
    VFormContext* context = GetFormContext();
    if (!inForce && context != nullptr && context->IsValueAccessDisabled())
        return;
    fValueStamp = int32_t(fDataSource->GetStamp());
}

VDataSource* VFormObject_runtime::CreateDataSourceForTemporaryVariable(VFormContext* inContext, uint8_t inKind,
                                                                       bool inAsArray)
{
    VDBLanguageContext* language = inContext != nullptr ? inContext->GetLanguageContext() : nullptr;
    if (language == nullptr)
        return nullptr;
    // Names no method can write: they start with a character the language
    // does not take in variable names.
    const std::string name = "$form_temp_" + std::to_string(++sTemporaryVariables);
    auto* source = new VDataSource_variable(language, uint8_t(1), VString(name.c_str()), kDSOpt_Convert);
    // Removed with the form context (one of the form's own when the form
    // has an identifier).
    unsigned char pascal[256];
    // The name is handed over as a length byte followed by the characters. The length is limited
    // to 255, which is both the most a byte holds and the room left in the buffer.
    pascal[0] = uint8_t(std::min<size_t>(name.size(), 255));
    std::memcpy(pascal + 1, name.data(), pascal[0]);
    language->AddTemporaryVariable(uint32_t(inContext->GetContextID()), pascal);
    // These kinds need no first value, so the variable is left without one.
    if (inKind == CV_Undefined || inKind == CV_Variant)
        return source;
    uint8_t kind = inKind;
    if (IsAlphaKind(kind))
        kind = CV_StrUnicode;
    VDSCell cell{};
    cell.fKind = CV_Undefined;
    // An array is made empty with the matching element kind: a real gives a real array. A kind
    // missing from the list, such as a 16-bit integer, becomes an array of longs.
    if (inAsArray || IsArrayKind(kind)) {
        uint8_t arrayKind = kind;
        if (!IsArrayKind(kind))
            arrayKind = kind == CV_StrUnicode ? CV_StrUnicodeArray
                        : kind == CV_Real     ? CV_RealArray
                        : kind == CV_Long8    ? CV_Long8Array
                        : kind == CV_Bool     ? CV_BoolArray
                        : kind == CV_Date     ? CV_DateArray
                        : kind == CV_Time     ? CV_TimeArray
                        : kind == CV_Object   ? CV_ObjectArray
                                              : CV_LongArray;
        if (NewArray(&cell, arrayKind, 0, 0) != kCV_OK) {
            DisposeCV(&cell);
            // The source is still returned when the array cannot be made: the variable exists and
            // is registered for removal, it just has no typed value.
            return source;
        }
    } else {
        BuildEmptyCV(kind, 0, &cell);
    }
    // On success the source takes over the cell's content, so disposing of it here would free it
    // twice. On failure it still belongs to this function.
    if (source->SetValue(cell, kDSOpt_HandOver) != kDS_OK)
        DisposeCV(&cell);
    return source;
}

bool VFormObject_runtime::ConvertValueForInput(const VDSCell& inValue, VString& outText)
{
    return ConvertValueForInput(inValue, nullptr, 7, outText);
}

// Settles on format 7 or 4. A mask that expects 8 characters gives 7 whatever the requested format
// is. When the count is -1, the requested format decides: 7 and 15 give 7, another gives 4. Any
// other count gives 4.
int32_t VFormObject_runtime::InputDateFormat(const VEntryFilterMask* inMask, int32_t inDateFormat)
{
    const int32_t expected = VEntryFilterMask::CountExpectedChars(inMask);
    if (expected == 8)
        return 7;
    if (expected == -1)
        return inDateFormat == 7 || inDateFormat == 15 ? 7 : 4;
    return 4;
}

bool VFormObject_runtime::ConvertValueForInput(const VDSCell& inValue, const VEntryFilterMask* inMask,
                                               int32_t inDateFormat, VString& outText)
{
    outText.Clear();
    switch (inValue.fKind) {
        case CV_Word:
        case CV_Long:
        case CV_Long8: {
            long long whole = 0;
            if (!CVToLong8(inValue, &whole, false))
                return false;
            outText = VString(std::to_string(whole).c_str());
            return true;
        }
        case CV_Real: {
            double real = 0;
            if (!CVToReal(inValue, &real, false))
                return false;
            char buffer[40];
            // Fifteen significant digits hide the rounding noise of a double: the sum of 0.1 and
            // 0.2 is written as 0.3. The result does not depend on a display format.
            std::snprintf(buffer, sizeof(buffer), "%.15g", real);
            outText = VString(buffer);
            return true;
        }
        case CV_Date: {
            // Day, month and a full year in the settings' order; the null
            // date is an empty entry.
            const datum date = cv_Get<datum>(inValue, kCVOffPayload);
            if (date.day != 0 && date.month != 0)
                Format8ZDate(date, 0, InputDateFormat(inMask, inDateFormat), outText);
            return true;
        }
        case CV_Time:
            // A time is held in seconds and a duration in milliseconds. It is widened before the
            // multiplication because 32 bits would overflow from 2147484 seconds on.
            FormatVDuration(VDuration(int64_t(cv_Get<int32_t>(inValue, kCVOffPayload)) * 1000), 0, outText);
            return true;
        case CV_Object:
        case CV_Collection: {
            if (cv_Get<void*>(inValue, kCVOffPayload) == nullptr) {
                // A null object is a valid value here and reads as this word with true, unlike a
                // cell of undefined kind, which gives false and no text.
                outText = VString("undefined");
                return true;
            }
            // The JSON text, indented, controls escaped; a value that does
            // not write gives no text and raises nothing.
            VJSONValue json;
            if (CVToVJSONValue(inValue, json, kCVJSON_DatesAsStrings) != 0)
                return false;
            VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
            if (writer.StringifyValue(json, outText) != VE_OK) {
                outText.Clear();
                return false;
            }
            return true;
        }
        case CV_Undefined:
            return false;
        default:
            return CVToString(inValue, outText);
    }
}

bool VFormObject_runtime::ConvertValueForDisplay(const VDSCell& inValue, const VString& inFormat, VString& outText,
                                                 int32_t* outJustification)
{
    if (outJustification != nullptr)
        *outJustification = 0;
    if (inValue.fKind == CV_Bool) {
        bool flag = false;
        (void)CVToBool(inValue, &flag, false);
        const VIndex separator = inFormat.FindUniChar(';');
        // The position counts from 1, and 0 means there is no separator. In "yes;no" it is 4: true
        // takes 3 characters from 1, false takes 2 characters from 5. With ";no", true gives an
        // empty text.
        if (separator > 0) {
            // "yes;no": the text before the separator for true, after it for false.
            if (flag)
                inFormat.GetSubString(1, separator - 1, outText);
            else
                inFormat.GetSubString(separator + 1, inFormat.GetLength() - separator, outText);
        } else {
            outText = VString(flag ? "True" : "False");
        }
        return true;
    }
    const bool number =
        inValue.fKind == CV_Real || inValue.fKind == CV_Word || inValue.fKind == CV_Long || inValue.fKind == CV_Long8;
    if (inValue.fKind == CV_Real && inFormat.GetLength() == 4 && inFormat[1] == 0 && inFormat[3] == 11) {
        // A time format on a real: the number is a count of seconds.
        double seconds = 0;
        (void)CVToReal(inValue, &seconds, false);
        // Rounded to whole milliseconds so that a fraction of a second is kept: 90.5 seconds
        // becomes 90500.
        FormatVDuration(VDuration(int64_t(std::llround(seconds * 1000))), int(inFormat[2]), outText);
        return true;
    }
    if ((inValue.fKind == CV_Date || inValue.fKind == CV_Time) && !inFormat.IsEmpty()) {
        // A coded date or time format, as the characters after its length
        // byte; one that does not suit the kind shows in format 1.
        DisplayFormatRecord8Z record{uint8_t(std::min<VIndex>(inFormat.GetLength(), 4)), 0, 0, 0, 0};
        // The record is filled byte by byte: byte 0 already holds the length, so character 0 goes
        // to byte 1. Stopping at 4 characters keeps the writes within the five bytes set above.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
        for (VIndex i = 0; i < inFormat.GetLength() && i < 4; ++i)
            bytes[i + 1] = uint8_t(inFormat[i]);
        int code = 1;
        if (updateFormat(&record, inValue.fKind))
            code = int(record.fFormat) + (record.fBlankIfNull != 0 ? 100 : 0);
        if (inValue.fKind == CV_Time)
            FormatVDuration(VDuration(int64_t(cv_Get<int32_t>(inValue, kCVOffPayload)) * 1000), code, outText);
        else
            Format8ZDate(cv_Get<datum>(inValue, kCVOffPayload), 0, code, outText);
        return true;
    }
    if (number && outJustification != nullptr)
        *outJustification = 9;
    // What is left uses the entry form of the value: numbers, texts, and dates or times without a
    // format. The text format is applied afterwards, and a format that starts with a character
    // below 32 is skipped because it is not a readable pattern.
    const bool done = ConvertValueForInput(inValue, outText);
    // A text takes its text format.
    if (done && IsAlphaKind(inValue.fKind) && !inFormat.IsEmpty() && inFormat[0] >= 32)
        TextTransUsing(outText, inFormat);
    return done;
}

// ---------------------------------------------------------------------------
// Clicks and focus

namespace {

// Virtual key codes of the keys the form keeps.
constexpr uint16_t kFormKey_Return = 36, kFormKey_Tab = 48, kFormKey_Escape = 53, kFormKey_Enter = 76;

UniChar TypedCharacter(const VKeyEvent& inKey)
{
    // Gives 0 when the key produced no text or several characters, so the key tests that use it
    // then depend on the key code alone.
    const VString& text = inKey.GetText();
    return text.GetLength() == 1 ? text[0] : 0;
}

}   // namespace

bool VFormObject_runtime::IsTabKey(const VKeyEvent& inKey)
{
    return inKey.GetKeyCode() == kFormKey_Tab || TypedCharacter(inKey) == '\t';
}

bool VFormObject_runtime::IsReturnKey(const VKeyEvent& inKey)
{
    const UniChar c = TypedCharacter(inKey);
    // Either the key code or the character is enough, which also covers a key that produces the
    // character from another position. Character 3 is what the keypad's Enter key sends on the
    // Mac.
    return inKey.GetKeyCode() == kFormKey_Return || inKey.GetKeyCode() == kFormKey_Enter || c == '\r' || c == 3;
}

bool VFormObject_runtime::IsEscapeKey(const VKeyEvent& inKey)
{
    return inKey.GetKeyCode() == kFormKey_Escape || TypedCharacter(inKey) == 0x1B;
}

bool VFormObject_runtime::DoAcceptClic() const
{
    const uint8_t type = GetType();
    return type == 1 || type == kObjType_Active || type == kObjType_Subform || type > 21;
}

bool VFormObject_runtime::AcceptClic(int32_t inRow, bool inCheckVisible) const
{
    if (GetZ() == nullptr)
        return false;
    if (inCheckVisible && (IsHidden() || !IsInCurrentPage()))
        return false;
    // Answering true means the object has a record and a list, and the data entry found above
    // comes through the context, so both are used below without a null test.
    if (IsInBody(true)) {
        VFormContext* context = GetFormContext();
        const IListContext* list = context->GetListContext();
        const uint8_t visibility = (*fRecord)->listRowVisibility;
        // Row -1 counts as selected, so an object shown only in selected rows can pass this test
        // when no row is given, while one shown in unselected rows is refused.
        const bool selected = inRow == -1 || (list != nullptr && list->IsCurrentRowSelected());
        if ((visibility == 1 && !selected) || (visibility == 2 && selected))
            return false;
        // Only the objects of the row being edited take clicks.
        if (!context->IsEditingInList() || (inRow >= 0 && list != nullptr && inRow != list->GetCurrentRow()))
            return false;
        return !inCheckVisible || fPageOpened ? DoAcceptClicInList(inRow) : false;
    }
    if (inCheckVisible && !fPageOpened)
        return false;
    return DoAcceptClic();
}

bool VFormObject_runtime::IsFocused() const
{
    saisierec* entry = GetZ();
    return entry != nullptr && entry->GetFocusedObject() == this;
}

bool VFormObject_runtime::TakeFocus()
{
    saisierec* entry = GetZ();
    VFormContext* context = GetFormContext();
    if (entry == nullptr || (IsInBody(true) && !context->IsEditingInList()))
        return false;
    // The focus is recorded before the hook, so code run by DoTakeFocus already finds this object
    // focused.
    entry->SetFocusedObject(this);
    return DoTakeFocus();
}

VIMEManager* VFormObject_runtime::GetIMEManager() const
{
    saisierec* entry = GetZ();
    if (entry == nullptr)
        return nullptr;
    // The window can be closed while the data entry still exists, so it is tested before its
    // content view is asked for; the answer is then null.
    const VWindow window = entry->GetWindow();
    VContentView* content = window.IsClosed() ? nullptr : window.GetContentView();
    return content != nullptr ? &content->GetIMEManager() : nullptr;
}

bool VFormObject_runtime::DoTakeFocus()
{
    (void)CallCycle(15);
    return true;
}

bool VFormObject_runtime::ValidateInput()
{
    // Validation can lead back here, for example when code it runs moves the focus. The nested
    // call is refused instead of validating the same input twice.
    if (fValidating)
        return false;
    fValidating = true;
    const bool valid = DoValidateInput();
    fValidating = false;
    return valid;
}

// The answer tells whether the focus may leave. The steps are ordered: validate, check that the
// object is still focused, run the losing-focus hook, then move the focus. A refusal in validation
// or in the hook leaves the focus where it is.
bool VFormObject_runtime::LoseFocus(bool inValidate)
{
    bool accepted = true;
    if (inValidate) {
        if (fValidating)
            return false;
        accepted = ValidateInput();
    }
    saisierec* entry = GetZ();
    // Tested after the validation because that can move the focus itself. The object then has
    // nothing left to give up, and the hook must not run for it.
    if (entry == nullptr || entry->GetFocusedObject() != this)
        return accepted;
    if (!accepted || !DoLoseFocus(inValidate))
        return false;
    // The focus goes back to the subform that holds the object, if any.
    VFormContext* context = GetFormContext();
    entry->SetFocusedObject(context->GetParentSubformObject());
    return true;
}

bool VFormObject_runtime::DoLoseFocus(bool inValidate)
{
    // The cycle runs only for a validated exit. When the focus is dropped without validation, no
    // event is sent and no new entry cycle starts.
    if (inValidate)
        (void)CallCycle(14, 2);
    return true;
}

// ---------------------------------------------------------------------------
// Methods and cycles

bool VFormObject_runtime::IsScriptOk(int32_t inEvent, int32_t* outEffectiveEvent) const
{
    if (outEffectiveEvent != nullptr)
        *outEffectiveEvent = inEvent;
    return fScript != nullptr && fScript->IsScriptOk(inEvent, outEffectiveEvent);
}

int32_t VFormObject_runtime::CallCycle(int32_t inEvent, int32_t inResetKind, bool inFlag)
{
    saisierec* entry = GetZ();
    if (entry == nullptr)
        return 0;
    int32_t result = 0;
    // A losing-focus cycle is told to the data entry while it runs.
    const bool losingFocus = inEvent == 14;
    // The earlier state is kept and put back at the end. With a plain false, a cycle nested in
    // another losing-focus cycle would end the outer one's state too soon.
    const bool wasLosing = entry->IsInLosingFocusCycle();
    if (losingFocus)
        entry->SetInLosingFocusCycle(true);
    // A new user action on a form with a table starts a new entry cycle:
    // the fields written before it no longer count as modified (kind 2: in
    // the form's table, in the table of the field the object shows and in
    // the data entry's tables to reset; kind 1: in the form's table only).
    if (inResetKind == 1 || inResetKind == 2)
        if (IObjectForm* form = IObjectForm::From(GetFormContext())) {
            VDB8ZTableProxy* table = nullptr;
            if (inResetKind == 1) {
                form->StartNewEntryCycle(nullptr, true);
            } else {
                (void)GetCrit(&table, nullptr);
                form->StartNewEntryCycle(table, false);
            }
        }
    (void)entry->CallCycle(inEvent, this, inFlag, &result);
    if (losingFocus)
        entry->SetInLosingFocusCycle(wasLosing);
    return result;
}

// The script may answer for another event than the one asked, so the effective event from
// IsScriptOk is the one that runs. True means a script was started; its outcome is in outResult,
// not in the answer.
bool VFormObject_runtime::ExecuteScript(int32_t inEvent, int32_t* outResult)
{
    int32_t effective = inEvent;
    V8ZDatabase* database = GetDatabase();
    if (database == nullptr || !IsScriptOk(inEvent, &effective))
        return false;
    (void)database->ExecuteScript(this, fScript.get(), effective, outResult);
    return true;
}

// ---------------------------------------------------------------------------
// Duplication

void SplitTrailingNumber(const VString& inName, VString& outStem, int64_t& outNumber)
{
    // "Button12" gives the stem "Button" and the number 12. "Item007" gives 7, so leading zeros
    // are lost, and a name made of digits alone gives an empty stem. Without trailing digits the
    // stem is the whole name and the number is 0.
    outStem = inName;
    outNumber = 0;
    VIndex start = inName.GetLength();
    while (start > 0 && inName.GetUniChar(start) >= '0' && inName.GetUniChar(start) <= '9')
        --start;
    const VIndex digits = inName.GetLength() - start;
    if (digits == 0 || digits > 18)
        return;   // none, or more than 64 bits hold: no number
    int64_t number = 0;
    for (VIndex i = start + 1; i <= inName.GetLength(); ++i)
        number = number * 10 + (inName.GetUniChar(i) - '0');
    outNumber = number;
    inName.GetSubString(1, start, outStem);
}

void VDuplicateFromObjectParam::SetupRadioGroup(VFormObject_runtime* inDuplicate) const
{
    lienobj* copy = inDuplicate != nullptr ? inDuplicate->GetActiveRecord() : nullptr;
    lienobj* source = fSource != nullptr ? fSource->GetActiveRecord() : nullptr;
    if (copy == nullptr || source == nullptr || source->controlKind != copy->controlKind)
        return;
    if (copy->controlKind != kControlKind_Radio && copy->controlKind != kControlKind_RadioPicture &&
        copy->controlKind != kControlKind_Radio3D)
        return;
    // A source without a group gets a new one, written to the source's own record, so that it and
    // its copy end up in the same group. Copying the empty text would leave the two unrelated.
    if (source->radioGroup.IsEmpty()) {
        VUUID group(true);
        VString text;
        group.GetString(text);
        source->radioGroup = text;
    }
    copy->radioGroup = source->radioGroup;
}

// Builds the copy in steps: check the source and name, copy the record, place it, create the
// object, copy the state, then hand it to the form context. The result belongs to the context.
// ioParams is changed: it receives the generated name and, if it had none, the source.
VFormObject_runtime* VFormObject_runtime::Duplicate(VDuplicateFromObjectParam& ioParams)
{
    VFormContext* context = GetFormContext();
    if (context == nullptr || fRecord == nullptr || *fRecord == nullptr)
        return nullptr;
    // A pointer as data source is refused before anything is allocated, so there is nothing to
    // undo.
    if (ioParams.fDataSource) {
        int16_t length = 0;
        const uint8_t kind = ioParams.fDataSource->GetValueKind(length);
        if (kind == CV_LegacyPtr || kind == CV_Pointer)
            return nullptr;
    }
    auto exists = [context](const VString& inName) { return context->FindObjectByName(inName) != nullptr; };
    if (!ioParams.fName.IsEmpty()) {
        if (ioParams.fRefuseExistingName && exists(ioParams.fName))
            return nullptr;
    } else if (!MakeDuplicateName(fName, exists, ioParams.fName)) {
        return nullptr;
    }
    if (ioParams.fSource == nullptr)
        ioParams.fSource = this;
    obj** record = DuplicateObjHandle(fRecord, ioParams.fName, ioParams.fKeepName);
    if (record == nullptr)
        return nullptr;
    if (ioParams.fHasRect) {
        // A negative width or height moves the origin.
        VRect rect = ioParams.fRect;
        // An origin of 100 with width -30 becomes origin 70 with width 30, the same area with a
        // positive size.
        if (rect.width < 0) {
            rect.x += rect.width;
            rect.width = -rect.width;
        }
        if (rect.height < 0) {
            rect.y += rect.height;
            rect.height = -rect.height;
        }
        Rect& bounds = (*record)->bounds;
        bounds.left = ClampToDesign(rect.x);
        bounds.top = ClampToDesign(rect.y);
        bounds.right = ClampToDesign(rect.x + rect.width);
        bounds.bottom = ClampToDesign(rect.y + rect.height);
    }
    VFormObject_runtime* copy = DoDuplicate(ioParams, record);
    if (copy == nullptr) {
        DisposeObjHandle(record);
        return nullptr;
    }
    copy->CopyStateFrom(*this);
    ioParams.SetupRadioGroup(copy);
    if (!context->AdoptDuplicatedObject(copy)) {
        // Until the context adopts the object, both it and its record belong to this function. The
        // object goes first because it still refers to the record.
        delete copy;
        DisposeObjHandle(record);
        return nullptr;
    }
    return copy;
}

VFormObject_runtime* VFormObject_runtime::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_runtime(GetFormContext(), inRecord, fPage, nullptr);
    if (ioParams.fDataSource)
        copy->SetDataSource(ioParams.fDataSource.Get());
    return copy;
}

void VFormObject_runtime::CopyStateFrom(const VFormObject_runtime& inSource)
{
    fFilterBits = inSource.fFilterBits;
    fViewRectMemo = inSource.fViewRectMemo;
    fHorizontalSizing = inSource.fHorizontalSizing;
    fVerticalSizing = inSource.fVerticalSizing;
    fAppearance = inSource.fAppearance;
    // The copy has seen no value yet, so the source's stamp is not taken over.
    fValueStamp = -1;
}

// ---------------------------------------------------------------------------
// Drag and drop settings and state

ovak::VDragDropSettings* VFormObject_runtime::_GetDragDropSettings(bool inCreate) const
{
    std::unique_ptr<ovak::VDragDropSettings>* slot = nullptr;
    switch (GetType()) {
        case kObjType_Active:
            slot = &ObjRecord<lienobj>(fRecord)->dragDrop;
            break;
        case kObjType_StyledArea:
            slot = &ObjRecord<writeobj>(fRecord)->dragDrop;
            break;
        case kObjType_Listbox:
            slot = &ObjRecord<listboxobj>(fRecord)->dragDrop;
            break;
        default:
            return nullptr;
    }
    // The settings live in the record and are made on first demand. Readers pass no request to
    // create and take null as off; the setters create them even to store a false. Types without
    // settings return earlier, so the setters do nothing for them.
    if (!*slot && inCreate)
        *slot = std::make_unique<ovak::VDragDropSettings>();
    return slot->get();
}

void VFormObject_runtime::SetDraggable(bool inOn)
{
    if (ovak::VDragDropSettings* settings = _GetDragDropSettings(true))
        settings->fDraggable = inOn ? 1 : 0;
}

void VFormObject_runtime::SetDroppable(bool inOn)
{
    if (ovak::VDragDropSettings* settings = _GetDragDropSettings(true))
        settings->fDroppable = inOn ? 1 : 0;
}

void VFormObject_runtime::SetAutomaticDrag(bool inOn)
{
    if (ovak::VDragDropSettings* settings = _GetDragDropSettings(true))
        settings->fAutomaticDrag = inOn ? 1 : 0;
}

void VFormObject_runtime::SetAutomaticDrop(bool inOn)
{
    if (ovak::VDragDropSettings* settings = _GetDragDropSettings(true))
        settings->fAutomaticDrop = inOn ? 1 : 0;
}

bool VFormObject_runtime::GetIsDraggable() const
{
    const ovak::VDragDropSettings* settings = GetDragDropSettings();
    return settings != nullptr && settings->fDraggable != 0;
}

bool VFormObject_runtime::GetIsDroppable() const
{
    const ovak::VDragDropSettings* settings = GetDragDropSettings();
    return settings != nullptr && settings->fDroppable != 0;
}

bool VFormObject_runtime::CanAcceptDrag(const VScrap& inScrap) const
{
    if (!GetIsDroppable())
        return false;
    const V8ZDatabase* database = GetDatabase();
    // A droppable object takes any drag unless the database prevents foreign drops; then the scrap
    // must carry a reference to a drag source of its own. Without a database there is no such
    // limit.
    return database == nullptr || !database->PreventsForeignDrops() || HasOwnDragSourceReference(inScrap);
}

bool VFormObject_runtime::GetIsAutomaticDrag() const
{
    const ovak::VDragDropSettings* settings = GetDragDropSettings();
    return settings != nullptr && settings->fAutomaticDrag != 0;
}

bool VFormObject_runtime::GetIsAutomaticDrop() const
{
    const ovak::VDragDropSettings* settings = GetDragDropSettings();
    return settings != nullptr && settings->fAutomaticDrop != 0;
}

bool VFormObject_runtime::CanKindBeDragged() const
{
    if (GetType() == 1)
        return true;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return false;
    switch (record->controlKind) {
        case 6:
        case 10:
        case 11:
        case 15:
        case 16:
        case 19:
        case 20:
        case 23:
            return false;
        default:
            // Kinds above 31 cannot be dragged, in addition to those listed above. An object that
            // is neither of type 1 nor active has already been refused.
            return record->controlKind <= 31;
    }
}

// Answers true when the state really changed, which lets ClearDragState redraw just in that case
// and avoids a redraw at each drag event.
bool VFormObject_runtime::ShowDragHilite(bool inOn)
{
    if (fShowDragHilite == inOn)
        return false;
    fShowDragHilite = inOn;
    return true;
}

VFormObject_runtime* VFormObject_runtime::FindDragTarget(const VPoint& inLocal)
{
    return HitTest(inLocal) ? this : nullptr;
}

void VFormObject_runtime::ClearDragState()
{
    fDragAccepted = false;
    fDropAction = 0;
    if (ShowDragHilite(false))
        InvalFromDragEvent(false);
}
