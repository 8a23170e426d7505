// The choices the opening chain makes from what it read: the parameters
// record a project gets when its structure has none, whether the code runs
// compiled, whether an older structure is converted (with the alerts and the
// question that go with it) and whether the structure version lets the
// opening go on. Kept free of the host database so that each rule can be
// checked on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ovak {

// The structure version this application opens without conversion.
constexpr int32_t kOpeningStructureVersion = 25;

// The parameters record of a project without a stored one: 94 bytes, the
// signature 4444 at 0, the structure and creation versions 25 at 4 and 8,
// the byte 2 at 87 (machine order, as every parameters record).
std::vector<uint8_t> opening_DefaultParamRecord();
// Accepted at once: at least 94 bytes beginning with 4444.
bool opening_IsCurrentParamRecord(const std::vector<uint8_t>& inRecord);
// The structure version stored in a record (0 when it is too short).
int32_t opening_GetStructureVersion(const std::vector<uint8_t>& inRecord);

// Compiled-mode choice. A client follows the server ("opening_mode" 1 is
// compiled). Otherwise by database type: 0 interpreted, 1 compiled, 2 the
// start-up parameters' opening mode when not 0 (2 compiled), else the last
// opening mode of the database (1 compiled).
bool opening_ChooseCompiledMode(bool inRemote, int32_t inServerOpeningMode, int32_t inDatabaseType,
                                int32_t inParamsOpeningMode, int32_t inLastOpeningMode);

// What the conversion confirmation looks at.
struct VOpeningConversionInput {
    bool fRemote = false;
    uint16_t fApplicationVersion = 0;
    bool fHasVersionRange = false;   // the structure names the versions it accepts
    uint16_t fLowestVersion = 0;
    uint16_t fHighestVersion = 0;
    int32_t fStructureVersion = kOpeningStructureVersion;
    int32_t fDatabaseType = 0;
    int32_t fConversionMode = 0;   // 0: ask the user, 1: never convert, 2: convert without asking
};

// Its outcome: whether the step passes, the convert flag, the alerts of
// list 400 shown (10, 12, 14, in order) and whether the user was asked and
// refused (the legacy error code then becomes -128).
struct VOpeningConversionResult {
    bool fPasses = true;
    bool fConvert = true;
    std::vector<int32_t> fAlerts;
    bool fAsked = false;
    bool fRefused = false;
};

// inAskUser answers the question whether to convert (true: convert); it is
// only called when a conversion may be made and the mode asks for it.
VOpeningConversionResult opening_ConfirmConversion(const VOpeningConversionInput& inInput,
                                                   const std::function<bool()>& inAskUser);

// The structure version step: passes for a client or the current version;
// otherwise converts when allowed (the conversion's answer) or fails.
bool opening_CheckStructureVersion(bool inRemote, int32_t inStructureVersion, bool inConvert,
                                   const std::function<bool()>& inConvertStructure);

}   // namespace ovak
