// The shapes of a project form in the editor: rectangles ("rectangle"),
// ovals ("oval") and lines ("line"). VJsonWidgetShape carries the stroke
// (colour, width, dash pattern) into the object's drawing settings;
// the rectangle and the oval add a fill, the rectangle a corner radius.
// A line keeps its rectangle as its two end points, (top, left) first and
// (bottom, right) second, so that it keeps its direction in memory while
// its JSON holds the normalised rectangle and "startPoint". Shapes draw
// through the run-time forms' shape routines.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/VJsonLayoutObject.h"

namespace ovak {

class VJsonWidgetShape : public VJsonLayoutObject {
public:
    enum : ObjectProperty { kProp_Stroke = 224, kProp_StrokeDashArray = 225, kProp_StrokeWidth = 226 };

    ~VJsonWidgetShape() override;

    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    bool GetFillMode(int16_t& outMode) const
    {
        outMode = const_cast<VJsonWidgetShape*>(this)->GetDrawingSpec().GetFillMode();
        return true;
    }

    // The dash helpers. A JSON array of numbers (each truncated toward
    // zero) or a text of integers separated by spaces is a dash pattern;
    // any other JSON value is an empty one (a plain line).
    static void BuildDashString(const VJSONValue& inValue, VString& outText);
    static void BuildDashPattern(const VJSONValue& inValue, std::vector<double>& outPattern);
    // An empty text gives the undefined value (the key goes), else an
    // array of the integers of its pieces.
    static void BuildDashArray(const VString& inText, VJSONValue& outValue);
    static void BuildDashArrayString(const std::vector<double>& inPattern, VString& outText);
    // The first of the drawing layer's patterns 1 to 10 equal to the
    // pattern; -1 when none is; 1 for an empty pattern.
    static int GetLineDashIndex(const std::vector<double>& inPattern);
    static int GetLineDashIndex(const VString& inText);

protected:
    VJsonWidgetShape(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    VJsonWidgetShape(VJSONLayoutDocument* inDocument, const VString& inType);

    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool IsPropertyListed(ObjectProperty inID) const override;

    // The pen size and hairline flag of "strokeWidth"; the line mode and
    // dash index of "strokeDashArray".
    void DeriveStrokeWidth();
    void DeriveDash();
    // The run-time shape record over a rectangle, with the drawing
    // settings, and the context set up.
    void SetUpShape(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY, Rect& outRect);
    void EndShape(VGraphicContext& ioContext);
    // Fill slots shared by the rectangle and the oval.
    bool GetFillProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    bool SetFillProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRelayout);

    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_sLONG fStrokeWidth;
    VJSONLayoutProp_VJSONValue fStrokeDashArray;
    VJSONLayoutProp_ScriptFlags fEvents;   // never bound: shapes have no events
};

class VJsonWidgetRect : public VJsonWidgetShape {
public:
    static constexpr int kObjectKind = 1;
    enum : ObjectProperty { kProp_BorderRadius = 218, kProp_Fill = 222 };

    VJsonWidgetRect(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetRect(VJSONLayoutDocument* inDocument);

    int GetObjectKind() const override { return kObjectKind; }
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_sLONG fBorderRadius;
};

class VJsonWidgetOval : public VJsonWidgetShape {
public:
    static constexpr int kObjectKind = 3;
    enum : ObjectProperty { kProp_Fill = 222 };

    VJsonWidgetOval(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetOval(VJSONLayoutDocument* inDocument);

    int GetObjectKind() const override { return kObjectKind; }
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp_VString fFill;
};

class VJsonWidgetLine : public VJsonWidgetShape {
public:
    static constexpr int kObjectKind = 4;

    VJsonWidgetLine(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetLine(VJSONLayoutDocument* inDocument);

    int GetObjectKind() const override { return kObjectKind; }
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // The normalised rectangle of the two end points into the geometry
    // keys, and "startPoint" by the direction; the ends stay as they are.
    void UpdateJsonObject() override;
    // Whether a point (form coordinates) lies on the line, within its pen
    // width and 3 pixels.
    bool PtInObject(Point inPoint) const;
    // The knob under a point (view coordinates): 1 the first end, 4 the
    // second, 0 none (and without an editor).
    int PtInPoignee(const ILayoutEditor* inEditor, Point inPoint) const;
    // Shown: only the knobs at the two end points (the top and bottom ones
    // of a vertical line, the left and right ones of a horizontal line).
    // Hidden: the editor redraws the line and its knobs; the selection
    // mark stays.
    void DrawSelection(VGraphicContext& ioContext, ILayoutEditor* inEditor, bool inShow) override;
    // The rectangle of a line drawn from the first point to the second,
    // not normalised.
    static void Pt2Rect(Point inFirst, Point inSecond, Rect& outRect);
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inFlag) override;
    // Whether the line runs from the bottom-left corner to the top-right.
    bool IsRising() const;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    static Rect Normalised(const Rect& inRect);

    VJSONLayoutProp_VString fStartPoint;
};

}   // namespace ovak
