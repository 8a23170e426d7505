// SVG element operations (see the header): a Xerces DOM of the document for
// ids and attributes, librsvg for the geometry of each element.
#include "platform/graphics/VPictureSVG.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/xml/VXMLDom.h"

namespace ovak {

namespace {

// Serves both to recognise SVG data and to label the data that ScaleSVG creates.
const char kSVGMimeType[] = "image/svg+xml";
// How far an element's ink may pass its shape's rectangle (half a wide
// stroke, antialiasing).
constexpr double kSVGInkMargin = 2;
// Xerces takes zero-terminated strings of its own XMLCh type, so these names are spelled out
// character by character instead of as plain literals.
const XMLCh kSVGAttrID[] = {'i', 'd', 0};
const XMLCh kSVGXMLNamespace[] = {'h', 't', 't', 'p', ':', '/', '/', 'w', 'w', 'w', '.', 'w', '3',
                                  '.', 'o', 'r', 'g', '/', 'X', 'M', 'L', '/', '1', '9', '9', '8',
                                  '/', 'n', 'a', 'm', 'e', 's', 'p', 'a', 'c', 'e', 0};
const XMLCh kSVGXLinkNamespace[] = {'h', 't', 't', 'p', ':', '/', '/', 'w', 'w', 'w', '.', 'w', '3', '.', 'o',
                                    'r', 'g', '/', '1', '9', '9', '9', '/', 'x', 'l', 'i', 'n', 'k', 0};

using SVGBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A parsed document with the parser that owns it.
class SVGDom {
public:
    // Failures are not reported: whatever goes wrong leaves fDocument null, and then Get, Root and
    // FindByID give null and Serialize gives no bytes. Callers test one of these before going on.
    explicit SVGDom(const SVGBytes& inBytes)
    {
        if (!inBytes || inBytes->empty())
            return;
        fParser = XMLCreateLSParser(false);
        if (fParser == nullptr)
            return;
        // Set before parsing, or faults would go uncounted. The parser keeps a pointer to fErrors,
        // which lives as long as this object and is still there when the destructor releases the
        // parser.
        fParser->getDomConfig()->setParameter(xc::XMLUni::fgDOMErrorHandler,
                                              static_cast<xc::DOMErrorHandler*>(&fErrors));
        xc::DOMLSInput* input = XMLCreateBytesInput(inBytes->data(), inBytes->size());
        try {
            // The parser may throw on a broken document. The exception ends here, so that the
            // input below is released on both paths.
            fDocument = fParser->parse(input);
        } catch (...) {
            fDocument = nullptr;
        }
        input->release();
        // A document the parser found faults in is no document.
        if (fDocument != nullptr && (fDocument->getDocumentElement() == nullptr || fErrors.fCount > 0))
            fDocument = nullptr;
    }
    ~SVGDom()
    {
        // This frees the document too, so nodes obtained from this object must not be used after
        // it is gone.
        if (fParser != nullptr)
            fParser->release();
    }
    // A copy would release the same parser a second time.
    SVGDom(const SVGDom&) = delete;
    SVGDom& operator=(const SVGDom&) = delete;

    xc::DOMDocument* Get() const { return fDocument; }
    xc::DOMElement* Root() const { return fDocument != nullptr ? fDocument->getDocumentElement() : nullptr; }

    // The element whose "id" (or "xml:id") is the text, or null.
    xc::DOMElement* FindByID(const VString& inID) const
    {
        if (inID.IsEmpty())
            return nullptr;
        xc::DOMElement* found = nullptr;
        Walk([&](xc::DOMElement* inElement, int) {
            // The first match is kept, so with duplicate ids the element that comes first in the
            // document is the one found.
            if (found == nullptr && IDOf(inElement) == inID)
                found = inElement;
        });
        return found;
    }

    // Calls inVisit(element, depth) for every element in document order.
    template <class Visit>
    void Walk(Visit&& inVisit) const
    {
        // Goes through the tree with a loop instead of recursion, so deep nesting costs no stack.
        // The root has depth 0. The visitor may change attributes, but must not move or remove
        // nodes, since the walk continues from the current one.
        xc::DOMNode* node = Root();
        int depth = 0;
        while (node != nullptr) {
            if (node->getNodeType() == xc::DOMNode::ELEMENT_NODE)
                inVisit(static_cast<xc::DOMElement*>(node), depth);
            // Children come before siblings, which makes it document order.
            if (xc::DOMNode* child = node->getFirstChild()) {
                node = child;
                ++depth;
                continue;
            }
            // With no child left, climbs until a node has a next sibling. In a root with children
            // a and c, where a contains b, the walk goes from b (depth 2) up to a (depth 1) and on
            // to c (depth 1). Coming back to the root, or above it, ends the walk, so its siblings
            // are not entered from there.
            while (node != nullptr && node->getNextSibling() == nullptr) {
                node = node->getParentNode();
                --depth;
                if (depth < 0 || node == Root())
                    node = nullptr;
            }
            if (node != nullptr)
                node = node->getNextSibling();
        }
    }

    static VString IDOf(xc::DOMElement* inElement)
    {
        // A plain id wins; xml:id is read only when id is absent or empty.
        VString id = XMLToVString(inElement->getAttribute(kSVGAttrID));
        if (id.IsEmpty())
            id = XMLToVString(inElement->getAttributeNS(kSVGXMLNamespace, kSVGAttrID));
        return id;
    }

    SVGBytes Serialize() const
    {
        std::string bytes;
        // Callers take an empty pointer as failure, both for a missing document and for one that
        // could not be written.
        if (fDocument == nullptr || !XMLSerializeToBytes(fDocument, false, VString("UTF-8"), bytes))
            return {};
        // The bytes are a new, constant vector, so others who still share the earlier document do
        // not see it change.
        return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    }

private:
    // Counts the parser's errors and stops it at the first.
    class Errors : public xc::DOMErrorHandler {
    public:
        bool handleError(const xc::DOMError& inError) override
        {
            // Warnings are not counted, so a document is not refused for them alone.
            if (inError.getSeverity() != xc::DOMError::DOM_SEVERITY_WARNING)
                ++fCount;
            return false;
        }
        int fCount = 0;
    };

    Errors fErrors;
    xc::DOMLSParser* fParser = nullptr;
    xc::DOMDocument* fDocument = nullptr;
};

// A librsvg handle of the document, rendered into the picture's own size.
class SVGGeometry {
public:
    SVGGeometry(const SVGBytes& inBytes, const VPictureData& inData)
        : fViewport{0, 0, double(inData.GetWidth()), double(inData.GetHeight())}
    {
        // A document that is empty or larger than a signed 32-bit length leaves the handle null,
        // and IsValid then answers false.
        if (!inBytes || inBytes->empty() || inBytes->size() > 0x7FFFFFFF)
            return;
        // The stream reads the caller's bytes without copying them. They need to last only for
        // this constructor, because the handle loads everything in the next call.
        GInputStream* stream = g_memory_input_stream_new_from_data(inBytes->data(), gssize(inBytes->size()), nullptr);
        // No base file: references outside the document stay unloaded.
        fHandle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(stream);
        // At 72 dots per inch a point is one unit and an inch 72, which fixes how lengths with
        // physical units are measured.
        if (fHandle != nullptr)
            rsvg_handle_set_dpi(fHandle, 72);
    }
    ~SVGGeometry()
    {
        if (fHandle != nullptr)
            g_object_unref(fHandle);
    }
    SVGGeometry(const SVGGeometry&) = delete;
    SVGGeometry& operator=(const SVGGeometry&) = delete;

    bool IsValid() const { return fHandle != nullptr; }

    // The ink rectangle of the element (with every transform above it),
    // false when the element draws nothing or is missing.
    bool InkBounds(const VString& inID, VRect& outBounds) const
    {
        outBounds = {};
        if (fHandle == nullptr || inID.IsEmpty())
            return false;
        // librsvg names an element by its id with a "#" in front.
        std::string target = "#" + inID.ToStdString();
        RsvgRectangle ink{0, 0, 0, 0}, logical{0, 0, 0, 0};
        GError* error = nullptr;
        // The layer call gives positions within the whole drawing, fitted to fViewport. That has
        // the picture's size in pixels, so the result can be compared directly with points and
        // rectangles in the picture.
        const bool ok =
            rsvg_handle_get_geometry_for_layer(fHandle, target.c_str(), &fViewport, &ink, &logical, &error) != FALSE;
        if (error != nullptr)
            g_error_free(error);
        // An unusable result is treated like an element that draws nothing.
        if (!ok || !std::isfinite(ink.x) || !std::isfinite(ink.y) || ink.width < 0 || ink.height < 0)
            return false;
        outBounds = {ink.x, ink.y, ink.width, ink.height};
        // The renderer's ink of a shape with an empty side (a line, a group
        // of lines) reaches back to the origin: the ink is held to the
        // shape's own rectangle grown by what a stroke or antialiasing adds.
        if (std::isfinite(logical.x) && std::isfinite(logical.y) && logical.width >= 0 && logical.height >= 0) {
            // For a line from (10, 50) to (90, 50), logical is 80 wide and 0 high, and the grown
            // shape covers 8 to 92 by 48 to 52. An ink rectangle reported as 0 to 91 by 0 to 51 is
            // cut to 8 to 91 by 48 to 51.
            const VRect shape{logical.x - kSVGInkMargin, logical.y - kSVGInkMargin, logical.width + 2 * kSVGInkMargin,
                              logical.height + 2 * kSVGInkMargin};
            outBounds = outBounds.Intersection(shape);
        }
        return true;
    }

private:
    // Owned; null when the document could not be loaded.
    RsvgHandle* fHandle = nullptr;
    RsvgRectangle fViewport;
};

// The document a state shows, else the picture's own.
SVGBytes DocumentOf(const VPictureData& inData, const VPictureSVGSettings* inSettings)
{
    // A state's document may carry attribute changes, so it comes before the picture's bytes. The
    // shared pointer keeps the bytes alive while the caller works on them.
    if (inSettings != nullptr && inSettings->fDocument)
        return inSettings->fDocument;
    return inData.GetBytes();
}

// A state was made for the picture when it holds the same bytes (copies of
// a picture value carry copies of its bytes).
bool SameSource(const SVGBytes& inA, const SVGBytes& inB) { return inA && inB && (inA == inB || *inA == *inB); }

bool ContainsPoint(const VRect& inRect, double inX, double inY)
{
    // The right and bottom edges are outside: a rectangle from 10 with a width of 20 holds 10 but
    // not 30, so two neighbours do not both claim their common edge. An empty rectangle holds no
    // point.
    return inRect.width > 0 && inRect.height > 0 && inX >= inRect.x && inX < inRect.x + inRect.width &&
           inY >= inRect.y && inY < inRect.y + inRect.height;
}

// Rectangles meet when they share some area, or when an empty one (a
// line) lies within the other.
bool Meets(const VRect& inA, const VRect& inB)
{
    // Edges count here, so the ranges 0 to 10 and 10 to 20 meet. The last test refuses a first
    // rectangle without any extent, and is not made for the second: callers pass the element's ink
    // first and the searched area second. Both must have sizes that are not negative.
    return inA.x <= inB.x + inB.width && inB.x <= inA.x + inA.width && inA.y <= inB.y + inB.height &&
           inB.y <= inA.y + inA.height && (inA.width > 0 || inA.height > 0);
}

// The text of a real for an attribute.
VString SVGNumber(double inValue)
{
    char buffer[64];
    // Six significant digits without trailing zeros: 150 is written "150" and 33.3333333 is
    // written "33.3333".
    snprintf(buffer, sizeof(buffer), "%.6g", inValue);
    return VString(buffer);
}

}   // namespace

bool VSVGComponent::IsSVG(const VPictureData& inData)
{
    // The codec is tested first, so data without one is simply not SVG.
    return inData.GetCodec() != nullptr && inData.GetKind() == VString(kSVGMimeType);
}

VRefPtr<VPictureData> VSVGComponent::RetainSVGData(const VPicture& inPicture)
{
    if (inPicture.IsPictEmpty())
        return {};
    // Empty, unreadable and non-SVG pictures are all answered with null and no error code, so the
    // installer is in place before the picture is loaded.
    StErrorContextInstaller quiet(false);
    VRefPtr<VPictureData> data;
    if (VPictureData::CreateFromPicture(inPicture, data) != VE_OK || !data || !IsSVG(*data))
        return {};
    return data;
}

VString VSVGComponent::FindElementIDAtPoint(const VPictureData& inData, const VPictureDrawSettings& inSettings,
                                            bool inDeepest, double inX, double inY)
{
    if (!IsSVG(inData))
        return {};
    // The tree and the geometry are built from the same bytes, so that an id found in one names
    // the same element in the other.
    const SVGBytes bytes = DocumentOf(inData, inSettings.GetSVGSettings());
    SVGDom dom(bytes);
    SVGGeometry geometry(bytes, inData);
    if (dom.Get() == nullptr || !geometry.IsValid())
        return {};
    VString found;
    int foundDepth = -1;
    dom.Walk([&](xc::DOMElement* inElement, int inDepth) {
        VString id = SVGDom::IDOf(inElement);
        VRect ink;
        // The hit test uses the rectangle of the ink, not the outline: a point in the empty corner
        // beside a circle still hits it. Elements without an id cannot be reported and are passed
        // over.
        if (id.IsEmpty() || !geometry.InkBounds(id, ink) || !ContainsPoint(ink, inX, inY))
            return;
        // Without inDeepest each hit replaces the one before, so the last in document order wins,
        // which SVG paints on top. With it, the greater depth wins and the later element at equal
        // depth: hits at depths 1, 3 and 2 give the one at 3, where the plain search gives the one
        // at 2.
        if (!inDeepest || inDepth >= foundDepth) {
            found = id;
            foundDepth = inDepth;
        }
    });
    return found;
}

void VSVGComponent::FindElementIDsInRect(const VPictureData& inData, const VPictureSVGSettings* inSettings,
                                         const VRect& inRect, std::vector<VString>& outIDs)
{
    outIDs.clear();
    if (!IsSVG(inData))
        return;
    VRect area = inRect;
    // A rectangle dragged to the left or upwards has a negative size. It is turned round, as Meets
    // needs: x 50 with width -20 becomes x 30 with width 20.
    if (area.width < 0) {
        area.x += area.width;
        area.width = -area.width;
    }
    if (area.height < 0) {
        area.y += area.height;
        area.height = -area.height;
    }
    const SVGBytes bytes = DocumentOf(inData, inSettings);
    SVGDom dom(bytes);
    SVGGeometry geometry(bytes, inData);
    if (dom.Get() == nullptr || !geometry.IsValid())
        return;
    // Ids come out in document order, and a group is listed as well as the children in it when
    // both have ids and meet the area.
    dom.Walk([&](xc::DOMElement* inElement, int) {
        VString id = SVGDom::IDOf(inElement);
        VRect ink;
        if (!id.IsEmpty() && geometry.InkBounds(id, ink) && Meets(ink, area))
            outIDs.push_back(id);
    });
}

VRefPtr<VPictureSVGSettings> VSVGComponent::MakeSVGSettings(const VPictureData& inData, bool inKeep,
                                                            const VPictureSVGSettings* inPrevious, bool inCache)
{
    (void)inCache;   // the decoded document is always kept with the state
    if (!IsSVG(inData))
        return {};
    VRefPtr<VPictureSVGSettings> settings = AdoptRef(new VPictureSVGSettings());
    // Remembers which picture the state was made for; SameSource checks this before the state is
    // used again.
    settings->fSource = inData.GetBytes();
    // An earlier state is carried over only when it was made from the same bytes. Otherwise its
    // element and its changed document would be shown for another picture, so the new state starts
    // from the picture's own document.
    if (inKeep && inPrevious != nullptr && SameSource(inPrevious->fSource, inData.GetBytes()) &&
        inPrevious->fDocument) {
        settings->fElementID = inPrevious->fElementID;
        settings->SetDocument(inPrevious->fDocument);
    } else {
        settings->SetDocument(inData.GetBytes());
    }
    return settings;
}

bool VSVGComponent::UpdateRenderCache(const VPictureData& inData, const VPictureSVGSettings* inSettings)
{
    // Nothing is drawn here: the answer tells whether the state belongs to this picture. Shared
    // bytes are recognised by their pointer, and only separate copies are compared byte by byte.
    return inSettings != nullptr && SameSource(inSettings->fSource, inData.GetBytes());
}

bool VSVGComponent::SetElementAttributes(const VString& inID, const VSVGAttributeList& inAttributes, VRect& outBounds,
                                         const VPictureData& inData, VPictureSVGSettings* ioSettings,
                                         bool* outPictureChanged)
{
    outBounds = {};
    if (outPictureChanged != nullptr)
        *outPictureChanged = false;
    if (ioSettings == nullptr || !IsSVG(inData))
        return false;
    // Keeps the old document alive for the comparison below, even after the state has been given a
    // new one.
    const SVGBytes before = DocumentOf(inData, ioSettings);
    SVGDom dom(before);
    xc::DOMElement* element = dom.FindByID(inID);
    if (element == nullptr)
        return false;
    // Every name is checked before anything changes.
    for (const auto& [name, value] : inAttributes) {
        (void)value;
        if (!XMLIsValidName(name))
            return false;
    }
    try {
        for (const auto& [name, value] : inAttributes) {
            // Names beginning with "xlink:" or "xml:" are set together with their namespace, so
            // that readers who look them up by namespace, as IDOf does for xml:id, find them.
            // Other names are set as plain attributes.
            StXMLText xname(name), xvalue(value);
            if (name.BeginsWith(VString("xlink:")))
                element->setAttributeNS(kSVGXLinkNamespace, xname, xvalue);
            else if (name.BeginsWith(VString("xml:")))
                element->setAttributeNS(kSVGXMLNamespace, xname, xvalue);
            else
                element->setAttribute(xname, xvalue);
        }
    } catch (...) {
        // Some attributes may already be set at this point, but only in the local tree. The state
        // still has its old document, so a failure changes nothing for the caller.
        return false;
    }
    SVGBytes after = dom.Serialize();
    if (!after)
        return false;
    // The whole text is compared, not the attribute values, so the same content written
    // differently also counts as a change.
    const bool changed = *after != *before;
    if (changed)
        ioSettings->SetDocument(after);
    if (outPictureChanged != nullptr)
        *outPictureChanged = changed;
    // Measured after the state has taken the new document, so the bounds show where the element
    // lies with its new attributes.
    SVGGeometry geometry(ioSettings->fDocument, inData);
    // An element that draws nothing, for instance once it is hidden, is still a success, with
    // empty bounds.
    if (!geometry.InkBounds(inID, outBounds))
        outBounds = {};
    return true;
}

bool VSVGComponent::ReadElementAttribute(const VString& inID, const VString& inName, VString& outValue,
                                         const VPictureSVGSettings* inSettings)
{
    outValue.Clear();
    // Reads from the state's document alone; there is no picture here to fall back on.
    if (inSettings == nullptr || !inSettings->fDocument)
        return false;
    SVGDom dom(inSettings->fDocument);
    xc::DOMElement* element = dom.FindByID(inID);
    if (element == nullptr || inName.IsEmpty())
        return false;
    StXMLText name(inName);
    const xc::DOMAttr* attribute = element->getAttributeNode(name);
    if (attribute == nullptr) {
        // A prefixed name ("xlink:href") written with its namespace.
        xc::DOMNamedNodeMap* all = element->getAttributes();
        // The full name is compared with its prefix. The loop stops at the first match, and an
        // element without attributes gives nothing to look at.
        for (XMLSize_t n = 0; all != nullptr && n < all->getLength() && attribute == nullptr; ++n) {
            auto* candidate = static_cast<const xc::DOMAttr*>(all->item(n));
            if (XMLToVString(candidate->getName()) == inName)
                attribute = candidate;
        }
    }
    if (attribute == nullptr)
        return false;
    // An attribute that is present but empty gives true and an empty value; false is left for one
    // that is absent.
    outValue = XMLToVString(attribute->getValue());
    return true;
}

bool VSVGComponent::GetElementBounds(const VString& inID, VRect& outBounds, const VPictureData& inData,
                                     const VPictureSVGSettings* inSettings)
{
    outBounds = {};
    if (!IsSVG(inData))
        return false;
    const SVGBytes bytes = DocumentOf(inData, inSettings);
    SVGDom dom(bytes);
    // The tree is asked first because the geometry cannot tell a missing element from one that
    // draws nothing. A missing one gives false, while one without ink gives true with empty
    // bounds.
    if (dom.FindByID(inID) == nullptr)
        return false;
    SVGGeometry geometry(bytes, inData);
    VRect bounds;
    if (geometry.InkBounds(inID, bounds))
        outBounds = bounds;
    return true;
}

VError VSVGComponent::ScaleSVG(const VPictureData& inData, double inScaleX, double inScaleY,
                               VRefPtr<VPictureData>& outData)
{
    outData = nullptr;
    // Written as !(x > 0) so that NaN is refused along with zero and negative factors, since every
    // comparison with NaN is false. Mirroring is therefore not possible here, unlike in
    // ScalePicture.
    if (!IsSVG(inData) || !(inScaleX > 0) || !(inScaleY > 0) || !std::isfinite(inScaleX) || !std::isfinite(inScaleY))
        return vThrowError(VE_PICTURE_BAD_DATA);
    SVGDom dom(inData.GetBytes());
    xc::DOMElement* root = dom.Root();
    if (root == nullptr)
        return vThrowError(VE_PICTURE_BAD_DATA);
    const double w = inData.GetWidth(), h = inData.GetHeight();
    try {
        const StXMLText viewBox(VString("viewBox"));
        // The viewBox records the old size as the drawing's coordinate system. A 200x100 document
        // scaled by 2 gets "0 0 200 100" and a width of 400, so its content is stretched. Without
        // it only the canvas would grow and the content keep its size. An existing viewBox already
        // does this and is kept.
        if (XMLToVString(root->getAttribute(viewBox)).IsEmpty()) {
            VString box("0 0 ");
            box += SVGNumber(w);
            box += VString(" ");
            box += SVGNumber(h);
            root->setAttribute(viewBox, StXMLText(box));
        }
        // Replaces the old width whatever its unit was, starting from the picture's size in
        // pixels.
        root->setAttribute(StXMLText(VString("width")), StXMLText(SVGNumber(w * inScaleX)));
        root->setAttribute(StXMLText(VString("height")), StXMLText(SVGNumber(h * inScaleY)));
        // The scale applies to the whole box, proportions or not.
        root->setAttribute(StXMLText(VString("preserveAspectRatio")), StXMLText(VString("none")));
    } catch (...) {
        return vThrowError(VE_PICTURE_BAD_DATA);
    }
    SVGBytes bytes = dom.Serialize();
    if (!bytes)
        return vThrowError(VE_PICTURE_BAD_DATA);
    // The result is a new SVG document, not a rendered image, so it stays sharp at any size; the
    // source data is left as it was.
    return VPictureData::Create(bytes, VString(kSVGMimeType), outData);
}

}   // namespace ovak
