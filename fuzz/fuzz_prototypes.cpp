// fuzz-libs: language opening values platform_mac platform_core platform_xml toolbox
// Feeds arbitrary bytes to the prototype-file reader: each line compiles
// with both prototype compilers into the command table; nothing may read
// outside the line or the entry tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "language/definition/VLegacyLanguage.h"
#include "language/definition/detail/VListSyntaxAnalyser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    std::string text(reinterpret_cast<const char*>(inData), inSize);
    ovak::VLegacyLanguage language;
    language.LoadCommandPrototypesFromText(text, nullptr);
    for (int n = 1; n <= language.GetCommandCount(); ++n) {
        ovak::VString name;
        language.GetCommandName(n, name);
        (void)language.GetCommandPrototype(n);
    }
    ovak::VMemoryBuffer<> gram;
    ovak::VMakeGRAM().CompilePrototype(ovak::VString(std::string_view(text)), gram);
    return 0;
}
