// Small helpers shared by the form generator: 16-bit words in byte blocks
// read and written with bounds checks, Pascal strings, the resource types
// of samples and style sets, the calling process's table contexts, and the
// host seam through which the application answers what the generator asks
// of it (the preference on default forms, the question about them).
// Thread rule: the helpers keep no state; the host is installed once at
// start-up and read by any process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VString.h"

class VDBTableContext;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;

namespace wizard {

constexpr uint32_t FourCC(const char (&inCode)[5])
{
    return uint32_t(uint8_t(inCode[0])) << 24 | uint32_t(uint8_t(inCode[1])) << 16 | uint32_t(uint8_t(inCode[2])) << 8 |
           uint32_t(uint8_t(inCode[3]));
}

constexpr uint32_t kTypeSampleList = FourCC("FGS#");
constexpr uint32_t kTypeStyleSet = FourCC("StyS");
constexpr uint32_t kTypeForm = FourCC("FO8Z");
constexpr uint32_t kTypeFormCache = FourCC("LAYc");
constexpr uint32_t kTypeMethod = FourCC("CC8Z");

// The resource type of a sample kind (1 to 6), 0 for other kinds.
uint32_t SampleResourceType(int16_t inKind);

// Native-order 16-bit words of a block; a read outside the block gives 0
// and false, a write outside it changes nothing.
[[nodiscard]] bool GetWord(const std::vector<uint8_t>& inBlock, size_t inOffset, int16_t& outValue);
int16_t Word(const std::vector<uint8_t>& inBlock, size_t inOffset);
bool SetWord(std::vector<uint8_t>& ioBlock, size_t inOffset, int16_t inValue);

// A Pascal string of at most inMax characters (legacy 8-bit characters).
VString PascalToString(const uint8_t* inBytes, size_t inRoom);
void StringToPascal(const VString& inText, uint8_t* outBytes, size_t inMax);

// The database the generator works in: the host database.
V8ZDatabase* HostDatabase();
// The calling process's context of a table, null without one.
VDBTableContext* TableContext(int16_t inTable);

// What the application tells the generator. Unset members answer as
// nobody there would: the preference asks (2) and the question is
// recorded and counts as cancelled.
struct VWizardHost {
    // Prefs8Z::automatic_form_creation: 1 never, 2 ask, 3 always.
    int32_t (*fAutomaticFormCreation)() = nullptr;
    // Whether a quit of the application or of the database is under way,
    // or the Design environment is closing.
    bool (*fIsClosing)() = nullptr;
};
void SetWizardHost(const VWizardHost& inHost);
const VWizardHost& GetWizardHost();

}   // namespace wizard
}   // namespace ovak
