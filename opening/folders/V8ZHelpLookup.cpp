// Help lookup: the database's own help file and the command documentation.
#include "opening/folders/detail/V8ZHelpLookup.h"

#include <mutex>

#include "prefs/V8ZPrefsKeys.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/folders/V8ZFolders.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/mac/ShellServices.h"
#include "platform/core/VURL.h"

namespace ovak {

namespace {

std::mutex sHostMutex;
VString& sHost()
{
    static VString host("https://doc.8z.invalid");
    return host;
}

VString help_Localized(const VString& inText, const V8ZLocalizationManager* inLocalization)
{
    if (!inText.BeginsWith(VString(":xliff:"), true))
        return inText;
    // A key that cannot be localized is no address or folder.
    VString out;
    if (inLocalization == nullptr || !inLocalization->LocalizeString(inText, nullptr, nullptr, out))
        return VString();
    return out;
}

VString help_Setting(const VPreferences* inPreferences, const StBagKeyWithDefault<VString, VString>& inKey)
{
    if (inPreferences == nullptr)
        return inKey.GetDefault();
    return inPreferences->GetValue(inKey);
}

}  // namespace

void SetDocumentationHost(const VString& inHost)
{
    std::lock_guard<std::mutex> lock(sHostMutex);
    sHost() = inHost;
}

VString GetDocumentationHost()
{
    std::lock_guard<std::mutex> lock(sHostMutex);
    return sHost();
}

VFile* RetainFileWithExtension(const VFilePath& inPath, const VString& inExtension)
{
    if (!inPath.IsFile())
        return nullptr;
    VFilePath path(inPath);
    path.SetExtension(inExtension);
    auto* file = new VFile(path);
    if (!file->Exists()) {
        file->Release();
        return nullptr;
    }
    return file;
}

bool DatabaseFolderHlpLookup(const VFilePath& inPath, int32_t, const VString& inTopic, std::vector<VHelpItem>& ioItems)
{
    for (const char* extension : {"html", "htm"}) {
        VRefPtr<VFile> file = AdoptRef(RetainFileWithExtension(inPath, VString(extension)));
        if (!file)
            continue;
        VHelpItem item;
        item.fKind = eHelpKind_File;
        item.fFileType = eHelpFile_HTML;   // found by an HTML extension
        item.fTopic = inTopic;
        item.fFile = file->GetPath();
        ioItems.push_back(item);
        return true;
    }
    return false;
}

bool TryToGetHelp(const St8ZFolderDatabase* inDatabase, int32_t inTopicNumber)
{
    if (inDatabase == nullptr || !inDatabase->fStructureFile)
        return false;
    const VFilePath& structure = inDatabase->fStructureFile->GetPath();
    std::vector<VHelpItem> items;
    if (!DatabaseFolderHlpLookup(structure, eHelpKind_File, VString(), items)) {
        VFilePath folder;
        VString name;
        if (!structure.GetFolder(folder))
            return false;
        structure.GetName(name);
        folder.ToSubFolder(VString("Resources"));
        folder.ToSubFile(name);
        if (!DatabaseFolderHlpLookup(folder, eHelpKind_File, VString(), items))
            return false;
    }
    const VHelpItem& item = items.front();
    if (item.fKind == eHelpKind_File && VFile(item.fFile).Exists()) {
        if (item.fFileType == eHelpFile_Document) {
            (void)DoOpenFileInBrowser(item.fFile, nullptr);
        } else if (item.fFileType == eHelpFile_HTML) {
            VString url(VURL::FromFilePath(item.fFile.GetPath().ToStdString()).GetAbsoluteURL(true));
            url.AppendUniChar('#').AppendLong(inTopicNumber);
            (void)DoOpenURL(url, false, nullptr);
        }
    }
    return true;
}

void OpenCommandDocumentation_Web(const VString& inPage, const VPreferences* inApplicationPreferences,
                                  const V8ZLocalizationManager* inLocalization)
{
    VString base = help_Localized(help_Setting(inApplicationPreferences, Prefs8Z::Documentation::url), inLocalization);
    if (base.IsEmpty() && inLocalization != nullptr)
        (void)inLocalization->LocalizeStrSharpCode(875, 1, base);
    if (base.IsEmpty()) {
        base = GetDocumentationHost();
        base.AppendCString("/8Zv12/Help/Command/en/");
    }
    if (base[base.GetLength() - 1] != '/')
        base.AppendUniChar('/');
    base.AppendString(inPage);
    (void)DoOpenURL(base, false, nullptr);
}

void OpenCommandDocumentationURL(int32_t inCommandNumber, const VPreferences* inApplicationPreferences,
                                 const V8ZLocalizationManager* inLocalization)
{
    VString page("page");
    page.AppendLong(inCommandNumber).AppendCString(".html");
    const VString source = help_Setting(inApplicationPreferences, Prefs8Z::Documentation::source);
    if (source.EqualToStringRaw(VString("url"))) {
        OpenCommandDocumentation_Web(page, inApplicationPreferences, inLocalization);
        return;
    }
    VString local = help_Setting(inApplicationPreferences, Prefs8Z::Documentation::local_path);
    if (local.IsEmpty())
        local = VString(":xliff:AppCommonLocalDoc");
    local = help_Localized(local, inLocalization);
    VFilePath folder;
    if (local.BeginsWith(VString("./"), true)) {
        VRefPtr<VFolder> application = AdoptRef(Retain8ZFolder(eFolder_ApplicationParent, false, nullptr));
        VString relative(local);
        relative.Remove(1, 2);
        if (application && !relative.IsEmpty() && relative.Find(VString("..")) <= 0) {
            if (relative[relative.GetLength() - 1] != '/')
                relative.AppendUniChar('/');
            folder = VFilePath(application->GetPath(), relative);
        }
    } else if (local.BeginsWith(VString("file:"), false)) {
        std::string path;
        if (VURL(local.ToStdString(), true).GetFilePath(path)) {
            folder.FromPosix(VString(path));
            folder.ToFolder();
        }
    } else if (!local.IsEmpty() && local[0] == '/') {
        folder.FromPosix(local);
        folder.ToFolder();
    }
    int16_t result = -50;
    if (folder.IsValid()) {
        VFilePath file(folder);
        file.ToSubFile(page);
        result = VFile(file).Exists() ? DoOpenFileInBrowser(file, nullptr) : int16_t(-43);
    }
    if (result != 0)
        OpenCommandDocumentation_Web(page, inApplicationPreferences, inLocalization);
}

}  // namespace ovak
