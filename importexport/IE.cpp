// The engine's loops, windows and reading and writing primitives.
#include "importexport/detail/IE.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "database/conversion/LegacyFieldTypes.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBSelectionArrays.h"
#include "database/VDBTableContext.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "importexport/detail/IEValues.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/DateTime8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/datasources/VDataSources.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VLanguageErrors.h"

namespace ovak::ie {

namespace {

// One read fills up to 65536 bytes. GetByte takes bytes from this buffer, and SetPos moves freely
// inside it without touching the stream, so the many one-unit steps back during parsing stay
// cheap.
constexpr size_t kInputBuffer = 1 << 16;

// The form events of a run: a record loaded, a record validated.
constexpr int32_t kFormEvent_Load = 1;
constexpr int32_t kFormEvent_Validate = 3;

// Progress actions of the standard indicator: importing and exporting.
constexpr int32_t kProgressImport = 15;
constexpr int32_t kProgressExport = 12;

// Ties a progress session to a scope: the constructor begins it and the destructor ends it, so
// each break out of a run's loop closes the session. The indicator may be null; then no session is
// begun and Move says to go on.
struct Progress {
    Progress(bool inImport, uint8_t inFormat, int64_t inMax)
    {
        fIndicator = AdoptRef(
            V8ZProgressIndicator::CreateStdProgress(inImport ? kProgressImport : kProgressExport, kProgress_Delayed));
        if (fIndicator) {
            VString message;
            IE_ProgressMessage(inFormat, message);
            fIndicator->BeginSession(inMax, message, true);
        }
    }
    ~Progress()
    {
        if (fIndicator)
            fIndicator->EndSession();
    }
    // False when the user asked to stop.
    bool Move(int64_t inValue) { return !fIndicator || fIndicator->Progress(inValue); }
    VRefPtr<V8ZProgressIndicator> fIndicator;
};

bool IsNumberText(const VString& inText, UniChar inPadding)
{
    const VIndex n = inText.GetLength();
    if (n == 0)
        return false;
    for (VIndex i = n - 1; i >= 1; --i) {
        const UniChar c = inText.GetUniChar(i);
        if (c < '0' || c > '9') {
            if (c != '.' && c != ',')
                return false;
            break;
        }
    }
    for (VIndex i = 1; i <= n; ++i) {
        const UniChar c = inText.GetUniChar(i);
        if (!((c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '-' || c == '.' || c == inPadding))
            return false;
    }
    return true;
}

}   // namespace

// The format number counts from 0 and the list's items from 1, so format 0 takes item 1 of list
// 431. The two placeholders in braces go out as they are; nothing here puts numbers in their
// place.
void IE_ProgressMessage(uint8_t inFormat, VString& outMessage)
{
    VString name;
    gs(outMessage, 440, 5);
    gs(name, 431, inFormat + 1);
    outMessage.AppendString(name);
    outMessage.AppendString(VString("  {curValue}/{maxValue}"));
}

// The settings and the context are kept as plain pointers and the destructor leaves them alone, so
// both must outlive the engine.
IE::IE(IE_Settings* inSettings, VDBLanguageContext* inContext) : fSettings(inSettings), fContext(inContext) {}

// Closes whatever stream is still open. DoExport sets fOutput back to null after its own fclose,
// which keeps this from closing the same stream twice.
IE::~IE()
{
    if (fInput != nullptr)
        std::fclose(fInput);
    if (fOutput != nullptr)
        std::fclose(fOutput);
}

// Takes the base context attached to the language context, or failing that the one attached to its
// parent owner. The result is null without a context, without a base or while the settings' table
// number is 0, so callers test it. It is looked up afresh at each call and so follows SetTable, as
// when a run makes or drops a table.
VDBTableContext* IE::TableContext() const
{
    VDBBaseContext* base = fContext != nullptr ? fContext->GetAttachedBaseContext() : nullptr;
    if (base == nullptr && fContext != nullptr)
        base = fContext->GetParentOwner()->GetAttachedBaseContext();
    return base != nullptr && fSettings->GetTable() != 0 ? base->GetTableContext(fSettings->GetTable(), true) : nullptr;
}

// ---------------------------------------------------------------------------
// Character set

CharSet IE::GetSettingsCharSet() const
{
    if (fSettings->GetEncoding().IsEmpty())
        return VTC_UNKNOWN;
    return VTextConverters::GetCharSetFromName(fSettings->GetEncoding().ToStdString());
}

void IE::LoadActualCharSet()
{
    fActualCharSet = GetSettingsCharSet();
    // An import without a named set reads the set its byte-order mark gave.
    if (fActualCharSet == VTC_UNKNOWN && fSettings->IsForImport())
        fActualCharSet = fDetectedCharSet;
}

// While no set is known each call tries again, and the UTF-8 fallback is returned without being
// stored. A byte-order mark found later can therefore still decide the set. DoImport and DoExport
// put the field back to unknown when they end, so the next run reads the settings anew.
CharSet IE::GetActualCharSet()
{
    if (fActualCharSet == VTC_UNKNOWN)
        LoadActualCharSet();
    return fActualCharSet == VTC_UNKNOWN ? VTC_UTF_8 : fActualCharSet;
}

// Bytes that the chosen set cannot decode are tried once more as UTF-8. The second result is not
// checked, so callers get no sign of a failed conversion.
void IE::DecodeBytes(const std::string& inBytes, VString& outText)
{
    const CharSet set = GetActualCharSet();
    if (!outText.FromBlock(inBytes.data(), inBytes.size(), set))
        outText.FromBlock(inBytes.data(), inBytes.size(), VTC_UTF_8);
}

void IE::EncodeText(const VString& inText, std::string& outBytes)
{
    outBytes.clear();
    if (!inText.ToBlock(outBytes, GetActualCharSet()))
        (void)inText.ToBlock(outBytes, VTC_UTF_8);
}

// ---------------------------------------------------------------------------
// Input

bool IE::OpenInputStream()
{
    // A file already open is only rewound; its size and buffer stay as they were set at the first
    // opening.
    if (fInput != nullptr)
        return SetPos(0);
    const std::string path = fSettings->GetFilePath().ToStdString();
    if (path.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    fInput = std::fopen(path.c_str(), "rb");
    if (fInput == nullptr)
        return false;
    fFileSize = int64_t(std::filesystem::file_size(path, ec));
    fBuffer.resize(kInputBuffer);
    fBufferPos = fBufferEnd = 0;
    fInputPos = 0;
    return true;
}

// The caller's position is fInputPos, and the buffer's first byte lies fBufferPos before it. With
// fInputPos 1000, fBufferPos 200 and fBufferEnd 500 the buffer covers 800 to 1300, so a move to
// 900 only sets fBufferPos to 100. The end, 1300, counts as inside: the next GetByte then finds
// the buffer used up and refills it.
bool IE::SetPos(int64_t inPosition)
{
    if (fInput == nullptr || inPosition < 0)
        return false;
    // Within the buffer: move there.
    const int64_t bufferStart = fInputPos - int64_t(fBufferPos);
    if (inPosition >= bufferStart && inPosition <= bufferStart + int64_t(fBufferEnd)) {
        fBufferPos = size_t(inPosition - bufferStart);
        fInputPos = inPosition;
        return true;
    }
    if (std::fseek(fInput, long(inPosition), SEEK_SET) != 0)
        return false;
    // An emptied buffer makes the next GetByte call Fill, which works out its file offset from
    // fInputPos. The fields are changed only after the seek succeeded, so a failed move leaves the
    // reader where it was.
    fBufferPos = fBufferEnd = 0;
    fInputPos = inPosition;
    return true;
}

// Replaces the whole buffer with the bytes that follow it in the file, so it may be called only
// when the buffer is used up; unread bytes would be lost. fInputPos does not change, since filling
// consumes nothing. At the end of the file both buffer marks become 0 and the position still
// holds, so SetPos keeps working.
bool IE::Fill()
{
    if (fInput == nullptr)
        return false;
    // Keep the stream's file position at the end of the buffer.
    const int64_t bufferStart = fInputPos - int64_t(fBufferPos);
    if (std::fseek(fInput, long(bufferStart + int64_t(fBufferEnd)), SEEK_SET) != 0)
        return false;
    const size_t got = std::fread(fBuffer.data(), 1, fBuffer.size(), fInput);
    fBufferPos = 0;
    fBufferEnd = got;
    return got > 0;
}

bool IE::GetByte(uint8_t& outByte)
{
    if (fBufferPos >= fBufferEnd && !Fill())
        return false;
    outByte = fBuffer[fBufferPos++];
    ++fInputPos;
    return true;
}

// On failure the bytes read before the end of the file are already consumed and stored; a caller
// that wants to try something else must move back itself.
bool IE::ReadBytes(void* outBytes, size_t inLength)
{
    auto* out = static_cast<uint8_t*>(outBytes);
    for (size_t i = 0; i < inLength; ++i)
        if (!GetByte(out[i]))
            return false;
    return true;
}

// Reads one unit of the actual character set: two bytes for the UTF-16 sets, four for the UTF-32
// sets and one for the others. A UTF-8 character of several bytes thus arrives as several units,
// and a UTF-16 surrogate pair as two. An incomplete unit at the end of the file gives false.
bool IE::GetChar(uint32_t& outUnit, int& outSize)
{
    const CharSet set = GetActualCharSet();
    int size = 1;
    bool bigEndian = false;
    switch (set) {
        case VTC_UTF_16:
            size = 2;
            break;
        case VTC_UTF_16_BigEndian:
            size = 2;
            bigEndian = true;
            break;
        case VTC_UTF_16_SmallEndian:
            size = 2;
            break;
        case VTC_UTF_32:
            size = 4;
            break;
        case VTC_UTF_32_BigEndian:
            size = 4;
            bigEndian = true;
            break;
        case VTC_UTF_32_SmallEndian:
            size = 4;
            break;
        default:
            break;
    }
    uint8_t bytes[4];
    for (int i = 0; i < size; ++i)
        if (!GetByte(bytes[i]))
            return false;
    uint32_t unit = 0;
    // The sets that name no byte order are read low byte first. For the bytes 00 41 in the
    // big-endian set, bytes[1] gives 0x41 and bytes[0] adds 0 shifted by 8, so the unit is 0x0041.
    for (int i = 0; i < size; ++i)
        unit |= uint32_t(bytes[bigEndian ? size - 1 - i : i]) << (8 * i);
    outUnit = unit;
    outSize = size;
    return true;
}

// Called after a carriage return that ended a record or line, so that CR and CRLF files read
// alike. A unit other than a line feed belongs to the next value and is given back by returning to
// the remembered position.
void IE::SkipNL()
{
    uint32_t unit = 0;
    int size = 0;
    const int64_t before = fInputPos;
    if (GetChar(unit, size) && unit != '\n')
        (void)SetPos(before);
}

namespace {

// Appends the bytes of one unit as the file has them.
void AppendUnit(std::string& ioBytes, uint32_t inUnit, int inSize, CharSet inSet)
{
    // The exact reverse of the assembly in GetChar. Values are gathered in the file's own encoding
    // and decoded in one go by DecodeBytes, so characters made of several units are whole by then.
    const bool big = inSet == VTC_UTF_16_BigEndian || inSet == VTC_UTF_32_BigEndian;
    for (int i = 0; i < inSize; ++i) {
        const int shift = 8 * (big ? inSize - 1 - i : i);
        ioBytes.push_back(char(uint8_t(inUnit >> shift)));
    }
}

}   // namespace

// Appends the value's bytes to ioBytes and tells what ended it: 0 the first delimiter, 1 the
// second, 2 the limit, 3 the end of the file. Only bytes added by this call count against inMax,
// so after a 2 the caller can call again and go on with the same string. After a 3 the bytes read
// so far remain in ioBytes.
int IE::ReadStopBytes(std::string& ioBytes, int64_t inMax, const std::string& inFirst, const std::string& inSecond,
                      bool inBraces)
{
    if (inMax == 0)
        return 2;
    // Brace counting is switched off when a delimiter itself contains a brace, because that
    // delimiter could otherwise be hidden by the depth it changes.
    const bool braces = inBraces && inFirst.find_first_of("{}") == std::string::npos &&
                        inSecond.find_first_of("{}") == std::string::npos;
    const CharSet set = GetActualCharSet();
    const size_t start = ioBytes.size();
    size_t matched[2] = {0, 0};
    // Units of a delimiter that has only partly matched are already in ioBytes, since they may
    // turn out to be ordinary text. This counts their bytes so that a full match can take them off
    // again.
    size_t matchedBytes[2] = {0, 0};
    const std::string* stops[2] = {&inFirst, &inSecond};
    int depth = 0;
    uint32_t unit = 0;
    int size = 0;
    // Files of one byte a unit are scanned a run at a time: the bytes that
    // start no stop sequence and are no line feed go over together.
    const bool bytewise = set != VTC_UTF_16 && set != VTC_UTF_16_BigEndian && set != VTC_UTF_16_SmallEndian &&
                          set != VTC_UTF_32 && set != VTC_UTF_32_BigEndian && set != VTC_UTF_32_SmallEndian;
    // A delimiter that is empty or starts with a zero byte counts as absent, here and in the
    // matching loop below.
    const bool hasFirst[2] = {!inFirst.empty() && inFirst[0] != 0, !inSecond.empty() && inSecond[0] != 0};
    const uint8_t first[2] = {hasFirst[0] ? uint8_t(inFirst[0]) : uint8_t(0),
                              hasFirst[1] ? uint8_t(inSecond[0]) : uint8_t(0)};
    while (true) {
        // The quick scan is allowed only between matches: with a delimiter partly matched or
        // braces being counted, each unit has to go through the slower steps below.
        if (bytewise && !braces && matched[0] == 0 && matched[1] == 0 && inMax > 0) {
            if (fBufferPos >= fBufferEnd && !Fill())
                return 3;
            const uint8_t* run = fBuffer.data() + fBufferPos;
            // The room left under the limit, so that a run never passes it: with inMax 100 and 30
            // bytes already added by this call, at most 70 more are taken.
            const size_t room = size_t(inMax - int64_t(ioBytes.size() - start));
            const size_t limit = std::min(fBufferEnd - fBufferPos, room);
            size_t k = 0;
            while (k < limit) {
                const uint8_t b = run[k];
                if (b == '\n' || (hasFirst[0] && b == first[0]) || (hasFirst[1] && b == first[1]))
                    break;
                ++k;
            }
            // A run of length 0 means that the next byte is a line feed or may begin a delimiter.
            // Control then falls through to GetChar, which consumes at least that byte, so the
            // loop cannot stand still.
            if (k > 0) {
                ioBytes.append(reinterpret_cast<const char*>(run), k);
                fBufferPos += k;
                fInputPos += int64_t(k);
                if (int64_t(ioBytes.size() - start) >= inMax)
                    return 2;
                continue;
            }
        }
        if (!GetChar(unit, size))
            return 3;
        // Inside braces neither delimiters nor line feeds have a meaning, so an object stays one
        // value. With a comma as delimiter, the comma in {"a":1,"b":2} is met at depth 1 and kept;
        // the closing brace brings the depth back to 0, and a comma after it ends the value.
        if (braces) {
            if (unit == '{')
                ++depth;
            else if (unit == '}' && depth > 0)
                --depth;
        }
        if (depth == 0) {
            for (int s = 0; s < 2; ++s) {
                const std::string& stop = *stops[s];
                if (stop.empty() || stop[0] == 0)
                    continue;
                // The cast keeps delimiter bytes of 0x80 and above from turning negative where
                // char is signed; they would then never equal the unsigned unit.
                if (unit == uint8_t(stop[matched[s]])) {
                    if (++matched[s] == stop.size()) {
                        // The last unit of the delimiter was not appended, only the ones before
                        // it. For the value ab and the delimiter ||, ioBytes holds ab| with
                        // matchedBytes[s] at 1 when the second bar arrives, and is cut back to ab.
                        ioBytes.resize(ioBytes.size() - matchedBytes[s]);
                        if (unit == '\r')
                            SkipNL();
                        return s;
                    }
                    matchedBytes[s] += size_t(size);
                } else {
                    matched[s] = 0;
                    matchedBytes[s] = 0;
                }
            }
            if (unit == '\n')
                continue;   // a line feed outside a stop sequence is dropped
        }
        AppendUnit(ioBytes, unit, size, set);
        // Checked after the append, so a value that exactly fills the limit returns 2 even when
        // its delimiter comes next; the following call then finds that delimiter.
        if (int64_t(ioBytes.size() - start) >= inMax)
            return 2;
    }
}

// Reads one value, quoted or not, through to its delimiter, with the same results as ReadStopBytes
// except that 2 never comes back: the loops go on until a delimiter or the end of the file.
// Surrounding quotes are taken off and doubled ones made single. outQuoted lets the caller tell a
// quoted empty value from a missing one.
int IE::ReadDelimitedValue(std::string& ioBytes, const std::string& inFirst, const std::string& inSecond, bool inBraces,
                           bool& outQuoted)
{
    outQuoted = false;
    const CharSet set = GetActualCharSet();
    const int64_t start = fInputPos;
    uint32_t unit = 0;
    int size = 0;
    if (!GetChar(unit, size))
        return 3;
    // With a quote for a delimiter there is no quoting.
    const bool quoteIsStop = (!inFirst.empty() && inFirst[0] == '"') || (!inSecond.empty() && inSecond[0] == '"');
    // The first unit was only looked at. For an unquoted value it goes back to the file, as it may
    // be the value's first character or already the delimiter of an empty value.
    if (unit != '"' || quoteIsStop) {
        (void)SetPos(start);
        int stop = ReadStopBytes(ioBytes, kIE_FirstValueLimit, inFirst, inSecond, inBraces);
        while (stop == 2)
            stop = ReadStopBytes(ioBytes, kIE_ScanLimit, inFirst, inSecond, inBraces);
        return stop;
    }
    outQuoted = true;
    while (int64_t(ioBytes.size()) < kIE_ScanLimit) {
        if (!GetChar(unit, size))
            return 3;   // no closing quote: the value as far as the file goes
        if (unit != '"') {
            AppendUnit(ioBytes, unit, size, set);
            continue;
        }
        // A second quote right after the first stands for one quote in the value; anything else
        // means the value is closed, and that unit must be given back because it is usually the
        // delimiter. So "a ""b""", gives a "b": the two pairs each add one quote, and the last
        // quote is followed by the comma.
        const int64_t after = fInputPos;
        if (GetChar(unit, size) && unit == '"') {
            AppendUnit(ioBytes, unit, size, set);
            continue;
        }
        // The closing quote: the value ends at the next delimiter.
        (void)SetPos(after);
        break;
    }
    // Goes on to the delimiter, which must be consumed before the next value. Text between the
    // closing quote and the delimiter is added to the value: "ab"cd followed by a comma gives
    // abcd. Braces are not counted here.
    int stop = ReadStopBytes(ioBytes, kIE_ScanLimit, inFirst, inSecond, false);
    while (stop == 2)
        stop = ReadStopBytes(ioBytes, kIE_ScanLimit, inFirst, inSecond, false);
    return stop;
}

bool IE::Read_Stop(VString& outText, int& outStop, int64_t inMax, const std::string& inFirst,
                   const std::string& inSecond, bool inBraces)
{
    std::string bytes;
    const int stop = ReadStopBytes(bytes, inMax, inFirst, inSecond, inBraces);
    DecodeBytes(bytes, outText);
    // At the end of the file the text read so far is still handed over in outText, while outStop
    // is left unset. A caller that wants the last value of a file without a closing delimiter must
    // look at the text despite the false.
    if (stop == 3)
        return false;
    outStop = stop;
    return true;
}

// Reads one fixed-width value of at most inMax bytes, with the return codes of ReadStopBytes.
// Besides a full width, a field delimiter or a record end, a run of padding can end it early. It
// works on single bytes, whatever the character set, and bytes stay in ioBytes until a delimiter
// completes.
int IE::ReadFxBytes(std::string& ioBytes, int64_t inMax)
{
    const uint8_t pad = uint8_t(fSettings->GetAlphaPadding());
    const std::string& field = fSettings->GetFieldDelimiter();
    const std::string& rec = fEndRec;
    size_t fieldMatch = 0, recMatch = 0;
    int padRun = 0;
    int64_t count = 0;
    while (count < inMax) {
        uint8_t b = 0;
        if (!GetByte(b))
            return 3;
        if (!field.empty() && field[0] != 0) {
            if (b == uint8_t(field[fieldMatch])) {
                if (++fieldMatch == field.size()) {
                    // All but the last byte of the delimiter were appended as data while it was
                    // still incomplete, hence size minus one.
                    ioBytes.resize(ioBytes.size() - (field.size() - 1));
                    return 0;
                }
            } else {
                fieldMatch = 0;
            }
        }
        if (!rec.empty()) {
            if (b == uint8_t(rec[recMatch])) {
                if (++recMatch == rec.size()) {
                    ioBytes.resize(ioBytes.size() - std::min(ioBytes.size(), rec.size() - 1));
                    if (b == '\r')
                        SkipNL();
                    return 1;
                }
            } else {
                recMatch = 0;
            }
        }
        if (b == '\n')
            continue;
        // Two or more padding bytes followed by another byte mark the end of the value, and that
        // byte begins the next one, so it is put back. With a space as padding and a width of 10,
        // ab, three spaces and cd give ab with its three spaces and result 0; the next read starts
        // at c.
        if (padRun >= 2 && b != pad) {
            (void)SetPos(fInputPos - 1);
            return 0;
        }
        ioBytes.push_back(char(b));
        ++count;
        padRun = b == pad ? padRun + 1 : 0;
    }
    // A value that fills its width but ends in padding is complete, 0; one filled to the last byte
    // is reported as 2, like a limit that was reached.
    return padRun >= 2 ? 0 : 2;
}

bool IE::Read_Fx(VString& outText, int& outStop, int64_t inMax)
{
    std::string bytes;
    const int stop = ReadFxBytes(bytes, inMax);
    DecodeBytes(bytes, outText);
    // Unlike Read_Stop, a value cut short by the end of the file counts as read; only having no
    // byte at all gives false. outStop is not set in either case.
    if (stop == 3)
        return !bytes.empty();
    outStop = stop;
    return true;
}

// The result says whether anything was consumed, not whether the line has text: an empty line
// gives true with empty text, and only the end of the file gives false. A last line without a line
// end is still returned.
bool IE::Read_Line(VString& outText)
{
    outText.Clear();
    std::string bytes;
    const CharSet set = GetActualCharSet();
    uint32_t unit = 0;
    int size = 0;
    bool any = false;
    while (GetChar(unit, size)) {
        any = true;
        if (unit == '\n')
            break;
        if (unit == '\r') {
            SkipNL();
            break;
        }
        AppendUnit(bytes, unit, size, set);
    }
    DecodeBytes(bytes, outText);
    return any;
}

bool IE::Read_Buff(int64_t inLength, VString& outText)
{
    outText.Clear();
    // The length is compared with what the file still holds before any memory is reserved for it,
    // so a huge length is refused instead of allocated. A length of 0 passes and gives empty text.
    if (inLength < 0 || inLength > fFileSize - fInputPos)
        return false;
    std::string bytes(size_t(inLength), '\0');
    if (!ReadBytes(bytes.data(), bytes.size()))
        return false;
    DecodeBytes(bytes, outText);
    return true;
}

// Looks for the first CR or LF within the next 65536 bytes and goes back to where it began. A CR
// counts as CRLF only when the very next byte is a line feed; with no line end in that stretch the
// code stays CR.
void IE::GuessLineEnding()
{
    const int64_t start = fInputPos;
    uint8_t code = kIE_PlatformCR;
    for (int i = 0; i < 65536; ++i) {
        uint8_t b = 0;
        if (!GetByte(b))
            break;
        if (b == '\n') {
            code = kIE_PlatformLF;
            break;
        }
        if (b == '\r') {
            uint8_t next = 0;
            code = GetByte(next) && next == '\n' ? kIE_PlatformCRLF : kIE_PlatformCR;
            break;
        }
    }
    (void)SetPos(start);
    fPlatformCode = code;
    fLineEnding = IE_Settings::LineEndingOfPlatform(code);
    // Must come after fLineEnding is set, as the record end is worked out from it.
    CalcEndLen();
}

// With the automatic platform, a record delimiter of a lone CR or LF just means the end of a line
// and is replaced by the line ending that was found. Any other delimiter, such as a semicolon, or
// a fixed platform keeps the settings' bytes exactly.
void IE::CalcEndLen()
{
    const std::string& rec = fSettings->GetRecordDelimiter();
    if (fSettings->GetPlatform() == kIE_PlatformAuto && (rec == "\r" || rec == "\n"))
        fEndRec = fLineEnding;
    else
        fEndRec = rec;
}

// Guesses the kind of a column's sample text and returns its number: 38 an object, 1 a number, 6 a
// boolean word, 11 a time, 4 a date, and 0 for anything else, including empty text. The first test
// that fits wins, so text that passes as a number is never tried as a time or a date.
uint8_t IE::GetFieldType(const VString& inText) const
{
    if (inText.IsEmpty())
        return 0;
    // The brace is checked first so that the JSON parser runs only on likely candidates. Text that
    // starts with a brace but does not parse as an object goes on to the other tests.
    if (inText.GetUniChar(1) == '{') {
        VJSONValue value;
        if (VJSONImporter::ParseString(inText, value) == VE_OK && value.IsObject())
            return 38;
    }
    if (IsNumberText(inText, fSettings->GetNumericPadding()))
        return 1;
    VString yes, no;
    gs(yes, 50, 7);
    gs(no, 50, 8);
    if (yes.IsEmpty())
        yes = VString("True");
    if (no.IsEmpty())
        no = VString("False");
    // The beginning of the text is enough: text that starts with one of the two words and goes on
    // with others also counts as a boolean.
    auto beginsWith = [&](const VString& inWord) {
        if (inWord.IsEmpty() || inText.GetLength() < inWord.GetLength())
            return false;
        VString head;
        inText.GetSubString(1, inWord.GetLength(), head);
        return head.EqualToString(inWord, false);
    };
    if (beginsWith(yes) || beginsWith(no))
        return 6;
    int32_t seconds = 0;
    if (EvalTime(inText, &seconds)) {
        // EvalTime alone does not decide. The time is written back in each of the formats 0 to 5,
        // and only a result equal to the original text proves that it was a time. The seconds are
        // widened before the multiplication, because milliseconds of a large int32 value would
        // overflow.
        for (int format = 0; format <= 5; ++format) {
            VString shown;
            FormatVDuration(VDuration(int64_t(seconds) * 1000), format, shown);
            if (shown.EqualToStringRaw(inText))
                return 11;
        }
    }
    datum date{0, 0, 0};
    EvalDate(inText, &date);
    if (bonnedate(date) && datevalide(date))
        return 4;
    return 0;
}

// ---------------------------------------------------------------------------
// Output

bool IE::Write_File(const void* inBytes, size_t inLength)
{
    // A failure sticks: after one short write every later call returns false without writing.
    // Callers may therefore ignore single results, since DoExport looks at fOutputFailed once at
    // the end.
    if (fOutput == nullptr || fOutputFailed)
        return false;
    // The file belongs to this engine alone: its stream lock is not needed
    // for each of the many small writes of a record.
    if (inLength > 0 && fwrite_unlocked(inBytes, 1, inLength, fOutput) != inLength)
        fOutputFailed = true;
    return !fOutputFailed;
}

bool IE::Write_StringFile(const VString& inText)
{
    std::string bytes;
    EncodeText(inText, bytes);
    return Write_File(bytes.data(), bytes.size());
}

// With the automatic platform this writes the kind of line end that fPlatformCode holds. The
// characters go through the character set, so in a UTF-16 file each takes two bytes. A code not
// listed here writes nothing.
void IE::Write_CR()
{
    const uint8_t platform = fSettings->GetPlatform() != kIE_PlatformAuto ? fSettings->GetPlatform() : fPlatformCode;
    switch (platform) {
        case kIE_PlatformCR:
            (void)Write_StringFile(VString("\r"));
            break;
        case kIE_PlatformCRLF:
            (void)Write_StringFile(VString("\r\n"));
            break;
        case kIE_PlatformLF:
            (void)Write_StringFile(VString("\n"));
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Windows

int16_t IE::ReadHeader()
{
    // Records begin at byte 0. InitBaseRecord and PosStreamRecord go back to fDataStart to reach
    // the first record, so a header that is to be passed over has to be counted in it.
    fDataStart = 0;
    return kIE_OK;
}

int16_t IE::BuildCurrentRecord()
{
    fNextIndex = 0;
    // 0x7fffffff as the window's start means that no window is loaded. The load methods test for
    // it before reusing values, so setting it forces the next request to read again.
    fWindowStart = 0x7fffffff;
    return kIE_OK;
}

int16_t IE::InitBaseRecord()
{
    if (fSettings->IsForImport()) {
        if (!SetPos(fDataStart))
            return kIE_NotThisFormat;
    } else {
        VDBTableContext* table = TableContext();
        fTotal = table != nullptr ? table->CountRecords() : 0;
        fRecordCount = fSettings->GetAllRecords() ? fTotal : (table != nullptr ? table->CountSelectedRecords() : 0);
    }
    fNextIndex = 0;
    fWindowStart = 0x7fffffff;
    return kIE_OK;
}

// Brings the file to the start of the given record. Records have no known offsets, so moving back
// means starting over: from next record 20 to record 5 it returns to fDataStart and skips five.
// Index 0 always moves the file, even when fNextIndex is 0 already, because something else may
// have read in between. The loop relies on SkipStreamRecord raising fNextIndex.
int16_t IE::PosStreamRecord(int32_t inIndex)
{
    if (inIndex == 0 || inIndex < fNextIndex) {
        if (!SetPos(fDataStart))
            return kIE_NotThisFormat;
        fNextIndex = 0;
    }
    while (fNextIndex < inIndex) {
        const int16_t status = SkipStreamRecord();
        if (status != kIE_OK)
            return status;
    }
    return kIE_OK;
}

int16_t IE::LoadStreamRecords(int32_t inFirst, int32_t inCount)
{
    const int32_t window = ArraySize();
    // A request that lies wholly inside the loaded window needs no reading. With a window of 100
    // starting at 200, records 250 to 299 are there, while 250 to 309 start a new window at 250.
    // The test uses the window's capacity, not the number of records actually read.
    if (fWindowStart != 0x7fffffff && inFirst >= fWindowStart && inFirst + inCount <= fWindowStart + window)
        return kIE_OK;
    // A negative count or 0x7fffffff stands for a number of records not known beforehand; then
    // only reading the file shows where it ends.
    if (fRecordCount >= 0 && inFirst >= fRecordCount && fRecordCount != 0x7fffffff)
        return kIE_EndOfData;
    int16_t status = PosStreamRecord(inFirst);
    if (status != kIE_OK)
        return status;
    // PosStreamRecord has left fNextIndex at inFirst. The start has to be set before the records
    // are read, because RefuseValue and RefuseRecord add it to an index within the window.
    fWindowStart = fNextIndex;
    for (auto& f : Fields())
        f->ClearValues();
    int32_t read = 0;
    for (; read < window; ++read) {
        status = GetStreamRecord();
        if (status != kIE_OK)
            break;
    }
    for (auto& f : Fields())
        f->SetArraySize(read);
    fWindowCount = read;
    // During a run one refused value makes the whole window fail, even if all its records were
    // read. DoImport clears fRefusedRecord at its start, so a refusal holds for the rest of that
    // run.
    if (fRefusedRecord >= 0 && !fPreview)
        return kIE_BadValue;
    // Reaching the end after at least one record is a success; the caller recognises the last
    // window by fWindowCount being smaller than ArraySize().
    if (status == kIE_EndOfData)
        return read > 0 ? kIE_OK : kIE_EndOfData;
    return status;
}

void IE::RefuseValue(int32_t inIndex, const VString& inField, const VString& inText)
{
    // Only the first refusal is kept, since that is the one the user is told about, and a preview
    // keeps none.
    if (fPreview || fRefusedRecord >= 0)
        return;
    fRefusedRecord = (fWindowStart == 0x7fffffff ? 0 : fWindowStart) + inIndex;
    fRefusedField = inField;
    fRefusedText = inText;
    fRefusedReason.Clear();
}

void IE::RefuseRecord(int32_t inIndex, const VString& inField, const VString& inReason, bool inShape)
{
    const int32_t record = (fWindowStart == 0x7fffffff ? 0 : fWindowStart) + inIndex;
    // A refusal about the record's shape may replace an earlier one of the same record, but never
    // one of another record. The reason replaces the refused text, and DoImport's message shows
    // whichever was given. Index 4 in a window starting at 100 is record 104 here and appears as
    // record 105 in the message.
    if (fPreview || (fRefusedRecord >= 0 && !(inShape && fRefusedRecord == record)))
        return;
    fRefusedRecord = record;
    fRefusedField = inField;
    fRefusedText.Clear();
    fRefusedReason = inReason;
}

int16_t IE::GetBaseRecord()
{
    VDBTableContext* table = TableContext();
    const int32_t count = GetAbsRecordCount();
    // The end of the records also resets both window fields to 0, so LoadBaseRecords has to set
    // them again after it.
    if (table == nullptr || fNextIndex >= count || !table->GotoSelectedRecord(fNextIndex, 0)) {
        fNextIndex = 0;
        fWindowStart = 0;
        return kIE_EndOfData;
    }
    // The form's methods compute what its variables show for the record.
    if (fFormContext != nullptr)
        fFormContext->RunEventForAllObjects(kFormEvent_Load);
    for (auto& f : fSettings->ExportFields())
        f->SetValue(fNextIndex - fWindowStart);
    (void)table->UnloadCurrentRecord(true);
    ++fNextIndex;
    return kIE_OK;
}

// Fills a window with records of the selection, in one call in array mode and otherwise record by
// record. Running out of records is no failure here: the window is simply short, and the caller
// limits itself by GetAbsRecordCount().
int16_t IE::LoadBaseRecords(int32_t inFirst, int32_t inCount)
{
    const int32_t window = ArraySize();
    if (fWindowStart != 0x7fffffff && inFirst >= fWindowStart && inFirst + inCount <= fWindowStart + window)
        return kIE_OK;
    fNextIndex = inFirst;
    fWindowStart = inFirst;
    for (auto& f : fSettings->ExportFields())
        f->ClearValues();
    if (fUseArray) {
        const int16_t status = GetBaseArrayRecords(inFirst, window);
        return status == kIE_EndOfData ? int16_t(kIE_OK) : status;
    }
    for (int32_t i = 0; i < window; ++i) {
        const int16_t status = GetBaseRecord();
        if (status == kIE_EndOfData) {
            fNextIndex = inFirst;
            fWindowStart = inFirst;
            return kIE_OK;
        }
        if (status != kIE_OK)
            return status;
    }
    return kIE_OK;
}

// ---------------------------------------------------------------------------
// Array mode

namespace {

// Language arrays made for one call and disposed of with it.
struct ArrayCells {
    ~ArrayCells()
    {
        // DisposeCV releases what a cell holds; the unique_ptr then frees only the cell itself.
        for (auto& c : fCells)
            DisposeCV(c.get());
    }
    champvar_template<256>* New(uint8_t inKind)
    {
        // Each cell has its own allocation, so the pointers handed out stay valid while the vector
        // grows. The callers keep them in their field pairs until the arrays are used, which is
        // why the ArrayCells object must live as long as those pairs.
        auto cell = std::make_unique<champvar_template<256>>();
        std::memset(cell.get(), 0, sizeof *cell);
        cell->fKind = CV_Undefined;
        if (inKind == CV_Undefined || NewArray(cell.get(), inKind, 0, 0) != kCV_OK)
            return nullptr;
        fCells.push_back(std::move(cell));
        return fCells.back().get();
    }
    std::vector<std::unique_ptr<champvar_template<256>>> fCells;
};

// The legacy subtable kind: a window holding one is not moved in array mode.
constexpr uint8_t kSubtableKind = 7;

}   // namespace

bool IE::UseForm() const { return !fSettings->GetFormName().IsEmpty(); }

// Chooses between moving whole windows and going record by record. A form rules arrays out because
// its events have to run for each record, and so does an entry of another table, because one call
// serves a single table. The flag is cleared first, so each early return leaves record mode on.
void IE::SetUseArray()
{
    fUseArray = false;
    if (UseForm())
        return;
    VDB8ZTableProxy* own = GetCritHandle(fSettings->GetTable());
    for (auto& f : Fields()) {
        const IE_Item* item = f->GetItem();
        if (item != nullptr && item->GetTable() != nullptr && item->GetTable() != own)
            return;
    }
    fUseArray = true;
}

int16_t IE::GetBaseArrayRecords(int32_t inFirst, int32_t inCount)
{
    VDBTableContext* table = TableContext();
    if (table == nullptr || inFirst >= GetAbsRecordCount())
        return kIE_EndOfData;
    // The last window is cut to what is left: with 250 records and a window of 100, the one
    // starting at 200 asks for 50.
    const int32_t count = std::min(inCount, GetAbsRecordCount() - inFirst);
    ArrayCells cells;
    std::vector<VDBArrayFieldPair> pairs;
    std::vector<IE_Field*> entries;
    for (auto& f : fSettings->ExportFields()) {
        const IE_Item* item = f->GetItem();
        if (item == nullptr || item->GetTable() == nullptr || item->GetField() == 0)
            continue;   // variables keep empty values in array mode
        short length = 0;
        const uint8_t kind = VDB8ZTableProxy::GetFieldKind(item->GetTable(), item->GetField(), &length, false);
        if (kind == kSubtableKind) {
            fNextIndex = inFirst + count;
            return kIE_OK;
        }
        champvar_template<256>* array = cells.New(dbarr_ArrayKindForField(kind, length, false));
        if (array == nullptr)
            continue;
        pairs.push_back({array, item->GetTable(), item->GetField()});
        // entries and pairs grow together, after every reason to skip the field, so index p means
        // the same field in both when the values are stored.
        entries.push_back(f.get());
    }
    if (!pairs.empty()) {
        if (!dbarr_SelectionToArrays(table->GetBaseContext(), pairs, inFirst, inFirst + count - 1))
            return kIE_NotThisFormat;
        for (size_t p = 0; p < pairs.size(); ++p) {
            const int32_t n = GetArraySize(pairs[p].fArray);
            // Array elements count from 1 and window positions from 0, hence e - 1 when the value
            // is stored. An element that cannot be read leaves its place empty without shifting
            // the others.
            for (int32_t e = 1; e <= n; ++e) {
                champvar_template<256> element;
                bool owns = false;
                if (GetArrayCVElem(pairs[p].fArray, e, -1, &element, &owns, false) != kCV_OK)
                    continue;
                IE_Value value;
                CellToValue(element, value);
                if (owns)
                    DisposeCV(&element);
                entries[p]->StoreValue(std::move(value), e - 1);
            }
        }
    }
    fNextIndex = inFirst + count;
    return kIE_OK;
}

bool IE::New8ZArrayRecord()
{
    VDBTableContext* table = TableContext();
    if (table == nullptr)
        return false;
    if (fWindowCount <= 0)
        return true;
    ArrayCells cells;
    std::vector<VDBArrayFieldPair> pairs;
    for (auto& f : fSettings->ImportFields()) {
        const IE_Item* item = f->GetItem();
        if (item == nullptr || item->GetTable() == nullptr || item->GetField() == 0)
            continue;   // variables are not assigned in array mode
        short length = 0;
        const uint8_t kind = VDB8ZTableProxy::GetFieldKind(item->GetTable(), item->GetField(), &length, false);
        if (kind == kSubtableKind)
            return true;   // the whole window is left out
        const uint8_t arrayKind = dbarr_ArrayKindForField(kind, length, false);
        champvar_template<256>* array = cells.New(arrayKind);
        // Every array gets the window's full length at once, so that element e + 1 of each array
        // belongs to the same record e. Missing or unconvertible values below just leave their
        // element as the resize made it.
        if (array == nullptr || ResizeArrayCV(array, arrayKind, 0, fWindowCount, true) != kCV_OK)
            return false;
        for (int32_t e = 0; e < fWindowCount; ++e) {
            const IE_Value* value = f->GetValue(e);
            if (value == nullptr || value->fKind == CV_Undefined)
                continue;
            champvar_template<256> cell;
            if (!ValueToCell(*value, &cell)) {
                DisposeCV(&cell);
                continue;
            }
            if (SetArrayCVElem(array, e + 1, -1, &cell, kCVSetHandOver | kCVSetConvert) != kCV_OK)
                return false;
        }
        pairs.push_back({array, item->GetTable(), item->GetField()});
    }
    if (pairs.empty())
        return true;
    return dbarr_ArraysToNewRecords(table->GetBaseContext(), pairs);
}

// ---------------------------------------------------------------------------
// A new table

void IE::DropCreatedTable()
{
    V8ZDatabase* host = db_GetHostDatabase();
    CDB8ZBase* base = host != nullptr ? host->GetDB8ZBase() : nullptr;
    VRefPtr<CDB8ZTable> made(base != nullptr ? base->RetainTable(fSettings->GetTable()) : nullptr, false);
    if (!made)
        return;
    // The entries go back to the names they had before the table was made.
    for (auto& f : fSettings->ImportFields()) {
        // The entries are unlinked before the table is dropped, so that none of them still refers
        // to it. The name is read from the old item first, because SetLinkItem replaces that item.
        if (f->GetItem() == nullptr || f->GetItem()->GetTable() == nullptr)
            continue;
        VString name;
        f->GetItem()->Get(nullptr, nullptr, &name);
        f->SetLinkItem(IE_Item(nullptr, 0, name), true);
    }
    if (base->DropTable(made.Get()) == VE_OK)
        db_CheckForStructureUpdate();
    // From here on TableContext gives null, as it did before the table was made.
    fSettings->SetTable(0);
}

bool IE::IE_8Z_CreateTableAndFields()
{
    V8ZDatabase* host = db_GetHostDatabase();
    CDB8ZBase* base = host != nullptr ? host->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return false;
    using Key = VValueBag::StKey;
    VRefPtr<VValueBag> definition(new VValueBag, false);
    VRefPtr<VValueBag> tableBag(new VValueBag, false);
    (void)tableBag->SetString(Key("name"), fSettings->GetTableName());
    (void)tableBag->SetBool(Key("prevent_journaling"), true);
    // Until its records are saved: an import stopped before that (the
    // application killed) leaves no empty table behind at the next opening.
    (void)tableBag->SetBool(Key("provisional"), true);
    // The entries that get a field, in the order their fields are added. Entry i is later linked
    // to field i + 1, so nothing may be added to only one of the two lists.
    std::vector<IE_Field*> bound;
    for (auto& f : fSettings->ImportFields()) {
        if (f->GetItem() == nullptr)
            continue;
        VString name;
        f->GetItem()->Get(nullptr, nullptr, &name);
        if (name.IsEmpty())
            name = f->GetColumnName();
        VRefPtr<VValueBag> field(new VValueBag, false);
        (void)field->SetString(Key("name"), name);
        (void)field->SetLong(Key("type"), LegacyType_DB8Z_TypeLookup(f->GetKind()));
        // Only kind 0 with a fixed width gets a length limit, and it is capped: a width of 40
        // gives 40, a width of 400 gives 255.
        if (f->GetKind() == 0 && f->GetFxLen() > 0)
            (void)field->SetLong(Key("limiting_length"), std::min<int32_t>(f->GetFxLen(), 255));
        (void)tableBag->AddElement(Key("field"), field.Get());
        bound.push_back(f.get());
    }
    // A table without a field would take nothing of the file.
    if (bound.empty())
        return false;
    (void)definition->AddElement(Key("table"), tableBag.Get());
    if (base->AddStructureFromDefinition(*definition) != VE_OK)
        return false;
    VRefPtr<CDB8ZTable> made(base->RetainTableByName(fSettings->GetTableName()), false);
    if (!made)
        return false;
    // The structure is brought up to date before the new table's proxy is asked for; the links
    // made below need that proxy.
    db_CheckForStructureUpdate();
    VDB8ZTableProxy* proxy = GetCritHandle(made->GetNum());
    if (proxy == nullptr)
        return false;
    fSettings->SetTable(made->GetNum());
    for (size_t i = 0; i < bound.size(); ++i) {
        // The name is read back from the new table, so the entry carries the field's name as the
        // structure has it.
        VString name;
        VDB8ZTableProxy::GetFieldName(proxy, int16_t(i + 1), name);
        bound[i]->SetLinkItem(IE_Item(proxy, int16_t(i + 1), name), true);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Runs

bool IE::New8ZRecord(int32_t inIndex)
{
    // Creates, fills and saves one record in this order: fields and variables from the window,
    // then the form's validation, then the save. A false result makes DoImport roll everything
    // back, so nothing half done needs undoing here.
    VDBTableContext* table = TableContext();
    if (table == nullptr || !table->CreateRecord(0))
        return false;
    VDBRecord* record = table->GetCurrentRecord();
    if (record == nullptr)
        return false;
    const int32_t at = inIndex - fWindowStart;
    for (auto& f : fSettings->ImportFields()) {
        const IE_Item* item = f->GetItem();
        const IE_Value* value = f->GetValue(at);
        if (item == nullptr || value == nullptr || value->fKind == CV_Undefined)
            continue;
        // An entry with neither table nor field names a variable. These are set along with the
        // fields, before the validation event, so the form's methods see this record's values.
        if (item->GetTable() == nullptr && item->GetField() == 0) {
            VString name;
            item->Get(nullptr, nullptr, &name);
            IE_8Z_SetVar(name, *value);
            continue;
        }
        if (item->GetField() == 0)
            continue;
        champvar_template<256> cell;
        // A value that does not convert to a cell is passed over and the new record keeps what it
        // has in that field; the import goes on.
        if (!ValueToCell(*value, &cell)) {
            DisposeCV(&cell);
            continue;
        }
        // The record takes the cell over (and disposes it).
        if (record->SetFieldValue(item->GetField(), &cell, 2) != 0)
            return false;
    }
    // Saved through the form: its methods validate the record first.
    if (fFormContext != nullptr)
        fFormContext->RunEventForAllObjects(kFormEvent_Validate);
    if (!table->SaveCurrentRecord(0))
        return false;
    // Each saved record joins the selection, which DoImport emptied beforehand, so that after the
    // run the selection holds the imported records.
    const int32_t number = table->GetCurrentLoadedRecordNumber();
    if (number >= 0)
        (void)table->AddRecordToSelection(number);
    return true;
}

// Splits a name into its scope and the bare name: <>total gives scope 2 and total, $n gives scope
// 0 and n, and total stays as it is with scope 1. The prefix is removed even if the rest is then
// rejected, so callers pass a copy.
bool IE::VariableOfName(VString& ioName, uint8_t& outScope)
{
    outScope = 1;
    if (ioName.GetLength() > 2 && ioName.GetUniChar(1) == '<' && ioName.GetUniChar(2) == '>') {
        outScope = 2;
        ioName.Remove(1, 2);
    } else if (ioName.GetLength() > 1 && ioName.GetUniChar(1) == '$') {
        outScope = 0;
        ioName.Remove(1, 1);
    }
    if (ioName.IsEmpty())
        return false;
    // A form's expression is no variable.
    for (VIndex i = 1; i <= ioName.GetLength(); ++i) {
        const UniChar c = ioName.GetUniChar(i);
        if (c == '(' || c == '[' || c == '{' || c == ':' || c == '"' || c == '-' || c == '+' || c == '*' || c == '/')
            return false;
    }
    return true;
}

void IE::InitFormContext()
{
    // The old context goes first, so each early return below leaves none. The run then continues
    // without form events, as New8ZRecord and GetBaseRecord test for null.
    fFormContext.reset();
    if (!UseForm())
        return;
    VDB8ZTableProxy* proxy = GetCritHandle(fSettings->GetTable());
    V8ZDatabase* database = proxy != nullptr ? proxy->GetDatabase() : nullptr;
    if (database == nullptr)
        return;
    VRefPtr<VFormInfo> info =
        AdoptRef(VJSONFormLoader::CreateFormInfo(database, proxy, nullptr, fSettings->GetFormName()));
    VJSONForm* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr)
        return;
    auto context = std::make_unique<VFormContext_runtime>(database, proxy, fContext);
    if (context->LoadForm(form))
        fFormContext = std::move(context);
}

void IE::IE_8Z_SetVar(const VString& inName, const IE_Value& inValue)
{
    VString name = inName;
    uint8_t scope = 1;
    // An entry that is no plain variable, or a run without a language context, is passed over
    // silently; New8ZRecord is not told and goes on with the record.
    if (fContext == nullptr || !VariableOfName(name, scope))
        return;
    champvar_template<256> cell;
    if (!ValueToCell(inValue, &cell)) {
        DisposeCV(&cell);
        return;
    }
    VRefPtr<VDataSource_variable> source(new VDataSource_variable(fContext, scope, name, kDSOpt_Convert), false);
    (void)source->SetValue(cell, kDSOpt_HandOver | kDSOpt_Convert);
}

bool IE::DoImport()
{
    fFailedRecord = -1;
    fRefusedRecord = -1;
    // The file, and the record, field and reason of a record that cannot be
    // stored.
    const auto failure = [this]() {
        // For record index 4, field Price and refused text abc this gives the file's path followed
        // by (record 5, field Price: "abc"). Without a refused record it is the path alone.
        VString detail(fSettings->GetFilePath());
        if (fRefusedRecord >= 0) {
            detail.AppendString(VString((" (record " + std::to_string(fRefusedRecord + 1)).c_str()));
            if (!fRefusedField.IsEmpty()) {
                detail.AppendCString(", field ");
                detail.AppendString(fRefusedField);
            }
            if (!fRefusedReason.IsEmpty()) {
                detail.AppendCString(": ");
                detail.AppendString(fRefusedReason);
            } else {
                detail.AppendCString(": \"");
                detail.AppendString(fRefusedText);
                detail.AppendCString("\"");
            }
            detail.AppendCString(")");
        }
        return detail;
    };
    // A refused record has its own words; a file that does not read, the
    // file's.
    const auto alertKind = [this]() { return fRefusedRecord >= 0 ? 18 : 6; };

    LoadActualCharSet();
    // Every way out from here on goes through this, so that previews, the array mode and the
    // choice of character set never carry over anything from a run.
    const auto finish = [this](bool inResult) {
        fPreview = true;
        fUseArray = false;
        fActualCharSet = VTC_UNKNOWN;
        return inResult;
    };
    // With the preview off, values that cannot be stored are recorded as refusals. The old values
    // are cleared because they may have been read for a preview.
    fPreview = false;
    for (auto& f : fSettings->ImportFields())
        f->ClearValues();
    // The first window is read before anything changes in the database, so
    // that a file that cannot be read leaves the records (and the structure)
    // as they were.
    int16_t status = InitBaseRecord() == kIE_OK ? LoadStreamRecords(0, ArraySize()) : int16_t(kIE_NotThisFormat);
    // A file without any record is not a failure. The loop below then does not run, but the rest
    // does: in replace mode the table's records are still deleted.
    if (status != kIE_OK && status != kIE_EndOfData) {
        IE_Alert(alertKind(), 0, failure());
        return finish(false);
    }
    bool created = false;
    if (fSettings->GetCreateTable()) {
        if (!IE_8Z_CreateTableAndFields())
            return finish(false);
        created = true;
        // The window again, its values now converted to the new fields' kinds.
        fWindowStart = 0x7fffffff;
        // Reading again is needed because the entries now have fields to be converted to. A
        // refusal that shows up only now also takes the new table away again.
        status = LoadStreamRecords(0, ArraySize());
        if (status != kIE_OK && status != kIE_EndOfData) {
            IE_Alert(alertKind(), 0, failure());
            DropCreatedTable();
            return finish(false);
        }
    }
    VDBTableContext* table = TableContext();
    VDBBaseContext* base = table != nullptr ? table->GetBaseContext() : nullptr;
    if (table == nullptr || base == nullptr)
        return finish(false);
    // Has to wait until a new table exists, because it compares each entry's table with the
    // settings' table.
    SetUseArray();
    // The table's plain indexes are left aside while the records come in and
    // built once at the end.
    VDB8ZTableProxy* proxy = GetCritHandle(fSettings->GetTable());
    VRefPtr<CDB8ZTable> engineTable;
    if (fSettings->GetRebuildIndexes() && proxy != nullptr) {
        engineTable = VRefPtr<CDB8ZTable>(proxy->RetainDB8ZTable(), false);
        if (engineTable && (engineTable->AreIndexesPaused() || engineTable->PauseIndexes() != VE_OK))
            engineTable = nullptr;   // paused by somebody else, or it cannot be: left as it is
    }
    // Once the indexes may have been paused, each way out has to call this; it does nothing when
    // this run did not pause them.
    const auto resumeIndexes = [&engineTable]() {
        if (engineTable)
            (void)engineTable->ResumeIndexes();
    };
    if (!base->StartTransaction()) {
        resumeIndexes();
        return finish(false);
    }
    // The deletion happens inside the transaction, so a failed or cancelled import brings the old
    // records back.
    if (fSettings->GetMode() == kIE_ModeReplace && !fSettings->GetCreateTable()) {
        table->AllRecords(0);
        (void)table->DeleteSelectedRecords(fContext);
    }
    table->ReduceCurrentSelection(0);
    InitFormContext();
    bool cancelled = false;
    bool failed = false;
    bool saveFailed = false;
    // The errors a refused save pushes say why: the newest with words is
    // the reason given.
    const size_t errorDepth = VErrorContext::Current().GetCount();
    {
        // The inner block ends the progress session before any rollback or alert that follows.
        Progress progress(true, GetKind(), GetAbsRecordCount());
        int32_t i = 0;
        while (status == kIE_OK) {
            if (fUseArray) {
                // One window in one call; a short window is the last one.
                if (fWindowCount <= 0)
                    break;
                if (!New8ZArrayRecord()) {
                    failed = true;
                    saveFailed = true;
                    // The records of the window saved before the refused one
                    // joined the selection: the count names that one.
                    i = std::max(i, table->CountSelectedRecords());
                    break;
                }
                i += fWindowCount;
                VTaskMgr::Yield();
                if (!progress.Move(i)) {
                    cancelled = true;
                    break;
                }
                // LoadStreamRecords returns a short window only at the end of the file, so there
                // is no need to ask for another one.
                if (fWindowCount < ArraySize())
                    break;
                status = LoadStreamRecords(i, ArraySize());
                if (status == kIE_EndOfData)
                    break;
                if (status != kIE_OK)
                    failed = true;
                continue;
            }
            // i counts records from the start of the file. When it passes the last record of the
            // window, the next window is loaded from i; with records 0 to 99 loaded, that happens
            // at 100.
            if (i >= fWindowStart + fWindowCount) {
                if (fWindowCount < ArraySize())
                    break;
                status = LoadStreamRecords(i, ArraySize());
                if (status == kIE_EndOfData)
                    break;
                if (status != kIE_OK) {
                    failed = true;
                    break;
                }
            }
            if (fSettings->GetMode() != kIE_ModeUpdate && !New8ZRecord(i)) {
                failed = true;
                saveFailed = true;
                break;
            }
            ++i;
            VTaskMgr::Yield();
            if (!progress.Move(i)) {
                cancelled = true;
                break;
            }
        }
        if (failed)
            fFailedRecord = i;
    }
    fFormContext.reset();
    (void)table->UnloadCurrentRecord(false);
    if (failed || cancelled) {
        (void)base->RollBackTransaction();
        table->ReduceCurrentSelection(0);
        if (failed) {
            // Nothing of the file stays in the table: say where it stopped
            // and why.
            VString detail = failure();
            // failure() has already named a refused record. For other failures the number where
            // the loop stopped is added here, counted from 1.
            if (fRefusedRecord < 0) {
                detail.AppendString(VString((" (record " + std::to_string(fFailedRecord + 1)).c_str()));
                const VErrorContext& errors = VErrorContext::Current();
                // Goes from the newest error back to those that were there before the run. With
                // errorDepth 2 and five errors now, it looks at 5, 4 and 3 and takes the first
                // that has a message. Reading failures skip the search, as saveFailed is false.
                for (size_t e = errors.GetCount(); saveFailed && e > errorDepth; --e) {
                    const VString& words = errors.GetNth(e)->GetMessage();
                    if (!words.IsEmpty()) {
                        detail.AppendCString(": ");
                        detail.AppendString(words);
                        break;
                    }
                }
                detail.AppendCString(")");
            }
            IE_Alert(saveFailed || fRefusedRecord >= 0 ? 18 : 6, 0, detail);
        }
    } else if (!base->CommitTransaction()) {
        failed = true;
    }
    // The indexes resume only after the transaction has ended either way, and before a table made
    // by this run is dropped.
    resumeIndexes();
    if ((failed || cancelled) && created)
        DropCreatedTable();
    if (created && !failed && !cancelled) {
        // Saved: the table is the user's for good. Should this not reach the
        // structure, the next opening finds the records and keeps it too.
        V8ZDatabase* host = db_GetHostDatabase();
        CDB8ZBase* engine = host != nullptr ? host->GetDB8ZBase() : nullptr;
        VRefPtr<CDB8ZTable> made(engine != nullptr ? engine->RetainTable(fSettings->GetTable()) : nullptr, false);
        if (made)
            (void)made->SetProvisional(false);
    }
    return finish(!failed && !cancelled);
}

bool IE::DoExport()
{
    LoadActualCharSet();
    const std::string path = fSettings->GetFilePath().ToStdString();
    if (path.empty())
        return false;
    // The records go to a file beside the target, which replaces it only
    // once everything was written: a failed or stopped export leaves no half
    // file behind.
    const std::string temporary = path + ".part";
    fOutput = std::fopen(temporary.c_str(), "wb");
    if (fOutput == nullptr) {
        IE_Alert(2, 0, fSettings->GetFilePath());
        fActualCharSet = VTC_UNKNOWN;
        return false;
    }
    fOutputFailed = false;
    bool cancelled = false;
    {
        CalcEndLen();
        VDBTableContext* table = TableContext();
        // All records are written; the user's selection comes back after.
        VRefPtr<CDB8ZSelection> saved;
        if (fSettings->GetAllRecords() && table != nullptr) {
            // The reference held here keeps the user's selection alive while AllRecords puts
            // another in its place.
            saved = VRefPtr<CDB8ZSelection>(table->GetDB8ZSelection());
            table->AllRecords(0);
        }
        InitFormContext();
        (void)InitBaseRecord();
        fPreview = false;
        // The order of these steps matters: array mode depends on the entries and the form, and
        // the first window is loaded by whichever way was chosen. The form's context must exist by
        // then too, because GetBaseRecord runs its load event.
        SetUseArray();
        (void)LoadBaseRecords(0, ArraySize());
        Progress progress(false, GetKind(), GetAbsRecordCount());
        bool ok = WriteHeader();
        const int32_t count = GetAbsRecordCount();
        for (int32_t i = 0; ok && i < count; ++i) {
            // Loads the next window once i leaves the current one: with a window of 100, record
            // 100 is the first to need it. WriteRecord gets the position inside the window, not
            // the record's number.
            if (i >= fWindowStart + ArraySize() && LoadBaseRecords(i, ArraySize()) != kIE_OK)
                ok = false;
            if (ok && !WriteRecord(i - fWindowStart))
                ok = false;
            // Other processes get their turn once a window, as on import.
            if (i + 1 == fWindowStart + ArraySize())
                VTaskMgr::Yield();
            if (!progress.Move(i + 1)) {
                cancelled = true;
                break;
            }
        }
        // Marking the output as failed also stops WriteEOF from adding to it through Write_File. A
        // cancelled run does not set this, so its file is removed without an alert.
        if (!ok)
            fOutputFailed = true;
        (void)WriteEOF();
        fPreview = true;
        fUseArray = false;
        fFormContext.reset();
        if (saved)
            table->SetDB8ZSelection(saved.Get());
    }
    // Buffered bytes may reach the disk only now, so a full disk can show up at the flush or the
    // close. Both are checked before the rename, which would otherwise put an incomplete file in
    // the target's place.
    if (std::fflush(fOutput) != 0)
        fOutputFailed = true;
    if (std::fclose(fOutput) != 0)
        fOutputFailed = true;
    fOutput = nullptr;
    std::error_code ec;
    bool result = !fOutputFailed && !cancelled;
    if (result) {
        std::filesystem::rename(temporary, path, ec);
        result = !ec;
    }
    if (!result)
        std::filesystem::remove(temporary, ec);
    if (fOutputFailed)
        IE_Alert(2, EIO, fSettings->GetFilePath());
    fActualCharSet = VTC_UNKNOWN;
    return result;
}

// ---------------------------------------------------------------------------
// Failures

void IE::IE_Alert(int inKind, int inToolboxError, const VString& inText)
{
    // Error codes without a case, such as the EIO that DoExport passes, keep the number -1.
    int32_t number = -1;
    switch (inToolboxError) {
        case 600:
            number = -43;
            break;
        case 658:
            number = -34;
            break;
        case 607:
            number = -44;
            break;
        default:
            break;
    }
    int index = 0;
    switch (inKind) {
        case 2:
            index = 4;
            break;
        case 6:
            index = 3;
            break;
        case 11:
            index = 2;
            break;
        case 14:
            index = 5;
            break;
        case 15:
            index = 6;
            break;
        case 16:
            index = 7;
            break;
        case 17:
            index = 4;
            number = -48;
            break;
        case 18:
            index = 8;
            break;
        default:
            break;
    }
    // A listed kind takes its words from list 441, with inText as the parameter; any other kind
    // uses inText itself as the message. Kind 17 shares the words of kind 2 and sets its own
    // number, whatever the error code gave.
    if (index != 0)
        (void)ThrowError8Z(nullptr, number, 441, index, &inText);
    else
        (void)ThrowError8Z(nullptr, number, inText);
}

void IE::IE_Message(int inKind)
{
    VString text;
    if (inKind == 1)
        gs(text, 441, 1);
    opening_Alert(text);
}

}   // namespace ovak::ie
