// Legacy script encodings: code page tables in the ".uni" layout (big-endian,
// magic "UCVT", four tables) and the converters between legacy bytes and
// UTF-16 that they feed. Tables are read from "Language Support/<name>" in
// the resources folder, or built in memory from the toolbox converters (the
// build-time table tool and the built-in Mac Roman default use the same
// builder). Every legacy conversion without a given converter uses the
// current one.
// Thread rule: a loaded converter is read-only and may be used by any task;
// the current converter and the resources folder are set once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

// Script codes with a table file; the codes of VIntlMgr's script numbering.
constexpr int kMacScriptRoman = 0;
constexpr int kMacScriptJapanese = 1;
constexpr int kMacScriptLast = 16;

// The file name of a script's table, or null (script 12 and codes above 16).
const char* MacScript_GetTableFileName(int inScript);

// The folder that holds "Language Support/"; empty until the application
// (or a test) sets it.
void MacScript_SetResourcesFolder(const std::string& inPosixFolder);
std::string MacScript_GetResourcesFolder();

// Builds a table image in the ".uni" layout from two toolbox character
// sets: inLegacy gives tables A and B, inAnsi table C. False when a set
// cannot be decoded.
[[nodiscard]] bool MacScript_BuildTableImage(ovak::CharSet inLegacy, ovak::CharSet inAnsi, bool inDoubleByte,
                                             std::vector<uint8_t>& outImage);

// The legacy description record handed to plug-ins.
struct OLDBOXData {
    int16_t fOne;
    const void* fLegacyToUnicode;
    const void* fUnicodeToLegacy;
    uint8_t fTableBHeader[16];
};

// The image of one script's table file, checked when loaded.
class VConverterData : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VConverterData(int inScript) : fScript(inScript) {}

    // Reads the script's file from the resources folder; true when it was
    // found, starts with "UCVT" and its tables lie inside the file.
    [[nodiscard]] bool Load();
    // The same checks on an image already in memory (taken over).
    [[nodiscard]] bool LoadFromImage(std::vector<uint8_t> inImage);

    int GetScript() const { return fScript; }
    int GetCharWidth() const { return fWidth; }
    bool IsDoubleByte() const { return fWidth != 1; }
    // Table bodies (past their 12-byte header): 0 A, 1 B, 2 C, 3 D.
    const uint8_t* GetTable(int inIndex) const { return fTables[inIndex]; }
    const uint8_t* GetTableHeader(int inIndex) const { return fHeaders[inIndex]; }

private:
    int fScript;
    int fWidth = 1;
    std::vector<uint8_t> fImage;
    const uint8_t* fHeaders[4] = {};
    const uint8_t* fTables[4] = {};
};

class VUniToMacConverter : public ovak::VObject, public ovak::IRefCountable {
public:
    // A new converter (count 1), or null when the table cannot be loaded.
    static VUniToMacConverter* CreateWithScript(int inScript);
    // A converter over an already loaded table (retained).
    static VUniToMacConverter* CreateWithData(VConverterData* inData);
    // The script of a dialect code; 0 when none is known.
    static int GetScriptFromDialect(int32_t inDialect);

    ~VUniToMacConverter() override;

    int GetScript() const { return fData->GetScript(); }
    bool IsDoubleByte() const { return fData->IsDoubleByte(); }

    // Legacy bytes to UTF-16 with table A (Mac2Uni) or C (Ansi2Uni). The
    // pointers advance; true when every input byte was consumed, false when
    // the output filled first; true at once for a count below 1.
    bool Mac2Uni(const uint8_t*& ioIn, ovak::UniChar*& ioOut, const ovak::UniChar* inOutEnd, int32_t inCount) const;
    bool Ansi2Uni(const uint8_t*& ioIn, ovak::UniChar*& ioOut, const ovak::UniChar* inOutEnd,
                  int32_t inCount) const;
    // UTF-16 to legacy bytes with table B; a two-byte character is never
    // split at the end of the output (the input stops before it).
    bool Uni2Mac(const ovak::UniChar*& ioIn, uint8_t*& ioOut, const uint8_t* inOutEnd, int32_t inCount) const;

    void GetOLDBOXData(OLDBOXData& outData) const;

private:
    explicit VUniToMacConverter(VConverterData* inData);
    bool _ToUni(int inTable, const uint8_t*& ioIn, ovak::UniChar*& ioOut, const ovak::UniChar* inOutEnd,
                int32_t inCount) const;

    VConverterData* fData;
};

// The current converter (never null: Mac Roman built in memory until the
// application sets another). Setting retains the new one.
VUniToMacConverter* MacScript_GetCurrentConverter();
void MacScript_SetCurrentConverter(VUniToMacConverter* inConverter);

// Helpers over the current converter: the whole byte string as UTF-16, and
// UTF-16 into at most inRoom bytes (whole characters only); the number of
// units consumed is returned through outConsumed.
std::u16string MacScript_ToUnicode(const uint8_t* inBytes, int32_t inLength);
int32_t MacScript_FromUnicode(const ovak::UniChar* inUnits, int32_t inCount, uint8_t* outBytes, int32_t inRoom,
                              int32_t* outConsumed = nullptr);

// Cuts a Pascal string to at most inLength bytes with the current
// converter, dropping a two-byte character that would straddle the limit.
void MacScript_TruncatePString(unsigned char* ioString, short inLength);
