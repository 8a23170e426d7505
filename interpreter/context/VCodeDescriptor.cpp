// The code descriptors: their labels and editor titles, validation (names
// resolved from IDs once), matching, and their stream and JSON forms. The
// database answers the lookups (method IDs and names, forms, tables,
// rights) through the calls every database object installs; the method
// files and the localized names come through the calls that the
// repositories and the localization managers install.
#include "interpreter/context/VCodeDescriptor.h"

#include <atomic>
#include <new>
#include <vector>

#include "project/VMethodPath.h"
#include "language/streams/TokenStreams.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// The database's answers; the empty table while no database exists.
const VCodeDescDatabaseCalls sNoDatabase;
std::atomic<const VCodeDescDatabaseCalls*> sDatabaseCalls{nullptr};

// The result is a reference to a real table even before installation, so callers only need to test
// the single entry they are about to use.
const VCodeDescDatabaseCalls& vcd_DB()
{
    const VCodeDescDatabaseCalls* calls = sDatabaseCalls.load();
    return calls != nullptr ? *calls : sNoDatabase;
}

V8ZDatabase* vcd_Host()
{
    const auto host = vcd_DB().fHostDatabase;
    return host != nullptr ? host() : nullptr;
}

// The ID comes back empty for a null database or when the call is not installed, and WriteToStream
// then writes that empty ID.
void vcd_GetID(const V8ZDatabase* inDatabase, VString& outID)
{
    outID.Clear();
    if (inDatabase != nullptr && vcd_DB().fGetID != nullptr)
        vcd_DB().fGetID(inDatabase, outID);
}

// The object kind of project methods in the database's rights.
constexpr uint32_t kCodeDesc_MethodObjectKind = ('C' << 24) | ('C' << 16) | ('8' << 8) | 'Z';

// The order is part of the saved format: streams and JSON store the kind number, and kind n finds
// its key at index n - 1. Kind 1 is OnStartup and kind 18 is OnMobileAppAction. A new key belongs
// at the end, since inserting one would shift the names of the kinds after it.
const char* const sDatabaseMethodNameKeys[] = {
    "DatabaseMethodName_OnStartup",
    "DatabaseMethodName_OnServerStartup",
    "DatabaseMethodName_OnExit",
    "DatabaseMethodName_OnServerShutdown",
    "DatabaseMethodName_OnServerOpenConnection",
    "DatabaseMethodName_OnWebConnection",
    "DatabaseMethodName_OnServerCloseConnection",
    "DatabaseMethodName_OnWebAuthentication",
    "DatabaseMethodName_OnBackupStartup",
    "DatabaseMethodName_OnBackupShutdown",
    "DatabaseMethodName_OnDrop",
    "DatabaseMethodName_OnSQLAuthentication",
    "DatabaseMethodName_OnWebSessionClose",
    "DatabaseMethodName_OnSystemEvents",
    "DatabaseMethodName_OnHostDatabaseEvent",
    "DatabaseMethodName_OnRESTAuthentication",
    "DatabaseMethodName_OnMobileAppAuthentication",
    "DatabaseMethodName_OnMobileAppAction",
};
// Taken from the array's size, so the range check in GetDatabaseMethodName follows when a key is
// added.
constexpr int16_t kCodeDesc_DatabaseMethodCount =
    int16_t(sizeof(sDatabaseMethodNameKeys) / sizeof(sDatabaseMethodNameKeys[0]));

// Installed by the repositories and managers when they are made, read by
// any task.
std::atomic<VFile* (*)(VFileMethodRepository*, int32_t)> sRetainMethodFile{nullptr};
std::atomic<int32_t (*)(VFileMethodRepository*, const VFile*)> sGetMethodID{nullptr};
std::atomic<bool (*)(const V8ZLocalizationManager*, int, int, VString&)> sLocalizeStrSharpCode{nullptr};
std::atomic<bool (*)(const V8ZLocalizationManager*, const VString&, VString&)> sLocalizeStringWithKey{nullptr};

// Falls back to the host's manager when the given database has none. Passing null goes straight to
// the host, which is how GetDatabaseMethodName asks for its names.
V8ZLocalizationManager* vcd_LocalizationManager(V8ZDatabase* inDatabase)
{
    const VCodeDescDatabaseCalls& db = vcd_DB();
    if (db.fLocalizationManager == nullptr)
        return nullptr;   // no database: no manager
    V8ZLocalizationManager* manager = inDatabase != nullptr ? db.fLocalizationManager(inDatabase) : nullptr;
    if (manager == nullptr && vcd_Host() != nullptr)
        manager = db.fLocalizationManager(vcd_Host());
    return manager;
}

// The database whose ID is given: the given one, the host database or one
// of the host's components; null when none has it.
V8ZDatabase* vcd_DatabaseFromID(V8ZDatabase* inDatabase, const VString& inID)
{
    // The order decides which database wins if two carry the same ID: the given one, then the
    // host, then the components. The given database may be null, or be the host again; a null is
    // skipped below and a repeat is merely compared twice.
    std::vector<V8ZDatabase*> candidates{inDatabase, vcd_Host()};
    if (V8ZDatabase* host = vcd_Host()) {
        std::vector<V8ZDatabase*> components;
        vcd_DB().fGetComponents(host, components);
        candidates.insert(candidates.end(), components.begin(), components.end());
    }
    for (V8ZDatabase* db : candidates) {
        if (db == nullptr)
            continue;
        VString id;
        vcd_GetID(db, id);
        if (id.EqualToStringRaw(inID))
            return db;
    }
    return nullptr;
}

// A null table is passed on as it is: descriptors of project forms have no table and still need
// their form list.
VFormList* vcd_FormList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    if (inDatabase == nullptr)
        return nullptr;
    return vcd_DB().fFormList(inDatabase, inTable);
}

// The structure of the descriptor's database as field references see it:
// table references of a component resolve in the component, not the host.
class VDatabaseFieldReferenceStructure : public VFieldReferenceStructure {
public:
    explicit VDatabaseFieldReferenceStructure(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    short GetLastTableNo() const override { return vcd_DB().fLastTableNo(fDatabase); }
    VDB8ZTableProxy* GetTable(short inTable) const override { return vcd_DB().fCheckedTable(fDatabase, inTable); }
    short GetTableNo(VDB8ZTableProxy* inTable) const override { return vcd_DB().fTableNo(inTable); }
    // This and GetMaster start from a table object that is already resolved, not from a table
    // number, so the host structure can answer them.
    VDB8ZTableProxy* GetSubTable(VDB8ZTableProxy* inTable, short inField) const override
    {
        return GetHostFieldReferenceStructure().GetSubTable(inTable, inField);
    }
    VDB8ZTableProxy* GetMaster(VDB8ZTableProxy* inTable, short* outField) const override
    {
        return GetHostFieldReferenceStructure().GetMaster(inTable, outField);
    }

private:
    // Borrowed, not retained. The structure lives on the stack of vcd_ReadTable for the length of
    // one read.
    V8ZDatabase* fDatabase;
};

// A table reference read from a stream, resolved in the descriptor's
// database (the host database when none is given).
VError vcd_ReadTable(VStream* ioStream, int32_t inVersion, V8ZDatabase* inDatabase, VDB8ZTableProxy** outTable)
{
    // The stored reference has room for a field. The descriptors write 0 there, so the value read
    // is dropped.
    short field = 0;
    VDB8ZTableProxy* table = nullptr;
    VError err;
    if (inDatabase != nullptr && inDatabase != vcd_Host()) {
        VDatabaseFieldReferenceStructure structure(inDatabase);
        err = wReadCritFromStream(ioStream, inVersion, &table, &field, &structure);
    } else {
        err = wReadCritFromStream(ioStream, inVersion, &table, &field);
    }
    // On failure outTable is left alone, which is why the callers set their table to null before
    // reading.
    if (err != VE_OK)
        return err;
    *outTable = table;
    return VE_OK;
}

void vcd_TableName(VDB8ZTableProxy* inTable, VString& outName)
{
    outName.Clear();
    if (vcd_DB().fTableName != nullptr)
        vcd_DB().fTableName(inTable, outName);
}

// Set once by the layer that opens projects, read by any task.
std::atomic<VCodeDescMethodFilesHook> sMethodFilesHook{nullptr};

// Null means that no method files are reachable, either because no hook is set or because there is
// no database. Saving then omits the path, and loading a path gives method ID 0.
VFileMethodRepository* vcd_MethodFiles(V8ZDatabase* inDatabase)
{
    VCodeDescMethodFilesHook hook = sMethodFilesHook.load();
    return hook != nullptr && inDatabase != nullptr ? hook(inDatabase) : nullptr;
}

// "methodPath": the path of the method file of a form or form object
// method, when the database's method files know it.
void vcd_SaveMethodPath(V8ZDatabase* inDatabase, int32_t inMethodID, VJSONObject& ioObject)
{
    VFileMethodRepository* files = vcd_MethodFiles(inDatabase);
    // Loaded once into a local, so the null test and the call below use the same pointer even if
    // another task installs calls in between.
    auto retainFile = sRetainMethodFile.load();
    if (files == nullptr || inMethodID == 0 || retainFile == nullptr)
        return;
    // The false makes the smart pointer take over the reference that the call already retained,
    // instead of adding a second one that nobody would release.
    VRefPtr<VFile> file(retainFile(files, inMethodID), false);
    // When no file is found the key is left out, and vcd_LoadMethodPath then keeps the ID it was
    // given.
    if (file)
        (void)ioObject.SetProperty(VString("methodPath"), VJSONValue(file->GetPath().GetPath()));
}

// The method ID of the file that "methodPath" names, resolved through the
// database's file systems (a full path is taken as it stands); ioMethodID is
// left as it is when there is no such key.
void vcd_LoadMethodPath(V8ZDatabase* inDatabase, const VJSONObject& inObject, int32_t& ioMethodID)
{
    VString path;
    if (!inObject.GetPropertyAsString(VString("methodPath"), path))
        return;
    // Once the key exists, the old ID no longer counts. Any failure from here on, such as an empty
    // path or a file that cannot be found, leaves 0.
    ioMethodID = 0;
    VFileMethodRepository* files = vcd_MethodFiles(inDatabase);
    VFileSystemNamespace* roots = inDatabase != nullptr ? vcd_DB().fFileSystemNamespace(inDatabase) : nullptr;
    auto methodID = sGetMethodID.load();
    if (files == nullptr || roots == nullptr || path.IsEmpty() || methodID == nullptr)
        return;
    VRefPtr<VFile> file(roots->RetainFile(path, nullptr, FSN_LookInParents | FSN_AllowFullPaths), false);
    if (file)
        ioMethodID = methodID(files, file.Get());
}

}   // namespace

// ---------------------------------------------------------------------------
// VCodeDescriptor

bool VCodeDescriptor::IsEditionAllowed() const
{
    // Without a database the answer is no, and the rights call is not made.
    return fDatabase != nullptr && vcd_DB().fIsObjectEditable(fDatabase, kCodeDesc_MethodObjectKind, fMethodID);
}

// Writes the method ID, the kind and the database's ID, in that order. Subclasses append their own
// fields after these, so ReadFromStream has to consume exactly the same sequence before a subclass
// reads on.
VError VCodeDescriptor::WriteToStream(VStream* ioStream) const
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    VString id;
    vcd_GetID(fDatabase, id);
    VError err = ioStream->PutLong(fMethodID);
    if (err == VE_OK)
        err = ioStream->PutWord(fKind);
    if (err == VE_OK)
        err = id.WriteToStream(ioStream);
    return err;
}

// Everything is read into locals first, so a short or mismatched stream leaves the base fields as
// they were.
VError VCodeDescriptor::ReadFromStream(VStream* ioStream, int32_t)
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    int32_t methodID = 0;
    int16_t kind = 0;
    VString id;
    VError err = ioStream->Get(&methodID);
    if (err == VE_OK)
        err = ioStream->Get(&kind);
    if (err == VE_OK)
        err = id.ReadFromStream(ioStream);
    if (err != VE_OK)
        return err;
    // The kind fixes the class: another kind here means the bytes do not
    // belong to this descriptor.
    if (kind != fKind)
        return VE_STREAM_BAD_DATA;
    fMethodID = methodID;
    // The database held so far is the first candidate; a descriptor fresh from NewCodeDesc has
    // none, so the host and its components are searched. An unknown ID is no read error: fDatabase
    // becomes null, and validation of a project or form method then fails.
    fDatabase = vcd_DatabaseFromID(fDatabase, id);
    return VE_OK;
}

// The answer for kinds that do not override it: no path, and an output cleared of any earlier
// content.
bool VCodeDescriptor::GetMethodPath(VMethodPath& outPath)
{
    outPath.Clear();
    return false;
}

// Storing null switches the hook off again, since vcd_MethodFiles tests for it on each call.
void SetCodeDescMethodFilesHook(VCodeDescMethodFilesHook inHook) { sMethodFilesHook.store(inHook); }

// Only the pointer is kept, so the table must outlive its installation. The other setters copy
// their function pointers, and their argument may be a temporary.
void SetCodeDescDatabaseCalls(const VCodeDescDatabaseCalls* inCalls) { sDatabaseCalls.store(inCalls); }

// The two pointers are stored one after the other, not as a unit. That is enough because saving a
// path uses only the first and loading one only the second.
void SetCodeDescMethodFileCalls(const VCodeDescMethodFileCalls& inCalls)
{
    sRetainMethodFile.store(inCalls.fRetainMethodFile);
    sGetMethodID.store(inCalls.fGetMethodID);
}

void SetCodeDescLocalizationCalls(const VCodeDescLocalizationCalls& inCalls)
{
    sLocalizeStrSharpCode.store(inCalls.fLocalizeStrSharpCode);
    sLocalizeStringWithKey.store(inCalls.fLocalizeStringWithKey);
}

// Stricter than DoMatch, which goes by names, tables or kinds. Two project methods of the same
// name in the host and in a component match, but they are not equal, because their databases
// differ.
bool VCodeDescriptor::IsEqual(VCodeDescriptor* inOther)
{
    if (inOther == nullptr)
        return false;
    // Validation only resolves names; equality is on the IDs.
    (void)Validate();
    (void)inOther->Validate();
    return fKind == inOther->fKind && fMethodID == inOther->fMethodID && fDatabase == inOther->fDatabase;
}

// Also true when the descriptor has no database and there is no host, as both sides are then null.
bool VCodeDescriptor::_IsHostDatabase() const { return fDatabase == vcd_Host(); }

// Clears outText before anything else, so a caller must fetch the localized part first and append
// the name afterwards. Without a manager or an installed call the text stays empty, and a title is
// then just the name.
void VCodeDescriptor::_GetLocalizedString(int inList, int inIndex, VString& outText) const
{
    outText.Clear();
    auto localize = sLocalizeStrSharpCode.load();
    if (V8ZLocalizationManager* manager = vcd_LocalizationManager(fDatabase); manager != nullptr && localize)
        (void)localize(manager, inList, inIndex, outText);
}

// Writes the keys common to all kinds, then lets DoSaveToJSON add those of the subclass. The
// result covers only the "type" and "database" keys, since DoSaveToJSON reports nothing back.
bool VCodeDescriptor::SaveToJSON(VJSONValue& outValue)
{
    VRefPtr<VJSONObject> object(new (std::nothrow) VJSONObject, false);
    if (!object) {
        outValue = VJSONValue();
        return false;
    }
    bool ok = object->SetProperty(VString("type"), VJSONValue(double(fKind)));
    // The host's ID is not written. A value without "database" is read back in whatever database
    // is passed to CreateFromJSON.
    if (fDatabase != nullptr && !_IsHostDatabase()) {
        VString id;
        vcd_GetID(fDatabase, id);
        // The call stands before "&& ok" so that the property is still set when the previous one
        // failed.
        ok = object->SetProperty(VString("database"), VJSONValue(id)) && ok;
    }
    DoSaveToJSON(*object);
    outValue = VJSONValue(object.Get());
    return ok;
}

VCodeDescriptor* VCodeDescriptor::CreateFromJSON(V8ZDatabase* inDatabase, const VJSONValue& inValue)
{
    VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return nullptr;
    V8ZDatabase* database = inDatabase;
    VString id;
    // A "database" key overrides inDatabase even when its ID is unknown. The database is then null
    // and the load fails below, instead of resolving the names in the wrong database.
    if (object->GetPropertyAsString(VString("database"), id))
        database = vcd_DatabaseFromID(inDatabase, id);
    int16_t kind = 0;
    if (!object->GetPropertyAsNumber(VString("type"), kind) || database == nullptr)
        return nullptr;
    VCodeDescriptor* desc = NewCodeDesc(kind);
    if (desc == nullptr)
        return nullptr;
    // Must come before DoLoadFromJSON, which looks up tables, forms and method IDs through
    // fDatabase.
    desc->fDatabase = database;
    desc->DoLoadFromJSON(*object);
    return desc;
}

// ---------------------------------------------------------------------------
// Construction and the stream form of whole descriptors

VCodeDescriptor* NewCodeDesc(int16_t inKind)
{
    // Makes blank descriptors for ReadFromStream or DoLoadFromJSON to fill. The tags parser has no
    // case here, so its kind gives null just as an unknown kind or a failed allocation does.
    switch (inKind) {
        case eCodeType_ProjectMethod:
            return new (std::nothrow) VProjectMethodDesc(nullptr, 0);
        case eCodeType_FormObjectMethod:
            return new (std::nothrow) VFormObjectMethodDesc(nullptr, nullptr, 0, 0, VString(), VString(), VString());
        case eCodeType_FormMethod:
            return new (std::nothrow) VFormMethodDesc(nullptr, nullptr, 0, 0, VString());
        case eCodeType_DatabaseMethod:
            return new (std::nothrow) VDatabaseMethodDesc(nullptr, 0);
        case eCodeType_Trigger:
            return new (std::nothrow) VTriggerMethodDesc(nullptr);
        default:
            return nullptr;
    }
}

VError WriteCodeDescToStream(VStream* ioStream, VCodeDescriptor* inDescriptor)
{
    if (ioStream == nullptr || inDescriptor == nullptr)
        return VE_INVALID_PARAMETER;
    // The kind goes ahead of the body because the reader must pick a class before it can call
    // ReadFromStream. The body holds the kind a second time, and the base class checks that copy.
    VError err = ioStream->PutWord(inDescriptor->GetKind());
    if (err == VE_OK)
        err = inDescriptor->WriteToStream(ioStream);
    return err;
}

VError ReadCodeDescFromStream(VStream* ioStream, int32_t inVersion, VCodeDescriptor** outResult)
{
    if (outResult == nullptr)
        return VE_INVALID_PARAMETER;
    *outResult = nullptr;
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    int16_t kind = 0;
    // This first copy of the kind only selects the class. The fields proper, starting with the
    // method ID, follow it.
    VError err = ioStream->Get(&kind);
    if (err != VE_OK)
        return err;
    VCodeDescriptor* desc = NewCodeDesc(kind);
    if (desc == nullptr) {
        // The tags parser's code is written without a form of its own;
        // any other kind is not one of ours.
        if (kind == eCodeType_TagParser)
            return ioStream->GetLastError();
        return VE_STREAM_BAD_DATA;
    }
    err = desc->ReadFromStream(ioStream, inVersion);
    if (err != VE_OK) {
        // Drops the only reference to the partly read descriptor; the caller's result stays null.
        desc->Release();
        return err;
    }
    *outResult = desc;
    return VE_OK;
}

// ---------------------------------------------------------------------------
// VProjectMethodDesc

VProjectMethodDesc::VProjectMethodDesc(V8ZDatabase* inDatabase, int32_t inMethodID)
    : VCodeDescriptor(eCodeType_ProjectMethod, inDatabase, inMethodID), fNameKnown(false)
{}

// The name is taken as given and marked as known, so Validate does not ask the database for it.
VProjectMethodDesc::VProjectMethodDesc(V8ZDatabase* inDatabase, const VString& inName, int32_t inMethodID)
    : VCodeDescriptor(eCodeType_ProjectMethod, inDatabase, inMethodID), fMethodName(inName), fNameKnown(true)
{}

// Needs a database even when the name is known. A failed lookup leaves fNameKnown false, so the
// next call tries again. The method info comes retained and is released once its name has been
// copied.
bool VProjectMethodDesc::Validate()
{
    if (fDatabase == nullptr)
        return false;
    if (fNameKnown)
        return true;
    VMethodInfo* info = vcd_DB().fRetainMethodInfo(fDatabase, fMethodID);
    if (info == nullptr)
        return false;
    info->GetName(fMethodName);
    info->Release();
    fNameKnown = true;
    return true;
}

void VProjectMethodDesc::GetMethodName(VString& outName)
{
    (void)Validate();
    outName = fMethodName;
}

// Does not go through Validate: a name looked up here goes to the caller only, and neither
// fMethodName nor fNameKnown changes.
void VProjectMethodDesc::GetLabelString(VString& outText, bool)
{
    outText.Clear();
    if (!fMethodName.IsEmpty()) {
        outText = fMethodName;
        return;
    }
    if (fDatabase == nullptr)
        return;
    if (VMethodInfo* info = vcd_DB().fRetainMethodInfo(fDatabase, fMethodID)) {
        info->GetName(outText);
        info->Release();
    }
}

bool VProjectMethodDesc::GetMethodPath(VMethodPath& outPath)
{
    outPath.Clear();
    (void)Validate();
    // The name decides, not the result of Validate, so a descriptor built with a name has a path
    // even without a database.
    if (fMethodName.IsEmpty())
        return false;
    outPath.InitFromProjectMethod(fMethodName);
    return true;
}

// Goes by the label alone: a method called Compiler_Web counts, whatever its code contains.
bool VProjectMethodDesc::IsCompilerMethod()
{
    VString label;
    GetLabelString(label, false);
    return label.BeginsWith(VString("Compiler_"), true);
}

void VProjectMethodDesc::GetEditorWindowTitle(VString& outText)
{
    outText.Clear();
    if (!Validate())
        return;
    // The method may have been renamed since the name was resolved.
    if (fMethodID != 0) {
        // If the database no longer knows the ID, the name resolved earlier stays in the title. A
        // descriptor without an ID skips the lookup and keeps the name it was given.
        if (VMethodInfo* info = vcd_DB().fRetainMethodInfo(fDatabase, fMethodID)) {
            info->GetName(fMethodName);
            info->Release();
        }
    }
    _GetLocalizedString(36, 5, outText);
    outText.AppendString(fMethodName);
}

VError VProjectMethodDesc::ReadFromStream(VStream* ioStream, int32_t inVersion)
{
    VError err = VCodeDescriptor::ReadFromStream(ioStream, inVersion);
    // The name is not in the stream. It is dropped even after a failed read, so that Validate
    // resolves it again from whichever ID the descriptor now holds.
    fMethodName.Clear();
    fNameKnown = false;
    return err;
}

// Both names have to resolve. The databases are not compared, so a method matches its namesake in
// another database.
bool VProjectMethodDesc::DoMatch(VCodeDescriptor* inOther)
{
    auto* other = dynamic_cast<VProjectMethodDesc*>(inOther);
    if (other == nullptr)
        return false;
    return Validate() && other->Validate() && fMethodName == other->fMethodName;
}

void VProjectMethodDesc::DoLoadFromJSON(const VJSONObject& inObject)
{
    (void)inObject.GetPropertyAsString(VString("methodName"), fMethodName);
    // The JSON holds the name and not the ID, so the ID is looked up in the current database. A
    // result of 0 or less is stored as 0 and leaves fNameKnown false, while the loaded name stays
    // in fMethodName and still serves as the label.
    int32_t id = fDatabase != nullptr ? vcd_DB().fMethodIDFromName(fDatabase, fMethodName) : 0;
    fMethodID = id > 0 ? id : 0;
    fNameKnown = fMethodID != 0;
}

void VProjectMethodDesc::DoSaveToJSON(VJSONObject& ioObject)
{
    (void)Validate();
    (void)ioObject.SetProperty(VString("methodName"), VJSONValue(fMethodName));
}

// ---------------------------------------------------------------------------
// VFormMethodDesc

VFormMethodDesc::VFormMethodDesc(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inMethodID,
                                 int32_t inFormID, const VString& inFormName)
    : VFormMethodDesc(eCodeType_FormMethod, inDatabase, inTable, inMethodID, inFormID, inFormName)
{}

// Shared with VFormObjectMethodDesc, which passes its own kind. A form name given here is trusted,
// hence fValidated starts true; only a stream read sets it back to false.
VFormMethodDesc::VFormMethodDesc(int16_t inKind, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inMethodID,
                                 int32_t inFormID, const VString& inFormName)
    : VCodeDescriptor(inKind, inDatabase, inMethodID), fTable(inTable), fFormID(inFormID), fFormName(inFormName),
      fValidated(true)
{}

bool VFormMethodDesc::Validate()
{
    if (fDatabase == nullptr)
        return false;
    if (fValidated)
        return true;
    // With ID 0 there is nothing to look the name up by.
    if (fFormID == 0)
        return false;
    VFormList* list = vcd_FormList(fDatabase, fTable);
    // Resolved into a local, so a failed lookup changes neither fFormName nor fValidated and a
    // later call can try again.
    VString name;
    if (list == nullptr || !vcd_DB().fFormNameFromID(list, fFormID, name))
        return false;
    fFormName = name;
    fValidated = true;
    return true;
}

// Returns the name as held, without resolving it. After a stream read it is empty until Validate
// has run.
void VFormMethodDesc::GetLabelString(VString& outText, bool) { outText = fFormName; }

bool VFormMethodDesc::GetMethodPath(VMethodPath& outPath)
{
    outPath.Clear();
    if (!Validate() || fFormName.IsEmpty())
        return false;
    // A form without a table is a project form and takes the other kind of path.
    if (fTable != nullptr) {
        VString table;
        vcd_TableName(fTable, table);
        outPath.InitFromTableFormMethod(table, fFormName);
    } else {
        outPath.InitFromProjectFormMethod(fFormName);
    }
    return true;
}

// A table form shows as table and form, for example Invoices.Input; a project form shows its name
// alone.
void VFormMethodDesc::GetEditorWindowTitle(VString& outText)
{
    outText.Clear();
    if (!Validate())
        return;
    if (fTable != nullptr) {
        vcd_TableName(fTable, outText);
        outText.AppendChar('.');
    }
    outText.AppendString(fFormName);
}

// The base call also rejects a null stream, so the stream is used below only after VE_OK. The form
// goes out as its ID without the name, which the reader resolves later through Validate.
VError VFormMethodDesc::WriteToStream(VStream* ioStream) const
{
    VError err = VCodeDescriptor::WriteToStream(ioStream);
    if (err == VE_OK)
        err = wWriteCritToStream(ioStream, fTable, 0);
    if (err == VE_OK)
        err = ioStream->PutLong(fFormID);
    return err;
}

VError VFormMethodDesc::ReadFromStream(VStream* ioStream, int32_t inVersion)
{
    // Reset before reading, so that a read that fails midway cannot leave the old table or form
    // name beside new IDs.
    fValidated = false;
    fTable = nullptr;
    fFormName.Clear();
    VError err = VCodeDescriptor::ReadFromStream(ioStream, inVersion);
    // Has to follow the base read, which sets the database that the table reference is resolved
    // in.
    if (err == VE_OK)
        err = vcd_ReadTable(ioStream, inVersion, fDatabase, &fTable);
    int32_t formID = 0;
    if (err == VE_OK)
        err = ioStream->Get(&formID);
    if (err == VE_OK)
        fFormID = formID;
    return err;
}

bool VFormMethodDesc::DoMatch(VCodeDescriptor* inOther)
{
    auto* other = dynamic_cast<VFormMethodDesc*>(inOther);
    // The cast also accepts a VFormObjectMethodDesc, since that class derives from this one.
    // Comparing the kinds keeps a form's method from matching the method of an object on it.
    if (other == nullptr || other->fKind != fKind)
        return false;
    return Validate() && other->Validate() && fTable == other->fTable && fFormName == other->fFormName;
}

void VFormMethodDesc::DoLoadFromJSON(const VJSONObject& inObject)
{
    int16_t tableNo = 0;
    (void)inObject.GetPropertyAsNumber(VString("table"), tableNo);
    // A missing, zero or negative number means a project form. The table must be settled before
    // the form list is fetched, because the list depends on it.
    fTable = tableNo > 0 ? vcd_DB().fDatabaseTable(fDatabase, tableNo) : nullptr;
    (void)inObject.GetPropertyAsString(VString("formName"), fFormName);
    VFormList* list = vcd_FormList(fDatabase, fTable);
    fFormID = list != nullptr ? vcd_DB().fFormIDFromName(list, fFormName) : 0;
    // The name came from the JSON itself, so there is nothing left to resolve, even when no form
    // of that name was found and fFormID is 0.
    fValidated = true;
    // A form object descriptor reads its object name first.
    if (fKind == eCodeType_FormMethod)
        vcd_LoadMethodPath(fDatabase, inObject, fMethodID);
}

void VFormMethodDesc::DoSaveToJSON(VJSONObject& ioObject)
{
    // Left out for a project form; on loading, the missing key gives a null table again.
    if (fTable != nullptr)
        (void)ioObject.SetProperty(VString("table"), VJSONValue(double(vcd_DB().fProxyTableNo(fTable))));
    (void)ioObject.SetProperty(VString("formName"), VJSONValue(fFormName));
    // For a form object descriptor the base must not write the path, as the subclass writes it
    // after the object name.
    if (fKind == eCodeType_FormMethod)
        vcd_SaveMethodPath(fDatabase, fMethodID, ioObject);
}

// ---------------------------------------------------------------------------
// VFormObjectMethodDesc

VFormObjectMethodDesc::VFormObjectMethodDesc(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID,
                                             int32_t inMethodID, const VString& inFormName, const VString& inObjectName,
                                             const VString& inScriptName)
    : VFormMethodDesc(eCodeType_FormObjectMethod, inDatabase, inTable, inMethodID, inFormID, inFormName),
      fObjectName(inObjectName), fScriptName(inScriptName)
{}

void VFormObjectMethodDesc::_GetLabel(const VString& inSecondPart, bool inDecorated, VString& outText)
{
    (void)Validate();
    outText = fFormName;
    outText.AppendChar('.');
    outText.AppendString(inSecondPart);
    if (!inDecorated || fDatabase == nullptr || _IsHostDatabase())
        return;
    VString name;
    vcd_DB().fGetName(fDatabase, name);
    outText.AppendString(VString(" ("));
    outText.AppendString(name);
    outText.AppendChar(')');
}

void VFormObjectMethodDesc::GetLabelString(VString& outText, bool inDecorated)
{
    _GetLabel(fObjectName, inDecorated, outText);
}

// Uses the script name in place of the object name. Neither the stream nor the JSON form carries
// fScriptName, so a descriptor rebuilt from one of them has none to show here.
void VFormObjectMethodDesc::GetLabelStringUsingVariableName(VString& outText)
{
    _GetLabel(fScriptName, false, outText);
}

void VFormObjectMethodDesc::GetEditorWindowTitle(VString& outText)
{
    VString label;
    // Decorated, so the title of a component's method also names the component.
    GetLabelString(label, true);
    _GetLocalizedString(36, 9, outText);
    outText.AppendString(label);
}

// The object name comes after all the form fields, and ReadFromStream takes it from the same
// place.
VError VFormObjectMethodDesc::WriteToStream(VStream* ioStream) const
{
    VError err = VFormMethodDesc::WriteToStream(ioStream);
    if (err == VE_OK)
        err = fObjectName.WriteToStream(ioStream);
    return err;
}

VError VFormObjectMethodDesc::ReadFromStream(VStream* ioStream, int32_t inVersion)
{
    fObjectName.Clear();
    VError err = VFormMethodDesc::ReadFromStream(ioStream, inVersion);
    if (err == VE_OK)
        err = fObjectName.ReadFromStream(ioStream);
    return err;
}

// Unlike the form's version, this ignores whether validation succeeded and compares the names as
// they stand. The script name and the database play no part.
bool VFormObjectMethodDesc::DoMatch(VCodeDescriptor* inOther)
{
    auto* other = dynamic_cast<VFormObjectMethodDesc*>(inOther);
    if (other == nullptr)
        return false;
    (void)Validate();
    (void)other->Validate();
    return fTable == other->fTable && fFormName == other->fFormName && fObjectName == other->fObjectName;
}

void VFormObjectMethodDesc::DoLoadFromJSON(const VJSONObject& inObject)
{
    VFormMethodDesc::DoLoadFromJSON(inObject);
    (void)inObject.GetPropertyAsString(VString("objectName"), fObjectName);
    // Last, because fMethodID is replaced only when the JSON has a "methodPath" key, and set to 0
    // if that path leads to no file.
    vcd_LoadMethodPath(fDatabase, inObject, fMethodID);
}

void VFormObjectMethodDesc::DoSaveToJSON(VJSONObject& ioObject)
{
    VFormMethodDesc::DoSaveToJSON(ioObject);
    (void)ioObject.SetProperty(VString("objectName"), VJSONValue(fObjectName));
    vcd_SaveMethodPath(fDatabase, fMethodID, ioObject);
}

bool VFormObjectMethodDesc::GetMethodPath(VMethodPath& outPath)
{
    outPath.Clear();
    // Only the form name has to be present; the object name is passed on as it is.
    if (!Validate() || fFormName.IsEmpty())
        return false;
    if (fTable != nullptr) {
        VString table;
        vcd_TableName(fTable, table);
        outPath.InitFromTableFormObjectMethod(table, fFormName, fObjectName);
    } else {
        outPath.InitFromProjectFormObjectMethod(fFormName, fObjectName);
    }
    return true;
}

// ---------------------------------------------------------------------------
// VDatabaseMethodDesc

VDatabaseMethodDesc::VDatabaseMethodDesc(V8ZDatabase* inDatabase, int16_t inDatabaseMethodKind)
    : VCodeDescriptor(eCodeType_DatabaseMethod, inDatabase,
                      inDatabase != nullptr ? vcd_DB().fDatabaseMethodID(inDatabase, inDatabaseMethodKind) : 0),
      fDatabaseMethodKind(inDatabaseMethodKind)
{}

void VDatabaseMethodDesc::GetDatabaseMethodName(int16_t inKind, VString& ioName)
{
    // An invalid kind, such as 0 or 19, returns before the Clear and leaves ioName untouched.
    // Callers that want an empty text in that case clear it first, as GetLabelString does.
    if (inKind < 1 || inKind > kCodeDesc_DatabaseMethodCount)
        return;
    ioName.Clear();
    auto localize = sLocalizeStringWithKey.load();
    if (V8ZLocalizationManager* manager = vcd_LocalizationManager(nullptr); manager != nullptr && localize)
        (void)localize(manager, VString(sDatabaseMethodNameKeys[inKind - 1]), ioName);
    // Without a localized name (no string lists, or none for that key):
    // the method's own name, as its file and the call chain give it.
    if (ioName.IsEmpty())
        (void)VMethodPath::GetDatabaseMethodPathName(inKind, ioName);
}

void VDatabaseMethodDesc::GetLabelString(VString& outText, bool)
{
    outText.Clear();
    GetDatabaseMethodName(fDatabaseMethodKind, outText);
}

void VDatabaseMethodDesc::GetEditorWindowTitle(VString& outText) { GetLabelString(outText, false); }

// Built from the unlocalized name, so the path does not change with the interface language.
// Neither a database nor a method ID is needed.
bool VDatabaseMethodDesc::GetMethodPath(VMethodPath& outPath)
{
    outPath.Clear();
    VString name;
    if (!VMethodPath::GetDatabaseMethodPathName(fDatabaseMethodKind, name))
        return false;
    outPath.InitFromDatabaseMethod(name);
    return true;
}

VError VDatabaseMethodDesc::WriteToStream(VStream* ioStream) const
{
    VError err = VCodeDescriptor::WriteToStream(ioStream);
    if (err == VE_OK)
        err = ioStream->PutWord(fDatabaseMethodKind);
    return err;
}

// The method ID is the one in the stream. The constructor and DoLoadFromJSON derive it from the
// kind instead. The kind passes through a local, so a failed read keeps the old one.
VError VDatabaseMethodDesc::ReadFromStream(VStream* ioStream, int32_t inVersion)
{
    VError err = VCodeDescriptor::ReadFromStream(ioStream, inVersion);
    int16_t kind = 0;
    if (err == VE_OK)
        err = ioStream->Get(&kind);
    if (err == VE_OK)
        fDatabaseMethodKind = kind;
    return err;
}

// The kind alone decides: the startup methods of two different databases match.
bool VDatabaseMethodDesc::DoMatch(VCodeDescriptor* inOther)
{
    auto* other = dynamic_cast<VDatabaseMethodDesc*>(inOther);
    return other != nullptr && fDatabaseMethodKind == other->fDatabaseMethodKind;
}

void VDatabaseMethodDesc::DoLoadFromJSON(const VJSONObject& inObject)
{
    (void)inObject.GetPropertyAsNumber(VString("databaseMethod"), fDatabaseMethodKind);
    // The ID is not saved. It is asked of the database that CreateFromJSON has set, once the kind
    // is known.
    fMethodID = vcd_DB().fDatabaseMethodID(fDatabase, fDatabaseMethodKind);
}

void VDatabaseMethodDesc::DoSaveToJSON(VJSONObject& ioObject)
{
    (void)ioObject.SetProperty(VString("databaseMethod"), VJSONValue(double(fDatabaseMethodKind)));
}

// ---------------------------------------------------------------------------
// VTriggerMethodDesc

VTriggerMethodDesc::VTriggerMethodDesc(VDB8ZTableProxy* inTable)
    : VCodeDescriptor(eCodeType_Trigger, inTable != nullptr ? vcd_DB().fTableDatabase(inTable) : nullptr, 0),
      fTable(inTable)
{
    // The database itself came from the table in the initializer, so a null table gives a
    // descriptor with no database and method ID 0.
    if (fDatabase != nullptr)
        fMethodID = vcd_DB().fTriggerMethodID(fDatabase, inTable);
}

void VTriggerMethodDesc::GetLabelString(VString& outText, bool)
{
    VString name;
    vcd_TableName(fTable, name);
    _GetLocalizedString(852, 52, outText);
    outText.AppendString(name);
}

// Only the table is needed, because a trigger is named after it.
bool VTriggerMethodDesc::GetMethodPath(VMethodPath& outPath)
{
    outPath.Clear();
    if (fTable == nullptr)
        return false;
    VString name;
    vcd_TableName(fTable, name);
    outPath.InitFromTriggerMethod(name);
    return true;
}

void VTriggerMethodDesc::GetEditorWindowTitle(VString& outText)
{
    VString name;
    vcd_TableName(fTable, name);
    _GetLocalizedString(36, 2, outText);
    outText.AppendString(name);
}

// The table follows the base fields, written as a reference with field 0.
VError VTriggerMethodDesc::WriteToStream(VStream* ioStream) const
{
    VError err = VCodeDescriptor::WriteToStream(ioStream);
    if (err == VE_OK)
        err = wWriteCritToStream(ioStream, fTable, 0);
    return err;
}

VError VTriggerMethodDesc::ReadFromStream(VStream* ioStream, int32_t inVersion)
{
    fTable = nullptr;
    VError err = VCodeDescriptor::ReadFromStream(ioStream, inVersion);
    // Reads the table in the database that the base call has just resolved, so the two reads
    // cannot be swapped.
    if (err == VE_OK)
        err = vcd_ReadTable(ioStream, inVersion, fDatabase, &fTable);
    return err;
}

// Comparing tables is enough, since a table already determines its database.
bool VTriggerMethodDesc::DoMatch(VCodeDescriptor* inOther)
{
    auto* other = dynamic_cast<VTriggerMethodDesc*>(inOther);
    return other != nullptr && fTable == other->fTable;
}

void VTriggerMethodDesc::DoLoadFromJSON(const VJSONObject& inObject)
{
    int16_t tableNo = 0;
    (void)inObject.GetPropertyAsNumber(VString("table"), tableNo);
    fTable = tableNo > 0 ? vcd_DB().fDatabaseTable(fDatabase, tableNo) : nullptr;
    // Looked up again from the table rather than saved, so the table has to be set first.
    fMethodID = vcd_DB().fTriggerMethodID(fDatabase, fTable);
}

// A missing table is written as 0, where a form descriptor omits the key; loading turns both into
// a null table.
void VTriggerMethodDesc::DoSaveToJSON(VJSONObject& ioObject)
{
    (void)ioObject.SetProperty(VString("table"),
                               VJSONValue(double(fTable != nullptr ? vcd_DB().fProxyTableNo(fTable) : 0)));
}

// ---------------------------------------------------------------------------
// VTagParserDesc

VTagParserDesc::VTagParserDesc(V8ZDatabase* inDatabase, int32_t inMethodID)
    : VCodeDescriptor(eCodeType_TagParser, inDatabase, inMethodID)
{}

// A fixed localized text: the method ID does not enter it, so the tags parser descriptors of one
// database share the same label.
void VTagParserDesc::GetLabelString(VString& outText, bool) { _GetLocalizedString(852, 50, outText); }

}   // namespace ovak
