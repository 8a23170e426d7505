// Structure export over a real engine base: the document's header lines,
// the index references of the fields (in the order of the base's indexes)
// and the catalog order of the elements.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/DB8ZBagKeys.h"
#include "database/VDBStructureExport.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

using enginetest::Def;

// Counts occurrences by searching again one character after each hit, so overlapping ones count
// too: "aa" is found twice in "aaa".
size_t Count(const std::string& inText, const std::string& inPart)
{
    size_t n = 0;
    for (size_t p = inText.find(inPart); p != std::string::npos; p = inText.find(inPart, p + 1))
        ++n;
    return n;
}

// The text form serves as a map key and makes a failed comparison readable.
std::string UUIDText(const VUUID& inUUID)
{
    VString s;
    inUUID.GetString(s);
    return s.ToStdString();
}

class StructureExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("exp", fDir, fBase, false));
        VError err = VE_OK;
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("Clients"), {Def("Name", DB8Z_String, 40), Def("Code", DB8Z_Long),
                                                    Def("Notes", DB8Z_Text)},
                               err),
            false);
        ASSERT_TRUE(fTable) << err;
        // RetainField hands out a reference for each field. Both are released below, once the
        // indexes are made and the UUIDs are copied into the fixture.
        CDB8ZField* name = fTable->RetainField(1);
        CDB8ZField* code = fTable->RetainField(2);
        // The order of creation matters: byCode comes before byNameCode, and the first test
        // expects the references of the Code field in that same order.
        fSimple = VRefPtr<CDB8ZIndex>(fBase->CreateIndex({code}, false, VString("byCode"), err), false);
        fComposite = VRefPtr<CDB8ZIndex>(fBase->CreateIndex({name, code}, false, VString("byNameCode"), err), false);
        fNameUUID = name->GetUUID();
        fCodeUUID = code->GetUUID();
        name->Release();
        code->Release();
        ASSERT_TRUE(fSimple && fComposite) << err;
    }

    // The index and table references are dropped first, so that none is still held when the base
    // is closed.
    void TearDown() override
    {
        fSimple = nullptr;
        fComposite = nullptr;
        fTable = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZIndex> fSimple, fComposite;
    VUUID fNameUUID, fCodeUUID;
};

TEST_F(StructureExportTest, FieldsListTheirIndexesInTheBaseOrder)
{
    VRefPtr<VValueBag> definition(fBase->RetainStructureDefinition(), false);
    ASSERT_TRUE(definition);
    // A field element without UUID is mapped under the null UUID: no references.
    VRefPtr<VValueBag> loose(new VValueBag, false);
    const VBagArray* tables = definition->GetElements(DB8ZBagKeys::table);
    ASSERT_TRUE(tables != nullptr && tables->GetCount() == 1);
    // The loose field goes in before the references are added, so that the function under test
    // meets it among the real fields.
    ASSERT_TRUE(tables->GetNth(1)->AddElement(DB8ZBagKeys::field, loose.Get()));

    AddIndexesReferencesToFieldsInBag(fBase.Get(), definition.Get());
    const VBagArray* fields = tables->GetNth(1)->GetElements(DB8ZBagKeys::field);
    ASSERT_NE(fields, nullptr);
    std::map<std::string, std::vector<std::string>> refs;
    for (VIndex i = 1; i <= fields->GetCount(); ++i) {
        VValueBag* field = fields->GetNth(i);
        // Indexing the map creates an empty list for a field that has no references, so each field
        // of the table gets an entry.
        std::vector<std::string>& list = refs[UUIDText(DB8ZBagKeys::uuid.Get(field))];
        const VBagArray* r = field->GetElements(DB8ZBagKeys::index_ref);
        // The array is null for a field without references, and its elements are numbered from 1.
        for (VIndex j = 1; r != nullptr && j <= r->GetCount(); ++j)
            list.push_back(UUIDText(DB8ZBagKeys::uuid.Get(r->GetNth(j))));
    }
    // Code is part of both indexes, so it lists byCode and then byNameCode. Name is part of the
    // composite index alone.
    EXPECT_EQ(refs[UUIDText(fCodeUUID)],
              (std::vector<std::string>{UUIDText(fSimple->GetUUID()), UUIDText(fComposite->GetUUID())}));
    EXPECT_EQ(refs[UUIDText(fNameUUID)], std::vector<std::string>{UUIDText(fComposite->GetUUID())});
    EXPECT_TRUE(refs[UUIDText(VUUID())].empty());
    // The map check above would also pass if the entry were absent, so the bag itself is checked
    // for a missing array.
    EXPECT_EQ(loose->GetElements(DB8ZBagKeys::index_ref), nullptr);
}

TEST_F(StructureExportTest, DocumentHeaderAndSortedElements)
{
    std::string xml;
    ASSERT_TRUE(db_ComposeStructureExport(fBase.Get(), VString(kDBStructureDTDIdentifier), VString(), xml));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Compares just the start of the document; on failure its first 200 characters are printed.
    ASSERT_EQ(xml.compare(0, declaration.size(), declaration), 0) << xml.substr(0, 200);
    const std::string doctype = std::string("<!DOCTYPE base SYSTEM \"") + kDBStructureDTDIdentifier + "\" >\n";
    // Compared at the offset where the declaration ends, so nothing may stand between the two
    // lines.
    EXPECT_EQ(xml.compare(declaration.size(), doctype.size(), doctype), 0);
    EXPECT_NE(std::string(kDBStructureDTDIdentifier).find("/dtd/2007/base.dtd"), std::string::npos);
    EXPECT_EQ(Count(xml, "xml-stylesheet"), 0u);
    EXPECT_EQ(Count(xml, "<?xml version"), 1u);   // the bag adds no declaration of its own
    // byCode gives one reference, on Code, and byNameCode gives two, on Name and Code: three in
    // all. Notes is in no index.
    EXPECT_EQ(Count(xml, "<index_ref"), 3u);
    // Tables come before indexes; in a field, index references before the rest.
    size_t table = xml.find("<table");
    // The blank after the name keeps this search from stopping at an index_ref element, which
    // stands inside a table and would give a wrong position.
    size_t index = xml.find("<index ");
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(index, std::string::npos);
    EXPECT_LT(table, index);

    // The HTML form: the style sheet instruction follows the document type;
    // without identifier the document type line is left out.
    ASSERT_TRUE(db_ComposeStructureExport(fBase.Get(), VString(), VString("structure_to_html.xsl"), xml));
    EXPECT_EQ(Count(xml, "<!DOCTYPE"), 0u);
    const std::string sheet = "<?xml-stylesheet type=\"text/xsl\" href=\"structure_to_html.xsl\"?>\n";
    // With no document type line, the style sheet instruction has to start right where the
    // declaration ends.
    EXPECT_EQ(xml.compare(declaration.size(), sheet.size(), sheet), 0);
    // A name that would end the attribute is written as references.
    ASSERT_TRUE(db_ComposeStructureExport(fBase.Get(), VString(), VString("a\"b&c.xsl"), xml));
    EXPECT_NE(xml.find("href=\"a&quot;b&amp;c.xsl\""), std::string::npos);

    // Without a base there is nothing to compose, and the call reports failure.
    EXPECT_FALSE(db_ComposeStructureExport(nullptr, VString(), VString(), xml));
}

}  // namespace
}  // namespace ovak
