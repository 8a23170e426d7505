// The report file: a document saved to a stream and loaded back gives the
// same state through every getter, its chunk tree as the separate Python
// reader sees it, a document of the other byte order and legacy big-endian
// records written byte by byte here, and damaged streams that fail with the
// document reset and nothing read past their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "quickreport/detail/VQRDataRef.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQRSerializer.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/importexport/RunProgram.h"
#include "tests/platform/mac/iff/BigEndianBytes.h"

using ovak::VString;
using Bytes = std::vector<uint8_t>;

namespace {

std::string SerText(const VString& inText) { return inText.ToStdString(); }

// Joins the fields with slashes in a fixed order: name, size, justification, style, text color,
// back color, alternate back color. The tests compare whole strings such as
// "Abc/14/1/2/66051/16777215/-1", so a change of order here has to be made there too.
std::string FontText(const VQRFontInfo& inFont)
{
    return SerText(inFont.fontName) + "/" + std::to_string(inFont.size) + "/" + std::to_string(inFont.justification) +
           "/" + std::to_string(inFont.style) + "/" + std::to_string(inFont.textColor) + "/" +
           std::to_string(inFont.backColor) + "/" + std::to_string(inFont.altBackColor);
}

// Prints each edge as "style:color" with a blank after it. The blank after the last edge stays,
// and the expected border string in the byte order test ends with one as well.
std::string BorderText(const VQRBorder& inBorder)
{
    std::string out;
    for (int e = 0; e < VQRBorder::kEdgeCount; ++e)
        out += std::to_string(inBorder.edges[e].lineStyle) + ":" +
               std::to_string(inBorder.GetColor(VQRBorder::EdgePosition(e))) + " ";
    return out;
}

// Everything the getters of a document answer, one item a line.
std::string State(const VQRDocument& inDoc)
{
    // The state is built as text so that two documents compare with one EXPECT_EQ and a failure
    // shows the differing line. A property left out here goes unnoticed in such a comparison, so a
    // new getter needs its item below.
    std::string out;
    auto line = [&out](const std::string& inText) { out += inText + "\n"; };
    line("kind " + std::to_string(inDoc.GetReportKind()) + " table " + std::to_string(inDoc.GetCurrentTable()) +
         " breaks " + std::to_string(inDoc.GetBreakCount()) + " version " + std::to_string(inDoc.GetVersion()));
    std::string sorts = "sorts";
    for (int16_t s : inDoc.GetSorts())
        sorts += " " + std::to_string(s);
    line(sorts);
    int16_t margins[4];
    inDoc.GetMargins(margins);
    line("margins " + std::to_string(margins[0]) + " " + std::to_string(margins[1]) + " " + std::to_string(margins[2]) +
         " " + std::to_string(margins[3]));
    for (bool header : {true, false}) {
        std::string texts = header ? "header" : "footer";
        texts += " " + std::to_string(inDoc.GetHeaderHeight(header));
        for (int i = 0; i < 3; ++i) {
            VString t;
            inDoc.GetFooterHeaderString(header, i, t);
            texts += " [" + SerText(t) + "]";
        }
        VQRFontInfo font;
        inDoc.GetFooterHeaderFont(header, font);
        int32_t align = 0;
        // The logo appears only by its data size, so two pictures of equal length look the same
        // here. The comparison of saved bytes in the round trip test covers their content.
        const ovak::VPicture* logo = inDoc.GetFooterHeaderLogo(header, &align);
        texts += " " + FontText(font) + " logo " + (logo ? std::to_string(logo->GetDataSize()) : "none") + "@" +
                 std::to_string(align);
        line(texts);
    }
    const VQROutput::Settings* settings = inDoc.GetOutputSettings();
    std::string output = "output " + (settings ? std::to_string(settings->GetMenuCommand()) : std::string("none"));
    // A dynamic_cast of a null pointer gives null, so a document without output settings passes
    // both casts and prints just "none". The delimiters print as numbers: the settings of
    // BuildRich give "59,10".
    if (auto* text = dynamic_cast<const VQROutput_TextFile::Settings*>(settings))
        output += " " + std::to_string(text->fieldDelimiter) + "," + std::to_string(text->recordDelimiter);
    if (auto* html = dynamic_cast<const VQROutput_HtmlFile::Settings*>(settings))
        output += " " + SerText(html->GetHTMLTemplate());
    line(output + " delimiters " + std::to_string(inDoc.GetFieldDelimiter()) + "," +
         std::to_string(inDoc.GetRecordDelimiter()));
    for (int32_t c = 0; c < inDoc.CountColumns(); ++c) {
        const VQRDocument_Column& col = *inDoc.GetColumn(c);
        VString source, format;
        inDoc.GetDataSource(c, source, false);
        inDoc.GetColumnFormat(c, format);
        // A column whose reference is neither a field nor a formula keeps "none". A formula
        // without tokens prints -1, which sets it apart from one whose token length is 0.
        std::string ref = "none";
        if (auto* field = dynamic_cast<const VQRDocument_FieldRef*>(col.GetDataRef()))
            ref = "field " + std::to_string(field->Table()) + "." + std::to_string(field->GetField()) + "." +
                  std::to_string(field->GetSubfield());
        else if (auto* formula = dynamic_cast<const VQRDocument_Formula*>(col.GetDataRef()))
            ref = "formula " + SerText(formula->GetName()) + " tokens " +
                  std::to_string(formula->GetTokens() ? (*formula->GetTokens())->tokenLength : -1);
        line("column " + std::to_string(c) + " [" + SerText(col.title) + "] " + ref + " [" + SerText(source) +
             "] format [" + SerText(format) + "] width " + std::to_string(col.width) + " auto " +
             std::to_string(col.autoWidth) + " repeat " + std::to_string(col.repeatValues) + " hidden " +
             std::to_string(col.hidden) + " rows " + std::to_string(col.titleRowHidden) +
             std::to_string(col.detailRowHidden) + " reserved " + std::to_string(col.reserved));
        line("  fonts " + FontText(col.titleFont) + " " + FontText(col.detailFont));
        line("  borders " + BorderText(col.titleBorder) + "| " + BorderText(col.detailBorder));
        for (int32_t b = 0; b < col.CountBreaks(); ++b) {
            const VQRDocument_Break& item = *col.GetBreak(b);
            line("  break " + std::to_string(b) + " [" + SerText(item.title) + "] bits " +
                 std::to_string(item.computations) + " hidden " + std::to_string(item.hidden) + " space " +
                 std::to_string(item.extraSpace) + " " + FontText(item.font) + " " + BorderText(item.border));
        }
    }
    return out;
}

// A failed save is recorded by EXPECT_TRUE but does not stop the test, as a function with a return
// value cannot use ASSERT. The bytes are copied out because the stream ends with this function.
Bytes Save(const VQRDocument& inDoc)
{
    ovak::VPtrStream stream;
    EXPECT_TRUE(VQRSerializer::SaveToStream(&stream, &inDoc));
    auto* data = static_cast<const uint8_t*>(stream.GetDataPtr());
    return Bytes(data, data + stream.GetDataSize());
}

// The stream covers exactly the given bytes without copying them, so inBytes has to outlive the
// call. The result is returned unchecked, since some tests expect a failure.
bool Load(const Bytes& inBytes, VQRDocument& ioDoc)
{
    ovak::VConstPtrStream stream(inBytes.data(), inBytes.size());
    return VQRSerializer::LoadFromStream(&stream, &ioDoc, 1);
}

// The offset of the header of the n-th chunk with that ID in a document of
// this machine's order (little-endian: the letters reversed).
size_t FindChunk(const Bytes& inBytes, const char (&inId)[5], int inNth = 0)
{
    const char reversed[4] = {inId[3], inId[2], inId[1], inId[0]};
    // The scan starts behind the 4-byte prefix and stops where ID and size, 8 bytes together, no
    // longer fit. It moves byte by byte and does not follow the chunk tree, so the same four
    // letters inside chunk data would count as a match too.
    for (size_t i = 4; i + 8 <= inBytes.size(); ++i)
        if (std::memcmp(inBytes.data() + i, reversed, 4) == 0 && inNth-- == 0)
            return i;
    // The failure is recorded, and the 0 returned lets the caller go on; its patch then lands near
    // the start of the stream instead of in the wanted chunk.
    ADD_FAILURE() << "no chunk " << inId;
    return 0;
}

// Writes in this machine's order, which is the order of the chunks that Save produces. There is no
// bounds check: inOffset + 4 must not exceed the size.
void PutLong(Bytes& ioBytes, size_t inOffset, int32_t inValue) { std::memcpy(ioBytes.data() + inOffset, &inValue, 4); }

// The reader program takes a plain IFF file, so the prefix is dropped; inDoc must hold at least
// those 4 bytes. The exit status goes to outStatus and the program's output is returned.
std::string PythonDump(const Bytes& inDoc, int* outStatus)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "quick-reports";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "report.iff").string();
    // The chunk data begins after the 4-byte prefix.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(inDoc.data() + 4), std::streamsize(inDoc.size() - 4));
    // The temporary stream above is destroyed at the end of its statement, which flushes and
    // closes the file before the reader opens it.
    std::string out;
    *outStatus = ietest::RunProgram({"/usr/bin/python3", OVAK_IFF_READER, "dump", path}, &out, dir.string());
    return out;
}

class QRSerializerTest : public datatest::DataFixture {
protected:
    // A list report using every part of the file.
    void BuildRich(VQRDocument& ioDoc)
    {
        // An ASSERT that fails returns only from this helper; the calling test goes on with a
        // half-built document. ASSERT also requires the helper to return void.
        ASSERT_TRUE(ioDoc.SetCurrentTable(kClients));
        ASSERT_TRUE(ioDoc.InsertColumn(0, VString("[Clients]Name")));
        // A calculation, so this column holds a formula, while the columns on either side hold
        // plain fields. Both kinds of reference are thus saved, as a Frml chunk and two Fild
        // chunks.
        ASSERT_TRUE(ioDoc.InsertColumn(1, VString("[Clients]Amount*2")));
        ASSERT_TRUE(ioDoc.InsertColumn(2, VString("[Clients]Code")));
        // Two sorts give each column three breaks, two levels and the grand total, which the
        // expected chunk tree shows as three Brek groups a column.
        ioDoc.SetSorts({1, -3});
        ioDoc.SetColumnTitle(1, VString("Double\u00e9"));
        ioDoc.SetColumnWidth(2, 80);
        ioDoc.SetColumnFormat(1, VString("###,##0.00"));
        ioDoc.SetColRepeat(0, false);
        ioDoc.SetColHidden(2, true);
        ioDoc.GetColumn(2)->reserved = 7;
        ioDoc.SetRowHidden(-1, true);
        ioDoc.SetRowHidden(2, true);
        ioDoc.SetBreakExtraSpace(1, 6);
        ioDoc.SetBreakTitle(1, 0, VString("Sub ##S"));
        ioDoc.SetBreakComputation(1, 2, kQRSum | kQRDeviation);
        VQRFontInfo font;
        font.fontName = VString("Serif");
        font.size = 9;
        font.justification = 2;
        font.style = 3;
        font.textColor = 0x112233;
        font.backColor = 0x445566;
        font.altBackColor = 0x778899;
        ioDoc.SetFontInfo(0, 0, font);
        ioDoc.SetFontInfo(1, 3, font);
        ioDoc.SetFontInfo(0, 1000, font);
        VQRBorder border;
        border.edges[VQRBorder::kTop].lineStyle = 4;
        border.SetColor(VQRBorder::kTop, 0xABCDEF);
        // -1 fills all 32 bits, unlike the 24-bit colors around it, so a color cut to three bytes
        // on the way would show up.
        border.SetColor(VQRBorder::kLeft, -1);
        ioDoc.SetBorder(0, -1, border);
        ioDoc.SetBorder(1, -2, border);
        ioDoc.SetBorder(2, 3, border);   // the grand total, by breakCount
        ioDoc.SetBorder(2, 1, border);
        const int16_t margins[4] = {10, -20, 30, 40};
        ioDoc.SetMargins(margins);
        ioDoc.SetHeaderHeight(false, 33);
        ioDoc.SetFooterHeaderString(true, 0, VString("left"));
        ioDoc.SetFooterHeaderString(false, 2, VString("page \u2116"));
        ovak::VPicture logo;
        const uint8_t pixels[] = {1, 2, 3, 4, 5};
        ASSERT_EQ(logo.FromPtr(pixels, sizeof pixels, VString("image/png")), ovak::VE_OK);
        ioDoc.SetFooterHeaderLogo(false, 3, &logo);
        // The settings object is made with new and handed to the document; nothing in the tests
        // deletes it.
        ioDoc.SetOutputSettings(new VQROutput_TextFile::Settings(';', 10));
    }
};

TEST_F(QRSerializerTest, SavedReportLoadsBackTheSame)
{
    VQRDocument doc;
    BuildRich(doc);
    const Bytes bytes = Save(doc);
    // The prefix is big-endian, the chunks in this machine's order.
    ASSERT_GE(bytes.size(), 20u);
    // The words are 0x801A and the version 2. Each ID after them reads backwards because a
    // four-letter code is stored as a little-endian long: FORM becomes "MROF". Bytes 8 to 11, the
    // size of the outer group, are not compared.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Bytes({0x80, 0x1A, 0x00, 0x02}));
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "MROF");
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "TPER");
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "sreV");

    VQRDocument back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(back.GetVersion(), 25);
    // State prints the version, and the loaded document has its own, so the two are made equal
    // before the comparison. IsModified is checked after this call, so setting the version must
    // not mark the document either.
    back.SetVersion(doc.GetVersion());
    EXPECT_EQ(State(back), State(doc));
    EXPECT_FALSE(back.IsModified());
    // Saved again, the same bytes.
    EXPECT_EQ(Save(back), bytes);

    // The HTML settings keep their template.
    auto* html = new VQROutput_HtmlFile::Settings();
    html->SetHTMLTemplate(VString("<html><!--#8ZQRRow--></html>"));
    doc.SetOutputSettings(html);
    // The document loaded into still holds the first report; the comparison that follows also
    // shows that nothing of it stays behind.
    ASSERT_TRUE(Load(Save(doc), back));
    back.SetVersion(doc.GetVersion());
    EXPECT_EQ(State(back), State(doc));
}

TEST_F(QRSerializerTest, TheChunkTreeAsThePythonReaderSeesIt)
{
    VQRDocument doc;
    BuildRich(doc);
    int status = -1;
    const std::string dump = PythonDump(Save(doc), &status);
    ASSERT_EQ(status, 0) << dump;
    // The groups and chunks in the order written, without their data.
    std::string outline;
    // Reduces each line of the dump to its indent and ID, so nesting and order are compared but
    // sizes are not. A last line without a line break gives npos and ends the loop.
    for (size_t start = 0; start < dump.size();) {
        size_t end = dump.find('\n', start);
        std::string text = dump.substr(start, end - start);
        start = end == std::string::npos ? dump.size() : end + 1;
        if (text == "little" || text == "big")
            continue;
        size_t id = text.find_first_not_of(' ');
        std::string code = text.substr(id, 4);
        outline += text.substr(0, id) + code;
        // For a line like "FORM 120 Col " the first search finds the blank after FORM and the
        // second the one after the size, so the subtype starts one past it. Taking four characters
        // from there keeps the blank that belongs to "Col ".
        if (code == "FORM") {
            // "FORM <size> <subtype>": the subtype may end in a blank.
            const size_t subtype = text.find(' ', text.find(' ', id) + 1) + 1;
            outline += " " + text.substr(subtype, 4);
        }
        outline += "\n";
    }
    // The chunks that the three columns have in common: fonts, Info, then one Brek group for each
    // of the two sort levels and the grand total. What follows them differs by the kind of
    // reference, so it is added below.
    std::string column = "    Tfon\n    Lfon\n    Info\n"
                         "    FORM Brek\n      Font\n      Info\n      Brdr\n"
                         "    FORM Brek\n      Font\n      Info\n      Brdr\n"
                         "    FORM Brek\n      Font\n      Info\n      Brdr\n";
    // Header and footer both begin with these two. Only Futr then has a PICT, because BuildRich
    // sets a logo for the footer alone.
    std::string part = "    Heit\n    Strs\n";
    EXPECT_EQ(outline, "FORM REPT\n  Vers\n  StVr\n  Mrgn\n  FORM Head\n" + part + "    Font\n  FORM Futr\n" + part +
                           "    PICT\n    Font\n  Info\n  Sort\n" + "  FORM Col \n" + column +
                           "    Fild\n    TBrd\n    Brdr\n" + "  FORM Col \n" + column +
                           "    Frml\n    TBrd\n    Brdr\n" + "  FORM Col \n" + column +
                           "    Fild\n    TBrd\n    Brdr\n" + "  Outp\n");
}

TEST_F(QRSerializerTest, ADocumentOfTheOtherByteOrderLoads)
{
    using iff_test::BigEndian;
    BigEndian font;
    // A string is written as its byte count, a long of 2, then two-byte letters: "Abc" has the
    // count 6, "Nm" below 4, "T" 2 and the empty format 0. The first long is the text color,
    // 0x00010203 or 66051; the last two are the back colors.
    font.L(0x00010203).W(1).W(14).W(1).W(2).L(6).L(2).W('A').W('b').W('c').L(0x00FFFFFF).L(uint32_t(-1));
    BigEndian border;
    // Six edges of one style byte and one color long make 30 bytes. Styles run from 1 to 6, the
    // first color is -1 and the others are multiples of 0x00102030, so edge 2 reads back as
    // "3:2113632" and swapped edges would show.
    for (int e = 0; e < 6; ++e)
        border.B(uint8_t(e + 1)).L(e == 0 ? uint32_t(-1) : 0x00102030u * uint32_t(e));
    auto chunk = [](BigEndian& ioOut, const char(&inId)[5], const BigEndian& inData) {
        ioOut.Id(inId).L(uint32_t(inData.b.size()));
        ioOut.b.insert(ioOut.b.end(), inData.b.begin(), inData.b.end());
        // Chunks start at even offsets, so odd data gets a zero byte that the size does not count.
        // The report's Info has 13 bytes: its size says 13, and it takes 14.
        if (inData.b.size() & 1)
            ioOut.B(0);
    };
    auto group = [&chunk](BigEndian& ioOut, const char(&inSubtype)[5], const BigEndian& inInside) {
        // The subtype is part of the group's data, so its four bytes count in the size that chunk
        // writes.
        BigEndian data;
        data.Id(inSubtype);
        data.b.insert(data.b.end(), inInside.b.begin(), inInside.b.end());
        chunk(ioOut, "FORM", data);
    };
    BigEndian info, sort, colInfo, brekInfo, fild, brek, col, report;
    info.L(0).L(uint32_t(kClients)).L(2).B(1);
    sort.W(uint16_t(-1));
    // Width, four flags, title "Nm", empty format: an older writer without
    // the row flags.
    colInfo.W(50).B(0).B(9).B(1).B(0).L(4).L(2).W('N').W('m').L(0).L(2);
    brekInfo.L(2).L(2).W('T').W(17);   // an older break: no hidden flag, no space
    fild.L(uint32_t(kClients)).L(1).L(0);
    chunk(brek, "Font", font);
    chunk(brek, "Info", brekInfo);
    chunk(brek, "Brdr", border);
    // Only the chunks under test are here. Lfon and Brdr are left out of the column, and Vers,
    // Head, Futr and Outp, among others, out of the report, so the load must accept a document
    // without them.
    chunk(col, "Tfon", font);
    chunk(col, "Info", colInfo);
    group(col, "Brek", brek);
    group(col, "Brek", brek);
    chunk(col, "Fild", fild);
    chunk(col, "TBrd", border);
    chunk(report, "Info", info);
    chunk(report, "Sort", sort);
    group(report, "Col ", col);
    BigEndian file;
    // The prefix has the same bytes in both byte orders; only the chunks behind it differ.
    file.W(0x801A).W(2);
    group(file, "REPT", report);

    VQRDocument doc;
    ASSERT_TRUE(Load(file.b, doc));
    EXPECT_EQ(doc.GetSorts(), std::vector<int16_t>({-1}));
    ASSERT_EQ(doc.CountColumns(), 1);
    const VQRDocument_Column& column = *doc.GetColumn(0);
    EXPECT_EQ(SerText(column.title), "Nm");
    EXPECT_EQ(column.width, 50);
    // The 9 is the second flag byte, kept as a number: a reader that made it a bool would give 1.
    EXPECT_EQ(column.reserved, 9);
    EXPECT_FALSE(column.autoWidth);
    EXPECT_FALSE(column.titleRowHidden);
    EXPECT_EQ(FontText(column.titleFont), "Abc/14/1/2/66051/16777215/-1");
    EXPECT_EQ(BorderText(column.titleBorder), "1:-1 2:1056816 3:2113632 4:3170448 5:4227264 6:5284080 ");
    ASSERT_EQ(column.CountBreaks(), 2);
    EXPECT_EQ(SerText(column.GetBreak(0)->title), "T");
    EXPECT_EQ(column.GetBreak(0)->computations, 17);
    // The short Info chunk ends before these two values, so they must come out as false and 0 and
    // not from the bytes of the next chunk.
    EXPECT_FALSE(column.GetBreak(0)->hidden);
    EXPECT_EQ(column.GetBreak(0)->extraSpace, 0);
    auto* field = dynamic_cast<const VQRDocument_FieldRef*>(column.GetDataRef());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetField(), 1);
}

// The legacy records, big-endian, at the offsets older versions wrote.
struct LegacyWriter {
    Bytes b;
    // Appends zeros. W, L and P only overwrite and check no bounds, so the record must have been
    // appended with Zero before its fields are set.
    void Zero(size_t inCount) { b.insert(b.end(), inCount, 0); }
    void W(size_t inAt, int16_t inValue)
    {
        // The cast to unsigned keeps the bit pattern, so -1 is written as FF FF.
        b[inAt] = uint8_t(uint16_t(inValue) >> 8);
        b[inAt + 1] = uint8_t(inValue);
    }
    void L(size_t inAt, int32_t inValue)
    {
        for (int i = 0; i < 4; ++i)
            b[inAt + size_t(i)] = uint8_t(uint32_t(inValue) >> (24 - 8 * i));
    }
    void P(size_t inAt, const char* inText)
    {
        // A length byte, then the letters without a closing zero, so the text must be shorter than
        // 256 bytes and fit its field.
        b[inAt] = uint8_t(std::strlen(inText));
        std::memcpy(b.data() + inAt + 1, inText, std::strlen(inText));
    }
};

// A legacy report of version 3 over Clients: sorted on column 1, two
// columns (Name, then Amount with a sum), two breaks, the detail row hidden.
// Offsets count from the header record, after the 4-byte prefix.
LegacyWriter LegacyReport(int16_t inColumnCount)
{
    LegacyWriter w;
    w.Zero(834);
    w.W(0, 40);
    w.W(2, 30);
    w.W(4, 12);
    w.W(6, 14);
    w.W(12, 10);
    w.W(16, 8);
    w.b[18] = 1;
    w.b[19] = 4;
    w.W(22, -1);
    // The argument changes only this word; the loop below writes two columns whatever it is.
    w.W(28, inColumnCount);
    w.P(114, "Clients");
    // The header and footer texts lie in slots of 82 bytes, so this is the third footer text,
    // index 2.
    w.P(360 + 2 * 82, "p. \x8E");   // Mac Roman e acute
    w.W(610, 1);
    w.L(650, 1);
    w.L(698, 2);
    w.W(704, 2);
    w.W(706, 1);
    for (int c = 0; c < 2; ++c) {
        const size_t at = w.b.size();
        // A column record of 194 bytes and two break records of 112 make 418 bytes a column. With
        // the 834 of the header and the prefix the stream has 1674 bytes.
        w.Zero(194 + 2 * 112);
        w.P(at, c == 0 ? "Who" : "How much");
        w.b[at + 114] = 1;
        w.b[at + 115] = c == 0 ? 1 : 0;
        w.W(at + 152, 0);
        w.W(at + 154, c == 0 ? 1 : 3);
        w.W(at + 160, 11);
        w.W(at + 162, 9);
        w.b[at + 166] = 2;
        w.W(at + 172, c == 0 ? 0 : 70);
        w.b[at + 190] = 1;
        w.b[at + 191] = 0;
        const size_t line = at + 194;
        w.P(line, c == 0 ? "By #" : "");
        w.W(line + 54, 10);
        w.W(line + 56, 1);
        w.b[line + 58] = 1;
        w.b[line + 112 + 59] = c == 1 ? 0xE1 : 0;   // only the low five bits count
    }
    // The prefix goes in last so that the offsets above count from the header record. Callers that
    // change the returned bytes must add 4.
    w.b.insert(w.b.begin(), {0x80, 0x1A, 0x00, 0x03});
    return w;
}

TEST_F(QRSerializerTest, LegacyRecordsLoadIntoTheModel)
{
    const LegacyWriter w = LegacyReport(2);
    VQRDocument doc;
    ASSERT_TRUE(Load(w.b, doc));
    EXPECT_EQ(doc.GetReportKind(), kQRListReport);
    EXPECT_EQ(doc.GetHeaderHeight(true), 40);
    EXPECT_EQ(doc.GetHeaderHeight(false), 30);
    int16_t margins[4];
    doc.GetMargins(margins);
    // The older record supplies only the first and third margin; the other two must be 0.
    EXPECT_EQ(std::vector<int16_t>(margins, margins + 4), std::vector<int16_t>({12, 0, 14, 0}));
    VQRFontInfo font;
    doc.GetFooterHeaderFont(false, font);
    EXPECT_EQ(font.size, 8);
    EXPECT_EQ(font.style, 4);
    VString text;
    doc.GetFooterHeaderString(true, 0, text);
    EXPECT_EQ(SerText(text), "Clients");
    doc.GetFooterHeaderString(false, 2, text);
    EXPECT_EQ(SerText(text), "p. \u00e9");
    EXPECT_EQ(doc.GetSorts(), std::vector<int16_t>({1}));
    EXPECT_EQ(doc.GetBreakCount(), 2);
    ASSERT_EQ(doc.CountColumns(), 2);
    const VQRDocument_Column& who = *doc.GetColumn(0);
    const VQRDocument_Column& amount = *doc.GetColumn(1);
    EXPECT_EQ(SerText(who.title), "Who");
    EXPECT_TRUE(who.autoWidth);
    EXPECT_FALSE(amount.autoWidth);
    EXPECT_EQ(amount.width, 70);
    // The record has one font for the column, which serves both the title and the detail rows.
    EXPECT_EQ(FontText(who.titleFont), FontText(who.detailFont));
    EXPECT_EQ(who.titleFont.size, 11);
    EXPECT_EQ(who.titleFont.justification, 9);
    EXPECT_TRUE(who.repeatValues);
    EXPECT_TRUE(who.detailRowHidden);
    EXPECT_FALSE(who.titleRowHidden);
    EXPECT_EQ(SerText(who.GetBreak(0)->title), "By #");
    EXPECT_EQ(who.GetBreak(0)->font.size, 10);
    // The byte in the record is 0xE1, and its low five bits, 0xE1 & 0x1F, leave 1.
    EXPECT_EQ(amount.GetBreak(1)->computations, 1);
    auto* field = dynamic_cast<const VQRDocument_FieldRef*>(amount.GetDataRef());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Table(), kClients);
    EXPECT_EQ(field->GetField(), 3);

    // Without the flag word's sign the repeat and hidden bytes are not used.
    LegacyWriter older = LegacyReport(2);
    older.W(4 + 22, 0);   // past the prefix
    ASSERT_TRUE(Load(older.b, doc));
    // The repeat byte at 190 is still 1 in the record; only the cleared word at 22 makes the
    // result false.
    EXPECT_FALSE(doc.GetColumn(0)->repeatValues);
}

// Damaged streams: each fails, leaves an empty list report, and reads only
// the bytes it was given (the stream holds exactly them).
TEST_F(QRSerializerTest, DamagedStreamsFailCleanly)
{
    VQRDocument rich;
    BuildRich(rich);
    const Bytes good = Save(rich);
    // Checks the three things that tell an emptied document from the rich one. inWhat names the
    // case, since the same checks run for many streams.
    auto expectReset = [](const VQRDocument& inDoc, const std::string& inWhat) {
        EXPECT_EQ(inDoc.CountColumns(), 0) << inWhat;
        EXPECT_TRUE(inDoc.GetSorts().empty()) << inWhat;
        EXPECT_EQ(inDoc.GetReportKind(), kQRListReport) << inWhat;
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // A chunk header is 8 bytes, so +4 from FindChunk is the size and +8 the first long of the
    // data. In Info, +12 is the second long, the table. "Col " is a subtype, not a chunk ID, so -4
    // from it reaches the size of its FORM.
    const Case cases[] = {
        {"an Info chunk naming a missing table", [](Bytes& b) { PutLong(b, FindChunk(b, "Info", 0) + 12, 40); }},
        {"an unknown output code", [](Bytes& b) { PutLong(b, FindChunk(b, "Outp") + 8, 2502); }},
        {"formula tokens past their byte count",
         [](Bytes& b) {
             // The data of Frml starts with a byte count at +8; the tokens and their header follow
             // at +12.
             const size_t at = FindChunk(b, "Frml") + 12;   // the token header
             int16_t length = 30000;
             std::memcpy(b.data() + at + 2, &length, 2);
         }},
        {"a formula byte count past the chunk", [](Bytes& b) { PutLong(b, FindChunk(b, "Frml") + 8, 1 << 20); }},
        {"a picture claiming more bytes than remain", [](Bytes& b) { PutLong(b, FindChunk(b, "PICT") + 10, 1 << 24); }},
        {"a string count past its chunk", [](Bytes& b) { PutLong(b, FindChunk(b, "Strs") + 8, 1 << 30); }},
        {"a border cut short", [](Bytes& b) { PutLong(b, FindChunk(b, "TBrd") + 4, 12); }},
        {"a chunk size past the file", [](Bytes& b) { PutLong(b, FindChunk(b, "Col ", 0) - 4, 1 << 28); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a failure comes from one damage and not from those
        // before it.
        Bytes damaged = good;
        c.damage(damaged);
        VQRDocument doc;
        // The document is filled before the load, so a failing load that just left it alone would
        // not pass expectReset.
        BuildRich(doc);
        EXPECT_FALSE(Load(damaged, doc)) << c.what;
        expectReset(doc, c.what);
    }

    // Legacy headers whose counts exceed the stream.
    LegacyWriter legacy = LegacyReport(2);
    // 3000 column records of 194 bytes would need 582000 bytes, far more than the stream has.
    legacy.W(4 + 28, 3000);
    VQRDocument doc;
    EXPECT_FALSE(Load(legacy.b, doc));
    expectReset(doc, "legacy column count");
    // Built anew, so that the column count is right again and only the break count is wrong.
    legacy = LegacyReport(2);
    legacy.W(4 + 704, 30000);
    EXPECT_FALSE(Load(legacy.b, doc));
    expectReset(doc, "legacy break count");

    // Groups nested far deeper than a report nests them are refused before
    // their depth costs stack.
    {
        using iff_test::BigEndian;
        BigEndian nested;
        // The innermost group is empty: its size of 4 covers just the subtype.
        nested.Id("FORM").L(4).Id("Col ");
        for (int depth = 0; depth < 12; ++depth) {
            BigEndian outer;
            // Each size is exact, so the depth is what the load has to refuse. Every turn adds 12
            // bytes, and 12 turns put 13 groups inside REPT, where a report needs two, Brek within
            // Col.
            outer.Id("FORM").L(uint32_t(nested.b.size() + 4)).Id(depth % 2 ? "Col " : "Brek");
            outer.b.insert(outer.b.end(), nested.b.begin(), nested.b.end());
            nested = outer;
        }
        BigEndian file;
        file.W(0x801A).W(2).Id("FORM").L(uint32_t(nested.b.size() + 4)).Id("REPT");
        file.b.insert(file.b.end(), nested.b.begin(), nested.b.end());
        EXPECT_FALSE(Load(file.b, doc));
        expectReset(doc, "deeply nested groups");
    }

    // Every cut of a good document, and random bytes behind a good prefix.
    for (size_t n = 0; n < good.size(); n += 7) {
        // The cuts start at 0, an empty stream, and the step of 7 makes them fall on odd and even
        // offsets, within headers as well as data. The full length is never reached, so each load
        // has to fail.
        Bytes cut(good.begin(), good.begin() + ptrdiff_t(n));
        EXPECT_FALSE(Load(cut, doc)) << n;
        expectReset(doc, "cut at " + std::to_string(n));
    }
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(128);
    for (int turn = 0; turn < 200; ++turn) {
        // Each third turn has version 2, the chunk format; the others go through 0 to 4 and so
        // reach the legacy records too. The length runs from 4, the prefix alone, to 2003 bytes.
        Bytes noise = {0x80, 0x1A, 0x00, uint8_t(turn % 3 == 0 ? 2 : turn % 5)};
        noise.resize(4 + random() % 2000);
        for (size_t i = 4; i < noise.size(); ++i)
            noise[i] = uint8_t(random());
        (void)Load(noise, doc);   // any answer, as long as nothing is read past the bytes
    }
}

TEST_F(QRSerializerTest, ThePostProcessingCompletesWhatTheFileLacks)
{
    // A cross table whose file holds two columns gets a third.
    VQRDocument cross;
    cross.SetReportKind(kQRCrossTable);
    // Takes away one column of the cross table before saving, so the file holds fewer than the
    // load must deliver.
    cross.DeleteColumn(2);
    VQRDocument back;
    ASSERT_TRUE(Load(Save(cross), back));
    EXPECT_EQ(back.CountColumns(), 3);
    EXPECT_EQ(back.GetColumn(2)->CountBreaks(), 3);

    // Formulas without a number are numbered from the last column to the
    // first; a stream without the magic is a legacy document of version 0.
    VQRDocument list;
    ASSERT_TRUE(list.InsertColumn(0, VString("[Clients]Amount+1")));
    ASSERT_TRUE(list.InsertColumn(1, VString("[Clients]Amount+2")));
    // Clears the numbers, so the load has to give out new ones. Counting from the last column,
    // column 1 gets 1 and column 0 gets 2.
    list.GetDataRef(0)->SetFormulaID(-1);
    list.GetDataRef(1)->SetFormulaID(-1);
    Bytes bytes = Save(list);
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(back.GetDataRef(1)->GetFormulaID(), 1);
    EXPECT_EQ(back.GetDataRef(0)->GetFormulaID(), 2);
    // The first word becomes 0x001A, so the chunk data is read as a legacy header and the load
    // fails.
    bytes[0] = 0;
    EXPECT_FALSE(Load(bytes, back));
}

}   // namespace
