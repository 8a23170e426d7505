/*
 * Converts a shortcut's modifiers between their bit layouts, reads a shortcut from its text and
 * builds the text that shows it. The converters are plain bit work, and none of them passes on bit
 * 2, the upper bit of the shift field. The display text asks toolkit_KeyNameIndex first and falls
 * back to the character only for key codes without an index. No state is kept between calls.
 */
#include "opening/menus/V8ZShortcutModifiers.h"

#include <string>
#include <vector>

#include "opening/VXliffLocalizationManager.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

namespace {

// The bits that the three forms share the meaning of: command, shift,
// option and control.
constexpr uint16_t kSharedBits = 0x1b;

}   // namespace

ShortCutModifiers MacModifiersToShortCutModifiers(uint16_t inMacModifiers)
{
    // 0x0F00 (command, shift, caps lock, option) shifts down to 0x0F and the mask leaves 0x0B.
    // Unmasked, caps lock would land on bit 2 and turn the shift field into 3, which no longer
    // reads as shift.
    return ShortCutModifiers((inMacModifiers >> 8) & kSharedBits);
}

uint16_t ShortCutModifiersToMacModifiers(ShortCutModifiers inModifiers)
{
    uint16_t flags = 0;
    if ((inModifiers & kShortCut_Command) != 0)
        flags |= kMacModifier_Command;
    if ((inModifiers & kShortCut_ShiftField) == kShortCut_Shift)
        flags |= kMacModifier_Shift;
    if ((inModifiers & kShortCut_Option) != 0)
        flags |= kMacModifier_Option;
    if ((inModifiers & kShortCut_Control) != 0)
        flags |= kMacModifier_Control;
    return flags;
}

uint16_t shortCutModifiersToOVAKModifiers(ShortCutModifiers inModifiers)
{
    // The bits of kKEY_MODIFIERS_NONE outside the mask form the base; the four shared bits come
    // from inModifiers alone.
    return uint16_t((kKEY_MODIFIERS_NONE & ~kSharedBits) | (inModifiers & kSharedBits));
}

void VStringToShortCut(const VString& inText, VString& outName, int32_t& outKey, ShortCutModifiers& outModifiers)
{
    outName.Clear();
    outKey = 0;
    outModifiers = 0;
    if (inText.IsEmpty())
        return;
    const std::string text = inText.ToStdString();
    const std::string separator(kShortCutTextSeparator);
    std::vector<std::string> parts;
    // The last piece is stored before the loop ends, so parts[0] exists even without a separator.
    // "Save{{{}}}83{{{}}}3" gives the name "Save", key 83 and flags 3, which is command and shift.
    for (size_t from = 0;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + separator.size();
    }
    outName.FromStdString(parts[0]);
    if (parts.size() >= 2)
        outKey = VString(parts[1].c_str()).GetLong();
    if (parts.size() >= 3) {
        const int32_t flags = VString(parts[2].c_str()).GetLong();
        if ((flags & 1) != 0)
            outModifiers |= kShortCut_Command;
        if ((flags & 2) != 0)
            outModifiers |= kShortCut_Shift;
        if ((flags & 8) != 0)
            outModifiers |= kShortCut_Option;
        if ((flags & 16) != 0)
            outModifiers |= kShortCut_Control;
    }
}

int32_t toolkit_KeyNameIndex(uint32_t inKeyCode)
{
    struct Entry {
        uint32_t fCode;
        int32_t fIndex;
    };
    static constexpr Entry kEntries[] = {
        {3, 18},  {8, 33},  {9, 30},  {13, 37}, {19, 19}, {27, 35}, {32, 31}, {33, 24}, {34, 25}, {35, 23},
        {36, 22}, {37, 26}, {38, 28}, {39, 27}, {40, 29}, {42, 17}, {43, 34}, {46, 21}, {47, 20},
    };
    // These twelve codes have consecutive indexes from 5 to 16: 115 gives 8.
    if (inKeyCode >= 112 && inKeyCode <= 123)
        return int32_t(inKeyCode - 112) + 5;
    for (const Entry& entry : kEntries)
        if (entry.fCode == inKeyCode)
            return entry.fIndex;
    return 0;
}

void GetDisplayStringFromShortcut(const VString& inKey, uint32_t inKeyCode, uint16_t inModifiers, VString& outText)
{
    outText.Clear();
    if ((inModifiers & 1) != 0)
        outText.AppendUniChar(0x2318);
    if ((inModifiers & 8) != 0)
        outText.AppendUniChar(0x2325);
    // Either bit, or both together, gives a single shift symbol.
    if ((inModifiers & (2 | 4)) != 0)
        outText.AppendUniChar(0x21E7);
    if ((inModifiers & 16) != 0)
        outText.AppendUniChar(0x2303);
    // A code with an index ends here even if no name was found; the text then holds just the
    // modifier symbols.
    if (const int32_t index = toolkit_KeyNameIndex(inKeyCode); index != 0) {
        VString name;
        if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
            (void)manager->LocalizeStrSharpCode(9000, index, name);
        outText += name;
        return;
    }
    if (inKey.IsEmpty())
        return;
    outText.AppendUniChar(inKey.GetUniChar(1) < 32 ? UniChar('\\') : UniChar(' '));
    outText += inKey;
}

}   // namespace ovak
