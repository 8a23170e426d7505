// The application's command map: the fixed table of command identifiers,
// the shortcuts read from "Shortcuts.xml" and the mapping of menu
// selections to application commands.
#include "app/commands/detail/VAppCommandMap.h"

#include <cctype>
#include <string>

#include "platform/core/VFile.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VValueBag.h"
#include "platform/xml/VXMLReader.h"
#include "plugins/V8ZPlugins.h"

namespace ovak {

namespace appcmd_detail {

// Keeps the application's commands in fMap, keyed by code, and answers which command a menu item
// or identifier stands for. _InitCommands fills the map from this table, and the shortcuts file is
// applied on top, so the map has to be filled first. The file is parsed into rows before a
// shortcut is changed. Lookups try the identifier, then the menu item, then the numbered prefixes
// such as "RecentLocalDB3", which alone yield parameters. Code 0 means "no command" throughout, so
// it cannot be used for a real one.
const sCommandDef kCommandTable[] = {
    {"Open", FourCC("OPEN")},
    {"CloseDatabase", FourCC("CLOZ")},
    {"CloseEditor", FourCC("CLOS")},
    {"CloseAllEditor", FourCC("cALL")},
    {"SaveEditor", FourCC("SAVE")},
    {"SaveAllEditor", FourCC("sALL")},
    {"Revert", FourCC("REVT")},
    {"FlushDataBuffers", FourCC("FLSH")},
    {"BackupData", FourCC("bckp")},
    {"RestoreBackup", FourCC("rsbk")},
    {"PageSetup", FourCC("PGST")},
    {"Print", FourCC("PRNT")},
    {"Quit", FourCC("QUIT")},
    {"NewDatabase", FourCC("NWDB")},
    {"NewProject", FourCC("NPRO")},
    {"NewDatabaseFromStructureDefinition", FourCC("NDXD")},
    {"NewDataFile", FourCC("NwDf")},
    {"NewObjectLibrary", FourCC("CROL")},
    {"NewTable", FourCC("NWTA")},
    {"NewForm", FourCC("NWFM")},
    {"FormWizard", FourCC("FWIZ")},
    {"NewMethod", FourCC("NWMT")},
    {"NewMobileProject", FourCC("NeMP")},
    {"OpenMobileProject", FourCC("OpMP")},
    {"OpenDatabase", FourCC("OPEN")},
    {"OpenRemoteDatabase", FourCC("OPNR")},
    {"OpenDataFile", FourCC("OpDF")},
    {"OpenObjectLibrary", FourCC("OPOL")},
    {"OpenForm", FourCC("OPFM")},
    {"OpenMethod", FourCC("OPMT")},
    {"ClearOpenRecent", FourCC("ClRt")},
    {"OpenRecent", FourCC("OpRt")},
    {"ImportFromFile", FourCC("ImDA")},
    {"ExportToFile", FourCC("ExDA")},
    {"ExportStructureToXML", FourCC("EXDX")},
    {"ExportStructureToHTML", FourCC("EXDH")},
    {"ExportPseudoRes", FourCC("EXPR")},
    {"Undo", FourCC("UNDO")},
    {"Redo", FourCC("REDO")},
    {"Cut", FourCC("CUT ")},
    {"Copy", FourCC("COPY")},
    {"Paste", FourCC("PAST")},
    {"Clear", FourCC("CLER")},
    {"SelectAll", FourCC("SLAL")},
    {"Duplicate", FourCC("DUPL")},
    {"FindGlobal", FourCC("GBSR")},
    {"FindUnusedGlobal", FourCC("SUGO")},
    {"FindUnusedLocal", FourCC("SULV")},
    {"ShowClipboard", FourCC("CLIP")},
    {"Preferences", FourCC("PREF")},
    {"Find", FourCC("mFND")},
    {"FindNext", FourCC("mFNT")},
    {"FindPrevious", FourCC("mFPR")},
    {"FindSame", FourCC("mFSN")},
    {"FindSamePrevious", FourCC("mFSP")},
    {"FindBookmarkAll", FourCC("mBAL")},
    {"Replace", FourCC("mREP")},
    {"ReplaceNext", FourCC("mRNX")},
    {"ReplacePrevious", FourCC("mRPR")},
    {"ReplaceAll", FourCC("mRAL")},
    {"TestApplication", FourCC("TSAP")},
    {"ExecuteMethod", FourCC("EXEM")},
    {"RuntimeExplorer", FourCC("REXP")},
    {"StartStopWebServer", FourCC("WEBS")},
    {"TestWebServer", FourCC("WEBT")},
    {"StartStopSQLServer", FourCC("SQLS")},
    {"StartInterpreted", FourCC("RSIN")},
    {"StartCompiled", FourCC("RSCP")},
    {"StructWindow", FourCC("STRC")},
    {"OpenStandardObjectLib", FourCC("OPsO")},
    {"SoapWizard", FourCC("SPWZ")},
    {"CompilationWindow", FourCC("CPWD")},
    {"StartCompilation", FourCC("StCp")},
    {"BuildApp", FourCC("BDAP")},
    {"Settings", FourCC("DBST")},
    {"ExplorerHome", FourCC("EXPH")},
    {"ExplorerTables", FourCC("EXPT")},
    {"ExplorerForms", FourCC("EXPF")},
    {"ExplorerMethods", FourCC("EXPM")},
    {"ExplorerCommands", FourCC("EXPC")},
    {"ExplorerConstants", FourCC("EXPO")},
    {"ExplorerComponents", FourCC("EXPP")},
    {"ExplorerTrash", FourCC("EXPA")},
    {"StartExplorer", FourCC("EXPL")},
    {"ToolboxUsers", FourCC("TXUS")},
    {"ToolboxUserGroup", FourCC("TXUG")},
    {"ToolboxMenus", FourCC("TXME")},
    {"ToolboxPictLib", FourCC("TXPL")},
    {"ToolboxHelpMessage", FourCC("TXHM")},
    {"ToolboxLists", FourCC("TXLI")},
    {"ToolboxStylesheets", FourCC("TXSH")},
    {"ToolboxFilters", FourCC("TXFI")},
    {"ToolboxResources", FourCC("TXRE")},
    {"StartToolBox", FourCC("TXST")},
    {"CurrentTable", FourCC("CuTb")},
    {"TableList", FourCC("STCH")},
    {"NewRecord_InList", FourCC("NREC")},
    {"NewRecord_InPage", FourCC("NRIP")},
    {"ModifyRecord_InPage", FourCC("RCMR")},
    {"DeleteSelection", FourCC("DRiS")},
    {"ShowAll", FourCC("SALL")},
    {"ShowSubset", FourCC("SUBT")},
    {"OrderBy", FourCC("ORDR")},
    {"ApplyFormula", FourCC("AFOR")},
    {"Query", FourCC("QURY")},
    {"QueryByExample", FourCC("QYBE")},
    {"QueryAndModify", FourCC("QYMD")},
    {"EntryOrder", FourCC("foEO")},
    {"PropertyList", FourCC("foPL")},
    {"FormMethod", FourCC("foFM")},
    {"RunForm", FourCC("foRF")},
    {"ViewList", FourCC("foVL")},
    {"FormScaling", FourCC("foFS")},
    {"RulerDefinition", FourCC("foRD")},
    {"TurnGridOn", FourCC("foMG")},
    {"AddPage", FourCC("foAP")},
    {"InsertPage", FourCC("foIP")},
    {"DeletePage", FourCC("foDP")},
    {"DisplayInheritedForm", FourCC("fDIF")},
    {"DisplayMasterPage", FourCC("fDP0")},
    {"DisplayPaper", FourCC("fDPa")},
    {"DisplayRulers", FourCC("fDRu")},
    {"DisplayMarkers", FourCC("fDMa")},
    {"DisplayMarkerLabels", FourCC("fDML")},
    {"DisplayLimits", FourCC("fDLi")},
    {"AlignLeft", FourCC("oAlL")},
    {"AlignRight", FourCC("oAlR")},
    {"AlignTop", FourCC("oAlT")},
    {"AlignBottom", FourCC("oAlB")},
    {"CenterHorizontally", FourCC("oCeH")},
    {"CenterVertically", FourCC("oCeV")},
    {"DistributeVertically", FourCC("oDiH")},
    {"DistributeHorizontally", FourCC("oDiV")},
    {"Alignment", FourCC("oAli")},
    {"MoveToFront", FourCC("oMvF")},
    {"MoveToBack", FourCC("oMvB")},
    {"UpOneLevel", FourCC("oUOL")},
    {"DownOneLevel", FourCC("oDOL")},
    {"Group", FourCC("oGrp")},
    {"UnGroup", FourCC("oUng")},
    {"Connect", FourCC("oCon")},
    {"Disconnect", FourCC("oDis")},
    {"DuplicateOnMatrix", FourCC("oDMx")},
    {"DuplicateMany", FourCC("oDMy")},
    {"IncrementVarName", FourCC("oIVN")},
    {"ShowFormat", FourCC("oSFt")},
    {"ShowResource", FourCC("oSRs")},
    {"ShowName", FourCC("oSNm")},
    {"ObjectMethod", FourCC("oMet")},
    {"ClearObjectMethod", FourCC("oClM")},
    {"ClearTemplates", FourCC("oClT")},
    {"MethodGotoDefinition", FourCC("mGTD")},
    {"MethodSearchReferences", FourCC("mSRF")},
    {"MethodSearchCallers", FourCC("mSCA")},
    {"MethodGotoLine", FourCC("mGLD")},
    {"MethodComment", FourCC("mCMT")},
    {"MethodSwap", FourCC("mSWP")},
    {"MethodSelectBlock", FourCC("mSEB")},
    {"MethodStartOfBlock", FourCC("mSOB")},
    {"MethodEndOfBlock", FourCC("mEOB")},
    {"MethodMoveUp", FourCC("mLUP")},
    {"MethodMoveDown", FourCC("mLDO")},
    {"MethodNextError", FourCC("mNXT")},
    {"MethodPreviousError", FourCC("mPRV")},
    {"MethodViewLists", FourCC("mVLS")},
    {"MethodViewLineNumbers", FourCC("mVLN")},
    {"MethodViewWhiteSpaces", FourCC("mVIN")},
    {"MethodViewBiggerFont", FourCC("mBFN")},
    {"MethodViewSmallerFont", FourCC("mSFN")},
    {"MethodSaveAsTemplate", FourCC("mSAT")},
    {"MethodImportMethod", FourCC("mIMP")},
    {"MethodExportMethod", FourCC("mEXP")},
    {"MethodProperties", FourCC("mPRP")},
    {"MethodBookmarksToggle", FourCC("mBMT")},
    {"MethodBookmarksRemoveAll", FourCC("mBRA")},
    {"MethodBookmarksGotoNext", FourCC("mNBM")},
    {"MethodBookmarksGotoPrevious", FourCC("mPBM")},
    {"MethodCaseUpperCase", FourCC("mUPC")},
    {"MethodCaseLowerCase", FourCC("mLWC")},
    {"MethodCasecamelCase", FourCC("mcMC")},
    {"MethodCaseCamelCase", FourCC("mCMC")},
    {"MethodFoldSelection", FourCC("mFLD")},
    {"MethodUnfoldSelection", FourCC("mUFL")},
    {"MethodFoldAll", FourCC("mFAL")},
    {"MethodUnfoldAll", FourCC("mUFA")},
    {"MethodFoldCurrentLevel", FourCC("mFCL")},
    {"MethodUnfoldCurrentLevel", FourCC("mUFC")},
    {"QuickReport", FourCC("RPRT")},
    {"Labels", FourCC("LBLS")},
    {"Charts", FourCC("CHRT")},
    {"MinimizeWindow", FourCC("WMIN")},
    {"MinimizeAllWindow", FourCC("WMIA")},
    {"BringAllToFront", FourCC("WBAF")},
    {"ArrangeInFront", FourCC("WAIF")},
    {"ToggleTabBar", FourCC("ToTa")},
    {"NextTab", FourCC("NeTa")},
    {"PreviousTab", FourCC("PrTa")},
    {"MergeAllWindows", FourCC("MeTa")},
    {"SecurityCenter", FourCC("DATT")},
    {"OnlineHelp", FourCC("ODOC")},
    {"WelcomeWizard", FourCC("WELC")},
    {"About", FourCC("fDAb")},
    {"OpenMonitor", FourCC("OpMo")},
    {"RegisterCurrentDatabaseAsService", FourCC("SReg")},
    {"UnregisterCurrentDatabase", FourCC("SUnr")},
    {"UnregisterAllServerServices", FourCC("SUna")},
    {"ExportToProject", FourCC("EXPJ")},
    {"ExportStructureFile", FourCC("EXPS")},
    {nullptr, 0},
};

// Accepts exactly one letter from a to z; accented letters and bracketed key names such as "[F5]"
// do not qualify.
bool IsLowerAsciiLetter(const VString& inLetter)
{
    return inLetter.GetLength() == 1 && inLetter[0] >= u'a' && inLetter[0] <= u'z';
}

// "k" becomes "K", while "K", "7" and "[F5]" come back unchanged.
VString UpperedLetter(const VString& inLetter)
{
    if (!IsLowerAsciiLetter(inLetter))
        return inLetter;
    VString upper;
    upper.AppendUniChar(UniChar(inLetter[0] - u'a' + u'A'));
    return upper;
}

// Case is ignored, so "YES" and "True" count as true; other text, such as "on", is false.
bool ReadBoolAttribute(const VString& inText)
{
    std::string t = inText.ToStdString();
    for (char& c : t)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return t == "true" || t == "1" || t == "yes";
}

// Reads the "shortcut" elements of the root "shortcut_list" in document order.
class ShortcutsHandler : public VXMLEventHandler {
public:
    // The flags start as false, so a modifier attribute that the file leaves out means that the
    // key is not held.
    struct Row {
        VString fName;
        VString fLetter;
        bool fShift = false, fAlt = false, fControl = false, fCommand = false;
    };

    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        // Counted for ignored elements too, because EndElement lowers the depth for each closing
        // tag; skipping one here would shift the levels of the elements after it.
        ++fDepth;
        if (fDepth == 1) {
            // The root decides for the whole file: under another root name no row is collected,
            // and ApplyShortcutsFile rejects the file.
            fRootOK = inName == "shortcut_list";
            return;
        }
        // Only direct children of the root count. A "shortcut" nested deeper, inside some grouping
        // element, is passed over.
        if (fDepth != 2 || !fRootOK || inName != "shortcut")
            return;
        Row row;
        // Attributes with other names are ignored, so they do not make a file invalid.
        for (const auto& [key, value] : inAttributes) {
            if (key == "name")
                row.fName = value;
            else if (key == "letter")
                row.fLetter = value;
            else if (key == "shift")
                row.fShift = ReadBoolAttribute(value);
            else if (key == "alt")
                row.fAlt = ReadBoolAttribute(value);
            else if (key == "control")
                row.fControl = ReadBoolAttribute(value);
            else if (key == "command")
                row.fCommand = ReadBoolAttribute(value);
        }
        // Rows without a name or letter are kept here; ApplyShortcutsFile and _SetShortcut drop
        // them later.
        fRows.push_back(row);
    }
    void EndElement(const VString&) override { --fDepth; }

    std::vector<Row> fRows;
    bool fRootOK = false;

private:
    int fDepth = 0;
};

// The decimal number that follows a prefix ("RecentLocalDB3" carries 3).
int32_t NumberAfter(const VString& inText, VIndex inPrefixLength)
{
    // 64 bits wide, so that n * 10 + 9 cannot overflow before the limit is tested: n is at most
    // INT32_MAX when a round begins. "RecentLocalDB12" goes from 1 to 12, "GotoPage3x" stops at 3,
    // and "Settings" with no digits gives 0. A larger number is clamped to INT32_MAX.
    int64_t n = 0;
    for (VIndex i = inPrefixLength; i < inText.GetLength(); ++i) {
        UniChar c = inText[i];
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c - u'0');
        if (n > INT32_MAX)
            return INT32_MAX;
    }
    return int32_t(n);
}

}  // namespace appcmd_detail

// The array has no separate length: its last row has a null identifier, and a loop over it must
// stop there.
const sCommandDef* GetAppCommandTable()
{
    return appcmd_detail::kCommandTable;
}

// Starts over from the table, so shortcuts set earlier are lost and have to be applied again. Of
// two rows with the same code the later one sets the identifier: "Open" and "OpenDatabase" share
// "OPEN", and the entry ends up as "OpenDatabase".
void VAppCommandMap::_InitCommands()
{
    fMap.clear();
    for (const sCommandDef* def = appcmd_detail::kCommandTable; def->fIdentifier != nullptr; ++def)
        _CreateCommand(def->fCode, VString(def->fIdentifier), VString(), kAppModifier_None);
}

void VAppCommandMap::_CreateCommand(OsType inCode, const VString& inIdentifier, const VString& inLetter,
                                    uint16_t inModifiers)
{
    // Creates the entry, or reuses the one already stored under this code.
    VAppCommand& entry = fMap[inCode];
    entry.fCommandID = inIdentifier;
    entry.fTitle.Clear();
    entry.fMenuItemID = 0;
    // Without a letter the shortcut fields stay as they are; for the entries made by _InitCommands
    // that means no shortcut.
    if (inLetter.IsEmpty())
        return;
    // With the Command modifier, "k" is stored as "K" with Command, and "K" as "K" with Command
    // and Shift.
    if (appcmd_detail::IsLowerAsciiLetter(inLetter)) {
        entry.fShortcut = appcmd_detail::UpperedLetter(inLetter);
        entry.fModifiers = inModifiers;
    } else {
        // An upper-case letter means the Shift key.
        entry.fShortcut = inLetter;
        entry.fModifiers = uint16_t(inModifiers | kAppModifier_Shift);
    }
}

// Here the case of the letter says nothing about Shift, unlike in _CreateCommand: the modifiers
// are stored as given. An empty letter removes the shortcut, which ReloadShortcuts uses.
void VAppCommandMap::_SetShortcut(const VString& inIdentifier, const VString& inLetter, uint16_t inModifiers)
{
    OsType code = _FindCommandByCommandID(inIdentifier);
    // An unknown identifier is ignored, so a file naming a command that does not exist has no
    // effect. It also means that the lookup below finds an existing entry and does not insert one.
    if (code == 0)
        return;
    VAppCommand& entry = fMap[code];
    entry.fShortcut = appcmd_detail::UpperedLetter(inLetter);
    entry.fModifiers = inModifiers;
}

// Returns false when the file is missing, cannot be read or parsed, or has the wrong root.
// Shortcuts change only after the whole file has been parsed, so a broken file does not leave half
// of its rows applied.
bool VAppCommandMap::ApplyShortcutsFile(const VFilePath& inFile)
{
    VFile file(inFile);
    if (!file.Exists())
        return false;
    VMemoryBuffer<> content;
    if (file.GetContent(content) != VE_OK)
        return false;
    appcmd_detail::ShortcutsHandler handler;
    if (VXMLReader::Parse(content.GetDataPtr(), content.GetDataSize(), handler) != VE_OK || !handler.fRootOK)
        return false;
    for (const auto& row : handler.fRows) {
        // A row without a letter leaves the command's present shortcut alone; it does not remove
        // it.
        if (row.fLetter.IsEmpty())
            continue;
        VString letter = row.fLetter;
        bool single = row.fLetter.GetLength() == 1;
        // Key names longer than one character are stored in brackets, which sets them apart from
        // plain letters: "F5" becomes "[F5]".
        if (!single) {
            letter = VString("[");
            letter.AppendString(row.fLetter);
            letter.AppendUniChar(u']');
        }
        uint16_t modifiers = kAppModifier_None;
        // A single character gets Command even if the file says command="false", while a named key
        // gets it only on request. So letter "k" with shift gives "K" with Command and Shift, and
        // "F5" alone gives "[F5]" without modifiers.
        if (single || row.fCommand)
            modifiers |= kAppModifier_Command;
        if (row.fShift)
            modifiers |= kAppModifier_Shift;
        if (row.fAlt)
            modifiers |= kAppModifier_Option;
        if (row.fControl)
            modifiers |= kAppModifier_Control;
        // Rows are applied in file order, so for a name that occurs twice the last row with a
        // letter wins.
        _SetShortcut(row.fName, letter, modifiers);
    }
    return true;
}

// Works on top of the shortcuts already in the map: a command that the file does not mention keeps
// what it has.
void VAppCommandMap::_InitShortCuts()
{
    // The user's file replaces the default one entirely, even when it
    // cannot be parsed.
    if (!fUserShortcuts.GetPath().IsEmpty() && VFile(fUserShortcuts).Exists()) {
        (void)ApplyShortcutsFile(fUserShortcuts);
        return;
    }
    if (!fDefaultShortcuts.GetPath().IsEmpty())
        (void)ApplyShortcutsFile(fDefaultShortcuts);
}

void VAppCommandMap::ReloadShortcuts()
{
    // The shortcuts are cleared first, or a command whose row was taken out of the file would keep
    // its old one. _SetShortcut changes the map during this loop, but it neither adds nor removes
    // entries, so the iteration stays valid.
    for (auto& [code, entry] : fMap)
        _SetShortcut(entry.fCommandID, VString(), kAppModifier_None);
    _InitShortCuts();
}

// Searches the map entry by entry, because it is keyed by code and not by identifier.
OsType VAppCommandMap::_FindCommandByCommandID(const VString& inIdentifier) const
{
    for (const auto& [code, entry] : fMap)
        if (entry.fCommandID.EqualToStringRaw(inIdentifier))
            return code;
    return 0;
}

OsType VAppCommandMap::_FindCommandByMenu(int32_t inMenuItemID) const
{
    // Zero is what _CreateCommand stores for "no menu item", so without this test a 0 would match
    // the first such command.
    if (inMenuItemID == 0)
        return 0;
    for (const auto& [code, entry] : fMap)
        if (entry.fMenuItemID == inMenuItemID)
            return code;
    return 0;
}

// Uses find rather than [], which would add an empty entry for an unknown code. The result is null
// in that case.
const VAppCommand* VAppCommandMap::GetCommand(OsType inCode) const
{
    auto it = fMap.find(inCode);
    return it == fMap.end() ? nullptr : &it->second;
}

// Changes made through the pointer go straight into the map. It becomes invalid when _InitCommands
// clears the map.
VAppCommand* VAppCommandMap::GetCommand(OsType inCode)
{
    auto it = fMap.find(inCode);
    return it == fMap.end() ? nullptr : &it->second;
}

// The identifier in the context comes first, then the menu item number, then the identifier read
// as a prefix with a number. "RecentLocalDB2" is not in the table, so if no command has the menu
// item, the last step gives "OpRt" with outParam1 2. The first two steps leave both parameters at
// 0.
OsType VAppCommandMap::Get8ZCommandFromMenuCommand(int32_t inMenuItemID, const VValueBag* inContext,
                                                   int16_t& outParam1, int32_t& outParam2) const
{
    outParam1 = 0;
    outParam2 = 0;
    VString commandID;
    if (inContext != nullptr && inContext->GetString(VValueBag::StKey("__command_ID__"), commandID)) {
        OsType code = _FindCommandByCommandID(commandID);
        if (code != 0)
            return code;
    }
    OsType code = _FindCommandByMenu(inMenuItemID);
    if (code != 0)
        return code;
    return Get8ZCommandFromCommandID(commandID, outParam1, outParam2);
}

VAppCommandMap::PluginCommandFinder VAppCommandMap::DefaultPluginCommandFinder() { return &FindPluginCommandByName; }

OsType VAppCommandMap::Get8ZCommandFromCommandID(const VString& inCommandID, int16_t& outParam1,
                                                 int32_t& outParam2) const
{
    outParam1 = 0;
    outParam2 = 0;
    struct PrefixRow {
        const char* fPrefix;
        OsType fCode;
        int32_t fParam2;
    };
    // The first matching row wins, so a prefix that is itself the beginning of another would have
    // to come after the longer one.
    static const PrefixRow kRows[] = {
        {"RecentLocalDB", FourCC("OpRt"), 0},  {"RecentRemoteDB", FourCC("OpRt"), 0},
        {"Settings", FourCC("DBST"), 0},       {"GotoPage", FourCC("foGP"), 0},
        {"SelectRecentTable", FourCC("oFRM"), 1}, {"SelectWindow", FourCC("WSEL"), 0},
        {"Macro", FourCC("mEXM"), 0},          {"ExtraHelpFiles", FourCC("HELP"), 0},
    };
    // A plug-in's tool window: the command named after the prefix.
    const VString tools("ExtraTools_");
    // Without a finder the identifier falls through to the rows, none of which begins like it, and
    // the result is 0.
    if (inCommandID.BeginsWith(tools, true) && fPluginCommandFinder != nullptr) {
        VString name = inCommandID;
        name.Remove(1, tools.GetLength());
        const int32_t command = fPluginCommandFinder(name);
        // The command number has to fit the 16-bit parameter. Zero, a negative number or one above
        // 32767 is refused rather than cut down to a different command.
        if (command <= 0 || command > INT16_MAX)
            return 0;
        outParam1 = int16_t(command);
        return FourCC("OpTl");
    }
    for (const PrefixRow& row : kRows) {
        VString prefix(row.fPrefix);
        if (!inCommandID.BeginsWith(prefix, true))
            continue;
        // Choosing a recent table needs an open host database; without one the item maps to no
        // command.
        if (row.fCode == FourCC("oFRM") && !fHasHostDatabase)
            return 0;
        int32_t number = appcmd_detail::NumberAfter(inCommandID, prefix.GetLength());
        // Remote databases are numbered after the local ones, so that a single parameter covers
        // both lists. With 3 local entries, "RecentRemoteDB2" gives 5. Without fRecent the number
        // stays 2.
        if (prefix == "RecentRemoteDB" && fRecent != nullptr)
            number += fRecent->GetLocalRecentCount();
        outParam1 = int16_t(number);
        outParam2 = row.fParam2;
        return row.fCode;
    }
    return 0;
}

}  // namespace ovak
