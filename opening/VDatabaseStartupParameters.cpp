// The start-up parameters: plain fields with retained files, their saved
// form as the attributes of a "database_shortcut" element, and shortcut
// files holding that element.
#include "opening/VDatabaseStartupParameters.h"

#include <cctype>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VPercentDecoding.h"
#include "platform/core/VURL.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

namespace startupparams_detail {

using Key = VValueBag::StKey;

// File URLs: "file://" and the path with the bytes that are not plain
// path characters percent-encoded.
VString FileToURL(const VFile& inFile)
{
    return VString(("file://" + vPercentEncode(inFile.GetPath().GetPath().ToStdString(), "/")).c_str());
}

// A file from a file URL or an absolute path (whose escapes are decoded
// too); null for anything else, and for escapes that would give a NUL.
VFile* RetainFileFromURL(const VString& inText)
{
    // The first character decides the form: "/data/my%20base" is decoded directly to "/data/my
    // base", and anything else must parse as a file URL. An empty text takes the URL branch.
    const std::string text = inText.ToStdString();
    std::string path;
    if (!text.empty() && text[0] == '/') {
        if (!vPercentDecode(text, path, false))
            return nullptr;
    } else if (!VURL(text, true).GetFilePath(path)) {
        return nullptr;
    }
    // The caller owns the one reference of the new file. Whether the file exists is not checked
    // here.
    return new VFile(VFilePath(VString(path.c_str())));
}

// A missing attribute and an empty one give the same empty text; callers that must tell them apart
// ask AttributeExists.
VString GetText(const VValueBag& inBag, const char* inName)
{
    VString text;
    if (!inBag.GetString(Key(inName), text))
        text.Clear();
    return text;
}

// The comparison is exact and in lower case. Any other text, such as "yes", falls through to
// GetBool, and the default stands when that gives nothing.
bool GetFlag(const VValueBag& inBag, const char* inName, bool inDefault)
{
    // Attributes read from XML are texts; those set in memory are booleans.
    VString text;
    if (inBag.GetString(Key(inName), text)) {
        std::string t = text.ToStdString();
        if (t == "true" || t == "1")
            return true;
        if (t == "false" || t == "0")
            return false;
    }
    bool value = inDefault;
    return inBag.GetBool(Key(inName), value) ? value : inDefault;
}

// The typed value is tried first, then the text form.
int32_t GetNumber(const VValueBag& inBag, const char* inName, int32_t inDefault)
{
    int32_t value = inDefault;
    if (inBag.GetLong(Key(inName), value))
        return value;
    VString text;
    if (!inBag.GetString(Key(inName), text))
        return inDefault;
    // std::stol throws on a text without leading digits and on a number too large for a long; both
    // give the default, so a damaged attribute cannot stop the loading. It stops at the first
    // character that is not a digit, so "12x" would convert to 12.
    try {
        return int32_t(std::stol(text.ToStdString()));
    } catch (...) {
        return inDefault;
    }
}

// Null both when the attribute is missing and when its text is not a usable file location.
// AdoptRef takes over the reference made by RetainFileFromURL without adding another.
VRefPtr<VFile> GetFile(const VValueBag& inBag, const char* inName)
{
    VString text;
    if (!inBag.GetString(Key(inName), text))
        return VRefPtr<VFile>();
    return AdoptRef(RetainFileFromURL(text));
}

}  // namespace startupparams_detail

VDatabaseStartupParameters::~VDatabaseStartupParameters() = default;

// The bag stays owned by these parameters; the caller gets a borrowed pointer and must retain it
// to keep it longer.
VValueBag* VDatabaseStartupParameters::GetExtraBag()
{
    if (!fExtraBag)
        fExtraBag = AdoptRef(new VValueBag());
    return fExtraBag.Get();
}

void VDatabaseStartupParameters::SetStructureFileToOpen(VFile* inFile, bool inCreate)
{
    // The temporary retains the new file before the assignment releases the old one, so passing
    // the file already held is harmless. The caller keeps its own reference.
    fStructureFile = VRefPtr<VFile>(inFile);
    fCreateStructure = inCreate;
}

void VDatabaseStartupParameters::SetDataFileToOpen(VFile* inFile, bool inCreate)
{
    fDataFile = VRefPtr<VFile>(inFile);
    fCreateData = inCreate;
}

// A structure file set earlier is not cleared, but a non-empty server name takes precedence over
// it in CloneForRestart and SaveToBag.
void VDatabaseStartupParameters::SetServerToConnect(const VString& inName, const VString& inAddress,
                                                    const VString* inResolved)
{
    fServerName = inName;
    fServerAddress = inAddress;
    // Without a resolved address the field is emptied, so that one belonging to an earlier server
    // cannot remain.
    fResolvedAddress = inResolved != nullptr ? *inResolved : VString();
}

void VDatabaseStartupParameters::SetLoginUser(const VString& inUser, const VString& inPassword,
                                              const VString& inDigest)
{
    fUserName = inUser;
    fPassword = inPassword;
    fPasswordDigest = inDigest;
}

// The server name is tested first, so a copy describes either a server or local files, never both.
VDatabaseStartupParameters* VDatabaseStartupParameters::CloneForRestart() const
{
    if (fServerName.IsEmpty() && !fStructureFile)
        return nullptr;
    auto* copy = new VDatabaseStartupParameters();
    if (!fServerName.IsEmpty()) {
        // An empty resolved address is passed as null, the form SetServerToConnect expects for
        // none.
        copy->SetServerToConnect(fServerName, fServerAddress, fResolvedAddress.IsEmpty() ? nullptr : &fResolvedAddress);
    } else {
        // Both creation flags are forced to false: the restart is to reopen existing files, and a
        // copied flag would ask for their creation again.
        copy->SetStructureFileToOpen(fStructureFile.Get(), false);
        copy->SetDataFileToOpen(fDataFile.Get(), false);
        copy->SetStructureOpeningMode(fOpeningMode);
        copy->SetDataKeyFile(fDataKeyFile.Get());
    }
    // The plain password travels too, since the copy stays in memory; SaveToBag leaves it out.
    copy->SetLoginUser(fUserName, fPassword, fPasswordDigest);
    return copy;
}

// Most attributes are written only when they differ from a default, which keeps a shortcut short.
// The bag is not emptied first, so attributes it already holds under other names remain. With
// neither a server nor a structure file, only the common attributes can appear.
void VDatabaseStartupParameters::SaveToBag(VValueBag& ioBag) const
{
    using namespace startupparams_detail;
    bool remote = !fServerName.IsEmpty();
    if (remote)
        (void)ioBag.SetBool(Key("is_remote"), true);
    if (!fUserName.IsEmpty()) {
        (void)ioBag.SetString(Key("user_name"), fUserName);
        // The digest is written only together with a user name; a digest alone is not saved.
        if (!fPasswordDigest.IsEmpty())
            (void)ioBag.SetString(Key("md5_password"), fPasswordDigest);
    }
    if (fOpeningMode != 0)
        (void)ioBag.SetLong(Key("structure_opening_mode"), fOpeningMode);
    // Reopening the design windows is the default, so only a refusal is written; LoadFromBag reads
    // a missing attribute as true.
    if (!fReopenDesignWindows)
        (void)ioBag.SetBool(Key("reopen_design_windows"), false);
    // The two branches exclude each other, so a saved remote connection never carries local file
    // attributes.
    if (remote) {
        (void)ioBag.SetString(Key("server_database_name"), fServerName);
        if (!fServerAddress.IsEmpty())
            (void)ioBag.SetString(Key("server_path"), fServerAddress);
        if (!fCacheFolderName.IsEmpty())
            (void)ioBag.SetString(Key("cache_folder_name"), fCacheFolderName);
        if (fOpenLoginDialog)
            (void)ioBag.SetBool(Key("open_login_dialog"), true);
        if (fClearCacheFolder)
            (void)ioBag.SetBool(Key("clear_cache_folder"), true);
    } else if (fStructureFile) {
        if (fDataOpeningMode != 1)
            (void)ioBag.SetLong(Key("data_opening_mode"), fDataOpeningMode);
        if (fCreateStructure)
            (void)ioBag.SetBool(Key("create_structure_file"), true);
        if (fOpenTools)
            (void)ioBag.SetBool(Key("open_tools"), true);
        (void)ioBag.SetString(Key("structure_file"), FileToURL(*fStructureFile));
        if (fCreateData)
            (void)ioBag.SetBool(Key("create_data_file"), true);
        if (fDataFile)
            (void)ioBag.SetString(Key("data_file"), FileToURL(*fDataFile));
        if (fSkipOnStartup)
            (void)ioBag.SetBool(Key("skip_onstartup_method"), true);
        if (fStructureConversionMode != 0)
            (void)ioBag.SetLong(Key("structure_conversion_mode"), fStructureConversionMode);
        if (fDataConversionMode != 0)
            (void)ioBag.SetLong(Key("data_conversion_mode"), fDataConversionMode);
        if (fDefinitionImportFile)
            (void)ioBag.SetString(Key("definition_import_file"), FileToURL(*fDefinitionImportFile));
        if (fResourcesImportFile)
            (void)ioBag.SetString(Key("resources_import_file"), FileToURL(*fResourcesImportFile));
        if (fAllowMoreRecentData)
            (void)ioBag.SetBool(Key("allowed_to_open_one_version_more_recent_data"), true);
        if (fOpenPrimaryKeyAssistant)
            (void)ioBag.SetBool(Key("open_primary_key_assistant"), true);
        if (fExplorerGroupsFile)
            (void)ioBag.SetString(Key("explorer_groups_file"), FileToURL(*fExplorerGroupsFile));
        if (!fUserParam.IsEmpty())
            (void)ioBag.SetString(Key("user_param"), fUserParam);
        // Mode 0 is written as false, and LoadFromBag turns that false back into 0.
        if (fUseJournalFile == 0)
            (void)ioBag.SetBool(Key("use_journal_file"), false);
        if (fDataless)
            (void)ioBag.SetBool(Key("dataless"), true);
    }
}

// Resets the connection, login and file fields before reading, then fills the common attributes
// and either the server's or the local ones.
void VDatabaseStartupParameters::LoadFromBag(const VValueBag& inBag)
{
    using namespace startupparams_detail;
    fServerAddress.Clear();
    fResolvedAddress.Clear();
    // Emptying the server name matters for a local bag: IsRemote depends on this field alone, so a
    // name left from earlier use would turn the local database into a server connection.
    fServerName.Clear();
    fPasswordDigest.Clear();
    fPassword.Clear();
    fUserName.Clear();
    // The files are dropped before the early return for servers; otherwise the structure and data
    // files of a previous load would survive next to the new server name.
    fStructureFile = nullptr;
    fDataFile = nullptr;
    fDefinitionImportFile = nullptr;
    fResourcesImportFile = nullptr;
    fExplorerGroupsFile = nullptr;
    fOpeningMode = 0;
    fDataOpeningMode = 1;
    fCreateStructure = fCreateData = fSkipOnStartup = fOpenLoginDialog = fClearCacheFolder = false;
    fOpenTools = fAllowMoreRecentData = fOpenPrimaryKeyAssistant = false;
    fStructureConversionMode = fDataConversionMode = 0;
    fDatabaseKind = 0;

    bool remote = GetFlag(inBag, "is_remote", false);
    fUserName = GetText(inBag, "user_name");
    fPassword = GetText(inBag, "password");
    fPasswordDigest = GetText(inBag, "md5_password");
    fOpeningMode = GetNumber(inBag, "structure_opening_mode", 0);
    fReopenDesignWindows = GetFlag(inBag, "reopen_design_windows", true);
    fUserParam = GetText(inBag, "user_param");
    if (remote) {
        fServerName = GetText(inBag, "server_database_name");
        fServerAddress = GetText(inBag, "server_path");
        fCacheFolderName = GetText(inBag, "cache_folder_name");
        fOpenLoginDialog = GetFlag(inBag, "open_login_dialog", false);
        fClearCacheFolder = GetFlag(inBag, "clear_cache_folder", false);
        // A server connection ends here, so the structure and data files stay null even when the
        // bag names some.
        return;
    }
    fDataOpeningMode = GetNumber(inBag, "data_opening_mode", 0);
    fCreateStructure = GetFlag(inBag, "create_structure_file", false);
    fOpenTools = GetFlag(inBag, "open_tools", false);
    // The presence of the attribute decides, not its validity: a "structure_file" that cannot be
    // turned into a file gives null, and "project_file" is not tried.
    fStructureFile = inBag.AttributeExists(Key("structure_file")) ? GetFile(inBag, "structure_file")
                                                                  : GetFile(inBag, "project_file");
    fCreateData = GetFlag(inBag, "create_data_file", false);
    fDataFile = GetFile(inBag, "data_file");
    fSkipOnStartup = GetFlag(inBag, "skip_onstartup_method", false);
    fStructureConversionMode = GetNumber(inBag, "structure_conversion_mode", 0);
    fDataConversionMode = GetNumber(inBag, "data_conversion_mode", 0);
    fDefinitionImportFile = GetFile(inBag, "definition_import_file");
    fResourcesImportFile = GetFile(inBag, "resources_import_file");
    fExplorerGroupsFile = GetFile(inBag, "explorer_groups_file");
    fAllowMoreRecentData = GetFlag(inBag, "allowed_to_open_one_version_more_recent_data", false);
    fOpenPrimaryKeyAssistant = GetFlag(inBag, "open_primary_key_assistant", false);
    fDataless = GetFlag(inBag, "dataless", false);
    // The attribute has only two states while the field has three values: true becomes 2 and false
    // becomes 0.
    if (inBag.AttributeExists(Key("use_journal_file")))
        fUseJournalFile = GetFlag(inBag, "use_journal_file", true) ? 2 : 0;
}

// Replaces the three login fields and nothing else.
bool VDatabaseStartupParameters::SetLoginUser(const VValueBag* inBag)
{
    using namespace startupparams_detail;
    if (inBag == nullptr)
        return false;
    VString user = GetText(*inBag, "user_name");
    VString digest = GetText(*inBag, "md5_password");
    // Either a user name or a digest is enough. A bag holding only a plain password is refused and
    // the current login kept.
    if (user.IsEmpty() && digest.IsEmpty())
        return false;
    SetLoginUser(user, GetText(*inBag, "password"), digest);
    return true;
}

// The content is read into a separate bag and checked in full before LoadFromBag touches a field,
// because LoadFromBag begins by clearing them.
bool VDatabaseStartupParameters::LoadFromFile(const VFile* inFile)
{
    if (inFile == nullptr || !inFile->Exists())
        return false;
    // Errors raised while reading and parsing are dropped below, so a bad shortcut shows only as a
    // false result and leaves nothing for a later error check to find.
    StErrorMark errorMark;
    VMemoryBuffer<> content;
    bool ok = inFile->GetContent(content) == VE_OK;
    auto bag = AdoptRef(new VValueBag());
    VString root;
    // Parsing is skipped when the reading failed. Well-formed XML with another root element is
    // refused as well.
    ok = ok && bag->LoadFromXML(content.GetDataPtr(), content.GetDataSize(), &root) == VE_OK &&
         root.ToStdString() == "database_shortcut";
    errorMark.Drop();
    if (ok)
        LoadFromBag(*bag);
    return ok;
}

VError VDatabaseStartupParameters::SaveToFile(const VFile& inFile) const
{
    auto bag = AdoptRef(new VValueBag());
    SaveToBag(*bag);
    std::string xml;
    // The root name must stay the same as the one LoadFromFile compares, or saved shortcuts could
    // not be read back.
    bag->DumpXML(xml, VString("database_shortcut"));
    // The cast is needed to write through a file received as const.
    VFile& file = const_cast<VFile&>(inFile);
    // A shortcut may carry a login (a user name and a password digest):
    // only its owner reads it.
    return file.SetContent(xml.data(), VSize(xml.size()), true, FCR_Private);
}

// A non-null result does not prove that the content was read. A file that exists but cannot be
// parsed gives parameters with their initial values: no server name and no structure file, for
// which CloneForRestart returns null.
VDatabaseStartupParameters* VDatabaseStartupParameters::CreateFromFile(const VFile* inFile)
{
    if (inFile == nullptr || !inFile->Exists())
        return nullptr;
    auto* params = new VDatabaseStartupParameters();
    (void)params->LoadFromFile(inFile);
    return params;
}

VDatabaseStartupParameters* VDatabaseStartupParameters::CreateFromFile(const VFolder& inFolder, const VString& inName)
{
    // The file object lives only for this call, which is enough because the other overload keeps
    // no pointer to it.
    VFile file(inFolder, inName);
    return CreateFromFile(&file);
}

// The structure file is looked at first here, while CloneForRestart and SaveToBag look at the
// server name first; the orders agree as long as only one of the two is set. With neither, the
// name is empty.
void VDatabaseStartupParameters::GetDatabaseName(VString& outName) const
{
    if (fStructureFile)
        fStructureFile->GetName(outName);
    else
        outName = fServerName;
}

}  // namespace ovak
