// The project form editor over a real project in a temporary folder (two
// forms, their object method files, the method repository): copy and paste
// between the forms with the use-or-duplicate question answered by a
// scripted dialog, the saved form read back; method files opened, created,
// replaced and removed on reset with undo; method paths that leave the
// form's folder refused with nothing written or deleted; and drops of a
// form folder, fields, objects of another form and text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VLayoutScrapKinds.h"
#include "methods/V8ZRepository.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_json.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VFolder.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VScrap.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/support/ApplicationStrings.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

// IsProject follows GetProject at every call, so the answer changes from false to true once
// SetUp's _Init_Project has given the database its project.
class MethodFilesDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

// Read in binary, so the text compares byte for byte with what was written. A file that can't be
// opened reads as "", just as an empty one does, which is why presence is asked of fs::exists.
std::string ReadMethodTest(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteMethodTest(const fs::path& inPath, const std::string& inText)
{
    // An ofstream makes no folders, so the form folder and its "ObjectMethods" have to be there
    // before the open.
    fs::create_directories(inPath.parent_path());
    // Opening truncates, so a second write to the same path replaces the text. The stream closes
    // on return, and a read right after it sees all of the text.
    std::ofstream out(inPath, std::ios::binary);
    out << inText;
}

VFilePath MethodPathOf(const fs::path& inPath) { return VFilePath(VString(inPath.string().c_str())); }

// A message dialog answered by script: each question takes the next
// answer ("action" and the apply-to-all option) and is recorded.
struct ScriptedAnswer {
    // What a number means depends on the question: for copy-or-use 1 copies and 3 uses the same
    // file, for delete-or-keep 1 deletes and 3 keeps, for use-or-replace 1 uses, 2 replaces and 0
    // cancels.
    int fAction;
    // With 1 the answer also holds for the objects still to come in the same command, so two
    // buttons bring one question; 0 answers this question alone.
    int fApplyToAll;
};

// No window is behind this dialog. The answer travels through the description object, not through
// dialog fields, so the getters find nothing and the setters drop what they are given.
class ScriptedMessageDialog : public V8ZDialog {
public:
    ScriptedMessageDialog(I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, ScriptedAnswer inAnswer)
        : fDelegate(inDelegate), fDescription(inDescription), fAnswer(inAnswer)
    {}
    bool IsValidated() const override { return true; }
    bool GetReal(const VString&, double&) override { return false; }
    bool GetString(const VString&, VString&) override { return false; }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    // Stands in for the user: both values go into the description first and only then is the
    // delegate told of the close, so that they are in place if the delegate reads them during that
    // call. It returns at once, so no test waits for input.
    void RunEventLoop() override
    {
        (void)fDescription->SetProperty(MessageDialogKeys::action, VJSONValue(double(fAnswer.fAction)));
        (void)fDescription->SetProperty(MessageDialogKeys::optionValue, VJSONValue(double(fAnswer.fApplyToAll)));
        // The delegate must still be attached here and in Show: both use the pointer without a
        // test, and DetachDelegate sets it to null.
        fDelegate->DoDialogClosed(this);
    }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    // There is no count of references: one Release ends the object, which therefore has to come
    // from new, as in Create, and must not be used afterwards.
    void Release() override { delete this; }

private:
    // Neither the delegate nor the description is owned; both have to outlive the run of the
    // dialog.
    I8ZDialogDelegate* fDelegate;
    VJSONObject* fDescription;
    ScriptedAnswer fAnswer;
};

// Takes the place of the current dialog presenter for as long as it lives, so a test declares it
// in the block whose questions it answers. Each question asked meanwhile goes through Create,
// which records it and hands out the next answer.
class ScriptedQuestions : public I8ZDialogPresenter {
public:
    // The previous presenter is kept before the current one is replaced, and the destructor puts
    // it back. Objects of this class must therefore end in the reverse order of their making, as
    // local variables do.
    ScriptedQuestions() : fPrevious(Current()) { Current() = this; }
    ~ScriptedQuestions() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        VString text;
        (void)inDescription->GetPropertyAsString(MessageDialogKeys::main, text);
        fMains.push_back(text.ToStdString());
        (void)inDescription->GetPropertyAsString(MessageDialogKeys::additional, text);
        fAdditionals.push_back(text.ToStdString());
        // The apply-to-all choice is offered when the buttons object has an option entry; with no
        // such object the flag stays false. The test is for presence, whatever the value of the
        // entry.
        VJSONValue buttons;
        bool option = false;
        if (inDescription->GetProperty(MessageDialogKeys::buttons, buttons) && buttons.GetObject() != nullptr)
            option = buttons.GetObject()->HasProperty(MessageDialogKeys::option);
        fOptions.push_back(option);
        // A question beyond the script gets action 0 for this one object. An unexpected question
        // thus neither blocks nor crashes the test but shows up as one more entry in fMains.
        ScriptedAnswer answer{0, 0};
        if (!fAnswers.empty()) {
            answer = fAnswers.front();
            fAnswers.pop_front();
        }
        // The caller gets a plain pointer and frees the dialog through Release.
        return new ScriptedMessageDialog(inDelegate, inDescription, answer);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool IsHeadless() const override { return false; }

    // Taken from the front, one for each question, so they are pushed in the order in which the
    // questions will come, before the command that asks them.
    std::deque<ScriptedAnswer> fAnswers;
    // These two and fOptions grow together in Create: the same index is the same question, and the
    // size of any of them is the number of questions asked.
    std::vector<std::string> fMains, fAdditionals;
    std::vector<bool> fOptions;

private:
    I8ZDialogPresenter* fPrevious;
};

// Two buttons with custom method files of "ObjectMethods/", and a text.
constexpr const char* kSourceForm =
    R"({"pages":[null,{"objects":{)"
    R"("Save":{"type":"button","text":"Save","left":40,"top":30,"width":80,"height":24,)"
    R"("method":"ObjectMethods/Common.8zm"},)"
    R"("Load":{"type":"button","text":"Load","left":40,"top":70,"width":80,"height":24,)"
    R"("method":"ObjectMethods/Loader.8zm"},)"
    R"("Note":{"type":"text","text":"Note","left":200,"top":30,"width":80,"height":16}}}]})";

// An empty page whose folder already holds files of the same names.
constexpr const char* kTargetForm = R"({"pages":[null,{"objects":{}}]})";

// Each test gets a project of its own on disk and the chain that serves it: database, repository,
// method list and the database's method source. Open then adds documents with their editors, and
// TearDown takes all of it apart from the user end back to the owner.
class EditorMethodFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)VI_Manager::Init();
        VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
        // mkdtemp writes the unique letters over the six X in place, hence the modifiable string,
        // and fRoot is taken from it only after the call. A folder for each test keeps the files
        // of one from being seen by another.
        std::string pattern = (fs::temp_directory_path() / "editormethodsXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        // The project file has to be on disk before _Init_Project is given its path further down.
        WriteMethodTest(fRoot / "Project" / "Shop.8ZProject", "{}");
        fs::create_directories(fRoot / "Project" / "Sources" / "Methods");
        WriteMethodTest(FormFolder("Source") / "form.8ZForm", kSourceForm);
        WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Common.8zm", "// save\n");
        WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Loader.8zm", "// load\n");
        WriteMethodTest(FormFolder("Target") / "form.8ZForm", kTargetForm);
        // The same two file names as in "Source" but other texts, so that pasting meets a conflict
        // for both buttons and the text read back tells whose file it is.
        WriteMethodTest(FormFolder("Target") / "ObjectMethods" / "Common.8zm", "// target's own\n");
        WriteMethodTest(FormFolder("Target") / "ObjectMethods" / "Loader.8zm", "// target's loader\n");
        fDatabase = AdoptRef(new MethodFilesDatabase());
        VFile projectFile(MethodPathOf(fRoot / "Project" / "Shop.8ZProject"));
        // Must come before the repository is made, which is given the project the database holds
        // by then.
        ASSERT_TRUE(fDatabase->_Init_Project(&projectFile));
        fRepository = AdoptRef(V8ZRepository_file::Create(fDatabase.Get(), fDatabase->GetProject(), false));
        fList = fRepository->CreateProjectMethodList(false);
        // The one list is handed to the repository and to the database as a plain pointer;
        // TearDown clears both before the repository goes.
        fRepository->SetMethodList(fList);
        fDatabase->SetProjectMethodList(fList);
        fSource = std::make_unique<VRepositoryDatabaseMethods>(fRepository.Get());
        // Registers fSource as the method source of this database. The registration holds a plain
        // pointer, so it is withdrawn before fSource is freed.
        SetDatabaseMethods(fDatabase.Get(), fSource.get());
    }
    void TearDown() override
    {
        // An editor holds a pointer to its document, so the editors go first. The tests that
        // reopen a form in a loop keep the same order.
        fEditors.clear();
        fDocuments.clear();
        // Withdrawn while fSource still exists; freeing the source first would leave the database
        // pointing at a dead object.
        SetDatabaseMethods(fDatabase.Get(), nullptr);
        fRepository->SetMethodList(nullptr);
        fDatabase->SetProjectMethodList(nullptr);
        fSource.reset();
        // The repository was made over the database and its project, so it is released before the
        // database.
        fRepository = nullptr;
        fDatabase = nullptr;
        // The error context is shared by the tests of the process, and what a refused or failed
        // operation left in it would otherwise be met by the next test.
        VErrorContext::Current().Clear();
        std::error_code ec;
        // With an error code the removal doesn't throw, so a leftover folder can't turn a passed
        // test into a failed one.
        fs::remove_all(fRoot, ec);
    }
    fs::path FormFolder(const char* inName) const { return fRoot / "Project" / "Sources" / "Forms" / inName; }
    // The form read into a document with its editor.
    LayoutEditor_JSONForm& Open(const char* inName)
    {
        // The vector owns the document through a pointer of its own, so opening a second form may
        // move the vector's storage while references to the first document and editor stay valid.
        // Tests hold "Source" and "Target" side by side this way.
        fDocuments.push_back(
            std::make_unique<VJSONLayoutDocument>(fDatabase.Get(), MethodPathOf(FormFolder(inName) / "form.8ZForm")));
        VJSONLayoutDocument& document = *fDocuments.back();
        // EXPECT rather than ASSERT, since an ASSERT returns without a value and this function has
        // to return a reference.
        EXPECT_TRUE(document.ReadLayout(0, false));
        // The objects of these forms are on page 1: the "pages" array starts with null at index 0.
        document.SetCurrentPage(1);
        fEditors.push_back(std::make_unique<LayoutEditor_JSONForm>(&document));
        fEditors.back()->SetContentRect(VRect{0, 0, 500, 400});
        return *fEditors.back();
    }
    // Gives null when no object has the name. The pointer is good only until the document is read
    // again or the object is deleted, so tests ask again after a revert.
    static VJsonLayoutObject* Object(LayoutEditor_JSONForm& inEditor, const char* inName)
    {
        return inEditor.GetDocument()->FindObject(VString(inName));
    }
    // Tells two states apart: "none" for a missing object or one that gives no method at all, and
    // "" for an object whose method reads as empty, which is what the tests expect after a reset.
    static std::string MethodOf(VJsonLayoutObject* inObject)
    {
        VString path;
        if (inObject == nullptr || !inObject->GetObjectMethod(path))
            return "none";
        return path.ToStdString();
    }

    fs::path fRoot;
    VRefPtr<MethodFilesDatabase> fDatabase;
    VRefPtr<V8ZRepository_file> fRepository;
    // Not owned here; it comes from the repository's CreateProjectMethodList and is cleared from
    // both holders in TearDown.
    VMethodList_json* fList = nullptr;
    std::unique_ptr<VRepositoryDatabaseMethods> fSource;
    ApplicationStrings fStrings;
    std::vector<std::unique_ptr<VJSONLayoutDocument>> fDocuments;
    // Declared after fDocuments, so even without TearDown's explicit clearing the editors would be
    // destroyed before the documents they point to.
    std::vector<std::unique_ptr<LayoutEditor_JSONForm>> fEditors;
};

TEST_F(EditorMethodFiles, PastingIntoAnotherFormAsksOnceAndTheSavedFormKeepsTheAnswer)
{
    struct Case {
        const char* fLabel;
        int fAction;   // 1 copy the files, anything else use the target's
        // A copied file is named after its object: "Save" refers to Common.8zm in the source form,
        // and its copy becomes Save.8zm. With use the reference stays as it was and now means the
        // target's own Common.8zm.
        const char* fSaveMethod;
        const char* fSaveText;   // the file the pasted "Save" button names
    };
    const Case cases[] = {
        {"copy for all", 1, "ObjectMethods/Save.8zm", "// save\n"},
        {"use for all", 3, "ObjectMethods/Common.8zm", "// target's own\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fLabel);
        fEditors.clear();
        fDocuments.clear();
        std::error_code ec;
        // The copy case leaves Save.8zm and Load.8zm behind and a saved form with two buttons in
        // it. All three are put back so that the second case starts from the same empty page.
        fs::remove(FormFolder("Target") / "ObjectMethods" / "Save.8zm", ec);
        fs::remove(FormFolder("Target") / "ObjectMethods" / "Load.8zm", ec);
        WriteMethodTest(FormFolder("Target") / "form.8ZForm", kTargetForm);
        LayoutEditor_JSONForm& source = Open("Source");
        LayoutEditor_JSONForm& target = Open("Target");
        Object(source, "Save")->SelectObject(&source, true);
        // Selecting adds to the selection, so the copy carries both buttons, each with a method
        // file whose name is taken in the target.
        Object(source, "Load")->SelectObject(&source, true);
        VScrap scrap;
        ASSERT_TRUE(source.DoCopy(&scrap));
        EXPECT_TRUE(target.CanPaste(&scrap));

        ScriptedQuestions questions;
        // One answer for two conflicts. Were the second button to ask as well, it would get action
        // 0 and fMains would count two.
        questions.fAnswers.push_back({test.fAction, 1});
        ASSERT_TRUE(target.DoPaste(&scrap));
        ASSERT_EQ(questions.fMains.size(), 1u);   // the apply-to-all answer held for the second button
        EXPECT_TRUE(questions.fOptions[0]);
        // The question names the file in conflict; the first one asked about is that of "Save".
        EXPECT_NE(questions.fAdditionals[0].find("ObjectMethods/Common.8zm"), std::string::npos);

        ASSERT_TRUE(target.SaveWindow(true, false));
        // A second document reads the file from disk, so the checks below see what was saved and
        // not what the editor still holds in memory.
        VJSONLayoutDocument saved(fDatabase.Get(), MethodPathOf(FormFolder("Target") / "form.8ZForm"));
        ASSERT_TRUE(saved.ReadLayout(0, false));
        VJsonLayoutObject* save = saved.FindObject(VString("Save"));
        ASSERT_NE(save, nullptr);
        ASSERT_NE(saved.FindObject(VString("Load")), nullptr);
        EXPECT_EQ(MethodOf(save), test.fSaveMethod);
        EXPECT_EQ(ReadMethodTest(FormFolder("Target") / test.fSaveMethod), test.fSaveText);
        // The target's own file is never written over.
        EXPECT_EQ(ReadMethodTest(FormFolder("Target") / "ObjectMethods" / "Common.8zm"), "// target's own\n");
        // The saved file is plain JSON a reader of its own takes.
        const std::string text = ReadMethodTest(FormFolder("Target") / "form.8ZForm");
        VJSONValue root;
        EXPECT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), root), VE_OK);
        EXPECT_TRUE(root.IsObject());
    }
}

TEST_F(EditorMethodFiles, BinaryCopiesAndBrokenPasteboardsPasteNothing)
{
    LayoutEditor_JSONForm& target = Open("Target");
    struct Case {
        const char* fLabel;
        const char* fKind;
        std::string fData;
    };
    // The JSON pasteboard kind is filled with UTF-16 text, and PutData counts bytes, hence the
    // size times 2 in the table. This text stops right after the key "A", so it has no complete
    // value to read.
    const std::u16string broken = u"{\"objects\": {\"A\": ";
    // Well-formed JSON with left and top in place, so the widget type alone is the reason for
    // pasting nothing.
    const std::u16string unknown = u"{\"objects\":{\"A\":{\"type\":\"noSuchWidget\",\"left\":1,\"top\":1}}}";
    const Case cases[] = {
        {"binary form copy", SCRAP_KIND_LAYOUT_OBJECT, "binary"},
        {"JSON that does not parse", "dev.8i.rudadir.layout.object.json",
         std::string(reinterpret_cast<const char*>(broken.data()), broken.size() * 2)},
        {"an unknown widget type", "dev.8i.rudadir.layout.object.json",
         std::string(reinterpret_cast<const char*>(unknown.data()), unknown.size() * 2)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fLabel);
        VScrap scrap;
        ASSERT_TRUE(scrap.PutData(VString(test.fKind), test.fData.data(), test.fData.size()));
        // Only the binary kind is also expected to fail CanPaste; for the two JSON kinds the test
        // fixes the result of the paste alone.
        if (std::string(test.fKind) == SCRAP_KIND_LAYOUT_OBJECT) {
            // A binary copy also carries its editor bag and a preview
            // picture: neither makes it pastable here.
            ASSERT_TRUE(scrap.PutData(VString(SCRAP_KIND_LAYOUT_EDITOR), "bag", 3));
            ASSERT_TRUE(scrap.PutData(VScrap::PictureKindOfMime(VString("image/png")), "png", 3));
            ASSERT_TRUE(scrap.IsPictureAvailable());
            EXPECT_FALSE(target.CanPaste(&scrap));
        }
        // DoPaste may answer either way as long as no object is added; the count on the next line
        // is what matters for the document.
        EXPECT_FALSE(target.DoPaste(&scrap) && target.GetDocument()->CountObjects() > 0);
        EXPECT_EQ(target.GetDocument()->CountObjects(), 0);
    }
}

// The questions answered by script, and the duplicate-many dialog of the
// application's built-in dialogs answered with a grid of 2 columns, 1 row.
class QuestionsAndGrid : public ScriptedQuestions {
public:
    // The base class has already installed the presenter when this runs. The previous dialog
    // database is remembered before the global is pointed at the one opened from the application's
    // resources.
    QuestionsAndGrid() : fPreviousBase(gDatabase_dial8z)
    {
        VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_APP_RESOURCES))));
        // fBase holds the reference while the global is a plain pointer, so the dialog database
        // lives exactly as long as this object.
        fBase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        gDatabase_dial8z = fBase.Get();
    }
    // The global is restored in the body, before the members are destroyed, so at no moment does
    // it point at a released database.
    ~QuestionsAndGrid() override { gDatabase_dial8z = fPreviousBase; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    bool RunModal(V8ZDialog* inDialog) override
    {
        // Any other modal dialog gets false and is left unanswered, and fGrids counts only the
        // duplicate-many one.
        if (!inDialog->GetFormName().EqualToString(VString("DuplicateMany"), true))
            return false;
        ++fGrids;
        inDialog->SetLong(VString("HCopies"), 2);
        inDialog->SetLong(VString("VCopies"), 1);
        inDialog->SetLong(VString("HOffset"), 100);
        // The values are all set before the first action runs, so the action of HCopies and then
        // that of the OK button find 2 columns, 1 row and an offset of 100.
        inDialog->DoObjectAction(VString("HCopies"));
        inDialog->DoObjectAction(VString("bOK"));
        return true;
    }
    int fGrids = 0;

private:
    VRefPtr<V8ZDatabase_dial8z> fBase;
    V8ZDatabase_dial8z* fPreviousBase;
};

TEST_F(EditorMethodFiles, DuplicatingManyAsksOnceForAllAboutTheMethodFiles)
{
    // Each pass opens the form again from its file, so both start with the three objects of the
    // source form, whatever the pass before did in memory.
    for (const int action : {1, 3}) {   // 1 duplicate the files, 3 use the same
        SCOPED_TRACE(action == 1 ? "duplicate for all" : "use for all");
        fEditors.clear();
        fDocuments.clear();
        LayoutEditor_JSONForm& editor = Open("Source");
        Object(editor, "Save")->SelectObject(&editor, true);
        Object(editor, "Load")->SelectObject(&editor, true);
        QuestionsAndGrid questions;
        questions.fAnswers.push_back({action, 1});
        // The command is four letters, o, D, M and y, packed into 32 bits with the first in the
        // top byte.
        ASSERT_TRUE(editor.Handle8ZCommand((uint32_t('o') << 24) | (uint32_t('D') << 16) | (uint32_t('M') << 8) | 'y',
                                           nullptr, 0, 0));
        EXPECT_EQ(questions.fGrids, 1);
        ASSERT_EQ(questions.fMains.size(), 1u) << "the answer for all held for the second copy";
        EXPECT_TRUE(questions.fOptions[0]);
        std::vector<std::string> copies;
        for (::LayoutObject* o = editor.GetDocument()->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
            // The names given to the copies are not fixed by this test, so a copy is recognised as
            // whatever bears none of the three names of the form.
            const std::string name = o->GetName().ToStdString();
            if (name != "Save" && name != "Load" && name != "Note")
                copies.push_back(MethodOf(dynamic_cast<VJsonLayoutObject*>(o)));
        }
        // The 2 columns include the original: 2 by 1 places make one new object for each of the
        // two selected buttons.
        ASSERT_EQ(copies.size(), 2u);
        for (const std::string& method : copies) {
            // True when the copy still names one of the two files the originals use. Action 1 must
            // give a file of its own to each copy, action 3 must keep the shared one, and in both
            // cases the file named has to exist.
            const bool shared = method == "ObjectMethods/Common.8zm" || method == "ObjectMethods/Loader.8zm";
            EXPECT_EQ(shared, action != 1) << method;
            EXPECT_TRUE(fs::exists(FormFolder("Source") / method)) << method;
        }
    }
}

TEST_F(EditorMethodFiles, ResetDeletesTheStandardFileUnaskedAndUndoWritesItBack)
{
    // The standard file is the one named after its object, here Save.8zm for "Save". The form as
    // written names Common.8zm, so the file is made and the button pointed at it before the reset.
    WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Save.8zm", "// the standard one\n");
    LayoutEditor_JSONForm& editor = Open("Source");
    VJsonLayoutObject* save = Object(editor, "Save");
    save->PropSet_ObjectMethod(VString("ObjectMethods/Save.8zm"));
    save->SelectObject(&editor, true);

    // No answer is queued: the presenter is there to show, by an empty fMains, that a standard
    // file is deleted without a question.
    ScriptedQuestions questions;
    ASSERT_TRUE(editor.ResetObjectProperty(245));
    EXPECT_TRUE(questions.fMains.empty());
    EXPECT_FALSE(fs::exists(FormFolder("Source") / "ObjectMethods" / "Save.8zm"));
    // Empty, not "none": the object is still there and has lost only its reference.
    EXPECT_EQ(MethodOf(save), "");

    // The same single step that cleared the reference also removed the file, so one undo has to
    // bring both back.
    ASSERT_TRUE(editor.GetDocument()->Undo());
    EXPECT_EQ(ReadMethodTest(FormFolder("Source") / "ObjectMethods" / "Save.8zm"), "// the standard one\n");
    EXPECT_EQ(MethodOf(save), "ObjectMethods/Save.8zm");
}

// With nothing selected the property list resets the form's own method:
// its standard file goes, unasked, and one undo writes it back.
TEST_F(EditorMethodFiles, ResettingTheFormMethodDeletesItsStandardFileAndUndoWritesItBack)
{
    WriteMethodTest(FormFolder("Methods") / "form.8ZForm",
                    R"({"method":"method.8zm","windowTitle":"T","pages":[null,{"objects":{}}]})");
    // The form's standard method file is method.8zm beside form.8ZForm, not in "ObjectMethods".
    WriteMethodTest(FormFolder("Methods") / "method.8zm", "// the form's\n");
    LayoutEditor_JSONForm& editor = Open("Methods");
    VJSONLayoutDocument& document = *editor.GetDocument();
    ScriptedQuestions questions;
    ASSERT_TRUE(editor.ResetProperty(105));
    EXPECT_TRUE(questions.fMains.empty());
    EXPECT_FALSE(fs::exists(FormFolder("Methods") / "method.8zm"));
    EXPECT_EQ(document.GetProps().Get_Method().ToStdString(), "");
    // The document was just read and nothing else was edited, so the deletion of the file and the
    // change of the property together are the one step.
    EXPECT_EQ(document.CountUndoSteps(), 1u);

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(ReadMethodTest(FormFolder("Methods") / "method.8zm"), "// the form's\n");
    EXPECT_EQ(document.GetProps().Get_Method().ToStdString(), "method.8zm");

    // A title reset with nothing selected is the form's too.
    ASSERT_TRUE(editor.ResetProperty(101));
    // The key itself has to be gone from the form's JSON, which an empty title would not show; the
    // undo below is checked by presence in the same way.
    EXPECT_FALSE(document.GetFormJSON()->HasProperty(VString("windowTitle")));
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(document.GetFormJSON()->HasProperty(VString("windowTitle")));
}

// Reverting walks the undo steps back to the saved form first, so that the
// method file a deletion took is there again, then reads the file: no undo
// step left, the page's objects new, and the editor asked to draw it all.
TEST_F(EditorMethodFiles, RevertBringsBackTheFilesOfTheStepsItDrops)
{
    WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Save.8zm", "// the standard one\n");
    WriteMethodTest(FormFolder("Revert") / "form.8ZForm",
                    R"({"pages":[null,{"objects":{"Save":{"type":"button","text":"Save","left":40,"top":30,)"
                    R"("width":80,"height":24,"method":"ObjectMethods/Save.8zm"}}}]})");
    WriteMethodTest(FormFolder("Revert") / "ObjectMethods" / "Save.8zm", "// the standard one\n");
    LayoutEditor_JSONForm& editor = Open("Revert");
    VJSONLayoutDocument& document = *editor.GetDocument();
    Object(editor, "Save")->SelectObject(&editor, true);
    // The button names its standard file Save.8zm, so deleting the object takes the file with it.
    // No presenter is installed here, since no question is expected.
    ASSERT_TRUE(editor.DoClear());
    ASSERT_FALSE(fs::exists(FormFolder("Revert") / "ObjectMethods" / "Save.8zm"));
    EXPECT_FALSE(document.NeedsRedraw(false)) << "the editor drew the deletion";

    ASSERT_TRUE(document.RevertToSaved());
    EXPECT_EQ(ReadMethodTest(FormFolder("Revert") / "ObjectMethods" / "Save.8zm"), "// the standard one\n");
    // Looked up by name again, since the object selected before was deleted and the form has been
    // read anew.
    ASSERT_NE(Object(editor, "Save"), nullptr);
    EXPECT_EQ(MethodOf(Object(editor, "Save")), "ObjectMethods/Save.8zm");
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.IsDirty());
    EXPECT_TRUE(document.NeedsRedraw(true));

    // Reading the file again alone forgets the steps and what they did.
    Object(editor, "Save")->SelectObject(&editor, true);
    ASSERT_TRUE(editor.DoClear());
    // Unlike RevertToSaved this walks no undo steps: the button is back because the form file
    // still lists it, while the file its deletion removed stays away.
    ASSERT_TRUE(document.RevertToFactory());
    EXPECT_FALSE(fs::exists(FormFolder("Revert") / "ObjectMethods" / "Save.8zm"));
    EXPECT_NE(Object(editor, "Save"), nullptr);
    EXPECT_FALSE(document.CanUndo());
    EXPECT_TRUE(document.NeedsRedraw(false));
}

TEST_F(EditorMethodFiles, ResetOfCustomFilesAsksOnceForAllAndKeepsOrDeletesAsAnswered)
{
    struct Case {
        const char* fLabel;
        int fAction;
        bool fDeleted;
    };
    for (const Case& test : {Case{"delete", 1, true}, Case{"keep", 3, false}}) {
        SCOPED_TRACE(test.fLabel);
        fEditors.clear();
        fDocuments.clear();
        // Both files are written again at the start of a pass, so the result of the delete case
        // can't decide what the keep case finds.
        WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Common.8zm", "// save\n");
        WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Loader.8zm", "// load\n");
        LayoutEditor_JSONForm& editor = Open("Source");
        Object(editor, "Save")->SelectObject(&editor, true);
        Object(editor, "Load")->SelectObject(&editor, true);
        ScriptedQuestions questions;
        questions.fAnswers.push_back({test.fAction, 1});
        ASSERT_TRUE(editor.ResetObjectProperty(245));
        ASSERT_EQ(questions.fMains.size(), 1u);
        EXPECT_TRUE(questions.fOptions[0]);
        // The full wording is compared because it also states why the question is put in this way:
        // each of the two files is used by a single object.
        EXPECT_EQ(questions.fMains[0], "The method file of this object is used by no other object. Delete it?");
        // The answer decides about the files only. The references are cleared in both cases, so
        // "keep" leaves a file on disk that its object no longer names.
        EXPECT_EQ(fs::exists(FormFolder("Source") / "ObjectMethods" / "Common.8zm"), !test.fDeleted);
        EXPECT_EQ(fs::exists(FormFolder("Source") / "ObjectMethods" / "Loader.8zm"), !test.fDeleted);
        EXPECT_EQ(MethodOf(Object(editor, "Load")), "");
        // One undo for two objects: in the delete case it writes Loader.8zm back, in the keep case
        // the file never left, and the same two checks hold for both.
        ASSERT_TRUE(editor.GetDocument()->Undo());
        EXPECT_EQ(ReadMethodTest(FormFolder("Source") / "ObjectMethods" / "Loader.8zm"), "// load\n");
        EXPECT_EQ(MethodOf(Object(editor, "Load")), "ObjectMethods/Loader.8zm");
    }
}

// The editor's Clear Object Methods: a standard file goes unasked, a
// custom one as answered; one undo brings files and references back.
TEST_F(EditorMethodFiles, ClearingObjectMethodsFromTheMenuIsOneUndoStep)
{
    WriteMethodTest(FormFolder("Source") / "ObjectMethods" / "Save.8zm", "// the standard one\n");
    LayoutEditor_JSONForm& editor = Open("Source");
    // Gives one selected button a standard file while "Load" keeps its custom Loader.8zm, so a
    // single command meets both kinds.
    Object(editor, "Save")->PropSet_ObjectMethod(VString("ObjectMethods/Save.8zm"));
    Object(editor, "Save")->SelectObject(&editor, true);
    Object(editor, "Load")->SelectObject(&editor, true);
    ScriptedQuestions questions;
    questions.fAnswers.push_back({3, 1});   // keep, for all
    // Counted after the preparing change above, which may have left a step of its own; only what
    // the command adds is measured.
    const size_t steps = editor.GetDocument()->CountUndoSteps();
    ASSERT_TRUE(
        editor.Handle8ZCommand((uint32_t('o') << 24) | (uint32_t('C') << 16) | (uint32_t('l') << 8) | 'M', 0, 0));
    EXPECT_EQ(questions.fMains.size(), 1u) << "only the custom file is asked about";
    EXPECT_FALSE(fs::exists(FormFolder("Source") / "ObjectMethods" / "Save.8zm"));
    EXPECT_EQ(ReadMethodTest(FormFolder("Source") / "ObjectMethods" / "Loader.8zm"), "// load\n");
    EXPECT_EQ(MethodOf(Object(editor, "Save")), "");
    EXPECT_EQ(MethodOf(Object(editor, "Load")), "");
    EXPECT_EQ(editor.GetDocument()->CountUndoSteps(), steps + 1);
    ASSERT_TRUE(editor.GetDocument()->Undo());
    EXPECT_EQ(ReadMethodTest(FormFolder("Source") / "ObjectMethods" / "Save.8zm"), "// the standard one\n");
    EXPECT_EQ(MethodOf(Object(editor, "Save")), "ObjectMethods/Save.8zm");
    EXPECT_EQ(MethodOf(Object(editor, "Load")), "ObjectMethods/Loader.8zm");
}

TEST_F(EditorMethodFiles, EditingAMethodCreatesOrReusesTheStandardFile)
{
    LayoutEditor_JSONForm& editor = Open("Source");
    // A new button, whose standard file a deleted object of that name left.
    VJsonLayoutObject* save = Object(editor, "Save");
    // With no reference the editor has to choose a file by itself, and it picks the one named
    // after the object.
    save->PropSet_ObjectMethod(VString());
    const fs::path standard = FormFolder("Source") / "ObjectMethods" / "Save.8zm";

    struct Case {
        const char* fLabel;
        bool fFileThere;
        int fAction;   // use-or-replace: 1 use, 2 replace, 0 cancel
        const char* fMethod;
        const char* fText;
        // With no file in the way there is nothing to ask; with one there, exactly one question
        // comes, whichever way it is answered.
        size_t fQuestions;
    };
    const Case cases[] = {
        {"no file: created empty", false, 0, "ObjectMethods/Save.8zm", "", 0},
        {"use the file there", true, 1, "ObjectMethods/Save.8zm", "// left behind\n", 1},
        {"replace it", true, 2, "ObjectMethods/Save.8zm", "", 1},
        {"cancel", true, 0, "", "// left behind\n", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fLabel);
        std::error_code ec;
        // Clears what the case before left, so fFileThere alone decides whether the file exists.
        // The error code keeps a file already absent from raising an exception.
        fs::remove(standard, ec);
        if (test.fFileThere)
            WriteMethodTest(standard, "// left behind\n");
        save->PropSet_ObjectMethod(VString());
        const size_t steps = editor.GetDocument()->CountUndoSteps();
        ScriptedQuestions questions;
        // Queued for the first case too, where it stays unused. The presenter is new in each pass,
        // so an answer left over doesn't reach the next case.
        questions.fAnswers.push_back({test.fAction, 0});
        // Opening succeeds in all four cases: a cancel is an answer and not an error, it merely
        // leaves the reference empty and the file as it was.
        ASSERT_EQ(editor.EditObjectMethod(save, true), VE_OK);
        EXPECT_EQ(questions.fMains.size(), test.fQuestions);
        EXPECT_EQ(MethodOf(save), test.fMethod);
        EXPECT_EQ(ReadMethodTest(standard), test.fText);
        // After a cancel there is no step of this edit to undo, so the checks below are left out
        // for that case.
        if (std::string(test.fMethod).empty())
            continue;
        // One undo step takes the reference and the file back.
        EXPECT_EQ(editor.GetDocument()->CountUndoSteps(), steps + 1);
        ASSERT_TRUE(editor.GetDocument()->Undo());
        EXPECT_EQ(MethodOf(save), "");
        // Undo returns the disk to its state before the edit: a file that was created is gone, one
        // that was there stays, and after a replace its old text is back.
        EXPECT_EQ(fs::exists(standard), test.fFileThere);
        if (test.fFileThere) {
            EXPECT_EQ(ReadMethodTest(standard), "// left behind\n");
        }
    }
}

// A list box's column asks for its method through the editor's interface
// (a method-click on its header): the method is made as when the editor
// itself is asked.
TEST_F(EditorMethodFiles, AnObjectAskingThroughTheEditorsInterfaceGetsItsMethod)
{
    LayoutEditor_JSONForm& editor = Open("Source");
    VJsonLayoutObject* save = Object(editor, "Save");
    save->PropSet_ObjectMethod(VString());
    const fs::path standard = FormFolder("Source") / "ObjectMethods" / "Save.8zm";
    std::error_code ec;
    fs::remove(standard, ec);
    ::ILayoutEditor& asked = editor;
    // The call goes through the interface type and gives no result to check, so the reference and
    // the file are looked at instead. The standard file was removed above, which leaves no reason
    // for a question.
    asked.EditScript(save);
    EXPECT_EQ(MethodOf(save), "ObjectMethods/Save.8zm");
    EXPECT_TRUE(fs::exists(standard));
}

TEST_F(EditorMethodFiles, MethodPathsLeavingTheFormFolderAreRefusedAndNothingIsTouched)
{
    // This is where the first path below leads from Forms/Source: the first ".." leaves
    // ObjectMethods, the next two climb to Forms and then Sources, where x.8zm stands.
    WriteMethodTest(fRoot / "Project" / "Sources" / "x.8zm", "// outside\n");
    LayoutEditor_JSONForm& editor = Open("Source");
    VJsonLayoutObject* save = Object(editor, "Save");
    const char* hostile[] = {"ObjectMethods/../../../x.8zm", "ObjectMethods/../../../../outside.8zm", "/tmp/abs.8zm"};
    for (const char* path : hostile) {
        SCOPED_TRACE(path);
        save->PropSet_ObjectMethod(VString(path));
        save->SelectObject(&editor, true);
        // Opening creates nothing outside: a file it would make is refused.
        const VError opened = editor.EditObjectMethod(save, true);
        // The two relative paths have to report an error. For the absolute one only the absence of
        // the file is required, not a particular result.
        if (path[0] != '/') {
            EXPECT_NE(opened, VE_OK);
        }
        EXPECT_FALSE(fs::exists(fRoot / "outside.8zm"));
        EXPECT_FALSE(fs::exists("/tmp/abs.8zm"));
        // Resetting deletes nothing outside and asks nothing.
        ScriptedQuestions questions;
        // The answer stands for delete, for all. If the reset did ask, it would be told to go
        // ahead, and the check of the outside file's text would show the loss.
        questions.fAnswers.push_back({1, 1});
        (void)editor.ResetObjectProperty(245);
        EXPECT_TRUE(questions.fMains.empty());
        EXPECT_EQ(ReadMethodTest(fRoot / "Project" / "Sources" / "x.8zm"), "// outside\n");
        // Each refusal may leave errors in the shared context, so they are dropped before the next
        // path is tried.
        VErrorContext::Current().Clear();
    }
    // An object whose name reads as a path gets its file inside the
    // form's "ObjectMethods", its name encoded.
    VString hostileName("../../../Evil");
    ASSERT_TRUE(editor.GetDocument()->RenameObject(save, hostileName, false));
    save->PropSet_ObjectMethod(VString());
    ASSERT_EQ(editor.EditObjectMethod(save, true), VE_OK);
    const std::string made = MethodOf(save);
    // rfind from position 0 can match only at the start, so 0 means that the path begins with the
    // folder's name.
    EXPECT_EQ(made.rfind("ObjectMethods/", 0), 0u) << made;
    // No further slash after the prefix: the encoded name is a single file name, so its dots and
    // slashes can't lead anywhere.
    EXPECT_EQ(made.find('/', std::string("ObjectMethods/").size()), std::string::npos) << made;
    EXPECT_TRUE(fs::is_regular_file(FormFolder("Source") / made));
    EXPECT_FALSE(fs::exists(fRoot / "Evil.8zm"));
    EXPECT_FALSE(fs::exists(fRoot / "Project" / "Evil.8zm"));
}

TEST_F(EditorMethodFiles, AFailedCreationLeavesNoReferenceToAMissingFile)
{
    LayoutEditor_JSONForm& editor = Open("Source");
    VJsonLayoutObject* save = Object(editor, "Save");
    save->PropSet_ObjectMethod(VString());
    // "ObjectMethods/Save.8zm" cannot be made: a folder stands there.
    fs::create_directories(FormFolder("Source") / "ObjectMethods" / "Save.8zm" / "inside");
    ScriptedQuestions questions;
    questions.fAnswers.push_back({2, 0});   // replace what is there
    EXPECT_NE(editor.EditObjectMethod(save, true), VE_OK);
    // The reference is set only together with a file that could be made. Otherwise the object
    // would name a method file that isn't there.
    EXPECT_EQ(MethodOf(save), "");
    EXPECT_TRUE(fs::is_directory(FormFolder("Source") / "ObjectMethods" / "Save.8zm" / "inside"));
    VErrorContext::Current().Clear();
}

TEST_F(EditorMethodFiles, WithoutAnEditorTheDocumentAnswersSilently)
{
    VJSONLayoutDocument document(fDatabase.Get(), MethodPathOf(FormFolder("Source") / "form.8ZForm"));
    ASSERT_TRUE(document.ReadLayout(0, false));
    document.SetCurrentPage(1);
    // Without an editor the answer comes from the document: 1 deletes, as in the dialog, for every
    // question of this kind.
    document.RequestUserActionDialog_SetSilentAnswer(VJSONLayoutDocument::kQuestionDeleteOrKeep, 1);
    // Null is given in place of an editor, as none exists here; the document's own selection is
    // what ClearObjectScripts works on.
    document.FindObject(VString("Save"))->SelectObject(nullptr, true);
    document.FindObject(VString("Load"))->SelectObject(nullptr, true);
    // Installed only as a witness: a question that reached a dialog would be recorded here and
    // make fMains non-empty.
    ScriptedQuestions questions;
    ASSERT_TRUE(document.ClearObjectScripts());
    EXPECT_TRUE(questions.fMains.empty());
    EXPECT_FALSE(fs::exists(FormFolder("Source") / "ObjectMethods" / "Common.8zm"));
    EXPECT_FALSE(fs::exists(FormFolder("Source") / "ObjectMethods" / "Loader.8zm"));
}

std::string WordAt(VJsonLayoutObject* inObject, const char* inKey)
{
    // A missing object, a missing property and a value that is no string all give "none", so a
    // failed comparison prints a word instead of crashing.
    VJSONValue value;
    if (inObject == nullptr || !inObject->GetJSONProperty(VString(inKey), value, true) ||
        value.GetStringPtr() == nullptr)
        return "none";
    return value.GetStringPtr()->ToStdString();
}

// The objects of the page that were not there before.
std::vector<VJsonLayoutObject*> NewObjects(VJSONLayoutDocument& inDocument, int inBefore)
{
    // Relies on new objects coming after the old ones in the document's order: with inBefore 3,
    // the objects at index 0 to 2 are skipped. An object of another class would enter the list as
    // null.
    std::vector<VJsonLayoutObject*> objects;
    int index = 0;
    for (::LayoutObject* o = inDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject(), ++index)
        if (index >= inBefore)
            objects.push_back(dynamic_cast<VJsonLayoutObject*>(o));
    return objects;
}

TEST_F(EditorMethodFiles, AFormFolderDroppedFromTheExplorerBecomesASunkenSubform)
{
    // The same "Forms/Source" ending as a real form folder but outside Project/Sources, so a check
    // of the last path parts alone would take it wrongly.
    const fs::path outside = fRoot / "Elsewhere" / "Forms" / "Source";
    WriteMethodTest(outside / "form.8ZForm", kSourceForm);
    struct Case {
        const char* fLabel;
        fs::path fPath;
        bool fTaken;
    };
    const Case cases[] = {
        {"the folder of another form", FormFolder("Source"), true},
        {"its form file", FormFolder("Source") / "form.8ZForm", true},
        {"the edited form itself", FormFolder("Target"), false},
        {"a folder outside the project's forms", outside, false},
        {"a method file of a form", FormFolder("Source") / "ObjectMethods" / "Common.8zm", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fLabel);
        fEditors.clear();
        fDocuments.clear();
        LayoutEditor_JSONForm& target = Open("Target");
        VScrap scrap;
        ASSERT_TRUE(scrap.PutFilePath(MethodPathOf(test.fPath)));
        // The answer given while dragging and the result of the drop must agree, so that a refused
        // path is never shown as welcome.
        EXPECT_EQ(target.DoCanAcceptDrag(&scrap), test.fTaken);
        EXPECT_EQ(target.DoReceiveDrag(Point{60, 40}, scrap), test.fTaken);
        const std::vector<VJsonLayoutObject*> added = NewObjects(*target.GetDocument(), 0);
        if (!test.fTaken) {
            EXPECT_TRUE(added.empty());
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        auto* subform = dynamic_cast<VJsonWidgetSubform*>(added[0]);
        ASSERT_NE(subform, nullptr);
        EXPECT_EQ(WordAt(subform, "borderStyle"), "sunken");
        // The subform refers to the form by its name, whether the folder or the form file in it
        // was dropped.
        EXPECT_EQ(WordAt(subform, "detailForm"), "Source");
        // One undo step takes it away again.
        ASSERT_TRUE(target.GetDocument()->Undo());
        EXPECT_EQ(target.GetDocument()->CountPageObjects(1), 0);
    }
}

TEST_F(EditorMethodFiles, ObjectsDroppedFromAnotherFormLandWithTheirCornerAtThePoint)
{
    LayoutEditor_JSONForm& source = Open("Source");
    LayoutEditor_JSONForm& target = Open("Target");
    Object(source, "Save")->SelectObject(&source, true);
    Object(source, "Load")->SelectObject(&source, true);
    VScrap scrap;
    // "Save" at 40,30 and "Load" at 40,70 are copied together, so "Save" holds the top left corner
    // of the group.
    ASSERT_TRUE(source.DoCopy(&scrap));
    // Dropped back on its own form, the drag is refused.
    EXPECT_FALSE(source.DoCanAcceptDrag(&scrap));
    ASSERT_TRUE(target.DoCanAcceptDrag(&scrap));
    ScriptedQuestions questions;
    questions.fAnswers.push_back({1, 1});
    const Point drop{150, 210};
    ASSERT_TRUE(target.DoReceiveDrag(drop, scrap));
    // ScreenToForm changes the point in place, so a copy is converted and gives the position the
    // corner is expected at, whatever the margin and scroll of the editor are.
    Point at = drop;
    target.ScreenToForm(&at);
    VJsonLayoutObject* save = Object(target, "Save");
    VJsonLayoutObject* load = Object(target, "Load");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(save->GetBounds().left, at.h);
    EXPECT_EQ(save->GetBounds().top, at.v);
    // The second keeps its place beside the first.
    EXPECT_EQ(load->GetBounds().top - save->GetBounds().top, 40);
    // With their methods, copied as answered.
    EXPECT_EQ(MethodOf(load), "ObjectMethods/Load.8zm");
    EXPECT_EQ(ReadMethodTest(FormFolder("Target") / "ObjectMethods" / "Load.8zm"), "// load\n");
}

TEST_F(EditorMethodFiles, ADroppedTextBecomesATextObjectAtThePoint)
{
    LayoutEditor_JSONForm& target = Open("Target");
    VScrap scrap;
    ASSERT_TRUE(scrap.PutText(VString("Hello")));
    ASSERT_TRUE(target.DoCanAcceptDrag(&scrap));
    ASSERT_TRUE(target.DoReceiveDrag(Point{80, 30}, scrap));
    const std::vector<VJsonLayoutObject*> added = NewObjects(*target.GetDocument(), 0);
    ASSERT_EQ(added.size(), 1u);
    // The expected corner is worked out with the editor's own conversion of the same point, so the
    // test doesn't depend on the margin.
    Point at{80, 30};
    target.ScreenToForm(&at);
    EXPECT_EQ(added[0]->GetBounds().left, at.h);
    EXPECT_EQ(added[0]->GetBounds().top, at.v);
    EXPECT_EQ(WordAt(added[0], "text"), "Hello");
    // An empty pasteboard is refused.
    VScrap empty;
    EXPECT_FALSE(target.DoCanAcceptDrag(&empty));
}

TEST_F(EditorMethodFiles, RevertAsksUnlessItsValueSaysNot)
{
    LayoutEditor_JSONForm& editor = Open("Source");
    struct Case {
        int fValue;
        size_t fQuestions;
    };
    // Both passes share one editor: the revert of the first pass brings "Save" back, and the
    // second needs it to delete again.
    for (const Case& test : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(test.fValue);
        Object(editor, "Save")->SelectObject(&editor, true);
        ASSERT_TRUE(editor.DoClear());
        ASSERT_EQ(Object(editor, "Save"), nullptr);
        ScriptedQuestions questions;
        // Action 1 confirms the revert. In the pass with value 1 no question comes and the answer
        // stays in the queue.
        questions.fAnswers.push_back({1, 0});
        ASSERT_TRUE(editor.Handle8ZCommand(0x52455654 /* REVT */, test.fValue, 0));
        EXPECT_EQ(questions.fMains.size(), test.fQuestions);
        // The object has to be back in both passes, which shows that the revert took place with
        // the question and without it.
        EXPECT_NE(Object(editor, "Save"), nullptr);
    }
}

}   // namespace
