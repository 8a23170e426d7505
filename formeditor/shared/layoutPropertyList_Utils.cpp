// The property-list descriptions: loading, the process-wide vocabulary of
// kinds, the error log, the controls, the themes and synonyms and the
// theme visibility. The checks and the legacy control records are in
// layoutPropertyList_Check.cpp.
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>

#include "project/V8ZProductFolders.h"
#include "database/V8ZDatabase.h"
#include "language/definition/V8ZConstantsManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "pictures/V8ZPictureManager.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VStringFormat.h"
#include "plugins/V8ZPlugins.h"
#include "security/VSecurityManager.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

// The key of the control objects naming the command of their button.
const VString priv_prop_subcommand("subcommand");

namespace {

// Each list ends with -1, and BuildKindNamesArray walks it until it meets that value, so a list
// without it would be read past its end.
constexpr ObjectKind kGraphicKinds[] = {1, 2, 3, 9, -1};
constexpr ObjectKind kPictureKinds[] = {5, 6, -1};
constexpr ObjectKind kTextKinds[] = {7, 8, -1};
constexpr ObjectKind kEnterableKinds[] = {12, 13, -1};
constexpr ObjectKind kActionKinds[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, -1};
constexpr ObjectKind kScrollableKinds[] = {26, 37, -1};
constexpr ObjectKind kDroppableKinds[] = {27, 28, 29, 30, -1};
constexpr ObjectKind kIndicatorKinds[] = {32, 33, 34, -1};
// The position here is the group number that PropList_GetKindGroup takes. Build uses the literal 8
// for the number of these lists and fills group 8 from the plug-in kinds, so adding a list means
// changing its loop too.
const ObjectKind* const kKindGroups[] = {kGraphicKinds, kPictureKinds,    kTextKinds,      kEnterableKinds,
                                         kActionKinds,  kScrollableKinds, kDroppableKinds, kIndicatorKinds};

// Returns false, with outBytes untouched, only when the file can't be opened. An empty file
// returns true with empty bytes and is left for the JSON parser to judge. Binary mode keeps the
// line ends as they are stored.
bool PropListReadFile(const VFilePath& inFile, std::string& outBytes)
{
    std::ifstream in(inFile.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    outBytes = text.str();
    return true;
}

// A text in parentheses counts as one that needs no translation. Themes and commands show it as it
// stands, and a control's list item that starts this way is left alone without a message in the
// log.
bool PropListBeginsWithParen(const VString& inText) { return inText.GetLength() > 0 && inText[0] == '('; }

// The valid-property flags of an entry's "propertyIDs".
std::unique_ptr<VArrayBoolean> PropListValidProps(const VJSONArray& inIDs, int inMaxProp)
{
    // An empty list gives null, the same as a missing one, and IsValidProperty answers false for
    // every property of such a kind.
    if (inIDs.IsEmpty())
        return nullptr;
    auto flags = std::make_unique<VArrayBoolean>();
    (void)flags->SetCount(inMaxProp);
    // The property ID is itself the position of the flag: [3, 7] sets flags 3 and 7. inMaxProp
    // comes from GetMaxProp over the whole list, so the highest ID of any entry has a place.
    for (size_t i = 0; i < inIDs.GetCount(); ++i) {
        const VJSONValue id = inIDs.GetAt(i);
        if (id.IsNumber())
            flags->SetNth(true, detail::JSONTruncToInt32(id.GetNumber()));
    }
    return flags;
}

VString PropListJSONText(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
    // A value that can't be written gives an empty text, never a half-written one.
    if (writer.StringifyValue(inValue, text) != VE_OK)
        text.Clear();
    return text;
}

}   // namespace

// ---- The error log

void VPropListErrorLogger::LogError(const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    // Only the va_list form adds to the text, so the check of fEnabled and the line end are in one
    // place for every caller.
    LogError(inFormat, args);
    va_end(args);
}

void VPropListErrorLogger::LogError(const char* inFormat, va_list inArgs)
{
    if (!fEnabled)
        return;
    VAppendPrintf(fText, inFormat, inArgs);
    fText.AppendCString("\r\n");
}

// inCondition is what should hold: the message is written when it is false. The condition is
// handed back unchanged, so a caller can test and log in one expression.
bool VPropListErrorLogger::LogError(bool inCondition, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    (void)LogError(inCondition, inFormat, args);
    va_end(args);
    return inCondition;
}

bool VPropListErrorLogger::LogError(bool inCondition, const char* inFormat, va_list inArgs)
{
    if (!inCondition)
        LogError(inFormat, inArgs);
    return inCondition;
}

// Logs the missing key followed by the whole object as JSON, so that the entry can be found in the
// description. The check of fEnabled comes first and spares a disabled log both the lookup and the
// JSON text.
void VPropListErrorLogger::LogCheckProperty(const VJSONObject& inObject, VString inKey)
{
    if (!fEnabled || inObject.HasProperty(inKey))
        return;
    VAppendPrintfArgs(fText, "property not found %S\r\n", &inKey);
    // The reference pointer needs a non-const object, hence the cast. The object is only read
    // here, to turn it into text.
    VRefPtr<VJSONObject> object(const_cast<VJSONObject*>(&inObject));
    fText.AppendString(PropListJSONText(VJSONValue(object.Get())));
    fText.AppendCString("\r\n");
}

// ---- Localization

bool PropList_LocalizeKey(const VString& inKey, VString& outText, V8ZLocalizationManager* inManager)
{
    // outText is emptied before inKey is read, so the two must not be the same string. It is
    // emptied again after a failed lookup, so false always comes with an empty text and callers
    // put their own fallback there.
    outText.Clear();
    V8ZLocalizationManager* manager = inManager != nullptr ? inManager : GetApplicationLocalizationManager();
    if (manager == nullptr || inKey.IsEmpty())
        return false;
    if (!manager->LocalizeStringWithKey(inKey, outText)) {
        outText.Clear();
        return false;
    }
    return true;
}

// ---- Kinds

const ObjectKind* PropList_GetKindGroup(int inGroup)
{
    // Groups 0 to 7 are the fixed lists. The plug-in group is a pointer into the state's vector,
    // which Build refills, so it must not be kept across a Build. Any other number gives null,
    // which BuildKindNamesArray accepts.
    if (inGroup >= 0 && inGroup < int(std::size(kKindGroups)))
        return kKindGroups[inGroup];
    if (inGroup == kPropKinds_PlugIn)
        return PropList_GetState().fPlugInKinds.data();
    return nullptr;
}

VString VPropListState::GetKindName(ObjectKind inKind) const
{
    // Plug-in kinds 100, 101, ... are stored after kinds 1 to 45. The lookup
    // is bounds-checked: past the names stored (the last plug-in kind of the
    // group lists one kind more than there are areas) the name is empty
    // instead of a read past the array.
    const VIndex position = inKind < 100 ? inKind : inKind - 54;
    // The position counts from 1: kind 45 is at 45, kind 100 at 46 and kind 101 at 47.
    return fKindNames.GetNth(position);
}

// A kind outside the tables, or one without flags, has no valid property. For sub-objects inKind
// is the ID in the description less 1000, as Build stores it: the entry 1002 is asked for as 2.
bool VPropListState::IsValidProperty(int inKind, bool inSubObject, ObjectProperty inProperty) const
{
    if (inSubObject) {
        if (inKind < 0 || inKind >= kSubObjectKinds || fSubObjValidProps[inKind] == nullptr)
            return false;
        return fSubObjValidProps[inKind]->GetNth(inProperty);
    }
    if (inKind < 0 || inKind >= kObjectKinds || fObjValidProps[inKind] == nullptr)
        return false;
    return fObjValidProps[inKind]->GetNth(inProperty);
}

int GetMaxProp(const VJSONArray& inArray, const VString& inKey)
{
    // Starting from OP_Last gives the tables room for every property known to the code even when
    // the file names fewer. An ID beyond it widens them: if one entry lists OP_Last + 5, the
    // tables of all the kinds get OP_Last + 5 flags.
    int highest = OP_Last;
    for (size_t i = 0; i < inArray.GetCount(); ++i) {
        const VJSONObject* entry = inArray.GetAt(i).GetObject();
        const VJSONArray* ids = entry != nullptr ? entry->GetProperty(inKey).GetArray() : nullptr;
        if (ids == nullptr)
            continue;
        for (size_t j = 0; j < ids->GetCount(); ++j) {
            const VJSONValue id = ids->GetAt(j);
            if (id.IsNumber())
                highest = std::max(highest, int(detail::JSONTruncToInt32(id.GetNumber())));
        }
    }
    return highest;
}

// Returns null when there is no description, when it is not an object or when the key holds no
// array. The array belongs to the description, so what a caller changes through it is seen by
// later readers.
VJSONArray* PropList_GetJSONArray(const VJSONValue* inDescription, const VString& inKey)
{
    const VJSONObject* root = inDescription != nullptr ? inDescription->GetObject() : nullptr;
    return root != nullptr ? root->GetProperty(inKey).GetArray() : nullptr;
}

std::unique_ptr<VArrayString> BuildKindNamesArray(const VPropListState& inState, const ObjectKind* inKinds)
{
    // A group without kinds gives null rather than an empty array, so callers must test the result
    // before they use it.
    if (inKinds == nullptr || inKinds[0] == -1)
        return nullptr;
    auto names = std::make_unique<VArrayString>();
    for (const ObjectKind* kind = inKinds; *kind != -1; ++kind)
        names->AppendValue(inState.GetKindName(*kind));
    return names;
}

std::unique_ptr<VArrayString> BuildKindNamesArray(const ObjectKind* inKinds)
{
    // This form reads the process-wide state. Build passes itself to the other form, so the names
    // come from the state being filled.
    return BuildKindNamesArray(PropList_GetState(), inKinds);
}

void BuildAllKindNamesArray(VPropListState& ioState)
{
    ioState.fAllKindNames.clear();
    // 46 places let the kind number serve as the index. Place 0 stays null, and the plug-in kinds
    // from 100 up have no entry here.
    ioState.fAllKindNames.resize(46);
    for (int kind = 1; kind <= 45; ++kind) {
        ioState.fAllKindNames[size_t(kind)] = std::make_unique<VArrayString>();
        ioState.fAllKindNames[size_t(kind)]->AppendValue(ioState.fKindNames.GetNth(kind));
    }
}

void BuildAllKindNamesArray() { BuildAllKindNamesArray(PropList_GetState()); }

void PropList_GetPlugInAreaNames(std::vector<VString>& outNames) { GetPluginCommandAreaNames(outNames); }

// Fills the whole state, from inDescription when given and otherwise from the description already
// loaded. The order matters: the plug-in names go after the names of the kinds, and the group
// names of step 5 are looked up through GetKindName, so both sets must be stored by then.
void VPropListState::Build(const VJSONValue* inDescription, const std::vector<VString>& inPlugInAreas)
{
    if (inDescription != nullptr)
        fDescription = *inDescription;
    // 1. 100 places for the names; the count is cut to the names stored.
    (void)fKindNames.SetCount(100);
    (void)fSubObjectNames.SetCount(3);
    // The last position filled in fKindNames, counted from 1. It runs on from the kinds into the
    // plug-in areas and at the end becomes the length of the array.
    VIndex stored = 0;
    // 2. The kinds of "formObjects".
    VJSONArray* objects = PropList_GetJSONArray(&fDescription, VString("formObjects"));
    if (objects != nullptr && !objects->IsEmpty()) {
        // Taken before kinds 44 and 45 are added, which makes no difference, as their property
        // lists are empty.
        const int maxProp = GetMaxProp(*objects, VString("propertyIDs"));
        // Kinds 44 and 45 are not in the file; every later reader of the
        // description sees them.
        VRefPtr<VJSONArray> none = AdoptRef(new VJSONArray());
        // Both entries share one empty property list, so neither kind has a valid property. They
        // still need a resName: an entry without one is skipped below, and the plug-in names would
        // then start two places too early for GetKindName.
        for (int kind : {44, 45}) {
            VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
            (void)entry->SetPropertyAsNumber(VString("ID"), kind);
            (void)entry->SetPropertyAsString(VString("resName"), VString("()"));
            (void)entry->SetProperty(VString("propertyIDs"), VJSONValue(none.Get()));
            (void)objects->Push(VJSONValue(entry.Get()));
        }
        // The maps sort by ID, so the names are stored in ascending order however the file lists
        // them. When an ID appears twice, the later entry replaces the earlier one.
        std::map<int32_t, const VJSONObject*> kinds, subKinds;
        for (size_t i = 0; i < objects->GetCount(); ++i) {
            const VJSONObject* entry = objects->GetAt(i).GetObject();
            if (entry == nullptr)
                continue;
            const VJSONValue id = entry->GetProperty(VString("ID"));
            if (!id.IsNumber())
                continue;
            // Kinds beyond the state's tables are ignored.
            const int32_t number = detail::JSONTruncToInt32(id.GetNumber());
            // Kind 0 is accepted here. Sub-objects start at 1001, so 1000 itself is ignored.
            if (number >= 0 && number < kObjectKinds)
                kinds[number] = entry;
            else if (number > 1000 && number < 1000 + kSubObjectKinds)
                subKinds[number] = entry;
        }
        // Gives the localized name, or the key itself when there is no translation. It fails only
        // for an entry without a resName, which then gets neither a name nor property flags.
        auto nameOf = [](const VJSONObject& inEntry, VString& outName) {
            VString key;
            if (!inEntry.GetPropertyAsString(VString("resName"), key))
                return false;
            if (!PropList_LocalizeKey(key, outName))
                outName = key;
            return true;
        };
        for (const auto& [number, entry] : kinds) {
            VString name;
            if (!nameOf(*entry, name))
                continue;
            // Names take the next free place, not the place of their number. The two agree while
            // the named kinds run from 1 without a gap, which GetKindName relies on. Kind 0 can
            // have property flags but gets no name.
            if (number > 0)
                fKindNames.SetNth(name, ++stored);
            const VJSONArray* ids = entry->GetProperty(VString("propertyIDs")).GetArray();
            if (ids != nullptr)
                fObjValidProps[number] = PropListValidProps(*ids, maxProp);
        }
        for (const auto& [number, entry] : subKinds) {
            VString name;
            if (!nameOf(*entry, name))
                continue;
            // The entry 1002 becomes sub-object 2. Only the first three have a place for a name;
            // the flags are kept for every one the table can hold.
            const int sub = number - 1000;
            if (sub >= 1 && sub <= 3)
                fSubObjectNames.SetNth(name, sub);
            const VJSONArray* ids = entry->GetProperty(VString("propertyIDs")).GetArray();
            if (ids != nullptr)
                fSubObjValidProps[sub] = PropListValidProps(*ids, maxProp);
        }
    }
    // 3. The plug-in areas: full names kept, the names less their first
    // character (at most 100 characters) after the kinds. The names grow
    // past their 100 first places when there are more kinds and areas than
    // that, rather than writing past them.
    for (const VString& area : inPlugInAreas) {
        // GetSubString counts from 1, so "%Area" is taken from position 2 for 4 characters and
        // gives "Area". An area name of one character or none gets an empty short name but still
        // takes a place, which keeps the later areas in step with their kinds.
        fPlugInKindFullNames.AppendValue(area);
        VString shortName;
        if (area.GetLength() > 1)
            area.GetSubString(2, std::min<VIndex>(area.GetLength() - 1, 100), shortName);
        ++stored;
        // Grows the array by one place at a time, and only once the 100 places made at the start
        // are used up.
        if (stored > fKindNames.GetCount())
            (void)fKindNames.SetCount(stored);
        fKindNames.SetNth(shortName, stored);
    }
    (void)fKindNames.SetCount(stored);
    // 4. The plug-in kinds.
    fPlugInKinds.clear();
    // With two areas the list is 100, 101, 102, -1. With 45 kinds stored, the areas' names are at
    // 46 and 47, so kind 102 asks for place 48 and its name is empty.
    fPlugInKinds.push_back(100);
    for (size_t k = 1; k <= inPlugInAreas.size(); ++k)
        fPlugInKinds.push_back(ObjectKind(100 + k));
    fPlugInKinds.push_back(-1);
    // 5. The names of the kinds, one by one and by group.
    BuildAllKindNamesArray(*this);
    fEmptyKindNames.Destroy();
    fEmptyKindNames.AppendValue(VString());
    for (int group = 0; group < 9; ++group) {
        // Group 8 is the plug-in group, whose list is only known at run time.
        const ObjectKind* kinds = group < 8 ? kKindGroups[group] : fPlugInKinds.data();
        std::unique_ptr<VArrayString> names = BuildKindNamesArray(*this, kinds);
        // Emptied before the test for null, so a group without names ends up empty and a second
        // Build would not append to the names of the first.
        fGroupNames[group].Destroy();
        if (names != nullptr)
            for (VIndex i = 1; i <= names->GetCount(); ++i)
                fGroupNames[group].AppendValue(names->GetNth(i));
    }
    // 6. The shared name lists start empty and are filled on first use.
    for (VArrayString* list :
         {&fUserNames, &fSizingNames, &fTableNames, &fFieldNames, &fStyleSheetNames, &fSubNames, &fSubformNames,
          &fSubformDisplayNames, &fEntryFilterNames, &fEntryListNames, &fMenuBarNames, &fTipsNames, &fAlphaFormats,
          &fNumericFormats, &fStandardActionExNames, &fStandardActionExId})
        list->Destroy();
    fSubNums.Destroy();
    fEntryListIds.Destroy();
    fMenuBarIds.Destroy();
    fTipsIds.Destroy();
    // The lists have just been emptied, so each starts out marked as changed rather than as up to
    // date.
    fTablesHaveChanged = fFieldsHaveChanged = fSubformsHaveChanged = fMenuBarsHaveChanged = fFormatsHaveChanged = true;
    fEnumTimeStamp = -1;
    // 7. The languages, by their names in the application's language, then
    // the none entry first.
    std::vector<int32_t> dialects;
    VIntlMgr::GetPrimaryDialects(dialects);
    V8ZLocalizationManager* localization = GetApplicationLocalizationManager();
    // The language names are shown in the application's own dialect, or in dialect 1033 when there
    // is no localization manager.
    const int32_t display = localization != nullptr ? int32_t(localization->GetDialect()) : 1033;
    std::vector<std::pair<VString, int32_t>> languages;
    // Name and code are kept as a pair so that sorting by name moves the code with it.
    for (int32_t dialect : dialects)
        languages.emplace_back(VIntlMgr::GetLanguageNameInDialect(dialect, display), dialect);
    // Languages whose names compare equal keep the order in which GetPrimaryDialects gave them.
    std::stable_sort(languages.begin(), languages.end(),
                     [](const auto& a, const auto& b) { return detail::ArrayValueLess(a.first, b.first); });
    fDialectNames.Destroy();
    fDialectCodes.Destroy();
    VString none;
    gs(none, 679, 3);
    // The none entry, with code 0, is added after the sort so that it stays first whatever its
    // text is. From here on fDialectNames and fDialectCodes must grow together, as a position in
    // one is the position in the other.
    fDialectNames.AppendValue(none);
    fDialectCodes.AppendValue(0);
    for (const auto& [name, code] : languages) {
        fDialectNames.AppendValue(name);
        fDialectCodes.AppendValue(code);
    }
    // 8.
    fBaseFormTables.Destroy();
    fBaseFormNames.Destroy();
    // Set last. From now on InitPropertyList does nothing and LoadPropList no longer reads the
    // file, even if the description could not be loaded.
    fInited = true;
}

// Created on the first call and never deleted here, so references to it and pointers into it do
// not end with the destruction of static objects at exit.
VPropListState& PropList_GetState()
{
    static auto* sState = new VPropListState();
    return *sState;
}

// Reads the description once and tells whether it is a JSON object. It does not build the names,
// which is the work of InitPropertyList.
bool LoadPropList()
{
    VPropListState& state = PropList_GetState();
    // A failed read leaves the description undefined, so the next call tries again until Build has
    // run. Valid JSON that is not an object is kept and not read again, and the answer stays
    // false.
    if (state.fInited || !state.fDescription.IsUndefined())
        return state.fDescription.IsObject();
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return false;
    // The messages go to a log nobody enables: a missing or broken
    // description is silent.
    VPropListErrorLogger log;
    std::string bytes;
    if (PropListReadFile(VFilePath(resources, VString("PropertyList.json")), bytes)) {
        VJSONValue parsed;
        if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), parsed) == VE_OK)
            state.fDescription = parsed;
        else
            log.LogError("VJSONImporter::ParseFile : Critical Error in proplist.json");
    } else {
        log.LogError("file not found : proplist.json");
    }
    return state.fDescription.IsObject();
}

// Goes on when the description can't be loaded: Build then finds no "formObjects" but still sets
// up the plug-in kinds and the languages. It passes null because LoadPropList has already put the
// description into the state.
void InitPropertyList()
{
    VPropListState& state = PropList_GetState();
    if (state.fInited)
        return;
    (void)LoadPropList();
    std::vector<VString> areas;
    PropList_GetPlugInAreaNames(areas);
    state.Build(nullptr, areas);
}

bool IsPropertyListInited() { return PropList_GetState().fInited; }

// Replaces the choices with a none entry followed by the design groups and then the admin groups.
// Without a security manager the none entry is the only choice.
void PropertiesDelegate_FillPrivilegesArray(VArrayString& outChoices)
{
    std::vector<VSecurityID> groups;
    // RetainSecurityManager hands over a reference, which AdoptRef takes on without adding
    // another, so it is released at the end of the block.
    if (VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager())) {
        (void)security->GetGroupsList(eSMR_Design, groups);
        std::vector<VSecurityID> second;
        (void)security->GetGroupsList(eSMR_Admin, second);
        groups.insert(groups.end(), second.begin(), second.end());
    }
    (void)outChoices.SetCount(VIndex(groups.size()) + 1);
    VString none;
    gs(none, 132, 12);
    outChoices.SetNth(none, 1);
    // Row 1 holds the none entry and rows count from 1, so groups[0] goes to row 2. A row taken
    // from this list must be lowered by 2 to get back to the group's index.
    for (size_t i = 0; i < groups.size(); ++i)
        outChoices.SetNth(groups[i].fName, VIndex(i) + 2);
    outChoices.SetChanged(true);
}

// ---- Controls

uint32_t PropList_FourCharCode(const VString& inText)
{
    // The first character ends up in the highest byte: "XBUT" gives 0x58425554. A shorter text is
    // filled with zero bytes, so "AB" gives 0x41420000. Characters after the fourth are ignored,
    // and only the low byte of each one counts.
    uint32_t code = 0;
    for (VIndex i = 0; i < 4; ++i)
        code = (code << 8) | uint32_t(i < inText.GetLength() ? uint8_t(inText[i]) : 0);
    return code;
}

VString PropList_FourCharText(uint32_t inCode)
{
    // The reverse of PropList_FourCharCode. The result always has four characters, so the zero
    // bytes of a short code come back as null characters at the end.
    VString text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.AppendUniChar(UniChar((inCode >> shift) & 0xFF));
    return text;
}

std::unique_ptr<PropListControlMap> PropList_InitControlsDefinition(const VJSONValue* inDescription, V8ZDatabase*,
                                                                    VPropListErrorLogger& ioLog)
{
    // Builds a map from kind to ID to control. A missing list gives null without a message, an
    // empty one gives null with a message, and an entry without ResKind or ResID is logged and
    // left out.
    VJSONArray* controls = PropList_GetJSONArray(inDescription, VString("controls"));
    if (controls == nullptr)
        return nullptr;
    if (controls->IsEmpty()) {
        ioLog.LogError("Control list is empty");
        return nullptr;
    }
    auto map = std::make_unique<PropListControlMap>();
    for (size_t i = 0; i < controls->GetCount(); ++i) {
        VJSONObject* control = controls->GetAt(i).GetObject();
        if (control == nullptr)
            continue;
        VString kindText;
        double id = 0;
        if (!control->GetPropertyAsString(VString("ResKind"), kindText)) {
            VString key("ResKind");
            ioLog.LogError("controls.json property %S not found index %i", &key, int(i));
            continue;
        }
        if (!control->GetPropertyAsNumber(VString("ResID"), id)) {
            VString key("ResID");
            ioLog.LogError("controls.json property %S not found index %i", &key, int(i));
            continue;
        }
        // The code keeps upper and lower case apart, so "XDSH" and "xdsh" are two kinds with
        // different value types below.
        const uint32_t kind = PropList_FourCharCode(kindText);
        const auto controlID = uint32_t(detail::JSONTruncToInt32(id));
        PropListControlIdMap& ids = (*map)[kind];
        auto found = ids.find(controlID);
        // A repeated kind and ID is only reported: the later control still replaces the earlier
        // one in the map.
        if (found != ids.end() && found->second)
            ioLog.LogError("controls.json control kind %S id %i already exist", &kindText, int(controlID));
        // The kinds whose value type is fixed.
        if (kind == FourCC("XCCH")) {
            (void)control->SetPropertyAsString(VString("valueType"), VString("color"));
        } else if (kind == FourCC("XCHK")) {
            (void)control->SetPropertyAsString(VString("valueType"), VString("integer"));
            (void)control->SetPropertyAsString(VString("behavior"), VString("threeStates"));
        } else if (kind == FourCC("XDSH") || kind == FourCC("XLCH")) {
            (void)control->SetPropertyAsString(VString("valueType"), VString("integer"));
        } else if (kind == FourCC("xdsh")) {
            (void)control->SetPropertyAsString(VString("valueType"), VString("linedash"));
        }
        // The map holds the description's own object, not a copy. The value types set above
        // replace those read from the file and are therefore also seen in the description.
        ids[controlID] = VRefPtr<VJSONObject>(control);
    }
    return map;
}

void PropList_LocalizeJSONObject(VJSONObject& ioObject, V8ZLocalizationManager* inLocalization,
                                 VPropListErrorLogger& ioLog)
{
    // Translates the texts of one list in place, so the caller must pass an object it may change.
    // PropList_AttachControl passes a clone for this reason.
    if (inLocalization == nullptr)
        return;
    VJSONArray* list = nullptr;
    VString listKey;
    // Only the first of these lists that is found is translated: an object with both a
    // requiredList and a choiceList keeps its choiceList as it is.
    for (const char* key : {"requiredList", "choiceList", "unitsList"}) {
        list = ioObject.GetProperty(VString(key)).GetArray();
        if (list != nullptr) {
            listKey = key;
            break;
        }
    }
    if (list == nullptr)
        return;
    VString valueType;
    if (!ioObject.GetPropertyAsString(VString("valueType"), valueType))
        return;
    // Units are translated whatever the value type, the other lists only when their values are
    // text. The choiceList of an "integer" control stays untouched. An object without a valueType
    // has already been left alone, units included.
    if (!valueType.EqualToStringRaw(VString("text")) && !listKey.EqualToStringRaw(VString("unitsList")))
        return;
    for (size_t i = 0; i < list->GetCount(); ++i) {
        // The element is a copy: its text lives as long as it does.
        const VJSONValue item = list->GetAt(i);
        const VString* key = item.GetStringPtr();
        if (key == nullptr || key->IsEmpty())
            continue;
        VString text;
        // The given manager is asked first, even for a key in parentheses. Only a key it doesn't
        // know, and that has no parenthesis, goes on to the application's manager and then to the
        // log. The item keeps its key if both fail.
        if (inLocalization->LocalizeStringWithKey(*key, text)) {
            (void)list->SetAt(i, VJSONValue(text));
            continue;
        }
        if (PropListBeginsWithParen(*key))
            continue;
        if (PropList_LocalizeKey(*key, text)) {
            (void)list->SetAt(i, VJSONValue(text));
            continue;
        }
        VString copy = *key;
        ioLog.LogError("localize string failed: %S referenced by jsobject :", &copy);
        // Writing the whole object as JSON takes work that a disabled log would throw away.
        if (ioLog.fEnabled) {
            VRefPtr<VJSONObject> object(&ioObject);
            const VString json = PropListJSONText(VJSONValue(object.Get()));
            ioLog.LogError("\t %S", &json);
        }
    }
}

void PropList_AttachControl(VLayoutCommandMgr& ioManager, PropListControlMap& ioMap,
                            V8ZLocalizationManager* inLocalization, VPropListErrorLogger& ioLog)
{
    // Gives each command its own copy of the control it refers to by kind and ID. Several commands
    // can share a control, and the label and translations of one must not show up in another or in
    // the description.
    for (int32_t i = 0; i < ioManager.GetCommandCount(); ++i) {
        VLayoutCommand* command = ioManager.GetNthCommand(i);
        if (command == nullptr)
            continue;
        uint32_t kind = 0;
        int32_t id = 0;
        command->GetControlInfo(kind, id);
        // The lookup adds an empty entry when the control doesn't exist, so ioMap can grow here. A
        // missing control is thus reported twice: now with the command that refers to it, and in
        // the loop below by its ID.
        VRefPtr<VJSONObject>& control = ioMap[kind][uint32_t(id)];
        if (!control) {
            const VString kindText = PropList_FourCharText(kind);
            ioLog.LogError("control kind %S id %i not found referenced by command id %i name", &kindText, int(id),
                           int(command->GetCommand()));
            continue;
        }
        VJSONValue copy;
        VJSONCloner cloner;
        // When cloning fails, the command is passed over without a message and gets no object
        // attached.
        if (cloner.CloneObject(control.Get(), copy) != VE_OK || copy.GetObject() == nullptr)
            continue;
        VJSONObject* object = copy.GetObject();
        // A button shows the name of its command, which replaces any label the control has in the
        // description.
        if (kind == FourCC("XBUT")) {
            VString name;
            command->GetName(name);
            (void)object->SetPropertyAsString(VString("label"), name);
        }
        PropList_LocalizeJSONObject(*object, inLocalization, ioLog);
        command->Attach_JSONObject(object);
    }
    // This pass covers every control, including those no command refers to. It only reports: a
    // control whose subcommand is not registered stays in the map. It relies on the commands being
    // registered before this call.
    for (const auto& [kind, ids] : ioMap) {
        for (const auto& [id, control] : ids) {
            if (!control) {
                ioLog.LogError("Control id=%i does not exist\r\n", int(id));
                continue;
            }
            double subcommand = 0;
            if (control->GetPropertyAsNumber(priv_prop_subcommand, subcommand) &&
                ioManager.FindCommand(detail::JSONTruncToInt32(subcommand)) == nullptr)
                ioLog.LogError("subcommand id=%i not registered in theme list\r\n",
                               int(detail::JSONTruncToInt32(subcommand)));
        }
    }
}

// ---- Themes, filters and synonyms

VLayoutPropertyTheme::VLayoutPropertyTheme(const VJSONObject& inTheme, V8ZDatabase* inDatabase, bool inLockNames,
                                           VPropListErrorLogger& ioLog)
{
    for (const char* key : {"ID", "resName", "iconPath", "userLockCommand"})
        ioLog.LogCheckProperty(inTheme, VString(key));
    VString resName, iconPath;
    double id = 0, lock = 0;
    // All four properties must be there, though the texts may be empty and the numbers zero. If
    // one is missing the constructor stops, and the theme keeps its initial values.
    // PropList_ReadThems makes the same test first, so it never creates such a theme.
    if (!inTheme.GetPropertyAsString(VString("resName"), resName) ||
        !inTheme.GetPropertyAsString(VString("iconPath"), iconPath) ||
        !inTheme.GetPropertyAsNumber(VString("ID"), id) ||
        !inTheme.GetPropertyAsNumber(VString("userLockCommand"), lock))
        return;
    // An empty name or one in parentheses is used as it is, without a message. Any other name that
    // can't be translated is also shown as written, but is logged.
    if (resName.IsEmpty() || PropListBeginsWithParen(resName)) {
        fName = resName;
    } else if (!PropList_LocalizeKey(resName, fName)) {
        fName = resName;
        ioLog.LogError("localize string failed: %S", &resName);
    }
    fThemeID = detail::JSONTruncToInt32(id);
    fUserLockCommand = detail::JSONTruncToInt32(lock);
    fIconPath = iconPath;
    if (!fIconPath.IsEmpty() && inDatabase != nullptr)
        if (VRefPtr<V8ZPictureManager> pictures = AdoptRef(V8ZPictureManager::RetainManager(inDatabase)))
            (void)pictures->GetPictureFile(fIconPath, fIcon);
    // The two lock names are filled only for a theme with a lock command. They are built from
    // fName, so the name must be settled before this point. With inLockNames a theme "Text" is
    // shown as the lock sign, a space and "Text".
    if (fUserLockCommand != 0) {
        if (inLockNames) {
            // U+1F512 (lock) and U+1F513 (open lock) as surrogate pairs.
            fLockedName.AppendUniChar(0xD83D).AppendUniChar(0xDD12).AppendUniChar(' ').AppendString(fName);
            fUnlockedName.AppendUniChar(0xD83D).AppendUniChar(0xDD13).AppendUniChar(' ').AppendString(fName);
        } else {
            fLockedName = fName;
            fUnlockedName = fName;
        }
    }
}

VString VLayoutPropertyTheme::GetName() const
{
    // State 0 is locked and 1 is unlocked; any other value gives the plain name. Without a lock
    // command both lock names are empty, so such a theme must not be in state 0 or 1 if its name
    // is to be shown.
    if (fLockState == 0)
        return fLockedName;
    if (fLockState == 1)
        return fUnlockedName;
    return fName;
}

int32_t VLayoutPropertyTheme::GetCommandCountByStatus(PropertyHandlerStatus inStatus) const
{
    return int32_t(std::count_if(fCommands.begin(), fCommands.end(), [inStatus](const VLayoutCommand* c) {
        return c != nullptr && c->GetHandlerStatus() == inStatus;
    }));
}

void VLayoutPropertyTheme::ResetCommandStatus(PropertyHandlerStatus inStatus)
{
    // Sets the status alone. Whether a command is enabled is decided later, in
    // PropList_MakePropsVisible.
    for (VLayoutCommand* command : fCommands)
        if (command != nullptr)
            command->SetHandlerStatus(inStatus);
}

bool VLayoutPropertyThemeFilter::FindTheme(int32_t inID) const
{
    return std::find(fThemes.begin(), fThemes.end(), inID) != fThemes.end();
}

void VSynonymProperties::Reset()
{
    // Also resets the -1 entries between the groups, which does no harm as their status is never
    // read.
    for (auto& entry : fEntries)
        entry.second = kNotInUse;
}

// Each group is stored as the main command, its synonyms and a closing -1: main 10 with [11, 12]
// adds 10, 11, 12, -1. Compute finds the groups by that -1, so it can't be used as a command ID.
void VSynonymProperties::RegisterSynonym(int32_t inMain, const VJSONArray& inSynonyms)
{
    fEntries.emplace_back(inMain, kNotInUse);
    for (size_t i = 0; i < inSynonyms.GetCount(); ++i) {
        const VJSONValue id = inSynonyms.GetAt(i);
        if (id.IsNumber())
            fEntries.emplace_back(detail::JSONTruncToInt32(id.GetNumber()), kNotInUse);
    }
    fEntries.emplace_back(-1, kNotInUse);
}

void VSynonymProperties::UseCommand(int32_t inID)
{
    // IDs of 0 or less are refused, so a search can never hit the -1 that closes a group.
    if (inID <= 0)
        return;
    // Only the first entry with this ID is marked, and FindStatus also reads the first one, so the
    // two agree when an ID is in several groups.
    for (auto& entry : fEntries)
        if (entry.first == inID) {
            entry.second = kInUse;
            return;
        }
}

int32_t VSynonymProperties::FindStatus(int32_t inID) const
{
    if (inID <= 0)
        return kNotInUse;
    for (const auto& entry : fEntries)
        if (entry.first == inID)
            return entry.second;
    return kNotInUse;
}

// Settles each group after Reset and the calls to UseCommand. For 10, 11, 12 with 11 in use, 11
// stays in use while 10 and 12 become hidden. With none in use, 10 becomes the main one that may
// stand for the group, and 11 and 12 are hidden.
void VSynonymProperties::Compute()
{
    size_t first = 0;
    while (first < fEntries.size()) {
        size_t end = first;
        while (end < fEntries.size() && fEntries[end].first != -1)
            ++end;
        bool used = false;
        for (size_t i = first; i < end; ++i)
            used = used || fEntries[i].second == kInUse;
        // Must come before the next loop, which hides whatever is still not in use and would
        // otherwise hide the main command as well. The test first < end leaves out a group without
        // members.
        if (!used && first < end)
            fEntries[first].second = kMainNotInUse;
        for (size_t i = first; i < end; ++i)
            if (fEntries[i].second == kNotInUse)
                fEntries[i].second = kHiddenSynonym;
        // Steps over the -1 to the first entry of the next group.
        first = end + 1;
    }
}

int32_t PropList_MakePropsVisible(VSynonymProperties& ioSynonyms, VLayoutPropertyTheme& ioTheme,
                                  VLayoutPropertyThemeFilter::DisablingOptions inOptions, bool inReset)
{
    // The reset marks every command as never handled, so none counts as in use in the first pass.
    // The call then returns 0, unless inOptions is 2, which shows the commands all the same.
    if (inReset) {
        ioTheme.ResetCommandStatus(PropNeverHandled);
        ioTheme.SetVisible(false);
    }
    // Every way out of the function has to clear the busy mark again, the early return included.
    ioSynonyms.SetBusy(true);
    ioSynonyms.Reset();
    bool anyInUse = false;
    for (int32_t i = 0; i < ioTheme.GetCommandCount(); ++i) {
        VLayoutCommand* command = ioTheme.GetNthCommand(i);
        // The first pass uses the status as set by the caller, since the second pass overwrites
        // it. A command that only the options make visible therefore stays disabled: its status
        // changes later, but SetEnabled is not called again.
        if (command->GetHandlerStatus() == PropCanBeHandled) {
            ioSynonyms.UseCommand(command->GetCommand());
            command->SetEnabled(true, VLayoutCommand::kRedraw);
            anyInUse = true;
        } else {
            command->SetEnabled(false, VLayoutCommand::kRedraw);
        }
    }
    // Nothing in this theme applies, so it shows nothing and the commands keep their status.
    // Option 2 goes on, because it shows commands that are never handled too.
    if (inOptions != 2 && !anyInUse) {
        ioSynonyms.SetBusy(false);
        return 0;
    }
    ioSynonyms.Compute();
    int32_t shown = 0;
    for (int32_t i = 0; i < ioTheme.GetCommandCount(); ++i) {
        VLayoutCommand* command = ioTheme.GetNthCommand(i);
        const int32_t status = command->GetHandlerStatus();
        int32_t next = status;
        switch (ioSynonyms.FindStatus(command->GetCommand())) {
            case VSynonymProperties::kInUse:
                next = PropCanBeHandled;
                break;
            // Hidden under every option, 2 included, so at most one command of an unused synonym
            // group is shown.
            case VSynonymProperties::kHiddenSynonym:
                next = PropNeverHandled;
                break;
            case VSynonymProperties::kMainNotInUse:
                // Stands in for a group with no member in use. Option 0 hides it, option 1 shows
                // it if it could be handled, and options 2 and 3 show it in any case. If 10 and
                // its synonym 11 are never handled, option 3 shows 10 alone and option 1 neither.
                if (status == PropNeverHandled)
                    next = (inOptions == 2 || inOptions == 3) ? PropCanBeHandled : PropNeverHandled;
                else if (status == PropCouldBeHandled)
                    next = inOptions != 0 ? PropCanBeHandled : PropNeverHandled;
                break;
            // Commands outside any synonym group. They differ from a main command in one case:
            // under option 3 a command that is never handled stays hidden here. One that can be
            // handled keeps its status.
            default:
                if (status == PropNeverHandled)
                    next = inOptions == 2 ? PropCanBeHandled : PropNeverHandled;
                else if (status == PropCouldBeHandled)
                    next = inOptions != 0 ? PropCanBeHandled : PropNeverHandled;
                break;
        }
        command->SetHandlerStatus(next);
        if (next == PropCanBeHandled)
            ++shown;
    }
    ioSynonyms.SetBusy(false);
    return shown;
}

// ---- Reading "thems"

bool PropList_ReadThems(const VJSONValue* inDescription, std::vector<VLayoutPropertyTheme*>* ioThemes,
                        V8ZDatabase* inDatabase, VPropListErrorLogger& ioLog, VSynonymProperties& ioSynonyms,
                        int32_t& ioHighest, const PropListRegisterCommand& inRegister)
{
    // Registers the commands of all themes through inRegister and collects their synonyms. With
    // ioThemes null the commands are registered just the same, but no theme records are made.
    VJSONArray* themes = PropList_GetJSONArray(inDescription, VString("thems"));
    if (themes == nullptr) {
        ioLog.LogError("Thems list is empty");
        return false;
    }
    if (themes->IsEmpty())
        return false;
    // The form events are named after the language's constants.
    V8ZDatabase* dialogs = GetDialogsDatabase();
    // The dialogs database is asked first and inDatabase only when that has no constants manager.
    // With neither, the form events are named like the other commands.
    const V8ZConstantsManager* constants = dialogs != nullptr ? dialogs->GetConstantsManager() : nullptr;
    if (constants == nullptr && inDatabase != nullptr)
        constants = inDatabase->GetConstantsManager();
    for (size_t t = 0; t < themes->GetCount(); ++t) {
        const VJSONObject* theme = themes->GetAt(t).GetObject();
        if (theme == nullptr)
            continue;
        // All four properties are tested before the theme is skipped, so one run logs everything
        // that is missing. A skipped theme registers none of its commands.
        bool complete = true;
        for (const char* key : {"resName", "iconPath"}) {
            VString text;
            if (!theme->GetPropertyAsString(VString(key), text)) {
                VString name(key);
                ioLog.LogError("Thems.json Error json prop not found : %S theme index : %i", &name, int(t));
                complete = false;
            }
        }
        for (const char* key : {"ID", "userLockCommand"}) {
            double number = 0;
            if (!theme->GetPropertyAsNumber(VString(key), number)) {
                VString name(key);
                ioLog.LogError("Thems.json Error json prop not found : %S theme index : %i", &name, int(t));
                complete = false;
            }
        }
        if (!complete)
            continue;
        VLayoutPropertyTheme* record = nullptr;
        if (ioThemes != nullptr) {
            // The vector holds plain pointers, so whoever owns it must delete the themes. The
            // record is added before its properties are read, so a theme without any is still in
            // the list.
            record = new VLayoutPropertyTheme(*theme, inDatabase, true, ioLog);
            ioThemes->push_back(record);
        }
        const VJSONArray* properties = theme->GetProperty(VString("properties")).GetArray();
        if (properties == nullptr)
            continue;
        for (size_t c = 0; c < properties->GetCount(); ++c) {
            const VJSONObject* entry = properties->GetAt(c).GetObject();
            if (entry == nullptr)
                continue;
            VString resName, ctrlKind;
            double id = 0, ctrlID = 0;
            // As for the themes, each missing property is logged before the command is skipped.
            bool ok = true;
            auto missing = [&](const char* inKey) {
                VString name(inKey);
                ioLog.LogError("Thems.json Error json prop not found : %S theme index : %i command index : %i", &name,
                               int(t), int(c));
                ok = false;
            };
            if (!entry->GetPropertyAsString(VString("resName"), resName))
                missing("resName");
            if (!entry->GetPropertyAsString(VString("ctrlKind"), ctrlKind))
                missing("ctrlKind");
            if (!entry->GetPropertyAsNumber(VString("ID"), id))
                missing("ID");
            if (!entry->GetPropertyAsNumber(VString("ctrlID"), ctrlID))
                missing("ctrlID");
            if (!ok)
                continue;
            const int32_t number = detail::JSONTruncToInt32(id);
            VString name;
            // The name comes from the first source that has one: the text as written, the constant
            // for a form event, the translation, and last the key itself with a message. The event
            // OP_FirstFormEvent + 3 is looked up as value 3. The empty branch is right, as
            // GetNameFromValue has already filled the name.
            if (resName.IsEmpty() || PropListBeginsWithParen(resName)) {
                name = resName;
            } else if (constants != nullptr && number >= OP_FirstFormEvent && number <= OP_LastFormEvent &&
                       constants->GetNameFromValue(2, number - OP_FirstFormEvent, name)) {
            } else if (!PropList_LocalizeKey(resName, name)) {
                name = resName;
                ioLog.LogError("localize string failed : %S theme index : %i  command index %i", &resName, int(t),
                               int(c));
            }
            if (number < 0)
                continue;
            // Only ever raised, so the caller must set a starting value, and several descriptions
            // can be read one after the other with the same variable.
            ioHighest = std::max(ioHighest, number);
            bool existed = false;
            VLayoutCommand* command =
                inRegister(number, name, PropList_FourCharCode(ctrlKind), detail::JSONTruncToInt32(ctrlID), &existed);
            // A repeated ID is only reported. The command that inRegister returned is still added
            // to this theme, so one command can be in several themes.
            if (existed)
                ioLog.LogError("command id %i name %S already registered", int(number), &name);
            if (record != nullptr && command != nullptr)
                record->AddCommand(command);
            if (const VJSONArray* synonyms = entry->GetProperty(VString("synonyms")).GetArray()) {
                if (synonyms->IsEmpty())
                    ioLog.LogError("Synonym list empty !! prop name theme index : %i  command index %i", int(t),
                                   int(c));
                // An empty list is logged but still registered, as a group holding the command
                // alone. That matters under option 3, which shows the main command of an unused
                // group.
                ioSynonyms.RegisterSynonym(number, *synonyms);
            }
        }
    }
    // True means that the list was read, even if some themes or commands were skipped. Those show
    // up in the log only.
    return true;
}

}   // namespace ovak
