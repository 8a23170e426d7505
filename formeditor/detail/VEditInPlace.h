// VEditInPlace: the text editor the form editor opens over an object to
// type its text directly in the form: a styled text edit view of the
// document's view, with the largest size it may grow to, whether its size
// is fixed, and the font the object draws its text with.
// Thread rule: the task of the form editor, as the view it lives in.
#pragma once

#include "platform/graphics/VFont.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VEditInPlace : public VStyledTextEditView {
public:
    VEditInPlace(const VRect& inBounds, const VString& inText) : VStyledTextEditView(inBounds) { SetText(inText); }

    void SetMaxSize(short inWidth, short inHeight)
    {
        fMaxWidth = inWidth;
        fMaxHeight = inHeight;
    }
    short GetMaxWidth() const { return fMaxWidth; }
    short GetMaxHeight() const { return fMaxHeight; }
    void SetFixedSize(bool inFixed) { fFixedSize = inFixed; }
    bool IsFixedSize() const { return fFixedSize; }
    // The font of the text (retained by the editor).
    void SetFont(VFont* inFont)
    {
        fFont = VRefPtr<VFont>(inFont);
        if (inFont != nullptr)
            SetFontName(inFont->GetName());
    }
    VFont* GetFont() const { return fFont.Get(); }

    // Laid in a window's views (over the edited object), it draws its
    // text there itself.
    void DrawSelf(VGraphicContext& ioContext, const VRegion& /*inRegion*/) override
    {
        Paint(ioContext, GetLocalBounds());
    }

    // A click the editor gives it (the view takes no clicks itself: the
    // editor decides first) puts the caret at the character boundary
    // nearest to it; with Shift the selection grows to there (a click
    // before it moves its start, any other its end).
    void ClickAt(const VPoint& inLocal, uint32_t inModifiers)
    {
        const int32_t at = CaretIndexAt(inLocal);
        int32_t start = 0, end = 0;
        GetSelection(start, end);
        if ((inModifiers & kModifier_Shift) == 0)
            Select(at, at, false);
        else if (at < start)
            Select(at, end, false);
        else
            Select(start, at, false);
    }

    // The caret position (0 to the text's length) nearest to a point of
    // the view, the text laid out as the view paints it in its bounds.
    int32_t CaretIndexAt(const VPoint& inLocal) const
    {
        const VRect box = GetLocalBounds().Inset(GetHorizontalMargin(), GetVerticalMargin());
        if (GetText().IsEmpty() || box.IsEmpty())
            return 0;
        VTextLayout layout(GetText(), GetDrawingFont());
        layout.SetAlignment(GetTextAlignment());
        layout.SetMaxWidth(box.width, (GetFlags() & kSTEV_Wrap) != 0);
        double top = box.y;
        if (GetVerticalPlacement() == 1)
            top += (box.height - layout.GetHeight()) / 2;
        else if (GetVerticalPlacement() == 2)
            top += box.height - layout.GetHeight();
        const VPoint& scroll = GetScrollPosition();
        return int32_t(layout.GetCaretIndexAt(VPoint{inLocal.x - box.x + scroll.x, inLocal.y - top + scroll.y}));
    }

private:
    short fMaxWidth = 0, fMaxHeight = 0;
    bool fFixedSize = false;
    VRefPtr<VFont> fFont;
};

}   // namespace ovak
