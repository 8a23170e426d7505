// A drawing handler for the tests: every operation the base leaves to the
// concrete handlers notes its name and frames the control's rectangle, so
// that the dispatch and the bracket around it can be followed in the
// recording context; automatic colours can be given per kind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VGraphicContext.h"

namespace drawtest {

class RecordingHandler : public GCVI_Handler {
public:
    RecordingHandler() : GCVI_Handler(5) {}

    std::vector<std::string> fCalls;
    std::map<int, ovak::VColor> fResolved;

    bool DoResolveAutomaticColor(int inKind, ovak::VColor& ioColor, EAutoStyleSheetType inSheet) override
    {
        auto found = fResolved.find(inKind);
        if (found == fResolved.end())
            return GCVI_Handler::DoResolveAutomaticColor(inKind, ioColor, inSheet);
        ioColor = found->second;
        return true;
    }

#define DRAWTEST_MARK(name)                  \
    void name(VIObj& ioObj) override         \
    {                                        \
        Mark(ioObj, #name);                  \
    }
    DRAWTEST_MARK(xDraw_Background)
    DRAWTEST_MARK(xDraw_PushButton)
    DRAWTEST_MARK(xDraw_Area)
    DRAWTEST_MARK(xDraw_Rect)
    DRAWTEST_MARK(xDraw_RoundRect)
    DRAWTEST_MARK(xDraw_ProgressBar)
    DRAWTEST_MARK(xDraw_Stepper)
    DRAWTEST_MARK(xDraw_Ruler)
    DRAWTEST_MARK(xDraw_TabControl)
    DRAWTEST_MARK(xDraw_ButtonGrid)
    DRAWTEST_MARK(xDraw_Combo)
    DRAWTEST_MARK(xDraw_Popup)
    DRAWTEST_MARK(xDraw_GroupBox)
    DRAWTEST_MARK(xDraw_3DFrameButton)
    DRAWTEST_MARK(xDraw_Line)
    DRAWTEST_MARK(xDraw_Oval)
    DRAWTEST_MARK(xDraw_Slider)
    DRAWTEST_MARK(xBuildTabRect)
#undef DRAWTEST_MARK

    // Radio buttons and check boxes: a small box and the title, so that the
    // booleans drawn through them show.
    void xDraw_CheckBoxOrRadio(VIObj& ioObj) override
    {
        fCalls.push_back("xDraw_CheckBoxOrRadio");
        fTitles.push_back(ioObj.fTitle.ToStdString() + (ioObj.fValue != 0 ? "=1" : "=0"));
        ovak::VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
        if (gc == nullptr)
            return;
        const ovak::VRect box{ioObj.fVRect.x, ioObj.fVRect.y + ioObj.fVRect.height / 2 - 6, 12, 12};
        if (ioObj.fKind == kVI_Radio)
            gc->FrameOval(box);
        else
            gc->FrameRect(box);
        if (ioObj.fValue != 0)
            gc->FillOval(box.Inset(3, 3));
        DrawText(ioObj, ioObj.fTitle,
                 ovak::VRect{box.GetRight() + 4, ioObj.fVRect.y, ioObj.fVRect.width - 16, ioObj.fVRect.height}, 0, 1,
                 kVI_TextSingleLine | kVI_TextContextColor, 0, nullptr);
    }

    std::vector<std::string> fTitles;

private:
    void Mark(VIObj& ioObj, const char* inName)
    {
        fCalls.push_back(inName);
        if (ovak::VGraphicContext* gc = ioObj.fGC.GetGraphicContext())
            gc->FrameRect(ioObj.fVRect);
    }
};

}  // namespace drawtest
