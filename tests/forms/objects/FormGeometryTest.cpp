// Memorized form geometry files: what is refused without an error, what
// is clamped, nested subform bags and the size settings.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "forms/objects/framed/VFormGeometry.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;

namespace {

// GoogleTest builds a new fixture for each test, so every test works in its own temporary folder,
// while repeated Read calls within one test share the same form.json.
class FormGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the template has to sit in a
        // writable string, and fRoot can be set only once the call has succeeded.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-geometry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl;
    }
    void TearDown() override { (void)VFolder(VFilePath(VString((fRoot + "/").c_str()))).Delete(true); }

    // The default stamp of 3 matches the geometryStamp written in the texts. A refused file comes
    // back as an empty reference, which callers test as false.
    VRefPtr<VFormGeometry> Read(const std::string& inText, uint32_t inStamp = 3)
    {
        const std::string path = fRoot + "/form.json";
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the text is on disk before VFile opens it. Truncation drops what an earlier call wrote.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << inText;
        VFile file(VFilePath(VString(path.c_str())));
        return AdoptRef(VFormGeometry::CreateFromFile(&file, inStamp));
    }

    // Holds no trailing slash; each use adds its own.
    std::string fRoot;
};

}   // namespace

TEST_F(FormGeometryTest, FilesThatGiveNoGeometry)
{
    // Three groups: text that is no JSON object, objects whose stamp is absent, different or of
    // the wrong type, and a right stamp in a cut-off object. The 3.5 shows that a stamp is not
    // truncated to 3 before it is compared.
    const char* texts[] = {"",
                           "not json",
                           "[1, 2]",
                           "\"text\"",
                           "{}",
                           R"({"geometryStamp": 4})",
                           R"({"geometryStamp": "3"})",
                           R"({"geometryStamp": 3.5})",
                           "{\"geometryStamp\": 3"};
    for (const char* text : texts)
        EXPECT_FALSE(Read(text)) << text;
    VFile missing(VFilePath(VString((fRoot + "/missing.json").c_str())));
    EXPECT_EQ(VFormGeometry::CreateFromFile(&missing, 3), nullptr);
    EXPECT_EQ(VFormGeometry::CreateFromFile(nullptr, 3), nullptr);
    // A folder where the file should be.
    ::mkdir((fRoot + "/folder.json").c_str(), 0755);
    VFile folder(VFilePath(VString((fRoot + "/folder.json").c_str())));
    EXPECT_EQ(VFormGeometry::CreateFromFile(&folder, 3), nullptr);
}

TEST_F(FormGeometryTest, EntriesThatAreNotObjectsAreAbsent)
{
    VRefPtr<VFormGeometry> geometry = Read(R"({"geometryStamp": 3, "page": 2,
        "bounds": {"left": 5, "top": 6, "width": 300},
        "objects": {"a": 5, "b": {"hidden": true, "bounds": "no"}, "c": {"bounds": {"left": 1, "top": 2,
                    "width": 3, "height": 4}}},
        "subforms": {"s": 7, "t": {"page": 2, "objects": {"x": {}}}}})");
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetObjectGeometry(VString("a")), nullptr);
    EXPECT_EQ(geometry->GetObjectGeometry(VString("missing")), nullptr);
    ASSERT_NE(geometry->GetObjectGeometry(VString("b")), nullptr);
    // The nines are a marker: the failed read of b, whose bounds are a string, must leave the
    // caller's rectangle untouched.
    VRect rect{9, 9, 9, 9};
    EXPECT_FALSE(VFormGeometry::GetJSONBoundsProperty(*geometry->GetObjectGeometry(VString("b")), rect));
    EXPECT_EQ(rect, (VRect{9, 9, 9, 9}));
    ASSERT_TRUE(VFormGeometry::GetJSONBoundsProperty(*geometry->GetObjectGeometry(VString("c")), rect));
    EXPECT_EQ(rect, (VRect{1, 2, 3, 4}));
    // Missing numbers of the bounds count as 0.
    bool maximized = true;
    // maximized starts as true, so finding it false afterwards proves that the call wrote it. The
    // two null arguments show that those outputs are optional.
    ASSERT_TRUE(geometry->GetWindowBounds(rect, &maximized, nullptr, nullptr));
    EXPECT_EQ(rect, (VRect{5, 6, 300, 0}));
    EXPECT_FALSE(maximized);
    int32_t page = 0;
    EXPECT_TRUE(geometry->GetInitialPage(&page));
    EXPECT_EQ(page, 2);
    // Nested bags: one for an object value, none for the rest.
    ASSERT_NE(geometry->GetSubFormGeometry(VString("t")), nullptr);
    EXPECT_NE(geometry->GetSubFormGeometry(VString("t"))->GetObjectGeometry(VString("x")), nullptr);
    // The value 7 still registers a geometry under s, only with a null bag, whereas u, which the
    // file never names, gives no geometry at all.
    ASSERT_NE(geometry->GetSubFormGeometry(VString("s")), nullptr);
    EXPECT_EQ(geometry->GetSubFormGeometry(VString("s"))->GetBag(), nullptr);
    EXPECT_EQ(geometry->GetSubFormGeometry(VString("u")), nullptr);
    // The first registration of a name stays.
    VRefPtr<VFormGeometry> other = AdoptRef(new VFormGeometry());
    geometry->SetSubFormGeometry(VString("t"), other.Get());
    EXPECT_NE(geometry->GetSubFormGeometry(VString("t")), other.Get());
    // Passing null removes the entry, although passing another geometry did not replace it.
    geometry->SetSubFormGeometry(VString("t"), nullptr);
    EXPECT_EQ(geometry->GetSubFormGeometry(VString("t")), nullptr);
}

TEST_F(FormGeometryTest, SizeSettingsRoundTripAndClampToTheDesignRange)
{
    obj** record = newdebut(1);
    debut& header = *ObjRecord<debut>(record);
    header.sizeX = 400;
    // A negative size is inside the 16-bit range and must survive the round trip unclamped.
    header.sizeY = -20;
    header.minWidth = 100;
    header.maxHeight = 900;
    header.fixedWidth = 1;
    header.sizeAnchor = VString("anchor");
    VRefPtr<VJSONObject> bag = AdoptRef(new VJSONObject());
    VFormGeometry::SaveSizeSettings(*bag, header);
    obj** copyRecord = newdebut(1);
    debut& copy = *ObjRecord<debut>(copyRecord);
    VFormGeometry::LoadSizeSettings(*bag, copy);
    EXPECT_EQ(copy.sizeX, 400);
    EXPECT_EQ(copy.sizeY, -20);
    EXPECT_EQ(copy.minWidth, 100);
    EXPECT_EQ(copy.maxHeight, 900);
    EXPECT_EQ(copy.fixedWidth, 1);
    EXPECT_EQ(copy.fixedHeight, 0);
    EXPECT_EQ(copy.sizeAnchor.ToStdString(), "anchor");

    VJSONValue parsed;
    ASSERT_EQ(VJSONImporter::ParseString(
                  VString(R"({"sizeX": 1e9, "sizeY": -1e9, "minX": "wide", "maxX": 12.7, "resizeY": 1})"), parsed),
              VE_OK);
    // Loads over the copy filled above, so a kept value is the one from the round trip: minX is
    // text, and minWidth stays 100. 1e9 and -1e9 stop at the 16-bit limits, and 12.7 loses its
    // fraction.
    VFormGeometry::LoadSizeSettings(*parsed.GetObject(), copy);
    EXPECT_EQ(copy.sizeX, 32767);
    EXPECT_EQ(copy.sizeY, -32768);
    EXPECT_EQ(copy.minWidth, 100);   // not a number: kept
    EXPECT_EQ(copy.maxWidth, 12);
    EXPECT_EQ(copy.fixedHeight, 0);   // not a boolean: kept
    // The parsed text has no anchor, and the earlier "anchor" is emptied rather than kept, unlike
    // a number of the wrong type.
    EXPECT_TRUE(copy.sizeAnchor.IsEmpty());
    // header and copy refer into these records, so both are released only after the last check.
    DisposeObjHandle(record);
    DisposeObjHandle(copyRecord);
}
