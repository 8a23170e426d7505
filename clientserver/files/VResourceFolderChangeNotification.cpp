// The resource folder change notice (see the header).
#include "clientserver/files/VResourceFolderChangeNotification.h"

#include "clientserver/V8ZRequest.h"
#include "platform/core/VStream.h"

namespace ovak {

// Sends the notice as one request: kind, 64-bit value and force flag, in the order the receiver
// must read them, and returns the result of the request's own Send.
VError VResourceFolderChangeNotification::Send(V8ZDatabase_application* inApp, void* inConnection) const
{
    St8ZRequest request(inApp, inConnection, kRequest_ResourceFolderChange);
    VStream* out = request->GetOutputStream();
    out->PutLong(fKind);
    out->Put<uint64_t>(fValue);
    out->PutLong(fForce);
    return request->Send();
}

}   // namespace ovak
