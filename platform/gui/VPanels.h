// The application-wide colour and font panels. A panel shows modelessly
// (Show, Hide) and keeps its current colour; RunModal asks for a colour
// and waits. Headless, RunModal is a colour question of the scripted
// answers, the colour panel shown takes its one choice from them too, and
// the font panel has no implementation: its foreground colour is opaque
// black. A window-system backend installs an
// implementation (IFontPanelImpl) behind the font panel. The choices made
// in a panel go to its delegate.
// Thread rule: main task only.
#pragma once

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"

namespace ovak {

class VFont;

// Who hears the choices made in the panels (main task).
class IColorPanelDelegate {
public:
    virtual ~IColorPanelDelegate() = default;
    virtual void ICPD_ChangeColor(const VColor& inColor) = 0;
};

class IFontPanelDelegate {
public:
    virtual ~IFontPanelDelegate() = default;
    // A null font: the panel has no font chosen.
    virtual void IFPD_ChangeFont(const VFont* inFont) = 0;
    virtual void IFPD_ChangeForeColor(const VColor& inColor) = 0;
    virtual void IFPD_ChangeDocumentBackColor(const VColor& inColor) = 0;
};

class VColorPanel {
public:
    static VColorPanel* Get();

    // Shows the panel modelessly on inColor: its choices go to the delegate
    // as they are made, while the caller goes on. Headless, the user of the
    // panel is a colour question of the scripted answers (asked with the
    // colour it opened on, like RunModal's): an answer is chosen in the
    // panel (ChooseColor), which stays shown; a cancel closes it.
    void Show(const VColor& inColor, const VString& inTitle = VString());
    void Hide() { fVisible = false; }
    bool IsVisible() const { return fVisible; }
    void SetColor(const VColor& inColor) { fColor = inColor; }
    const VColor& GetColor() const { return fColor; }

    // Runs the panel modally on ioColor (with its own window, no parent).
    // True when the user confirmed: ioColor then holds the choice; false
    // when cancelled, ioColor unchanged.
    [[nodiscard]] static bool RunModal(VColor& ioColor, const VString& inTitle = VString());

    // The delegate (not owned; null for none) hears each colour chosen.
    void SetDelegate(IColorPanelDelegate* inDelegate) { fDelegate = inDelegate; }
    IColorPanelDelegate* GetDelegate() const { return fDelegate; }
    // The user (or a script) picks a colour in the panel.
    void ChooseColor(const VColor& inColor);

private:
    VColorPanel() = default;
    bool fVisible = false;
    VColor fColor;
    IColorPanelDelegate* fDelegate = nullptr;
};

// What a real font panel gives.
class IFontPanelImpl {
public:
    virtual ~IFontPanelImpl() = default;
    virtual VColor GetForeColor() const = 0;
    virtual void SetForeColor(const VColor& inColor) = 0;
};

// What the font panel opens on and answers: a family, a size in points,
// the styles and the text colour.
struct VFontChoice {
    VString fFamily;
    double fSize = 12;
    bool fBold = false, fItalic = false, fUnderline = false, fStrike = false;
    VColor fColor{0, 0, 0, 255};
};

class VFontPanel {
public:
    static VFontPanel* Get();

    void Show() { fVisible = true; }
    void Hide() { fVisible = false; }
    bool IsVisible() const { return fVisible; }
    // Whether the panel runs as a modal dialog: without a window-system
    // panel installed it is one, answered by the scripted answers.
    bool RunsAsDialog() const { return fImpl == nullptr; }

    // Runs the panel as a dialog on ioChoice. True when the user confirmed:
    // ioChoice then holds the answer (fields "family", "size" in points,
    // "style" as words "bold", "italic", "underline", "lineThrough" or
    // "plain", "color" as "#RRGGBB"; a field not given keeps its value, a
    // size that is no positive number too); false when cancelled.
    [[nodiscard]] static bool RunModal(VFontChoice& ioChoice, const VString& inTitle = VString());

    // The panel's foreground colour; opaque black without an implementation.
    void GetForeColor(VColor& outColor) const;
    void SetForeColor(const VColor& inColor);

    // Installs the real panel (not owned); null removes it.
    void SetImplementation(IFontPanelImpl* inImpl) { fImpl = inImpl; }
    IFontPanelImpl* GetImplementation() const { return fImpl; }

    // The delegate (not owned; null for none) hears each choice.
    void SetDelegate(IFontPanelDelegate* inDelegate) { fDelegate = inDelegate; }
    IFontPanelDelegate* GetDelegate() const { return fDelegate; }
    // The user (or a script) picks a font, a text colour or a document
    // background colour in the panel.
    void ChooseFont(const VFont* inFont);
    void ChooseForeColor(const VColor& inColor);
    void ChooseDocumentBackColor(const VColor& inColor);

private:
    VFontPanel() = default;
    bool fVisible = false;
    IFontPanelImpl* fImpl = nullptr;
    IFontPanelDelegate* fDelegate = nullptr;
};

}  // namespace ovak
