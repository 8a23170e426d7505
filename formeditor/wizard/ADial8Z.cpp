// The wizard's dialog base over the internal dialog records.
#include "formeditor/wizard/detail/ADial8Z.h"

#include <cstring>

#include "forms/runtime/VDial8Z.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"

namespace ovak {

namespace {

// The record's owner hears every form event of the running loop.
int32_t dial_CycleProc(Dial8ZRec* inRecord, Event8ZRecord* inEvent, const VString& inObjectName, int32_t inFormEvent,
                       bool inModified)
{
    // The record leads back to its dialog through fOwner. A record without an owner, or whose
    // owner is not an ADial8Z, ignores the event.
    auto* owner = inRecord != nullptr ? dynamic_cast<ADial8Z*>(inRecord->fOwner) : nullptr;
    if (owner != nullptr)
        (void)owner->_aCycleHandler(inEvent, inObjectName, inFormEvent, inModified);
    return 0;
}

bool dial_ProcessEnding()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr && task->IsAbortRequested();
}

constexpr uint16_t kKeyDown = 3, kAutoKey = 5;

}   // namespace

ADial8Z::ADial8Z(const char* inFormName, int16_t inWindowKind) : fWindowKind(inWindowKind), fFormName(inFormName)
{
    // Without a form name there is no record. aInit then fails, aRun returns 0 and the setters do
    // nothing, so methods that use fRecord test it first.
    fRecord = inFormName != nullptr ? NewEmptyDial8ZForComponent(VString(inFormName)) : nullptr;
    if (fRecord != nullptr)
        fRecord->fOwner = this;
}

ADial8Z::~ADial8Z()
{
    if (fRecord != nullptr) {
        // The owner is cleared before closing, so an event sent during the close finds no owner
        // and does not call into an object being destroyed.
        fRecord->fOwner = nullptr;
        CloseDial8Z(fRecord, false);
    }
}

bool ADial8Z::aInitModal(const char* inFormName)
{
    return aInit(inFormName, _aGetInitialSizePos(), 1, fWindowKind, false);
}

bool ADial8Z::aInit(const char* inFormName, const VRect& inRect, int16_t inMode, int16_t inWindowKind, bool inFlag)
{
    if (fRecord == nullptr)
        return false;
    // Variables are set before the form opens, and the work that needs the open form follows in
    // _aInitAfter. Derived classes rely on this order.
    _aInitBefore();
    const VString name(inFormName != nullptr ? inFormName : fFormName);
    Dial8ZRec* opened =
        NewDial8Zstr(name, inRect, inMode, inWindowKind, 8u | (inFlag ? 4u : 0u), nullptr, fRecord, false, 0);
    // Opening succeeded only if the very record passed in comes back, is not closed and is marked
    // as opened. aRun refuses to start without fOpen.
    fOpen = opened == fRecord && !fRecord->IsClosed() && fRecord->fOpened;
    if (!fOpen)
        return false;
    Dial8ZMarkVar(fRecord);
    _aInitAfter();
    Dial8ZRestoreVar(fRecord);
    return true;
}

bool ADial8Z::_aCycleHandler(Event8ZRecord*, const VString&, int32_t inEventCode, bool)
{
    // Typing in an entry area is no cycle of the dialog; a click after it
    // is a new action of the user, which cycles again.
    if (inEventCode == kDialEvent_BeforeKeystroke)
        fSkip = true;
    else if (inEventCode == kDialEvent_Click || inEventCode == kDialEvent_DoubleClick || inEventCode == kDialEvent_Drop)
        fSkip = false;
    return true;
}

int32_t ADial8Z::aRun()
{
    if (fRecord == nullptr || !fOpen)
        return 0;
    int32_t result = 0;
    for (;;) {
        // The flag covers one pass of the loop: _aCycleHandler sets it while
        // ModalDial8ZWithProcPtr runs, and it is read right after.
        fSkip = false;
        bool cancelled = false;
        VString last;
        const bool ended = ModalDial8ZWithProcPtr(fRecord, last, cancelled, &dial_CycleProc);
        // When the loop has ended, done starts as true, and _aCycle may set it to false to keep
        // the dialog running. Otherwise it starts as false and _aCycle sets it to finish, as the
        // four buttons of ADialCreateDefaultForms do.
        bool done = ended;
        fCycleVariable = last;
        const int32_t page = Dial8ZGetCurrentPage(fRecord);
        if (ended) {
            result = _aCycle(page, last, cancelled, done);
            if (done)
                _aDeinit(cancelled);
        } else {
            // A pass that was only typing, or that names no variable, does not reach _aCycle.
            if (!fSkip && !last.IsEmpty()) {
                Dial8ZMarkVar(fRecord);
                result = _aCycle(page, last, false, done);
                Dial8ZRestoreVar(fRecord);
            }
            // A process asked to abort leaves with 0, whatever the last cycle returned.
            if (dial_ProcessEnding()) {
                fCycleVariable.Clear();
                return 0;
            }
        }
        if (done) {
            fCycleVariable.Clear();
            // Cancelling overrides the result of _aCycle, so a derived class may return 1 without
            // looking at the cancel flag.
            return cancelled ? 0 : result;
        }
    }
}

bool ADial8Z::xDblListSelection(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode,
                                const VString& inFirstList, const VString& inSecondList, int32_t& outPosition,
                                bool& outFromSecond)
{
    // outPosition tells the caller what to do: -1 for a double-click in the first list, -2 for a
    // delete key in the second, otherwise the drop position. It counts only when the result is
    // true, since a refused drop may have written it too.
    outFromSecond = false;
    switch (inEventCode) {
        case kDialEvent_Click:
        case kDialEvent_BeforeKeystroke: {
            // Both event codes are used here for keys only, so a plain mouse click ends with
            // false.
            if (inEvent == nullptr || (inEvent->what != kKeyDown && inEvent->what != kAutoKey))
                return false;
            const uint64_t message = inEvent->message;
            // The low byte of the message holds the character; 0x7F is Delete and 0x08 is
            // Backspace.
            const uint8_t key = uint8_t(message & 0xFF);
            if ((key == 0x7F || key == 0x08) && inVariable.EqualToString(inSecondList, true)) {
                outFromSecond = true;
                outPosition = -2;
                return true;
            }
            return false;
        }
        case kDialEvent_DoubleClick:
            if (!inVariable.EqualToString(inFirstList, true))
                return false;
            outPosition = -1;
            return true;
        case kDialEvent_Drop: {
            if (!inVariable.EqualToString(inSecondList, true))
                return false;
            Dial8ZDragInfos infos;
            if (!Dial8ZGetDragInfos(fRecord, infos))
                return false;
            outPosition = infos.fDropPosition;
            // Only a drag from this dialog's own lists moves an item.
            if (infos.fSource != fRecord || fRecord == nullptr)
                return false;
            if (infos.fSourceName.EqualToString(inFirstList, true))
                return true;
            if (infos.fSourceName.EqualToString(inSecondList, true)) {
                outFromSecond = true;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void ADial8Z::aSetEnterable(const VString& inVariable, bool inEnterable)
{
    if (fRecord != nullptr)
        Dial8ZSetEnterable(fRecord, inVariable, inEnterable);
}

void ADial8Z::aSetHidden(const VString& inName, bool inByObjectName, bool inHidden)
{
    if (fRecord == nullptr)
        return;
    // The calls below take "visible", the parameter says "hidden", hence the negation.
    if (inByObjectName)
        Dial8ZShowHideObj(fRecord, inName, !inHidden);
    else
        Dial8ZShowHideVar(fRecord, inName, !inHidden);
}

bool wCPEqualString(const char* inText, const uint8_t* inPascal)
{
    // The second text is a Pascal string, with its length in the first byte: "abc" equals the
    // bytes 3, 'a', 'b', 'c'. Null and empty count as equal, and memcmp is not reached with a null
    // pointer.
    const size_t length = inText != nullptr ? std::strlen(inText) : 0;
    const size_t other = inPascal != nullptr ? inPascal[0] : 0;
    if (length == 0 || other == 0)
        return length == other;
    return length == other && std::memcmp(inText, inPascal + 1, length) == 0;
}

}   // namespace ovak
