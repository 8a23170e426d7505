// The JSON form editor's choice lists, control definitions and manager.
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VFormEditorMgr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "prefs/V8ZIUPrefsKeys.h"
#include "project/V8ZProject.h"
#include "toolbox/tasks/VPreferences.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "platform/core/VIntlMgr.h"
#include "plugins/V8ZPlugins.h"
#include "forms/actions/V8ZActionManager.h"
#include "database/V8ZDatabaseAccess.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VFormObjectKindFiles.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "formeditor/widgets/detail/VJsonWidgetButton.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/VJSONForm.h"
#include "project/V8ZProductFolders.h"
#include "platform/graphics/VFont.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VDisplay.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

namespace {

// Compares the std::string bytes, so case counts and no language rule applies: "Zebra" comes
// before "apple". The constructor also gives this function to fLists as its key order, so two list
// names that differ only in case are two separate lists.
bool LessRaw(const VString& inA, const VString& inB) { return inA.ToStdString() < inB.ToStdString(); }

// The list of keyboard dialects, made at its first read.
const VString& DialectListName()
{
    // Built at the first call and then shared, so the comparisons in GetChoiceListEx and
    // SetChoiceListEx make no new string at each lookup.
    static const VString sName("keyboardDialect");
    return sName;
}

// Null until SetEditorOpener is called; until then EditForm can bring an open editor to the front
// but opens none.
std::atomic<VFormEditorMgr_JSON::EditorOpener> sOpener{nullptr};
// Set once at start-up, before any window opens.
VFormEditorMgr_JSON::BinaryEditors sBinaryEditors;
// Null until SetPropertyListMaker is called; ShowPropertyList returns false when it needs a window
// and finds no maker.
std::atomic<VFormEditorMgr_JSON::PropertyListMaker> sPropertyListMaker{nullptr};

// Binary mode keeps the bytes as they are on disk. When the file cannot be opened, outBytes is
// left untouched; an empty file is a success with no bytes, and the parser then decides what that
// means.
bool ReadWholeFile(const VFilePath& inFile, std::string& outBytes)
{
    std::ifstream in(inFile.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    outBytes = text.str();
    return true;
}

// Writes beside the file, then moves it in place: a failed write leaves
// the old file whole.
bool WriteWholeFile(const VFilePath& inFile, const std::string& inBytes)
{
    const std::string path = inFile.GetPath().ToStdString();
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << inBytes;
        // Closing flushes what is still buffered, so a full disk may show only here. The stream's
        // state is therefore tested after the close, before the old file is touched.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The temporary file lies in the same folder as the target, so this is a plain rename, not a
    // copy. When it fails the temporary is removed and the caller gets false.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The positions file's object; null when it is missing or is no JSON
// object.
VRefPtr<VJSONObject> ReadPositions(const VFilePath& inFile)
{
    std::string bytes;
    if (!ReadWholeFile(inFile, bytes))
        return VRefPtr<VJSONObject>();
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value) != VE_OK || value.GetObject() == nullptr)
        return VRefPtr<VJSONObject>();
    // The returned pointer has to hold the object by itself, since value goes away with this
    // function. AdoptRef would be wrong here: it is for objects just made with new or handed over
    // already retained.
    return VRefPtr<VJSONObject>(value.GetObject());
}

// A window rectangle kept on the screens: no larger than their visible
// frame, its title reachable.
VRect ClampToScreens(VRect inRect)
{
    const VRect screens = VDisplay::GetVisibleFrameOfAll();
    // With no known screen the clamps below could get an upper bound under their lower one (1.0 up
    // to 0), which std::clamp does not allow, so the rectangle is returned as it came.
    if (screens.IsEmpty())
        return inRect;
    // The size comes first because the bounds for x and y use the reduced size. On a 1440 wide
    // frame starting at 0, x 1300 and width 2000 give width 1440, then x between 0 and 0.
    inRect.width = std::clamp(inRect.width, 1.0, screens.width);
    inRect.height = std::clamp(inRect.height, 1.0, screens.height);
    inRect.x = std::clamp(inRect.x, screens.x, screens.GetRight() - inRect.width);
    inRect.y = std::clamp(inRect.y, screens.y, screens.GetBottom() - inRect.height);
    return inRect;
}

// Different types are never equal, so the number 1 and the string "1" stay apart. Numbers are
// compared directly, other values through their JSON text. A value that cannot be written counts
// as different, which makes Synchronize_SizingNames set its list again rather than keep a stale
// one.
bool SameValue(const VJSONValue& inA, const VJSONValue& inB)
{
    if (inA.GetType() != inB.GetType())
        return false;
    if (inA.IsNumber())
        return inA.GetNumber() == inB.GetNumber();
    VString a, b;
    VJSONWriter writer;
    if (writer.StringifyValue(inA, a) != VE_OK || writer.StringifyValue(inB, b) != VE_OK)
        return false;
    return a.EqualToStringRaw(b);
}

// Set by the first Init and cleared by the last DeInit. It is null outside that span and also
// while the manager is being constructed or destroyed, so callers of Get must test the result.
std::atomic<VFormEditorMgr_JSON*> sManager{nullptr};

}   // namespace

namespace {

// A list entry's label as the user reads it: a key of the application's
// strings gives its text, any other label stays as written.
VString GlobalsLabel(const VString& inLabel)
{
    // Both tests are needed: a key that is found but has an empty text falls back to the key
    // itself, so that the row does not show up blank.
    VString text;
    return PropList_LocalizeKey(inLabel, text) && !text.IsEmpty() ? text : inLabel;
}

}   // namespace

// Only keeps the file's name and gives the list map its order. Nothing is read from disk before
// Init.
LayoutEditor_Globals_JSONForm::LayoutEditor_Globals_JSONForm(const VString& inDefinitionFile)
    : fDefinitionFile(inDefinitionFile), fLists(&LessRaw)
{}

// The order of the steps matters. The definition is read first, then its lists, so that the
// built-in lists fill just the gaps. The form objects and plug-in areas supply the kind names,
// which the last two steps copy into the kind families and the AllKindNames lists.
void LayoutEditor_Globals_JSONForm::Init(bool)
{
    // A second call changes nothing, so lists replaced since the first one, such as the sizing
    // names or the subform lists, are not put back to their first state.
    if (fInitialized)
        return;
    _LoadPropList();
    _LoadChoiceListEx();
    // Slots 1 to 45 hold the kinds of the same numbers, slot 46 holds kind 100, and slot 0 is not
    // used. The size must be exactly 47 here: _InitPlugins appends the plug-in areas from slot 47
    // on, where GetKindName looks for kind 101.
    fKindNameSlots.assign(47, VString());
    for (VString& name : fSubObjectNames)
        name.Clear();
    _LoadFormObjects();
    _InitChoiceListEx();
    _InitPlugins();
    _InitObjectKind();
    _InitObjectKindNames();
    // The lists of tables and inherited forms, filled for each project.
    BuildComponentFormList(db_GetHostDatabase());
    // These lists are made empty when the definition has none of that name, so that a lookup finds
    // a list even before a project fills it. One that the definition does provide keeps its
    // entries.
    for (const char* name :
         {kTablesList, kBaseFormTables, kSubformTables, kBaseForms, kTextFormats, kNumberFormats, kMenuBars, kToolTips})
        if (GetChoiceListEx(VString(name)) == nullptr)
            SetChoiceListEx(VString(name), {});
    fInitialized = true;
}

// fDefinition is set only after the file was found, read, parsed and merged. On a failure it stays
// undefined, and the steps that follow then find no root object and leave their part out.
void LayoutEditor_Globals_JSONForm::_LoadPropList()
{
    if (!fDefinition.IsUndefined())
        return;
    // Without a definition the editors still work: every property is
    // listed and the built-in lists are there. Nothing is shown.
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return;
    std::string bytes;
    if (!ReadWholeFile(VFilePath(resources, fDefinitionFile), bytes))
        return;
    // Parsed into a local value, so that a file with an error leaves nothing half read in
    // fDefinition.
    VJSONValue parsed;
    if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), parsed) != VE_OK)
        return;
    // The kinds' own rows follow the shared ones.
    VFormObjectKindFiles::MergeRows(resources, parsed);
    fDefinition = parsed;
}

// Turns the members of the definition's "lists" object into choice lists. An element without a
// "display" text is dropped, so an entry's index may differ from its place in the file. A list
// left with no entries is still set, and _DefaultList then counts it as present and does not fill
// it.
void LayoutEditor_Globals_JSONForm::_LoadChoiceListEx()
{
    const VJSONObject* root = fDefinition.GetObject();
    const VJSONValue listsValue = root != nullptr ? root->GetProperty(VString("lists")) : VJSONValue();
    const VJSONObject* lists = listsValue.GetObject();
    if (lists == nullptr)
        return;
    for (VJSONPropertyConstIterator it(lists); it; ++it) {
        const VString& name = it.GetName();
        const VJSONArray* elements = it.GetValue().GetArray();
        if (name.IsEmpty() || elements == nullptr)
            continue;
        // 18 is the length of "dataSourceTypeHint", so this matches that name alone and any name
        // ending in it, such as one with a "kind::" prefix. The size test comes first because the
        // subtraction would wrap around for a shorter name.
        const bool typeHints =
            name.ToStdString().size() >= 18 &&
            name.ToStdString().compare(name.ToStdString().size() - 18, 18, "dataSourceTypeHint") == 0;
        std::vector<VChoiceListEx::Entry> entries;
        for (size_t i = 0; i < elements->GetCount(); ++i) {
            const VJSONObject* element = elements->GetAt(i).GetObject();
            if (element == nullptr)
                continue;
            VString display;
            if (!element->GetPropertyAsString(VString("display"), display) || display.IsEmpty())
                continue;
            VChoiceListEx::Entry entry;
            entry.fLabel = GlobalsLabel(display);
            entry.fValue = element->GetProperty(VString("value"));
            // Null elements of an array value stand for undefined ones.
            if (const VJSONArray* array = entry.fValue.GetArray()) {
                // A new array is filled because the one found belongs to the definition, which
                // must stay as it was read. [1, null, 3] becomes [1, undefined, 3], with the
                // positions kept.
                VRefPtr<VJSONArray> copy = AdoptRef(new VJSONArray());
                for (size_t k = 0; k < array->GetCount(); ++k)
                    (void)copy->Push(array->GetAt(k).IsNull() ? VJSONValue() : array->GetAt(k));
                entry.fValue = VJSONValue(copy.Get());
            }
            const VJSONValue number = element->GetProperty(VString("enum"));
            // A missing or non-numeric "enum" gives 0, and a fraction is cut off.
            entry.fEnum = number.IsNumber() ? int32_t(number.GetNumber()) : 0;
            // For the type hint lists the number in the file is not used: the value's word is
            // converted to a type kind, so the entry's number agrees with what VJSONForm makes of
            // the same word.
            if (typeHints) {
                VString word;
                if (entry.fValue.IsString())
                    word = *entry.fValue.GetStringPtr();
                unsigned char kind = 5;
                // The kind is set back to 5 on failure, so the result does not depend on what a
                // failed conversion may have written into it.
                if (word.IsEmpty() || !VJSONForm::ConvertDataSourceToTypKind(word, &kind))
                    kind = 5;   // "undefined"
                entry.fEnum = kind;
            }
            entries.push_back(std::move(entry));
        }
        SetChoiceListEx(name, std::move(entries));
    }
}

// The array still belongs to fDefinition, so the pointer must not be released and serves only
// while the definition stays in place. Null when there is no definition, no such key, or a value
// that is not an array.
VJSONArray* LayoutEditor_Globals_JSONForm::_GetJSONArray(const VString& inKey) const
{
    const VJSONObject* root = fDefinition.GetObject();
    return root != nullptr ? root->GetProperty(inKey).GetArray() : nullptr;
}

// The greatest property ID in the arrays stored under inKey, but never less than 633: IDs 12 and
// 640.9 give 640, IDs 12 and 50 give 633. Elements of another form are passed over.
int32_t LayoutEditor_Globals_JSONForm::GetMaxProp(const VJSONArray* inArray, const VString& inKey)
{
    int32_t most = 633;
    if (inArray == nullptr)
        return most;
    for (size_t i = 0; i < inArray->GetCount(); ++i) {
        const VJSONObject* object = inArray->GetAt(i).GetObject();
        const VJSONArray* ids = object != nullptr ? object->GetProperty(inKey).GetArray() : nullptr;
        if (ids == nullptr)
            continue;
        // Infinite and NaN values are kept out because converting them to an integer has no
        // defined result.
        for (size_t k = 0; k < ids->GetCount(); ++k)
            if (ids->GetAt(k).IsNumber() && std::isfinite(ids->GetAt(k).GetNumber()))
                most = std::max(most, int32_t(std::trunc(ids->GetAt(k).GetNumber())));
    }
    return most;
}

// Reads each form object's name and the property IDs it lists. It writes into fKindNameSlots, so
// Init must have sized that first, and it must run before the steps that ask for kind names.
void LayoutEditor_Globals_JSONForm::_LoadFormObjects()
{
    VJSONArray* objects = _GetJSONArray(VString("formObjects"));
    if (objects == nullptr)
        return;
    const int32_t count = GetMaxProp(objects, VString("propertyIDs"));
    // By ID, a later object of the same ID standing for an earlier one.
    std::map<int32_t, const VJSONObject*> byID;
    for (size_t i = 0; i < objects->GetCount(); ++i) {
        const VJSONObject* object = objects->GetAt(i).GetObject();
        const VJSONValue id = object != nullptr ? object->GetProperty(VString("ID")) : VJSONValue();
        // The map borrows its object pointers from the definition's array, which outlives this
        // function.
        if (id.IsNumber())
            byID[int32_t(id.GetNumber())] = object;
    }
    for (const auto& [id, object] : byID) {
        VString name;
        // An object without a name is passed over whole, its property IDs too, so its kind gets no
        // definition here and IsListed accepts any property for it.
        if (!object->GetPropertyAsString(VString("resName"), name))
            continue;
        std::set<int32_t> listed;
        const VJSONArray* ids = object->GetProperty(VString("propertyIDs")).GetArray();
        if (ids != nullptr)
            for (size_t k = 0; k < ids->GetCount(); ++k)
                if (ids->GetAt(k).IsNumber()) {
                    const int32_t p = int32_t(ids->GetAt(k).GetNumber());
                    // Negative IDs are dropped, and a repeated ID counts once because the IDs go
                    // into a set.
                    if (p >= 0 && p <= count)
                        listed.insert(p);
                }
        if (id >= 0 && id <= 100) {
            // Kind 14 goes to slot 14 and kind 100 to slot 46. Kinds from kFirstAddedKind on go
            // into a map, because the slots past 46 are reserved for the plug-in areas.
            if ((id >= 1 && id <= 45) || id == 100)
                fKindNameSlots[size_t(id == 100 ? 46 : id)] = name;
            else if (id >= kFirstAddedKind)
                fAddedKindNames[id] = name;
            // A missing "propertyIDs" array and an empty one mean different things. Without the
            // array the kind stays undefined and IsListed answers true for any ID; with an empty
            // array the kind is defined and lists none.
            if (ids != nullptr)
                SetControlDefinition(id, std::move(listed));
        } else if (id >= 1001 && id <= 1003) {
            // Object 1002 puts its name at index 1 and its property IDs under sub-object number 2.
            // GetKindName therefore takes 1002, while IsListed takes 2 with its sub-object flag
            // set.
            fSubObjectNames[id - 1001] = name;
            if (ids != nullptr)
                SetSubObjectDefinition(id - 1000, std::move(listed));
        }
    }
}

void LayoutEditor_Globals_JSONForm::LoadCommandNames()
{
    if (fDefinition.IsUndefined() || fDefinition.IsNull())
        return;
    // This command manager has no document; it is made just to collect the command names from the
    // definition and is deleted when the function ends.
    std::unique_ptr<VJSONLayoutCommandMgr> manager(VJSONLayoutCommandMgr::Create(nullptr, &fDefinition, nullptr));
    manager->CopyCommandsNames(fCommandNames);
}

// Starts from the built-in values, so a null inPreferences leaves those in force.
void LayoutEditor_Globals_JSONForm::LoadUIPrefs(const VPreferences* inPreferences)
{
    fUIPrefs = UIPrefs();
    if (inPreferences != nullptr) {
        namespace K = IUPrefs::LayoutEditor_JSONForm;
        fUIPrefs.fShowProps = inPreferences->GetValue(K::show_props);
        fUIPrefs.fUseThemes = inPreferences->GetValue(K::use_themes);
        fUIPrefs.fShowMore = inPreferences->GetValue(K::show_more);
        fUIPrefs.fFoldTools = inPreferences->GetValue(K::fold_tools);
    }
    // This copy is what SaveUIPrefs compares with to find out whether anything was changed since
    // the load.
    fUIPrefsRead = fUIPrefs;
}

// Returns true only when values were written, which tells the manager's destructor whether a flush
// is due. A value changed and then changed back counts as unchanged.
bool LayoutEditor_Globals_JSONForm::SaveUIPrefs(VPreferences* inPreferences)
{
    if (inPreferences == nullptr || fUIPrefs == fUIPrefsRead)
        return false;
    namespace K = IUPrefs::LayoutEditor_JSONForm;
    // Once one value differs, the four are written together and the change is announced after the
    // last, so listeners do not see a mix of old and new.
    inPreferences->SetValue(K::show_props, fUIPrefs.fShowProps);
    inPreferences->SetValue(K::use_themes, fUIPrefs.fUseThemes);
    inPreferences->SetValue(K::show_more, fUIPrefs.fShowMore);
    inPreferences->SetValue(K::fold_tools, fUIPrefs.fFoldTools);
    inPreferences->TellPrefsHaveChanged();
    // The written state becomes the new baseline, so a second call without a further change writes
    // nothing.
    fUIPrefsRead = fUIPrefs;
    return true;
}

// The translation is made again at each call and is not stored, so fCommandNames keeps what was
// read from the definition.
VString LayoutEditor_Globals_JSONForm::GetCommandName(int32_t inID)
{
    // An unknown number keeps its empty name from now on. A name read
    // before the application's strings were there is still their key.
    const VString& name = fCommandNames[inID];
    VString localized;
    return !name.IsEmpty() && PropList_LocalizeKey(name, localized) && !localized.IsEmpty() ? localized : name;
}

// Gives a kind's name, or an empty string when the kind is not known or has no name. Three stores
// are asked in turn, by the range the number falls in.
VString LayoutEditor_Globals_JSONForm::GetKindName(int inKind) const
{
    if (inKind >= 1001 && inKind <= 1003)
        return fSubObjectNames[inKind - 1001];
    // Such a kind must not go on to the slots: its number used as an index could reach slot 46 or
    // beyond, which belong to kind 100 and the plug-in areas.
    if (inKind >= kFirstAddedKind && inKind < 100) {
        auto it = fAddedKindNames.find(inKind);
        return it != fAddedKindNames.end() ? it->second : VString();
    }
    // Closes the gap between kind 45 and kind 100: 100 - 54 is slot 46, 101 - 54 is slot 47, the
    // first plug-in area. Lower kinds are their own slot. Slot 0 and numbers past the end give an
    // empty name.
    const int slot = inKind >= 100 ? inKind - 54 : inKind;
    return slot >= 1 && size_t(slot) < fKindNameSlots.size() ? fKindNameSlots[size_t(slot)] : VString();
}

// Sets a built-in list only when the definition brought none of that name; even an empty list
// there wins. The labels are translated here, so callers pass plain keys such as "PL_none".
void LayoutEditor_Globals_JSONForm::_DefaultList(const char* inName, std::vector<VChoiceListEx::Entry> inEntries)
{
    if (GetChoiceListEx(VString(inName)) != nullptr)
        return;
    for (VChoiceListEx::Entry& entry : inEntries)
        entry.fLabel = GlobalsLabel(entry.fLabel);
    SetChoiceListEx(VString(inName), std::move(inEntries));
}

namespace {

// Takes the label before the value, the reverse of the order of Entry's members, so the braces
// below read as label, word, number. The label is left untranslated.
VChoiceListEx::Entry GlobalsWord(const char* inLabel, const char* inValue, int32_t inEnum)
{
    return VChoiceListEx::Entry{VJSONValue(VString(inValue)), VString(inLabel), inEnum};
}

// The value is a JSON number, not text, so a font size of 12 matches the number 12 and not the
// string "12".
VChoiceListEx::Entry GlobalsNumber(const char* inLabel, double inValue, int32_t inEnum)
{
    return VChoiceListEx::Entry{VJSONValue(inValue), VString(inLabel), inEnum};
}

// The entries' words read as an enumeration of a form object class give
// their numbers; false when a word is none of its words.
template <class E, bool (*Prop2Enum)(const VString&, E&, int&)>
bool GlobalsFillEnum(VChoiceListEx& ioList)
{
    // The entries are changed in a copy and set back in one go.
    std::vector<VChoiceListEx::Entry> entries = ioList.GetEntries();
    bool all = true;
    for (VChoiceListEx::Entry& entry : entries) {
        E value{};
        int error = 0;
        // The conversion must both return true and leave error at 0. An entry that fails keeps the
        // number it had and the loop goes on, so one unknown word does not stop the others from
        // being filled.
        if (entry.fValue.IsString() && Prop2Enum(*entry.fValue.GetStringPtr(), value, error) && error == 0)
            entry.fEnum = int32_t(value);
        else
            all = false;
    }
    ioList.SetEntries(std::move(entries));
    return all;
}

}   // namespace

// Must follow _LoadChoiceListEx, as the defaults stand back for lists already set. The numbers of
// the enumerations are filled in last, once the lists they belong to are in place.
void LayoutEditor_Globals_JSONForm::_InitChoiceListEx()
{
    // The rows appear in the order written here, and the last number of each entry is independent
    // of that order: "iso8601" is the fourth row but carries 8.
    _DefaultList(
        "dateFormat",
        {GlobalsWord("PL_systemDateShort", "systemShort", 1),
         GlobalsWord("PL_systemDateAbbreviated", "systemMedium", 2), GlobalsWord("PL_systemDateLong", "systemLong", 3),
         GlobalsWord("PL_ISOdateTime", "iso8601", 8), GlobalsWord("rfc822", "rfc822", 10),
         GlobalsWord("PL_internalDateLong", "long", 5), GlobalsWord("PL_internalDateShort", "short", 7),
         GlobalsWord("PL_internalDateAbbreviated", "abbreviated", 6), GlobalsWord("short century", "shortCentury", 4)});
    // Case tells these words apart: "hh_mm_ss" is number 1 and "HH_MM_SS" is number 3. A
    // comparison that ignores case would mix up the two formats.
    _DefaultList("timeFormat", {GlobalsWord("PL_systemTimeShort", "systemShort", 9),
                                GlobalsWord("PL_systemTimeLongAbbreviated", "systemMedium", 10),
                                GlobalsWord("PL_systemTimeLong", "systemLong", 11),
                                GlobalsWord("PL_ISOdateTime", "iso8601", 8), GlobalsWord("PL_HHMM", "hh_mm_ss", 1),
                                GlobalsWord("hh:mm", "hh_mm", 2), GlobalsWord("PL_HHMMAMPM", "hh_mm_am", 5),
                                GlobalsWord("PL_MMSS", "mm_ss", 6), GlobalsWord("PL_hourMinSec", "HH_MM_SS", 3),
                                GlobalsWord("PL_hourMin", "HH_MM", 4), GlobalsWord("PL_minSec", "MM_SS", 7)});
    _DefaultList("pictureFormat", {GlobalsWord("PL_scaledToFit", "scaled", 2), GlobalsWord("PL_replicated", "tiled", 7),
                                   GlobalsWord("PL_truncatedNonCentered", "truncatedTopLeft", 4),
                                   GlobalsWord("PL_scaledToFitCenteredProportional", "proportionalCenter", 6),
                                   GlobalsWord("PL_scaledToFitProportional", "proportionalTopLeft", 5),
                                   GlobalsWord("Center", "truncatedCenter", 1)});
    _DefaultList("fontTheme", {GlobalsWord("PL_none", "none", -1), GlobalsWord("PL_automatic", "normal", 1)});
    // Repeats the two entries of "fontTheme" with the same numbers and adds the main and
    // additional themes.
    _DefaultList("fontThemeEx", {GlobalsWord("PL_none", "none", -1), GlobalsWord("PL_automatic", "normal", 1),
                                 GlobalsWord("PL_automatic_main", "main", 2),
                                 GlobalsWord("PL_automatic_additional", "additional", 3)});
    _DefaultList("textAngle", {GlobalsNumber("0", 0, 0), GlobalsNumber("90", 90, 90), GlobalsNumber("180", 180, 180),
                               GlobalsNumber("270", 270, 270)});
    // The numbers belong to one list each, even where the labels are the same: automatic is 2 here
    // but 1 in "OP_MultiLine" below.
    _DefaultList("scrollbar", {GlobalsWord("PL_automatic", "automatic", 2), GlobalsWord("PL_yes", "visible", 1),
                               GlobalsWord("PL_no", "hidden", 0)});
    _DefaultList("OP_MultiLine", {GlobalsWord("PL_automatic", "automatic", 1), GlobalsWord("PL_yes", "yes", 2),
                                  GlobalsWord("PL_no", "no", 3)});
    _DefaultList("object_sizing", {GlobalsWord("PL_none", "fixed", 1), GlobalsWord("PL_grow", "grow", 2),
                                   GlobalsWord("PL_move", "move", 3)});
    // A size's label, value and number agree, so a row can be found by its number as well as by
    // its value.
    _DefaultList("OP_FontSize", {GlobalsNumber("8", 8, 8), GlobalsNumber("9", 9, 9), GlobalsNumber("10", 10, 10),
                                 GlobalsNumber("12", 12, 12), GlobalsNumber("14", 14, 14), GlobalsNumber("18", 18, 18),
                                 GlobalsNumber("24", 24, 24)});
    // Made empty so that a lookup by name finds a list. Synchronize_SizingNames later gives
    // "OP_FormSizing" its entries.
    for (const char* name : {"OP_FormSizing", "EnumList", "EnumListEmbedded", "OP_EntryFilter"})
        _DefaultList(name, {});
    // The variant for picture objects leaves out the two proportional formats; the entries it
    // shares with "pictureFormat" have the same numbers.
    _DefaultList("picture::pictureFormat",
                 {GlobalsWord("PL_scaledToFit", "scaled", 2), GlobalsWord("PL_replicated", "tiled", 7),
                  GlobalsWord("PL_truncatedNonCentered", "truncatedTopLeft", 4),
                  GlobalsWord("Center", "truncatedCenter", 1)});
    _InitFontListEx();
    // Listing the dialects is put off until GetChoiceListEx is first asked for that list. Because
    // the flag is set after the definition's lists were loaded, a "keyboardDialect" list from the
    // definition is replaced as well at that first read.
    fDialectsPending = true;
    _InitStandardActionEx();
    // The definition's lists of enumerated words get the words' numbers.
    for (const char* name : {"OP_LineStyle", "OP_BorderEffect_2004", "OP_BorderEffect"})
        if (VChoiceListEx* list = GetChoiceListEx(VString(name)))
            (void)GlobalsFillEnum<VJsonLayoutObject::e_borderstyle, &VJsonLayoutObject::Prop2Enum>(*list);
    // Buttons, check boxes and radio buttons take their numbers from the same style enumeration,
    // so a word has the same number in the three lists.
    for (const char* name : {"button::style", "checkbox::style", "radio::style"})
        if (VChoiceListEx* list = GetChoiceListEx(VString(name)))
            (void)GlobalsFillEnum<VJsonWidgetButton_Base::e_buttonstyle, &VJsonWidgetButton_Base::Prop2Enum>(*list);
    // A list the definition does not have is passed over here: the numbers are filled only into
    // lists that exist.
    if (VChoiceListEx* list = GetChoiceListEx(VString("listboxType")))
        (void)GlobalsFillEnum<EGridKind, &VJsonWidgetListBox::Prop2Enum>(*list);
    if (VChoiceListEx* list = GetChoiceListEx(VString("button::textPlacement")))
        (void)GlobalsFillEnum<VJsonWidgetButton_Base::e_textplacement, &VJsonWidgetButton_Base::Prop2Enum>(*list);
    if (VChoiceListEx* list = GetChoiceListEx(VString("button::popupPlacement")))
        (void)GlobalsFillEnum<VJsonWidgetPushButton::e_popupplacement, &VJsonWidgetPushButton::Prop2Enum>(*list);
    // So are those of visibility, horizontal alignment and dragging and
    // dropping: their rows carry the object's number and choosing an entry
    // writes its word, through the object's own table of words.
    for (const char* name : {"visibility", "visibility_ex"})
        if (VChoiceListEx* list = GetChoiceListEx(VString(name)))
            (void)GlobalsFillEnum<VJsonLayoutObject::e_visibility, &VJsonLayoutObject::Prop2Enum>(*list);
    for (const char* name : {"OP_TextAlignment", "OP_TextAlignment_Just"})
        if (VChoiceListEx* list = GetChoiceListEx(VString(name)))
            (void)GlobalsFillEnum<VJsonLayoutObject::e_textalign_h, &VJsonLayoutObject::Prop2Enum>(*list);
    // The general list and its variants for buttons, list boxes and plug-ins share one
    // enumeration, so the same mode has the same number in each.
    for (const char* name : {"OP_DragDrop", "OP_DragDrop::button", "OP_DragDrop::listbox", "OP_DragDrop::plugin"})
        if (VChoiceListEx* list = GetChoiceListEx(VString(name)))
            (void)GlobalsFillEnum<VJsonLayoutObject::e_dragdropmode, &VJsonLayoutObject::Prop2Enum>(*list);
}

// Builds three lists over the same sorted font names: the fonts alone, the fonts after the normal
// theme, and the fonts after the normal, main and additional themes. Themes are numbered 1 to 3
// and fonts carry -1, so the number tells a theme from a font.
void LayoutEditor_Globals_JSONForm::_InitFontListEx()
{
    std::vector<VString> names;
    VFontMgr::GetFontNameList(names);
    std::sort(names.begin(), names.end(), [](const VString& a, const VString& b) { return LessRaw(a, b); });
    std::vector<VChoiceListEx::Entry> fonts;
    for (const VString& name : names)
        fonts.push_back(VChoiceListEx::Entry{VJSONValue(name), name, -1});
    std::vector<VChoiceListEx::Entry> first{GlobalsWord("normal", "normal", 1), GlobalsWord("-", "", -1)};
    // Both longer lists must copy the fonts before that vector is moved into "fontFamilly" further
    // down. The "-" entry, with its empty value, stands between the themes and the fonts.
    first.insert(first.end(), fonts.begin(), fonts.end());
    std::vector<VChoiceListEx::Entry> second{GlobalsWord("normal", "normal", 1), GlobalsWord("main", "main", 2),
                                             GlobalsWord("additional", "additional", 3), GlobalsWord("-", "", -1)};
    second.insert(second.end(), fonts.begin(), fonts.end());
    // The font lists are the system's, whatever the definition says.
    SetChoiceListEx(VString("fontFamilly"), std::move(fonts));
    SetChoiceListEx(VString("fontFamilly_1"), std::move(first));
    SetChoiceListEx(VString("fontFamilly_2"), std::move(second));
}

void LayoutEditor_Globals_JSONForm::_InitDialectEx()
{
    // Cleared before the work starts, so that a lookup of this list during the build would not
    // start a second one.
    fDialectsPending = false;
    std::vector<int32_t> dialects;
    VIntlMgr::GetAllDialects(dialects);
    // The names are English, as the application's strings are; a dialect
    // other than its language's primary one shows its code beside the name.
    constexpr int32_t kDisplayDialect = 1033;
    std::vector<VChoiceListEx::Entry> entries;
    for (int32_t dialect : dialects) {
        VString code;
        VString name = VIntlMgr::GetLanguageNameInDialect(dialect, kDisplayDialect);
        // A dialect that has no name or no language code is left out, as it could not be shown or
        // could not be stored.
        if (name.IsEmpty() || !VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(dialect, code))
            continue;
        // A null result marks a dialect that is not its language's primary one. Without the code
        // in parentheses, several dialects of one language could appear as identical rows.
        if (VIntlMgr::GetLanguageOfPrimaryDialect(dialect) == nullptr) {
            name.AppendString(VString(" ("));
            name.AppendString(code);
            name.AppendString(VString(")"));
        }
        entries.push_back(VChoiceListEx::Entry{VJSONValue(code), name, dialect});
    }
    // Sorted by the finished label, code included. The sort comes before the "none" entry is
    // added, which keeps that entry at the top whatever its translation is.
    std::stable_sort(entries.begin(), entries.end(), [](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
        return LessRaw(a.fLabel, b.fLabel);
    });
    // Choosing none stores an empty string. Its number, -2, is set by hand, while the other
    // entries carry their dialect number.
    entries.insert(entries.begin(), VChoiceListEx::Entry{VJSONValue(VString()), GlobalsLabel(VString("PL_none")), -2});
    SetChoiceListEx(DialectListName(), std::move(entries));
}

// Sets one action list per row of the table, each with the actions the action manager gives for
// that row's number. The general "action" list passes -1, which is no object kind.
void LayoutEditor_Globals_JSONForm::_InitStandardActionEx()
{
    struct ActionList {
        const char* fName;
        int32_t fKind;
    };
    static constexpr ActionList kLists[] = {
        {"action", -1},           {"button::action", 14},   {"button_invisible::action", 16},
        {"checkbox::action", 20}, {"dropdown::action", 28}, {"buttonGrid::action", 19},
        {"tab::action", 31},      {"listbox::action", 37},
    };
    for (const ActionList& list : kLists) {
        std::vector<VString> actions, names;
        V8ZActionManager::Get().GetActionListAndDisplayNames(actions, names, list.fKind);
        std::vector<VChoiceListEx::Entry> entries;
        // Actions and names are paired by index; the loop ends with the shorter vector, so an
        // action without a display name is not listed.
        for (size_t i = 0; i < actions.size() && i < names.size(); ++i)
            entries.push_back(VChoiceListEx::Entry{VJSONValue(actions[i]), names[i], 0});
        // The actions are the application's, whatever the definition says.
        SetChoiceListEx(VString(list.fName), std::move(entries));
    }
}

// Gives each plug-in area a kind number of its own: area i becomes kind 101 + i and its name goes
// to slot 47 + i. This holds only while the slots have their first size of 47, so nothing may be
// appended to them before this step.
void LayoutEditor_Globals_JSONForm::_InitPlugins()
{
    GetPluginCommandAreaNames(fPluginAreaNames);
    VChoiceListEx* list = GetChoiceListEx(VString("PlugIns"));
    // The areas are added after the entries the definition gave. Without a "PlugIns" list in the
    // definition none is made, but the kind names are still kept.
    std::vector<VChoiceListEx::Entry> entries =
        list != nullptr ? list->GetEntries() : std::vector<VChoiceListEx::Entry>{};
    for (size_t i = 0; i < fPluginAreaNames.size(); ++i) {
        // An area's name starts with its plug-in's mark, which is not shown.
        VString shown;
        fPluginAreaNames[i].GetSubString(2, 100, shown);
        fKindNameSlots.push_back(shown);
        // The full name, with its mark, remains the value, while the list shows the shortened one.
        // The third area, for example, has number 103 and its name in slot 49.
        entries.push_back(VChoiceListEx::Entry{VJSONValue(fPluginAreaNames[i]), shown, int32_t(101 + i)});
    }
    if (list != nullptr)
        list->SetEntries(std::move(entries));
}

// Groups related kinds into families and stores each family with its names for
// GetTransformKindList. Runs after _LoadFormObjects and _InitPlugins, because GetKindName would
// give empty names before them.
void LayoutEditor_Globals_JSONForm::_InitObjectKind()
{
    // The plug-in family: the area kind, each declared area, an empty name.
    std::vector<int32_t> plugins{100};
    for (size_t i = 0; i < fPluginAreaNames.size(); ++i)
        plugins.push_back(int32_t(101 + i));
    // -1 is no kind; the loop below gives it an empty name, which ends the plug-in family.
    plugins.push_back(-1);
    // A family's position here is its index in SetTransformKindList. No kind is in two families,
    // and some, such as 4 or 31, are in none.
    const std::vector<int32_t> families[kKindFamilies] = {
        {1, 2, 3, 9}, {5, 6},           {7, 8},       {12, 13}, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
        {26, 37},     {27, 28, 29, 30}, {32, 33, 34}, plugins,
    };
    for (int family = 0; family < kKindFamilies; ++family) {
        VRefPtr<VJSONArray> names = AdoptRef(new VJSONArray());
        // One name is added for each kind, empty ones included, so that the same index in both
        // arrays means the same kind.
        for (int32_t kind : families[family])
            (void)names->Push(VJSONValue(kind == -1 ? VString() : GetKindName(kind)));
        SetTransformKindList(family, families[family], names.Get());
    }
}

void LayoutEditor_Globals_JSONForm::_InitObjectKindNames()
{
    // Kinds 1 to 45 get their entry even when the definition does not name them; added kinds get
    // one only when the definition names them.
    std::vector<int> kinds;
    for (int kind = 1; kind <= 45; ++kind)
        kinds.push_back(kind);
    for (const auto& [kind, name] : fAddedKindNames)
        kinds.push_back(kind);
    for (int kind : kinds) {
        VRefPtr<VJSONArray> names = AdoptRef(new VJSONArray());
        (void)names->Push(VJSONValue(GetKindName(kind)));
        SetKindNames(kind, names.Get());
        // Gives each kind a list with a single entry: "AllKindNames_14" holds the name of kind 14
        // with the number 14 and an empty value.
        SetChoiceListEx(VString(("AllKindNames_" + std::to_string(kind)).c_str()),
                        {VChoiceListEx::Entry{VJSONValue(VString()), GetKindName(kind), kind}});
    }
    SetChoiceListEx(VString("AllKindNames_100"),
                    {VChoiceListEx::Entry{VJSONValue(VString()), VString("PL_pluginArea"), 100}});
}

// Null when no list has that name. The pointer stays good after a later SetChoiceListEx of the
// same name, since that call changes the entries and not the list object.
VChoiceListEx* LayoutEditor_Globals_JSONForm::GetChoiceListEx(const VString& inName) const
{
    // The first read of the dialect list builds it, so this const method can change the object.
    // The cast is limited to that one case.
    if (fDialectsPending && inName.EqualToStringRaw(DialectListName()))
        const_cast<LayoutEditor_Globals_JSONForm*>(this)->_InitDialectEx();
    auto it = fLists.find(inName);
    return it != fLists.end() ? it->second.get() : nullptr;
}

void LayoutEditor_Globals_JSONForm::SetChoiceListEx(const VString& inName, std::vector<VChoiceListEx::Entry> inEntries)
{
    // A list set before its first read replaces the one it was to be.
    if (fDialectsPending && inName.EqualToStringRaw(DialectListName()))
        fDialectsPending = false;
    // An existing list keeps its object and gets new entries, so pointers handed out by
    // GetChoiceListEx do not go stale.
    auto it = fLists.find(inName);
    if (it != fLists.end())
        it->second->SetEntries(std::move(inEntries));
    else
        fLists.emplace(inName, std::make_unique<VChoiceListEx>(std::move(inEntries)));
}

void LayoutEditor_Globals_JSONForm::Synchronize_SizingNames(const std::vector<VString>& inNames)
{
    // The two fixed choices have the numbers 1 and 2 as values and the named sizes have strings,
    // so a size that happens to be named "1" is still told apart from "Automatic size".
    std::vector<VChoiceListEx::Entry> entries;
    entries.push_back({VJSONValue(1.0), VString("Automatic size")});
    entries.push_back({VJSONValue(2.0), VString("Fixed size")});
    for (const VString& name : inNames)
        entries.push_back({VJSONValue(name), name});
    VChoiceListEx* list = GetChoiceListEx(VString("OP_FormSizing"));
    // The sizes are compared first because std::equal is given no end for the second range and
    // would read past it if that one were shorter.
    if (list != nullptr && list->GetEntries().size() == entries.size() &&
        std::equal(entries.begin(), entries.end(), list->GetEntries().begin(),
                   [](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
                       return a.fLabel.EqualToStringRaw(b.fLabel) && SameValue(a.fValue, b.fValue);
                   }))
        return;   // unchanged: its stamp stays, and the list is not rebuilt
    SetChoiceListEx(VString("OP_FormSizing"), std::move(entries));
}

void LayoutEditor_Globals_JSONForm::Synchronize_SubformTable(short inTable, const VJSONLayoutDocument& inDocument)
{
    V8ZDatabase* database = inDocument.GetDatabase();
    // The lists are built again only when the database or the table differs from the last call.
    // Both are noted before the work begins.
    if (database == fSubformDatabase && inTable == fSubformTable)
        return;
    fSubformDatabase = database;
    fSubformTable = inTable;
    // A table number of 0 or less means project forms, for which table stays null.
    VDB8ZTableProxy* table = inTable > 0 && database != nullptr ? database->GetCritHandle(inTable) : nullptr;
    std::vector<VChoiceListEx::Entry> details, lists;
    // A positive number for which the database has no table must not get here with a null table,
    // since null would list the project forms instead.
    if (database != nullptr && (inTable <= 0 || table != nullptr))
        for (VFormListIterator it(database, table, 0); it.IsValid(); ++it) {
            const VChoiceListEx::Entry entry{VJSONValue(it->fName), it->fName};
            // For a table, kind 0 goes into both lists, kinds 1 and 3 into the detail forms, kinds
            // 2 and 4 into the list forms. Without a table each form goes into both, whatever its
            // kind.
            const int16_t kind = it->fKind;
            if (table == nullptr || kind == 0 || kind == 1 || kind == 3)
                details.push_back(entry);
            if (table == nullptr || kind == 0 || kind == 2 || kind == 4)
                lists.push_back(entry);
        }
    // A project form's subform may show a component's form too.
    if (table == nullptr) {
        BuildComponentFormList(database);
        const VChoiceListEx* components = GetChoiceListEx(VString(kComponentForms));
        if (components != nullptr && !components->GetEntries().empty()) {
            // The row between the project's own forms and the components' forms carries an
            // undefined value and the number -1, as it names no form.
            lists.push_back(VChoiceListEx::Entry{VJSONValue(), VString("-"), -1});
            lists.insert(lists.end(), components->GetEntries().begin(), components->GetEntries().end());
        }
    }
    SetChoiceListEx(VString(kSubformDetailForms), std::move(details));
    // The detail forms have one list name for both cases, but the list forms have two. The one not
    // written here keeps the entries it had.
    SetChoiceListEx(VString(table != nullptr ? kSubformListForms : kSubformProjectForms), std::move(lists));
}

// Lists the project forms that the host's components offer, component by component, with the
// component's name behind each form's. A null host or one without components sets an empty list,
// which takes the place of an earlier one.
void LayoutEditor_Globals_JSONForm::BuildComponentFormList(V8ZDatabase* inHost)
{
    std::vector<V8ZDatabase*> components;
    if (inHost != nullptr)
        inHost->GetComponents(components);
    std::vector<VChoiceListEx::Entry> entries;
    // Holds the form names already offered by earlier components. An entry's value is the form's
    // name alone, so two components with a form "Login" could not be told apart; the first
    // component in the host's order wins.
    std::set<std::string> taken;
    for (V8ZDatabase* component : components) {
        // A component without project forms is passed over before its name is read.
        if (component == nullptr || component->GetFormListOf(nullptr) == nullptr)
            continue;
        VString componentName;
        component->GetName(componentName, true);
        std::vector<VChoiceListEx::Entry> own;
        std::set<std::string> names;
        for (VFormListIterator it(component, nullptr, 4); it.IsValid(); ++it) {
            if ((it->fKind != 0 && it->fKind != 1) || taken.count(it->fName.ToStdString()) != 0)
                continue;
            names.insert(it->fName.ToStdString());
            VString label = it->fName;
            label.AppendString(VString(" ("));
            label.AppendString(componentName);
            label.AppendString(VString(")"));
            own.push_back(VChoiceListEx::Entry{VJSONValue(it->fName), label, 0});
        }
        // Added only after the whole component was read, so that its names are held against later
        // components and not against its own forms.
        taken.insert(names.begin(), names.end());
        // Tested before the separator is added, so a component that offers nothing does not leave
        // two separators in a row.
        if (own.empty())
            continue;
        std::stable_sort(own.begin(), own.end(), [](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
            return LessRaw(a.fLabel, b.fLabel);
        });
        // The number follows the length so far and so differs between separators: after 3 forms it
        // is -4, and after 2 more forms, with 6 entries in the list, it is -7. Forms carry 0.
        if (!entries.empty())
            entries.push_back(VChoiceListEx::Entry{VJSONValue(), VString("-"), -int32_t(entries.size() + 1)});
        entries.insert(entries.end(), own.begin(), own.end());
    }
    SetChoiceListEx(VString(kComponentForms), std::move(entries));
}

// Writes a kind's property IDs into fixed words of bits, so that IsListed can answer without
// searching a set. A kind outside the table is passed over here; its set, stored by the callers,
// still answers for it.
void LayoutEditor_Globals_JSONForm::SetListedBits(std::vector<ListedBits>& ioBits, int inKind,
                                                  const std::set<int32_t>& inIDs)
{
    if (inKind < 0 || inKind >= kListedKinds)
        return;
    // Sized in full the first time, so IsListed needs just one size test to know whether a kind
    // has its place.
    if (ioBits.empty())
        ioBits.resize(kListedKinds);
    ListedBits& bits = ioBits[size_t(inKind)];
    // Emptied first, so IDs of an earlier definition do not remain. fDefined tells a kind defined
    // with no properties from one that was not defined.
    bits = ListedBits();
    bits.fDefined = true;
    // ID 130 becomes bit 2 of word 2, as 130 is 2 * 64 + 2. An ID outside the range is left out of
    // the bits and is found through the set instead.
    for (int32_t id : inIDs)
        if (id >= 0 && id < kListedIDs)
            bits.fBits[id / 64] |= uint64_t(1) << (id % 64);
}

void LayoutEditor_Globals_JSONForm::SetControlDefinition(int inKind, std::set<int32_t> inIDs)
{
    // The bits are made first, because the next line moves the IDs away. The two stores must be
    // changed together, as IsListed reads one or the other depending on the numbers asked for.
    SetListedBits(fControlBits, inKind, inIDs);
    fControls[inKind] = std::move(inIDs);
}

void LayoutEditor_Globals_JSONForm::SetSubObjectDefinition(int inKind, std::set<int32_t> inIDs)
{
    // Same order as for the controls: the bits are made from the set before it is moved.
    SetListedBits(fSubObjectBits, inKind, inIDs);
    fSubObjects[inKind] = std::move(inIDs);
}

// Tells whether a property is shown for a kind. A kind without a definition lists every property,
// which is why the editors still work when the definition file could not be read.
bool LayoutEditor_Globals_JSONForm::IsListed(int inKind, bool inSubObject, int32_t inID) const
{
    // A kind and an id the bits hold are answered there; any other through
    // the definitions themselves.
    const std::vector<ListedBits>& flat = inSubObject ? fSubObjectBits : fControlBits;
    if (inKind >= 0 && size_t(inKind) < flat.size() && inID >= 0 && inID < kListedIDs) {
        const ListedBits& bits = flat[size_t(inKind)];
        // Reads the bit SetListedBits wrote: for ID 130, word 2 is tested against bit 2.
        return !bits.fDefined || (bits.fBits[inID / 64] & (uint64_t(1) << (inID % 64))) != 0;
    }
    // Reached for kinds or IDs outside the bit table, and also while no definition has been set,
    // when the table is still empty.
    const auto& definitions = inSubObject ? fSubObjects : fControls;
    auto it = definitions.find(inKind);
    return it == definitions.end() || it->second.count(inID) != 0;
}

void LayoutEditor_Globals_JSONForm::SetTransformKindList(int inIndex, std::vector<int32_t> inKinds, VJSONArray* inNames)
{
    // An index out of range is ignored. The names are held by a reference of their own, so the
    // caller may drop its own afterwards.
    if (inIndex < 0 || inIndex >= kTransformKindLists)
        return;
    fKindLists[inIndex].fKinds = std::move(inKinds);
    fKindLists[inIndex].fNames = VRefPtr<VJSONArray>(inNames);
}

const std::vector<int32_t>* LayoutEditor_Globals_JSONForm::GetTransformKindList(int inIndex) const
{
    // The address returned is that of the member itself, and GetTransformKindNames relies on it to
    // find the names again.
    return inIndex >= 0 && inIndex < kTransformKindLists ? &fKindLists[inIndex].fKinds : nullptr;
}

// Looks the list up by address, not by content, so a copy of a vector from GetTransformKindList
// finds nothing. inList is not read through, and null simply gives null.
VJSONArray* LayoutEditor_Globals_JSONForm::GetTransformKindNames(const std::vector<int32_t>* inList) const
{
    for (const KindList& list : fKindLists)
        if (&list.fKinds == inList)
            return list.fNames.Get();
    return nullptr;
}

void LayoutEditor_Globals_JSONForm::SetKindNames(int inKind, VJSONArray* inNames)
{
    // Replaces the names set before for this kind and keeps a reference to the new array.
    fKindNames[inKind] = VRefPtr<VJSONArray>(inNames);
}

// The array remains held by this object, so the caller must not release it. Null for a kind
// without names.
VJSONArray* LayoutEditor_Globals_JSONForm::GetKindNames(int inKind) const
{
    auto it = fKindNames.find(inKind);
    return it != fKindNames.end() ? it->second.Get() : nullptr;
}

VFormEditorMgr_JSON* VFormEditorMgr_JSON::Get() { return sManager.load(); }

namespace {
// The preferences are not owned. They must stay alive as long as the manager, whose destructor
// still writes to them.
struct UIPrefsStore {
    VPreferences* fPreferences = nullptr;
    std::function<bool()> fFlush;
};
UIPrefsStore& TheUIPrefsStore()
{
    // Made at first use, so SetUIPrefsStore does not depend on the order in which other statics
    // are built.
    static UIPrefsStore store;
    return store;
}
}   // namespace

void VFormEditorMgr_JSON::SetUIPrefsStore(VPreferences* inPreferences, std::function<bool()> inFlush)
{
    // Has to be called before the first Init, since the manager's constructor reads its start
    // values from here. Both members are replaced together.
    TheUIPrefsStore() = UIPrefsStore{inPreferences, std::move(inFlush)};
}

VFormEditorMgr_JSON::VFormEditorMgr_JSON() : fPreferences(AdoptRef(new VFormEditorPref()))
{
    // Comes first because LoadCommandNames, further down, needs the definition that Init reads.
    fGlobals.Init(false);
    // The editors open with the stored form editor preferences (their keys'
    // defaults where nothing is stored); without the application's
    // preferences they keep the built-in values.
    fPreferences->Load(TheUIPrefsStore().fPreferences);
    fGlobals.LoadUIPrefs(TheUIPrefsStore().fPreferences);
    // Start value for whether the list is wanted; the window itself is not opened here. The
    // destructor writes the last value back.
    fShowPropertyList = fGlobals.GetUIPrefs().fShowProps;
    fGlobals.LoadCommandNames();
    // The widgets' defaults are read at the first lookup and held while the
    // manager lives.
    VJsonWidgetDefaultForm::Init(false);
}

// DeInit clears sManager before this runs, so windows that close from here and call Get receive
// null and not a manager half gone.
VFormEditorMgr_JSON::~VFormEditorMgr_JSON()
{
    // Closing the window leaves fShowPropertyList as it was, so the next line stores whether the
    // list was wanted and not the fact that it has just been closed.
    ClosePropertyList();
    fGlobals.GetUIPrefs().fShowProps = fShowPropertyList;
    const UIPrefsStore& store = TheUIPrefsStore();
    // The flush runs only when something was written and a flush function was given.
    if (fGlobals.SaveUIPrefs(store.fPreferences) && store.fFlush)
        (void)store.fFlush();
    // Balances the call in the constructor.
    VJsonWidgetDefaultForm::DeInit();
}

// Makes the manager at the first call and counts the later ones. Each Init needs its own DeInit,
// and the manager goes with the last. The count is a plain member and not atomic, as far as its
// use here goes a matter for one thread.
bool VFormEditorMgr_JSON::Init(bool)
{
    if (VFormEditorMgr_JSON* manager = sManager.load()) {
        ++manager->fReferences;
        return true;
    }
    // The pointer is stored after the constructor has finished, so code called from the
    // constructor finds no manager through Get.
    sManager.store(new VFormEditorMgr_JSON());
    return true;
}

void VFormEditorMgr_JSON::DeInit()
{
    VFormEditorMgr_JSON* manager = sManager.load();
    if (manager == nullptr || --manager->fReferences > 0)
        return;
    // Cleared before the delete, so nothing reached during the destruction can get hold of the
    // manager. A DeInit without a manager does nothing.
    sManager.store(nullptr);
    delete manager;
}

// Does nothing while no manager exists; the constructor loads the stored preferences when one is
// made. The new values must be loaded before the redraw, which is to show them.
void VFormEditorMgr_JSON::DoPreferencesChanged(const VPreferences* inPreferences)
{
    VFormEditorMgr_JSON* manager = Get();
    if (manager == nullptr)
        return;
    manager->fPreferences->Load(inPreferences);
    RefreshAllEditors();
}

// Redraws the open editor windows, then the binary editors, which are told even when there is no
// manager. The loop walks fEditors itself, so a RedrawEditor must not register or unregister a
// window.
void VFormEditorMgr_JSON::RefreshAllEditors()
{
    if (VFormEditorMgr_JSON* manager = Get())
        for (IFormEditorWindow* window : manager->fEditors)
            window->RedrawEditor();
    if (sBinaryEditors.fRefreshAll != nullptr)
        sBinaryEditors.fRefreshAll();
}

// The newest window goes to the front, so searches and redraws start with it. Null and a window
// already listed are ignored. The list does not own the windows, so a window has to unregister
// before it is destroyed.
void VFormEditorMgr_JSON::RegisterEditor(IFormEditorWindow* inWindow)
{
    if (inWindow != nullptr && std::find(fEditors.begin(), fEditors.end(), inWindow) == fEditors.end())
        fEditors.insert(fEditors.begin(), inWindow);
}

void VFormEditorMgr_JSON::UnregisterEditor(IFormEditorWindow* inWindow)
{
    // A window that is not in the list leaves it unchanged, so unregistering twice does no harm.
    fEditors.erase(std::remove(fEditors.begin(), fEditors.end(), inWindow), fEditors.end());
}

IFormEditorWindow* VFormEditorMgr_JSON::FindDelegate(const VFilePath& inFormFile) const
{
    // A window without a file has an empty path, and two empty paths would match; such a request
    // therefore finds nothing.
    if (inFormFile.GetPath().IsEmpty())
        return nullptr;
    // Paths must be equal as they are written; two spellings of one file are two files here.
    for (IFormEditorWindow* window : fEditors)
        if (window->GetFormFile().GetPath() == inFormFile.GetPath())
            return window;
    return nullptr;
}

bool VFormEditorMgr_JSON::FindAndSelectEditor(const VFilePath& inFormFile)
{
    IFormEditorWindow* window = FindDelegate(inFormFile);
    if (window == nullptr)
        return false;
    window->BringToFront();
    return true;
}

void VFormEditorMgr_JSON::CloseAllEditors()
{
    if (VFormEditorMgr_JSON* manager = Get()) {
        // Closing a window takes it out of the list.
        const std::vector<IFormEditorWindow*> windows = manager->fEditors;
        // The windows in the copy must still exist when their turn comes, so closing one may not
        // destroy another.
        for (IFormEditorWindow* window : windows)
            window->CloseWindow();
    }
    // The binary editors are closed last, and also when there is no manager.
    if (sBinaryEditors.fCloseAll != nullptr)
        sBinaryEditors.fCloseAll();
}

// Tests the extension first, which spares reading other files. It must be exactly "json", so
// "JSON" is refused. A file that cannot be read or parsed is reported as no form, without an
// error.
bool VFormEditorMgr_JSON::IsJSONForm(const VFilePath& inFile)
{
    VString extension;
    inFile.GetExtension(extension);
    if (extension.ToStdString() != "json")
        return false;
    std::string bytes;
    if (!ReadWholeFile(inFile, bytes))
        return false;
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value) != VE_OK)
        return false;
    return VJSONLayoutDocument::IsJSONForm(value);
}

void VFormEditorMgr_JSON::SetEditorOpener(EditorOpener inOpener) { sOpener.store(inOpener); }

// A form that is already open is brought to the front and gets no second editor.
bool VFormEditorMgr_JSON::EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    if (FindAndSelectEditor(inFormFile))
        return true;
    // Read once into a local, so the pointer tested is the pointer called even if SetEditorOpener
    // runs in between.
    EditorOpener opener = sOpener.load();
    return opener != nullptr && opener(inDatabase, inFormFile);
}

// ---- The property list window

void VFormEditorMgr_JSON::SetPropertyListMaker(PropertyListMaker inMaker) { sPropertyListMaker.store(inMaker); }

// Opens the property list if there is none, then fills it from the document. With a window already
// open just its content is renewed. fShowPropertyList becomes true only when there is a window;
// after a failure it keeps its value.
bool VFormEditorMgr_JSON::ShowPropertyList(VJSONLayoutDocument* inDocument, bool inBringToFront)
{
    if (fPropertyList != nullptr) {
        fShowPropertyList = true;
    } else {
        PropertyListMaker maker = sPropertyListMaker.load();
        fPropertyList = maker != nullptr ? maker() : nullptr;
        if (fPropertyList == nullptr)
            return false;
        fShowPropertyList = true;
    }
    if (inBringToFront)
        fPropertyList->BringToFront();
    // The command values are built before the update, which goes over the document's selection and
    // rows.
    fPropertyList->BuildCommandValues();
    fPropertyList->UpdateFromLayout(inDocument, true, true);
    return fPropertyList != nullptr;
}

// Works as a switch and returns whether the list is open afterwards. The flag is cleared here
// because ClosePropertyList does not touch it, and so the closed state is what gets stored at the
// end.
bool VFormEditorMgr_JSON::ShowHidePropertyList(VJSONLayoutDocument* inDocument)
{
    if (fPropertyList != nullptr) {
        fShowPropertyList = false;
        ClosePropertyList();
        return false;
    }
    return ShowPropertyList(inDocument, true);
}

void VFormEditorMgr_JSON::ClosePropertyList()
{
    // The window tells PropertyListClosed while it closes; it is forgotten
    // here too should it not.
    IFormPropertyList* list = fPropertyList;
    if (list == nullptr)
        return;
    list->CloseWindow();
    // After the close, list may point to a window that is gone, so only its address is compared. A
    // property list opened in the meantime would be kept.
    if (fPropertyList == list)
        fPropertyList = nullptr;
}

void VFormEditorMgr_JSON::PropertyListClosed(IFormPropertyList* inList)
{
    // A report from any other window is ignored. fShowPropertyList is left as it was.
    if (fPropertyList == inList)
        fPropertyList = nullptr;
}

// False when no property list is open or when the list does not take the property.
bool VFormEditorMgr_JSON::SetCurrentPropInPropertyList(int32_t inProperty)
{
    return fPropertyList != nullptr && fPropertyList->SetCurrentSelectedProp(inProperty);
}

VJSONLayoutCommand* VFormEditorMgr_JSON::FindCommand(int32_t inProperty) const
{
    // The command comes from the open window, and without one there is none to find. Do not keep
    // the pointer beyond the window's closing.
    return fPropertyList != nullptr ? fPropertyList->FindCommand(inProperty) : nullptr;
}

VJSONLayoutCommandMgr* VFormEditorMgr_JSON::GetPropertyListCommandManager() const
{
    return fPropertyList != nullptr ? fPropertyList->GetCommandMgr() : nullptr;
}

void VFormEditorMgr_JSON::UpdatePropertyListFromLayout(VJSONLayoutDocument* inDocument, bool inRebuild,
                                                       bool inSelection)
{
    // Does not open the list: with no window the call has no effect, so document code may call it
    // after any change.
    if (fPropertyList != nullptr)
        fPropertyList->UpdateFromLayout(inDocument, inRebuild, inSelection);
}

void VFormEditorMgr_JSON::RedrawPropertyList()
{
    // Needs both an open window and the flag, so a list that is being hidden is not redrawn.
    if (fPropertyList != nullptr && fShowPropertyList)
        fPropertyList->Redraw();
}

// Keeps a copy of the function pointers in a plain, non-atomic variable, so it must be set before
// other code uses it. A member may be null; the callers test the one they need.
void VFormEditorMgr_JSON::SetBinaryEditors(const BinaryEditors& inEditors) { sBinaryEditors = inEditors; }

bool VFormEditorMgr_JSON::EditBinaryForm(V8ZDatabase* inDatabase, int32_t inFormID)
{
    // Form ID 0 stands for no form and gives false, as does a missing function.
    return inFormID != 0 && sBinaryEditors.fEditForm != nullptr && sBinaryEditors.fEditForm(inDatabase, inFormID);
}

bool VFormEditorMgr_JSON::EditBinaryForm(const VFormInfo* inFormInfo)
{
    return inFormInfo != nullptr && sBinaryEditors.fEditFormInfo != nullptr && sBinaryEditors.fEditFormInfo(inFormInfo);
}

// The key is the form's path relative to the project folder, so stored positions still match after
// the whole project was moved. outKey is cleared first and an empty relative path is refused, as
// it would name no form.
bool VFormEditorMgr_JSON::_GetFormKey(const VFilePath& inFormFile, V8ZDatabase* inDatabase, VString& outKey)
{
    outKey.Clear();
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || project->GetProjectFolder() == nullptr)
        return false;
    return inFormFile.GetRelativePosixPath(project->GetProjectFolder()->GetPath(), outKey) && !outKey.IsEmpty();
}

bool VFormEditorMgr_JSON::SaveFormWindowPosition(V8ZDatabase* inDatabase, const VFilePath& inFormFile,
                                                 const VRect& inRect)
{
    VString key;
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || !_GetFormKey(inFormFile, inDatabase, key))
        return false;
    // The file comes back already retained, so AdoptRef takes over that reference without adding
    // one, and it is released at the end of the function.
    VRefPtr<VFile> file = AdoptRef(project->RetainFormWindowPositionsFile());
    return file && SaveFormWindowPositionIn(file->GetPath(), key, inRect);
}

bool VFormEditorMgr_JSON::LoadFormWindowPosition(V8ZDatabase* inDatabase, const VFilePath& inFormFile, VRect& ioRect)
{
    VString key;
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || !_GetFormKey(inFormFile, inDatabase, key))
        return false;
    VRefPtr<VFile> file = AdoptRef(project->RetainFormWindowPositionsFile());
    // On any failure ioRect keeps the caller's rectangle, so a default can be put there before the
    // call.
    return file && LoadFormWindowPositionIn(file->GetPath(), key, ioRect);
}

bool VFormEditorMgr_JSON::SaveFormWindowPositionIn(const VFilePath& inPositionsFile, const VString& inKey,
                                                   const VRect& inRect)
{
    // The entries of forms not opened in this run stay: the file is read
    // and merged before it is written (a file that does not parse is
    // replaced).
    VRefPtr<VJSONObject> positions = ReadPositions(inPositionsFile);
    if (!positions)
        positions = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
    // The chain stops at the first property that fails, and the entry joins the positions last,
    // when it is complete. Nothing has been written to disk at that point.
    bool stored = entry->SetProperty(VString("left"), VJSONValue(double(inRect.x))) &&
                  entry->SetProperty(VString("top"), VJSONValue(double(inRect.y))) &&
                  entry->SetProperty(VString("width"), VJSONValue(double(inRect.width))) &&
                  entry->SetProperty(VString("height"), VJSONValue(double(inRect.height))) &&
                  positions->SetProperty(inKey, VJSONValue(entry.Get()));
    if (!stored)
        return false;
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
    if (writer.StringifyObject(positions.Get(), text) != VE_OK)
        return false;
    // Written through a temporary file, so a failed save does not cost the positions of the other
    // forms.
    return WriteWholeFile(inPositionsFile, text.ToStdString());
}

bool VFormEditorMgr_JSON::LoadFormWindowPositionIn(const VFilePath& inPositionsFile, const VString& inKey,
                                                   VRect& ioRect)
{
    VRefPtr<VJSONObject> positions = ReadPositions(inPositionsFile);
    if (!positions)
        return false;
    // Kept in a local variable because entry points to the object it holds.
    const VJSONValue found = positions->GetProperty(inKey);
    const VJSONObject* entry = found.GetObject();
    if (entry == nullptr)
        return false;
    double values[4];
    const char* const names[4] = {"left", "top", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const VJSONValue value = entry->GetProperty(VString(names[i]));
        if (!value.IsNumber() || !std::isfinite(value.GetNumber()))
            return false;   // an entry with a non-number is ignored whole
        // Cuts the fraction toward zero: 120.7 becomes 120 and -3.5 becomes -3.
        values[i] = std::trunc(value.GetNumber());
    }
    // Left and top move the rectangle keeping its right and bottom edges,
    // then the stored size is applied.
    VRect rect = ioRect;
    // The right edge is taken before x changes, since it depends on x. With x 100 and width 800
    // the right edge is 900, so a stored left of 50 gives width 850; the same holds for top and
    // height.
    rect.width = rect.GetRight() - values[0];
    rect.x = values[0];
    rect.height = rect.GetBottom() - values[1];
    rect.y = values[1];
    // The stored size has the last word: left 50 and width 640 end as x 50 and width 640, whatever
    // ioRect held.
    rect.width = values[2];
    rect.height = values[3];
    // The first write to ioRect, after the last test that can fail. The clamp brings back a window
    // stored on a screen that is no longer connected or is now smaller.
    ioRect = ClampToScreens(rect);
    return true;
}

// The binary editors' flag, told to this manager as well when it exists.
void VFormEditorMgr::Set_TablesHaveChanged(bool inChanged)
{
    // The shared flag is stored first and does not depend on the manager, so an editor opened
    // later still finds the change.
    Flags().fTables.store(inChanged);
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->GetGlobals().Set_TablesHaveChanged(inChanged);
}

}   // namespace ovak
