// The object and collection commands of the language: creating plain and
// shared objects and collections, setting, reading, testing and removing
// properties of an object held in a variable, deep copies, the shared
// identifier of an object's storage locker and the database's storage object.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONCloner.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

// Reads a parameter as a JSON value; undefined stored as an element or a
// property becomes null.
VJSONValue obj_StorableParam(runtime8zLink* inLink, int inNumber)
{
    // The value starts as undefined, so a parameter that leaves it untouched is stored as null
    // too.
    VJSONValue value;
    GetParamJSONValue(inLink, inNumber, value);
    if (value.IsUndefined())
        value.SetNull();
    return value;
}

// Name/value pairs from parameter inFirst on; an odd last parameter is ignored.
[[nodiscard]] bool obj_SetPairs(runtime8zLink* inLink, int inFirst, VJSONObject* ioObject)
{
    // Stepping by two needs both halves of a pair. With inFirst 2 and four parameters, the pair 2
    // and 3 is set; at n = 4 the test 5 <= 4 fails and parameter 4 is left out.
    for (int n = inFirst; n + 1 <= inLink->fParameterCount; n += 2) {
        VString name;
        if (!GetStringParam(inLink, n, name))
            return false;
        // A failure stops the loop but undoes nothing: pairs set before it stay in the object.
        if (!ioObject->SetProperty(name, obj_StorableParam(inLink, n + 1)))
            return false;
    }
    return true;
}

// Builds the object completely before returning it. When a pair fails, the command ends without a
// result and the references held here are released.
void obj_NewObject(runtime8zLink* inLink, bool inShared)
{
    // The nothrow form gives null instead of an exception, which the test below turns into
    // VE_MEMORY_FULL. The false argument hands the reference from new to the pointer, so no extra
    // one is taken.
    VRefPtr<VJSONObject> object(new (std::nothrow) VJSONObject, false);
    VRefPtr<VStorageLocker> locker(inShared ? new (std::nothrow) VStorageLocker : nullptr, false);
    // A null locker is normal for a plain object and counts as a failure only when a shared one
    // was asked for.
    if (object.IsNull() || (inShared && locker.IsNull())) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    // The locker is attached before the first property is set, so the filling below already works
    // on a shared object. For a plain object both calls receive null.
    object->SetStorage(locker.Get());
    {
        // The inner block ends the use of the locker before the object is handed to the caller.
        StStorageLockerUse use(locker.Get());
        if (!obj_SetPairs(inLink, 1, object.Get()))
            return;
    }
    returnJSONObject(inLink, object.Get());
}

// Same order as obj_NewObject: allocate, attach the locker, fill while it is in use, then return.
// No parameters give an empty collection.
void obj_NewCollection(runtime8zLink* inLink, bool inShared)
{
    VRefPtr<VJSONArray> array(new (std::nothrow) VJSONArray, false);
    VRefPtr<VStorageLocker> locker(inShared ? new (std::nothrow) VStorageLocker : nullptr, false);
    if (array.IsNull() || (inShared && locker.IsNull())) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    array->SetStorage(locker.Get());
    {
        StStorageLockerUse use(locker.Get());
        // Each parameter becomes one element, an undefined one being pushed as null, so positions
        // match the call: parameter 3 lands at index 2.
        for (int n = 1; n <= inLink->fParameterCount; ++n)
            if (!array->Push(obj_StorableParam(inLink, n)))
                return;
    }
    returnJSONArray(inLink, array.Get());
}

void do_OBNew(runtime8zLink* inLink) { obj_NewObject(inLink, false); }
void do_NewSharedObject(runtime8zLink* inLink) { obj_NewObject(inLink, true); }

// The storage object of the database whose code calls: the database of
// the running frame's code (a component's own), else the host database.
void do_GetStorage(runtime8zLink* inLink)
{
    // Stays null unless a frame names a database; the host database is then taken instead.
    V8ZDatabase* database = nullptr;
    if (VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink)) {
        const auto& frames = context->GetFrames();
        // Walks from the last frame backwards. Frames without a link are passed over, and the
        // first one with a link decides, even if it has no descriptor: the search does not go on
        // to an older caller.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (it->fLink == nullptr)
                continue;
            if (it->fDescriptor != nullptr)
                database = it->fDescriptor->GetDatabase();
            break;
        }
    }
    if (database == nullptr)
        database = db_GetHostDatabase();
    // The storage object arrives already retained, so the pointer adopts that reference and
    // releases it after the return value is set. With no database at all the result is a null
    // object.
    VRefPtr<VJSONObject> storage(database != nullptr ? db_RetainStorageObject(database) : nullptr, false);
    returnJSONObject(inLink, storage.Get());
}
void do_NewJSONArray(runtime8zLink* inLink) { obj_NewCollection(inLink, false); }
void do_NewSharedCollection(runtime8zLink* inLink) { obj_NewCollection(inLink, true); }

// The object of the variable of parameter 1, created there when asked and
// missing. Null after a reported read error, or when nothing is held and
// nothing is to be created.
VRefPtr<VJSONObject> obj_ObjectOfVariable(runtime8zLink* inLink, bool inCreate, VRefPtr<VDataSource>& outSource)
{
    // The source is passed back as well as the object, because the callers must touch its stamp
    // after they change the object.
    outSource = VRefPtr<VDataSource>(CreateDataSource(inLink, 1, false), false);
    if (outSource.IsNull()) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Object);
        return VRefPtr<VJSONObject>();
    }
    VJSONObject* held = nullptr;
    int16_t length = 0;
    // The kind is examined first so that an empty variable does not go through RetainJSONObject
    // and its error report; it simply leaves held null.
    const uint8_t kind = outSource->GetValueKind(length);
    // An empty variable holds no object yet; anything else must be one.
    if (kind != CV_Undefined && kind != CV_Null) {
        EDataSourceError err = outSource->RetainJSONObject(held);
        if (!ReportDataSourceError(inLink->fBlock, err, CV_Object))
            return VRefPtr<VJSONObject>();
    }
    // Adopts the reference taken by RetainJSONObject; without false it would be counted twice and
    // leak.
    VRefPtr<VJSONObject> object(held, false);
    if (object.IsNull() && inCreate) {
        object = VRefPtr<VJSONObject>(new (std::nothrow) VJSONObject, false);
        if (object.IsNull()) {
            (void)vThrowError(VE_MEMORY_FULL);
            return object;
        }
        // The new object goes into the variable before the caller fills it. The callers do not
        // write it back afterwards, so this store must succeed before they get the object.
        if (!ReportDataSourceError(inLink->fBlock, outSource->SetJSONObject(object.Get()), CV_Object))
            return VRefPtr<VJSONObject>();
    }
    return object;
}

// Asks for creation, so setting a property on an empty variable first gives it an object. The name
// and value pairs start at parameter 2.
void do_JSONSet(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> source;
    VRefPtr<VJSONObject> object = obj_ObjectOfVariable(inLink, true, source);
    if (object.IsNull())
        return;
    (void)obj_SetPairs(inLink, 2, object.Get());
    // Reached even when a pair failed, since earlier pairs may already have changed the object.
    source->TouchStamp();
}

void do_JSONSetNull(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> source;
    VRefPtr<VJSONObject> object = obj_ObjectOfVariable(inLink, true, source);
    if (object.IsNull())
        return;
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    (void)object->SetProperty(name, VJSONValue(JSON_null));
    source->TouchStamp();
}

// Asks for no creation: removing from an empty variable does nothing and leaves the variable
// empty.
void do_JSONRemove(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> source;
    VRefPtr<VJSONObject> object = obj_ObjectOfVariable(inLink, false, source);
    if (object.IsNull())
        return;
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    (void)object->RemoveProperty(name);
    source->TouchStamp();
}

// The object of a value parameter (null when it holds none).
VRefPtr<VJSONObject> obj_ObjectParam(runtime8zLink* inLink, int inNumber)
{
    VJSONValue value;
    GetParamJSONValue(inLink, inNumber, value);
    // No false here: GetObject lends a pointer owned by the local value, so the result takes its
    // own reference to outlive that value.
    return VRefPtr<VJSONObject>(value.GetObject());
}

// The property named by parameter 2 of the object of parameter 1; false
// when the name could not be read (the read raised its error).
bool obj_PropertyParam(runtime8zLink* inLink, VJSONValue& outValue)
{
    // Cleared first, so a parameter that holds no object yields undefined with a true result.
    // Callers see the same value as for a missing property.
    outValue = VJSONValue();
    VRefPtr<VJSONObject> object = obj_ObjectParam(inLink, 1);
    VString name;
    // The name is read even when there is no object, so an unreadable name is reported in both
    // cases.
    if (!GetStringParam(inLink, 2, name))
        return false;
    if (!object.IsNull())
        outValue = object->GetProperty(name);
    return true;
}

void do_JSONGet(runtime8zLink* inLink)
{
    VJSONValue value;
    if (!obj_PropertyParam(inLink, value))
        return;
    // Without parameter 3 the value is returned as CV_Variant, that is, with no particular kind
    // asked for.
    int32_t kind = CV_Variant;
    (void)GetLongOptParam(inLink, 3, kind);
    // The harness database uses object notation: no text fallback for
    // missing values.
    returnJSONValue(inLink, value, uint8_t(kind));
}

void do_JSONGetType(runtime8zLink* inLink)
{
    VJSONValue value;
    if (obj_PropertyParam(inLink, value))
        returnLong(inLink, int32_t(JSONTypeTo8ZKind(value.GetType())));
}

// With one parameter the question is whether it holds an object; with two, whether that object has
// the named property.
void do_JSONIsDefined(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> object = obj_ObjectParam(inLink, 1);
    if (inLink->fParameterCount < 2) {
        returnBool(inLink, !object.IsNull());
        return;
    }
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    // Only undefined counts as missing. A property set to null by do_JSONSetNull is therefore
    // defined.
    returnBool(inLink, !object.IsNull() && !object->GetProperty(name).IsUndefined());
}

void do_JSONIsEmpty(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> object = obj_ObjectParam(inLink, 1);
    // A parameter that holds no object is reported as empty, the same as an object with no
    // properties.
    returnBool(inLink, object.IsNull() || object->IsEmpty());
}

void do_JSONCopy(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> object = obj_ObjectParam(inLink, 1);
    // With nothing to copy the result is a null of kind CV_Object, not an error, and parameter 2
    // is not read.
    if (object.IsNull()) {
        returnJSONValue(inLink, VJSONValue(JSON_null), CV_Object);
        return;
    }
    // The default for a call without parameter 2; only a failed read ends the command.
    bool resolvePointers = false;
    if (GetBoolOptParam(inLink, 2, resolvePointers).Failed())
        return;
    VJSONCloner8Z cloner(runtime8zLink::LanguageContextOf(inLink), resolvePointers);
    VJSONValue clone;
    if (VError err = cloner.CloneObject(object.Get(), clone); err != VE_OK) {
        (void)vThrowError(err);
        return;
    }
    // The clone is still owned by the local value here, so the pointer stays valid during the
    // call.
    returnJSONObject(inLink, clone.GetObject());
}

// The property read into an array parameter (kind 12 conversion).
void do_JSONGetArray(runtime8zLink* inLink)
{
    VJSONValue value;
    if (!obj_PropertyParam(inLink, value))
        return;
    // This source is a raw pointer, so every way out after a successful creation has to release
    // it, including the branch for a variable that is not an array.
    VDataSource* source = CreateDataSource(inLink, 3, false);
    int16_t length = 0;
    if (source == nullptr || !IsArrayKind(source->GetValueKind(length))) {
        if (source != nullptr)
            source->Release();
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Array2D);
        return;
    }
    (void)ReportDataSourceError(inLink->fBlock, source->SetJSONValue(value, CV_Variant), CV_Array2D);
    // The stamp is touched after the conversion and before the release, while the source is still
    // held.
    source->TouchStamp();
    source->Release();
}

void do_JSONSetArray(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> objectSource;
    VRefPtr<VJSONObject> object = obj_ObjectOfVariable(inLink, true, objectSource);
    if (object.IsNull())
        return;
    if (inLink->fParameterCount < 3) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Array2D);
        return;
    }
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    champvar_template<256> cell{};
    // The kind is set before the read, so a cell that is not filled in is not taken for an array.
    cell.fKind = CV_Undefined;
    GetParamCV(inLink, 3, cell);
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VJSONValue converted;
    (void)CVToVJSONValue(cell, converted, context != nullptr ? context->DefaultCVToJSONOptions() : 0);
    // Noted before DisposeCV, because the cell must not be consulted once disposed; the converted
    // value is separate and is used below.
    const bool isArray = IsArrayKind(cell.fKind);
    DisposeCV(&cell);
    // Anything but an array is wrapped in a collection of one element: 5 is stored as [5] and an
    // undefined value as [null]. A value that is itself a collection but did not come from an
    // array is wrapped as well.
    if (!isArray || !converted.IsArray()) {
        VRefPtr<VJSONArray> single(new (std::nothrow) VJSONArray, false);
        if (single.IsNull() || !single->Push(converted.IsUndefined() ? VJSONValue(JSON_null) : converted))
            return;
        converted = VJSONValue(single.Get());
    }
    (void)object->SetProperty(name, converted);
    objectSource->TouchStamp();
}

void do_JSONGetPropertyNames(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> object = obj_ObjectParam(inLink, 1);
    VDataSource_array_link names(inLink, 2, false);
    // Sizing to zero first sets the kind and drops old elements, so the array comes back empty
    // when parameter 1 holds no object.
    if (!names.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    const bool withKinds = inLink->fParameterCount >= 3;
    // Without a third parameter this link merely points at parameter 2 as a placeholder. Each
    // resize, write and flush of it must stay behind withKinds, or it would disturb the names.
    VDataSource_array_link kinds(inLink, withKinds ? 3 : 2, false);
    if (withKinds && !kinds.ResizeForKindAndReport(0, CV_LongArray, 0, true))
        return;
    if (!object.IsNull()) {
        int32_t count = 0;
        // A first pass counts the properties so that both arrays can be sized once; the second
        // pass uses the same ordered iterator, so the counts agree.
        for (VJSONPropertyConstOrderedIterator it(object.Get()); it; ++it)
            ++count;
        if (!names.ResizeForKindAndReport(count, CV_StrUnicodeArray, 0, true))
            return;
        if (withKinds && !kinds.ResizeForKindAndReport(count, CV_LongArray, 0, true))
            return;
        // Array elements are numbered from 1. The same index serves both arrays, so kind i belongs
        // to name i.
        int32_t i = 1;
        for (VJSONPropertyConstOrderedIterator it(object.Get()); it; ++it, ++i) {
            (void)names.SetString(i, it.GetName());
            if (withKinds)
                (void)kinds.SetLong(i, int32_t(JSONTypeTo8ZKind(it.GetValue().GetType())));
        }
    }
    (void)names.Flush();
    if (withKinds)
        (void)kinds.Flush();
}

// The arrays and property paths of the conversion commands: parameters 2,
// 4... are arrays, each followed by an optional path.
struct obj_ArrayPath {
    // Number of the array's parameter, kept because skipped arrays make the position in the list
    // differ from the position in the call.
    int fParam;
    // Stays empty when no path follows the array, which obj_PathIsWhole takes as the whole
    // element.
    VString fPath;
};

// The arrays and their paths; false when a path could not be read (the read
// raised its error).
bool obj_ArrayPaths(runtime8zLink* inLink, std::vector<obj_ArrayPath>& outList)
{
    std::vector<obj_ArrayPath>& list = outList;
    list.clear();
    const int count = inLink->fParameterCount;
    // With five parameters the entries are array 2 with path 3 and array 4 with path 5; with four,
    // array 4 has an empty path.
    for (int n = 2; n <= count; n += 2) {
        obj_ArrayPath entry{n, VString()};
        if (count > 2 && n + 1 <= count && !GetStringParam(inLink, n + 1, entry.fPath))
            return false;
        // The source is created only to learn whether the parameter can give one, then released. A
        // parameter that cannot is left out of the list without an error, but its path has been
        // read by then.
        VDataSource* probe = CreateDataSource(inLink, n, true);
        if (probe == nullptr)
            continue;
        probe->Release();
        list.push_back(entry);
    }
    return true;
}

// Decides between the two uses of a path: an empty one or "*" stands for the element itself, any
// other for a property inside it.
bool obj_PathIsWhole(const VString& inPath) { return inPath.IsEmpty() || inPath.EqualToStringRaw(VString("*")); }

// Fills the existing collection of parameter 1 in place, row by row: element i is put together
// from item i + 1 of each array.
void do_ArrayToCollection(runtime8zLink* inLink)
{
    VJSONValue target;
    GetParamJSONValue(inLink, 1, target);
    VJSONArray* collection = target.GetArray();
    if (collection == nullptr) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Collection);
        return;
    }
    // Paths are read before the collection is cleared, so an unreadable one leaves its contents as
    // they were.
    std::vector<obj_ArrayPath> arrays;
    if (!obj_ArrayPaths(inLink, arrays))
        return;
    // Held to the end of the function, covering the clearing and every push. The storage is null
    // for a plain collection, as in obj_NewCollection.
    StStorageLockerUse use(collection->GetStorage());
    std::vector<std::unique_ptr<VDataSource_array_link>> sources;
    int32_t largest = 0;
    for (const obj_ArrayPath& a : arrays) {
        sources.push_back(std::make_unique<VDataSource_array_link>(inLink, a.fParam, true));
        // The longest array sets the number of elements: arrays of 3 and 5 items give 5.
        largest = std::max(largest, sources.back()->GetCount());
    }
    collection->Clear();
    if (!collection->Reserve(size_t(largest)))
        return;
    // The first path alone decides how rows begin: as a new object when it names a property,
    // otherwise as null. In the second case a later named path has an effect only if an earlier
    // whole value made the element an object.
    const bool objects = !arrays.empty() && !obj_PathIsWhole(arrays[0].fPath);
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const uint32_t options = context != nullptr ? context->DefaultCVToJSONOptions() : 0;
    for (int32_t i = 0; i < largest; ++i) {
        VJSONValue element(JSON_null);
        if (objects) {
            VRefPtr<VJSONObject> o(new (std::nothrow) VJSONObject, false);
            if (o.IsNull())
                return;
            // The row object gets the collection's own locker before it is filled and pushed, so a
            // shared collection receives members of the same sharing group.
            o->SetStorage(collection->GetStorage());
            element = VJSONValue(o.Get());
        }
        for (size_t k = 0; k < arrays.size(); ++k) {
            VJSONValue value;
            // Past the end of a shorter array the value stays undefined; it becomes null as a
            // whole element and is passed on as undefined for a path.
            if (i + 1 <= sources[k]->GetCount()) {
                champvar_template<256> cell{};
                bool mustFree = false;
                if (sources[k]->GetElementValue(i + 1, cell, mustFree) == 0) {
                    (void)CVToVJSONValue(cell, value, options);
                    // The cell is disposed of only when the source said it must be, and only after
                    // its value has been converted.
                    if (mustFree)
                        DisposeCV(&cell);
                }
            }
            // A whole value replaces whatever the row held so far, so the order of the arrays
            // matters: properties set by earlier paths are lost if a whole array follows them.
            if (obj_PathIsWhole(arrays[k].fPath))
                element = value.IsUndefined() ? VJSONValue(JSON_null) : value;
            else if (VJSONObject* o = element.GetObject())
                (void)valuecmds::SetPropertyAtPath(o, arrays[k].fPath, value);
        }
        (void)collection->Push(element);
    }
}

// The reverse of do_ArrayToCollection, working array by array: each one is resized to the
// collection's length and filled with elements converted to its own kind.
void do_CollectionToArray(runtime8zLink* inLink)
{
    VJSONValue sourceValue;
    GetParamJSONValue(inLink, 1, sourceValue);
    VJSONArray* collection = sourceValue.GetArray();
    if (collection == nullptr) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Collection);
        return;
    }
    std::vector<obj_ArrayPath> arrays;
    if (!obj_ArrayPaths(inLink, arrays))
        return;
    StStorageLockerUse use(collection->GetStorage());
    // The limit is applied before the cast, so a huge count cannot turn negative, and the index i
    // + 1 below stays within 32 bits.
    const int32_t count = int32_t(std::min<size_t>(collection->GetCount(), size_t(INT32_MAX - 1)));
    for (const obj_ArrayPath& a : arrays) {
        VDataSource_array_link array(inLink, a.fParam, false);
        int16_t length = 0;
        // Read before resizing and passed back to it, so the array keeps the kind it was declared
        // with.
        const uint8_t kind = array.GetValueKind(length);
        // The first resize drops the old elements, so entries that the switch leaves unset do not
        // show earlier contents. If either resize fails, this array is skipped and the next one is
        // tried.
        if (!array.ResizeForKindAndReport(0, kind, length, true) ||
            !array.ResizeForKindAndReport(count, kind, length, true))
            continue;
        for (int32_t i = 0; i < count; ++i) {
            const VJSONValue& element = *collection->GetAtPtr(size_t(i));
            // With path "a", the element {"a": 1} gives 1, while a bare 7 has no properties and
            // gives an undefined value, which is still converted and stored at its index.
            VJSONValue v = obj_PathIsWhole(a.fPath) ? element
                           : element.IsObject() ? valuecmds::GetPropertyAtPath(element.GetObject(), a.fPath)
                                                : VJSONValue();
            const int32_t index = i + 1;
            switch (kind) {
                case CV_RealArray:
                    (void)array.SetReal(index, v.GetNumber());
                    break;
                case CV_ShortArray:
                case CV_LongArray:
                    (void)array.SetLong(index, detail::JSONTruncToInt32(v.GetNumber()));
                    break;
                case CV_DateArray: {
                    VTime t;
                    v.GetTime(t);
                    int32_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
                    // The date is taken from the UTC fields and the time of day is discarded, so a
                    // moment near midnight may show a different day from the local one.
                    t.GetUTCTime(y, m, d, h, mi, s, ms);
                    (void)array.SetDate(index, datum{int16_t(d), int16_t(m), int16_t(y)});
                    break;
                }
                case CV_StrArray:
                case CV_StrFixArray:
                case CV_StrUnicodeArray: {
                    VString text;
                    v.GetString(text);
                    (void)array.SetString(index, text);
                    break;
                }
                case CV_BoolArray:
                    (void)array.SetBool(index, v.IsTrue());
                    break;
                case CV_TimeArray:
                    (void)array.SetTime(index, detail::JSONTruncToInt32(v.GetNumber() / 1000));
                    // The number is divided by 1000 before it is stored: 90000 becomes 90.
                    break;
                case CV_ObjectArray:
                    (void)array.SetObject(index, v.GetObject());
                    break;
                default:
                    break;   // other kinds stay empty
            }
        }
        (void)array.Flush();
    }
}

// The storage locker of an object or collection, as a 32-bit number; 0 for
// plain ones. A locker has no state flags here, so the number is never negated.
void do_GetSharedID(runtime8zLink* inLink)
{
    VJSONValue value;
    GetParamJSONValue(inLink, 1, value);
    // Stays null for a value that is neither an object nor a collection, which then gives 0 like a
    // plain one.
    VStorageLocker* locker = nullptr;
    if (value.IsObject())
        locker = value.GetObject()->GetStorage();
    else if (value.IsArray())
        locker = value.GetArray()->GetStorage();
    // The number comes from the locker's address, shifted right by four bits and cut to 32:
    // address 0x12340 gives 0x1234. Objects with the same locker therefore give the same number,
    // which has meaning only while that locker exists.
    returnLong(inLink, int32_t(uint32_t(reinterpret_cast<uintptr_t>(locker) >> 4)));
}

}  // namespace

namespace coreruntime {

void InstallCommands_objects()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ObjectNew, &do_OBNew},
        {kCmd_NewJsonArray, &do_NewJSONArray},
        {kCmd_NewSharedObject, &do_NewSharedObject},
        {kCmd_NewSharedCollection, &do_NewSharedCollection},
        {kCmd_JsonSet, &do_JSONSet},
        {kCmd_JsonSetNull, &do_JSONSetNull},
        {kCmd_JsonRemove, &do_JSONRemove},
        {kCmd_JsonGet, &do_JSONGet},
        {kCmd_JsonGetType, &do_JSONGetType},
        {kCmd_JsonIsDefined, &do_JSONIsDefined},
        {kCmd_JsonIsEmpty, &do_JSONIsEmpty},
        {kCmd_JsonCopy, &do_JSONCopy},
        {kCmd_JsonGetArray, &do_JSONGetArray},
        {kCmd_JsonSetArray, &do_JSONSetArray},
        {kCmd_JsonGetPropertyNames, &do_JSONGetPropertyNames},
        {kCmd_ArrayToCollection, &do_ArrayToCollection},
        {kCmd_CollectionToArray, &do_CollectionToArray},
        {kCmd_GetStorage, &do_GetStorage},
    };
    AddCommandHandlers(kHandlers);
    // Kept in a table of its own because its number is a private command number and has to go
    // through the private registration call.
    static const VCommandHandlerEntry kPrivate[] = {{kPrivateCmd_GetSharedId, &do_GetSharedID}};
    AddPrivateCommandHandlers(kPrivate);
}

}  // namespace coreruntime

}  // namespace ovak
