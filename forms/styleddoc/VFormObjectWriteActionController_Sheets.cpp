// The style-sheet actions of a styled-document area: a sheet given to the
// selection's paragraphs or to its picture (by its name or its 1-based
// place among the sheets of that kind), a new sheet made from the
// selection under a name the user types, a sheet made again from the
// selection after the user confirms, and a sheet deleted. Each change is
// one undo step; a refused name is told by an alert and changes nothing.
#include "forms/styleddoc/VFormObjectWriteActionController.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

// A 1-based place written as a whole number and nothing else.
bool WriteSheetIndex(const VString& inValue, int32_t& outIndex)
{
    const std::string text = inValue.ToStdString();
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 0)
        return false;
    outIndex = int32_t(number);
    return true;
}

VString WriteSheetMessage(int32_t inItem)
{
    VString text;
    VFormObjectWrite_ContextMenu::__GetMenuItemName(inItem, text);
    return text;
}

eDocNodeType WriteSheetKind(bool inImage) { return inImage ? kDOC_NODE_TYPE_IMAGE : kDOC_NODE_TYPE_PARAGRAPH; }

// The sheet at a 1-based place among the sheets of a kind; null outside.
VRefPtr<VDocClassStyle> WriteSheetAt(const VDocText& inDoc, bool inImage, int32_t inIndex)
{
    const size_t count = inDoc.GetClassStyles().GetClassStyleCount(WriteSheetKind(inImage));
    if (inIndex < 1 || size_t(inIndex) > count)
        return nullptr;
    return AdoptRef(inDoc.GetClassStyles().RetainClassStyle(WriteSheetKind(inImage), size_t(inIndex - 1)));
}

// The style sheet the styles at a position make: the character
// attributes there (the paragraph's alignment among them), for paragraphs.
VRefPtr<VDocClassStyle> WriteSheetFromPosition(const VDocFlow& inDoc, int32_t inPos, const VString& inName)
{
    const int32_t length = int32_t(inDoc.GetLength());
    const int32_t end = inPos < length ? inPos + 1 : inPos;
    VRefPtr<VTreeTextStyle> styles = AdoptRef(inDoc.RetainStyles(inPos, end));
    VRefPtr<VDocClassStyle> sheet = AdoptRef(new VDocClassStyle());
    sheet->SetElementName(VString(VDocClassStyle::kElementParagraph));
    sheet->SetTargetType(kDOC_NODE_TYPE_PARAGRAPH);
    sheet->SetClass(inName);
    if (styles)
        sheet->SetTextStyle(styles->fUniform);
    return sheet;
}

// The style sheet a picture makes: its width and height.
VRefPtr<VDocClassStyle> WriteSheetFromPicture(const VDocNode& inPicture, const VString& inName)
{
    VRefPtr<VDocClassStyle> sheet = AdoptRef(new VDocClassStyle());
    sheet->SetElementName(VString("img"));
    sheet->SetTargetType(kDOC_NODE_TYPE_IMAGE);
    sheet->SetClass(inName);
    for (eDocProperty property : {kDOC_PROP_WIDTH, kDOC_PROP_HEIGHT})
        if (const auto it = inPicture.GetProperties().find(property); it != inPicture.GetProperties().end())
            sheet->GetProperties()[property] = it->second;
    return sheet;
}

// A style sheet of that name for any kind of node.
bool WriteHasSheetNamed(const VDocText& inDoc, const VString& inName)
{
    for (eDocNodeType kind :
         {kDOC_NODE_TYPE_PARAGRAPH, kDOC_NODE_TYPE_IMAGE, kDOC_NODE_TYPE_CLASS_STYLE, kDOC_NODE_TYPE_UNKNOWN}) {
        VRefPtr<VDocClassStyle> found = AdoptRef(inDoc.GetClassStyles().RetainClassStyle(kind, inName));
        if (found)
            return true;
    }
    return false;
}

}   // namespace

bool VFormObjectWriteActionController::_InvokeSheetAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
    const bool apply = inAction.fHasParameter && is("styleSheet");
    const bool remove = inAction.fHasParameter && is("deleteStyleSheet");
    const bool update = !inAction.fHasParameter && is("updateStyleSheet");
    const bool newLine = inAction.fHasParameter && is("newLineStyleSheet");
    if (!apply && !remove && !update && !newLine)
        return false;
    const auto target = inAction.fTarget;
    const bool image = target == stCompositeAction::kTarget_Image;
    // Paragraphs without a context or in theirs, pictures in theirs.
    if (!image && target != stCompositeAction::kTarget_None && target != stCompositeAction::kTarget_Paragraph)
        return true;
    IWriteIntf* intf = fArea->GetBoundDocument();
    const VDocText* shown = intf != nullptr ? intf->GetDocument() : nullptr;
    if (!inCall.fEnterable || shown == nullptr)
        return true;
    const VString& value = inAction.fValue;
    VRefPtr<VDocNode> picture;
    if (image) {
        picture = RetainSelectedPicture(*const_cast<VDocText*>(shown), *inCall.fView, inCall.fStart, inCall.fEnd);
        if (!picture)
            return true;
    }
    const VString pictureID = picture ? picture->GetID() : VString();
    // The picture of the change, found again in the document changed.
    auto pictureIn = [&pictureID](VDocText& ioDoc) { return AdoptRef(ioDoc.RetainNodeByID(pictureID)); };
    auto change = [&](const std::function<void(VDocText&)>& inChange) {
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument(inChange);
        inCall.fView->EndGroupUndo();
    };

    if (newLine) {
        // The sheet the selection's paragraphs give the paragraph a line
        // break at their end makes: one of the paragraph sheets by its
        // place, or "auto", their own.
        if (image)
            return true;
        VString next;
        if (!value.EqualToString(VString("auto"), false)) {
            int32_t index = 0;
            VRefPtr<VDocClassStyle> sheet =
                WriteSheetIndex(value, index) ? WriteSheetAt(*shown, false, index) : nullptr;
            if (!sheet)
                return true;
            next = sheet->GetClass();
        }
        change([&](VDocText& ioDoc) {
            bool changed = false;
            for (VDocParagraph* paragraph : fArea->EditedFlow(ioDoc).GetParagraphsOfRange(inCall.fStart, inCall.fEnd)) {
                VDocNode::PropertyMap& properties = paragraph->GetProperties();
                const auto it = properties.find(kDOC_PROP_NEW_PARA_CLASS);
                const VString current = it != properties.end() ? it->second.GetString() : VString();
                if (current.EqualToStringRaw(next))
                    continue;
                if (next.IsEmpty())
                    properties.erase(kDOC_PROP_NEW_PARA_CLASS);
                else
                    properties[kDOC_PROP_NEW_PARA_CLASS].SetString(next);
                changed = true;
            }
            if (changed)
                ioDoc.Touch();
        });
        return true;
    }
    if (apply && value.EqualToString(VString("?"), false)) {
        // A new sheet made from the selection, under a name the user types.
        VString typed;
        if (!Ask(WriteSheetMessage(129), VString(), typed, nullptr))
            return true;
        // A sheet needs a name (the default sheet has none of its own).
        if (typed.IsEmpty() || !VDocNode::DisplayNameToClassName(typed)) {
            VAlert::Alert(WriteSheetMessage(130));
            return true;
        }
        if (WriteHasSheetNamed(*shown, typed)) {
            VAlert::Alert(WriteSheetMessage(131));
            return true;
        }
        VRefPtr<VDocClassStyle> sheet = image ? WriteSheetFromPicture(*picture, typed)
                                              : WriteSheetFromPosition(fArea->EditedFlow(*shown), inCall.fStart, typed);
        // The new sheet is kept and given to the picture, or to the
        // paragraph of the selection's start.
        change([&](VDocText& ioDoc) {
            if (!ioDoc.GetClassStyles().AddOrReplaceClassStyle(sheet.Get()))
                return;
            ioDoc.Touch();
            if (VRefPtr<VDocNode> node = image ? pictureIn(ioDoc) : nullptr)
                node->SetClass(typed);
            else if (!image)
                (void)fArea->EditedFlow(ioDoc).ApplyClassStyle(typed, inCall.fStart, inCall.fStart,
                                                               kDOC_NODE_TYPE_PARAGRAPH);
        });
        return true;
    }
    if (apply) {
        // A sheet by its name, or by its place ("styleSheet?index=2", as the
        // states give it).
        if (value.IsEmpty())
            return true;
        VRefPtr<VDocClassStyle> sheet =
            image ? AdoptRef(shown->GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_IMAGE, value))
                  : AdoptRef(shown->RetainStyleSheet(value, kDOC_NODE_TYPE_PARAGRAPH));
        int32_t index = 0;
        if (!sheet && WriteSheetIndex(value, index))
            sheet = WriteSheetAt(*shown, image, index);
        if (!sheet)
            return true;
        const VString sheetName = sheet->GetClass();
        change([&](VDocText& ioDoc) {
            if (!image) {
                (void)fArea->EditedFlow(ioDoc).ApplyClassStyle(sheetName, inCall.fStart, inCall.fEnd,
                                                               kDOC_NODE_TYPE_PARAGRAPH);
                return;
            }
            VRefPtr<VDocNode> node = pictureIn(ioDoc);
            if (!node || node->GetClass().EqualToStringRaw(sheetName))
                return;
            node->SetClass(sheetName);
            ioDoc.Touch();
        });
        return true;
    }
    if (remove) {
        int32_t index = 0;
        VRefPtr<VDocClassStyle> sheet = WriteSheetIndex(value, index) ? WriteSheetAt(*shown, image, index) : nullptr;
        if (!sheet)
            return true;
        const VString sheetName = sheet->GetClass();
        change([&](VDocText& ioDoc) {
            if (ioDoc.GetClassStyles().RemoveClassStyle(WriteSheetKind(image), sheetName))
                ioDoc.Touch();
        });
        return true;
    }
    // The sheet of the paragraph or picture made again from it, once the
    // user confirms; a node without a sheet of its own updates none.
    if (!VAlert::YesNoAlert(WriteSheetMessage(128)))
        return true;
    VRefPtr<VDocNode> node =
        image ? picture : AdoptRef(fArea->EditedFlow(*shown).RetainNodeAt(inCall.fStart, kDOC_NODE_TYPE_PARAGRAPH));
    if (!node || node->GetClass().IsEmpty())
        return true;
    const VString sheetName = node->GetClass();
    VRefPtr<VDocClassStyle> sheet = image ? WriteSheetFromPicture(*node, sheetName)
                                          : WriteSheetFromPosition(fArea->EditedFlow(*shown), inCall.fStart, sheetName);
    change([&](VDocText& ioDoc) {
        if (ioDoc.GetClassStyles().AddOrReplaceClassStyle(sheet.Get()))
            ioDoc.Touch();
    });
    return true;
}
