/*
 * Keeps one table for the whole process that leads from a language context to the SOAP context of
 * the request it is serving, for code that has only the former at hand. A StSOAPRequest enters the
 * pair and, when destroyed, restores what it replaced, so nested scopes must end in reverse order.
 * One mutex guards each access.
 */
#include "soap/detail/VSOAPRequestScope.h"

#include <map>
#include <mutex>

namespace ovak {

namespace {

std::mutex sLock;
std::map<const VDBLanguageContext*, VSOAPContext*>& Table()
{
    static std::map<const VDBLanguageContext*, VSOAPContext*> sTable;
    return sTable;
}

}   // namespace

VSOAPContext* GetSOAPContext(const VDBLanguageContext* inContext)
{
    std::lock_guard<std::mutex> lock(sLock);
    auto it = Table().find(inContext);
    return it != Table().end() ? it->second : nullptr;
}

StSOAPRequest::StSOAPRequest(const VDBLanguageContext* inContext, VSOAPContext* inSOAPContext)
    : fContext(inContext), fPrevious(nullptr)
{
    if (fContext == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sLock);
    auto it = Table().find(fContext);
    if (it != Table().end()) {
        fPrevious = it->second;
        it->second = inSOAPContext;
    } else {
        Table().emplace(fContext, inSOAPContext);
    }
}

StSOAPRequest::~StSOAPRequest()
{
    if (fContext == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sLock);
    if (fPrevious != nullptr)
        Table()[fContext] = fPrevious;
    else
        Table().erase(fContext);
}

}   // namespace ovak
