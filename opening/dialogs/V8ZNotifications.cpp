// Notifications, a server's message dialog and the SQL menu's updater.
#include "opening/dialogs/V8ZNotifications.h"

#include <atomic>

#include "database/V8ZDatabase.h"
#include "database/VMethodList.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// Atomic because the updater may be installed on one task and called on another. Null means that
// none is installed.
std::atomic<SQLMenuUpdater> sSQLMenuUpdater{nullptr};

// True only when the manager exists, the lookup succeeds and the entry has text. Callers use
// outText only after true, so an empty entry counts as missing and leads to their fallback.
bool ListEntry(int32_t inList, int32_t inIndex, VString& outText)
{
    V8ZLocalizationManager* manager = GetApplicationLocalizationManager();
    return manager != nullptr && manager->LocalizeStrSharpCode(inList, inIndex, outText) && !outText.IsEmpty();
}

// Replaces the first "^n" of the text.
void ReplaceFirst(VString& ioText, const char* inMark, const VString& inBy)
{
    const std::string text = ioText.ToStdString();
    const size_t at = text.find(inMark);
    if (at == std::string::npos)
        return;
    // The + 2 skips the mark itself, so inMark must be exactly two characters long, as "^0" and
    // "^1" are.
    ioText = VString((text.substr(0, at) + inBy.ToStdString() + text.substr(at + 2)).c_str());
}

// The dialog of one server message: it lives until its dialog goes.
class VServerMessageDelegate : public I8ZDialogDelegate {
public:
    // The delegate deletes itself here, so it must come from new and must not be touched once its
    // dialog is gone.
    void DoDialogDestroyed(V8ZDialog*) override { delete this; }
};

}   // namespace

void InstallNotification(const VString& inText, bool inUrgent)
{
    if (inText.IsEmpty())
        return;
    // In the background the application asks for the user's attention
    // before the notification shows.
    if (VTask::GetCurrent() != nullptr && VTask::GetCurrent() == VTask::GetMain() &&
        !VWindowServer::Get().IsApplicationActive())
        VAlert::RequestUserAttention(inUrgent);
    (void)DeliverUserNotification(VString(), inText);
}

void InstallNotification(int32_t inList, int32_t inIndex, bool inUrgent)
{
    VString text;
    if (ListEntry(inList, inIndex, text))
        InstallNotification(text, inUrgent);
}

VString StoredProcErrorText(int32_t inNumber)
{
    VString text;
    // The range of the number picks the list and the entry: 1005 reads entry 5 of list 35, 12
    // reads entry 12 of list 29, and -20003 reads entry 3 of list 159. The value 1000 still
    // belongs to list 29. Zero and -1 down to -20000 have no list and come back as digits.
    if (inNumber > 1000) {
        if (ListEntry(35, inNumber - 1000, text))
            return text;
    } else if (inNumber >= 1) {
        if (ListEntry(29, inNumber, text))
            return text;
    } else if (inNumber < -20000) {
        if (ListEntry(159, -inNumber - 20000, text))
            return text;
    }
    // A number the lists do not word is shown as itself.
    return VString(std::to_string(inNumber).c_str());
}

void NotifyStoredProcError(const V8ZDatabase* inHost, int32_t inMethodID, int16_t inNumber)
{
    if (inNumber == 0)
        return;
    VString method;
    if (inHost != nullptr && inMethodID != 0)
        if (VMethodList* list = inHost->GetProjectMethodList();
            list == nullptr || !list->GetMethodName(inMethodID, method))
            method.Clear();   // an unknown method is named by nothing
    VString message;
    if (!ListEntry(100, 11, message))
        message = VString("The method ^1 run on the server failed: ^0");
    // With the built-in wording, a method named Import and an unlisted error 1005 give "The method
    // Import run on the server failed: 1005".
    ReplaceFirst(message, "^0", StoredProcErrorText(inNumber));
    ReplaceFirst(message, "^1", method);
    InstallNotification(message, true);
}

bool ShowServerMessage(const VString& inText)
{
    if (gDatabase_dial8z == nullptr)
        return false;
    VString title("Message from 8Z Server");
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStringWithKey(VString("ServerMessageTitle"), found) && !found.IsEmpty())
            title = found;
    }
    // The headless log shows the text.
    VRefPtr<VJSONObject> data = AdoptRef(new VJSONObject());
    (void)data->SetPropertyAsString(VString("main"), inText);
    // Until a dialog exists the delegate belongs to this function, which deletes it when Create
    // fails. After that DoDialogDestroyed frees it, so no later path here may delete it.
    auto* delegate = new VServerMessageDelegate();
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("attention2"), delegate, data.Get());
    if (dialog == nullptr) {
        delete delegate;
        return false;
    }
    dialog->SetString(VString("mess0"), title, false);
    dialog->SetString(VString("mess1"), inText, false);
    // A dialog that is already done when Show returns counts as not shown; it is closed here and
    // the caller gets false.
    const bool shown = dialog->Show(V8ZDialog::kWindow_Plain, 0) && !dialog->IsDone();
    if (!shown)
        dialog->Close(false);
    // A shown window holds its dialog until it closes.
    dialog->Release();
    return shown;
}

void SetSQLMenuUpdater(SQLMenuUpdater inUpdater) { sSQLMenuUpdater.store(inUpdater); }

void UpdateSQLMenu()
{
    // The pointer is loaded once, so the test and the call see the same updater even if another
    // task replaces it in between.
    if (SQLMenuUpdater updater = sSQLMenuUpdater.load())
        updater();
}

}   // namespace ovak
