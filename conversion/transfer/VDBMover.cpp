// The transfer's operations: copy to the pasteboard, paste (the action
// types decided, every payload checked, the passes folders, tables, then
// the other kinds, the saves undone when one fails), duplicate through a
// private pasteboard, the source identity of envelopes and the transfer log.
#include "conversion/transfer/VDBMover.h"

#include <unistd.h>

#include <functional>
#include <set>

#include "conversion/legacy/VDBMoverPrefs.h"
#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "conversion/transfer/detail/VDBMoverDelegate.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"
#include "platform/core/VUUID.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VScrap.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// These statics are the state of one transfer, shared by the copy, paste and layout operations.
// There is a single set of them, so two transfers cannot overlap; _Begin and _End keep that rule
// through sRunning.
std::vector<V8ZObject*> VDBMover::sSharedObjects;
V8ZObjectList* VDBMover::sList = nullptr;
bool VDBMover::sCopyDependencies = true;
bool VDBMover::sUsePromises = false;
// While this is false, _DisplayDependencies returns right after the folder question, so no dialog
// opens and the action types stay as they arrived. DoDuplicateObjects clears it for the time of
// its copy and paste.
bool VDBMover::sShowDependencies = true;
V8ZDatabase* VDBMover::sHost = nullptr;
bool VDBMover::sRunning = false;
// When set, _Logging answers true whatever the preferences say, even when there are none.
bool VDBMover::sForceLog = false;
std::FILE* VDBMover::sLogFile = nullptr;
// Held only while DoPasteObjects runs its passes, and null when no indicator could be created, so
// the paste code tests it before each use.
VRefPtr<VProgressIndicator> VDBMover::sProgress;

namespace {

// Any other action type, kUseExisting and kNothing among them, counts as not writing. The paste
// then neither checks the object's payload nor treats its unsuccessful save as a failure.
bool mover_IsWriting(int32_t inAction)
{
    return inAction == mover_action::kCopy || inAction == mover_action::kReplace ||
           inAction == mover_action::kCopyNoTable;
}

// The result is empty when there is no database or it has no base. Callers must treat empty as
// "unknown": two databases without a UUID are not the same database.
VString mover_UUIDOf(V8ZDatabase* inDatabase)
{
    VString text;
    CDB8ZBase* base = inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr;
    if (base != nullptr)
        base->GetUUID().GetString(text);
    return text;
}

V8ZDatabase* mover_Host() { return gDatabase_application; }

// Visits an object before its dependencies. No visited set is kept, so a dependency shared by two
// owners is visited twice: the visitor must tolerate repeats, and dependencies must not lead back
// to their owner.
void mover_ForEach(V8ZObjectList& inList, const std::function<void(V8ZObject&)>& inVisit)
{
    for (V8ZObject* object : inList) {
        inVisit(*object);
        if (object->GetDependencies() != nullptr)
            mover_ForEach(*object->GetDependencies(), inVisit);
    }
}

bool mover_AnyConflict(V8ZDatabase* inDatabase, V8ZObjectList& inList)
{
    for (V8ZObject* object : inList) {
        // A field that the target has is what the objects showing it want.
        if (!object->IsField() && object->AlreadyExists(inDatabase))
            return true;
        // Dependencies that cannot be displayed are not searched, so a conflict hidden below such
        // an owner does not by itself bring up the dialog.
        if (object->GetDependencies() != nullptr && object->CanDisplayDependencies() &&
            mover_AnyConflict(inDatabase, *object->GetDependencies()))
            return true;
    }
    return false;
}

// Below the top level, only object methods and fields go with a transfer
// inside its own database: the other dependencies are there already.
void mover_DoNotHandleDependencies(V8ZObjectList& inList, const V8ZObject* inParent)
{
    for (V8ZObject* object : inList) {
        // A null parent marks the top level, whose objects keep the action type they came with.
        // For a form with a list and an object method below it, the form is untouched, the list
        // becomes kNothing and the method kCopy.
        if (inParent != nullptr)
            object->SetActionType(
                ActionType(object->IsScript() || object->IsField() ? mover_action::kCopy : mover_action::kNothing));
        if (object->GetDependencies() != nullptr)
            mover_DoNotHandleDependencies(*object->GetDependencies(), object);
    }
}

// Files objects in the folder the paste was aimed at. Without a folder as parent it does nothing.
// The same folder is passed down to the dependencies, except below an object the group manager
// cannot use, which is skipped whole.
void mover_SetParentObject(V8ZObjectList& inList, V8ZObject* inParent)
{
    if (inParent == nullptr || !inParent->IsFolder())
        return;
    for (V8ZObject* object : inList) {
        if (!object->CanBeUsedByGroupManager())
            continue;
        // A folder already set wins. DoPasteObjects files the members of pasted folders first, so
        // they stay in their own folder instead of moving to the target one.
        if (object->GetParentFolder() == nullptr)
            object->SetParentFolder(inParent);
        if (object->GetDependencies() != nullptr)
            mover_SetParentObject(*object->GetDependencies(), inParent);
    }
}

}   // namespace

void VDBMover::Init(V8ZDatabase* inHost)
{
    sHost = inHost;
    // _Begin may have created the list already, so a second creation would lose the first one.
    if (sList == nullptr)
        sList = new V8ZObjectList;
    VDBMoverPrefs::Init(inHost);
    ::VIFFLayoutContent::TransferHooks hooks;
    hooks.fCopyDependencies = [](::VIFFLayoutContent& ioDocument, VScrap& ioScrap, bool inSelectedOnly) {
        (void)DoCopyLayoutObjectDependencies(ioDocument, &ioScrap, inSelectedOnly);
    };
    // The boolean result of the paste is dropped because false also means "nothing to save", which
    // is no reason to stop. Only the canceled flag, reset at the start of each such paste, tells
    // the editor not to go on.
    hooks.fPasteDependencies = [](::VIFFLayoutContent& ioDocument, ::LayoutObject* inFirst, const VScrap& inScrap) {
        (void)DoPasteLayoutObjectDependencies(ioDocument, inFirst, &inScrap);
        return !VDBMoverDelegate::WasCanceled();
    };
    ::VIFFLayoutContent::SetTransferHooks(hooks);
}

void VDBMover::DeInit()
{
    ::VIFFLayoutContent::SetTransferHooks({});
    _ClearLists();
    // The static is cleared before the delete, so a nested call to DeInit finds a null list and
    // deletes nothing twice.
    V8ZObjectList* list = sList;
    sList = nullptr;
    delete list;
    sHost = nullptr;
    CloseLog();
    // Last: releasing the preferences may close the host, which comes back here.
    VDBMoverPrefs::DeInit();
}

// Runs when the next transfer begins or at DeInit, not when a transfer ends. Pointers to a
// finished transfer's objects therefore become invalid at the next _Begin.
void VDBMover::_ClearLists()
{
    // The shared objects are the dependencies of the listed ones: each is
    // deleted once, through the registry; the list's own objects after.
    for (V8ZObject* object : sSharedObjects)
        delete object;
    sSharedObjects.clear();
    if (sList != nullptr)
        sList->Clear();
}

// Claims the shared state and empties it. After true the caller must reach _End on every path;
// after false it must not call _End, since that would release the transfer still running.
bool VDBMover::_Begin()
{
    // Copy and paste yield between objects, so another request can arrive in the middle of one.
    // Letting it in would clear the lists the running loop is walking.
    if (sRunning) {
        if (sLogFile != nullptr)
            std::fputs("\t* A transfer was asked for while this one runs: it did nothing.\n", sLogFile);
        (void)vThrowError(VE_INVALID_PARAMETER, VString("A design transfer is already running."));
        return false;
    }
    sRunning = true;
    if (sList == nullptr)
        sList = new V8ZObjectList;
    _ClearLists();
    return true;
}

// Only the claim is released; the objects stay in the lists until _ClearLists runs.
void VDBMover::_End() { sRunning = false; }

// Maps a pasteboard kind to a new object that the caller must take over, as DoCopyObjects does by
// pushing it on sList. An unknown kind gives null, which callers have to skip.
V8ZObject* VDBMover::NewObject(const VString& inKind, V8ZDatabase* inDatabase, int32_t inID)
{
    // The database falls back in order: the one given, the host set by Init, then the
    // application's database.
    V8ZDatabase* database = inDatabase != nullptr ? inDatabase : (sHost != nullptr ? sHost : mover_Host());
    if (inKind == VString(DBMOVER_SCRAP_KIND_EDITOR_METHOD))
        return new V8ZProjectMethod(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST))
        return new V8ZList(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_EDITOR_FORM))
        return new V8ZForm(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_METHOD))
        return new V8ZMethod(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE))
        return new V8ZTable(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TRIGGER))
        return new V8ZTrigger(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_FILTER))
        return new V8ZFilter(inKind, database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_FORMAT))
        return new V8ZFormat(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_TIP))
        return new V8ZTip(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET))
        return new V8ZStyleSheet(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_PICTURE))
        return new V8ZPict(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_MENUBAR))
        return new V8ZMBar(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_FOLDER))
        return new V8ZFolder(database, inID);
    if (inKind == VString(DBMOVER_SCRAP_KIND_FIELD))
        return new V8ZField(database, 0, inID);
    // inID is not used for this kind: a picture file is built with an empty string in place of an
    // ID.
    if (inKind == VString(DBMOVER_SCRAP_KIND_PICTURE_FILE))
        return new V8ZPictureFile(database, VString());
    return nullptr;
}

// Stamps an envelope with its origin. IsSame8ZDatabase, IsSame8ZInstance and
// IsCompatibleApplicationVersion read these same three keys back at paste time, so a change of key
// or format has to be made on both sides.
void VDBMover::PopulateBag(V8ZDatabase* inDatabase, VValueBag& ioBag)
{
    (void)ioBag.SetLong(MoverBagKeys::application_version, kApplicationVersion);
    (void)ioBag.SetLong(MoverBagKeys::application_system_id, int32_t(::getpid()));
    (void)ioBag.SetString(MoverBagKeys::source_database_uuid, mover_UUIDOf(inDatabase));
}

bool VDBMover::IsSame8ZDatabase(V8ZDatabase* inDatabase, const VValueBag& inBag)
{
    VString uuid;
    (void)inBag.GetString(MoverBagKeys::source_database_uuid, uuid);
    // An envelope without a UUID must not match a database that has none either, hence the test
    // for empty before the comparison.
    return !uuid.IsEmpty() && uuid == mover_UUIDOf(inDatabase);
}

bool VDBMover::IsSame8ZInstance(const VValueBag& inBag)
{
    int32_t id = 0;
    // The process ID stands for the instance, so an envelope copied before the application was
    // restarted normally counts as coming from another one. A missing entry gives false.
    return inBag.GetLong(MoverBagKeys::application_system_id, id) && id == int32_t(::getpid());
}

bool VDBMover::IsCompatibleApplicationVersion(const VValueBag& inBag)
{
    int32_t version = 0;
    (void)inBag.GetLong(MoverBagKeys::application_version, version);
    // Only bits 8 to 15 of each version are compared, and the low byte is ignored. If this
    // application were 0x1234, an envelope of 0x12FF or 0x1100 would pass and one of 0x1300 would
    // be refused.
    return uint8_t(kApplicationVersion >> 8) >= uint8_t(uint32_t(version) >> 8);
}

// False only when both the database and the process match. DoPasteObjects then still pastes but
// leaves most dependencies alone, while the layout paste does nothing. The same database opened by
// another process is treated as foreign.
bool VDBMover::IsCopyAllowed(V8ZDatabase* inDatabase, const VValueBag& inBag)
{
    return !(IsSame8ZDatabase(inDatabase, inBag) && IsSame8ZInstance(inBag));
}

V8ZDatabase* VDBMover::FindSourceDatabase(const VString& inUUID)
{
    // The host is compared before its components, so it wins if a component has the same UUID. An
    // empty UUID or no host gives null.
    V8ZDatabase* host = sHost != nullptr ? sHost : mover_Host();
    if (host == nullptr || inUUID.IsEmpty())
        return nullptr;
    if (mover_UUIDOf(host) == inUUID)
        return host;
    std::vector<V8ZDatabase*> components;
    host->GetComponents(components);
    for (V8ZDatabase* component : components)
        if (mover_UUIDOf(component) == inUUID)
            return component;
    return nullptr;
}

bool VDBMover::HasTransfer(const VScrap* inScrap)
{
    const VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    // Only the presence of the envelope is tested; its version is checked when the paste reads it.
    return scrap.IsDataAvailable(VString(DBMOVER_SCRAP_KIND_MOVER_BAG));
}

void VDBMover::SetDefaultActionType(V8ZObject& ioObject)
{
    const VDBMoverPrefs* prefs = VDBMoverPrefs::fPrefsInstance;
    ActionType type = ActionType(mover_action::kUseExisting);
    // Object methods, folders and fields are copied before any preference is looked at. The last
    // branch gives the listed kinds kCopy when there are no preferences. A kind that no branch
    // names keeps kUseExisting, and so does a table without preferences.
    if (ioObject.IsScript() || ioObject.IsFolder() || ioObject.IsField())
        type = ActionType(mover_action::kCopy);
    else if (prefs != nullptr && ioObject.IsList())
        type = prefs->fListsAction;
    else if (prefs != nullptr && ioObject.IsStyleSheet())
        type = prefs->fStyleSheetsAction;
    else if (prefs != nullptr && ioObject.IsFilter())
        type = prefs->fFiltersAction;
    else if (prefs != nullptr && ioObject.IsPicture())
        type = prefs->fPicturesAction;
    else if (prefs != nullptr && ioObject.IsTip())
        type = prefs->fTipsAction;
    else if (prefs != nullptr && ioObject.IsMenuBar())
        type = prefs->fMenuBarsAction;
    else if (prefs != nullptr && ioObject.IsTable())
        type = prefs->fTablesAction;
    else if (ioObject.IsList() || ioObject.IsStyleSheet() || ioObject.IsFilter() || ioObject.IsPicture() ||
             ioObject.IsTip() || ioObject.IsMenuBar())
        type = ActionType(mover_action::kCopy);
    ioObject.SetActionType(type);
}

// Computes an action type without setting it. The kind gives a base value, which the state of the
// target may then change; inNotHandled overrides all of that with kUseExisting.
ActionType VDBMover::GetDefaultActionType(const V8ZObject& inObject, bool inExists, bool inNotHandled)
{
    // The preferences' defaults when there are none.
    const VDBMoverPrefs* prefs = VDBMoverPrefs::fPrefsInstance;
    // Takes a pointer to a preferences member, so each kind below names its preference and its
    // fallback in one line, and the null test is made in one place.
    auto pref = [prefs](ActionType VDBMoverPrefs::*inMember, int32_t inDefault) {
        return prefs != nullptr ? int32_t(prefs->*inMember) : inDefault;
    };
    int32_t base = mover_action::kCopy;
    if (inObject.IsList())
        base = pref(&VDBMoverPrefs::fListsAction, mover_action::kCopy);
    else if (inObject.IsStyleSheet())
        base = pref(&VDBMoverPrefs::fStyleSheetsAction, mover_action::kCopy);
    else if (inObject.IsFilter() || inObject.IsFormat())
        base = pref(&VDBMoverPrefs::fFiltersAction, mover_action::kCopy);
    else if (inObject.IsPicture())
        base = pref(&VDBMoverPrefs::fPicturesAction, mover_action::kCopy);
    else if (inObject.IsTip())
        base = pref(&VDBMoverPrefs::fTipsAction, mover_action::kCopy);
    else if (inObject.IsMenuBar())
        base = pref(&VDBMoverPrefs::fMenuBarsAction, mover_action::kCopy);
    else if (inObject.IsTable())
        base = pref(&VDBMoverPrefs::fTablesAction, mover_action::kUseExisting);
    else if (inObject.IsLayout())
        base = pref(&VDBMoverPrefs::fFormsAction, mover_action::kCopy);
    else if (inObject.IsScript() || inObject.IsFolder() || inObject.IsField())
        base = mover_action::kCopy;
    else
        base = inObject.IsProjectMethod() ? mover_action::kReplace : mover_action::kCopy;
    if (inNotHandled)
        return ActionType(mover_action::kUseExisting);
    // With nothing in the target to replace, a replace is an ordinary copy. A project method,
    // whose base is kReplace, therefore gets kCopy when inExists is false.
    if (base == mover_action::kReplace && !inExists)
        return ActionType(mover_action::kCopy);
    // A table's value from kUseLogged upwards is moved down by two. This comes after the replace
    // test, so the moved value is not checked against inExists again.
    if (inObject.IsTable() && base >= mover_action::kUseLogged)
        base -= 2;
    return ActionType(base);
}

namespace {

// The objects the transfer dialog shows, each once, in order: object
// methods, triggers and fields go with their owners (copied) and are not
// shown, folders are not shown.
void mover_GetFlatObjectList(V8ZDatabase* inDatabase, V8ZObjectList& inList, V8ZObjectList& ioFlat, bool inUseDefaults)
{
    for (V8ZObject* object : inList) {
        bool listed = false;
        // Two entries match by address or by equality, so a dependency rebuilt separately under
        // two owners is shown once. The search is linear, and the first one met is the one that is
        // listed.
        for (V8ZObject* other : ioFlat)
            if (other == object || *other == *object)
                listed = true;
        if (!listed) {
            if (object->IsScript() || object->IsTrigger() || object->IsField()) {
                object->SetActionType(ActionType(mover_action::kCopy));
            } else {
                // An object the target already has starts at kUseExisting, so it is not
                // overwritten unless the dialog's answer changes that. With inUseDefaults the
                // kind's default applies even when the object exists.
                if (inUseDefaults || !object->AlreadyExists(inDatabase))
                    VDBMover::SetDefaultActionType(*object);
                else
                    object->SetActionType(ActionType(mover_action::kUseExisting));
                if (!object->IsFolder())
                    ioFlat.push_back(object);
            }
        }
        if (object->GetDependencies() != nullptr && object->CanDisplayDependencies())
            mover_GetFlatObjectList(inDatabase, *object->GetDependencies(), ioFlat, inUseDefaults);
    }
}

// The dependencies that only objects the paste does not write lead to
// (the target's own object stands in for their owner) are not pasted:
// nothing would use them, and each paste would add another copy. With
// inOnlyHidden, only the kinds the transfer dialog does not show (object
// methods, triggers, fields) are dropped; the others keep the choice made
// in the dialog.
void mover_DropUnusedDependencies(V8ZObjectList& inList, bool inOnlyHidden)
{
    std::set<V8ZObject*> used(inList.begin(), inList.end());
    // Marks what is reachable through owners that are written. The insert reports whether a
    // dependency is new, so shared ones are followed once and the recursion ends even if
    // dependencies form a loop.
    std::function<void(V8ZObject&)> use = [&](V8ZObject& inOwner) {
        if (!mover_IsWriting(int32_t(inOwner.GetActionType())) || inOwner.GetDependencies() == nullptr)
            return;
        for (V8ZObject* dependency : *inOwner.GetDependencies())
            if (used.insert(dependency).second)
                use(*dependency);
    };
    for (V8ZObject* object : inList)
        use(*object);
    // Marking has to be complete before this pass. If two forms share a list and only the second
    // form is copied, the list must stay; judged from the first form alone it would be dropped.
    mover_ForEach(inList, [&used, inOnlyHidden](V8ZObject& ioObject) {
        if (used.count(&ioObject) != 0)
            return;
        if (inOnlyHidden && !ioObject.IsScript() && !ioObject.IsTrigger() && !ioObject.IsField())
            return;
        ioObject.SetActionType(ActionType(mover_action::kNothing));
    });
}

}   // namespace

// Settles the action type of the listed objects before anything is saved. False means that the
// folder question or the dialog was refused, and the caller must then write nothing.
bool VDBMover::_DisplayDependencies(V8ZDatabase* inDatabase, const VValueBag& inBag, bool inFromStandardLibrary)
{
    VDBMoverDelegate::SetCanceled(false);
    if (!IsCopyAllowed(inDatabase, inBag)) {
        mover_DoNotHandleDependencies(*sList, nullptr);
        return true;
    }
    // Pasting folders is confirmed first.
    if (_GetCountForKind(*sList, VString(DBMOVER_SCRAP_KIND_FOLDER), true) > 0) {
        VString question;
        gs(question, 682, 17);
        // Without a localized text the question would be blank, so a built-in sentence takes its
        // place.
        if (question.IsEmpty())
            question = VString("The pasted objects include folders. Paste them?");
        if (!daccord(nullptr, question, VString()))
            return false;
    }
    if (!sShowDependencies)
        return true;
    const bool always = VDBMoverPrefs::fPrefsInstance != nullptr && VDBMoverPrefs::fPrefsInstance->fAlwaysShowDialog;
    // With no conflict there is nothing to ask, and the objects keep the action types they arrived
    // with, unless the preferences want the dialog each time.
    if (!always && !mover_AnyConflict(inDatabase, *sList))
        return true;
    V8ZObjectList flat;
    mover_GetFlatObjectList(inDatabase, *sList, flat, inFromStandardLibrary);
    // For the standard library the walk above matters for the action types it sets; the flat list
    // itself is not shown.
    if (flat.empty() || inFromStandardLibrary)
        return true;
    bool made = false;
    VValueBag bag(inBag);
    // The result counts only when the last argument comes back true. A false result without a
    // dialog is not a refusal, so that case is tested first.
    const bool validated = VDBMoverDelegate::Show(inDatabase, &flat, &bag, &made);
    if (!made) {
        // No dialog to ask (the application has no built-in forms): an
        // object the target lacks is copied, one it has takes its kind's
        // default.
        mover_ForEach(*sList, [inDatabase](V8ZObject& ioObject) {
            if (ioObject.IsScript() || ioObject.IsTrigger() || ioObject.IsField())
                ioObject.SetActionType(ActionType(mover_action::kCopy));
            else if (ioObject.AlreadyExists(inDatabase))
                SetDefaultActionType(ioObject);
            else
                ioObject.SetActionType(ActionType(mover_action::kCopy));
        });
        // No user choice exists to preserve here, so unused dependencies of all kinds are dropped,
        // not just the hidden ones.
        mover_DropUnusedDependencies(*sList, false);
        return true;
    }
    VDBMoverDelegate::SetCanceled(!validated);
    if (validated)
        mover_DropUnusedDependencies(*sList, true);
    return validated;
}

// ---------------------------------------------------------------------------
// Copy

bool VDBMover::DoCopyObjects(const std::vector<V8ZDatabase*>& inDatabases, const std::vector<VString>& inKinds,
                             const std::vector<int32_t>& inIDs, VScrap* inScrap)
{
    // The three vectors are parallel: entry i of each describes one object. A difference in length
    // is refused before the running transfer or the pasteboard is touched.
    if (inKinds.empty() || inIDs.empty() || inKinds.size() != inIDs.size() || inDatabases.size() != inIDs.size())
        return false;
    if (!_Begin())
        return false;
    VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    // Cleared after _Begin has succeeded, so a copy refused because another one runs leaves the
    // pasteboard as it was.
    scrap.ClearAllData();
    VString text;
    const bool several = inIDs.size() > 1;
    for (size_t i = 0; i < inIDs.size(); ++i) {
        V8ZObject* object = NewObject(inKinds[i], inDatabases[i], inIDs[i]);
        if (object != nullptr) {
            sList->push_back(object);
            if (auto* form = dynamic_cast<V8ZForm*>(object)) {
                // A table form: "[Table];" before its quoted name.
                VDB8ZTableProxy* table = form->GetTableNumber() > 0 && object->GetDatabase() != nullptr
                                             ? object->GetDatabase()->GetCritHandle(short(form->GetTableNumber()))
                                             : nullptr;
                // Besides the envelope, the pasteboard gets a plain text version. A form Input of
                // table People gives [People];"Input", and a project form just the quoted name.
                // With several objects each name ends with a line feed, the last one included.
                if (table != nullptr) {
                    VString tableName;
                    VDB8ZTableProxy::GetName(table, tableName);
                    text.AppendString(VString("[")).AppendString(tableName).AppendString(VString("];"));
                }
                text.AppendString(VString("\"")).AppendString(object->GetName()).AppendString(VString("\""));
                if (several)
                    text.AppendString(VString("\n"));
            } else if (object->IsProjectMethod() || object->IsList() || object->IsFilter() || object->IsTip() ||
                       object->IsStyleSheet()) {
                text.AppendString(object->GetName());
                if (several)
                    text.AppendString(VString("\n"));
            }
        }
        VTaskMgr::Yield();
    }
    V8ZDatabase* first = inDatabases[0] != nullptr ? inDatabases[0] : (sHost != nullptr ? sHost : mover_Host());
    if (!text.IsEmpty())
        (void)scrap.PutText(text, eCRM_CR);
    VValueBag envelope;
    sList->ToValueBag(first, envelope);
    // The payloads follow only if the envelope went in, because a paste starts from the envelope
    // and cannot use data without it. An empty list, when no kind was known, puts neither.
    const bool copied = !sList->empty() && scrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), envelope);
    if (copied)
        sList->PutData(&scrap);
    _End();
    return copied;
}

// ---------------------------------------------------------------------------
// Paste

bool VDBMover::DoPasteObjects(V8ZDatabase* inDatabase, VScrap* inScrap, V8ZObject* inParent)
{
    const VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    VValueBag bag;
    if (inDatabase == nullptr || !scrap.GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag) ||
        !IsCompatibleApplicationVersion(bag))
        return false;
    if (!_Begin())
        return false;
    // The envelope builds the objects first; the second call then reads the payloads for the
    // objects now in the list, so the two cannot be swapped.
    sList->FromValueBag(bag);
    sList->GetData(&scrap);
    // What a folder holds is filed in it.
    mover_ForEach(*sList, [](V8ZObject& ioObject) {
        if (!ioObject.IsFolder() || ioObject.GetDependencies() == nullptr)
            return;
        for (V8ZObject* member : *ioObject.GetDependencies())
            if (member->GetParentFolder() == nullptr && member->CanBeUsedByGroupManager())
                member->SetParentFolder(&ioObject);
    });

    if (!_DisplayDependencies(inDatabase, bag, false)) {
        // The log is opened here without asking _Logging, so a cancelled paste leaves a trace even
        // when action logging is off.
        if (OpenLog(inDatabase)) {
            std::fputs("\t* The paste was cancelled: nothing was saved.\n", sLogFile);
            CloseLog();
        }
        _End();
        return false;
    }
    mover_SetParentObject(*sList, inParent);

    // Nothing is written unless every payload that would be written decodes.
    bool decodes = true;
    // Covers nested dependencies too. Objects that will not be written or carry no payload are
    // passed over, so damaged data of an object the user chose not to paste does not block the
    // others.
    mover_ForEach(*sList, [&decodes](V8ZObject& ioObject) {
        if (mover_IsWriting(int32_t(ioObject.GetActionType())) && !ioObject.GetPayload().IsEmpty() &&
            !ioObject.CheckPayload())
            decodes = false;
    });
    bool pasted = false;
    if (decodes) {
        sProgress = AdoptRef<VProgressIndicator>(V8ZProgressIndicator::CreateStdProgress(0, 0));
        if (sProgress) {
            int32_t count = 0;
            // Counts visits, so a dependency shared by two owners counts twice. The total serves
            // the progress display and is not a count of distinct objects.
            mover_ForEach(*sList, [&count](V8ZObject&) { ++count; });
            sProgress->BeginSession(count, VString("Pasting design objects"), true);
        }
        pasted = _PasteAllObjects(inDatabase, bag);
        if (sProgress)
            sProgress->EndSession();
        sProgress = nullptr;
    } else if (OpenLog(inDatabase)) {
        std::fputs("\t* The pasted data is damaged: nothing was saved.\n", sLogFile);
        CloseLog();
    }
    _End();
    return pasted;
}

bool VDBMover::_Logging()
{
    return sForceLog || (VDBMoverPrefs::fPrefsInstance != nullptr && VDBMoverPrefs::fPrefsInstance->fLogActions);
}

// Saves kind by kind and collects in saved what was newly written, so that a failure or a stop can
// be undone as a whole. On success the objects remain in the target.
bool VDBMover::_PasteAllObjects(V8ZDatabase* inDatabase, const VValueBag& inBag)
{
    std::vector<VString> kinds;
    GetAvailableScrapKind(*sList, kinds);
    const bool same = IsSame8ZDatabase(inDatabase, inBag);
    std::vector<V8ZObject*> saved;
    bool ok = true;
    // Folders first, then tables, then the other kinds in order.
    const VString folder(DBMOVER_SCRAP_KIND_FOLDER), table(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE);
    for (const VString* first : {&folder, &table}) {
        for (auto it = kinds.begin(); ok && it != kinds.end(); ++it) {
            if (*it != *first)
                continue;
            // The argument is false for folders alone: they are saved without their dependencies,
            // and the later passes save the members by kind.
            ok = _PasteObjectsKind(*sList, inDatabase, *it, first != &folder, same, saved);
            // Erasing invalidates the iterator, so the loop has to leave right after. The handled
            // kind is also gone from the list that the final loop walks.
            kinds.erase(it);
            VTaskMgr::Yield();
            break;
        }
    }
    for (size_t i = 0; ok && i < kinds.size(); ++i)
        ok = _PasteObjectsKind(*sList, inDatabase, kinds[i], true, same, saved);
    if (ok)
        return true;
    // A save failed or the paste was stopped: what it wrote is taken back.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        (void)(*it)->UndoSave();
    // A pass closes the log it opened before returning, so the log is opened again for this line.
    // sProgress is still set here, which lets the message tell a stop from a failed save.
    if (OpenLog(inDatabase)) {
        std::fputs(sProgress && sProgress->IsInterruptionRequested()
                       ? "\t* The paste was stopped: the objects saved were removed again.\n"
                       : "\t* A save failed: the objects saved before it were removed again.\n",
                   sLogFile);
        CloseLog();
    }
    return false;
}

// Saves the objects of one kind wherever they sit in the tree. Objects of other kinds are only
// searched through their dependencies; a matching object is handed to SaveData, with
// inWithDependencies telling it whether to take its own along.
bool VDBMover::_PasteObjectsKind(V8ZObjectList& inList, V8ZDatabase* inDatabase, const VString& inKind,
                                 bool inWithDependencies, bool inSameDatabase, std::vector<V8ZObject*>& ioSaved)
{
    const bool logging = _Logging();
    // Only the call that found no log open closes it at the end. The recursive calls see sLogFile
    // set and leave it open for their caller.
    const bool opened = logging && sLogFile == nullptr && OpenLog(inDatabase);
    bool ok = true;
    for (V8ZObject* object : inList) {
        if (!ok)
            break;
        if (object->GetKind() != inKind) {
            if (object->GetDependencies() != nullptr)
                ok = _PasteObjectsKind(*object->GetDependencies(), inDatabase, inKind, inWithDependencies,
                                       inSameDatabase, ioSaved);
            continue;
        }
        // ID, name and saved state are taken before the save, which may change them; the log
        // compares the old values with the new ones.
        const int32_t oldID = object->GetID();
        const VString oldName = object->GetName();
        const bool wasSaved = object->IsSaved();
        const bool hadPayload = !object->GetPayload().IsEmpty();
        object->SetDatabase(inDatabase);
        const bool result = object->SaveData(inDatabase, inWithDependencies, inSameDatabase);
        // An object reached a second time through another owner is already saved. The comparison
        // with the earlier state keeps it from entering ioSaved twice and being undone twice.
        if (!wasSaved && object->IsSaved()) {
            ioSaved.push_back(object);
            if (!object->IsFolder())
                mover_FileInParentFolder(inDatabase, *object);
        }
        // A payload that should have been written and was not fails the
        // paste (a trigger is written by its table's save).
        if (!result && hadPayload && mover_IsWriting(int32_t(object->GetActionType())) && !object->IsTrigger())
            ok = false;
        if (logging && (result || object->IsSaved()))
            (void)LogAction(*object, oldID, &oldName);
        VTaskMgr::Yield();
        // A stop asked during the paste cancels it.
        if (sProgress && !sProgress->Increment())
            ok = false;
    }
    if (opened)
        CloseLog();
    return ok;
}

// ---------------------------------------------------------------------------
// Form objects of the form editors

bool VDBMover::DoCopyLayoutObjectDependencies(::VIFFLayoutContent& inDocument, VScrap* inScrap, bool inSelectedOnly)
{
    V8ZDatabase* database = inDocument.GetDatabase();
    if (database == nullptr || database->IsProject() || !_Begin())
        return false;
    std::vector<::LayoutObject*> objects;
    // Walks the chain that starts at the current page's first object; with inSelectedOnly,
    // unselected objects add no dependencies.
    for (::LayoutObject* o = inDocument.GetFirstObject(inDocument.GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        if (!inSelectedOnly || o->IsSelected())
            objects.push_back(o);
    mover_CollectLayoutDependencies(objects, database, *sList);
    bool copied = false;
    // Unlike DoCopyObjects, this does not clear the pasteboard: the envelope is added to what is
    // already there. With no dependencies found, nothing is put at all.
    if (!sList->empty()) {
        VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
        VValueBag envelope;
        sList->ToValueBag(database, envelope);
        copied = scrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), envelope);
        if (copied)
            sList->PutData(&scrap);
    }
    _End();
    return copied;
}

bool VDBMover::DoPasteLayoutObjectDependencies(::VIFFLayoutContent& inDocument, ::LayoutObject* inFirst,
                                               const VScrap* inScrap)
{
    // Reset before the early returns, so a cancel left from an earlier paste does not make the
    // hook refuse this one when there is nothing to do.
    VDBMoverDelegate::SetCanceled(false);
    V8ZDatabase* database = inDocument.GetDatabase();
    const VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    VValueBag bag;
    if (database == nullptr || database->IsProject() || inFirst == nullptr ||
        !scrap.GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag) || !IsCompatibleApplicationVersion(bag))
        return false;
    // Pasted back into their own database, the objects use what is there.
    if (!IsCopyAllowed(database, bag) || !_Begin())
        return false;
    sList->FromValueBag(bag);
    sList->GetData(&scrap);
    bool saved = false;
    if (_DisplayDependencies(database, bag, false)) {
        // Nothing is written unless every payload that would be written decodes.
        bool decodes = true;
        for (V8ZObject* object : *sList)
            if (mover_IsWriting(int32_t(object->GetActionType())) && !object->GetPayload().IsEmpty() &&
                !object->CheckPayload())
                decodes = false;
        const bool logging = _Logging() && OpenLog(database);
        std::vector<V8ZObject*> done;
        bool ok = decodes;
        for (size_t i = 0; ok && i < sList->size(); ++i) {
            V8ZObject* object = (*sList)[i];
            const int32_t oldID = object->GetSourceID();
            const VString oldName = object->GetName();
            const bool hadPayload = !object->GetPayload().IsEmpty();
            object->SetDatabase(database);
            const bool result = object->SaveData(database, true, false);
            if (!result && hadPayload && mover_IsWriting(int32_t(object->GetActionType())))
                ok = false;
            // An object that has an ID but was not saved stands for one the target already had. It
            // still goes into done, because the references of the pasted layout objects may have
            // to point to it.
            if (result || object->GetID() > 0) {
                done.push_back(object);
                saved = saved || object->IsSaved();
            }
            if (logging && (result || object->IsSaved()))
                (void)LogAction(*object, oldID, &oldName);
            VTaskMgr::Yield();
        }
        if (ok) {
            mover_RewriteLayoutReferences(inFirst, done);
        } else {
            // A save failed or the data is damaged: what the paste wrote is
            // taken back and the objects are not pasted (they would name
            // what the target lacks).
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                if ((*it)->IsSaved())
                    (void)(*it)->UndoSave();
            if (sLogFile != nullptr)
                std::fputs(decodes ? "\t* A save failed: the objects saved before it were removed again.\n"
                                   : "\t* The pasted data is damaged: nothing was saved.\n",
                           sLogFile);
            // The hook reports this flag to the editor, so a failure stops the paste of the layout
            // objects just as a cancel does.
            VDBMoverDelegate::SetCanceled(true);
            saved = false;
        }
        if (logging)
            CloseLog();
    }
    _End();
    return saved;
}

// ---------------------------------------------------------------------------
// Duplicate

bool VDBMover::DoDuplicateObjects(const std::vector<V8ZDatabase*>& inDatabases, const std::vector<VString>& inKinds,
                                  const std::vector<int32_t>& inIDs, V8ZObject* inParent)
{
    if (inKinds.empty())
        return false;
    // The local pasteboard leaves the public one untouched. It is also the only link between the
    // two halves, since the paste's _Begin deletes the objects the copy had listed.
    VScrap scrap;
    sShowDependencies = false;
    sCopyDependencies = false;
    bool done = DoCopyObjects(inDatabases, inKinds, inIDs, &scrap);
    // If the copy was refused, for instance because the vectors differ in length, this test ends
    // the work before inDatabases[0] is read. The first kind's data must be present too, not just
    // the envelope.
    if (done && scrap.IsDataAvailable(inKinds[0])) {
        V8ZDatabase* host = inDatabases[0] != nullptr ? inDatabases[0] : (sHost != nullptr ? sHost : mover_Host());
        done = DoPasteObjects(host, &scrap, inParent);
    } else {
        done = false;
    }
    // Both flags are set back to true whatever the outcome, so no return may be added between
    // switching them off and this point.
    sShowDependencies = true;
    sCopyDependencies = true;
    return done;
}

// ---------------------------------------------------------------------------
// Log

bool VDBMover::OpenLog(V8ZDatabase* inDatabase)
{
    // A log still open is closed first, so reopening cannot lose a file handle. On any failure
    // below sLogFile stays null, which the writers test.
    CloseLog();
    VFile* structure = inDatabase != nullptr ? inDatabase->GetStructureFile() : nullptr;
    if (structure == nullptr)
        return false;
    VString folder;
    GetLogFolder(structure, nullptr, false, true, folder);
    if (folder.IsEmpty())
        return false;
    VFolder logs{VFilePath(folder)};
    if (!logs.Exists() && logs.CreateRecursive() != VE_OK)
        return false;
    VFilePath path(folder);
    path.ToSubFile(VString("DBMoverLog.txt"));
    // Append mode keeps earlier entries; each opening adds a header of its own, so one transfer
    // may leave several in the file.
    sLogFile = std::fopen(path.GetPath().ToStdString().c_str(), "a");
    if (sLogFile == nullptr)
        return false;
    VString name;
    inDatabase->GetName(name, false);
    std::string header = "\n----------\n\nDatabase: " + name.ToStdString() +
                         "\nPath\t: " + structure->GetPath().GetPath().ToStdString() +
                         "\nDate\t: " + FormatRFC822(VTime::Now()) + "\n\n";
    std::fputs(header.c_str(), sLogFile);
    return true;
}

void VDBMover::CloseLog()
{
    if (sLogFile != nullptr)
        std::fclose(sLogFile);
    sLogFile = nullptr;
}

bool VDBMover::LogAction(const V8ZObject& inObject, int32_t inOldID, const VString* inOldName)
{
    // Returns false both when no log is open and when the target's own object was used, since then
    // nothing was changed that is worth a line.
    if (sLogFile == nullptr || int32_t(inObject.GetActionType()) == mover_action::kUseExisting)
        return false;
    VString action;
    inObject.GetActionTypeName(action);
    std::string entry = "\t* Object: " + inObject.GetName().ToStdString() +
                        " Kind : " + inObject.GetKindName().ToStdString() + " ActionType : " + action.ToStdString() +
                        "\n";
    // An old ID of 0 means none was known and adds no line. An object copied as 12 and saved as 40
    // gives "ID is: 40 - was: 12".
    if (inOldID != 0 && inOldID != inObject.GetID())
        entry += "\t\tObject ID changed - ID is: " + std::to_string(inObject.GetID()) +
                 " - was: " + std::to_string(inOldID) + "\n";
    if (inOldName != nullptr && !inOldName->IsEmpty() && *inOldName != inObject.GetName())
        entry += "\t\tObject has been renamed - Name is: " + inObject.GetName().ToStdString() +
                 " - was: " + inOldName->ToStdString() + "\n";
    return std::fputs(entry.c_str(), sLogFile) >= 0;
}

}   // namespace ovak
