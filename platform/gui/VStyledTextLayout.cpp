// Styled text into a text layout (see the header).
#include "platform/gui/VStyledTextLayout.h"

#include "platform/graphics/VFont.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/text/VStyledText.h"

namespace ovak {

void ApplyStyledTextToLayout(VTextLayout& ioLayout, const VStyledText& inText, const VFont* inBase)
{
    ioLayout.SetText(inText.GetText());
    ioLayout.ClearStyleRuns();
    VIndex start = 0;
    // Run positions are the running sum of the run lengths: runs of 5 and 3 units start at 0 and
    // 5.
    for (const VTextRun& run : inText.GetRuns()) {
        const VIndex length = VIndex(run.fText.size());
        VTextStyle style = inText.GetBaseStyle();
        // The run's style goes over the base style, so the run wins where both give a value.
        style.Overlay(run.fStyle);
        VTextStyleRun out;
        out.start = start;
        out.length = length;
        start += length;
        // A run that names only a font or only a size takes the other from inBase; without inBase
        // no font is set.
        if (inBase != nullptr && (style.Has(VTextStyle::kFont) || style.Has(VTextStyle::kSize))) {
            const VString name =
                style.Has(VTextStyle::kFont) && !style.fFont.IsEmpty() ? style.fFont : inBase->GetName();
            const double size = style.Has(VTextStyle::kSize) && style.fSize > 0 ? style.fSize : inBase->GetPixelSize();
            out.font = VRefPtr<const VFont>(AdoptRef(VFontMgr::RetainFont(name, kFontFaceNormal, size)));
        }
        // The four flags travel as one face value, so giving one of them sets all four from the
        // merged style.
        if (style.Has(VTextStyle::kBold) || style.Has(VTextStyle::kItalic) || style.Has(VTextStyle::kUnderline) ||
            style.Has(VTextStyle::kStrike))
            out.face =
                VFontFace((style.fBold ? kFontFaceBold : 0) | (style.fItalic ? kFontFaceItalic : 0) |
                          (style.fUnderline ? kFontFaceUnderline : 0) | (style.fStrike ? kFontFaceStrikeout : 0));
        // Alpha is the top byte of fColor: 0x80FF0000 passes 255, 0, 0 and 128.
        if (style.Has(VTextStyle::kColor))
            out.color = VColor(uint8_t(style.fColor >> 16), uint8_t(style.fColor >> 8), uint8_t(style.fColor),
                               uint8_t(style.fColor >> 24));
        // Empty or unstyled runs add nothing, but start has already moved past them.
        if (length > 0 && (out.font || out.face || out.color))
            ioLayout.AddStyleRun(out);
    }
}

}   // namespace ovak
