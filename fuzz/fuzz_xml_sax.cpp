// fuzz-libs: soap
// Feeds arbitrary bytes to the SAX reader of the SAX commands: the bytes are
// an open document read through the reader's input stream, parsed
// progressively one step at a time by the safe SAX parser, with the event
// recorder and error handlers of the commands; the queued events are then
// walked and dropped as the commands do.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/xml/VXMLDom.h"
#include "soap/detail/VXMLSax.h"
#include "FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace xc = ovak::xc;
    static const std::string sPath = (ovak_fuzz::Scratch() / "input.xml").string();
    ovak::VFile file{ovak::VFilePath(ovak::VString(sPath.c_str()))};
    ovak::VFileDesc* raw = nullptr;
    if (ovak::VFileDesc::Open(file, ovak::FA_READ_WRITE, ovak::FO_CreateIfNotFound | ovak::FO_Overwrite, &raw) !=
        ovak::VE_OK)
        std::abort();
    std::unique_ptr<ovak::VFileDesc> desc(raw);
    if (size > 0 && desc->PutData(data, ovak::VSize(size)) != ovak::VE_OK)
        std::abort();
    if (desc->SetPos(0) != ovak::VE_OK)
        std::abort();

    std::unique_ptr<xc::SAXParser> parser(ovak::XMLCreateProgressiveSAXParser(false));
    if (!parser)
        std::abort();
    ovak::SAX8ZDocumentHandler events;
    ovak::SAX8ZHandlers errors;   // no block: problems are not raised
    parser->installAdvDocHandler(&events);
    parser->setErrorHandler(&errors);
    ovak::XML8ZURLInputSource source(desc.get(), ovak::VString(("file://" + sPath).c_str()));
    xc::XMLPScanToken token;
    size_t seen = 0;
    try {
        bool more = parser->parseFirst(source, token);
        for (int step = 0; more && step < 100000; ++step) {
            while (!events.fNodes.empty()) {
                const ovak::SAX8ZNode& node = *events.fNodes.front();
                seen += size_t(node.fText.GetLength() + node.fText2.GetLength() + node.fText3.GetLength());
                if (node.fAttrCount > node.fAttrNames.size() || node.fAttrCount > node.fAttrValues.size())
                    std::abort();
                events.fNodes.pop_front();
            }
            more = parser->parseNext(token);
        }
        parser->parseReset(token);
    } catch (...) {
    }
    (void)seen;
    ovak::VErrorContext::Current().Clear();
    return 0;
}
