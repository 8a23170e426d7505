// The error display: the errors left on the calling task's error stack are
// written to the error log file (when the application names one), then
// shown through the installed presenter (the runtime error dialog, or the
// log of intercepted dialogs when headless), which answers an action. No
// display ever waits for a person when the presenter does not.
// Thread rule: any task; the log path and the ignored errors are guarded.
#pragma once

#include <functional>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {

// Dialog answers.
enum : int32_t {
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

// True when there was nothing to show; otherwise false after showing,
// logging or sending. The task's error stack is cleared.
bool DisplayErrorDialog(VDBLanguageContext* inContext);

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
