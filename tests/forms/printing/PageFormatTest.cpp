// The page format of forms ("pageFormat") both ways, and the stored form
// of print settings.
#include <gtest/gtest.h>

#include <cmath>

#include "forms/model/VJSONForm.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VPrintSettingsStream.h"
#include "platform/graphics/VPrinter.h"

using namespace ovak;

namespace {

// A parse error is reported with its text but doesn't stop the test, which goes on with whatever
// the value then holds.
VJSONValue Parse(const char* inText)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseString(VString(inText), value), VE_OK) << inText;
    return value;
}

// A value that is not an object gives an empty string, and the result of the lookup is ignored. To
// test whether a key is there, use Has.
std::string Text(const VJSONValue& inValue, const char* inKey)
{
    VString s;
    if (const VJSONObject* o = inValue.GetObject())
        (void)o->GetPropertyAsString(VString(inKey), s);
    return s.ToStdString();
}

bool Has(const VJSONValue& inValue, const char* inKey)
{
    VJSONValue v;
    // The null check comes first, so a value that is not an object counts as lacking the key and
    // is never dereferenced.
    return inValue.GetObject() != nullptr && inValue.GetObject()->GetProperty(VString(inKey), v);
}

}   // namespace

TEST(PageFormat, SizesInEveryUnit)
{
    // A number without a unit counts as millimetres: "210" gives 210 / 25.4 * 72 = 595.28 points,
    // the same as "210mm" and "21cm".
    const struct {
        const char* fWidth;
        double fPoints;
    } kCases[] = {
        {"595pt", 595}, {"210mm", 210 / 25.4 * 72}, {"21cm", 210 / 25.4 * 72}, {"8.5in", 612}, {"210", 210 / 25.4 * 72},
    };
    for (const auto& c : kCases) {
        const std::string json =
            std::string("{\"paperWidth\":\"") + c.fWidth + "\",\"paperHeight\":\"" + c.fWidth + "\"}";
        VPrintSettings settings;
        VJSONForm::GetPrintPageFormatFromJSON(Parse(json.c_str()), &settings);
        ASSERT_NE(settings.GetPaper(), nullptr) << c.fWidth;
        // The tolerance is tight enough to tell 595pt from 210mm, which are 0.28 points apart.
        EXPECT_NEAR(settings.GetPaper()->GetWidth(), c.fPoints, 0.01) << c.fWidth;
        // The input gives no paper name, so the paper is a custom one.
        EXPECT_TRUE(settings.GetPaper()->IsCustom()) << c.fWidth;
    }
}

TEST(PageFormat, ReadAndWriteBack)
{
    VPrintSettings settings;
    VJSONForm::GetPrintPageFormatFromJSON(
        Parse("{\"paperName\":\"A4\",\"paperWidth\":\"210mm\",\"paperHeight\":\"297mm\","
              "\"orientation\":\"landscape\",\"scale\":90}"),
        &settings);
    ASSERT_NE(settings.GetPaper(), nullptr);
    EXPECT_EQ(settings.GetPaper()->GetName().ToStdString(), "A4");
    EXPECT_EQ(settings.GetPageOrientation(), EPrintOrientation::kLandscape);
    EXPECT_EQ(settings.GetPageScale(), 90);
    VJSONValue out;
    VJSONForm::ConvertPrintPageFormatToJSON(&settings, out);
    EXPECT_EQ(Text(out, "paperName"), "A4");
    EXPECT_EQ(Text(out, "paperWidth"), "210mm");   // A4 is kept in tenths of a millimetre
    EXPECT_EQ(Text(out, "paperHeight"), "297mm");
    EXPECT_EQ(Text(out, "orientation"), "landscape");
    EXPECT_EQ(out.GetObject()->GetProperty(VString("scale")).GetNumber(), 90);
    // The same keys again after a second round.
    VPrintSettings again;
    // What was written is read again, so the writer's units and names have to be ones the reader
    // accepts.
    VJSONForm::GetPrintPageFormatFromJSON(out, &again);
    VJSONValue out2;
    VJSONForm::ConvertPrintPageFormatToJSON(&again, out2);
    for (const char* key : {"paperName", "paperWidth", "paperHeight", "orientation"})
        EXPECT_EQ(Text(out2, key), Text(out, key)) << key;

    // Orientation 4 writes as landscape; a scale of 100 is left out and a
    // missing scale reads as 100; only an orientation keeps the paper.
    VPrintSettings odd;
    odd.SetPageOrientation(EPrintOrientation(4));
    odd.SetPageScale(100);
    VJSONValue oddOut;
    VJSONForm::ConvertPrintPageFormatToJSON(&odd, oddOut);
    EXPECT_EQ(Text(oddOut, "orientation"), "landscape");
    EXPECT_FALSE(Has(oddOut, "scale"));
    VPrintSettings kept;
    // Paper and scale both start away from the defaults, to show which of them survives an input
    // that has just an orientation.
    kept.SetPaper(VPaper::RetainPaperByName(VString("US Legal")).Get());
    kept.SetPageScale(50);
    VJSONForm::GetPrintPageFormatFromJSON(Parse("{\"orientation\":\"landscape\"}"), &kept);
    EXPECT_EQ(kept.GetPaper()->GetName().ToStdString(), "US Legal");
    EXPECT_EQ(kept.GetPageOrientation(), EPrintOrientation::kLandscape);
    // The 50 set before is not kept: a missing scale resets it, unlike a missing paper.
    EXPECT_EQ(kept.GetPageScale(), 100);
    // Not an object: nothing changes.
    VJSONForm::GetPrintPageFormatFromJSON(Parse("[1]"), &kept);
    // The array is ignored, so the landscape from the call before is still there.
    EXPECT_EQ(kept.GetPageOrientation(), EPrintOrientation::kLandscape);
}

TEST(PageFormat, FromALegacyRecordTheShortestMatchingName)
{
    TPrint8Z record;
    record.SetWord(TPrint8Z::kVersion, 2000);
    // The record's page is 300 high and 200 wide, in points, as version 2000 stores them.
    record.SetWord(TPrint8Z::kPaperRect + 4, 300);
    record.SetWord(TPrint8Z::kPaperRect + 6, 200);
    record.SetWord(TPrint8Z::kScale, 100);
    // "Cards" has its two sides in the opposite order to "Long name" and "Other", yet all three
    // fit, so a paper matches either way round. "Tiny" has the wrong size and is passed over
    // although its name is the shortest.
    std::vector<VRefPtr<VPaper>> papers = {
        VPaper::CreateCustomPaper(VString("Long name"), VString("x"), 200, 300, VPrintMargins()),
        VPaper::CreateCustomPaper(VString("Cards"), VString("x"), 300, 200, VPrintMargins()),
        VPaper::CreateCustomPaper(VString("Other"), VString("x"), 200, 300, VPrintMargins()),
        VPaper::CreateCustomPaper(VString("Tiny"), VString("x"), 100, 100, VPrintMargins()),
    };
    VJSONValue out;
    VJSONForm::ConvertPrintPageFormatToJSON(record, nullptr, papers, out);
    EXPECT_EQ(Text(out, "paperName"), "Cards");   // "Other" is as short, but later
    // The size keeps the record's own order, 200 by 300, whatever the order of the paper that gave
    // the name.
    EXPECT_EQ(Text(out, "paperWidth"), "200pt");
    EXPECT_EQ(Text(out, "paperHeight"), "300pt");
    // An upright page at a scale of 100 writes neither key.
    EXPECT_FALSE(Has(out, "orientation"));
    EXPECT_FALSE(Has(out, "scale"));
}

TEST(PrintSettingsStream, RoundTripAndRefusals)
{
    VPrintSettings s;
    s.SetPaper(VPaper::RetainPaperByName(VString("US Letter")).Get());
    s.SetPageOrientation(EPrintOrientation::kLandscape);
    s.SetPageScale(80);
    s.SetCopies(3);
    s.SetPageRange(2, 9);
    s.SetMargins(VPrintMargins(10, 20, 30, 40));
    const std::vector<uint8_t> bytes = VPrintSettingsWriter::Write(s, true);
    VPrintSettingsReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(reader.IsValid());
    EXPECT_TRUE(reader.HasPlatformData());
    VPrintSettings back;
    ASSERT_TRUE(reader.Apply(back));
    // Writing the settings that were read must give the same bytes, so a value lost on the way in
    // or out shows up without a check for each field.
    EXPECT_EQ(VPrintSettingsWriter::Write(back, true), bytes);
    // The refused texts include another number in the first line and a correct first line followed
    // by a line without an equal sign.
    for (const char* bad : {"", "8ZPrintSettings 2\n", "junk", "8ZPrintSettings 1\nno equal sign\n"}) {
        VPrintSettingsReader r(reinterpret_cast<const uint8_t*>(bad), std::strlen(bad));
        EXPECT_FALSE(r.IsValid()) << bad;
        // Apply has to report the failure itself, even to a caller that didn't ask IsValid first.
        EXPECT_FALSE(r.Apply(back)) << bad;
    }
}
