// Parse tree nodes, the parser configuration and the lexer of the grammar
// parser: the configuration owns every node made for its parse, and the
// lexer hands its tokens to the grammar as terminals (a member token as two).
#include "language/parser/detail/V8ZParseTree.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "language/parser/detail/grammar8z.hpp"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokens/V8ZTokens.h"

// yylex compares and returns kTerm constants alongside the generated terminal names. If the
// declarations in the grammar are reordered, these checks stop the build instead of letting the
// lexer hand out wrong terminals.
static_assert(int(TOKENMEMBER) == int(kTermTokenMember), "terminal numbers follow the grammar's declarations");
static_assert(int(DOT) == int(kTermDot) && int(NONE) == int(kTermNone) && int(EOL) == int(kTermEOL), "lexer terminals");
static_assert(int(START_STATEMENT) == int(kTermStartStatement) && int(START_LINE) == int(kTermStartLine), "start terminals");
static_assert(CONSTANTE == 258 && UNARY == 340, "terminals are numbered from 258");

namespace gram_detail {

// Every byte is cleared first, so payload and subKind are zero unless the caller fills them.
champoper KindToken(uint8_t inKind)
{
    champoper t;
    std::memset(&t, 0, sizeof t);
    t.kind = inKind;
    return t;
}

// The number is stored as 16 bits at the start of the payload, so it must fit an int16_t. It is
// copied bytewise because the payload promises no alignment.
champoper CommandToken(int inNumber)
{
    champoper t = KindToken(fonction);
    int16_t n = int16_t(inNumber);
    std::memcpy(t.payload, &n, 2);
    return t;
}

// The kind is not checked: the result means something only for a fonction token, so callers test
// the kind first.
int CommandNumber(const champoper& inToken)
{
    int16_t n;
    std::memcpy(&n, inToken.payload, 2);
    return n;
}

}  // namespace gram_detail

using namespace gram_detail;

// ---------------------------------------------------------------- nodes

V8ZParseTreeNode::V8ZParseTreeNode(V8ZParserConfig* inConfig, unsigned char inKind, int inRangeStart, int inRangeEnd)
    : fToken(KindToken(inKind)), fRangeStart(inRangeStart), fRangeEnd(inRangeEnd)
{
    // From here on the configuration owns the node and deletes it. Nodes must therefore be made
    // with new and never be deleted by a caller.
    inConfig->_Adopt(this);
}

V8ZParseTreeNode::V8ZParseTreeNode(V8ZParserConfig* inConfig, const champoper& inToken, unsigned long inTokenIndex)
    : fToken(inToken), fTokenIndex(int64_t(inTokenIndex))
{
    inConfig->_Adopt(this);
}

// Moves the node to the end of the new parent's children; null only detaches it. Calling it with
// the present parent moves the node to the last place. As it erases from the old parent's list,
// code that walks this list must work on a copy.
void V8ZParseTreeNode::setParent(V8ZParseTreeNode* inParent)
{
    if (fParent != nullptr) {
        auto& siblings = fParent->fChildren;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
    }
    fParent = inParent;
    if (inParent != nullptr)
        inParent->fChildren.push_back(this);
}

unsigned long V8ZParseTreeNode::ComputeSize() const
{
    // The node counts itself, so a node with two leaves has size 3.
    unsigned long size = 1;
    for (const V8ZParseTreeNode* child : fChildren)
        size += child->ComputeSize();
    return size;
}

// Copies token, token index and children in order. The copy has no parent and no partner, and its
// line comes from the configuration's current state, not from the original; the line flag and the
// range are not carried over either.
V8ZParseTreeNode* V8ZParseTreeNode::DeepCopy(V8ZParserConfig* inConfig) const
{
    auto* copy = new V8ZParseTreeNode(inConfig, fToken, 0);
    copy->fTokenIndex = fTokenIndex;
    for (const V8ZParseTreeNode* child : fChildren)
        child->DeepCopy(inConfig)->setParent(copy);
    return copy;
}

// Keeps partnership mutual by releasing the former partners of both sides. With pairs A-B and C-D,
// A.SetPartner(C) leaves A-C, and B and D without a partner. Null dissolves the pair on both
// sides.
void V8ZParseTreeNode::SetPartner(V8ZParseTreeNode* inPartner)
{
    if (fPartner != nullptr && fPartner != inPartner && fPartner->fPartner == this)
        fPartner->fPartner = nullptr;
    fPartner = inPartner;
    if (inPartner != nullptr) {
        if (inPartner->fPartner != nullptr && inPartner->fPartner != this && inPartner->fPartner->fPartner == inPartner)
            inPartner->fPartner->fPartner = nullptr;
        inPartner->fPartner = this;
    }
}

// ---------------------------------------------------------------- builders

void Binary(V8ZParseTreeNode* p, V8ZParseTreeNode* a, V8ZParseTreeNode* b)
{
    // Without a parent both children stay where they were.
    if (p == nullptr)
        return;
    if (a != nullptr)
        a->setParent(p);
    if (b != nullptr)
        b->setParent(p);
}

void Unary(V8ZParseTreeNode* p, V8ZParseTreeNode* a)
{
    if (p != nullptr && a != nullptr)
        a->setParent(p);
}

void ListConcat(V8ZParseTreeNode* p, V8ZParseTreeNode* a)
{
    Unary(p, a);
}

// Exactly n arguments must follow, each a V8ZParseTreeNode pointer, since va_arg cannot check
// this. Null ones are skipped by Unary.
void Control(V8ZParseTreeNode* p, int n, ...)
{
    va_list args;
    va_start(args, n);
    for (int i = 0; i < n; ++i) {
        auto* child = va_arg(args, V8ZParseTreeNode*);
        Unary(p, child);
    }
    va_end(args);
}

// Moves the first child of the trailer to the end of the header's children and empties the
// trailer. Any other children lose their parent, but live on until the configuration is destroyed.
void ManageRepeterConditionOwnership(V8ZParseTreeNode* inHeader, V8ZParseTreeNode* inTrailer)
{
    if (inHeader == nullptr || inTrailer == nullptr || inTrailer->fChildren.empty())
        return;
    V8ZParseTreeNode* condition = inTrailer->fChildren.front();
    condition->setParent(inHeader);
    for (V8ZParseTreeNode* rest : std::vector<V8ZParseTreeNode*>(inTrailer->fChildren))
        rest->fParent = nullptr;
    inTrailer->fChildren.clear();
}

// ---------------------------------------------------------------- configuration

V8ZParserConfig::V8ZParserConfig(const ovak::VString& inText, const ovak::V8ZDatabase* inDatabase, int inStartTerminal)
    : fDatabase(inDatabase)
{
    // The end-of-line tokens of the tokenizer are dropped and a single one is added at the end, so
    // the text counts as one line. Three tokens of text give a list of five: the three, plusrien
    // and lastTokenConst.
    CParser parser(false, const_cast<ovak::V8ZDatabase*>(inDatabase), false, nullptr, CParser::kObjectSyntaxOn);
    (void)parser.Parse(nullptr, inText, false, nullptr);
    const CTokenArray& array = parser.GetTokenArray();
    for (int i = 0; i < array.GetCount(); ++i) {
        const CToken* token = array.Get(i);
        if (token != nullptr && token->fToken.kind != plusrien)
            fTokens.push_back(token->fToken);
    }
    fTokens.push_back(KindToken(plusrien));
    fTokens.push_back(KindToken(lastTokenConst));
    _Start(inStartTerminal);
}

V8ZParserConfig::V8ZParserConfig(const V8ZTokens* inMethod, const ovak::V8ZDatabase* inDatabase, int inStartTerminal)
    : fDatabase(inDatabase)
{
    CopyTokens(inMethod);
    _Start(inStartTerminal);
}

V8ZParserConfig::V8ZParserConfig(std::vector<champoper> inTokens, const ovak::V8ZDatabase* inDatabase,
                                 int inStartTerminal)
    : fTokens(std::move(inTokens)), fDatabase(inDatabase)
{
    // The lexer relies on an end token to stop at.
    if (fTokens.empty() || fTokens.back().kind != lastTokenConst)
        fTokens.push_back(KindToken(lastTokenConst));
    _Start(inStartTerminal);
}

V8ZParserConfig::~V8ZParserConfig()
{
    // Deletes from the flat list and not through the tree, so nodes that were detached or replaced
    // are freed as well. Trees made with this configuration must not be used after it.
    for (V8ZParseTreeNode* node : fNodes)
        delete node;
}

void V8ZParserConfig::_Start(int inStartTerminal)
{
    // yylex hands out this terminal before the first token, which selects what the grammar parses.
    // The reserve is only an estimate of one node per token.
    fPending.push_back(inStartTerminal);
    fNodes.reserve(fTokens.size());
}

void V8ZParserConfig::_Adopt(V8ZParseTreeNode* inNode)
{
    // The line is the one current when the node is made. Code that makes nodes after the parse has
    // to set the line itself where it matters.
    inNode->fLine = fLine;
    fLastNode = inNode;
    fNodes.push_back(inNode);
}

// Lines are numbered from 1. Each ends with exactly one plusrien, even a line without a formula,
// so the number of end-of-line tokens equals the number of lines. A null method reads as one empty
// line.
void V8ZParserConfig::CopyTokens(const V8ZTokens* inMethod)
{
    if (inMethod == nullptr) {
        fTokens.push_back(KindToken(plusrien));
        fTokens.push_back(KindToken(lastTokenConst));
        return;
    }
    for (int line = 1; line <= inMethod->GetCount(); ++line) {
        calcrec** formula = inMethod->GetLine(line);
        if (formula != nullptr) {
            for (V8ZTokenIterator it(formula); it.IsValid(); ++it) {
                if (it.GetToken().kind != plusrien)
                    fTokens.push_back(it.GetToken());
            }
        }
        fTokens.push_back(KindToken(plusrien));
    }
    fTokens.push_back(KindToken(lastTokenConst));
}

void V8ZParserConfig::AddLine(V8ZParseTreeNode* inNode)
{
    if (inNode == nullptr)
        return;
    fLines.push_back(inNode);
    inNode->fIsLine = true;
}

void V8ZParserConfig::AddLines(const std::vector<V8ZParseTreeNode*>& inNodes)
{
    for (V8ZParseTreeNode* node : inNodes)
        AddLine(node);
}

void V8ZParserConfig::SetLine(V8ZParseTreeNode* inNode, uint64_t inLine)
{
    // Lines count from 1; 0 or a number beyond the last line is ignored. Unlike AddLine this does
    // not set fIsLine on the new node.
    if (inLine >= 1 && inLine <= fLines.size())
        fLines[inLine - 1] = inNode;
}

int V8ZParserConfig::GetCurrentLineStartIndex() const
{
    if (fPosition - 1 <= 0)
        return 0;
    // fPosition is the next token to read, so the search begins before the last one read. If
    // plusrien is at index 3 and position is 6, the result is 4; at position 4 the plusrien was
    // just read and still belongs to its line, so the result is 0.
    for (int i = fPosition - 2; i >= 0; --i) {
        if (size_t(i) < fTokens.size() && fTokens[size_t(i)].kind == plusrien)
            return i + 1;
    }
    return 0;
}

void V8ZParserConfig::AddError(V8ZParseTreeNode* inNode, int32_t inCode)
{
    fErrors.emplace_back(inNode, inCode);
}

// ---------------------------------------------------------------- lexer

int GetYYTokenType(const champoper& inToken)
{
    // Indexed by the operation code in the first payload byte, so the order must follow these
    // codes: 0 gives PLUS, 24 gives BITTESTBOOL.
    static constexpr int kOperators[] = {
        PLUS, MOINS, DIVISE, MULTIPLIE, INFBOOL, SUPBOOL, EGALBOOL, DIFBOOL, ETBOOL,
        OUBOOL, PUISSANCE, INFEGAL, SUPEGAL, FOURCHBOOL, HOMOTHORIZ, HOMOTVERTI, DIVENT, XMODULO,
        XORBOOL, NOTBOOL, SHIFTRIGHTBOOL, SHIFTLEFTBOOL, BITSETBOOL, BITCLEARBOOL, BITTESTBOOL,
    };
    switch (inToken.kind) {
        case operation: {
            // The byte is read as signed, so values from 128 up turn negative and end as NONE
            // along with codes past the table.
            const int code = int8_t(inToken.payload[0]);
            if (code < 0 || code >= int(sizeof kOperators / sizeof kOperators[0]))
                return NONE;
            return kOperators[code];
        }
        case parametre: {
            uint16_t number;
            std::memcpy(&number, inToken.payload, 2);
            // The number 65535 stands for a parameter declaration instead of a numbered parameter.
            return number == 65535 ? PARAMDECL : PARAMETRE;
        }
        case comment:
            // Pieces of block comments give NONE, which makes yylex skip them; other comments
            // reach the grammar as COMMENT.
            return inToken.subKind == kCommentBlockOpen || inToken.subKind == kCommentBlockClose ||
                           inToken.subKind == kCommentBlockText
                       ? NONE
                       : COMMENT;
        case lastTokenConst: return END;
        case fonction: return FONCTION;
        case constante: return CONSTANTE;
        case xcritere: return XCRITERE;
        case pareng: return PARENG;
        case parend: return PAREND;
        case virgule: return VIRGULE;
        case assigne: return ASSIGNE;
        case variab: return VARIAB;
        case xproc: return XPROC;
        case tantque: return TANTQUE;
        case fintant: return FINTANT;
        case si: return SI;
        case sinon: return SINON;
        case finsi: return FINSI;
        case caseof: return CASEOF;
        case deuxpoint: return DEUXPOINT;
        case endcase: return ENDCASE;
        case extern8z: return EXTERN8Z;
        case leftbracket: return LEFTBRACKET;
        case rightbracket: return RIGHTBRACKET;
        case localvar: return LOCALVAR;
        case errchar: return ERRCHAR;
        case pointeur: return POINTEUR;
        case pour: return POUR;
        case finpour: return FINPOUR;
        case repeter: return REPETER;
        case jusqua: return JUSQUA;
        case leftstring: return LEFTSTRING;
        case rightstring: return RIGHTSTRING;
        case globglobvar: return GLOBGLOBVAR;
        case xconstant: return XCONSTANT;
        case beginSQL: return BEGINSQL;
        case endSQL: return ENDSQL;
        case codeSQL: return CODESQL;
        case tokenVariable: return TOKENVARIABLE;
        case plusrien: return EOL;
        case tokenLeftSubscript: return LEFT_SUBSCRIPT;
        case tokenRightSubscript: return RIGHT_SUBSCRIPT;
        case tokenForEach: return FOREACH;
        case tokenEndForEach: return ENDFOREACH;
        case tokenUse: return USE;
        case tokenEndUse: return ENDUSE;
        default: return NONE;
    }
}

int yylex(V8ZParseTreeNode** outValue, V8ZParserConfig* ioConfig)
{
    auto& pending = ioConfig->fPending;
    // Start terminals are told apart by their number alone, so kTermTokenMember, which shares the
    // pending stack, has to lie below kTermStartStatement.
    if (!pending.empty() && pending.back() >= kTermStartStatement) {
        const int start = pending.back();
        pending.pop_back();
        *outValue = nullptr;
        return start;
    }
    for (;;) {
        // The input always ends with an end token; a position past it reads as the end.
        if (ioConfig->fPosition < 0 || size_t(ioConfig->fPosition) >= ioConfig->fTokens.size())
            return END;
        const int32_t index = ioConfig->fPosition;
        const champoper& token = ioConfig->fTokens[size_t(index)];
        int terminal = GetYYTokenType(token);
        if (token.kind == tokenMember) {
            // A member token is read twice. The first time a marker is pushed and DOT returned
            // without advancing; the next call finds the marker, removes it and returns
            // TOKENMEMBER with a node for the same token.
            if (pending.empty() || pending.back() != kTermTokenMember) {
                pending.push_back(kTermTokenMember);
                *outValue = nullptr;
                return DOT;
            }
            pending.pop_back();
            terminal = TOKENMEMBER;
        } else if (token.kind == lastTokenConst) {
            // The position does not move, so further calls return END again. No node is made for
            // the end token.
            return END;
        }
        if (size_t(ioConfig->fPosition) < ioConfig->fTokens.size())
            ++ioConfig->fPosition;
        // Only skipped comments are passed over here; another token with NONE still goes to the
        // grammar.
        if (token.kind == comment && terminal == NONE)
            continue;
        *outValue = new V8ZParseTreeNode(ioConfig, token, (unsigned long)index);
        return terminal;
    }
}
