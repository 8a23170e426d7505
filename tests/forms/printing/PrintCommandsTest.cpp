// The printing commands as methods call them: form areas at the current
// line inside a printing job, page breaks, print markers from a printing
// event, the preview flags, print options and margins, printers, the
// settings as a BLOB and back, and the PostScript comparison. The PDF files
// are read back with poppler-utils.
#include "tests/forms/printing/FormPrintingFixture.h"

#include "forms/model/VLegacyPrintRecord.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/graphics/VPrinter.h"
#include "platform/gui/VWriteComponent.h"
#include "platform/text/VDocText.h"

using namespace ovak;
using namespace printtest;
namespace fs = std::filesystem;

namespace {

// A card: a header area (0-40), a body area (40-80), a footer (80-100).
// Its form method records what the marker commands see while the areas
// print, and may print the card again from inside (refused).
const char* kCard = R"({"markerHeader":40,"markerBody":80,"markerFooter":100,
 "method":"method.8Zm","events":["onPrintingDetail"],
 "pages":[{"objects":{}},{"objects":{
 "head":{"type":"text","text":"CARD HEAD","left":10,"top":5,"width":200,"height":20},
 "body":{"type":"input","dataSource":"vBody","left":10,"top":50,"width":200,"height":20},
 "stamp":{"type":"text","text":"STAMPED","left":300,"top":50,"width":100,"height":20},
 "foot":{"type":"text","text":"CARD FOOT","left":10,"top":82,"width":200,"height":16}
}}]})";
const char* kCardMethod = "If (Form event.code=23)\n"
                          "vEvents:=vEvents+1\n"
                          "vHeader:=Get print markers(200)\n"
                          "vUnknown:=Get print markers(777)\nvUnknownOK:=OK\n"
                          "If (vMoveDetail)\nSet print markers(0;5)\nvDetail:=Get print markers(0)\nEnd if\n"
                          "If (vNested)\nvInner:=Print form([Sales];\"Card\")\nvInnerOK:=OK\nEnd if\n"
                          "If (vStamp)\nvStamped:=Print object(*;\"stamp\";300;400)\nEnd if\n"
                          "End if\n";

class PrintCommands : public FormPrinting {
protected:
    void SetUp() override
    {
        FormPrinting::SetUp();
        WriteForm("Card", kCard, kCardMethod);
        Table(kSales)->GetOutputForm().SetFormName(VString());
        // Commands find forms by name in the table's form list, read from
        // the project's folders.
        Table(kSales)->GetTableProxy()->_SetFormList(VFormList_json::Create(fDatabase.Get(), kSales));
        ASSERT_EQ(fHarness->Run("vMoveDetail:=False\nvNested:=False\nvStamp:=False\nvEvents:=0\n"), 0);
    }
    void TearDown() override
    {
        // A test that failed half-way leaves no job open for the next.
        (void)fHarness->Run("End printing job\n");
        V8ZPrintManager_OVAK::Get().ClosePrinter();
        FormPrinting::TearDown();
    }
};

}   // namespace

TEST_F(PrintCommands, AJobPrintsFormAreasAtTheCurrentLineAndBreaksPages)
{
    ASSERT_EQ(fHarness->Run("vBody:=\"FIRST BODY\"\nStart printing job\nvJobOK:=OK\n"
                            "vH1:=Print form([Sales];\"Card\";200)\nvOK1:=OK\n"
                            "vH2:=Print form([Sales];\"Card\";40;80)\nvLine:=Get printed pixel\n"
                            "vPage1:=Printed page number\n"
                            "Page break\n"
                            "vBody:=\"SECOND BODY\"\nvH3:=Print form([Sales];\"Card\")\n"
                            "vPage2:=Printed page number\n"
                            "vH4:=Print form([Sales];\"Card\";40;20)\nvOK4:=OK\n"
                            "vH5:=Print form([Sales];\"Card\";555)\nvOK5:=OK\n"
                            "End printing job\n"),
              0);
    EXPECT_EQ(fHarness->Real("vJobOK"), 1);
    EXPECT_EQ(fHarness->Real("vH1"), 40);
    EXPECT_EQ(fHarness->Real("vOK1"), 1);
    EXPECT_EQ(fHarness->Real("vH2"), 40);
    EXPECT_EQ(fHarness->Real("vLine"), 80);
    EXPECT_EQ(fHarness->Real("vPage1"), 1);
    EXPECT_EQ(fHarness->Real("vH3"), 40);
    EXPECT_EQ(fHarness->Real("vPage2"), 2);
    // A bottom above the top prints nothing; so does a marker the form does
    // not know.
    EXPECT_EQ(fHarness->Real("vH4"), 0);
    EXPECT_EQ(fHarness->Real("vOK4"), 0);
    EXPECT_EQ(fHarness->Real("vH5"), 0);
    EXPECT_EQ(fHarness->Real("vOK5"), 0);
    // Each area's event ran once; the header marker is the form's.
    EXPECT_EQ(fHarness->Real("vEvents"), 4);
    EXPECT_EQ(fHarness->Real("vHeader"), 40);
    EXPECT_EQ(fHarness->Real("vUnknown"), -1);
    EXPECT_EQ(fHarness->Real("vUnknownOK"), 0);
    EXPECT_EQ(PageCount(), 2);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("CARD HEAD"), std::string::npos);
    EXPECT_NE(pages[0].find("FIRST BODY"), std::string::npos);
    EXPECT_EQ(pages[0].find("CARD FOOT"), std::string::npos);
    EXPECT_NE(pages[1].find("SECOND BODY"), std::string::npos);
    EXPECT_EQ(pages[1].find("CARD HEAD"), std::string::npos);
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
}

TEST_F(PrintCommands, MarkersObjectsAndNestedPrintsFromThePrintingEvent)
{
    ASSERT_EQ(fHarness->Run("vMoveDetail:=True\nvNested:=True\nvStamp:=True\nvBody:=\"BODY\"\n"
                            "Start printing job\nvH:=Print form([Sales];\"Card\")\nEnd printing job\n"),
              0);
    // Set below the previous marker, the detail marker stays on it: the
    // detail area then has no height.
    EXPECT_EQ(fHarness->Real("vDetail"), 40);
    EXPECT_EQ(fHarness->Real("vH"), 0);
    // A form print inside a form print is refused.
    EXPECT_EQ(fHarness->Real("vInner"), 0);
    EXPECT_EQ(fHarness->Real("vInnerOK"), 0);
    // The object prints where it was told, inside the job.
    EXPECT_TRUE(fHarness->Bool("vStamped"));
    EXPECT_NE(PDFText().find("STAMPED"), std::string::npos);
    // Outside a printing event the marker commands raise 71; outside a run
    // the level and subtotal commands raise 1004 and 1007.
    EXPECT_EQ(fHarness->Run("$m:=Get print markers(0)\n"), 71);
    EXPECT_EQ(fHarness->Run("$l:=Break level\n"), 1004);
    EXPECT_EQ(fHarness->Run("$s:=Subtotal([Sales]Amount)\n"), 1007);
}

TEST_F(PrintCommands, AFormChosenByCommandPrintsItsSelection)
{
    // The output form chosen by a method carries the form's number, not its
    // name: the run prints it all the same.
    AddSale("East", "Ecity", 10);
    ASSERT_EQ(fHarness->Run("vBody:=\"ANY\"\nOutput form([Sales];\"Card\")\nSelect all records([Sales])\n"
                            "Print selection([Sales];*)\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_NE(PDFText().find("CARD HEAD"), std::string::npos);
}

TEST_F(PrintCommands, OptionsMarginsAndPreview)
{
    struct Case {
        const char* fMethod;
        std::vector<std::pair<const char*, double>> fExpected;
    };
    const Case kCases[] = {
        {"Set print option(2;3)\nGet print option(2;$o)\nvV:=$o\n", {{"vV", 1}}},
        {"Set print option(2;2)\nvOK:=OK\nGet print option(2;$o)\nvV:=$o\n", {{"vV", 2}, {"vOK", 1}}},
        {"Set print option(15;2;5)\nGet print option(6;$f)\nvOK:=OK\nvV:=$f\n", {{"vV", 2}, {"vOK", 0}}},
        {"Set print option(15;2;5)\nGet print option(15;$f;$l)\nvOK:=OK\nvV:=$f*100+$l\n", {{"vV", 205}, {"vOK", 1}}},
        {"Set print option(3;80)\nSet print option(1002;0)\nvOK:=OK\nGet print option(3;$s)\nvV:=$s\n",
         {{"vV", 100}, {"vOK", 0}}},
        {"Set print option(1;\"A5\")\nGet print option(1;$w;$h)\nvV:=Round to places($w;0)\n", {{"vV", 420}}},
        {"Set print option(1;200;300)\nGet print option(1;$w;$h)\nGet print option(1;$n)\nvV:=$h\n"
         "vOK:=0\nIf ($n=\"Other\")\nvOK:=1\nEnd if\n",
         {{"vV", 300}, {"vOK", 1}}},
        {"Set print option(4242;1)\nvOK:=OK\n", {{"vOK", 0}}},
        {"Set print option(14;77)\nGet print option(14;$v)\nvV:=$v\n", {{"vV", 77}}},
        {"Set print margin(10;20;30;40)\nGet print margin($l;$t;$r;$b)\nvV:=($l*1000000)+($t*10000)+($r*100)+$b\n",
         {{"vV", 10203040}}},
        {"Set print margin(10;20;30;40)\nSet print margin(-2;0;0;0)\nvOK:=OK\nGet print margin($l;$t;$r;$b)\n"
         "vV:=$l\n",
         {{"vV", 10}, {"vOK", 0}}},
        {"Print preview mode(True)\nvV:=0\nIf (Get print preview)\nvV:=1\nEnd if\nIf (Is printing "
         "preview)\nvV:=vV+10\nEnd if\n",
         {{"vV", 1}}},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(V8ZPrintManager_OVAK::Get().ResetPrintSettings());
        ReinitPrintMargin();
        GetCurrentTaskPrinting().fPreviewRequest = false;
        ASSERT_EQ(fHarness->Run(c.fMethod), 0) << c.fMethod;
        for (const auto& [name, value] : c.fExpected)
            EXPECT_EQ(fHarness->Real(name), value) << c.fMethod << " " << name;
    }
    ReinitPrintMargin();
}

TEST_F(PrintCommands, SettingsTravelAsABlobAndStayDuringAJob)
{
    ASSERT_EQ(fHarness->Run("Set print option(3;80)\nSet print option(2;2)\nSet print option(4;3)\n"
                            "vR1:=Print settings to blob(vBlob)\n"
                            "Set print option(1002;0)\n"
                            "vR2:=Blob to print settings(vBlob)\n"
                            "Get print option(3;$s)\nGet print option(2;$o)\nGet print option(4;$c)\n"
                            "vScale:=$s\nvOrientation:=$o\nvCopies:=$c\n"
                            "vR3:=Blob to print settings(vBlob;1)\nGet print option(4;$c)\nvReset:=$c\n"
                            "Set blob length(vShort;8)\nvR4:=Blob to print settings(vShort)\n"
                            "vPrinter:=Get current printer\n"),
              0);
    EXPECT_EQ(fHarness->Real("vR1"), 1);
    EXPECT_EQ(fHarness->Real("vR2"), 1);
    EXPECT_EQ(fHarness->Real("vScale"), 80);
    EXPECT_EQ(fHarness->Real("vOrientation"), 2);
    EXPECT_EQ(fHarness->Real("vCopies"), 3);
    EXPECT_EQ(fHarness->Real("vReset"), 1);
    EXPECT_EQ(fHarness->Real("vR4"), -1);
    const VRefPtr<VPrinter> generic = VPrinter::RetainSystemDefaultPrinter();
    EXPECT_EQ(fHarness->Text("vPrinter"), generic->GetName().ToStdString());

    // During a job only the orientation may change; the others raise 1009.
    VPrintSettings settings;
    settings.SetOutputPath(fPDF);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    EXPECT_EQ(fHarness->Run("Start printing job\nSet print option(2;2)\n"), 0);
    EXPECT_EQ(fHarness->Run("Set print option(3;50)\n"), 1009);
    EXPECT_EQ(fHarness->Run("Set current printer(\"x\")\n"), 1009);
    EXPECT_EQ(fHarness->Run("$r:=Blob to print settings(vBlob)\n"), 1009);
    ASSERT_EQ(fHarness->Run("End printing job\n"), 0);
    EXPECT_EQ(V8ZPrintManager_OVAK::Get().GetPrintSettings().GetPageScale(), 100);
}

TEST_F(PrintCommands, PrintersAndTheFileDestination)
{
    const std::string other = fDir + "/chosen.pdf";
    ASSERT_EQ(fHarness->Run("Declare text array(aNames;0)\nDeclare text array(aShown;0)\nPrinters list(aNames;aShown)\n"
                            "vListOK:=OK\nvCount:=Array length(aNames)\n"
                            "Set current printer(\"No such printer\")\nvUnknownOK:=OK\n"
                            "Set current printer(aNames{1})\nvKnownOK:=OK\n"
                            "Declare text array(aPapers;0)\nDeclare longint array(aHeights;0)\nGet list print "
                            "option(1;aPapers;aHeights)\n"
                            "vPapers:=Array length(aPapers)\nvHeights:=Array length(aHeights)\n"
                            "Set print option(9;3;\"" +
                            other +
                            "\")\nvDestOK:=OK\nGet print option(9;$d;$p)\nvDest:=$d\nvPath:=$p\n"
                            "Set print option(9;5)\nvPreviewOK:=OK\n"
                            "vBody:=\"TO THE FILE\"\n$h:=Print form([Sales];\"Card\")\nPage break\n"),
              0);
    EXPECT_EQ(fHarness->Real("vListOK"), 1);
    EXPECT_GE(fHarness->Real("vCount"), 1);
    EXPECT_EQ(fHarness->Real("vUnknownOK"), 0);
    EXPECT_EQ(fHarness->Real("vKnownOK"), 1);
    EXPECT_GT(fHarness->Real("vPapers"), 3);
    EXPECT_EQ(fHarness->Real("vHeights"), fHarness->Real("vPapers"));
    EXPECT_EQ(fHarness->Real("vDestOK"), 1);
    EXPECT_EQ(fHarness->Real("vDest"), 3);
    EXPECT_EQ(fHarness->Text("vPath"), other);
    EXPECT_EQ(fHarness->Real("vPreviewOK"), 0);
    // Without a job, the page break after the area ends the document, which
    // went to the chosen file.
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
    EXPECT_FALSE(fs::exists(fPDF));
    EXPECT_NE(pdftest::RunTool({"pdftotext", other, "-"}).find("TO THE FILE"), std::string::npos);
}

TEST_F(PrintCommands, PostScriptFilesCompareWithoutWhatChangesBetweenPrints)
{
    auto write = [this](const char* inName, const std::string& inText) {
        const std::string path = fDir + "/" + inName;
        std::ofstream(path, std::ios::binary) << inText;
        return path;
    };
    const struct {
        const char* fA;
        const char* fB;
        bool fSame;
    } kCases[] = {
        {"12.34 moveto\r", "12.0 moveto\r", true},
        {"1.2.3 x\r", "1.2.4 x\r", false},
        {"0.95 x\r", "1.04 x\r", true},
        {"12345678901234567890.5 x\r", "12345678901234567890.6 x\r", true},
        {"%%CreationDate: monday\rshow\r", "%%CreationDate: tuesday\rshow\r", true},
        {"/FontName /ABCDEF+Arial def\r", "/FontName /QWERTY+Arial def\r", true},
        {"show\r", "fill\r", false},
    };
    for (const auto& c : kCases) {
        const std::string a = write("a.ps", c.fA), b = write("b.ps", c.fB);
        ASSERT_EQ(fHarness->Run("vSame:=_8Z PS COMPARE(\"" + a + "\";\"" + b + "\")\n"), 0) << c.fA;
        EXPECT_EQ(fHarness->Bool("vSame"), c.fSame) << c.fA << " / " << c.fB;
    }
    // An expression that would backtrack through the whole text stops
    // within its limit and removes nothing.
    std::string endless = "currentdict currentfile eexec";
    for (int i = 0; i < 200000; ++i)
        endless += "0123456789abcdef\r";
    const std::string a = write("a.ps", endless), b = write("b.ps", endless + "x");
    ASSERT_EQ(fHarness->Run("vSame:=_8Z PS COMPARE(\"" + a + "\";\"" + b + "\")\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vSame"));
    // A missing file is a file error and false.
    EXPECT_NE(fHarness->Run("vSame:=_8Z PS COMPARE(\"" + fDir + "/none.ps\";\"" + b + "\")\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vSame"));
}

// A printed form shows the document of its styled-document area's variable
// in the area's rectangle.
TEST_F(PrintCommands, AStyledDocumentAreaPrintsItsVariablesDocument)
{
    WriteForm("Doc", R"({"markerBody":140,"pages":[{"objects":{}},{"objects":{
 "doc":{"type":"write","dataSource":"vDoc","left":10,"top":10,"width":300,"height":120}}}]})");
    Table(kSales)->GetOutputForm().SetFormName(VString());
    Table(kSales)->GetTableProxy()->_SetFormList(VFormList_json::Create(fDatabase.Get(), kSales));
    VRefPtr<VWriteComponent> component = AdoptRef(VWriteComponent::RetainComponent(kWriteComponentSignature));
    ASSERT_TRUE(component);
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("Written in the document.\rIts second paragraph."));
    VRefPtr<VJSONObject> object = AdoptRef(component->NewDocumentObject(doc.Get(), nullptr));
    ASSERT_TRUE(fHarness->SetJSONValue("vDoc", VJSONValue(object.Get())));
    ASSERT_EQ(fHarness->Run("vH:=Print form([Sales];\"Doc\")\nvOK:=OK\nPage break\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(PageCount(), 1);
    const std::string text = PDFText();
    EXPECT_NE(text.find("Written in the document."), std::string::npos) << text;
    EXPECT_NE(text.find("Its second paragraph."), std::string::npos) << text;
}
