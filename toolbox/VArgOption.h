// Command-line option templates: VArgOption<T> binds an option of the
// parser to the caller's variable (bool switches, paths, texts, lists of
// paths), checks each value through Argument<T>::Append and prints the
// refusal; StOptionsInfos declares them to a parser.
#pragma once

#include <vector>

#include "platform/core/VCommandLineParser.h"
#include "platform/core/VFilePath.h"

namespace ovak {

namespace Extension::CommandLineParser {

template <class T>
struct Argument;

template <>
struct Argument<bool> {
    // "1" / "true" give true, "0" / "false" false (words compared as
    // EqualToString does without diacritics); anything else is refused and
    // the target left as it was.
    [[nodiscard]] static bool Append(bool& outTarget, const VString& inText);
};

template <>
struct Argument<VFilePath> {
    // A valid path: not empty, no NUL character, and resolvable to a full
    // POSIX path (relative texts are taken from the current folder). An
    // existing folder gives a folder path. Refused texts leave the target
    // as it was.
    [[nodiscard]] static bool Append(VFilePath& outTarget, const VString& inText);
};

}  // namespace Extension::CommandLineParser

namespace Private::CommandLineParser {

extern const char* const kErrorExpectedBoolean;    // "expected 0, 1, true or false"
extern const char* const kErrorExpectedPath;       // "expected a valid filename or pathname"

template <class T>
class VArgOption;

template <>
class VArgOption<bool> : public VOptionBase {
public:
    VArgOption(UniChar inShortName, const VString& inLongName, bool* inTarget, const VString& inHelp)
        : VOptionBase(inShortName, inLongName, inHelp, false), fTarget(inTarget)
    {
    }
    int AppendArgument(VCommandLineParser&, const VString& inValue) override
    {
        if (fTarget != nullptr && Extension::CommandLineParser::Argument<bool>::Append(*fTarget, inValue))
            return 0;
        PrintErrorWhenAppendingInvalidValue(VString(kErrorExpectedBoolean), inValue);
        return 1;
    }
    void SetFlag() override
    {
        if (fTarget != nullptr)
            *fTarget = true;
    }

private:
    bool* fTarget;
};

template <>
class VArgOption<VFilePath> : public VOptionBase {
public:
    VArgOption(UniChar inShortName, const VString& inLongName, VFilePath* inTarget, const VString& inHelp)
        : VOptionBase(inShortName, inLongName, inHelp, true), fTarget(inTarget)
    {
    }
    int AppendArgument(VCommandLineParser&, const VString& inValue) override
    {
        if (fTarget != nullptr && Extension::CommandLineParser::Argument<VFilePath>::Append(*fTarget, inValue))
            return 0;
        PrintErrorWhenAppendingInvalidValue(VString(kErrorExpectedPath), inValue);
        return 1;
    }
    void SetFlag() override
    {
        if (fTarget != nullptr)
            fTarget->Clear();
    }

private:
    VFilePath* fTarget;
};

template <>
class VArgOption<VString> : public VOptionBase {
public:
    VArgOption(UniChar inShortName, const VString& inLongName, VString* inTarget, const VString& inHelp)
        : VOptionBase(inShortName, inLongName, inHelp, true), fTarget(inTarget)
    {
    }
    int AppendArgument(VCommandLineParser&, const VString& inValue) override
    {
        if (fTarget == nullptr)
            return 1;
        *fTarget = inValue;
        return 0;
    }
    void SetFlag() override
    {
        if (fTarget != nullptr)
            *fTarget = "1";
    }

private:
    VString* fTarget;
};

// Each value appends one path; the empty path is appended before the check,
// so a refused value leaves an empty path at the end of the list.
template <>
class VArgOption<std::vector<VFilePath>> : public VOptionBase {
public:
    VArgOption(UniChar inShortName, const VString& inLongName, std::vector<VFilePath>* inTarget, const VString& inHelp)
        : VOptionBase(inShortName, inLongName, inHelp, true), fTarget(inTarget)
    {
    }
    int AppendArgument(VCommandLineParser&, const VString& inValue) override
    {
        if (fTarget == nullptr)
            return 1;
        fTarget->emplace_back();
        if (Extension::CommandLineParser::Argument<VFilePath>::Append(fTarget->back(), inValue))
            return 0;
        PrintErrorWhenAppendingInvalidValue(VString(kErrorExpectedPath), inValue);
        return 1;
    }
    void SetFlag() override
    {
        if (fTarget == nullptr)
            return;
        fTarget->clear();
        fTarget->emplace_back();
    }

private:
    std::vector<VFilePath>* fTarget;
};

}  // namespace Private::CommandLineParser

// Declares options to a parser: each registered option is bound to the
// caller's variable, which must outlive the parse.
class StOptionsInfos {
public:
    explicit StOptionsInfos(VCommandLineParser& ioParser) : fParser(ioParser) {}

    // An option with a long name and an optional letter (0 for none).
    // Hidden options are accepted but not listed in the usage.
    template <class T>
    [[nodiscard]] bool RegisterOption(UniChar inShortName, const VString& inLongName, T* inTarget,
                                      const VString& inHelp, bool inHidden = false)
    {
        auto* option = new (std::nothrow) Private::CommandLineParser::VArgOption<T>(inShortName, inLongName, inTarget, inHelp);
        if (option == nullptr)
            return false;
        option->SetHidden(inHidden);
        return fParser.RegisterOption(option);
    }
    // Where the positional arguments go (one path each).
    [[nodiscard]] bool RegisterPositional(std::vector<VFilePath>* inTarget, const VString& inHelp = VString())
    {
        return RegisterOption<std::vector<VFilePath>>(0, VString(), inTarget, inHelp);
    }
    void AddUsageText(const VString& inText) { fParser.AddUsageText(inText); }
    VCommandLineParser& GetParser() const { return fParser; }

private:
    VCommandLineParser& fParser;
};

}  // namespace ovak
