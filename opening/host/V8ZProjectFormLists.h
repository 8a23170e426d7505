// The form lists of an opened project: the project forms and the forms of
// each table, read from the project's form folders (a form is a sub-folder
// holding "form.8zform"). Forms get the identifiers 1 to n in name order,
// for as long as the database is open. Binary databases keep the form list
// resources their structure mirror gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "database/VFormList.h"

namespace ovak {

class V8ZProject;

// Thread rule: built at opening, then only read.
class VProjectFormList : public VFormList {
public:
    // The forms of a table of the project (0: the project forms); an empty
    // list when the folder does not exist.
    static VProjectFormList* Create(const V8ZProject* inProject, int16_t inTable);

    int32_t GetFormIDFromName(const VString& inName) const override;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override;
    int32_t CountForms() const { return int32_t(fNames.size()); }

private:
    std::vector<VString> fNames;
};

}  // namespace ovak
