// The finder of list boxes for SQL results (see the header).
#include "Sources/CoreRuntime/VSQLListBoxLoader.h"

#include <atomic>

namespace ovak {

namespace {
std::atomic<VSQLListBoxFinder> sFinder{nullptr};
}   // namespace

void SetSQLListBoxFinder(VSQLListBoxFinder inFinder) { sFinder.store(inFinder); }

std::unique_ptr<ISQLListBoxLoader> FindSQLListBoxLoader(runtime8zLink* inLink, VDataSource* inSource)
{
    const VSQLListBoxFinder finder = sFinder.load();
    if (finder == nullptr || inLink == nullptr || inSource == nullptr)
        return nullptr;
    return finder(inLink, inSource);
}

}   // namespace ovak
