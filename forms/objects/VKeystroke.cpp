// The keystroke of the key being handled (see the header).
#include "forms/objects/detail/VKeystroke.h"

using namespace ovak;

namespace {
thread_local VKeystrokeScope* tCurrent = nullptr;

// The keys that stand for one character, by their key codes.
struct KeystrokeKey {
    uint16_t fCode;
    UniChar fCharacter;
};
constexpr KeystrokeKey kKeystrokeKeys[] = {
    {51, 8},  {48, 9},   {36, 13},  {76, 13},  {53, 27},  {116, 11}, {121, 12},  {119, 4},
    {115, 1}, {123, 28}, {126, 30}, {124, 29}, {125, 31}, {114, 5},  {117, 127},
};

}   // namespace

VKeystrokeScope::VKeystrokeScope(const VString& inText) : fText(inText), fPrevious(tCurrent) { tCurrent = this; }

VKeystrokeScope::~VKeystrokeScope() { tCurrent = fPrevious; }

const VString* VKeystrokeScope::GetCurrent() { return tCurrent != nullptr ? &tCurrent->fText : nullptr; }

bool VKeystrokeScope::FilterCurrent(const VString& inText)
{
    if (tCurrent == nullptr)
        return false;
    tCurrent->fText = inText;
    tCurrent->fFiltered = true;
    return true;
}

VString VKeystrokeScope::BuildKeyEventString(const VKeyEvent& inEvent)
{
    if (inEvent.GetSubKind() != kEventSub_KeyDown)
        return VString();
    for (const KeystrokeKey& key : kKeystrokeKeys)
        if (key.fCode == inEvent.GetKeyCode()) {
            VString text;
            text.AppendUniChar(key.fCharacter);
            return text;
        }
    return inEvent.GetText();
}

std::optional<VKeyEvent> VKeystrokeScope::RetainFilteredKeyEvent(const VKeyEvent& inEvent) const
{
    if (!fFiltered || BuildKeyEventString(inEvent).EqualToStringRaw(fText))
        return inEvent;
    if (fText.IsEmpty())
        return std::nullopt;
    const uint32_t modifiers = inEvent.GetModifiers() & ~uint32_t(kModifier_TextInput);
    // The first key of that character, in table order (Return before Enter).
    for (const KeystrokeKey& key : kKeystrokeKeys)
        if (key.fCharacter == fText[0]) {
            VString text;
            text.AppendUniChar(key.fCharacter);
            return VKeyEvent(kEventSub_KeyDown, inEvent.GetWindow(), inEvent.GetTicks(), text, key.fCode, modifiers);
        }
    VString printable;
    for (VIndex i = 0; i < fText.GetLength(); ++i)
        if (fText[i] >= 32 && fText[i] != 127)
            printable.AppendUniChar(fText[i]);
    if (printable.IsEmpty())
        return std::nullopt;
    return VKeyEvent(kEventSub_KeyDown, inEvent.GetWindow(), inEvent.GetTicks(), printable, 0,
                     modifiers | kModifier_TextInput);
}
