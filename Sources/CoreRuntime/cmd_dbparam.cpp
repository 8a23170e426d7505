// The database parameter commands: setting (642) and reading (643) a
// database parameter by selector, with an optional table first. The work is
// the parameter service's (VDBParameters.h); an unknown selector or a
// refused value raises error 48.
#include "Sources/CoreRuntime/VDBParameters.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak {

namespace {

constexpr int32_t kDBParamCmd_Set = 642;
constexpr int32_t kDBParamCmd_Get = 643;

bool dbp_IsTextForSet(int32_t inSelector)
{
    switch (inSelector) {
        case 36: case 55: case 64: case 80: case 108: case 666: return true;
        default: return false;
    }
}

bool dbp_GivesText(int32_t inSelector)
{
    switch (inSelector) {
        case 17: case 36: case 55: case 64: case 80: case 94: case 108: return true;
        default: return false;
    }
}

// Every kind of text a variable may hold: alpha fields, legacy texts,
// short strings and the toolbox strings that language texts are.
bool dbp_IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

void do_DBParam(runtime8zLink* inLink)
{
    const bool set = inLink->fCommandNumber == kDBParamCmd_Set;
    VDBParamRequest request;
    int next = 1;
    int16_t table = 0;
    if (tableparams::IsTableParam(inLink, 1, &table))
        next = 2;
    request.fTable = table > 0 ? table : 1;
    request.fSelector = GetLongParam(inLink, next);
    request.fSet = set;
    request.fDatabase = tableparams::Database(inLink);
    request.fContext = runtime8zLink::LanguageContextOf(inLink);
    VString text;
    const int valueParam = next + 1;
    const bool hasValue = inLink->fParameterCount >= valueParam;
    if (set) {
        if (dbp_IsTextForSet(request.fSelector)) {
            if (hasValue && !GetStringParam(inLink, valueParam, text))
                return;
            request.fText = hasValue ? &text : nullptr;
        } else if (hasValue) {
            request.fValue = GetLongParam(inLink, valueParam);
        }
    } else if (hasValue && dbp_GivesText(request.fSelector)) {
        request.fText = &text;
    }
    bool unknown = false;
    int32_t answer = GetSetDBParam(request, &unknown);
    if (unknown) {
        datacmds::RaiseError(inLink, 48);
        return;
    }
    if (set)
        return;
    // The cache size comes in MiB, negated, when it does not fit.
    double result = request.fSelector == 9 && answer < 0 ? -double(answer) * 1048576.0 : double(answer);
    returnReal(inLink, result);
    if (request.fText != nullptr && dbp_IsTextKind(GetParamKind(inLink, valueParam)))
        SetStringParam(inLink, valueParam, text);
}

const VCommandHandlerEntry kHandlers[] = {
    {kDBParamCmd_Set, &do_DBParam},
    {kDBParamCmd_Get, &do_DBParam},
};

}  // namespace

namespace coreruntime {

void InstallCommands_dbparam() { AddCommandHandlers(kHandlers); }

}  // namespace coreruntime

}  // namespace ovak
