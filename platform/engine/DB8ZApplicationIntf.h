// The callbacks the engine makes into the application: REST logins and the
// REST method calls, the list of methods published for REST, the schema
// permissions shown to clients, the main base, and picture conversion. The
// application makes one object answering them and hands it to the engine
// when a database opens; the engine asks for it when a request comes in.
// Thread rule: install and look-up from any task; the object is called from
// engine threads and must outlive its install.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZRecord;
class CDB8ZSelection;
class CDB8ZTable;
class IHTTPResponse;
class VJSONArray;
class VJSONObject;
class VJSONValue;
class VString;
class VTask;
class VUUID;
class VValueSingle;

// One entry of the REST method list.
struct Public8ZMethodInfo {
    VString fName;
    VString fTable;       // empty when the method is not attached to a table
    int32_t fRESTMode = 0;
};

class IDB8Z_GraphicsIntf {
public:
    virtual ~IDB8Z_GraphicsIntf() = default;
    [[nodiscard]] virtual VError ConvertImageToPreferredFormat(VValueSingle& ioPicture,
                                                               const std::vector<VString*>& inFormats) = 0;
};

class IDB8Z_ApplicationIntf {
public:
    virtual ~IDB8Z_ApplicationIntf() = default;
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
};

// Installs the application's callbacks (not owned; null: none) and returns
// the ones installed before.
IDB8Z_ApplicationIntf* DB8ZSetApplicationIntf(IDB8Z_ApplicationIntf* inIntf);
IDB8Z_ApplicationIntf* DB8ZGetApplicationIntf();
IDB8Z_GraphicsIntf* DB8ZSetGraphicsIntf(IDB8Z_GraphicsIntf* inIntf);
IDB8Z_GraphicsIntf* DB8ZGetGraphicsIntf();

}  // namespace ovak
