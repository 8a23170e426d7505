// The dialog that asks how a served database stops (see
// VShutdownDialogDelegate.h).
#include "clientserver/VShutdownDialogDelegate.h"

#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VValueBag.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

constexpr int32_t kDefaultMinutes = 10;

StPackedDictionaryKey sd_Key(const char* inName) { return StPackedDictionaryKey(inName); }

}   // namespace

VShutdownDialogDelegate::VShutdownDialogDelegate(VDatabaseStartupParameters* inParameters, ValidatedReceiver inReceiver)
    : fParameters(inParameters), fReceiver(std::move(inReceiver))
{}

VShutdownDialogDelegate::~VShutdownDialogDelegate() = default;

V8ZDialog* VShutdownDialogDelegate::Create(VDatabaseStartupParameters* inParameters, int32_t inMinutes,
                                           EShutdownMode inMode, const VString* inMessage, ValidatedReceiver inReceiver)
{
    if (gDatabase_dial8z == nullptr)
        return nullptr;
    // Until the dialog exists the delegate belongs to this method, which deletes it if the
    // creation fails. Afterwards DoDialogDestroyed does.
    auto* delegate = new VShutdownDialogDelegate(inParameters, std::move(inReceiver));
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("ServerQuit"), delegate, nullptr);
    if (dialog == nullptr) {
        delete delegate;
        return nullptr;
    }
    // Only a negative value takes the default: -1 shows 10, while 0 stays 0.
    dialog->SetLong(VString("vTime"), inMinutes < 0 ? kDefaultMinutes : inMinutes);
    if (inMessage != nullptr && !inMessage->IsEmpty())
        dialog->SetString(VString("vMessage"), *inMessage, false);
    // Any mode other than the two named here selects the delay.
    const char* radio = inMode == eShutdown_Now              ? "rDisconnectNow"
                        : inMode == eShutdown_WaitForClients ? "rWaitForDisc"
                                                             : "rDisconnect";
    dialog->SetLong(VString(radio), 1);
    return dialog;
}

// Turns the radio buttons into the result bag, the first match winning: the two ways of waiting,
// then no delay, then the delay. With "rDisconnect" on, 5 minutes give a timeout of 300 seconds,
// and 0 gives 1, as for an immediate stop.
void VShutdownDialogDelegate::DoDialogValidated(V8ZDialog* inDialog)
{
    auto result = AdoptRef(new VValueBag());
    VString message;
    (void)inDialog->GetString(VString("vMessage"), message);
    if (inDialog->GetLong(VString("rWaitForDisc")) != 0) {
        (void)result->SetString(sd_Key("message"), message);
    } else if (inDialog->GetLong(VString("rWaitForDisc1")) != 0) {
        (void)result->SetString(sd_Key("message"), message);
        (void)result->SetString(sd_Key("option"), VString("rWaitForDisc1"));
    } else if (inDialog->GetLong(VString("rDisconnect")) == 0) {
        // At once: one second, no message.
        (void)result->SetLong(sd_Key("timeout"), 1);
    } else {
        const int32_t minutes = inDialog->GetLong(VString("vTime"));
        (void)result->SetLong(sd_Key("timeout"), minutes == 0 ? 1 : minutes * 60);
        (void)result->SetString(sd_Key("message"), message);
    }
    // The delegate keeps the bag for GetResult. A receiver that needs it for longer takes its own
    // reference, as the modal form does.
    fResult = result;
    if (fReceiver)
        fReceiver(fResult.Get(), fParameters.Get());
}

// The delegate must have been allocated with new, and nothing may use it after this call.
void VShutdownDialogDelegate::DoDialogDestroyed(V8ZDialog*) { delete this; }

VValueBag* VShutdownDialogDelegate::ShowModalShutdownDialogAndRetainParameters(int32_t inMinutes, EShutdownMode inMode,
                                                                               const VString* inMessage)
{
    VRefPtr<VValueBag> answer;
    V8ZDialog* dialog =
        Create(nullptr, inMinutes, inMode, inMessage,
               [&answer](VValueBag* inResult, VDatabaseStartupParameters*) { answer = VRefPtr<VValueBag>(inResult); });
    if (dialog == nullptr)
        return nullptr;
    bool validated = false;
    if (dialog->Show(V8ZDialog::kWindow_Modal, 0)) {
        dialog->RunEventLoop();
        validated = dialog->IsValidated();
    }
    V8ZDialog::CloseAndRelease(dialog, false);
    // Forget hands the reference to the caller, who must adopt or release it. The answer has its
    // own reference, so it does not depend on the delegate's life.
    return validated ? answer.Forget() : nullptr;
}

VError clientserver_RestartServerInMode(V8ZDatabase_application* inApp, int32_t inMode)
{
    if (inApp == nullptr || !inApp->IsRemote())
        return VE_OK;
    // Any value other than 2 counts as interpreted and is sent as 1.
    const bool compiled = inMode == 2;
    VString message = gs(compiled ? "RestartServerCompiled" : "RestartServerInterpreted",
                         compiled ? "Restarting in compiled mode" : "Restarting in interpreted mode");
    // The dialog opens on the immediate stop. Validated with only that button on, it yields a
    // timeout of 1 and no message; the text prepared above travels only if the user picks a delay
    // or a wait.
    VRefPtr<VValueBag> answer =
        AdoptRef(VShutdownDialogDelegate::ShowModalShutdownDialogAndRetainParameters(0, eShutdown_Now, &message));
    // No answer means cancelled or not shown; in both cases no request is sent.
    if (!answer)
        return VE_OK;
    (void)answer->SetLong(sd_Key("structure_opening_mode"), compiled ? 2 : 1);
    return inApp->SendRestartServerRequest(answer.Get(), false);
}

}   // namespace ovak
