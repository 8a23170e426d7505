// The bridge through which the engine's REST side calls back into the
// application: REST logins, the list of methods published for REST and the
// calls of those methods. Work on language state runs in a language
// process: the caller's own, a web process of the web server, or the main
// task for the method list. Without a web server nothing REST is open. It
// also hands the engine the application's shared pools and progress.
#pragma once

#include <cstdint>
#include <vector>

#include "database/services/CB8ZMethodExecutor.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"

class VDBLanguageContext_interpreted;

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZSelection;
class CDB8ZTable;
class CDB8ZRecord;
class IHTTPResponse;
class V8ZDatabase;
class V8ZTaskConcrete;
class VMethodList;

// What the bridge needs of the web server: a web process for a REST session
// and the REST access group of its settings. Installed by the web server
// while it runs; without one, REST logins are refused and calls from
// outside a language process are not run.
class VB8ZWebServices {
public:
    virtual ~VB8ZWebServices() = default;
    // A web process for that process name and session (retained), or null.
    virtual V8ZTaskConcrete* RetainWebProcess(const VString& inName, const VUUID& inSession) = 0;
    virtual void ReleaseWebProcess(V8ZTaskConcrete* inProcess) = 0;
    // The web process bound to an engine context (retained), waiting at most
    // inTimeOut seconds for one; by default any process of that name and
    // session.
    virtual V8ZTaskConcrete* RetainWebProcessWithDBZ8ContextUUID(const VUUID& /*inContext*/, int32_t /*inTimeOut*/,
                                                                 const VString& inName, const VUUID& inSession)
    {
        return RetainWebProcess(inName, inSession);
    }
    // The group whose members may log in through REST, 0 for none.
    virtual int32_t GetRESTAccessGroup() const = 0;
};
// Installs the services (not owned; null: none); returns the previous ones.
VB8ZWebServices* SetB8ZWebServices(VB8ZWebServices* inServices);
VB8ZWebServices* GetB8ZWebServices();

// What the bridge hands the engine of the application object: its shared
// worker and select I/O pools (not owned), and progress indicators for long
// engine operations, titled after an action and shown in a window or not
// (one reference for the caller). Installed by the application object for
// its life; without one the engine gets no pools and plain indicators.
class VB8ZApplicationServices {
public:
    virtual ~VB8ZApplicationServices() = default;
    virtual VWorkerPool* GetSharedWorkerPool() = 0;
    virtual VTCPSelectIOPool* GetSharedSelectIOPool() = 0;
    virtual VProgressIndicator* CreateProgressIndicator(int32_t inAction, bool inWithUI) = 0;
};
// Installs the services (not owned; null: none); returns the previous ones.
VB8ZApplicationServices* SetB8ZApplicationServices(VB8ZApplicationServices* inServices);
VB8ZApplicationServices* GetB8ZApplicationServices();

// What the bridge needs of the language's File and Folder objects, which
// the file object commands define: the file or folder behind such an object
// (not retained), null for any other object. Installed with those commands;
// without them, no object gives a file or folder.
struct VB8ZFileObjectServices {
    IFile* (*fFileOfObject)(const VJSONObject*) = nullptr;
    IFolder* (*fFolderOfObject)(const VJSONObject*) = nullptr;
};
void SetB8ZFileObjectServices(const VB8ZFileObjectServices& inServices);

// The database method run for REST logins when it is defined.
constexpr int16_t kDatabaseMethod_OnRESTAuthentication = 16;

// The address of a client as people read it: an IPv4 address carried in
// IPv6 form ("::ffff:" and a dotted address) loses its prefix; any other
// text is kept as it is.
VString BeautifyIPString(const VString& inAddress);

class VComponentBridgeDB8Z : public VObject, public IDB8Z_GraphicsIntf, public IDB8Z_ApplicationIntf {
public:
    // inDatabase: the application database; inMethods: its method list
    // (neither owned; both may be null: without a list, the one the
    // database object holds as its project method list is used).
    VComponentBridgeDB8Z(V8ZDatabase* inDatabase, VMethodList* inMethods) : fDatabase(inDatabase), fMethods(inMethods)
    {
    }
    ~VComponentBridgeDB8Z() override = default;

    // IDB8Z_GraphicsIntf: the application's picture conversion.
    [[nodiscard]] VError ConvertImageToPreferredFormat(VValueSingle& ioPicture,
                                                       const std::vector<VString*>& inFormats) override;
    // The read, write and all groups of a schema with their names
    // ("<NOBODY>", "<EVERYBODY>" or the group's name); 1111 when the schema
    // does not exist.
    [[nodiscard]] VError DescribePermissionsForSchema(int32_t inSchema, int32_t& outReadGroup, VString& outReadName,
                                                      int32_t& outWriteGroup, VString& outWriteName,
                                                      int32_t& outAllGroup, VString& outAllName) override;

    // Whether a REST login is accepted; runs the decision in a web process.
    // False without web server or web process.
    bool AcceptRestConnection(const VString& inUser, const VString& inPassword, const VUUID& inSession,
                              const VString& inClientAddress, bool inFlag, IHTTPResponse* inResponse) override;
    // The decision itself, in the current process: the REST authentication
    // method when defined; else membership of the REST access group; with
    // neither configured the login is refused. 0 or 1105.
    [[nodiscard]] VError DecideRESTLogin(const VString& inUser, const VString& inPassword, bool inFlag,
                                         const VString& inClientAddress);

    // The methods published for REST, read in the main task.
    [[nodiscard]] VError Get8ZMethods(std::vector<Public8ZMethodInfo>& outMethods) override;

    // A REST call of a project method. In a language process it runs in
    // place; elsewhere in the session's web process (1107 without one).
    [[nodiscard]] VError Call8ZMethod(const VString& inName, VJSONArray* inParams, CDB8ZTable* inTable,
                                      CDB8ZSelection** ioSelection, CDB8ZRecord* inRecord, VJSONValue& outResult,
                                      CDB8ZBaseContext* inContext, IHTTPResponse* inResponse) override;
    // A call with an optional This object; only in a language process
    // (toolbox error 1 elsewhere).
    [[nodiscard]] VError Call8ZMethod(const VString& inName, VJSONArray* inParams, VJSONValue& outResult,
                                      CDB8ZBaseContext* inContext, VJSONObject* inThis) override;

    // The run in a given language context: the method must exist (-10508
    // raised with "(name)" otherwise) and be published for REST (1106);
    // $1.. are the JSON values, the result $0 as JSON (undefined on error).
    // The error: the last one raised, else toolbox error 6 for an aborted
    // run and toolbox error 1 for any other failure.
    // With a table, the selection taken from ioSelection (the slot becomes
    // null), or else the record, becomes that table's current one. A $0
    // object with "__$SELECTION" true and "__$TABLE" n hands back, in
    // ioSelection, the selection of table n (retained; a new one when the
    // table has none).
    [[nodiscard]] VError CallMethodInContext(VDBLanguageContext_interpreted* inContext, const VString& inName,
                                             const VJSONArray* inParams, const VJSONValue* inThis,
                                             VJSONValue& outResult, CDB8ZTable* inTable = nullptr,
                                             CDB8ZSelection** ioSelection = nullptr,
                                             CDB8ZRecord* inRecord = nullptr);

    bool WithObjectSyntax() const override;
    CDB8ZBase* GetMainBase() const override;

    // The application's shared pools and progress indicators (see
    // VB8ZApplicationServices); the one with the user interface is the
    // standard progress of no particular action.
    VWorkerPool* GetSharedWorkerPool() override;
    VTCPSelectIOPool* GetSharedSelectIOPool() override;
    VProgressIndicator* CreateProgressIndicatorWithUI() override;

    // Formulas and language contexts for the engine (in
    // VComponentBridgeDB8Z_language.cpp): a formula object made from a text
    // in the database, expressions over a text or a formula object (null for
    // a formula object that captured local values, which a text cannot
    // carry), and language contexts for engine contexts, made only in a
    // language process, on that process's language root.
    VJSONObject* CreateFormulaObject(const VString& inFormula) override;
    DB8ZLanguageExpression* CreateLanguageExpression(const VString& inFormula) override;
    DB8ZLanguageExpression* CreateLanguageExpression(const VJSONObject* inFormula) override;
    void SetLanguageContext(CDB8ZContext* inContext) override;
    VDBLanguageContext* CreateLanguageContext(CDB8ZContext* inContext) override;
    void ReleaseLanguageContext(VDBLanguageContext* inContext) override;
    // The file or folder behind a File or Folder object (retained), null
    // for any other object.
    IFile* ExtractIFileFromJSONObject(const VJSONObject* inObject) override;
    IFolder* ExtractIFolderFromJSONObject(const VJSONObject* inObject) override;
    // A function object of the language that runs the engine's function as
    // a member function of that name and prototype, in the calling process.
    VJSONValue Build8ZMemberFunction(DB8ZMemberFunctionHandler inFunction, const VString& inName,
                                     const VString& inPrototype) override;

private:
    VMethodList* _GetMethods() const;
    [[nodiscard]] VError _Get8ZMethods(std::vector<Public8ZMethodInfo>* outMethods);
    bool _AcceptRestConnection(VString inUser, VString inPassword, bool inFlag, VString inClientAddress,
                               IHTTPResponse* inResponse);
    [[nodiscard]] VError _CallInProcess(VString inName, VJSONArray* inParams, VJSONValue* outResult,
                                        CDB8ZTable* inTable, CDB8ZSelection** ioSelection, CDB8ZRecord* inRecord,
                                        IHTTPResponse* inResponse, CDB8ZBaseContext* inContext);

    V8ZDatabase* fDatabase;
    VMethodList* fMethods;
};

}  // namespace ovak
