// The model of a structure of the older resource format, written by the
// test resource by resource: numbering of subtables after the main tables,
// names, visibility, the trash of the group list, sort-order dialects, one
// UUID per object and the parameters completed for the converted base.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "conversion/legacy/detail/VDatabaseConverter2004.h"
#include "methods/VCommentManager.h"
#include "platform/core/VFile.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VBlob.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResContainer.h"

using namespace ovak;

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the resources in a map by type and ID, so a test can add, replace or leave out single ones
// before the model loads.
class ModelStore : public CPseudoResContainer {
public:
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        // The blob is emptied first, so a longer resource read into it earlier leaves no bytes
        // behind the new ones.
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, Bytes> fRes;
};

// Writes two bytes in this machine's order. Nothing grows or checks the vector, so it must already
// reach inAt + 2.
void Word(Bytes& ioBytes, size_t inAt, int16_t inValue) { std::memcpy(&ioBytes[inAt], &inValue, 2); }

// Stores a length byte followed by the characters, without an end mark. In a field entry the type
// follows at byte 32, so a name may have at most 31 characters there.
void Name(Bytes& ioBytes, size_t inAt, const std::string& inName)
{
    ioBytes[inAt] = uint8_t(inName.size());
    std::memcpy(&ioBytes[inAt + 1], inName.data(), inName.size());
}

struct LegacyField {
    std::string fName;
    uint8_t fType = 0;
    int16_t fSubtableID = 0;   // for a subtable field: its record; otherwise the flag word
    uint8_t fHidden = 0;       // byte 50
    int16_t fRelatedTable = 0, fRelatedField = 0;
    int16_t fLength = 0;   // alpha
};

// Builds a table record: 30 bytes of header, then 66 bytes for each field, with the field count in
// the first word. The words inFirst and inSecond come back at bytes 16 and 20 of AdjustParam's
// entries.
Bytes TableRecord(const std::vector<LegacyField>& inFields, int16_t inFirst, int16_t inSecond)
{
    Bytes b(30 + 66 * inFields.size(), 0);
    Word(b, 0, int16_t(inFields.size()));
    Word(b, 2, inFirst);
    Word(b, 4, inSecond);
    for (size_t k = 0; k < inFields.size(); ++k) {
        const size_t r = 30 + 66 * k;
        Name(b, r, inFields[k].fName);
        b[r + 32] = inFields[k].fType;
        Word(b, r + 48, inFields[k].fSubtableID);
        b[r + 50] = inFields[k].fHidden;
        Word(b, r + 40, inFields[k].fRelatedTable);
        Word(b, r + 42, inFields[k].fRelatedField);
        Word(b, r + 34, inFields[k].fLength);
    }
    return b;
}

// Invoice (fields Code, Lines-a (subtable 20), Notes (subtable 21, hidden)),
// Customer (hidden, trashed), a table whose record is cut short.
class LegacyStructureModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table entries are indexed from 1, so entry 3 starts at 64 + 14 * 3 = 106 and ends at
        // 120. That takes room for four entries although there are three tables.
        Bytes params(64 + 14 * 4, 0);
        Word(params, 0, 3);
        Word(params, 10, 4444);
        // The first word of a table's entry is the ID of its "FI8Z" record. Table number and
        // record ID are therefore different things: table 2 has record 11.
        Word(params, 64 + 14 * 1, 10);
        Word(params, 64 + 14 * 2, 11);
        params[64 + 14 * 2 + 12] = 1;   // invisible
        Word(params, 64 + 14 * 3, 12);
        fStore.fRes[{FourCC("PR8Z"), 0}] = params;
        // Names take 32 bytes each and are indexed from 0, unlike the entries of the parameters,
        // so the name of table 2 starts at byte 32.
        Bytes names(32 * 3, 0);
        Name(names, 0, "Invoice");
        Name(names, 32, "Customer");
        Name(names, 64, "Cut");
        fStore.fRes[{FourCC("WN8Z"), 0}] = names;
        // Code relates to Customer's Code; Qty (a longint) to Customer's Name
        // (an alpha), which makes no relation.
        fStore.fRes[{FourCC("FI8Z"), 10}] = TableRecord({{"Code", 0, int16_t(0x0C04), 0, 2, 1, 10},
                                                         {"Lines-a", 7, 20, 0},
                                                         {"Notes", 7, 21, 1},
                                                         {"Qty", 9, 0, 0, 2, 2}},
                                                        5, -2);
        fStore.fRes[{FourCC("FI8Z"), 11}] =
            TableRecord({{"Code", 0, int16_t(0xCC00), 0, 0, 0, 10}, {"Name", 0, 0, 0, 0, 0, 30}}, 6, 7);
        Bytes cut = TableRecord({{"A"}, {"B"}}, 0, 0);
        // The first word still claims two fields, which need 30 + 66 * 2 = 162 bytes, while only
        // 152 remain. The model must notice this from the size and treat table 3 as empty.
        cut.resize(cut.size() - 10);
        fStore.fRes[{FourCC("FI8Z"), 12}] = cut;
        // The records of subtables have the layout of the main tables' records, but no entry in
        // the parameters names them. They are reached through the word at byte 48 of the parent's
        // field.
        fStore.fRes[{FourCC("FI8Z"), 20}] = TableRecord({{"Item"}, {"Code"}}, 8, 9);
        fStore.fRes[{FourCC("FI8Z"), 21}] = TableRecord({{"Text"}}, 1, 1);
    }
    ModelStore fStore;
};

std::string Text(const VString& inText) { return inText.ToStdString(); }

}   // namespace

// Table 3 has no usable record but keeps its number, so the subtables start at 4, after the three
// tables the parameters count.
TEST_F(LegacyStructureModel, SubtablesAreNumberedAfterTheMainTablesAndNamedAfterTheirField)
{
    VDatabaseConverter2004 model;
    ASSERT_TRUE(model.Load(&fStore));
    const VLegacyTableRecord* invoice = model.GetTableRecord(1);
    const VLegacyTableRecord* customer = model.GetTableRecord(2);
    ASSERT_TRUE(invoice != nullptr && customer != nullptr);
    EXPECT_EQ(model.GetTableRecord(3), nullptr) << "a record shorter than its fields is an empty entry";
    const VLegacyTableRecord* lines = model.GetSubtableRecord(invoice, 2);
    const VLegacyTableRecord* notes = model.GetSubtableRecord(invoice, 3);
    ASSERT_TRUE(lines != nullptr && notes != nullptr);
    EXPECT_EQ(model._GetDestinationTableNo(invoice), 1);
    EXPECT_EQ(model._GetDestinationTableNo(lines), 4);
    EXPECT_EQ(model._GetDestinationTableNo(notes), 5);
    std::vector<int32_t> subtables;
    EXPECT_TRUE(model.GetSubTableList(1, subtables));
    EXPECT_EQ(subtables, (std::vector<int32_t>{4, 5}));
    EXPECT_FALSE(model.GetSubTableList(2, subtables));

    VString name;
    EXPECT_TRUE(model.GetTableName(lines, name));
    // The name joins the parent table's name and the field's, and the hyphen becomes an
    // underscore. The relation names below keep the hyphen.
    EXPECT_EQ(Text(name), "Invoice_Lines_a");
    EXPECT_TRUE(model.GetTableName(customer, name));
    EXPECT_EQ(Text(name), "Customer");
    // A failed lookup returns false but still fills the name with a placeholder made from the
    // numbers, so the result of the call before does not remain. A null record counts as table 0.
    EXPECT_FALSE(model.GetTableName(nullptr, name));
    EXPECT_EQ(Text(name), "bad_table_no_0");
    EXPECT_FALSE(model.GetFieldName(customer, 3, name));
    EXPECT_EQ(Text(name), "bad_inFieldNo_name_2_3");
    EXPECT_TRUE(model.GetSubtableKeyName(lines, name));
    EXPECT_EQ(Text(name), "id_added_by_converter");
    EXPECT_FALSE(model.GetSubtableKeyName(invoice, name));
    // The last number goes between the two field names. Both fields are called Code here, so the
    // second name is left out and only its underscore remains.
    EXPECT_TRUE(model.GetRelationName(invoice, 1, customer, 1, 3, name));
    EXPECT_EQ(Text(name), "Code_3_") << "the same names are not repeated";
    EXPECT_TRUE(model.GetRelationName(invoice, 1, customer, 2, 1, name));
    EXPECT_EQ(Text(name), "Code_1_Name");
    EXPECT_TRUE(model.GetSubtableRelationName(invoice, 2, lines, 2, false, name));
    EXPECT_EQ(Text(name), "Lines-a_subtable_2_id_added_by_converter");
    EXPECT_TRUE(model.GetSubtableRelationName(invoice, 2, lines, 2, true, name));
    EXPECT_EQ(Text(name), "id_added_by_converter_subtable_2_Lines-a");

    EXPECT_TRUE(model.IsVisible(invoice));
    // Customer is hidden by byte 12 of its entry in the parameters; Notes, further down, is hidden
    // by byte 50 of the field that holds it.
    EXPECT_FALSE(model.IsVisible(customer));
    EXPECT_TRUE(model.IsVisible(lines));
    EXPECT_FALSE(model.IsVisible(notes));
    EXPECT_FALSE(model.IsVisible(nullptr));

    // One UUID per object; a subtable's field is not its parent's.
    VUUID a, b, c;
    // The same field asked for twice must give the same UUID, since indexes refer to a field by
    // it. Field 1 of the subtable and field 1 of Invoice share a number but are different objects.
    model.CreateFieldUUID(lines, 1, a);
    model.CreateFieldUUID(lines, 1, b);
    model.CreateFieldUUID(invoice, 1, c);
    EXPECT_FALSE(a.IsNullUUID());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    model.CreateTableUUID(invoice, b);
    EXPECT_FALSE(b == c);
}

TEST_F(LegacyStructureModel, TrashSortOrderAndComparisonOption)
{
    struct Case {
        const char* fWhat;
        Bytes fGroups, fSortOrder, fComparison;
        std::vector<int16_t> fTrashed;
        int32_t fDialect;
        bool fOption;
    };
    auto words = [](std::vector<int16_t> inValues) {
        Bytes b(inValues.size() * 2);
        std::memcpy(b.data(), inValues.data(), b.size());
        return b;
    };
    const int32_t on = 1, off = 0;
    // The option is a 32-bit value, so the test takes the four bytes of an int32_t. The five bytes
    // of the case "an odd size" read as false even though the first is 1.
    const Bytes yes(reinterpret_cast<const uint8_t*>(&on), reinterpret_cast<const uint8_t*>(&on) + 4);
    const Bytes no(reinterpret_cast<const uint8_t*>(&off), reinterpret_cast<const uint8_t*>(&off) + 4);
    // In the first list, 24 takes the values 1 and 1, then 1, 11 names record 11, which is table
    // 2, and 99 names nothing. The -1 ends the list, so the 1, 10 behind it does not put Invoice
    // in the trash. Formats 253 and 252 are read, 251 is not. Record 20 gives table 4, the number
    // of the converted subtable.
    const Case cases[] = {
        // a kind 24 item's two values, a reference to table 2, one to an unknown record
        {"a list of format 253",
         words({253, 24, 1, 1, 1, 11, 1, 99, -1, 1, 10}),
         words({0x5350}),
         yes,
         {2},
         3082,
         true},
        {"format 251", words({251, 1, 11, -1}), words({0x4747}), no, {}, 1031, false},
        {"an odd size", Bytes{253, 0, 1}, Bytes{0x47, 0x47, 0}, Bytes{1, 0, 0, 0, 0}, {}, 0, false},
        {"the subtable's record", words({252, 1, 20}), words({0x1234}), yes, {4}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        fStore.fRes[{FourCC("#GRP"), 0}] = c.fGroups;
        fStore.fRes[{FourCC("TRI2"), -3}] = c.fSortOrder;
        fStore.fRes[{FourCC("cmps"), -1}] = c.fComparison;
        VDatabaseConverter2004 model;
        ASSERT_TRUE(model.Load(&fStore));
        EXPECT_EQ(model.GetTrashedTables(), c.fTrashed);
        EXPECT_EQ(model.GetDialect(), c.fDialect);
        EXPECT_EQ(model.GetComparisonOption(), c.fOption);
    }
    ModelStore empty;
    VDatabaseConverter2004 model;
    EXPECT_FALSE(model.Load(&empty)) << "no parameters";
}

TEST_F(LegacyStructureModel, ParametersAreCompletedForTheSubtables)
{
    VDatabaseConverter2004 model;
    ASSERT_TRUE(model.Load(&fStore));
    // The size fits the five entries claimed, but the structure has three main tables. The call
    // must refuse the block and leave its bytes as they were, which the copy proves.
    Bytes wrong(94 + 24 * 5, 0);
    Word(wrong, 2, 5);
    const Bytes before = wrong;
    EXPECT_FALSE(model.AdjustParam(wrong));
    EXPECT_EQ(wrong, before);

    Bytes params(94 + 24 * 3, 0);
    Word(params, 2, 3);
    ASSERT_TRUE(model.AdjustParam(params));
    // Three entries become five: 94 + 24 * 3 = 166 bytes grow to 94 + 24 * 5 = 214, and the count
    // word is raised with them.
    ASSERT_EQ(params.size(), 94u + 24 * 5);
    int16_t count = 0;
    std::memcpy(&count, &params[2], 2);
    EXPECT_EQ(count, 5);
    // Reads a 32-bit value of a table's entry, with tables counted from 1. For table 4 and byte 16
    // it reads at 94 + 24 * 3 + 16 = 182.
    auto value = [&](int inTable, int inAt) {
        int32_t v = 0;
        std::memcpy(&v, &params[94 + 24 * size_t(inTable - 1) + size_t(inAt)], 4);
        return v;
    };
    EXPECT_EQ(value(1, 16), 5);
    // The record holds -2 as a 16-bit word, and the 32-bit value must keep its sign instead of
    // becoming 65534.
    EXPECT_EQ(value(1, 20), -2);
    EXPECT_EQ(value(2, 16), 6);
    EXPECT_EQ(value(3, 16), 0) << "an empty entry leaves its values";
    EXPECT_EQ(value(4, 16), 8);
    EXPECT_EQ(value(5, 20), 1);
}

// A structure definition gives its tables, fields (a subtable's key field
// and the fields after it included) and indexes their UUIDs; relations
// keep new ones.
TEST_F(LegacyStructureModel, UUIDsComeFromAStructureDefinition)
{
    const auto id = [](char inDigit) { return std::string(32, inDigit); };
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("legacy_uuids_" + std::to_string(::getpid()) + ".xml");
    // The stream is a temporary, destroyed at the end of this statement, so the file is complete
    // and closed before the model reads it. The key field and Item have no id, and the index names
    // its field only by UUID.
    std::ofstream(file) << "<base name=\"Old\" uuid=\"" << id('B') << "\">"
                        << "<table name=\"Invoice\" id=\"1\" uuid=\"" << id('1') << "\">"
                        << "<field name=\"Code\" id=\"1\" type=\"10\" uuid=\"" << id('2') << "\"/>"
                        << "<field name=\"Lines\" id=\"2\" type=\"4\" uuid=\"" << id('3') << "\"/></table>"
                        << "<table name=\"Invoice_Lines_a\" id=\"4\" uuid=\"" << id('4') << "\">"
                        << "<field name=\"id_added_by_converter\" type=\"16\" uuid=\"" << id('5') << "\"/>"
                        << "<field name=\"Item\" type=\"10\" uuid=\"" << id('6') << "\"/></table>"
                        << "<index uuid=\"" << id('7') << "\"><field_ref uuid=\"" << id('2') << "\"/></index>"
                        << "<relation uuid=\"" << id('8') << "\">"
                        << "<related_field kind=\"source\"><field_ref uuid=\"" << id('5') << "\"/></related_field>"
                        << "<related_field kind=\"destination\"><field_ref uuid=\"" << id('3')
                        << "\"/></related_field></relation></base>";
    VDatabaseConverter2004 model;
    ASSERT_TRUE(model.Load(&fStore));
    auto file8z = AdoptRef(new VFile(VFilePath(VString(file.c_str()))));
    model.LoadXMLDefinitionFileForUUIDs(file8z.Get());
    // The file is removed before a UUID is asked for, so the model must have read what it needs by
    // now.
    std::filesystem::remove(file);
    const VLegacyTableRecord* invoice = model.GetTableRecord(1);
    const VLegacyTableRecord* lines = model.GetSubtableRecord(invoice, 2);
    ASSERT_NE(lines, nullptr);
    auto text = [](const VUUID& inUUID) {
        VString s;
        inUUID.GetString(s);
        return s.ToStdString();
    };
    EXPECT_EQ(text(model.GetBaseUUID()), id('B'));
    VUUID uuid;
    model.CreateTableUUID(invoice, uuid);
    EXPECT_EQ(text(uuid), id('1'));
    model.CreateFieldUUID(invoice, 1, uuid);
    EXPECT_EQ(text(uuid), id('2'));
    // The index element names no table or field number. Its UUID is found because its field_ref
    // holds the UUID of Invoice's field Code.
    model.CreateIndexUUID(invoice, 1, uuid);
    EXPECT_EQ(text(uuid), id('7'));
    model.CreateTableUUID(lines, uuid);
    EXPECT_EQ(text(uuid), id('4'));
    // uuid still holds the table UUID of the subtable from the call above, so this line must stay
    // right after it. The key field is the first field in the definition, which gives position 1.
    EXPECT_EQ(model.GetKeyFieldPosition(uuid), 1);
    model.CreateSubtableKeyUUID(lines, uuid);
    EXPECT_EQ(text(uuid), id('5'));
    model.CreateFieldUUID(lines, 1, uuid);
    EXPECT_EQ(text(uuid), id('6')) << "the first field after the key field is the subtable's field 1";
    model.CreateSubtableRelationUUID(lines, 2, uuid);
    EXPECT_NE(text(uuid), id('8'));
    // No file: nothing changes.
    model.LoadXMLDefinitionFileForUUIDs(nullptr);
    EXPECT_EQ(text(model.GetBaseUUID()), id('B'));
}

namespace {
std::vector<std::string> gAlerts;
}   // namespace

// The catalog builds a real engine base: the main tables, each subtable as
// a table with its key field, the relations between tables and from each
// subtable to the field that held it; a relation between fields of other
// types is refused with an alert naming both.
TEST_F(LegacyStructureModel, TheCatalogBuildsTheConvertedBase)
{
    // Comments of Invoice and of its field Code, and a tip of that field.
    fStore.fRes[{FourCC("FIHE"), 10}] = VCommentManager::MakeCommentRecord(VString("Invoices we sent"));
    // The comment of a field has a type made of "HE" and the ID of the table's record, 10, in the
    // low 16 bits. The resource ID is the field number.
    fStore.fRes[{(uint32_t('H') << 24) | (uint32_t('E') << 16) | 10u, 1}] =
        VCommentManager::MakeCommentRecord(VString("The number printed"));
    // A tip is bare text without a length byte. 0x8E is the letter é in Mac Roman, and the check
    // further down expects it converted.
    fStore.fRes[{(uint32_t('F') << 24) | (uint32_t('i') << 16) | 10u, 1}] = Bytes{'N', 'u', 'm', 0x8E};
    VDatabaseConverter2004 model;
    ASSERT_TRUE(model.Load(&fStore));
    VOpeningHost host;
    host.fAlert = [](const VString& inText) { gAlerts.push_back(inText.ToStdString()); };
    opening_SetHost(host);
    gAlerts.clear();
    VRefPtr<VValueBag> catalog = AdoptRef(model.CreateBag());
    // The test's host is in place only around CreateBag, which raises the alert. A default one
    // then replaces it, so later tests do not report into gAlerts.
    opening_SetHost(VOpeningHost());
    ASSERT_TRUE(catalog);
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], "Data type of the field [Invoice]Qty does not match the data type of related field "
                          "[Customer]Name. Relation will not be created.");
    EXPECT_EQ(catalog->GetElementsCount(StPackedDictionaryKey("table")), 4) << "the cut record gives none";
    // One relation from Invoice's Code to Customer's Code, and one for each of the two subtables.
    EXPECT_EQ(catalog->GetElementsCount(StPackedDictionaryKey("relation")), 3);
    // Customer's Code: indexed with unique keys, unique itself.
    const VBagArray* indexes = catalog->GetElements(StPackedDictionaryKey("index"));
    ASSERT_NE(indexes, nullptr);
    int unique = 0;
    for (VIndex i = 1; i <= indexes->GetCount(); ++i) {
        bool set = false;
        if (indexes->GetNth(i)->GetBool(StPackedDictionaryKey("unique_keys"), set) && set)
            ++unique;
    }
    EXPECT_EQ(unique, 1);
    const VBagArray* tables = catalog->GetElements(StPackedDictionaryKey("table"));
    const VValueBag* invoiceExtra = tables->GetNth(1)->GetUniqueElement(StPackedDictionaryKey("table_extra"));
    ASSERT_NE(invoiceExtra, nullptr);
    const VValueBag* comment = invoiceExtra->GetUniqueElement(StPackedDictionaryKey("comment"));
    ASSERT_NE(comment, nullptr);
    VString text;
    EXPECT_TRUE(comment->GetString(StPackedDictionaryKey("format"), text));
    EXPECT_EQ(text.ToStdString(), "rtf");
    EXPECT_TRUE(comment->GetString(VValueBag::CDataAttributeName, text));
    // The comment is stored as RTF, with markup around the words, so the text is searched for and
    // not compared.
    EXPECT_NE(text.ToStdString().find("Invoices we sent"), std::string::npos) << text.ToStdString();
    const VValueBag* codeExtra = tables->GetNth(1)
                                     ->GetElements(StPackedDictionaryKey("field"))
                                     ->GetNth(1)
                                     ->GetUniqueElement(StPackedDictionaryKey("field_extra"));
    ASSERT_NE(codeExtra, nullptr);
    ASSERT_NE(codeExtra->GetUniqueElement(StPackedDictionaryKey("comment")), nullptr);
    const VValueBag* tip = codeExtra->GetUniqueElement(StPackedDictionaryKey("tip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->GetString(VValueBag::CDataAttributeName, text));
    EXPECT_EQ(text.ToStdString(), "Numé");
    // The subtable's key field comes after its fields, without a number.
    const VValueBag* lines = tables->GetNth(3);
    VString name;
    ASSERT_TRUE(lines->GetString(StPackedDictionaryKey("name"), name));
    // The subtable has number 4 but is the third table element, because the cut record of table 3
    // gives no element.
    EXPECT_EQ(name.ToStdString(), "Invoice_Lines_a");
    const VBagArray* fields = lines->GetElements(StPackedDictionaryKey("field"));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->GetCount(), 3);
    int32_t type = 0, id = 0;
    EXPECT_TRUE(fields->GetNth(3)->GetLong(StPackedDictionaryKey("type"), type));
    EXPECT_EQ(type, 16);
    EXPECT_FALSE(fields->GetNth(3)->GetLong(StPackedDictionaryKey("id"), id));
    EXPECT_TRUE(fields->GetNth(2)->GetLong(StPackedDictionaryKey("id"), id));
    EXPECT_EQ(id, 2);

    const std::string dir =
        (std::filesystem::temp_directory_path() / ("legacy_catalog_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->CreateBase(VString((dir + "/c.8zb").c_str()), catalog.Get(), err),
                            false);
    ASSERT_TRUE(base) << err;
    EXPECT_EQ(base->CountTables(), 4);
    EXPECT_EQ(base->CountRelations(), 3);
    VRefPtr<CDB8ZTable> table(base->RetainTableByName(VString("Invoice_Lines_a")), false);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->CountFields(), 3);
    // The base is closed and released before its directory is removed, since its file lies in it.
    base->Close();
    base = nullptr;
    std::filesystem::remove_all(dir);
}

// Legacy colours come from the palette; one that nearly equals its
// reference is drawn darker; other values give no colour.
TEST(LegacyColors, PaletteEntriesAreDarkenedNearTheirReference)
{
    uint16_t color[3] = {0x8000, 0x8000, 0x8000};
    const uint16_t near[3] = {0x7000, 0x7000, 0x7000};
    // Each channel lies 0x1000 from its reference, near enough to be darkened to seven tenths:
    // 32768 * 0.7 = 22937.6, cut to 22937, which is 0x5999.
    VDatabaseConverter2004::FixColorIfNeeded(color, near);
    EXPECT_EQ(color[0], 0x5999);
    EXPECT_EQ(color[2], 0x5999);
    uint16_t other[3] = {0x8000, 0x8000, 0};
    VDatabaseConverter2004::FixColorIfNeeded(other, near);
    EXPECT_EQ(other[0], 0x8000) << "a channel of 0 leaves the colour";

    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    // The two values tried here differ only in bit 0x0100. Without it no colour is written and the
    // bag stays empty.
    VDatabaseConverter2004::PutColorInBag(0x0005, *bag, 0);
    EXPECT_TRUE(bag->IsEmpty());
    VDatabaseConverter2004::PutColorInBag(0x0105, *bag, 0);
    const VValueBag* written = bag->GetUniqueElement(StPackedDictionaryKey("color"));
    ASSERT_NE(written, nullptr);
    VString text;
    EXPECT_TRUE(written->GetString(StPackedDictionaryKey("color"), text));
    EXPECT_EQ(text.ToStdString().size(), 7u) << text.ToStdString();
}
