/*
 * Builds the lists of names offered for properties of the selected objects, and keeps most of them
 * in the shared property list state until something they were read from changes.
 * UpdateDynamicPropertyBefore serves the lists that depend on the selection,
 * UpdateDynamicPropertyAfter those that depend on the database alone; both leave the choices
 * untouched for property numbers they do not handle. Before a kept list is used, lcl_State marks
 * the lists as out of date if the database is another one. Then the stamps, manager pointers and
 * changed flags decide between the kept copy and a new reading, which is counted.
 */
#include "formeditor/layout/detail/LayoutChoiceLists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/VFormEditorMgr.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The groups of the application's strings with the predefined entry
// filters, text formats and number formats.
constexpr int kLcl_FilterGroup = 155, kLcl_TextFormatGroup = 156, kLcl_NumberFormatGroup = 74;

// One counter for each list, zero at the start and raised whenever the list is read anew.
// GetRebuildCount shows them, which tells whether a list came from the kept copy.
std::array<uint32_t, LayoutChoiceLists::kListCount>& lcl_Rebuilds()
{
    static std::array<uint32_t, LayoutChoiceLists::kListCount> sCounts{};
    return sCounts;
}

VString lcl_None()
{
    VString none;
    gs(none, 679, 3);
    return none;
}

// Names in the order a user reads them: case does not count, then the
// exact text decides.
std::string lcl_Key(const VString& inText)
{
    std::string text = inText.ToStdString();
    // Works byte by byte. The unsigned char parameter matters: tolower does not accept the
    // negative values that a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// With equal keys the exact text decides, so "Apple" comes before "apple" and both before
// "Banana". Two names tie only when their texts are identical, which keeps the order the same from
// one reading to the next.
bool lcl_Less(const VString& inA, const VString& inB)
{
    const std::string a = lcl_Key(inA), b = lcl_Key(inB);
    return a != b ? a < b : inA.ToStdString() < inB.ToStdString();
}

void lcl_Sort(std::vector<VString>& ioNames) { std::stable_sort(ioNames.begin(), ioNames.end(), lcl_Less); }

std::vector<VString> lcl_Names(const VArrayString& inArray)
{
    return std::vector<VString>(inArray.GetValues().begin(), inArray.GetValues().end());
}

void lcl_Store(VArrayString& ioArray, const std::vector<VString>& inNames)
{
    // Replaced in place: whatever is bound to the array keeps seeing it.
    ioArray.Destroy();
    for (const VString& name : inNames)
        ioArray.AppendValue(name);
    // Flagged once the new content is complete, not for each value appended.
    ioArray.SetChanged(true);
}

// Adds the strings at the end in the order of their group, without sorting, so predefined entries
// follow the database's own. Without a localization manager nothing is added.
void lcl_AppendGroup(std::vector<VString>& ioNames, int inGroup)
{
    std::vector<VString> strings;
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        (void)manager->LocalizeGroupOfStringsWithAStrSharpID(inGroup, strings);
    ioNames.insert(ioNames.end(), strings.begin(), strings.end());
}

// The database's entry filters as formats and filters name them: "|" and
// the filter's name, by name.
std::vector<VString> lcl_FilterNames(V8ZDatabase* inDatabase)
{
    std::vector<VString> names;
    // Without a database or a manager the block is skipped and the result is an empty list.
    if (VRefPtr<VFilterManager> manager =
            inDatabase != nullptr ? VFilterManager::GetFilterManager(inDatabase) : VRefPtr<VFilterManager>()) {
        VFilterMap filters;
        manager->RetainFilters(filters);
        for (const auto& [id, filter] : filters) {
            (void)id;
            if (!filter)
                continue;
            // The bar is part of the name used as a choice: a filter named "Phone" is offered as
            // "|Phone". As the names share this first character, it does not affect their order.
            VString name("|");
            name += filter->GetName();
            names.push_back(name);
        }
    }
    lcl_Sort(names);
    return names;
}

// Gives 0 for no database and for one that is not a V8ZDatabase_engine. The stamp then never
// moves, and only the changed flags can make the field list out of date.
int32_t lcl_StructureStamp(const V8ZDatabase* inDatabase)
{
    const auto* engine = dynamic_cast<const V8ZDatabase_engine*>(inDatabase);
    return engine != nullptr ? engine->GetStructureStamp() : 0;
}

// The lists of another database than the one they were read from are all
// read again.
VPropListState& lcl_State(V8ZDatabase* inDatabase)
{
    // There is one state for the whole application, so it holds the lists of one database at a
    // time. Moving between forms of two databases reads the lists again at each change.
    VPropListState& state = PropList_GetState();
    // The serial is compared and not the address, because a new database can be given the address
    // of a deleted one. 0 stands for no database.
    const uint64_t serial = inDatabase != nullptr ? inDatabase->GetInstanceSerial() : 0;
    if (state.fListsDatabase != serial) {
        state.fListsDatabase = serial;
        // These values alone would not be enough: -1 is also the table BuildCommonFieldList
        // arrives at for a mixed selection. The changed flags set below are what forces the new
        // reading there.
        state.fFieldsTable = -1;
        state.fFieldsStructureStamp = -1;
        state.fSubformTable = -32768;
        state.fSubformExcluded = -1;
        state.fSubformList = nullptr;
        state.fSubformListStamp = -1;
        state.fFormatsFilters = state.fEntryFilters = state.fTipsManager = state.fEnumManager = nullptr;
        state.fFormatsFiltersStamp = state.fEntryFiltersStamp = -1;
        // No manager is reported further down as -2, so it differs from this -1 and the list with
        // its none entry is still built once.
        state.fTipsListVersion = -1;
        state.fEnumTimeStamp = -1;
        state.fFieldsHaveChanged = state.fSubformsHaveChanged = state.fFormatsHaveChanged = true;
        state.fFiltersHaveChanged = true;
    }
    return state;
}

// The table a field object shows a field of: its own, else the form's.
int16_t lcl_FieldTable(const FieldObject& inField, const VIFFLayoutContent& inDocument)
{
    return inField.fTableNumber != 0 ? inField.fTableNumber : inDocument.GetFormTable();
}

}   // namespace

// Gives the names of the object kinds offered for the selection. A group among the objects leaves
// nothing to choose. For an empty selection both all_of tests are true, so the kinds kept for
// variables and for fields are then listed too.
std::vector<VString> LayoutChoiceLists::BuildCommonObjKindList(const VPropListState& inState,
                                                               const std::vector<::LayoutObject*>& inObjects)
{
    const bool groups = std::any_of(inObjects.begin(), inObjects.end(), [](const ::LayoutObject* o) {
        return dynamic_cast<const GroupObject*>(o) != nullptr;
    });
    const bool variables = std::all_of(inObjects.begin(), inObjects.end(), [](const ::LayoutObject* o) {
        return dynamic_cast<const VarObject*>(o) != nullptr;
    });
    const bool fields = std::all_of(inObjects.begin(), inObjects.end(), [](const ::LayoutObject* o) {
        return dynamic_cast<const FieldObject*>(o) != nullptr;
    });
    std::vector<VString> names;
    if (groups)
        return names;
    for (VIndex p = 1; p <= inState.fKindNames.GetCount(); ++p) {
        // Positions 1 to 45 are the kinds of the same number, and from there on the kinds run from
        // 100: position 46 is kind 100, position 47 is kind 101.
        const int32_t kind = p <= 45 ? p : p + 54;
        // Four kinds are never offered. 37 and 42 need a selection made of variables alone, and 12
        // one made of fields alone.
        if (kind == 10 || kind == 40 || kind == 44 || kind == 45 || ((kind == 37 || kind == 42) && !variables) ||
            (kind == 12 && !fields))
            continue;
        const VString name = inState.fKindNames.GetNth(p);
        // Kinds left out and empty names close up the list, so a position in the result is not a
        // kind number. The caller has to find the kind by name.
        if (!name.IsEmpty())
            names.push_back(name);
    }
    return names;
}

// Lists the fields of the table that the selected fields have in common. Any object that is not a
// field, or a field of another table, gives an empty list.
std::vector<VString> LayoutChoiceLists::BuildCommonFieldList(const VIFFLayoutContent& inDocument,
                                                             const std::vector<::LayoutObject*>& inSelection)
{
    int16_t table = -1;
    for (const ::LayoutObject* o : inSelection) {
        const auto* field = dynamic_cast<const FieldObject*>(o);
        const int16_t its = field != nullptr ? lcl_FieldTable(*field, inDocument) : -1;
        if (its <= 0 || (table != -1 && its != table)) {
            // The loop has to stop here, since -1 also means that no table was seen yet. For
            // tables 3, 5 and 4, going on would start afresh and settle on 4; stopping gives -1.
            table = -1;
            break;
        }
        table = its;
    }
    V8ZDatabase* database = inDocument.GetDatabase();
    VPropListState& state = lcl_State(database);
    // A structure changed by any means moves its stamp, as well as when
    // the editors are told.
    const int32_t stamp = lcl_StructureStamp(database);
    // The kept list serves only for the same table and structure stamp with neither flag raised.
    // The empty list of table -1 is kept in the same way.
    if (table == state.fFieldsTable && stamp == state.fFieldsStructureStamp && !state.fFieldsHaveChanged &&
        !VFormEditorMgr::Get_TablesHaveChanged())
        return lcl_Names(state.fFieldNames);
    state.fFieldsTable = table;
    state.fFieldsStructureStamp = stamp;
    state.fFieldsHaveChanged = false;
    VFormEditorMgr::Set_TablesHaveChanged(false);
    ++lcl_Rebuilds()[kFields];
    std::vector<VString> names;
    // Without a database or a common table there is no proxy, the loop does not run, and an empty
    // list is stored.
    VDB8ZTableProxy* proxy = database != nullptr && table > 0 ? database->GetCritHandle(table) : nullptr;
    // Fields are numbered from 1, and a number may belong to no existing field; such numbers are
    // passed over, as are kinds 7 and 30.
    for (short n = 1; proxy != nullptr && n <= proxy->GetFieldCount(); ++n) {
        const uint8_t kind = VDB8ZTableProxy::GetFieldKind(proxy, n, nullptr, false);
        if (!proxy->FieldExists(n) || kind == 7 || kind == 30)
            continue;
        VString name;
        VDB8ZTableProxy::GetFieldName(proxy, n, name);
        names.push_back(name);
    }
    lcl_Sort(names);
    lcl_Store(state.fFieldNames, names);
    return names;
}

std::vector<VString> LayoutChoiceLists::BuildCommonSubformList(const VIFFLayoutContent& inDocument,
                                                               const std::vector<::LayoutObject*>& inSelection)
{
    // The forms of the first subform's table, or without a table the
    // project forms (as the subform finds its form: only for a detail form
    // shown alone); never the form edited here.
    const auto* subform = inSelection.empty() ? nullptr : dynamic_cast<const SubformObject*>(inSelection.front());
    V8ZDatabase* database = inDocument.GetDatabase();
    // -1 means no table to list from, 0 the project forms, and a positive number that table's
    // forms.
    int32_t table = -1;
    const VFormList* list = nullptr;
    if (subform != nullptr && database != nullptr) {
        VDB8ZTableProxy* proxy = subform->GetCritRoot(inDocument);
        const bool detailOnly = (subform->fSubformFlags & SubformObject::kFlag_DetailOnly) != 0;
        if (proxy != nullptr)
            table = proxy->GetTableNumber();
        else if (subform->fTable == 0 && detailOnly)
            table = 0;
        // For table 0 the proxy is null, and the null is passed on to ask for the list of the
        // project forms.
        if (table >= 0)
            list = database->GetFormListOf(proxy);
    }
    // The forms of a table change with its form list (forms made, renamed
    // or deleted move its stamp); a list without a stamp is read each time.
    const auto* stamped = dynamic_cast<const VFormList_resource*>(list);
    // Three cases: 0 when there is no list at all, the stamp of a list that has one, and -1 for a
    // list without. The test for listStamp >= 0 below fails for -1, so such a list is read again
    // at every call.
    const int64_t listStamp = list == nullptr ? 0 : stamped != nullptr ? int64_t(stamped->GetChangeStamp()) : -1;
    VPropListState& state = lcl_State(database);
    // Part of the comparison because the edited form is left out of its own choices: two forms of
    // the same table get different lists.
    const int32_t excluded = inDocument.GetFormID();
    if (table == state.fSubformTable && excluded == state.fSubformExcluded && listStamp >= 0 &&
        list == state.fSubformList && listStamp == state.fSubformListStamp && !state.fSubformsHaveChanged &&
        !VFormEditorMgr::Get_SubformsHaveChanged()) {
        // The names are kept without the none entry, so it is put in front again here; the path
        // that reads anew returns it already in place.
        std::vector<VString> names = lcl_Names(state.fSubformNames);
        names.insert(names.begin(), lcl_None());
        return names;
    }
    state.fSubformTable = table;
    state.fSubformExcluded = excluded;
    state.fSubformList = list;
    state.fSubformListStamp = listStamp;
    state.fSubformsHaveChanged = false;
    VFormEditorMgr::Set_SubformsHaveChanged(false);
    ++lcl_Rebuilds()[kSubforms];
    // The document reads them (after its none entry).
    std::vector<VString> names =
        subform != nullptr ? inDocument.GetSubformFormChoices(*subform) : std::vector<VString>{lcl_None()};
    // The copy starts at the second name, so the list has to hold at least its none entry, also
    // when there is no form to offer.
    const std::vector<VString> forms(names.begin() + 1, names.end());
    lcl_Store(state.fSubformNames, forms);
    lcl_Store(state.fSubformDisplayNames, forms);
    return names;
}

// Read anew at each call, with no stamp to compare, so its counter counts calls. Unlike the
// subform names, the stored names include the none entry.
std::vector<VString> LayoutChoiceLists::UpdateStyleSheetList(V8ZDatabase* inDatabase, int inKind)
{
    VPropListState& state = lcl_State(inDatabase);
    ++lcl_Rebuilds()[kStyleSheets];
    std::vector<VString> names;
    VLayoutObjectFontSpec::GetOrderedStyleNames(inDatabase, names, inKind);
    names.insert(names.begin(), lcl_None());
    lcl_Store(state.fStyleSheetNames, names);
    return names;
}

// Covers the properties whose choices depend on the selected objects. Where no case applies,
// ioChoices stays as the caller passed it.
void LayoutChoiceLists::UpdateDynamicPropertyBefore(const VIFFLayoutContent& inDocument,
                                                    const std::vector<::LayoutObject*>& inSelection,
                                                    ::LayoutObject::ObjectProperty inID,
                                                    std::vector<VString>& ioChoices)
{
    switch (inID) {
        case 230: {
            // The kind the objects share; none for parts or mixed kinds.
            int kind = inSelection.empty() ? -1 : inSelection.front()->GetObjectKind();
            // One object of another kind is enough: kinds 3, 3 and 5 end with -1. A single part of
            // a larger object gives -1 as well.
            for (const ::LayoutObject* o : inSelection)
                if (o->GetObjectKind() != kind || o->IsSubObject())
                    kind = -1;
            ioChoices = UpdateStyleSheetList(inDocument.GetDatabase(), kind);
            break;
        }
        case 251:
            ioChoices = BuildCommonFieldList(inDocument, inSelection);
            break;
        case 341:
        case 342:
            // The first object decides. If it is not a subform, the caller's choices stand.
            if (!inSelection.empty() && dynamic_cast<const SubformObject*>(inSelection.front()) != nullptr)
                ioChoices = BuildCommonSubformList(inDocument, inSelection);
            break;
        default:
            break;
    }
}

// Covers the properties whose choices come from the database and the application's strings,
// whatever is selected.
void LayoutChoiceLists::UpdateDynamicPropertyAfter(const VIFFLayoutContent& inDocument,
                                                   ::LayoutObject::ObjectProperty inID, std::vector<VString>& ioChoices)
{
    V8ZDatabase* database = inDocument.GetDatabase();
    VPropListState& state = lcl_State(database);
    // The filters change when the editors are told, and with their
    // manager's stamp (filters a paste brought, for one).
    VRefPtr<VFilterManager> filters =
        database != nullptr ? VFilterManager::GetFilterManager(database) : VRefPtr<VFilterManager>();
    // -2 for no manager differs from the -1 set by lcl_State, so having no manager also counts as
    // a change the first time.
    const int64_t filtersStamp = filters ? int64_t(filters->GetChangeStamp()) : -2;
    switch (inID) {
        case 170:
        case 171:
            // Text and number formats share one flag and one stamp, so both are built whichever of
            // the two was asked for. Asking for 170 and then 171 reads the filters once.
            if (state.fFormatsHaveChanged || VFormEditorMgr::Get_FormatsHaveChanged() ||
                state.fFormatsFilters != filters.Get() || state.fFormatsFiltersStamp != filtersStamp) {
                state.fFormatsHaveChanged = false;
                state.fFormatsFilters = filters.Get();
                state.fFormatsFiltersStamp = filtersStamp;
                VFormEditorMgr::Set_FormatsHaveChanged(false);
                ++lcl_Rebuilds()[kFormats];
                // From here to the end of the block this name means the filter names and hides the
                // manager pointer, so the pointer and stamp have to be recorded before this line.
                const std::vector<VString> filters = lcl_FilterNames(database);
                std::vector<VString> alpha = filters, numeric = filters;
                lcl_AppendGroup(alpha, kLcl_TextFormatGroup);
                lcl_AppendGroup(numeric, kLcl_NumberFormatGroup);
                lcl_Store(state.fAlphaFormats, alpha);
                lcl_Store(state.fNumericFormats, numeric);
            }
            ioChoices = lcl_Names(inID == 170 ? state.fAlphaFormats : state.fNumericFormats);
            break;
        case 273:
            // The entry filters have their own flag, pointer and stamp although the manager is the
            // same. With shared ones, refreshing the formats would make this list look current
            // while it still held old names.
            if (state.fFiltersHaveChanged || VFormEditorMgr::Get_FiltersHaveChanged() ||
                state.fEntryFilters != filters.Get() || state.fEntryFiltersStamp != filtersStamp) {
                state.fFiltersHaveChanged = false;
                state.fEntryFilters = filters.Get();
                state.fEntryFiltersStamp = filtersStamp;
                VFormEditorMgr::Set_FiltersHaveChanged(false);
                ++lcl_Rebuilds()[kFilters];
                std::vector<VString> names = lcl_FilterNames(database);
                lcl_AppendGroup(names, kLcl_FilterGroup);
                lcl_Store(state.fEntryFilterNames, names);
            }
            ioChoices = lcl_Names(state.fEntryFilterNames);
            break;
        case 246: {
            VRefPtr<VTipsManager> tips;
            // The manager comes back already retained, so the reference is adopted; counting it
            // once more would keep the manager alive for good.
            if (database != nullptr)
                tips = AdoptRef(VTipsManager::RetainManager(database));
            const int32_t version = tips ? tips->GetChangeCount() : -2;
            // The pointer is compared as well as the version, since another manager could have
            // reached the same count.
            if (version != state.fTipsListVersion || tips.Get() != state.fTipsManager) {
                state.fTipsListVersion = version;
                state.fTipsManager = tips.Get();
                ++lcl_Rebuilds()[kTips];
                std::vector<VString> names;
                std::vector<int32_t> numbers;
                if (tips)
                    tips->DoGetOldTipsList(names, numbers);
                // Names and numbers sorted together.
                std::vector<size_t> order(names.size());
                // Positions are sorted instead of names, so the numbers can follow. Names "b", "A"
                // with numbers 7, 9 give the order 1, 0, and the stored lists become none, "A",
                // "b" and 0, 9, 7.
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                std::stable_sort(order.begin(), order.end(),
                                 [&](size_t a, size_t b) { return lcl_Less(names[a], names[b]); });
                state.fTipsNames.Destroy();
                state.fTipsIds.Destroy();
                state.fTipsNames.AppendValue(lcl_None());
                // Both arrays must stay the same length, as the number of a chosen tip is found at
                // the position of its name. The none entry has the number 0.
                state.fTipsIds.AppendValue(0);
                for (size_t i : order) {
                    state.fTipsNames.AppendValue(names[i]);
                    // Numbers are cut to 16 bits with their sign, so 65535 becomes -1. A name
                    // without a number gets 0, as the none entry does.
                    state.fTipsIds.AppendValue(i < numbers.size() ? int32_t(int16_t(numbers[i])) : 0);
                }
                state.fTipsNames.SetChanged(true);
            }
            ioChoices = lcl_Names(state.fTipsNames);
            break;
        }
        // The three properties offer the same choice lists, read once for all of them.
        case 277:
        case 278:
        case 279: {
            VRefPtr<VEnumManager> lists;
            if (database != nullptr)
                lists = AdoptRef(VEnumManager::RetainManager(database));
            const int32_t stamp = lists ? lists->GetStamp() : -2;
            if (stamp != state.fEnumTimeStamp || lists.Get() != state.fEnumManager) {
                state.fEnumTimeStamp = stamp;
                state.fEnumManager = lists.Get();
                ++lcl_Rebuilds()[kChoiceLists];
                std::vector<std::pair<int, VString>> entries;
                if (lists)
                    entries = lists->GetLists();
                // Number and name travel as a pair, so sorting by name needs no separate order as
                // the tips do.
                std::stable_sort(entries.begin(), entries.end(),
                                 [](const auto& a, const auto& b) { return lcl_Less(a.second, b.second); });
                state.fEntryListNames.Destroy();
                state.fEntryListIds.Destroy();
                state.fEntryListNames.AppendValue(lcl_None());
                // Here none is -1, where the tips use 0.
                state.fEntryListIds.AppendValue(-1);
                for (const auto& [number, name] : entries) {
                    state.fEntryListNames.AppendValue(name);
                    state.fEntryListIds.AppendValue(int16_t(number));
                }
                state.fEntryListNames.SetChanged(true);
            }
            ioChoices = lcl_Names(state.fEntryListNames);
            break;
        }
        default:
            break;
    }
}

// The count runs from the start of the program, over all databases, and is not reset here. A value
// outside the lists gives 0.
uint32_t LayoutChoiceLists::GetRebuildCount(List inList)
{
    return inList >= 0 && inList < kListCount ? lcl_Rebuilds()[size_t(inList)] : 0;
}

}   // namespace ovak
