// fuzz-libs: platform_xml platform_core toolbox PkgConfig::XERCES
// Feeds arbitrary bytes to the DOM parser that the BLOB parse command uses
// (security manager, outside entities empty), then walks, serialises and
// resolves element paths on whatever document results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/VError.h"
#include "platform/xml/VXMLDom.h"

namespace {

struct ParserRelease {
    void operator()(ovak::xc::DOMLSParser* p) const { p->release(); }
};

size_t Walk(ovak::xc::DOMNode* inNode, int inDepth)
{
    if (inNode == nullptr || inDepth > 200)
        return 0;
    size_t count = 1;
    for (ovak::xc::DOMNode* c = inNode->getFirstChild(); c != nullptr; c = c->getNextSibling())
        count += Walk(c, inDepth + 1);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace xc = ovak::xc;
    std::unique_ptr<xc::DOMLSParser, ParserRelease> parser(ovak::XMLCreateLSParser(false));
    if (!parser)
        std::abort();
    std::unique_ptr<xc::DOMLSInput> input(ovak::XMLCreateBytesInput(data, size));
    xc::DOMDocument* document = nullptr;
    try {
        document = parser->parse(input.get());
    } catch (...) {
        document = nullptr;
    }
    if (document != nullptr && document->getDocumentElement() != nullptr) {
        xc::DOMElement* root = document->getDocumentElement();
        (void)Walk(root, 0);
        std::string bytes;
        (void)ovak::XMLSerializeToBytes(root, true, ovak::VString("UTF-8"), bytes);
        ovak::VXmlPrefs prefs;
        prefs.InitFromXercesDoc(document);
        const ovak::VString name = ovak::XMLToVString(root->getNodeName());
        ovak::VString path = name;
        path.AppendCString("/a[2]/b");
        (void)prefs.FindNode(root, path, false, false);
    }
    ovak::VErrorContext::Current().Clear();
    return 0;
}
