// Icons of hierarchical list items: icon numbers of the picture library's
// range show that library picture (given by a command or read from the
// value-bag form), other numbers none; a picture path of the JSON form
// gives the item its picture and is written back, one that names no
// picture leaves the item as it was.
#include <gtest/gtest.h>

#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "tests/forms/commands/PictureLibraryFixture.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

class TreeItemIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        fSaved = VTree::GetIconSources();
        VJSONForm::InstallTreeIconSources();
        ASSERT_NE(fPictures.Library(), nullptr);
        int32_t id = 21;
        ASSERT_EQ(
            fPictures.Library()->AddPicture(nullptr, id, VString("Star"), fPictures.Square(8, 8, VColor(0, 0, 200)), 0),
            VE_OK);
        fList = AdoptRef(new VTree(fPictures.fDatabase.Get()));
        for (int32_t ref : {1, 2})
            fList->NewChild(VString("item"), 0, nullptr)->SetTreeItemRef(ref);
    }
    void TearDown() override { VTree::GetIconSources() = fSaved; }

    VTreeItem& Item(int32_t inPosition) { return *fList->GetChildAt(size_t(inPosition - 1)); }

    // The item objects of a written list.
    static const VJSONArray* Items(const VJSONValue& inList, VJSONValue& outHolder)
    {
        if (!inList.GetObject()->GetProperty(VString("items"), outHolder))
            return nullptr;
        return outHolder.GetArray();
    }

    VTree::IconSources fSaved;
    forms_test::LibraryFixture fPictures;
    VRefPtr<VTree> fList;
};

}   // namespace

TEST_F(TreeItemIcons, LibraryNumbersShowTheLibraryPicture)
{
    struct Case {
        int32_t fIcon;
        bool fPicture;
    } cases[] = {{0x20000 + 21, true}, {21, false}, {0x20000 + 22, false}, {0x30000 + 21, false}, {0, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(VTreeCommands::Command8Z_SetListItemProperties(fList->GetTreeRef(), VString(), 1, false, false, 0,
                                                                   c.fIcon, nullptr, nullptr));
        EXPECT_EQ(Item(1).GetPictureIcon(), c.fIcon);
        EXPECT_EQ(Item(1).GetIconPicture() != nullptr, c.fPicture) << c.fIcon;
    }
    // The number survives the value-bag form, which gives the picture again.
    Item(1).SetIconID(0x20000 + 21, fPictures.fDatabase.Get());
    VValueBag bag;
    fList->SaveToBag_v11(bag);
    VRefPtr<VTree> read = AdoptRef(new VTree(fPictures.fDatabase.Get()));
    ASSERT_TRUE(read->LoadFromBag_v11(bag));
    ASSERT_EQ(read->GetChildCount(), 2u);
    EXPECT_EQ(read->GetChildAt(0)->GetPictureIcon(), 0x20000 + 21);
    ASSERT_NE(read->GetChildAt(0)->GetIconPicture(), nullptr);
    EXPECT_EQ(read->GetChildAt(0)->GetIconPicture()->GetDataSize(), Item(1).GetIconPicture()->GetDataSize());
    EXPECT_EQ(read->GetChildAt(1)->GetIconPicture(), nullptr);
}

TEST_F(TreeItemIcons, AJSONPicturePathGivesTheIconAndIsWrittenBack)
{
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"items":[{"text":"a","icon":"pictlib:21"},
        {"text":"b","icon":"pictlib:99"},{"text":"c","icon":""}]})"),
                                         json),
              VE_OK);
    VRefPtr<VTree> list = AdoptRef(new VTree(fPictures.fDatabase.Get()));
    ASSERT_TRUE(list->LoadFromJSON(json));
    ASSERT_EQ(list->GetChildCount(), 3u);
    ASSERT_NE(list->GetChildAt(0)->GetIconPicture(), nullptr);
    EXPECT_EQ(list->GetChildAt(0)->GetIconReference().ToStdString(), "pictlib:21");
    EXPECT_EQ(list->GetChildAt(1)->GetIconPicture(), nullptr) << "no such picture";
    EXPECT_EQ(list->GetChildAt(2)->GetIconPicture(), nullptr);

    VJSONValue written;
    list->SaveToJSON(written);
    VJSONValue holder;
    const VJSONArray* items = Items(written, holder);
    ASSERT_NE(items, nullptr);
    VString icon;
    EXPECT_TRUE(items->GetAtPtr(0)->GetObject()->GetPropertyAsString(VString("icon"), icon));
    EXPECT_EQ(icon.ToStdString(), "pictlib:21");
    for (size_t i : {size_t(1), size_t(2)})
        EXPECT_FALSE(items->GetAtPtr(i)->GetObject()->HasProperty(VString("icon"))) << i;

    // A picture given as such, or an icon number, writes no path.
    list->GetChildAt(0)->SetPictureIcon(std::make_shared<const VPicture>(*list->GetChildAt(0)->GetIconPicture()));
    list->SaveToJSON(written);
    items = Items(written, holder);
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->GetAtPtr(0)->GetObject()->HasProperty(VString("icon")));
}
