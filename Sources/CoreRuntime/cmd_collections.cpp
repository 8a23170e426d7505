// The member functions of collections: adding, removing and rewriting
// elements, building collections from others, ordering, searching, folding
// and statistics, with callbacks into project methods (V8ZMethodCaller).
// A shared collection's storage locker is held for the whole member call,
// callbacks included; members that change it in place return it for chaining.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/V8ZMethodCaller.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VError.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

using valuecmds::CompareJSON;
using valuecmds::CompareOptions;
using valuecmds::GetPropertyAtPath;

using Values = std::vector<VJSONValue>;

// The value starts undefined, and callers such as resize test for that to tell that no usable
// value was given.
VJSONValue col_Param(runtime8zLink* inLink, int inNumber)
{
    VJSONValue value;
    GetParamJSONValue(inLink, inNumber, value);
    return value;
}

// For values that are to become elements: undefined is turned into null here, so push, insert and
// concat don't store undefined.
VJSONValue col_Storable(runtime8zLink* inLink, int inNumber)
{
    VJSONValue value = col_Param(inLink, inNumber);
    if (value.IsUndefined())
        value.SetNull();
    return value;
}

bool col_IsNumeric(runtime8zLink* inLink, int inNumber)
{
    // The count is tested first, so the kind of an absent parameter is never asked for. Dates are
    // ruled out by name, so a date isn't taken for a start index or a sort order.
    return inNumber <= inLink->fParameterCount && IsNumericalKind(GetParamKind(inLink, inNumber)) &&
           GetParamKind(inLink, inNumber) != CV_Date;
}

bool col_IsText(runtime8zLink* inLink, int inNumber)
{
    return inNumber <= inLink->fParameterCount && IsAlphaKind(GetParamKind(inLink, inNumber));
}

int32_t col_LongOpt(runtime8zLink* inLink, int inNumber, int32_t inDefault)
{
    // The default is put in place before the call, so it is what remains when the optional
    // parameter supplies nothing.
    int32_t value = inDefault;
    (void)GetLongOptParam(inLink, inNumber, value);
    return value;
}

// A negative index counts from the end, at least 0.
int64_t col_FromEnd(int64_t inIndex, int64_t inCount)
{
    // With 5 elements, -2 becomes 3 and -9 becomes 0. An index past the end is returned as it is,
    // so callers must clamp it to the count or compare it with the count before using it.
    if (inIndex < 0)
        inIndex = std::max<int64_t>(0, inIndex + inCount);
    return inIndex;
}

// The new array takes the storage of inSourceSharing, so what is built from a shared collection is
// shared under the same locker. With null the storage is not set. Callers must test for a null
// result, which means the memory error has already been thrown.
VRefPtr<VJSONArray> col_NewArray(VJSONArray* inSourceSharing)
{
    VRefPtr<VJSONArray> array(new (std::nothrow) VJSONArray, false);
    if (array.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return array;
    }
    if (inSourceSharing != nullptr)
        array->SetStorage(inSourceSharing->GetStorage());
    return array;
}

// Filter, slice, reverse and the ordering members pass their source for sharing; map, concat,
// extract and distinct pass null. If the array can't be allocated, no result is returned and the
// error stays.
void col_ReturnNew(runtime8zLink* inLink, const Values& inValues, VJSONArray* inSourceSharing)
{
    VRefPtr<VJSONArray> array = col_NewArray(inSourceSharing);
    if (array.IsNull())
        return;
    (void)array->Reserve(inValues.size());
    for (const VJSONValue& v : inValues)
        (void)array->Push(v);
    returnJSONArray(inLink, array.Get());
}

// The list is copied so that it can be reordered, or inserted elsewhere, without disturbing the
// array it came from. The caller holds the array's locker where one is needed.
Values col_Elements(const VJSONArray* inArray)
{
    Values values;
    values.reserve(inArray->GetCount());
    for (size_t i = 0; i < inArray->GetCount(); ++i)
        values.push_back(*inArray->GetAtPtr(i));
    return values;
}

void col_Assign(VJSONArray* ioArray, const Values& inValues)
{
    // The old elements go first, so inValues must already hold everything worth keeping. The
    // caller must hold the locker, or another process could see the array empty or half filled.
    ioArray->Clear();
    (void)ioArray->Reserve(inValues.size());
    for (const VJSONValue& v : inValues)
        (void)ioArray->Push(v);
}

// Both switches depend on the member: orderings are diacritical without wildcards, indexOf,
// lastIndexOf and countValues accept wildcards, and equal and distinct let the caller choose the
// diacritical part.
CompareOptions col_Options(runtime8zLink* inLink, bool inDiacritical, bool inWildcard)
{
    CompareOptions options;
    options.fCollator = valuecmds::Collator(inLink);
    options.fDiacritical = inDiacritical;
    options.fWildcard = inWildcard;
    return options;
}

// The value compared for an element: itself, or its property at a path.
VJSONValue col_ValueAt(const VJSONValue& inElement, const VString& inPath)
{
    if (inPath.IsEmpty() || inPath.EqualToStringRaw(VString("*")))
        return inElement;
    // An element that is not an object has no property to look up and yields undefined instead of
    // an error, so mixed collections can still be sorted and searched.
    const VJSONObject* object = inElement.GetObject();
    return object != nullptr ? GetPropertyAtPath(object, inPath) : VJSONValue();
}

// ---------------------------------------------------------------- changing

void do_pushInArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        // The inner block releases the locker before the collection is returned. Several values
        // are added under one lock, so other processes don't see a part of them.
        StStorageLockerUse use(inArray->GetStorage());
        for (int n = 1; n <= inLink->fParameterCount; ++n)
            (void)inArray->Push(col_Storable(inLink, n));
    }
    returnJSONArray(inLink, inArray);
}

void do_pushFrontInArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        // Going backwards while inserting at 0 keeps the order of the parameters. With a and b
        // added to [c], b gives [b, c] and then a gives [a, b, c].
        for (int n = inLink->fParameterCount; n >= 1; --n)
            (void)inArray->InsertAt(0, col_Storable(inLink, n));
    }
    returnJSONArray(inLink, inArray);
}

void col_Pop(VJSONArray* inArray, runtime8zLink* inLink, bool inFront)
{
    // Stays undefined when the collection is empty, and that is then the result.
    VJSONValue result;
    {
        StStorageLockerUse use(inArray->GetStorage());
        if (!inArray->IsEmpty()) {
            const size_t index = inFront ? 0 : inArray->GetCount() - 1;
            // The element is copied out before the removal, after which its slot no longer belongs
            // to it.
            result = inArray->GetAt(index);
            (void)inArray->RemoveAt(index, 1);
        }
    }
    returnJSONValue(inLink, result, CV_Variant);
}

void do_popArray(VJSONArray* inArray, runtime8zLink* inLink) { col_Pop(inArray, inLink, false); }
void do_popFrontArray(VJSONArray* inArray, runtime8zLink* inLink) { col_Pop(inArray, inLink, true); }

void do_insertArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        const int64_t count = int64_t(inArray->GetCount());
        // The position is clamped to 0..count, and count itself appends. With 3 elements, -1
        // inserts before the last one and 10 becomes 3, which adds at the end.
        int64_t index = std::min(col_FromEnd(GetLongParam(inLink, 1), count), count);
        (void)inArray->InsertAt(size_t(index), col_Storable(inLink, 2));
    }
    returnJSONArray(inLink, inArray);
}

void do_removeArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        const int64_t count = int64_t(inArray->GetCount());
        // This index is not clamped at the top; the test below rejects one past the end, so
        // nothing is removed instead of the last element.
        const int64_t index = col_FromEnd(GetLongParam(inLink, 1), count);
        // One element by default; zero or a negative number removes nothing. With 5 elements,
        // index -2 and a count of 10, the index becomes 3 and min(10, 2) limits the removal to the
        // last two.
        const int64_t howMany = col_LongOpt(inLink, 2, 1);
        if (howMany > 0 && index < count)
            (void)inArray->RemoveAt(size_t(index), size_t(std::min(howMany, count - index)));
    }
    returnJSONArray(inLink, inArray);
}

void do_concatArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    VJSONValue other = col_Param(inLink, 1);
    // Anything but a collection is reported and ends the call without a result, before the
    // collection is changed.
    if (!other.IsArray()) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Collection);
        return;
    }
    {
        StStorageLockerUse use(inArray->GetStorage());
        const int64_t count = int64_t(inArray->GetCount());
        // Without a position the default is the count, so the elements are added at the end.
        int64_t index = std::min(col_FromEnd(col_LongOpt(inLink, 2, int32_t(count)), count), count);
        // A copy first: combining a collection with itself reads the original.
        Values added = col_Elements(other.GetArray());
        // The index advances with each insertion, which keeps the added elements in their own
        // order. Adding [x, y] at 1 to [a, b] gives [a, x, y, b].
        for (const VJSONValue& v : added)
            (void)inArray->InsertAt(size_t(index++), v);
    }
    returnJSONArray(inLink, inArray);
}

void do_concatAlaJSArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    {
        StStorageLockerUse use(inArray->GetStorage());
        values = col_Elements(inArray);
        for (int n = 1; n <= inLink->fParameterCount; ++n) {
            VJSONValue v = col_Storable(inLink, n);
            // Collections are opened one level deep only: [1] with the parameters [2, [3]] and 4
            // gives [1, 2, [3], 4]. The receiving collection itself is not changed.
            if (v.IsArray()) {
                Values inner = col_Elements(v.GetArray());
                values.insert(values.end(), inner.begin(), inner.end());
            } else {
                values.push_back(v);
            }
        }
    }
    col_ReturnNew(inLink, values, nullptr);
}

void do_reverseArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    {
        StStorageLockerUse use(inArray->GetStorage());
        values = col_Elements(inArray);
    }
    // The reversal works on the copied list after the locker is released, so the source keeps its
    // order.
    std::reverse(values.begin(), values.end());
    col_ReturnNew(inLink, values, inArray);
}

void do_joinArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    VString separator, result;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, separator))
        return;
    // Bit 1 of the options leaves out null, undefined and empty texts. Without it null and
    // undefined are written as the null text.
    const bool skipEmpty = (col_LongOpt(inLink, 2, 0) & 1) != 0;
    {
        StStorageLockerUse use(inArray->GetStorage());
        bool first = true;
        for (size_t i = 0; i < inArray->GetCount(); ++i) {
            const VJSONValue& v = *inArray->GetAtPtr(i);
            VString text;
            if (v.IsNull() || v.IsUndefined()) {
                if (skipEmpty)
                    continue;
                text = VJSONValue::sNullString;
            } else {
                v.GetString(text);
                if (skipEmpty && text.IsEmpty())
                    continue;
            }
            // The flag, not the index, decides on the separator, so skipped leading elements leave
            // none behind. With a comma, [null, "a", "b"] and skipping give "a,b". An empty text
            // that is not skipped still counts as first: ["", "b"] gives ",b".
            if (!first)
                result.AppendString(separator);
            result.AppendString(text);
            first = false;
        }
    }
    returnString(inLink, result);
}

void do_ClearCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        inArray->Clear();
    }
    returnJSONArray(inLink, inArray);
}

void do_CopyCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    // Bit 1 of the option makes the cloner resolve pointers, for which it is given the caller's
    // language context.
    const bool resolvePointers = (col_LongOpt(inLink, 1, 0) & 1) != 0;
    VJSONValue clone;
    {
        StStorageLockerUse use(inArray->GetStorage());
        VJSONCloner8Z cloner(runtime8zLink::LanguageContextOf(inLink), resolvePointers);
        // A failed clone throws its error and returns no result, so a partial copy is not handed
        // out.
        if (VError err = cloner.CloneArray(inArray, clone); err != VE_OK) {
            (void)vThrowError(err);
            return;
        }
    }
    returnJSONArray(inLink, clone.GetArray());
}

void do_InitCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        // A negative size counts as 0 and empties the collection.
        const int64_t size = std::max<int64_t>(0, GetLongParam(inLink, 1));
        VJSONValue value = inLink->fParameterCount >= 2 ? col_Param(inLink, 2) : VJSONValue();
        const size_t old = inArray->GetCount();
        if (size_t(size) < old)
            (void)inArray->RemoveAt(size_t(size), old - size_t(size));
        else if (size_t(size) > old) {
            // The filler matters only when growing, and undefined becomes null. [1, 2] resized to
            // 4 without a value gives [1, 2, null, null]. The first failed push stops the loop,
            // and what was added until then stays.
            const VJSONValue fill = value.IsUndefined() ? VJSONValue(JSON_null) : value;
            for (size_t i = old; i < size_t(size); ++i)
                if (!inArray->Push(fill))
                    break;
        }
    }
    returnJSONArray(inLink, inArray);
}

void do_FillCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        VJSONValue value = col_Param(inLink, 1);   // an undefined value stays undefined here
        const int64_t count = int64_t(inArray->GetCount());
        // Both bounds count from the end when negative, and the end is exclusive. With 5 elements,
        // start -2 and no end fill positions 3 and 4. A start at or past the end changes nothing.
        int64_t start = std::min(col_FromEnd(col_LongOpt(inLink, 2, 0), count), count);
        int64_t end = std::min(col_FromEnd(col_LongOpt(inLink, 3, int32_t(count)), count), count);
        for (int64_t i = start; i < end; ++i)
            (void)inArray->SetAt(size_t(i), value);
    }
    returnJSONArray(inLink, inArray);
}

void do_SetPropertyCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    // An empty or absent name changes nothing, and the collection is still returned for chaining.
    if (!name.IsEmpty()) {
        StStorageLockerUse use(inArray->GetStorage());
        VJSONValue value = col_Storable(inLink, 2);
        // A collection as value is spread over the elements by position; any other value is set on
        // each object as it is.
        if (value.IsArray()) {
            VJSONArray* source = value.GetArray();
            // When the collection is its own source, null is passed so that the locker already
            // held is not taken again here.
            StStorageLockerUse useSource(source != inArray ? source->GetStorage() : nullptr);
            // The shorter collection sets the limit, and further objects keep the property they
            // had. An element that is not an object is passed over but still uses up its position:
            // element 2 is paired with source value 2 whatever element 1 is.
            const size_t n = std::min(inArray->GetCount(), source->GetCount());
            for (size_t i = 0; i < n; ++i)
                if (VJSONObject* o = inArray->GetAtPtr(i)->GetObject())
                    (void)o->SetProperty(name, *source->GetAtPtr(i));
        } else {
            for (size_t i = 0; i < inArray->GetCount(); ++i)
                if (VJSONObject* o = inArray->GetAtPtr(i)->GetObject())
                    (void)o->SetProperty(name, value);
        }
    }
    returnJSONArray(inLink, inArray);
}

void do_MergeOnKey(VJSONArray* inArray, runtime8zLink* inLink)
{
    { StStorageLockerUse use(inArray->GetStorage()); }
    returnJSONArray(inLink, inArray);
}

void do_extractArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    StStorageLockerUse use(inArray->GetStorage());
    const int count = inLink->fParameterCount;
    // Two forms share this member. One path, with an optional number, collects plain values;
    // otherwise the parameters are read as pairs of source path and target path, which build new
    // objects.
    if (count == 1 || (count == 2 && col_IsNumeric(inLink, 2))) {
        VString path;
        if (!GetStringParam(inLink, 1, path))
            return;
        // Bit 2 keeps a null for each element whose property is missing or null, so the positions
        // match the source. Without it those elements are left out and the result can be shorter.
        const bool keepNull = (col_LongOpt(inLink, 2, 0) & 2) != 0;
        for (size_t i = 0; i < inArray->GetCount(); ++i) {
            const VJSONObject* o = inArray->GetAtPtr(i)->GetObject();
            VJSONValue v = o != nullptr ? GetPropertyAtPath(o, path) : VJSONValue();
            if (v.IsUndefined())
                v.SetNull();
            if (!v.IsNull() || keepNull)
                values.push_back(v);
        }
    } else {
        std::vector<std::pair<VString, VString>> pairs;
        // The condition demands both members of a pair. Without parameters there are no pairs, the
        // objects built stay empty, and the result is an empty collection.
        for (int n = 1; n + 1 <= count; n += 2) {
            VString from, to;
            if (!GetStringParam(inLink, n, from) || !GetStringParam(inLink, n + 1, to))
                return;
            pairs.emplace_back(from, to);
        }
        for (size_t i = 0; i < inArray->GetCount(); ++i) {
            const VJSONObject* o = inArray->GetAtPtr(i)->GetObject();
            if (o == nullptr)
                continue;
            VRefPtr<VJSONObject> built(new (std::nothrow) VJSONObject, false);
            if (built.IsNull())
                break;
            for (const auto& [from, to] : pairs) {
                // A missing property is left out of the new object, while a null one is copied. An
                // object for which no path gave a value is dropped below, so it leaves no empty
                // entry in the result.
                VJSONValue v = GetPropertyAtPath(o, from);
                if (!v.IsUndefined())
                    (void)valuecmds::SetPropertyAtPath(built.Get(), to, v);
            }
            if (!built->IsEmpty())
                values.push_back(VJSONValue(built.Get()));
        }
    }
    col_ReturnNew(inLink, values, nullptr);
}

// ---------------------------------------------------------------- callbacks

// The callback object with its caller; "ok" false when the method is
// missing (reported unless silent).
struct col_Callback {
    // One object serves all the calls of a loop. What the method stores in it is still there at
    // the next call, so the loops reset the properties they read back.
    VRefPtr<VJSONObject> fObject;
    // Owned here and deleted by the destructor, so code that replaces the caller must delete the
    // old one and clear the pointer.
    V8ZMethodCaller* fCaller = nullptr;
    ~col_Callback() { delete fCaller; }

    // Must succeed before Run, Set, Get or IsTrue is used, since they use the object or the caller
    // without testing for null. If a later step fails, the destructor cleans up what was already
    // created.
    [[nodiscard]] bool Open(runtime8zLink* inLink, int inMethodParam, bool inSilent)
    {
        VString method;
        if (!RetainMethodInfoParam(inLink, inMethodParam, inSilent, method))
            return false;
        fObject = VRefPtr<VJSONObject>(new (std::nothrow) VJSONObject, false);
        if (fObject.IsNull())
            return false;
        // The method gets one parameter of its own, the callback object. The position of the
        // method parameter tells the caller where the extra parameters begin: those after it are
        // passed on.
        fCaller = new (std::nothrow) V8ZMethodCaller(method, 1, inLink, inMethodParam);
        return fCaller != nullptr;
    }
    // Runs the method; 0 to go on, the error or -1 (stop) to end the loop.
    int Run()
    {
        fCaller->SetObjectParam(1, fObject.Get());
        // An error of the call and a stop asked for through the object both come back as nonzero,
        // so most loops need a single test.
        return checkReturnStop(fCaller->Call(), fObject.Get());
    }
    // The object's properties are rewritten where they lie between the
    // calls, unless the method made the object shared: then under its
    // locker.
    void Set(const VString& inName, const VJSONValue& inValue)
    {
        // Asked at each call, since the method may have made the object shared since the last one.
        // A property that doesn't exist yet, as before the first call, goes through SetProperty
        // too; later calls overwrite it in place.
        if (fObject->IsPlain()) {
            if (VJSONValue* value = fObject->FindPlainProperty(inName)) {
                *value = inValue;
                return;
            }
        }
        (void)fObject->SetProperty(inName, inValue);
    }
    // Returns a copy, so the value stays as it was when the next call rewrites the property.
    VJSONValue Get(const VString& inName) const { return fObject->GetProperty(inName); }
    // Get(inName).IsTrue(), without the copy.
    bool IsTrue(const VString& inName) const
    {
        if (fObject->IsPlain()) {
            // A const method still reaches a non-const object through the pointer, so as_const is
            // needed to select the read-only lookup. A missing property counts as not true.
            const VJSONValue* value = std::as_const(*fObject).FindPlainProperty(inName);
            return value != nullptr && value->IsTrue();
        }
        return Get(inName).IsTrue();
    }
};

// The method may remove elements while a loop runs, so the index is checked against the present
// size at each step. For a position that is gone, map passes undefined and the other loops null.
VJSONValue col_ElementOrMissing(VJSONArray* inArray, size_t inIndex, bool inUndefined)
{
    if (inIndex < inArray->GetCount())
        return *inArray->GetAtPtr(inIndex);
    return inUndefined ? VJSONValue() : VJSONValue(JSON_null);
}

void do_mapArray(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    {
        StStorageLockerUse use(inArray->GetStorage());
        col_Callback callback;
        // Opened silently: when the method can't be found, no error is reported and the result is
        // an empty collection.
        if (callback.Open(inLink, 1, true)) {
            // The number of calls is fixed before the first one, so elements the method adds are
            // not visited and it can't keep the loop going by growing the collection.
            const size_t count = inArray->GetCount();
            for (size_t i = 0; i < count; ++i) {
                // Reset before each call; otherwise a method that sets no result would repeat that
                // of the element before.
                callback.Set(kResultParamProperty, VJSONValue(JSON_null));
                callback.Set(kValueParamProperty, col_ElementOrMissing(inArray, i, true));
                // A stop or an error ends the loop before the result is taken: the current element
                // adds nothing and the earlier results are returned.
                if (callback.Run() != 0)
                    break;
                values.push_back(callback.Get(kResultParamProperty));
            }
        }
    }
    col_ReturnNew(inLink, values, nullptr);
}

void do_FilterCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    {
        StStorageLockerUse use(inArray->GetStorage());
        col_Callback callback;
        if (callback.Open(inLink, 1, false)) {
            const size_t count = inArray->GetCount();
            for (size_t i = 0; i < count; ++i) {
                // Kept in a local copy, so the element that is added is the one taken from the
                // collection even if the method puts something else in the value property.
                VJSONValue element = col_ElementOrMissing(inArray, i, false);
                // False is the starting answer, so a method that sets nothing rejects the element.
                callback.Set(kResultParamProperty, VJSONValue::Bool(false));
                callback.Set(kValueParamProperty, element);
                if (callback.Run() != 0)
                    break;
                if (callback.IsTrue(kResultParamProperty))
                    values.push_back(element);
            }
        }
    }
    col_ReturnNew(inLink, values, inArray);
}

// 1 some, 2 findIndex, 3 find, 4 every.
void xFindAny(VJSONArray* inArray, runtime8zLink* inLink, int inMode)
{
    StStorageLockerUse use(inArray->GetStorage());
    const int64_t count = int64_t(inArray->GetCount());
    int methodParam = 1;
    int64_t start = 0;
    // A number in first place is the start index and moves the method to the second parameter.
    // With 5 elements, a start of -2 examines positions 3 and 4.
    if (col_IsNumeric(inLink, 1)) {
        start = std::min(col_FromEnd(GetLongParam(inLink, 1), count), count);
        methodParam = 2;
    }
    // Whether a call was made is tracked because "every" would otherwise be true with nothing
    // examined. Here an empty collection, a start at the end or a missing method gives false.
    bool matched = false, all = true, ran = false;
    int64_t foundIndex = -1;
    VJSONValue found;
    col_Callback callback;
    if (callback.Open(inLink, methodParam, false)) {
        for (int64_t i = start; i < count; ++i) {
            VJSONValue element = col_ElementOrMissing(inArray, size_t(i), false);
            callback.Set(kValueParamProperty, element);
            callback.Set(kResultParamProperty, VJSONValue::Bool(false));
            ran = true;
            const int stop = callback.Run();
            // A stop or an error is never a match, even if the method set its result to true
            // before. For "every" it therefore makes the answer false.
            const bool match = stop == 0 && callback.IsTrue(kResultParamProperty);
            // Only the first match is recorded. The other modes end there, while "every" has to go
            // on until an element fails.
            if (match && !matched) {
                matched = true;
                foundIndex = i;
                found = element;
                if (inMode != 4)
                    break;
            }
            if (!match) {
                all = false;
                if (inMode == 4)
                    break;
            }
            if (stop != 0)
                break;
        }
    } else {
        ran = false;
    }
    switch (inMode) {
        case 1: returnBool(inLink, matched); break;
        // Still -1 when no element matched; in the same case the find mode returns an undefined
        // value.
        case 2: returnLong(inLink, int32_t(foundIndex)); break;
        case 3: returnJSONValue(inLink, found, CV_Variant); break;
        default: returnBool(inLink, ran && all); break;
    }
}

void do_AnyInCollection(VJSONArray* a, runtime8zLink* l) { xFindAny(a, l, 1); }
void do_FindIndexInCollection(VJSONArray* a, runtime8zLink* l) { xFindAny(a, l, 2); }
void do_FindInCollection(VJSONArray* a, runtime8zLink* l) { xFindAny(a, l, 3); }
void do_EveryInCollection(VJSONArray* a, runtime8zLink* l) { xFindAny(a, l, 4); }

void do_ReduceInCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    StStorageLockerUse use(inArray->GetStorage());
    // Without an initial value the accumulator starts undefined, and the method must cope with
    // that at its first call.
    VJSONValue accumulator = inLink->fParameterCount >= 2 ? col_Param(inLink, 2) : VJSONValue();
    col_Callback callback;
    // Open is used to check the method and to create the object. Its caller would pass on the
    // parameters after the first, which include the initial value, so it is replaced by one that
    // starts after the second.
    if (callback.Open(inLink, 1, false)) {
        // Extra parameters follow the initial value.
        delete callback.fCaller;
        // Cleared at once, because the return below runs the destructor, which would otherwise
        // delete the same caller again.
        callback.fCaller = nullptr;
        VString method;
        if (!GetStringParam(inLink, 1, method))
            return;
        callback.fCaller = new (std::nothrow) V8ZMethodCaller(method, 1, inLink, 2);
        const size_t count = inArray->GetCount();
        // If the new caller can't be allocated, the loop is skipped and the initial value is
        // returned unchanged.
        for (size_t i = 0; callback.fCaller != nullptr && i < count; ++i) {
            callback.Set(kValueParamProperty, col_ElementOrMissing(inArray, i, false));
            callback.Set(kAccumulatorParamProperty, accumulator);
            callback.fCaller->SetObjectParam(1, callback.fObject.Get());
            if (callback.fCaller->Call() != 0)
                break;   // a "stop" does not end reduce, an error does
            // Read back only after a call without error, so a failure returns the last good
            // accumulator. Adding up [1, 2, 3] from 10 goes 11, 13, 16; an error at the third
            // element returns 13.
            accumulator = callback.Get(kAccumulatorParamProperty);
        }
    }
    returnJSONValue(inLink, accumulator, CV_Variant);
}

// ---------------------------------------------------------------- ordering

struct JsonArraySortPredicate {
    // Runs in parallel with fPaths: entry i is the direction of path i, so the two lists must be
    // extended together.
    std::vector<bool> fDescending;
    std::vector<VString> fPaths;
    CompareOptions fOptions;

    bool operator()(const VJSONValue& inA, const VJSONValue& inB) const
    {
        // The first criterion that differs decides, and the later ones only settle ties. Equal on
        // all of them answers false both ways, as the sort requires of equivalent elements.
        for (size_t i = 0; i < fPaths.size(); ++i) {
            int c = CompareJSON(col_ValueAt(inA, fPaths[i]), col_ValueAt(inB, fPaths[i]), fOptions);
            if (c != 0)
                return fDescending[i] ? c > 0 : c < 0;
        }
        return false;
    }
};

// Comparisons through a project method: "value" and "value2" in, "result"
// true when a sorts before b. The first error or stop makes every later
// comparison answer false without calling.
struct JsonArraySortWithFunctionPredicate {
    // Pointers, because the sort copies its predicate freely: all copies must see the same stop
    // and use the same callback object.
    int* fStop;
    col_Callback* fCallback;

    bool operator()(const VJSONValue& inA, const VJSONValue& inB) const
    {
        if (*fStop != 0)
            return false;
        fCallback->Set(kResultParamProperty, VJSONValue::Bool(false));
        fCallback->Set(kValueParamProperty, inA);
        fCallback->Set(kValue2ParamProperty, inB);
        *fStop = fCallback->Run();
        // When a call ends in an error or a stop, its own answer is dropped as well, and the pair
        // counts as not in order.
        return *fStop == 0 && fCallback->IsTrue(kResultParamProperty);
    }
};

void col_AddTextCriteria(const VString& inText, JsonArraySortPredicate& ioPredicate)
{
    std::vector<VString> pieces;
    // Commas separate the criteria and a space separates path and direction: "name desc,age" sorts
    // by name descending, then by age ascending. A second word other than "desc" leaves the
    // criterion ascending.
    inText.GetSubStrings(UniChar(','), pieces, false);
    for (VString& piece : pieces) {
        std::vector<VString> words;
        piece.GetSubStrings(UniChar(' '), words, false);
        if (words.empty())
            continue;
        ioPredicate.fPaths.push_back(words[0]);
        ioPredicate.fDescending.push_back(words.size() > 1 && words[1].EqualToString(VString("desc"), false));
    }
}

// Sorting never reads outside the list, even with an inconsistent method:
// merge sort only moves elements it has bounds for.
template <class Predicate>
void col_Sort(Values& ioValues, const Predicate& inPredicate)
{
    // Stable, so elements the method doesn't put in order keep their places, also once a stop
    // makes all the answers false. The values are rearranged in the list and none is dropped.
    std::stable_sort(ioValues.begin(), ioValues.end(), inPredicate);
}

// Sorting on criteria: the compared values of each element are taken once,
// before sorting, instead of walking the paths at every comparison.
void col_Sort(Values& ioValues, const JsonArraySortPredicate& inPredicate)
{
    // For a JsonArraySortPredicate this overload is chosen over the template above, because a
    // plain function wins over an equally good template.
    const size_t n = ioValues.size();
    const size_t k = inPredicate.fPaths.size();
    // Without criteria the list keeps its order, as it does with fewer than two elements.
    if (n < 2 || k == 0)
        return;
    // One flat table, k values for each element in turn: criterion c of element i is at i * k + c.
    // With two criteria, the second value of element 2 is keys[5].
    Values keys;
    keys.reserve(n * k);
    for (const VJSONValue& v : ioValues)
        for (size_t c = 0; c < k; ++c)
            keys.push_back(col_ValueAt(v, inPredicate.fPaths[c]));
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Indexes are sorted instead of values, so the keys stay where they are and a * k remains
    // right throughout. Stability keeps equal elements in source order, in descending sorts too,
    // since the comparison is turned round and not the result.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t c = 0; c < k; ++c) {
            int r = CompareJSON(keys[a * k + c], keys[b * k + c], inPredicate.fOptions);
            if (r != 0)
                return inPredicate.fDescending[c] ? r > 0 : r < 0;
        }
        return false;
    });
    Values sorted;
    sorted.reserve(n);
    // Each index occurs exactly once in the order, so moving is allowed: no element is needed
    // again. An order of 2, 0, 1 puts the third element first.
    for (size_t i : order)
        sorted.push_back(std::move(ioValues[i]));
    ioValues.swap(sorted);
}

void do_SortCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    StStorageLockerUse use(inArray->GetStorage());
    JsonArraySortPredicate predicate;
    predicate.fOptions = col_Options(inLink, true, false);
    const int count = inLink->fParameterCount;
    if (count == 0) {
        // The path "*" stands for the element itself, so plain values are compared directly.
        predicate.fPaths.push_back(VString("*"));
        predicate.fDescending.push_back(false);
    } else if (col_IsNumeric(inLink, 1)) {
        predicate.fPaths.push_back(VString("*"));
        // Bit 1 means descending; other numbers sort ascending.
        predicate.fDescending.push_back((GetLongParam(inLink, 1) & 1) != 0);
    } else if (col_IsText(inLink, 1)) {
        // Each text may hold several criteria, and all are appended in order, so those of the
        // first parameter weigh most.
        for (int n = 1; n <= count; ++n) {
            VString text;
            if (!GetStringParam(inLink, n, text))
                return;
            col_AddTextCriteria(text, predicate);
        }
    } else {
        VJSONValue criteria = col_Param(inLink, 1);
        // Entries that are not objects or have no propertyPath are skipped. If no criterion
        // remains, or the parameter is not a collection, the result is a copy in the original
        // order.
        if (VJSONArray* list = criteria.GetArray()) {
            for (size_t i = 0; i < list->GetCount(); ++i) {
                const VJSONObject* o = list->GetAtPtr(i)->GetObject();
                VString path;
                if (o == nullptr || !o->GetPropertyAsString(VString("propertyPath"), path) || path.IsEmpty())
                    continue;
                // Stays ascending when the entry has no usable "descending" property.
                bool descending = false;
                (void)o->GetPropertyAsBool(VString("descending"), descending);
                predicate.fPaths.push_back(path);
                predicate.fDescending.push_back(descending);
            }
        }
    }
    Values values = col_Elements(inArray);
    col_Sort(values, predicate);
    col_ReturnNew(inLink, values, inArray);
}

void do_SortCollectionWithFunction(VJSONArray* inArray, runtime8zLink* inLink)
{
    StStorageLockerUse use(inArray->GetStorage());
    Values values = col_Elements(inArray);
    if (inLink->fParameterCount == 0) {
        JsonArraySortPredicate predicate{{false}, {VString("*")}, col_Options(inLink, true, false)};
        col_Sort(values, predicate);
    } else {
        col_Callback callback;
        // Silent, and a method that is missing gives an unsorted copy of the collection.
        if (callback.Open(inLink, 1, true)) {
            // Lives outside the predicate so that it outlasts the copies the sort makes. After a
            // stop the sort still completes, so the result holds all the elements, only partly
            // ordered.
            int stop = 0;
            col_Sort(values, JsonArraySortWithFunctionPredicate{&stop, &callback});
        }
    }
    col_ReturnNew(inLink, values, inArray);
}

void do_SortCollectionInPlace(VJSONArray* inArray, runtime8zLink* inLink)
{
    {
        StStorageLockerUse use(inArray->GetStorage());
        // The sort works on a copy, so while the method runs, the collection still holds its
        // elements in the old order. They are written back in one go at the end.
        Values values = col_Elements(inArray);
        bool sorted = true;
        if (inLink->fParameterCount == 0 || col_IsNumeric(inLink, 1)) {
            const bool descending = inLink->fParameterCount > 0 && (GetLongParam(inLink, 1) & 1) != 0;
            JsonArraySortPredicate predicate{{descending}, {VString("*")}, col_Options(inLink, true, false)};
            col_Sort(values, predicate);
        } else {
            col_Callback callback;
            sorted = callback.Open(inLink, 1, true);
            if (sorted) {
                int stop = 0;
                col_Sort(values, JsonArraySortWithFunctionPredicate{&stop, &callback});
            }
        }
        // If the method can't be opened, the collection is not rewritten. A stop or an error
        // during the sort is different: the order reached so far is stored.
        if (sorted)
            col_Assign(inArray, values);
    }
    returnJSONArray(inLink, inArray);
}

// ---------------------------------------------------------------- searching

void do_IndexOfCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    StStorageLockerUse use(inArray->GetStorage());
    VJSONValue value = col_Param(inLink, 1);
    const int64_t count = int64_t(inArray->GetCount());
    const CompareOptions options = col_Options(inLink, false, true);
    int64_t result = -1;
    // No upper clamp is needed: a start past the end never enters the loop and the result stays
    // -1. With 4 elements, a start of -1 examines only the last.
    for (int64_t i = col_FromEnd(col_LongOpt(inLink, 2, 0), count); i < count; ++i)
        if (CompareJSON(*inArray->GetAtPtr(size_t(i)), value, options) == 0) {
            result = i;
            break;
        }
    returnLong(inLink, int32_t(result));
}

void do_LastIndexOfCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    StStorageLockerUse use(inArray->GetStorage());
    VJSONValue value = col_Param(inLink, 1);
    const int64_t count = int64_t(inArray->GetCount());
    const CompareOptions options = col_Options(inLink, false, true);
    // The search begins at the last element by default and goes towards 0. For an empty collection
    // the default -1 becomes 0, the test below turns it into -1, and the loop doesn't run.
    int64_t start = col_FromEnd(col_LongOpt(inLink, 2, int32_t(count - 1)), count);
    if (start >= count)
        start = count - 1;
    int64_t result = -1;
    for (int64_t i = start; i >= 0; --i)
        if (CompareJSON(*inArray->GetAtPtr(size_t(i)), value, options) == 0) {
            result = i;
            break;
        }
    returnLong(inLink, int32_t(result));
}

void do_SliceCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    {
        StStorageLockerUse use(inArray->GetStorage());
        const int64_t count = int64_t(inArray->GetCount());
        const int64_t start = col_FromEnd(GetLongParam(inLink, 1), count);
        // The end is exclusive and also counts from the end when negative. With 5 elements, 1 and
        // -1 give positions 1 to 3. A start at or past the end gives an empty collection.
        const int64_t end = std::min(col_FromEnd(col_LongOpt(inLink, 2, int32_t(count)), count), count);
        for (int64_t i = start; i < end; ++i)
            values.push_back(*inArray->GetAtPtr(size_t(i)));
    }
    col_ReturnNew(inLink, values, inArray);
}

void do_EqualCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    VJSONValue other = col_Param(inLink, 1);
    // The wrong kind is reported and false is returned as well, so the caller has a value even if
    // it goes on after the error.
    if (!other.IsArray()) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Collection);
        returnBool(inLink, false);
        return;
    }
    // Bit 8 asks for a diacritical comparison; without the option it is not diacritical.
    const bool diacritical = (col_LongOpt(inLink, 2, 0) & 8) != 0;
    StStorageLockerUse use(inArray->GetStorage());
    VStorageLocker* otherLocker = other.GetArray()->GetStorage();
    // Two collections may lie in the same storage, even when they are different ones. The lockers
    // are therefore compared, not the collections, and a common one is taken once here.
    StStorageLockerUse useOther(otherLocker != inArray->GetStorage() ? otherLocker : nullptr);
    returnBool(inLink, valuecmds::DeepEqualJSON(VJSONValue(inArray), other, col_Options(inLink, diacritical, false)));
}

void do_DistinctCollection(VJSONArray* inArray, runtime8zLink* inLink)
{
    Values values;
    VString path;
    int optionsParam = 1;
    // A text in first place is the property path and moves the options to the second parameter.
    // Otherwise the elements themselves are compared.
    if (col_IsText(inLink, 1)) {
        if (!GetStringParam(inLink, 1, path))
            return;
        optionsParam = 2;
    }
    const bool diacritical = (col_LongOpt(inLink, optionsParam, 0) & 8) != 0;
    {
        StStorageLockerUse use(inArray->GetStorage());
        for (size_t i = 0; i < inArray->GetCount(); ++i)
            values.push_back(col_ValueAt(*inArray->GetAtPtr(i), path));
    }
    // The values at the path were already taken out above, so the predicate gets an empty path,
    // which compares each value as it is.
    JsonArraySortPredicate predicate{{false}, {VString()}, col_Options(inLink, diacritical, false)};
    // Sorting brings equal values together, so comparing each with its neighbour finds all
    // duplicates. It also means the result comes in ascending order, not in order of appearance:
    // [3, 1, null, 3] gives [1, 3].
    col_Sort(values, predicate);
    Values result;
    for (size_t i = 0; i < values.size(); ++i) {
        const VJSONValue& v = values[i];
        if (v.IsNull() || v.IsUndefined())
            continue;
        // The neighbour is looked up in the sorted list, not in the result, and compared with the
        // options used for sorting. Other options could miss duplicates that the sort didn't place
        // side by side.
        if (i > 0 && CompareJSON(v, values[i - 1], predicate.fOptions) == 0)
            continue;
        result.push_back(v);
    }
    col_ReturnNew(inLink, result, nullptr);
}

// ---------------------------------------------------------------- statistics

// 1 sum, 2 average, 3 count, 4 min, 5 max, 6 countValues.
void x_StatsOnCollection(VJSONArray* inArray, runtime8zLink* inLink, int inKind)
{
    StStorageLockerUse use(inArray->GetStorage());
    VString path;
    // Only countValues takes a value first, which moves its path to the second parameter.
    const int pathParam = inKind == 6 ? 2 : 1;
    if (inLink->fParameterCount >= pathParam && !GetStringParam(inLink, pathParam, path))
        return;
    VJSONValue searched = inKind == 6 ? col_Param(inLink, 1) : VJSONValue();
    // Undefined is treated as null here and for the elements below, so searching for null also
    // counts the objects without the property.
    if (searched.IsUndefined())
        searched.SetNull();
    const CompareOptions options = col_Options(inLink, false, inKind == 3 || inKind == 6);
    double sum = 0;
    int64_t numbers = 0, counted = 0;
    VJSONValue extreme;
    for (size_t i = 0; i < inArray->GetCount(); ++i) {
        const VJSONValue& element = *inArray->GetAtPtr(i);
        VJSONValue v = path.IsEmpty() ? element : col_ValueAt(element, path);
        // With a path, only objects take part. This also covers the path "*", for which
        // col_ValueAt would return a plain element itself.
        if (path.IsEmpty() == false && !element.IsObject())
            v = VJSONValue();
        // Values that are not numbers are passed over, and the average divides by the numbers
        // found, not by the size: [2, "x", 4] gives 6 / 2 = 3.
        if (v.IsNumber()) {
            sum += v.GetNumber();
            ++numbers;
        }
        if (inKind == 3 && !v.IsNull() && !v.IsUndefined())
            ++counted;
        if (inKind == 6) {
            if (v.IsUndefined())
                v.SetNull();
            if (CompareJSON(v, searched, options) == 0)
                ++counted;
        }
        // Undefined values are ignored, while null takes part in the comparison. Only a strictly
        // smaller or larger value replaces the extreme, so the first of several equal ones is
        // returned.
        if ((inKind == 4 || inKind == 5) && !v.IsUndefined()) {
            if (extreme.IsUndefined())
                extreme = v;
            else {
                int c = CompareJSON(v, extreme, options);
                if ((inKind == 4 && c < 0) || (inKind == 5 && c > 0))
                    extreme = v;
            }
        }
    }
    VJSONValue result;
    switch (inKind) {
        case 1: result = VJSONValue(sum); break;
        // Without any number the average is undefined, which avoids dividing by zero; the sum of
        // the same collection is 0.
        case 2: result = numbers > 0 ? VJSONValue(sum / double(numbers)) : VJSONValue(); break;
        case 3:
        case 6: result = VJSONValue(double(counted)); break;
        // Min and max stay undefined when the collection is empty or no element has the property.
        default: result = extreme; break;
    }
    returnJSONValue(inLink, result, CV_Variant);
}

void do_SumCollection(VJSONArray* a, runtime8zLink* l) { x_StatsOnCollection(a, l, 1); }
void do_AverageCollection(VJSONArray* a, runtime8zLink* l) { x_StatsOnCollection(a, l, 2); }
void do_CountCollection(VJSONArray* a, runtime8zLink* l) { x_StatsOnCollection(a, l, 3); }
void do_MinCollection(VJSONArray* a, runtime8zLink* l) { x_StatsOnCollection(a, l, 4); }
void do_MaxCollection(VJSONArray* a, runtime8zLink* l) { x_StatsOnCollection(a, l, 5); }
void do_CountValuesCollection(VJSONArray* a, runtime8zLink* l) { x_StatsOnCollection(a, l, 6); }

}  // namespace

namespace coreruntime {

void InstallCommands_collections()
{
    // Static, so the names and function pointers stay valid after this function returns. Each
    // entry ties the name used in the language to its function, and several names share one
    // implementation through small wrappers that pass a mode.
    static const VMemberFunctionEntry kMembers[] = {
        {"push", &do_pushInArray},
        {"unshift", &do_pushFrontInArray},
        {"pop", &do_popArray},
        {"shift", &do_popFrontArray},
        {"join", &do_joinArray},
        {"map", &do_mapArray},
        {"extract", &do_extractArray},
        {"insert", &do_insertArray},
        {"remove", &do_removeArray},
        {"combine", &do_concatArray},
        {"concat", &do_concatAlaJSArray},
        {"reverse", &do_reverseArray},
        {"orderBy", &do_SortCollection},
        {"orderByMethod", &do_SortCollectionWithFunction},
        {"clear", &do_ClearCollection},
        {"sort", &do_SortCollectionInPlace},
        {"filter", &do_FilterCollection},
        {"some", &do_AnyInCollection},
        {"every", &do_EveryInCollection},
        {"findIndex", &do_FindIndexInCollection},
        {"find", &do_FindInCollection},
        {"reduce", &do_ReduceInCollection},
        {"lastIndexOf", &do_LastIndexOfCollection},
        {"indexOf", &do_IndexOfCollection},
        {"slice", &do_SliceCollection},
        {"equal", &do_EqualCollection},
        {"distinct", &do_DistinctCollection},
        {"countValues", &do_CountValuesCollection},
        {"sum", &do_SumCollection},
        {"average", &do_AverageCollection},
        {"count", &do_CountCollection},
        {"min", &do_MinCollection},
        {"max", &do_MaxCollection},
        {"copy", &do_CopyCollection},
        {"resize", &do_InitCollection},
        {"fill", &do_FillCollection},
        {"setProperty", &do_SetPropertyCollection},
        {"mergeWithKey", &do_MergeOnKey},
    };
    AddMemberFunctions(kMembers);
}

}  // namespace coreruntime

}  // namespace ovak
