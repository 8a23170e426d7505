// Data entry in a window: open and close sequences, menus, focus moves
// with validation of typed text, commands and actions, accept and cancel,
// the cycles, activation and resizing. Its input (events, keys, mouse,
// drags) is in VDataEntryInput.cpp; its idle turn, the form timer and the
// modal dialog loop in VDataEntryIdle.cpp.
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/detail/VDataEntryShared.h"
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
#include "designlists/VTreeMenu.h"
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
using dataentry::tModalDataEntries;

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
// The processes started by menu items of forms, for their names.
std::atomic<int32_t> sMenuProcesses{0};
// The application's About command.
std::atomic<saisierec_runtime::AboutCommand> sAboutCommand{nullptr};

}   // namespace

// The modal data entries running in the calling process (their loops).
thread_local int32_t dataentry::tModalDataEntries = 0;

namespace {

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
    HandlePostedEditCommands(0);
}

void saisierec_runtime::HandlePostedEditCommands(uint64_t inBeforeEvent)
{
    // The edit commands of the menus, for the window, in the order they
    // were chosen. A menu shortcut is chosen as its key comes, while the
    // clicks and keys before it may still wait in the process's queue: the
    // command waits for them (an Undo taken before the last typed character
    // would undo the wrong step, and the character would then clear what
    // Redo could give back), not for those that came after it (a click on
    // Save just after Redo saves what Redo made). inBeforeEvent: the number
    // of the click or key about to be handled (0: none), which the commands
    // chosen before it precede.
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    const int32_t number = Get8ZWindowID(fWindow);
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    processinfo* record = scheduler != nullptr ? scheduler->GetCurrentProcess() : nullptr;
    const auto ready = [record, inBeforeEvent](const V8ZCommand& inCommand) {
        return (inBeforeEvent == 0 || inCommand.fEventMark < inBeforeEvent) &&
               (record == nullptr || !record->fEventQueue.HoldsMouseOrKeyQueuedBy(inCommand.fEventMark));
    };
    V8ZCommand command;
    while (!fDone && process != nullptr && number != 0 && GetCycleDepth() == 0 &&
           process->PopFirstReadyCommandForWindow({FourCC("CLER"), FourCC("COPY"), FourCC("CUT "), FourCC("DUPL"),
                                                   FourCC("PAST"), FourCC("REDO"), FourCC("SLAL"), FourCC("UNDO")},
                                                  number, ready, command))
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
