// A text entry drawn in the rows of a list: a long single-line,
// left-justified text shows its first 1024 characters, never half a
// surrogate pair; right-justified, multi-line or outside the rows it is
// drawn whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/drawing/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VRecordingGraphicContext.h"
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
    bool fDrawing = true;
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
