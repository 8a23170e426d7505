// fuzz-libs: platform_xml
// Reads hostile text as the XML property list of a built application
// ("Info.plist"). A list that does not read leaves no value behind and
// pushes one error; the typed accessors answer for any key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/xml/VXmlPrefsFile.h"
#include "platform/core/VError.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VErrorContext& errors = VErrorContext::Current();
    errors.Clear();
    VXmlPrefsFile plist(VFilePath(VString("/nonexistent/Info.plist")));
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (plist.InitFromText(text) != VE_OK) {
        if (errors.GetCount() != 1)
            std::abort();
    } else if (!errors.IsEmpty()) {
        std::abort();
    }
    for (const char* key : {"CFBundleName", "CFBundleVersion", "8ZServerPort", "PublishName", ""}) {
        VString value;
        int64_t number = 0;
        bool flag = false;
        const bool has = plist.HasKey(VString(key));
        // Every reader is asked, whatever the others answered.
        const bool text = plist.GetText(VString(key), value);
        const bool whole = plist.GetLong(VString(key), number);
        const bool boolean = plist.GetBool(VString(key), flag);
        if ((text || whole || boolean) && !has)
            std::abort();
    }
    errors.Clear();
    return 0;
}
