// The base resource container: identity (file, kind, registry number, the
// manager's open list), the defaults of every operation, the byte-order
// hooks, Clone, and the small value types of the interface.
#include "resources/CPseudoResContainer.h"

#include <cstring>

#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "resources/detail/ResAlerts.h"

namespace ovak {

namespace {
// Gives resource stores a common identity and a neutral answer to the operations they do not
// override. Construction takes a registry number and reports to the manager. Destruction first
// closes the owned alternate store, then undoes both. Clone works through the virtual operations:
// it walks the source by type and position and writes with the target's AddResData. The byte-order
// hooks hand data to a routine that a container takes from this shared default when it is built,
// so a later change of the default leaves existing containers as they are.
PseudoResSwapProc sDefaultSwapProc = nullptr;
}

// ---- VResourceInfo

VResourceInfo::VResourceInfo(bool inNow)
{
    // The table store saves a null name as a null field and an empty name as a value, so the two
    // forms are not interchangeable.
    if (inNow) {
        fName.SetNull(true);
        VTime::Now(fModificationTime);
    }
}

// Name first, then time; ReadFromStream has to take them back in the same order. An error on the
// name skips the time.
VError VResourceInfo::WriteToStream(VStream* ioStream) const
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    VError err = fName.WriteToStream(ioStream);
    if (err == VE_OK)
        err = fModificationTime.WriteToStream(ioStream);
    return err;
}

// When the time fails, fName has already been read, so the caller should drop the whole object on
// an error.
VError VResourceInfo::ReadFromStream(VStream* ioStream)
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    VError err = fName.ReadFromStream(ioStream);
    if (err == VE_OK)
        err = fModificationTime.ReadFromStream(ioStream);
    return err;
}

void VResourceInfo::ConvertTimeStampToVTime(int32_t inSeconds, VTime& outTime, bool inLocal)
{
    if (inLocal)
        outTime.FromLocalTime(1904, 1, 1);
    else
        outTime.FromUTCTime(1904, 1, 1);
    outTime.AddSeconds(inSeconds);
}

int32_t VResourceInfo::ConvertVTimeToTimeStamp(const VTime& inTime, int32_t& outSeconds)
{
    VTime origin;
    origin.FromUTCTime(1904, 1, 1);
    int64_t ms = inTime.GetStamp() - origin.GetStamp();
    // Rounds down before the origin too, where plain division would round towards zero: -1 ms
    // gives -(1000 / 1000) = -1, and -1001 ms gives -(2000 / 1000) = -2.
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // Keeps the low 32 bits, so the signed result carries an unsigned count: 3,000,000,000 seconds
    // come out as -1,294,967,296.
    outSeconds = int32_t(uint32_t(uint64_t(seconds)));
    return outSeconds;
}

int32_t VResourceInfo::GetModificationTimeAsTimeStamp(const VResourceInfo* inInfo)
{
    int32_t seconds = 0;
    if (inInfo == nullptr)
        return ConvertVTimeToTimeStamp(VTime::Now(), seconds);
    return ConvertVTimeToTimeStamp(inInfo->fModificationTime, seconds);
}

// ---- CResEntry

int16_t CResEntry::SetData(const void* inData, int32_t inLength)
{
    if (inLength > 0) {
        // The char** that callers hold stays the same through a resize. A pointer read from *fData
        // earlier should not be used after it.
        if (fData != nullptr) {
            if (sethsize(fData, inLength) != 0)
                return kPseudoRes_MemFull;
        } else {
            fData = nouvhandle(inLength);
            if (fData == nullptr)
                return kPseudoRes_MemFull;
        }
        std::memcpy(*fData, inData, size_t(inLength));
        return 0;
    }
    // A length of zero or less empties an existing handle but does not free it. Without a handle
    // fData stays null, and the answer is still 0.
    if (fData != nullptr && sethsize(fData, 0) != 0)
        return kPseudoRes_MemFull;
    return 0;
}

// ---- CPseudoResContainer

void CPseudoResContainer::SetDefaultSwapProc(PseudoResSwapProc inProc) { sDefaultSwapProc = inProc; }

CPseudoResContainer::CPseudoResContainer() : CPseudoResContainer(nullptr, false, nullptr) {}

// This runs before the derived constructor. A virtual call made on this object by the registry or
// the manager at this point reaches the base version, not that of the store being built.
CPseudoResContainer::CPseudoResContainer(VFile* inFile, bool inReadOnly, CPseudoResManager* inManager)
    : fFile(inFile), fManager(inManager), fReadOnly(inReadOnly), fSwapProc(sDefaultSwapProc)
{
    fRegistryNumber = CPseudoResManager::RegisterResContainer(this);
    if (fManager != nullptr)
        fManager->ResFileCreated(this);
}

CPseudoResContainer::~CPseudoResContainer()
{
    // An alternate store goes with its container, even when the container
    // is destroyed without Close.
    if (fAlternate != nullptr) {
        CPseudoResContainer* alternate = fAlternate;
        // Cleared before the call, so code reached while the alternate closes does not find it
        // through this container.
        fAlternate = nullptr;
        alternate->Close(true);
    }
    CPseudoResManager::UnregisterResContainer(this);
    if (fManager != nullptr) {
        fManager->RemoveFile(this);
        fManager->ResFileClosed(this);
    }
}

int16_t CPseudoResContainer::AddResData(const void*, int32_t, uint32_t, int32_t, const VResourceInfo*, uint32_t*,
                                        bool)
{
    return kPseudoRes_OK;
}

int16_t CPseudoResContainer::AddResHandle(char**, uint32_t, int32_t, const VResourceInfo*, bool)
{
    return kPseudoRes_OK;
}

int32_t CPseudoResContainer::GetResID(uint32_t, const VString&) { return 0; }
int16_t CPseudoResContainer::GetResName(uint32_t, int32_t, VString&) { return 0; }
int16_t CPseudoResContainer::SetResName(uint32_t, int32_t, const VString&) { return 0; }
char** CPseudoResContainer::GetResNameList(uint32_t) { return nullptr; }
std::vector<int32_t>* CPseudoResContainer::GetResIDList(uint32_t) { return nullptr; }
int16_t CPseudoResContainer::GetResIDList(uint32_t, std::vector<int32_t>&) { return kPseudoRes_Failed; }
int16_t CPseudoResContainer::GetResIDListGreaterStamp(uint32_t, uint32_t, std::vector<int32_t>&)
{
    return kPseudoRes_Failed;
}
std::vector<uint32_t>* CPseudoResContainer::GetTypeList() { return nullptr; }
int32_t CPseudoResContainer::GetResSize(uint32_t, int32_t) { return -1; }
uint32_t CPseudoResContainer::GetIndTyp(int16_t) { return 0; }
char** CPseudoResContainer::GetRes(uint32_t, int32_t, int16_t*) { return nullptr; }

int16_t CPseudoResContainer::GetResBlob(uint32_t, int32_t, bool, VBlob& ioBlob, bool* outNeedsByteSwap)
{
    (void)ioBlob;
    if (outNeedsByteSwap != nullptr)
        *outNeedsByteSwap = false;
    return kPseudoRes_Failed;
}

char** CPseudoResContainer::GetIndRes(uint32_t, int32_t) { return nullptr; }
int16_t CPseudoResContainer::ApplyToRes(uint32_t, int32_t, IPseudoResFunctor&) { return 0; }
int16_t CPseudoResContainer::RemoveResource(uint32_t, int32_t) { return kPseudoRes_NotFound; }
int16_t CPseudoResContainer::RemoveResources(uint32_t) { return kPseudoRes_Failed; }
bool CPseudoResContainer::WasPurgeable(char**) { return false; }
int16_t CPseudoResContainer::CompteTypes() { return 0; }
char** CPseudoResContainer::GetResConnect(uint32_t, int32_t) { return nullptr; }
bool CPseudoResContainer::GetResInfo(char**, int32_t*, uint32_t*) { return false; }
bool CPseudoResContainer::ReloadRes(char**) { return false; }
char** CPseudoResContainer::GetResList() { return nullptr; }
int16_t CPseudoResContainer::WriteResource(char**) { return kPseudoRes_Failed; }
int16_t CPseudoResContainer::WriteResourceData(uint32_t, int32_t, const void*, uint64_t, uint32_t*)
{
    return kPseudoRes_Failed;
}
bool CPseudoResContainer::FindID(uint32_t, int32_t) { return false; }
int32_t CPseudoResContainer::LibereRes(int32_t, int32_t) { return 0; }

void CPseudoResContainer::Close(bool)
{
    // Clearing fAlternate also keeps the destructor, which runs through the delete below, from
    // closing the same store a second time.
    if (fAlternate != nullptr) {
        CPseudoResContainer* alternate = fAlternate;
        fAlternate = nullptr;
        alternate->Close(true);
    }
    // The container must have been made with new, and the caller must not touch it once Close has
    // returned.
    delete this;
}

bool CPseudoResContainer::FindRes(char**) { return false; }
bool CPseudoResContainer::IsCrypted(char**) { return false; }
int16_t CPseudoResContainer::SetPurgeable(uint32_t, int32_t, bool) { return kPseudoRes_Failed; }
int16_t CPseudoResContainer::GetIndResAttributes(uint32_t, int32_t, int32_t*) { return 0; }

int16_t CPseudoResContainer::GetResStamp(uint32_t, int32_t, uint32_t& outStamp)
{
    outStamp = 0;
    return kPseudoRes_Failed;
}

bool CPseudoResContainer::GetResModificationTime(uint32_t, int32_t, VTime&) { return false; }
int32_t CPseudoResContainer::CountRes(uint32_t) { return 0; }
int32_t CPseudoResContainer::CountRes() { return 0; }
int16_t CPseudoResContainer::UniqueID(uint32_t, int16_t* outError)
{
    if (outError != nullptr)
        *outError = 0;
    return 0;
}
int32_t CPseudoResContainer::UniqueID32(uint32_t, int16_t* outError)
{
    if (outError != nullptr)
        *outError = 0;
    return 0;
}
bool CPseudoResContainer::RemoveAll() { return false; }
uint32_t CPseudoResContainer::GetDatabaseStamp() { return 0; }
uint32_t CPseudoResContainer::CacheFileKind() { return kResKind_LocalCache; }
bool CPseudoResContainer::ActionRes(char**, int16_t) { return false; }

int32_t CPseudoResContainer::_SwapResource(bool inDoIt, uint32_t inType, int32_t inSize, void* ioData) const
{
    if (!inDoIt)
        return 1;
    if (fSwapProc == nullptr)
        return 1;
    // The flag is true towards native order and false towards storage; _SwapResourceEnvoi differs
    // in this flag alone.
    return fSwapProc(true, inType, inSize, ioData);
}

int32_t CPseudoResContainer::_SwapResourceEnvoi(bool inDoIt, uint32_t inType, int32_t inSize, void* ioData) const
{
    if (!inDoIt)
        return 1;
    if (fSwapProc == nullptr)
        return 1;
    return fSwapProc(false, inType, inSize, ioData);
}

bool CPseudoResContainer::Clone(CPseudoResContainer* inSource, IResourceFilter* inFilter)
{
    if (inSource == nullptr)
        return false;
    int16_t typeCount = inSource->CompteTypes();
    (void)RemoveAll();
    // A source without types leaves this container emptied and counts as a success.
    if (typeCount <= 0)
        return true;
    bool goOn = true;
    for (int16_t i = 1; i <= typeCount && goOn; ++i) {
        uint32_t type = inSource->GetIndTyp(i);
        int32_t count = inSource->CountRes(type);
        for (int32_t j = 1; j <= count && goOn; ++j) {
            // Stays false until the resource has been read and identified; after that the filter
            // may clear it again.
            goOn = false;
            // Positions start at 1 and refer to the source's own lists, so the source must not
            // change during the copy.
            char** handle = inSource->GetIndRes(type, j);
            if (handle == nullptr) {
                resdetail::ShowDamagedResourceAlert(type, j);
                return false;
            }
            int32_t id = 0;
            uint32_t foundType = 0;
            // The handle must lead back to the type that was asked for. A mismatch ends the copy
            // as a failure, with the resources written so far left in place.
            if (!inSource->GetResInfo(handle, &id, &foundType) || foundType != type)
                return false;
            goOn = true;
            // A replacement set by the filter belongs to this method and is freed on both paths,
            // skipped or written. The source's own handle is left to the source.
            char** data = handle;
            uint32_t typeToWrite = type;
            if (inFilter != nullptr) {
                bool crypted = inSource->IsCrypted(handle);
                // A filter that clears goOn but answers true still has this resource written; the
                // loops stop after it.
                if (!inFilter->Filter(type, id, crypted, data, &typeToWrite, goOn)) {
                    if (data != handle)
                        effhandle(data);
                    continue;
                }
            }
            VResourceInfo info(false);
            (void)inSource->GetResModificationTime(type, id, info.fModificationTime);
            (void)inSource->GetResName(type, id, info.fName);
            int16_t err = AddResData(data != nullptr ? *data : nullptr, GetHandleSize(data), typeToWrite, id, &info,
                                     nullptr, true);
            if (data != handle)
                effhandle(data);
            if (err != 0)
                break;   // leave this type; the copy goes on with the next one
            (void)inSource->HPurgeRes(handle);
        }
    }
    // True tells that the walk reached its end, not that each resource was written.
    return goOn;
}

}  // namespace ovak
