// The Resources page of the toolbox over a real Resources folder beside a
// binary test database: the folder list, the files of the selected folder
// and of its subfolders in the list box's arrays, folders and files
// created, renamed and deleted through the form's variables and actions,
// the selection's state, and the name check the form's code asks for.
#include <filesystem>
#include <fstream>

#include "InterpreterHarness.h"
#include "ToolKitFixture.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "values/VTree.h"

namespace ovak {
namespace {

using namespace toolkit_test;
using interp_test::Harness;
namespace fs = std::filesystem;

class ToolKitResourcesTest : public ToolKitWindowTest {
protected:
    void SetUp() override
    {
        ToolKitWindowTest::SetUp();
        fRes = fs::path(fDir) / "Resources";
        fs::create_directories(fRes / "Images" / "Deep");
        Write(fRes / "a.png", 100);
        Write(fRes / "Images" / "b.txt", 1048576);
        Write(fRes / "Images" / "Deep" / "c.css", 2048);
    }
    void TearDown() override
    {
        CloseToolKit();
        ToolKitWindowTest::TearDown();
    }
    static void Write(const fs::path& inPath, size_t inSize) { std::ofstream(inPath) << std::string(inSize, 'x'); }
    ToolKitResourceUpdater* Page() const
    {
        return ToolKit::CurrentPage<ToolKitResourceUpdater>(kToolKitPage_Resources);
    }
    std::vector<std::string> Texts(const char* inArray) const
    {
        std::vector<VString> values;
        (void)Dialog()->GetTextArray(VString(inArray), values);
        std::vector<std::string> out;
        for (const VString& v : values)
            out.push_back(v.ToStdString());
        return out;
    }
    std::vector<double> Numbers(const char* inArray) const
    {
        std::vector<double> values;
        (void)Dialog()->GetNumberArray(VString(inArray), values);
        return values;
    }
    // Selects the rows of those names in the list box.
    void SelectFiles(const std::vector<std::string>& inNames)
    {
        const std::vector<std::string> names = Texts("BAT_RES_File_Names");
        std::vector<double> selected(names.size(), 0);
        for (size_t i = 0; i < names.size(); ++i)
            selected[i] = std::find(inNames.begin(), inNames.end(), names[i]) != inNames.end() ? 1 : 0;
        Dialog()->SetNumberArray(VString("fileListbox"), selected);
        Dialog()->DoObjectAction(VString("fileListbox"));
    }
    VResourceFolderItem* Folder(const char* inRelative) const
    {
        return Page()->GetModel()->FindFolderByPath(inRelative);
    }
    fs::path fRes;
};

// The page shows the folder tree (the root titled "Resources") and, with
// the root selected, every file of the folder and its subfolders in the
// list box's arrays, sizes in whole kilobytes (at least one).
TEST_F(ToolKitResourcesTest, TheRootShowsEveryFileWithItsSizeAndKind)
{
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    VTree* tree = page->GetFolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_lst_File")), tree->GetTreeRef());
    ASSERT_EQ(tree->GetChildCount(), 1u);
    EXPECT_EQ(tree->GetChildAt(0)->GetText().ToStdString(), "Resources");
    ASSERT_NE(tree->GetChildAt(0)->GetChildren(), nullptr);
    EXPECT_EQ(tree->GetChildAt(0)->GetChildren()->GetChildAt(0)->GetText().ToStdString(), "Images");

    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"a.png", "b.txt", "c.css"}));
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 3);
    const std::vector<std::string> sizes = Texts("BAT_RES_SIZE");
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].substr(0, 2), "1 ");
    EXPECT_EQ(sizes[1].substr(0, 5), "1024 ");
    EXPECT_EQ(sizes[2].substr(0, 2), "2 ");
    EXPECT_EQ(Numbers("BAT_RES_OCTETS"), (std::vector<double>{100, 1048576, 2048}));
    EXPECT_EQ(Texts("BAT_RES_Modification").size(), 3u);
    EXPECT_EQ(Numbers("BAT_RES_IDs").size(), 3u);

    // A subfolder shows its files and its subfolders' (the arrays shrink).
    page->ShowFolderInTree(Folder("Images"), true);
    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"b.txt", "c.css"}));
    EXPECT_EQ(Numbers("BAT_RES_OCTETS").size(), 2u);
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 2);

    // The folder changed elsewhere (as another client's change is told):
    // the page shows it anew from the root.
    Write(fRes / "d.gif", 10);
    page->GetModel()->Rebuild();
    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"a.png", "d.gif", "b.txt", "c.css"}));
    EXPECT_EQ(page->GetListFolder(), Folder(""));
}

// Folders are made, renamed and deleted on disk through the name variable
// and the folder action; the tree and the list follow.
TEST_F(ToolKitResourcesTest, FoldersAreMadeRenamedAndDeletedThroughTheFormsActions)
{
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    ToolKitResourceUpdater* page = Page();
    page->ShowFolderInTree(Folder("Images"), true);
    Dialog()->SetString(VString("bat_RES_Folder_Name"), VString("Icons"), false);
    Dialog()->SetLong(VString("bat_RES_Folder_Action"), 1);
    Dialog()->DoObjectAction(VString("0.new.button"));
    EXPECT_TRUE(fs::is_directory(fRes / "Images" / "Icons"));
    ASSERT_NE(Folder("Images/Icons"), nullptr);

    // The new folder is selected: a rename renames it.
    Dialog()->SetString(VString("bat_RES_Folder_Name"), VString("Glyphs"), false);
    Dialog()->SetLong(VString("bat_RES_Folder_Action"), 2);
    Dialog()->DoObjectAction(VString("0.action.button"));
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_Folder_Action")), 0);
    EXPECT_TRUE(fs::is_directory(fRes / "Images" / "Glyphs"));
    EXPECT_FALSE(fs::exists(fRes / "Images" / "Icons"));

    // A name that would leave its folder is refused: nothing is made.
    Dialog()->SetString(VString("bat_RES_Folder_Name"), VString("../Out"), false);
    Dialog()->SetLong(VString("bat_RES_Folder_Action"), 1);
    Dialog()->DoObjectAction(VString("0.new.button"));
    EXPECT_FALSE(fs::exists(fRes / "Images" / "Out"));
    EXPECT_FALSE(fs::exists(fs::path(fDir) / "Out"));

    // Deleting the selected folder removes it with its files.
    page->ShowFolderInTree(Folder("Images/Deep"), true);
    Dialog()->SetLong(VString("bat_RES_Folder_Action"), 3);
    Dialog()->DoObjectAction(VString("0.delete.button"));
    EXPECT_FALSE(fs::exists(fRes / "Images" / "Deep"));
    page->ShowFolderInTree(Folder(""), true);
    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"a.png", "b.txt"}));
}

// Files: the selection's state, a rename of one file (none of two), its
// folder shown, deletion; the name check of the form's code.
TEST_F(ToolKitResourcesTest, FilesAreSelectedRenamedShownAndDeleted)
{
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    ToolKitResourceUpdater* page = Page();
    SelectFiles({"a.png", "c.css"});
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_File_Number")), 2);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_File_ParentID")), 0);
    Dialog()->SetString(VString("bat_RES_File_Name"), VString("z.png"), false);
    Dialog()->SetLong(VString("bat_RES_File_Action"), 2);
    Dialog()->DoObjectAction(VString("bAction_2"));
    EXPECT_TRUE(fs::exists(fRes / "a.png")) << "two files are not renamed";

    SelectFiles({"c.css"});
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_File_Number")), 1);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_File_ParentID")), Folder("Images/Deep")->fRef);
    Dialog()->SetString(VString("bat_RES_File_Name"), VString("site.css"), false);
    Dialog()->SetLong(VString("bat_RES_File_Action"), 2);
    Dialog()->DoObjectAction(VString("bAction_2"));
    EXPECT_TRUE(fs::exists(fRes / "Images" / "Deep" / "site.css"));
    EXPECT_FALSE(fs::exists(fRes / "Images" / "Deep" / "c.css"));
    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"a.png", "b.txt", "site.css"}));

    // Its folder shown: the list holds that folder's files.
    SelectFiles({"site.css"});
    Dialog()->SetLong(VString("bat_RES_File_Action"), 6);
    Dialog()->DoObjectAction(VString("bAction_2"));
    EXPECT_EQ(page->GetListFolder(), Folder("Images/Deep"));
    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"site.css"}));

    // The form's name check: -1 a file of the folder, -2 a subfolder, 0 free
    // or an unknown folder.
    Harness h;
    h.DeclareMethods({"C_NAME_IS_VALID"});
    const VString method("C_NAME_IS_VALID");
    const V8ZDatabase::ProjectMethodPatch patch = gDatabase_dial8z->GetProjectMethodPatch(method);
    h.ApplicationDatabase()->RegisterProjectMethodPatch(method, patch);
    fHost->RegisterProjectMethodPatch(method, patch);
    ASSERT_TRUE(h.SetJSON("vImages", std::to_string(Folder("Images")->fRef)));
    ASSERT_EQ(h.Run("vFile:=C_NAME_IS_VALID(vImages;\"B.TXT\")\nvSub:=C_NAME_IS_VALID(vImages;\"Deep\")\n"
                    "vFree:=C_NAME_IS_VALID(vImages;\"new.txt\")\nvNone:=C_NAME_IS_VALID(9999;\"b.txt\")\n"),
              0);
    EXPECT_EQ(h.Real("vFile"), -1);
    EXPECT_EQ(h.Real("vSub"), -2);
    EXPECT_EQ(h.Real("vFree"), 0);
    EXPECT_EQ(h.Real("vNone"), 0);

    // Copied to the pasteboard: the paths, and the page's own kinds.
    SelectFiles({"site.css"});
    Dialog()->SetLong(VString("bat_RES_File_Action"), 3);
    Dialog()->DoObjectAction(VString("bAction_2"));
    VScrap& scrap = VScrap::GetPublicScrap();
    const std::vector<VFilePath> paths = scrap.GetFilePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].GetPath().ToStdString(), (fRes / "Images" / "Deep" / "site.css").string());
    VValueBag selection;
    ASSERT_TRUE(scrap.GetBag(VString("ulvenstad.private.resourceupdateur_file_selection"), selection));
    const VValueBag* file = selection.GetElements(VValueBag::StKey("file")) != nullptr
                                ? selection.GetElements(VValueBag::StKey("file"))->GetNth(1)
                                : nullptr;
    ASSERT_NE(file, nullptr);
    int32_t parent = 0;
    EXPECT_TRUE(file->GetLong(VValueBag::StKey("parid"), parent));
    EXPECT_EQ(parent, Folder("Images/Deep")->fRef);
    EXPECT_TRUE(scrap.IsDataAvailable(VString("ulvenstad.private.resourceupdateur_uuid")));
    scrap.ClearAllData();

    // Deletion of the selection.
    page->ShowFolderInTree(Folder(""), true);
    SelectFiles({"a.png", "b.txt"});
    Dialog()->SetLong(VString("bat_RES_File_Action"), 5);
    Dialog()->DoObjectAction(VString("bAction_2"));
    EXPECT_FALSE(fs::exists(fRes / "a.png"));
    EXPECT_FALSE(fs::exists(fRes / "Images" / "b.txt"));
    EXPECT_EQ(Texts("BAT_RES_File_Names"), (std::vector<std::string>{"site.css"}));
}

}   // namespace
}   // namespace ovak
