// Print settings from the legacy print record of older databases and from
// its extended-information record, and their installation into the form
// printing at start-up.
// Thread rule: pure functions, any task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/VPrintSettings.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

struct TPrint8Z;

// New settings: a copy of inBase with the legacy record's paper (a paper
// of the printer or a standard one of that size, else a custom "Other"
// paper with the printer's default margins), orientation, scale, page
// range and copies. Null without record or printer.
VRefPtr<VPrintSettings> VPrintSettingsFromTPrint(const TPrint8Z* inRecord, const VPrintSettings* inBase);

// Applies an extended-information record (checked first: a record that
// points outside its bytes changes nothing) to the settings; true only when
// platform data was applied (content kind 1).
bool UpdatePrintSettingsWithLegacyExtendedInfo(VPrintSettings* ioSettings, const uint8_t* inRecord, size_t inSize);

// New settings from a legacy record (no base settings), then updated from
// its extended-information block (ignored when its lengths do not add up).
// Null when the record gives none.
VRefPtr<VPrintSettings> LoadPrintRecordWithLegacyExtendedInfo(const TPrint8Z& inRecord, const uint8_t* inBlock,
                                                              size_t inBlockSize);

// Makes the form printing read print-settings BLOBs with the function above.
void InstallLegacyPrintSettings();

}   // namespace ovak
