// Toolbox interfaces that application classes implement, with their default
// members: the watch interface of the runtime explorer and the debugger
// (IWatchable_Base), the stream request of the client/server layer
// (IStreamRequest) and the connection handlers and factories of the server.
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VValueSingle;
class VStream;
class VTCPEndPoint;
class IWatchable_Base;

// One item of the context menu of a watched property.
struct IWatchableMenuInfo {
    VString fTitle;
    int32_t fItemID = 0;
    bool fEnabled = true;
    bool fChecked = false;
};

// Live objects that the explorer and the debugger inspect. Properties are
// addressed by a 0-based index.
class IWatchable_Base {
public:
    static constexpr int32_t kDefaultIconID = 925;

    virtual ~IWatchable_Base();
    virtual bool IW_IsWatchable();
    virtual int32_t IW_CountProperties() = 0;
    virtual void IW_GetPropName(int32_t inIndex, VValueSingle& outName) = 0;
    virtual void IW_GetPropValue(int32_t inIndex, VValueSingle& outValue) = 0;
    virtual void IW_SetPropValue(int32_t inIndex, VValueSingle& inValue);
    // Whether the property opens onto another watchable object, and which.
    virtual void IW_GetPropInfo(int32_t inIndex, bool& outFlag, IWatchable_Base** outChild);
    virtual int32_t IW_GetIconID(int32_t inIndex);
    // Fills the items of a context menu for the property; false when it has none.
    virtual bool IW_UseCustomMenu(int32_t inIndex, std::vector<IWatchableMenuInfo>& outItems);
    virtual void IW_HandleCustomMenu(int32_t inItemID);
    virtual void IW_DumpLeaks();
};

// One request of the client/server connection.
class IStreamRequest : public IRefCountable {
public:
    ~IStreamRequest() override;
    virtual VStream* GetOutputStream() = 0;
    virtual VStream* GetInputStream() = 0;
    [[nodiscard]] virtual VError Send() = 0;
    virtual uint64_t GetLogSequenceNumber() = 0;
};

// Serves one accepted connection of a server.
class VConnectionHandler : public VObject, public IRefCountable {
public:
    ~VConnectionHandler() override;
    [[nodiscard]] virtual VError SetEndPoint(VTCPEndPoint* inEndPoint) = 0;
    virtual bool CanShareWorker() = 0;
    // Serves the connection; answers how it ended (see the implementer).
    virtual int32_t Handle(VError& outError) = 0;
    virtual int32_t GetType() = 0;
    [[nodiscard]] virtual VError Stop() = 0;
};

class VConnectionHandlerFactory : public VObject, public IRefCountable {
public:
    ~VConnectionHandlerFactory() override;
    // A new handler with one count for the caller, or null with outError set.
    virtual VConnectionHandler* CreateConnectionHandler(VError& outError) = 0;
    virtual int32_t GetType() = 0;
    [[nodiscard]] virtual VError AddNewPort(int32_t inPort) = 0;
    [[nodiscard]] virtual VError GetPorts(std::vector<int32_t>& outPorts) = 0;
    [[nodiscard]] virtual VError SetIP(const VString& inAddress) = 0;
    virtual VString GetIP() const = 0;
    [[nodiscard]] virtual VError SetIsSSL(bool inIsSSL) = 0;
    virtual bool IsSSL() const = 0;
};

// Keeps the address to listen on and the secure-connection flag; the
// descendant provides handlers and ports.
// Thread rule: configured before the server starts; read-only afterwards.
class VTCPConnectionHandlerFactory : public VConnectionHandlerFactory {
public:
    VTCPConnectionHandlerFactory();
    ~VTCPConnectionHandlerFactory() override;

    [[nodiscard]] VError SetIP(const VString& inAddress) override;
    VString GetIP() const override;
    [[nodiscard]] VError SetIsSSL(bool inIsSSL) override;
    bool IsSSL() const override;

private:
    VString fIP;
    bool fIsSSL = false;
};

}   // namespace ovak
