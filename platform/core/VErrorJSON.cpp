// The errors of a task's stack as a JSON array (see the header).
#include "platform/core/VErrorJSON.h"

namespace ovak {

bool SaveErrorsToJSONArray(const StErrorMark& inMark, VJSONArray& ioErrors)
{
    return SaveErrorsToJSONArray(inMark.GetDepth(), ioErrors);
}

bool SaveErrorsToJSONArray(size_t inDepth, VJSONArray& ioErrors)
{
    const VErrorContext& stack = VErrorContext::Current();
    if (stack.GetDepth() <= inDepth)
        return false;
    // A full stack keeps its first errors and drops from the middle, as
    // StErrorMark counts them.
    const size_t dropped = stack.GetDroppedCount();
    const size_t first = inDepth >= dropped ? inDepth - dropped + 1 : 1;
    if (first > stack.GetCount())
        return false;
    for (size_t i = first; i <= stack.GetCount(); ++i) {
        const VErrorBase* error = stack.GetNth(i);
        VRefPtr<VJSONObject> item(new VJSONObject, false);
        const OsType component = error->GetComponent();
        char signature[5] = {char(component >> 24), char(component >> 16), char(component >> 8), char(component), 0};
        for (char& c : signature)
            if (c != 0 && (c < 32 || c > 126))
                c = '?';
        VString description;
        error->GetErrorDescription(description);
        (void)item->SetProperty(VString("errCode"), VJSONValue(double(int32_t(error->GetNumber()))));
        (void)item->SetPropertyAsString(VString("componentSignature"), VString(signature));
        (void)item->SetPropertyAsString(VString("message"), description);
        (void)ioErrors.Push(VJSONValue(item.Get()));
    }
    return true;
}

}   // namespace ovak
