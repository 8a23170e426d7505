// fuzz-libs: opening platform_xml platform_core toolbox
// Reads hostile text as the settings file beside a data file
// ("Settings/settings.8ZSettings"), the user data-file layer of a database
// whose structure allows user settings. A layer that reads writes as XML
// that reads back to the same XML; a file that does not read is refused
// and the structure layer stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "toolbox/tasks/VPreferences.h"
#include "FuzzScratch.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const StBagKeyWithDefault<bool, VBoolean> kAllowUserSettings("kestrune/general", "allow_user_settings", false);

const fs::path& Scratch()
{
    static const fs::path sRoot = [] {
        fs::path root = ovak_fuzz::Scratch() / "settings";
        fs::create_directories(root / "Data" / "Settings");
        fs::create_directories(root / "Project");
        return root;
    }();
    return sRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& scratch = Scratch();
    {
        std::ofstream out(scratch / "Data" / "Settings" / "settings.8ZSettings", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    VOpeningSettings settings;
    settings.fStructure = AdoptRef(new VPreferences(nullptr));
    settings.fStructure->SetValue(kAllowUserSettings, true);
    if (!settings.AllowsUserSettings())
        std::abort();
    std::string structureXML;
    settings.fStructure->SaveToXML(structureXML);

    VFile structure(VFilePath(VString((scratch / "Project" / "fuzz.8ZProject").c_str())));
    VFile dataFile(VFilePath(VString((scratch / "Data" / "data.8ZD").c_str())));
    if (opening_ReadUserDataSettings(&structure, &dataFile, VString("fuzz"), settings)) {
        if (!settings.fUserData || settings.GetDatabaseSettings() != settings.fUserData.Get())
            std::abort();
        std::string first, second;
        settings.fUserData->SaveToXML(first);
        VRefPtr<VPreferences> again = AdoptRef(new VPreferences(nullptr));
        if (again->LoadFromXML(first.data(), first.size()) != VE_OK)
            std::abort();
        again->SaveToXML(second);
        if (second != first)
            std::abort();
    } else if (VErrorContext::Current().IsEmpty()) {
        std::abort();   // a refusal says why
    }
    std::string after;
    settings.fStructure->SaveToXML(after);
    if (after != structureXML)
        std::abort();
    VErrorContext::Current().Clear();
    return 0;
}
