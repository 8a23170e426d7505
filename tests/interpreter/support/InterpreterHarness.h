// Test harness of the interpreter: tokenizes method text with the English
// language definition, registers project methods, runs a method in one
// interpreted context and reports its variables, the error number and what
// the intercepted-dialog log received.
#pragma once

#include <string>
#include <vector>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VJSONValue.h"

namespace ovak {
class V8ZConstantsManager;
class V8ZDatabase;
class V8ZLocalizationManager;
class V8ZPluginList;
}

namespace interp_test {

// Method lines that let the other processes turn until a condition holds
// or about five seconds have passed.
inline std::string WaitUntil(const std::string& inCondition)
{
    return "vTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\nUntil ((" + inCondition +
           ") | (vTurns>300))\n";
}

// The shared English-US definition (built once, headless, with the log of
// intercepted dialogs routed to the current harness).
ovak::VLegacyLanguage* EnglishLanguage();
// Whether the language the first harness makes runs headless, replacing
// the commands that need a user interface by their logged stand-ins (the
// default). Tests that drive windows of the headless window server turn it
// off before their first harness.
void SetHeadlessLanguage(bool inHeadless);

class Harness {
public:
    Harness();
    ~Harness();

    // Declares method names first, so that calls tokenize as method calls.
    void DeclareMethods(const std::vector<std::string>& inNames);
    // Tokenizes and registers a project method (lines split on '\n').
    void AddMethod(const std::string& inName, const std::string& inText);
    // Tokenizes and runs text as a method; the error number (0 clean).
    int Run(const std::string& inText);

    // Process variables (or interprocess ones with a "<>" prefix).
    double Real(const std::string& inName);
    std::string Text(const std::string& inName);
    uint8_t Kind(const std::string& inName);
    bool Bool(const std::string& inName);
    const champvar_template<256>* Cell(const std::string& inName);
    // Sets a process variable (or an interprocess one with "<>") to the
    // value of a JSON text: objects and collections become language objects
    // and collections. False when the text does not parse.
    bool SetJSON(const std::string& inName, const std::string& inJSON);
    // Sets a process variable to a JSON value (objects shared by count).
    bool SetJSONValue(const std::string& inName, const ovak::VJSONValue& inValue);

    // Named constants for the tokenizer and the running code (not owned;
    // null: none). Set before the code is tokenized.
    void SetConstants(const ovak::V8ZConstantsManager* inConstants);
    // The database whose tables and fields the tokenizer resolves (not
    // owned; null: none). Set before the code is tokenized.
    void SetTables(const ovak::V8ZDatabase* inTables);
    // The loaded plug-ins (not owned; null: none), for the tokenizer and the
    // plug-in calls. Set before the code is tokenized.
    void SetPlugins(const ovak::V8ZPluginList* inPlugins);
    ovak::V8ZDatabase* ApplicationDatabase();
    // Whether the application database lets the debugger stop in its code
    // (true at first).
    void SetDebuggerAllowed(bool inAllowed);
    // The localization manager of the application database (not owned;
    // null: none).
    void SetLocalization(ovak::V8ZLocalizationManager* inLocalization);

    VDBLanguageContext_interpreted& Context() { return *fContext; }
    VDBLanguageRoot& Root() { return *fRoot; }
    std::vector<std::string> fDialogs;

private:
    V8ZTokens* Tokenize(const std::string& inText);
    struct Impl;
    Impl* fImpl;
    VDBLanguageRoot* fRoot;
    VDBLanguageContext_interpreted* fContext;
};

}  // namespace interp_test
