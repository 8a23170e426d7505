// The pieces of the paper outputs: the print session over the print
// manager's job (the page and paper rectangles at 72 dots per inch, the
// margins, the graphic context of the open page), the buffer of one cell of
// the row being built, the frames each column keeps open down a page, and
// the drawing of a cell border's edges.
// Thread rule: made and used by the language process that prints the
// report, for one run.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"
#include "quickreport/detail/VQRFontInfo.h"
#include "quickreport/detail/VQROutputSettings.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VPrintSettings;
}

class CReportPrintSession {
public:
    // Closes what the process left open outside a printing job, takes the
    // printer and reads the paper of inSettings (null: the current ones).
    explicit CReportPrintSession(const ovak::VPrintSettings* inSettings = nullptr);
    virtual ~CReportPrintSession();
    CReportPrintSession(const CReportPrintSession&) = delete;
    CReportPrintSession& operator=(const CReportPrintSession&) = delete;

    // Opens the first page under the job title; false when the interrupt
    // flag is set or the print manager reports an error.
    virtual bool BeginPrinting(const ovak::VString& inTitle, const ovak::VPrintSettings* inSettings);
    virtual void EndPrinting();
    virtual void GetScaledPaperMargins(int32_t& outLeft, int32_t& outTop, int32_t& outRight, int32_t& outBottom) const;
    virtual void GetScaledPaperPrintSize(int32_t& outWidth, int32_t& outHeight) const;
    virtual void GetScaledPaperSize(int32_t& outWidth, int32_t& outHeight) const;
    virtual bool NextPage();
    // The page set-up and print dialogs; true when the user accepted (the
    // paper then read again).
    virtual bool RunPaperDialog(ovak::VPrintSettings* ioSettings, void* inWindow);
    virtual bool RunJobDialog(ovak::VPrintSettings* ioSettings, void* inWindow);

    void ComputePaperSettings(const ovak::VPrintSettings* inSettings);
    const ovak::VRect& GetPageRect() const { return fPageRect; }
    const ovak::VRect& GetPaperRect() const { return fPaperRect; }
    bool IsPrinting() const { return fPrinting; }
    // The graphic context of the open page (null between pages).
    ovak::VGraphicContext* GetGraphicContext() const { return fContext.Get(); }

protected:
    // Takes and releases the open page's context (a derived session may
    // draw elsewhere).
    void _TakeContext(ovak::VRefPtr<ovak::VGraphicContext> inContext);
    void _DropContext();

    ovak::VRect fPageRect;
    ovak::VRect fPaperRect;
    bool fPrinting = false;
    ovak::VRefPtr<ovak::VGraphicContext> fContext;
    double fMarginLeft = 0;
    double fMarginRight = 0;
    double fMarginTop = 0;
    double fMarginBottom = 0;
};

// One cell of the row being built, with a copy of its border.
class VQRCellBuffer {
public:
    // Takes over the values.
    VQRCellBuffer(VQRValueList&& inValues, VQRDocument_Column* inColumn, int16_t inKind, bool inHideRepeated,
                  const VQRBorder& inBorder);
    // Clones the values.
    VQRCellBuffer(const VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inKind, bool inHideRepeated,
                  const VQRBorder& inBorder);

    VQRValueList values;
    VQRDocument_Column* column;
    int16_t kind;
    int32_t left;
    int32_t width;
    bool hideRepeated;
    VQRBorder border;
};

// The open frames of the page: one per column that printed rows since the
// last change of row kind, closed (their bottom line drawn) at the next
// change or at the end of the page.
class RectArray {
public:
    struct Entry {
        int16_t top = 0, left = 0, bottom = 0, right = 0;
        VQRBorder border;
    };
    void Add(const ovak::VRect& inRect, const VQRBorder& inBorder);
    // Out of range: nothing.
    void SetElem(int32_t inIndex, const ovak::VRect& inRect, const VQRBorder& inBorder);
    ovak::VRect GetFrameRect(int32_t inIndex) const;
    int32_t Count() const { return int32_t(fEntries.size()); }
    const Entry& Get(int32_t inIndex) const { return fEntries[size_t(inIndex)]; }
    void Clear() { fEntries.clear(); }

private:
    std::vector<Entry> fEntries;
};

// Lines of one colour and width drawn one after the other, stroked as one
// path: a printed row draws a few lines per cell, and each stroke costs
// its own operation in the printed file. The order of the lines is kept.
class QRLineBatch {
public:
    void Add(ovak::VGraphicContext& ioContext, const ovak::VPoint& inFrom, const ovak::VPoint& inTo,
             const ovak::VColor& inColor, double inWidth);
    void Flush(ovak::VGraphicContext& ioContext);

private:
    ovak::VGraphicPath fPath;
    ovak::VColor fColor;
    double fWidth = 0;
    bool fPending = false;
};

// Draws one edge of a border on a rectangle (0 left, 1 and 2 right, 3 top,
// 4 and 5 bottom), half its thickness outside the rectangle so that a
// cell's left and top lines fall on its neighbours' right and bottom
// lines. Styles 0 and 255 draw nothing. With a batch the line joins it.
void QRDrawBorderEdge(ovak::VGraphicContext& ioContext, const VQRBorder& inBorder, int32_t inEdge,
                      const ovak::VRect& inRect, QRLineBatch* ioBatch = nullptr);
