// Tokenized code: a formula handle (`calcrec`) is a 16-byte header followed
// by packed tokens (`champoper`). This header fixes the layouts and token
// kinds, the readers that step through a formula token by token, the token
// strings inside tokens and their conversion between UTF-8 and the legacy
// script encoding, and the reading of the older packed form.
// Thread rule: a formula handle belongs to one task at a time; nothing here
// locks. sNullToken is shared and never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"

typedef unsigned char uchar;

#pragma pack(push, 1)
// The header of a formula handle; the packed tokens follow at offset 16.
struct calcrec {
    int16_t breakMarker;
    int16_t tokenLength;
    uint8_t reserved[4];
    uint16_t stamp[3];
    int16_t version;
    uint8_t tokens[16];
};

// One token in memory: only the first bytes are meaningful, by kind.
struct champoper {
    uint8_t kind;
    uint8_t subKind;
    uint8_t payload[260];
};
#pragma pack(pop)
static_assert(sizeof(champoper) == 262, "a token record is 262 bytes");
static_assert(offsetof(calcrec, tokens) == 16, "tokens follow a 16-byte header");

constexpr int kCalcHeaderSize = 16;
constexpr uint16_t kTokenStamp[3] = {0x5645, 0x5253, 0x494F};
constexpr int16_t kTokenVersion = 13;

// Token kinds (byte 0 of a token).
enum : uint8_t {
    operation = 0,
    fonction = 1,
    constante = 2,
    xcritere = 3,
    pareng = 4,
    parend = 5,
    virgule = 6,
    assigne = 7,
    plusrien = 8,
    variab = 9,
    ordre = 10,
    xproc = 11,
    spec1 = 12,
    parametre = 13,
    tantque = 14,
    fintant = 15,
    si = 16,
    sinon = 17,
    finsi = 18,
    caseof = 19,
    deuxpoint = 20,
    endcase = 21,
    extern8z = 22,
    comment = 23,
    leftbracket = 24,
    rightbracket = 25,
    localvar = 26,
    errchar = 27,
    pointeur = 28,
    pour = 29,
    finpour = 30,
    repeter = 31,
    jusqua = 32,
    leftstring = 33,
    rightstring = 34,
    globglobvar = 35,
    xconstant = 36,
    beginSQL = 37,
    endSQL = 38,
    codeSQL = 39,
    unused = 40,
    tokenMember = 41,
    tokenVariable = 42,
    tokenLeftSubscript = 43,
    tokenRightSubscript = 44,
    tokenObjectCall = 45,
    tokenForEach = 46,
    tokenEndForEach = 47,
    tokenSequence = 48,
    tokenUse = 49,
    tokenEndUse = 50,
    tokenErrorRange = 51,
    lastTokenConst = 52,
};

// Operator codes of an `operation` token.
enum : uint8_t {
    stplus = 0, stmoins, stdivise, stmultiplie, stinf, stsup, stegal, stdif, stet, stou, stpower,
    stinfegal, stsupegal, stfourche, sthomothoriz, sthomotverti, stdivent, stmodulo, stxor, stnot,
    stshiftright, stshiftleft, stbitset, stbitclear, stbittest,
};

// Sub-kinds.
constexpr uint8_t kTokenContinuationBit = 0x02;
constexpr uint8_t kCommentBlockOpen = 0xF4;
constexpr uint8_t kCommentBlockClose = 0xF8;
constexpr uint8_t kCommentBlockText = 0xFC;
constexpr uint8_t kCommentBlockTextContinued = 0xFE;

// Constant value types (byte 2 of a `constante`), the value-cell kinds.
constexpr uint8_t kConstText = 0;
constexpr uint8_t kConstReal = 1;
constexpr uint8_t kConstDate = 4;
constexpr uint8_t kConstLong = 9;
constexpr uint8_t kConstTime = 11;
constexpr uint8_t kConstLong8 = 25;

// Kinds that exist only in memory: never stored, read as the end.
bool TokenKindIsNeverStored(uint8_t inKind);

// The shared end token handed out by the address readers (kind 8).
extern const champoper sNullToken;

// Formulas.
calcrec** CreateFormula();
void DisposeFormula(calcrec**& ioFormula);
// Size in bytes of a packed token from its first bytes; 0 for kinds never
// stored and constants of a type that is not stored.
short GetTokenSize(const champoper* inPacked);

// Readers: a position is the byte offset of a token from the first token.
// At the end, past tokenLength or the handle, at a kind never stored and at
// a token that does not fit in what remains, the token read is kind 8.
void getchampWithComment(calcrec** inFormula, champoper* outToken, short* ioPosition);
void getchamp(calcrec** inFormula, champoper* outToken, short* ioPosition);
void get2champWithComment(calcrec** inFormula, const champoper** outToken, short* ioPosition);
void get2champ(calcrec** inFormula, const champoper** outToken, short* ioPosition);
void clearfilfield(calcrec** ioFormula, short inPosition);

// Token strings: a length byte and at most 255 bytes.
bool VStringToTokenString(const ovak::VString& inText, uchar* outTokenString, size_t inSize);
void TokenStringToVString(const uchar* inTokenString, ovak::VString& outText);

// Legacy Mac encoding to UTF-8 and back; inSize is the target's size (its
// length byte included). ioCut (may be null) receives the number of source
// bytes from the first one that did not make it into the target.
typedef bool (*TokenStringConverter)(const uchar* inSource, uchar* outTarget, size_t inSize, uchar* outCut);
bool MacPStringToUTF8(const uchar* inSource, uchar* outTarget, size_t inSize, uchar* outCut);
bool MacPStringFromUTF8(const uchar* inSource, uchar* outTarget, size_t inSize, uchar* outCut);

void ConvertTokenStrings(calcrec** ioFormula, TokenStringConverter inConverter);
void ConvertAsciiFormulaToUnicode(calcrec** ioFormula);
void ConvertUnicodeFormulaToAscii(calcrec** ioFormula);
void ConvertTokenString(calcrec** ioFormula, short* ioPosition, uchar* ioTokenString,
                        TokenStringConverter inConverter, uchar* outRest);
void InsertPlusStringTokens(calcrec** ioFormula, short* ioPosition, uchar* ioRest, TokenStringConverter inConverter);

// A new formula in the current form from one of the older packed form; the
// old handle is left as it is. Null when memory runs out.
calcrec** ConvertFormulaFrom55(calcrec** inOld);

// A real constant of a packed token: its 10 bytes in the x87 layout of
// 80-bit reals (platform/mac/X80Real.h) and the double of the token record.
// The same signatures as Convert10To8 and Convert8To10, whose layout is the
// one of stored values and plug-ins.
void TokenReal10To8(const void* inPacked, void* outDouble);
void TokenReal8To10(const void* inDouble, void* outPacked);

// Frees a line array (count formula handles) and clears both.
void effcalc(calcrec***** ioLines, int* ioCount);

namespace tok_detail {
// Bytes of the formula's token area that a reader may look at:
// min(tokenLength, handle size - 16), 0 for a damaged header.
int32_t TokenLimit(calcrec** inFormula);
// Packed size of the token at inPacked when it fits in inAvailable bytes
// and is well formed; 0 otherwise (end of formula).
int32_t BoundedTokenSize(const uint8_t* inPacked, int32_t inAvailable);
}  // namespace tok_detail
