// A styled document built by methods alone: a table of values with a
// picture cell, a second section whose first page has its own header and
// footer, a picture anchored to the page, a bookmark with links to a URL,
// to the bookmark and to a method, and two paragraph style sheets imported
// from another document. It prints to a PDF whose pages show these parts
// (read back with pdftotext), and its HTML export holds the links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "tests/forms/printing/PdfTools.h"
#include "values/ChampVar.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const char kBuiltPNG[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";

// The text of each page, split at the form feeds pdftotext writes.
std::vector<std::string> builttest_Pages(const std::string& inPath)
{
    const std::string all = pdftest::RunTool({"pdftotext", inPath, "-"});
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t at = all.find('\f'); at != std::string::npos; from = at + 1, at = all.find('\f', from))
        pages.push_back(all.substr(from, at - from));
    return pages;
}

}   // namespace

TEST(WriteBuiltDocument, MethodsBuildEveryPartAndItPrintsAndExports)
{
    interp_test::SetHeadlessLanguage(true);
    InstallFormRuntimeCommands();
    interp_test::Harness h;
    const fs::path folder = fs::temp_directory_path() / "write-built-document";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string png;
    ASSERT_TRUE(vBase64Decode(kBuiltPNG, png));
    {
        std::ofstream out(folder / "dot.png", std::ios::binary);
        out << png;
    }
    const std::string picture = "\"" + (folder / "dot.png").string() + "\"";
    const std::string pdf = (folder / "built.pdf").string();
    VPrintSettings settings;
    settings.SetOutputPath(pdf);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    ASSERT_TRUE(h.SetJSON("vWeb", R"({"url":"https://example.org/prices"})"));
    ASSERT_TRUE(h.SetJSON("vBack", R"({"bookmark":"top"})"));
    ASSERT_TRUE(h.SetJSON("vCall", R"({"method":"Show prices","parameter":"2027"})"));
    h.DeclareMethods({"Show prices"});
    h.AddMethod("Show prices", "vShown:=$2.parameter");

    const std::string method =
        // Two paragraph style sheets made in another document, imported.
        "vDoc:=Document area new\nvStyles:=Document area new\n"
        "vH:=Document area new style sheet(vStyles;1;\"Heading\")\n"
        "Document area set attributes(vH;\"fontSize\";20)\n"
        "vQ:=Document area new style sheet(vStyles;1;\"Quote\")\n"
        "Document area set attributes(vQ;\"fontItalic\";1)\n"
        "Document area import style sheets(vDoc;vStyles)\n"
        "Document area set text(vDoc;\"Prices of the year\";0)\n"
        "Document area set attributes(vDoc;\"styleSheet\";\"Heading\")\n"
        // A table of values with a picture cell.
        "vEnd:=Document area get text range(vDoc;0;0)\n"
        "vT:=Document area table insert(vEnd;2;0;3)\n"
        "vRows:=Document area table append row(vT;\"Apples\";12;True)\n"
        "Declare picture(vPic)\nvScratch:=Document area new\n"
        "Document area insert picture(vScratch;" +
        picture +
        ";0)\n"
        "vSR:=Document area get text range(vScratch;1;2)\n"
        "Document area get attributes(vSR;\"image\";vPic)\n"
        "vRows:=Document area table append row(vT;\"Pears\";7.5;vPic)\n"
        // A second section, its first page with a header and footer of its own.
        "vEnd:=Document area get text range(vDoc;0;0)\nDocument area insert break(vEnd;2;0)\n"
        "vEnd:=Document area get text range(vDoc;0;0)\n"
        "Document area set text(vEnd;\"Second part with the anchored picture\";2)\n"
        "vSec:=Document area get section(vDoc;2)\nvFirst:=Document area create sub section(vSec;1)\n"
        "vHead:=Document area new header(vFirst)\nDocument area set text(vHead;\"Header of the second part\";0)\n"
        "vFoot:=Document area new footer(vFirst)\nDocument area set text(vFoot;\"Footer of the second part\";0)\n"
        "vPict:=Document area add picture(vDoc;" +
        picture +
        ")\n"
        // A bookmark and links to a URL, to the bookmark and to a method.
        "vText:=Document area get text(vDoc)\n"
        "vAt:=Position in text(\"Prices\";vText)\nvTop:=Document area get text range(vDoc;vAt;vAt+6)\n"
        "Document area create bookmark(vTop;\"top\")\n"
        "vAt:=Position in text(\"Second\";vText)\nvR:=Document area get text range(vDoc;vAt;vAt+6)\n"
        "Document area insert link(vR;vWeb)\n"
        "vAt:=Position in text(\"anchored\";vText)\nvR:=Document area get text range(vDoc;vAt;vAt+8)\n"
        "Document area insert link(vR;vBack)\n"
        "vAt:=Position in text(\"part\";vText)\nvR:=Document area get text range(vDoc;vAt;vAt+4)\n"
        "Document area insert link(vR;vCall)\n"
        "vLinks:=Document area get links(vDoc)\nvLinkCount:=vLinks.length\n"
        "vSheets:=Document area get style sheets(vDoc;1)\nvSheetCount:=vSheets.length\n"
        "Document area print(vDoc)";
    ASSERT_EQ(h.Run(method), 0);

    const champvar_template<256>* cell = h.Cell("vDoc");
    ASSERT_NE(cell, nullptr);
    IWriteIntf* intf = IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload));
    ASSERT_NE(intf, nullptr);
    const VDocText& doc = *intf->GetDocument();
    // The parts, as the document holds them.
    EXPECT_EQ(doc.GetSectionCount(), 2);
    EXPECT_EQ(h.Real("vLinkCount"), 3);
    EXPECT_EQ(h.Real("vSheetCount"), 2);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(doc.GetBookmarkRange(VString("top"), start, end));
    EXPECT_EQ(doc.GetPlainText(start, end).ToStdString(), "Prices");
    EXPECT_EQ(doc.GetFloatingImages().size(), 1u);
    EXPECT_EQ(doc.GetInlineImages().size(), 1u);   // the picture cell's
    VRefPtr<VDocNode> table(doc.RetainNodeAt(20, kDOC_NODE_TYPE_TABLE), false);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetChildCount(), 3u);
    VRefPtr<VDocContainer> header(const_cast<VDocText&>(doc).RetainHeader(2, kPageSection_First, false), false);
    ASSERT_TRUE(header);

    // The pages: the title and the table on the first, the second section
    // on its own page between its first page's header and footer.
    const std::vector<std::string> pages = builttest_Pages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const char* text : {"Prices of the year", "Apples", "12", "Pears", "7.5"})
        EXPECT_NE(pages[0].find(text), std::string::npos) << text << " in " << pages[0];
    for (const char* text :
         {"Header of the second part", "Second part with the anchored picture", "Footer of the second part"})
        EXPECT_NE(pages[1].find(text), std::string::npos) << text << " in " << pages[1];
    EXPECT_EQ(pages[0].find("Header of the second part"), std::string::npos);

    // The HTML export holds the links as anchors a browser follows.
    const std::string html = VDocExport::ToHTML(doc, nullptr, VString("Prices"));
    EXPECT_NE(html.find("<a href=\"https://example.org/prices\">Second</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"8z-bookmark:top\">anchored</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"8z-method:Show%20prices?2027\">part</a>"), std::string::npos) << html;
    fs::remove_all(folder);
}
