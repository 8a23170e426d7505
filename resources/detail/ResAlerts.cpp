// The alert hook of the pseudo-resource stores.
#include "resources/detail/ResAlerts.h"

#include <atomic>
#include <cstdio>

namespace ovak::resdetail {

namespace {
std::atomic<AlertProc> sAlertProc{nullptr};
}

void SetAlertProc(AlertProc inProc) { sAlertProc.store(inProc); }

void ShowAlert(const std::string& inText)
{
    AlertProc proc = sAlertProc.load();
    if (proc != nullptr) {
        proc(inText);
        return;
    }
    std::fprintf(stderr, "%s\n", inText.c_str());
}

std::string TypeToPrintable(uint32_t inType)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // A byte taken as signed below 14: control bytes and 0x80 and above.
        auto c = static_cast<signed char>((inType >> shift) & 0xFF);
        out.push_back(c < 14 ? '?' : char(c));
    }
    return out;
}

void ShowDamagedResourceAlert(uint32_t inType, int32_t inIndex)
{
    ShowAlert("Pseudo resource ('" + TypeToPrintable(inType) + "'," + std::to_string(inIndex) + ") damaged.");
}

}  // namespace ovak::resdetail
