// The web request of each language context that serves one, in a table
// keyed by the context. Entries live only while a request scope is open:
// the last scope to end removes the context's entry.
#include "interpreter/VWebRequestState.h"

#include <map>
#include <mutex>

#include "platform/core/VUUID.h"

namespace ovak {

namespace {

std::mutex sLock;
std::map<const VDBLanguageContext*, StWebRequest::State>& Table()
{
    static std::map<const VDBLanguageContext*, StWebRequest::State> sTable;
    return sTable;
}

}  // namespace

IHTTPResponse* GetHTTPResponse(const VDBLanguageContext* inContext)
{
    std::lock_guard<std::mutex> lock(sLock);
    auto it = Table().find(inContext);
    return it != Table().end() ? it->second.fResponse : nullptr;
}

bool GetWebSessionID(const VDBLanguageContext* inContext, VString& outID)
{
    std::lock_guard<std::mutex> lock(sLock);
    auto it = Table().find(inContext);
    outID = it != Table().end() ? it->second.fSessionID : VString();
    return !outID.IsEmpty();
}

bool GetWebSessionExpires(const VDBLanguageContext* inContext, VTime& outExpires)
{
    std::lock_guard<std::mutex> lock(sLock);
    auto it = Table().find(inContext);
    if (it == Table().end() || !it->second.fHasExpires)
        return false;
    outExpires = it->second.fExpires;
    return true;
}

StWebRequest::StWebRequest(const VDBLanguageContext* inContext, IHTTPResponse* inResponse, const VUUID* inSession,
                           const VTime* inExpires)
    : fContext(inContext)
{
    if (inContext == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sLock);
    auto it = Table().find(inContext);
    fHadPrevious = it != Table().end();
    if (fHadPrevious)
        fPrevious = it->second;
    State& state = Table()[inContext];
    if (inResponse != nullptr)
        state.fResponse = inResponse;
    if (inSession != nullptr) {
        if (inSession->IsNullUUID())
            state.fSessionID = VString();
        else
            inSession->GetString(state.fSessionID);
    }
    if (inExpires != nullptr) {
        state.fExpires = *inExpires;
        state.fHasExpires = true;
    }
}

StWebRequest::~StWebRequest()
{
    if (fContext == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sLock);
    if (fHadPrevious)
        Table()[fContext] = fPrevious;
    else
        Table().erase(fContext);
}

}  // namespace ovak
