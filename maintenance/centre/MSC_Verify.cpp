// The maintenance and security centre: opening and switching pages in one
// window, the page buttons and the states of what runs, the restart into
// the centre with its launch bag, the information every page shows (files,
// tables, fields, indexes and their record counts) and the count task.
#include "maintenance/centre/MSC_Verify.h"

#include <cctype>
#include <new>
#include <string>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VDataTools.h"
#include "maintenance/detail/VRollback.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/chain/GenericDataTools.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataTools.h"
#include "platform/gui/VSystemInfo.h"
#include "platform/ipc/VMessage.h"

namespace ovak {

namespace {

// The page shown in the centre, or null. The constructor sets it, and closing or destruction
// clears it if it still points to that page, so one centre exists at a time.
MSC_Verify* sCurrent = nullptr;
// The page to open when _Show gets no page number. It serves once: _Show reads it and sets it back
// to the information page.
int32_t sDefaultPage = kMSC_Information;

bool PostToProcess(int32_t inProcess, const V8ZCommand& inCommand) { return Post8ZCommand(inProcess, inCommand); }
// All commands of the centre go through this pointer, so a replacement set with SetCommandPoster
// sees the page switches and the count results alike.
MSC_Verify::CommandPoster sPoster = &PostToProcess;

const char* const kWhichOperation = "which_operation";
const char* const kExtraArray = "extra_array";
const char* const kExtraArrayElem = "extra_array_elem";

// Gives both the page button's name and the form's name, and DoUserAction reads the number back
// from it. Page 4 is "SecureCenter_04"; the 0 is fixed text and not padding, which suits the
// single-digit pages 1 to 9.
VString PageName(int32_t inPage)
{
    std::string name = "SecureCenter_0" + std::to_string(inPage);
    return VString(name.c_str());
}

int32_t CallingProcess()
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    // Code that runs outside a language process gets number 0.
    return me != nullptr ? me->GetNumber() : 0;
}

std::string Lower(const VString& inText)
{
    std::string s = inText.ToStdString();
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The cast is needed because tolower is undefined for negative values, which a plain char may
    // hold for bytes above 127. The work goes byte by byte, so this suits plain names such as the
    // operation's.
    return s;
}

double FileSize(const VFilePath& inPath)
{
    VFile file(inPath);
    int64_t size = 0;
    // A missing file and one whose size cannot be read both count as 0, so the size array always
    // gets a value. Doubles are what the form's number arrays take.
    if (!file.Exists() || file.GetSize(size) != VE_OK)
        return 0;
    return double(size);
}

VFilePath WithExtension(const VFilePath& inPath, const char* inExtension)
{
    VFilePath path(inPath);
    path.SetExtension(VString(inExtension));
    return path;
}

// The count task's results travel through the main task, which hands them
// to the centre's process.
class VCountEntriesMessage : public VMessage {
public:
    explicit VCountEntriesMessage(VCountEntriesResult&& inResult) : fResult(std::move(inResult)) {}

protected:
    void DoExecute() override
    {
        // Executed later than the count, so the centre may be gone or have no window by now; the
        // result is then dropped with the message.
        MSC_Verify* centre = MSC_Verify::GetCurrent();
        if (centre == nullptr || centre->GetDialog() == nullptr || centre->GetDialog()->GetWindowNumber() == 0)
            return;
        V8ZCommand command;
        command.fCode = kMSC_CountResultCommand;
        command.fWindow = centre->GetDialog()->GetWindowNumber();
        // The command has no room for the tables, so the result is left with the page before the
        // command is posted. The other way round, the page could handle the command and find
        // nothing pending.
        centre->SetPendingCount(std::move(fResult));
        (void)sPoster(MSC_Verify::GetCurrentProcess(), command);
    }

private:
    VCountEntriesResult fResult;
};

}   // namespace

// ---------------------------------------------------------------------------
// Opening and switching

MSC_Verify::MSC_Verify(int32_t inMode, V8ZDatabase_application* inHost, VFile* inStructure, VFile* inData)
    : fMode(inMode), fHost(inHost), fStructure(inStructure), fData(inData), fProcess(CallingProcess())
{
    // The new page becomes current at once, before it has a dialog. That is why the static methods
    // test both sCurrent and its dialog.
    sCurrent = this;
}

MSC_Verify::~MSC_Verify()
{
    // Another page may have become current in the meantime, and its registration must stay.
    if (sCurrent == this)
        sCurrent = nullptr;
    // The count task is ended before the base is closed and its folder removed, as the task may
    // still be reading through it.
    _KillCountTask();
    _ReleaseStructureBase();
    fDialog = nullptr;
}

MSC_Verify* MSC_Verify::GetCurrent() { return sCurrent; }

int32_t MSC_Verify::GetCurrentProcess() { return sCurrent != nullptr ? sCurrent->fProcess : 0; }

void MSC_Verify::SetCommandPoster(CommandPoster inPoster) { sPoster = inPoster != nullptr ? inPoster : &PostToProcess; }

// Chooses where the files come from: the open database, else the parameters of the centre already
// shown, else those passed in. False means that nothing was opened, for instance with a remote
// host or without a structure file.
bool MSC_Verify::Show(int32_t inPage, VDatabaseStartupParameters* inParams)
{
    if (V8ZDatabase_application* host = gDatabase_application) {
        if (host->IsRemote() || host->GetStructureFile() == nullptr)
            return false;
        return _Show(inPage, kMSC_OnHostDatabase, host, host->GetStructureFile(), host->GetDataFile(), nullptr);
    }
    // Without a database the tools may use most of the memory for the
    // engine's cache: three quarters of the machine's (a tenth kept in
    // reserve, as the cache command does).
    const int64_t memory = VSystemInfo::GetPhysicalMemorySize();
    if (memory > 0) {
        // Dividing first keeps the product within range. With 16 GiB, 17179869184 / 4 * 3 gives
        // 12884901888 for the cache, and a tenth of that, 1288490188, is the reserve.
        const uint64_t size = uint64_t(memory) / 4 * 3;
        CDB8ZManager::SetCacheSetting(size, size / 10);
    }
    // A reference is held here because the page being replaced drops its own parameters on
    // closing, while the new page still needs them and the files they name.
    VRefPtr<VDatabaseStartupParameters> params(inParams);
    if (!params && sCurrent != nullptr)
        params = sCurrent->fParams;
    if (!params)
        params = AdoptRef(new VDatabaseStartupParameters());
    if (sCurrent != nullptr) {
        // When switching, the files stay those the centre was opened with, even if other
        // parameters are passed. The reference keeps them alive while the old page closes.
        VRefPtr<VDatabaseStartupParameters> own = sCurrent->fParams;
        if (!own || own->GetStructureFile() == nullptr)
            return false;
        return _Show(inPage, kMSC_WithoutDatabase, nullptr, own->GetStructureFile(), own->GetDataFile(), params.Get());
    }
    // Without parameters naming a structure file the user would choose one;
    // the choice of a database belongs to the application's start-up, so
    // nothing opens here.
    VFile* structure = params->GetStructureFile();
    if (structure == nullptr)
        return false;
    return _Show(inPage, kMSC_WithoutDatabase, nullptr, structure,
                 structure->Exists() ? params->GetDataFile() : nullptr, params.Get());
}

// Every page number has its class, and a new page needs a case here as well as a higher limit in
// _Show. An unknown number and a failed allocation both give null, which _Show answers with false.
MSC_Verify* MSC_Verify::_NewPage(int32_t inPage, int32_t inMode, V8ZDatabase_application* inHost, VFile* inStructure,
                                 VFile* inData)
{
    switch (inPage) {
        case kMSC_Information:
            return new (std::nothrow) MSC_Information(inMode, inHost, inStructure, inData);
        case kMSC_Verify:
            return new (std::nothrow) MSC_Verify(inMode, inHost, inStructure, inData);
        case kMSC_Backup:
            return new (std::nothrow) MSC_Backup(inMode, inHost, inStructure, inData);
        case kMSC_Compact:
            return new (std::nothrow) MSC_Compact(inMode, inHost, inStructure, inData);
        case kMSC_ActivityAnalysis:
            return new (std::nothrow) MSC_ActivityAnalysis(inMode, inHost, inStructure, inData);
        case kMSC_Restore:
            return new (std::nothrow) MSC_Restore(inMode, inHost, inStructure, inData);
        case kMSC_Rollback:
            return new (std::nothrow) MSC_Rollback(inMode, inHost, inStructure, inData);
        case kMSC_Repair:
            return new (std::nothrow) MSC_Repair(inMode, inHost, inStructure, inData);
        case kMSC_Encrypt:
            return new (std::nothrow) MSC_Encrypt(inMode, inHost, inStructure, inData);
        default:
            return nullptr;
    }
}

// Closes the page shown, if any, and puts the new one into its window. The files, the count task
// and the old dialog are kept in local references during the change, because closing the old page
// releases its own.
bool MSC_Verify::_Show(int32_t inPage, int32_t inMode, V8ZDatabase_application* inHost, VFile* inStructure,
                       VFile* inData, VDatabaseStartupParameters* inParams)
{
    // A positive number is taken as it is; 0 or less means the default page, which
    // _ReOpenCurrentDatabaseInMSC may have set. The default is used up even if the call fails
    // further down.
    int32_t page = inPage > 0 ? inPage : sDefaultPage;
    sDefaultPage = kMSC_Information;
    // A page that does not exist opens nothing, and the page shown stays.
    if (page < kMSC_Information || page > kMSC_Encrypt)
        return false;
    VRefPtr<VFile> structure(inStructure);
    // A data file that is named but absent is treated as none, so the pages can test fData alone.
    VRefPtr<VFile> data(inData != nullptr && inData->Exists() ? inData : nullptr);
    VRefPtr<VDatabaseStartupParameters> params(inParams);

    VRefPtr<VTask> countTask;
    VRefPtr<V8ZDialog> previous;
    if (MSC_Verify* current = sCurrent) {
        countTask = current->fCountTask;
        previous = current->fDialog;
        // Asking for the page already shown brings its window forward and does nothing else; the
        // parameters passed are not looked at.
        if (current->GetPage() == page) {
            if (current->fDialog != nullptr)
                (void)current->fDialog->Show();
            return true;
        }
        // Set before Close, because the closing events test it: without it they would mark the
        // centre as closed, end the count task and perhaps quit the application during a mere page
        // change.
        current->fSwitching = true;
        if (current->fDialog != nullptr)
            current->fDialog->Close(true);
        // Closing clears sCurrent. If it is still set, the old page did not close, and a second
        // one must not be created beside it.
        if (sCurrent != nullptr)
            return false;
    }

    VRefPtr<VValueBag> extra;
    bool quitOnClose = false;
    if (params) {
        extra = params->GetExtraBagIfAny();
        quitOnClose = params->GetOpenTools();
        VString operation;
        // A restart for a rollback is recognised by the operation's name in any letter case. The
        // name is emptied so that it is not taken for a page operation later, and the rollback
        // page replaces the one asked for.
        if (extra && extra->GetString(StPackedDictionaryKey(kWhichOperation), operation) &&
            Lower(operation) == "rollback") {
            (void)extra->SetString(StPackedDictionaryKey(kWhichOperation), VString());
            page = kMSC_Rollback;
        }
    }
    MSC_Verify* object = _NewPage(page, inMode, inHost, structure.Get(), data.Get());
    if (object == nullptr)
        return false;
    // Done for the first page of a centre, not on a switch, since the centre then was never marked
    // as closed.
    if (!previous)
        GenericDataTools::SetCentreClosed(false);
    object->fQuitOnClose = quitOnClose;
    object->fParams = params;
    object->fCountTask = countTask;
    // The launch bag goes only to the page that opens the centre. Given again on a switch, it
    // would run the requested operation a second time.
    if (extra && !previous)
        object->_SetLaunchParam(extra.Get());

    V8ZDialog* dialog =
        gDatabase_dial8z != nullptr ? V8ZDialog::Create(gDatabase_dial8z, PageName(page), object, nullptr) : nullptr;
    if (dialog == nullptr) {
        // The destructor ends the task the page holds, so it has to be taken away before the
        // delete. On the normal path the dialog destroys the object through DoDialogDestroyed.
        object->fCountTask = nullptr;   // still the previous page's
        delete object;
        return false;
    }
    const V8ZDialog::WindowKind kind = V8ZDialog::WindowKind(1);
    // A switch reuses the old dialog's window, and this is what the reference in previous is kept
    // for.
    const bool shown = previous ? dialog->ShowInWindowOf(previous.Get(), kind, 4) : dialog->Show(kind, 4);
    // A dialog that nobody can show (headless: logged) ends at once.
    if (!shown || dialog->IsDone())
        dialog->Close(false);
    // Gives back the reference from Create. The dialog and its page object may be gone after this,
    // so neither is used again.
    dialog->Release();
    return shown;
}

void MSC_Verify::DoUserAction(V8ZDialog*, VFormObject*, const VString& inAction)
{
    // Derived pages send their unhandled actions here, so the page number is tested as well: the
    // verify buttons have their effect only on the verify page.
    if (GetPage() == kMSC_Verify && (inAction.EqualToString(VString("bVerifyRecords"), true) ||
                                     inAction.EqualToString(VString("bVerifyAll"), true))) {
        // The verification runs on the open database as on closed files.
        if (!fStructure || !fData)
            return;
        VerifyDataTools tool(fStructure.Get(), fData.Get());
        tool.SetObjects(inAction.EqualToString(VString("bVerifyAll"), true) ? kVerify_All
                                                                            : kVerify_Records | kVerify_Indexes);
        VString log;
        tool.GetLogPath(log);
        const VError err = tool.Start(_GetToolsContext());
        _ShowOutcome(err, log);
        return;
    }
    const std::string action = inAction.ToStdString();
    const std::string prefix = "SecureCenter_0";
    // An action that is no page button is ignored. "SecureCenter_04" passes, and the remainder "4"
    // is parsed; a name without a number makes stoi throw and is ignored too.
    if (action.compare(0, prefix.size(), prefix) != 0)
        return;
    int32_t page = 0;
    try {
        page = std::stoi(action.substr(prefix.size()));
    } catch (...) {
        return;
    }
    // The click may have changed the state of the button, so the buttons are set again to show the
    // current page.
    if (page == GetPage()) {
        _SetButton(page);
        return;
    }
    // Running work is stopped before the switch is posted. The switch itself must not happen here,
    // because closing the dialog can delete this object while its own method is still running.
    _CancelAsynchActivities();
    V8ZCommand command;
    command.fCode = kMSC_SwitchPageCommand;
    command.fParam1 = int16_t(page);
    command.fParam2 = page;
    (void)sPoster(fProcess, command);
}

// Handles the centre's two commands in whichever process receives them. The result says whether
// the code was one of these, even if no centre exists to act on it.
bool MSC_Verify::ProcessCentreCommand(const V8ZCommand& inCommand, int32_t inCallingProcess)
{
    if (inCommand.fCode == kMSC_SwitchPageCommand) {
        // Pages are opened in the centre's own process, or in process 1 if there is no centre. A
        // command that arrives elsewhere is posted on unchanged, and the receiving process then
        // finds itself to be the target.
        const int32_t target = sCurrent != nullptr ? sCurrent->fProcess : 1;
        if (target == inCallingProcess)
            (void)Show(inCommand.fParam1, nullptr);
        else
            (void)sPoster(target, inCommand);
        return true;
    }
    if (inCommand.fCode == kMSC_CountResultCommand) {
        if (sCurrent != nullptr && sCurrent->fDialog != nullptr)
            (void)sCurrent->fDialog->Send8ZCommand(inCommand.fCode, inCommand.fParam1, inCommand.fParam2);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Page buttons and states

void MSC_Verify::_SetButton(int32_t inPage)
{
    if (fDialog == nullptr)
        return;
    // The buttons behave as a group: with page 4 the fourth gets 1 and the other eight get 0.
    for (int32_t n = 1; n <= 9; ++n)
        fDialog->SetLong(PageName(n), n == inPage ? 1 : 0);
}

void MSC_Verify::_EnableButton(int32_t inPage, bool inEnabled)
{
    if (fDialog != nullptr)
        fDialog->SetEnabled(PageName(inPage), true, inEnabled);
}

void MSC_Verify::SetMSCState(int32_t inState)
{
    if (sCurrent != nullptr && sCurrent->fDialog != nullptr)
        sCurrent->_SetMSCState(inState);
}

// Decides which page buttons can be used. A running operation leaves just its own page, and idle
// depends on the kind of database. Operations should set their state on starting and idle on
// ending, otherwise the buttons stay locked.
void MSC_Verify::_SetMSCState(int32_t inState)
{
    // The page of each running operation (states 1 to 8).
    static const int32_t kRunningPage[] = {0,           kMSC_Verify,  kMSC_Compact, kMSC_Rollback,
                                           kMSC_Backup, kMSC_Restore, kMSC_Repair,  kMSC_ActivityAnalysis,
                                           kMSC_Encrypt};
    // This test also protects the table above, which has one entry for each state from 0 to 8. A
    // new state needs both a new entry and a new upper limit.
    if (inState < kMSC_Idle || inState > kMSC_Encrypting)
        return;
    if (inState != kMSC_Idle) {
        for (int32_t n = 1; n <= 9; ++n)
            _EnableButton(n, n == kRunningPage[inState]);
        return;
    }
    if (fHost != nullptr && fHost->IsRemote()) {
        for (int32_t n = 1; n <= 9; ++n)
            _EnableButton(n, n == kMSC_Information);
        return;
    }
    CDB8ZBase* base = fHost != nullptr ? fHost->GetDB8ZBase() : nullptr;
    if (base != nullptr) {
        // With an open database everything is offered, except that the analysis and rollback pages
        // need a journal.
        const bool journal = base->HasJournal();
        for (int32_t n = 1; n <= 9; ++n)
            _EnableButton(n, (n == kMSC_ActivityAnalysis || n == kMSC_Rollback) ? journal : true);
        return;
    }
    // Closed files, or a host without a base: a backup cannot be made and a rollback needs a data
    // file. The other pages stay usable.
    for (int32_t n = 1; n <= 9; ++n)
        _EnableButton(n, n == kMSC_Backup ? false : n == kMSC_Rollback ? bool(fData) : true);
}

// Keeps the bag and takes the operation name out of it. A bag without that key, or a null one,
// leaves the name empty, and _RunLaunchOperation then does nothing.
void MSC_Verify::_SetLaunchParam(VValueBag* inBag)
{
    fLaunchBag = inBag;
    fOperationName.Clear();
    if (inBag != nullptr)
        (void)inBag->GetString(StPackedDictionaryKey(kWhichOperation), fOperationName);
}

// ---------------------------------------------------------------------------
// Dialog events

void MSC_Verify::DoDialogLoaded(V8ZDialog* inDialog)
{
    // From here on the page can reach its form. The helper methods that test fDialog do nothing
    // before this point.
    fDialog = inDialog;
    _SetButton(GetPage());
    bool inited = false;
    // The flag is a form variable and not a member, so a dialog that already carries it keeps its
    // values. Otherwise the file information is filled in and the table lists are requested for
    // DoDialogWillShow.
    if (!inDialog->GetBool(VString("DT_StuffInited"), inited) || !inited) {
        _FirstDialogLoaded(inDialog);
        inDialog->SetBool(VString("DT_ResetEntries"), true, false);
    }
}

void MSC_Verify::DoDialogWillShow(V8ZDialog* inDialog)
{
    _SetMSCState(kMSC_Idle);
    bool reset = false;
    // The table lists are read when asked for and the request is then cleared, so showing the page
    // again costs no new read unless SetResetEntriesTables has set the flag.
    if (inDialog->GetBool(VString("DT_ResetEntries"), reset) && reset)
        _InitDatabaseInfo();
    inDialog->SetBool(VString("DT_ResetEntries"), false, false);
}

void MSC_Verify::DoDialogWillClose(V8ZDialog*)
{
    // The running work uses the files, so it is stopped before the references below are dropped.
    // The call is virtual, and the rollback page also waits for its task here.
    _CancelAsynchActivities();
    // The tools started to be cancelled with the centre see it closed.
    if (!fSwitching)
        GenericDataTools::SetCentreClosed(true);
    // The application quits with the centre only if it was started for it, and neither during a
    // page change nor when it is quitting already.
    if (!opening_IsQuitting() && !fSwitching && fQuitOnClose) {
        opening_Alert(msc_Localized("AltKeyPressed_NowQuitting", "The application now quits."));
        (void)opening_Quit();
    }
    fParams = nullptr;
    fStructure = nullptr;
    fData = nullptr;
    if (sCurrent == this)
        sCurrent = nullptr;
}

void MSC_Verify::DoDialogClosed(V8ZDialog*)
{
    // A page that another replaces hands its count task over.
    if (!fSwitching)
        _KillCountTask();
    // For a page being replaced the reference is dropped and the task goes on; _Show holds another
    // one for the next page.
    fCountTask = nullptr;
}

// The page belongs to its dialog and ends here. Nothing may use the object after this event.
void MSC_Verify::DoDialogDestroyed(V8ZDialog*) { delete this; }

bool MSC_Verify::DoDialogProcess8ZCommand(V8ZDialog*, const V8ZCommand* inCommand)
{
    if (inCommand == nullptr || inCommand->fCode != kMSC_CountResultCommand)
        return false;
    VCountEntriesResult result;
    {
        // The result is stored by another task, so it is taken out under the lock. The lock is
        // released before the form is updated, so a new result can be stored meanwhile.
        std::lock_guard<std::mutex> lock(fCountMutex);
        if (!fHasPendingCount)
            return false;
        result = std::move(fPendingCount);
        fPendingCount = VCountEntriesResult();
        // Reset so that a second command without a new result leaves the lists untouched.
        fHasPendingCount = false;
    }
    _ApplyCount(result);
    return false;
}

void MSC_Verify::SetPendingCount(VCountEntriesResult&& inResult)
{
    std::lock_guard<std::mutex> lock(fCountMutex);
    // There is one slot: a result that has not been shown yet is replaced by the newer one.
    fPendingCount = std::move(inResult);
    fHasPendingCount = true;
}

void MSC_Verify::_ApplyCount(const VCountEntriesResult& inResult)
{
    if (fDialog == nullptr)
        return;
    std::vector<double> ids, records, sizes;
    (void)fDialog->GetNumberArray(VString("DT_W_TableIDs"), ids);
    // Begins with 0 for each row, so a table the count does not mention changes from the initial
    // -1 to 0.
    records.resize(ids.size(), 0);
    sizes.resize(ids.size(), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        // Rows are matched by table number and not by position, because the list can have gaps:
        // with ids 1 and 3, the second row looks up table 3.
        auto found = inResult.fTables.find(int16_t(ids[i]));
        if (found != inResult.fTables.end()) {
            records[i] = double(found->second.first);
            sizes[i] = double(found->second.second);
        }
    }
    fDialog->SetNumberArray(VString("DT_W_TableRecords"), records);
    fDialog->SetNumberArray(VString("DT_W_AdressTableSize"), sizes);
    const uint64_t* c = inResult.fCounters;
    fDialog->SetNumberArray(VString("DT_W_FileSizeUsed"), {double(c[3]), double(c[1]), double(c[7]), double(c[5])});
}

void MSC_Verify::SetResetEntriesTables(bool inReset)
{
    if (sCurrent != nullptr && sCurrent->fDialog != nullptr)
        sCurrent->fDialog->SetBool(VString("DT_ResetEntries"), inReset, false);
}

// Splits a page action into its two cases: an open database restarts into the centre, closed files
// are worked on at once. True tells the caller that the action has been taken care of, including a
// refused restart.
bool MSC_Verify::_AskPageOperation(const VString& inAction)
{
    if (!_IsPageOperation(inAction))
        return false;
    if (fHost != nullptr) {
        // The files are open: the operation runs after a restart into the
        // centre, which finds it in "DT_W_Action".
        if (_GetText("DT_W_Action").IsEmpty())
            fDialog->SetString(VString("DT_W_Action"), inAction, true);
        (void)_ReOpenCurrentDatabaseInMSC(GetPage(), nullptr);
        return true;
    }
    _RunPageOperation(inAction);
    return true;
}

// Runs the operation that a restart brought along. It needs closed files and a name this page
// knows, so the same call is harmless on a page opened in the usual way.
void MSC_Verify::_RunLaunchOperation()
{
    if (fHost != nullptr || fOperationName.IsEmpty() || !_IsPageOperation(fOperationName))
        return;
    const VString operation = fOperationName;
    // The name is copied and cleared before the run, so that showing the page again during or
    // after the operation does not start it once more.
    fOperationName.Clear();
    fDialog->SetString(VString("DT_W_Action"), VString(), true);
    _RunPageOperation(operation);
}

VDBLanguageContext* MSC_Verify::_GetToolsContext()
{
    // The context of the calling process is preferred. The page's own is created on first need and
    // kept, so the returned pointer stays valid as long as the page does.
    if (V8ZTaskConcrete* me = GetCurrent8ZTask())
        if (VDBLanguageContext* context = me->GetLanguageContext())
            return context;
    if (!fOwnContext)
        fOwnContext = std::make_unique<VDBLanguageContext>();
    return fOwnContext.get();
}

void MSC_Verify::_ShowOutcome(VError inError, const VString& inLog)
{
    if (fDialog == nullptr)
        return;
    fDialog->SetString(VString("DT_LastLog"), inLog, true);
    // Success is stored as 0 and a failure as its error number, so a script can test one value.
    fDialog->SetReal(VString("DT_LastError"), double(inError == VE_OK ? 0 : int64_t(ErrorNumber(inError))), true);
}

// With a host its own state is used; on closed files the state is looked up by the two paths. Null
// means that a file is missing or the host has none, and the callers have to test for it.
VBackupDatabaseState* MSC_Verify::_GetBackupState() const
{
    if (fHost != nullptr)
        return xBackupGetHostState();
    if (!fStructure || !fData)
        return nullptr;
    return &xBackupGetState(fStructure->GetPath(), fData->GetPath());
}

VString MSC_Verify::_GetLastBackupPath() const
{
    VBackupDatabaseState* state = _GetBackupState();
    if (state == nullptr || !state->fHistory)
        return VString();
    const std::vector<VBackupHistoryEntry> entries = state->fHistory->GetEntries();
    // The last entry of the history is taken as the latest backup; no state, no history or an
    // empty one gives an empty path.
    return entries.empty() ? VString() : entries.back().fBackupPath;
}

VString MSC_Verify::_GetText(const char* inName) const
{
    VString text;
    if (fDialog != nullptr)
        (void)fDialog->GetString(VString(inName), text);
    return text;
}

// ---------------------------------------------------------------------------
// Restart into the centre

bool MSC_Verify::_ReOpenCurrentDatabaseInMSC(int32_t inPage, const RollbackInfos* inRollback)
{
    // An earlier request must not decide the page of a later opening, so the default is restored
    // before any of the exits below.
    sDefaultPage = kMSC_Information;
    if (fHost == nullptr || fHost->IsRemote() || fDialog == nullptr)
        return false;
    if (!opening_Confirm(msc_Localized("MSC4_ConfirmRestart",
                                       "The database must be closed for this operation: restart it in the "
                                       "maintenance and security centre?"))) {
        // _AskPageOperation writes the action only into an empty variable. If it stayed filled
        // after a refusal, the next button pressed would restart for the refused operation.
        fDialog->SetString(VString("DT_W_Action"), VString(), true);
        return false;
    }
    // _Show takes this page when the restarted application opens the centre without a page number.
    sDefaultPage = inPage;
    fDialog->Cancel();
    const VString action = _GetText("DT_W_Action");

    VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
    if (fHost->GetStructureFile() != nullptr)
        params->SetStructureFileToOpen(fHost->GetStructureFile(), false);
    params->SetDataFileToOpen(fHost->GetDataFile(), false);
    // Makes the application open the centre on start and, through fQuitOnClose, quit when the
    // centre closes.
    params->SetOpenTools(true);
    VValueBag* extra = params->GetExtraBag();
    if (inRollback != nullptr && fHost->GetDataFile() != nullptr)
        WriteRollbackKeys(*inRollback, fHost->GetDataFile()->GetPath(), *extra);
    (void)extra->SetString(StPackedDictionaryKey(kWhichOperation), action);
    // The saved values travel as one element each and in their order; _FirstDialogLoaded reads
    // them back into the same form array after the restart.
    std::vector<VString> saved;
    (void)fDialog->GetTextArray(VString("DT_SaveValues"), saved);
    for (const VString& value : saved) {
        VRefPtr<VValueBag> element = AdoptRef(new VValueBag());
        (void)element->SetString(StPackedDictionaryKey(kExtraArrayElem), value);
        (void)extra->AddElement(StPackedDictionaryKey(kExtraArray), element.Get());
    }
    // The restart takes over the ending of the application, so the closing page must not ask it to
    // quit as well.
    fQuitOnClose = false;
    (void)opening_Restart(params.Get());
    return true;
}

// ---------------------------------------------------------------------------
// The information every page shows

void MSC_Verify::_FirstDialogLoaded(V8ZDialog* inDialog)
{
    // Marks the form as filled, so that DoDialogLoaded does not repeat this work on it.
    inDialog->SetBool(VString("DT_StuffInited"), true, false);
    std::vector<VString> saved;
    // Only the first page after a restart has a launch bag; for the others the saved values begin
    // empty.
    if (fLaunchBag) {
        if (const VBagArray* elements = fLaunchBag->GetElements(StPackedDictionaryKey(kExtraArray))) {
            for (VIndex i = 1; i <= elements->GetCount(); ++i) {
                VString text;
                (void)elements->GetNth(i)->GetString(StPackedDictionaryKey(kExtraArrayElem), text);
                saved.push_back(text);
            }
        }
    }
    inDialog->SetTextArray(VString("DT_SaveValues"), saved);
    inDialog->SetString(VString("DT_W_Action"), fOperationName, false);
    const VFilePath structurePath = fStructure ? fStructure->GetPath() : VFilePath();
    const VFilePath dataPath = fData ? fData->GetPath() : VFilePath();
    inDialog->SetString(VString("DT_Path"), structurePath.GetPath(), false);

    VString logs;
    if (fStructure) {
        const bool hostOpen = fHost != nullptr && !fHost->IsRemote();
        GetLogFolder(fStructure.Get(), fData.Get(), hostOpen, true, logs);
    }
    const VFilePath structureIndex = fStructure ? WithExtension(structurePath, "8ZIndy") : VFilePath();
    const VFilePath dataIndex = fData ? WithExtension(dataPath, "8ZIndx") : VFilePath();
    // These three arrays belong together row by row: structure, data, structure index, data index,
    // logs. The types are not in ascending order, so a changed row has to be changed in all three.
    // The log folder has no size and shows 0.
    inDialog->SetNumberArray(VString("DT_W_PathType"), {2, 1, 4, 3, 5});
    inDialog->SetTextArray(VString("DT_W_Path"), {structurePath.GetPath(), dataPath.GetPath(), structureIndex.GetPath(),
                                                  dataIndex.GetPath(), logs});
    inDialog->SetNumberArray(VString("DT_W_FileSize"),
                             {fStructure ? FileSize(structurePath) : 0, fData ? FileSize(dataPath) : 0,
                              fStructure ? FileSize(structureIndex) : 0, fData ? FileSize(dataIndex) : 0, 0});
    inDialog->SetNumberArray(VString("DT_W_FileSizeUsed"), {0, 0, 0, 0});
    inDialog->SetLong(VString("DT_W_Start"), fMode);
    inDialog->SetLong(VString("debug_C_BetaVersion"), 1);
}

CDB8ZBase* MSC_Verify::_GetStructureBase()
{
    if (fHost != nullptr)
        return fHost->GetDB8ZBase();
    // Without a host the structure is opened on first use and kept. It comes with a folder of its
    // own, which _ReleaseStructureBase removes; the host's base is returned as it is and must not
    // be closed here.
    if (!fStructureBase && fStructure && fStructure->Exists()) {
        StErrorDrop silence;
        VError err;
        fStructureBase = AdoptRef(opening_OpenToolsStructureBase(*fStructure, fOwnBaseFolder, err));
    }
    return fStructureBase.Get();
}

void MSC_Verify::_ReleaseStructureBase()
{
    if (fStructureBase) {
        // The base is closed before its folder is removed, since it may still have files open
        // there. A second call finds both members empty and does nothing.
        fStructureBase->Close();
        fStructureBase = nullptr;
    }
    if (!fOwnBaseFolder.empty()) {
        opening_RemoveBaseFolder(fOwnBaseFolder);
        fOwnBaseFolder.clear();
    }
}

CDB8ZRawDataBase* MSC_Verify::_CreateRawDatabase()
{
    CDB8ZBase* base = _GetStructureBase();
    VFile* data = fHost != nullptr ? fHost->GetDataFile() : fData.Get();
    if (base == nullptr || data == nullptr)
        return nullptr;
    // A data file that cannot be opened is a normal case on these pages, so no error is shown; the
    // caller gets null and leaves its lists as they are.
    StErrorDrop silence;
    VError err;
    return CDB8ZRawDataBase::Open(base, data->GetPath().GetPath(), false, nullptr, err);
}

// Reads tables, fields and indexes into row arrays for the form, then starts the task that counts
// the records. Everything is collected first and set at the end, so the form does not show a
// half-read structure.
void MSC_Verify::_InitDatabaseInfo()
{
    if (fDialog == nullptr)
        return;
    VRefPtr<CDB8ZRawDataBase> raw = AdoptRef(_CreateRawDatabase());
    if (!raw || raw->GetStructure() == nullptr)
        return;
    StErrorDrop silence;
    CDB8ZBase* structure = raw->GetStructure();
    std::vector<double> tableIDs, tableRecords, tableSizes, tableIndexes, tableFields;
    std::vector<VString> tableNames, indexNames;
    std::vector<double> indexIDs, indexTables, fieldTables, fieldIDs;
    const int16_t tableCount = raw->CountTables();
    const int32_t indexCount = structure->CountIndexes();
    // Sized for the highest table number. Tables that are missing leave their unused rows empty at
    // the end.
    std::vector<std::vector<double>> mapIDs(static_cast<size_t>(tableCount)), mapCheck(static_cast<size_t>(tableCount));
    std::vector<std::vector<VString>> mapNames(static_cast<size_t>(tableCount));
    std::vector<std::vector<double>> indexFields(static_cast<size_t>(indexCount > 0 ? indexCount : 0));
    size_t indexRow = 0, tableRow = 0;
    for (int16_t t = 1; t <= tableCount; ++t) {
        VRefPtr<CDB8ZTable> table = AdoptRef(structure->RetainTable(t));
        if (!table)
            continue;
        tableIDs.push_back(t);
        tableNames.push_back(table->GetName());
        // The value -1 stands for not counted yet; _ApplyCount replaces it when the count task has
        // finished.
        tableRecords.push_back(-1);
        tableSizes.push_back(-1);
        tableIndexes.push_back(0);
        std::vector<int32_t> indexes;
        (void)raw->GetTableIndexes(t, indexes);
        for (int32_t i : indexes) {
            VRefPtr<CDB8ZIndex> index = AdoptRef(structure->RetainNthIndex(i));
            if (index && indexRow < indexFields.size()) {
                for (int32_t f = 1; f <= index->CountFields(); ++f)
                    if (CDB8ZField* field = index->GetField(f))
                        indexFields[indexRow].push_back(field->GetPosInRec());
                indexIDs.push_back(i);
                indexNames.push_back(index->GetName());
                indexTables.push_back(t);
            }
            ++indexRow;
        }
        // The row of this table, which differs from its number once a table is missing: with
        // tables 1 and 3, table 3 has row 1.
        const size_t k = tableRow++;
        int32_t indexed = 0, read = 0;
        for (int16_t f = 1; f <= table->CountFields(); ++f) {
            CDB8ZField* field = table->GetField(f);
            if (field == nullptr)
                continue;
            ++read;
            std::vector<int32_t> fieldIndexes;
            (void)raw->GetFieldIndexes(t, f, fieldIndexes);
            if (!fieldIndexes.empty() && k < mapIDs.size()) {
                mapIDs[k].push_back(f);
                mapCheck[k].push_back(1);
                mapNames[k].push_back(field->GetName());
                // Counts fields that have an index and not the indexes themselves: a field with
                // two indexes adds one.
                tableIndexes[k] = ++indexed;
            }
            // This pair of arrays lists each readable field, indexed or not, while the map arrays
            // above hold the indexed ones only.
            fieldTables.push_back(t);
            fieldIDs.push_back(f);
        }
        tableFields.push_back(read);
    }
    fDialog->SetNumberArray(VString("DT_W_TableIDs"), tableIDs);
    fDialog->SetTextArray(VString("DT_W_TableNames"), tableNames);
    fDialog->SetNumberArray(VString("DT_W_TableRecords"), tableRecords);
    fDialog->SetNumberArray(VString("DT_W_AdressTableSize"), tableSizes);
    fDialog->SetNumberArray(VString("DT_W_TableIndexes"), tableIndexes);
    fDialog->SetNumberArray(VString("DT_W_TableFields"), tableFields);
    fDialog->SetNumberArray(VString("DT_W_IndexIDs"), indexIDs);
    fDialog->SetTextArray(VString("DT_W_IndexNames"), indexNames);
    fDialog->SetNumberArray(VString("DT_W_IndexTableRef"), indexTables);
    fDialog->SetNumberArray(VString("DT_R_TableIDs"), fieldTables);
    fDialog->SetNumberArray(VString("DT_R_FieldIDs"), fieldIDs);
    fDialog->SetNumberArray2D(VString("DT_W_MapIndexIDs"), mapIDs);
    fDialog->SetNumberArray2D(VString("DT_W_MapIndexCheck"), mapCheck);
    fDialog->SetTextArray2D(VString("DT_W_MapFieldNames"), mapNames);
    fDialog->SetNumberArray2D(VString("DT_W_IndexFieldsRef"), indexFields);

    // A count still running, perhaps taken over from the previous page, is ended first; its late
    // result would otherwise be shown for the new lists.
    _KillCountTask();
    // The task keeps the raw database in use after this method returns. It gets a base only if a
    // host database is open, and with that it also reads the used sizes.
    VRefPtr<VTask> task(new VCountEntriesTask(fHost != nullptr ? fHost->GetDB8ZBase() : nullptr, raw.Get()), false);
    if (task->Run())
        fCountTask = task;
}

void MSC_Verify::_KillCountTask()
{
    if (fCountTask) {
        // Kill is a request, and the wait for the end is limited. A task that takes longer ends by
        // itself and, finding that it is dying, posts no result.
        fCountTask->Kill();
        (void)fCountTask->WaitForDeath(5000);
        fCountTask = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The count task

VCountEntriesTask::VCountEntriesTask(CDB8ZBase* inBase, CDB8ZRawDataBase* inRaw)
    : VTask(nullptr, 0, eTaskStylePreemptive, nullptr), fBase(inBase), fRaw(inRaw)
{
    SetName(VString("Bit tables analyser"));
    // The body runs as a method of the task object, so it can use the two members set above.
    SetRunFunction([this](VTask*) { return _Body(); });
}

VCountEntriesTask::~VCountEntriesTask() = default;

int32_t VCountEntriesTask::_Body()
{
    // Stays empty if the report cannot be read or parsed. It is posted all the same, and the page
    // then shows 0 for its tables.
    VCountEntriesResult result;
    VString report;
    {
        StErrorDrop silence;
        if (fRaw && fRaw->GetRecordCountReport(report) == VE_OK) {
            VJSONValue value;
            const VJSONObject* root = nullptr;
            if (VJSONImporter::ParseString(report, value) == VE_OK && (root = value.GetObject()) != nullptr) {
                VJSONValue tables;
                if (root->GetProperty(VString("tables"), tables) && tables.IsArray()) {
                    const VJSONArray* array = tables.GetArray();
                    for (size_t i = 0; i < array->GetCount(); ++i) {
                        const VJSONObject* entry = array->GetAt(i).GetObject();
                        if (entry == nullptr)
                            continue;
                        // A property missing from the entry leaves its 0. An entry with table 3,
                        // 120 records and 128 entries is stored under 3 as the pair 120 and 128;
                        // if a table appears twice, the first entry is kept.
                        double number = 0, records = 0, maxEntries = 0;
                        (void)entry->GetPropertyAsNumber(VString("tableNumber"), number);
                        (void)entry->GetPropertyAsNumber(VString("countRecords"), records);
                        (void)entry->GetPropertyAsNumber(VString("maxEntries"), maxEntries);
                        (void)result.fTables.emplace(int16_t(number),
                                                     std::make_pair(int64_t(records), int64_t(maxEntries)));
                    }
                }
            }
        }
    }
    // With the open database, the space report gives the used sizes.
    if (fBase && fRaw) {
        StErrorDrop silence;
        (void)fRaw->GetSpaceReport(result.fCounters);
    }
    // Released as soon as the reports are done, so that the files are not kept open by a task that
    // the page still refers to.
    fRaw = nullptr;
    fBase = nullptr;
    // A killed task has no page waiting for its numbers, so it ends before anything is posted.
    if (IsDying())
        return 0;
    // The task does not touch the page itself: the result goes to the main task and from there as
    // a command to the centre's process.
    VRefPtr<VCountEntriesMessage> message = AdoptRef(new VCountEntriesMessage(std::move(result)));
    (void)message->PostTo(VTask::GetMain());
    return 0;
}

VString msc_Localized(const char* inKey, const char* inFallback)
{
    VString text(inFallback);
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        // An empty translation counts as none, so the caller always gets a text to show as long as
        // its fallback is not empty.
        if (manager->LocalizeStringWithKey(VString(inKey), found) && !found.IsEmpty())
            text = found;
    }
    return text;
}

// The same rule for texts that are found by list and item number instead of a key.
VString msc_Localized(int32_t inList, int32_t inItem, const char* inFallback)
{
    VString text(inFallback);
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(inList, inItem, found) && !found.IsEmpty())
            text = found;
    }
    return text;
}

}   // namespace ovak
