// The Execute Method dialog and the run of one method.
#include "app/dialogs/detail/V8ZExecMethodDialog.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "database/VMethodList.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "platform/core/VError.h"
#include "platform/core/VUUID.h"
#include "resources/VPrefRecords.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// The new-process choice, kept between uses as the preference 'NwPR' of
// the resource chain; without a chain (or one refusing writes) for the
// application's life.
std::atomic<int32_t> sNewProcessChoice{1};
constexpr int16_t kNewProcessPrefID = 1;

int32_t GetNewProcessChoice() { return GetPrefLong(FourCC("NwPR"), kNewProcessPrefID, sNewProcessChoice.load()); }

void SaveNewProcessChoice(bool inNewProcess)
{
    sNewProcessChoice.store(inNewProcess ? 1 : 0);
    (void)SetPrefLong(FourCC("NwPR"), kNewProcessPrefID, inNewProcess ? 1 : 0);
}
// The counter of processes started by the dialog.
std::atomic<int32_t> sAutoProcesses{0};

const VString kMethodList("listeProc"), kMethodListItems("listeProcItems"), kDoubleClicked("doisexe"),
    kNewProcess("cbnewprocess"), kPlaces("vClientsLists"), kPlacesItems("vClientsListsItems"), kExecute("bex"),
    kDebug("bDebug");

// A method's first line marks it invisible when its attributes say so.
bool IsInvisible(const std::string& inSource)
{
    const size_t end = inSource.find('\n');
    const std::string first = inSource.substr(0, end);
    if (first.rfind("//%attributes", 0) != 0)
        return false;
    std::string packed;
    for (char c : first)
        if (c != ' ' && c != '\t')
            packed += c;
    return packed.find("\"invisible\":true") != std::string::npos;
}

void Say(const VString& inText) { attention(inText, nullptr); }

VString Joined(const std::vector<VString>& inLines)
{
    std::string text;
    for (const VString& line : inLines) {
        if (!text.empty())
            text += '\n';
        text += line.ToStdString();
    }
    return VString(text.c_str());
}

class ExecProcDelegate : public I8ZDialogDelegate {
public:
    explicit ExecProcDelegate(const std::vector<VString>& inMethods) : fMethods(inMethods) {}

    void DoDialogLoaded(V8ZDialog* inDialog) override
    {
        inDialog->SetString(kMethodListItems, Joined(fMethods), false);
        inDialog->SetLong(kMethodList, fMethods.empty() ? 0 : 1);
        inDialog->SetLong(kDoubleClicked, 0);
        inDialog->SetLong(kNewProcess, GetNewProcessChoice() != 0 ? 1 : 0);
        // Here; on a remote client also the server and the clients it
        // knows. A local application runs methods here only.
        fPlaces.assign(1, AppDialogListText(1029, 7));
        IProcessServerRequests* server = GetProcessServerRequests();
        if (server != nullptr) {
            fPlaces.push_back(AppDialogListText(1029, 8));
            buildclientslist(*server, fPlaces);
        }
        inDialog->SetString(kPlacesItems, Joined(fPlaces), false);
        inDialog->SetLong(kPlaces, 1);
        inDialog->SetEnabled(kPlaces, false, server != nullptr);
        _Update(inDialog);
    }
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*) override { _Update(inDialog); }
    void DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject*) override { _Update(inDialog); }
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction) override
    {
        if (inAction.EqualToString(kMethodList, true)) {
            // A double click on a method runs it.
            if (_Selected(inDialog) > 0) {
                inDialog->SetLong(kDoubleClicked, 1);
                fEnd = kEnd_DoubleClick;
                inDialog->Validate();
            }
        } else if (inAction.EqualToString(kExecute, true)) {
            fEnd = kEnd_Execute;
            inDialog->Validate();
        } else if (inAction.EqualToString(kDebug, true)) {
            fEnd = kEnd_Debug;
            inDialog->Validate();
        }
    }
    void DoDialogClosed(V8ZDialog* inDialog) override
    {
        SaveNewProcessChoice(inDialog->GetLong(kNewProcess) != 0);
        fPlace = inDialog->GetLong(kPlaces);
        if (fPlace < 1 || size_t(fPlace) > fPlaces.size())
            fPlace = 1;
        if (fPlace >= 3) {
            // A client: its name without the list's prefix.
            const std::string prefix = AppDialogListText(1029, 9).ToStdString();
            std::string shown = fPlaces[size_t(fPlace - 1)].ToStdString();
            if (shown.rfind(prefix, 0) == 0)
                shown.erase(0, prefix.size());
            fClientName = VString(shown.c_str());
        }
        fNewProcess = inDialog->GetLong(kNewProcess) != 0;
        const int32_t selected = _Selected(inDialog);
        if (selected > 0)
            fChosen = fMethods[size_t(selected - 1)];
        if (!inDialog->IsValidated())
            fEnd = kEnd_None;
    }

    enum EEnd { kEnd_None, kEnd_DoubleClick, kEnd_Execute, kEnd_Debug };
    EEnd fEnd = kEnd_None;
    VString fChosen;
    VString fClientName;
    int32_t fPlace = 1;
    bool fNewProcess = false;

private:
    int32_t _Selected(V8ZDialog* inDialog) const
    {
        const int32_t line = inDialog->GetLong(kMethodList);
        return line >= 1 && size_t(line) <= fMethods.size() ? line : 0;
    }
    void _Update(V8ZDialog* inDialog)
    {
        const int32_t place = inDialog->GetLong(kPlaces);
        if (place >= 2) {
            // The server or another client: never a new process.
            inDialog->SetLong(kNewProcess, 0);
            inDialog->SetEnabled(kNewProcess, true, false);
        } else {
            inDialog->SetEnabled(kNewProcess, true, true);
        }
        const bool selected = _Selected(inDialog) > 0;
        inDialog->SetEnabled(kExecute, false, selected);
        // This application has no debugger to run a method under (here,
        // and never on the server or another client).
        inDialog->SetEnabled(kDebug, false, false);
    }

    std::vector<VString> fMethods;
    std::vector<VString> fPlaces;
};

}   // namespace

int32_t GetLastExecProcessNumber() { return sAutoProcesses.load(); }

void buildclientslist(IProcessServerRequests& ioServer, std::vector<VString>& ioPlaces)
{
    std::vector<std::pair<VString, int32_t>> clients;
    StErrorMark errorMark;
    if (!ioServer.GetRegisteredClients(clients)) {
        // A request that fails leaves the list as it was.
        errorMark.Drop();
        return;
    }
    const std::string prefix = AppDialogListText(1029, 9).ToStdString();
    for (const auto& client : clients)
        ioPlaces.push_back(VString((prefix + client.first.ToStdString()).c_str()));
}

std::vector<VString> GetExecutableMethodNames(V8ZDatabase_application* inDatabase)
{
    std::vector<VString> names;
    VFile* structure = inDatabase != nullptr ? inDatabase->GetStructureFile() : nullptr;
    if (structure == nullptr)
        return names;
    const auto addAllowed = [&](VDBLanguageRoot* inRoot, const VString& inName) {
        VRefPtr<VMethodInfo> method = AdoptRef(RetainRootMethodInfo(inRoot, inName));
        if (method && method->IsAllowed(nullptr))
            names.push_back(inName);
    };
    if (!inDatabase->IsProject() && inDatabase->GetProject() == nullptr) {
        // A binary database's methods are its method list's records.
        VDBLanguageRoot* root = PrepareHostLanguageRoot(inDatabase);
        VMethodList* list = inDatabase->GetProjectMethodList();
        for (int32_t n = 1; list != nullptr && n <= list->GetCount(); ++n) {
            VRefPtr<VMethodInfo> info = AdoptRef(list->RetainNthMethodInfo(n));
            if (!info || info->IsTrashed() || info->GetInvisibleFlag())
                continue;
            VString name;
            info->GetName(name);
            addAllowed(root, name);
        }
    } else {
        VStartupMethodSources sources;
        if (!ReadStartupMethodSources(*structure, sources))
            return names;
        VDBLanguageRoot* root = PrepareHostLanguageRoot(inDatabase);
        for (const auto& [name, source] : sources.fMethods)
            if (!IsInvisible(source))
                addAllowed(root, VString(name.c_str()));
    }
    std::sort(names.begin(), names.end(),
              [](const VString& a, const VString& b) { return a.CompareToString(b, false) == CR_SMALLER; });
    return names;
}

bool ExecOneProc(V8ZDatabase_application* inDatabase, int32_t inCodeType, const VString& inMethodName, int32_t inNumber,
                 bool inDebug, bool inNewProcess, int32_t inClientIndex, bool inOnServer, const VString& inClientName)
{
    if (inDatabase == nullptr)
        return false;
    if (inCodeType == kExecCode_DatabaseMethod) {
        if (inOnServer || inClientIndex > 0)
            return false;
        if (inDatabase != gDatabase_application || inNumber == 0)
            return false;
        return RunHostDatabaseMethod(inDatabase, inNumber) == kStartupRun_Done;
    }
    if (inCodeType != kExecCode_ProjectMethod)
        return false;
    VDBLanguageRoot* root = PrepareHostLanguageRoot(inDatabase);
    VRefPtr<VMethodInfo> method = AdoptRef(RetainRootMethodInfo(root, inMethodName));
    if (!method) {
        std::string text = AppDialogListText(96, 21).ToStdString() + ": " + inMethodName.ToStdString();
        Say(VString(text.c_str()));
        return false;
    }
    if (!method->IsAllowed(nullptr)) {
        Say(AppDialogListText(91, 63));
        return false;
    }
    if (inOnServer || (inClientIndex > 0 && !inClientName.IsEmpty())) {
        // Runs elsewhere belong to remote clients; a request that fails is
        // let go.
        IProcessServerRequests* server = GetProcessServerRequests();
        if (server == nullptr)
            return false;
        StErrorDrop dropped;
        bool sent = false;
        if (inOnServer) {
            int32_t number = 0;
            sent = server->RunOnServer(inMethodName, inMethodName, -1, 0, false, nullptr, 0, number);
        } else {
            sent = server->ExecuteOnClient(inClientName, inMethodName, 0, nullptr, 0, GetClientCallSender());
        }
        return sent;
    }
    if (inNewProcess) {
        const int32_t n = sAutoProcesses.fetch_add(1) + 1;
        const std::string name = "P_" + std::to_string(n);
        VRefPtr<V8ZMethodCallParameters> params = AdoptRef(new V8ZMethodCallParameters);
        const uint32_t flags = inDebug ? 31 : 15;
        return LaunchMethodTask(method.Get(), false, 0, VString(name.c_str()), 3, flags, params.Get(), nullptr, nullptr,
                                VUUID(), root) > 0;
    }
    return RunHostProjectMethod(inDatabase, inMethodName) == kStartupRun_Done;
}

void execproc()
{
    V8ZDatabase_application* db = gDatabase_application;
    if (db == nullptr || gDatabase_dial8z == nullptr)
        return;
    ExecProcDelegate delegate(GetExecutableMethodNames(db));
    if (V8ZDialog::RunModal(VString("ExecProc"), &delegate) == V8ZDialog::kModal_NoDialog)
        return;
    if (delegate.fEnd == ExecProcDelegate::kEnd_None || delegate.fChosen.IsEmpty())
        return;
    const int32_t place = delegate.fPlace;
    (void)ExecOneProc(db, kExecCode_ProjectMethod, delegate.fChosen, 0, delegate.fEnd == ExecProcDelegate::kEnd_Debug,
                      delegate.fNewProcess, place - 2, place == 2, delegate.fClientName);
}

}   // namespace ovak
