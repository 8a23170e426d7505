#include "areas/spreadsheet/VTabulonCommands.h"

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "areas/spreadsheet/detail/VFormObject_Tabulon.h"
#include "forms/objects/VFormObject_Passive.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VFormContext.h"

namespace ovak {

namespace {

// _8Z TL Get error state(*; object name | variable) -> longint: the error
// state of the first spreadsheet area the reference designates in the
// calling code's form; 0 when none.
void do_GetErrorState(runtime8zLink* inLink)
{
    int next = 1;
    VFormObjectRef* reference = ParseFirstFormObjectRefParam(inLink, next);
    VFormContext* form = GetCommandFormContext(inLink);
    int32_t state = 0;
    if (reference != nullptr && form != nullptr) {
        VFormObjectIterator objects(form);
        while (VFormObject* object = objects.Next()) {
            if (!object->MatchForReference(*reference))
                continue;
            if (auto* area = dynamic_cast<VFormObject_Tabulon*>(object)) {
                state = area->GetErrorState();
                break;
            }
        }
    }
    if (reference != nullptr)
        reference->Release();
    returnLong(inLink, state);
}

}   // namespace

void spreadsheet_Install()
{
    SetSpreadsheetAreaMaker(&VFormObject_Tabulon::Instantiate);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_TlGetErrorState, &do_GetErrorState},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace ovak
