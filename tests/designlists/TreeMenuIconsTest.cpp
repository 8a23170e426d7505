// Menu items with an icon show its picture beside their title in the menu
// built from them; an icon that names no picture, a separator and an item
// without icon show none. The check and uniform states as the menu shows them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "designlists/VTreeMenu.h"
#include "designlists/VTreeMenuBuilder.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VMenu.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// A 3 by 2 PNG picture.
std::shared_ptr<const VPicture> SmallPNG()
{
    // Nothing is drawn on the surface: the test recognises the picture by its 3 by 2 size alone.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    std::vector<uint8_t> bytes;
    const VPictureCodec* png = VPictureCodecFactory::Get().FindByMimeType(VString("image/png"));
    EXPECT_EQ(png->Encode(surface, nullptr, bytes), VE_OK);
    cairo_surface_destroy(surface);
    auto picture = std::make_shared<VPicture>();
    EXPECT_EQ(picture->FromPtr(bytes.data(), VSize(bytes.size()), VString("image/png")), VE_OK);
    return picture;
}

}   // namespace

TEST(TreeMenuIcons, AnItemShowsThePictureItsIconNames)
{
    VTree::IconSources& sources = VTree::GetIconSources();
    // A copy, because "sources" refers to the shared object that is changed below. It is put back
    // at the end so that later tests find the resolver they had.
    const VTree::IconSources saved = sources;
    // Stands in for the real lookup: one path gives a picture, any other gives null, as for a file
    // that is not there.
    sources.fPictureOfPath = [](const VString& inPath, V8ZDatabase*) -> std::shared_ptr<const VPicture> {
        return inPath == VString("/RESOURCES/ok.png") ? SmallPNG() : nullptr;
    };
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
    struct Row {
        const char* fTitle;
        const char* fIcon;   // null: no icon
        bool fSeparator;
        bool fShowsIcon;
    };
    // The separator row names the picture that does exist, so its lack of an icon comes from being
    // a separator and not from the path.
    const std::vector<Row> rows = {
        {"with", "/RESOURCES/ok.png", false, true},
        {"missing", "/RESOURCES/none.png", false, false},
        {"plain", nullptr, false, false},
        {"-", "/RESOURCES/ok.png", true, false},
    };
    for (const Row& row : rows) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(row.fTitle)));
        if (row.fIcon != nullptr)
            item->SetNamed(kMenuItem_Icon, VString(row.fIcon));
        item->SetMenuItemSeparatorFlag(row.fSeparator);
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
    }
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(*menu));
    // An item whose picture is missing and a separator still take a place each, so row i is item
    // i. The ASSERT also keeps the loop below within the menu.
    ASSERT_EQ(shown->GetCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].fTitle);
        const VPictureData* icon = shown->GetItem(i)->GetIcon();
        EXPECT_EQ(icon != nullptr, rows[i].fShowsIcon);
        if (icon != nullptr) {
            // The size ties the icon to the picture of SmallPNG.
            EXPECT_EQ(icon->GetWidth(), 3);
            EXPECT_EQ(icon->GetHeight(), 2);
        }
    }
    // Without a resolver installed no item shows an icon.
    sources.fPictureOfPath = nullptr;
    // The model still carries the icon paths, and the first build did resolve one. That it shows
    // nothing now means the picture is looked up at each build and not kept in the model item.
    VRefPtr<VMenu> again = AdoptRef(builder.Build(*menu));
    EXPECT_EQ(again->GetItem(0)->GetIcon(), nullptr);
    sources = saved;
}

TEST(TreeMenuIcons, CheckedShowsOnlyForCheckAndMixedForNotUniform)
{
    struct Row {
        int32_t fCheck;
        bool fUniform;
        bool fShownChecked;
        bool fShownMixed;
    };
    // The two results have separate sources. Checked follows the value 1 alone, so 2 shows no
    // check even when uniform. Mixed follows the uniform flag alone: 1 without uniform shows both,
    // 0 without uniform shows mixed only.
    const std::vector<Row> rows = {{0, true, false, false},
                                   {1, true, true, false},
                                   {2, true, false, false},
                                   {1, false, true, true},
                                   {0, false, false, true}};
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
    for (const Row& row : rows) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString("item")));
        // Stored directly under its name, so that the builder meets the raw values 0, 1 and 2.
        item->SetNamed(kMenuItem_Checked, int64_t(row.fCheck));
        item->SetMenuItemUniform(row.fUniform);
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
    }
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(*menu));
    ASSERT_EQ(shown->GetCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // All items have the same title, so the index tells the rows apart in a failure message.
        SCOPED_TRACE(i);
        EXPECT_EQ(shown->GetItem(i)->IsChecked(), rows[i].fShownChecked);
        EXPECT_EQ(shown->GetItem(i)->IsMixed(), rows[i].fShownMixed);
    }
}
