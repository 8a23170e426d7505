// The property command and its manager as both form editors see them: one
// command carries one property (its number, name, value, choice list,
// enabled flag, handler status, the control that edits it and the
// control's JSON that the property list shows in the row's cell) between
// the selected objects and the property list. The binary editor's commands
// are VLayoutCommandImpl (vlayout_command_ovak.h), the project editor's
// VJSONLayoutCommand.
// Thread rule: commands and managers belong to the task of the editor (or
// of the language process) that made them.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VArrayValue;
class VJSONObject;
class VValueSingle;

// The property number that identifies a property in both editors; the
// form events are 355 + the event number.
using ObjectProperty = int32_t;
inline constexpr ObjectProperty OP_Last = 633;
inline constexpr ObjectProperty OP_FirstFormEvent = 355;
inline constexpr ObjectProperty OP_LastFormEvent = 415;

// Whether a property row applies to the selection.
enum PropertyHandlerStatus : int32_t {
    PropNeverHandled = 0,      // the row is hidden
    PropCanBeHandled = 1,      // the row shows
    PropCouldBeHandled = -1,   // undecided
};

// The colour markers of colour properties.
inline constexpr uint32_t kPropColor_Automatic = 0xFF000001;
inline constexpr uint32_t kPropColor_None = 0xFF000002;
inline constexpr uint32_t kPropColor_Other = 0xFF000003;

class VLayoutCommand : public VObject {
public:
    // Passed by the callers that change a command; the commands accept it.
    enum RedrawMode : int32_t { kRedrawNone = 0, kRedraw = 1 };

    ~VLayoutCommand() override = default;

    virtual int32_t GetCommand() const = 0;
    virtual void SetCommand(int32_t inCommand) = 0;
    virtual int32_t GetValue(VValueSingle& outValue) const = 0;
    virtual const VValueSingle* GetValue() const = 0;
    virtual int32_t GetValueKind() const = 0;
    virtual void SetValue(VValueSingle* inValue, unsigned char inAdopt, RedrawMode inMode) = 0;
    virtual void SetValueFromChoiceList(int32_t inIndex, RedrawMode inMode) = 0;
    virtual int32_t FindValueInChoiceList(const VValueSingle* inValue) const = 0;
    virtual void SetLong(int32_t inValue, RedrawMode inMode) = 0;
    virtual void SetString(const VString& inValue, RedrawMode inMode) = 0;
    virtual int32_t GetLong() const = 0;
    virtual void GetString(VString& outValue) const = 0;
    virtual VArrayValue* GetChoiceList() const = 0;
    virtual void SetChoiceList(VArrayValue* inList, unsigned char inShared) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(unsigned char inEnabled, RedrawMode inMode) = 0;
    virtual void SetName(const VString& inName, RedrawMode inMode) = 0;
    virtual void GetName(VString& outName) const = 0;
    virtual void SetNull(RedrawMode inMode) = 0;
    virtual bool IsNull() const = 0;
    virtual void SynchronizeChoiceList() = 0;
    virtual void SetChoiceListCurrent(int32_t inIndex) = 0;
    virtual int32_t GetChoiceListCurrent() const = 0;
    virtual void GetControlInfo(uint32_t& outKind, int32_t& outID) const = 0;
    virtual void SetHandlerStatus(int32_t inStatus) = 0;
    virtual int32_t GetHandlerStatus() const = 0;
    // Gives the command its control object (retained; null detaches).
    virtual void Attach_JSONObject(VJSONObject* inObject) = 0;
};

class VLayoutCommandMgr : public VObject {
public:
    ~VLayoutCommandMgr() override = default;

    // Null for a number with no command.
    virtual VLayoutCommand* FindCommand(int32_t inID) const = 0;
    virtual bool FindCommand(int32_t inID, VLayoutCommand** outCommand) const = 0;
    // Commands come from the property-list description only: the managers
    // answer null.
    virtual VLayoutCommand* AddCommand(int32_t inID, const VString& inName, uint32_t inControlKind,
                                       int32_t inControlID) = 0;
    // The commands in the order they were read (0-based), fillers left out.
    virtual int32_t GetCommandCount() const = 0;
    virtual VLayoutCommand* GetNthCommand(int32_t inIndex) = 0;
};

// What a row's control (its JSON object in a property-list description)
// says of the value it edits, for both editors' commands: the kind of JSON
// value by its "valueType" (1 Boolean, and a whole number that has a
// "behavior"; 4 whole number or colour; 6 real; 10 text or line dash; 0
// event; -1 none or another), and its "subcommand" number (0 when none).
int16_t layoutcommand_ControlValueKind(const VJSONObject* inControl);
int32_t layoutcommand_SubCommandID(const VJSONObject* inControl);

}   // namespace ovak
