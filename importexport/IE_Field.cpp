// The entries of the field lists: their targets, their window values, the
// text each value is written as and the conversion of text read back.
#include "importexport/detail/IE.h"

#include <cairo.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "importexport/detail/IEValues.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/core/VTime.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/datasources/VDataSources.h"

namespace ovak::ie {

namespace {

// Moves single values between import files, record fields or variables, and export text. On
// import, IE_Field::SetValue takes the text of one column, finds the target's kind through its
// IE_Item and converts the text into an IE_Value slot; what the target cannot hold is reported to
// the engine. On export, the SetValue of IE_CritField or IE_VarField copies a cell into a slot
// through CellToValue, and GetFormattedValue then writes it as text. ValueToCell is the way back
// from a slot to a cell. XML runs use their own pair, FormatXMLValue and ParseXMLValue, which hand
// the kinds they don't treat to the general conversions.
bool IsDigits(const std::string& inText, size_t inFrom, size_t inCount)
{
    for (size_t i = inFrom; i < inFrom + inCount; ++i)
        if (i >= inText.size() || inText[i] < '0' || inText[i] > '9')
            return false;
    return true;
}

// The date of a value of an imported file: ISO 8601 ("2024-01-02", with a
// time of day after it or not), else the date order of the date settings.
// False for a text that neither reads as a real calendar day: the import
// refuses it rather than store another day. An empty text, or one of zeros,
// is the null date.
bool ReadImportedDate(const VString& inText, datum& outDate)
{
    // outDate is null from the start and is set again only after the calendar checks, so a refused
    // text never leaves a half-read date behind.
    outDate = datum{0, 0, 0};
    const std::string text = inText.ToStdString();
    // Texts such as "0000-00-00" and "00/00/00" hold only characters of this set, as does an empty
    // text, and mean no date. This test must come before the calendar checks, which are there for
    // real days.
    if (text.find_first_not_of("0 /.-:") == std::string::npos)
        return true;
    // The length test comes first because text[4] and text[7] are read directly. With exactly 10
    // characters nothing may follow; a longer text needs a 'T' or a space at index 10, so
    // "2024-01-02T10:30" passes and its time of day is ignored.
    if (text.size() >= 10 && IsDigits(text, 0, 4) && text[4] == '-' && IsDigits(text, 5, 2) && text[7] == '-' &&
        IsDigits(text, 8, 2) && (text.size() == 10 || text[10] == 'T' || text[10] == ' ')) {
        // A datum is filled as day, month, year: "2024-01-02" gives {2, 1, 2024}.
        const datum date{int16_t(std::atoi(text.substr(8, 2).c_str())), int16_t(std::atoi(text.substr(5, 2).c_str())),
                         int16_t(std::atoi(text.substr(0, 4).c_str()))};
        // A text in the ISO shape is settled here: "2024-13-40" is refused and does not go on to
        // EvalDate, which could read its parts in another order.
        if (!bonnedate(date) || !datevalide(date))
            return false;
        outDate = date;
        return true;
    }
    datum date{0, 0, 0};
    EvalDate(inText, &date);
    if (!bonnedate(date) || !datevalide(date))
        return false;
    outDate = date;
    return true;
}

// The field kinds whose values are kept as text, unparsed. Kind 0 is also what IE_Item::GetType
// answers for an item without a table field, so such a target takes its text as it is.
bool IsAlpha(uint8_t inKind) { return inKind == 0 || inKind == 2 || inKind == 24 || inKind == 33; }

// Strips spaces and tabs at both ends and no other character; a text of blanks alone comes back
// empty. SetValue uses it for every kind but text, where blanks belong to the value.
VString Trimmed(const VString& inText)
{
    const UniChar* units = inText.GetCPointer();
    size_t b = 0, e = size_t(inText.GetLength());
    while (b < e && (units[b] == ' ' || units[b] == '\t'))
        ++b;
    while (e > b && (units[e - 1] == ' ' || units[e - 1] == '\t'))
        --e;
    VString out;
    if (e > b)
        out.FromUniString(units + b, VIndex(e - b));
    return out;
}

// The "true" and "false" words of the language's display.
VString BoolWord(bool inValue)
{
    VString word;
    gs(word, 50, inValue ? 7 : 8);
    // The word can be missing from the strings; an English one then stands in, so that a Boolean
    // is never written as an empty text.
    if (word.IsEmpty())
        word = VString(inValue ? "True" : "False");
    return word;
}

}   // namespace

// Recognizes the picture by its bytes alone, for pictures that come without a kind text, as in an
// XML element. Bytes that no codec claims give an empty kind.
VString PictureKindOfBytes(const std::string& inBytes)
{
    const VPictureCodec* codec =
        VPictureCodecFactory::Get().FindByData(reinterpret_cast<const uint8_t*>(inBytes.data()), inBytes.size());
    return codec != nullptr ? codec->GetIdentifier() : VString();
}

// Decodes the picture to a bitmap and encodes that as PNG. False means that outBytes is untouched
// and the caller writes the picture in the form it has.
bool PictureBytesAsPNG(const std::string& inBytes, const VString& inKind, std::string& outBytes)
{
    const VPictureCodecFactory& codecs = VPictureCodecFactory::Get();
    const auto* bytes = reinterpret_cast<const uint8_t*>(inBytes.data());
    const VPictureCodec* codec = codecs.FindCodec(bytes, inBytes.size(), inKind);
    const VPictureCodec* png = codecs.FindByMimeType(VString("image/png"));
    // Nothing is converted when the bytes are of an unknown kind, are PNG already, or are a vector
    // picture, which would lose its scalability as a bitmap.
    if (codec == nullptr || png == nullptr || codec == png || codec->IsVector())
        return false;
    _cairo_surface* surface = nullptr;
    if (codec->Decode(bytes, inBytes.size(), &surface) != VE_OK || surface == nullptr)
        return false;
    std::vector<uint8_t> encoded;
    const bool ok = png->Encode(surface, nullptr, encoded) == VE_OK;
    // The decoded surface is owned here, so it is released whether the encoding succeeded or not,
    // and before the result is looked at.
    cairo_surface_destroy(surface);
    if (ok)
        outBytes.assign(encoded.begin(), encoded.end());
    return ok;
}

// ---------------------------------------------------------------------------
// Item

void IE_Item::Get(VDB8ZTableProxy** outTable, int16_t* outField, VString* outName) const
{
    if (outTable != nullptr)
        *outTable = fTable;
    if (outField != nullptr)
        *outField = fField;
    if (outName != nullptr)
        *outName = fName;
}

// An item with no table or with field number 0 names something other than a table field, such as a
// variable, and answers 0. That is also the number of a text kind, so callers can't tell the two
// apart by the type alone.
uint8_t IE_Item::GetType() const
{
    if (fTable == nullptr || fField == 0)
        return 0;
    short length = 0;
    return VDB8ZTableProxy::GetFieldKind(fTable, fField, &length, false);
}

// Returns the limiting length for a field of kind 0 and 0 for everything else; callers read 0 as
// "no limit".
int16_t IE_Item::GetAlphaLength() const
{
    if (fTable == nullptr || fField == 0)
        return 0;
    short length = 0;
    const uint8_t kind = VDB8ZTableProxy::GetFieldKind(fTable, fField, &length, false);
    return kind == 0 ? length : 0;
}

// For a table field the name is asked of the table anew and not taken from fName. With
// inWithLength a limited text field shows its length, for example "City (30)".
void IE_Item::GetName(VString& outName, bool inWithLength) const
{
    if (fTable == nullptr || fField == 0) {
        outName = fName;
        return;
    }
    VDB8ZTableProxy::GetFieldName(fTable, fField, outName);
    const int16_t length = GetAlphaLength();
    if (inWithLength && length > 0)
        outName.AppendString(VString((" (" + std::to_string(length) + ")").c_str()));
}

// ---------------------------------------------------------------------------
// Entries

IE_Value& IE_Field::Slot(int32_t inIndex)
{
    if (size_t(inIndex) >= fValues.size())
        fValues.resize(size_t(inIndex) + 1);
    return fValues[size_t(inIndex)];
}

void IE_Field::SetLinkItem(const IE_Item& inItem, bool inClear)
{
    // The field keeps a clone, so the caller may pass a temporary item, as the settings do when
    // they bind columns.
    fItem = inItem.Clone();
    // Values converted for the former target may be of the wrong kind for the new one.
    if (inClear)
        fValues.clear();
}

void IE_Field::GetName(VString& outName, bool inWithLength) const
{
    outName.Clear();
    if (fItem != nullptr)
        fItem->GetName(outName, inWithLength);
}

// The default column width by kind in fixed-width text. Text takes the field's own limit when that
// is below inMaximum: with a maximum of 15, a field of 10 characters gets 10 and one of 80 gets
// 15. A kind without a text form gets 0, which GetFxValue takes as "neither pad nor cut".
int16_t IE_Field::GetDfltLen(int16_t inMaximum) const
{
    switch (fKind) {
        case 0:
        case 24: {
            const int16_t length = fItem != nullptr ? fItem->GetAlphaLength() : 0;
            return length > 0 && length < inMaximum ? length : inMaximum;
        }
        case 2:
            return inMaximum;
        case 1:
        case 35:
            return 16;
        case 4:
        case 11:
            return 8;
        case 6:
        case 8:
        case 9:
        case 25:
            return 10;
        default:
            return 0;
    }
}

// Counts the decimals that the display format asks for, by counting the '#' and '0' placeholders
// after the decimal separator. Kinds other than the real ones have none.
int16_t IE_Field::GetDecimal() const
{
    if (fKind != 1 && fKind != 35)
        return 0;
    // The separator is the one of the system's settings, with a point when there is none to ask.
    UniChar separator = '.';
    if (VIntlMgr* intl = VIntlMgr::GetDefaultMgr()) {
        const VString text = intl->GetDecimalSeparator();
        if (!text.IsEmpty())
            separator = text.GetUniChar(1);
    }
    const VIndex at = fFormat.FindUniChar(separator);
    if (at <= 0)
        return 0;
    int16_t count = 0;
    // FindUniChar counts from 1, so index at + 1 is the first character after the separator. In
    // "##0.00" the point is at 4, the loop looks at characters 5 and 6, and the result is 2.
    for (VIndex i = at; i < fFormat.GetLength(); ++i) {
        const UniChar c = fFormat.GetUniChar(i + 1);
        if (c != '#' && c != '0')
            break;
        ++count;
    }
    return count;
}

bool IE_Field::GetBoolFromString(const VString& inText) const
{
    // The linked target decides, not the kind of the column, which for a column of an imported
    // file may differ from it.
    const uint8_t target = fItem != nullptr ? fItem->GetType() : fKind;
    if (target != 6)
        return false;
    if (!fFormat.IsEmpty()) {
        const VIndex semi = fFormat.FindUniChar(';');
        if (semi <= 0)
            return false;
        VString yes;
        // A format such as "Yes;No" names the two words. The semicolon is at 4, so the first 3
        // characters, "Yes", are the true word, compared without regard to case; any other text
        // reads as false.
        fFormat.GetSubString(1, semi - 1, yes);
        return inText.EqualToString(yes, false);
    }
    // Without a format the English and French words, "1" and the true word of the current language
    // are all accepted, so files written under another language still read.
    return inText.EqualToString(VString("TRUE"), false) || inText.EqualToString(VString("VRAI"), false) ||
           inText.EqualToString(VString("1"), false) || inText.EqualToString(BoolWord(true), false);
}

// Converts one column's text into the slot of inIndex. The target's kind decides the conversion;
// inAsText forces text, which also skips the field's length limit.
void IE_Field::SetValue(const VString& inText, int32_t inIndex, bool inAsText)
{
    if (fItem == nullptr)
        return;
    IE_Value& v = Slot(inIndex);
    // Slots are reused, so the old value is wiped first: a value that is refused or has no text
    // form must not show what the slot held before.
    v = IE_Value();
    const uint8_t target = inAsText ? uint8_t(2) : fItem->GetType();
    if (IsAlpha(target)) {
        v.fKind = CV_Text;
        // The text is stored untrimmed, since its leading and trailing blanks are part of the
        // value.
        v.fText = inText;
        // A text longer than its field's limiting length would be stored
        // whole past the limit, or cut: neither is the file's value.
        const int16_t limit = inAsText ? int16_t(0) : fItem->GetAlphaLength();
        if (limit > 0 && inText.GetLength() > limit && fEngine != nullptr) {
            VString name;
            GetName(name, false);
            fEngine->RefuseRecord(inIndex, name,
                                  VString(("a text of " + std::to_string(inText.GetLength()) +
                                           " characters for a field of " + std::to_string(limit))
                                              .c_str()));
        }
        return;
    }
    const VString text = Trimmed(inText);
    // The XML forms are tried first. When ParseXMLValue returns false, the text goes on to the
    // general conversions below, which also accept the looser forms.
    if (fEngine != nullptr && fEngine->GetKind() == kIE_XML && ParseXMLValue(text, target, v))
        return;
    // A value its field cannot hold (a text in a number, a number past the
    // field's range, a date that is no day) stops the import on its record;
    // storing 0 or a null date instead would lose the file's value unseen.
    const auto refuse = [&]() {
        if (fEngine == nullptr)
            return;
        VString name;
        GetName(name, false);
        fEngine->RefuseValue(inIndex, name, text);
    };
    switch (target) {
        case 1:
        case 35: {
            v.fKind = CV_Real;
            // The kind is set before the parse, so an empty or refused text still leaves a slot of
            // the right kind holding 0.
            if (!ParseReal(text, v.fReal))
                refuse();
            return;
        }
        case 6:
            v.fKind = CV_Bool;
            v.fBool = GetBoolFromString(text);
            return;
        case 8:
        case 9: {
            v.fKind = CV_Long;
            int64_t number = 0;
            // Kind 8 holds 16 bits and kind 9 holds 32, while both are kept as CV_Long. "40000" is
            // therefore refused for kind 8 and accepted for kind 9. The number is read in 64 bits
            // so that the range can be tested before it is narrowed.
            const int64_t low = target == 8 ? INT16_MIN : INT32_MIN, high = target == 8 ? INT16_MAX : INT32_MAX;
            if (!ParseInteger(text, number) || number < low || number > high)
                refuse();
            else
                v.fInteger = int32_t(number);
            return;
        }
        case 25:
            v.fKind = CV_Long8;
            if (!ParseInteger(text, v.fInteger))
                refuse();
            return;
        case 4: {
            v.fKind = CV_Date;
            if (!ReadImportedDate(text, v.fDate))
                refuse();
            return;
        }
        case 11: {
            v.fKind = CV_Time;
            int32_t seconds = 0;
            if (!text.IsEmpty() && EvalTime(text, &seconds))
                v.fSeconds = seconds;
            return;
        }
        default:
            // Pictures, BLOBs and objects have no text form in these files:
            // they are left empty.
            v.fKind = CV_Undefined;
            return;
    }
}

// Puts in a value that is already converted, with no check against the target's kind or length. A
// field without a target drops it, as SetValue does.
void IE_Field::StoreValue(const IE_Value& inValue, int32_t inIndex)
{
    if (fItem == nullptr)
        return;
    Slot(inIndex) = inValue;
}

void IE_Field::StoreValue(IE_Value&& inValue, int32_t inIndex)
{
    if (fItem == nullptr)
        return;
    Slot(inIndex) = std::move(inValue);
}

void IE_Field::GetFormattedValue(VString& outText, int32_t inIndex, bool inAsText, bool inFull) const
{
    outText.Clear();
    const IE_Value* v = GetValue(inIndex);
    if (v == nullptr)
        return;
    if (fEngine != nullptr && fEngine->GetKind() == kIE_XML) {
        std::string png;
        // The PNG conversion is done only for full output, where the bytes are really written;
        // otherwise the costly decode would be wasted on a value whose text stays empty.
        if (v->fKind == CV_Picture && inFull && fEngine->GetSettings()->GetEncodePictureAsPNG() &&
            PictureBytesAsPNG(v->fBytes, v->fText, png)) {
            // The change goes into a copy, because the slot must keep the original bytes and kind.
            // The kind text has to change along with the bytes, as it names their encoding.
            IE_Value converted = *v;
            converted.fBytes = std::move(png);
            converted.fText = VString("image/png");
            FormatXMLValue(converted, fFormat, inFull, outText);
            return;
        }
        FormatXMLValue(*v, fFormat, inFull, outText);
    } else
        FormatValue(*v, fFormat, fFormatNumber, inAsText, inFull, outText);
}

// Brings the text to exactly fFixedLength characters by padding at the end or by cutting. Without
// a fixed length, or when the kind has no padding character, a short text stays as it is.
void IE_Field::GetFxValue(VString& outText, int32_t inIndex, bool inAsText) const
{
    GetFormattedValue(outText, inIndex, inAsText, false);
    const VIndex length = fFixedLength;
    if (length <= 0)
        return;
    if (outText.GetLength() < length) {
        const IE_Value* v = GetValue(inIndex);
        const IE_Settings* s = fEngine != nullptr ? fEngine->GetSettings() : nullptr;
        // The padding follows the kind of the stored value, and the kind of the column only when
        // the slot has no value.
        const UniChar pad = s != nullptr ? s->PaddingOfKind(v != nullptr ? v->fKind : fKind) : UniChar(0);
        if (pad == 0)
            return;
        while (outText.GetLength() < length)
            outText.AppendUniChar(pad);
    } else {
        outText.Truncate(length);
    }
}

bool IE_Field::GetBoolValue(int32_t inIndex) const
{
    const IE_Value* v = GetValue(inIndex);
    return v != nullptr && v->fKind == CV_Bool && v->fBool;
}

int32_t IE_Field::GetLongValue(int32_t inIndex) const
{
    const IE_Value* v = GetValue(inIndex);
    if (v == nullptr)
        return 0;
    // Only a real value lives in fReal; the integer kinds are in fInteger, which is 0 for values
    // of other kinds unless it was set.
    if (v->fKind == CV_Real)
        return Num2Longint(v->fReal);
    return int32_t(v->fInteger);
}

double IE_Field::GetRealValue(int32_t inIndex) const
{
    const IE_Value* v = GetValue(inIndex);
    if (v == nullptr)
        return 0;
    return v->fKind == CV_Real ? v->fReal : double(v->fInteger);
}

IE_CritField::IE_CritField(const IE_Item& inItem, IE* inEngine) : IE_Field(inEngine)
{
    fItem = inItem.Clone();
    fKind = fItem->GetType();
    // GetDfltLen reads both fItem and fKind, so it must come after the two lines above.
    fFixedLength = GetDfltLen(15);
}

// Reads the field from the table's current record into slot inIndex; the index picks the slot and
// does not move the record selection. With no current record, or when the read fails, the slot
// keeps what it had.
void IE_CritField::SetValue(int32_t inIndex)
{
    VDBTableContext* table = fEngine != nullptr ? fEngine->TableContext() : nullptr;
    VDBRecord* record = table != nullptr ? table->GetCurrentRecord() : nullptr;
    if (record == nullptr)
        return;
    champvar_template<256> cell;
    BuildEmptyCV(CV_Undefined, 0, &cell);
    if (record->GetFieldValue(fItem->GetField(), false, &cell) == 0)
        CellToValue(cell, Slot(inIndex));
    // The cell is disposed of on both paths. This is possible because CellToValue copies texts and
    // bytes out of it and keeps no pointer into it.
    DisposeCV(&cell);
}

void IE_VarField::SetValue(int32_t inIndex)
{
    VString name;
    fItem->Get(nullptr, nullptr, &name);
    VDBLanguageContext* context = fEngine != nullptr ? fEngine->GetContext() : nullptr;
    uint8_t scope = 1;
    // The name must read as a variable's, and VariableOfName also gives the scope that the data
    // source is built with.
    if (context == nullptr || !IE::VariableOfName(name, scope))
        return;
    VRefPtr<VDataSource_variable> source(new VDataSource_variable(context, scope, name, 0), false);
    // A shallow copy of the variable's cell: copied, never disposed of here.
    champvar_template<256> cell;
    BuildEmptyCV(CV_Undefined, 0, &cell);
    if (source->GetValue(cell) == kDS_OK && cell.fKind != CV_Undefined)
        CellToValue(cell, Slot(inIndex));
}

// ---------------------------------------------------------------------------
// Values

bool ParseReal(const VString& inText, double& outValue)
{
    outValue = 0;
    std::string s = inText.ToStdString();
    std::string cleaned;
    for (char c : s)
        if (c != ' ')
            cleaned += c;
    if (cleaned.empty())
        return true;
    const size_t comma = cleaned.rfind(',');
    if (comma != std::string::npos) {
        // The last comma is the decimal sign and earlier ones are dropped: "1,234,56" gives
        // 1234.56, and a single comma, as in "1,234", gives 1.234. A text with a point after its
        // comma, such as "1,234.5", ends up with two points and is refused.
        cleaned[comma] = '.';
        // Other commas were thousands separators.
        std::string out;
        for (size_t i = 0; i < cleaned.size(); ++i)
            if (cleaned[i] != ',')
                out += cleaned[i];
        cleaned = out;
    }
    // from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
    if (!cleaned.empty() && cleaned[0] == '+')
        cleaned.erase(0, 1);
    double value = 0;
    const char* end = cleaned.data() + cleaned.size();
    const auto r = std::from_chars(cleaned.data(), end, value);
    // The whole text is the number: "12abc" or "1,Ann" is none.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return false;
    outValue = value;
    return true;
}

// Tries an exact 64-bit read first, because a double can't hold every integer above 2^53. An empty
// text is 0.
bool ParseInteger(const VString& inText, int64_t& outValue)
{
    outValue = 0;
    std::string s;
    for (char c : inText.ToStdString())
        if (c != ' ')
            s += c;
    if (s.empty())
        return true;
    if (s[0] == '+')
        s.erase(0, 1);
    int64_t value = 0;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, value);
    if (r.ec == std::errc() && r.ptr == end) {
        outValue = value;
        return true;
    }
    // A real in an integer column: rounded, when it fits.
    double real = 0;
    // The bounds lie just inside the 64-bit range, so llround can't overflow. "12,6" comes here,
    // since the integer read stops at the comma, and becomes 13; halves round away from zero.
    if (!ParseReal(inText, real) || !(real >= -9.2233720368547e18 && real <= 9.2233720368547e18))
        return false;
    outValue = int64_t(std::llround(real));
    return true;
}

// Copies a cell's content into a value that is independent of it. Related kinds are folded into
// one: all text kinds become CV_Text, floats CV_Real and words CV_Long, so the formatting code has
// fewer kinds to treat.
void CellToValue(const champvar_template<256>& inCell, IE_Value& outValue)
{
    outValue = IE_Value();
    outValue.fKind = inCell.fKind;
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            outValue.fKind = CV_Text;
            (void)CVToString(inCell, outValue.fText);
            break;
        case CV_Real:
        case CV_Float:
            outValue.fKind = CV_Real;
            (void)CVToReal(inCell, &outValue.fReal, false);
            break;
        case CV_Word:
        case CV_Long: {
            int32_t v = 0;
            (void)CVToLong(inCell, &v, false, nullptr);
            outValue.fKind = CV_Long;
            outValue.fInteger = v;
            break;
        }
        case CV_Long8: {
            long long v = 0;
            (void)CVToLong8(inCell, &v, false);
            outValue.fInteger = v;
            break;
        }
        case CV_Bool:
            (void)CVToBool(inCell, &outValue.fBool, false);
            break;
        case CV_Date:
            outValue.fDate = cv_Get<datum>(inCell, kCVOffPayload);
            break;
        case CV_Time:
            outValue.fSeconds = cv_Get<int32_t>(inCell, kCVOffPayload);
            break;
        case CV_Blob: {
            const int32_t size = cv_Get<int32_t>(inCell, kCVOffBlobSize);
            char** handle = cv_Get<char**>(inCell, kCVOffBlobHandle);
            // An empty BLOB may have no handle at all, so both pointers are tested before the
            // bytes are copied.
            if (handle != nullptr && *handle != nullptr && size > 0)
                outValue.fBytes.assign(*handle, size_t(size));
            break;
        }
        case CV_Picture: {
            // The picture's encoded bytes, its kind text (a MIME type) beside them.
            VPicture picture;
            if (CVToVValue(inCell, picture) == kCV_OK && !picture.IsPictEmpty()) {
                outValue.fBytes.assign(reinterpret_cast<const char*>(picture.GetDataPtr()), picture.GetDataSize());
                outValue.fText = picture.GetKindText();
            }
            break;
        }
        default:
            // Objects keep their kind and no payload here.
            break;
    }
}

// The reverse of CellToValue, for the kinds it folds to. An unknown kind gives an undefined cell
// and false.
bool ValueToCell(const IE_Value& inValue, champvar_template<256>* outCell)
{
    switch (inValue.fKind) {
        case CV_Text:
        case CV_Alpha:
            BuildEmptyCV(CV_Undefined, 0, outCell);
            return VStringToCV(inValue.fText, outCell) == 0;
        case CV_Real:
            BuildEmptyCV(CV_Real, 0, outCell);
            cv_Set<double>(*outCell, kCVOffPayload, inValue.fReal);
            return true;
        case CV_Long:
            BuildEmptyCV(CV_Long, 0, outCell);
            cv_Set<int32_t>(*outCell, kCVOffPayload, int32_t(inValue.fInteger));
            return true;
        case CV_Long8:
            BuildEmptyCV(CV_Long8, 0, outCell);
            cv_Set<int64_t>(*outCell, kCVOffPayload, inValue.fInteger);
            return true;
        case CV_Bool:
            BuildEmptyCV(CV_Bool, 0, outCell);
            outCell->fPayload[0] = inValue.fBool ? 1 : 0;
            return true;
        case CV_Date:
            BuildEmptyCV(CV_Date, 0, outCell);
            cv_Set<datum>(*outCell, kCVOffPayload, inValue.fDate);
            return true;
        case CV_Time:
            BuildEmptyCV(CV_Time, 0, outCell);
            cv_Set<int32_t>(*outCell, kCVOffPayload, inValue.fSeconds);
            return true;
        case CV_Blob: {
            BuildEmptyCV(CV_Blob, 0, outCell);
            if (inValue.fBytes.empty())
                return true;
            // The cell stores the size in 32 signed bits, so larger contents can't be represented
            // and are refused before the casts below.
            if (inValue.fBytes.size() > 0x7fffffffu)
                return false;
            char** handle = nouvhandle(int32_t(inValue.fBytes.size()));
            if (handle == nullptr)
                return false;
            std::memcpy(*handle, inValue.fBytes.data(), inValue.fBytes.size());
            cv_Set<int32_t>(*outCell, kCVOffBlobSize, int32_t(inValue.fBytes.size()));
            // From here on the new handle belongs to the cell and is not released in this
            // function.
            cv_Set<char**>(*outCell, kCVOffBlobHandle, handle);
            return true;
        }
        case CV_Picture: {
            VPicture picture;
            // No bytes means an empty picture, which is a valid value, so the loading is skipped
            // rather than taken as a failure.
            if (!inValue.fBytes.empty() &&
                picture.FromPtr(inValue.fBytes.data(), inValue.fBytes.size(), inValue.fText) != VE_OK)
                return false;
            BuildEmptyCV(CV_Undefined, 0, outCell);
            return VValueToCV(picture, outCell) == kCV_OK;
        }
        default:
            BuildEmptyCV(CV_Undefined, 0, outCell);
            return false;
    }
}

// Writes the fixed forms that ParseXMLValue reads back, independent of the date, time and language
// settings. Texts and integers go through FormatValue.
void FormatXMLValue(const IE_Value& inValue, const VString& inFormat, bool inFull, VString& outText)
{
    outText.Clear();
    char buffer[64];
    switch (inValue.fKind) {
        case CV_Real: {
            // 17 significant digits are enough to read the same double back, though 0.1 is written
            // as 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", inValue.fReal);
            outText = VString(buffer);
            return;
        }
        case CV_Date:
            if (inValue.fDate.year == 0 && inValue.fDate.month == 0 && inValue.fDate.day == 0)
                return;
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", inValue.fDate.year, inValue.fDate.month,
                          inValue.fDate.day);
            outText = VString(buffer);
            return;
        case CV_Time:
            // Splits the seconds into hours, minutes and seconds: 3725 gives 01:02:05.
            std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", inValue.fSeconds / 3600,
                          (inValue.fSeconds / 60) % 60, inValue.fSeconds % 60);
            outText = VString(buffer);
            return;
        case CV_Bool:
            // A format with a semicolon replaces "true" and "false" by its own two words; SetValue
            // then reads them back through GetBoolFromString.
            if (inFormat.FindUniChar(';') > 0) {
                FormatValue(inValue, inFormat, 0, false, false, outText);
                return;
            }
            outText = VString(inValue.fBool ? "true" : "false");
            return;
        case CV_Blob:
        case CV_Picture: {
            if (!inFull)
                return;
            VMemoryBuffer<> encoded;
            if (Base64Coder::Encode(inValue.fBytes.data(), inValue.fBytes.size(), encoded))
                outText = VString(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize());
            return;
        }
        default:
            FormatValue(inValue, inFormat, 0, false, inFull, outText);
            return;
    }
}

// Reads the XML form of a value. False means that the text is not in that form, and the caller
// then tries the general conversion.
bool ParseXMLValue(const VString& inText, uint8_t inTarget, IE_Value& outValue)
{
    const std::string s = inText.ToStdString();
    switch (inTarget) {
        case 4:
            if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
                outValue.fKind = CV_Date;
                outValue.fDate.year = int16_t(std::atoi(s.substr(0, 4).c_str()));
                outValue.fDate.month = int16_t(std::atoi(s.substr(5, 2).c_str()));
                outValue.fDate.day = int16_t(std::atoi(s.substr(8, 2).c_str()));
                return true;
            }
            return false;
        case 11:
            // The positions are fixed: "01:02:05" gives 3600 + 120 + 5 = 3725 seconds, and
            // anything after the eighth character is ignored.
            if (s.size() >= 8 && s[2] == ':' && s[5] == ':') {
                outValue.fKind = CV_Time;
                outValue.fSeconds = std::atoi(s.substr(0, 2).c_str()) * 3600 + std::atoi(s.substr(3, 2).c_str()) * 60 +
                                    std::atoi(s.substr(6, 2).c_str());
                return true;
            }
            return false;
        case 6:
            // Only the exact lowercase words are taken here; "1" or a localized word is left to
            // GetBoolFromString.
            if (s == "true" || s == "false") {
                outValue.fKind = CV_Bool;
                outValue.fBool = s == "true";
                return true;
            }
            return false;
        case 3:
        case 10:
        case 30: {
            outValue.fKind = inTarget == 30 ? uint8_t(CV_Blob) : uint8_t(CV_Picture);
            VMemoryBuffer<> decoded;
            if (!s.empty() && Base64Coder::Decode(s.data(), s.size(), decoded))
                outValue.fBytes.assign(static_cast<const char*>(decoded.GetDataPtr()), decoded.GetDataSize());
            // The text carries no picture type, so the type is found from the decoded bytes.
            if (outValue.fKind == CV_Picture)
                outValue.fText = PictureKindOfBytes(outValue.fBytes);
            return true;
        }
        default:
            return false;
    }
}

// Writes a value as display text for the formats other than XML, and for the kinds that
// FormatXMLValue passes on. inFormat applies to numbers and Booleans, inFormatNumber to dates and
// times.
void FormatValue(const IE_Value& inValue, const VString& inFormat, int16_t inFormatNumber, bool inAsText, bool inFull,
                 VString& outText)
{
    outText.Clear();
    switch (inValue.fKind) {
        case CV_Text:
            outText = inValue.fText;
            return;
        case CV_Real: {
            // The plain text is produced first and stays when the entry has no display format;
            // otherwise TransUsing replaces it.
            strreel(nullptr, inValue.fReal, outText, false);
            // A display format of the entry applies to numbers.
            if (!inFormat.IsEmpty())
                TransUsing(outText, inFormat, &inValue.fReal);
            return;
        }
        case CV_Long:
        case CV_Long8: {
            outText = VString(std::to_string(inValue.fInteger).c_str());
            if (!inFormat.IsEmpty()) {
                const double real = double(inValue.fInteger);
                TransUsing(outText, inFormat, &real);
            }
            return;
        }
        case CV_Date:
            // The null date is written as an empty text, which ReadImportedDate reads back as the
            // null date.
            if (inValue.fDate.day == 0 && inValue.fDate.month == 0 && inValue.fDate.year == 0)
                return;
            Format8ZDate(inValue.fDate, 0, inFormatNumber, outText);
            return;
        case CV_Time:
            // VDuration counts in milliseconds. The cast must come before the product, since in 32
            // bits anything above 2147483 seconds, about 24.8 days, would overflow.
            FormatVDuration(VDuration(int64_t(inValue.fSeconds) * 1000), inFormatNumber, outText);
            return;
        case CV_Bool: {
            const VIndex semi = inFormat.FindUniChar(';');
            if (semi <= 0) {
                outText = BoolWord(inValue.fBool);
                return;
            }
            // With "Yes;No" the semicolon is at 4: true takes 3 characters from 1, and false takes
            // 6 - 4 = 2 characters from 5.
            if (inValue.fBool)
                inFormat.GetSubString(1, semi - 1, outText);
            else
                inFormat.GetSubString(semi + 1, inFormat.GetLength() - semi, outText);
            return;
        }
        default:
            // Pictures, BLOBs and objects are written only in full form.
            (void)inAsText;
            (void)inFull;
            return;
    }
}

}   // namespace ovak::ie
