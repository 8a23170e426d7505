// Key names of shortcut definitions and the small runtime helpers beside them.
#include "forms/model/VKeyNames.h"

#include <cmath>
#include <string>
#include <utility>

#include "values/VLocalizedStrings.h"

namespace {

// Translates special keys between their bracketed names, the language's key codes, the one-byte
// legacy codes and the display's event codes, by searching small constant tables. The language
// code is the hub: names and both other numberings are each paired with it, and 0 means "not
// found" throughout. KeyString uses tables of its own to pick a localized display name. The
// remaining functions are independent helpers for numbers, rectangles and defaults.
struct KeyName {
    const char* name;
    uint32_t code;
};

// Each name and each code occurs once, so the lookups by name and by code undo each other. A new
// key also needs a row in kMacKeyCodes or kMoreEventKeyCodes, or KeyCodeToEventKeyCode gives 0 for
// it.
constexpr KeyName kKeyNames[] = {
    {"[Backspace]", 8},    {"[Tab]", 9},         {"[Return]", 13}, {"[Esc]", 27},        {"[Page up]", 33},
    {"[Page down]", 34},   {"[End]", 35},        {"[Home]", 36},   {"[left arrow]", 37}, {"[up arrow]", 38},
    {"[right arrow]", 39}, {"[down arrow]", 40}, {"[Enter]", 43},  {"[Del]", 46},        {"[Help]", 47},
    {"[F1]", 112},         {"[F2]", 113},        {"[F3]", 114},    {"[F4]", 115},        {"[F5]", 116},
    {"[F6]", 117},         {"[F7]", 118},        {"[F8]", 119},    {"[F9]", 120},        {"[F10]", 121},
    {"[F11]", 122},        {"[F12]", 123},       {"[F13]", 124},   {"[F14]", 125},       {"[F15]", 126},
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == 30, "15 named keys and F1 to F15");

// The legacy platform codes of the named keys.
constexpr std::pair<uint32_t, uint8_t> kMacKeyCodes[] = {
    {8, 51},   {9, 48},   {13, 36},  {27, 53},   {33, 116},  {34, 121},  {35, 119},  {36, 115},  {37, 123},
    {38, 126}, {39, 124}, {40, 125}, {43, 76},   {46, 117},  {112, 122}, {113, 120}, {114, 99},  {115, 118},
    {116, 96}, {117, 97}, {118, 98}, {119, 100}, {120, 101}, {121, 109}, {122, 103}, {123, 111},
};

// The display's key codes of the named keys that have no legacy code.
constexpr std::pair<uint32_t, uint16_t> kMoreEventKeyCodes[] = {{47, 114}, {124, 105}, {125, 107}, {126, 113}};

constexpr int kKeyStringList = 9000;

}   // namespace

void KeyCodeToVString(const uint32_t& inCode, ovak::VString& ioName)
{
    for (const KeyName& k : kKeyNames)
        if (k.code == inCode) {
            ioName = ovak::VString(k.name);
            return;
        }
}

uint32_t VStringToKeyCode(const ovak::VString& inName)
{
    for (const KeyName& k : kKeyNames)
        if (inName.EqualToString(ovak::VString(k.name), false))
            return k.code;
    return 0;
}

bool IsNavigationKey(const ovak::VString& inName) { return VStringToKeyCode(inName) != 0; }

uint32_t MacKeyCodeToKeyCode(uint8_t inMacCode)
{
    for (const auto& [code, mac] : kMacKeyCodes)
        if (mac == inMacCode)
            return code;
    return 0;
}

uint8_t KeyCodeToMacKeyCode(uint32_t inCode)
{
    for (const auto& [code, mac] : kMacKeyCodes)
        if (code == inCode)
            return mac;
    return 0;
}

// The two numberings overlap, so a code must not be converted twice: 124 is F13 as a language code
// and becomes 105, while 124 as an event code is the right arrow.
uint16_t KeyCodeToEventKeyCode(uint32_t inCode)
{
    if (const uint8_t legacy = KeyCodeToMacKeyCode(inCode); legacy != 0)
        return legacy;
    for (const auto& [code, event] : kMoreEventKeyCodes)
        if (code == inCode)
            return event;
    return 0;
}

uint32_t EventKeyCodeToKeyCode(uint16_t inEventCode)
{
    // The range is tested before the cast to one byte; otherwise 292 would shrink to 36 and pass
    // for the Return key.
    if (inEventCode > 0 && inEventCode < 256)
        if (const uint32_t code = MacKeyCodeToKeyCode(uint8_t(inEventCode)); code != 0)
            return code;
    for (const auto& [code, event] : kMoreEventKeyCodes)
        if (event == inEventCode)
            return code;
    return 0;
}

bool IsNavigationKeyCode(uint32_t inCode)
{
    // KeyCodeToVString leaves the name empty for an unknown code, and an empty name matches no
    // table entry.
    ovak::VString name;
    KeyCodeToVString(inCode, name);
    return IsNavigationKey(name);
}

void KeyString(ovak::VString& outText, const ovak::VString& inChars, const uint32_t& inCode, uint8_t)
{
    if (inChars.IsEmpty() && inCode == 0) {
        outText.Clear();
        return;
    }
    // A key code takes precedence over the characters, which are not looked at in this branch.
    if (inCode != 0) {
        static const std::pair<uint32_t, int> kCodes[] = {
            {3, 18},  {8, 33},  {9, 30},  {13, 37}, {19, 19}, {27, 35}, {32, 31}, {33, 24}, {34, 25}, {35, 23},
            {36, 22}, {37, 26}, {38, 28}, {39, 27}, {40, 29}, {42, 17}, {43, 34}, {46, 21}, {47, 20},
        };
        int item = 0;
        // F1 to F12 are consecutive items: 112 gives 5 and 123 gives 16.
        if (inCode >= 112 && inCode <= 123)
            item = int(inCode - 112) + 5;
        for (const auto& [code, index] : kCodes)
            if (code == inCode)
                item = index;
        if (item != 0)
            gs(outText, kKeyStringList, item);
        return;
    }
    // The code is 0 here, so the first test has ensured at least one character.
    ovak::UniChar c = inChars[0];
    // Character values are not key codes: 8 selects item 37 here but 33 in the table above, so the
    // two tables cannot be merged.
    static const std::pair<ovak::UniChar, int> kChars[] = {
        {3, 34}, {8, 37}, {9, 30}, {13, 37}, {27, 35}, {28, 26}, {29, 27}, {30, 28}, {31, 29}, {32, 31},
    };
    for (const auto& [ch, index] : kChars)
        if (ch == c) {
            gs(outText, kKeyStringList, index);
            return;
        }
    // A control character without an item is shown by number: 1 becomes "\1".
    if (c < 32) {
        outText = ovak::VString("\\");
        outText.AppendLong(int32_t(c));
        return;
    }
    outText = inChars;
    if (c >= 'a' && c <= 'z')
        outText.ToUpperCase();
}

int16_t Num2Integer(const double* inValue)
{
    double v = inValue == nullptr ? 0 : *inValue;
    // The bound lies just below 2^63, about 9.22e18, so llrint cannot overflow. After it the low
    // 16 bits are kept: 40000 gives -25536.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
        return 0;
    return int16_t(uint16_t(uint64_t(std::llrint(v)) & 0xFFFFu));
}

int32_t Num2Longint(const double* inValue)
{
    double v = inValue == nullptr ? 0 : *inValue;
    // NaN fails both comparisons below and would reach lrint, so it is sorted out first.
    // Infinities are caught by the limits.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(std::lrint(v));
}

// Both pointers must be valid; unlike the two conversions above, null is not accepted.
double XpwrY(double* inX, double* inY) { return std::pow(*inX, *inY); }

void MakePositiveRect(Rect& ioRect)
{
    if (ioRect.right < ioRect.left)
        std::swap(ioRect.left, ioRect.right);
    if (ioRect.bottom < ioRect.top)
        std::swap(ioRect.top, ioRect.bottom);
}

uint64_t DfltLayoutScriptFlags() { return 0xF1C061001EBD27FFull; }

uint32_t DfltScriptFlags(uint8_t, uint8_t inVariant) { return inVariant == 0 ? 0x9801FAu : 0x9801F0u; }

int32_t GetScrollBarSize() { return 16; }

int16_t GetItemNum(const void* inPascalString)
{
    if (inPascalString == nullptr)
        return 0;
    const unsigned char* s = static_cast<const unsigned char*>(inPascalString);
    uint32_t value = 0, scale = 1;
    // Byte 0 is the length, so the digits are read backwards from the last character and the loop
    // stops before that byte. "Item12" gives 2, then 2 + 1 * 10 = 12. The masks keep the sum
    // modulo 65536: "70000" gives 4464.
    for (int i = s[0]; i >= 1 && s[i] >= '0' && s[i] <= '9'; --i) {
        value = (value + uint32_t(s[i] - '0') * scale) & 0xFFFFu;
        scale = (scale * 10) & 0xFFFFu;
    }
    return int16_t(uint16_t(value));
}
