// fuzz-libs: formeditor_layout formeditor_layout_jsonform formeditor forms opening platform_gui platform_mac platform_core toolbox
// Feeds arbitrary bytes to the binary form editor's object templates, as
// the "Tmpl" form they are kept in and as the Base64 text the preferences
// hold: a form that does not read whole changes no template, text that is
// not Base64 gives none, and templates read are written back and read
// again to the same bytes. Whatever the bytes claim, no read goes past them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "prefs/V8ZIUPrefsKeys.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "platform/mac/IFFChunks.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VIFFObjectTemplates::Clear();
    if (VIFFObjectTemplates::Read(data, size) != kIFFOkay) {
        if (!VIFFObjectTemplates::IsEmpty())
            __builtin_trap();   // a refused form leaves no half-read template
    } else if (!VIFFObjectTemplates::IsEmpty()) {
        std::vector<uint8_t> written, again;
        if (VIFFObjectTemplates::Write(written) != kIFFOkay)
            __builtin_trap();   // templates read can be written
        if (VIFFObjectTemplates::Read(written.data(), written.size()) != kIFFOkay ||
            VIFFObjectTemplates::Write(again) != kIFFOkay || again != written)
            __builtin_trap();   // and read back to the same form
    }
    // The same bytes as the stored text.
    VIFFObjectTemplates::Clear();
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences());
    prefs->SetValue(IUPrefs::LayoutEditor::objects_template,
                    VString(std::string(reinterpret_cast<const char*>(data), size).c_str()));
    if (!VIFFObjectTemplates::Load(*prefs) && !VIFFObjectTemplates::IsEmpty())
        __builtin_trap();   // stored text that does not read gives no template
    VIFFObjectTemplates::Clear();
    return 0;
}
