// The login dialog of the SQL connection commands, the built-in form
// "ODBC Login": the user picks a data source of the user or of the system,
// or a server of the system (an "IP:" target from the remote database
// shortcuts, or an address typed), and types a user name and a password.
// Headless the dialog is intercepted (logged, never shown) and answers
// cancel.
// Thread rule: the process that runs the login command.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VString.h"

namespace ovak {
struct runtime8zLink;
}

class SQLConnectDelegate : public I8ZDialogDelegate {
public:
    enum ESourceKind : int32_t { kTCPIP = 1, kUserDSN = 2, kSystemDSN = 3 };

    // 0 when the user validated (the outputs set: a data source name, or
    // "IP:" and an address), 100 when the dialog was cancelled or could not
    // be shown (the outputs untouched).
    static int32_t Show(ovak::runtime8zLink* inLink, ovak::VString& outDataSource, ovak::VString& outUser,
                        ovak::VString& outPassword, bool inOfferTCPIP);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inActionName) override;

    // The data source names the driver manager lists in one direction (31
    // user, 32 system): sorted, each once, cut to 31 characters. 0 when the
    // list ended normally, else the driver manager's answer.
    static int16_t ListDataSources(uint16_t inFirstDirection, std::vector<ovak::VString>& outNames);
    // The targets of the remote database shortcuts (name to address; a
    // name seen again keeps its first address); false without the folder.
    static bool ReadShortcutTargets(std::map<std::string, ovak::VString>& outTargets);

    int32_t fSourceKind = kUserDSN;
    ovak::VString fDataSource;
    ovak::VString fUser;
    ovak::VString fPassword;
    std::map<std::string, ovak::VString> fTargets;

private:
    void FillDataSourceList(V8ZDialog* inDialog, const ovak::VString& inArray, uint16_t inDirection);
    void FillTargets(V8ZDialog* inDialog, bool inNetworkSearch);
};
