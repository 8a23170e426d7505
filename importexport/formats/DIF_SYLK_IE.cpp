// Data Interchange Format and symbolic-link spreadsheet text.
#include <cstdio>
#include <cstdlib>

#include "importexport/formats/detail/IEFormats.h"

namespace ovak::ie {

namespace {

// Both writers send these kinds out as text. They add kinds 4 and 11 and fields that have a format
// at the call, so a change here shifts cells between the text and number branches of DIF and SYLK
// alike.
bool IsAlphaKind(uint8_t inKind) { return inKind == 0 || inKind == 2 || inKind == 24 || inKind == 33; }

// The format must give fewer than 64 characters, because snprintf returns the length it wanted and
// not the length that fitted. The one format used, "%.18G", stays far below that. A failed
// conversion gives an empty string.
std::string Printf(const char* inFormat, double inValue)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, inFormat, inValue);
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

// A null value counts as 0. A value that is not CV_Real is read through its integer member, so
// integer kinds can share the number branch.
double RealOf(const IE_Value* inValue)
{
    if (inValue == nullptr)
        return 0;
    return inValue->fKind == CV_Real ? inValue->fReal : double(inValue->fInteger);
}

// The text of one line of the file, without its end.
bool ReadLineText(IE& ioEngine, std::string& outLine)
{
    VString text;
    if (!ioEngine.Read_Line(text))
        return false;
    outLine = text.ToStdString();
    return true;
}

}   // namespace

void Get8ZVersionString(VString& outText) { outText = VString("8Z 03.0.2"); }

// ---------------------------------------------------------------------------
// DIF

void DIF_IE::WriteLine(const char* inText)
{
    (void)Write_StringFile(VString(inText));
    Write_CR();
}

// Writes one quoted string on exactly one line, which ReadCell depends on because it reads a cell
// as two lines. A CR or LF becomes a space (CR LF gives two) and a quote is doubled: a"b is
// written as "a""b". ReadCell undoes the doubling, but the line ends are not restored.
void DIF_IE::Write_DIF_StringFile(const VString& inText)
{
    std::u16string units;
    units.push_back(u'"');
    for (VIndex i = 1; i <= inText.GetLength(); ++i) {
        const UniChar c = inText.GetUniChar(i);
        if (c == '\r' || c == '\n')
            units.push_back(u' ');
        else if (c == '"') {
            units.push_back(u'"');
            units.push_back(u'"');
        } else {
            units.push_back(char16_t(c));
        }
    }
    units.push_back(u'"');
    VString text;
    text.FromUniString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
    (void)Write_StringFile(text);
    Write_CR();
}

// A header item is three lines: topic, number pair, string. ReadHeader reads in the same steps of
// three and wants TABLE first, VECTORS and TUPLES before DATA, and the first tuple right after
// DATA's third line. VECTORS carries the record count and TUPLES the column count, and ReadHeader
// assigns them in the same roles.
bool DIF_IE::WriteHeader()
{
    VString version;
    Get8ZVersionString(version);
    WriteLine("TABLE");
    WriteLine("0,1");
    Write_DIF_StringFile(version);
    WriteLine("VECTORS");
    WriteLine(("0," + std::to_string(GetAbsRecordCount())).c_str());
    WriteLine("\"\"");
    WriteLine("TUPLES");
    WriteLine(("0," + std::to_string(fSettings->ExportFields().size())).c_str());
    WriteLine("\"\"");
    WriteLine("DATA");
    WriteLine("0,0");
    WriteLine("\"\"");
    return IsOutputOK();
}

// A record is the two lines of its BOT mark and then two lines for each field. SkipStreamRecord
// relies on that fixed size, so a branch that wrote one line more or less would put the reader out
// of step.
bool DIF_IE::WriteRecord(int32_t inIndex)
{
    WriteLine("-1,0");
    WriteLine("BOT");
    for (auto& f : fSettings->ExportFields()) {
        const uint8_t kind = f->GetKind();
        const IE_Value* v = f->GetValue(inIndex);
        // This test comes first so that a number or boolean with a format is written as its
        // formatted text and not as a bare value.
        if (IsAlphaKind(kind) || kind == 4 || kind == 11 || !f->GetFormat().IsEmpty()) {
            VString text;
            f->GetFormattedValue(text, inIndex, false, false);
            WriteLine("1,0");
            Write_DIF_StringFile(text);
        } else if (kind == 1 || kind == 25 || kind == 35) {
            // Eighteen significant digits are more than the 17 a double needs to come back
            // unchanged. The value 1.5 gives the lines "0,1.5" and "V".
            WriteLine(("0," + Printf("%.18G", RealOf(v))).c_str());
            WriteLine("V");
        } else if (kind == 8 || kind == 9) {
            WriteLine(("0," + std::to_string(v != nullptr ? int32_t(v->fInteger) : 0)).c_str());
            WriteLine("V");
        } else if (kind == 6) {
            const bool yes = v != nullptr && v->fBool;
            // A boolean has the numeric cell type 0. The TRUE or FALSE on its second line is what
            // tells it from a number, and GetStreamRecord looks for exactly these words.
            WriteLine(yes ? "0,1" : "0,0");
            WriteLine(yes ? "TRUE" : "FALSE");
        } else {
            // Every row holds as many cells as the header's TUPLES says:
            // a kind without text form is an empty string.
            WriteLine("1,0");
            Write_DIF_StringFile(VString());
        }
    }
    return IsOutputOK();
}

// EOD stands where the next BOT would be, so GetStreamRecord finds the end here even if the header
// promised more records.
bool DIF_IE::WriteEOF()
{
    WriteLine("-1,0");
    WriteLine("EOD");
    return IsOutputOK();
}

// Accepts the stream only if TABLE is the first topic and both counts are known when DATA comes.
// Other topics are passed over, three lines at a time. On a mismatch the position goes back to 0
// before the format is declined.
int16_t DIF_IE::ReadHeader()
{
    if (!OpenInputStream())
        return kIE_NotThisFormat;
    bool first = true, vectors = false, tuples = false;
    std::string topic, numbers, value;
    while (ReadLineText(*this, topic)) {
        if (!ReadLineText(*this, numbers) || !ReadLineText(*this, value))
            break;
        if (first && topic != "TABLE")
            break;
        first = false;
        const size_t comma = numbers.find(',');
        // The count is the part after the comma: "0,250" gives 250. Without a comma the string is
        // empty and strtol makes it 0.
        const std::string number = comma != std::string::npos ? numbers.substr(comma + 1) : std::string();
        if (topic == "VECTORS") {
            const long count = std::strtol(number.c_str(), nullptr, 10);
            if (count < 0 || count > 0x7fffffffL)
                break;
            fRecordCount = int32_t(count);
            vectors = true;
        } else if (topic == "TUPLES") {
            const long count = std::strtol(number.c_str(), nullptr, 10);
            // The column count is kept in an int16_t, so a larger number is refused before the
            // cast could change it.
            if (count < 0 || count > 32767)
                break;
            fColumns = int16_t(count);
            tuples = true;
        } else if (topic == "DATA") {
            if (vectors && tuples) {
                fDataStart = GetPos();
                return kIE_OK;
            }
            break;
        }
    }
    (void)SetPos(0);
    return kIE_NotThisFormat;
}

// Reads the two lines of a cell: "0,12.5" gives type 0 and number "12.5", and the second line
// gives the string. Both outputs are filled whatever the type is, and the caller picks the one
// that applies. False means that the stream ended inside the cell.
bool DIF_IE::ReadCell(int32_t& outType, VString& outNumber, VString& outString)
{
    std::string line, text;
    if (!ReadLineText(*this, line) || !ReadLineText(*this, text))
        return false;
    const size_t comma = line.find(',');
    outType = int32_t(std::strtol(line.substr(0, comma).c_str(), nullptr, 10));
    outNumber = VString(comma != std::string::npos ? line.substr(comma + 1).c_str() : "");
    // A string: outer quotes removed, doubled quotes undoubled.
    std::string s = text;
    // The length test keeps a line holding a single quote from being taken for both the opening
    // and the closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        s = s.substr(1, s.size() - 2);
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            out += s[i];
            if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"')
                ++i;
        }
        s = out;
    }
    outString = VString(s.c_str());
    return true;
}

// Derives the columns from the first record: cell type 0 makes a column of kind 1 and type 1 a
// column of kind 0. Booleans are type 0 too, so they get kind 1 and are later delivered as 1 or 0.
// The position returns to fDataStart so that the same record is read again as data.
int16_t DIF_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fSettings->ImportFields().clear();
    if (!SetPos(fDataStart))
        return kIE_NotThisFormat;
    std::string line;
    (void)ReadLineText(*this, line);
    (void)ReadLineText(*this, line);
    for (int16_t i = 0; i < fColumns; ++i) {
        int32_t type = 0;
        VString number, text;
        if (!ReadCell(type, number, text))
            break;
        if (type == 0)
            (void)fSettings->AddStreamField(1, VString(), 0);
        else if (type == 1)
            (void)fSettings->AddStreamField(0, VString(), 0);
    }
    (void)SetPos(fDataStart);
    return kIE_OK;
}

// Counts lines without looking at them: with three columns a record is 2 + 2 * 3 = 8 lines.
int16_t DIF_IE::SkipStreamRecord()
{
    std::string line;
    for (int i = 0; i < 2 + 2 * fColumns; ++i)
        if (!ReadLineText(*this, line))
            return kIE_EndOfData;
    ++fNextIndex;
    return kIE_OK;
}

int16_t DIF_IE::GetStreamRecord()
{
    // fNextIndex counts from the start of the file, while SetValue takes a row within the current
    // window, hence the subtraction of fWindowStart further down.
    if (fNextIndex >= fRecordCount)
        return kIE_EndOfData;
    std::string line;
    // When no BOT follows, the header's count was too high. It is lowered to the number of records
    // really read, so later calls stop at the test above.
    if (!ReadLineText(*this, line) || !ReadLineText(*this, line) || line != "BOT") {
        fRecordCount = fNextIndex;
        return kIE_EndOfData;
    }
    const int32_t at = fNextIndex - fWindowStart;
    auto& columns = fSettings->ImportFields();
    // The loop runs over the header's column count, not over the import fields. Cells without a
    // field must still be read, or the next record would start in the middle of this one.
    for (size_t c = 0; c < size_t(fColumns); ++c) {
        int32_t type = 0;
        VString number, text;
        if (!ReadCell(type, number, text))
            return kIE_NotThisFormat;
        if (c >= columns.size() || type == -1)
            continue;
        if (type == 0) {
            const std::string indicator = text.ToStdString();
            if (indicator == "TRUE" || indicator == "FALSE")
                columns[c]->SetValue(VString(indicator == "TRUE" ? "1" : "0"), at, fPreview);
            else
                columns[c]->SetValue(number, at, fPreview);
        } else if (type == 1) {
            columns[c]->SetValue(text, at, fPreview);
        }
    }
    ++fNextIndex;
    return kIE_OK;
}

// ---------------------------------------------------------------------------
// SYLK

void SYLK_IE::Write_SYLK_StringFile(const VString& inText)
{
    // A carriage return inside a text becomes escape, space and ':' with CRLF files, or '=' with
    // others, so that the cell stays on one line. Unquote accepts both forms and turns them back
    // into a carriage return.
    const bool windows = fSettings->GetPlatform() == kIE_PlatformCRLF;
    VString out("\"");
    for (VIndex i = 1; i <= inText.GetLength(); ++i) {
        const UniChar c = inText.GetUniChar(i);
        if (c == '\r') {
            out.AppendUniChar(27);
            out.AppendUniChar(' ');
            out.AppendUniChar(windows ? ':' : '=');
        } else {
            out.AppendUniChar(c);
        }
    }
    out.AppendUniChar('"');
    (void)Write_StringFile(out);
}

bool SYLK_IE::WriteHeader()
{
    VString version;
    Get8ZVersionString(version);
    VString line("ID;P");
    line.AppendString(version);
    (void)Write_StringFile(line);
    Write_CR();
    return IsOutputOK();
}

// Finishes the cell line that WriteRecord began with its coordinates. A kind without a branch
// leaves an empty ";K", which ReadRow still counts as a value, so the following cells keep their
// columns.
void SYLK_IE::WriteField(const IE_Field& inField, int32_t inIndex)
{
    (void)Write_StringFile(VString(";K"));
    const uint8_t kind = inField.GetKind();
    const IE_Value* v = inField.GetValue(inIndex);
    if (IsAlphaKind(kind) || !inField.GetFormat().IsEmpty() || kind == 4 || kind == 11) {
        VString text;
        inField.GetFormattedValue(text, inIndex, false, false);
        Write_SYLK_StringFile(text);
    } else if (kind == 1 || kind == 25 || kind == 35) {
        (void)Write_StringFile(VString(Printf("%.18G", RealOf(v)).c_str()));
    } else if (kind == 6) {
        (void)Write_StringFile(VString(v != nullptr && v->fBool ? "TRUE" : "FALSE"));
    } else if (kind == 8 || kind == 9) {
        (void)Write_StringFile(VString(std::to_string(v != nullptr ? int32_t(v->fInteger) : 0).c_str()));
    }
    Write_CR();
}

bool SYLK_IE::WriteRecord(int32_t inIndex)
{
    int column = 1;
    for (auto& f : fSettings->ExportFields()) {
        // Only the first cell names its row, and the others belong to it by order. With
        // fWindowStart 100 and inIndex 0 the lines begin "C;Y101;X1", "C;X2", "C;X3".
        std::string head =
            column == 1 ? "C;Y" + std::to_string(fWindowStart + inIndex + 1) + ";X1" : "C;X" + std::to_string(column);
        (void)Write_StringFile(VString(head.c_str()));
        WriteField(*f, inIndex);
        ++column;
    }
    return IsOutputOK();
}

bool SYLK_IE::WriteEOF()
{
    (void)Write_StringFile(VString("E"));
    Write_CR();
    return IsOutputOK();
}

// Looks at the last five bytes first: the file must end with a line holding only E, in one of the
// three line end styles. Then the first line must begin with "ID;". Data starts at the line after
// it.
int16_t SYLK_IE::ReadHeader()
{
    if (!OpenInputStream())
        return kIE_NotThisFormat;
    if (fFileSize < 5 || !SetPos(fFileSize - 5))
        return kIE_NotThisFormat;
    char tail[5];
    if (!ReadBytes(tail, 5))
        return kIE_NotThisFormat;
    const std::string t(tail, 5);
    const bool ends = t.substr(2) == "\nE\n" || t.substr(2) == "\rE\r" || t == "\r\nE\r\n";
    (void)SetPos(0);
    std::string first;
    if (!ends || !ReadLineText(*this, first) || first.rfind("ID;", 0) != 0) {
        (void)SetPos(0);
        return kIE_NotThisFormat;
    }
    fDataStart = GetPos();
    return kIE_OK;
}

namespace {

// Splits at semicolons outside quotes: C;X2;K"a;b" gives C, X2 and K"a;b". The loop runs one step
// past the last character so that the final part is added too. A doubled quote flips the state
// twice and so changes nothing.
std::vector<std::string> SplitParts(const std::string& inLine)
{
    std::vector<std::string> parts;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= inLine.size(); ++i) {
        if (i < inLine.size() && inLine[i] == '"')
            quoted = !quoted;
        if (i == inLine.size() || (inLine[i] == ';' && !quoted)) {
            parts.push_back(inLine.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The value must begin with a quote, which both callers check. Text after the last quote is
// dropped. If the opening quote is the only one, the rest of the value is taken as it is.
std::string Unquote(const std::string& inValue)
{
    const size_t last = inValue.rfind('"');
    std::string s = last > 0 && last != std::string::npos ? inValue.substr(1, last - 1) : inValue.substr(1);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 27 && i + 2 < s.size() && s[i + 1] == ' ' && (s[i + 2] == '=' || s[i + 2] == ':')) {
            out += '\r';
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}   // namespace

// Collects one row, which may be spread over many lines, and advances fNextIndex once. With
// inStore false it makes the same moves but stores nothing, so skipping and reading leave the
// stream at the same place.
int16_t SYLK_IE::ReadRow(bool inStore)
{
    auto& columns = fSettings->ImportFields();
    const int32_t at = fNextIndex - fWindowStart;
    size_t column = 0;
    bool any = false;
    while (true) {
        // Kept so that a line found to belong to the next row can be given back and read again by
        // the next call.
        const int64_t lineStart = GetPos();
        std::string line;
        if (!ReadLineText(*this, line)) {
            if (!any) {
                fRecordCount = fNextIndex;
                return kIE_EndOfData;
            }
            ++fNextIndex;
            return kIE_OK;
        }
        if (line.empty())
            continue;
        // The E line closes a row in progress. Either way the record count becomes exact here,
        // replacing the estimate of BuildCurrentRecord.
        if (line[0] == 'E') {
            if (any) {
                ++fNextIndex;
                fRecordCount = fNextIndex;
                return kIE_OK;
            }
            fRecordCount = fNextIndex;
            return kIE_EndOfData;
        }
        if (line[0] != 'C' && line[0] != 'F')
            continue;
        const std::vector<std::string> parts = SplitParts(line);
        for (size_t p = 1; p < parts.size(); ++p) {
            const std::string& part = parts[p];
            if (part.empty())
                continue;
            if (part[0] == 'Y') {
                const long row = std::strtol(part.c_str() + 1, nullptr, 10);
                // Another row number ends the row only after a value has been taken. Before that
                // it is ignored, so if row 2 is absent, the line of row 3 starts the second
                // record.
                if (row != fNextIndex + 1) {
                    if (any) {
                        (void)SetPos(lineStart);
                        ++fNextIndex;
                        return kIE_OK;
                    }
                }
            } else if (part[0] == 'X') {
                const long x = std::strtol(part.c_str() + 1, nullptr, 10);
                // X counts from 1 and can only move forward. After two values the column index is
                // 2: X3 leaves it there, while X5 moves it to 4 and skips two columns.
                if (x >= 1 && size_t(x - 1) > column)
                    column = size_t(x - 1);
            } else if (part[0] == 'K') {
                any = true;
                std::string value = part.substr(1);
                // Only the bare words TRUE and FALSE become 1 and 0. The same words in quotes
                // remain text.
                if (!value.empty() && value[0] == '"')
                    value = Unquote(value);
                else if (value == "TRUE" || value == "FALSE")
                    value = value == "TRUE" ? "1" : "0";
                if (inStore && column < columns.size()) {
                    VString text(value.c_str());
                    columns[column]->SetValue(text, at, fPreview);
                }
                // Advancing after each value lets a cell without X follow the one before it, and
                // values beyond the known columns are still counted.
                ++column;
            }
        }
    }
}

// Makes one column for each value of row 1 and stops at the first line with another row number or
// at the E line. A line without Y belongs to row 1. Quoted values get their kind from
// GetFieldType, bare TRUE and FALSE get kind 6, and the rest get kind 1.
int16_t SYLK_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fSettings->ImportFields().clear();
    if (!SetPos(fDataStart))
        return kIE_NotThisFormat;
    std::string line;
    while (ReadLineText(*this, line)) {
        if (!line.empty() && line[0] == 'E')
            break;
        if (line.empty() || line[0] != 'C')
            continue;
        const std::vector<std::string> parts = SplitParts(line);
        bool otherRow = false;
        for (size_t p = 1; p < parts.size(); ++p) {
            const std::string& part = parts[p];
            if (!part.empty() && part[0] == 'Y' && std::strtol(part.c_str() + 1, nullptr, 10) != 1)
                otherRow = true;
            if (otherRow || part.empty() || part[0] != 'K')
                continue;
            const std::string value = part.substr(1);
            uint8_t kind = 1;
            if (!value.empty() && value[0] == '"')
                kind = GetFieldType(VString(Unquote(value).c_str()));
            else if (value == "TRUE" || value == "FALSE")
                kind = 6;
            (void)fSettings->AddStreamField(kind, VString(), 0);
        }
        if (otherRow)
            break;
    }
    // A negative count marks an estimate. With 10000 bytes of data of which 100 were used here, it
    // is -100. The minimum of 1 matters because GetStreamRecord takes 0 for an exact count and
    // would read nothing.
    const int64_t used = GetPos() - fDataStart;
    if (used > 0)
        fRecordCount = -int32_t(std::max<int64_t>(1, (fFileSize - fDataStart) / used));
    (void)SetPos(fDataStart);
    return kIE_OK;
}

int16_t SYLK_IE::SkipStreamRecord() { return ReadRow(false); }

int16_t SYLK_IE::GetStreamRecord()
{
    if (fRecordCount >= 0 && fNextIndex >= fRecordCount)
        return kIE_EndOfData;
    return ReadRow(true);
}

}   // namespace ovak::ie
