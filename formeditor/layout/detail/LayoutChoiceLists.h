// LayoutChoiceLists: the choice lists of the binary property list that
// follow the form's database and the selection: the fields of the selected
// field objects' table, the forms a subform can show, the style sheets, the
// display formats, the entry filters, the help tips and the choice lists.
// The lists are the process's, shared by every binary form editor (the
// shared name lists of the property list state), and each is read again
// from the database only when its key changed: another database, another
// table, a change the form editor manager was told of (tables, subforms,
// formats, filters), or the change counter of the tips or of the choice
// lists; style sheets are read for every showing. Showing the list for
// another selection or editor otherwise reuses them.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "platform/core/VString.h"

class VIFFLayoutContent;

namespace ovak {

class V8ZDatabase;
struct VPropListState;

class LayoutChoiceLists {
public:
    // The lists, for their rebuild counts.
    enum List { kFields, kSubforms, kStyleSheets, kFormats, kFilters, kTips, kChoiceLists, kListCount };

    // Before a row is shown: the lists that depend on the selection (251
    // the fields, 341 and 342 the forms of a subform, 230 the style
    // sheets). Other ids leave the choices as they are.
    static void UpdateDynamicPropertyBefore(const VIFFLayoutContent& inDocument,
                                            const std::vector<::LayoutObject*>& inSelection,
                                            ::LayoutObject::ObjectProperty inID, std::vector<VString>& ioChoices);
    // After its value was read: the lists of the database alone (170 and
    // 171 the display formats, 273 the entry filters, 246 the help tips,
    // 277 to 279 the choice lists).
    static void UpdateDynamicPropertyAfter(const VIFFLayoutContent& inDocument, ::LayoutObject::ObjectProperty inID,
                                           std::vector<VString>& ioChoices);

    // The names of the kinds every one of the objects can be changed to, in
    // the order of the kinds (the names of the description's state): none
    // for a group, nor the kinds that make nothing; a list box or
    // styled-document area only from variables, a field only from fields.
    static std::vector<VString> BuildCommonObjKindList(const VPropListState& inState,
                                                       const std::vector<::LayoutObject*>& inSelection);
    // The names of the fields of the table the selected field objects share
    // (none when another object is selected or their tables differ),
    // without subtables and object fields, by name.
    static std::vector<VString> BuildCommonFieldList(const VIFFLayoutContent& inDocument,
                                                     const std::vector<::LayoutObject*>& inSelection);
    // The forms the first selected subform can show, after the none entry.
    static std::vector<VString> BuildCommonSubformList(const VIFFLayoutContent& inDocument,
                                                       const std::vector<::LayoutObject*>& inSelection);
    // The style sheets of the database an object of that kind may take
    // (-1: any), after the none entry.
    static std::vector<VString> UpdateStyleSheetList(V8ZDatabase* inDatabase, int inKind);

    // How many times a list was read from its database.
    static uint32_t GetRebuildCount(List inList);
};

}   // namespace ovak
