// The SMTP client: one connection to a mail server (TLS at once on port
// 465, STARTTLS when the server offers it elsewhere), EHLO, authentication
// (PLAIN, LOGIN, CRAM-MD5, or the mode text the caller gives), and mail
// transactions over a connection kept between sends when asked. Every
// reply's code and text is kept for the caller. Authentication is never
// sent before TLS unless the caller accepts unsecured connections. The SMTP
// log records the exchange with credentials masked ("AUTH <mode> ****").
// Thread rule: a transporter belongs to the task that uses it; a log is
// shared and locks its file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VTCPEndPoint;
class VTCPSelectIOPool;

// A log of SMTP exchanges: one line per command or reply, in a file of a
// folder. Off until started.
class VSMTPLog : public VObject, public IRefCountable {
public:
    VSMTPLog() = default;
    // Starts writing into "8ZSMTPLog.txt" of the folder (created), at the level
    // given (1 or more). Returns false when the file cannot be opened.
    [[nodiscard]] bool Start(const std::string& inFolderPath, int32_t inLevel);
    // Starts writing into the file itself.
    [[nodiscard]] bool StartFile(const std::string& inFilePath, int32_t inLevel);
    void Stop();
    bool IsEnabled() const;
    int32_t GetLevel() const;
    std::string GetFilePath() const;
    // One line: time, connection and direction ("<" received, ">" sent).
    void Log(uint32_t inConnection, char inDirection, const std::string& inText);

private:
    mutable std::mutex fMutex;
    std::string fPath;
    int fFD = -1;
    int32_t fLevel = 0;
};

class VSMTPTransporter : public VObject, public IRefCountable {
public:
    VSMTPTransporter(const std::string& inHost, int32_t inPort, VTCPSelectIOPool* inPool);
    ~VSMTPTransporter() override;
    VSMTPTransporter(const VSMTPTransporter&) = delete;
    VSMTPTransporter& operator=(const VSMTPTransporter&) = delete;

    // A new transporter with the same settings and logs, not connected.
    VSMTPTransporter* Clone() const;

    const std::string& GetHost() const { return fHost; }
    int32_t GetPort() const { return fPort; }
    void SetConnectionTimeOut(int32_t inSeconds) { fConnectionTimeOut = inSeconds; }
    int32_t GetConnectionTimeOut() const { return fConnectionTimeOut; }
    void SetSendTimeOut(int32_t inSeconds) { fSendTimeOut = inSeconds; }
    int32_t GetSendTimeOut() const { return fSendTimeOut; }
    void SetKeepAlive(bool inKeep) { fKeepAlive = inKeep; }
    bool GetKeepAlive() const { return fKeepAlive; }
    void SetAcceptUnsecureConnection(bool inAccept) { fAcceptUnsecure = inAccept; }
    bool GetAcceptUnsecureConnection() const { return fAcceptUnsecure; }
    void SetUser(const std::string& inUser) { fUser = inUser; }
    const std::string& GetUser() const { return fUser; }
    void SetPassword(const std::string& inPassword) { fPassword = inPassword; }
    const std::string& GetPassword() const { return fPassword; }
    void SetAuthenticationMode(const std::string& inMode) { fAuthMode = inMode; }
    const std::string& GetAuthenticationMode() const { return fAuthMode; }
    void SetBodyCharset(const std::string& inSet) { fBodyCharset = inSet; }
    const std::string& GetBodyCharset() const { return fBodyCharset; }
    void SetHeaderCharset(const std::string& inSet) { fHeaderCharset = inSet; }
    const std::string& GetHeaderCharset() const { return fHeaderCharset; }
    // The transporter's own log file (empty: none); its exchanges go there
    // besides the shared log.
    void SetLogFilePath(const std::string& inPath);
    const std::string& GetLogFilePath() const { return fLogFilePath; }
    void SetProcessIDs(int32_t inTaskID, int32_t inProcessID)
    {
        fTaskID = inTaskID;
        fProcessID = inProcessID;
    }
    void SetSMTPLog(VSMTPLog* inLog) { fSharedLog = inLog; }

    bool IsConnected() const;
    // Connects, greets, goes to TLS and authenticates as the settings say.
    [[nodiscard]] bool Connect();
    // One mail transaction; connects first when needed.
    [[nodiscard]] bool Send(const std::string& inFrom, const std::vector<std::string>& inRecipients,
                            const std::string& inMessage);
    // Connects as a send would, then says QUIT.
    [[nodiscard]] bool CheckConnection();
    // QUIT (when connected) and close.
    void Disconnect();

    int32_t GetLastStatus() const { return fLastStatus; }
    const std::string& GetLastStatusText() const { return fLastStatusText; }
    void SetLastStatusText(const std::string& inText) { fLastStatusText = inText; }

    // Longest reply line accepted, and most lines in one reply.
    static constexpr size_t kMaxReplyLine = 2048;
    static constexpr int kMaxReplyLines = 256;

private:
    bool _Fail(int32_t inStatus, const std::string& inText);
    bool _Command(const std::string& inLine, const std::string& inLogged, int inExpectedClass, int32_t inTimeoutMs);
    bool _ReadReply(int32_t inTimeoutMs);
    bool _Hello();
    bool _Authenticate();
    void _Log(char inDirection, const std::string& inText);

    std::string fHost;
    int32_t fPort;
    VTCPSelectIOPool* fPool;
    std::unique_ptr<VTCPEndPoint> fEndPoint;
    int32_t fConnectionTimeOut = 30;
    int32_t fSendTimeOut = 100;
    bool fKeepAlive = true;
    bool fAcceptUnsecure = false;
    std::string fUser, fPassword, fAuthMode, fBodyCharset, fHeaderCharset;
    std::string fLogFilePath;
    VRefPtr<VSMTPLog> fOwnLog;
    VRefPtr<VSMTPLog> fSharedLog;
    int32_t fTaskID = 0;
    int32_t fProcessID = 0;
    uint32_t fConnectionNumber = 0;
    bool fTransactionOpen = false;
    std::vector<std::string> fExtensions;   // EHLO lines after the greeting line, upper case
    std::vector<std::string> fReplyLines;
    int32_t fLastStatus = 0;
    std::string fLastStatusText;
};

}   // namespace ovak
