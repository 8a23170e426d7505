// The form generator's small helpers: bounded words, Pascal strings, the
// host database and the calling process's table contexts, and the host
// seam the application installs.
#include "formeditor/wizard/AWizardSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZTask.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak::wizard {

// Reads and writes 16-bit words and length-prefixed strings in raw bytes, and finds the current
// process's table contexts. The word helpers share one bounds rule, which Word gets by going
// through GetWord. The host callbacks sit in two atomics: SetWizardHost fills them and
// GetWizardHost gathers them into a per-thread copy.
uint32_t SampleResourceType(int16_t inKind)
{
    static constexpr uint32_t kTypes[] = {FourCC("FGps"), FourCC("FGls"), FourCC("FGpp"),
                                          FourCC("FGlp"), FourCC("FGdl"), FourCC("FGlb")};
    // Kinds count from 1, so kind 3 reads kTypes[2], "FGpp".
    return inKind >= 1 && inKind <= 6 ? kTypes[inKind - 1] : 0;
}

bool GetWord(const std::vector<uint8_t>& inBlock, size_t inOffset, int16_t& outValue)
{
    outValue = 0;
    // Testing the offset first keeps the unsigned subtraction from wrapping. In a 10-byte block
    // offset 8 passes, while 9 leaves one byte and fails.
    if (inOffset > inBlock.size() || inBlock.size() - inOffset < 2)
        return false;
    // Copying bytes allows odd offsets, where a direct int16_t read could be misaligned.
    std::memcpy(&outValue, inBlock.data() + inOffset, 2);
    return true;
}

int16_t Word(const std::vector<uint8_t>& inBlock, size_t inOffset)
{
    int16_t value = 0;
    (void)GetWord(inBlock, inOffset, value);   // outside the block reads as 0
    return value;
}

bool SetWord(std::vector<uint8_t>& ioBlock, size_t inOffset, int16_t inValue)
{
    if (inOffset > ioBlock.size() || ioBlock.size() - inOffset < 2)
        return false;
    std::memcpy(ioBlock.data() + inOffset, &inValue, 2);
    return true;
}

VString PascalToString(const uint8_t* inBytes, size_t inRoom)
{
    if (inBytes == nullptr || inRoom == 0)
        return VString();
    // The length byte cannot reach past the room: 40 in a room of 32 gives 31 characters.
    const size_t length = std::min<size_t>(inBytes[0], inRoom - 1);
    return VString(reinterpret_cast<const char*>(inBytes + 1), VSize(length), VTC_MacOSAnsi);
}

void StringToPascal(const VString& inText, uint8_t* outBytes, size_t inMax)
{
    std::string bytes;
    (void)inText.ToBlock(bytes, VTC_MacOSAnsi);   // characters without a legacy form become '?'
    // The length must fit in one byte, so 255 is the ceiling whatever inMax says. The caller
    // provides one byte more than the characters allowed.
    const size_t length = std::min(bytes.size(), std::min<size_t>(inMax, 255));
    outBytes[0] = uint8_t(length);
    std::memcpy(outBytes + 1, bytes.data(), length);
}

V8ZDatabase* HostDatabase() { return db_GetHostDatabase(); }

VDBTableContext* TableContext(int16_t inTable)
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VDBLanguageContext* context = task != nullptr ? task->GetLanguageContext() : nullptr;
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    return services != nullptr && inTable > 0 ? services->GetTableContext(inTable) : nullptr;
}

namespace {

std::atomic<int32_t (*)()> sAutomaticFormCreation{nullptr};
std::atomic<bool (*)()> sIsClosing{nullptr};

}   // namespace

void SetWizardHost(const VWizardHost& inHost)
{
    sAutomaticFormCreation.store(inHost.fAutomaticFormCreation);
    sIsClosing.store(inHost.fIsClosing);
}

const VWizardHost& GetWizardHost()
{
    // The reference stays valid while the thread lives, but the next call on that thread refreshes
    // the same object.
    thread_local VWizardHost host;
    host.fAutomaticFormCreation = sAutomaticFormCreation.load();
    host.fIsClosing = sIsClosing.load();
    return host;
}

}   // namespace ovak::wizard
