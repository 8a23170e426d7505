// The web request of each language context that serves one, in a table
// keyed by the context. Entries live only while a request scope is open:
// the last scope to end removes the context's entry.
#include "interpreter/processes/VWebRequestState.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VUUID.h"
#include "platform/ipc/VShortSectionLock.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VHTTPHeader.h"

namespace ovak {

namespace {

// Taken by the token holder (each web request and session) and by threads
// without it: a short section.
std::mutex sLock;
// Hashed by context: each request finds its entry, and each web session
// adds and removes one, among those of hundreds of sessions.
std::unordered_map<const VDBLanguageContext*, StWebRequest::State>& Table()
{
    static std::unordered_map<const VDBLanguageContext*, StWebRequest::State> sTable;
    return sTable;
}

// Counts the changes of the table's responses, changed under the lock
// after each: a response read at one count is still the context's while
// the count stays.
std::atomic<uint64_t> sResponsesChanges{0};

void NoteResponsesChanged()
{
    sResponsesChanges.store(sResponsesChanges.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// The response a thread read last, and the count it read it at: the
// commands of one request ask for it several times, without the lock while
// no request scope begins or ends.
struct KeptResponse {
    const VDBLanguageContext* fContext = nullptr;
    uint64_t fChanges = UINT64_MAX;
    IHTTPResponse* fResponse = nullptr;
};
thread_local KeptResponse tKeptResponse;

}   // namespace

IHTTPResponse* GetHTTPResponse(const VDBLanguageContext* inContext)
{
    KeptResponse& kept = tKeptResponse;
    if (kept.fContext == inContext && kept.fChanges == sResponsesChanges.load(std::memory_order_acquire))
        return kept.fResponse;
    StShortSectionLock lock(sLock);
    auto it = Table().find(inContext);
    IHTTPResponse* response = it != Table().end() ? it->second.fResponse : nullptr;
    kept = {inContext, sResponsesChanges.load(std::memory_order_relaxed), response};
    return response;
}

bool GetWebSessionID(const VDBLanguageContext* inContext, VString& outID)
{
    StShortSectionLock lock(sLock);
    auto it = Table().find(inContext);
    outID = it != Table().end() ? it->second.fSessionID : VString();
    return !outID.IsEmpty();
}

bool GetWebSessionExpires(const VDBLanguageContext* inContext, VTime& outExpires)
{
    StShortSectionLock lock(sLock);
    auto it = Table().find(inContext);
    if (it == Table().end() || !it->second.fHasExpires)
        return false;
    outExpires = it->second.fExpires;
    return true;
}

namespace {

const VDBLanguageContext* CurrentContext()
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr ? process->GetLanguageContext() : nullptr;
}

}   // namespace

IHTTPResponse* GetCurrentHTTPResponse()
{
    const VDBLanguageContext* context = CurrentContext();
    return context != nullptr ? GetHTTPResponse(context) : nullptr;
}

bool GetCurrentWebSessionID(VString& outID)
{
    const VDBLanguageContext* context = CurrentContext();
    if (context == nullptr) {
        outID.Clear();
        return false;
    }
    return GetWebSessionID(context, outID);
}

bool GetCurrentWebSessionExpires(VTime& outExpires)
{
    const VDBLanguageContext* context = CurrentContext();
    return context != nullptr && GetWebSessionExpires(context, outExpires);
}

void SetWebSession(const VDBLanguageContext* inContext, const VString& inID, const VTime* inExpires)
{
    if (inContext == nullptr)
        return;
    StShortSectionLock lock(sLock);
    StWebRequest::State& state = Table()[inContext];
    state.fSessionID = inID;
    state.fHasExpires = inExpires != nullptr;
    if (inExpires != nullptr)
        state.fExpires = *inExpires;
    state.fKept = true;
}

void ClearWebSession(const VDBLanguageContext* inContext)
{
    StShortSectionLock lock(sLock);
    Table().erase(inContext);
    NoteResponsesChanged();
}

void SetWebAuthenticationRefused(const VDBLanguageContext* inContext, bool inRefused)
{
    if (inContext == nullptr)
        return;
    StShortSectionLock lock(sLock);
    auto it = Table().find(inContext);
    if (it != Table().end())
        it->second.fAuthenticationRefused = inRefused;
}

bool GetWebAuthenticationRefused(const VDBLanguageContext* inContext)
{
    StShortSectionLock lock(sLock);
    auto it = Table().find(inContext);
    return it != Table().end() && it->second.fAuthenticationRefused;
}

bool GetWebRequestURL(const VDBLanguageContext* inContext, bool inSOAPAction, VString& outURL)
{
    std::string url;
    {
        StShortSectionLock lock(sLock);
        auto it = Table().find(inContext);
        if (it == Table().end() || it->second.fResponse == nullptr)
            return false;
        const IHTTPRequest& request = it->second.fResponse->GetRequest();
        url = request.GetURL();
        std::string action;
        if (inSOAPAction && request.GetHeaders().GetHeaderValue("SoapAction", action) && !action.empty()) {
            if (url.empty() || url.back() != '/')
                url += '/';
            const size_t first = action.find_first_not_of('"');
            const size_t last = action.find_last_not_of('"');
            if (first != std::string::npos)
                url += action.substr(first, last - first + 1);
        }
    }
    outURL.FromStdString(url);
    return !url.empty();
}

bool GetCurrentRequestURLFromWebProcess(V8ZTaskConcrete* inProcess, VString& outURL)
{
    outURL.Clear();
    if (inProcess == nullptr || (inProcess->GetType() != -3 && inProcess->GetType() != -33))
        return false;
    VDBLanguageContext* context = inProcess->GetLanguageContext();
    return context != nullptr && GetWebRequestURL(context, inProcess->GetType() == -33, outURL);
}

StWebRequest::StWebRequest(const VDBLanguageContext* inContext, IHTTPResponse* inResponse, const VUUID* inSession,
                           const VTime* inExpires)
    : fContext(inContext)
{
    if (inContext == nullptr)
        return;
    StShortSectionLock lock(sLock);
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
    NoteResponsesChanged();
}

StWebRequest::~StWebRequest()
{
    if (fContext == nullptr)
        return;
    StShortSectionLock lock(sLock);
    struct StNoteChange {
        ~StNoteChange() { NoteResponsesChanged(); }
    } noteChange;
    auto it = Table().find(fContext);
    if (fHadPrevious) {
        // A session kept meanwhile stays; the response comes back.
        if (it != Table().end() && it->second.fKept && !fPrevious.fKept) {
            it->second.fResponse = fPrevious.fResponse;
            return;
        }
        Table()[fContext] = fPrevious;
    } else if (it != Table().end()) {
        if (it->second.fKept)
            it->second.fResponse = nullptr;
        else
            Table().erase(it);
    }
}

}   // namespace ovak
