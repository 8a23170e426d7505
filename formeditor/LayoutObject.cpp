// The editor object's links, layers and base property handling.
#include "formeditor/LayoutObject.h"

#include <algorithm>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

const VObjectResizeKnob_Base LayoutObject::sResizeKnob;

void VObjectResizeKnob_Base::DrawResizeKnob(ovak::VGraphicContext& ioContext, const Rect& inRect, int,
                                            int inOpacity) const
{
    const double size = GetMaxWidth(), half = size / 2;
    const double xs[3] = {double(inRect.left), (inRect.left + inRect.right) / 2.0, double(inRect.right)};
    const double ys[3] = {double(inRect.top), (inRect.top + inRect.bottom) / 2.0, double(inRect.bottom)};
    ioContext.SaveContext();
    ioContext.SetFillColor(ovak::VColor(0, 0, 0, uint8_t(inOpacity * 255 / 100)));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                ioContext.FillRect(ovak::VRect{xs[i] - half, ys[j] - half, size, size});
    (void)ioContext.RestoreContext();
}

LayoutObject::~LayoutObject()
{
    // Children left linked are disposed of with their parent.
    LayoutObject* child = fFirstChild;
    while (child != nullptr) {
        LayoutObject* next = child->fNext;
        delete child;
        child = next;
    }
}

void LayoutObject::SetLayer(int inLayer)
{
    if (inLayer >= 0 && inLayer <= 9)
        fLayer = inLayer;
}

bool LayoutObject::SetProperty(ObjectProperty, ovak::VJSONLayoutCommand*, bool&, bool&) { return false; }

bool CThemesEditable::IsThemeEditable(int inID) const
{
    return std::find(fEditableThemes.begin(), fEditableThemes.end(), inID) != fEditableThemes.end();
}

void CThemesEditable::AllowEdition(int inID, bool inAllow)
{
    auto it = std::find(fEditableThemes.begin(), fEditableThemes.end(), inID);
    if (inAllow && it == fEditableThemes.end())
        fEditableThemes.push_back(inID);
    else if (!inAllow && it != fEditableThemes.end())
        fEditableThemes.erase(it);
}

void LayoutObject::AcceptSize(short* ioWidth, short* ioHeight, bool inFlag)
{
    ovak::VRecordingGraphicContext measure;
    DoAcceptSize(&measure, ioWidth, ioHeight, inFlag);
}
