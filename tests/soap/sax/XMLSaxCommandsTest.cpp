// The SAX commands run from methods: what the writer puts into a document
// byte for byte (declaration, indentation, escapes, empty elements, split
// CDATA), its refusals, the end of a document closed with open elements,
// the events the reader gives back for the same document, dates and times
// through attributes, the reader's edge cases and the options commands on a
// SAX document. Written documents are checked with xmllint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "interpreter/context/V8ZFileManagerHold.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "soap/VXMLMgr.h"

using interp_test::Harness;

namespace {

const bool kSaxInstalled = (ovak::InstallXMLCommands(), true);

class SaxCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSaxInstalled);
        fDir = std::filesystem::temp_directory_path() / ("xmlsax-" + std::to_string(::getpid()));
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir);
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }

    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    static std::string Q(const std::string& inText) { return "\"" + inText + "\""; }
    void Write(const std::string& inName, const std::string& inBytes) const
    {
        std::ofstream(fDir / inName, std::ios::binary) << inBytes;
    }
    std::string Read(const std::string& inName) const
    {
        std::ifstream in(fDir / inName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool XmllintAccepts(const std::string& inName) const
    {
        const std::string command = "xmllint --noout '" + P(inName) + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    // Creates a document, runs the SAX lines on it (vDoc) and closes it;
    // answers the run's error.
    int WriteDocument(Harness& h, const std::string& inName, const std::string& inLines)
    {
        return h.Run("vDoc:=Create document file(" + Q(P(inName)) + ")\n" + inLines + "\nClose document file(vDoc)");
    }
    static std::string ErrorTexts(Harness& h)
    {
        std::string all;
        for (const auto& error : h.Context().GetLastErrors()) {
            ovak::VString text;
            error->GetErrorDescription(text);
            all += text.ToStdString() + "\n";
        }
        return all;
    }

    // Every event of the open document vDoc, read with the command that
    // matches its kind: "kind text [text2] [name=value ...]".
    static std::vector<std::string> ReadEvents(Harness& h, bool inSkipBlankText = false)
    {
        std::vector<std::string> events;
        for (int guard = 0; guard < 10000; ++guard) {
            EXPECT_EQ(h.Run("vK:=Next xml event(vDoc)\nvOK:=OK"), 0);
            const int kind = int(h.Real("vK"));
            std::string event = std::to_string(kind);
            switch (kind) {
                case 1:
                    EXPECT_EQ(h.Run("Read xml declaration(vDoc;vA;vB;vS)"), 0);
                    event += " " + h.Text("vA") + " " + h.Text("vB") + (h.Bool("vS") ? " yes" : " no");
                    break;
                case 2:
                    EXPECT_EQ(h.Run("Read xml comment(vDoc;vA)"), 0);
                    event += " " + h.Text("vA");
                    break;
                case 3:
                    EXPECT_EQ(h.Run("Read xml processing instruction(vDoc;vA;vB)"), 0);
                    event += " " + h.Text("vA") + " " + h.Text("vB");
                    break;
                case 4:
                case 5: {
                    EXPECT_EQ(h.Run("Declare text array(aN;0)\nDeclare text array(aV;0)\n"
                                    "Read xml element(vDoc;vA;vB;aN;aV)\nvCount:=Array length(aN)"),
                              0);
                    event += " " + h.Text("vA");
                    const int count = int(h.Real("vCount"));
                    for (int i = 1; i <= count; ++i) {
                        EXPECT_EQ(h.Run("vN:=aN{" + std::to_string(i) + "}\nvV:=aV{" + std::to_string(i) + "}"), 0);
                        event += " " + h.Text("vN") + "=" + h.Text("vV");
                    }
                    break;
                }
                case 6:
                    EXPECT_EQ(h.Run("Read xml characters(vDoc;vA)"), 0);
                    event += " " + h.Text("vA");
                    if (inSkipBlankText && h.Text("vA").find_first_not_of(" \r\n\t") == std::string::npos)
                        continue;
                    break;
                case 7:
                    EXPECT_EQ(h.Run("Read xml cdata(vDoc;vA)"), 0);
                    event += " " + h.Text("vA");
                    break;
                case 8:
                    EXPECT_EQ(h.Run("Read xml entity(vDoc;vA;vB)"), 0);
                    event += " " + h.Text("vA") + " " + h.Text("vB");
                    break;
                default:
                    break;
            }
            events.push_back(event);
            if (kind == 9 || kind < 0)
                break;
        }
        return events;
    }

    std::filesystem::path fDir;
};

// The lines that write the sample document, and the events it must read
// back as.
const char kSampleLines[] = "Open xml element(vDoc;\"Shop\";\"name\";\"A & B\";\"open\";True)\n"
                            "Write xml comment(vDoc;\"stock list\")\n"
                            "Write xml processing instruction(vDoc;\"render mode=fast\")\n"
                            "Open xml element(vDoc;\"Item\";\"id\";\"i1\";\"price\";12.5)\n"
                            "Write xml data(vDoc;\"5 < 6\")\n"
                            "Close xml element(vDoc)\n"
                            "Open xml element(vDoc;\"Empty\")\n"
                            "Close xml element(vDoc)\n"
                            "Open xml element(vDoc;\"Code\")\n"
                            "Write xml cdata(vDoc;\"if (a<b) x:=1\")\n"
                            "Close xml element(vDoc)\n"
                            "Close xml element(vDoc)";
const std::vector<std::string> kSampleEvents = {
    "1 UTF-8 1.0 no",
    "4 Shop name=A & B open=true",
    "2 stock list",
    "3 render mode=fast",
    "4 Item id=i1 price=12.5",
    "6 5 < 6",
    "5 Item",
    "4 Empty",
    "5 Empty",
    "4 Code",
    "7 if (a<b) x:=1",
    "5 Code",
    "5 Shop",
    "9",
};

TEST_F(SaxCommands, WrittenDocumentReadsBackAsTheSameEvents)
{
    Harness h;
    // Without indentation the document holds exactly what was written.
    ASSERT_EQ(
        WriteDocument(h, "flat.xml", "Start xml document(vDoc;\"UTF-8\";False;False)\n" + std::string(kSampleLines)),
        0);
    EXPECT_TRUE(XmllintAccepts("flat.xml")) << Read("flat.xml");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("flat.xml")) + ")"), 0);
    EXPECT_EQ(ReadEvents(h), kSampleEvents) << Read("flat.xml");
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // Indented, the same events come back between the line ends.
    ASSERT_EQ(WriteDocument(h, "indented.xml", kSampleLines), 0);
    EXPECT_TRUE(XmllintAccepts("indented.xml")) << Read("indented.xml");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("indented.xml")) + ")"), 0);
    EXPECT_EQ(ReadEvents(h, true), kSampleEvents) << Read("indented.xml");
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
}

TEST_F(SaxCommands, WriterOutputByteForByte)
{
    struct Case {
        const char* fLines;
        const char* fExpected;   // after the declaration
    } cases[] = {
        // An empty element ends in "/>"; data keeps the end tag on its line.
        {"Open xml element(vDoc;\"a\")\nOpen xml element(vDoc;\"e\")\nClose xml element(vDoc)\n"
         "Open xml element(vDoc;\"d\")\nWrite xml data(vDoc;\"x\")\nClose xml element(vDoc)\nClose xml element(vDoc)",
         "<a>\r\n   <e/>\r\n   <d>x</d>\r\n</a>\r\n"},
        // Attribute values are escaped, names are not.
        {"Open xml element(vDoc;\"a\";\"q\";\"say \\\"hi\\\" & go\")\nClose xml element(vDoc)",
         "<a q=\"say &quot;hi&quot; &amp; go\"/>\r\n"},
        // Data: escaped with string encoding 1 (the default) or the star,
        // raw with encoding 2 and no star.
        {"Open xml element(vDoc;\"a\")\nWrite xml data(vDoc;\"1&2\")\nSet xml encoding options(vDoc;1;2)\n"
         "Write xml data(vDoc;\"<b/>&\")\nWrite xml data(vDoc;\"&\";*)\nClose xml element(vDoc)",
         "<a>1&amp;2<b/>&&amp;</a>\r\n"},
        // A "]]>" in CDATA is split across two sections.
        {"Open xml element(vDoc;\"a\")\nWrite xml cdata(vDoc;\"x]]>y\")\nClose xml element(vDoc)",
         "<a><![CDATA[x]]]]><![CDATA[>y]]></a>\r\n"},
        // Comments one level deeper than the depth of the elements next to them.
        {"Open xml element(vDoc;\"a\")\nWrite xml comment(vDoc;\"c\")\nClose xml element(vDoc)",
         "<a>\r\n      <!--c-->\r\n</a>\r\n"},
        // Arrays of names and values give the attributes in index order.
        {"Declare text array(aN;3)\naN{1}:=\"x\"\naN{2}:=\"y\"\naN{3}:=\"z\"\n"
         "Declare real array(aV;3)\naV{1}:=1\naV{2}:=2.5\naV{3}:=-3\n"
         "Open xml element arrays(vDoc;\"a\";aN;aV;\"w\";4)\nClose xml element(vDoc)",
         "<a x=\"1\" y=\"2.5\" z=\"-3\" w=\"4\"/>\r\n"},
        // Closing the document closes what is still open.
        {"Open xml element(vDoc;\"a\")\nOpen xml element(vDoc;\"b\")\nWrite xml data(vDoc;\"t\")",
         "<a>\r\n   <b>t</b>\r\n</a>\r\n"},
        // A doctype and a processing instruction on lines of their own.
        {"Write xml doctype(vDoc;\"a SYSTEM \\\"a.dtd\\\"\")\nWrite xml processing instruction(vDoc;\"pi data\")\n"
         "Open xml element(vDoc;\"a\")\nClose xml element(vDoc)",
         "<!DOCTYPE a SYSTEM \"a.dtd\">\r\n<?pi data?>\r\n<a/>\r\n"},
    };
    const std::string declaration = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    int n = 0;
    for (const Case& c : cases) {
        Harness h;
        const std::string name = "case" + std::to_string(n++) + ".xml";
        ASSERT_EQ(WriteDocument(h, name, c.fLines), 0) << c.fLines << ErrorTexts(h);
        EXPECT_EQ(Read(name), declaration + c.fExpected) << c.fLines;
        EXPECT_TRUE(XmllintAccepts(name) || std::string(c.fExpected).find("<b/>") != std::string::npos ||
                    std::string(c.fExpected).find("a.dtd") != std::string::npos)
            << Read(name);
    }
}

TEST_F(SaxCommands, StartWritesTheDeclarationItIsAsked)
{
    Harness h;
    ASSERT_EQ(WriteDocument(h, "s.xml",
                            "Start xml document(vDoc;\"UTF-8\";True;False)\nOpen xml element(vDoc;\"a\")\n"
                            "Open xml element(vDoc;\"b\")\nClose xml element(vDoc)"),
              0);
    EXPECT_EQ(Read("s.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a><b/></a>");
    EXPECT_TRUE(XmllintAccepts("s.xml"));

    // Another encoding: no byte order mark, characters it cannot hold as
    // character references.
    ASSERT_EQ(WriteDocument(h, "l.xml",
                            "Start xml document(vDoc;\"ISO-8859-1\";False;False)\nOpen xml element(vDoc;\"a\")\n"
                            "Write xml data(vDoc;\"\xC3\xA9\xE2\x82\xAC\")\nClose xml element(vDoc)"),
              0);
    EXPECT_EQ(Read("l.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9&#x20AC;</a>");
    EXPECT_TRUE(XmllintAccepts("l.xml"));
}

TEST_F(SaxCommands, WriterRefusals)
{
    struct Case {
        const char* fLines;
        int fError;
        const char* fWritten;   // what the document holds after the declaration
    } cases[] = {
        {"Open xml element(vDoc;\"1a\")", -9918, ""},
        {"Open xml element(vDoc;\"a\";\"\";\"v\")\nvOK:=OK", -9923, "<a"},
        {"Open xml element(vDoc;\"a\";\"b c\";\"v\")", -9923, "<a"},
        {"Write xml comment(vDoc;\"a--b\")", -9918, ""},
        {"Write xml comment(vDoc;\"ends-\")", -9918, ""},
        {"Write xml processing instruction(vDoc;\"pi a?>b\")", -9918, ""},
        {"Write xml processing instruction(vDoc;\"\")", -9918, ""},
        {"Declare text array(aN;2)\naN{1}:=\"x\"\naN{2}:=\"y\"\nDeclare real array(aV;1)\naV{1}:=1\n"
         "Open xml element arrays(vDoc;\"a\";aN;aV)",
         -9922, "<a x=\"1\""},
    };
    const std::string declaration = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    int n = 0;
    for (const Case& c : cases) {
        Harness h;
        const std::string name = "refused" + std::to_string(n++) + ".xml";
        EXPECT_EQ(h.Run("vDoc:=Create document file(" + Q(P(name)) + ")\n" + c.fLines), c.fError) << c.fLines;
        ASSERT_EQ(h.Run("vOK:=OK\nClose document file(vDoc)"), 0);
        EXPECT_DOUBLE_EQ(h.Real("vOK"), 0) << c.fLines;
        const std::string written = Read(name);
        EXPECT_EQ(written.substr(0, declaration.size() + std::strlen(c.fWritten)), declaration + c.fWritten)
            << c.fLines;
    }
    // The line being run is the detail of an attribute error.
    Harness h;
    EXPECT_EQ(h.Run("vDoc:=Create document file(" + Q(P("line.xml")) +
                    ")\nDeclare text array(aN;1)\naN{1}:=\"x\"\nDeclare real array(aV;0)\n"
                    "Open xml element arrays(vDoc;\"a\";aN;aV)"),
              -9922);
    EXPECT_NE(ErrorTexts(h).find("Open xml element arrays"), std::string::npos) << ErrorTexts(h);
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
}

TEST_F(SaxCommands, DocumentErrors)
{
    Write("full.xml", "<old/>");
    Harness h;
    // No document under the number.
    EXPECT_EQ(h.Run("vDoc:=?00:00:09?\nOpen xml element(vDoc;\"a\")"), -9915);
    EXPECT_EQ(h.Run("Start xml document(vDoc)"), -9915);
    // A document that already holds bytes, or written to, is not started.
    EXPECT_EQ(h.Run("vDoc:=Open document file(" + Q(P("full.xml")) + ")\nOpen xml element(vDoc;\"a\")"), -9921);
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
    EXPECT_EQ(Read("full.xml"), "<old/>");
    EXPECT_EQ(h.Run("vDoc:=Create document file(" + Q(P("twice.xml")) +
                    ")\nOpen xml element(vDoc;\"a\")\n"
                    "Start xml document(vDoc)"),
              -9921);
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
    // An encoding the library does not know.
    EXPECT_EQ(h.Run("vDoc:=Create document file(" + Q(P("enc.xml")) + ")\nStart xml document(vDoc;\"NO-SUCH\")"),
              -9919);
    // Closing an element when none is open: OK 0, no error.
    EXPECT_EQ(h.Run("Close xml element(vDoc)\nvOK:=OK\nClose document file(vDoc)"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vOK"), 0);
}

TEST_F(SaxCommands, DatesAndTimesAsAttributesReadBack)
{
    Harness h;
    ASSERT_EQ(WriteDocument(h, "dates.xml",
                            "Set xml encoding options(vDoc;2;4;3;2)\n"
                            "Open xml element(vDoc;\"e\";\"d\";!2026-03-14!;\"t\";?17:05:09?;\"n\";!1999-12-31!;"
                            "\"l\";?100:00:01?)\nClose xml element(vDoc)"),
              0)
        << ErrorTexts(h);
    EXPECT_TRUE(XmllintAccepts("dates.xml"));
    const std::string text = Read("dates.xml");
    EXPECT_NE(text.find("d=\"2026-03-14Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("t=\"PT17H5M9S\""), std::string::npos) << text;
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("dates.xml")) +
                    ")\n"
                    "vK:=Next xml event(vDoc)\nvK:=Next xml event(vDoc)\n"
                    "Declare text array(aN;0)\nDeclare text array(aV;0)\n"
                    "Read xml element(vDoc;vName;vPrefix;aN;aV)\n"
                    "Declare date(vD;vN)\nDeclare time(vT;vL)\n"
                    "Xml decode(aV{1};vD)\nXml decode(aV{2};vT)\nXml decode(aV{3};vN)\nXml decode(aV{4};vL)\n"
                    "vSame:=(vD=!2026-03-14!) & (vT=?17:05:09?) & (vN=!1999-12-31!) & (vL=?100:00:01?)\n"
                    "Close document file(vDoc)"),
              0)
        << ErrorTexts(h);
    EXPECT_TRUE(h.Bool("vSame"));
}

// The targets of 876 whatever they held before: the arrays become the
// element's attributes only (nothing left of their old elements, element 0
// emptied), the texts its name and prefix.
TEST_F(SaxCommands, ReadElementReplacesWhatTheTargetsHeld)
{
    Write("attrs.xml", "<e a='1' b='two'><f/><g/></e>");
    struct Case {
        const char* fSetUp;
        const char* fWhat;
    };
    const Case kCases[] = {
        {"Declare text array(aN;0)\nDeclare text array(aV;0)", "empty text arrays"},
        {"Declare text array(aN;3)\nDeclare text array(aV;3)\naN{0}:=\"zero\"\naN{1}:=\"x\"\naN{3}:=\"z\"\n"
         "aV{2}:=\"y\"\naN:=2\naV:=3",
         "text arrays holding elements, element 0 and a selection"},
        {"Declare string array(20;aN;5)\nDeclare string array(20;aV;1)\naN{0}:=\"zero\"\naN:=4", "string arrays"},
        {"", "variables not declared yet"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fWhat);
        Harness h;
        ASSERT_EQ(h.Run(std::string("vName:=\"old\"\nvPrefix:=\"old\"\n") + c.fSetUp), 0) << ErrorTexts(h);
        ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("attrs.xml")) +
                        ")\nvK:=Next xml event(vDoc)\n"
                        "Read xml element(vDoc;vName;vPrefix;aN;aV)\n"
                        "vCount:=Array length(aN)+(100*Array length(aV))\nvZero:=aN{0}+\"|\"+aV{0}\n"
                        "vAll:=aN{1}+\"=\"+aV{1}+\";\"+aN{2}+\"=\"+aV{2}"),
                  0)
            << ErrorTexts(h);
        // No element selected.
        EXPECT_EQ(GetArrayCurrentIndex(*h.Cell("aN")), 0);
        EXPECT_EQ(GetArrayCurrentIndex(*h.Cell("aV")), 0);
        EXPECT_EQ(h.Text("vName"), "e");
        EXPECT_EQ(h.Text("vPrefix"), "");
        EXPECT_EQ(h.Real("vCount"), 202);
        EXPECT_EQ(h.Text("vZero"), "|");
        EXPECT_EQ(h.Text("vAll"), "a=1;b=two");
        // The next element has none: both arrays end up empty.
        ASSERT_EQ(h.Run("vK:=Next xml event(vDoc)\nRead xml element(vDoc;vName;vPrefix;aN;aV)\n"
                        "vCount:=Array length(aN)+(100*Array length(aV))"),
                  0)
            << ErrorTexts(h);
        EXPECT_EQ(h.Text("vName"), "f");
        EXPECT_EQ(h.Text("vPrefix"), "");
        EXPECT_EQ(h.Real("vCount"), 0);
        // Empty arrays read empty again lose element 0 all the same.
        ASSERT_EQ(h.Run("aN{0}:=\"zero\"\naV{0}:=\"zero\"\nvK:=Next xml event(vDoc)\nvK:=Next xml event(vDoc)\n"
                        "Read xml element(vDoc;vName;vPrefix;aN;aV)\n"
                        "vCount:=Array length(aN)+(100*Array length(aV))\nvZero:=aN{0}+\"|\"+aV{0}"),
                  0)
            << ErrorTexts(h);
        EXPECT_EQ(h.Text("vName"), "g");
        EXPECT_EQ(h.Real("vCount"), 0);
        EXPECT_EQ(h.Text("vZero"), "|");
        ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
    }
}

// A reading loop runs each command line again and again, with the targets'
// entries handed to the commands: locals and process variables, and arrays
// that grow, shrink and empty from one element to the next, take what each
// event holds.
TEST_F(SaxCommands, AReadingLoopFillsItsTargetsAtEveryEvent)
{
    Write("loop.xml", "<r a='1' b='2'><e/><f c='3'>t1</f><g x='7' y='8' z='9'/><h/>t2</r>");
    for (const char* scope : {"$", "v"}) {
        SCOPED_TRACE(scope);
        std::string lines =
            "Declare text array(@names;0)\nDeclare text array(@values;0)\n@out:=\"\"\n@doc:=Open document file(" +
            Q(P("loop.xml")) +
            ")\nRepeat\n@k:=Next xml event(@doc)\nCase of\n: (@k=4)\n"
            "Read xml element(@doc;@name;@prefix;@names;@values)\n@out:=@out+@name+\"(\"\n"
            "For (@index;1;Array length(@names))\n@out:=@out+@names{@index}+\"=\"+@values{@index}+\";\"\nEnd "
            "for\n@out:=@out+\")\"\n"
            ": (@k=6)\nRead xml characters(@doc;@text)\n@out:=@out+\"[\"+@text+\"]\"\nEnd case\nUntil (@k=9)\n"
            "Close document file(@doc)\nvResult:=@out";
        for (size_t at = lines.find('@'); at != std::string::npos; at = lines.find('@', at))
            lines.replace(at, 1, scope);
        Harness h;
        ASSERT_EQ(h.Run(lines), 0) << ErrorTexts(h);
        EXPECT_EQ(h.Text("vResult"), "r(a=1;b=2;)e()f(c=3;)[t1]g(x=7;y=8;z=9;)h()[t2]");
    }
}

// The reader writes each text into the buffer its target kept from the
// text before: a copy taken of an earlier value keeps it, and texts longer,
// shorter and empty replace the whole value.
TEST_F(SaxCommands, TextsReadIntoOneVariableLeaveCopiesOfEarlierTextsAlone)
{
    Write("texts.xml", "<r><alongname>a long first text</alongname><b>ab</b><c>an even longer third text</c>"
                       "<d></d><e>x</e></r>");
    Harness h;
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("texts.xml")) +
                    ")\nvOut:=\"\"\nvN:=0\nRepeat\nvK:=Next xml event(vDoc)\nCase of\n: (vK=4)\n"
                    "Read xml element(vDoc;vName)\nvOut:=vOut+\"<\"+vName+\">\"\n"
                    ": (vK=6)\nRead xml characters(vDoc;vText)\nvN:=vN+1\nvOut:=vOut+\"[\"+vText+\"]\"\n"
                    "If (vN=1)\nvFirst:=vText\nvFirstName:=vName\nEnd if\nEnd case\nUntil (vK=9)\n"
                    "Close document file(vDoc)"),
              0)
        << ErrorTexts(h);
    EXPECT_EQ(h.Text("vOut"), "<r><alongname>[a long first text]<b>[ab]<c>[an even longer third text]<d><e>[x]");
    EXPECT_EQ(h.Text("vFirst"), "a long first text");
    EXPECT_EQ(h.Text("vFirstName"), "alongname");
    EXPECT_EQ(h.Text("vName"), "e");
    EXPECT_EQ(h.Text("vText"), "x");
}

TEST_F(SaxCommands, ReaderEdgeCases)
{
    Harness h;
    // One empty element without declaration: 4, 5, 9, then 9 with OK 1.
    Write("one.xml", "<a/>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("one.xml")) + ")"), 0);
    for (int expected : {4, 5, 9, 9, 9}) {
        ASSERT_EQ(h.Run("vK:=Next xml event(vDoc)\nvOK:=OK"), 0);
        EXPECT_EQ(int(h.Real("vK")), expected);
        EXPECT_DOUBLE_EQ(h.Real("vOK"), 1);
    }
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // Long text and text around entities come back as one event.
    const std::string longText(200000, 'x');
    Write("long.xml", "<a>" + longText + "&amp;y</a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("long.xml")) + ")"), 0);
    std::vector<std::string> events = ReadEvents(h);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], "6 " + longText + "&y");
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // A values command skips to the first event of its kind; with none
    // left, -9920.
    Write("skip.xml", "<a x='1' xmlns:b='urn:b' b:y='2'><b/><!--c--><d/></a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("skip.xml")) + ")\nvK:=Next xml event(vDoc)"), 0);
    EXPECT_EQ(h.Run("Read xml comment(vDoc;vC)"), -9920) << "no step is run by a values command";
    ASSERT_EQ(h.Run("vK:=Next xml event(vDoc)\nvK:=Next xml event(vDoc)\nvK:=Next xml event(vDoc)\n"
                    "Read xml comment(vDoc;vC)\nvK2:=Next xml event(vDoc)\nRead xml element(vDoc;vName)"),
              0);
    EXPECT_EQ(h.Text("vC"), "c") << "the elements before the comment were dropped";
    EXPECT_EQ(h.Text("vName"), "d");
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("skip.xml")) + ")"), 0);
    events = ReadEvents(h);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "4 a x=1 b=urn:b y=2") << "attributes in document order, by local name";
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // Malformed: the parser's error names line and column; the reader then
    // stands at its end.
    Write("bad.xml", "<a>\n<b></a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("bad.xml")) + ")"), 0);
    int error = 0;
    for (int i = 0; i < 10 && error == 0; ++i)
        error = h.Run("vK:=Next xml event(vDoc)");
    EXPECT_EQ(error, -9934);
    EXPECT_NE(ErrorTexts(h).find("line 2,column"), std::string::npos) << ErrorTexts(h);
    ASSERT_EQ(h.Run("vK:=Next xml event(vDoc)\nvOK:=OK\nClose document file(vDoc)"), 0);
    EXPECT_EQ(int(h.Real("vK")), 9);

    // An internal entity: its text, then the end of its reference.
    Write("entity.xml", "<!DOCTYPE a [<!ENTITY e 'v'>]><a>x&e;y</a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("entity.xml")) + ")"), 0);
    EXPECT_EQ(ReadEvents(h), (std::vector<std::string>{"4 a", "6 xv", "8 e v", "6 y", "5 a", "9"}));
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // An external entity naming a local file gives nothing of it.
    Write("secret.txt", "SECRET");
    Write("ext.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + P("secret.txt") + "\">]><a>&e;</a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("ext.xml")) + ")"), 0);
    events = ReadEvents(h);
    for (const std::string& e : events)
        EXPECT_EQ(e.find("SECRET"), std::string::npos) << e;
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
    // An entity-expansion bomb: the reader gives the expansions out one by
    // one and stops at the security manager's limit.
    std::string bomb = "<!DOCTYPE a [<!ENTITY l0 'lol'>";
    for (int i = 1; i <= 8; ++i) {
        bomb += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            bomb += "&l" + std::to_string(i - 1) + ";";
        bomb += "'>";
    }
    Write("bomb.xml", bomb + "]><a>&l8;</a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("bomb.xml")) + ")"), 0);
    EXPECT_EQ(h.Run("vN:=0\nRepeat\nvK:=Next xml event(vDoc)\nvN:=vN+1\nUntil (vK=9)"), -9934);
    EXPECT_LT(h.Real("vN"), 3 * 10000 + 100);
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // One large entity referenced many times stays under the count: the
    // size of its expansions stops the reader before the text is built.
    std::string large = "<!DOCTYPE a [<!ENTITY e '" + std::string(100 * 1024, 'x') + "'>]><a>";
    for (int i = 0; i < 9000; ++i)
        large += "&e;";
    Write("large.xml", large + "</a>");
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("large.xml")) + ")"), 0);
    EXPECT_EQ(h.Run("vN:=0\nRepeat\nvK:=Next xml event(vDoc)\nvN:=vN+1\nUntil (vK=9)"), -9934);
    EXPECT_LT(h.Real("vN"), 9000);
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);

    // Unknown document number.
    EXPECT_EQ(h.Run("vDoc:=?00:00:09?\nvK:=Next xml event(vDoc)"), -9915);
}

TEST_F(SaxCommands, EncodingOptionsOfASaxDocument)
{
    Harness h;
    // Reading options of a new document makes its writer, which writes the
    // declaration.
    ASSERT_EQ(h.Run("vDoc:=Create document file(" + Q(P("opt.xml")) +
                    ")\n"
                    "Get xml encoding options(vDoc;1;vS;4;vI;7;vE)"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vS"), 1);
    EXPECT_DOUBLE_EQ(h.Real("vI"), 1);
    EXPECT_DOUBLE_EQ(h.Real("vE"), 2);
    EXPECT_NE(Read("opt.xml").find("<?xml version"), std::string::npos);
    // A value out of range changes nothing, not even the pairs before it;
    // selector 8 belongs to DOM documents.
    EXPECT_EQ(h.Run("Set xml encoding options(vDoc;1;2;4;3)"), -9919);
    EXPECT_EQ(h.Run("Set xml encoding options(vDoc;8;1)"), -9919);
    EXPECT_EQ(h.Run("Get xml encoding options(vDoc;8;vX)"), -9919);
    ASSERT_EQ(h.Run("Get xml encoding options(vDoc;1;vS)\nSet xml encoding options(vDoc;4;2)\n"
                    "Open xml element(vDoc;\"a\")\nOpen xml element(vDoc;\"b\")\nClose document file(vDoc)"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vS"), 1);
    EXPECT_EQ(Read("opt.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a><b/></a>");
    // A document that already holds bytes has no writer to read from.
    Write("full.xml", "x");
    EXPECT_EQ(h.Run("vDoc:=Open document file(" + Q(P("full.xml")) + ")\nGet xml encoding options(vDoc;1;vS)"), -9921);
    ASSERT_EQ(h.Run("Close document file(vDoc)"), 0);
}

}   // namespace

namespace {

// A 1 x 1 GIF and the start of every PNG in Base64.
const char kGIF[] = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
const char kPNGStart[] = "iVBORw0KGgo";

TEST_F(SaxCommands, PicturesAsBase64)
{
    Harness h;
    ASSERT_EQ(WriteDocument(h, "pict.xml",
                            std::string("Declare picture(vPict;vBack;vOwn)\nBase64 decoding(\"") + kGIF +
                                "\";vPict)\n"
                                "Open xml element(vDoc;\"p\";\"png\";vPict)\nWrite xml data(vDoc;vPict)\n"
                                "Set xml encoding options(vDoc;6;2)\nOpen xml element(vDoc;\"own\";\"gif\";vPict)\n"
                                "Close xml element(vDoc)\nClose xml element(vDoc)"),
              0)
        << ErrorTexts(h);
    EXPECT_TRUE(XmllintAccepts("pict.xml"));
    const std::string text = Read("pict.xml");
    EXPECT_NE(text.find(std::string("png=\"") + kPNGStart), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("gif=\"") + kGIF + "\""), std::string::npos) << "kept in its own format";
    // Read back into a picture, the PNG text gives the same PNG again.
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("pict.xml")) +
                    ")\n"
                    "vK:=Next xml event(vDoc)\nvK:=Next xml event(vDoc)\n"
                    "Declare text array(aN;0)\nDeclare text array(aV;0)\n"
                    "Read xml element(vDoc;vName;vPrefix;aN;aV)\nvK:=Next xml event(vDoc)\n"
                    "Read xml characters(vDoc;vBack)\nBase64 encoding(vBack;vBackText)\n"
                    "Xml decode(aV{1};vOwn)\nBase64 encoding(vOwn;vOwnText)\nClose document file(vDoc)"),
              0)
        << ErrorTexts(h);
    ASSERT_EQ(h.Run("vFirst:=aV{1}"), 0);
    EXPECT_EQ(h.Text("vBackText"), h.Text("vFirst"));
    EXPECT_EQ(h.Text("vOwnText").rfind(kPNGStart, 0), 0u) << h.Text("vOwnText");
    // Text that is no picture gives an empty picture.
    ASSERT_EQ(h.Run("Declare picture(vNone)\nXml decode(\"not a picture\";vNone)\nBase64 encoding(vNone;vNoneText)"),
              0);
    EXPECT_EQ(h.Text("vNoneText"), "");
}

}   // namespace

namespace {

// Another process sharing the table of documents may close a document this
// process reads or writes: the closing hook then runs in the other process,
// and the number may name a new document next. Simulated by closing through
// the table itself.
TEST_F(SaxCommands, ADocumentClosedElsewhereIsNotTouchedAgain)
{
    Write("first.xml", "<first><a/><b/></first>");
    Write("second.xml", "<second/>");
    Harness h;
    ASSERT_EQ(h.Run("vDoc:=Open document file(" + Q(P("first.xml")) +
                    ")\nvK:=Next xml event(vDoc)\n"
                    "Read xml element(vDoc;vName)\nvW:=Create document file(" +
                    Q(P("w1.xml")) + ")\nOpen xml element(vW;\"one\")"),
              0);
    EXPECT_EQ(h.Text("vName"), "first");
    ovak::V8ZFileManager* table = Get8ZFileManager(&h.Context());
    ASSERT_NE(table, nullptr);
    table->RemoveFileByID(int32_t(h.Real("vDoc")));
    table->RemoveFileByID(int32_t(h.Real("vW")));
    // The same numbers now name new documents: they are read and written
    // from their start.
    ASSERT_EQ(h.Run("vDoc2:=Open document file(" + Q(P("second.xml")) + ")\nvW2:=Create document file(" +
                    Q(P("w2.xml")) + ")"),
              0);
    ASSERT_EQ(h.Real("vDoc2"), h.Real("vDoc"));
    ASSERT_EQ(h.Real("vW2"), h.Real("vW"));
    ASSERT_EQ(h.Run("vK:=Next xml event(vDoc2)\nRead xml element(vDoc2;vName)\n"
                    "Open xml element(vW2;\"two\")\nClose document file(vW2)\nClose document file(vDoc2)"),
              0);
    EXPECT_EQ(h.Text("vName"), "second");
    EXPECT_EQ(Read("w2.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<two/>\r\n");
}

}   // namespace
