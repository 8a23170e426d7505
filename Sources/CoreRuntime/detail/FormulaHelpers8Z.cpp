// The formula questions of the commands and their editors, each one pass
// over the formula's tokens with the token readers of the language.
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/gui/VMenu.h"
#include "values/VLocalizedStrings.h"
#include "language/formulas/FormulaTokenize.h"

namespace {

// The payload is a byte buffer, so the number is copied out with memcpy, which avoids an unaligned
// or aliased read. For a fonction token these two bytes are the command number that
// wFindCommandInCalc compares.
int16_t TokenShort(const champoper& inToken)
{
    int16_t v;
    std::memcpy(&v, inToken.payload, 2);
    return v;
}

// The two ranges depend on the declaration order of the token kinds: a kind inserted between
// tantque and endcase, or between pour and jusqua, becomes control flow here and makes wCheckCalc
// answer message 10.
bool IsControlFlowKind(uint8_t inKind)
{
    return (inKind >= tantque && inKind <= endcase) || (inKind >= pour && inKind <= jusqua) ||
           inKind == tokenForEach || inKind == tokenEndForEach || inKind == tokenUse || inKind == tokenEndUse;
}

bool IsVariableKind(uint8_t inKind) { return inKind == variab || inKind == localvar || inKind == globglobvar; }

// A numeric constant and its value truncated to an integer.
bool NumericConstant(const champoper& inToken, int32_t& outValue)
{
    // On a false return outValue may be untouched, so callers must test the result before using
    // it.
    if (inToken.kind != constante)
        return false;
    // Byte 0 of the payload says which type of constant it is, and the value itself starts at byte
    // 2.
    const uint8_t* value = inToken.payload + 2;
    switch (inToken.payload[0]) {
        case kConstReal: {
            double d;
            std::memcpy(&d, value, 8);
            // Truncation goes toward zero and comes before the range test: 2.9 gives 2, -2.9 gives
            // -2, and -2147483648.5 still fits because it becomes -2147483648.
            d = std::trunc(d);
            // Converting an out-of-range double to int32_t is undefined, so such values are
            // refused first. The finite test is needed for NaN, which would pass both comparisons.
            if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
                return false;
            outValue = int32_t(d);
            return true;
        }
        case kConstLong: {
            std::memcpy(&outValue, value, 4);
            return true;
        }
        case kConstLong8: {
            int64_t v;
            std::memcpy(&v, value, 8);
            // Refusing is needed because the cast would wrap: 4294967297 would come out as 1.
            if (v > INT32_MAX || v < INT32_MIN)
                return false;
            outValue = int32_t(v);
            return true;
        }
        default:
            return false;
    }
}

bool SameVariable(const champoper& inA, const champoper& inB)
{
    // Kinds must match before names are compared, so a localvar never equals a variab of the same
    // name, and two equal constants are not the same variable.
    if (inA.kind != inB.kind || !IsVariableKind(inA.kind))
        return false;
    ovak::VString a, b;
    TokenStringToVString(inA.payload, a);
    TokenStringToVString(inB.payload, b);
    return a.EqualToString(b, false);
}

// Commands that read and compute only: a formula that calls no others can
// be evaluated for a tip without side effects.
bool IsSideEffectFreeCommand(int inNumber)
{
    // Each pair is an inclusive range, and a lone command repeats its number. Command 30 falls in
    // {29, 37} and is accepted; 78 lies between {76, 76} and {82, 83} and is refused. A command
    // absent from the list counts as having side effects, so a new one must be added here before
    // formulas calling it pass wIsCalcSimpleExpression.
    static const int16_t kRanges[][2] = {
        {7, 25},    {29, 37},   {76, 76},   {82, 83},   {90, 91},   {94, 95},   {98, 102},  {112, 114},
        {147, 147}, {152, 152}, {178, 180}, {182, 182}, {187, 188}, {191, 191}, {195, 195}, {198, 199},
        {214, 215}, {230, 230}, {243, 244}, {246, 246}, {252, 257}, {259, 259}, {273, 276}, {278, 278},
        {294, 295}, {304, 304}, {308, 308}, {314, 315}, {322, 322}, {327, 328}, {330, 330}, {335, 335},
        {338, 338}, {342, 343}, {346, 347}, {356, 356}, {360, 360}, {362, 363}, {369, 369}, {372, 372},
        {379, 380}, {388, 388}, {390, 390}, {393, 393}, {397, 398}, {400, 400}, {404, 405}, {422, 422},
        {424, 424}, {426, 426}, {428, 428}, {430, 430}, {437, 437}, {440, 441}, {445, 447}, {449, 450},
        {458, 459}, {461, 464}, {470, 470}, {476, 476}, {479, 479}, {481, 481}, {483, 486}, {488, 495},
        {538, 539}, {543, 547}, {562, 563}, {605, 605}, {608, 608}, {616, 616}, {621, 621}, {627, 627},
        {629, 629}, {633, 633}, {1466, 1466},
    };
    for (const auto& r : kRanges)
        if (inNumber >= r[0] && inNumber <= r[1])
            return true;
    return false;
}

}  // namespace

int wDetokenize(const ovak::VDB8ZTableProxy* inTable, calcrec** inFormula, ovak::VString& outText,
                bool inVirtualStructure)
{
    // Clearing first means a null formula yields an empty text rather than the caller's previous
    // one. The result is 0 in both cases, so it can't be used to tell them apart.
    outText.Clear();
    if (inFormula == nullptr)
        return 0;
    CTokens2Text renderer(inFormula, inTable, false, false, false, nullptr);
    renderer.SetVirtualStructMode(inVirtualStructure);
    renderer.GetText(outText);
    return 0;
}

// Tokenizes the text and answers the kind of its token when there is exactly one, otherwise
// plusrien. The name is returned as a length byte followed by the characters, without a
// terminating zero.
uint8_t GetSingleTokenType(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText, unsigned char* outName,
                           int inCapacity)
{
    // The length byte is cleared before any early return, so the caller reads an empty name on
    // every path that finds none. A non-null outName therefore needs room for at least one byte.
    if (outName != nullptr)
        outName[0] = 0;
    if (inText.IsEmpty())
        return plusrien;
    calcrec** formula = wTokenize(nullptr, inText, inDatabase, false, false);
    if (formula == nullptr)
        return plusrien;
    champoper first, second;
    short position = 0;
    getchamp(formula, &first, &position);
    getchamp(formula, &second, &position);
    // getchamp advances position, so the second read shows whether anything follows. A lone
    // variable keeps its kind, while a variable followed by an operator and a constant gives
    // plusrien.
    uint8_t kind = second.kind == plusrien ? first.kind : uint8_t(plusrien);
    // Only these two kinds fill in the name: a localvar is reported by its kind with outName left
    // empty.
    if (outName != nullptr && inCapacity > 1 && (kind == variab || kind == globglobvar)) {
        ovak::VString name;
        TokenStringToVString(first.payload, name);
        // The name's characters, cut to the room the caller has.
        if (name.GetLength() > inCapacity - 1)
            name.Truncate(inCapacity - 1);
        std::string utf8 = name.ToStdString();
        // The length is counted in UTF-8 bytes, which can exceed the character count, so it is
        // bounded again here. One byte of the capacity is kept for the length, which itself can't
        // exceed 255: with a capacity of 32, at most 31 bytes are copied.
        size_t n = std::min<size_t>(utf8.size(), size_t(std::min(inCapacity - 1, 255)));
        outName[0] = uint8_t(n);
        std::memcpy(outName + 1, utf8.data(), n);
    }
    // The formula was created by this call and is released here; kind and name have already been
    // copied out of the tokens.
    DisposeFormula(formula);
    return kind;
}

bool IsAssignmentFormula(calcrec** inFormula)
{
    champoper token;
    short position = 0;
    for (getchamp(inFormula, &token, &position); token.kind != plusrien; getchamp(inFormula, &token, &position))
        if (token.kind == assigne)
            return true;
    return false;
}

// Stops at the first call of inNumber. outNoCommand, when given, ends up true only if the whole
// formula was read without meeting a fonction token, so a false result can still be told apart as
// "other commands" or "no command at all".
bool wFindCommandInCalc(calcrec** inFormula, int inNumber, bool* outNoCommand)
{
    if (outNoCommand != nullptr)
        *outNoCommand = true;
    champoper token;
    short position = 0;
    for (getchamp(inFormula, &token, &position); token.kind != plusrien; getchamp(inFormula, &token, &position)) {
        if (token.kind != fonction)
            continue;
        if (outNoCommand != nullptr)
            *outNoCommand = false;
        if (TokenShort(token) == inNumber)
            return true;
    }
    return false;
}

// Works as a list of accepted kinds: a single token outside it, such as assigne or a control flow
// keyword, refuses the whole formula. An empty formula is accepted.
bool wIsCalcSimpleExpression(calcrec** inFormula)
{
    champoper token;
    short position = 0;
    for (getchamp(inFormula, &token, &position); token.kind != plusrien; getchamp(inFormula, &token, &position)) {
        if (token.kind > xconstant)
            return false;
        switch (token.kind) {
            case operation: case constante: case xcritere: case pareng: case parend: case virgule: case variab:
            case spec1: case parametre: case comment: case leftbracket: case rightbracket: case localvar:
            case errchar: case pointeur: case leftstring: case rightstring: case globglobvar: case xconstant:
                continue;
            case fonction:
                // A command call is the one token judged by its content, through the number in its
                // payload.
                if (IsSideEffectFreeCommand(TokenShort(token)))
                    continue;
                return false;
            default:
                return false;
        }
    }
    return true;
}

// Reads the whole formula before deciding, so the message depends on the priority below and not on
// which problem comes first in the text. outMessage is written only when the result is false.
bool wCheckCalc(calcrec** inFormula, bool inRefuseAssignment, ovak::VString& outMessage)
{
    struct Pair {
        int32_t fOpen = 0;
        int32_t fClose = 0;
        void Opening() { ++fOpen; }
        // A closing before its opening spoils the pair for good.
        void Closing()
        {
            // Equal counts alone would accept ")(". Here the first closing sets fOpen to -99999
            // and fClose to 1; the later opening only raises fOpen to -99998, so the pair still
            // compares as having too many closings and gives message 3.
            if (fClose >= fOpen)
                fOpen = -99999;
            ++fClose;
        }
    } parentheses, subscripts, characters;
    bool assignment = false, keyword = false, commentSeen = false, refused = false;
    champoper token;
    short position = 0;
    // Message 7 depends on comment tokens reaching the switch, hence a different reader from the
    // other passes.
    for (getchampWithComment(inFormula, &token, &position); token.kind != plusrien;
         getchampWithComment(inFormula, &token, &position)) {
        switch (token.kind) {
            case pareng: parentheses.Opening(); break;
            case parend: parentheses.Closing(); break;
            case leftbracket: subscripts.Opening(); break;
            case rightbracket: subscripts.Closing(); break;
            case leftstring: characters.Opening(); break;
            case rightstring: characters.Closing(); break;
            case assigne: assignment = true; break;
            case comment: commentSeen = true; break;
            case errchar: refused = true; break;
            default:
                if (IsControlFlowKind(token.kind))
                    keyword = true;
                break;
        }
    }
    // The first matching test wins, and 0 means nothing was found. "((a)" has two openings and one
    // closing, giving message 4; if it also held a comment, message 4 would still be chosen, as
    // the comment is tested last.
    int message = 0;
    if (refused)
        message = 8;
    else if (inRefuseAssignment && assignment)
        message = 9;
    else if (keyword)
        message = 10;
    else if (parentheses.fOpen < parentheses.fClose)
        message = 3;
    else if (parentheses.fOpen > parentheses.fClose)
        message = 4;
    else if (subscripts.fOpen < subscripts.fClose)
        message = 1;
    else if (subscripts.fOpen > subscripts.fClose)
        message = 2;
    else if (characters.fOpen < characters.fClose)
        message = 5;
    else if (characters.fOpen > characters.fClose)
        message = 6;
    else if (commentSeen)
        message = 7;
    if (message == 0)
        return true;
    gs(outMessage, 872, message);
    return false;
}

// Reads what follows the array from inPosition and accepts nothing, one subscript or two, with no
// token after them. An index of -1 means absent, and -2 means the first subscript is the array
// variable itself. Subscripts 3 and 5 give 3 and 5; a lone 3 gives 3 and -1.
bool GetArrayIndicesFromCalc(calcrec** inFormula, short inPosition, int32_t& outIndex1, int32_t& outIndex2,
                             const champoper& inArrayToken)
{
    outIndex1 = -1;
    outIndex2 = -1;
    champoper token;
    short position = inPosition;
    getchamp(inFormula, &token, &position);
    // No subscript at all is a success, with both indices left at -1.
    if (token.kind == plusrien)
        return true;
    // Every refusal resets both indices, since outIndex1 may already hold a value when a later
    // token turns out wrong.
    auto fail = [&] {
        outIndex1 = -1;
        outIndex2 = -1;
        return false;
    };
    if (token.kind != leftbracket)
        return fail();
    getchamp(inFormula, &token, &position);
    int32_t value = 0;
    if (NumericConstant(token, value))
        outIndex1 = value;
    else if (SameVariable(token, inArrayToken))
        outIndex1 = -2;
    else
        return fail();
    getchamp(inFormula, &token, &position);
    if (token.kind != rightbracket)
        return fail();
    getchamp(inFormula, &token, &position);
    if (token.kind == plusrien)
        return true;
    if (token.kind != leftbracket)
        return fail();
    getchamp(inFormula, &token, &position);
    // The second subscript must be a constant; the array's own variable is accepted only in the
    // first.
    if (!NumericConstant(token, value))
        return fail();
    getchamp(inFormula, &token, &position);
    if (token.kind != rightbracket)
        return fail();
    // Stored only once the closing bracket has been read.
    outIndex2 = value;
    getchamp(inFormula, &token, &position);
    if (token.kind != plusrien)
        return fail();
    return true;
}

// ---------------------------------------------------------------- tables and menus

namespace {

// A field token as the sequence field, path entries (1 to 6 numbers).
struct fh_TokenPath {
    // Entry 0 comes from payload bytes 0 and 1, the depth from bytes 4 and 5, and up to five
    // further entries from byte 6 on. Bytes 2 and 3 belong to the table number, which neither Read
    // nor Write touches.
    int16_t fEntries[6] = {0, 0, 0, 0, 0, 0};
    int16_t fCount = 1;

    static fh_TokenPath Read(const champoper& inToken)
    {
        fh_TokenPath p;
        int16_t depth = 0;
        std::memcpy(&p.fEntries[0], inToken.payload, 2);
        std::memcpy(&depth, inToken.payload + 4, 2);
        // The clamp keeps the loop inside fEntries whatever depth the token holds: a depth of 9 is
        // read as 5, giving six entries.
        depth = std::clamp<int16_t>(depth, 0, 5);
        for (int16_t i = 0; i < depth; ++i)
            std::memcpy(&p.fEntries[1 + i], inToken.payload + 6 + 2 * i, 2);
        p.fCount = int16_t(depth + 1);
        return p;
    }
    void Write(champoper& ioToken) const
    {
        const int16_t depth = int16_t(fCount - 1);
        std::memcpy(ioToken.payload, &fEntries[0], 2);
        std::memcpy(ioToken.payload + 4, &depth, 2);
        // All five slots are written, with zeros past the depth, so no entry of a longer earlier
        // path stays in the token.
        for (int16_t i = 0; i < 5; ++i) {
            const int16_t v = i < depth ? fEntries[1 + i] : int16_t(0);
            std::memcpy(ioToken.payload + 6 + 2 * i, &v, 2);
        }
    }
};

}  // namespace

// Climbs the masters until a table has none. A null table gives null.
ovak::VDB8ZTableProxy* wFindRootTable(ovak::VDB8ZTableProxy* inTable)
{
    while (inTable != nullptr && inTable->GetMaster() != nullptr)
        inTable = inTable->GetMaster();
    return inTable;
}

// Depth-first search for inTarget among the subtables below inTable, recording in ioToken the
// subtable fields passed on the way. On success the token holds the full path; on failure it is
// back as it was received, which lets GetCyFromField reuse it for the next table.
bool xtrycy(ovak::VDB8ZTableProxy* inTable, champoper& ioToken, ovak::VDB8ZTableProxy* inTarget)
{
    if (inTable == nullptr || inTarget == nullptr)
        return false;
    const short count = inTable->GetFieldCount();
    for (short f = 1; f <= count; ++f) {
        if (!inTable->IsFieldSubTable(f))
            continue;
        const champoper saved = ioToken;
        fh_TokenPath path = fh_TokenPath::Read(ioToken);
        // This limit also bounds the recursion, since each level adds one entry.
        if (path.fCount >= 6)
            continue;   // a path holds five entries at most
        // The subtable field goes just before the field the token names.
        path.fEntries[path.fCount] = path.fEntries[path.fCount - 1];
        path.fEntries[path.fCount - 1] = f;
        ++path.fCount;
        path.Write(ioToken);
        ovak::VDB8ZTableProxy* sub = inTable->GetSubTable(f);
        if (sub == inTarget || xtrycy(sub, ioToken, inTarget))
            return true;
        // Removes the entry of this failed branch before the next field is tried.
        ioToken = saved;
    }
    return false;
}

bool GetCyFromField(ovak::VDB8ZTableProxy* inTable, short inField, champoper& outToken)
{
    // Zeroing sets the depth to 0, so the token starts as a plain field with no path. Even when
    // the result is false, outToken is a xcritere token carrying the field number.
    std::memset(&outToken, 0, sizeof outToken);
    outToken.kind = xcritere;
    std::memcpy(outToken.payload, &inField, 2);
    if (inTable == nullptr)
        return false;
    if (!inTable->IsSubTableProxy()) {
        const short table = inTable->GetTableNumber();
        std::memcpy(outToken.payload + 2, &table, 2);
        return true;
    }
    // A subtable proxy is located by searching down from each table of the database. The table
    // number is written before the search because xtrycy changes only the path part.
    for (ovak::VTableIterator it(inTable->GetDatabase()); it.IsValid(); ++it) {
        const short table = it.GetCurrent();
        std::memcpy(outToken.payload + 2, &table, 2);
        if (xtrycy(ovak::GetCritHandle(inTable->GetDatabase(), table), outToken, inTable))
            return true;
    }
    // Without a match the token would otherwise keep the number of the last table tried.
    const short none = 0;
    std::memcpy(outToken.payload + 2, &none, 2);
    return false;
}

// Builds one submenu per theme, holding that theme's commands. The menu is allocated here and
// handed to the caller; without a current language it comes back empty.
ovak::VMenu* CreateCommandMenu(ovak::OsType inCommandID)
{
    auto* top = new ovak::VMenu(ovak::VString());
    const ovak::VLegacyLanguage* language = ovak::VLegacyLanguage::GetCurrent();
    const int themes = language != nullptr ? language->GetThemaCount() : 0;
    // Themes are numbered from 1, so the last one is themes itself.
    for (int n = 1; n <= themes; ++n) {
        ovak::VString themeName;
        language->GetNthThemaName(n, themeName);
        ovak::VRefPtr<ovak::VMenu> sub(new ovak::VMenu(themeName), false);
        std::vector<int> commands;
        language->GetNthThemaCommands(n, commands);
        for (int number : commands) {
            ovak::VString name;
            language->GetCommandName(number, name);
            ovak::VMenuItem item(name, inCommandID);
            // All the command items share inCommandID, so the value is what tells which command
            // was chosen.
            item.SetValue(number);
            sub->Append(item);
        }
        ovak::VMenuItem themeItem(themeName);
        themeItem.SetSubMenu(sub.Get());
        top->Append(themeItem);
    }
    return top;
}
