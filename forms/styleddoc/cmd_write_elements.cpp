// The elements of styled documents as objects: one by its identifier
// (1549) and those of a target by kind (1550). Tables, their rows and the
// pictures anchored to the page are elements of their own; a paragraph or
// an inline picture is given as the text range over it.
#include <cstdint>
#include <vector>

#include "forms/styleddoc/detail/VWriteTables.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The kinds of element of the language.
enum eElementKind : int32_t {
    kElements_All = 0,
    kElements_Paragraphs = 1,
    kElements_Pictures = 2,
    kElements_Tables = 4,
    kElements_Rows = 5,
    kElements_PagePictures = 100,     // the pictures anchored to the page (a document only)
    kElements_InlinePictures = 200,   // the pictures in the text (a document only)
};

// The text range over an inline picture of that image identifier (null
// when the body shows none).
IWriteIntf* wrelem_RetainInlinePicture(const IWriteIntf& inDoc, const VString& inImageID)
{
    for (const VStyledText::RefAt& ref : inDoc.GetDocument()->GetRefs(0, -1)) {
        if (ref.fKind == int32_t(kSpanTextRef_Image) && ref.fSource.EqualToStringRaw(inImageID))
            return inDoc.RetainNewRange(ref.fStart, ref.fEnd, kWriteRange_Text);
    }
    return nullptr;
}

void do_WriteGetElementByID(runtime8zLink* inLink)
{
    VString id;
    if (inLink->fParameterCount < 2 || !GetStringParam(inLink, 2, id)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> doc(_WRRetainDocumentInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> element;
    VRefPtr<VDocNode> node(doc && !id.IsEmpty() ? doc->GetDocument()->RetainNodeByID(id) : nullptr, false);
    if (node) {
        VDocText& body = *doc->GetDocument();
        switch (node->GetType()) {
            case kDOC_NODE_TYPE_PARAGRAPH:
                element.Adopt(doc->RetainElementByID(id));
                break;
            case kDOC_NODE_TYPE_TABLE:
                element.Adopt(doc->RetainNodeByID(id, kWriteElement_Table, 0, 0, 1, 1));
                break;
            case kDOC_NODE_TYPE_TABLEROW:
                if (const VDocNode* table = node->GetParent(); table != nullptr && table->GetParent() == &body)
                    element.Adopt(doc->RetainNodeByID(table->GetID(), kWriteElement_Rows, 0,
                                                      table->IndexOfChild(node.Get()), 0, 1));
                break;
            case kDOC_NODE_TYPE_IMAGE:
                element.Adopt(doc->RetainNodeByID(id, kWriteElement_Table, 0, 0, 1, 1));
                if (!element)
                    element.Adopt(wrelem_RetainInlinePicture(*doc, id));
                break;
            default:
                break;   // cells and the rest are not handed out by identifier
        }
    }
    _WRReturnJSONObject(inLink, element.Get());
}

void wrelem_Push(VJSONArray& ioArray, IWriteIntf* inElement)
{
    VRefPtr<IWriteIntf> element(inElement, false);
    if (!element)
        return;
    VRefPtr<VJSONObject> object(IWriteIntf::NewObject(element.Get()), false);
    (void)ioArray.Push(VJSONValue(object.Get()));
}

void do_WriteGetElements(runtime8zLink* inLink)
{
    VRefPtr<VJSONArray> elements(new VJSONArray(), false);
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        returnJSONArray(inLink, elements.Get());
        return;
    }
    const bool tableTarget = target->IsElement() && target->GetTargetType() == kWriteElement_Table &&
                             VRefPtr<VDocTable>(target->RetainElementTable(), false);
    // The default kind follows the kind of range.
    int32_t kind = kElements_All;
    if (target->IsRange()) {
        if (target->GetRangeKind() == kWriteRange_Paragraphs)
            kind = kElements_Paragraphs;
        else if (target->GetRangeKind() == kWriteRange_Pictures)
            kind = kElements_Pictures;
        else if (target->GetRangeKind() == kWriteRange_Tables)
            kind = kElements_Tables;
    }
    if (inLink->fParameterCount == 2 && GetLongParam(inLink, 2) != 0)
        kind = GetLongParam(inLink, 2);
    const bool known = kind == kElements_All || kind == kElements_Paragraphs || kind == kElements_Pictures ||
                       kind == kElements_Tables || (kind == kElements_Rows && tableTarget) ||
                       ((kind == kElements_PagePictures || kind == kElements_InlinePictures) && target->IsDocument());
    if (!known || target->IsClassStyle() || !target->IsInBody()) {
        RaiseLanguageError(59);
        returnJSONArray(inLink, elements.Get());
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(target.Get(), text, true, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        returnJSONArray(inLink, elements.Get());
        return;
    }
    const VDocText& doc = *target->GetDocument();
    int32_t start = 0;
    int32_t end = 0;
    target->GetBounds(start, end);
    const auto meets = [start, end](int32_t inFrom, int32_t inTo) {
        return start == end ? (start >= inFrom && start < inTo) : (inFrom < end && start < inTo);
    };
    if (kind == kElements_Rows) {
        VRefPtr<VDocTable> table(target->RetainElementTable(), false);
        for (int32_t r = 0; r < table->GetRowCount(); ++r)
            wrelem_Push(*elements, target->RetainNodeByID(table->GetID(), kWriteElement_Rows, 0, r, 0, 1));
        returnJSONArray(inLink, elements.Get());
        return;
    }
    // Paragraphs (not those of a paragraph target itself), tables (not a
    // table's own), then pictures: in the text, then anchored to the page.
    if ((kind == kElements_All || kind == kElements_Paragraphs) && !tableTarget) {
        for (const VDocFlow::ParaAt& at : doc.GetParagraphs()) {
            const int32_t to = at.fStart + at.fParagraph->GetText().GetLength() + 1;
            if (meets(at.fStart, to))
                wrelem_Push(*elements, target->RetainNewRange(at.fStart, to, kWriteRange_Text));
        }
    }
    if ((kind == kElements_All || kind == kElements_Tables) && !tableTarget) {
        for (size_t i = 0; i < doc.GetChildCount(); ++i) {
            VRefPtr<VDocNode> block(doc.RetainChild(int32_t(i)), false);
            int32_t from = 0;
            int32_t to = 0;
            if (block && block->GetType() == kDOC_NODE_TYPE_TABLE && doc.GetNodeRange(block.Get(), from, to) &&
                VDocFlow::RangeMeetsBlock(start, end, from, to))
                wrelem_Push(*elements, target->RetainNodeByID(block->GetID(), kWriteElement_Table, 0, 0, 1, 1));
        }
    }
    const bool pictures = kind == kElements_All || kind == kElements_Pictures;
    if (pictures || kind == kElements_InlinePictures) {
        for (const VStyledText::RefAt& ref : doc.GetRefs(start, end)) {
            if (ref.fKind == int32_t(kSpanTextRef_Image) && meets(ref.fStart, ref.fEnd))
                wrelem_Push(*elements, target->RetainNewRange(ref.fStart, ref.fEnd, kWriteRange_Text));
        }
    }
    // Pictures anchored to the page belong to the whole document.
    if ((pictures && target->IsDocument()) || kind == kElements_PagePictures) {
        for (const auto& image : doc.GetFloatingImages())
            wrelem_Push(*elements, target->RetainNodeByID(image->GetID(), kWriteElement_Table, 0, 0, 1, 1));
    }
    returnJSONArray(inLink, elements.Get());
}

}   // namespace

void wrcmd_InstallElementCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaGetElementById, &do_WriteGetElementByID},
        {kCmd_DocumentAreaGetElements, &do_WriteGetElements},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
