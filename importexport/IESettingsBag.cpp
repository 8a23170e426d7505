// The settings of a run as a value bag ("settings-import-export"): the code
// tables between numbers and bag strings, the main keys, the text and XML
// option elements, the delimiter strings, the field elements and the
// reading of a settings buffer. Keys that hold their default are left out
// when written and read as the default when missing.
#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/detail/IEBagMaps.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "platform/core/VValueBag.h"

namespace ovak::ie {

namespace {

// One row of a code table; the row without a string ends the table and
// gives the default.
struct BagMapRow {
    const char* fString;
    // In the closing row this is the code read for a missing or unknown string.
    int32_t fCode;
};

constexpr BagMapRow kFormatMap[] = {{"text", 0}, {"fixed-text", 1}, {"DIFF", 2}, {"SYLK", 3},
                                    {"DBF", 4},  {"8Z", 5},         {"XML", 6},  {nullptr, 0}};
// The default is 2, decimal, and not the first row.
constexpr BagMapRow kCharDisplayMap[] = {{"character", 1}, {"decimal", 2}, {"hexa", 3}, {nullptr, 2}};
// Two strings share code 2. Both are read, but writing takes the first match, so 2 is written as
// "win".
constexpr BagMapRow kPlatformMap[] = {{"automatic", 0}, {"custom", 4}, {"mac", 1},  {"win", 2},
                                      {"windows", 2},   {"unix", 3},   {nullptr, 0}};
constexpr BagMapRow kModeMap[] = {{"create", 0}, {"update", 2}, {"replace", 1}, {nullptr, 0}};
constexpr BagMapRow kDTDModeMap[] = {
    {"none", 0}, {"generate-inside", 1}, {"generate-outside", 2}, {"reference", 3}, {nullptr, 0}};
constexpr BagMapRow kXSLModeMap[] = {{"none", 0}, {"apply", 1}, {"reference", 2}, {nullptr, 0}};
// The kinds as stored in field elements. The order of the rows matters only where two share a
// code, which is not so here.
constexpr BagMapRow kFieldKindMap[] = {{"alpha", 0}, {"text", 2},    {"date", 4},    {"time", 11}, {"boolean", 6},
                                       {"int16", 8}, {"int32", 9},   {"int64", 25},  {"real", 1},  {"float", 35},
                                       {"blob", 30}, {"picture", 3}, {"object", 38}, {nullptr, 0}};
// Differs from the table above: "text" is 33 instead of 2, "picture" is 10 instead of 3, and
// "float" is absent. A code from one table must not be looked up in the other.
constexpr BagMapRow kDialogFieldKindMap[] = {
    {"alpha", 0},  {"text", 33}, {"date", 4},  {"time", 11},    {"boolean", 6}, {"int32", 9}, {"int16", 8},
    {"int64", 25}, {"real", 1},  {"blob", 30}, {"picture", 10}, {"object", 38}, {nullptr, 0}};

// Writes the string of the first row with this code, also when it is the default. A code without a
// row writes nothing and leaves a value already under the key as it was.
template <size_t N>
void WriteCode(VValueBag* ioBag, const char* inKey, const BagMapRow (&inMap)[N], int32_t inCode)
{
    // The closing row has a code too, so the null test keeps it from matching and from being
    // turned into a string.
    for (const BagMapRow& row : inMap)
        if (row.fString != nullptr && row.fCode == inCode) {
            (void)ioBag->SetString(VValueBag::StKey(inKey), VString(row.fString));
            return;
        }
}

// Compares without regard to ASCII case, so "xml" in a bag matches "XML" in the table. The length
// test keeps the loop inside both strings, and the cast is needed because tolower does not accept
// negative char values.
bool EqualASCII(const std::string& inA, const char* inB)
{
    if (inA.size() != std::strlen(inB))
        return false;
    for (size_t i = 0; i < inA.size(); ++i)
        if (std::tolower(uint8_t(inA[i])) != std::tolower(uint8_t(inB[i])))
            return false;
    return true;
}

// Goes through the rows until a string matches or the closing row is reached. A null bag, a
// missing key and an unknown string therefore all give the default: an unknown
// "char_display_format" reads as 2.
template <size_t N>
int32_t ReadCode(const VValueBag* inBag, const char* inKey, const BagMapRow (&inMap)[N])
{
    VString text;
    const bool present = inBag != nullptr && inBag->GetString(VValueBag::StKey(inKey), text);
    const std::string value = text.ToStdString();
    for (const BagMapRow& row : inMap) {
        // Must come before the comparison, which would measure the length of a null string.
        if (row.fString == nullptr)
            return row.fCode;
        if (present && EqualASCII(value, row.fString))
            return row.fCode;
    }
    return 0;
}

// Typed keys with defaults: a default value is removed rather than stored.
void WriteBool(VValueBag* ioBag, const char* inKey, bool inValue, bool inDefault)
{
    // Removing the key also clears an older value from a bag that is written again. The default
    // given here must equal the one in LoadSettingsFromBag: "with_bom" uses true in both, so only
    // false is stored.
    if (inValue == inDefault)
        ioBag->RemoveAttribute(VValueBag::StKey(inKey));
    else
        (void)ioBag->SetBool(VValueBag::StKey(inKey), inValue);
}
void WriteLong(VValueBag* ioBag, const char* inKey, int32_t inValue, int32_t inDefault)
{
    // Works like WriteBool; a first line of 1 leaves no key, while 3 is stored.
    if (inValue == inDefault)
        ioBag->RemoveAttribute(VValueBag::StKey(inKey));
    else
        (void)ioBag->SetLong(VValueBag::StKey(inKey), inValue);
}
void WriteString(VValueBag* ioBag, const char* inKey, const VString& inValue)
{
    // An empty string counts as the default. Where an empty value must differ from a missing key,
    // as with "title", SetString is called directly.
    if (inValue.IsEmpty())
        ioBag->RemoveAttribute(VValueBag::StKey(inKey));
    else
        (void)ioBag->SetString(VValueBag::StKey(inKey), inValue);
}
bool ReadBool(const VValueBag* inBag, const char* inKey, bool inDefault)
{
    bool value = inDefault;
    // Returns the default itself on failure, so the result does not depend on what GetBool left in
    // the variable.
    if (inBag == nullptr || !inBag->GetBool(VValueBag::StKey(inKey), value))
        return inDefault;
    return value;
}
int32_t ReadLong(const VValueBag* inBag, const char* inKey, int32_t inDefault)
{
    int32_t value = inDefault;
    if (inBag == nullptr || !inBag->GetLong(VValueBag::StKey(inKey), value))
        return inDefault;
    return value;
}
VString ReadString(const VValueBag* inBag, const char* inKey)
{
    VString value;
    if (inBag == nullptr || !inBag->GetString(VValueBag::StKey(inKey), value))
        value.Clear();
    return value;
}

// The element of that name when the bag holds exactly one.
const VValueBag* UniqueElement(const VValueBag* inBag, const char* inKey)
{
    return inBag != nullptr ? inBag->GetUniqueElement(VValueBag::StKey(inKey)) : nullptr;
}

// The leading integer of a piece of a delimiter string; -1 when it is none.
int32_t LeadingNumber(const std::string& inPiece)
{
    size_t i = 0;
    bool negative = false;
    if (i < inPiece.size() && (inPiece[i] == '-' || inPiece[i] == '+'))
        negative = inPiece[i++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    // Twelve digits are enough to tell that a number is over 255, and they keep the 64-bit sum
    // from overflowing on long input.
    while (i < inPiece.size() && inPiece[i] >= '0' && inPiece[i] <= '9' && digits < 12) {
        value = value * 10 + (inPiece[i++] - '0');
        ++digits;
    }
    if (digits == 0)
        return -1;
    return negative ? -1 : (value > 255 ? -1 : int32_t(value));
}

bool IsFixedText(uint8_t inFormat) { return inFormat == kIE_FixedText; }

}   // namespace

// Picks the table by its enum value, which lets the legacy reader use the tables though they are
// local to this file. A null bag is ignored.
void WriteBagCode(VValueBag* ioBag, const char* inKey, IEBagMap inMap, int32_t inCode)
{
    if (ioBag == nullptr)
        return;
    switch (inMap) {
        case IEBagMap::kFormat:
            return WriteCode(ioBag, inKey, kFormatMap, inCode);
        case IEBagMap::kCharDisplay:
            return WriteCode(ioBag, inKey, kCharDisplayMap, inCode);
        case IEBagMap::kPlatform:
            return WriteCode(ioBag, inKey, kPlatformMap, inCode);
        case IEBagMap::kImportMode:
            return WriteCode(ioBag, inKey, kModeMap, inCode);
        case IEBagMap::kDTDMode:
            return WriteCode(ioBag, inKey, kDTDModeMap, inCode);
        case IEBagMap::kXSLMode:
            return WriteCode(ioBag, inKey, kXSLModeMap, inCode);
        case IEBagMap::kFieldKind:
            return WriteCode(ioBag, inKey, kFieldKindMap, inCode);
        case IEBagMap::kDialogFieldKind:
            return WriteCode(ioBag, inKey, kDialogFieldKindMap, inCode);
    }
}

// The reverse of WriteBagCode. It needs no null test of its own, since ReadCode gives the default
// of the table for a null bag.
int32_t ReadBagCode(const VValueBag* inBag, const char* inKey, IEBagMap inMap)
{
    switch (inMap) {
        case IEBagMap::kFormat:
            return ReadCode(inBag, inKey, kFormatMap);
        case IEBagMap::kCharDisplay:
            return ReadCode(inBag, inKey, kCharDisplayMap);
        case IEBagMap::kPlatform:
            return ReadCode(inBag, inKey, kPlatformMap);
        case IEBagMap::kImportMode:
            return ReadCode(inBag, inKey, kModeMap);
        case IEBagMap::kDTDMode:
            return ReadCode(inBag, inKey, kDTDModeMap);
        case IEBagMap::kXSLMode:
            return ReadCode(inBag, inKey, kXSLModeMap);
        case IEBagMap::kFieldKind:
            return ReadCode(inBag, inKey, kFieldKindMap);
        case IEBagMap::kDialogFieldKind:
            return ReadCode(inBag, inKey, kDialogFieldKindMap);
    }
    return 0;
}

// Keeps at most one of the two names, so the mode and the names always agree. Apply with "a.xsl"
// fills fXSLApply and empties fStyleSheet; reference does the opposite. A mode above
// kXSL_Reference becomes none and clears both.
void IE_Settings::SetXSL(uint8_t inMode, const VString& inName)
{
    fXSLMode = inMode <= kXSL_Reference ? inMode : uint8_t(kXSL_None);
    fXSLApply = fXSLMode == kXSL_Apply ? inName : VString();
    fStyleSheet = fXSLMode == kXSL_Reference ? inName : VString();
}

// Writes the bytes as decimal numbers with one space between them: 0D 0A becomes "13 10". It stops
// at a zero byte or after four bytes, so the zero filling of the legacy block is dropped.
VString IE_Settings::DelimiterToBagString(const std::string& inBytes)
{
    VString out;
    for (size_t i = 0; i < inBytes.size() && i < 4 && inBytes[i] != 0; ++i) {
        if (i > 0)
            out.AppendChar(' ');
        // The cast to uint8_t makes a byte such as E9 come out as 233 where char is signed.
        out.AppendString(VString(std::to_string(unsigned(uint8_t(inBytes[i]))).c_str()));
    }
    return out;
}

// Reverses DelimiterToBagString: "13 10" gives the bytes 0D 0A. The result has at most four bytes
// and holds no zero byte; an empty text gives an empty delimiter.
std::string IE_Settings::BagStringToDelimiter(const VString& inText)
{
    std::string text = inText.ToStdString();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.erase(text.begin());
    while (!text.empty() && isSpace(text.back()))
        text.pop_back();
    std::string out;
    size_t pos = 0;
    for (int byte = 0; byte < 4 && pos < text.size(); ++byte) {
        std::string piece;
        // The fourth piece is all the rest, of which only the leading number counts: for "1 2 3 4
        // 5" it is "4 5" and gives 4.
        if (byte == 3) {
            piece = text.substr(pos);
            pos = text.size();
        } else {
            const size_t space = text.find(' ', pos);
            piece = text.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            pos = space == std::string::npos ? text.size() : space + 1;
        }
        // A piece that is no number or does not fit a byte ends the delimiter as zero does, and
        // the bytes before it are kept: "13 300 10" gives 0D alone.
        const int32_t value = LeadingNumber(piece);
        if (value <= 0)
            break;   // a zero byte ends the delimiter
        out.push_back(char(uint8_t(value)));
    }
    return out;
}

// Fills the settings from the bag, with a default for each missing key; a null bag gives all
// defaults. The field elements are not read here but by LoadImportFieldsFromBag and
// LoadExportFieldsFromBag, which test fFormat, so this must run before them.
bool IE_Settings::LoadSettingsFromBag(const VValueBag* inBag)
{
    fTable = int16_t(ReadLong(inBag, "table_no", 0));
    fTableName = ReadString(inBag, "table_name");
    fPath = ReadString(inBag, "file_path");
    fEncoding = ReadString(inBag, "encoding");
    fFormat = uint8_t(ReadCode(inBag, "format", kFormatMap));
    fFormName = ReadString(inBag, "form_name");
    fCharDisplay = uint8_t(ReadCode(inBag, "char_display_format", kCharDisplayMap));
    fPlatform = uint8_t(ReadCode(inBag, "platform", kPlatformMap));
    fAllRecords = ReadBool(inBag, "all_records", false);
    fCreateTable = ReadBool(inBag, "create_table", false);
    fMode = uint8_t(ReadCode(inBag, "import_mode", kModeMap));
    fRebuildIndexes = ReadBool(inBag, "rebuild_indexes", true);
    // The default encoding depends on the format, so this can only stand after the format was
    // read.
    if (fEncoding.IsEmpty())
        fEncoding = VString(fFormat == kIE_DIF || fFormat == kIE_DBF ? "IBM437" : "UTF-8");

    // Text options: an absent or repeated element reads as an empty one.
    const VValueBag* text = UniqueElement(inBag, "text_settings");
    // The presence of the key switches the title on, whatever its text; an empty title is still a
    // title.
    fUseTitle = text != nullptr && text->AttributeExists(VValueBag::StKey("title"));
    fTitle = fUseTitle ? ReadString(text, "title") : VString();
    fTitles = ReadBool(text, "with_column_title", false);
    fWithLineNumber = ReadBool(text, "with_line_number", false);
    SetFirstImportedLine(ReadLong(text, "first_imported_line", 1));
    fWithBOM = ReadBool(text, "with_bom", true);
    fRecordDelimiter = BagStringToDelimiter(ReadString(text, "delimiter_record"));
    fFieldDelimiter = BagStringToDelimiter(ReadString(text, "delimiter_field"));
    fEOF = BagStringToDelimiter(ReadString(text, "delimiter_file"));
    // A code outside 0 to 255 counts as no padding: 65 is kept, 300 becomes 0.
    const auto padding = [&](const char* inKey) {
        const int32_t code = ReadLong(text, inKey, 0);
        return UniChar(code >= 0 && code <= 255 ? code : 0);
    };
    fAlphaPadding = padding("padding_alpha");
    fNumericPadding = padding("padding_numerical");
    fDatePadding = padding("padding_date");

    // XML options.
    const VValueBag* xml = UniqueElement(inBag, "xml_settings");
    fDTDMode = uint8_t(ReadCode(xml, "export_dtd_mode", kDTDModeMap));
    fDTDName = ReadString(xml, "export_dtd_name");
    // A reference without a name has nothing to point to. SaveSettingsToBag applies the same rule
    // when writing.
    if (fDTDMode == kDTD_Reference && fDTDName.IsEmpty())
        fDTDMode = kDTD_None;
    fAlternateDTD = ReadString(xml, "import_alternate_dtd");
    // The bag has one name key for both modes; SetXSL puts it in the member that belongs to the
    // mode.
    SetXSL(uint8_t(ReadCode(xml, "export_xsl_mode", kXSLModeMap)), ReadString(xml, "export_xsl_name"));
    fXMLReplaceSpaces = ReadBool(xml, "replace_spaces", true);
    fValidateXML = ReadBool(xml, "validate_xml", false);
    fPicturePNG = ReadBool(xml, "encode_picture_as_png", true);
    fBinaryBase64 = ReadBool(xml, "encode_binary_as_base64", true);
    fXMLIndent = ReadBool(xml, "with_indentation", true);
    return true;
}

// Writes the keys that LoadSettingsFromBag reads, limited to those of the direction and format in
// use. The option and field elements are added, not replaced. Give it a bag without them: a second
// "text_settings" would make the loader take neither.
void IE_Settings::SaveSettingsToBag(VValueBag* ioBag) const
{
    if (ioBag == nullptr)
        return;
    WriteLong(ioBag, "table_no", fTable, 0);
    WriteString(ioBag, "table_name", fTableName);
    WriteCode(ioBag, "format", kFormatMap, fFormat);
    WriteString(ioBag, "file_path", fPath);
    WriteString(ioBag, "encoding", fEncoding);
    WriteString(ioBag, "form_name", fFormName);
    WriteCode(ioBag, "char_display_format", kCharDisplayMap, fCharDisplay);
    WriteCode(ioBag, "platform", kPlatformMap, fPlatform);
    // Export and import each store their own keys; those of the other direction are not touched
    // and read as defaults from a new bag.
    if (!fForImport) {
        WriteBool(ioBag, "all_records", fAllRecords, false);
    } else {
        WriteBool(ioBag, "create_table", fCreateTable, false);
        WriteCode(ioBag, "import_mode", kModeMap, fMode);
        WriteBool(ioBag, "rebuild_indexes", fRebuildIndexes, true);
    }
    // Other formats get no text element, so their delimiters and title are not stored.
    if (fFormat == kIE_Text || fFormat == kIE_FixedText) {
        VRefPtr<VValueBag> text(new VValueBag(), false);
        if (!fForImport) {
            // Bypasses WriteString, which would remove the key for an empty title and so switch
            // the title off on the next load.
            if (fUseTitle)
                (void)text->SetString(VValueBag::StKey("title"), fTitle);
            WriteBool(text.Get(), "with_column_title", fTitles, false);
            WriteBool(text.Get(), "with_line_number", fWithLineNumber, false);
            WriteBool(text.Get(), "with_bom", fWithBOM, true);
        } else {
            WriteLong(text.Get(), "first_imported_line", fFirstLine, 1);
        }
        WriteString(text.Get(), "delimiter_record", DelimiterToBagString(fRecordDelimiter));
        WriteString(text.Get(), "delimiter_field", DelimiterToBagString(fFieldDelimiter));
        WriteString(text.Get(), "delimiter_file", DelimiterToBagString(fEOF));
        if (IsFixedText(fFormat)) {
            // The mask keeps the low byte, the range the loader accepts: 0x141 is stored as 65.
            WriteLong(text.Get(), "padding_alpha", fAlphaPadding & 0xFF, 0);
            WriteLong(text.Get(), "padding_numerical", fNumericPadding & 0xFF, 0);
            WriteLong(text.Get(), "padding_date", fDatePadding & 0xFF, 0);
        }
        (void)ioBag->AddElement(VValueBag::StKey("text_settings"), text.Get());
    }
    if (fFormat == kIE_XML) {
        VRefPtr<VValueBag> xml(new VValueBag(), false);
        if (!fForImport) {
            // Works on a copy because the method is const: the bag gets "none" for a reference
            // without a name, while the member keeps its mode.
            uint8_t mode = fDTDMode;
            if (mode == kDTD_Reference && fDTDName.IsEmpty())
                mode = kDTD_None;
            WriteCode(xml.Get(), "export_dtd_mode", kDTDModeMap, mode);
            if (mode == kDTD_Outside || mode == kDTD_Reference)
                WriteString(xml.Get(), "export_dtd_name", fDTDName);
            WriteCode(xml.Get(), "export_xsl_mode", kXSLModeMap, fXSLMode);
            // Takes the name back from the member where SetXSL put it, so a save and a load give
            // the same pair.
            if (fXSLMode == kXSL_Apply)
                WriteString(xml.Get(), "export_xsl_name", fXSLApply);
            else if (fXSLMode == kXSL_Reference)
                WriteString(xml.Get(), "export_xsl_name", fStyleSheet);
            WriteBool(xml.Get(), "replace_spaces", fXMLReplaceSpaces, true);
            WriteBool(xml.Get(), "encode_picture_as_png", fPicturePNG, true);
            WriteBool(xml.Get(), "encode_binary_as_base64", fBinaryBase64, true);
            WriteBool(xml.Get(), "with_indentation", fXMLIndent, true);
        } else {
            WriteString(xml.Get(), "import_alternate_dtd", fAlternateDTD);
            WriteBool(xml.Get(), "validate_xml", fValidateXML, false);
        }
        (void)ioBag->AddElement(VValueBag::StKey("xml_settings"), xml.Get());
    }
    SaveFieldsToBag(ioBag);
}

// Adds one "field" element per column, in column order, which is the order the loaders rely on.
// Nothing is added without a table number or an engine.
void IE_Settings::SaveFieldsToBag(VValueBag* ioBag) const
{
    if (ioBag == nullptr || fTable == 0 || fEngine == nullptr)
        return;
    for (const auto& field : fForImport ? fImport : fExport) {
        VRefPtr<VValueBag> element(new VValueBag(), false);
        const IE_Item* item = field->GetItem();
        uint8_t kind = field->GetKind();
        int16_t width = field->GetFxLen();
        // A target in a table is stored by its two numbers, one without a table by its name;
        // ItemOfElement makes the same distinction when reading.
        if (item != nullptr && item->GetTable() != nullptr) {
            WriteLong(element.Get(), "table_no", item->GetTable()->GetTableNumber(), 0);
            WriteLong(element.Get(), "field_no", item->GetField(), 0);
            // On import a real table field decides the kind, and for kind 0, alpha, also the
            // width; the values of the column serve in the other cases.
            if (fForImport && item->GetField() > 0) {
                kind = item->GetType();
                if (kind == 0)
                    width = item->GetAlphaLength();
            }
        } else if (item != nullptr) {
            VString name;
            item->GetName(name, false);
            WriteString(element.Get(), "name", name);
        }
        WriteCode(element.Get(), "kind", kFieldKindMap, kind);
        // A width is stored for fixed text only; a missing one is read back as 0.
        if (width != 0 && IsFixedText(fFormat))
            WriteLong(element.Get(), "fixed_size", width, 0);
        WriteString(element.Get(), "value_format", field->GetFormat());
        WriteLong(element.Get(), "value_format_no", field->GetFormatNumber(), 0);
        (void)ioBag->AddElement(VValueBag::StKey("field"), element.Get());
    }
}

namespace {

// The target named by a field element: the table field when it exists, else
// a target without table named by "name".
IE_Item ItemOfElement(const VValueBag* inElement)
{
    const int32_t table = ReadLong(inElement, "table_no", 0);
    const int32_t field = ReadLong(inElement, "field_no", 0);
    const VString name = ReadString(inElement, "name");
    // The range is tested before narrowing to 16 bits, as 65537 would otherwise turn into table 1.
    // The field number below is handled the same way.
    if (table >= 1 && table <= 32767) {
        VDB8ZTableProxy* proxy = GetCritHandle(int16_t(table));
        if (proxy != nullptr && field >= 1 && field <= 32767 && proxy->FieldExists(int16_t(field))) {
            VString fieldName;
            VDB8ZTableProxy::GetFieldName(proxy, int16_t(field), fieldName);
            return IE_Item(proxy, int16_t(field), fieldName);
        }
    }
    return IE_Item(nullptr, 0, name);
}

}   // namespace

// Applies the elements to the import columns by position. Columns beyond the last element stay as
// they are, and a bag without elements changes nothing.
bool IE_Settings::LoadImportFieldsFromBag(const VValueBag* inBag)
{
    const VBagArray* elements = inBag != nullptr ? inBag->GetElements(VValueBag::StKey("field")) : nullptr;
    if (elements == nullptr)
        return true;
    for (VIndex i = 1; i <= elements->GetCount(); ++i) {
        const VValueBag* element = elements->GetNth(i);
        // The bag array counts from 1 and the vector from 0. As i grows by one, adding a single
        // column per turn is enough for the index below: with two columns, i = 3 adds the third.
        if (size_t(i) > fImport.size())
            (void)AddStreamField(0, VString(), 0);
        IE_Field* column = fImport[size_t(i - 1)].get();
        column->SetKind(uint8_t(ReadCode(element, "kind", kFieldKindMap)));
        // For DBF the width in the bag is ignored and the column keeps its own.
        if (fFormat != kIE_DBF)
            column->SetFxLen(int16_t(ReadLong(element, "fixed_size", 0)));
        column->SetFormat(ReadString(element, "value_format"), int16_t(ReadLong(element, "value_format_no", 0)));
        column->SetLinkItem(ItemOfElement(element), false);
    }
    return true;
}

// Builds the export list anew, unlike the import loader, which reuses its columns. The old list is
// cleared only once elements were found, so a bag without any leaves it in place.
bool IE_Settings::LoadExportFieldsFromBag(const VValueBag* inBag)
{
    const VBagArray* elements = inBag != nullptr ? inBag->GetElements(VValueBag::StKey("field")) : nullptr;
    if (elements == nullptr)
        return true;
    fExport.clear();
    for (VIndex i = 1; i <= elements->GetCount(); ++i) {
        const VValueBag* element = elements->GetNth(i);
        const IE_Item item = ItemOfElement(element);
        std::unique_ptr<IE_Field> field;
        // ItemOfElement gives a table only when the field exists in it, so the class of the column
        // follows from that.
        if (item.GetTable() != nullptr) {
            field = std::make_unique<IE_CritField>(item, fEngine.get());
        } else {
            // A variable, or a missing field: a variable of that name.
            field = std::make_unique<IE_VarField>(item, fEngine.get());
            field->SetColumnName(ReadString(element, "name"));
        }
        field->SetKind(uint8_t(ReadCode(element, "kind", kFieldKindMap)));
        if (fFormat != kIE_DBF)
            field->SetFxLen(int16_t(ReadLong(element, "fixed_size", 0)));
        field->SetFormat(ReadString(element, "value_format"), int16_t(ReadLong(element, "value_format_no", 0)));
        fExport.push_back(std::move(field));
    }
    return true;
}

// Tells XML from a legacy block by content, not by a parameter. Returns null for an empty buffer
// or a block that cannot be read; otherwise the caller owns a reference to the bag and must
// release it.
VValueBag* IE_Settings::CreateBagFromSettingsBuffer(const void* inBuffer, size_t inLength)
{
    const auto* bytes = static_cast<const uint8_t*>(inBuffer);
    if (bytes == nullptr || inLength == 0)
        return nullptr;
    CharSet set = VTC_UTF_8;
    size_t skip = 0;
    // The byte order mark picks the character set and is skipped, since the text must begin with
    // "<?xml" to count as XML. FF FE 3C 00 is read as little-endian UTF-16 from the 3C on. Without
    // a mark UTF-8 is assumed.
    if (inLength >= 3 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        set = VTC_UTF_16_SmallEndian;
        skip = 2;
    } else if (inLength >= 3 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        set = VTC_UTF_16_BigEndian;
        skip = 2;
    } else if (inLength > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
    }
    VString text;
    if (text.FromBlock(bytes + skip, inLength - skip, set) && text.BeginsWith(VString("<?xml")))
        return CreateBagFromXML(text, VString("settings-import-export"));
    // Anything else is taken for the settings block of older versions; one
    // that does not read whole is refused rather than half used.
    VRefPtr<VValueBag> bag(new VValueBag, false);
    // Passes the buffer from its first byte, not from behind a mark, because the block reader
    // expects the header at the start. The last argument sets "with_bom" to true for the two text
    // formats.
    if (!ConvertOldStreamSettingsToBag(bytes, inLength, bag.Get(), true))
        return nullptr;
    // The smart pointer releases its reference on return; this extra one keeps the bag alive for
    // the caller.
    bag->Retain();
    return bag.Get();
}

}   // namespace ovak::ie
