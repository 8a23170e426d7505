// The chart commands as methods call them, over the shipped templates:
// every kind draws a well-formed SVG picture of two series, a column chart
// renders through rsvg-convert, the options change the axis texts, the
// faults of settings and data are raised by number, the options before any
// chart do nothing, and a database's own templates come first (output that
// is not XML still gives a picture of its text).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "InterpreterHarness.h"
#include "methods/VFileMethodRepository.h"
#include "opening/folders/V8ZFolders.h"
#include "pictures/detail/VGraphSVG_8ztags.h"
#include "pictures/VPictureCommands.h"
#include "platform/core/VFolder.h"
#include "platform/core/VPictureValue.h"
#include "soap/VXMLMgr.h"
#include "values/datasources/VDataSources.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// Runs a program with its arguments (no shell); its exit status.
int RunProgram(const std::vector<std::string>& inArguments) { return testsupport::RunChild({inArguments}); }

class GraphCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ovak::InstallPictureCommands();
        ovak::InstallXMLCommands();
        // The templates' code is read in the language, as at run time.
        ovak::VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
    }
    static void TearDownTestSuite() { ovak::VFileMethodRepository::SetTokenizeLanguage(nullptr); }

    void SetUp() override
    {
        fFolder = fs::temp_directory_path() / "graph-commands";
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        UseResources(OVAK_SOURCE_DIR "/app_resources");
        ASSERT_EQ(Run("Declare text array(aMonths;4)\naMonths{1}:=\"Jan\"\naMonths{2}:=\"Feb\"\naMonths{3}:=\"Mar\"\n"
                      "aMonths{4}:=\"A&B\"\nDeclare real array(aSales;4)\naSales{1}:=10\naSales{2}:=40\naSales{3}:=25\n"
                      "aSales{4}:=5\nDeclare real array(aCosts;4)\naCosts{1}:=8\naCosts{2}:=-12\naCosts{3}:=30\n"
                      "aCosts{4}:=2\nDeclare picture(vGraph)"),
                  0);
    }
    void TearDown() override { ovak::Set8ZApplicationFolderDatabase(nullptr); }

    // The database whose Resources folder the templates come from.
    void UseResources(const std::string& inFolder)
    {
        fDatabase.fResourcesFolder =
            ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(ovak::VString((inFolder + "/").c_str()))));
        ovak::Set8ZApplicationFolderDatabase(&fDatabase);
    }

    int Run(const std::string& inText) { return fHarness.Run(inText); }

    // The picture's bytes (its SVG text) and the file they are written to.
    std::string SVGText(const std::string& inName, const std::string& inFile)
    {
        VDataSource_variable source(&fHarness.Context(), 1, ovak::VString(inName.c_str()), 0);
        ovak::VValueSingle* value = nullptr;
        std::string text;
        if (source.GetVValue(value) == kDS_OK)
            if (const auto* picture = dynamic_cast<const ovak::VPicture*>(value))
                text.assign(reinterpret_cast<const char*>(picture->GetDataPtr()), picture->GetDataSize());
        delete value;
        std::ofstream(fFolder / inFile, std::ios::binary) << text;
        return text;
    }

    int32_t Fault() { return ovak::GetGraphSettings(&fHarness.Context())->_CheckSettings(&fHarness.Context()); }

    fs::path fFolder;
    ovak::St8ZFolderDatabase fDatabase;
    interp_test::Harness fHarness;
};

TEST_F(GraphCommands, EveryKindDrawsAWellFormedPicture)
{
    for (int kind = 1; kind <= 8; ++kind) {
        const std::string call = "vGraph:=vNothing\nDraw graph(vGraph;" + std::to_string(kind) +
                                 ";aMonths;aSales;aCosts)\nvOK:=OK\nPicture attributes(vGraph;vW;vH)";
        ASSERT_EQ(Run("Declare picture(vNothing)\n" + call), 0) << kind;
        EXPECT_EQ(fHarness.Real("vOK"), 1) << kind;
        EXPECT_EQ(fHarness.Real("vW"), 480) << kind;
        const std::string file = "kind" + std::to_string(kind) + ".svg";
        const std::string text = SVGText("vGraph", file);
        EXPECT_EQ(text.rfind("<svg", 0), 0u) << kind << ": " << text.substr(0, 80);   // no declaration
        EXPECT_NE(text.find("A&amp;B"), std::string::npos) << kind;                   // labels escaped
        EXPECT_EQ(RunProgram({"xmllint", "--noout", (fFolder / file).string()}), 0) << kind;
        // The vertical axis reaches the largest value; stacked columns
        // reach the largest sum of a slot (25 + 30).
        // A pie has no axes: its legend names its slices.
        if (kind == 4)
            EXPECT_NE(text.find(">Feb</text>"), std::string::npos) << text;
        else
            EXPECT_NE(text.find(kind == 8 ? ">55<" : ">40<"), std::string::npos) << kind;
    }
}

TEST_F(GraphCommands, AColumnChartOfTwoSeriesRenders)
{
    ASSERT_EQ(Run("Draw graph(vGraph;1;aMonths;aSales;aCosts)\nvOK:=OK"), 0);
    ASSERT_EQ(fHarness.Real("vOK"), 1);
    const std::string text = SVGText("vGraph", "columns.svg");
    EXPECT_NE(text.find("id=\"bar1_4\""), std::string::npos);
    EXPECT_NE(text.find("id=\"bar2_4\""), std::string::npos);
    // Text nodes are tidied: the texts lose the template's line breaks.
    EXPECT_NE(text.find(">Series 2</text>"), std::string::npos) << text.substr(0, 1500);
    EXPECT_EQ(text.find(">\n</text>"), std::string::npos);
    const fs::path png = fFolder / "columns.png";
    ASSERT_EQ(RunProgram({"rsvg-convert", "-o", png.string(), (fFolder / "columns.svg").string()}), 0);
    EXPECT_GT(fs::file_size(png), 1000u);
    // The picture is an SVG picture the SVG commands work on: the bottom
    // left corner is the background, the second column of the first
    // series is a bar (a slot of 75 points from x 60, 30 points wide).
    ASSERT_EQ(Run("vCorner:=Svg find element id by coords(vGraph;1;1)\n"
                  "vBar:=Svg find element id by coords(vGraph;150;100;1)"),
              0);
    EXPECT_EQ(fHarness.Text("vCorner"), "background");
    EXPECT_EQ(fHarness.Text("vBar"), "bar1_2");
}

TEST_F(GraphCommands, OptionsChangeTheAxesOfTheLastChart)
{
    // Before any chart of the process, the options draw nothing.
    ASSERT_EQ(Run("Set graph options(vGraph;0;10;0;200;False;True;True;\"Sales\")\nvOK:=OK\n"
                  "vSize:=Picture size(vGraph)"),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(fHarness.Real("vSize"), 0);

    ASSERT_EQ(Run("Draw graph(vGraph;2;aMonths;aSales;aCosts)"), 0);
    std::string text = SVGText("vGraph", "before.svg");
    EXPECT_NE(text.find(">40<"), std::string::npos);   // the largest value tops the axis
    EXPECT_EQ(text.find(">200<"), std::string::npos);
    EXPECT_NE(text.find(">Series 2<"), std::string::npos);
    EXPECT_EQ(text.find("stroke=\"#cccccc\""), std::string::npos);   // no grid

    ASSERT_EQ(Run("Set graph options(vGraph;1;4;0;200;False;True;True;\"Sales\";\"Costs\")\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    text = SVGText("vGraph", "after.svg");
    EXPECT_NE(text.find(">200<"), std::string::npos);
    EXPECT_NE(text.find(">100<"), std::string::npos);
    EXPECT_EQ(text.find(">40<"), std::string::npos);
    EXPECT_NE(text.find(">Costs<"), std::string::npos);
    EXPECT_NE(text.find("stroke=\"#cccccc\""), std::string::npos);
    EXPECT_EQ(RunProgram({"xmllint", "--noout", (fFolder / "after.svg").string()}), 0);

    // A settings object of the method's own keeps what the options set.
    ASSERT_EQ(Run("vSettings:=Object new(\"graphType\";5;\"mine\";\"kept\")\n"
                  "Draw graph(vGraph;vSettings;aMonths;aSales)\nvOK1:=OK\n"
                  "Set graph options(vGraph;1;4;-10;50;True;False;False)\nvOK2:=OK\n"
                  "vMax:=vSettings.yMax\nvMine:=vSettings.mine"),
              0);
    EXPECT_EQ(fHarness.Real("vOK1"), 1);
    EXPECT_EQ(fHarness.Real("vOK2"), 1);
    EXPECT_EQ(fHarness.Real("vMax"), 50);
    EXPECT_EQ(fHarness.Text("vMine"), "kept");
}

TEST_F(GraphCommands, FaultsAreRaisedByNumber)
{
    ASSERT_EQ(Run("Declare real array(aShort;3)\nDeclare date array(aDays;4)\nDeclare text array(aWords;4)\n"
                  "Declare boolean array(aFlags;4)"),
              0);
    struct Case {
        const char* call;
        int32_t fault;
    } cases[] = {
        {"Draw graph(vGraph;9;aMonths;aSales)", 1},
        {"Draw graph(vGraph;0;aMonths;aSales)", 1},
        {"Draw graph(vGraph;1;aMonths)", 6},
        {"Draw graph(vGraph;1;aMonths;aSales;aSales;aSales;aSales;aSales;aSales;aSales;aSales;aSales)", 7},
        {"Draw graph(vGraph;1;aMonths;aShort)", 9},
        {"Draw graph(vGraph;1;aMonths;aWords)", 10},
        {"Draw graph(vGraph;1;aFlags;aSales)", 5},
        {"vSettings:=Object new(\"graphType\";1;\"xMin\";1)\nDraw graph(vGraph;vSettings;aDays;aSales)", 11},
        {"vSettings:=Object new(\"graphType\";1;\"xMax\";\"May\")\nDraw graph(vGraph;vSettings;aSales;aCosts)", 12},
        {"vSettings:=Object new(\"graphType\";1;\"yMin\";\"low\")\nDraw graph(vGraph;vSettings;aMonths;aSales)", 13},
        {"vSettings:=Object new(\"graphType\";1;\"yMax\";True)\nDraw graph(vGraph;vSettings;aMonths;aSales)", 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.call), -10528) << c.call;
        EXPECT_EQ(Fault(), c.fault) << c.call;
        ASSERT_EQ(Run("vOK:=OK"), 0);
        EXPECT_EQ(fHarness.Real("vOK"), 0) << c.call;
    }
    // The free kind takes labels of any kind and series of any length.
    ASSERT_EQ(Run("Draw graph(vGraph;7;aFlags;aShort;aSales)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(Fault(), 0);
}

TEST_F(GraphCommands, ADatabasesOwnTemplatesComeFirst)
{
    const fs::path resources = fFolder / "Resources";
    fs::create_directories(resources / "GraphTemplates");
    std::ofstream(resources / "GraphTemplates" / "Graph_0_Template.svg") << "<!--#8ZCODE\n$n:=$2.graphType\n-->";
    std::ofstream(resources / "GraphTemplates" / "Graph_1_Template.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">\n"
           "  <text id=\"kind\">   <!--8ZVAR $n-->   </text>\n  <g>   </g>\n</svg>";
    // Not XML: the output is kept as it is.
    std::ofstream(resources / "GraphTemplates" / "Graph_2_Template.svg") << "<svg><unclosed> kind <!--8ZVAR $n-->";
    UseResources(resources.string());

    ASSERT_EQ(Run("Draw graph(vGraph;1;aMonths;aSales)\nvOK:=OK\nPicture attributes(vGraph;vW;vH)"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vW"), 20);
    const std::string text = SVGText("vGraph", "own.svg");
    EXPECT_NE(text.find("<text id=\"kind\">1</text>"), std::string::npos) << text;
    EXPECT_EQ(text.find("   "), std::string::npos) << text;

    ASSERT_EQ(Run("Draw graph(vGraph;2;aMonths;aSales)\nvOK:=OK\nvSize:=Picture size(vGraph)"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(SVGText("vGraph", "raw.svg"), "<svg><unclosed> kind 2");
    // A kind without its template draws nothing.
    ASSERT_EQ(Run("Declare picture(vNothing)\nvGraph:=vNothing\nDraw graph(vGraph;3;aMonths;aSales)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
}

}   // namespace
