// The process variable commands: reading variables of another process into
// variables of the current one, and writing values of the current process
// into variables of another. Values are cloned, so that the two processes
// never share an object; the walk over the pairs stops at the first failure.
// On a remote client a negative number is a process on the server, whose
// variables travel in one request.
#include <cstring>

#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/V8ZTask.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "values/tokens/TokenFormat.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VRefPtr.h"
#include "values/CellCopy.h"
#include "values/VariableBuffer.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t pv_kMsgCopy = 29;
constexpr int16_t pv_kMsgRequest = 30;
// The error of a failed request or buffer when it gives none of its own.
constexpr int16_t pv_kRequestFailed = -50;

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

// The definition of the variable that parameter n names; false when it
// names no variable.
bool pv_Definition(runtime8zLink* inLink, int inNumber, vardef& outDefinition)
{
    std::memset(&outDefinition, 0, sizeof outDefinition);
    outDefinition.index1 = -1;
    outDefinition.index2 = -1;
    const Cell* cell = inNumber >= 1 && inNumber <= inLink->fParameterCount ? inLink->fParameters[inNumber - 1] : nullptr;
    if (cell == nullptr || cell->fSpare != kParamMode_Reference)
        return false;
    if (cell->fKind == localvar)
        outDefinition.scope = 0;
    else if (cell->fKind == variab)
        outDefinition.scope = 1;
    else if (cell->fKind == globglobvar)
        outDefinition.scope = 2;
    else
        return false;
    std::memcpy(outDefinition.name, cell->fPayload, size_t(cell->fPayload[0]) + 1);
    return true;
}

// The variables of a server process: one request for all pairs; reading
// stores the answered values into the pairs' destinations in order.
void pv_OnServer(runtime8zLink* inLink, IProcessServerRequests* inServer, int16_t inNumber)
{
    const bool reading = inLink->fCommandNumber == 371;
    VDBLanguageContext* context = inLink->fBlock->GetLanguageContext();
    const int16_t pairs = int16_t((inLink->fParameterCount - 1) / 2);
    const unsigned char swap = inServer->SwapsBytes() ? 1 : 0;
    CBufferTemp request(swap, 1);
    buffertemp* b = request.GetBuffer();
    (void)AddShortToBuff(b, inNumber);
    (void)AddShortToBuff(b, pairs);
    for (int16_t p = 0; p < pairs; ++p) {
        vardef definition;
        if (!pv_Definition(inLink, 2 + 2 * p, definition)) {
            (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-1), CV_Undefined, false, pv_kMsgCopy);
            return;
        }
        Cell value;
        pv_Undefined(value);
        if (!reading)
            GetParamCV(inLink, 3 + 2 * p, value);
        const short err = AddVarToBuff(b, &definition, reading ? nullptr : &value, context);
        DisposeCV(&value);
        if (err != 0) {
            procerr7(inLink->fBlock, pv_kMsgRequest, err > 0 ? err : pv_kRequestFailed);
            return;
        }
    }
    std::vector<char> answer;
    if (!inServer->ProcessVariablesOnServer(reading, VString(), b->handle != nullptr ? *b->handle : nullptr, b->length,
                                            answer)) {
        procerr7(inLink->fBlock, pv_kMsgRequest, pv_kRequestFailed);
        return;
    }
    if (!reading)
        return;
    char** handle = answer.empty() ? nullptr : nouvhandle(VSize(answer.size()));
    if (handle != nullptr)
        std::memcpy(*handle, answer.data(), answer.size());
    buffertemp in;
    InitBufTempForRead(&in, swap, handle);
    short err = 0;
    const short code = GetShortFromBuf(&in, &err);
    if (err != 0 || code != 0) {
        if (handle != nullptr)
            effhandle(handle);
        procerr7(inLink->fBlock, pv_kMsgRequest, err != 0 ? pv_kRequestFailed : code);
        return;
    }
    for (int16_t p = 0; p < pairs; ++p) {
        Cell value;
        pv_Undefined(value);
        if (GetChampVarFromBuff(&in, &value, context) != 0) {
            procerr7(inLink->fBlock, pv_kMsgRequest, pv_kRequestFailed);
            break;
        }
        VRefPtr<VDataSource> local;
        local.Adopt(CreateDataSource(inLink, 3 + 2 * p, false));
        if (!local)
            DisposeCV(&value);
        // The value is handed over to the destination.
        const EDataSourceError stored = local ? local->SetValue(value, kDSOpt_HandOver | kDSOpt_Convert) : kDS_NoTarget;
        if (stored != kDS_OK) {
            (void)ReportDataSourceError(inLink->fBlock, stored, CV_Undefined, false, pv_kMsgCopy);
            break;
        }
    }
    if (handle != nullptr)
        effhandle(handle);
}

void do_processvars(runtime8zLink* inLink)
{
    VDBLanguageContext* current = inLink->GetLanguageContext();
    if (current == nullptr)
        return;
    int32_t number = GetShortParam(inLink, 1);
    if (number < 0) {
        if (IProcessServerRequests* server = GetProcessServerRequests()) {
            pv_OnServer(inLink, server, int16_t(-number));
            return;
        }
        number = -number;
    }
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
