// VEditInPlace: the text editor the form editor opens over an object to
// type its text directly in the form: a styled text edit view of the
// document's view, with the largest size it may grow to, whether its size
// is fixed, and the font the object draws its text with.
// Thread rule: the task of the form editor, as the view it lives in.
#pragma once

#include "platform/graphics/VFont.h"
#include "platform/gui/VStyledTextEditView.h"
#include "toolbox/VRefPtr.h"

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

private:
    short fMaxWidth = 0, fMaxHeight = 0;
    bool fFixedSize = false;
    VRefPtr<VFont> fFont;
};

}   // namespace ovak
