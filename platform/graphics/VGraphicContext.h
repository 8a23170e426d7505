// The abstract drawing context: a stack of drawing states (fill and line
// colours or patterns, line width, dashes, caps and joins, anti-aliasing,
// clip, affine transform), and rectangles, ovals, round rectangles, lines
// and paths drawn with them; the font, text colour and text rendering
// mode, and texts drawn and measured with them. Subclasses put the drawing
// somewhere: an image surface, a PDF page, a text log for tests, or only
// its bounds.
// Thread rule: one context is used by one task at a time; the caller that
// holds it (or its retain) draws, nobody else.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/graphics/VAffineTransform.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicPath.h"
#include "platform/graphics/detail/VGraphicPattern.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/core/VRefPtr.h"

struct _cairo_surface;

namespace ovak {

class VTextLayout;

// How shapes, lines and pictures combine with what is under them: plainly
// over it, multiplied with it (darkens), or screened with it (lightens).
enum class EBlendMode : uint8_t { kNormal, kMultiply, kScreen };

// Line ends and corners of framed shapes, lines and paths.
enum class ELineCap : uint8_t { kButt, kRound, kSquare };
enum class ELineJoin : uint8_t { kMiter, kRound, kBevel };

// Text rendering mode bits: how glyph edges are drawn.
enum : uint32_t {
    kTextRenderingSubpixel = 1,      // coloured (subpixel) edges, unless grayscale is set
    kTextRenderingNoAntialias = 2,   // hard edges
    kTextRenderingGrayscale = 8,     // grey edges
};

class VGraphicContext : public VObject, public IRefCountable {
public:
    VGraphicContext() = default;
    ~VGraphicContext() override = default;
    VGraphicContext(const VGraphicContext&) = delete;
    VGraphicContext& operator=(const VGraphicContext&) = delete;

    // How far a redrawn area is grown on every side so that what a filter
    // (a shadow, a blur) draws around a shape is redrawn with it.
    static constexpr double sLayerFilterInflatingOffset = 2;

    // A new context for measuring text and shapes without drawing them
    // (kind 0, the only one: it keeps the bounds of what it would draw);
    // the caller releases it.
    static VGraphicContext* CreateForComputingMetrics(int32_t inKind = 0);
    // The screen's resolution in dots an inch: the bundled fonts are laid
    // out at 72, headless or not.
    static double GetDpiScreen() { return 72; }

    // Drawing state. SaveContext pushes a copy of the current state;
    // RestoreContext pops it and is false (doing nothing) when there is no
    // saved state to go back to.
    void SaveContext();
    [[nodiscard]] bool RestoreContext();
    int32_t GetStateDepth() const { return int32_t(fSaved.size()); }

    // Clipping only shrinks: each call intersects the current clip with the
    // rectangle or region (in user space). RestoreContext gives the wider
    // clip back. While the transform keeps rectangles along the axes the
    // device clip is exact; under a rotation or shear it holds the bounds of
    // the turned rectangles, while the drawing is clipped to the turned
    // shapes themselves.
    void ClipRect(const VRect& inRect);
    void ClipRegion(const VRegion& inRegion);
    // The clip in device space; none when nothing was clipped yet.
    const std::optional<VRegion>& GetClip() const { return fState.clip; }

    void SetFillColor(const VColor& inColor);
    void SetLineColor(const VColor& inColor);
    void SetLineWidth(double inWidth);   // negative widths count as 0
    const VColor& GetFillColor() const { return fState.fill; }
    const VColor& GetLineColor() const { return fState.line; }
    double GetLineWidth() const { return fState.lineWidth; }

    // Composed with the current transform: later drawing is moved (scaled,
    // turned) in the coordinates of the drawing made so far.
    void Translate(double inDx, double inDy);
    void Scale(double inSx, double inSy);
    const VAffineTransform& GetTransform() const { return fState.transform; }

    // Fill with the fill colour, frame (stroke, centred on the outline) with
    // the line colour and line width. Round rectangles take the width and
    // height of their corner ovals, at most those of the rectangle.
    void FillRect(const VRect& inRect);
    void FrameRect(const VRect& inRect);
    void FillOval(const VRect& inRect);
    void FrameOval(const VRect& inRect);
    void FillRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight);
    void FrameRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight);
    void DrawLine(const VPoint& inFrom, const VPoint& inTo);

    // Draws the part inSource (in the image's own pixels) of an image held
    // by a cairo surface (pixels, or vectors recorded on a recording
    // surface), scaled into inDest, with an overall opacity of inAlpha (0 to
    // 1). Pictures and offscreen contexts reach the page through this one
    // call. A null surface or an empty rectangle draws nothing.
    void DrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest, double inAlpha = 1);

    // Text
    // The font and the text colour are part of the drawing state. A null
    // font stands for the standard font 2; a scale other than 1 (and above
    // 0) sets a copy of the font at that many times its size.
    void SetFont(const VFont* inFont, double inScale = 1);
    const VFont* GetFont() const;   // never null
    void SetTextColor(const VColor& inColor);
    const VColor& GetTextColor() const { return fState.textColor; }
    // The text rendering mode: bits of kTextRendering*, other bits kept as
    // given. Measuring never depends on it.
    void SetTextRenderingMode(uint32_t inMode);
    uint32_t GetTextRenderingMode() const { return fState.textRenderingMode; }

    // One line from inBaseline (the left end of its baseline): line breaks
    // are drawn as characters, not obeyed.
    void DrawText(const VString& inText, const VPoint& inBaseline);
    // The text in the rectangle, clipped to it: aligned on each axis (AL_LEFT
    // top, AL_CENTER, AL_RIGHT bottom; AL_JUST justifies the lines), broken
    // between words to the rectangle's width with inWrap, at line breaks
    // only without it.
    void DrawTextBox(const VString& inText, const VRect& inBox, AlignStyle inAlignment = AL_LEFT, bool inWrap = true,
                     AlignStyle inVerticalAlignment = AL_LEFT);
    // The layout with its own font and colour, its top left at inTopLeft.
    void DrawTextLayout(const VTextLayout& inLayout, const VPoint& inTopLeft);
    // The layout (its own font, colour, width, alignment and truncation) in
    // the rectangle, clipped to it, placed vertically as DrawTextBox does.
    void DrawTextLayoutInBox(const VTextLayout& inLayout, const VRect& inBox, AlignStyle inVerticalAlignment = AL_LEFT);

    // Measures in user space with the current font, the same in every kind
    // of context.
    VFontMetrics GetFontMetrics() const { return VFontMetrics(GetFont()); }
    double GetTextWidth(const VString& inText) const;   // of one line, as DrawText
    // The size of the text laid out as DrawTextBox would in a box ioWidth
    // wide (0: no limit): ioWidth becomes the width of its widest line.
    void GetTextBoxSize(const VString& inText, double& ioWidth, double& outHeight, bool inWrap = true) const;

    // ---- Paths, patterns, line style, anti-aliasing, transforms, use, printing

    // Fills with the fill colour or pattern, frames with the line colour or
    // pattern and the line style. Empty paths draw nothing.
    void FillPath(const VGraphicPath& inPath, EFillRule inRule = EFillRule::kWinding);
    void FramePath(const VGraphicPath& inPath);
    // Clips to the inside of the path; the device clip keeps the bounds of
    // the path in device space (see ClipRect). An empty path clips all away.
    void ClipPath(const VGraphicPath& inPath, EFillRule inRule = EFillRule::kWinding);

    // A pattern replaces the colour as the fill or line source until it is
    // set to null or a colour is set.
    void SetFillPattern(const VGraphicPattern* inPattern);
    void SetLinePattern(const VGraphicPattern* inPattern);
    const VGraphicPattern* GetFillPattern() const { return fState.fillPattern.Get(); }
    const VGraphicPattern* GetLinePattern() const { return fState.linePattern.Get(); }

    // Dashes: lengths of alternate dashes and gaps in user space, started
    // inOffset into the pattern. Negative or non-finite lengths, or lengths
    // that add up to 0, give solid lines.
    void SetLineDashPattern(double inOffset, const std::vector<double>& inLengths);
    // Solid lines again (the flags are kept for callers that pass them and
    // change nothing).
    void ClearLineDashPattern(uint32_t inFlags = 0);
    const std::vector<double>& GetLineDashPattern() const { return fState.dashes; }
    // The toolbox's standard line patterns: 1000 solid; 1003 and 1004
    // dotted; 15 the grey ring of a disabled default button (dotted). Any
    // other number is false and changes nothing.
    static constexpr int32_t kLineStdPatternSolid = 1000;
    static constexpr int32_t kLineStdPatternDotted = 1003;
    static constexpr int32_t kLineStdPatternDotted2 = 1004;
    static constexpr int32_t kLineStdPatternGray = 15;
    bool SetLineStdPattern(int32_t inPattern);
    double GetLineDashOffset() const { return fState.dashOffset; }
    // The toolbox's standard fill patterns: 0 plain (the fill colour or
    // pattern); 2 grey, the fill colour on every other pixel in a
    // checkerboard; 3 light grey, the fill colour on one pixel in four (every
    // fourth pixel of a row, the rows shifted by two). Any other number is
    // false and changes nothing.
    static constexpr int32_t kFillStdPatternPlain = 0;
    static constexpr int32_t kFillStdPatternGray = 2;
    static constexpr int32_t kFillStdPatternLightGray = 3;
    bool SetFillStdPattern(int32_t inPattern);
    int32_t GetFillStdPattern() const { return fState.fillStdPattern; }
    // The blend mode of later drawing (normal at the start).
    void SetBlendMode(EBlendMode inMode);
    EBlendMode GetBlendMode() const { return fState.blendMode; }
    void SetLineCap(ELineCap inCap);
    void SetLineJoin(ELineJoin inJoin);
    ELineCap GetLineCap() const { return fState.lineCap; }
    ELineJoin GetLineJoin() const { return fState.lineJoin; }

    // Anti-aliasing of shapes, lines and paths (on at the start).
    void EnableAntialiasing() { SetAntialiasing(true); }
    void DisableAntialiasing() { SetAntialiasing(false); }
    void SetAntialiasing(bool inOn);
    bool IsAntialiasingEnabled() const { return fState.antialiasing; }

    // Saves the clip alone: RestoreClipping gives back the clip saved by the
    // matching SaveClipping and keeps every other setting made since
    // (colours, patterns, line style, transform, font and text settings). It is false, doing
    // nothing, when there is no saved clip at this depth.
    void SaveClipping();
    [[nodiscard]] bool RestoreClipping();

    // Turns later drawing clockwise on the page about the user origin.
    void Rotate(double inDegrees);
    // Later drawing goes through inTransform first, then the current one.
    void ConcatTransform(const VAffineTransform& inTransform);
    // Replaces the transform (to put a saved one back).
    void SetTransform(const VAffineTransform& inTransform);

    // A caller that draws outside the window's or page's own drawing pass
    // brackets its drawing with these (see StUseContext); uses nest.
    void BeginContextUse();
    void EndContextUse();   // an end without a begin does nothing
    int32_t GetContextUseCount() const { return fUseCount; }

    // A context that draws for a printer says so, with its scales: device
    // dots per point horizontally and vertically (1 and 1 on screen).
    bool IsPrinting() const { return fPrinting; }
    void GetPrinterScale(double& outHorizontal, double& outVertical) const
    {
        outHorizontal = fPrinterScaleH;
        outVertical = fPrinterScaleV;
    }

    // True for a context that sizes fonts for its device itself, so that
    // printing code leaves font sizes in points.
    virtual bool IsFontScaledByContext() const { return false; }
    // The native drawing context behind this one (the cairo context of the
    // cairo-backed contexts, null for the others), for code that draws
    // with the native library between these two calls; End takes back what
    // Begin gave.
    virtual void* BeginNativeContext() { return nullptr; }
    virtual void EndNativeContext(void* inNative) { (void)inNative; }

protected:
    enum class Shape { kRect, kOval, kRoundRect };
    enum class Setting {
        kFillColor,
        kLineColor,
        kLineWidth,
        // Patterns, line style and anti-aliasing.
        kFillPattern,
        kLinePattern,
        kLineDash,
        kLineCap,
        kLineJoin,
        kAntialiasing,
        kFillStdPattern,
        kBlendMode,
    };

    struct State {
        VColor fill;
        VColor line;
        double lineWidth = 1;
        VAffineTransform transform;
        std::optional<VRegion> clip;   // device space

        // Text
        VRefPtr<const VFont> font;   // null: the standard font 2
        VColor textColor;
        uint32_t textRenderingMode = kTextRenderingGrayscale;

        // Patterns, line style and anti-aliasing.
        VRefPtr<const VGraphicPattern> fillPattern;
        VRefPtr<const VGraphicPattern> linePattern;
        std::vector<double> dashes;   // empty: solid
        double dashOffset = 0;
        ELineCap lineCap = ELineCap::kButt;
        ELineJoin lineJoin = ELineJoin::kMiter;
        bool antialiasing = true;
        int32_t fillStdPattern = kFillStdPatternPlain;
        EBlendMode blendMode = EBlendMode::kNormal;
    };
    const State& GetState() const { return fState; }

    // Text hooks. A text drawing: the layout, where its top left goes, and
    // the origin as the caller gave it (the baseline's left end of a line,
    // the box of a text box, the top left of a layout); all in user space.
    enum class TextSetting { kFont, kTextColor, kTextRenderingMode };
    enum class TextKind { kLine, kBox, kLayout };
    struct TextDrawing {
        TextKind kind;
        const VTextLayout& layout;
        VPoint topLeft;
        VPoint origin;
        std::optional<VRect> box;   // the clip of a text box
        AlignStyle verticalAlignment = AL_LEFT;
    };
    virtual void DoTextSetting(TextSetting) {}
    virtual void DoDrawText(const TextDrawing&) {}

    // What a subclass does with each call, after the state has changed (the
    // state already holds the new value). Arguments are in user space.
    virtual void DoSave() {}
    virtual void DoRestore() {}
    virtual void DoClip(const VRegion& inUserRegion) = 0;
    virtual void DoSetting(Setting) {}
    virtual void DoTransformChanged() {}
    virtual void DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight) = 0;
    virtual void DoLine(const VPoint& inFrom, const VPoint& inTo) = 0;
    virtual void DoDrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest,
                               double inAlpha) = 0;

    // Paths (in user space), clips to paths, and the bracket of a use.
    // They do nothing unless a subclass draws them.
    virtual void DoPath(const VGraphicPath&, bool /*inFill*/, EFillRule) {}
    virtual void DoClipPath(const VGraphicPath&, EFillRule) {}
    virtual void DoBeginUse() {}
    virtual void DoEndUse() {}

    // For the contexts of printed pages.
    void SetPrinting(bool inPrinting, double inScaleH = 1, double inScaleV = 1);

private:
    void DrawShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight);

    State fState;
    std::vector<State> fSaved;

    // Use and printing.
    int32_t fUseCount = 0;
    bool fPrinting = false;
    double fPrinterScaleH = 1;
    double fPrinterScaleV = 1;
};

// Text: sets grayscale text antialiasing on the context (mode bit 3 set and
// bit 0 cleared), or takes it off (bit 3 cleared), and gives the mode back
// when it goes. The context is not retained: it must outlive this object.
// A null context does nothing.
class StTextGrayscaleAntialias_NoRetain {
public:
    StTextGrayscaleAntialias_NoRetain(VGraphicContext* inContext, bool inGrayscale);
    ~StTextGrayscaleAntialias_NoRetain();
    StTextGrayscaleAntialias_NoRetain(const StTextGrayscaleAntialias_NoRetain&) = delete;
    StTextGrayscaleAntialias_NoRetain& operator=(const StTextGrayscaleAntialias_NoRetain&) = delete;

private:
    VGraphicContext* fContext;
    uint32_t fSavedMode = 0;
};

}  // namespace ovak
