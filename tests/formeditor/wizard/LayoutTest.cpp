// The layouts of generated forms: list column widths chosen between their
// minimum and maximum (fractions carried, strict limits dropping columns),
// page blocks packed into free rectangles, labels placed by the sample's
// options, button bars that do not fit, and previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/detail/AFieldGroup.h"
#include "formeditor/wizard/detail/AFormDecorator.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "tests/formeditor/wizard/WizardFixture.h"

using namespace ovak;
using namespace wizard_test;

namespace {

AFormSampleList::ColumnWidths Columns(std::initializer_list<std::array<int16_t, 4>> inColumns)
{
    AFormSampleList::ColumnWidths columns;
    for (const auto& c : inColumns) {
        columns.groups.push_back(c[0]);
        columns.normal.push_back(c[1]);
        columns.minimum.push_back(c[2]);
        columns.maximum.push_back(c[3]);
    }
    return columns;
}

std::vector<int16_t> Widths(const VWordArray& inWidths) { return {inWidths.begin(), inWidths.end()}; }

}   // namespace

TEST(ListColumns, WidthsBetweenMinimumAndMaximum)
{
    struct Case {
        const char* what;
        AFormSampleList::ColumnWidths columns;
        int32_t available;
        bool limited, strict;
        std::vector<int16_t> expected;   // -1: dropped
        int32_t total;
    };
    const Case cases[] = {
        {"no limit: normal widths", Columns({{0, 100, 50, 200}, {1, 80, 40, 120}}), 0, false, false, {100, 80}, 180},
        {"between S_min and S_normal: shrunk in proportion, filling A",
         Columns({{0, 100, 50, 200}, {1, 100, 50, 200}}),
         150,
         true,
         false,
         {75, 75},
         150},
        {"at or below S_min: minimums",
         Columns({{0, 100, 50, 200}, {1, 100, 50, 200}}),
         90,
         true,
         false,
         {50, 50},
         100},
        {"at or below S_min, strict: columns past A dropped",
         Columns({{0, 100, 50, 200}, {1, 100, 50, 200}}),
         90,
         true,
         true,
         {50, -1},
         50},
        {"above S_max: maximums", Columns({{0, 100, 50, 200}, {1, 100, 50, 200}}), 500, true, false, {200, 200}, 400},
        {"fractions of 0.4 carried: the third column a pixel wider",
         Columns({{0, 10, 0, 20}, {0, 10, 0, 20}, {0, 10, 0, 20}}),
         42,
         true,
         false,
         {14, 14, 14},
         42},
        {"no limit and a sum of 30001 or more: 30000, strict",
         Columns({{0, 20000, 100, 20000}, {1, 10001, 100, 10001}}),
         0,
         false,
         false,
         {20000, -1},
         20000},
        {"narrower than the borders, strict: nothing", Columns({{0, 100, 50, 200}}), -5, true, true, {}, -1},
        {"narrower than the borders: as without a limit", Columns({{0, 100, 50, 200}}), -5, true, false, {100}, 100},
    };
    for (const Case& c : cases) {
        VWordArray widths;
        const int32_t total = AFormSampleList::ChooseColumnWidths(c.columns, c.available, c.limited, c.strict, widths);
        EXPECT_EQ(total, c.total) << c.what;
        EXPECT_EQ(Widths(widths), c.expected) << c.what;
    }
}

TEST(ButtonBars, FamiliesAndTheirBars)
{
    EXPECT_EQ(AButtonFamily::aLoadButtonFamily(999)->GetNumber(), 868) << "an unknown family falls back";
    std::unique_ptr<AButtonFamily> text = AButtonFamily::aLoadButtonFamily(852);
    int16_t action = 12;
    text->aValidateActionCode(action);
    EXPECT_EQ(action, 11);
    action = 0;
    text->aValidateActionCode(action);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(text->aGetButtonLabel(2).ToStdString(), "OK");

    VIFFLayoutContent document;
    FGButtonsDesc desc;
    desc.family = 852;
    desc.position = 1;
    for (int16_t a : {3, 4, 5, 6, 7, 1, 2})
        desc.buttons.push_back(FGButton{a, false, VString()});
    int16_t missing = 0;
    // A row that runs past the area's right: the last buttons are left out.
    ::LayoutObject* bar = text->aBuildObjects(document, desc, Rect{0, 0, 100, 300}, true, true, 0, missing);
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(missing, 0);
    EXPECT_LE(wGetObjectsBounds(bar).right, 300);
    wDeleteObj(bar);
    // Only page buttons on a single-page form: nothing, nothing missing.
    desc.buttons = {FGButton{8, false, VString()}, FGButton{9, false, VString()}};
    EXPECT_EQ(text->aBuildObjects(document, desc, Rect{0, 0, 100, 1000}, true, true,
                                  AButtonFamily::kOptionNoPageButtons, missing),
              nullptr);
    EXPECT_EQ(missing, 0);
    // A column of text buttons without overridden captions: each keeps its
    // own width; the bar at the bottom right moves with the form's corner.
    desc.position = 6;
    desc.buttons = {FGButton{2, false, VString()}, FGButton{3, false, VString()}};
    bar = text->aBuildObjects(document, desc, Rect{0, 0, 1000, 1000}, true, true, 0, missing);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetNextObject(), nullptr);
    EXPECT_NE(bar->GetWidth(), bar->GetNextObject()->GetWidth());
    EXPECT_EQ(bar->GetResizing() & 0x0F, 1 | 4);
    EXPECT_GT(bar->GetNextObject()->GetBounds().top, bar->GetBounds().bottom);
    wDeleteObj(bar);
}

namespace {

class PageLayout : public WizardDatabase {
protected:
    // A page-screen sample over People's first fields with the given flags
    // and size.
    std::unique_ptr<AFormSample> Sample(uint16_t inFlags, int16_t inWidth, int16_t inHeight,
                                        std::initializer_list<int16_t> inFields)
    {
        std::vector<uint8_t> header;
        EXPECT_TRUE(wizard::GetBuiltInResource(wizard::SampleResourceType(1), 864, header, nullptr));
        wizard::SetWord(header, FGParamHeader::kFlags, int16_t(inFlags));
        wizard::SetWord(header, FGParamHeader::kWidth, inWidth);
        wizard::SetWord(header, FGParamHeader::kHeight, inHeight);
        fGroups = std::make_unique<AFieldGroupArray>();
        AFieldGroup* group = fGroups->Add(std::make_unique<AFieldGroup>(Table(kPeople)));
        for (int16_t field : inFields)
            group->AddFileField(0, field);
        fDocument = std::make_unique<VIFFLayoutContent>();
        fDocument->SetDatabase(fDatabase);
        return AFormSample::FromBlock(1, header, true, Table(kPeople), fGroups.get(), fDocument.get(), VString("Test"));
    }
    std::vector<::LayoutObject*> Fields(int16_t inPage) const
    {
        std::vector<::LayoutObject*> fields;
        for (::LayoutObject* o = fDocument->GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
            if (dynamic_cast<FieldObject*>(o) != nullptr)
                fields.push_back(o);
        return fields;
    }
    std::unique_ptr<AFieldGroupArray> fGroups;
    std::unique_ptr<VIFFLayoutContent> fDocument;
};

}   // namespace

// One field per line: the fields stack, each label in front of its field
// at the same top (the centring style puts the labels' right edges and the
// fields' left edges on one axis); the free list stays short.
TEST_F(PageLayout, OneFieldPerLineStacksTheFields)
{
    std::unique_ptr<AFormSample> sample = Sample(kFG_LabelsInFront | kFG_OneFieldPerLine, 600, 600, {1, 2, 5, 7, 8});
    ASSERT_TRUE(sample);
    ASSERT_NE(sample->aBuildForm(0), 0);
    const std::vector<::LayoutObject*> fields = Fields(1);
    ASSERT_EQ(fields.size(), 5u);
    for (size_t i = 1; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->GetBounds().left, fields[0]->GetBounds().left) << i;
        EXPECT_GT(fields[i]->GetBounds().top, fields[i - 1]->GetBounds().bottom - 1) << i;
    }
    std::vector<int16_t> labelRights;
    for (::LayoutObject* o = fDocument->GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        if (auto* text = dynamic_cast<TextObject*>(o);
            text != nullptr && text->GetBounds().top >= fields[0]->GetBounds().top)
            if (text->GetBounds().right < fields[0]->GetBounds().left) {
                labelRights.push_back(text->GetBounds().right);
                EXPECT_EQ(text->GetJust(), 9) << "labels in front of centred fields are right-aligned";
            }
    ASSERT_EQ(labelRights.size(), 5u);
    EXPECT_TRUE(std::all_of(labelRights.begin(), labelRights.end(), [&](int16_t r) { return r == labelRights[0]; }));
    auto* page = dynamic_cast<AFormSamplePage*>(sample.get());
    ASSERT_NE(page, nullptr);
    EXPECT_LE(page->GetMaxFreeListSize(), 2 * (page->GetBlocksPlaced() + 1));
}

// Flow layout puts fields side by side while they fit; a multi-line text
// starts a row of its own and ends 16 pixels narrower for its scroll bar.
TEST_F(PageLayout, FlowLayoutAndMultiLineTexts)
{
    std::unique_ptr<AFormSample> sample = Sample(kFG_LabelsAbove, 900, 600, {7, 8, 3});
    ASSERT_TRUE(sample);
    ASSERT_NE(sample->aBuildForm(0), 0);
    std::vector<::LayoutObject*> fields = Fields(1);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->GetBounds().top, fields[1]->GetBounds().top) << "side by side";
    EXPECT_GT(fields[1]->GetBounds().left, fields[0]->GetBounds().right);
    EXPECT_GT(fields[2]->GetBounds().top, fields[0]->GetBounds().bottom) << "the text starts a new row";
    EXPECT_EQ(fields[2]->GetWidth(), 250 - 16);
}

// A maximum area below 40 × 40 builds an empty form of one page; the form
// shrunk to its content is never narrower than 250.
TEST_F(PageLayout, TinyAreasAndShrinking)
{
    std::unique_ptr<AFormSample> tiny = Sample(kFG_LabelsInFront | kFG_FixedOrMaxWidth, 30, 300, {1});
    ASSERT_TRUE(tiny);
    // The width is raised to 250 for screens; a print sample keeps 30.
    std::vector<uint8_t> header;
    ASSERT_TRUE(wizard::GetBuiltInResource(wizard::SampleResourceType(3), 866, header, nullptr));
    for (size_t at : {size_t(18), size_t(22)})
        wizard::SetWord(header, at, 20);   // a printable page of 20 × 20
    wizard::SetWord(header, 16, 0);
    wizard::SetWord(header, 20, 20);
    wizard::SetWord(header, 18, 0);
    wizard::SetWord(header, 22, 20);
    VIFFLayoutContent document;
    document.SetDatabase(fDatabase);
    std::unique_ptr<AFormSample> print =
        AFormSample::FromBlock(3, header, false, Table(kPeople), fGroups.get(), &document, VString("Tiny"));
    ASSERT_TRUE(print);
    EXPECT_NE(print->aBuildForm(0), 0) << "an empty form is still a form";
    EXPECT_EQ(document.GetFirstObject(1), nullptr);
    EXPECT_EQ(document.GetFirstObject(0), nullptr);

    std::unique_ptr<AFormSample> small = Sample(kFG_LabelsInFront, 1000, 700, {8});
    ASSERT_TRUE(small);
    ASSERT_NE(small->aBuildForm(0), 0);
    int16_t right = 0;
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page)
        for (::LayoutObject* o = fDocument->GetFirstObject(page); o != nullptr; o = o->GetNextObject())
            right = std::max(right, o->GetBounds().right);
    EXPECT_LT(right, 1000) << "shrunk to the content";
    auto* pageSample = dynamic_cast<AFormSamplePageScreen*>(small.get());
    ASSERT_NE(pageSample, nullptr);
    EXPECT_GE(pageSample->aGetMaxBoundsRect().right, 250);
}

// A preview is a picture of the form the build would give, and leaves the
// document empty.
TEST_F(PageLayout, PreviewsDrawTheFormAndLeaveNothing)
{
    std::unique_ptr<AFormSample> sample = Sample(kFG_LabelsInFront | kFG_WithTitle, 600, 400, {1, 2});
    ASSERT_TRUE(sample);
    int16_t missing = -1;
    const std::vector<uint8_t> png = sample->aBuildPreview(missing);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
    EXPECT_EQ(png[3], 'G');
    EXPECT_GE(missing, 0);
    EXPECT_EQ(fDocument->GetFirstObject(1), nullptr);
    EXPECT_EQ(FormList(kPeople)->GetCount(), 0) << "a preview saves nothing";
}

// A page with a subform of a related table: the subform follows the fields
// with the sample's settings, and option 0x08 puts its add and delete
// buttons at its left.
TEST_F(PageLayout, ASubformFollowsTheFieldsWithItsButtons)
{
    std::unique_ptr<AFormSample> sample = Sample(kFG_LabelsInFront, 800, 600, {1, 2});
    ASSERT_TRUE(sample);
    auto* page = dynamic_cast<AFormSamplePage*>(sample.get());
    ASSERT_NE(page, nullptr);
    page->aSetSubform(int16_t(-kCompanies), VString("Output"), VString("Input"), 0x01 | 0x02 | 0x08);
    ASSERT_NE(sample->aBuildForm(0), 0);
    SubformObject* subform = nullptr;
    ::LayoutObject* add = nullptr;
    ::LayoutObject* remove = nullptr;
    int16_t fieldsBottom = 0;
    for (::LayoutObject* o = fDocument->GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
        if (auto* s = dynamic_cast<SubformObject*>(o))
            subform = s;
        if (o->GetName().EqualToString(VString("bAddSubrecord")))
            add = o;
        if (o->GetName().EqualToString(VString("bDeleteSubrecord")))
            remove = o;
        if (dynamic_cast<FieldObject*>(o) != nullptr)
            fieldsBottom = std::max(fieldsBottom, o->GetBounds().bottom);
    }
    ASSERT_NE(subform, nullptr);
    EXPECT_EQ(subform->GetName().ToStdString(), "Subform");
    EXPECT_EQ(subform->fTable, -kCompanies);
    EXPECT_EQ(subform->fListForm.ToStdString(), "Output");
    EXPECT_EQ(subform->fDetailForm.ToStdString(), "Input");
    EXPECT_EQ(subform->fSubformFlags, 0x0E00 | 0x1000);
    EXPECT_EQ(subform->fSelectionMode, 2) << "option 0x01: multiple selection";
    EXPECT_EQ(subform->fEmptyAreaAction, 12);
    EXPECT_LE(subform->GetWidth(), 500);
    EXPECT_GE(subform->GetBounds().top, fieldsBottom) << "after the fields";
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_LT(add->GetBounds().right, subform->GetBounds().left);
    EXPECT_EQ(add->GetBounds().top, subform->GetBounds().top);
    EXPECT_GT(remove->GetBounds().top, add->GetBounds().top) << "a column: add, then delete";
}
