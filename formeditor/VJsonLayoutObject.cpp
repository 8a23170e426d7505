// The editor objects of JSON forms: the word tables of their enumerations,
// their common slots and registry, and their geometry kept in step with
// the geometry keys.
#include "formeditor/VJsonLayoutObject.h"

#include <stdexcept>

#include "formeditor/detail/VJSONEnumWords.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

#include <algorithm>

#include "database/dbdefinition.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "forms/model/V8ZColor.h"
#include "platform/core/VJSONCloner.h"

namespace ovak {

namespace {

using formeditor::EnumWord;
using Word = EnumWord;

// Each table pairs an enumeration's number with its word in the form JSON. The generated
// conversions cast between the number and the C++ enumeration, so a number here must stay equal to
// its enumerator. Not every table starts at 0.
const Word kVisibility[] = {{0, "hidden"}, {1, "visible"}, {2, "selectedRows"}, {3, "unselectedRows"}};
const Word kSizing[] = {{1, "fixed"}, {2, "grow"}, {3, "move"}};
const Word kAlignH[] = {{0, "automatic"}, {1, "left"}, {2, "right"}, {3, "center"}, {4, "justify"}};
const Word kAlignV[] = {{0, "automatic"}, {1, "top"}, {2, "bottom"}, {3, "middle"}, {4, "justify"}};
const Word kContextMenu[] = {{0, "none"}, {1, "automatic"}};
const Word kAutoYesNo[] = {{1, "automatic"}, {2, "yes"}, {3, "no"}};
const Word kWordWrap[] = {{1, "automatic"}, {2, "normal"}, {3, "none"}};
const Word kPrintFrame[] = {{0, "fixed"}, {1, "variable"}};
const Word kBorderStyle[] = {{0, "none"},   {1, "solid"},  {2, "dotted"}, {3, "raised"},
                             {4, "sunken"}, {5, "double"}, {6, "system"}};
const Word kDragDrop[] = {{1, "none"}, {2, "automatic"}, {3, "custom"}};
const Word kScrollbar[] = {{0, "hidden"}, {1, "visible"}, {2, "automatic"}};
// These numbers have gaps, so an entry's position says nothing about its kind. Only Enum2Prop uses
// this table; the opposite direction goes through VJSONForm::ConvertDataSourceToTypKind, so a kind
// added in one place must be added in the other too.
const Word kDataSourceKinds[] = {
    {1, "number"},   {4, "date"},       {5, "undefined"},    {6, "boolean"},     {9, "integer"},
    {10, "picture"}, {11, "time"},      {14, "arrayNumber"}, {17, "arrayDate"},  {32, "arrayTime"},
    {33, "text"},    {34, "arrayText"}, {38, "object"},      {42, "collection"},
};

}   // namespace

// One use of this macro defines both directions for one enumeration, and the compiler picks the
// overload by the enumeration's type. DEFAULT is a value handed to the reading side and FALLBACK a
// word handed to the writing side, so the two have to be chosen separately.
#define OVAK_ENUM_WORDS(E, TABLE, DEFAULT, FALLBACK)                                                                   \
    bool VJsonLayoutObject::Prop2Enum(const VString& inWord, E& outValue, int& outError)                               \
    {                                                                                                                  \
        return formeditor::WordToEnum(TABLE, E(DEFAULT), inWord, outValue, outError);                                  \
    }                                                                                                                  \
    const char* VJsonLayoutObject::Enum2Prop(const E& inValue, int& outError)                                          \
    {                                                                                                                  \
        return formeditor::EnumToWord(TABLE, FALLBACK, int32_t(inValue), outError);                                    \
    }

// DEFAULT and FALLBACK need not name the same table entry. For both text alignments the reading
// side is given 0, which their tables call "automatic", while the writing side is given "left" or
// "top".
OVAK_ENUM_WORDS(e_visibility, kVisibility, 1, "visible")
OVAK_ENUM_WORDS(e_sizing, kSizing, 1, "fixed")
OVAK_ENUM_WORDS(e_textalign_h, kAlignH, 0, "left")
OVAK_ENUM_WORDS(e_textalign_v, kAlignV, 0, "top")
OVAK_ENUM_WORDS(e_contextmenu, kContextMenu, 0, "none")
OVAK_ENUM_WORDS(e_autoyesno, kAutoYesNo, 3, "no")
OVAK_ENUM_WORDS(e_wordwrap, kWordWrap, 3, "none")
OVAK_ENUM_WORDS(e_printframe, kPrintFrame, 0, "fixed")
OVAK_ENUM_WORDS(e_borderstyle, kBorderStyle, 0, "none")
OVAK_ENUM_WORDS(e_dragdropmode, kDragDrop, 1, "none")
OVAK_ENUM_WORDS(e_scrollbarmode, kScrollbar, 2, "automatic")

#undef OVAK_ENUM_WORDS

bool VJsonLayoutObject::Prop2Enum(const VString& inWord, unsigned char& outValue, int& outError)
{
    outError = 0;
    // A form without a data source kind is no error: the empty word gives 5, the number
    // kDataSourceKinds writes as "undefined". Only a non-empty word that the form model does not
    // know sets outError and returns false.
    if (inWord.IsEmpty()) {
        outValue = 5;
        return true;
    }
    if (VJSONForm::ConvertDataSourceToTypKind(inWord, &outValue))
        return true;
    outError = 1;
    return false;
}

const char* VJsonLayoutObject::Enum2Prop(const unsigned char& inValue, int& outError)
{
    return formeditor::EnumToWord(kDataSourceKinds, "undefined", int32_t(inValue), outError);
}

// Everything but the four named alignments falls to the default, 0, so an automatic alignment
// stays distinct from e_left, which gives 8.
int VJsonLayoutObject::e_textalign2ObjTextJust(int inAlign)
{
    switch (inAlign) {
        case e_left:
            return 8;
        case e_right:
            return 9;
        case e_center:
            return 11;
        case e_h_justify:
            return 100;
        default:
            return 0;
    }
}

// Here 0 already means e_left, so the default needs a number of its own, 7, to keep an automatic
// alignment apart from an explicit left one.
int VJsonLayoutObject::e_textalign2AlignStyle(int inAlign)
{
    switch (inAlign) {
        case e_left:
            return 0;
        case e_right:
            return 2;
        case e_center:
            return 1;
        case e_h_justify:
            return 3;
        default:
            return 7;
    }
}

// ---- The object

namespace {

namespace K = VJSONFormKeys;

// The property ids of the slots every object registers.
constexpr VJsonLayoutObject::ObjectProperty kPropClass = 207, kPropVisibility = 180, kPropSizingX = 216,
                                            kPropSizingY = 217;

// Coordinates are 16-bit, so a result out of range sticks at the limit instead of wrapping: 40000
// becomes 32767. The parameter is 64-bit so that callers can add or subtract coordinates and
// extents without overflow before the clamp.
int16_t ClampShort(int64_t inValue) { return int16_t(std::clamp<int64_t>(inValue, INT16_MIN, INT16_MAX)); }

}   // namespace

std::atomic<int32_t> VJsonLayoutObject::sInstanceCount{0};

VJsonLayoutObject::VJsonLayoutObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON,
                                     const VJSONObject* inDefaults)
    : fDocument(inDocument), fAccessor(inJSON, inDefaults)
{
    // The other constructors all delegate to this one, so an object is counted once whichever way
    // it is built, matching the single decrement in the destructor.
    ++sInstanceCount;
}

VJsonLayoutObject::VJsonLayoutObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON, VJsonWidgetDefaultForm::GetDefaults(inJSON))
{}

VJsonLayoutObject::VJsonLayoutObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, const VString& inType)
    : VJsonLayoutObject(inDocument, inJSON, VJsonWidgetDefaultForm::GetDefaults(inType))
{}

// The temporary reference to the new widget JSON lasts until the delegated constructor has
// returned, which keeps the object alive while the accessor is being built from it.
VJsonLayoutObject::VJsonLayoutObject(VJSONLayoutDocument* inDocument, const VString& inType)
    : VJsonLayoutObject(inDocument, VRefPtr<VJSONObject>(VJsonWidgetTemplateMgr::NewWidgetJSON(inType), false).Get(),
                        VJsonWidgetDefaultForm::GetDefaults(inType))
{}

VJsonLayoutObject::~VJsonLayoutObject()
{
    _EditInPlace_DisposeControl();
    --sInstanceCount;
}

void VJsonLayoutObject::_InitProperties()
{
    // While fLoaded is false, SetBounds stores the rectangle without reporting a change.
    // ReadFromJson sets it again once the slots and bounds agree.
    fLoaded = false;
    InitProp(fClass, VString(), &K::_class, false);
    if (IsSubObject()) {
        // Columns, headers and footers keep their geometry in their list
        // box; a column also has a visibility.
        if (GetSubObjectKind() == 1)
            InitProp(fVisibility, e_visible, &K::visibility, false);
        // A sub-object registers its class, and a column its visibility as well, then returns. The
        // geometry slots below are not set up for it, which is why the geometry methods test
        // IsSubObject first.
        RegisterAutoProp(kPropClass, fClass, 0x89F);
        if (GetSubObjectKind() == 1)
            RegisterAutoProp(kPropVisibility, fVisibility, 0x9F);
        return;
    }
    // The type and the six geometry slots are initialised here but not registered as automatic
    // properties, so the loop in ReadFromJson passes them by. DoReadFromJson loads them itself,
    // because the bounds must be computed right after.
    InitProp(fType, VString(), &K::type, false);
    InitProp(fLeft, 0, &K::left, true);
    InitProp(fTop, 0, &K::top, true);
    InitProp(fBottom, 0, &K::bottom, true);
    InitProp(fRight, 0, &K::right, true);
    InitProp(fWidth, 0, &K::width, true);
    InitProp(fHeight, 0, &K::height, true);
    InitProp(fVisibility, e_visible, &K::visibility, false);
    InitProp(fSizingX, e_fixed, &K::sizingX, false);
    InitProp(fSizingY, e_fixed, &K::sizingY, false);
    // The colour is changed in a local copy, so it has to be set back into the draw spec for the
    // automatic kind to take effect.
    V8ZColor line = fDrawSpec.GetLineColor();
    line.SetKind(V8ZColor::kKind_AutomaticFill);
    fDrawSpec.SetLineColor(line);
    RegisterAutoProp(kPropClass, fClass, 0x89F);
    RegisterAutoProp(kPropVisibility, fVisibility, 0x89F);
    RegisterAutoProp(kPropSizingX, fSizingX, 0x8DF);
    RegisterAutoProp(kPropSizingY, fSizingY, 0x8DF);
}

void VJsonLayoutObject::RegisterAutoProp(ObjectProperty inID, VJSONLayoutProp& inSlot, uint32_t inFlags)
{
    // A slot whose flags share no bit with 0x9F is not registered, and a later at() for its id
    // throws. For example 0x8DF passes, since its common part is 0x9F, while 0x800 alone would be
    // dropped.
    if ((inFlags & 0x9F) == 0)
        return;
    // The entry keeps a pointer to the slot, not a copy, so the slot must live as long as the
    // registry; slots that are members of the object do.
    fAutoProps.emplace(inID, autoPropData{&inSlot, inFlags});
}

const VJsonLayoutObject::autoPropData& VJsonLayoutObject::AutoProps::at(ObjectProperty inID) const
{
    // The cast is needed because find is not const; the entries are not changed here. An unknown
    // id throws, so a caller must ask only for ids the object has registered.
    auto it = const_cast<AutoProps*>(this)->find(inID);
    if (it == fEntries.end())
        throw std::out_of_range("no registered property of that id");
    return it->second;
}

void VJsonLayoutObject::AutoProps::emplace(ObjectProperty inID, autoPropData inData)
{
    // Inserting at the lower bound keeps the entries sorted by id, which the search depends on. A
    // second registration of the same id is ignored: the first slot and its flags stay.
    auto it = _LowerBound(inID);
    if (it == fEntries.end() || it->first != inID)
        fEntries.insert(it, Entry{inID, inData});
    fIDBits |= IDBit(inID);
}

bool VJsonLayoutObject::_FindProp(const VString& inKey, VJSONLayoutProp** outSlot) const
{
    // The key is compared with each slot's key exactly, so "Left" does not find "left". On a miss
    // the caller's pointer is set to null, and a caller that only asks whether the key exists may
    // pass null for it.
    for (VJSONLayoutProp* slot : fSlots)
        if (slot->GetKey()->EqualToStringRaw(inKey)) {
            if (outSlot != nullptr)
                *outSlot = slot;
            return true;
        }
    if (outSlot != nullptr)
        *outSlot = nullptr;
    return false;
}

void VJsonLayoutObject::ReadFromJson()
{
    // Only slots registered with the read flag are loaded here. The order matters: these first,
    // then DoReadFromJson for the rest and the geometry, and fLoaded last, so that the bounds
    // computed from the keys do not count as a change made by the user.
    for (auto& [id, data] : fAutoProps)
        if ((data.flags & kAuto_Read) != 0)
            data.slot->Load(fAccessor);
    DoReadFromJson();
    fLoaded = true;
}

void VJsonLayoutObject::DoReadFromJson()
{
    if (IsSubObject())
        return;
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fType, (VJSONLayoutProp*)&fLeft, (VJSONLayoutProp*)&fTop, (VJSONLayoutProp*)&fBottom,
          (VJSONLayoutProp*)&fRight, (VJSONLayoutProp*)&fWidth, (VJSONLayoutProp*)&fHeight})
        slot->Load(fAccessor);
    // This must follow the loading of all six geometry slots, since the far edges are worked out
    // from whichever of them are given.
    Props2Bounds();
}

VJSONValue VJsonLayoutObject::GetJson()
{
    // The JSON is brought up to date before it is handed out. The value returned wraps the
    // accessor's own object, not a copy made here.
    UpdateJsonObject();
    return VJSONValue(fAccessor.GetJSONObject());
}

bool VJsonLayoutObject::GetJSONProperty(const VString& inKey, VJSONValue& outValue, bool inIncludeDefault) const
{
    VJSONLayoutProp* slot = nullptr;
    // The three outcomes differ. An unknown key returns false and leaves outValue as it was. A key
    // at its default returns true with an undefined value, unless defaults are asked for.
    // Otherwise the value itself is returned.
    if (!_FindProp(inKey, &slot))
        return false;
    outValue.SetUndefined();
    if (slot->IsDefault() && !inIncludeDefault)
        return true;
    VJSONValue raw;
    slot->GetKeyValue(raw);
    // The value is cloned so that a caller who edits a returned object or array does not change
    // the form's own JSON.
    VJSONCloner cloner;
    if (cloner.CloneValue(raw, outValue) != VE_OK)
        outValue = raw;   // memory short: the value shared rather than lost
    return true;
}

void VJsonLayoutObject::DoResetAllProps()
{
    for (VJSONLayoutProp* slot : fSlots)
        slot->Default(fAccessor);
}

void VJsonLayoutObject::ResetAllProps()
{
    // Clearing the slots alone would leave fBounds at the old place, so the bounds are recomputed
    // from the defaults, and the document's geometry stamp is touched afterwards.
    DoResetAllProps();
    Props2Bounds();
    if (fDocument != nullptr)
        fDocument->TouchGeometryStamp();
}

bool VJsonLayoutObject::DoResetProperty(const VString& inKey)
{
    VJSONLayoutProp* slot = nullptr;
    if (!_FindProp(inKey, &slot))
        return false;
    const bool geometry =
        slot == &fLeft || slot == &fTop || slot == &fBottom || slot == &fRight || slot == &fWidth || slot == &fHeight;
    // The bounds can be ahead of the keys, as SetBounds writes no key itself. Say an object read
    // at left 10 has since been moved to left 40: resetting its width without this step would make
    // Props2Bounds take the old 10 and throw the object back.
    if (geometry)
        Bounds2Props();
    slot->Default(fAccessor);
    // With the other keys now current, only the edge that depended on the reset key moves.
    if (geometry)
        Props2Bounds();
    return true;
}

bool VJsonLayoutObject::ReloadProperty(const VString& inKey)
{
    VJSONLayoutProp* slot = nullptr;
    if (!_FindProp(inKey, &slot))
        return false;
    // Only the slot is read again. For a geometry key, fBounds keeps its value until Props2Bounds
    // runs.
    slot->Reload(fAccessor);
    return true;
}

void VJsonLayoutObject::DumpProps(VJSONArray*& outKeys) const
{
    // The caller receives a newly created array, and whatever outKeys pointed to before is
    // overwritten, so it should not come in holding an array still needed.
    outKeys = new VJSONArray;
    for (const VJSONLayoutProp* slot : fSlots)
        if (!outKeys->Push(VJSONValue(*slot->GetKey())))
            return;   // memory short: the keys so far
}

// ---- Geometry

bool VJsonLayoutObject::GeometryKeyHolds(const VString* inKey, const VJSONValue& inValue) const
{
    // Below, the key is recognised by its address and not by its text, so callers must pass the
    // very key object the slots were bound to; an equal string held elsewhere gives false.
    if (!inValue.IsNumber())
        return false;
    // The slot of the key, its kind and the object's asked only then.
    const VJSONLayoutProp_sLONG* slot = nullptr;
    if (inKey == fLeft.GetKey())
        slot = &fLeft;
    else if (inKey == fTop.GetKey())
        slot = &fTop;
    else if (inKey == fWidth.GetKey())
        slot = &fWidth;
    else if (inKey == fHeight.GetKey())
        slot = &fHeight;
    else if (inKey == fRight.GetKey())
        slot = &fRight;
    else if (inKey == fBottom.GetKey())
        slot = &fBottom;
    else
        return false;
    return !IsSubObject() && slot->HoldsOwnNumber(inValue.GetNumber());
}

void VJsonLayoutObject::SetBounds(const Rect& inBounds)
{
    // The old rectangle is copied before the base class overwrites it, because both the comparison
    // and DoBoundsChanged need it.
    const Rect old = fBounds;
    ::LayoutObject::SetBounds(inBounds);
    const bool changed = old.top != inBounds.top || old.left != inBounds.left || old.bottom != inBounds.bottom ||
                         old.right != inBounds.right;
    // Setting equal bounds, or any bounds during loading, ends here: neither the named selection's
    // change count nor DoBoundsChanged is touched.
    if (!fLoaded || !changed)
        return;
    if (fNamedSelection != nullptr)
        fNamedSelection->IncrementChangeCount();
    DoBoundsChanged(old);
}

void VJsonLayoutObject::Move(short inDH, short inDV)
{
    // A move does not pass through SetBounds, so it does its own notifying. Each side is clamped
    // separately: moving an object with left 32700 and right 32760 by 20 gives 32720 and 32767, so
    // its width shrinks at the limit.
    const Rect old = fBounds;
    fBounds.left = ClampShort(int64_t(fBounds.left) + inDH);
    fBounds.right = ClampShort(int64_t(fBounds.right) + inDH);
    fBounds.top = ClampShort(int64_t(fBounds.top) + inDV);
    fBounds.bottom = ClampShort(int64_t(fBounds.bottom) + inDV);
    if (fNamedSelection != nullptr)
        fNamedSelection->IncrementChangeCount();
    // What follows the object's place (a hosted view) moves with it.
    if (fLoaded && (inDH != 0 || inDV != 0))
        DoBoundsChanged(old);
}

void VJsonLayoutObject::Props2Bounds()
{
    if (IsSubObject())
        return;
    // The far edge as given, else the near edge plus the extent (given, or
    // the type's default, or 20).
    auto farEdge = [this](int inNear, VJSONLayoutProp_sLONG& inEdge, VJSONLayoutProp_sLONG& inExtent) {
        // A given far edge wins over a given extent: with left 10, right 80 and width 100, the
        // object ends at 80. Without the right key it ends at 110.
        if (!inEdge.IsUndefined())
            return ClampShort(inEdge.Get());
        if (!inExtent.IsUndefined())
            return ClampShort(int64_t(inNear) + inExtent.Get());
        // The 20 is set again after a failed lookup, so the result does not depend on what the
        // call left in the variable. With left 10, no right, no width and no default for the type,
        // right becomes 30.
        int32_t extent = 20;
        if (!inExtent.GetDefaultValue(fAccessor, extent))
            extent = 20;
        return ClampShort(int64_t(inNear) + extent);
    };
    Rect bounds;
    // The near edges come first because farEdge adds the extent to them, and it must start from
    // the clamped value that the rectangle will really hold.
    bounds.left = ClampShort(fLeft.Get());
    bounds.top = ClampShort(fTop.Get());
    bounds.right = farEdge(bounds.left, fRight, fWidth);
    bounds.bottom = farEdge(bounds.top, fBottom, fHeight);
    SetBounds(bounds);
}

// Inlined into its callers: the six keys' checks run without a call each,
// and only a key that must change is written.
[[gnu::always_inline]] inline void VJsonLayoutObject::WriteGeometryKey(VJSONLayoutProp_sLONG& ioSlot, int inValue)
{
    // A key of the wrong JSON type that reads as the number stays as read;
    // the object's own key holding that very number already (every save and
    // every change passes here for every key) needs nothing written.
    if (int32_t(ioSlot) == inValue &&
        (ioSlot.GetError() != 0 || (!ioSlot.IsDefault() && ioSlot.HoldsNumber(double(inValue)))))
        return;
    // A value that so far comes only from the type's defaults is written even when the number is
    // the same: a left of 10 read from the defaults becomes a key of the object's own. From then
    // on it no longer follows the defaults.
    ioSlot.Set(inValue, fAccessor, nullptr);
}

// Chooses which of the far edge and the extent to write, so that a form keeps the keys it was
// written with. An object with its own width 100 but no right, now spanning 10 to 130, gets width
// 120 and still no right; one with both gets both updated.
[[gnu::always_inline]] inline void
VJsonLayoutObject::WriteExtent(VJSONLayoutProp_sLONG& ioEdge, VJSONLayoutProp_sLONG& ioExtent, int inEdge, int inExtent)
{
    // The keys the object's own JSON holds are the ones written: a far edge
    // given by the object gets no extent from its type's defaults.
    if (!ioEdge.IsDefault() || !ioExtent.IsDefault()) {
        if (!ioEdge.IsDefault())
            WriteGeometryKey(ioEdge, inEdge);
        if (!ioExtent.IsDefault())
            WriteGeometryKey(ioExtent, inExtent);
        return;
    }
    // Here neither key is the object's own, so values known from the type's defaults decide: the
    // far edge if there is one, together with the extent if that is known too.
    if (!ioEdge.IsUndefined()) {
        WriteGeometryKey(ioEdge, inEdge);
        if (!ioExtent.IsUndefined())
            WriteGeometryKey(ioExtent, inExtent);
        return;
    }
    if (!ioExtent.IsUndefined()) {
        WriteGeometryKey(ioExtent, inExtent);
        return;
    }
    // With nothing known of either key, the far edge is written, so the size is not lost when the
    // object is read again.
    WriteGeometryKey(ioEdge, inEdge);
}

void VJsonLayoutObject::Bounds2Props()
{
    if (IsSubObject())
        return;
    WriteGeometryKey(fLeft, fBounds.left);
    WriteGeometryKey(fTop, fBounds.top);
    // The subtraction is done in int, so an extent beyond 16 bits survives: from -30000 to 30000
    // the width is written as 60000, and farEdge adds it back to give 30000.
    WriteExtent(fRight, fWidth, fBounds.right, fBounds.right - fBounds.left);
    WriteExtent(fBottom, fHeight, fBounds.bottom, fBounds.bottom - fBounds.top);
}

bool VJsonLayoutObject::ChangeSide(int16_t Rect::*inSide, short inValue)
{
    // The false returned for an unchanged side also keeps the setters from writing a key, so
    // setting a side to its present value leaves the JSON alone.
    if (fBounds.*inSide == inValue)
        return false;
    Rect bounds = fBounds;
    bounds.*inSide = inValue;
    SetBounds(bounds);
    return true;
}

void VJsonLayoutObject::SetLeft(short inValue, bool inWriteKey)
{
    // ChangeSide has to stand first in the condition: the bounds must change even when the caller
    // wants no key written, and the other order would skip it.
    if (ChangeSide(&Rect::left, inValue) && inWriteKey)
        fLeft.Set(inValue, fAccessor, nullptr);
}

void VJsonLayoutObject::SetTop(short inValue, bool inWriteKey)
{
    if (ChangeSide(&Rect::top, inValue) && inWriteKey)
        fTop.Set(inValue, fAccessor, nullptr);
}

void VJsonLayoutObject::SetRight(short inValue, bool inWriteKey)
{
    // By the time the key is written ChangeSide has updated fBounds, so the edge and the width are
    // both taken from the new rectangle.
    if (ChangeSide(&Rect::right, inValue) && inWriteKey)
        WriteExtent(fRight, fWidth, fBounds.right, fBounds.right - fBounds.left);
}

void VJsonLayoutObject::SetBottom(short inValue, bool inWriteKey)
{
    if (ChangeSide(&Rect::bottom, inValue) && inWriteKey)
        WriteExtent(fBottom, fHeight, fBounds.bottom, fBounds.bottom - fBounds.top);
}

bool VJsonLayoutObject::AdjustBoundsForTextAngle(int inOldAngle, int inNewAngle)
{
    // Only quarter turns count. Any other angle, such as 45, satisfies neither test, and the box
    // is left alone.
    auto horizontal = [](int a) { return a == 0 || a == 180; };
    auto vertical = [](int a) { return a == 90 || a == 270; };
    if (inOldAngle == inNewAngle)
        return false;
    const int width = fBounds.right - fBounds.left, height = fBounds.bottom - fBounds.top;
    bool act = false;
    // The box is turned only if its long side still follows the old direction. One that is already
    // taller than wide is kept when the text becomes vertical.
    if (horizontal(inOldAngle) && vertical(inNewAngle))
        act = width > height;
    else if (vertical(inOldAngle) && horizontal(inNewAngle))
        act = width < height;
    if (!act)
        return false;
    // Width and height are swapped with left and bottom held in place. A box with left 10, top
    // 100, right 110 and bottom 120 becomes 10, 20, 30, 120. With top 50 and bottom 70 the new top
    // would be -30, so it stops at 0 and the bottom moves to 100.
    Rect bounds = fBounds;
    bounds.right = ClampShort(int64_t(bounds.left) + height);
    bounds.top = ClampShort(std::max<int64_t>(0, int64_t(fBounds.top) + height - width));
    bounds.bottom = ClampShort(int64_t(bounds.top) + width);
    SetBounds(bounds);
    return true;
}

void VJsonLayoutObject::ChangedTextSize(bool inFlag)
{
    if (IsSubObject())
        return;
    short width = GetWidth(), height = GetHeight();
    // AcceptSize may alter both numbers, but only the height is used afterwards: the object grows
    // or shrinks at its bottom edge and keeps its width.
    AcceptSize(&width, &height, inFlag);
    Rect bounds = fBounds;
    bounds.bottom = ClampShort(int64_t(bounds.top) + height);
    SetBounds(bounds);
    if (fEditControl != nullptr) {
        VRefPtr<VFont> font(RetainVFont(0), false);
        fEditControl->SetFont(font.Get());
    }
}

void VJsonLayoutObject::DoAcceptSize(VGraphicContext*, short* ioWidth, short* ioHeight, bool)
{
    // Either pointer may be null when the caller has only one measure to check. Zero and negative
    // sizes become 1, so an object cannot collapse to nothing.
    if (ioWidth != nullptr && *ioWidth < 1)
        *ioWidth = 1;
    if (ioHeight != nullptr && *ioHeight < 1)
        *ioHeight = 1;
}

void VJsonLayoutObject::BestSize(short& outWidth, short& outHeight) const
{
    // The absolute value makes reversed bounds give a usable size: left 50 and right 20 yield 30.
    // The 64-bit difference is clamped, so a span of 60000 is reported as 32767.
    outWidth = ClampShort(std::abs(int64_t(fBounds.right) - fBounds.left));
    outHeight = ClampShort(std::abs(int64_t(fBounds.bottom) - fBounds.top));
}

// ---- Building from JSON

namespace {

struct WidgetClass {
    VString type;
    VJsonLayoutObject::Builder builder;
};

std::vector<WidgetClass>& WidgetClasses()
{
    // A static inside the function is built on first use, so widget classes can be registered
    // during static initialisation of other source files, whatever order those run in.
    static std::vector<WidgetClass> sClasses;
    return sClasses;
}

// An object of a type the forms know whose widget class is not registered:
// it keeps its JSON as it is read, with the common slots only, so that a
// form read and saved loses none of its objects.
class LayoutObjectOfKnownType : public VJsonLayoutObject {
public:
    LayoutObjectOfKnownType(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
        : VJsonLayoutObject(inDocument, inJSON)
    {
        // The properties are set up in the constructor because CreateFromJSON calls ReadFromJson
        // straight after building, and that finds only slots already registered. A registered
        // builder has to return its object in the same state.
        _InitProperties();
    }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }

private:
    VJSONLayoutProp_ScriptFlags fEvents;   // never bound: its events stay in its JSON
};

// One of the object types of the forms' own table, compared exactly.
bool IsKnownObjectType(const VString& inType)
{
    // The list is filled once, on the first call, and reused afterwards, so the type table is not
    // turned into strings again for each object.
    static const std::vector<VString> sTypes = [] {
        std::vector<VString> types;
        for (size_t i = 0; i < VJSONForm::GetObjectTypeCount(); ++i)
            types.emplace_back(VJSONForm::GetObjectTypeName(i));
        return types;
    }();
    return std::any_of(sTypes.begin(), sTypes.end(), [&](const VString& t) { return t.EqualToStringRaw(inType); });
}

}   // namespace

void VJsonLayoutObject::RegisterWidgetClass(const VString& inType, Builder inBuilder)
{
    // The first builder registered for a type stays; a later one for the same type is ignored
    // without notice.
    for (const WidgetClass& c : WidgetClasses())
        if (c.type.EqualToStringRaw(inType))
            return;
    WidgetClasses().push_back({inType, inBuilder});
}

bool VJsonLayoutObject::CreateFromJSON(const VString& inName, const VJSONValue& inJSON, VJSONLayoutDocument* inDocument,
                                       VJsonLayoutObject*& outObject)
{
    outObject = nullptr;
    VJSONObject* json = inJSON.GetObject();
    VString type;
    // JSON that is not an object, or has no type, fails with outObject already null. The caller
    // may therefore rely on outObject being set only when the result is true.
    if (json == nullptr || !json->GetPropertyAsString(K::type, type))
        return false;
    // Registered classes are searched before the built-in builders, so registering a type that
    // VJsonWidgets also knows takes precedence over it.
    for (const WidgetClass& c : WidgetClasses())
        if (c.type.EqualToStringRaw(type)) {
            VJsonLayoutObject* object = c.builder(inDocument, json);
            if (object == nullptr)
                return false;
            object->ReadFromJson();
            object->SetName(inName);
            outObject = object;
            return true;
        }
    if (Builder builder = VJsonWidgets::FindBuilder(type)) {
        VJsonLayoutObject* object = builder(inDocument, json);
        object->ReadFromJson();
        object->SetName(inName);
        outObject = object;
        return true;
    }
    // A type that no builder serves is kept only if the forms' own table lists it. A word unknown
    // there makes the call fail and no object is created.
    if (!IsKnownObjectType(type))
        return false;
    VJsonLayoutObject* object = new LayoutObjectOfKnownType(inDocument, json);
    object->ReadFromJson();
    object->SetName(inName);
    outObject = object;
    return true;
}

bool VJsonLayoutObject::CreateForTestU(const VString& inName, const VString& inType, VJSONLayoutDocument* inDocument,
                                       VJsonLayoutObject*& outObject)
{
    outObject = nullptr;
    for (const WidgetClass& c : WidgetClasses())
        if (c.type.EqualToString(inType, false)) {
            // The JSON is made from the registered spelling of the type, not from the caller's,
            // because the comparison above need not be an exact one.
            VRefPtr<VJSONObject> json(VJsonWidgetTemplateMgr::NewWidgetJSON(c.type), false);
            VJsonLayoutObject* object = c.builder(inDocument, json.Get());
            if (object == nullptr)
                return false;
            object->SetName(inName);
            outObject = object;
            return true;
        }
    if (VJsonWidgets::NewBuilder create = VJsonWidgets::FindNewBuilder(inType)) {
        VJsonLayoutObject* object = create(inDocument);
        object->SetName(inName);
        outObject = object;
        return true;
    }
    return false;
}

// ---- Names

void VJsonLayoutObject::NameObject()
{
    // An object that already has a name keeps it, and without a document there is nothing to make
    // a new name unique against.
    if (!fName.IsEmpty() || fDocument == nullptr)
        return;
    // The base name of the object's kind in list 182 (a list box's column,
    // header or footer: 200 + its kind; the plug-in areas share 100), else
    // the type word with the first letter raised ("Button", "Input") or the
    // part's kind, then a number the document makes unique.
    const int kind = IsSubObject() ? 200 + GetSubObjectKind()
                                   : std::min(VJSONLayoutDocument::ObjectKindFromJSONKind(fType.Get()), 100);
    VString name;
    // A kind of 0 or less has no entry to look up, so the name stays empty and the type word is
    // used below, just as when the list yields nothing.
    if (kind > 0)
        gs(name, 182, kind);
    if (!name.IsEmpty()) {
        name.AppendString(VString("1"));
        fDocument->AcceptObjectName(name, this, nullptr);
        return;
    }
    name = fType.Get();
    if (IsSubObject()) {
        // The list box's own default footer name is "Footer" too; its grid
        // model lies outside what this folder may include.
        static const char* const kSubObjectNames[] = {"Column", "Header", "Footer"};
        // A kind outside 1 to 3 leaves the name empty, and the object is then called "Object" like
        // one without a type.
        const int kind = GetSubObjectKind();
        name = kind >= 1 && kind <= 3 ? VString(kSubObjectNames[kind - 1]) : VString();
    }
    if (name.IsEmpty())
        name = VString("Object");
    VString first;
    name.GetSubString(1, 1, first);
    VString rest;
    // Positions in the string start at 1. A one-letter name has no rest to take, so the call is
    // skipped and rest stays empty. For "button" the parts are "b" and "utton", which give
    // "Button1".
    if (name.GetLength() > 1)
        name.GetSubString(2, name.GetLength() - 1, rest);
    first.ToUpperCase();
    name = first;
    name.AppendString(rest);
    name.AppendString(VString("1"));
    fDocument->AcceptObjectName(name, this, nullptr);
}

void VJsonLayoutObject::_GetDataSourceNameForDisplay(const VString& inSource, VString& outText) const
{
    if (!inSource.IsEmpty()) {
        outText = inSource;
        return;
    }
    // Without a data source the object's own name is shown in quotes, which tells it apart from a
    // real source: an object named Input1 appears as "Input1", quotes included.
    outText = VString("\"");
    outText.AppendString(fName);
    outText.AppendUniChar('"');
}

void VJsonLayoutObject::GetCanonicalURL(std::vector<VString>& outParts) const
{
    // The list is emptied first, so an object without a document returns no parts rather than
    // those left from an earlier call.
    outParts.clear();
    if (fDocument != nullptr)
        GetCanonicalObjectPath(fName, fDocument->GetName(), fDocument->GetCritRoot(), outParts);
}

// ---- Sub-objects

void VJsonLayoutObject::AddSubObject(::LayoutObject* inChild)
{
    if (inChild == nullptr)
        return;
    BumpStructureGeneration();
    // The cast is unchecked, so a child must be a VJsonLayoutObject. Its links are overwritten, so
    // it must first be taken out of any other parent's list. It is added at the end, and the order
    // of the children is the order of the calls.
    auto* child = static_cast<VJsonLayoutObject*>(inChild);
    child->fParent = this;
    child->fNext = nullptr;
    child->fPrevious = fLastChild;
    if (fLastChild != nullptr)
        static_cast<VJsonLayoutObject*>(fLastChild)->fNext = child;
    else
        fFirstChild = child;
    fLastChild = child;
}

void VJsonLayoutObject::RemoveSubObject(::LayoutObject* inChild, bool inDispose)
{
    ::LayoutObject* found = fFirstChild;
    // The list is searched before anything is unlinked, so a child of another parent, or null,
    // changes nothing.
    while (found != nullptr && found != inChild)
        found = found->GetNextObject();
    if (found == nullptr)
        return;
    BumpStructureGeneration();
    auto* child = static_cast<VJsonLayoutObject*>(found);
    if (child->fPrevious != nullptr)
        static_cast<VJsonLayoutObject*>(child->fPrevious)->fNext = child->fNext;
    else
        fFirstChild = child->fNext;
    if (child->fNext != nullptr)
        static_cast<VJsonLayoutObject*>(child->fNext)->fPrevious = child->fPrevious;
    else
        fLastChild = child->fPrevious;
    // All three links are cleared before the child is deleted or let go, so it no longer refers to
    // its former siblings. With inDispose false the caller takes over the object.
    child->fNext = child->fPrevious = child->fParent = nullptr;
    if (inDispose)
        delete child;
}

void VJsonLayoutObject::RemoveAllSubObjects()
{
    ::LayoutObject* child = fFirstChild;
    // The next child is fetched before the current one can be deleted. Children that are not
    // sub-objects stay in the list.
    while (child != nullptr) {
        ::LayoutObject* next = child->GetNextObject();
        if (child->IsSubObject())
            RemoveSubObject(child, true);
        child = next;
    }
}

// ---- Selection and groups

bool VJsonLayoutObject::IsMasterOfNamedSelection() const
{
    return fNamedSelection != nullptr && fNamedSelection->GetMaster() == this;
}

int VJsonLayoutObject::GetLayer() const
{
    // Within a named selection the selection's layer counts, so its members share one layer
    // whatever their own is.
    return fNamedSelection != nullptr ? fNamedSelection->GetLayer() : ::LayoutObject::GetLayer();
}

void VJsonLayoutObject::SelectObject(ILayoutEditor* inEditor, bool)
{
    if (fSelected)
        return;
    // The flag is set before the parent is told, so the parent sees the new state, and a repeated
    // call returns at the test above. A sub-object leaves the rest to its parent and does not
    // invalidate itself in the editor.
    fSelected = true;
    if (IsSubObject()) {
        if (fParent != nullptr)
            fParent->DoSelectSubObject(this);
        return;
    }
    if (inEditor != nullptr)
        inEditor->InvalObject(this, 32);
}

void VJsonLayoutObject::DeselectObject(ILayoutEditor* inEditor)
{
    if (!fSelected)
        return;
    // This mirrors SelectObject: the flag first, then either the parent or the editor is told. A
    // null editor is allowed and merely means that no area is invalidated.
    fSelected = false;
    if (IsSubObject()) {
        if (fParent != nullptr)
            fParent->DoDeselectSubObject(this);
        return;
    }
    if (inEditor != nullptr)
        inEditor->InvalObject(this, 32);
}

void VJsonLayoutObject::DeselectObjects(ILayoutEditor* inEditor, ::LayoutObject* inExcept)
{
    VJsonLayoutObjectIterator objects(this, false, true, true);
    for (::LayoutObject* object = objects.GetCurrent(); object != nullptr; object = objects.Advance()) {
        if (object == inExcept || !object->IsSelected())
            continue;
        // JSON objects are given the editor so that they can have their area redrawn; other layout
        // objects have only the form without it. Passing null for inExcept spares none.
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
            json->DeselectObject(inEditor);
        else
            object->DeselectObject();
    }
}

}   // namespace ovak
