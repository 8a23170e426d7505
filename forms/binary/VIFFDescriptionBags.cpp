/*
 * Moves value bags in and out of counted chunks, and turns their keys into drawing and font
 * settings and back. Both readers take their bytes from dbag_ReadCounted, so they share one set of
 * limits and result codes; the bag writer serialises to memory first and leaves the chunk itself
 * to WriteDescriptionBytes. The conversions meet only through key names and defaults, so a key or
 * default changed on one side has to change on the other. An unreadable bag is not an error here:
 * the caller gets success and no description.
 */
#include "forms/binary/VIFFDescriptionBags.h"

#include <memory>
#include <new>
#include <vector>

#include "forms/model/V8ZColor.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/mac/IFFChunks.h"

namespace ovak::binaryform {

namespace {

// The counted bytes of a description: nothing when the count is 0 or
// less; refused when it claims more than the chunk holds or the maximum.
int32_t dbag_ReadCounted(_GroupContext* ioContext, std::vector<uint8_t>& outBytes, int32_t inMaximum)
{
    outBytes.clear();
    int32_t count = 0;
    // The count comes through the chunk layer's integer read, and the function leaves with success
    // and an empty vector when it is 0 or negative. Callers therefore have to test for empty bytes
    // as well as for an error.
    int32_t err = IFF_ReadInt32(ioContext, count);
    if (err != kIFFOkay || count <= 0)
        return err;
    // Both limits are tested before the resize, so a damaged count never drives an allocation.
    // With the default maximum of 1048576, a count of 2000000 gives kIFFShortChunk when 100 bytes
    // remain, and kIFFBadForm when 3000000 remain.
    if (count > ioContext->Remaining())
        return kIFFShortChunk;
    if (count > inMaximum)
        return kIFFBadForm;
    // A failed allocation throws from resize; it is turned into a result code here, since callers
    // only look at codes.
    try {
        outBytes.resize(size_t(count));
    } catch (...) {
        return -36;
    }
    return IFFReadBytes(ioContext, outBytes.data(), count);
}

}   // namespace

int32_t ReadDescriptionBag(_GroupContext* ioContext, VRefPtr<VValueBag>& outBag, int32_t inMaximum)
{
    // Cleared first, so that every early return leaves the caller with null rather than an earlier
    // bag.
    outBag = nullptr;
    std::vector<uint8_t> bytes;
    const int32_t err = dbag_ReadCounted(ioContext, bytes, inMaximum);
    if (err != kIFFOkay || bytes.empty())
        return err;
    VRefPtr<VValueBag> bag = AdoptRef(new (std::nothrow) VValueBag());
    if (!bag)
        return -36;
    VConstPtrStream stream(bytes.data(), VSize(bytes.size()));
    // The bag's numbers and code units are in the writer's byte order.
    stream.SetNeedSwap(ioContext->swapped);
    // The swap setting above has to be in place before the bag is read. The bag is handed out only
    // when both steps succeed, so a half-filled one is dropped with the local reference.
    const bool read = stream.OpenReading() == VE_OK && bag->ReadFromStream(&stream) == VE_OK;
    (void)stream.CloseReading();
    if (read)
        outBag = bag;
    else
        VErrorContext::Current().Clear();
    // Success even when the bag did not read: the error context was cleared above, and a null
    // outBag is the only sign left to the caller.
    return kIFFOkay;
}

int32_t WriteDescriptionBag(_GroupContext* ioContext, int32_t inTag, const VValueBag& inBag)
{
    // The bag is written to memory before any chunk is opened, because the count has to precede
    // the bytes. A bag that fails to serialise thus leaves nothing in the form.
    VPtrStream stream;
    const bool written = stream.OpenWriting() == VE_OK && inBag.WriteToStream(&stream) == VE_OK;
    (void)stream.CloseWriting();
    if (!written) {
        VErrorContext::Current().Clear();
        return -36;
    }
    return WriteDescriptionBytes(ioContext, inTag, stream.GetDataPtr(), int32_t(stream.GetDataSize()));
}

int32_t WriteDescriptionBytes(_GroupContext* ioContext, int32_t inTag, const void* inBytes, int32_t inCount)
{
    // The chunk is opened without a known size and closed by PutCkEnd, which runs only if every
    // write before it succeeded. With an inCount of 0 the chunk holds just the four count bytes,
    // which the readers take as no description.
    int32_t err = PutCkHdr(ioContext, inTag, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &inCount, sizeof inCount);
    if (err == kIFFOkay && inCount > 0)
        err = IFFWriteBytes(ioContext, inBytes, inCount);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t ReadDescription(_GroupContext* ioContext, std::vector<uint8_t>& outBytes,
                        VBagStreamDescriptionReader& outReader, bool& outParsed, int32_t inMaximum)
{
    outParsed = false;
    // Two cases end with success and outParsed false: no bytes at all, and bytes that do not
    // parse. Only outBytes tells them apart. After an error outBytes may hold a partly read buffer
    // and is not to be used.
    const int32_t err = dbag_ReadCounted(ioContext, outBytes, inMaximum);
    if (err != kIFFOkay || outBytes.empty())
        return err;
    // The bag's numbers and code units are in the writer's byte order.
    outParsed = outReader.Parse(outBytes.data(), outBytes.size(), ioContext->swapped);
    return kIFFOkay;
}

namespace {

int16_t dbag_Word(const VValueBag& inBag, const char* inKey, int16_t inDefault)
{
    // The default is loaded beforehand and the lookup's result ignored, so a missing key simply
    // leaves it in place.
    int32_t value = inDefault;
    (void)inBag.GetLong(VValueBag::StKey(inKey), value);
    return int16_t(value);
}

void dbag_Color(const VValueBag& inBag, const char* inKey, V8ZColor& ioColor, const V8ZColor& inDefault)
{
    const VValueBag* child = inBag.GetUniqueElement(VValueBag::StKey(inKey));
    ioColor = inDefault;
    // The default is put back after a failed load, since the load may already have changed part of
    // the colour.
    if (child != nullptr && ioColor.LoadFromBag(*child) != VE_OK)
        ioColor = inDefault;
}

}   // namespace

void DrawingSpecFromBag(const VValueBag& inBag, VLayoutObjectDrawingSpec& outSpec)
{
    // Starts from a fresh specification, so no setting of an earlier description survives in
    // outSpec.
    outSpec = VLayoutObjectDrawingSpec();
    int32_t radius = 5;
    (void)inBag.GetLong(VValueBag::StKey("corner_radius"), radius);
    outSpec.SetCornerRadius(int16_t(radius));
    outSpec.SetLineWidth(dbag_Word(inBag, "line_width", 1));
    bool hairline = false;
    (void)inBag.GetBool(VValueBag::StKey("line_hairlined"), hairline);
    outSpec.SetHairline(hairline);
    outSpec.SetDashIndex(dbag_Word(inBag, "line_dashindex", 0));
    outSpec.SetLineMode(dbag_Word(inBag, "line_mode", 1));
    outSpec.SetFillMode(dbag_Word(inBag, "fill_mode", 1));
    V8ZColor line, fill;
    dbag_Color(inBag, "line_color", line, V8ZColor::sBlackColor);
    dbag_Color(inBag, "fill_color", fill, V8ZColor::sWhiteColor);
    outSpec.SetLineColor(line);
    outSpec.SetFillColor(fill);
}

void FontSpecFromBag(const VValueBag& inBag, VLayoutObjectFontSpec& ioSpec)
{
    ioSpec.SetSize(dbag_Word(inBag, "font_size", 12));
    // Only the three low bits are kept: a stored 9 becomes 1.
    ioSpec.SetFace(int16_t(dbag_Word(inBag, "font_face", 0) & 7));
    VString name;
    // There is no default name. Without the key, ioSpec keeps the name it came with, so the caller
    // should set one beforehand.
    if (inBag.GetString(VValueBag::StKey("font_name"), name))
        ioSpec.SetFontName(name);
    ioSpec.SetJustification(dbag_Word(inBag, "font_just", 0));
    ioSpec.SetHeight(dbag_Word(inBag, "font_height", 0));
    const int16_t sheet = dbag_Word(inBag, "font_stylesheet", -1);
    const int16_t automatic = dbag_Word(inBag, "font_automatic", 0);
    // An automatic font wins over a style sheet: for kinds 1 to 3 the sheet number in the bag is
    // not applied. Any other value, such as 0 or 7, is stored as 0 and the sheet is set instead.
    if (automatic >= 1 && automatic <= 3) {
        ioSpec.SetAutomatic(EAutoStyleSheetType(automatic));
    } else {
        ioSpec.SetAutomatic(EAutoStyleSheetType(0));
        ioSpec.SetStyleSheetID(sheet);
    }
}

namespace {

void dbag_SetColor(VValueBag& ioBag, const char* inKey, const V8ZColor& inColor)
{
    // Old elements go first, because AddElement adds to the bag and dbag_Color looks for a unique
    // element. If the colour cannot be saved the key stays absent, and reading falls back to the
    // default.
    ioBag.RemoveElements(VValueBag::StKey(inKey));
    VRefPtr<VValueBag> child = AdoptRef(new VValueBag());
    VString kind;
    if (inColor.SaveToBag(*child, kind) == VE_OK)
        (void)ioBag.AddElement(VValueBag::StKey(inKey), child.Get());
}

}   // namespace

void DrawingSpecToBag(const VLayoutObjectDrawingSpec& inSpec, VValueBag& ioBag)
{
    (void)ioBag.SetLong(VValueBag::StKey("corner_radius"), inSpec.GetCornerRadius());
    (void)ioBag.SetLong(VValueBag::StKey("line_width"), inSpec.GetLineWidth());
    (void)ioBag.SetBool(VValueBag::StKey("line_hairlined"), inSpec.IsHairline());
    (void)ioBag.SetLong(VValueBag::StKey("line_dashindex"), inSpec.GetDashIndex());
    (void)ioBag.SetLong(VValueBag::StKey("line_mode"), inSpec.GetLineMode());
    (void)ioBag.SetLong(VValueBag::StKey("fill_mode"), inSpec.GetFillMode());
    dbag_SetColor(ioBag, "line_color", inSpec.GetLineColor());
    dbag_SetColor(ioBag, "fill_color", inSpec.GetFillColor());
}

// A size of 0 or less becomes 12, the reader's own default. The style sheet of -1 and automatic
// kind of 0 lead FontSpecFromBag into its branch without an automatic font. The line height is not
// written, so in a new bag it reads back as 0.
void PlainFontToBag(const VString& inName, int16_t inSize, int16_t inFace, int16_t inJust, VValueBag& ioBag)
{
    (void)ioBag.SetString(VValueBag::StKey("font_name"), inName);
    (void)ioBag.SetLong(VValueBag::StKey("font_size"), inSize > 0 ? inSize : 12);
    (void)ioBag.SetLong(VValueBag::StKey("font_face"), inFace & 7);
    (void)ioBag.SetLong(VValueBag::StKey("font_just"), inJust);
    (void)ioBag.SetLong(VValueBag::StKey("font_stylesheet"), -1);
    (void)ioBag.SetLong(VValueBag::StKey("font_automatic"), 0);
}

}   // namespace ovak::binaryform
