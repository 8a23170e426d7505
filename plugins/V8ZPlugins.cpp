// The manifests of plug-in bundles, their command table and their loading:
// each bundle's manifest, property list and executable, with the failure
// code of a plug-in whose code does not load.
#include "plugins/V8ZPlugins.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "interpreter/processes/V8ZProcessContextHook.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VSmartConstants.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VLog.h"
#include "platform/gui/VMenu.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VWildcard.h"
#include "platform/xml/VDialects.h"
#include "plugins/detail/V8ZPluginBundle.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/testplugin/detail/V8ZTestPlugin.h"
#include "resources/VResourceChain.h"
#include "security/VSecurityManager.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// LoadPluginsFromFolder throws this error with the plug-in's name as its parameter, then stops and
// returns false.
constexpr int32_t kErrDuplicatePlugin = -9983;
// The failure codes end up in a plug-in's fFailureCode, where 0 means no failure.
// GetFailureMessage turns a code into a localization key by appending it to "ERR_PLUG_", so 8
// becomes "ERR_PLUG_8"; changing a number here also changes which text is looked up.
constexpr int32_t kFailureNoCode = 1;
constexpr int32_t kFailureLegacyEntry = 8;
constexpr int32_t kFailureDisabled = 6;
constexpr int32_t kFailureVersion = 3;
// LoadPlugins looks for the marker in the database's Plugins folder, but reads the manifest from
// the application's resources folder. The marker's content is not read; its existence is enough.
constexpr const char* kTestPluginMarker = "8ZTestPlugin";
constexpr const char* kTestPluginManifest = "TestPluginManifest.json";

// The folders of a database are found from its files alone (no project
// object is made for them, which a packed project would refuse).
void DescribeForFolders(const V8ZDatabase_application& inDatabase, St8ZFolderDatabase& outDescription)
{
    outDescription.fStructureFile = VRefPtr<VFile>(inDatabase.GetStructureFile());
    outDescription.fDataFile = VRefPtr<VFile>(inDatabase.GetDataFile());
    outDescription.fIsRemote = inDatabase.IsHostDatabaseRemote();
    inDatabase.GetName(outDescription.fName, false);
    VFilePath package;
    // The package folder stays null when there is no structure file or when no package can be
    // derived from it.
    if (outDescription.fStructureFile && opening_GetPackageFolder(*outDescription.fStructureFile, package))
        outDescription.fPackageFolder = AdoptRef(new VFolder(package));
}

// The sub-folders of a folder, in name order.
std::vector<VFilePath> BundlesOf(const VFilePath& inFolder)
{
    namespace fs = std::filesystem;
    // The error-code forms of the file system calls are used, so a missing or unreadable folder
    // gives an empty list instead of an exception. An error while stepping ends the loop and keeps
    // what was found so far.
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(inFolder.GetPath().ToStdString()), ec), end; !ec && it != end;
         it.increment(ec)) {
        // A separate error code: the loop condition tests ec, so an entry whose kind cannot be
        // read is passed over here without ending the whole walk.
        std::error_code kind;
        if (it->is_directory(kind))
            found.push_back(it->path());
    }
    // The directory iterator gives no defined order. Sorting matters because plug-in indexes and
    // command numbers follow the order of registration and must not vary between runs.
    std::sort(found.begin(), found.end());
    std::vector<VFilePath> bundles;
    for (const fs::path& path : found)
        bundles.emplace_back(VString(path.string().c_str()));
    return bundles;
}
// The limit for stored parameters. GetPluginCommandPrototype relies on it: its 27-byte type buffer
// holds one count byte, one result byte and at most 25 parameter bytes.
constexpr size_t kMaxParameters = 25;

// A plug-in that could not load its code, or a folder that was skipped,
// goes into the application's log with the reason.
void LogPluginWarning(const VFilePath& inPath, const std::string& inWhy)
{
    // Returns before the text is built when there is no logger or when warnings are filtered out,
    // so a quiet log costs nothing.
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(kLOG_WARNING))
        return;
    const std::string text = "plug-in \"" + inPath.GetPath().ToStdString() + "\": " + inWhy;
    logger->Log(VLogEntry(kLOG_WARNING, FourCC("PLUG"), VString(text.c_str())));
}

// Plug-ins that may keep the legacy entry point.
bool MayUseLegacyEntry(int32_t inID, bool inNetSlot) { return inID == 11900 || inID == 11999 || inNetSlot; }

// The code of a bundle: its executable and entry point, or the failure code.
struct LoadedCode {
    // Owns the loaded code. It has to travel together with fEntryPoint, because that pointer is an
    // address inside this executable and dies with it.
    std::unique_ptr<V8ZPluginExecutable> fExecutable;
    V8ZPluginEntryPoint fEntryPoint = nullptr;
    bool fExtended = false;
    V8ZPlugin::PluginKind fKind = V8ZPlugin::kPluginWithoutCode;
    // Starts as a failure, so a LoadedCode that is returned or used before a load succeeds reads
    // as a plug-in without code, failure 1.
    int32_t fFailureCode = kFailureNoCode;
};

// Checks the bundle step by step and, at the first step that fails, logs the reason and returns
// the default LoadedCode. The caller still registers the plug-in then: its commands enter the
// table, but RegisterPlugin leaves it disabled because there is no entry point.
LoadedCode LoadBundleCode(const VFilePath& inBundle, const V8ZBundleDescription& inDescription, int32_t inID)
{
    LoadedCode code;
    VFilePath file;
    if (!inDescription.fPresent) {
        LogPluginWarning(inBundle, "no readable Contents/Info.plist");
        return code;
    }
    if (!inDescription.IsPluginPackage()) {
        LogPluginWarning(inBundle, "its package type is not BNDL or 8ZCB");
        return code;
    }
    if (!plugins_GetExecutablePath(inBundle, inDescription.fExecutable, file)) {
        LogPluginWarning(inBundle, "CFBundleExecutable does not name a file of Contents/Linux");
        return code;
    }
    VString why;
    std::unique_ptr<V8ZPluginExecutable> executable = V8ZPluginExecutable::Load(file, why);
    if (!executable) {
        LogPluginWarning(inBundle, why.ToStdString());
        return code;
    }
    // The extended entry point is looked up first, so a bundle that exports both names uses the
    // extended one and is not subject to the id rule for legacy entries.
    if (void* extended = executable->Find("EightZPackex")) {
        code.fEntryPoint = reinterpret_cast<V8ZPluginEntryPoint>(extended);
        code.fExtended = true;
        code.fFailureCode = 0;
    } else if (void* legacy = executable->Find("EightZPack")) {
        code.fEntryPoint = reinterpret_cast<V8ZPluginEntryPoint>(legacy);
        // Plug-ins 11900 and 11999 get code 0 here, and another id gets 8. With 8 the executable
        // and entry point are still kept, but registration sets fEnabled to false because the code
        // is not 0.
        code.fFailureCode = MayUseLegacyEntry(inID, false) ? 0 : kFailureLegacyEntry;
    } else {
        LogPluginWarning(inBundle, "its executable exports no entry point");
        return code;   // the executable closes here
    }
    // Without this move the local owner would close the executable on return and leave fEntryPoint
    // pointing at unloaded code.
    code.fExecutable = std::move(executable);
    code.fKind = V8ZPlugin::kPluginBundle;
    return code;
}

// The parameter and result codes of a type letter; 0 when the letter has
// none (a result of -1: the letter is no result type).
bool TypeCodes(UniChar inLetter, uint8_t& outParameter, int& outResult)
{
    // One row per letter. The parameter code and the result code differ for some letters: "B" is
    // 22 as a parameter but 1 as a result, and "R" is 20 as a parameter but 13 as a result.
    struct Row {
        char fLetter;
        uint8_t fParameter;
        int fResult;
    };
    // Codes 20, 21 and 22 stay as they are in the command table, and GetPluginCommandParamType
    // translates them to 13, 10 and 1. A new parameter code that needs such a translation has to
    // be added there as well.
    static const Row kRows[] = {{'I', 1, 1},   {'B', 22, 1},  {'L', 2, 2},   {'S', 4, 4},   {'T', 5, 5},
                                {'U', 23, 23}, {'D', 6, 6},   {'H', 19, 19}, {'P', 9, 9},   {'N', 13, 13},
                                {'R', 20, 13}, {'8', 14, 14}, {'Z', 11, 11}, {'X', 21, -1}, {'Y', 15, 15},
                                {'O', 16, 16}, {'J', 17, 17}, {'C', 18, 18}};
    // Folds a to z only, so "l" and "L" give the same codes while other characters are compared as
    // they stand.
    const UniChar upper = inLetter >= 'a' && inLetter <= 'z' ? UniChar(inLetter - 'a' + 'A') : inLetter;
    for (const Row& row : kRows)
        if (UniChar(row.fLetter) == upper) {
            // The outputs are written only on a match. The callers set both to 0 beforehand and
            // use them after a true result.
            outParameter = row.fParameter;
            outResult = row.fResult;
            return true;
        }
    return false;
}

// A fault of a prototype is told to the user (headless runs log it) and
// the row keeps what could be parsed: item 1 of the list for a parameter
// beyond the 25th, 2 for a letter outside the table, 3 for a result that
// is no result type, each followed by the command's name.
constexpr int kPrototypeAlertList = 162;
// These values are item numbers in the alert string list, so they have to stay in step with the
// order of that list's strings.
constexpr int kAlertTooManyParameters = 1;
constexpr int kAlertUnknownLetter = 2;
constexpr int kAlertBadResult = 3;

// Reports the fault without stopping the parse: the caller goes on with the rest of the prototype
// and still adds its row.
void PrototypeAlert(int inItem, const VString& inCommandName)
{
    VString text;
    gs(text, kPrototypeAlertList, inItem);
    text += inCommandName;
    attention(text, nullptr);
}

// An exact comparison without the collator, so case and accents count. The length test comes
// first, which means a text shorter than the prefix is never cut.
bool StartsWith(const VString& inText, const char* inPrefix)
{
    const VString prefix(inPrefix);
    if (inText.GetLength() < prefix.GetLength())
        return false;
    VString start;
    // String positions count from 1 here, whereas the index operator used in
    // ParsePluginCommandPrototype counts from 0.
    inText.GetSubString(1, prefix.GetLength(), start);
    return start.EqualToStringRaw(prefix);
}

// Reading and parsing failures are silent and both give a new empty value, so a half-parsed
// document does not reach the caller. LoadFromManifestFile notices the failure when GetObject
// returns null.
VJSONValue ReadJSONFile(const VFile& inFile)
{
    VJSONValue value;
    VMemoryBuffer<> content;
    StErrorSilence silent;
    if (inFile.GetContent(content) != VE_OK ||
        VJSONImporter::ParseUTF8(content.GetDataPtr(), content.GetDataSize(), value) != VE_OK)
        return VJSONValue();
    return value;
}

}   // namespace

// Prefers the manifest in Contents/Resources and falls back to the one directly in Contents. If
// neither exists, LoadFromManifestFile returns null, which tells the loaders to try the bundle's
// resources instead.
std::unique_ptr<V8ZPluginManifest> V8ZPluginManifest::LoadFromPath(const VFilePath& inBundle)
{
    VFilePath folder(inBundle);
    folder.ToFolder();
    VFilePath file(folder, VString("Contents/Resources/manifest.json"));
    VRefPtr<VFile> manifest = AdoptRef(new VFile(file));
    if (!manifest->Exists())
        manifest = AdoptRef(new VFile(VFilePath(folder, VString("Contents/manifest.json"))));
    return LoadFromManifestFile(manifest.Get());
}

// Returns null for a missing or unparsable file, a missing or empty name, a missing or non-numeric
// id, an id of 0, or a list without a usable command. The other properties are optional, and their
// absence does not refuse the manifest.
std::unique_ptr<V8ZPluginManifest> V8ZPluginManifest::LoadFromManifestFile(const VFile* inFile)
{
    if (inFile == nullptr || !inFile->Exists())
        return nullptr;
    const VJSONValue root = ReadJSONFile(*inFile);
    const VJSONObject* object = root.GetObject();
    auto manifest = std::make_unique<V8ZPluginManifest>();
    if (object == nullptr || !object->GetPropertyAsString(VString("name"), manifest->fName) ||
        manifest->fName.IsEmpty())
        return nullptr;
    VJSONValue id;
    if (!object->GetProperty(VString("id"), id) || !id.IsNumber())
        return nullptr;
    // An id the 32-bit field cannot hold (or not a number at all) is
    // refused rather than converted, which would be undefined.
    const double number = id.GetNumber();
    // The range test is negated on purpose: a NaN fails both comparisons and is refused, while a
    // plain test for "too small or too large" would let it through to the conversion.
    if (!(number >= double(INT32_MIN) && number <= double(INT32_MAX)))
        return nullptr;
    // The conversion cuts the fraction off, so 12000.7 becomes 12000, and 0.5 becomes 0, which the
    // last test of this method refuses.
    manifest->fID = int32_t(number);
    (void)object->GetPropertyAsBool(VString("editorAreaEvents"), manifest->fEditorAreaEvents);
    (void)object->GetPropertyAsBool(VString("advancedProperties"), manifest->fAdvancedProperties);
    VJSONValue commands;
    if (object->GetProperty(VString("commands"), commands) && commands.IsArray()) {
        const VJSONArray* list = commands.GetArray();
        for (size_t i = 0; i < list->GetCount(); ++i) {
            // Null when the array element is not an object; the entry is then skipped like one
            // without a syntax.
            const VJSONObject* entry = list->GetAtPtr(i)->GetObject();
            Command command;
            // A skipped entry takes no number, since RegisterPlugin numbers the commands that were
            // kept. If the second of three entries has no syntax, the third becomes command 2, and
            // that is the number stored in its row.
            if (entry == nullptr || !entry->GetPropertyAsString(VString("syntax"), command.fSyntax))
                continue;
            (void)entry->GetPropertyAsBool(VString("threadSafe"), command.fThreadSafe);
            VString theme;
            if (entry->GetPropertyAsString(VString("theme"), theme) && !theme.IsEmpty()) {
                // Theme names are matched without regard to case, and the first spelling met is
                // the one that is kept.
                auto found = std::find_if(manifest->fThemes.begin(), manifest->fThemes.end(),
                                          [&](const VString& inTheme) { return inTheme.EqualToString(theme, false); });
                if (found == manifest->fThemes.end())
                    found = manifest->fThemes.insert(manifest->fThemes.end(), theme);
                // Theme numbers count from 1 in order of first appearance: commands with the
                // themes "Files", "Net" and "files" get 1, 2 and 1. RegisterPlugin treats a number
                // below 1 as no theme.
                command.fTheme = int32_t(found - manifest->fThemes.begin()) + 1;
            }
            manifest->fCommands.push_back(command);
        }
    }
    VJSONValue variables;
    if (object->GetProperty(VString("compiler variables"), variables) && variables.IsArray()) {
        const VJSONArray* list = variables.GetArray();
        for (size_t i = 0; i < list->GetCount(); ++i) {
            VString text;
            // The comma expression first fetches the string into text and then tests it, so
            // elements that are not strings and empty strings are both left out.
            if (list->GetAtPtr(i)->IsString() && (list->GetAtPtr(i)->GetString(text), !text.IsEmpty()))
                manifest->fVariables.push_back(text);
        }
    }
    // Tested at the end because both values depend on the parsing above: the id after its fraction
    // is cut, and the commands after the unusable entries are dropped.
    if (manifest->fID == 0 || manifest->fCommands.empty())
        return nullptr;
    return manifest;
}

// Replaces the name part of each syntax by its translation and keeps the parameter part. It has to
// run before ParsePluginCommandPrototype, which takes the command's name from this text. Ids above
// 15000 and bundles without a localization manager keep their names.
void V8ZPluginManifest::LocalizeCommands(const V8ZLocalizationManager* inManager)
{
    if (inManager == nullptr || fID > 15000)
        return;
    for (Command& command : fCommands) {
        VIndex delimiter = command.fSyntax.FindUniChar(u'(');
        // The name ends at "(" or, without one, at ":". ParsePluginCommandPrototype uses the same
        // rule, and the two must agree or a translated name would be split differently there.
        if (delimiter <= 0)
            delimiter = command.fSyntax.FindUniChar(u':');
        // For "Open(&L):L" the delimiter is at 5, so the key is the first 4 characters, "Open",
        // and the rest kept below is "(&L):L". Without a delimiter the whole text is the key.
        const VIndex nameLength = delimiter > 0 ? delimiter - 1 : command.fSyntax.GetLength();
        VString key;
        command.fSyntax.GetSubString(1, nameLength, key);
        VString localized;
        // A name without a translation leaves the syntax untouched.
        if (key.IsEmpty() || !inManager->LocalizeStringWithKey(key, localized))
            continue;
        VString rest;
        if (delimiter > 0)
            command.fSyntax.GetSubString(delimiter, command.fSyntax.GetLength() - delimiter + 1, rest);
        command.fSyntax = localized;
        command.fSyntax += rest;
    }
}

// Adds one row to the table, or none for an empty prototype; callers compare the table's size
// before and after to tell which. For "Add(&L;&R):R" the row gets the name "Add", the parameter
// codes 2 and 20 and the result code 13. Faulty letters raise an alert but do not prevent the row.
void ParsePluginCommandPrototype(int16_t inPluginIndex, int16_t inNumber, const VString& inPrototype, bool inThreadSafe,
                                 std::vector<V8ZPluginCommand>& ioTable)
{
    if (inPrototype.IsEmpty())
        return;
    V8ZPluginCommand row;
    row.fPluginIndex = inPluginIndex;
    row.fNumber = inNumber;
    row.fThreadSafe = inThreadSafe;
    // A leading "_" marks an area that is also an external window, except for the prefix "_o_",
    // which marks neither. A leading "%" marks an area only. The prefix stays part of the name.
    if (StartsWith(inPrototype, "_") && !StartsWith(inPrototype, "_o_"))
        row.fIsArea = row.fIsExternalWindow = true;
    else if (StartsWith(inPrototype, "%"))
        row.fIsArea = true;
    const VIndex length = inPrototype.GetLength();
    VIndex delimiter = inPrototype.FindUniChar(u'(');
    if (delimiter <= 0)
        delimiter = inPrototype.FindUniChar(u':');
    // Without "(" or ":" the whole text is the name, and the row has no parameters and no parsed
    // result.
    if (delimiter <= 0) {
        row.fName = inPrototype;
    } else {
        // Set before the parameters are read because the alerts below quote the name.
        inPrototype.GetSubString(1, delimiter - 1, row.fName);
        // Parameters: the letter after each "&" (positions from 1).
        for (VIndex i = delimiter; i < length; ++i) {
            // Position i is index i - 1, so inPrototype[i] is the character after the "&". The
            // loop stops before the last position to keep that character inside the text, and a
            // "&" at the very end is ignored.
            if (inPrototype[i - 1] != u'&')
                continue;
            uint8_t code = 0;
            int result = 0;
            // A skipped parameter leaves no gap: "&L;&Q;&T" stores the codes 2 and 5, so T becomes
            // the second parameter.
            if (!TypeCodes(inPrototype[i], code, result))
                PrototypeAlert(kAlertUnknownLetter, row.fName);   // the parameter is skipped
            else if (size_t(row.fParamCount) >= kMaxParameters)
                PrototypeAlert(kAlertTooManyParameters, row.fName);   // and dropped
            else
                row.fParamTypes[row.fParamCount++] = code;
        }
        const VIndex colon = inPrototype.FindUniChar(u':');
        // A colon that is the last character has no letter after it. The result type then keeps
        // its default and no alert is shown.
        if (colon > 0 && colon < length) {
            uint8_t code = 0;
            int result = 0;
            // The test for a result above 0 rejects "X", which is in the table as a parameter but
            // has -1 as its result.
            if (TypeCodes(inPrototype[colon], code, result) && result > 0)
                row.fResultType = uint8_t(result);
            else
                PrototypeAlert(kAlertBadResult, row.fName);
        }
    }
    // A prototype with parameters is an ordinary command whatever its prefix. For "_Open(&L)"
    // fIsExternalWindow stays true, which is harmless because GetPluginsWithExternalWindow asks
    // for both flags.
    if (row.fParamCount > 0)
        row.fIsArea = false;
    // The row's place gives the command its global number, which is the index plus 1. Rows are
    // added at the end, so numbers already handed out stay valid.
    ioTable.push_back(row);
}

namespace {

// The resources that describe a resource plug-in.
constexpr uint32_t kPluginResType_Bundle = 0x38424E58;          // "8BNX"
// The command prototypes, found through the string list id that is stored in the "8BNX" data and
// not through the plug-in's own id.
constexpr uint32_t kPluginResType_Strings = 0x53545223;         // "STR#"
// Holds a 2-byte count followed by the theme names, each with a length byte in front.
constexpr uint32_t kPluginResType_Themes = 0x54484D23;          // "THM#"
// Holds one byte per command, in command order: the number of its theme counted from 1, or 0 for
// none.
constexpr uint32_t kPluginResType_CommandThemes = 0x464F4E23;   // "FON#"

// A plug-in with a resource file must fit the application: the
// identification resources of the application's top resource file and of
// the plug-in's chain are compared. A plug-in without identification
// passes, unless it is one of the system's own; three ids are not checked.
bool PassesVersionCheck(const VResourceChain& inPluginChain, int32_t inID)
{
    // A plug-in without a resource file has nothing to compare and passes.
    if (inPluginChain.IsEmpty() || inID == 12256 || inID == 13000 || inID == 15020)
        return true;
    const VResourceChain* application = plugins_detail::sys_ApplicationResourceChain();
    // The reference is -1 when the application has no resource file open; the comparison is made
    // all the same.
    const int16_t ref = application != nullptr && !application->IsEmpty() ? application->GetRefs().back() : -1;
    const int16_t check = checkVersions(ref, inPluginChain);
    // This result stands for a plug-in without identification. Apart from it, 0 is the one result
    // that passes.
    if (check == -5)
        return !Is8ZPlugin(inID);
    return check == 0;
}
// Where the "8BNX" data holds the id of the prototypes' string list.
constexpr int32_t kPluginBundleStringsOffset = 8;

}   // namespace

// The result is never null. A bundle without a resource file, or one whose file does not open,
// gives an empty chain, so callers test IsEmpty and not the pointer.
std::shared_ptr<VResourceChain> plugins_OpenBundleResourceChain(const VFilePath& inBundle)
{
    auto chain = std::make_shared<VResourceChain>();
    VFilePath file;
    int16_t ref = -1;
    if (LocateBundlePluginResourceFile_MacOS(inBundle, file) && OpenVFileResourceFork(VFile(file), 1, &ref) == VE_OK &&
        ref >= 0)
        chain->AddRef(ref, true);
    return chain;
}

// Reads who a plug-in is from its resources: the id and name come from the "8BNX" resource, and
// the id of the prototypes' string list from its data. Returns false when that resource is missing
// or too short, or when the string list does not exist; outIdentity is then left unchanged.
bool plugins_IdentifyResourcePlugin(const VResourceChain& inChain, V8ZResourcePluginIdentity& outIdentity)
{
    VMacResourceMgr* resources = VMacResourceMgr::Get();
    char** bundle = inChain.GetIndResource(kPluginResType_Bundle, 1);
    if (bundle == nullptr)
        return false;
    int16_t id = 0;
    std::string name;
    // The string list id takes 2 bytes at offset 8, so the data must be at least 10 bytes long
    // before it is read.
    const bool described =
        resources->GetResInfo(bundle, &id, nullptr, &name) && GetHandleSize(bundle) >= kPluginBundleStringsOffset + 2;
    int16_t strings = 0;
    if (described)
        std::memcpy(&strings, *bundle + kPluginBundleStringsOffset, sizeof strings);   // converted by the reader
    // Released before the test below so that the failing path does not leak it. The id, the name
    // and the list's id have been copied out by now.
    resources->ReleaseResource(bundle);
    if (!described)
        return false;
    // No name: the theme list's name, else its first string.
    if (name.empty()) {
        if (char** themes = inChain.GetResource(kPluginResType_Themes, id)) {
            int16_t count = 0;
            const int32_t size = GetHandleSize(themes);
            // Two count bytes and one length byte are the least needed to look at a first string;
            // with a smaller resource the count stays 0 and no string is read.
            if (size >= 3)
                std::memcpy(&count, *themes, sizeof count);
            if (!resources->GetResInfo(themes, nullptr, nullptr, &name) || name.empty()) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(*themes);
                // The length byte is at offset 2 and the characters start at 3, so the length may
                // not exceed size - 3. In a resource of 8 bytes a first name of 5 characters just
                // fits, and a length of 6 is refused to keep the copy inside the data.
                if (count > 0 && size >= 3 && bytes[2] <= size - 3)
                    name.assign(reinterpret_cast<const char*>(bytes + 3), bytes[2]);
            }
            resources->ReleaseResource(themes);
        }
    }
    // Fetched only to prove that it exists. RegisterResourcePlugin loads the list again to read
    // the prototypes.
    char** list = inChain.GetResource(kPluginResType_Strings, strings);
    if (list == nullptr)
        return false;
    resources->ReleaseResource(list);
    outIdentity.fID = id;
    outIdentity.fResID = strings;
    // A name that does not convert is cleared, but the plug-in still counts as identified by its
    // id.
    if (!MacStringToVString(reinterpret_cast<const unsigned char*>(name.data()), int(name.size()), outIdentity.fName))
        outIdentity.fName.Clear();
    return true;
}

V8ZPlugin::V8ZPlugin() = default;

V8ZPlugin::~V8ZPlugin() = default;

// Runs in the middle of registration: fPath and fResourceChain have to be set before it, and it
// creates the localization manager that LocalizeCommands needs after it.
void V8ZPlugin::_Init()
{
    // The loaders normally pass a chain they have already opened; it is kept, so the resource file
    // is not opened a second time.
    if (!fResourceChain)
        fResourceChain = plugins_OpenBundleResourceChain(fPath);
    // The last reference of the chain, or -1 for a plug-in without a resource file.
    fResFile = fResourceChain->IsEmpty() ? -1 : fResourceChain->GetRefs().back();
    _Init_Localization_Manager();
    // The constants are read through the localization manager, so a plug-in without one keeps a
    // null list.
    if (fLocalizationManager)
        fConstants = AdoptRef(V8ZConstantList::Create(fLocalizationManager.Get(), nullptr, nullptr));
}

// Looks in Contents/Resources for a bundle folder and beside the file for a plug-in that is a
// single file. Without the file fSmartConstants is left as it was. LoadPluginsFromFolder calls
// this once the plug-in is registered.
void V8ZPlugin::InitSmartConstants()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(fPath.GetPath().ToStdString());
    const fs::path file = fs::is_directory(path, ec) ? path / "Contents" / "Resources" / "smart constants.xml"
                                                     : path.parent_path() / "smart constants.xml";
    VRefPtr<VFile> constants = AdoptRef(new VFile(VFilePath(VString(file.string().c_str()))));
    if (constants->Exists())
        fSmartConstants.reset(VSmartConstants::CreateFromFile(constants.Get()));
}

// Leaves the manager null for a plug-in whose path is not a folder, for a bundle without
// Contents/Resources, and when no language is detected. Its commands then keep the names from the
// manifest, and _Init creates no constants. The test plug-in is in this group, since its path is
// an executable file.
void V8ZPlugin::_Init_Localization_Manager()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(fs::path(fPath.GetPath().ToStdString()), ec))
        return;
    VFilePath bundle(fPath);
    bundle.ToFolder();
    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(bundle, VString("Contents/Resources/"))));
    if (!resources->Exists())
        return;
    // The language of the application database, else whatever the
    // bundle's folders and the user's settings suggest.
    const uint32_t requested =
        GetApplicationDatabase() != nullptr ? V8ZLocalizationManager::GetApplicationDefaultDialect() : kDialect_None;
    uint32_t dialect = kDialect_None;
    if (V8ZLocalizationManager::DetectDatabaseLanguage(resources.Get(), requested, dialect))
        fLocalizationManager = AdoptRef(V8ZLocalizationManager::Create(nullptr, dialect, resources.Get()));
}

// Opens the bundle's resources as a database at the first call with inOpen and returns the same
// one later. With inOpen false it reports what is already open. The pointer is borrowed:
// ReleaseDatabase can drop the plug-in's reference to it.
V8ZDatabase* V8ZPlugin::GetDatabase(bool inOpen) const
{
    // Held during the opening as well, so two threads asking at once cannot open the database
    // twice.
    std::lock_guard<std::mutex> lock(fMutex);
    if (fDatabase || !inOpen)
        return fDatabase.Get();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(fs::path(fPath.GetPath().ToStdString()), ec))
        return nullptr;
    VFilePath bundle(fPath);
    bundle.ToFolder();
    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(bundle, VString("Contents/Resources/"))));
    if (!resources->Exists())
        return nullptr;
    // If nothing could be opened a null is stored, and the next call with inOpen tries again.
    fDatabase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), fLocalizationManager.Get(), fName));
    return fDatabase.Get();
}

void V8ZPlugin::ReleaseDatabase() const
{
    // Declared outside the inner block so that the reference is dropped after the lock is
    // released. If the database closes at that point, it does so without holding fMutex, and other
    // callers are not blocked meanwhile.
    VRefPtr<V8ZDatabase_dial8z> database;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        database = std::move(fDatabase);
    }
}

// Bit n of the mask is the state of the nth name in the table, starting with bit 0 for "undo". A
// mask of 0x0C sets bits 2 and 3, so "cut" and "copy" are enabled and the other six are disabled.
// Bits above 7 are ignored.
bool V8ZPlugin::ConvertActionStates(uint32_t inMask, V8ZActionUIStateCollection& ioStates)
{
    // The order is the meaning of the mask's bits; new names can only go at the end.
    static constexpr const char* kEditActions[] = {"undo",  "redo",  "cut",       "copy",
                                                   "paste", "clear", "selectAll", "duplicate"};
    for (uint32_t bit = 0; bit < std::size(kEditActions); ++bit)
        ioStates.SetActionStateEnabled(VString(kEditActions[bit]), ((inMask >> bit) & 1u) != 0);
    return ioStates.HasDirtyFlagSet();
}

// An empty display name keeps the plug-in's own name, which registration put there. The version
// and the information text are replaced even by empty strings.
void V8ZPlugin::SetBundleTexts(const VString& inVersion, const VString& inDisplayName, const VString& inInfoText)
{
    fVersion = inVersion;
    if (!inDisplayName.IsEmpty())
        fDisplayName = inDisplayName;
    fInfoText = inInfoText;
}

// Gives an empty text for an enabled plug-in or a failure code of 0. When the database is null or
// has no translation, the key itself, such as "ERR_PLUG_3", is the text.
void V8ZPlugin::GetFailureMessage(const V8ZDatabase* inDatabase, VString& outText) const
{
    outText.Clear();
    if (fEnabled || fFailureCode == 0)
        return;
    const VString key(("ERR_PLUG_" + std::to_string(fFailureCode)).c_str());
    if (inDatabase == nullptr || !inDatabase->LocalizeStringWithKey(key, outText))
        outText = key;
}

void V8ZPlugin::NoteAreasLeftUncalled() const
{
    // Once per plug-in object, so repeated calls for its areas do not fill the log.
    std::call_once(fAreasLeftUncalledLogged, [this] {
        char version[16];
        // The mask limits the number to four hexadecimal digits, so the text is 6 characters long,
        // such as "0x1300", and fits the buffer.
        std::snprintf(version, sizeof version, "0x%04X", unsigned(fDeclaredVersion & 0xFFFF));
        const std::string why = HasExtendedEntry()
                                    ? std::string("declared API version ") + version +
                                          ", older than 0x1400 (native drawing): its areas are neither drawn nor "
                                          "sent events"
                                    : std::string("has only the legacy entry point: its areas are neither drawn nor "
                                                  "sent events");
        LogPluginWarning(fPath, why);
    });
}

// Destroys the plug-ins one by one from the last registered to the first. Leaving it to the vector
// would give no defined order.
V8ZLoadedPluginList::~V8ZLoadedPluginList()
{
    while (!fPlugins.empty())
        fPlugins.pop_back();
}

// Takes over the manifest and the executable, adds the plug-in and its commands to the list, and
// returns a borrowed pointer, or null without a manifest. The pointer stays good while further
// plug-ins are added, because the vector moves the owners and not the plug-in objects. Duplicates
// are not checked here; the loaders do that first.
V8ZPlugin* V8ZLoadedPluginList::RegisterPlugin(std::unique_ptr<V8ZPluginManifest> inManifest, const VFilePath& inPath,
                                               int32_t inLevel, V8ZPlugin::PluginKind inKind, int32_t inFailureCode,
                                               std::unique_ptr<V8ZPluginExecutable> inExecutable,
                                               V8ZPluginEntryPoint inEntryPoint, bool inExtendedEntry,
                                               std::shared_ptr<VResourceChain> inChain)
{
    if (!inManifest)
        return nullptr;
    auto plugin = std::make_unique<V8ZPlugin>();
    plugin->fID = int16_t(inManifest->GetID());
    plugin->fResID = plugin->fID;
    plugin->fName = inManifest->GetName();
    plugin->fDisplayName = plugin->fName;
    plugin->fPath = inPath;
    plugin->fResourceChain = std::move(inChain);
    // Plug-in indexes count from 1. The command rows store this value, and GetNthPlugin takes it.
    plugin->fIndex = int32_t(fPlugins.size()) + 1;
    plugin->fLoadLevel = inLevel;
    plugin->fKind = inKind;
    plugin->fFailureCode = inFailureCode;
    plugin->fEntryPoint = inEntryPoint;
    plugin->fExtendedEntry = inExtendedEntry;
    // Both conditions count: a legacy entry point that is not allowed is present but comes with
    // code 8, and a plug-in without code has no entry point at all.
    plugin->fEnabled = inEntryPoint != nullptr && inFailureCode == 0;
    // For another kind the executable is not stored and closes when this method returns.
    if (inKind == V8ZPlugin::kPluginBundle)
        plugin->fExecutable = std::move(inExecutable);
    // Has to come before the next call, which uses the localization manager created here, and
    // after the path and the chain are set.
    plugin->_Init();
    inManifest->LocalizeCommands(plugin->fLocalizationManager.Get());
    // The number of rows before this plug-in. With 40 rows in the table this is 40, and the
    // plug-in's first row is global command 41, since GetCommand counts from 1.
    plugin->fFirstCommandIndex = int32_t(fCommands.size());
    plugin->fThemes.resize(inManifest->GetThemes().size());
    int16_t number = 0;
    for (const V8ZPluginManifest::Command& command : inManifest->GetCommands()) {
        ++number;
        const size_t before = fCommands.size();
        ParsePluginCommandPrototype(int16_t(plugin->fIndex), number, command.fSyntax, command.fThreadSafe, fCommands);
        // A command is entered in its theme only if it produced a row and its theme number lies
        // within the list; the themes hold global command numbers.
        if (fCommands.size() != before && command.fTheme >= 1 && size_t(command.fTheme) <= plugin->fThemes.size())
            plugin->fThemes[size_t(command.fTheme) - 1].push_back(plugin->fFirstCommandIndex + number);
    }
    plugin->fInfo.fID = plugin->fID;
    plugin->fInfo.fCommandOffset = plugin->fFirstCommandIndex;
    // Counted from the growth of the table, so a prototype that gave no row is not included.
    plugin->fInfo.fCommandCount = int(fCommands.size()) - plugin->fFirstCommandIndex;
    // Plug-ins without an entry point count as Unicode too; a legacy entry point is the one case
    // that gives false.
    plugin->fInfo.fUnicode = inExtendedEntry || inEntryPoint == nullptr;
    plugin->fInfo.fName = plugin->fName;
    plugin->fInfo.fLoaded = plugin->fEnabled;
    // The manifest is moved last because the loop above still reads its commands. It is kept for
    // GetPluginVariables.
    plugin->fManifest = std::move(inManifest);
    fPlugins.push_back(std::move(plugin));
    NoteChange();
    return fPlugins.back().get();
}

// The counterpart of RegisterPlugin for a plug-in described by resources. The prototypes come from
// the string list inResID and the themes from resources with the plug-in's id. There is no
// manifest, the names are not localized, and the commands are entered as not thread-safe. A null
// chain is refused, since the prototypes are read from it.
V8ZPlugin* V8ZLoadedPluginList::RegisterResourcePlugin(const VString& inName, int16_t inID, int16_t inResID,
                                                       std::shared_ptr<VResourceChain> inChain, const VFilePath& inPath,
                                                       int32_t inLevel, V8ZPlugin::PluginKind inKind,
                                                       int32_t inFailureCode,
                                                       std::unique_ptr<V8ZPluginExecutable> inExecutable,
                                                       V8ZPluginEntryPoint inEntryPoint, bool inExtendedEntry)
{
    if (!inChain)
        return nullptr;
    auto plugin = std::make_unique<V8ZPlugin>();
    plugin->fID = inID;
    plugin->fResID = inResID;
    plugin->fName = inName;
    plugin->fDisplayName = inName;
    plugin->fPath = inPath;
    plugin->fResourceChain = std::move(inChain);
    plugin->fIndex = int32_t(fPlugins.size()) + 1;
    plugin->fLoadLevel = inLevel;
    plugin->fKind = inKind;
    plugin->fFailureCode = inFailureCode;
    plugin->fEntryPoint = inEntryPoint;
    plugin->fExtendedEntry = inExtendedEntry;
    plugin->fEnabled = inEntryPoint != nullptr && inFailureCode == 0;
    if (inKind == V8ZPlugin::kPluginBundle)
        plugin->fExecutable = std::move(inExecutable);
    plugin->_Init();
    plugin->fFirstCommandIndex = int32_t(fCommands.size());
    // The prototypes: the strings of the list, in order.
    const VResourceChain& chain = *plugin->fResourceChain;
    int16_t count = 0;
    // The list is loaded here just for its count; the strings are fetched one by one below.
    if (char** list = chain.GetResource(kPluginResType_Strings, inResID)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
        // String lists keep their count big-endian.
        if (GetHandleSize(list) >= 2)
            count = int16_t((bytes[0] << 8) | bytes[1]);
        VMacResourceMgr::Get()->ReleaseResource(list);
    }
    // Has one extra element so that it can be indexed with command numbers from 1. A negative
    // count is taken as 0, and the loop below does not run.
    std::vector<bool> kept(size_t(std::max<int16_t>(count, 0)) + 1, false);
    for (int16_t number = 1; number <= count; ++number) {
        // A length byte followed by up to 255 characters. The zero fill makes a string that is not
        // delivered read as empty, and an empty prototype gives no row.
        unsigned char text[256] = {};
        chain.GetIndString(text, inResID, number);
        VString prototype;
        if (!MacStringToVString(text + 1, text[0], prototype))
            continue;
        const size_t before = fCommands.size();
        ParsePluginCommandPrototype(int16_t(plugin->fIndex), number, prototype, false, fCommands);
        // Remembers which numbers produced a row, because the themes below are stored by command
        // number and must not refer to a missing command.
        kept[size_t(number)] = fCommands.size() != before;
    }
    // The themes: both resources of the plug-in's id, or none.
    char** names = chain.GetResource(kPluginResType_Themes, inID);
    char** themes = chain.GetResource(kPluginResType_CommandThemes, inID);
    if (names != nullptr && themes != nullptr && GetHandleSize(names) >= 2) {
        int16_t themeCount = 0;
        std::memcpy(&themeCount, *names, sizeof themeCount);   // converted by the reader
        plugin->fThemes.resize(size_t(std::max<int16_t>(themeCount, 0)));
        const auto* perCommand = reinterpret_cast<const uint8_t*>(*themes);
        // Limited by both the bytes present and the number of prototypes, so neither perCommand
        // nor kept is read past its end.
        const int32_t commands = std::min<int32_t>(GetHandleSize(themes), count);
        for (int32_t n = 1; n <= commands; ++n) {
            const uint8_t theme = perCommand[n - 1];
            // With 40 rows in front, two themes, and the bytes 1, 0 and 2 for three commands that
            // gave rows, command 41 goes into the first theme, 43 into the second and 42 into
            // none.
            if (kept[size_t(n)] && theme >= 1 && theme <= plugin->fThemes.size())
                plugin->fThemes[theme - 1].push_back(plugin->fFirstCommandIndex + n);
        }
    }
    VMacResourceMgr::Get()->ReleaseResource(names);
    VMacResourceMgr::Get()->ReleaseResource(themes);
    plugin->fInfo.fID = plugin->fID;
    plugin->fInfo.fCommandOffset = plugin->fFirstCommandIndex;
    plugin->fInfo.fCommandCount = int(fCommands.size()) - plugin->fFirstCommandIndex;
    plugin->fInfo.fUnicode = inExtendedEntry || inEntryPoint == nullptr;
    plugin->fInfo.fName = plugin->fName;
    plugin->fInfo.fLoaded = plugin->fEnabled;
    fPlugins.push_back(std::move(plugin));
    NoteChange();
    return fPlugins.back().get();
}

// Compares without regard to case. When several plug-ins match, the one registered first is
// returned.
const V8ZPlugin* V8ZLoadedPluginList::FindByName(const VString& inName) const
{
    for (const auto& plugin : fPlugins)
        if (plugin->fName.EqualToString(inName, false))
            return plugin.get();
    return nullptr;
}

// Returns the first plug-in with the id, while findpack returns the index of the last. This can
// differ, since plug-ins from 15000 on are told apart by name and may share an id.
const V8ZPlugin* V8ZLoadedPluginList::FindByID(int16_t inID) const
{
    for (const auto& plugin : fPlugins)
        if (plugin->fID == inID)
            return plugin.get();
    return nullptr;
}

const V8ZPluginInfo* V8ZLoadedPluginList::GetPlugin(int inIndex) const
{
    // inIndex counts from 0 here, unlike the plug-in indexes in the command rows.
    const V8ZPlugin* plugin = GetNthPlugin(inIndex + 1);
    return plugin != nullptr ? &plugin->fInfo : nullptr;
}

// The result points into fCommands, so it is valid only until the next plug-in is registered,
// which may move the rows.
std::vector<const V8ZPluginCommand*> V8ZLoadedPluginList::GetPluginsWithExternalWindow() const
{
    std::vector<const V8ZPluginCommand*> rows;
    for (const V8ZPluginCommand& row : fCommands) {
        const V8ZPlugin* plugin = GetNthPlugin(row.fPluginIndex);
        // Rows of disabled plug-ins are left out, although their commands stay in the table.
        if (row.fIsArea && row.fIsExternalWindow && plugin != nullptr && plugin->IsEnabled() &&
            plugin->GetResID() != 14950)
            rows.push_back(&row);
    }
    return rows;
}

// Returns the global command number counted from 1, or 0 for no match. It also answers 0 while the
// list is not ready; LoadPlugins sets it ready after the last plug-in has been registered.
int V8ZLoadedPluginList::FindPluginCommandByName(const VString& inName) const
{
    if (!fReady)
        return 0;
    return _FindByCommandNameUsingIndex(inName);
}

void V8ZLoadedPluginList::_BuildCommandIndexByName() const
{
    // Sort mode: the current collator, case and accents aside, as the
    // lookup compares; equal names keep their table order.
    const auto less = [this](size_t a, size_t b) {
        // The tie on the row number makes the order complete, which is needed because std::sort
        // does not keep equal elements in place.
        const CompareResult order = fCommands[a].fName.CompareToString(fCommands[b].fName, false);
        return order == CR_SMALLER || (order == CR_EQUAL && a < b);
    };
    fNameIndex.resize(fCommands.size());
    for (size_t i = 0; i < fNameIndex.size(); ++i)
        fNameIndex[i] = i;
    std::sort(fNameIndex.begin(), fNameIndex.end(), less);
}

int V8ZLoadedPluginList::_FindByCommandNameUsingIndex(const VString& inName) const
{
    // The index is built at the first lookup. Rows are only ever added in registration, so a
    // difference in size shows that the index is out of date.
    if (fNameIndex.size() != fCommands.size())
        _BuildCommandIndexByName();
    // Lookup mode: the like comparison, case and accents aside; of equal
    // names the one that sorts first answers. A name with the wildcard may
    // match rows that are not side by side in the index: the first match
    // in index order answers.
    const auto matches = [&](size_t inRow) { return fCommands[inRow].fName.EqualToString_Like(inName, false); };
    // A binary search would need the matches to be neighbours, which a wildcard does not
    // guarantee, so the index is searched from the start.
    if (inName.FindUniChar(kWildcardChar) > 0) {
        auto first = std::find_if(fNameIndex.begin(), fNameIndex.end(), matches);
        return first != fNameIndex.end() ? int(*first) + 1 : 0;
    }
    auto found =
        std::lower_bound(fNameIndex.begin(), fNameIndex.end(), inName, [this](size_t inRow, const VString& inKey) {
            return fCommands[inRow].fName.CompareToString_Like(inKey, false) == CR_SMALLER;
        });
    // The binary search finds the first name that does not sort before the key, which may be a
    // different name, so the match is checked again.
    if (found == fNameIndex.end() || !matches(*found))
        return 0;
    return int(*found) + 1;
}

void V8ZLoadedPluginList::GetPluginCommandName(int inCommand, VString& outName) const
{
    const V8ZPluginCommand* command = GetCommand(inCommand);
    outName = command != nullptr ? command->fName : VString();
}

int V8ZLoadedPluginList::GetPluginCommandReturnType(int inCommand) const
{
    const V8ZPluginCommand* command = GetCommand(inCommand);
    return command != nullptr ? command->fResultType : 0;
}

int V8ZLoadedPluginList::GetPluginCommandParamCount(int inCommand) const
{
    const V8ZPluginCommand* command = GetCommand(inCommand);
    return command != nullptr ? command->fParamCount : 0;
}

// Fills outTypes with the result type first and the parameters after it: "Add(&L;&R):R" gives 13,
// 2, 20. The parameter codes are those of the table, without the translation that
// GetPluginCommandParamType makes. For an unknown number or an area it returns false with outTypes
// empty and the other outputs untouched.
bool V8ZLoadedPluginList::GetPluginCommandDeclaration(int inCommand, int& outPluginIndex, int& outNumber,
                                                      bool& outThreadSafe, std::vector<uint8_t>& outTypes) const
{
    outTypes.clear();
    const V8ZPluginCommand* command = GetCommand(inCommand);
    if (command == nullptr || command->fIsArea)
        return false;
    outPluginIndex = command->fPluginIndex;
    outNumber = command->fNumber;
    outThreadSafe = command->fThreadSafe;
    const size_t count = std::min<size_t>(size_t(std::max<int16_t>(command->fParamCount, 0)), kMaxParameters);
    outTypes.push_back(command->fResultType);
    outTypes.insert(outTypes.end(), command->fParamTypes, command->fParamTypes + count);
    return true;
}

void V8ZLoadedPluginList::GetPluginVariables(int inIndex, std::vector<VString>& outNames) const
{
    outNames.clear();
    const V8ZPlugin* plugin = GetNthPlugin(inIndex + 1);
    // A plug-in registered from resources has no manifest, so its list of variables is empty.
    if (plugin != nullptr && plugin->GetManifest() != nullptr)
        outNames = plugin->GetManifest()->GetVariables();
}

int V8ZLoadedPluginList::GetPluginCommandParamType(int inCommand, int inIndex) const
{
    const V8ZPluginCommand* command = GetCommand(inCommand);
    if (command == nullptr || inIndex < 1 || inIndex > command->fParamCount)
        return 0;
    // Translates the codes that exist for parameters alone: 20 (letter R) becomes 13, 21 (X)
    // becomes 10 and 22 (B) becomes 1. For R and B this is the code the same letter has as a
    // result.
    switch (const int code = command->fParamTypes[inIndex - 1]) {
        case 20:
            return 13;
        case 21:
            return 10;
        case 22:
            return 1;
        default:
            return code;
    }
}

const V8ZLoadedPluginList* GetApplicationPluginList()
{
    const V8ZDatabase* database = GetApplicationDatabase();
    // Null without an application database, and also when the database's list is of another class.
    // The functions below answer 0, null or an empty text in that case.
    return database != nullptr ? dynamic_cast<const V8ZLoadedPluginList*>(database->GetPluginList()) : nullptr;
}

namespace {

// The row of a command of the application's list, or null.
const V8ZPluginCommand* ApplicationCommandRow(int32_t inCommand)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    return list != nullptr ? list->GetCommand(inCommand) : nullptr;
}

}   // namespace

int32_t GetPluginCommandCount()
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    return list != nullptr ? list->GetPluginCommandCount() : 0;
}

void GetPluginCommandName(int32_t inCommand, VString& outName)
{
    const V8ZPluginCommand* row = ApplicationCommandRow(inCommand);
    outName = row != nullptr ? row->fName : VString();
}

int32_t GetPluginCommandParamCount(int32_t inCommand)
{
    const V8ZPluginCommand* row = ApplicationCommandRow(inCommand);
    return row != nullptr ? row->fParamCount : 0;
}

int32_t GetPluginCommandSubIndex(int32_t inCommand)
{
    const V8ZPluginCommand* row = ApplicationCommandRow(inCommand);
    // The command's number within its own plug-in, not the global number that was passed in.
    return row != nullptr ? row->fNumber : 0;
}

int32_t GetPluginCommandPluginIndex(int32_t inCommand)
{
    const V8ZPluginCommand* row = ApplicationCommandRow(inCommand);
    return row != nullptr ? row->fPluginIndex : 0;
}

const V8ZPlugin* GetPluginCommandPlugin(int32_t inCommand)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    const V8ZPluginCommand* row = list != nullptr ? list->GetCommand(inCommand) : nullptr;
    return row != nullptr ? list->GetNthPlugin(row->fPluginIndex) : nullptr;
}

int32_t GetPluginCommandParamType(int32_t inCommand, int32_t inIndex)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    return list != nullptr ? list->GetPluginCommandParamType(inCommand, inIndex) : 0;
}

int32_t GetPluginCommandReturnType(int32_t inCommand)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    return list != nullptr ? list->GetPluginCommandReturnType(inCommand) : 0;
}

// Writes the name and the types with a length byte in front, and returns 1 on success and 0 for an
// unknown command or an area. For "Add(&L;&R):R" outTypes starts with 3, 13, 2, 20: the count
// includes the result. For an area outThreadSafe is still set, and the other outputs are not.
int32_t GetPluginCommandPrototype(int32_t inCommand, uint8_t outName[256], uint8_t outTypes[27], int16_t& outNumber,
                                  bool& outThreadSafe)
{
    const V8ZPluginCommand* row = ApplicationCommandRow(inCommand);
    if (row == nullptr)
        return 0;
    outThreadSafe = row->fThreadSafe;
    if (row->fIsArea)
        return 0;
    std::string name = row->fName.ToStdString();
    // The length has to fit one byte. A byte of the form 10xxxxxx continues a UTF-8 character, so
    // the cut moves back to the start of that character: if a 2-byte character occupies bytes 254
    // and 255, the name ends up with 254 bytes.
    if (name.size() > 255) {
        size_t cut = 255;
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)   // not inside a character
            --cut;
        name.resize(cut);
    }
    outName[0] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), outName + 1);
    outNumber = row->fNumber;
    const size_t count = std::min<size_t>(size_t(std::max<int16_t>(row->fParamCount, 0)), kMaxParameters);
    outTypes[0] = uint8_t(count + 1);
    outTypes[1] = row->fResultType;
    std::copy(row->fParamTypes, row->fParamTypes + count, outTypes + 2);
    return 1;
}

void GetPluginCommandAreaNames(std::vector<VString>& outNames)
{
    outNames.clear();
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    // The list is tested in the loop condition, so a missing list simply leaves the names empty.
    for (int32_t i = 1; list != nullptr && i <= list->GetPluginCommandCount(); ++i)
        if (const V8ZPluginCommand* row = list->GetCommand(i); row->fIsArea)
            outNames.push_back(row->fName);
}

int32_t FindPluginCommandByName(const VString& inName)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    return list != nullptr ? list->FindPluginCommandByName(inName) : 0;
}

// Returns the plug-in's index counted from 1, or 0 when no plug-in has the id. The loop does not
// stop at a match, so the last one counts.
int32_t findpack(int32_t inID)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    int32_t found = 0;
    for (int32_t i = 1; list != nullptr && i <= list->GetPluginCount(); ++i)
        if (list->GetNthPlugin(i)->GetID() == inID)
            found = i;
    return found;
}

V8ZDatabase* GetPluginDatabase(int32_t inIndex, bool inOpen)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    // The range is checked here because the result of GetNthPlugin is used below without a null
    // test.
    if (list == nullptr || inIndex < 1 || inIndex > list->GetPluginCount())
        return nullptr;
    return list->GetNthPlugin(inIndex)->GetDatabase(inOpen);
}

// Does not depend on what is loaded. Plug-in indexes start at 1, so -1 cannot be mistaken for one.
int32_t GetRODIvaPluginIndex() { return -1; }

// Handles the bundles in name order: identify, look for an earlier copy, check the version, load
// the code, register. A bundle that cannot be identified is logged and passed over, and one whose
// code fails is registered disabled. Only a duplicate makes it return false, and the plug-ins
// registered up to then stay in the list.
bool LoadPluginsFromFolder(V8ZLoadedPluginList& ioList, const VFilePath& inFolder, int32_t inLevel, bool inLoadCode)
{
    for (const VFilePath& path : BundlesOf(inFolder)) {
        std::unique_ptr<V8ZPluginManifest> manifest = V8ZPluginManifest::LoadFromPath(path);
        // Opened even when there is a manifest, since the version check and the registration both
        // use the chain.
        std::shared_ptr<VResourceChain> chain = plugins_OpenBundleResourceChain(path);
        // Without a manifest, the bundle's resource file describes it.
        V8ZResourcePluginIdentity identity;
        if (!manifest && !plugins_IdentifyResourcePlugin(*chain, identity)) {
            LogPluginWarning(path, "no usable manifest.json and no plug-in resources");
            continue;
        }
        // The id and the name are copied here because the manifest is moved into the list further
        // down.
        const int16_t id = manifest ? int16_t(manifest->GetID()) : identity.fID;
        const VString name = manifest ? manifest->GetName() : identity.fName;
        // Has to come before the duplicate test. With inLevel 3, a plug-in with the same id at
        // level 0 makes this bundle be skipped silently; one at level 3 does not, and the loop
        // below then reports the duplicate.
        if (PackIsAlreadyLoaded(ioList, id, false, inLevel))
            continue;
        for (int32_t i = 1; i <= ioList.GetPluginCount(); ++i) {
            const V8ZPlugin* other = ioList.GetNthPlugin(i);
            // From 15000 on plug-ins are told apart by name, byte for byte.
            const bool duplicate = id < 15000 ? other->GetID() == id : other->GetName().EqualToStringRaw(name);
            if (duplicate) {
                VString named = name;
                (void)ThrowError8Z(nullptr, kErrDuplicatePlugin, 91, 1, &named);
                return false;
            }
        }
        const V8ZBundleDescription description = plugins_ReadBundleDescription(path);
        // With inLoadCode false this default goes straight to registration, and the plug-in is
        // listed without code and with failure 1.
        LoadedCode code;
        // Checked before the code is loaded, so a plug-in with unsuitable resources never has its
        // executable opened.
        if (PassesVersionCheck(*chain, id)) {
            if (inLoadCode)
                code = LoadBundleCode(path, description, id);
        } else {
            LogPluginWarning(path, "its resources do not fit this version of the application");
            code.fKind = V8ZPlugin::kPluginFailed;
            code.fFailureCode = kFailureVersion;
        }
        V8ZPlugin* plugin =
            manifest ? ioList.RegisterPlugin(std::move(manifest), path, inLevel, code.fKind, code.fFailureCode,
                                             std::move(code.fExecutable), code.fEntryPoint, code.fExtended, chain)
                     : ioList.RegisterResourcePlugin(identity.fName, identity.fID, identity.fResID, chain, path,
                                                     inLevel, code.fKind, code.fFailureCode,
                                                     std::move(code.fExecutable), code.fEntryPoint, code.fExtended);
        if (plugin == nullptr)
            continue;
        // After registration, which sets the display name to the plug-in's name and would
        // otherwise overwrite the bundle's text.
        plugin->SetBundleTexts(description.fVersion, description.fName, description.fInfoText);
        plugin->InitSmartConstants();
        // The granter group is looked up for ids up to 14999 only; plug-ins above keep what they
        // had.
        if (id <= 14999) {
            if (VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager()))
                plugin->SetGranterGroup(security->GetGranterGroup(id, &plugin->GetName()));
        }
    }
    return true;
}

// The list is used by PassesVersionCheck to refuse one of these ids when it comes without
// identification.
bool Is8ZPlugin(int32_t inID)
{
    static constexpr int32_t kOwn[] = {10128, 10760, 10833, 11512, 11900, 11999, 12000, 12256,
                                       13250, 13256, 13350, 13500, 13650, 13800, 14000, 15010};
    return std::find(std::begin(kOwn), std::end(kOwn), inID) != std::end(kOwn);
}

// True when the plug-in is already listed from a lower level than inLevel, in which case the
// loaders leave the new copy out. The first matching plug-in decides. Ids from 15000 on are not
// matched, because they are told apart by name, unless inNetSlot asks for the plug-in in the net
// slot.
bool PackIsAlreadyLoaded(const V8ZLoadedPluginList& inList, int32_t inID, bool inNetSlot, int32_t inLevel)
{
    if (inID >= 15000 && !inNetSlot)
        return false;
    for (int32_t i = 1; i <= inList.GetPluginCount(); ++i) {
        const V8ZPlugin* plugin = inList.GetNthPlugin(i);
        if ((plugin->GetID() <= 14999 && plugin->GetID() == inID) || (inNetSlot && plugin->fNetSlot))
            return plugin->GetLoadLevel() < inLevel;
    }
    return false;
}

// Registers a plug-in without opening its executable: its commands enter the table, and failure
// code 6 with no entry point keeps it disabled. Returns false when the plug-in cannot be
// identified or is already listed.
bool TryToLoadDisabledPack(V8ZLoadedPluginList& ioList, const VFilePath& inPath, int32_t inLevel, bool inMacLayout)
{
    // The resource files of the plug-in's layout, the main one first.
    std::vector<VFilePath> files;
    VFilePath found;
    std::error_code ec;
    const bool isFolder = std::filesystem::is_directory(inPath.GetPath().ToStdString(), ec);
    if (!isFolder) {
        files.push_back(LocateFilePluginResourceFile(inPath));
    } else if (inMacLayout) {
        if (LocateBundlePluginResourceFile_MacOS(inPath, found))
            files.push_back(found);
    } else {
        // Both files are collected when both exist, and the order in which they are added to the
        // chain is the order found here.
        if (LocateBundlePluginResourceFile_Windows_Content(inPath, found))
            files.push_back(found);
        if (LocateBundlePluginResourceFile_Windows_Content_Resources(inPath, found))
            files.push_back(found);
    }
    auto chain = std::make_shared<VResourceChain>();
    for (const VFilePath& file : files) {
        int16_t ref = -1;
        StErrorSilence silent;   // a file the reader refuses is left out
        if (OpenVFileResourceFork(VFile(file), 1, &ref) == VE_OK && ref >= 0)
            chain->AddRef(ref, true);
    }
    // A plug-in that is a single file has no manifest and has to be identified from its resources.
    std::unique_ptr<V8ZPluginManifest> manifest = isFolder ? V8ZPluginManifest::LoadFromPath(inPath) : nullptr;
    V8ZResourcePluginIdentity identity;
    if (!manifest && (chain->IsEmpty() || !plugins_IdentifyResourcePlugin(*chain, identity)))
        return false;
    const int32_t id = manifest ? int16_t(manifest->GetID()) : identity.fID;
    const VString name = manifest ? manifest->GetName() : identity.fName;
    if (PackIsAlreadyLoaded(ioList, id, false, inLevel))
        return false;
    for (int32_t i = 1; i <= ioList.GetPluginCount(); ++i) {
        const V8ZPlugin* other = ioList.GetNthPlugin(i);
        // Unlike in LoadPluginsFromFolder, a duplicate is no error here: the plug-in registered
        // earlier stays and this one is left out quietly.
        if (id <= 14999 ? other->GetID() == id : other->GetName().EqualToStringRaw(name))
            return false;
    }
    const V8ZPlugin* plugin =
        manifest ? ioList.RegisterPlugin(std::move(manifest), inPath, inLevel, V8ZPlugin::kPluginFailed,
                                         kFailureDisabled, nullptr, nullptr, false, chain)
                 : ioList.RegisterResourcePlugin(identity.fName, identity.fID, identity.fResID, chain, inPath, inLevel,
                                                 V8ZPlugin::kPluginFailed, kFailureDisabled);
    return plugin != nullptr;
}

// Returns a reference that the caller has to release, or null when the place is not in the table,
// as with 1 and 2, or when the folder does not exist.
VFolder* RetainPlugInsFolder(int32_t inPlace, const V8ZDatabase_application& inDatabase)
{
    // Linux is not "M8ZX": place 0 is the Windows layout's folder.
    static constexpr struct {
        int32_t fPlace;
        Kind8ZFolder fKind;
    } kPlaces[] = {
        {0, eFolder_LegacyPluginsWin}, {3, eFolder_ApplicationPlugins},   {4, eFolder_ClientUpgrade},
        {5, eFolder_DatabasePlugins},  {6, eFolder_DatabasePluginsCache}, {7, eFolder_ApplicationPluginsCache},
        {8, eFolder_Extras},           {9, eFolder_ExtrasCache}};
    St8ZFolderDatabase description;
    DescribeForFolders(inDatabase, description);
    for (const auto& place : kPlaces) {
        if (place.fPlace != inPlace)
            continue;
        VFolder* folder = Retain8ZFolder(place.fKind, false, &description);
        // The folder object may be given for a path that does not exist. Its reference is released
        // here because the caller receives null and could not do it.
        if (folder != nullptr && !folder->Exists()) {
            folder->Release();
            return nullptr;
        }
        return folder;
    }
    return nullptr;
}

namespace {
// Null until a policy is installed, and LoadPlugins reads null as a refusal. The value is read at
// loading time, so a policy set later has no effect on a list that is already loaded.
std::atomic<MirroredCodePolicy> sMirroredCodePolicy{nullptr};
}

namespace {
std::atomic<int32_t> sToolWindowCount{0};
}

int32_t plugins_GetToolWindowCount() { return sToolWindowCount.load(); }
void plugins_CountToolWindow() { ++sToolWindowCount; }

// Fills the submenu of the "ExtraTools" item with the external windows of the enabled plug-ins and
// returns how many entries it added. Without a menu bar or that item it returns 0, but the tool
// window count has been reset by then.
int32_t plugins_BuildExtraToolsMenu(VMenuBar* ioBar, const V8ZLoadedPluginList* inList)
{
    sToolWindowCount = 0;
    VMenuItem* item = ioBar != nullptr ? ioBar->GetMenuItemByCommandID(VString("ExtraTools")) : nullptr;
    if (item == nullptr)
        return 0;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(item->GetTitle()));
    int32_t count = 0;
    const std::vector<const V8ZPluginCommand*> rows =
        inList != nullptr ? inList->GetPluginsWithExternalWindow() : std::vector<const V8ZPluginCommand*>();
    // The separator is added only when entries follow it.
    if (!rows.empty())
        (void)menu->Append(VMenuItem(VString("-")));
    for (const V8ZPluginCommand* row : rows) {
        VString title = row->fName;
        // The title drops the leading "_", but the command id keeps the full name: "_Console" is
        // shown as "Console" and has the id "ExtraTools__Console".
        if (StartsWith(title, "_"))
            title.Remove(1, 1);
        VString id("ExtraTools_");
        id += row->fName;
        menu->Append(VMenuItem(title)).SetCommandID(id);
        ++count;
    }
    // Done even when there are no entries, so an item built from an earlier list gets an empty
    // submenu.
    item->SetSubMenu(menu.Get());
    return count;
}

void plugins_SetMirroredCodePolicy(MirroredCodePolicy inPolicy) { sMirroredCodePolicy = inPolicy; }

// Registers the plug-in whose entry point is compiled into this program. There is no executable to
// own, hence the kind without code, yet it is enabled because it has an entry point and failure
// code 0. Returns null when the manifest does not read.
V8ZPlugin* plugins_RegisterTestPlugin(V8ZLoadedPluginList& ioList, const VFile& inManifest)
{
    std::unique_ptr<V8ZPluginManifest> manifest = V8ZPluginManifest::LoadFromManifestFile(&inManifest);
    if (!manifest)
        return nullptr;
    std::error_code ec;
    // The path given to the plug-in is that of the running program, read from the Linux process
    // link; it stays empty when the link cannot be read.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    VFilePath path;
    if (!ec)
        path.FromPosix(VString(exe.string().c_str()));
    V8ZPlugin* plugin = ioList.RegisterPlugin(std::move(manifest), path, 0, V8ZPlugin::kPluginWithoutCode, 0, nullptr,
                                              &testPluginEntryPoint, true, std::make_shared<VResourceChain>());
    // Marks it for PackIsAlreadyLoaded, which matches this flag and not the id when it is asked
    // about the net slot.
    if (plugin != nullptr)
        plugin->fNetSlot = true;
    return plugin;
}

// Fills a new list in a fixed order: the test plug-in, the application's plug-ins at level 3, then
// the legacy folder's bundles, disabled. Command numbers follow this order. The database receives
// the list even when loading fails; the result then tells the caller to stop.
bool LoadPlugins(V8ZDatabase_application& ioDatabase)
{
    auto list = std::make_shared<V8ZLoadedPluginList>();
    St8ZFolderDatabase description;
    DescribeForFolders(ioDatabase, description);
    bool loaded = true;
    // The built-in test plug-in, when the database's Plugins folder holds
    // its marker file; its commands come first.
    if (VRefPtr<VFolder> plugins = AdoptRef(RetainPlugInsFolder(5, ioDatabase))) {
        VFilePath marker(plugins->GetPath(), VString(kTestPluginMarker));
        VRefPtr<VFolder> resources =
            AdoptRef(Retain8ZFolder(eFolder_ApplicationResourcesNoCreate, false, &description));
        if (VFile(marker).Exists() && resources) {
            const VFile manifest(VFilePath(resources->GetPath(), VString(kTestPluginManifest)));
            if (plugins_RegisterTestPlugin(*list, manifest) == nullptr)
                LogPluginWarning(manifest.GetPath(), "the test plug-in's manifest does not read");
        }
    }
    if (VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_ApplicationPlugins, false, &description))) {
        // A remote client's folder mirrors what the server sent: code
        // downloaded from a peer runs only when the installed policy (a
        // verified TLS connection and a setting allowing it) says so.
        const MirroredCodePolicy policy = sMirroredCodePolicy.load();
        // A refusal is logged but leaves loaded true, so the database still opens, just without
        // these plug-ins.
        if (description.fIsRemote && (policy == nullptr || !policy(ioDatabase)))
            LogPluginWarning(folder->GetPath(), "a remote client's mirrored plug-ins are not loaded: the connection "
                                                "is not TLS or the settings do not allow it");
        else
            loaded = LoadPluginsFromFolder(*list, folder->GetPath(), 3);
    }
    // The database's legacy folder: its bundles are listed disabled, so
    // that methods naming their commands parse.
    if (VRefPtr<VFolder> legacy = AdoptRef(RetainPlugInsFolder(0, ioDatabase)))
        for (const VFilePath& bundle : BundlesOf(legacy->GetPath()))
            (void)TryToLoadDisabledPack(*list, bundle, 0, false);
    // A remote client tells its server that its plug-ins are loaded; when
    // that request cannot be sent the opening stops.
    if (loaded && description.fIsRemote) {
        // Not reached after a failed load, so the server is not told about plug-ins that are
        // incomplete.
        IV8ZServerConnector* connector = opening_GetServerConnector();
        if (connector == nullptr || connector->SendRequest(kRequest_PluginsLoaded, nullptr, 0) != VE_OK) {
            LogPluginWarning(VFilePath(), "the server did not take the plug-ins' request");
            loaded = false;
        }
    }
    // From here on commands can be found by name; no plug-in is registered in this list afterwards
    // by this function.
    list->SetReady();
    // The plug-ins' constants join the application's, in plug-in order.
    if (V8ZConstantsManager* constants = ioDatabase.GetConstantsManagerForRegistration())
        for (int32_t i = 1; i <= list->GetPluginCount(); ++i)
            constants->Register(list->GetNthPlugin(i)->GetConstants());
    // The functions that go through GetApplicationPluginList read the list from the database, so
    // they see it only from this point, when it is complete.
    ioDatabase.SetPluginList(list);
    // The menu is left alone after a failure.
    if (loaded)
        (void)plugins_BuildExtraToolsMenu(AdoptRef(VMenuBar::GetInstalled()).Get(), list.get());
    return loaded;
}

void InstallPluginLoading()
{
    // The current table is read, changed in two places and written back, so services that others
    // have installed are kept.
    VOpeningServices services = opening_GetServices();
    services.fLoadPlugins = &LoadPlugins;
    services.fInitPlugins = &plugins_SendClientInit;
    opening_SetServices(services);
    SetProcessContextHook(&plugins_SendProcessEvent);
}

}   // namespace ovak
