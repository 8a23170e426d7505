// The text commands on styled documents: set text (1574), get text (1575)
// and insert break (1413). The target is normalised to a range; the text is
// read and changed inside a document-access scope, opened writable with
// notification for the changes, so the views showing the document are told
// once.
#include <cstdint>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

constexpr UniChar kWriteTextZWSP = 0x200B;

// The display options of get text by expression mode: 0 computed values
// (URLs show their text), 1 the expressions' sources, 2 what each
// reference shows.
constexpr int32_t kWriteTextRefOptions[] = {2065, 3090, 2048};

enum eWriteBreakKind : uint32_t {
    kBreak_Paragraph = 0,
    kBreak_Page = 1,
    kBreak_Section = 2,
    kBreak_Column = 3,
    kBreak_ParagraphKeep = 4,
};

VString WriteTextRemoveZWSP(const VString& inText)
{
    VString out;
    for (VIndex i = 0; i < inText.GetLength(); ++i)
        if (inText[i] != kWriteTextZWSP)
            out.AppendUniChar(inText[i]);
    return out;
}

// Replaces the insertion range of a mode by a text (or, for a page,
// section or column break, starts a page, section or column after the new
// paragraph end) and moves a kept range as the mode says. The scope
// announces the change when it ends.
void WriteTextApply(wrcmd::ChangeTarget& ioTarget, uint32_t inMode, const VString& inText,
                    uint32_t inBreak = kBreak_Paragraph)
{
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(ioTarget.fRange.Get(), text, false, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    ioTarget.fRange->GetBounds(start, end);
    int32_t from = 0;
    int32_t to = 0;
    wrcmd::InsertionRange(inMode, start, end, from, to);
    text->RangeToInternal(from, to);
    const int32_t before = text->GetLength();
    if (!text->ReplaceRangeByText(inText, nullptr, from, to))
        return;
    const int32_t growth = text->GetLength() - before;
    // The new paragraph after the break; refused only inside a table.
    const int32_t after = from + growth + (to - from);
    // Sections and pages break the body only.
    const bool body = text->IsBody();
    if (body && inBreak == kBreak_Section)
        (void)text->GetDocument()->StartSectionAt(after);
    else if (body && (inBreak == kBreak_Page || inBreak == kBreak_Column))
        (void)text->GetDocument()->BreakBeforeAt(after, inBreak == kBreak_Page ? VDocParagraph::kBreakBefore_Page
                                                                               : VDocParagraph::kBreakBefore_Column);
    if (!ioTarget.fKept)
        return;
    int32_t insertedEnd = to + growth;
    text->RangeToLanguage(from, insertedEnd);
    wrcmd::RangeAfterChange(inMode, insertedEnd - from, start, end);
    ioTarget.fRange->SetRange(start, end);
}

void do_WriteSetText(runtime8zLink* inLink)
{
    VString newText;
    if (!GetStringParam(inLink, 2, newText))
        return;
    newText.ConvertCarriageReturns(eCRM_CR);
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    wrcmd::ChangeTarget range = wrcmd::NormalizeChangeTarget(target.Get());
    uint32_t mode = 0;
    if (!wrcmd::ReadReplaceMode(inLink, 3, mode))
        return;
    if (!range.fRange || !range.fRange->IsRange()) {
        RaiseLanguageError(59);
        return;
    }
    WriteTextApply(range, mode, newText);
}

void do_WriteInsertBreak(runtime8zLink* inLink)
{
    // The mode is checked before the target is read.
    uint32_t mode = 0;
    if (!wrcmd::ReadReplaceMode(inLink, 3, mode))
        return;
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    const uint32_t kind = uint32_t(GetLongParam(inLink, 2));
    if (!target)
        return;
    if (kind > kBreak_ParagraphKeep) {
        RaiseLanguageError(59);
        return;
    }
    wrcmd::ChangeTarget range = wrcmd::NormalizeChangeTarget(target.Get());
    if (!range.fRange || !range.fRange->IsRange()) {
        RaiseLanguageError(59);
        return;
    }
    if (kind != kBreak_Paragraph && kind != kBreak_ParagraphKeep && !range.fRange->IsInBody()) {
        (void)vThrowError(MakeError(kWriteComponentSignature, 111));
        return;
    }
    WriteTextApply(range, mode, VString(u'\r'), kind == kBreak_ParagraphKeep ? kBreak_Paragraph : kind);
}

// The option bits of a fragment's mode.
enum : uint32_t {
    kFragment_FreezeExpressions = 64,   // the source's expressions go in as their values
    kFragment_KeepAsIs = 128,           // no paragraph is started for an append at the very end
};

void do_WriteSetFragment(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    wrcmd::ChangeTarget range = wrcmd::NormalizeChangeTarget(target.Get());
    VRefPtr<IWriteIntf> source(_WRRetainObjectInterface(inLink, 2), false);
    if (!source)
        return;
    uint32_t mode = 0;
    uint32_t options = 0;
    if (!wrcmd::ReadReplaceMode(inLink, 3, kFragment_FreezeExpressions | kFragment_KeepAsIs, mode, options))
        return;
    if (target->IsElement() || !source->IsDocument() || !range.fRange || !range.fRange->IsRange()) {
        RaiseLanguageError(59);
        return;
    }
    // A copy of the whole source, its expressions computed and frozen when
    // asked (through the formula command filter only).
    VRefPtr<VDocText> fragment;
    {
        IDocText* sourceText = nullptr;
        stWriteGetDocumentInterface sourceScope(source.Get(), sourceText, true, true);
        if (sourceText == nullptr) {
            (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
            return;
        }
        fragment.Adopt(sourceText->GetDocument()->Clone());
    }
    if ((options & kFragment_FreezeExpressions) != 0) {
        const VRefEvaluator evaluator = stext::MakeEvaluator(runtime8zLink::LanguageContextOf(inLink));
        (void)fragment->ComputeExpressions(0, -1, evaluator);   // none to compute is no failure
        (void)fragment->FreezeExpressions(0, -1, nullptr);
    }

    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(range.fRange.Get(), text, false, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    range.fRange->GetBounds(start, end);
    int32_t from = 0;
    int32_t to = 0;
    wrcmd::InsertionRange(mode, start, end, from, to);
    text->RangeToInternal(from, to);
    const int32_t before = text->GetLength();
    // The last paragraph's end closes the text: a position at or past it is
    // the very end.
    const int32_t lastEnd = before - 1;
    if (from > 0 && from >= lastEnd && (options & kFragment_KeepAsIs) == 0) {
        // Appending: an empty last paragraph takes the fragment, a full one
        // is followed by a new paragraph first.
        from = to = lastEnd;
        const VDocFlow::ParaAt last = text->GetFlow()->GetParagraphAt(lastEnd);
        const bool lastEmpty = last.fParagraph == nullptr || last.fParagraph->GetText().GetLength() == 0;
        if (!lastEmpty) {
            if (!text->ReplaceRangeByText(VString(u'\r'), nullptr, from, from))
                return;
            from = to = from + 1;
        }
    }
    if (!text->ReplaceRangeByDocument(*fragment, from, to))
        return;
    if (!range.fKept)
        return;
    // What went in: the replaced characters' place plus the growth (an
    // appended paragraph end included).
    int32_t insertedStart = from;
    int32_t insertedEnd = to + (text->GetLength() - before);
    text->RangeToLanguage(insertedStart, insertedEnd);
    wrcmd::RangeAfterChange(mode, insertedEnd - insertedStart, start, end);
    range.fRange->SetRange(start, end);
}

void do_WriteGetText(runtime8zLink* inLink)
{
    uint32_t mode = 0;
    if (inLink->fParameterCount >= 2) {
        mode = uint32_t(GetLongParam(inLink, 2));   // unsigned: a negative mode is refused too
        if (mode > 2) {
            RaiseLanguageError(59);
            return;
        }
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        returnString(inLink, VString());
        return;
    }
    // A picture anchored to the page and a style sheet hold no text.
    if (target->IsFixedNode() || target->IsStyleSheet()) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        returnString(inLink, VString());
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    target->GetBounds(start, end);
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(target.Get(), text, true, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        returnString(inLink, VString());
        return;
    }
    text->RangeToInternal(start, end);
    // Expressions are computed only through the formula command filter.
    const VRefEvaluator evaluator = stext::MakeEvaluator(runtime8zLink::LanguageContextOf(inLink));
    VString result =
        text->GetFlow()->GetPlainText(start, end, kWriteTextRefOptions[mode], mode == 0 ? &evaluator : nullptr);
    if (mode == 0)
        result = WriteTextRemoveZWSP(result);
    returnString(inLink, result);
}

}   // namespace

void wrcmd_InstallTextCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaSetFragment, &do_WriteSetFragment},
        {kCmd_DocumentAreaInsertBreak, &do_WriteInsertBreak},
        {kCmd_DocumentAreaSetText, &do_WriteSetText},
        {kCmd_DocumentAreaGetText, &do_WriteGetText},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
