// The plain runtime form object (see the header).
#include "forms/objects/VFormObject_Plain.h"

#include "Sources/CoreRuntime/params/VFormParams.h"

namespace {

// Control kinds of active objects that act on a click.
bool IsButtonKind(uint8_t inKind) { return inKind == 2 || inKind == 3 || inKind == 4; }

}  // namespace

// The record is borrowed, not owned. A null or empty handle leaves the name empty, the object
// visible and the type 0. The const_cast is there because fDefinition holds a counted reference,
// which needs a non-const object.
VFormObject_Plain::VFormObject_Plain(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                     const ovak::VJSONObject* inDefinition)
    : VFormObject(inContext), fRecord(inRecord), fPage(inPage), fDefinition(const_cast<ovak::VJSONObject*>(inDefinition))
{
    if (fRecord != nullptr && *fRecord != nullptr) {
        const obj* record = *fRecord;
        fName = record->name;
        fVisible = (record->flags & kObjFlag_Hidden) == 0;
        // The record stores edges and the view a size: left 10 and right 110 give a width of 100.
        SetViewRect(ovak::VRect{double(record->bounds.left), double(record->bounds.top),
                                double(record->bounds.right - record->bounds.left),
                                double(record->bounds.bottom - record->bounds.top)});
    }
}

VFormObject_Plain::~VFormObject_Plain() = default;

bool VFormObject_Plain::IsWebArea() const
{
    // The type must be checked before the cast below, since only these two record types are laid
    // out as a pcplugin. It also covers a null record, whose type is 0.
    if (GetType() != kObjType_PluginArea && GetType() != kObjType_PluginArea26)
        return false;
    const auto* area = reinterpret_cast<const pcplugin*>(*fRecord);
    return area->areaKind.EqualToStringRaw(ovak::VString("!webc")) ||
           area->areaKind.EqualToStringRaw(ovak::VString("!webv"));
}

IWebAreaView* VFormObject_Plain::GetWebAreaView()
{
    // Later calls return the same viewer. The object owns it, so callers must not delete it.
    if (fWebView == nullptr && IsWebArea())
        fWebView = std::make_unique<VHeadlessWebView>();
    return fWebView.get();
}

bool VFormObject_Plain::MatchForReference(const VFormObjectRef& inReference) const
{
    return inReference.MatchForReference(nullptr, nullptr, fName, nullptr);
}

lienobj* VFormObject_Plain::GetActiveRecord() const
{
    // Most of the questions below go through this check, so records of another type are never read
    // as a lienobj.
    return GetType() == kObjType_Active ? ObjRecord<lienobj>(fRecord) : nullptr;
}

bool VFormObject_Plain::IsButton() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr && IsButtonKind(record->controlKind);
}

bool VFormObject_Plain::IsEntry() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || record->controlKind != 0)
        return false;
    // A record without entry attributes counts as enterable; only attributes that say otherwise
    // refuse typing.
    return record->entryAttributes == nullptr || (*record->entryAttributes)->enterable != 0;
}

bool VFormObject_Plain::IsFocusable() const
{
    if (!fVisible)
        return false;
    // Entries are accepted before the record's focusable mark is looked at, so that mark has no
    // effect on them.
    if (IsEntry())
        return true;
    const lienobj* record = GetActiveRecord();
    return record != nullptr && record->focusable != 0;
}

bool VFormObject_Plain::IsMandatory() const
{
    // Without a JSON definition, or without the property, the entry is optional.
    if (!fDefinition)
        return false;
    ovak::VJSONValue value;
    return fDefinition->GetProperty(ovak::VString("mandatory"), value) && value.IsTrue();
}

void VFormObject_Plain::SetBounds(const ovak::VRect& inRect)
{
    SetViewRect(inRect);
    if (fRecord == nullptr || *fRecord == nullptr)
        return;
    Rect& bounds = (*fRecord)->bounds;
    // The view keeps the fractions while the record drops them, edge by edge: x 10.6 with width
    // 20.6 stores left 10 and right 31. The edges must fit an int16_t.
    bounds.left = int16_t(inRect.x);
    bounds.top = int16_t(inRect.y);
    bounds.right = int16_t(inRect.x + inRect.width);
    bounds.bottom = int16_t(inRect.y + inRect.height);
}

bool VFormObject_Plain::HitTest(const ovak::VPoint& inLocal) const
{
    if (!fVisible)
        return false;
    ovak::VRect rect;
    GetViewRect(rect, -1);
    // The left and top edges belong to the object, the right and bottom ones don't, so a point on
    // the line between two touching objects hits only one.
    return inLocal.x >= rect.x && inLocal.x < rect.x + rect.width && inLocal.y >= rect.y &&
           inLocal.y < rect.y + rect.height;
}

ovak::VString VFormObject_Plain::GetDataSource() const
{
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && !record->dataSource.IsEmpty())
        return record->dataSource;
    // An object without data source shows the variable of its name.
    return record != nullptr ? fName : ovak::VString();
}

uint8_t VFormObject_Plain::GetValueKind() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr ? record->valueKind : 0;
}
