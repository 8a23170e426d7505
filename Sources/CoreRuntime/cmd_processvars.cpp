// The process variable commands: reading variables of another process into
// variables of the current one, and writing values of the current process
// into variables of another. Values are cloned, so that the two processes
// never share an object; the walk over the pairs stops at the first failure.
// On a remote client a negative number is a process on the server, whose
// variables travel in one request.
#include <atomic>
#include <cstring>

#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/processes/V8ZTask.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "platform/ipc/VMessage.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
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
    const bool reading = inLink->fCommandNumber == kCmd_ReadProcessVariables;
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

// The copy a client asked of a server process, run by the main task while
// it holds the run token (so the process, waiting for its turn, is not
// running), as a process copies the variables of another locally. The
// message owns what it reads and what it answers: a sender that stopped
// waiting leaves it to run or go on its own.
class VServedProcessVariables : public VMessage {
public:
    VServedProcessVariables(bool inReading, std::vector<char>&& inRequest, bool inSwap, int16_t inNumber,
                            int16_t inPairs, int32_t inAt)
        : fReading(inReading), fRequest(std::move(inRequest)), fSwap(inSwap), fNumber(inNumber), fPairs(inPairs),
          fAt(inAt)
    {}
    int32_t fError = -9;
    std::vector<char> fAnswer;
    // Set by a sender that stopped waiting: the copy is not made late.
    std::atomic<bool> fAbandoned{false};

protected:
    void DoExecute() override
    {
        if (fAbandoned.load())
            return;
        VRefPtr<V8ZTaskConcrete> task;
        task.Adopt(Get8ZTask(fNumber));
        VDBLanguageContext* context = task != nullptr && task->IsAlive() ? task->GetLanguageContext() : nullptr;
        if (context == nullptr)
            return;
        char** handle = nouvhandle(int32_t(fRequest.size()));
        if (handle == nullptr) {
            fError = -1;
            return;
        }
        std::memcpy(*handle, fRequest.data(), fRequest.size());
        buffertemp in;
        InitBufTempForReadFrom(&in, fSwap ? 1 : 0, handle, fAt);
        CBufferTemp out(fSwap ? 1 : 0, 1);
        if (fReading)
            (void)AddShortToBuff(out.GetBuffer(), 0);
        fError = 0;
        for (int16_t p = 0; p < fPairs && fError == 0; ++p) {
            vardef definition;
            std::memset(&definition, 0, sizeof definition);
            Cell value;
            pv_Undefined(value);
            if (GetVarFromBuff(&in, &definition, fReading ? nullptr : &value, context) != 0) {
                DisposeCV(&value);
                fError = -1;
                break;
            }
            VRefPtr<VDataSource> variable;
            if (definition.name[0] > 0 && definition.scope <= 2 && definition.index1 == -1 && definition.index2 == -1)
                variable.Adopt(new (std::nothrow) VDataSource_variable(context, definition.scope, definition.name,
                                                                       context->DefaultDataSourceOptions()));
            if (!variable) {
                DisposeCV(&value);
                fError = -2;
                break;
            }
            if (fReading) {
                Cell current;
                pv_Undefined(current);
                Cell clone;
                pv_Undefined(clone);
                if (variable->GetValue(current) != kDS_OK || !cv_CloneForProcess(&current, &clone) ||
                    AddChampVarToBuff(out.GetBuffer(), &clone, context) != 0)
                    fError = -2;
                DisposeCV(&clone);
            } else if (variable->SetValue(value, kDSOpt_HandOver | kDSOpt_Convert) != kDS_OK) {
                fError = -2;
            }
        }
        effhandle(handle);
        buffertemp* b = out.GetBuffer();
        if (fError == 0 && fReading && b->handle != nullptr)
            fAnswer.assign(*b->handle, *b->handle + b->length);
    }

private:
    bool fReading;
    std::vector<char> fRequest;
    bool fSwap;
    int16_t fNumber;
    int16_t fPairs;
    int32_t fAt;
};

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
    const bool reading = inLink->fCommandNumber == kCmd_ReadProcessVariables;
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
        {kCmd_ReadProcessVariables, &do_processvars},
        {kCmd_WriteProcessVariables, &do_processvars},
        {kCmd_CopyIntoProcessVariables, &do_processvars},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

bool ServeProcessVariablesForClient(bool inReading, const void* inRequest, int32_t inSize, bool inSwap,
                                    int32_t inTimeoutMs, std::vector<char>& outAnswer, int32_t& outError)
{
    using coreruntime::VServedProcessVariables;
    outAnswer.clear();
    outError = -1;
    if (inRequest == nullptr || inSize < 4)
        return false;
    std::vector<char> request(static_cast<const char*>(inRequest), static_cast<const char*>(inRequest) + inSize);
    int16_t number = 0;
    int16_t pairs = 0;
    std::memcpy(&number, request.data(), 2);
    std::memcpy(&pairs, request.data() + 2, 2);
    if (inSwap) {
        number = int16_t(__builtin_bswap16(uint16_t(number)));
        pairs = int16_t(__builtin_bswap16(uint16_t(pairs)));
    }
    if (pairs < 0)
        return false;
    VRefPtr<V8ZTaskConcrete> task;
    task.Adopt(number > 0 ? Get8ZTask(number) : nullptr);
    if (task == nullptr || !task->IsAlive()) {
        outError = -9;
        return false;
    }
    auto message = AdoptRef(new VServedProcessVariables(inReading, std::move(request), inSwap, number, pairs, 4));
    VTask* main = VTask::GetMain();
    if (main == nullptr || !message->SendTo(main, inTimeoutMs)) {
        message->fAbandoned = true;
        outError = -9;
        return false;
    }
    outError = message->fError;
    if (outError != 0)
        return false;
    outAnswer = message->fAnswer;
    return true;
}

}  // namespace ovak
