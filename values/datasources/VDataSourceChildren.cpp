// The children of a data source as a watch list shows them: element data
// sources over arrays and BLOBs, and the data source of a pointer's target.
// Built on the element and pointer-target data sources; the value is read
// once, as a view that is never freed here.
#include <algorithm>

#include "values/context/V8ZPointer.h"
#include "values/ChampVar.h"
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
