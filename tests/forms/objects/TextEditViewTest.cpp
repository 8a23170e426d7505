// The edit view of a text entry: the options the multi-line setting gives
// it (lines, wrapping, scroll bars outside the object), how a live view
// follows a new setting, a new size and a new font, what the record's
// dialect, font and name make of it, and a display format changed while
// the entry is not focused.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "forms/drawing/VI_ThemeTables.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/EntryAttributes8Z.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

// What one test wants of an entry; Make turns it into a record and a value cell. The field order
// matters: the tests fill it by position, so {0, 0, 1, 0, 14} means a vertical bar and 14 pixels
// of height, and the designated initialisers must follow the same order.
struct Settings {
    uint8_t multiLine = 0;   // 0 automatic, 1 yes, 2 no
    uint8_t wordWrap = 0;    // 0 automatic, 1 normal, 2 none
    uint8_t verticalBar = 0, horizontalBar = 0;
    int16_t height = 20;
    const char* font = "";
    const char* name = "entry";
    int32_t dialect = -2;
    bool enterable = true;
    VString text = VString("ab12");
    bool number = false;   // the value 3.5 instead of the text
};

class TextEditView : public ::testing::Test {
protected:
    // The order matters: the form objects were built on the records and on data sources that point
    // into the cells, so they go first. Left to the members' own destructors, they would outlive
    // the records disposed of here.
    ~TextEditView() override
    {
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
        for (VDSCell& cell : fCells)
            DisposeCV(&cell);
    }
    // Builds a record and a value cell from the settings, then the control on top of them. The
    // fixture keeps all three, so the returned reference stays valid until the test ends, even
    // when a loop calls this many times.
    VFormObject_TextEdit& Make(const Settings& inSettings)
    {
        obj** r = newlien();
        lienobj* record = ObjRecord<lienobj>(r);
        record->type = kObjType_Active;
        record->name = VString(inSettings.name);
        // The order is top, left, bottom, right: a height of 20 gives 10 to 30, and the width is
        // 200.
        record->bounds = Rect{10, 20, int16_t(10 + inSettings.height), 220};
        record->valueKind = inSettings.number ? CV_Real : CV_StrUnicode;
        record->multiLine = inSettings.multiLine;
        record->wordWrap = inSettings.wordWrap;
        record->keyboardDialect = inSettings.dialect;
        record->font.SetFontName(VString(inSettings.font));
        // The three flags below are written through this handle, so it has to be allocated first.
        record->entryAttributes = newsatt();
        (*record->entryAttributes)->enterable = inSettings.enterable ? 1 : 0;
        (*record->entryAttributes)->verticalScrollBar = inSettings.verticalBar;
        (*record->entryAttributes)->horizontalScrollBar = inSettings.horizontalBar;
        fRecords.push_back(r);
        VDSCell& cell = fCells.emplace_back();
        // Same kind as the record's valueKind above; the two must be changed together.
        cell.fKind = inSettings.number ? CV_Real : CV_StrUnicode;
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        if (inSettings.number)
            EXPECT_EQ(source->SetReal(3.5), kDS_OK);
        else
            EXPECT_EQ(source->SetString(inSettings.text), kDS_OK);
        fObjects.emplace_back(VFormObject_Control::Instantiate(&fForm, r, 1, source.Get()));
        // Instantiate returns a more general type; the cast checks that this record really
        // produced a text entry.
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(fObjects.back().get());
        EXPECT_NE(edit, nullptr);
        return *edit;
    }

    // Declared first, so it is constructed before the form and the objects and destroyed after
    // them.
    VI_Manager fManager;
    VFormContext fForm;
    std::vector<obj**> fRecords;
    // A deque, because adding at its end leaves existing elements where they are. Each data source
    // holds the address of its cell, which a growing vector would move.
    std::deque<VDSCell> fCells;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

}   // namespace

TEST_F(TextEditView, TheMultiLineRuleGivesLinesWrappingAndBarsOutsideTheObject)
{
    constexpr double kLine = 10;   // tall from 15 pixels on
    // Taken from the theme, so the expected sizes follow whatever width the theme gives its bars.
    const double bar = vitheme::GetScrollBarSize();
    // Automatic turns multi-line and wraps from 1.5 lines up (15 pixels here) or with a vertical
    // bar. "Yes" is multi-line at any height, but automatic word wrap then needs a tall entry, and
    // a horizontal bar stops wrapping even when word wrap is normal. "No" overrides both height
    // and word wrap.
    struct Case {
        const char* what;
        Settings settings;
        bool enlarge;
        bool multiLine, wrap;
        double extraWidth, extraHeight;
    } cases[] = {
        {"automatic, 1.5 lines high", {0, 0, 0, 0, 15}, true, true, true, 0, 0},
        {"automatic, shorter", {0, 0, 0, 0, 14}, true, false, false, 0, 0},
        {"automatic with a vertical bar", {0, 0, 1, 0, 14}, true, true, true, bar, 0},
        {"automatic with a vertical bar, not enlarged", {0, 0, 2, 0, 14}, false, true, true, 0, 0},
        {"yes, word wrap none", {1, 2, 0, 0, 40}, true, true, false, 0, 0},
        {"yes, word wrap automatic, short", {1, 0, 0, 0, 14}, true, true, false, 0, 0},
        {"yes, word wrap automatic, tall", {1, 0, 0, 0, 40}, true, true, true, 0, 0},
        {"yes, word wrap normal, short", {1, 1, 0, 0, 14}, true, true, true, 0, 0},
        {"yes with a horizontal bar", {1, 1, 0, 1, 40}, true, true, false, 0, bar},
        {"yes with both bars", {1, 1, 1, 1, 40}, true, true, false, bar, bar},
        {"no, tall", {2, 1, 0, 0, 40}, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VFormObject_TextEdit& edit = Make(c.settings);
        const VRect before{0, 0, 200, double(c.settings.height)};
        // ApplyMultiline changes the rectangle in place, so the original is kept for the
        // differences below.
        VRect rect = before;
        const VFormObject_TextEdit::MultiLineOptions options = edit.ApplyMultiline(rect, kLine, c.enlarge);
        EXPECT_EQ(options.fMultiLine, c.multiLine);
        EXPECT_EQ(options.fWrap, c.wrap);
        // The bar is reported for any non-zero setting, 2 as well as 1, and even when the
        // rectangle is not enlarged for it.
        EXPECT_EQ(options.fVerticalBar, c.settings.verticalBar != 0);
        EXPECT_EQ(options.fHorizontalBar, c.settings.horizontalBar != 0);
        EXPECT_DOUBLE_EQ(rect.width - before.width, c.extraWidth);
        EXPECT_DOUBLE_EQ(rect.height - before.height, c.extraHeight);
    }
}

// The live view: "yes" and "no" leave it unwrapped with word wrap "none";
// an automatic entry made taller becomes multi-line and wraps, and a font
// too big for its height makes it one line again.
TEST_F(TextEditView, ALiveViewFollowsTheMultiLineSettingItsSizeAndItsFont)
{
    // At 16 pixels the entry is expected to be under one and a half lines of its font, so it
    // starts as one line.
    VFormObject_TextEdit& edit = Make({0, 0, 0, 0, 16});
    edit.CreateTEFrame();
    VStyledTextEditView* view = edit.GetVFrameTextEdit();
    ASSERT_NE(view, nullptr);
    lienobj* record = edit.GetActiveRecord();
    EXPECT_FALSE(view->IsMultiLine());

    record->multiLine = 1;
    // Set to normal so that the 2 checked below must come from MultiLineChanged, which writes to
    // the record as well as to the view.
    record->wordWrap = 1;
    edit.MultiLineChanged();
    EXPECT_TRUE(view->IsMultiLine());
    EXPECT_EQ(view->GetFlags() & VStyledTextEditView::kSTEV_Wrap, 0u);
    EXPECT_EQ(record->wordWrap, 2);
    record->multiLine = 2;
    edit.MultiLineChanged();
    EXPECT_FALSE(view->IsMultiLine());

    record->multiLine = 0;
    // MultiLineChanged left this at none, so it goes back to automatic along with the multi-line
    // setting.
    record->wordWrap = 0;
    // Must be read before the bounds change, since GetViewRect follows the record.
    const VRect small = edit.GetViewRect(-1);
    record->bounds.bottom = int16_t(record->bounds.top + 60);
    const VRect tall = edit.GetViewRect(-1);
    ASSERT_EQ(tall.height, 60);
    edit.DoViewRectChanged(small, tall, 0);
    EXPECT_TRUE(view->IsMultiLine());
    EXPECT_NE(view->GetFlags() & VStyledTextEditView::kSTEV_Wrap, 0u);
    EXPECT_DOUBLE_EQ(view->GetBounds().height, 60);

    // With a line at least 48 pixels high, one and a half lines need 72 or more, and the entry has
    // 60.
    record->font.SetSize(48);
    edit.DoFontChanged();
    EXPECT_FALSE(view->IsMultiLine());
    EXPECT_DOUBLE_EQ(view->GetDrawingFont()->GetPixelSize(), 48);
}

TEST_F(TextEditView, TheViewTakesItsDirectionCompositionAndEnterableStateFromTheRecord)
{
    struct Case {
        const char* what;
        Settings settings;
        int32_t justification;
        // Being read-only also switches composition off, while a password loses composition but
        // stays editable. The message is read-only through its name alone: its record is
        // enterable.
        bool ime, readOnly, contextMenu;
    } cases[] = {
        {"plain", {}, 1, true, false, false},
        {"Arabic", {.dialect = 1025}, 2, true, false, false},
        {"French", {.dialect = 1036}, 1, true, false, false},
        {"password", {.font = "%password"}, 1, false, false, false},
        {"not enterable", {.enterable = false}, 1, false, true, false},
        {"a built-in dialog's message", {.name = "MES_C_mess1"}, 1, false, true, true},
        {"a built-in dialog's comment", {.name = "vAutoComment"}, 1, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VFormObject_TextEdit& edit = Make(c.settings);
        edit.CreateTEFrame();
        const VStyledTextEditView* view = edit.GetVFrameTextEdit();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetJustification(), c.justification);
        EXPECT_EQ(view->IsIMEEnabled(), c.ime);
        EXPECT_EQ((view->GetFlags() & VStyledTextEditView::kSTEV_ReadOnly) != 0, c.readOnly);
        EXPECT_EQ(edit.IsStyledByName(), c.contextMenu);
    }
}

// A display format given while the entry is not focused shows in its view
// at the next synchronisation, though the value did not change.
TEST_F(TextEditView, ANewDisplayFormatReachesTheUnfocusedView)
{
    VFormObject_TextEdit& edit = Make({.number = true});
    edit.PageOpened(1);
    VStyledTextEditView* view = edit.GetVFrameTextEdit();
    ASSERT_NE(view, nullptr);
    const std::string before = view->GetText().ToStdString();
    // Settles the view with the old format, so that the format is the one thing changed before the
    // next call.
    edit.Synchronize();
    BinaryUnion format;
    VStringToDisplayFormat(VString("###.00"), format);
    std::memcpy(edit.GetActiveRecord()->format, format.bytes, sizeof format.bytes);
    VString shown;
    (void)edit.GetTextValueForDisplay(shown, nullptr);
    // Without a visible difference, the last check would pass even if the view had never been
    // refreshed.
    ASSERT_NE(shown.ToStdString(), before);
    edit.Synchronize();
    EXPECT_EQ(view->GetText().ToStdString(), shown.ToStdString());
}

// Colours given to the record reach the live view at once: the text colour
// and the back colour, none when the background is transparent.
TEST_F(TextEditView, NewColoursReachTheView)
{
    VFormObject_TextEdit& edit = Make({});
    edit.CreateTEFrame();
    const VStyledTextEditView* view = edit.GetVFrameTextEdit();
    ASSERT_NE(view, nullptr);
    // Writing to the record does not touch the view; DoColorsChanged carries the colours over.
    lienobj* record = edit.GetActiveRecord();
    record->drawing.SetLineColor(V8ZColor(200, 10, 20, 255));
    record->drawing.SetFillColor(V8ZColor(1, 2, 3, 255));
    edit.DoColorsChanged();
    EXPECT_EQ(view->GetDefaultTextColor(), VColor(200, 10, 20, 255));
    // Packed as alpha, red, green, blue: 255, 1, 2, 3.
    EXPECT_EQ(view->GetBackgroundColor(), 0xFF010203u);
    record->drawing.SetFillColor(V8ZColor::sTransparentColor);
    edit.DoColorsChanged();
    // The shift leaves the alpha byte, so the other three may hold anything.
    EXPECT_EQ(view->GetBackgroundColor() >> 24, 0u);
}
