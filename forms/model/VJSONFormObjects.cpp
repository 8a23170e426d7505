// The runtime object list of a JSON form: the page walk, the header record
// filled from the form keys, and the entry orders of the pages. The record
// of each object comes from the builder its "type" registered.
#include <cmath>
#include <utility>

#include "forms/records/VFormRecords.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VFormObjectKinds.h"

namespace ovak {

namespace {

// An "objects" value that is not an object counts as a page without objects, and an "entryOrder"
// that is not an array is ignored.
const VString kPages("pages"), kObjects("objects"), kEntryOrder("entryOrder");

// A number clamped to the 16-bit range and truncated: the one the form
// builders share.
using jsonform::ClampToInt16;

using jsonform::Number;

// Adds one name per array entry, behind those already in ioNames, with duplicates kept; a value
// that is not an array adds nothing.
void AppendNames(const VJSONValue& inOrder, std::vector<VString>& ioNames)
{
    const VJSONArray* a = inOrder.GetArray();
    for (size_t i = 0; a != nullptr && i < a->GetCount(); ++i) {
        VString name;
        a->GetAtPtr(i)->GetString(name);
        ioNames.push_back(name);
    }
}

}  // namespace

// The index in outPages is the page number, and a null entry is a page without objects. The result
// is either empty, when the form is null or has neither usable key, or at least two entries long,
// so page 1 exists whenever page 0 does.
void VJSONForm::GetPageObjects(const VJSONObject* inForm, std::vector<VRefPtr<VJSONObject>>& outPages)
{
    outPages.clear();
    if (inForm == nullptr)
        return;
    VJSONValue pages;
    // A form without "pages" may hold its objects at the top level. They become page 1, behind an
    // empty page 0.
    if (!inForm->GetProperty(kPages, pages)) {
        VJSONValue objects;
        if (inForm->GetProperty(kObjects, objects) && objects.IsObject()) {
            outPages.emplace_back();
            outPages.emplace_back(objects.GetObject());
        }
        return;
    }
    if (const VJSONArray* a = pages.GetArray()) {
        for (size_t i = 0; i < a->GetCount(); ++i) {
            VJSONValue objects;
            const VJSONObject* page = a->GetAtPtr(i)->GetObject();
            // A page without usable objects still takes its place. Skipping it would shift the
            // later pages away from the numbers CollectEntryOrders uses when it walks the same
            // array.
            if (page != nullptr && page->GetProperty(kObjects, objects) && objects.IsObject())
                outPages.emplace_back(objects.GetObject());
            else
                outPages.emplace_back();
        }
    }
    // An empty "pages" array, or a value that is no array, ends here as two empty pages, so
    // CreateObjectList still builds a form.
    while (outPages.size() < 2)
        outPages.emplace_back();
}

// Each axis contributes at most one flag, move or grow; a missing or unknown word leaves that axis
// fixed at no flag.
uint8_t VJSONForm::GetResizeAttributes(const VJSONObject* inDefinition)
{
    uint8_t flags = 0;
    VString x, y;
    if (inDefinition != nullptr && jsonform::String(inDefinition, VJSONFormKeys::sizingX, x)) {
        if (x.EqualToStringRaw(VJSONFormKeys::move))
            flags |= kObjResize_MoveX;
        else if (x.EqualToStringRaw(VJSONFormKeys::grow))
            flags |= kObjResize_GrowX;
    }
    if (inDefinition != nullptr && jsonform::String(inDefinition, VJSONFormKeys::sizingY, y)) {
        if (y.EqualToStringRaw(VJSONFormKeys::move))
            flags |= kObjResize_MoveY;
        else if (y.EqualToStringRaw(VJSONFormKeys::grow))
            flags |= kObjResize_GrowY;
    }
    return flags;
}

// The record must exist, since the handle is followed unchecked; NewShape tests it first. A
// missing or unknown "visibility" leaves the hidden flag and the row visibility as the new record
// had them.
void VJSONForm::GetCommonAttributes(obj** ioRecord, const VJSONObject* inDefinition, const VString& inName)
{
    obj* record = *ioRecord;
    record->name = inName;
    record->resizeFlags = GetResizeAttributes(inDefinition);
    VString visibility;
    if (!jsonform::String(inDefinition, VJSONFormKeys::visibility, visibility))
        return;
    struct Word {
        const char* word;
        bool hidden;
        uint8_t rows;
    };
    // The two row words also clear the hidden flag: such an object is shown, and
    // listRowVisibility, 1 or 2, narrows the rows.
    static const Word kWords[] = {
        {"visible", false, 0}, {"hidden", true, 0}, {"selectedRows", false, 1}, {"unselectedRows", false, 2}};
    for (const Word& w : kWords)
        if (visibility.EqualToStringRaw(VString(w.word))) {
            record->flags = uint8_t(w.hidden ? (record->flags | kObjFlag_Hidden) : (record->flags & ~kObjFlag_Hidden));
            record->listRowVisibility = w.rows;
            return;
        }
}

namespace {

// One axis of GetBounds: outStart and outEnd in form coordinates, the raw
// edges NaN where the JSON leaves them open.
void AxisBounds(const VJSONObject* inDefinition, const VString& inStartKey, const VString& inEndKey,
                const VString& inExtentKey, double& outStart, double& outEnd, double& outRawStart, double& outRawEnd)
{
    // NaN marks an edge the JSON did not fix, which a caller could not tell from a real 0 in the
    // rounded result.
    const double nan = std::nan("");
    double start = 0, end = 0, extent = 0;
    bool hasStart = Number(inDefinition, inStartKey, start);
    bool hasEnd = Number(inDefinition, inEndKey, end);
    if (hasStart) {
        outRawStart = start;
        // With both edges given the extent key is not read: left 10, right 50 and width 100 give
        // an extent of 40.
        if (hasEnd) {
            extent = end - start;
            outRawEnd = end;
        } else if (Number(inDefinition, inExtentKey, extent)) {
            // Left 10 and width 30 give a raw right edge of 40.
            outRawEnd = start + extent;
        } else {
            extent = 0;
            outRawEnd = nan;
        }
    } else if (hasEnd) {
        // With only the end edge the start is counted back: right 100 and width 30 give 70.
        // Without a width both edges fall on 100, and the raw start is NaN because it was not
        // given.
        bool hasExtent = Number(inDefinition, inExtentKey, extent);
        if (!hasExtent)
            extent = 0;
        start = end - extent;
        outRawStart = hasExtent ? start : nan;
        outRawEnd = end;
    } else {
        // Without either edge the extent key is not consulted, and the axis collapses to 0 with
        // both raw edges open.
        start = 0;
        extent = 0;
        outRawStart = outRawEnd = nan;
    }
    // Whole numbers enclosing the edges, then the 16-bit range by clamping.
    outStart = std::floor(start);
    // The sum is rounded up, not the extent, so no fraction is cut off: left 10.2 and width 5.5
    // end at 15.7 and give 10 to 16.
    outEnd = std::ceil(start + extent);
    // An end before its start gives an empty span at the start: left 50 and right 20 become 50 to
    // 50, while the raw edges keep 50 and 20.
    if (outEnd < outStart)
        outEnd = outStart;
}

}  // namespace

void VJSONForm::GetBounds(const VJSONObject* inDefinition, Rect& outRect, RawBounds* outRaw)
{
    double left, right, top, bottom;
    RawBounds raw;
    AxisBounds(inDefinition, VJSONFormKeys::left, VJSONFormKeys::right, VJSONFormKeys::width, left, right, raw.left,
               raw.right);
    AxisBounds(inDefinition, VJSONFormKeys::top, VJSONFormKeys::bottom, VJSONFormKeys::height, top, bottom, raw.top,
               raw.bottom);
    // Clamping applies to outRect alone; outRaw receives the edges unrounded and unclamped.
    outRect.left = ClampToInt16(left);
    outRect.right = ClampToInt16(right);
    outRect.top = ClampToInt16(top);
    outRect.bottom = ClampToInt16(bottom);
    if (outRaw != nullptr)
        *outRaw = raw;
}

namespace {

// A shape record with its common attributes, bounds and drawing (white
// fill, black line, dash pattern).
obj** NewShape(obj** inHandle, uint8_t inType, const VString& inName, const VJSONObject* inDefinition)
{
    // A failed allocation passes through as null, so the callers test the returned handle before
    // they add their own fields.
    if (inHandle == nullptr)
        return nullptr;
    rectobj* shape = ObjRecord<rectobj>(inHandle);
    // The type is set here because newrect serves both rectangles and lines.
    shape->type = inType;
    VJSONForm::GetCommonAttributes(inHandle, inDefinition, inName);
    VJSONForm::GetBounds(inDefinition, shape->bounds, nullptr);
    shape->drawing = VJSONForm::CreateDrawingSpec(inDefinition, V8ZColor::sWhiteColor, V8ZColor::sBlackColor);
    VJSONForm::GetDashArray(inDefinition, shape->drawing);
    return inHandle;
}

}  // namespace

obj** VJSONForm::CreateObjRectangle(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewShape(newrect(), kObjType_Rect, inName, inDefinition);
    double radius = 0;
    // Having a numeric "borderRadius" makes the shape a round rectangle, whatever its value; 0
    // does so too.
    if (handle != nullptr && Number(inDefinition, VJSONFormKeys::borderRadius, radius)) {
        rectobj* shape = ObjRecord<rectobj>(handle);
        shape->type = kObjType_RoundRect;
        shape->drawing.SetCornerRadius(ClampToInt16(radius));
        // Read back from the drawing rather than computed again, so the record and its drawing
        // hold the same radius.
        shape->cornerRadius = shape->drawing.GetCornerRadius();
    }
    return handle;
}

obj** VJSONForm::CreateObjOval(const VString& inName, const VJSONObject* inDefinition) const
{
    return NewShape(newcerc(), kObjType_Oval, inName, inDefinition);
}

obj** VJSONForm::CreateObjLine(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewShape(newrect(), kObjType_Line, inName, inDefinition);
    VString start;
    // Only "bottomLeft" changes the direction; any other start point leaves the value of the new
    // record.
    if (handle != nullptr && jsonform::String(inDefinition, VJSONFormKeys::startPoint, start) &&
        start.EqualToStringRaw(VJSONFormKeys::bottomLeft))
        ObjRecord<rectobj>(handle)->lineDirection = 1;
    return handle;
}

// The "type" words are those of the registered kinds (VFormObjectKinds),
// in the order of the list of kinds.
size_t VJSONForm::GetObjectTypeCount()
{
    size_t count = 0;
    // Kinds without a type word are left out here and in GetObjectTypeName alike, so the indexes 0
    // to count - 1 all have a name.
    for (const VFormObjectKind& kind : VFormObjectKinds::All())
        count += kind.fType != nullptr ? 1 : 0;
    return count;
}

const char* VJSONForm::GetObjectTypeName(size_t inIndex)
{
    for (const VFormObjectKind& kind : VFormObjectKinds::All())
        if (kind.fType != nullptr && inIndex-- == 0)
            return kind.fType;
    return nullptr;
}

obj** VJSONForm::CreateOneObject(const VString& inName, const VJSONObject* inDefinition) const
{
    // Type names compare exactly, read where they lie; an unknown type is
    // skipped.
    const VFormObjectKind* found = nullptr;
    // A "type" that is not a string gives no object. For a string the lookup counts as done even
    // if it finds no kind; the null test on found below deals with that.
    if (!jsonform::WithValue(inDefinition, VJSONFormKeys::type, [&found](const VJSONValue& inType) {
            const VString* type = inType.GetStringPtr();
            if (type == nullptr)
                return false;
            found = VFormObjectKinds::FindType(*type);
            return true;
        }))
        return nullptr;
    obj** record =
        found != nullptr && found->fBuildRecord != nullptr ? found->fBuildRecord(*this, inName, inDefinition) : nullptr;
    // Reached with null for an unknown type, for a kind that has no builder and for a builder that
    // failed; the caller drops the object and goes on.
    if (record == nullptr)
        return nullptr;
    (void)jsonform::WithValue(inDefinition, VJSONFormKeys::visibility, [record](const VJSONValue& inVisibility) {
        // Settles the hidden flag for every kind of record, whatever its builder did with it. Only
        // "hidden" sets it; another word or a value that is not a string clears it. The row
        // visibility is left to the builder.
        const VString* word = inVisibility.GetStringPtr();
        if (word != nullptr && word->EqualToStringRaw(VJSONFormKeys::hidden))
            (*record)->flags |= kObjFlag_Hidden;
        else
            (*record)->flags &= uint8_t(~kObjFlag_Hidden);
        return true;
    });
    // Objects that keep their value with the form's memorized geometry.
    if (jsonform::WithValue(inDefinition, VJSONFormKeys::memorizeValue,
                            [](const VJSONValue& inMemorize) { return inMemorize.IsTrue(); }))
        (*record)->flags |= kObjFlag_MemorizeValue;
    return record;
}

// Accepts a table number or a table name; 0 means no table.
int16_t VJSONForm::GetTableAttribute(const VJSONObject* inDefinition, const VString& inKey) const
{
    VJSONValue value;
    if (inDefinition == nullptr || fDatabase == nullptr || !jsonform::Value(inDefinition, inKey, value))
        return 0;
    if (value.IsNumber()) {
        double n = value.GetNumber();
        // The range is tested on the double, before the 16-bit cast: 2.5, 0 and numbers past the
        // last table give 0. A number in range still needs a table behind it, which the next lines
        // check.
        if (n != std::floor(n) || n < 1 || n > fDatabase->GetLastTableNo())
            return 0;
        return fDatabase->GetCritHandle(int16_t(n)) != nullptr ? int16_t(n) : 0;
    }
    if (const VString* name = value.GetStringPtr())
        return fDatabase->FindTableNoByName(*name);
    return 0;
}

// Most fields are written only when their key is present, so an absent key leaves what newdebut
// put in the header.
void VJSONForm::FillHeader(obj** ioHeader) const
{
    debut* header = ObjRecord<debut>(ioHeader);
    const VJSONObject* form = fForm.Get();
    VString text;
    bool flag = false;
    double n = 0;
    if (form->GetPropertyAsString(VJSONFormKeys::windowTitle, text))
        header->windowTitle = text;
    if (form->GetPropertyAsBool(VJSONFormKeys::memorizeGeometry, flag))
        header->memorizeGeometry = flag ? 1 : 0;
    // The inherited table is read only along with a form name; alone it has no effect.
    if (form->GetPropertyAsString(VJSONFormKeys::inheritedForm, text)) {
        header->inheritedFormName = text;
        header->inheritedFormTable = GetTableAttribute(form, VJSONFormKeys::inheritedFormTable);
    }
    // These three are set for each form, with no key to change them.
    header->sizeDynamic = 1;
    header->sizeWithConstraints = 1;
    header->flagBeforeMemorize = 1;
    if (form->GetPropertyAsString(VJSONFormKeys::windowSizingX, text))
        header->fixedWidth = text.EqualToStringRaw(VJSONFormKeys::fixed) ? 1 : 0;
    if (form->GetPropertyAsString(VJSONFormKeys::windowSizingY, text))
        header->fixedHeight = text.EqualToStringRaw(VJSONFormKeys::fixed) ? 1 : 0;
    if (Number(form, VJSONFormKeys::windowMinWidth, n))
        header->minWidth = ClampToInt16(n);
    if (Number(form, VJSONFormKeys::windowMinHeight, n))
        header->minHeight = ClampToInt16(n);
    if (Number(form, VJSONFormKeys::windowMaxWidth, n))
        header->maxWidth = ClampToInt16(n);
    if (Number(form, VJSONFormKeys::windowMaxHeight, n))
        header->maxHeight = ClampToInt16(n);
    if (form->GetPropertyAsString(VJSONFormKeys::formSizeAnchor, text))
        header->sizeAnchor = text;
    // Must follow the reading of "formSizeAnchor": with an anchor set, the form's own width and
    // height are ignored, though the margins still apply.
    bool anchored = !header->sizeAnchor.IsEmpty();
    // A margin wins over the width and is stored negated: "rightMargin" 20 gives -20, "width" 300
    // gives 300. The vertical axis works the same way.
    if (Number(form, VJSONFormKeys::rightMargin, n))
        header->sizeX = ClampToInt16(-n);
    else if (!anchored && Number(form, VJSONFormKeys::width, n))
        header->sizeX = ClampToInt16(n);
    if (Number(form, VJSONFormKeys::bottomMargin, n))
        header->sizeY = ClampToInt16(-n);
    else if (!anchored && Number(form, VJSONFormKeys::height, n))
        header->sizeY = ClampToInt16(n);
    // A number outside the unsigned 32-bit range is ignored, as converting it would be undefined;
    // a fraction is dropped.
    if (Number(form, VJSONFormKeys::geometryStamp, n) && n >= 0 && n <= 4294967295.0)
        header->geometryStamp = uint32_t(n);
    header->events.ClearAll();
    // The fixed codes are a fallback, set only when GetScriptFlags reports false for the form.
    if (!GetScriptFlags(form, header->events))
        for (int code : {1, 3, 11, 12, 14, 15, 27})
            header->events.Set(size_t(code));
}

// Puts the names of page 0 in front of each later page's own order: ["a"] on page 0 and ["b", "c"]
// on page 1 give page 1 "a", "b", "c". Forms with top-level "objects" have no "pages" array and
// leave here at once.
void VJSONForm::CollectEntryOrders(obj** ioHeader) const
{
    VJSONValue pages;
    const VJSONArray* list = nullptr;
    if (!fForm->GetProperty(kPages, pages) || (list = pages.GetArray()) == nullptr)
        return;
    debut* header = ObjRecord<debut>(ioHeader);
    std::vector<VString> common;
    VJSONValue order;
    if (list->GetCount() > 0) {
        const VJSONObject* page0 = list->GetAtPtr(0)->GetObject();
        if (page0 != nullptr && page0->GetProperty(kEntryOrder, order) && order.IsArray())
            AppendNames(order, common);
    }
    // Starts at 1 because page 0 only supplies the common names, and stops at lastPage so that no
    // order is asked for beyond the header's pages.
    for (size_t i = 1; i < list->GetCount() && i <= size_t(header->lastPage); ++i) {
        const VJSONObject* page = list->GetAtPtr(i)->GetObject();
        // A page without its own order gets none at all, not even the names of page 0.
        if (page == nullptr || !page->GetProperty(kEntryOrder, order) || !order.IsArray())
            continue;
        std::vector<VString>& names = header->EntryOrder(int16_t(i));
        names = common;
        AppendNames(order, names);
    }
}

// The page list comes first because newdebut needs the number of the last page. The header is then
// filled, each definition is built and appended to its page, and the entry orders follow. Returns
// null when the form has no pages, too many, or no header could be made.
obj** VJSONForm::CreateObjectList() const
{
    std::vector<VRefPtr<VJSONObject>> pages;
    GetPageObjects(fForm.Get(), pages);
    // 32768 pages number 0 to 32767, the most that the int16_t page number passed to Append can
    // hold.
    if (pages.empty() || pages.size() > 32768)
        return nullptr;
    obj** handle = newdebut(int(pages.size()) - 1);
    if (handle == nullptr)
        return nullptr;
    FillHeader(handle);
    debut* header = ObjRecord<debut>(handle);
    // Each definition's properties are taken into their places once, then
    // its builder reads them there.
    jsonform::DefinitionSlots slots;
    for (size_t p = 0; p < pages.size(); ++p) {
        const VJSONObject* objects = pages[p].Get();
        if (objects == nullptr)
            continue;
        // Returns true even when an entry is not an object or yields no record, so one unusable
        // definition does not end the walk over the page.
        auto build = [&](const VString& inName, const VJSONObject* inDefinition) {
            if (inDefinition == nullptr)
                return true;
            // Must run before CreateOneObject: the slots are shared by all definitions and have to
            // hold this one's properties when its builder reads them.
            slots.Read(inDefinition);
            if (obj** record = CreateOneObject(inName, inDefinition))
                (void)header->Append(int16_t(p), record);
            return true;
        };
        // A plain page's definitions where they lie (building reads them
        // and changes none), another page's through copies.
        if (objects->IsPlain()) {
            (void)objects->ForEachProperty([&build](const VString& inName, const VJSONValue& inValue) {
                return build(inName, inValue.GetObject());
            });
            continue;
        }
        for (VJSONPropertyConstIterator it(objects); it; ++it)
            (void)build(it.GetName(), it.GetValue().GetObject());
    }
    CollectEntryOrders(handle);
    return handle;
}

}  // namespace ovak
