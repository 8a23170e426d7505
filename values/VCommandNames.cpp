// The command-name finder that the language definition installs.
#include "values/VCommandNames.h"

#include <atomic>

namespace ovak {

namespace {

std::atomic<VCommandNameFinder> gFinder{nullptr};

}  // namespace

void SetCommandNameFinder(VCommandNameFinder inFinder)
{
    gFinder.store(inFinder);
}

void GetLanguageCommandName(int inNumber, VString& outName)
{
    if (VCommandNameFinder finder = gFinder.load())
        finder(inNumber, outName);
}

}  // namespace ovak
