// The settings of one run: field lists by default, line-ending codes and the
// choice of the engine for a format or for a file.
#include <filesystem>

#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/formats/detail/IEFormats.h"
#include "importexport/formats/detail/XML_IE.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VTextConverter.h"

namespace ovak::ie {

IE_Settings::~IE_Settings() = default;

void IE_Settings::SetDefaultDelimit(VDBLanguageContext* inContext)
{
    unsigned short field = 9, record = 13;
    if (auto* context = VDBLanguageContext_interpreted::From(inContext))
        context->GetImportDelimiters(&field, &record);
    fFieldDelimiter = std::string(1, char(uint8_t(field)));
    fRecordDelimiter = std::string(1, char(uint8_t(record)));
    fEOF.clear();
}

uint8_t IE_Settings::PlatformOfLineEnding(uint8_t inByte)
{
    switch (inByte) {
        case 13:
            return kIE_PlatformCR;
        case 10:
            return kIE_PlatformLF;
        default:
            return kIE_PlatformCustom;
    }
}

const char* IE_Settings::LineEndingOfPlatform(uint8_t inPlatform)
{
    switch (inPlatform) {
        case kIE_PlatformCRLF:
            return "\r\n";
        case kIE_PlatformLF:
            return "\n";
        case kIE_PlatformCustom:
            return "";
        default:
            return "\r";
    }
}

UniChar IE_Settings::PaddingOfKind(uint8_t inKind) const
{
    switch (inKind) {
        case 1:
        case 8:
        case 9:
        case 25:
        case 35:
            return fNumericPadding;
        case 4:
        case 11:
            return fDatePadding;
        case 0:
        case 2:
        case 6:
        case 24:
        case 33:
            return fAlphaPadding;
        default:
            return 0;
    }
}

IE_Field* IE_Settings::AddStreamField(uint8_t inKind, const VString& inName, int16_t inLength)
{
    fImport.push_back(std::make_unique<IE_StreamField>(inKind, inName, inLength, fEngine.get()));
    return fImport.back().get();
}

namespace {

bool IsDefaultExportKind(VDB8ZTableProxy* inTable, short inField)
{
    short length = 0;
    switch (VDB8ZTableProxy::GetFieldKind(inTable, inField, &length, false)) {
        case 3:    // picture
        case 7:    // subtable
        case 30:   // BLOB
        case 38:   // object
            return false;
        default:
            return true;
    }
}

}   // namespace

void IE_Settings::ExportFieldsFromDefaults(IE* inEngine, VDB8ZTableProxy* inTable)
{
    fExport.clear();
    if (inTable == nullptr)
        return;
    std::vector<short> fields;
    inTable->GetValidFields(fields);
    for (short f : fields) {
        // Pictures, subtables, BLOBs and objects have no place in the
        // default list; a list from a bag or a form may still name them.
        if (!IsDefaultExportKind(inTable, f))
            continue;
        VString name;
        VDB8ZTableProxy::GetFieldName(inTable, f, name);
        fExport.push_back(std::make_unique<IE_CritField>(IE_Item(inTable, f, name), inEngine));
    }
}

void IE_Settings::ImportFieldsFromDefaults(VDB8ZTableProxy* inTable, bool inEveryField)
{
    if (inTable == nullptr)
        return;
    // A column named like a field goes to it (a subtable field takes none);
    // the others go in order to the fields a default export writes, so that
    // such a file comes back into the fields it came from.
    std::vector<short> fields;
    inTable->GetValidFields(fields);
    std::vector<short> bindable;
    for (short f : fields)
        if (IsDefaultExportKind(inTable, f))
            bindable.push_back(f);
    // Where the columns are the table's fields in order (no titles, no list
    // of fields the user chose): every record must give one value a field,
    // the first one too, so that a file read with the wrong delimiter, or a
    // short first line, is refused instead of filling the fields with pieces
    // of lines.
    if (inEveryField && !fTitles) {
        while (fImport.size() < bindable.size())
            (void)AddStreamField(0, VString(), 0);
        if (fEngine)
            fEngine->SetExpectedColumns(bindable.size());
    }
    size_t next = 0;
    for (auto& column : fImport) {
        short field = 0;
        VString name = column->GetColumnName();
        // Fixed-width titles keep their padding.
        while (!name.IsEmpty() && name.GetUniChar(name.GetLength()) == fAlphaPadding)
            name.Truncate(name.GetLength() - 1);
        if (!name.IsEmpty())
            field = inTable->FindFieldNoByName(name);
        if (field == 0 && next < bindable.size())
            field = bindable[next];
        ++next;
        if (field == 0 || VDB8ZTableProxy::IsFieldSubTable(inTable, field))
            continue;
        VDB8ZTableProxy::GetFieldName(inTable, field, name);
        column->SetLinkItem(IE_Item(inTable, field, name), true);
    }
}

void IE_Settings::DropEngine() { fEngine.reset(); }

void PlatformToLineEnding(uint8_t inPlatform, std::string& ioDelimiter)
{
    switch (inPlatform) {
        case kIE_PlatformAuto:
        case kIE_PlatformCR:
            ioDelimiter = "\r";
            break;
        case kIE_PlatformCRLF:
            ioDelimiter = "\r\n";
            break;
        case kIE_PlatformLF:
            ioDelimiter = "\n";
            break;
        default:
            break;
    }
}

uint8_t LineEndingToPlatform(const std::string& inDelimiter)
{
    if (inDelimiter == "\r")
        return kIE_PlatformCR;
    if (inDelimiter == "\r\n")
        return kIE_PlatformCRLF;
    if (inDelimiter == "\n")
        return kIE_PlatformLF;
    return kIE_PlatformCustom;
}

void GetSettingsEncodingInfo(bool inExporting, uint8_t inFormat, bool* outSelectable, bool* outShown)
{
    bool selectable = false, shown = false;
    switch (inFormat) {
        case kIE_Text:
        case kIE_FixedText:
        case kIE_SYLK:
            selectable = shown = true;
            break;
        case kIE_DIF:
        case kIE_DBF:
            shown = true;
            break;
        case kIE_XML:
            selectable = shown = inExporting;
            break;
        default:
            break;
    }
    if (outSelectable != nullptr)
        *outSelectable = selectable;
    if (outShown != nullptr)
        *outShown = shown;
}

bool IsPlatformValidForFormat(bool inExporting, uint8_t inFormat, uint8_t inPlatform)
{
    if (inPlatform > kIE_PlatformCustom)
        return false;
    switch (inFormat) {
        case kIE_Text:
        case kIE_FixedText:
            return true;
        case kIE_DIF:
        case kIE_SYLK:
            return inExporting ? inPlatform != kIE_PlatformCustom
                               : inPlatform >= kIE_PlatformCR && inPlatform <= kIE_PlatformLF;
        case kIE_DBF:
        case kIE_8Z:
            return inPlatform == kIE_PlatformAuto;
        case kIE_XML:
            return inExporting ? inPlatform != kIE_PlatformCustom : inPlatform == kIE_PlatformAuto;
        default:
            return false;
    }
}

namespace {

std::unique_ptr<IE> MakeEngine(uint8_t inFormat, IE_Settings* inSettings, VDBLanguageContext* inContext)
{
    switch (inFormat) {
        case kIE_Text:
            return std::make_unique<TEXT_IE>(inSettings, inContext);
        case kIE_FixedText:
            return std::make_unique<FxTEXT_IE>(inSettings, inContext);
        case kIE_DIF:
            return std::make_unique<DIF_IE>(inSettings, inContext);
        case kIE_SYLK:
            return std::make_unique<SYLK_IE>(inSettings, inContext);
        case kIE_DBF:
            return std::make_unique<DBF_IE>(inSettings, inContext);
        case kIE_8Z:
            return std::make_unique<_8Z_IE>(inSettings, inContext);
        case kIE_XML:
            return std::make_unique<XML_IE>(inSettings, inContext);
        default:
            return nullptr;
    }
}

}   // namespace

IE* IE_Settings::NewIEForFormat(uint8_t inFormat, VDBLanguageContext* inContext)
{
    fEngine = MakeEngine(inFormat, this, inContext);
    if (fEngine != nullptr)
        fFormat = inFormat;
    return fEngine.get();
}

namespace {

// The character set a file detected as that format is read in: DOS for DIF
// and dBASE, UTF-8 for the others; a text file's byte-order mark names its
// own (the mark would otherwise be read in a set it does not name).
const char* DetectedImportCharSetName(uint8_t inFormat, CharSet inFound)
{
    switch (inFormat) {
        case kIE_DIF:
        case kIE_DBF:
            return VTextConverters::GetNameFromCharSet(VTC_IBM437);
        case kIE_Text:
        case kIE_FixedText:
            if (const char* name = VTextConverters::GetNameFromCharSet(inFound))
                return name;
            return VTextConverters::GetNameFromCharSet(VTC_UTF_8);
        case kIE_SYLK:
            return VTextConverters::GetNameFromCharSet(VTC_DefaultTextFile);
        default:
            return VTextConverters::GetNameFromCharSet(VTC_UTF_8);
    }
}

}   // namespace

IE* IE_Settings::NewIEForFile(VDBLanguageContext* inContext)
{
    // By the file's kind first, then by letting each engine read the header.
    std::string extension = std::filesystem::path(fPath.ToStdString()).extension().string();
    for (char& c : extension)
        c = char(std::tolower(uint8_t(c)));
    std::vector<uint8_t> order;
    if (extension == ".8zie")
        order = {kIE_8Z};
    else if (extension == ".dbf")
        order = {kIE_DBF};
    else if (extension == ".slk" || extension == ".sylk")
        order = {kIE_SYLK};
    else if (extension == ".dif")
        order = {kIE_DIF};
    else if (extension == ".xml")
        order = {kIE_XML};
    else if (extension == ".txt" || extension == ".csv" || extension == ".tab" || extension == ".text")
        order = {kIE_XML, kIE_SYLK, kIE_Text};
    else
        order = {kIE_SYLK, kIE_DIF, kIE_DBF, kIE_8Z, kIE_XML, kIE_FixedText, kIE_Text};
    for (uint8_t format : order) {
        std::unique_ptr<IE> engine = MakeEngine(format, this, inContext);
        // The fixed-width attempt reads without a field delimiter.
        const std::string delimiter = fFieldDelimiter;
        if (format == kIE_FixedText && order.size() > 1)
            fFieldDelimiter.clear();
        // A file only tried as XML reports nothing of its parse.
        const bool report = fReportXMLErrors;
        if (format == kIE_XML && order.size() > 1)
            fReportXMLErrors = false;
        const bool read = engine != nullptr && engine->ReadHeader() == kIE_OK;
        fReportXMLErrors = report;
        if (read) {
            fEngine = std::move(engine);
            fFormat = format;
            fEncoding = VString(DetectedImportCharSetName(format, fEngine->GetActualCharSet()));
            return fEngine.get();
        }
        fFieldDelimiter = delimiter;
    }
    fEngine.reset();
    return nullptr;
}

}   // namespace ovak::ie
