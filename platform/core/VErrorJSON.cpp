// The errors of a task's stack as a JSON array (see the header).
#include "platform/core/VErrorJSON.h"

namespace ovak {

bool SaveErrorsToJSONArray(const StErrorMark& inMark, VJSONArray& ioErrors)
{
    const size_t first = inMark.GetFirstPushedIndex();
    if (first == 0)
        return false;
    const VErrorContext& stack = VErrorContext::Current();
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
