// Alerts of the pseudo-resource stores (a damaged resource met while
// copying, a damaged alternate file). They go through one replaceable hook
// so that a headless run logs them and tests can read them.
#pragma once

#include <cstdint>
#include <string>

namespace ovak::resdetail {

using AlertProc = void (*)(const std::string& inText);
// Installs the hook (null restores the default, which writes to stderr).
void SetAlertProc(AlertProc inProc);
void ShowAlert(const std::string& inText);
// "Pseudo resource ('TYPE',n) damaged.", the type's bytes shown as
// characters, control bytes and bytes from 0x80 on as '?'.
void ShowDamagedResourceAlert(uint32_t inType, int32_t inIndex);
// The type as four characters in the same way.
std::string TypeToPrintable(uint32_t inType);

}  // namespace ovak::resdetail
