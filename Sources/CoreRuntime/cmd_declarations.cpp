// The variable declaration commands ("Declare longint", "Declare text", ...):
// each variable named in the parameters gets the declared kind, its value
// converted (an undefined variable gets the kind's empty value), and is
// marked as having a fixed kind, so that later assignments convert to it.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VDBLanguageServices.h"
#include "language/definition/VCommandRegistration.h"
#include "language/tokens/TokenFormat.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

// The kind a declaration command gives, by command number (0: none).
uint8_t decl_Kind(int32_t inCommand)
{
    switch (inCommand) {
        case 282: case 283: case 352: return CV_Long;
        case 284: return CV_StrUnicode;
        case 285: return CV_Real;
        case 301: return CV_Pointer;
        case 305: return CV_Bool;
        case 306: return CV_Time;
        case 307: return CV_Date;
        case 604: return CV_Blob;
        case 1216: return CV_Object;
        case 1488: return CV_Collection;
        default: return 0;
    }
}

void do_DeclareVariables(runtime8zLink* inLink)
{
    const uint8_t kind = decl_Kind(inLink->fCommandNumber);
    VDBLanguageContext_interpreted* context =
        VDBLanguageContext_interpreted::From(inLink->fBlock != nullptr ? inLink->fBlock->GetLanguageContext() : nullptr);
    if (kind == 0 || context == nullptr)
        return;
    for (int i = 0; i < inLink->fParameterCount; ++i) {
        const Cell* ref = inLink->fParameters[i];
        if (ref == nullptr || ref->fSpare != kParamMode_Reference)
            continue;
        if (ref->fKind != variab && ref->fKind != localvar && ref->fKind != globglobvar)
            continue;   // parameters keep the kind they were given
        const uint8_t scope = ref->fKind == localvar ? 0 : ref->fKind == variab ? 1 : 2;
        V8ZVariables::Entry* entry = context->FindVariable(scope, ref->fPayload, true);
        if (entry == nullptr) {
            zsyntax(-108, inLink);
            return;
        }
        if (entry->fValue.fKind != kind) {
            Cell converted;
            converted.fKind = CV_Undefined;
            converted.fSpare = 0;
            if (!copycv_adjustetype_uninitialized(&entry->fValue, &converted, kind, 0, 0)) {
                zsyntax(54, inLink);
                return;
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
        {282, &do_DeclareVariables}, {283, &do_DeclareVariables}, {284, &do_DeclareVariables},
        {285, &do_DeclareVariables}, {301, &do_DeclareVariables}, {305, &do_DeclareVariables},
        {306, &do_DeclareVariables}, {307, &do_DeclareVariables}, {352, &do_DeclareVariables},
        {604, &do_DeclareVariables}, {1216, &do_DeclareVariables}, {1488, &do_DeclareVariables},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
