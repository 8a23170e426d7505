// The method parameter of a stack frame (see VDataSources.h): the frame is
// found by its identifier in the interpreted context's call stack at each
// access, so a binding outlives nothing it points to.
#include <cstring>
#include <new>

#include "interpreter/VCalcBlock.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VInterpreterLoop.h"
#include "values/CellBytes.h"
#include "values/datasources/VDataSources.h"

VDSCell* VDataSource_contextParameter::Cell() const
{
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(fContext);
    if (context == nullptr)
        return nullptr;
    for (const AStackDesc& frame : context->GetFrames()) {
        if (frame.fFrameID != fStackFrameID)
            continue;
        calcblock* block = frame.fLink != nullptr ? frame.fLink->fBlock : nullptr;
        return block != nullptr ? block->GetParameter(fNumber) : nullptr;
    }
    return nullptr;
}

VDataSource* VDataSource_contextParameter::Clone() const
{
    return new (std::nothrow) VDataSource_contextParameter(fContext, fStackFrameID, fNumber, fOptions);
}

EDataSourceError VDataSource_contextParameter::GetValue(VDSCell& outValue)
{
    VDSCell* cell = Cell();
    if (cell == nullptr) {
        std::memset(&outValue, 0, sizeof outValue);
        outValue.fKind = CV_Undefined;
        return kDS_NoTarget;
    }
    std::memcpy(&outValue, cell, sizeof outValue);
    return kDS_OK;
}

EDataSourceError VDataSource_contextParameter::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    VDSCell* cell = Cell();
    if (cell == nullptr) {
        ds_DisposeHandedOver(ioValue, inFlags);
        return kDS_NoTarget;
    }
    const uint8_t declared = cell->fSpare;
    const int err = DataSourceSetValue(cell, &ioValue, declared == 0, inFlags);
    cell->fSpare = declared;
    return err;
}

bool VDataSource_contextParameter::CanChangeKind()
{
    VDSCell* cell = Cell();
    return cell != nullptr && cell->fSpare == 0;
}
