// Display formats of JSON form objects (format keys by value kind, coded
// date, time and picture formats, their writers), the control formats of
// binary forms written as keys, and picture paths both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/model/VJSONForm.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Count;
using formstest::Parse;
using formstest::Str;

namespace {

// Turns a property into text so that one table of strings can check values of several types. A
// number goes through std::to_string with its six decimals, so a stored 2 reads "2.000000", and
// the tables below spell numbers that way. A key that is not there gives "<absent>", which lets a
// row demand that a key was not written.
std::string FormatProp(const VJSONObject* inJSON, const char* inKey)
{
    VJSONValue v;
    if (!inJSON->GetProperty(VString(inKey), v))
        return "<absent>";
    if (const VString* s = v.GetStringPtr())
        return Str(*s);
    if (v.IsNumber())
        return std::to_string(v.GetNumber());
    // GetNumber also carries the value of a bool, where anything but 0 is true. The number test
    // above has to fail for a bool, or it would print as "1.000000".
    if (v.IsBool())
        return v.GetNumber() != 0 ? "true" : "false";
    return "<other>";
}

// "coded kind/code/blank", "text:<text>" or "empty".
std::string Describe(const BinaryUnion& inFormat)
{
    // Byte 0 is tested before the coded check: 0 there means no format at all, whatever the other
    // bytes hold.
    if (inFormat.bytes[0] == 0)
        return "empty";
    // For a coded format byte 4 is the kind, byte 3 the code and byte 2 the blank flag. The date
    // format "iso8601 blankIfNull" thus reads "coded 4/8/1".
    if (DisplayFormatIsCoded(inFormat))
        return "coded " + std::to_string(inFormat.bytes[4]) + "/" + std::to_string(inFormat.bytes[3]) + "/" +
               std::to_string(inFormat.bytes[2]);
    VString text;
    DisplayFormatToVString(inFormat, text);
    return "text:" + Str(text);
}

}  // namespace

// The value kind decides which key GetFormat looks at. Kinds 4 and 17 read "dateFormat", 11 and 32
// "timeFormat", 10 "pictureFormat", 1 and 9 "numberFormat", 33 "textFormat" and 6 "booleanFormat".
// A key that does not suit the kind is ignored, so "dateFormat" under kind 1 gives an empty
// format.
TEST(FormFormats, FormatKeysByValueKind)
{
    // Names match by exact case ("ISO8601" gives nothing, "HH_MM" is 4 but "hh_mm" is 2), and the
    // flag may stand before or after the name. Kind 10 differs twice: without a key it yields code
    // 4 instead of an empty format, and it refuses "blankIfNull". Kind 5 accepts several keys;
    // here text wins over number and time over picture, and a "textFormat" that is not a string is
    // passed over for "booleanFormat".
    struct Case {
        const char* json;
        unsigned char kind;
        const char* expected;
    } cases[] = {
        {R"({"dateFormat":"iso8601 blankIfNull"})", 4, "coded 4/8/1"},
        {R"({"dateFormat":"blankIfNull iso8601"})", 4, "coded 4/8/1"},
        {R"({"dateFormat":"  rfc822 "})", 17, "coded 4/10/0"},
        {R"({"dateFormat":"ISO8601"})", 4, "empty"},
        {R"({"dateFormat":"none of them"})", 4, "empty"},
        {R"({"timeFormat":"HH_MM"})", 11, "coded 11/4/0"},
        {R"({"timeFormat":"hh_mm"})", 32, "coded 11/2/0"},
        {R"({"timeFormat":"systemLong blankIfNull"})", 11, "coded 11/11/1"},
        {R"({})", 10, "coded 3/4/0"},
        {R"({"pictureFormat":"tiled"})", 10, "coded 3/7/0"},
        {R"({"pictureFormat":"tiled blankIfNull"})", 10, "empty"},
        {R"({"numberFormat":"###,##0.00"})", 1, "text:###,##0.00"},
        {R"({"numberFormat":"0"})", 9, "text:0"},
        {R"({"numberFormat":"0"})", 16, "empty"},
        {R"({"textFormat":"[###]"})", 33, "text:[###]"},
        {R"({"textFormat":"[###]"})", 18, "empty"},
        {R"({"booleanFormat":"Yes;No"})", 6, "text:Yes;No"},
        {R"({"numberFormat":"0","textFormat":"##"})", 5, "text:##"},
        {R"({"timeFormat":"mm_ss","pictureFormat":"scaled"})", 5, "coded 11/6/0"},
        {R"({"pictureFormat":"scaled"})", 5, "coded 3/2/0"},
        {R"({"textFormat":7,"booleanFormat":"On;Off"})", 5, "text:On;Off"},
        {R"({"numberFormat":"0"})", 2, "empty"},
        {R"({"dateFormat":"long"})", 1, "empty"},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json = Parse(c.json);
        BinaryUnion format;
        // A non-zero first byte makes Describe see a format, so the rows that expect "empty" pass
        // only if GetFormat resets its argument itself.
        format.bytes[0] = 9;   // cleared first
        VJSONForm::GetFormat(json.Get(), c.kind, format);
        // The kind is cast because a stream prints an unsigned char as a character, not as its
        // number.
        EXPECT_EQ(Describe(format), c.expected) << c.json << " kind " << int(c.kind);
    }
}

TEST(FormFormats, WritersRoundTripWithReaders)
{
    // Every date and time code with a name, with and without the flag, and
    // the picture codes, written and read back.
    for (int code = 0; code <= 12; ++code)
        for (bool blank : {false, true}) {
            VString name = VJSONForm::ConvertDateFormatToJSON(code, blank);
            // Both results start at values the round trip must not give back, -1 and the opposite
            // of the flag, so a reader that leaves either one untouched is caught.
            int back = -1;
            bool flag = !blank;
            if (name.IsEmpty()) {
                // An empty name is accepted for the codes 0, 9, 11 and 12. For 1 to 8 and for 10
                // it fails, and either way there is nothing to read back.
                EXPECT_TRUE(code == 0 || code == 9 || code > 10) << code;
                continue;
            }
            ASSERT_TRUE(VJSONForm::ConvertDateFormatFromJSON(name, &back, &flag)) << Str(name);
            EXPECT_EQ(back, code);
            EXPECT_EQ(flag, blank);
        }
    // Each time code from 1 to 11 needs a name, so there is no way out for an empty one as in the
    // date loop. The flag is written set and read into false, which shows that the word was
    // parsed.
    for (int code = 1; code <= 11; ++code) {
        VString name = VJSONForm::ConvertTimeFormatToJSON(code, true);
        int back = 0;
        bool flag = false;
        ASSERT_TRUE(VJSONForm::ConvertTimeFormatFromJSON(name, &back, &flag)) << code;
        EXPECT_EQ(back, code);
        EXPECT_TRUE(flag);
    }
    // Without the flag the name stands alone, with no trailing blank or word. 12 is the first code
    // past the named ones and gives an empty text.
    EXPECT_EQ(Str(VJSONForm::ConvertTimeFormatToJSON(9, false)), "systemShort");
    EXPECT_EQ(Str(VJSONForm::ConvertTimeFormatToJSON(12, false)), "");
    // Picture codes are checked in one direction only, since their names are not unique: 3 and 4
    // share a name, as do 5 and 8, and 6 and 9. A name read back could not tell which of the two
    // was written.
    struct Picture {
        int code;
        const char* name;
    } pictures[] = {{1, "truncatedCenter"}, {2, "scaled"}, {3, "truncatedTopLeft"}, {4, "truncatedTopLeft"},
                    {5, "proportionalTopLeft"}, {6, "proportionalCenter"}, {7, "tiled"},
                    {8, "proportionalTopLeft"}, {9, "proportionalCenter"}, {10, ""}, {0, ""}};
    for (const Picture& p : pictures)
        EXPECT_EQ(Str(VJSONForm::ConvertPictureFormatToJSON(PictureDrawingMode_8Z(p.code))), p.name) << p.code;

    // Whole formats: the key and value written read back to the same bytes.
    struct Format {
        const char* key;
        const char* value;
        unsigned char kind;
    } formats[] = {
        {"dateFormat", "short blankIfNull", 4}, {"timeFormat", "HH_MM_SS", 11}, {"pictureFormat", "scaled", 10},
        {"numberFormat", "#,##0.00;-#,##0.00", 1}, {"numberFormat", "0", 14}, {"booleanFormat", "Oui;Non", 6},
        {"textFormat", "(###) ###", 33},
    };
    // The same kind is used for reading and writing, because it selects the key in both
    // directions. Kinds 1 and 14 both come back as "numberFormat". The value must match to the
    // letter, which holds for these rows because they use the writer's own order, name first and
    // "blankIfNull" second.
    for (const Format& f : formats) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        ASSERT_TRUE(json->SetPropertyAsString(VString(f.key), VString(f.value)));
        BinaryUnion read;
        VJSONForm::GetFormat(json.Get(), f.kind, read);
        VString key, value;
        ASSERT_TRUE(VJSONForm::ConvertFormatToJSON(f.kind, read, key, value)) << f.value;
        EXPECT_EQ(Str(key), f.key);
        EXPECT_EQ(Str(value), f.value);
    }
    // A date code without a name writes nothing; an empty format neither.
    BinaryUnion coded;
    // 9 is one of the date codes that have no name, so a well-formed coded format can still have
    // nothing to write.
    MakeCodedDisplayFormat(kDisplayFormat_KindDate, 9, false, coded);
    VString key, value;
    EXPECT_FALSE(VJSONForm::ConvertFormatToJSON(4, coded, key, value));
    BinaryUnion empty;
    EXPECT_FALSE(VJSONForm::ConvertFormatToJSON(1, empty, key, value));
    // The kind inside a coded format counts as well as the value kind passed along. The ones read
    // above are 3, 4 and 11; a 7 is refused although value kind 4 is a date.
    MakeCodedDisplayFormat(7, 1, false, coded);
    EXPECT_FALSE(VJSONForm::ConvertFormatToJSON(4, coded, key, value));
    // A text format whose length byte is 4 is no coded format.
    VStringToDisplayFormat(VString("abcd"), coded);
    ASSERT_TRUE(VJSONForm::ConvertFormatToJSON(33, coded, key, value));
    EXPECT_EQ(Str(key), "textFormat");
    EXPECT_EQ(Str(value), "abcd");
}

// The format is a list split at semicolons, and each field is known by its place alone. Fields may
// be empty or missing at the end, and then the key is left out or a default is written, such as
// the style "custom" when there is no style field.
TEST(FormFormats, ThreeDButtonFormats)
{
    // Counting fields from 0: 0 is the text, 1 the icon, 2 the background, 3 the text placement, 6
    // the style, 7 and 8 the borders, 9 the offset, 10 the popup and 12 the icon frames. The text
    // is written in the rows where field 4 is 1. In "B;;path:/FORM/bg.png;0;1;0;4;3;5;2" the final
    // 3, 5 and 2 become customBorderX, customBorderY and customOffset. An icon whose frame field
    // is missing or 0 gets 4 frames.
    struct Case {
        const char* format;
        std::vector<std::pair<const char*, const char*>> keys;
        size_t count;
        int reports;
    } cases[] = {
        {"Title;;;2", {{"style", "custom"}, {"textPlacement", "top"}}, 2, 0},
        {"Title;;", {{"style", "custom"}}, 1, 0},
        {"OK;path:/FORM/i.png;;5;1;1", {{"text", "OK"}, {"icon", "i.png"}, {"iconFrames", "4.000000"},
                                        {"textPlacement", "center"}, {"style", "custom"}}, 5, 0},
        {"OK;path:/RES/i.png;;9;0;1;2;;;;;;0", {{"icon", "/RES/i.png"}, {"iconFrames", "4.000000"},
                                                 {"style", "regular"}, {"text", "<absent>"}}, 3, 0},
        {"OK;;;1;1;0;1", {{"style", "regular"}, {"textPlacement", "left"}}, 3, 1},
        {"B;;path:/FORM/bg.png;0;1;0;4;3;5;2", {{"style", "custom"}, {"text", "B"}, {"customBackgroundPicture", "bg.png"},
                                                  {"customBorderX", "3.000000"}, {"customBorderY", "5.000000"},
                                                  {"customOffset", "2.000000"}, {"popupPlacement", "<absent>"}},
         6, 0},
        {"B;;;0;0;0;13;;;;1", {{"style", "gradientBevel"}, {"popupPlacement", "linked"}}, 2, 0},
        {"B;;;0;0;1;14;;;;2;;6", {{"popupPlacement", "separated"}, {"style", "<absent>"}, {"iconFrames", "6.000000"}},
         3, 0},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        int reports = 0;
        // The callback checks each message as it arrives, so a report of another kind fails here,
        // and the counter then shows that style 1 reports once and the other rows stay silent.
        VJSONForm::ReportFunction report = [&reports](const VString& inText, bool inWarning) {
            EXPECT_EQ(Str(inText), "'Background offset' 3D button style is not supported.");
            EXPECT_TRUE(inWarning);
            ++reports;
        };
        VJSONForm::Convert3DControlFormatToJSON(VString(c.format), json.Get(), nullptr, &report);
        for (const auto& [key, value] : c.keys)
            EXPECT_EQ(FormatProp(json.Get(), key), value) << c.format << " " << key;
        // The count catches keys the row does not name. In the last row two keys are listed as
        // present and one as absent, yet three must exist.
        EXPECT_EQ(Count(json.Get()), c.count) << c.format;
        EXPECT_EQ(reports, c.reports) << c.format;
    }
}

TEST(FormFormats, PictureAndProgressControlFormats)
{
    VRefPtr<VJSONObject> button(new VJSONObject, false);
    // The fields are columns, rows, picture, a sum of flags and a delay. 145 is 128 + 16 + 1, and
    // three of the five switches come out true. The other two must be written as false, not left
    // out. The delay 30 is written as 0.5.
    VJSONForm::ConvertPictureControlFormatToJSON(27, VString("2;3;path:/FORM/p.png;145;30"), button.Get(), nullptr,
                                                 nullptr);
    EXPECT_EQ(FormatProp(button.Get(), "columnCount"), "2.000000");
    EXPECT_EQ(FormatProp(button.Get(), "rowCount"), "3.000000");
    EXPECT_EQ(FormatProp(button.Get(), "picture"), "p.png");
    EXPECT_EQ(FormatProp(button.Get(), "switchContinuously"), "true");
    EXPECT_EQ(FormatProp(button.Get(), "loopBackToFirstFrame"), "false");
    EXPECT_EQ(FormatProp(button.Get(), "switchWhenRollover"), "true");
    EXPECT_EQ(FormatProp(button.Get(), "switchBackWhenReleased"), "false");
    EXPECT_EQ(FormatProp(button.Get(), "useLastFrameAsDisabled"), "true");
    EXPECT_EQ(FormatProp(button.Get(), "frameDelay"), "0.500000");

    VRefPtr<VJSONObject> menu(new VJSONObject, false);
    // Kind 17 gets the same fields apart from the picture but writes only three keys, so the flags
    // and the delay leave no trace. A "var:" picture passes unchanged.
    VJSONForm::ConvertPictureControlFormatToJSON(17, VString("2;3;var:pic;145;30"), menu.Get(), nullptr, nullptr);
    EXPECT_EQ(Count(menu.Get()), 3u);
    EXPECT_EQ(FormatProp(menu.Get(), "picture"), "var:pic");

    // Fields 0, 1 and 3 give min, max and step, and field 4 holds flags. Flags 3 put the labels on
    // top and 2 at the bottom; with 16 there are no labels and the number format is not written
    // either, hence 7 keys instead of 9. The returned variant goes with the type: 0 progress, 1
    // ruler, 2 stepper, 3 spinner.
    struct Progress {
        unsigned char kind;
        const char* format;
        unsigned char variant;
        std::vector<std::pair<const char*, const char*>> keys;
        size_t count;
    } cases[] = {
        {12, "0;100;10;1;128;###;0", 0, {{"type", "progress"}}, 1},
        {13, "0;100;10;1;16;###;0", 1, {{"type", "ruler"}, {"labelsPlacement", "<absent>"},
                                        {"showGraduations", "true"}, {"numberFormat", "<absent>"}}, 7},
        {13, "-5;5;1;0.5;3;##0;0", 1, {{"labelsPlacement", "top"}, {"min", "-5.000000"}, {"max", "5.000000"},
                                      {"step", "0.500000"}, {"numberFormat", "##0"}}, 9},
        {13, "-5;5;1;0.5;2;##0", 1, {{"labelsPlacement", "bottom"}}, 9},
        {12, "", 0, {{"min", "0.000000"}, {"max", "0.000000"}}, 5},
        {13, "1;9;1;2;32;;1", 2, {{"type", "stepper"}, {"continuousExecution", "true"}, {"min", "1.000000"},
                                  {"max", "9.000000"}, {"step", "2.000000"}}, 5},
        {12, "1;9;1;2;32;;1", 3, {{"type", "spinner"}}, 1},
    };
    for (const Progress& c : cases) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        // The variant is the return value while the keys go into the object, so one call is
        // checked on both sides.
        EXPECT_EQ(VJSONForm::ConvertProgressControlFormatToJSON(c.kind, VString(c.format), json.Get()), c.variant)
            << c.format;
        for (const auto& [key, value] : c.keys)
            EXPECT_EQ(FormatProp(json.Get(), key), value) << c.format << " " << key;
        EXPECT_EQ(Count(json.Get()), c.count) << c.format;
    }

    // The three writers fill one object in turn and must leave each other's keys alone.
    VRefPtr<VJSONObject> display(new VJSONObject, false);
    VJSONForm::ConvertScrollersToJSON(1, 7, display.Get());
    VJSONForm::ConvertMultiLineToJSON(1, 2, display.Get());
    VJSONForm::ConvertPictureModeToJSON(3, display.Get());
    EXPECT_EQ(FormatProp(display.Get(), "scrollbarHorizontal"), "visible");
    EXPECT_EQ(FormatProp(display.Get(), "scrollbarVertical"), "automatic");
    EXPECT_EQ(FormatProp(display.Get(), "multiline"), "yes");
    EXPECT_EQ(FormatProp(display.Get(), "wordwrap"), "none");
    EXPECT_EQ(FormatProp(display.Get(), "pictureFormat"), "truncatedTopLeft");
    VRefPtr<VJSONObject> other(new VJSONObject, false);
    VJSONForm::ConvertMultiLineToJSON(2, 1, other.Get());
    // Mode 4 writes no key, so the count below stays at 1. It is also the code GetFormat yields
    // for kind 10 without a "pictureFormat", which means that leaving it out loses nothing.
    VJSONForm::ConvertPictureModeToJSON(4, other.Get());
    EXPECT_EQ(FormatProp(other.Get(), "multiline"), "no");
    EXPECT_EQ(Count(other.Get()), 1u);
}

TEST(FormFormats, PicturePathsBothWays)
{
    // A relative path is trimmed and placed under /FORM/, one that starts with a slash only gets
    // "path:" in front, and "var:" and "pictlib:" references stay as they are.
    struct Read {
        const char* json;
        const char* url;
    } reads[] = {
        {R"({"icon":"  Images/a.png  "})", "path:/FORM/Images/a.png"},
        {R"({"icon":"/RESOURCES/a.png"})", "path:/RESOURCES/a.png"},
        {R"({"icon":"var:$pict"})", "var:$pict"},
        {R"({"icon":"pictlib:12"})", "pictlib:12"},
        {R"({"icon":"   "})", ""},
        {R"({"icon":3})", ""},
    };
    for (const Read& r : reads) {
        VRefPtr<VJSONObject> json = Parse(r.json);
        // The old text must be gone even when the call returns false, as for the blank string and
        // the number 3.
        VString url("stale");
        EXPECT_EQ(VJSONForm::GetPictureProxyURL(json.Get(), VString("icon"), url), *r.url != 0) << r.json;
        EXPECT_EQ(Str(url), r.url) << r.json;
    }

    // Maps picture numbers to paths. The first entry lies under /FORM/ and is shortened to a
    // relative path when written; the second is relative already.
    std::map<int, VString> names{{5, VString("/FORM/Pictures/five.png")}, {6, VString("six.png")}};
    // An empty path is not by itself a failure: "plain text" and "file:/" give one with ok true.
    // The table decides about an unknown number: with a table, 7 is reported and fails; without
    // one, the reference is kept, and "?7" is respelled "pictlib:7".
    struct Write {
        const char* url;
        const std::map<int, VString>* table;
        const char* path;
        bool ok;
        const char* report;
    } writes[] = {
        {"plain text", nullptr, "", true, nullptr},
        {"file:/Images/a.png", nullptr, "/RESOURCES/Images/a.png", true, nullptr},
        {"#Images/a.png", nullptr, "/RESOURCES/Images/a.png", true, nullptr},
        {"file:/", nullptr, "", true, nullptr},
        {"path:/FORM/b.png", nullptr, "b.png", true, nullptr},
        {"path:/PACKAGE/b.png", nullptr, "/PACKAGE/b.png", true, nullptr},
        {"var:v", nullptr, "var:v", true, nullptr},
        {"!v", nullptr, "var:v", true, nullptr},
        {"PICT:128", nullptr, "", false, "PICT resources are not supported."},
        {"cicn:3", nullptr, "", false, "CICN resources are not supported."},
        {"pictlib:5", &names, "Pictures/five.png", true, nullptr},
        {"?6", &names, "six.png", true, nullptr},
        {"pictlib:7", &names, "", false, "Can't locate picture pictlib:7."},
        {"pictlib:7", nullptr, "pictlib:7", true, nullptr},
        {"?7", nullptr, "pictlib:7", true, nullptr},
    };
    for (const Write& w : writes) {
        std::vector<std::string> reports;
        VJSONForm::ReportFunction report = [&reports](const VString& inText, bool) { reports.push_back(Str(inText)); };
        // Starts as the opposite of the expected result, so the function has to set it on success
        // as well as on failure.
        bool ok = !w.ok;
        EXPECT_EQ(Str(VJSONForm::ConvertProxyURLToJSON(VString(w.url), w.table, &report, &ok)), w.path) << w.url;
        EXPECT_EQ(ok, w.ok) << w.url;
        // This has to stop the test on a mismatch, because reports[0] below would read past the
        // end of an empty list.
        ASSERT_EQ(reports.size(), w.report != nullptr ? 1u : 0u) << w.url;
        if (w.report != nullptr) {
            EXPECT_EQ(reports[0], w.report);
        }
    }
}
