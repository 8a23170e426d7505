// The connect-to-server dialog ("AssistantOpenClient"): three pages chosen
// with its tab control, the recent servers (the database shortcuts of the
// folder of recent remote databases), the servers that answer discovery on
// the local network, and an address and a name typed by the user. It gives
// the chosen database name and address to its caller, switches the
// start-up mode between showing it at every start (3) and the normal mode
// (0), and deletes recent-server shortcuts with the delete keys.
// Thread rule: the task that shows the dialog.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VString.h"

namespace ovak {

class VPreferences;

class DBOpenClientInterface : public I8ZDialogDelegate {
public:
    // inPreferences: where the start-up mode is read and written (not
    // owned; null: the application's).
    DBOpenClientInterface(const char* inServiceText, VPreferences* inPreferences = nullptr);
    ~DBOpenClientInterface() override;

    // Runs the dialog (on the available servers at once when asked); true
    // with the chosen name and address when the user connected.
    static bool Show(bool inGoToAvailable, VString& outName, VString& outAddress, const char* inServiceText,
                     bool* outUpdateClientResources, VPreferences* inPreferences = nullptr);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    bool DoDialogShortcut(V8ZDialog* inDialog, const VKeyEvent& inEvent) override;
    void DoDialogValidated(V8ZDialog* inDialog) override;

    bool ReadSelection(V8ZDialog* inDialog);
    const VString& GetAddress() const { return fAddress; }
    const VString& GetName() const { return fName; }
    bool GetUpdateClientResources() const { return fUpdateClientResources; }
    void SetStartOnAvailableServers(bool inOn) { fStartOnAvailable = inOn; }

private:
    void OpenPage(V8ZDialog* inDialog, int32_t inPage);
    void ClosePage(V8ZDialog* inDialog, int32_t inPage);
    void ScrollSelection(V8ZDialog* inDialog, bool inUp);
    void xDoTimer(V8ZDialog* inDialog);
    int32_t GetStartupMode() const;
    void SetStartupMode(int32_t inMode);

    bool fDiscovering = false;
    const char* fServiceText;
    VPreferences* fPreferences;
    int32_t fCurrentPage = 0;
    uint32_t fLastQueryTime = 0;
    bool fRefreshPending = false;
    bool fUpdateClientResources = false;
    bool fStartOnAvailable = false;
    VString fAddress;
    VString fName;
    VString fTypedAddress;
    VString fTypedName;
};

}   // namespace ovak
