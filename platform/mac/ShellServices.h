// Opening web and mail addresses and local documents in other applications.
// Everything goes through DoOpenURL and DoOpenFileInBrowser, which start the
// desktop's opener (xdg-open) with an argument vector, never through a
// shell; only addresses of a few known schemes are handed out. A headless
// application only logs what it would have opened.
// Thread rule: any task may open; the settings below are set at start-up.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/VString.h"

namespace ovak {
class VFilePath;

// The interface through which the toolbox's styled text views open links.
class IShellServices {
public:
    virtual ~IShellServices() = default;
    virtual bool OpenURL(const VString& inAddress, bool inEncode) = 0;
    virtual int16_t OpenFileInBrowser(const VFilePath& inFile) = 0;
};
}  // namespace ovak

// Result codes of the opening services.
constexpr int16_t kShellOK = 0;
constexpr int16_t kShellMemFullErr = -108;   // the address could not be made
constexpr int16_t kShellOpenRefused = -43;   // refused or could not be started

class VShellServices : public ovak::IShellServices {
public:
    ~VShellServices() override = default;
    bool OpenURL(const ovak::VString& inAddress, bool inEncode) override;
    int16_t OpenFileInBrowser(const ovak::VFilePath& inFile) override;

    static void Init();     // clears the instance pointer
    static VShellServices* Get();   // the instance, made on first use
    static void DeInit();   // deletes the instance

private:
    static VShellServices* sInstance;
};

// Opens an address: with inEncode the address is percent-encoded first;
// "mailto:" addresses are used as they are; an address without scheme gets
// "http://" in front. Only the schemes http, https, mailto, file and the
// application's own ("8z") are opened; others give kShellOpenRefused. The
// application name is accepted for callers but the desktop's default
// application is always used.
[[nodiscard]] int16_t DoOpenURL(const ovak::VString& inAddress, bool inEncode, const ovak::VString* inApplication);
// Opens a local file through a "file://" address of its full path.
[[nodiscard]] int16_t DoOpenFileInBrowser(const ovak::VFilePath& inFile, const ovak::VString* inApplication);

// Set by the application when it runs headless: opening then only logs.
void ShellServices_SetHeadless(bool inHeadless);
bool ShellServices_IsHeadless();
// Where headless opening logs the address (default: standard error).
void ShellServices_SetLogger(std::function<void(const ovak::VString&)> inLogger);
// The opener program (default "xdg-open", searched in PATH); tests point it
// at a stand-in. Never taken from outside input.
void ShellServices_SetOpener(const char* inProgram);
// The address DoOpenURL would hand out (after encoding and the scheme rule),
// or false when it refuses it.
[[nodiscard]] bool ShellServices_PrepareAddress(const ovak::VString& inAddress, bool inEncode, ovak::VString& outURL);
