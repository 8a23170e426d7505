// The choice lists of the JSON property list that follow the project's
// design objects: its choice lists and its entry filters. Each one is built
// again from the database when a widget asks for it, and replaced only when
// its content differs, so the rows showing it redraw only after a real
// change.
#include <algorithm>
#include <cctype>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

using ProjectListEntries = std::vector<VChoiceListEx::Entry>;

VString ProjectListText(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer;
    if (writer.StringifyValue(inValue, text) != VE_OK)
        text.Clear();
    return text;
}

bool ProjectListSameEntries(const ProjectListEntries& inA, const ProjectListEntries& inB)
{
    return std::equal(inA.begin(), inA.end(), inB.begin(), inB.end(),
                      [](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
                          return a.fEnum == b.fEnum && a.fLabel.EqualToStringRaw(b.fLabel) &&
                                 a.fValue.GetType() == b.fValue.GetType() &&
                                 ProjectListText(a.fValue).EqualToStringRaw(ProjectListText(b.fValue));
                      });
}

// The list of that name takes the entries when they differ from its own;
// true when it changed. A list the definition does not have stays absent.
bool ProjectListReplace(LayoutEditor_Globals_JSONForm& ioGlobals, const char* inName, ProjectListEntries inEntries)
{
    VChoiceListEx* list = ioGlobals.GetChoiceListEx(VString(inName));
    if (list == nullptr || ProjectListSameEntries(list->GetEntries(), inEntries))
        return false;
    list->SetEntries(std::move(inEntries));
    return true;
}

// Names in the order a user reads them: case does not count, then the
// exact text decides.
void ProjectListSortByLabel(ProjectListEntries& ioEntries)
{
    const auto key = [](const VString& inText) {
        std::string text = inText.ToStdString();
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    std::stable_sort(ioEntries.begin(), ioEntries.end(),
                     [&](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
                         const std::string ka = key(a.fLabel), kb = key(b.fLabel);
                         return ka != kb ? ka < kb : a.fLabel.ToStdString() < b.fLabel.ToStdString();
                     });
}

VChoiceListEx::Entry ProjectListEntry(const VJSONValue& inValue, const char* inLabel, int32_t inEnum)
{
    return VChoiceListEx::Entry{inValue, VString(inLabel), inEnum};
}

// A reference to the choice list of that name in the project's lists file.
VJSONValue ProjectListEnumReference(const VString& inName)
{
    VRefPtr<VJSONObject> reference = AdoptRef(new VJSONObject());
    VString path("/SOURCES/lists.json#/");
    path += inName;
    if (!reference->SetProperty(VString("$ref"), VJSONValue(path)))
        return VJSONValue();
    return VJSONValue(reference.Get());
}

}   // namespace

bool LayoutEditor_Globals_JSONForm::Synchronize_Enums(V8ZDatabase* inDatabase)
{
    ProjectListEntries lists;
    if (inDatabase != nullptr)
        if (VRefPtr<VEnumManager> manager = AdoptRef(VEnumManager::RetainManager(inDatabase)))
            for (const auto& [number, name] : manager->GetLists()) {
                (void)number;
                lists.push_back(VChoiceListEx::Entry{ProjectListEnumReference(name), name, 0});
            }
    ProjectListSortByLabel(lists);

    const VChoiceListEx::Entry none = ProjectListEntry(VJSONValue(), "PL_none", -1);
    ProjectListEntries plain{none};
    plain.insert(plain.end(), lists.begin(), lists.end());

    ProjectListEntries embedded{none, ProjectListEntry(VJSONValue(-2.0), "<Static List>", -2),
                                ProjectListEntry(VJSONValue(-3.0), "-", -3)};
    if (lists.empty())
        embedded.push_back(ProjectListEntry(VJSONValue(-4.0), "<Open List Editor>", -4));
    else
        embedded.insert(embedded.end(), lists.begin(), lists.end());

    const bool plainChanged = ProjectListReplace(*this, "EnumList", std::move(plain));
    const bool embeddedChanged = ProjectListReplace(*this, "EnumListEmbedded", std::move(embedded));
    return plainChanged || embeddedChanged;
}

namespace {

// The database's entry filters by name, each standing for "|" and its name.
ProjectListEntries ProjectListFilters(V8ZDatabase* inDatabase)
{
    ProjectListEntries filters;
    if (inDatabase != nullptr)
        if (VRefPtr<VFilterManager> manager = VFilterManager::GetFilterManager(inDatabase)) {
            VFilterMap map;
            manager->RetainFilters(map);
            for (const auto& [id, filter] : map) {
                (void)id;
                if (!filter)
                    continue;
                VString value("|");
                value += filter->GetName();
                filters.push_back(VChoiceListEx::Entry{VJSONValue(value), filter->GetName(), 0});
            }
        }
    ProjectListSortByLabel(filters);
    return filters;
}

// The strings of a group of the application's strings, each standing for
// itself.
void ProjectListAppendGroup(ProjectListEntries& ioEntries, int inGroup)
{
    std::vector<VString> strings;
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        (void)manager->LocalizeGroupOfStringsWithAStrSharpID(inGroup, strings);
    for (const VString& text : strings)
        ioEntries.push_back(VChoiceListEx::Entry{VJSONValue(text), text, 0});
}

// The groups of the predefined entry filters, text formats and number
// formats.
constexpr int kProjectListFilterGroup = 155, kProjectListTextFormatGroup = 156, kProjectListNumberFormatGroup = 74;

}   // namespace

bool LayoutEditor_Globals_JSONForm::Synchronize_Filters(V8ZDatabase* inDatabase)
{
    ProjectListEntries filters = ProjectListFilters(inDatabase);
    if (!filters.empty())
        filters.push_back(ProjectListEntry(VJSONValue(), "-", 0));
    ProjectListAppendGroup(filters, kProjectListFilterGroup);
    return ProjectListReplace(*this, "OP_EntryFilter", std::move(filters));
}

bool LayoutEditor_Globals_JSONForm::Synchronize_Formats(V8ZDatabase* inDatabase)
{
    ProjectListEntries texts = ProjectListFilters(inDatabase);
    if (!texts.empty())
        texts.push_back(ProjectListEntry(VJSONValue(), "-", -1));
    ProjectListEntries numbers = texts;
    ProjectListAppendGroup(texts, kProjectListTextFormatGroup);
    ProjectListAppendGroup(numbers, kProjectListNumberFormatGroup);
    const bool textsChanged = ProjectListReplace(*this, kTextFormats, std::move(texts));
    const bool numbersChanged = ProjectListReplace(*this, kNumberFormats, std::move(numbers));
    return textsChanged || numbersChanged;
}

namespace {

// A reference to the tip of that name in the project's tips file.
VJSONValue ProjectListTipReference(const VString& inName)
{
    VRefPtr<VJSONObject> reference = AdoptRef(new VJSONObject());
    VString path("/SOURCES/tips.json#/");
    path += inName;
    if (!reference->SetProperty(VString("$ref"), VJSONValue(path)))
        return VJSONValue();
    return VJSONValue(reference.Get());
}

}   // namespace

bool LayoutEditor_Globals_JSONForm::Synchronize_ToolTips(V8ZDatabase* inDatabase)
{
    VRefPtr<VTipsManager> tips;
    if (inDatabase != nullptr)
        tips = AdoptRef(VTipsManager::RetainManager(inDatabase));
    // Read at each call and replaced only when it differs: a list kept
    // by database and stamp could outlive its database.
    ProjectListEntries entries;
    std::vector<VString> names;
    std::vector<int32_t> numbers;
    if (tips)
        tips->DoGetOldTipsList(names, numbers);
    for (const VString& name : names)
        entries.push_back(VChoiceListEx::Entry{ProjectListTipReference(name), name, 0});
    ProjectListSortByLabel(entries);
    if (!entries.empty())
        entries.insert(entries.begin(), ProjectListEntry(VJSONValue(), "-", 0));
    VChoiceListEx::Entry none = ProjectListEntry(VJSONValue(), "PL_none", -1);
    VString label;
    if (PropList_LocalizeKey(none.fLabel, label))
        none.fLabel = label;
    entries.insert(entries.begin(), none);
    return ProjectListReplace(*this, kToolTips, std::move(entries));
}

bool LayoutEditor_Globals_JSONForm::Synchronize_MenuBars(V8ZDatabase* inDatabase)
{
    // No menu bar: the key goes (an undefined value), or an empty name.
    VRefPtr<VJSONArray> none = AdoptRef(new VJSONArray());
    (void)none->Push(VJSONValue());
    (void)none->Push(VJSONValue(VString()));
    ProjectListEntries bars{ProjectListEntry(VJSONValue(none.Get()), "PL_none", 0)};
    VString label;
    if (PropList_LocalizeKey(bars.front().fLabel, label))
        bars.front().fLabel = label;
    if (inDatabase != nullptr)
        if (VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(inDatabase))) {
            const std::vector<VString> names = menus->GetMenuBarNames();
            if (!names.empty())
                bars.push_back(ProjectListEntry(VJSONValue(), "-", -1));
            for (const VString& name : names)
                bars.push_back(VChoiceListEx::Entry{VJSONValue(name), name, 0});
        }
    return ProjectListReplace(*this, kMenuBars, std::move(bars));
}

// ---- Tables and inherited forms

namespace {

// The none entry of the table lists: no table.
VChoiceListEx::Entry ProjectListNoTable()
{
    VString none;
    gs(none, 679, 3);
    VRefPtr<VJSONArray> value = AdoptRef(new VJSONArray());
    (void)value->Push(VJSONValue(VString()));
    (void)value->Push(VJSONValue(0.0));
    return VChoiceListEx::Entry{VJSONValue(value.Get()), none, 0};
}

}   // namespace

bool LayoutEditor_Globals_JSONForm::Synchronize_TablesAndSubforms(V8ZDatabase* inDatabase)
{
    // The tables change with the structure (a table made, renamed or
    // deleted by any means moves its stamp), as well as when told.
    const auto* engine = dynamic_cast<const V8ZDatabase_engine*>(inDatabase);
    const int32_t stamp = engine != nullptr ? engine->GetStructureStamp() : 0;
    if (!fTablesHaveChanged.load() && inDatabase == fTablesDatabase && stamp == fTablesStamp)
        return false;
    fTablesHaveChanged.store(false);
    fTablesDatabase = inDatabase;
    fTablesStamp = stamp;
    // The subform and base-form lists are read again with the tables.
    fSubformTable = -1;
    fBaseFormTable = -1;
    ProjectListEntries tables;
    if (inDatabase != nullptr)
        for (short number = GetNextTableNo(inDatabase, 0); number > 0; number = GetNextTableNo(inDatabase, number)) {
            VDB8ZTableProxy* table = inDatabase->GetCritHandle(number);
            if (table == nullptr)
                continue;
            VString name;
            VDB8ZTableProxy::GetName(table, name);
            VRefPtr<VJSONArray> value = AdoptRef(new VJSONArray());
            (void)value->Push(VJSONValue(name));
            (void)value->Push(VJSONValue(double(number)));
            tables.push_back(VChoiceListEx::Entry{VJSONValue(value.Get()), name, number});
        }
    ProjectListEntries sorted = tables;
    ProjectListSortByLabel(sorted);
    sorted.insert(sorted.begin(), ProjectListNoTable());
    SetChoiceListEx(VString(kTablesList), std::move(tables));
    SetChoiceListEx(VString(kBaseFormTables), sorted);
    SetChoiceListEx(VString(kSubformTables), std::move(sorted));
    return true;
}

bool LayoutEditor_Globals_JSONForm::SetBaseFormTable(short inTable, const VJSONLayoutDocument& inDocument)
{
    if (inTable == fBaseFormTable && &inDocument == fBaseFormDocument &&
        GetChoiceListEx(VString(kBaseForms)) != nullptr)
        return false;
    fBaseFormTable = inTable;
    fBaseFormDocument = &inDocument;
    V8ZDatabase* database = inDocument.GetDatabase();
    VString none;
    gs(none, 679, 3);
    ProjectListEntries forms;
    // A table that is not there gives the none entry alone.
    VDB8ZTableProxy* table = inTable > 0 && database != nullptr ? database->GetCritHandle(inTable) : nullptr;
    if (database != nullptr && inTable >= 0 && (inTable == 0 || table != nullptr)) {
        const VString& own = inDocument.GetSavedName();
        const VDB8ZTableProxy* ownProxy = inDocument.GetCritRoot();
        const bool ownTable = (ownProxy != nullptr ? ownProxy->GetTableNumber() : 0) == inTable;
        for (VFormListIterator it(database, table, 0); it.IsValid(); ++it)
            if (!(ownTable && it->fName.EqualToStringRaw(own)))
                forms.push_back(VChoiceListEx::Entry{VJSONValue(it->fName), it->fName, 0});
    }
    ProjectListSortByLabel(forms);
    forms.insert(forms.begin(), VChoiceListEx::Entry{VJSONValue(VString()), none, 0});
    SetChoiceListEx(VString(kBaseForms), std::move(forms));
    return true;
}

}   // namespace ovak
