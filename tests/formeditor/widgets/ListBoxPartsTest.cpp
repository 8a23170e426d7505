// The parts of a list box through the property protocol: a style the part
// does not set shows the list box's, marked as the default; set, it is the
// part's own key; reset, the key goes and the list box's shows again. A
// footer's width is its column's, with its undo; the effective style
// becomes the grid's font.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "listbox/VGridFont.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

constexpr const char* kListBox =
    R"({"type":"listbox","left":0,"top":0,"width":300,"height":200,"stroke":"#336699","fontFamily":"DejaVu Sans",)"
    R"("fontSize":12,"fontWeight":"bold","textAlign":"right","verticalAlign":"middle","columns":[)"
    R"({"name":"Column1","width":80,"header":{"name":"Header1","text":"Name"},"footer":{"name":"Footer1"}},)"
    R"({"name":"Column2","width":60,"header":{"name":"Header2","stroke":"red","textAlign":"left"}}]})";

}   // namespace

TEST(ListBoxParts, AStyleThePartDoesNotSetIsTheListBoxs)
{
    WidgetDocument doc;
    auto* box = Load<VJsonWidgetListBox>(doc.fDocument, kListBox, "List Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->CountColumns(), 2);
    VJsonGridSubObject* header = box->GetHeader(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetSubObjectKind(), 2);
    EXPECT_EQ(header->GetName().ToStdString(), "Header1");

    struct Row {
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* inherited;
        const char* own;
    } rows[] = {
        {236, "stroke", R"("#336699")", R"("green")"},
        {237, "textAlign", "2", R"("center")"},
        {580, "verticalAlign", "3", R"("top")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        bool isDefault = false;
        EXPECT_EQ(Shown(*header, row.id, nullptr, &isDefault), row.inherited);
        EXPECT_TRUE(isDefault);
        const std::string before = ObjectText(*header);
        (void)SetWithUndo(doc.fDocument, *header, row.id, row.own);
        EXPECT_EQ(KeyText(*header, row.key), row.own);
        (void)Shown(*header, row.id, nullptr, &isDefault);
        EXPECT_FALSE(isDefault);
        // Reset: the key goes and the list box's value shows again.
        EXPECT_TRUE(header->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*header, row.key), "undefined");
        EXPECT_EQ(Shown(*header, row.id, nullptr, &isDefault), row.inherited);
        EXPECT_TRUE(isDefault);
        EXPECT_EQ(ObjectText(*header), before);
    }
    // Fonts the part does not set are the list box's, marked default.
    bool isDefault = false;
    EXPECT_EQ(Shown(*header, 231, nullptr, &isDefault), R"("DejaVu Sans")");
    EXPECT_TRUE(isDefault);
    // The second header keeps its own colour.
    EXPECT_EQ(Shown(*box->GetHeader(2), 236, nullptr, &isDefault), R"("red")");
    EXPECT_FALSE(isDefault);
}

TEST(ListBoxParts, AFootersWidthIsItsColumnsWithUndo)
{
    WidgetDocument doc;
    auto* box = Load<VJsonWidgetListBox>(doc.fDocument, kListBox, "List Box");
    ASSERT_NE(box, nullptr);
    VJsonGridSubObject* footer = box->GetFooter(1);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(Shown(*footer, 451), "80");
    const std::string before = ObjectText(*box);
    SetResult r = SetWithUndo(doc.fDocument, *footer, 451, "120");
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(box->GetSubObjectColumn(1)->GetColumnWidth(), 120);
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "width"), "120");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(box->GetSubObjectColumn(1)->GetColumnWidth(), 80);
    EXPECT_EQ(ObjectText(*box), before);
    // A part past the columns reads nothing and sets nothing.
    EXPECT_EQ(box->GetFooter(3), nullptr);
}

TEST(ListBoxParts, TheEffectiveStyleBecomesTheGridsFont)
{
    WidgetDocument doc;
    auto* box = Load<VJsonWidgetListBox>(doc.fDocument, kListBox, "List Box");
    ASSERT_NE(box, nullptr);
    VGridFont font;
    unsigned changed = 0;
    box->GetFooter(1)->UpdateVGridFont(font, changed);
    EXPECT_EQ(changed, 0x3feu);
    EXPECT_EQ(font.GetFontName().ToStdString(), "DejaVu Sans");
    EXPECT_EQ(font.GetSize(), 12);
    EXPECT_EQ(font.GetFontFace(), uint32_t(kGridFace_Bold));
    EXPECT_EQ(font.GetHAlignment(), 2);   // right
    EXPECT_EQ(font.GetVAlignment(), 1);   // middle
    VColor color;
    font.GetColor(color);
    EXPECT_EQ(color.GetBlue(), 0x99);
    // The header's own colour and alignment stand before the list box's.
    box->GetHeader(2)->UpdateVGridFont(font, changed);
    font.GetColor(color);
    EXPECT_EQ(color.GetRed(), 0xFF);
    EXPECT_EQ(font.GetHAlignment(), 0);   // left
}
