// The help files of the Help menu: besides its fixed items the menu lists
// the first help page of the application's plug-ins folder, of each
// plug-in bundle, of each component and of the open database, and opens
// the chosen one (headless, opening is only logged). The manager is made
// anew whenever the menu bar is installed or a database opens or closes.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VMenu.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// What the help lists read of a database: its name, where it lives, its
// plug-ins and its components.
struct VHelpDatabaseInfo {
    VString fName;   // with its extension
    bool fIsProject = false;
    VFilePath fPackageFolder;   // a project's package folder
    VFilePath fStructureFile;   // a binary database's structure file
    std::vector<VFilePath> fPlugins;
    std::vector<VHelpDatabaseInfo> fComponents;
    VFilePath fPluginsFolder;   // the application's plug-ins folder
};

class V8ZHelpMenuManager : public VObject {
public:
    enum EHelpKind : int32_t { kSeparator = 0, kHelpFile = 1 };
    enum EHelpFileType : int32_t { kTypeSystemHelp = 1, kTypeHTML = 2, kTypeOther = 4 };

    class VHelpMenuItem : public VObject {
    public:
        EHelpKind fKind = kSeparator;
        EHelpFileType fType = kTypeOther;
        VString fLabel;
        VFilePath fPath;
        bool fEnabled = true;
    };

    // A new manager with its list built at once; the caller owns it.
    static V8ZHelpMenuManager* Create(const VHelpDatabaseInfo* inDatabase);

    void _SetupHelpMenu();
    bool AddFolderHelp(const VFilePath& inFolder);
    void AddPluginsHelp(const VHelpDatabaseInfo& inDatabase);
    void AddComponentsHelp(const VHelpDatabaseInfo& inDatabase);
    bool AddDatabaseHelp(const VHelpDatabaseInfo& inDatabase, const VString& inLabel);
    bool _AddDatabaseFolderHelp(const VFilePath& inReferenceFile, const VString& inLabel);

    // The submenu that lists the items (separators included).
    VRefPtr<VMenu> BuildSubMenu() const;
    // Opens item inIndex; false outside the list.
    bool ShowHelpFromMenu(int32_t inIndex) const;

    const std::vector<VHelpMenuItem>& GetItems() const { return fItems; }

private:
    void _AddSeparator();

    std::vector<VHelpMenuItem> fItems;
    const VHelpDatabaseInfo* fDatabase = nullptr;
};

}   // namespace ovak
