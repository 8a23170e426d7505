// A form document in the project's form list, headless on a project of
// plain folders: the form renamed through its name property with undo (the
// folder moves, with every file in it, only when the form is saved, and
// the Explorer is told then), a taken name refused
// (with a beep and an alert in an editor), the edit lock taken
// from the database's lock manager, the list told of a saved form's
// destination, and inherited forms measured, a cycle of any length loaded
// once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDesignNotices.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "forms/records/VFormInfo.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/VDisplay.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;
using namespace testwidgets;

namespace {

namespace fs = std::filesystem;

// A PNG's size in pixels and its pixels per metre ("0" without a
// resolution), read from its header and "pHYs" chunk.
std::string PNGSize(const VPicture& inPicture)
{
    const uint8_t* bytes = inPicture.GetDataPtr();
    const size_t size = inPicture.GetDataSize();
    auto be32 = [&](size_t inAt) {
        return inAt + 4 <= size ? (uint32_t(bytes[inAt]) << 24) | (uint32_t(bytes[inAt + 1]) << 16) |
                                      (uint32_t(bytes[inAt + 2]) << 8) | uint32_t(bytes[inAt + 3])
                                : 0u;
    };
    if (size < 24 || std::memcmp(bytes + 1, "PNG", 3) != 0)
        return "no PNG";
    std::string resolution = "0";
    for (size_t at = 8; at + 8 <= size; at += 12 + be32(at))
        if (std::memcmp(bytes + at + 4, "pHYs", 4) == 0)
            resolution = std::to_string(be32(at + 8)) + "/" + std::to_string(be32(at + 12));
    return std::to_string(be32(16)) + "x" + std::to_string(be32(20)) + "@" + resolution;
}

std::string Bounds(const Rect& inRect)
{
    return std::to_string(inRect.left) + "," + std::to_string(inRect.top) + "," + std::to_string(inRect.right) + "," +
           std::to_string(inRect.bottom);
}

class FormListDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestWidgets();
        // The lists read destinations and build descriptors as the forms do.
        InstallFormInfoProcs();
        std::string pattern = (fs::temp_directory_path() / "formlistdocXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "Project");
        std::ofstream(fRoot / "Project" / "Shop.8ZProject") << "{}";
        Form("F", R"({"destination":"detailScreen","pages":[null,{"objects":{"A":{"type":"button",)"
                  R"("left":10,"top":10,"width":50,"height":20}}}]})");
        Form("Taken", R"({"pages":[null]})");
        // A base whose page 1 reaches (300, 200), and forms inheriting it.
        Form("Base", R"({"pages":[null,{"objects":{"Wide":{"type":"button","left":250,"top":150,)"
                     R"("width":50,"height":50}}}]})");
        Form("Child", R"({"inheritedForm":"Base","pages":[null,{"objects":{"A":{"type":"button",)"
                      R"("left":0,"top":0,"width":20,"height":20}}}]})");
        Form("Self", R"({"inheritedForm":"Self","pages":[null,{"objects":{"A":{"type":"button",)"
                     R"("left":0,"top":0,"width":20,"height":20}}}]})");
        Form("Loop1", R"({"inheritedForm":"Loop2","pages":[null,{"objects":{"A":{"type":"button",)"
                      R"("left":0,"top":0,"width":30,"height":30}}}]})");
        Form("Loop2", R"({"inheritedForm":"Loop3","pages":[null,{"objects":{"B":{"type":"button",)"
                      R"("left":0,"top":0,"width":60,"height":60}}}]})");
        Form("Loop3", R"({"inheritedForm":"Loop1","pages":[null,{"objects":{"C":{"type":"button",)"
                      R"("left":0,"top":0,"width":90,"height":90}}}]})");
        // Objects spanning 5000 points, wider than any preview.
        Form("Wide", R"({"pages":[null,{"objects":{"W":{"type":"button","left":0,"top":0,)"
                     R"("width":5000,"height":30}}}]})");
        fDatabase = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
        fList = VFormList_json::Create(fDatabase.Get(), 0);
        fDatabase->SetProjectFormList(fList);
    }
    void TearDown() override
    {
        fDatabase->SetProjectFormList(nullptr);
        fDatabase = nullptr;
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    fs::path FormFolder(const char* inName) const { return fRoot / "Project" / "Sources" / "Forms" / inName; }
    void Form(const char* inName, const char* inJSON) const
    {
        fs::create_directories(FormFolder(inName));
        std::ofstream(FormFolder(inName) / "form.8ZForm") << inJSON;
    }
    std::unique_ptr<VJSONLayoutDocument> Open(const char* inName) const
    {
        auto document =
            std::make_unique<VJSONLayoutDocument>(nullptr, fList->GetFormIDFromName(VString(inName)), fDatabase.Get());
        EXPECT_TRUE(document->ReadLayout()) << inName;
        return document;
    }
    fs::path fRoot;
    VRefPtr<V8ZDatabase> fDatabase;
    VFormList_json* fList = nullptr;
};

}   // namespace

namespace {

// The notices of renamed forms the Explorer receives.
std::vector<int32_t>& RenamedFormNotices()
{
    static std::vector<int32_t> sNotices;
    return sNotices;
}

// An editor attached to the document: counts its beeps.
class BeepingEditor : public IJSONLayoutQuestions {
public:
    int RequestUserAction_DeleteOrKeep(const VString&, const VString&, UserActionRequestCtx&) override { return 0; }
    int RequestUserAction_UseOrDuplicate(const VString&, const VString&, UserActionRequestCtx&) override { return 0; }
    void RefusedChange() override { ++fBeeps; }
    int fBeeps = 0;
};

// Dialogs logged, never shown: their texts kept.
class LoggedAlerts : public I8ZDialogPresenter {
public:
    LoggedAlerts() : fPrevious(Current()) { Current() = this; }
    ~LoggedAlerts() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override
    {
        fTexts.push_back(inText.ToStdString());
        return true;
    }
    bool IsHeadless() const override { return true; }
    std::vector<std::string> fTexts;

private:
    I8ZDialogPresenter* fPrevious;
};

// Everything a form's folder holds, as paths relative to it.
std::vector<std::string> FolderFiles(const fs::path& inFolder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(inFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), inFolder).string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadText(const fs::path& inFile)
{
    std::ifstream in(inFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}   // namespace

TEST_F(FormListDocuments, ARenameReachesTheDiskOnlyWhenTheFormIsSaved)
{
    VDesignNotices notices;
    notices.fUpdateFormInList = [](VDB8ZTableProxy*, int32_t inFormID, bool, bool, bool) {
        RenamedFormNotices().push_back(inFormID);
    };
    const VDesignNotices before = db_GetDesignNotices();
    db_SetDesignNotices(notices);
    RenamedFormNotices().clear();
    // The form's method and a picture of its own live in its folder.
    std::ofstream(FormFolder("F") / "method.8zm") << "ALERT(\"F\")";
    fs::create_directories(FormFolder("F") / "Images");
    std::ofstream(FormFolder("F") / "Images" / "logo.png") << "not really a picture";
    const std::vector<std::string> files = FolderFiles(FormFolder("F"));
    ASSERT_EQ(files.size(), 3u);

    std::unique_ptr<VJSONLayoutDocument> document = Open("F");
    const int32_t id = document->GetResourceID();
    ASSERT_NE(id, 0);
    // A document made from the file finds the same identifier.
    VJSONLayoutDocument byFile(fDatabase.Get(), VFilePath(VString((FormFolder("F") / "form.8ZForm").c_str())));
    EXPECT_EQ(byFile.GetResourceID(), id);
    const auto listed = [&] {
        VString name;
        EXPECT_TRUE(fList->GetFormNameFromID(id, name));
        return name.ToStdString();
    };

    VJSONLayoutCommand command(100);
    document->GetProperty(100, &command);
    EXPECT_EQ(command.GetString().ToStdString(), "F");
    document->BuildUndoSetProp(100);
    command.SetString(VString("G"), false);
    bool refresh = false, redraw = false;
    ASSERT_TRUE(document->SetProperty(100, &command, refresh, redraw));
    EXPECT_TRUE(refresh);
    // The editor shows the new name; the disk, the list and the Explorer
    // know nothing of it yet.
    EXPECT_EQ(document->GetName().ToStdString(), "G");
    EXPECT_EQ(document->GetSavedName().ToStdString(), "F");
    EXPECT_TRUE(document->IsDirty());
    document->GetProperty(100, &command);
    EXPECT_EQ(command.GetString().ToStdString(), "G");
    EXPECT_EQ(FolderFiles(FormFolder("F")), files);
    EXPECT_FALSE(fs::exists(FormFolder("G")));
    EXPECT_EQ(listed(), "F");
    EXPECT_TRUE(RenamedFormNotices().empty());

    // The save moves the folder with every file in it and writes the form
    // there.
    ASSERT_TRUE(document->Save());
    EXPECT_FALSE(fs::exists(FormFolder("F")));
    EXPECT_EQ(FolderFiles(FormFolder("G")), files);
    EXPECT_EQ(listed(), "G");
    EXPECT_EQ(RenamedFormNotices(), std::vector<int32_t>{id}) << "the Explorer is told";
    EXPECT_EQ(document->GetResourceID(), id);
    EXPECT_EQ(document->GetDocumentPath().GetPath().ToStdString(), (FormFolder("G") / "form.8ZForm").string());
    EXPECT_FALSE(document->HasNewName());

    // Undone, the old name waits for the next save as any edit does.
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(document->GetName().ToStdString(), "F");
    EXPECT_TRUE(fs::exists(FormFolder("G") / "form.8ZForm"));
    document->SetDirty(true);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(FolderFiles(FormFolder("F")), files);
    EXPECT_FALSE(fs::exists(FormFolder("G")));
    ASSERT_TRUE(document->Redo());
    EXPECT_EQ(document->GetName().ToStdString(), "G");
    EXPECT_EQ(listed(), "F");
    db_SetDesignNotices(before);
}

// A rename the form is not saved with leaves the disk as it was: the
// document closed without saving, or reverted (and saved after).
TEST_F(FormListDocuments, ARenameNotSavedLeavesTheFormWhereItWas)
{
    for (const bool revert : {false, true}) {
        SCOPED_TRACE(revert ? "reverted, then saved" : "closed without saving");
        {
            std::unique_ptr<VJSONLayoutDocument> document = Open("F");
            ASSERT_TRUE(document->SetName(VString("G")));
            document->SetDirty(true);
            if (revert) {
                ASSERT_TRUE(document->RevertToSaved());
                EXPECT_EQ(document->GetName().ToStdString(), "F");
                document->SetDirty(true);
                ASSERT_TRUE(document->Save());
            }
        }
        EXPECT_TRUE(fs::exists(FormFolder("F") / "form.8ZForm"));
        EXPECT_FALSE(fs::exists(FormFolder("G")));
        EXPECT_EQ(fList->GetFormIDFromName(VString("G")), 0);
        EXPECT_NE(fList->GetFormIDFromName(VString("F")), 0);
    }
}

// A name another form has, a folder of that name the list does not know,
// or no name: refused at once, nothing on disk changes, the command shows
// the name kept; in an editor it beeps and a taken name is told in an
// alert. A name taken between the rename and the save: the save is
// refused and writes nothing.
TEST_F(FormListDocuments, ATakenNameIsRefusedAndNothingOnDiskChanges)
{
    fs::create_directories(FormFolder("Stray"));
    std::ofstream(FormFolder("Stray") / "notes.txt") << "kept";
    std::unique_ptr<VJSONLayoutDocument> document = Open("F");
    VJSONLayoutCommand command(100);
    bool refresh = false, redraw = false;
    LoggedAlerts alerts;
    BeepingEditor editor;
    struct Refusal {
        const char* name;
        bool withEditor;
        size_t alerts;
    };
    for (const Refusal& refusal : {Refusal{"Taken", false, 0}, Refusal{"Stray", false, 0}, Refusal{"", false, 0},
                                   Refusal{"Taken", true, 1}, Refusal{"Stray", true, 2}, Refusal{"", true, 2}}) {
        SCOPED_TRACE(std::string(refusal.name) + (refusal.withEditor ? " in an editor" : ""));
        document->SetQuestions(refusal.withEditor ? &editor : nullptr);
        const int beeps = editor.fBeeps;
        command.SetString(VString(refusal.name), false);
        EXPECT_FALSE(document->SetProperty(100, &command, refresh, redraw));
        EXPECT_EQ(command.GetString().ToStdString(), "F");
        EXPECT_EQ(document->GetName().ToStdString(), "F");
        EXPECT_FALSE(document->HasNewName());
        EXPECT_EQ(FolderFiles(FormFolder("Taken")), std::vector<std::string>{"form.8ZForm"});
        EXPECT_EQ(FolderFiles(FormFolder("Stray")), std::vector<std::string>{"notes.txt"});
        EXPECT_EQ(editor.fBeeps, beeps + (refusal.withEditor ? 1 : 0));
        EXPECT_EQ(alerts.fTexts.size(), refusal.alerts);
    }
    document->SetQuestions(nullptr);

    // Taken by a folder made after the rename.
    ASSERT_TRUE(document->SetName(VString("Late")));
    document->SetDirty(true);
    fs::create_directories(FormFolder("Late"));
    std::ofstream(FormFolder("Late") / "form.8ZForm") << "{}";
    EXPECT_FALSE(document->Save());
    EXPECT_TRUE(document->IsDirty());
    EXPECT_EQ(document->GetName().ToStdString(), "Late");
    EXPECT_TRUE(fs::exists(FormFolder("F") / "form.8ZForm"));
    EXPECT_EQ(ReadText(FormFolder("Late") / "form.8ZForm"), "{}");
}

TEST_F(FormListDocuments, TheEditLockMakesOtherDocumentsOfTheFormReadOnly)
{
    std::unique_ptr<VJSONLayoutDocument> first = Open("F");
    std::unique_ptr<VJSONLayoutDocument> second = Open("F");
    EXPECT_FALSE(first->Lock(false, false));
    EXPECT_NE(first->GetUserLock(), nullptr);
    EXPECT_FALSE(first->IsLocked());
    // Held elsewhere: read-only, and a save is refused.
    EXPECT_TRUE(second->Lock(false, false));
    EXPECT_TRUE(second->IsLocked());
    second->SetDirty(true);
    EXPECT_FALSE(second->Save());
    // Nor does it get a new page, even when the user would confirm one.
    bool asked = false;
    second->SetCreatePageAnswer([&] {
        asked = true;
        return true;
    });
    second->ChangePage(1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(second->GetPageCount(), 1);
    EXPECT_EQ(second->GetCurrentPage(), 1);
    // Locking again keeps the lock held.
    EXPECT_FALSE(first->Lock(false, false));

    first->Unlock();
    EXPECT_EQ(first->GetUserLock(), nullptr);
    // Taken now, with the form read again from its file.
    std::ofstream(FormFolder("F") / "form.8ZForm") << R"({"pages":[null,{"objects":{"New":{"type":"button"}}}]})";
    EXPECT_FALSE(second->Lock(false, true));
    EXPECT_FALSE(second->IsLocked());
    EXPECT_NE(second->FindObject(VString("New")), nullptr);
    // A form the list does not know has no lock to take.
    VJSONLayoutDocument stray(fDatabase.Get(), VFilePath(VString((fRoot / "stray" / "form.8ZForm").c_str())));
    EXPECT_TRUE(stray.Lock(false, false));
    EXPECT_TRUE(stray.IsLocked());
}

TEST_F(FormListDocuments, ASavedFormTellsTheListItsDestination)
{
    std::unique_ptr<VJSONLayoutDocument> document = Open("F");
    std::vector<VFormInfoMinimal> infos;
    auto kind = [&] {
        infos.clear();
        fList->GetFormInfos(infos, 0);
        for (const VFormInfoMinimal& info : infos)
            if (info.fName.EqualToStringRaw(VString("F")))
                return int(info.fKind);
        return -1;
    };
    VJSONLayoutCommand command(106);
    command.SetString(VString("listScreen"), false);
    bool refresh = false, redraw = false;
    ASSERT_TRUE(document->SetProperty(106, &command, refresh, redraw));
    EXPECT_NE(kind(), 2);   // not before the save
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(kind(), 2);
    command.SetString(VString("detailPrinter"), false);
    ASSERT_TRUE(document->SetProperty(106, &command, refresh, redraw));
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(kind(), 3);
}

TEST_F(FormListDocuments, InheritedFormsAreMeasuredAndACycleIsLoadedOnce)
{
    std::unique_ptr<VJSONLayoutDocument> child = Open("Child");
    VRefPtr<VFormInfo> info = AdoptRef(child->RetainInheritedFormInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetName().ToStdString(), "Base");
    Rect bounds{};
    ASSERT_TRUE(child->GetBaseFormSize(&bounds));
    EXPECT_EQ(Bounds(bounds), "250,150,300,200");
    ASSERT_NE(child->GetBaseFormDocument(), nullptr);
    EXPECT_EQ(child->GetBaseFormDocument()->GetParentDocument(), child.get());
    // The page is as large as the base beneath it.
    ASSERT_TRUE(child->MakeLimits());
    EXPECT_EQ(child->GetFormWidth(), 300);
    EXPECT_EQ(child->GetFormHeight(), 200);
    child->GetPreviewBounds(false, 1, true, &bounds);
    EXPECT_EQ(Bounds(bounds), "0,0,300,200");
    child->GetPreviewBounds(false, 1, false, &bounds);
    EXPECT_EQ(Bounds(bounds), "0,0,20,20");

    // Another inherited form: the base is dropped and found again.
    VJSONLayoutCommand command(111);
    command.SetString(VString("Taken"), false);
    bool refresh = false, redraw = false;
    ASSERT_TRUE(child->SetProperty(111, &command, refresh, redraw));
    EXPECT_EQ(child->GetBaseFormDocument(), nullptr);
    ASSERT_TRUE(child->GetBaseFormSize(&bounds));
    EXPECT_EQ(Bounds(bounds), "0,0,0,0");   // nothing on its pages
    EXPECT_EQ(child->GetBaseFormDocument()->GetName().ToStdString(), "Taken");

    // A form inheriting itself loads no base; a cycle of three loads each
    // form once beneath the first.
    std::unique_ptr<VJSONLayoutDocument> self = Open("Self");
    EXPECT_FALSE(self->GetBaseFormSize(&bounds));
    EXPECT_EQ(self->GetBaseFormDocument(), nullptr);
    ASSERT_TRUE(self->MakeLimits());
    EXPECT_EQ(self->GetFormWidth(), 20);

    std::unique_ptr<VJSONLayoutDocument> loop = Open("Loop1");
    ASSERT_TRUE(loop->MakeLimits());
    EXPECT_EQ(loop->GetFormWidth(), 90);
    const VJSONLayoutDocument* second = loop->GetBaseFormDocument();
    ASSERT_NE(second, nullptr);
    const VJSONLayoutDocument* third = second->GetBaseFormDocument();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetName().ToStdString(), "Loop3");
    EXPECT_EQ(third->GetBaseFormDocument(), nullptr);

    // An inherited form of a table that does not exist is none.
    command = VJSONLayoutCommand(110);
    command.SetString(VString("NoSuchTable"), false);
    ASSERT_TRUE(child->SetProperty(110, &command, refresh, redraw));
    EXPECT_EQ(VRefPtr<VFormInfo>(AdoptRef(child->RetainInheritedFormInfo())).Get(), nullptr);
}

TEST(LayoutFormPreview, ThePreviewBoundsOfAPage)
{
    RegisterTestWidgets();
    struct Case {
        const char* name;
        const char* form;
        bool selectionOnly;
        int page;
        const char* bounds;
    };
    const char* objects = R"("pages":[{"objects":{"Z":{"type":"button","left":5,"top":300,"width":10,"height":10}}},)"
                          R"({"objects":{"A":{"type":"button","left":10,"top":20,"width":30,"height":40},)"
                          R"("B":{"type":"button","left":100,"top":5,"width":10,"height":10}}},)"
                          R"({"objects":{"C":{"type":"button","left":7,"top":8,"width":5000,"height":1}}}]})";
    const Case cases[] = {
        {"automatic size: the union with page 0 and the margins", R"({"rightMargin":-4,"bottomMargin":6,)", false, 1,
         "5,5,114,316"},
        {"another page than the current one", R"({)", false, 2, "5,8,4005,310"},
        {"the selection alone, without margins", R"({"rightMargin":20,)", true, -1, "10,20,40,60"},
        {"a fixed size", R"({"width":-320,"height":240,)", false, 1, "0,0,320,240"},
        {"an anchor and its margins", R"({"formSizeAnchor":"b","rightMargin":3,"bottomMargin":-2,)", false, 1,
         "0,0,113,17"},
        {"beyond the last page", R"({)", false, 7, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VRefPtr<VJSONObject> root = Parse(std::string(c.form) + objects);
        VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/P/form.8ZForm")));
        ASSERT_EQ(document.LoadFromJSON(root.Get(), false), 1);
        document.FindObject(VString("A"))->SelectObject();
        Rect bounds{1, 1, 1, 1};
        document.GetPreviewBounds(c.selectionOnly, c.page, true, &bounds);
        EXPECT_EQ(Bounds(bounds), c.bounds);
    }

    // A flat selected object keeps its line's thickness.
    VRefPtr<VJSONObject> root = Parse(R"({"pages":[null,{"objects":{)"
                                      R"("L":{"type":"button","left":10,"top":20,"width":30,"height":0}}}]})");
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/P/form.8ZForm")));
    ASSERT_EQ(document.LoadFromJSON(root.Get(), false), 1);
    VJsonLayoutObject* line = document.FindObject(VString("L"));
    line->GetDrawingSpec().SetLineWidth(3);
    Rect bounds{1, 1, 1, 1};
    document.GetPreviewBounds(true, -1, false, &bounds);
    EXPECT_EQ(Bounds(bounds), "0,0,0,0") << "nothing selected";
    line->SelectObject();
    document.GetPreviewBounds(true, -1, false, &bounds);
    EXPECT_EQ(Bounds(bounds), "10,20,40,23");
}

TEST(LayoutFormPreview, TheChoicesOfTheFormSizingAndOfTheDestination)
{
    RegisterTestWidgets();
    VFormEditorMgr_JSON::Init(false);
    LayoutEditor_Globals_JSONForm& globals = VFormEditorMgr_JSON::Get()->GetGlobals();
    globals.SetChoiceListEx(VString("projectform::destination"), {{VJSONValue(VString("detailScreen")), VString("D")}});
    globals.SetChoiceListEx(VString("tableform::destination"), {{VJSONValue(VString("listScreen")), VString("L")}});
    VRefPtr<VJSONObject> root = Parse(R"({"pages":[{"objects":{"Z":{"type":"button"}}},)"
                                      R"({"objects":{"A":{"type":"button"},"B":{"type":"button"}}},)"
                                      R"({"objects":{"C":{"type":"button"}}}]})");
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/P/form.8ZForm")));
    ASSERT_EQ(document.LoadFromJSON(root.Get(), false), 1);
    auto labels = [](const VChoiceListEx* inList) {
        std::string text;
        for (const VChoiceListEx::Entry& entry : inList->GetEntries())
            text += (text.empty() ? "" : ",") + entry.fLabel.ToStdString();
        return text;
    };

    // Automatic and fixed size, then every object of every page.
    VJSONLayoutCommand sizing(150);
    document.UpdateChoiceList(150, &sizing);
    const VChoiceListEx* list = sizing.GetChoiceListEx(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(labels(list), "Automatic size,Fixed size,Z,A,B,C");
    EXPECT_EQ(list->IndexFromJSONProp(VJSONValue(2.0)), 2);
    EXPECT_EQ(list->IndexFromJSONProp(VJSONValue(VString("B"))), 5);
    // Refreshed with the objects: a renamed object shows its new name, and
    // an unchanged form leaves the list as it was.
    const uint32_t stamp = list->GetStamp();
    document.UpdateChoiceList(150, &sizing);
    EXPECT_EQ(list->GetStamp(), stamp);
    VString name("Anchor");
    ASSERT_TRUE(document.RenameObject(document.FindObject(VString("A")), name, false));
    document.UpdateChoiceList(150, &sizing);
    EXPECT_EQ(labels(sizing.GetChoiceListEx(nullptr)), "Automatic size,Fixed size,Z,Anchor,B,C");

    // A project form offers the project forms' destinations.
    VJSONLayoutCommand destination(106);
    document.UpdateChoiceList(106, &destination);
    ASSERT_NE(destination.GetChoiceListEx(nullptr), nullptr);
    EXPECT_EQ(labels(destination.GetChoiceListEx(nullptr)), "D");
    // Other properties get no list.
    VJSONLayoutCommand other(101);
    document.UpdateChoiceList(101, &other);
    EXPECT_EQ(other.GetChoiceListEx(nullptr), nullptr);
}

TEST_F(FormListDocuments, PreviewsAreCutInsetScaledAndDrawInheritedForms)
{
    VPicture picture;
    double width = 0, height = 0;
    std::unique_ptr<VJSONLayoutDocument> wide = Open("Wide");
    Rect bounds{};
    wide->GetPreviewBounds(false, 1, true, &bounds);
    ASSERT_TRUE(wide->BuildPreview(false, 1, true, true, nullptr, 0, picture, &width, &height));
    EXPECT_EQ(PNGSize(picture), "4000x" + std::to_string(bounds.bottom) + "@0");

    // The selection (50 x 20 at 10, 10) grown or shrunk by the inset.
    std::unique_ptr<VJSONLayoutDocument> form = Open("F");
    EXPECT_FALSE(form->BuildPreview(true, -1, false, false, nullptr, 0, picture));
    EXPECT_TRUE(picture.IsPictEmpty());
    form->FindObject(VString("A"))->SelectObject(nullptr, true);
    const struct {
        short fInset;
        const char* fSize;
    } kInsets[] = {{0, "50x20@0"}, {-4, "58x28@0"}, {4, "42x12@0"}, {10, "30x0@0"}};
    for (const auto& test : kInsets) {
        SCOPED_TRACE(test.fInset);
        const bool built = form->BuildPreview(true, -1, false, false, nullptr, test.fInset, picture);
        EXPECT_EQ(built ? PNGSize(picture) : std::string("30x0@0"), test.fSize);
    }

    // Twice the pixels at scale factor 2, the size in points kept.
    ASSERT_TRUE(VDisplay::SetMainScaleFactor(2));
    const bool scaled = form->BuildPreview(true, -1, false, false, nullptr, 0, picture, &width, &height);
    ASSERT_TRUE(VDisplay::SetMainScaleFactor(1));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(PNGSize(picture), "100x40@5669/5669");
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 20);
    EXPECT_FALSE(VDisplay::SetMainScaleFactor(0.5));

    // Forms inheriting each other in a ring: drawn once each, and done.
    std::unique_ptr<VJSONLayoutDocument> loop = Open("Loop1");
    ASSERT_TRUE(loop->BuildPreview(false, 1, true, true, nullptr, 0, picture, &width, &height));
    EXPECT_EQ(width, 90);
    ASSERT_NE(loop->GetBaseFormDocument(), nullptr);
    ASSERT_NE(loop->GetBaseFormDocument()->GetBaseFormDocument(), nullptr);
    EXPECT_EQ(loop->GetBaseFormDocument()->GetBaseFormDocument()->GetBaseFormDocument(), nullptr);
}

// A form's picture without an editor: by its identifier in the form list
// (the inherited form beneath it), or from a form file of extension "json"
// such as one of the Resources folder; the same pixels as the document's
// own preview.
TEST_F(FormListDocuments, FormPreviewsByIdentifierOrByFile)
{
    VPicture picture, opened;
    ASSERT_TRUE(VJSONLayoutDocument::BuildFormPreview(fDatabase.Get(), nullptr, fList->GetFormIDFromName(VString("F")),
                                                      true, picture));
    EXPECT_EQ(PNGSize(picture), "60x30@0");
    ASSERT_TRUE(Open("F")->BuildPreview(false, 1, true, true, nullptr, 0, opened));
    ASSERT_EQ(picture.GetDataSize(), opened.GetDataSize());
    EXPECT_EQ(std::memcmp(picture.GetDataPtr(), opened.GetDataPtr(), picture.GetDataSize()), 0);
    ASSERT_TRUE(VJSONLayoutDocument::BuildFormPreview(fDatabase.Get(), nullptr,
                                                      fList->GetFormIDFromName(VString("Child")), true, picture));
    EXPECT_EQ(PNGSize(picture), "300x200@0") << "its inherited form beneath";

    // A file of the Resources folder.
    fs::create_directories(fRoot / "Project" / "Resources");
    std::ofstream(fRoot / "Project" / "Resources" / "card.json")
        << R"({"pages":[null,{"objects":{"A":{"type":"button","left":10,"top":10,"width":50,"height":20}}}]})";
    std::ofstream(fRoot / "Project" / "Resources" / "broken.json") << "{\"pages\":[null,";
    const auto file = [&](const char* inName) {
        return VFilePath(VString((fRoot / "Project" / "Resources" / inName).c_str()));
    };
    ASSERT_TRUE(VJSONLayoutDocument::BuildFormPreview(fDatabase.Get(), file("card.json"), true, picture));
    EXPECT_EQ(picture.GetDataSize(), opened.GetDataSize());
    EXPECT_EQ(std::memcmp(picture.GetDataPtr(), opened.GetDataPtr(), picture.GetDataSize()), 0);

    // Nothing to show: no identifier, another extension, a file that does
    // not read, or is not there.
    EXPECT_FALSE(VJSONLayoutDocument::BuildFormPreview(fDatabase.Get(), nullptr, 0, true, picture));
    EXPECT_TRUE(picture.IsPictEmpty());
    const VFilePath kNone[] = {VFilePath(VString((FormFolder("F") / "form.8ZForm").c_str())), file("broken.json"),
                               file("missing.json")};
    for (const VFilePath& none : kNone) {
        SCOPED_TRACE(none.GetPath().ToStdString());
        ASSERT_TRUE(VJSONLayoutDocument::BuildFormPreview(fDatabase.Get(), file("card.json"), true, picture));
        EXPECT_FALSE(VJSONLayoutDocument::BuildFormPreview(fDatabase.Get(), none, true, picture));
        EXPECT_TRUE(picture.IsPictEmpty());
    }
}

namespace {

// A component of the host: a project of its own, named as its folder.
class NamedComponent : public V8ZDatabase {
public:
    explicit NamedComponent(const char* inName) : fName(inName) {}
    void GetName(VString& outName, bool) const override { outName = fName; }

private:
    VString fName;
};

}   // namespace

// The component forms a project form's subform may show: the shared project
// forms of each component (no destination or a detail screen), "name
// (component)" by name within each component, a "-" between components, a
// name an earlier component has left out; the subform's project forms end
// with them after a "-".
TEST_F(FormListDocuments, TheComponentFormsListTheSharedFormsOfEachComponent)
{
    struct Component {
        const char* name;
        std::vector<std::pair<const char*, const char*>> forms;   // name, definition
    };
    const Component components[] = {
        {"Tools",
         {{"Picker", R"({"shared":true,"pages":[null]})"},
          {"About", R"({"shared":true,"destination":"detailScreen","pages":[null]})"},
          {"Private", R"({"pages":[null]})"},
          {"Rows", R"({"shared":true,"destination":"listScreen","pages":[null]})"}}},
        {"Charts", {{"Picker", R"({"shared":true,"pages":[null]})"}, {"Chart", R"({"shared":true,"pages":[null]})"}}},
        {"Empty", {}},
    };
    std::vector<VRefPtr<V8ZDatabase>> opened;
    for (const Component& c : components) {
        const fs::path root = fRoot / c.name;
        fs::create_directories(root / "Project");
        std::ofstream(root / "Project" / (std::string(c.name) + ".8ZProject")) << "{}";
        for (const auto& [name, json] : c.forms) {
            fs::create_directories(root / "Project/Sources/Forms" / name);
            std::ofstream(root / "Project/Sources/Forms" / name / "form.8ZForm") << json;
        }
        VRefPtr<V8ZDatabase> component = AdoptRef<V8ZDatabase>(new NamedComponent(c.name));
        VFile project(VFilePath(VString((root / "Project" / (std::string(c.name) + ".8ZProject")).c_str())));
        ASSERT_TRUE(component->_Init_Project(&project));
        // The first listing keeps the forms' attributes, the next reads them.
        component->SetProjectFormList(VFormList_json::Create(component.Get(), 0));
        component->SetProjectFormList(VFormList_json::Create(component.Get(), 0));
        ASSERT_TRUE(fDatabase->_AddLoadedComponent(component.Get()));
        opened.push_back(component);
    }
    LayoutEditor_Globals_JSONForm globals;
    globals.BuildComponentFormList(fDatabase.Get());
    const auto entries = [&](const char* inList) {
        std::string text;
        if (const VChoiceListEx* list = globals.GetChoiceListEx(VString(inList)))
            for (const VChoiceListEx::Entry& e : list->GetEntries())
                text += (text.empty() ? "" : ";") + e.fLabel.ToStdString() + "=" +
                        (e.fValue.IsString() ? e.fValue.GetStringPtr()->ToStdString() : "-") + "/" +
                        std::to_string(e.fEnum);
        return text;
    };
    EXPECT_EQ(entries(LayoutEditor_Globals_JSONForm::kComponentForms),
              "About (Tools)=About/0;Picker (Tools)=Picker/0;-=-/-3;Chart (Charts)=Chart/0");
    std::unique_ptr<VJSONLayoutDocument> document = Open("F");
    globals.Synchronize_SubformTable(0, *document);
    const std::string projectForms = entries(LayoutEditor_Globals_JSONForm::kSubformProjectForms);
    EXPECT_NE(projectForms.find(";-=-/-1;About (Tools)=About/0;Picker (Tools)=Picker/0;-=-/-3;Chart (Charts)=Chart/0"),
              std::string::npos)
        << projectForms;
    // Without components the list is empty and the project forms end
    // with the project's own.
    fDatabase->_UnloadComponents();
    globals.BuildComponentFormList(fDatabase.Get());
    EXPECT_EQ(entries(LayoutEditor_Globals_JSONForm::kComponentForms), "");
    for (VRefPtr<V8ZDatabase>& component : opened)
        component->SetProjectFormList(nullptr);
}
