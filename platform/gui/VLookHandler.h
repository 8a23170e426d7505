// The look handler: the system colours, the sizes of the standard controls
// and the drawing of the faces that views share (a list header's face).
// The default handler draws the flat look; its colour table is empty until
// the application installs a handler that knows the look's colours
// (SetDefaultLookHandler), so one table holds them.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VWindowAlignment.h"

namespace ovak {

class VFont;
class VGraphicContext;

// System colour numbers the views ask for.
enum : int32_t {
    kLookColor_ListEvenRow = 34,   // the even row background of lists
    kLookColor_ListOddRow = 35,    // the odd row background of lists
};

// Standard control sizes.
enum class ELookControlSize : int32_t {
    kScrollBarThickness = 0,
    kCheckBox = 1,
    kPopUpArrowWidth = 2,
    kListHeaderHeight = 3,
    kDisclosureTriangle = 4,
};

class VLookHandler {
public:
    virtual ~VLookHandler() = default;

    // The installed handler, or the built-in flat one (never null).
    static VLookHandler* GetDefaultLookHandler();
    // Installs a handler (null: the built-in one again); not owned.
    static void SetDefaultLookHandler(VLookHandler* inHandler);

    // A system colour; false, the colour left alone, for one not known.
    virtual bool GetSystemColor(int32_t inNumber, VColor& outColor) const;
    virtual double GetControlSize(ELookControlSize inKind) const;
    // A list header's face over the rectangle: the face, its bottom and
    // right edge lines, and the title centred when not empty. inActive
    // (flag 1) draws the active window's face, inEnabled (flag 1) the
    // enabled one, inShowBorder (flag 1) the edge lines; inSortIndicator
    // 0 ascending, 1 descending, 2 none.
    virtual void DrawHeaderFace(VGraphicContext& ioContext, const VRect& inRect, const VString& inTitle, bool inActive,
                                bool inEnabled, bool inShowBorder, int32_t inSortIndicator = 2,
                                bool inPressed = false) const;
    // A push button's face over the rectangle with its title centred in
    // the font (null: the context's) and text colour; look state 0
    // normal, 5 under the mouse, 3 disabled. The title is placed
    // vertically by inVerticalAlignment and cut with an ellipsis.
    virtual void DrawPushButton(VGraphicContext& ioContext, const VRect& inRect, const VString& inTitle, VFont* inFont,
                                const VColor& inTextColor, int32_t inLookState,
                                AlignStyle inVerticalAlignment = AL_CENTER) const;
};

}   // namespace ovak
