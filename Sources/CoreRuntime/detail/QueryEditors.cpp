// Saved query files and formula files of the query and formula editors:
// the legacy packed query forms (270-byte lines, and the older 96-byte lines
// converted to them) turned into the query object the query dialog reads,
// and the length-prefixed formula file. Every read is bounded by the bytes
// the file really holds.
#include "Sources/CoreRuntime/detail/QueryEditors.h"

#include <cstring>
#include <string>

#include "database/VDB8ZTableProxy.h"
#include "platform/core/VJSONImporter.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/X80Real.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace ovak::coreruntime::qed {

namespace {

using Cell = champvar_template<256>;

// The value lies outside 0 to kOldFormMaxLines, so the first 16-bit word of a file is enough to
// tell the two packed forms apart.
constexpr int16_t kPackedQueryTag = 9999;
constexpr int16_t kOldFormMaxLines = 100;
constexpr size_t kTrailingGroupSize = 12;   // six 16-bit values per line, not used

// Builds the value arithmetically, so the result doesn't depend on the machine's byte order: bytes
// 27 0F give 9999. The result is unsigned; callers cast it to int16_t where a field can be
// negative.
uint16_t qed_BE16(const uint8_t* inBytes) { return uint16_t((inBytes[0] << 8) | inBytes[1]); }
uint32_t qed_BE32(const uint8_t* inBytes)
{
    return (uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) | inBytes[3];
}

// Copying through memcpy allows any offset in the byte buffer, with no alignment needed. The bytes
// are taken in the machine's own order, so file data must have been swapped first.
template <typename T>
T qed_Get(const uint8_t* inBytes)
{
    T v;
    std::memcpy(&v, inBytes, sizeof v);
    return v;
}
template <typename T>
void qed_Put(uint8_t* outBytes, T inValue)
{
    std::memcpy(outBytes, &inValue, sizeof inValue);
}

// Whether the (converted) record names a field of a table of the database.
bool qed_IsUsable(const uint8_t* inRecord, V8ZDatabase* inDatabase)
{
    // Both numbers are read in machine order, which is why SwapSearchLineArray stores them before
    // it calls this.
    const int16_t field = qed_Get<int16_t>(inRecord);
    const int16_t table = qed_Get<int16_t>(inRecord + 2);
    VDB8ZTableProxy* proxy = table > 0 ? GetCritHandle(inDatabase, table) : nullptr;
    if (proxy == nullptr)
        return false;
    // A negative field number passes as soon as the table exists; 0 fails both sides of the test.
    return field < 0 || (field > 0 && field <= proxy->GetFieldCount() && proxy->FieldExists(field));
}

// The 96-byte record of the older form as a 270-byte record.
void qed_WidenOldRecord(const uint8_t* inOld, uint8_t* outRecord)
{
    // Only the layout changes here: the numbers stay big-endian until SwapSearchLineArray runs.
    // Zeroing first gives the bytes between offsets 92 and 266 a defined value.
    std::memset(outRecord, 0, kSearchLineSize);
    std::memcpy(outRecord, inOld, 92);
    // Alpha values hold at most the 83 characters of room before offset 92.
    if (inOld[6] == CV_Alpha && outRecord[8] > 83)
        outRecord[8] = 83;
    // The length byte sits at offset 10 and the text starts at 11, leaving 81 bytes before 92. A
    // larger length would pull the zero padding into the text.
    if (inOld[6] == CV_StrVar && outRecord[10] > 81)
        outRecord[10] = 81;
    // The last four bytes keep their place at the end of the record, so the line operator is found
    // at offset 266 in both forms.
    std::memcpy(outRecord + 266, inOld + 92, 4);
}

// The comparison of the dialog's query object for a file's comparison code;
// 0 for none.
int qed_Criterion(uint8_t inCode)
{
    // The numbering isn't parallel: 3 and 4 change places, as do 5 and 6, and 9 has no
    // counterpart. On 0 the caller leaves the property out.
    switch (inCode) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 3;
        case 5: return 6;
        case 6: return 5;
        case 7: return 11;
        case 8: return 12;
        case 10: return 13;
        default: return 0;
    }
}

// The value of a converted record as text.
VString qed_ValueText(const uint8_t* inRecord)
{
    const uint8_t* payload = inRecord + 8;
    VString text;
    // Expects a record already handled by SwapSearchLineArray. The longest strings stay inside the
    // record: with a length byte of 255, a CV_StrVar text ends at offset 265, just before the
    // operator byte.
    switch (inRecord[6]) {
        case CV_Alpha:
            (void)MacStringToVString(payload + 1, payload[0], text);
            break;
        case CV_StrVar:
            (void)MacStringToVString(payload + 3, payload[2], text);
            break;
        case CV_Real:
            text.AppendReal(qed_Get<double>(payload));
            break;
        // The three numbers are put into a zeroed cell so that CVToString produces the date text.
        case CV_Date: {
            Cell cell;
            std::memset(&cell, 0, sizeof cell);
            BuildEmptyCV(CV_Date, 0, &cell);
            datum d{qed_Get<int16_t>(payload), qed_Get<int16_t>(payload + 2), qed_Get<int16_t>(payload + 4)};
            cv_Set(cell, kCVOffPayload, d);
            (void)CVToString(cell, text);
            break;
        }
        case CV_Bool:
            text = VString(qed_Get<int16_t>(payload) != 0 ? "True" : "False");
            break;
        case CV_Word:
            text.AppendLong(qed_Get<int16_t>(payload));
            break;
        // A time is written as its plain integer, not in clock form.
        case CV_Long:
        case CV_Time:
            text.AppendLong(qed_Get<int32_t>(payload));
            break;
        // Other kinds give an empty text, and their line is still kept.
        default:
            break;
    }
    return text;
}

// The value holds its own reference, so releasing the creator's one leaves it as the sole owner.
VJSONValue qed_NewObject()
{
    auto* object = new VJSONObject();
    VJSONValue value(object);
    object->Release();
    return value;
}

}  // namespace

// Must run only once over a buffer, since a second pass would swap the numbers again. Field and
// table are rewritten for every record, even one that is then rejected; only the payload of a
// rejected record keeps its file form.
void SwapSearchLineArray(uint8_t* ioRecords, int32_t inCount, int16_t inMainTable, V8ZDatabase* inDatabase,
                         std::vector<bool>* outUsable)
{
    if (outUsable != nullptr)
        outUsable->assign(size_t(inCount > 0 ? inCount : 0), false);
    for (int32_t i = 0; i < inCount; ++i) {
        uint8_t* r = ioRecords + size_t(i) * kSearchLineSize;
        const int16_t field = int16_t(qed_BE16(r));
        int16_t table = int16_t(qed_BE16(r + 2));
        if (table == 0)
            table = inMainTable;
        qed_Put(r, field);
        qed_Put(r + 2, table);
        if (!qed_IsUsable(r, inDatabase))
            continue;
        uint8_t* payload = r + 8;
        switch (r[6]) {
            case CV_Real: {
                // Big-endian extended: swapping each 16-bit word gives the
                // little-endian word form of the converter.
                extended80 x;
                for (int w = 0; w < 10; w += 2) {
                    x.fBytes[w] = payload[w + 1];
                    x.fBytes[w + 1] = payload[w];
                }
                // The number has to be taken before the payload is cleared, because the 8-byte
                // result overwrites the same ten bytes. Clearing leaves the two spare bytes zero.
                const double d = x80tod(&x);
                std::memset(payload, 0, 10);
                qed_Put(payload, d);
                break;
            }
            case CV_Date:
                for (int k = 0; k < 3; ++k)
                    qed_Put(payload + 2 * k, int16_t(qed_BE16(payload + 2 * k)));
                break;
            case CV_Bool:
            case CV_Word:
                qed_Put(payload, int16_t(qed_BE16(payload)));
                break;
            case CV_Long:
            case CV_Time:
                qed_Put(payload, int32_t(qed_BE32(payload)));
                break;
            // Only the leading 16-bit value is swapped; the length byte and characters that follow
            // have no byte order.
            case CV_StrVar:
                qed_Put(payload, int16_t(qed_BE16(payload)));
                break;
            // CV_Alpha and the remaining kinds need no swapping here, yet the record still counts
            // as usable.
            default:
                break;
        }
        if (outUsable != nullptr)
            (*outUsable)[size_t(i)] = true;
    }
}

bool ReadSavedQuery(const uint8_t* inBytes, size_t inSize, int16_t inMainTable, V8ZDatabase* inDatabase,
                    VJSONValue& outQuery)
{
    // Cleared first, so every failing return leaves the caller without an object.
    outQuery = VJSONValue();
    std::vector<uint8_t> records;
    // Stays -1 unless the first word identifies a packed form; a file shorter than two bytes
    // therefore also goes to the JSON branch.
    int32_t count = -1;
    if (inSize >= 2) {
        const int16_t k = int16_t(qed_BE16(inBytes));
        if (k == kPackedQueryTag) {
            if (inSize < 4)
                return false;
            // Read as signed, so a count above 32767 turns negative and is refused.
            count = int16_t(qed_BE16(inBytes + 2));
            if (count < 0)
                return false;
            // The lines come first and their 12-byte groups after them: two lines need 4 + 2 * 282
            // = 568 bytes. Extra bytes at the end are tolerated.
            const size_t need = 4 + size_t(count) * (kSearchLineSize + kTrailingGroupSize);
            if (inSize < need)
                return false;   // truncated
            // Copied because the conversion works in place and the input is const.
            records.assign(inBytes + 4, inBytes + 4 + size_t(count) * kSearchLineSize);
        } else if (k >= 0 && k <= kOldFormMaxLines) {
            count = k;
            // Three old lines need 2 + 3 * 108 = 326 bytes. A count of 0 is valid and leads to a
            // query with no lines.
            const size_t need = 2 + size_t(count) * (kOldSearchLineSize + kTrailingGroupSize);
            if (inSize < need)
                return false;
            records.resize(size_t(count) * kSearchLineSize);
            for (int32_t i = 0; i < count; ++i)
                qed_WidenOldRecord(inBytes + 2 + size_t(i) * kOldSearchLineSize,
                                   records.data() + size_t(i) * kSearchLineSize);
        }
    }
    if (count < 0) {
        // Not a packed query: the current form, JSON text holding the object.
        VJSONValue value;
        if (inSize == 0 || VJSONImporter::ParseUTF8(inBytes, VSize(inSize), value) != VE_OK || !value.IsObject())
            return false;
        // A query saved for another table would be shown as one of this
        // table: refused.
        const VJSONValue main = value.GetObject()->GetProperty(VString("mainTable"));
        // The check applies only when the caller gives a positive table and the object has a
        // numeric "mainTable"; otherwise the object is accepted as it stands.
        if (inMainTable > 0 && main.IsNumber() && main.GetNumber() != double(inMainTable))
            return false;
        outQuery = value;
        return true;
    }
    std::vector<bool> usable;
    SwapSearchLineArray(records.data(), count, inMainTable, inDatabase, &usable);
    auto* lines = new VJSONArray();
    VJSONValue linesValue(lines);
    // From here linesValue keeps the array alive, so the raw pointer may be used until the
    // function returns.
    lines->Release();
    for (int32_t i = 0; i < count; ++i) {
        if (!usable[size_t(i)])
            continue;   // a line of no table or field of this database
        const uint8_t* r = records.data() + size_t(i) * kSearchLineSize;
        VJSONValue line = qed_NewObject();
        VJSONObject* o = line.GetObject();
        bool ok = o->SetPropertyAsNumber(VString("tableNumber"), qed_Get<int16_t>(r + 2)) &&
                  o->SetPropertyAsNumber(VString("fieldNumber"), qed_Get<int16_t>(r));
        // Any other operator byte leaves the property out instead of rejecting the line.
        if (ok && r[266] >= 1 && r[266] <= 3)
            ok = o->SetPropertyAsNumber(VString("lineOperator"), int(r[266]));
        if (ok && qed_Criterion(r[4]) != 0)
            ok = o->SetPropertyAsNumber(VString("criterion"), qed_Criterion(r[4]));
        // The line joins the array only once all its properties are set; a failure abandons the
        // whole query, not just this line.
        ok = ok && o->SetPropertyAsString(VString("oneBox"), qed_ValueText(r)) && lines->Push(line);
        if (!ok)
            return false;
    }
    VJSONValue query = qed_NewObject();
    VJSONObject* q = query.GetObject();
    if (!q->SetPropertyAsNumber(VString("version"), 1) || !q->SetPropertyAsNumber(VString("mainTable"), inMainTable) ||
        !q->SetPropertyAsNumber(VString("queryDestination"), 1) || !q->SetProperty(VString("lines"), linesValue))
        return false;
    // Assigned last, so the caller never receives a partly built query.
    outQuery = query;
    return true;
}

bool MakeFormulaFile(const VString& inText, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    std::string bytes;
    // The limit applies to the encoded bytes, not to the characters of the text.
    if (!inText.ToBlock(bytes, VTC_MacOSAnsi) || bytes.size() > 0xFFFF)
        return false;   // the length field cannot announce more
    outBytes.reserve(bytes.size() + 2);
    // High byte first, as ReadFormulaFile expects: 300 bytes of text are announced as 01 2C and
    // make a file of 302 bytes.
    outBytes.push_back(uint8_t(bytes.size() >> 8));
    outBytes.push_back(uint8_t(bytes.size() & 0xFF));
    outBytes.insert(outBytes.end(), bytes.begin(), bytes.end());
    return true;
}

bool ReadFormulaFile(const uint8_t* inBytes, size_t inSize, VString& ioText)
{
    // The size test must come first, since reading the length touches two bytes. Both shorter and
    // longer files than announced are refused.
    if (inSize <= 1 || size_t(qed_BE16(inBytes)) + 2 != inSize)
        return false;
    // Decoding into a local keeps ioText unchanged if the conversion fails.
    VString text;
    if (!text.FromBlock(inBytes + 2, VSize(inSize - 2), VTC_MacOSAnsi))
        return false;
    ioText = text;
    return true;
}

}  // namespace ovak::coreruntime::qed
