// The object-syntax transform: before compilation, member access, object
// subscripts, member calls, For each and Use in a parse tree are rewritten
// into calls of the object access private commands, with automatic local
// variables, keeping every statement on its source line; assertions get the
// text of their condition as a second argument.
// Thread rule: a transform works on a tree of one thread; the two counters
// of automatic variables are shared by all threads.
#pragma once

#include <vector>

#include "language/parser/V8ZParseTree.h"
#include "platform/core/VObject.h"

class V8ZParser;

class I8ZSyntacticTransform {
public:
    virtual ~I8ZSyntacticTransform() = default;
    virtual bool operator()(V8ZParseTreeNode** ioRoot) = 0;
};

class V8ZObjectSyntaxToCommandsTransform : public ovak::VObject, public I8ZSyntacticTransform {
public:
    // Command numbers of the rewritings.
    enum : int {
        kCmdNot = 34, kCmdFalse = 215, kCmdAssert = 1129, kCmdAsserted = 1132, kCmdForceObject = 1216,
        kCmdObGet = 1496, kCmdObSet = 1497, kCmdObCall = 1498, kCmdObCallNoReturn = 1500, kCmdMakeIter = 1510,
        kCmdNextIter = 1511, kCmdNull = 1517, kCmdUse = 1529, kCmdEndUse = 1530, kCmdObSetString = 1591,
    };

    V8ZObjectSyntaxToCommandsTransform(V8ZParser* inParser, unsigned long inLineCount)
        : fLineCount(inLineCount), fParser(inParser) {}
    ~V8ZObjectSyntaxToCommandsTransform() override = default;

    // Always true; the root may be replaced.
    bool operator()(V8ZParseTreeNode** ioRoot) override;
    void transform(V8ZParseTreeNode*& ioNode);

    void TransformToken(V8ZParseTreeNode*& ioNode);
    void TransformSubscript(V8ZParseTreeNode*& ioNode);
    void TransformCall(V8ZParseTreeNode*& ioNode);
    void TransformAssignStringProperty(V8ZParseTreeNode*& ioAssignment);
    void TransformForEach(V8ZParseTreeNode*& ioNode);
    void TransformUse(V8ZParseTreeNode*& ioNode);
    void TransformAssert(V8ZParseTreeNode* inCommand);

private:
    void _Walk(V8ZParseTreeNode*& ioNode);
    void _ObjectAccess(V8ZParseTreeNode*& ioNode, V8ZParseTreeNode* inKey);
    V8ZParserConfig* _Config() const;

    unsigned long fLineCount;
    std::vector<champoper> fBuffer;
    V8ZParser* fParser;
};

namespace gram_detail {
// The process-wide counters of automatic variable names (next values).
int NextForEachNumber();
int NextUseNumber();
}  // namespace gram_detail
