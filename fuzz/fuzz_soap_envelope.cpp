// fuzz-libs: soap
// Feeds arbitrary bytes to the SOAP envelope parser as a request or reply
// body: the safe SAX2 reader drives the envelope state machine, then the
// XML pass runs over the same bytes when the message typed arguments as XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/core/VError.h"
#include "platform/xml/VXMLDom.h"
#include "soap/detail/VSOAPContext.h"
#include "soap/VXMLMgr.h"
#include "values/VHandleAdapters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<ovak::xc::SAX2XMLReader> sReader(ovak::XMLCreateSAX2Reader());
    if (!sReader)
        std::abort();
    ovak::VSOAPContext* context = ovak::SOAP_ParseXMLIntoContext(data, size, sReader.get());
    if (context->fArgCount > ovak::kSOAPMaxArguments || context->fArgIndex >= ovak::kSOAPMaxArguments)
        std::abort();
    for (int32_t i = 0; i < ovak::kSOAPMaxArguments; ++i) {
        const ovak::VSOAPArgument* arg = context->getArg(i);
        if (arg->fItems && arg->fItems->size() > size + 1)
            std::abort();
    }
    if (context->fParseError == ovak::kSOAPParse_OK) {
        auto* manager = new ovak::VXMLMgr();
        (void)ovak::SOAP_ParseXML(context, data, size, manager);
        delete manager;
    }
    context->Release();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
