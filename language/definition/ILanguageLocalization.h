// The localized strings the language definition reads: theme names,
// command prototypes, keywords and line-check messages, by list number or
// key, for a dialect. The language library owns the interface; the
// localization manager of the opening subsystem implements it
// (opening/localization/V8ZLocalizationManager.h) and tests use fakes.
// Thread rule: a manager's lookups are const and may run on any task.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class ILanguageLocalization : public IRefCountable {
public:
    // The dialect code: 1033 English US, 1036 French.
    virtual uint32_t GetDialect() const = 0;
    // All strings of a list, in order; true when there is at least one.
    virtual bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const = 0;
    // Item inIndex (from 1) of a list; false when missing (an empty legacy
    // string clears the text; otherwise it is left as it was).
    virtual bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const = 0;
    virtual bool LocalizeStringWithKey(const VString& inKey, VString& outText) const = 0;
    // A retained localization for a dialect; this one, retained, for its own.
    virtual ILanguageLocalization* RetainLocalizationManagerForDialect(uint32_t inDialect) = 0;
};

}   // namespace ovak
