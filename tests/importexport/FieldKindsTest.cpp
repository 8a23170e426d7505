// A table of every field kind exported to each format and read back: what
// each format keeps and what it blanks; the files checked by other programs
// (Python's csv module, dbfread, xmllint, iconv) and files written by them
// (a DBF made by Python's dbf package, an XML result document) imported.
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "RunProgram.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/IECommands.h"
#include "importexport/detail/IEValues.h"
#include "importexport/formats/detail/IEFormats.h"
#include "importexport/formats/detail/XML_IE.h"
#include "platform/graphics/VPictureCodec.h"
#include "opening/VXliffLocalizationManager.h"

namespace {

using namespace ovak::ie;
using ovak::VString;

constexpr int16_t kKinds = 3;

// One record of every kind: what was stored, field by field.
struct Row {
    std::string fAlpha, fText;
    double fReal;
    datum fDate;
    int32_t fSeconds;
    bool fBool;
    int32_t fLong;
    std::string fBlob;
    const char* fPhoto;   // the picture's codec, or null for none
};

const Row kRows[] = {
    {" two  spaces ",
     "a\ttab;semi",
     3.25,
     {17, 12, 2026},
     3723,
     true,
     -42,
     std::string("\x01\x00\xFF", 3),
     "image/png"},
    {"Zo\xC4\x8D", "line<&>", -1e6, {1, 1, 1999}, 0, false, 7, "", nullptr},
};

class FieldKindsTest : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        using namespace ovak;
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> kinds(
            fBase->CreateTable(VString("Kinds"),
                               {datatest::FieldDef("Alpha", DB8Z_String, 20), datatest::FieldDef("Notes", DB8Z_Text),
                                datatest::FieldDef("Amount", DB8Z_Real), datatest::FieldDef("Day", DB8Z_Time),
                                datatest::FieldDef("Hour", DB8Z_Duration), datatest::FieldDef("Paid", DB8Z_Bool),
                                datatest::FieldDef("Count", DB8Z_Long), datatest::FieldDef("Data", DB8Z_Blob),
                                datatest::FieldDef("Photo", DB8Z_Image)},
                               err),
            false);
        ASSERT_TRUE(kinds) << err;
        ASSERT_TRUE(InitTableProxies());
        for (const Row& r : kRows)
            AddRow(r);
        Table(kKinds)->AllRecords(0);
    }

    void Set(int16_t inField, const IE_Value& inValue)
    {
        datatest::Cell cell;
        ASSERT_TRUE(ValueToCell(inValue, &cell));
        ASSERT_EQ(Table(kKinds)->GetCurrentRecord()->SetFieldValue(inField, &cell, 2), 0) << inField;
    }

    void AddRow(const Row& inRow)
    {
        VDBTableContext* t = Table(kKinds);
        ASSERT_TRUE(t->CreateRecord(0));
        IE_Value v;
        v.fKind = CV_Text;
        v.fText = VString(inRow.fAlpha.c_str());
        Set(1, v);
        v.fText = VString(inRow.fText.c_str());
        Set(2, v);
        v = IE_Value();
        v.fKind = CV_Real;
        v.fReal = inRow.fReal;
        Set(3, v);
        v = IE_Value();
        v.fKind = CV_Date;
        v.fDate = inRow.fDate;
        Set(4, v);
        v = IE_Value();
        v.fKind = CV_Time;
        v.fSeconds = inRow.fSeconds;
        Set(5, v);
        v = IE_Value();
        v.fKind = CV_Bool;
        v.fBool = inRow.fBool;
        Set(6, v);
        v = IE_Value();
        v.fKind = CV_Long;
        v.fInteger = inRow.fLong;
        Set(7, v);
        v = IE_Value();
        v.fKind = CV_Blob;
        v.fBytes = inRow.fBlob;
        Set(8, v);
        v = IE_Value();
        v.fKind = CV_Picture;
        if (inRow.fPhoto != nullptr) {
            v.fBytes = Picture(inRow.fPhoto);
            v.fText = VString(inRow.fPhoto);
        }
        Set(9, v);
        ASSERT_TRUE(t->SaveCurrentRecord(0));
        ASSERT_TRUE(t->UnloadCurrentRecord(false));
    }

    std::vector<std::vector<IE_Value>> ReadRows()
    {
        std::vector<std::vector<IE_Value>> out;
        VDBTableContext* t = Table(kKinds);
        t->AllRecords(0);
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i) {
            EXPECT_TRUE(t->GotoSelectedRecord(i, 0));
            std::vector<IE_Value> row;
            for (int16_t f = 1; f <= 9; ++f) {
                datatest::Cell cell;
                BuildEmptyCV(CV_Undefined, 0, &cell);
                (void)t->GetCurrentRecord()->GetFieldValue(f, false, &cell);
                IE_Value v;
                CellToValue(cell, v);
                DisposeCV(&cell);
                row.push_back(v);
            }
            out.push_back(row);
        }
        (void)t->UnloadCurrentRecord(false);
        return out;
    }

    void DeleteAll()
    {
        VDBTableContext* t = Table(kKinds);
        t->AllRecords(0);
        ASSERT_TRUE(t->DeleteSelectedRecords(&fHarness->Context()));
    }

    std::string Path(const std::string& inName) const { return fDir + "/" + inName; }

    // A 3 x 2 picture of two colours encoded by the codec of that kind.
    static std::string Picture(const char* inKind)
    {
        const ovak::VPictureCodec* codec = ovak::VPictureCodecFactory::Get().FindByMimeType(VString(inKind));
        EXPECT_NE(codec, nullptr);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 0, 0, 1, 2);
        cairo_fill(cr);
        cairo_destroy(cr);
        std::vector<uint8_t> bytes;
        if (codec != nullptr) {
            EXPECT_EQ(codec->Encode(surface, nullptr, bytes), ovak::VE_OK);
        }
        cairo_surface_destroy(surface);
        return std::string(bytes.begin(), bytes.end());
    }

    // Exports the table with its default fields in the settings' form, or
    // with every field (as a settings document may list them).
    bool Export(IE_Settings& ioSettings, uint8_t inFormat, const std::string& inFile, bool inEveryField = false)
    {
        ioSettings.SetFilePath(VString(Path(inFile).c_str()));
        IE* engine = ioSettings.NewIEForFormat(inFormat, &fHarness->Context());
        if (engine == nullptr)
            return false;
        ioSettings.ExportFieldsFromDefaults(engine, ovak::GetCritHandle(kKinds));
        if (inEveryField) {
            ioSettings.ExportFields().clear();
            ovak::VDB8ZTableProxy* table = ovak::GetCritHandle(kKinds);
            for (int16_t f = 1; f <= 9; ++f) {
                VString name;
                ovak::VDB8ZTableProxy::GetFieldName(table, f, name);
                ioSettings.ExportFields().push_back(std::make_unique<IE_CritField>(IE_Item(table, f, name), engine));
            }
        }
        return engine->DoExport();
    }
    bool Import(IE_Settings& ioSettings, uint8_t inFormat, const std::string& inFile)
    {
        ioSettings.SetFilePath(VString(Path(inFile).c_str()));
        IE* engine = inFormat == 255 ? ioSettings.NewIEForFile(&fHarness->Context())
                                     : ioSettings.NewIEForFormat(inFormat, &fHarness->Context());
        if (engine == nullptr || (inFormat != 255 && engine->ReadHeader() != kIE_OK))
            return false;
        (void)engine->BuildCurrentRecord();
        ioSettings.ImportFieldsFromDefaults(ovak::GetCritHandle(kKinds));
        return engine->DoImport();
    }

    static std::string Read(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// What each format keeps of every kind, all fields exported: the text it
// reads back of alphas and texts, and whether BLOBs and pictures survive.
TEST_F(FieldKindsTest, EachFormatKeepsOrBlanksEachKind)
{
    const struct {
        uint8_t fFormat;
        const char* fFile;
        const char* fAlpha;   // the first row's alpha as read back
        const char* fText;    // the first row's text
        bool fBlob;           // the BLOB and the picture survive
    } kCases[] = {
        {kIE_Text, "k.txt", " two  spaces ", "a\ttab;semi", false},
        {kIE_FixedText, "k.fix", " two  spaces", "a\ttab;semi", false},
        {kIE_DIF, "k.dif", " two  spaces ", "a\ttab;semi", false},
        {kIE_SYLK, "k.slk", " two  spaces ", "a\ttab;semi", false},
        {kIE_DBF, "k.dbf", " two  spaces", "a\ttab;semi", false},
        {kIE_8Z, "k.8zie", " two  spaces ", "a\ttab;semi", true},
        {kIE_XML, "k.xml", " two  spaces ", "a\ttab;semi", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        {
            IE_Settings out(kKinds, false);
            if (c.fFormat == kIE_FixedText) {
                out.SetFieldDelimiter("");
                out.SetFirstLineIsNames(true);
            }
            Table(kKinds)->AllRecords(0);
            ASSERT_TRUE(Export(out, c.fFormat, c.fFile, true));
        }
        DeleteAll();
        IE_Settings in(kKinds, true);
        if (c.fFormat == kIE_FixedText) {
            in.SetFieldDelimiter("");
            in.SetFirstLineIsNames(true);
        }
        ASSERT_TRUE(Import(in, c.fFormat, c.fFile));
        const auto rows = ReadRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][0].fText.ToStdString(), c.fAlpha);
        EXPECT_EQ(rows[0][1].fText.ToStdString(), c.fText);
        EXPECT_EQ(rows[1][0].fText.ToStdString(), "Zo\xC4\x8D");
        EXPECT_DOUBLE_EQ(rows[0][2].fReal, 3.25);
        EXPECT_DOUBLE_EQ(rows[1][2].fReal, -1e6);
        EXPECT_EQ(rows[0][3].fDate.year, 2026);
        EXPECT_EQ(rows[0][3].fDate.month, 12);
        EXPECT_EQ(rows[0][3].fDate.day, 17);
        EXPECT_EQ(rows[0][4].fSeconds, 3723);
        EXPECT_TRUE(rows[0][5].fBool);
        EXPECT_FALSE(rows[1][5].fBool);
        EXPECT_EQ(rows[0][6].fInteger, -42);
        EXPECT_EQ(rows[0][7].fBytes, c.fBlob ? kRows[0].fBlob : std::string());
        EXPECT_EQ(rows[0][8].fBytes, c.fBlob ? Picture("image/png") : std::string());
        EXPECT_EQ(rows[0][8].fText.ToStdString(), c.fBlob ? "image/png" : "");
        EXPECT_TRUE(rows[1][8].fBytes.empty());
        DeleteAll();
        for (const Row& r : kRows)
            AddRow(r);
    }
}

// A title line heads the file, the column titles name the line number
// column, and the records are numbered through the whole run (more than one
// window of records), in delimited text read by Python's csv module and in
// fixed-width text with its padded number column.
TEST_F(FieldKindsTest, TitleLineAndLineNumbersLeadTheTextExports)
{
    // The product's strings, for the title of the number column.
    ovak::VXliffLocalizationManager* strings =
        ovak::VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
    ASSERT_NE(strings, nullptr);
    ovak::SetApplicationLocalizationManager(strings);
    struct Restore {
        ovak::VXliffLocalizationManager* fStrings;
        ~Restore()
        {
            ovak::SetApplicationLocalizationManager(nullptr);
            fStrings->Release();
        }
    } restore{strings};
    for (int i = 2; i < 205; ++i)
        AddRow(kRows[i % 2]);
    Table(kKinds)->AllRecords(0);

    IE_Settings text(kKinds, false);
    text.SetFieldDelimiter(",");
    text.SetRecordDelimiter("\n");
    text.SetPlatform(kIE_PlatformLF);
    text.SetFirstLineIsNames(true);
    text.SetWithLineNumber(true);
    text.SetTitle(true, VString("Kinds,all"));
    ASSERT_TRUE(Export(text, kIE_Text, "n.csv"));
    std::string out;
    ASSERT_EQ(ietest::RunProgram({"/usr/bin/python3", "-c",
                                  "import csv,sys\n"
                                  "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                                  "print(len(rows), rows[0], rows[1][:3], repr(rows[2][1]),\n"
                                  "      [r[0] for r in rows[2:]]==[str(i) for i in range(1,206)], len(rows[206]))",
                                  Path("n.csv")},
                                 &out, fDir),
              0);
    // The title holding the delimiter is quoted like any value: a reader of
    // such files takes it back whole.
    EXPECT_EQ(out, "207 ['Kinds,all'] ['Line', 'Alpha', 'Notes'] ' two  spaces ' True 8\n");

    IE_Settings fixed(kKinds, false);
    fixed.SetFieldDelimiter("");
    fixed.SetRecordDelimiter("\n");
    fixed.SetPlatform(kIE_PlatformLF);
    fixed.SetFirstLineIsNames(true);
    fixed.SetWithLineNumber(true);
    fixed.SetTitle(true, VString("Kinds"));
    fixed.SetPaddings('_', ' ', ' ');
    ASSERT_TRUE(Export(fixed, kIE_FixedText, "n.fix"));
    std::vector<std::string> lines;
    std::istringstream in(Read(Path("n.fix")));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 207u);
    EXPECT_EQ(lines[0], "Kinds");
    EXPECT_EQ(lines[1].substr(0, 13), "Line____Alpha");
    EXPECT_EQ(lines[2].substr(0, 21), "1        two  spaces ");
    EXPECT_EQ(lines[206].substr(0, 8), "205     ");
    // Every record line is as wide as the title columns.
    for (size_t i = 2; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), lines[1].size()) << i;
}

TEST_F(FieldKindsTest, OtherProgramsReadTheExports)
{
    // Delimited text with column titles, read by Python's csv module.
    IE_Settings text(kKinds, false);
    text.SetFieldDelimiter(",");
    text.SetRecordDelimiter("\n");
    text.SetPlatform(kIE_PlatformLF);
    text.SetFirstLineIsNames(true);
    ASSERT_TRUE(Export(text, kIE_Text, "c.csv"));
    std::string out;
    ASSERT_EQ(ietest::RunProgram({"/usr/bin/python3", "-c",
                                  "import csv,sys\n"
                                  "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                                  "print(len(rows), rows[0], repr(rows[1][0]), rows[1][2])",
                                  Path("c.csv")},
                                 &out, fDir),
              0);
    // The default list leaves the BLOB and the picture out.
    EXPECT_EQ(out, "3 ['Alpha', 'Notes', 'Amount', 'Day', 'Hour', 'Paid', 'Count'] ' two  spaces ' 3.25\n");

    // dBASE read by dbfread.
    IE_Settings dbf(kKinds, false);
    ASSERT_TRUE(Export(dbf, kIE_DBF, "d.dbf"));
    ASSERT_EQ(
        ietest::RunProgram({"/usr/bin/python3", "-c",
                            "import dbfread,sys\n"
                            "t=dbfread.DBF(sys.argv[1],encoding='utf-8')\n"
                            "r=list(t)\n"
                            "print(len(r), t.field_names[0], r[0]['Paid'], r[0]['Count'], r[0]['Day'], r[1]['Alpha'])",
                            Path("d.dbf")},
                           &out, fDir),
        0);
    EXPECT_EQ(out, "2 Alpha True -42 2026-12-17 Zo\xC4\x8D\n");

    // XML with an inside DTD and one beside it, both valid for xmllint.
    IE_Settings inside(kKinds, false);
    inside.SetDTD(IE_Settings::kDTD_Inside, VString());
    ASSERT_TRUE(Export(inside, kIE_XML, "in.xml"));
    EXPECT_EQ(ietest::RunProgram({"/usr/bin/xmllint", "--valid", "--noout", Path("in.xml")}, nullptr, fDir), 0);
    IE_Settings outside(kKinds, false);
    outside.SetDTD(IE_Settings::kDTD_Outside, VString());
    ASSERT_TRUE(Export(outside, kIE_XML, "out.xml"));
    EXPECT_TRUE(std::filesystem::exists(Path("out.dtd")));
    EXPECT_EQ(ietest::RunProgram({"/usr/bin/xmllint", "--noout", "--dtdvalid", Path("out.dtd"), Path("out.xml")},
                                 nullptr, fDir),
              0);

    // UTF-16 little-endian text with its mark, decoded by iconv.
    IE_Settings wide(kKinds, false);
    wide.SetEncoding(VString("UTF-16LE"));
    wide.SetWithBOM(true);
    ASSERT_TRUE(Export(wide, kIE_Text, "w.txt"));
    const std::string bytes = Read(Path("w.txt"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    ASSERT_EQ(ietest::RunProgram({"/usr/bin/iconv", "-f", "UTF-16", "-t", "UTF-8", Path("w.txt")}, &out, fDir), 0);
    // The text holding the delimiter (a tab) is quoted.
    EXPECT_EQ(out.substr(0, 16), " two  spaces \t\"a");
    // And it reads back through its mark.
    DeleteAll();
    IE_Settings back(kKinds, true);
    ASSERT_TRUE(Import(back, kIE_Text, "w.txt"));
    EXPECT_EQ(ReadRows().at(1).at(0).fText.ToStdString(), "Zo\xC4\x8D");
}

TEST_F(FieldKindsTest, FilesOfOtherProgramsImport)
{
    // A dBASE table made by Python's dbf package.
    ASSERT_EQ(
        ietest::RunProgram({"/usr/bin/python3", "-c",
                            "import dbf,sys\n"
                            "t=dbf.Table(sys.argv[1],'ALPHA C(20); NOTES C(40); AMOUNT N(10,2); DAY D; HOUR C(8); "
                            "PAID L; COUNT N(10,0)',codepage='utf8')\n"
                            "t.open(dbf.READ_WRITE)\n"
                            "t.append(('Made by dbf','x',12.5,dbf.Date(2020,2,29),'01:02:03',True,99))\n"
                            "t.append(('Second','y',-1,dbf.Date(2021,3,1),'00:00:10',False,-5))\n"
                            "t.close()",
                            Path("made.dbf")},
                           nullptr, fDir),
        0);
    DeleteAll();
    IE_Settings dbf(kKinds, true);
    ASSERT_TRUE(Import(dbf, 255, "made.dbf"));
    EXPECT_EQ(dbf.GetFormat(), kIE_DBF);
    auto rows = ReadRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].fText.ToStdString(), "Made by dbf");
    EXPECT_DOUBLE_EQ(rows[0][2].fReal, 12.5);
    EXPECT_EQ(rows[0][3].fDate.year, 2020);
    EXPECT_EQ(rows[0][3].fDate.day, 29);
    EXPECT_TRUE(rows[0][5].fBool);
    EXPECT_EQ(rows[1][6].fInteger, -5);

    // An XML result document: only its ROW children are records; field
    // elements are taken in order, whatever their names.
    {
        std::ofstream xml(Path("result.xml"), std::ios::binary);
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE FMPDSORESULT SYSTEM \"http://127.0.0.1:9/never.dtd\">\n"
               "<FMPDSORESULT><ERRORCODE>0</ERRORCODE>"
               "<ROW><A>First</A><B>n</B><C>2.5</C><D>2001-02-03</D><E>00:01:00</E><F>true</F><G>3</G></ROW>"
               "<ROW><A>Second</A><B>m</B><C>1</C></ROW>"
               "</FMPDSORESULT>\n";
    }
    DeleteAll();
    IE_Settings xml(kKinds, true);
    ASSERT_TRUE(Import(xml, 255, "result.xml"));
    rows = ReadRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].fText.ToStdString(), "First");
    EXPECT_DOUBLE_EQ(rows[0][2].fReal, 2.5);
    EXPECT_EQ(rows[0][3].fDate.month, 2);
    EXPECT_EQ(rows[0][4].fSeconds, 60);
    EXPECT_TRUE(rows[0][5].fBool);
    EXPECT_EQ(rows[1][0].fText.ToStdString(), "Second");

    // An external entity is never read: the document parses without it.
    {
        std::ofstream secret(Path("secret.txt"));
        secret << "SECRET";
        std::ofstream evil(Path("evil.xml"), std::ios::binary);
        evil << "<?xml version=\"1.0\"?>\n<!DOCTYPE Root [<!ENTITY e SYSTEM \"file://" << Path("secret.txt")
             << "\">]>\n<Root><Kinds><Alpha>&e;</Alpha></Kinds></Root>\n";
    }
    DeleteAll();
    IE_Settings entity(kKinds, true);
    (void)Import(entity, kIE_XML, "evil.xml");
    for (const auto& row : ReadRows())
        EXPECT_EQ(row[0].fText.ToStdString().find("SECRET"), std::string::npos);
    ovak::VErrorContext::Current().Clear();
}

// An XML import reads the document as it is when the import runs: a file
// rewritten after it was recognised is read afresh, and a second run of the
// same engine reads every record again.
TEST_F(FieldKindsTest, XMLImportReadsTheFileAsItIsAtTheRun)
{
    const auto write = [this](const std::string& inFirst, const std::string& inSecond) {
        std::ofstream xml(Path("again.xml"), std::ios::binary | std::ios::trunc);
        xml << "<?xml version=\"1.0\"?>\n<Root><Kinds><Alpha>" << inFirst << "</Alpha></Kinds><Kinds><Alpha>"
            << inSecond << "</Alpha><Text/></Kinds></Root>\n";
    };
    write("old one", "old two");
    DeleteAll();
    IE_Settings in(kKinds, true);
    in.SetFilePath(VString(Path("again.xml").c_str()));
    IE* engine = in.NewIEForFormat(kIE_XML, &fHarness->Context());
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->ReadHeader(), kIE_OK);
    (void)engine->BuildCurrentRecord();
    in.ImportFieldsFromDefaults(ovak::GetCritHandle(kKinds));
    write("rewritten first", "rewritten second");
    ASSERT_TRUE(engine->DoImport());
    auto rows = ReadRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].fText.ToStdString(), "rewritten first");
    EXPECT_EQ(rows[1][0].fText.ToStdString(), "rewritten second");

    DeleteAll();
    ASSERT_TRUE(engine->DoImport());
    rows = ReadRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0].fText.ToStdString(), "rewritten second");
}

// With validation an XML import checks the document against its DTD: its
// own local one, or the alternate DTD in its place; a document that does
// not follow it imports nothing (language error 9933), a DTD on the network
// is never fetched, and without validation the same document imports.
TEST_F(FieldKindsTest, XMLImportsAreValidatedAgainstTheirDTD)
{
    IE_Settings outside(kKinds, false);
    outside.SetDTD(IE_Settings::kDTD_Outside, VString());
    ASSERT_TRUE(Export(outside, kIE_XML, "v.xml"));
    const std::string valid = Read(Path("v.xml"));
    ASSERT_NE(valid.find("SYSTEM \"v.dtd\""), std::string::npos);
    const auto withDoctype = [&](const std::string& inSystemId, const std::string& inExtra) {
        std::string doc = valid;
        const size_t from = doc.find("SYSTEM \"v.dtd\"");
        doc.replace(from, 14, "SYSTEM \"" + inSystemId + "\"");
        // After a record's last field, where an unchecked document's extra
        // child is ignored (before it, it would feed its value to the wrong
        // field, which refuses a value of another kind).
        if (!inExtra.empty())
            doc.insert(doc.find("</Kinds>"), inExtra);
        return doc;
    };
    const struct {
        const char* fName;
        std::string fDocument;
        const char* fAlternate;
        bool fValid;
    } kCases[] = {
        {"own DTD", valid, "", true},
        {"an element the DTD lacks", withDoctype("v.dtd", "<Extra>x</Extra>"), "", false},
        {"a missing DTD", withDoctype("gone.dtd", ""), "", false},
        {"the alternate DTD for a missing one", withDoctype("gone.dtd", ""), "v.dtd", true},
        {"a network DTD", withDoctype("http://127.0.0.1:9/v.dtd", ""), "", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fName);
        std::ofstream(Path("check.xml"), std::ios::binary) << c.fDocument;
        // xmllint (never going to the network) judges the document alike.
        if (*c.fAlternate == 0) {
            EXPECT_EQ(ietest::RunProgram({"/usr/bin/xmllint", "--nonet", "--valid", "--noout", Path("check.xml")},
                                         nullptr, fDir) == 0,
                      c.fValid);
        }
        for (bool validate : {true, false}) {
            SCOPED_TRACE(validate);
            DeleteAll();
            ovak::VErrorContext::Current().Clear();
            IE_Settings in(kKinds, true);
            in.SetValidateXML(validate);
            if (*c.fAlternate != 0)
                in.SetAlternateDTD(VString(Path(c.fAlternate).c_str()));
            const bool imported = Import(in, kIE_XML, "check.xml");
            const bool expected = c.fValid || !validate;
            EXPECT_EQ(imported, expected);
            EXPECT_EQ(ReadRows().size(), expected ? 2u : 0u);
            if (!expected) {
                const ovak::VErrorContext& errors = ovak::VErrorContext::Current();
                bool raised = false;
                for (size_t i = 1; i <= errors.GetCount(); ++i)
                    raised = raised || int32_t(uint32_t(errors.GetNth(i)->GetError() & 0xFFFFFFFF)) == 9933;
                EXPECT_TRUE(raised);
            }
        }
    }
    ovak::VErrorContext::Current().Clear();
}

// The DOS set of DIF and dBASE files and UTF-7 with its mark: written in
// the set named, read by iconv, and read back by a detected import, which
// names the set it found.
TEST_F(FieldKindsTest, DOSAndUTF7Files)
{
    DeleteAll();
    Row row = kRows[1];
    row.fAlpha = "Caf\xC3\xA9 \xC3\xBC";   // both in the DOS set
    AddRow(row);
    Table(kKinds)->AllRecords(0);
    std::string out;

    IE_Settings dif(kKinds, false);
    dif.SetEncoding(VString("IBM437"));
    ASSERT_TRUE(Export(dif, kIE_DIF, "dos.dif"));
    EXPECT_NE(Read(Path("dos.dif")).find("Caf\x82 \x81"), std::string::npos);
    ASSERT_EQ(ietest::RunProgram({"/usr/bin/iconv", "-f", "IBM437", "-t", "UTF-8", Path("dos.dif")}, &out, fDir), 0);
    EXPECT_NE(out.find("Caf\xC3\xA9 \xC3\xBC"), std::string::npos);

    IE_Settings seven(kKinds, false);
    seven.SetEncoding(VString("UTF-7"));
    seven.SetWithBOM(true);
    ASSERT_TRUE(Export(seven, kIE_Text, "seven.txt"));
    EXPECT_EQ(Read(Path("seven.txt")).substr(0, 5), "+/v8-");
    ASSERT_EQ(ietest::RunProgram({"/usr/bin/iconv", "-f", "UTF-7", "-t", "UTF-8", Path("seven.txt")}, &out, fDir), 0);
    // iconv gives the mark back as a zero-width no-break space.
    EXPECT_EQ(out.substr(0, 12), "\xEF\xBB\xBF"
                                 "Caf\xC3\xA9 \xC3\xBC\t");

    for (const char* file : {"dos.dif", "seven.txt"}) {
        SCOPED_TRACE(file);
        DeleteAll();
        IE_Settings in(kKinds, true);
        ASSERT_TRUE(Import(in, 255, file));
        EXPECT_EQ(in.GetEncoding().ToStdString(), std::string(file) == "dos.dif" ? "IBM437" : "UTF-7");
        const auto rows = ReadRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].fText.ToStdString(), "Caf\xC3\xA9 \xC3\xBC");
    }

    // The forms of the UTF-7 mark: alone it is skipped; where its last byte
    // also carries the first character the file is decoded from its start,
    // the converter dropping the mark.
    const struct {
        const char* fBytes;
        const char* fFirst;   // the first value read, in UTF-8
    } kMarks[] = {
        {"+/v8-Zo+AQ0-\tx\r", "Zo\xC4\x8D"},
        {"+/v8\tx\r", ""},
        {"+/v8AYQ-\tx\r", "a"},
    };
    for (const auto& m : kMarks) {
        SCOPED_TRACE(m.fBytes);
        std::ofstream(Path("mark.txt"), std::ios::binary) << m.fBytes;
        DeleteAll();
        IE_Settings in(kKinds, true);
        ASSERT_TRUE(Import(in, 255, "mark.txt"));
        EXPECT_EQ(in.GetEncoding().ToStdString(), "UTF-7");
        const auto rows = ReadRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].fText.ToStdString(), m.fFirst);
    }
}

// XML writes pictures in Base64: a JPEG as PNG with the option on (the
// default), as it is with it off; the PNG reads back as a PNG picture.
TEST_F(FieldKindsTest, XMLPicturesAreWrittenAsPNG)
{
    DeleteAll();
    Row row = kRows[0];
    row.fPhoto = "image/jpeg";
    AddRow(row);
    Table(kKinds)->AllRecords(0);
    const auto photoElement = [&](const std::string& inFile) {
        const std::string text = Read(Path(inFile));
        const size_t from = text.find("<Photo>");
        const size_t to = text.find("</Photo>");
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                    : text.substr(from + 7, to - from - 7);
    };
    IE_Settings png(kKinds, false);
    ASSERT_TRUE(Export(png, kIE_XML, "png.xml", true));
    EXPECT_EQ(photoElement("png.xml").substr(0, 11), "iVBORw0KGgo");   // the PNG signature
    IE_Settings asItIs(kKinds, false);
    asItIs.SetBinaryEncodings(true, false);
    ASSERT_TRUE(Export(asItIs, kIE_XML, "jpeg.xml", true));
    EXPECT_EQ(photoElement("jpeg.xml").substr(0, 4), "/9j/");   // FF D8 FF

    DeleteAll();
    IE_Settings in(kKinds, true);
    ASSERT_TRUE(Import(in, kIE_XML, "png.xml"));
    const auto rows = ReadRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][8].fText.ToStdString(), "image/png");
    EXPECT_EQ(rows[0][8].fBytes.substr(0, 4), "\x89PNG");
}

TEST_F(FieldKindsTest, XMLNamesAreMadeValid)
{
    IE_Settings settings(kKinds, false);
    XML_IE engine(&settings, &fHarness->Context());
    const struct {
        const char* fIn;
        const char* fOut;
    } kCases[] = {{"First Name", "First_Name"}, {"1st", "_1st"}, {"xmlThing", "_xmlThing"}, {"a<b", "Field_4"}};
    for (const auto& c : kCases) {
        VString name(c.fIn);
        engine.CleanXMLName(name, 4, "Field_");
        EXPECT_EQ(name.ToStdString(), c.fOut);
    }
}

}   // namespace

// Dates of a delimited text file: ISO 8601, with a time of day or not, is
// read as the day it names; a text that names no real day refuses the whole
// import, naming the record and the field, and stores nothing.
TEST_F(FieldKindsTest, TextImportReadsDatesRightOrRefusesThem)
{
    const struct {
        const char* fText;
        int16_t fYear, fMonth, fDay;
    } kRead[] = {
        {"2024-01-02", 2024, 1, 2}, {"2024-12-31T23:59:59", 2024, 12, 31}, {"2024-02-29", 2024, 2, 29}, {"", 0, 0, 0}};
    for (const auto& c : kRead) {
        SCOPED_TRACE(c.fText);
        DeleteAll();
        {
            std::ofstream file(Path("dates.txt"), std::ios::binary);
            file << "first\tx\t1\t" << c.fText << "\r";
        }
        IE_Settings settings(kKinds, true);
        ASSERT_TRUE(Import(settings, kIE_Text, "dates.txt"));
        auto rows = ReadRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][3].fDate.year, c.fYear);
        EXPECT_EQ(rows[0][3].fDate.month, c.fMonth);
        EXPECT_EQ(rows[0][3].fDate.day, c.fDay);
    }
    for (const char* bad : {"2024-99-99", "13/45/2024", "2023-02-29", "99/99/99"}) {
        SCOPED_TRACE(bad);
        DeleteAll();
        {
            std::ofstream file(Path("dates.txt"), std::ios::binary);
            file << "first\tx\t1\t2024-01-02\rsecond\ty\t2\t" << bad << "\rthird\tz\t3\t2024-01-03\r";
        }
        auto& errors = ovak::VErrorContext::Current();
        const size_t depth = errors.GetDepth();
        IE_Settings settings(kKinds, true);
        EXPECT_FALSE(Import(settings, kIE_Text, "dates.txt"));
        EXPECT_TRUE(ReadRows().empty());
        std::string text;
        for (size_t i = depth + 1; i <= errors.GetCount(); ++i) {
            VString one;
            errors.GetNth(i)->GetErrorDescription(one);
            text += one.ToStdString() + "\n";
        }
        EXPECT_NE(text.find("record 2, field Day"), std::string::npos) << text;
        EXPECT_NE(text.find(bad), std::string::npos) << text;
        errors.Clear();
    }
}
