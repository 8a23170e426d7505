// The wizard's dialogs over the internal dialog records: ADial8Z gives a
// dialog made from a built-in form a life cycle with hooks (before and
// after opening, when it ends), runs its modal loop while handing each
// named user action to the dialog's cycle, and offers the helpers of the
// two-list dialogs (moving items by double click, drag and drop and the
// delete key), enterability and hiding objects. wCPEqualString compares
// an object name with a length-prefixed one.
// Thread rule: a dialog object belongs to the process that shows it.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

class Dial8ZRec;

namespace ovak {

struct Event8ZRecord;

// The form events the wizard's dialogs react to.
enum : int32_t {
    kDialEvent_Click = 4,
    kDialEvent_DoubleClick = 13,
    kDialEvent_Drop = 16,
    kDialEvent_BeforeKeystroke = 17,
    kDialEvent_DataChange = 20,
};

class ADial8Z : public VObject {
public:
    // The record is made at once from the form's name (none when no
    // built-in component holds that form: the dialog then does nothing).
    ADial8Z(const char* inFormName, int16_t inWindowKind);
    ~ADial8Z() override;
    ADial8Z(const ADial8Z&) = delete;
    ADial8Z& operator=(const ADial8Z&) = delete;

    // Opens the dialog modally at the rectangle _aGetInitialSizePos gives.
    bool aInitModal(const char* inFormName);
    bool aInit(const char* inFormName, const VRect& inRect, int16_t inMode, int16_t inWindowKind, bool inFlag);
    // Runs until the dialog is done: the last cycle's result, 0 when it was
    // cancelled or the process is ending.
    int32_t aRun();

    // Called for the form events while the modal loop runs; the base skips
    // the cycle of a keystroke.
    virtual bool _aCycleHandler(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode, bool inFlag);

    // For a dialog with a source list and a destination list: whether the
    // event moves an item, with the position (-1 the end after a double
    // click, -2 a removal by the delete key, else the drop row) and whether
    // the item comes from the second list.
    bool xDblListSelection(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode,
                           const VString& inFirstList, const VString& inSecondList, int32_t& outPosition,
                           bool& outFromSecond);
    void aSetEnterable(const VString& inVariable, bool inEnterable);
    void aSetHidden(const VString& inName, bool inByObjectName, bool inHidden);

    Dial8ZRec* GetRecord() const { return fRecord; }
    bool IsOpen() const { return fOpen; }
    int16_t GetWindowKind() const { return fWindowKind; }
    // The variable that caused the current cycle (empty outside aRun).
    const VString& GetCycleVariable() const { return fCycleVariable; }

protected:
    virtual void _aInitBefore() {}
    virtual void _aInitAfter() {}
    virtual void _aDeinit(bool /*inCancelled*/) {}
    virtual int32_t _aCycle(int32_t /*inPage*/, const VString& /*inVariable*/, bool /*inCancelled*/, bool& /*ioDone*/)
    {
        return 0;
    }
    virtual VRect _aGetInitialSizePos() const { return VRect{}; }

    Dial8ZRec* fRecord = nullptr;
    int16_t fWindowKind;
    const char* fFormName;
    bool fSkip = false;
    bool fOpen = false;
    VString fCycleVariable;
};

// True when both are empty, or when the characters are the same bytes and
// both end at the same place; inPascal is a length-prefixed string.
bool wCPEqualString(const char* inText, const uint8_t* inPascal);

}   // namespace ovak
