// The stored forms of a styled document: its XHTML written and read back
// whole (style sheets, headers and footers, tables, pictures, sections,
// line breaks, references), the native ZIP form in bytes and in files, and
// inputs that must answer "ovak" 207 or no document, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocText.h"
#include "platform/text/VStyledText.h"
#include "platform/zip/VZipArchive.h"

using namespace ovak;

// Named, so that its helpers do not meet those of the other files of the
// program's batch.
namespace docstored_test {

std::string S(const VString& inText) { return inText.ToStdString(); }

// A PNG of one transparent pixel.
const std::string kPNG("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
                       "\0\0\0\nIDATx\x9c\x63\0\x01\0\0\x05\0\x01\x0d\x0a\x2d\xb4\0\0\0\0IEND\xae\x42\x60\x82",
                       67);

// A document with something of every kind the stored forms carry.
VRefPtr<VDocText> MakeRichDoc()
{
    // The order of the steps matters, because each position counts on the edits before it. The
    // text first takes 42 positions, each paragraph end counting as one, and the table goes in at
    // 37, just before "last". The inline picture is the last change to the body, since at position
    // 6 it moves all the text after it by one; the tests count with the moved positions.
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("Title\rHello world & <you>\rline\nbreak\rlast"));
    VRefPtr<VDocClassStyle> title(new VDocClassStyle(), false);
    title->SetClass(VString("Title"));
    title->SetElementName(VString(VDocClassStyle::kElementParagraph));
    VTextStyle big;
    // The mask in fSet says which fields of the style count, so a field filled in without its bit
    // would not be part of the style.
    big.fSet = VTextStyle::kSize | VTextStyle::kColor;
    big.fSize = 20;
    big.fColor = 0xFF336699;
    // The style is set before the sheet is registered and applied below, so that the paragraph
    // gets the size and colour together with the class.
    title->SetTextStyle(big);
    (void)doc->GetClassStyles().AddOrReplaceClassStyle(title.Get());
    (void)doc->ApplyClassStyle(VString("Title"), 0, 0, kDOC_NODE_TYPE_PARAGRAPH);
    VTextStyle bold;
    bold.fSet = VTextStyle::kBold;
    bold.fBold = true;
    doc->ApplyStyle(12, 17, bold);   // "world"
    VRefPtr<VDocTable> table(doc->InsertTable(doc->GetLength() - 5, 1, 2), false);
    // Row 0, column 1 is the second cell. The first stays empty, so the stored forms must also
    // carry a cell that holds nothing but its paragraph end.
    VRefPtr<VDocTableCell> cell(table->RetainCell(0, 1), false);
    int32_t cellStart = 0, cellEnd = 0;
    (void)doc->GetNodeRange(cell.Get(), cellStart, cellEnd);
    // The two empty cells stand at 37 and 38, so the word goes in at 38 and the body grows from 44
    // to 48 positions. "last" then starts at 43, and the section start asked for at 46 falls
    // inside that paragraph.
    doc->ReplaceText(cellStart, cellStart, VString("cell"));
    (void)doc->StartSectionAt(doc->GetLength() - 2);
    // The answer is the name under which the document keeps the bytes, "#1" for the first picture.
    // The inline picture refers to that name, while the floating one below names an outside source
    // and adds no bytes.
    const VString bytes = doc->AddPictureData(kPNG);
    VRefPtr<VDocImage> inlineImage(doc->InsertInlinePicture(6, 6, bytes), false);
    VRefPtr<VDocImage> floating(doc->AddFloatingPicture(VString("https://example.invalid/logo.png"), true), false);
    VDocProperty width;
    width.GetNumbers().push_back(120);
    floating->GetProperties()[kDOC_PROP_WIDTH] = width;
    // The last argument asks for the footer to be made if there is none. Section 2 must exist by
    // now, as no footer is made for a section the document does not have.
    VRefPtr<VDocContainer> footer(doc->RetainFooter(2, kPageSection_All, true), false);
    footer->ReplaceText(0, 0, VString("Page "));
    // Position 5 is right after "Page ". The "1" is only the text shown for the expression; the
    // reference itself has to survive storing.
    footer->ReplaceByRef(5, 5, kSpanTextRef_Expression, VString("PageNumber"), VString("1"));
    VRefPtr<VDocContainer> header(doc->RetainHeader(1, kPageSection_First, true), false);
    header->ReplaceText(0, 0, VString("First page"));
    return doc;
}

// Gives the error at the top of the current error stack, or VE_OK when the stack is empty. GetNth
// counts from 1, so the count itself is the index of the last entry.
VError LastError()
{
    VErrorContext& stack = VErrorContext::Current();
    return stack.GetCount() == 0 ? VE_OK : stack.GetNth(stack.GetCount())->GetError();
}

// Writes an archive of the entries in memory.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    // Entries are written in the order given, which DeclareSize relies on. A failed step marks the
    // test as failed but does not stop it, so the caller still gets whatever bytes there are.
    VZipWriter writer;
    for (const auto& [name, bytes] : inEntries)
        EXPECT_EQ(writer.AddBytes(VString(name.c_str()), bytes.data(), bytes.size(), -1), VE_OK) << name;
    std::string out;
    EXPECT_EQ(writer.FinishToBytes(out), VE_OK);
    return out;
}

// Searching goes on behind the text just put in, so a replacement that contains the searched text
// is not replaced again. inFrom must not be empty. In archive bytes both texts must have the same
// length, or the offsets and name lengths in the ZIP records no longer fit.
void ReplaceAll(std::string& ioBytes, const std::string& inFrom, const std::string& inTo)
{
    for (size_t at = ioBytes.find(inFrom); at != std::string::npos; at = ioBytes.find(inFrom, at + inTo.size()))
        ioBytes.replace(at, inFrom.size(), inTo);
}

// Declares a size for an entry in the archive's central directory.
void DeclareSize(std::string& ioBytes, const std::string& inName, uint32_t inSize)
{
    // Each central directory record starts with this signature. It holds the uncompressed size in
    // four bytes at offset 24 and the entry's name from offset 46.
    for (size_t at = ioBytes.find("PK\x01\x02"); at != std::string::npos; at = ioBytes.find("PK\x01\x02", at + 4)) {
        // Only the first characters of the name are compared, so "pictures/1" also fits
        // "pictures/10". The first record that fits is taken, which is the right one as long as
        // the shorter name was added to the archive earlier.
        if (ioBytes.compare(at + 46, inName.size(), inName) == 0) {
            // The value is copied in the machine's byte order, which is the ZIP order only on a
            // little-endian machine. The local header and the data keep the true size, so only the
            // directory makes the false claim.
            std::memcpy(&ioBytes[at + 24], &inSize, 4);
            return;
        }
    }
    ADD_FAILURE() << "no central entry " << inName;
}

// The smallest meta entry the reader accepts. The refused cases below change one of its two values
// at a time: another format name, or version 2.
const char kMeta[] = "{\"format\":\"8Z-document\",\"version\":1}";

TEST(DocStoredForm, XHTMLCarriesTheWholeDocumentAndReadsBackTheSame)
{
    VRefPtr<VDocText> doc = MakeRichDoc();
    // The test writes, reads and writes again. Equal texts alone would not show a loss that
    // happens in the first writing, so the checks further down look at the read document itself.
    const VString xhtml = VDocHTMLParserSerializer::SerializeDocument(*doc);
    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(xhtml), false);
    ASSERT_TRUE(back) << S(xhtml);
    // Written again, the document reads the same, to the character.
    EXPECT_EQ(S(VDocHTMLParserSerializer::SerializeDocument(*back)), S(xhtml));

    EXPECT_EQ(S(back->GetPlainText(0, -1)), S(doc->GetPlainText(0, -1)));
    EXPECT_NE(S(back->GetPlainText(0, -1)).find("line\nbreak\r"), std::string::npos);
    EXPECT_NE(S(xhtml).find("Hello"), std::string::npos);
    // The markup characters of the text must be escaped, or "<you>" would be read back as an
    // element.
    EXPECT_NE(S(xhtml).find("&amp; &lt;you&gt;"), std::string::npos);
    // "world" was made bold at 12 to 17; the picture put in at 6 moved it to 13 to 18.
    VRefPtr<VTreeTextStyle> world(back->RetainStyles(13, 18), false);
    EXPECT_TRUE(world->fUniform.fBold);
    const auto paras = back->GetParagraphs();
    EXPECT_EQ(S(paras[0].fParagraph->GetClass()), "Title");
    EXPECT_EQ(paras[0].fParagraph->GetText().GetBaseStyle().fColor, 0xFF336699u);
    // The sheet was registered as "Title" and is asked for as "title": the lookup ignores case,
    // while the paragraph's class above keeps its spelling.
    VRefPtr<VDocClassStyle> sheet(back->RetainStyleSheet(VString("title"), kDOC_NODE_TYPE_PARAGRAPH), false);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetTextStyle().fSize, 20);
    EXPECT_EQ(back->GetSectionCount(), 2);

    int32_t tableAt = -1;
    // Walks the positions until one lies in a table, which gives the table's first position. From
    // there six characters cover both cells: the empty one's paragraph end, then "cell" and its
    // end.
    for (int32_t pos = 0; pos < back->GetLength() && tableAt < 0; ++pos) {
        if (VRefPtr<VDocNode>(back->RetainNodeAt(pos, kDOC_NODE_TYPE_TABLE), false))
            tableAt = pos;
    }
    ASSERT_GE(tableAt, 0);
    EXPECT_EQ(S(back->GetPlainText(tableAt, tableAt + 6)), "\rcell\r");

    VRefPtr<VDocContainer> footer(back->RetainFooter(2, kPageSection_All, false), false);
    ASSERT_TRUE(footer);
    // Shows that the page number came back as a live expression and not as the plain text "1".
    EXPECT_TRUE(footer->HasPagingExpressions(0, -1));
    VRefPtr<VDocContainer> header(back->RetainHeader(1, kPageSection_First, false), false);
    ASSERT_TRUE(header);
    EXPECT_EQ(S(header->GetPlainText(0, -1)), "First page\r");

    ASSERT_EQ(back->GetInlineImages().size(), 1u);
    // The inline picture takes one position, 6. Its reference names the picture's ID and not the
    // name of its bytes, so both sides must still agree after reading.
    const auto refs = back->GetRefs(6, 7);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(S(refs[0].fSource), S(back->GetInlineImages()[0]->GetID()));
    ASSERT_EQ(back->GetFloatingImages().size(), 1u);
    const VDocImage& floating = *back->GetFloatingImages()[0];
    EXPECT_EQ(S(floating.GetProperties().at(kDOC_PROP_IMAGE_SOURCE).GetString()), "https://example.invalid/logo.png");
    EXPECT_EQ(S(floating.GetProperties().at(kDOC_PROP_IMAGE_ANCHOR).GetString()), "page");
    EXPECT_EQ(floating.GetProperties().at(kDOC_PROP_WIDTH).GetNumbers().at(0), 120);
}

TEST(DocStoredForm, PageSizeSectionOrientationsDatesAndUnitAreKept)
{
    VRefPtr<VDocText> doc = MakeRichDoc();
    // The height has a fraction, so a form that keeps whole numbers only would fail here.
    doc->SetPageSize(300, 400.5);
    doc->SetSectionOrientation(2, true);
    doc->SetSectionOrientation(1, false);
    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)),
                           false);
    ASSERT_TRUE(back);
    double width = 0, height = 0;
    ASSERT_TRUE(back->GetPageSize(width, height));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 400.5);
    // An orientation reads as 1 or 0 for the values set with true and false, and as -1 when the
    // section has none. An explicit false must therefore come back as 0.
    EXPECT_EQ(back->GetSectionOrientation(1), 0);
    EXPECT_EQ(back->GetSectionOrientation(2), 1);
    EXPECT_EQ(back->GetProperties().count(kDOC_PROP_DATE_CREATION), 0u);

    // The document's dates are kept as their XML texts.
    doc->GetProperties()[kDOC_PROP_DATE_CREATION].SetString(VString("2020-01-05T00:00:00.000Z"));
    doc->GetProperties()[kDOC_PROP_DATE_MODIFICATION].SetString(VString("2021-03-04T05:06:07.000Z"));
    doc->SetUserUnit(4);
    back.Adopt(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)));
    ASSERT_TRUE(back);
    EXPECT_EQ(S(back->GetProperties().at(kDOC_PROP_DATE_CREATION).GetString()), "2020-01-05T00:00:00.000Z");
    EXPECT_EQ(S(back->GetProperties().at(kDOC_PROP_DATE_MODIFICATION).GetString()), "2021-03-04T05:06:07.000Z");
    EXPECT_EQ(back->GetUserUnit(), 4);

    // A size that is no pair of positive numbers and an orientation of
    // another word are left out.
    const VString odd("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
                      "<head><template data-8z-class=\"section1\" data-8z-target=\"1\" "
                      "data-8z-page-orientation=\"sideways\"></template></head>"
                      "<body data-8z-page-width=\"-3\" data-8z-page-height=\"400\" "
                      "data-8z-date-creation=\"yesterday\"><p>x</p></body></html>\n");
    // Values that cannot be used cost only themselves: the document is still made. The height of
    // 400 is good, yet the size is dropped as a pair because the width is -3.
    VRefPtr<VDocText> plain(VDocHTMLParserSerializer::ParseDocument(odd), false);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->GetPageSize(width, height));
    EXPECT_EQ(plain->GetSectionOrientation(1), -1);
    EXPECT_EQ(plain->GetProperties().count(kDOC_PROP_DATE_CREATION), 0u);
}

TEST(DocStoredForm, XHTMLThatDoesNotParseGivesNoDocumentAndUnknownElementsAreDropped)
{
    // 300 elements are opened and none is closed, so the parser must answer no document however
    // deep it is when the text ends.
    std::string deep = "<html><body>";
    for (int i = 0; i < 300; ++i)
        deep += "<b>";
    for (const std::string& bad :
         {std::string(""), std::string("plain words"), std::string("<html><body><p><span>open"),
          std::string("<html><body></html>"), std::string("<html><body><p><span>x</p></body></html>"),
          std::string("<html><body><p class=unquoted>x</p></body></html>"), std::string("<html><!-- never ends"),
          std::string("<html></html><html></html>"), deep}) {
        VRefPtr<VDocText> doc(VDocHTMLParserSerializer::ParseDocument(VString(bad.c_str())), false);
        EXPECT_FALSE(doc) << bad.substr(0, 60);
    }
    // Only the paragraph with "kept" survives. The unknown element goes with all it holds, and so
    // do the loose text, the table without rows and the row outside a table, while the unknown
    // attribute leaves its paragraph in place.
    VRefPtr<VDocText> doc(VDocHTMLParserSerializer::ParseDocument(VString(
                              "<?xml version=\"1.0\"?><html><head><meta charset=\"x\"/></head><body>"
                              "<x a=\"1\"><p><span>dropped</span></p></x> stray <p class=\"Normal\" onclick=\"y\">"
                              "<span>kept</span></p><table></table><tr><td>lost</td></tr></body></html>")),
                          false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(S(doc->GetPlainText(0, -1)), "kept\r");
    EXPECT_FALSE(VRefPtr<VDocNode>(doc->RetainNodeAt(0, kDOC_NODE_TYPE_TABLE), false));
}

TEST(DocStoredForm, NativeFormRoundTripsInBytesAndFiles)
{
    VRefPtr<VDocText> doc = MakeRichDoc();
    std::string bytes;
    ASSERT_EQ(VDocNativeFormat::Write(*doc, bytes), VE_OK);
    EXPECT_TRUE(VDocNativeFormat::LooksNative(bytes.data(), bytes.size()));
    // The archive holds the three kinds of entry.
    VRefPtr<VZipArchive> archive(VZipArchive::OpenFromBytes(bytes.data(), bytes.size(), VString()), false);
    ASSERT_TRUE(archive);
    EXPECT_NE(archive->FindEntry(VString("document.xhtml"), false), nullptr);
    EXPECT_NE(archive->FindEntry(VString("meta.json"), false), nullptr);
    EXPECT_NE(archive->FindEntry(VString("pictures/1"), false), nullptr);

    // The variable starts as an error, so that VE_OK afterwards can only have been set by the
    // read.
    VError err = VE_UNKNOWN_ERROR;
    VRefPtr<VDocText> back(VDocNativeFormat::Read(bytes.data(), bytes.size(), err), false);
    ASSERT_TRUE(back);
    EXPECT_EQ(err, VE_OK);
    EXPECT_EQ(S(VDocHTMLParserSerializer::SerializeDocument(*back)),
              S(VDocHTMLParserSerializer::SerializeDocument(*doc)));
    // The name "#1" in the document corresponds to the entry "pictures/1" in the archive.
    ASSERT_NE(back->GetPictureData(VString("#1")), nullptr);
    EXPECT_EQ(*back->GetPictureData(VString("#1")), kPNG);
    // New pictures do not take a name read back.
    EXPECT_EQ(S(back->AddPictureData("more")), "#2");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "doc-native";
    // An existing folder is no error here, so the test can run again over the file an earlier run
    // left behind.
    std::filesystem::create_directories(folder);
    const VFilePath file(VString((folder / "letter.8zdoc").string().c_str()));
    ASSERT_EQ(VDocNativeFormat::WriteFile(*doc, file), VE_OK);
    VRefPtr<VDocText> fromFile(VDocNativeFormat::ReadFile(file, err), false);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(S(fromFile->GetPlainText(0, -1)), S(doc->GetPlainText(0, -1)));
    // A file that is not there answers its own error, not 207.
    VRefPtr<VDocText> missing(
        VDocNativeFormat::ReadFile(VFilePath(VString((folder / "none.8zdoc").string().c_str())), err), false);
    EXPECT_FALSE(missing);
    EXPECT_NE(err, VE_OK);
    EXPECT_NE(err, VE_DOC_NOT_NATIVE_FORMAT);
    // Empties the error stack, so that nothing the failed read put there is counted by what runs
    // next.
    VErrorContext::Current().Clear();
}

TEST(DocStoredForm, DataThatIsNotANativeDocumentAnswers207)
{
    const std::string xhtml = S(VDocHTMLParserSerializer::SerializeDocument(*VRefPtr<VDocText>(new VDocText(), false)));
    // This archive is read successfully at the end of the test, which shows that the cases built
    // from it are refused for their one change and not for the way they are put together.
    std::string good = Archive({{"meta.json", kMeta}, {"document.xhtml", xhtml}, {"pictures/1", kPNG}});
    std::string outside = Archive({{"meta.json", kMeta}, {"document.xhtml", xhtml}, {"aa/evil", "x"}});
    // The entry is added under a name of the same length, seven characters, and renamed in the
    // finished bytes. This changes the name both before the data and in the directory and moves
    // nothing.
    ReplaceAll(outside, "aa/evil", "../evil");
    std::string absolute = Archive({{"meta.json", kMeta}, {"document.xhtml", xhtml}, {"xetc/passwd", "x"}});
    ReplaceAll(absolute, "xetc/passwd", "/etc/passwd");
    std::string hugePicture = good;
    // Declares 4294967280 bytes, just under the limit of 32 bits, for a picture of 67. The
    // document below declares 2147483632, just under the limit of a signed number.
    DeclareSize(hugePicture, "pictures/1", 0xFFFFFFF0u);
    std::string hugeDocument = good;
    DeclareSize(hugeDocument, "document.xhtml", 0x7FFFFFF0u);
    std::vector<std::pair<std::string, std::string>> manyPictures{{"meta.json", kMeta}, {"document.xhtml", xhtml}};
    for (int i = 1; i <= 40; ++i)
        manyPictures.emplace_back("pictures/" + std::to_string(i), "p");
    std::string aboveTotal = Archive(manyPictures);
    // Each entry holds one byte but declares 8388608, so 40 of them claim 320 MiB. Counting up
    // from 1 suits the name comparison in DeclareSize, as "pictures/1" was added before
    // "pictures/10".
    for (int i = 1; i <= 40; ++i)   // each under the cap of one picture, together above the total
        DeclareSize(aboveTotal, "pictures/" + std::to_string(i), 8u << 20);

    struct Case {
        const char* fWhat;
        std::string fBytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a ZIP", "hello, world"},
        {"a ZIP signature only", "PK\x03\x04"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"entry outside the root", outside},
        {"absolute entry", absolute},
        {"no meta", Archive({{"document.xhtml", xhtml}})},
        {"no document", Archive({{"meta.json", kMeta}})},
        {"meta not JSON", Archive({{"meta.json", "{nope"}, {"document.xhtml", xhtml}})},
        {"other format", Archive({{"meta.json", "{\"format\":\"other\",\"version\":1}"}, {"document.xhtml", xhtml}})},
        {"later version",
         Archive({{"meta.json", "{\"format\":\"8Z-document\",\"version\":2}"}, {"document.xhtml", xhtml}})},
        {"XHTML that does not parse", Archive({{"meta.json", kMeta}, {"document.xhtml", "<html><body><p>"}})},
        {"huge picture declared", hugePicture},
        {"picture that is none", Archive({{"meta.json", kMeta}, {"document.xhtml", xhtml}, {"pictures/1", "bytes"}})},
        {"damaged picture",
         Archive({{"meta.json", kMeta}, {"document.xhtml", xhtml}, {"pictures/1", kPNG.substr(0, 20)}})},
        {"huge document declared", hugeDocument},
        {"pictures above the total", aboveTotal},
    };
    // The stack is cleared for each case because exactly one error is expected on it afterwards.
    // The error variable starts as VE_OK, so the refusal must have been written by the read.
    for (const Case& c : cases) {
        VErrorContext::Current().Clear();
        VError err = VE_OK;
        VRefPtr<VDocText> doc(VDocNativeFormat::Read(c.fBytes.data(), c.fBytes.size(), err), false);
        EXPECT_FALSE(doc) << c.fWhat;
        EXPECT_EQ(err, VE_DOC_NOT_NATIVE_FORMAT) << c.fWhat;
        // The one answer is on the stack, and nothing of the readers below.
        EXPECT_EQ(VErrorContext::Current().GetCount(), 1u) << c.fWhat;
        EXPECT_EQ(LastError(), VE_DOC_NOT_NATIVE_FORMAT) << c.fWhat;
    }
    VErrorContext::Current().Clear();
    VError err = VE_UNKNOWN_ERROR;
    EXPECT_TRUE(VRefPtr<VDocText>(VDocNativeFormat::Read(good.data(), good.size(), err), false));
    EXPECT_EQ(err, VE_OK);
}

}   // namespace docstored_test
