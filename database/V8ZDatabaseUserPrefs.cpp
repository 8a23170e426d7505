// The user preferences of a database: the empty layer made at opening,
// which the opening chain fills, and its replacement.
#include "database/V8ZDatabase.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

void V8ZDatabase::_SetUserPreferences(VPreferences* inPrefs)
{
    if (inPrefs != nullptr)
        inPrefs->Retain();
    if (fUserPrefs != nullptr)
        fUserPrefs->Release();
    fUserPrefs = inPrefs;
}

bool V8ZDatabase::_Init_UserPrefs()
{
    if (fUserPrefs == nullptr)
        fUserPrefs = new VPreferences;
    return fUserPrefs != nullptr;
}

}  // namespace ovak
