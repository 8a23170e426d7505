// The quick reports plug-ins make and run through their callback entry. A
// report is handed to the plug-in as a 16-byte reference block: a 32-bit
// 0, the four characters "NQR ", then the controller. Only blocks these
// services made and that were not released are taken: any other value,
// whatever its words, is refused, so that a stale or made-up reference
// cannot reach a controller that is gone.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "quickreport/QRCommands.h"
#include "quickreport/detail/VQRController.h"
#include "quickreport/detail/VQRDataRef.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputSettings.h"
#include "quickreport/VQRReportEntry.h"
#include "values/context/VDBLanguageContext.h"

using namespace ovak;

namespace {

constexpr uint32_t kReferenceMark = 0x4E515220;   // 'NQR '
constexpr int16_t kErrBadReport = -1;
constexpr int16_t kErrBadTable = 4001;
constexpr int16_t kErrNoMemory = -108;

#pragma pack(push, 1)
struct QRReference {
    uint32_t fZero;
    uint32_t fMark;
    VQRController* fController;
};
#pragma pack(pop)
static_assert(sizeof(QRReference) == 16, "the plug-ins' report reference");

std::mutex& LiveMutex()
{
    static std::mutex sMutex;
    return sMutex;
}
std::set<const QRReference*>& LiveReferences()
{
    static auto* sLive = new std::set<const QRReference*>;
    return *sLive;
}

// The language context of the call: the plug-in's caller, else the current
// process's.
VDBLanguageContext* CallerContext()
{
    if (const V8ZPluginContext* call = V8ZPluginContext::GetCurrent(); call != nullptr && call->fLanguageContext)
        return call->fLanguageContext;
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetLanguageContext() : nullptr;
}

// The controller of a reference these services made, or null.
VQRController* ControllerOf(const void* inReference)
{
    const auto* reference = static_cast<const QRReference*>(inReference);
    if (reference == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(LiveMutex());
    if (LiveReferences().count(reference) == 0 || reference->fZero != 0 || reference->fMark != kReferenceMark)
        return nullptr;
    return reference->fController;
}

// 526: a new report of the caller's process on table tableNum, its
// reference in handle (null when none could be made).
void ServeReportNew(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    VQRControllerFactory* factory = VQRControllerFactory::Get(CallerContext());
    if (factory == nullptr)
        return;
    const int32_t id = factory->CreateController();
    VQRController* controller = factory->GetControllerById(id);
    if (controller == nullptr)
        return;
    auto* reference = static_cast<QRReference*>(std::malloc(sizeof(QRReference)));
    if (reference == nullptr) {
        factory->ReleaseController(id);
        return;
    }
    *reference = QRReference{0, kReferenceMark, controller};
    if (ioBlock.tableNum > 0)
        (void)controller->GetDocument()->SetCurrentTable(ioBlock.tableNum);
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        LiveReferences().insert(reference);
    }
    ioBlock.handle = reference;
}

// 521: the report released and its reference freed.
void ServeReportDelete(int, parm& ioBlock)
{
    VQRController* controller = ControllerOf(ioBlock.handle);
    if (controller == nullptr) {
        ioBlock.error = kErrBadReport;
        return;
    }
    auto* reference = static_cast<QRReference*>(ioBlock.handle);
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        LiveReferences().erase(reference);
    }
    if (VQRControllerFactory* factory = controller->GetFactory())
        factory->ReleaseController(controller);
    std::free(reference);
    ioBlock.handle = nullptr;
}

// 520: a new report read from the value1 bytes of a stored report at the
// address in handle; a damaged report leaves an empty one.
void ServeReportLoadFromData(int inSelector, parm& ioBlock)
{
    const void* bytes = ioBlock.handle;
    const int64_t length = ioBlock.value1;
    ServeReportNew(inSelector, ioBlock);
    VQRController* controller = ControllerOf(ioBlock.handle);
    if (controller == nullptr || bytes == nullptr || length <= 0)
        return;
    VConstPtrStream stream(bytes, size_t(length));
    (void)controller->LoadFromStream(&stream);
}

// 519: the quick report editor on table tableNum; the report the user
// accepted comes back as a new handle of its stored bytes in handle. -1
// when the user cancels (or the editor cannot show), -108 when no report
// came back.
void ServeReportLoadFromDialog(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    const VQREditorResult result =
        semiautoreport(ioBlock.tableNum, true, VQREditorOptions(), CallerContext(), db_GetHostDatabase());
    if (!result.fValidated) {
        ioBlock.error = kErrBadReport;
        return;
    }
    char** handle = result.fDocument.empty() ? nullptr : nouvhandle(int32_t(result.fDocument.size()));
    if (handle == nullptr) {
        ioBlock.error = kErrNoMemory;
        return;
    }
    std::memcpy(*handle, result.fDocument.data(), result.fDocument.size());
    ioBlock.handle = handle;
}

// 527: a column of field fieldNum of table tableNum after the last one,
// with an empty title; with flagA, also the last sort column.
void ServeReportAddField(int, parm& ioBlock)
{
    VQRController* controller = ControllerOf(ioBlock.handle);
    if (controller == nullptr) {
        ioBlock.error = kErrBadReport;
        return;
    }
    VQRDocument& document = *controller->GetDocument();
    const int32_t before = document.CountColumns();
    document.InsertColumn(before, new VQRDocument_FieldRef(ioBlock.tableNum, ioBlock.fieldNum, 0));
    if (document.CountColumns() <= before)
        return;
    document.SetColumnTitle(before, VString());
    if (ioBlock.flagA != 0) {
        std::vector<int16_t> sorts = document.GetSorts();
        sorts.push_back(int16_t(before + 1));
        document.SetSorts(sorts);
    }
    controller->ForceViewUpdate();
}

// 522: the report run on table tableNum (the caller's default table for
// 0) into the SYLK text of the older spreadsheet plug-in, handed back in
// a new handle of the legacy encoding in value1.
void ServeReportRunSylk(int, parm& ioBlock)
{
    ioBlock.value1 = 0;
    VQRController* controller = ControllerOf(ioBlock.handle);
    VDBLanguageContext* context = CallerContext();
    int16_t table = ioBlock.tableNum;
    if (table == 0 && context != nullptr)
        table = context->GetDefaultTable(db_GetBaseContext(context));
    if (controller == nullptr || table < 1 || !controller->GetDocument()->SetCurrentTable(table)) {
        ioBlock.error = kErrBadTable;
        return;
    }
    VQRDocument& document = *controller->GetDocument();
    std::unique_ptr<VQROutput::Settings> previous(
        document.GetOutputSettings() != nullptr ? document.GetOutputSettings()->Clone() : nullptr);
    VString text;
    auto* settings = new VQROutput_Gridora::Settings();
    settings->target = &text;
    document.SetOutputSettings(settings);
    (void)controller->Run(context);
    // The settings must not outlive the text they write into.
    document.SetOutputSettings(previous.release());
    std::string bytes;
    if (!VStringToMacBytes(text, bytes))
        bytes.clear();
    // Zero-filled: the text ends with a NUL within the handle.
    char** handle = nouvhandle(int32_t(text.GetLength()) * 4 + 10, 0);
    if (handle == nullptr) {
        ioBlock.error = kErrNoMemory;
        return;
    }
    std::memcpy(*handle, bytes.data(), std::min(bytes.size(), size_t(GetHandleSize(handle))));
    ioBlock.value1 = int64_t(reinterpret_cast<intptr_t>(handle));
}

// 530: one change of the report named by the reference at the address in
// handle, chosen by the code in value1.
void ServeQuickReportSet(int, parm& ioBlock)
{
    constexpr int64_t kHide = 0x48494445, kShow = 0x53484F57, kRepeat = 0x52455054, kStatistic = 0x53544154,
                      kTitle = 0x5449544C;
    VQRController* controller = ControllerOf(ioBlock.handle);
    if (controller == nullptr) {
        ioBlock.error = kErrBadReport;
        return;
    }
    VQRDocument& document = *controller->GetDocument();
    const auto column = int32_t(ioBlock.value2);
    const bool columnValid = column >= 1 && column <= document.CountColumns();
    ioBlock.error = kErrBadReport;
    switch (ioBlock.value1) {
        case kHide:
        case kShow: {
            const auto row = int32_t(ioBlock.value2);
            if (row == 0 || row < -3 || row > document.GetBreakCount() - 1)
                return;
            document.SetRowHidden(row, ioBlock.value1 == kHide);
            break;
        }
        case kRepeat:
            if (!columnValid)
                return;
            document.SetColRepeat(column - 1, ioBlock.value3 != 0);
            break;
        case kStatistic: {
            const auto breakNumber = int32_t(ioBlock.value3);
            if (!columnValid || breakNumber < 1 || breakNumber > document.GetBreakCount() || ioBlock.value4 < 0 ||
                ioBlock.value4 >= 32)
                return;
            document.SetBreakComputation(column - 1, breakNumber - 1, uint8_t(ioBlock.value4));
            break;
        }
        case kTitle: {
            VString text;
            if (ioBlock.name[0] > 0 && !MacStringToVString(ioBlock.name + 1, ioBlock.name[0], text))
                text.Clear();
            const auto breakNumber = int32_t(ioBlock.value3);
            if (!columnValid)
                return;
            if (breakNumber == -1)
                document.SetColumnTitle(column - 1, text);
            else if (breakNumber == -2)
                document.SetColumnFormat(column - 1, text);
            else if (breakNumber >= 1 && breakNumber <= document.GetBreakCount())
                document.SetBreakTitle(column - 1, breakNumber - 1, text);
            else
                return;
            break;
        }
        default:
            return;
    }
    ioBlock.error = 0;
    controller->ForceViewUpdate();
}

}   // namespace

void quickreport_InstallPluginServices()
{
    plugins_AddCallbackService("cbReportNew", &ServeReportNew, nullptr);
    plugins_AddCallbackService("cbReportDelete", &ServeReportDelete, nullptr);
    plugins_AddCallbackService("cbReportLoadFromData", &ServeReportLoadFromData, nullptr);
    plugins_AddCallbackService("cbReportLoadFromDialog", &ServeReportLoadFromDialog, nullptr);
    plugins_AddCallbackService("cbReportAddField", &ServeReportAddField, nullptr);
    plugins_AddCallbackService("cbReportRunSylk", &ServeReportRunSylk, nullptr);
    plugins_AddCallbackService("cbQuickReportSet", &ServeQuickReportSet, nullptr);
}
