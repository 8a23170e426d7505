// The error display: the errors left on the calling task's error stack are
// written to the error log file (when the application names one), then
// shown through the installed presenter (the runtime error dialog, or the
// log of intercepted dialogs when headless), which answers an action. No
// display ever waits for a person when the presenter does not.
// Thread rule: any task; the log path and the ignored errors are guarded.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {

// Dialog answers.
enum : int32_t {
    kErrorAction_NotShown = -1,   // a shower that could not show here
    kErrorAction_None = 0,
    kErrorAction_Trace = 1,
    kErrorAction_Abort = 2,
    kErrorAction_Continue = 3,
    kErrorAction_Edit = 4,
    kErrorAction_Debug = 5
};

// Shows one error (its text and whether it is an error); installed by the
// application. Without one nothing is shown and the answer is abort.
using VErrorDialogPresenter = std::function<void(const VString& inText, bool inIsError)>;
void SetErrorDialogPresenter(VErrorDialogPresenter inPresenter);

// Shows the runtime error dialog of a description (BuildErrorDialogDescription)
// and the copied errors, oldest first, and answers the action the user
// chose; installed by the application where a person can answer (a
// display). Without one the errors go to the presenter and the answer is
// abort.
using VErrorDialogShower = std::function<int32_t(VDBLanguageContext* inContext, const VJSONObject& inDescription,
                                                 const std::vector<VRefPtr<VErrorBase>>& inErrors)>;
void SetErrorDialogShower(VErrorDialogShower inShower);
// Whether a dialog shower is installed: a failing statement then shows its
// error where it stands, so that Trace can stop at it and Continue go on.
bool HasErrorDialogShower();

// True when there was nothing to show; otherwise false after showing,
// logging or sending. The task's error stack is cleared. outAction (when
// given) receives what was done: trace, continue, edit or abort.
bool DisplayErrorDialog(VDBLanguageContext* inContext, int32_t* outAction = nullptr);

// The dialog description of the newest error (keys "errMess" ... "canAbort").
VJSONObject* BuildErrorDialogDescription(VDBLanguageContext* inContext);

// The error log: inName resolved (realpath) against inBaseFolder; an empty
// name switches logging off. False when the path cannot be resolved.
bool SetErrorLogFile(const VString& inName, const VString& inBaseFolder);
// Appends one entry to the log (when one is set).
void WriteErrorLogEntry(const VString& inError, const VString& inAction, const VString& inLocation, int32_t inLine);

// Errors the user asked not to see again (by error identifier).
void AddIgnoredError(const VString& inIdentifier);
bool IsIgnoredError(const VString& inIdentifier);

}   // namespace ovak
