// Runs PHP scripts and functions from the language: one caller per
// process, kept by its language context, with its own FastCGI client to
// the interpreter the system launches (or an external one). A run sends
// the CGI variables that tell the main script "_8Z_Execute_PHP.php" which
// script or function to run with which JSON parameters, and splits the
// answer into response headers, the function's result, the body and the
// errors. Commands 1058–1061.
// Thread rule: a caller is used by its own process; the list of callers,
// the quit flag and the "php.ini" check are guarded by one lock, taken
// before the handler's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

struct runtime8zLink;
class V8ZDatabase;
class VFastCGI;

constexpr OsType kCOMPONENT_PHP = FourCC("PHP_");
constexpr VError VE_PHP_CANNOT_RUN = MakeError(kCOMPONENT_PHP, 2);

class VCallScriptPHP : public VObject, public IRefCountable {
public:
    explicit VCallScriptPHP(V8ZDatabase* inDatabase);
    ~VCallScriptPHP() override;

    // The process's caller, made on first use; null without a context.
    static VCallScriptPHP* _Get(runtime8zLink* inLink);

    void RunScript(runtime8zLink* inLink);
    // 0 or the failure's code (pushed).
    [[nodiscard]] VError RunScript(const VString& inScript, const VString& inFunction, const VString* inParameters);
    void SetOption(runtime8zLink* inLink);
    void GetOption(runtime8zLink* inLink);
    void GetMoreResults(runtime8zLink* inLink);

    static void DoCallScript(runtime8zLink* inLink);
    static void DoSetOption(runtime8zLink* inLink);
    static void DoGetOption(runtime8zLink* inLink);
    static void DoGetMoreResults(runtime8zLink* inLink);

    // Stops the interpreters: false when a run is under way and inForce is
    // false, or when one was (inForce true). With inReset the forced
    // settings go too.
    static bool Quit8ZHandledFastCGI(bool inForce, bool inReset);
    static std::vector<int32_t> GetRunningScriptsInfos();
    static std::string GetDefaultMainScriptPosixPath(bool inRefresh);

    // Parameters inFirst to the last as a JSON array text; 0, or
    // VE_PHP_CANNOT_RUN (VE_STRING_TOO_LONG for a too long text), nothing pushed.
    [[nodiscard]] static VError _ParametersToJSON(runtime8zLink* inLink, int inFirst, VString& outJSON);
    // The answer into parameter inIndex by its kind.
    static bool _DecodeResult(runtime8zLink* inLink, int inIndex, const std::string& inAnswer);
    // Makes the database's "php.ini" run the main script first; true when
    // it was rewritten (tests).
    static bool UpdatePHPiniFile(const std::string& inTarget, const std::string& inModel,
                                 const std::string& inMainScript);

    const std::string& GetStdOut() const { return fStdOut; }
    const std::string& GetStdErr() const { return fStdErr; }
    bool ErrorsReported() const { return fErrorsReported; }

private:
    template <typename T>
    struct Option {
        T fValue{};
        T fNext{};
        bool fHasNext = false;
        const T& Get() const { return fHasNext ? fNext : fValue; }
    };

    [[nodiscard]] VError _RunScript();
    bool _Start();
    void _SetCurrentFCGIEnvironmentVariables(VFastCGI* inClient);
    void _ParseResult();
    void _UpdatePHPini();
    void _ClearScriptParameters();
    void _CreateMyFastCGIClient();
    bool _RawResult() const { return fRawForcedOff ? false : fRaw.Get(); }

    VRefPtr<VFastCGI> fClient;
    bool fExternalRead = false;
    bool fExternal = false;
    V8ZDatabase* fDatabase;
    VDBLanguageContext* fContext = nullptr;
    bool fRunning = false;
    std::string fMainScriptPath;
    std::string fScriptPath;
    std::string fFunctionName;
    std::string fParameters;
    int32_t fProcessNumber = 0;
    Option<bool> fRaw;
    bool fRawForcedOff = false;
    Option<VString> fText;
    Option<int32_t> fTimeout;
    bool fErrorsReported = false;
    std::string fStdOut;
    std::string fStdErr;
    std::string fFunctionResult;
    std::multimap<std::string, std::string> fHeaders;
    std::multimap<std::string, std::string> fErrors;
};

// Registers 1058–1061.
void web_InstallPHPCommands();

}   // namespace ovak
