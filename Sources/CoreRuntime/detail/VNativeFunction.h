// A member function of a language object written in C++: a JSON function
// object whose call runs a command-shaped handler on the object it is
// called on, with the call's own parameter cells and result. The File and
// Folder objects, mail transporters and mail attachments attach theirs.
// Thread rule: a function keeps no state; any task may call it.
#pragma once

#include <new>

#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VJSONFunctionContexts.h"
#include "values/context/VCalcBlock.h"

namespace ovak::coreruntime {

using NativeFunctionHandler = void (*)(VJSONObject* inThis, runtime8zLink* inLink);

class VNativeFunction : public IJSONObject {
public:
    explicit VNativeFunction(NativeFunctionHandler inHandler) : fHandler(inHandler) {}

    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext& ioContext) override
    {
        auto* context = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(&ioContext);
        if (context == nullptr)
            return kJSONImpl_NotHandled;
        runtime8zLink link;
        (void)context->GetParameterListForCommand(link.fParameters, link.fParameterCount, link.fResult);
        calcblock block(context->GetLanguageContext());
        link.fBlock = &block;
        fHandler(context->GetThisObject(), &link);
        return kJSONImpl_Handled;
    }
    bool IJSON_IsSharable() const override { return true; }

    // A function object for the handler, retained for the caller (null when
    // out of memory).
    static VJSONObject* Make(NativeFunctionHandler inHandler)
    {
        VRefPtr<VNativeFunction> impl = AdoptRef(new (std::nothrow) VNativeFunction(inHandler));
        return impl != nullptr ? new (std::nothrow) VJSONObject(impl.Get()) : nullptr;
    }

private:
    NativeFunctionHandler fHandler;
};

}   // namespace ovak::coreruntime
