// Legacy forms of toolbox events: modifier words and key messages.
#include "platform/gui/VEvent.h"

#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

// Packs event data into legacy integers: modifier words by masking the bits and shifting them left
// by 8, key messages by passing key code and text to MacKeyMessage.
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
    // Control is masked out here because the next test adds it as 0x1000, which a contextual click
    // also sets without the key.
    uint16_t result = uint16_t((m & 0x0F) << 8);
    if ((m & kModifier_Control) || inEvent.IsContextualClick())
        result |= 0x1000;
    return result;
}

uint32_t GetKeyEventMacMessage(const VKeyEvent& inEvent)
{
    return MacKeyMessage(inEvent.GetKeyCode(), inEvent.GetText());
}

uint32_t GetKeyEventMacMessage(const VKeyEvent& inEvent, bool*, bool inUseAlternateText)
{
    if (inUseAlternateText && inEvent.GetText().IsEmpty())
        return MacKeyMessage(inEvent.GetKeyCode(), inEvent.GetAlternateText());
    return MacKeyMessage(inEvent.GetKeyCode(), inEvent.GetText());
}

}  // namespace ovak
