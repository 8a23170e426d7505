// The compiler window and the compiler message window: delegates of two
// built-in dialogs ("Compiler" and "CompilerMessages"), made with each
// compiler. The compiler window starts a compile, a syntax check or the
// typing methods on the compile task, follows its progress on a timer
// (the running button's title, the counts, the thermometer, the result),
// shows the error list, and makes a double-clicked error the current one.
// The message window only leads to the compiler window.
// Thread rule: the dialogs run on the design process; the task's fields
// are read for display only.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"

class ACompiler;
class ACompilerError;

class ACompilerWindow : public ovak::VObject, public I8ZDialogDelegate {
public:
    explicit ACompilerWindow(ACompiler* inCompiler) : fCompiler(inCompiler) {}
    ~ACompilerWindow() override = default;

    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inName) override;
    void DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject* inObject, ovak::VMouseEvent& inEvent) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const ovak::V8ZCommand* inCommand) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogActivated(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;

    // A double click on an error of the list: one without a method tells
    // the user so (alert 190/60), another becomes the current error.
    void OpenError(ACompilerError* inError);
    // The thermometer for a progress (0 to 200).
    static int32_t Thermometer(int32_t inCurrent, int32_t inTotal);
    // 0 idle, 1 a compile runs.
    int32_t GetState() const { return fState; }

private:
    void _ResetStatus(V8ZDialog* inDialog);
    void _SetErrors(V8ZDialog* inDialog);

    ACompiler* fCompiler;   // the owner
    int32_t fState = 0;
    int32_t fLastStamp = 0;
};

class ACompilerMsgWindow : public ovak::VObject, public I8ZDialogDelegate {
public:
    explicit ACompilerMsgWindow(ACompiler* inCompiler) : fCompiler(inCompiler) {}
    ~ACompilerMsgWindow() override = default;

    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inName) override;

private:
    ACompiler* fCompiler;   // the owner
};

namespace ovak {
struct V8ZCommand;
}   // namespace ovak

// The design environment's road to the compiler window: the window of the
// compiler on the built-in dialog "Compiler", made and handed to the
// compiler when it has none, shown (brought back when hidden); null when
// no dialog could be made or shown. The compiler holds the dialog while it
// is open.
V8ZDialog* compiler_ShowCompilerWindow(ACompiler* inCompiler);
// The message window on the built-in dialog "CompilerMessages", in the same
// way: it tells of errors while the compiler window is closed.
V8ZDialog* compiler_ShowMessageWindow(ACompiler* inCompiler);
// The design process's commands that open the host database's compiler
// windows: "CPWD" (the compilation window) and "COMP" with argument 1, the
// first argument 1 from the message window's button (the compiler window)
// and 0 when errors arrive (the message window, once for a compile, unless
// one of the two is open); true when the command was one of them.
bool compiler_ProcessCommand(const ovak::V8ZCommand& inCommand);
