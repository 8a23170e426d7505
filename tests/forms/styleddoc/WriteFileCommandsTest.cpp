// Making, opening, saving and exporting styled documents from methods: the
// native form read back with its text, styles and references; the formats
// and paths each command takes or refuses; BLOBs from outside; and the
// HTML, MIME web archive and DOCX exports read by the machine's own tools
// (xmllint, Python's email package, pandoc, python-docx, unzip).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/ScopedEnv.h"
#include "forms/styleddoc/detail/CTokens2WordField.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/V8ZConstantsManager.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A one-pixel PNG.
const char kWriteFilePNG[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff"
    "\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// Expected errors are turned into plain numbers with ErrorNumber so they can be compared directly
// with what h.Run returns, where 0 means the method ran through.
int FileWriteError(VError inCode) { return int(ErrorNumber(inCode)); }
// A language error starts as a bare number such as 59, so it is first made into a full error code
// and then brought back to the form h.Run reports.
int FileLanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

std::string ReadAll(const fs::path& inPath)
{
    // Binary mode and stream-buffer iterators keep each byte, white space and line ends included.
    // A file that cannot be opened gives an empty string, not an error, so a caller's search in it
    // simply finds nothing.
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The span text of each paragraph of a document, one a line.
std::string Spans(const VDocText& inDoc)
{
    // The span text carries styles and reference sources as well as characters, so when two of
    // these strings are equal the formatting and links agree too, which a comparison of plain text
    // would miss.
    std::string out;
    for (const VDocFlow::ParaAt& at : inDoc.GetParagraphs())
        out += at.fParagraph->GetText().ToSpan().ToStdString() + "\n";
    return out;
}

class WriteFileCommands : public ::testing::Test {
protected:
    // Runs once before the first test of the class. The methods under test need both the headless
    // language and the installed runtime commands before any h.Run.
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // The running test's name is part of the folder name, so tests of this class that run at
        // the same time do not share files. TMPDIR is used when set, otherwise /tmp.
        fFolder = fs::path(tmp != nullptr ? tmp : "/tmp") /
                  ("write-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since some tests check which files
        // exist. Removing a folder that is not there is no error.
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
    }
    void TearDown() override { fs::remove_all(fFolder); }

    // A document of two paragraphs: "Dear " in bold, a link, an expression
    // and a picture; a second paragraph in italics. Put into vDoc.
    VRefPtr<VDocText> MakeDocument()
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        // The two spaces after "Dear" leave a gap at offset 5 for the link, and offset 10 is the
        // paragraph end, in front of which the expression goes. "See you" starts at 11.
        doc->ReplaceText(0, doc->GetLength(), VString("Dear  and \rSee you"));
        VTextStyle bold;
        bold.fSet = VTextStyle::kBold;
        bold.fBold = true;
        doc->ApplyStyle(0, 4, bold);
        VTextStyle italic;
        italic.fSet = VTextStyle::kItalic | VTextStyle::kColor;
        italic.fItalic = true;
        italic.fColor = 0xFF336699;
        doc->ApplyStyle(11, 18, italic);
        // Insertions run from the back of the text to the front, at 10, then 5, then 0, so that
        // none shifts an offset still to be used. Done the other way round, the picture at 0 would
        // move the places meant for the link and the expression. The first paragraph then reads
        // "Dear site and 3" after the picture.
        doc->ReplaceByRef(10, 10, kSpanTextRef_Expression, VString("1+2"), VString("3"));
        doc->ReplaceByRef(5, 5, kSpanTextRef_URL, VString("https://example.org/a?b=1&c=2"), VString("site"));
        // The length is passed because the picture holds zero bytes, at which a string built from
        // the pointer alone would stop. The one subtracted is the literal's closing zero.
        const VString id = doc->AddPictureData(std::string(kWriteFilePNG, sizeof(kWriteFilePNG) - 1));
        VRefPtr<VDocImage> image(doc->InsertInlinePicture(0, 0, id), false);
        Bind("vDoc", doc.Get());
        return doc;
    }
    // Wraps the document in an interface, the interface in an object, and stores that object in
    // the variable. The two results are adopted (the false argument), so the local references go
    // away on return and the document is reached through the variable. It returns void because
    // ASSERT_TRUE needs that; a failure leaves this function, not the calling test.
    void Bind(const char* inName, VDocText* inDoc)
    {
        VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(inDoc, nullptr), false);
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(intf.Get()), false);
        ASSERT_TRUE(h.SetJSONValue(inName, VJSONValue(object.Get())));
    }
    // The document a variable holds, or null.
    VDocText* DocumentOf(const char* inName)
    {
        // Null comes back for three cases: a variable that does not exist, one that holds
        // something other than an object, and an object that has no document interface. The tests
        // use the bare pointer while the variable still holds its object, and ask again after
        // assigning a new one.
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Object)
            return nullptr;
        IWriteIntf* intf = IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload));
        return intf != nullptr ? intf->GetDocument() : nullptr;
    }
    std::string Path(const char* inName) const { return (fFolder / inName).string(); }
    std::string Quoted(const char* inName) const { return "\"" + Path(inName) + "\""; }

    // A fixture object is made for each test, so variables set through this harness do not carry
    // over from one test to the next.
    interp_test::Harness h;
    fs::path fFolder;
};

}   // namespace

// Saved natively and opened again, a document gives back its text, styles,
// references and pictures; a path without extension takes ".dcx".
TEST_F(WriteFileCommands, NativeFileRoundTripKeepsTextStylesAndReferences)
{
    VRefPtr<VDocText> doc = MakeDocument();
    ASSERT_EQ(h.Run("Document area save(vDoc;" + Quoted("letter") + ")\nvBack:=Document area open(" +
                    Quoted("letter.dcx") + ")"),
              0);
    ASSERT_TRUE(fs::exists(fFolder / "letter.dcx"));
    EXPECT_FALSE(fs::exists(fFolder / "letter"));
    VDocText* back = DocumentOf("vBack");
    ASSERT_NE(back, nullptr);
    // The opened document must be another object than the saved one; otherwise the equal text
    // below would prove nothing about the file.
    EXPECT_NE(back, doc.Get());
    EXPECT_EQ(back->GetPlainText(0, -1).ToStdString(), doc->GetPlainText(0, -1).ToStdString());
    EXPECT_EQ(Spans(*back), Spans(*doc));
    // An end of -1 reaches to the end of the document. The references come in text order, and the
    // inline picture counts as one: picture at 0, link at 1, expression at 2.
    const auto refs = back->GetRefs(0, -1);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[1].fSource.ToStdString(), "https://example.org/a?b=1&c=2");
    EXPECT_EQ(refs[2].fSource.ToStdString(), "1+2");
    ASSERT_EQ(back->GetPictureDataIDs().size(), 1u);

    // Through a BLOB, and through the text form, which carries the
    // pictures' bytes too.
    ASSERT_EQ(h.Run("Declare blob(vBlob)\nDocument area export(vDoc;vBlob;4)\nvFromBlob:=Document area new(vBlob)\n"
                    "vText:=\"\"\nDocument area export(vDoc;vText;3)\nvFromText:=Document area new(vText)"),
              0);
    ASSERT_NE(DocumentOf("vFromBlob"), nullptr);
    EXPECT_EQ(Spans(*DocumentOf("vFromBlob")), Spans(*doc));
    ASSERT_NE(DocumentOf("vFromText"), nullptr);
    EXPECT_EQ(Spans(*DocumentOf("vFromText")), Spans(*doc));
    {
        const VDocText& fromText = *DocumentOf("vFromText");
        ASSERT_EQ(fromText.GetInlineImages().size(), 1u);
        const VDocImage& image = *fromText.GetInlineImages().front();
        // The image does not hold its bytes; its source property is an ID under which the document
        // keeps them. Following that ID shows that the text form brought back both the image and
        // its data, joined correctly.
        const auto source = image.GetProperties().find(kDOC_PROP_IMAGE_SOURCE);
        ASSERT_NE(source, image.GetProperties().end());
        const std::string* bytes = fromText.GetPictureData(source->second.GetString());
        ASSERT_NE(bytes, nullptr) << source->second.GetString().ToStdString();
        EXPECT_EQ(*bytes, std::string(kWriteFilePNG, sizeof(kWriteFilePNG) - 1));
        EXPECT_NE(h.Text("vText").find("src=\"data:image/png;base64,"), std::string::npos);
    }

    // A copy of a range.
    ASSERT_EQ(h.Run("vR:=Document area get text range(vDoc;18;0)\nvCopy:=Document area new(vR)\n"
                    "vT:=Document area get text(vCopy)"),
              0);
    // Positions in the command count from 1, and references count with their shown text. Picture
    // 1, "Dear " 5, "site" 4, " and " 5, "3" 1 and the paragraph end 1 make 17 characters, so 18
    // is the S of "See you". The end given as 0 takes the range to the end of the document,
    // closing paragraph mark included.
    EXPECT_EQ(h.Text("vT"), "See you\r");
}

// What each command takes and refuses, and where the file goes.
TEST_F(WriteFileCommands, FormatsAndPathsAreCheckedBeforeWriting)
{
    // The returned reference is dropped at once; the document lives on through vDoc, which the
    // cases below save again and again.
    MakeDocument();
    fs::create_directories(fFolder / "in");
    // The stream is a temporary, so the file is closed and written out at the end of the
    // statement, before anything counts or opens it.
    std::ofstream(fFolder / "in" / "notes.txt") << "plain";
    struct Case {
        std::string fCall;
        int fError;             // -1: any error
        const char* fWritten;   // the file written, under "in", or null
    };
    const std::string in = Path("in") + "/";
    // Without a format number the extension chooses the format, as with f.htm and g.mhtml. With a
    // number, the number decides, and an extension that does not fit it is kept and added to:
    // "c.html" with 1 becomes "c.html.mht", "d.txt" with 4 becomes "d.txt.dcx", while "e.docx"
    // with 7 stays. Numbers 0 and 8 are out of range and give language error 59; 3 and 5 are
    // refused for a file, 2 and 6 for a text variable.
    const Case cases[] = {
        {"Document area save(vDoc;\"" + in + "a.pdf\")", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"Document area save(vDoc;\"" + in + "b.odt\")", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"Document area save(vDoc;\"" + in + "c.html\";1)", 0, "c.html.mht"},
        {"Document area save(vDoc;\"" + in + "d.txt\";4)", 0, "d.txt.dcx"},
        {"Document area save(vDoc;\"" + in + "e.docx\";7)", 0, "e.docx"},
        {"Document area save(vDoc;\"" + in + "f.htm\")", 0, "f.htm"},
        {"Document area save(vDoc;\"" + in + "g.mhtml\")", 0, "g.mhtml"},
        {"Document area save(vDoc;\"" + in + "h\";3)", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"Document area save(vDoc;\"" + in + "i\";8)", FileLanguageError(59), nullptr},
        {"Document area save(vDoc;\"" + in + "j\";0)", FileLanguageError(59), nullptr},
        {"Document area save(vDoc;\"" + in + "k\";5)", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"Document area save(vDoc;\"" + in + "l.dcx\";4;2)", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"Document area save(vDoc;\"" + in + "m.dcx\";4;\"x\")", -1, nullptr},
        {"Document area save(vDoc;\"" + in + "n.dcx\";4;1)", 0, "n.dcx"},
        {"Document area save(vDoc;\"" + Path("missing") + "/o.dcx\")", 650, nullptr},
        {"vT:=\"\"\nDocument area export(vDoc;vT;2)", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"vT:=\"\"\nDocument area export(vDoc;vT;6)", FileWriteError(VE_WRITE_BAD_EXPORT), nullptr},
        {"vT:=\"\"\nDocument area export(vPlain;vT;3)", FileWriteError(VE_WRITE_NOT_A_DOCUMENT), nullptr},
        {"vNew:=Document area open(\"" + in + "notes.txt\")", FileWriteError(VE_WRITE_CANNOT_OPEN), nullptr},
        {"vNew:=Document area open(\"" + in + "absent.dcx\")", -1, nullptr},
    };
    // An object, but with no document behind it, so the export must fail for that reason and not
    // for the variable's type. It has to exist before the loop runs.
    ASSERT_TRUE(h.SetJSON("vPlain", "{\"a\":1}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        // Entries are counted before and after each call, not just looked up by name. A refusal
        // must leave the count as it was, and a success must add exactly one, so a leftover
        // temporary file or one under an unexpected name fails the test too.
        const auto before = std::distance(fs::directory_iterator(fFolder / "in"), fs::directory_iterator());
        const int error = h.Run(c.fCall);
        if (c.fError < 0)
            EXPECT_NE(error, 0);
        else
            EXPECT_EQ(error, c.fError);
        const auto after = std::distance(fs::directory_iterator(fFolder / "in"), fs::directory_iterator());
        if (c.fWritten != nullptr) {
            EXPECT_TRUE(fs::exists(fFolder / "in" / c.fWritten));
            EXPECT_EQ(after, before + 1);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    // Saving under a folder that does not exist must report the error without creating the folder.
    EXPECT_FALSE(fs::exists(fFolder / "missing"));
    // Opening a file that is no document still gives an empty document.
    ASSERT_EQ(h.Run("vNew:=Null value"), 0);
    EXPECT_EQ(h.Run("vNew:=Document area open(\"" + in + "notes.txt\")"), FileWriteError(VE_WRITE_CANNOT_OPEN));
}

// BLOBs and files from outside: truncated archives, bad signatures, entries
// that leave the archive, an older document's text; none crashes, and the
// new document is empty when they are refused.
TEST_F(WriteFileCommands, DocumentsFromOutsideAreReadOrRefusedWhole)
{
    VRefPtr<VDocText> doc = MakeDocument();
    std::string native;
    ASSERT_EQ(VDocNativeFormat::Write(*doc, native), VE_OK);
    // The text form stands in for what an older document holds: it is read both from a BLOB and
    // from a file below.
    const std::string older = VDocExport::ToText(*doc).ToStdString();
    struct Case {
        const char* fName;
        std::string fBytes;
        int fError;
        bool fFilled;
    };
    // The damaged cases are cut from good output. "truncated" and "cut XHTML" keep the first half,
    // and "bad signature" swaps the first four bytes and leaves the rest whole, so each fails for
    // one reason alone.
    const Case cases[] = {
        {"native", native, 0, true},
        {"truncated", native.substr(0, native.size() / 2), FileWriteError(VE_WRITE_CANNOT_OPEN), false},
        {"bad signature", "PK\x05\x06" + native.substr(4), FileWriteError(VE_WRITE_CANNOT_OPEN), false},
        {"older text form", older, 0, true},
        {"random bytes", std::string("\x01\x02\x03garbage", 10), FileWriteError(VE_WRITE_CANNOT_OPEN), false},
        {"cut XHTML", older.substr(0, older.size() / 2), FileWriteError(VE_WRITE_CANNOT_OPEN), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        // Opening for output empties an existing file, so each case replaces the bytes of the one
        // before, however long they were. Both files are closed before the method reads them.
        std::ofstream(fFolder / "blob.bin", std::ios::binary) << c.fBytes;
        std::ofstream(fFolder / "doc.dc7", std::ios::binary) << c.fBytes;
        ASSERT_EQ(h.Run("Declare blob(vB)\nFile to blob(" + Quoted("blob.bin") + ";vB)"), 0);
        // A refusal stops the method: the variable keeps its null.
        EXPECT_EQ(h.Run("vNew:=Null value\nvNew:=Document area new(vB)"), c.fError);
        EXPECT_EQ(DocumentOf("vNew") != nullptr, c.fFilled);
        if (c.fFilled) {
            // Comparing the first 20 bytes of the span text is enough to tell a filled document
            // from an empty one; the round trip test compares the whole of it.
            EXPECT_EQ(Spans(*DocumentOf("vNew")).substr(0, 20), Spans(*doc).substr(0, 20));
        }
        // Contents that start with "PK" are tried as BLOBs alone. The others are also opened from
        // a file with the .dc7 extension and must give the same error and the same result as from
        // the BLOB.
        if (c.fBytes.compare(0, 2, "PK") != 0) {
            // The older form from a file.
            EXPECT_EQ(h.Run("vNew:=Null value\nvNew:=Document area open(" + Quoted("doc.dc7") + ")"), c.fError);
            EXPECT_EQ(DocumentOf("vNew") != nullptr, c.fFilled);
        }
    }
    // An empty document exported to a BLOB leaves nothing out.
    ASSERT_EQ(h.Run("vEmpty:=Document area new\nDeclare blob(vB2)\nDocument area export(vEmpty;vB2;4)\n"
                    "vSize:=Blob length(vB2)"),
              0);
    EXPECT_GT(h.Real("vSize"), 0);
}

// The HTML page passes xmllint's HTML reader; the MIME web archive parses
// with Python's email package into the page and its picture.
TEST_F(WriteFileCommands, HtmlAndWebArchiveExportsParseWithRealReaders)
{
    MakeDocument();
    ASSERT_EQ(h.Run("Document area save(vDoc;" + Quoted("page.htm") + ")\nvM:=\"\"\nDocument area export(vDoc;vM;1)"),
              0);
    const std::string page = (fFolder / "page.htm").string();
    const auto lint = testsupport::ProgramOutput({"xmllint", "--html", "--noout", page});
    ASSERT_TRUE(lint.has_value()) << "xmllint refused the page";
    // The body's string value joins the text of all elements, so "Dear site and 3" is found
    // although bold and link tags lie between the words.
    const auto text = testsupport::ProgramOutput({"xmllint", "--html", "--xpath", "string(//body)", page});
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Dear site and 3"), std::string::npos) << *text;
    const auto href = testsupport::ProgramOutput({"xmllint", "--html", "--xpath", "string(//a/@href)", page});
    ASSERT_TRUE(href.has_value());
    // xmllint ends its output with a line feed, which is cut before comparing. Were the output
    // nothing but line feeds, the search would give npos, and npos + 1 is 0, leaving an empty
    // string. The plain & in the result shows that the address was escaped properly in the page.
    EXPECT_EQ(href->substr(0, href->find_last_not_of('\n') + 1), "https://example.org/a?b=1&c=2");
    const std::string html = ReadAll(page);
    EXPECT_NE(html.find("src=\"data:image/png;base64,"), std::string::npos);
    EXPECT_NE(html.find("font-weight:bold"), std::string::npos);

    std::ofstream(fFolder / "page.mht", std::ios::binary) << h.Text("vM");
    // Prints the type of the whole message, then a line for each part that is not a container,
    // with its type, decoded length and Content-ID. The last line is "cid" when the page refers to
    // the second part by that ID, else "nocid".
    const char* script =
        "import email,sys\n"
        "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
        "parts=[p for p in m.walk() if not p.is_multipart()]\n"
        "print(m.get_content_type())\n"
        "for p in parts: print(p.get_content_type(), len(p.get_payload(decode=True)), p.get('Content-ID',''))\n"
        "html=parts[0].get_payload(decode=True).decode('utf-8')\n"
        "print('cid' if 'cid:'+parts[1]['Content-ID'].strip('<>') in html else 'nocid')\n";
    const auto parsed = testsupport::ProgramOutput({"python3", "-c", script, (fFolder / "page.mht").string()});
    ASSERT_TRUE(parsed.has_value());
    EXPECT_NE(parsed->find("multipart/related\ntext/html "), std::string::npos) << *parsed;
    // 70 is the length of kWriteFilePNG without its closing zero, so the picture came through its
    // transfer encoding with no byte lost or added.
    EXPECT_NE(parsed->find("image/png 70 <picture1@document>"), std::string::npos) << *parsed;
    EXPECT_NE(parsed->find("\ncid\n"), std::string::npos) << *parsed;
}

// The field codes of expressions (month-day-year order): the document variables, the current date
// and time and String with a display format; what has no field code.
TEST_F(WriteFileCommands, ExpressionsTurnIntoFieldCodes)
{
    // Keeps the manager now in force so that it can be put back. The default is shared by the
    // whole process, and later tests would otherwise format dates the American way.
    VRefPtr<VIntlMgr> previous(VIntlMgr::GetDefaultMgr());
    VRefPtr<VIntlMgr> english(VIntlMgr::Create("en_US"), false);
    ASSERT_TRUE(english);
    VIntlMgr::SetDefaultMgr(english.Get());
    struct Case {
        const char* fExpression;
        const char* fField;   // null: none
    };
    // A format number may have 100 added, so 109 gives the same field as 9, and a literal fraction
    // is cut, so 3.9 counts as 3. Nothing is converted when the format has no picture (11), when
    // the first argument is no date or time, when calls are nested, when the closing parenthesis
    // is missing or when more follows the variable.
    const Case cases[] = {
        {"$dc_pageNumber", "PAGE"},
        {"$dc_pageCount", "NUMPAGES"},
        {"$dc_company", "DOCPROPERTY COMPANY"},
        {"$dc_title", "TITLE"},
        {"Current date", "DATE \\@ \"MM/dd/yy\""},
        {"Time now", "TIME \\@ \"HH:mm:ss\""},
        {"Value to text(Current date;9)", "DATE \\@ \"yyyy-MM-dd'T00:00:00Z'\""},
        {"Value to text(Current date;109)", "DATE \\@ \"yyyy-MM-dd'T00:00:00Z'\""},
        {"Value to text(Current date;3.9)", "DATE \\@ \"dddd MMMM d yyyy\""},
        {"Value to text($dc_dateCreation;1)", "CREATEDATE \\@ \"MM/dd/yyyy\""},
        {"Value to text(Time now;5)", "TIME \\@ \"h:mm am/pm\""},
        {"Value to text(Current date;11)", nullptr},
        {"Value to text($dc_pageNumber;1)", nullptr},
        {"Value to text(Value to text(Current date;1);1)", nullptr},
        {"Value to text(Current date;1", nullptr},
        {"$dc_title+\"!\"", nullptr},
        {"$dc_other", nullptr},
        {"1+2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fExpression);
        VString text(c.fExpression);
        // The converter rewrites its argument in place. On a refusal it must leave the text as it
        // was, which the comparison below checks against the expression itself.
        const bool converted = IDSTR_Convert8ZExpStringToWordFieldString(text, &h.Context());
        EXPECT_EQ(converted, c.fField != nullptr);
        EXPECT_EQ(text.ToStdString(), c.fField != nullptr ? c.fField : c.fExpression);
    }

    // Named constants give the format when their value is an integer.
    VRefPtr<V8ZConstantList> list = AdoptRef(new V8ZConstantList);
    auto* group = new V8ZConstantGroup;
    // The part before the colon is the value and the letter after it the type. Of the three, just
    // the one marked L gives a format: its 3 leads to the long date, while 3.5 marked R is
    // refused, unlike the literal 3.9 above, which is cut to 3.
    ASSERT_TRUE(list->_AddOneConstant(*group, 15000, 1, VString("Long date format"), VString("3:L"), false));
    ASSERT_TRUE(list->_AddOneConstant(*group, 15000, 2, VString("Real date format"), VString("3.5:R"), false));
    ASSERT_TRUE(list->_AddOneConstant(*group, 15000, 3, VString("Date word"), VString("long:S"), false));
    list->_AddGroup(group, VString("Formats"), 15000);
    V8ZConstantsManager constants;
    constants.Register(list.Get());
    h.SetConstants(&constants);
    // The tokenizer finds the constants in the context's database.
    V8ZDatabase* previousBase = h.Root().GetDatabase();
    h.Root().SetDatabase(h.ApplicationDatabase());
    const Case named[] = {
        {"Value to text(Current date;Long date format)", "DATE \\@ \"dddd MMMM d yyyy\""},
        {"Value to text(Current date;Date word)", nullptr},
        // Only integer constants give a format.
        {"Value to text(Current date;Real date format)", nullptr},
        {"Long date format", nullptr},
    };
    for (const Case& c : named) {
        SCOPED_TRACE(c.fExpression);
        VString text(c.fExpression);
        const bool converted = IDSTR_Convert8ZExpStringToWordFieldString(text, &h.Context());
        EXPECT_EQ(converted, c.fField != nullptr);
        if (c.fField != nullptr)
            EXPECT_EQ(text.ToStdString(), c.fField);
    }
    h.Root().SetDatabase(previousBase);
    // The constants manager is a local of this test and the harness outlives it, so the harness
    // must let go of it before the test returns.
    h.SetConstants(nullptr);
    VIntlMgr::SetDefaultMgr(previous.Get());

    // The pictures by date order, with the locale's separator.
    const std::pair<int32_t, const char*> orders[] = {{1, "dd.MM.yy"}, {2, "yy.MM.dd"}, {3, "MM.yy.dd"},
                                                      {4, "dd.yy.MM"}, {5, "yy.dd.MM"}, {0, "MM.dd.yy"}};
    // Here the picture is asked for directly with format 0, so no locale is needed. Order 1 is
    // day, month, year; order 0 gives month, day, year. The "." shows that the separator comes
    // from the argument and is not fixed.
    for (const auto& [order, picture] : orders) {
        VString out;
        ASSERT_TRUE(CTokens2WordField::GetDatePicture(0, order, VString("."), out));
        EXPECT_EQ(out.ToStdString(), picture);
    }
    VString none;
    // Format numbers with no picture, 12 for dates and 13 for times, return false, so a caller
    // must test the result before using the string.
    EXPECT_FALSE(CTokens2WordField::GetDatePicture(12, 1, VString("/"), none));
    EXPECT_FALSE(CTokens2WordField::GetTimePicture(13, none));
}

// A DOCX export with page-number, page-count, title and date expressions
// under a set zone and language: pandoc and python-docx read the same
// text, and the package holds the field instructions for that locale.
TEST_F(WriteFileCommands, DocxExportOpensInPandocAndPythonDocxWithFieldCodes)
{
    testsupport::ScopedEnv tz("TZ", "Europe/Paris");
    // Must be set before the locale is worked out below, since that reads LANG from the
    // environment. Both settings last until the end of the test.
    testsupport::ScopedEnv lang("LANG", "fr_FR.UTF-8");
    VRefPtr<VIntlMgr> previous(VIntlMgr::GetDefaultMgr());
    VRefPtr<VIntlMgr> locale(VIntlMgr::Create(VIntlMgr::LocaleFromLANG(std::getenv("LANG")).c_str()), false);
    ASSERT_TRUE(locale);
    VIntlMgr::SetDefaultMgr(locale.Get());

    VRefPtr<VDocText> doc = MakeDocument();
    // The last character is the closing paragraph mark, so text is added at length - 1, in front
    // of it.
    doc->ReplaceText(doc->GetLength() - 1, doc->GetLength() - 1, VString("\rPage "));
    // Adds a reference with its shown text, then plain text after it. The length is read again for
    // the second step because the reference has made the document longer by what it shows; the old
    // position would put the text before the reference.
    const auto append = [&doc](const char* inSource, const char* inShown, const char* inAfter) {
        const int32_t at = doc->GetLength() - 1;
        doc->ReplaceByRef(at, at, kSpanTextRef_Expression, VString(inSource), VString(inShown));
        doc->ReplaceText(doc->GetLength() - 1, doc->GetLength() - 1, VString(inAfter));
    };
    append("$dc_pageNumber", "1", " of ");
    append("$dc_pageCount", "1", ". Title: ");
    append("$dc_title", "Letter", ". Date: ");
    append("Current date", "30/12/26", ".");
    ASSERT_EQ(h.Run("Document area save(vDoc;" + Quoted("letter.docx") + ")"), 0);
    // The default goes back after the save and not sooner, because the date instruction is built
    // during the export from the locale then in force.
    VIntlMgr::SetDefaultMgr(previous.Get());
    const std::string docx = (fFolder / "letter.docx").string();

    // Without wrapping, each paragraph stays on one line; a line break put in by pandoc could
    // split the sentence searched for below.
    const auto plain = testsupport::ProgramOutput({"pandoc", "-f", "docx", "-t", "plain", "--wrap=none", docx});
    ASSERT_TRUE(plain.has_value()) << "pandoc refused the package";
    const auto python = testsupport::ProgramOutput(
        {"/usr/bin/python3", "-c", "import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)\n",
         docx});
    ASSERT_TRUE(python.has_value()) << "python-docx refused the package";
    for (const std::string* reading : {&*plain, &*python}) {
        EXPECT_NE(reading->find("Dear site and 3"), std::string::npos) << *reading;
        EXPECT_NE(reading->find("See you"), std::string::npos) << *reading;
        // The readers see the text each reference was given, not a value worked out anew, so the
        // date matches on whatever day the test runs.
        EXPECT_NE(reading->find("Page 1 of 1. Title: Letter. Date: 30/12/26."), std::string::npos) << *reading;
    }

    const auto xml = testsupport::ProgramOutput({"unzip", "-p", docx, "word/document.xml"});
    ASSERT_TRUE(xml.has_value());
    const fs::path xmlPath = fFolder / "document.xml";
    std::ofstream(xmlPath, std::ios::binary) << *xml;
    std::string instructions;
    // XPath counts from 1, and local-name() avoids having to declare the w: prefix. The expression
    // 1+2 comes earlier in the document but has no field code, so the first instruction is already
    // PAGE.
    for (int i = 1; i <= 4; ++i) {
        const auto field = testsupport::ProgramOutput(
            {"xmllint", "--xpath", "string((//*[local-name()='instrText'])[" + std::to_string(i) + "])",
             xmlPath.string()});
        ASSERT_TRUE(field.has_value());
        // Just the line feed is cut. The spaces around each instruction stay, and the bar shows
        // where one ends, so a missing field would appear as an empty piece.
        instructions += field->substr(0, field->find_last_not_of('\n') + 1) + "|";
    }
    // The day comes first, with a slash, as the French locale orders it; under en_US the same
    // expression gives MM/dd/yy.
    EXPECT_EQ(instructions, " PAGE | NUMPAGES | TITLE | DATE \\@ \"dd/MM/yy\" |");
    const auto media = testsupport::ProgramOutput({"unzip", "-l", docx});
    ASSERT_TRUE(media.has_value());
    EXPECT_NE(media->find("word/media/image1.png"), std::string::npos);
}

// A document of two sections, the second landscape with two columns, a
// header of its own and a first-page footer: python-docx reads both
// sections with their page setups and headers, and the first section
// shows no header of the second.
TEST_F(WriteFileCommands, DocxExportWritesEverySectionWithItsHeadersAndFooters)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, doc->GetLength(), VString("First part\rSecond part"));
    // "First part" and its paragraph mark take offsets 0 to 10, so 11 is the start of "Second
    // part". Sections are numbered from 1, which makes this one section 2.
    ASSERT_TRUE(doc->StartSectionAt(11));
    ASSERT_EQ(doc->GetSectionCount(), 2);
    doc->SetSectionOrientation(2, true);
    {
        VRefPtr<VDocContainer> header(doc->RetainHeader(2, kPageSection_All, true), false);
        ASSERT_TRUE(header);
        header->ReplaceText(0, header->GetLength(), VString("Header of part two"));
        // Section 1 gets first-page settings of its own, which python-docx must report as a
        // different first page, with the footer below shown there.
        VRefPtr<VDocClassStyle> first(doc->RetainSection(1, kPageSection_First, true), false);
        ASSERT_TRUE(first);
        VRefPtr<VDocContainer> footer(doc->RetainFooter(1, kPageSection_First, true), false);
        ASSERT_TRUE(footer);
        footer->ReplaceText(0, footer->GetLength(), VString("Cover footer"));
        VRefPtr<VDocClassStyle> second(doc->RetainSection(2, kPageSection_All, true), false);
        VDocBox::SetNumber(*second, kDOC_PROP_COLUMN_COUNT, 2);
        // One side is set, to 1 inch, and the other three are left empty. It reads back as the
        // left margin of section 2, 72 points, while section 1 keeps its 57.
        VDimensionCSS margins[4] = {{1, kCSSUNIT_IN}, {}, {}, {}};
        VDocBox::SetSides(*second, kDOC_PROP_PAGE_MARGIN, margins);
        doc->Touch();
    }
    Bind("vDoc", doc.Get());
    ASSERT_EQ(h.Run("Document area save(vDoc;" + Quoted("parts.docx") + ")"), 0);
    const std::string docx = (fFolder / "parts.docx").string();

    // Prints the number of sections, then a line for each: orientation, whether wider than high,
    // left margin in points, whether the first page differs, whether the header is taken from the
    // section before, header text, first-page footer and whether two columns are set. The full
    // path picks the interpreter, so python-docx must be installed for that one.
    const auto python = testsupport::ProgramOutput(
        {"/usr/bin/python3", "-c",
         "import docx,sys\n"
         "d=docx.Document(sys.argv[1])\n"
         "print(len(d.sections))\n"
         "for s in d.sections:\n"
         "  print(int(s.orientation), s.page_width > s.page_height, round(s.left_margin.pt),\n"
         "        s.different_first_page_header_footer, s.header.is_linked_to_previous,\n"
         "        '|'.join(p.text for p in s.header.paragraphs),\n"
         "        '|'.join(p.text for p in s.first_page_footer.paragraphs) if s.different_first_page_header_footer "
         "else '-',\n"
         "        len(s._sectPr.xpath('./w:cols[@w:num=\"2\"]')))\n"
         "print('/'.join(p.text for p in d.paragraphs))\n",
         docx});
    ASSERT_TRUE(python.has_value()) << "python-docx refused the package";
    // Section 1 is not linked, yet its header is empty, hence the two spaces before "Cover
    // footer": nothing of section 2's header shows there. Section 2 has no first page of its own,
    // so its footer column prints "-", and the final 1 is its two-column setting.
    EXPECT_EQ(*python, "2\n"
                       "0 False 57 True False  Cover footer 0\n"
                       "1 True 72 False False Header of part two - 1\n"
                       "First part/Second part\n");
    const auto plain = testsupport::ProgramOutput({"pandoc", "-f", "docx", "-t", "plain", "--wrap=none", docx});
    ASSERT_TRUE(plain.has_value()) << "pandoc refused the package";
    EXPECT_NE(plain->find("First part"), std::string::npos) << *plain;
    EXPECT_NE(plain->find("Second part"), std::string::npos) << *plain;
}
