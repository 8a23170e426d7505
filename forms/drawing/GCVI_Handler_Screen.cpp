// The screen drawing handler: set-up from the metric table, draw states and
// button draw information, colours by kind in light and dark, background
// bounds and invalidation rectangles, and the flat drawing of each kind.
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/detail/VI_DrawnObject.h"

#include <string>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VPictureData_Animator.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicContextScopes.h"
#include "platform/graphics/VGraphicPath.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VPoint;
using ovak::VRect;
using vitheme::ESystemColor;

// These values are shared by all handlers in the process and hold until DoInit overwrites them
// from the metric table. The slider heights start at 0, and xDraw_ProgressBar sizes the ruler knob
// from them, so a ruler drawn before DoInit gets a knob at its floor of 6.
int32_t ThemeLargeTabHeight = 22;
int32_t ThemeSmallTabHeight = 19;
int32_t ThemeMetricMiniCheckBoxHeight = 15;
int32_t ThemeLargeTabContentHeight = 20;
int32_t ThemeSmallTabContentHeight = 17;
int32_t ThemeMiniTabContentHeight = 15;
int32_t ThemeMetricNormalProgressBarThickness = 0;
int32_t ThemeMetricLargeProgressBarThickness = 0;
int32_t ThemeMetricHSliderHeight = 0;
int32_t ThemeMetricVSliderWidth = 0;
int32_t ThemeMetricSmallHSliderHeight = 0;
int32_t ThemeMetricSmallVSliderWidth = 0;
int32_t ThemeMetricMiniHSliderHeight = 0;
int32_t ThemeMetricMiniVSliderWidth = 0;

namespace {

// The appearance asked for, process wide. Setting it changes no handler by itself: a handler takes
// it over in DoInit, DoSystemAppearanceChanged or UpdateWanted, and keeps its own copy in
// fAppearanceDark.
bool sDarkRequested = false;
// DoInitPictures reads this once per call, so it has to be set before that. While it is empty no
// chasing arrow pictures are loaded.
std::filesystem::path sPicturesFolder;

using gcvi::kBlack;
using gcvi::kWhite;

// The system version test: every code up to 16 passes on this platform.
bool IsSystemVersionOrAbove(int inCode) { return inCode <= 16; }

// Drops the answer whether the table holds the number, so it suits variables whose starting value
// will do. Metrics that need a definite fallback call GetThemeMetric themselves and test the
// result.
void ReadMetric(int inNumber, int32_t& ioValue) { (void)vitheme::GetThemeMetric(inNumber, ioValue); }

// Builds the rectangle from the integer edges in fRect, not from the fractional fVRect. Control
// faces, their content bounds and their label boxes start from this one, so that they agree with
// each other to the unit.
VRect IntegerRect(const VIObj& inObj)
{
    return VRect{double(inObj.fRect.left), double(inObj.fRect.top), double(inObj.fRect.right - inObj.fRect.left),
                 double(inObj.fRect.bottom - inObj.fRect.top)};
}

// State 0 is an enabled object in an inactive window, 7 and 8 are disabled ones, as _GetDrawState
// hands them out. An inactive window therefore greys its controls just as disabling them does.
bool IsGreyed(int32_t inState) { return inState == 0 || inState == 7 || inState == 8; }

using gcvi::IsDrawable;

double Now()
{
    using namespace std::chrono;
    // Wall-clock seconds with their fraction, passed to the painter as the current time beside the
    // object's animation start time.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

GCVI_Handler_Screen::GCVI_Handler_Screen() : GCVI_Handler(5) {}

bool GCVI_Handler_Screen::IsDrawableRect(const VRect& inRect) { return IsDrawable(inRect); }

// The leading :: picks the file-local function. Without it the name would resolve to this member
// and call itself without end.
bool GCVI_Handler_Screen::IsGreyed(int32_t inState) { return ::IsGreyed(inState); }

VRect GCVI_Handler_Screen::IntegerRectOf(const VIObj& inObj) { return IntegerRect(inObj); }

// DoDeinit may have released the pictures already. Resetting an empty slot does nothing, so the
// second release does no harm.
GCVI_Handler_Screen::~GCVI_Handler_Screen() { ReleasePictures(); }

void GCVI_Handler_Screen::SetRequestedAppearance(const ovak::VString& inName)
{
    // The comparison is exact and case-sensitive: "dark" asks for the dark appearance, while
    // "Dark", an empty name or anything else asks for the light one.
    sDarkRequested = inName.ToStdString() == "dark";
}

bool GCVI_Handler_Screen::IsDarkAppearanceRequested() { return sDarkRequested; }

void GCVI_Handler_Screen::SetPicturesFolder(const std::filesystem::path& inFolder) { sPicturesFolder = inFolder; }

const std::filesystem::path& GCVI_Handler_Screen::GetPicturesFolder() { return sPicturesFolder; }

// ---- Set-up

void GCVI_Handler_Screen::DoInit()
{
    // The stamp restarts at -1 and goes up by one for each appearance change that
    // DoSystemAppearanceChanged takes over, so a differing stamp tells that colours worked out
    // earlier are stale.
    fStampAppearance = -1;
    // This is the request the handler last took over. DoSystemAppearanceChanged compares the
    // shared request with it to see whether anything changed.
    fAppearanceDark = sDarkRequested;
    GCVI_Handler::DoInit();
    // The flags must be set before the combo heights below, which depend on the first of them.
    // Since the test passes every code up to 16, all four come out true.
    fIsSystemVersion9 = IsSystemVersionOrAbove(9);
    fIsSystemVersion11 = IsSystemVersionOrAbove(11);
    fIsSystemVersion12 = IsSystemVersionOrAbove(12);
    fIsSystemVersion13 = IsSystemVersionOrAbove(13);

    // The large and small tab heights have to be read before the overlaps, because the content
    // heights below are worked out from them.
    ReadMetric(10, ThemeLargeTabHeight);
    ReadMetric(15, ThemeSmallTabHeight);
    ReadMetric(88, ThemeMetricMiniCheckBoxHeight);
    // One variable serves three reads in turn. Each content height is changed only when its own
    // read succeeds, so a missing metric leaves the starting value and never subtracts an overlap
    // left from the read before.
    int32_t overlap = 0;
    if (vitheme::GetThemeMetric(12, overlap))
        ThemeLargeTabContentHeight = ThemeLargeTabHeight - overlap;
    if (vitheme::GetThemeMetric(125, overlap))
        ThemeSmallTabContentHeight = ThemeSmallTabHeight - overlap;
    // The mini tab height is fixed at 17 here and not read from the table, so an overlap of 2
    // would give a content height of 15.
    if (vitheme::GetThemeMetric(102, overlap))
        ThemeMiniTabContentHeight = 17 - overlap;
    ReadMetric(58, ThemeMetricNormalProgressBarThickness);
    ReadMetric(32, ThemeMetricLargeProgressBarThickness);
    ReadMetric(41, ThemeMetricHSliderHeight);
    ReadMetric(45, ThemeMetricVSliderWidth);
    ReadMetric(43, ThemeMetricSmallHSliderHeight);
    ReadMetric(47, ThemeMetricSmallVSliderWidth);
    ReadMetric(92, ThemeMetricMiniHSliderHeight);
    ReadMetric(108, ThemeMetricMiniVSliderWidth);

    ReadMetric(6, fListBoxFrameOutset);
    // -1 marks a width that could not be read, which no real width can be confused with.
    if (!vitheme::GetThemeMetric(0, fScrollBarWidth))
        fScrollBarWidth = -1;
    if (!vitheme::GetThemeMetric(0, fScrollBarWidthCheck))
        fScrollBarWidthCheck = -1;
    ReadMetric(11, fLargeTabCapsWidth);
    ReadMetric(16, fSmallTabCapsWidth);
    ReadMetric(101, fMiniTabCapsWidth);
    // The image well thickness and the focus outset decide how far bounds and invalidation
    // rectangles reach beyond an object. The fallback of 4 keeps that margin when the table lacks
    // the number.
    if (!vitheme::GetThemeMetric(8, fImageWellThickness))
        fImageWellThickness = 4;
    if (!vitheme::GetThemeMetric(7, fFocusRectOutset))
        fFocusRectOutset = 4;
    ReadMetric(5, fEditTextFrameOutset);
    ReadMetric(19, fPushButtonHeight);
    ReadMetric(98, fMiniPushButtonHeight);
    ReadMetric(35, fSmallPushButtonHeight);

    fShadowColor = VColor(0xA3, 0xA3, 0xA3);
    fLightShadowColor = VColor(0xBF, 0xBF, 0xBF);
    fHighlightColor = kWhite;
    // The three combo heights work in two directions: _GetInf uses them as limits for choosing the
    // combo kind from an object's height, and DoGetBestSize returns them as the height to use.
    // Changing one moves both, which keeps a combo box at its best size in the kind it was sized
    // for.
    fComboHeight = fIsSystemVersion9 ? 23 : 21;
    fMiniComboHeight = 15;
    fSmallComboHeight = fIsSystemVersion9 ? 20 : 17;

    // The dark mode needs both the support and the request, so fSupportsDarkAppearance has to be
    // known before fIsDarkMode. The focus colour comes last because _UpdateFocusColor looks it up
    // by fIsDarkMode.
    fSupportsDarkAppearance = IsSystemVersionOrAbove(16);
    fIsDarkMode = fSupportsDarkAppearance && fAppearanceDark;
    _UpdateFocusColor();
}

void GCVI_Handler_Screen::DoInitPictures()
{
    // The slots are emptied first, so that after a second call with another folder, or with none,
    // no picture of the earlier one remains.
    ReleasePictures();
    // The order of the names is the slot number that xDraw_ProgressBar computes: 2 is added for
    // dark and 1 for the small size, so the small dark picture is slot 3. Reordering the names
    // would show the wrong picture.
    static const char* const kURLs[4] = {"file:Images/Common/chasing32.png", "file:Images/Common/chasing16.png",
                                         "file:Images/Common/chasing32_dark.png",
                                         "file:Images/Common/chasing16_dark.png"};
    if (sPicturesFolder.empty())
        return;
    std::string folder = sPicturesFolder.string();
    // back() needs a string that is not empty, which the test above ensures. The slash makes the
    // path read as a folder, and one already there is not doubled.
    if (folder.back() != '/')
        folder.push_back('/');
    const ovak::VFilePath resources{ovak::VString(folder.c_str())};
    for (int slot = 0; slot < 4; ++slot) {
        // A picture that does not read (or has no frame) leaves its slot
        // empty; the next ones are still read.
        std::unique_ptr<V8ZPictureProxy> proxy(
            V8ZPictureProxy::CreateFromResourcesFolder(resources, ovak::VString(kURLs[slot])));
        // A strip holds square frames side by side, as high as the picture. One narrower than its
        // height has no whole frame, and the test on the height also keeps the division in
        // GetChasingArrowFrames from being by zero.
        if (proxy == nullptr || proxy->GetHeight() < 1 || proxy->GetWidth() < proxy->GetHeight())
            continue;
        // The slot becomes the owner of the picture. xDraw_ProgressBar borrows a plain pointer
        // from it, so pictures must not be released during a draw.
        fChasingArrows[slot] = std::move(proxy);
    }
}

void GCVI_Handler_Screen::ReleasePictures()
{
    for (std::unique_ptr<V8ZPictureProxy>& proxy : fChasingArrows)
        proxy.reset();
}

int GCVI_Handler_Screen::GetChasingArrowFrames(int inSlot) const
{
    // An unknown slot and an empty one both answer 0, so the caller need not know whether the
    // pictures were loaded.
    if (inSlot < 0 || inSlot > 3 || fChasingArrows[inSlot] == nullptr)
        return 0;
    // The number of square frames in the strip: a picture 512 wide and 32 high holds 16. A
    // remainder too narrow for a frame is dropped by the integer division.
    return fChasingArrows[inSlot]->GetWidth() / fChasingArrows[inSlot]->GetHeight();
}

void GCVI_Handler_Screen::DoDeinit()
{
    GCVI_Handler::DoDeinit();
    ReleasePictures();
}

void GCVI_Handler_Screen::_UpdateFocusColor()
{
    const VColor focus = vitheme::GetSystemColor(ESystemColor::kKeyboardFocusIndicatorColor, fIsDarkMode);
    // The system colour keeps its red, green and blue but gets an alpha of 150, so that what lies
    // under the ring shows through. GetLook builds its light variant with the same alpha, and the
    // two must stay equal.
    fFocusRingColor = VColor(focus.GetRed(), focus.GetGreen(), focus.GetBlue(), 150);
}

void GCVI_Handler_Screen::DoSystemAppearanceChanged()
{
    // Without a real change the stamp stays as it is, so repeated notifications do not make
    // anything look out of date.
    if (sDarkRequested == fAppearanceDark)
        return;
    fAppearanceDark = sDarkRequested;
    fIsDarkMode = fSupportsDarkAppearance && fAppearanceDark;
    _UpdateFocusColor();
    // The stamp goes up after the mode and the focus colour are settled, so whoever sees the new
    // number finds the new colours in place.
    ++fStampAppearance;
}

void GCVI_Handler_Screen::UpdateWanted()
{
    // Takes over the request as DoSystemAppearanceChanged does, but without comparing and without
    // raising the stamp. A later DoSystemAppearanceChanged for the same request then finds nothing
    // to do, and the stamp does not record the change.
    fAppearanceDark = sDarkRequested;
    fIsDarkMode = fSupportsDarkAppearance && fAppearanceDark;
    _UpdateFocusColor();
}

VI_FlatPainter::Look GCVI_Handler_Screen::GetLook(VIObj& ioObj)
{
    VI_FlatPainter::Look look;
    // Paper is always drawn in the light look, whatever the screen shows.
    look.dark = fIsDarkMode && !ioObj.IsPrinting();
    // The stored ring colour belongs to the current mode. It fits unless a dark handler is
    // printing. In that case the light colour is looked up afresh, so that a dark-mode ring does
    // not get into a light look.
    look.focus = look.dark == fIsDarkMode ? fFocusRingColor : [] {
        const VColor f = vitheme::GetSystemColor(ESystemColor::kKeyboardFocusIndicatorColor, false);
        return VColor(f.GetRed(), f.GetGreen(), f.GetBlue(), 150);
    }();
    return look;
}

// ---- Draw state and draw information

VI_DrawState GCVI_Handler_Screen::_GetDrawState(VIObj& ioObj)
{
    // Disabling comes before everything else: 7 in an active window, 8 in an inactive one. An
    // enabled object in an inactive window is 0, whatever its kind or its pressed state.
    const bool active = ioObj.IsParentWindowActive();
    if (!ioObj.IsEnabled())
        return active ? 7 : 8;
    if (!active)
        return 0;
    // A stepper has two halves that can be pressed. Its own draw states 5 and 8 become 2 and 3 for
    // the painter, and any other means that neither half is held down.
    if (ioObj.fKind == kVI_Stepper) {
        if (ioObj.fDrawState == 5)
            return 2;
        if (ioObj.fDrawState == 8)
            return 3;
        return 1;
    }
    // These object types look normal only if text can be entered in them or they are inside the
    // form editor. Otherwise they take the disabled state 7, although the object itself is
    // enabled.
    if (ioObj.fObjectType == 0 || ioObj.fObjectType == 39 || ioObj.fObjectType == -1)
        return (ioObj.fFlags & kVI_FlagEnterable) != 0 || ioObj.fInEditor ? 1 : 7;
    if (ioObj.fObjectType == 1)
        return 7;
    // What is left are buttons: draw state 1 is the pressed one and becomes 2, while 0, 2 and 3
    // look normal. A value outside 0 to 3 is shown as disabled.
    switch (ioObj.fDrawState) {
        case 0: return 1;
        case 1: return 2;
        case 2:
        case 3: return 1;
        default: return 7;
    }
}

bool GCVI_Handler_Screen::_GetInf(short inKind, VRect* inRect, VI_ButtonDrawInfo& outInfo)
{
    // The information is cleared before the kind is looked at, so a caller that ignores a false
    // answer works with defaults and not with leftovers of an earlier object.
    outInfo = VI_ButtonDrawInfo{};
    // Without a rectangle a kind gets its regular size. With one, the height, and for some kinds
    // the width, picks the nearest size variant; fractions are cut off first, so 19.9 counts as
    // 19.
    const bool sized = inRect != nullptr;
    const int h = sized ? int(inRect->height) : 0, w = sized ? int(inRect->width) : 0;
    switch (inKind) {
        case kVI_PushButton:
            // The size steps for push buttons: up to 16 high is kind 27, up to 19 kind 26, up to
            // 22 kind 25, and anything taller the free-height kind 9. A button 20 high is thus 25,
            // and one 30 high is 9.
            outInfo.kind = !sized ? 25 : h <= 16 ? 27 : h <= 19 ? 26 : h <= 22 ? 25 : 9;
            return true;
        case kVI_Radio: outInfo.kind = !sized ? 2 : h <= 11 ? 20 : h <= 15 ? 14 : 2; return true;
        case kVI_CheckBox: outInfo.kind = !sized ? 1 : h <= 15 ? 19 : h == 16 ? 13 : 1; return true;
        case kVI_Bool: outInfo.kind = 1; return true;
        case kVI_DropDown:
            if (!sized) {
                outInfo.kind = 5;
            } else if (w <= 23) {
                outInfo.adornment = kVI_AdornmentArrowDown;
                outInfo.kind = w < 17 ? 24 : w < 21 ? 23 : 4;
            } else {
                outInfo.kind = h <= 16 ? 30 : h <= 19 ? 29 : h <= 23 ? 28 : 5;
            }
            return true;
        case kVI_Bevel: outInfo.kind = 3; return true;
        case kVI_ButtonGrid: outInfo.kind = 8; return true;
        case kVI_Combo:
            // Walks up the combo heights set in DoInit. With 15, 20 and 23, a box 18 high is kind
            // 17, one 22 high is kind 16, and one 30 high is kind 5, which the best-size and
            // drawing code treat specially.
            outInfo.kind = !sized                 ? 16
                           : h <= fMiniComboHeight  ? 18
                           : h <= fSmallComboHeight ? 17
                           : h > fComboHeight       ? 5
                                                    : 16;
            return true;
        case kVI_Stepper:
            if (!sized)
                outInfo.kind = 7;
            else if (h >= 24)
                outInfo.kind = w >= 14 ? 7 : w >= 12 ? 21 : 22;
            else if (h >= 22)
                outInfo.kind = 7;
            else if (h >= 18)
                outInfo.kind = w < 13 ? 22 : 21;
            else
                outInfo.kind = 22;
            return true;
        default: return false;
    }
}

bool GCVI_Handler_Screen::_GetInf(VIObj& ioObj, VI_ButtonDrawInfo& outInfo)
{
    // A copy of the fractional rectangle is measured here, while painting uses the integer one.
    // The size variant therefore depends on fVRect.
    VRect rect = ioObj.fVRect;
    (void)_GetInf(short(ioObj.fKind), &rect, outInfo);   // an unknown kind leaves the information cleared
    // The state is filled in even for kinds that end in the false answer below, because xDraw_Area
    // and the title code rely on states from the same rules.
    outInfo.state = _GetDrawState(ioObj);
    switch (ioObj.fKind) {
        case kVI_Radio:
        // The value is limited to the three states off, on and mixed, so a stored value of 7 is
        // shown as 2 and a negative one as off.
        case kVI_CheckBox: outInfo.value = std::clamp<int32_t>(ioObj.fValue, 0, 2); break;
        case kVI_Bool: {
            outInfo.value = std::clamp<int32_t>(ioObj.fValue, 0, 2);
            ovak::VString first, second;
            // A Boolean object that has a pair of texts is shown as a radio button, kind 2, and
            // otherwise as a check box, kind 1. This replaces the kind the size lookup chose, and
            // the texts themselves are not used here.
            outInfo.kind = ioObj.GetBoolObjectString(first, second) ? 2 : 1;
            break;
        }
        case kVI_Bevel: outInfo.kind = 3; outInfo.value = 0; break;
        case kVI_ButtonGrid: outInfo.kind = 8; outInfo.value = 0; break;
        case kVI_PushButton:
        case kVI_DropDown:
        case kVI_Combo:
        case kVI_Stepper: break;
        default: return false;
    }
    if ((ioObj.fFlags & kVI_FlagDefaultButton) != 0 && outInfo.state != 7 && outInfo.state != 8) {
        // While the default button is held down it loses its default look, so that the press can
        // be seen. Which draw state counts as held depends on the kind: 1 for the fixed-height
        // kinds on system version 12 and above, 2 for kind 9.
        const bool held = fIsSystemVersion12 && outInfo.kind != 9 ? ioObj.fDrawState == 1 : ioObj.fDrawState == 2;
        if (!held) {
            // The states 7 and 8 never get this adornment, but state 0 does, so a default button
            // in an inactive window keeps it. The two times let the painter work out how far the
            // animation has come.
            outInfo.adornment |= kVI_AdornmentDefault;
            outInfo.animationStart = ioObj.fAnimationStartTime;
            outInfo.animationCurrent = Now();
        }
    }
    if ((ioObj.fFlags & kVI_FlagFocusRing) != 0)
        outInfo.adornment |= kVI_AdornmentFocus;
    return true;
}

// ---- Colours

VColor GCVI_Handler_Screen::SystemColor(int inName, bool inPrinting) const
{
    // Printing asks for the light variant even in dark mode, as GetLook does, so that colours and
    // faces on paper match.
    return vitheme::GetSystemColor(ESystemColor(inName), fIsDarkMode && !inPrinting);
}

VColor GCVI_Handler_Screen::_ConvertAlphaToColor(const VColor& inColor, const VColor* inBackground) const
{
    // Mixes a translucent colour with what lies behind it into an opaque one. An opaque colour
    // returns unchanged; without a background the base is white in light mode and black in dark
    // mode.
    const float a = float(inColor.GetAlpha()) / 255.0f;
    if (a >= 1)
        return inColor;
    double f = a;
    double base[3] = {0, 0, 0};
    if (inBackground != nullptr) {
        const double bg[3] = {double(inBackground->GetRed()), double(inBackground->GetGreen()),
                              double(inBackground->GetBlue())};
        // In dark mode the colour is made stronger by 12 percent of its missing opacity. A channel
        // of 200 with alpha 128 over an opaque 50 gives 134 in dark mode, where the plain mix used
        // in light mode gives 125.
        if (fIsDarkMode) {
            const double factor = double(0.12f);
            f = std::min(1.0, (1 - a) * factor + a);
            const float b = float(inBackground->GetAlpha()) / 255.0f;
            // A translucent background is itself darkened toward black by the same rule. A grey of
            // 59 with alpha 26 gets a factor of about 0.21 and counts as 12.
            double g = std::min(1.0, (1 - b) * factor + b);
            if (std::isnan(g))
                g = 1;
            for (int i = 0; i < 3; ++i)
                base[i] = std::trunc(bg[i] * g);
        } else {
            for (int i = 0; i < 3; ++i)
                base[i] = bg[i];
        }
    } else {
        for (double& b : base)
            b = fIsDarkMode ? 0 : 255;
    }
    const double channel[3] = {double(inColor.GetRed()), double(inColor.GetGreen()), double(inColor.GetBlue())};
    uint8_t out[3];
    // The fraction is cut off, not rounded: a channel of 100 with alpha 128 over white comes to
    // 177.2 and is stored as 177. The limits keep the conversion to a byte in range.
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t(std::clamp(std::trunc((channel[i] - base[i]) * f + base[i]), 0.0, 255.0));
    return VColor(out[0], out[1], out[2], 255);
}

bool GCVI_Handler_Screen::DoResolveAutomaticColor(int inKind, VColor& ioColor, EAutoStyleSheetType inSheet)
{
    // The base class has the first say, and the list below is reached only for kinds it does not
    // resolve. A false answer at the end leaves ioColor to the caller.
    if (GCVI_Handler::DoResolveAutomaticColor(inKind, ioColor, inSheet))
        return true;
    const bool dark = fIsDarkMode;
    auto system = [&](ESystemColor inName) { ioColor = vitheme::GetSystemColor(inName, dark); };
    switch (inKind) {
        case -1:
        case -14:
        case -62: system(ESystemColor::kTextColor); return true;
        case -2: system(ESystemColor::kTextBackgroundColor); return true;
        case -3: system(ESystemColor::kSecondaryLabelColor); return true;
        case -4: system(ESystemColor::kControlColor); return true;
        case -5: ioColor = VColor(0xDD, 0xDD, 0xDD); return true;
        case -6: ioColor = VColor(0xEE, 0xEE, 0xEE); return true;
        case -7: system(ESystemColor::kSelectedTextBackgroundColor); return true;
        case -8: system(ESystemColor::kSelectedTextColor); return true;
        case -9: system(ESystemColor::kSelectedControlColor); return true;
        case -10:
        case -12:
        case -63: system(ESystemColor::kSelectedMenuItemTextColor); return true;
        case -11:
            // The label colours are translucent, so this kind is flattened at once onto the plain
            // white or black base. The other cases hand out the system colour with whatever alpha
            // it has.
            system(dark ? ESystemColor::kTertiaryLabelColor : ESystemColor::kQuaternaryLabelColor);
            ioColor = _ConvertAlphaToColor(ioColor, nullptr);
            return true;
        case -13: system(ESystemColor::kSelectedContentBackgroundColor); return true;
        case -15:
        case -61: system(ESystemColor::kDisabledControlTextColor); return true;
        default: return false;
    }
}

short GCVI_Handler_Screen::_GuessIdealWindowBackgroundBrush(const ovak::VWindow*, bool inActive)
{
    // Without a window layer to tell, a form window takes the dialog brush.
    return inActive ? 1 : 2;
}

short GCVI_Handler_Screen::_GetBackgroundType(VIObj& ioObj)
{
    return _GuessIdealWindowBackgroundBrush(nullptr, ioObj.IsParentWindowActive());
}

void GCVI_Handler_Screen::DoGetCol(VIObj& ioObj, VColor& outFore, VColor& outBack)
{
    const bool printing = ioObj.IsPrinting();
    const bool windowActive = ioObj.IsParentWindowActive();
    // Two degrees of activity are kept apart: most control kinds grey their text when disabled or
    // in an inactive window, while kinds 1, 2, 3, 9 and 10 look at the window alone.
    const bool active = windowActive && ioObj.IsEnabled();
    const VColor control = SystemColor(int(active ? ESystemColor::kControlTextColor
                                                  : ESystemColor::kDisabledControlTextColor),
                                       printing);
    const VColor window = SystemColor(int(ESystemColor::kWindowBackgroundColor), printing);
    const uint16_t kind = ioObj.fKind;
    // An automatic text colour is chosen by kind here. A colour set by the user goes to the branch
    // below, where some kinds keep it in any state and the rest give it up for the disabled grey
    // when they are not active.
    if (ioObj.fForeColor.GetAutomaticColor() == V8ZColor::kKind_AutomaticLine) {
        switch (kind) {
            case 0:
            case 5:
            case 6:
            case 7:
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
            case 16:
            case 17: outFore = control; break;
            case 1:
            case 2:
            case 3:
            case 9:
            case 10:
                outFore = SystemColor(int(windowActive ? ESystemColor::kControlTextColor
                                                       : ESystemColor::kDisabledControlTextColor),
                                      printing);
                break;
            case 4:
                // From 23 high a button is past the fixed-height kinds and keeps the plain control
                // text colour. A lower one is filled with colour when pressed or default, so its
                // text changes to the alternate colour to stay readable.
                if (ioObj.fVRect.height >= 23)
                    outFore = control;
                else if (!active)
                    outFore = SystemColor(int(ESystemColor::kDisabledControlTextColor), printing);
                else if (ioObj.fDrawState == 1 || (ioObj.fFlags & kVI_FlagDefaultButton) != 0)
                    outFore = SystemColor(int(ESystemColor::kAlternateSelectedControlTextColor), printing);
                else
                    outFore = SystemColor(int(ESystemColor::kControlTextColor), printing);
                break;
            default: outFore = SystemColor(int(ESystemColor::kLabelColor), printing); break;
        }
    } else if (kind == 1 || kind == 2 || kind == 3 || kind == 8 || kind == 9 || kind == 10 || active) {
        GetTheCol(ioObj.fForeColor, outFore, printing, kAutoStyleSheet_None);
    } else {
        outFore = SystemColor(int(ESystemColor::kDisabledControlTextColor), printing);
    }

    // The background must be settled before the end of the method, because the text colour is then
    // mixed over it.
    if (ioObj.fBackColor.GetAutomaticColor() != V8ZColor::kKind_AutomaticFill) {
        GetTheCol(ioObj.fBackColor, outBack, printing, kAutoStyleSheet_None);
    } else {
        const bool dark = fIsDarkMode && !printing;
        const VColor darkArea(59, 59, 59, 26);   // grey 0.23, alpha 0.1
        const VColor darkList(59, 59, 59, 128);  // grey 0.23, alpha 0.5
        const VColor controlBack = SystemColor(int(ESystemColor::kControlBackgroundColor), printing);
        switch (kind) {
            case 1:
            case 2:
            case 9:
            case 10: outBack = controlBack; break;
            case 8:
                // The text area kinds pick their background by object type. Some of the dark
                // colours are translucent, and _ConvertAlphaToColor allows for that when it
                // flattens the text colour onto them.
                switch (ioObj.fObjectType) {
                    case 0:
                    case 25:
                    case 39:
                    case -1: outBack = printing ? kWhite : dark ? darkArea : kWhite; break;
                    case 1: outBack = printing ? kWhite : ioObj.fTransparent ? window : controlBack; break;
                    case 6: outBack = dark ? darkList : kWhite; break;
                    case 23:
                        outBack = dark ? darkArea : SystemColor(int(ESystemColor::kTextBackgroundColor), printing);
                        break;
                    default: outBack = controlBack; break;
                }
                break;
            case 19: outBack = ioObj.fObjectType == 25 ? (dark ? darkList : kWhite) : controlBack; break;
            default: outBack = window; break;
        }
    }
    // Makes the text colour opaque against the background just chosen. The background is returned
    // with its own alpha.
    outFore = _ConvertAlphaToColor(outFore, &outBack);
}

bool GCVI_Handler_Screen::DoTestFocus(VIObj& ioObj)
{
    // These kinds answer yes here without asking the base class, whose rules apply to the rest.
    switch (ioObj.fKind) {
        case kVI_PushButton:
        case kVI_Ruler:
        case kVI_DropDown:
        case kVI_Combo:
        case kVI_Stepper: return true;
        default: return GCVI_Handler::DoTestFocus(ioObj);
    }
}

bool GCVI_Handler_Screen::SupportMouseOver(VIObj& ioObj)
{
    return ioObj.fKind == kVI_Bevel || ioObj.fKind == kVI_PictureButton;
}

// ---- Sizes and bounds

bool GCVI_Handler_Screen::_DoGetBackgroundBounds(uint16_t inThemeKind, double& outWidth, double& outHeight) const
{
    int row = -1;
    // Translates a theme kind into its row in the natural size table. The two numberings are
    // unrelated, so a new kind needs its own line here; a kind without one answers false, and the
    // callers then keep the object's size or use a fixed outset.
    switch (inThemeKind) {
        case 1: row = 19; break;
        case 2: row = 13; break;
        case 4: row = 22; break;
        case 5:
        case 28: row = 0; break;
        case 7: row = 16; break;
        case 9: row = 6; break;
        case 13: row = 20; break;
        case 14: row = 14; break;
        case 16: row = 5; break;
        case 17: row = 4; break;
        case 18: row = 3; break;
        case 19: row = 21; break;
        case 20: row = 15; break;
        case 21: row = 17; break;
        case 22: row = 18; break;
        case 23: row = 11; break;
        case 24: row = 12; break;
        case 25: row = 9; break;
        case 26: row = 8; break;
        case 27: row = 7; break;
        case 29: row = 1; break;
        case 30: row = 2; break;
        default: return false;
    }
    return vitheme::GetNaturalCellSize(row, outWidth, outHeight);
}

void GCVI_Handler_Screen::DoGetBackgroundBounds(VIObj& ioObj, VRect& outRect)
{
    outRect = ioObj.fVRect;
    if (ioObj.fKind == kVI_ProgressBar || ioObj.fKind == kVI_Ruler) {
        // A square bar or ruler keeps its own rectangle. Any other shape is widened by the focus
        // outset so that the ring around it is repainted too.
        if (ioObj.fVRect.width != ioObj.fVRect.height)
            outRect = outRect.Inset(-fFocusRectOutset, -fFocusRectOutset);
        return;
    }
    if (ioObj.fKind == kVI_Bevel)
        return;
    if (ioObj.fKind == kVI_TabControl) {
        outRect = outRect.Inset(-5, -5);
        return;
    }
    VI_ButtonDrawInfo info;
    // The information is filled for the button kinds alone. A false answer passes on to the
    // picture wells and then to the base class.
    if (_GetInf(ioObj, info)) {
        VRect r = IntegerRect(ioObj);
        double w = 0, h = 0;
        if (_DoGetBackgroundBounds(info.kind, w, h)) {
            // Grown to the natural size, half the difference on each side.
            if (h > 0 && h > r.height) {
                // Half the difference is cut to a whole number and added on both sides, so an odd
                // unit is dropped: a height of 20 with a natural size of 23 grows to 22. This
                // keeps the edges on the integer grid.
                const double d = std::trunc((h - r.height) / 2);
                r = VRect{r.x, r.y - d, r.width, r.height + 2 * d};
            }
            if (w > 0 && w > r.width) {
                const double d = std::trunc((w - r.width) / 2);
                r = VRect{r.x - d, r.y, r.width + 2 * d, r.height};
            }
        }
        // These are the smaller check box and radio kinds. If the rectangle ends up lower than the
        // object itself, the integer rectangle is used again, so that a label higher than the box
        // stays inside the bounds.
        const bool smallBox = info.kind == 13 || info.kind == 14 || info.kind == 19 || info.kind == 20;
        if (smallBox && r.height < ioObj.fVRect.height)
            r = IntegerRect(ioObj);
        // The ring is added after the growth to the natural size, since it surrounds the face as
        // painted.
        if ((info.adornment & kVI_AdornmentFocus) != 0)
            r = r.Inset(-2, -2);
        outRect = r;
        return;
    }
    // These are the value kinds for which _TryDrawSystemAppearance draws the image well outside
    // the rectangle. The outset here has to match the one used there, or the well's edge would be
    // left behind on repainting.
    if (ioObj.fObjectType == 0 && (ioObj.fValueKind == 10 || ioObj.fValueKind == 3)) {
        outRect = outRect.Inset(-fImageWellThickness, -fImageWellThickness);
        if ((ioObj.fFlags & kVI_FlagFocusRing) != 0)
            outRect = outRect.Inset(-fFocusRectOutset, -fFocusRectOutset);
        return;
    }
    GCVI_Handler::DoGetBackgroundBounds(ioObj, outRect);
}

void GCVI_Handler_Screen::DoGetInvalRect(const VFormObject& inObject, VRect& outRect, bool inFlag,
                                         VGraphicContext* inContext)
{
    // The base rectangle is the starting point, and everything below only makes it larger, so
    // whatever the base class wants repainted is still covered.
    GCVI_Handler::DoGetInvalRect(inObject, outRect, inFlag, inContext);
    // Active objects paint beyond their rectangle by the theme kind of
    // their object type; the others only by their focus ring.
    const auto* drawn = dynamic_cast<const VI_DrawnObject*>(&inObject);
    // An object that is not a drawn object gets -1 here and is treated like one without a theme
    // kind.
    const int32_t controlKind = drawn != nullptr ? drawn->GetDrawnControlKind() : -1;
    uint16_t themeKind = 0;
    if (controlKind >= 0) {
        switch (controlKind) {
            case 2:
            case 28:
                themeKind = 4;
                break;
            case 21:
            case 24:
            case 26:
                themeKind = 14;
                break;
            case 25:
                themeKind = 19;
                // This type needs room that is not the same on all sides: 2 at the left and right
                // and 4 below. It is added before the growth to the natural size.
                outRect = VRect{outRect.x - 2, outRect.y, outRect.width + 4, outRect.height + 4};
                break;
            default:
                break;
        }
    }
    if (themeKind == 0) {
        // With a focus outset of 4 the rectangle grows by 6 on each side when the flag is set.
        // Without the flag it stays as the base class gave it.
        if (inFlag)
            outRect = outRect.Inset(-(fFocusRectOutset + 2), -(fFocusRectOutset + 2));
        return;
    }
    double width = 0, height = 0;
    if (_DoGetBackgroundBounds(themeKind, width, height)) {
        // Grown to the natural size, centred; a size of 0 keeps the object's.
        const double dx = width > outRect.width ? std::trunc(width - outRect.width) : 0;
        // Here the full difference is added and only the shift is halved, so nothing is lost: a
        // height of 20 with a natural 25 moves up by 2 and becomes 25 high.
        const double dy = height > outRect.height ? std::trunc(height - outRect.height) : 0;
        outRect = VRect{outRect.x - std::trunc(dx / 2), outRect.y - std::trunc(dy / 2), outRect.width + dx,
                        outRect.height + dy};
    } else {
        // Without a natural size a fixed outset stands in, since painting beyond the edge would
        // otherwise leave traces.
        const double outset = vitheme::GetButtonBackgroundOutset(inFlag);
        outRect = outRect.Inset(-outset, -outset);
    }
    if (inFlag)
        outRect = outRect.Inset(-4, -4);
}

int32_t GCVI_Handler_Screen::DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit)
{
    // The object's present size is the answer until a case below replaces it. The result 1 means a
    // size was worked out, and 0 that the kind has none and the present size stands.
    outSize.x = ioObj.fWidth;
    outSize.y = ioObj.fHeight;
    // A limit of 0 or less means no limit. The limit cuts the width alone, so the height is the
    // one found for the text and the kind.
    auto limit = [&](double inWidth) { return inLimit > 0 ? std::min<double>(inWidth, inLimit) : inWidth; };
    auto metric = [](int inNumber) {
        int32_t value = 0;
        (void)vitheme::GetThemeMetric(inNumber, value);   // the numbers below are all in the table
        return double(value);
    };
    VI_ButtonDrawInfo info;
    (void)_GetInf(ioObj, info);
    // Asks the painter where the content would lie for a trial kind while the state and the
    // adornments stay those of the object. The difference between the outer and the content size
    // is the space the face needs around the text.
    auto content = [&](const VRect& inRect, uint16_t inKind) {
        VI_ButtonDrawInfo trial = info;
        trial.kind = inKind;
        return VI_FlatPainter::GetContentBounds(inRect, trial);
    };
    // With an automatic font the kind is taken as it is and the size follows from it. With a font
    // of the user's own the text is measured first, and the smallest kind that holds it is looked
    // for.
    const bool styleSheet = ioObj.fAutomaticFont;
    VRect b = IntegerRect(ioObj);
    double tw = 0, th = 0;
    switch (ioObj.fKind) {
        case kVI_PushButton: {
            // A very narrow button might have no content width left, which would spoil the margin
            // calculation. A trial width of 256 gives the true margins, since only the difference
            // of the widths is used.
            if (ioObj.fWidth <= 31)
                b.width = 256;
            MeasureText(ioObj, ioObj.fTitle, tw, th, 0);
            if (styleSheet) {
                uint16_t kind = info.kind;
                // A button of free height is brought back to the regular fixed height, because
                // with an automatic font the text fits there.
                if (kind == 9 || kind == 25) {
                    kind = 25;
                    b.height = fPushButtonHeight;
                } else if (kind == 26) {
                    b.height = fSmallPushButtonHeight;
                } else if (kind == 27) {
                    b.height = fMiniPushButtonHeight;
                }
                const VRect c = content(b, kind);
                // Margins plus text width: a trial 256 wide with a content width of 236 and a text
                // 50 wide gives 70.
                outSize.x = limit(std::trunc(b.width - c.width + tw));
                outSize.y = b.height;
                return 1;
            }
            const struct {
                uint16_t kind;
                int32_t height;
                bool strict;
            } trials[] = {{27, fMiniPushButtonHeight, true}, {26, fSmallPushButtonHeight, false},
                          {25, fPushButtonHeight, false}};
            // The trials run from the smallest button up and the first that fits wins, so the
            // order of the table matters.
            for (const auto& t : trials) {
                const VRect c = content(VRect{b.x, b.y, b.width, double(t.height)}, t.kind);
                double height = c.height;
                // If the content takes the full height, the painter has allowed no margin above
                // and below, so 4 is taken off before comparing.
                if (height == t.height)
                    height -= 4;
                // The smallest kind must have room to spare, while the others may be filled
                // exactly. A text 13 high in a content height of 13 is refused by kind 27 but
                // accepted by kind 26.
                if (t.strict ? height > th : height >= th) {
                    outSize.x = limit(std::trunc(b.width - c.width + tw));
                    outSize.y = t.height;
                    return 1;
                }
            }
            // The text is too high for the fixed heights. The free-height kind is tried at 48 to
            // learn its margins, and these are added to the text height.
            const VRect c = content(VRect{b.x, b.y, b.width, 48}, 9);
            outSize.x = limit(std::trunc(b.width - c.width + tw));
            outSize.y = std::trunc(48 - c.height + th);
            return 1;
        }
        case kVI_Radio:
        case kVI_CheckBox: {
            // The box size comes from the metric that belongs to the chosen kind; 18 is used if
            // the kind is none of the six.
            double m = 18;
            switch (info.kind) {
                case 1: m = metric(2); break;
                case 2: m = metric(3); break;
                case 13: m = metric(21); break;
                case 14: m = metric(36); break;
                case 19: m = metric(88); break;
                case 20: m = metric(99); break;
                default: break;
            }
            const VRect c = content(VRect{0, 0, 256, m}, info.kind);
            // The limit applies to the whole control, so the space before the label is taken off
            // it, and the text is wrapped in what is left, at least 1 wide. With a limit of 100
            // and a label starting at 20, it wraps at 80.
            _MeasureText(ioObj, ioObj.fTitle, inLimit != 0 ? std::max(1.0, inLimit - c.x) : 0, tw, th);
            outSize.x = c.x + tw + 2;
            // A wrapped label may be higher than the box, and a short one lower, so the greater of
            // the two is the height.
            outSize.y = std::max(th, m);
            return 1;
        }
        case kVI_Bool: return _GetBestSizeForBoolObject(ioObj, outSize, inLimit);
        case kVI_DropDown:
        case kVI_Combo: {
            MeasureText(ioObj, ioObj.fTitle, tw, th, kVI_TextSingleLine);
            // A combo box higher than the regular height has kind 5 and is sized further down by
            // the drop-down rules.
            if (ioObj.fKind == kVI_Combo && info.kind != 5) {
                double a = metric(74), height = fComboHeight;
                if (styleSheet) {
                    if (info.kind == 17) {
                        a = metric(75);
                        height = fSmallComboHeight;
                    } else if (info.kind == 18) {
                        a = metric(82);
                        height = fMiniComboHeight;
                    }
                } else {
                    // The text gets 4 units of room in height before it is compared with the combo
                    // heights. A text 14 high needs 18, which is over the mini height of 15 but
                    // fits the small one of 20.
                    const double t = th + 4;
                    if (t <= fMiniComboHeight) {
                        height = fMiniComboHeight;
                        a = metric(82);
                    } else if (t <= fSmallComboHeight) {
                        height = fSmallComboHeight;
                        a = metric(75);
                    } else {
                        // Past the small height the box is as high as the text needs and no longer
                        // a fixed size: a text 17 high gives 21.
                        height = t;
                    }
                }
                outSize.x = limit(a + 1 + tw + 2 + 2 + 3);
                outSize.y = height;
                return 1;
            }
            // The trial width again serves only to find the left margin, so the object's own width
            // has no influence on the result.
            b.width = 256;
            double a = metric(74), height = 23;
            VRect c = content(VRect{b.x, b.y, b.width, 23}, 28);
            if (styleSheet) {
                if (info.kind == 29) {
                    a = metric(75);
                    height = 19;
                    c = content(VRect{b.x, b.y, b.width, 19}, 29);
                } else if (info.kind == 30) {
                    a = metric(82);
                    height = 16;
                    c = content(VRect{b.x, b.y, b.width, 16}, 30);
                }
            } else {
                const struct {
                    uint16_t kind;
                    double height;
                    int metricNumber;
                } trials[] = {{30, 16, 82}, {29, 19, 75}, {28, 23, 74}};
                bool fitted = false;
                // From the lowest drop-down to the highest, the first whose content holds the text
                // gives both the height and the metric added to the width.
                for (const auto& t : trials) {
                    c = content(VRect{b.x, b.y, b.width, t.height}, t.kind);
                    if (c.height >= th) {
                        a = metric(t.metricNumber);
                        height = t.height;
                        fitted = true;
                        break;
                    }
                }
                if (!fitted) {
                    c = content(VRect{b.x, b.y, b.width, th}, 5);
                    a = metric(74);
                    // The content at a height equal to the text shows how much the face takes
                    // away, and that much is added. A text 30 high with a content height of 24
                    // gives 36.
                    height = std::trunc(2 * th - c.height);
                }
            }
            outSize.x = limit(std::trunc(a + c.x - b.x + tw + 3));
            outSize.y = height;
            return 1;
        }
        default: return 0;
    }
}

void GCVI_Handler_Screen::_MeasureText(VIObj& ioObj, const ovak::VString& inText, double inWidth, double& outWidth,
                                       double& outHeight)
{
    // Without a width the text is measured unwrapped by the common routine. The branch below
    // measures it wrapped, and the context returns the width really used.
    if (inWidth <= 0) {
        MeasureText(ioObj, inText, outWidth, outHeight, 0);
        return;
    }
    outWidth = 0;
    outHeight = 0;
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    // Both sizes are set to 0 beforehand, so an empty title or a missing context gives a label
    // without extent and not an undefined one.
    if (gc == nullptr || inText.IsEmpty())
        return;
    double width = inWidth;
    gc->GetTextBoxSize(inText, width, outHeight, true);
    outWidth = width;
}

bool GCVI_Handler_Screen::GetTextRectForEditInPlace(VIObj& ioObj, const ovak::VPointOf<double>&, VRect& outRect)
{
    VRect bounds = IntegerRect(ioObj);
    VI_ButtonDrawInfo info;
    (void)_GetInf(ioObj, info);
    switch (ioObj.fKind) {
        case kVI_CheckBox:
        case kVI_Radio: outRect = VI_FlatPainter::GetContentBounds(bounds, info); return true;
        case kVI_PushButton:
            // The heights are the same as in xDraw_PushButton, so that the edit field lies exactly
            // over the painted label. The two lists have to be changed together.
            if (info.kind == 25)
                bounds.height = 20;
            else if (info.kind == 26)
                bounds.height = 17;
            else if (info.kind == 27)
                bounds.height = 14;
            outRect = VI_FlatPainter::GetContentBounds(bounds, info);
            return true;
        // The whole rectangle is still filled in, but false tells the caller that this kind has no
        // label area of its own.
        default: outRect = bounds; return false;
    }
}

void GCVI_Handler_Screen::DoGetComboTERect(VIObj& ioObj, VRect& outRect)
{
    int32_t inset = 3;
    (void)vitheme::GetThemeMetric(70, inset);   // the table holds metric 70
    // Leaves 4 at the left, and 18 at the right for the arrow button and its gap, so a box 100
    // wide has a text field 78 wide. xDraw_Combo puts the text in the same rectangle, so shown and
    // edited text line up.
    outRect = VRect{ioObj.fVRect.x + 4, ioObj.fVRect.y + 2, ioObj.fVRect.width - 4 - 16 - 2,
                    ioObj.fVRect.height - 2 - inset};
}

// ---- Drawing

void GCVI_Handler_Screen::DrawTitle(VIObj& ioObj, const VRect& inBox, ovak::AlignStyle inH, unsigned inOptions,
                                    const VColor& inColor)
{
    if (ioObj.fTitle.IsEmpty() || !IsDrawable(inBox))
        return;
    // This may set the disabled option, so it has to run before the line that removes that option
    // again. Otherwise greyed text would be dimmed twice.
    UpdateTextOption(ioObj, inOptions);
    // The colour already says when a control is greyed.
    inOptions &= ~unsigned(kVI_TextDisabled);
    DrawText(ioObj, ioObj.fTitle, inBox, inH, ovak::AL_CENTER, inOptions | kVI_TextSingleLine, 0, &inColor);
}

void GCVI_Handler_Screen::xDraw_Background(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    // The automatic background fills the integer rectangle with the window colour, so that it
    // meets the neighbouring controls. A colour of the user's own fills the exact fractional
    // rectangle.
    if (ioObj.fBackColor.IsAutomatic()) {
        gc->SetFillColor(SystemColor(int(ESystemColor::kWindowBackgroundColor), ioObj.IsPrinting()));
        gc->FillRect(IntegerRect(ioObj));
        return;
    }
    gc->SetFillColor(ioObj.fDrawBackColor);
    gc->FillRect(ioObj.fVRect);
}

void GCVI_Handler_Screen::xDraw_PushButton(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    VI_ButtonDrawInfo info;
    (void)_GetInf(ioObj, info);   // an unknown kind leaves the information cleared
    if (ioObj.IsPrinting())
        info.adornment &= ~uint32_t(kVI_AdornmentFocus);   // paper shows no focus
    VRect bounds = IntegerRect(ioObj);
    if (!IsDrawable(bounds))
        return;
    const VI_FlatPainter::Look look = GetLook(ioObj);
    const bool dark = look.dark;
    if (ioObj.fKind == kVI_PushButton) {
        // The face of a fixed-height kind is drawn at its own height from the top edge, whatever
        // the height of the object. A button 22 high gets a face 20 high, and the label follows
        // the face.
        if (info.kind == 25)
            bounds.height = 20;
        else if (info.kind == 26)
            bounds.height = 17;
        else if (info.kind == 27)
            bounds.height = 14;
    } else if (ioObj.fKind == kVI_DropDown) {
        if ((info.kind == 28 && ioObj.fWidth < 20) || (info.kind == 29 && ioObj.fWidth < 23) ||
            (info.kind == 30 && ioObj.fWidth < 20))
            return;
        if (info.kind == 28)
            bounds.height = 20;
        else if (info.kind == 29)
            bounds.height = 17;
        else if (info.kind == 30)
            bounds.height = 14;
    }
    VRect label;
    // The painter returns the label area along with its answer. If it drew no face, there is
    // nowhere to put a title.
    if (!VI_FlatPainter::DrawButton(*gc, bounds, info, look, &label))
        return;
    const bool greyed = IsGreyed(info.state);
    const bool automatic = ioObj.fForeColor.GetAutomaticColor() == V8ZColor::kKind_AutomaticLine;
    VColor color;
    unsigned options = 0;
    ovak::AlignStyle align = ovak::AL_CENTER;
    VRect box = label;
    switch (ioObj.fKind) {
        case kVI_Radio:
        case kVI_CheckBox:
        case kVI_Bool:
            (void)vitheme::GetThemeTextColor(greyed ? 13 : 12, dark, color);   // both are in the table
            // The label box takes its left edge and width from the painter but its height from the
            // object, so the text is centred on the full height even when the box is smaller. One
            // unit is left free at each end.
            box = VRect{label.x + 1, ioObj.fVRect.y, label.width - 2, ioObj.fVRect.height};
            align = ovak::AL_LEFT;
            break;
        case kVI_PushButton:
            (void)vitheme::GetThemeTextColor(greyed ? 13 : 12, dark, color);
            // The special colours apply to the fixed-height kinds with an automatic text colour,
            // whose faces are filled when pressed or default. Kind 9 keeps the plain text colour.
            if (automatic && info.kind != 9) {
                const bool isDefault = (ioObj.fFlags & kVI_FlagDefaultButton) != 0;
                // A held button has nearly white text, except for a default button that is greyed.
                // A default button at rest takes the theme's own colour for it.
                if (ioObj.fDrawState == 1 && (!isDefault || !greyed))
                    color = VColor(255, 255, 255, 218);
                else if (isDefault && !greyed)
                    (void)vitheme::GetThemeTextColor(-2, dark, color);
            }
            options |= 18;
            break;
        case kVI_DropDown:
            (void)vitheme::GetThemeTextColor(greyed ? 19 : 18, dark, color);
            options |= 18;
            align = ovak::AL_LEFT;
            break;
        // Other kinds that have a face end here without a title.
        default: return;
    }
    // The user's colour replaces the theme's unless the control is greyed; otherwise a disabled
    // control could not be told from an enabled one.
    if (!automatic && !greyed)
        color = ioObj.fDrawForeColor;
    // Theme text colours may be translucent, and they are flattened onto plain white or black, not
    // onto the face just drawn.
    DrawTitle(ioObj, box, align, options, _ConvertAlphaToColor(color, nullptr));
}

void GCVI_Handler_Screen::xDraw_CheckBoxOrRadio(VIObj& ioObj) { xDraw_PushButton(ioObj); }

void GCVI_Handler_Screen::xDraw_Popup(VIObj& ioObj)
{
    // A true answer means the pop-up is one that is not to be seen, and nothing more is drawn.
    if (_DrawInvisiblePopup(ioObj))
        return;
    if (ioObj.fKind != kVI_ArrayPopup) {
        xDraw_PushButton(ioObj);
        return;
    }
    // A pop-up menu bound to an array looks like a drop-down list: the
    // button kinds know no kind of its own, which would leave it unseen.
    ioObj.fKind = kVI_DropDown;
    xDraw_PushButton(ioObj);
    // The kind is borrowed for a single draw and must be put back before returning. Everything
    // after this call, hit testing included, goes by the object's real kind.
    ioObj.fKind = kVI_ArrayPopup;
}

void GCVI_Handler_Screen::xDraw_Combo(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || _DrawInvisiblePopup(ioObj))
        return;
    VI_ButtonDrawInfo info;
    (void)_GetInf(ioObj, info);   // combo boxes always have a kind
    const VRect bounds = IntegerRect(ioObj);
    if (!IsDrawable(bounds))
        return;
    const VI_FlatPainter::Look look = GetLook(ioObj);
    // A copy is changed so that the adornments in info stay available for the focus test further
    // down.
    VI_ButtonDrawInfo combo = info;
    if (combo.kind == 5)
        combo.kind = 16;   // taller than a combo box: drawn at its own height
    // The focus ring is taken out of the painter's work and drawn separately around the whole box,
    // and on paper it is left out.
    combo.adornment &= ~uint32_t(kVI_AdornmentFocus);
    VRect label;
    if (!VI_FlatPainter::DrawButton(*gc, bounds, combo, look, &label))
        return;
    if ((info.adornment & kVI_AdornmentFocus) != 0 && !ioObj.IsPrinting())
        VI_FlatPainter::DrawFocusRing(*gc, bounds, look.focus);
    VRect text;
    DoGetComboTERect(ioObj, text);
    VColor color;
    (void)vitheme::GetThemeTextColor(IsGreyed(info.state) ? 19 : 18, look.dark, color);
    // As with buttons, the user's colour counts only while the box is not greyed.
    if (ioObj.fForeColor.GetAutomaticColor() != V8ZColor::kKind_AutomaticLine && !IsGreyed(info.state))
        color = ioObj.fDrawForeColor;
    DrawTitle(ioObj, text, ovak::AL_LEFT, 18, _ConvertAlphaToColor(color, nullptr));
}

void GCVI_Handler_Screen::xDraw_Stepper(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    VI_ButtonDrawInfo info;
    (void)_GetInf(ioObj, info);   // steppers always have a kind
    // Paper shows no focus. A stepper has no title, so the face is all there is to draw.
    if (ioObj.IsPrinting())
        info.adornment &= ~uint32_t(kVI_AdornmentFocus);
    (void)VI_FlatPainter::DrawButton(*gc, IntegerRect(ioObj), info, GetLook(ioObj));
}

short GCVI_Handler_Screen::_TryDrawSystemAppearance(VIObj& ioObj)
{
    // Style 6 leaves the border to the system and is resolved here into a definite one. Any other
    // style goes back to xDraw_Area unchanged.
    if (ioObj.fStyle != 6)
        return short(ioObj.fStyle);
    switch (ioObj.fObjectType) {
        case 0:
            // An enterable picture field gets a well around it, outside its rectangle. The well is
            // drawn on the spot, so -1 tells xDraw_Area that no border is left to draw, though the
            // focus ring still follows there.
            if ((ioObj.fValueKind == 10 || ioObj.fValueKind == 3) && (ioObj.fFlags & kVI_FlagEnterable) != 0) {
                if (VGraphicContext* gc = ioObj.fGC.GetGraphicContext())
                    VI_FlatPainter::DrawFrame(*gc, IntegerRect(ioObj).Inset(-fImageWellThickness, -fImageWellThickness),
                                              EVI_FrameKind::kWell, 1, false, GetLook(ioObj), ioObj.IsPrinting());
                return -1;
            }
            return 4;
        case 1:
        case 6:
        case -1:
        case 18:
        case 22:
        case 23:
        case 39: return 4;
        default: return -1;
    }
}

void GCVI_Handler_Screen::xDraw_Area(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    const VI_FlatPainter::Look look = GetLook(ioObj);
    const int32_t state = _GetDrawState(ioObj);
    const bool ring = (ioObj.fFlags & kVI_FlagFocusRing) != 0;
    // This call may already paint an image well, so it has to be made once per draw.
    const short style = _TryDrawSystemAppearance(ioObj);
    const int type = ioObj.fObjectType;
    const VRect r = ioObj.fVRect;
    // Frames just inside the given rectangle. The half-unit inset puts a line of width 1 in the
    // middle of a row of pixels, and the pattern is set back to solid so that later lines do not
    // come out dotted.
    auto plainFrame = [&](const VRect& inFrame, bool inDotted) {
        ovak::StSetAntiAliasing_NoRetain aa(gc, false);
        gc->SetLineWidth(1);
        gc->SetLineColor(ioObj.fDrawForeColor);
        if (inDotted)
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
        gc->FrameRect(inFrame.Inset(0.5, 0.5));
        (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
    };
    switch (style) {
        case 4: {
            // Style 4 has a system frame for text fields and for lists. The ring flag goes along
            // with it and the method returns, so the ring is not drawn a second time at the end.
            const bool edit = type == -1 || type == 0 || type == 1 || type == 25 || type == 39;
            const bool list = type == 6 || type == 22 || type == 23;
            if (edit || list) {
                VI_FlatPainter::DrawFrame(*gc, r, edit ? EVI_FrameKind::kEditText : EVI_FrameKind::kListBox, state,
                                          ring, look, ioObj.IsPrinting());
                return;
            }
            // An object type without a system frame gets a plain one, 2 units outside its
            // rectangle, and then goes on to the ring below.
            plainFrame(r.Inset(-2, -2), false);
            break;
        }
        case 3:
        case 5: plainFrame(r.Inset(-1, -1), false); break;
        case 1:
        case 2:
            // A list with a thin border in the automatic colour gets the system's list frame. As
            // soon as the user has set a colour, the plain frame is drawn in that colour instead.
            if (ioObj.fForeColor.GetAutomaticColor() == V8ZColor::kKind_AutomaticLine && type == 23 && style == 1) {
                VI_FlatPainter::DrawFrame(*gc, r, EVI_FrameKind::kListBox, 1, false, look, ioObj.IsPrinting());
                break;
            }
            plainFrame(r.Inset(-1, -1), style == 2);
            break;
        default: break;
    }
    if (ring && !ioObj.IsPrinting()) {
        // The ring normally lies 1 unit outside, around the plain frame. The list types 22 and 23
        // keep it on their own edge.
        VRect f = r.Inset(-1, -1);
        if (type == 22 || type == 23)
            f = r;
        VI_FlatPainter::DrawFocusRing(*gc, f, look.focus);
    }
}

void GCVI_Handler_Screen::xDraw_Rect(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    const bool printing = ioObj.IsPrinting();
    const bool dark = fIsDarkMode && !printing;
    const bool active = ioObj.IsParentWindowActive();
    const VColor label =
        vitheme::GetSystemColor(active ? ESystemColor::kTertiaryLabelColor : ESystemColor::kQuaternaryLabelColor, dark);
    const VColor textBack = vitheme::GetSystemColor(ESystemColor::kTextBackgroundColor, dark);
    // Without anti-aliasing, and with frames inset by half a unit, lines of width 1 come out
    // sharp.
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    const VRect r = ioObj.fVRect;
    gc->SetLineWidth(1);
    switch (ioObj.fStyle) {
        case 2:
            gc->SetLineWidth(ioObj.fLineWidth);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted2);
            gc->FrameRect(r.Inset(0.5, 0.5));
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        case 3:
        case 4: {
            // The relief is made of two frames shifted by 1 against each other, so both are 2
            // smaller than the rectangle. In a width of 100 they run from 0.5 to 97.5 and from 1.5
            // to 98.5. Styles 3 and 4 swap the two colours, which turns the relief round.
            const VRect inner{r.x, r.y, r.width - 2, r.height - 2};
            gc->SetLineColor(ioObj.fStyle == 3 ? textBack : label);
            gc->FrameRect(inner.Inset(0.5, 0.5));
            gc->SetLineColor(ioObj.fStyle == 3 ? label : textBack);
            gc->FrameRect(inner.Offset(1, 1).Inset(0.5, 0.5));
            // The object's rectangle shrinks by the border, so that whatever is drawn next stays
            // inside it. The local copy r is not affected.
            ioObj.InsetRect(1, 1);
            break;
        }
        case 5:
            gc->SetLineColor(label);
            gc->FrameRect(r.Inset(0.5, 0.5));
            gc->SetLineColor(vitheme::GetSystemColor(ESystemColor::kWindowBackgroundColor, dark));
            // The window colour fills the gap between two label-coloured frames, giving a double
            // border. The outer two lie outside the rectangle, 2 and 3 units beyond the inner one.
            gc->FrameRect(r.Inset(-1.5, -1.5));
            gc->SetLineColor(label);
            gc->FrameRect(r.Inset(-2.5, -2.5));
            ioObj.InsetRect(4, 4);
            break;
        // Any other style is a plain frame in the line colour already set in the context.
        default: gc->FrameRect(r.Inset(0.5, 0.5)); break;
    }
}

void GCVI_Handler_Screen::xDraw_RoundRect(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    if (ioObj.fStyle != 1 && ioObj.fStyle != 2) {
        // Instead of drawing something wrong, the object is marked, so that whoever called the
        // drawing can tell that the style was not handled.
        ioObj.fUnhandledStyle = 1;
        return;
    }
    const double radius = ioObj.AjustCornerRadius(ioObj.fVRect, ioObj.fCornerRadius, 0);
    gc->SetLineWidth(ioObj.fLineWidth);
    if (ioObj.fStyle == 2)
        (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
    // The call takes the full width and height of the corner ellipse, hence twice the radius that
    // was adjusted to the rectangle.
    gc->FrameRoundRect(ioObj.fVRect, 2 * radius, 2 * radius);
    (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
}

void GCVI_Handler_Screen::xDraw_Oval(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    if (ioObj.fStyle != 1 && ioObj.fStyle != 2) {
        ioObj.fUnhandledStyle = 1;
        return;
    }
    gc->SetLineWidth(ioObj.fLineWidth);
    // The dotted pattern is set after the line width, and the solid one is put back after the
    // outline, so the context leaves here without dots.
    if (ioObj.fStyle == 2)
        (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
    gc->FrameOval(ioObj.fVRect);
    (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
}

void GCVI_Handler_Screen::xDraw_Line(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    const VRect r = ioObj.fVRect;
    // A horizontal or vertical line has no height or no width, so the usual test for a drawable
    // rectangle does not serve here. The comparisons are written with ! because a size that is not
    // a number fails every comparison and is thus refused too.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !(std::abs(r.width) < 1e6) || !(std::abs(r.height) < 1e6))
        return;
    switch (ioObj.fStyle) {
        case 1:
        case 2:
            if (ioObj.fStyle == 2)
                (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            _DrawLine(gc, r, ioObj.fLineWidth, ioObj.fLineWidth, ioObj.fReverseDiagonal ? 1 : 0);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        case 3:
        case 4:
        case 5: {
            // Relief lines: a light line beside the line in the foreground.
            const bool dark = fIsDarkMode && !ioObj.IsPrinting();
            gc->SetLineColor(vitheme::GetSystemColor(ESystemColor::kTertiaryLabelColor, dark));
            // The light line is shifted sideways for a vertical line and downwards for a
            // horizontal one. It is drawn first, so the line in the foreground colour stays whole
            // where they touch.
            const double dx = r.width == 0 ? 1 : 0, dy = r.height == 0 ? 1 : 0;
            _DrawLine(gc, r.Offset(dx, dy), 1, 1, ioObj.fReverseDiagonal ? 1 : 0);
            gc->SetLineColor(ioObj.fDrawForeColor);
            _DrawLine(gc, r, 1, 1, ioObj.fReverseDiagonal ? 1 : 0);
            break;
        }
        default: ioObj.fUnhandledStyle = 1; break;
    }
}

void GCVI_Handler_Screen::xDraw_GroupBox(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    // The box begins as the whole rectangle and gives up its top to the title, if there is one.
    VRect box = IntegerRect(ioObj);
    if (!IsDrawable(box))
        return;
    if (!ioObj.fTitle.IsEmpty()) {
        double w = 0, h = 0;
        MeasureText(ioObj, ioObj.fTitle, w, h, kVI_TextSingleLine);
        VRect title = ioObj.fVRect;
        ovak::AlignStyle align = ovak::AL_LEFT;
        const ovak::AlignStyle justification = ioObj.GetOVAKJustification();
        if (justification == ovak::AL_CENTER) {
            align = ovak::AL_CENTER;
        } else if (justification == ovak::AL_RIGHT) {
            align = ovak::AL_RIGHT;
            title.width -= 12;
        } else {
            // The title stands 12 in from the side it is aligned to; a centred one uses the full
            // width.
            title.x += 12;
            title.width -= 12;
        }
        // The title row is no higher than the object, so in a very low group box the text does not
        // run out below.
        title.height = std::min(title.height, std::ceil(h));
        unsigned options = kVI_TextContextColor;
        UpdateTextOption(ioObj, options);
        DrawText(ioObj, ioObj.fTitle, title, align, ovak::AL_LEFT, options | kVI_TextSingleLine, 0,
                 &ioObj.fDrawForeColor);
        // The height is rounded up before it is taken off, so that the box keeps to the integer
        // grid.
        box.y += std::ceil(h);
        box.height -= std::ceil(h);
    }
    // With a title 14.2 high the box moves down by 15, and the top line is drawn at 16.5 below the
    // object's top, while the bottom line stays half a unit inside the lower edge.
    _DrawNewBox(*gc, VRect{box.x, box.y - 1, box.width, box.height + 1}, GetLook(ioObj).dark);
}

void GCVI_Handler_Screen::_DrawGroupBox(const VRect& inRect, VGraphicContext& ioContext, bool inPrinting)
{
    // The shift of 2 undoes the top offset in _DrawNewBox, so the frame lies half a unit inside
    // the given rectangle on all four sides.
    _DrawNewBox(ioContext, VRect{inRect.x, inRect.y - 2, inRect.width, inRect.height + 2}, IsDarkMode() && !inPrinting);
}

void GCVI_Handler_Screen::_DrawNewBox(VGraphicContext& ioContext, const VRect& inRect, bool inDark)
{
    if (!IsDrawable(inRect))
        return;
    // A faint box that darkens (light) or lightens (dark) what is under it.
    ioContext.SaveContext();
    // The blend mode would change everything drawn afterwards, which is why the context is saved
    // before and restored at the end.
    ioContext.SetBlendMode(inDark ? ovak::EBlendMode::kScreen : ovak::EBlendMode::kMultiply);
    // The box leaves out the top 2 units of the rectangle. Callers make up for this by moving the
    // rectangle up, so the offsets here and there belong together.
    const VRect box{inRect.x + 0.5, inRect.y + 2.5, inRect.width - 1, inRect.height - 3};
    const uint8_t stroke = inDark ? 204 : 179;
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(stroke, stroke, stroke, 51));
    ioContext.SetFillColor(VColor(128, 128, 128, 23));
    ioContext.FillRoundRect(box, 6, 6);
    ioContext.FrameRoundRect(box, 6, 6);
    (void)ioContext.RestoreContext();   // saved above
}

void GCVI_Handler_Screen::xDraw_3DFrameButton(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    const VRect r = IntegerRect(ioObj);
    if (!IsDrawable(r))
        return;
    // The colours, width and pattern set below are undone by restoring the context, and each way
    // out after this line passes through that restore.
    gc->SaveContext();
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
    // Type 18 is a button that is down while the mouse holds it. The other types keep their state,
    // so there a value other than 0 means down.
    const bool pressed = ioObj.fObjectType == 18 ? ioObj.fDrawState == 1 : ioObj.fValue != 0;
    const double x = r.x, y = r.y, rr = r.GetRight(), b = r.GetBottom();
    VColor grey6;
    GetGray(6, grey6);
    gc->SetLineColor(kBlack);
    gc->FrameRect(r.Inset(0.5, 0.5));
    // Pressed, the top and left edges are grey and look like a shadow. At rest they are white, and
    // the grey goes to the bottom and right, so the button seems raised.
    if (pressed) {
        gc->SetLineColor(grey6);
        gc->DrawLine({x + 1, y + 1}, {rr - 1, y + 1});
        gc->DrawLine({x + 1, y + 2}, {x + 1, b - 1});
    } else {
        gc->SetLineColor(kWhite);
        gc->DrawLine({x + 1, y + 1}, {rr - 1, y + 1});
        gc->DrawLine({x + 1, y + 1}, {x + 1, b - 1});
        gc->SetLineColor(grey6);
        gc->DrawLine({x + 1, b - 2}, {rr - 1, b - 2});
        gc->DrawLine({rr - 2, b - 2}, {rr - 2, y + 1});
    }
    (void)gc->RestoreContext();   // saved above
}

bool GCVI_Handler_Screen::FindRect4ItemInGrid(VRect* inGrid, short inItem, short inColumns, short inRows,
                                              VRect* outRect)
{
    // Items count from 1, row by row. The comparison is made in int, since columns times rows can
    // be more than a short holds.
    if (inGrid == nullptr || inColumns < 1 || inRows < 1 || inItem < 1 || int(inItem) > int(inColumns) * inRows)
        return false;
    // In a grid of 3 columns, item 5 gives row 1 and column 1, both counted from 0.
    const int row = (inItem - 1) / inColumns, column = (inItem - 1) % inColumns;
    // Divides what is left at each step by the cells still to come, so the rounding remainder
    // moves toward the last cells. From 0 to 101 in 3 columns the cells start at 0, 33 and 66 and
    // are 33, 33 and 34 wide. The last unit is kept for the closing grid line.
    auto place = [](double inStart, double inEnd, int inCount, int inIndex, double& outPos, double& outSize) {
        double x = inStart;
        for (int k = 0; k < inIndex; ++k)
            x += std::floor((inEnd - 1 - x) / (inCount - k));
        outPos = x;
        outSize = std::floor((inEnd - 1 - x) / (inCount - inIndex) + x) - x;
    };
    VRect cell;
    place(inGrid->x, inGrid->GetRight(), inColumns, column, cell.x, cell.width);
    place(inGrid->y, inGrid->GetBottom(), inRows, row, cell.y, cell.height);
    if (outRect != nullptr)
        *outRect = cell;
    return true;
}

void GCVI_Handler_Screen::xDraw_ButtonGrid(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    double minimum = 0, maximum = 0;
    ioObj.GetMinMax(minimum, maximum);
    // Columns and rows saturate to what a grid can hold.
    const int columns = int(std::clamp(std::trunc(minimum), 0.0, 32767.0));
    // The object's minimum holds the number of columns and its maximum the number of rows. The
    // limit of 32767 keeps both within a short for the call to FindRect4ItemInGrid.
    const int rows = int(std::clamp(std::trunc(maximum), 0.0, 32767.0));
    const double L = ioObj.fVRect.x, T = ioObj.fVRect.y, R = ioObj.fVRect.GetRight(), B = ioObj.fVRect.GetBottom();
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    VColor white, grey7, grey3;
    GetGray(1, white);
    GetGray(7, grey7);
    GetGray(3, grey3);
    gc->SetLineWidth(1);
    // Visits the grid lines from the first to the last, with the same division as
    // FindRect4ItemInGrid, so that the lines fall on the cell edges. n counts the cells still to
    // come and is 0 at the closing line, where the loop must end before it divides by n.
    auto walk = [](double inStart, double inEnd, int inCount, auto&& inVisit) {
        double p = std::trunc(inStart);
        for (int n = inCount; n >= 0; --n) {
            inVisit(p, n, n == inCount);
            if (n == 0)
                break;
            p = std::trunc(p + std::floor((inEnd - 1 - p) / n));
        }
    };
    // No cell may be less than 1 wide or high. This also bounds the number of lines by the size of
    // the object, whatever its minimum and maximum say.
    if (columns < 1 || rows < 1 || columns > int(ioObj.fVRect.width) || rows > int(ioObj.fVRect.height))
        return;
    // Beside each vertical line a white one goes to its right and a grey one to its left, which
    // makes the cells look raised. The first line has no cell on its left and the last none on its
    // right.
    walk(L, R, columns, [&](double x, int n, bool first) {
        if (n != 0) {
            gc->SetLineColor(white);
            gc->DrawLine({x + 1.5, T}, {x + 1.5, B - 1});
        }
        if (!first) {
            gc->SetLineColor(grey7);
            gc->DrawLine({x - 0.5, T}, {x - 0.5, B - 1});
        }
    });
    walk(T, B, rows, [&](double y, int n, bool first) {
        if (n != 0) {
            gc->SetLineColor(white);
            gc->DrawLine({L, y + 1.5}, {R - 1, y + 1.5});
        }
        if (!first) {
            gc->SetLineColor(grey7);
            gc->DrawLine({L, y - 0.5}, {R - 1, y - 0.5});
        }
    });
    gc->SetLineColor(kBlack);
    // The black lines come after the relief, so they are whole where the light and grey lines
    // cross them.
    walk(L, R, columns, [&](double x, int, bool) { gc->DrawLine({x + 0.5, T}, {x + 0.5, B - 1}); });
    walk(T, B, rows, [&](double y, int, bool) { gc->DrawLine({L, y + 0.5}, {R, y + 0.5}); });
    VRect cell, grid = ioObj.fVRect;
    // The value is the number of the selected cell. Its relief is redrawn the other way round,
    // dark at the top and left, so that it looks pressed; 0 or a number past the last cell selects
    // nothing.
    if (ioObj.fValue >= 1 && ioObj.fValue <= 32767 && FindRect4ItemInGrid(&grid, short(ioObj.fValue), short(columns),
                                                                           short(rows), &cell)) {
        const double x = cell.x, y = cell.y, w = cell.width, h = cell.height;
        gc->SetLineColor(grey7);
        gc->DrawLine({x + 1.5, y + h}, {x + 1.5, y + 1.5});
        gc->DrawLine({x + 1.5, y + 1.5}, {x + w, y + 1.5});
        gc->SetLineColor(grey3);
        gc->DrawLine({x + 2, y + h - 0.5}, {x + w, y + h - 0.5});
        gc->DrawLine({x + w - 0.5, y + 2}, {x + w - 0.5, y + h - 1});
    }
}

// Range controls, tabs and scroll bars are drawn flat as tracks.

void GCVI_Handler_Screen::_DrawProgressBar(VIObj& ioObj, const VRect& inRect, bool inHorizontal, double inFraction,
                                            bool inEnabled)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(inRect))
        return;
    const bool dark = fIsDarkMode && !ioObj.IsPrinting();
    VRect bar = inRect;
    // The bar is always 6 thick, centred across the given rectangle, and 1 shorter at each end. In
    // a rectangle 20 high at 0 it lies from 7 to 13.
    if (inHorizontal) {
        bar.width -= 2;
        bar = VRect{bar.x + 1, std::floor(bar.y + bar.height / 2) - 3, bar.width, 6};
    } else {
        bar.height -= 2;
        bar = VRect{std::floor(bar.x + bar.width / 2) - 3, bar.y + 1, 6, bar.height};
    }
    if (!IsDrawable(bar))
        return;
    // A fraction that is not a number counts as 0, since limiting alone would not catch it.
    const double fraction = std::isfinite(inFraction) ? std::clamp(inFraction, 0.0, 1.0) : 0.0;
    // The leading end is square up to 95 percent and rounds off over the last 5, so that it fits
    // the track's round end when full. At 0.975 the corner size is 3, at 1 it is 6.
    const double e = fraction <= double(0.95f) ? 0 : (1 - fraction) / -0.05 * 6 + 6;
    gc->SaveContext();
    gc->SetFillColor(_ConvertAlphaToColor(vitheme::GetSystemColor(ESystemColor::kTertiaryLabelColor, dark), nullptr));
    gc->FillRoundRect(bar, 6, 6);
    const VRect inner = bar.Inset(1, 1);
    if (IsDrawable(inner)) {
        // The inside is first cleared with the window background, because the tint laid over it
        // next is translucent and would otherwise mix with the darker border colour.
        gc->SetFillColor(vitheme::GetSystemColor(ESystemColor::kWindowBackgroundColor, dark));
        gc->FillRoundRect(inner, 6, 6);
        gc->SetFillColor(vitheme::GetSystemColor(ESystemColor::kQuaternaryLabelColor, dark));
        gc->FillRoundRect(inner, 6, 6);
    }
    if (fraction > 0) {
        // Corners of size 6 at the start, of size e at the leading end.
        VRect part = bar;
        const double lead = std::min(e, 6.0) / 2, start = 3;
        ovak::VGraphicPath path;
        if (inHorizontal) {
            part.width = bar.width * fraction;
            const double x = part.x, y = part.y, r = part.GetRight(), b = part.GetBottom();
            // The radii may not exceed half of the filled length, or the arcs of a very short fill
            // would cross. A bar 100 long at 2 percent has a fill of 2 and a radius of 1.
            const double s = std::min(start, part.width / 2), l = std::min(lead, part.width / 2);
            path.MoveTo({x + s, y});
            path.LineTo({r - l, y});
            if (l > 0)
                path.AddArc({r - l, y + l}, l, l, -90, 0);
            path.LineTo({r, b - l});
            if (l > 0)
                path.AddArc({r - l, b - l}, l, l, 0, 90);
            path.LineTo({x + s, b});
            path.AddArc({x + s, b - s}, s, s, 90, 180);
            path.LineTo({x, y + s});
            path.AddArc({x + s, y + s}, s, s, 180, 270);
        } else {
            part.height = bar.height * fraction;
            // A vertical bar fills from the bottom up, so the top is worked out from the height: a
            // quarter of a bar 100 high starts 75 below its top.
            part.y = bar.GetBottom() - part.height;
            path.AddRoundRect(part, 6, std::min(6.0, part.height));
        }
        path.Close();
        VColor fill = inEnabled ? vitheme::GetSystemColor(ESystemColor::kAccentColor, dark)
                                : vitheme::GetSystemColor(ESystemColor::kTertiaryLabelColor, dark);
        // The accent is softened with an alpha of 200, the same as the moving band in
        // xDraw_ProgressBar uses.
        if (inEnabled)
            fill = VColor(fill.GetRed(), fill.GetGreen(), fill.GetBlue(), 200);
        gc->SetFillColor(fill);
        gc->FillPath(path);
    }
    (void)gc->RestoreContext();   // saved above
}

void GCVI_Handler_Screen::xDraw_ProgressBar(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
    const bool enabled = ioObj.IsEnabled() && ioObj.IsParentWindowActive();
    const bool dark = fIsDarkMode && !ioObj.IsPrinting();
    // An invisible bar skips the track and the knob but still goes on to _DrawRulerUnit at the
    // end.
    if (!block->IsInvisible()) {
        block->fBarSize = ioObj.fKind == kVI_ProgressBar ? 58 : 43;
        // The layout has to be worked out first, because the bar's rectangle, read on the next
        // line, is where the track or the knob will go.
        block->RecalcRect(gc, ioObj.fVRect);
        VRect bar = block->fRect;
        const double span = block->fMaximum - block->fMinimum;
        // An empty range gives 0 rather than a division by zero. In a range from 20 to 120 a value
        // of 45 gives 0.25.
        const double fraction = span != 0 ? (block->GetValue(true) - block->fMinimum) / span : 0;
        if (ioObj.fKind == kVI_ProgressBar && block->fBarberPole && block->fStepperOption != 0) {
            const bool small = ioObj.fVRect.width < 32 || ioObj.fVRect.height < 32;
            // The slot number follows the order of the names in DoInitPictures: 2 for dark plus 1
            // for the small size, which is used when either side is under 32.
            const V8ZPictureProxy* frames = fChasingArrows[(dark ? 2 : 0) + (small ? 1 : 0)].get();
            if (frames == nullptr)
                return;   // a missing animation draws nothing
            ovak::VPictureData_Animator animation(frames->GetPictureData());
            ovak::StSetAntiAliasing_NoRetain antialias(gc, true);
            _DrawChasingArrowAnimation(ioObj, animation);
            // The turning arrows stand in for the whole bar, so neither labels nor graduations
            // follow.
            return;
        }
        const bool horizontal = !block->fVertical;
        if (ioObj.fKind == kVI_ProgressBar) {
            if (!horizontal && !block->fShowGraduations && !block->fShowLabels)
                bar = VRect{bar.x + 1, bar.y + 1, bar.width, bar.height - 4};
            // With labels or graduations before the bar, the track moves to the far edge of its
            // area to leave them their room. Otherwise it stays at the near edge.
            const bool farEnd = block->fLabelsBefore && (block->fShowGraduations || block->fShowLabels);
            VRect track = bar;
            if (horizontal) {
                // The area may be much thicker than a bar, so the track takes at most 20 of it.
                track.height = std::min(20.0, bar.height);
                if (farEnd)
                    track.y = bar.GetBottom() - track.height;
            } else {
                track.width = std::min(20.0, bar.width);
                if (farEnd)
                    track.x = bar.GetRight() - track.width;
            }
            if (block->fBarberPole) {
                // An indeterminate bar: the track with a band moving with
                // the animation phase.
                _DrawProgressBar(ioObj, track, horizontal, 0, enabled);
                const double length = horizontal ? track.width : track.height;
                // A track of 8 or less is too short for a band. The test also keeps the divisor
                // below from being 0.
                if (length > 8) {
                    const double band = std::floor(length / 4);
                    // The phase wraps over the length less the band, so the band does not run past
                    // the end. In a track of 100 the band is 25 long, and a phase of 80 puts it at
                    // 5.
                    const double at = std::fmod(double(block->fAnimationPhase), length - band);
                    const VRect moving = horizontal ? VRect{track.x + 1 + at, std::floor(track.y + track.height / 2) - 3,
                                                            band, 6}
                                                    : VRect{std::floor(track.x + track.width / 2) - 3, track.y + 1 + at,
                                                            6, band};
                    const VColor accent = vitheme::GetSystemColor(ESystemColor::kAccentColor, dark);
                    gc->SetFillColor(VColor(accent.GetRed(), accent.GetGreen(), accent.GetBlue(), enabled ? 200 : 90));
                    gc->FillRoundRect(moving, 6, 6);
                }
            } else {
                _DrawProgressBar(ioObj, track, horizontal, fraction, enabled);
            }
        } else {
            // A ruler: a thin track and a round knob at the value's place.
            const double t = horizontal ? bar.height : bar.width;
            const double knob = t >= ThemeMetricHSliderHeight        ? ThemeMetricHSliderHeight
                                : t <= ThemeMetricMiniHSliderHeight ? ThemeMetricMiniHSliderHeight
                                                                     : ThemeMetricSmallHSliderHeight;
            // The knob is 6 less than the size found but at least 6, and never based on more than
            // the thickness at hand. A metric of 20 in a bar 30 thick gives 14.
            const double k = std::max(6.0, std::min(knob, t) - 6);
            // The fraction 0 draws the empty groove only, since a ruler shows its value by the
            // knob.
            _DrawProgressBar(ioObj, bar, horizontal, 0, enabled);
            const double length = horizontal ? bar.width : bar.height;
            // The knob's own size is taken off the way it can go, so it stays within the bar at
            // both ends. With a length of 100, a knob of 14 and a fraction of 0.5, it stands at
            // 43. On a vertical ruler this counts from the bottom.
            const double along = std::clamp(fraction, 0.0, 1.0) * std::max(0.0, length - k);
            const VRect thumb = horizontal ? VRect{bar.x + along, std::floor(bar.y + bar.height / 2 - k / 2), k, k}
                                           : VRect{std::floor(bar.x + bar.width / 2 - k / 2), bar.GetBottom() - k - along,
                                                   k, k};
            // The knob's place is kept in the block, so it is known after the drawing too.
            block->fSecondRect = thumb;
            const vitheme::FlatPalette& palette = vitheme::GetFlatPalette(dark);
            gc->SetFillColor(enabled ? palette.face : palette.faceDisabled);
            gc->SetLineColor(enabled ? palette.border : palette.borderDisabled);
            gc->SetLineWidth(1);
            gc->FillOval(thumb.Inset(0.5, 0.5));
            gc->FrameOval(thumb.Inset(0.5, 0.5));
            if ((ioObj.fFlags & kVI_FlagFocusRing) != 0 && !ioObj.IsPrinting())
                VI_FlatPainter::DrawFocusRing(*gc, thumb, fFocusRingColor);
        }
        // The bar as adjusted above goes back into the block before the block is handed to
        // _DrawRulerUnit.
        block->fRect = bar;
    }
    _DrawRulerUnit(ioObj, *block, -1, false, false);
}

void GCVI_Handler_Screen::xDraw_Ruler(VIObj& ioObj) { xDraw_ProgressBar(ioObj); }

void GCVI_Handler_Screen::xDraw_Dial(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    // The upper half of an ellipse centred on the bottom edge: the window
    // background, the value's sector from the left, and the outline.
    ovak::StSetAntiAliasing_NoRetain antialias(gc, false);
    DoSetCol(ioObj);
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
    const double value = block->GetValue(true), minimum = block->fMinimum, maximum = block->fMaximum;
    const VRect& r = ioObj.fVRect;
    const VPoint centre{r.x + r.width * 0.5, r.y + r.height};
    const double rx = r.width * 0.5, ry = r.height;
    // Angles counterclockwise from the right, as on a dial face.
    const auto sector = [&](double inFrom, double inTo) {
        ovak::VGraphicPath path;
        path.MoveTo(centre);
        path.AddArc(centre, rx, ry, -inTo, -inFrom, true);
        path.Close();
        return path;
    };
    // At the maximum the value's sector covers the whole half, so the background would be painted
    // over anyway.
    if (value != maximum) {
        VColor brush;
        // If the theme has no brush for this background, the plain window colour is used, so the
        // old sector is always covered.
        if (!vitheme::GetThemeBrush(_GetBackgroundType(ioObj), fIsDarkMode && !ioObj.IsPrinting(), brush))
            brush = SystemColor(int(ESystemColor::kWindowBackgroundColor), ioObj.IsPrinting());
        gc->SetFillColor(brush);
        gc->FillPath(sector(0, 180));
    }
    // At the minimum there is nothing to fill, and with an empty range the division below would be
    // by zero.
    if (value != minimum && maximum != minimum) {
        gc->SetFillColor(ioObj.fBackColor.GetAutomaticColor() != 0 ? AutomaticColor(-7, ioObj.IsPrinting())
                                                                   : ioObj.fDrawBackColor);
        // The range is spread over 180 degrees, starting at the left. From 0 to 200 a value of 50
        // takes 45 degrees, so the sector goes from 135 to 180. The arc call measures the other
        // way, which is why sector negates both angles.
        gc->FillPath(sector(180 - (value - minimum) / ((maximum - minimum) / 180), 180));
    }
    // The outline does not go through the centre as a path of its own: closing the arc draws the
    // straight bottom edge.
    ovak::VGraphicPath outline;
    outline.AddArc(centre, rx, ry, -180, 0, true);
    outline.Close();
    gc->FramePath(outline);
}

namespace {

// What drawing, hit testing and tracking of a scroll bar have in common. All three compute it anew
// from the block, so the part that is clicked is the part that was painted.
struct ScrollGeometry {
    bool vertical = false;
    VRect track, thumb, arrowMin, arrowMax;
    bool arrows = false;
    int32_t minimum = 0, maximum = 0, page = 0, value = 0;
};

ScrollGeometry ComputeScrollGeometry(const VRect& inRect, const VI_ScrollBarInfoBlock& inBlock)
{
    ScrollGeometry g;
    // The longer side decides the direction, and a square counts as horizontal.
    g.vertical = inRect.height > inRect.width;
    g.minimum = inBlock.fMinimum;
    // A maximum below the minimum is raised to it, which makes the range empty instead of
    // negative, and the page is then limited to that range.
    g.maximum = std::max(inBlock.fMaximum, inBlock.fMinimum);
    g.page = std::clamp(inBlock.fPageSize, 0, g.maximum - g.minimum);
    const double length = g.vertical ? inRect.height : inRect.width;
    const double thickness = g.vertical ? inRect.width : inRect.height;
    // The arrows need room for themselves and a usable track between them. A bar 15 thick has them
    // from a length of 60; a shorter one is all track.
    g.arrows = length >= 4 * thickness;
    const double arrow = g.arrows ? thickness : 0;
    if (g.vertical) {
        g.arrowMin = VRect{inRect.x, inRect.y, inRect.width, arrow};
        g.arrowMax = VRect{inRect.x, inRect.GetBottom() - arrow, inRect.width, arrow};
        g.track = VRect{inRect.x, inRect.y + arrow, inRect.width, inRect.height - 2 * arrow};
    } else {
        g.arrowMin = VRect{inRect.x, inRect.y, arrow, inRect.height};
        g.arrowMax = VRect{inRect.GetRight() - arrow, inRect.y, arrow, inRect.height};
        g.track = VRect{inRect.x + arrow, inRect.y, inRect.width - 2 * arrow, inRect.height};
    }
    const double trackLength = g.vertical ? g.track.height : g.track.width;
    // The knob is as long as the page's share of the range, at least a
    // thickness, and stands at the value's place along what is left.
    const int64_t range = int64_t(g.maximum) - g.minimum;
    const int64_t span = range - g.page;
    // With a track of 170, a range of 100 and a page of 20 the knob is 34 long. An empty range
    // fills the whole track.
    double knob = range > 0 ? std::floor(trackLength * double(g.page) / double(range)) : trackLength;
    // The lower limit is itself cut to the track, because clamp needs its lower bound to be no
    // greater than the upper one.
    knob = std::clamp(knob, std::min(thickness, trackLength), trackLength);
    // The highest value is the maximum less one page, since at that point the last page is in
    // view.
    g.value = std::clamp(inBlock.fValue, g.minimum, int32_t(g.minimum + std::max<int64_t>(span, 0)));
    // The room left by the knob is shared over that span. With 136 left, a span of 80 and a value
    // of 40, the knob starts 68 along the track.
    const double offset = span > 0 ? std::floor((trackLength - knob) * double(g.value - g.minimum) / double(span)) : 0;
    g.thumb = g.vertical ? VRect{g.track.x, g.track.y + offset, g.track.width, knob}
                         : VRect{g.track.x + offset, g.track.y, knob, g.track.height};
    return g;
}

}  // namespace

void GCVI_Handler_Screen::xDraw_ScrollBar(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VI_InfoBlockRef<VI_ScrollBarInfoBlock> block(ioObj);
    const ScrollGeometry g = ComputeScrollGeometry(ioObj.fVRect, *block);
    const VI_FlatPainter::Look look = GetLook(ioObj);
    const vitheme::FlatPalette& palette = vitheme::GetFlatPalette(look.dark);
    gc->SetFillColor(palette.field);
    gc->FillRect(ioObj.fVRect);
    gc->SetFillColor(ioObj.IsEnabled() ? palette.border : palette.borderDisabled);
    // The corner size equals the thickness of the knob after its inset of 2 on each side, so the
    // ends are round. The floor of 1 serves bars that are hardly thicker than the insets.
    const double thin = std::max(1.0, std::min(g.thumb.width, g.thumb.height) - 4);
    gc->FillRoundRect(g.thumb.Inset(2, 2), thin, thin);
    if (g.arrows) {
        const VColor text = vitheme::GetSystemColor(ESystemColor::kSecondaryLabelColor, look.dark);
        const auto arrowBox = [](const VRect& inBox) {
            return VRect{std::floor(inBox.x + inBox.width / 2) - 3, std::floor(inBox.y + inBox.height / 2) - 2, 7, 4};
        };
        VI_FlatPainter::DrawArrow(*gc, arrowBox(g.arrowMin), g.vertical ? 0 : 3, _ConvertAlphaToColor(text, nullptr));
        VI_FlatPainter::DrawArrow(*gc, arrowBox(g.arrowMax), g.vertical ? 1 : 2, _ConvertAlphaToColor(text, nullptr));
    }
}

short GCVI_Handler_Screen::GetClickPart(VIObj& ioObj, const ovak::VPointOf<double>& inPoint, VRect* outRect)
{
    if (ioObj.fKind != kVI_ScrollBar)
        return GCVI_Handler::GetClickPart(ioObj, inPoint, outRect);
    VI_InfoBlockRef<VI_ScrollBarInfoBlock> block(ioObj);
    const ScrollGeometry g = ComputeScrollGeometry(ioObj.fVRect, *block);
    // Fills the rectangle of the part hit, if the caller wants it, and passes the part number
    // through.
    auto answer = [&](short inPart, const VRect& inRect) {
        if (outRect != nullptr)
            *outRect = inRect;
        return inPart;
    };
    // 3 arrow toward the minimum, 4 arrow toward the maximum, 5 page toward
    // the minimum, 6 page toward the maximum, 7 the thumb.
    if (g.arrows && g.arrowMin.Contains(inPoint))
        return answer(3, g.arrowMin);
    if (g.arrows && g.arrowMax.Contains(inPoint))
        return answer(4, g.arrowMax);
    // The thumb lies within the track, so it has to be tested before it. Whatever hits the track
    // afterwards is beside the thumb.
    if (g.thumb.Contains(inPoint))
        return answer(7, g.thumb);
    // 0 is the answer for a point outside the bar, together with an empty rectangle.
    if (!g.track.Contains(inPoint))
        return answer(0, VRect{});
    const bool before = g.vertical ? inPoint.y < g.thumb.y : inPoint.x < g.thumb.x;
    return answer(before ? 5 : 6, g.track);
}

int32_t GCVI_Handler_Screen::TrackScrollBar(VIObj& ioObj, short inPart, const VPoint& inFrom, const VPoint& inTo,
                                            int32_t inStartValue)
{
    VI_InfoBlockRef<VI_ScrollBarInfoBlock> block(ioObj);
    // The geometry is computed for the value at the start of the drag, so the movement is measured
    // from one fixed place and small errors do not add up from call to call.
    block->fValue = inStartValue;
    const ScrollGeometry g = ComputeScrollGeometry(ioObj.fVRect, *block);
    // The sums below are done in 64 bits, so adding a step near the end of the int32 range cannot
    // overflow before the value is limited.
    const int64_t low = g.minimum, high = std::max<int64_t>(low, int64_t(g.maximum) - g.page);
    int64_t value = g.value;
    switch (inPart) {
        // A step of 0 or less counts as 1, so a click on an arrow or beside the thumb moves the
        // value even if no step was set.
        case 3: value -= std::max(1, block->fLineStep); break;
        case 4: value += std::max(1, block->fLineStep); break;
        case 5: value -= std::max(1, block->fPageStep); break;
        case 6: value += std::max(1, block->fPageStep); break;
        case 7: {
            const double trackLength = g.vertical ? g.track.height : g.track.width;
            const double knob = g.vertical ? g.thumb.height : g.thumb.width;
            const double room = trackLength - knob;
            if (room > 0) {
                const double moved = g.vertical ? inTo.y - inFrom.y : inTo.x - inFrom.x;
                // Turns the distance moved into values by the ratio used for placing the knob.
                // With 136 left over and a span of 80, moving 34 adds 20. If the knob fills the
                // track there is no room, and the value stays.
                value += int64_t(std::llround(moved * double(high - low) / room));
            }
            break;
        }
        default: break;
    }
    // The result is limited to the range that the knob can reach. It is only returned: storing it
    // in the object is up to the caller.
    return int32_t(std::clamp(value, low, high));
}
