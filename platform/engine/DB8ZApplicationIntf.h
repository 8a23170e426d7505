// The callbacks the engine makes into the application: REST logins and the
// REST method calls, the list of methods published for REST, the schema
// permissions shown to clients, the main base, the shared pools, progress
// indicators of long operations, and picture conversion. The
// application makes one object answering them and hands it to the engine
// when a database opens; the engine asks for it when a request comes in.
// Thread rule: install and look-up from any task; the object is called from
// engine threads and must outlive its install.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {

struct runtime8zLink;

class CDB8ZBase;
class CDB8ZBaseContext;
class IFile;
class IFolder;
class CDB8ZContext;
class CDB8ZRecord;
class CDB8ZSelection;
class CDB8ZTable;
class IHTTPResponse;
class VJSONArray;
class VJSONObject;
class VJSONValue;
class VProgressIndicator;
class VString;
class VTask;
class VTCPSelectIOPool;
class VTime;
class VUUID;
class VValueSingle;
class VWorkerPool;
class DB8ZLanguageExpression;

// One entry of the REST method list.
struct Public8ZMethodInfo {
    VString fName;
    VString fTable;       // empty when the method is not attached to a table
    int32_t fRESTMode = 0;
};

// A function of the engine that the language calls as a member function of
// a collection: the collection it is called on (null for another object) and
// the call's parameters and result.
using DB8ZMemberFunctionHandler = void (*)(VJSONArray* inThis, runtime8zLink* ioCall);

class IDB8Z_GraphicsIntf {
public:
    virtual ~IDB8Z_GraphicsIntf() = default;
    [[nodiscard]] virtual VError ConvertImageToPreferredFormat(VValueSingle& ioPicture,
                                                               const std::vector<VString*>& inFormats) = 0;
};

class IDB8Z_ApplicationIntf {
public:
    virtual ~IDB8Z_ApplicationIntf() = default;
    // The application's shared pools (not owned; null when it has none):
    // the worker pool on which the engine runs work it does not wait for,
    // and the select I/O pool its sockets wait on.
    virtual VWorkerPool* GetSharedWorkerPool() { return nullptr; }
    virtual VTCPSelectIOPool* GetSharedSelectIOPool() { return nullptr; }
    [[nodiscard]] virtual VError DescribePermissionsForSchema(int32_t inSchema, int32_t& outReadGroup,
                                                              VString& outReadName, int32_t& outWriteGroup,
                                                              VString& outWriteName, int32_t& outAllGroup,
                                                              VString& outAllName) = 0;
    virtual bool RegisterVTaskForRemoteUID(VTask*, const VUUID&, const VUUID&) { return true; }
    [[nodiscard]] virtual VError UnregisterVTaskForRemoteUID(VTask*, const VUUID&) { return VE_OK; }
    virtual bool AcceptRestConnection(const VString& inUser, const VString& inPassword, const VUUID& inSession,
                                      const VString& inClientAddress, bool inFlag, IHTTPResponse* inResponse) = 0;
    virtual void CloseSomeRestConnection(const std::vector<VUUID>&) {}
    [[nodiscard]] virtual VError Get8ZMethods(std::vector<Public8ZMethodInfo>& outMethods) = 0;
    [[nodiscard]] virtual VError Call8ZMethod(const VString& inName, VJSONArray* inParams, CDB8ZTable* inTable,
                                              CDB8ZSelection** ioSelection, CDB8ZRecord* inRecord,
                                              VJSONValue& outResult, CDB8ZBaseContext* inContext,
                                              IHTTPResponse* inResponse) = 0;
    [[nodiscard]] virtual VError Call8ZMethod(const VString& inName, VJSONArray* inParams, VJSONValue& outResult,
                                              CDB8ZBaseContext* inContext, VJSONObject* inThis) = 0;
    virtual CDB8ZBase* GetMainBase() const = 0;
    virtual bool WithObjectSyntax() const = 0;

    // Progress of long engine operations: a plain indicator (no window),
    // one with the user interface, and one that reports to a remote
    // client (null: this application has no remote progress handler).
    // Each is the caller's (one reference).
    virtual VProgressIndicator* CreateProgressIndicatorNoUi();
    virtual VProgressIndicator* CreateProgressIndicatorWithUI() { return CreateProgressIndicatorNoUi(); }
    virtual VProgressIndicator* CreateServerProgressIndicator(const VUUID&, int32_t, const VUUID&) { return nullptr; }

    // Formulas of the language for the engine: a formula object from a
    // text, and the expressions the engine evaluates record by record (null
    // without a database or when the text is not a formula). The caller owns
    // one reference of each.
    virtual VJSONObject* CreateFormulaObject(const VString&) { return nullptr; }
    virtual DB8ZLanguageExpression* CreateLanguageExpression(const VString&) { return nullptr; }
    virtual DB8ZLanguageExpression* CreateLanguageExpression(const VJSONObject*) { return nullptr; }

    // Language contexts for engine contexts: the current process's context
    // handed to the engine context, a new context over it (null outside a
    // language process), and its release.
    virtual void SetLanguageContext(CDB8ZContext*) {}
    virtual VDBLanguageContext* CreateLanguageContext(CDB8ZContext*) { return nullptr; }
    virtual void ReleaseLanguageContext(VDBLanguageContext*) {}

    // Language objects for the engine: the file or folder behind a File or
    // Folder object of the language (retained; null for any other object),
    // and a function value of the language that runs an engine function
    // under a name and a prototype (undefined when none can be made).
    virtual IFile* ExtractIFileFromJSONObject(const VJSONObject*) { return nullptr; }
    virtual IFolder* ExtractIFolderFromJSONObject(const VJSONObject*) { return nullptr; }
    virtual VJSONValue Build8ZMemberFunction(DB8ZMemberFunctionHandler inFunction, const VString& inName,
                                             const VString& inPrototype);

    // Server-side script contexts and user sessions, which this application
    // does not keep: nothing to do.
    [[nodiscard]] virtual VError JS8ZGarbageCollect() { return VE_OK; }
    [[nodiscard]] virtual VError ReleaseExpiredUAGSessions() { return VE_OK; }
    virtual void RegisterCurrentTaskWith8ZUSer(const VUUID&) {}
    virtual void UnRegisterCurrentTaskFrom8ZUSer(const VUUID&) {}
};

// The REST session an engine context serves: the session's UUID (null:
// none) and when it expires (a null time: not given). The web server sets it
// for each request; the bridge reads it to find the request's web process.
// It is not part of the context's identification, which other processes
// may read. Any task; guarded by a lock of its own.
void DB8ZSetContextSession(CDB8ZBaseContext* inContext, const VUUID& inSession, const VTime& inExpires);
void DB8ZGetContextSession(CDB8ZBaseContext* inContext, VUUID& outSession, VTime& outExpires);
// Ends the REST session of every engine context (the web server stops): no
// later call of the engine runs in one of them. Answers how many ended.
size_t DB8ZExpireAllContextSessions();
// The identifier of an engine context, made on first request and kept as
// long as the context; the null UUID for no context.
VUUID DB8ZGetContextID(CDB8ZBaseContext* inContext);
// The engine context with that identifier, retained (null: none). Its holder
// must keep it alive meanwhile: the caller serves that holder, which waits.
CDB8ZBaseContext* DB8ZRetainContextWithID(const VUUID& inID);
// Engine internal: a base context that ends forgets its session and identifier.
void db8z_ForgetContextSession(const CDB8ZBaseContext* inContext);

// Installs the application's callbacks (not owned; null: none) and returns
// the ones installed before.
IDB8Z_ApplicationIntf* DB8ZSetApplicationIntf(IDB8Z_ApplicationIntf* inIntf);
IDB8Z_ApplicationIntf* DB8ZGetApplicationIntf();
IDB8Z_GraphicsIntf* DB8ZSetGraphicsIntf(IDB8Z_GraphicsIntf* inIntf);
IDB8Z_GraphicsIntf* DB8ZGetGraphicsIntf();

}  // namespace ovak
