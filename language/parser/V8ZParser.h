// The parser object: parses a tokenized method, one tokenized line or one
// line of text into a parse tree (V8ZParseTree.h), keeps the configuration
// of its last parse (tree, lines, errors), and renders trees back into
// tokenized code and text line for line; the compiler's preprocessing runs
// the object-syntax transform between the two.
// Thread rule: a parser, its configuration and its buffer belong to one thread.
#pragma once

#include <atomic>
#include <vector>

#include "language/parser/detail/V8ZParseTree.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class V8ZTokens;
namespace ovak {
class VCodeDescriptor;
}

// Where the syntax errors of a preprocessed method go: a compilation's
// error list (the compiler implements it). Thread rule: the compiling task's.
class V8ZParseErrorSink {
public:
    virtual ~V8ZParseErrorSink() = default;
    // The name of the method being compiled; false when there is none.
    virtual bool GetCurrentMethodName(ovak::VString& outName) const = 0;
    // One error (never a warning) of inMethod at inLine.
    virtual void AddParseError(ovak::VCodeDescriptor* inMethod, int inLine, const ovak::VString& inName,
                               const ovak::VString& inMessage) = 0;
};

class V8ZParser : public ovak::VObject {
public:
    static V8ZParser* CreateParser(ovak::V8ZDatabase* inDatabase, bool inUnused);
    ~V8ZParser() override;
    V8ZParser(const V8ZParser&) = delete;
    V8ZParser& operator=(const V8ZParser&) = delete;

    void Retain() { ++fReferences; }
    // Deletes the parser when the count reaches 0 and deleteOnRelease is set.
    void Release();
    void SetDeleteOnRelease(bool inOn) { fDeleteOnRelease = inOn; }

    // Each parse replaces the previous configuration (and its tree). The
    // root, or null when the grammar gave up (errors stay readable).
    V8ZParseTreeNode* Parse(const ovak::VString& inText);
    V8ZParseTreeNode* Parse(const V8ZTokens* inMethod);
    V8ZParseTreeNode* Parse(calcrec** inLine);

    V8ZParserConfig* GetConfig() const { return fConfig; }
    // The grammar's result of the last parse (0, 1 or 2; -1 before any).
    int GetLastResult() const { return fLastResult; }

    // The subtree as a new tokenized method (the caller holds a reference);
    // inLineCount 1 renders in line mode. Null when memory runs out.
    V8ZTokens* CreateTokens(const V8ZParseTreeNode* inNode, unsigned long inLineCount);
    void ToString(const V8ZParseTreeNode* inNode, ovak::VString& ioText, unsigned long inLineCount);
    // Writes the subtree's tokens from ioPosition on; out grows as needed.
    static void ToTokenList(const V8ZParseTreeNode* inNode, std::vector<champoper>& ioOut, unsigned long& ioPosition,
                            bool inLineMode, bool inSkipLines, bool inTop, V8ZParserConfig* inConfig);
    static void TokensToString(V8ZTokens* inTokens, ovak::VString& ioText);

    // Parse, transform object syntax, render. With an error sink (a
    // compiler), the syntax errors of the parse are added to it (each an
    // error, not a warning, for inMethod); the rendered code comes back
    // even then.
    V8ZTokens* CreatePreprocessedMethodTokens(ovak::VCodeDescriptor* inMethod, const V8ZTokens* inTokens,
                                              unsigned long inLineCount, V8ZParseErrorSink* inCompiler);
    void GetAfterTransformMethodCode(ovak::VCodeDescriptor* inMethod, V8ZTokens* inTokens, unsigned long inLineCount,
                                     ovak::VString& ioText);
    // The message of a recorded error as the compiler shows it: item (code)
    // of the compiler's string list 519, its placeholder "{0}" replaced by
    // the text of the error node's token.
    static void GetErrorMessage(const V8ZParseError& inError, ovak::VString& outMessage);

private:
    explicit V8ZParser(ovak::V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    V8ZParseTreeNode* _Run(V8ZParserConfig* inConfig);

    ovak::V8ZDatabase* fDatabase;
    V8ZParserConfig* fConfig = nullptr;
    std::vector<champoper> fBuffer;
    std::atomic<int32_t> fReferences{1};
    bool fDeleteOnRelease = false;
    int fLastResult = -1;
};
