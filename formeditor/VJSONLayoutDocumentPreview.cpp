// The form document's previews: a page's objects drawn into a context
// (with page 0 and the inherited forms beneath), and into a PNG picture the
// size of what is drawn, at the main screen's scale factor.
#include <cmath>
#include <cstring>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VDisplay.h"

namespace ovak {

namespace {

// Works bit by bit without a table, which suffices here: its one caller passes the 13 bytes of a
// chunk's type and data. Starting from all ones and inverting the result is part of the checksum
// PNG prescribes.
uint32_t preview_CRC32(const uint8_t* inBytes, size_t inLength)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < inLength; ++i) {
        crc ^= inBytes[i];
        // When the low bit is 1, 0 - 1 wraps to a mask of all ones and the polynomial is mixed in;
        // when it is 0 the mask is 0 and only the shift remains.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers with the highest byte first, so 9 is appended as 0, 0, 0, 9 whatever the
// byte order of the machine.
void preview_PutBE32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(uint8_t(inValue >> shift));
}

// Gives a PNG the physical resolution of its scale factor (a "pHYs" chunk
// after the header), so that readers take its size in points: 72 dots per
// inch times the factor.
void preview_SetResolution(std::vector<uint8_t>& ioPNG, double inScale)
{
    // The signature (8) and the header chunk (4 + 4 + 13 + 4).
    constexpr size_t kAfterHeader = 8 + 25;
    // The chunk type sits at offset 12, after the signature and the 4-byte length. Testing the
    // size first keeps the comparison inside the buffer; bytes that do not fit this layout are
    // left unchanged.
    if (ioPNG.size() < kAfterHeader || std::memcmp(ioPNG.data() + 12, "IHDR", 4) != 0)
        return;
    // An inch is 0.0254 metre: a factor of 2 gives 144 / 0.0254 = 5669.29, stored as 5669.
    const auto perMeter = uint32_t(std::lround(72.0 * inScale / 0.0254));
    std::vector<uint8_t> chunk;
    // The length counts the data alone, 4 + 4 + 1 bytes, and not the type or the checksum.
    preview_PutBE32(chunk, 9);
    for (char c : {'p', 'H', 'Y', 's'})
        chunk.push_back(uint8_t(c));
    preview_PutBE32(chunk, perMeter);
    preview_PutBE32(chunk, perMeter);
    chunk.push_back(1);   // the unit is the metre
    // The checksum covers type and data but not the length, hence the skipped first 4 bytes. It
    // has to come last, once the data is complete.
    preview_PutBE32(chunk, preview_CRC32(chunk.data() + 4, chunk.size() - 4));
    ioPNG.insert(ioPNG.begin() + std::ptrdiff_t(kAfterHeader), chunk.begin(), chunk.end());
}

}   // namespace

// A negative page means the current one, and page numbers run from 0 to the page count inclusive.
// With inSelectedOnly the objects come from the current page whatever inPage says. inH and inV are
// handed on to each object as its drawing offset.
void VJSONLayoutDocument::DrawPreview(VGraphicContext& ioContext, bool inSelectedOnly, int inPage, bool inWithBaseForm,
                                      bool inEraseBackground, const Rect& inRect, short inH, short inV,
                                      const VColor* inColor)
{
    if (!fPages)
        return;
    if (inPage < 0)
        inPage = fCurrentPage;
    if (inPage > fPages->GetCount())
        return;
    // The returns for a missing page list or page come before this, so each save meets its restore
    // at the end.
    ioContext.SaveContext();
    const VRect area{double(inRect.left), double(inRect.top), double(inRect.right - inRect.left),
                     double(inRect.bottom - inRect.top)};
    // A given colour fills the area even when inEraseBackground is false; without one the fill is
    // white.
    if (inColor != nullptr || inEraseBackground) {
        ioContext.SetFillColor(inColor != nullptr ? *inColor : VColor(255, 255, 255));
        ioContext.FillRect(area);
    }
    // Drawn before the form's own objects, since what is drawn later covers it.
    if (inWithBaseForm)
        DrawBaseForm(ioContext, inRect, inH, inV);
    ::LayoutObject* first =
        inSelectedOnly || inPage == fCurrentPage ? GetFirstOfPage(fCurrentPage) : fPages->GetFirst(inPage);
    // Page 0 goes in first so that it lies beneath the page. It is left out for a selection, and
    // for page 0 itself, which would otherwise be drawn twice.
    std::vector<::LayoutObject*> chains;
    if (inWithBaseForm && !inSelectedOnly && inPage != 0)
        chains.push_back(fPages->GetFirst(0));
    chains.push_back(first);
    for (::LayoutObject* chain : chains) {
        VJsonLayoutObjectIterator it(chain, inSelectedOnly && chain == first, true, false);
        for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
                json->DrawObject(ioContext, nullptr, inH, inV);
    }
    (void)ioContext.RestoreContext();
}

void VJSONLayoutDocument::_DrawBaseFormPreview(VGraphicContext& ioContext, bool inSelectedOnly, bool inWithBaseForm,
                                               bool inEraseBackground, const Rect& inRect, short inH, short inV,
                                               const VColor* inColor)
{
    // DrawPreview picks its objects by comparing the page with fCurrentPage, so the inherited form
    // is put on page 1 for the drawing and then gets its own page back.
    const int current = fCurrentPage;
    fCurrentPage = 1;
    DrawPreview(ioContext, inSelectedOnly, 1, inWithBaseForm, inEraseBackground, inRect, inH, inV, inColor);
    fCurrentPage = current;
}

// Recursive through _DrawBaseFormPreview and DrawPreview, which calls this method on the inherited
// document in turn: the deepest form is drawn first and each heir over it.
void VJSONLayoutDocument::DrawBaseForm(VGraphicContext& ioContext, const Rect& inRect, short inH, short inV)
{
    // The chain of inherited forms ends where a form would be loaded again
    // beneath itself (xLoadBaseForm).
    xLoadBaseForm();
    if (!fBaseForm)
        return;
    // An inherited document without a view borrows the nearest one found from this document up
    // through its parents. It is taken back after drawing, so that the inherited form does not
    // hold a view that belongs to another document.
    VView* lent = nullptr;
    if (fBaseForm->GetDocumentView() == nullptr) {
        for (const VJSONLayoutDocument* document = this; document != nullptr && lent == nullptr;
             document = document->fParentDocument)
            lent = document->GetDocumentView();
        fBaseForm->SetDocumentView(lent);
    }
    // The inherited form is drawn whole and without a background of its own, which would paint
    // over what the caller has already filled.
    fBaseForm->_DrawBaseFormPreview(ioContext, false, true, false, inRect, inH, inV, nullptr);
    if (lent != nullptr)
        fBaseForm->SetDocumentView(nullptr);
}

// The picture is cleared first, so a false result leaves it empty unless setting its bytes is what
// failed. The two sizes are written only on success.
bool VJSONLayoutDocument::BuildPreview(bool inSelectedOnly, int inPage, bool inWithBaseForm, bool inEraseBackground,
                                       const VColor* inColor, short inInset, VPicture& outPicture,
                                       double* outPointWidth, double* outPointHeight)
{
    outPicture.Clear();
    Rect bounds{0, 0, 0, 0};
    GetPreviewBounds(inSelectedOnly, inPage, inWithBaseForm, &bounds);
    if (bounds.right - bounds.left > kPreviewMaxWidth)
        bounds.right = int16_t(bounds.left + kPreviewMaxWidth);
    Rect area{0, 0, 0, 0};
    short h = 0, v = 0;
    if (inSelectedOnly) {
        // The selection is moved to the origin and a positive inset trims each side: from 100 to
        // 300 with an inset of 4, left is 104, h is -104 and the width 192.
        int left = bounds.left + inInset, top = bounds.top + inInset;
        int right = bounds.right - inInset, bottom = bounds.bottom - inInset;
        // An inset larger than half the selection would turn the rectangle inside out; it becomes
        // empty instead and the size test below returns false.
        if (right < left || bottom < top)
            right = left = bottom = top = 0;
        h = short(-left);
        v = short(-top);
        area.right = int16_t(right - left);
        area.bottom = int16_t(bottom - top);
    } else {
        // A whole page keeps its origin at 0, so the space left of and above the objects is part
        // of the picture. The inset plays no part here.
        area.right = bounds.right;
        area.bottom = bounds.bottom;
    }
    if (area.right <= 0 || area.bottom <= 0)
        return false;
    const double scale = VDisplay::GetMain().GetScaleFactor();
    // Rounded up so that a partial pixel at the edge is kept: 101 points at a factor of 1.5 need
    // 151.5 pixels and get 152.
    VImageGraphicContext context(int32_t(std::ceil(area.right * scale)), int32_t(std::ceil(area.bottom * scale)));
    if (!context.IsValid())
        return false;
    // Must precede the drawing: area, h and v are in points, while the context was sized in
    // pixels.
    context.Scale(scale, scale);
    DrawPreview(context, inSelectedOnly, inPage, inWithBaseForm, inEraseBackground, area, h, v, inColor);
    std::vector<uint8_t> png;
    if (!context.GetPNGBytes(png))
        return false;
    if (scale > 1)
        preview_SetResolution(png, scale);
    if (outPicture.FromPtr(png.data(), png.size(), VString("image/png")) != VE_OK)
        return false;
    // These are points and not pixels, the same at any scale factor.
    if (outPointWidth != nullptr)
        *outPointWidth = area.right;
    if (outPointHeight != nullptr)
        *outPointHeight = area.bottom;
    return true;
}

bool VJSONLayoutDocument::BuildFormPreview(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID,
                                           bool inEraseBackground, VPicture& outPicture)
{
    outPicture.Clear();
    if (inFormID == 0 || inDatabase == nullptr)
        return false;
    // The form as it shows: its style sheets applied, its inherited forms
    // beneath its first page.
    VJSONLayoutDocument document(inTable, inFormID, inDatabase);
    // A form that cannot be read makes the preview fail through the return value, without an alert
    // for its parsing errors.
    document.SetShowAlertOnParsingError(false);
    if (!document.ReadLayout(0, true))
        return false;
    return document.BuildPreview(false, 1, true, inEraseBackground, nullptr, 0, outPicture);
}

bool VJSONLayoutDocument::BuildFormPreview(V8ZDatabase* inDatabase, const VFilePath& inFile, bool inEraseBackground,
                                           VPicture& outPicture)
{
    outPicture.Clear();
    VString extension;
    inFile.GetExtension(extension);
    // Checked before a document is built, so a folder, a missing file or another extension ends
    // here with an empty picture.
    if (!inFile.IsFile() || !extension.EqualToString(VString("json"), false))
        return false;
    VJSONLayoutDocument document(inDatabase, inFile);
    document.SetShowAlertOnParsingError(false);
    if (!document.ReadLayout(0, false))
        return false;
    return document.BuildPreview(false, 1, true, inEraseBackground, nullptr, 0, outPicture);
}

}   // namespace ovak
