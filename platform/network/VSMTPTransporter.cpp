// The SMTP client and its log (see VSMTPTransporter.h). Replies are read
// line by line with a length limit; a reply without a three-digit code, or
// with a line over the limit, ends the exchange with a status text and the
// connection closed, since the rest of the stream can no longer be trusted.
#include "platform/network/VSMTPTransporter.h"

#include <fcntl.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/core/VBase64Coder.h"
#include "platform/network/VHTTPHeader.h"
#include "platform/network/VTCPEndPoint.h"

namespace ovak {

namespace {

std::atomic<uint32_t> sConnectionNumbers{0};

std::string smtp_Base64(const std::string& inBytes)
{
    VMemoryBuffer<> out;
    if (!Base64Coder::Encode(inBytes.data(), VSize(inBytes.size()), out))
        return std::string();
    return std::string(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize());
}

bool smtp_Unbase64(const std::string& inText, std::string& outBytes)
{
    VMemoryBuffer<> out;
    if (!Base64Coder::Decode(inText.data(), VSize(inText.size()), out))
        return false;
    outBytes.assign(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize());
    return true;
}

std::string smtp_Upper(std::string inText)
{
    for (char& c : inText)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return inText;
}

std::string smtp_Hex(const unsigned char* inBytes, size_t inCount)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < inCount; ++i) {
        out.push_back(kDigits[inBytes[i] >> 4]);
        out.push_back(kDigits[inBytes[i] & 15]);
    }
    return out;
}

// The name this end gives in EHLO: the machine's name when it is a plain
// domain name, else an address literal.
std::string smtp_LocalName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "[127.0.0.1]";
    for (const char* p = name; *p != '\0'; ++p) {
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '-' && *p != '.')
            return "[127.0.0.1]";
    }
    return name;
}

}   // namespace

// ---------------------------------------------------------------- the log

bool VSMTPLog::Start(const std::string& inFolderPath, int32_t inLevel)
{
    std::error_code ec;
    std::filesystem::create_directories(inFolderPath, ec);
    std::string path = inFolderPath;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return StartFile(path + "8ZSMTPLog.txt", inLevel);
}

bool VSMTPLog::StartFile(const std::string& inFilePath, int32_t inLevel)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fFD >= 0)
        ::close(fFD);
    // The log may hold addresses and mail headers: readable by its owner only.
    fFD = ::open(inFilePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    fPath = fFD >= 0 ? inFilePath : std::string();
    fLevel = fFD >= 0 ? (inLevel < 1 ? 1 : inLevel) : 0;
    return fFD >= 0;
}

void VSMTPLog::Stop()
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fFD >= 0)
        ::close(fFD);
    fFD = -1;
    fLevel = 0;
}

bool VSMTPLog::IsEnabled() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fFD >= 0;
}

int32_t VSMTPLog::GetLevel() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fLevel;
}

std::string VSMTPLog::GetFilePath() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fPath;
}

void VSMTPLog::Log(uint32_t inConnection, char inDirection, const std::string& inText)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fFD < 0)
        return;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    (void)::gmtime_r(&now, &utc);
    (void)std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = std::string(stamp) + " [" + std::to_string(inConnection) + "] " + inDirection + " ";
    // One exchange is one line: control bytes cannot forge further lines.
    for (char c : inText)
        line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    line.push_back('\n');
    (void)!::write(fFD, line.data(), line.size());   // a log that cannot be written loses the line only
}

// ---------------------------------------------------------------- the transporter

VSMTPTransporter::VSMTPTransporter(const std::string& inHost, int32_t inPort, VTCPSelectIOPool* inPool)
    : fHost(inHost), fPort(inPort), fPool(inPool)
{}

VSMTPTransporter::~VSMTPTransporter() = default;

VSMTPTransporter* VSMTPTransporter::Clone() const
{
    auto* copy = new VSMTPTransporter(fHost, fPort, fPool);
    copy->fConnectionTimeOut = fConnectionTimeOut;
    copy->fSendTimeOut = fSendTimeOut;
    copy->fKeepAlive = fKeepAlive;
    copy->fAcceptUnsecure = fAcceptUnsecure;
    copy->fUser = fUser;
    copy->fPassword = fPassword;
    copy->fAuthMode = fAuthMode;
    copy->fBodyCharset = fBodyCharset;
    copy->fHeaderCharset = fHeaderCharset;
    copy->fLogFilePath = fLogFilePath;
    copy->fOwnLog = fOwnLog;
    copy->fSharedLog = fSharedLog;
    copy->fTaskID = fTaskID;
    copy->fProcessID = fProcessID;
    copy->fLastStatus = fLastStatus;
    copy->fLastStatusText = fLastStatusText;
    return copy;
}

void VSMTPTransporter::SetLogFilePath(const std::string& inPath)
{
    fLogFilePath = inPath;
    fOwnLog = nullptr;
    if (inPath.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(inPath).parent_path(), ec);
    VRefPtr<VSMTPLog> log = AdoptRef(new VSMTPLog);
    if (log->StartFile(inPath, 1))
        fOwnLog = log;
}

void VSMTPTransporter::_Log(char inDirection, const std::string& inText)
{
    if (fOwnLog != nullptr)
        fOwnLog->Log(fConnectionNumber, inDirection, inText);
    if (fSharedLog != nullptr)
        fSharedLog->Log(fConnectionNumber, inDirection, inText);
}

bool VSMTPTransporter::IsConnected() const { return fEndPoint != nullptr && fEndPoint->IsConnected(); }

bool VSMTPTransporter::_Fail(int32_t inStatus, const std::string& inText)
{
    fLastStatus = inStatus;
    fLastStatusText = inText;
    if (fEndPoint != nullptr)
        fEndPoint->Close();
    fTransactionOpen = false;
    return false;
}

bool VSMTPTransporter::_ReadReply(int32_t inTimeoutMs)
{
    fReplyLines.clear();
    for (int n = 0; n < kMaxReplyLines; ++n) {
        std::string line;
        const VTCPEndPoint::EResult r = fEndPoint->ReadLine(line, kMaxReplyLine, inTimeoutMs);
        if (r == VTCPEndPoint::EResult::kTooLong)
            return _Fail(0,
                         "The SMTP server sent a reply line longer than " + std::to_string(kMaxReplyLine) + " bytes");
        if (r == VTCPEndPoint::EResult::kTimeOut)
            return _Fail(0, "The SMTP server did not answer in time");
        if (r != VTCPEndPoint::EResult::kOK)
            return _Fail(0, "The SMTP server closed the connection");
        _Log('<', line);
        const bool coded = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                           std::isdigit(static_cast<unsigned char>(line[1])) &&
                           std::isdigit(static_cast<unsigned char>(line[2])) &&
                           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
        if (!coded)
            return _Fail(0, "The SMTP server sent a reply without a status code");
        const int32_t code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        if (!fReplyLines.empty() && code != fLastStatus)
            return _Fail(0, "The SMTP server sent a reply whose lines differ in their code");
        fLastStatus = code;
        fReplyLines.push_back(line.size() > 4 ? line.substr(4) : std::string());
        if (line.size() == 3 || line[3] == ' ') {
            fLastStatusText = line;
            return true;
        }
    }
    return _Fail(0, "The SMTP server sent a reply of too many lines");
}

bool VSMTPTransporter::_Command(const std::string& inLine, const std::string& inLogged, int inExpectedClass,
                                int32_t inTimeoutMs)
{
    if (!IsConnected())
        return _Fail(0, "Not connected to the SMTP server");
    _Log('>', inLogged);
    const std::string wire = inLine + "\r\n";
    const VTCPEndPoint::EResult w = fEndPoint->Write(wire.data(), wire.size(), inTimeoutMs);
    if (w == VTCPEndPoint::EResult::kTimeOut)
        return _Fail(0, "The SMTP server did not take the command in time");
    if (w != VTCPEndPoint::EResult::kOK)
        return _Fail(0, "The SMTP server closed the connection");
    if (!_ReadReply(inTimeoutMs))
        return false;
    return fLastStatus / 100 == inExpectedClass;
}

bool VSMTPTransporter::_Hello()
{
    const int32_t timeout = fConnectionTimeOut * 1000;
    const std::string hello = "EHLO " + smtp_LocalName();
    if (!_Command(hello, hello, 2, timeout)) {
        if (!IsConnected() || fLastStatus / 100 != 5)
            return false;
        const std::string helo = "HELO " + smtp_LocalName();
        if (!_Command(helo, helo, 2, timeout))
            return false;
        fExtensions.clear();
        return true;
    }
    fExtensions.clear();
    for (size_t i = 1; i < fReplyLines.size(); ++i)
        fExtensions.push_back(smtp_Upper(fReplyLines[i]));
    return true;
}

bool VSMTPTransporter::_Authenticate()
{
    if (fUser.empty())
        return true;
    if (!fEndPoint->IsSecure() && !fAcceptUnsecure)
        return _Fail(0, "The SMTP server offers no TLS: the login is not sent over an unsecured connection");
    std::string offered;
    for (const std::string& line : fExtensions) {
        if (line.rfind("AUTH", 0) == 0 && (line.size() == 4 || line[4] == ' ' || line[4] == '='))
            offered = " " + line.substr(line.size() > 4 ? 5 : 4) + " ";
    }
    std::string mode = smtp_Upper(fAuthMode);
    if (mode.empty()) {
        // The strongest mode the server offers; PLAIN when it names none.
        for (const char* choice : {"CRAM-MD5", "PLAIN", "LOGIN"}) {
            if (offered.find(std::string(" ") + choice + " ") != std::string::npos) {
                mode = choice;
                break;
            }
        }
        if (mode.empty())
            mode = "PLAIN";
    }
    const int32_t timeout = fSendTimeOut * 1000;
    const std::string masked = "AUTH " + mode + " ****";
    if (mode == "PLAIN") {
        const std::string token = smtp_Base64(std::string(1, '\0') + fUser + std::string(1, '\0') + fPassword);
        return _Command("AUTH PLAIN " + token, masked, 2, timeout);
    }
    if (mode == "LOGIN") {
        if (!_Command("AUTH LOGIN", masked, 3, timeout))
            return false;
        if (!_Command(smtp_Base64(fUser), "****", 3, timeout))
            return false;
        return _Command(smtp_Base64(fPassword), "****", 2, timeout);
    }
    if (mode == "CRAM-MD5") {
        if (!_Command("AUTH CRAM-MD5", masked, 3, timeout))
            return false;
        std::string challenge;
        if (fReplyLines.empty() || !smtp_Unbase64(fReplyLines.back(), challenge))
            return _Fail(0, "The SMTP server sent an unreadable CRAM-MD5 challenge");
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (HMAC(EVP_md5(), fPassword.data(), int(fPassword.size()),
                 reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest,
                 &length) == nullptr)
            return _Fail(0, "CRAM-MD5 is not available");
        return _Command(smtp_Base64(fUser + " " + smtp_Hex(digest, length)), "****", 2, timeout);
    }
    // Another mode is sent as given, with the PLAIN form of the credentials.
    const std::string token = smtp_Base64(std::string(1, '\0') + fUser + std::string(1, '\0') + fPassword);
    return _Command("AUTH " + fAuthMode + " " + token, "AUTH " + fAuthMode + " ****", 2, timeout);
}

bool VSMTPTransporter::Connect()
{
    if (IsConnected())
        return true;
    fEndPoint = std::make_unique<VTCPEndPoint>(fPool);
    fConnectionNumber = ++sConnectionNumbers;
    fTransactionOpen = false;
    const int32_t timeout = fConnectionTimeOut * 1000;
    std::string error;
    _Log('*', "connect " + fHost + ":" + std::to_string(fPort));
    if (!fEndPoint->Connect(fHost, fPort, timeout, error))
        return _Fail(0, error);
    if (fPort == 465 && !fEndPoint->StartTLS(timeout, error))
        return _Fail(0, error);
    if (!_ReadReply(timeout))
        return false;
    if (fLastStatus != 220)
        return _Fail(fLastStatus, fLastStatusText);
    if (!_Hello())
        return IsConnected() ? _Fail(fLastStatus, fLastStatusText) : false;
    if (!fEndPoint->IsSecure()) {
        bool offered = false;
        for (const std::string& line : fExtensions)
            offered = offered || line == "STARTTLS";
        if (offered) {
            if (!_Command("STARTTLS", "STARTTLS", 2, timeout))
                return IsConnected() ? _Fail(fLastStatus, fLastStatusText) : false;
            if (!fEndPoint->StartTLS(timeout, error))
                return _Fail(0, error);
            _Log('*', "TLS started");
            if (!_Hello())
                return IsConnected() ? _Fail(fLastStatus, fLastStatusText) : false;
        } else if (!fAcceptUnsecure && !fUser.empty()) {
            return _Fail(0, "The SMTP server offers no TLS: the login is not sent over an unsecured connection");
        }
    }
    if (!_Authenticate())
        return IsConnected() ? _Fail(fLastStatus, fLastStatusText) : false;
    return true;
}

bool VSMTPTransporter::Send(const std::string& inFrom, const std::vector<std::string>& inRecipients,
                            const std::string& inMessage)
{
    // A kept connection the server has closed meanwhile is opened again.
    if (IsConnected() && fEndPoint->PeerClosed())
        fEndPoint->Close();
    if (!Connect())
        return false;
    if (inRecipients.empty())
        return _Fail(0, "The mail has no recipient");
    const int32_t timeout = fSendTimeOut * 1000;
    if (fTransactionOpen && !_Command("RSET", "RSET", 2, timeout))
        return false;
    fTransactionOpen = true;
    for (const std::string& address : inRecipients) {
        if (HTTPHeaderHasLineBreak(address) || address.find_first_of("<>") != std::string::npos)
            return _Fail(0, "A recipient address holds a line end or an angle bracket");
    }
    if (HTTPHeaderHasLineBreak(inFrom) || inFrom.find_first_of("<>") != std::string::npos)
        return _Fail(0, "The sender address holds a line end or an angle bracket");
    const std::string mail = "MAIL FROM:<" + inFrom + ">";
    if (!_Command(mail, mail, 2, timeout))
        return false;
    for (const std::string& address : inRecipients) {
        const std::string rcpt = "RCPT TO:<" + address + ">";
        if (!_Command(rcpt, rcpt, 2, timeout))
            return false;
    }
    if (!_Command("DATA", "DATA", 3, timeout))
        return false;
    // The message with its lines dot-stuffed and ended by CR LF.
    std::string data;
    data.reserve(inMessage.size() + inMessage.size() / 64 + 8);
    bool lineStart = true;
    for (size_t i = 0; i < inMessage.size(); ++i) {
        const char c = inMessage[i];
        if (lineStart && c == '.')
            data.push_back('.');
        if (c == '\n' && (i == 0 || inMessage[i - 1] != '\r'))
            data.push_back('\r');
        data.push_back(c);
        lineStart = c == '\n';
    }
    if (!lineStart)
        data += "\r\n";
    data += ".\r\n";
    _Log('>', "<message of " + std::to_string(inMessage.size()) + " bytes>");
    const VTCPEndPoint::EResult w = fEndPoint->Write(data.data(), data.size(), timeout);
    if (w != VTCPEndPoint::EResult::kOK)
        return _Fail(0, w == VTCPEndPoint::EResult::kTimeOut ? "The SMTP server did not take the message in time"
                                                             : "The SMTP server closed the connection");
    if (!_ReadReply(timeout))
        return false;
    fTransactionOpen = fLastStatus / 100 != 2;
    return fLastStatus / 100 == 2;
}

bool VSMTPTransporter::CheckConnection()
{
    if (!Connect())
        return false;
    const bool ok = _Command("QUIT", "QUIT", 2, fSendTimeOut * 1000);
    fEndPoint->Close();
    return ok;
}

void VSMTPTransporter::Disconnect()
{
    if (IsConnected()) {
        const int32_t status = fLastStatus;
        const std::string text = fLastStatusText;
        (void)_Command("QUIT", "QUIT", 2, fSendTimeOut * 1000);   // the connection closes whatever it answers
        fLastStatus = status;
        fLastStatusText = text;
    }
    if (fEndPoint != nullptr)
        fEndPoint->Close();
    fTransactionOpen = false;
}

}   // namespace ovak
