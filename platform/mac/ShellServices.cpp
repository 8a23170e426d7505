// The opener behind VShellServices: builds the address, checks its scheme
// against the short list we hand out, then either logs it (headless) or
// starts the opener program with posix_spawnp and an argument vector. The
// child is reaped by a detached waiter so that no zombie stays behind.
#include "platform/mac/ShellServices.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/core/VFilePath.h"

extern char** environ;

VShellServices* VShellServices::sInstance = nullptr;

namespace {

std::atomic<bool> sHeadless{false};
std::mutex sSettingsMutex;
std::function<void(const ovak::VString&)> sLogger;
std::string sOpener = "xdg-open";

const char* const kAllowedSchemes[] = {"http", "https", "mailto", "file", "8z"};
const char* const kUnchangedPrefixes[] = {"mailto:", "news:", "urn:", "tel:"};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& inText, const char* inPrefix)
{
    size_t i = 0;
    for (; inPrefix[i] != 0; ++i) {
        if (i >= inText.size() || Lower(inText[i]) != inPrefix[i])
            return false;
    }
    return true;
}

// The scheme of an address (lower case), empty when it has none. A name
// followed by a colon and digits only is a host and port, not a scheme. A
// leading digit is accepted for the application's own scheme "8z".
std::string SchemeOf(const std::string& inAddress)
{
    if (inAddress.empty() || !(IsAlpha(inAddress[0]) || IsDigit(inAddress[0])))
        return {};
    size_t i = 1;
    while (i < inAddress.size() &&
           (IsAlpha(inAddress[i]) || IsDigit(inAddress[i]) || inAddress[i] == '+' || inAddress[i] == '-' ||
            inAddress[i] == '.'))
        ++i;
    if (i >= inAddress.size() || inAddress[i] != ':')
        return {};
    size_t j = i + 1;
    while (j < inAddress.size() && IsDigit(inAddress[j]))
        ++j;
    if (j > i + 1 && (j == inAddress.size() || inAddress[j] == '/'))
        return {};
    std::string scheme = inAddress.substr(0, i);
    for (char& c : scheme)
        c = Lower(c);
    return scheme;
}

// Percent-encodes every byte that may not stand in an address as it is;
// the characters that give an address its structure are kept.
std::string EncodeAddress(const std::string& inUTF8, bool inKeepReserved)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : inUTF8) {
        bool plain = IsAlpha(char(c)) || IsDigit(char(c)) || c == '-' || c == '.' || c == '_' || c == '~';
        if (!plain && inKeepReserved) {
            static const char kKept[] = ":/?#[]@!$&'()*+,;=%";
            for (const char* k = kKept; *k != 0; ++k)
                plain = plain || c == uint8_t(*k);
        } else if (!plain) {
            plain = c == '/';
        }
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsAllowedScheme(const std::string& inScheme)
{
    for (const char* s : kAllowedSchemes) {
        if (inScheme == s)
            return true;
    }
    return false;
}

bool HasControlCharacters(const std::string& inText)
{
    for (unsigned char c : inText) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

int16_t Launch(const std::string& inURL)
{
    if (sHeadless.load()) {
        std::function<void(const ovak::VString&)> logger;
        {
            std::lock_guard<std::mutex> lock(sSettingsMutex);
            logger = sLogger;
        }
        ovak::VString line("open ");
        line.AppendString(ovak::VString(std::string_view(inURL)));
        if (logger)
            logger(line);
        else
            std::fprintf(stderr, "%s\n", line.ToStdString().c_str());
        return kShellOK;
    }
    std::string opener;
    {
        std::lock_guard<std::mutex> lock(sSettingsMutex);
        opener = sOpener;
    }
    // The address is the opener's one argument; one that begins with "-"
    // would be read as an option (xdg-open takes no "--" before it), so it
    // is refused: a URL begins with its scheme and a path with "/".
    if (!inURL.empty() && inURL[0] == '-')
        return kShellOpenRefused;
    std::string url = inURL;
    char* argv[] = {opener.data(), url.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0)
        return kShellOpenRefused;
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return kShellOK;
}

}  // namespace

bool ShellServices_PrepareAddress(const ovak::VString& inAddress, bool inEncode, ovak::VString& outURL)
{
    outURL.Clear();
    std::string original = inAddress.ToStdString();
    std::string copy = inEncode ? EncodeAddress(original, true) : original;
    bool unchanged = false;
    for (const char* prefix : kUnchangedPrefixes)
        unchanged = unchanged || StartsWithNoCase(copy, prefix);
    if (!unchanged && SchemeOf(original).empty())
        copy.insert(0, "http://");
    if (!IsAllowedScheme(SchemeOf(copy)) || HasControlCharacters(copy))
        return false;
    outURL = ovak::VString(std::string_view(copy));
    return true;
}

int16_t DoOpenURL(const ovak::VString& inAddress, bool inEncode, const ovak::VString* inApplication)
{
    (void)inApplication;   // the desktop's default application is always used
    ovak::VString url;
    if (!ShellServices_PrepareAddress(inAddress, inEncode, url))
        return kShellOpenRefused;
    return Launch(url.ToStdString());
}

int16_t DoOpenFileInBrowser(const ovak::VFilePath& inFile, const ovak::VString* inApplication)
{
    (void)inApplication;
    std::string path = inFile.GetPath().ToStdString();
    if (path.empty() || path[0] != '/' || HasControlCharacters(path))
        return kShellMemFullErr;
    return Launch("file://" + EncodeAddress(path, false));
}

bool VShellServices::OpenURL(const ovak::VString& inAddress, bool inEncode)
{
    return DoOpenURL(inAddress, inEncode, nullptr) == kShellOK;
}

int16_t VShellServices::OpenFileInBrowser(const ovak::VFilePath& inFile) { return DoOpenFileInBrowser(inFile, nullptr); }

void VShellServices::Init() { sInstance = nullptr; }

VShellServices* VShellServices::Get()
{
    if (sInstance == nullptr)
        sInstance = new (std::nothrow) VShellServices;
    return sInstance;
}

void VShellServices::DeInit()
{
    delete sInstance;
    sInstance = nullptr;
}

void ShellServices_SetHeadless(bool inHeadless) { sHeadless.store(inHeadless); }
bool ShellServices_IsHeadless() { return sHeadless.load(); }

void ShellServices_SetLogger(std::function<void(const ovak::VString&)> inLogger)
{
    std::lock_guard<std::mutex> lock(sSettingsMutex);
    sLogger = std::move(inLogger);
}

void ShellServices_SetOpener(const char* inProgram)
{
    std::lock_guard<std::mutex> lock(sSettingsMutex);
    sOpener = (inProgram != nullptr && *inProgram != 0) ? inProgram : "xdg-open";
}
