// The registry of the data model's root: values and arrays, lookups by
// type and by identifier, forced updates and the row switches with their
// 10-second tail.
#include "design/monitor/V8ZServerDataController.h"

#include "design/monitor/VObjectController.h"
#include "design/monitor/VValueController.h"
#include "platform/core/VDefended.h"
#include "platform/gui/VSystem.h"

namespace ovak {

V8ZServerDataController::V8ZServerDataController() : fClock(&VSystem::GetCurrentTime) {}

V8ZServerDataController::~V8ZServerDataController() { (void)DeInit(); }

bool V8ZServerDataController::DeInit()
{
    std::vector<VValueController*> values;
    std::vector<VObjectsArrayController*> arrays;
    {
        StLocker lock(&fLock);
        values.swap(fValues);
        arrays.swap(fArrays);
        fValuesByID.clear();
        fArraysByID.clear();
        fChangesByVersion.clear();
        fVersionOfChange.clear();
        fInited = false;
    }
    for (VValueController* value : values)
        value->Release();
    for (VObjectsArrayController* array : arrays)
        array->Release();
    return true;
}

void V8ZServerDataController::_AddValueController(VValueController* inValue, int32_t inVersion)
{
    if (OVAK_NEVER(inValue == nullptr))
        return;
    StLocker lock(&fLock);
    fValues.push_back(inValue);
    fValuesByID[inValue->GetID()] = inValue;
    if (inVersion < 0)
        return;
    fChangesByVersion.emplace(inVersion, inValue->GetID());
    fVersionOfChange[inValue->GetID()] = inVersion;
}

void V8ZServerDataController::_AddObjectsArrayController(VObjectsArrayController* inArray)
{
    if (OVAK_NEVER(inArray == nullptr))
        return;
    StLocker lock(&fLock);
    fArrays.push_back(inArray);
    fArraysByID[inArray->GetID()] = inArray;
}

void V8ZServerDataController::ForceValuesUpdate()
{
    StLocker lock(&fLock);
    for (VValueController* value : fValues)
        value->ForceNextUpdate(false);
}

void V8ZServerDataController::ForceValuesUpdate(const std::vector<int32_t>& inTypes)
{
    StLocker lock(&fLock);
    for (int32_t type : inTypes)
        if (type != -1)
            ForceValueUpdate(type);
}

void V8ZServerDataController::ForceValueUpdate(int32_t inType)
{
    StLocker lock(&fLock);
    if (VValueController* value = RetainValueControllerWithType(inType)) {
        value->ForceNextUpdate(false);
        value->Release();
    }
}

VValueController* V8ZServerDataController::RetainValueControllerWithType(int32_t inType) const
{
    StLocker lock(&fLock);
    for (VValueController* value : fValues)
        if (value->GetControllerType() == inType)
            return RetainRefCountable(value);
    for (const VObjectsArrayController* array : fArrays)
        if (VValueController* value = array->RetainValueControllerWithType(inType))
            return value;
    return nullptr;
}

VValueController* V8ZServerDataController::RetainValueControllerWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    if (const auto found = fValuesByID.find(inID); found != fValuesByID.end())
        return RetainRefCountable(found->second);
    for (const VObjectsArrayController* array : fArrays)
        if (VValueController* value = array->RetainValueControllerWithID(inID))
            return value;
    return nullptr;
}

VObjectController* V8ZServerDataController::RetainObjectWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    for (const VObjectsArrayController* array : fArrays)
        if (VObjectController* row = array->RetainObjectWithID(inID))
            return row;
    return nullptr;
}

VObjectsArrayController* V8ZServerDataController::RetainObjectsArrayControllerWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    const auto found = fArraysByID.find(inID);
    return found == fArraysByID.end() ? nullptr : RetainRefCountable(found->second);
}

int32_t V8ZServerDataController::GetTotalCountOfVVCs() const
{
    int32_t count = int32_t(fValues.size());
    for (const VObjectsArrayController* array : fArrays)
        count += array->GetCoutOfVVCs();
    return count;
}

void V8ZServerDataController::_Switch(bool& ioFlag, uint32_t& ioDeadline, bool& ioDeadlineSet, bool inOn)
{
    if (ioFlag == inOn)
        return;
    ioFlag = inOn;
    ioDeadlineSet = !inOn;
    ioDeadline = inOn ? 0 : fClock() + kRowsTailMilliseconds;
}

bool V8ZServerDataController::_IsOn(bool inFlag, uint32_t& ioDeadline, bool& ioDeadlineSet)
{
    if (inFlag)
        return true;
    // Until the deadline, compared across the clock's wrap.
    if (ioDeadlineSet && !monitor_TimeIsAfter(fClock(), ioDeadline))
        return true;
    ioDeadlineSet = false;
    ioDeadline = 0;
    return false;
}

}   // namespace ovak
