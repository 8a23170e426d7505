// How the editor draws a variable object of a binary form: the control of
// its subtype through the control drawing layer (buttons, check boxes,
// lists, indicators, 3D buttons, tabs...), or, for areas, frames and plain
// variables, the area with its caption; then the frame of its appearance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VGraphicContext.h"

namespace {

// Rect holds edges while VRect wants an origin and a size: left 10 and right 110 become x 10 and
// width 100.
ovak::VRect lvar_VRect(const Rect& inRect)
{
    return ovak::VRect{double(inRect.left), double(inRect.top), double(inRect.right - inRect.left),
                       double(inRect.bottom - inRect.top)};
}

// Codes other than 9 and 11 fall to left alignment, so an unfamiliar justification value still
// draws its caption.
ovak::AlignStyle lvar_Align(int16_t inJust)
{
    return inJust == 9 ? ovak::AL_RIGHT : inJust == 11 ? ovak::AL_CENTER : ovak::AL_LEFT;
}

}   // namespace

// The variable wins over the object's name. With no variable, an object named Total shows as
// "Total", quotes included, which tells a name apart from a variable on screen.
ovak::VString VarObject::GetCaption() const
{
    if (!fVariable.IsEmpty())
        return fVariable;
    ovak::VString caption("\"");
    caption.AppendString(GetName());
    caption.AppendUniChar('"');
    return caption;
}

// The text comes from the display format, not from the variable; DrawObject uses it as the title
// of buttons, check boxes, indicators and the like, while lists and tabs show GetCaption instead.
ovak::VString VarObject::GetVarTexte() const
{
    ovak::VString text;
    DisplayFormatToVString(fFormat, text);
    return text;
}

// Prepares a VIObj with the same settings as the control lambda of DrawObject, so that the
// measured size fits what is drawn; a setting added in one place belongs in the other too. On
// false the two outputs are left untouched.
bool VarObject::MeasureControl(uint16_t inKind, const ovak::VString& inText, bool inDefaultButton, int16_t inWithin,
                               int16_t& outWidth, int16_t& outHeight) const
{
    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::binaryform::DrawingSpecFromBag(fDescriptions.drawing ? *fDescriptions.drawing : ovak::VValueBag(), drawing);
    ovak::VLayoutObjectFontSpec font;
    ovak::binaryform::FontSpecFromBag(fDescriptions.font ? *fDescriptions.font : ovak::VValueBag(), font);
    // The edges go top, left, bottom, right, so height comes before width: a height of 20 and a
    // width of 80 give {0, 0, 20, 80}. The absolute values keep the rectangle upright when a
    // dimension is negative.
    Rect r{0, 0, int16_t(std::abs(GetHeight())), int16_t(std::abs(GetWidth()))};
    // A positive inWithin replaces the object's own size by a square of that side; 0 or less keeps
    // the object's size.
    if (inWithin > 0)
        r = Rect{0, 0, inWithin, inWithin};
    VIObj vi;
    vi.fKind = inKind;
    vi.fStyle = fAppearance;
    vi.fInEditor = true;
    vi.SetColors(drawing);
    vi.SetFont(font);
    vi.SetRect(r);
    vi.SetFormat(&fFormat);
    vi.fTitle = inText;
    vi.Set8ZObjectType(char(fSubType), false);
    vi.fFlags |= kVI_FlagEnabled;
    if (inDefaultButton)
        vi.fFlags |= kVI_FlagDefaultButton;
    vi.fHandler = VI_Manager::GetScreenHandler();
    // The context is given back through Release, not delete, hence the custom deleter; it runs on
    // each return below.
    std::unique_ptr<ovak::VGraphicContext, void (*)(ovak::VGraphicContext*)> context(
        ovak::VGraphicContext::CreateForComputingMetrics(), [](ovak::VGraphicContext* c) {
            if (c != nullptr)
                c->Release();
        });
    if (!context || vi.fHandler == nullptr)
        return false;
    ovak::VPointOf<double> size{0, 0};
    if (vi.VIGetBestSize(context.get(), size, 0) == 0)
        return false;
    // Rounded up so that a fraction of a unit is not cut off: 40.2 becomes 41. A size of 0.3
    // becomes 1 and passes the test below, while 0 fails it.
    const double w = std::ceil(size.x), h = std::ceil(size.y);
    if (w < 1 || h < 1)
        return false;
    // Clamped before the narrowing: 40000 gives 32767, where a bare cast to 16 bits would not keep
    // the value.
    outWidth = int16_t(std::min(w, 32767.0));
    outHeight = int16_t(std::min(h, 32767.0));
    return true;
}

// Unlike MeasureControl, this reads the bevel's own layout block instead of asking for a best
// size. The object is placed in a square of 5000 so that its present bounds do not limit the
// result.
bool VarObject::MeasureBevel(int16_t& ioWidth, int16_t& ioHeight) const
{
    constexpr int16_t kRoom = 5000;
    ovak::VLayoutObjectFontSpec font;
    ovak::binaryform::FontSpecFromBag(fDescriptions.font ? *fDescriptions.font : ovak::VValueBag(), font);
    std::unique_ptr<ovak::VGraphicContext, void (*)(ovak::VGraphicContext*)> context(
        ovak::VGraphicContext::CreateForComputingMetrics(), [](ovak::VGraphicContext* c) {
            if (c != nullptr)
                c->Release();
        });
    VIObj vi;
    vi.fKind = kVI_Bevel;
    vi.fStyle = fAppearance;
    vi.fInEditor = true;
    vi.SetFont(font);
    vi.SetRect(Rect{0, 0, kRoom, kRoom});
    vi.SetFormat(&fFormat);
    vi.Set8ZObjectType(char(fSubType), false);
    vi.fFlags |= kVI_FlagEnabled;
    vi.fHandler = VI_Manager::GetScreenHandler();
    if (!context || vi.fHandler == nullptr)
        return false;
    // The block is built from vi while the context is attached and the font applied, so its
    // construction has to stay between InitGC and DeinitGC. Its fields are read after the context
    // is detached.
    vi.InitGC(context.get(), 1, false);
    vi.ApplyFontSettings(false);
    VI_BevelInfoBlock block(vi);
    vi.DeinitGC(false);
    switch (block.fStyle) {
        case 1:
            return false;
        // Style 4 takes its size straight from the background: 64 by 32 is returned as it is, and
        // a side of 0 or less counts as no measure.
        case 4:
            if (block.fBackgroundWidth <= 0 || block.fBackgroundHeight <= 0)
                return false;
            ioWidth = block.fBackgroundWidth;
            ioHeight = block.fBackgroundHeight;
            return true;
        default:
            return block.GetContentBestSize(kRoom, ioWidth, ioHeight);
    }
}

// Works out the screen rectangle and the drawing and font specs once, then lets the subtype choose
// among the small lambdas below. They capture by reference and run before this method returns.
void VarObject::DrawObject(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, int inDH, int inDV,
                           bool inPlain, const VIFFLayoutContent* inHost) const
{
    const Rect r = VIFFScreenBounds(*this, inEditor, inDH, inDV);
    if (fSubType != 11 && fPlugIn.IsLive())
        fPlugIn.Kill();   // no longer a plug-in area
    const ovak::VRect area = lvar_VRect(r);

    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::binaryform::DrawingSpecFromBag(fDescriptions.drawing ? *fDescriptions.drawing : ovak::VValueBag(), drawing);
    ovak::VLayoutObjectFontSpec font;
    ovak::binaryform::FontSpecFromBag(fDescriptions.font ? *fDescriptions.font : ovak::VValueBag(), font);
    const bool transparent = fTransparent != 0;

    // A control of the drawing layer in the object's rectangle.
    auto control = [&](uint16_t inKind, const ovak::VString& inText, bool inDefaultButton = false) {
        VIObj vi;
        vi.fKind = inKind;
        vi.fStyle = fAppearance;
        vi.fInEditor = true;
        vi.SetColors(drawing);
        vi.SetFont(font);
        vi.SetRect(r);
        vi.SetFormat(&fFormat);
        vi.fTitle = inText;
        vi.Set8ZObjectType(char(fSubType), false);
        vi.fFlags |= kVI_FlagEnabled;
        if (inDefaultButton)
            vi.fFlags |= kVI_FlagDefaultButton;
        vi.fHandler = VI_Manager::GetScreenHandler();
        vi.VIDraw(&ioContext, 1);
    };
    // A transparent object keeps what is already drawn behind it; the controls do not pass through
    // this test.
    auto fill = [&] {
        if (transparent)
            return;
        ioContext.SetFillColor(drawing.GetFillColor().GetColor());
        ioContext.FillRect(area);
    };
    // The rectangle is inset by half the line width so that a line centred on its path stays
    // inside the area: a width of 2 insets by 1. Saving the context keeps the dash pattern and
    // colour from reaching later drawing.
    auto frame = [&](double inWidth, bool inDotted) {
        ioContext.SaveContext();
        ioContext.SetLineColor(ovak::VColor(0, 0, 0));
        ioContext.SetLineWidth(inWidth);
        if (inDotted)
            ioContext.SetLineDashPattern(0, {1, 1});
        ioContext.FrameRect(area.Inset(inWidth / 2, inWidth / 2));
        (void)ioContext.RestoreContext();
    };
    auto caption = [&](ovak::AlignStyle inAlign) {
        ioContext.SetTextColor(drawing.GetLineColor().GetColor());
        ioContext.DrawTextBox(GetCaption(), area, inAlign, false);
    };

    bool appearanceFrame = true;
    switch (fSubType) {
        // Both subtypes are push buttons; 28 also carries the default button flag. Plain drawing
        // leaves the title empty but still draws the control.
        case 2:
        case 28:
            control(kVI_PushButton, inPlain ? ovak::VString() : GetVarTexte(), fSubType == 28);
            break;
        case 3:
            control(kVI_Radio, inPlain ? ovak::VString() : GetVarTexte());
            break;
        case 4:
            control(kVI_CheckBox, inPlain ? ovak::VString() : GetVarTexte());
            break;
        case 5:
        case 24:
        case 26:
            control(kVI_DropDown, GetCaption());
            break;
        case 6:
        case 23:
            fill();
            caption(ovak::AL_CENTER);
            break;
        case 7:
        case 30:
            frame(1, true);
            break;
        case 8:
            frame(1, false);
            break;
        case 9:
            frame(2, false);
            break;
        case 10:
            fill();
            break;
        case 11:
            // The plug-in draws the area, or its placeholder shows.
            ioContext.SaveContext();
            (void)fPlugIn.Draw(ioContext, r, PlugInFacts(inHost));
            (void)ioContext.RestoreContext();
            break;
        case 12:
            control(kVI_ProgressBar, GetVarTexte());
            break;
        case 13:
            control(kVI_Ruler, GetVarTexte());
            break;
        case 14:
            control(kVI_Dial, GetVarTexte());
            break;
        case 16:
            control(kVI_TabControl, GetCaption());
            break;
        case 17:
        case 27:
            frame(1, false);
            break;   // the picture of the menu or button is the database's
        case 18:
        case 19:
        case 20:
            control(kVI_Bevel, GetVarTexte());
            break;
        case 21:
        case 25:
            control(kVI_Combo, GetCaption());
            break;
        case 22:
            control(kVI_ButtonGrid, GetVarTexte());
            break;
        // The fill comes first because the splitter control is drawn over it. This is the one
        // subtype that turns off the appearance frame at the end.
        case 29:
            fill();
            control(kVI_Splitter, GetVarTexte());
            appearanceFrame = false;
            break;
        case 32:
            control(kVI_ScrollBar, GetVarTexte());
            break;
        // Subtypes without a case, such as 1 or 15, land here. The fill has to precede the caption
        // or it would cover the text.
        default:
            // A variable shown as text: its area and its caption.
            fill();
            caption(lvar_Align(int16_t(font.GetJustification())));
            break;
    }
    // Drawn last so that it lies over the content; appearance 0 means no frame. Object type 0 is
    // passed instead of fSubType, and no title, font or format is set, as this pass adds just the
    // frame.
    if (appearanceFrame && fAppearance != 0) {
        // The frame of the appearance, as an entry's.
        VIObj vi;
        vi.fKind = kVI_Area;
        vi.fStyle = fAppearance;
        vi.fInEditor = true;
        vi.SetColors(drawing);
        vi.SetRect(r);
        vi.Set8ZObjectType(0, false);
        vi.fFlags |= kVI_FlagEnabled;
        vi.fHandler = VI_Manager::GetScreenHandler();
        vi.VIDraw(&ioContext, 1);
    }
}
