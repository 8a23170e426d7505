// The Resources page of the toolbox over a real Resources folder beside a
// binary test database: the folder list, the files of the selected folder
// and of its subfolders in the list box's arrays, folders and files
// created, renamed and deleted through the form's variables and actions,
// the selection's state, and the name check the form's code asks for.
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "InterpreterHarness.h"
#include "ToolKitFixture.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "forms/objects/VAdvancedChooser.h"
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
        WritePNG(fRes / "a.png");
        Write(fRes / "Images" / "b.txt", 1048576);
        Write(fRes / "Images" / "Deep" / "c.css", 2048);
    }
    void TearDown() override
    {
        CloseToolKit();
        ToolKitWindowTest::TearDown();
    }
    static void Write(const fs::path& inPath, size_t inSize) { std::ofstream(inPath) << std::string(inSize, 'x'); }
    // A 300 x 200 red PNG picture.
    static void WritePNG(const fs::path& inPath)
    {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(image, inPath.c_str());
        cairo_surface_destroy(image);
    }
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
    // The list view, through the form's view mode and file action 12.
    void ShowList()
    {
        Dialog()->SetLong(VString("bat_RES_View_Mode"), 1);
        Dialog()->SetLong(VString("bat_RES_File_Action"), 12);
        Dialog()->DoObjectAction(VString("bAction_2"));
        ASSERT_EQ(Dialog()->GetLong(VString("bat_RES_View_Mode")), 1);
    }
    VResourceFolderItem* Folder(const char* inRelative) const
    {
        return Page()->GetModel()->FindFolderByPath(inRelative);
    }
    fs::path fRes;
};

// Add File copies the file chosen into the folder shown, which then lists
// it; a cancelled choice copies nothing.
TEST_F(ToolKitResourcesTest, AddFileCopiesTheChosenFileIntoTheShownFolder)
{
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    ShowList();
    const fs::path outside = fs::path(fDir) / "elsewhere";
    fs::create_directories(outside);
    Write(outside / "notes.txt", 10);
    fDriver.AnswerNextOpenFile(VString((outside / "notes.txt").c_str()));
    Dialog()->DoObjectAction(VString("bat_RES_bAddFile"));
    EXPECT_TRUE(fs::exists(fRes / "notes.txt"));
    EXPECT_TRUE(fs::exists(outside / "notes.txt")) << "copied, not moved";
    const std::vector<std::string> names = Texts("BAT_RES_File_Names");
    EXPECT_NE(std::find(names.begin(), names.end(), "notes.txt"), names.end());

    fDriver.CancelNext(EQuestionKind::kFileOpen);
    Dialog()->DoObjectAction(VString("bat_RES_bAddFile"));
    EXPECT_EQ(Texts("BAT_RES_File_Names"), names);
}

// The page shows the folder tree (the root titled "Resources") and, with
// the root selected, every file of the folder and its subfolders in the
// list box's arrays, sizes in whole kilobytes (at least one).
TEST_F(ToolKitResourcesTest, TheRootShowsEveryFileWithItsSizeAndKind)
{
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_View_Mode")), 2) << "thumbnails first";
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 3);
    ShowList();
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
    EXPECT_EQ(sizes[0].substr(0, 2), "1 ") << "a small picture counts one kilobyte";
    EXPECT_EQ(sizes[1].substr(0, 5), "1024 ");
    EXPECT_EQ(sizes[2].substr(0, 2), "2 ");
    const std::vector<double> octets = Numbers("BAT_RES_OCTETS");
    ASSERT_EQ(octets.size(), 3u);
    EXPECT_EQ(octets[0], double(fs::file_size(fRes / "a.png")));
    EXPECT_EQ(octets[1], 1048576);
    EXPECT_EQ(octets[2], 2048);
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
    ShowList();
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
    ShowList();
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

// The thumbnails: one item per file of the shown folder and its
// subfolders; a picture's thumbnail is its reduced image, another file's
// its document icon, each made once; the chooser's selection goes to the
// pasteboard; files from elsewhere pasted into the shown folder are
// copied there, the page's own files are not dropped back.
// A form file of the folder shows the form itself, reduced only when it
// is larger than the cell; other JSON files show their document icon.
TEST_F(ToolKitResourcesTest, AFormFileShowsTheForm)
{
    const auto form = [](int inWidth, int inHeight) {
        return R"({"$8z":{"kind":"form"},"pages":[null,{"objects":{"R":{"type":"rectangle","left":0,"top":0,)"
               R"("width":)" +
               std::to_string(inWidth) + R"(,"height":)" + std::to_string(inHeight) + "}}}]}";
    };
    std::ofstream(fRes / "small.json") << form(40, 30);
    std::ofstream(fRes / "large.json") << form(300, 100);
    std::ofstream(fRes / "data.json") << R"({"pages":[null,{"objects":{}}]})";
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    VAdvancedChooser* chooser = Page()->GetChooser();
    ASSERT_NE(chooser, nullptr);
    std::map<std::string, VRefPtr<VPictureData>> thumbnails;
    for (size_t i = 0; i < size_t(chooser->GetCount()); ++i) {
        auto* item = dynamic_cast<xResUpdateurChooserItem*>((*chooser->GetList())[i]);
        ASSERT_NE(item, nullptr);
        bool cacheable = false;
        thumbnails[item->DoGetTitle().ToStdString()] = AdoptRef(item->DoGetThumbnail(116, 133, cacheable));
    }
    ASSERT_TRUE(thumbnails["small.json"] && thumbnails["large.json"] && thumbnails["data.json"]);
    EXPECT_EQ(thumbnails["small.json"]->GetWidth(), 40);
    EXPECT_EQ(thumbnails["small.json"]->GetHeight(), 30);
    EXPECT_LE(thumbnails["large.json"]->GetWidth(), 116);
    EXPECT_LE(thumbnails["large.json"]->GetHeight(), 133);
    ASSERT_TRUE(thumbnails["b.txt"]);
    EXPECT_EQ(thumbnails["data.json"]->GetWidth(), thumbnails["b.txt"]->GetWidth()) << "not a form: its icon";
}

TEST_F(ToolKitResourcesTest, ThumbnailsShowTheFilesAndTakePastedFiles)
{
    ASSERT_EQ(Open(kToolKitPage_Resources), kToolKitPage_Resources);
    ToolKitResourceUpdater* page = Page();
    VAdvancedChooser* chooser = page->GetChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->GetCount(), 3);
    auto* png = dynamic_cast<xResUpdateurChooserItem*>((*chooser->GetList())[0]);
    auto* text = dynamic_cast<xResUpdateurChooserItem*>((*chooser->GetList())[1]);
    ASSERT_TRUE(png != nullptr && text != nullptr);
    EXPECT_EQ(png->DoGetTitle().ToStdString(), "a.png");
    bool cacheable = false;
    VRefPtr<VPictureData> thumb = AdoptRef(png->DoGetThumbnail(116, 133, cacheable));
    ASSERT_TRUE(thumb);
    EXPECT_LE(thumb->GetWidth(), 116);
    EXPECT_LE(thumb->GetHeight(), 133);
    VRefPtr<VPictureData> again = AdoptRef(png->DoGetThumbnail(116, 133, cacheable));
    EXPECT_EQ(again.Get(), thumb.Get()) << "made once";
    EXPECT_TRUE(png->DoSetDirty());
    VRefPtr<VPictureData> remade = AdoptRef(png->DoGetThumbnail(116, 133, cacheable));
    EXPECT_NE(remade.Get(), thumb.Get()) << "made again once dirty";
    VRefPtr<VPictureData> icon = AdoptRef(text->DoGetThumbnail(116, 133, cacheable));
    ASSERT_TRUE(icon) << "a text file shows its document icon";
    EXPECT_GT(icon->GetWidth(), 0);
    const std::string tip = page->GetTipOf(*text).ToStdString();
    EXPECT_NE(tip.find("Images"), std::string::npos) << tip;
    EXPECT_NE(tip.find("b.txt"), std::string::npos) << tip;

    // The chooser's selection on the pasteboard, as the page's own files:
    // not dropped back into it.
    ASSERT_TRUE(chooser->DoSelectAll());
    VScrap scrap;
    ASSERT_TRUE(chooser->DoCopy(&scrap));
    ASSERT_EQ(scrap.GetFilePaths().size(), 3u);
    EXPECT_EQ(scrap.GetFilePaths()[1].GetPath().ToStdString(), (fRes / "Images" / "b.txt").string());
    // The file actions take the chooser's selection too.
    Dialog()->DoObjectAction(VString("fileListbox"));
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_File_Number")), 3);
    EXPECT_FALSE(page->IAdvancedChooser_AcceptDrop(chooser, scrap));

    // A file from elsewhere, pasted with Images shown, is copied there.
    const fs::path outside = fs::path(fDir) / "logo.svg";
    std::ofstream(outside) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    VScrap other;
    ASSERT_TRUE(other.PutFilePaths({VFilePath(VString(outside.c_str()))}));
    EXPECT_TRUE(page->IAdvancedChooser_AcceptDrop(chooser, other));
    page->ShowFolderInTree(Folder("Images"), true);
    EXPECT_EQ(page->GetChooserFolder(), Folder("Images"));
    EXPECT_EQ(chooser->GetCount(), 2);
    ASSERT_TRUE(chooser->DoPaste(&other));
    EXPECT_TRUE(fs::exists(fRes / "Images" / "logo.svg"));
    EXPECT_EQ(chooser->GetCount(), 3);
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 3);
    EXPECT_TRUE(fs::exists(outside)) << "a copy, not a move";
}

}   // namespace
}   // namespace ovak
