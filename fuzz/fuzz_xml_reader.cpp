// fuzz-libs: platform_xml platform_core toolbox
// Feeds arbitrary bytes to the XML reader that catalogs, property lists,
// XLIFF files, resource XML and menus go through. Its events must nest: an
// end never comes without its start, and an accepted document closes every
// element it opened, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/VError.h"
#include "platform/xml/VXMLReader.h"

namespace {

class NestingHandler : public ovak::VXMLEventHandler {
public:
    void StartElement(const ovak::VString& inName, const Attributes&) override { fOpen.push_back(inName); }
    void EndElement(const ovak::VString& inName) override
    {
        if (fOpen.empty() || !fOpen.back().EqualToString(inName, true))
            std::abort();
        fOpen.pop_back();
    }
    std::vector<ovak::VString> fOpen;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NestingHandler handler;
    const ovak::VError err = ovak::VXMLReader::Parse(data, size, handler);
    if (err == ovak::VE_OK && !handler.fOpen.empty())
        std::abort();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
