// Standard action strings taken apart: an action name, optionally
// followed by "?" and parameters "name=value" joined by "&"
// ("gotoPage?value=3").
#pragma once

#include <map>
#include <string>

#include "platform/core/VString.h"

namespace ovak {

class StdActionURL {
public:
    // The text before the first "?" (all of it without one; empty when it
    // begins with "?").
    static VString GetActionName(const VString& inURL);
    // The parameters after the first "?", by name: each piece with a "="
    // adds its pair unless the name is already there. The number of
    // entries.
    static int32_t GetActionParams(const VString& inURL, std::map<std::string, VString>& ioParams);
    // The "value" parameter, else the "index" one; false without either.
    static bool GetValueParameter(const VString& inURL, VString& outValue);
    // The same as an integer; false also when it is not a whole number.
    static bool GetValueParameter(const VString& inURL, int& outValue);
};

}   // namespace ovak
