// Outside SQL clients over HTTP: "/8zsqlauth/" authenticates a user for the
// SQL server and hands back a salt and a session ticket; "/8zsync/" lists
// the replicated tables and their stamps, gives a table's structure, sends
// the records of fields changed since a stamp, or integrates records sent
// in the request's body. Both run in a pooled web process and write their
// whole answer into the request's response.
// Thread rule: the do_ functions run in the web process serving the request.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "web/VWebMessage.h"

class VDBLanguageContext;

namespace ovak {

class IHTTPResponse;

// Answers 0 when it answered the request; 1 without context, response or
// user name header (the caller then answers 500).
int do_SQLAuthenticate(VDBLanguageContext* inContext);
// Answers 0 when there was a response (the outcome is in the answer); 1
// without context or response.
int do_SQLSync(VDBLanguageContext* inContext);

// Appends 16 random bytes of the kernel's source, each as an unsigned
// decimal number, without separators.
void GenerateHash(const VString& inUser, const VString& inPassword, VString& ioOut);
// Cuts the next name off ioText up to the separator (nothing is cut from a
// text that begins with "["); without the separator the whole text is
// appended to ioName and ioText is emptied. Answers 0.
int GetSQLName(VString& ioText, UniChar inSeparator, VString& ioName);
// Status 409 with the message as the answer, not cached.
void SQLSyncReplyWithError(IHTTPResponse* ioResponse, const VString& inMessage);

// The work of a synchronization (type 1) or SQL authentication (type 0)
// request, run in the web process it is sent to.
class VWebMessage_CallCooperativeAction : public VWebMessage {
public:
    enum { kSQLAuthentication = 0, kSynchronization = 1 };
    VWebMessage_CallCooperativeAction(IHTTPResponse* inResponse, int32_t inType)
        : VWebMessage(inResponse), fType(inType)
    {}

protected:
    void DoExecute() override;

private:
    int32_t fType;
};

}   // namespace ovak
