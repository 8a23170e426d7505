// The pictures of binary forms in the editor's document: the library
// picture's reference property ("name/number", a number, a name, a file
// URL) against a library, the position scaling of pictures, and picture
// chunks whose data is no picture, too short a legacy picture, or a byte
// count past the chunk; web area chunks cut after their resizing byte or
// their URL's variable, and the keys of their settings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/core/VStream.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"

using binaryformtest::Bounds;
using binaryformtest::PString;
using gridtest::Writer;

namespace {

// A library of two pictures: "logo" number 12 and "Banner" number 3.
LibraryImageObject::Library TwoPictures()
{
    // The map is static because the three functions outlive this call: they are returned inside
    // the library and go on reading the map without capturing it.
    static const std::map<int32_t, std::string> pictures = {{12, "logo"}, {3, "Banner"}};
    LibraryImageObject::Library library;
    library.exist = [](int32_t inID) { return pictures.count(inID) != 0; };
    // A miss returns false and leaves the caller's string untouched.
    library.nameOf = [](int32_t inID, ovak::VString& outName) {
        auto it = pictures.find(inID);
        if (it == pictures.end())
            return false;
        outName = ovak::VString(it->second.c_str());
        return true;
    };
    // The lookup passes false to EqualToString, and the "LOGO" case below relies on the comparison
    // then ignoring case: it finds "logo" and yields 12. The map is walked in ascending number, so
    // 3 is tried before 12, and the number is written just on a match.
    library.idOf = [](const ovak::VString& inName, int32_t& outID) {
        for (const auto& [id, name] : pictures)
            if (ovak::VString(name.c_str()).EqualToString(inName, false)) {
                outID = id;
                return true;
            }
        return false;
    };
    return library;
}

}   // namespace

// A reference is either taken whole or leaves both number and name alone. With "name/number" both
// halves must agree with the library: "logo/13" fails on the number, "nothing/12" on the name. A
// bare number must exist in the library unless it is negative: 7 and 0 are refused, while -5 is
// taken with an empty name. A file URL is stored as the name, with -1 as the number.
TEST(LayoutPictures, TheReferencePropertyLooksNamesAndNumbersUp)
{
    struct Case {
        const char* text;
        bool accepted;
        int number;
        const char* name;
        const char* rewritten;   // the text the property list gets back
    };
    // Each starts from picture 3 "Banner".
    const Case cases[] = {
        {"logo/12", true, 12, "logo", "logo/12"},
        {"logo/13", false, 3, "Banner", "logo/13"},
        {"nothing/12", false, 3, "Banner", "nothing/12"},
        {"12", true, 12, "logo", "logo/12"},
        {"7", false, 3, "Banner", "7"},
        {"-5", true, -5, "", "-5"},
        {"LOGO", true, 12, "logo", "logo/12"},
        {"0", false, 3, "Banner", "0"},
        {"file:Images/a.png", true, -1, "file:Images/a.png", "file:Images/a.png"},
    };
    for (const Case& c : cases) {
        // A new object for each case, preset to 3 and "Banner", so that a refusal shows up as
        // those two values unchanged and no case builds on the one before.
        LibraryImageObject picture;
        picture.SetPictID(3);
        picture.SetPictName(ovak::VString("Banner"));
        // SetReference rewrites this string in place, hence a named variable. An accepted "12"
        // comes back completed as "logo/12"; a refused "7" comes back as it was typed.
        ovak::VString text(c.text);
        EXPECT_EQ(picture.SetReference(text, TwoPictures()), c.accepted) << c.text;
        EXPECT_EQ(picture.GetPictID(), c.number) << c.text;
        EXPECT_EQ(picture.GetPictName().ToStdString(), c.name) << c.text;
        EXPECT_EQ(text.ToStdString(), c.rewritten) << c.text;
    }
    // With a number and no name the reference is the bare number, without a slash.
    LibraryImageObject unnamed;
    unnamed.SetPictID(7);
    EXPECT_EQ(unnamed.GetReference().ToStdString(), "7");
}

// The property values are not the stored values. For property 350 the stored format is one less
// than the value, so 3 gives format 2 and 1 gives format 0, while 9 is out of range and ends as 0.
// For property 227, 1 means transparent and 2 means not. Mirroring, property 527, is the case that
// asks for no redraw.
TEST(LayoutPictures, TransparencyFormatAndMirroringProperties)
{
    struct Case {
        int32_t id, value;
        bool transparent;
        int format, mirror;
        bool redraw;
    };
    const Case cases[] = {
        {227, 1, true, 0, 0, true},  {227, 2, false, 0, 0, true}, {350, 3, false, 2, 0, true},
        {350, 1, false, 0, 0, true}, {350, 9, false, 0, 0, true}, {527, 1, false, 0, 1, false},
    };
    for (const Case& c : cases) {
        LibraryImageObject picture;   // a library picture answers them as a static one
        ovak::VJSONLayoutCommand command;
        command.SetLong(c.value, false);
        bool refresh = false, redraw = false;
        EXPECT_TRUE(picture.SetProperty(c.id, &command, refresh, redraw));
        EXPECT_EQ(picture.IsTransparent(), c.transparent) << c.id << ' ' << c.value;
        EXPECT_EQ(picture.GetDisplayFormat(), c.format) << c.id << ' ' << c.value;
        EXPECT_EQ(picture.GetMirror(), c.mirror) << c.id << ' ' << c.value;
        EXPECT_EQ(redraw, c.redraw) << c.id;
    }
}

TEST(LayoutPictures, ScalingMovesThePictureAndKeepsItsSize)
{
    ImageObject picture;
    // The order of a Rect is top, left, bottom, right, so this picture is 50 high and 50 wide with
    // its top at 100 and its left at 40.
    picture.SetBounds(Rect{100, 40, 150, 90});
    // With false just the position is scaled: top 100 becomes 50 and left 40 becomes 20, then the
    // old size of 50 is added again, giving bottom 100 and right 70.
    picture.ScaleObj(50, false);
    EXPECT_EQ(picture.GetBounds().top, 50);
    EXPECT_EQ(picture.GetBounds().left, 20);
    EXPECT_EQ(picture.GetBounds().bottom, 100);
    EXPECT_EQ(picture.GetBounds().right, 70);
    // With true the size is scaled as well: bottom goes from 100 to 200. Had the height of 50 been
    // kept, it would be 150.
    picture.ScaleObj(200, true);
    EXPECT_EQ(picture.GetBounds().bottom, 200);
}

namespace {

// A form of one page holding a picture chunk of the data, its byte count
// as given (-1: the data's).
std::vector<uint8_t> PictureForm(bool inBig, const std::vector<uint8_t>& inData, int64_t inCount = -1)
{
    Writer chunk{inBig, {}};
    Bounds(chunk, 0, 0, 10, 10);
    // The count is written apart from the data so that a test can make the two disagree. The name
    // follows the data, so a reader that trusted a count too large would run through the name and
    // past the chunk.
    chunk.N(uint32_t(inCount < 0 ? int64_t(inData.size()) : inCount), 4);
    chunk.b.insert(chunk.b.end(), inData.begin(), inData.end());
    PString(chunk, "P");
    Writer body{inBig, {}};
    // The form type comes first in the body, then the page count, then the objects; the enclosing
    // FORM chunk is written last because its size depends on all of them.
    body.Id("LAYO");
    Writer pages{inBig, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    body.Chunk("PICT", chunk);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

}   // namespace

TEST(LayoutPictures, DataThatIsNoPictureIsKeptAndCountsPastTheChunkAreRefused)
{
    // These 13 bytes are longer than the ten of a legacy head, so a big-endian form has its head
    // swapped even though the text is no picture.
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    // Too short to have the legacy head: kept as it is in either order.
    const std::vector<uint8_t> shortLegacy = {0, 10, 0, 0, 0, 0, 0, 32, 0, 48};
    for (bool big : {false, true}) {
        for (const std::vector<uint8_t>* data : {&text, &shortLegacy}) {
            VIFFLayoutContent doc;
            const std::vector<uint8_t> form = PictureForm(big, *data);
            ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
            auto* picture = dynamic_cast<const ImageObject*>(doc.GetFirstObject(0));
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->IsLegacyPicture());
            // A legacy head of five words comes into this machine's order.
            std::vector<uint8_t> expected = *data;
            // Swapping the five words turns "not a picture" into "on t aiptcure": the first ten
            // bytes change in pairs and the last three stay. Data of exactly ten bytes is not
            // touched, which is what the short legacy case checks.
            if (big && expected.size() > 10)
                for (size_t i = 0; i < 10; i += 2)
                    std::swap(expected[i], expected[i + 1]);
            EXPECT_EQ(picture->GetPictureData(), expected) << big;
            EXPECT_EQ(picture->GetName().ToStdString(), "P");
        }
        VIFFLayoutContent kept;
        const std::vector<uint8_t> good = PictureForm(big, text);
        ASSERT_EQ(kept.ReadLayout(good.data(), good.size()), kIFFOkay);
        // The mask makes the last count 4294967295. A plain -1 would select the default of
        // PictureForm and write the true size, so nothing would be refused.
        for (int64_t count : {int64_t(64), int64_t(0x7FFFFFFF), int64_t(-1) & 0xFFFFFFFF}) {
            // The same document is read into for each bad count, after one good read, so the check
            // after the loop covers all three refusals.
            const std::vector<uint8_t> bad = PictureForm(big, text, count);
            EXPECT_EQ(kept.ReadLayout(bad.data(), bad.size()), kIFFShortChunk) << count;
        }
        EXPECT_NE(kept.GetFirstObject(0), nullptr) << "a refused form leaves the document";
    }
}

// The editor draws a static picture as the running form does: the
// picture itself in its display mode, the missing-picture placeholder for
// data no codec reads, and only a frame when there is no picture.
TEST(LayoutPictures, TheEditorDrawsThePictureItselfOrThePlaceholder)
{
    // A red 4 x 4 picture, scaled into a 20 x 20 object at (10, 10).
    std::vector<uint8_t> png;
    {
        // The picture is drawn and encoded here, so the test needs no image file. The block ends
        // the drawing context once the PNG bytes are out.
        ovak::VImageGraphicContext source(4, 4);
        source.SetFillColor(ovak::VColor(255, 0, 0));
        source.FillRect(ovak::VRect{0, 0, 4, 4});
        ASSERT_TRUE(source.GetPNGBytes(png));
    }
    ovak::VPicture red;
    ASSERT_EQ(red.FromPtr(png.data(), png.size(), ovak::VString("image/png")), ovak::VE_OK);
    ImageObject picture;
    picture.SetBounds(Rect{10, 10, 30, 30});
    ASSERT_TRUE(picture.SetPict(red));
    struct Case {
        uint8_t format;
        int x, y;
        bool red;
    } cases[] = {
        {0, 28, 28, true},                       // scaled: the whole object
        {3, 12, 12, true},                       // truncated top left: its own 4 pixels only
        {3, 20, 20, false}, {1, 20, 20, true},   // truncated centred
        {1, 12, 12, false}, {2, 27, 27, true},   // tiled
    };
    // The object covers 10 to 30 both ways. Truncated at the top left, the 4 pixels cover 10 to
    // 14, so 12 is red and 20 is not. Centred, the margin is (20 - 4) / 2 = 8 and the picture
    // covers 18 to 22, so 20 is red and 12 is not. Tiled, the copies reach 27.
    for (const Case& c : cases) {
        picture.SetDisplayFormat(c.format);
        ovak::VImageGraphicContext image(40, 40);
        // The white ground has full red too, so the check below also needs green to be 0 to tell
        // the picture from the ground.
        image.SetFillColor(ovak::VColor(255, 255, 255));
        image.FillRect(ovak::VRect{0, 0, 40, 40});
        VIFFDrawLayoutObject(image, &picture, 0, 0);
        const ovak::VColor pixel = image.GetPixel(c.x, c.y);
        EXPECT_EQ(pixel.GetRed() == 255 && pixel.GetGreen() == 0, c.red)
            << int(c.format) << " at " << c.x << ',' << c.y;
        EXPECT_EQ(image.GetPixel(35, 35).GetGreen(), 255) << "nothing outside the object";
    }

    // Legacy data: white, framed, the message (of the string lists) in red.
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    VIFFLayoutContent doc;
    const std::vector<uint8_t> form = PictureForm(false, text);
    ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
    // The recording context keeps a text log of the drawing calls, so the placeholder can be
    // checked by its colours and rectangle rather than by pixels.
    ovak::VRecordingGraphicContext legacy;
    VIFFDrawLayoutObject(legacy, doc.GetFirstObject(0), 0, 0);
    const std::string drawn = legacy.GetLog();
    EXPECT_NE(drawn.find("fill-rect 0,0,10,10 color=#FFFFFFFF"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("frame-rect"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text-color #FF0000FF"), std::string::npos) << drawn;

    // No picture is ever set here, unlike the unreadable data above: a frame is expected and the
    // log must not mention an image.
    ImageObject empty;
    empty.SetBounds(Rect{0, 0, 10, 10});
    ovak::VRecordingGraphicContext none;
    VIFFDrawLayoutObject(none, &empty, 0, 0);
    EXPECT_NE(none.GetLog().find("frame-rect"), std::string::npos) << none.GetLog();
    EXPECT_EQ(none.GetLog().find("image"), std::string::npos) << none.GetLog();
}

namespace {

// A form of one page holding a web area chunk cut after inFields fields
// (3: bounds, name, resizing; 5: and both variables; 8: whole), then a
// settings chunk of the bag.
std::vector<uint8_t> WebAreaForm(bool inBig, int inFields, const ovak::VValueBag& inSettings)
{
    Writer chunk{inBig, {}};
    Bounds(chunk, 0, 0, 100, 200);
    PString(chunk, "Web");
    chunk.N(4, 1);
    // The steps are cumulative: 8 fields include the two variables, and 3 stop right after the
    // resizing byte.
    if (inFields >= 5) {
        chunk.Str("vArea");
        chunk.Str("vLink");
    }
    if (inFields >= 8) {
        chunk.N(1, 1);
        chunk.N(1, 1);
        chunk.N(2, 2);
    }
    ovak::VPtrStream stream;
    // The bag has to be written in the byte order of the form around it, as it is copied into the
    // settings chunk byte for byte.
    if (inBig)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    EXPECT_EQ(inSettings.WriteToStream(&stream), ovak::VE_OK);
    EXPECT_EQ(stream.CloseWriting(), ovak::VE_OK);
    Writer settings{inBig, {}};
    // The length of the bag goes in front of its bytes, and is taken after the stream was closed
    // for writing.
    settings.N(uint32_t(stream.GetDataSize()), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    settings.b.insert(settings.b.end(), bytes, bytes + stream.GetDataSize());
    Writer body{inBig, {}};
    body.Id("LAYO");
    Writer pages{inBig, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    body.Chunk("WEBV", chunk);
    // The settings apply to the web area read before them, so this chunk must follow the WEBV
    // chunk.
    body.Chunk("WBVW", settings);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

}   // namespace

TEST(LayoutWebAreas, SettingsFollowAChunkThatGoesOnAfterItsResizingByte)
{
    ovak::VValueBag settings;
    using Key = ovak::VValueBag::StKey;
    ASSERT_TRUE(settings.SetLong(Key("numProc"), 5) && settings.SetLong(Key("useIntegratedWebkit"), 1) &&
                settings.SetString(Key("progression"), ovak::VString("vDone")));
    struct Case {
        int fields;
        const char* variable;
        int method, engine;
        const char* progress;
        int hidden, menu, border;
    };
    // An area cut after 3 fields ignores the settings that follow: method and engine stay 0. From
    // 5 fields on they are applied. The last three columns come from the area chunk itself and are
    // there with 8 fields.
    const Case cases[] = {
        {3, "", 0, 0, "", 0, 0, 0},
        {5, "vArea", 5, 1, "vDone", 0, 0, 0},
        {8, "vArea", 5, 1, "vDone", 1, 1, 2},
    };
    for (bool big : {false, true})
        for (const Case& c : cases) {
            VIFFLayoutContent doc;
            const std::vector<uint8_t> form = WebAreaForm(big, c.fields, settings);
            ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay) << c.fields;
            auto* web = dynamic_cast<const VLayoutWebView*>(doc.GetFirstObject(0));
            ASSERT_NE(web, nullptr);
            EXPECT_EQ(web->GetNextObject(), nullptr) << "the settings are no object of their own";
            EXPECT_EQ(web->fVariable.ToStdString(), c.variable) << c.fields;
            EXPECT_EQ(web->fNumProc, c.method) << c.fields;
            EXPECT_EQ(web->fEngine, c.engine) << c.fields;
            EXPECT_EQ(web->fProgressVariable.ToStdString(), c.progress) << c.fields;
            // The chunks of 5 and 8 fields do carry "vLink"; applying a bag without that key
            // clears it again.
            EXPECT_EQ(web->fURLVariable.ToStdString(), "") << "the bag gives no URL: emptied";
            EXPECT_EQ(int(web->IsInvisible()), c.hidden);
            EXPECT_EQ(int(web->fContextMenu), c.menu);
            EXPECT_EQ(web->GetAppearance(), c.border);
        }
}

TEST(LayoutWebAreas, MissingKeysEmptyTheMethodAndKeepTheEngine)
{
    VLayoutWebView web;
    // Each field gets a value other than its empty one first, so that the empty bag shows which
    // fields it resets and which it leaves.
    web.fNumProc = 9;
    web.fEngine = 1;
    web.fMethodAccess = true;
    web.fScriptFlags = 0x4;
    web.fURLVariable = ovak::VString("vOld");
    web.SetLayer(3);
    web.LoadFromBag(ovak::VValueBag());
    EXPECT_EQ(web.fNumProc, 0);
    EXPECT_EQ(web.fScriptFlags, 0u);
    EXPECT_TRUE(web.fURLVariable.IsEmpty());
    EXPECT_EQ(web.fEngine, 1);
    EXPECT_TRUE(web.fMethodAccess);
    EXPECT_EQ(web.GetLayer(), 0);

    // What one area saves, another loads whole.
    web.fNumProc = 12;
    // Bit 47 does not fit in 32 bits: if the flags were narrowed on the way through the bag, just
    // bit 0 would come back.
    web.fScriptFlags = (uint64_t(1) << 47) | 1;
    web.fProgressVariable = ovak::VString("vProgress");
    web.SetLayer(5);
    ovak::VValueBag bag;
    ASSERT_TRUE(web.SaveToBag(bag));
    // A second area is loaded, so the values checked below must have travelled through the bag
    // rather than remained from before.
    VLayoutWebView other;
    other.LoadFromBag(bag);
    EXPECT_EQ(other.fNumProc, 12);
    EXPECT_EQ(other.fScriptFlags, web.fScriptFlags);
    EXPECT_EQ(other.fProgressVariable.ToStdString(), "vProgress");
    EXPECT_EQ(other.fEngine, 1);
    EXPECT_TRUE(other.fMethodAccess);
    EXPECT_EQ(other.GetLayer(), 5);
}

// The marker "<>" is turned into kind 2 and put back when the full name is asked for. Kind 10 lets
// the name decide: "<>vList" is stored as kind 2, "vList" as kind 1. Kind 2 given outright stands,
// so a plain "vList" reads back as "<>vList".
TEST(LayoutFrames, VariableNamesKeepTheirInterprocessMarkerApart)
{
    struct Case {
        const char* name;
        uint8_t kind;
        int storedKind;
        const char* full;
    };
    const Case cases[] = {
        {"<>vList", 10, 2, "<>vList"},
        {"<>", 10, 1, "<>"},   // the marker alone is a name
        {"vList", 10, 1, "vList"},
        {"vList", 2, 2, "<>vList"},
    };
    for (const Case& c : cases) {
        VLayoutWrite area;
        area.SetVariableName(ovak::VString(c.name), c.kind);
        EXPECT_EQ(area.GetVariableKind(), c.storedKind) << c.name;
        EXPECT_EQ(area.GetVarName().ToStdString(), c.full) << c.name;
        EXPECT_TRUE(area.IsDirtyForCompiler());
    }
    // Through the property list.
    VLayoutWrite area;
    ovak::VJSONLayoutCommand command;
    command.SetString(ovak::VString("<>vShared"), false);
    bool refresh = false, relayout = false;
    // Property 241 takes the same path as SetVariableName with the marker in the text, and must
    // set both flags, which start out false.
    EXPECT_TRUE(area.SetProperty(241, &command, refresh, relayout));
    EXPECT_TRUE(refresh && relayout);
    EXPECT_EQ(area.GetVariableKind(), 2);
    EXPECT_EQ(area.GetVarName().ToStdString(), "<>vShared");
}
