// The byte-order rules: numbered descriptions of binary structures, read
// from the application's rules file "ByteSwap.TXT", that convert a block of
// memory between big-endian storage order and the platform's order field by
// field, following the counts and switches the data itself carries. The
// per-type converters of resources, their walkers and the resource-map
// store apply them by number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VFilePath.h"

namespace ovak {

// Results of loading and applying rules.
enum : int16_t {
    kSwap_OK = 0,
    kSwap_EndOfText = -39,   // the rules text ended (success when loading)
    kSwap_NoRules = -43,     // the rules file cannot be found or read
    kSwap_BadRule = -50,     // a line names an unknown type or field, or holds too much
    kSwap_MemFull = -108,
    kSwap_Overrun = -193,   // a description ran past the data's length
};

// Keyword numbers of a description element.
enum : uint32_t {
    kSwapKind_None = 0,
    kSwapKind_Char = 1,
    kSwapKind_Word = 2,
    kSwapKind_Long = 3,
    kSwapKind_StrVar = 4,
    kSwapKind_StrFix = 5,
    kSwapKind_TabVar = 6,
    kSwapKind_TabFix = 7,
    kSwapKind_End = 8,
    kSwapKind_Definition = 9,
    kSwapKind_EndOfFile = 10,
    kSwapKind_Real = 11,
    kSwapKind_Switch = 12,
    kSwapKind_Case = 13,
    kSwapKind_EndSwitch = 14,
    kSwapKind_EndCase = 15,
    kSwapKind_PadWord = 16,
    kSwapKind_PadLong = 17,
};

// One element of a description: a definition, a field, a switch or a case.
// The registry owns every element; references between them are plain.
struct TokenInv {
    uint32_t fKind = kSwapKind_None;
    std::string fName;                  // a definition's or a named field's name
    int32_t fValue = 0;                 // number, count, size, field position or case value
    int32_t fLastValue = 0;             // last 16/32-bit value met, platform order
    TokenInv* fElement = nullptr;       // element type of an array
    std::vector<TokenInv*> fElements;   // elements of a definition or case, cases of a switch
};

// Thread rule: the registry is filled once at start-up; conversions take
// the manager's lock, because the last values kept in the elements and the
// failure flag are shared by all of them.
class VSwapMgr {
public:
    // The process's registry (made on first use, empty until rules load).
    static VSwapMgr* Get();

    // Replaces the registry with the rules of a text. 0, or the error of the
    // line that failed (what was read before it stays registered).
    [[nodiscard]] int16_t LoadRules(const char* inText, size_t inSize);
    // Reads "ByteSwap.TXT" from the folder; kSwap_NoRules when absent.
    [[nodiscard]] int16_t InitTokens(const VFilePath& inResourcesFolder);

    TokenInv* FindToken(const std::string& inName) const;
    TokenInv* GetDefinition(int32_t inNumber) const;
    void RegisterToken(TokenInv* inDefinition);
    int32_t CountDefinitions() const;

    // Applies definition inNumber to the bytes (towards the platform's order
    // when inToNative, else towards storage order), never at or past
    // inLength bytes. 0; 0 without doing anything for an unknown number or a
    // switch of -1; kSwap_Overrun when the description runs past the length
    // (the part within it is converted).
    int32_t Apply(bool inToNative, int32_t inNumber, void* ioData, int32_t inSwitch, int32_t* outConsumed,
                  size_t inLength);

    // The shared failure flag of the walkers.
    static bool GetErrSwap();
    static void SetErrSwap(bool inSet);

    // Serialises conversions that use the rules (recursive: a walker that
    // holds it may apply definitions).
    std::recursive_mutex& GetLock() { return fLock; }

private:
    TokenInv* _NewElement();
    void _Clear();

    std::recursive_mutex fLock;
    std::vector<std::unique_ptr<TokenInv>> fOwned;
    std::vector<TokenInv*> fTable;   // index n - 1 holds definition n
};

// Storage order to the platform's and back; see VSwapMgr::Apply.
int32_t SwapBytes2(int32_t inNumber, void* ioData, int32_t inSwitch, int32_t* outConsumed, size_t inLength);
int32_t SwapBytesEnvoi2(int32_t inNumber, void* ioData, int32_t inSwitch, int32_t* outConsumed, size_t inLength);

// Swap helpers: one value in place, or every whole value of a byte count.
void ASI_ByteSwapWORD(void* ioValue);
void ASI_ByteSwapLONG(void* ioValue);
void ASI_ByteSwapDOUBLE(void* ioValue);
void ASI_ByteSwapWORDS(void* ioData, size_t inBytes);
void ASI_ByteSwapLONGS(void* ioData, size_t inBytes);

}   // namespace ovak
