// The command-line parser: declaration of options, the walk over the
// arguments, and the usage listing.
#include "platform/core/VCommandLineParser.h"

namespace ovak {

namespace Private::CommandLineParser {

namespace {
// Turns a list of arguments into calls on registered option objects. Construction copies the
// arguments and looks for a usage request; options and usage texts are then registered, and Run
// walks the arguments once through _Parse, which looks an option up by name and lets _Give hand it
// a value or set its flag. The parser owns the options, while the usage list and the positional
// pointer only refer to them. Refused values reported through the option base are recorded per
// thread, apart from any parser.
thread_local std::vector<std::string> tPrintedErrors;
}

VOptionBase::~VOptionBase() = default;

// An option class that accepts values has to override this, since _Give and _Parse turn any
// nonzero answer into kParseError.
int VOptionBase::AppendArgument(VCommandLineParser&, const VString&)
{
    return 1;
}

void VOptionBase::PrintErrorWhenAppendingInvalidValue(const VString& inErrorText, const VString& inValue)
{
    std::string line = "invalid value '" + inValue.ToStdString() + "': " + inErrorText.ToStdString();
    std::fprintf(stderr, "%s\n", line.c_str());
    try {
        // Moved only after printing, because the move may leave the line empty.
        tPrintedErrors.push_back(std::move(line));
    } catch (...) {
        // The record is for tests; the message was printed all the same.
    }
}

const std::vector<std::string>& VOptionBase::GetPrintedErrors()
{
    return tPrintedErrors;
}

void VOptionBase::ClearPrintedErrors()
{
    tPrintedErrors.clear();
}

}  // namespace Private::CommandLineParser

namespace {

bool IsUsageWord(const VString& inArg)
{
    return inArg.EqualToStringRaw(VString("--help")) || inArg.EqualToStringRaw(VString("-h"));
}

// An argument that can be the value of the option before it.
bool CanBeValue(const VString& inArg)
{
    // A lone "-" and an empty argument count as values, and the length test keeps [0] off an empty
    // string. "-5" does not count, so a negative number has to be written "--name=-5".
    return inArg.GetLength() <= 1 || inArg[0] != '-';
}

}  // namespace

VCommandLineParser::VCommandLineParser(const std::vector<VString>& inArguments) : fArguments(inArguments)
{
    for (const VString& arg : fArguments) {
        // Behind "--" a "-h" is a plain positional argument and must not bring up the listing.
        if (arg.EqualToStringRaw(VString("--")))
            break;
        if (IsUsageWord(arg))
            fUsageAsked = true;
    }
}

static std::vector<VString> ArgumentsOf(int inArgc, const char* const* inArgv)
{
    std::vector<VString> args;
    for (int i = 1; i < inArgc && inArgv != nullptr; ++i)
        if (inArgv[i] != nullptr)
            args.emplace_back(inArgv[i]);
    return args;
}

VCommandLineParser::VCommandLineParser(int inArgc, const char* const* inArgv)
    : VCommandLineParser(ArgumentsOf(inArgc, inArgv))
{
}

VCommandLineParser::~VCommandLineParser() = default;

VCommandLineParser::VOptionBase* VCommandLineParser::_FindLong(const VString& inName) const
{
    // An option with only a letter has an empty long name; without this test an empty name would
    // match it, and a second letter-only option would be refused as a duplicate.
    if (inName.IsEmpty())
        return nullptr;
    for (const auto& option : fOptions)
        if (option->GetLongName().EqualToStringRaw(inName))
            return option.get();
    return nullptr;
}

VCommandLineParser::VOptionBase* VCommandLineParser::_FindShort(UniChar inLetter) const
{
    if (inLetter == 0)
        return nullptr;
    for (const auto& option : fOptions)
        if (option->GetShortName() == inLetter)
            return option.get();
    return nullptr;
}

bool VCommandLineParser::RegisterOption(VOptionBase* inOption)
{
    // Owned from here on, so each refusal below deletes the option.
    std::unique_ptr<VOptionBase> option(inOption);
    if (option == nullptr || fRan)
        return false;
    if (option->IsPositional()) {
        if (fPositional != nullptr)
            return false;
        fPositional = option.get();
    } else if (_FindLong(option->GetLongName()) != nullptr || _FindShort(option->GetShortName()) != nullptr) {
        return false;
    }
    UsageItem item;
    // Points at the object itself, so it stays valid when the owning pointer is moved and the
    // vector grows.
    item.fOption = option.get();
    fUsage.push_back(item);
    fOptions.push_back(std::move(option));
    return true;
}

void VCommandLineParser::AddUsageText(const VString& inText)
{
    UsageItem item;
    item.fText = inText;
    fUsage.push_back(item);
}

std::string VCommandLineParser::GetUsage() const
{
    std::string out;
    for (const UsageItem& item : fUsage) {
        if (item.fOption == nullptr) {
            out += item.fText.ToStdString();
            continue;
        }
        const VOptionBase& option = *item.fOption;
        if (option.IsHidden())
            continue;
        std::string left = "  ";
        if (option.IsPositional()) {
            left += "[files...]";
        } else {
            if (option.GetShortName() != 0) {
                left += "-";
                left += VString(option.GetShortName()).ToStdString();
                left += option.GetLongName().IsEmpty() ? "" : ", ";
            } else {
                left += "    ";
            }
            if (!option.GetLongName().IsEmpty())
                left += "--" + option.GetLongName().ToStdString();
            if (option.TakesValue())
                left += " <value>";
        }
        // Help texts start at column 30: "  -o, --out <value>" has 19 characters and gets 11
        // spaces. A left part of 30 or more is followed by two spaces instead.
        if (left.size() < 30)
            left.resize(30, ' ');
        else
            left += "  ";
        out += left + option.GetHelp().ToStdString() + "\n";
    }
    return out;
}

void VCommandLineParser::SetOutputStreams(std::FILE* inOut, std::FILE* inErr)
{
    if (inOut != nullptr)
        fOut = inOut;
    if (inErr != nullptr)
        fErr = inErr;
}

void VCommandLineParser::Print(const VString& inText)
{
    std::string text = inText.ToStdString();
    std::fputs(text.c_str(), fOut != nullptr ? fOut : stdout);
    std::fflush(fOut != nullptr ? fOut : stdout);
    fPrinted += text;
}

void VCommandLineParser::PrintError(const VString& inText)
{
    std::string text = inText.ToStdString() + "\n";
    std::fputs(text.c_str(), fErr != nullptr ? fErr : stderr);
    fErrorsPrinted += text;
}

int VCommandLineParser::Run()
{
    if (fRan)
        return fResult;
    // Set before parsing, so an option that calls back into the parser can neither register more
    // options nor start a second walk.
    fRan = true;
    fResult = _Parse();
    return fResult;
}

int VCommandLineParser::_Give(VOptionBase* inOption, const VString& inShown, bool inHasInlineValue,
                              const VString& inInlineValue, size_t& ioIndex)
{
    // An inline value is handed over even when the option takes none, and "--name=" hands over an
    // empty one.
    if (inHasInlineValue)
        return inOption->AppendArgument(*this, inInlineValue) == 0 ? kParseOK : kParseError;
    // A value option at the end of the arguments, or followed by something like "-x", falls
    // through to SetFlag. Advancing ioIndex makes the loop in _Parse skip the value just used.
    if (inOption->TakesValue() && ioIndex + 1 < fArguments.size() && CanBeValue(fArguments[ioIndex + 1])) {
        ++ioIndex;
        return inOption->AppendArgument(*this, fArguments[ioIndex]) == 0 ? kParseOK : kParseError;
    }
    inOption->SetFlag();
    return kParseOK;
}

int VCommandLineParser::_Parse()
{
    // A program that registers its own "help" or 'h' turns this listing off, and the argument is
    // then looked up like any other option.
    if (fUsageAsked && _FindLong(VString("help")) == nullptr && _FindShort('h') == nullptr) {
        Print(VString(GetUsage().c_str()));
        return kParseUsagePrinted;
    }
    bool optionsEnded = false;
    for (size_t i = 0; i < fArguments.size(); ++i) {
        const VString& arg = fArguments[i];
        // Only the first "--" is swallowed; a later one goes to the positional option.
        if (!optionsEnded && arg.EqualToStringRaw(VString("--"))) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || CanBeValue(arg)) {
            if (fPositional == nullptr) {
                PrintError(VString("unexpected argument '").AppendString(arg).AppendCString("'"));
                return kParseError;
            }
            if (fPositional->AppendArgument(*this, arg) != 0)
                return kParseError;
            continue;
        }
        // "--name[=value]" or "-s[=value]"
        bool isLong = arg.GetLength() > 2 && arg[1] == '-';
        // nameStart counts from 0, the string calls from 1. For "--out=a.txt" nameStart is 2,
        // equal 6 and nameEnd 5, so the name is 3 characters from position 3, "out", and the value
        // 5 characters from position 7, "a.txt".
        VIndex nameStart = isLong ? 2 : 1;
        VIndex equal = arg.FindUniChar('=', nameStart + 1);   // 1-based, 0 when absent
        VIndex nameEnd = equal > 0 ? equal - 1 : arg.GetLength();
        VString name, value;
        arg.GetSubString(nameStart + 1, nameEnd - nameStart, name);
        if (equal > 0)
            arg.GetSubString(equal + 1, arg.GetLength() - equal, value);
        // Stays null for "-abc": letters are not bundled, so a single dash with a longer name is
        // refused as unknown.
        VOptionBase* option = nullptr;
        if (isLong)
            option = _FindLong(name);
        else if (name.GetLength() == 1)
            option = _FindShort(name[0]);
        if (option == nullptr) {
            VString shown(isLong ? "--" : "-");
            shown.AppendString(name);
            PrintError(VString("unknown option '").AppendString(shown).AppendCString("' (--help lists the options)"));
            return kParseError;
        }
        // The index goes in by reference so that _Give can consume the next argument. A refusal
        // ends the walk, but options handled earlier keep what they were given.
        if (_Give(option, arg, equal > 0, value, i) != kParseOK)
            return kParseError;
    }
    return kParseOK;
}

}  // namespace ovak
