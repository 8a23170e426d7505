// Default members of the toolbox interfaces that application classes
// implement: each returns at once with the neutral answer.
#include "toolbox/detail/VInterfaceDefaults.h"

namespace ovak {

// An implementer that overrides nothing reports itself as not watchable, with no child and no
// custom menu, while the TCP factory differs in holding state: an address and an SSL flag, stored
// as given and read back by its getters.
IWatchable_Base::~IWatchable_Base() = default;

bool IWatchable_Base::IW_IsWatchable()
{
    return false;
}

void IWatchable_Base::IW_SetPropValue(int32_t, VValueSingle&) {}

void IWatchable_Base::IW_GetPropInfo(int32_t, bool& outFlag, IWatchable_Base** outChild)
{
    outFlag = false;
    // The child pointer is optional, so null is accepted here; the flag is a reference and is
    // written on every call.
    if (outChild != nullptr)
        *outChild = nullptr;
}

int32_t IWatchable_Base::IW_GetIconID(int32_t)
{
    return kDefaultIconID;
}

bool IWatchable_Base::IW_UseCustomMenu(int32_t, std::vector<IWatchableMenuInfo>&)
{
    // False leaves the caller's menu vector exactly as it was passed in.
    return false;
}

void IWatchable_Base::IW_HandleCustomMenu(int32_t) {}

void IWatchable_Base::IW_DumpLeaks() {}

IStreamRequest::~IStreamRequest() = default;

VConnectionHandler::~VConnectionHandler() = default;

VConnectionHandlerFactory::~VConnectionHandlerFactory() = default;

VTCPConnectionHandlerFactory::VTCPConnectionHandlerFactory() = default;

VTCPConnectionHandlerFactory::~VTCPConnectionHandlerFactory() = default;

VError VTCPConnectionHandlerFactory::SetIP(const VString& inAddress)
{
    // VE_OK means only that the text was stored; it is not parsed here.
    fIP = inAddress;
    return VE_OK;
}

VString VTCPConnectionHandlerFactory::GetIP() const
{
    return fIP;
}

VError VTCPConnectionHandlerFactory::SetIsSSL(bool inIsSSL)
{
    fIsSSL = inIsSSL;
    return VE_OK;
}

bool VTCPConnectionHandlerFactory::IsSSL() const
{
    return fIsSSL;
}

}  // namespace ovak
