// The design windows of the running process as the window manager holds
// them: saving and closing all of them (a dialog that keeps its window is
// asked once), finding the editor of a form or a method of one database
// among several, retitling and closing a method's editor.
#include <memory>
#include <vector>

#include "database/V8ZDatabase.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VJSONValue.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// What an editor's dialog was sent; it closes on 'CLOS' unless told not to.
template <class Base>
class RecordingEditor : public Base {
public:
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override
    {
        fCommands.push_back(*inCommand);
        if (inCommand->fCode == kDesignCommand_Close && fCloses)
            inDialog->Close(false);
        return true;
    }
    std::vector<V8ZCommand> fCommands;
    bool fCloses = true;
};

class MethodEditor : public RecordingEditor<VObjectMethodEditorDelegate> {
public:
    MethodEditor(V8ZDatabase* inDatabase, int32_t inID) : fDatabase(inDatabase), fID(inID) {}
    int32_t GetEditedMethodID() const override { return fID; }
    V8ZDatabase* GetEditedMethodDatabase() const override { return fDatabase; }
    void UpdateMethodName() override { ++fRetitled; }
    V8ZDatabase* fDatabase;
    int32_t fID;
    int fRetitled = 0;
};

class FormEditor : public RecordingEditor<VFormEditorDialogDelegate> {
public:
    FormEditor(V8ZDatabase* inDatabase, int32_t inID) : fDatabase(inDatabase), fID(inID) {}
    VDB8ZTableProxy* GetCritRoot() const override { return nullptr; }
    int32_t GetID() const override { return fID; }
    V8ZDatabase* GetDatabase() const override { return fDatabase; }
    V8ZDialog* Get8ZDialog() const override { return nullptr; }
    LayoutEditor* GetLayoutEditor() const override { return nullptr; }
    int16_t GetPermanentTool() const override { return 0; }
    void SetPermanentTool(int16_t) override {}
    V8ZDatabase* fDatabase;
    int32_t fID;
};

class DesignWindowsTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        VJSONObject description;
        ASSERT_TRUE(description.SetPropertyAsString(VString("name"), VString("Editor")));
        fForm = AdoptRef(VDialogFormInfo::CreateFromDescription(description, nullptr));
        ASSERT_TRUE(fForm);
    }
    void TearDown() override
    {
        ReleaseDialogs();
        SetDesignWindowClosers({});
        WindowsTest::TearDown();
    }
    void ReleaseDialogs()
    {
        for (V8ZDialog* dialog : fDialogs) {
            dialog->Close(false);
            dialog->Release();
        }
        fDialogs.clear();
    }
    // Declared after a test's editors, it releases the dialogs shown before
    // the editors go: a dialog tells its delegate when it is destroyed.
    struct DialogsOfTheTest {
        DesignWindowsTest& fTest;
        ~DialogsOfTheTest() { fTest.ReleaseDialogs(); }
    };
    // A dialog of that delegate shown in a new window of the process.
    VWindow Show(I8ZDialogDelegate* inDelegate, int32_t inProcess = 0)
    {
        V8ZDialog* dialog = V8ZDialog::CreateWithForm(fForm.Get(), inDelegate, nullptr);
        EXPECT_NE(dialog, nullptr);
        VWindow window = Open(kWindowLevel_Document, true, inProcess);
        dialog->AttachWindow(window);
        fDialogs.push_back(dialog);
        return window;
    }
    VRefPtr<VDialogFormInfo> fForm;
    std::vector<V8ZDialog*> fDialogs;
};

std::vector<OsType> Codes(const std::vector<V8ZCommand>& inCommands)
{
    std::vector<OsType> codes;
    for (const V8ZCommand& c : inCommands)
        codes.push_back(c.fCode);
    return codes;
}

int gFormEditorsClosed = -1;
int gExplorerClosed = 0;

}   // namespace

TEST_F(DesignWindowsTest, EditorsAreFoundByIdentifierAndDatabase)
{
    V8ZDatabase one, two;
    MethodEditor ofOne(&one, 7), ofTwo(&two, 7), other(&two, 8);
    FormEditor form(&two, 7);
    const DialogsOfTheTest dialogs{*this};
    Show(&ofOne);
    Show(&form);
    Show(&ofTwo);
    Show(&other);
    EXPECT_EQ(FindMethodEditorByID(&two, 7), &ofTwo);
    EXPECT_EQ(FindMethodEditorByID(&one, 7), &ofOne);
    EXPECT_EQ(FindMethodEditorByID(&one, 8), nullptr);
    EXPECT_EQ(FindFormEditorByID(&two, 7), &form);
    EXPECT_EQ(FindFormEditorByID(&one, 7), nullptr);

    UpdateMethodWindowTitle(&two, 7);
    EXPECT_EQ(ofTwo.fRetitled, 1);
    EXPECT_EQ(ofOne.fRetitled, 0);
    CloseMethodEditor(&two, 8);
    EXPECT_EQ(Codes(other.fCommands), std::vector<OsType>{kDesignCommand_Close});
    EXPECT_EQ(FindMethodEditorByID(&two, 8), nullptr);   // its dialog closed
    EXPECT_TRUE(ofTwo.fCommands.empty());
}

TEST_F(DesignWindowsTest, SavingAndClosingReachTheDialogsOfTheRunningProcessOnly)
{
    V8ZDatabase base;
    MethodEditor closes(&base, 1), keeps(&base, 2), elsewhere(&base, 3);
    const DialogsOfTheTest dialogs{*this};
    keeps.fCloses = false;
    const VWindow first = Show(&closes);
    const VWindow second = Show(&keeps);
    Show(&elsewhere, 5);
    Open(kWindowLevel_Document);   // a window without a dialog

    saveallwind();
    ASSERT_EQ(Codes(closes.fCommands), std::vector<OsType>{kDesignCommand_Save});
    EXPECT_EQ(closes.fCommands[0].fParam2, Get8ZWindowID(first));
    EXPECT_EQ(keeps.fCommands[0].fParam2, Get8ZWindowID(second));
    EXPECT_TRUE(elsewhere.fCommands.empty());

    SetDesignWindowClosers(
        {[](bool inJSONForms) { gFormEditorsClosed = inJSONForms ? 1 : 0; }, [] { ++gExplorerClosed; }});
    closes.fCommands.clear();
    keeps.fCommands.clear();
    closeallwind();
    // The dialog that keeps its window was asked once; the walk ended.
    EXPECT_EQ(Codes(closes.fCommands), std::vector<OsType>{kDesignCommand_Close});
    EXPECT_EQ(Codes(keeps.fCommands), std::vector<OsType>{kDesignCommand_Close});
    EXPECT_TRUE(elsewhere.fCommands.empty());
    EXPECT_EQ(gFormEditorsClosed, 0);   // no project open: the binary forms' editors
    EXPECT_EQ(gExplorerClosed, 1);
}
