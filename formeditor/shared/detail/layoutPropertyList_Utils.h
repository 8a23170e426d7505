// The vocabulary of the property lists of both form editors, read from the
// property-list descriptions of the application's resources: the binary
// editor's "PropertyList.json" (kinds, their valid properties, the kind
// groups, the plug-in area kinds, the languages and the shared name lists
// the property list window fills), the controls that edit property values
// ("controls"), the themes and their commands ("thems", read by the
// command managers), the synonym groups and the theme visibility, the
// error log of every reader of descriptions and the checks that report
// every fault of a description.
// Thread rule: the process-wide state is built once by the user interface
// (or by the check command under the run token) and only read afterwards.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "formeditor/shared/detail/VLayoutCommand.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "toolbox/VArrayValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class V8ZLocalizationManager;
class VLayoutCommandMgrImpl;
class VLayoutPropertyTheme;

// The kind of a form object the property list describes (1 to 45, 100 and
// up for the plug-in areas).
using ObjectKind = int32_t;

// ---- The error log

// Text lines, each ended by CR LF; every operation does nothing while the
// log is disabled.
class VPropListErrorLogger {
public:
    virtual ~VPropListErrorLogger() = default;

    // "%S" takes a pointer to a VString, "%i" an int.
    void LogError(const char* inFormat, ...);
    void LogError(const char* inFormat, va_list inArgs);
    // Logs only when the checked condition is false; returns it.
    bool LogError(bool inCondition, const char* inFormat, ...);
    bool LogError(bool inCondition, const char* inFormat, va_list inArgs);
    // When the object has no property of that key: "property not found"
    // with the key, then the object as JSON.
    void LogCheckProperty(const VJSONObject& inObject, VString inKey);
    void LogDebugDump() {}

    bool fEnabled = false;
    VString fText;
};

// ---- Loading and the process-wide state

// Everything InitPropertyList builds. The process keeps one
// (PropList_GetState); the checks and tests may build others.
struct VPropListState {
    bool fInited = false;
    // The parsed description, undefined when missing or unparsable.
    VJSONValue fDescription;
    // 1-based: the names of kinds 1 to 45, then the plug-in areas' names.
    VArrayString fKindNames;
    VArrayString fSubObjectNames;
    // Per kind 0 to 101 (per sub-object 0 to 4): flag n set when property
    // n is valid; null when the kind has none.
    static constexpr int kObjectKinds = 102;
    static constexpr int kSubObjectKinds = 5;
    std::unique_ptr<VArrayBoolean> fObjValidProps[kObjectKinds];
    std::unique_ptr<VArrayBoolean> fSubObjValidProps[kSubObjectKinds];
    // Entry k (1 to 45): a one-element array with the name of kind k.
    std::vector<std::unique_ptr<VArrayString>> fAllKindNames;
    VArrayString fEmptyKindNames;
    // The names of the kind groups, in the order of PropList_KindGroup.
    VArrayString fGroupNames[9];
    // 100, then 100 + k for each plug-in area, ended by -1.
    std::vector<ObjectKind> fPlugInKinds;
    VArrayString fPlugInKindFullNames;
    // The languages offered: code 0 first, then by name.
    VArrayString fDialectNames;
    VArrayLong fDialectCodes;
    // The shared name lists (filled later by their users) and their
    // change flags.
    VArrayString fUserNames, fSizingNames, fTableNames, fFieldNames, fStyleSheetNames, fSubNames, fSubformNames,
        fSubformDisplayNames, fEntryFilterNames, fEntryListNames, fMenuBarNames, fTipsNames, fAlphaFormats,
        fNumericFormats, fStandardActionExNames, fStandardActionExId, fBaseFormTables, fBaseFormNames;
    VArrayWord fSubNums, fEntryListIds, fMenuBarIds;
    VArrayLong fTipsIds;
    bool fTablesHaveChanged = false, fFieldsHaveChanged = false, fSubformsHaveChanged = false,
         fMenuBarsHaveChanged = false, fFormatsHaveChanged = false;
    int32_t fEnumTimeStamp = 0;
    // The keys of the shared lists as the binary property list reads them:
    // the database they come from (its instance serial), the table of the
    // field list with the structure's stamp then, the subform list's table
    // (-1 none, 0 the project forms) and the form it leaves out, the tips
    // list's version, and whether the entry filters changed.
    uint64_t fListsDatabase = 0;
    int32_t fFieldsTable = -1, fFieldsStructureStamp = -1, fSubformTable = -32768, fSubformExcluded = -1,
            fTipsListVersion = -1;
    bool fFiltersHaveChanged = true;
    // The form list the subform list was read from and its change stamp
    // then (-1: a list without a stamp, read at each showing).
    const void* fSubformList = nullptr;
    int64_t fSubformListStamp = -1;
    // The filter manager the formats and the entry filters were read from
    // and its change stamp then.
    const void* fFormatsFilters = nullptr;
    int64_t fFormatsFiltersStamp = -1;
    const void* fEntryFilters = nullptr;
    int64_t fEntryFiltersStamp = -1;
    // The managers the tips and the choice lists were read from.
    const void* fTipsManager = nullptr;
    const void* fEnumManager = nullptr;

    // Builds the state from a description (null or undefined: none) and
    // the plug-in areas' names, in the eight steps of InitPropertyList.
    void Build(const VJSONValue* inDescription, const std::vector<VString>& inPlugInAreas);
    // The name of a kind (the empty name past the names stored).
    VString GetKindName(ObjectKind inKind) const;
    // Whether property n is valid for the kind (or sub-object kind).
    bool IsValidProperty(int inKind, bool inSubObject, ObjectProperty inProperty) const;
};

// The kind groups, each a list ended by -1.
enum PropList_KindGroup : int {
    kPropKinds_Graphic = 0,
    kPropKinds_Picture,
    kPropKinds_Text,
    kPropKinds_Enterable,
    kPropKinds_Action,
    kPropKinds_Scrollable,
    kPropKinds_Droppable,
    kPropKinds_Indicator,
    kPropKinds_PlugIn,
};
// The static list of a group (the plug-in group is the state's own).
const ObjectKind* PropList_GetKindGroup(int inGroup);

// The process-wide state (built or not).
VPropListState& PropList_GetState();
// Loads "PropertyList.json" from the application's resources, once; true
// when a description is loaded. A missing or broken file is silent.
bool LoadPropList();
// Builds the process-wide state once.
void InitPropertyList();
bool IsPropertyListInited();

// The largest number in the arrays under the key of the array's objects,
// never less than OP_Last.
int GetMaxProp(const VJSONArray& inArray, const VString& inKey);
// The array under the key of the description, or null.
VJSONArray* PropList_GetJSONArray(const VJSONValue* inDescription, const VString& inKey);
// One name per kind of the -1-ended list (null for a null or empty list).
std::unique_ptr<VArrayString> BuildKindNamesArray(const ObjectKind* inKinds);
std::unique_ptr<VArrayString> BuildKindNamesArray(const VPropListState& inState, const ObjectKind* inKinds);
void BuildAllKindNamesArray();
void BuildAllKindNamesArray(VPropListState& ioState);
// The access-group choices: the none entry, then the host database's
// groups.
void PropertiesDelegate_FillPrivilegesArray(VArrayString& outChoices);

// The plug-in areas' names as the plug-in list gives them.
void PropList_GetPlugInAreaNames(std::vector<VString>& outNames);

// ---- Controls

// Control kind (four-character code) -> control id -> control object. A
// lookup that misses leaves a null entry.
using PropListControlIdMap = std::map<uint32_t, VRefPtr<VJSONObject>>;
using PropListControlMap = std::map<uint32_t, PropListControlIdMap>;

// The four-character code of a text (its first four characters) and back.
uint32_t PropList_FourCharCode(const VString& inText);
VString PropList_FourCharText(uint32_t inCode);

std::unique_ptr<PropListControlMap> PropList_InitControlsDefinition(const VJSONValue* inDescription,
                                                                    V8ZDatabase* inUnused, VPropListErrorLogger& ioLog);
void PropList_AttachControl(VLayoutCommandMgr& ioManager, PropListControlMap& ioMap,
                            V8ZLocalizationManager* inLocalization, VPropListErrorLogger& ioLog);
void PropList_LocalizeJSONObject(VJSONObject& ioObject, V8ZLocalizationManager* inLocalization,
                                 VPropListErrorLogger& ioLog);

// ---- Legacy control resources (the check compares them with "controls")

// Converts one legacy record from big-endian to host order in place, field
// by field, as far as the record's bytes go.
void PropList_SwapRsrcProc(uint32_t inKind, char* ioBytes, size_t inSize);
void PropList_SwapRsrcProc(uint32_t inKind, char** ioHandle);
// A source of the legacy records (in host order); null records are
// missing. Tests and the internal database give one.
class IPropListLegacyResources {
public:
    virtual ~IPropListLegacyResources() = default;
    virtual bool GetRecord(uint32_t inKind, int32_t inID, std::vector<char>& outBytes) = 0;
    // The record of the kind that bears the name (false: none, or a source
    // that keeps no names).
    virtual bool GetNamedRecord(uint32_t inKind, const VString& inName, std::vector<char>& outBytes)
    {
        (void)inKind;
        (void)inName;
        outBytes.clear();
        return false;
    }
};
// The resources of a database's chain, converted to host order.
std::unique_ptr<IPropListLegacyResources> PropList_DatabaseResources(V8ZDatabase* inDatabase);
std::unique_ptr<PropListControlMap> PropList_InitControlsDefinition_oldbox(const VJSONValue* inDescription,
                                                                           IPropListLegacyResources* inResources);
std::unique_ptr<PropListControlMap> PropList_InitControlsDefinition_oldbox(V8ZDatabase* inDatabase);
void PropList_CompareControlMap(VLayoutCommandMgrImpl* inManager, PropListControlMap& ioMap,
                                PropListControlMap* inLegacy, V8ZLocalizationManager* inLocalization,
                                VPropListErrorLogger& ioLog);

// ---- Checks

void PropList_CheckObjects(const VJSONValue* inDescription, VLayoutCommandMgr& inManager, VPropListErrorLogger& ioLog);
// The report of the binary editor's description (the process-wide one).
void PropList_Check(V8ZDatabase* inDatabase, VString& ioReport);
void PropList_Check(V8ZDatabase* inDatabase, const VJSONValue* inDescription, IPropListLegacyResources* inResources,
                    VString& ioReport);
// The report of the project editor's description, or of one given.
void PropList_Check_JSONForm(V8ZDatabase* inDatabase, VString& ioReport);
void PropList_Check_JSONForm(V8ZDatabase* inDatabase, const VJSONValue& inDescription, VString& ioReport);
// Binds the check command to the language.
void InstallPropertyListCommands();

// ---- Themes, filters and synonyms

class VLayoutPropertyTheme : public VObject {
public:
    VLayoutPropertyTheme(const VJSONObject& inTheme, V8ZDatabase* inDatabase, bool inLockNames,
                         VPropListErrorLogger& ioLog);

    // The title for the lock state: 0 locked, 1 unlocked, else the plain.
    VString GetName() const;
    const VString& GetPlainName() const { return fName; }
    const VString& GetLockedName() const { return fLockedName; }
    const VString& GetUnlockedName() const { return fUnlockedName; }
    const VString& GetIconPath() const { return fIconPath; }
    // The icon, a picture file of the database's pictures folder named by
    // the icon path; empty without a database, a path or such a file.
    const VPicture& GetIcon() const { return fIcon; }
    int32_t GetThemeID() const { return fThemeID; }
    int32_t GetUserLockCommand() const { return fUserLockCommand; }
    bool IsCollapsed() const { return fCollapsed; }
    void SetCollapsed(bool inCollapsed) { fCollapsed = inCollapsed; }
    bool IsVisible() const { return fVisible; }
    void SetVisible(bool inVisible) { fVisible = inVisible; }
    int32_t GetLockState() const { return fLockState; }
    void SetLockState(int32_t inState) { fLockState = inState; }

    void AddCommand(VLayoutCommand* inCommand) { fCommands.push_back(inCommand); }
    int32_t GetCommandCount() const { return int32_t(fCommands.size()); }
    VLayoutCommand* GetNthCommand(int32_t inIndex) const
    {
        return inIndex >= 0 && inIndex < GetCommandCount() ? fCommands[size_t(inIndex)] : nullptr;
    }
    int32_t GetCommandCountByStatus(PropertyHandlerStatus inStatus) const;
    void ResetCommandStatus(PropertyHandlerStatus inStatus);

private:
    VString fName, fLockedName, fUnlockedName, fIconPath;
    VPicture fIcon;
    int32_t fThemeID = -1;
    bool fCollapsed = false;
    int32_t fUserLockCommand = 0;
    std::vector<VLayoutCommand*> fCommands;
    bool fVisible = true;
    int32_t fLockState = 2;
};

class VLayoutPropertyThemeFilter : public VObject {
public:
    // How a page shows the rows no selected object decides (0 to 3).
    using DisablingOptions = int32_t;
    VLayoutPropertyThemeFilter(const VString& inName, DisablingOptions inOptions) : fName(inName), fOptions(inOptions)
    {}
    void AppendTheme(int32_t inID) { fThemes.push_back(inID); }
    bool FindTheme(int32_t inID) const;
    const VString& GetName() const { return fName; }
    DisablingOptions GetOptions() const { return fOptions; }

private:
    std::vector<int32_t> fThemes;
    VString fName;
    DisablingOptions fOptions;
};

class VSynonymProperties : public VObject {
public:
    // Entry statuses.
    enum : int32_t { kInUse = 0, kHiddenSynonym = 1, kMainNotInUse = 2, kNotInUse = 3 };

    void Reset();
    void RegisterSynonym(int32_t inMain, const VJSONArray& inSynonyms);
    void UseCommand(int32_t inID);
    int32_t FindStatus(int32_t inID) const;
    void Compute();
    bool IsBusy() const { return fBusy; }
    void SetBusy(bool inBusy) { fBusy = inBusy; }
    bool IsEmpty() const { return fEntries.empty(); }

private:
    std::vector<std::pair<int32_t, int32_t>> fEntries;
    bool fBusy = false;
};

// The theme visibility both managers run: decides which commands of the
// theme show; returns how many do.
int32_t PropList_MakePropsVisible(VSynonymProperties& ioSynonyms, VLayoutPropertyTheme& ioTheme,
                                  VLayoutPropertyThemeFilter::DisablingOptions inOptions, bool inReset);

// ---- Reading "thems" (both command managers)

// What a manager does with each command read: gives the command of the
// number (a new one, or the one already registered, *outExisted then
// true).
using PropListRegisterCommand = std::function<VLayoutCommand*(int32_t inID, const VString& inName, uint32_t inKind,
                                                              int32_t inControlID, bool* outExisted)>;
// Reads "thems": themes (when a vector is given), names, registrations,
// synonyms; ioHighest is raised to the highest number read. True when
// "thems" is a non-empty array.
bool PropList_ReadThems(const VJSONValue* inDescription, std::vector<VLayoutPropertyTheme*>* ioThemes,
                        V8ZDatabase* inDatabase, VPropListErrorLogger& ioLog, VSynonymProperties& ioSynonyms,
                        int32_t& ioHighest, const PropListRegisterCommand& inRegister);

// Localizes a key through the application's localization manager; false
// (the text cleared) when it has none.
bool PropList_LocalizeKey(const VString& inKey, VString& outText, V8ZLocalizationManager* inManager = nullptr);

}   // namespace ovak
