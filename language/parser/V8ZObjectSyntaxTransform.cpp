// The object-syntax transform (see V8ZObjectSyntaxTransform.h): rewrites
// nodes in place or puts the rewritten node at the place of the old one in
// its parent, so that the renderer keeps the source line structure.
#include "language/parser/V8ZObjectSyntaxTransform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "language/parser/V8ZParser.h"
#include "language/tokenizer/VTokensToText.h"

using namespace gram_detail;

namespace gram_detail {

namespace {
// Counted with relaxed atomics: the numbers only have to differ within one
// method, but a plain shared counter would be a data race.
std::atomic<int32_t> sForEachCounter{0};
// Kept apart from the For each counter: the two sorts of names differ in their prefix, so a For
// each and a Use may carry the same number.
std::atomic<int32_t> sUseCounter{0};
}  // namespace

// fetch_add returns the value before the addition, so the first number handed out is 1 and two
// threads calling at once get different ones.
int NextForEachNumber() { return sForEachCounter.fetch_add(1, std::memory_order_relaxed) + 1; }
int NextUseNumber() { return sUseCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace gram_detail

namespace {

using Node = V8ZParseTreeNode;

// These are the kinds at which _Walk hands a subtree to transform. A kind handled in transform but
// not listed here would be reached only when it lies below one that is.
bool IsObjectSyntaxKind(uint8_t inKind)
{
    return inKind == tokenMember || inKind == tokenLeftSubscript || inKind == tokenObjectCall ||
           inKind == tokenForEach || inKind == tokenUse;
}

// Pre-order walk telling whether a subtree holds object syntax.
bool HoldsObjectSyntax(const Node* inNode)
{
    if (inNode == nullptr)
        return false;
    if (inNode->GetKind() <= 49 && IsObjectSyntaxKind(inNode->GetKind()))
        return true;
    for (const Node* child : inNode->fChildren)
        if (HoldsObjectSyntax(child))
            return true;
    return false;
}

// Makes a node for a token that does not come from the source. The constructor takes an unsigned
// index, so 0 is passed and then overwritten with -1, which keeps the node from pointing at the
// first source token.
Node* Built(V8ZParserConfig* c, const champoper& inToken)
{
    auto* node = new Node(c, inToken, 0);
    node->fTokenIndex = -1;
    return node;
}

// Null arguments are left out and the later ones move up, which lets callers pass optional parts
// directly. Without arguments the command gets no list node at all, as for kCmdNull.
Node* Command(V8ZParserConfig* c, int inNumber, std::initializer_list<Node*> inArgs)
{
    Node* node = Built(c, CommandToken(inNumber));
    if (inArgs.size() > 0) {
        Node* list = new Node(c, lastTokenConst, -1, -1);
        for (Node* arg : inArgs)
            if (arg != nullptr)
                arg->setParent(list);
        list->setParent(node);
    }
    return node;
}

// The payload of a text constant starts with its type byte; the text itself begins at offset 2,
// unlike the name of a variable, which begins at offset 0.
Node* TextConstant(V8ZParserConfig* c, const ovak::VString& inText)
{
    champoper t = KindToken(constante);
    t.payload[0] = kConstText;
    (void)VStringToTokenString(inText, t.payload + 2, 256);
    return Built(c, t);
}

Node* AutoVariable(V8ZParserConfig* c, const ovak::VString& inName)
{
    champoper t = KindToken(localvar);
    (void)VStringToTokenString(inName, t.payload, 256);
    return Built(c, t);
}

Node* Operation(V8ZParserConfig* c, uint8_t inCode, Node* a, Node* b)
{
    champoper t = KindToken(operation);
    t.payload[0] = inCode;
    Node* node = Built(c, t);
    Binary(node, a, b);
    return node;
}

Node* Assignment(V8ZParserConfig* c, Node* inLeft, Node* inRight)
{
    Node* node = new Node(c, assigne, -1, -1);
    Binary(node, inLeft, inRight);
    return node;
}

// Puts inNew at inOld's place among its parent's children; inOld leaves.
void ReplaceInParent(Node* inOld, Node* inNew)
{
    // inNew may still hang below inOld or elsewhere in the tree, so it is detached before its new
    // place is looked up.
    inNew->setParent(nullptr);
    Node* parent = inOld->fParent;
    if (parent == nullptr)
        return;
    auto it = std::find(parent->fChildren.begin(), parent->fChildren.end(), inOld);
    if (it == parent->fChildren.end())
        return;
    *it = inNew;
    // The link is set by hand because setParent would append inNew as the last child and so move
    // the statement behind its siblings.
    inNew->fParent = parent;
    inOld->fParent = nullptr;
}

// Detaches every child and returns them in order.
std::vector<Node*> TakeChildren(Node* inNode)
{
    // The links are cut directly: calling setParent on each child would erase from the list being
    // walked. The detached nodes stay owned by the configuration, so dropping them leaks nothing.
    std::vector<Node*> children = inNode->fChildren;
    for (Node* child : children)
        child->fParent = nullptr;
    inNode->fChildren.clear();
    return children;
}

ovak::VString MemberName(const Node* inMember)
{
    ovak::VString name;
    if (inMember != nullptr)
        TokenStringToVString(inMember->fToken.payload, name);
    return name;
}

// Numbered("_8Z_auto_iter_", 7) gives "_8Z_auto_iter_7".
ovak::VString Numbered(const char* inPrefix, int inNumber)
{
    ovak::VString name(inPrefix);
    name.AppendCString(std::to_string(inNumber).c_str());
    return name;
}

}  // namespace

bool V8ZObjectSyntaxToCommandsTransform::operator()(V8ZParseTreeNode** ioRoot)
{
    // The root goes down by reference, so when the top node itself is replaced the caller's
    // pointer follows.
    if (ioRoot != nullptr && *ioRoot != nullptr && _Config() != nullptr)
        _Walk(*ioRoot);
    return true;
}

void V8ZObjectSyntaxToCommandsTransform::_Walk(V8ZParseTreeNode*& ioNode)
{
    Node* n = ioNode;
    // An assignment is handed over whole, because object syntax on its left side turns the entire
    // statement into a command. One without object syntax is not touched.
    if (n->GetKind() == assigne) {
        if (HoldsObjectSyntax(n))
            transform(ioNode);
        return;
    }
    if (n->GetKind() == fonction) {
        const int number = CommandNumber(n->fToken);
        // Only an assertion with exactly one argument gets the text, so one that already has a
        // second argument keeps it. This runs before the children are walked, while the condition
        // still has its source form; later the text would show the private commands.
        if ((number == kCmdAsserted || number == kCmdAssert) && n->fChildren.size() == 1 &&
            n->fChildren[0]->GetKind() == lastTokenConst && n->fChildren[0]->fChildren.size() == 1)
            TransformAssert(n);
    }
    if (IsObjectSyntaxKind(n->GetKind())) {
        transform(ioNode);
        return;
    }
    for (size_t i = 0; i < n->fChildren.size(); ++i) {
        // The local copy is enough: a replacement is also written into the parent's child list by
        // ReplaceInParent, at the same index, so the loop goes on correctly.
        Node* child = n->fChildren[i];
        _Walk(child);
    }
}

// Rewrites a subtree from the leaves up, except that calls and assignments to properties are
// handled before their children. These two need to see the member node below them while it is
// still one; the general pass would turn it into a read.
void V8ZObjectSyntaxToCommandsTransform::transform(V8ZParseTreeNode*& ioNode)
{
    Node* n = ioNode;
    if (n == nullptr)
        return;
    if (n->GetKind() == tokenObjectCall)
        TransformCall(ioNode);
    n = ioNode;
    if (n->GetKind() == assigne && !n->fChildren.empty()) {
        Node* left = n->fChildren[0];
        if (left->GetKind() == leftstring && !left->fChildren.empty() &&
            (left->fChildren[0]->GetKind() == tokenMember || left->fChildren[0]->GetKind() == tokenLeftSubscript) &&
            left->fChildren[0]->fChildren.size() == 2 && n->fChildren.size() == 2) {
            // The assignment becomes a command here. Its object, key, index and value are only
            // moved into the argument list, and the loop over the children below rewrites them.
            TransformAssignStringProperty(ioNode);
            n = ioNode;
        } else if ((left->GetKind() == tokenMember || left->GetKind() == tokenLeftSubscript) &&
                   left->fChildren.size() == 2 && n->fChildren.size() == 2) {
            // Rewriting the left side makes it take the place of the whole assignment, so the line
            // flag and the position in the parent are noted first and the new node is picked up
            // from that position. Without a parent the new node is left itself.
            const bool isLine = n->fIsLine;
            Node* parent = n->fParent;
            size_t place = 0;
            if (parent != nullptr)
                place = size_t(std::find(parent->fChildren.begin(), parent->fChildren.end(), n) -
                               parent->fChildren.begin());
            transform(left);
            n = parent != nullptr && place < parent->fChildren.size() ? parent->fChildren[place] : left;
            n->fIsLine = isLine;
            ioNode = n;
        }
    }
    // After a property assignment this pass reaches the value, which has become the third argument
    // of the set command. Object and key are visited again, but hold nothing more to rewrite.
    for (size_t i = 0; i < n->fChildren.size(); ++i) {
        Node* child = n->fChildren[i];
        transform(child);
    }
    switch (n->GetKind()) {
        case tokenMember:
            if (n->fChildren.size() == 2)
                TransformToken(ioNode);
            break;
        case tokenLeftSubscript:
            if (n->fChildren.size() == 2)
                TransformSubscript(ioNode);
            break;
        case tokenForEach: TransformForEach(ioNode); break;
        case tokenUse: TransformUse(ioNode); break;
        default: break;
    }
}

// Turns the access node itself into the command, so it keeps its line. For $o.a.b:=5 the inner
// member has a member as parent and becomes a read, the outer one is the left child of the
// assignment and becomes a set: kCmdObSet(kCmdObGet($o;"a");"b";5).
void V8ZObjectSyntaxToCommandsTransform::_ObjectAccess(V8ZParseTreeNode*& ioNode, V8ZParseTreeNode* inKey)
{
    V8ZParserConfig* c = _Config();
    Node* n = ioNode;
    Node* object = n->fChildren[0];
    TakeChildren(n);
    Node* assignment = n->fParent;
    if (assignment != nullptr && assignment->GetKind() == assigne && assignment->fChildren.size() == 2 &&
        assignment->fChildren[0] == n) {
        // The left side of an assignment: a set in the assignment's place.
        Node* value = assignment->fChildren[1];
        n->fToken = CommandToken(kCmdObSet);
        // Object, key and value must be free of their old parents before the list takes them; this
        // also detaches n, which then replaces the assignment.
        TakeChildren(assignment);
        Node* list = new Node(c, lastTokenConst, -1, -1);
        Control(list, 3, object, inKey, value);
        list->setParent(n);
        if (assignment->fParent != nullptr)
            ReplaceInParent(assignment, n);
        else
            n->fParent = nullptr;
        ioNode = n;
        return;
    }
    n->fToken = CommandToken(kCmdObGet);
    Node* list = new Node(c, lastTokenConst, -1, -1);
    Binary(list, object, inKey);
    list->setParent(n);
}

void V8ZObjectSyntaxToCommandsTransform::TransformToken(V8ZParseTreeNode*& ioNode)
{
    Node* n = ioNode;
    if (n->fChildren.size() != 2)
        return;
    // The member name becomes a text constant, so a.b and a["b"] end in the same command.
    _ObjectAccess(ioNode, TextConstant(_Config(), MemberName(n->fChildren[1])));
}

void V8ZObjectSyntaxToCommandsTransform::TransformSubscript(V8ZParseTreeNode*& ioNode)
{
    Node* n = ioNode;
    if (n->fChildren.size() != 2)
        return;
    // The key is read here, after transform has rewritten the children, so object syntax inside
    // the brackets is already a command.
    Node* key = n->fChildren[1];
    _ObjectAccess(ioNode, key);
}

// Flattens callee and arguments into one list: $o.f(1;2) becomes kCmdObCall($o;"f";1;2). The
// arguments are rewritten afterwards by the child loop of transform.
void V8ZObjectSyntaxToCommandsTransform::TransformCall(V8ZParseTreeNode*& ioNode)
{
    V8ZParserConfig* c = _Config();
    Node* n = ioNode;
    if (n->fChildren.empty())
        return;
    Node* callee = n->fChildren[0];
    if ((callee->GetKind() != tokenMember && callee->GetKind() != tokenLeftSubscript) || callee->fChildren.size() != 2)
        return;   // a call of a call result: left as it is
    transform(callee->fChildren[0]);
    // Fetched only after the call above, which may have put another node in this place.
    Node* object = callee->fChildren[0];
    Node* key;
    if (callee->GetKind() == tokenMember) {
        key = TextConstant(c, MemberName(callee->fChildren[1]));
    } else {
        transform(callee->fChildren[1]);
        key = callee->fChildren[1];
    }
    std::vector<Node*> args;
    if (n->fChildren.size() >= 2)
        args = TakeChildren(n->fChildren[1]);
    TakeChildren(callee);
    TakeChildren(n);
    // A call that is a statement of its own has no use for a result and takes the command without
    // one.
    n->fToken = CommandToken(n->fIsLine ? kCmdObCallNoReturn : kCmdObCall);
    Node* list = new Node(c, lastTokenConst, -1, -1);
    Binary(list, object, key);
    for (Node* arg : args)
        arg->setParent(list);
    list->setParent(n);
}

// Setting character 3 of $o.a to "x" becomes kCmdObSetString($o;"a";3;"x"). The object is passed
// with the key, not the text read from it, so that the command can write the changed property
// back.
void V8ZObjectSyntaxToCommandsTransform::TransformAssignStringProperty(V8ZParseTreeNode*& ioAssignment)
{
    V8ZParserConfig* c = _Config();
    Node* a = ioAssignment;
    Node* left = a->fChildren[0];
    Node* value = a->fChildren[1];
    Node* property = left->fChildren[0];
    Node* index = left->fChildren.size() > 1 ? left->fChildren[1] : nullptr;
    Node* object = property->fChildren[0];
    Node* key = property->GetKind() == tokenMember ? TextConstant(c, MemberName(property->fChildren[1]))
                                                   : property->fChildren[1];
    TakeChildren(property);
    TakeChildren(left);
    TakeChildren(a);
    Node* command = Command(c, kCmdObSetString, {object, key, index, value});
    command->fIsLine = true;
    // A new node is stamped with the configuration's current line, which is no longer that of this
    // statement, so the line is copied.
    command->fLine = a->fLine;
    if (a->fParent != nullptr)
        ReplaceInParent(a, command);
    ioAssignment = command;
}

void V8ZObjectSyntaxToCommandsTransform::TransformAssert(V8ZParseTreeNode* inCommand)
{
    V8ZParserConfig* c = _Config();
    Node* list = inCommand->fChildren[0];
    if (fBuffer.size() < 4096)
        fBuffer.resize(4096);
    unsigned long count = 0;
    V8ZParser::ToTokenList(list->fChildren[0], fBuffer, count, true, false, true, c);
    ovak::VString text;
    for (unsigned long i = 0; i < count; ++i)
        CTokens2Text::ChampOperToString(nullptr, fBuffer[i], text, 0, nullptr, nullptr);
    // setParent appends, so the text becomes the second argument after the condition.
    TextConstant(c, text)->setParent(list);
}

// Simple and While forms become: declare the iterator variable, assign kCmdMakeIter to it, loop
// with tantque on kCmdNextIter, then set the variable to Null. The children are already rewritten
// here, so a nested For each has taken its number before the outer one.
void V8ZObjectSyntaxToCommandsTransform::TransformForEach(V8ZParseTreeNode*& ioNode)
{
    V8ZParserConfig* c = _Config();
    Node* n = ioNode;
    if (n->fChildren.size() < 2)
        return;
    const int number = NextForEachNumber();
    const ovak::VString it = Numbered("_8Z_auto_iter_", number);
    const bool lineMode = fLineCount == 1;

    std::vector<Node*> children = TakeChildren(n);
    Node* variable = children[0];
    Node* collection = children[1];
    Node* block = nullptr;
    size_t last = children.size();
    // The block is recognised as a last child of kind unused behind variable and collection. It is
    // taken off the range so that it isn't counted as a bound.
    if (!lineMode && last > 2 && children[last - 1]->GetKind() == unused)
        block = children[--last];
    Node* condition = nullptr;
    uint8_t form = 0;   // 0 simple, tantque While, jusqua Until
    std::vector<Node*> bounds;
    for (size_t i = 2; i < last; ++i) {
        const uint8_t kind = children[i]->GetKind();
        if ((kind == tantque || kind == jusqua) && form == 0) {
            form = kind;
            // The first While or Until fixes the form; whatever follows it is ignored. Before it,
            // up to two children are taken as bounds.
            condition = children[i]->fChildren.empty() ? nullptr : children[i]->fChildren[0];
        } else if (form == 0 && bounds.size() < 2) {
            bounds.push_back(children[i]);
        }
    }
    if (condition != nullptr)
        condition->setParent(nullptr);
    // Gives a While or Until without an expression the command kCmdFalse, so the code below may
    // use condition without a null test.
    if (condition == nullptr && form != 0)
        condition = Built(c, CommandToken(kCmdFalse));

    Node* declare = Command(c, kCmdForceObject, {AutoVariable(c, it)});
    Node* makeIter = Command(c, kCmdMakeIter, {collection, bounds.size() > 0 ? bounds[0] : nullptr,
                                               bounds.size() > 1 ? bounds[1] : nullptr});
    Node* start = Assignment(c, AutoVariable(c, it), makeIter);
    Node* next = Command(c, kCmdNextIter, {AutoVariable(c, it), variable});
    Node* loop;
    // The Until form tests after the block: an outer si fetches the first element, and an inner
    // repeter holds the block and ends on the condition or on a failed kCmdNextIter. An empty
    // collection thus never enters the block.
    if (form == jusqua) {
        loop = Built(c, KindToken(si));
        Node* repeat = new Node(c, repeter, -1, -1);
        // Variable and condition are needed twice, and a node can have only one parent, hence the
        // copies. The negated condition goes along as third argument.
        Node* again = Command(c, kCmdNextIter, {AutoVariable(c, it), variable->DeepCopy(c),
                                                Command(c, kCmdNot, {condition->DeepCopy(c)})});
        if (!lineMode) {
            if (block != nullptr)
                block->setParent(repeat);
            Operation(c, stou, condition, Command(c, kCmdNot, {again}))->setParent(repeat);
        }
        Binary(loop, next, repeat);
    } else {
        loop = Built(c, KindToken(tantque));
        Unary(loop, form == tantque ? Operation(c, stet, next, condition) : next);
        if (!lineMode && block != nullptr)
            block->setParent(loop);
    }
    // The pieces are grouped under one tokenSequence node, which takes the single place of the old
    // one, so the sibling positions do not shift.
    Node* sequence = new Node(c, tokenSequence, -1, -1);
    Control(sequence, 3, declare, start, loop);
    // In line mode the lone header renders alone: the end of the loop is not there.
    if (!lineMode)
        Assignment(c, AutoVariable(c, it), Command(c, kCmdNull, {}))->setParent(sequence);
    if (n->fParent != nullptr)
        ReplaceInParent(n, sequence);
    ioNode = sequence;
}

// With number 3, the variable _8Z_auto_mutex_3 is declared, receives the result of kCmdUse, and is
// passed to kCmdEndUse after the block. It is what ties the end to its own Use when several are
// nested.
void V8ZObjectSyntaxToCommandsTransform::TransformUse(V8ZParseTreeNode*& ioNode)
{
    V8ZParserConfig* c = _Config();
    Node* n = ioNode;
    if (n->fChildren.empty())
        return;
    const int number = NextUseNumber();
    const ovak::VString m = Numbered("_8Z_auto_mutex_", number);
    std::vector<Node*> children = TakeChildren(n);
    Node* sequence = new Node(c, tokenSequence, -1, -1);
    Binary(sequence, Command(c, kCmdForceObject, {AutoVariable(c, m)}),
           Assignment(c, AutoVariable(c, m), Command(c, kCmdUse, {children[0]})));
    Node* result = sequence;
    if (children.size() >= 2) {
        // A lone Use header (line mode) has no block and no End use: its
        // line becomes the declaration and the Use alone.
        Node* end = Command(c, kCmdEndUse, {AutoVariable(c, m)});
        end->fIsLine = true;
        result = new Node(c, unused, -1, -1);
        Control(result, 3, sequence, children[1], end);
    }
    if (n->fParent != nullptr)
        ReplaceInParent(n, result);
    ioNode = result;
}
