// A text entry drawn in the rows of a list, through its list display view:
// a long single-line, left-justified text shows its first 1024 characters,
// never half a surrogate pair; right-justified, multi-line or outside the
// rows it is drawn whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

class Rows : public IListContext {
public:
    int16_t GetBottomHeader() const override { return 0; }
    int16_t GetBottomBody() const override { return 100; }
    int16_t GetBottomBreak() const override { return 100; }
    int16_t GetBottomFooter() const override { return 100; }
    bool IsDrawingRows() const override { return fDrawing; }
    bool IsCurrentRowEdited() const override { return fEdited; }
    bool fDrawing = true;
    bool fEdited = false;
};

class ListForm : public VFormContext {
public:
    IListContext* GetListContext() const override { return const_cast<Rows*>(&fRows); }
    Rows fRows;
};

// The length of the text the entry draws (-1 when it draws none).
long DrawnLength(ListForm& ioForm, const VString& inText, uint8_t inMultiLine, int32_t inJustification,
                 int16_t inHeight)
{
    obj** record = newlien();
    lienobj* active = ObjRecord<lienobj>(record);
    active->type = kObjType_Active;
    active->bounds = Rect{0, 0, inHeight, 400};
    active->valueKind = CV_StrUnicode;
    active->multiLine = inMultiLine;
    active->font.SetJustification(inJustification);
    VDSCell cell{};
    cell.fKind = CV_StrUnicode;
    long length = -1;
    {
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        EXPECT_EQ(source->SetString(inText), kDS_OK);
        std::unique_ptr<VFormObject_runtime> object(VFormObject_Control::Instantiate(&ioForm, record, 1, source.Get()));
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(object.get());
        EXPECT_NE(edit, nullptr);
        if (edit != nullptr) {
            VRecordingGraphicContext gc;
            edit->Draw(gc, VRect{0, 0, 400, double(inHeight)}, false);
            for (const std::string& line : gc.GetLines())
                if (line.rfind("text-box", 0) == 0) {
                    // The quoted text comes last but for the clip and depth.
                    const size_t open = line.find(" \"");
                    const size_t close = line.rfind("\" clip=");
                    length = open == std::string::npos || close == std::string::npos ? -1 : long(close - open - 2);
                }
        }
    }
    DisposeCV(&cell);
    DisposeObjHandle(record);
    return length;
}

}   // namespace

TEST(TextEditListRow, LongSingleLineLeftTextsAreCutAt1024CharactersWithoutSplittingASurrogatePair)
{
    const VString plain(std::string(3000, 'x').c_str());
    // 1023 letters, then a pair (U+1F600) at the 1024th and 1025th units.
    VString paired(std::string(1023, 'y').c_str());
    paired.AppendUniChar(0xD83D);
    paired.AppendUniChar(0xDE00);
    paired.AppendString(VString(std::string(500, 'z').c_str()));
    constexpr uint8_t kAutomatic = 0, kYes = 1, kNo = 2;
    constexpr int32_t kLeft = VLayoutObjectFontSpec::kJust_Left, kRight = VLayoutObjectFontSpec::kJust_Right,
                      kCenter = VLayoutObjectFontSpec::kJust_Center, kDefault = VLayoutObjectFontSpec::kJust_Default;
    struct Case {
        const char* what;
        const VString& text;
        uint8_t multiLine;
        int32_t justification;
        int16_t height;
        bool rows;
        long drawn;
    } cases[] = {
        {"single line", plain, kNo, kDefault, 20, true, 1024},
        {"left", plain, kNo, kLeft, 20, true, 1024},
        {"automatic, one line high", plain, kAutomatic, kDefault, 16, true, 1024},
        {"pair at the cut", paired, kNo, kDefault, 20, true, 1023},
        {"right", plain, kNo, kRight, 20, true, 3000},
        {"centred", plain, kNo, kCenter, 20, true, 3000},
        {"multi-line", plain, kYes, kDefault, 20, true, 3000},
        {"automatic, three lines high", plain, kAutomatic, kDefault, 60, true, 3000},
        {"outside the rows", plain, kNo, kDefault, 20, false, 3000},
    };
    ListForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.fRows.fDrawing = c.rows;
        EXPECT_EQ(DrawnLength(form, c.text, c.multiLine, c.justification, c.height), c.drawn);
    }
}

namespace {

// The drawn text lines ("text-box ..." with the quoted text) of one row.
std::vector<std::string> RowTexts(VFormObject_TextEdit& ioEdit, const VRect& inRect)
{
    VRecordingGraphicContext gc;
    ioEdit.Draw(gc, inRect, false);
    std::vector<std::string> texts;
    for (const std::string& line : gc.GetLines())
        if (line.rfind("text-box", 0) == 0)
            texts.push_back(line);
    return texts;
}

bool EndsWithText(const std::string& inLine, const std::string& inQuoted)
{
    return inLine.size() >= inQuoted.size() + 2 && inLine.find("\"" + inQuoted + "\"") != std::string::npos;
}

}   // namespace

// One view of the object paints every row, refilled with the row's display
// text: the view made for the first row serves the next ones, a password
// shows only its bullets, a styled text its characters (not its tags), and
// the row being edited is not painted through it.
TEST(TextEditListRow, RowsPaintThroughOneViewRefilledForEachRow)
{
    ListForm form;
    struct Entry {
        const char* font;
        uint8_t styled;
    };
    for (const Entry& e : {Entry{"", 0}, Entry{"%password", 0}, Entry{"", 1}}) {
        SCOPED_TRACE(std::string(e.font) + (e.styled != 0 ? " styled" : ""));
        obj** record = newlien();
        lienobj* active = ObjRecord<lienobj>(record);
        active->type = kObjType_Active;
        active->bounds = Rect{0, 0, 20, 300};
        active->valueKind = CV_StrUnicode;
        active->multiLine = 2;
        active->styledText = e.styled;
        active->font.SetFontName(VString(e.font));
        VDSCell cell{};
        cell.fKind = CV_StrUnicode;
        {
            VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
            std::unique_ptr<VFormObject_runtime> object(
                VFormObject_Control::Instantiate(&form, record, 1, source.Get()));
            auto* edit = dynamic_cast<VFormObject_TextEdit*>(object.get());
            ASSERT_NE(edit, nullptr);
            const VRect rect{0, 0, 300, 20};
            ASSERT_EQ(
                source->SetString(VString(e.styled != 0 ? "<span style=\"font-weight:bold\">ab</span>cd" : "abcd")),
                kDS_OK);
            std::vector<std::string> first = RowTexts(*edit, rect);
            const VStyledTextEditView* view = edit->GetListDisplayView();
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(first.size(), 1u);
            const std::string shown = e.font[0] != 0 ? "\u2022\u2022\u2022\u2022" : "abcd";
            EXPECT_TRUE(EndsWithText(first[0], shown)) << first[0];
            ASSERT_EQ(source->SetString(VString("wxyz")), kDS_OK);
            std::vector<std::string> second = RowTexts(*edit, rect);
            EXPECT_EQ(edit->GetListDisplayView(), view);
            ASSERT_EQ(second.size(), 1u);
            EXPECT_TRUE(EndsWithText(second[0], e.font[0] != 0 ? "\u2022\u2022\u2022\u2022" : "wxyz")) << second[0];
            // Read-only, transparent and never composing.
            EXPECT_NE(view->GetFlags() & VStyledTextEditView::kSTEV_ReadOnly, 0u);
            EXPECT_EQ(view->GetBackgroundColor() >> 24, 0u);
            EXPECT_FALSE(view->IsIMEEnabled());
            // The edited row draws from the value: the view keeps the last row.
            form.fRows.fEdited = true;
            ASSERT_EQ(source->SetString(VString("edited")), kDS_OK);
            (void)RowTexts(*edit, rect);
            EXPECT_EQ(view->GetText().ToStdString(), "wxyz");
            form.fRows.fEdited = false;
        }
        DisposeCV(&cell);
        DisposeObjHandle(record);
    }
}

// A combo box in a row of a list draws its frame and shows its text through
// the same kind of list display view, inside its text area.
TEST(TextEditListRow, AComboBoxRowShowsItsTextThroughItsListDisplayView)
{
    VI_Manager manager;
    ListForm form;
    obj** record = newlien();
    lienobj* active = ObjRecord<lienobj>(record);
    active->type = kObjType_Active;
    active->controlKind = 25;
    active->bounds = Rect{0, 0, 22, 150};
    active->valueKind = CV_StrUnicode;
    VDSCell cell{};
    cell.fKind = CV_StrUnicode;
    {
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        ASSERT_EQ(source->SetString(VString("green")), kDS_OK);
        std::unique_ptr<VFormObject_runtime> object(VFormObject_Control::Instantiate(&form, record, 1, source.Get()));
        auto* combo = dynamic_cast<VFormObject_ComboBox*>(object.get());
        ASSERT_NE(combo, nullptr);
        VRecordingGraphicContext gc;
        combo->DoPaint(&gc, false);
        ASSERT_NE(combo->GetListDisplayView(), nullptr);
        std::vector<std::string> texts;
        for (const std::string& line : gc.GetLines())
            if (line.find("\"green\"") != std::string::npos)
                texts.push_back(line);
        ASSERT_EQ(texts.size(), 1u) << gc.GetLog();
        EXPECT_EQ(texts[0].rfind("text-box", 0), 0u) << texts[0];
        // Inside the text area, less the view's margins.
        const VRect area = combo->GetTextRect();
        EXPECT_NE(texts[0].find("text-box " + std::to_string(int(area.x + 3)) + ","), std::string::npos) << texts[0];
    }
    DisposeCV(&cell);
    DisposeObjHandle(record);
}
