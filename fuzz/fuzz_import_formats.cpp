// fuzz-libs: importexport platform_xml coreruntime database interpreter values platform_core toolbox
// Reads hostile bytes as an import file in every format: the first byte
// picks the format (or the detection of an untyped file), the rest is the
// file. Header, column list and every record are read with unbound columns,
// so only the readers run; lengths the file claims must never be trusted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "importexport/detail/IE.h"
#include "platform/core/VError.h"
#include "FuzzScratch.h"

using namespace ovak;
using namespace ovak::ie;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    static const std::string sPath = (ovak_fuzz::Scratch() / "import").string();
    {
        std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(inData + 1), std::streamsize(inSize - 1));
    }
    IE_Settings settings(0, true);
    settings.SetFilePath(VString(sPath.c_str()));
    const uint8_t format = inData[0] % 8;
    IE* engine = format == 7 ? settings.NewIEForFile(nullptr) : settings.NewIEForFormat(format, nullptr);
    if (engine == nullptr || (format != 7 && engine->ReadHeader() != kIE_OK))
        return 0;
    (void)engine->BuildCurrentRecord();
    (void)engine->InitBaseRecord();
    for (int32_t first = 0; first < 100000; first += kIE_PreviewWindow)
        if (engine->LoadStreamRecords(first, kIE_PreviewWindow) != kIE_OK)
            break;
    VErrorContext::Current().Clear();
    return 0;
}
