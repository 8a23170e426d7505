// The routing of the font and colour panels' choices to forms. The panels
// report on the main task to one application-wide delegate, which sends
// each choice to the data entry of the window that has the keyboard focus
// (or, with a panel in front, of the front window): as an event posted to
// the process of that data entry, carrying the window's number and the
// form context's identifier, so that it finds its target again when it
// runs there (a window or form gone meanwhile receives nothing). The data
// entry hands the choice to its focused object.
// Thread rule: Init, DeInit and the panel operations on the main task.
#pragma once

#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VWindow.h"

class saisierec_runtime;

// Which panel choice an event carries.
enum class EPanelChange { kFont, kForeColor, kDocumentBackColor, kColor };

// A panel choice on its way to a data entry, found by window number and
// form context identifier when the event runs in the entry's process.
class VPanelChangeEvent : public ovak::V8ZApplicationEvent {
public:
    VPanelChangeEvent(int32_t inWindow, int32_t inContext, EPanelChange inChange, const ovak::VFont* inFont,
                      const ovak::VColor& inColor);
    ~VPanelChangeEvent() override;
    // The data entry the choice is for; null when its window is gone, shows
    // no data entry or shows another form.
    saisierec_runtime* GetTarget() const;

protected:
    bool DoExecute() override;

private:
    int32_t fWindow, fContext;
    EPanelChange fChange;
    ovak::VRefPtr<ovak::VFont> fFont;
    ovak::VColor fColor;
};

class VPickerDlgDelegate : public ovak::VObject, public ovak::IFontPanelDelegate, public ovak::IColorPanelDelegate {
public:
    // Makes the delegate (once) and installs it in both panels.
    static void Init();
    // Takes it out of both panels and deletes it.
    static void DeInit();
    static VPickerDlgDelegate* Get() { return sDelegate; }

    // The window whose form receives the choices: the keyboard focus
    // window, else the window with the system focus (the front window when
    // that is a panel's own window); null for none.
    static ovak::VWindow GetTargetWindow();

    void IFPD_ChangeFont(const ovak::VFont* inFont) override;
    void IFPD_ChangeForeColor(const ovak::VColor& inColor) override;
    void IFPD_ChangeDocumentBackColor(const ovak::VColor& inColor) override;
    void ICPD_ChangeColor(const ovak::VColor& inColor) override;

    // Posts a choice to the process of the data entry of inWindow; nothing
    // without a data entry there.
    static void PostChange(const ovak::VWindow& inWindow, EPanelChange inChange, const ovak::VFont* inFont,
                           const ovak::VColor& inColor);

private:
    VPickerDlgDelegate() = default;
    static VPickerDlgDelegate* sDelegate;
};
