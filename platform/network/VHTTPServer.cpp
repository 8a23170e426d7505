// The HTTP server's projects on Boost.Beast over Asio: the component with
// its page cache, the static files of the virtual host, the handlers
// chosen by their patterns, the serving of one request with the project's
// own rules on top (keep-alive, compression, HSTS, the request log), the
// listeners with TLS, and the start and stop of a project. The connections
// that read the requests and write the answers are in
// VHTTPServerConnection.cpp, the heads of the answers in VHTTPAnswerHead.cpp.
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <thread>
#include <unordered_map>

#include "platform/core/VTimeFormats.h"
#include "platform/core/VXMLEscape.h"
#include "platform/network/VMIMETypeManager.h"
#include "platform/network/VSslFramework.h"
#include "platform/network/detail/VHTTPServerShared.h"

namespace ovak {

namespace http_server_detail {

namespace {

// The Date header of an answer given now: a date to the second, formatted
// once a second by each connection thread.
const std::string& DateHeaderOf(const VTime& inNow)
{
    // One instance per thread, so formatting takes no lock and no other thread can change the text
    // a caller is still reading.
    static thread_local VRFC822Kept tDate;
    return tDate.Format(inNow);
}

// ---------------------------------------------------------------- cache

class VHTTPCacheManager final : public IHTTPCacheManager {
public:
    // Switching off empties the cache under the same lock, so a later switch on starts with no
    // entries; the hit and miss counts run on.
    void SetEnabled(bool inEnabled) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fEnabled = inEnabled;
        if (!inEnabled)
            _ClearLocked();
    }
    bool GetEnabled() const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fEnabled;
    }
    void SetMaxSize(uint64_t inBytes) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fMaxSize = inBytes;
        // A smaller limit takes effect at once: entries leave from the least recently used end
        // until the rest fits.
        _TrimLocked();
    }
    void SetCachedObjectMaxSize(uint64_t inBytes) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        // Judges only what is added from now on; entries already kept stay, even larger ones.
        fObjectMaxSize = inBytes;
    }
    void Clear() override
    {
        std::lock_guard<std::mutex> g(fMutex);
        _ClearLocked();
    }
    bool IsInCache(const std::string& inKey) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        // Leaves the counts and the order of use alone, so asking does not save an entry from
        // eviction.
        return fIndex.count(inKey) != 0;
    }
    bool AddData(const std::string& inKey, const std::string& inData, const std::string& inContentType) override
    {
        // Time 0 marks data that did not come from a file. GetData never looks at the time;
        // GetFreshFile would give the entry only to a caller asking for time 0.
        return _Add(inKey, inData, inContentType, 0);
    }
    bool AddFile(const std::string& inKey, const std::string& inFilePath) override
    {
        struct stat st {};
        if (::stat(inFilePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        {
            // A first check, so that a file too large or a disabled cache costs no read. The lock
            // is released before the disk is touched, and _Add checks again because the settings
            // may have changed meanwhile.
            std::lock_guard<std::mutex> g(fMutex);
            if (!fEnabled || uint64_t(st.st_size) > fObjectMaxSize)
                return false;
        }
        std::ifstream in(inFilePath, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The time was taken before the read: if the file is written afterwards, its new time no
        // longer equals the entry's and GetFreshFile refuses it.
        return _Add(inKey, data, HTTPMediaTypeOfPath(inFilePath), int64_t(st.st_mtime));
    }
    bool GetData(const std::string& inKey, std::string& outData, std::string& outContentType) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = fIndex.find(inKey);
        if (it == fIndex.end()) {
            ++fMisses;
            return false;
        }
        // Moves the entry to the front without copying it. Splicing keeps list iterators valid, so
        // fIndex needs no update, and the back of the list is always the entry unused for longest.
        fEntries.splice(fEntries.begin(), fEntries, it->second);
        outData = it->second->fData;
        outContentType = it->second->fContentType;
        ++it->second->fHits;
        ++fHits;
        return true;
    }
    // With a file time: the entry only while the file keeps that time.
    bool GetFreshFile(const std::string& inKey, int64_t inModified, std::string& outData)
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = fIndex.find(inKey);
        // Any difference counts, also an older time, as when a file is replaced by a backup. An
        // entry kept at 1000 is refused for a file now at 1005 or at 990; it stays in place until
        // _Add replaces it or it is evicted.
        if (it == fIndex.end() || it->second->fModified != inModified) {
            ++fMisses;
            return false;
        }
        fEntries.splice(fEntries.begin(), fEntries, it->second);
        outData = it->second->fData;
        ++it->second->fHits;
        ++fHits;
        return true;
    }
    bool AddFileData(const std::string& inKey, const std::string& inData, int64_t inModified)
    {
        // No media type is kept: LoadPage, the caller here, works it out from the path for each
        // answer.
        return _Add(inKey, inData, {}, inModified);
    }
    std::string GetStatistics(const std::string& inMediaType) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cache enabled=\"";
        xml += fEnabled ? "true" : "false";
        xml += "\" maxSize=\"" + std::to_string(fMaxSize) + "\" objectMaxSize=\"" + std::to_string(fObjectMaxSize) +
               "\" usedSize=\"" + std::to_string(fUsed) + "\" objects=\"" + std::to_string(fEntries.size()) +
               "\" hits=\"" + std::to_string(fHits) + "\" misses=\"" + std::to_string(fMisses) + "\"";
        if (!inMediaType.empty())
            xml += " mediaType=\"" + inMediaType + "\"";
        xml += ">\n";
        for (const auto& e : fEntries) {
            std::string key;
            // Keys hold file paths, which may contain quotes or ampersands that would break the
            // attribute.
            AppendXMLEscaped(e.fKey, key, EXMLEscaping::kAttribute);
            xml += "  <object key=\"" + key + "\" size=\"" + std::to_string(e.fData.size()) + "\" hits=\"" +
                   std::to_string(e.fHits) + "\"/>\n";
        }
        xml += "</cache>\n";
        return xml;
    }

    void GetPages(std::vector<std::string>& outPages, std::vector<uint64_t>& outHits,
                  int32_t& outUsedPercent) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        outPages.clear();
        outHits.clear();
        for (const auto& e : fEntries) {
            // LoadPage builds its keys as project, colon, folder, bar, path; what follows the
            // first bar is shown. "Shop:/srv/www|/srv/www/a.html" gives "/srv/www/a.html", and a
            // key without a bar is given whole.
            const size_t bar = e.fKey.find('|');
            outPages.push_back(bar == std::string::npos ? e.fKey : e.fKey.substr(bar + 1));
            outHits.push_back(e.fHits);
        }
        // A limit of 0 would divide by zero, so it reads as 0 percent. With 131072 bytes used of
        // 524288 the result is 25.
        outUsedPercent = fMaxSize == 0 ? 0 : int32_t(fUsed * 100 / fMaxSize);
    }

private:
    struct Entry {
        // The key is held here as well as in fIndex, so that an entry evicted from the end of the
        // list can be found in the index.
        std::string fKey;
        std::string fData;
        std::string fContentType;
        int64_t fModified = 0;
        uint64_t fHits = 0;
    };
    // Takes fMutex itself, and that mutex is not recursive: callers must not hold it.
    bool _Add(const std::string& inKey, const std::string& inData, const std::string& inType, int64_t inModified)
    {
        std::lock_guard<std::mutex> g(fMutex);
        // Data larger than the whole cache is refused here; once added, it would make _TrimLocked
        // evict every entry, itself included.
        if (!fEnabled || inData.size() > fObjectMaxSize || inData.size() > fMaxSize)
            return false;
        auto it = fIndex.find(inKey);
        if (it != fIndex.end()) {
            // The old size goes out before the new one is added, otherwise fUsed would count the
            // key twice and entries would be evicted too early. The replacement starts again with
            // 0 hits.
            fUsed -= it->second->fData.size();
            fEntries.erase(it->second);
            fIndex.erase(it);
        }
        fEntries.push_front(Entry{inKey, inData, inType, inModified, 0});
        fIndex[inKey] = fEntries.begin();
        fUsed += inData.size();
        _TrimLocked();
        return true;
    }
    // The caller holds fMutex, as for _ClearLocked.
    void _TrimLocked()
    {
        while (fUsed > fMaxSize && !fEntries.empty()) {
            // The size and the key are read from the entry, so both steps come before pop_back
            // destroys it. With a limit of 100 and 120 in use, dropping a last entry of 40 leaves
            // 80 and the loop ends.
            fUsed -= fEntries.back().fData.size();
            fIndex.erase(fEntries.back().fKey);
            fEntries.pop_back();
        }
    }
    void _ClearLocked()
    {
        fEntries.clear();
        fIndex.clear();
        fUsed = 0;
    }

    // Guards every field below; mutable so that the const readers can lock it.
    mutable std::mutex fMutex;
    bool fEnabled = true;
    // This limit and the next hold until a project starts and writes its own settings over them.
    uint64_t fMaxSize = 524288;
    uint64_t fObjectMaxSize = 512;
    // The sum of the fData sizes in fEntries; keys, media types and the containers themselves are
    // not counted. Each change to the list must change it too.
    uint64_t fUsed = 0;
    uint64_t fHits = 0;
    mutable uint64_t fMisses = 0;
    // Most recently used first.
    std::list<Entry> fEntries;
    // One iterator for each entry of fEntries. List iterators survive insertions and moves of
    // other entries, but an entry erased from the list must leave the index too.
    std::map<std::string, std::list<Entry>::iterator> fIndex;
};

// ---------------------------------------------------------------- component

class VHTTPServerComponent final : public IHTTPServerComponent {
public:
    void SetServerSignature(const std::string& inName, const std::string& inVersion,
                            const std::string& inComment) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        // Built as name, slash, version, then the comment in parentheses: "Srv", "2.1" and "beta"
        // give "Srv/2.1 (beta)". An empty version or comment is left out, and a comment of "0"
        // counts as none.
        fSignature = inName;
        if (!inVersion.empty())
            fSignature += "/" + inVersion;
        if (!inComment.empty() && inComment != "0")
            fSignature += " (" + inComment + ")";
    }
    std::string GetServerSignature() const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fSignature;
    }
    // The same into a text whose room it reuses.
    void CopyServerSignature(std::string& outSignature) const
    {
        std::lock_guard<std::mutex> g(fMutex);
        // Finish calls this for each answer with the text of the Server field, so a field that
        // already has the room needs no allocation.
        outSignature.assign(fSignature);
    }
    IHTTPServerProject* NewProject() override;
    VError AddProject(IHTTPServerProject* inProject) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        if (inProject == nullptr)
            return VE_INVALID_PARAMETER;
        // A project is listed once and retained once, however often it is added; RemoveProject
        // gives back that one reference.
        if (std::find(fProjects.begin(), fProjects.end(), inProject) == fProjects.end()) {
            inProject->Retain();
            fProjects.push_back(inProject);
        }
        return VE_OK;
    }
    VError RemoveProject(IHTTPServerProject* inProject) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = std::find(fProjects.begin(), fProjects.end(), inProject);
        // A project that is not listed, or null, which AddProject never lists, is not released and
        // the call still succeeds.
        if (it != fProjects.end()) {
            fProjects.erase(it);
            inProject->Release();
        }
        return VE_OK;
    }
    IHTTPCacheManager* GetCacheManager() override { return &fCache; }
    VHTTPCacheManager& GetCache() { return fCache; }
    std::string FormatHTTPDate(const VTime& inTime) const override { return FormatRFC822(inTime); }
    bool GetOption(const std::string& inName) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = fOptions.find(inName);
        // An option never set reads as false.
        return it != fOptions.end() && it->second;
    }
    void SetOption(const std::string& inName, bool inValue) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fOptions[inName] = inValue;
    }

private:
    mutable std::mutex fMutex;
    std::string fSignature = "8Z";
    std::vector<IHTTPServerProject*> fProjects;
    std::map<std::string, bool> fOptions;
    VHTTPCacheManager fCache;
};

VHTTPServerComponent& Component()
{
    // Created at the first call, which the language makes happen once even with several threads.
    // It is never deleted, so no destructor pulls it away from threads still running at exit.
    static VHTTPServerComponent* sComponent = new VHTTPServerComponent();   // lives until exit
    return *sComponent;
}

// The positions of the handlers whose patterns match paths, as a
// connection thread found them for the handlers of one stamp.
struct KeptHandlerMatches {
    // The kept positions are indexes into the fHandlers of this stamp; for another list they would
    // point at the wrong handlers or past its end.
    uint64_t fStamp = 0;
    std::unordered_map<std::string, std::vector<uint32_t>> fByPath;
};

IHTTPServerProject* VHTTPServerComponent::NewProject() { return new VHTTPServerProject(); }

}   // namespace

IVirtualHost* VHTTPResponse::GetVirtualHost() const { return fProject->GetVirtualHost(); }
IHTTPServerProject* VHTTPResponse::GetProject() const { return fProject; }
IHTTPServerProject* VVirtualHost::GetProject() const { return fProject; }

std::string VVirtualHost::GetCacheKey() const
{
    // The project name and the web folder open the key, so projects sharing the one cache do not
    // meet on the same key unless both agree.
    return fProject->fSettings.GetProjectName() + ":" + fProject->fSettings.GetWebFolderPath();
}

VError VVirtualHost::ResolveURLToFilePath(const std::string& inURLPath, std::string& outFilePath) const
{
    return HTTPResolveFilePath(fProject->fSettings.GetWebFolderPath(), inURLPath, fProject->fSettings.GetIndexPageName(),
                               outFilePath);
}

VError VVirtualHost::LoadPage(IHTTPResponse* ioResponse)
{
    // The cast is unchecked: the response passed must be a VHTTPResponse.
    auto* response = static_cast<VHTTPResponse*>(ioResponse);
    const std::string& method = response->fRequest.fMethod;
    // The error goes back to Serve, which turns its number into the status of the answer unless an
    // error handler deals with it.
    if (method != "GET" && method != "HEAD")
        return MakeHTTPError(405);
    // A web folder that does not exist has the default page as its home page.
    const std::string webFolder = fProject->fSettings.GetWebFolderPath();
    std::error_code missing;
    // With the error code passed, exists does not throw; a folder that cannot be looked up counts
    // as missing.
    if (!webFolder.empty() && !std::filesystem::exists(webFolder, missing)) {
        const std::string page = fProject->fSettings.GetDefaultIndexPage();
        const std::string& url = response->fRequest.fPath;
        if (page.empty() || (url != "/" && url != "/" + fProject->fSettings.GetIndexPageName()))
            return MakeHTTPError(404);
        response->fStatus = 200;
        response->fBody = page;
        response->fHasBody = true;
        // A media type set earlier on the response is kept.
        if (!response->fHeaders.IsHeaderSet("Content-Type"))
            response->fHeaders.SetHeaderValue("Content-Type", "text/html; charset=UTF-8");
        return VE_OK;
    }
    std::string path;
    if (VError err = ResolveURLToFilePath(response->fRequest.fPath, path); err != VE_OK)
        return err;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return MakeHTTPError(404);
    VTime modified;
    modified.FromStamp(VTime(0).GetStamp());
    {
        // Seconds since the Unix epoch to the toolbox stamp (milliseconds since year 1).
        VTime epoch;
        epoch.FromUTCTime(1970, 1, 1);
        // The file time is widened to 64 bits before the multiplication. A time of 86400 seconds
        // becomes the stamp of 1970-01-01 plus 86400000, that is 1970-01-02.
        modified.FromStamp(epoch.GetStamp() + int64_t(st.st_mtime) * 1000);
    }
    std::string lastModified = FormatRFC822(modified);
    std::string since = response->fRequest.fHeaders.GetHeaderValue("If-Modified-Since");
    VTime sinceTime;
    // Both sides are cut to whole seconds, the precision of an HTTP date. A file changed at second
    // 10 is a 304 for a client that has second 10 and is sent again to one that has second 9. A
    // date that cannot be parsed is ignored, and the page is sent whole.
    if (!since.empty() && ParseRFC822(since, sinceTime) && sinceTime.GetStamp() / 1000 >= modified.GetStamp() / 1000) {
        response->fStatus = 304;
        response->fHasBody = true;
        response->fBody.clear();
        response->fHeaders.SetHeaderValue("Last-Modified", lastModified);
        return VE_OK;
    }
    VHTTPCacheManager& cache = Component().GetCache();
    std::string key = GetCacheKey() + "|" + path;
    std::string data;
    // Asked with the time just read from the disk, so an edited file is a miss and is read again
    // below.
    if (!cache.GetFreshFile(key, int64_t(st.st_mtime), data)) {
        std::ifstream in(path, std::ios::binary);
        // The file may have gone or be unreadable although stat found it; the client sees the same
        // 404 as for a missing one.
        if (!in)
            return MakeHTTPError(404);
        data.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The result is ignored: the cache may refuse a file over its limits, and the answer is
        // made from data either way. The text is moved into the body only after this copy is
        // taken.
        if (fProject->fSettings.GetEnableCache())
            cache.AddFileData(key, data, int64_t(st.st_mtime));
    }
    response->fStatus = 200;
    response->fBody = std::move(data);
    response->fHasBody = true;
    if (!response->fHeaders.IsHeaderSet("Content-Type"))
        response->fHeaders.SetHeaderValue("Content-Type", VMIMETypeManager::Get().FindContentTypeOfPath(path));
    response->fHeaders.SetHeaderValue("Last-Modified", lastModified);
    return VE_OK;
}

void VHTTPServerProject::Track(const std::shared_ptr<void>& inConnection, std::function<void()> inCloser)
{
    std::lock_guard<std::mutex> g(fConnectionsMutex);
    // Keyed by the address of the connection, which is what Untrack receives; tracking the same
    // address again replaces its entry.
    fConnections[inConnection.get()] = {inConnection, std::move(inCloser)};
}

void VHTTPServerProject::Untrack(const void* inConnection)
{
    std::lock_guard<std::mutex> g(fConnectionsMutex);
    // Stop waits for this map to become empty, so a connection that ends without coming here holds
    // the stop up until its deadline. An unknown address is ignored.
    fConnections.erase(inConnection);
}

// The positions of every handler (enabled or not) with a pattern that
// matches the path, in the handlers' order.
std::vector<uint32_t> VHTTPServerProject::_MatchingHandlers(const std::string& inPath,
                                                            std::shared_lock<std::shared_mutex>&)
{
    // The unnamed lock parameter is not used; it makes the caller show that it holds
    // fHandlersMutex, without which fHandlers could change during the loop.
    VString path;
    path.FromStdString(inPath);
    std::vector<uint32_t> matching;
    for (size_t index = 0; index < fHandlers.size(); ++index) {
        HandlerEntry& entry = *fHandlers[index];
        for (size_t i = 0; i < entry.fMatchers.size(); ++i) {
            // A pattern that gave no matcher matches nothing.
            if (!entry.fMatchers[i])
                continue;
            // The shared lock lets several connection threads in here at once, so each matcher has
            // its own mutex and runs one search at a time.
            std::lock_guard<std::mutex> g(*entry.fLocks[i]);
            std::vector<int32_t> starts, lengths;
            if (entry.fMatchers[i]->Find(path, 0, 0, starts, lengths)) {
                // One matching pattern is enough, and the break keeps the handler from being
                // listed twice. Disabled handlers are listed too, because the list is kept while
                // they may be switched on later.
                matching.push_back(uint32_t(index));
                break;
            }
        }
    }
    return matching;
}

// The first enabled handler with a pattern matching the path. The patterns
// of a path are run once per connection thread until the handlers change
// (their stamp); whether a handler is enabled is read at each request.
IHTTPRequestHandler* VHTTPServerProject::_FindHandler(const std::string& inPath,
                                                      std::shared_lock<std::shared_mutex>& inLock)
{
    // One set per thread and not per project: a thread that turns to a list with another stamp
    // drops everything it kept.
    static thread_local KeptHandlerMatches tKept;
    if (tKept.fStamp != fHandlersStamp) {
        tKept.fByPath.clear();
        tKept.fStamp = fHandlersStamp;
    }
    std::vector<uint32_t> unkept;
    const std::vector<uint32_t>* matching = nullptr;
    if (auto it = tKept.fByPath.find(inPath); it != tKept.fByPath.end()) {
        matching = &it->second;
    } else if (inPath.size() <= kMaxKeptPathLength) {
        // Clients choose the paths, so the number kept is bounded. A full map is emptied whole and
        // fills again from the paths still asked for.
        if (tKept.fByPath.size() >= kMaxKeptPaths)
            tKept.fByPath.clear();
        // The pointer goes to the value inside the map, which stays where it is while this call
        // goes on.
        matching = &tKept.fByPath.emplace(inPath, _MatchingHandlers(inPath, inLock)).first->second;
    } else {
        // A path too long to keep has its patterns run again at each request; unkept holds the
        // result until the end of the call.
        unkept = _MatchingHandlers(inPath, inLock);
        matching = &unkept;
    }
    // The handlers' order decides: if positions 1 and 4 match and 1 is disabled, 4 serves the
    // request.
    for (uint32_t index : *matching)
        if (fHandlers[index]->fHandler->GetEnable())
            return fHandlers[index]->fHandler;
    return nullptr;
}

void VHTTPServerProject::Serve(VHTTPResponse& ioResponse)
{
    ++fHits;
    const std::string& method = ioResponse.fRequest.fMethod;
    if (method == "TRACE" && !fSettings.GetEnableTRACE()) {
        ioResponse.ReplyWithStatus(405);
        return;
    }
    // Held until the answer is made, the handler's own work included, so the handler pointer stays
    // good. Start takes this mutex exclusively; a handler that waited for the exclusive lock
    // during its own request would block for ever.
    std::shared_lock<std::shared_mutex> lock(fHandlersMutex);
    // Only looked up here; it runs after the authentication below has passed.
    IHTTPRequestHandler* handler = _FindHandler(ioResponse.fRequest.fPath, lock);
    VError err = VE_OK;
    if (fAuthManager != nullptr)
        err = fAuthManager->CheckAndValidateAuthentication(&ioResponse);
    if (err == VE_OK) {
        // The static files are the fallback, reached only past the authentication check like the
        // other handlers.
        if (handler == nullptr)
            handler = &fStaticHandler;
        err = handler->HandleRequest(&ioResponse);
        if (err != VE_OK) {
            // Each error handler receives the error as the one before left it, and the first to
            // return VE_OK ends the chain with its own answer. An authentication refusal does not
            // come through here.
            for (auto* e : fErrorHandlers) {
                err = e->ProcessError(err, handler, &ioResponse);
                if (err == VE_OK)
                    break;
            }
        }
    }
    if (err != VE_OK) {
        // An HTTP error gives its own number, so 404 stays 404. Any other error, or a number
        // outside 100 to 599, becomes 500.
        int status = IsHTTPError(err) && ErrorNumber(err) >= 100 && ErrorNumber(err) <= 599 ? int(ErrorNumber(err)) : 500;
        // A refusal gets the challenge of the project's authentication manager.
        if (status == 401 && fAuthManager != nullptr && !ioResponse.fHeaders.IsHeaderSet("WWW-Authenticate"))
            fAuthManager->SetAuthorizationHeader(&ioResponse);
        if (status == 401 && ioResponse.fHeaders.IsHeaderSet("WWW-Authenticate")) {
            // The challenge is copied and set again after ReplyWithStatus, so it is in the answer
            // whatever that call does to the headers.
            std::string challenge = ioResponse.fHeaders.GetHeaderValue("WWW-Authenticate");
            ioResponse.ReplyWithStatus(401);
            ioResponse.fHeaders.SetHeaderValue("WWW-Authenticate", challenge);
        } else {
            ioResponse.ReplyWithStatus(status);
        }
    } else if (!ioResponse.HasAnswer()) {
        // A handler that reports success but answered nothing must not leave the client without a
        // reply.
        ioResponse.ReplyWithStatus(500);
    }
    // A handler may write a body and set no status; that counts as success.
    if (ioResponse.fStatus == 0)
        ioResponse.fStatus = 200;
}

bool VHTTPServerProject::Finish(VHTTPResponse& r, int inRequestsOnConnection,
                                const std::optional<AnswerChoice>& inChoice)
{
    VHTTPHeader& h = r.fHeaders;
    // The signature is written straight into the field's text. The reference is good only until
    // the next header change, so it is used up within this statement.
    Component().CopyServerSignature(h.SetHeaderSlot("Server"));
    h.SetHeaderValue("Date", DateHeaderOf(VTime::Now()));
    // A Cache-Control set by the handler wins.
    if (!r.fCacheable && !h.IsHeaderSet("Cache-Control"))
        h.SetHeaderValue("Cache-Control", "no-cache");
    // Sent over TLS only; browsers ignore this header on a plain connection.
    if (r.fSecured && fSettings.GetHSTSEnabled())
        h.SetHeaderValue("Strict-Transport-Security", "max-age=" + std::to_string(fSettings.GetHSTSMaxAge()));
    // Compression of the body, within the thresholds.
    if (const EHTTPCompressionKind kind = inChoice ? inChoice->fCompression : CompressionFor(r);
        kind != COMPRESSION_NONE) {
        std::string packed;
        // When compression fails, the body and headers stay as they were and the answer goes out
        // uncompressed.
        if (HTTPCompress(r.fBody, kind, fSettings.GetCompressionLevel(), packed)) {
            // The body changes size here, so a length taken before Finish no longer fits.
            r.fBody = std::move(packed);
            h.SetHeaderValue("Content-Encoding", kind == COMPRESSION_GZIP ? "gzip" : "deflate");
            h.SetHeaderValue("Vary", "Accept-Encoding");
        }
    }
    // A choice made earlier by the caller is followed as it is; without one, the decision is taken
    // now.
    const bool keep = inChoice ? inChoice->fKeep : KeepsConnection(r, inRequestsOnConnection);
    if (keep) {
        h.SetHeaderValue("Connection", "Keep-Alive");
        // Written in the field's own text.
        char numbers[2][12];
        // Twelve characters hold any 32-bit int, whose longest form, -2147483648, has eleven.
        // to_chars writes no terminator, so the view carries the length.
        const auto number = [&numbers](int inIndex, int inValue) {
            return std::string_view(
                numbers[inIndex],
                size_t(std::to_chars(numbers[inIndex], numbers[inIndex] + 12, inValue).ptr - numbers[inIndex]));
        };
        const std::string_view timeout = number(0, fSettings.GetKeepAliveTimeout());
        // The requests still allowed on this connection: a limit of 100 with 3 counted gives 97.
        // KeepsConnection refuses once the count reaches the limit, so a connection it keeps has
        // at least 1 left.
        const std::string_view max = number(1, fSettings.GetKeepAliveMaxRequests() - inRequestsOnConnection);
        std::string& value = h.SetHeaderSlot("Keep-Alive");
        value.assign("timeout=").append(timeout).append(", max=").append(max);
    } else {
        h.SetHeaderValue("Connection", "close");
        // A Keep-Alive field set by a handler would contradict the close.
        h.RemoveHeader("Keep-Alive");
    }
    return keep;
}

EHTTPCompressionKind VHTTPServerProject::CompressionFor(const VHTTPResponse& r) const
{
    const VHTTPHeader& h = r.fHeaders;
    // Only a complete 200 answer with a body to send qualifies; one already encoded is not packed
    // twice.
    if (!r.fCompressionAllowed || !fSettings.GetAllowCompression() || fSettings.GetCompressionLevel() == 0 ||
        h.IsHeaderSet("Content-Encoding") || r.fStatus != 200 || r.fRequest.fMethod == "HEAD")
        return COMPRESSION_NONE;
    // A negative limit on the response means the project's own; 0 is a real limit. Both ends are
    // included: with 1024 and 65536, bodies of exactly those sizes are compressed.
    const int64_t min = r.fCompressionMin >= 0 ? r.fCompressionMin : fSettings.GetCompressionMinThreshold();
    const int64_t max = r.fCompressionMax >= 0 ? r.fCompressionMax : fSettings.GetCompressionMaxThreshold();
    const int64_t size = int64_t(r.fBody.size());
    if (size < min || size > max || !HTTPIsCompressibleType(h.GetHeaderValue("Content-Type")))
        return COMPRESSION_NONE;
    return HTTPChooseCompression(r.fRequest.fHeaders.GetHeaderValue("Accept-Encoding"));
}

bool VHTTPServerProject::KeepsConnection(const VHTTPResponse& inResponse, int inRequestsOnConnection) const
{
    // The server's own reasons to close come first; only when none applies does the client's wish
    // decide.
    if (!fSettings.GetAcceptKeepAliveConnections() || inResponse.fClose ||
        inRequestsOnConnection >= fSettings.GetKeepAliveMaxRequests())
        return false;
    return inResponse.fRequest.AsksToKeepConnection();
}

void VHTTPServerProject::LogExchange(const VHTTPResponse& inResponse, uint64_t inBytesSent, uint64_t inBytesReceived,
                                     uint64_t inConnectionID, int64_t inMilliseconds)
{
    if (!fLog.IsWriting())
        return;   // no log kept: no record made
    VHTTPLogRecord record;
    const VHTTPRequest& q = inResponse.fRequest;
    // The moment the record is made, at the end of the exchange and not at the request's arrival;
    // the duration is recorded separately.
    record.fTime = VTime::Now();
    record.fPeerIP = q.fPeerIP;
    record.fLocalIP = q.fLocalIP;
    record.fHost = q.GetHost();
    record.fMethod = q.fMethod;
    record.fRawTarget = q.fRawTarget;
    record.fPath = q.fPath;
    record.fQuery = q.fQuery;
    record.fVersion = q.GetHTTPVersionName();
    // The user stays empty for a request without credentials.
    if (const IHTTPAuthenticationInfo* auth = q.GetAuthenticationInfo())
        record.fUser = auth->GetUserName();
    record.fReferer = q.fHeaders.GetHeaderValue("Referer");
    record.fUserAgent = q.fHeaders.GetHeaderValue("User-Agent");
    record.fCookie = q.fHeaders.GetHeaderValue("Cookie");
    record.fStatus = inResponse.fStatus;
    record.fBytesSent = inBytesSent;
    record.fBytesReceived = inBytesReceived;
    record.fConnectionID = inConnectionID;
    record.fMilliseconds = inMilliseconds;
    fLog.Write(record);
}

// Needs fIO. The acceptor and the port are handed out only on success; on an early return the
// local acceptor closes its socket.
VError VHTTPServerProject::_OpenAcceptor(std::unique_ptr<tcp::acceptor>& outAcceptor, int inGivenSocket,
                                         const std::string& inAddress, int inPort, std::atomic<uint16_t>& outBound)
{
    beast::error_code ec;
    // On a strand of its own: its accepts run there, one after the other on
    // whichever worker, and so does the close of a stop.
    auto acceptor = std::make_unique<tcp::acceptor>(net::make_strand(*fIO));
    if (inGivenSocket >= 0) {
        // assign must be told the protocol, so the address family is read from the socket itself.
        // Neither bind nor listen is called on a given socket: it must come already bound and
        // listening.
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ::getsockname(inGivenSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        acceptor->assign(addr.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), inGivenSocket, ec);
        if (ec)
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(ec.message().c_str()));
    } else {
        // No address means all interfaces: the IPv6 any-address, which also takes IPv4 connections
        // once v6_only is off below. An address that does not parse is refused with its text in
        // the message.
        net::ip::address address = inAddress.empty() ? net::ip::address(net::ip::address_v6::any())
                                                     : net::ip::make_address(inAddress, ec);
        if (ec)
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(("bad listening address " + inAddress).c_str()));
        tcp::endpoint endpoint(address, static_cast<uint16_t>(inPort));
        acceptor->open(endpoint.protocol(), ec);
        // Only the unspecified address falls back to IPv4; an explicit IPv6 address on a machine
        // without IPv6 is an error.
        if (ec && inAddress.empty()) {
            // No IPv6 stack: the IPv4 any-address.
            endpoint = tcp::endpoint(net::ip::address_v4::any(), static_cast<uint16_t>(inPort));
            ec.clear();
            acceptor->open(endpoint.protocol(), ec);
        }
        if (!ec && endpoint.protocol() == tcp::v6())
            acceptor->set_option(net::ip::v6_only(false), ec);
        ec.clear();
        // Lets a restarted server bind its port while old connections of the last run still linger
        // in TIME_WAIT.
        acceptor->set_option(net::socket_base::reuse_address(true), ec);
        acceptor->bind(endpoint, ec);
        if (ec) {
            std::string message = "cannot listen on port " + std::to_string(inPort) + ": " + ec.message();
            // A refused low port has its own error code, apart from a port already in use or
            // another bind failure.
            if (ec == net::error::access_denied && inPort < 1024) {
                message += " (a port below 1024 needs the capability: setcap cap_net_bind_service=+ep on the "
                           "executable)";
                return vThrowError(VE_HTTP_LOW_PORT_DENIED, VString(message.c_str()));
            }
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(message.c_str()));
        }
        acceptor->listen(net::socket_base::max_listen_connections, ec);
        if (ec)
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(ec.message().c_str()));
    }
    // Read back from the socket, because with port 0 the system picks one, and for a given socket
    // the port is not known here at all.
    outBound = acceptor->local_endpoint(ec).port();
    outAcceptor = std::move(acceptor);
    return VE_OK;
}

VError VHTTPServerProject::_SetUpTLS()
{
    namespace fs = std::filesystem;
    fs::path folder = fSettings.GetSSLCertificatesFolderPath();
    fs::path cert = folder / "cert.pem", key = folder / "key.pem", dh = folder / "dhparams.pem";
    std::error_code fec;
    // Each message names the file at fault, with its path.
    const auto refuse = [](const std::string& inWhat, const fs::path& inFile, const std::string& inWhy) {
        return vThrowError(VE_HTTP_TLS_SETUP, VString((inWhat + " \"" + inFile.string() + "\" " + inWhy).c_str()));
    };
    // With an empty folder the three names would be looked up in the current directory.
    if (folder.empty())
        return vThrowError(VE_HTTP_TLS_SETUP, VString("no certificates folder is set for HTTPS"));
    if (!fs::exists(cert, fec))
        return refuse("the certificate file", cert, "is missing");
    if (!fs::exists(key, fec))
        return refuse("the key file", key, "is missing");
    auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
    beast::error_code ec;
    // With SSL 2 and 3 and TLS 1.0 and 1.1 excluded, TLS 1.2 is the oldest version a client can
    // use.
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                         ec);
    // The file holds the server's own certificate first, then the intermediate ones. It is loaded
    // before the key because OpenSSL checks a key against the certificate already present.
    context->use_certificate_chain_file(cert.native(), ec);
    if (ec)
        return refuse("the certificate file", cert, "cannot be used: " + ec.message());
    context->use_private_key_file(key.native(), ssl::context::pem, ec);
    if (ec)
        return refuse("the key file", key, "cannot be used with the certificate: " + ec.message());
    // The folder's parameters when they pass the check, else the process's
    // default ones (made in the background), else the library's own.
    std::string parameters;
    if (fs::exists(dh, fec)) {
        std::ifstream in(dh, std::ios::binary);
        parameters.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Parameters that fail the check are dropped, so the next step takes the default ones as
        // if the file were absent.
        if (!SslFramework::CheckDHparams(parameters, false))
            parameters.clear();
    }
    if (parameters.empty())
        parameters = SslFramework::GetDefaultDHparams();
    if (!parameters.empty())
        (void)SslFramework::ApplyDHparams(context->native_handle(), parameters);
    if (!SslFramework::ApplyCipherList(context->native_handle()))
        return vThrowError(VE_HTTP_TLS_SETUP, VString("no cipher of the cipher list can be used"));
    // Stored only once every step has passed, so fTLS never holds a half-prepared context.
    fTLS = std::move(context);
    return VE_OK;
}

VError VHTTPServerProject::Start()
{
    // Held through the whole start, so a Start or Stop from another thread waits until this one
    // has finished or undone its work.
    std::lock_guard<std::mutex> g(fStateMutex);
    if (fRunning)
        return VE_OK;
    bool http = IsHTTPEnabled(), https = IsHTTPSEnabled();
    if (!http && !https)
        return vThrowError(VE_HTTP_CANNOT_BIND, VString("neither HTTP nor HTTPS is enabled"));
    // The patterns of the handlers, compiled for this run.
    {
        // Exclusive, because connection threads read these lists under the shared lock.
        std::unique_lock<std::shared_mutex> h(fHandlersMutex);
        for (auto& entry : fHandlers) {
            entry->fPatterns.clear();
            entry->fMatchers.clear();
            entry->fLocks.clear();
            // A handler that cannot give its patterns serves nothing this run.
            if (entry->fHandler->GetPatterns(&entry->fPatterns) != VE_OK)
                entry->fPatterns.clear();
            for (const auto& p : entry->fPatterns) {
                // fMatchers and fLocks grow together: _MatchingHandlers uses the same index in
                // both.
                entry->fMatchers.emplace_back(VRegexMatcher::Create(p), false);
                entry->fLocks.push_back(std::make_unique<std::mutex>());
            }
        }
        // Changed under the same lock as the matchers, so a connection thread that sees the new
        // list also sees the new stamp and drops its kept positions.
        fHandlersStamp = NewHandlersStamp();
    }
    // Made first, since the acceptors are built on it. Each run has a new one: a stopped context
    // does not run again unless it is restarted.
    fIO = std::make_unique<net::io_context>();
    VError err = VE_OK;
    // TLS comes before the ports, so an unusable certificate is reported before any port is
    // opened.
    if (https)
        err = _SetUpTLS();
    if (err == VE_OK && http)
        err = _OpenAcceptor(fHTTPAcceptor, fGivenHTTPSocket, fSettings.GetListeningAddress(), fSettings.GetListeningPort(),
                            fBoundHTTPPort);
    if (err == VE_OK && https)
        err = _OpenAcceptor(fHTTPSAcceptor, fGivenHTTPSSocket, fSettings.GetListeningAddress(),
                            fSettings.GetListeningSSLPort(), fBoundHTTPSPort);
    if (err != VE_OK) {
        // The acceptors belong to the I/O context and must go before it.
        fHTTPAcceptor.reset();
        fHTTPSAcceptor.reset();
        fTLS.reset();
        fIO.reset();
        fBoundHTTPPort = fBoundHTTPSPort = 0;
        return err;
    }
    // The given sockets now belong to the acceptors.
    fGivenHTTPSocket = fGivenHTTPSSocket = -1;
    fLog.Configure(fSettings);
    // The cache is the component's, not the project's: with several projects the settings of the
    // last one started hold for all, and switching it off here drops the pages of the others.
    Component().GetCache().SetEnabled(fSettings.GetEnableCache());
    Component().GetCache().SetMaxSize(fSettings.GetCacheMaxSize());
    Component().GetCache().SetCachedObjectMaxSize(fSettings.GetCachedObjectMaxSize());
    fConnectionPool = std::make_unique<VWorkerPool>(0, kIdleConnectionThreads, kConnectionThreadIdleSeconds, 1,
                                                    kMaxConnectionThreads + kMaxHandlerThreads, 0, false);
    // The accepts are set up before the worker threads exist, because io_context::run returns at
    // once when it finds no work.
    if (fHTTPAcceptor)
        _Accept(fHTTPAcceptor.get(), false);
    if (fHTTPSAcceptor)
        _Accept(fHTTPSAcceptor.get(), true);
    // Set before the workers run, so the first connection already finds the project running.
    fRunning = true;
    fStartTime = VTime::Now();
    // At least one thread must run the context or nothing would be accepted: 0 becomes 1, and 1000
    // becomes 256.
    int workers = std::clamp(fSettings.GetWorkerCount(), 1, 256);
    for (int i = 0; i < workers; ++i)
        fWorkers.emplace_back([io = fIO.get()] { io->run(); });
    if (fListener)
        fListener(true);
    return VE_OK;
}

VError VHTTPServerProject::Stop()
{
    // A unique_lock, because it is released before the listener is called at the end.
    std::unique_lock<std::mutex> g(fStateMutex);
    if (!fRunning)
        return VE_OK;
    fRunning = false;
    for (tcp::acceptor* acceptor : {fHTTPAcceptor.get(), fHTTPSAcceptor.get()}) {
        // An acceptor may not be used by two threads at once, so the close is queued on its
        // strand, where it cannot overlap an accept. The pointer stays good: the acceptors are
        // released after the workers are joined.
        if (acceptor != nullptr)
            net::post(acceptor->get_executor(), [acceptor] {
                beast::error_code ec;
                acceptor->close(ec);
            });
    }
    {
        std::lock_guard<std::mutex> c(fConnectionsMutex);
        // The closers run under fConnectionsMutex, so a closer must not call Track or Untrack
        // directly; that would lock the same mutex twice.
        for (auto& [key, value] : fConnections)
            value.second();
    }
    // Connections finish their current answer; then the workers leave.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The mutex is released before each sleep so that ending connections can untrack themselves.
    // After five seconds the stop goes on without those that remain.
    for (;;) {
        {
            std::lock_guard<std::mutex> c(fConnectionsMutex);
            if (fConnections.empty())
                break;
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Makes run return in every worker without waiting for pending operations; the joins that
    // follow are then short.
    fIO->stop();
    for (auto& t : fWorkers)
        if (t.joinable())
            t.join();
    fWorkers.clear();
    // The connection threads end with their connections; their sockets
    // belong to the I/O context, which goes below.
    if (fConnectionPool) {
        // Comes before fIO is released, because the connection threads still use sockets that
        // belong to it.
        fConnectionPool->Stop();
        fConnectionPool.reset();
    }
    {
        std::lock_guard<std::mutex> c(fConnectionsMutex);
        // Drops what outlived the deadline.
        fConnections.clear();
    }
    fHTTPAcceptor.reset();
    fHTTPSAcceptor.reset();
    fIO.reset();
    fTLS.reset();
    fBoundHTTPPort = fBoundHTTPSPort = 0;
    // Copied under the lock and called after its release, so the listener may call Start or Stop.
    auto listener = fListener;
    g.unlock();
    if (listener)
        listener(false);
    return VE_OK;
}

}   // namespace http_server_detail

IHTTPServerComponent* GetHTTPServerComponent() { return &http_server_detail::Component(); }

// Returns 0 for a complete request, 1 when more bytes are needed, else the status of the refusal.
// outRequest is written only with 0.
int HTTPReadRequestFromBytes(const std::string& inBytes, uint64_t inMaxBody, VHTTPParsedRequest& outRequest)
{
    using namespace http_server_detail;
    http::request_parser<http::string_body> parser;
    parser.header_limit(uint32_t(kMaxHeaderBlock));
    parser.body_limit(inMaxBody);
    // Without eager parsing, the first put stops after the header, so CheckRequestHeader can
    // refuse the request before any of its body is read.
    parser.eager(false);
    beast::error_code ec;
    size_t used = parser.put(net::buffer(inBytes), ec);
    if (ec == http::error::need_more && !parser.is_header_done())
        return 1;
    // need_more once the header is complete only means the body is not there yet; that is settled
    // below.
    if (ec && ec != http::error::need_more)
        return StatusOfParseError(ec, parser);
    if (int status = CheckRequestHeader(parser, inMaxBody); status != 0)
        return status;
    parser.eager(true);
    // used counts the bytes already taken, so each round continues behind them. With a
    // Content-Length of 5 and only 3 body bytes, the loop runs out of input and the answer is 1.
    while (!parser.is_done() && used < inBytes.size()) {
        size_t n = parser.put(net::buffer(inBytes.data() + used, inBytes.size() - used), ec);
        if (ec == http::error::need_more)
            return 1;
        if (ec)
            return StatusOfParseError(ec, parser);
        // A round that takes nothing would repeat for ever.
        if (n == 0)
            break;
        used += n;
    }
    if (!parser.is_done())
        return 1;
    auto& req = parser.get();
    outRequest.fMethod = std::string(req.method_string());
    outRequest.fTarget = std::string(req.target());
    outRequest.fHeaders.Clear();
    // Added one by one, not set, so a name that occurs several times keeps all its values in
    // order.
    for (const auto& f : req)
        outRequest.fHeaders.AddHeaderValue(std::string(f.name_string()), std::string(f.value()));
    outRequest.fBody = req.body();
    return 0;
}

}  // namespace ovak
