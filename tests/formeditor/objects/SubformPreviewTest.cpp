// A binary form's subform in the editor, over a real binary database: it
// shows the stored form it names clipped into its rectangle, or the message
// telling why there is none; it never loads the form showing it nor one
// enclosing that; it loads its form again once that form was saved
// elsewhere; and its sizes, dropped forms and full bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VFrame.h"
#include "toolbox/tasks/VPreferences.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

constexpr uint32_t kFormType = formtest::BinaryFormDatabase::kFormType;

class SubformPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        fBase = std::make_unique<formtest::BinaryFormDatabase>("subform_preview");
        ASSERT_TRUE(fBase->IsOpen());
        fHostID = fBase->AddForm("Host", Rect{0, 0, 0, 0});
        fInnerID = fBase->AddForm("Inner", Rect{10, 10, 40, 400});
        fHost.SetFormID(fHostID);
        fHost.SetDatabase(fBase->GetDatabase());
    }
    void TearDown() override { fBase.reset(); }

    // A subform of the host form's page 1 at those bounds.
    SubformObject* AddSubform(const Rect& inBounds, const char* inDetail, uint16_t inFlags)
    {
        auto* subform = new SubformObject();
        subform->SetBounds(inBounds);
        subform->fDetailForm = VString(inDetail);
        subform->fSubformFlags = inFlags;
        fHost.AppendObject(1, subform);
        return subform;
    }
    // Writes a form of the database again: page 1 holds the objects the
    // caller puts there.
    void StoreForm(int32_t inID, const std::function<void(VIFFLayoutContent&)>& inFill)
    {
        VIFFLayoutContent doc;
        std::vector<uint8_t> bytes = MakeEmptyBinaryForm();
        ASSERT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
        inFill(doc);
        bytes.clear();
        ASSERT_EQ(doc.PackFormat(bytes), 0);
        ASSERT_EQ(
            fBase->GetStore()->AddResData(bytes.data(), int32_t(bytes.size()), kFormType, inID, nullptr, nullptr, true),
            0);
    }
    // A form of table 1 in its list, with its kind and header and body
    // markers; its number.
    int32_t AddTableForm(const char* inName, int16_t inKind, int16_t inHeader, int16_t inBody)
    {
        V8ZDatabase* database = fBase->GetDatabase();
        auto* list = dynamic_cast<VFormList_resource*>(database->GetFormListOf(database->GetCritHandle(1)));
        EXPECT_NE(list, nullptr);
        if (list == nullptr)
            return 0;
        std::vector<uint8_t> bytes = MakeEmptyBinaryForm();
        int16_t error = 0;
        const int32_t id = fBase->GetStore()->UniqueID32(kFormType, &error);
        EXPECT_EQ(
            fBase->GetStore()->AddResData(bytes.data(), int32_t(bytes.size()), kFormType, id, nullptr, nullptr, true),
            0);
        rform record;
        std::memset(&record, 0, sizeof record);
        VFormList_resource::SetLegacyName(record, VString(inName));
        record.formKind = inKind;
        record.lineArray[1] = inHeader;
        record.lineArray[2] = inBody;
        EXPECT_TRUE(list->AddFormWithLegacyInfo(id, record, nullptr));
        return id;
    }

    ApplicationStrings fStrings;
    std::unique_ptr<formtest::BinaryFormDatabase> fBase;
    int32_t fHostID = 0, fInnerID = 0;
    VIFFLayoutContent fHost;
};

// The darkest channel of the pixels of a column between two rows.
int Darkest(VImageGraphicContext& ioImage, int inX, int inTop, int inBottom)
{
    int darkest = 255;
    for (int y = inTop; y <= inBottom; ++y) {
        const VColor c = ioImage.GetPixel(inX, y);
        darkest = std::min({darkest, int(c.GetRed()), int(c.GetGreen()), int(c.GetBlue())});
    }
    return darkest;
}

}   // namespace

TEST_F(SubformPreview, ShowsItsStoredFormClippedIntoItsRectangle)
{
    // The inner form's rectangle runs from 10 to 400 across: inside the
    // subform (left 50, right 250) it shows 10 below the subform's top.
    SubformObject* subform = AddSubform(Rect{100, 50, 160, 250}, "Inner", SubformObject::kFlag_DetailOnly);
    VImageGraphicContext image(400, 300);
    image.SetFillColor(VColor(255, 255, 255));
    image.FillRect(VRect{0, 0, 400, 300});
    VIFFDrawLayoutObject(image, subform, 0, 0, fBase->GetDatabase(), &fHost);
    ASSERT_NE(subform->GetLoadedForm(), nullptr);
    EXPECT_NE(subform->GetLoadedStamp(), 0u);
    EXPECT_EQ(subform->GetLoadedForm()->GetParentDocument(), &fHost);
    // The inner rectangle's top edge at 110, from 60 on, up to the
    // subform's right edge and not past it.
    EXPECT_LT(Darkest(image, 120, 108, 112), 128);
    EXPECT_LT(Darkest(image, 240, 108, 112), 128);
    EXPECT_EQ(Darkest(image, 300, 105, 115), 255) << "drawn outside the subform";
    // Nothing of the inner form above the subform.
    EXPECT_EQ(Darkest(image, 120, 60, 95), 255);

    // The recording context shows the clip saved and restored around it.
    VRecordingGraphicContext drawn;
    subform->DrawObject(drawn, &fHost, 0, 0);
    const std::string log = drawn.GetLog();
    EXPECT_NE(log.find("save"), std::string::npos) << log;
    EXPECT_NE(log.find("restore"), std::string::npos) << log;
}

TEST_F(SubformPreview, WithoutAFormItSaysWhy)
{
    VString noTable, noForm;
    gs(noTable, 8021, 46);
    gs(noForm, 8021, 47);
    ASSERT_FALSE(noTable.IsEmpty());
    ASSERT_FALSE(noForm.IsEmpty());
    ASSERT_NE(AddTableForm("People", 2, 20, 40), 0);
    struct Case {
        const char* what;
        int16_t table;
        const char* list;
        const char* detail;
        uint16_t flags;
        int16_t hostTable;
        const VString* message;   // null: the form is shown
    };
    const Case cases[] = {
        {"detail form only, missing", 0, "", "Gone", SubformObject::kFlag_DetailOnly, 0, &noForm},
        {"detail form only, found", 0, "", "Inner", SubformObject::kFlag_DetailOnly, 0, nullptr},
        {"list subform without a table", 0, "People", "", 0, 0, &noTable},
        {"list subform of the host's own table", -1, "Nobody", "", 0, 1, &noTable},
        {"list form missing in its table", -1, "Nobody", "", 0, 0, &noForm},
        {"list form of its table", -1, "People", "", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        fHost.SetFormTable(c.hostTable);
        SubformObject subform;
        subform.SetBounds(Rect{0, 0, 80, 300});
        subform.fTable = c.table;
        subform.fListForm = VString(c.list);
        subform.fDetailForm = VString(c.detail);
        subform.fSubformFlags = c.flags;
        VRecordingGraphicContext drawn;
        subform.DrawObject(drawn, &fHost, 0, 0);
        const std::string log = drawn.GetLog();
        EXPECT_EQ(subform.GetLoadedForm() != nullptr, c.message == nullptr) << c.what;
        for (const VString* text : {&noTable, &noForm})
            EXPECT_EQ(log.find(text->ToStdString()) != std::string::npos, text == c.message) << c.what << "\n" << log;
    }
    fHost.SetFormTable(0);

    // The message is drawn in the database's message font: the standard
    // font at 12 by default, else the font its settings name.
    auto messageLog = [&] {
        SubformObject subform;
        subform.SetBounds(Rect{0, 0, 80, 300});
        subform.fDetailForm = VString("Gone");
        subform.fSubformFlags = SubformObject::kFlag_DetailOnly;
        VRecordingGraphicContext drawn;
        subform.DrawObject(drawn, &fHost, 0, 0);
        return drawn.GetLog();
    };
    EXPECT_NE(messageLog().find("font=\"DejaVu Sans\"/12/0"), std::string::npos) << messageLog();
    VPreferences* settings = fBase->GetDatabase()->GetDatabaseSettings();
    ASSERT_NE(settings, nullptr);
    settings->SetValue(SettingsGeneral::font_name, VString("DejaVu Serif"));
    settings->SetValue(SettingsGeneral::font_size, 15);
    const std::string serif = messageLog();
    EXPECT_NE(serif.find("font=\"DejaVu Serif\"/15/0"), std::string::npos) << serif;
}

TEST_F(SubformPreview, NeverShowsTheFormShowingIt)
{
    // The host naming itself loads nothing.
    SubformObject* self = AddSubform(Rect{0, 0, 50, 100}, "Host", SubformObject::kFlag_DetailOnly);
    VRecordingGraphicContext drawn;
    self->DrawObject(drawn, &fHost, 0, 0);
    EXPECT_EQ(self->GetLoadedForm(), nullptr);
    // The inner form shows the host in turn: the host's subform loads the
    // inner form, whose own subform does not load the host again.
    StoreForm(fInnerID, [](VIFFLayoutContent& ioDoc) {
        auto* back = new SubformObject();
        back->SetBounds(Rect{0, 0, 50, 100});
        back->fDetailForm = VString("Host");
        back->fSubformFlags = SubformObject::kFlag_DetailOnly;
        ioDoc.AppendObject(1, back);
    });
    SubformObject* inner = AddSubform(Rect{100, 0, 200, 200}, "Inner", SubformObject::kFlag_DetailOnly);
    inner->DrawObject(drawn, &fHost, 0, 0);
    ASSERT_NE(inner->GetLoadedForm(), nullptr);
    auto* back = dynamic_cast<SubformObject*>(inner->GetLoadedForm()->GetFirstObject(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLoadedForm(), nullptr) << "the host would contain itself";
}

TEST_F(SubformPreview, LoadsItsFormAgainOnceItWasSavedElsewhere)
{
    SubformObject* subform = AddSubform(Rect{0, 0, 100, 300}, "Inner", SubformObject::kFlag_DetailOnly);
    // Not loaded yet: it only asks to be drawn.
    EXPECT_TRUE(subform->ReloadSubformIfNecessary(fHost));
    ASSERT_TRUE(subform->LoadSubform(fHost));
    EXPECT_FALSE(subform->LoadSubform(fHost)) << "one inner form at most";
    const uint32_t before = subform->GetLoadedStamp();
    EXPECT_FALSE(subform->ReloadSubformIfNecessary(fHost)) << "unchanged";
    EXPECT_EQ(subform->GetLoadedStamp(), before);

    StoreForm(fInnerID, [](VIFFLayoutContent& ioDoc) {
        ioDoc.SetCurrentPage(1);
        ::LayoutObject* moved = ioDoc.CreateNewObject(1, Point{30, 30}, true, true);
        moved->SetBounds(Rect{30, 30, 60, 90});
    });
    EXPECT_TRUE(subform->ReloadSubformIfNecessary(fHost));
    EXPECT_NE(subform->GetLoadedStamp(), before);
    ASSERT_NE(subform->GetLoadedForm(), nullptr);
    ASSERT_NE(subform->GetLoadedForm()->GetFirstObject(1), nullptr);
    EXPECT_EQ(subform->GetLoadedForm()->GetFirstObject(1)->GetBounds().left, 30);

    // A stamp forgotten loads it again too.
    subform->ResetLoadedStamp();
    EXPECT_TRUE(subform->ReloadSubformIfNecessary(fHost));
    EXPECT_NE(subform->GetLoadedStamp(), 0u);
}

TEST_F(SubformPreview, SizesDropsAndFullBounds)
{
    const int32_t rows = AddTableForm("Rows", 2, 20, 40);
    ASSERT_NE(rows, 0);
    StoreForm(rows, [](VIFFLayoutContent& ioDoc) {
        ioDoc.SetCurrentPage(1);
        ioDoc.CreateNewObject(1, Point{0, 0}, true, true)->SetBounds(Rect{20, 10, 40, 320});
    });
    ASSERT_NE(AddTableForm("Card", 1, 0, 0), 0);
    // Header 20, body 40, current height 70: the largest of 70, 79 and 40,
    // lowered to whole rows below the header, is 60.
    SubformObject subform;
    subform.SetBounds(Rect{0, 0, 70, 150});
    subform.fTable = -1;
    subform.fListForm = VString("Rows");
    int16_t width = subform.GetWidth(), height = subform.GetHeight();
    subform.BestSize(fHost, width, height);
    EXPECT_EQ(height, 60);
    ASSERT_NE(subform.GetLoadedForm(), nullptr);
    EXPECT_EQ(width, subform.GetLoadedForm()->GetPreviewBounds(false, 1, true).right);
    EXPECT_GE(width, 320) << "as wide as the inner form";

    // Dropped forms: a table's list form, one of its detail forms, a
    // project form.
    SubformObject dropped;
    dropped.fSubformFlags = SubformObject::kFlag_DetailOnly;
    dropped.SetDroppedForm(fHost, 1, VString("Rows"));
    EXPECT_EQ(dropped.fTable, -1);
    EXPECT_EQ(dropped.fListForm, VString("Rows"));
    EXPECT_EQ(dropped.fSubformFlags & SubformObject::kFlag_DetailOnly, 0);
    dropped.SetDroppedForm(fHost, 1, VString("Card"));
    EXPECT_EQ(dropped.fDetailForm, VString("Card"));
    EXPECT_EQ(dropped.fListForm, VString("Rows"));
    dropped.SetDroppedForm(fHost, 0, VString("Inner"));
    EXPECT_EQ(dropped.fTable, 0);
    EXPECT_EQ(dropped.fDetailForm, VString("Inner"));
    EXPECT_NE(dropped.fSubformFlags & SubformObject::kFlag_DetailOnly, 0);
    EXPECT_TRUE(dropped.IsFormEditable(fHost, false));
    EXPECT_FALSE(dropped.IsFormEditable(fHost, true)) << "a locked host";

    // The imitation scroll bars widen the full bounds, each its own way.
    const int16_t bar = vitheme::GetScrollBarSize();
    subform.fSubformFlags = SubformObject::kFlag_VerticalBar;
    EXPECT_EQ(subform.GetFullBounds().right, 150 + bar);
    EXPECT_EQ(subform.GetFullBounds().bottom, 70);
    subform.fSubformFlags = SubformObject::kFlag_VerticalBar | SubformObject::kFlag_HorizontalBar;
    EXPECT_EQ(subform.GetFullBounds().bottom, 70 + bar);
}

TEST_F(SubformPreview, FormsAreChosenAmongThoseOfItsTableAndShownAtOnce)
{
    const int32_t rows = AddTableForm("Rows", 2, 20, 40);
    ASSERT_NE(rows, 0);
    StoreForm(rows, [](VIFFLayoutContent& ioDoc) {
        ioDoc.SetCurrentPage(1);
        ioDoc.CreateNewObject(1, Point{0, 0}, true, true)->SetBounds(Rect{20, 10, 40, 320});
    });
    ASSERT_NE(AddTableForm("Card", 1, 0, 0), 0);
    VString none;
    gs(none, 679, 3);
    auto joined = [](const std::vector<VString>& inNames) {
        std::string text;
        for (const VString& name : inNames)
            text += (text.empty() ? "" : ";") + name.ToStdString();
        return text;
    };
    SubformObject* subform = AddSubform(Rect{100, 50, 170, 250}, "", 0);
    subform->fTable = -1;
    EXPECT_EQ(joined(fHost.GetSubformFormChoices(*subform)), none.ToStdString() + ";Card;Rows");
    // Without a table a list subform has no form to choose; a detail form
    // alone is a project form, never the form being edited.
    subform->fTable = 0;
    EXPECT_EQ(joined(fHost.GetSubformFormChoices(*subform)), none.ToStdString());
    subform->fSubformFlags = SubformObject::kFlag_DetailOnly;
    EXPECT_EQ(joined(fHost.GetSubformFormChoices(*subform)), none.ToStdString() + ";Inner");

    // A list form chosen is loaded at once, and with automatic size the
    // subform takes its best height; the none entry empties the name.
    subform->fTable = -1;
    subform->fSubformFlags = 0;
    fHost.SetCurrentPage(1);
    fHost.DeselectAll();
    subform->SelectObject();
    VJSONLayoutCommand automatic(343);
    automatic.SetLong(1, false);
    ASSERT_TRUE(fHost.SetProperty(343, &automatic));
    VJSONLayoutCommand list(341);
    list.SetString(VString("Rows"), false);
    ASSERT_TRUE(fHost.SetProperty(341, &list));
    subform = static_cast<SubformObject*>(fHost.GetFirstObject(1));
    EXPECT_EQ(subform->fListForm, VString("Rows"));
    ASSERT_NE(subform->GetLoadedForm(), nullptr);
    EXPECT_EQ(subform->GetHeight(), 60) << "header 20 and rows of 20 from a height of 70";
    VJSONLayoutCommand cleared(341);
    cleared.SetString(none, false);
    ASSERT_TRUE(fHost.SetProperty(341, &cleared));
    EXPECT_TRUE(cleared.GetString().IsEmpty());
    EXPECT_TRUE(static_cast<SubformObject*>(fHost.GetFirstObject(1))->fListForm.IsEmpty());
}

// While the subform's page is open its inner form has a view of its own on
// the subform's bounds, and the inner form's pages are open in it: a list
// box there shows its own live view. A form loaded while the page is open
// opens its pages; the page closed, they close with it; a form stored
// again replaces the one shown, whose pages close.
TEST_F(SubformPreview, WhileItsPageIsOpenTheInnerFormShowsInAViewOfItsOwn)
{
    const auto withListBox = [](VIFFLayoutContent& ioDoc) {
        ioDoc.SetCurrentPage(1);
        ASSERT_NE(ioDoc.CreateNewObject(37, Point{12, 20}, true, true), nullptr);
    };
    StoreForm(fInnerID, withListBox);
    SubformObject* subform = AddSubform(Rect{100, 50, 160, 250}, "Inner", SubformObject::kFlag_DetailOnly);
    const auto listBox = [&]() -> const VLayoutGrid* {
        const VIFFLayoutContent* inner = subform->GetLoadedForm();
        return inner != nullptr ? dynamic_cast<const VLayoutGrid*>(inner->GetFirstObject(1)) : nullptr;
    };
    const auto draw = [&] {
        VRecordingGraphicContext drawn;
        VIFFDrawLayoutObject(drawn, subform, 0, 0, fBase->GetDatabase(), &fHost);
    };
    EXPECT_EQ(subform->GetInnerView(), nullptr);

    subform->DoPageOpened(1);
    ASSERT_NE(subform->GetInnerView(), nullptr);
    EXPECT_TRUE(subform->IsInnerViewShown());
    EXPECT_EQ(subform->GetInnerView()->GetBounds(), (VRect{50, 100, 200, 60}));
    EXPECT_FALSE(subform->AreInnerPagesOpen()) << "no form loaded yet";
    // The editor's drawing loads the form: its pages open in the view.
    draw();
    ASSERT_NE(listBox(), nullptr);
    EXPECT_TRUE(subform->AreInnerPagesOpen());
    EXPECT_TRUE(listBox()->IsFrameShown());
    subform->SetBounds(Rect{110, 60, 170, 260});
    EXPECT_EQ(subform->GetInnerView()->GetBounds(), (VRect{60, 110, 200, 60}));

    subform->DoPageClosed(1);
    EXPECT_FALSE(subform->IsInnerViewShown());
    EXPECT_FALSE(subform->AreInnerPagesOpen());
    EXPECT_FALSE(listBox()->IsFrameShown());
    subform->DoPageOpened(1);
    EXPECT_TRUE(listBox()->IsFrameShown());

    // Stored again elsewhere: the form loaded anew opens its pages. The
    // list box shown is moved in memory only, so the one loaded anew is
    // told from it by its stored place (the old one's address may be
    // given again to the new one).
    VLayoutGrid* shown = const_cast<VLayoutGrid*>(listBox());
    const Rect stored = shown->GetBounds();
    shown->SetBounds(Rect{int16_t(stored.top + 7), stored.left, int16_t(stored.bottom + 7), stored.right});
    StoreForm(fInnerID, withListBox);
    EXPECT_TRUE(subform->ReloadSubformIfNecessary(fHost));
    ASSERT_NE(listBox(), nullptr);
    EXPECT_EQ(listBox()->GetBounds().top, stored.top) << "the form shown was not loaded anew";
    EXPECT_TRUE(listBox()->IsFrameShown());
    EXPECT_TRUE(subform->AreInnerPagesOpen());
}
