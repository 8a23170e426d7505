// The layout of a styled document over the text engine (pango): each body
// paragraph and each table row laid out at the page's content width, then
// cut into pages (a paragraph between its lines, a row whole, a section
// start on a new page) under the header and above the footer of each page,
// whose page-number expressions show the page's number and the count. It
// gives the page count, the paged height and the page of a position, and
// draws a page, or the whole flow without pages, into a graphic context or
// a print job (PDF). Laid out again only when the document's change stamp
// or a setting changed.
// Thread rule: the task that owns the document; the text engine is shared
// and locks itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/text/VDocText.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VGraphicContext;
class VPictureData;
struct VDocParagraphBox;
struct VDocRunShadow;
class VJSONObject;
class VPrintJob;
class VTextLayout;

enum eLayoutPageMode : int32_t {
    kLayoutPageMode_Draft = 0,      // one flow without pages, headers or footers
    kLayoutPageMode_Page = 1,       // pages with their headers and footers
    kLayoutPageMode_Embedded = 2,   // as draft, inside a form
};

class VDocTextLayout : public VObject, public IRefCountable {
public:
    // Keeps a count on the document.
    explicit VDocTextLayout(VDocText* inDoc);
    ~VDocTextLayout() override;
    VDocTextLayout(const VDocTextLayout&) = delete;
    VDocTextLayout& operator=(const VDocTextLayout&) = delete;

    VDocText* GetDocument() const { return fDoc.Get(); }

    eLayoutPageMode GetLayoutPageMode() const { return fPageMode; }
    void SetLayoutPageMode(eLayoutPageMode inMode);
    // The page in points: the document's page size, else A4 portrait, with
    // margins of 2 cm by default (a size set here holds over the
    // document's); the content is what the margins leave.
    void SetPageSize(double inWidth, double inHeight);
    void SetPageMargins(double inLeft, double inTop, double inRight, double inBottom);
    double GetPageWidth() const;
    double GetPageHeight() const;
    VRect GetContentRect() const;
    // Page orientation: a section that states none (VDocText's section
    // orientation) takes the layout's; a landscape page is the page size
    // turned a quarter. 1 landscape, 0 portrait.
    void SetDefaultLandscape(bool inLandscape);
    int32_t GetPageOrientation(int32_t inSection) const;
    // The size of a page (1-based) in points, after its section's
    // orientation.
    void GetPageSize(int32_t inPage, double& outWidth, double& outHeight);
    // Whether a page shows a picture anchored to the page: by its section
    // and its page or kind of page (see kDOC_PROP_ANCHOR_PAGE).
    bool PictureShowsOnPage(const VDocNode& inImage, int32_t inPage) const;
    // The colour under the text (white by default).
    void SetBackgroundColor(const VColor& inColor);
    const VColor& GetBackgroundColor() const { return fBackground; }
    // What the pages are filled with: the document's background colour
    // when it states one, else the layout's.
    VColor PageBackground() const;
    // Computes the expressions other than the page number and count (none:
    // they show the text they hold).
    void SetEvaluator(VRefEvaluator inEvaluator);
    // What the pages show (all of it by default): hidden headers and
    // footers take no room, hidden backgrounds leave the page and the
    // paragraphs' boxes unfilled (white paper), and expressions that are not
    // computed show the values they hold, the page numbers of headers and
    // footers included.
    void SetShowHeaders(bool inShow);
    void SetShowFooters(bool inShow);
    void SetShowBackgrounds(bool inShow);
    void SetComputeExpressions(bool inCompute);
    bool GetShowHeaders() const { return fShowHeaders; }
    bool GetShowFooters() const { return fShowFooters; }
    bool GetShowBackgrounds() const { return fShowBackgrounds; }
    bool GetComputeExpressions() const { return fComputeExpressions; }

    // Pages (1 in draft and embedded modes).
    int32_t GetPageCount();
    // All pages one under the other; the height of the flow without pages.
    double GetPagedHeight();
    // The page (1-based) where a body position is shown.
    int32_t GetPageIndexAt(int32_t inPos);
    void GetPageRangeFromCharRange(int32_t inStart, int32_t inEnd, int32_t& outFirst, int32_t& outLast);
    // Where a body position is laid out: its section, its page (1-based),
    // its column (1: pages have one), its line on the page (1-based,
    // counting the page's body lines from the top, a table row one line)
    // and its place in that line (1-based).
    struct sCharPosition {
        int32_t fSection = 1;
        int32_t fPage = 1;
        int32_t fColumn = 1;
        int32_t fLine = 1;
        int32_t fPosition = 1;
    };
    sCharPosition GetPositionFromCharPos(int32_t inPos);
    // The rectangle that the body range [inStart, inEnd) covers on a page,
    // in points from the page's top left (72 dots an inch): the lines it
    // meets there, united; a table row whole. An empty range gives its
    // caret (width 0); a range that shows nothing on the page, an empty
    // rectangle.
    VRect GetRangeRectOnPage(int32_t inStart, int32_t inEnd, int32_t inPage);
    // The same range line by line, as a selection shows it: on its first
    // line from its start, on its last up to its end, the lines between
    // whole; a table row whole. An empty range gives its caret alone.
    std::vector<VRect> GetRangeLineRectsOnPage(int32_t inStart, int32_t inEnd, int32_t inPage);
    // The height the range takes laid out on an endless page (the flow
    // without page breaks), from the top of its first line to the bottom
    // of its last.
    double GetRangeFlowHeight(int32_t inStart, int32_t inEnd);

    // Where a range of a header or footer of the document lies: on the
    // first page that shows that header or footer (0 when none does), its
    // start's line and place in the line (1-based) and the rectangle the
    // range covers there, in points from the page's top left.
    struct sPageFlowPosition {
        int32_t fPage = 0;
        int32_t fLine = 1;
        int32_t fPosition = 1;
        VRect fRect;
    };
    sPageFlowPosition GetPageFlowPosition(const VDocContainer* inFlow, int32_t inStart, int32_t inEnd);

    // Where a picture anchored to the page lies: the first page that shows
    // it and its rectangle there in points from the page's top left (its
    // left and top, or its alignment in its box moved by them; its stated
    // width and height, else its own size);
    // page 0 for a picture not anchored to the page, one that has no size,
    // one of a page past the last, or a layout without pages. The pages
    // draw such pictures behind their text, in their stacking order.
    int32_t GetFixedNodeRect(const VString& inID, VRect& outRect);

    // The section of a page and the kind of page it is in it (first, left,
    // right, or all when the section has no such subsection).
    int32_t GetPageSection(int32_t inPage, ePageSection& outKind);
    // The plain text a page shows of its header and of its footer, with the
    // page's numbers.
    VString GetHeaderText(int32_t inPage);
    VString GetFooterText(int32_t inPage);

    // Draws a page (its background, header, body part and footer) with its
    // top left corner at inTopLeft.
    void DrawPage(VGraphicContext& inContext, int32_t inPage, const VPoint& inTopLeft);
    // Draws the flow without pages from its top, at the content width.
    void DrawFlow(VGraphicContext& inContext, const VPoint& inTopLeft);
    // The body position under a point of the flow DrawFlow draws (from its
    // top left), -1 below the last line.
    int32_t GetFlowPositionAt(const VPoint& inPoint);
    // The body position under a point of a page (points from the page's top
    // left; 1-based page): the body line nearest the point, the character
    // nearest it in the line. -1 for a page that is not there.
    int32_t GetPositionAtPagePoint(int32_t inPage, const VPoint& inPoint);
    // Prints the pages inFirst to inLast (clamped; inLast < 0: the last)
    // into a job, one job page each, the page drawn at the job's page
    // origin. False with the job's error when the job fails.
    [[nodiscard]] bool Print(VPrintJob& inJob, int32_t inFirst = 1, int32_t inLast = -1);

    // The metrics of the pages, a JSON object of our own:
    //   {"format": "8z-page-metrics", "version": 1, "pageMode": <mode>,
    //    "pages": [{"page": n, "section": s, "subsection": k (an
    //      ePageSection), "orientation": 0 portrait or 1 landscape,
    //      "width": w, "height": h (points, to 1/100), "lines": l (the body
    //      lines the page shows, a table row counting one)}, ...]}
    // (count 1, the caller's). Two metrics are equal when their texts are.
    [[nodiscard]] VJSONObject* CreateJSONObjectFromLayoutMetrics();
    static bool CompareJSONObjectLayoutMetrics(const VJSONObject* inFirst, const VJSONObject* inSecond);

    // The page whose header, footer or body is being laid out or drawn, and
    // the page count as far as it is known: what the document variables
    // read, without laying out again.
    int32_t GetCurrentPageNumber() const { return fCurrentPage; }
    int32_t GetCurrentPageCount() const { return fPageCount; }

    // How many times the document was laid out (the cache at work).
    uint32_t GetLayoutCount() const { return fLayoutCount; }

private:
    struct Block;
    struct Slice;
    void Update();
    void LayOutBlocks();
    // A body paragraph as a block: its text inside its box, its list
    // marker (ioListNumber: the next item's number, 0 out of a list).
    void LayOutParagraph(Block& ioBlock, const VDocParagraph& inPara, double inWidth, int32_t& ioListNumber);
    // A paragraph's background and borders, the block's top left at
    // inTopLeft.
    static void DrawParagraphBox(VGraphicContext& inContext, const Block& inBlock, const VPoint& inTopLeft,
                                 double inWidth, bool inBackgrounds);
    static void DrawBackgroundPicture(VGraphicContext& inContext, const VPictureData& inPicture,
                                      const VDocParagraphBox& inBox, const VRect& inArea);
    void Paginate();
    // The pictures anchored to a page that draw in front of the text
    // (inFront) or behind it, drawn with the page's top left at inTopLeft.
    void DrawPagePictures(VGraphicContext& inContext, int32_t inPage, const VPoint& inTopLeft, bool inFront);
    // The rectangle of a picture anchored to the page, with the picture
    // decoded when asked (empty: no size).
    VRect PagePictureRect(const VDocNode& inImage, int32_t inPage, VRefPtr<VPictureData>* outPicture);
    // The header or footer of a page, laid out with its numbers (null when
    // the page has none), with its runs' shadows in outShadows.
    std::unique_ptr<VTextLayout> LayOutPageFlow(int32_t inPage, bool inHeader,
                                                std::vector<VDocRunShadow>* outShadows = nullptr);
    VDocContainer* RetainPageFlow(int32_t inPage, bool inHeader);
    void DrawSlices(VGraphicContext& inContext, int32_t inPage, const VPoint& inOrigin);
    // The first slice of each block and of each page (one more entry: the
    // end), so that a position finds its slices without a walk over all.
    void IndexSlices();
    size_t PageSliceBegin(int32_t inPage) const;
    size_t PageSliceEnd(int32_t inPage) const;
    // The block that holds a body position (the last one past the end).
    size_t BlockIndexAt(int32_t inPos) const;
    // The rectangle of [inStart, inEnd) within a block, from its top left.
    VRect BlockRangeRect(const Block& inBlock, int32_t inStart, int32_t inEnd) const;
    // Where a page's body starts on the page.
    VPoint BodyOrigin(int32_t inPage);
    // The page size and content rectangle of a section's pages.
    void GetSectionPageSize(int32_t inSection, double& outWidth, double& outHeight) const;
    VRect GetSectionContentRect(int32_t inSection) const;
    // A section's columns in page mode (those of all sections, then its
    // own): their number (1 to 20), the gap between them, each one's width,
    // and the rule drawn in the gap (a border style, a colour, a width).
    struct Columns {
        int32_t fCount = 1;
        double fGap = 0;
        double fWidth = 1;
        int32_t fRuleStyle = 0;
        uint32_t fRuleColor = 0xFF000000;
        double fRuleWidth = 1;
    };
    Columns GetSectionColumns(int32_t inSection) const;

    VRefPtr<VDocText> fDoc;
    eLayoutPageMode fPageMode = kLayoutPageMode_Page;
    double fPageWidth = 595.276;
    double fPageHeight = 841.89;
    double fMargins[4] = {56.69, 56.69, 56.69, 56.69};   // left, top, right, bottom
    bool fDefaultLandscape = false;
    bool fPageSizeSet = false;
    VColor fBackground = VColor(255, 255, 255);
    VRefEvaluator fEvaluator;
    bool fShowHeaders = true;
    bool fShowFooters = true;
    bool fShowBackgrounds = true;
    bool fComputeExpressions = true;

    bool fValid = false;
    uint32_t fStamp = 0;
    uint32_t fLayoutCount = 0;
    std::vector<std::unique_ptr<Block>> fBlocks;
    std::vector<Slice> fSlices;
    std::vector<double> fHeaderHeights;   // per page
    std::vector<double> fFooterHeights;
    std::vector<int32_t> fPageSections;   // the section of each page
    std::vector<bool> fPageStartsSection;
    std::vector<VPoint> fBodyOrigins;   // where each page's body starts on it
    std::vector<int32_t> fPageColumns;   // how many columns each page's body fills
    std::vector<size_t> fBlockFirstSlice;
    std::vector<size_t> fPageFirstSlice;
    int32_t fPageCount = 1;
    int32_t fCurrentPage = 1;
    double fFlowHeight = 0;
};

}   // namespace ovak
