// fuzz-libs: importexport opening platform_xml coreruntime database interpreter values platform_core toolbox
// Reads hostile bytes as an import/export settings buffer (a settings
// document after an optional byte-order mark, or else the settings block of
// older versions with its lengths and counts), then loads and saves the
// settings of both directions from the bag it gives: the bag's strings,
// numbers and delimiter texts must never be trusted.
#include <cstddef>
#include <cstdint>

#include "importexport/detail/IE.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"

using namespace ovak;
using namespace ovak::ie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    VRefPtr<VValueBag> bag = AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(inData, inSize));
    if (bag) {
        for (bool import : {true, false}) {
            IE_Settings settings(1, import);
            (void)settings.LoadSettingsFromBag(bag.Get());
            VValueBag out;
            settings.SaveSettingsToBag(&out);
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
