// Events of the headless graphical layer: key, mouse and wheel events of a
// window, as the window server builds them from synthetic input, and the
// dispatcher interface through which the application receives them. Also
// the legacy forms (modifier word, key message) that older code reads.
// Thread rule: built and dispatched on the main task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"

namespace ovak {

constexpr OsType kEventKind_Key = FourCC("kEvt");
constexpr OsType kEventKind_Mouse = FourCC("mEvt");
constexpr OsType kEventKind_Wheel = FourCC("wEvt");
constexpr OsType kEventSub_KeyDown = FourCC("kDnE");
constexpr OsType kEventSub_KeyUp = FourCC("kUpE");
constexpr OsType kEventSub_MouseDown = FourCC("mDnE");
constexpr OsType kEventSub_MouseUp = FourCC("mUpE");
constexpr OsType kEventSub_MouseMoved = FourCC("mMvE");   // with or without the button down
constexpr OsType kEventSub_Wheel = FourCC("whlE");

// Toolbox modifier bits of key and mouse events.
enum : uint32_t {
    kModifier_Command = 0x01,
    kModifier_Shift = 0x02,
    kModifier_CapsLock = 0x04,
    kModifier_Option = 0x08,
    kModifier_Control = 0x10,
    kModifier_TextInput = 0x20,   // key events produced by text input
};

class VEvent : public VObject, public IRefCountable {
public:
    VEvent(OsType inKind, OsType inSubKind, const VWindow& inWindow, uint32_t inTicks)
        : fKind(inKind), fSubKind(inSubKind), fWindow(inWindow), fTicks(inTicks)
    {
    }
    OsType GetKind() const { return fKind; }
    OsType GetSubKind() const { return fSubKind; }
    const VWindow& GetWindow() const { return fWindow; }
    uint32_t GetTicks() const { return fTicks; }

private:
    OsType fKind;
    OsType fSubKind;
    VWindow fWindow;
    uint32_t fTicks;
};

class VKeyEvent : public VEvent {
public:
    VKeyEvent(OsType inSubKind, const VWindow& inWindow, uint32_t inTicks, const VString& inText, uint16_t inKeyCode,
              uint32_t inModifiers)
        : VEvent(kEventKind_Key, inSubKind, inWindow, inTicks), fText(inText), fKeyCode(inKeyCode), fModifiers(inModifiers)
    {
    }
    const VString& GetText() const { return fText; }
    // The second text of the key (the characters it types without the
    // modifiers), empty unless the event source gives one.
    const VString& GetAlternateText() const { return fAlternateText; }
    void SetAlternateText(const VString& inText) { fAlternateText = inText; }
    uint16_t GetKeyCode() const { return fKeyCode; }
    uint32_t GetModifiers() const { return fModifiers; }
    // A key that must be handled before any further key is queued (keys
    // typed ahead behind it are dropped).
    bool IsBlocking() const { return fBlocking; }
    void SetBlocking(bool inOn) { fBlocking = inOn; }

private:
    VString fText;
    VString fAlternateText;
    uint16_t fKeyCode;
    uint32_t fModifiers;
    bool fBlocking = false;
};

class VMouseEvent : public VEvent {
public:
    VMouseEvent(OsType inSubKind, const VWindow& inWindow, uint32_t inTicks, const VPoint& inPosition,
                uint32_t inModifiers, bool inContextual = false)
        : VEvent(kEventKind_Mouse, inSubKind, inWindow, inTicks), fPosition(inPosition), fModifiers(inModifiers),
          fContextual(inContextual)
    {
    }
    const VPoint& GetPosition() const { return fPosition; }
    uint32_t GetModifiers() const { return fModifiers; }
    // A click that opens a contextual menu: the secondary button, or the
    // primary one with the control key.
    bool IsContextualClick() const { return fContextual; }
    // The button of the event: 1 primary, 2 secondary, 3 middle.
    uint16_t GetButton() const { return fButton; }
    void SetButton(uint16_t inButton) { fButton = inButton; }
    // The clicks of a press (2 for the second press of a double click, 3
    // for a third...); a release or a move carries the count of its press.
    int32_t GetClickCount() const { return fClickCount; }
    void SetClickCount(int32_t inCount) { fClickCount = inCount < 1 ? 1 : inCount; }
    // A release made from this event: same window, time, point, modifiers,
    // button and click count. The caller owns the one count of the result.
    VMouseEvent* CloneAsMouseUp() const
    {
        auto* up = new VMouseEvent(kEventSub_MouseUp, GetWindow(), GetTicks(), fPosition, fModifiers, fContextual);
        up->fButton = fButton;
        up->fClickCount = fClickCount;
        return up;
    }

private:
    VPoint fPosition;
    uint32_t fModifiers;
    bool fContextual;
    uint16_t fButton = 1;
    int32_t fClickCount = 1;
};

class VWheelEvent : public VEvent {
public:
    VWheelEvent(const VWindow& inWindow, uint32_t inTicks, const VPoint& inPosition, double inDeltaX, double inDeltaY)
        : VEvent(kEventKind_Wheel, kEventSub_Wheel, inWindow, inTicks), fPosition(inPosition), fDeltaX(inDeltaX),
          fDeltaY(inDeltaY)
    {
    }
    const VPoint& GetPosition() const { return fPosition; }
    double GetDeltaX() const { return fDeltaX; }
    double GetDeltaY() const { return fDeltaY; }
    // Precise deltas are pixels (touch pads); others count lines.
    bool HasPreciseDeltas() const { return fPrecise; }
    void SetPreciseDeltas(bool inPrecise) { fPrecise = inPrecise; }

private:
    VPoint fPosition;
    double fDeltaX;
    double fDeltaY;
    bool fPrecise = false;
};

// The application's receiver of window events; each answers whether it
// handled the event.
class ITextInputClient;

class IEventDispatcher {
public:
    virtual ~IEventDispatcher() = default;
    virtual bool DispatchKeyEvent(const VWindow& inWindow, VKeyEvent* inEvent) = 0;
    virtual bool DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent) = 0;
    virtual bool DispatchWheelEvent(const VWindow& inWindow, VWheelEvent* inEvent) = 0;
    // Who hears the window's input method (VIMEManager.h); null: the
    // window's content view.
    virtual ITextInputClient* GetTextInputClient() { return nullptr; }
};

// Legacy modifier word of a key event: toolbox bits 0 to 4 at bits 8 to 12;
// for a text-input event, bits 1 to 3 only, at bits 9 to 11.
uint16_t GetKeyEventMacModifiers(const VKeyEvent& inEvent);
// Legacy modifier word of a mouse event: toolbox bits 0 to 3 at bits 8 to
// 11, plus 0x1000 for the control bit or a contextual-menu click.
uint16_t GetMouseEventMacModifiers(const VMouseEvent& inEvent);
// Legacy key message (the legacy key table, `MacKeyMessage`): special keys
// by key code, else the US key code in bits 8 to 15 and the first legacy
// byte of the text in bits 0 to 7; 0 for an empty text.
uint32_t GetKeyEventMacMessage(const VKeyEvent& inEvent);
// The same; with inUseAlternateText an event without text is read from its
// second text. The second argument is not used.
uint32_t GetKeyEventMacMessage(const VKeyEvent& inEvent, bool* inIgnored, bool inUseAlternateText);

}  // namespace ovak
