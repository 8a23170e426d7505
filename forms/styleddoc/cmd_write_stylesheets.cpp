// Style sheets of styled documents: the commands that make (1650), delete
// (1652), list (1655), find (1656) and import (1673) the paragraph and
// character style sheets of a document. Names are unique across the two
// kinds; the document's default paragraph style ("normal") is never
// listed nor deleted; an import writes only the sheets that differ.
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

// The style sheet kinds of the language (0 characters, 1 paragraphs) and
// the target types the document keeps them under.
constexpr eDocNodeType kSheetTargets[] = {kDOC_NODE_TYPE_UNKNOWN, kDOC_NODE_TYPE_PARAGRAPH};

// Every target other than a paragraph counts as characters, so kDOC_NODE_TYPE_UNKNOWN, the first
// entry of kSheetTargets, gives the character style kind.
eWriteElementKind wrsheet_KindOf(eDocNodeType inTarget)
{
    return inTarget == kDOC_NODE_TYPE_PARAGRAPH ? kWriteElement_ParagraphStyle : kWriteElement_CharacterStyle;
}

// An empty class name means the default style for both kinds, while the "normal" name counts only
// for paragraphs. A character sheet whose class is "normal" is therefore not treated as a default.
bool wrsheet_IsDefault(const VString& inClass, eDocNodeType inTarget)
{
    return inClass.IsEmpty() || (inTarget == kDOC_NODE_TYPE_PARAGRAPH &&
                                 inClass.EqualToString(VString(VDocClassStyleManager::kParaClassNormal), false));
}

// "wri1" 208 with the name as "v".
void wrsheet_ThrowName(const VString& inName)
{
    // The new error starts with one reference, which the pointer takes over without adding
    // another. Forget hands that same reference on to the push.
    VRefPtr<VErrorBase> error(new VErrorBase(VE_WRITE_BAD_STYLE_SHEET), false);
    error->SetString("v", inName);
    _PushRetainedError(error.Forget());
}

// The class name of a display name of parameter n; false (raised) for a
// name that cannot be one.
bool wrsheet_ReadName(runtime8zLink* inLink, int inNumber, VString& outName)
{
    // A parameter beyond the passed count, or one that cannot be read as a string, ends here
    // without the bad name error; that error is kept for names that fail the conversion below.
    if (inLink->fParameterCount < inNumber || !GetStringParam(inLink, inNumber, outName))
        return false;
    // The conversion works on a copy, so the error can still show the name as the caller gave it.
    // outName holds the class name only when the function returns true.
    VString name = outName;
    if (!VDocNode::DisplayNameToClassName(name)) {
        wrsheet_ThrowName(outName);
        return false;
    }
    outName = name;
    return true;
}

}   // namespace

// A class style made from a document object for style sheets of a target
// type (count 1): empty for a document, a copy of a style sheet of the
// same kind, the character attributes of another style sheet, or the
// style at the start of a range or element. Null with language error 59
// for a style sheet that is gone or a section.
VDocClassStyle* WriteCreateClassStyleFromSource(IWriteIntf* inSource, eDocNodeType inTarget)
{
    // The local pointer owns the style on every path, and Forget at the end passes that ownership
    // to the caller, who must release it.
    VRefPtr<VDocClassStyle> style;
    if (inSource == nullptr || inSource->IsSection()) {
        RaiseLanguageError(59);
        return nullptr;
    }
    if (inSource->IsDocument()) {
        style.Adopt(new VDocClassStyle());
    } else if (inSource->IsStyleSheet()) {
        VRefPtr<VDocClassStyle> sheet(inSource->RetainStyleSheet(), false);
        if (!sheet) {
            RaiseLanguageError(59);
            return nullptr;
        }
        if (sheet->GetTargetType() == inTarget) {
            style.Adopt(sheet->Clone());
        } else {
            // Across kinds only the text style is carried over. A character sheet made from a
            // paragraph sheet starts empty and then takes its character attributes, not the rest
            // of the paragraph style.
            style.Adopt(new VDocClassStyle());
            style->SetTextStyle(sheet->GetTextStyle());
        }
    } else {
        int32_t start = 0;
        int32_t end = 0;
        inSource->GetBounds(start, end);
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(inSource, text, true, false);
        style.Adopt(new VDocClassStyle());
        if (text != nullptr) {
            // The range asked for is always one position long. With start 5 and end 9 the end
            // becomes max(6, min(9, 6)) = 6, and with an empty range at 5 it is max(6, min(5, 6))
            // = 6, so an insertion point still yields a style.
            VRefPtr<VTreeTextStyle> styles(text->RetainStyles(start, std::max(start + 1, std::min(end, start + 1))),
                                           false);
            if (styles)
                style->SetTextStyle(styles->fUniform);
        }
    }
    // Target type and element name are set for all branches, since the freshly made styles have
    // not been given them yet. The import compares element names, so it relies on this step too.
    style->SetTargetType(inTarget);
    style->SetElementName(VString(inTarget == kDOC_NODE_TYPE_PARAGRAPH ? VDocClassStyle::kElementParagraph
                                                                       : VDocClassStyle::kElementSpan));
    return style.Forget();
}

namespace {

void do_WriteNewStyleSheet(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> doc(_WRRetainDocumentInterface(inLink, 1), false);
    if (!doc) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    wrcmd::StWriteText scope(doc.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    // The unsigned cast lets one test reject both ends: -1 becomes 4294967295, which is above 1
    // just as 2 is. Only 0 and 1 get through to index kSheetTargets.
    const uint32_t kind = uint32_t(GetLongParam(inLink, 2));
    VString name;
    if (kind > 1) {
        RaiseLanguageError(59);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    if (!wrsheet_ReadName(inLink, 3, name)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VDocText& docText = *text->GetDocument();
    // Names are unique across both kinds; the default style has one.
    bool taken = name.IsEmpty();
    // Both kinds are searched whatever kind was asked for, so a new character sheet is refused if
    // a paragraph sheet already has the name.
    for (eDocNodeType target : kSheetTargets)
        taken = taken || VRefPtr<VDocClassStyle>(docText.RetainStyleSheet(name, target), false);
    if (taken) {
        wrsheet_ThrowName(name);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    const eDocNodeType target = kSheetTargets[kind];
    // The object passed as parameter 1 serves twice: it leads to the document that receives the
    // sheet and it supplies the first attributes. On failure the error is already raised and the
    // result stays null.
    VRefPtr<VDocClassStyle> style(WriteCreateClassStyleFromSource(doc.Get(), target), false);
    VRefPtr<IWriteIntf> result;
    if (style) {
        // A style cloned from another sheet comes from one with its own class, so the new name
        // must be set before the style is added; otherwise it could replace its source.
        style->SetClass(name);
        StWriteViewUndoStep undo(doc.Get());
        if (docText.GetClassStyles().AddOrReplaceClassStyle(style.Get())) {
            docText.Touch();
            (void)text->DeleteRange(0, 0, false);   // marks the text as changed
            // The returned object is looked up by name and kind, so this has to follow the
            // successful add.
            result.Adopt(doc->RetainStyleSheetObject(name, wrsheet_KindOf(target)));
        }
    }
    _WRReturnJSONObject(inLink, result.Get());
}

// Takes either a style sheet object alone or a document plus a name. Both forms end in one sheet
// object, so the checks and the removal below are shared.
void do_WriteDeleteStyleSheet(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    VRefPtr<IWriteIntf> sheet;
    if (inLink->fParameterCount == 2) {
        if (!target->IsDocument()) {
            (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
            return;
        }
        VString name;
        if (!wrsheet_ReadName(inLink, 2, name))
            return;
        // Paragraph sheets are tried first and would win if both kinds held the name. A name found
        // in neither kind ends the command without an error raised here.
        sheet.Adopt(target->RetainStyleSheetObject(name, kWriteElement_ParagraphStyle));
        if (!sheet)
            sheet.Adopt(target->RetainStyleSheetObject(name, kWriteElement_CharacterStyle));
        if (!sheet)
            return;
    } else {
        sheet = target;
    }
    // The style is retained before the removal, which needs its target type and class. An object
    // that is no style sheet, a sheet whose style is gone and the default style all end in error
    // 59.
    VRefPtr<VDocClassStyle> style(sheet->RetainStyleSheet(), false);
    if (!sheet->IsStyleSheet() || !style || wrsheet_IsDefault(style->GetClass(), style->GetTargetType())) {
        RaiseLanguageError(59);
        return;
    }
    wrcmd::StWriteText scope(sheet.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    StWriteViewUndoStep undo(sheet.Get());
    // The document is touched and marked as changed only if a sheet was really removed.
    if (text->GetDocument()->GetClassStyles().RemoveClassStyle(style->GetTargetType(), style->GetClass())) {
        text->GetDocument()->Touch();
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
    }
}

void do_WriteGetStyleSheets(runtime8zLink* inLink)
{
    VRefPtr<VJSONArray> sheets(new VJSONArray(), false);
    VRefPtr<IWriteIntf> doc(_WRRetainDocumentInterface(inLink, 1), false);
    // Without a second parameter both kinds are listed, paragraph sheets first.
    std::vector<eDocNodeType> targets{kDOC_NODE_TYPE_PARAGRAPH, kDOC_NODE_TYPE_UNKNOWN};
    if (doc && inLink->fParameterCount == 2) {
        const int32_t kind = GetLongParam(inLink, 2);
        if (kind == 0 || kind == 1) {
            targets = {kSheetTargets[kind]};
        } else {
            RaiseLanguageError(59);
            // Clearing the document skips the listing, so a bad kind raises the error and still
            // returns an empty array.
            doc = nullptr;
        }
    }
    if (doc) {
        const VDocClassStyleManager& styles = doc->GetDocument()->GetClassStyles();
        for (eDocNodeType target : targets) {
            for (size_t i = 0; i < styles.GetClassStyleCount(target); ++i) {
                VRefPtr<VDocClassStyle> style(styles.RetainClassStyle(target, i), false);
                // Skips empty slots, entries whose own target differs from the list being read,
                // and the default style.
                if (!style || style->GetTargetType() != target || wrsheet_IsDefault(style->GetClass(), target))
                    continue;
                VRefPtr<IWriteIntf> sheet(doc->RetainStyleSheetObject(style->GetClass(), wrsheet_KindOf(target)),
                                          false);
                if (!sheet)
                    continue;
                VRefPtr<VJSONObject> object(IWriteIntf::NewObject(sheet.Get()), false);
                (void)sheets->Push(VJSONValue(object.Get()));
            }
        }
    }
    returnJSONArray(inLink, sheets.Get());
}

void do_WriteGetStyleSheet(runtime8zLink* inLink)
{
    VString name;
    VRefPtr<IWriteIntf> doc(_WRRetainObjectInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> sheet;
    // An empty class name stands for the default style and is not looked up; the result is then
    // null. Unlike the listing, this command does not filter out "normal".
    if (doc && wrsheet_ReadName(inLink, 2, name) && !name.IsEmpty()) {
        sheet.Adopt(doc->RetainStyleSheetObject(name, kWriteElement_ParagraphStyle));
        if (!sheet)
            sheet.Adopt(doc->RetainStyleSheetObject(name, kWriteElement_CharacterStyle));
    }
    _WRReturnJSONObject(inLink, sheet.Get());
}

void do_WriteImportStyleSheets(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    if (!target->IsDocument()) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    if (inLink->fParameterCount < 2)
        return;
    VRefPtr<IWriteIntf> source(_WRRetainObjectInterface(inLink, 2), false);
    if (!source)
        return;
    // Source and target must be different documents. The loop below reads the source's styles by
    // index while adding to the target's, so a shared list would change under the iteration.
    if (!source->IsDocument() || source->GetDocument() == target->GetDocument()) {
        RaiseLanguageError(59);
        return;
    }
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    VDocText& into = *text->GetDocument();
    const VDocClassStyleManager& from = source->GetDocument()->GetClassStyles();
    // One undo step is opened before the first write and spans the whole import, however many
    // sheets are copied.
    StWriteViewUndoStep undo(target.Get());
    bool changed = false;
    for (eDocNodeType type : {kDOC_NODE_TYPE_PARAGRAPH, kDOC_NODE_TYPE_UNKNOWN}) {
        for (size_t i = 0; i < from.GetClassStyleCount(type); ++i) {
            VRefPtr<VDocClassStyle> style(from.RetainClassStyle(type, i), false);
            // Only styles without a class name are passed over. A paragraph style named "normal"
            // is not skipped, so the import can replace the target's default style.
            if (!style || style->GetTargetType() != type || style->GetClass().IsEmpty())
                continue;
            VRefPtr<IWriteIntf> object(source->RetainStyleSheetObject(style->GetClass(), wrsheet_KindOf(type)), false);
            // The sheet already has the requested type, so the helper clones it and the copy keeps
            // its class name, which the lookup below uses.
            VRefPtr<VDocClassStyle> copy(object ? WriteCreateClassStyleFromSource(object.Get(), type) : nullptr, false);
            if (!copy)
                continue;
            VRefPtr<VDocClassStyle> existing(into.GetClassStyles().RetainClassStyle(type, copy->GetClass()), false);
            // Only what differs is written.
            if (existing && existing->GetTextStyle() == copy->GetTextStyle() &&
                existing->GetElementName().EqualToStringRaw(copy->GetElementName()))
                continue;
            (void)into.GetClassStyles().AddOrReplaceClassStyle(copy.Get());
            changed = true;
        }
    }
    // Marking happens once after the loop, and an import that finds nothing to write leaves the
    // document unmarked.
    if (changed) {
        into.Touch();
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
    }
}

}   // namespace

// The handlers are local to this file and are handed out only through this table, so a new command
// needs a row here as well as its function.
void wrcmd_InstallStyleSheetCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaNewStyleSheet, &do_WriteNewStyleSheet},
        {kCmd_DocumentAreaDeleteStyleSheet, &do_WriteDeleteStyleSheet},
        {kCmd_DocumentAreaGetStyleSheets, &do_WriteGetStyleSheets},
        {kCmd_DocumentAreaGetStyleSheet, &do_WriteGetStyleSheet},
        {kCmd_DocumentAreaImportStyleSheets, &do_WriteImportStyleSheets},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
