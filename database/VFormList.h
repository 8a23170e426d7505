// The list of forms of a table, as the structure mirror holds it: owned by
// the table proxy and deleted with it. The form lists of the editors fill in the
// real lists (JSON forms of a project, form resources of a binary database)
// behind these operations; the neutral answers here mean "no form".
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

// Thread rule: read by any process; changed under its own edit lock.
class VFormList : public VObject {
public:
    ~VFormList() override = default;
    // The identifier of the form of that name, 0 when none.
    virtual int32_t GetFormIDFromName(const VString& inName) const { return 0; }
    // The name of the form with that identifier; false when none.
    virtual bool GetFormNameFromID(int32_t inID, VString& outName) const
    {
        outName.Clear();
        return false;
    }
    virtual bool FormExists(const VString& inName) const { return GetFormIDFromName(inName) != 0; }
};

// The form list of a table of a binary database (form resources), which
// also keeps the table's default input and output forms.
class VFormList_resource : public VFormList {
public:
    virtual int32_t GetDefaultInputFormID() const { return 0; }
    virtual int32_t GetDefaultOutputFormID() const { return 0; }
    // Stores the given identifiers (null: unchanged) under the list's edit
    // lock and writes the list; false when it could not.
    [[nodiscard]] virtual bool SetDefaultForms(const int32_t* inOutput, const int32_t* inInput) { return false; }
};

}  // namespace ovak
