// Text to tokens for whole methods and single formulas: textToTabcalchandle
// cuts a method text into code lines (joining continued lines, switching to
// the SQL tokenizer inside Begin SQL ... End SQL and marking where SQL
// statements start), V8ZTokens::CreateTokens wraps its lines as a method,
// and wTokenize tokenizes one formula text for the value library's callers.
#include <vector>

#include "language/definition/VLegacyLanguage.h"
#include "language/formulas/detail/VFormulaCache.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/mac/MacHandles.h"
#include "language/formulas/FormulaTokenize.h"

using namespace ovak;

namespace {

constexpr UniChar kCarriageReturn = 13;
constexpr UniChar kBackslash = 92;
constexpr UniChar kEscapeChar = 27;

// Carriage return is not a blank here: it ends a source line, and textToTabcalchandle looks for it
// itself.
bool tokz_IsBlank(UniChar inChar)
{
    return inChar == u' ' || inChar == u'\t' || inChar == 0x00A0;
}

VString tokz_TrimLeading(const VString& inText)
{
    VIndex first = 0;
    while (first < inText.GetLength() && tokz_IsBlank(inText[first]))
        ++first;
    return VString(inText.GetCPointer() + first, inText.GetLength() - first);
}

BGString tokz_ToBG(const VString& inText)
{
    BGString text;
    text.AssignCopy(int(inText.GetLength()), reinterpret_cast<const unsigned short*>(inText.GetCPointer()));
    return text;
}

// Reads from a local position, so the line stays unchanged. The caller has to make sure that there
// is a token to read.
uint8_t tokz_FirstKind(calcrec** inFormula)
{
    champoper token;
    short position = 0;
    getchampWithComment(inFormula, &token, &position);
    return token.kind;
}

// The line array under construction: frees what it holds unless released.
struct tokz_LineArray {
    calcrec**** fLines = nullptr;
    int fCount = 0;
    ~tokz_LineArray()
    {
        if (fLines != nullptr)
            effcalc(&fLines, &fCount);
    }
    calcrec*** Entries() const { return *reinterpret_cast<calcrec****>(fLines); }
};

}  // namespace

void HandleSQLPartialLines(CParser*, calcrec** ioLine, const BGString& inLineText, VString& ioStatement,
                           bool& ioStartsStatement)
{
    // A shorter line has no sub-kind byte, and the write to tokens[1] below would fall outside its
    // tokens.
    if (ioLine == nullptr || tok_detail::TokenLimit(ioLine) < 2)
        return;
    switch (tokz_FirstKind(ioLine)) {
        // Only the first SQL line after Begin SQL gets 1. With Begin SQL, two SQL lines and End
        // SQL, the two lines get 1 and 0.
        case codeSQL: {
            // The sub-kind byte of the first token tells whether the line starts a statement.
            (*ioLine)->tokens[1] = ioStartsStatement ? 1 : 0;
            ioStatement.AppendUniChars(reinterpret_cast<const UniChar*>(inLineText.GetText()),
                                       VIndex(inLineText.GetLength()));
            // The SQL engine component judges complete statements; none is
            // retained here, so a statement goes on until End SQL.
            ioStartsStatement = false;
            break;
        }
        case endSQL:
            ioStatement.Clear();
            break;
        case beginSQL:
            ioStatement.Clear();
            ioStartsStatement = true;
            break;
        default:
            break;
    }
}

// Gives a handle that the caller frees with effcalc, or null on failure, when outCount is left as
// it was. Lines beyond kTextToFormulaMaxLines are dropped without an error.
calcrec**** textToTabcalchandle(V8ZDatabase* inDatabase, VLegacyLanguage* inLanguage, bool inActionMethodsOnly,
                                VDB8ZTableProxy* inTable, const VString& inText, int& outCount)
{
    tokz_LineArray array;
    // The block is made for the largest count at once, so storing a line never has to grow it; it
    // is cut down to the real count at the end.
    array.fLines = reinterpret_cast<calcrec****>(
        nouvhandle(int32_t(kTextToFormulaMaxLines * sizeof(calcrec**)), 0));
    if (array.fLines == nullptr)
        return nullptr;

    CParser language(true, inDatabase, false, inLanguage, CParser::kObjectSyntaxFromDatabase);
    language.SetActionMethodsOnly(inActionMethodsOnly);
    CSQLParser sql(true, inDatabase, inLanguage);

    VString accumulated;
    VArrayWord breaks;
    VString statement;
    bool insideSQL = false, accumulating = false, continuedComment = false, startsStatement = false;
    int32_t depth = 0;            // block-comment depth after the last tokenized text
    int32_t statementDepth = 0;   // the depth the current code line started with
    bool failed = false;

    // The caller must have checked that a slot is free. A null line marks the whole conversion as
    // failed. The accumulated text is read here, so it may be cleared only after the call.
    auto store = [&](CParser& inTokenizer, calcrec** inLine) {
        if (inLine == nullptr) {
            failed = true;
            return;
        }
        array.Entries()[array.fCount] = inLine;
        HandleSQLPartialLines(&inTokenizer, inLine, tokz_ToBG(accumulated), statement, startsStatement);
        ++array.fCount;
    };

    const VIndex length = inText.GetLength();
    VIndex position = 0;
    // The test is <= so that an empty text still gives one line, and a text ending in a carriage
    // return gives a last empty one: "a" and a return have length 2, and position 2 is still
    // taken.
    while (position <= length && array.fCount < kTextToFormulaMaxLines && !failed) {
        VIndex end = position;
        while (end < length && inText[end] != kCarriageReturn)
            ++end;
        const bool textGoesOn = end < length;
        VString line(inText.GetCPointer() + position, end - position);
        position = end + 1;

        // Only the start of a SQL line is trimmed. A continuation keeps its leading blanks because
        // it is joined directly to the text before it: "SELECT\" followed by " a" must become
        // "SELECT a".
        if (insideSQL && !accumulating)
            line = tokz_TrimLeading(line);
        // The backslash continues the line only as its very last character; a blank after it makes
        // it ordinary text.
        if (!line.IsEmpty() && line[line.GetLength() - 1] == kBackslash) {
            line.Truncate(line.GetLength() - 1);
            VString trimmed = tokz_TrimLeading(line);
            bool lineComment = trimmed.GetLength() >= 3 && trimmed[0] == u'/' && trimmed[1] == u'/';
            if (depth > 0 || lineComment || continuedComment) {
                // The tokenizer cuts comments at ESC and marks the pieces as continued.
                line.AppendUniChar(kEscapeChar);
                continuedComment = true;
            }
            accumulated.AppendString(line);
            accumulating = true;
        } else {
            accumulated.AppendString(line);
            accumulating = false;
            continuedComment = false;
        }

        // The whole accumulated text is tokenized again for each piece, so token counts and the
        // first kind refer to the joined line and not to the last piece.
        CParser& tokenizer = insideSQL ? static_cast<CParser&>(sql) : language;
        bool switchSQL = false;
        if (insideSQL) {
            (void)sql.Parse(inTable, tokz_ToBG(accumulated), false, nullptr);
            switchSQL = sql.FirstOperKind() == endSQL;
        } else {
            language.SetBlockCommentDepth(statementDepth);
            (void)language.Parse(inTable, tokz_ToBG(accumulated), false, nullptr);
            depth = language.GetBlockCommentDepth();
            switchSQL = language.FirstOperKind() == beginSQL;
        }

        // More pieces follow, so only the index of the last token so far is noted: 3 tokens after
        // the first piece and 5 after the second give breaks 2 and 4. On the last line of the text
        // a backslash has nothing to join, and the line is finished below.
        if (accumulating && textGoesOn) {
            if (tokenizer.CountTokens() > 0) {
                if (!breaks.AddTail(int16_t(tokenizer.CountTokens() - 1)))
                    failed = true;
                continue;
            }
            // Nothing to attach a break to yet, so an empty formula takes the place of this source
            // line while the accumulation goes on.
            store(tokenizer, CreateFormula());
            continue;
        }

        // The breaks go to the tokenizer before it makes the formula. As many empty formulas
        // follow the joined line as SetLineBreaks returns, while there is room.
        int repeated = 0;
        if (!breaks.IsEmpty())
            repeated = tokenizer.SetLineBreaks(breaks);
        store(tokenizer, tokenizer.CreateFormula());
        for (int i = 0; i < repeated && array.fCount < kTextToFormulaMaxLines && !failed; ++i)
            store(tokenizer, CreateFormula());
        // Breaks are token indexes into the line just stored and mean nothing for the next one.
        breaks.Destroy(kARRAY_KEEP_DATA);
        accumulated.Clear();
        accumulating = false;
        continuedComment = false;
        // A block comment still open here carries over into the next code line.
        statementDepth = depth;
        // Switching after the line is stored leaves Begin SQL to the language tokenizer and End
        // SQL to the SQL one.
        if (switchSQL)
            insideSQL = !insideSQL;
    }
    if (failed)
        return nullptr;
    if (sethsize(reinterpret_cast<char**>(array.fLines), int32_t((array.fCount > 0 ? array.fCount : 1) * sizeof(calcrec**))) != 0)
        return nullptr;
    // From here the caller owns the lines; clearing the array's fields keeps its destructor from
    // freeing them.
    outCount = array.fCount;
    calcrec**** lines = array.fLines;
    array.fLines = nullptr;
    array.fCount = 0;
    return lines;
}

calcrec** wTokenize(VDB8ZTableProxy* inTable, const VString& inText, V8ZDatabase* inDatabase,
                    bool inActionMethodsOnly, bool inVirtualStructure)
{
    return wTokenize(nullptr, inTable, inText, inDatabase, inActionMethodsOnly, inVirtualStructure);
}

// The result of Parse is ignored, so a text with errors still gives a formula; wTokenizeWellFormed
// is the variant that refuses it.
calcrec** wTokenize(VLegacyLanguage* inLanguage, VDB8ZTableProxy* inTable, const VString& inText,
                    V8ZDatabase* inDatabase, bool inActionMethodsOnly, bool inVirtualStructure)
{
    CParser parser(true, inDatabase, inVirtualStructure,
                   inLanguage != nullptr ? inLanguage : &VLegacyLanguage::sInstance,
                   CParser::kObjectSyntaxFromDatabase);
    parser.SetActionMethodsOnly(inActionMethodsOnly);
    (void)parser.Parse(inTable, inText, false, nullptr);
    return parser.CreateFormula();
}

calcrec** wTokenizeWellFormed(VLegacyLanguage* inLanguage, VDB8ZTableProxy* inTable, const VString& inText,
                              V8ZDatabase* inDatabase)
{
    CParser parser(true, inDatabase, false, inLanguage != nullptr ? inLanguage : &VLegacyLanguage::sInstance,
                   CParser::kObjectSyntaxFromDatabase);
    // Two checks in this order: the parse must succeed, then CheckLineError examines the parsed
    // line, where 0 means refused.
    if (parser.Parse(inTable, inText, false, nullptr) != CParser::kParseOK)
        return nullptr;
    // The tokenizer turns any text into tokens; the line checks tell an
    // expression a user can mean from a broken one.
    if (parser.CheckLineError(nullptr, 0, nullptr, false) == 0)
        return nullptr;
    return parser.CreateFormula();
}

V8ZTokens* V8ZTokens::CreateTokens(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inText)
{
    return CreateTokens(inDatabase, &VLegacyLanguage::sInstance, false, inTable, inText);
}

// Gives null when the text cannot be cut into lines, the list cannot be made or a line is refused;
// no partly filled list is returned.
V8ZTokens* V8ZTokens::CreateTokens(V8ZDatabase* inDatabase, VLegacyLanguage* inLanguage, bool inActionMethodsOnly,
                                   VDB8ZTableProxy* inTable, const VString& inText)
{
    int count = 0;
    calcrec**** lines = textToTabcalchandle(inDatabase, inLanguage, inActionMethodsOnly, inTable, inText, count);
    if (lines == nullptr)
        return nullptr;
    // Each line handed to the list leaves the array; effcalc frees the rest.
    V8ZTokens* tokens = Create();
    calcrec*** entries = *lines;
    for (int i = 0; i < count && tokens != nullptr; ++i) {
        calcrec** line = entries[i];
        // The slot is emptied before the call because AddLine takes over the line even when it
        // refuses it; otherwise effcalc would free it a second time.
        entries[i] = nullptr;
        if (!tokens->AddLine(line)) {   // a refused line is freed by the list
            tokens->Release();
            tokens = nullptr;
        }
    }
    // Also reached when Create gives null or a line is refused, and then frees the lines not yet
    // handed over.
    effcalc(&lines, &count);
    return tokens;
}
