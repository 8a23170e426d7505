// Clipboard commands: typed data, text, pictures and file references on the
// pasteboard in use (the drag's during a drag and drop, else the system
// pasteboard), and the list of the kinds it holds. Failures show in OK and
// in the results (-102 for a kind that is absent), never as errors. A
// private command sends an edit action to what has the keyboard focus.
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/VFocusable.h"
#include "platform/gui/VPasteboard.h"
#include "values/ProcessNumbers8Z.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace coreruntime {

namespace {

// Negative, so it can't be mistaken for the size 0 that a kind holding no bytes gives. It also
// answers a kind parameter that can't be read.
constexpr int32_t clip_kAbsent = -102;

VString clip_ScrapKindOfMime(const VString& inMime) { return VScrap::PictureKindOfMime(inMime); }

VString clip_MimeOfScrapKind(const VString& inKind) { return VScrap::MimeOfPictureKind(inKind); }

void do_TestClipboard(runtime8zLink* inLink)
{
    VString kind;
    if (!GetStringParam(inLink, 1, kind)) {
        returnLong(inLink, clip_kAbsent);
        return;
    }
    const VPasteboard& scrap = GetScrap();
    // This kind is answered by whether the pasteboard has a picture at all, and the result is then
    // 1, not a byte count. For the other kinds the result is the size of the data.
    if (kind == VString("8PCT")) {
        returnLong(inLink, scrap.IsPictureAvailable() ? 1 : clip_kAbsent);
        return;
    }
    returnLong(inLink, scrap.IsDataAvailable(kind) ? int32_t(scrap.GetDataSize(kind)) : clip_kAbsent);
}

void do_GetClipboard(runtime8zLink* inLink)
{
    VString kind;
    std::vector<uint8_t> data;
    // When the kind can't be read the pasteboard is not asked and the data stays empty. The blob
    // parameter is still written below, so the caller's earlier content doesn't pass for a result.
    if (GetStringParam(inLink, 1, kind))
        (void)GetScrap().GetData(kind, data);
    (void)SetBlobParam(inLink, 2, data.data(), int64_t(data.size()));
    // OK depends on bytes being there: a kind that is present but holds nothing also gives false.
    valuecmds::SetOK(inLink, !data.empty());
}

void do_ClearClipboard(runtime8zLink* inLink)
{
    GetScrap().ClearAllData();
    valuecmds::SetOK(inLink, true);
}

void do_AppendClipboard(runtime8zLink* inLink)
{
    // Set first, so that the early return leaves OK false. The final call replaces it with the
    // outcome of the write.
    valuecmds::SetOK(inLink, false);
    VString kind;
    VMemoryBuffer<> bytes;
    // Both parameters are read before the pasteboard is touched, so an unreadable one can't cost
    // the user the current content.
    if (!GetStringParam(inLink, 1, kind) || !GetBlobParam(inLink, 2, bytes))
        return;
    VPasteboard& scrap = GetScrap();
    // Data of a kind already there replaces the whole content.
    if (scrap.IsDataAvailable(kind))
        scrap.ClearAllData();
    valuecmds::SetOK(inLink, scrap.PutData(kind, bytes.GetDataPtr(), bytes.GetDataSize()));
}

void do_SetPictureToClipboard(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    // The kind and the picture are checked before the clearing below. A picture whose format has
    // no pasteboard kind, or an empty one, leaves the pasteboard as it was.
    const VString kind = clip_ScrapKindOfMime(picture.GetKindText());
    if (kind.IsEmpty() || picture.IsPictEmpty())
        return;
    VPasteboard& scrap = GetScrap();
    scrap.ClearAllData();
    const std::vector<uint8_t> bytes(picture.GetDataPtr(), picture.GetDataPtr() + picture.GetDataSize());
    valuecmds::SetOK(inLink, scrap.PutPictureData(kind, bytes));
}

void do_GetPictureFromClipboard(runtime8zLink* inLink)
{
    VPicture picture;
    VString kind;
    std::vector<uint8_t> bytes;
    // The kind comes back with the bytes and is needed to name their format when the picture is
    // built. Zero bytes count as no picture.
    bool found = GetScrap().GetPictureData(kind, bytes) && !bytes.empty();
    if (found)
        found = picture.FromPtr(bytes.data(), VSize(bytes.size()), clip_MimeOfScrapKind(kind)) == VE_OK;
    // A failed decoding may have left something in the picture, so it is replaced with an empty
    // one. The parameter is assigned in both cases and only OK tells them apart.
    if (!found)
        picture = VPicture();
    (void)SetVPictureParam(inLink, 1, picture);
    valuecmds::SetOK(inLink, found);
}

void do_SetTextToClipboard(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    VPasteboard& scrap = GetScrap();
    // Clearing comes after the text has been read and before it is put, so the new text doesn't
    // stand beside older data of other kinds.
    scrap.ClearAllData();
    valuecmds::SetOK(inLink, scrap.PutText(text, eCRM_LF));
}

void do_GetTextFromClipboard(runtime8zLink* inLink)
{
    VString text;
    const VPasteboard& scrap = GetScrap();
    // The text is fetched only if the pasteboard announces some. Failure of either step gives an
    // empty result with OK false, which tells it from a text that is really empty.
    const bool found = scrap.IsTextAvailable() && scrap.GetText(text);
    if (!found)
        text.Clear();
    returnString(inLink, text);
    valuecmds::SetOK(inLink, found);
}

void do_GetPasteboardDatasType(runtime8zLink* inLink)
{
    std::vector<VString> kinds, nativeKinds, names;
    GetScrap().GetAvailableKinds(kinds, nativeKinds, names);
    // The first array that can't be set stops the later ones and makes OK false. The names are
    // optional and written only when a third parameter is passed.
    bool ok = systemcmds::SetTextArrayParam(inLink, 1, kinds) && systemcmds::SetTextArrayParam(inLink, 2, nativeKinds);
    if (ok && inLink->fParameterCount >= 3)
        ok = systemcmds::SetTextArrayParam(inLink, 3, names);
    valuecmds::SetOK(inLink, ok);
}

void do_SetFileToPasteboard(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    VFilePath path;
    GetVFilePathFromLanguagePath(nullptr, text, path, false);
    // A text that converts to no path ends here, before anything on the pasteboard is cleared.
    if (path.GetPath().IsEmpty())
        return;
    VPasteboard& scrap = GetScrap();
    // A star as second parameter adds the file to those already there. With file A present, a star
    // keeps A; without the star, or when the pasteboard holds only text, the content is cleared
    // first.
    if (!IsStarParam(inLink, 2) || !scrap.IsFileAvailable())
        scrap.ClearAllData();
    valuecmds::SetOK(inLink, scrap.PutFilePath(path));
}

void do_GetFileFromPasteboard(runtime8zLink* inLink)
{
    const int32_t index = GetLongParam(inLink, 1);
    VString result;
    bool found = false;
    // The index is 1-based. With three paths, 2 reads paths[1], while 0 and 4 give an empty text
    // and OK false. Testing for at least 1 first also keeps a negative index from becoming a huge
    // size_t.
    if (index >= 1) {
        const std::vector<VFilePath> paths = GetScrap().GetFilePaths();
        if (size_t(index) <= paths.size()) {
            result = paths[size_t(index) - 1].GetPath();
            found = true;
        }
    }
    returnString(inLink, result);
    valuecmds::SetOK(inLink, found);
}

// Private command 1366: the edit action ("copy", "paste", "cut", "clear",
// "selectAll", "undo" or "redo") performed by the focused element, only
// when the window with the keyboard focus is the calling process's. The
// result is the element's answer; false for another text, another
// process's focus or no focus.
void do_CallFocus(runtime8zLink* inLink)
{
    VString text;
    bool done = false;
    // The window and the focused element are two separate conditions: the window must exist and
    // belong to the calling process, and an element must hold the focus. If one fails, no action
    // is sent and the result stays false.
    const VWindow window = GetKeyboardFocus8Z();
    IFocusable* focus = IFocusable::sFocus;
    if (GetStringParam(inLink, 1, text) && !window.IsNull() && getprocessid(window) == processid() &&
        focus != nullptr) {
        static const struct {
            const char* fName;
            EFocusEditAction fAction;
        } kActions[] = {
            {"copy", EFocusEditAction::kCopy},
            {"paste", EFocusEditAction::kPaste},
            {"cut", EFocusEditAction::kCut},
            {"clear", EFocusEditAction::kClear},
            {"selectAll", EFocusEditAction::kSelectAll},
            {"undo", EFocusEditAction::kUndo},
            {"redo", EFocusEditAction::kRedo},
        };
        // The first matching name ends the search. A text outside the table runs no action and
        // leaves the result false.
        for (const auto& action : kActions) {
            if (text.EqualToString(VString(action.fName), true)) {
                done = focus->DoFocusEditAction(action.fAction);
                break;
            }
        }
    }
    returnBool(inLink, done);
}

}   // namespace

void InstallCommands_clipboard()
{
    // Static, so the table stays valid after this function returns. The private command goes
    // through its own registration call below, apart from these.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_TestClipboard, &do_TestClipboard},
        {kCmd_GetClipboard, &do_GetClipboard},
        {kCmd_ClearClipboard, &do_ClearClipboard},
        {kCmd_AppendClipboard, &do_AppendClipboard},
        {kCmd_SetPictureToClipboard, &do_SetPictureToClipboard},
        {kCmd_GetPictureFromClipboard, &do_GetPictureFromClipboard},
        {kCmd_SetTextToClipboard, &do_SetTextToClipboard},
        {kCmd_GetTextFromClipboard, &do_GetTextFromClipboard},
        {kCmd_GetPasteboardDataType, &do_GetPasteboardDatasType},
        {kCmd_SetFileToPasteboard, &do_SetFileToPasteboard},
        {kCmd_GetFileFromPasteboard, &do_GetFileFromPasteboard},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {{kPrivateCmd_CallFocus, &do_CallFocus}};
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
