// fuzz-libs: maintenance platform_xml platform_core toolbox
// Reads hostile backup settings: the first byte chooses the stream form
// (which a server receives from a remote client) or the XML settings file.
// A read either succeeds with values the filters and the scheduler can use
// or leaves the values as they were.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "maintenance/VBackupPref.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "FuzzScratch.h"

namespace {
void NoAlert(const ovak::VString&) {}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    ovak::VErrorContext::Current().Clear();
    if (data[0] & 1) {
        ovak::VConstPtrStream stream(data + 1, size - 1);
        if (stream.OpenReading() != ovak::VE_OK)
            return 0;
        ovak::VBackupPrefValues values;
        values.fKeepCount = 12345;
        if (values.FromStream(stream) == ovak::VE_OK) {
            if (values.fCompression < 0 || values.fCompression > 2 || values.fMonthlyDay < 1 ||
                values.fMonthlyDay > ovak::kBackupLastDayOfMonth || values.fFrequency < 0 || values.fFrequency > 4)
                __builtin_trap();
        } else if (values.fKeepCount != 12345 || !values.fAttachments.empty()) {
            __builtin_trap();
        }
        (void)stream.CloseReading();
    } else {
        static const std::filesystem::path folder = ovak_fuzz::Scratch() / "backup-settings";
        std::filesystem::create_directories(folder / "Settings");
        const std::filesystem::path file = folder / "Settings" / "backup.8ZSettings";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
        ovak::VBackupPref::SetAlertProc(&NoAlert);
        ovak::VBackupPref pref(ovak::VFilePath(ovak::VString((folder / "Base.8zs").string().c_str())),
                               ovak::VFilePath(ovak::VString((folder / "Base.8ZD").string().c_str())),
                               ovak::VFilePath(ovak::VString(file.string().c_str())), ovak::VBackupPref::kStructureSide,
                               false);
        (void)pref.Load(false, false);
        const ovak::VBackupPrefValues& v = pref.GetValues();
        if (v.fMonthlyDay < 1 || v.fMonthlyDay > ovak::kBackupLastDayOfMonth || v.fFrequency < 0 || v.fFrequency > 4)
            __builtin_trap();
    }
    ovak::VErrorContext::Current().Clear();
    return 0;
}
