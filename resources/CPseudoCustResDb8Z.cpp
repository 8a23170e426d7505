// The alternate-file store: a table store over "<structure>.8ZA" that
// exists before its file does. Reads answer "nothing there" while there is
// no file; the first write creates it. The database's store opens it with
// OpenCustFile and closes it with itself.
#include "resources/CPseudoResDB8Z.h"

#include "platform/core/VFile.h"
#include "resources/detail/ResAlerts.h"

namespace ovak {

// Puts a guard in front of the CPseudoResDB8Z methods, with HasBase as the state that decides. The
// add and write methods go through CreateOnWrite, which may run Init and so open or make the base,
// and they fail with kPseudoRes_Failed if none results. The other overrides ask FileExists and,
// without a base, return a neutral value, so calling them never makes a file. OpenCustFile, a
// method of the parent class, makes the store once and keeps it in fAlternate; an existing file is
// opened there, a missing one waits. A read-only store never creates its file.
CPseudoCustResDb8Z::CPseudoCustResDb8Z(VFile* inFile, bool inReadOnly, uint32_t inType, uint32_t inCreator,
                                       CPseudoResManager* inManager)
    : CPseudoResDB8Z(inFile, inReadOnly, inManager, nullptr, false), fCreator(inCreator)
{
    (void)inType;   // the file type is always "BASA"
    fKind = kResKind_Alternate;
}

// Tries to open first and creates only when that fails, so an existing base is never replaced by
// this path. A read-only store returns the opening error as it is. If Create fails too, the error
// returned is still that of the first attempt, as Create itself tells only true or false.
int16_t CPseudoCustResDb8Z::Init(bool inAddToChain, bool inCreateIndexes, bool inOption)
{
    int16_t err = CPseudoResDB8Z::Init(inAddToChain, inCreateIndexes, inOption);
    if (err == 0 || fReadOnly)
        return err;
    if (!Create(fFileType, fCreator, inCreateIndexes, inOption))
        return err;
    // Create has already been given inCreateIndexes, so the second pass, which opens the new base,
    // gets false for it.
    return CPseudoResDB8Z::Init(inAddToChain, false, inOption);
}

// Init's error is dropped because HasBase gives the answer the writers need. On a read-only store
// Init never reaches Create, so without a file this returns false and the write ends in
// kPseudoRes_Failed. Once a base is open, the call costs only the test.
bool CPseudoCustResDb8Z::CreateOnWrite()
{
    if (!HasBase())
        (void)Init(false, false, false);
    return HasBase();
}

// True when the base is open, whatever the name suggests: the disk is not looked at. A file that
// lies on disk but has not been opened by Init counts as absent for the readers.
bool CPseudoCustResDb8Z::FileExists() { return HasBase(); }

// Writes: the file is made first.
int16_t CPseudoCustResDb8Z::AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                       const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged)
{
    if (!CreateOnWrite())
        return kPseudoRes_Failed;
    // The qualified name matters here and in the other overrides: an unqualified call would enter
    // this override again and recurse without end.
    return CPseudoResDB8Z::AddResData(inData, inSize, inType, inID, inInfo, outStamp, inChanged);
}

int16_t CPseudoCustResDb8Z::AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                         bool inChanged)
{
    if (!CreateOnWrite())
        return kPseudoRes_Failed;
    return CPseudoResDB8Z::AddResHandle(inHandle, inType, inID, inInfo, inChanged);
}

int16_t CPseudoCustResDb8Z::AddResDataNoNotify(V8ZServerUser* inUser, const void* inData, int32_t inSize,
                                               char** inHandle, uint32_t inType, int32_t inID,
                                               const VResourceInfo* inInfo, uint32_t* outStamp, bool inFlag)
{
    if (!CreateOnWrite())
        return kPseudoRes_Failed;
    return CPseudoResDB8Z::AddResDataNoNotify(inUser, inData, inSize, inHandle, inType, inID, inInfo, outStamp, inFlag);
}

int16_t CPseudoCustResDb8Z::WriteResource(char** inHandle)
{
    if (!CreateOnWrite())
        return kPseudoRes_Failed;
    return CPseudoResDB8Z::WriteResource(inHandle);
}

int16_t CPseudoCustResDb8Z::WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                                              uint32_t* outStamp)
{
    if (!CreateOnWrite())
        return kPseudoRes_Failed;
    return CPseudoResDB8Z::WriteResourceData(inType, inID, inData, inSize, outStamp);
}

// Reads: nothing there without a file.
int16_t CPseudoCustResDb8Z::GetResName(uint32_t inType, int32_t inID, VString& outName)
{
    return FileExists() ? CPseudoResDB8Z::GetResName(inType, inID, outName) : int16_t(kPseudoRes_Failed);
}
// Stands among the reads because it does not create the file: without a base there is no resource
// whose name could be set, so it reports failure instead.
int16_t CPseudoCustResDb8Z::SetResName(uint32_t inType, int32_t inID, const VString& inName)
{
    return FileExists() ? CPseudoResDB8Z::SetResName(inType, inID, inName) : int16_t(kPseudoRes_Failed);
}
// ioIDs is left as the caller passed it when there is no base; the return value alone tells that
// nothing was listed.
int16_t CPseudoCustResDb8Z::GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs)
{
    return FileExists() ? CPseudoResDB8Z::GetResIDList(inType, ioIDs) : int16_t(kPseudoRes_Failed);
}
// Without a base ioBlob is not touched, but the swap flag is set to false, so a caller that reads
// the flag before the error code still finds a defined value.
int16_t CPseudoCustResDb8Z::GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob,
                                       bool* outNeedsByteSwap)
{
    if (!FileExists()) {
        if (outNeedsByteSwap != nullptr)
            *outNeedsByteSwap = false;
        return kPseudoRes_Failed;
    }
    return CPseudoResDB8Z::GetResBlob(inType, inID, inOption, ioBlob, outNeedsByteSwap);
}
int16_t CPseudoCustResDb8Z::ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor)
{
    return FileExists() ? CPseudoResDB8Z::ApplyToRes(inType, inID, inFunctor) : int16_t(kPseudoRes_Failed);
}
// outStamp is not written without a base, so the result must be tested before the stamp is used.
int16_t CPseudoCustResDb8Z::GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp)
{
    return FileExists() ? CPseudoResDB8Z::GetResStamp(inType, inID, outStamp) : int16_t(kPseudoRes_Failed);
}
int32_t CPseudoCustResDb8Z::GetResSize(uint32_t inType, int32_t inID)
{
    return FileExists() ? CPseudoResDB8Z::GetResSize(inType, inID) : 0;
}
// The counts answer 0 rather than an error, so a loop from one to the count simply does not run
// while there is no file.
int16_t CPseudoCustResDb8Z::CompteTypes() { return FileExists() ? CPseudoResDB8Z::CompteTypes() : 0; }
int32_t CPseudoCustResDb8Z::CountRes() { return FileExists() ? CPseudoResDB8Z::CountRes() : 0; }
int32_t CPseudoCustResDb8Z::CountRes(uint32_t inType) { return FileExists() ? CPseudoResDB8Z::CountRes(inType) : 0; }
int16_t CPseudoCustResDb8Z::GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes)
{
    if (!FileExists()) {
        if (outAttributes != nullptr)
            *outAttributes = 0;
        return 0;
    }
    return CPseudoResDB8Z::GetIndResAttributes(inType, inIndex, outAttributes);
}
// Without a base the resource is already gone, so the removal counts as done and returns 0, unlike
// SetResName, which fails in the same state.
int16_t CPseudoCustResDb8Z::RemoveResource(uint32_t inType, int32_t inID)
{
    return FileExists() ? CPseudoResDB8Z::RemoveResource(inType, inID) : 0;
}
char** CPseudoCustResDb8Z::GetResNameList(uint32_t inType)
{
    return FileExists() ? CPseudoResDB8Z::GetResNameList(inType) : nullptr;
}
// The list getters give null, not an empty list, when there is no base; callers have to test the
// pointer before walking it.
std::vector<int32_t>* CPseudoCustResDb8Z::GetResIDList(uint32_t inType)
{
    return FileExists() ? CPseudoResDB8Z::GetResIDList(inType) : nullptr;
}
std::vector<uint32_t>* CPseudoCustResDb8Z::GetTypeList()
{
    return FileExists() ? CPseudoResDB8Z::GetTypeList() : nullptr;
}
char** CPseudoCustResDb8Z::GetIndRes(uint32_t inType, int32_t inIndex)
{
    return FileExists() ? CPseudoResDB8Z::GetIndRes(inType, inIndex) : nullptr;
}
char** CPseudoCustResDb8Z::GetResList() { return FileExists() ? CPseudoResDB8Z::GetResList() : nullptr; }
char** CPseudoCustResDb8Z::GetResConnect(uint32_t inType, int32_t inID)
{
    return FileExists() ? CPseudoResDB8Z::GetResConnect(inType, inID) : nullptr;
}
// Here the missing base is reported as kPseudoRes_NotFound, the answer for a resource that is not
// there, and not as kPseudoRes_Failed as in the getters that return an error code.
char** CPseudoCustResDb8Z::GetRes(uint32_t inType, int32_t inID, int16_t* outError)
{
    if (!FileExists()) {
        if (outError != nullptr)
            *outError = kPseudoRes_NotFound;
        return nullptr;
    }
    return CPseudoResDB8Z::GetRes(inType, inID, outError);
}
uint32_t CPseudoCustResDb8Z::GetIndTyp(int16_t inIndex)
{
    return FileExists() ? CPseudoResDB8Z::GetIndTyp(inIndex) : kResType_Unknown;
}
bool CPseudoCustResDb8Z::WasPurgeable(char** inHandle)
{
    return FileExists() && CPseudoResDB8Z::WasPurgeable(inHandle);
}
bool CPseudoCustResDb8Z::GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType)
{
    return FileExists() && CPseudoResDB8Z::GetResInfo(inHandle, outID, outType);
}
bool CPseudoCustResDb8Z::ReloadRes(char** inHandle) { return FileExists() && CPseudoResDB8Z::ReloadRes(inHandle); }
bool CPseudoCustResDb8Z::FindID(uint32_t inType, int32_t inID)
{
    return FileExists() && CPseudoResDB8Z::FindID(inType, inID);
}
bool CPseudoCustResDb8Z::FindRes(char** inHandle) { return FileExists() && CPseudoResDB8Z::FindRes(inHandle); }
bool CPseudoCustResDb8Z::IsCrypted(char** inHandle) { return FileExists() && CPseudoResDB8Z::IsCrypted(inHandle); }
bool CPseudoCustResDb8Z::ActionRes(char** inHandle, int16_t inAction)
{
    return FileExists() && CPseudoResDB8Z::ActionRes(inHandle, inAction);
}
bool CPseudoCustResDb8Z::GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime)
{
    return FileExists() && CPseudoResDB8Z::GetResModificationTime(inType, inID, outTime);
}
int16_t CPseudoCustResDb8Z::UniqueID(uint32_t inType, int16_t* outError)
{
    if (!FileExists()) {
        if (outError != nullptr)
            *outError = kPseudoRes_NoFreeID;
        return 1;
    }
    return CPseudoResDB8Z::UniqueID(inType, outError);
}
int32_t CPseudoCustResDb8Z::UniqueID32(uint32_t inType, int16_t* outError)
{
    if (!FileExists()) {
        if (outError != nullptr)
            *outError = kPseudoRes_NoFreeID;
        return 1;
    }
    return CPseudoResDB8Z::UniqueID32(inType, outError);
}
int32_t CPseudoCustResDb8Z::UniqueID32_TwoTypes(uint32_t inTypeA, uint32_t inTypeB, int16_t* outError)
{
    // Without a file no ID is taken yet: 1 is free.
    if (!FileExists()) {
        if (outError != nullptr)
            *outError = 0;
        return 1;
    }
    return CPseudoResDB8Z::UniqueID32_TwoTypes(inTypeA, inTypeB, outError);
}

// Called on the main store. The first call makes the alternate store and a later one returns the
// same object from fAlternate, so two callers share one base. Null means either that this store
// has no file to derive a path from, or that the alternate file exists but cannot be opened.
CPseudoCustResDb8Z* CPseudoResDB8Z::OpenCustFile(uint32_t inType, uint32_t inCreator)
{
    if (fAlternate != nullptr)
        return static_cast<CPseudoCustResDb8Z*>(fAlternate);
    if (fFile.Get() == nullptr)
        return nullptr;
    VFilePath path = fFile->GetPath();
    // Only the extension changes, so the alternate file lies beside the main one: Orders.abc leads
    // to Orders.8ZA.
    path.SetExtension(VString("8ZA"));
    VRefPtr<VFile> file = AdoptRef(new VFile(path));
    auto* store = new CPseudoCustResDb8Z(file.Get(), fReadOnly, inType, inCreator, fManager);
    fAlternate = store;
    store->SetKind(kResKind_Alternate);
    // The test for existence keeps creation lazy. Init makes a missing base itself, so calling it
    // without the test would leave an alternate file behind on every opening of a writable
    // database.
    if (file->Exists() && store->Init(false, false, false) != 0) {
        delete store;
        // Cleared along with the deletion, so that no deleted store stays reachable and a later
        // call tries the file again.
        fAlternate = nullptr;
        resdetail::ShowAlert("Your alternate file is damaged.");
        return nullptr;
    }
    return store;
}

}  // namespace ovak
