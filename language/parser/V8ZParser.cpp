// The parser object: runs the grammar over a configuration, keeps the last
// configuration, and renders parse trees back into tokenized lines (one
// output line per source line) and text.
#include "language/parser/V8ZParser.h"

#include <cstring>

#include "language/parser/V8ZObjectSyntaxTransform.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "language/tokens/V8ZTokens.h"
#include "values/VLocalizedStrings.h"

using gram_detail::KindToken;

namespace {
// The compiler's string list of the syntax error messages.
constexpr int kParseMessageList = 519;
}  // namespace

// Runs the grammar over a token configuration and turns parse trees back into tokens or text. Each
// Parse overload builds a configuration and passes it to _Run, which keeps it in fConfig and calls
// yyparse. The tree and the recorded errors live with that configuration, so a returned root is
// valid until the next parse or the end of the parser. For output, ToTokenList writes a subtree
// into one flat token buffer, CreateTokens cuts that buffer into lines at the plusrien tokens, and
// ToString makes text of those lines. CreatePreprocessedMethodTokens chains parse, transform and
// rendering, then reads the errors from the same configuration.
V8ZParser* V8ZParser::CreateParser(ovak::V8ZDatabase* inDatabase, bool)
{
    return new V8ZParser(inDatabase);
}

V8ZParser::~V8ZParser()
{
    // Takes the last tree and its errors along, so no node or error obtained from this parser may
    // be used afterwards.
    delete fConfig;
}

void V8ZParser::Release()
{
    // The count starts at 1 for the creator. SetDeleteOnRelease(true) has to come before the last
    // Release: with the flag off, a count of 0 leaves the parser alive.
    if (--fReferences == 0 && fDeleteOnRelease)
        delete this;
}

// Takes ownership of inConfig: it stays in fConfig until the next parse or the destructor deletes
// it.
V8ZParseTreeNode* V8ZParser::_Run(V8ZParserConfig* inConfig)
{
    delete fConfig;
    fConfig = inConfig;
    fLastResult = yyparse(fConfig);
    // A failed parse hides its partial tree but keeps the configuration, so callers can still read
    // fErrors and fLine from GetConfig().
    if (fLastResult != 0) {
        fConfig->fRoot = nullptr;
        return nullptr;
    }
    // CreateTokens climbs to the root to read this count when it sizes its buffer. A result of 0
    // can still come with a null root, hence the test.
    if (fConfig->fRoot != nullptr)
        fConfig->fRoot->fTokenCount = fConfig->fTokens.size();
    return fConfig->fRoot;
}

V8ZParseTreeNode* V8ZParser::Parse(const ovak::VString& inText)
{
    // The previous tree dies first: nodes of the new parse never mix with it.
    delete fConfig;
    // _Run deletes fConfig again; without this reset it would free the same configuration twice.
    fConfig = nullptr;
    return _Run(new V8ZParserConfig(inText, fDatabase, kTermStartLine));
}

V8ZParseTreeNode* V8ZParser::Parse(const V8ZTokens* inMethod)
{
    delete fConfig;
    fConfig = nullptr;
    // The start terminal selects the grammar's entry: a whole method here, a single line in the
    // other two overloads.
    return _Run(new V8ZParserConfig(inMethod, fDatabase, kTermStartMethod));
}

V8ZParseTreeNode* V8ZParser::Parse(calcrec** inLine)
{
    delete fConfig;
    fConfig = nullptr;
    // The same input as a method of that one line.
    std::vector<champoper> tokens;
    // A null line is accepted and parses as an empty one, made of the two closing tokens alone.
    if (inLine != nullptr) {
        for (V8ZTokenIterator it(inLine); it.IsValid(); ++it)
            tokens.push_back(it.GetToken());
    }
    // The configuration takes a token vector as it is, so the end of line (plusrien) and the end
    // of input (lastTokenConst) have to be added here, in this order.
    tokens.push_back(KindToken(plusrien));
    tokens.push_back(KindToken(lastTokenConst));
    return _Run(new V8ZParserConfig(std::move(tokens), fDatabase, kTermStartLine));
}

// ---------------------------------------------------------------- rendering

namespace {

// Writes a subtree depth first into a buffer that belongs to the caller. The flag L passed down
// the recursion is line mode: loops and SQL blocks then write their header without body and
// closing keyword.
struct Renderer {
    std::vector<champoper>& out;
    unsigned long& pos;
    bool skipLines;
    V8ZParserConfig* config;

    void Put(const champoper& inToken)
    {
        // Grows to at least twice the size, so long outputs need few reallocations: a full buffer
        // of 4096 goes to 8192. For an empty vector doubling gives 0, and pos + 1 = 1 is used
        // instead.
        if (pos >= out.size())
            out.resize(pos + 1 > out.size() * 2 ? pos + 1 : out.size() * 2);
        out[pos++] = inToken;
    }
    void Kind(uint8_t inKind) { Put(KindToken(inKind)); }
    // 0xFF stands for "nothing written yet", so callers can compare the result without testing pos
    // first.
    uint8_t LastKind() const { return pos > 0 ? out[pos - 1].kind : uint8_t(0xFF); }

    void Node(const V8ZParseTreeNode* n, bool L, bool top);
    void R(const V8ZParseTreeNode* n, bool L) { Node(n, L, false); }
};

// The first two payload bytes hold the parameter number; 65535 marks a parameter whose number is
// given by an expression, which Node writes in brackets from the child. The bytes are copied out
// because the payload need not be aligned for a 16-bit read.
bool ParamByExpression(const champoper& inToken)
{
    uint16_t number;
    std::memcpy(&number, inToken.payload, 2);
    return number == 65535;
}

void Renderer::Node(const V8ZParseTreeNode* n, bool L, bool top)
{
    // GetChild returns null for an index out of range, so this test lets the cases below pass on
    // an absent child, which then writes nothing.
    if (n == nullptr)
        return;
    // With skipLines, nested line nodes are left out while the node the caller asked for is still
    // written, even if it is a line itself.
    if (skipLines && n->fIsLine && !top)
        return;
    const size_t count = n->fChildren.size();
    // Remembered for the end of the method: a line end is added unless this node itself wrote
    // something that already ends with one. A plusrien left by an earlier row does not count.
    const unsigned long rowStart = pos;
    auto c = [n](size_t i) { return n->GetChild(i); };
    switch (n->GetKind()) {
        case fonction:
        case xproc:
        case extern8z:
            Put(n->fToken);
            // An argument list without entries writes the bare name, without parentheses. An error
            // range has no children either but stands for source tokens, so it keeps them.
            if (count == 1 && (!c(0)->fChildren.empty() || c(0)->GetKind() == tokenErrorRange)) {
                Kind(pareng);
                R(c(0), L);
                Kind(parend);
            }
            break;
        case constante: {
            champoper t = n->fToken;
            // A text held as a text value goes out as a short text constant;
            // the token text already keeps to the 255 bytes of token strings.
            if (t.payload[0] == 33)
                t.payload[0] = kConstText;
            Put(t);
            break;
        }
        case pareng:
            if (count == 1) {
                Kind(pareng);
                R(c(0), L);
                Kind(parend);
            }
            break;
        case plusrien:
            break;
        case parametre:
            if (!ParamByExpression(n->fToken)) {
                Put(n->fToken);
            } else if (count == 1) {
                Put(n->fToken);
                Kind(leftbracket);
                R(c(0), L);
                Kind(rightbracket);
            }
            break;
        case tantque:
            // The body is the second child outside line mode, while line mode expects a header
            // with the condition as its sole child. Other combinations write nothing.
            if ((count == 2 && !L) || (count == 1 && L)) {
                Kind(tantque);
                Kind(pareng);
                R(c(0), L);
                Kind(parend);
                Kind(plusrien);
                if (!L) {
                    R(c(1), false);
                    Kind(fintant);
                }
            }
            break;
        case si:
            if (count >= 1 && count <= 3) {
                Kind(si);
                Kind(pareng);
                R(c(0), L);
                Kind(parend);
                if (count == 3) {
                    Kind(plusrien);
                    R(c(1), L);
                    Kind(sinon);
                    Kind(plusrien);
                    // The third child is the node of the else branch, and its first child is the
                    // body; the sinon keyword has been written above.
                    R(c(2)->GetChild(0), L);
                    Kind(finsi);
                } else if (count == 2) {
                    // Inside a sequence the test and its body are joined by tokenSequence instead
                    // of a line end, so a statement built into a single row stays on that row.
                    Kind(n->fParent != nullptr && n->fParent->GetKind() == tokenSequence ? tokenSequence : plusrien);
                    R(c(1), L);
                    Kind(finsi);
                } else {
                    // A lone condition is a header row, with body and finsi left to other rows.
                    Kind(plusrien);
                }
            }
            break;
        case caseof:
            Kind(caseof);
            if (count > 0) {
                R(c(0), L);
                if (count >= 2)
                    R(c(1), L);
                if (count >= 3) {
                    Kind(sinon);
                    Kind(plusrien);
                    R(c(2)->GetChild(0), L);
                }
                Kind(endcase);
            }
            break;
        case deuxpoint:
            if (count == 1 || count == 2) {
                Kind(deuxpoint);
                Kind(pareng);
                R(c(0), L);
                Kind(parend);
                Kind(plusrien);
                if (count == 2)
                    R(c(1), L);
            }
            return;   // never followed by the line end of line nodes
        case comment:
        case codeSQL:
        case fintant:
        case sinon:
        case finsi:
        case endcase:
        case finpour:
        case tokenEndForEach:
        case tokenEndUse:
            Put(n->fToken);
            break;
        case pour:
            if (count >= 2) {
                Kind(pour);
                // A header that could not be parsed is kept as one error range; its source tokens
                // go out as they were, with no parentheses or commas added.
                if (count == 2 && c(0)->GetKind() == tokenErrorRange) {
                    R(c(0), L);
                } else {
                    Kind(pareng);
                    R(c(0), L);
                    Kind(virgule);
                    R(c(1), L);
                    // Outside line mode the last child is the body, so it must not be written as a
                    // header argument. With 4 children the header gets three arguments and the
                    // body follows; in line mode the same 4 children are all arguments.
                    if (count > 3 || (count == 3 && L)) {
                        Kind(virgule);
                        R(c(2), L);
                    }
                    if (count > 4 || (count == 4 && L)) {
                        Kind(virgule);
                        R(c(3), L);
                    }
                    Kind(parend);
                }
                Kind(plusrien);
                if (!L) {
                    R(c(count - 1), false);
                    Kind(finpour);
                }
            }
            break;
        case repeter:
            if (count == 2) {
                Kind(repeter);
                Kind(plusrien);
                R(c(0), L);
                Kind(jusqua);
                Kind(pareng);
                R(c(1), L);
                Kind(parend);
            } else if (count == 0) {
                Kind(repeter);
                Kind(plusrien);
            }
            break;
        case jusqua:
            Kind(jusqua);
            Kind(pareng);
            if (count == 1)
                R(c(0), L);
            Kind(parend);
            break;
        case beginSQL:
            Kind(beginSQL);
            Kind(plusrien);
            if (!L) {
                // The SQL rows hang under the first child, and each is rendered as a row of its
                // own.
                if (count > 0)
                    for (const V8ZParseTreeNode* line : c(0)->fChildren)
                        R(line, false);
                Kind(endSQL);
            }
            break;
        case unused:
        case lastTokenConst:
            for (size_t i = 0; i < count; ++i) {
                // Both kinds are plain lists, but lastTokenConst separates its entries with
                // virgule while unused writes them one after the other.
                if (i > 0 && n->GetKind() == lastTokenConst)
                    Kind(virgule);
                R(c(i), L);
            }
            break;
        case tokenMember:
            // A first payload byte other than 0 means the token carries the name itself; otherwise
            // the node joins its two children without a separator.
            if (n->fToken.payload[0] != 0) {
                Put(n->fToken);
            } else if (count == 2) {
                R(c(0), L);
                R(c(1), L);
            }
            break;
        case tokenObjectCall:
            if (count >= 1) {
                R(c(0), L);
                // Unlike the named calls above, an object call keeps its parentheses even without
                // arguments.
                Kind(pareng);
                if (count >= 2)
                    R(c(1), L);
                Kind(parend);
            }
            break;
        case tokenSequence:
            if (count >= 1) {
                R(c(0), L);
                for (size_t i = 1; i < count; ++i) {
                    Kind(tokenSequence);
                    R(c(i), L);
                }
                // The last statement may have ended the row already, as a lone si header does; a
                // second plusrien would add an empty line.
                if (LastKind() != plusrien)
                    Kind(plusrien);
            }
            break;
        case tokenErrorRange:
            // Ranges start out as -1, so a node that never received one writes nothing. The bounds
            // are indexes into the tokens of the parse, which is why the configuration is needed.
            if (config != nullptr && n->fRangeStart <= n->fRangeEnd && n->fRangeStart >= 0) {
                const size_t end = size_t(n->fRangeEnd) < config->fTokens.size() ? size_t(n->fRangeEnd)
                                                                                  : config->fTokens.size() - 1;
                for (size_t i = size_t(n->fRangeStart); i <= end; ++i) {
                    const champoper& t = config->fTokens[i];
                    // Stops at the first end of line, so a range that runs over several source
                    // lines gives back the rest of its first line.
                    if (t.kind == plusrien || t.kind == lastTokenConst)
                        break;
                    Put(t);
                }
            }
            break;
        default: {
            const uint8_t kind = n->GetKind();
            // Two children make an infix form, one child a prefix form, none a bare token. A
            // leftbracket over a and b gives a, [, b, and the block below adds the closing
            // bracket.
            if (count == 2) {
                R(c(0), L);
                Put(n->fToken);
                R(c(1), L);
            } else if (count == 1) {
                Put(n->fToken);
                R(c(0), L);
            } else if (count == 0) {
                Put(n->fToken);
            }
            if (count == 1 || count == 2) {
                if (kind == leftbracket)
                    Kind(rightbracket);
                else if (kind == leftstring)
                    Kind(rightstring);
                else if (kind == tokenLeftSubscript)
                    Kind(tokenRightSubscript);
            }
            break;
        }
    }
    // A row that already ended its line (a lone header in line mode) does
    // not get a second, empty line.
    if (n->fIsLine && !(pos > rowStart && out[pos - 1].kind == plusrien))
        Kind(plusrien);
}

}  // namespace

// On return ioPosition is one past the last token written. The vector may be longer and hold
// leftovers behind it, so take the position, not the size, as the end.
void V8ZParser::ToTokenList(const V8ZParseTreeNode* inNode, std::vector<champoper>& ioOut, unsigned long& ioPosition,
                            bool inLineMode, bool inSkipLines, bool inTop, V8ZParserConfig* inConfig)
{
    Renderer renderer{ioOut, ioPosition, inSkipLines, inConfig};
    renderer.Node(inNode, inLineMode, inTop);
}

V8ZTokens* V8ZParser::CreateTokens(const V8ZParseTreeNode* inNode, unsigned long inLineCount)
{
    const bool lineMode = inLineCount == 1;
    if (lineMode) {
        fBuffer.assign(4096, KindToken(plusrien));
    } else {
        const V8ZParseTreeNode* root = inNode;
        // The token count of the source is set on the root alone, so a subtree has to climb to
        // find it.
        while (root != nullptr && root->fParent != nullptr)
            root = root->fParent;
        // The larger estimate wins: 10 source tokens give 21, a subtree of 30 nodes gives 61, so
        // 61 entries are wanted. This merely spares reallocations, as Put grows the buffer when
        // needed.
        const size_t fromRoot = root != nullptr ? size_t(2 * root->fTokenCount + 1) : 1;
        const size_t fromNode = inNode != nullptr ? size_t(2 * inNode->ComputeSize() + 1) : 1;
        const size_t wanted = fromRoot > fromNode ? fromRoot : fromNode;
        if (fBuffer.size() < wanted)
            fBuffer.resize(wanted);
    }
    V8ZTokens* tokens = V8ZTokens::Create();
    if (tokens == nullptr)
        return nullptr;
    unsigned long count = 0;
    // Error ranges read their tokens from fConfig, so inNode has to come from this parser's last
    // parse.
    ToTokenList(inNode, fBuffer, count, lineMode, false, true, fConfig);

    V8ZFormulaBuilder builder;
    bool ok = true;
    // Turns the tokens gathered in the builder into one line. An empty builder is sent too, so
    // blank source rows keep their place in the line count.
    auto endLine = [&] {
        calcrec** line = builder.Create();
        if (line == nullptr || !tokens->AddLine(line))
            ok = false;
        builder.Clear();
    };
    // True while the builder holds tokens that no plusrien has closed yet. For a, plusrien, b the
    // loop adds one line, and the test after it adds the second.
    bool pending = false;
    for (unsigned long i = 0; i < count && ok; ++i) {
        const champoper& t = fBuffer[i];
        if (t.kind == plusrien) {
            endLine();
            pending = false;
        } else if (t.kind == tokenSequence) {
            // Separates the statements that the transform put on one line.
            ok = builder.Put(KindToken(errchar));
            pending = true;
        } else {
            ok = builder.Put(t);
            pending = true;
        }
    }
    if (ok && pending)
        endLine();
    // One failed token or line drops the whole result, so the caller never gets a partly filled
    // method.
    if (!ok) {
        tokens->Release();
        return nullptr;
    }
    return tokens;
}

void V8ZParser::ToString(const V8ZParseTreeNode* inNode, ovak::VString& ioText, unsigned long inLineCount)
{
    // The text is appended to ioText; when no tokens can be made, it stays as it was.
    V8ZTokens* tokens = CreateTokens(inNode, inLineCount);
    if (tokens == nullptr)
        return;
    for (int line = 1; line <= tokens->GetCount(); ++line) {
        for (V8ZTokenIterator it(tokens->GetLine(line)); it.IsValid(); ++it) {
            const champoper& t = it.GetToken();
            // A member token is written as its bare name, decoded straight from the payload
            // instead of through the general token printer.
            if (t.kind == tokenMember) {
                ovak::VString name;
                TokenStringToVString(t.payload, name);
                ioText.AppendString(name);
            } else {
                CTokens2Text::ChampOperToString(nullptr, t, ioText, 0, nullptr, nullptr);
            }
        }
        if (inLineCount > 1)
            ioText.AppendUniChar(u'\n');
    }
    tokens->Release();
}

void V8ZParser::TokensToString(V8ZTokens* inTokens, ovak::VString& ioText)
{
    if (inTokens == nullptr)
        return;
    for (int line = 1; line <= inTokens->GetCount(); ++line) {
        for (V8ZTokenIterator it(inTokens->GetLine(line)); it.IsValid(); ++it) {
            const champoper& t = it.GetToken();
            if (t.kind == plusrien || t.kind == errchar || t.kind == tokenSequence)
                ioText.AppendCString("; ");
            else
                CTokens2Text::ChampOperToString(nullptr, t, ioText, 0, nullptr, nullptr);
        }
        ioText.AppendUniChar(u'\n');
    }
}

V8ZTokens* V8ZParser::CreatePreprocessedMethodTokens(ovak::VCodeDescriptor* inMethod, const V8ZTokens* inTokens,
                                                     unsigned long inLineCount, V8ZParseErrorSink* inCompiler)
{
    V8ZParseTreeNode* root = Parse(inTokens);
    V8ZTokens* result = nullptr;
    // The transform receives the address of root and may replace it, so rendering has to use root
    // after the call.
    if (root != nullptr) {
        V8ZObjectSyntaxToCommandsTransform transform(GetConfig(), inLineCount);
        (void)transform(&root);
        result = CreateTokens(root, inLineCount);
    }
    // Without a sink the errors are not reported here, but they stay readable in the configuration
    // until the next parse.
    if (inCompiler == nullptr)
        return result;
    ovak::VString name;
    if (!inCompiler->GetCurrentMethodName(name))
        name = ovak::VString("n/a");
    // The grammar can give up without recording an error. The sink then gets message 1 of the list
    // at the line reached, so a failed parse is reported at least once.
    if (root == nullptr && (fConfig == nullptr || fConfig->fErrors.empty())) {
        ovak::VString message;
        Localize8ZString(kParseMessageList, 1, message);
        const int line = fConfig != nullptr ? int(fConfig->fLine) : 0;
        inCompiler->AddParseError(inMethod, line, name, message);
    } else if (fConfig != nullptr) {
        for (const V8ZParseError& error : fConfig->fErrors) {
            ovak::VString message;
            GetErrorMessage(error, message);
            inCompiler->AddParseError(inMethod, int(error.GetLineNb()), name, message);
        }
    }
    return result;
}

void V8ZParser::GetErrorMessage(const V8ZParseError& inError, ovak::VString& outMessage)
{
    outMessage.Clear();
    Localize8ZString(kParseMessageList, int(inError.GetCode()), outMessage);
    ovak::VString token;
    // An error without a node leaves the token text empty, and its line number is 0.
    if (inError.GetErrorNode() != nullptr)
        CTokens2Text::ChampOperToString(nullptr, inError.GetErrorNode()->GetToken(), token, 0, nullptr, nullptr);
    FormatLocalizedParameter(outMessage, ovak::VString("0"), token);
}

void V8ZParser::GetAfterTransformMethodCode(ovak::VCodeDescriptor* inMethod, V8ZTokens* inTokens, unsigned long inLineCount,
                                            ovak::VString& ioText)
{
    // A failed parse gives null here, which TokensToString ignores, so ioText is left unchanged.
    V8ZTokens* result = CreatePreprocessedMethodTokens(inMethod, inTokens, inLineCount, nullptr);
    TokensToString(result, ioText);
    if (result != nullptr)
        result->Release();
}
