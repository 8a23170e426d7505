// Best sizes of the flat look's controls: the title's measure in a
// computing context plus the control's padding row.
#include "forms/model/detail/VControlBestSize.h"

#include <algorithm>

#include "platform/graphics/VComputingGraphicContext.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"

namespace ovak {

namespace {

// Inputs: a frame of 3 around the text; buttons: 12 on each side and a
// bevel of 4 above and below; check boxes and radio buttons: a 16 pixel box
// and its gap before the title; drop-down lists and combo boxes: the arrow
// part of 22 beside the text.
const VControlBestSizeRow kRows[] = {
    {"input", 8, 0, 6, 6, 0},   {"button", 4, 2, 24, 8, 22},     {"checkbox", 6, 4, 22, 2, 18},
    {"radio", 5, 3, 22, 2, 18}, {"dropdown", 14, 21, 32, 6, 22}, {"combo", 19, 25, 32, 6, 22},
};

}   // namespace

const VControlBestSizeRow* FindControlBestSizeRow(const VString& inType)
{
    for (const VControlBestSizeRow& row : kRows)
        if (inType.EqualToStringRaw(VString(row.type)))
            return &row;
    return nullptr;
}

void GetControlBestSize(const VControlBestSizeRow& inRow, const VFont* inFont, const VString& inTitle, double inLimit,
                        double& outWidth, double& outHeight)
{
    VRefPtr<VComputingGraphicContext> context(new VComputingGraphicContext, false);
    context->SetFont(inFont);
    VFontMetrics metrics = context->GetFontMetrics();
    double width = metrics.GetTextWidth(inTitle) + inRow.extraWidth;
    double height = std::max(metrics.GetNormalizedTextHeight() + inRow.extraHeight, inRow.minHeight);
    outWidth = std::min(width, inLimit);
    outHeight = std::min(height, inLimit);
}

}   // namespace ovak
