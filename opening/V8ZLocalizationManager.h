// The application's localization manager as the language definition sees
// it: localized string lists by number, single items and texts by key, and
// the dialect. The manager that reads the application's XLIFF files derives
// from this; until it exists every question answers "missing".
// Thread rule: a manager is filled at start-up and only read afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class V8ZLocalizationManager : public VObject, public IRefCountable {
public:
    ~V8ZLocalizationManager() override = default;

    // The dialect code: 1033 English US, 1036 French.
    virtual uint32_t GetDialect() const { return 1033; }
    // All strings of a list, in order; true when there is at least one.
    virtual bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<ovak::VString>& outStrings) const
    {
        outStrings.clear();
        return false;
    }
    // Item inIndex (from 1) of a list; false and an empty text when missing.
    virtual bool LocalizeStrSharpCode(int inList, int inIndex, ovak::VString& outText) const
    {
        outText.Clear();
        return false;
    }
    virtual bool LocalizeStringWithKey(const ovak::VString& inKey, ovak::VString& outText) const
    {
        outText.Clear();
        return false;
    }
    // A retained manager for a dialect; this one, retained, for its own.
    virtual V8ZLocalizationManager* RetainLocalizationManagerForDialect(uint32_t inDialect)
    {
        if (inDialect != GetDialect())
            return nullptr;
        Retain();
        return this;
    }
};

}  // namespace ovak
