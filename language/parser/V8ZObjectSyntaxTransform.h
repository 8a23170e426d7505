// The object-syntax transform: before compilation, member access, object
// subscripts, member calls, For each and Use in a parse tree are rewritten
// into calls of the object access private commands, with automatic local
// variables, keeping every statement on its source line; assertions get the
// text of their condition as a second argument.
// Thread rule: a transform works on a tree of one thread; the two counters
// of automatic variables are shared by all threads.
#pragma once

#include <vector>

#include "language/parser/detail/V8ZParseTree.h"
#include "platform/core/VObject.h"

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

    // The configuration is the parser's of the tree (its token input and
    // the database it reads); the transform does not own it.
    V8ZObjectSyntaxToCommandsTransform(V8ZParserConfig* inConfig, unsigned long inLineCount)
        : fLineCount(inLineCount), fConfig(inConfig) {}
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
    V8ZParserConfig* _Config() const { return fConfig; }

    unsigned long fLineCount;
    std::vector<champoper> fBuffer;
    V8ZParserConfig* fConfig;
};

namespace gram_detail {
// The process-wide counters of automatic variable names (next values).
int NextForEachNumber();
int NextUseNumber();
}  // namespace gram_detail
