// The method parameter of a stack frame (see VDataSources.h): the frame is
// found by its identifier in the interpreted context's call stack at each
// access, so a binding outlives nothing it points to.
#include <cstring>
#include <new>

#include "values/context/VCalcBlock.h"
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
    return ds_detail::ParameterCellGetValue(Cell(), outValue);
}

EDataSourceError VDataSource_contextParameter::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    return ds_detail::ParameterCellSetValue(Cell(), ioValue, inFlags);
}

bool VDataSource_contextParameter::CanChangeKind()
{
    VDSCell* cell = Cell();
    return cell != nullptr && cell->fSpare == 0;
}
