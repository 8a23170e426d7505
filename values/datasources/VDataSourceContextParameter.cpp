// The method parameter of a stack frame (see VDataSources.h): the frame is
// found by its identifier in the call stack of the context's services at
// each access, so a binding outlives nothing it points to.
#include <cstring>
#include <new>

#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/CellBytes.h"
#include "values/datasources/VDataSources.h"

VDSCell* VDataSource_contextParameter::Cell() const
{
    VDBLanguageServices* services = fContext != nullptr ? fContext->GetServices() : nullptr;
    calcblock* block = services != nullptr ? services->GetFrameBlock(fStackFrameID) : nullptr;
    return block != nullptr ? block->GetParameter(fNumber) : nullptr;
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
