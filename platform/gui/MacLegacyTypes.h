// The classic Mac OS forms that stored values and legacy form code still
// use, and their conversion to the toolbox's own types: QuickDraw
// rectangles and points with their 16-bit arithmetic, style bytes and font
// faces, text justifications, modifier words and key messages, 16-bit RGB
// colours, the legacy font-number table and the resource-fork opener.
// Thread rule: stateless, except the font table (filled once at start-up).
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VWindowAlignment.h"

namespace ovak {
class VColor;
class VFile;
}

#pragma pack(push, 2)
// QuickDraw layout: top, left, bottom, right.
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
// Passed by value as one 32-bit word: v in the low half, h in the high half.
struct Point {
    int16_t v;
    int16_t h;
};
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
#pragma pack(pop)

// Justification codes of the form objects' text (5 values).
using ENTE_justification = int16_t;

// Legacy text justification 8 (default), 9, 10, 11 to a toolbox alignment.
// With inUseDefault, unknown codes follow the application's layout direction.
ovak::AlignStyle ObjTextJustToOVAKJustification(short inJust, bool inUseDefault);
ovak::AlignStyle JustificationToAlign(ENTE_justification inJustification);
// The layout direction asked by ObjTextJustToOVAKJustification: true when the
// application lays out right to left and the main window has no setting of
// its own. The application installs it at start-up; none means left to right.
void SetLegacyRightToLeftLayoutQuery(bool (*inQuery)());

uint8_t VFontFaceToStyle(uint8_t inFace);
uint8_t StyleToFontFace(uint8_t inStyle);

void VRectToMacRect(const ovak::VRect& inRect, Rect& outRect);
void MacRectToVRect(const Rect& inRect, ovak::VRect& outRect);
void QDSetRect(Rect* outRect, int16_t inLeft, int16_t inTop, int16_t inRight, int16_t inBottom);
void QDOffsetRect(Rect* ioRect, int16_t inDh, int16_t inDv);
void QDInsetRect(Rect* ioRect, int16_t inDh, int16_t inDv);
bool QDSectRect(const Rect* inA, const Rect* inB, Rect* outRect);
void QDUnionRect(const Rect* inA, const Rect* inB, Rect* outRect);
bool QDEqualRect(const Rect* inA, const Rect* inB);
bool QDPtInRect(Point inPoint, const Rect* inRect);
bool QDEmptyRect(const Rect* inRect);
void QDPt2Rect(Point inP1, Point inP2, Rect* outRect);
// Disposes of a legacy picture handle.
void QDKillPicture(char** inPicture);

// Toolbox modifier bits 0 to 4 (command, shift, caps lock, option,
// control) against the legacy event-record flags (the same bits << 8).
constexpr uint16_t kKEY_MODIFIERS_NONE = 0;
uint16_t KeyModifiersToMacModifiers(uint16_t inModifiers);
uint16_t MacModifiersToKeyModifiers(unsigned short inMac);
// Every modifier but caps lock.
uint16_t GetNonToggleKeyModifiers(uint16_t inModifiers);
// The legacy key message of a key: special keys by toolbox key code, else
// (US key code << 8) | first legacy byte of the text; 0 for no text.
uint32_t MacKeyMessage(uint16_t inKeyCode, const ovak::VString& inText);

// The toolbox colour's 16-bit components (`VColor::GetColor`).
void VColorToRGBColor(const ovak::VColor& inColor, RGBColor& outColor);
// The high bytes of the 16-bit components; alpha 255.
void RGBColorToVColor(const RGBColor& inColor, ovak::VColor& outColor);

class VOldFontUtils {
public:
    static std::map<int16_t, ovak::VString> gFontNamePerID;

    static void Init();
    static int16_t GetQuickDrawFontNum(const ovak::VString&) { return 0; }
    static int16_t AdjustTextFont(int16_t inNumber) { return inNumber; }
    static void GetQuickDrawFontName(int16_t inNumber, int16_t inSize, int16_t inStyle, ovak::VString& outName);
};

// The file's resource fork: this platform has none, so a file answers
// -199 (no resource map), a missing file or a folder -43, a null file -199.
int16_t OpenVFileResourceFork(ovak::VFile* inFile, char inPermission, int16_t* outRefNum,
                              unsigned char* outAlreadyOpen);
