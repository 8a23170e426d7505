// The REST side of the engine callbacks: logins decided in a web process by
// the REST authentication method or the REST access group (refused when
// neither is configured), the published method list read in the main task,
// and REST method calls run in a language process with JSON in and out.
#include "database/services/VComponentBridgeDB8Z.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/detail/VDBRecord_db8z.h"
#include "database/VDBTableContext.h"
#include "database/services/detail/VB8ZSchemaSecurity.h"
#include "platform/engine/DB8Z.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VFormulaObject.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/processes/VWebRequestState.h"
#include "values/context/VMethodInfo.h"
#include "database/VMethodList.h"
#include "platform/core/VValues.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VMessageCall.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/PictureFiles8Z.h"

namespace ovak {

namespace {

// Not owned. The functions below load this pointer once into a local and use that local to the
// end, so a process is released through the same object that retained it, even if other services
// are installed meanwhile. The atomic covers the pointer alone: whoever installs the object must
// keep it alive until calls that have already loaded it are done.
std::atomic<VB8ZWebServices*> sWebServices{nullptr};
// Not owned, and read with one load per call like the web services. While it is null, the pool
// getters return null and progress falls back to the indicator without a window.
std::atomic<VB8ZApplicationServices*> sApplicationServices{nullptr};

// How long a REST call waits for the web process of its engine context (s).
constexpr int32_t kRESTProcessTimeOut = 10;

// Logins and method calls both ask for their web process under this one name, so with the same
// session they look for the same process. If the two names differed, a call could not find the
// process that its login used.
const VString& RESTProcessName()
{
    static const VString kName("REST");
    return kName;
}

// Null on a thread that has no current language process, or when that process has no language
// context. Call8ZMethod relies on this to choose between running in place and handing the call to
// a web process.
VDBLanguageContext_interpreted* CurrentInterpretedContext()
{
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    VDBLanguageContext* context = current != nullptr ? current->GetLanguageContext() : nullptr;
    return context != nullptr ? VDBLanguageContext_interpreted::From(context) : nullptr;
}

// Frees the parameter cells of one call, whatever way the call ends.
struct StCells {
    // Cells start as undefined, so the destructor can dispose every one of them, including those
    // that were never filled because the call ended early.
    explicit StCells(size_t inCount) : fCells(inCount)
    {
        for (auto& cell : fCells) {
            cell = champvar_template<256>{};
            cell.fKind = CV_Undefined;
        }
    }
    ~StCells()
    {
        for (auto& cell : fCells)
            DisposeCV(&cell);
    }
    // Element 0 receives $0 and element i holds $i. The vector must not grow after construction,
    // because the run works on the raw pointer from data().
    std::vector<champvar_template<256>> fCells;
};

}  // namespace

VB8ZWebServices* SetB8ZWebServices(VB8ZWebServices* inServices) { return sWebServices.exchange(inServices); }
VB8ZWebServices* GetB8ZWebServices() { return sWebServices.load(); }
VB8ZApplicationServices* SetB8ZApplicationServices(VB8ZApplicationServices* inServices)
{
    return sApplicationServices.exchange(inServices);
}
VB8ZApplicationServices* GetB8ZApplicationServices() { return sApplicationServices.load(); }

VString BeautifyIPString(const VString& inAddress)
{
    std::string text = inAddress.ToStdString();
    const std::string prefix = "::ffff:";
    // A text no longer than the seven characters of the prefix has no address after it and is
    // returned whole. The comparison is case-sensitive, so the prefix in capitals is kept too.
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return inAddress;
    in_addr ipv4{};
    std::string rest = text.substr(prefix.size());
    // The parse serves as a check and its binary result is not used. A tail that is not a dotted
    // IPv4 address, such as one written in hexadecimal groups, fails here and the full text comes
    // back with its prefix.
    if (inet_pton(AF_INET, rest.c_str(), &ipv4) != 1)
        return inAddress;
    return VString(rest.c_str());
}

// A list given to the constructor wins over the one of the database. With neither list nor
// database the result is null, and callers must handle that: _Get8ZMethods reports an empty list,
// CallMethodInContext treats the method as not published.
VMethodList* VComponentBridgeDB8Z::_GetMethods() const
{
    if (fMethods != nullptr || fDatabase == nullptr)
        return fMethods;
    return db_GetProjectMethodList(fDatabase);
}

VError VComponentBridgeDB8Z::ConvertImageToPreferredFormat(VValueSingle& ioPicture,
                                                           const std::vector<VString*>& inFormats)
{
    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::ConvertImageToPreferredFormat(ioPicture, inFormats);
}

VError VComponentBridgeDB8Z::DescribePermissionsForSchema(int32_t inSchema, int32_t& outReadGroup,
                                                          VString& outReadName, int32_t& outWriteGroup,
                                                          VString& outWriteName, int32_t& outAllGroup,
                                                          VString& outAllName)
{
    // The groups start as nobody, so a caller that ignores the error still sees no group with
    // rights.
    outReadGroup = outWriteGroup = outAllGroup = kSchemaGroup_Nobody;
    const VString notAvailable("<NOT AVAILABLE>");
    VB8ZSchemaSecurity* security = GetB8ZSchemaSecurity();
    if (security == nullptr || !security->SchemaExists(inSchema)) {
        outReadName += notAvailable;
        outWriteName += notAvailable;
        outAllName += notAvailable;
        return kBridgeErr_NoSchema;
    }
    outReadName.Clear();
    outWriteName.Clear();
    outAllName.Clear();
    VError err = security->SQLSchemaDescribe(inSchema, outReadGroup, outWriteGroup, outAllGroup);
    if (err != VE_OK) {
        // Whatever the failed call left in the three groups is discarded, so an error does not
        // come with half a description.
        outReadGroup = outWriteGroup = outAllGroup = kSchemaGroup_Nobody;
        outReadName += notAvailable;
        outWriteName += notAvailable;
        outAllName += notAvailable;
        return err;
    }
    // The two special values are not groups that can be looked up, so they get fixed names; any
    // other number is resolved by the schema security object.
    auto nameOf = [security](int32_t inGroup) {
        if (inGroup == kSchemaGroup_Nobody)
            return VString("<NOBODY>");
        if (inGroup == kSchemaGroup_Everybody)
            return VString("<EVERYBODY>");
        return security->GetGroupName(inGroup);
    };
    outReadName = nameOf(outReadGroup);
    outWriteName = nameOf(outWriteGroup);
    outAllName = nameOf(outAllGroup);
    return VE_OK;
}

bool VComponentBridgeDB8Z::AcceptRestConnection(const VString& inUser, const VString& inPassword,
                                                const VUUID& inSession, const VString& inClientAddress, bool inFlag,
                                                IHTTPResponse* inResponse)
{
    // Each missing piece on the way (web server, process, task) leaves the answer at false, so a
    // login that could not be decided counts as refused.
    VB8ZWebServices* web = sWebServices.load();
    if (web == nullptr)
        return false;
    V8ZTaskConcrete* process = web->RetainWebProcess(RESTProcessName(), inSession);
    if (process == nullptr)
        return false;
    bool accepted = false;
    // A process without a task cannot receive the message. The login stays refused, but the
    // process was retained and still has to be released below.
    if (process->GetTask() != nullptr) {
        // The decision may run a database method, which needs the language context of a process,
        // so it is sent to the web process's task. The result is needed here, so this thread waits
        // for it.
        VMessageCallFunctor<bool, VComponentBridgeDB8Z, decltype(&VComponentBridgeDB8Z::_AcceptRestConnection)> call(
            this, &VComponentBridgeDB8Z::_AcceptRestConnection, process->GetTask());
        accepted = call(inUser, inPassword, inFlag, inClientAddress, inResponse);
    }
    // Must come after the call has returned, since the reference keeps the process available while
    // it works for this login.
    web->ReleaseWebProcess(process);
    return accepted;
}

// Runs on the web process's task, so CurrentInterpretedContext() gives that process's context and
// not the one of the thread that asked. The strings come by value, which keeps them independent of
// the caller's.
bool VComponentBridgeDB8Z::_AcceptRestConnection(VString inUser, VString inPassword, bool inFlag,
                                                 VString inClientAddress, IHTTPResponse* inResponse)
{
    // The authentication method may answer the request itself.
    StWebRequest request(CurrentInterpretedContext(), inResponse);
    return DecideRESTLogin(inUser, inPassword, inFlag, inClientAddress) == VE_OK;
}

VError VComponentBridgeDB8Z::DecideRESTLogin(const VString& inUser, const VString& inPassword, bool inFlag,
                                             const VString& inClientAddress)
{
    // 1. The REST authentication method decides when it is defined; its
    // own failure refuses, whatever it set $0 to.
    std::unique_ptr<VB8ZMethodRunner> runner(NewB8ZMethodRunner());
    // With no runner, no such method, or a method that cannot be selected, control goes on to step
    // 2. Once the method has been selected, its answer is final and the access group is not
    // consulted.
    if (runner && runner->IsDatabaseMethodDefined(kDatabaseMethod_OnRESTAuthentication) &&
        runner->SetDatabaseMethod(kDatabaseMethod_OnRESTAuthentication)) {
        // The method receives pointers to modifiable values, so it works on local copies and the
        // caller's strings stay as they were. The address is passed in its readable form.
        VString user(inUser), password(inPassword), address(BeautifyIPString(inClientAddress));
        VBoolean flag(inFlag);
        std::vector<VValueSingle*> params{&user, &password, &flag, &address};
        VValueSingle* result = nullptr;
        bool ran = runner->ExecuteMethod(params, VK_BOOLEAN, result);
        // Takes ownership of the result before anything is judged, so it is freed even when the
        // run failed.
        std::unique_ptr<VValueSingle> holder(result);
        VError pending = runner->TakePendingSQLError();
        // Acceptance needs all four: the run succeeded, no SQL error is pending, there is a
        // result, and it is true. For example, a method that sets $0 to true but leaves an SQL
        // error pending gives 1105.
        return ran && pending == VE_OK && holder && holder->GetBoolean() ? VE_OK : kBridgeErr_LoginRefused;
    }

    // 2. Else the members of the REST access group, checked by the same
    // login rules as SQL logins. With no group either, nothing is open.
    VB8ZWebServices* web = sWebServices.load();
    // A missing web server counts as group 0, which is the same as no access group, and the login
    // is refused.
    int32_t group = web != nullptr ? web->GetRESTAccessGroup() : 0;
    if (group == 0)
        return kBridgeErr_LoginRefused;
    int32_t userNumber = 0;
    // Password first, membership second: the check also fills userNumber, which the group test
    // below needs. Both failures give the same 1105, so the caller cannot tell a wrong password
    // from a missing membership.
    if (CheckB8ZLogin(inUser, inPassword, inFlag, &userNumber) != VE_OK)
        return kBridgeErr_LoginRefused;
    VB8ZLoginRules* rules = GetB8ZLoginRules();
    return rules != nullptr && rules->IsUserInGroup(userNumber, group) ? VE_OK : kBridgeErr_LoginRefused;
}

VError VComponentBridgeDB8Z::Get8ZMethods(std::vector<Public8ZMethodInfo>& outMethods)
{
    // The vector is passed by address and filled by the main task. That works because the call
    // returns the error of the finished run, so the caller's vector outlives the work on it.
    VMessageCallFunctor<VError, VComponentBridgeDB8Z, decltype(&VComponentBridgeDB8Z::_Get8ZMethods)> call(
        this, &VComponentBridgeDB8Z::_Get8ZMethods, VTaskMgr::GetMainTask());
    return call(&outMethods);
}

VError VComponentBridgeDB8Z::_Get8ZMethods(std::vector<Public8ZMethodInfo>* outMethods)
{
    // The old content goes first, so the caller never gets a mix of old and new entries. No
    // database or no list means an empty result with VE_OK, not an error.
    outMethods->clear();
    VMethodList* methods = _GetMethods();
    if (fDatabase == nullptr || methods == nullptr)
        return VE_OK;
    // Declared outside the try block so that the release loop after it still sees the entries
    // collected before an exception.
    std::vector<VMethodInfo*> infos;
    VError error = VE_OK;
    try {
        methods->GetRESTMethods(0, infos);
        outMethods->reserve(infos.size());
        for (VMethodInfo* info : infos) {
            Public8ZMethodInfo entry;
            info->GetName(entry.fName);
            int16_t table = info->GetRESTTable();
            // A table number of 0 or below means that the method belongs to no table, and fTable
            // keeps its initial value.
            if (table > 0)
                VDB8ZTableProxy::GetName(db_GetTableProxy(fDatabase, table), entry.fTable);
            entry.fRESTMode = info->GetRESTMode();
            outMethods->push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out part of the way: the entries built so far are dropped, so an error never
        // comes with a partial list.
        outMethods->clear();
        error = MakeError(kCOMPONENT_TOOLBOX, 100);
    }
    // Reached on success and after the exception alike; each info in the list holds a reference
    // that has to be given back. The entries in outMethods carry their own names, so they do not
    // depend on the infos.
    for (VMethodInfo* info : infos)
        info->Release();
    return error;
}

VError VComponentBridgeDB8Z::CallMethodInContext(VDBLanguageContext_interpreted* inContext, const VString& inName,
                                                 const VJSONArray* inParams, const VJSONValue* inThis,
                                                 VJSONValue& outResult, CDB8ZTable* inTable,
                                                 CDB8ZSelection** ioSelection, CDB8ZRecord* inRecord)
{
    outResult = VJSONValue();
    // The incoming selection is ours from here on, whatever happens.
    VRefPtr<CDB8ZSelection> incoming;
    if (ioSelection != nullptr && *ioSelection != nullptr) {
        incoming = AdoptRef(*ioSelection);
        *ioSelection = nullptr;
    }
    // Checked after the selection was adopted, so even this early return releases it and leaves
    // the caller's slot null.
    if (inContext == nullptr)
        return vThrowError(MakeError(kCOMPONENT_TOOLBOX, 1));
    VErrorContext& errors = VErrorContext::Current();
    // Set before the checks and the parameter conversion, so that errors raised from here on are
    // seen by HasErrors() after the run.
    StErrorMark errorMark;

    VDBLanguageRoot* root = inContext->GetRoot();
    // Existence is tested before publication, so an unknown name gives -10508 with the name, as in
    // "(Foo)", and 1106 is left for methods that exist but are not published.
    if (root == nullptr || !root->HasMethod(inName)) {
        VString text("(");
        (text += inName) += ")";
        return vThrowError(LanguageErrorCode(kLangErr_NoSuchMethod), text);
    }
    // Only a method published for REST may run from a REST call.
    VMethodList* methods = _GetMethods();
    VMethodInfo* info = methods != nullptr ? methods->RetainMethodInfo(inName) : nullptr;
    // No method list or no info also counts as not published, so doubt leads to refusal. The mode
    // is read before the info is released, and the info is not used afterwards.
    bool published = info != nullptr && info->GetRESTMode() != eMethodREST_None;
    if (info != nullptr)
        info->Release();
    if (!published)
        return vThrowError(kBridgeErr_NotCallableFromSQL);

    // The same options convert the parameters into cells and $0 back to JSON, which keeps both
    // directions consistent.
    const unsigned int options = inContext->DefaultCVToJSONOptions();
    const size_t count = inParams != nullptr ? inParams->GetCount() : 0;
    // One more cell than there are parameters: with two parameters there are three cells, cell 0
    // for $0 and cells 1 and 2 for $1 and $2.
    StCells cells(count + 1);
    for (size_t i = 0; i < count; ++i) {
        const VJSONValue* value = inParams->GetAtPtr(i);
        // A value that is missing or cannot be converted becomes undefined instead of ending the
        // call, so the parameters after it keep their numbers.
        if (value == nullptr || VJSONValueToCV_uninitialized(*value, cells.fCells[i + 1], options) != 0)
            cells.fCells[i + 1].fKind = CV_Undefined;
    }
    if (inTable != nullptr) {
        VDBTableContext* table = inContext->GetTableContext(inTable->GetNum());
        // A selection takes precedence and the record is then ignored. The results of FirstRecord
        // and OneRecordSelect are dropped on purpose, so a selection that yields no first record
        // does not stop the method from running.
        if (table != nullptr && incoming) {
            table->SetDB8ZSelection(incoming.Get());
            (void)table->FirstRecord(16);
        } else if (table != nullptr && inRecord != nullptr) {
            auto record = AdoptRef(new VDBRecord_db8z(table, inRecord));
            table->SetCurrentRecord(record.Get());
            (void)table->OneRecordSelect();
        }
    }
    if (inThis != nullptr)
        PushThisObject(inContext, *inThis);
    // The count leaves out the result cell although the array includes it. No return may be put
    // between the push of This and the pop below, or the object would stay in place for later code
    // in this context.
    const int32_t run = inContext->ExecuteProjectMethod(inName, int32_t(count), cells.fCells.data());
    if (inThis != nullptr)
        PopThisObject(inContext);

    VError error = VE_OK;
    // A raised error wins over the run code, and a run that returned 0 still fails if something
    // was raised. With nothing raised, an aborted process gives toolbox error 6 and any other
    // non-zero code gives 1.
    if (errorMark.HasErrors())
        error = errors.GetLastErrorCode();
    else if (run != 0)
        error = MakeError(kCOMPONENT_TOOLBOX, run == k8ZErrorAbortedProcess ? 6 : 1);
    if (error != VE_OK)
        return error;
    // A $0 that has no JSON form gives an undefined result, yet the call succeeds, because the
    // method itself did run.
    if (CVToVJSONValue(cells.fCells[0], outResult, options) != 0)
        outResult = VJSONValue();
    // A result that stands for a selection hands that table's selection back.
    VJSONObject* object = outResult.GetObject();
    // The slot is null by now, either from the start or because it was emptied above, so filling
    // it overwrites no reference.
    if (ioSelection != nullptr && object != nullptr && object->GetProperty(VString("__$SELECTION")).IsTrue()) {
        // The range is tested while the number is still a double, since converting one that does
        // not fit int16_t is undefined. 32767 passes; 32768 gives no table and the slot stays
        // null.
        double number = object->GetProperty(VString("__$TABLE")).GetNumber();
        VDBTableContext* table =
            number > 0 && number <= 32767 ? inContext->GetTableContext(int16_t(number)) : nullptr;
        if (table != nullptr) {
            CDB8ZSelection* selection = table->GetDB8ZSelection();
            if (selection != nullptr) {
                // The table keeps its selection and the caller gets a reference of its own, hence
                // the Retain. A selection from NewSelection is handed over without one.
                selection->Retain();
                *ioSelection = selection;
            } else if (CDB8ZTable* engineTable = table->GetDB8ZTable()) {
                *ioSelection = engineTable->NewSelection();
            }
        }
    }
    return VE_OK;
}

VError VComponentBridgeDB8Z::_CallInProcess(VString inName, VJSONArray* inParams, VJSONValue* outResult,
                                            CDB8ZTable* inTable, CDB8ZSelection** ioSelection, CDB8ZRecord* inRecord,
                                            IHTTPResponse* inResponse, CDB8ZBaseContext* inContext)
{
    // The web process serves this request alone, in the session of the
    // engine context (the null one when it has none): no session of an
    // earlier request shows through, and the process's own state comes
    // back after.
    VDBLanguageContext_interpreted* context = CurrentInterpretedContext();
    // Session and expiry are passed to the request by address, so they must be declared before it:
    // locals are destroyed in reverse order, and the request ends first.
    VUUID session;
    VTime expires;
    DB8ZGetContextSession(inContext, session, expires);
    StWebRequest request(context, inResponse, &session, &expires);
    return CallMethodInContext(context, inName, inParams, nullptr, *outResult, inTable, ioSelection, inRecord);
}

VError VComponentBridgeDB8Z::Call8ZMethod(const VString& inName, VJSONArray* inParams, CDB8ZTable* inTable,
                                          CDB8ZSelection** ioSelection, CDB8ZRecord* inRecord,
                                          VJSONValue& outResult, CDB8ZBaseContext* inContext,
                                          IHTTPResponse* inResponse)
{
    outResult = VJSONValue();
    if (VDBLanguageContext_interpreted* context = CurrentInterpretedContext()) {
        // The method's web commands answer this request; the previous
        // response comes back afterwards.
        StWebRequest request(context, inResponse);
        // Already in a language process, so no message is sent and the method sees the caller's
        // own context.
        return CallMethodInContext(context, inName, inParams, nullptr, outResult, inTable, ioSelection, inRecord);
    }

    // From an engine thread: the REST web process runs it. Without web
    // server or process nothing ran, which the caller must learn.
    // The process is the one bound to the engine context, for the session
    // the context serves.
    VB8ZWebServices* web = sWebServices.load();
    VUUID session;
    VTime expires;
    DB8ZGetContextSession(inContext, session, expires);
    V8ZTaskConcrete* process =
        web != nullptr ? web->RetainWebProcessWithDBZ8ContextUUID(DB8ZGetContextID(inContext), kRESTProcessTimeOut,
                                                                  RESTProcessName(), session)
                       : nullptr;
    // Nothing has touched ioSelection at this point, so on this return the selection still belongs
    // to the caller. It changes hands in CallMethodInContext.
    if (process == nullptr)
        return kBridgeErr_NoLanguageProcess;
    // Stays as it is when the process has no task, so the caller learns that nothing ran instead
    // of reading an undefined result as success.
    VError error = kBridgeErr_NoLanguageProcess;
    if (process->GetTask() != nullptr) {
        VMessageCallFunctor<VError, VComponentBridgeDB8Z, decltype(&VComponentBridgeDB8Z::_CallInProcess)> call(
            this, &VComponentBridgeDB8Z::_CallInProcess, process->GetTask());
        // The result and the selection slot are written through pointers into the caller's
        // variables, which stay valid because this thread waits for the returned error.
        error = call(inName, inParams, &outResult, inTable, ioSelection, inRecord, inResponse, inContext);
    }
    web->ReleaseWebProcess(process);
    return error;
}

VError VComponentBridgeDB8Z::Call8ZMethod(const VString& inName, VJSONArray* inParams, VJSONValue& outResult,
                                          CDB8ZBaseContext*, VJSONObject* inThis)
{
    outResult = VJSONValue();
    VDBLanguageContext_interpreted* context = CurrentInterpretedContext();
    // There is no handover to a web process here: this form takes no response, and its engine
    // context parameter is not used.
    if (context == nullptr)
        return vThrowError(MakeError(kCOMPONENT_TOOLBOX, 1));
    if (inThis == nullptr)
        return CallMethodInContext(context, inName, inParams, nullptr, outResult);
    // The value is passed by address and has to live until the method has returned, so it is a
    // named local.
    VJSONValue self(inThis);
    return CallMethodInContext(context, inName, inParams, &self, outResult);
}

bool VComponentBridgeDB8Z::WithObjectSyntax() const { return fDatabase != nullptr && db_WithDotSyntax(fDatabase); }

VWorkerPool* VComponentBridgeDB8Z::GetSharedWorkerPool()
{
    VB8ZApplicationServices* services = sApplicationServices.load();
    return services != nullptr ? services->GetSharedWorkerPool() : nullptr;
}

VTCPSelectIOPool* VComponentBridgeDB8Z::GetSharedSelectIOPool()
{
    VB8ZApplicationServices* services = sApplicationServices.load();
    return services != nullptr ? services->GetSharedSelectIOPool() : nullptr;
}

VProgressIndicator* VComponentBridgeDB8Z::CreateProgressIndicatorWithUI()
{
    VB8ZApplicationServices* services = sApplicationServices.load();
    // Services that return null fall through as well, so the engine gets the plain indicator in
    // both cases.
    if (services != nullptr)
        if (VProgressIndicator* progress = services->CreateProgressIndicator(0, true))
            return progress;
    return CreateProgressIndicatorNoUi();
}

CDB8ZBase* VComponentBridgeDB8Z::GetMainBase() const { return fDatabase != nullptr ? db_GetEngineBase(fDatabase) : nullptr; }

}  // namespace ovak
