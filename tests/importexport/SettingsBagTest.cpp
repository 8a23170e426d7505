// The settings bag of import and export runs: code tables, defaults left
// out, the keys of each direction, delimiter strings, settings buffers and
// the field elements.
#include <gtest/gtest.h>

#include <string>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"

namespace {

using namespace ovak::ie;
using ovak::VString;
using ovak::VValueBag;
using Key = VValueBag::StKey;

ovak::VRefPtr<VValueBag> FromXML(const std::string& inXML)
{
    return ovak::AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(inXML.data(), inXML.size()));
}

std::string Dump(const VValueBag& inBag)
{
    std::string xml;
    inBag.DumpXML(xml, VString("settings-import-export"), false);
    return xml;
}

std::string Attr(const VValueBag* inBag, const char* inKey)
{
    VString v;
    if (inBag == nullptr || !inBag->GetString(Key(inKey), v))
        return "<absent>";
    return v.ToStdString();
}

TEST(SettingsBag, CodeTablesAndEncodingDefaults)
{
    const struct {
        const char* fXML;
        uint8_t fPlatform;
        uint8_t fFormat;
        const char* fEncoding;
    } kCases[] = {
        {"<settings-import-export platform=\"win\"/>", 2, kIE_Text, "UTF-8"},
        {"<settings-import-export platform=\"windows\" format=\"DBF\"/>", 2, kIE_DBF, "IBM437"},
        {"<settings-import-export platform=\"amiga\" format=\"DIFF\"/>", 0, kIE_DIF, "IBM437"},
        {"<settings-import-export platform=\"UNIX\" format=\"xml\"/>", 3, kIE_XML, "UTF-8"},
        {"<settings-import-export format=\"nonsense\" encoding=\"ISO-8859-1\"/>", 0, kIE_Text, "ISO-8859-1"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fXML);
        auto bag = FromXML(std::string("<?xml version=\"1.0\"?>") + c.fXML);
        ASSERT_TRUE(bag);
        IE_Settings s(1, true);
        EXPECT_TRUE(s.LoadSettingsFromBag(bag.Get()));
        EXPECT_EQ(s.GetPlatform(), c.fPlatform);
        EXPECT_EQ(s.GetFormat(), c.fFormat);
        EXPECT_EQ(s.GetEncoding().ToStdString(), c.fEncoding);
    }
    // Platform 2 is written "win".
    IE_Settings s(1, false);
    s.SetPlatform(kIE_PlatformCRLF);
    VValueBag out;
    s.SaveSettingsToBag(&out);
    EXPECT_EQ(Attr(&out, "platform"), "win");
}

TEST(SettingsBag, DelimiterStrings)
{
    const struct {
        const char* fText;
        std::string fBytes;
    } kCases[] = {
        {"13 10", "\r\n"}, {"13  10", "\r"}, {"300", ""}, {"9 9 9 9 9", "\t\t\t\t"}, {"  124  ", "|"}, {"x 10", ""},
        {"59 0 10", ";"},  {"", ""},         {"-5", ""},  {"44 256", ","},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fText);
        EXPECT_EQ(IE_Settings::BagStringToDelimiter(VString(c.fText)), c.fBytes);
    }
    EXPECT_EQ(IE_Settings::DelimiterToBagString("\r\n").ToStdString(), "13 10");
    EXPECT_EQ(IE_Settings::DelimiterToBagString(std::string("\t\0\n", 3)).ToStdString(), "9");
    EXPECT_TRUE(IE_Settings::DelimiterToBagString("").IsEmpty());
}

// Each direction writes only its own keys, and keys at their default are
// left out; what is written reads back to the same bag.
TEST(SettingsBag, EachDirectionWritesItsKeysAndLeavesDefaultsOut)
{
    IE_Settings imp(0, true);
    imp.SetFormat(kIE_Text);
    imp.SetEncoding(VString("UTF-8"));
    imp.SetFieldDelimiter(";");
    imp.SetRecordDelimiter("\r\n");
    imp.SetFirstImportedLine(1);
    imp.SetRebuildIndexes(true);
    VValueBag a;
    imp.SaveSettingsToBag(&a);
    const VValueBag* text = a.GetUniqueElement(Key("text_settings"));
    ASSERT_NE(text, nullptr);
    for (const char* absent : {"all_records", "rebuild_indexes", "table_no"})
        EXPECT_EQ(Attr(&a, absent), "<absent>") << absent;
    for (const char* absent : {"title", "with_column_title", "with_line_number", "with_bom", "first_imported_line"})
        EXPECT_EQ(Attr(text, absent), "<absent>") << absent;
    EXPECT_EQ(Attr(&a, "import_mode"), "create");
    EXPECT_EQ(Attr(text, "delimiter_field"), "59");
    EXPECT_EQ(Attr(text, "delimiter_record"), "13 10");

    IE_Settings exp(3, false);
    exp.SetFormat(kIE_XML);
    exp.SetEncoding(VString("UTF-16"));
    exp.SetAllRecords(true);
    exp.SetDTD(IE_Settings::kDTD_Outside, VString("/tmp/a.dtd"));
    exp.SetXSL(IE_Settings::kXSL_Reference, VString("s.xsl"));
    exp.SetXMLIndentation(false);
    VValueBag b;
    exp.SaveSettingsToBag(&b);
    for (const char* absent : {"create_table", "import_mode", "rebuild_indexes"})
        EXPECT_EQ(Attr(&b, absent), "<absent>") << absent;
    EXPECT_EQ(b.GetUniqueElement(Key("text_settings")), nullptr);
    const VValueBag* xml = b.GetUniqueElement(Key("xml_settings"));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(Attr(xml, "export_dtd_mode"), "generate-outside");
    EXPECT_EQ(Attr(xml, "export_dtd_name"), "/tmp/a.dtd");
    EXPECT_EQ(Attr(xml, "export_xsl_mode"), "reference");
    EXPECT_EQ(Attr(xml, "export_xsl_name"), "s.xsl");
    EXPECT_EQ(Attr(xml, "with_indentation"), "0");
    for (const char* absent : {"replace_spaces", "validate_xml", "import_alternate_dtd", "encode_picture_as_png"})
        EXPECT_EQ(Attr(xml, absent), "<absent>") << absent;

    // Read back through XML, saved again: the same document.
    for (VValueBag* bag : {&a, &b}) {
        std::string xmlText;
        bag->DumpXML(xmlText, VString("settings-import-export"), true);
        auto back = FromXML(xmlText);
        ASSERT_TRUE(back);
        IE_Settings again(0, bag == &a);
        (void)again.LoadSettingsFromBag(back.Get());
        VValueBag c;
        again.SaveSettingsToBag(&c);
        EXPECT_EQ(Dump(c), Dump(*bag));
    }
}

TEST(SettingsBag, OptionElementsReadAsEmptyWhenAbsentOrRepeated)
{
    auto bag = FromXML("<?xml version=\"1.0\"?><settings-import-export>"
                       "<text_settings delimiter_field=\"59\" with_bom=\"false\" padding_alpha=\"46\"/>"
                       "<text_settings delimiter_field=\"44\"/></settings-import-export>");
    ASSERT_TRUE(bag);
    IE_Settings s(1, true);
    (void)s.LoadSettingsFromBag(bag.Get());
    EXPECT_TRUE(s.GetFieldDelimiter().empty());
    EXPECT_TRUE(s.GetRecordDelimiter().empty());
    EXPECT_EQ(s.GetAlphaPadding(), 0);
    EXPECT_EQ(s.GetFirstImportedLine(), 1);
    EXPECT_TRUE(s.GetWithBOM());

    // One element: its values; a padding outside 0-255 reads as 0; a
    // referred DTD without a name is no DTD.
    bag =
        FromXML("<?xml version=\"1.0\"?><settings-import-export format=\"fixed-text\">"
                "<text_settings title=\"Clients\" padding_alpha=\"46\" padding_date=\"999\" first_imported_line=\"3\"/>"
                "<xml_settings export_dtd_mode=\"reference\" export_xsl_mode=\"apply\" export_xsl_name=\"t.xsl\"/>"
                "</settings-import-export>");
    ASSERT_TRUE(bag);
    (void)s.LoadSettingsFromBag(bag.Get());
    EXPECT_TRUE(s.GetUseTitle());
    EXPECT_EQ(s.GetTitle().ToStdString(), "Clients");
    EXPECT_EQ(s.GetAlphaPadding(), '.');
    EXPECT_EQ(s.GetDatePadding(), 0);
    EXPECT_EQ(s.GetFirstImportedLine(), 3);
    EXPECT_EQ(s.GetDTDMode(), IE_Settings::kDTD_None);
    EXPECT_EQ(s.GetXSLMode(), IE_Settings::kXSL_Apply);
    EXPECT_EQ(s.GetXSLApplyName().ToStdString(), "t.xsl");
    EXPECT_TRUE(s.GetStyleSheet().IsEmpty());
}

TEST(SettingsBag, SettingsBuffers)
{
    const std::string doc = "<?xml version=\"1.0\"?><settings-import-export format=\"SYLK\"/>";
    // UTF-8 with and without its byte-order mark.
    auto plain = FromXML(doc);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Attr(plain.Get(), "format"), "SYLK");
    auto marked = FromXML("\xEF\xBB\xBF" + doc);
    ASSERT_TRUE(marked);
    EXPECT_EQ(Attr(marked.Get(), "format"), "SYLK");
    // UTF-16 in both byte orders after their marks.
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char c : doc) {
        le += c;
        le += '\0';
        be += '\0';
        be += c;
    }
    for (const std::string* buffer : {&le, &be}) {
        auto bag = FromXML(*buffer);
        ASSERT_TRUE(bag);
        EXPECT_EQ(Attr(bag.Get(), "format"), "SYLK");
    }
    // Exactly the three mark bytes, text that is no settings document, an
    // XML document of another root, broken XML: no bag.
    for (const std::string& bad :
         {std::string("\xEF\xBB\xBF"), std::string("format=SYLK"), std::string("<?xml version=\"1.0\"?><other/>"),
          std::string("<?xml version=\"1.0\"?><settings-import-export")}) {
        EXPECT_FALSE(FromXML(bad)) << bad;
        ovak::VErrorContext::Current().Clear();
    }
}

// A settings block of older versions, written in either byte order.
struct LegacyBlock {
    bool fBig;
    std::string fBytes;
    void Num(uint32_t inValue, int inSize)
    {
        for (int i = 0; i < inSize; ++i)
            fBytes += char(uint8_t(inValue >> (8 * (fBig ? inSize - 1 - i : i))));
    }
    void Byte(uint8_t inValue) { fBytes += char(inValue); }
    void Raw(const std::string& inBytes) { fBytes += inBytes; }
    // A string of kind 0 (Mac Roman bytes) or 2 (UTF-16 of ASCII), with its
    // extra unit; an empty one is its length alone.
    void Str(const std::string& inText, int inKind = 0)
    {
        Num(uint32_t(inText.size()), 4);
        if (inText.empty())
            return;
        Num(uint32_t(inKind), 4);
        for (char c : inText + '\0')
            Num(uint8_t(c), inKind == 2 ? 2 : 1);
    }
    // The block up to the title, for the versions and formats asked.
    void Head(uint16_t inVersion, uint8_t inFormat)
    {
        Num(0, 4);
        fBytes += char(inVersion >> 8 & 0xFF);   // the version is read after the order byte
        fBytes += char(inVersion & 0xFF);
        if (!fBig)
            std::swap(fBytes[4], fBytes[5]);
        Byte(fBig ? 1 : 0);
        Num(1, 2);        // table
        Byte(inFormat);   // format
        Num(0, 2);
        Num(0, 2);   // form position
        Byte(1);     // characters shown as characters
        Raw(std::string("_\0\0\0", 4) + std::string(8, '\0'));
        Raw(std::string(",\0\0\0\r\n\0\0", 8) + std::string(4, '\0'));
        Byte(0);
        Byte(2);   // windows
        Num(0, 4);
        Byte(1);   // all records
        Byte(0);
        Byte(0);     // no new table
        Byte(1);     // use title
        Byte(1);     // column titles
        Byte(0);     // no line numbers
        Num(3, 4);   // first imported line
        Str("Clients \x8E");
        Byte(0);
        Num(1, 2);   // replace
        Str("Tab", 2);
        Str("");
        Byte(0);   // no index rebuild
    }
    void Fields()
    {
        Num(2, 2);
        Num(1, 2), Num(1, 2), Byte(0), Num(20, 2), Str(""), Num(0, 2);
        Num(0, 2), Num(0, 2), Str("vNote"), Byte(2), Num(5, 2), Str("###"), Num(0, 2);
    }
};

std::string Version3Block(bool inBig, uint8_t inFormat)
{
    LegacyBlock b{inBig, {}};
    b.Head(3, inFormat);
    b.Byte(1);   // extended part
    b.Str("UTF-8");
    b.Byte(0), b.Byte(0), b.Byte(1), b.Byte(0), b.Byte(0);   // DTD generated outside, spaces kept
    b.Str("c.dtd");
    b.Byte(1), b.Byte(1), b.Byte(0);   // a style sheet referred to
    b.Str("s.xsl");
    b.Byte(1);   // validate
    b.Byte(0);   // no alternate DTD, but its name is there
    b.Str("x.dtd");
    b.Fields();
    return b.fBytes;
}

// The same settings read from a block in both byte orders.
TEST(SettingsBag, LegacyBlocksInBothByteOrders)
{
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string block = Version3Block(big, kIE_Text);
        auto bag = FromXML(block);
        ASSERT_TRUE(bag);
        IE_Settings s(0, true);
        ASSERT_TRUE(s.LoadSettingsFromBag(bag.Get()));
        EXPECT_EQ(s.GetTable(), 1);
        EXPECT_EQ(s.GetFormat(), kIE_Text);
        EXPECT_EQ(s.GetCharDisplayFormat(), 1);
        EXPECT_EQ(s.GetAlphaPadding(), '_');
        EXPECT_EQ(s.GetNumericPadding(), 0);
        EXPECT_EQ(s.GetFieldDelimiter(), ",");
        EXPECT_EQ(s.GetRecordDelimiter(), "\r\n");
        EXPECT_EQ(s.GetPlatform(), kIE_PlatformCRLF);
        EXPECT_TRUE(s.GetAllRecords());
        EXPECT_TRUE(s.GetUseTitle());
        EXPECT_EQ(s.GetTitle().ToStdString(), "Clients \xC3\xA9");   // from Mac Roman
        EXPECT_TRUE(s.GetFirstLineIsNames());
        EXPECT_FALSE(s.GetWithLineNumber());
        EXPECT_EQ(s.GetFirstImportedLine(), 3);
        EXPECT_EQ(s.GetMode(), kIE_ModeReplace);
        EXPECT_EQ(s.GetTableName().ToStdString(), "Tab");
        EXPECT_TRUE(s.GetFilePath().IsEmpty());
        EXPECT_FALSE(s.GetRebuildIndexes());
        EXPECT_EQ(s.GetEncoding().ToStdString(), "UTF-8");
        EXPECT_FALSE(s.GetXMLReplaceSpaces());
        EXPECT_EQ(s.GetDTDMode(), IE_Settings::kDTD_Outside);
        EXPECT_EQ(s.GetDTDName().ToStdString(), "c.dtd");
        EXPECT_EQ(s.GetXSLMode(), IE_Settings::kXSL_Reference);
        EXPECT_EQ(s.GetStyleSheet().ToStdString(), "s.xsl");
        EXPECT_TRUE(s.GetValidateXML());
        EXPECT_TRUE(s.GetAlternateDTD().IsEmpty());
        EXPECT_TRUE(s.GetWithBOM());
        const ovak::VBagArray* fields = bag->GetElements(Key("field"));
        ASSERT_NE(fields, nullptr);
        ASSERT_EQ(fields->GetCount(), 2);
        EXPECT_EQ(Attr(fields->GetNth(1), "field_no"), "1");
        EXPECT_EQ(Attr(fields->GetNth(1), "name"), "<absent>");
        EXPECT_EQ(Attr(fields->GetNth(2), "name"), "vNote");
        EXPECT_EQ(Attr(fields->GetNth(2), "kind"), "text");
        EXPECT_EQ(Attr(fields->GetNth(2), "value_format"), "###");
        EXPECT_EQ(Attr(fields->GetNth(2), "fixed_size"), "<absent>");   // not fixed-width text
    }
    // In fixed-width text the widths are kept.
    auto fixed = FromXML(Version3Block(true, kIE_FixedText));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(Attr(fixed->GetElements(Key("field"))->GetNth(1), "fixed_size"), "20");
}

TEST(SettingsBag, LegacyBlockVersionsAndBadBlocks)
{
    // Version 1: the field count follows the index byte.
    LegacyBlock one{false, {}};
    one.Head(1, kIE_SYLK);
    one.Fields();
    auto bag = FromXML(one.fBytes);
    ASSERT_TRUE(bag);
    EXPECT_EQ(Attr(bag.Get(), "format"), "SYLK");
    EXPECT_EQ(Attr(bag.Get(), "encoding"), "<absent>");
    EXPECT_EQ(bag->GetUniqueElement(Key("xml_settings")), nullptr);
    EXPECT_EQ(bag->GetElements(Key("field"))->GetCount(), 2);
    // Version 2 whose extended part is absent: no encoding, no XML keys.
    LegacyBlock two{true, {}};
    two.Head(2, kIE_Text);
    two.Byte(0);
    two.Fields();
    bag = FromXML(two.fBytes);
    ASSERT_TRUE(bag);
    EXPECT_EQ(Attr(bag.Get(), "encoding"), "<absent>");
    EXPECT_EQ(bag->GetUniqueElement(Key("xml_settings")), nullptr);

    std::string swapped = Version3Block(true, kIE_Text);
    swapped[6] = 0;   // 00 03 read little-endian: version 768
    std::string huge = one.fBytes;
    // The title's length claims far more than the block holds.
    const size_t title = 55;
    huge[title] = '\xFF';
    huge[title + 1] = '\xFF';
    huge[title + 2] = '\xFF';
    huge[title + 3] = '\x7F';
    const std::string full = Version3Block(false, kIE_Text);
    for (const std::string& bad : {swapped, huge, full.substr(0, full.size() - 3), full.substr(0, 40)}) {
        EXPECT_FALSE(FromXML(bad));
        ovak::VErrorContext::Current().Clear();
    }
}

class SettingsFieldsTest : public datatest::DataFixture {};

// Export entries from a bag: table fields keep their kind; a variable, an
// unknown field number and an unknown table become empty columns.
TEST_F(SettingsFieldsTest, FieldElementsOfBothDirections)
{
    auto bag = FromXML("<?xml version=\"1.0\"?><settings-import-export table_no=\"1\" format=\"fixed-text\">"
                       "<field table_no=\"1\" field_no=\"3\" kind=\"real\" fixed_size=\"12\" value_format=\"###.00\"/>"
                       "<field name=\"vTotal\" kind=\"int32\"/>"
                       "<field table_no=\"1\" field_no=\"999\" name=\"gone\"/>"
                       "<field table_no=\"77\" field_no=\"1\"/>"
                       "</settings-import-export>");
    ASSERT_TRUE(bag);
    IE_Settings exp(1, false);
    (void)exp.LoadSettingsFromBag(bag.Get());
    ASSERT_NE(exp.NewIEForFormat(exp.GetFormat(), &fHarness->Context()), nullptr);
    ASSERT_TRUE(exp.LoadExportFieldsFromBag(bag.Get()));
    ASSERT_EQ(exp.ExportFields().size(), 4u);
    const IE_Field* amount = exp.ExportFields()[0].get();
    ASSERT_NE(amount->GetItem(), nullptr);
    EXPECT_EQ(amount->GetItem()->GetField(), 3);
    EXPECT_EQ(amount->GetKind(), 1);
    EXPECT_EQ(amount->GetFxLen(), 12);
    EXPECT_EQ(amount->GetFormat().ToStdString(), "###.00");
    for (size_t i = 1; i < 4; ++i) {
        ASSERT_NE(exp.ExportFields()[i]->GetItem(), nullptr);
        EXPECT_EQ(exp.ExportFields()[i]->GetItem()->GetTable(), nullptr) << i;
    }
    VString name;
    exp.ExportFields()[2]->GetItem()->GetName(name, false);
    EXPECT_EQ(name.ToStdString(), "gone");

    // Saved again: the same elements (the missing field keeps its name).
    VValueBag out;
    exp.SaveFieldsToBag(&out);
    const ovak::VBagArray* fields = out.GetElements(Key("field"));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->GetCount(), 4);
    EXPECT_EQ(Attr(fields->GetNth(1), "field_no"), "3");
    EXPECT_EQ(Attr(fields->GetNth(1), "fixed_size"), "12");
    EXPECT_EQ(Attr(fields->GetNth(2), "name"), "vTotal");
    EXPECT_EQ(Attr(fields->GetNth(2), "kind"), "int32");
    EXPECT_EQ(Attr(fields->GetNth(3), "table_no"), "<absent>");

    // An import with fewer columns than elements gets alpha columns added;
    // an import list saved for an alpha field writes the field's length.
    IE_Settings imp(1, true);
    (void)imp.LoadSettingsFromBag(bag.Get());
    ASSERT_NE(imp.NewIEForFormat(imp.GetFormat(), &fHarness->Context()), nullptr);
    (void)imp.AddStreamField(0, VString("a"), 4);
    ASSERT_TRUE(imp.LoadImportFieldsFromBag(bag.Get()));
    ASSERT_EQ(imp.ImportFields().size(), 4u);
    EXPECT_EQ(imp.ImportFields()[3]->GetKind(), 0);
    EXPECT_TRUE(imp.ImportFields()[3]->GetColumnName().IsEmpty());
    imp.ImportFields()[0]->SetLinkItem(IE_Item(ovak::GetCritHandle(kClients), 1, VString("name")), false);
    VValueBag saved;
    imp.SaveFieldsToBag(&saved);
    const ovak::VBagArray* savedFields = saved.GetElements(Key("field"));
    ASSERT_NE(savedFields, nullptr);
    short length = 0;
    (void)ovak::VDB8ZTableProxy::GetFieldKind(ovak::GetCritHandle(kClients), 1, &length, false);
    EXPECT_EQ(Attr(savedFields->GetNth(1), "kind"), "alpha");
    EXPECT_EQ(Attr(savedFields->GetNth(1), "fixed_size"), std::to_string(length));

    // No table: no field element.
    IE_Settings none(0, false);
    ASSERT_NE(none.NewIEForFormat(kIE_Text, &fHarness->Context()), nullptr);
    (void)none.LoadExportFieldsFromBag(bag.Get());
    VValueBag empty;
    none.SaveFieldsToBag(&empty);
    EXPECT_EQ(empty.GetElements(Key("field")), nullptr);
}

}   // namespace
