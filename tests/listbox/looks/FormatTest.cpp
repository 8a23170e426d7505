// Grid formats: copies by flags, defaults of new, loaded and default
// formats, translations through the controller, and the bag round trip.
#include <gtest/gtest.h>

#include "../support/RecordingController.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"

using ovak::VString;
using ovak::VValueBag;
namespace G = GridBagKeys;

namespace {

// A controller that adapts formats by marking them, and counts the calls.
class Translating : public gridtest::ArrayController {
public:
    int32_t TranslateFormat(const VString& inFormat, VString& outFormat) const override
    {
        ++fCalls;
        outFormat = VString((inFormat.ToStdString() + "!").c_str());
        return 0;
    }
    mutable int fCalls = 0;
};

VGridFormat Full()
{
    VGridFormat f;
    f.SetAlphaFormat(VString("(###)"));
    f.SetNumericFormat(VString("#,##0.00"));
    f.SetDateFormat(8);
    f.SetTimeFormat(3);
    f.SetPictureFormat(5);
    f.SetBlankIfNull(1);
    f.SetBooleanFormat(VGridFormat::kBoolean_CheckBox);
    f.SetTrueBooleanString(VString("Yes"));
    f.SetFalseBooleanString(VString("No"));
    f.SetCheckBoxTitle(VString("Done"));
    f.SetMultiStyle(true);
    f.SetAllowWordWrap(true);
    f.SetTruncateWithEllipsis(false);
    f.SetStoreWithDefault(true);
    f.SetPassword(true);
    return f;
}

}  // namespace

TEST(GridFormat, CopyFlags)
{
    const VGridFormat full = Full();
    struct Case {
        uint32_t flags;
        bool alpha, numeric, date, time, blank, picture, boolean, texts, title, styled, wrap, ellipsis, store,
            password;
    };
    // Date and time each bring blank-if-null along.
    for (Case c : {Case{kGridFormat_Time, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   Case{kGridFormat_Date, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   Case{kGridFormat_Alpha | kGridFormat_Numeric, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   Case{kGridFormat_Picture | kGridFormat_Boolean, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                   Case{kGridFormat_TrueString | kGridFormat_FalseString | kGridFormat_CheckBoxTitle, 0, 0, 0, 0, 0,
                        0, 0, 1, 1, 0, 0, 0, 0, 0},
                   Case{kGridFormat_MultiStyle | kGridFormat_WordWrap, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},
                   Case{kGridFormat_Ellipsis | kGridFormat_StoreWithDefault | kGridFormat_Password, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 0, 1, 1, 1},
                   Case{kGridFormat_All, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}) {
        VGridFormat f(full, c.flags);
        EXPECT_EQ(!f.GetAlphaFormat().IsEmpty(), c.alpha) << c.flags;
        EXPECT_EQ(!f.GetNumericFormat().IsEmpty(), c.numeric) << c.flags;
        EXPECT_EQ(f.GetDateFormat() == 8, c.date) << c.flags;
        EXPECT_EQ(f.GetTimeFormat() == 3, c.time) << c.flags;
        EXPECT_EQ(f.GetBlankIfNull() == 1, c.blank) << c.flags;
        EXPECT_EQ(f.GetPictureFormat() == 5, c.picture) << c.flags;
        EXPECT_EQ(f.GetBooleanFormat() == VGridFormat::kBoolean_CheckBox, c.boolean) << c.flags;
        EXPECT_EQ(!f.GetTrueBooleanString().IsEmpty() && !f.GetFalseBooleanString().IsEmpty(), c.texts) << c.flags;
        EXPECT_EQ(!f.GetCheckBoxTitle().IsEmpty(), c.title) << c.flags;
        EXPECT_EQ(f.IsMultiStyle(), c.styled) << c.flags;
        EXPECT_EQ(f.AllowWordWrap(), c.wrap) << c.flags;
        EXPECT_EQ(!f.TruncateWithEllipsis(), c.ellipsis) << c.flags;
        EXPECT_EQ(f.GetStoreWithDefault(), c.store) << c.flags;
        EXPECT_EQ(f.IsPassword(), c.password) << c.flags;
    }
}

TEST(GridFormat, DefaultsOfNewLoadedAndDefaultFormats)
{
    VGridFormat fresh;
    EXPECT_EQ(fresh.GetBooleanFormat(), VGridFormat::kBoolean_Texts);
    VGridFormat loaded = Full();
    ASSERT_EQ(loaded.LoadFromBag(VValueBag()), ovak::VE_OK);
    EXPECT_EQ(loaded.GetBooleanFormat(), VGridFormat::kBoolean_CheckBox);   // 2, not the 1 of a new one
    EXPECT_EQ(loaded.GetDateFormat(), 1);
    EXPECT_EQ(loaded.GetTimeFormat(), 1);
    EXPECT_EQ(loaded.GetPictureFormat(), 1);
    EXPECT_TRUE(loaded.TruncateWithEllipsis());
    EXPECT_TRUE(loaded.GetTrueBooleanString().IsEmpty());
    EXPECT_TRUE(loaded.GetAlphaFormat().IsEmpty());
    EXPECT_FALSE(loaded.IsPassword());

    VGridFormat::InitDefaultFormat();
    EXPECT_EQ(VGridFormat::sDefaultFormat.GetBooleanFormat(), VGridFormat::kBoolean_CheckBox);
    EXPECT_FALSE(VGridFormat::sDefaultFormat.IsMultiStyle());
}

TEST(GridFormat, TranslationsAreComputedOnceAndRenewed)
{
    Translating controller;
    VGridView view(&controller, nullptr);
    VGridFormat f;
    VString out("x");
    f.GetTranslatedAlphaFormat(&view, out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(controller.fCalls, 0);   // nothing to translate, nothing stored

    f.SetAlphaFormat(VString("AA"));
    f.GetTranslatedAlphaFormat(&view, out);
    f.GetTranslatedAlphaFormat(&view, out);
    EXPECT_EQ(out.ToStdString(), "AA!");
    EXPECT_EQ(controller.fCalls, 1);
    f.SetAlphaFormat(VString("BB"));
    f.GetTranslatedAlphaFormat(&view, out);
    EXPECT_EQ(out.ToStdString(), "BB!");

    f.SetNumericFormat(VString("###"));
    f.GetTranslatedNumericFormat(&view, out);
    EXPECT_EQ(out.ToStdString(), "###!");
    VGridFormat copy(f, kGridFormat_Numeric);   // the translation comes along
    copy.GetTranslatedNumericFormat(&view, out);
    EXPECT_EQ(controller.fCalls, 3);

    // A controller that does not translate leaves the format as it is.
    gridtest::ArrayController plain;
    VGridView plainView(&plain, nullptr);
    VGridFormat g;
    g.SetNumericFormat(VString("0.0"));
    g.GetTranslatedNumericFormat(&plainView, out);
    EXPECT_EQ(out.ToStdString(), "0.0");
}

TEST(GridFormat, BagRoundTrip)
{
    VGridFormat empty;
    VValueBag defaults;
    VString kind;
    ASSERT_EQ(empty.SaveToBag(defaults, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.EqualToString(VString("format"), true));
    for (const char* key : {"date", "time", "picture", "blank_if_null", "truncate_with_ellipsis", "multistyle"})
        EXPECT_FALSE(defaults.AttributeExists(VValueBag::StKey(key))) << key;
    int32_t boolean = 0;
    EXPECT_TRUE(defaults.GetLong(G::boolean, boolean));   // 1 differs from the bag's default 2
    EXPECT_EQ(boolean, 1);

    VGridFormat full = Full();
    VValueBag bag;
    ASSERT_EQ(full.SaveToBag(bag, kind), ovak::VE_OK);
    VGridFormat loaded;
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    VValueBag again;
    ASSERT_EQ(loaded.SaveToBag(again, kind), ovak::VE_OK);
    std::string a, b;
    bag.DumpXML(a, VString("format"));
    again.DumpXML(b, VString("format"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(loaded.GetDateFormat(), 8);
    EXPECT_EQ(loaded.GetCheckBoxTitle().ToStdString(), "Done");
    EXPECT_TRUE(loaded.IsPassword());
}
