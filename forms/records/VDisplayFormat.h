// The display format of a form object: a 256-byte token string that holds
// either a format text (a Pascal string of the legacy character set, as
// number, text and boolean formats are written) or a coded format for
// dates, times and pictures (bytes 4, 0, blank-if-null flag, format code,
// value kind). An empty format (first byte 0) means no format.
// Thread rule: plain values and stateless functions.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

struct BinaryUnion {
    uint8_t bytes[256] = {0};
};
static_assert(sizeof(BinaryUnion) == 256, "a display format is 256 bytes");

// The bytes of a coded format.
enum : uint8_t {
    kDisplayFormat_CodedTag = 4,          // byte 0
    kDisplayFormat_KindDate = 4,          // byte 4
    kDisplayFormat_KindTime = 11,
    kDisplayFormat_KindPicture = 3,
};

void ClearDisplayFormat(BinaryUnion& outFormat);
void CopyDisplayFormat(const BinaryUnion& inFrom, BinaryUnion& outTo);
// True for a coded format (bytes 4 and 0).
bool DisplayFormatIsCoded(const BinaryUnion& inFormat);
// False for a coded format and for the legacy coded forms (first byte 1
// and a code below 32 or from 101 to 131); true otherwise.
bool DisplayFormatIsString(const BinaryUnion& inFormat);
// The text of a format text (empty for an empty or coded format).
void DisplayFormatToVString(const BinaryUnion& inFormat, ovak::VString& outText);
// Stores a format text, cut to the 255 characters a format holds.
void VStringToDisplayFormat(const ovak::VString& inText, BinaryUnion& outFormat);
// Stores a coded format.
void MakeCodedDisplayFormat(uint8_t inValueKind, uint8_t inCode, bool inBlankIfNull, BinaryUnion& outFormat);

// How a picture is drawn in its frame (the codes of coded picture formats).
enum PictureDrawingMode_8Z : int16_t {
    kPictureMode_TruncatedCenter = 1,
    kPictureMode_Scaled = 2,
    kPictureMode_TruncatedTopLeftOld = 3,
    kPictureMode_TruncatedTopLeft = 4,
    kPictureMode_ProportionalTopLeft = 5,
    kPictureMode_ProportionalCenter = 6,
    kPictureMode_Tiled = 7,
    kPictureMode_ProportionalTopLeftOld = 8,
    kPictureMode_ProportionalCenterOld = 9,
};
