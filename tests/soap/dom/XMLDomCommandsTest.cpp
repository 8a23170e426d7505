// The DOM commands run from methods: parsing and its errors, the safety of
// entity resolution, references that must never reach a released or
// foreign node, navigation and reading, creation, editing and export
// (checked by xmllint).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VXMLMgr.h"

using interp_test::Harness;

namespace {

// The comma expression calls InstallXMLCommands while the program's globals are set up, so the
// commands are in place before gtest runs a test, and then yields true whatever the call returns.
const bool kInstalled = (ovak::InstallXMLCommands(), true);

// A null reference as text: 32 zeros, as long as a real reference, so a result has to be compared
// with this value and not with an empty text.
const std::string kNull(32, '0');

// Asks the context behind the harness for its XML manager and the number of documents it holds. A
// context that gives no manager counts as zero, so a test expecting 0 after a failed parse accepts
// both cases.
size_t DocumentCount(Harness& h)
{
    auto* manager = static_cast<ovak::VXMLMgr*>(h.Context().GetXMLManager(nullptr));
    return manager != nullptr ? manager->CountDocuments() : 0;
}

// A folder of its own for the files of one test.
struct TempFolder {
    TempFolder()
    {
        // The process number keeps test programs running at the same time apart, and the counter
        // keeps apart the folders made within one process, so no test finds files left by another.
        fPath = std::filesystem::temp_directory_path() /
                ("xmldom-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter++));
        std::filesystem::create_directories(fPath);
    }
    // Deletes the folder with everything in it, exports and xmllint's results included. The object
    // therefore has to live until the last read of a path it gave out.
    ~TempFolder() { std::filesystem::remove_all(fPath); }
    std::string Write(const std::string& inName, const std::string& inText) const
    {
        std::string path = (fPath / inName).string();
        // Binary mode keeps bytes such as \xe9 and line ends exactly as given. The stream is a
        // temporary that is closed at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << inText;
        return path;
    }
    // Gives a path inside the folder without creating the file; the tests use it as the target of
    // an export.
    std::string Path(const std::string& inName) const { return (fPath / inName).string(); }
    std::filesystem::path fPath;
    static inline int sCounter = 0;
};

std::string ReadFile(const std::string& inPath)
{
    // A file that cannot be opened gives an empty text and no error. A check that some text is
    // absent would then pass for the wrong reason, so callers first check that xmllint succeeded.
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when xmllint exits with 0: the file is well-formed, or also valid when the options ask for
// that. A machine without xmllint gives false too, since the shell then returns an error status,
// and the message is discarded.
bool XmllintAccepts(const std::string& inPath, const std::string& inOptions = "")
{
    // The single quotes let a path hold spaces. The options are inserted as they are, so a caller
    // quotes any path it passes in them.
    const std::string command = "xmllint --noout " + inOptions + " '" + inPath + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace

TEST(XMLDomCommands, NavigationAndReading)
{
    ASSERT_TRUE(kInstalled);
    Harness h;
    // One run covers the whole walk. Under Root come a comment, an Item, a text, a second Item and
    // Last, so moving between elements has to step over the comment and the bare text. The second
    // Item holds "t", then b, then "wo": its value is "two", without the x inside b.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<Root a='1' b='2'><!--c--><Item>one</Item>text<Item>t<b>x</b>wo</Item>"
                    "<Last><![CDATA[raw]]></Last></Root>\")\n"
                    "vFirst:=Get first xml element(vRoot;vName;vValue)\n"
                    "vNext:=Get next xml element(vFirst)\n"
                    "Get xml element value(vNext;vValue2)\n"
                    "vLast:=Get last xml element(vRoot;vLastName)\n"
                    "Get xml element value(vLast;vPlain;vCData)\n"
                    "vPrev:=Get previous xml element(vLast)\n"
                    "vParent:=Get parent xml element(vFirst;vParentName)\n"
                    "vDocNode:=Get parent xml element(vRoot)\n"
                    "vNone:=Get parent xml element(vDocNode)\n"
                    "vNoChild:=Get first xml element(vFirst)\n"
                    "vOK:=OK\n"
                    "vCount:=Count xml element(vRoot;\"Item\")\n"
                    "vAttrs:=Count xml attributes(vRoot)\n"
                    "Get xml attribute by name(vRoot;\"a\";vA)\n"
                    "Get xml attribute by index(vRoot;2;vBName;vB)\n"
                    "vSecond:=Get xml element(vRoot;\"Item\";2;vSecondValue)\n"
                    "vRootAgain:=Get root xml element(vLast)\n"),
              0);
    EXPECT_EQ(h.Text("vRoot").size(), 32u);
    EXPECT_NE(h.Text("vRoot"), kNull);
    EXPECT_EQ(h.Text("vName"), "Item");
    EXPECT_EQ(h.Text("vValue"), "one");
    EXPECT_EQ(h.Text("vValue2"), "two") << "an element's value is its own text only";
    EXPECT_EQ(h.Text("vLastName"), "Last");
    // Last holds nothing but a CDATA section, so the plain value comes back empty and "raw"
    // arrives in the separate third argument.
    EXPECT_EQ(h.Text("vPlain"), "");
    EXPECT_EQ(h.Text("vCData"), "raw");
    EXPECT_EQ(h.Text("vPrev"), h.Text("vNext"));
    EXPECT_EQ(h.Text("vParent"), h.Text("vRoot"));
    EXPECT_EQ(h.Text("vParentName"), "Root");
    // The root's parent is the document node, which has a reference of its own; only one step
    // further up is the result null.
    EXPECT_NE(h.Text("vDocNode"), kNull);
    EXPECT_NE(h.Text("vDocNode"), h.Text("vRoot"));
    EXPECT_EQ(h.Text("vNone"), kNull);
    EXPECT_EQ(h.Text("vNoChild"), kNull);
    // vOK was copied right after asking the first Item, which holds text only, for a child
    // element. Finding none gives the null reference and OK 0, but raises no error: the run as a
    // whole still returned 0.
    EXPECT_DOUBLE_EQ(h.Real("vOK"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vCount"), 2);
    EXPECT_DOUBLE_EQ(h.Real("vAttrs"), 2);
    EXPECT_EQ(h.Text("vA"), "1");
    EXPECT_EQ(h.Text("vBName"), "b");
    EXPECT_EQ(h.Text("vB"), "2");
    // A node reached by two routes must give the same 32 characters, since methods compare
    // references as texts. Here asking for the second Item matches the earlier step to the next
    // sibling.
    EXPECT_EQ(h.Text("vSecond"), h.Text("vNext"));
    EXPECT_EQ(h.Text("vSecondValue"), "two");
    EXPECT_EQ(h.Text("vRootAgain"), h.Text("vRoot"));
}

TEST(XMLDomCommands, ChildAndAttributeErrors)
{
    Harness h;
    // Two Item elements and one attribute set the limits that the cases below step over.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<Root a='1'><Item/><Item/></Root>\")"), 0);
    // Positions count from 1, so 0 and 3 both miss the two Items and give -9929, while a name with
    // no element at all gives -9928. Attributes likewise have one error for an unknown name and
    // another for a position past the end. A path with an empty step or the position 0 is refused
    // as malformed.
    struct Case {
        const char* fLine;
        int fError;
    } cases[] = {
        {"vX:=Get xml element(vRoot;\"Item\";0)", -9929},
        {"vX:=Get xml element(vRoot;\"Item\";3)", -9929},
        {"vX:=Get xml element(vRoot;\"Other\";1)", -9928},
        {"Get xml attribute by name(vRoot;\"zz\";vV)", -9930},
        {"Get xml attribute by index(vRoot;2;vN;vV)", -9931},
        {"vX:=Find xml element(vRoot;\"Root//Item\")", -9918},
        {"vX:=Find xml element(vRoot;\"Root/Item[0]\")", -9918},
    };
    // The cases share one harness: vRoot has to stay usable after each error, or the next case
    // would fail with another number.
    for (const Case& c : cases)
        EXPECT_EQ(h.Run(c.fLine), c.fError) << c.fLine;
}

TEST(XMLDomCommands, PathsAndIdentifiers)
{
    Harness h;
    // The document has ids of two sorts, a plain id attribute and an xml:id, and no DTD that
    // declares either. The paths are written with and without the leading slash.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<Root><Item id='i1'>a</Item><Item xml:id='i2'>b</Item>"
                    "<Group><Item>c</Item></Group></Root>\")\n"
                    "vSecond:=Find xml element(vRoot;\"/Root/Item[2]\")\n"
                    "Get xml element value(vSecond;vSecondValue)\n"
                    "vNowhere:=Find xml element(vRoot;\"Item\")\n"
                    "Declare text array(aRefs;0)\n"
                    "vFirst:=Find xml element(vRoot;\"Root/Item\";aRefs)\n"
                    "vDeep:=Find xml element(vRoot;\"Root/Group/Item\")\n"
                    "Get xml element value(vDeep;vDeepValue)\n"
                    "vById:=Find xml element by id(vRoot;\"i1\")\n"
                    "vByXMLId:=Find xml element by id(vRoot;\"i2\")\n"
                    "vMissing:=Find xml element by id(vRoot;\"nope\")\n"),
              0);
    // Positions in a path count from 1 among the matching siblings, so Item[2] is the element with
    // the value "b".
    EXPECT_EQ(h.Text("vSecondValue"), "b");
    EXPECT_EQ(h.Text("vNowhere"), kNull) << "the first step names the starting element";
    EXPECT_EQ(h.Text("vDeepValue"), "c");
    // The id searches must find the same nodes as the paths do, so whole references are compared
    // and not just the values.
    EXPECT_EQ(h.Text("vById"), h.Text("vFirst"));
    EXPECT_EQ(h.Text("vByXMLId"), h.Text("vSecond"));
    EXPECT_EQ(h.Text("vMissing"), kNull);
    ASSERT_EQ(h.Run("vN:=Array length(aRefs)\nvR2:=aRefs{2}"), 0);
    // The array receives each match of Root/Item while the result is the first one. It holds two
    // and not three, because the Item inside Group lies one level deeper than the path goes.
    EXPECT_DOUBLE_EQ(h.Real("vN"), 2);
    EXPECT_EQ(h.Text("vR2"), h.Text("vSecond"));
}

TEST(XMLDomCommands, MalformedInputRegistersNothing)
{
    Harness h;
    // An empty text, an unclosed element, a wrong closing tag, no markup and a second root: each
    // breaks well-formedness in its own way, and all must end in the same error.
    struct Case {
        const char* fText;
    } cases[] = {{""}, {"<Root>"}, {"<a></b>"}, {"not xml"}, {"<Root/><Second/>"}};
    for (const Case& c : cases) {
        // The text goes inside a string literal of the language, so these cases contain no double
        // quotes.
        const std::string line = std::string("vRef:=Parse xml blob(\"") + c.fText + "\")";
        EXPECT_EQ(h.Run(line), -9935) << c.fText;
        // Counted after each case in one harness, so a half-built document left behind by a failed
        // parse would show at the case that caused it.
        EXPECT_EQ(DocumentCount(h), 0u) << c.fText;
    }
    // The reference is null and OK is 0 when the error is caught.
    ASSERT_EQ(h.Run("vRef:=\"x\"\nvRef:=Parse xml blob(\"<a><b></a>\")"), -9935);
    EXPECT_EQ(h.Text("vRef"), "x") << "the assignment does not happen after the error";
}

TEST(XMLDomCommands, ParseErrorNamesLineAndColumn)
{
    TempFolder folder;
    const std::string path = folder.Write("broken.xml", "<a>\n<b></a>");
    Harness h;
    EXPECT_EQ(h.Run("vRef:=Parse xml document(\"" + path + "\")"), -9935);
    std::string all;
    // The descriptions are joined before the search, so the test does not depend on which entry of
    // the error list carries the position.
    for (const auto& error : h.Context().GetLastErrors()) {
        ovak::VString text;
        error->GetErrorDescription(text);
        all += text.ToStdString() + "\n";
    }
    // Only the line number is fixed here. The column is required to be named, but its value is
    // left open.
    const bool found = all.find("line 2,column") != std::string::npos;
    EXPECT_TRUE(found) << all;
}

TEST(XMLDomCommands, EntityExpansionIsBounded)
{
    Harness h;
    // The entity lol has 3 characters and l1 refers to it ten times. With ten references at each
    // further level, l9 stands for 1,000,000,000 copies, about 3 GB of text from a file of a few
    // hundred bytes.
    std::string bomb = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>";
    bomb += "<!ENTITY l1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>";
    // Each level refers to the one below it, so the text grows tenfold with every pass while the
    // file grows by one short declaration.
    for (int i = 2; i <= 9; ++i) {
        bomb += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            bomb += "&l" + std::to_string(i - 1) + ";";
        bomb += "'>";
    }
    bomb += "]><lolz>&l9;</lolz>";
    TempFolder folder;
    const std::string path = folder.Write("bomb.xml", bomb);
    EXPECT_EQ(h.Run("vRef:=Parse xml document(\"" + path + "\")"), -9935);
    // The refusal comes while content is being built, so this checks that the partly built
    // document is dropped as well.
    EXPECT_EQ(DocumentCount(h), 0u);
}

// A few large entities referenced many times stay under the count of
// expansions: their total size is bounded too (the layer's setting), the
// parse refused with the parser's error and no document kept.
TEST(XMLDomCommands, EntityExpansionIsBoundedBySize)
{
    // Builds a document with a single entity of the given size and the given number of references
    // to it. The entity is not nested, so the expanded size is simply the product of the two.
    auto document = [](size_t inEntitySize, int inReferences) {
        std::string text =
            "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e '" + std::string(inEntitySize, 'x') + "'>]><a>";
        for (int i = 0; i < inReferences; ++i)
            text += "&e;";
        return text + "</a>";
    };
    TempFolder folder;
    // 102,400 characters times 9,000 references come to 921,600,000, though the file itself stays
    // small: about 100 KB for the entity and 3 bytes for each reference.
    const std::string big = folder.Write("big.xml", document(100 * 1024, 9000));
    // 1,024 characters times 100 references come to 102,400, which passes under the default limit
    // but is twice the 51,200 set by the last case.
    const std::string small = folder.Write("small.xml", document(1024, 100));
    struct Case {
        const char* fName;
        std::string fPath;
        size_t fLimit;   // 0: the default
        int fError;
    } cases[] = {
        {"100 KB times 9,000 past the default", big, 0, -9935},
        {"100 KB of text under the default", small, 0, 0},
        {"the same past a lower setting", small, 50 * 1024, -9935},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        // The limit is set through a free function that takes no context, so it is not tied to a
        // harness and has to be in place before the parse.
        ovak::XMLSetEntityExpansionSizeLimit(c.fLimit);
        Harness h;
        ASSERT_TRUE(h.SetJSON("vPath", "\"" + c.fPath + "\""));
        // When the parse fails the run ends on its first line, and the returned number is the
        // parser's. When it succeeds, the length shows that every reference was really expanded.
        EXPECT_EQ(h.Run("vRef:=Parse xml document(vPath)\nGet xml element value(vRef;vValue)\n"
                        "vLength:=Length of a text(vValue)"),
                  c.fError);
        if (c.fError == 0)
            EXPECT_EQ(h.Real("vLength"), 1024 * 100);
        else
            EXPECT_EQ(DocumentCount(h), 0u);
    }
    // Puts the default back, because the setting would otherwise outlive this test and apply to
    // later ones in the same process.
    ovak::XMLSetEntityExpansionSizeLimit(0);
}

TEST(XMLDomCommands, ExternalEntitiesStayOutUnlessAllowed)
{
    TempFolder folder;
    // The file whose content must not appear in a parsed value unless external entities have been
    // allowed.
    const std::string secret = folder.Write("secret.txt", "TOPSECRET");
    const std::string dtd = folder.Write("doc.dtd", "<!ELEMENT Root (#PCDATA)>");
    // The document reaches outside in two ways: a DTD named relative to its own folder, and an
    // entity with an absolute file URL. The secret's path already starts with a slash, which gives
    // the three slashes after "file:".
    const std::string doc = folder.Write(
        "doc.xml", "<?xml version='1.0'?><!DOCTYPE Root SYSTEM 'doc.dtd' [<!ENTITY s SYSTEM 'file://" + secret +
                       "'>]><Root>&s;</Root>");
    struct Case {
        const char* fCall;
    } cases[] = {{"Parse xml document(vPath)"}, {"Parse xml document(vPath;True)"}};
    // Tried without and with the second argument True, since validation needs the DTD and might
    // otherwise open the way for the entity too.
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vPath", "\"" + doc + "\""));
        const int error = h.Run(std::string("vRef:=") + c.fCall + "\nGet xml element value(vRef;vValue)");
        // Two outcomes are accepted: the document parses without the entity's text, or the parse
        // is refused with -9935. Another error, or the text in the value, fails the test.
        if (error == 0)
            EXPECT_EQ(h.Text("vValue").find("TOPSECRET"), std::string::npos) << c.fCall;
        else
            EXPECT_EQ(error, -9935) << c.fCall;
    }
    // Allowed for the process (option 7), the entity's text comes in.
    Harness h;
    ASSERT_TRUE(h.SetJSON("vPath", "\"" + doc + "\""));
    // vAny is there because the options command takes a reference. The setting still applies to a
    // different document parsed afterwards, and it must come before that parse to have an effect.
    ASSERT_EQ(h.Run("vAny:=Create xml ref(\"x\")\nSet xml encoding options(vAny;7;1)\n"
                    "vRef:=Parse xml document(vPath)\nGet xml element value(vRef;vValue)"),
              0);
    EXPECT_EQ(h.Text("vValue"), "TOPSECRET");
}

TEST(XMLDomCommands, ReferencesNeverReachOtherNodes)
{
    Harness h;
    // A holds B and has C as its sibling, so removing A later should take B's reference with it
    // and leave C's alone.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<Root><A><B/></A><C/></Root>\")\n"
                    "vA:=Get first xml element(vRoot)\nvB:=Get first xml element(vA)\n"
                    "vC:=Get next xml element(vA)\n"),
              0);
    const std::string root = h.Text("vRoot");
    std::string lower = root;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // A second harness, with documents of its own, plays the other process.
    Harness other;
    ASSERT_EQ(other.Run("vForeign:=Parse xml blob(\"<Other/>\")"), 0);
    ASSERT_EQ(h.Run("vSecond:=Parse xml blob(\"<Second><S/></Second>\")\nvS:=Get first xml element(vSecond)"), 0);
    // The mixed references join the first 16 characters of one with the last 16 of another. The
    // first half selects the document and the second half the node, and both must belong together;
    // a valid half on each side is not enough.
    struct Case {
        std::string fRef;
        const char* fWhy;
    } cases[] = {
        {kNull, "null"},
        {root.substr(0, 31), "short"},
        {root + "0", "long"},
        {lower == root ? std::string(32, 'f') : lower, "lower case"},
        {root.substr(0, 16) + other.Text("vForeign").substr(16), "another process's node"},
        {root.substr(0, 16) + h.Text("vS").substr(16), "another document's node"},
        {h.Text("vS").substr(0, 16) + h.Text("vB").substr(16), "a node under another document's number"},
        {other.Text("vForeign"), "another process's document"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.SetJSON("vBad", "\"" + c.fRef + "\""));
        // Every kind of bad reference ends in the same error, -9926; the reason is added to the
        // output to tell the cases apart.
        EXPECT_EQ(h.Run("Get xml element name(vBad;vName)"), -9926) << c.fWhy << " " << c.fRef;
    }
    // Removing an element forgets it and what it holds.
    ASSERT_EQ(h.Run("Remove xml element(vA)"), 0);
    EXPECT_EQ(h.Run("Get xml element name(vA;vName)"), -9926);
    EXPECT_EQ(h.Run("Get xml element name(vB;vName)"), -9926);
    // Nodes recorded later never take a forgotten node's reference.
    ASSERT_EQ(h.Run("vD:=Create xml element(vRoot;\"D\")\nvF:=Create xml element(vD;\"F\")"), 0);
    EXPECT_EQ(h.Run("Get xml element name(vA;vName)"), -9926);
    EXPECT_EQ(h.Run("Get xml element name(vB;vName)"), -9926);
    // C was a sibling of the removed element, so its reference must still work and still name the
    // same node.
    ASSERT_EQ(h.Run("Get xml element name(vC;vName)"), 0);
    EXPECT_EQ(h.Text("vName"), "C");
    // Closing is done with the root's reference only, and once.
    EXPECT_EQ(h.Run("Close xml(vC)"), -9926);
    // Closing by the root drops the whole document, so the reference to C, never closed itself,
    // fails afterwards as well.
    ASSERT_EQ(h.Run("Close xml(vRoot)"), 0);
    EXPECT_EQ(h.Run("Close xml(vRoot)"), -9926);
    EXPECT_EQ(h.Run("Get xml element name(vC;vName)"), -9926);
    // The second document is independent of the first and stays registered until it is closed, so
    // the count reaches 0 only after this line.
    ASSERT_EQ(h.Run("Close xml(vSecond)"), 0);
    EXPECT_EQ(DocumentCount(h), 0u);
}

TEST(XMLDomCommands, RemovingTheRootLeavesNoReferenceToIt)
{
    Harness h;
    // The document's reference is fetched before the removal, because afterwards vRoot no longer
    // leads to anything.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<Root><A/></Root>\")\nvDoc:=Get xml document ref(vRoot)\n"
                    "Remove xml element(vRoot)"),
              0);
    // The document is still open but has no root, and asking for one is an error rather than a
    // null reference.
    EXPECT_EQ(h.Run("vX:=Get root xml element(vDoc)"), -9926);
    EXPECT_EQ(h.Run("Get xml element name(vRoot;vName)"), -9926);
    // The document node's own reference closes the document even without a root; vRoot could no
    // longer do it.
    ASSERT_EQ(h.Run("Close xml(vDoc)"), 0);
    EXPECT_EQ(DocumentCount(h), 0u);
}

TEST(XMLDomCommands, ValidatesAgainstAReplacementDTD)
{
    TempFolder folder;
    // The DTD makes price a required attribute. The good document has it and the bad one does not,
    // which is their decisive difference; both are well-formed.
    const std::string dtd = folder.Write("order.dtd",
                                         "<!ELEMENT Order (Item+)><!ATTLIST Order id ID #IMPLIED>"
                                         "<!ELEMENT Item (#PCDATA)><!ATTLIST Item price CDATA #REQUIRED>");
    const std::string good = folder.Write(
        "good.xml", "<?xml version='1.0'?><!DOCTYPE Order SYSTEM 'order.dtd'><Order id='o1'><Item price='2'>x</Item></Order>");
    const std::string bad = folder.Write(
        "bad.xml", "<?xml version='1.0'?><!DOCTYPE Order SYSTEM 'order.dtd'><Order><Item>x</Item></Order>");
    // xmllint confirms the two samples first, so a later failure points to the commands under test
    // and not to a mistake in the DTD or the documents.
    ASSERT_TRUE(XmllintAccepts(good, "--dtdvalid '" + dtd + "'"));
    ASSERT_FALSE(XmllintAccepts(bad, "--dtdvalid '" + dtd + "'"));
    Harness h;
    // The third argument gives the DTD to validate with, but the document keeps its own
    // declaration: the system name read back is "order.dtd" and not the full path passed here.
    ASSERT_EQ(h.Run("vRef:=Parse xml document(\"" + good + "\";True;\"" + dtd + "\")\n"
                    "vName:=Get xml information(vRef;3)\nvSystem:=Get xml information(vRef;2)"),
              0);
    EXPECT_EQ(h.Text("vName"), "Order");
    EXPECT_EQ(h.Text("vSystem"), "order.dtd");
    EXPECT_EQ(h.Run("vRef:=Parse xml document(\"" + bad + "\";True;\"" + dtd + "\")"), -9935);
    // Without validation the same document parses.
    EXPECT_EQ(h.Run("vRef:=Parse xml document(\"" + bad + "\")"), 0);
    // The replacement named by a file URL, its escapes decoded; a file URL
    // of another machine names none.
    const std::string spaced = folder.Write("order copy.dtd", "<!ELEMENT Order (Item+)><!ELEMENT Item (#PCDATA)>"
                                                              "<!ATTLIST Order id ID #IMPLIED>"
                                                              "<!ATTLIST Item price CDATA #REQUIRED>");
    std::string url = "file://" + spaced;
    // The file's name holds one space, which a URL has to write as %20. The file is found only if
    // the escape is decoded again.
    url.replace(url.find(' '), 1, "%20");
    EXPECT_EQ(h.Run("vRef:=Parse xml document(\"" + good + "\";True;\"" + url + "\")"), 0);
    // The bad document must fail here too. A DTD that was silently not loaded from the URL would
    // otherwise go unnoticed.
    EXPECT_EQ(h.Run("vRef:=Parse xml document(\"" + bad + "\";True;\"" + url + "\")"), -9935);
    EXPECT_NE(h.Run("vRef:=Parse xml document(\"" + good + "\";True;\"file://elsewhere" + dtd + "\")"), 0);
}

TEST(XMLDomCommands, BuildEditMoveAndExport)
{
    TempFolder folder;
    Harness h;
    const std::string first = folder.Path("first.xml");
    const std::string second = folder.Path("second.xml");
    // Paths start with the name of the element they are applied to, here Order, and missing steps
    // are created on the way. The pair "tag" lands on the first Item, which is then moved to
    // Archive with its value and attributes, whereas vItem2 is only copied and its reference stays
    // usable for the last export.
    ASSERT_EQ(h.Run("vRoot:=Create xml ref(\"Order\";\"\";\"id\";\"o1\";\"count\";3)\n"
                    "vItem:=Create xml element(vRoot;\"Item\";\"price\";2.5)\n"
                    "vItem2:=Create xml element(vRoot;\"Item\")\n"
                    "vDeep:=Create xml element(vRoot;\"Order/Box/Part\")\n"
                    "vDeep2:=Create xml element(vRoot;\"Order/Box/Part\")\n"
                    "vBoxes:=Count xml element(vRoot;\"Box\")\n"
                    "Set xml attribute(vRoot;\"Order/Item/tag\";\"t\";\"more\";\"m\")\n"
                    "Set xml element value(vItem;\"a < b & c\")\n"
                    "Set xml element value(vItem;\"replaced\")\n"
                    "Set xml element name(vItem2;\"Renamed\")\n"
                    "Get xml element name(vItem2;vRenamed)\n"
                    "Remove xml attribute(vRoot;\"count\")\n"
                    "vFound:=Find xml element by id(vRoot;\"o1\")\n"
                    "vOther:=Create xml ref(\"Archive\")\n"
                    "vMoved:=Append xml element(vOther;vItem;1)\n"
                    "vCopied:=Append xml element(vOther;vItem2;0)\n"
                    "vAppendOK:=OK\n"
                    "Get xml element value(vMoved;vMovedValue)\n"
                    "Get xml attribute by name(vMoved;\"tag\";vTag)\n"
                    "Export to file(vRoot;\"" +
                    first +
                    "\")\n"
                    "Export to file(vOther;\"" +
                    second +
                    "\")\n"
                    "Export to variable(vRoot;vText)\n"
                    "Export to variable(vItem2;vChild)\n"),
              0);
    // Order/Box/Part was created twice but there is one Box: the second call went through the
    // existing one.
    EXPECT_DOUBLE_EQ(h.Real("vBoxes"), 1);
    EXPECT_EQ(h.Text("vRenamed"), "Renamed");
    EXPECT_EQ(h.Text("vMovedValue"), "replaced");
    // The attribute set through the path Order/Item/tag is read from the moved element, so the
    // move carried the attributes along.
    EXPECT_EQ(h.Text("vTag"), "t");
    EXPECT_EQ(h.Run("Get xml element name(vItem;vName)"), -9926) << "a moved element's old reference is gone";
    // Appending and inserting set OK: 1 when done, 0 for a reference that is gone.
    EXPECT_DOUBLE_EQ(h.Real("vAppendOK"), 1);
    h.DeclareMethods({"xmlcatch"});
    // With an error method installed the run goes on after the failing insertion, so the next
    // statement can read OK. Without it the run would stop there and vInsertOK would stay unset.
    h.AddMethod("xmlcatch", "vCaught:=1\n");
    // OK is set to 1 first, so the 0 found afterwards must come from the failed insertion. The
    // last line takes the error method off again, as the checks below expect errors to be returned
    // by the run.
    ASSERT_EQ(h.Run("On error call(\"xmlcatch\")\nOK:=1\nvNone:=Insert xml element(vOther;vItem;1)\nvInsertOK:=OK\n"
                    "On error call(\"\")"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vInsertOK"), 0);
    // The attribute was already removed in the long method, so a second removal finds nothing and
    // reports it.
    EXPECT_EQ(h.Run("Remove xml attribute(vRoot;\"count\")"), -9930);
    ASSERT_TRUE(XmllintAccepts(first));
    ASSERT_TRUE(XmllintAccepts(second));
    const std::string one = ReadFile(first);
    EXPECT_NE(one.find("<Part/>"), std::string::npos);
    EXPECT_EQ(one.find("count="), std::string::npos);
    const std::string two = ReadFile(second);
    EXPECT_NE(two.find("more=\"m\""), std::string::npos) << "later pairs go to the sub-path's element";
    EXPECT_NE(two.find("replaced"), std::string::npos);
    EXPECT_NE(two.find("<Renamed/>"), std::string::npos);
    const std::string text = h.Text("vText");
    // rfind with the position 0 tests whether the text starts with this: the export of a root
    // opens with the XML declaration.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos) << text;
    EXPECT_EQ(h.Text("vChild").find("<?xml"), std::string::npos) << "a child element is written alone";
}

// One method takes a document through the whole round: parsed and validated
// against its DTD, searched by path and by id, read into variables of each
// kind, extended with an element, attributes, a CDATA section, a comment and
// a processing instruction, one element moved into a second document, and
// both documents exported.
TEST(XMLDomCommands, AValidatedDocumentIsReadEditedSplitAndExported)
{
    TempFolder folder;
    // Item has the ids, two required attributes and two optional ones; their values are later read
    // as a real, a whole number, a date and a boolean. Shop accepts nothing but Item elements.
    const std::string dtd =
        folder.Write("shop.dtd", "<!ELEMENT Shop (Item+)><!ATTLIST Shop id ID #REQUIRED>"
                                 "<!ELEMENT Item (#PCDATA)><!ATTLIST Item id ID #REQUIRED price CDATA #REQUIRED"
                                 " count CDATA #REQUIRED since CDATA #IMPLIED open CDATA #IMPLIED>");
    // The file is declared as ISO-8859-1 and the last letter of the first value is the single byte
    // \xe9. That byte alone is not valid UTF-8, so the parser has to honour the declared encoding.
    const std::string source = folder.Write(
        "shop.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE Shop SYSTEM 'shop.dtd'>"
                    "<Shop id='s1'><Item id='i1' price='2.5' count='3' since='2020-02-29' open='true'>caf\xe9</Item>"
                    "<Item id='i2' price='10' count='-4' since='1999-12-31' open='false'>12:30:05</Item></Shop>");
    ASSERT_TRUE(XmllintAccepts(source, "--valid"));
    const std::string first = folder.Path("first.xml");
    const std::string second = folder.Path("second.xml");
    Harness h;
    // The variables are declared with their kinds first, since the reading commands convert the
    // text to the kind of the variable they fill.
    ASSERT_EQ(h.Run("Declare real(vPrice)\nDeclare longint(vCount)\nDeclare date(vSince)\nDeclare boolean(vOpen)\n"
                    "Declare time(vAt)\nDeclare text(vName)\n"
                    "vRoot:=Parse xml document(\"" +
                    source + "\";True;\"" + dtd +
                    "\")\n"
                    "vFirst:=Find xml element(vRoot;\"/Shop/Item\")\n"
                    "vSecond:=Find xml element by id(vRoot;\"i2\")\n"
                    "vSecondByPath:=Find xml element(vRoot;\"/Shop/Item[2]\")\n"
                    "Get xml element value(vFirst;vName)\n"
                    "Get xml attribute by name(vFirst;\"price\";vPrice)\n"
                    "Get xml attribute by name(vSecond;\"count\";vCount)\n"
                    "Get xml attribute by name(vFirst;\"since\";vSince)\n"
                    "Get xml attribute by name(vFirst;\"open\";vOpen)\n"
                    "Get xml element value(vSecond;vAt)\n"
                    "vNote:=Create xml element(vRoot;\"Note\";\"kind\";\"gift\")\n"
                    "Set xml attribute(vNote;\"lang\";\"fr\")\n"
                    "vCData:=Append xml child node(vNote;7;\"a < b && c\")\n"
                    "vComment:=Append xml child node(vRoot;2;\"checked\")\n"
                    "vInstruction:=Append xml child node(vRoot;3;\"shop-app run now\")\n"
                    "vArchive:=Create xml ref(\"Archive\")\n"
                    "vMoved:=Append xml element(vArchive;vSecond;1)\n"
                    "vLeft:=Count xml element(vRoot;\"Item\")\n"
                    "Export to file(vRoot;\"" +
                    first + "\")\nExport to file(vArchive;\"" + second +
                    "\")\n"
                    "Export to variable(vRoot;vText)"),
              0);
    // The id, declared as such in the DTD, and the position in the path lead to the same element
    // and so to the same reference.
    EXPECT_EQ(h.Text("vSecond"), h.Text("vSecondByPath"));
    // The single byte \xe9 of the source has become the two UTF-8 bytes c3 a9 in the variable.
    EXPECT_EQ(h.Text("vName"), "caf\xc3\xa9");
    EXPECT_TRUE(h.Bool("vOpen"));
    // The comparison is made in the language, where dates and times have literals: a value left as
    // text would not equal them. The count is the second Item's -4, so the sign is covered too.
    ASSERT_EQ(h.Run("vOK:=(vPrice=2.5) & (vCount=-4) & (vSince=!2020-02-29!) & (vAt=?12:30:05?)"), 0);
    EXPECT_TRUE(h.Bool("vOK")) << "price, count, date and time read into their kinds";
    EXPECT_DOUBLE_EQ(h.Real("vLeft"), 1) << "the moved element left the first document";

    // Only well-formedness is checked. The added Note is not in the DTD, so the edited document
    // would no longer be valid against it.
    ASSERT_TRUE(XmllintAccepts(first));
    ASSERT_TRUE(XmllintAccepts(second));
    const std::string one = ReadFile(first);
    // The characters < and && stand unescaped, which is right only inside a CDATA section; as
    // plain text they would have been written as entities.
    EXPECT_NE(one.find("<![CDATA[a < b && c]]>"), std::string::npos) << one;
    EXPECT_NE(one.find("<!--checked-->"), std::string::npos) << one;
    EXPECT_NE(one.find("<?shop-app run now?>"), std::string::npos) << one;
    EXPECT_NE(one.find("kind=\"gift\""), std::string::npos) << one;
    EXPECT_NE(one.find("lang=\"fr\""), std::string::npos) << one;
    // The moved Item must be gone from the file as well as from the count; its id turns up in the
    // second export instead.
    EXPECT_EQ(one.find("i2"), std::string::npos) << one;
    const std::string two = ReadFile(second);
    EXPECT_NE(two.find("12:30:05"), std::string::npos) << two;
    EXPECT_NE(two.find("id=\"i2\""), std::string::npos) << two;
    const std::string text = h.Text("vText");
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("encoding=\"ISO-8859-1\""), std::string::npos) << "the document's own encoding: " << text;

    // The same document without a required attribute fails its validation.
    const std::string invalid = folder.Write(
        "invalid.xml", "<?xml version='1.0'?><!DOCTYPE Shop SYSTEM 'shop.dtd'><Shop id='s1'><Item id='i1' price='1'>x"
                       "</Item></Shop>");
    EXPECT_EQ(h.Run("vBad:=Parse xml document(\"" + invalid + "\";True;\"" + dtd + "\")"), -9935);
}

TEST(XMLDomCommands, ExportsAreCanonicallyTheSameAfterARoundTrip)
{
    TempFolder folder;
    // The source mixes what an export could lose or alter: an escaped ampersand, a comment, a
    // processing instruction, a CDATA section with markup characters and an attribute in single
    // quotes.
    const std::string source =
        folder.Write("in.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><R a='1'><x>t&amp;u</x><!--c--><?p d?>"
                               "<y><![CDATA[<raw>]]></y></R>");
    const std::string out = folder.Path("out.xml");
    Harness h;
    ASSERT_EQ(h.Run("vRef:=Parse xml document(\"" + source + "\")\nSet xml options(vRef;\"ISO-8859-1\";False;False)\n"
                    "Export to file(vRef;\"" + out + "\")\nExport to variable(vRef;vText)\n"
                    "vEnc:=Get xml information(vRef;4)"),
              0);
    EXPECT_EQ(h.Text("vEnc"), "ISO-8859-1");
    EXPECT_NE(h.Text("vText").find("encoding=\"ISO-8859-1\""), std::string::npos) << h.Text("vText");
    // Canonical XML drops the declaration, writes UTF-8, puts attributes in double quotes and
    // turns CDATA into escaped text. Spelling differences between the two files vanish that way,
    // and the comparison is left with the content.
    const std::string c14n = "xmllint --c14n '";
    auto canonical = [&](const std::string& inPath) {
        // The result goes next to its input, inside the test's folder, and is deleted together
        // with it.
        std::string target = inPath + ".c14n";
        std::string command = c14n + inPath + "' > '" + target + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return ReadFile(target);
    };
    EXPECT_EQ(canonical(source), canonical(out));
    // An unknown encoding is ignored.
    ASSERT_EQ(h.Run("Set xml options(vRef;\"NO-SUCH-CODE\")\nvEnc:=Get xml information(vRef;4)"), 0);
    EXPECT_EQ(h.Text("vEnc"), "ISO-8859-1");
}

TEST(XMLDomCommands, CreationErrors)
{
    Harness h;
    // An XML name cannot start with a digit, so no document is created.
    EXPECT_EQ(h.Run("vRoot:=Create xml ref(\"1abc\")"), -9918);
    ASSERT_EQ(h.Run("vRoot:=Create xml ref(\"Root\")"), 0);
    // Three arguments make one full pair and a name without a value. The error comes only after
    // the full pair has been set, so a caller cannot take -9922 to mean that nothing changed.
    EXPECT_EQ(h.Run("Set xml attribute(vRoot;\"a\";\"1\";\"b\")"), -9922);
    ASSERT_EQ(h.Run("Get xml attribute by name(vRoot;\"a\";vA)"), 0) << "the pairs before the odd one are set";
    EXPECT_EQ(h.Text("vA"), "1");
    EXPECT_EQ(h.Run("Set xml attribute(vRoot;\"\";\"1\")"), -9923);
    // The empty step between the slashes makes the path malformed, the same error as for the bad
    // name above.
    EXPECT_EQ(h.Run("vE:=Create xml element(vRoot;\"a//b\")"), -9918);
    // The path has to begin with the name of the element passed, here Root. It starts with Other,
    // so it leads to no element, and setting a value does not create one.
    EXPECT_EQ(h.Run("Set xml element value(vRoot;\"Other/x\";\"v\")"), -9925);
}

TEST(XMLDomCommands, DatesAndTimesReadBackAsWritten)
{
    Harness h;
    // The options are passed as pairs: option 2 gets the value 4 for dates, option 3 the value 2
    // for times. vD2 and vT2 hold a date and a time before they are read into, so the text is
    // converted back and can be compared with the originals.
    ASSERT_EQ(h.Run("vRoot:=Create xml ref(\"Root\")\nSet xml encoding options(vRoot;2;4;3;2)\n"
                    "vD:=!2009-11-05!\nvT:=?10:30:15?\n"
                    "Set xml attribute(vRoot;\"d\";vD;\"t\";vT)\n"
                    "Get xml attribute by name(vRoot;\"d\";vDText)\nGet xml attribute by name(vRoot;\"t\";vTText)\n"
                    "vD2:=!00-00-00!\nvT2:=?00:00:00?\n"
                    "Get xml attribute by name(vRoot;\"d\";vD2)\nGet xml attribute by name(vRoot;\"t\";vT2)\n"
                    "vSameDate:=(vD2=vD)\nvSameTime:=(vT2=vT)\n"
                    "Get xml encoding options(vRoot;2;vDateMode;3;vTimeMode)"),
              0);
    // With these options the date is written with a trailing Z and the time as a duration:
    // 10:30:15 becomes 10 hours, 30 minutes and 15 seconds. Both forms have to be understood again
    // when read.
    EXPECT_EQ(h.Text("vDText"), "2009-11-05Z");
    EXPECT_EQ(h.Text("vTText"), "PT10H30M15S");
    EXPECT_TRUE(h.Bool("vSameDate"));
    EXPECT_TRUE(h.Bool("vSameTime"));
    EXPECT_DOUBLE_EQ(h.Real("vDateMode"), 4);
    EXPECT_DOUBLE_EQ(h.Real("vTimeMode"), 2);
    // The value 6 is refused for option 2, and so is the option number 9, both with the same
    // error.
    EXPECT_EQ(h.Run("Set xml encoding options(vRoot;2;6)"), -9919);
    EXPECT_EQ(h.Run("Set xml encoding options(vRoot;9;1)"), -9919);
}

TEST(XMLDomCommands, TextToValuesOfEachKind)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare real(vR)\nDeclare longint(vL)\nDeclare boolean(vB)\nDeclare time(vT)\n"
                    "Declare date(vD)\nDeclare text(vS)"),
              0);
    // Each case decodes fText into fVariable and then evaluates fCheck, an expression of the
    // language, so the comparison takes place in the variable's own kind.
    struct Case {
        const char* fText;
        const char* fVariable;
        const char* fCheck;
    } cases[] = {
        {"1,5", "vR", "vR=1.5"},        {"1.5e3", "vR", "vR=1500"},       {"007", "vL", "vL=7"},
        {"-42", "vL", "vL=-42"},        {"", "vL", "vL=0"},               {"true", "vB", "vB"},
        {"VRAI", "vB", "vB"},           {"1", "vB", "vB"},                {"yes", "vB", "Not(vB)"},
        {"PT1H", "vT", "vT=?01:00:00?"}, {"10:30:15", "vT", "vT=?10:30:15?"},
    };
    for (const Case& c : cases) {
        // vL and vB are given values before the decoding, so the 0 from an empty text and the
        // false from "yes" must have been written by the command and cannot be leftovers.
        ASSERT_EQ(h.Run(std::string("vB:=True\nvL:=99\nXml decode(\"") + c.fText + "\";" + c.fVariable +
                        ")\nvOK:=(" + c.fCheck + ")"),
                  0)
            << c.fText;
        EXPECT_TRUE(h.Bool("vOK")) << c.fText;
    }
    // The day is taken as written, without conversion between time zones. 23:30 at -05:00 is
    // already 04:30 on 6 November in UTC, yet the result has to be the 5th.
    for (const char* date : {"2009-11-05", "2009-11-05Z", "2009-11-05-05:00", "2009-11-05T23:30:00+02:00",
                             "2009-11-05T23:30:00-05:00"}) {
        ASSERT_EQ(h.Run(std::string("vD:=!00-00-00!\nXml decode(\"") + date + "\";vD)\nvOK:=(vD=!2009-11-05!)"), 0)
            << date;
        EXPECT_TRUE(h.Bool("vOK")) << date;
    }
    // For a text variable the characters are passed on unchanged; the value is not parsed as
    // markup.
    ASSERT_EQ(h.Run("Xml decode(\"<a>\";vS)"), 0);
    EXPECT_EQ(h.Text("vS"), "<a>");
}

TEST(XMLDomCommands, ChildNodesOfEveryKind)
{
    Harness h;
    // The numbers used here are 2 for a comment, 3 for a processing instruction, 6 for text, 7 for
    // CDATA, 10 for the document type and 11 for an element. Kind 11 also accepts a piece of XML:
    // the call with x and z adds two elements at once.
    ASSERT_EQ(h.Run("vRoot:=Create xml ref(\"Root\")\nvDoc:=Get xml document ref(vRoot)\n"
                    "vC:=Append xml child node(vRoot;2;\"note\")\n"
                    "vT:=Append xml child node(vRoot;6;\"text\")\n"
                    "vE:=Append xml child node(vRoot;11;\"Item\")\n"
                    "vP:=Append xml child node(vRoot;3;\"  target some data\")\n"
                    "vD:=Append xml child node(vRoot;7;\"a]]b\")\n"
                    "vF:=Append xml child node(vRoot;11;\"<x a='1'>y</x><z/>\")\n"
                    "vTop:=Append xml child node(vDoc;2;\"first\")\n"
                    "vType:=Append xml child node(vRoot;10;\"Root SYSTEM \\\"root.dtd\\\"\")\n"
                    "vTypeName:=Get xml information(vRoot;3)\nvTypeSystem:=Get xml information(vRoot;2)\n"
                    "Declare longint array(aTypes;0)\nDeclare text array(aValues;0)\n"
                    "Get xml child nodes(vRoot;aTypes;aValues)\n"
                    "Declare longint array(aTopTypes;0)\nDeclare text array(aTopValues;0)\n"
                    "Get xml child nodes(vDoc;aTopTypes;aTopValues)\n"
                    "vN:=Array length(aTypes)\n"
                    "vTypes:=Value to text(aTypes{1})+Value to text(aTypes{2})+Value to text(aTypes{3})+"
                    "Value to text(aTypes{4})+Value to text(aTypes{5})+Value to text(aTypes{6})+Value to text(aTypes{7})\n"
                    "vV1:=aValues{1}\nvV3:=aValues{3}\nvV4:=aValues{4}\nvV6:=aValues{6}\n"
                    "vTop1:=aTopTypes{1}\nvTop2:=aTopTypes{2}\nvTop3:=aTopTypes{3}\nvTopV1:=aTopValues{1}\n"
                    "Export to variable(vRoot;vText)"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vN"), 7);
    // The seven kinds joined in order: 2, 6, 11, 3, 7, 11, 11. The document type, although
    // appended through vRoot, is missing here because it belongs to the document and not to the
    // root.
    EXPECT_EQ(h.Text("vTypes"), "2611371111");
    EXPECT_EQ(h.Text("vV1"), "note");
    // For an element the value listed is its reference, where the other kinds give their text.
    EXPECT_EQ(h.Text("vV3"), h.Text("vE"));
    // The spaces before the target were dropped when the instruction was created.
    EXPECT_EQ(h.Text("vV4"), "target some data");
    EXPECT_EQ(h.Text("vTypeName"), "Root");
    EXPECT_EQ(h.Text("vTypeSystem"), "root.dtd");
    // The document type comes first although the comment was added before it, in keeping with its
    // place before the root element.
    EXPECT_DOUBLE_EQ(h.Real("vTop1"), 10);
    EXPECT_DOUBLE_EQ(h.Real("vTop2"), 2) << "comments under the document go before the root";
    EXPECT_DOUBLE_EQ(h.Real("vTop3"), 11);
    EXPECT_EQ(h.Text("vTopV1"), "Root SYSTEM \"root.dtd\"");
    EXPECT_NE(h.Text("vText").find("<z/>"), std::string::npos) << h.Text("vText");
    EXPECT_NE(h.Text("vF"), kNull);
    // An instruction without data, text directly under the document, kind 5, a document type given
    // by name alone and an empty comment are all refused with the same error.
    struct Case {
        const char* fCall;
    } failing[] = {{"Append xml child node(vRoot;3;\"target\")"}, {"Append xml child node(vDoc;6;\"t\")"},
                   {"Append xml child node(vRoot;5;\"x\")"},      {"Append xml child node(vRoot;10;\"Root\")"},
                   {"Append xml child node(vRoot;2;\"\")"}};
    for (const Case& c : failing)
        EXPECT_EQ(h.Run(std::string("vX:=") + c.fCall), -9760) << c.fCall;
}

TEST(XMLDomCommands, ValuesAsTextCDataOrXML)
{
    Harness h;
    // The prefix p is declared on the root alone, so the XML value later set on the child can only
    // be understood with the declarations in scope there. Option 1 with the value 2 switches to
    // values that are XML.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<r xmlns:p='urn:p'><p:e/></r>\")\nvE:=Get first xml element(vRoot)\n"
                    "Set xml element value(vRoot;\"a<b\")\nSet xml element value(vRoot;\"again\")\n"
                    "Set xml element value(vRoot;\"kept\";*)\n"
                    "Export to variable(vRoot;vOne)\n"
                    "Set xml encoding options(vRoot;1;2)\n"
                    "Set xml element value(vE;\"<p:b>bold</p:b>\")\n"
                    "Set xml element value(vE;\"x < y\")\n"
                    "Export to variable(vRoot;vTwo)"),
              0);
    const std::string one = h.Text("vOne");
    EXPECT_NE(one.find("again"), std::string::npos);
    EXPECT_EQ(one.find("a&lt;b"), std::string::npos) << "setting a value twice leaves one text";
    // The star writes the value as a CDATA section beside the existing text: "again" is still
    // present.
    EXPECT_NE(one.find("<![CDATA[kept]]>"), std::string::npos) << one;
    const std::string two = h.Text("vTwo");
    EXPECT_NE(two.find("<p:b>bold</p:b>"), std::string::npos) << two;
    // "x < y" is not well-formed XML, so in this mode it falls back to a CDATA section. It is
    // added after the bold element, which also remains.
    EXPECT_NE(two.find("<![CDATA[x < y]]>"), std::string::npos) << two;
}

TEST(XMLDomCommands, InsertAndAttributeArrays)
{
    Harness h;
    // The run is meant to end in -9922: its last line passes three names but two values.
    // Everything before it, both exports included, has been carried out by then, so the variables
    // can be checked.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<r><a/><b/></r>\")\nvOther:=Parse xml blob(\"<o><n/></o>\")\n"
                    "vN:=Get first xml element(vOther)\n"
                    "vI1:=Insert xml element(vRoot;vN;2)\n"
                    "vI2:=Insert xml element(vRoot;vN;5)\n"
                    "vEmpty:=Create xml ref(\"e\")\nvI3:=Insert xml element(vEmpty;vN;1)\n"
                    "Set xml options(vRoot;\"UTF-8\";False;False)\nSet xml options(vEmpty;\"UTF-8\";False;False)\n"
                    "Export to variable(vRoot;vText)\nExport to variable(vEmpty;vEmptyText)\n"
                    "Declare text array(aNames;3)\naNames{1}:=\"x\"\naNames{2}:=\"y\"\naNames{3}:=\"z\"\n"
                    "Declare longint array(aValues;2)\naValues{1}:=1\naValues{2}:=2\n"
                    "vNew:=Create xml element arrays(vRoot;\"k\";aNames;aValues)"),
              -9922);
    // Inserting at 2 turns a, b into a, n, b. Position 5 is past the three children, and the new
    // element then goes to the front, giving n, a, n, b. The same vN serves for each insertion, so
    // it is copied and not moved.
    EXPECT_NE(h.Text("vText").find("<r><n/><a/><n/><b/></r>"), std::string::npos) << h.Text("vText");
    EXPECT_NE(h.Text("vEmptyText").find("<e><n/></e>"), std::string::npos) << h.Text("vEmptyText");
    // Despite the error the element k exists, with the two attributes that had a value.
    ASSERT_EQ(h.Run("vK:=Find xml element(vRoot;\"r/k\")\nGet xml attribute by name(vK;\"y\";vY)\n"
                    "vCount:=Count xml attributes(vK)"),
              0);
    EXPECT_EQ(h.Text("vY"), "2");
    EXPECT_DOUBLE_EQ(h.Real("vCount"), 2);
    // Moving an element into its own descendant changes nothing.
    ASSERT_EQ(h.Run("vA:=Get first xml element(vRoot)\nvB:=Create xml element(vA;\"inner\")"), 0);
    EXPECT_EQ(h.Run("vX:=Append xml element(vB;vA;1)"), -9760);
    // The refusal has to come before anything is detached: the parent of "inner" is still vA.
    ASSERT_EQ(h.Run("vP:=Get parent xml element(vB)"), 0);
    EXPECT_EQ(h.Text("vP"), h.Text("vA"));
}

TEST(XMLDomCommands, Base64BetweenBlobsAndTexts)
{
    Harness h;
    // Covers a plain round trip, a data: prefix that has to be skipped before decoding, a text
    // outside the Base64 alphabet, and the form with one argument, which replaces the BLOB's
    // content by its encoding.
    ASSERT_EQ(h.Run("Declare blob(vB;vD;vRaw;vPlace)\nConvert from text(\"hello\";\"UTF-8\";vB)\n"
                    "Base64 encoding(vB;vT)\n"
                    "Base64 decoding(\"data:;base64,\"+vT;vD)\nvBack:=Convert to text(vD;\"UTF-8\")\n"
                    "Base64 decoding(\"not*base64\";vRaw)\nBase64 encoding(vRaw;vRawText)\n"
                    "Convert from text(\"hi\";\"UTF-8\";vPlace)\nBase64 encoding(vPlace)\n"
                    "vPlaceText:=Convert to text(vPlace;\"UTF-8\")"),
              0);
    EXPECT_EQ(h.Text("vT"), "aGVsbG8=");
    EXPECT_EQ(h.Text("vBack"), "hello");
    // The star is no Base64 character, so the 10 bytes of the text are kept and a zero byte
    // follows. The 11 bytes encode to 16 characters with one "=" at the end.
    EXPECT_EQ(h.Text("vRawText"), "bm90KmJhc2U2NAA=") << "a text that is not Base64 is kept with a zero byte";
    EXPECT_EQ(h.Text("vPlaceText"), "aGk=") << "one BLOB is encoded in place";
    // With a single argument the variable has to be a BLOB, since the result is written back to
    // it; a text gives error 54.
    EXPECT_EQ(h.Run("vText:=\"text\"\nBase64 encoding(vText)"), 54);
}

TEST(XMLDomCommands, RenamedElementsKeepTheirReferences)
{
    Harness h;
    // The elements lie in a default namespace, and both an inner element and the root are renamed.
    // The references were taken beforehand and are not fetched again.
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<r xmlns='urn:x'><a><c/></a></r>\")\nvA:=Get first xml element(vRoot)\n"
                    "vC:=Get first xml element(vA)\n"
                    "Set xml element name(vA;\"b\")\nGet xml element name(vA;vName)\n"
                    "vParent:=Get parent xml element(vC;vParentName)\n"
                    "Set xml element name(vRoot;\"top\")\nGet xml element name(vRoot;vRootName)\n"
                    "vRootAgain:=Get root xml element(vC)"),
              0);
    EXPECT_EQ(h.Text("vName"), "b");
    EXPECT_EQ(h.Text("vParentName"), "b");
    // The child still hangs under the renamed element, and its parent is reported with the old
    // reference, so renaming must keep both the children and the recorded node.
    EXPECT_EQ(h.Text("vParent"), h.Text("vA"));
    EXPECT_EQ(h.Text("vRootName"), "top");
    EXPECT_EQ(h.Text("vRootAgain"), h.Text("vRoot"));
}

namespace {

// A small HTTP server on 127.0.0.1 at a port the system picks: "/doc.xml"
// and "/doc.dtd" answer 200 with their bodies, anything else 404. Requests
// are counted.
class TinyHTTPServer {
public:
    TinyHTTPServer(std::string inDocument, std::string inDTD) : fDocument(std::move(inDocument)), fDTD(std::move(inDTD))
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so tests running at the same time do not
        // collide. getsockname then reads the number chosen, which URL needs.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fSocket, 8) != 0 ||
            ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        fPort = ntohs(address.sin_port);
        // The thread starts last, once the socket listens and the port is known. If a call before
        // it fails, fPort stays 0 and no thread exists, which the destructor allows for.
        fThread = std::thread([this] { _Serve(); });
    }
    ~TinyHTTPServer()
    {
        // The flag is set before the socket is shut down, so the thread cannot begin another wait
        // after waking. The shutdown makes the waiting accept return with an error, and the join
        // keeps the members alive until the thread has finished.
        fStop = true;
        ::shutdown(fSocket, SHUT_RDWR);
        ::close(fSocket);
        if (fThread.joinable())
            fThread.join();
    }
    // The address is numeric, so a request needs no name lookup and stays on this machine.
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    int Requests() const { return fRequests; }

private:
    // Runs on the server's own thread and answers one connection after the other, until stopped or
    // until accept fails.
    void _Serve()
    {
        while (!fStop) {
            const int client = ::accept(fSocket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // A request may arrive in several pieces, so reading goes on to the empty line that
            // ends the headers. The GET requests served here have no body after it. A client that
            // closes early ends the loop as well.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            // Counted before the answer is sent, so a client that has its answer is sure to find
            // its request in the count.
            ++fRequests;
            // The space after the path is part of the comparison, so a longer path such as
            // "/doc.xml2" does not match.
            const bool document = request.rfind("GET /doc.xml ", 0) == 0;
            const bool dtd = request.rfind("GET /doc.dtd ", 0) == 0;
            const std::string body = document ? fDocument : dtd ? fDTD : "missing";
            // The length tells the client where the body ends, and the connection is closed after
            // each answer, so every request comes in on a connection of its own and is counted
            // once.
            const std::string answer = std::string(document || dtd ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                       "\r\nContent-Length: " + std::to_string(body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + body;
            (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string fDocument;
    std::string fDTD;
    int fSocket = -1;
    int fPort = 0;
    // Written by the test's thread and read by the server's, as fRequests is the other way round;
    // both are atomic for that reason.
    std::atomic<bool> fStop{false};
    std::atomic<int> fRequests{0};
    std::thread fThread;
};

}   // namespace

TEST(XMLDomCommands, WebDocumentsComeThroughTheHTTPClient)
{
    // The document names its DTD relative to its own address, so fetching it would send a second
    // request to this same server and show up in the count.
    TinyHTTPServer server("<?xml version='1.0'?><!DOCTYPE r SYSTEM 'doc.dtd'><r><i>web</i></r>",
                          "<!ELEMENT r (i)><!ELEMENT i (#PCDATA)>");
    Harness h;
    ASSERT_EQ(h.Run("vRoot:=Parse xml document(\"" + server.URL("/doc.xml") +
                    "\")\n"
                    "vI:=Get first xml element(vRoot;vName;vValue)"),
              0);
    EXPECT_EQ(h.Text("vValue"), "web");
    EXPECT_EQ(server.Requests(), 1) << "the DTD is not fetched while external entities are not allowed";
    // The caller's replacement DTD may be an address: it is downloaded.
    ASSERT_EQ(h.Run("vRoot2:=Parse xml document(\"" + server.URL("/doc.xml") + "\";True;\"" + server.URL("/doc.dtd") +
                    "\")\nvOK:=OK"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vOK"), 1);
    // The first parse made 1 request. The second adds one for the document and one for the
    // replacement DTD, which gives 3; the DTD named in the document causes no further one.
    EXPECT_EQ(server.Requests(), 3);
    // A document the server does not have: -9935 naming the answer.
    EXPECT_EQ(h.Run("vRoot3:=Parse xml document(\"" + server.URL("/none.xml") + "\")"), -9935);
    std::string all;
    for (const auto& error : h.Context().GetLastErrors()) {
        ovak::VString text;
        error->GetErrorDescription(text);
        all += text.ToStdString();
    }
    // The status from the server has to reach the error text, so that a missing page can be told
    // from a malformed document, which has the same number.
    EXPECT_NE(all.find("404"), std::string::npos) << all;
    // The two successful parses are both still open, as assigning to another variable closes
    // nothing, and the failed one added none.
    EXPECT_EQ(DocumentCount(h), 2u);
}
