// The picture actions of a styled-document area that take no value: a
// picture file inserted in place of the selection (the document keeps its
// bytes), the pictures drawn again from their sources, and the selected
// floating picture moved to the front or the back of the others; and the
// placing of the selected floating picture on its pages (the box it is
// aligned in, its alignments, its section and its page). Each change is one
// undo step.
#include "forms/styleddoc/VFormObjectWriteActionController.h"

#include <cmath>
#include <string>

#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

using namespace ovak;

bool VFormObjectWriteActionController::_InvokePictureAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    if (inAction.fHasParameter)
        return false;
    const bool insert = inAction.IsAction("insertImage"), refresh = inAction.IsAction("refreshImages");
    const bool front = inAction.IsAction("moveToFront"), back = inAction.IsAction("moveToBack");
    if (!insert && !refresh && !front && !back)
        return false;
    if (refresh) {
        // The document does not change: the view only.
        inCall.fView->RefreshImages();
        return true;
    }
    if (!inCall.fEnterable)
        return true;
    if (insert) {
        std::string bytes;
        if (!_ChoosePictureFile(bytes))
            return true;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            VRefPtr<VDocImage> picture =
                AdoptRef(ioDoc.InsertInlinePicture(inCall.fStart, inCall.fEnd, ioDoc.AddPictureData(bytes)));
            (void)picture;
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    // The stacking order: the floating picture selected, without a context
    // or in the picture's.
    const auto target = inAction.fTarget;
    VString floating;
    if ((target != stCompositeAction::kTarget_None && target != stCompositeAction::kTarget_Image) ||
        !inCall.fView->GetSelectedFixedNodeID(floating) || floating.IsEmpty())
        return true;
    inCall.fView->BeginGroupUndo();
    (void)fArea->ChangeDocument([&](VDocText& ioDoc) { (void)ioDoc.MoveFloatingPicture(floating, front); });
    inCall.fView->EndGroupUndo();
    return true;
}

namespace {

// A whole-number property of a picture, or inDefault when it has none.
int32_t WritePictureCode(const VDocNode& inImage, eDocProperty inProperty, int32_t inDefault)
{
    const auto it = inImage.GetProperties().find(inProperty);
    if (it == inImage.GetProperties().end() || it->second.GetNumbers().empty() ||
        !std::isfinite(it->second.GetNumbers().front()))
        return inDefault;
    return int32_t(it->second.GetNumbers().front());
}

// Sets a number of a picture; false when it already held it.
bool WriteSetPictureNumber(VDocNode& ioImage, eDocProperty inProperty, double inValue)
{
    VDocProperty& property = ioImage.GetProperties()[inProperty];
    if (property.GetNumbers().size() == 1 && property.GetNumbers().front() == inValue)
        return false;
    property.GetNumbers().assign(1, inValue);
    return true;
}

}   // namespace

bool VFormObjectWriteActionController::_FloatingPicturePlace(const VString& inID, int32_t inCaret, int32_t& outPage,
                                                             int32_t& outSection, int32_t& outKind)
{
    outPage = outSection = 0;
    outKind = kPageSection_All;
    VRefPtr<VDocTextLayout> pages = AdoptRef(fArea->RetainPrintLayout());
    VRect rect;
    if (pages)
        outPage = pages->GetFixedNodeRect(inID, rect);
    if (outPage <= 0)
        return false;
    // The page the caret is on when the picture shows there too, else the
    // first that shows it.
    const int32_t caretPage = pages->GetPageIndexAt(inCaret);
    if (const VDocText* shown = _ShownDocument(); shown != nullptr && caretPage != outPage)
        for (const VRefPtr<VDocImage>& image : shown->GetFloatingImages())
            if (image->GetID().EqualToStringRaw(inID) && pages->PictureShowsOnPage(*image, caretPage))
                outPage = caretPage;
    ePageSection kind = kPageSection_All;
    outSection = pages->GetPageSection(outPage, kind);
    outKind = kind;
    return true;
}

bool VFormObjectWriteActionController::_InvokeAnchorAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    const bool origin = inAction.IsParameterAction("anchorOrigin"),
               hAlign = inAction.IsParameterAction("anchorHorizontalAlign"),
               vAlign = inAction.IsParameterAction("anchorVerticalAlign"),
               section = inAction.IsParameterAction("anchorSection"), page = inAction.IsParameterAction("anchorPage");
    if (!origin && !hAlign && !vAlign && !section && !page)
        return false;
    // The floating picture selected, without a context or in the
    // picture's; its box, section and page only where there are pages.
    const auto target = inAction.fTarget;
    VString floating;
    if (!inCall.fEnterable ||
        (target != stCompositeAction::kTarget_None && target != stCompositeAction::kTarget_Image) ||
        !inCall.fView->GetSelectedFixedNodeID(floating) || floating.IsEmpty() || !fArea->IsEditingBody())
        return true;
    const bool paged = inCall.fView->GetPageMode() == kLayoutPageMode_Page;
    if ((origin || section || page) && !paged)
        return true;
    // Where the picture shows now: its page, its section and the kind of
    // page that is in the section.
    int32_t shownPage = 0, shownSection = 0, kind = kPageSection_All;
    if ((section || page) && !_FloatingPicturePlace(floating, inCall.fStart, shownPage, shownSection, kind))
        return true;
    const VString& value = inAction.fValue;
    inCall.fView->BeginGroupUndo();
    (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
        VRefPtr<VDocImage> image;
        for (const VRefPtr<VDocImage>& each : ioDoc.GetFloatingImages())
            if (each->GetID().EqualToStringRaw(floating))
                image = each;
        if (!image)
            return;
        bool changed = false;
        if (origin) {
            // A new box: the picture goes to its alignment there.
            changed = WriteSetPictureNumber(*image, kDOC_PROP_ANCHOR_ORIGIN, _ParseAnchorOrigin(value));
            changed = WriteSetPictureNumber(*image, kDOC_PROP_LEFT, 0) || changed;
            changed = WriteSetPictureNumber(*image, kDOC_PROP_TOP, 0) || changed;
        } else if (hAlign || vAlign) {
            changed = WriteSetPictureNumber(*image, hAlign ? kDOC_PROP_ANCHOR_HALIGN : kDOC_PROP_ANCHOR_VALIGN,
                                            hAlign ? _ParseAnchorAlignH(value) : _ParseAnchorAlignV(value));
            changed = WriteSetPictureNumber(*image, hAlign ? kDOC_PROP_LEFT : kDOC_PROP_TOP, 0) || changed;
        } else if (section) {
            // Every section, or the one it shows in now.
            const int32_t sectionCode = _ParseAnchorSection(value) == -1 ? -1 : shownSection;
            if (WritePictureCode(*image, kDOC_PROP_ANCHOR_SECTION, -1) != sectionCode)
                changed = WriteSetPictureNumber(*image, kDOC_PROP_ANCHOR_SECTION, sectionCode);
        } else {
            // The page it shows on now, every page, or the pages of the
            // kind it shows on now (every page in a section without
            // first, left or right pages).
            const int32_t asked = _ParseAnchorPage(value);
            const int32_t pageCode = asked == -2                  ? shownPage
                                     : asked == -1                ? -1
                                     : kind == kPageSection_Right ? -4
                                     : kind == kPageSection_Left  ? -3
                                     : kind == kPageSection_First ? -2
                                                                  : -1;
            if (WritePictureCode(*image, kDOC_PROP_ANCHOR_PAGE, 1) != pageCode)
                changed = WriteSetPictureNumber(*image, kDOC_PROP_ANCHOR_PAGE, pageCode);
        }
        if (changed)
            ioDoc.Touch();
    });
    inCall.fView->EndGroupUndo();
    return true;
}
