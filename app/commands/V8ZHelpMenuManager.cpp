// The Help menu's list of help files: the first help page of each folder
// that may hold one, the pages beside the database and its components, and
// the opening of the chosen page.
#include "app/commands/detail/V8ZHelpMenuManager.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "values/VLocalizedStrings.h"
#include "platform/core/VFile.h"
#include "platform/mac/ShellServices.h"

namespace ovak {

namespace appcmd_detail {

// Collects help pages into fItems and later opens the one chosen by its index. Create fills the
// list once through _SetupHelpMenu: plug-ins first, then components, then the database itself.
// BuildSubMenu turns the list into menu entries in the same order, and ShowHelpFromMenu takes an
// index into that list, so the order of fItems ties the two together. File system queries use
// error codes, so an absent folder or file counts as "no help".
std::string LowerExtension(const std::filesystem::path& inPath)
{
    std::string ext = inPath.extension().string();
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Only the last extension goes: "Sales.data.xml" gives "Sales.data".
VString BaseName(const VString& inName)
{
    std::filesystem::path p(inName.ToStdString());
    return VString(p.stem().string().c_str());
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool FileExists(const std::filesystem::path& inPath)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(inPath, ec);
}

}  // namespace appcmd_detail

// The caller owns the returned object. The database is kept as a pointer, so it has to outlive the
// manager's use of it; null gives an empty list.
V8ZHelpMenuManager* V8ZHelpMenuManager::Create(const VHelpDatabaseInfo* inDatabase)
{
    auto* manager = new V8ZHelpMenuManager();
    manager->fDatabase = inDatabase;
    manager->_SetupHelpMenu();
    return manager;
}

void V8ZHelpMenuManager::_SetupHelpMenu()
{
    fItems.clear();
    if (fDatabase == nullptr)
        return;
    if (!fDatabase->fPluginsFolder.GetPath().IsEmpty())
        (void)AddFolderHelp(fDatabase->fPluginsFolder);
    AddPluginsHelp(*fDatabase);
    AddComponentsHelp(*fDatabase);
    VString label;
    gs(label, 13, 12);
    // The host database's label has leading text before its name, while components are labelled
    // with the bare name.
    label.AppendString(appcmd_detail::BaseName(fDatabase->fName));
    (void)AddDatabaseHelp(*fDatabase, label);
}

// Relies on a default-constructed VHelpMenuItem being a separator, since no field is set here.
void V8ZHelpMenuManager::_AddSeparator()
{
    fItems.push_back(VHelpMenuItem());
}

// Adds at most one item and returns whether it did; the Add methods for plug-ins use that to
// decide on a separator.
bool V8ZHelpMenuManager::AddFolderHelp(const VFilePath& inFolder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder(inFolder.GetPath().ToStdString());
    if (!fs::is_directory(folder, ec))
        return false;
    // The folder's files in name order, so that the pick does not depend
    // on the file system's listing order.
    std::vector<fs::path> files;
    // An error while listing ends the loop, and the files gathered so far are still considered.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    // With "about.txt", "guide.HTML" and "zoom.hlp", the first is skipped, the second is added as
    // HTML with the label "guide", and the third is not looked at.
    for (const fs::path& file : files) {
        std::string ext = appcmd_detail::LowerExtension(file);
        EHelpFileType type = kTypeOther;
        if (ext == "htm" || ext == "html")
            type = kTypeHTML;
        else if (ext == "hlp")
            type = kTypeSystemHelp;
        else
            continue;
        VHelpMenuItem item;
        item.fKind = kHelpFile;
        item.fType = type;
        item.fLabel = VString(file.stem().string().c_str());
        item.fPath = VFilePath(VString(file.string().c_str()));
        fItems.push_back(item);
        return true;
    }
    return false;
}

void V8ZHelpMenuManager::AddPluginsHelp(const VHelpDatabaseInfo& inDatabase)
{
    namespace fs = std::filesystem;
    bool added = false;
    for (const VFilePath& plugin : inDatabase.fPlugins) {
        std::error_code ec;
        fs::path bundle(plugin.GetPath().ToStdString());
        if (!fs::is_directory(bundle, ec))
            continue;
        // The |= evaluates its right side even when added is already true, so both subfolders are
        // searched and one plug-in can give two items. A short-circuiting || would stop at the
        // first.
        for (const char* sub : {"Contents/Resources", "Contents/MacOS"})
            added |= AddFolderHelp(VFilePath(VString((bundle / sub).string().c_str())));
    }
    // No separator is added for an empty group.
    if (added)
        _AddSeparator();
}

void V8ZHelpMenuManager::AddComponentsHelp(const VHelpDatabaseInfo& inDatabase)
{
    bool added = false;
    for (const VHelpDatabaseInfo& component : inDatabase.fComponents)
        added |= AddDatabaseHelp(component, appcmd_detail::BaseName(component.fName));
    if (added)
        _AddSeparator();
}

// Adds at most one page. For a project in "/db/Sales" named "Sales.xyz" the reference is
// "/db/Sales/Sales"; the tries are "/db/Sales/Sales.html", then ".htm", then the same two names in
// "/db/Sales/Resources".
bool V8ZHelpMenuManager::AddDatabaseHelp(const VHelpDatabaseInfo& inDatabase, const VString& inLabel)
{
    namespace fs = std::filesystem;
    fs::path reference;
    if (inDatabase.fIsProject) {
        if (inDatabase.fPackageFolder.GetPath().IsEmpty())
            return false;
        reference = fs::path(inDatabase.fPackageFolder.GetPath().ToStdString()) /
                    appcmd_detail::BaseName(inDatabase.fName).ToStdString();
    } else {
        if (inDatabase.fStructureFile.GetPath().IsEmpty())
            return false;
        reference = fs::path(inDatabase.fStructureFile.GetPath().ToStdString());
    }
    if (_AddDatabaseFolderHelp(VFilePath(VString(reference.string().c_str())), inLabel))
        return true;
    fs::path inResources = reference.parent_path() / "Resources" / reference.filename();
    return _AddDatabaseFolderHelp(VFilePath(VString(inResources.string().c_str())), inLabel);
}

bool V8ZHelpMenuManager::_AddDatabaseFolderHelp(const VFilePath& inReferenceFile, const VString& inLabel)
{
    namespace fs = std::filesystem;
    fs::path reference(inReferenceFile.GetPath().ToStdString());
    for (const char* ext : {".html", ".htm"}) {
        // A fresh copy per try, because replace_extension changes the path in place. ".html" wins
        // when both files exist.
        fs::path candidate = reference;
        candidate.replace_extension(ext);
        if (!appcmd_detail::FileExists(candidate))
            continue;
        VHelpMenuItem item;
        item.fKind = kHelpFile;
        item.fType = kTypeHTML;
        item.fLabel = inLabel;
        item.fPath = VFilePath(VString(candidate.string().c_str()));
        fItems.push_back(item);
        return true;
    }
    return false;
}

VRefPtr<VMenu> V8ZHelpMenuManager::BuildSubMenu() const
{
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("ExtraHelpFiles")));
    // Separators get an entry too, so menu positions and fItems indexes stay equal.
    for (const VHelpMenuItem& item : fItems) {
        if (item.fKind == kSeparator) {
            menu->Append(VMenuItem(VString("-")));
            continue;
        }
        // Must stay a reference, or SetEnabled would change a copy instead of the appended entry.
        VMenuItem& added = menu->Append(VMenuItem(item.fLabel, FourCC("HELP")));
        added.SetEnabled(item.fEnabled);
    }
    return menu;
}

// False means only that the index is out of range. A separator or a file that has vanished since
// the list was built returns true with nothing opened.
bool V8ZHelpMenuManager::ShowHelpFromMenu(int32_t inIndex) const
{
    if (inIndex < 0 || size_t(inIndex) >= fItems.size())
        return false;
    const VHelpMenuItem& item = fItems[size_t(inIndex)];
    if (item.fKind == kSeparator || !item.fPath.IsFile() || !VFile(item.fPath).Exists())
        return true;
    if (item.fType == kTypeSystemHelp) {
        (void)DoOpenFileInBrowser(item.fPath, nullptr);
        return true;
    }
    if (item.fType == kTypeHTML) {
        VString url("file://");
        url.AppendString(item.fPath.GetPath());
        url.AppendString(VString("#0"));
        (void)DoOpenURL(url, false, nullptr);
    }
    return true;
}

}  // namespace ovak
