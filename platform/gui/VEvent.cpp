// Legacy forms of toolbox events: modifier words and key messages.
#include "platform/gui/VEvent.h"

namespace ovak {

uint16_t GetKeyEventMacModifiers(const VKeyEvent& inEvent)
{
    uint32_t m = inEvent.GetModifiers();
    if (m & kModifier_TextInput)
        return uint16_t((m & 0x0E) << 8);
    return uint16_t((m & 0x1F) << 8);
}

uint16_t GetMouseEventMacModifiers(const VMouseEvent& inEvent)
{
    uint32_t m = inEvent.GetModifiers();
    uint16_t result = uint16_t((m & 0x0F) << 8);
    if ((m & kModifier_Control) || inEvent.IsContextualClick())
        result |= 0x1000;
    return result;
}

uint32_t GetKeyEventMacMessage(const VKeyEvent& inEvent)
{
    const VString& text = inEvent.GetText();
    if (text.GetLength() == 0)
        return 0;
    return uint32_t(text[0] & 0xFF) | (uint32_t(inEvent.GetKeyCode() & 0xFF) << 8);
}

}  // namespace ovak
