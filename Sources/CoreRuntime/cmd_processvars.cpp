// The process variable commands: reading variables of another process into
// variables of the current one, and writing values of the current process
// into variables of another. Values are cloned, so that the two processes
// never share an object; the walk over the pairs stops at the first failure.
#include <cstring>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/V8ZTask.h"
#include "interpreter/VCalcBlock.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/tokens/TokenFormat.h"
#include "toolbox/VRefPtr.h"
#include "values/CellCopy.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t pv_kMsgCopy = 29;

void pv_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// A data source on the variable that parameter n names, bound in another
// language context; null when the parameter names no variable.
VDataSource* pv_VariableIn(runtime8zLink* inLink, int inNumber, VDBLanguageContext* inContext)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount)
        return nullptr;
    const Cell* cell = inLink->fParameters[inNumber - 1];
    if (cell == nullptr || cell->fSpare != kParamMode_Reference)
        return nullptr;
    uint8_t scope = 1;
    if (cell->fKind == localvar)
        scope = 0;
    else if (cell->fKind == globglobvar)
        scope = 2;
    else if (cell->fKind != variab)
        return nullptr;
    return new (std::nothrow) VDataSource_variable(inContext, scope, cell->fPayload, inContext->DefaultDataSourceOptions());
}

// Copies a clone of the source's value into the target (shared objects
// and collections inside it stay shared).
EDataSourceError pv_Copy(VDataSource* inSource, VDataSource* inTarget)
{
    if (inSource == nullptr || inTarget == nullptr)
        return kDS_NoTarget;
    Cell value;
    pv_Undefined(value);
    EDataSourceError err = inSource->GetValue(value);   // shallow
    if (err != kDS_OK)
        return err;
    Cell clone;
    pv_Undefined(clone);
    if (!cv_CloneForProcess(&value, &clone)) {
        DisposeCV(&clone);
        return kDS_NoMemory;
    }
    return inTarget->SetValue(clone, kDSOpt_HandOver | kDSOpt_Convert);
}

void do_processvars(runtime8zLink* inLink)
{
    VDBLanguageContext* current = inLink->fBlock != nullptr ? inLink->fBlock->GetLanguageContext() : nullptr;
    if (current == nullptr)
        return;
    int32_t number = GetShortParam(inLink, 1);
    if (number < 0)
        number = -number;   // the database is never remote here
    // The other process's context; code run outside any process is the first process.
    VRefPtr<V8ZTaskConcrete> task;
    VDBLanguageContext* other = nullptr;
    V8ZTaskConcrete* self = GetCurrent8ZTask();
    if ((self != nullptr && self->GetNumber() == number) || (self == nullptr && number == 1)) {
        other = current;
    } else {
        task.Adopt(Get8ZTask(number));
        if (task != nullptr && task->IsAlive())
            other = task->GetLanguageContext();
    }
    if (other == nullptr)
        return;
    const bool reading = inLink->fCommandNumber == 371;
    for (int i = 2; i + 1 <= inLink->fParameterCount; i += 2) {
        VRefPtr<VDataSource> remote;
        remote.Adopt(pv_VariableIn(inLink, i, other));
        VRefPtr<VDataSource> local;
        local.Adopt(CreateDataSource(inLink, i + 1, !reading));
        const EDataSourceError err = reading ? pv_Copy(remote.Get(), local.Get()) : pv_Copy(local.Get(), remote.Get());
        if (err != kDS_OK) {
            (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, pv_kMsgCopy);
            return;
        }
    }
}

}  // namespace

void InstallCommands_processvars()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {371, &do_processvars},
        {370, &do_processvars},
        {635, &do_processvars},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
