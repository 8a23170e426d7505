// The names of the language's commands as value texts show them (the kinds
// of values whose text is the name of the command that makes them). The
// language definition installs the finder when a language becomes current;
// until then a command has no name.
// Thread rule: the finder is installed at start-up; any task may ask.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

// Sets outName to the name of command inNumber in the current language
// (left as it is when there is none).
using VCommandNameFinder = void (*)(int inNumber, VString& outName);
void SetCommandNameFinder(VCommandNameFinder inFinder);

// The name of command inNumber through the installed finder; outName is
// left as it is without a finder.
void GetLanguageCommandName(int inNumber, VString& outName);

}  // namespace ovak
