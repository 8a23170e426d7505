// The children of a data source as a watch list shows them: element data
// sources over arrays, BLOBs and collections, member data sources over
// objects (and a collection's length and, when shared, the locker of a
// shared object or collection), and the data source of a pointer's target.
// Built on the element, member and pointer-target data sources; the value
// is read once, as a view that is never freed here.
#include <algorithm>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "values/ChampVar.h"
#include "values/DataSourceMember8Z.h"
#include "values/datasources/VDataSources.h"

void VDataSource::CreateChildrenDataSources(int32_t inLimit, bool inWithCurrent,
                                            std::vector<ovak::VRefPtr<VDataSource>>& ioChildren)
{
    VDSCell value;
    if (GetValue(value) != kDS_OK)
        return;
    auto append = [&ioChildren](VDataSource* inChild) {
        if (inChild != nullptr)
            ioChildren.push_back(ovak::VRefPtr<VDataSource>(inChild, false));
    };
    const uint8_t kind = value.fKind;
    if (IsArrayKind(kind)) {
        if (inWithCurrent)
            append(VDataSource_element::CreateWithSpecialIndex(this, VDataSource_element::kCurrentIndexMode,
                                                               fOptions));
        const int32_t last = std::min<int32_t>(cv_ArrayCount(value), inLimit);
        for (int32_t i = 0; i <= last; ++i)
            append(VDataSource_element::CreateWithIndex(this, i, false, fOptions));
        return;
    }
    switch (kind) {
        case CV_Blob: {
            const int32_t last = std::min<int32_t>(cv_Get<int32_t>(value, kCVOffBlobSize) - 1, inLimit);
            for (int32_t i = 0; i <= last; ++i)
                append(VDataSource_element::CreateWithIndex(this, i, false, fOptions));
            return;
        }
        case CV_Object: {
            ovak::VJSONObject* object = nullptr;
            if (RetainJSONObject(object) != kDS_OK || object == nullptr)
                return;   // a null object has no members to show
            ovak::VRefPtr<ovak::VJSONObject> held(object, false);
            std::vector<ovak::VString> names;
            for (ovak::VIndex i = 0; i < object->GetCount(); ++i)
                if (const ovak::VString* name = object->GetNthName(i))
                    names.push_back(*name);
            std::sort(names.begin(), names.end(), [](const ovak::VString& a, const ovak::VString& b) {
                return a.CompareToString(b, true) == ovak::CR_SMALLER;
            });
            if (object->GetStorage() != nullptr)
                append(new VDataSource_ds(this, ovak::VString("__LockerID"), fOptions));
            // Every member: the element limit is for arrays only.
            for (const ovak::VString& name : names)
                append(new VDataSource_ds(this, name, fOptions));
            return;
        }
        case CV_Collection: {
            ovak::VJSONArray* collection = nullptr;
            if (RetainJSONArray(collection) != kDS_OK || collection == nullptr)
                return;
            ovak::VRefPtr<ovak::VJSONArray> held(collection, false);
            if (collection->GetStorage() != nullptr)
                append(new VDataSource_ds(this, ovak::VString("__LockerID"), fOptions));
            append(new VDataSource_ds(this, ovak::VString("length"), fOptions));
            const int32_t count = std::min<int32_t>(int32_t(collection->GetCount()), inLimit);
            for (int32_t i = 0; i < count; ++i)
                append(VDataSource_element::CreateWithIndex(this, i, true, fOptions));
            return;
        }
        case CV_LegacyPtr:
        case CV_Pointer: {
            ovak::VRefPtr<V8ZPointer> pointer;
            if (GetPointer(pointer) == kDS_OK && pointer)
                append(CreateDataSourceFromPointer(pointer.Get(), GetLanguageContext(), fOptions));
            return;
        }
        default:
            return;
    }
}
