// The object view of the database: the datastore of the host database (its
// own, its exposed one, and ones opened on a pair of files and shared by
// identifier), entity selections made from a table's current selection and
// installed back as one, and the REST helpers (the
// marker object that asks the REST layer to return a table's selection, and
// the splitting of a URL into its path segments and query parameters), and
// the data keys: made from a pass phrase, added to the process's key chain,
// and looked for in the key files of the removable devices.
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VURL.h"
#include "platform/engine/DB8ZDataStore.h"
#include "platform/engine/DB8ZEntity.h"
#include "database/VDBTableContext.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int ds_kNotATable = 17;
constexpr int32_t ds_kNoIdentifier = -10741;
constexpr int32_t ds_kBadConnection = -10742;

// The engine base of the host database, null when there is none.
CDB8ZBase* ds_HostBase()
{
    V8ZDatabase* db = db_GetHostDatabase();
    return db != nullptr ? db->GetDB8ZBase() : nullptr;
}

// The calling process's engine context.
CDB8ZBaseContext* ds_EngineContext(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    return base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
}

void ds_ReturnStore(runtime8zLink* inLink, CDB8ZDataStore* inStore)
{
    VRefPtr<VJSONObject> object = AdoptRef(DB8ZNewDataStoreObject(inStore, ds_EngineContext(inLink)));
    if (object)
        returnJSONObject(inLink, object.Get());
    else
        returnJSONObject(inLink, nullptr);
}

// A store just opened (null: the engine's error is on the stack) is
// registered under its identifier and answered.
void ds_RegisterAndReturn(runtime8zLink* inLink, CDB8ZBase* inHost, CDB8ZDataStore* inStore,
                          const VString& inIdentifier)
{
    if (inStore == nullptr)
        return;
    inStore->SetIdentifier(inIdentifier);
    if (CDB8ZDataStore::Register(inHost, inStore))
        ds_ReturnStore(inLink, inStore);
}

// {local id}: the host database's datastore (its own for "", one opened
// under that identifier otherwise); null when there is none.
void do_ds(runtime8zLink* inLink)
{
    VString identifier;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, identifier))
        return;   // the read raised its error
    VRefPtr<CDB8ZDataStore> store = AdoptRef(CDB8ZDataStore::RetainFor(ds_HostBase(), identifier, true));
    ds_ReturnStore(inLink, store.Get());
}

// The host database's exposed datastore.
void do_BuildRestDS(runtime8zLink* inLink)
{
    VRefPtr<CDB8ZDataStore> store = AdoptRef(CDB8ZDataStore::RetainFor(ds_HostBase(), VString("***"), true));
    ds_ReturnStore(inLink, store.Get());
}

// Connection object; local id: the datastore registered under the
// identifier when there is one (the object is not read again), else one
// opened on the object's "modelPath" and "dataPath" (type "8Z") or on a
// server (type "8Z Server": "hostname" and the login), and registered under
// the identifier.
void do_OpenRemoteDataStore(runtime8zLink* inLink)
{
    VString identifier;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, identifier))
        return;   // the read raised its error
    if (identifier.GetLength() == 0) {
        (void)ThrowError8Z(inLink->fBlock, ds_kNoIdentifier);
        return;
    }
    CDB8ZBase* host = ds_HostBase();
    if (host == nullptr)
        return;
    VRefPtr<CDB8ZDataStore> store = AdoptRef(CDB8ZDataStore::RetainFor(host, identifier, false));
    if (store) {
        ds_ReturnStore(inLink, store.Get());
        return;
    }
    VJSONValue connection;
    if (inLink->fParameterCount >= 1)
        GetParamJSONValue(inLink, 1, connection);
    const VJSONObject* object = connection.IsObject() ? connection.GetObject() : nullptr;
    if (object == nullptr) {
        (void)ThrowError8Z(inLink->fBlock, ds_kBadConnection);
        return;
    }
    VString type;
    (void)object->GetPropertyAsString(VString("type"), type);
    if (type.EqualToString(VString("8Z"), true)) {
        VString dataPath;
        VString modelPath;
        bool readOnly = false;
        (void)object->GetPropertyAsString(VString("dataPath"), dataPath);
        (void)object->GetPropertyAsString(VString("modelPath"), modelPath);
        (void)object->GetPropertyAsBool(VString("readOnly"), readOnly);
        if (dataPath.GetLength() == 0 || modelPath.GetLength() == 0)
            return;
        VError err = VE_OK;
        store = AdoptRef(CDB8ZDataStore::OpenFiles(modelPath, dataPath, readOnly, err));
        ds_RegisterAndReturn(inLink, host, store.Get(), identifier);
        return;
    }
    // A server: "8Z Server" or no type is the system's own server, which
    // needs a host name; other types go to the engine as they are.
    if (type.GetLength() == 0 || type.EqualToString(VString("8Z Server"), true)) {
        VString hostName;
        (void)object->GetPropertyAsString(VString("hostname"), hostName);
        if (hostName.GetLength() == 0) {
            (void)ThrowError8Z(inLink->fBlock, ds_kBadConnection);
            return;
        }
        type = VString("8Z");
    }
    VRefPtr<VJSONObject> properties = AdoptRef(new VJSONObject);
    for (VIndex i = 0; i < object->GetCount(); ++i) {
        const VString* name = object->GetNthName(i);
        const VJSONValue* value = object->GetNthValue(i);
        if (name != nullptr && value != nullptr && !properties->SetProperty(*name, *value))
            return;
    }
    VRefPtr<VJSONObject> described = AdoptRef(new VJSONObject);
    if (!described->SetProperty(VString("connection"), VJSONValue(properties.Get())) ||
        !described->SetPropertyAsString(VString("type"), type))
        return;
    VError err = VE_OK;
    store = AdoptRef(DB8ZOpenRemoteDataStore(*described, err));
    ds_RegisterAndReturn(inLink, host, store.Get(), identifier);
}

// Table: {"__$SELECTION": true, "__$TABLE": its number}.
void do_RestReturnSelection(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (inLink->fParameterCount < 1 || !tableparams::IsTableParam(inLink, 1, &table) || table <= 0) {
        zsyntax(ds_kNotATable, inLink);
        return;
    }
    VRefPtr<VJSONObject> marker = AdoptRef(new VJSONObject);
    if (!marker->SetProperty(VString("__$SELECTION"), VJSONValue::Bool(true)) ||
        !marker->SetProperty(VString("__$TABLE"), VJSONValue(double(table))))
        return;
    returnJSONObject(inLink, marker.Get());
}

// {table}; {model object}; {options object}: an entity selection of the
// table's current selection (an empty one without a selection). The
// engine's tables have no other model than their own, so the model and
// options objects change nothing.
void do_BuildEntitySelection(runtime8zLink* inLink)
{
    int16_t table = 0;
    (void)ParseFirstTableParam(inLink, table, true);
    VDBTableContext* context = table > 0 ? inLink->GetTableContext(table) : nullptr;
    CDB8ZTable* engineTable = context != nullptr ? context->GetDB8ZTable() : nullptr;
    if (engineTable == nullptr)
        return;
    VRefPtr<CDB8ZEntityCollection> entities =
        AdoptRef(new CDB8ZEntityCollection(engineTable, context->GetDB8ZSelection()));
    VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityCollectionObject(entities.Get()));
    returnJSONObject(inLink, object.Get());
}

// Entity selection object: becomes the current selection of its table,
// whose first record is loaded as the other selection commands do (none
// when it is empty). Any other value does nothing.
void do_UseEntitySelection(runtime8zLink* inLink)
{
    VJSONValue value;
    if (inLink->fParameterCount >= 1)
        GetParamJSONValue(inLink, 1, value);
    VRefPtr<CDB8ZEntityCollection> entities = AdoptRef(CDB8ZManager::Get()->RetainEntityCollection(value));
    VDBTableContext* context = entities ? inLink->GetTableContext(entities->GetTableNum()) : nullptr;
    if (context == nullptr || context->GetDB8ZTable() != entities->GetTable())
        return;
    VRefPtr<CDB8ZSelection> selection = AdoptRef(entities->NewSelection());
    context->SetDB8ZSelection(selection.Get());
    (void)context->FirstRecord(0);
}

// The escapes of a URL part decoded.
VString ds_Decoded(const std::string& inPart) { return VURL::Decode(VString(inPart.c_str())); }

// URL text: {"path": [segments], "queryPart": {parameter: text}}. The
// scheme and authority, and the fragment, are not part of either.
void do_ParseURL(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount < 1 || !GetStringParam(inLink, 1, text))
        return;
    const VURL parts(text.ToStdString(), true);
    const std::string& url = parts.GetPath();
    const std::string& query = parts.GetQuery();
    VRefPtr<VJSONArray> path = AdoptRef(new VJSONArray);
    VRefPtr<VJSONObject> parameters = AdoptRef(new VJSONObject);
    size_t start = 0;
    while (start <= url.size()) {
        size_t end = url.find('/', start);
        if (end == std::string::npos)
            end = url.size();
        if (end > start && !path->Push(VJSONValue(ds_Decoded(url.substr(start, end - start)))))
            return;
        start = end + 1;
    }
    start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equal = pair.find('=');
            const std::string name = pair.substr(0, equal);
            const std::string value = equal == std::string::npos ? std::string() : pair.substr(equal + 1);
            if (!name.empty() && !parameters->SetPropertyAsString(ds_Decoded(name), ds_Decoded(value)))
                return;
        }
        start = end + 1;
    }
    VRefPtr<VJSONObject> result = AdoptRef(new VJSONObject);
    if (!result->SetProperty(VString("path"), VJSONValue(path.Get())) ||
        !result->SetProperty(VString("queryPart"), VJSONValue(parameters.Get())))
        return;
    returnJSONObject(inLink, result.Get());
}

// Pass phrase: the data key object of it (null for an empty phrase). The
// phrase is wiped once read.
void do_GenerateAESKey(runtime8zLink* inLink)
{
    VString phrase;
    if (inLink->fParameterCount < 1 || !GetStringParam(inLink, 1, phrase))
        return;
    VRefPtr<VJSONObject> key = AdoptRef(CDB8ZManager::Get()->NewDataKeyObject(phrase));
    phrase.Clear();
    returnJSONObject(inLink, key.Get());
}

// Pass phrase text or data key object: true when the key chain holds its
// key afterwards; any other value, or an empty phrase, gives false.
void do_AddAESKeyToKeyChain(runtime8zLink* inLink)
{
    VJSONValue value;
    if (inLink->fParameterCount >= 1)
        GetParamJSONValue(inLink, 1, value);
    const bool added = CDB8ZManager::Get()->AddToKeyChain(value);
    value = VJSONValue();
    returnBool(inLink, added);
}

// {512}: reads the key files of the removable devices into the key chain
// (true when one was read); otherwise the host base looks for the key of
// its data file (true when it holds it); no base: false.
void do_ScanDevicesLookingForAesKey(runtime8zLink* inLink)
{
    constexpr int32_t kScanAllDevices = 512;
    int32_t mode = 0;
    if (inLink->fParameterCount >= 1 && GetLongOptParam(inLink, 1, mode).Failed())
        return;
    if (mode == kScanAllDevices) {
        returnBool(inLink, CDB8ZManager::Get()->ScanDevicesForKeys());
        return;
    }
    CDB8ZBase* base = ds_HostBase();
    returnBool(inLink, base != nullptr && base->LookForDataKey());
}

}   // namespace

void InstallCommands_datastore()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_RestReturnSelection, &do_RestReturnSelection},
        {kCmd_OpenRemoteDataStore, &do_OpenRemoteDataStore},
        {kCmd_Datastore, &do_ds},
        {kCmd_BuildEntitySelection, &do_BuildEntitySelection},
        {kCmd_UseEntitySelection, &do_UseEntitySelection},
        {kCmd_GenerateAesKey, &do_GenerateAESKey},
        {kCmd_AddAesKeyToKeyChain, &do_AddAESKeyToKeyChain},
        {kCmd_ScanDevicesLookingForAesKey, &do_ScanDevicesLookingForAesKey},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_BuildExposedDatastore, &do_BuildRestDS},
        {kPrivateCmd_ParseUrl, &do_ParseURL},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace coreruntime

}   // namespace ovak
