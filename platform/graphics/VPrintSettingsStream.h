// The stored form of print settings: a writer that turns settings into
// bytes and a reader that applies such bytes to settings. The bytes are a
// short text of our own: a first line "8ZPrintSettings 1", then one
// "key=value" line each for the printer, the paper (name, size in points,
// whether it is custom), the orientation, the scale, the copies, the page
// range, the margins, and whether platform data went with them.
// Thread rule: none shared; each reader and writer is used by one task.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/VPrintSettings.h"

namespace ovak {

class VPrintSettingsWriter {
public:
    // The settings as bytes; inWithPlatformData is kept with them.
    static std::vector<uint8_t> Write(const VPrintSettings& inSettings, bool inWithPlatformData = false);
};

class VPrintSettingsReader {
public:
    // The largest stored form read (larger buffers are refused).
    static constexpr size_t kMaxSize = 64 * 1024;

    // Reads the bytes; IsValid tells whether they are stored settings.
    VPrintSettingsReader(const uint8_t* inBytes, size_t inSize);
    bool IsValid() const { return fValid; }
    bool HasPlatformData() const { return fPlatformData; }
    // The name of the printer the bytes name ("" when none).
    VString GetPrinterName() const;
    // Applies what was read; false (settings unchanged) when not valid.
    bool Apply(VPrintSettings& ioSettings) const;

private:
    bool fValid = false;
    bool fPlatformData = false;
    std::vector<std::pair<std::string, std::string>> fValues;
};

}   // namespace ovak
