// Member data sources: reading converts the member's JSON value into a cell
// (the storage of that cell is kept in the source's cache, since readers get
// a shallow copy), writing converts back and sets the member. Objects keep
// no stamp per member here, so the parent's stamp stands for the member's.
#include "values/DataSourceMember8Z.h"

#include <cstring>

#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/core/VError.h"
#include "values/JSONMapping.h"
#include "values/detail/CellSlots.h"

namespace {

// Zeroes the whole cell before setting its kind, so no leftover bytes pass for storage when the
// cell is disposed of, and cells can be compared byte by byte as SetValue does.
void dm_Undefined(VDSCell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// The name is built once, on first use, and handed out by reference, so reads of the pseudo-member
// do not build a string each time.
const ovak::VString& dm_Length()
{
    static const ovak::VString s("length");
    return s;
}

const ovak::VString& dm_LockerID()
{
    static const ovak::VString s("__LockerID");
    return s;
}

}  // namespace

// The parent must not be null: reads, writes and stamps call it without a test. The cache starts
// undefined because both the destructor and the next GetValue dispose of it.
VDataSource_ds::VDataSource_ds(VDataSource* inParent, const ovak::VString& inMemberName, uint32_t inOptions)
    : VDataSource(inOptions), fParent(ovak::RetainRefCountable(inParent)), fName(inMemberName)
{
    dm_Undefined(fCache);
}

// A copy shares the parent, with its own reference, but starts with an empty cache. Copying the
// cell as it lies would give its storage two owners, and both would dispose of it.
VDataSource_ds::VDataSource_ds(const VDataSource_ds& inOther)
    : VDataSource(inOther), fParent(ovak::RetainRefCountable(inOther.fParent)), fName(inOther.fName)
{
    dm_Undefined(fCache);
}

// Ends the life of the last value read: shallow copies handed out by GetValue must not be used
// after this.
VDataSource_ds::~VDataSource_ds()
{
    DisposeCV(&fCache);
    if (fParent != nullptr)
        fParent->Release();
}

VDataSource* VDataSource_ds::Clone() const { return new VDataSource_ds(*this); }

// Tries the parent as an object first, and as a collection only when that fails and the name is a
// pseudo-member. An object's own "length" property is therefore read like any other member. The
// cell given out stays valid until the next read that finds the member, or until the source is
// destroyed.
EDataSourceError VDataSource_ds::GetValue(VDSCell& outValue)
{
    ovak::StErrorDrop dropped;
    dm_Undefined(outValue);
    ovak::VJSONObject* object = nullptr;
    EDataSourceError err = fParent->RetainJSONObject(object);
    // Takes over the reference RetainJSONObject returned without adding one, so each return below
    // releases it.
    ovak::VRefPtr<ovak::VJSONObject> held(object, false);
    if (err != kDS_OK) {
        ovak::VJSONArray* array = nullptr;
        const bool length = fName.EqualToStringRaw(dm_Length());
        const bool locker = fName.EqualToStringRaw(dm_LockerID());
        // The error returned is the one from the object request, since the parent is not asked for
        // a collection here.
        if (!length && !locker)
            return err;
        err = fParent->RetainJSONArray(array);
        ovak::VRefPtr<ovak::VJSONArray> heldArray(array, false);
        if (err == kDS_OK && array != nullptr) {
            if (length) {
                // A collection of 3 elements gives the long 3. A long has no storage of its own,
                // so this path leaves the cache alone.
                outValue.fKind = CV_Long;
                cv_Set<int32_t>(outValue, kCVOffPayload, int32_t(array->GetCount()));
            } else if (array->GetStorage() == nullptr) {
                // An unshared collection has no locker.
                outValue.fKind = CV_Long;
                cv_Set<int32_t>(outValue, kCVOffPayload, 0);
            }
        }
        return err;
    }
    if (object == nullptr)
        return kDS_NoTarget;
    ovak::VJSONValue member;
    if (!object->GetProperty(fName, member) || member.IsUndefined())
        return kDS_NoTarget;
    // The old storage is freed only once the new member has been found, so a failed lookup leaves
    // the previous value usable. Resetting the cell keeps it from being disposed of twice.
    DisposeCV(&fCache);
    dm_Undefined(fCache);
    const int result = VJSONValueToCV_uninitialized(member, outValue, GetJSONOptions());
    // The reader gets a shallow copy: the storage stays with the source.
    std::memcpy(&fCache, &outValue, sizeof outValue);
    return result;
}

// Converts first and changes the object only if that succeeded. A new object gets its member
// before the parent receives it, so a failed SetProperty leaves the parent's null value in place.
EDataSourceError VDataSource_ds::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    ovak::StErrorDrop dropped;
    // The flags of this call add to the source's own options for keeping the type and touching the
    // parent; handing over is decided by the call's flags alone.
    const uint32_t all = inFlags | fOptions;
    ovak::VJSONObject* object = nullptr;
    EDataSourceError err = fParent->RetainJSONObject(object);
    ovak::VRefPtr<ovak::VJSONObject> held(object, false);
    if (err != kDS_OK) {
        ds_DisposeHandedOver(ioValue, inFlags);
        return err;
    }
    // A null object with kDS_OK means the parent can hold an object but has none yet.
    const bool made = object == nullptr;
    if (made) {
        object = new (std::nothrow) ovak::VJSONObject();
        if (object == nullptr) {
            ds_DisposeHandedOver(ioValue, inFlags);
            return kDS_NoMemory;
        }
        // Owns the reference from new, so the object is released on return if it never reaches the
        // parent.
        held = ovak::VRefPtr<ovak::VJSONObject>(object, false);
    }
    ovak::VJSONValue json;
    EDataSourceError result = CVToVJSONValue(ioValue, json, GetJSONOptions());
    if (result == kDS_OK && !json.IsUndefined()) {
        // With true stored, writing 1 stores true, while writing 2 stores the number 2. With 5
        // stored, writing false stores 0.
        if ((all & kDSOpt_BoolsAsNumbers) != 0 && (json.IsBool() || json.IsNumber())) {
            // Keep the JSON type of the member being replaced.
            const ovak::VJSONValue old = object->GetProperty(fName);
            if (old.IsBool() && json.IsNumber() && (json.GetNumber() == 0 || json.GetNumber() == 1))
                json = ovak::VJSONValue::Bool(json.GetNumber() == 1);
            else if (old.IsNumber() && json.IsBool())
                json = ovak::VJSONValue(json.IsTrue() ? 1.0 : 0.0);
        }
        // The parent is touched only after both the member and, for a new object, the parent
        // itself accepted the write.
        if (!object->SetProperty(fName, json))
            result = kDS_NoValue;
        else if (made)
            result = fParent->SetJSONObject(object);
        if (result == kDS_OK && (all & kDSOpt_TouchParent) != 0)
            fParent->TouchStamp();
    }
    // Only a converted copy was stored (the cache's own storage is not the caller's).
    if ((inFlags & kDSOpt_HandOver) != 0 && std::memcmp(&ioValue, &fCache, sizeof ioValue) != 0)
        ds_DisposeHandedOver(ioValue, inFlags);
    return result;
}

// Finds the kind by a full read, which replaces the cache: a cell obtained earlier from GetValue
// must not be used afterwards. A failed read leaves the cell undefined, and its kind is what is
// returned.
uint8_t VDataSource_ds::GetValueKind(int16_t& outLength)
{
    outLength = 0;
    VDSCell value;
    (void)GetValue(value);
    return GetCVKind(value, &outLength);
}

// For "length" the element count serves as the stamp, so going from 3 to 4 elements changes it
// from 3 to 4. Other names on a parent that gives no object return 0.
uint32_t VDataSource_ds::GetStamp()
{
    ovak::StErrorDrop dropped;
    ovak::VJSONObject* object = nullptr;
    if (fParent->RetainJSONObject(object) == kDS_OK) {
        // The object was retained only to learn whether the parent gives one; this releases it.
        ovak::VRefPtr<ovak::VJSONObject> held(object, false);
        return fParent->GetStamp();
    }
    if (!fName.EqualToStringRaw(dm_Length()))
        return 0;
    ovak::VJSONArray* array = nullptr;
    (void)fParent->RetainJSONArray(array);
    ovak::VRefPtr<ovak::VJSONArray> held(array, false);
    return array != nullptr ? uint32_t(array->GetCount()) : 0;
}

void VDataSource_ds::TouchStamp()
{
    ovak::StErrorDrop dropped;
    // The member's stamp is the parent's (see above).
    fParent->TouchStamp();
}

// The caller owns the result and disposes of it. The parent's formula belongs to this method and
// is disposed of after Create, whether or not the builder accepted the tokens; a refusal returns
// null.
calcrec** VDataSource_ds::CreateFormula()
{
    calcrec** parent = fParent->CreateFormula();
    if (parent == nullptr)
        return nullptr;
    V8ZFormulaBuilder builder;
    calcrec** result = nullptr;
    if (builder.PutFormula(parent) && builder.PutMember(fName))
        result = builder.Create();
    DisposeFormula(parent);
    return result;
}
