// Bookmarks and links of styled documents: the commands that create,
// find, list and delete bookmarks (1415, 1416, 1417, 1419), put a link to
// a URL, a project method or a bookmark on a range (1642) and give the
// links of a target (1643). Method and bookmark links are kept as URLs of
// schemes of their own (IDocText::Method8ZToURL, BookmarkToURL), which a
// plain link may not use: a link given as a URL is never taken for one.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VMethodNames.h"
#include "forms/styleddoc/detail/VWriteTables.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VURL.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

constexpr VError VE_WRITE_BAD_BOOKMARK = MakeError(kWriteComponentSignature, 110);
constexpr VError VE_WRITE_BAD_LINK = MakeError(kWriteComponentSignature, 118);
constexpr VError VE_WRITE_BAD_METHOD = MakeError(kWriteComponentSignature, 119);
constexpr VError VE_WRITE_BAD_BOOKMARK_LINK = MakeError(kWriteComponentSignature, 120);
constexpr VError VE_WRITE_BAD_PARAMETER = MakeError(kWriteComponentSignature, 121);

VString wrlink_TextParam(runtime8zLink* inLink, int inNumber)
{
    // A parameter that was not passed gives an empty text, which is left to the code using the
    // name to accept or refuse.
    VString text;
    if (inLink->fParameterCount >= inNumber)
        (void)GetStringParam(inLink, inNumber, text);
    return text;
}

void do_WriteCreateBookmark(runtime8zLink* inLink)
{
    const VString name = wrlink_TextParam(inLink, 2);
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    // Only ranges and elements can carry a bookmark; a whole document, for instance, ends here
    // with error 59.
    if (!target->IsRange() && !target->IsElement()) {
        RaiseLanguageError(59);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    // The bounds are read before the text is opened and converted only after the target has passed
    // the body test.
    target->GetBounds(start, end);
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    // Bookmarks are places of the body.
    if (!target->IsInBody() || target->IsSection()) {
        (void)vThrowError(VE_WRITE_BAD_BOOKMARK);
        return;
    }
    text->RangeToInternal(start, end);
    // The undo step opens after all checks on the target, so a refused target never gets that far.
    // Declared after the scope, it also ends before the scope does.
    StWriteViewUndoStep undo(target.Get());
    // AddBookmark has the last word on the name and the bounds, and its refusal raises the same
    // error as a target outside the body. The text is marked as changed only when the bookmark was
    // added.
    if (!text->GetDocument()->AddBookmark(name, start, end))
        (void)vThrowError(VE_WRITE_BAD_BOOKMARK);
    else
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
}

// The document of parameter 1, retained; null (raised) for none or
// another target.
IWriteIntf* wrlink_Document(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (target && !target->IsDocument()) {
        RaiseLanguageError(59);
        return nullptr;
    }
    // Forget passes the reference on to the caller, which has to adopt it as the commands below
    // do.
    return target.Forget();
}

void do_WriteGetBookmarkRange(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> doc(wrlink_Document(inLink), false);
    const VString name = wrlink_TextParam(inLink, 2);
    // The range stays null for a missing document or an unknown bookmark, and the command then
    // returns a null object without an error of its own.
    VRefPtr<IWriteIntf> range;
    int32_t start = 0;
    int32_t end = 0;
    if (doc && doc->GetDocument()->GetBookmarkRange(name, start, end)) {
        doc->GetDocument()->RangeToLanguage(start, end);
        range.Adopt(doc->RetainNewRange(start, end, kWriteRange_Text));
    }
    _WRReturnJSONObject(inLink, range.Get());
}

void do_WriteGetBookmarkArray(runtime8zLink* inLink)
{
    // The names are copied out inside an inner block, so the document is released before the array
    // is resized and filled.
    std::vector<VString> names;
    {
        VRefPtr<IWriteIntf> doc(wrlink_Document(inLink), false);
        if (doc)
            names = doc->GetDocument()->GetBookmarkNames();
    }
    // The array is always set: emptied when no names were read.
    VDataSource_array_link array(inLink, 2, false);
    if (!array.ResizeForKindAndReport(int32_t(names.size()), CV_StrUnicodeArray, 0, true))
        return;
    EDataSourceError err = kDS_OK;
    // Array elements count from 1, so names[0] goes to element 1. The loop stops at the first
    // element that fails and keeps its error for the report below.
    for (size_t i = 0; i < names.size() && err == kDS_OK; ++i)
        err = array.SetString(int32_t(i) + 1, names[i]);
    // The array is flushed only if all elements were set; otherwise the earlier error is the one
    // reported.
    if (err == kDS_OK)
        err = array.Flush();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_StrUnicodeArray);
}

void do_WriteDeleteBookmark(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> doc(wrlink_Document(inLink), false);
    const VString name = wrlink_TextParam(inLink, 2);
    if (!doc)
        return;
    wrcmd::StWriteText scope(doc.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    // The step is opened before the removal so that the removal and the change mark fall within
    // it. An unknown name changes nothing and raises no error here.
    StWriteViewUndoStep undo(doc.Get());
    if (text->GetDocument()->RemoveBookmark(name))
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
}

// The target of the link commands: a range as given, any other target as
// a text range over its characters.
IWriteIntf* wrlink_RangeTarget(runtime8zLink* inLink)
{
    // Null passes through as null, so callers still have to test the result.
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target || target->IsRange())
        return target.Forget();
    int32_t start = 0;
    int32_t end = 0;
    // An element whose bounds are 4 to 9 becomes a text range from 4 to 9; later steps then work
    // with ranges only.
    target->GetBounds(start, end);
    return target->RetainNewRange(start, end, kWriteRange_Text);
}

// The URL of a link object; false after the error (raised).
bool wrlink_MakeURL(const VJSONObject& inLink, VString& outURL, VString& outBookmark)
{
    // A link object must hold exactly one of these three. They are tried in the order url, method,
    // bookmark, and a second one beside the first is refused. outBookmark is filled only for a
    // bookmark link, which is how the caller knows that it must look the bookmark up.
    const VJSONValue url = inLink.GetProperty(VString("url"));
    const VJSONValue method = inLink.GetProperty(VString("method"));
    const VJSONValue bookmark = inLink.GetProperty(VString("bookmark"));
    // Each refusal goes through here, so a false result comes with one raised error and the caller
    // adds none.
    const auto fail = [](VError inError) {
        (void)vThrowError(inError);
        return false;
    };
    if (!url.IsUndefined()) {
        if (!url.IsString())
            return fail(VE_WRITE_BAD_LINK);
        const VString& text = *url.GetStringPtr();
        // A plain URL never takes the schemes of method and bookmark links.
        std::string lower = text.ToStdString();
        // Only the copy is lowered, so a prefix in capitals is caught too while the stored URL
        // keeps its case. The cast is needed because std::tolower is undefined for negative char
        // values.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!VURL::ContainsOnlySafeCharacters(text) || lower.starts_with("www.") || IDocText::IsOwnLinkURL(text))
            return fail(VE_WRITE_BAD_URL);
        // The extra properties are tested after the URL itself, so a bad URL beside a method
        // reports the URL error.
        if (!method.IsUndefined() || !bookmark.IsUndefined())
            return fail(VE_WRITE_BAD_LINK);
        outURL = text;
        return true;
    }
    if (!method.IsUndefined()) {
        if (!method.IsString())
            return fail(VE_WRITE_BAD_LINK);
        const VString& name = *method.GetStringPtr();
        ACommandEnabler* enabler = ACommandEnabler::GetEnabler();
        // When no enabler is installed, a valid name is enough; with one, the method must also be
        // enabled.
        if (name.IsEmpty() || !IsValidMethodName(name) || (enabler != nullptr && !enabler->IsMethodEnabled(name)))
            return fail(VE_WRITE_BAD_METHOD);
        const VJSONValue parameter = inLink.GetProperty(VString("parameter"));
        // The parameter is optional and may be a string or a number; other kinds, including null
        // and booleans, are refused. When it is absent, a null pointer goes to Method8ZToURL.
        if (!parameter.IsUndefined() && !parameter.IsString() && !parameter.IsNumber())
            return fail(VE_WRITE_BAD_PARAMETER);
        if (!bookmark.IsUndefined())
            return fail(VE_WRITE_BAD_LINK);
        if (!IDocText::Method8ZToURL(name, outURL, parameter.IsUndefined() ? nullptr : &parameter))
            return fail(VE_WRITE_BAD_LINK);
        return true;
    }
    // An object with none of the three properties ends here as well, since an undefined bookmark
    // is not a string.
    if (!bookmark.IsString())
        return fail(VE_WRITE_BAD_LINK);
    outBookmark = *bookmark.GetStringPtr();
    if (outBookmark.IsEmpty() || !IDocText::BookmarkToURL(outBookmark, outURL))
        return fail(VE_WRITE_BAD_BOOKMARK_LINK);
    return true;
}

void do_WriteInsertLink(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(wrlink_RangeTarget(inLink), false);
    VRefPtr<VJSONObject> link(RetainJSONObjectParam(inLink, 2, false), false);
    if (!link)
        return;
    VString url;
    VString bookmark;
    // The link is checked before the target is tested, so a bad link raises its error even when
    // there is no target to put it on.
    if (!wrlink_MakeURL(*link, url, bookmark) || !target)
        return;
    if (!target->IsRange()) {
        RaiseLanguageError(59);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    target->GetBounds(start, end);
    // An empty range has no text to carry a link, and the command ends without an error.
    if (start >= end)
        return;
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    int32_t markStart = 0;
    int32_t markEnd = 0;
    // The bookmark must already exist in the document. Only the answer counts here; the positions
    // found are not used further.
    if (!bookmark.IsEmpty() && !text->GetDocument()->GetBookmarkRange(bookmark, markStart, markEnd)) {
        (void)vThrowError(VE_WRITE_BAD_BOOKMARK_LINK);
        return;
    }
    text->RangeToInternal(start, end);
    // One link per paragraph the range meets, over its text there; the
    // range then covers the links.
    StWriteViewUndoStep undo(target.Get());
    // The pieces are collected before anything is replaced, because replacing changes the
    // paragraphs being walked. With paragraphs at 0 (4 characters) and 5 (6 characters), a range
    // of 2 to 8 gives the pieces 2 to 4 and 5 to 8. Empty overlaps are dropped.
    std::vector<std::pair<int32_t, int32_t>> pieces;
    for (const VDocFlow::ParaAt& at : text->GetFlow()->GetParagraphs()) {
        const int32_t from = std::max(start, at.fStart);
        const int32_t to = std::min(end, at.fStart + at.fParagraph->GetText().GetLength());
        if (from < to)
            pieces.emplace_back(from, to);
    }
    // The shift carries the growth of earlier replacements over to later pieces. If the first
    // piece makes the text 1 longer, the piece 5 to 8 is replaced at 6 to 9. A replacement that
    // shortens the text makes the shift smaller in the same way.
    int32_t shift = 0;
    for (const auto& [from, to] : pieces) {
        const int32_t before = text->GetLength();
        // The shown text has to be read before the call below, which replaces these very
        // characters by the link.
        const VString shown = text->GetText(from + shift, to + shift);
        (void)text->ReplaceRangeByReference(kSpanTextRef_URL, url, shown, from + shift, to + shift);
        shift += text->GetLength() - before;
    }
    if (target->IsRange())
        target->SetRange(start, end + shift);
}

void do_WriteGetLinks(runtime8zLink* inLink)
{
    // The array exists from the start and is returned on all paths, so a missing or unsuitable
    // target gives an empty array, not null.
    VRefPtr<VJSONArray> links(new VJSONArray(), false);
    VRefPtr<IWriteIntf> target(wrlink_RangeTarget(inLink), false);
    if (target && !target->IsRange()) {
        RaiseLanguageError(59);
        target = nullptr;
    }
    if (target) {
        int32_t start = 0;
        int32_t end = 0;
        target->GetBounds(start, end);
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(target.Get(), text, true, true);
        // A null text raises the error here and also keeps the loop below from running, so the
        // command still reaches its return.
        if (text == nullptr)
            (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        for (int32_t at = start; text != nullptr && at < end;) {
            int32_t linkStart = 0;
            int32_t linkEnd = 0;
            VString url;
            // A result other than 1 ends the search, with the links gathered so far kept.
            if (text->GetFlow()->FindNextURL(at, end, linkStart, linkEnd, url) != 1)
                break;
            VRefPtr<VJSONObject> object(new VJSONObject(), false);
            VString name;
            VJSONValue parameter;
            // The forms for methods and bookmarks are tried before the plain URL, since both are
            // stored as URLs too. The property names are those that wrlink_MakeURL reads, so a
            // listed link can be given back to the insert command.
            if (IDocText::URLToMethod8Z(url, name, parameter)) {
                (void)object->SetProperty(VString("method"), VJSONValue(name));
                if (!parameter.IsUndefined())
                    (void)object->SetProperty(VString("parameter"), parameter);
            } else if (IDocText::URLToBookmark(url, name)) {
                (void)object->SetProperty(VString("bookmark"), VJSONValue(name));
            } else {
                (void)object->SetProperty(VString("url"), VJSONValue(url));
            }
            VRefPtr<IWriteIntf> range(target->RetainNewRange(linkStart, linkEnd, kWriteRange_Text), false);
            VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(range.Get()), false);
            (void)object->SetProperty(VString("range"), VJSONValue(rangeObject.Get()));
            (void)links->Push(VJSONValue(object.Get()));
            // The search goes on behind the link found, but always by at least one character, so
            // the loop must end. From 5, a link ending at 12 continues at 12, and one ending at 5
            // continues at 6.
            at = std::max(linkEnd, at + 1);
        }
    }
    returnJSONArray(inLink, links.Get());
}

}   // namespace

void wrcmd_InstallLinkCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaCreateBookmark, &do_WriteCreateBookmark},
        {kCmd_DocumentAreaGetBookmarkRange, &do_WriteGetBookmarkRange},
        {kCmd_DocumentAreaGetBookmarkArray, &do_WriteGetBookmarkArray},
        {kCmd_DocumentAreaDeleteBookmark, &do_WriteDeleteBookmark},
        {kCmd_DocumentAreaInsertLink, &do_WriteInsertLink},
        {kCmd_DocumentAreaGetLinks, &do_WriteGetLinks},
    };
    // The handlers are local to this file, so this table is what makes them reachable; a new link
    // command needs its entry here.
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
