// A binary form's object changing its kind while its method is open in an
// editor: a kind that keeps a method keeps the editor open on it, a kind
// without one closes that editor (only that one), and undo brings the
// object back with its method.
#include <gtest/gtest.h>

#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VJSONValue.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// A method's editor: closes its dialog when told to close.
class MethodEditor : public VObjectMethodEditorDelegate {
public:
    MethodEditor(V8ZDatabase* inDatabase, int32_t inID) : fDatabase(inDatabase), fID(inID) {}
    int32_t GetEditedMethodID() const override { return fID; }
    V8ZDatabase* GetEditedMethodDatabase() const override { return fDatabase; }
    void UpdateMethodName() override {}
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override
    {
        if (inCommand->fCode == kDesignCommand_Close)
            inDialog->Close(false);
        return true;
    }
    V8ZDatabase* fDatabase;
    int32_t fID;
};

class BinaryTypeChange : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        VJSONObject description;
        ASSERT_TRUE(description.SetPropertyAsString(VString("name"), VString("Editor")));
        fForm = AdoptRef(VDialogFormInfo::CreateFromDescription(description, nullptr));
        ASSERT_TRUE(fForm);
        fDoc.SetDatabase(&fDatabase);
        fText = fDoc.CreateNewObject(7, Point{20, 30}, true, true);
        fButton = fDoc.CreateNewObject(14, Point{80, 30}, true, true);
        ASSERT_NE(fText, nullptr);
        ASSERT_NE(fButton, nullptr);
        ASSERT_NE(VIFFMethodOf(fButton), nullptr);
        *VIFFMethodOf(fButton) = 7;
        fDoc.DeselectAll();
        fButton->SelectObject();
    }
    void TearDown() override
    {
        ReleaseDialogs();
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
    void Show(I8ZDialogDelegate* inDelegate)
    {
        V8ZDialog* dialog = V8ZDialog::CreateWithForm(fForm.Get(), inDelegate, nullptr);
        ASSERT_NE(dialog, nullptr);
        dialog->AttachWindow(Open(kWindowLevel_Document, true));
        fDialogs.push_back(dialog);
    }
    bool ChangeKind(int32_t inKind)
    {
        VJSONLayoutCommand command(200);
        command.SetLong(inKind, false);
        return fDoc.SetProperty(200, &command);
    }
    // The object after the text, which takes the button's place.
    ::LayoutObject* Second() const { return fDoc.GetFirstObject(fDoc.GetCurrentPage())->GetNextObject(); }

    VRefPtr<VDialogFormInfo> fForm;
    std::vector<V8ZDialog*> fDialogs;
    V8ZDatabase fDatabase;
    VIFFLayoutContent fDoc;
    ::LayoutObject *fText = nullptr, *fButton = nullptr;
};

}   // namespace

TEST_F(BinaryTypeChange, APictureMadeFromAButtonClosesItsMethodEditorAndUndoBringsTheButtonBack)
{
    MethodEditor ofButton(&fDatabase, 7), other(&fDatabase, 8);
    Show(&ofButton);
    Show(&other);
    const VString name = fButton->GetName();
    ASSERT_EQ(FindMethodEditorByID(&fDatabase, 7), &ofButton);

    // A check box keeps the method: its editor stays open.
    ASSERT_TRUE(ChangeKind(20));
    ASSERT_EQ(Second()->GetObjectKind(), 20);
    EXPECT_EQ(*VIFFMethodOf(Second()), 7);
    EXPECT_EQ(FindMethodEditorByID(&fDatabase, 7), &ofButton);

    // A static picture has no method: the editor of that method closes,
    // the other one stays.
    ASSERT_TRUE(ChangeKind(5));
    ASSERT_EQ(Second()->GetObjectKind(), 5);
    EXPECT_EQ(VIFFMethodOf(Second()), nullptr);
    EXPECT_EQ(FindMethodEditorByID(&fDatabase, 7), nullptr);
    EXPECT_EQ(FindMethodEditorByID(&fDatabase, 8), &other);

    // Undo, twice, brings the button back in its place with its method.
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(Second()->GetObjectKind(), 20);
    ASSERT_TRUE(fDoc.Undo());
    ::LayoutObject* back = Second();
    EXPECT_EQ(back->GetObjectKind(), 14);
    EXPECT_TRUE(back->GetName().EqualToString(name));
    ASSERT_NE(VIFFMethodOf(back), nullptr);
    EXPECT_EQ(*VIFFMethodOf(back), 7);
    ReleaseDialogs();
}
