// A graphic context that draws nothing and logs every operation as one text
// line: its kind, the rectangle, points, corner oval or path in device
// space, the colour or pattern and line style (as set) it uses, the clip
// and the state depth.
// Tests compare the log with a golden text.
// Thread rule: as every graphic context, one task at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

class VRecordingGraphicContext : public VGraphicContext {
public:
    const std::vector<std::string>& GetLines() const { return fLines; }
    // The lines, each ended by a newline.
    std::string GetLog() const;
    void ClearLog() { fLines.clear(); }

protected:
    void DoSave() override;
    void DoRestore() override;
    void DoClip(const VRegion& inUserRegion) override;
    void DoSetting(Setting inSetting) override;
    void DoTransformChanged() override;
    void DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight) override;
    void DoLine(const VPoint& inFrom, const VPoint& inTo) override;
    void DoDrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest, double inAlpha) override;

    // Paths, patterns and line style.
    void DoPath(const VGraphicPath& inPath, bool inFill, EFillRule inRule) override;
    void DoClipPath(const VGraphicPath& inPath, EFillRule inRule) override;

    // Text
    void DoTextSetting(TextSetting inSetting) override;
    void DoDrawText(const TextDrawing& inDrawing) override;

private:
    void Log(const std::string& inText);
    // The source of a fill or a frame, with the line style of a frame.
    std::string SourceText(bool inFill) const;

    std::vector<std::string> fLines;
};

}  // namespace ovak
