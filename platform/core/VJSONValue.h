// The toolbox JSON model: VJSONValue (a typed value), VJSONObject (counted,
// properties kept in insertion order), VJSONArray (counted list indexed from
// 0), the implementation interface IJSONObject, the stamp marker and the
// property iterators, with the typed accessors the rest of the system uses.
// Text and binary forms live in VJSONWriter.h, VJSONImporter.h, VJSONBinary.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VStorageLocker.h"
#include "platform/core/VTime.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Whether two runs of inLength units are equal. Property names are short:
// compared here by four units at a time, then unit by unit, rather than
// through a call of memcmp for each name of the same length.
inline bool JSONSameUnits(const UniChar* inA, const UniChar* inB, VIndex inLength)
{
    VIndex i = 0;
    for (; i + 4 <= inLength; i += 4) {
        uint64_t a, b;
        std::memcpy(&a, inA + i, sizeof a);
        std::memcpy(&b, inB + i, sizeof b);
        if (a != b)
            return false;
    }
    for (; i < inLength; ++i)
        if (inA[i] != inB[i])
            return false;
    return true;
}

class VJSONObject;
class VJSONArray;
class VJSONWriter;
class VJSONCloner;
class IJSONFunctionContext;

// How many JSON objects and arrays are alive in the application, and how many
// of each kind one monitored task has made since its monitoring started (one
// task at a time per kind). The task identity comes from the task layer,
// which installs the function that answers the calling task's number.
class VJSONValueCounts {
public:
    enum Kind : int32_t { kObjects = 0, kArrays = 1 };
    using CurrentTaskFn = int64_t (*)();

    static void SetCurrentTaskProvider(CurrentTaskFn inProvider);
    static int64_t GetCurrentTaskID();
    static int64_t GetAlive(Kind inKind);
    // Makes the task the monitored one of the kind and zeroes its counter.
    static void StartMonitoring(Kind inKind, int64_t inTaskID);
    // No task is monitored any more; the number counted until then.
    static int64_t StopMonitoring(Kind inKind);

    static void Made(Kind inKind);
    static void Gone(Kind inKind);
};

// JSON types, as numbered by the toolbox (stored numbers: do not reorder).
enum JSONType : int32_t {
    JSON_null = 0,
    JSON_false = 1,
    JSON_true = 2,
    JSON_string = 3,
    JSON_number = 4,
    JSON_object = 5,
    JSON_array = 6,
    JSON_undefined = 7,
    JSON_date = 8,
};

// A typed JSON value. Objects and arrays are held by a count: copying a value
// shares them. A date keeps a toolbox time (VTime) stamp.
// Thread rule: a value belongs to one task at a time.
class VJSONValue {
public:
    static const VString sTrueString;        // "true"
    static const VString sFalseString;       // "false"
    static const VString sNullString;        // "null"
    static const VString sUndefinedString;   // "undefined"

    VJSONValue() noexcept : fType(JSON_undefined) { fData.fNumber = 0; }
    // An empty value of the type: false, 0, "", a null object or array
    // reference, the date 0.
    explicit VJSONValue(JSONType inType) noexcept;
    explicit VJSONValue(double inNumber) noexcept : fType(JSON_number) { fData.fNumber = inNumber; }
    explicit VJSONValue(const VString& inString);
    explicit VJSONValue(VJSONObject* inObject) noexcept;   // retains; null gives the null value
    explicit VJSONValue(VJSONArray* inArray) noexcept;     // retains; null gives the null value
    explicit VJSONValue(const VTime& inTime) noexcept;
    VJSONValue(const VJSONValue& inOther);
    VJSONValue(VJSONValue&& inOther) noexcept : fType(inOther.fType), fData(inOther.fData)
    {
        inOther.fType = JSON_undefined;
        inOther.fData.fNumber = 0;
    }
    ~VJSONValue() { Dispose(); }

    VJSONValue& operator=(const VJSONValue& inOther)
    {
        // A value that owns nothing is copied here; a text, object or array
        // out of line.
        if (OwnsData(inOther.fType) || this == &inOther)
            return AssignOwned(inOther);
        Dispose();
        fType = inOther.fType;
        fData = inOther.fData;
        return *this;
    }
    VJSONValue& operator=(VJSONValue&& inOther) noexcept
    {
        if (this != &inOther) {
            Dispose();
            fType = inOther.fType;
            fData = inOther.fData;
            inOther.fType = JSON_undefined;
            inOther.fData.fNumber = 0;
        }
        return *this;
    }

    static VJSONValue Bool(bool inValue) noexcept { return VJSONValue(inValue ? JSON_true : JSON_false); }

    // Releases what the value refers to; the value becomes undefined.
    // Numbers, booleans, null and dates own nothing: cleared here, the
    // commonest values going out of scope without a call.
    void Dispose() noexcept
    {
        if (OwnsData(fType)) {
            DisposeOwned();
            return;
        }
        fType = JSON_undefined;
        fData.fNumber = 0;
    }

    JSONType GetType() const { return fType; }
    bool IsUndefined() const { return fType == JSON_undefined; }
    bool IsNull() const { return fType == JSON_null; }
    bool IsBool() const { return fType == JSON_true || fType == JSON_false; }
    bool IsTrue() const { return fType == JSON_true; }
    bool IsString() const { return fType == JSON_string; }
    bool IsNumber() const { return fType == JSON_number; }
    bool IsObject() const { return fType == JSON_object; }
    bool IsArray() const { return fType == JSON_array; }
    bool IsDate() const { return fType == JSON_date; }

    // Readers: the value of the wanted type, else an empty answer (false, 0,
    // null). GetNumber also reads booleans (0, 1).
    bool GetBool() const { return fType == JSON_true; }
    double GetNumber() const { return fType == JSON_number ? fData.fNumber : fType == JSON_true ? 1.0 : 0.0; }
    // The date (the null date for other types).
    void GetTime(VTime& outTime) const;
    VJSONObject* GetObject() const { return fType == JSON_object ? fData.fObject : nullptr; }
    VJSONArray* GetArray() const { return fType == JSON_array ? fData.fArray : nullptr; }
    // The content of a string value, or null for other types.
    const VString* GetStringPtr() const { return fType == JSON_string ? fData.fString : nullptr; }
    // The text of the value: a string's content; the JSON text of numbers,
    // booleans, dates, objects and arrays; empty for null and undefined.
    void GetString(VString& outString) const;

    void SetUndefined() noexcept { Dispose(); }
    void SetNull() noexcept;
    void SetBool(bool inValue) noexcept;
    void SetNumber(double inNumber) noexcept;
    void SetString(const VString& inString);
    void SetTime(const VTime& inTime) noexcept;
    void SetObject(VJSONObject* inObject) noexcept;   // retains; null gives the null value
    void SetArray(VJSONArray* inArray) noexcept;      // retains; null gives the null value

private:
    static bool OwnsData(JSONType inType) noexcept
    {
        return inType == JSON_string || inType == JSON_object || inType == JSON_array;
    }
    void DisposeOwned() noexcept;
    VJSONValue& AssignOwned(const VJSONValue& inOther);

    JSONType fType;
    union {
        double fNumber;
        int64_t fTimeStamp;   // VTime stamp
        VString* fString;   // owned
        VJSONObject* fObject;   // counted
        VJSONArray* fArray;     // counted
    } fData;
};

// Answers of the implementation operations of IJSONObject.
enum : int {
    kJSONImpl_Handled = 0,
    kJSONImpl_NotHandled = 1,
    kJSONImpl_Error = 2,
};

// The implementation behind an object built on it (language pointers,
// formulas, the shared-object locker...). Every operation has a default
// that lets the object behave as a plain object.
// Thread rule: that of the object it is built into.
class IJSONObject : public IRefCountable {
public:
    ~IJSONObject() override;

    // Property access before the object's own properties.
    virtual int IJSON_GetProperty(const VJSONObject* inObject, const VString& inName, VJSONValue& outValue) const
    {
        return kJSONImpl_NotHandled;
    }
    virtual int IJSON_SetProperty(VJSONObject* inObject, const VString& inName, const VJSONValue& inValue)
    {
        return kJSONImpl_NotHandled;
    }
    virtual int IJSON_RemoveProperty(VJSONObject* inObject, const VString& inName) { return kJSONImpl_NotHandled; }
    // Text of the object for the writer.
    virtual int IJSON_Stringify(const VJSONObject* inObject, VJSONWriter& inWriter, VString& outText,
                                VError& outError) const
    {
        return kJSONImpl_NotHandled;
    }
    // A clone of the object for the cloner.
    virtual int IJSON_Clone(const VJSONObject* inObject, VJSONCloner& inCloner, VJSONValue& outClone,
                            VError& outError) const
    {
        return kJSONImpl_NotHandled;
    }
    virtual bool IJSON_GetClassName(VString& outName) const { return false; }
    // The names of the properties the implementation computes, in the order
    // they are listed (before the object's own ones); false when it computes
    // none.
    virtual bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const { return false; }
    // The text that shows the object where it is described rather than
    // stringified (debugger, runtime explorer): kJSONImpl_Handled and the
    // text, or not handled for the plain object's own form.
    virtual int IJSON_GetDescription(const VJSONObject* inObject, VString& outText) const
    {
        return kJSONImpl_NotHandled;
    }
    virtual bool IJSON_IsSharable() const { return true; }
    // Runs the object as a function (formula objects, member functions)
    // with the parameters and result of the call context
    // (platform/core/VJSONFunctionContext.h).
    virtual int IJSON_CallAsFunction(VJSONObject* inFunction, IJSONFunctionContext& ioContext)
    {
        return kJSONImpl_NotHandled;
    }
};

// A counted marker object (selection and collection stamps).
class VJSONStamp : public VObject, public IRefCountable {
public:
    ~VJSONStamp() override;
};

// A counted map from property names to values, in insertion order.
// A property's name is compared exactly (code units). When the object has a
// storage locker it is shared: its own operations take the locker, and
// callers hold it (Use/EndUse) across several operations.
// Thread rule: an unshared object belongs to one task at a time.
class VJSONObject : public VObject, public IRefCountable {
public:
    VJSONObject();
    // An object built on an implementation (retained).
    explicit VJSONObject(IJSONObject* inImpl);
    VJSONObject(const VJSONObject&) = delete;
    VJSONObject& operator=(const VJSONObject&) = delete;
    ~VJSONObject() override;

    IJSONObject* GetImpl() const { return fImpl; }

    // The property's value, undefined when missing.
    VJSONValue GetProperty(const VString& inName) const;
    // True and the value when present; false and undefined when missing.
    bool GetProperty(const VString& inName, VJSONValue& outValue) const;
    // Hands the property's value (undefined when missing) to inRead where
    // it lies, without a copy, under the locker of a shared object; the
    // result of inRead.
    int ReadProperty(const VString& inName, int (*inRead)(const VJSONValue&, void*), void* inData) const;
    bool HasProperty(const VString& inName) const;
    // The property's place in the object's order (0-based), -1 when
    // missing.
    VIndex IndexOfProperty(const VString& inName) const;
    // An object of properties alone: no implementation answers for it and no
    // locker guards it, so its values can be read where they lie.
    bool IsPlain() const { return fImpl == nullptr && fStorage == nullptr; }
    // The value of a plain object's property where it lies (null when
    // missing), valid until the object changes. The caller checks IsPlain.
    const VJSONValue* FindPlainProperty(const VString& inName) const
    {
        const VIndex pos = _Find(inName);
        return pos < 0 ? nullptr : &fProperties[size_t(pos)].second;
    }
    VJSONValue* FindPlainProperty(const VString& inName)
    {
        const VIndex pos = _Find(inName);
        return pos < 0 ? nullptr : &fProperties[size_t(pos)].second;
    }
    // Adds the property at the end, or replaces its value in place.
    // False (error on the task's stack) when memory runs out.
    [[nodiscard]] bool SetProperty(const VString& inName, const VJSONValue& inValue);
    [[nodiscard]] bool SetProperty(const VString& inName, VJSONValue&& inValue);
    // Room for inCount properties, for a reader that knows how many come.
    [[nodiscard]] bool Reserve(VIndex inCount);
    // True when the property existed.
    bool RemoveProperty(const VString& inName);
    void Clear();
    VIndex GetCount() const { return VIndex(fProperties.size()); }
    bool IsEmpty() const { return fProperties.empty(); }

    // Access by position in the object's own order (0-based); an empty
    // answer outside.
    const VString* GetNthName(VIndex inIndex0) const;
    const VJSONValue* GetNthValue(VIndex inIndex0) const;
    VJSONValue* GetNthValueRef(VIndex inIndex0);

    // Hands each property's name and value, where they lie, to inVisit in
    // the object's own order, until inVisit answers false (the answer then).
    // The caller holds the locker of a shared object and changes nothing
    // meanwhile.
    template <class Visit>
    bool ForEachProperty(Visit&& inVisit) const
    {
        if (fProperties.empty())
            return true;
        const Property& first = fProperties[0];
        if (!inVisit(first.first, first.second))
            return false;
        for (const Property& property : fProperties.Rest())
            if (!inVisit(property.first, property.second))
                return false;
        return true;
    }
    // A hint before a walk of the properties: the processor starts fetching
    // the ones the object keeps apart from itself (nothing changes).
    void PrefetchProperties() const
    {
        if (const Property* rest = fProperties.Rest().data())
            __builtin_prefetch(rest);
    }

    VStorageLocker* GetStorage() const { return fStorage; }
    bool IsShared() const { return fStorage != nullptr; }
    void SetStorage(VStorageLocker* inLocker) { CopyRefCountable(&fStorage, inLocker); }

    // Breaks cycles: drops every property.
    void ReleaseDependencies() override { Clear(); }

    // Typed getters: true and the result written when the property has the
    // wanted type; false and the result untouched otherwise.
    bool GetPropertyAsString(const VString& inName, VString& outString) const
    {
        return _ReadTyped(inName, [&outString](const VJSONValue& inValue) {
            if (!inValue.IsString())
                return false;
            outString = *inValue.GetStringPtr();
            return true;
        });
    }
    bool GetPropertyAsBool(const VString& inName, bool& outValue) const
    {
        return _ReadTyped(inName, [&outValue](const VJSONValue& inValue) {
            if (!inValue.IsBool())
                return false;
            outValue = inValue.IsTrue();
            return true;
        });
    }
    template <class T>
    bool GetPropertyAsNumber(const VString& inName, T& outValue) const;
    template <class E>
    bool GetPropertyAsEnum(const VString& inName, E& outValue) const;

    // Typed setters: the result of SetProperty.
    [[nodiscard]] bool SetPropertyAsString(const VString& inName, const VString& inText)
    {
        return SetProperty(inName, VJSONValue(inText));
    }
    [[nodiscard]] bool SetPropertyAsBool(const VString& inName, bool inFlag)
    {
        return SetProperty(inName, VJSONValue::Bool(inFlag));
    }
    template <class T>
    [[nodiscard]] bool SetPropertyAsNumber(const VString& inName, T inValue);

    void DebugDump(VString& ioDump) const override;

private:
    // Hands the property's value to inRead, the result of inRead: a plain
    // object's value where it lies (a text is not copied to be read), else
    // the copy GetProperty gives (undefined when missing). inRead answers
    // false for undefined.
    template <class Read>
    bool _ReadTyped(const VString& inName, Read&& inRead) const
    {
        if (IsPlain()) {
            const VIndex pos = _Find(inName);
            return pos >= 0 && inRead(fProperties[size_t(pos)].second);
        }
        VJSONValue v;
        (void)GetProperty(inName, v);
        return inRead(v);
    }
    template <class Value>
    bool _SetProperty(const VString& inName, Value&& inValue);
    VIndex _Find(const VString& inName) const;
    void _RebuildIndex(size_t inFrom);

    using Property = std::pair<VString, VJSONValue>;
    // The properties in their order. The first lies inside the object, so
    // that an object of one property (a record's value, an element) takes
    // no block of its own for it; the others follow in a vector.
    class Properties {
    public:
        Properties() = default;
        Properties(const Properties&) = delete;
        Properties& operator=(const Properties&) = delete;
        ~Properties() { clear(); }

        size_t size() const { return fHasFirst ? 1 + fRest.size() : 0; }
        bool empty() const { return !fHasFirst; }
        Property& operator[](size_t inIndex) { return inIndex == 0 ? First() : fRest[inIndex - 1]; }
        const Property& operator[](size_t inIndex) const { return inIndex == 0 ? First() : fRest[inIndex - 1]; }
        template <class Name, class Value>
        void emplace_back(Name&& inName, Value&& inValue)
        {
            const size_t at = size();
            if (fHasFirst) {
                fRest.emplace_back(std::forward<Name>(inName), std::forward<Value>(inValue));
            } else {
                new (static_cast<void*>(fFirst)) Property(std::forward<Name>(inName), std::forward<Value>(inValue));
                fHasFirst = true;
            }
            if (at < kTagged)
                fTags[at] = TagOf((*this)[at].first.GetCPointer(), (*this)[at].first.GetLength());
        }
        // The names the walk finds by their tags: the first ones.
        static constexpr size_t kTagged = 16;
        // The place of the name of inLength units among at most kTagged
        // properties, -1 when none has it: the tags are compared four at a
        // time, the names only where a tag matches.
        VIndex Walk(const UniChar* inUnits, VIndex inLength) const;
        void pop_back();
        void erase(size_t inIndex);
        void reserve(size_t inCount)
        {
            if (inCount > 1)
                fRest.reserve(inCount - 1);
        }
        // The properties after the first, in their order.
        const std::vector<Property>& Rest() const { return fRest; }
        // Empties the list: the first value and the other properties go to
        // the caller, which lets them go once the object is consistent.
        void TakeAll(VJSONValue& outFirstValue, std::vector<Property>& outRest) noexcept;
        void clear() noexcept;

    private:
        Property& First() { return *std::launder(reinterpret_cast<Property*>(fFirst)); }
        const Property& First() const { return *std::launder(reinterpret_cast<const Property*>(fFirst)); }
        // A name's tag: its length and its first and last units mixed.
        static uint16_t TagOf(const UniChar* inUnits, VIndex inLength)
        {
            if (inLength <= 0)
                return 0;
            return uint16_t((uint32_t(inLength) << 11) ^ (uint32_t(inUnits[0]) << 5) ^ uint32_t(inUnits[inLength - 1]));
        }
        // The tags of the places from inFrom on, after the names moved.
        void Retag(size_t inFrom);

        alignas(Property) unsigned char fFirst[sizeof(Property)];
        bool fHasFirst = false;
        uint16_t fTags[kTagged] = {};   // of the first kTagged names, in their order
        std::vector<Property> fRest;
    };

    IJSONObject* fImpl = nullptr;          // counted
    VStorageLocker* fStorage = nullptr;    // counted
    Properties fProperties;
    std::unordered_map<VString, size_t, hash_VString, hash_VString::equal_to> fIndex;
};

// A counted list of values indexed from 0.
// Thread rule: as VJSONObject (a shared collection takes its storage locker).
class VJSONArray : public VObject, public IRefCountable {
public:
    VJSONArray();
    VJSONArray(const VJSONArray&) = delete;
    VJSONArray& operator=(const VJSONArray&) = delete;
    ~VJSONArray() override;

    size_t GetCount() const { return fValues.size(); }
    bool IsEmpty() const { return fValues.empty(); }
    // A copy of the element, undefined outside the array.
    VJSONValue GetAt(size_t inIndex) const;
    const VJSONValue* GetAtPtr(size_t inIndex) const { return inIndex < fValues.size() ? &fValues[inIndex] : nullptr; }
    // Replaces the element; an index past the end grows the array, the new
    // elements in between being null. False when memory runs out.
    [[nodiscard]] bool SetAt(size_t inIndex, const VJSONValue& inValue);
    [[nodiscard]] bool Push(const VJSONValue& inValue);
    [[nodiscard]] bool Push(VJSONValue&& inValue);
    // Inserts before the index (clamped to the end).
    [[nodiscard]] bool InsertAt(size_t inIndex, const VJSONValue& inValue);
    // Removes up to inCount elements from the index; the number removed.
    size_t RemoveAt(size_t inIndex, size_t inCount = 1);
    void Clear();
    [[nodiscard]] bool Reserve(size_t inCount);

    VStorageLocker* GetStorage() const { return fStorage; }
    bool IsShared() const { return fStorage != nullptr; }
    void SetStorage(VStorageLocker* inLocker) { CopyRefCountable(&fStorage, inLocker); }
    VJSONStamp* GetJSONStamp() const { return fStamp; }
    void SetJSONStamp(VJSONStamp* inStamp) { CopyRefCountable(&fStamp, inStamp); }
    // "Shared Collection" with a storage locker, else "Collection".
    void GetClassName(VString& outName) const;

    void ReleaseDependencies() override { Clear(); }
    void DebugDump(VString& ioDump) const override;

private:
    VStorageLocker* fStorage = nullptr;   // counted
    VJSONStamp* fStamp = nullptr;         // counted
    std::vector<VJSONValue> fValues;
};

// Walks an object's properties in its own order, or over a given list of
// names (then values are looked up by name, missing ones read undefined).
// The object must outlive the iterator; changing the object while walking
// it in its own order may skip properties but never reads outside it.
class VJSONPropertyConstIterator {
public:
    explicit VJSONPropertyConstIterator(const VJSONObject* inObject) : fObject(inObject) {}
    VJSONPropertyConstIterator(const VJSONObject* inObject, const std::vector<VString>* inNames)
        : fObject(inObject), fNames(inNames)
    {
    }

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    VJSONPropertyConstIterator& operator++()
    {
        ++fPos;
        return *this;
    }
    // The current name (empty when not valid).
    const VString& GetName() const;
    // A copy of the current value.
    VJSONValue GetValue() const;

protected:
    const VJSONObject* fObject;
    const std::vector<VString>* fNames = nullptr;
    size_t fPos = 0;
};

// The same walk, with write access to the current value.
class VJSONPropertyIterator : public VJSONPropertyConstIterator {
public:
    explicit VJSONPropertyIterator(VJSONObject* inObject) : VJSONPropertyConstIterator(inObject) {}
    VJSONPropertyIterator(VJSONObject* inObject, const std::vector<VString>* inNames)
        : VJSONPropertyConstIterator(inObject, inNames)
    {
    }
    VJSONPropertyIterator& operator++()
    {
        ++fPos;
        return *this;
    }
    // Replaces the current property's value; false when not valid.
    [[nodiscard]] bool SetValue(const VJSONValue& inValue);
};

// Walks the properties over a list of names that it owns: the given names,
// or the object's names sorted by code units when none are given.
class VJSONPropertyConstOrderedIterator : public VObject {
public:
    explicit VJSONPropertyConstOrderedIterator(const VJSONObject* inObject);
    VJSONPropertyConstOrderedIterator(const VJSONObject* inObject, std::vector<VString> inNames);
    ~VJSONPropertyConstOrderedIterator() override;

    bool IsValid() const { return fObject != nullptr && fPos < fNames.size(); }
    explicit operator bool() const { return IsValid(); }
    VJSONPropertyConstOrderedIterator& operator++()
    {
        ++fPos;
        return *this;
    }
    const VString& GetName() const;
    VJSONValue GetValue() const;

private:
    const VJSONObject* fObject;
    std::vector<VString> fNames;
    size_t fPos = 0;
};

namespace detail {

// Truncation toward zero that never leaves the target's range: NaN gives 0,
// values beyond the range give its nearest end (a plain cast would be
// undefined there).
inline int32_t JSONTruncToInt32(double inValue)
{
    if (!(inValue == inValue))
        return 0;
    if (inValue <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    if (inValue >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return int32_t(inValue);
}

inline int64_t JSONTruncToInt64(double inValue)
{
    if (!(inValue == inValue))
        return 0;
    if (inValue <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    if (inValue >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    return int64_t(inValue);
}

inline uint64_t JSONTruncToUInt64(double inValue)
{
    if (!(inValue == inValue))
        return 0;
    if (inValue < 0)
        return uint64_t(JSONTruncToInt64(inValue));   // the two's complement wrap of the integer
    if (inValue >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(inValue);
}

}  // namespace detail

template <class T>
bool VJSONObject::GetPropertyAsNumber(const VString& inName, T& outValue) const
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number type");
    double d = 0;
    if (!_ReadTyped(inName, [&d](const VJSONValue& inValue) {
            d = inValue.GetNumber();
            return inValue.IsNumber();
        }))
        return false;
    if constexpr (std::is_floating_point_v<T>) {
        outValue = T(d);
    } else if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
        outValue = T(detail::JSONTruncToInt32(d));
    } else if constexpr (sizeof(T) == 4) {
        outValue = T(detail::JSONTruncToInt64(d));
    } else if constexpr (std::is_signed_v<T>) {
        outValue = T(detail::JSONTruncToInt64(d));
    } else {
        outValue = T(detail::JSONTruncToUInt64(d));
    }
    return true;
}

template <class E>
bool VJSONObject::GetPropertyAsEnum(const VString& inName, E& outValue) const
{
    static_assert(std::is_enum_v<E>, "an enumeration");
    double d = 0;
    if (!_ReadTyped(inName, [&d](const VJSONValue& inValue) {
            d = inValue.GetNumber();
            return inValue.IsNumber();
        }))
        return false;
    outValue = static_cast<E>(int32_t(uint32_t(uint64_t(detail::JSONTruncToInt64(d)))));
    return true;
}

template <class T>
bool VJSONObject::SetPropertyAsNumber(const VString& inName, T inValue)
{
    if constexpr (std::is_enum_v<T>) {
        return SetProperty(inName, VJSONValue(double(static_cast<std::underlying_type_t<T>>(inValue))));
    } else {
        static_assert(std::is_arithmetic_v<T>, "a number type");
        return SetProperty(inName, VJSONValue(double(inValue)));
    }
}

}  // namespace ovak
