// The variable declaration commands ("Declare longint", "Declare text", ...):
// each variable named in the parameters gets the declared kind, its value
// converted (an undefined variable gets the kind's empty value), and is
// marked as having a fixed kind, so that later assignments convert to it.
// A method parameter named there is redefined the same way ($-k: every
// parameter from k on); a variant declaration frees the kind again.
#include <algorithm>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/context/VDBLanguageServices.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

// Redefines parameter n of the running method (every one from n on when
// the token's number is negative); errors are reported and the walk goes on.
// A parameter the method did not receive has nothing to redefine; $0, the
// result, is there whenever the method was called with cells.
void decl_Parameter(runtime8zLink* inLink, const Cell& inRef, uint8_t inKind)
{
    calcblock* block = inLink->fBlock;
    const int32_t received = block != nullptr && block->HasParameters() ? block->fParameterCount : 0;
    int32_t first = cv_Get<int16_t>(inRef, 2);
    int32_t last = first;
    if (first < 0) {
        first = -first;
        last = received;
    }
    if (first == 0) {
        if (block != nullptr && block->HasParameters()) {
            VDataSource_parameter result(block, 0, 0);
            (void)ReportDataSourceError(block, result.Redefine(inKind, 0), 0);
        }
        return;
    }
    for (int32_t n = first; n <= std::min(last, received); ++n) {
        VDataSource_parameter parameter(block, n, 0);
        (void)ReportDataSourceError(block, parameter.Redefine(inKind, 0), 0);
    }
}

void do_DeclareVariables(runtime8zLink* inLink)
{
    const uint8_t kind = DeclaredKindOfCommand(inLink->fCommandNumber);
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
    if (kind == 0 || context == nullptr)
        return;
    // "Declare string" takes the length first.
    for (int i = inLink->fCommandNumber == kCmd_DeclareString ? 1 : 0; i < inLink->fParameterCount; ++i) {
        const Cell* ref = inLink->fParameters[i];
        if (ref == nullptr || ref->fSpare != kParamMode_Reference)
            continue;
        if (ref->fKind == parametre) {
            decl_Parameter(inLink, *ref, kind);
            continue;
        }
        if (ref->fKind != variab && ref->fKind != localvar && ref->fKind != globglobvar)
            continue;
        const uint8_t scope = ref->fKind == localvar ? 0 : ref->fKind == variab ? 1 : 2;
        V8ZVariables::Entry* entry = context->FindVariable(scope, ref->fPayload, true);
        if (entry == nullptr) {
            zsyntax(-108, inLink);
            return;
        }
        // A variant keeps what it holds (undefined when new) and takes any kind.
        if (kind == CV_Variant) {
            entry->fAttributes &= ~kVarAttr_KindFixed;
            continue;
        }
        if (entry->fValue.fKind != kind) {
            Cell converted;
            converted.fKind = CV_Undefined;
            converted.fSpare = 0;
            if (!copycv_adjustetype_uninitialized(&entry->fValue, &converted, kind, 0, 0)) {
                zsyntax(54, inLink);
                continue;
            }
            DisposeCV(&entry->fValue);
            entry->fValue = converted;
            entry->fValue.fSpare = 0;
            ++entry->fStamp;
        }
        entry->fAttributes |= kVarAttr_KindFixed;
    }
}

}  // namespace

void InstallCommands_declarations()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DeclareLongint, &do_DeclareVariables},
        {kCmd_DeclareLongintVariable, &do_DeclareVariables},
        {kCmd_DeclareText, &do_DeclareVariables},
        {kCmd_DeclareReal, &do_DeclareVariables},
        {kCmd_DeclarePointer, &do_DeclareVariables},
        {kCmd_DeclareBoolean, &do_DeclareVariables},
        {kCmd_DeclareTime, &do_DeclareVariables},
        {kCmd_DeclareDate, &do_DeclareVariables},
        {kCmd_DeclareLongintParameter, &do_DeclareVariables},
        {kCmd_DeclareBlob, &do_DeclareVariables},
        {kCmd_DeclareObject, &do_DeclareVariables},
        {kCmd_DeclareCollection, &do_DeclareVariables},
        {kCmd_DeclarePicture, &do_DeclareVariables},
        {kCmd_DeclareString, &do_DeclareVariables},
        {kCmd_SetVariantType, &do_DeclareVariables},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
