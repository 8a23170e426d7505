// Helpers of the screen and printing handler tests: a description drawn in
// a chosen window state (the handler's Draw takes the state from the form
// context, which these descriptions have not), and log searches.
#pragma once

#include <string>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace flattest {

// The bracket of GCVI_Handler::Draw with the window state kept: 1 active,
// 2 inactive.
inline void DrawInWindow(GCVI_Handler& ioHandler, ovak::VGraphicContext* inContext, VIObj& ioObj, int inWindow)
{
    ioObj.InitGC(inContext, inWindow, false);
    ioObj.ApplyFontSettings(true);
    ovak::VColor fore, back;
    ioHandler.DoGetCol(ioObj, fore, back);
    inContext->SetTextColor(fore);
    inContext->SetLineColor(fore);
    inContext->SetFillColor(back);
    ioObj.fDrawForeColor = fore;
    ioObj.fDrawBackColor = back;
    ioHandler.DrawVIObj(ioObj);
    ioObj.DeinitGC(true);
}

inline std::vector<std::string> LinesWith(const ovak::VRecordingGraphicContext& inGC, const std::string& inPart)
{
    std::vector<std::string> found;
    for (const std::string& line : inGC.GetLines())
        if (line.find(inPart) != std::string::npos)
            found.push_back(line);
    return found;
}

// Drawing operations only (no settings, saves or clips).
inline size_t CountDrawing(const ovak::VRecordingGraphicContext& inGC)
{
    size_t count = 0;
    for (const std::string& line : inGC.GetLines())
        if ((line.rfind("fill-", 0) == 0 && line.rfind("fill-color", 0) != 0 && line.rfind("fill-pattern", 0) != 0 &&
             line.rfind("fill-std-pattern", 0) != 0) ||
            line.rfind("frame-", 0) == 0 || line.rfind("line ", 0) == 0 || line.rfind("text ", 0) == 0 ||
            line.rfind("text-box", 0) == 0 || line.rfind("text-layout", 0) == 0 || line.rfind("image", 0) == 0)
            ++count;
    return count;
}

}  // namespace flattest
