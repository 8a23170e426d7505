// The SVG commands: the element under a point or in a rectangle, reading and
// changing attributes of an element (in the picture itself, or only in the
// rendering of the form objects that show it), scrolling a picture object
// to an element, and an XML DOM document turned into an SVG picture.
//
// The first parameters name either a picture (an expression or variable
// holding a picture) or, after "*", a form object by name. A variable also
// designates the form objects that show it. The element operations are the
// drawing layer's (VSVGComponent); the objects are reached through
// ISVGPictureObject. Failures only set OK: no error is raised, except for a
// DOM reference that names no document.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "pictures/VPictureCommands.h"
#include "pictures/VSVGPictureObject.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureSVG.h"
#include "soap/VXMLMgr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormObject.h"

namespace ovak {

namespace {

// The element commands turn their first parameters into an SVGTarget, take SVG data and a
// rendering state from the picture or from the designated form objects, let VSVGComponent do the
// work on the element, and report through OK. Queries use the picture itself or the first
// designated object, while attribute changes and scrolling go through the matching picture
// objects. The DOM export takes another path: it serializes the document to bytes and reads them
// back as a picture. What lasts between calls is held by the form objects, as their rendering
// state. InstallSVGCommands binds the handlers to their command numbers.
constexpr int32_t kSVGDefaultMargin = 4;

// What the first parameters designate.
struct SVGTarget {
    // True only without "*" and when parameter 1 has the picture kind and could be read. fRef may
    // be set at the same time, for a variable that form objects show.
    bool fIsPicture = false;         // the first parameter is a picture value
    VPicture fPicture;               // that picture
    VRefPtr<VFormObjectRef> fRef;    // the objects designated (null: none)
    VFormContext* fForm = nullptr;   // the calling process's form, or null
    int fNext = 2;                   // the parameter after the designation
};

// Reads the picture value first, then tries the same parameters as an object reference, so one
// variable can give both. The parser may move the next index past the designation, which is why
// callers count from fNext and not from a fixed position.
SVGTarget svg_ReadTarget(runtime8zLink* inLink)
{
    SVGTarget target;
    target.fForm = GetCommandFormContext(inLink);
    if (!IsStarParam(inLink, 1) && GetParamKind(inLink, 1) == CV_Picture) {
        target.fIsPicture = GetVPictureParam(inLink, 1, target.fPicture);
        target.fNext = 2;
    }
    int next = 2;
    if (VFormObjectRef* ref = ParseFirstFormObjectRefParam(inLink, next))
        target.fRef = AdoptRef(ref);
    target.fNext = next;
    return target;
}

// The picture objects the target designates, in the form's order.
std::vector<ISVGPictureObject*> svg_PictureObjects(const SVGTarget& inTarget)
{
    // An empty list covers three cases alike: no form, no reference, and no matching picture
    // object. Objects that match but are not picture objects are passed over.
    std::vector<ISVGPictureObject*> objects;
    if (inTarget.fForm == nullptr || !inTarget.fRef)
        return objects;
    VFormObjectIterator walk(inTarget.fForm);
    while (VFormObject* object = walk.Next()) {
        if (object->MatchForReference(*inTarget.fRef))
            if (auto* picture = dynamic_cast<ISVGPictureObject*>(object))
                objects.push_back(picture);
    }
    return objects;
}

// The first object the target designates, when it is a picture object.
ISVGPictureObject* svg_FirstObject(const SVGTarget& inTarget)
{
    // The walk ends at the first object that matches, whatever its type. If that one is not a
    // picture object the result is null, even when a later match would be one.
    if (inTarget.fForm == nullptr || !inTarget.fRef)
        return nullptr;
    VFormObjectIterator walk(inTarget.fForm);
    while (VFormObject* object = walk.Next()) {
        if (object->MatchForReference(*inTarget.fRef))
            return dynamic_cast<ISVGPictureObject*>(object);
    }
    return nullptr;
}

// A null picture gives a null reference, so callers can pass GetSVGObjectPicture() straight in and
// test only the result.
VRefPtr<VPictureData> svg_DataOf(const VPicture* inPicture)
{
    return inPicture != nullptr ? VSVGComponent::RetainSVGData(*inPicture) : VRefPtr<VPictureData>();
}

// The object's state, or a fresh one for the data.
VRefPtr<VPictureSVGSettings> svg_StateOf(ISVGPictureObject& inObject, const VPictureData& inData)
{
    // The object hands over a retained reference, and AdoptRef takes it without retaining again. A
    // state whose cache cannot be brought up to date with the data is replaced by a fresh one,
    // which is returned but not stored in the object.
    VRefPtr<VPictureSVGSettings> state = AdoptRef(inObject.RetainSVGObjectSettings());
    if (!state || !VSVGComponent::UpdateRenderCache(inData, state.Get()))
        state = VSVGComponent::MakeSVGSettings(inData, false, nullptr, false);
    return state;
}

// Smallest rectangle holding both. One counts as empty only when both its sides are zero or less,
// so a horizontal line of height 0 still takes part. {10, 10, 20, 5} and {25, 0, 10, 10} give left
// 10, top 0, right 35, bottom 15, that is {10, 0, 25, 15}.
VRect svg_Union(const VRect& inA, const VRect& inB)
{
    if (inA.width <= 0 && inA.height <= 0)
        return inB;
    if (inB.width <= 0 && inB.height <= 0)
        return inA;
    const double left = std::min(inA.x, inB.x), top = std::min(inA.y, inB.y);
    const double right = std::max(inA.x + inA.width, inB.x + inB.width);
    const double bottom = std::max(inA.y + inA.height, inB.y + inB.height);
    return {left, top, right - left, bottom - top};
}

void do_SVGFindElementIDByCoords(runtime8zLink* inLink)
{
    const int count = int(inLink->fParameterCount);
    StErrorDrop drop;
    // The shortest form is a picture, x and y. The text result is set on failure paths too, so the
    // caller gets an empty identifier.
    if (count < 3) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    const SVGTarget target = svg_ReadTarget(inLink);
    VRefPtr<VPictureData> data;
    VPictureDrawSettings settings;
    int first = 2;
    if (target.fIsPicture) {
        data = svg_DataOf(&target.fPicture);
    } else if (target.fForm != nullptr && count >= target.fNext + 1) {
        // Both coordinates must follow the designation: with fNext at 3, x is parameter 3, y is
        // parameter 4, and fewer than 4 parameters leave data null and fail below.
        first = target.fNext;
        if (ISVGPictureObject* object = svg_FirstObject(target)) {
            data = svg_DataOf(object->GetSVGObjectPicture());
            // The temporary reference from AdoptRef is released at the end of this statement, so
            // settings has to retain the state itself, for the search to see the object as it is
            // rendered.
            if (data)
                settings.SetAndRetainSVGSettings(AdoptRef(object->RetainSVGObjectSettings()).Get());
        }
    }
    if (!data) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    const double x = GetRealParam(inLink, first), y = GetRealParam(inLink, first + 1);
    // The optional parameter after y asks for the deepest element only when it is exactly 1.
    const bool deepest = count >= first + 2 && GetLongParam(inLink, first + 2) == 1;
    returnString(inLink, VSVGComponent::FindElementIDAtPoint(*data, settings, deepest, x, y));
    // OK says that there was an SVG picture to search, not that an element lies under the point.
    valuecmds::SetOK(inLink, true);
}

void do_SVGSetAttribute(runtime8zLink* inLink)
{
    const int count = int(inLink->fParameterCount);
    if (count < 4) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    // Values are written as the XML commands write them, except that
    // binary values always go as Base64 data URIs and pictures in their
    // own format.
    VXMLSettings xml = *VXMLMgr::GetProcessSettings(inLink);
    // xml is a copy of the process settings, so these two changes hold for this call and leave the
    // XML commands alone.
    xml.fBinaryDataURI = true;
    xml.fPictureAsPNG = false;

    const SVGTarget target = svg_ReadTarget(inLink);
    if (!target.fIsPicture && count < target.fNext + 2) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString id;
    if (!GetStringParam(inLink, target.fNext, id)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VSVGAttributeList pairs;
    bool star = false;
    // All pairs are read and checked before anything is changed, so a bad parameter leaves picture
    // and objects as they were. With fNext at 2 and 5 parameters, 3 and 4 make a pair and n
    // reaches 5, where only the star is accepted; with 4 parameters n jumps from 3 to 5 and the
    // loop ends.
    for (int n = target.fNext + 1; n <= count;) {
        if (n == count) {
            // One parameter left over: only the "*" may stand there.
            if (!IsStarParam(inLink, n)) {
                valuecmds::SetOK(inLink, false);
                return;
            }
            star = true;
            break;
        }
        VString name, value;
        if (!GetStringParam(inLink, n, name) || name.IsEmpty() ||
            !VXMLMgr::GetXMLTextParam(inLink, n + 1, value, true, xml, false)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        pairs.emplace_back(std::move(name), std::move(value));
        n += 2;
    }

    StErrorDrop drop;
    bool success = true;
    bool pictureChanged = false;
    if (star && target.fIsPicture) {
        // The picture's own document changes, and with it the variable.
        success = false;
        // The edit is made on the document of a state built for this call, with no earlier state
        // passed in, so changes made only in an object's rendering do not get into the picture.
        VRefPtr<VPictureData> data = svg_DataOf(&target.fPicture);
        VRefPtr<VPictureSVGSettings> state;
        if (data)
            state = VSVGComponent::MakeSVGSettings(*data, false, nullptr, false);
        VRect bounds;
        bool changed = false;
        if (state && VSVGComponent::SetElementAttributes(id, pairs, bounds, *data, state.Get(), &changed)) {
            success = true;
            // When the attributes already had these values the picture is not rebuilt and
            // pictureChanged stays false, so the objects below go through the rendering path.
            if (changed) {
                VRefPtr<VPictureData> updated;
                VPicture picture;
                // The edited document becomes new data of the same kind, then a picture, then
                // parameter 1. The chain stops at the first failure, and the objects are then left
                // alone because success is false.
                success = VPictureData::Create(state->fDocument, data->GetKind(), updated) == VE_OK &&
                          updated->ToPicture(picture) == VE_OK && SetVPictureParam(inLink, 1, picture);
                pictureChanged = success;
            }
        }
    }
    if (target.fForm != nullptr && success && !pairs.empty()) {
        for (ISVGPictureObject* object : svg_PictureObjects(target)) {
            if (pictureChanged) {
                // The objects show the changed variable afresh.
                object->TouchSVGObjectSource();
                // The state held by the object belongs to the picture before the change, so it is
                // dropped before the whole object is redrawn.
                object->SetSVGObjectSettings(nullptr);
                object->InvalSVGObjectImageRect(nullptr);
                continue;
            }
            VRefPtr<VPictureData> data = svg_DataOf(object->GetSVGObjectPicture());
            if (!data)
                continue;
            // The new state is built from the object's previous one, which is passed in and kept
            // alive by this reference while the object is given its replacement.
            VRefPtr<VPictureSVGSettings> previous = AdoptRef(object->RetainSVGObjectSettings());
            VRefPtr<VPictureSVGSettings> state = VSVGComponent::MakeSVGSettings(*data, true, previous.Get(), true);
            // The state given to the object is the same instance that is edited below. A null
            // state is passed on too, which clears the object's state before the failure is noted.
            object->SetSVGObjectSettings(state.Get());
            if (!state) {
                success = false;
                continue;
            }
            // Where the element was and where it is now are both redrawn.
            VRect before, after;
            (void)VSVGComponent::GetElementBounds(id, before, *data, state.Get());
            // The old bounds must be read before this call, since the new attributes may move or
            // resize the element. Failing to get them is not an error: the redraw then rests on
            // what after holds.
            success = VSVGComponent::SetElementAttributes(id, pairs, after, *data, state.Get(), nullptr);
            if (success) {
                const VRect changed = svg_Union(before, after);
                object->InvalSVGObjectImageRect(&changed);
            }
        }
    }
    valuecmds::SetOK(inLink, success);
}

void do_SVGGetAttribute(runtime8zLink* inLink)
{
    const int count = int(inLink->fParameterCount);
    StErrorDrop drop;
    // The shortest form is a picture, the identifier, the attribute name and the variable that
    // receives the value.
    if (count < 4) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const SVGTarget target = svg_ReadTarget(inLink);
    VRefPtr<VPictureSVGSettings> state;
    int first = 2;
    if (target.fIsPicture) {
        if (VRefPtr<VPictureData> data = svg_DataOf(&target.fPicture))
            state = VSVGComponent::MakeSVGSettings(*data, false, nullptr, false);
    } else if (target.fForm != nullptr && count >= target.fNext + 2) {
        first = target.fNext;
        // The object's own state is used when it still fits the data, so the value read is the one
        // shown in the form, including changes made only in the rendering.
        if (ISVGPictureObject* object = svg_FirstObject(target))
            if (VRefPtr<VPictureData> data = svg_DataOf(object->GetSVGObjectPicture()))
                state = svg_StateOf(*object, *data);
    }
    VString id, name, value;
    // A null state stands for no SVG data or no usable object. The tests run in order, so
    // parameters are read only once there is something to search, and the receiving variable is
    // written only when all succeed.
    bool ok = state && count >= first + 2 && GetStringParam(inLink, first, id) &&
              GetStringParam(inLink, first + 1, name) &&
              VSVGComponent::ReadElementAttribute(id, name, value, state.Get());
    if (ok)
        VXMLMgr::SetTextParam(value, inLink, first + 2);
    valuecmds::SetOK(inLink, ok);
}

void do_SVGEnsureElementVisible(runtime8zLink* inLink)
{
    const int count = int(inLink->fParameterCount);
    StErrorDrop drop;
    // With fewer than two parameters nothing is parsed and an empty target is used; its null form
    // would fail the next test as well.
    const SVGTarget target = count >= 2 ? svg_ReadTarget(inLink) : SVGTarget();
    VString id;
    // A form is required even when parameter 1 is a picture, because it is the objects showing it
    // that scroll. The identifier is read last, once its parameter is known to exist.
    if (count < 2 || target.fForm == nullptr || count < target.fNext || !GetStringParam(inLink, target.fNext, id)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    int32_t margin = kSVGDefaultMargin;
    if (count >= target.fNext + 1)
        margin = GetLongParam(inLink, target.fNext + 1);
    bool ok = true;
    for (ISVGPictureObject* object : svg_PictureObjects(target)) {
        ok = false;
        VRefPtr<VPictureData> data = svg_DataOf(object->GetSVGObjectPicture());
        if (!data)
            continue;
        VRefPtr<VPictureSVGSettings> state = svg_StateOf(*object, *data);
        VRect bounds;
        // The bounds are in the picture's own space, as the object expects them. If the element
        // has none, the object is not asked to scroll.
        ok = VSVGComponent::GetElementBounds(id, bounds, *data, state.Get()) &&
             object->EnsureSVGObjectImageRectVisible(bounds, margin);
    }
    valuecmds::SetOK(inLink, ok);
}

void do_SVGFindElementIDsByRect(runtime8zLink* inLink)
{
    const int count = int(inLink->fParameterCount);
    StErrorDrop drop;
    // Six is the count for a picture, four numbers and the array. A designation that takes one
    // more parameter is caught below, when the array parameter is found missing.
    if (count < 6) {
        returnBool(inLink, false);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const SVGTarget target = svg_ReadTarget(inLink);
    VRefPtr<VPictureData> data;
    VRefPtr<VPictureSVGSettings> state;
    int first = 2;
    if (target.fIsPicture) {
        data = svg_DataOf(&target.fPicture);
    } else if (target.fForm != nullptr) {
        first = target.fNext;
        if (ISVGPictureObject* object = svg_FirstObject(target)) {
            data = svg_DataOf(object->GetSVGObjectPicture());
            state = AdoptRef(object->RetainSVGObjectSettings());
        }
    }
    // The array follows the four numbers: parameter 6 when first is 2, 7 when first is 3. A
    // missing parameter gets kind 0, which is refused like any type other than the two text
    // arrays.
    const int arrayParam = first + 4;
    const uint8_t kind = count >= arrayParam ? GetParamKind(inLink, arrayParam) : uint8_t(0);
    if (!data || (kind != CV_StrArray && kind != CV_StrUnicodeArray)) {
        returnBool(inLink, false);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const VRect area{GetRealParam(inLink, first), GetRealParam(inLink, first + 1), GetRealParam(inLink, first + 2),
                     GetRealParam(inLink, first + 3)};
    std::vector<VString> ids;
    // A rectangle with no width and no height skips the search, and the array is still filled,
    // with no identifiers. If only one side is 0 the search runs.
    if (area.width != 0 || area.height != 0) {
        // For a picture value the state is still null here and a fresh one is made; an object's
        // state is reused if its cache can be updated.
        if (!state || !VSVGComponent::UpdateRenderCache(*data, state.Get()))
            state = VSVGComponent::MakeSVGSettings(*data, false, nullptr, false);
        VSVGComponent::FindElementIDsInRect(*data, state.Get(), area, ids);
    }
    if (!systemcmds::SetTextArrayParam(inLink, arrayParam, ids)) {
        returnBool(inLink, false);
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The result tells whether elements were found, while OK tells that the search ran: an empty
    // area gives False with OK set.
    returnBool(inLink, !ids.empty());
    valuecmds::SetOK(inLink, true);
}

void do_ExportToPicture(runtime8zLink* inLink)
{
    VString reference;
    // Without a readable reference the command ends here and leaves OK as it was.
    if (!GetStringParam(inLink, 1, reference))
        return;
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    XML8ZDoc* document = nullptr;
    xc::DOMNode* node = nullptr;
    if (manager != nullptr)
        ExtractNodeInfoFromReference(reference, document, &node, true, manager);
    // document also stays null when there is no manager, so past this test manager can be used
    // without checking it again.
    if (document == nullptr || document->fDocument == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
        valuecmds::SetOK(inLink, false);
        return;
    }
    int32_t exportType = 1;
    if (inLink->fParameterCount >= 3)
        exportType = GetLongParam(inLink, 3);
    xc::DOMDocument* dom = document->fDocument;
    if (exportType == 2) {
        // The document goes to the picture: the reference stops naming it.
        dom = document->ForgetDocument();
        // ForgetDocument has to come first, since it is what gives the DOM document to this
        // function. From here on the function owns dom and must release it whether or not the
        // conversion succeeds.
        manager->UnRegisterDOM(document);
    }
    VPicture picture;
    bool ok = false;
    {
        // The inner block limits the dropping of errors to the conversion; the bad reference error
        // above is raised outside it.
        StErrorDrop drop;
        ok = SVGPictureFromDOM(dom, exportType, picture) == VE_OK;
    }
    if (exportType == 2 && dom != nullptr)
        dom->release();
    // Parameter 2 is written only when the conversion succeeded, so a failure leaves its old
    // value.
    valuecmds::SetOK(inLink, ok && SetVPictureParam(inLink, 2, picture));
}

}   // namespace

VError SVGPictureFromDOM(xc::DOMDocument* inDocument, int32_t inExportType, VPicture& outPicture)
{
    (void)inExportType;   // every type makes the same picture; 2 only hands the document over
    // The output is cleared first, so a failure to serialize or to read the data back leaves an
    // empty picture, not the previous one.
    outPicture.Clear();
    std::string bytes;
    if (inDocument == nullptr || !XMLSerializeToBytes(inDocument, false, VString("UTF-8"), bytes))
        return vThrowError(VE_PICTURE_BAD_DATA);
    VRefPtr<VPictureData> data;
    VError err = VPictureData::Create(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                      VString("image/svg+xml"), data);
    // Well-formed XML is not always SVG: data that was created without error is still refused when
    // the drawing layer does not recognize it.
    if (err == VE_OK && !VSVGComponent::IsSVG(*data))
        err = vThrowError(VE_PICTURE_BAD_DATA);
    return err == VE_OK ? data->ToPicture(outPicture) : err;
}

void InstallSVGCommands()
{
    // Each number also has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ExportToPicture, &do_ExportToPicture},
        {kCmd_SvgFindElementIdByCoords, &do_SVGFindElementIDByCoords},
        {kCmd_SvgSetAttribute, &do_SVGSetAttribute},
        {kCmd_SvgGetAttribute, &do_SVGGetAttribute},
        {kCmd_SvgEnsureElementVisible, &do_SVGEnsureElementVisible},
        {kCmd_SvgFindElementIdsByRectangle, &do_SVGFindElementIDsByRect},
    };
    // The table is static, so its entries stay valid after this function returns.
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
