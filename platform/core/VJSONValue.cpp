// The JSON model: values with their counted references, objects with their
// ordered property map, arrays, and the property iterators.
#include "platform/core/VJSONValue.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/VError.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

// GetString copies the texts for true and false, but null and undefined give an empty text there,
// not these two names.
const VString VJSONValue::sTrueString("true");
const VString VJSONValue::sFalseString("false");
const VString VJSONValue::sNullString("null");
const VString VJSONValue::sUndefinedString("undefined");

// ---------------------------------------------------------------------------
// VJSONValueCounts
//
// A construction costs one relaxed add to the live count and one relaxed load
// of the monitored task; only while a task is monitored is the calling task
// asked for and compared.

namespace {
// -1 serves both as "no task is monitored" and as the answer when no provider is installed, so a
// task numbered -1 cannot be monitored.
constexpr int64_t kNoTask = -1;
// Slot 0 counts objects, slot 1 arrays. The index is computed as inKind != kObjects, so it stays 0
// or 1 whatever number the kind holds.
std::atomic<int64_t> sAlive[2] = {0, 0};
std::atomic<int64_t> sTaskToMonitor[2] = {kNoTask, kNoTask};
std::atomic<int64_t> sTaskCounter[2] = {0, 0};
std::atomic<VJSONValueCounts::CurrentTaskFn> sCurrentTask{nullptr};
}   // namespace

void VJSONValueCounts::SetCurrentTaskProvider(CurrentTaskFn inProvider)
{
    sCurrentTask.store(inProvider, std::memory_order_release);
}

int64_t VJSONValueCounts::GetCurrentTaskID()
{
    CurrentTaskFn provider = sCurrentTask.load(std::memory_order_acquire);
    return provider == nullptr ? kNoTask : provider();
}

int64_t VJSONValueCounts::GetAlive(Kind inKind) { return sAlive[inKind != kObjects].load(std::memory_order_relaxed); }

// Monitoring is switched off, the counter zeroed, and the new task stored last. With the task
// stored first, its earliest constructions could be counted and then wiped by the reset.
void VJSONValueCounts::StartMonitoring(Kind inKind, int64_t inTaskID)
{
    const int k = inKind != kObjects;
    sTaskToMonitor[k].store(kNoTask, std::memory_order_relaxed);
    sTaskCounter[k].store(0, std::memory_order_relaxed);
    sTaskToMonitor[k].store(inTaskID, std::memory_order_release);
}

// The counter is read but not zeroed, so a second stop gives the same number until the next
// StartMonitoring.
int64_t VJSONValueCounts::StopMonitoring(Kind inKind)
{
    const int k = inKind != kObjects;
    sTaskToMonitor[k].store(kNoTask, std::memory_order_release);
    return sTaskCounter[k].load(std::memory_order_acquire);
}

void VJSONValueCounts::Made(Kind inKind)
{
    const int k = inKind != kObjects;
    sAlive[k].fetch_add(1, std::memory_order_relaxed);
    const int64_t monitored = sTaskToMonitor[k].load(std::memory_order_relaxed);
    // The test against kNoTask comes first: it spares the provider call when nothing is monitored,
    // and keeps a missing provider, which also answers -1, from matching.
    if (monitored != kNoTask && monitored == GetCurrentTaskID())
        sTaskCounter[k].fetch_add(1, std::memory_order_relaxed);
}

void VJSONValueCounts::Gone(Kind inKind) { sAlive[inKind != kObjects].fetch_sub(1, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// VJSONValue

VJSONValue::VJSONValue(JSONType inType) noexcept : fType(JSON_undefined)
{
    // Zeroed before the switch, so that a number starts at 0 and a type outside the list leaves a
    // well-formed undefined value.
    fData.fNumber = 0;
    switch (inType) {
        case JSON_null:
        case JSON_false:
        case JSON_true:
        case JSON_number:
        case JSON_undefined:
            fType = inType;
            break;
        case JSON_date:
            fType = JSON_date;
            fData.fTimeStamp = 0;
            break;
        case JSON_string: {
            // The constructor is noexcept, hence the nothrow allocation: when it fails the value
            // stays undefined instead of being a string with a null pointer.
            VString* s = new (std::nothrow) VString();
            if (s != nullptr) {
                fType = JSON_string;
                fData.fString = s;
            }
            break;
        }
        case JSON_object:
        case JSON_array:
            // A null reference reads as null.
            fType = JSON_null;
            break;
    }
}

// The type starts undefined, so SetString takes its allocating path. When memory runs out the new
// value stays undefined.
VJSONValue::VJSONValue(const VString& inString) : fType(JSON_undefined)
{
    fData.fNumber = 0;
    SetString(inString);
}

VJSONValue::VJSONValue(VJSONObject* inObject) noexcept : fType(JSON_undefined)
{
    fData.fNumber = 0;
    SetObject(inObject);
}

VJSONValue::VJSONValue(VJSONArray* inArray) noexcept : fType(JSON_undefined)
{
    fData.fNumber = 0;
    SetArray(inArray);
}

VJSONValue::VJSONValue(const VTime& inTime) noexcept : fType(JSON_date)
{
    fData.fTimeStamp = inTime.GetStamp();
}

// The assignment disposes of the old content first, so type and data must already describe an
// empty value: a stray type here could make Dispose release a garbage pointer.
VJSONValue::VJSONValue(const VJSONValue& inOther) : fType(JSON_undefined)
{
    fData.fNumber = 0;
    *this = inOther;
}

// The out-of-line half of the copy assignment. A text is duplicated, while an object or array is
// shared by taking one more count on it.
VJSONValue& VJSONValue::AssignOwned(const VJSONValue& inOther)
{
    // Assigning a number to itself ends here too: further down, Dispose would clear the very value
    // about to be copied.
    if (this == &inOther)
        return *this;
    switch (inOther.fType) {
        case JSON_string:
            SetString(*inOther.fData.fString);
            break;
        case JSON_object:
            SetObject(inOther.fData.fObject);
            break;
        case JSON_array:
            SetArray(inOther.fData.fArray);
            break;
        default:
            Dispose();
            fType = inOther.fType;
            fData = inOther.fData;
            break;
    }
    return *this;
}

// Dispose comes here for strings, objects and arrays alone. Those types imply a non-null pointer,
// because the setters turn a null reference into JSON_null, so nothing is tested before the
// release.
void VJSONValue::DisposeOwned() noexcept
{
    JSONType type = fType;
    auto data = fData;
    // Cleared first: releasing an object may come back to this value.
    fType = JSON_undefined;
    fData.fNumber = 0;
    switch (type) {
        case JSON_string:
            delete data.fString;
            break;
        case JSON_object:
            data.fObject->Release();
            break;
        case JSON_array:
            data.fArray->Release();
            break;
        default:
            break;
    }
}

// Gives a readable text for each type. Null and undefined both give an empty text, so a caller
// that must tell them from an empty string checks the type.
void VJSONValue::GetString(VString& outString) const
{
    switch (fType) {
        case JSON_string:
            outString = *fData.fString;
            return;
        case JSON_null:
        case JSON_undefined:
            outString.Clear();
            return;
        case JSON_true:
            outString = sTrueString;
            return;
        case JSON_false:
            outString = sFalseString;
            return;
        case JSON_date:
            VTime(fData.fTimeStamp).GetJSONString(outString);
            return;
        // Numbers, objects and arrays go through the writer; if it reports an error, whatever it
        // had written is dropped and the answer is empty.
        default: {
            VJSONWriter writer;
            if (writer.StringifyValue(*this, outString) != VE_OK)
                outString.Clear();
            return;
        }
    }
}

void VJSONValue::SetNull() noexcept
{
    Dispose();
    fType = JSON_null;
}

void VJSONValue::SetBool(bool inValue) noexcept
{
    Dispose();
    fType = inValue ? JSON_true : JSON_false;
}

void VJSONValue::SetNumber(double inNumber) noexcept
{
    Dispose();
    fType = JSON_number;
    fData.fNumber = inNumber;
}

void VJSONValue::SetString(const VString& inString)
{
    // A value that is already a string keeps its VString and has only the content replaced.
    if (fType == JSON_string) {
        *fData.fString = inString;
        return;
    }
    // The copy is made before Dispose, because inString may live inside the object or array this
    // value is about to release.
    VString* s = new (std::nothrow) VString(inString);
    Dispose();
    // The old content is already gone at this point: after a memory failure the value is undefined
    // and the error is reported.
    if (s == nullptr) {
        vThrowError(VE_MEMORY_FULL);
        return;
    }
    fType = JSON_string;
    fData.fString = s;
}

void VJSONValue::SetTime(const VTime& inTime) noexcept
{
    Dispose();
    fType = JSON_date;
    fData.fTimeStamp = inTime.GetStamp();
}

// Types other than a date write the stamp 0, so outTime does not keep its former content.
void VJSONValue::GetTime(VTime& outTime) const
{
    outTime.FromStamp(fType == JSON_date ? fData.fTimeStamp : 0);
}

void VJSONValue::SetObject(VJSONObject* inObject) noexcept
{
    // Retained before the old content goes: it may be what keeps it alive.
    if (inObject != nullptr)
        inObject->Retain();
    Dispose();
    // A null pointer becomes JSON_null, which keeps the rule that a JSON_object value has an
    // object behind it.
    if (inObject == nullptr) {
        fType = JSON_null;
        return;
    }
    fType = JSON_object;
    fData.fObject = inObject;
}

// Same order as SetObject. When an array held once is set again on its own value, the count goes
// from 1 to 2 and back to 1; releasing first would take it to 0 and destroy the array being
// stored.
void VJSONValue::SetArray(VJSONArray* inArray) noexcept
{
    if (inArray != nullptr)
        inArray->Retain();
    Dispose();
    if (inArray == nullptr) {
        fType = JSON_null;
        return;
    }
    fType = JSON_array;
    fData.fArray = inArray;
}

// ---------------------------------------------------------------------------
// IJSONObject, VJSONStamp

IJSONObject::~IJSONObject() = default;

VJSONStamp::~VJSONStamp() = default;

// ---------------------------------------------------------------------------
// VJSONObject

VJSONObject::VJSONObject() { VJSONValueCounts::Made(VJSONValueCounts::kObjects); }

VJSONObject::VJSONObject(IJSONObject* inImpl)
{
    VJSONValueCounts::Made(VJSONValueCounts::kObjects);
    CopyRefCountable(&fImpl, inImpl);
}

// Clear takes the storage locker, so the locker is released last, after the properties and the
// implementation.
VJSONObject::~VJSONObject()
{
    VJSONValueCounts::Gone(VJSONValueCounts::kObjects);
    Clear();
    ReleaseRefCountable(&fImpl);
    ReleaseRefCountable(&fStorage);
}

// Small objects, which most are, find names by a walk over their few
// properties and keep no index: the index holds every property when there
// are more than kLinearLimit of them, and none otherwise.
namespace {
// Must not exceed Properties::kTagged: Walk looks at tagged places alone and would miss a name
// beyond them. The static_assert in Walk holds the two together.
constexpr size_t kLinearLimit = 16;
}

namespace {

// Whether the name is the run of inLength units at inUnits: its length,
// then its first unit, tell most other names apart before the units are
// compared.
inline bool json_NameIs(const VString& inName, const UniChar* inUnits, VIndex inLength)
{
    if (inName.GetLength() != inLength)
        return false;
    const UniChar* units = inName.GetCPointer();
    // An empty name matches on its length alone; the test for 0 keeps units[0] from being read and
    // inLength - 1 from becoming negative.
    return inLength == 0 || (units[0] == inUnits[0] && JSONSameUnits(units + 1, inUnits + 1, inLength - 1));
}

}   // namespace

// Tags only rule names out. Equal names have equal tags, but so do "cat" and "cut", with the same
// length, first and last unit, so each candidate is compared in full. Meant for objects of at most
// kTagged properties.
VIndex VJSONObject::Properties::Walk(const UniChar* inUnits, VIndex inLength) const
{
    static_assert(kTagged == 16 && kTagged >= kLinearLimit, "the walked names all have tags, two blocks of eight");
    const size_t count = size() < kTagged ? size() : kTagged;
    const uint16_t tag = TagOf(inUnits, inLength);
    // Two bits for each place whose tag is the wanted one, of the places in
    // use only; the names are compared there, in their order.
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(tag));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fTags));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fTags + 8));
    // The byte mask yields two bits for each 16-bit tag: the low half fills bits 0 to 15, the high
    // half bits 16 to 31. A match at place 9 sets bits 18 and 19.
    uint32_t places = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(low, wanted))) |
                      (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(high, wanted))) << 16);
#else
    // Builds the same mask as the vector code, two bits a place, so the rest of the walk is
    // shared.
    uint32_t places = 0;
    for (size_t i = 0; i < kTagged; ++i) {
        if (fTags[i] == tag)
            places |= uint32_t(3) << (2 * i);
    }
#endif
    // Unused places hold 0, which is also the tag of the empty name, or tags left by removed
    // properties, so they are masked off. With 3 properties the mask is (1 << 6) - 1 = 63, the
    // bits of places 0 to 2. With 16 the shift would be by 32, which is undefined, hence the test.
    if (count < kTagged)
        places &= (uint32_t(1) << (2 * count)) - 1;
    while (places != 0) {
        // The lowest set bit gives the earliest place: bit 18 / 2 = 9. The loop condition matters
        // here, as __builtin_ctz is undefined for 0.
        const size_t i = size_t(__builtin_ctz(places)) / 2;
        if (json_NameIs((*this)[i].first, inUnits, inLength))
            return VIndex(i);
        // Both bits of the place go; with one left, the same name would be compared again.
        places &= ~(uint32_t(3) << (2 * i));
    }
    return -1;
}

// Recomputes the tags from inFrom to the last tagged place. With 19 properties left after an erase
// at 3, places 3 to 15 are redone, and place 15 receives the tag of a name that had none before.
void VJSONObject::Properties::Retag(size_t inFrom)
{
    const size_t count = size() < kTagged ? size() : kTagged;
    for (size_t i = inFrom; i < count; ++i)
        fTags[i] = TagOf((*this)[i].first.GetCPointer(), (*this)[i].first.GetLength());
}

namespace {

// The place of a name in the index of a large object, -1 when missing: out
// of the small objects' way.
template <class Index>
[[gnu::noinline]] VIndex json_FindIndexed(const Index& inIndex, const VString& inName)
{
    auto it = inIndex.find(inName);
    return it == inIndex.end() ? -1 : VIndex(it->second);
}

}   // namespace

// Takes no locker itself: the callers hold it for a shared object. The test must use the same
// limit as _RebuildIndex, or a lookup would consult an index that was emptied.
VIndex VJSONObject::_Find(const VString& inName) const
{
    if (fProperties.size() <= kLinearLimit)
        return fProperties.Walk(inName.GetCPointer(), inName.GetLength());
    return json_FindIndexed(fIndex, inName);
}

// Brings the index in line with fProperties from place inFrom on. It adds and overwrites entries
// but does not drop the name of a removed property; the caller erases that one first.
void VJSONObject::_RebuildIndex(size_t inFrom)
{
    if (fProperties.size() <= kLinearLimit) {
        // An empty index is left alone: clearing one still writes its
        // bucket array, a library call at every property set.
        if (!fIndex.empty())
            fIndex.clear();
        return;
    }
    // An empty index means the object has just outgrown the linear walk. Adding the 17th property
    // passes 16, but the 16 earlier names are not indexed yet, so the pass starts at 0; for the
    // 18th, place 17 alone is written.
    if (fIndex.empty())
        inFrom = 0;
    for (size_t i = inFrom; i < fProperties.size(); ++i)
        fIndex[fProperties[i].first] = i;
}

// The implementation is asked first, before the locker is taken. Any answer other than
// kJSONImpl_Handled, an error included, falls through to the object's own properties.
bool VJSONObject::GetProperty(const VString& inName, VJSONValue& outValue) const
{
    if (fImpl != nullptr && fImpl->IJSON_GetProperty(this, inName, outValue) == kJSONImpl_Handled)
        return true;
    StStorageLockerUse use(fStorage);
    VIndex pos = _Find(inName);
    if (pos < 0) {
        outValue.SetUndefined();
        return false;
    }
    outValue = fProperties[size_t(pos)].second;
    return true;
}

// Looks at the object's own properties alone; a property the implementation computes has no place
// and gives -1. HasProperty has the same limit.
VIndex VJSONObject::IndexOfProperty(const VString& inName) const
{
    StStorageLockerUse use(fStorage);
    return _Find(inName);
}

// For a stored property inRead runs with the locker held and sees the value in place, so it must
// not keep the reference. A computed value is handed over as a local copy, without the locker.
int VJSONObject::ReadProperty(const VString& inName, int (*inRead)(const VJSONValue&, void*), void* inData) const
{
    if (fImpl != nullptr) {
        VJSONValue value;
        if (fImpl->IJSON_GetProperty(this, inName, value) == kJSONImpl_Handled)
            return inRead(value, inData);
    }
    StStorageLockerUse use(fStorage);
    const VIndex pos = _Find(inName);
    if (pos < 0)
        return inRead(VJSONValue(), inData);
    return inRead(fProperties[size_t(pos)].second, inData);
}

VJSONValue VJSONObject::GetProperty(const VString& inName) const
{
    VJSONValue v;
    (void)GetProperty(inName, v);
    return v;
}

bool VJSONObject::HasProperty(const VString& inName) const
{
    StStorageLockerUse use(fStorage);
    return _Find(inName) >= 0;
}

bool VJSONObject::SetProperty(const VString& inName, const VJSONValue& inValue)
{
    return _SetProperty(inName, inValue);
}

bool VJSONObject::SetProperty(const VString& inName, VJSONValue&& inValue)
{
    return _SetProperty(inName, std::move(inValue));
}

// A count of 0 or less does nothing and succeeds. Room is made for the properties alone; the name
// index still allocates as names are added.
bool VJSONObject::Reserve(VIndex inCount)
{
    StStorageLockerUse use(fStorage);
    try {
        if (inCount > 0)
            fProperties.reserve(size_t(inCount));
    } catch (const std::exception&) {   // bad_alloc, or length_error beyond the largest vector
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

template <class Value>
bool VJSONObject::_SetProperty(const VString& inName, Value&& inValue)
{
    if (fImpl != nullptr) {
        // The implementation gets the value as a const reference, even from the moving overload,
        // so it is still whole for the forwards below when the answer is kJSONImpl_NotHandled.
        int answer = fImpl->IJSON_SetProperty(this, inName, inValue);
        if (answer == kJSONImpl_Handled)
            return true;
        if (answer == kJSONImpl_Error)
            return false;
    }
    StStorageLockerUse use(fStorage);
    VIndex pos = _Find(inName);
    // A replaced value keeps its place and its name, so tags and index stay right untouched.
    if (pos >= 0) {
        fProperties[size_t(pos)].second = std::forward<Value>(inValue);
        return true;
    }
    try {
        fProperties.emplace_back(inName, std::forward<Value>(inValue));
        try {
            // Only the new last property needs an entry, unless the index was still empty.
            _RebuildIndex(fProperties.size() - 1);
        } catch (...) {
            // Back to the object as it was: an index only of the others.
            fProperties.pop_back();
            // If indexing the 17th property fails, 16 remain and the partly filled index must be
            // empty again. If the 18th fails, the 17 others keep their entries and the new name
            // alone is taken out.
            if (fProperties.size() <= kLinearLimit)
                fIndex.clear();
            else
                fIndex.erase(inName);
            throw;
        }
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

bool VJSONObject::RemoveProperty(const VString& inName)
{
    if (fImpl != nullptr && fImpl->IJSON_RemoveProperty(this, inName) == kJSONImpl_Handled)
        return true;
    // Declared ahead of the locker use because locals are destroyed in reverse order.
    VJSONValue removed;   // released after the lock is given back
    StStorageLockerUse use(fStorage);
    VIndex pos = _Find(inName);
    if (pos < 0)
        return false;
    // Needed before _RebuildIndex, which does not remove names. For a small object the index is
    // empty and this does nothing.
    fIndex.erase(inName);
    removed = std::move(fProperties[size_t(pos)].second);
    fProperties.erase(size_t(pos));
    // The later properties have moved down by one, so their indexed places are rewritten. Removing
    // place 3 of 20 rewrites places 3 to 18; removing one of 17 leaves 16 and empties the index.
    _RebuildIndex(size_t(pos));   // the names left are indexed already: no allocation
    return true;
}

// The vector holds the later properties, so the inner first one goes only when the vector is
// empty. Its tag stays behind: Walk masks it off, and the next emplace_back overwrites it.
void VJSONObject::Properties::pop_back()
{
    if (!fRest.empty()) {
        fRest.pop_back();
    } else if (fHasFirst) {
        // Cleared before the destructor runs, so the list already reads as empty if releasing the
        // value leads back to this object.
        fHasFirst = false;
        First().~Property();
    }
}

void VJSONObject::Properties::erase(size_t inIndex)
{
    if (inIndex > 0) {
        // Property n lies at n - 1 in the vector, the first being stored apart: erasing place 2
        // removes fRest[1].
        fRest.erase(fRest.begin() + std::ptrdiff_t(inIndex - 1));
    } else if (fRest.empty()) {
        pop_back();
    } else {
        // The second property moves inside the object.
        First() = std::move(fRest.front());
        fRest.erase(fRest.begin());
    }
    Retag(inIndex);
}

// Swapping allocates nothing, as noexcept requires. The caller passes an empty vector, since its
// content would otherwise become this list's.
void VJSONObject::Properties::TakeAll(VJSONValue& outFirstValue, std::vector<Property>& outRest) noexcept
{
    fRest.swap(outRest);
    if (fHasFirst) {
        // The first name goes here (it refers to nothing), its value with
        // the caller.
        outFirstValue = std::move(First().second);
        fHasFirst = false;
        First().~Property();
    }
}

void VJSONObject::Properties::clear() noexcept
{
    fRest.clear();
    if (fHasFirst) {
        fHasFirst = false;
        First().~Property();
    }
}

void VJSONObject::Clear()
{
    VJSONValue first;
    std::vector<Property> rest;
    {
        // The inner block ends the locker use before first and rest are destroyed. The
        // implementation and the storage locker stay attached; only properties and index go.
        StStorageLockerUse use(fStorage);
        fProperties.TakeAll(first, rest);
        if (!fIndex.empty())
            fIndex.clear();
    }
    // The values go after the object is consistent: a release may reach it.
}

// The pointer leads into the object and holds until its properties change. No locker is taken
// here, so the user of a shared object holds it around the call and the use of the result; the
// same goes for the two value accessors below.
const VString* VJSONObject::GetNthName(VIndex inIndex0) const
{
    if (inIndex0 < 0 || size_t(inIndex0) >= fProperties.size())
        return nullptr;
    return &fProperties[size_t(inIndex0)].first;
}

const VJSONValue* VJSONObject::GetNthValue(VIndex inIndex0) const
{
    if (inIndex0 < 0 || size_t(inIndex0) >= fProperties.size())
        return nullptr;
    return &fProperties[size_t(inIndex0)].second;
}

// Writing through this pointer bypasses the implementation. The name is out of reach, so tags and
// index cannot be put out of step.
VJSONValue* VJSONObject::GetNthValueRef(VIndex inIndex0)
{
    if (inIndex0 < 0 || size_t(inIndex0) >= fProperties.size())
        return nullptr;
    return &fProperties[size_t(inIndex0)].second;
}

void VJSONObject::DebugDump(VString& ioDump) const
{
    ioDump.AppendCString("VJSONObject(");
    ioDump.AppendLong(GetCount());
    ioDump.AppendCString(" properties)");
}

// ---------------------------------------------------------------------------
// VJSONArray

VJSONArray::VJSONArray() { VJSONValueCounts::Made(VJSONValueCounts::kArrays); }

// Clear takes the storage locker, so the locker is released after it.
VJSONArray::~VJSONArray()
{
    VJSONValueCounts::Gone(VJSONValueCounts::kArrays);
    Clear();
    ReleaseRefCountable(&fStorage);
    ReleaseRefCountable(&fStamp);
}

VJSONValue VJSONArray::GetAt(size_t inIndex) const
{
    StStorageLockerUse use(fStorage);
    if (inIndex >= fValues.size())
        return VJSONValue();
    return fValues[inIndex];
}

bool VJSONArray::SetAt(size_t inIndex, const VJSONValue& inValue)
{
    StStorageLockerUse use(fStorage);
    try {
        if (inIndex >= fValues.size()) {
            // Stops an index so large that inIndex + 1 would wrap to 0, and keeps resize from
            // throwing length_error, which the catch below does not handle.
            if (inIndex >= fValues.max_size())
                return vThrowError(VE_MEMORY_FULL), false;
            // With 2 elements, SetAt(5) grows the array to 6: places 2 to 4 stay null and place 5
            // takes the value below.
            fValues.resize(inIndex + 1, VJSONValue(JSON_null));
        }
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    fValues[inIndex] = inValue;
    return true;
}

bool VJSONArray::Push(const VJSONValue& inValue)
{
    StStorageLockerUse use(fStorage);
    try {
        // VJSONValue has a noexcept move, so when the vector grows it moves the old elements and
        // their reference counts are not touched.
        fValues.push_back(inValue);
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

bool VJSONArray::Push(VJSONValue&& inValue)
{
    StStorageLockerUse use(fStorage);
    try {
        fValues.push_back(std::move(inValue));
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

bool VJSONArray::InsertAt(size_t inIndex, const VJSONValue& inValue)
{
    StStorageLockerUse use(fStorage);
    // An index past the end appends: 10 in an array of 3 becomes 3.
    size_t pos = std::min(inIndex, fValues.size());
    try {
        fValues.insert(fValues.begin() + ptrdiff_t(pos), inValue);
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

size_t VJSONArray::RemoveAt(size_t inIndex, size_t inCount)
{
    // Outlives the locker use declared after it, so the removed values are released once the
    // locker is given back.
    std::vector<VJSONValue> removed;
    StStorageLockerUse use(fStorage);
    if (inIndex >= fValues.size() || inCount == 0)
        return 0;
    // Comparing with the elements left avoids adding index and count, which could overflow. From 5
    // elements, RemoveAt(3, 10) removes 2.
    size_t n = std::min(inCount, fValues.size() - inIndex);
    auto first = fValues.begin() + ptrdiff_t(inIndex);
    try {
        // Once this has succeeded, the pushes below have their room and cannot fail halfway.
        removed.reserve(n);
        for (auto it = first; it != first + ptrdiff_t(n); ++it)
            removed.push_back(std::move(*it));
    } catch (const std::bad_alloc&) {
        // Moving out is only there to release outside the erase; without
        // room the values are released in place.
    }
    fValues.erase(first, first + ptrdiff_t(n));
    return n;
}

// The values move to a local that is destroyed after the locker use, so a release that comes back
// here finds an empty array.
void VJSONArray::Clear()
{
    std::vector<VJSONValue> old;
    StStorageLockerUse use(fStorage);
    old.swap(fValues);
}

bool VJSONArray::Reserve(size_t inCount)
{
    StStorageLockerUse use(fStorage);
    try {
        // Tested beforehand because reserve would throw length_error, which the catch below does
        // not cover.
        if (inCount > fValues.max_size())
            return vThrowError(VE_MEMORY_FULL), false;
        fValues.reserve(inCount);
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

void VJSONArray::GetClassName(VString& outName) const
{
    outName = fStorage != nullptr ? "Shared Collection" : "Collection";
}

void VJSONArray::DebugDump(VString& ioDump) const
{
    ioDump.AppendCString("VJSONArray(");
    ioDump.AppendLong8(int64_t(GetCount()));
    ioDump.AppendCString(" elements)");
}

// ---------------------------------------------------------------------------
// Property iterators

namespace {
// GetName returns a reference even when the iterator is not valid, so it needs an empty name that
// outlives the call.
const VString& EmptyName()
{
    static const VString sEmpty;
    return sEmpty;
}
}  // namespace

// The bound is read afresh at each call: if the object shrinks during the walk the iterator
// becomes invalid instead of reading past the end.
bool VJSONPropertyConstIterator::IsValid() const
{
    if (fObject == nullptr)
        return false;
    if (fNames != nullptr)
        return fPos < fNames->size();
    return fPos < size_t(fObject->GetCount());
}

const VString& VJSONPropertyConstIterator::GetName() const
{
    if (!IsValid())
        return EmptyName();
    if (fNames != nullptr)
        return (*fNames)[fPos];
    return *fObject->GetNthName(VIndex(fPos));
}

VJSONValue VJSONPropertyConstIterator::GetValue() const
{
    if (!IsValid())
        return VJSONValue();
    // By name, the lookup goes through GetProperty and thus the implementation, and a listed name
    // the object lacks reads undefined. By position, the stored value is read directly.
    if (fNames != nullptr)
        return fObject->GetProperty((*fNames)[fPos]);
    return *fObject->GetNthValue(VIndex(fPos));
}

bool VJSONPropertyIterator::SetValue(const VJSONValue& inValue)
{
    if (!IsValid())
        return false;
    VJSONObject* object = const_cast<VJSONObject*>(fObject);   // built from a writable object
    // By name this is a full SetProperty: the implementation may take it, and a missing property
    // is added. By position the stored value is overwritten in place.
    if (fNames != nullptr)
        return object->SetProperty((*fNames)[fPos], inValue);
    *object->GetNthValueRef(VIndex(fPos)) = inValue;
    return true;
}

// The names are copied and sorted once. A property added later is not visited; one removed later
// is still visited and reads undefined unless the implementation supplies it.
VJSONPropertyConstOrderedIterator::VJSONPropertyConstOrderedIterator(const VJSONObject* inObject)
    : fObject(inObject)
{
    if (fObject == nullptr)
        return;
    try {
        fNames.reserve(size_t(fObject->GetCount()));
        for (VIndex i = 0; i < fObject->GetCount(); ++i)
            fNames.push_back(*fObject->GetNthName(i));
        std::sort(fNames.begin(), fNames.end(), [](const VString& a, const VString& b) {
            // Plain code unit order, without regard to language: "B" (66) comes before "a" (97),
            // and a prefix before the longer name.
            return std::lexicographical_compare(a.GetCPointer(), a.GetCPointer() + a.GetLength(), b.GetCPointer(),
                                                b.GetCPointer() + b.GetLength());
        });
    } catch (const std::bad_alloc&) {
        // A partial list would look like a complete walk, so it is emptied and the iterator is not
        // valid from the start.
        fNames.clear();
        vThrowError(VE_MEMORY_FULL);
    }
}

// The names are used in the order given, without sorting or checking: a name listed twice is
// visited twice.
VJSONPropertyConstOrderedIterator::VJSONPropertyConstOrderedIterator(const VJSONObject* inObject,
                                                                     std::vector<VString> inNames)
    : fObject(inObject), fNames(std::move(inNames))
{
}

VJSONPropertyConstOrderedIterator::~VJSONPropertyConstOrderedIterator() = default;

const VString& VJSONPropertyConstOrderedIterator::GetName() const
{
    return IsValid() ? fNames[fPos] : EmptyName();
}

VJSONValue VJSONPropertyConstOrderedIterator::GetValue() const
{
    if (!IsValid())
        return VJSONValue();
    // Looked up by name at each call, so the answer is the property's present value and the
    // implementation is consulted.
    return fObject->GetProperty(fNames[fPos]);
}

}  // namespace ovak
