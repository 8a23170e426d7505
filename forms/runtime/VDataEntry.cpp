// Data entry in a window: open and close sequences, the process's mouse
// and key events, focus moves with validation of typed text, accept and
// cancel, the form timer, resizing, and the modal dialog loop.
#include "forms/runtime/VDataEntry.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "interpreter/V8ZScheduler.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

constexpr int32_t kEvent_OutsideCall = 10, kEvent_Load = 1, kEvent_Validate = 3, kEvent_Click = 4, kEvent_LosingFocus = 14,
                  kEvent_GettingFocus = 15, kEvent_DataChange = 20, kEvent_Unload = 24, kEvent_Timer = 27,
                  kEvent_Resize = 29;

// Virtual key codes of the keys the data entry acts on.
constexpr uint16_t kKey_Return = 36, kKey_Tab = 48, kKey_Backspace = 51, kKey_Escape = 53, kKey_Enter = 76;

// How long the modal loop sleeps between passes when nothing is due: it
// notices a window resized by the user within a sixth of a second, and
// stays far under one per cent of a core while it waits.
constexpr int32_t kIdleWaitTicks = 10;

void PascalName(const VString& inName, unsigned char (&outName)[256])
{
    std::string name = inName.ToStdString();
    if (name.size() > 255)
        name.resize(255);
    outName[0] = uint8_t(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        outName[i + 1] = uint8_t(name[i]);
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

// What an entry shows of a value when it takes the focus.
VString ValueToEntryText(const champvar_template<256>& inValue)
{
    long long whole = 0;
    double real = 0;
    if (inValue.fKind == CV_Word || inValue.fKind == CV_Long || inValue.fKind == CV_Long8) {
        if (CVToLong8(inValue, &whole, false))
            return VString(std::to_string(whole).c_str());
        return VString();
    }
    if (inValue.fKind == CV_Real) {
        if (!CVToReal(inValue, &real, false))
            return VString();
        char buffer[40];
        std::snprintf(buffer, sizeof(buffer), "%.15g", real);
        return VString(buffer);
    }
    VString text;
    (void)CVToString(inValue, text);
    return text;
}

}  // namespace

bool ConvertAndValidateInputText(const VString& inText, uint8_t inKind, champvar_template<256>* outValue,
                                 VString& outMessage)
{
    outMessage.Clear();
    outValue->fKind = CV_Undefined;
    const std::string text = Trimmed(inText).ToStdString();
    switch (inKind) {
        case CV_Word:
        case CV_Long:
        case CV_Long8: {
            long long value = 0;
            if (!ParseInteger(text, value)) {
                outMessage = VString("The value is not a whole number.");
                return false;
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
                outMessage = VString("The value is out of range.");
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
                outMessage = VString("The value is not a number.");
                return false;
            }
            champvar_template<256> cell{};
            cell.fKind = CV_Real;
            cv_Set(cell, kCVOffPayload, value);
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

// ---------------------------------------------------------------------------
// Data entry

saisierec_runtime::saisierec_runtime(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDBLanguageContext* inContext,
                                     const VWindow& inWindow)
    : VFormContext_runtime(inDatabase, inTable, inContext), fWindow(inWindow), fProcess(getprocessid(inWindow))
{
}

saisierec_runtime::~saisierec_runtime()
{
    if (!fWindow.IsNull() && GetZFromWindow(fWindow) == this)
        (void)AssociateZwithWindow(nullptr, fWindow);
}

void saisierec_runtime::Alert(const VString& inMessage) { VAlert::Alert(inMessage, VString(), fWindow); }

void saisierec_runtime::RunForAllObjects(int32_t inEvent)
{
    // Objects first, in chain order; the form method once at the end.
    for (VFormObject_Plain* object : GetChain())
        if (object->GetScript() != nullptr && object->GetScript()->HandlesEvent(inEvent))
            (void)GetDatabase()->ExecuteScript(object, object->GetScript(), inEvent, nullptr);
    (void)ExecuteCycle(inEvent, nullptr);
}

void saisierec_runtime::Open()
{
    fDesignRect = GetDesignRect();
    if (!fWindow.IsNull()) {
        (void)AssociateZwithWindow(this, fWindow);
        VWindowServer& server = VWindowServer::Get();
        if (fDesignRect.width > 0 && fDesignRect.height > 0)
            server.ResizeTo(fWindow, fDesignRect.width, fDesignRect.height);
        if (GetForm() != nullptr)
            fWindow.GetData()->SetTitle(GetForm()->GetName());
    }
    fOpenContent = fWindow.GetLocalContentRect();
    if (GetDatabase() != nullptr)
        RunForAllObjects(kEvent_Load);
    if (VFormObject_Plain* first = GetTabOrder().First())
        (void)MoveFocus(first);
}

void saisierec_runtime::Close()
{
    if (GetDatabase() != nullptr)
        RunForAllObjects(kEvent_Unload);
    if (!fWindow.IsNull() && GetZFromWindow(fWindow) == this)
        (void)AssociateZwithWindow(nullptr, fWindow);
}

VString saisierec_runtime::GetObjectValueText(const VFormObject_Plain* inObject) const
{
    VDBLanguageServices* services = GetLanguageContext() != nullptr ? GetLanguageContext()->GetServices() : nullptr;
    const VString source = inObject != nullptr ? inObject->GetDataSource() : VString();
    if (services == nullptr || source.IsEmpty())
        return VString();
    unsigned char name[256];
    PascalName(source, name);
    champvar_template<256> value{};
    value.fKind = CV_Undefined;
    if (!services->GetVariable(1, name, 0, &value, nullptr, nullptr))
        return VString();
    return ValueToEntryText(value);
}

bool saisierec_runtime::CommitFocusedEntry()
{
    if (fFocus == nullptr || !fFocus->IsEntry() || !fFocus->IsModified())
        return true;
    champvar_template<256> value{};
    VString message;
    if (!ConvertAndValidateInputText(fFocus->GetEditText(), fFocus->GetValueKind(), &value, message)) {
        // One message; the stored value stays as it was.
        Alert(message);
        return false;
    }
    VDBLanguageServices* services = GetLanguageContext() != nullptr ? GetLanguageContext()->GetServices() : nullptr;
    const VString source = fFocus->GetDataSource();
    if (services != nullptr && !source.IsEmpty()) {
        unsigned char name[256];
        PascalName(source, name);
        if (services->SetVariable(1, name, 0, &value, kCVSetHandOver | kCVSetConvert, nullptr, nullptr) != 0)
            DisposeCV(&value);
    } else {
        DisposeCV(&value);
    }
    fFocus->SetModified(false);
    (void)ExecuteCycle(kEvent_DataChange, fFocus);
    return true;
}

bool saisierec_runtime::MoveFocus(VFormObject_Plain* inTarget)
{
    if (inTarget == fFocus)
        return true;
    if (!CommitFocusedEntry())
        return false;
    if (VFormObject_Plain* previous = fFocus) {
        fFocus = nullptr;
        (void)ExecuteCycle(kEvent_LosingFocus, previous);
    }
    fFocus = inTarget;
    if (fFocus != nullptr) {
        // The entry's whole text is selected: what is typed first replaces it.
        fFocus->SetEditText(GetObjectValueText(fFocus), false);
        fReplaceOnType = true;
        (void)ExecuteCycle(kEvent_GettingFocus, fFocus);
    }
    return true;
}

bool saisierec_runtime::Accept()
{
    if (fDone || fValidating > 0)
        return false;
    if (!CommitFocusedEntry())
        return false;
    for (VFormObject_Plain* object : GetChain()) {
        if (object->IsVisible() && object->IsEntry() && object->IsMandatory() &&
            Trimmed(GetObjectValueText(object)).IsEmpty()) {
            Alert(VString("A value is required."));
            (void)MoveFocus(object);
            return false;
        }
    }
    ++fValidating;
    RunForAllObjects(kEvent_Validate);
    --fValidating;
    fAccepted = true;
    fDone = true;
    return true;
}

void saisierec_runtime::Cancel()
{
    if (fDone)
        return;
    fAccepted = false;
    fDone = true;
}

void saisierec_runtime::Idle(uint32_t inNow)
{
    ++fIdlePasses;
    if (!fDone && fPendingCall.exchange(false))
        (void)ExecuteCycle(kEvent_OutsideCall, nullptr);
    if (!fDone && CheckTimer(inNow))
        (void)ExecuteCycle(kEvent_Timer, nullptr);
}

void saisierec_runtime::PostOutsideCall()
{
    fPendingCall = true;
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->WakeUpFiberEventQueue(fProcess);
}

namespace {

// What the window stack asks of the forms its windows show.
class VFormWindowServices : public IV8ZWindowContextServices {
public:
    void SetPendingCall(saisierec* inForm) override
    {
        if (auto* entry = dynamic_cast<saisierec_runtime*>(inForm))
            entry->PostOutsideCall();
    }
};

VFormWindowServices sWindowServices;

}  // namespace

void InstallFormWindowServices()
{
    if (GetWindowContextServices() != &sWindowServices)
        (void)SetWindowContextServices(&sWindowServices);
}

void saisierec_runtime::Resize(double inWidth, double inHeight)
{
    const double dx = inWidth - fOpenContent.width, dy = inHeight - fOpenContent.height;
    if (dx == 0 && dy == 0)
        return;
    fOpenContent.width = inWidth;
    fOpenContent.height = inHeight;
    for (VFormObject_Plain* object : GetChain()) {
        obj** record = object->GetRecord();
        const uint8_t modes = record != nullptr && *record != nullptr ? (*record)->resizeFlags : 0;
        if (modes == 0)
            continue;
        VRect r;
        object->GetViewRect(r, -1);
        if (modes & kObjResize_MoveX)
            r.x += dx;
        if (modes & kObjResize_GrowX)
            r.width += dx;
        if (modes & kObjResize_MoveY)
            r.y += dy;
        if (modes & kObjResize_GrowY)
            r.height += dy;
        object->SetBounds(r);
    }
    (void)ExecuteCycle(kEvent_Resize, nullptr);
}

bool saisierec_runtime::HandleEvent(V8ZEvent* inEvent)
{
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    VEvent* event = app != nullptr ? app->GetToolboxEvent() : nullptr;
    if (event == nullptr || fDone)
        return false;
    if (auto* key = dynamic_cast<VKeyEvent*>(event)) {
        if (key->GetSubKind() != kEventSub_KeyDown)
            return true;
        const VString& text = key->GetText();
        const UniChar c = text.GetLength() == 1 ? text[0] : 0;
        const uint16_t code = key->GetKeyCode();
        if (code == kKey_Tab || c == '\t') {
            (void)MoveFocus(GetTabOrder().Next(fFocus, (key->GetModifiers() & kModifier_Shift) != 0));
            return true;
        }
        if (code == kKey_Return || code == kKey_Enter || c == '\r' || c == 3) {
            (void)Accept();
            return true;
        }
        if (code == kKey_Escape || c == 0x1B) {
            Cancel();
            return true;
        }
        if (fFocus != nullptr && fFocus->IsEntry() && (code == kKey_Backspace || c == 8)) {
            VString edited = fReplaceOnType ? VString() : fFocus->GetEditText();
            fReplaceOnType = false;
            if (edited.GetLength() > 0)
                edited.Truncate(edited.GetLength() - 1);
            fFocus->SetEditText(edited, true);
            return true;
        }
        if (fFocus != nullptr && fFocus->IsEntry() && (key->GetModifiers() & kModifier_TextInput) != 0) {
            VString edited = fReplaceOnType ? VString() : fFocus->GetEditText();
            fReplaceOnType = false;
            edited.AppendString(text);
            fFocus->SetEditText(edited, true);
        }
        return true;
    }
    if (auto* mouse = dynamic_cast<VMouseEvent*>(event)) {
        const VPoint local = fWindow.GlobalToLocal(mouse->GetPosition());
        VFormObject_Plain* object = HitTest(local);
        if (mouse->GetSubKind() == kEventSub_MouseDown) {
            if (object != nullptr && object->IsFocusable())
                (void)MoveFocus(object);
            return true;
        }
        if (mouse->GetSubKind() == kEventSub_MouseUp && object != nullptr && object->IsButton()) {
            // A click validates what the focused entry holds first.
            if (!CommitFocusedEntry())
                return true;
            (void)ExecuteCycle(kEvent_Click, object);
            const lienobj* record = object->GetActiveRecord();
            if (record != nullptr && record->action.EqualToString(VString("accept"), false))
                (void)Accept();
            else if (record != nullptr && record->action.EqualToString(VString("cancel"), false))
                Cancel();
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The modal dialog

bool dialogue(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, VJSONForm* inForm, int32_t* outError)
{
    if (outError != nullptr)
        *outError = 0;
    std::vector<VWindow> windows;
    GetAllWindowsInCurrentProcess(windows);
    VWindow window;
    for (const VWindow& w : windows)
        if (!w.IsClosed() && GetZFromWindow(w) == nullptr) {
            window = w;
            break;
        }
    if (window.IsNull()) {
        (void)ThrowError8Z(nullptr, kErr_NoWindowOnStack);
        if (outError != nullptr)
            *outError = kErr_NoWindowOnStack;
        return false;
    }
    saisierec_runtime entry(inDatabase, inForm != nullptr ? inForm->GetTable() : nullptr, inContext, window);
    if (!entry.LoadForm(inForm)) {
        if (outError != nullptr)
            *outError = -9988;
        return false;
    }
    entry.Open();
    VRect content = window.GetLocalContentRect();
    while (!entry.IsDone()) {
        const int32_t due = entry.TicksUntilTimer(VTickClock::GetTicks());
        // With a timer the loop looks at the clock every tick; without one
        // it sleeps until an event or a call wakes it.
        const int32_t wait = due < 0 ? kIdleWaitTicks : 1;
        V8ZEventScope scope;
        if (V8ZEvent* event = scope.WaitNext8ZEvent(wait))
            (void)entry.HandleEvent(event);
        if (window.IsClosed()) {
            entry.Cancel();
            break;
        }
        const VRect now = window.GetLocalContentRect();
        if (now.width != content.width || now.height != content.height) {
            content = now;
            entry.Resize(now.width, now.height);
        }
        entry.Idle(VTickClock::GetTicks());
    }
    entry.Close();
    return entry.IsAccepted();
}
