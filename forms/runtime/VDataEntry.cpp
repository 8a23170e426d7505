// Data entry in a window: open and close sequences, the process's mouse
// and key events, focus moves with validation of typed text, accept and
// cancel, the form timer, resizing, and the modal dialog loop.
#include "forms/runtime/VDataEntry.h"
#include "platform/gui/VSystem.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/VFormEventCodes.h"
#include "forms/runtime/VEntryCycleMarks.h"
#include "platform/gui/VToolTip.h"
#include "forms/runtime/detail/VFormObject_Subform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "values/VLocalizedStrings.h"
#include "design/toolbox/VTreeMenu.h"
#include "forms/actions/V8ZActionManager.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/dialogs/VSpellCheckerDialog.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/menus/V8ZToolbar.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindowServices.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "forms/runtime/IEntryListBox.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "forms/objects/framed/VFormObject_WebView.h"
#include "forms/objects/framed/VFromObject_StaticPicture.h"
#include "forms/objects/framed/detail/VFormFrame_Base.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/detail/V8ZNSView.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_listView.h"
#include "forms/runtime/IEntryStyledArea.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/runtime/detail/VFormSplitters.h"
#include "forms/runtime/detail/VEntryPrinting.h"
#include "forms/records/VFormInfo.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "values/ProcessNumbers8Z.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/XMacEvent.h"
#include "platform/core/VFile.h"
#include "platform/gui/VWindowServer.h"
#include "platform/core/VJSONImporter.h"
#include "values/ArrayElements.h"
#include "values/JSONMapping.h"
#include "values/Conversions.h"
#include "values/NumberFormat8Z.h"
#include "values/VTree.h"
#include "platform/core/VIntlMgr.h"
#include "values/DateTime8Z.h"
#include "values/TextCollation.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

using formevent::kEvent_Activate;
using formevent::kEvent_Click;
using formevent::kEvent_CloseBox;
using formevent::kEvent_DataChange;
using formevent::kEvent_Deactivate;
using formevent::kEvent_DoubleClick;
using formevent::kEvent_GettingFocus;
using formevent::kEvent_Load;
using formevent::kEvent_LosingFocus;
using formevent::kEvent_MenuSelect;
using formevent::kEvent_MouseMove;
using formevent::kEvent_OutsideCall;
using formevent::kEvent_Resize;
using formevent::kEvent_Timer;
using formevent::kEvent_Unload;
using formevent::kEvent_Validate;

// Virtual key codes of the keys the data entry acts on.
constexpr uint16_t kKey_Return = 36, kKey_Tab = 48, kKey_Backspace = 51, kKey_Escape = 53, kKey_Enter = 76;

// How long a form lets its process sleep between idle passes when nothing
// is due (a tenth of a second: a window resized by the user is noticed
// soon, and the wait stays far under one per cent of a core), and while an
// object animates.
constexpr int32_t kIdleBaseTicks = 6, kFastIdleTicks = 2;

int32_t GreatestCommonDivisor(int32_t inA, int32_t inB)
{
    while (inB != 0) {
        const int32_t rest = inA % inB;
        inA = inB;
        inB = rest;
    }
    return inA;
}

VString Trimmed(const VString& inText)
{
    VString text = inText;
    text.TrimeSpaces();
    return text;
}

// A whole number with an optional sign; false for anything else or a value
// beyond 64 bits.
bool ParseInteger(const std::string& inText, long long& outValue)
{
    if (inText.empty())
        return false;
    size_t i = (inText[0] == '-' || inText[0] == '+') ? 1 : 0;
    if (i == inText.size())
        return false;
    for (size_t k = i; k < inText.size(); ++k)
        if (inText[k] < '0' || inText[k] > '9')
            return false;
    errno = 0;
    char* end = nullptr;
    outValue = std::strtoll(inText.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == 0;
}

// A decimal number: an optional sign, digits with an optional fraction and
// an optional exponent; false for anything else (hexadecimal, "inf", "nan",
// trailing characters) or a value beyond the reals.
bool ParseDecimal(const std::string& inText, double& outValue)
{
    size_t i = 0;
    const size_t n = inText.size();
    auto digits = [&] {
        const size_t start = i;
        while (i < n && inText[i] >= '0' && inText[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && (inText[i] == '-' || inText[i] == '+'))
        ++i;
    size_t count = digits();
    if (i < n && inText[i] == '.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return false;
    if (i < n && (inText[i] == 'e' || inText[i] == 'E')) {
        ++i;
        if (i < n && (inText[i] == '-' || inText[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != n)
        return false;
    errno = 0;
    outValue = std::strtod(inText.c_str(), nullptr);
    return errno == 0 && std::isfinite(outValue);
}

// An integer entry written as a decimal number: 16- and 32-bit ones round
// to the nearest integer (halves to even) when the number lies in their
// range, 64-bit ones truncate toward zero.
bool DecimalToInteger(const std::string& inText, uint8_t inKind, long long& outValue)
{
    double x = 0;
    if (!ParseDecimal(inText, x))
        return false;
    if (inKind == CV_Word) {
        if (x < std::numeric_limits<int16_t>::min() || x > std::numeric_limits<int16_t>::max())
            return false;
        outValue = Num2Integer(x);
        return true;
    }
    if (inKind == CV_Long) {
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            return false;
        outValue = Num2Longint(x);
        return true;
    }
    // -2^63 is the lowest value; 2^63 is the first real beyond the range.
    if (x < -9223372036854775808.0 || x >= 9223372036854775808.0)
        return false;
    outValue = static_cast<long long>(std::trunc(x));
    return true;
}

champvar_template<256> NumberCell(uint8_t inKind, long long inValue)
{
    champvar_template<256> cell{};
    cell.fKind = inKind;
    if (inKind == CV_Long8)
        cv_Set(cell, kCVOffPayload, int64_t(inValue));
    else if (inKind == CV_Long)
        cv_Set(cell, kCVOffPayload, int32_t(inValue));
    else
        cv_Set(cell, kCVOffPayload, int16_t(inValue));
    return cell;
}

}   // namespace

bool ParseJSONInputText(const VString& inText, VJSONValue& outValue, VString& outMessage)
{
    outValue = VJSONValue();
    const VString trimmed = Trimmed(inText);
    if (trimmed.IsEmpty() || trimmed.EqualToStringRaw(VString("undefined")))
        return true;
    // The importer's errors are the answer here, not faults of the task.
    VJSONImporter importer(inText);
    VError error = VE_OK;
    {
        StErrorSilence silence;
        error = importer.Parse(outValue);
    }
    if (error == VE_OK)
        return true;
    outValue = VJSONValue();
    outMessage = VString(("The JSON text is not valid (line " + std::to_string(importer.GetErrorLine()) + ", column " +
                          std::to_string(importer.GetErrorColumn()) + ").")
                             .c_str());
    return false;
}

namespace {

// Visits the items of a choice list and their sublists, depth first, until
// inHolds answers true for one: inHolds is told the item's text, split in
// two sides when it is a range "low..high".
bool FindInChoiceTree(
    const VTree* inTree,
    const std::function<bool(const VString& inText, const VString* inLow, const VString* inHigh)>& inHolds)
{
    if (inTree == nullptr)
        return false;
    for (size_t i = 0; i < inTree->GetChildCount(); ++i) {
        const VTree::Item* item = inTree->GetChildAt(i);
        if (item == nullptr)
            continue;
        const VString& text = item->GetText();
        const VIndex dots = text.Find(VString(".."));
        if (dots > 0) {
            VString low, high;
            text.GetSubString(1, dots - 1, low);
            text.GetSubString(dots + 2, text.GetLength() - dots - 1, high);
            if (inHolds(text, &low, &high))
                return true;
        } else if (inHolds(text, nullptr, nullptr)) {
            return true;
        }
        if (FindInChoiceTree(item->GetChildren(), inHolds))
            return true;
    }
    return false;
}

int32_t DateRank(const datum& inDate) { return int32_t(inDate.year) * 10000 + inDate.month * 100 + inDate.day; }

}   // namespace

bool FindRealInTree(const VTree* inTree, double inValue)
{
    return FindInChoiceTree(inTree, [inValue](const VString& inText, const VString* inLow, const VString* inHigh) {
        if (inLow != nullptr)
            return EvalReal(*inLow) <= inValue && inValue <= EvalReal(*inHigh);
        return std::fabs(EvalReal(inText) - inValue) <= 1e-6;
    });
}

bool FindTimeInTree(const VTree* inTree, int32_t inSeconds)
{
    return FindInChoiceTree(inTree, [inSeconds](const VString& inText, const VString* inLow, const VString* inHigh) {
        int32_t low = 0, high = 0;
        if (inLow != nullptr)
            return EvalTime(*inLow, &low) && EvalTime(*inHigh, &high) && low <= inSeconds && inSeconds <= high;
        return EvalTime(inText, &low) && low == inSeconds;
    });
}

bool FindDateInTree(const VTree* inTree, const datum& inDate)
{
    const int32_t rank = DateRank(inDate);
    return FindInChoiceTree(inTree, [&](const VString& inText, const VString* inLow, const VString* inHigh) {
        datum low{}, high{};
        if (inLow != nullptr) {
            EvalDate(*inLow, &low);
            EvalDate(*inHigh, &high);
            return DateRank(low) <= rank && rank <= DateRank(high);
        }
        EvalDate(inText, &low);
        return datevalide(low) && egald(low, inDate);
    });
}

bool FindStringInTree(const VTree* inTree, const VString& inText, const VIntlMgr* inCollator)
{
    const VIntlMgr* collator = inCollator != nullptr ? inCollator : VIntlMgr::GetDefaultMgr();
    // A range is an item like any other for texts.
    return FindInChoiceTree(inTree, [&](const VString& inItem, const VString*, const VString*) {
        return cvtext_EqualLike(collator, inItem.GetCPointer(), inItem.GetLength(), inText.GetCPointer(),
                                inText.GetLength());
    });
}

namespace {

// The text of message inIndex of list inList: the database's own when it
// localizes it, else the application's, else inDefault.
VString InputMessage(const V8ZDatabase* inDatabase, int inList, int inIndex, const char* inDefault)
{
    VString text;
    if (inDatabase != nullptr && inDatabase->LocalizeStrSharpCode(inList, inIndex, text) && !text.IsEmpty())
        return text;
    gs(text, inList, inIndex);
    if (text.IsEmpty())
        text = VString(inDefault);
    return text;
}

constexpr const char* kNumberMessage = "The value is not a number in the range of the entry.";

bool IsEntryNumberKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8;
}

bool IsEntryTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_Undefined || inKind == CV_StrVar ||
           inKind == CV_StrUnicode;
}

// Typed text to a value of inKind, the refusal's message in the language
// of inDatabase (the application's when null).
bool ConvertInputTextOfKind(const VString& inText, uint8_t inKind, champvar_template<256>* outValue,
                            VString& outMessage, const V8ZDatabase* inDatabase);

}   // namespace

bool ConvertAndValidateInputText(const VString& inText, uint8_t inKind, champvar_template<256>* outValue,
                                 VString& outMessage)
{
    return ConvertInputTextOfKind(inText, inKind, outValue, outMessage, nullptr);
}

bool IsRefusedByChoiceLists(const VString& inText, const champvar_template<256>* inValue, const VTree* inRequired,
                            const VTree* inExcluded, const VIntlMgr* inCollator)
{
    if (inText.IsEmpty())
        return false;
    double number = 0;
    const bool numeric = inValue != nullptr && IsEntryNumberKind(inValue->fKind) && CVToReal(*inValue, &number, false);
    const bool isDate = inValue != nullptr && inValue->fKind == CV_Date;
    const bool isTime = inValue != nullptr && inValue->fKind == CV_Time;
    auto holds = [&](const VTree* inTree) {
        if (numeric)
            return FindRealInTree(inTree, number);
        if (isDate)
            return FindDateInTree(inTree, cv_Get<datum>(*inValue, kCVOffPayload));
        if (isTime)
            return FindTimeInTree(inTree, cv_Get<int32_t>(*inValue, kCVOffPayload));
        return FindStringInTree(inTree, inText, inCollator);
    };
    // Texts longer than a list item can be are not looked up.
    if (!numeric && !isDate && !isTime && inText.GetLength() > 255)
        return false;
    if (inRequired != nullptr && inRequired->GetChildCount() > 0 && !holds(inRequired))
        return true;
    return inExcluded != nullptr && holds(inExcluded);
}

bool ConvertAndValidateInputText(const VString& inText, uint8_t inKind, champvar_template<256>* outValue, bool inQuiet,
                                 const VFormObject* inObject, const VTree* inRequiredList, const VTree* inExcludedList,
                                 int32_t inMaxLength, const VWindow& inWindow, V8ZDatabase* inDatabase,
                                 const VIntlMgr* inCollator)
{
    VString message;
    if (!ConvertInputTextOfKind(inText, inKind, outValue, message, inDatabase)) {
        if (!inQuiet)
            VAlert::Alert(message, VString(), inWindow);
        return false;
    }
    // Numbers meet their lists and limits even when the entry is quiet
    // (being cancelled); dates, times and texts only when it is not.
    const bool numeric = IsEntryNumberKind(inKind);
    const bool checked = numeric || inKind == CV_Date || inKind == CV_Time || IsEntryTextKind(inKind);
    const VString typed = Trimmed(inText);
    bool refused = false;
    if (checked && (numeric || !inQuiet)) {
        const VString& looked = IsEntryTextKind(inKind) ? inText : typed;
        if (IsRefusedByChoiceLists(looked, outValue, inRequiredList, inExcludedList, inCollator)) {
            refused = true;
            message = InputMessage(inDatabase, 122, 1, "The value is not one of the values the choice lists allow.");
        } else if (!IsEntryTextKind(inKind) && !typed.IsEmpty()) {
            const auto* control = dynamic_cast<const VFormObject_Control*>(inObject);
            refused = control != nullptr && control->IsOutOfBounds(*outValue, message);
        } else if (inMaxLength > 0 && ((inKind == CV_Alpha && inText.GetLength() > 255) ||
                                       (inKind == CV_StrVar && int32_t(inText.GetLength()) > inMaxLength))) {
            refused = true;
            message = InputMessage(inDatabase, 132, 14, "The text is too long.");
        }
    }
    if (!refused)
        return true;
    DisposeCV(outValue);
    outValue->fKind = CV_Undefined;
    VAlert::Alert(message, VString(), inWindow);
    return false;
}

namespace {

bool ConvertInputTextOfKind(const VString& inText, uint8_t inKind, champvar_template<256>* outValue,
                            VString& outMessage, const V8ZDatabase* inDatabase)
{
    outMessage.Clear();
    outValue->fKind = CV_Undefined;
    const std::string text = Trimmed(inText).ToStdString();
    switch (inKind) {
        case CV_Word:
        case CV_Long:
        case CV_Long8: {
            long long value = 0;
            double number = 0;
            // Each kind names its own range.
            auto IntegerMessage = [&] {
                return inKind == CV_Word   ? InputMessage(inDatabase, 80, 3,
                                                          "The value must be a whole number "
                                                            "from -32768 to 32767.")
                       : inKind == CV_Long ? InputMessage(inDatabase, 80, 4,
                                                          "The value must be a whole number "
                                                          "from -2147483648 to 2147483647.")
                                           : InputMessage(inDatabase, 80, 5, kNumberMessage);
            };
            if (!ParseInteger(text, value)) {
                if (!ParseDecimal(text, number) || !DecimalToInteger(text, inKind, value)) {
                    outMessage = IntegerMessage();
                    return false;
                }
            }
            // Each integer kind checks its own range: a 64-bit entry the
            // 64-bit one, never a narrower one.
            long long low = std::numeric_limits<int16_t>::min(), high = std::numeric_limits<int16_t>::max();
            if (inKind == CV_Long) {
                low = std::numeric_limits<int32_t>::min();
                high = std::numeric_limits<int32_t>::max();
            } else if (inKind == CV_Long8) {
                low = std::numeric_limits<long long>::min();
                high = std::numeric_limits<long long>::max();
            }
            if (value < low || value > high) {
                outMessage = IntegerMessage();
                return false;
            }
            *outValue = NumberCell(inKind, value);
            return true;
        }
        case CV_Real: {
            char* end = nullptr;
            errno = 0;
            const double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
            if (!text.empty() && (end == nullptr || *end != 0 || errno != 0 || !std::isfinite(value))) {
                outMessage = InputMessage(inDatabase, 80, 5, kNumberMessage);
                return false;
            }
            champvar_template<256> cell{};
            cell.fKind = CV_Real;
            cv_Set(cell, kCVOffPayload, value);
            *outValue = cell;
            return true;
        }
        case CV_Date: {
            // An empty entry is the null date.
            datum date{0, 0, 0};
            if (!text.empty()) {
                EvalDate(inText, &date);
                if (!bonnedate(date)) {
                    outMessage = InputMessage(inDatabase, 14, 7, "The value is not a date.");
                    return false;
                }
            }
            champvar_template<256> cell{};
            cell.fKind = CV_Date;
            cv_Set(cell, kCVOffPayload, date);
            *outValue = cell;
            return true;
        }
        case CV_Time: {
            int32_t seconds = 0;
            if (!text.empty() && !EvalTime(inText, &seconds)) {
                outMessage = InputMessage(inDatabase, 132, 2, "The value is not a time.");
                return false;
            }
            champvar_template<256> cell{};
            cell.fKind = CV_Time;
            cv_Set<int32_t>(cell, kCVOffPayload, seconds);
            *outValue = cell;
            return true;
        }
        case CV_Object:
        case CV_Collection: {
            // A refused entry leaves the kind with no content.
            outValue->fKind = inKind;
            VJSONValue parsed;
            if (!ParseJSONInputText(inText, parsed, outMessage))
                return false;
            if (parsed.IsUndefined())
                return true;
            const bool fits = inKind == CV_Object ? parsed.IsObject() : parsed.IsArray();
            if (!fits) {
                outMessage = VString(inKind == CV_Object ? "Needs a JSON object or undefined."
                                                         : "Needs a JSON array or undefined.");
                return false;
            }
            champvar_template<256> cell{};
            if (VJSONValueToCV_uninitialized(parsed, cell, 0) != 0 || cell.fKind != inKind) {
                DisposeCV(&cell);
                outMessage = VString("The text cannot be stored.");
                return false;
            }
            *outValue = cell;
            return true;
        }
        default:
            if (VStringToCV(inText, outValue) != 0) {
                outValue->fKind = CV_Undefined;
                outMessage = VString("The text cannot be stored.");
                return false;
            }
            return true;
    }
}

}   // namespace

// ---------------------------------------------------------------------------
// Data entry

namespace {

// An activation is being handled in the calling process. Each process
// runs on a thread of its own, so the flag is the process's own: an
// activation in one process never delays another's.
thread_local bool tDoingActivate = false;
// The modal data entries running in the calling process (their loops).
thread_local int32_t tModalDataEntries = 0;
// The processes started by menu items of forms, for their names.
std::atomic<int32_t> sMenuProcesses{0};
// The application's About command.
std::atomic<saisierec_runtime::AboutCommand> sAboutCommand{nullptr};

bool QuitIsAsked()
{
    if (quitglobal || quit)
        return true;
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr && process->GetTask() != nullptr && process->GetTask()->IsDying();
}

}   // namespace

saisierec_runtime::saisierec_runtime(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDBLanguageContext* inContext,
                                     const VWindow& inWindow)
    : VFormContext_runtime(inDatabase, inTable, inContext), fWindow(inWindow), fProcess(getprocessid(inWindow))
{
    fQuittingAtCreation = QuitIsAsked();
    fSynchronizeStamp = sForcedSynchronizeStamp.load();
}

std::atomic<uint32_t> saisierec_runtime::sForcedSynchronizeStamp{0};

void saisierec_runtime::ForceSynchronizeAll()
{
    ++sForcedSynchronizeStamp;
    // The processes waiting for events take their idle pass now.
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        for (int32_t number = 1; number < scheduler->GetRecordCount(); ++number)
            if (scheduler->GetRecord(number) != nullptr)
                scheduler->WakeUpFiberEventQueue(number);
}

void saisierec_runtime::Reaffecte()
{
    if (IsValueAccessDisabled())
        return;
    fSynchronizeStamp = sForcedSynchronizeStamp.load();
    Synchronize();
}

saisierec_runtime::~saisierec_runtime()
{
    fSlides.clear();
    UninstallView();
    ForgetDirectDrawsOf(this);
    if (!fWindow.IsNull() && GetZFromWindow(fWindow) == this)
        (void)AssociateZwithWindow(nullptr, fWindow);
}

void saisierec_runtime::Alert(const VString& inMessage) { VAlert::Alert(inMessage, VString(), fWindow); }

void saisierec_runtime::Open()
{
    // A form whose size does not follow its objects keeps the one it opens
    // with.
    FreezeFormSize();
    fDesignRect = GetDesignRect();
    if (!fWindow.IsNull()) {
        (void)AssociateZwithWindow(this, fWindow);
        VWindowServer& server = VWindowServer::Get();
        // The size at opening: the form's, with the room of the scroll bars
        // beside it (the horizontal margin) and below it (the vertical one).
        // A toolbar keeps the width of its strip across the screen.
        const bool toolbar = GetWindowLevel(fWindow) == kWindowLevel_Toolbar;
        if (fDesignRect.width > 0 && fDesignRect.height > 0)
            server.ResizeTo(fWindow,
                            toolbar ? fWindow.GetContentRect().width : fDesignRect.width + GetDeadHorizontalMargin(),
                            fDesignRect.height + GetDeadVerticalMargin());
        // The title stays the one the window was made with: a form's own
        // window shows the form's "windowTitle" from its opening, and a
        // window the language opened keeps the title its caller gave.
        InstallView();
        // The window comes back where its memorized geometry left it.
        VRect bounds;
        if (GetInitialGeometry() != nullptr &&
            GetInitialGeometry()->GetWindowBounds(bounds, nullptr, nullptr, nullptr) && bounds.width > 0 &&
            bounds.height > 0) {
            server.MoveTo(fWindow, bounds.x, bounds.y);
            server.ResizeTo(fWindow, bounds.width, bounds.height);
        }
    }
    fOpenContent = fWindow.GetLocalContentRect();
    if (fHasScrollBars && !fWindow.IsNull()) {
        SetScroller(AdoptRef(new VFormScroller(this, true, true, true)).Get());
        // With its bars the form no longer holds the window at its size.
        if (fView != nullptr)
            V8ZNSView::ApplyWindowLimits(fWindow, this);
    }
    const WindowLevel level = GetWindowLevel(fWindow);
    const bool documentLike = level == kWindowLevel_Document || level == kWindowLevel_Modal || level == 4;
    fHilited = documentLike && fWindow.IsVisible() ? ovak::IsWindowHilited(fWindow) : true;
    fKeyboardFocus = HasKeyboardFocus8Z(fWindow);
    // The form's menu bar joins the process's bars, which are saved first;
    // not where the process shows the application's own bar (the
    // Application mode's).
    fMenuBarNumber = GetForm() != nullptr ? std::abs(GetForm()->GetMenuBarNumber()) : 0;
    if (VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(fProcess))
        if (menus->IsMenuBarWithoutModel())
            fMenuBarNumber = 0;
    if (fMenuBarNumber > 0 && !fMenuBarsSaved) {
        if (VTaskMenuBarController* menus = VTaskMenuBarController::ForProcess(fProcess)) {
            menus->PushMenuBarState();
            fMenuBarsSaved = true;
        }
        InstallMenuBar(false);
    }
    RecordWindowCount();
    // Plug-in areas are told they begin before the form's load event: a
    // method of it may already call on them.
    for (VFormObject_runtime* object : GetChain())
        if (auto* area = dynamic_cast<IFormPluginArea*>(object))
            area->CallInit(IFormPluginArea::kMode_DataEntry);
    if (GetDatabase() != nullptr)
        RunEventForAllObjects(kEvent_Load);
    DisposeFreeWindows();
    if (VFormObject_runtime* first = GetTabOrder().First())
        (void)MoveFocus(first);
}

void saisierec_runtime::InstallMenuBar(bool inForce)
{
    if (fMenuBarNumber <= 0 || fProcess <= 0)
        return;
    VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(fProcess);
    if (!inForce && menus != nullptr && menus->HasExtraMenuBar() && menus->GetExtraMenuBarNumber() == fMenuBarNumber)
        return;
    VTreeMenuManager& manager = *VTreeMenuManager::GetTreeMenuManager();
    // A bar that no process shows is taken as the design has it now.
    (void)manager.Command8Z_ExtraMenuBar(VString(), fMenuBarNumber, !manager.IsExtramenuBarUsed(fMenuBarNumber),
                                         fProcess, GetDatabase());
}

bool saisierec_runtime::TakesMenuChoices() const
{
    return !fDone && !fLoopHandsCommands && !fSuspended && !fInputForm && GetCycleDepth() == 0 && !IsInternalDialog() &&
           (!fModeless || tModalDataEntries == 0);
}

void saisierec_runtime::RunMenuCycle(const VString* inMethod)
{
    if (inMethod != nullptr && !inMethod->IsEmpty()) {
        auto* context = VDBLanguageContext_interpreted::From(GetLanguageContext());
        if (context != nullptr && !IsDisabledForQuit()) {
            if (GetCycleDepth() == 0)
                CycleStarted();
            PushFormEvent(kEvent_MenuSelect, nullptr);
            EnterCycle();
            champvar_template<256> result;
            std::memset(&result, 0, sizeof result);
            result.fKind = CV_Undefined;
            (void)context->ExecuteProjectMethod(*inMethod, 0, &result);
            DisposeCV(&result);
            LeaveCycle();
            PopFormEvent();
        }
    }
    // The form method's menu cycle, and what follows every outermost cycle.
    (void)ExecuteCycle(kEvent_MenuSelect, nullptr);
}

void saisierec_runtime::RunMenuCommand(int32_t inMenuCommand, bool inFromShortcut)
{
    const int32_t menu = int32_t(uint32_t(inMenuCommand) >> 16);
    const int32_t position = inMenuCommand & 0xFFFF;
    if (menu == 0 || fDone)
        return;
    VRefPtr<VTreeMenu> owner;
    VRefPtr<VTreeMenuItem> item(VTreeMenuManager::GetTreeMenuManager()->GetMenuItemForMenuId(menu, position, fProcess,
                                                                                             &owner, !inFromShortcut));
    if (!item)
        return;
    const VString action = GetMenuItemActionName(*item);
    const bool hasAction = !action.IsEmpty() && !action.EqualToString(VString("none"), false);
    const VString method = item->GetText(kMenuItem_ProcName);
    // The extra menu bar's menus come from 2049 on: they belong to this
    // form only when the extra menu bar is the form's own.
    VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(fProcess);
    const bool ownBar =
        menu <= 2048 || (menus != nullptr && fMenuBarNumber > 0 && menus->GetExtraMenuBarNumber() == fMenuBarNumber);
    if (item->GetLong(kMenuItem_ExecuteWithoutValidating) == 0 && !CommitFocusedEntry())
        return;
    if (!fWindow.IsNull() && !fWindow.IsClosed())
        myBringWindowToFront(fWindow);
    if (!ownBar && !hasAction) {
        RunMenuCycle(nullptr);
        return;
    }
    if (method.IsEmpty()) {
        RunMenuCycle(nullptr);
        if (hasAction && !fDone)
            (void)V8ZActionManager::Get().InvokeAction(
                action, V8ZActionManager::GetStartHandler(static_cast<saisierec*>(this)));
        return;
    }
    // A method the user's groups may not run is not run, and the user is
    // told.
    const int64_t group = item->GetLong(kMenuItem_AccessGroup);
    if (group != 0 && !V8ZCurrentUser(GetAppSecurity()).IsCurrentUserInGroup(int32_t(group), nullptr)) {
        sorrymenu();
        return;
    }
    if (item->GetLong(kMenuItem_StartNewProcess) != 0) {
        auto* context = VDBLanguageContext_interpreted::From(GetLanguageContext());
        VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
        VRefPtr<VMethodInfo> info = AdoptRef(RetainRootMethodInfo(root, method));
        if (!info)
            return;
        if (!info->IsAllowed(nullptr)) {
            (void)ThrowError8Z(nullptr, -9991);
            return;
        }
        const std::string name = "M_" + std::to_string(++sMenuProcesses);
        (void)LaunchMethodTask(info.Get(), false, 0, VString(name.c_str()), 2, 15, nullptr, nullptr, nullptr, VUUID(),
                               root);
        return;
    }
    RunMenuCycle(&method);
}

void saisierec_runtime::Close()
{
    // An input form still over the list goes first, its record dropped.
    if (fInputForm) {
        fInputForm->Cancel();
        (void)CloseInputForm();
    }
    // A row of a list subform edited in place is saved when the form was
    // accepted, dropped otherwise.
    for (VFormObject_runtime* object : GetChain())
        if (auto* rows = dynamic_cast<VFormObject_Subform_list*>(object))
            if (VFormListContext* list = rows->GetList())
                (void)list->CloseRecordInList(fAccepted);
    // A drag of the form's objects ends without a drop.
    fDragCandidate = nullptr;
    if (fDraggingObject)
        VDragAndDrop::Get().Cancel();
    fDraggingObject = false;
    fDragOverObject = nullptr;
    fDragSource = nullptr;
    if (GetDatabase() != nullptr)
        RunEventForAllObjects(kEvent_Unload);
    for (VFormObject_runtime* object : GetChain())
        if (auto* area = dynamic_cast<IFormPluginArea*>(object))
            area->CallDeInit(IFormPluginArea::kMode_DataEntry);
    // The process's bars as they were before the form.
    if (fMenuBarsSaved) {
        fMenuBarsSaved = false;
        if (VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(fProcess))
            menus->PopMenuBarState();
        if (VApplicationMenuBarController* app = GetApplicationMenuBarController())
            app->SynchronizeView();
    }
    // A form that memorizes its geometry writes it for the next opening.
    const debut* header = GetHeader();
    if (header != nullptr && header->memorizeGeometry != 0 && !fWindow.IsNull() && GetDatabase() != nullptr) {
        VRefPtr<VFile> file = AdoptRef(VFormGeometry::RetainFileForForm(GetDatabase(), GetTable(), GetFormName()));
        (void)VFormGeometry::CreateFileFromSaisierec(this, fWindow.GetContentRect(), true, file.Get());
    }
    UninstallView();
    if (!fWindow.IsNull() && GetZFromWindow(fWindow) == this)
        (void)AssociateZwithWindow(nullptr, fWindow);
}

void saisierec_runtime::InstallView()
{
    if (fView == nullptr && !fWindow.IsClosed())
        fView = V8ZNSView::InstallForSaisierec(fWindow, this);
    if (fView != nullptr)
        fView->InvalRect(fWindow.GetLocalContentRect());
}

void saisierec_runtime::UninstallView()
{
    if (fView == nullptr)
        return;
    fView->Uninstall();
    delete fView;
    fView = nullptr;
}

void saisierec_runtime::GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                                              int16_t& outMaxHeight) const
{
    const debut* header = GetHeader();
    const VRect design = fDesignRect.width > 0 ? fDesignRect : GetDesignRect();
    auto clamp16 = [](double inValue) { return int16_t(std::clamp(inValue, 0.0, 32767.0)); };
    const int16_t width = clamp16(design.width + GetDeadHorizontalMargin());
    const int16_t height = clamp16(design.height + GetDeadVerticalMargin());
    const bool fixedWidth = header == nullptr || header->fixedWidth != 0;
    const bool fixedHeight = header == nullptr || header->fixedHeight != 0;
    // A resizable axis whose size the form does not enforce (it has a
    // scroll bar there) lets the window shrink down to the bars' room.
    outMinWidth = !fixedWidth && !IsFormSizeEnforced(true) ? clamp16(GetDeadHorizontalMargin()) : width;
    outMinHeight = !fixedHeight && !IsFormSizeEnforced(false) ? clamp16(GetDeadVerticalMargin()) : height;
    outMaxWidth = fixedWidth ? width : std::max(width, header->maxWidth);
    outMaxHeight = fixedHeight ? height : std::max(height, header->maxHeight);
    if (!fixedWidth && header->minWidth > outMinWidth)
        outMinWidth = std::min(header->minWidth, outMaxWidth);
    if (!fixedHeight && header->minHeight > outMinHeight)
        outMinHeight = std::min(header->minHeight, outMaxHeight);
}

bool saisierec_runtime::IsObjectAt(double inX, double inY) const { return HitTest(VPoint{inX, inY}) != nullptr; }

bool saisierec_runtime::IsFocusableAt(double inX, double inY) const
{
    const VFormObject_runtime* object = HitTest(VPoint{inX, inY});
    return object != nullptr && object->IsFocusable();
}

VString saisierec_runtime::GetObjectValueText(const VFormObject_runtime* inObject) const
{
    if (inObject == nullptr)
        return VString();
    auto* object = const_cast<VFormObject_runtime*>(inObject);
    champvar_template<256> value{};
    value.fKind = CV_Undefined;
    VString text;
    if (object->GetValue(value, nullptr, true))
        (void)VFormObject_runtime::ConvertValueForInput(value, text);
    DisposeCV(&value);
    return text;
}

bool saisierec_runtime::CommitFocusedEntry()
{
    // A list box stores the value typed into its edited cell.
    if (dynamic_cast<IEntryListBox*>(fFocus) != nullptr)
        return fFocus->ValidateInput();
    if (fFocus == nullptr || !fFocus->IsEntry())
        return true;
    // The control converts, checks and stores its typed text, with one
    // alert for a refusal and On Data Change for a stored change.
    auto* control = dynamic_cast<VFormObject_Control*>(fFocus);
    return control == nullptr || control->ValidateTextInput(false, true);
}

void saisierec_runtime::SaveRecordOfFocusedListSubform()
{
    VFormContext* form = fFocus != nullptr ? fFocus->GetFormContext() : nullptr;
    if (form == nullptr || form == this || IsQueryByExample())
        return;
    auto* list = dynamic_cast<VFormListContext*>(form->GetListContext());
    if (list != nullptr && list->GetEditedRow() >= 0)
        list->SaveRecordInList();
}

bool saisierec_runtime::CallCycle(int32_t inEvent, VFormObject* inObject, bool, int32_t* outResult)
{
    auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
    const int32_t result = ExecuteCycle(inEvent, object);
    if (outResult != nullptr)
        *outResult = result;
    return true;
}

void saisierec_runtime::InvalWindowRect(const VRect& inRect)
{
    if (!fWindow.IsNull())
        VWindowServer::Get().Invalidate(fWindow, VRegion(inRect));
}

VFormObject_Subform_page* saisierec_runtime::FocusableSubformAt(VFormObject_runtime* inObject, const VPoint& inLocal)
{
    // The page subforms around the object clicked, else (a click on a
    // subform's empty room) those under the point; the innermost that
    // takes the focus.
    std::vector<VFormObject_Subform_page*> around;
    if (inObject != nullptr) {
        for (VFormContext* form = inObject->GetFormContext();
             form != nullptr && around.size() <= size_t(VFormObject_Subform::kMaxNesting);
             form = form->GetParentFormContext())
            if (auto* page = dynamic_cast<VFormObject_Subform_page*>(form->GetParentSubformObject()))
                around.insert(around.begin(), page);
    } else
        around = FindPageSubformsAt(this, inLocal);
    for (auto it = around.rbegin(); it != around.rend(); ++it)
        if ((*it)->TakesFocusOnClick())
            return *it;
    return nullptr;
}

namespace {

// Whether inHolder is a subform object whose form, or a form inside it,
// holds inObject.
bool HoldsInside(const VFormObject_runtime* inHolder, const VFormObject_runtime* inObject)
{
    const auto* subform = dynamic_cast<const VFormObject_Subform*>(inHolder);
    const VFormContext_runtime* inner = subform != nullptr ? subform->GetSubForm() : nullptr;
    return inner != nullptr && inObject != nullptr && inObject != inHolder && inObject->BelongsToFormContext(inner);
}

}   // namespace

bool saisierec_runtime::GotoObject(VFormObject* inObject, int32_t inFocusMode)
{
    auto* target = dynamic_cast<VFormObject_runtime*>(inObject);
    if (target == nullptr || !target->IsFocusable(inFocusMode))
        return false;
    return MoveFocus(target) && fFocus == target;
}

bool saisierec_runtime::MoveFocus(VFormObject_runtime* inTarget)
{
    if (inTarget == fFocus)
        return true;
    // The object that has the focus validates what it holds and reports
    // onLosingFocus; when it refuses, the focus stays. The subform objects
    // around it that do not hold the target lose the focus after it, from
    // the innermost out (each object that loses it hands it to the subform
    // object around its form).
    for (int32_t nesting = 0; fFocus != nullptr && !HoldsInside(fFocus, inTarget); ++nesting) {
        VFormObject_runtime* losing = fFocus;
        if (!losing->LoseFocus(true))
            return false;
        if (fFocus == losing || nesting > VFormObject_Subform::kMaxNesting) {
            fFocus = nullptr;
            break;
        }
    }
    if (inTarget != nullptr) {
        // The subform objects around the target that do not hold the focus
        // take it first, from the outermost in: each runs onGettingFocus.
        std::vector<VFormObject_runtime*> entered;
        for (VFormContext* form = inTarget->GetFormContext();
             form != nullptr && entered.size() <= size_t(VFormObject_Subform::kMaxNesting);
             form = form->GetParentFormContext()) {
            auto* holder = dynamic_cast<VFormObject_runtime*>(form->GetParentSubformObject());
            if (holder == nullptr || holder == fFocus)
                break;
            entered.push_back(holder);
        }
        for (auto it = entered.rbegin(); it != entered.rend(); ++it)
            if (fFocus == nullptr || HoldsInside(fFocus, *it))
                (void)(*it)->TakeFocus();
    }
    if (inTarget != nullptr && fFocus != nullptr && !HoldsInside(fFocus, inTarget))
        return false;   // a method run on the way took the focus elsewhere
    if (inTarget != nullptr) {
        // The entry's whole text is selected: what is typed first replaces it.
        if (!inTarget->IsSubform())
            inTarget->SetEditText(GetObjectValueText(inTarget), false);
        fReplaceOnType = true;
        (void)inTarget->TakeFocus();
        ApplyPendingSelection(inTarget);
        // The form (and the subforms around the object) scroll to show it.
        if (fFocus == inTarget)
            EnsureObjectVisible(inTarget);
    }
    return true;
}

VFormObject_runtime* saisierec_runtime::FindMouseOverObject() const
{
    if (!fHasMouseOver)
        return nullptr;
    for (VFormObject_runtime* object : GetChain())
        if (object->GetUUID() == fMouseOverUUID)
            return object;
    return nullptr;
}

void saisierec_runtime::FollowMouseOver(VFormObject_runtime* inObject, const VPoint& inLocal, bool inInWindow)
{
    if (inObject != nullptr && !inObject->IsVisible())
        inObject = nullptr;
    // A move over no object of the window is the form's own.
    if (inObject == nullptr && inInWindow && !fDone && GetFormMethod() != nullptr &&
        GetFormMethod()->HandlesEvent(kEvent_MouseMove))
        (void)ExecuteCycle(kEvent_MouseMove, nullptr);
    VFormObject_runtime* previous = FindMouseOverObject();
    if (previous == inObject) {
        if (inObject != nullptr)
            inObject->HandleMouseMoveOver(ToFormPoint(inObject, inLocal));
        return;
    }
    fHasMouseOver = inObject != nullptr;
    if (inObject != nullptr)
        fMouseOverUUID = inObject->GetUUID();
    const VUUID entered = fMouseOverUUID;
    if (previous != nullptr)
        previous->HandleMouseLeave(ToFormPoint(previous, inLocal));
    // The leaving object's method may have removed the one entered.
    if (inObject != nullptr && fHasMouseOver && fMouseOverUUID == entered)
        if (VFormObject_runtime* now = FindMouseOverObject())
            now->HandleMouseEnter(ToFormPoint(now, inLocal), -1);
}

void saisierec_runtime::FollowMouseAtIdle()
{
    const VWindowServer& server = VWindowServer::Get();
    if (fWindow.IsNull() || fWindow.IsClosed() || server.IsMouseButtonDown() || GetCapture() != nullptr ||
        fDraggingObject || fDraggingWindow || fInputForm)
        return;
    const VPoint global = server.GetMousePosition();
    if (fHasMouseLook && global.x == fMouseLook.x && global.y == fMouseLook.y)
        return;
    fHasMouseLook = true;
    fMouseLook = global;
    const VPoint local = fWindow.GlobalToLocal(global);
    const bool inWindow = server.FindWindowAt(global) == fWindow;
    FollowMouseOver(inWindow ? HitTest(local) : nullptr, local, inWindow);
    if (!fDone && inWindow)
        HoverAt(local, global);
}

void saisierec_runtime::HoverAt(const VPoint& inLocal, const VPoint& inGlobal)
{
    // The methods run as the mouse moved may have closed the form or its objects.
    VFormObject_runtime* object = HitTest(inLocal);
    const VPoint at = ToFormPoint(object, inLocal);
    // A hierarchical list notes the row under the mouse first, a list view
    // the point: their tips depend on it.
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(object))
        tree->DoMouseHover(at);
    else if (auto* list = dynamic_cast<VFormObject_listView*>(object))
        list->NoteMousePoint(at);
    // The help tip of the object under the mouse; the developer's tip, when
    // asked for, stands for any other. A list box's headers and footers
    // have tips of their own.
    auto* overGrid = dynamic_cast<IEntryListBox*>(object);
    const bool visible = object != nullptr && object->IsVisible();
    if (visible && object->ShowDebugTip(inGlobal)) {
        // Shown.
    } else if (visible && overGrid != nullptr) {
        (void)overGrid->ShowTip(at, inGlobal);
    } else if (auto* component = dynamic_cast<VFormObject_CPlugin*>(object);
               visible && component != nullptr && component->ShowTip(at, inGlobal)) {
        // The viewer's tip.
    } else {
        VString tip;
        if (visible)
            object->GetTipText(tip, nullptr);
        VToolTipManager::Get().MouseOverItem(object, tip, inGlobal);
    }
    // List boxes follow the cell under the mouse.
    for (VFormObject_runtime* other : GetChain())
        if (auto* grid = dynamic_cast<IEntryListBox*>(other); grid != nullptr && other != object)
            grid->DoMouseLeave();
    if (overGrid != nullptr)
        overGrid->DoMouseMoved(at);
    if (auto* control = dynamic_cast<VFormObject_Control*>(object)) {
        if (dynamic_cast<VFormObject_Tree*>(object) == nullptr)
            control->DoMouseHover(at);
        (void)control->DoAdjustCursor(at);
    }
}

bool saisierec_runtime::ValidateObjectInput(VFormObject* inObject)
{
    return inObject != fFocus || CommitFocusedEntry();
}

bool saisierec_runtime::InvokeAction(const VString& inAction)
{
    return V8ZActionManager::Get().InvokeAction(inAction, static_cast<saisierec*>(this));
}

void saisierec_runtime::SetAboutCommand(AboutCommand inCommand) { sAboutCommand = inCommand; }

bool saisierec_runtime::RunAboutCommand()
{
    AboutCommand about = sAboutCommand.load();
    if (about == nullptr)
        return false;
    about();
    return true;
}

void saisierec_runtime::RunMenuBarItemForCommand(const char* inCommandID, const char* inShortcut)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    int32_t menu = 0, position = 0;
    if (!manager->FindMenuBarItemForCommand(fProcess, VString(inCommandID), VString(inShortcut), menu, position))
        return;
    VRefPtr<VTreeMenu> owner;
    const VTreeMenuItem* item = manager->GetMenuItemForMenuId(menu, position, fProcess, &owner, false);
    if (item != nullptr && item->IsEnabled() && !item->IsSeparator())
        RunMenuCommand((menu << 16) | position, true);
}

bool saisierec_runtime::Handle8ZCommand(const V8ZCommand& inCommand)
{
    if (inCommand.fCode == FourCC("MENU")) {
        RunMenuCommand(inCommand.fParam2);
        return true;
    }
    if (inCommand.fCode == FourCC("CLOS")) {
        (void)HandleClose();
        return true;
    }
    if (inCommand.fCode == FourCC("QUIT") || inCommand.fCode == FourCC("PREF")) {
        // The design process carries them out itself.
        if (db_IsRunningInDesignProcess())
            return false;
        if (inCommand.fCode == FourCC("QUIT") && inCommand.fParam1 != -2)
            quitglobal = true;   // every data entry of every process is cancelled at its next event
        else if (inCommand.fCode == FourCC("QUIT"))
            RunMenuBarItemForCommand("Quit", "q");
        else
            RunMenuBarItemForCommand("Preferences", "");
        return true;
    }
    // The edit commands go to the focused object; without one a list form
    // deletes its highlighted records (when it may, once the user agrees)
    // or highlights them all.
    if (IsEdit8ZCommand(inCommand.fCode)) {
        if (fFocus != nullptr)
            return fFocus->DoProcess8ZCommand(uint32_t(inCommand.fCode), inCommand.fParam1, inCommand.fParam2);
        auto* list = dynamic_cast<VFormListContext*>(GetListContext());
        if (list == nullptr || (inCommand.fCode != FourCC("CLER") && inCommand.fCode != FourCC("SLAL")))
            return false;
        (void)list->InvokeListAction(VString(inCommand.fCode == FourCC("CLER") ? "clear" : "selectAll"));
        return true;
    }
    if (inCommand.fCode == FourCC("CLIP")) {
        const V8ZTaskConcrete* process = GetCurrent8ZTask();
        if (process != nullptr && process->GetNumber() == 1)
            ShowClipboardDialog();
        else
            (void)Post8ZCommandTargetingProcess(1, FourCC("CLIP"), 0, 0, VString());
        return true;
    }
    if (inCommand.fCode == FourCC("fDAb")) {
        (void)RunAboutCommand();
        return true;
    }
    if (inCommand.fCode != FourCC("StdA"))
        return false;
    // A posted action is only an action string: it is offered to this
    // form's chain, then to the application's own actions (a menu item's
    // quit, say, posted to the front window while a form takes the input).
    if (!V8ZActionManager::Get().InvokeAction(inCommand.fText,
                                              V8ZActionManager::GetStartHandler(static_cast<saisierec*>(this))))
        if (I8ZActionHandler* application = V8ZActionManager::GetApplicationHandler())
            (void)application->IAH_InvokeAction(inCommand.fText);
    return true;
}

void saisierec_runtime::HandlePostedActions()
{
    // Messages for the process (other processes asking the states of the
    // form's actions) run while its forms wait for events.
    if (GetCycleDepth() == 0)
        (void)VTask::ExecuteMessages(true);
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    const int32_t number = Get8ZWindowID(fWindow);
    V8ZCommand command;
    while (!fDone && process != nullptr && number != 0 && GetCycleDepth() == 0 &&
           process->PopCommandForWindow(FourCC("StdA"), number, command))
        (void)Handle8ZCommand(command);
    // The window's close box.
    while (!fDone && !fLoopHandsCommands && process != nullptr && number != 0 && GetCycleDepth() == 0 &&
           process->PopCommandForWindow(FourCC("CLOS"), number, command))
        (void)Handle8ZCommand(command);
    // Choices on the process's bars: to the window's form, or posted to
    // the process while this form takes the input.
    // So do the application's commands for the process (quit,
    // preferences, clipboard, About); the design process leaves quit and
    // preferences to its own loop.
    const bool design = db_IsRunningInDesignProcess();
    for (OsType code : {FourCC("MENU"), FourCC("QUIT"), FourCC("PREF"), FourCC("CLIP"), FourCC("fDAb")}) {
        if (design && (code == FourCC("QUIT") || code == FourCC("PREF")))
            continue;
        while (process != nullptr && TakesMenuChoices() &&
               ((number != 0 && process->PopCommandForWindow(code, number, command)) ||
                process->PopCommandForWindow(code, 0, command)))
            (void)Handle8ZCommand(command);
    }
    // The edit commands of the menus, for the window.
    for (OsType code : {FourCC("CLER"), FourCC("COPY"), FourCC("CUT "), FourCC("DUPL"), FourCC("PAST"), FourCC("REDO"),
                        FourCC("SLAL"), FourCC("UNDO")})
        while (!fDone && process != nullptr && number != 0 && GetCycleDepth() == 0 &&
               process->PopCommandForWindow(code, number, command))
            (void)Handle8ZCommand(command);
}

bool saisierec_runtime::IsAcceptPending() const
{
    // An accept refused (a value required, a rejection) leaves the entry
    // open: nothing is pending then.
    return fDone && !fActionName.IsEmpty() && !fActionName.EqualToString(VString("none"), false) &&
           !fActionName.EqualToString(VString("cancel"), false);
}

bool saisierec_runtime::Accept()
{
    if (fDone || fValidating > 0)
        return false;
    if (!CommitFocusedEntry())
        return false;
    // The record's fields that the structure makes mandatory, then the
    // entries that ask for a value (a query by example or a list asks for
    // none).
    if (!IsQueryByExample() && GetListContext() == nullptr && CheckMandatoryFields())
        return false;
    // A query by example asks for no value.
    for (VFormObject_runtime* object : IsQueryByExample() ? std::vector<VFormObject_runtime*>() : GetChain()) {
        if (object->IsVisible() && object->IsEntry() && object->IsMandatory() &&
            Trimmed(GetObjectValueText(object)).IsEmpty()) {
            Alert(VString("A value is required."));
            (void)MoveFocus(object);
            return false;
        }
    }
    // A rejection made while the user's event is handled (by the click
    // method of the accepting button, by the validation) withdraws the
    // accept; each event of the user starts without one.
    ++fValidating;
    RunEventForAllObjects(kEvent_Validate);
    --fValidating;
    // A method that rejected the entry keeps it open.
    if (fRejected)
        return false;
    // Plug-in areas write what they hold before the record is saved.
    if (GetTable() != nullptr && !IsQueryByExample())
        for (VFormObject_runtime* object : GetChain())
            if (auto* area = dynamic_cast<IFormPluginArea*>(object))
                area->SaveIntoField(true);
    fAccepted = true;
    fDone = true;
    return true;
}

namespace {

// The alert of a mandatory field without value.
VString MandatoryFieldMessage(VDB8ZTableProxy* inTable, int16_t inField)
{
    auto item = [](int inIndex, const char* inDefault) {
        VString text;
        gs(text, 146, inIndex);
        return text.IsEmpty() ? VString(inDefault) : text;
    };
    VString field, table;
    VDB8ZTableProxy::GetFieldName(inTable, inField, field);
    VDB8ZTableProxy::GetName(inTable, table);
    VString message = item(1, "The field \"");
    message += field;
    message += item(2, "\"");
    message += item(3, " of the table \"");
    message += table;
    message += item(5, "\" needs a value.");
    return message;
}

}   // namespace

bool saisierec_runtime::CheckMandatoryFields()
{
    if (fSkipMandatoryCheck)
        return false;
    VDBTableContext* root = GetFormTableContext(*this, GetTable());
    if (root == nullptr)
        return false;
    EnterCycle();
    const bool missing = xgetobli(root);
    LeaveCycle();
    return missing;
}

bool saisierec_runtime::xgetobli(VDBTableContext* inTable)
{
    VDB8ZTableProxy* proxy = inTable != nullptr ? inTable->GetTableProxy() : nullptr;
    VDBRecord* record = proxy != nullptr && inTable->IsCurrentRecordLoaded() ? inTable->GetCurrentRecord() : nullptr;
    if (record == nullptr)
        return false;
    for (int16_t field = 1; field <= proxy->GetFieldCount(); ++field) {
        if (VDB8ZTableProxy* subtable = proxy->GetSubTable(field)) {
            // Every subrecord is checked; the subtable is left on its
            // selected subrecord.
            VDBTableContext* rows = GetFormTableContext(*this, subtable);
            if (rows == nullptr)
                continue;
            const int32_t selected = rows->GetCurrentSelectedRecordNumber();
            bool missing = false;
            for (int32_t i = 0; i < rows->CountSelectedRecords() && !missing; ++i)
                missing = rows->GotoSelectedRecord(i, 0) && xgetobli(rows);
            if (selected >= 0 && selected < rows->CountSelectedRecords())
                (void)rows->GotoSelectedRecord(selected, 0);
            if (missing)
                return true;
        } else if (IsFieldMandatory(proxy, field) && record->IsValueMissingForMandatoryField(field)) {
            Alert(MandatoryFieldMessage(proxy, field));
            return true;
        }
    }
    return false;
}

void saisierec_runtime::Cancel()
{
    if (fDone)
        return;
    fAccepted = false;
    fDone = true;
}

bool saisierec_runtime::ShowPage(int32_t inPage)
{
    if (!MoveFocus(nullptr))
        return false;
    if (!GotoPage(inPage))
        return false;
    // Another page shows: the whole form is drawn again.
    Inval();
    (void)MoveFocus(GetTabOrder().First());
    return true;
}

void saisierec_runtime::AddPendingSubformChange()
{
    ++fPendingSubformChanges;
    // A subform's own cycle runs outside the data entry's: the change waits
    // while any form event of the process runs.
    if (GetCycleDepth() == 0 && GetRunningForm() == nullptr)
        CycleEnded();
}

void saisierec_runtime::RecordWindowCount()
{
    if (IsInternalDialog() || fModeless || fMessageWindow)
        return;
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(fProcess));
    fWindowCountAtOpen = stack ? int64_t(stack->GetEntries().size()) : -1;
}

void saisierec_runtime::DisposeFreeWindows()
{
    if (fWindowCountAtOpen < 0 || IsInternalDialog() || fModeless || fMessageWindow)
        return;
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(fProcess));
    if (stack && int64_t(stack->GetEntries().size()) > fWindowCountAtOpen)
        stack->DisposeFreeWindows(int32_t(fWindowCountAtOpen + 1), false);
}

void saisierec_runtime::CycleEnded()
{
    DisposeFreeWindows();
    const int32_t page = fPendingPage;
    fPendingPage = -1;
    if (page > 0 && page != GetCurrentPage() && !fDone)
        (void)ShowPage(page);
    if (fPendingSubformChanges > 0) {
        fPendingSubformChanges = 0;
        if (!fDone && CheckPageToGo_OneSubform(this)) {
            GetTabOrder().Rebuild();
            Synchronize();
        }
    }
    VRefPtr<VFormObjectRef> toGo = std::move(fObjectToGo);
    if (std::exchange(fFocusToRemove, false) && !fDone && fFocus != nullptr)
        (void)MoveFocus(nullptr);
    if (toGo && !fDone) {
        for (VFormObject_runtime* object : GetChain()) {
            if (object->MatchForReference(*toGo)) {
                // A list box's header or footer takes no focus.
                auto* grid = dynamic_cast<IEntryListBox*>(object);
                if (object->IsFocusable() && object != fFocus &&
                    (grid == nullptr || grid->PrepareFocusByReference(*toGo)))
                    (void)MoveFocus(object);
                if (grid != nullptr)
                    grid->ForgetFocusReference();
                break;
            }
        }
    }
    VRefPtr<VFormObjectRef> list = std::move(fListToEdit);
    if (list && !fDone) {
        for (VFormObject_runtime* object : GetChain()) {
            auto* tree = dynamic_cast<VFormObject_Tree*>(object);
            auto* grid = dynamic_cast<IEntryListBox*>(object);
            if ((tree == nullptr && grid == nullptr) || !object->MatchForReference(*list))
                continue;
            if (object == fFocus || MoveFocus(object)) {
                if (tree != nullptr)
                    tree->EditListItem(fListItemToEdit);
                else
                    (void)grid->EditListItem(fListItemToEdit, list.Get());
            }
            break;
        }
    }
    ApplyPendingSelection(fFocus);
    CheckSliders();
    CheckDeferredResize();
}

bool saisierec_runtime::qselectnum()
{
    // The shortcut's click starts a new entry cycle.
    if (!IsInternalDialog())
        azerotout(nullptr, *this);
    fRejected = false;
    (void)ExecuteCycle(kEvent_Click, nullptr);
    return !fRejected;
}

void saisierec_runtime::CycleStarted()
{
    if (fValidating > 0)
        return;
    fRejected = false;
    fRejectedTable = fRejectedField = 0;
}

void saisierec_runtime::SetPendingSelection(VRefPtr<VFormObjectRef> inReference, int32_t inStart, int32_t inEnd)
{
    fPendingSelection = std::move(inReference);
    fSelectionStart = inStart;
    fSelectionEnd = inEnd;
}

void saisierec_runtime::EditListItem(VRefPtr<VFormObjectRef> inReference, int32_t inItem)
{
    fListToEdit = std::move(inReference);
    fListItemToEdit = inItem;
    if (GetCycleDepth() == 0 && GetRunningForm() == nullptr)
        CycleEnded();
}

void saisierec_runtime::ApplyPendingSelection(VFormObject_runtime* inFocus)
{
    if (!fPendingSelection || inFocus == nullptr || fDone || !inFocus->MatchForReference(*fPendingSelection))
        return;
    if (auto* text = dynamic_cast<VFormObject_TextEdit*>(inFocus)) {
        // Its edit view takes the entry form once its getting-focus event
        // has run.
        if (!text->HasTakenFocus())
            return;
        fReplaceOnType = false;
        text->Select(fSelectionStart, fSelectionEnd);
    }
    fPendingSelection = nullptr;
    fSelectionStart = fSelectionEnd = -1;
}

bool saisierec_runtime::IAH_InvokeAction(const VString& inAction)
{
    // The focused object serves the actions that are its own first.
    if (auto* handler = dynamic_cast<I8ZActionHandler*>(fFocus);
        handler != nullptr && handler->IAH_InvokeAction(inAction))
        return true;
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), false); };
    const char* kCloses[] = {"nextRecord", "previousRecord", "lastRecord",  "firstRecord",
                             "accept",     "cancel",         "deleteRecord"};
    for (const char* name : kCloses) {
        if (!is(name))
            continue;
        fActionName = VString(name);
        if (is("deleteRecord") &&
            !VAlert::YesNoAlert(ListString(27, 11, "Delete the highlighted record?"), VString(), fWindow)) {
            fActionName = VString("none");
            return true;
        }
        if (is("cancel") || is("deleteRecord"))
            Cancel();
        else
            (void)Accept();
        return true;
    }
    fActionName = VString("none");
    const int32_t page = GetCurrentPage(), count = GetPageCount();
    if (is("previousPage")) {
        if (page >= 2)
            (void)ShowPage(page - 1);
        return true;
    }
    if (is("nextPage")) {
        if (page < count)
            (void)ShowPage(page + 1);
        return true;
    }
    if (is("firstPage") || is("lastPage")) {
        (void)ShowPage(is("firstPage") ? 1 : std::max(count, 1));
        return true;
    }
    if (StdActionURL::GetActionName(inAction).EqualToString(VString("gotoPage"), false)) {
        int value = 0;
        if (StdActionURL::GetValueParameter(inAction, value) && value > 0) {
            const int32_t target = std::min<int32_t>(value, std::max(count, 1));
            if (target != page)
                (void)ShowPage(target);
        }
        return true;
    }
    return false;
}

void saisierec_runtime::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (auto* handler = dynamic_cast<I8ZActionHandler*>(fFocus))
        handler->IAH_GetActionsStatus(ioStates);
    const int32_t page = GetCurrentPage(), count = std::max(GetPageCount(), 1);
    // Going to another record is for the input form of a record the
    // process shows: not for a dialog, a list, or a record being added.
    VDBTableContext* table = GetFormTableContext(*this, GetTable());
    const bool navigation = !fDone && !IsInternalDialog() && !IsListForm() && !fSkipMandatoryCheck &&
                            fLoadedRecordNumber != -3 && table != nullptr;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        int32_t enabled = -1;   // -1: not one of the form's actions
        if (is("accept") || is("cancel") || is("gotoPage") || is("automaticSplitter")) {
            it->second.State().Reset();
            enabled = fDone ? 0 : -1;
        } else if (is("firstRecord") || is("previousRecord")) {
            enabled = navigation && table->CanPreviousRecord() ? 1 : 0;
        } else if (is("nextRecord") || is("lastRecord")) {
            enabled = navigation && table->CanNextRecord() ? 1 : 0;
        } else if (is("deleteRecord")) {
            enabled = navigation && fRecordEditable ? 1 : 0;
        } else if (is("previousPage") || is("firstPage")) {
            enabled = !fDone && !IsListForm() && page > 1 ? 1 : 0;
        } else if (is("nextPage") || is("lastPage")) {
            enabled = !fDone && !IsListForm() && page < count ? 1 : 0;
        }
        if (enabled >= 0)
            it->second.State().SetEnabled(enabled == 1);
        if (is("gotoPage") && !fDone) {
            int value = 0;
            if (StdActionURL::GetValueParameter(it->second.Action(), value))
                it->second.State().SetChecked(value == page);
        }
    }
}

void saisierec_runtime::IAH_GetExposedActions(V8ZActionUIStateCollection& ioStates)
{
    for (VFormObject_runtime* object : GetChain()) {
        const lienobj* record = object->GetActiveRecord();
        if (record != nullptr && !record->action.IsEmpty() && !record->action.EqualToString(VString("none"), false))
            (void)ioStates.Insert(record->action);
        if (auto* grid = dynamic_cast<IEntryListBox*>(object))
            grid->IAH_GetExposedActions(ioStates);
    }
}

bool saisierec_runtime::IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inStates)
{
    bool changed = false;
    for (VFormObject_runtime* object : GetChain())
        if (auto* grid = dynamic_cast<IEntryListBox*>(object))
            changed = grid->IAH_UpdateExposedActions(inStates) || changed;
    return changed;
}

void saisierec_runtime::RefreshActionStates()
{
    // Only the window the user works in: the states of another would be
    // asked of its process and waited for.
    if (fWindow.IsNull() || !HasKeyboardFocus8Z(fWindow))
        return;
    V8ZActionManager& manager = V8ZActionManager::Get();
    V8ZActionUIStateCollection states;
    manager.GetExposedActions(states);
    if (states.Empty())
        return;
    manager.GetActionsStatus(states, this);
    (void)manager.UpdateExposedActions(states);
}

bool saisierec_runtime::WithAutoClose() const
{
    return !fWindow.IsNull() && (fWindow.GetData()->GetOptions() & kWindowOpt_CloseBox) != 0;
}

bool saisierec_runtime::HandleClose()
{
    if (fDone)
        return true;
    if (!CommitFocusedEntry() || !MayCloseByUser())
        return false;
    // A form method that asks for the close box decides (it may accept or
    // cancel); without one the close box cancels.
    // The close method named when the window was opened runs first; the
    // form method may then run onCloseBox too.
    if (!fCloseBoxMethod.IsEmpty())
        (void)ExecuteCycle(kEvent_CloseBox, nullptr, &fCloseBoxMethod);
    else if (GetFormMethod() != nullptr && GetFormMethod()->HandlesEvent(kEvent_CloseBox))
        (void)ExecuteCycle(kEvent_CloseBox, nullptr);
    else
        Cancel();
    return fDone;
}

void saisierec_runtime::CheckQuit()
{
    if (fDone || fQuittingAtCreation || fLoopHandsCommands || !QuitIsAsked())
        return;
    Cancel();
    SetDisabledForQuit(true);
}

void saisierec_runtime::HandleActivate()
{
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    V8ZWindowState* state = manager != nullptr ? manager->FindState(fWindow) : nullptr;
    if (state == nullptr)
        return;
    if (tDoingActivate) {
        // Handled after the one in progress.
        auto event = AdoptRef(V8ZApplicationEvent::CreateFocusEvent(fWindow));
        ProcessPost8ZEvent(event.Get(), getprocessid(fWindow));
        return;
    }
    tDoingActivate = true;
    const bool debugger = IsContextShowingDebugWindow(this);
    // A flag alone is a change; a pair that cancels itself stays pending.
    bool activate = false, deactivate = false;
    if (state->fActivated && !state->fDeactivated) {
        state->fActivated = false;
        activate = true;
        fActivatedOnce = true;
    } else if (state->fDeactivated && !state->fActivated) {
        state->fDeactivated = false;
        deactivate = fHilited;
    }
    if (state->fFocusGained && !state->fFocusLost) {
        state->fFocusGained = false;
        fKeyboardFocus = true;
    } else if (state->fFocusLost && !state->fFocusGained) {
        state->fFocusLost = false;
        fKeyboardFocus = false;
    }
    if (activate)
        fHilited = true;
    if (deactivate)
        fHilited = false;
    tDoingActivate = false;
    // While the process shows its debugger window no cycle runs.
    if (debugger)
        return;
    if (activate || deactivate) {
        // The objects follow their window first: list boxes end or keep
        // their edit and show the window's state, a web area's frame takes
        // the keyboard focus back or gives it up.
        for (VFormObject_runtime* object : GetChain()) {
            if (dynamic_cast<IEntryListBox*>(object) != nullptr)
                object->DoActivate(activate, fKeyboardFocus);
            else if (object != nullptr)
                object->DoActivate(activate, false);
        }
        // An activation change starts a new entry cycle.
        if (!IsInternalDialog())
            azerotout(nullptr, *this);
        (void)ExecuteCycle(activate ? kEvent_Activate : kEvent_Deactivate, nullptr);
        WindowActivated(activate);
    }
}

void saisierec_runtime::ForgetCloseRequest()
{
    fDone = false;
    fAccepted = false;
    fActionName = VString("none");
}

bool saisierec_runtime::ReOpenInputForm()
{
    if (!MoveFocus(nullptr))
        return false;
    ClearFormLanguageError(GetLanguageContext());
    if (GetDatabase() != nullptr)
        RunEventForAllObjects(kEvent_Unload);
    ForgetCloseRequest();
    fRejected = false;
    RecordWindowCount();
    if (GetDatabase() != nullptr)
        RunEventForAllObjects(kEvent_Load);
    DisposeFreeWindows();
    Inval();
    if (VFormObject_runtime* first = GetTabOrder().First())
        (void)MoveFocus(first);
    return true;
}

void saisierec_runtime::Suspend()
{
    if (fSuspended)
        return;
    fSuspended = true;
    UninstallView();
    if (!fWindow.IsNull()) {
        fSizeWhenSuspended = fWindow.GetContentRect();
        if (GetZFromWindow(fWindow) == this)
            (void)AssociateZwithWindow(nullptr, fWindow);
    }
}

void saisierec_runtime::Resume()
{
    if (!fSuspended)
        return;
    fSuspended = false;
    if (!fWindow.IsNull() && !fWindow.IsClosed()) {
        // The form over it took the window to its own size: the window
        // comes back to this form's, or its objects and scrolling would
        // follow a size that is not this form's.
        const VRect now = fWindow.GetContentRect();
        if (now.width != fSizeWhenSuspended.width || now.height != fSizeWhenSuspended.height)
            VWindowServer::Get().ResizeTo(fWindow, fSizeWhenSuspended.width, fSizeWhenSuspended.height);
        (void)AssociateZwithWindow(this, fWindow);
        InstallView();
    }
    InstallMenuBar(true);
}

void saisierec_runtime::Idle(uint32_t inNow)
{
    ++fIdlePasses;
    fFastIdleRequested = false;
    // An input form over the list has the window: it idles instead, and
    // its close is handled once it asked for it and runs no method.
    if (fInputForm) {
        fInputForm->Idle(inNow);
        if (fInputForm->IsDone() && fInputForm->GetCycleDepth() == 0)
            (void)CheckCloseInputForm();
        return;
    }
    if (!fDone && (fWindow.IsNull() || fWindow.IsClosed()))
        Cancel();
    TrackSplitterMouse();
    TrackScrollBarsMouse();
    if (fDraggingWindow) {
        const VWindowServer& server = VWindowServer::Get();
        (void)TrackDragingWindow(server.GetMousePosition());
        if (!server.IsMouseButtonDown())
            fDraggingWindow = false;
    }
    if ((fDragCandidate != nullptr || fDraggingObject) && VWindowServer::Get().IsMouseButtonDown())
        FollowObjectDrag(false, VWindowServer::Get().GetMousePosition());
    else if (fDraggingObject &&
             !(VWindowServer::Get().FindWindowAt(VWindowServer::Get().GetMousePosition()) == fWindow))
        // Released over another window, whose process took the release: the
        // drag drops where the mouse is.
        FollowObjectDrag(true, VWindowServer::Get().GetMousePosition());
    if (!fDone) {
        const VRect content = fWindow.GetLocalContentRect();
        Resize(content.width, content.height);
        // A size taken during a cycle that ended without the end-of-cycle
        // work (the open sequence) is heard now.
        CheckDeferredResize();
    }
    CheckQuit();
    HandlePostedActions();
    if (!fDone && fDeferredPluginRun && GetCycleDepth() == 0 && !fSuspended) {
        const std::function<void()> run = std::move(fDeferredPluginRun);
        fDeferredPluginRun = nullptr;
        run();
    }
    if (!fDone)
        FollowMouseAtIdle();
    if (!fDone)
        IdleRows(inNow);
    // The objects of the form and of its shown page subforms, while the
    // form goes on.
    auto forEachObject = [this](const std::function<void(VFormObject_runtime*)>& inVisit) {
        VisitObjectsWithPageSubforms(this, [&](VFormObject_runtime* inObject) {
            if (!fDone)
                inVisit(inObject);
        });
    };
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* rows = dynamic_cast<VFormObject_Subform_list*>(object))
            rows->IdleRows(inNow);
    });
    CheckWorkerMessages();
    if (const int32_t calls = fDone ? 0 : fPendingCalls.exchange(0); calls > 0) {
        // A single call lets the focused entry keep its input first; calls
        // that piled up run one cycle without it.
        if (calls == 1)
            (void)CommitFocusedEntry();
        (void)ExecuteCycle(kEvent_OutsideCall, nullptr);
    } else if (!fDone && GetCapture() == nullptr && GetCycleDepth() == 0 &&
               fSynchronizeStamp != sForcedSynchronizeStamp.load()) {
        // A redisplay of every form was asked: a new entry cycle starts.
        if (!IsInternalDialog())
            azerotout(nullptr, *this);
        Reaffecte();
    }
    if (!fDone && CheckTimer(inNow))
        (void)ExecuteCycle(kEvent_Timer, nullptr);
    forEachObject([&](VFormObject_runtime* object) {
        // Indeterminate progress indicators move on (their clock in
        // milliseconds), static pictures of several frames play, web areas
        // report what their viewers did, in this process.
        if (auto* indicator = dynamic_cast<VFormObject_ThermoRuler*>(object)) {
            indicator->DoIdle(uint32_t(uint64_t(inNow) * 1000 / 60));
            if (indicator->IsAnimating())
                RequestFastIdle();
        } else if (auto* picture = dynamic_cast<VFromObject_StaticPicture*>(object))
            picture->DoIdle(inNow);
        else if (auto* web = dynamic_cast<VFormObject_WebView*>(object))
            web->Idle();
    });
    // Styled-document areas raise the events of a batch of changes once it
    // is half a second old.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* area = dynamic_cast<IEntryStyledArea*>(object); area != nullptr && !fDone)
            area->DoIdle(uint32_t(uint64_t(inNow) * 1000 / 60));
    });
    // List windows of the controls follow their data and close on request.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* control = dynamic_cast<VFormObject_Control*>(object))
            control->DoListWindowIdle();
    });
    // Picture buttons animate; picture pop-up menus drop their last menu.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* button = dynamic_cast<VFormObject_PictureButton*>(object))
            button->DoIdle(inNow);
        else if (auto* menu = dynamic_cast<VFormObject_PictureMenu*>(object))
            menu->DoIdle();
    });
    // List views give their outline control its idle time; framed objects
    // (a hierarchical list begins a pending in-place edit).
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* list = dynamic_cast<VFormObject_listView*>(object))
            list->DoIdle();
    });
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* framed = dynamic_cast<VFormFrame_Base*>(object))
            framed->DoFrameIdle();
    });
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* area = dynamic_cast<IFormPluginArea*>(object))
            area->DoIdle();
    });
    // List boxes open an armed cell edit, finish a header sort or bring
    // their linked group in step.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* grid = dynamic_cast<IEntryListBox*>(object); grid != nullptr && grid->NeedsIdle())
            (void)grid->DoIdleChildren(false);
    });
    // Text entries have the action states shown again half a second after
    // their last selection change or action.
    bool refresh = false;
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(object))
            refresh = edit->TakeDueActionsRefresh(inNow) || refresh;
    });
    if (refresh && !fDone)
        RefreshActionStates();
    // A held mouse button: the control following the click repeats or
    // turns the press into a long click.
    if (auto* captured = dynamic_cast<VFormObject_Control*>(GetCapture()); captured != nullptr && !fDone)
        captured->DoMouseCaptureIdle(
            ToFormPoint(captured, fWindow.GlobalToLocal(VWindowServer::Get().GetMousePosition())));
    if (auto* area = dynamic_cast<IFormPluginArea*>(GetCapture()); area != nullptr && !fDone)
        area->DoMouseCaptureIdle(fWindow.GlobalToLocal(VWindowServer::Get().GetMousePosition()));
    // A list view following a press hears where the held mouse went: its
    // rows are dragged from there.
    if (auto* view = dynamic_cast<VFormObject_listView*>(GetCapture());
        view != nullptr && !fDone && VWindowServer::Get().IsMouseButtonDown())
        view->FollowHeldMouse(ToFormPoint(view, fWindow.GlobalToLocal(VWindowServer::Get().GetMousePosition())));
}

int32_t saisierec_runtime::GetIdlingPeriod() const
{
    if (fInputForm)
        return fInputForm->GetIdlingPeriod();
    if (GetCapture() != nullptr || fDraggingWindow || fTrackingScroller || fDragCandidate != nullptr || fDraggingObject)
        return 1;
    // The focus must move at once; while a method of the form runs (a
    // dialog it opened has the loop), the move waits for the end of its
    // cycle, and the loop must not spin meanwhile.
    if (fObjectToGo && GetCycleDepth() == 0)
        return 0;
    return ComputeTimerIdlingPeriod(fFastIdleRequested ? kFastIdleTicks : kIdleBaseTicks);
}

int32_t saisierec_runtime::ComputeTimerIdlingPeriod(int32_t inBase) const
{
    if (!fAcceptsInteraction)
        return inBase;
    const int32_t delay = GetTimerDelay();
    if (delay == 0 || GetHeader() == nullptr || !GetHeader()->events.IsSet(size_t(kEvent_Timer)))
        return inBase;
    return delay < 0 ? 0 : GreatestCommonDivisor(inBase, delay);
}

void saisierec_runtime::PostOutsideCall()
{
    ++fPendingCalls;
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->WakeUpFiberEventQueue(fProcess);
}

void saisierec_runtime::PostWorkerMessage(V8ZWorkerMessage* inMessage)
{
    if (inMessage == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(fWorkerLock);
        fWorkerMessages.emplace_back(inMessage);
    }
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->WakeUpFiberEventQueue(fProcess);
}

void saisierec_runtime::CheckWorkerMessages()
{
    if (fDone || GetCycleDepth() > 0 || GetRunningForm() != nullptr)
        return;
    std::vector<VRefPtr<V8ZWorkerMessage>> messages;
    {
        std::lock_guard<std::mutex> lock(fWorkerLock);
        messages.swap(fWorkerMessages);
    }
    if (messages.empty())
        return;
    EnterCycle();
    // The calls run as methods of the form: the form's commands reach it.
    PushFormEvent(0, nullptr);
    bool interrupted = false;
    for (const VRefPtr<V8ZWorkerMessage>& message : messages)
        if (!interrupted && !fDone)
            interrupted = message->_Execute(GetLanguageContext(), this) != 0;
    PopFormEvent();
    if (!interrupted)
        (void)AfterExecutionCycle_OneSubform(this);
    LeaveCycle();
    if (fDone)
        return;
    Reaffecte();
    CycleEnded();
}

void saisierec_runtime::TakeWindowEntry(VWindowStack* inStack)
{
    if (inStack == nullptr || inStack->GetEntries().empty())
        return;
    fCloseBoxMethod = inStack->GetTopWindowCloseMethod();
    std::vector<V8ZWorkerMessage*> waiting;
    inStack->SwapTopWindowWorkerMessages(waiting);
    std::lock_guard<std::mutex> lock(fWorkerLock);
    for (V8ZWorkerMessage* message : waiting)
        fWorkerMessages.push_back(AdoptRef(message));
}

namespace {

// What the window stack asks of the forms its windows show.
class VFormWindowServices : public IV8ZWindowContextServices {
public:
    void PostWorkerMessage(saisierec* inForm, V8ZWorkerMessage* inMessage) override
    {
        if (auto* entry = dynamic_cast<saisierec_runtime*>(inForm))
            entry->PostWorkerMessage(inMessage);
    }
    void SetPendingCall(saisierec* inForm) override
    {
        if (auto* entry = dynamic_cast<saisierec_runtime*>(inForm))
            entry->PostOutsideCall();
    }
    void IdleModelessDialogs() override { ::IdleModelessDialogs(); }
    VString GetDecoratedFormName(saisierec* inForm) override
    {
        VString name;
        if (auto* entry = dynamic_cast<saisierec_runtime*>(inForm))
            VFormInfo::GetDecoratedName(entry->GetDatabase(), entry->GetTable(), entry->GetFormName(), name);
        return name;
    }
    bool IsMessageDialog(saisierec* inForm) override
    {
        auto* entry = dynamic_cast<saisierec_runtime*>(inForm);
        return entry != nullptr && entry->IsMessageWindow();
    }
    void CloseMessageDialog(saisierec* inForm) override
    {
        CloseMessageWindow(dynamic_cast<saisierec_runtime*>(inForm));
    }
    // A focus change of a window of the calling process handled at once.
    void HandleFocusEvent(saisierec* inForm, V8ZEvent*) override
    {
        if (auto* entry = dynamic_cast<saisierec_runtime*>(inForm))
            entry->HandleActivate();
    }
};

VFormWindowServices sWindowServices;

// A cooperative process whose method returned waits for its modeless
// dialogs before it ends; then its menu bars go, so that a process given
// its number later starts without them.
void WaitAtProcessEnd(V8ZTaskConcrete* inProcess)
{
    WaitForModelessDialogs();
    // The process's last event goes now, while it holds the run token: kept
    // to the end of its thread, it went there without it, and the window it
    // held (a closed one's last hold) was torn down beside the processes
    // that run.
    SetCurrent8ZEvent(nullptr);
    if (inProcess == nullptr)
        return;
    VTaskMenuBarController::ForgetProcess(inProcess->GetNumber());
    VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(inProcess->GetNumber());
}

}   // namespace

void InstallFormWindowServices()
{
    if (GetWindowContextServices() != &sWindowServices)
        (void)SetWindowContextServices(&sWindowServices);
    SetProcessEndHook(&WaitAtProcessEnd);
}

void saisierec_runtime::AfterGrow()
{
    if (fDone || fWindow.IsNull() || fWindow.IsClosed())
        return;
    const VRect content = fWindow.GetLocalContentRect();
    Resize(content.width, content.height);
}

void saisierec_runtime::Resize(double inWidth, double inHeight)
{
    const double dx = inWidth - fOpenContent.width, dy = inHeight - fOpenContent.height;
    if (dx == 0 && dy == 0)
        return;
    // A data entry not laid out in a window yet takes the size as its own.
    if (fOpenContent.width <= 0 && fOpenContent.height <= 0) {
        fOpenContent.width = inWidth;
        fOpenContent.height = inHeight;
        return;
    }
    // The time the new layout takes counts for the current drawing cycle.
    const uint64_t start = VSystem::GetProfilingCounter();
    // The form's own size, inside the window's scroll bars.
    const int16_t oldWidth = int16_t(std::clamp(fOpenContent.width - GetDeadHorizontalMargin(), 0.0, 32000.0));
    const int16_t oldHeight = int16_t(std::clamp(fOpenContent.height - GetDeadVerticalMargin(), 0.0, 32000.0));
    fOpenContent.width = inWidth;
    fOpenContent.height = inHeight;
    constexpr int32_t kReasonWindowGrew = 8;
    (void)drivesaisie_apresgrow_horizontally(this, oldWidth, int16_t(std::clamp(dx, -32000.0, 32000.0)),
                                             kReasonWindowGrew);
    (void)drivesaisie_apresgrow_vertically(this, oldHeight, int16_t(std::clamp(dy, -32000.0, 32000.0)),
                                           kReasonWindowGrew);
    // A copy: an object told may change the chain.
    const std::vector<VFormObject_runtime*> chain = GetChain();
    // The rows of a list form lie in views of their own, which follow the
    // new body.
    if (IsListForm())
        for (VFormObject_runtime* object : chain)
            object->ViewRectChanged(kReasonWindowGrew);
    for (VFormObject_runtime* object : chain)
        object->AfterFormResized();
    // The window's scroll bars move to its new edges and take the part of
    // the form it now shows.
    if (VFormScroller* scroller = GetScroller()) {
        scroller->SynchronizeGeometry();
        InvalWindowRect(fWindow.GetLocalContentRect());
    }
    if (!fResizeDurations)
        fResizeDurations = AdoptRef(new VFormDurations);
    fResizeDurations->RegisterDuration(fPaintCycle, start);
    // The form's methods hear of the new size once no cycle runs: a size
    // asked for while one runs (by a method, or by the user while a method
    // loops) waits for the end of the outermost cycle.
    if (GetCycleDepth() > 0) {
        fDeferredResize = true;
        return;
    }
    fDeferredResize = false;
    (void)ExecuteCycle(kEvent_Resize, nullptr);
}

void saisierec_runtime::CheckDeferredResize()
{
    if (!fDeferredResize || fDone || GetCycleDepth() > 0)
        return;
    fDeferredResize = false;
    (void)ExecuteCycle(kEvent_Resize, nullptr);
}

bool saisierec_runtime::HandleEvent(V8ZEvent* inEvent)
{
    // The outermost event notes whether the process prints: a print job
    // that its methods opened and left open is cancelled at its end.
    const bool outermost = fEventNesting++ == 0;
    if (outermost)
        fWasPrinting = CheckWasImp();
    // Objects ask for their own redraw when their values or typed text
    // change.
    const bool handled = HandleOneEvent(inEvent);
    // The epilogue of every event: a quit asked for meanwhile cancels.
    CheckQuit();
    --fEventNesting;
    if (outermost)
        CheckCloseImp();
    return handled;
}

bool saisierec_runtime::CheckWasImp() const { return IsPrinterHeldByCurrentTask(); }

void saisierec_runtime::CheckCloseImp()
{
    if (!fWasPrinting && CheckWasImp())
        CancelPrinterJob();
}

bool IsContextShowingDebugWindow(const VFormContext* inContext)
{
    const saisierec* entry = inContext != nullptr ? inContext->GetZ() : nullptr;
    return IsProcessShowingDebugWindow(entry != nullptr ? entry->GetProcess8ZID() : processid());
}

bool saisierec_runtime::AcceptUserInteraction(bool inBringToFront, bool inAskScheduler)
{
    bool accepts = true;
    if (IsContextShowingDebugWindow(this)) {
        accepts = false;
    } else if (fInputForm) {
        accepts = false;
    } else {
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(fProcess));
        const bool held = stack && !fWindow.IsNull() && stack->FindWindow(fWindow);
        const VWindow top = held ? stack->GetTopWindow() : VWindow();
        const bool covered = held && !(top == fWindow);
        if (GetCycleDepth() == 0) {
            // A window of the stack above this one takes the input. A
            // window outside its process's stack takes it only for a
            // modeless dialog (its window left the stack) or an internal
            // dialog. A window of a process without a window stack (no
            // language process) is not concerned.
            accepts = held ? !covered : !stack || fModeless || IsInternalDialog();
        } else {
            // A method of the form runs: a key or a press waits for it.
            accepts = !inAskScheduler;
        }
        if (!accepts && inBringToFront && covered && !top.IsNull())
            mySelectWindow(top);
    }
    if (inAskScheduler)
        fAcceptsInteraction = accepts;
    return accepts;
}

bool saisierec_runtime::HandleOneEvent(V8ZEvent* inEvent)
{
    if (fDone)
        return false;
    if (GetCycleDepth() == 0 && fValidating == 0)
        CycleStarted();
    if (GetEventRecord(inEvent).what == kWhat_WindowEvent) {
        HandleActivate();
        return true;
    }
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    VEvent* event = app != nullptr ? app->GetToolboxEvent() : nullptr;
    CheckRemoveTip(event);
    if (event == nullptr || fDone)
        return false;
    {
        // The user's presses, releases (a button acts at its release),
        // keys and wheel are dropped while the form takes no input; the
        // drags a press began still end at their release.
        auto* mouse = dynamic_cast<VMouseEvent*>(event);
        auto* key = dynamic_cast<VKeyEvent*>(event);
        const bool dragging =
            fDraggingWindow || fSliderTracker || fDraggingObject || fDragCandidate != nullptr || fTrackingScroller;
        const bool userInput = dynamic_cast<VWheelEvent*>(event) != nullptr ||
                               (key != nullptr && key->GetSubKind() == kEventSub_KeyDown) ||
                               (mouse != nullptr && (mouse->GetSubKind() == kEventSub_MouseDown ||
                                                     (mouse->GetSubKind() == kEventSub_MouseUp && !dragging)));
        if (userInput && !AcceptUserInteraction(true, true))
            return true;
    }
    if (auto* wheel = dynamic_cast<VWheelEvent*>(event))
        return HandleWheel(*wheel);
    if (auto* key = dynamic_cast<VKeyEvent*>(event))
        return HandleKey(*key);
    if (auto* mouse = dynamic_cast<VMouseEvent*>(event))
        return HandleMouse(*mouse);
    return false;
}

bool saisierec_runtime::HandleWheel(VWheelEvent& inWheel)
{
    const VPoint local = fWindow.GlobalToLocal(inWheel.GetPosition());
    // The object under the mouse scrolls what it shows (a list's rows, a
    // text, a plug-in's or a framed object's view) while it can.
    if (VFormObject_runtime* hit = HitTest(local);
        hit != nullptr && hit->DoFormScrollWheel(inWheel, ToFormPoint(hit, local)))
        return true;
    // A page subform under the mouse scrolls its form (the innermost
    // with scroll bars first); the window's form scrolls otherwise.
    if (ScrollSubformsByWheel(*this, local, inWheel))
        return true;
    if (VFormScroller* scroller = GetScroller())
        (void)scroller->HandleScrollWheel(inWheel);
    return true;
}

bool saisierec_runtime::HandleKey(VKeyEvent& inKey)
{
    using Stage = VFormObject_runtime::EFormKeyStage;
    using Answer = VFormObject_runtime::EFormKeyAnswer;
    VKeyEvent* key = &inKey;
    // The focused object sees every key first, down and up (a plug-in
    // area, a component area); one it only saw (Return, Enter or Escape
    // of a plug-in area) still accepts or cancels the form.
    if (fFocus != nullptr) {
        const Answer first = fFocus->DoFormKey(Stage::kFirst, *key);
        if (first == Answer::kUsed || first == Answer::kUnused)
            return true;
        if (first == Answer::kSeen && (key->GetSubKind() != kEventSub_KeyDown || fDone))
            return true;
    }
    if (key->GetSubKind() != kEventSub_KeyDown)
        return true;
    if ((fFocus == nullptr || !fFocus->IsEntry()) && HandleRowsEvent(*key, VPoint{}))
        return true;
    const VString& text = key->GetText();
    const UniChar c = text.GetLength() == 1 ? text[0] : 0;
    const uint16_t code = key->GetKeyCode();
    // A list box editing one of its cells takes the keys first.
    for (VFormObject_runtime* object : GetChain())
        if (object->DoFormKey(Stage::kEditingCell, *key) == Answer::kUsed)
            return true;
    // The focused object's own keys (a list subform, a list box, a list
    // view, a styled-document area), before the keyboard shortcuts.
    if (fFocus != nullptr) {
        const Answer before = fFocus->DoFormKey(Stage::kBeforeShortcuts, *key);
        if (before == Answer::kUsed)
            return true;
        if (before == Answer::kUnused)
            return false;
    }
    // Keyboard shortcuts of the controls, then the keys of a focused
    // control (a framed object's, its list window's, space, return, the
    // arrows of radio groups).
    if (VFormObject_Control* target = FindShortcutControl(GetChain(), text, code, key->GetModifiers())) {
        (void)target->DoShortcut();
        return true;
    }
    if (fFocus != nullptr && fFocus->DoFormKey(Stage::kAfterShortcuts, *key) == Answer::kUsed)
        return true;
    // The scrolling keys move the form (outside an entry being typed
    // into for the arrows); the key goes on all the same. A focused
    // object with a form of its own (a page subform) takes them for it.
    struct KeyMap {
        uint16_t fKey, fScroll;
        bool fArrow;
    };
    static const KeyMap kKeys[] = {{116, kScrollKey_PageUp, false}, {121, kScrollKey_PageDown, false},
                                   {119, kScrollKey_End, false},    {115, kScrollKey_Home, false},
                                   {123, kScrollKey_Left, true},    {126, kScrollKey_Up, true},
                                   {124, kScrollKey_Right, true},   {125, kScrollKey_Down, true}};
    if (fFocus != nullptr)
        for (const KeyMap& k : kKeys)
            if (k.fKey == code && fFocus->DoFormScrollKey(k.fScroll))
                return true;
    if (VFormScroller* scroller = GetScroller()) {
        for (const KeyMap& k : kKeys)
            if (k.fKey == code && (!k.fArrow || fFocus == nullptr || !fFocus->IsEntry()))
                (void)scroller->HandleKey(k.fScroll);
    }
    if (VFormObject_runtime::IsTabKey(*key)) {
        MoveFocusByKey((key->GetModifiers() & kModifier_Shift) != 0);
        return true;
    }
    if (VFormObject_runtime::IsReturnKey(*key)) {
        // A multi-line text keeps return and enter for its line breaks.
        if (fFocus == nullptr || fFocus->DoFormKey(Stage::kReturn, *key) == Answer::kPass)
            if (CommitFocusedEntry() && qselectnum())
                (void)Accept();
        return true;
    }
    if (VFormObject_runtime::IsEscapeKey(*key)) {
        if (qselectnum())
            Cancel();
        return true;
    }
    if (fFocus != nullptr && fFocus->DoFormKey(Stage::kTyped, *key) == Answer::kUsed)
        return true;
    if (fFocus != nullptr && fFocus->IsEntry() && (code == kKey_Backspace || c == 8)) {
        VString edited = fReplaceOnType ? VString() : fFocus->GetEditText();
        fReplaceOnType = false;
        if (edited.GetLength() > 0)
            edited.Truncate(edited.GetLength() - 1);
        fFocus->SetEditText(edited, true);
        fFocus->Inval(false, true);   // the entry redraws its own text
        return true;
    }
    if (fFocus != nullptr && fFocus->IsEntry() && (key->GetModifiers() & kModifier_TextInput) != 0) {
        VString edited = fReplaceOnType ? VString() : fFocus->GetEditText();
        fReplaceOnType = false;
        edited.AppendString(text);
        fFocus->SetEditText(edited, true);
        fFocus->Inval(false, true);
    }
    return true;
}

bool saisierec_runtime::HandleMouse(VMouseEvent& inMouse)
{
    using Stage = VFormObject_runtime::EFormMouseStage;
    // The object holding the mouse, as the data entry's objects are.
    const auto CapturedObject = [this] { return dynamic_cast<VFormObject_runtime*>(GetCapture()); };
    VMouseEvent* mouse = &inMouse;
    // The methods the event runs read it as their mouse event.
    struct PendingMouse {
        const VMouseEvent*& fSlot;
        const VMouseEvent* fPrevious;
        ~PendingMouse() { fSlot = fPrevious; }
    } pending{fPendingMouse, std::exchange(fPendingMouse, mouse)};
    // A window dragged by the mouse takes the moves and the release.
    if (fDraggingWindow && mouse->GetSubKind() != kEventSub_MouseDown) {
        (void)TrackDragingWindow(mouse->GetPosition());
        if (mouse->GetSubKind() == kEventSub_MouseUp)
            fDraggingWindow = false;
        return true;
    }
    const VPoint local = fWindow.GlobalToLocal(mouse->GetPosition());
    // A drag a list view's delegate started from this window drops at
    // the release as the form's own drags do.
    if (!fDraggingObject && mouse->GetSubKind() == kEventSub_MouseUp && VDragAndDrop::Get().IsDragging() &&
        VDragAndDrop::Get().GetSource() != nullptr && VDragAndDrop::Get().GetSource() == fWindow.GetContentView() &&
        CapturedObject() != nullptr &&
        CapturedObject()->DoFormMouse(Stage::kDrop, *mouse, local, ToFormPoint(CapturedObject(), local))) {
        (void)VDragAndDrop::Get().Drop(mouse->GetPosition());
        return true;
    }
    // The release of a drag under way drops it, whoever followed the press.
    if (fDraggingObject && mouse->GetSubKind() == kEventSub_MouseUp) {
        if (auto* captured = dynamic_cast<VFormObject_Control*>(GetCapture())) {
            captured->ReleaseTracker();
            captured->ReleaseCapture();
        }
        return HandleDragMouse(*mouse, local, HitTest(local));
    }
    // An object holding the mouse for itself (a plug-in area, a component
    // area) gets its moves and its release.
    if (VFormObject_runtime* captured = CapturedObject();
        captured != nullptr && captured->DoFormMouse(Stage::kCaptured, *mouse, local, ToFormPoint(captured, local)))
        return true;
    // Scroll bars pressed or following a dragged thumb.
    if (HandleScrollBarsMouse(*mouse, local))
        return true;
    // A click being followed: every mouse event goes to its control.
    if (auto* captured = dynamic_cast<VFormObject_Control*>(GetCapture())) {
        // Not while the form takes no input: the control's own click
        // may be what runs the method that waits (its release then
        // ends the capture).
        if (!AcceptUserInteraction(false, true))
            return true;
        if (mouse->GetSubKind() == kEventSub_MouseUp) {
            // The focused entry's text is validated before the click acts.
            if (captured != fFocus && !CommitFocusedEntry()) {
                captured->ReleaseTracker();
                captured->ReleaseCapture();
                return true;
            }
            if (captured != fFocus && captured->IsButton())
                SaveRecordOfFocusedListSubform();
            captured->DoMouseUp(ToFormPoint(captured, local));
        } else if (mouse->GetSubKind() == kEventSub_MouseMoved) {
            captured->DoMouseMove(ToFormPoint(captured, local));
        }
        return true;
    }
    // The open list window of the focused control takes the press.
    if (auto* control = dynamic_cast<VFormObject_Control*>(fFocus); mouse->GetSubKind() == kEventSub_MouseDown &&
                                                                    control != nullptr &&
                                                                    control->DoListWindowClick(mouse->GetPosition()))
        return true;
    if (mouse->GetSubKind() == kEventSub_MouseDown && HandleRowsEvent(*mouse, local))
        return true;
    VFormObject_runtime* object = HitTest(local);
    // Where the mouse is in the form of the object under it (a page
    // subform's objects have their own coordinates).
    VPoint at = ToFormPoint(object, local);
    // An object pressed for a drag, or its drag, takes the mouse.
    if (HandleDragMouse(*mouse, local, object))
        return true;
    // A pressed splitter follows the mouse until the release.
    if (HandleSplitterMouse(*mouse, local, object))
        return true;
    if (mouse->GetSubKind() == kEventSub_MouseMoved) {
        fHasMouseLook = true;
        fMouseLook = mouse->GetPosition();
        FollowMouseOver(object, local);
        HoverAt(local, mouse->GetPosition());
        return true;
    }
    if (mouse->GetSubKind() == kEventSub_MouseDown)
        return HandleMousePress(*mouse, object, local, at);
    // A release over an object that takes it itself (a plug-in area).
    if (object != nullptr && mouse->GetSubKind() == kEventSub_MouseUp &&
        object->DoFormMouse(Stage::kRelease, *mouse, local, at))
        return true;
    // List boxes finish what a press left pending at its release.
    if (mouse->GetSubKind() == kEventSub_MouseUp)
        for (VFormObject_runtime* other : GetChain())
            (void)other->DoFormMouse(Stage::kReleaseAnywhere, *mouse, local, ToFormPoint(other, local));
    auto* clicked = dynamic_cast<VFormObject_Control*>(object);
    // Buttons that no tracker followed, and invisible buttons, act at
    // the release.
    const lienobj* clickedRecord = clicked != nullptr ? clicked->GetActiveRecord() : nullptr;
    const bool invisibleButton = clickedRecord != nullptr && clickedRecord->controlKind == kControlKind_InvisibleButton;
    if (mouse->GetSubKind() == kEventSub_MouseUp && object != nullptr && (object->IsButton() || invisibleButton) &&
        (clicked == nullptr || !clicked->IsClickTracked())) {
        // A click validates what the focused entry holds first, and
        // saves the record a focused list subform edits.
        if (!CommitFocusedEntry())
            return true;
        SaveRecordOfFocusedListSubform();
        // The click event and the button's standard action; a push
        // button is pressed while they run, as a tracked click leaves it.
        if (clicked != nullptr) {
            if (IsPushButton(clicked->GetRecord()))
                (void)clicked->SetLongValue(1);
            // An invisible button tells a double click apart.
            const bool doubleClick = invisibleButton && mouse->GetClickCount() >= 2;
            clicked->Invoke(doubleClick ? kEvent_DoubleClick : kEvent_Click);
        } else
            (void)ExecuteCycle(kEvent_Click, object);
    }
    return true;
}

// A press on the object under the mouse (null: none), at inLocal in the
// window and inAt in the object's form.
bool saisierec_runtime::HandleMousePress(VMouseEvent& inMouse, VFormObject_runtime* inObject, const VPoint& inLocal,
                                         const VPoint& inAt)
{
    VMouseEvent* mouse = &inMouse;
    VFormObject_runtime* object = inObject;
    const VPoint& local = inLocal;
    const VPoint& at = inAt;
    // A click in a page subform whose form does not hold the focus
    // gives the focus to the subform object first; a refusal of
    // the object that had it ends the click.
    if (VFormObject_Subform_page* around = FocusableSubformAt(object, local);
        around != nullptr && (fFocus == nullptr || !fFocus->BelongsToFormContext(around->GetSubForm())) &&
        !MoveFocus(around))
        return true;
    if (object != nullptr && object->IsFocusable()) {
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(object);
        const bool wasFocused = object == fFocus;
        if (edit != nullptr && !wasFocused)
            edit->SetFocusMode(VFormObject_TextEdit::kFocus_Click);
        // A click that the focused entry's text refuses goes no further.
        if (!MoveFocus(object))
            return true;
        // The click puts the caret where it falls; a contextual click
        // in the focused entry keeps its selection for the menu.
        // A press on the selected text that may drag it places the
        // caret only at its release.
        if (edit != nullptr && fFocus == object && !(wasFocused && mouse->IsContextualClick())) {
            const bool mayDragText = fTextDrag && fDragCandidate == edit;
            if (!mayDragText)
                edit->ClickAt(at, (mouse->GetModifiers() & kModifier_Shift) != 0);
            // A double click selects a word, a triple click the text.
            if (!mayDragText && mouse->GetClickCount() >= 2 && !mouse->IsContextualClick())
                edit->SelectUnitAt(at, std::min(mouse->GetClickCount(), 3));
            if (!mouse->IsContextualClick() && edit->DisplayListChoice() && mayDragText) {
                fDragCandidate = nullptr;
                fTextDrag = false;
            }
        }
    }
    if (auto* list = dynamic_cast<VFormObject_Subform_list*>(object))
        return list->HandleMouseDown(*mouse, at);
    if (auto* area = dynamic_cast<IFormPluginArea*>(object); area != nullptr && object->AcceptClic(-1, true)) {
        area->DoMouseDown(*mouse);
        return true;
    }
    if (auto* web = dynamic_cast<VFormObject_CPlugin*>(object); web != nullptr && web->AcceptClic(-1, true)) {
        web->DoMouseDown(at);
        return true;
    }
    if (auto* view = dynamic_cast<VFormObject_listView*>(object); view != nullptr && view->AcceptClic(-1, true)) {
        view->HandleMouseDown(*mouse, at);
        return true;
    }
    if (auto* framed = dynamic_cast<VFormFrame_Base*>(object); framed != nullptr && framed->AcceptClic(-1, true)) {
        (void)framed->DoFrameMouseDown(at, mouse->GetModifiers(), mouse->IsContextualClick());
        return true;
    }
    if (auto* grid = dynamic_cast<IEntryListBox*>(object); grid != nullptr && object->AcceptClic(-1, true)) {
        (void)grid->HandleMouseEvent(*mouse, at);
        return true;
    }
    if (auto* control = dynamic_cast<VFormObject_Control*>(object); control != nullptr && control->AcceptClic(-1, true))
        (void)control->DoMouseDown(at, mouse->GetClickCount() >= 2, mouse->IsContextualClick());
    return true;
}

// ---------------------------------------------------------------------------
// Scroll bars under the mouse

namespace {

VMouseInfo MouseInfoOf(const VMouseEvent& inMouse)
{
    VMouseInfo info;
    info.fGlobal = inMouse.GetPosition();
    info.fModifiers = inMouse.GetModifiers();
    info.fTicks = inMouse.GetTicks();
    info.fClickCount = inMouse.GetClickCount();
    return info;
}

// Whether the scroll bars are still those of the form or of one of the
// forms shown inside it (a page closed or a form changed drops them).
bool ShowsScroller(const VFormContext_runtime* inForm, const VFormScroller* inScroller)
{
    if (inForm == nullptr || inScroller == nullptr)
        return false;
    if (inForm->GetScroller() == inScroller)
        return true;
    for (VFormObject_runtime* object : inForm->GetChain())
        if (ShowsScroller(inForm->GetSubformContext(object), inScroller))
            return true;
    return false;
}

}   // namespace

bool saisierec_runtime::HandleScrollBarsMouse(const VMouseEvent& inMouse, const VPoint& inLocal)
{
    const OsType kind = inMouse.GetSubKind();
    if (kind != kEventSub_MouseDown) {
        // The release of a press on the bars is theirs, whatever lies under
        // it; so are the moves of a dragged thumb.
        VRefPtr<VFormScroller> scroller = fTrackingScroller;
        if (scroller && !ShowsScroller(this, scroller.Get()))
            scroller = fTrackingScroller = nullptr;
        const VPoint at{inLocal.x - fTrackingOrigin.x, inLocal.y - fTrackingOrigin.y};
        if (kind == kEventSub_MouseMoved && scroller) {
            (void)scroller->HandleMouseMoved(at, MouseInfoOf(inMouse));
            return true;
        }
        if (kind != kEventSub_MouseUp || !fScrollBarsPressed)
            return false;
        fScrollBarsPressed = false;
        fTrackingScroller = nullptr;
        if (scroller)
            (void)scroller->HandleMouseUp(at, MouseInfoOf(inMouse));
        return true;
    }
    fScrollBarsPressed = false;
    fTrackingScroller = nullptr;
    VPoint origin;
    VFormScroller* scroller = FindSubformScrollBarsAt(this, inLocal, origin);
    EFormScrollerType bar = kFormScroller_Vertical;
    if (scroller == nullptr && GetScroller() != nullptr && GetScroller()->HitTest(inLocal, bar)) {
        scroller = GetScroller();
        origin = VPoint{};
    }
    if (scroller == nullptr)
        return false;
    const VPoint at{inLocal.x - origin.x, inLocal.y - origin.y};
    (void)scroller->HandleMouseDown(at, MouseInfoOf(inMouse));
    fScrollBarsPressed = true;
    // A pressed thumb follows the mouse until the release event, or the
    // idle pass that finds the button up (the window's mouse then).
    if (scroller->IsTracking()) {
        fTrackingScroller = scroller;
        fTrackingOrigin = origin;
    }
    return true;
}

void saisierec_runtime::TrackScrollBarsMouse()
{
    if (!fTrackingScroller)
        return;
    const VWindowServer& server = VWindowServer::Get();
    VRefPtr<VFormScroller> scroller = fTrackingScroller;
    const VPoint local = fWindow.IsNull() ? VPoint{} : fWindow.GlobalToLocal(server.GetMousePosition());
    const VPoint at{local.x - fTrackingOrigin.x, local.y - fTrackingOrigin.y};
    VMouseInfo info;
    info.fGlobal = server.GetMousePosition();
    if (fDone || fWindow.IsNull() || !ShowsScroller(this, scroller.Get())) {
        fTrackingScroller = nullptr;
        return;
    }
    (void)scroller->HandleMouseMoved(at, info);
    if (!server.IsMouseButtonDown()) {
        fTrackingScroller = nullptr;
        (void)scroller->HandleMouseUp(at, info);
    }
}

// ---------------------------------------------------------------------------
// Dragging the window by the mouse

void saisierec_runtime::StartDragingWindow(const VMouseEvent* inMouse)
{
    // Only a press whose release is still to come.
    if (inMouse == nullptr || fWindow.IsNull() || !VWindowServer::Get().IsMouseButtonDown())
        return;
    const VPoint at = VWindowServer::Get().GetMousePosition();
    fWindowDragMouse = VPoint{std::floor(at.x), std::floor(at.y)};
    fDraggingWindow = true;
}

bool saisierec_runtime::TrackDragingWindow(const VPoint& inGlobal)
{
    if (!fDraggingWindow || fWindow.IsClosed())
        return false;
    const VPoint point{std::floor(inGlobal.x), std::floor(inGlobal.y)};
    if (point.x == fWindowDragMouse.x && point.y == fWindowDragMouse.y)
        return true;
    const VRect content = fWindow.GetContentRect();
    const VRect frame = fWindow.GetFrame();
    // The title bar stays below the 22-point menu bar.
    const double top = 22 + (frame.height - content.height);
    const double y = std::max(top, content.y + point.y - fWindowDragMouse.y);
    VWindowServer::Get().MoveTo(fWindow, content.x + point.x - fWindowDragMouse.x, y);
    fWindowDragMouse = point;
    return true;
}

// ---------------------------------------------------------------------------
// Drag and drop of the form's objects

namespace {

using formevent::kEvent_BeginDragOver;
using formevent::kEvent_DragOver;
using formevent::kEvent_Drop;

}   // namespace

bool saisierec_runtime::HandleDragMouse(const VMouseEvent& inMouse, const VPoint& inLocal,
                                        VFormObject_runtime* inObject)
{
    const OsType kind = inMouse.GetSubKind();
    if (kind == kEventSub_MouseDown) {
        fDragCandidate = nullptr;
        fTextDrag = false;
        // A press on the selected text of the focused entry may drag the
        // text once the mouse moves; released where it was, it places the caret.
        if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inObject);
            edit != nullptr && edit == fFocus && !inMouse.IsContextualClick() && IsDragEvent(inMouse) &&
            (inMouse.GetModifiers() & kModifier_Shift) == 0 && edit->CanStartTextDrag(inLocal)) {
            // The press goes on as a click that leaves the caret alone.
            fDragCandidate = edit;
            fDragDownLocal = inLocal;
            fTextDrag = true;
            return false;
        }
        // A press on a row of a list box that can be dragged or whose rows
        // move may turn into a drag; the list box takes the press as well.
        if (auto* grid = dynamic_cast<IEntryListBox*>(inObject)) {
            int32_t column = 0, row = 0;
            if (!inMouse.IsContextualClick() && IsDragEvent(inMouse) &&
                (inObject->GetIsDraggable() || grid->CanStartRowDrag()) && grid->FindDragCell(inLocal, row, column)) {
                fDragCandidate = inObject;
                fDragDownLocal = inLocal;
            }
            return false;
        }
        // A press on an item of a thumbnail chooser whose owner drags its
        // items may turn into a drag of the selection; the chooser takes
        // the press as well (it selects the item).
        if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(inObject)) {
            if (!inMouse.IsContextualClick() && IsDragEvent(inMouse) && chooser->IsVisible() &&
                chooser->CanStartDrag(ToFormPoint(chooser, inLocal))) {
                fDragCandidate = chooser;
                fDragDownLocal = inLocal;
            }
            return false;
        }
        // A press on the icon or text of a row of a draggable hierarchical
        // list may turn into a drag of that item; the list takes the press
        // as well (it selects the item).
        if (auto* tree = dynamic_cast<VFormObject_Tree*>(inObject)) {
            if (!inMouse.IsContextualClick() && IsDragEvent(inMouse) && tree->GetIsDraggable() && tree->IsVisible() &&
                tree->GetDragRow(inLocal) > 0) {
                fDragCandidate = tree;
                fDragDownLocal = inLocal;
            }
            return false;
        }
        // A drag starts from a draggable object of a kind that can be
        // dragged, pressed with the Option key and the main button.
        if (inObject == nullptr || inMouse.IsContextualClick() || !IsDragEvent(inMouse) ||
            (inMouse.GetModifiers() & kModifier_Option) == 0 || !inObject->GetIsDraggable() ||
            !inObject->CanKindBeDragged() || !inObject->IsVisible())
            return false;
        fDragCandidate = inObject;
        fDragDownLocal = inLocal;
        return true;
    }
    if (kind != kEventSub_MouseUp || (fDragCandidate == nullptr && !fDraggingObject))
        return false;
    VFormObject_runtime* pressed = fDragCandidate;
    const bool wasDragging = fDraggingObject;
    const bool asked = pressed != nullptr && pressed == fAskedDragSource;
    fAskedDragSource = nullptr;
    const bool textPress = fTextDrag;
    FollowObjectDrag(true, inMouse.GetPosition());
    fTextDrag = false;
    if (pressed != nullptr)
        DragCandidateReleased(pressed);
    // Selected text pressed and released without a drag: the caret goes
    // there, and the release goes on as after any click.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(pressed); textPress && edit != nullptr) {
        if (!fDraggingObject && fDragCandidate == nullptr && edit == fFocus)
            edit->ClickAt(inLocal, false);
        return false;
    }
    // A chooser pressed on its selection and released without a drag
    // selects the pressed item alone.
    if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(pressed);
        chooser != nullptr && !wasDragging && !fDraggingObject && fDragCandidate == nullptr)
        chooser->DoPressReleased();
    // A list pressed without a drag takes its release, so does an object
    // that asked for the drag.
    if (!wasDragging && !fDraggingObject &&
        (asked || dynamic_cast<IEntryListBox*>(pressed) != nullptr ||
         dynamic_cast<VFormObject_Tree*>(pressed) != nullptr || dynamic_cast<VFormObject_Chooser*>(pressed) != nullptr))
        return false;
    // A press released where it was is no drag: the object takes the focus.
    if (pressed != nullptr && !fDraggingObject && fDragCandidate == nullptr && pressed->IsFocusable() &&
        std::abs(inLocal.x - fDragDownLocal.x) <= VWindowMgr::Get().GetDragThreshold() &&
        std::abs(inLocal.y - fDragDownLocal.y) <= VWindowMgr::Get().GetDragThreshold())
        (void)MoveFocus(pressed);
    return true;
}

void saisierec_runtime::FollowObjectDrag(bool inReleased, const VPoint& inGlobal)
{
    VDragAndDrop& drag = VDragAndDrop::Get();
    if (fDragCandidate != nullptr) {
        const VPoint local = fWindow.GlobalToLocal(inGlobal);
        const double threshold = VWindowMgr::Get().GetDragThreshold();
        const bool moved =
            std::abs(local.x - fDragDownLocal.x) > threshold || std::abs(local.y - fDragDownLocal.y) > threshold;
        if (!moved) {
            if (inReleased)
                fDragCandidate = nullptr;
            return;
        }
        VFormObject_runtime* source = fDragCandidate;
        fDragCandidate = nullptr;
        if (!StartObjectDrag(source, inGlobal))
            return;
    }
    if (!fDraggingObject)
        return;
    XMacNSView_saisierec* view = fView != nullptr ? fView->GetView() : nullptr;
    if (!drag.IsDragging() || view == nullptr || drag.GetSource() != view) {
        fDraggingObject = false;
        return;
    }
    if (inReleased)
        (void)drag.Drop(inGlobal);
    else
        drag.Track(inGlobal);
}

bool saisierec_runtime::StartTextDrag(VFormObject_TextEdit* inEntry, const VPoint& inGlobal)
{
    XMacNSView_saisierec* view = fView != nullptr ? fView->GetView() : nullptr;
    if (view == nullptr || VDragAndDrop::Get().IsDragging())
        return false;
    VScrap scrap;
    inEntry->PrepareTextDrag(scrap, VTickClock::GetTicks());
    WriteDragSourceObjectReference(fDragDownLocal, &scrap, inEntry, 0, 1024);
    fDragAction = kDragAction_Move | kDragAction_Default;
    fDragSource = inEntry;
    fDraggingObject = VDragAndDrop::Get().Start(view, scrap, inGlobal);
    if (!fDraggingObject) {
        inEntry->ClearDraggedSelection();
        fDragSource = nullptr;
    }
    return fDraggingObject;
}

namespace {

// Text moved out of an entry of another process leaves it there.
void PostedRemoveDraggedText(uint32_t, VFormObject_runtime* inSource, const VPoint&, const VScrap&, uint32_t)
{
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inSource))
        edit->RemoveDraggedSelection();
}

}   // namespace

bool saisierec_runtime::DropTextOn(VFormObject_TextEdit* inEntry, const VPoint& inLocal, const VScrap& inScrap)
{
    int16_t process = 0;
    int32_t element = -1;
    VFormObject_runtime* source = GetDragSourceInfos(&inScrap, &process, &element);
    const bool fromItself = source == inEntry;
    const bool copy = (XMacEvent::GetCurrentModifiers() & kModifier_Option) != 0;
    const uint32_t now = VTickClock::GetTicks();
    auto* sourceEntry = dynamic_cast<VFormObject_TextEdit*>(source);
    // Moved from another entry of this process: the text leaves it before
    // the focus moves, so that the entry stores what remains.
    VString moved;
    int32_t movedAt = -1;
    const bool local = !fromItself && !copy && sourceEntry != nullptr && process == processid();
    if (local && sourceEntry->HasDraggedSelection() && inScrap.GetText(moved)) {
        movedAt = sourceEntry->GetDraggedStart();
        sourceEntry->RemoveDraggedSelection();
    }
    if (!MoveFocus(inEntry) || !inEntry->DropText(inScrap, ToFormPoint(inEntry, inLocal), fromItself, copy, now)) {
        // Nothing dropped: the moved text goes back where it was.
        if (movedAt >= 0 && !moved.IsEmpty())
            sourceEntry->PutBackText(moved, movedAt);
        return false;
    }
    // Moved from an entry of another process: it loses the text there.
    if (!fromItself && !copy && source != nullptr && process != processid())
        VDragAndDropEvent::ProcessPostEvent(process, kDragAction_Move, &PostedRemoveDraggedText, source,
                                            fWindow.LocalToGlobal(inLocal), inScrap, 0);
    return true;
}

bool saisierec_runtime::BeginObjectDrag(VFormObject_runtime* inObject, const VPoint& inLocal, int32_t inElement)
{
    if (inObject == nullptr || fDone || VDragAndDrop::Get().IsDragging() || fDraggingObject)
        return false;
    // The object gives up the mouse: the drag follows it from now on.
    if (GetCapture() == inObject)
        SetCapture(nullptr);
    fDragCandidate = inObject;
    fDragDownLocal = inLocal;
    fTextDrag = false;
    fAskedDragSource = inObject;
    fAskedDragElement = inElement;
    return true;
}

int32_t saisierec_runtime::RunBeginDragEvent(VFormObject_runtime* inObject, const VPoint&)
{
    return ExecuteCycle(kEvent_BeginDragOver, inObject);
}

bool saisierec_runtime::StartObjectDrag(VFormObject_runtime* inObject, const VPoint& inGlobal)
{
    XMacNSView_saisierec* view = fView != nullptr ? fView->GetView() : nullptr;
    if (view == nullptr || VDragAndDrop::Get().IsDragging())
        return false;
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inObject); edit != nullptr && fTextDrag) {
        fTextDrag = false;
        return StartTextDrag(edit, inGlobal);
    }
    VScrap scrap;
    auto* grid = dynamic_cast<IEntryListBox*>(inObject);
    // A list box collects its actions: 2 when it is dragged as an object,
    // 1 when its row moves.
    uint32_t action = grid != nullptr ? 0 : kDragAction_Default;
    int32_t row = 0, column = 0;
    if (grid != nullptr)
        (void)grid->FindCell(fDragDownLocal, column, row);
    bool refused = false;
    if (grid == nullptr || inObject->GetIsDraggable()) {
        int32_t result = 0;
        uint32_t answered = kDragAction_Default;
        inObject->DoBeforeDrag(scrap, answered);
        {
            StDragContextInstaller installer(inGlobal, &scrap, answered, nullptr);
            // The object's own picture, unless the method gives another.
            VPicture objectImage;
            VPoint objectOffset;
            if (inObject->DoGetDragImage(objectImage, objectOffset))
                installer.GetContext().GetDragImage().SetDragImage(objectImage, objectOffset, true);
            result = RunBeginDragEvent(inObject, fDragDownLocal);
            answered = installer.GetContext().GetDragAndDropAction();
            // What the method put on the drag's pasteboard goes with the drag,
            // and the picture it gave shows under the mouse.
            scrap.CopyFrom(installer.GetContext().GetScrap());
            const VDragImageInfo& image = installer.GetContext().GetDragImage();
            VDragAndDrop::Get().SetDragImage(image.GetPicture(), image.GetOffset());
        }
        // A begin-drag-over method that answers non-zero cancels the drag.
        refused = result != 0 || fDone;
        if (!refused) {
            int32_t element = 0;
            if (grid != nullptr) {
                int32_t dataRow = row, dataColumn = column;
                grid->GetDataCellPosition(dataRow, dataColumn);
                element = dataRow;
            } else if (auto* tree = dynamic_cast<VFormObject_Tree*>(inObject)) {
                element = tree->GetDragRow(fDragDownLocal);   // the dragged item's row
            } else if (inObject == fAskedDragSource) {
                element = fAskedDragElement;
            }
            WriteDragSourceObjectReference(fDragDownLocal, &scrap, inObject, element, 1024);
            action = grid != nullptr ? (action | kDragAction_Default) : answered;
        }
    }
    if (grid != nullptr && !refused) {
        grid->StartRowDrag(scrap, row, column);
        if (grid->CanStartRowDrag())
            action |= 1;
    }
    if (refused || action == 0) {
        VDragAndDrop::Get().SetDragImage(VPicture(), VPoint());
        return false;
    }
    fDragAction = action;
    fDragSource = inObject;
    fDraggingObject = VDragAndDrop::Get().Start(view, scrap, inGlobal);
    if (!fDraggingObject) {
        VDragAndDrop::Get().SetDragImage(VPicture(), VPoint());
        if (grid != nullptr)
            grid->EndRowDrag();
        fDragSource = nullptr;
    }
    return fDraggingObject;
}

bool saisierec_runtime::DragAccepts(const VScrap& inScrap) const
{
    if (fDone)
        return false;
    // A drag of another process: the objects that accept drops, whose
    // methods run in the form's process.
    if (processid() != fProcess) {
        for (VFormObject_runtime* object : GetChain())
            if (object != nullptr && object->IsVisible() && object->CanAcceptDrag(inScrap))
                return true;
        return false;
    }
    for (VFormObject_runtime* object : GetChain())
        if (AcceptsDragOver(object, inScrap))
            return true;
    return false;
}

bool saisierec_runtime::AcceptsDragOver(VFormObject_runtime* inObject, const VScrap& inScrap) const
{
    if (inObject == nullptr || !inObject->IsVisible())
        return false;
    // A chooser with a scrap delegate: the delegate decides.
    if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(inObject); chooser != nullptr && chooser->HasDropDelegate())
        return chooser->DoCanAcceptDrag(inScrap);
    if (inObject->CanAcceptDrag(inScrap))
        return true;
    // A list view whose delegate takes the drag.
    if (auto* view = dynamic_cast<VFormObject_listView*>(inObject); view != nullptr && view->DoCanAcceptDrag(inScrap))
        return true;
    // A list box whose rows move takes its own row back.
    auto* grid = dynamic_cast<IEntryListBox*>(inObject);
    return grid != nullptr && grid->IsOwnRowDrag(inScrap);
}

void saisierec_runtime::RunDragOver(VFormObject_runtime* inTarget, const VPoint& inLocal, const VScrap& inScrap,
                                    bool inEntered)
{
    uint32_t action = inTarget->GetDropAction();
    // A chooser's delegate answers without a form event.
    if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(inTarget);
        chooser != nullptr && chooser->HasDropDelegate()) {
        const bool accepted = chooser->DoCanAcceptDrag(inScrap);
        chooser->DoDragOver(inScrap, action);
        inTarget->SetDragAccepted(accepted && action != 0);
        inTarget->SetDropAction(accepted ? action : 0);
        (void)inTarget->ShowDragHilite(accepted && action != 0);
        inTarget->InvalFromDragEvent(false);
        return;
    }
    // The object takes the point in its own form (inside a page subform,
    // the subform's).
    const VPoint at = ToFormPoint(inTarget, inLocal);
    auto* grid = dynamic_cast<IEntryListBox*>(inTarget);
    if (grid != nullptr)
        grid->DragOverRows(at, action);
    // A hierarchical list notes the row under the mouse (outside its list
    // the action becomes 0).
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(inTarget))
        tree->DragOverList(at, action);
    int32_t first = -1, second = -1;
    inTarget->GetDropPosition(first, second);
    int32_t result = 0;
    // A plug-in area, once its form method accepted the drag, says whether
    // it takes it and whether the form shows the standard highlight.
    auto* area = dynamic_cast<IFormPluginArea*>(inTarget);
    bool areaAccepts = true, hilite = grid == nullptr;
    {
        StDragContextInstaller installer(fWindow.LocalToGlobal(inLocal), &inScrap, action, inTarget);
        // The drag context takes the drop position in the other order.
        installer.GetContext().SetDropPosition(second, first);
        result = grid != nullptr ? grid->SendDragOverEvent() : ExecuteCycle(kEvent_DragOver, inTarget);
        if (area != nullptr && result == 0)
            areaAccepts = area->DragPassOver(&installer.GetContext(), inEntered ? 0 : 2, hilite);
        action = installer.GetContext().GetDragAndDropAction();
    }
    // A non-zero answer refuses the drop here.
    const bool accepted =
        result == 0 && areaAccepts && (action != 0 || dynamic_cast<VFormObject_Tree*>(inTarget) == nullptr);
    inTarget->SetDragAccepted(accepted);
    inTarget->SetDropAction(accepted ? action : 0);
    // A list box draws its drop place instead of the highlight.
    (void)inTarget->ShowDragHilite(accepted && hilite);
    inTarget->InvalFromDragEvent(false);
}

namespace {

void PostedDragOver(uint32_t, VFormObject_runtime* inTarget, const VPoint& inGlobal, const VScrap& inScrap, uint32_t)
{
    if (auto* entry = inTarget != nullptr ? dynamic_cast<saisierec_runtime*>(inTarget->GetZ()) : nullptr)
        entry->ReceivePostedDragOver(inTarget, inGlobal, inScrap);
}

void PostedDrop(uint32_t inAction, VFormObject_runtime* inTarget, const VPoint& inGlobal, const VScrap& inScrap,
                uint32_t)
{
    if (auto* entry = inTarget != nullptr ? dynamic_cast<saisierec_runtime*>(inTarget->GetZ()) : nullptr)
        entry->ReceivePostedDrop(inTarget, inAction, inGlobal, inScrap);
}

}   // namespace

void saisierec_runtime::DragOver(const VPoint& inLocal, const VScrap& inScrap)
{
    if (fDone)
        return;
    VFormObject_runtime* object = FindDragTarget(inLocal);
    if (processid() != fProcess) {
        // Another process's drag: the drag-over cycle is posted to the
        // form's process, one at a time (the latest mouse goes with it).
        VFormObject_runtime* target =
            object != nullptr && object->IsVisible() && object->CanAcceptDrag(inScrap) ? object : nullptr;
        if (target != fDragOverObject) {
            DragLeave();
            fDragOverObject = target;
            fDragOverEntered = target != nullptr;
            if (target != nullptr) {
                target->ClearDragState();
                target->SetDropAction(kDragAction_Default);
                if (auto* grid = dynamic_cast<IEntryListBox*>(target))
                    grid->DragEnterRows(inScrap);
                if (auto* tree = dynamic_cast<VFormObject_Tree*>(target))
                    tree->DragEnterList();
            }
        }
        if (target != nullptr && !fDragOverPosted.exchange(true))
            VDragAndDropEvent::ProcessPostEvent(fProcess, kDragAction_Default, &PostedDragOver, target,
                                                fWindow.LocalToGlobal(inLocal), inScrap, 0);
        return;
    }
    VFormObject_runtime* target = AcceptsDragOver(object, inScrap) ? object : nullptr;
    // A plug-in area coming under the drag is asked whether it takes it.
    if (auto* area = dynamic_cast<IFormPluginArea*>(target); area != nullptr && target != fDragOverObject) {
        StDragContextInstaller installer(fWindow.LocalToGlobal(inLocal), &inScrap,
                                         fDragSource != nullptr ? fDragAction : kDragAction_Default, target);
        if (!area->DragCanAccept(&installer.GetContext()))
            target = nullptr;
    }
    const bool entered = target != fDragOverObject;
    if (target != fDragOverObject) {
        DragLeave();
        fDragOverObject = target;
        if (target != nullptr) {
            // Entering: nothing accepted yet, the drag's action offered.
            target->ClearDragState();
            target->SetDropAction(fDragSource != nullptr ? fDragAction : kDragAction_Default);
            if (auto* grid = dynamic_cast<IEntryListBox*>(target))
                grid->DragEnterRows(inScrap);
            if (auto* tree = dynamic_cast<VFormObject_Tree*>(target))
                tree->DragEnterList();
        }
    }
    if (target != nullptr)
        RunDragOver(target, inLocal, inScrap, entered);
}

void saisierec_runtime::DragLeave()
{
    if (fDragOverObject != nullptr) {
        // A plug-in area hears the drag leave when the drag is its own
        // process's (its calls run only there).
        if (auto* area = dynamic_cast<IFormPluginArea*>(fDragOverObject);
            area != nullptr && processid() == fProcess && !fDragOverRefused) {
            bool hilite = false;
            (void)area->DragPassOver(nullptr, 1, hilite);
        }
        fDragOverObject->ClearDragState();
        if (auto* grid = dynamic_cast<IEntryListBox*>(fDragOverObject))
            grid->DragLeaveRows();
        if (auto* tree = dynamic_cast<VFormObject_Tree*>(fDragOverObject))
            tree->DragLeaveList();
    }
    fDragOverObject = nullptr;
}

bool saisierec_runtime::DragDrop(const VPoint& inLocal, const VScrap& inScrap)
{
    if (fDone)
        return false;
    VFormObject_runtime* target = fDragOverObject;
    fDragOverObject = nullptr;
    if (target == nullptr || FindDragTarget(inLocal) != target)
        return false;
    if (processid() != fProcess) {
        // Posted behind the drag over still waiting, if any: the drop runs
        // there when the last drag-over cycle accepted it.
        VDragAndDropEvent::ProcessPostEvent(fProcess, target->GetDropAction(), &PostedDrop, target,
                                            fWindow.LocalToGlobal(inLocal), inScrap, 0);
        return true;
    }
    bool taken = false;
    const VPoint at = ToFormPoint(target, inLocal);
    auto* grid = dynamic_cast<IEntryListBox*>(target);
    // A row of the list box's own drag moves; anything else is an ordinary
    // drop. Only a drop the last drag over accepted runs; one that arrives
    // while the form runs an event cycle is dropped.
    bool accepted = target->GetDragAccepted() && GetCycleDepth() == 0;
    // A hierarchical list notes the row dropped on; outside its list the
    // drop is refused.
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(target)) {
        uint32_t action = target->GetDropAction();
        tree->ReceiveDropOnList(at, action);
        accepted = accepted && action != 0;
    }
    auto* edit = dynamic_cast<VFormObject_TextEdit*>(target);
    auto* chooser = dynamic_cast<VFormObject_Chooser*>(target);
    if (chooser != nullptr && chooser->HasDropDelegate()) {
        // The chooser's delegate pastes what it took, at the next idle turn.
        uint32_t action = target->GetDropAction();
        taken = accepted && chooser->DoReceiveDrag(inScrap, action);
    } else if (grid != nullptr && grid->GetDragKind() == 1) {
        taken = accepted && grid->ReceiveRowDrop(at, inScrap, target->GetDropAction());
    } else if (edit != nullptr && accepted && edit->CanAcceptTextDrop(inScrap)) {
        // An entry that drops automatically takes the text itself.
        taken = DropTextOn(edit, inLocal, inScrap);
    } else if (auto* view = dynamic_cast<VFormObject_listView*>(target);
               view != nullptr && accepted && view->DoCanAcceptDrag(inScrap)) {
        // A list view's delegate takes what it accepted.
        view->DoReceiveDrag(inScrap);
        taken = true;
    } else if (target->GetIsDroppable() && accepted) {
        int32_t first = -1, second = -1;
        target->GetDropPosition(first, second);
        StDragContextInstaller installer(fWindow.LocalToGlobal(inLocal), &inScrap, target->GetDropAction(), target);
        installer.GetContext().SetDropPosition(second, first);
        // A plug-in area hears the drop before its form method does.
        if (auto* area = dynamic_cast<IFormPluginArea*>(target))
            area->DragReceive(&installer.GetContext());
        (void)ExecuteCycle(kEvent_Drop, target);
        taken = true;
    }
    if (grid != nullptr)
        grid->DragLeaveRows();
    target->ClearDragState();
    return taken;
}

void saisierec_runtime::ReceivePostedDragOver(VFormObject_runtime* inTarget, const VPoint& inGlobal,
                                              const VScrap& inScrap)
{
    fDragOverPosted = false;
    const bool entered = fDragOverEntered.exchange(false);
    if (entered)
        fDragOverRefused = false;
    if (fDone || inTarget == nullptr || !inTarget->IsVisible() || !inTarget->GetIsDroppable() || fDragOverRefused)
        return;
    // A plug-in area is asked, in this process, whether it takes the drag.
    if (auto* area = dynamic_cast<IFormPluginArea*>(inTarget); area != nullptr && entered) {
        StDragContextInstaller installer(inGlobal, &inScrap, kDragAction_Default, inTarget);
        if (!area->DragCanAccept(&installer.GetContext())) {
            fDragOverRefused = true;
            inTarget->ClearDragState();
            return;
        }
    }
    RunDragOver(inTarget, fWindow.GlobalToLocal(inGlobal), inScrap, entered);
}

void saisierec_runtime::ReceivePostedDrop(VFormObject_runtime* inTarget, uint32_t inAction, const VPoint& inGlobal,
                                          const VScrap& inScrap)
{
    if (inTarget == nullptr)
        return;
    bool inList = true;
    const VPoint at = ToFormPoint(inTarget, fWindow.GlobalToLocal(inGlobal));
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(inTarget)) {
        uint32_t action = inAction;
        tree->ReceiveDropOnList(at, action);
        inList = action != 0;
    }
    auto* edit = dynamic_cast<VFormObject_TextEdit*>(inTarget);
    if (!fDone && edit != nullptr && edit->CanAcceptTextDrop(inScrap) && inTarget->GetDragAccepted() &&
        GetCycleDepth() == 0) {
        (void)DropTextOn(edit, fWindow.GlobalToLocal(inGlobal), inScrap);
    } else if (!fDone && inList && inTarget->GetIsDroppable() && inTarget->GetDragAccepted() && GetCycleDepth() == 0) {
        int32_t first = -1, second = -1;
        inTarget->GetDropPosition(first, second);
        StDragContextInstaller installer(inGlobal, &inScrap, inAction, inTarget);
        installer.GetContext().SetDropPosition(second, first);
        if (auto* area = dynamic_cast<IFormPluginArea*>(inTarget))
            area->DragReceive(&installer.GetContext());
        (void)ExecuteCycle(kEvent_Drop, inTarget);
    }
    if (auto* grid = dynamic_cast<IEntryListBox*>(inTarget))
        grid->DragLeaveRows();
    inTarget->ClearDragState();
}

void saisierec_runtime::DragFinished(bool inDropped)
{
    // Text dragged nowhere stays where it is.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(fDragSource); edit != nullptr && !inDropped)
        edit->ClearDraggedSelection();
    if (auto* grid = dynamic_cast<IEntryListBox*>(fDragSource))
        grid->EndRowDrag();
    fDragSource = nullptr;
    fDraggingObject = false;
}

// ---------------------------------------------------------------------------
// Dialogs in the windows of the window stack

namespace {

VRefPtr<VWindowStack> StackOfCurrentProcess() { return AdoptRef(RetainProcessWindowStack(processid())); }

// A window parked off screen comes back before a form shows in it; a
// hidden window that is not a sheet is shown.
void PrepareDialogWindow(const VWindow& inWindow)
{
    const VRect content = inWindow.GetContentRect();
    if (content.x + 5000 < 0.000001)
        mySetWindowPos(inWindow, int32_t(content.x + 10000), int32_t(content.y + 10000), false);
    if (!inWindow.IsVisible() && !IsSheetWindow(inWindow))
        myShowWindow(inWindow);
}

void SetError(int32_t* outError, int32_t inError)
{
    if (outError != nullptr)
        *outError = inError;
}

// The data entry of an event's window when the window belongs to the
// calling process, else null.
saisierec_runtime* GetZForEvent(V8ZEvent* inEvent)
{
    VWindow window;
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    if (VEvent* event = app != nullptr ? app->GetToolboxEvent() : nullptr)
        window = event->GetWindow();
    else if (const Event8ZRecord record = GetEventRecord(inEvent); record.what == kWhat_WindowEvent)
        Find8ZWindowByID(int32_t(uint32_t(record.message)), window);   // a focus event names its window
    if (window.IsNull() || getprocessid(window) != processid())
        return nullptr;
    return dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
}

std::vector<saisierec_runtime*> ModelessDialogsOfCurrentProcess()
{
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    std::vector<saisierec_runtime*> dialogs;
    // A modeless data entry that its loop owns (the Application mode's
    // list and input form) is no dialog of the process: its loop idles and
    // closes it.
    for (saisierec* form : forms)
        if (auto* entry = dynamic_cast<saisierec_runtime*>(form);
            entry != nullptr && entry->IsModeless() && !entry->IsLoopsOwn())
            dialogs.push_back(entry);
    return dialogs;
}

// Closes a modeless dialog and disposes of its window; a data entry that
// its loop owns is left to the loop.
void KillModelessDialog(saisierec_runtime* inEntry)
{
    if (inEntry == nullptr || !inEntry->IsModeless() || inEntry->IsLoopsOwn())
        return;
    const VWindow window = inEntry->GetWindow();
    inEntry->Close();
    delete inEntry;
    if (!window.IsNull() && !window.IsClosed())
        myDisposeWindow(window);
}

// After an event for another data entry than the calling loop's: a
// modeless one whose close was asked for, and that runs no method, ends.
bool AutoKillIfNecessary(saisierec_runtime* inEntry)
{
    if (inEntry == nullptr || !inEntry->IsDone() || inEntry->GetCycleDepth() > 0 || !inEntry->IsModeless() ||
        inEntry->IsLoopsOwn() || inEntry->IsHandlingEvent())
        return false;
    KillModelessDialog(inEntry);
    return true;
}

}   // namespace

int32_t GetIdlingPeriodForAllFormsInCurrentProcess()
{
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    return GetIdlingPeriodForForms(forms);
}

int32_t GetIdlingPeriodForForms(const std::vector<saisierec*>& inForms)
{
    // Every form is woken at each of its own periods: the wait is their
    // greatest common divisor, and one form that may not wait ends it.
    int32_t period = 0;
    bool any = false;
    for (saisierec* form : inForms)
        if (auto* entry = dynamic_cast<saisierec_runtime*>(form)) {
            const int32_t own = entry->GetIdlingPeriod();
            if (own <= 0)
                return 0;
            period = any ? GreatestCommonDivisor(period, own) : own;
            any = true;
        }
    return any ? period : kIdleBaseTicks;
}

bool drivesaisie(saisierec* inEntry, V8ZEvent* inEvent)
{
    auto* calling = dynamic_cast<saisierec_runtime*>(inEntry);
    saisierec_runtime* target = GetZForEvent(inEvent);
    if (target == nullptr) {
        if (inEvent != nullptr || calling == nullptr)
            return false;
        target = calling;   // an idle event for the calling loop's form
    }
    if (target->GetProcessNumber() != processid())
        return false;
    bool handled = false;
    if (inEvent != nullptr)
        handled = target->HandleEvent(inEvent);
    else
        target->Idle(VTickClock::GetTicks());
    if (target != calling)
        (void)AutoKillIfNecessary(target);
    return handled || inEvent == nullptr;
}

void IdleModelessDialogs()
{
    // Closing a dialog can run code that closes others: after each one the
    // list is read again, and a dialog gets its idle time once a pass.
    std::vector<saisierec_runtime*> idled;
    for (;;) {
        saisierec_runtime* next = nullptr;
        for (saisierec_runtime* entry : ModelessDialogsOfCurrentProcess())
            if (std::find(idled.begin(), idled.end(), entry) == idled.end()) {
                next = entry;
                break;
            }
        if (next == nullptr)
            return;
        idled.push_back(next);
        next->Idle(VTickClock::GetTicks());
        // One cancelled while a loop nested in its own event runs (a
        // confirmation its context menu asked, a quit meanwhile) goes
        // once that event is over.
        if (next->IsDone() && next->GetCycleDepth() == 0 && !next->IsHandlingEvent())
            KillModelessDialog(next);
    }
}

bool CloseAutoCloseModelessDialogs(bool inForce)
{
    // The spelling dialog closes with them.
    VSpellCheckerDialog::CloseAndDestroy();
    std::vector<saisierec_runtime*> refused;
    for (;;) {
        saisierec_runtime* next = nullptr;
        for (saisierec_runtime* entry : ModelessDialogsOfCurrentProcess())
            if (entry->WithAutoClose() && std::find(refused.begin(), refused.end(), entry) == refused.end()) {
                next = entry;
                break;
            }
        if (next == nullptr)
            return refused.empty();
        if (inForce || next->HandleClose()) {
            if (inForce)
                next->Cancel();
            KillModelessDialog(next);
        } else {
            refused.push_back(next);
        }
    }
}

void ServeNextProcessEvent()
{
    {
        V8ZEventScope scope;
        if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess()))
            (void)drivesaisie(nullptr, event);
    }
    IdleModelessDialogs();
}

void WaitForModelessDialogs()
{
    for (;;) {
        bool waiting = false;
        for (saisierec_runtime* entry : ModelessDialogsOfCurrentProcess())
            waiting = waiting || !entry->WithAutoClose();
        if (!waiting)
            break;
        ServeNextProcessEvent();
        // A process asked to end closes its dialogs, whatever their windows.
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        if (process != nullptr && process->GetTask() != nullptr && process->GetTask()->IsDying()) {
            // Closing one can run code that closes others: the list is read
            // again each time.
            for (std::vector<saisierec_runtime*> left = ModelessDialogsOfCurrentProcess(); !left.empty();
                 left = ModelessDialogsOfCurrentProcess()) {
                left.front()->Cancel();
                KillModelessDialog(left.front());
            }
            break;
        }
    }
    (void)CloseAutoCloseModelessDialogs(true);
}

bool dialogue(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, VJSONForm* inForm, int32_t* outError,
              VJSONObject* inFormData, const std::function<void()>& inWillClose)
{
    SetError(outError, 0);
    VRefPtr<VWindowStack> stack = StackOfCurrentProcess();
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    if (window.IsNull() || window.IsClosed()) {
        (void)ThrowError8Z(nullptr, kErr_NoWindowOnStack);
        SetError(outError, kErr_NoWindowOnStack);
        return false;
    }
    saisierec_runtime entry(inDatabase, inForm != nullptr ? inForm->GetTable() : nullptr, inContext, window);
    entry.TakeWindowEntry(stack.Get());
    entry.SetLoadedRecord(-1, true);
    entry.SetSkipMandatoryCheck(true);
    entry.SetFormData(inFormData);
    if (!inWillClose)
        return RunDataEntryModally(entry, inForm, outError);
    return RunDataEntryModally(entry, inForm, outError, [&](saisierec_runtime&) {
        inWillClose();
        return false;   // the close goes on
    });
}

// An error a method of the form stopped on shows once its event has run:
// the form goes on waiting for the user, and nothing else would show it
// (the process's method that opened the form has not failed). An error the
// language kept as the method's result only is named by the form. A method
// ended because its process is being aborted shows nothing.
static void ShowFormMethodErrors(saisierec_runtime& ioEntry)
{
    VDBLanguageContext* language = ioEntry.GetLanguageContext();
    const int32_t failed = FormLanguageError(language);
    if (failed == 0 && VErrorContext::Current().IsEmpty())
        return;
    ClearFormLanguageError(language);
    if (failed == k8ZErrorAbortedProcess) {
        VErrorContext::Current().Clear();
        return;
    }
    if (VErrorContext::Current().IsEmpty()) {
        auto* e = new VErrorBase(LanguageErrorCode(failed));
        const std::string message = "Error " + std::to_string(failed) + " in a method of the form \"" +
                                    ioEntry.GetFormName().ToStdString() + "\".";
        e->SetMessage(VString(message.c_str()));
        _PushRetainedError(e);
    }
    (void)DisplayErrorDialog(language);
}

bool RunDataEntryModally(saisierec_runtime& ioEntry, VJSONForm* inForm, int32_t* outError,
                         const std::function<bool(saisierec_runtime&)>& inAfterClose,
                         const std::function<void(saisierec_runtime&)>& inAfterOpen,
                         const std::function<bool()>& inEnds)
{
    const VWindow window = ioEntry.GetWindow();
    PrepareDialogWindow(window);
    // A form already shown in the window waits under the dialog.
    auto* suspended = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
    if (suspended != nullptr)
        suspended->Suspend();
    bool accepted = false;
    if (ioEntry.LoadForm(inForm)) {
        ioEntry.Open();
        if (inAfterOpen)
            inAfterOpen(ioEntry);
        ++tModalDataEntries;
        for (;;) {
            while (!ioEntry.IsDone()) {
                if (inEnds && inEnds()) {
                    ioEntry.Cancel();
                    break;
                }
                {
                    V8ZEventScope scope;
                    if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess()))
                        (void)drivesaisie(&ioEntry, event);
                }
                // Modeless dialogs of the process go on beside this one.
                IdleModelessDialogs();
                ioEntry.Idle(VTickClock::GetTicks());
                ShowFormMethodErrors(ioEntry);
            }
            if (!inAfterClose || !inAfterClose(ioEntry) || ioEntry.IsDone())
                break;
        }
        --tModalDataEntries;
        ioEntry.Close();
        myInvalWindow(window);
        accepted = ioEntry.IsAccepted();
    } else {
        SetError(outError, -9988);
    }
    if (suspended != nullptr)
        suspended->Resume();
    return accepted;
}

void CloseModelessDialog(saisierec_runtime* inEntry) { KillModelessDialog(inEntry); }

bool RunModelessDialog(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, VJSONForm* inForm, int32_t* outError,
                       VJSONObject* inFormData)
{
    SetError(outError, 0);
    VRefPtr<VWindowStack> stack = StackOfCurrentProcess();
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    // The base window of the process, a window that shows a form and a
    // sheet are refused.
    const bool baseWindow = stack && !stack->HasNoBaseWindow() && stack->GetEntries().size() == 1;
    if (window.IsNull() || window.IsClosed() || baseWindow || GetZFromWindow(window) != nullptr ||
        !GetSheetWindowParent(window).IsNull()) {
        (void)ThrowError8Z(nullptr, kErr_NoWindowOnStack);
        SetError(outError, kErr_NoWindowOnStack);
        return false;
    }
    auto* entry =
        new saisierec_runtime(inDatabase, inForm != nullptr ? inForm->GetTable() : nullptr, inContext, window);
    entry->SetFormData(inFormData);
    if (!OpenModelessDataEntry(entry, *stack, inForm))
        SetError(outError, -9988);
    (void)SetKeyboardFocus8Z(window, false);
    return true;
}

bool OpenModelessDataEntry(saisierec_runtime* ioEntry, VWindowStack& ioStack, VJSONForm* inForm,
                           const std::function<void(saisierec_runtime&)>& inLoaded)
{
    const VWindow window = ioEntry->GetWindow();
    ioEntry->TakeWindowEntry(&ioStack);
    // The window leaves the stack: it belongs to the dialog from now on.
    (void)ioStack.PopTopFreeWindow();
    ioEntry->SetModeless(true);
    ioEntry->SetLoadedRecord(-1, true);
    ioEntry->SetSkipMandatoryCheck(true);
    PrepareDialogWindow(window);
    if (ioEntry->LoadForm(inForm)) {
        if (inLoaded)
            inLoaded(*ioEntry);
        ioEntry->Open();
        return true;
    }
    // The next idle pass closes it with its window.
    (void)AssociateZwithWindow(ioEntry, window);
    ioEntry->Cancel();
    return false;
}

VRect saisierec_runtime::GetFormBounds() const
{
    if (fWindow.IsNull())
        return VFormContext_runtime::GetFormBounds();
    return VRect{0, 0, double(GetHorizontalScrollViewSize()), double(GetVerticalScrollViewSize())};
}

int32_t saisierec_runtime::GetHorizontalScrollViewSize() const
{
    return fWindow.IsNull() ? 0 : std::max(0, int32_t(fWindow.GetLocalContentRect().width) - GetDeadHorizontalMargin());
}

int32_t saisierec_runtime::GetVerticalScrollViewSize() const
{
    return fWindow.IsNull() ? 0 : std::max(0, int32_t(fWindow.GetLocalContentRect().height) - GetDeadVerticalMargin());
}
