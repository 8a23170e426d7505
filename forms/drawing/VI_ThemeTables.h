// The theme of the portable screen handler as tables: metrics by number,
// the natural sizes of the 23 button variants, button content insets and
// background outsets, theme brushes, theme text colours, look-handler and
// standard colours, and the named system colours in light and dark.
// The numbers are the keys the drawing code uses; the values are ours and
// agree with the thresholds and start values of the handlers' geometry.
// Thread rule: constant tables, readable from any thread.
#pragma once

#include <cstdint>

#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"

namespace vitheme {

// The metric of a number; false (outValue untouched) for a number the
// table does not hold.
[[nodiscard]] bool GetThemeMetric(int inNumber, int32_t& outValue);

// The scroll bar width (metric 0).
int32_t GetScrollBarSize();

// The natural size of a button variant (rows 0 to 22); a width or height
// of 0 keeps the description's own. False outside the rows.
constexpr int kNaturalSizeRows = 23;
[[nodiscard]] bool GetNaturalCellSize(int inRow, double& outWidth, double& outHeight);

// Push button content insets (left, top, right, bottom) and the outset of
// a button's background (2 more with the focus adornment).
struct Insets {
    double left, top, right, bottom;
};
Insets GetPushButtonContentInsets();
double GetButtonBackgroundOutset(bool inFocused);

// Named system colours.
enum class ESystemColor : uint8_t {
    kTextColor,
    kTextBackgroundColor,
    kLabelColor,
    kSecondaryLabelColor,
    kTertiaryLabelColor,
    kQuaternaryLabelColor,
    kControlColor,
    kControlTextColor,
    kControlBackgroundColor,
    kDisabledControlTextColor,
    kAlternateSelectedControlTextColor,
    kSelectedTextBackgroundColor,
    kSelectedTextColor,
    kSelectedControlColor,
    kSelectedMenuItemTextColor,
    kSelectedContentBackgroundColor,
    kWindowBackgroundColor,
    kWindowFrameColor,
    kKeyboardFocusIndicatorColor,
    kAccentColor,
    kCount
};
ovak::VColor GetSystemColor(ESystemColor inColor, bool inDark);

// A theme brush by number; false for a number the table does not hold.
[[nodiscard]] bool GetThemeBrush(int inBrush, bool inDark, ovak::VColor& outColor);
// A theme text colour by number (12 control text, 13 greyed, 18, 19 pop-up
// texts, -2 black, ...); false for a number the table does not hold.
[[nodiscard]] bool GetThemeTextColor(int inNumber, bool inDark, ovak::VColor& outColor);
// The look handler's own colours (24, 34, 35, 37, 38, 44, 61).
[[nodiscard]] bool GetLookColor(int inNumber, ovak::VColor& outColor);
// The toolbox standard colours 0 (black), 5 (the light grey round a form's
// limits), 8 (the grey of page lines), 11 (mid grey) and 12 (the magenta
// of the form editors' guide lines); black otherwise.
ovak::VColor GetStandardColor(int inNumber);

// The fills of the flat look: the face of a control by draw state, its
// border, and the accent for on and pressed.
struct FlatPalette {
    ovak::VColor face, facePressed, faceInactive, faceDisabled;
    ovak::VColor border, borderInactive, borderDisabled;
    ovak::VColor accent, accentPressed, mark, markDisabled;
    ovak::VColor field, fieldDisabled;
};
const FlatPalette& GetFlatPalette(bool inDark);

}  // namespace vitheme
