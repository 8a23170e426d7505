// Test support for the syntax service: the English language read from the
// application's prototype file, a localization that answers every key with
// the key itself, and a database over a real engine structure (Employees
// with Name and Number) whose project methods the test gives as text. A
// headless document is made over the service for a method text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"

namespace ovak {
class V8ZDatabase;
}

namespace syntax_test {

// Installs the language and the localization once.
void InitLanguage();

// A database with two tables and the project methods given (name, text).
class TestDatabase {
public:
    explicit TestDatabase(const std::vector<std::pair<std::string, std::string>>& inMethods = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ovak::V8ZDatabase* Get() const;

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

// A document over the service for a database (lines separated by "\n").
std::unique_ptr<ovak::VCodeEditorDocument> MakeDocument(ovak::VLegacyLanguageSyntax& inSyntax,
                                                        ovak::V8ZDatabase* inDatabase, const std::string& inText);

std::string Text(const ovak::VString& inText);
std::string LineText(const ovak::VCodeEditorDocument& inDocument, int inLine);
// The styles of the characters of the first occurrence of inPart in the
// line; -1 for each when the part is not there, or when its characters do
// not share one style (-2).
int StyleOf(const ovak::VCodeEditorDocument& inDocument, int inLine, const std::string& inPart);

struct Proposal {
    int style;
    std::string display;
    std::string content;
    bool operator==(const Proposal&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Proposal& inProposal);
std::vector<Proposal> Proposals(const ITipInfoArray& inArray);

}   // namespace syntax_test
