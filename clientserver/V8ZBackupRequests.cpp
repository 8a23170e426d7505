// The backup requests over the client/server connection.
#include "clientserver/detail/V8ZBackupRequests.h"

#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "maintenance/VBackupServerRequests.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VStream.h"
#include "security/VSecurityManager.h"

namespace ovak {

namespace {

// The application when it can send (connected, no network failure).
V8ZDatabase_application* br_Application()
{
    // Taken once into a local, so the tests below and the caller's request work on the same
    // application.
    V8ZDatabase_application* app = gDatabase_application;
    // V8ZClientConnector sets the shared connection and clears the network error flag when it
    // connects, and takes the connection away first thing in Disconnect. From then on this gives
    // null, and each request method returns false with its outputs untouched.
    if (app == nullptr || app->HasNetworkFatalError() || app->GetSharedConnection() == nullptr)
        return nullptr;
    return app;
}

// Every answer is read whole before anything is kept.
class VBackupServerRequests : public IBackupServerRequests {
public:
    // True means only that the server answered; how the launch went is in outError, which may then
    // still hold an error code.
    bool LaunchBackup(int16_t& outError) override
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        St8ZRequest request(app, kBackupRequest_LaunchBackup);
        if (request->Send() != VE_OK)
            return false;
        // GetWord returns the value and no status, so a reply that is too short shows only in the
        // stream's last error. The value waits in a local until that is checked.
        const int16_t error = request->GetInputStream()->GetWord();
        if (request->GetInputStream()->GetLastError() != VE_OK)
            return false;
        outError = error;
        return true;
    }
    bool GetSettings(int32_t inKind, bool inAsText, VString& outText, VBackupPrefValues& outValues) override
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        // The body is two bytes, the text flag and then the kind. Only the low byte of inKind
        // travels, so kinds must stay within 0 to 255: 257 would arrive as 1.
        St8ZRequest request(app, kBackupRequest_GetSettings);
        (void)request->GetOutputStream()->PutByte(inAsText ? 1 : 0);
        (void)request->GetOutputStream()->PutByte(uint8_t(inKind));
        if (request->Send() != VE_OK)
            return false;
        VStream* in = request->GetInputStream();
        // The reply has the form asked for, so a call fills either outText or outValues and leaves
        // the other as it was.
        if (inAsText) {
            VString text;
            if (text.ReadFromStream(in) != VE_OK)
                return false;
            outText = text;
            return true;
        }
        // Reading into a copy keeps the caller's values whole when FromStream fails halfway. The
        // copy starts from those values, so a field that FromStream does not set keeps what the
        // caller had.
        VBackupPrefValues values = outValues;
        if (values.FromStream(*in) != VE_OK)
            return false;
        outValues = values;
        return true;
    }
    bool PutSettings(int32_t inKind, const VString* inText, const VBackupPrefValues& inValues,
                     uint64_t& outError) override
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        St8ZRequest request(app, kBackupRequest_PutSettings);
        VStream* out = request->GetOutputStream();
        (void)out->PutByte(inText != nullptr ? 1 : 0);
        (void)out->PutByte(uint8_t(inKind));
        // A non-null inText chooses the text form. For kind 2 the body is then 1, 2, the word 10
        // and the text; with null it is 0, 2 and the values, with no kind word before them.
        if (inText != nullptr) {
            (void)out->PutWord(10);   // the value's kind: a text
            (void)inText->WriteToStream(out);
        } else {
            (void)inValues.ToStream(*out);
        }
        // The results of the puts above are dropped, so the stream is asked here, before Send: a
        // body that could not be written is not sent.
        if (out->GetLastError() != VE_OK || request->Send() != VE_OK)
            return false;
        const int64_t error = request->GetInputStream()->GetLong8();
        if (request->GetInputStream()->GetLastError() != VE_OK)
            return false;
        // The cast keeps all 64 bits, so an error code with its top bit set, read as a negative
        // number, comes back unchanged.
        outError = uint64_t(error);
        return true;
    }
    bool GetLastRestoreTime(VTime& outTime) override
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        St8ZRequest request(app, kBackupRequest_LastRestore);
        if (request->Send() != VE_OK)
            return false;
        const int64_t stamp = request->GetInputStream()->GetLong8();
        if (request->GetInputStream()->GetLastError() != VE_OK)
            return false;
        outTime = VTime(stamp);
        return true;
    }
    bool GetJournalPath(VString& outPath) override { return ReadText(kBackupRequest_JournalPath, outPath); }
    bool GetHistory(VString& outText) override { return ReadText(kBackupRequest_History, outText); }
    bool DeleteSettings(int32_t inKind) override
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        St8ZRequest request(app, kBackupRequest_DeleteSettings);
        (void)request->GetOutputStream()->PutByte(uint8_t(inKind));
        // No reply body is read; the status of Send is the whole answer.
        return request->Send() == VE_OK;
    }
    bool GetSettingsUsed(int32_t& outKind) override
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        St8ZRequest request(app, kBackupRequest_SettingsUsed);
        if (request->Send() != VE_OK)
            return false;
        // The kind comes back as a four-byte long, although the requests that take a kind send it
        // as a single byte.
        const int32_t kind = request->GetInputStream()->GetLong();
        if (request->GetInputStream()->GetLastError() != VE_OK)
            return false;
        outKind = kind;
        return true;
    }

private:
    // Shared by the requests that have an empty body and one string as their reply.
    static bool ReadText(int16_t inKind, VString& outText)
    {
        V8ZDatabase_application* app = br_Application();
        if (app == nullptr)
            return false;
        St8ZRequest request(app, inKind);
        if (request->Send() != VE_OK)
            return false;
        VString text;
        if (text.ReadFromStream(request->GetInputStream()) != VE_OK)
            return false;
        outText = text;
        return true;
    }
};

// Whether the session's logged-in user is the Designer or the
// Administrator, the only users who may change the server's backup
// settings (where its archives go and what they hold).
bool MayChangeSettings(V8ZServerSession& ioSession)
{
    // AdoptRef takes over the reference that the Retain call hands out, so it is released on every
    // return below.
    VRefPtr<VSecurityManager> manager = AdoptRef(ioSession.fServer->RetainSecurityManagerForRequests());
    // Without a security manager or a logged-in user the answer is no.
    if (!manager || !ioSession.fUser)
        return false;
    VString name;
    ioSession.fUser->Get8ZLoginUserName(name, false);
    // An empty name is not looked up: it becomes 0, which matches neither user accepted below.
    const int32_t user = name.IsEmpty() ? 0 : manager->FindUserByName(name);
    // 1 and 2 are the numbers of the two users named above; a user found as 3 is refused.
    return user == 1 || user == 2;
}

// The server answers for the files of the database it serves.
template <int16_t Kind>
int16_t Serve(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    // Kind is fixed at compile time, so only the handlers of these two kinds look at the user. The
    // test comes before inBody is read, so a refused request changes no settings.
    if ((Kind == kBackupRequest_PutSettings || Kind == kBackupRequest_DeleteSettings) && !MayChangeSettings(ioSession))
        return server_Fail(outReply, Make8ZLanguageError(-9937), "The user may not change the backup settings.");
    const V8ZServedDatabase& served = ioSession.fServer->GetDatabase();
    // Both paths come from the database being served, not from the request. When the request
    // cannot be served, the session is closed.
    if (!xBackupServeRequest(Kind, served.fStructurePath, served.fDataPath, inBody, outReply))
        return kCloseSession;
    return kReplyStatus_OK;
}

}   // namespace

void clientserver_InstallBackupRequests(bool inInstall)
{
    // Static because the backup code keeps the pointer after this call returns.
    static VBackupServerRequests sRequests;
    // Null removes the requests again, as Disconnect does; installing twice just sets the same
    // pointer.
    xBackupSetServerRequests(inInstall ? &sRequests : nullptr);
}

void server_RegisterBackupRequestHandlers()
{
    // The kind must be the same in both places of a line, since the template's copy decides the
    // rights check and what is served. PutSettings registered with the GetSettings handler would
    // skip the check.
    V8ZServer::RegisterRequestHandler(kBackupRequest_LaunchBackup, &Serve<kBackupRequest_LaunchBackup>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_GetSettings, &Serve<kBackupRequest_GetSettings>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_PutSettings, &Serve<kBackupRequest_PutSettings>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_LastRestore, &Serve<kBackupRequest_LastRestore>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_JournalPath, &Serve<kBackupRequest_JournalPath>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_History, &Serve<kBackupRequest_History>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_DeleteSettings, &Serve<kBackupRequest_DeleteSettings>);
    V8ZServer::RegisterRequestHandler(kBackupRequest_SettingsUsed, &Serve<kBackupRequest_SettingsUsed>);
}

}   // namespace ovak
