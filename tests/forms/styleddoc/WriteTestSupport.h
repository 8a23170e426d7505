// What the styled-document tests share: a document object put into a
// process variable, a form with styled-document areas opened on its page,
// and a scope in which the formula command filter applies as it does once
// an application database is open.
#pragma once

#include <memory>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VWriteIntf.h"

namespace writetest {

// The variable holds a language object over the document interface.
inline bool BindDocument(interp_test::Harness& ioHarness, const char* inName, ovak::IWriteIntf* inIntf)
{
    ovak::VRefPtr<ovak::VJSONObject> object(ovak::IWriteIntf::NewObject(inIntf), false);
    return ioHarness.SetJSONValue(inName, ovak::VJSONValue(object.Get()));
}

// A form of that JSON text, loaded and on its first page, running in the
// harness's context; null when it does not load.
inline std::unique_ptr<VFormContext_runtime> OpenForm(interp_test::Harness& ioHarness, const char* inJSON,
                                                      ovak::VRefPtr<ovak::VJSONForm>& outForm)
{
    ovak::VJSONValue definition;
    if (ovak::VJSONImporter::ParseString(ovak::VString(inJSON), definition) != ovak::VE_OK)
        return nullptr;
    outForm =
        ovak::AdoptRef(new ovak::VJSONForm(nullptr, nullptr, ovak::VString("Doc"), nullptr, definition.GetObject()));
    auto context = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &ioHarness.Context());
    if (!context->LoadForm(outForm.Get()) || !context->GotoPage(1))
        return nullptr;
    return context;
}

// While it lives, the formula filter applies.
class StFormulaFilterOn {
public:
    explicit StFormulaFilterOn(interp_test::Harness& ioHarness) : fSaved(VTokenizer_GetHost())
    {
        sDatabase = ioHarness.ApplicationDatabase();
        VTokenizerHost host;
        host.fGetApplicationDatabase = [] { return sDatabase; };
        VTokenizer_SetHost(host);
    }
    ~StFormulaFilterOn() { VTokenizer_SetHost(fSaved); }
    StFormulaFilterOn(const StFormulaFilterOn&) = delete;
    StFormulaFilterOn& operator=(const StFormulaFilterOn&) = delete;

private:
    static inline ovak::V8ZDatabase* sDatabase = nullptr;
    VTokenizerHost fSaved;
};

}   // namespace writetest
