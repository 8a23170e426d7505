// The picture library commands. Each finds the library of the database of
// the calling code; storing and removing take the library's design lock
// for the change and release it at once.
#include "pictures/detail/VPictureLibraryCommands.h"

#include <cstdint>
#include <vector>

#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsOK.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VPictureValue.h"
#include "platform/ipc/VReadSections.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VHandedParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Messages of the action list for the errors of storing.
constexpr int16_t kMsgLibraryLocked = 9957;
constexpr int16_t kMsgCannotStore = 111;
// Error numbers of those errors: the library could not be locked, the
// picture could not be stored.
constexpr int32_t kErrLibraryLocked = -9957;
constexpr int32_t kErrCannotStore = -111;
constexpr uint32_t kMaxStoredID = 0x7FFF;

// The library of the database the calling code works on (inDatabase, as
// tableparams::Database finds it), or null. The database holds its
// manager, and the manager its library, for as long as code runs on it: no
// count is taken.
VPictureLibrary* LibraryOfDatabase(V8ZDatabase* inDatabase)
{
    V8ZDatabase* database = inDatabase;
    if (database != nullptr && (database == GetDialogsDatabase() ||
                                (database->IsComponent() && database->IsUnrestrictedAccessToHostFromCommands())))
        database = GetApplicationDatabase();
    V8ZPictureManager* manager = V8ZPictureManager::Of(database);
    return manager != nullptr ? manager->GetPictureLibrary() : nullptr;
}

// The library of the calling code's database.
VPictureLibrary* LibraryOf(runtime8zLink* inLink) { return LibraryOfDatabase(tableparams::Database(inLink)); }

// The design lock of a library for one change, released when it goes.
class StLibraryLock {
public:
    explicit StLibraryLock(VPictureLibrary* inLibrary)
        : fLock(inLibrary != nullptr ? inLibrary->Lock(nullptr) : nullptr)
    {}
    ~StLibraryLock() { VPictureLibrary::Unlock(fLock); }
    StLibraryLock(const StLibraryLock&) = delete;
    StLibraryLock& operator=(const StLibraryLock&) = delete;
    V8ZUserLock* Get() const { return fLock; }

private:
    V8ZUserLock* fLock;
};

// ItemParam for any parameter but a number passed as a value.
bool ItemParamInFull(runtime8zLink* inLink, int inNumber, const VPictureLibrary& inLibrary, int32_t& outID)
{
    outID = -1;
    if (IsNumericalKind(GetParamKind(inLink, inNumber))) {
        outID = GetLongParam(inLink, inNumber);
        return true;
    }
    VString name;
    if (!GetStringParam(inLink, inNumber, name))
        return false;
    if (!inLibrary.GetIDFromName(name, outID))
        outID = -1;
    return true;
}

// The common case of ItemParam, a number passed as a value, converted once
// in its cell as the general read converts it, here in the command; false
// (outID untouched) for any other parameter. It needs no library, so that
// a read can start from it before the library is found.
[[gnu::always_inline]] inline bool ItemNumberInCell(runtime8zLink* inLink, int inNumber, int32_t& outID)
{
    if (inNumber >= 1 && inNumber <= inLink->fParameterCount && inLink->fParameters != nullptr) {
        const champvar_template<256>* cell = inLink->fParameters[inNumber - 1];
        if (cell != nullptr && cell->fSpare != kParamMode_Reference && ReadLongInCellInline(*cell, outID))
            return true;
    }
    return false;
}

// The id of parameter n: a number is an id, a text a name (-1 when no
// item has it).
[[gnu::always_inline]] inline bool ItemParam(runtime8zLink* inLink, int inNumber, const VPictureLibrary& inLibrary,
                                             int32_t& outID)
{
    return ItemNumberInCell(inLink, inNumber, outID) || ItemParamInFull(inLink, inNumber, inLibrary, outID);
}

void do_PictureLibraryList(runtime8zLink* inLink)
{
    std::vector<int32_t> ids;
    std::vector<VString> names;
    if (VPictureLibrary* library = LibraryOf(inLink))
        for (const VRefPtr<VPictureLibraryEntry>& entry : library->GetEntryList()) {
            ids.push_back(entry->GetID());
            names.push_back(entry->GetName());
        }
    if (!systemcmds::SetLongArrayParam(inLink, 1, ids) || !systemcmds::SetTextArrayParam(inLink, 2, names)) {
        // Both arrays are emptied when either could not be filled.
        (void)systemcmds::SetLongArrayParam(inLink, 1, {});
        (void)systemcmds::SetTextArrayParam(inLink, 2, {});
    }
}

void do_GetPictureFromLibrary(runtime8zLink* inLink)
{
    // The library's manager stays alive for the read even when another
    // task closes the database meanwhile.
    VReadSections::StRead section;
    // The context that OK is written through, found before the library:
    // its loads then run beside the read instead of after it.
    // The language context is found once, for both.
    VDBLanguageContext* language = valuecmds::LanguageContextInline(inLink);
    VDBLanguageContext_interpreted* context = valuecmds::InterpretedInline(language);
    // A number id is read before the library is found: the picture's
    // look-up waits for both, and the number comes through the longer way.
    int32_t id = -1;
    const bool idInCell = ItemNumberInCell(inLink, 1, id);
    VPictureLibrary* library = LibraryOfDatabase(tableparams::DatabaseOf(language));
    if (!library) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (!idInCell && !ItemParamInFull(inLink, 1, *library, id))
        return;
    // The cached picture goes straight into the variable's picture: in its
    // cell for a picture variable the call handed, else through the
    // parameter's general fill.
    VVariableEntry* entry = nullptr;
    if (VPicture* picture = GetHandedPicture(inLink, 2, entry)) {
        // A published picture: the variable's change and OK are written
        // before the copy, which ends the read. The copy hands the bytes'
        // count over by atomic operations, which the loads after them wait
        // for; with the writes after it the read was slower and moved with
        // the code's layout (the same writes, in the same process).
        if (const VPicture* published = id >= 0 ? library->FindPublishedPictureInSection(id) : nullptr) {
            entry->MarkChanged();
            valuecmds::SetOKInline(context, true);
            V8ZPictureProxyCache_PictLib::CopyPublished(*published, *picture);
            return;
        }
        const bool found = id >= 0 && library->GetPictureInSection(id, *picture);
        if (!found)
            picture->Clear();
        entry->MarkChanged();
        valuecmds::SetOKInline(context, found);
        return;
    }
    struct Read {
        VPictureLibrary* fLibrary;
        int32_t fID;
    } read{library, id};
    bool found = false;
    (void)FillVPictureParam(
        inLink, 2,
        [](VPicture& ioPicture, void* inRead) {
            const Read& r = *static_cast<const Read*>(inRead);
            if (r.fID >= 0 && r.fLibrary->GetPicture(r.fID, ioPicture))
                return true;
            ioPicture.Clear();
            return false;
        },
        &read, found);
    valuecmds::SetOKInline(inLink, found);
}

void do_SetPictureToLibrary(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    int32_t id = GetLongParam(inLink, 2);
    VString name;
    if (!GetStringParam(inLink, 3, name))
        return;
    VPictureLibrary* library = LibraryOf(inLink);
    StLibraryLock lock(library);
    if (!library || lock.Get() == nullptr) {
        (void)procerr7(inLink->fBlock, kMsgLibraryLocked, kErrLibraryLocked);
        valuecmds::SetOK(inLink, false);
        return;
    }
    // Ids above 32767, and negative ones, are refused without an error.
    if (uint32_t(id) > kMaxStoredID) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (library->AddPicture(lock.Get(), id, name, picture, 0) != VE_OK) {
        (void)procerr7(inLink->fBlock, kMsgCannotStore, kErrCannotStore);
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

void do_RemovePictureFromLibrary(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VPictureLibrary* library = LibraryOf(inLink);
    int32_t id = -1;
    if (library && !ItemParam(inLink, 1, *library, id))
        return;
    StLibraryLock lock(library);
    bool ok = false;
    if (lock.Get() != nullptr && id >= 0 && library->CanDeletePicture(id))
        ok = library->DeletePicture(lock.Get(), nullptr, id) == VE_OK;
    valuecmds::SetOK(inLink, ok);
}

}   // namespace

void InstallPictureLibraryCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_PictureLibraryList, &do_PictureLibraryList},
        {kCmd_GetPictureFromLibrary, &do_GetPictureFromLibrary},
        {kCmd_SetPictureToLibrary, &do_SetPictureToLibrary},
        {kCmd_RemovePictureFromLibrary, &do_RemovePictureFromLibrary},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
