// Quitting the application lets go of the menus the registry kept: a kept
// menu, its reference and a database's running menu list are gone after
// the quit, and references made afterwards are new ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/detail/V8ZCoreApplication.h"
#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "platform/core/VFile.h"

namespace ovak {
namespace {

TEST(QuitMenus, QuittingLetsGoOfTheKeptMenusOnce)
{
    const std::string path = ::testing::TempDir() + "quit-menus.json";
    std::ofstream(path) << R"({"bars":[{"id":1,"name":"Main","items":[{"title":"File","link":32001}]}],
      "menus":[{"link":32001,"title":"File","items":[{"title":"Open"}]}]})";
    V8ZDatabase project;
    VRefPtr<VFile> file(new VFile(VFilePath(VString(path.c_str()))), false);
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    VString made;
    VTreeMenu* held = nullptr;
    {
        V8ZCoreApplication application(0, nullptr);
        LoadProjectDesignLists(&project, nullptr, file.Get());
        manager->BuildMenuList(&project, 1, false);
        ASSERT_TRUE(VRefPtr<VMenuList>(AdoptRef(manager->RetainRuntimeMenuList(&project))));
        made = manager->Command8Z_CreateMenu(VString());
        VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(made));
        ASSERT_TRUE(menu);
        // One held elsewhere stays registered while it is held.
        const VString other = manager->Command8Z_CreateMenu(VString());
        held = manager->GetVTreeMenu(other);
        menu = nullptr;

        application.DoQuit();
        EXPECT_FALSE(VRefPtr<VTreeMenu>(AdoptRef(manager->GetVTreeMenu(made))));
        EXPECT_FALSE(VRefPtr<VMenuList>(AdoptRef(manager->RetainRuntimeMenuList(&project))));
        EXPECT_EQ(VRefPtr<VTreeMenu>(AdoptRef(manager->GetVTreeMenu(other))).Get(), held);
        manager->Dispose();   // again: nothing left to let go of
        EXPECT_GT(manager->FetchNewTreeMenuRef().ToStdString(), made.ToStdString()) << "references are not reused";
    }
    held->Release();
    DropDesignLists(&project);
    std::remove(path.c_str());
}

}   // namespace
}   // namespace ovak
