// Numbers of the language as text: reading reals from text (`EvalReal`),
// writing them (`strreel`), the number format language with its
// placeholders, sections and special "&" formats (`TransUsing`), the text
// format language (`TextTransUsing`) and the typed form of the five-byte
// display format records of form objects.
// Thread rule: re-entrant; the format characters are fixed at first use.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
}
class VDBLanguageContext;

// The format characters of the number and text format languages.
constexpr ovak::UniChar uni_diese = '#';        // digit or nothing
constexpr ovak::UniChar uni_zeroforce = '0';    // digit or zero
constexpr ovak::UniChar uni_star = '*';         // digit or star fill
constexpr ovak::UniChar uni_space = '^';        // digit or space fill
constexpr ovak::UniChar uni_section = ';';      // positive;negative;zero
constexpr ovak::UniChar uni_special = '&';      // special formats
constexpr ovak::UniChar uni_nbsp = 0x00A0;      // what space fill writes

// The real of a text; inSeparator 0 takes the settings' decimal separator.
double EvalReal(const ovak::VString& inText, ovak::UniChar inSeparator = 0);
// EvalReal of a Pascal string in the legacy encoding; "." as separator when inDot.
void evalreel(const unsigned char* inPString, double* outReal, bool inDot);
// The real as text ("." as separator when inDot, else the settings' one);
// the database is not used by the conversion.
void strreel(const ovak::V8ZDatabase* inDatabase, double inValue, ovak::VString& outText, bool inDot);
// strreel as a Pascal string of at most 80 bytes (buffer of at least 81).
void strreel2(const double* inValue, unsigned char* outPString, bool inDot);

// Applies a number format to a number text (in place). The real is needed
// only by the special formats and is read back from the text when null.
// Named formats ("|name") need the context's database; without one they are empty.
void TransUsing(ovak::VString& ioNumber, const ovak::VString& inFormat, const double* inReal);
void TransUsing(VDBLanguageContext* inContext, ovak::VString& ioNumber, const ovak::VString& inFormat,
                const double* inReal);
// The same with Pascal strings (the number buffer holds 256 bytes).
void transusing(unsigned char* ioNumber, const unsigned char* inFormat);
// Resolves the display format of a value of kind inValueKind in place: a
// named format ("|name") becomes the database's format of that name (empty
// when unknown); for reals and numeric kinds, a format written with the
// neutral separators "." and "," takes the settings' separators when the
// database's setting asks for it. Nothing happens without a database, for
// an empty format or one that starts with a control character.
void transformat_sub(VDBLanguageContext* inContext, ovak::V8ZDatabase* inDatabase, ovak::VString& ioFormat,
                     int inValueKind);
// transformat_sub with the host database of the context (none without a
// context); the Pascal form (256-byte buffer) is cut to 80 bytes.
void transformat(VDBLanguageContext* inContext, ovak::VString& ioFormat, int inValueKind);
void transformat(VDBLanguageContext* inContext, unsigned char* ioPFormat, int inValueKind);
// The format resolved for a real when a host database with formats and
// filters is open; an empty text otherwise (Pascal form: at most 255 bytes).
ovak::VString findstyle(const ovak::VString& inFormat);
void findstyle(unsigned char* outPString, const unsigned char* inPFormat);
// The "|" formats of the number format engine: resolved through the host
// database of the context, empty without a context or without formats.
ovak::VString nf_ResolveNamedFormat(VDBLanguageContext* inContext, const ovak::VString& inFormat);

// Applies a text format (in place).
void TextTransUsing(ovak::VString& ioText, const ovak::VString& inFormat);

// A display format record of a form object: kind 4 typed, 1 legacy code.
#pragma pack(push, 1)
struct DisplayFormatRecord8Z {
    uint8_t fRecordKind;
    uint8_t fLegacyCode;    // 0 in a typed record
    uint8_t fBlankIfNull;   // adds 100 to the format number when used
    uint8_t fFormat;
    uint8_t fValueKind;     // 4 date, 11 time, 3 picture
};
#pragma pack(pop)
static_assert(sizeof(DisplayFormatRecord8Z) == 5, "the display format record is five bytes");

// Brings a record to the typed form and adapts it to the value kind; false
// when the record cannot be used.
[[nodiscard]] bool updateFormat(DisplayFormatRecord8Z* ioRecord, uint8_t inValueKind);
