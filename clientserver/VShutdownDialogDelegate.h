// The dialog that asks how a served database stops ("ServerQuit"): after a
// delay in minutes with a message to the users, once the users have left
// (with the message), or at once. Validating it builds the result bag:
// "timeout" (seconds; absent: wait for the users), "message" and, for the
// second way of waiting, "option"; the receiver hands the bag and the
// start-up parameters of the next opening on. A remote client asks it
// before it asks its server to restart in another mode.
// Thread rule: the process that shows the dialog.
#pragma once

#include <cstdint>
#include <functional>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase_application;
class VDatabaseStartupParameters;
class VValueBag;

// How the dialog proposes to stop.
enum EShutdownMode : int32_t {
    eShutdown_AfterDelay = 0,
    eShutdown_WaitForClients = 1,
    eShutdown_Now = 2,
};

class VShutdownDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    using ValidatedReceiver = std::function<void(VValueBag* inResult, VDatabaseStartupParameters* inParameters)>;

    // Opens the dialog (null when it cannot be made) with the minutes of the
    // delay (10 when negative), the message (when not empty) and the radio
    // button of the mode on. The delegate belongs to the dialog.
    static V8ZDialog* Create(VDatabaseStartupParameters* inParameters, int32_t inMinutes, EShutdownMode inMode,
                             const VString* inMessage, ValidatedReceiver inReceiver = {});
    // Runs the dialog modally (no start-up parameters); its result bag,
    // retained, or null when it was cancelled or could not be shown.
    static VValueBag* ShowModalShutdownDialogAndRetainParameters(int32_t inMinutes, EShutdownMode inMode,
                                                                 const VString* inMessage);

    VValueBag* GetResult() const { return fResult.Get(); }

    void DoDialogValidated(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog*, VFormObject*, const VString&) override {}
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

private:
    VShutdownDialogDelegate(VDatabaseStartupParameters* inParameters, ValidatedReceiver inReceiver);
    ~VShutdownDialogDelegate() override;

    VRefPtr<VDatabaseStartupParameters> fParameters;
    VRefPtr<VValueBag> fResult;
    ValidatedReceiver fReceiver;
};

// A remote client's restart of its server in another mode (1 interpreted,
// 2 compiled): the dialog asks how, and its answer, with the mode as the
// start-up key "structure_opening_mode", goes to the server in a restart
// request. VE_OK when cancelled; the request's error otherwise.
[[nodiscard]] VError clientserver_RestartServerInMode(V8ZDatabase_application* inApp, int32_t inMode);

}   // namespace ovak
