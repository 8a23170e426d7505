// The binary form document of the editor: a form built through the object
// model packs to the bytes an independent writer gives for it, in this
// machine's order, and its big-endian twin reads to the same document and
// packs to the same bytes; the chunk walker in tests/tools accepts them.
// Short "Vers" and "FLAG" chunks of older forms, page tables and groups
// that break the rules, and chunks without a reader here are pinned too.
// A project form's subform previews such a form of a binary database.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "language/formulas/FormulaTokenize.h"
#include "listbox/VGridColumn.h"
#include "language/streams/TokenStreams.h"
#include "platform/core/VBitField.h"
#include "platform/core/VBlob.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "resources/CPseudoResContainer.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "tests/formeditor/support/MemoryResourceStore.h"
#include "tests/importexport/RunProgram.h"
#include "values/EntryAttributes8Z.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/model/VLegacyPrintRecord.h"

using binaryformtest::Bounds;
using binaryformtest::PString;
using gridtest::Writer;

namespace {

using Bytes = std::vector<uint8_t>;

// ---- An independent writer of stored forms, in either byte order

struct ShapeSpec {
    // WriteShape copies four characters from here and ends them itself, so the string must hold at
    // least four.
    const char* tag;
    // The same order as the members of Rect, so the values can be passed on one by one both to the
    // writer and to the object model.
    int top, left, bottom, right;
    std::string name;   // UTF-8
    // Held as plain integers here, but stored in different widths: the look takes 4 bytes, the
    // appearance 2 and the other five one byte each. A value outside its width would be cut by the
    // casts in WriteShape.
    int look, appearance, resizing, layer, rowVisibility, invisible, userObject;
};

// Gathers the data in a writer of its own, then lets the chain put the tag and size before it. The
// inner writer takes its byte order from the chain; with another one the numbers inside would not
// match the form around them.
void WriteShape(Writer& ioChain, const ShapeSpec& inShape)
{
    Writer w{ioChain.big, {}};
    Bounds(w, inShape.top, inShape.left, inShape.bottom, inShape.right);
    PString(w, inShape.name);
    // The look goes through int32_t first, so a negative value is sign-extended to the 4 stored
    // bytes: -1 becomes FFFFFFFF.
    w.N(uint32_t(int32_t(inShape.look)), 4);
    w.N(uint16_t(inShape.appearance), 2);
    for (int b : {inShape.resizing, inShape.layer, inShape.rowVisibility, inShape.invisible, inShape.userObject})
        w.N(uint8_t(b), 1);
    // Chunk takes its tag as an array of five characters, which a plain pointer cannot be passed
    // for. The four letters are therefore copied into a terminated array, and that array is handed
    // over.
    char tag[5] = {inShape.tag[0], inShape.tag[1], inShape.tag[2], inShape.tag[3], 0};
    ioChain.Chunk(*reinterpret_cast<const char(*)[5]>(tag), w);
}

// A group's chunk and the "OBJG" form of its members.
void WriteGroup(Writer& ioChain, const ShapeSpec& inGroup, const std::function<void(Writer&)>& inMembers)
{
    // The group's own chunk has to come first: it gives the name and bounds, and the "FORM" after
    // it holds the members. The members are gathered in a separate writer because a chunk's size
    // stands before its data. The callback may call WriteGroup again for a group inside this one.
    WriteShape(ioChain, inGroup);
    Writer members{ioChain.big, {}};
    members.Id("OBJG");
    inMembers(members);
    ioChain.Chunk("FORM", members);
}

// The specs are used twice, by the independent writer and by Shape for the object model. Both
// sides of the comparison thus come from one table, and changing a value here changes both the
// expected and the packed bytes. Texts quoted in the tests have to be changed with it.
const ShapeSpec kFrame{"RECT", 10, 20, 110, 220, "Frame", 6, 1, 0x5, 3, 1, 0, 1};
// A level line: top and bottom are both 300, so its rectangle has no height and must still be
// stored as given.
const ShapeSpec kRule{"LINE", 300, 10, 300, 400, "Rule", 7, 2, 0x2, 0, 0, 1, 0};
// The name ends in an e acute, two bytes in UTF-8. It shows in which character set a reader takes
// object names; the test of older version chunks reads it both ways.
const ShapeSpec kBadge{"OVAL", 40, 40, 80, 90, "Badge\xc3\xa9", 0, 0, 0, 9, 2, 0, 0};
// These bounds are the union of the two members below: the panel covers 100 to 150 by 100 to 200,
// the inner group 150 to 200 by 150 to 300, together 100,100,200,300.
const ShapeSpec kOuter{"GRUP", 100, 100, 200, 300, "Outer", 0, 0, 0, 0, 0, 0, 0};
const ShapeSpec kPanel{"RRCT", 100, 100, 150, 200, "Panel", 6, 0, 0xA, 1, 0, 0, 0};
const ShapeSpec kInner{"GRUP", 150, 150, 200, 300, "Inner", 0, 0, 0, 0, 0, 0, 0};
const ShapeSpec kDot{"RECT", 150, 150, 160, 160, "Dot", 0, 0, 0, 0, 0, 0, 0};

// One spec serves static texts and group boxes, since both chunks have the same layout; the first
// letter of the tag tells WriteText which of the two to write.
struct TextSpec {
    const char* tag;   // "TEXT" or "GRPB"
    int top, left, bottom, right;
    std::string text, name;   // UTF-8
    int look, appearance, resizing, layer, rotation;
};

// A text chunk with every field, the legacy ones 0.
void WriteText(Writer& ioChain, const TextSpec& inText)
{
    // Other helpers rely on the offsets of this layout. The bounds take bytes 0 to 7 and the nine
    // legacy bytes 8 to 16, the last of them the opaque flag; the text length lies at 17 to 20 and
    // the text starts at 21. TextChunk patches byte 16, and the length test patches 17 to 20.
    Writer w{ioChain.big, {}};
    Bounds(w, inText.top, inText.left, inText.bottom, inText.right);
    for (int i = 0; i < 9; ++i)
        w.N(0, 1);   // the legacy pattern and opaque flag
    // The length counts bytes, not characters. The caption has 8 characters but takes 11 bytes in
    // UTF-8, as the euro sign needs three and the Cyrillic letter two.
    w.N(uint32_t(inText.text.size()), 4);
    for (char c : inText.text)
        w.N(uint8_t(c), 1);
    PString(w, inText.name);
    w.N(uint8_t(inText.resizing), 1);
    w.N(0, 4);   // the legacy colours
    w.N(0, 4);
    // From here on the fields follow an order of their own: the resizing byte has already been
    // written right after the name, and the rotation closes the chunk behind the flags.
    w.N(uint32_t(int32_t(inText.look)), 4);
    w.N(uint16_t(inText.appearance), 2);
    w.N(uint8_t(inText.layer), 1);
    w.N(0, 1);   // list row visibility
    w.N(0, 1);   // invisible
    w.N(0, 1);   // user object
    w.N(uint16_t(inText.rotation), 2);
    ioChain.Chunk(inText.tag[0] == 'T' ? "TEXT" : "GRPB", w);
}

// A matrix chunk: its counts lie between the resizing byte and the layer.
void WriteMatrix(Writer& ioChain, const ShapeSpec& inShape, int inRows, int inColumns)
{
    // Leaves the byte order to the chain, like WriteShape. The test builds it with 4 rows and 3
    // columns, which the dump shows as "matrix 4x3"; exchanging the two words would turn that into
    // 3x4.
    Writer w{ioChain.big, {}};
    Bounds(w, inShape.top, inShape.left, inShape.bottom, inShape.right);
    PString(w, inShape.name);
    w.N(uint32_t(int32_t(inShape.look)), 4);
    w.N(uint16_t(inShape.appearance), 2);
    w.N(uint8_t(inShape.resizing), 1);
    w.N(uint16_t(inRows), 2);
    w.N(uint16_t(inColumns), 2);
    for (int b : {inShape.layer, inShape.rowVisibility, inShape.invisible, inShape.userObject})
        w.N(uint8_t(b), 1);
    ioChain.Chunk("GRID", w);
}

// The tail the two picture chunks share after the name.
void PictureTail(Writer& ioChunk, const ShapeSpec& inShape, int inTransparent, int inDisplay, int inMirror)
{
    // Here the resizing byte stands between the transparency and the display format, before the
    // look, unlike in WriteShape. The mirror byte is the last of the chunk.
    ioChunk.N(uint8_t(inTransparent), 1);
    ioChunk.N(uint8_t(inShape.resizing), 1);
    ioChunk.N(uint8_t(inDisplay), 1);
    ioChunk.N(uint32_t(int32_t(inShape.look)), 4);
    ioChunk.N(uint16_t(inShape.appearance), 2);
    for (int b : {inShape.layer, inShape.rowVisibility, inShape.invisible, inShape.userObject, inMirror})
        ioChunk.N(uint8_t(b), 1);
}

// A picture chunk holding those bytes as they lie in the form.
void WritePicture(Writer& ioChain, const ShapeSpec& inShape, const Bytes& inData, int inTransparent, int inDisplay,
                  int inMirror)
{
    // The picture's size and bytes come before the name, so a reader has to get the size right to
    // find anything after it. With no data the size is 0 and the name follows at once; the blank
    // picture of the fixture uses this.
    Writer w{ioChain.big, {}};
    Bounds(w, inShape.top, inShape.left, inShape.bottom, inShape.right);
    w.N(uint32_t(inData.size()), 4);
    w.b.insert(w.b.end(), inData.begin(), inData.end());
    PString(w, inShape.name);
    PictureTail(w, inShape, inTransparent, inDisplay, inMirror);
    ioChain.Chunk("PICT", w);
}

void WriteLibraryPicture(Writer& ioChain, const ShapeSpec& inShape, int inNumber, const std::string& inNameOrURL)
{
    // The chunk names a picture instead of holding one: a signed 2-byte number, then a name or
    // URL, then the object's own name. For a URL the number is -1, stored as FFFF.
    Writer w{ioChain.big, {}};
    Bounds(w, inShape.top, inShape.left, inShape.bottom, inShape.right);
    w.N(uint16_t(int16_t(inNumber)), 2);
    PString(w, inNameOrURL);
    PString(w, inShape.name);
    // Library pictures get a fixed tail: transparent, display format 2 and mirrored. BuildFixture
    // sets the same three values on its objects, so a change here needs one there.
    PictureTail(w, inShape, 1, 2, 1);
    ioChain.Chunk("SPIC", w);
}

// A picture in the toolbox's stream form, which is little-endian whatever
// the form's order: its kind text, its size and its bytes.
Bytes ToolboxPicture()
{
    // The result has 37 bytes: 4 for the count of characters, 18 for the nine UTF-16 characters of
    // "image/png", 4 for the picture's size and 11 for its bytes. The dump of the photo shows both
    // numbers, as "37 bytes" and "size 11".
    Writer w{false, {}};
    const std::string kind = "image/png";
    w.N(uint32_t(kind.size()), 4);
    for (char c : kind)
        w.N(uint16_t(c), 2);
    // The eight bytes of the PNG signature and three more. BuildFixture gives the same eleven to
    // its photo.
    const Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
    w.N(uint32_t(png.size()), 4);
    w.b.insert(w.b.end(), png.begin(), png.end());
    return w.b;
}

// Legacy picture data: its size and frame (five words in the form's order),
// then opcodes no codec here reads.
Bytes LegacyPicture(bool inBig)
{
    // Ten bytes of words and ten of opcodes make 20, which is also what the first word says. The
    // other four are the frame: top 0, left 0, bottom 32 and right 48, the height and width of the
    // spec's bounds.
    Writer w{inBig, {}};
    for (int v : {20, 0, 0, 32, 48})
        w.N(uint16_t(v), 2);
    // These bytes are the same in both orders; only the five words before them change. The
    // big-endian fixture packs to the little-endian bytes, so the words are converted on the way
    // and the opcodes are not.
    for (uint8_t b : {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0x00, 0xFF})
        w.b.push_back(b);
    return w.b;
}

const ShapeSpec kPhoto{"PICT", 10, 10, 60, 110, "Photo", 6, 0, 0x3, 2, 0, 0, 0};
// The picture without data. It is also hidden and on layer 7, so the dump shows that these
// settings are kept even when there is no picture.
const ShapeSpec kBlank{"PICT", 70, 10, 90, 40, "Blank", 0, 0, 0, 7, 1, 1, 0};
const ShapeSpec kOldArt{"PICT", 100, 10, 132, 58, "OldArt", 0, 0, 0, 0, 0, 0, 0};
const ShapeSpec kLogo{"SPIC", 140, 10, 180, 90, "Logo", 7, 0, 0x1, 1, 0, 0, 0};
const ShapeSpec kFilePic{"SPIC", 190, 10, 230, 90, "FilePic", 0, 0, 0, 0, 0, 0, 0};

// Writes the bag through a stream of its own in the form's order, then stores the byte count and
// those bytes as the chunk. An ASSERT that fails leaves only this helper: the chunk is then
// missing from the form, while the caller goes on.
void DescriptionChunk(Writer& ioChain, const char (&inTag)[5], const ovak::VValueBag& inBag)
{
    ovak::VPtrStream stream;
    // The order is set before the bag is written. The bag's numbers must have the same order as
    // the count in front of them, which the chain's writer stores.
    if (ioChain.big)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    ASSERT_EQ(stream.OpenWriting(), ovak::VE_OK);
    ASSERT_EQ(inBag.WriteToStream(&stream), ovak::VE_OK);
    ASSERT_EQ(stream.CloseWriting(), ovak::VE_OK);
    Writer w{ioChain.big, {}};
    w.N(uint32_t(stream.GetDataSize()), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    w.b.insert(w.b.end(), bytes, bytes + stream.GetDataSize());
    ioChain.Chunk(inTag, w);
}

// The descriptions a form without any of its own stores for its objects
// that have none: every setting at the value such an object is drawn with.
ovak::VRefPtr<ovak::VValueBag> DefaultDrawingBag()
{
    // An empty bag read into a spec leaves each setting at its default, and writing the spec out
    // again names them one by one. The result depends on the same two functions the drawing code
    // uses, so a changed default is followed here by itself.
    ovak::VLayoutObjectDrawingSpec spec;
    ovak::binaryform::DrawingSpecFromBag(ovak::VValueBag(), spec);
    ovak::VRefPtr<ovak::VValueBag> bag = ovak::AdoptRef(new ovak::VValueBag());
    ovak::binaryform::DrawingSpecToBag(spec, *bag);
    return bag;
}

ovak::VRefPtr<ovak::VValueBag> DefaultFontBag()
{
    // Written out value by value, unlike the drawing bag above. A changed font default therefore
    // shows up as a difference between the packed bytes and these.
    ovak::VRefPtr<ovak::VValueBag> bag = ovak::AdoptRef(new ovak::VValueBag());
    // The first element is spelled as a pair so that the type of the list can be deduced from it;
    // the others then need only their braces.
    for (const auto& [key, value] : {std::pair{"font_size", 12},
                                     {"font_face", 0},
                                     {"font_just", 0},
                                     {"font_stylesheet", -1},
                                     {"font_automatic", 0}})
        (void)bag->SetLong(ovak::VValueBag::StKey(key), value);
    return bag;
}

// A web area: its chunk, then its settings' bag in the keys' order.
void WriteWebArea(Writer& ioChain, const ShapeSpec& inShape)
{
    // The area takes two chunks: a short head with the bounds, the name and the two variables, and
    // a bag with the rest. The layer is stored in the bag alone, so a reader that skips the bag
    // would lose it along with the method and the events.
    Writer w{ioChain.big, {}};
    Bounds(w, inShape.top, inShape.left, inShape.bottom, inShape.right);
    PString(w, inShape.name);
    w.N(uint8_t(inShape.resizing), 1);
    w.Str("vPage");
    w.Str("vURL");
    w.N(uint8_t(inShape.invisible), 1);
    w.N(1, 1);   // context menu
    w.N(uint16_t(inShape.appearance), 2);
    ioChain.Chunk("WEBV", w);
    ovak::VValueBag bag;
    using Key = ovak::VValueBag::StKey;
    ovak::VBitField<64> events;
    // Events 2 and 47 lie on both sides of the 32-bit boundary. Together they are hexadecimal
    // 800000000004, the value the dump shows for the browser.
    events.Set(2, true);
    events.Set(47, true);
    ovak::VString flags;
    ScriptFlagsToVString(events, flags);
    // These are the settings BuildFixture gives its web area through members, such as method 44
    // and the progress variable. The bag and that code have to agree for the packed bytes to
    // match.
    EXPECT_TRUE(bag.SetString(Key("url"), ovak::VString("vURL")) &&
                bag.SetString(Key("progression"), ovak::VString("vPage_progress")) && bag.SetLong(Key("numProc"), 44) &&
                bag.SetString(Key("scriptFlags"), flags) && bag.SetLong(Key("useIntegratedWebkit"), 1) &&
                bag.SetBool(Key("allowMethodAccess"), true) && bag.SetLong(Key("layer"), inShape.layer));
    DescriptionChunk(ioChain, "WBVW", bag);
}

// A styled-document area: the head of a frame object, then its settings.
void WriteStyledArea(Writer& ioChain, const ShapeSpec& inShape, const ovak::VValueBag& inSettings)
{
    // The look takes 2 bytes in this chunk, not 4 as in the shapes, and the variable follows the
    // layer. The bag after it repeats most of what the head says.
    Writer w{ioChain.big, {}};
    Bounds(w, inShape.top, inShape.left, inShape.bottom, inShape.right);
    PString(w, inShape.name);
    w.N(uint16_t(inShape.look), 2);
    w.N(uint16_t(inShape.appearance), 2);
    w.N(uint8_t(inShape.resizing), 1);
    w.N(uint8_t(inShape.layer), 1);
    // The head stores the bare name and marks it as interprocess with the byte after it, whereas
    // the bag holds the name with its "<>". The object model gives the prefixed name once, and the
    // packer has to split it for the head.
    w.Str("vDoc");
    w.N(2, 1);   // interprocess
    ioChain.Chunk("WRIT", w);
    DescriptionChunk(ioChain, "WRIP", inSettings);
}

// The settings bag of the area of the fixture, as the area stores it: the
// keys without a default, and those whose value is not their default.
ovak::VValueBag StyledSettings()
{
    using K = ovak::VValueBag::StKey;
    ovak::VValueBag bag;
    EXPECT_TRUE(bag.SetString(K("object_name"), ovak::VString("Letter")));
    EXPECT_TRUE(bag.SetString(K("varname"), ovak::VString("<>vDoc")));
    // Builds one child element, fills it through the callback and hangs it into the bag. The bag
    // holds its own reference once the child is added, so the one from new is given up at the end.
    auto add = [&](const char* inName, std::function<void(ovak::VValueBag&)> inFill) {
        auto* child = new ovak::VValueBag();
        inFill(*child);
        EXPECT_TRUE(bag.AddElement(K(inName), child));
        child->Release();
    };
    // The bounds are those of kDocArea below, stored once more by name: left 10, top 410, right
    // 300, bottom 500. Moving the area means changing both places.
    add("dimension", [](ovak::VValueBag& b) {
        EXPECT_TRUE(b.SetLong(K("left"), 10) && b.SetLong(K("top"), 410) && b.SetLong(K("right"), 300) &&
                    b.SetLong(K("bottom"), 500));
    });
    // An element is there even when none of its keys is stored. Leaving out an empty one would
    // make the bag, and with it the packed form, differ from what the packer writes.
    add("resizing", [](ovak::VValueBag&) {});
    add("drag_and_drop", [](ovak::VValueBag&) {});
    // The area has no events set, which is written as 64 zeros, one character for each event.
    add("language", [](ovak::VValueBag& b) {
        EXPECT_TRUE(b.SetString(K("script_flags"), ovak::VString(std::string(64, '0').c_str())));
    });
    add("enterability", [](ovak::VValueBag& b) { EXPECT_TRUE(b.SetBool(K("hide_focus_ring"), true)); });
    add("object_properties", [](ovak::VValueBag& b) {
        // The look 7 and the appearance 1 repeat kDocArea, and the zoom of 150 is what
        // BuildFixture sets on the area's document.
        EXPECT_TRUE(b.SetLong(K("look"), 7) && b.SetLong(K("appearance"), 1) && b.SetLong(K("dialect"), 0) &&
                    b.SetLong(K("dpi"), 72) && b.SetLong(K("zoom"), 150) && b.SetLong(K("layout_mode"), 1) &&
                    b.SetLong(K("ruler_status"), 3));
    });
    return bag;
}

// Its variable is not part of the spec: WriteStyledArea and BuildFixture each name it, one as
// "vDoc" with a marker byte, the other as "<>vDoc".
const ShapeSpec kDocArea{"WRIT", 410, 10, 500, 300, "Letter", 7, 1, 0x5, 3, 0, 0, 0};

const ShapeSpec kBrowser{"WEBV", 240, 10, 400, 300, "Browser", 0, 3, 0xF, 6, 0, 0, 0};

const ShapeSpec kGrid{"GRID", 400, 10, 480, 310, "Grid", 6, 2, 0x4, 5, 0, 0, 1};

// Holds characters that the Mac character set and Latin 1 do not share, among them a Cyrillic
// letter, so the text survives only if it is stored and read as UTF-8.
const TextSpec kCaption{"TEXT", 5, 5, 25, 200, "Prix \xe2\x82\xac \xd0\xb8", "Caption", 7, 3, 0x1, 4, 90};
const TextSpec kBox{"GRPB", 120, 5, 300, 250, "Options", "Box", 6, 0, 0, 0, 0};

// The full version chunk of 8 bytes: the format, the edit stamp and the string flags. Most tests
// pass 15 for the flags, which includes the 8 that marks texts as UTF-8. Older forms have only the
// first 2 bytes, which the test of version chunks writes by itself.
void Vers(Writer& ioForm, int inVersion, int32_t inStamp, uint16_t inFlags)
{
    Writer w{ioForm.big, {}};
    w.N(uint16_t(inVersion), 2);
    w.N(uint32_t(inStamp), 4);
    w.N(inFlags, 2);
    ioForm.Chunk("Vers", w);
}

// A theme chunk: the count, then the ids.
void Themes(Writer& ioChain, std::initializer_list<int> inIds)
{
    // Each id takes 4 bytes, as does the count, so the frame's two themes make a chunk of 12
    // bytes. An empty list still writes a chunk with the count 0.
    Writer w{ioChain.big, {}};
    w.N(uint32_t(inIds.size()), 4);
    for (int id : inIds)
        w.N(uint32_t(id), 4);
    ioChain.Chunk("Thm#", w);
}

// A "Layr" chunk: ten layers, the active one and each one's flags and name.
Writer Layers(bool inBig, int inActive, const std::vector<std::string>& inNames)
{
    // Writes ten entries whatever number of names is given; layers beyond the list get an empty
    // name. The count comes first as a 2-byte word, then the active layer in one byte.
    Writer w{inBig, {}};
    w.N(10, 2);
    w.N(uint8_t(inActive), 1);
    for (size_t i = 0; i < 10; ++i) {
        // Each entry starts with two flags, visible and then selectable. Layer 3 has the first at
        // 0 and layer 4 the second, so a reader that exchanged the two would show it.
        w.N(i == 3 ? 0 : 1, 1);   // layer 3 hidden
        w.N(i == 4 ? 0 : 1, 1);   // layer 4 locked
        PString(w, i < inNames.size() ? inNames[i] : "");
    }
    return w;
}

// The last name ends in the Mac byte for e acute, although the fixture is of format 6 with UTF-8
// texts. BuildFixture gives the same name in UTF-8: layer names are stored in the Mac character
// set, and the packer has to convert them.
const std::vector<std::string> kLayerNames = {"Fond", "Texte", "", "Cach\x8e"};

// A complete "FLAG" chunk as the packer writes it.
Writer FullFLAG(bool inBig)
{
    // The chunk is 67 bytes long. Its fields were added over time, so older forms end somewhere
    // inside it; FlagCut makes such chunks by cutting this one, and the offsets in the tests add
    // up the field sizes in this order.
    Writer w{inBig, {}};
    w.N(1, 1);             // entry order set by hand
    w.N(0x80000006u, 4);   // events 1, 2 and 31
    // In this order: the least and greatest width, the least and greatest height, then the form's
    // own width and height. The -20 shows that the words are signed.
    for (int v : {100, 800, 50, 600, 300, -20})
        w.N(uint16_t(int16_t(v)), 2);
    w.N(2, 1);   // compatibility level 2
    w.N(1, 1);   // fixed width
    w.N(0, 1);   // fixed height
    // A string is one length byte and its UTF-8 bytes, so "Frame" takes 6. The window title below
    // takes 9, since its e circumflex needs two bytes.
    PString(w, "Frame");
    PString(w, "Fen\xc3\xaatre");
    w.N(uint32_t(int32_t(-1)), 4);   // the look, sign-extended
    w.N(3, 2);                       // inherited form table
    PString(w, "Base");
    // The events appear twice: as the old 32-bit word near the start and here as a set with its
    // length in bytes, low word first. Only the second can hold event 59, which is bit 27 of the
    // high word (32 + 27).
    w.N(8, 4);
    w.N(0x80000006u, 4);
    w.N(1u << 27, 4);   // event 59
    // The byte after the events and the four flags after it are single bytes: the extra byte, flag
    // A, one left at 0, flag B and the memorize flag. The 4-byte geometry stamp ends the chunk.
    w.N(9, 1);          // extra header byte
    w.N(1, 1);          // flag A
    w.N(0, 1);
    w.N(1, 1);   // flag B
    w.N(1, 1);   // memorize geometry
    w.N(4242, 4);
    return w;
}

// The fixture form: page 0 holds a frame; page 1 a rule, a badge and a
// group of a panel and a nested group of one dot; page 2 is empty.
Bytes TwinForm(bool inBig)
{
    // The type "LAYO" comes first inside the outer "FORM", then the chunks for the whole form,
    // then the objects page by page. The packer's bytes are compared with these in full, so the
    // order of the chunks counts as much as their content.
    Writer body{inBig, {}};
    body.Id("LAYO");
    // The stamp has four different bytes, so a missing or doubled byte swap changes its value.
    Vers(body, 6, 0x01020304, 15);
    Writer print{inBig, {}};
    // Two resolutions, 72 and 96, then the printable page as top, left, bottom and right.
    // BuildFixture sets the same six values in the header.
    for (int v : {72, 96, 0, 0, 800, 600})
        print.N(uint16_t(v), 2);
    body.Chunk("KhPr", print);
    body.Chunk("Layr", Layers(inBig, 2, kLayerNames));
    Writer names{inBig, {}};
    // There are 27 counters, 108 bytes. The multiples of 3 make each one different, so a shifted
    // counter would show.
    for (int i = 0; i < 27; ++i)
        names.N(uint32_t(i * 3), 4);
    body.Chunk("Nam#", names);
    // The form gives no descriptions of its own, yet both chunks are stored with the default
    // settings. Leaving them out here would make the bytes differ from the packer's.
    DescriptionChunk(body, "draw", *DefaultDrawingBag());
    DescriptionChunk(body, "font", *DefaultFontBag());
    body.Chunk("FLAG", FullFLAG(inBig));
    Writer pages{inBig, {}};
    // The word is the number of the last page, not a count: 2 stands for pages 0, 1 and 2.
    pages.N(2, 2);
    body.Chunk("PAG#", pages);
    // Closes a page. The chunk comes after the objects of its page, so objects are written first
    // and this is called with the number of the page they belong to.
    auto page = [&body, inBig](int inNumber) {
        Writer w{inBig, {}};
        w.N(uint16_t(inNumber), 2);
        body.Chunk("PAGE", w);
    };
    WriteShape(body, kFrame);
    // A theme chunk belongs to the object just before it, so its place between the frame and the
    // caption matters. The ids are kept in the order given, 475 before 470.
    Themes(body, {475, 470});
    WriteText(body, kCaption);
    WriteText(body, kBox);
    page(0);
    WriteShape(body, kRule);
    WriteShape(body, kBadge);
    WriteMatrix(body, kGrid, 4, 3);
    // Both groups are written by callbacks. The inner one lies in the member form of the outer,
    // and the theme chunk stays inside with the dot it belongs to.
    WriteGroup(body, kOuter, [](Writer& ioMembers) {
        WriteShape(ioMembers, kPanel);
        WriteGroup(ioMembers, kInner, [](Writer& ioInner) {
            WriteShape(ioInner, kDot);
            Themes(ioInner, {481});
        });
    });
    page(1);
    // Page 2 carries the pictures, the web area and the styled-document area: one picture of each
    // kind of data, namely a readable one, none at all, legacy data, a library number and a URL.
    WritePicture(body, kPhoto, ToolboxPicture(), 1, 3, 1);
    WritePicture(body, kBlank, {}, 0, 0, 0);
    // Only the legacy picture gets data in the form's byte order; the data of the photo above is
    // the same in both twins.
    WritePicture(body, kOldArt, LegacyPicture(inBig), 0, 1, 0);
    WriteLibraryPicture(body, kLogo, 12, "logo");
    WriteLibraryPicture(body, kFilePic, -1, "file:Images/pic.png");
    WriteWebArea(body, kBrowser);
    Themes(body, {472});
    WriteStyledArea(body, kDocArea, StyledSettings());
    page(2);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

// ---- The same form through the object model

template <class T>
T* Shape(const ShapeSpec& inSpec)
{
    // Turns a spec into an object of the class asked for, through the public setters. The returned
    // object is in no document yet: the caller appends it, or puts it into a group with SetFirst.
    T* o = new T();
    o->SetBounds(Rect{int16_t(inSpec.top), int16_t(inSpec.left), int16_t(inSpec.bottom), int16_t(inSpec.right)});
    o->SetName(ovak::VString(inSpec.name.c_str()));
    o->SetLook(int16_t(inSpec.look));
    o->SetAppearance(int16_t(inSpec.appearance));
    o->SetResizing(uint8_t(inSpec.resizing));
    o->SetLayer(inSpec.layer);
    o->SetListRowVisibility(uint8_t(inSpec.rowVisibility));
    o->SetInvisible(inSpec.invisible != 0);
    o->SetAsUserObject(inSpec.userObject != 0);
    return o;
}

// Links siblings in both directions. SetFirst takes a single object, so the members of a group
// with more than one have to be joined before; the first gets no previous object and the last
// keeps whatever next one it had.
void Chain(std::initializer_list<LayoutObject*> inObjects)
{
    LayoutObject* previous = nullptr;
    for (LayoutObject* o : inObjects) {
        o->SetPreviousObject(previous);
        if (previous != nullptr)
            previous->SetNextObject(o);
        previous = o;
    }
}

// Says through the object model what TwinForm writes as bytes, chunk for chunk. The two are meant
// to stay independent: a value changed in one has to be changed by hand in the other, and the
// first test fails when they differ.
void BuildFixture(VIFFLayoutContent& ioDoc)
{
    VIFFLayoutHeader& h = ioDoc.GetHeader();
    h.editStamp = 0x01020304;
    h.printResolutionH = 72;
    h.printResolutionV = 96;
    h.printablePage = Rect{0, 0, 800, 600};
    h.entryOrderByHand = true;
    // Bits 1, 2 and 31 together with bit 59. The packer has to put the low half into both places
    // of the "FLAG" chunk and bit 59 into the second alone.
    h.events = 0x80000006u | (uint64_t(1) << 59);
    h.minWidth = 100;
    h.maxWidth = 800;
    h.minHeight = 50;
    h.maxHeight = 600;
    h.sizeX = 300;
    h.sizeY = -20;
    // Both switches on is what the compatibility level 2 of the chunk stands for.
    h.sizeDynamicOff = h.constraintsOff = true;
    h.fixedWidth = true;
    h.sizeAnchor = ovak::VString("Frame");
    h.windowTitle = ovak::VString("Fen\xc3\xaatre");
    h.look = -1;
    h.inheritedFormTable = 3;
    h.inheritedFormName = ovak::VString("Base");
    h.extraByte = 9;
    h.flagA = h.flagB = h.memorizeGeometry = true;
    h.geometryStamp = 4242;
    h.activeLayer = 2;
    // Only the two flags that differ from a fresh header are set, hiding layer 3 and locking layer
    // 4; the test needs the other layers to start visible and selectable.
    h.layerVisible[3] = 0;
    h.layerSelectable[4] = 0;
    h.layerNames[0] = ovak::VString("Fond");
    h.layerNames[1] = ovak::VString("Texte");
    h.layerNames[3] = ovak::VString("Cach\xc3\xa9");
    for (size_t i = 0; i < VIFFLayoutContent::kNameCounters; ++i)
        ioDoc.GetNameCounters()[i] = int32_t(i * 3);
    // The last page is raised before any object is appended, as objects go to pages 1 and 2 below.
    ioDoc.SetLastPage(2);
    RectObject* frame = Shape<RectObject>(kFrame);
    // Themes are stored in the order they are allowed, and TwinForm lists 475 first. Exchanging
    // the two calls changes the packed bytes.
    frame->GetThemes().AllowEdition(475, true);
    frame->GetThemes().AllowEdition(470, true);
    ioDoc.AppendObject(0, frame);
    for (const TextSpec* spec : {&kCaption, &kBox}) {
        // A group box is a text object with another type and tag, so one loop sets up both and the
        // same setters apply.
        TextObject* text = spec == &kBox ? new GroupBoxObj() : new TextObject();
        text->SetBounds(Rect{int16_t(spec->top), int16_t(spec->left), int16_t(spec->bottom), int16_t(spec->right)});
        text->_SetText(ovak::VString(spec->text.c_str()));
        text->SetName(ovak::VString(spec->name.c_str()));
        text->SetLook(int16_t(spec->look));
        text->SetAppearance(int16_t(spec->appearance));
        text->SetResizing(uint8_t(spec->resizing));
        text->SetLayer(spec->layer);
        text->SetRotation(int16_t(spec->rotation));
        ioDoc.AppendObject(0, text);
    }
    ioDoc.AppendObject(1, Shape<LineObject>(kRule));
    ioDoc.AppendObject(1, Shape<OvalObject>(kBadge));
    MatrixObject* grid = Shape<MatrixObject>(kGrid);
    // Selector 354 sets the rows and 353 the columns: with 4 and 3 the dump shows "matrix 4x3".
    EXPECT_TRUE(grid->SetCount(354, 4));
    EXPECT_TRUE(grid->SetCount(353, 3));
    ioDoc.AppendObject(1, grid);
    GroupObject* outer = Shape<GroupObject>(kOuter);
    GroupObject* inner = Shape<GroupObject>(kInner);
    RectObject* dot = Shape<RectObject>(kDot);
    dot->GetThemes().AllowEdition(481, true);
    inner->SetFirst(dot);
    RoundRectObject* panel = Shape<RoundRectObject>(kPanel);
    // The panel and the inner group have to be linked before the outer group takes the panel,
    // since the group reaches its second member only through the first. The inner group already
    // holds its dot at this point.
    Chain({panel, inner});
    outer->SetFirst(panel);
    ioDoc.AppendObject(1, outer);

    ImageObject* photo = Shape<ImageObject>(kPhoto);
    ovak::VPicture png;
    const Bytes pngBytes = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
    EXPECT_EQ(png.FromPtr(pngBytes.data(), pngBytes.size(), ovak::VString("image/png")), ovak::VE_OK);
    // The picture is handed over decoded into kind and bytes, and the object stores it in the
    // toolbox's stream form, the 37 bytes ToolboxPicture writes.
    EXPECT_TRUE(photo->SetPict(png));
    photo->SetTransparent(true);
    photo->SetDisplayFormat(3);
    photo->SetMirror(1);
    ioDoc.AppendObject(2, photo);
    ioDoc.AppendObject(2, Shape<ImageObject>(kBlank));
    // Data no codec reads is kept as it is.
    ImageObject* oldArt = Shape<ImageObject>(kOldArt);
    // The raw bytes are given in little-endian order, as the packed form holds them. They count as
    // legacy data, and asking for a picture fails without losing the bytes.
    EXPECT_TRUE(oldArt->SetPictureData(LegacyPicture(false)));
    EXPECT_TRUE(oldArt->IsLegacyPicture());
    ovak::VPicture none;
    EXPECT_FALSE(oldArt->GetPicture(none));
    oldArt->SetDisplayFormat(1);
    ioDoc.AppendObject(2, oldArt);
    for (const ShapeSpec* spec : {&kLogo, &kFilePic}) {
        auto* library = Shape<LibraryImageObject>(*spec);
        // One object refers to library picture 12 by number and name. The other has the number -1
        // and a "file:" text in place of the name, which makes it a URL: the dump shows "url 1"
        // and the text alone as its reference.
        library->SetPictID(int16_t(spec == &kLogo ? 12 : -1));
        library->SetPictName(ovak::VString(spec == &kLogo ? "logo" : "file:Images/pic.png"));
        library->SetTransparent(true);
        library->SetDisplayFormat(2);
        library->SetMirror(1);
        ioDoc.AppendObject(2, library);
    }
    VLayoutWebView* web = Shape<VLayoutWebView>(kBrowser);
    web->fVariable = ovak::VString("vPage");
    web->fURLVariable = ovak::VString("vURL");
    // Given explicitly, since the bag stores the progress variable under its own key beside the
    // URL variable.
    web->fProgressVariable = ovak::VString("vPage_progress");
    web->fContextMenu = 1;
    web->fNumProc = 44;
    // Bits 2 and 47, the events WriteWebArea puts into the bag as text.
    web->fScriptFlags = (uint64_t(1) << 2) | (uint64_t(1) << 47);
    web->fEngine = 1;
    web->fMethodAccess = true;
    web->GetThemes().AllowEdition(472, true);
    ioDoc.AppendObject(2, web);
    VLayoutWrite* area = Shape<VLayoutWrite>(kDocArea);
    // The "<>" marks an interprocess variable. It is stored as kind 2 with the bare name in the
    // head chunk, and the dump shows the full name with "kind 2".
    area->SetVariableName(ovak::VString("<>vDoc"), 10);
    area->fDocument.zoom = 150;
    ioDoc.AppendObject(2, area);
}

// ---- Reading back

std::string Text(const ovak::VString& inText) { return inText.ToStdString(); }

// A drawing or font description by the keys the fixtures give.
std::string BagText(const ovak::VValueBag* inBag)
{
    // A missing bag gives "-", so that it can be told from a bag that has none of the four
    // settings, which gives an empty text. Only keys that are present are listed, in this fixed
    // order with the font's name last.
    if (inBag == nullptr)
        return "-";
    std::string out;
    for (const char* key : {"line_width", "corner_radius", "font_size", "font_face"}) {
        int32_t value = 0;
        if (inBag->GetLong(ovak::VValueBag::StKey(key), value))
            out += std::string(key) + '=' + std::to_string(value) + ';';
    }
    ovak::VString name;
    if (inBag->GetString(ovak::VValueBag::StKey("font_name"), name))
        out += "font_name=" + Text(name) + ';';
    return out;
}

// The header of the document being dumped.
const VIFFLayoutHeader* sDumpHeader = nullptr;

// A bag's bytes as the bag stream writes them.
Bytes BagBytes(const ovak::VValueBag& inBag)
{
    // The order is little-endian whatever the form's was, so bags read from either twin can be
    // compared byte by byte. A failure to write gives no bytes at all.
    ovak::VPtrStream stream;
    stream.SetLittleEndian();
    if (stream.OpenWriting() != ovak::VE_OK || inBag.WriteToStream(&stream) != ovak::VE_OK)
        return {};
    (void)stream.CloseWriting();
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    return Bytes(bytes, bytes + stream.GetDataSize());
}

// Whether a form's descriptions are the ones a form without any stores:
// read back, they stand for none.
bool IsStoredDefault(const ovak::VValueBag* inDrawing, const ovak::VValueBag* inFont)
{
    // Both bags must be there and both must match; a form that gives only one of them, or changes
    // one setting, has descriptions of its own. Comparing the stream's bytes covers the settings
    // without naming them.
    return inDrawing != nullptr && inFont != nullptr && BagBytes(*inDrawing) == BagBytes(*DefaultDrawingBag()) &&
           BagBytes(*inFont) == BagBytes(*DefaultFontBag());
}

// The descriptions an object was given, empty for none (or the form's).
std::string DescriptionsText(const LayoutObject* inObject)
{
    // A form built in memory has no descriptions, while the same form read back has the stored
    // defaults on its objects. Both have to dump alike, so two cases give an empty text: an object
    // without any, and one that shares the header's default bags.
    const VIFFDescriptions* d = VIFFDescriptionsOf(const_cast<LayoutObject*>(inObject));
    if (d == nullptr || (!d->drawing && !d->font && d->GetAttributes() == nullptr))
        return "";
    // An object that took the descriptions a form without any stores has
    // none of its own.
    if (sDumpHeader != nullptr && d->GetAttributes() == nullptr && d->drawing.Get() == sDumpHeader->drawing.Get() &&
        d->font.Get() == sDumpHeader->font.Get() && IsStoredDefault(d->drawing.Get(), d->font.Get()))
        return "";
    std::string out = " draw " + BagText(d->drawing.Get()) + " font " + BagText(d->font.Get());
    // The attributes are a handle, so both the handle and the pointer in it are tested before use.
    // The three list numbers and the enterable flag show as, for example, "satt 4/-1/7 enterable
    // 1".
    if (saisieatt** a = d->GetAttributes(); a != nullptr && *a != nullptr)
        out += " satt " + std::to_string((*a)->choiceList) + '/' + std::to_string((*a)->requiredList) + '/' +
               std::to_string((*a)->excludedList) + " enterable " + std::to_string(int((*a)->enterable));
    return out;
}

// Writes one line for each object, indented by two spaces per level, and calls itself for the
// members of a group. The parts before the common fields come from tests of the object's class
// that do not exclude one another: a library picture shows both its "library" and its "picture"
// part.
void DumpChain(std::ostream& ioOut, const LayoutObject* inFirst, int inDepth)
{
    for (const LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        ioOut << std::string(size_t(inDepth) * 2, ' ');
        // Chunks without a reader are listed by tag and size, such as "584f424a:7" for seven bytes
        // of "XOBJ". Their content is not shown, so two dumps are equal even when those bytes
        // differ in order. The common fields below are skipped for them.
        if (auto* kept = dynamic_cast<const VIFFKeptChunks*>(o)) {
            ioOut << "kept";
            for (const VIFFKeptChunk& c : kept->GetChunks())
                ioOut << ' ' << std::hex << c.id << std::dec << ':' << c.data.size();
            ioOut << DescriptionsText(o) << '\n';
            continue;
        }
        const Rect& r = o->GetBounds();
        if (auto* f = dynamic_cast<const FieldObject*>(o)) {
            // The events are written in hexadecimal and the stream is set back to decimal right
            // after; without that, the numbers that follow would come out in hexadecimal too.
            ioOut << "field [" << f->fTableNumber << ':' << f->fFieldNumber << " byte " << int(f->fStoredByte)
                  << " events " << std::hex << f->fScriptFlags << std::dec << " flags " << int(f->GetFlagsByte())
                  << " method " << f->fNumProc << " tip '"
                  << (f->fHelpTip ? Text(f->fHelpTip->GetName()) + '#' + std::to_string(f->fHelpTip->GetNumber()) : "")
                  << "' filter '" << Text(f->fEntryFilter) << "' default '" << Text(f->fDefaultValue)
                  << "' placeholder '" << Text(f->fPlaceHolder) << "' dialect " << f->fDialect << " spell "
                  << int(f->fSpellCheck) << " print " << int(f->fPrintFrameFixed) << " format "
                  << int(f->fFormat.bytes[0]) << " focusable text " << int(f->fFocusableText) << " angle "
                  << f->fTextAngle << "] ";
        }
        if (auto* v = dynamic_cast<const VarObject*>(o)) {
            std::string props;
            // Each custom byte is followed by a dot, so {1, 2, 3, 4, 5} shows as "1.2.3.4.5." and
            // not as one run of digits.
            for (uint8_t b : v->fCustomProps)
                props += std::to_string(int(b)) + '.';
            std::string values = Text(v->fDefaultValues);
            // Default values are separated by carriage returns. They become bars, which keeps the
            // object on one line of the dump: "one|two".
            std::replace(values.begin(), values.end(), '\r', '|');
            // The action as the object stores it.
            ovak::VString action;
            int32_t command = 0;
            v->GetStoredAction(action, command);
            ioOut << "var [" << Text(v->fVariable) << " sub " << v->fSubType << " kind " << v->GetObjectKind()
                  << " cmd " << command << " action " << (action.IsNull() ? "null" : Text(action)) << " type "
                  << int(v->fDataType) << " events " << std::hex << v->fScriptFlags << std::dec << " flags "
                  << int(v->GetFlagsByte()) << " method " << v->fNumProc << " tip '"
                  << (v->fHelpTip ? Text(v->fHelpTip->GetName()) + '#' + std::to_string(v->fHelpTip->GetNumber()) : "")
                  << "' filter '" << Text(v->fEntryFilter) << "' default '" << Text(v->fDefaultValue) << "' values '"
                  << values << "' props " << props << " placeholder '" << Text(v->fPlaceHolder) << "' shortcut '"
                  << Text(v->fShortcutText) << "' " << v->fShortcutKey << '/' << v->fShortcutModifiers << " splitter "
                  << int(v->fSplitterMode) << " three " << int(v->fThreeStates) << " memorize "
                  << int(v->fMemorizeValue) << " bars " << int(v->fVerticalScrollBar) << int(v->fHorizontalScrollBar)
                  << int(v->fNoScrollBars) << " transparent " << int(v->fTransparent) << " drag " << int(v->fAutoDrag)
                  << int(v->fAutoDrop) << " dialect " << v->fDialect << " angle " << v->fTextAngle << " format "
                  << int(v->fFormat.bytes[0]) << " mirror " << int(v->fMirrorPicture) << " bits " << int(v->fFlag515)
                  << int(v->fFlag516) << int(v->fFlag560) << int(v->fStyledText) << int(v->fContextMenu)
                  << int(v->fWordWrap) << int(v->fMultiline) << int(v->fFocusableText) << int(v->fStoreDefaultStyle)
                  << int(v->fShowSelection) << int(v->fModifiableByPicker) << ' ' << v->fChoice562 << "] ";
        }
        if (auto* library = dynamic_cast<const LibraryImageObject*>(o))
            ioOut << "library " << library->GetPictID() << " '" << Text(library->GetPictName()) << "' url "
                  << library->IsURL() << " ref '" << Text(library->GetReference()) << "' ";
        if (auto* image = dynamic_cast<const ImageObject*>(o)) {
            ovak::VPicture picture;
            // Whether the data can be read as a picture is kept apart from its size: legacy data
            // shows 20 bytes with "read 0". Kind and size are taken from the picture only after a
            // successful read.
            const bool read = image->GetPicture(picture);
            ioOut << "picture " << image->GetPictureData().size() << " bytes legacy " << image->IsLegacyPicture()
                  << " read " << read << " kind '" << (read ? Text(picture.GetKindText()) : "") << "' size "
                  << (read ? picture.GetDataSize() : 0) << " transparent " << image->IsTransparent() << " display "
                  << int(image->GetDisplayFormat()) << " mirror " << int(image->GetMirror()) << ' ';
        }
        if (auto* web = dynamic_cast<const VLayoutWebView*>(o))
            ioOut << "web [" << Text(web->fVariable) << ' ' << Text(web->fURLVariable) << ' '
                  << Text(web->fProgressVariable) << " engine " << web->fEngine << " access " << web->fMethodAccess
                  << " method " << web->fNumProc << " events " << std::hex << web->fScriptFlags << std::dec << " menu "
                  << int(web->fContextMenu) << "] ";
        if (auto* area = dynamic_cast<const VLayoutWrite*>(o)) {
            ioOut << "frame [" << Text(area->GetVarName()) << " kind " << int(area->GetVariableKind()) << " zoom "
                  << area->fDocument.zoom << "] ";
        }
        if (auto* grid = dynamic_cast<const MatrixObject*>(o))
            ioOut << "matrix " << grid->GetRows() << 'x' << grid->GetColumns() << ' ';
        if (auto* text = dynamic_cast<const TextObject*>(o))
            ioOut << "text '" << Text(text->GetText()) << "' rot " << text->GetRotation() << " transparent "
                  << text->IsTransparent() << ' ';
        ioOut << o->GetObjectType() << ' ' << Text(o->GetName()) << ' ' << r.top << ',' << r.left << ',' << r.bottom
              << ',' << r.right << " look " << o->GetLook() << " app " << o->GetAppearance() << " rs "
              << int(o->GetResizing()) << " layer " << o->GetLayer() << " row " << int(o->GetListRowVisibility())
              << " inv " << o->IsInvisible() << " user " << o->IsUserObject();
        // Listed in the stored order, so the dump of the frame ends in "theme 475 theme 470". The
        // cast is needed because the accessor is not const.
        for (int32_t theme : const_cast<LayoutObject*>(o)->GetThemes().GetEditableThemes())
            ioOut << " theme " << theme;
        ioOut << DescriptionsText(o) << '\n';
        if (o->GetFirst() != nullptr) {
            // Checked during the walk, so any test that dumps a form also checks that the first
            // member of each group points back to its group.
            EXPECT_EQ(o->GetFirst()->GetParent(), o);
            DumpChain(ioOut, o->GetFirst(), inDepth + 1);
        }
    }
}

// Two documents count as equal when these texts are. The expected strings in the tests quote parts
// of the lines, so renaming a label or adding a field here means changing those strings as well.
std::string Dump(const VIFFLayoutContent& inDoc)
{
    std::ostringstream out;
    const VIFFLayoutHeader& h = inDoc.GetHeader();
    // DescriptionsText compares an object's bags with those of this header, so it has to be set
    // before any chain is dumped. The pointer stays behind after the call and is replaced by the
    // next one.
    sDumpHeader = &h;
    out << "vers " << h.formatVersion << ' ' << h.editStamp << " print " << h.printResolutionH << ','
        << h.printResolutionV << ' ' << h.printablePage.top << ',' << h.printablePage.left << ','
        << h.printablePage.bottom << ',' << h.printablePage.right << '\n';
    out << "flag " << h.entryOrderByHand << ' ' << std::hex << h.events << std::dec << ' ' << h.minWidth << ','
        << h.maxWidth << ',' << h.minHeight << ',' << h.maxHeight << ',' << h.sizeX << ',' << h.sizeY << " compat "
        << h.sizeDynamicOff << h.constraintsOff << " fixed " << h.fixedWidth << h.fixedHeight << " anchor '"
        << Text(h.sizeAnchor) << "' title '" << Text(h.windowTitle) << "' look " << h.look << " inherited "
        << h.inheritedFormTable << " '" << Text(h.inheritedFormName) << "' extra " << int(h.extraByte) << " flags "
        << h.flagA << h.flagB << h.memorizeGeometry << ' ' << h.geometryStamp << '\n';
    out << "layers " << int(h.activeLayer);
    for (size_t i = 0; i < VIFFLayoutHeader::kLayers; ++i)
        out << ' ' << int(h.layerVisible[i]) << int(h.layerSelectable[i]) << '\'' << Text(h.layerNames[i]) << '\'';
    out << '\n';
    out << "names";
    for (int32_t n : inDoc.GetNameCounters())
        out << ' ' << n;
    out << '\n';
    // A form that stores the default descriptions prints the same line as a form without any.
    // Otherwise a built form and its packed copy would differ here.
    if (IsStoredDefault(h.drawing.Get(), h.font.Get()))
        out << "descriptions draw - font -\n";   // what a form without any stores
    else
        out << "descriptions draw " << BagText(h.drawing.Get()) << " font " << BagText(h.font.Get()) << '\n';
    for (const VIFFKeptChunk& c : inDoc.GetKeptChunks())
        out << "form kept " << std::hex << c.id << std::dec << ':' << c.data.size() << '\n';
    // The last page is included: a last page of 2 gives three page lines, also for pages without
    // objects.
    for (int16_t p = 0; p <= inDoc.GetLastPage(); ++p) {
        out << "page " << p << '\n';
        DumpChain(out, inDoc.GetFirstObject(p), 1);
    }
    return out.str();
}

// The chunk walker's lines without their data: depth, tag and size.
std::string WalkerOutline(const Bytes& inDoc, int* outStatus)
{
    // Writes the form to a file, runs the walker on it and reduces the answer to one line per
    // chunk. Data is left out because it differs between the byte orders, while depth, tag and
    // size do not. The program's own status goes back through the pointer.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "layout-content";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "form.iff").string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the program below opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(inDoc.data()), std::streamsize(inDoc.size()));
    std::string out;
    *outStatus = ietest::RunProgram({"/usr/bin/python3", OVAK_IFF_READER, "dump", path}, &out, dir.string());
    std::istringstream lines(out);
    std::string line, outline;
    std::getline(lines, line);   // the byte order
    while (std::getline(lines, line)) {
        // A line has the tag, the size and more; for a "FORM" the next word is its type and is
        // kept, for the other chunks it is dropped.
        std::istringstream words(line);
        std::string tag, size, rest;
        words >> tag >> size >> rest;
        const size_t indent = line.find_first_not_of(' ');
        outline += std::string(indent, ' ') + tag + ' ' + size + (tag == "FORM" ? ' ' + rest : "") + '\n';
    }
    return outline;
}

// Gives back the reader's result as it is, so that tests can expect either success or a certain
// refusal.
int32_t Read(const Bytes& inBytes, VIFFLayoutContent& outDoc)
{
    return outDoc.ReadLayout(inBytes.data(), inBytes.size());
}

TEST(LayoutContent, FixtureBuiltThroughTheModelPacksToTheIndependentBytesInBothOrders)
{
    VIFFLayoutContent built;
    BuildFixture(built);
    Bytes packed;
    ASSERT_EQ(built.PackFormat(packed), kIFFOkay);
    // The central check: two writers that share no code beyond the description bags agree on every
    // byte of the form. When it fails, the dumps and the walker's outline in the other tests help
    // to find the chunk.
    EXPECT_EQ(packed, TwinForm(false)) << "the packer's bytes differ from the independent writer's";

    VIFFLayoutContent little, big;
    ASSERT_EQ(Read(packed, little), kIFFOkay);
    // The big-endian twin is read directly, not converted first, so the byte order has to be
    // recognised from the form itself.
    ASSERT_EQ(Read(TwinForm(true), big), kIFFOkay);
    // Comparing dumps shows that reading loses nothing the dump lists; comparing bytes further
    // down shows the same for packing.
    EXPECT_EQ(Dump(little), Dump(built));
    EXPECT_EQ(Dump(big), Dump(built));
    EXPECT_NE(Dump(built).find("Badge\xc3\xa9"), std::string::npos);
    // Six spaces are three levels: a page's objects start at one, the members of the outer group
    // are at two and the dot in the inner group at three.
    EXPECT_NE(Dump(built).find("      2 Dot"), std::string::npos) << Dump(built);
    EXPECT_NE(Dump(built).find("text 'Prix \xe2\x82\xac \xd0\xb8' rot 90 transparent 0 5 Caption"), std::string::npos)
        << Dump(built);
    EXPECT_NE(Dump(built).find("text 'Options' rot 0 transparent 0 20 Box"), std::string::npos) << Dump(built);
    for (const char* line :
         {"picture 37 bytes legacy 0 read 1 kind 'image/png' size 11 transparent 1 display 3 mirror 1 10 Photo",
          "picture 0 bytes legacy 0 read 0 kind '' size 0 transparent 0 display 0 mirror 0 10 Blank 70,10,90,40 look 0 "
          "app 0 rs 0 layer 7 row 1 inv 1",
          "picture 20 bytes legacy 1 read 0 kind '' size 0 transparent 0 display 1 mirror 0 10 OldArt",
          "library 12 'logo' url 0 ref 'logo/12' picture 0 bytes",
          "library -1 'file:Images/pic.png' url 1 ref 'file:Images/pic.png' picture 0 bytes",
          "web [vPage vURL vPage_progress engine 1 access 1 method 44 events 800000000004 menu 1] 23 Browser "
          "240,10,400,300 look 0 app 3 rs 15 layer 6 row 0 inv 0 user 0 theme 472",
          "frame [<>vDoc kind 2 zoom 150] 25 Letter 410,10,500,300 look 7 app 1 rs 5 layer 3"})
        EXPECT_NE(Dump(built).find(line), std::string::npos) << line << '\n' << Dump(built);
    EXPECT_NE(Dump(built).find("matrix 4x3 19 Grid 400,10,480,310 look 6 app 2 rs 4 layer 5"), std::string::npos)
        << Dump(built);

    // Packing what was read must give the first bytes again, and the document that came from the
    // big-endian twin must give those same bytes, not its own order.
    Bytes again, fromBig;
    ASSERT_EQ(little.PackFormat(again), kIFFOkay);
    ASSERT_EQ(big.PackFormat(fromBig), kIFFOkay);
    EXPECT_EQ(again, packed);
    EXPECT_EQ(fromBig, packed);
}

// The fixture read in either byte order, edited and saved into a store,
// reopens to the same document and packs to the bytes saved; both orders
// save the same bytes.
TEST(LayoutContent, TheFixtureAndItsTwinAreEditedSavedAndReopenedAlike)
{
    constexpr uint32_t kFormType = ovak::FourCC("FO8Z");
    Bytes saved[2];
    // The loop variable is also the index into the saved bytes: 0 for the little-endian form and 1
    // for its twin.
    for (bool big : {false, true}) {
        formtest::MemoryStore store;
        // The store is keyed by resource type and number. The document is given the same number 7
        // below, as the saved bytes are looked up under it again.
        store.fBlocks[{kFormType, 7}] = TwinForm(big);
        VIFFLayoutContent doc;
        doc.SetFormID(7);
        ASSERT_EQ(Read((store.fBlocks[{kFormType, 7}]), doc), kIFFOkay) << big;
        LayoutObject* first = doc.GetFirstObject(1);
        ASSERT_NE(first, nullptr);
        Rect r = first->GetBounds();
        // The rectangle is moved down by 5 as a whole, so it keeps its height; for the rule, a
        // line with equal top and bottom, the two must stay equal.
        r.top = int16_t(r.top + 5);
        r.bottom = int16_t(r.bottom + 5);
        first->SetBounds(r);
        // Bounds set directly on an object do not go through an editing command here, so the
        // document is marked as changed by hand before it is saved.
        doc.SetDirty(true);
        ASSERT_TRUE(doc.Save(&store, nullptr)) << big;
        saved[big] = (store.fBlocks[{kFormType, 7}]);
        VIFFLayoutContent reopened;
        ASSERT_EQ(Read(saved[big], reopened), kIFFOkay) << big;
        // Compared with the edited document, not with the fixture, so the moved object is part of
        // what must come back.
        EXPECT_EQ(Dump(reopened), Dump(doc)) << big;
        Bytes again;
        ASSERT_EQ(reopened.PackFormat(again), kIFFOkay) << big;
        EXPECT_EQ(again, saved[big]) << big;
    }
    // Both twins were edited in the same way, so their saved forms must be equal: no trace of the
    // original byte order may remain.
    EXPECT_EQ(saved[0], saved[1]);
    int status = -1;
    (void)WalkerOutline(saved[0], &status);
    EXPECT_EQ(status, 0);
}

// The run-time records of a stored form, page by page in chain order: each
// record's type, name and rectangle, and what its kind adds.
std::string RuntimeDump(const Bytes& inForm)
{
    // Reads the form through the run-time reader, not through the editor's document. The holder
    // owns the handle that was read, and the records looked at below stay valid only as long as it
    // lives.
    binaryformtest::FormHolder holder{binaryformtest::Read(inForm)};
    if (holder.form == nullptr)
        return "no form";
    std::ostringstream out;
    const debut* header = ObjRecord<debut>(holder.form);
    // The header record gives the last page, which is included in the walk, so empty pages show up
    // as a bare line.
    for (int16_t page = 0; page <= header->lastPage; ++page) {
        out << "page " << page << '\n';
        for (obj** r : binaryformtest::Chain(holder.form, page)) {
            const obj& o = **r;
            out << "  " << int(o.type) << ' ' << Text(o.name) << ' ' << o.bounds.top << ',' << o.bounds.left << ','
                << o.bounds.bottom << ',' << o.bounds.right << " rs " << int(o.resizeFlags) << " row "
                << int(o.listRowVisibility) << " flags " << int(o.flags);
            // Adds the members that only one kind of record has, after casting to that record's
            // type. A cast is valid only for the type tested by its case, so a new kind needs a
            // case of its own; others print the common part alone.
            switch (o.type) {
                case kObjType_Rect:
                case kObjType_RoundRect:
                case kObjType_Oval:
                case kObjType_Line: {
                    const auto& shape = static_cast<const rectobj&>(o);
                    out << " direction " << int(shape.lineDirection) << " radius " << shape.cornerRadius << " line "
                        << shape.drawing.GetLineMode() << '/' << shape.drawing.GetLineWidth();
                    break;
                }
                case kObjType_Matrix: {
                    const auto& matrix = static_cast<const grillobj&>(o);
                    out << " cells " << matrix.rows << 'x' << matrix.columns;
                    break;
                }
                case kObjType_Text: {
                    const auto& text = static_cast<const texte&>(o);
                    out << " text '" << Text(text.text) << "' angle " << text.textAngle << " border "
                        << text.borderStyle;
                    break;
                }
                case kObjType_Group:
                    out << " title '" << Text(static_cast<const groupobj&>(o).title) << "'";
                    break;
                // Shows whether a picture was loaded and whether it is marked missing, but not its
                // address, which would change from run to run and spoil the comparison with the
                // golden file.
                case kObjType_Picture: {
                    const auto& picture = static_cast<const pict&>(o);
                    out << " picture " << (picture.picture != nullptr) << " missing " << picture.missing
                        << " transparent " << int(picture.pictFlag) << " display " << picture.displayMode << " mirror "
                        << int(picture.mirror);
                    break;
                }
                case kObjType_LibraryPicture: {
                    const auto& picture = static_cast<const pict&>(o);
                    out << " library picture " << picture.pictureNumber << " '" << Text(picture.pictureName)
                        << "' resolved " << (picture.picture != nullptr) << " transparent " << int(picture.pictFlag)
                        << " display " << picture.displayMode << " mirror " << int(picture.mirror);
                    break;
                }
                case kObjType_PluginArea: {
                    const auto& area = static_cast<const pcplugin&>(o);
                    ovak::VString url;
                    // The bag may be missing, in which case the URL stays empty and the rest of
                    // the line is still printed.
                    if (area.areaBag != nullptr)
                        (void)area.areaBag->GetString(ovak::VValueBag::StKey("url"), url);
                    out << " area " << Text(area.areaKind) << " source " << Text(area.dataSource) << " url "
                        << Text(url) << " method " << area.methodID << " menu " << int(area.contextMenu) << " border "
                        << area.borderStyle;
                    break;
                }
                case kObjType_StyledArea:
                    out << " source " << Text(static_cast<const writeobj&>(o).dataSource);
                    break;
                default:
                    break;
            }
            out << '\n';
        }
    }
    return out.str();
}

// The fixture's records at run time match the golden file in either byte
// order (OVAK_UPDATE_GOLDEN=1 writes it again).
TEST(LayoutContent, TheFixtureLoadsForRunTimeAsTheGoldenFileSays)
{
    const std::string golden = std::string(OVAK_TEST_DATA_DIR) + "/binary-form-fixture.txt";
    const std::string little = RuntimeDump(TwinForm(false)), big = RuntimeDump(TwinForm(true));
    // The two orders are compared with each other first, so a byte-order error shows as such even
    // when the golden file is out of date.
    EXPECT_EQ(big, little);
    // When updating, the file is written before it is read below, so the last comparison then
    // holds by itself; a real check needs a run without the variable.
    if (std::getenv("OVAK_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << little;
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in.good()) << golden;
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(little, expected.str());
}

TEST(LayoutContent, TheWalkerAcceptsThePackedFormAndItsTwinAlike)
{
    VIFFLayoutContent built;
    BuildFixture(built);
    Bytes packed;
    ASSERT_EQ(built.PackFormat(packed), kIFFOkay);
    int status = -1, twinStatus = -1;
    const std::string outline = WalkerOutline(packed, &status);
    const std::string twin = WalkerOutline(TwinForm(true), &twinStatus);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(twinStatus, 0);
    // Equal outlines mean that the twin has the same chunks at the same depths with the same
    // sizes; only the bytes inside may differ.
    EXPECT_EQ(outline, twin);
    // The form-level chunks in their order, each page's chunks, then its end.
    const std::vector<std::string> order = {"FORM", "Vers", "KhPr", "Layr", "Nam#", "draw", "font", "FLAG", "PAG#",
                                            "RECT", "Thm#", "TEXT", "GRPB", "PAGE", "LINE", "OVAL", "GRID", "GRUP",
                                            "FORM", "RRCT", "GRUP", "FORM", "RECT", "Thm#", "PAGE", "PICT", "PICT",
                                            "PICT", "SPIC", "SPIC", "WEBV", "WBVW", "Thm#", "WRIT", "WRIP", "PAGE"};
    std::istringstream lines(outline);
    std::string line;
    std::vector<std::string> tags;
    // Reduces the outline to its tags. Reading a word skips the indentation, so the nesting is
    // checked separately below.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        tags.push_back(tag);
    }
    EXPECT_EQ(tags, order) << outline;
    EXPECT_NE(outline.find("    FORM "), std::string::npos) << "the inner group nests two levels down";
}

TEST(LayoutContent, ChunksWithoutAReaderAreKeptInPlaceInThisMachinesOrderOnly)
{
    // An object of a kind without a reader here and a formula chunk after
    // it between two shapes, and an older form's default drawing at form
    // level.
    auto form = [](bool inBig) {
        // The form is built in both orders by the same code. The chunks "DRAW", "XOBJ" and "Calc"
        // get fixed contents, and their sizes of 4, 7 and 4 come back in the dump after the tag.
        Writer body{inBig, {}};
        body.Id("LAYO");
        Vers(body, 6, 0, 15);
        Writer drawing{inBig, {}};
        drawing.N(0x00010203, 4);
        // This capital "DRAW" is another chunk than the "draw" that holds a bag. It comes before
        // the page table, so it is kept with the form and not with an object.
        body.Chunk("DRAW", drawing);
        Writer pages{inBig, {}};
        pages.N(1, 2);
        body.Chunk("PAG#", pages);
        Writer end0{inBig, {}};
        end0.N(0, 2);
        body.Chunk("PAGE", end0);
        WriteShape(body, kFrame);
        Writer var{inBig, {}};
        for (int i = 0; i < 7; ++i)
            var.N(uint8_t(i), 1);   // odd: padded
        // Seven bytes are an odd size, so one pad byte follows in the form. The dump must still
        // say 7: the pad belongs to neither the size nor the kept data.
        body.Chunk("XOBJ", var);
        Writer calc{inBig, {}};
        calc.N(0x11223344u, 4);
        // Behind an object without a reader the formula chunk is kept together with it. The dump
        // shows both on one line, so they also move and pack together.
        body.Chunk("Calc", calc);
        WriteShape(body, kRule);
        Writer end1{inBig, {}};
        end1.N(1, 2);
        body.Chunk("PAGE", end1);
        Writer doc{inBig, {}};
        doc.Chunk("FORM", body);
        return doc.b;
    };
    VIFFLayoutContent doc;
    ASSERT_EQ(Read(form(false), doc), kIFFOkay);
    const std::string dump = Dump(doc);
    // The hexadecimal digits are the letters of the tags: 44524157 is "DRAW", 584f424a "XOBJ" and
    // 43616c63 "Calc".
    EXPECT_NE(dump.find("form kept 44524157:4"), std::string::npos) << dump;
    EXPECT_NE(dump.find("kept 584f424a:7 43616c63:4"), std::string::npos) << dump;
    Bytes packed;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent again;
    ASSERT_EQ(Read(packed, again), kIFFOkay);
    EXPECT_EQ(Dump(again), dump);
    int status = -1;
    (void)WalkerOutline(packed, &status);
    EXPECT_EQ(status, 0);

    // Read from the other byte order their bytes cannot be written back.
    VIFFLayoutContent foreign;
    ASSERT_EQ(Read(form(true), foreign), kIFFOkay);
    // The dumps agree since they show only tags and sizes of the kept chunks; that the bytes are
    // in the other order is what HasForeignChunks tells.
    EXPECT_EQ(Dump(foreign), dump);
    EXPECT_TRUE(foreign.HasForeignChunks());
    Bytes refused{1, 2, 3};
    // Nothing here knows where the numbers in these chunks lie, so they cannot be converted.
    // Packing refuses instead of mixing two byte orders, and it empties the caller's buffer, so
    // the three bytes put there before are gone.
    EXPECT_EQ(foreign.PackFormat(refused), kIFFClientError);
    EXPECT_TRUE(refused.empty());
}

// ---- Chunks of older forms

// A form of pages 0 and 1 with the given form-level chunks.
Bytes FormWith(bool inBig, const std::function<void(Writer&)>& inChunks)
{
    // The callback writes everything after the type "LAYO". Nothing is added by itself, neither a
    // version chunk nor a page table, so damaged and incomplete forms can be built with it.
    Writer body{inBig, {}};
    body.Id("LAYO");
    inChunks(body);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

// The whole data of a chunk that is one little-endian word, such as a page table or a page end. It
// suits only forms built with false as their byte order.
Writer Word(int inValue)
{
    Writer w{false, {}};
    w.N(uint16_t(int16_t(inValue)), 2);
    return w;
}

// The first n bytes of the full "FLAG" chunk.
Writer FlagCut(size_t inBytes)
{
    // The count must not exceed the full 67 bytes; a larger one would lengthen the chunk with
    // zeros instead of cutting it.
    Writer full = FullFLAG(false);
    full.b.resize(inBytes);
    return full;
}

TEST(LayoutContent, ShortFlagChunksOfOlderFormsGiveTheirDefaults)
{
    // The sizes of the full chunk's fields, in order: by hand 1, events 4,
    // sizes 12, level 1, fixed 2, anchor 6, title 9 (UTF-8 bytes), look 4,
    // table 2, name 5, length 4, events 8, then five bytes and the stamp.
    struct Case {
        size_t bytes;   // where the chunk ends
        const char* expected;
    };
    const Case cases[] = {
        {5, "flag 1 80000006 0,32767,0,32767,0,0 compat 00 fixed 00 anchor '' title '' look 0 inherited 0 '' extra 0 "
            "flags 000 0"},
        {5 + 12 + 3 + 6,
         "flag 1 80000006 100,800,50,600,300,-20 compat 11 fixed 10 anchor 'Frame' title '' look 0 inherited 0 '' "
         "extra 0 flags 000 0"},
        {5 + 12 + 3 + 6 + 9 + 4,
         "flag 1 80000006 100,800,50,600,300,-20 compat 11 fixed 10 anchor 'Frame' title 'Fen\xc3\xaatre' look -1 "
         "inherited 0 '' extra 0 flags 000 0"},
        {5 + 12 + 3 + 6 + 9 + 4 + 2 + 5 + 12 + 1,
         "flag 1 800000080000006 100,800,50,600,300,-20 compat 11 fixed 10 anchor 'Frame' title 'Fen\xc3\xaatre' look "
         "-1 inherited 3 'Base' extra 9 flags 000 0"},
        {5 + 12 + 3 + 6 + 9 + 4 + 2 + 5 + 12 + 4,
         "flag 1 800000080000006 100,800,50,600,300,-20 compat 11 fixed 10 anchor 'Frame' title 'Fen\xc3\xaatre' look "
         "-1 inherited 3 'Base' extra 9 flags 110 0"},
    };
    // The sums in the cases say after which field the chunk ends. At 26 bytes the anchor is the
    // last field, and the title is empty. At 59 the extra byte 9 is there but no flag; at 62 flags
    // A and B are there but not the memorize flag, hence "110". Without its 12 size bytes the form
    // gets 0 to 32767.
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(FormWith(false,
                                [&c](Writer& ioBody) {
                                    Vers(ioBody, 6, 0, 15);
                                    ioBody.Chunk("FLAG", FlagCut(c.bytes));
                                }),
                       doc),
                  kIFFOkay)
            << c.bytes;
        const std::string dump = Dump(doc);
        EXPECT_NE(dump.find(c.expected), std::string::npos) << c.bytes << "\n" << dump;
    }
}

TEST(LayoutContent, FlagFieldRulesOfOlderForms)
{
    // Compatibility level 0 makes the form of fixed size whatever it says.
    Writer levelZero = FlagCut(5 + 12 + 3 + 6);
    // Byte 17 is the level, after 5 bytes of order and events and 12 of sizes; the next two are
    // the fixed flags. They are set to 0, yet the form reads as fixed in both directions.
    levelZero.b[17] = 0;
    levelZero.b[18] = levelZero.b[19] = 0;
    // An inherited form table of 0 with the chunk ending after the extra
    // byte empties the name; a name of 40 characters keeps 31.
    const Writer full = FullFLAG(false);
    // The first 39 bytes of the full chunk, up to the look. The table, the name, the events and
    // the extra byte are then written anew.
    Writer longName{false, {full.b.begin(), full.b.begin() + 5 + 12 + 3 + 6 + 9 + 4}};
    longName.N(0, 2);
    PString(longName, std::string(40, 'n'));
    // The length is in bytes: 12 for three words. The first two make the events hexadecimal
    // 200000001, and the third must be stepped over, or the extra byte would be read as FF instead
    // of 5.
    longName.N(12, 4);   // an event length above 8: the extra word is skipped
    longName.N(0x1, 4);
    longName.N(0x2, 4);
    longName.N(0xFFFFFFFFu, 4);
    longName.N(5, 1);
    // The two chunks differ in one last byte. Whether anything follows the extra byte decides if
    // the name of a form with table 0 is kept.
    Writer longKept = longName;
    longKept.N(0, 1);   // the chunk goes on: the name stays

    struct Case {
        const char* label;
        Writer flag;
        std::string expected;
    };
    const Case cases[] = {
        {"level 0", levelZero, "compat 00 fixed 11"},
        {"name emptied", longName, "inherited 0 '' extra 5"},
        {"name cut", longKept, "inherited 0 '" + std::string(31, 'n') + "' extra 5"},
        {"event length 12", longKept, "flag 1 200000001 "},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(FormWith(false,
                                [&c](Writer& ioBody) {
                                    Vers(ioBody, 6, 0, 15);
                                    ioBody.Chunk("FLAG", c.flag);
                                }),
                       doc),
                  kIFFOkay)
            << c.label;
        EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
    }
}

TEST(LayoutContent, VersionChunksOfOlderForms)
{
    // A 2-byte "Vers" of format 5: no stamp, object names in UTF-8 but the
    // strings of "FLAG" in the Mac character set.
    auto form = [](int inVersion) {
        // The flag chunk ends after an anchor of one Mac byte and an empty title, and the badge's
        // name is in UTF-8. The two strings show separately which character set is used for which
        // kind of chunk.
        return FormWith(false, [inVersion](Writer& ioBody) {
            Writer vers{false, {}};
            vers.N(uint16_t(inVersion), 2);
            ioBody.Chunk("Vers", vers);
            const Writer full = FullFLAG(false);
            Writer flag{false, {full.b.begin(), full.b.begin() + 5 + 12 + 3}};
            PString(flag, "\x8e");   // e acute in the Mac character set
            flag.N(0, 1);
            ioBody.Chunk("FLAG", flag);
            Writer pages{false, {}};
            pages.N(1, 2);
            ioBody.Chunk("PAG#", pages);
            WriteShape(ioBody, kBadge);
        });
    };
    VIFFLayoutContent five;
    ASSERT_EQ(Read(form(5), five), kIFFOkay);
    EXPECT_NE(Dump(five).find("vers 5 0 "), std::string::npos) << Dump(five);
    EXPECT_NE(Dump(five).find("anchor '\xc3\xa9'"), std::string::npos) << Dump(five);
    EXPECT_NE(Dump(five).find("Badge\xc3\xa9 "), std::string::npos) << Dump(five);
    // Of another format the names are Mac characters too.
    VIFFLayoutContent four;
    ASSERT_EQ(Read(form(4), four), kIFFOkay);
    EXPECT_NE(Dump(four).find("Badge\xe2\x88\x9a\xc2\xa9 "), std::string::npos) << Dump(four);
    // And the editor drops event 59 of a form of format 4 or older.
    VIFFLayoutContent old;
    // The same full flag chunk gives 800000080000006 in a form of format 6. Here bit 59 is missing
    // from the result, and the low events are kept.
    ASSERT_EQ(Read(FormWith(false,
                            [](Writer& ioBody) {
                                Vers(ioBody, 4, 0, 15);
                                ioBody.Chunk("FLAG", FullFLAG(false));
                            }),
                   old),
              kIFFOkay);
    EXPECT_NE(Dump(old).find("flag 1 80000006 "), std::string::npos) << Dump(old);
}

TEST(LayoutContent, NameCountersTakeTheFirst108Bytes)
{
    VIFFLayoutContent doc;
    ASSERT_EQ(Read(FormWith(false,
                            [](Writer& ioBody) {
                                // 50 counters are 200 bytes, but the document has room for 27. The
                                // last one taken is number 26 with the value 27, and the other 92
                                // bytes must be skipped without harm to the counters.
                                Writer names{false, {}};
                                for (int i = 0; i < 50; ++i)
                                    names.N(uint32_t(i + 1), 4);
                                ioBody.Chunk("Nam#", names);
                            }),
                   doc),
              kIFFOkay);
    EXPECT_EQ(doc.GetNameCounters()[0], 1);
    EXPECT_EQ(doc.GetNameCounters()[26], 27);
    EXPECT_EQ(doc.GetLastPage(), 1) << "a form without a page table has pages 0 and 1";
}

TEST(LayoutContent, CompatibilityLevelsPackSoThatTheFormReadsBackAlike)
{
    // The level byte lies after the by-hand byte, the events and the sizes.
    constexpr size_t kLevelOffset = 5 + 12;
    // The first four are the header's switches before packing, then the level byte expected in the
    // packed chunk, then what the dump says after reading it back.
    struct Case {
        bool dynamicOff, constraintsOff, fixedWidth, fixedHeight;
        uint8_t level;
        const char* readBack;
    };
    const Case cases[] = {
        {true, true, false, false, 2, "compat 11 fixed 00"},
        {false, true, false, true, 1, "compat 01 fixed 01"},
        {false, false, true, true, 0, "compat 00 fixed 11"},
        // Level 0 would fix both sizes when the form is opened again.
        {false, false, false, true, 3, "compat 00 fixed 01"},
        {false, false, false, false, 3, "compat 00 fixed 00"},
        // Dynamic adjustment off alone has no level of its own.
        {true, false, false, false, 0, "compat 00 fixed 11"},
    };
    // A level can stand for both switches (2), for the constraints alone (1) or for neither (0 or
    // 3). Level 0 is used only when both sizes are fixed or when dynamic adjustment alone is off;
    // in the last case the form comes back as fixed and not as it was.
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        VIFFLayoutHeader& h = doc.GetHeader();
        h.sizeDynamicOff = c.dynamicOff;
        h.constraintsOff = c.constraintsOff;
        h.fixedWidth = c.fixedWidth;
        h.fixedHeight = c.fixedHeight;
        Bytes packed;
        ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
        // Tags are stored in the machine's order, so the search uses the bytes of the number and
        // not the letters. Behind the tag and the size, 8 bytes, the level lies at 17.
        uint8_t flag[4];   // the tag as this machine writes it
        const int32_t tag = IFF_MakeID("FLAG");
        std::memcpy(flag, &tag, 4);
        const auto at = std::search(packed.begin(), packed.end(), flag, flag + 4);
        ASSERT_NE(at, packed.end());
        EXPECT_EQ(at[8 + kLevelOffset], c.level) << c.readBack;
        VIFFLayoutContent back;
        ASSERT_EQ(Read(packed, back), kIFFOkay);
        EXPECT_NE(Dump(back).find(c.readBack), std::string::npos) << Dump(back);
    }
}

// A form of the given format and string flags holding one text chunk.
Bytes TextForm(int inVersion, uint16_t inFlags, const Writer& inText, const char (&inTag)[5] = "TEXT")
{
    // Without a page end the object belongs to page 0. The flags are passed through to the version
    // chunk, where the 8 decides how the text is read.
    return FormWith(false, [&](Writer& ioBody) {
        Vers(ioBody, inVersion, 0, inFlags);
        ioBody.Chunk("PAG#", Word(1));
        ioBody.Chunk(inTag, inText);
    });
}

// The data of a text chunk cut after its first n bytes (-1: whole).
Writer TextChunk(const TextSpec& inText, int inBytes = -1, int inOpaque = 0)
{
    // Takes the finished chunk of WriteText and strips its 8 bytes of tag and size, so the data
    // can be changed or cut before it is wrapped again.
    Writer chain{false, {}};
    WriteText(chain, inText);
    Writer data{false, {chain.b.begin() + 8, chain.b.end()}};
    // The size is read from its two low bytes, which is enough for the short texts here. It leaves
    // out the pad byte that follows data of odd length.
    data.b.resize(size_t(chain.b[4]) | size_t(chain.b[5]) << 8);   // drop the pad
    // Byte 16 is the opaque flag: 8 bytes of bounds and eight of pattern come before it.
    data.b[16] = uint8_t(inOpaque);
    if (inBytes >= 0)
        data.b.resize(size_t(inBytes));
    return data;
}

TEST(LayoutContent, TextChunksOfOlderFormsAndTheirLimits)
{
    // Unnamed objects take their type's name from the application's strings.
    ApplicationStrings strings;
    // The text ends in the Mac byte for e acute and is 4 bytes long, so the chunk can be cut after
    // 8 + 9 + 4 + 4 = 25 bytes. The look 3 is one that the reader must replace.
    const TextSpec plain{"TEXT", 1, 2, 3, 4, "Caf\x8e", "Label", 3, 2, 1, 5, 270};
    const int textEnd = 8 + 9 + 4 + 4;   // bounds, legacy bytes, length, text
    struct Case {
        const char* label;
        Bytes form;
        const char* expected;
    };
    const Case cases[] = {
        // Without flag 8 the text is in the Mac character set; a chunk that
        // ends after the text leaves the rest at its defaults, and the
        // object without a name takes the default one of its type: the
        // type's name and the number of the counter of texts.
        {"cut after the text", TextForm(6, 1, TextChunk(plain, textEnd)),
         "text 'Caf\xc3\xa9' rot 0 transparent 0 5 Text1 1,2,3,4 look 0 app 0 rs 0 layer 0"},
        // Any look but 0 and 7 becomes the screen look.
        {"whole", TextForm(6, 1, TextChunk(plain)),
         "text 'Caf\xc3\xa9' rot 270 transparent 0 5 Label 1,2,3,4 look 6 app 2 rs 1 layer 5"},
        // In forms of format 3 and older the opaque flag gives the fill.
        {"format 3, not opaque", TextForm(3, 0, TextChunk(plain, textEnd, 0)), "transparent 1 "},
        {"format 3, opaque", TextForm(3, 0, TextChunk(plain, textEnd, 1)), "transparent 0 "},
        {"format 4, not opaque", TextForm(4, 0, TextChunk(plain, textEnd, 0)), "transparent 0 "},
        {"a group box", TextForm(6, 1, TextChunk(plain), "GRPB"), "rot 270 transparent 0 20 Label"},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(c.form, doc), kIFFOkay) << c.label;
        EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
    }

    // A text length the chunk cannot hold, or a negative one, is refused
    // before anything is allocated for it.
    for (uint32_t length : {0x7FFFFFF0u, 4u + 1u, 0xFFFFFFFFu}) {
        // The chunk ends right after its 4 bytes of text. A length of 5 is thus one too many, the
        // smallest error possible, while FFFFFFFF would be -1 as a signed number and would pass a
        // test that looks only for values too large.
        Writer chunk = TextChunk(plain, textEnd);
        chunk.b[17] = uint8_t(length);
        chunk.b[18] = uint8_t(length >> 8);
        chunk.b[19] = uint8_t(length >> 16);
        chunk.b[20] = uint8_t(length >> 24);
        VIFFLayoutContent doc;
        EXPECT_EQ(Read(TextForm(6, 1, chunk), doc), kIFFShortChunk) << length;
    }
}

TEST(LayoutContent, StoredLooksOfObjectsBecomeNoneScreenOrPrinting)
{
    // Only the low 16 bits count; looks 6 and 7 stay, any other but 0 is 6.
    const std::pair<int, int> cases[] = {{0, 0}, {6, 6}, {7, 7}, {3, 6}, {0x00010007, 7}, {0x00010000, 0}, {-1, 6}};
    // With 00010007 the low half is 7 and stays, with 00010000 it is 0, and -1 has a low half of
    // FFFF, which is neither 0, 6 nor 7 and therefore becomes 6.
    for (const auto& [stored, look] : cases) {
        ShapeSpec shape = kDot;
        shape.look = stored;
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(FormWith(false,
                                [&shape](Writer& ioBody) {
                                    // A page table is enough for an object: without any page end
                                    // it belongs to page 0.
                                    ioBody.Chunk("PAG#", Word(1));
                                    WriteShape(ioBody, shape);
                                }),
                       doc),
                  kIFFOkay);
        ASSERT_NE(doc.GetFirstObject(0), nullptr);
        EXPECT_EQ(doc.GetFirstObject(0)->GetLook(), look) << stored;
    }
}

// A form of pages 0 and 1 whose page 0 holds one field chunk.
Bytes FieldForm(bool inBig, const Writer& inField)
{
    // The chunk may be cut or damaged before it is passed in; it has to be in the same byte order
    // as the form.
    return FormWith(inBig, [&](Writer& ioBody) {
        Vers(ioBody, 6, 0, 15);
        Writer pages{inBig, {}};
        pages.N(1, 2);
        ioBody.Chunk("PAG#", pages);
        ioBody.Chunk("FILD", inField);
    });
}

TEST(LayoutContent, FieldObjectsReadAlikeInBothOrdersAndPackBackWhole)
{
    VIFFLayoutContent little, big;
    ASSERT_EQ(Read(FieldForm(false, binaryformtest::FieldChunk(false, 77, "idField", 2, 5)), little), kIFFOkay);
    ASSERT_EQ(Read(FieldForm(true, binaryformtest::FieldChunk(true, 77, "idField", 2, 5)), big), kIFFOkay);
    const std::string dump = Dump(little);
    EXPECT_EQ(Dump(big), dump);
    // The events are hexadecimal, so 12 means bits 1 and 4. The tip is given by name and has the
    // number -1, and the filter, placeholder and method come from the helper that builds the
    // chunk.
    EXPECT_NE(dump.find("field [2:5 byte 0 events 12 flags 5 method 77 tip 'Tip#-1' filter '&9' default '' "
                        "placeholder 'id' dialect 0 spell 1 print 1 format 0 focusable text 1 angle 0] "
                        "1 idField 200,10,220,150 look 0 app 3"),
              std::string::npos)
        << dump;
    Bytes packed, again;
    // The first packed form need not equal the chunk that was read, since older fields are dropped
    // or rewritten. From then on it must be stable: reading and packing again gives the same
    // bytes.
    ASSERT_EQ(little.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent back;
    ASSERT_EQ(Read(packed, back), kIFFOkay);
    EXPECT_EQ(Dump(back), dump);
    ASSERT_EQ(back.PackFormat(again), kIFFOkay);
    EXPECT_EQ(again, packed);
    int status = -1;
    (void)WalkerOutline(packed, &status);
    EXPECT_EQ(status, 0);
}

TEST(LayoutContent, FieldChunksOfOlderFormsAndTheirLimits)
{
    const Writer full = binaryformtest::FieldChunk(false);
    // The head: 16 bytes and an empty format with its pad, then the numbers.
    constexpr size_t kNumbersEnd = 16 + 2 + 6;
    // Says at which byte the chunk ends and which selector is patched into it. The fields behind
    // the cut are the ones that must come out with their defaults.
    struct Case {
        const char* label;
        size_t cut;
        int selector;
        const char* expected;
    };
    const Case cases[] = {
        // Without a stored event set a field takes the default events of
        // its selector, and no look.
        {"numbers only, selector 0", kNumbersEnd, 0, "events 9801fa flags 3 method 0 tip ''"},
        {"numbers only, selector 1", kNumbersEnd, 1, "events 9801f0 "},
        // The low half of the events alone.
        {"up to the low events", kNumbersEnd + 6 + 8 + 4, 0, "events 2 flags 3 method 0"},
        // A chunk that ends before the method keeps the rest at defaults.
        {"up to the event set", kNumbersEnd + 6 + 8 + 4 + 3 + 4 + 1 + 4 + 2 + 12 + 6, 0,
         "events 12 flags 5 method 0 tip '' filter '' default '' placeholder '' dialect 0"},
    };
    for (const Case& c : cases) {
        Writer cut{false, {full.b.begin(), full.b.begin() + std::ptrdiff_t(c.cut)}};
        // The selector is the third of the three words after the empty format: 16 + 2 + 4 gives
        // byte 22. One byte is enough for the values 0 and 1.
        cut.b[16 + 2 + 4] = uint8_t(c.selector);
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(FieldForm(false, cut), doc), kIFFOkay) << c.label;
        EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
    }

    // Counts and lengths the chunk cannot hold are refused.
    const size_t tipAt = kNumbersEnd + 6 + 8 + 4 + 3 + 4 + 1 + 4 + 2 + 12 + 6 + 4 + 5;
    // A damage overwrites a few bytes at an offset of an otherwise complete chunk, so that nothing
    // but this one count or length is wrong.
    struct Damage {
        const char* label;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // The sum puts the tip at byte 83. Two bytes are its number, so its count lies at 85, where
    // 7FFF characters are claimed. After the count, three characters of 2 bytes and three more
    // bytes the filter's length lies at 96.
    const Damage damages[] = {
        {"a tip count past the chunk", tipAt + 2, {0xFF, 0x7F}},
        {"a filter length past the chunk", tipAt + 2 + 2 + 6 + 3, {0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Damage& d : damages) {
        Writer bad = full;
        std::copy(d.bytes.begin(), d.bytes.end(), bad.b.begin() + std::ptrdiff_t(d.at));
        VIFFLayoutContent doc;
        EXPECT_EQ(Read(FieldForm(false, bad), doc), kIFFShortChunk) << d.label;
    }
    // Twelve bytes end inside the fixed head of 16. That part has no defaults, so the chunk is
    // refused and not filled up.
    Writer head{false, {full.b.begin(), full.b.begin() + 12}};
    VIFFLayoutContent doc;
    EXPECT_EQ(Read(FieldForm(false, head), doc), kIFFShortChunk);
}

// A current chunk whose help-tip slot is empty keeps the tip of its old tip
// number, in the document as in the running form: both read the chunk
// through the same reader.
TEST(LayoutContent, FieldKeepsItsOldTipWhenTheChunkGivesNoneAlike)
{
    Writer field = binaryformtest::FieldChunk(false);
    // Both offsets follow from the field sizes summed up in the test above: 24 bytes up to the
    // numbers, 21 more to the old tip number and 38 from there to the tip slot.
    constexpr size_t kOldTipAt = 45, kTipAt = 83;
    field.b[kOldTipAt] = 9;
    // The slot says "no tip": its number 0, without the named tip's text.
    field.b[kTipAt] = field.b[kTipAt + 1] = 0;
    // Takes out 8 bytes: the 2 of the count and the 6 of the three characters of "Tip". A tip
    // number of 0 has no text behind it, so left in place they would be read as the fields that
    // follow.
    field.b.erase(field.b.begin() + std::ptrdiff_t(kTipAt + 2), field.b.begin() + std::ptrdiff_t(kTipAt + 10));
    const Bytes form = FieldForm(false, field);
    VIFFLayoutContent doc;
    ASSERT_EQ(Read(form, doc), kIFFOkay);
    auto* object = dynamic_cast<FieldObject*>(doc.GetFirstObject(0));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->fHelpTip);
    EXPECT_EQ(object->fHelpTip->GetNumber(), 9);
    EXPECT_EQ(object->fPlaceHolder.ToStdString(), "id");   // the rest of the chunk still reads in step
    // The same bytes go through the run-time reader. Its record must show tip 9 and the same
    // placeholder, so that the editor and the running form agree.
    binaryformtest::FormHolder holder;
    holder.form = binaryformtest::Read(form);
    ASSERT_NE(holder.form, nullptr);
    const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 0);
    ASSERT_EQ(chain.size(), 1u);
    // The chain holds the one field, so its first record may be taken as a field record.
    const lienobj& record = *ObjRecord<lienobj>(chain[0]);
    ASSERT_TRUE(record.tooltip);
    EXPECT_EQ(record.tooltip->GetNumber(), 9);
    EXPECT_EQ(record.placeholder.ToStdString(), "id");
}

// ---- Damaged and hostile forms

Writer ShapeChunk(const ShapeSpec& inShape)
{
    Writer chain{false, {}};
    WriteShape(chain, inShape);
    Writer data{false, {chain.b.begin() + 8, chain.b.end()}};
    if (data.b.size() & 1)
        data.b.pop_back();
    return data;
}

// Groups nested inDepth deep, each holding the next.
void Nested(Writer& ioChain, int inDepth)
{
    // Ends at depth 0 with the dot, so Nested(chain, 2) writes a group that holds a group that
    // holds the dot. The chain gets exactly one object at each level.
    if (inDepth == 0) {
        WriteShape(ioChain, kDot);
        return;
    }
    WriteGroup(ioChain, kOuter, [inDepth](Writer& ioMembers) { Nested(ioMembers, inDepth - 1); });
}

TEST(LayoutContent, DamagedFormsAreRefusedAndTheDocumentIsKept)
{
    struct Case {
        // The bytes are made by a function, so each damaged form is built when its case runs, and
        // the result expected tells the kinds of refusal apart: no chunk file, a broken structure,
        // chunks in the wrong place, or data that ends too early.
        const char* label;
        std::function<Bytes()> bytes;
        int32_t expected;
    };
    const Case cases[] = {
        {"not a chunk file", [] { return Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 0}; }, kIFFNotIFF},
        {"another kind of form",
         [] {
             // The chunks are intact, but the type inside the outer form is not "LAYO", which is
             // checked before anything is read.
             Writer body{false, {}};
             body.Id("LBOX");
             Writer doc{false, {}};
             doc.Chunk("FORM", body);
             return doc.b;
         },
         kIFFBadForm},
        {"cut in a chunk",
         [] {
             Bytes b = TwinForm(false);
             b.resize(b.size() - 40);
             return b;
         },
         kIFFBadIFF},
        {"a size larger than the form",
         [] {
             Bytes b = FormWith(false, [](Writer& ioBody) { Vers(ioBody, 6, 0, 15); });
             // The outer tag, its size, the type and the tag of "Vers" take 4 bytes each, so its
             // size starts at 16. The low byte becomes 7F, or 127, while only 8 bytes of data
             // follow.
             b[16] = 0x7F;   // the size of "Vers"
             return b;
         },
         kIFFBadIFF},
        {"a short page table",
         [] { return FormWith(false, [](Writer& ioBody) {
                  // The table is a word, and one byte cannot hold it.
                  ioBody.Chunk("PAG#", Writer{false, {1}});
              }); },
         kIFFShortChunk},
        {"a short print chunk", [] { return FormWith(false, [](Writer& ioBody) { ioBody.Chunk("KhPr", Word(72)); }); },
         kIFFShortChunk},
        {"a page end before the page table",
         [] { return FormWith(false, [](Writer& ioBody) { ioBody.Chunk("PAGE", Word(0)); }); }, kIFFBadForm},
        {"two page tables",
         [] {
             return FormWith(false, [](Writer& ioBody) {
                 ioBody.Chunk("PAG#", Word(1));
                 ioBody.Chunk("PAG#", Word(1));
             });
         },
         kIFFBadForm},
        {"a negative page count",
         [] { return FormWith(false, [](Writer& ioBody) { ioBody.Chunk("PAG#", Word(-1)); }); }, kIFFBadForm},
        {"too many pages", [] { return FormWith(false, [](Writer& ioBody) { ioBody.Chunk("PAG#", Word(1001)); }); },
         kIFFBadForm},
        {"an object before the page table",
         [] { return FormWith(false, [](Writer& ioBody) { WriteShape(ioBody, kFrame); }); }, kIFFBadForm},
        {"a page end inside a group",
         [] {
             return FormWith(false, [](Writer& ioBody) {
                 ioBody.Chunk("PAG#", Word(1));
                 WriteGroup(ioBody, kOuter, [](Writer& ioMembers) { ioMembers.Chunk("PAGE", Word(0)); });
             });
         },
         kIFFBadForm},
        {"a shape cut in its bounds",
         [] {
             return FormWith(false, [](Writer& ioBody) {
                 ioBody.Chunk("PAG#", Word(1));
                 Writer shape = ShapeChunk(kFrame);
                 // The bounds need 8 bytes. Six end inside the third of the four words, and half a
                 // rectangle is refused.
                 shape.b.resize(6);
                 ioBody.Chunk("RECT", shape);
             });
         },
         kIFFShortChunk},
        {"a name longer than its chunk",
         [] {
             return FormWith(false, [](Writer& ioBody) {
                 ioBody.Chunk("PAG#", Word(1));
                 Writer shape = ShapeChunk(kFrame);
                 shape.b.resize(8 + 3);   // the name says 5 bytes, 2 follow
                 ioBody.Chunk("RECT", shape);
             });
         },
         kIFFShortChunk},
        {"an event length the chunk cannot hold",
         [] {
             return FormWith(false, [](Writer& ioBody) {
                 Writer flag = FlagCut(5 + 12 + 3 + 6 + 9 + 4 + 2 + 5);
                 // The cut ends after the inherited form's name, so this word is taken for the
                 // length of the event set. The claim is far beyond the chunk, and a skip past its
                 // end counts as a broken file, not as a short chunk.
                 flag.N(0x7FFFFFF0u, 4);
                 ioBody.Chunk("FLAG", flag);
             });
         },
         kIFFBadIFF},
        {"groups nested 33 deep",
         [] {
             return FormWith(false, [](Writer& ioBody) {
                 ioBody.Chunk("PAG#", Word(1));
                 // One level more than the 32 that the next test reads successfully; the limit
                 // keeps a form from driving the reader's recursion as deep as it likes.
                 Nested(ioBody, 33);
             });
         },
         kIFFClientError},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        // The document is filled before the damaged form is read. An empty one could not show that
        // a refused read leaves the objects, pages and header as they were, even when the damage
        // comes late in the form.
        BuildFixture(doc);
        const std::string before = Dump(doc);
        const Bytes bytes = c.bytes();
        EXPECT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), c.expected) << c.label;
        EXPECT_EQ(Dump(doc), before) << c.label << ": the document changed";
    }
}

TEST(LayoutContent, PagesBeyondTheTableAndEmptyGroupsLeaveNothing)
{
    VIFFLayoutContent doc;
    ASSERT_EQ(Read(FormWith(false,
                            [](Writer& ioBody) {
                                // The rule and the badge come after the end of page 1 and are read
                                // without error, but the document has no page to put them on.
                                // Frame and the empty group belong to page 1, since the end of
                                // page 0 stands before them.
                                ioBody.Chunk("PAG#", Word(0));   // pages 0 and 1 all the same
                                ioBody.Chunk("PAGE", Word(0));
                                WriteShape(ioBody, kFrame);
                                WriteGroup(ioBody, kOuter, [](Writer&) {});
                                ioBody.Chunk("PAGE", Word(1));
                                WriteShape(ioBody, kRule);   // page 2: beyond the table
                                ioBody.Chunk("PAGE", Word(2));
                                WriteShape(ioBody, kBadge);
                            }),
                   doc),
              kIFFOkay);
    EXPECT_EQ(doc.GetLastPage(), 1);
    EXPECT_EQ(doc.GetFirstObject(0), nullptr);
    ASSERT_NE(doc.GetFirstObject(1), nullptr);
    EXPECT_EQ(doc.GetFirstObject(1)->GetName(), ovak::VString("Frame"));
    EXPECT_EQ(doc.GetFirstObject(1)->GetNextObject(), nullptr) << "the empty group leaves the chain";

    // 32 levels of groups are read.
    VIFFLayoutContent deep;
    ASSERT_EQ(Read(FormWith(false,
                            [](Writer& ioBody) {
                                ioBody.Chunk("PAG#", Word(1));
                                Nested(ioBody, 32);
                            }),
                   deep),
              kIFFOkay);
    int depth = 0;
    const LayoutObject* o = deep.GetFirstObject(0);
    // Goes down through the first member of each group and counts the steps. It ends at the dot,
    // the one object without members.
    while (o != nullptr && o->GetFirst() != nullptr) {
        o = o->GetFirst();
        ++depth;
    }
    EXPECT_EQ(depth, 32);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetName(), ovak::VString("Dot"));
}

}   // namespace

// ---- Variable objects

namespace {

// A variable object of each subtype 0 to 32 (5 is stored as 26), with a
// formula, default values or custom properties, tips by number and by name,
// events past bit 31, shortcuts and actions.
VarObject* Variable(int inSubtype)
{
    // Gives an object that differs by subtype in as many settings as possible, so that a setting
    // lost or taken from a neighbour shows in the dump. The values are rules on the subtype, not a
    // table, and the texts expected in the tests are worked out from them.
    auto* v = new VarObject();
    // The objects lie 22 apart and are 20 high, so they do not overlap; subtype 32 starts at 714.
    const int16_t top = int16_t(10 + inSubtype * 22);
    v->SetBounds(Rect{top, 10, int16_t(top + 20), 210});
    // A scroll area named so stays one when read.
    v->SetName(ovak::VString(("var" + std::to_string(inSubtype) + (inSubtype == 6 ? "sa#" : "")).c_str()));
    // Looks 6 and 7 are used because they come back unchanged; any other look but 0 would be read
    // as 6 and make the dumps differ.
    v->SetLook(int16_t(inSubtype % 2 == 0 ? 6 : 7));
    v->SetAppearance(int16_t(inSubtype % 4));
    v->SetLayer(inSubtype % 3);
    v->fSubType = inSubtype;
    v->fVariable = ovak::VString(("vValue" + std::to_string(inSubtype)).c_str());
    // Every third subtype gets an expression in place of a plain name, such as "vValue3+1", which
    // has to come back whole.
    if (inSubtype % 3 == 0)
        v->fVariable = ovak::VString(("vValue" + std::to_string(inSubtype) + "+1").c_str());
    v->fDataType = uint8_t(inSubtype % 13);
    // Bits 33 and 63 need the high half of the event set. With the subtype in the low bits,
    // subtype 1 shows as 8000000200000001.
    v->fScriptFlags = (uint64_t(1) << 33) | (uint64_t(1) << 63) | uint64_t(inSubtype);
    v->fNumProc = 1000 + inSubtype;
    // Even subtypes have a tip by number, 40 for subtype 0, and odd ones a tip by name, whose
    // number shows as -1.
    v->fHelpTip = ovak::AdoptRef(inSubtype % 2 == 0 ? ovak::VTipRef::CreateOldTipRef(40 + inSubtype)
                                                    : ovak::VTipRef::CreateNamedTipRef(ovak::VString("Aide \xc3\xa9")));
    // Custom properties and default values exclude each other here: subtype 11 has the five bytes,
    // and subtypes such as 1, 9 and 13 have the three lines of text.
    if (inSubtype == 11)
        v->fCustomProps = {1, 2, 3, 4, 5};
    else if (inSubtype % 4 == 1)
        v->fDefaultValues = ovak::VString("one\rtwo\r\xc3\xa9t\xc3\xa9");
    if (inSubtype == 2 || inSubtype == 18)
        v->fAction = ovak::VString(inSubtype == 2 ? "accept" : "cancel");
    // The button of subtype 2 has both an action and a shortcut, so the dump can show "shortcut
    // 'K' 75/3" beside its command.
    if (inSubtype == 2) {
        v->fShortcutText = ovak::VString("K");
        v->fShortcutKey = 75;
        v->fShortcutModifiers = 3;
    }
    v->fEntryFilter = ovak::VString(inSubtype == 0 ? "&9" : "");
    v->fDefaultValue = ovak::VString(inSubtype == 0 ? "12" : "");
    v->fPlaceHolder = ovak::VString(inSubtype == 0 ? "montant" : "");
    v->fTextAngle = int16_t(inSubtype == 1 ? 90 : 0);
    v->fThreeStates = inSubtype == 4 ? 1 : 0;
    v->fSplitterMode = inSubtype == 29 ? 2 : 0;
    v->fMemorizeValue = inSubtype == 7 ? 1 : 0;
    v->fVerticalScrollBar = inSubtype == 23 ? 1 : 0;
    v->fDialect = inSubtype == 0 ? 0x40C : 0;
    v->fChoice562 = int16_t(inSubtype % 3);
    v->fFlag515 = 1;
    v->fStyledText = inSubtype == 0 ? 1 : 0;
    if (inSubtype == 25)
        VStringToDisplayFormat(ovak::VString("###,##0.00"), v->fFormat);
    // 3D buttons keep the thirteen fields of their settings.
    if (inSubtype >= 18 && inSubtype <= 20)
        VStringToDisplayFormat(ovak::VString("Go;0;0;0;0;0;1;0;0;0;0;0;0"), v->fFormat);
    return v;
}

// A document of two pages holding every subtype, split between them.
void BuildVariables(VIFFLayoutContent& ioDoc)
{
    // Subtypes below 16 go to page 0 and the others to page 1. Subtype 5 is left out because it
    // comes back as 26, so the dump after reading could not equal the one before.
    for (int subtype = 0; subtype <= 32; ++subtype)
        if (subtype != 5)
            ioDoc.AppendObject(subtype < 16 ? 0 : 1, Variable(subtype));
}

// The "DfSt" data of a text written by a stream of that byte order.
Writer DefaultValuesData(bool inBig, const std::u16string& inText)
{
    // A count of characters and then 2 bytes for each, so "red\rgreen" takes 4 + 18 bytes.
    Writer w{inBig, {}};
    w.N(uint32_t(inText.size()), 4);
    for (char16_t c : inText)
        w.N(uint16_t(c), 2);
    return w;
}

// The "Calc" data of a formula in either byte order.
Writer FormulaData(bool inBig, const char* inText)
{
    // Turns the text into tokens and writes them with the same function the product uses, then
    // keeps the bytes as chunk data. A text that gives no formula leaves the chunk empty.
    calcrec** formula = wTokenize(nullptr, ovak::VString(inText), nullptr, false, false);
    Writer w{inBig, {}};
    if (formula == nullptr)
        return w;
    ovak::VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    // The stream swaps only when the wanted order is not the machine's. That way the same test
    // gives both orders on either kind of machine.
    stream.SetNeedSwap(inBig != (std::endian::native == std::endian::big));
    EXPECT_EQ(wWriteCalcToStream(&stream, formula), ovak::VE_OK);
    (void)stream.CloseWriting();
    DisposeFormula(formula);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    // The stream starts with a 4-byte size of its own. The chunk already has one, so those bytes
    // are left out and the tokens begin the data.
    w.b.assign(bytes + 4, bytes + stream.GetDataSize());   // without its size
    return w;
}

// A form of pages 0 and 1 whose page 0 holds the chunks given.
Bytes ChainForm(bool inBig, const std::function<void(Writer&)>& inChain)
{
    // Used for tests about objects: version 6 with UTF-8 texts, pages 0 and 1, and no page end, so
    // the chunks given belong to page 0.
    return FormWith(inBig, [&](Writer& ioBody) {
        Vers(ioBody, 6, 0, 15);
        Writer pages{inBig, {}};
        pages.N(1, 2);
        ioBody.Chunk("PAG#", pages);
        inChain(ioBody);
    });
}

// The data of the first chunk of that tag in a stored form of this
// machine's order (a little-endian form stores its tags reversed).
Bytes FirstChunk(const Bytes& inForm, const char (&inTag)[5])
{
    // Looks through the bytes for the tag and does not walk the chunks, so the same four bytes
    // must not occur earlier inside other data. On a little-endian machine "VAR " is searched as "
    // RAV". A tag that is not found gives no bytes, which tests use to show that a chunk is
    // absent.
    char tag[4] = {inTag[0], inTag[1], inTag[2], inTag[3]};
    if (std::endian::native == std::endian::little)
        std::reverse(tag, tag + 4);
    for (size_t at = 0; at + 8 <= inForm.size(); ++at) {
        if (std::memcmp(inForm.data() + at, tag, 4) != 0)
            continue;
        uint32_t size = 0;
        // The size counts the data without its pad byte, so a chunk of odd length comes back in
        // its true length.
        std::memcpy(&size, inForm.data() + at + 4, 4);
        return Bytes(inForm.begin() + std::ptrdiff_t(at + 8), inForm.begin() + std::ptrdiff_t(at + 8 + size));
    }
    return {};
}

}   // namespace

TEST(LayoutContent, VariablesOfEverySubtypePackReadAndPackAgainToTheSameBytes)
{
    // Forms can be packed with either kind of formula tokens. Everything below has to hold for
    // both, from the same dump to the same bytes when packed again.
    for (bool unicodeTokens : {true, false}) {
        SCOPED_TRACE(unicodeTokens ? "Unicode tokens" : "legacy tokens");
        VIFFLayoutContent built;
        BuildVariables(built);
        Bytes packed;
        ASSERT_EQ(built.PackFormat(packed, unicodeTokens), kIFFOkay);
        VIFFLayoutContent back;
        ASSERT_EQ(Read(packed, back), kIFFOkay);
        EXPECT_EQ(Dump(back), Dump(built));
        Bytes again;
        ASSERT_EQ(back.PackFormat(again, unicodeTokens), kIFFOkay);
        EXPECT_EQ(again, packed);
        int status = -1;
        (void)WalkerOutline(packed, &status);
        EXPECT_EQ(status, 0);

        const std::string dump = Dump(back);
        // A named action gives its command number; the formula comes back
        // whole from its "Calc" chunk.
        EXPECT_NE(dump.find("var [vValue2 sub 2 kind 14 cmd "), std::string::npos) << dump;
        // The action is given by name only. The line must not say command 0, so reading or packing
        // has to find the number that belongs to "accept".
        EXPECT_EQ(dump.find("var [vValue2 sub 2 kind 14 cmd 0 "), std::string::npos) << dump;
        EXPECT_NE(dump.find("action accept"), std::string::npos);
        EXPECT_NE(dump.find("var [vValue3+1 sub 3"), std::string::npos) << dump;
        EXPECT_NE(dump.find("values 'one|two|\xc3\xa9t\xc3\xa9'"), std::string::npos) << dump;
        EXPECT_NE(dump.find("props 1.2.3.4.5."), std::string::npos) << dump;
        EXPECT_NE(dump.find("events 8000000200000001"), std::string::npos) << dump;
        EXPECT_NE(dump.find("tip 'Aide \xc3\xa9#-1'"), std::string::npos) << dump;
        EXPECT_NE(dump.find("tip '#40'"), std::string::npos) << dump;
        EXPECT_NE(dump.find("shortcut 'K' 75/3"), std::string::npos) << dump;
    }
    // Without Unicode tokens a lone variable is told by its name block
    // alone; with them every variable has its formula chunk.
    VIFFLayoutContent one;
    one.AppendObject(0, Variable(1));
    Bytes legacy, unicode;
    ASSERT_EQ(one.PackFormat(legacy, false), kIFFOkay);
    ASSERT_EQ(one.PackFormat(unicode, true), kIFFOkay);
    // A plain name fits the name block of the variable's chunk, so nothing is written beside it.
    // The Unicode form writes a formula chunk even for the plain name.
    EXPECT_TRUE(FirstChunk(legacy, "Calc").empty());
    EXPECT_FALSE(FirstChunk(unicode, "Calc").empty());
}

// A 3D button read from a form that stores its display formats has all
// thirteen fields of its settings; other buttons keep their formats.
TEST(LayoutContent, ThreeDButtonFormatsReadWithTheirThirteenFields)
{
    struct Case {
        int subtype;
        const char* stored;
        const char* read;
    } cases[] = {
        {19, "", ";0;0;0;0;0;1;0;0;0;0;0;0"},
        {18, "Title", "Title;0;0;0;0;0;1;0;0;0;0;0;0"},
        {20, "T;1;2", "T;1;2;0;0;0;0;0;0;0;0;0;0"},
        {19, ";5", ";5;0;0;0;0;0;0;0;0;0;0;0"},
        {19, "A;1;2;3;4;5;6;7;8;9;10;11;12", "A;1;2;3;4;5;6;7;8;9;10;11;12"},
        {19, "A;1;2;3;4;5;6;7;8;9;10;11;12;13", "A;1;2;3;4;5;6;7;8;9;10;11;0"},
        {2, "Title", "Title"},
    };
    // A stored text with a title alone gets zeros and a 1 as its seventh field. As soon as there
    // is a second field, as in "T;1;2" or ";5", the rest is filled with zeros only. With fourteen
    // fields the first twelve stay and the thirteenth becomes 0. Subtype 2 is no 3D button and
    // keeps its text.
    for (bool unicodeTokens : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.stored) + (unicodeTokens ? " (Unicode tokens)" : " (legacy tokens)"));
            VIFFLayoutContent doc;
            VarObject* v = Variable(c.subtype);
            // Replaces the format with thirteen fields that Variable gives these subtypes, which
            // would leave nothing to fill in.
            VStringToDisplayFormat(ovak::VString(c.stored), v->fFormat);
            doc.AppendObject(1, v);
            Bytes packed;
            ASSERT_EQ(doc.PackFormat(packed, unicodeTokens), kIFFOkay);
            VIFFLayoutContent back;
            ASSERT_EQ(Read(packed, back), kIFFOkay);
            // The object is appended to page 1, so it has to be looked up there as well.
            auto* read = dynamic_cast<VarObject*>(back.GetFirstObject(1));
            ASSERT_NE(read, nullptr);
            ovak::VString text;
            DisplayFormatToVString(read->fFormat, text);
            EXPECT_EQ(Text(text), c.read);
            // The padded format packs and reads back unchanged.
            Bytes again, third;
            ASSERT_EQ(back.PackFormat(again, unicodeTokens), kIFFOkay);
            VIFFLayoutContent reread;
            ASSERT_EQ(Read(again, reread), kIFFOkay);
            ASSERT_EQ(reread.PackFormat(third, unicodeTokens), kIFFOkay);
            // The third form is compared with the second, not with the first: the first holds the
            // text as it was given, the second the filled one.
            EXPECT_EQ(third, again);
        }
}

TEST(LayoutContent, VariableChunksReadAlikeInBothOrders)
{
    // A variable's chunk may be followed by its default values and its formula; both belong to the
    // variable before them. The second variable has neither, so anything carried over from the
    // first would show.
    auto form = [](bool inBig) {
        return ChainForm(inBig, [inBig](Writer& ioChain) {
            binaryformtest::VarSpec list;
            list.name = "pick";
            list.variable = "aChoices";
            list.subtype = 7;
            list.method = 4321;
            ioChain.Chunk("VAR ", binaryformtest::VarChunk(inBig, list));
            ioChain.Chunk("DfSt", DefaultValuesData(inBig, u"red\rgreen"));
            // The name block says "aChoices" and the formula "aChoices{3}". The dump must show the
            // second: the formula chunk wins over the name in the block.
            ioChain.Chunk("Calc", FormulaData(inBig, "aChoices{3}"));
            binaryformtest::VarSpec button;
            button.action = "cancel";
            // The shortcut text comes back with key 0 and modifiers 1, so a letter alone does not
            // give a function key.
            button.shortcut = "Q";
            ioChain.Chunk("VAR ", binaryformtest::VarChunk(inBig, button));
        });
    };
    VIFFLayoutContent little, big;
    ASSERT_EQ(Read(form(false), little), kIFFOkay);
    ASSERT_EQ(Read(form(true), big), kIFFOkay);
    const std::string dump = Dump(little);
    EXPECT_EQ(Dump(big), dump);
    EXPECT_NE(dump.find("var [aChoices{3} sub 7 kind 16 cmd 0 action null type 0 events a flags 1 method 4321 "
                        "tip '' filter '' default '' values 'red|green'"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("var [bOK sub 2 kind 14 cmd "), std::string::npos) << dump;
    EXPECT_NE(dump.find("action cancel"), std::string::npos) << dump;
    EXPECT_NE(dump.find("shortcut 'Q' 0/1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("app 2"), std::string::npos) << dump;

    // Both pack to the same bytes in this machine's order.
    Bytes fromLittle, fromBig;
    ASSERT_EQ(little.PackFormat(fromLittle), kIFFOkay);
    ASSERT_EQ(big.PackFormat(fromBig), kIFFOkay);
    // The tokens and default values are converted when they are read, so nothing of the other byte
    // order is left to prevent packing.
    EXPECT_EQ(fromBig, fromLittle);
}

TEST(LayoutContent, VariableNameBlocksHoldTheNameAndAtLeastEightBytes)
{
    // The block starts after the head: 16 bytes and an empty format with
    // its pad.
    constexpr size_t kBlockAt = 18;
    // The block size expected is the number of bytes for the length byte, the name and its
    // padding; the byte that holds this size is not counted.
    struct Case {
        std::string variable;
        size_t block;
    };
    // An expression longer than the block is cut there and comes back
    // whole from its formula chunk.
    std::string expression = "vItem";
    // Adds 6 characters at a time to the first 5 and stops at 305. That is beyond the 254
    // characters a block can hold and also beyond what a single length byte could say.
    while (expression.size() < 300)
        expression += "+vItem";
    // "abc" needs 1 + 3 bytes and is filled up to 8. The 20 characters of the next name take 21,
    // the empty name still takes 8, and the long expression stops at 255, a length byte and 254
    // characters.
    const Case cases[] = {{"abc", 8}, {"vAbcdefghijklmnopqrs", 21}, {"", 8}, {expression, 255}};
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        VarObject* v = Variable(0);
        v->fVariable = ovak::VString(c.variable.c_str());
        doc.AppendObject(0, v);
        Bytes packed;
        ASSERT_EQ(doc.PackFormat(packed, false), kIFFOkay);
        const Bytes chunk = FirstChunk(packed, "VAR ");
        ASSERT_GT(chunk.size(), kBlockAt + c.block) << c.variable;
        EXPECT_EQ(chunk[kBlockAt], c.block) << c.variable;
        const size_t length = std::min<size_t>(c.variable.size(), 254);
        EXPECT_EQ(chunk[kBlockAt + 1], length) << c.variable;
        EXPECT_EQ(std::string(chunk.begin() + kBlockAt + 2, chunk.begin() + std::ptrdiff_t(kBlockAt + 2 + length)),
                  c.variable.substr(0, length));
        // For "abc" these are the four bytes 23 to 26: the block starts after byte 18, the name
        // ends at 22 and the subtype follows at 27. Padding that is not 0 would make equal
        // documents pack to different bytes.
        for (size_t i = kBlockAt + 2 + length; i < kBlockAt + 1 + c.block; ++i)
            EXPECT_EQ(chunk[i], 0) << c.variable << " pad byte " << i;
        // The subtype follows the block.
        int32_t subtype = -1;
        // Found by means of the block's size. A wrong size would put the subtype, and each field
        // after it, at the wrong place.
        std::memcpy(&subtype, chunk.data() + kBlockAt + 1 + c.block, 4);
        EXPECT_EQ(subtype, 0);
        // The whole text comes back.
        VIFFLayoutContent back;
        ASSERT_EQ(Read(packed, back), kIFFOkay);
        auto* read = dynamic_cast<VarObject*>(back.GetFirstObject(0));
        ASSERT_NE(read, nullptr);
        // The text is compared whole, so for the long expression this shows that the part cut from
        // the block came from the formula chunk.
        EXPECT_EQ(Text(read->fVariable), c.variable);
    }
}

TEST(LayoutContent, VariableChunksOfOlderFormsAndTheirConversions)
{
    struct Case {
        const char* label;
        binaryformtest::VarSpec spec;
        const char* expected;
    };
    // The second argument tells whether the chunk goes on after its fixed block, as in current
    // forms, or ends there, as in older ones.
    auto spec = [](int inSubtype, bool inFull) {
        binaryformtest::VarSpec s;
        s.subtype = inSubtype;
        s.full = inFull;
        return s;
    };
    binaryformtest::VarSpec numeric = spec(0, false);
    numeric.format = "#,##0";
    binaryformtest::VarSpec shortcut = spec(2, false);
    shortcut.legacyKey = 'K';
    shortcut.legacyKeyCode = 122;   // F1
    // The old modifiers lie one byte higher than the new ones: 0300 becomes 3. The key code 122 is
    // replaced as well and becomes 112, while the letter stays as the shortcut's text.
    shortcut.legacyModifiers = 0x0100 | 0x0200;
    binaryformtest::VarSpec radio = spec(3, true);
    // The same command 5 is given to a radio button and to a push button. The radio button loses
    // it and has no action, while for the push button the number is turned into an action's name.
    radio.command = 5;
    binaryformtest::VarSpec pushed = spec(2, true);
    pushed.command = 5;
    binaryformtest::VarSpec global = spec(0, false);
    global.interprocess = 1;
    // The chunk has the bare name and a marker, and the document has to add the "<>" to it.
    global.variable = "vShared";
    const Case cases[] = {
        // Ended after the fixed block: no look, the default events of
        // selector 0, a data type guessed from the format, texts that drag
        // and drop by themselves.
        {"entry ended after the block", numeric,
         "var [bOK sub 0 kind 13 cmd 0 action null type 1 events 9801f0 flags 3 method 0"},
        {"entry ended after the block, its drag", numeric, "drag 11"},
        {"look of the ended chunk", numeric, "look 0 app 0"},
        {"subtype 5 is a drop-down list", spec(5, true), "sub 26 kind 28"},
        {"subtype 5 of an older chunk too", spec(5, false), "sub 26 kind 28"},
        {"older hierarchical list", spec(23, false), "sub 23 kind 26 cmd 0 action null type 9"},
        {"older hierarchical list, its bars", spec(23, false), "bars 100 transparent 0"},
        {"older hierarchical list, its appearance", spec(23, false), "app 1"},
        {"legacy shortcut", shortcut, "shortcut 'K' 112/3"},
        {"radio button's command", radio, "sub 3 kind 22 cmd 0 action null"},
        {"interprocess marker", global, "var [<>vShared sub 0"},
    };
    // Several cases use the same chunk and look at different parts of its line, so a failure names
    // the one conversion that went wrong.
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        ASSERT_EQ(
            Read(ChainForm(false,
                           [&](Writer& ioChain) { ioChain.Chunk("VAR ", binaryformtest::VarChunk(false, c.spec)); }),
                 doc),
            kIFFOkay)
            << c.label;
        EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
    }
    // A push button's command gives its action's name.
    VIFFLayoutContent doc;
    ASSERT_EQ(
        Read(ChainForm(false, [&](Writer& ioChain) { ioChain.Chunk("VAR ", binaryformtest::VarChunk(false, pushed)); }),
             doc),
        kIFFOkay);
    EXPECT_EQ(Dump(doc).find("action null"), std::string::npos) << Dump(doc);
}

TEST(LayoutContent, DefaultValuesOfLegacyListsAndDamagedVariableChunks)
{
    // "STR#" lists of Pascal strings, the count in the order its tag says.
    auto legacyList = [](bool inBigTag, std::initializer_list<std::string> inItems, int inCount) {
        // The tag tells the byte order of the count that follows, independently of the form:
        // "STR#" is big-endian, and the reversed "#RTS" little-endian. The strings have single
        // length bytes and need no order.
        Writer w{inBigTag, {}};
        for (char c : std::string(inBigTag ? "STR#" : "#RTS"))
            w.N(uint8_t(c), 1);
        // The count is given apart from the strings, so it can claim more than there are, or be
        // negative.
        w.N(uint16_t(int16_t(inCount)), 2);
        for (const std::string& item : inItems)
            PString(w, item);
        return w;
    };
    struct Case {
        const char* label;
        Writer data;
        const char* expected;
    };
    const Case cases[] = {
        {"big-endian count", legacyList(true, {"alpha", "beta"}, 2), "values 'alpha|beta'"},
        {"little-endian count", legacyList(false, {"alpha", "beta"}, 2), "values 'alpha|beta'"},
        {"count 0", legacyList(true, {"alpha"}, 0), "values ''"},
        {"negative count", legacyList(true, {}, -3), "values ''"},
        {"a string past the data", legacyList(true, {"alpha"}, 2), "values ''"},
        {"a stream count past the data", Writer{false, {0xFF, 0xFF, 0xFF, 0x0F, 'a', 0}}, "values ''"},
    };
    // Damage inside the default values does not spoil the form: it still reads, and the object
    // simply has no values. This differs from the variable's own chunk below, which is refused.
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(ChainForm(false,
                                 [&](Writer& ioChain) {
                                     ioChain.Chunk("VAR ", binaryformtest::VarChunk(false, {}));
                                     ioChain.Chunk("DfSt", c.data);
                                 }),
                       doc),
                  kIFFOkay)
            << c.label;
        EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
    }

    // A name block or a string longer than the chunk is refused, and the
    // document keeps what it had.
    const Writer full = binaryformtest::VarChunk(false, {});
    struct Damage {
        const char* label;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // The entry filter and the fields after it: eight strings and numbers
    // of 4 bytes, the memorize byte, the angle and the picker byte.
    const size_t filterAt = full.b.size() - (8 * 4 + 1 + 2 + 1);
    const Damage damages[] = {
        {"a name block past the chunk", 18, {0xF0}},
        {"a filter length past the chunk", filterAt, {0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Damage& d : damages) {
        Writer bad = full;
        std::copy(d.bytes.begin(), d.bytes.end(), bad.b.begin() + std::ptrdiff_t(d.at));
        // The chunk is also cut to at most 40 bytes behind the damage, so the 240 bytes of the
        // name block and the huge filter length are certain to reach past its end.
        bad.b.resize(std::min(bad.b.size(), d.at + 40));
        VIFFLayoutContent doc;
        doc.AppendObject(0, Variable(0));
        EXPECT_EQ(Read(ChainForm(false, [&](Writer& ioChain) { ioChain.Chunk("VAR ", bad); }), doc), kIFFShortChunk)
            << d.label;
        // The document held one variable before. It must still be there, which shows that the
        // refused form did not replace it.
        EXPECT_NE(dynamic_cast<VarObject*>(doc.GetFirstObject(0)), nullptr) << d.label;
    }
}

// A "draw" or "font" chunk: the byte count, then the bag written in the
// form's byte order, as a machine of that order writes it.

ovak::VValueBag DrawingBag(int inLineWidth, int inRadius)
{
    // Holds just the two settings that BagText prints, so a description can be told by its line in
    // the dump.
    ovak::VValueBag bag;
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("line_width"), inLineWidth));
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("corner_radius"), inRadius));
    return bag;
}

ovak::VValueBag FontBag(const char* inName, int inSize)
{
    ovak::VValueBag bag;
    EXPECT_TRUE(bag.SetString(ovak::VValueBag::StKey("font_name"), ovak::VString(inName)));
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("font_size"), inSize));
    return bag;
}

// How many chunks of that tag a stored form of this machine's order holds.
size_t CountChunks(const Bytes& inForm, const char (&inTag)[5])
{
    // Counts the places where the tag's bytes occur, in the machine's order like FirstChunk. It
    // does not look at the structure, so it suits short forms whose data does not hold such bytes
    // by chance.
    char tag[4] = {inTag[0], inTag[1], inTag[2], inTag[3]};
    if (std::endian::native == std::endian::little)
        std::reverse(tag, tag + 4);
    size_t count = 0;
    for (size_t at = 0; at + 4 <= inForm.size(); ++at)
        count += std::memcmp(inForm.data() + at, tag, 4) == 0 ? 1 : 0;
    return count;
}

TEST(LayoutContent, DescriptionChunksBeforeObjectsReadAlikeInBothOrdersAndPackWhereTheyChange)
{
    // The form's default drawing and font; on page 0 a frame under them,
    // then a new drawing and entry attributes before a field, a rule that
    // keeps the new drawing; a new font before an object of a kind without
    // a reader here on page 1, and a badge after it in a group that keeps
    // it.
    auto form = [](bool inBig, bool inSubform) {
        // A description chunk stays in force until the next one of its kind, across objects,
        // groups and page ends. Attributes are different: they belong to the next object alone, so
        // the rule after the field has none.
        Writer body{inBig, {}};
        body.Id("LAYO");
        Vers(body, 6, 0, 15);
        DescriptionChunk(body, "draw", DrawingBag(1, 5));
        DescriptionChunk(body, "font", FontBag("DejaVu Sans", 12));
        Writer pages{inBig, {}};
        pages.N(1, 2);
        body.Chunk("PAG#", pages);
        WriteShape(body, kFrame);
        DescriptionChunk(body, "draw", DrawingBag(3, 9));
        body.Chunk("SATT", binaryformtest::SattChunk(inBig, 4, -1, 7));
        body.Chunk("FILD", binaryformtest::FieldChunk(inBig, 77, "idField", 2, 5));
        WriteShape(body, kRule);
        Writer end0{inBig, {}};
        end0.N(0, 2);
        body.Chunk("PAGE", end0);
        DescriptionChunk(body, "font", FontBag("DejaVu Serif", 18));
        // The object without a reader can be left out, because its bytes stop a form of the other
        // byte order from being packed; the end of the test needs a pair without it.
        if (inSubform) {
            Writer sub{inBig, {}};
            for (int i = 0; i < 6; ++i)
                sub.N(uint8_t(i), 1);
            body.Chunk("XOBJ", sub);
        }
        WriteGroup(body, kOuter, [](Writer& ioMembers) { WriteShape(ioMembers, kBadge); });
        Writer end1{inBig, {}};
        end1.N(1, 2);
        body.Chunk("PAGE", end1);
        Writer doc{inBig, {}};
        doc.Chunk("FORM", body);
        return doc.b;
    };
    VIFFLayoutContent little, big;
    ASSERT_EQ(Read(form(false, true), little), kIFFOkay);
    ASSERT_EQ(Read(form(true, true), big), kIFFOkay);
    const std::string dump = Dump(little);
    EXPECT_EQ(Dump(big), dump);
    // The three states of the form. The new drawing changes only the first half and the new font
    // later only the second, so each text shares one half with the one before.
    const std::string first = "draw line_width=1;corner_radius=5; font font_size=12;font_name=DejaVu Sans;";
    const std::string second = "draw line_width=3;corner_radius=9; font font_size=12;font_name=DejaVu Sans;";
    const std::string third = "draw line_width=3;corner_radius=9; font font_size=18;font_name=DejaVu Serif;";
    for (const std::string& expected : {
             "descriptions " + first + '\n',
             "Frame 10,20,110,220 look 6 app 1 rs 5 layer 3 row 1 inv 0 user 1 " + first + '\n',
             "look 0 app 3 rs 0 layer 0 row 0 inv 0 user 0 " + second + " satt 4/-1/7 enterable 1\n",
             "Rule 300,10,300,400 look 7 app 2 rs 2 layer 0 row 0 inv 1 user 0 " + second + '\n',
             "kept 584f424a:6 " + third + '\n',
             "Outer 100,100,200,300 look 0 app 0 rs 0 layer 0 row 0 inv 0 user 0 " + third + '\n',
             "Badge\xc3\xa9 40,40,80,90 look 0 app 0 rs 0 layer 9 row 2 inv 0 user 0 " + third + '\n',
         })
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;

    // Each description is written once, where it changes, and the
    // attributes before their object.
    Bytes packed, again;
    ASSERT_EQ(little.PackFormat(packed), kIFFOkay);
    // Two of each: the form's default and one change. The objects that keep a description do not
    // store it again, and the group's member does not either.
    EXPECT_EQ(CountChunks(packed, "draw"), 2u);
    EXPECT_EQ(CountChunks(packed, "font"), 2u);
    EXPECT_EQ(CountChunks(packed, "SATT"), 1u);
    VIFFLayoutContent back;
    ASSERT_EQ(Read(packed, back), kIFFOkay);
    EXPECT_EQ(Dump(back), dump);
    ASSERT_EQ(back.PackFormat(again), kIFFOkay);
    EXPECT_EQ(again, packed);
    int status = -1;
    (void)WalkerOutline(packed, &status);
    EXPECT_EQ(status, 0);

    // Without that object, whose chunk is kept as read, the form of the
    // other byte order packs too, to the same bytes.
    VIFFLayoutContent littleOnly, bigOnly;
    ASSERT_EQ(Read(form(false, false), littleOnly), kIFFOkay);
    ASSERT_EQ(Read(form(true, false), bigOnly), kIFFOkay);
    // The bags and the attributes were converted on reading, so only the object left out had kept
    // this form from being packed.
    EXPECT_FALSE(bigOnly.HasForeignChunks());
    Bytes fromLittle, fromBig;
    ASSERT_EQ(littleOnly.PackFormat(fromLittle), kIFFOkay);
    ASSERT_EQ(bigOnly.PackFormat(fromBig), kIFFOkay);
    EXPECT_EQ(fromBig, fromLittle);
}

TEST(LayoutContent, DamagedDescriptionChunksAreRefusedOrLeaveTheDescriptionInForce)
{
    // The description that is in force when the damaged chunk comes. The cases that still read
    // must show it on the frame afterwards.
    const ovak::VValueBag drawing = DrawingBag(3, 9);
    struct Case {
        const char* label;
        std::function<void(Writer&)> chain;
        int32_t result;
        const char* expected;   // in the dump when the form reads
    };
    const Case cases[] = {
        {"a count beyond the chunk",
         [](Writer& ioChain) {
             Writer w{ioChain.big, {}};
             // The chunk says 1000 bytes and has 4. A count that cannot be true refuses the form,
             // whereas a count of 0, or bytes that make no bag, are passed over.
             w.N(1000, 4);
             w.N(0, 4);
             ioChain.Chunk("draw", w);
         },
         kIFFShortChunk, ""},
        {"a count of 0 keeps the one in force",
         [&](Writer& ioChain) {
             DescriptionChunk(ioChain, "draw", drawing);
             Writer w{ioChain.big, {}};
             w.N(0, 4);
             ioChain.Chunk("draw", w);
             WriteShape(ioChain, kFrame);
         },
         kIFFOkay, "user 1 draw line_width=3;corner_radius=9; font -\n"},
        {"bytes that are no bag keep the one in force",
         [&](Writer& ioChain) {
             DescriptionChunk(ioChain, "draw", drawing);
             Writer w{ioChain.big, {}};
             w.N(4, 4);
             w.N(0xFFFFFFFFu, 4);
             ioChain.Chunk("draw", w);
             WriteShape(ioChain, kFrame);
         },
         kIFFOkay, "user 1 draw line_width=3;corner_radius=9; font -\n"},
        {"a short attributes chunk",
         [](Writer& ioChain) {
             Writer w{ioChain.big, {}};
             w.N(4, 2);
             ioChain.Chunk("SATT", w);
         },
         kIFFShortChunk, ""},
    };
    for (const Case& c : cases) {
        // Run in both orders, since a count that is read in the wrong order could look too large,
        // or small enough to pass.
        for (bool big : {false, true}) {
            VIFFLayoutContent doc;
            EXPECT_EQ(Read(ChainForm(big, c.chain), doc), c.result) << c.label << " big " << big;
            if (c.result == kIFFOkay) {
                EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
            }
        }
    }
}

// A subform chunk: the head every format has, then the tail bytes given
// (the current layout, an older one, or cut).
Writer SubformChunk(bool inBig, uint16_t inFlags, const std::function<void(Writer&)>& inTail)
{
    // Writes the part that has stayed the same in all layouts, then leaves the tail to the
    // callback. An empty callback gives the chunk of the oldest forms, which ends after the two
    // form names.
    Writer w{inBig, {}};
    Bounds(w, 30, 40, 230, 440);
    PString(w, "Lines");
    w.N(7, 4);   // look
    w.N(2, 2);   // appearance
    w.N(inFlags, 2);
    w.N(uint16_t(int16_t(-3)), 2);   // a related table
    PString(w, "Detail");
    // The detail form is stored before the list form. The record's text shows them the other way
    // round, as "List/Detail".
    PString(w, "List");
    inTail(w);
    return w;
}

// The current tail: resizing, automatic size, layer, row visibility, the
// double-click actions, the selection mode, invisible, user object,
// vertical, the method, the variable, the events and the value kind.
void CurrentSubformTail(Writer& ioChunk)
{
    // In this order: resizing 5, automatic size 1, layer 2, row visibility 1, the actions 12 and
    // 14, selection mode 2, invisible 1, user object 0 and vertical 0. The record shows them as
    // "actions 12/14 selection 2", "row 1", "rs 5" and "inv 1".
    for (int b : {5, 1, 2, 1, 12, 14, 2, 1, 0, 0})
        ioChunk.N(uint8_t(b), 1);
    ioChunk.N(4321, 4);
    ioChunk.Str("vLines");
    // Eight bytes of events: bits 1 and 2 in the low word, and bit 2 of the high word, which is
    // event 34. The record lists them as "1.2.34.".
    ioChunk.N(8, 4);
    ioChunk.N(0x00000006u, 4);
    ioChunk.N(1u << 2, 4);   // event 34
    ioChunk.N(3, 1);
}

// The run-time record of a page 0 subform as text.
std::string SubformRecordText(const Bytes& inForm)
{
    // Gives a text in each case, so a form that does not read, or that holds something else, fails
    // with a readable difference instead of a crash. The error number is part of it.
    binaryformtest::FormHolder holder;
    int32_t error = 0;
    holder.form = binaryformtest::Read(inForm, &error);
    if (holder.form == nullptr)
        return "unread " + std::to_string(error);
    const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 0);
    if (chain.size() != 1 || (*chain[0])->type != kObjType_Subform)
        return "no subform";
    const multi* m = ObjRecord<multi>(chain[0]);
    // The numbers of the events that are set, each followed by a dot; no event gives an empty
    // text, which leaves two spaces in the expected lines.
    std::string events;
    for (size_t i = 0; i < 64; ++i)
        if (m->events.IsSet(i))
            events += std::to_string(i) + '.';
    return Text(m->name) + ' ' + std::to_string(m->bounds.top) + ',' + std::to_string(m->bounds.right) + " flags " +
           std::to_string(m->subformFlags) + " table " + std::to_string(m->table) + " actions " +
           std::to_string(m->doubleClickInRowAction) + '/' + std::to_string(m->doubleClickInEmptyAreaAction) +
           " selection " + std::to_string(m->selectionMode) + " method " + std::to_string(m->methodID) + " events " +
           events + " forms " + Text(m->listForm) + '/' + Text(m->detailForm) + " variable " + Text(m->dataSource) +
           " kind " + std::to_string(m->valueKind) + " row " + std::to_string(m->listRowVisibility) + " rs " +
           std::to_string(m->resizeFlags) + " inv " + std::to_string(m->flags & kObjFlag_Hidden ? 1 : 0);
}

TEST(LayoutContent, SubformsReadInBothOrdersAndPackToWhatTheRunTimeReaderReads)
{
    // The document reads each chunk; what it packs opens at run time to the
    // record the stored chunk opens to, older layouts included.
    struct Case {
        const char* label;
        uint16_t flags;
        std::function<void(Writer&)> tail;
        const char* record;   // the run-time record
    };
    const Case cases[] = {
        // Print options kept; the vertical byte 0 clears the vertical bit.
        {"the current layout", 0x00C0, CurrentSubformTail,
         "Lines 30,440 flags 192 table -3 actions 12/14 selection 2 method 4321 events 1.2.34. forms List/Detail "
         "variable vLines kind 3 row 1 rs 5 inv 1"},
        {"vertical off", 0x0040,
         [](Writer& ioChunk) {
             for (int b : {0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                 ioChunk.N(uint8_t(b), 1);
         },
         "Lines 30,440 flags 64 table -3 actions 0/0 selection 0 method 0 events  forms List/Detail variable  kind "
         "0 row 0 rs 0 inv 0"},
        // Bits 13 to 15 and 7 kept, a vertical list of records (0x1A00).
        {"an older list of records with double-click actions", 0x1880 | 0x2000,
         [](Writer& ioChunk) {
             for (int b : {1, 0, 3, 0})
                 ioChunk.N(uint8_t(b), 1);
         },
         "Lines 30,440 flags 14976 table -3 actions 12/14 selection 0 method 0 events  forms List/Detail variable  "
         "kind 0 row 0 rs 1 inv 0"},
        {"an older selectable list", 0x1400,
         [](Writer& ioChunk) {
             for (int b : {0, 0, 0, 0})
                 ioChunk.N(uint8_t(b), 1);
         },
         "Lines 30,440 flags 512 table -3 actions 30/0 selection 1 method 0 events  forms List/Detail variable  "
         "kind 0 row 0 rs 0 inv 0"},
        {"a chunk of the oldest forms, without tail", 0x0800, [](Writer&) {},
         "Lines 30,440 flags 2560 table -3 actions 0/0 selection 0 method 0 events  forms List/Detail variable  "
         "kind 0 row 0 rs 0 inv 0"},
    };
    // The flags of older layouts are translated. 3880 becomes 3A80, or 14976, and 0800 becomes
    // 0A00, or 2560: the bit 0200 is added. With 1400 both bits go and 0200 alone is left, 512,
    // while the selection mode becomes 1. In the current layout 00C0 stays 192.
    for (const Case& c : cases) {
        const Bytes little =
            ChainForm(false, [&](Writer& ioChain) { ioChain.Chunk("MULT", SubformChunk(false, c.flags, c.tail)); });
        const Bytes big =
            ChainForm(true, [&](Writer& ioChain) { ioChain.Chunk("MULT", SubformChunk(true, c.flags, c.tail)); });
        EXPECT_EQ(SubformRecordText(little), c.record) << c.label;
        VIFFLayoutContent fromLittle, fromBig;
        ASSERT_EQ(Read(little, fromLittle), kIFFOkay) << c.label;
        ASSERT_EQ(Read(big, fromBig), kIFFOkay) << c.label;
        EXPECT_EQ(Dump(fromBig), Dump(fromLittle)) << c.label;
        Bytes packed, packedBig, again;
        ASSERT_EQ(fromLittle.PackFormat(packed), kIFFOkay) << c.label;
        ASSERT_EQ(fromBig.PackFormat(packedBig), kIFFOkay) << c.label;
        EXPECT_EQ(packedBig, packed) << c.label;
        // The packer writes the current layout whatever it has read. The record must be the one
        // the old chunk gave, so converting in the editor and converting at run time have to
        // follow the same rules.
        EXPECT_EQ(SubformRecordText(packed), c.record) << c.label;
        VIFFLayoutContent back;
        ASSERT_EQ(Read(packed, back), kIFFOkay) << c.label;
        ASSERT_EQ(back.PackFormat(again), kIFFOkay) << c.label;
        // Compares the second packing with the first, which was already in the current layout.
        EXPECT_EQ(again, packed) << c.label;
    }
}

TEST(LayoutContent, DamagedSubformChunksAreRefused)
{
    struct Case {
        const char* label;
        Writer chunk;
        int32_t result;
    };
    // Built by hand, as SubformChunk writes only complete form names. The length says 40 and a
    // single character follows.
    Writer cutInForms{false, {}};
    Bounds(cutInForms, 30, 40, 230, 440);
    PString(cutInForms, "Lines");
    cutInForms.N(7, 4);
    cutInForms.N(2, 2);
    cutInForms.N(0, 2);
    cutInForms.N(1, 2);
    cutInForms.N(40, 1);   // a detail form name longer than the chunk
    cutInForms.N('D', 1);
    Writer eventsTooLong = SubformChunk(false, 0, [](Writer& ioChunk) {
        for (int b : {0, 0, 0, 0, 0, 0, 0, 0, 0, 1})
            ioChunk.N(uint8_t(b), 1);
        ioChunk.N(0, 4);
        ioChunk.Str("v");
        // An event set that cannot be skipped inside the chunk gives kIFFBadIFF, as in the "FLAG"
        // chunk, while a string that is cut gives kIFFShortChunk. The results are expected apart
        // on purpose.
        ioChunk.N(4000, 4);   // more event words than the chunk holds
        ioChunk.N(0, 4);
    });
    const Case cases[] = {
        {"cut in its form names", cutInForms, kIFFShortChunk},
        {"an event length beyond the chunk", eventsTooLong, kIFFBadIFF},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        EXPECT_EQ(Read(ChainForm(false, [&](Writer& ioChain) { ioChain.Chunk("MULT", c.chunk); }), doc), c.result)
            << c.label;
        EXPECT_EQ(doc.GetFirstObject(0), nullptr) << c.label;
    }
}

TEST(LayoutContent, LayerChunksGiveTenLayersWhateverTheirCount)
{
    auto form = [](const Writer& inLayers) {
        return FormWith(false, [&](Writer& ioBody) {
            Vers(ioBody, 6, 0, 15);
            ioBody.Chunk("Layr", inLayers);
        });
    };
    Writer fewer = Layers(false, 1, {"a", "b"});
    // Changes only the low byte of the count word and leaves the ten entries in place, so that
    // what follows the count decides and not the count.
    fewer.b[0] = 3;   // the count says 3: ten entries are read all the same
    // There are layers 0 to 9. An active layer of 12 names none of them, and the document falls
    // back to 0.
    Writer active = Layers(false, 12, {});
    Writer cut = Layers(false, 1, {"a"});
    // The tenth entry is then two flag bytes without a name. A chunk that cannot give ten layers
    // is refused as a whole.
    cut.b.resize(cut.b.size() - 1);   // the last name's length byte missing
    struct Case {
        const char* label;
        Writer layers;
        int32_t result;
        const char* expected;
    };
    const Case cases[] = {
        {"a count below ten", fewer, kIFFOkay, "layers 1 11'a' 11'b' 11'' 01'' 10'' 11'' 11'' 11'' 11'' 11''\n"},
        {"an active layer above 9", active, kIFFOkay, "layers 0 11'' 11'' 11'' 01''"},
        {"a chunk shorter than ten entries", cut, kIFFShortChunk, nullptr},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        // Set to 5 beforehand, a value none of the chunks has: it must be replaced when the form
        // reads and must still be there when it is refused.
        doc.GetHeader().activeLayer = 5;
        ASSERT_EQ(Read(form(c.layers), doc), c.result) << c.label;
        if (c.expected == nullptr) {
            EXPECT_EQ(doc.GetHeader().activeLayer, 5) << c.label << ": the document is kept";
            continue;
        }
        EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
        // They pack as ten layers and read back alike.
        Bytes packed;
        ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
        // The first byte of the chunk is the low byte of the count on this machine's order: the
        // form that said 3 is written back with 10.
        EXPECT_EQ(FirstChunk(packed, "Layr")[0], 10) << c.label;
        VIFFLayoutContent back;
        ASSERT_EQ(Read(packed, back), kIFFOkay);
        EXPECT_EQ(Dump(back), Dump(doc)) << c.label;
    }
}

// ---- Form properties

namespace {

// One line with the properties, in the form the tests quote. The print record is reduced to the
// sum of its bytes and the extension to its length, so a changed order within them does not show
// here.
std::string DumpProperties(const VIFFLayoutHeader& inHeader)
{
    const VIFFFormProperties& p = inHeader.properties;
    std::ostringstream out;
    out << "v" << p.infoVersion << " menu " << p.menubarID << " margins " << p.leftMargin << ',' << p.rightMargin
        << " pass " << p.modifpass << ',' << p.codepass << " label " << p.labelMargin << " help " << p.helpID
        << " kind " << p.formKind << " hilite " << int(p.hiliteMode) << " echelon " << int(p.typeEchel) << " exported "
        << p.exported << " switches ";
    for (uint8_t b : p.switches)
        out << int(b);
    out << " hautenbas " << int(p.hautenbas) << " counts " << p.breakCount << ',' << p.headerCount << " lines";
    for (int16_t v : p.lineArray)
        out << ' ' << v;
    // For a record of the bytes 0 to 119 the sum is 119 times 120 divided by 2, or 7140, the
    // number one of the tests below expects.
    int sum = 0;
    for (uint8_t b : p.printRecord)
        sum += b;
    out << " print " << sum << " extension " << p.printExtension.size();
    return out.str();
}

// Almost each field gets a value of its own, so two fields read in exchanged order show up. The
// same values are written as bytes by the version-1 chunk below; the two have to be changed
// together.
void FillProperties(VIFFFormProperties& ioProps)
{
    ioProps.infoVersion = 2;
    ioProps.menubarID = 3;
    ioProps.leftMargin = -4;
    ioProps.rightMargin = 5;
    ioProps.modifpass = 6;
    ioProps.codepass = 7;
    ioProps.labelMargin = 8;
    ioProps.helpID = 9;
    ioProps.formKind = 4;
    ioProps.hiliteMode = 1;
    ioProps.typeEchel = 2;
    ioProps.exported = true;
    for (size_t i = 0; i < ioProps.printRecord.size(); ++i)
        ioProps.printRecord[i] = uint8_t(i);
    ioProps.printExtension = {9, 8, 7};
    ioProps.switches = {1, 0, 1, 1, 0, 0, 1, 1};
    ioProps.breakCount = 2;
    ioProps.headerCount = 1;
    // Runs from -50 to 170 in steps of 10, so the 23 values include negative ones and test the
    // sign of the stored words.
    for (size_t i = 0; i < ioProps.lineArray.size(); ++i)
        ioProps.lineArray[i] = int16_t(i * 10 - 50);
}

// An "Rfor" chunk of version 2 holding the bag given, a print record of
// bytes 0, 1, 2... and no extension.
Writer PropertiesChunk(bool inBig, const ovak::VValueBag& inBag)
{
    // The bag is written little-endian even when the chunk around it is big-endian. Only the
    // version, the two lengths and the print record depend on the form's order.
    ovak::VPtrStream stream;
    stream.SetLittleEndian();
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    EXPECT_EQ(inBag.WriteToStream(&stream), ovak::VE_OK);
    (void)stream.CloseWriting();
    Writer w{inBig, {}};
    w.N(2, 4);
    w.N(uint32_t(stream.GetDataSize()), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    w.b.insert(w.b.end(), bytes, bytes + stream.GetDataSize());
    // Bytes that count up show at once which of them were swapped: a record read unchanged has the
    // value i at place i.
    for (int i = 0; i < 120; ++i)
        w.N(uint8_t(i), 1);
    w.N(0, 4);
    return w;
}

// Properties belong to the form and not to an object, so the chunk needs no page table.
Bytes PropertiesForm(bool inBig, const Writer& inChunk)
{
    return FormWith(inBig, [&](Writer& ioBody) {
        Vers(ioBody, 6, 0, 15);
        ioBody.Chunk("Rfor", inChunk);
    });
}

}   // namespace

TEST(LayoutContent, FormPropertiesPackAndReadBack)
{
    VIFFLayoutContent doc;
    FillProperties(doc.GetHeader().properties);
    // The properties have a byte for the automatic order and the header a switch for the order set
    // by hand. The packer writes the byte from the switch, so the byte's own value before packing
    // does not count.
    doc.GetHeader().entryOrderByHand = true;
    Bytes packed;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent back;
    ASSERT_EQ(Read(packed, back), kIFFOkay);
    // Every field comes back; the automatic entry order is the negation of
    // the order set by hand.
    doc.GetHeader().properties.hautenbas = 0;
    EXPECT_EQ(DumpProperties(back.GetHeader()), DumpProperties(doc.GetHeader()));
    back.GetHeader().entryOrderByHand = false;
    Bytes again;
    ASSERT_EQ(back.PackFormat(again), kIFFOkay);
    VIFFLayoutContent third;
    ASSERT_EQ(Read(again, third), kIFFOkay);
    // With the switch off the byte must come back as 1, the opposite of the first round.
    EXPECT_EQ(third.GetHeader().properties.hautenbas, 1);

    // The chunk's bag says version 1 whatever the record's, little-endian.
    const Bytes chunk = FirstChunk(packed, "Rfor");
    ASSERT_GE(chunk.size(), 8u);
    int32_t version = 0, length = 0;
    std::memcpy(&version, chunk.data(), 4);
    std::memcpy(&length, chunk.data() + 4, 4);
    EXPECT_EQ(version, 2);
    ASSERT_LE(size_t(length) + 8, chunk.size());
    // The bag starts after the version and its length, 4 bytes each, and is read without the
    // document to see what was really stored.
    ovak::VConstPtrStream stream(chunk.data() + 8, ovak::VSize(length));
    stream.SetLittleEndian();
    ovak::VValueBag bag;
    ASSERT_EQ(stream.OpenReading(), ovak::VE_OK);
    ASSERT_EQ(bag.ReadFromStream(&stream), ovak::VE_OK);
    int32_t inBag = 0;
    EXPECT_TRUE(bag.GetLong(ovak::VValueBag::StKey("infoVersion"), inBag));
    EXPECT_EQ(inBag, 1);
    // All 23 lines are stored as elements, also those that are 0.
    EXPECT_EQ(bag.GetElementsCount(ovak::VValueBag::StKey("lineArray")), 23);

    // A document without known properties writes no chunk.
    VIFFLayoutContent none;
    Bytes bare;
    ASSERT_EQ(none.PackFormat(bare), kIFFOkay);
    // A fresh header has version 0, which stands for unknown properties. Writing a chunk of zeros
    // instead would turn "unknown" into values when the form is read again.
    EXPECT_TRUE(FirstChunk(bare, "Rfor").empty());
    int status = -1;
    (void)WalkerOutline(packed, &status);
    EXPECT_EQ(status, 0);
}

TEST(LayoutContent, FormPropertiesOfBothVersionsAndTheirLimits)
{
    using Key = ovak::VValueBag::StKey;
    // A version-1 chunk, in either byte order.
    auto version1 = [](bool inBig) {
        // The old layout has no bag: the fields follow one another as plain numbers, which
        // FillProperties sets in the same order. The extension is three bytes behind its length,
        // and the nine bytes after it are the eight switches and the automatic order.
        Writer w{inBig, {}};
        w.N(1, 4);
        for (int v : {3, -4, 5, 6, 7, 8, 9})
            w.N(uint32_t(v), 4);
        w.N(4, 2);   // form kind
        w.N(1, 1);
        w.N(2, 1);
        for (int i = 0; i < 120; ++i)
            w.N(uint8_t(i), 1);
        w.N(3, 4);
        for (int b : {9, 8, 7})
            w.N(uint8_t(b), 1);
        for (int b : {1, 0, 1, 1, 0, 0, 1, 1, 0})
            w.N(uint8_t(b), 1);
        w.N(2, 4);
        w.N(1, 4);
        for (int i = 0; i < 23; ++i)
            w.N(uint16_t(int16_t(i * 10 - 50)), 2);
        return w;
    };
    VIFFFormProperties expected;
    FillProperties(expected);
    expected.infoVersion = 1;
    // The old layout has no place for this field, so the document's own value is kept; in a fresh
    // document that is false.
    expected.exported = false;   // version 1 keeps what the document had
    VIFFLayoutHeader wanted;
    wanted.properties = expected;
    for (bool big : {false, true}) {
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(PropertiesForm(big, version1(big)), doc), kIFFOkay) << big;
        EXPECT_EQ(DumpProperties(doc.GetHeader()), DumpProperties(wanted)) << big;
        // Its extension is too short for the record it would hold: in the
        // other byte order it cannot be converted, and the form is not
        // packed.
        EXPECT_EQ(doc.HasForeignChunks(), big != (std::endian::native == std::endian::big)) << big;
    }
    // Without an extension, the print record of the other byte order is
    // converted field by field, so the form packs and reads back alike.
    for (bool big : {false, true}) {
        VIFFLayoutContent doc;
        ASSERT_EQ(Read(PropertiesForm(big, PropertiesChunk(big, ovak::VValueBag())), doc), kIFFOkay) << big;
        std::array<uint8_t, VIFFFormProperties::kPrintRecordSize> record{};
        for (size_t i = 0; i < record.size(); ++i)
            record[i] = uint8_t(i);
        // Swapping is done with the function for the whole record, since its fields have different
        // widths and a swap of equal words would mix them up.
        if (big != (std::endian::native == std::endian::big))
            ovak::SwapTPrintRecord(record.data());
        EXPECT_EQ(doc.GetHeader().properties.printRecord, record) << big;
        EXPECT_FALSE(doc.HasForeignChunks()) << big;
        Bytes packed;
        // Once the record is in the machine's order it is written as it is, and reading it back
        // must not swap it a second time.
        ASSERT_EQ(doc.PackFormat(packed), kIFFOkay) << big;
        VIFFLayoutContent back;
        ASSERT_EQ(Read(packed, back), kIFFOkay) << big;
        EXPECT_EQ(back.GetHeader().properties.printRecord, record) << big;
    }

    // Bag values out of their ranges.
    ovak::VValueBag odd;
    ASSERT_TRUE(odd.SetLong(Key("typeEchel"), 3));
    ASSERT_TRUE(odd.SetLong(Key("formKind"), 5));
    // The array has the places 0 to 22, so 23 and -1 lie just outside on either side. They must be
    // passed over without writing anywhere, and only the 77 at place 4 may arrive.
    for (int index : {23, -1, 4}) {
        auto* line = new ovak::VValueBag();
        ASSERT_TRUE(line->SetLong(Key("index"), index));
        ASSERT_TRUE(line->SetLong(Key("value"), 77));
        ASSERT_TRUE(odd.AddElement(Key("lineArray"), line));
        line->Release();
    }
    VIFFLayoutContent doc;
    // The lines are filled with 5 beforehand. They come out as 0 apart from place 4, so reading a
    // bag clears the lines it does not name.
    doc.GetHeader().properties.lineArray.fill(5);
    // The echelon 3 is out of its range and becomes 0, while the form kind 5 is taken as it is.
    ASSERT_EQ(Read(PropertiesForm(false, PropertiesChunk(false, odd)), doc), kIFFOkay);
    EXPECT_NE(DumpProperties(doc.GetHeader())
                  .find("v2 menu 0 margins 0,0 pass 0,0 label 0 help 0 kind 5 hilite 0 echelon 0 exported 0 "
                        "switches 00000000 hautenbas 0 counts 0,0 lines 0 0 0 0 77 0 0"),
              std::string::npos)
        << DumpProperties(doc.GetHeader());

    // A bag that does not read leaves its fields; the print record is read.
    Writer broken = PropertiesChunk(false, odd);
    // Byte 8 is the first of the bag, after the version and the length. With a wrong start the bag
    // is not read, but its length still holds, so the print record behind it is found.
    broken.b[8] ^= 0xFF;   // the bag's stream tag
    VIFFLayoutContent kept;
    kept.GetHeader().properties.helpID = 42;
    ASSERT_EQ(Read(PropertiesForm(false, broken), kept), kIFFOkay);
    EXPECT_NE(DumpProperties(kept.GetHeader()).find("v2 menu 0 margins 0,0 pass 0,0 label 0 help 42"),
              std::string::npos)
        << DumpProperties(kept.GetHeader());
    EXPECT_NE(DumpProperties(kept.GetHeader()).find("print 7140 extension 0"), std::string::npos);

    // An unknown version is skipped and writes nothing back.
    Writer unknown{false, {}};
    unknown.N(7, 4);
    unknown.N(0, 4);
    VIFFLayoutContent skipped;
    ASSERT_EQ(Read(PropertiesForm(false, unknown), skipped), kIFFOkay);
    // The chunk is skipped whole. The version stays 0, which also means that packing writes no
    // such chunk.
    EXPECT_EQ(skipped.GetHeader().properties.infoVersion, 0);

    // Lengths the chunk cannot hold are refused.
    struct Damage {
        const char* label;
        Writer chunk;
    };
    Writer longBag = PropertiesChunk(false, odd);
    // The length becomes at least FFFF, far more than the chunk has.
    longBag.b[4] = 0xFF;
    longBag.b[5] = 0xFF;
    Writer longExtension = PropertiesChunk(false, odd);
    // The chunk ends in the extension's length. Its third byte set to 7F claims more than 8
    // million bytes.
    longExtension.b[longExtension.b.size() - 2] = 0x7F;
    Writer cutVersion1 = version1(false);
    cutVersion1.b.resize(cutVersion1.b.size() - 3);
    const Damage damages[] = {
        {"a bag longer than the chunk", longBag},
        {"an extension longer than the chunk", longExtension},
        {"a version-1 chunk cut in its lines", cutVersion1},
    };
    for (const Damage& d : damages) {
        VIFFLayoutContent damaged;
        damaged.GetHeader().properties.helpID = 42;
        EXPECT_EQ(Read(PropertiesForm(false, d.chunk), damaged), kIFFShortChunk) << d.label;
        // The refused form must not have touched the properties, although the version and part of
        // the fields could be read before the error.
        EXPECT_EQ(damaged.GetHeader().properties.helpID, 42) << d.label << ": the document is kept";
    }
}

TEST(LayoutContent, ThemeChunksGoToTheObjectReadLast)
{
    struct Case {
        const char* label;
        // The chain is written by a function, so each case can be built in both byte orders.
        std::function<void(Writer&)> chain;
        int32_t result;
        const char* expected;
    };
    const Case cases[] = {
        {"after a shape",
         [](Writer& ioChain) {
             WriteShape(ioChain, kFrame);
             Themes(ioChain, {472, 470});
         },
         kIFFOkay, "Frame 10,20,110,220 look 6 app 1 rs 5 layer 3 row 1 inv 0 user 1 theme 472 theme 470\n"},
        {"a count of 0 adds nothing",
         [](Writer& ioChain) {
             WriteShape(ioChain, kFrame);
             Themes(ioChain, {});
         },
         kIFFOkay, "user 1\n"},
        {"after an object without a reader it is kept with it",
         [](Writer& ioChain) {
             Writer sub{ioChain.big, {}};
             // Four bytes of data for the object and 8 for the theme chunk, its count and one id,
             // which the dump shows as "584f424a:4 54686d23:8". The chunk goes where the object
             // goes, even though it has a reader for other objects.
             sub.N(0, 4);
             ioChain.Chunk("XOBJ", sub);
             Themes(ioChain, {470});
         },
         kIFFOkay, "kept 584f424a:4 54686d23:8\n"},
        {"before any object", [](Writer& ioChain) { Themes(ioChain, {470}); }, kIFFBadForm, nullptr},
        {"a count past the chunk",
         [](Writer& ioChain) {
             WriteShape(ioChain, kFrame);
             Writer w{ioChain.big, {}};
             w.N(3, 4);
             w.N(470, 4);
             ioChain.Chunk("Thm#", w);
         },
         kIFFShortChunk, nullptr},
    };
    for (const Case& c : cases) {
        // Both orders must give the same answer; the count past the chunk, for instance, is
        // refused as 3 in either and not only because it was read swapped.
        for (bool big : {false, true}) {
            VIFFLayoutContent doc;
            ASSERT_EQ(Read(ChainForm(big, c.chain), doc), c.result) << c.label;
            if (c.expected == nullptr) {
                EXPECT_EQ(doc.GetFirstObject(1), nullptr) << c.label;
                continue;
            }
            EXPECT_NE(Dump(doc).find(c.expected), std::string::npos) << c.label << "\n" << Dump(doc);
        }
    }
}

namespace {

// A binary database's one form "Legacy" (number 7), its stored document in
// the database's first store.
ovak::VJSONValue ParseForm(const std::string& inText)
{
    // A text that does not parse is reported here, and the caller goes on with whatever value that
    // leaves.
    ovak::VJSONValue value;
    EXPECT_EQ(ovak::VJSONImporter::ParseUTF8(inText.data(), inText.size(), value), ovak::VE_OK);
    return value;
}

class LegacyForms : public ovak::VFormList {
public:
    // Knows the one name the subform asks for and answers null for others. A new object is made
    // for each call, and the caller takes over its reference.
    ovak::VFormInfo* RetainFormInfo(const ovak::VString& inName) const override
    {
        if (!inName.EqualToString(ovak::VString("Legacy"), true))
            return nullptr;
        rform record{};
        // The number 7 is the link between the parts: the list gives it for the name, and the
        // store below answers only for this number.
        record.formID = 7;
        record.formKind = 1;
        return new ovak::VFormInfo(this, nullptr, record, nullptr);
    }
    int32_t GetFormIDFromName(const ovak::VString& inName) const override
    {
        return inName.EqualToString(ovak::VString("Legacy"), true) ? 7 : 0;
    }
};

class FormStore : public ovak::CPseudoResContainer {
public:
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, ovak::VBlob& ioBlob, bool* outSwap) override
    {
        // The bytes were packed on this machine and are in its order, so the caller is told not to
        // swap them.
        if (outSwap != nullptr)
            *outSwap = false;
        // Other types and numbers, and a store that has not been filled yet, are reported as not
        // found. A blob that cannot be set gives -1, which is another error than a missing form.
        if (inType != ovak::kFormResourceTypeFO8Z || inID != 7 || fBytes.empty())
            return ovak::kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != ovak::VE_OK || ioBlob.PutData(fBytes.data(), fBytes.size()) != ovak::VE_OK)
            return -1;
        return 0;
    }
    std::vector<uint8_t> fBytes;
};

}   // namespace

// A subform of a form shown over a binary database previews that database's
// stored form and takes its size.
TEST(BinarySubform, PreviewsTheStoredFormOfABinaryDatabase)
{
    VIFFLayoutContent stored;
    auto* text = new TextObject();
    // Its right edge at 140 is the number the size is compared with at the end.
    text->SetBounds(Rect{8, 4, 28, 140});   // top, left, bottom, right
    text->_SetText(ovak::VString("Hello from the binary form"));
    text->SetName(ovak::VString("Caption"));
    stored.AppendObject(1, text);
    FormStore store;
    ASSERT_EQ(stored.PackFormat(store.fBytes), 0);
    ovak::V8ZDatabase database;
    // The database works with the test's own store. The store is declared first and so outlives
    // it, and the link is cut again before the test ends.
    database.SetFirstResourceContainer(&store);
    database.SetProjectFormList(new LegacyForms);
    ovak::VJSONLayoutDocument host(&database, ovak::VFilePath(ovak::VString("/nowhere/Forms/Host/form.8ZForm")));
    ovak::VJsonLayoutObject* object = nullptr;
    // The object is built from the same kind of text a project form stores, and names its detail
    // form "Legacy". Its own size of 50 by 20 differs from the form's, so a size taken from the
    // wrong place shows.
    ASSERT_TRUE(ovak::VJsonLayoutObject::CreateFromJSON(
        ovak::VString("S1"),
        ovak::VJSONValue(
            ParseForm(R"({"type":"subform","left":0,"top":0,"width":50,"height":20,"detailForm":"Legacy"})")),
        &host, object));
    host.AddObject(object);
    auto* subform = dynamic_cast<ovak::VJsonWidgetSubform*>(object);
    ASSERT_NE(subform, nullptr);
    ovak::VRecordingGraphicContext drawn;
    // Draws into a recorder, whose log is searched below for the stored text. After that the
    // binary form must be loaded and the project form must not be: the two are kept apart.
    subform->DrawObject(drawn, nullptr, 0, 0);
    ASSERT_NE(subform->GetLoadedBinaryForm(), nullptr);
    EXPECT_EQ(subform->GetLoadedForm(), nullptr);
    EXPECT_NE(drawn.GetLog().find("Hello from the binary form"), std::string::npos) << drawn.GetLog();
    short w = 0, h = 0;
    subform->BestSize(w, h);
    const Rect bounds = subform->GetLoadedBinaryForm()->GetPreviewBounds(false, 1, true);
    // The best size reaches from the form's origin to the right and bottom of the preview bounds,
    // so it includes the space before the first object.
    EXPECT_EQ(w, bounds.right);
    EXPECT_EQ(h, bounds.bottom);
    EXPECT_GE(w, 140);
    database.SetFirstResourceContainer(nullptr);
}

// A new form, whose header gives no default descriptions, stores both
// chunks after the name counters all the same: the descriptions of its
// objects without their own. Read back, those objects take them and draw
// as before; packing again gives the same bytes.
TEST(LayoutContent, ANewFormStoresTheDescriptionsOfObjectsWithoutTheirOwn)
{
    // No read and no header setting comes first, so this is the state in which the editor starts a
    // new form.
    VIFFLayoutContent fresh;
    ASSERT_FALSE(fresh.GetHeader().drawing);
    ASSERT_FALSE(fresh.GetHeader().font);
    LayoutObject* rect = fresh.CreateNewObject(2, Point{10, 20}, true, true);
    ASSERT_NE(rect, nullptr);
    ASSERT_FALSE(VIFFDescriptionsOf(rect)->drawing) << "a new object of a new form has none of its own";
    Bytes packed;
    ASSERT_EQ(fresh.PackFormat(packed), kIFFOkay);
    EXPECT_EQ(CountChunks(packed, "draw"), 1u);
    // One chunk of each kind for the whole form; the object adds none of its own.
    EXPECT_EQ(CountChunks(packed, "font"), 1u);
    int status = -1;
    std::vector<std::string> tags;
    std::istringstream lines(WalkerOutline(packed, &status));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        tags.push_back(tag);
    }
    EXPECT_EQ(status, 0);
    ASSERT_GE(tags.size(), 9u);
    // The two description chunks stand between the name counters and the flags. The list ends at
    // the page table, as the objects after it are not the matter here.
    EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 9),
              (std::vector<std::string>{"FORM", "Vers", "KhPr", "Layr", "Nam#", "draw", "font", "FLAG", "PAG#"}));

    VIFFLayoutContent read;
    ASSERT_EQ(Read(packed, read), kIFFOkay);
    ASSERT_TRUE(read.GetHeader().drawing);
    ASSERT_TRUE(read.GetHeader().font);
    // The object was created on the current page of the first document, so it is looked up on the
    // current page of the second.
    LayoutObject* again = read.GetFirstObject(read.GetCurrentPage());
    ASSERT_NE(again, nullptr);
    // After reading, the object has a drawing where it had none before. What must not change is
    // how it looks, so the settings are compared and not the presence of the bag.
    ASSERT_TRUE(VIFFDescriptionsOf(again)->drawing);
    ovak::VLayoutObjectDrawingSpec none, stored;
    // An empty bag gives the values an object without a description is drawn with; the stored bag
    // has to give the same ones.
    ovak::binaryform::DrawingSpecFromBag(ovak::VValueBag(), none);
    ovak::binaryform::DrawingSpecFromBag(*VIFFDescriptionsOf(again)->drawing, stored);
    EXPECT_EQ(stored.GetLineWidth(), none.GetLineWidth());
    EXPECT_EQ(stored.GetCornerRadius(), none.GetCornerRadius());
    EXPECT_EQ(stored.GetFillMode(), none.GetFillMode());
    EXPECT_EQ(stored.GetLineMode(), none.GetLineMode());
    EXPECT_TRUE(stored.GetFillColor() == none.GetFillColor());
    EXPECT_TRUE(stored.GetLineColor() == none.GetLineColor());
    ovak::VLayoutObjectFontSpec noFont, storedFont;
    ovak::binaryform::FontSpecFromBag(ovak::VValueBag(), noFont);
    ovak::binaryform::FontSpecFromBag(*read.GetHeader().font, storedFont);
    EXPECT_EQ(storedFont.GetSize(), noFont.GetSize());
    EXPECT_EQ(storedFont.GetStyleSheetID(), noFont.GetStyleSheetID());
    Bytes repacked;
    ASSERT_EQ(read.PackFormat(repacked), kIFFOkay);
    // Storing the defaults once must be the end of it: the form that now has them packs to the
    // same bytes as the form that had none.
    EXPECT_EQ(repacked, packed);
}
