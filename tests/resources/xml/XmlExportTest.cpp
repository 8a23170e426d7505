// XML export and import of every record of a table store: a round trip that
// keeps stamps, byte order, names and bookkeeping records; folder names and
// groups; side files that are missing or extra are reported, nothing lost.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/VFolder.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

namespace fs = std::filesystem;
constexpr uint32_t kForm = Code("FORM");

class XmlTest : public ResTest {
protected:
    CPseudoResDB8Z* NewStore(const std::string& inName)
    {
        auto* store = new CPseudoResDB8Z(File(inName).Get(), false, &fManager, nullptr, false);
        if (!store->Create(0, 0, true, false)) {
            delete store;
            return nullptr;
        }
        return store;
    }
    std::string Read(const std::string& inName) const
    {
        std::ifstream in(Path(inName), std::ios::binary);
        std::stringstream s;
        // A file that cannot be opened gives an empty string here, not an error.
        s << in.rdbuf();
        return s.str();
    }
    VFolder Folder(const std::string& inName) const
    {
        return VFolder(VFilePath(VString((Path(inName) + "/").c_str())));
    }
    CPseudoResManager fManager;
};

TEST(ResXmlNames, TypeFolderNamesAndTypeAttributes)
{
    struct Case {
        uint32_t fType;
        const char* fName;
    };
    // The hex part has the bytes of the code in reverse order: "FORM" is 0x464F524D and is written
    // 0x4d524f46. The readable prefix is left out when a character does not suit it, here the
    // space in "ab c", the zero bytes and 0x80.
    const Case cases[] = {{Code("FORM"), "FORM_0x4d524f46"}, {0, "0x00000000"}, {Code("a!#9"), "a!#9_0x39232161"},
                          {Code("ab c"), "0x63206261"}, {0x80414243, "0x43424180"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(resdetail::TypeFolderName(c.fType), c.fName);
        // Starts at 1, which is the type of no case, so a parse that leaves it untouched is
        // caught, for type 0 too.
        uint32_t back = 1;
        ASSERT_TRUE(resdetail::ParseTypeAttribute(c.fName, back));
        EXPECT_EQ(back, c.fType);
    }
    // Refused in turn: an empty text, a name without its number, digits that are not hexadecimal,
    // a number one digit short of eight, and text after the number.
    uint32_t type = 0;
    for (const char* bad : {"", "FORM", "0xZZ", "FORM_0x4d524f4", "0x4d524f46zz"})
        EXPECT_FALSE(resdetail::ParseTypeAttribute(bad, type)) << bad;
}

TEST_F(XmlTest, ExportThenImportGivesTheSameRecords)
{
    CPseudoResDB8Z* source = NewStore("a.8zr");
    ASSERT_NE(source, nullptr);
    // The records cover a name with characters that XML must escape, empty data, a negative ID,
    // and a type and data made of unprintable bytes.
    VResourceInfo tricky(VString("<a & \"b\">"), VTime::Now());
    ASSERT_EQ(source->AddResData("form-bytes", 10, kForm, 3, &tricky, nullptr, true), 0);
    ASSERT_EQ(source->AddResData("", 0, kForm, -2, nullptr, nullptr, true), 0);
    ASSERT_EQ(source->AddResData("\x01\x02", 2, 0x00000102, 7, nullptr, nullptr, true), 0);
    ASSERT_EQ(source->RemoveResource(kForm, 99) , kPseudoRes_NotFound);
    // A writable opening writes the markers record (1, 1); closing writes
    // the deletions log record (0, 0), which a read-only opening leaves.
    source->Close(true);
    source = new CPseudoResDB8Z(File("a.8zr").Get(), false, &fManager, nullptr, false);
    ASSERT_EQ(source->Init(false, false, false), 0);
    source->Close(true);
    source = new CPseudoResDB8Z(File("a.8zr").Get(), true, &fManager, nullptr, false);
    ASSERT_EQ(source->Init(false, false, false), 0);
    ASSERT_TRUE(source->Export(Folder("export")));

    std::string xml = Read("export/AllResources.xml");
    // rfind from position 0 can match only at the very start, so this tests the beginning of the
    // file, CRLF line ends included.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<database>\r\n", 0), 0u);
    EXPECT_NE(xml.find("<ressource type=\"FORM_0x4d524f46\" id=\"-2\" "), std::string::npos);
    EXPECT_NE(xml.find("name=\"&lt;a &amp; &quot;b&quot;&gt;\""), std::string::npos);
    // Type 0x00000102 with its bytes reversed, and no prefix because none of them is printable.
    EXPECT_NE(xml.find("<ressource type=\"0x02010000\" id=\"7\" "), std::string::npos);
    // ID 3 was added before ID -2, so the entries follow the signed ID and not the order of
    // addition.
    EXPECT_LT(xml.find("id=\"-2\""), xml.find("id=\"3\""));
    EXPECT_TRUE(Exists("export/FORM_0x4d524f46/3.blob"));
    EXPECT_EQ(Read("export/FORM_0x4d524f46/3.blob"), "form-bytes");
    EXPECT_TRUE(Exists("export/0x00000000/0.blob"));   // the deletions log record
    EXPECT_TRUE(Exists("export/0x01000000/1.blob"));   // the markers record

    CPseudoResDB8Z* target = NewStore("b.8zr");
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->Import(File("export/AllResources.xml").Get()));
    EXPECT_EQ(target->GetLastImportReport().fImported, source->CountRes());
    EXPECT_TRUE(target->GetLastImportReport().fMissingSideFiles.empty());
    EXPECT_EQ(target->CountRes(), source->CountRes());
    // Changes after the import get stamps above every imported one.
    EXPECT_GE(target->GetDatabaseStamp(), source->GetDatabaseStamp());
    uint32_t next = 0;
    // Added only to see which stamp it gets, after the counts were compared, and removed again
    // below.
    ASSERT_EQ(target->AddResData("n", 1, Code("NEXT"), 1, nullptr, &next, true), 0);
    // If a new change reused the stamp of an imported record, a search for resources newer than
    // that stamp would miss it.
    EXPECT_GT(next, source->GetDatabaseStamp());
    ASSERT_EQ(target->RemoveResource(Code("NEXT"), 1), 0);
    // The pair (1, 1) is the markers record, which goes through export and import like a resource.
    for (auto [type, id] : std::vector<std::pair<uint32_t, int32_t>>{{kForm, 3}, {kForm, -2}, {0x102, 7}, {1, 1}}) {
        SCOPED_TRACE(id);
        // HandleText turns a null handle into "<null>", so a resource absent on one side shows up
        // as a difference.
        EXPECT_EQ(HandleText(target->GetRes(type, id, nullptr)), HandleText(source->GetRes(type, id, nullptr)));
        uint32_t a = 0, b = 0;
        EXPECT_EQ(target->GetResStamp(type, id, a), 0);
        EXPECT_EQ(source->GetResStamp(type, id, b), 0);
        EXPECT_EQ(a, b);
        VString nameA, nameB;
        EXPECT_EQ(target->GetResName(type, id, nameA), 0);
        EXPECT_EQ(source->GetResName(type, id, nameB), 0);
        EXPECT_EQ(nameA.ToStdString(), nameB.ToStdString());
        // Tells a name that was never given from an empty one, which the text comparison above may
        // not. IDs -2 and 7 were added without a name.
        EXPECT_EQ(nameA.IsNull(), nameB.IsNull());
        VTime timeA, timeB;
        EXPECT_TRUE(target->GetResModificationTime(type, id, timeA));
        EXPECT_TRUE(source->GetResModificationTime(type, id, timeB));
        EXPECT_EQ(timeA.GetStamp(), timeB.GetStamp());
    }
    // An export into an existing folder starts from an empty folder.
    ASSERT_TRUE(fs::create_directories(Path("export/stale")));
    ASSERT_TRUE(source->Export(Folder("export")));
    EXPECT_FALSE(Exists("export/stale"));
    target->Close(true);
    source->Close(true);
}

TEST_F(XmlTest, LargeTypesGoInGroupsOfAThousand)
{
    CPseudoResDB8Z* store = NewStore("big.8zr");
    ASSERT_NE(store, nullptr);
    // Closed so that the engine can open the same base directly; Create has already made the
    // "Resources" table.
    store->Close(true);
    {
        // The records go in through the engine in one transaction.
        VError err = VE_OK;
        VString path(Path("big.8zr").c_str());
        VRefPtr<CDB8ZBase> base = AdoptRef(CDB8ZManager::Get()->OpenBase(path, 0, true, err));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->OpenDataFile(CPseudoResDB8Z::DataPathOf(path), true), VE_OK);
        VRefPtr<CDB8ZTable> table = AdoptRef(base->RetainTableByName(VString("Resources")));
        VRefPtr<CDB8ZBaseContext> context = AdoptRef(base->NewContext());
        ASSERT_EQ(context->StartTransaction(), VE_OK);
        for (int32_t id = 1; id <= 1001; ++id) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(table->NewRecord(context.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kResField_Type, VLong(int32_t(kForm))), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kResField_ID, VLong(id)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kResField_Data, VBlobWithPtr("x", 1)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
        ASSERT_EQ(context->CommitTransaction(), VE_OK);
        // What was taken from the base is released before the base is closed; the records already
        // went with each pass of the loop.
        context = nullptr;
        table = nullptr;
        base->Close();
    }
    store = new CPseudoResDB8Z(File("big.8zr").Get(), true, &fManager, nullptr, false);
    ASSERT_EQ(store->Init(false, false, false), 0);
    ASSERT_TRUE(store->Export(Folder("export")));
    // The group number is the ID divided by 1000, rounded down: 999 goes to Group0, 1000 and 1001
    // to Group1. A type with few resources, as in the other tests here, has its files directly in
    // the type folder.
    EXPECT_TRUE(Exists("export/FORM_0x4d524f46/Group0/1.blob"));
    EXPECT_TRUE(Exists("export/FORM_0x4d524f46/Group0/999.blob"));
    EXPECT_TRUE(Exists("export/FORM_0x4d524f46/Group1/1000.blob"));
    EXPECT_TRUE(Exists("export/FORM_0x4d524f46/Group1/1001.blob"));
    EXPECT_FALSE(Exists("export/FORM_0x4d524f46/1.blob"));
    store->Close(true);
}

TEST_F(XmlTest, MissingAndExtraSideFilesAreReportedAndNothingIsLost)
{
    CPseudoResDB8Z* source = NewStore("a.8zr");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->AddResData("one", 3, kForm, 1, nullptr, nullptr, true), 0);
    ASSERT_EQ(source->AddResData("two", 3, kForm, 2, nullptr, nullptr, true), 0);
    ASSERT_TRUE(source->Export(Folder("export")));
    source->Close(true);
    // Resource 2 stays in the XML but loses its data file, while file 5, written next, has no
    // entry in the XML.
    fs::remove(Path("export/FORM_0x4d524f46/2.blob"));
    {
        // The enclosing block closes the stream, so the text is on disk before the import looks at
        // the folder.
        std::ofstream extra(Path("export/FORM_0x4d524f46/5.blob"));
        extra << "orphan";
    }

    CPseudoResDB8Z* target = NewStore("b.8zr");
    ASSERT_NE(target, nullptr);
    // Cleared so that the error codes looked for below can only come from what follows.
    VErrorContext::Current().Clear();
    EXPECT_TRUE(target->Import(File("export/AllResources.xml").Get()));
    const resdetail::ImportReport& report = target->GetLastImportReport();
    // Record 2 is counted although its side file is missing. The import still returns true, so a
    // caller learns of such files from the report and the error context.
    EXPECT_EQ(report.fImported, 2);
    // The paths are relative to the export folder.
    EXPECT_EQ(report.fMissingSideFiles, (std::vector<std::string>{"FORM_0x4d524f46/2.blob"}));
    EXPECT_EQ(report.fExtraSideFiles, (std::vector<std::string>{"FORM_0x4d524f46/5.blob"}));
    EXPECT_TRUE(VErrorContext::Current().Contains(resdetail::kResErr_MissingSideFile));
    EXPECT_TRUE(VErrorContext::Current().Contains(resdetail::kResErr_ExtraSideFile));
    // The record without its side file is there, without data; the extra
    // file is left alone.
    EXPECT_EQ(HandleText(target->GetRes(kForm, 1, nullptr)), "one");
    int16_t err = 0;
    EXPECT_EQ(target->GetRes(kForm, 2, &err), nullptr);
    // NoData and not NotFound: the record exists and FindID sees it, only its content is absent.
    EXPECT_EQ(err, kPseudoRes_NoData);
    EXPECT_TRUE(target->FindID(kForm, 2));
    EXPECT_FALSE(target->FindID(kForm, 5));
    EXPECT_TRUE(Exists("export/FORM_0x4d524f46/5.blob"));

    // A file that is not XML, and no file, are refused.
    {
        std::ofstream broken(Path("export/AllResources.xml"));
        // The text stops in the middle of a tag, so it cannot be parsed as XML.
        broken << "<database><ressource type=";
    }
    EXPECT_FALSE(target->Import(File("export/AllResources.xml").Get()));
    EXPECT_FALSE(target->Import(File("nowhere.xml").Get()));
    EXPECT_FALSE(target->Import(nullptr));
    // The three refused imports left the number of records as it was.
    EXPECT_EQ(target->CountRes(kForm), 2);
    target->Close(true);
}

}  // namespace
}  // namespace ovak::restest
