// Legacy 8-bit text building blocks: the text record (ccrecord: a 16-bit
// length that saturates above 32000 bytes and the text handle it owns), the
// payload of a text cell and of a text array slot, and the Pascal string
// helpers (a length byte and up to 255 bytes).
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct ccrecord {
    int16_t len;     // bytes when at most 32000; -1: the handle's size is the length
    char** handle;   // null for the empty text

    // Copies the other record's bytes into this record's own handle.
    [[nodiscard]] bool Assign(const ccrecord& inOther);
    [[nodiscard]] bool Assign(const unsigned char* inBytes, int inLength);
    // The two runs one after the other, at most 32000 bytes, in the own handle.
    [[nodiscard]] bool Concat(const unsigned char* inFirst, const unsigned char* inSecond, int inFirstLength,
                              int inSecondLength);
};
#pragma pack(pop)
static_assert(sizeof(ccrecord) == 10, "the text record is 10 bytes");

constexpr int kCCRecordMaxLength = 32000;

// The record takes ownership of the handle (null: empty), cut at 32000 bytes.
[[nodiscard]] bool ccrecord_FromHandle(char** inHandle, ccrecord* outRecord);
// A duplicate of the source in the target (whose handle is not freed).
[[nodiscard]] bool ccrecord_From_ccrecord(const ccrecord& inSource, ccrecord* outRecord);
[[nodiscard]] bool ccrecord_FromConcat(const unsigned char* inFirst, const unsigned char* inSecond, int inFirstLength,
                                       int inSecondLength, ccrecord* outRecord);
[[nodiscard]] bool ccrecord_Allocate(ccrecord& ioRecord, int inSize);
// The bytes of a record: its length, or the handle's size when negative.
int ccrecord_GetLength(const ccrecord& inRecord);

// Pascal strings.
void pstrdelete(unsigned char* ioString, short inPosition, short inCount);
int pstrcmp(const unsigned char* inA, const unsigned char* inB);
void pstrconcat(unsigned char* outDest, const unsigned char* inFirst, const unsigned char* inSecond);
int pstrpos(const unsigned char* inPattern, const unsigned char* inString);
// Items end with -1; a value up to 255 is one character, any other value
// the address of a Pascal string.
void p2cConcat(unsigned char* outDest, int inSize, ...);
void p2cStr(void* ioString);
void c2pStr(void* ioString);
void c2pStrCopy(const unsigned char* inCString, unsigned char* outPString);
