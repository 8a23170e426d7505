// The styled document: positions over paragraphs and tables, range
// replacement that splits and merges paragraphs, styles and style sheets,
// sections with their headers and footers, pictures, copies of ranges and
// documents put into others, and the change stamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

std::string S(const VString& inText) { return inText.ToStdString(); }

// A document whose body holds the text (each '\r' ends a paragraph).
VRefPtr<VDocText> MakeDoc(const char* inText)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString(inText));
    return doc;
}

std::string Plain(const VDocFlow& inFlow) { return S(inFlow.GetPlainText(0, -1)); }

VTextStyle Bold()
{
    VTextStyle style;
    style.fSet = VTextStyle::kBold;
    style.fBold = true;
    return style;
}

TEST(DocText, RangesReplacedSplitAndMergeParagraphsAndKeepTheLastEnd)
{
    struct Case {
        const char* fStart;
        int32_t fFrom, fTo;
        const char* fText;
        const char* fPlain;   // the body afterwards
        size_t fParagraphs;
    };
    const Case cases[] = {
        {"", 0, 0, "abc", "abc\r", 1},
        {"abc", 1, 1, "X\rY", "aX\rYbc\r", 2},
        {"ab\rcd", 1, 4, "", "ad\r", 1},         // the paragraph end between them goes
        {"ab\rcd", 0, -1, "", "\r", 1},          // everything: one empty paragraph stays
        {"ab\rcd", 6, 6, "!", "ab\rcd!\r", 2},   // at the length: before the last end
        {"ab\r\ncd", 0, 0, "", "ab\rcd\r", 2},   // "\r\n" is one end
        {"ab\ncd", 0, 0, "", "ab\ncd\r", 1},     // '\n' breaks a line only
        {"one\rtwo\rthree", 2, 9, "-", "on-hree\r", 1},
    };
    for (const Case& c : cases) {
        VRefPtr<VDocText> doc = MakeDoc(c.fStart);
        doc->ReplaceText(c.fFrom, c.fTo, VString(c.fText));
        EXPECT_EQ(Plain(*doc), c.fPlain) << c.fStart << " " << c.fFrom << "-" << c.fTo;
        EXPECT_EQ(doc->GetParagraphs().size(), c.fParagraphs) << c.fStart;
        EXPECT_EQ(doc->GetLength(), int32_t(std::string(c.fPlain).size())) << c.fStart;
    }
}

TEST(DocText, PositionsFindParagraphsAndCharacters)
{
    VRefPtr<VDocText> doc = MakeDoc("ab\rcde");
    EXPECT_EQ(doc->GetLength(), 7);
    EXPECT_EQ(doc->GetCharAt(1), UniChar('b'));
    EXPECT_EQ(doc->GetCharAt(2), UniChar('\r'));
    EXPECT_EQ(doc->GetCharAt(3), UniChar('c'));
    EXPECT_EQ(doc->GetCharAt(7), 0);
    EXPECT_EQ(doc->GetParagraphAt(2).fStart, 0);
    EXPECT_EQ(doc->GetParagraphAt(3).fStart, 3);
    EXPECT_EQ(S(doc->GetPlainText(1, 4)), "b\rc");
    VRefPtr<VDocNode> para(doc->RetainNodeAt(4, kDOC_NODE_TYPE_PARAGRAPH), false);
    ASSERT_TRUE(para);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(doc->GetNodeRange(para.Get(), start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    EXPECT_FALSE(VRefPtr<VDocNode>(doc->RetainNodeAt(4, kDOC_NODE_TYPE_TABLE), false));
    // The body is the node without an identifier.
    EXPECT_EQ(VRefPtr<VDocNode>(doc->RetainNodeByID(VString()), false).Get(), doc.Get());
    EXPECT_EQ(VRefPtr<VDocNode>(doc->RetainNodeByID(para->GetID()), false).Get(), para.Get());
}

TEST(DocText, StylesApplyAcrossParagraphsAndReadBackAsATree)
{
    VRefPtr<VDocText> doc = MakeDoc("abc\rdef");
    const uint32_t stamp = doc->GetDocStamp();
    doc->ApplyStyle(1, 5, Bold());
    EXPECT_GT(doc->GetDocStamp(), stamp);
    VRefPtr<VTreeTextStyle> inside(doc->RetainStyles(1, 3), false);
    EXPECT_TRUE(inside->fUniform.Has(VTextStyle::kBold));
    EXPECT_TRUE(inside->fUniform.fBold);
    VRefPtr<VTreeTextStyle> across(doc->RetainStyles(0, 7), false);
    EXPECT_NE(across->fMixed & VTextStyle::kBold, 0u);
    EXPECT_FALSE(across->fUniform.Has(VTextStyle::kBold));
    // a | bc | d | ef: four pieces of uniform style.
    ASSERT_EQ(across->fPieces.size(), 4u);
    EXPECT_EQ(across->fPieces[1].fStart, 1);
    EXPECT_EQ(across->fPieces[1].fEnd, 3);
    EXPECT_TRUE(across->fPieces[2].fStyle.fBold);
    EXPECT_EQ(across->fPieces[2].fStart, 4);
    EXPECT_FALSE(across->fPieces[3].fStyle.fBold);
    // Typing after a bold character goes on in bold.
    doc->ReplaceText(2, 2, VString("X"));
    VRefPtr<VTreeTextStyle> typed(doc->RetainStyles(2, 3), false);
    EXPECT_TRUE(typed->fUniform.fBold);
    // Alignment is the paragraph's whole.
    VTextStyle center;
    center.fSet = VTextStyle::kAlign;
    center.fAlign = VTextStyle::kAlignCenter;
    doc->ApplyStyle(1, 1, center);
    VRefPtr<VTreeTextStyle> first(doc->RetainStyles(0, 4), false);
    EXPECT_TRUE(first->fUniform.Has(VTextStyle::kAlign));
    EXPECT_EQ(first->fUniform.fAlign, VTextStyle::kAlignCenter);
    VRefPtr<VTreeTextStyle> second(doc->RetainStyles(5, 7), false);
    EXPECT_NE(second->fUniform.fAlign, VTextStyle::kAlignCenter);
}

TEST(DocText, StyleSheetsGiveParagraphsTheirClassAndCharactersAPlainStyle)
{
    VRefPtr<VDocText> doc = MakeDoc("abc\rdef");
    VRefPtr<VDocClassStyle> title(new VDocClassStyle(), false);
    title->SetClass(VString("Title"));
    VTextStyle big;
    big.fSet = VTextStyle::kSize | VTextStyle::kFont;
    big.fSize = 24;
    big.fFont = VString("DejaVu Serif");
    title->SetTextStyle(big);
    ASSERT_TRUE(doc->GetClassStyles().AddOrReplaceClassStyle(title.Get()));
    VRefPtr<VDocClassStyle> strong(new VDocClassStyle(), false);
    strong->SetClass(VString("strong"));
    strong->SetElementName(VString(VDocClassStyle::kElementSpan));
    strong->SetTargetType(kDOC_NODE_TYPE_UNKNOWN);
    strong->SetTextStyle(Bold());
    ASSERT_TRUE(doc->GetClassStyles().AddOrReplaceClassStyle(strong.Get()));

    EXPECT_EQ(title->GetTextStyle(), big);
    ASSERT_TRUE(doc->ApplyClassStyle(VString("title"), 4, 5, kDOC_NODE_TYPE_PARAGRAPH));
    const auto paras = doc->GetParagraphs();
    EXPECT_EQ(S(paras[1].fParagraph->GetClass()), "Title");
    EXPECT_EQ(paras[1].fParagraph->GetText().GetBaseStyle().fSize, 24);
    EXPECT_NE(S(paras[0].fParagraph->GetClass()), "Title");
    // "Normal" is there from the start.
    EXPECT_TRUE(doc->ApplyClassStyle(VString("Normal"), 0, 0, kDOC_NODE_TYPE_PARAGRAPH));

    ASSERT_TRUE(doc->ApplyClassStyle(VString("strong"), 0, 2, kDOC_NODE_TYPE_UNKNOWN));
    VRefPtr<VTreeTextStyle> styles(doc->RetainStyles(0, 2), false);
    EXPECT_TRUE(styles->fUniform.fBold);
    EXPECT_EQ(S(paras[0].fParagraph->GetClass()), "normal");   // a character sheet leaves the class alone
    EXPECT_FALSE(doc->ApplyClassStyle(VString("nothing"), 0, 2, kDOC_NODE_TYPE_PARAGRAPH));
}

TEST(DocText, TablesCountTheirCellsAndEditsStayInsideCells)
{
    VRefPtr<VDocText> doc = MakeDoc("before\rafter");
    VRefPtr<VDocTable> table(doc->InsertTable(7, 2, 2), false);
    ASSERT_TRUE(table);
    // before\r | 4 empty cells | after\r
    EXPECT_EQ(doc->GetLength(), 7 + 4 + 6);
    VRefPtr<VDocTableCell> cell(table->RetainCell(0, 1), false);
    ASSERT_TRUE(cell);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(doc->GetNodeRange(cell.Get(), start, end));
    EXPECT_EQ(start, 8);
    doc->ReplaceText(8, 8, VString("B"));
    VRefPtr<VDocNode> found(doc->RetainNodeAt(8, kDOC_NODE_TYPE_TABLE), false);
    EXPECT_EQ(found.Get(), table.Get());
    EXPECT_EQ(S(doc->GetPlainText(0, -1)), "before\r\rB\r\r\rafter\r");
    // A range from the text before into the table empties what it covers
    // and merges nothing across the table's edge.
    doc->ReplaceText(3, 9, VString("*"));
    EXPECT_EQ(S(doc->GetPlainText(0, -1)), "bef*\r\r\r\r\rafter\r");
    EXPECT_EQ(table->GetRowCount(), 2);
    // Inside a cell no table goes.
    EXPECT_FALSE(VRefPtr<VDocTable>(doc->InsertTable(6, 1, 1), false));
    // A range that covers the table whole takes it away.
    doc->ReplaceText(0, -1, VString());
    EXPECT_FALSE(VRefPtr<VDocNode>(doc->RetainNodeAt(0, kDOC_NODE_TYPE_TABLE), false));
    EXPECT_EQ(doc->GetLength(), 1);
}

TEST(DocText, SectionsHeadersAndFootersByClass)
{
    struct Name {
        ePageSection fKind;
        int32_t fSection;
        const char* fClass;
    };
    for (const Name& n :
         {Name{kPageSection_All, 1, "section1"}, Name{kPageSection_First, 2, "section2-first"},
          Name{kPageSection_Left, 3, "section3-left"}, Name{kPageSection_Right, 12, "section12-right"}}) {
        const VString name = VDocText::GetClassPageSection(n.fKind, n.fSection);
        EXPECT_EQ(S(name), n.fClass);
        EXPECT_EQ(VDocText::GetPageSectionIndexFromClass(name), n.fSection);
        ePageSection kind = kPageSection_All;
        EXPECT_TRUE(VDocText::IsClassPageSection(name, kind));
        EXPECT_EQ(kind, n.fKind);
    }
    for (const char* bad : {"section", "sections1", "section0x", "Normal", "section99999999"})
        EXPECT_EQ(VDocText::GetPageSectionIndexFromClass(VString(bad)), 0) << bad;

    VRefPtr<VDocText> doc = MakeDoc("one\rtwo\rthree");
    EXPECT_EQ(doc->GetSectionCount(), 1);
    EXPECT_FALSE(doc->StartSectionAt(0));   // the first paragraph always starts section 1
    ASSERT_TRUE(doc->StartSectionAt(5));
    EXPECT_EQ(doc->GetSectionCount(), 2);
    EXPECT_EQ(doc->GetSectionIndexAt(3), 1);
    EXPECT_EQ(doc->GetSectionIndexAt(4), 2);
    EXPECT_EQ(doc->GetSectionIndexAt(12), 2);
    int32_t first = 0, last = 0;
    doc->GetSectionRange(0, -1, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);

    EXPECT_FALSE(VRefPtr<VDocContainer>(doc->RetainHeader(2, kPageSection_All, false), false));
    EXPECT_FALSE(VRefPtr<VDocContainer>(doc->RetainHeader(3, kPageSection_All, true), false));   // no section 3
    VRefPtr<VDocContainer> header(doc->RetainHeader(2, kPageSection_All, true), false);
    ASSERT_TRUE(header);
    EXPECT_EQ(S(header->GetClass()), "section2-header");
    EXPECT_TRUE(VDocText::IsClassPageHeader(header->GetClass()));
    EXPECT_FALSE(VDocText::IsClassPageFooter(header->GetClass()));
    EXPECT_EQ(header->GetDocument(), doc.Get());
    // A header is a flow of its own: the body does not count it.
    const int32_t bodyLength = doc->GetLength();
    header->ReplaceText(0, 0, VString("Page title"));
    EXPECT_EQ(Plain(*header), "Page title\r");
    EXPECT_EQ(doc->GetLength(), bodyLength);
    EXPECT_EQ(VRefPtr<VDocNode>(doc->RetainNodeByID(header->GetID()), false).Get(), header.Get());

    // Left and right pages come and go together, with their headers.
    VRefPtr<VDocContainer> left(doc->RetainFooter(1, kPageSection_Left, true), false);
    ASSERT_TRUE(left);
    EXPECT_TRUE(VRefPtr<VDocClassStyle>(doc->RetainSection(1, kPageSection_Right, false), false));
    EXPECT_TRUE(doc->RemoveSubSection(1, kPageSection_Right));
    EXPECT_FALSE(VRefPtr<VDocClassStyle>(doc->RetainSection(1, kPageSection_Left, false), false));
    EXPECT_FALSE(VRefPtr<VDocContainer>(doc->RetainFooter(1, kPageSection_Left, false), false));
    EXPECT_EQ(left->GetDocument(), nullptr);
}

TEST(DocText, PicturesInlineAndFloatingWithTheirBytes)
{
    VRefPtr<VDocText> doc = MakeDoc("ab");
    const VString bytesID = doc->AddPictureData("PNG bytes");
    EXPECT_EQ(S(bytesID), "#1");
    VRefPtr<VDocImage> image(doc->InsertInlinePicture(1, 1, bytesID), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(doc->GetLength(), 4);   // a, the picture, b, the end
    EXPECT_EQ(doc->GetCharAt(1), UniChar(0xFFFC));
    const auto refs = doc->GetRefs(0, 4);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].fKind, int32_t(kSpanTextRef_Image));
    EXPECT_EQ(S(refs[0].fSource), S(image->GetID()));
    EXPECT_EQ(refs[0].fStart, 1);
    VRefPtr<VDocImage> floating(doc->AddFloatingPicture(VString("https://example.invalid/a.png"), true), false);
    EXPECT_EQ(VRefPtr<VDocNode>(doc->RetainNodeByID(floating->GetID()), false).Get(), floating.Get());
    EXPECT_TRUE(doc->RemoveFloatingPicture(floating->GetID()));
    EXPECT_FALSE(doc->RemoveFloatingPicture(floating->GetID()));

    // A copy of the range brings the picture and its bytes.
    VRefPtr<VDocText> copy(doc->CopyRange(1, 2), false);
    EXPECT_EQ(copy->GetLength(), 2);
    ASSERT_EQ(copy->GetInlineImages().size(), 1u);
    ASSERT_NE(copy->GetPictureData(bytesID), nullptr);
    EXPECT_EQ(*copy->GetPictureData(bytesID), "PNG bytes");

    // Put into a document that already keeps "#1", the bytes get a new name.
    VRefPtr<VDocText> other = MakeDoc("xy");
    (void)other->AddPictureData("other bytes");
    other->ReplaceRangeByDocument(*copy, 1, 1);
    EXPECT_EQ(other->GetLength(), 4);
    EXPECT_EQ(other->GetParagraphs().size(), 1u);
    EXPECT_EQ(other->GetCharAt(1), UniChar(0xFFFC));
    ASSERT_NE(other->GetPictureData(VString("#2")), nullptr);
    EXPECT_EQ(*other->GetPictureData(VString("#2")), "PNG bytes");
    ASSERT_EQ(other->GetInlineImages().size(), 1u);
}

TEST(DocText, CopiesOfRangesAndDocumentsPutIntoOthers)
{
    VRefPtr<VDocText> doc = MakeDoc("one\rtwo\rthree");
    doc->ApplyStyle(4, 7, Bold());
    VRefPtr<VDocText> copy(doc->CopyRange(2, 10), false);
    EXPECT_EQ(Plain(*copy), "e\rtwo\rth\r");
    VRefPtr<VTreeTextStyle> styles(copy->RetainStyles(2, 5), false);
    EXPECT_TRUE(styles->fUniform.fBold);

    // Middle paragraphs come whole, the first and last join the halves.
    VRefPtr<VDocText> target = MakeDoc("[]");
    target->ReplaceRangeByDocument(*copy, 1, 1);
    EXPECT_EQ(Plain(*target), "[e\rtwo\rth]\r");
    VRefPtr<VTreeTextStyle> moved(target->RetainStyles(3, 6), false);
    EXPECT_TRUE(moved->fUniform.fBold);

    // A table the range holds whole comes as a table.
    VRefPtr<VDocText> withTable = MakeDoc("a\rb");
    VRefPtr<VDocTable> table(withTable->InsertTable(2, 1, 2), false);
    VRefPtr<VDocText> tableCopy(withTable->CopyRange(0, -1), false);
    VRefPtr<VDocNode> copied(tableCopy->RetainNodeAt(2, kDOC_NODE_TYPE_TABLE), false);
    ASSERT_TRUE(copied);
    EXPECT_NE(copied.Get(), table.Get());
    EXPECT_EQ(tableCopy->GetLength(), withTable->GetLength());
}

TEST(DocText, EveryEditRaisesTheChangeStamp)
{
    VRefPtr<VDocText> doc = MakeDoc("abc");
    uint32_t stamp = doc->GetDocStamp();
    auto rose = [&]() {
        const bool up = doc->GetDocStamp() > stamp;
        stamp = doc->GetDocStamp();
        return up;
    };
    doc->ReplaceText(0, 0, VString("x"));
    EXPECT_TRUE(rose());
    doc->ApplyStyle(0, 1, Bold());
    EXPECT_TRUE(rose());
    doc->ReplaceByRef(0, 1, kSpanTextRef_Expression, VString("PageNumber"), VString("1"));
    EXPECT_TRUE(rose());
    EXPECT_TRUE(doc->HasPagingExpressions(0, -1));
    EXPECT_TRUE(doc->FreezeExpressions(0, -1, nullptr));
    EXPECT_TRUE(rose());
    EXPECT_FALSE(doc->HasPagingExpressions(0, -1));
    VRefPtr<VDocContainer> footer(doc->RetainFooter(1, kPageSection_All, true), false);
    EXPECT_TRUE(rose());
    footer->ReplaceText(0, 0, VString("f"));
    EXPECT_TRUE(rose());
    (void)doc->AddPictureData("x");
    EXPECT_TRUE(rose());
    (void)doc->GetPlainText(0, -1);
    VRefPtr<VTreeTextStyle> styles(doc->RetainStyles(0, -1), false);
    EXPECT_FALSE(rose());
}

}   // namespace

// Merging joins the paragraphs a range meets (within their flow: a cell's
// stay in the cell) with line breaks; splitting makes the line breaks of
// the paragraphs a range meets paragraph ends again. Positions stay.
TEST(DocText, ParagraphsMergeIntoOneAndSplitAtTheirLineBreaks)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("one\rtwo\rthree\rfour"));
    ASSERT_EQ(doc->GetParagraphs().size(), 4u);
    const uint32_t stamp = doc->GetDocStamp();
    // A caret, and a range ending at the next paragraph's start, merge nothing.
    EXPECT_FALSE(doc->MergeParagraphs(5, 5));
    EXPECT_FALSE(doc->MergeParagraphs(4, 8));
    EXPECT_EQ(doc->GetDocStamp(), stamp);
    // From inside "two" to inside "three"... and "four" not met.
    ASSERT_TRUE(doc->MergeParagraphs(5, 10));
    EXPECT_EQ(doc->GetPlainText(0, doc->GetLength()).ToStdString(), "one\rtwo\nthree\rfour\r");
    ASSERT_EQ(doc->GetParagraphs().size(), 3u);
    ASSERT_TRUE(doc->MergeParagraphs(0, doc->GetLength()));
    EXPECT_EQ(doc->GetParagraphs().size(), 1u);
    EXPECT_EQ(doc->GetPlainText(0, doc->GetLength()).ToStdString(), "one\ntwo\nthree\nfour\r");
    // Split at a caret: the paragraph that holds it.
    ASSERT_TRUE(doc->SplitParagraphs(2, 2));
    EXPECT_EQ(doc->GetPlainText(0, doc->GetLength()).ToStdString(), "one\rtwo\rthree\rfour\r");
    EXPECT_FALSE(doc->SplitParagraphs(0, doc->GetLength()));

    // In a table: the paragraphs of one cell merge, never across cells.
    VRefPtr<VDocText> table(new VDocText(), false);
    table->EnsureParagraph();
    VRefPtr<VDocTable> grid(table->InsertTable(0, 1, 2), false);
    ASSERT_TRUE(grid);
    table->ReplaceText(1, 1, VString("c\rd"));
    table->ReplaceText(0, 0, VString("a\rb"));
    const std::string before = table->GetPlainText(0, table->GetLength()).ToStdString();
    ASSERT_EQ(before, "a\rb\rc\rd\r\r");
    ASSERT_TRUE(table->MergeParagraphs(0, table->GetLength()));
    EXPECT_EQ(table->GetPlainText(0, table->GetLength()).ToStdString(), "a\nb\rc\nd\r\r");
    VRefPtr<VDocTableCell> first(grid->RetainCell(0, 0), false), second(grid->RetainCell(0, 1), false);
    EXPECT_EQ(first->GetChildCount(), 1u);
    EXPECT_EQ(second->GetChildCount(), 1u);
    ASSERT_TRUE(table->SplitParagraphs(0, table->GetLength()));
    EXPECT_EQ(table->GetPlainText(0, table->GetLength()).ToStdString(), before);
    EXPECT_EQ(first->GetChildCount(), 2u);
}

namespace {

// What a bookmark covers, as plain text.
std::string Marked(const VDocText& inDoc, const char* inName)
{
    int32_t start = 0, end = 0;
    if (!inDoc.GetBookmarkRange(VString(inName), start, end))
        return "<none>";
    return S(inDoc.GetPlainText(start, end));
}

// A fragment whose body is one table of that many rows and columns.
VRefPtr<VDocText> TableFragment(int32_t inRows, int32_t inColumns)
{
    VRefPtr<VDocText> fragment(new VDocText(), false);
    VRefPtr<VDocTable> table(VDocTable::Create(inRows, inColumns), false);
    (void)fragment->InsertChild(0, table.Get());
    return fragment;
}

}   // namespace

// Tables, rows, cells and fragments put in or taken out before or around a
// bookmark move it with its text instead of leaving it at old positions; a
// bookmark whose text goes collapses where the text was.
TEST(DocText, BookmarksMoveWithTablesAndFragments)
{
    using Change = void (*)(VDocText&);
    struct Case {
        const char* fName;
        Change fChange;
        const char* fMarked;
    };
    const Case cases[] = {
        {"table before", [](VDocText& d) { VRefPtr<VDocTable>(d.InsertTable(0, 2, 2), false); }, "Charlie"},
        {"fragment of a table before",
         [](VDocText& d) { (void)d.InsertFragment(*TableFragment(2, 3), 6, 6, VDocText::kInsertFragment_Replace); },
         "Charlie"},
        {"fragment of paragraphs before",
         [](VDocText& d) {
             (void)d.InsertFragment(*MakeDoc("One\rTwo\rThree"), 6, 6, VDocText::kInsertFragment_Replace);
         },
         "Charlie"},
        {"rows into a table before",
         [](VDocText& d) {
             VRefPtr<VDocTable> table(d.InsertTable(0, 1, 2), false);
             (void)d.InsertFragmentIntoTable(*TableFragment(3, 2), *table, VDocText::kInsertFragment_RowsBefore, 0);
         },
         "Charlie"},
        {"cells into a table before",
         [](VDocText& d) {
             VRefPtr<VDocTable> table(d.InsertTable(0, 2, 1), false);
             (void)d.InsertFragmentIntoTable(*TableFragment(2, 2), *table, VDocText::kInsertFragment_CellsBefore, -1);
         },
         "Charlie"},
        {"a table taken out before",
         [](VDocText& d) {
             VRefPtr<VDocTable>(d.InsertTable(0, 3, 3), false);
             d.DeleteRange(0, 9, true);
         },
         "Charlie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VRefPtr<VDocText> doc = MakeDoc("Alpha\rBravo\rCharlie");
        ASSERT_TRUE(doc->AddBookmark(VString("mark"), 12, 19));
        c.fChange(*doc);
        EXPECT_EQ(Marked(*doc, "mark"), c.fMarked);
    }

    // Rows taken out of a table: a bookmark after them moves back, one in
    // them collapses where they were.
    VRefPtr<VDocText> doc = MakeDoc("Alpha");
    VRefPtr<VDocTable> table(doc->InsertTable(0, 3, 1), false);
    doc->ReplaceText(0, 0, VString("a"));
    doc->ReplaceText(2, 2, VString("bb"));
    doc->ReplaceText(5, 5, VString("ccc"));
    ASSERT_EQ(S(doc->GetPlainText(0, -1)), "a\rbb\rccc\rAlpha\r");
    ASSERT_TRUE(doc->AddBookmark(VString("after"), 9, 14));
    ASSERT_TRUE(doc->AddBookmark(VString("inside"), 3, 4));
    {
        IDocText text(doc.Get(), false);
        ASSERT_TRUE(text.RemoveTableRows(*table, 1, 1));
    }
    EXPECT_EQ(S(doc->GetPlainText(0, -1)), "a\rccc\rAlpha\r");
    EXPECT_EQ(Marked(*doc, "after"), "Alpha");
    int32_t start = 0, end = 0;
    ASSERT_TRUE(doc->GetBookmarkRange(VString("inside"), start, end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
}

namespace {

// The paragraphs of a node and their starts found by walking it, as the
// flow's kept index must give them.
void WalkParagraphs(const VDocNode& inNode, std::vector<std::pair<const VDocParagraph*, int32_t>>& ioOut, int32_t& ioAt)
{
    for (size_t i = 0; i < inNode.GetChildCount(); ++i) {
        VRefPtr<VDocNode> child(inNode.RetainChild(int32_t(i)), false);
        if (child->GetType() != kDOC_NODE_TYPE_PARAGRAPH) {
            WalkParagraphs(*child, ioOut, ioAt);
            continue;
        }
        const auto* para = static_cast<const VDocParagraph*>(child.Get());
        ioOut.emplace_back(para, ioAt);
        ioAt += para->GetText().GetLength() + 1;
    }
}

void ExpectIndexMatchesWalk(const VDocFlow& inFlow, const std::string& inStep)
{
    std::vector<std::pair<const VDocParagraph*, int32_t>> walked;
    int32_t length = 0;
    WalkParagraphs(inFlow, walked, length);
    ASSERT_EQ(inFlow.GetLength(), length) << inStep;
    const std::vector<VDocFlow::ParaAt> kept = inFlow.GetParagraphs();
    ASSERT_EQ(kept.size(), walked.size()) << inStep;
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].fParagraph, walked[i].first) << inStep << " paragraph " << i;
        ASSERT_EQ(kept[i].fStart, walked[i].second) << inStep << " paragraph " << i;
        // The paragraph of its first and last positions.
        const int32_t end = i + 1 < walked.size() ? walked[i + 1].second : length;
        ASSERT_EQ(inFlow.GetParagraphAt(walked[i].second).fParagraph, walked[i].first) << inStep;
        ASSERT_EQ(inFlow.GetParagraphAt(end - 1).fParagraph, walked[i].first) << inStep;
    }
    if (!walked.empty()) {
        ASSERT_EQ(inFlow.GetParagraphAt(length + 5).fParagraph, walked.back().first) << inStep;
    }
}

VRefPtr<VDocParagraph> NewParagraph(const char* inText)
{
    VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
    para->SetText(VStyledText(VString(inText)));
    return para;
}

}   // namespace

// The flow keeps its paragraphs and their starts between edits: every kind
// of change, through the text operations or on the nodes themselves, at the
// flow's level or inside a table, leaves positions as a fresh walk finds them.
TEST(DocText, KeptParagraphPositionsFollowEveryKindOfChange)
{
    VRefPtr<VDocText> doc = MakeDoc("one\rtwo\rthree");
    ExpectIndexMatchesWalk(*doc, "made");
    VRefPtr<VDocTable> table(doc->InsertTable(4, 2, 2), false);
    ASSERT_TRUE(table);
    ExpectIndexMatchesWalk(*doc, "table inserted");
    uint32_t seed = 97;
    for (int step = 0; step < 400; ++step) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t pick = (seed >> 8) % 9;
        const int32_t count = int32_t(doc->GetChildCount());
        const int32_t at = int32_t((seed >> 16) % uint32_t(count + 1));
        std::string what = "step " + std::to_string(step) + " kind " + std::to_string(pick);
        switch (pick) {
            case 0:   // text appended at the end, a paragraph at a time
                doc->ReplaceText(doc->GetLength(), doc->GetLength(), VString("more\r"));
                break;
            case 1:   // text replaced somewhere
                doc->ReplaceText(at, at + 3, VString("x\ry"));
                break;
            case 2:   // a paragraph put among the blocks
                (void)doc->InsertChild(at, NewParagraph("put").Get());
                break;
            case 3:   // a paragraph appended as a node
                (void)doc->AddChild(NewParagraph("added").Get());
                break;
            case 4:   // a block taken out, the last paragraph kept
                if (count > 1)
                    doc->RemoveNthChild(at % count);
                break;
            case 5: {   // a paragraph's text set on the node
                VRefPtr<VDocNode> node(doc->RetainChild(at % count), false);
                if (node && node->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
                    static_cast<VDocParagraph*>(node.Get())->SetText(VStyledText(VString("set anew")));
                break;
            }
            case 6:   // a cell's paragraph changed, or the table's rows
                if (table->GetDocument() == doc.Get()) {
                    VRefPtr<VDocTableCell> cell(table->RetainCell(0, 0), false);
                    if (cell)
                        (void)cell->AddChild(NewParagraph("in a cell").Get());
                    (void)table->InsertRows(0, 1);
                }
                break;
            case 7:   // a table put among the blocks
                if (table->GetParent() == nullptr)
                    (void)doc->InsertChild(at, table.Get());
                break;
            default: {   // the whole body exchanged with another document's
                VRefPtr<VDocText> other = MakeDoc("a\rb");
                ExpectIndexMatchesWalk(*other, what + " other");
                doc->SwapContents(*other);
                ExpectIndexMatchesWalk(*other, what + " swapped out");
                break;
            }
        }
        doc->EnsureParagraph();
        ExpectIndexMatchesWalk(*doc, what);
        if (HasFatalFailure())
            return;
    }
}
