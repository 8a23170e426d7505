// Conversions between the classic Mac OS value forms and the toolbox's, the
// QuickDraw rectangle arithmetic (16-bit, wrapping), key messages from the
// US keyboard layout and the legacy font-number table.
#include "platform/gui/MacLegacyTypes.h"

#include <sys/stat.h>

#include <cmath>

#include "platform/core/VFile.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VFont.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"

namespace {

// Converts stored classic Mac OS values to the toolbox's forms and back with small stateless
// functions: alignments, style bits, rectangles, modifier words, key messages, colours and font
// numbers. Rectangle coordinates stay 16-bit, and arithmetic that leaves that range wraps through
// one helper instead of saturating. Two pieces of state sit beside the functions: a
// layout-direction callback, used when an unknown justification falls back to the default, and a
// font-name table that Init fills. The font lookup tries the standard fonts, then that table, then
// standard font 1, so it depends on Init having run first.
bool (*gRightToLeftQuery)() = nullptr;

// Keeps the low 16 bits. Going through unsigned types makes the wrap modular: 32767 + 1 comes out
// as -32768.
int16_t Wrap(int32_t inValue) { return int16_t(uint16_t(uint32_t(inValue))); }

// Drops the fraction towards zero and then wraps: 40000.7 becomes 40000 and ends as -25536.
int16_t Truncate16(double inValue)
{
    // NaN and the infinities have no integer value, and converting them would be undefined, so
    // they become 0.
    if (!std::isfinite(inValue))
        return 0;
    double t = std::trunc(inValue);
    // Outside the 32-bit range the cast below would be undefined, so such values give 0 instead of
    // wrapping.
    if (t > 2147483647.0 || t < -2147483648.0)
        return 0;
    return Wrap(int32_t(t));
}

// Style bit of the legacy byte and face bit of the toolbox, pair by pair.
struct StyleBit {
    uint8_t fStyle;
    uint8_t fFace;
};
// Bits 1 and 2 change places, 4 stays, and 8, 16, 32, 64 map to 64, 32, 16, 8. Bit 128 has no pair
// and is lost in both directions.
constexpr StyleBit kStyleBits[] = {
    {1, 1 << 1},  {2, 1 << 0},  {4, 1 << 2},  {8, 1 << 6},
    {16, 1 << 5}, {32, 1 << 4}, {64, 1 << 3},
};

}  // namespace

// The pointer is kept and asked again at each fallback, so a change of layout direction takes
// effect without a new call. Null restores left to right.
void SetLegacyRightToLeftLayoutQuery(bool (*inQuery)()) { gRightToLeftQuery = inQuery; }

// The four known codes are settled before inUseDefault is looked at; the flag matters just for the
// others.
ovak::AlignStyle ObjTextJustToOVAKJustification(short inJust, bool inUseDefault)
{
    switch (inJust) {
        case 8:
        case 10: return ovak::AL_LEFT;
        case 9: return ovak::AL_RIGHT;
        case 11: return ovak::AL_CENTER;
        default: break;
    }
    if (!inUseDefault)
        return ovak::AL_DEFAULT;
    // The null test comes first and guards the call; the whole && expression is the condition of
    // the ?:.
    return gRightToLeftQuery != nullptr && gRightToLeftQuery() ? ovak::AL_RIGHT : ovak::AL_LEFT;
}

ovak::AlignStyle JustificationToAlign(ENTE_justification inJustification)
{
    // Indexed by code minus 1: code 3 reads entry 2, AL_CENTER. Codes outside 1 to 5 answer the
    // same as code 4, AL_DEFAULT.
    static const ovak::AlignStyle kAligns[] = {ovak::AL_LEFT, ovak::AL_RIGHT, ovak::AL_CENTER, ovak::AL_DEFAULT,
                                               ovak::AL_JUST};
    if (inJustification < 1 || inJustification > 5)
        return ovak::AL_DEFAULT;
    return kAligns[inJustification - 1];
}

uint8_t VFontFaceToStyle(uint8_t inFace)
{
    uint8_t style = 0;
    // Builds the result bit by bit, so combined faces convert together: face 3 gives style 3, the
    // two bits having swapped.
    for (const StyleBit& b : kStyleBits)
        if (inFace & b.fFace)
            style |= b.fStyle;
    return style;
}

uint8_t StyleToFontFace(uint8_t inStyle)
{
    uint8_t face = 0;
    for (const StyleBit& b : kStyleBits)
        if (inStyle & b.fStyle)
            face |= b.fFace;
    return face;
}

// Rounds the far corner as a sum rather than rounding the size, so rectangles that share an edge
// still share it afterwards. With x 0.4 and width 10.4, left is 0 and right is round(10.8) = 11.
void VRectToMacRect(const ovak::VRect& inRect, Rect& outRect)
{
    // Integer corners first (the toolbox's normalisation), then truncation.
    double left = std::round(inRect.x);
    double top = std::round(inRect.y);
    double right = std::round(inRect.x + inRect.width);
    double bottom = std::round(inRect.y + inRect.height);
    outRect.left = Truncate16(left);
    outRect.top = Truncate16(top);
    outRect.right = Truncate16(right);
    outRect.bottom = Truncate16(bottom);
}

void MacRectToVRect(const Rect& inRect, ovak::VRect& outRect)
{
    // The size is wrapped to 16 bits like the coordinates: left -20000 and right 20000 give 40000,
    // which becomes a width of -25536.
    outRect = ovak::VRect{double(inRect.left), double(inRect.top), double(int16_t(inRect.right - inRect.left)),
                          double(int16_t(inRect.bottom - inRect.top))};
}

void QDSetRect(Rect* outRect, int16_t inLeft, int16_t inTop, int16_t inRight, int16_t inBottom)
{
    if (outRect == nullptr)
        return;
    outRect->left = inLeft;
    outRect->top = inTop;
    outRect->right = inRight;
    outRect->bottom = inBottom;
}

// The edges wrap one by one: a right edge of 32760 moved by 10 becomes -32766 while the left may
// stay positive.
void QDOffsetRect(Rect* ioRect, int16_t inDh, int16_t inDv)
{
    if (ioRect == nullptr)
        return;
    ioRect->left = Wrap(ioRect->left + inDh);
    ioRect->right = Wrap(ioRect->right + inDh);
    ioRect->top = Wrap(ioRect->top + inDv);
    ioRect->bottom = Wrap(ioRect->bottom + inDv);
}

void QDInsetRect(Rect* ioRect, int16_t inDh, int16_t inDv)
{
    if (ioRect == nullptr)
        return;
    ioRect->left = Wrap(ioRect->left + inDh);
    ioRect->right = Wrap(ioRect->right - inDh);
    ioRect->top = Wrap(ioRect->top + inDv);
    ioRect->bottom = Wrap(ioRect->bottom - inDv);
    // Edges that cross collapse to the zero rectangle; edges that just meet are kept. A width of
    // 10 inset by 5 stays empty at its place, inset by 6 it becomes all zeros.
    if (ioRect->right < ioRect->left || ioRect->bottom < ioRect->top)
        *ioRect = Rect{0, 0, 0, 0};
}

bool QDSectRect(const Rect* inA, const Rect* inB, Rect* outRect)
{
    // The comparisons are strict, so rectangles that merely touch along an edge do not meet. A
    // null input counts as no meeting.
    bool meet = inA != nullptr && inB != nullptr && inA->top < inB->bottom && inA->bottom > inB->top &&
                inA->left < inB->right && inA->right > inB->left;
    if (outRect == nullptr)
        return meet;
    if (!meet) {
        *outRect = Rect{0, 0, 0, 0};
        return false;
    }
    // Built in a local first, because outRect may be one of the two inputs.
    Rect r;
    r.top = std::max(inA->top, inB->top);
    r.left = std::max(inA->left, inB->left);
    r.bottom = std::min(inA->bottom, inB->bottom);
    r.right = std::min(inA->right, inB->right);
    *outRect = r;
    return true;
}

void QDUnionRect(const Rect* inA, const Rect* inB, Rect* outRect)
{
    if (inA == nullptr || inB == nullptr || outRect == nullptr)
        return;
    // A local again, so the union can be written over an input. Empty rectangles are not left out:
    // their corners stretch the result too.
    Rect r;
    r.top = std::min(inA->top, inB->top);
    r.left = std::min(inA->left, inB->left);
    r.bottom = std::max(inA->bottom, inB->bottom);
    r.right = std::max(inA->right, inB->right);
    *outRect = r;
}

// Null equals nothing, not even another null.
bool QDEqualRect(const Rect* inA, const Rect* inB)
{
    return inA != nullptr && inB != nullptr && inA->top == inB->top && inA->left == inB->left &&
           inA->bottom == inB->bottom && inA->right == inB->right;
}

// Top and left belong to the rectangle, bottom and right do not: from 0 to 10, 0 is inside and 10
// is outside.
bool QDPtInRect(Point inPoint, const Rect* inRect)
{
    return inRect != nullptr && inRect->top <= inPoint.v && inPoint.v < inRect->bottom && inRect->left <= inPoint.h &&
           inPoint.h < inRect->right;
}

bool QDEmptyRect(const Rect* inRect)
{
    return inRect == nullptr || inRect->bottom <= inRect->top || inRect->right <= inRect->left;
}

// The points may come in either order. The larger coordinates become the exclusive edges, so
// QDPtInRect does not count that corner as inside.
void QDPt2Rect(Point inP1, Point inP2, Rect* outRect)
{
    if (outRect == nullptr)
        return;
    outRect->top = std::min(inP1.v, inP2.v);
    outRect->bottom = std::max(inP1.v, inP2.v);
    outRect->left = std::min(inP1.h, inP2.h);
    outRect->right = std::max(inP1.h, inP2.h);
}

void QDKillPicture(char** inPicture) { effhandle(inPicture); }

uint16_t KeyModifiersToMacModifiers(uint16_t inModifiers) { return uint16_t((inModifiers & 0x1F) << 8); }

// Takes back bits 8 to 12 and drops the rest of the event word: 0x1200 gives 0x12.
uint16_t MacModifiersToKeyModifiers(unsigned short inMac)
{
    return uint16_t((kKEY_MODIFIERS_NONE & ~0x1F) | ((inMac >> 8) & 0x1F));
}

uint16_t GetNonToggleKeyModifiers(uint16_t inModifiers)
{
    // The mask 0x1B is 0x1F without bit 2, the caps lock bit.
    return uint16_t((kKEY_MODIFIERS_NONE & ~0x1B) | (inModifiers & 0x1B));
}

uint32_t MacKeyMessage(uint16_t inKeyCode, const ovak::VString& inText)
{
    struct Special {
        uint16_t fKey;
        uint32_t fMessage;
    };
    static const Special kSpecials[] = {
        {8, 0x3308},  {9, 0x3009},  {13, 0x240D}, {27, 0x351B}, {33, 0x740B}, {34, 0x790C},
        {35, 0x7704}, {36, 0x7301}, {37, 0x7B1C}, {38, 0x7E1E}, {39, 0x7C1D}, {40, 0x7D1F},
        {43, 0x4C03}, {46, 0x757F}, {47, 0x7205},
    };
    static const uint32_t kFunctionKeys[12] = {0x7A10, 0x7810, 0x6310, 0x7610, 0x6010, 0x6110,
                                               0x6210, 0x6410, 0x6510, 0x6D10, 0x6710, 0x6F10};
    // The key code decides before the text does, so a special or function key gives its fixed
    // message whatever text comes with it.
    for (const Special& s : kSpecials)
        if (s.fKey == inKeyCode)
            return s.fMessage;
    if (inKeyCode >= 112 && inKeyCode <= 123)
        return kFunctionKeys[inKeyCode - 112];

    unsigned char p[256];
    // A Pascal string holds its length in p[0] and its characters from p[1]. A failed conversion
    // is treated as empty text and so answers 0.
    if (!VStringToMacPString(inText, p, sizeof p))
        p[0] = 0;
    if (p[0] == 0)
        return 0;
    uint8_t b = p[1];
    // Characters outside the tables' range go back without a key code, the high byte left 0.
    if (b < 32 || b > 122)
        return b;
    // US keyboard key codes of the characters 32 to 122 (0 for the marks
    // that have no key of their own).
    static const uint8_t kLetters[26] = {0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22, 0x26, 0x28, 0x25, 0x2E,
                                         0x2D, 0x1F, 0x23, 0x0C, 0x0F, 0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06};
    static const uint8_t kDigits[10] = {0x1D, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};
    uint32_t key = 0;
    // Both cases of a letter share a key and differ in the low byte: 'b' gives 0x0B62 and 'B'
    // gives 0x0B42.
    if (b >= 'a' && b <= 'z')
        key = kLetters[b - 'a'];
    else if (b >= 'A' && b <= 'Z')
        key = kLetters[b - 'A'];
    else if (b >= '0' && b <= '9')
        key = kDigits[b - '0'];
    else {
        switch (b) {
            case ' ': key = 0x31; break;
            case '\'': key = 0x27; break;
            case ',': key = 0x2B; break;
            case '-': key = 0x1B; break;
            case '.': key = 0x2F; break;
            case '/': key = 0x2C; break;
            case ';': key = 0x29; break;
            case '=': key = 0x18; break;
            case '[': key = 0x21; break;
            case '\\': key = 0x2A; break;
            case ']': key = 0x1E; break;
            case '*': key = 0x43; break;
            case '+': key = 0x45; break;
            default: key = 0; break;
        }
    }
    return (key << 8) | b;
}

void VColorToRGBColor(const ovak::VColor& inColor, RGBColor& outColor)
{
    inColor.GetColor(outColor.red, outColor.green, outColor.blue);
}

void RGBColorToVColor(const RGBColor& inColor, ovak::VColor& outColor)
{
    // Takes the high byte without rounding: 0x12FF becomes 0x12.
    outColor.SetColor(uint8_t(inColor.red >> 8), uint8_t(inColor.green >> 8), uint8_t(inColor.blue >> 8), 255);
}

std::map<int16_t, ovak::VString> VOldFontUtils::gFontNamePerID;

void VOldFontUtils::Init()
{
    static const struct {
        int16_t fNumber;
        const char* fName;
    } kFonts[] = {
        {2, "New York"},       {3, "Geneva"},        {4, "Monaco"},          {5, "Venice"},
        {6, "London"},         {7, "Athens"},        {8, "San Francisco"},   {9, "Toronto"},
        {11, "Cairo"},         {12, "Los Angeles"},  {20, "Times"},          {21, "Helvetica"},
        {22, "Courier"},       {23, "Symbol"},       {24, "Taliesin"},       {102, "%Password"},
        {128, "MS Serif"},     {129, "Times Roman"}, {130, "Times"},         {131, "MS Sans Serif"},
        {132, "Helvetica"},    {133, "Helvetica"},   {134, "Courier"},       {135, "Modern"},
        {136, "Roman"},        {137, "Script"},      {138, "Terminal"},      {139, "Arial"},
        {140, "Times New Roman"}, {141, "Courier New"}, {1024, "Lucida Grande"},
    };
    // Clearing first lets Init run again without leaving old entries behind.
    gFontNamePerID.clear();
    for (const auto& f : kFonts)
        gFontNamePerID[f.fNumber] = ovak::VString(f.fName);
}

namespace {

// The name of standard font inNumber of the font manager, empty without one.
ovak::VString mlt_StdFontName(int inNumber)
{
    ovak::VFont* font = ovak::VFontMgr::RetainStdFont(inNumber);
    if (font == nullptr)
        return ovak::VString();
    // The name is read before Release, since the font may not outlive the reference taken above.
    ovak::VString name = font->GetName(3, false, true);
    font->Release();
    return name;
}

}  // namespace

void VOldFontUtils::GetQuickDrawFontName(int16_t inNumber, int16_t, int16_t, ovak::VString& outName)
{
    outName.Clear();
    // The legacy system (0) and application (1) fonts are the standard fonts 2 and 1.
    if (inNumber == 0 || inNumber == 1) {
        outName = mlt_StdFontName(inNumber == 0 ? 2 : 1);
        // An empty standard name does not end the search: it goes on to the table and then to
        // standard font 1. outName can still be empty if that font is missing.
        if (!outName.IsEmpty())
            return;
    }
    // This platform has no legacy font numbers of its own: the table names
    // the classic fonts, and the standard font stands for the others.
    auto it = gFontNamePerID.find(inNumber);
    // find is used because operator[] would add an empty entry for an unknown number.
    if (it != gFontNamePerID.end())
        outName = it->second;
    if (outName.IsEmpty())
        outName = mlt_StdFontName(1);
}

int16_t OpenVFileResourceFork(ovak::VFile* inFile, char, int16_t* outRefNum, unsigned char* outAlreadyOpen)
{
    // The outputs are set before the first test, so they hold -1 and 0 on every return. Either
    // pointer may be null.
    if (outRefNum != nullptr)
        *outRefNum = -1;
    if (outAlreadyOpen != nullptr)
        *outAlreadyOpen = 0;
    if (inFile == nullptr)
        return -199;
    struct stat st;
    std::string path = inFile->GetPath().ToPosix().ToStdString();
    // lstat does not follow a final symbolic link, so a link counts as an existing file even when
    // its target is missing or is a folder.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -43;
    return -199;   // files carry no resource map here
}
