// The message window and its commands: writing text as in a box or on a
// terminal, the text position, erasing, the progress message switch of a
// process and the user form commands.
#include "forms/runtime/VMessageWindow.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "forms/binary/VUserFormHelper.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFilePath.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "database/VDBTableContext.h"
#include "forms/runtime/detail/VEntryPrinting.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/gui/VWindowServer.h"
#include "values/ProcessNumbers8Z.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

using formevent::kEvent_Load;
const VColor kWhite(255, 255, 255);
const VColor kBlack(0, 0, 0);

// The form of a message window made for the purpose: one hidden button
// that covers the window and grows with it.
constexpr const char* kMessageForm =
    R"({"pages":[null,{"objects":{"zone":{"type":"button","left":0,"top":0,"width":400,"height":400,)"
    R"("sizingX":"grow","sizingY":"grow","display":false}}}]})";

// The user form errors: the form is not defined, or has no binary layout.
constexpr int32_t kErr_FormNotDefined = -9753;
constexpr int32_t kErr_NoBinaryLayout = -9750;

std::atomic<UserFormEditor> sUserFormEditor{nullptr};

// The message windows made for the purpose, by window (the entry is owned
// here; a window closed by other means frees its entry at the next fetch).
std::map<const VWindowData*, saisierec_runtime*>& mw_Made()
{
    // Never destroyed: the message windows still open at exit stay listed
    // (their entries are freed when their window is found closed).
    static auto* sMade = new std::map<const VWindowData*, saisierec_runtime*>;
    return *sMade;
}

void mw_ForgetClosedWindows()
{
    auto& made = mw_Made();
    for (auto it = made.begin(); it != made.end();) {
        saisierec_runtime* entry = it->second;
        if (entry->GetWindow().IsNull() || entry->GetWindow().IsClosed()) {
            it = made.erase(it);
            delete entry;
        } else {
            ++it;
        }
    }
}

VRefPtr<VWindowStack> mw_Stack() { return AdoptRef(RetainProcessWindowStack(processid())); }

// The window's drawing follows what was written.
void mw_Update(saisierec_runtime* inEntry, const VRect& inRect) { inEntry->InvalWindowRect(inRect); }

// A new line: x back to 0, y one line down; at the bottom the content
// moves a line up instead.
void cr(VMessageDialogInfo& ioInfo, const VRect& inBounds)
{
    ioInfo.fPosition.x = 0;
    ioInfo.fPosition.y += ioInfo.fLineHeight;
    if (ioInfo.fPosition.y + ioInfo.fLineHeight > inBounds.GetBottom()) {
        ioInfo.ScrollUp(inBounds, ioInfo.fLineHeight);
        ioInfo.fPosition.y -= ioInfo.fLineHeight;
    }
}

void mw_WriteRun(VMessageDialogInfo& ioInfo, const VString& inRun)
{
    const double width = ioInfo.TextWidth(inRun);
    ioInfo.Text(inRun, ioInfo.fPosition, width);
    ioInfo.fPosition.x += width;
}

// Terminal style: each piece between carriage returns from the text
// position, cut where it passes the right edge.
void mw_WriteTerminal(VMessageDialogInfo& ioInfo, const VRect& inBounds, const VString& inText)
{
    if (!inBounds.Contains(ioInfo.fPosition)) {
        ioInfo.fPosition = VPoint{0, 0};
        ioInfo.Fill(inBounds, kWhite);
    }
    if (inBounds.GetRight() <= 10 || inBounds.GetBottom() <= 12)
        return;
    const UniChar* chars = inText.GetCPointer();
    const VIndex length = inText.GetLength();
    VIndex start = 0;
    while (start <= length) {
        VIndex end = start;
        while (end < length && chars[end] != '\r')
            ++end;
        VString rest(chars + start, end - start);
        while (!rest.IsEmpty()) {
            if (ioInfo.fPosition.x + ioInfo.TextWidth(rest) <= inBounds.GetRight()) {
                mw_WriteRun(ioInfo, rest);
                break;
            }
            // The longest beginning that fits, in characters.
            VIndex fits = 0;
            while (fits < rest.GetLength() &&
                   ioInfo.fPosition.x + ioInfo.TextWidth(VString(rest.GetCPointer(), fits + 1)) <= inBounds.GetRight())
                ++fits;
            // At the start of a line at least one character goes, so that a
            // window narrower than a character still moves on.
            if (fits == 0 && ioInfo.fPosition.x == 0)
                fits = 1;
            if (fits > 0)
                mw_WriteRun(ioInfo, VString(rest.GetCPointer(), fits));
            cr(ioInfo, inBounds);
            rest = VString(rest.GetCPointer() + fits, rest.GetLength() - fits);
        }
        if (end >= length)
            break;
        cr(ioInfo, inBounds);
        start = end + 1;
    }
}

// 88: Show message(text).
void do_message(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    saisierec_runtime* entry = FetchDialogForMessage(inLink);
    if (entry == nullptr)
        return;
    VMessageDialogInfo* info = FetchMessageDialogInfo(entry);
    const VRect bounds = entry->GetFormBounds();
    VRefPtr<VWindowStack> stack = mw_Stack();
    if (!stack || stack->GetEntries().size() <= 1) {
        // Alone in its window, a message shows in a framed box.
        const VRect box{60, 40, std::max(0.0, bounds.width - 120), 180};
        info->Box(box, kWhite, text);
    } else {
        mw_WriteTerminal(*info, bounds, text);
    }
    mw_Update(entry, bounds);
}

// 161: Move text cursor(x; y), in characters and lines.
void do_gotoxy(runtime8zLink* inLink)
{
    const double x = std::max(0.0, GetRealParam(inLink, 1)), y = std::max(0.0, GetRealParam(inLink, 2));
    saisierec_runtime* entry = FetchDialogForMessage(inLink);
    if (entry == nullptr)
        return;
    VMessageDialogInfo* info = FetchMessageDialogInfo(entry);
    const VRect bounds = entry->GetFormBounds();
    VPoint position{x * info->fCharWidth, y * info->fLineHeight};
    if (position.x + info->fCharWidth > bounds.GetRight())
        position.x = bounds.GetRight() - info->fCharWidth;
    if (position.y + info->fLineHeight > bounds.GetBottom())
        position.y = bounds.GetBottom() - info->fLineHeight;
    info->fPosition = position;
}

// 160: Erase window.
void do_eraswind(runtime8zLink* inLink)
{
    saisierec_runtime* entry = FetchDialogForMessage(inLink);
    if (entry == nullptr)
        return;
    VMessageDialogInfo* info = FetchMessageDialogInfo(entry);
    info->fPosition = VPoint{0, 0};
    const VRect bounds = entry->GetFormBounds();
    info->Fill(bounds, kWhite);
    mw_Update(entry, bounds);
}

// 105: Display record({table}): the current record of the table through
// its input form, drawn once into the message window over its content.
void do_DisplayRecord(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (!tableparams::IsTableParam(inLink, 1, &table))
        table = tableparams::GetDefaultTable(inLink);
    if (table <= 0 || !tableparams::IsValidTable(inLink, table))
        return;
    VDBTableContext* records = inLink->GetTableContext(table);
    if (records == nullptr || records->GetCurrentRecord() == nullptr)
        return;
    V8ZDatabase* database = tableparams::Database(inLink);
    VRefPtr<VFormInfo> info;
    VJSONForm* form = LoadPrintForm(database, records->GetTableProxy(), records->GetInputForm(), info);
    if (form == nullptr)
        return;
    saisierec_runtime* entry = FetchDialogForMessage(inLink);
    if (entry == nullptr)
        return;
    VFormContext_runtime context(database, records->GetTableProxy(), runtime8zLink::LanguageContextOf(inLink));
    if (!context.LoadForm(form))
        return;
    (void)context.ExecuteCycle(kEvent_Load, nullptr);
    context.Synchronize();
    // The form fits the window: its objects follow their sizing by the
    // difference of the two sizes.
    const VRect content = entry->GetFormBounds();
    const VRect design = context.GetDesignRect();
    const double dx = content.width - design.GetRight(), dy = content.height - design.GetBottom();
    context.FollowSizeChange(dx, dy);
    VRefPtr<VImageGraphicContext> image =
        AdoptRef(new VImageGraphicContext(int32_t(std::ceil(content.width)), int32_t(std::ceil(content.height))));
    if (image->GetSurface() == nullptr)
        return;
    image->BeginContextUse();
    context.DrawRegion(image.Get(), VRegion(VRect{0, 0, content.width, content.height}));
    image->EndContextUse();
    FetchMessageDialogInfo(entry)->Snapshot(image.Get(), content);
    mw_Update(entry, content);
}

// 175 and 181: the progress messages of the process's long operations,
// off (175) and on again (181).
void do_MessageOnOff(runtime8zLink* inLink)
{
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        process->SetProgressHidden(inLink->GetCommandNumber() == kCmd_MessageOnOff);
}

// The user form commands work on forms with a binary layout whose users
// may change them: a form file, or a stored form whose user-edit stamp is
// 0, has none.
int32_t CheckEditableForm(const VCurrentForm& inForm)
{
    if (!inForm.IsDefined())
        return kErr_FormNotDefined;
    V8ZDatabase* database = inForm.GetDatabase();
    IDBResourceStore* store = database != nullptr ? database->GetFirstResourceStore() : nullptr;
    if (store == nullptr || inForm.GetResourceID() == 0 ||
        !store->FindID(kFormResourceTypeFO8Z, inForm.GetResourceID()))
        return kErr_NoBinaryLayout;
    VBlobWithPtr bytes;
    bool swap = false;
    if (store->GetResBlob(kFormResourceTypeFO8Z, inForm.GetResourceID(), false, bytes, &swap) != 0 ||
        VUserFormHelper::GetLayoutVersion(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) == 0)
        return kErr_NoBinaryLayout;
    return 0;
}

// 807, 808, 809 and 810: Edit form, Create and Delete user form, List user
// forms. Edit form opens the user-form editor on the form, with the object
// library of its optional path; OK tells whether the user saved the form.
void do_UserForms(runtime8zLink* inLink)
{
    SetCallOK(inLink, false);
    const int32_t command = inLink->GetCommandNumber();
    if (command != kCmd_ListUserForms && !CheckForbiddenCommandFromComponent(inLink))
        return;
    VCurrentForm form(tableparams::Database(inLink));
    const bool named = command == kCmd_CreateDeleteUserForm || command == kCmd_DeleteUserForm;
    const int next = ParseFirstFormParam(inLink, command == kCmd_ListUserForms, named, form, false);
    VFilePath library;
    if (command == kCmd_EditForm && next >= 1 && next <= inLink->fParameterCount) {
        VString text;
        if (!GetStringParam(inLink, next, text))
            return;
        GetVFilePathFromLanguagePath(nullptr, text, library, false);
    }
    int32_t error = CheckEditableForm(form);
    if (error == 0 && command == kCmd_EditForm) {
        const UserFormEditor editor = sUserFormEditor.load();
        bool modified = false;
        error = editor != nullptr ? editor(form, library, modified) : kErr_NoBinaryLayout;
        if (error == 0) {
            SetCallOK(inLink, modified);
            return;
        }
    }
    if (error == 0 && named)
        error = command == kCmd_CreateDeleteUserForm ? VUserFormHelper::CreateUserForm(form)
                                                     : VUserFormHelper::DeleteUserForm(form);
    if (error == 0 && command == kCmd_ListUserForms) {
        std::vector<VString> names;
        // The names are added to what the array holds.
        if (!systemcmds::GetTextArrayParam(inLink, 3, names))
            return;
        IDBResourceStore* store = form.GetDatabase()->GetFirstResourceStore();
        error = VUserFormHelper::ListUserForms(store, form.GetResourceID(),
                                               [&names](const VString& inName) { names.push_back(inName); });
        if (error == 0 && !systemcmds::SetTextArrayParam(inLink, 3, names))
            return;
    }
    if (error != 0) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), error);
        return;
    }
    SetCallOK(inLink, true);
}

}   // namespace

void SetUserFormEditor(UserFormEditor inEditor) { sUserFormEditor.store(inEditor); }

VMessageDialogInfo::VMessageDialogInfo() : fFont(VFontMgr::RetainStdFont(0), false)
{
    VFontMetrics metrics(fFont.Get());
    fCharWidth = metrics.GetTextWidth(VString("m"));
    fLineHeight = metrics.GetNormalizedTextHeight();
    fAscent = metrics.GetAscent();
}

double VMessageDialogInfo::TextWidth(const VString& inText) const
{
    return VFontMetrics(fFont.Get()).GetTextWidth(inText);
}

void VMessageDialogInfo::Fill(const VRect& inRect, const VColor& inColor)
{
    std::erase_if(fOperations, [&inRect](const Operation& inOperation) {
        const VRect& r = inOperation.fRect;
        return r.GetLeft() >= inRect.GetLeft() && r.GetTop() >= inRect.GetTop() && r.GetRight() <= inRect.GetRight() &&
               r.GetBottom() <= inRect.GetBottom();
    });
    fOperations.push_back(Operation{Operation::kFill, inRect, inColor, VString()});
}

void VMessageDialogInfo::Text(const VString& inText, const VPoint& inTopLeft, double inWidth)
{
    const VRect rect{inTopLeft.x, inTopLeft.y, inWidth, fLineHeight};
    Fill(rect, kWhite);
    fOperations.push_back(Operation{Operation::kText, rect, kBlack, inText});
}

void VMessageDialogInfo::Box(const VRect& inBox, const VColor& inBackground, const VString& inText)
{
    Fill(inBox, inBackground);
    const VRect frame = inBox.Inset(2, 2);
    fOperations.push_back(Operation{Operation::kFrame, frame.Offset(1, 1), kBlack, VString()});
    fOperations.push_back(Operation{Operation::kFrame, frame, kBlack, VString()});
    fOperations.push_back(Operation{Operation::kTextBox, frame.Inset(1, 1).Inset(5, 5), kBlack, inText});
}

void VMessageDialogInfo::Snapshot(VGraphicContext* inImage, const VRect& inRect)
{
    Fill(inRect, kWhite);
    Operation snapshot{Operation::kSnapshot, inRect, kBlack, VString()};
    snapshot.fImage = VRefPtr<VGraphicContext>(inImage);
    fOperations.push_back(std::move(snapshot));
}

void VMessageDialogInfo::ScrollUp(const VRect& inBounds, double inBy)
{
    for (Operation& operation : fOperations)
        operation.fRect.y -= inBy;
    std::erase_if(fOperations, [&inBounds](const Operation& inOperation) {
        return inOperation.fRect.GetBottom() <= inBounds.GetTop();
    });
    Fill(VRect{inBounds.GetLeft(), inBounds.GetBottom() - inBy, inBounds.width, inBy}, kWhite);
}

void VMessageDialogInfo::Replay(VGraphicContext& ioContext, const VRect& inBounds) const
{
    if (fOperations.empty())
        return;
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    ioContext.SetFont(fFont.Get());
    for (const Operation& operation : fOperations) {
        switch (operation.fKind) {
            case Operation::kFill:
                ioContext.SetFillColor(operation.fColor);
                ioContext.FillRect(operation.fRect);
                break;
            case Operation::kFrame:
                ioContext.SetLineColor(operation.fColor);
                ioContext.FrameRect(operation.fRect);
                break;
            case Operation::kText:
                ioContext.SetTextColor(operation.fColor);
                ioContext.DrawText(operation.fText, VPoint{operation.fRect.x, operation.fRect.y + fAscent});
                break;
            case Operation::kTextBox:
                ioContext.SetTextColor(operation.fColor);
                ioContext.DrawTextBox(operation.fText, operation.fRect, AL_LEFT, true);
                break;
            case Operation::kSnapshot:
                if (auto* image = dynamic_cast<VImageGraphicContext*>(operation.fImage.Get()))
                    ioContext.DrawSurface(image->GetSurface(),
                                          VRect{0, 0, double(image->GetWidth()), double(image->GetHeight())},
                                          operation.fRect);
                break;
        }
    }
    (void)ioContext.RestoreContext();
}

saisierec_runtime* FetchDialogForMessage(runtime8zLink* inLink)
{
    mw_ForgetClosedWindows();
    VRefPtr<VWindowStack> stack = mw_Stack();
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    if (window.IsNull() || window.IsClosed())
        return nullptr;
    if (auto* shown = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window))) {
        saisierec_runtime* entry = shown;
        if (!shown->IsMessageWindow())
            if (auto* running = dynamic_cast<saisierec_runtime*>(GetCommandFormContext(inLink)))
                entry = running;
        if (!entry->GetWindow().IsNull() && !entry->GetWindow().IsVisible())
            myShowWindow(entry->GetWindow());
        return entry;
    }
    // A message window of its own in the process's current window.
    VJSONValue description;
    if (VJSONImporter::ParseString(VString(kMessageForm), description) != VE_OK || !description.IsObject())
        return nullptr;
    V8ZDatabase* database = tableparams::Database(inLink);
    VRefPtr<VJSONForm> form(new VJSONForm(database, nullptr, VString(), nullptr, description.GetObject()), false);
    auto* entry = new saisierec_runtime(database, nullptr, runtime8zLink::LanguageContextOf(inLink), window);
    entry->SetMessageWindow(true);
    entry->SetDialogWindow(true);
    if (!entry->LoadForm(form.Get())) {
        delete entry;
        return nullptr;
    }
    // The window keeps its size: the form only covers it.
    const VRect content = window.GetLocalContentRect();
    entry->Open();
    VWindowServer::Get().ResizeTo(window, content.width, content.height);
    VWindowServer::Get().SetTitle(window, VString());
    mw_Made()[window.GetData()] = entry;
    return entry;
}

VMessageDialogInfo* FetchMessageDialogInfo(saisierec_runtime* inEntry)
{
    if (inEntry->GetMessageDialogInfo() == nullptr) {
        VRefPtr<VMessageDialogInfo> info(new VMessageDialogInfo(), false);
        inEntry->SetMessageDialogInfo(info.Get());
    }
    return inEntry->GetMessageDialogInfo();
}

void CloseMessageWindow(saisierec_runtime* inEntry)
{
    if (inEntry == nullptr)
        return;
    auto& made = mw_Made();
    for (auto it = made.begin(); it != made.end(); ++it)
        if (it->second == inEntry) {
            made.erase(it);
            inEntry->Close();
            delete inEntry;
            return;
        }
}

void InstallMessageWindowCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ShowMessage, &do_message},       {kCmd_DisplayRecord, &do_DisplayRecord},
        {kCmd_MoveTextCursor, &do_gotoxy},     {kCmd_EraseWindow, &do_eraswind},
        {kCmd_MessageOnOff, &do_MessageOnOff}, {kCmd_HideProgressMessages, &do_MessageOnOff},
        {kCmd_EditForm, &do_UserForms},        {kCmd_CreateDeleteUserForm, &do_UserForms},
        {kCmd_ListUserForms, &do_UserForms},   {kCmd_DeleteUserForm, &do_UserForms},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
