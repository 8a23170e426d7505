// Delimited text and fixed-width text. Delimited values follow the double
// quote convention of such files: a quoted value holds delimiters, line ends
// and doubled quotes; fixed-width values blank the delimiters instead.
#include <algorithm>
#include <functional>

#include "importexport/formats/detail/IEFormats.h"
#include "platform/core/VTextConverter.h"
#include "values/VLocalizedStrings.h"

namespace ovak::ie {

namespace {

constexpr int kMaxColumns = 32767;
// The width of the record number column of fixed-width text.
constexpr int32_t kLineNumberWidth = 8;

// Also true for an empty string. A space is byte 32 and does not count as a control.
bool OnlyControls(const std::string& inBytes)
{
    return std::all_of(inBytes.begin(), inBytes.end(), [](char c) { return uint8_t(c) < 32; });
}

VString FieldName(int inPosition) { return VString(("Field_" + std::to_string(inPosition)).c_str()); }

// Cuts UTF-8 bytes at a character boundary no longer than inMax bytes.
void CutBytes(std::string& ioBytes, size_t inMax, CharSet inSet)
{
    // The byte tested is the first one to be dropped. If it continues a character, the cut moves
    // back to that character's start: "aé" is 61 C3 A9, and a limit of 2 leaves only "a". Other
    // character sets are cut at the plain byte count.
    if (ioBytes.size() <= inMax)
        return;
    size_t cut = inMax;
    if (inSet == VTC_UTF_8)
        while (cut > 0 && (uint8_t(ioBytes[cut]) & 0xC0) == 0x80)
            --cut;
    ioBytes.resize(cut);
}

}   // namespace

// ---------------------------------------------------------------------------
// Delimited text

namespace {

// The bytes of a shifted UTF-7 run.
bool IsBase64Byte(uint8_t inByte)
{
    return (inByte >= 'A' && inByte <= 'Z') || (inByte >= 'a' && inByte <= 'z') || (inByte >= '0' && inByte <= '9') ||
           inByte == '+' || inByte == '/';
}

}   // namespace

// Settles the line ending, the byte order mark and the start of the data before a record is read.
// Subclass and base share this step: FxTEXT_IE runs it first and then measures lines from
// fDataStart.
int16_t TEXT_IE::ReadHeader()
{
    fDataStart = 0;
    if (!OpenInputStream())
        return kIE_NotThisFormat;
    if (fSettings->GetPlatform() == kIE_PlatformAuto)
        GuessLineEnding();
    CalcEndLen();
    uint8_t head[5] = {0, 0, 0, 0, 0};
    size_t got = 0;
    // A file shorter than five bytes leaves the rest of the array at zero, so each test below also
    // checks how many bytes were really read.
    while (got < 5 && GetByte(head[got]))
        ++got;
    fDetectedCharSet = VTC_UNKNOWN;
    if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        fDetectedCharSet = VTC_UTF_16_BigEndian;
        fDataStart = 2;
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        fDetectedCharSet = VTC_UTF_16_SmallEndian;
        fDataStart = 2;
    } else if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        fDetectedCharSet = VTC_UTF_8;
        fDataStart = 3;
    } else if (got >= 4 && head[0] == '+' && head[1] == '/' && head[2] == 'v' &&
               (head[3] == '8' || head[3] == '9' || head[3] == '+' || head[3] == '/')) {
        fDetectedCharSet = VTC_UTF_7;
        // "+/v8-" is the mark alone. "+/v8" before a character that ends the
        // shifted run by itself is too; in the other forms the mark's last
        // byte also carries bits of the first character, so the bytes are
        // decoded from the start (the converter drops the leading mark).
        if (got == 5 && head[3] == '8' && head[4] == '-')
            fDataStart = 5;
        else if (head[3] == '8' && (got == 4 || !IsBase64Byte(head[4])))
            fDataStart = 4;
    }
    // A character set chosen in the settings wins over the mark. The mark's bytes are skipped by
    // fDataStart all the same.
    if (fDetectedCharSet != VTC_UNKNOWN && GetSettingsCharSet() == VTC_UNKNOWN)
        fActualCharSet = fDetectedCharSet;
    (void)SetPos(fDataStart);
    if (fSettings->GetPlatform() == kIE_PlatformAuto)
        GuessLineEnding();
    fFirstLine = fSettings->GetFirstImportedLine();
    return kIE_OK;
}

// A negative fRecordCount is an estimate and a count from 0 up is left alone. The estimate is the
// data size over the average record size: 10 records in 500 bytes of a 10000 byte file give 50
// bytes each, so -200. The upper bound keeps the value within int32_t.
void TEXT_IE::UpdateEstimate(int32_t inRead)
{
    if (fRecordCount >= 0 || inRead <= 0)
        return;
    if (fNextIndex < -fRecordCount) {
        const int64_t used = fInputPos - fDataStart;
        const int64_t perRecord = used / inRead;
        if (perRecord > 0) {
            const int64_t estimate = (fFileSize - fDataStart) / perRecord;
            fRecordCount = -int32_t(std::min<int64_t>(std::max<int64_t>(estimate, fNextIndex + 1), 0x7ffffffe));
        }
    } else {
        // More records exist than were estimated, so the estimate is moved to one past the records
        // read, which keeps it ahead of them.
        fRecordCount = -(fNextIndex + 1);
    }
}

// Works out the columns, their names and kinds and a first record estimate from the title line and
// the first data record. It leaves the stream and fDataStart at that first data record, so
// GetStreamRecord never sees the titles or the skipped lines.
int16_t TEXT_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fRecordCount = 0;
    fSettings->ImportFields().clear();
    if (!SetPos(fDataStart))
        return kIE_NotThisFormat;
    // The first record must end within the scan limit.
    {
        int64_t count = 0;
        bool ended = false;
        size_t match = 0;
        // Line feeds are not counted towards the limit, and the end of the file counts as the end
        // of the record. The variable match tells how many bytes of the record end have been seen
        // in a row.
        while (count < kIE_ScanLimit) {
            uint8_t b = 0;
            if (!GetByte(b)) {
                ended = true;
                break;
            }
            if (!fEndRec.empty() && b == uint8_t(fEndRec[match])) {
                if (++match == fEndRec.size()) {
                    ended = true;
                    break;
                }
            } else {
                match = 0;
            }
            if (b != '\n')
                ++count;
        }
        // No column has been added at this point, and GetStreamRecord reports the end of data when
        // there are no columns. The alert is therefore followed by an import of nothing, although
        // the result is kIE_OK.
        if (!ended) {
            IE_Alert(15, 0, fSettings->GetFilePath());
            return kIE_OK;
        }
    }
    (void)SetPos(fDataStart);
    const std::string& field = fSettings->GetFieldDelimiter();
    const bool titles = fSettings->GetFirstLineIsNames();
    const int32_t first = fFirstLine;
    // ReadStopBytes returns 2 when it reaches its limit, so a very long line is read in several
    // turns. A result of 3 is the end of the data and makes the caller give up.
    auto skipLine = [&]() {
        std::string ignored;
        int stop = 2;
        while (stop == 2) {
            ignored.clear();
            stop = ReadStopBytes(ignored, kIE_ScanLimit, fEndRec, std::string(), false);
        }
        return stop != 3;
    };
    // Values are read as the records are (quoted values whole), so that the
    // columns are those the records have.
    auto readValue = [&](std::string& outBytes, bool inBraces) {
        outBytes.clear();
        bool quoted = false;
        return ReadDelimitedValue(outBytes, field, fEndRec, inBraces, quoted);
    };
    if (titles) {
        for (int32_t l = 1; l <= first - 2; ++l)
            if (!skipLine())
                return kIE_OK;
        int stop = 0;
        int columns = 0;
        while (stop == 0 && columns < kMaxColumns) {
            std::string bytes;
            stop = readValue(bytes, false);
            // An end of data with no bytes is not a title, so it must not add a column.
            if (stop == 3 && bytes.empty())
                break;
            VString name;
            DecodeBytes(bytes, name);
            (void)fSettings->AddStreamField(0, name, 0);
            ++columns;
        }
    } else {
        for (int32_t l = 1; l <= first - 1; ++l)
            if (!skipLine())
                return kIE_OK;
    }
    // Moved past the titles because the size estimates here and in UpdateEstimate measure from
    // this position.
    fDataStart = fInputPos;
    const bool braces = GetActualCharSet() == VTC_UTF_8 && fSettings->GetBraces();
    int stop = 0;
    size_t column = 0;
    bool any = false;
    while (stop == 0 && column < size_t(kMaxColumns)) {
        std::string bytes;
        stop = readValue(bytes, braces);
        if (stop == 3 && bytes.empty() && column == 0)
            break;
        any = true;
        VString text;
        DecodeBytes(bytes, text);
        const uint8_t kind = GetFieldType(text);
        // With titles the columns already exist and only receive a kind, and surplus values add
        // none. Without titles the values make the columns: a,,5 gives Field_1, a column of kind 0
        // without a name, and Field_3.
        if (titles) {
            if (column < fSettings->ImportFields().size())
                fSettings->ImportFields()[column]->SetKind(kind);
        } else if (text.IsEmpty()) {
            (void)fSettings->AddStreamField(0, VString(), 0);
        } else {
            (void)fSettings->AddStreamField(kind, FieldName(int(column) + 1), 0);
        }
        ++column;
    }
    // The size of the first record serves as the average: 5000 bytes of data and a record of 50
    // give -100.
    const int64_t lineEnd = fInputPos - fDataStart;
    if (any && lineEnd > 0)
        fRecordCount = -int32_t(std::min<int64_t>((fFileSize - fDataStart) / lineEnd, 0x7ffffffe));
    // The estimate must stay negative, since UpdateEstimate leaves a count of 0 untouched and
    // would never refine it.
    if (any && fRecordCount == 0)
        fRecordCount = -1;
    (void)SetPos(fDataStart);
    return kIE_OK;
}

int16_t TEXT_IE::SkipStreamRecord()
{
    // Value by value, so that a quoted line end does not end the record.
    const std::string& field = fSettings->GetFieldDelimiter();
    std::string ignored;
    bool quoted = false;
    bool any = false;
    int stop = 0;
    while (stop == 0) {
        ignored.clear();
        stop = ReadDelimitedValue(ignored, field, fEndRec, false, quoted);
        // Tells a last record without a line end from the real end of the data. An empty value in
        // quotes and a lone delimiter both count as content.
        any = any || quoted || !ignored.empty() || stop == 0;
    }
    if (stop == 3 && !any) {
        if (fRecordCount < 0)
            fRecordCount = fNextIndex;
        return kIE_EndOfData;
    }
    ++fNextIndex;
    return kIE_OK;
}

// Reads one record into the window row at fNextIndex - fWindowStart. ReadDelimitedValue answers 0
// after a field delimiter, 1 after a record end and 3 at the end of the data, and the code below
// chooses by these numbers.
int16_t TEXT_IE::GetStreamRecord()
{
    auto& columns = fSettings->ImportFields();
    if (columns.empty())
        return kIE_EndOfData;
    // A count of 0 does not stop the reading here. The end is then found by the first value that
    // comes back empty with stop 3.
    if (fRecordCount >= 0 && fNextIndex >= fRecordCount && fRecordCount != 0)
        return kIE_EndOfData;
    const std::string& field = fSettings->GetFieldDelimiter();
    const int32_t at = fNextIndex - fWindowStart;
    bool quoted = false;
    auto readValue = [&](VString& outText) {
        std::string bytes;
        const int stop = ReadDelimitedValue(bytes, field, fEndRec, false, quoted);
        // Records that end with a line feed may come from a file whose lines
        // end with CR LF: the CR is the line end's, not the last value's.
        if (!quoted && stop == 1 && fEndRec == "\n" && !bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        // A quoted value is the file's own, line ends and all.
        if (!quoted && OnlyControls(bytes))
            bytes.clear();
        DecodeBytes(bytes, outText);
        return stop;
    };
    VString text;
    int stop = readValue(text);
    // An empty quoted value at the very end is still a record, which is why quoted is tested along
    // with the text.
    if (stop == 3 && text.IsEmpty() && !quoted) {
        fRecordCount = fNextIndex;
        return kIE_EndOfData;
    }
    // The record ended at once, without a delimiter or quotes. Such a line is also exempt from the
    // column count check below.
    const bool emptyLine = stop == 1 && text.IsEmpty() && !quoted;
    if (emptyLine) {
        // An empty line: a record of empty values, unless it is the last one.
        uint8_t ahead = 0;
        // One byte is read only to learn whether anything follows, and the position is then put
        // back so that the next record keeps its first byte.
        const int64_t here = fInputPos;
        if (!GetByte(ahead)) {
            fRecordCount = fNextIndex;
            return kIE_EndOfData;
        }
        (void)SetPos(here);
    }
    size_t column = 0;
    columns[column++]->SetValue(text, at, fPreview);
    // Values beyond the known columns are read and counted but not stored, so that column ends up
    // as the true number of values for the check that follows.
    while (stop == 0) {
        stop = readValue(text);
        if (column < columns.size())
            columns[column]->SetValue(text, at, fPreview);
        ++column;
    }
    // A record with more or fewer values than the file's columns would put
    // its values into the wrong fields: the import is refused on it.
    const size_t expected = GetExpectedColumns(columns.size());
    if (!emptyLine && column != expected) {
        // Picks the first column left without a value: with 3 expected and 2 values that is index
        // 2, and the reason reads "2 values for 3 columns". With too many values no column is
        // named in the call.
        const size_t named = std::min(column, std::min(expected, columns.size()) - 1);
        VString name;
        columns[named]->GetName(name, false);
        if (name.IsEmpty())
            name = columns[named]->GetColumnName();
        const std::string reason = std::to_string(column) + (column == 1 ? " value" : " values") + " for " +
                                   std::to_string(expected) + (expected == 1 ? " column" : " columns");
        RefuseRecord(at, column < expected ? name : VString(), VString(reason.c_str()), true);
    }
    // Columns the record has no value for are left empty.
    for (; column < columns.size(); ++column)
        columns[column]->SetValue(VString(), at, fPreview);
    ++fNextIndex;
    // Stop 3 means this record ran to the end of the data, so the count becomes exact. Otherwise
    // only the estimate is adjusted.
    if (stop == 3)
        fRecordCount = fNextIndex;
    else
        UpdateEstimate(fNextIndex);
    return kIE_OK;
}

void TEXT_IE::BlankEndMarkers(VString& ioText) const
{
    // Markers are matched on the characters, before encoding, so that no
    // byte of a wider encoding is taken for one.
    const VIndex length = ioText.GetLength();
    // The blanking is done in place, one space for each unit, so the text keeps its length: with
    // the delimiter "||" the text a||b becomes a, two spaces, b.
    UniChar* units = ioText.GetCPointerForWrite(length);
    if (units == nullptr)
        return;
    auto blank = [&](const std::string& inMarker) {
        // An empty marker or one that starts with a zero byte stands for no marker and blanks
        // nothing.
        if (inMarker.empty() || inMarker[0] == 0)
            return;
        const VIndex n = VIndex(inMarker.size());
        for (VIndex at = 0; at + n <= length; ++at) {
            VIndex k = 0;
            while (k < n && units[at + k] == UniChar(uint8_t(inMarker[size_t(k)])))
                ++k;
            if (k == n) {
                for (k = 0; k < n; ++k)
                    units[at + k] = ' ';
                // Together with the loop's own step this moves to the unit after the match, so
                // that overlapping matches are not looked for.
                at += n - 1;
            }
        }
    };
    blank(fSettings->GetFieldDelimiter());
    blank(fEndRec);
    // A lone CR or LF would end the line for line-based readers as well.
    if (fEndRec == "\r\n" || fEndRec == "\r" || fEndRec == "\n")
        for (VIndex i = 0; i < length; ++i)
            if (units[i] == '\r' || units[i] == '\n')
                units[i] = ' ';
    (void)ioText.Validate(length);
}

// A quick test on the first unit of each marker only. A value holding just the start of a longer
// delimiter also answers true, which costs no more than needless quotes in Write_Value. It must
// never miss a value that needs them.
bool TEXT_IE::MayHoldEndMarkers(const VString& inText) const
{
    const std::string& delimiter = fSettings->GetFieldDelimiter();
    const UniChar first = delimiter.empty() ? 0 : UniChar(uint8_t(delimiter[0]));
    const UniChar end = fEndRec.empty() ? 0 : UniChar(uint8_t(fEndRec[0]));
    const UniChar* units = inText.GetCPointer();
    const VIndex length = inText.GetLength();
    for (VIndex i = 0; i < length; ++i) {
        const UniChar c = units[i];
        if ((c == first && first != 0) || (c == end && end != 0) || c == '\r' || c == '\n' || c == '"')
            return true;
    }
    return false;
}

// Chooses between three forms: plain bytes when nothing in the value can be mistaken, blanked
// markers when a quote itself begins a delimiter, and otherwise quotes around the value.
// fValueBytes is a shared buffer that each call overwrites.
bool TEXT_IE::Write_Value(const VString& inText)
{
    if (!MayHoldEndMarkers(inText)) {
        EncodeText(inText, fValueBytes);
        return Write_File(fValueBytes.data(), fValueBytes.size());
    }
    // Between double quotes, its own quotes doubled, a value keeps its
    // delimiters and line ends: the reader takes it back whole. With a quote
    // for a delimiter, the delimiters of the value are blanked instead.
    const std::string& delimiter = fSettings->GetFieldDelimiter();
    if ((!delimiter.empty() && delimiter[0] == '"') || (!fEndRec.empty() && fEndRec[0] == '"')) {
        VString text(inText);
        BlankEndMarkers(text);
        EncodeText(text, fValueBytes);
        return Write_File(fValueBytes.data(), fValueBytes.size());
    }
    const UniChar* units = inText.GetCPointer();
    const VIndex length = inText.GetLength();
    VString quoted;
    quoted.AppendUniChar('"');
    // Every quote of the value is written twice, so the reader can tell it from the closing one:
    // a"b,c is written as "a""b,c".
    for (VIndex i = 0; i < length; ++i) {
        quoted.AppendUniChar(units[i]);
        if (units[i] == '"')
            quoted.AppendUniChar('"');
    }
    quoted.AppendUniChar('"');
    EncodeText(quoted, fValueBytes);
    return Write_File(fValueBytes.data(), fValueBytes.size());
}

// The byte order mark must come before the title and column names, because ReadHeader looks for it
// in the first bytes of the file. VTC_UTF_16 gets the same mark as the small endian form. The
// UTF-7 mark is the five byte form that ReadHeader can skip whole.
bool TEXT_IE::WriteHeader()
{
    if (fSettings->GetWithBOM()) {
        const CharSet set = GetActualCharSet();
        if (set == VTC_UTF_7)
            Write_File("+/v8-", 5);
        switch (set) {
            case VTC_UTF_16_BigEndian:
                Write_File("\xFE\xFF", 2);
                break;
            case VTC_UTF_16_SmallEndian:
            case VTC_UTF_16:
                Write_File("\xFF\xFE", 2);
                break;
            case VTC_UTF_8:
                Write_File("\xEF\xBB\xBF", 3);
                break;
            default:
                break;
        }
    }
    // A title line, then the column titles (headed by the line number
    // column's title when the records are numbered).
    WriteTitleLine();
    if (fSettings->GetFirstLineIsNames()) {
        // WriteRecord puts the line number in front under the same setting. Both places must
        // agree, or the titles would stand one column beside their values.
        if (fSettings->GetWithLineNumber()) {
            VString line;
            gs(line, 440, 9);
            (void)Write_Value(line);
            WriteFieldDelimiter();
        }
        WriteFields([this](IE_Field& inField) {
            VString name;
            inField.GetName(name, false);
            (void)Write_Value(name);
        });
    }
    return IsOutputOK();
}

void TEXT_IE::WriteFieldDelimiter()
{
    // The marker bytes may not exist yet, since the line number column calls this before
    // WriteFields has run.
    PrepareMarkerBytes();
    Write_File(fDelimiterBytes.data(), fDelimiterBytes.size());
}

void TEXT_IE::WriteTitleLine()
{
    if (!fSettings->GetUseTitle())
        return;
    // The line end is encoded here and not taken from fEndBytes, because the title is written
    // before PrepareMarkerBytes has necessarily run.
    std::string end;
    EncodeText(VString(fEndRec.c_str()), end);
    (void)Write_Value(fSettings->GetTitle());
    Write_File(end.data(), end.size());
}

VString TEXT_IE::LineNumber(int32_t inIndex) const
{
    // Numbers count from 1 over the whole export and not for each window: fWindowStart 1000 and
    // inIndex 0 give 1001. The sum is made in 64 bits so that it cannot overflow.
    return VString(std::to_string(int64_t(fWindowStart) + inIndex + 1).c_str());
}

// Keeps the encoded delimiter and record end from one record to the next. They are encoded again
// only if the character set, the delimiter or fEndRec differs from the three values remembered at
// the last encoding, so a new input to the encoding must be added to that test.
void TEXT_IE::PrepareMarkerBytes()
{
    const CharSet set = GetActualCharSet();
    const std::string& delimiter = fSettings->GetFieldDelimiter();
    if (set == fMarkerSet && delimiter == fMarkerDelimiter && fEndRec == fMarkerEnd)
        return;
    EncodeText(VString(delimiter.c_str()), fDelimiterBytes);
    EncodeText(VString(fEndRec.c_str()), fEndBytes);
    fMarkerSet = set;
    fMarkerDelimiter = delimiter;
    fMarkerEnd = fEndRec;
}

// Puts the delimiter between fields and the record end after the last one. The callback writes the
// value alone, which lets titles and records, delimited and fixed width, share one layout.
void TEXT_IE::WriteFields(const std::function<void(IE_Field&)>& inWrite)
{
    PrepareMarkerBytes();
    bool first = true;
    for (auto& f : fSettings->ExportFields()) {
        if (!first)
            Write_File(fDelimiterBytes.data(), fDelimiterBytes.size());
        first = false;
        inWrite(*f);
    }
    Write_File(fEndBytes.data(), fEndBytes.size());
}

// Numbers and formatted values both go through Write_Value, so a formatted number that contains
// the delimiter is quoted like any text.
bool TEXT_IE::WriteRecord(int32_t inIndex)
{
    if (fSettings->GetWithLineNumber()) {
        (void)Write_Value(LineNumber(inIndex));
        WriteFieldDelimiter();
    }
    WriteFields([this, inIndex](IE_Field& inField) {
        VString text;
        inField.GetFormattedValue(text, inIndex, false, false);
        (void)Write_Value(text);
    });
    return IsOutputOK();
}

bool TEXT_IE::WriteEOF()
{
    // The marker's bytes are written as they are, without conversion to the output character set.
    const std::string& eof = fSettings->GetEOFMarker();
    if (!eof.empty())
        Write_File(eof.data(), eof.size());
    return IsOutputOK();
}

// ---------------------------------------------------------------------------
// Fixed width

int16_t FxTEXT_IE::ReadHeader()
{
    if (TEXT_IE::ReadHeader() != kIE_OK)
        return kIE_NotThisFormat;
    // Returns false only when no bytes were left at all. The flag outEnded is set when the record
    // end was found within 1024 bytes, so a longer line or a last line without an end does not
    // qualify.
    auto lineLength = [&](int64_t& outLength, bool& outEnded) {
        std::string bytes;
        const int stop = ReadStopBytes(bytes, 1024, fEndRec, std::string(), false);
        outLength = int64_t(bytes.size());
        outEnded = stop == 0;
        return stop != 3 || !bytes.empty();
    };
    int64_t first = 0, second = 0;
    bool ended = false;
    if (!lineLength(first, ended) || !ended)
        return kIE_NotThisFormat;
    if (!lineLength(second, ended) || !ended || second == 0)
        return kIE_NotThisFormat;
    // The width is taken from the second line because the first may be a title line of another
    // length.
    fLineWidth = int32_t(second);
    // Up to 100 more lines must have exactly this width in bytes and hold no byte below 32. One
    // line that differs is enough to decline the format. Running out of lines earlier is accepted.
    for (int i = 0; i < 100; ++i) {
        std::string bytes;
        const int stop = ReadStopBytes(bytes, 1024, fEndRec, std::string(), false);
        if (stop == 3 && bytes.empty())
            break;
        VString text;
        DecodeBytes(bytes, text);
        if (int64_t(bytes.size()) != fLineWidth || OnlyControls(bytes) ||
            std::any_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 32; }))
            return kIE_NotThisFormat;
        if (stop == 3)
            break;
    }
    (void)SetPos(fDataStart);
    if (first != fLineWidth)
        fFirstLine = 2;
    return kIE_OK;
}

int16_t FxTEXT_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fRecordCount = 0;
    fSettings->ImportFields().clear();
    if (!SetPos(fDataStart))
        return kIE_NotThisFormat;
    // A first imported line of 2 or more implies titles on the line before it, even if the setting
    // for names is off.
    const bool titles = fFirstLine >= 2 || fSettings->GetFirstLineIsNames();
    for (int32_t l = 1; l <= fFirstLine - 2; ++l) {
        std::string ignored;
        if (ReadStopBytes(ignored, kIE_ScanLimit, fEndRec, std::string(), false) == 3)
            return kIE_OK;
    }
    // Cuts one line into pieces with ReadFxBytes and leaves out empty ones. If the cutting stopped
    // before the line's end, the remainder is read and dropped, so the next call starts on a new
    // line.
    auto pieces = [&](std::vector<std::string>& outPieces) {
        int stop = 0;
        while (outPieces.size() < size_t(kMaxColumns)) {
            std::string bytes;
            stop = ReadFxBytes(bytes, kIE_FirstValueLimit);
            if (!bytes.empty())
                outPieces.push_back(bytes);
            if (stop != 0)
                break;
        }
        if (stop != 1 && stop != 3) {
            std::string rest;
            (void)ReadStopBytes(rest, kIE_ScanLimit, fEndRec, std::string(), false);
        }
    };
    const UniChar pad = fSettings->GetAlphaPadding();
    if (titles) {
        std::vector<std::string> names;
        pieces(names);
        for (const std::string& n : names) {
            VString name;
            DecodeBytes(n, name);
            // The size in bytes of the piece goes along with the column. GetStreamRecord reads by
            // bytes too, so a width in characters would not fit once a character takes more than
            // one.
            IE_Field* f = fSettings->AddStreamField(0, name, int16_t(n.size()));
            (void)f;
        }
    }
    fDataStart = fInputPos;
    std::vector<std::string> values;
    pieces(values);
    for (size_t i = 0; i < values.size(); ++i) {
        VString text;
        DecodeBytes(values[i], text);
        // Trailing padding is removed before the kind is guessed, so that GetFieldType sees the
        // value and not its filling.
        while (!text.IsEmpty() && text.GetUniChar(text.GetLength()) == pad)
            text.Truncate(text.GetLength() - 1);
        const uint8_t kind = GetFieldType(text);
        if (titles) {
            if (i < fSettings->ImportFields().size())
                fSettings->ImportFields()[i]->SetKind(kind);
        } else {
            (void)fSettings->AddStreamField(kind, VString(), int16_t(values[i].size()));
        }
    }
    // Line ends are not part of fLineWidth, so the estimate runs a little high: 100 lines of 20
    // bytes plus CR LF are 2200 bytes and give -110. UpdateEstimate corrects it during reading.
    // The test for a positive width also prevents a division by zero.
    if (fLineWidth > 0)
        fRecordCount = -int32_t(std::min<int64_t>((fFileSize - fDataStart) / fLineWidth, 0x7ffffffe));
    if (fRecordCount == 0 && !values.empty())
        fRecordCount = -1;
    (void)SetPos(fDataStart);
    return kIE_OK;
}

int16_t FxTEXT_IE::GetStreamRecord()
{
    auto& columns = fSettings->ImportFields();
    if (columns.empty())
        return kIE_EndOfData;
    const int32_t at = fNextIndex - fWindowStart;
    bool lineEnded = false;
    bool endOfData = false;
    bool any = false;
    for (auto& column : columns) {
        VString text;
        // The line was shorter than the columns. The remaining ones get an empty value instead of
        // bytes from the next line.
        if (lineEnded) {
            column->SetValue(text, at, fPreview);
            continue;
        }
        std::string bytes;
        // A column without a width takes whatever is left of the line, up to kIE_FirstValueLimit.
        const int64_t width = column->GetFxLen() > 0 ? column->GetFxLen() : kIE_FirstValueLimit;
        const int stop = ReadStopBytes(bytes, width, fEndRec, std::string(), false);
        if (stop == 3)
            endOfData = true;
        // Stop 2 means that the column's width was filled and the line goes on. Other results mean
        // that the line or the data ended.
        if (stop != 2)
            lineEnded = true;
        if (!bytes.empty())
            any = true;
        DecodeBytes(bytes, text);
        // The padding is that of the target item's type if the column has an item, otherwise that
        // of the column's own kind. Where that kind has none, the text padding is used. Only
        // padding at the end is removed.
        const uint8_t kind = column->GetItem() != nullptr ? column->GetItem()->GetType() : column->GetKind();
        UniChar pad = fSettings->PaddingOfKind(kind);
        if (pad == 0)
            pad = fSettings->GetAlphaPadding();
        while (!text.IsEmpty() && text.GetUniChar(text.GetLength()) == pad)
            text.Truncate(text.GetLength() - 1);
        column->SetValue(text, at, fPreview);
    }
    if (!any && endOfData) {
        fRecordCount = fNextIndex;
        return kIE_EndOfData;
    }
    // If the last column filled its width, the line's end has not been read yet. Without this step
    // the next record would begin with it, or with surplus bytes of this line.
    if (!lineEnded) {
        std::string rest;
        const int stop = ReadStopBytes(rest, kIE_ScanLimit, fEndRec, std::string(), false);
        if (stop == 3)
            endOfData = true;
    }
    ++fNextIndex;
    if (endOfData)
        fRecordCount = fNextIndex;
    else
        UpdateEstimate(fNextIndex);
    return kIE_OK;
}

void FxTEXT_IE::Write_PaddedStringFile(const VString& inText, int32_t inWidth, UniChar inPad)
{
    // Works on a copy, as blanking changes the text. The width is in encoded bytes, so the order
    // is fixed: blank, encode, cut, fill up on the right. With width 5, ab becomes ab and three
    // padding characters of one byte.
    VString text(inText);
    BlankEndMarkers(text);
    std::string bytes;
    EncodeText(text, bytes);
    CutBytes(bytes, size_t(std::max(inWidth, 0)), GetActualCharSet());
    std::string pad;
    VString padText;
    padText.AppendUniChar(inPad);
    EncodeText(padText, pad);
    // An empty encoded padding would never lengthen the value, so the loop must not start with it.
    while (int32_t(bytes.size()) < inWidth && !pad.empty())
        bytes += pad;
    // A padding character of several bytes can overshoot the width, so the result is cut once
    // more.
    CutBytes(bytes, size_t(std::max(inWidth, 0)), GetActualCharSet());
    Write_File(bytes.data(), bytes.size());
}

bool FxTEXT_IE::WriteHeader()
{
    WriteTitleLine();
    if (fSettings->GetFirstLineIsNames()) {
        if (fSettings->GetWithLineNumber()) {
            VString line;
            gs(line, 440, 9);
            Write_PaddedStringFile(line, kLineNumberWidth, fSettings->GetAlphaPadding());
            WriteFieldDelimiter();
        }
        // Names are cut or filled to the same GetFxLen as the values in WriteRecord, which keeps
        // titles and data aligned.
        WriteFields([this](IE_Field& inField) {
            VString name;
            inField.GetName(name, false);
            Write_PaddedStringFile(name, inField.GetFxLen(), fSettings->GetAlphaPadding());
        });
    }
    return IsOutputOK();
}

bool FxTEXT_IE::WriteRecord(int32_t inIndex)
{
    if (fSettings->GetWithLineNumber()) {
        // The number uses the same width of 8 bytes as its title but the numeric padding. It
        // passes through the same cutting, so no more than 8 bytes of it are written.
        Write_PaddedStringFile(LineNumber(inIndex), kLineNumberWidth, fSettings->GetNumericPadding());
        WriteFieldDelimiter();
    }
    WriteFields([this, inIndex](IE_Field& inField) {
        VString text;
        inField.GetFormattedValue(text, inIndex, false, false);
        const UniChar pad = fSettings->PaddingOfKind(inField.GetKind());
        if (pad != 0)
            Write_PaddedStringFile(text, inField.GetFxLen(), pad);
    });
    return IsOutputOK();
}

}   // namespace ovak::ie
