/*
 * Stores errors in a value bag and throws them again from one. V8ZErrorBag_Add appends an element
 * with a code and a message for each error, and V8ZErrorBag_PushErrors walks these elements in
 * order; both use the same keys.
 */
#include "clientserver/detail/V8ZErrorBag.h"

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {
const StPackedDictionaryKey kErrorElement{"error"};
const StPackedDictionaryKey kCodeKey{"code"};
const StPackedDictionaryKey kMessageKey{"message"};
}   // namespace

void V8ZErrorBag_Add(VValueBag& ioBag, VError inCode, const VString& inMessage)
{
    auto element = AdoptRef(new VValueBag());
    (void)element->SetLong8(kCodeKey, int64_t(inCode));
    (void)element->SetString(kMessageKey, inMessage);
    (void)ioBag.AddElement(kErrorElement, element.Get());
}

void V8ZErrorBag_PushErrors(const VValueBag& inBag)
{
    const VBagArray* errors = inBag.GetElements(kErrorElement);
    if (errors == nullptr)
        return;
    // Bag arrays count from 1, so GetCount() itself is the last index.
    for (VIndex i = 1; i <= errors->GetCount(); ++i) {
        // Fresh for each element, so nothing carries over from the one before.
        int64_t code = 0;
        VString message;
        (void)errors->GetNth(i)->GetLong8(kCodeKey, code);
        (void)errors->GetNth(i)->GetString(kMessageKey, message);
        (void)vThrowError(code != 0 ? VError(code) : VE_UNKNOWN_ERROR, message);
    }
}

}   // namespace ovak
