// The output form chooser of the Application mode's Print command
// ("ChooseFormatPrint"): the forms of a table, sorted, each marked when it
// is the table's default input form, default output form or both; the
// chosen form becomes the table's current output form in the calling
// process.
// The dialog's variables: "lfield" (the chosen form's line in
// "lfieldItems", one form a line: its name, then a tab and its marker when
// it has one; 0 for none); "bOk" is enabled while a form is chosen.
// Thread rule: the process that prints (process 1).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

// One form of a table's list.
struct VChooseFormatItem {
    VString fName;
    int32_t fResourceID = 0;
    VString fMarker;   // one character, empty for none
};

// The forms of the table, sorted by name (inAllTables is not used: callers
// pass false).
void RemplisFormsTable(V8ZDatabase* inDatabase, std::vector<VChooseFormatItem>& outItems, bool inAllTables,
                       int16_t inTable);
// Shows the dialog; true when a form was chosen and made current.
bool chooseformat(int16_t inTable);

}   // namespace ovak
