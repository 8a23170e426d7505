// The dialog model: every accessor reads or writes the held bag.
#include "importexport/dialog/detail/VIEDialogSettings.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VDBVirtualNames.h"
#include "platform/engine/DB8Z.h"
#include "importexport/detail/IE.h"
#include "importexport/detail/IEBagMaps.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"

namespace ovak::ie {

namespace {

using Key = VValueBag::StKey;

// A null bag and a missing key both give an empty text, so the getters can pass the result of
// _Element straight in without testing it.
VString ReadText(const VValueBag* inBag, const char* inKey)
{
    VString v;
    if (inBag == nullptr || !inBag->GetString(Key(inKey), v))
        v.Clear();
    return v;
}
// An empty value removes the key, which ReadText reads back as the same empty text. Unlike the
// Read helpers this one does not test the bag, so a caller must have a non-null element in hand.
void WriteText(VValueBag* ioBag, const char* inKey, const VString& inValue)
{
    if (inValue.IsEmpty())
        ioBag->RemoveAttribute(Key(inKey));
    else
        (void)ioBag->SetString(Key(inKey), inValue);
}
// A failed read returns inDefault rather than v, so the answer does not depend on what GetLong
// left in v. A null bag gives the default as well.
int32_t ReadNumber(const VValueBag* inBag, const char* inKey, int32_t inDefault)
{
    int32_t v = inDefault;
    if (inBag == nullptr || !inBag->GetLong(Key(inKey), v))
        return inDefault;
    return v;
}
// Same contract as ReadNumber. The default belongs to the caller, so a key whose absence means
// "on" must be read with true wherever it is read.
bool ReadFlag(const VValueBag* inBag, const char* inKey, bool inDefault)
{
    bool v = inDefault;
    if (inBag == nullptr || !inBag->GetBool(Key(inKey), v))
        return inDefault;
    return v;
}
// A boolean with a default: the default removes the key.
void WriteFlagOrRemove(VValueBag* ioBag, const char* inKey, bool inValue, bool inDefault)
{
    // The getter has to pass ReadFlag the same default as the setter passes here. For
    // "encode_picture_as_png" both use true: writing true removes the key and the absent key reads
    // as true, while false is stored.
    if (inValue == inDefault)
        ioBag->RemoveAttribute(Key(inKey));
    else
        (void)ioBag->SetBool(Key(inKey), inValue);
}

bool FileExists(const VString& inPath)
{
    // The error_code overload keeps an unreachable or malformed path from throwing; it counts as
    // no file. A directory is not a regular file and also answers false.
    std::error_code ec;
    return !inPath.IsEmpty() && std::filesystem::is_regular_file(inPath.ToStdString(), ec);
}

}   // namespace

// Folds a field type into the smaller set of kinds that entries store through kDialogFieldKind, so
// the original type cannot be recovered from an entry. For example 27, 28 and 35 all become 1, 3
// becomes 10, and a type without a case, such as 7, becomes 33.
uint8_t DO_ConvertType(int32_t inType)
{
    switch (inType) {
        case 0:
        case 24:
            return 0;
        case 1:
        case 27:
        case 28:
        case 35:
            return 1;
        case 3:
        case 10:
            return 10;
        case 4:
        case 6:
        case 8:
        case 9:
        case 11:
        case 25:
        case 30:
        case 38:
            return uint8_t(inType);
        default:
            return 33;
    }
}

// The model starts on an empty bag of its own, so the getters answer their defaults until FromBag
// or a setter fills it. The context is kept as given and handed on when engines are created or
// default delimiters are worked out.
VIEDialogSettings::VIEDialogSettings(VDBLanguageContext* inContext, bool inImporting, bool inUseVirtualStructure)
    : fImporting(inImporting), fUseVirtualStructure(inUseVirtualStructure), fContext(inContext),
      fBag(new VValueBag(), false)
{}

VIEDialogSettings::~VIEDialogSettings() = default;

// Replaces the settings by a copy of inSource, then recomputes the members derived from the bag.
// Given the model's own bag it skips the copy and only recomputes, which serves after the bag was
// edited in place.
void VIEDialogSettings::FromBag(const VValueBag& inSource)
{
    if (&inSource != fBag.Get()) {
        VString kept;
        // Read before the assignment below, which overwrites the path in the bag. If the model
        // points to an existing file and the new settings name a missing one, the existing path is
        // put back; if neither exists, kept is empty and SetFilePath removes the key.
        if (fImporting && FileExists(GetFilePath()))
            kept = GetFilePath();
        *fBag = inSource;
        if (fImporting && !FileExists(GetFilePath()))
            SetFilePath(kept);
    }
    // Needed in both cases: the title, DTD and XSL members are copies of bag values and would
    // otherwise still describe the old settings.
    _EatTheBag();
}

// Derives the cached members from the text and XML elements, then adjusts the field entries. The
// two passes over the entries depend on their order: the first can strip an entry's name, and the
// second, for a new table, names the entries that have none.
void VIEDialogSettings::_EatTheBag()
{
    if (const VValueBag* text = _Element("text_settings")) {
        fTitle = ReadText(text, "title");
        // No key of its own records whether a title is used. _UpdateReleaseTextSettings removes
        // "title" when it is off, so a present, non-empty title means on.
        fUseTitle = !fTitle.IsEmpty();
    }
    const VValueBag* xml = _Element("xml_settings");
    if (xml == nullptr) {
        // Without the element the members take the values that mode 0 of both the DTD and the XSL
        // settings would give.
        fNoDTD = true;
        fGenerateDTD = fInsideDTD = fReferDTD = false;
        fXSLOn = fXSLApply = fXSLRefer = false;
        fXSLApplyName.Clear();
        fXSLReferName.Clear();
    } else {
        // One stored mode is spread over four flags: 1 sets generate and inside, 2 sets generate
        // alone, 3 sets refer. Mode 3 without a DTD name sets none of the four, and the next
        // _UpdateReleaseDTDSettings then writes mode 0.
        const int32_t mode = ReadBagCode(xml, "export_dtd_mode", IEBagMap::kDTDMode);
        fNoDTD = mode == 0;
        fGenerateDTD = mode == 1 || mode == 2;
        fInsideDTD = mode == 1;
        fReferDTD = mode == 3 && !ReadText(xml, "export_dtd_name").IsEmpty();
        const int32_t xsl = ReadBagCode(xml, "export_xsl_mode", IEBagMap::kXSLMode);
        fXSLOn = xsl != 0;
        fXSLApply = xsl == 1;
        fXSLRefer = xsl == 2;
        fReferAlternalDTD = !ReadText(xml, "import_alternate_dtd").IsEmpty();
        // Both names share the key "export_xsl_name", and the mode tells which member it belongs
        // to. The other member is left empty.
        fXSLApplyName = xsl == 1 ? ReadText(xml, "export_xsl_name") : VString();
        fXSLReferName = xsl == 2 ? ReadText(xml, "export_xsl_name") : VString();
    }
    // Fields the virtual structure hides are not offered: their entries
    // lose their field.
    if (fUseVirtualStructure) {
        // Entries are changed in place and not removed, so the later ones keep their position. The
        // position matters, because other methods pair the n-th entry with the n-th column of the
        // file.
        const VBagArray* fields = fBag->GetElements(Key("field"));
        for (VIndex i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
            VValueBag* entry = fields->GetNth(i);
            const int32_t table = ReadNumber(entry, "table_no", 0), field = ReadNumber(entry, "field_no", 0);
            // An entry without a table or field number, or whose table is not found, gets a null
            // proxy and is left as it is.
            VDB8ZTableProxy* proxy = table > 0 && field > 0 ? GetCritHandle(int16_t(table)) : nullptr;
            if (proxy == nullptr || IsVirtualFieldValid(proxy, int16_t(field)))
                continue;
            (void)entry->SetString(Key("kind"), VString("alpha"));
            entry->RemoveAttribute(Key("table_no"));
            entry->RemoveAttribute(Key("field_no"));
            entry->RemoveAttribute(Key("name"));
        }
    }
    // A new table: the table number goes; unnamed columns get names.
    if (fImporting && GetCreateMode()) {
        // The entries of a new table must not point to an existing one. An unnamed third entry
        // becomes "Field_3" with field number 3 and kind "alpha"; an entry that already has a name
        // is skipped whole and keeps its numbers and kind.
        fBag->RemoveAttribute(Key("table_no"));
        const VBagArray* fields = fBag->GetElements(Key("field"));
        for (VIndex i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
            VValueBag* entry = fields->GetNth(i);
            if (!ReadText(entry, "name").IsEmpty())
                continue;
            (void)entry->SetString(Key("name"), VString(("Field_" + std::to_string(i)).c_str()));
            entry->RemoveAttribute(Key("table_no"));
            (void)entry->SetLong(Key("field_no"), int32_t(i));
            (void)entry->SetString(Key("kind"), VString("alpha"));
        }
    }
}

// Null when the element is absent. Reading through it does not create the element, so a getter
// leaves the bag unchanged.
VValueBag* VIEDialogSettings::_Element(const char* inKey) const { return fBag->GetUniqueElement(Key(inKey)); }

// Used by the setters. A null answer means the bag refused the new element, and the setters then
// drop the write without reporting it.
VValueBag* VIEDialogSettings::_RetainOrCreateElement(const char* inKey)
{
    if (VValueBag* element = _Element(inKey))
        return element;
    VRefPtr<VValueBag> element(new VValueBag(), false);
    if (!fBag->AddElement(Key(inKey), element.Get()))
        return nullptr;
    // The local reference ends here, so the returned pointer is borrowed and relies on the bag
    // holding the element. Callers must not release it.
    return element.Get();
}

// Main keys.
int16_t VIEDialogSettings::GetTable() const { return int16_t(ReadNumber(fBag.Get(), "table_no", 0)); }
// Zero and negative numbers remove the key, and GetTable then answers 0, the value for "no table".
void VIEDialogSettings::SetTable(int16_t inTable)
{
    if (inTable < 1)
        fBag->RemoveAttribute(Key("table_no"));
    else
        (void)fBag->SetLong(Key("table_no"), inTable);
}
VString VIEDialogSettings::GetTableName() const { return ReadText(fBag.Get(), "table_name"); }
void VIEDialogSettings::SetTableName(const VString& inName) { WriteText(fBag.Get(), "table_name", inName); }
VString VIEDialogSettings::GetFilePath() const { return ReadText(fBag.Get(), "file_path"); }
void VIEDialogSettings::SetFilePath(const VString& inPath) { WriteText(fBag.Get(), "file_path", inPath); }
VString VIEDialogSettings::GetFormName() const { return ReadText(fBag.Get(), "form_name"); }
void VIEDialogSettings::SetFormName(const VString& inName) { WriteText(fBag.Get(), "form_name", inName); }
VString VIEDialogSettings::GetEncodeString() const { return ReadText(fBag.Get(), "encoding"); }
void VIEDialogSettings::SetEncodeString(const VString& inName) { WriteText(fBag.Get(), "encoding", inName); }
// The bag stores the format through the code map kFormat and not as this number. Getter and setter
// must use the same map, as the other pairs below do with theirs.
uint8_t VIEDialogSettings::GetFileFormat() const
{
    return uint8_t(ReadBagCode(fBag.Get(), "format", IEBagMap::kFormat));
}
void VIEDialogSettings::SetFileFormat(uint8_t inFormat)
{
    WriteBagCode(fBag.Get(), "format", IEBagMap::kFormat, inFormat);
}
uint8_t VIEDialogSettings::GetFormChar() const
{
    return uint8_t(ReadBagCode(fBag.Get(), "char_display_format", IEBagMap::kCharDisplay));
}
void VIEDialogSettings::SetFormChar(uint8_t inFormat)
{
    WriteBagCode(fBag.Get(), "char_display_format", IEBagMap::kCharDisplay, inFormat);
}
uint8_t VIEDialogSettings::GetPlatform() const
{
    return uint8_t(ReadBagCode(fBag.Get(), "platform", IEBagMap::kPlatform));
}
void VIEDialogSettings::SetPlatform(uint8_t inPlatform)
{
    WriteBagCode(fBag.Get(), "platform", IEBagMap::kPlatform, inPlatform);
}
int16_t VIEDialogSettings::GetModeRec() const
{
    return int16_t(ReadBagCode(fBag.Get(), "import_mode", IEBagMap::kImportMode));
}
void VIEDialogSettings::SetModeRec(int16_t inMode)
{
    WriteBagCode(fBag.Get(), "import_mode", IEBagMap::kImportMode, inMode);
}
bool VIEDialogSettings::GetCreateMode() const { return ReadFlag(fBag.Get(), "create_table", false); }
// Only the flag changes here. Dropping the table number and naming the unnamed columns happens in
// _EatTheBag, the next time FromBag runs.
void VIEDialogSettings::SetCreateMode(bool inOn) { (void)fBag->SetBool(Key("create_table"), inOn); }
bool VIEDialogSettings::GetAllRecordsMode() const { return ReadFlag(fBag.Get(), "all_records", false); }
void VIEDialogSettings::SetAllRecordsMode(bool inOn) { (void)fBag->SetBool(Key("all_records"), inOn); }
// Absent means true: settings that say nothing about indexes ask for the rebuild, unlike the two
// flags above, which are off by default.
bool VIEDialogSettings::GetNeedRebuildIndex() const { return ReadFlag(fBag.Get(), "rebuild_indexes", true); }
void VIEDialogSettings::SetNeedRebuildIndex(bool inOn) { (void)fBag->SetBool(Key("rebuild_indexes"), inOn); }

// Text element.
bool VIEDialogSettings::GetUseColumnTitle() const
{
    return ReadFlag(_Element("text_settings"), "with_column_title", false);
}
void VIEDialogSettings::SetUseColumnTitle(bool inOn)
{
    if (VValueBag* text = _RetainOrCreateElement("text_settings"))
        (void)text->SetBool(Key("with_column_title"), inOn);
}
int32_t VIEDialogSettings::GetFirstLine() const
{
    return ReadNumber(_Element("text_settings"), "first_imported_line", 1);
}
void VIEDialogSettings::SetFirstLine(int32_t inLine)
{
    VValueBag* text = _RetainOrCreateElement("text_settings");
    if (text == nullptr)
        return;
    if (inLine < 2)
        text->RemoveAttribute(Key("first_imported_line"));
    else
        (void)text->SetLong(Key("first_imported_line"), inLine);
}
// Switching the title off keeps fTitle in memory, so switching it on again writes the same text
// back to the bag.
void VIEDialogSettings::SetUseTitle(bool inOn)
{
    fUseTitle = inOn;
    _UpdateReleaseTextSettings();
}
void VIEDialogSettings::SetTitleString(const VString& inTitle)
{
    fTitle = inTitle;
    _UpdateReleaseTextSettings();
}
// Writes the title from the two members. An import has no title to write, so its bag is left alone
// even though the members have changed.
void VIEDialogSettings::_UpdateReleaseTextSettings()
{
    if (fImporting)
        return;
    VValueBag* text = _RetainOrCreateElement("text_settings");
    if (text == nullptr)
        return;
    if (fUseTitle)
        (void)text->SetString(Key("title"), fTitle);
    else
        text->RemoveAttribute(Key("title"));
}
bool VIEDialogSettings::GetAddLineNumber() const
{
    return ReadFlag(_Element("text_settings"), "with_line_number", false);
}
void VIEDialogSettings::SetAddLineNumber(bool inOn)
{
    if (VValueBag* text = _RetainOrCreateElement("text_settings"))
        (void)text->SetBool(Key("with_line_number"), inOn);
}
// Absent means true, so turning the mark off has to be stored as an explicit false; SetGenerateBOM
// stores both values.
bool VIEDialogSettings::GetGenerateBOM() const { return ReadFlag(_Element("text_settings"), "with_bom", true); }
void VIEDialogSettings::SetGenerateBOM(bool inOn)
{
    if (VValueBag* text = _RetainOrCreateElement("text_settings"))
        (void)text->SetBool(Key("with_bom"), inOn);
}

namespace {

// Delimiters are kept in the bag in a text form. This turns the text back into bytes, and
// DelimiterToBagString in the setters is the other direction; the two must stay paired.
std::string ReadDelimiter(const VValueBag* inText, const char* inKey)
{
    return IE_Settings::BagStringToDelimiter(ReadText(inText, inKey));
}

}   // namespace

std::string VIEDialogSettings::GetEndField() const
{
    return ReadDelimiter(_Element("text_settings"), "delimiter_field");
}
std::string VIEDialogSettings::GetEndRec() const
{
    return ReadDelimiter(_Element("text_settings"), "delimiter_record");
}
std::string VIEDialogSettings::GetEndFile() const { return ReadDelimiter(_Element("text_settings"), "delimiter_file"); }
void VIEDialogSettings::SetEndField(const std::string& inBytes)
{
    if (VValueBag* text = _RetainOrCreateElement("text_settings"))
        WriteText(text, "delimiter_field", IE_Settings::DelimiterToBagString(inBytes));
}
void VIEDialogSettings::SetEndRec(const std::string& inBytes)
{
    if (VValueBag* text = _RetainOrCreateElement("text_settings"))
        WriteText(text, "delimiter_record", IE_Settings::DelimiterToBagString(inBytes));
}
void VIEDialogSettings::SetEndFile(const std::string& inBytes)
{
    if (VValueBag* text = _RetainOrCreateElement("text_settings"))
        WriteText(text, "delimiter_file", IE_Settings::DelimiterToBagString(inBytes));
}
// A throwaway IE_Settings for no table, with the model's direction, works out the defaults from
// the language context; only its record and field delimiters are copied. The file delimiter is set
// to no bytes.
void VIEDialogSettings::SetDefaultDelimit()
{
    IE_Settings defaults(0, fImporting);
    defaults.SetDefaultDelimit(fContext);
    SetEndFile(std::string());
    SetEndRec(defaults.GetRecordDelimiter());
    SetEndField(defaults.GetFieldDelimiter());
}

namespace {

// A code outside 0 to 255 counts as no padding. Without the range test the cast would wrap: 300
// would become the character 44.
uint8_t ReadPadding(const VValueBag* inText, const char* inKey)
{
    const int32_t code = ReadNumber(inText, inKey, 0);
    return code >= 0 && code <= 255 ? uint8_t(code) : uint8_t(0);
}

}   // namespace

uint8_t VIEDialogSettings::GetPadAlpha() const { return ReadPadding(_Element("text_settings"), "padding_alpha"); }
uint8_t VIEDialogSettings::GetPadNum() const { return ReadPadding(_Element("text_settings"), "padding_numerical"); }
uint8_t VIEDialogSettings::GetPadDate() const { return ReadPadding(_Element("text_settings"), "padding_date"); }
// Zero means "no padding" when read, but writing it does nothing: the earlier padding stays and no
// text element is created. The numeric and date setters below follow the same rule.
void VIEDialogSettings::SetPadAlpha(uint8_t inChar)
{
    if (VValueBag* text = inChar != 0 ? _RetainOrCreateElement("text_settings") : nullptr)
        (void)text->SetLong(Key("padding_alpha"), inChar);
}
void VIEDialogSettings::SetPadNum(uint8_t inChar)
{
    if (VValueBag* text = inChar != 0 ? _RetainOrCreateElement("text_settings") : nullptr)
        (void)text->SetLong(Key("padding_numerical"), inChar);
}
void VIEDialogSettings::SetPadDate(uint8_t inChar)
{
    if (VValueBag* text = inChar != 0 ? _RetainOrCreateElement("text_settings") : nullptr)
        (void)text->SetLong(Key("padding_date"), inChar);
}

// XML element.
void VIEDialogSettings::SetNoDTD(bool inOn)
{
    fNoDTD = inOn;
    _UpdateReleaseDTDSettings();
}
void VIEDialogSettings::SetGenerateDTD(bool inOn)
{
    fGenerateDTD = inOn;
    _UpdateReleaseDTDSettings();
}
void VIEDialogSettings::SetInsideDTD(bool inOn)
{
    fInsideDTD = inOn;
    _UpdateReleaseDTDSettings();
}
void VIEDialogSettings::SetReferExternalDTD(bool inOn)
{
    fReferDTD = inOn;
    _UpdateReleaseDTDSettings();
}
// Folds the flags back into the mode that _EatTheBag splits. Only exports write it.
void VIEDialogSettings::_UpdateReleaseDTDSettings()
{
    if (fImporting)
        return;
    VValueBag* xml = _RetainOrCreateElement("xml_settings");
    if (xml == nullptr)
        return;
    // fNoDTD wins over the rest, and generating wins over referring. With fNoDTD off, generate on
    // and inside off the mode is 2, even if refer is on too; with nothing chosen it stays 0.
    int32_t mode = 0;
    if (!fNoDTD)
        mode = fGenerateDTD ? (fInsideDTD ? 1 : 2) : (fReferDTD ? 3 : 0);
    WriteBagCode(xml, "export_dtd_mode", IEBagMap::kDTDMode, mode);
}
VString VIEDialogSettings::GetExternalDTDString() const
{
    return ReadText(_Element("xml_settings"), "export_dtd_name");
}
// Stored with SetString, so an empty name keeps its key here, unlike the alternate DTD below.
// _EatTheBag treats an empty name and a missing one alike.
void VIEDialogSettings::SetExternalDTDString(const VString& inName)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        (void)xml->SetString(Key("export_dtd_name"), inName);
}
bool VIEDialogSettings::GetReplaceSP() const { return ReadFlag(_Element("xml_settings"), "replace_spaces", true); }
void VIEDialogSettings::SetReplaceSP(bool inOn)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        (void)xml->SetBool(Key("replace_spaces"), inOn);
}
bool VIEDialogSettings::GetWithIndentation() const
{
    return ReadFlag(_Element("xml_settings"), "with_indentation", true);
}
void VIEDialogSettings::SetWithIndentation(bool inOn)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        (void)xml->SetBool(Key("with_indentation"), inOn);
}
// Off is the default and leaves no key, so a bag that never asked for validation and one where it
// was switched off again look the same.
bool VIEDialogSettings::GetValidation() const { return ReadFlag(_Element("xml_settings"), "validate_xml", false); }
void VIEDialogSettings::SetValidation(bool inOn)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        WriteFlagOrRemove(xml, "validate_xml", inOn, false);
}
VString VIEDialogSettings::GetAlternalDTDString() const
{
    return ReadText(_Element("xml_settings"), "import_alternate_dtd");
}
// An empty path removes the key, which _EatTheBag reads as no alternate DTD.
void VIEDialogSettings::SetAlternalDTDString(const VString& inPath)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        WriteText(xml, "import_alternate_dtd", inPath);
}
// The key speaks of base64 where the method speaks of a header; the key is what the bag holds.
// Absent means on.
bool VIEDialogSettings::GetEncodeBinaryWithHeader() const
{
    return ReadFlag(_Element("xml_settings"), "encode_binary_as_base64", true);
}
void VIEDialogSettings::SetEncodeBinaryWithHeader(bool inOn)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        WriteFlagOrRemove(xml, "encode_binary_as_base64", inOn, true);
}
bool VIEDialogSettings::GetEncodePictureAsPNG() const
{
    return ReadFlag(_Element("xml_settings"), "encode_picture_as_png", true);
}
void VIEDialogSettings::SetEncodePictureAsPNG(bool inOn)
{
    if (VValueBag* xml = _RetainOrCreateElement("xml_settings"))
        WriteFlagOrRemove(xml, "encode_picture_as_png", inOn, true);
}
void VIEDialogSettings::SetXSLApply(bool inOn)
{
    fXSLApply = inOn;
    _UpdateReleaseXSLSettings();
}
// Writes the XSL mode, and the name for the chosen use, from the cached members; apply wins if
// both uses are on. Mode 0 leaves an older "export_xsl_name" in the bag, and _EatTheBag ignores
// that name in mode 0.
void VIEDialogSettings::_UpdateReleaseXSLSettings()
{
    if (fImporting)
        return;
    VValueBag* xml = _RetainOrCreateElement("xml_settings");
    if (xml == nullptr)
        return;
    if (!fXSLOn) {
        WriteBagCode(xml, "export_xsl_mode", IEBagMap::kXSLMode, 0);
    } else if (fXSLApply) {
        WriteBagCode(xml, "export_xsl_mode", IEBagMap::kXSLMode, 1);
        WriteText(xml, "export_xsl_name", fXSLApplyName);
    } else if (fXSLRefer) {
        WriteBagCode(xml, "export_xsl_mode", IEBagMap::kXSLMode, 2);
        WriteText(xml, "export_xsl_name", fXSLReferName);
    } else {
        // XSL switched on without a use is stored like XSL off, so after the next FromBag fXSLOn
        // is false.
        WriteBagCode(xml, "export_xsl_mode", IEBagMap::kXSLMode, 0);
    }
}

// Field entries.
int32_t VIEDialogSettings::GetXMLFieldsCount() const
{
    const VBagArray* fields = fBag->GetElements(Key("field"));
    return fields != nullptr ? int32_t(fields->GetCount()) : 0;
}

namespace {

// Entries count from 1. Without any field entry the answer is null, which ReadNumber and ReadText
// turn into 0 and an empty text for the GetNth methods.
const VValueBag* Nth(const VValueBag* inBag, int32_t inN)
{
    const VBagArray* fields = inBag->GetElements(Key("field"));
    return fields != nullptr ? fields->GetNth(inN) : nullptr;
}

}   // namespace

int16_t VIEDialogSettings::GetNthTableNo(int32_t inN) const
{
    return int16_t(ReadNumber(Nth(fBag.Get(), inN), "table_no", 0));
}
int16_t VIEDialogSettings::GetNthFieldNo(int32_t inN) const
{
    return int16_t(ReadNumber(Nth(fBag.Get(), inN), "field_no", 0));
}
void VIEDialogSettings::GetNthName(int32_t inN, VString& outName) const
{
    outName = ReadText(Nth(fBag.Get(), inN), "name");
}
uint8_t VIEDialogSettings::GetNthKind(int32_t inN) const
{
    const VValueBag* entry = Nth(fBag.Get(), inN);
    // ReadBagCode is given an existing entry only; a missing one answers 0 directly.
    return entry != nullptr ? uint8_t(ReadBagCode(entry, "kind", IEBagMap::kDialogFieldKind)) : 0;
}
int16_t VIEDialogSettings::GetNthFixedLength(int32_t inN) const
{
    return int16_t(ReadNumber(Nth(fBag.Get(), inN), "fixed_size", 0));
}
void VIEDialogSettings::ClearXMLFields() { fBag->RemoveElements(Key("field")); }

void VIEDialogSettings::InitToDefaultImportFields(int16_t inTable) { _InitDefaultFields(inTable, false); }
void VIEDialogSettings::InitToDefaultExportFields(int16_t inTable) { _InitDefaultFields(inTable, true); }

// Replaces the field entries by a default set, in one of three ways: from the file's columns for
// an import into a new table, from the table's fields when there is a table, or with nothing when
// the table is missing.
void VIEDialogSettings::_InitDefaultFields(int16_t inTable, bool inExport)
{
    // Fixed-width text pads with spaces where the settings keep no padding.
    if (GetFileFormat() == kIE_FixedText) {
        // Only a padding of 0 is filled, so one already chosen stays. This comes first because
        // _ReadFileColumns loads its settings from the same bag.
        if (GetPadAlpha() == 0)
            SetPadAlpha(' ');
        if (GetPadNum() == 0)
            SetPadNum(' ');
        if (GetPadDate() == 0)
            SetPadDate(' ');
    }
    // An export without a table does not enter here: it falls through, loses its entries and
    // returns at the null proxy.
    if (inTable <= 0 && !inExport) {
        // The columns of a new table: one per column of the file (without a
        // readable file, one per entry), named as the file names them, else
        // after their place.
        std::vector<VString> names;
        std::vector<uint8_t> columnKinds;
        if (!_ReadFileColumns(names, columnKinds)) {
            // The count must be taken before ClearXMLFields below. With three entries and no
            // readable file, the result is Field_1 to Field_3, each with kind 0.
            names.assign(size_t(std::max(GetXMLFieldsCount(), 0)), VString());
            columnKinds.assign(names.size(), uint8_t(0));
        }
        ClearXMLFields();
        for (size_t i = 0; i < names.size(); ++i) {
            VRefPtr<VValueBag> entry(new VValueBag(), false);
            (void)entry->SetLong(Key("field_no"), int32_t(i + 1));
            const VString name = !names[i].IsEmpty() ? names[i] : VString(("Field_" + std::to_string(i + 1)).c_str());
            (void)entry->SetString(Key("name"), name);
            WriteBagCode(entry.Get(), "kind", IEBagMap::kDialogFieldKind, DO_ConvertType(columnKinds[i]));
            (void)fBag->AddElement(Key("field"), entry.Get());
        }
        _SetFixedWidthsFromFile();
        return;
    }
    // Cleared before the table is looked up, so an unknown table ends with no entries and not with
    // those of the previous table.
    ClearXMLFields();
    VDB8ZTableProxy* proxy = inTable > 0 ? GetCritHandle(inTable) : nullptr;
    if (proxy == nullptr)
        return;
    std::vector<short> fields;
    proxy->GetValidFields(fields);
    for (short f : fields) {
        short length = 0;
        const int32_t type = VDB8ZTableProxy::GetFieldKind(proxy, f, &length, false);
        // Subtables have no entry in either direction.
        if (type == 7 || VDB8ZTableProxy::IsFieldSubTable(proxy, f))
            continue;
        // These types are left out of an export's defaults only; an import into the same table
        // does offer them.
        if (inExport && (type == 3 || type == 30 || type == 38))
            continue;
        if (fUseVirtualStructure && !IsVirtualFieldValid(proxy, f))
            continue;
        VRefPtr<VValueBag> entry(new VValueBag(), false);
        (void)entry->SetLong(Key("table_no"), inTable);
        (void)entry->SetLong(Key("field_no"), f);
        WriteBagCode(entry.Get(), "kind", IEBagMap::kDialogFieldKind, DO_ConvertType(type));
        (void)fBag->AddElement(Key("field"), entry.Get());
    }
    // Comes last, because widths are written into entries that must already exist, by position.
    if (!inExport)
        _SetFixedWidthsFromFile();
}

// Fixed-width text: each entry reads the width of its column of the file.
void VIEDialogSettings::_SetFixedWidthsFromFile()
{
    if (GetFileFormat() != kIE_FixedText)
        return;
    std::vector<VString> names;
    std::vector<uint8_t> kinds;
    std::vector<int16_t> widths;
    if (!_ReadFileColumns(names, kinds, &widths))
        return;
    const VBagArray* fields = fBag->GetElements(Key("field"));
    for (size_t i = 0; fields != nullptr && i < widths.size() && VIndex(i + 1) <= fields->GetCount(); ++i)
        if (widths[i] > 0)
            (void)fields->GetNth(VIndex(i + 1))->SetLong(Key("fixed_size"), widths[i]);
}

// Adds one entry per binding of the form, after the entries already there; a caller that wants the
// form's entries alone calls ClearXMLFields first. For an unknown table the number is still set,
// but the form name and the entries stay as they were.
void VIEDialogSettings::BindForm(int16_t inTable, const VString& inFormName)
{
    SetTable(inTable);
    VDB8ZTableProxy* proxy = inTable > 0 ? GetCritHandle(inTable) : nullptr;
    if (proxy == nullptr)
        return;
    SetFormName(inFormName);
    std::vector<IE_FormBinding> bindings;
    (void)GetFormBindings(inTable, inFormName, bindings);
    for (const IE_FormBinding& binding : bindings) {
        VRefPtr<VValueBag> entry(new VValueBag(), false);
        // A binding with a table becomes an entry with numbers and a kind taken from the field.
        // One without a table has only its name to go by, and is stored as "alpha" text.
        if (binding.fTable > 0) {
            short length = 0;
            const int32_t type =
                VDB8ZTableProxy::GetFieldKind(GetCritHandle(binding.fTable), binding.fField, &length, false);
            (void)entry->SetLong(Key("table_no"), binding.fTable);
            (void)entry->SetLong(Key("field_no"), binding.fField);
            WriteBagCode(entry.Get(), "kind", IEBagMap::kDialogFieldKind, DO_ConvertType(type));
        } else {
            (void)entry->SetString(Key("name"), binding.fName);
            (void)entry->SetString(Key("kind"), VString("alpha"));
        }
        (void)fBag->AddElement(Key("field"), entry.Get());
    }
}

// Drops the entries that lack a table number, a field number or a kind, and keeps the order of the
// rest. The name-only entries that BindForm can add are among those dropped.
void VIEDialogSettings::HackUnbindableDefaultFromEngine()
{
    const VBagArray* fields = fBag->GetElements(Key("field"));
    if (fields == nullptr)
        return;
    // Holds a reference to each kept entry, because ClearXMLFields makes the bag let go of them
    // before they are added again.
    std::vector<VRefPtr<VValueBag>> kept;
    for (VIndex i = 1; i <= fields->GetCount(); ++i) {
        VValueBag* entry = fields->GetNth(i);
        if (ReadNumber(entry, "table_no", 0) > 0 && ReadNumber(entry, "field_no", 0) > 0 &&
            !ReadText(entry, "kind").IsEmpty())
            kept.emplace_back(entry);
    }
    // Nothing to drop: the list is left untouched and not rebuilt.
    if (int32_t(kept.size()) == GetXMLFieldsCount())
        return;
    ClearXMLFields();
    for (const auto& entry : kept)
        (void)fBag->AddElement(Key("field"), entry.Get());
}

// ----------------------------------------------------------------- previews

namespace {

// Adds an entry of the dialog kind of each field beyond the entries.
bool AddMissingEntries(VValueBag* ioBag, const std::vector<std::unique_ptr<IE_Field>>& inFields, int32_t inEntries)
{
    bool changed = false;
    // Starts after the existing entries, whose order matches the fields. With five fields and
    // three entries, the fields at index 3 and 4 get an entry and the answer is true. A new entry
    // holds only a kind, no table or field number.
    for (size_t i = size_t(std::max(inEntries, 0)); i < inFields.size(); ++i) {
        VRefPtr<VValueBag> entry(new VValueBag(), false);
        WriteBagCode(entry.Get(), "kind", IEBagMap::kDialogFieldKind, DO_ConvertType(inFields[i]->GetKind()));
        (void)ioBag->AddElement(Key("field"), entry.Get());
        changed = true;
    }
    return changed;
}

// Fills the preview by column, then by record: outPreview[c][r]. Columns can differ in length, as
// each stops at the values its field has, so a reader must check the length of each one.
void FillPreview(const std::vector<std::unique_ptr<IE_Field>>& inFields, int32_t inRecords, bool inBinaryAsMark,
                 VIEDialogSettings::Preview& outPreview)
{
    outPreview.assign(inFields.size(), {});
    for (size_t c = 0; c < inFields.size(); ++c) {
        const IE_Field& field = *inFields[c];
        // The database field's type decides when the column is bound to a table; otherwise the
        // kind of the column itself does.
        const uint8_t kind = field.GetItem() != nullptr && field.GetItem()->GetTable() != nullptr
                                 ? field.GetItem()->GetType()
                                 : field.GetKind();
        const int32_t count = std::min(inRecords, field.GetValueCount());
        for (int32_t r = 0; r < count; ++r) {
            VString text;
            // Values of these kinds are shown as a fixed mark and their data is not converted to
            // text. Only the export preview asks for this.
            if (inBinaryAsMark && (kind == 3 || kind == 10 || kind == 30))
                text = VString("0xBINHEX");
            else
                field.GetFormattedValue(text, r, true, false);
            outPreview[c].push_back(text);
        }
    }
}

}   // namespace

// Opens the file with the current settings but without a table, to learn its columns. On false the
// output lists are empty; _InitDefaultFields then falls back on the existing entries.
bool VIEDialogSettings::_ReadFileColumns(std::vector<VString>& outNames, std::vector<uint8_t>& outKinds,
                                         std::vector<int16_t>* outWidths) const
{
    outNames.clear();
    outKinds.clear();
    if (outWidths != nullptr)
        outWidths->clear();
    const VString path = GetFilePath();
    if (!FileExists(path))
        return false;
    IE_Settings settings(0, true);
    (void)settings.LoadSettingsFromBag(fBag.Get());
    // Set after the load so that the engine opens the very path tested above, whatever the load
    // made of the bag's path.
    settings.SetFilePath(path);
    IE* engine = settings.NewIEForFormat(settings.GetFormat(), fContext);
    if (engine == nullptr || engine->ReadHeader() != kIE_OK) {
        // A file that cannot be read is an ordinary answer here, so the pending errors are cleared
        // and the caller sees only false.
        VErrorContext::Current().Clear();
        return false;
    }
    (void)engine->BuildCurrentRecord();
    for (const auto& column : settings.ImportFields()) {
        outNames.push_back(column->GetColumnName());
        outKinds.push_back(column->GetKind());
        if (outWidths != nullptr)
            outWidths->push_back(column->GetFxLen());
    }
    return true;
}

// Loads the first records of the file through a temporary settings object and returns whether the
// field list must be shown again. It also changes the bag: names for a new table, entries for
// extra columns, and a path that no longer leads to a file is removed.
bool VIEDialogSettings::BuildImportPreview(Preview& outPreview)
{
    outPreview.clear();
    // Taken before any entry is added: AddMissingEntries starts from this number and the final
    // comparison uses it.
    const int32_t entries = GetXMLFieldsCount();
    const VString path = GetFilePath();
    if (!FileExists(path)) {
        SetFilePath(VString());
        // Without a preview the answer is true as soon as there are entries, so the caller shows
        // them again. The unreadable file below answers the same way but keeps its path.
        return entries > 0;
    }
    IE_Settings settings(GetTable(), true);
    (void)settings.LoadSettingsFromBag(fBag.Get());
    settings.SetFilePath(path);
    IE* engine = settings.NewIEForFormat(settings.GetFormat(), fContext);
    if (engine == nullptr || engine->ReadHeader() != kIE_OK)
        return entries > 0;
    (void)engine->BuildCurrentRecord();
    // Counted now, while the list still holds the file's own columns; loading the entries from the
    // bag further down can change its size.
    const size_t columns = settings.ImportFields().size();
    if (GetCreateMode()) {
        const V8ZDatabase* host = db_GetHostDatabase();
        if (host != nullptr && host->IsCompiled()) {
            // No table can be made: the entries stay as they are.
            IE::IE_Alert(16, 0, VString());
            settings.SetCreateTable(false);
        } else {
            // The columns of a new table take the file's names where the
            // file gives them titles or the entries have none.
            const VBagArray* fields = fBag->GetElements(Key("field"));
            // Columns and entries are paired by place, and the shorter list ends the loop. Columns
            // beyond the entries get theirs later, from AddMissingEntries.
            for (size_t i = 0; fields != nullptr && i < columns && VIndex(i + 1) <= fields->GetCount(); ++i) {
                VValueBag* entry = fields->GetNth(VIndex(i + 1));
                const VString& name = settings.ImportFields()[i]->GetColumnName();
                if (!name.IsEmpty() && (GetUseColumnTitle() || ReadText(entry, "name").IsEmpty()))
                    (void)entry->SetString(Key("name"), name);
            }
        }
    }
    (void)settings.LoadImportFieldsFromBag(fBag.Get());
    // Entries beyond the file's columns show nothing.
    settings.ImportFields().resize(std::min(settings.ImportFields().size(), std::max(columns, size_t(entries))));
    // Columns without a target still show their text.
    for (auto& column : settings.ImportFields())
        if (column->GetItem() == nullptr)
            column->SetLinkItem(IE_Item(), false);
    (void)engine->InitBaseRecord();
    (void)engine->LoadStreamRecords(0, kIE_PreviewWindow);
    const bool changed = AddMissingEntries(fBag.Get(), settings.ImportFields(), entries);
    FillPreview(settings.ImportFields(), kIE_PreviewWindow, false, outPreview);
    // A difference in number counts as a change even when nothing was added: five entries on a
    // file of three columns answer true. With equal numbers the answer is true only if an entry
    // was added.
    return changed || entries != int32_t(columns);
}

// Loads the first records of the table for display. outCount receives the full number of records,
// while the preview holds at most kIE_PreviewWindow of them. Without a table or an engine the
// result is false, an empty preview and a count of 0.
bool VIEDialogSettings::BuildExportPreview(Preview& outPreview, int32_t& outCount)
{
    outPreview.clear();
    outCount = 0;
    const int32_t entries = GetXMLFieldsCount();
    IE_Settings settings(GetTable(), false);
    (void)settings.LoadSettingsFromBag(fBag.Get());
    VDB8ZTableProxy* proxy = GetCritHandle(settings.GetTable());
    IE* engine = proxy != nullptr ? settings.NewIEForFormat(settings.GetFormat(), fContext) : nullptr;
    if (engine == nullptr)
        return false;
    // Without entries the engine's default fields are used. AddMissingEntries then writes one
    // entry for each of them, so the first preview of an empty list normally answers true.
    if (entries > 0)
        (void)settings.LoadExportFieldsFromBag(fBag.Get());
    else
        settings.ExportFieldsFromDefaults(engine, proxy);
    // All records: the selection is set aside for the preview and comes back.
    VDBTableContext* table = engine->TableContext();
    VRefPtr<CDB8ZSelection> saved;
    if (settings.GetAllRecords() && table != nullptr) {
        // The reference keeps the current selection alive while AllRecords puts another in its
        // place. No return lies between here and the restore at the end; one added there would
        // leave the user with all records selected.
        saved = VRefPtr<CDB8ZSelection>(table->GetDB8ZSelection());
        table->AllRecords(0);
    }
    (void)engine->InitBaseRecord();
    // Asked after the selection was widened, so with "all records" it counts the whole table and
    // not the user's selection.
    outCount = engine->GetAbsRecordCount();
    if (outCount > 0)
        (void)engine->LoadBaseRecords(0, std::min(outCount, kIE_PreviewWindow));
    const bool changed = AddMissingEntries(fBag.Get(), settings.ExportFields(), entries);
    // The texts are taken before the selection goes back, while the engine still stands on the
    // records it loaded.
    FillPreview(settings.ExportFields(), std::min(outCount, kIE_PreviewWindow), true, outPreview);
    // saved is set only where table was tested, so a non-null saved implies a non-null table.
    if (saved)
        table->SetDB8ZSelection(saved.Get());
    return changed;
}

}   // namespace ovak::ie
