// The parse tree of the grammar parser and what the parser stands on: tree
// nodes that carry tokens, the parser configuration (the token input, the
// lines and errors of one parse, and every node made for it), the lexer that
// hands tokens to the grammar as terminals, and the tree builders that the
// grammar's actions call.
// Thread rule: a configuration and its nodes belong to the thread that runs
// the parse; nothing is shared and nothing is locked.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
}
class V8ZTokens;
class V8ZParserConfig;

// Terminal numbers of the grammar that the lexer names itself.
enum : int {
    kTermEnd = 0,
    kTermTokenMember = 265,
    kTermDot = 330,
    kTermNone = 331,
    kTermEOL = 332,
    kTermStartStatement = 333,
    kTermStartMethod = 334,
    kTermStartLoopHeader = 335,
    kTermStartLoopTrailer = 336,
    kTermStartBranchHeader = 337,
    kTermStartBranchTrailer = 338,
    kTermStartLine = 339,
};

class V8ZParseTreeNode : public ovak::VObject {
public:
    // A node made from a kind alone (every other token byte zero).
    V8ZParseTreeNode(V8ZParserConfig* inConfig, unsigned char inKind, int inRangeStart, int inRangeEnd);
    // A node holding a copy of a source token (or a built one).
    V8ZParseTreeNode(V8ZParserConfig* inConfig, const champoper& inToken, unsigned long inTokenIndex);
    ~V8ZParseTreeNode() override = default;
    V8ZParseTreeNode(const V8ZParseTreeNode&) = delete;
    V8ZParseTreeNode& operator=(const V8ZParseTreeNode&) = delete;

    // Detaches the node from its parent (first entry equal to it) and, when
    // inParent is not null, appends it to inParent's children.
    void setParent(V8ZParseTreeNode* inParent);
    // Number of nodes of the subtree.
    unsigned long ComputeSize() const;
    // A copy of the subtree made in inConfig (ranges are not copied).
    V8ZParseTreeNode* DeepCopy(V8ZParserConfig* inConfig) const;

    // Links both ways; a previous partner of this node loses its link.
    void SetPartner(V8ZParseTreeNode* inPartner);

    uint8_t GetKind() const { return fToken.kind; }
    const champoper& GetToken() const { return fToken; }
    champoper& GetToken() { return fToken; }
    size_t GetChildCount() const { return fChildren.size(); }
    V8ZParseTreeNode* GetChild(size_t inIndex) const
    {
        return inIndex < fChildren.size() ? fChildren[inIndex] : nullptr;
    }
    std::vector<V8ZParseTreeNode*>& GetChildren() { return fChildren; }
    const std::vector<V8ZParseTreeNode*>& GetChildren() const { return fChildren; }

    champoper fToken;
    uint64_t fLine = 0;
    bool fIsLine = false;
    int64_t fTokenIndex = -1;
    int32_t fRangeStart = -1;
    int32_t fRangeEnd = -1;
    std::vector<V8ZParseTreeNode*> fChildren;
    V8ZParseTreeNode* fParent = nullptr;
    uint64_t fTokenCount = 0;
    V8ZParseTreeNode* fPartner = nullptr;
};

class V8ZParseError : public ovak::VObject {
public:
    V8ZParseError(V8ZParseTreeNode* inNode, int32_t inCode) : fNode(inNode), fCode(inCode) {}
    V8ZParseError(const V8ZParseError& inOther) : ovak::VObject(), fNode(inOther.fNode), fCode(inOther.fCode) {}
    V8ZParseError& operator=(const V8ZParseError& inOther)
    {
        fNode = inOther.fNode;
        fCode = inOther.fCode;
        return *this;
    }
    ~V8ZParseError() override = default;

    V8ZParseTreeNode* GetErrorNode() const { return fNode; }
    uint32_t GetLineNb() const { return fNode != nullptr ? uint32_t(fNode->fLine) : 0; }
    int32_t GetCode() const { return fCode; }

    V8ZParseTreeNode* fNode;
    int32_t fCode;
};

class V8ZParserConfig : public ovak::VObject {
public:
    // The text tokenized as one line (object syntax on), then [EOL, end].
    V8ZParserConfig(const ovak::VString& inText, const ovak::V8ZDatabase* inDatabase, int inStartTerminal);
    // The lines of a tokenized method, each followed by an EOL, then [end].
    V8ZParserConfig(const V8ZTokens* inMethod, const ovak::V8ZDatabase* inDatabase, int inStartTerminal);
    // Tokens given as they are (the caller supplies the EOL and end tokens).
    V8ZParserConfig(std::vector<champoper> inTokens, const ovak::V8ZDatabase* inDatabase, int inStartTerminal);
    ~V8ZParserConfig() override;
    V8ZParserConfig(const V8ZParserConfig&) = delete;
    V8ZParserConfig& operator=(const V8ZParserConfig&) = delete;

    void CopyTokens(const V8ZTokens* inMethod);
    void AddLine(V8ZParseTreeNode* inNode);
    void AddLines(const std::vector<V8ZParseTreeNode*>& inNodes);
    void SetLine(V8ZParseTreeNode* inNode, uint64_t inLine);
    int GetCurrentLineStartIndex() const;
    void AddError(V8ZParseTreeNode* inNode, int32_t inCode);

    // Called by every node constructor.
    void _Adopt(V8ZParseTreeNode* inNode);

    std::vector<champoper> fTokens;
    int32_t fPosition = 0;
    std::deque<int32_t> fPending;
    V8ZParseTreeNode* fRoot = nullptr;
    uint64_t fLine = 1;
    const ovak::V8ZDatabase* fDatabase = nullptr;
    V8ZParseTreeNode* fLastNode = nullptr;
    std::vector<V8ZParseError> fErrors;
    std::vector<V8ZParseTreeNode*> fNodes;
    std::vector<V8ZParseTreeNode*> fLines;

private:
    void _Start(int inStartTerminal);
};

// Tree builders of the grammar's actions.
void Binary(V8ZParseTreeNode* p, V8ZParseTreeNode* a, V8ZParseTreeNode* b);
void Unary(V8ZParseTreeNode* p, V8ZParseTreeNode* a);
void ListConcat(V8ZParseTreeNode* p, V8ZParseTreeNode* a);
// n children follow, each a V8ZParseTreeNode*.
void Control(V8ZParseTreeNode* p, int n, ...);
void ManageRepeterConditionOwnership(V8ZParseTreeNode* inHeader, V8ZParseTreeNode* inTrailer);

// The lexer of the grammar and the terminal of a token.
int yylex(V8ZParseTreeNode** outValue, V8ZParserConfig* ioConfig);
int GetYYTokenType(const champoper& inToken);
// The grammar: 0 accepted, 1 recovery failed, 2 stack exhausted.
int yyparse(V8ZParserConfig* ioConfig);

namespace gram_detail {
// Token makers shared by the grammar, the renderer and the transform.
champoper KindToken(uint8_t inKind);
champoper CommandToken(int inNumber);
// Command number of a `fonction` token.
int CommandNumber(const champoper& inToken);
}   // namespace gram_detail
