// The command-line parser: options are objects (VOptionBase) registered in
// declaration order; the parser walks the arguments and calls each option
// back with its value (AppendArgument) or without one (SetFlag). Syntax:
// "--name value", "--name=value", "-s value", "-s=value"; "--" ends the
// options; other arguments are positional. "--help" / "-h" prints the usage
// listing. Result: 0 valid, 1 refused (message on standard error), 2 usage
// printed (the run does not go on).
// Thread rule: one parser is used by one task.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VCommandLineParser;

namespace Private::CommandLineParser {

class VOptionBase {
public:
    VOptionBase(UniChar inShortName, const VString& inLongName, const VString& inHelp, bool inTakesValue)
        : fShortName(inShortName), fLongName(inLongName), fHelp(inHelp), fTakesValue(inTakesValue)
    {
    }
    virtual ~VOptionBase();

    // Stores a value given to the option: 0 when accepted, otherwise the
    // refusal is printed and 1 returned. The base accepts nothing.
    [[nodiscard]] virtual int AppendArgument(VCommandLineParser& ioParser, const VString& inValue);
    // The option was given without a value.
    virtual void SetFlag() {}

    // Prints "invalid value '<value>': <error text>" on standard error and
    // records the whole line for GetPrintedErrors (on the calling thread).
    static void PrintErrorWhenAppendingInvalidValue(const VString& inErrorText, const VString& inValue);
    static const std::vector<std::string>& GetPrintedErrors();
    static void ClearPrintedErrors();

    UniChar GetShortName() const { return fShortName; }
    const VString& GetLongName() const { return fLongName; }
    const VString& GetHelp() const { return fHelp; }
    bool TakesValue() const { return fTakesValue; }
    bool IsPositional() const { return fShortName == 0 && fLongName.IsEmpty(); }
    bool IsHidden() const { return fHidden; }
    void SetHidden(bool inHidden) { fHidden = inHidden; }

private:
    UniChar fShortName;
    VString fLongName;
    VString fHelp;
    bool fTakesValue;
    bool fHidden = false;
};

}  // namespace Private::CommandLineParser

class VCommandLineParser {
public:
    using VOptionBase = Private::CommandLineParser::VOptionBase;
    enum : int { kParseOK = 0, kParseError = 1, kParseUsagePrinted = 2 };

    // The arguments without the program name.
    explicit VCommandLineParser(const std::vector<VString>& inArguments);
    // As main receives them (UTF-8); argv[0] is the program.
    VCommandLineParser(int inArgc, const char* const* inArgv);
    ~VCommandLineParser();
    VCommandLineParser(const VCommandLineParser&) = delete;
    VCommandLineParser& operator=(const VCommandLineParser&) = delete;

    // Declarations are accepted until Run.
    bool IsAcceptingDeclarations() const { return !fRan; }
    // True when the arguments ask for the usage listing, so that callers add
    // the usage texts only then.
    bool IsProducingUsage() const { return fUsageAsked; }

    // Takes the option over. Refused (option deleted, false) after Run, for
    // a name or letter already declared, or for a second positional option.
    [[nodiscard]] bool RegisterOption(VOptionBase* inOption);
    // A text of the usage listing, at this place among the options.
    void AddUsageText(const VString& inText);

    // Parses the arguments once; the same result afterwards.
    [[nodiscard]] int Run();
    int GetResult() const { return fResult; }

    std::string GetUsage() const;
    // Standard output of the parser (the usage listing, the version text).
    void Print(const VString& inText);
    // Standard error; a line end is added.
    void PrintError(const VString& inText);
    // Streams to write to instead of stdout and stderr (null: keep).
    void SetOutputStreams(std::FILE* inOut, std::FILE* inErr);
    // What was printed, for tests.
    const std::string& GetPrinted() const { return fPrinted; }
    const std::string& GetErrorsPrinted() const { return fErrorsPrinted; }

private:
    struct UsageItem {
        VOptionBase* fOption = nullptr;   // or a text
        VString fText;
    };
    VOptionBase* _FindLong(const VString& inName) const;
    VOptionBase* _FindShort(UniChar inLetter) const;
    int _Parse();
    int _Give(VOptionBase* inOption, const VString& inShown, bool inHasInlineValue, const VString& inInlineValue,
              size_t& ioIndex);

    std::vector<VString> fArguments;
    std::vector<std::unique_ptr<VOptionBase>> fOptions;
    std::vector<UsageItem> fUsage;
    VOptionBase* fPositional = nullptr;
    bool fRan = false;
    bool fUsageAsked = false;
    int fResult = kParseOK;
    std::FILE* fOut = nullptr;
    std::FILE* fErr = nullptr;
    std::string fPrinted;
    std::string fErrorsPrinted;
};

}  // namespace ovak
