// The formula tree of a stored formula and its rendering for the
// spreadsheet area (see VGridoraAST.h). Reads stay inside the token block:
// postfix entries whose offsets lie outside the token area are skipped,
// and a node with fewer children than its form reads renders nothing for
// the missing ones.

#include "areas/gridora/detail/VGridoraAST.h"

#include <cstdio>
#include <cstdlib>

#include "areas/gridora/detail/VGridoraKeys.h"
#include "areas/gridora/detail/GridoraTokens.h"
#include "language/tokenizer/detail/TokenizerLiterals.h"
#include "platform/gui/VCellView.h"

namespace ovak {

namespace K = VGridoraKeys;

namespace {

// Nesting of If branch tables and of the rendering: a damaged block must
// not run the stack out.
constexpr int kMaxBranchDepth = 32;
// The builder nests If tables by recursion but chains other operators on its own stack, and a
// one-operand operator costs only two table words. A tree can therefore be far deeper than the
// branch limit, so the recursive rendering needs this second limit.
constexpr int kMaxRenderDepth = 256;
// This word has the high bit set, so read as an operator entry it would ask for 999 operands (the
// complement of 0xFC18). _BuildTable tests for it first and treats it as a plain offset.
constexpr uint16_t kOperandMarker = 0xFC18;

// A higher number binds tighter. 0 marks a code that is not an operator: BuildFormula puts no
// parentheses around such a node, and none around its operands either, since no priority is below
// 0.
int OperatorPriority(int inCode)
{
    switch (inCode) {
        case 512:
            return 1;
        case 513:
            return 2;
        case 514:
        case 515:
        case 516:
        case 517:
        case 518:
        case 519:
            return 3;
        case 520:
        case 521:
        case 522:
            return 4;
        case 524:
        case 525:
        case 526:
        case 527:
        case 528:
            return 5;
        case 523:
        case 529:
        case 530:
        case 531:
        case 532:
            return 6;
        default:
            return 0;
    }
}

// These six codes go through _TypedArithmetic when they have two operands. A left operand with one
// of them gets its kind from being rendered, not from _KindOf.
bool IsArithmetic(int inCode)
{
    return inCode == 520 || inCode == 521 || inCode == 524 || inCode == 525 || inCode == 531 || inCode == 532;
}

// Called only with the codes of IsArithmetic, so the default stands for 525. 520 and 531 share a
// sign, as do 521 and 532, but they differ in priority (4 against 6).
const char* ArithmeticText(int inCode)
{
    switch (inCode) {
        case 520:
        case 531:
            return "+";
        case 521:
        case 532:
            return "-";
        case 524:
            return "*";
        default:
            return "/";
    }
}

// Spreadsheet names of the plug-in's functions (1280 to 1330); null where
// the rendering has a form of its own.
const char* const kSheetFunctionNames[] = {
    "IF",          "AND",
    "OR",          "TRUE",
    "FALSE",       "NOT",
    "ISBLANK",     "RUNTIME_VIEW_STRING",
    "MID",         "LEN",
    nullptr,       nullptr,
    "NOW",         "MIN",
    "MAX",         "AVERAGE",
    "SUM",         "COUNTA",
    "VAR.P",       "STDEV.P",
    "RAND",        "ABS",
    "ROUND",       "SQRT",
    "LN",          "EXP",
    "UNSUPPORTED", "SIN",
    "COS",         "TAN",
    "ASIN",        "ACOS",
    "ATAN",        "",
    "TYPE",        "LOOKUP",
    "FINDCELL",    "COLUMNLETTER",
    "ROW",         "INDIRECT",
    nullptr,       "UNSUPPORTED_EVAL8Z",
    nullptr,       nullptr,
    nullptr,       nullptr,
    nullptr,       nullptr,
    nullptr,       nullptr,
    nullptr,
};
// _RenderFunction indexes the table with code - 1280 and makes no check of its own, so there must
// be one entry for each code from 1280 to 1330. A null entry needs its own case there, or the
// function renders nothing.
static_assert(sizeof(kSheetFunctionNames) / sizeof(kSheetFunctionNames[0]) == 51);

// Spreadsheet functions of language commands rendered as "NAME(" args ")".
const char* CommandFunctionPrefix(int inCommand)
{
    // The numbers are command numbers, which are node codes less 1535: code 1547 is command 12 and
    // gives "MID(". The opening parenthesis is part of the text, and _RenderCommand adds the
    // arguments and the closing one. A command that gets or loses a text, date or time result here
    // should be matched in _KindOf, which lists such commands by node code.
    switch (inCommand) {
        case 3:
            return "MAX(";
        case 4:
            return "MIN(";
        case 8:
            return "INT(";
        case 10:
            return "RUNTIME_STRING(";
        case 11:
            return "VALUE(";
        case 12:
            return "MID(";
        case 13:
            return "UPPER(";
        case 14:
            return "LOWER(";
        case 15:
            return "SEARCH(";
        case 16:
            return "LEN(";
        case 17:
            return "SIN(";
        case 18:
            return "COS(";
        case 19:
            return "TAN(";
        case 20:
            return "ATAN(";
        case 21:
            return "EXP(";
        case 22:
            return "LN(";
        case 23:
            return "DAY(";
        case 24:
            return "MONTH(";
        case 25:
            return "YEAR(";
        case 33:
            return "TODAY(";
        case 90:
            return "CHAR(";
        case 91:
            return "CODE(";
        case 94:
            return "ROUND(";
        case 95:
            return "TRUNC(";
        case 98:
            return "MOD(";
        case 99:
            return "ABS(";
        case 102:
            return "RUNTIME_DATE(";
        case 178:
            return "RUNTIME_CURRENT_TIME(";
        case 179:
            return "RUNTIME_TIME(";
        case 233:
            return "SUBSTITUTE(";
        case 539:
            return "SQRT(";
        default:
            return nullptr;
    }
}

// The column from the first run of capitals, the row from the first run of
// digits that follows something else.
void ReadBackReference(const VString& inText, int32_t& outColumn, int32_t& outRow)
{
    // For "$AB$12" the column is read from "AB" and the row is 12. Both stay 0 when the text has
    // no capitals or no such digits.
    outColumn = 0;
    outRow = 0;
    const VIndex length = inText.GetLength();
    VIndex i = 0;
    while (i < length && !(inText[i] >= 'A' && inText[i] <= 'Z'))
        ++i;
    VIndex j = i;
    while (j < length && inText[j] >= 'A' && inText[j] <= 'Z')
        ++j;
    if (j > i)
        outColumn = VCellView::ColumnNumberFromString(VString(inText.GetCPointer() + i, j - i));
    // Digits at the very start are passed over, so a row is taken only after some other character:
    // "12AB3" gives row 3.
    VIndex k = 0;
    while (k < length && inText[k] >= '0' && inText[k] <= '9')
        ++k;
    while (k < length && !(inText[k] >= '0' && inText[k] <= '9'))
        ++k;
    int64_t row = 0;
    while (k < length && inText[k] >= '0' && inText[k] <= '9') {
        row = row * 10 + (inText[k] - '0');
        // The test runs after each digit, so row is at most INT32_MAX before the next
        // multiplication and the 64-bit value cannot overflow. A row too large for the result
        // becomes 0.
        if (row > INT32_MAX) {
            row = 0;
            break;
        }
        ++k;
    }
    outRow = int32_t(row);
}

const VJSONObject* FindCell(const VGridoraConverter::CellMap& inCellMap, int32_t inColumn, int32_t inRow)
{
    const VGridoraConverter::CellEntry* entry = inCellMap.Find(inColumn, inRow);
    return entry != nullptr ? entry->fCell : nullptr;
}

bool CellValueTypeIs(const VJSONObject* inCell, const VString& inType)
{
    // A cell that is not in the map, or has no value type, matches no type. _KindOf then falls
    // through to a number.
    VString type;
    return inCell != nullptr && inCell->GetPropertyAsString(K::valueType, type) && type == inType;
}

void AppendTime(VString& ioText, int32_t inSeconds)
{
    // The hours wrap at a day: 3661 seconds give TIME(1,1,1), and 90000 seconds, which are 25
    // hours, give TIME(1,0,0).
    char buf[64];
    std::snprintf(buf, sizeof buf, "TIME(%d,%d,%d)", (inSeconds / 3600) % 24, (inSeconds / 60) % 60, inSeconds % 60);
    ioText += buf;
}

void AppendInDoubleQuotes(VString& ioText, const VString& inText)
{
    ioText += "\"";
    ioText += inText;
    ioText += "\"";
}

}   // namespace

VGridoraASTData::~VGridoraASTData() = default;

VGridoraASTNode::~VGridoraASTNode() = default;

void VGridoraASTNode::AppendChild(VGridoraASTNode* inChild)
{
    // A null child leaves no empty slot, so the children are always numbered without gaps.
    // Rendering picks operands by index and relies on the order of these calls.
    if (inChild == nullptr)
        return;
    inChild->fParent = this;
    fChildren.push_back(inChild);
}

// ---------------------------------------------------------------------------
// Building

VGridoraASTBuilder::VGridoraASTBuilder(const VGridoraConverter& inConverter, const std::vector<uint8_t>& inTokens,
                                       const VJSONObject& inCell, int32_t inRow, int32_t inColumn)
    : fConverter(inConverter), fTokens(inTokens), fCell(inCell), fRow(inRow), fColumn(inColumn)
{
    // The block starts with two words: the size of the token area in words and the size of the
    // postfix table in words. The token area begins at byte 4 and the table follows it directly.
    // With n = 10 the tokens take bytes 4 to 23 and the table starts at byte 24.
    if (fTokens.size() < 4)
        return;
    const size_t n = _WordAt(0);
    const size_t m = _WordAt(2);
    const size_t areaEnd = 4 + n * 2;
    // When the stated area runs past the block, only the words that are there count as tokens. No
    // room is left for a table then, so the tree stays empty.
    if (areaEnd > fTokens.size())
        fTokenWords = (fTokens.size() - 4) / 2;
    else
        fTokenWords = n;
    // The table as far as the block holds it; its last word is not an entry.
    size_t available = areaEnd < fTokens.size() ? (fTokens.size() - areaEnd) / 2 : 0;
    size_t words = m < available ? m : available;
    // The size counts the closing word, so a whole table of m = 5 words has 4 to read. In a block
    // that is cut short the closing word is already gone, and nothing more is dropped.
    if (m > 0 && words == m)
        --words;
    fRoot = _BuildTable(areaEnd, words, 0);
}

VGridoraASTBuilder::~VGridoraASTBuilder() = default;

uint16_t VGridoraASTBuilder::_WordAt(size_t inPos) const
{
    // The result of the read is ignored; the word starts as 0 so that it has a defined value even
    // if nothing is stored in it.
    uint16_t word = 0;
    (void)gridora_detail::ReadWordAt(fTokens, inPos, word);
    return word;
}

// Makes a node from the token at a word offset counted from the start of the token area, or
// returns null when there is no readable token. Offset 3 is byte 10 of the block (4 + 3 * 2).
VGridoraASTNode* VGridoraASTBuilder::_NewNode(size_t inOffsetWords)
{
    // Table entries are unchecked 16-bit values. This bound keeps an offset from starting a token
    // inside the table or past the block.
    if (inOffsetWords >= fTokenWords)
        return nullptr;
    gridora_detail::Token token;
    if (gridora_detail::ReadToken(fTokens, 4 + inOffsetWords * 2, token) == 0)
        return nullptr;
    auto node = std::make_unique<VGridoraASTNode>();
    VGridoraASTData& data = node->GetData();
    data.fCode = token.fCode;
    // Only the data that belongs to the code is copied; a code without data, such as an operator
    // or a function, keeps just fCode.
    switch (token.fCode) {
        case 771:
        case 1026:
        case 1027:
        case 1029:
        case 1030:
            data.fText = token.fText;
            break;
        case 772:
            data.fReal = token.fReal;
            break;
        case 773:
            data.fSeconds8 = token.fSeconds8;
            break;
        case 774:
            data.fSeconds4 = token.fSeconds4;
            break;
        case 1028:
            data.fTable = token.fTable;
            data.fField = token.fField;
            break;
        case 1031:
            // The reference is decoded with the column and row of the cell that holds the formula.
            // The numbers are then read back from the text, because _KindOf and _IsTextOperand
            // look the target up by column and row in the cell map.
            VGridoraConverter::DecodeCellRef(data.fText, token.fRef1, fColumn, fRow);
            ReadBackReference(data.fText, data.fColumn, data.fRow);
            break;
        case 1032:
            VGridoraConverter::DecodeCellRef(data.fText, token.fRef1, fColumn, fRow);
            data.fText += ":";
            VGridoraConverter::DecodeCellRef(data.fText, token.fRef2, fColumn, fRow);
            break;
        default:
            break;
    }
    // fNodes owns every node, while parent and child links are plain pointers. The nodes are
    // allocated one by one, so growing the vector does not move them, and nodes that end up
    // outside the tree are still freed.
    fNodes.push_back(std::move(node));
    return fNodes.back().get();
}

// Runs a postfix table on an operand stack and returns the top as the root. For A1-2 the entries
// are the offset of A1, the offset of 2, 0xFFFD (two operands) and the offset of the minus.
// inStart is a byte position in the block and inCount a number of words.
VGridoraASTNode* VGridoraASTBuilder::_BuildTable(size_t inStart, size_t inCount, int inDepth)
{
    // A branch table nested too deep yields no child, but the caller still steps over its words,
    // so the rest of the outer table is read at the right place.
    if (inDepth > kMaxBranchDepth)
        return nullptr;
    std::vector<VGridoraASTNode*> stack;
    auto pop = [&]() -> VGridoraASTNode* {
        if (stack.empty())
            return nullptr;
        VGridoraASTNode* top = stack.back();
        stack.pop_back();
        return top;
    };
    size_t i = 0;
    // Reads past the table give 0, even where the block goes on, so a nested table cannot read
    // words of the table around it.
    auto word = [&](size_t inIndex) { return inIndex < inCount ? _WordAt(inStart + 2 * inIndex) : uint16_t(0); };
    while (i < inCount) {
        const uint16_t entry = word(i);
        // A word with the high bit clear is an operand. An operator entry takes two words, so one
        // in the last position has no offset after it and is tried as an operand instead.
        if ((entry & 0x8000) == 0 || entry == kOperandMarker || i + 1 >= inCount) {
            if (VGridoraASTNode* node = _NewNode(entry))
                stack.push_back(node);
            ++i;
            continue;
        }
        const size_t offset = word(i + 1);
        // The operand count is stored as its complement: 0xFFFD gives 2. The cast is needed
        // because ~ works on int and would otherwise leave the upper bits set, making a huge
        // count.
        const unsigned operands = uint16_t(~entry);
        i += 2;
        VGridoraASTNode* node = _NewNode(offset);
        // The last operand pushed becomes child 0, so for a-b the right side b is child 0 and the
        // left side a is child 1. The operator rendering depends on this order. Operands are
        // popped even when the operator's token cannot be read, so that entries further on do not
        // pick them up.
        for (unsigned k = 0; k < operands && !stack.empty(); ++k) {
            VGridoraASTNode* child = pop();
            if (node != nullptr)
                node->AppendChild(child);
        }
        // Only 1280, the If, is followed by more words: a size, the first table, one skipped word,
        // a second size and the second table. They must be consumed here, or the loop would take
        // them for entries of this table.
        if (node != nullptr && node->GetData().fCode == 1280 && i < inCount) {
            // The If's branch tables follow its two words.
            const size_t v = word(i++);
            // The stored size is 3 more than the words of the table, so 5 means 2 words. A size
            // below 3 means an empty table, which avoids wrapping below zero.
            size_t firstCount = v >= 3 ? v - 3 : 0;
            // A size from a damaged block is cut to what is left, which keeps i within inCount and
            // the subtractions further down from wrapping.
            if (firstCount > inCount - i)
                firstCount = inCount - i;
            VGridoraASTNode* first = _BuildTable(inStart + 2 * i, firstCount, inDepth + 1);
            i += firstCount;
            i += 1;   // a word that is not read
            // Skipping the word may have moved i one past the end. The second size is read only
            // while i is inside the table; otherwise the second table stays empty.
            size_t secondCount = 0;
            if (i < inCount) {
                const size_t w = word(i++);
                secondCount = w >= 1 ? w - 1 : 0;
                if (secondCount > inCount - i)
                    secondCount = inCount - i;
            }
            VGridoraASTNode* second = _BuildTable(inStart + 2 * i, secondCount, inDepth + 1);
            i += secondCount;
            // The second table goes in before the first. With one popped operand the children are
            // condition, second, first, and _RenderArgs writes them in that order as
            // IF(condition,second,first).
            node->AppendChild(second);
            node->AppendChild(first);
        }
        if (node != nullptr)
            stack.push_back(node);
    }
    // Anything left lower on the stack is not part of the tree.
    return stack.empty() ? nullptr : stack.back();
}

// ---------------------------------------------------------------------------
// Rendering

bool VGridoraASTBuilder::TokenIsString(const VGridoraASTNode& inNode) const
{
    // Decides whether a two-operand minus is rendered as removal of text. The cell's own value
    // type comes first: if the formula's result is a string, every such minus in the formula
    // counts, whatever its operands are.
    VString type;
    if (fCell.GetPropertyAsString(K::valueType, type) && type == K::string)
        return true;
    for (size_t i = 0; i < 2; ++i) {
        const VGridoraASTNode* child = inNode.GetChild(i);
        if (child == nullptr)
            continue;
        const int code = child->GetData().fCode;
        if (code == 771 || code == 1287 || code == 1288)
            return true;
    }
    return false;
}

bool VGridoraASTBuilder::_IsTextOperand(const VGridoraASTNode* inNode,
                                        const VGridoraConverter::CellMap& inCellMap) const
{
    // Looks at a single operand, unlike TokenIsString, and does not consider the formula's own
    // result. For a cell reference the value type of the referenced cell decides.
    if (inNode == nullptr)
        return false;
    const VGridoraASTData& data = inNode->GetData();
    if (data.fCode == 771 || data.fCode == 1287 || data.fCode == 1288)
        return true;
    if (data.fCode == 1031)
        return CellValueTypeIs(FindCell(inCellMap, std::abs(data.fColumn), std::abs(data.fRow)), K::string);
    return false;
}

VGridoraASTBuilder::Kind VGridoraASTBuilder::_KindOf(const VGridoraASTNode* inNode,
                                                     const VGridoraConverter::CellMap& inCellMap) const
{
    // Gives the kind of an operand from its code alone, without rendering it. Operators are not
    // worked out here and count as numbers; _TypedArithmetic gets the kind of an arithmetic left
    // operand by rendering it. The codes from 1536 up are commands plus 1535, so 1568 is command
    // 33, rendered as TODAY.
    if (inNode == nullptr)
        return Kind::kNumber;
    const VGridoraASTData& data = inNode->GetData();
    switch (data.fCode) {
        case 771:
        case 1287:
        case 1545:
        case 1547:
        case 1548:
        case 1549:
        case 1625:
        case 1766:
        case 1768:
            return Kind::kText;
        case 773:
        case 1290:
        case 1291:
        case 1568:
        case 1637:
        case 1928:
            return Kind::kDate;
        case 774:
        case 1292:
        case 1713:
        case 1714:
            return Kind::kTime;
        case 1028: {
            // The field's type comes from the structure, not from the token, so the same tokens
            // can render differently with another structure.
            const int kind = fConverter.GetStructure().GetFieldKind(data.fTable, data.fField);
            if (kind == 0 || kind == 2 || kind == 24 || kind == 33)
                return Kind::kText;
            if (kind == 4)
                return Kind::kDate;
            if (kind == 11)
                return Kind::kTime;
            return Kind::kNumber;
        }
        case 1031: {
            const VJSONObject* cell = FindCell(inCellMap, data.fColumn, data.fRow);
            if (CellValueTypeIs(cell, K::string))
                return Kind::kText;
            if (CellValueTypeIs(cell, K::date))
                return Kind::kDate;
            if (CellValueTypeIs(cell, K::hour))
                return Kind::kTime;
            return Kind::kNumber;
        }
        default:
            return Kind::kNumber;
    }
}

void VGridoraASTBuilder::BuildFormula(VString& ioText, const VGridoraASTNode* inNode,
                                      const VGridoraConverter::CellMap& inCellMap, Kind* outResultKind,
                                      int inDepth) const
{
    // A null node means the whole formula: the equals sign is written and rendering starts at the
    // root. Without a tree the text is just "=". Nested calls pass a real node, so the sign
    // appears once.
    if (inNode == nullptr) {
        ioText += "=";
        inNode = fRoot;
        if (inNode == nullptr)
            return;
    }
    // Below this depth nothing is written and outResultKind is left alone, so a caller must set it
    // before the call.
    if (inDepth > kMaxRenderDepth)
        return;
    const VGridoraASTNode* parent = inNode->GetParent();
    // The tree holds no parentheses, so they are derived from the priorities. In (1+2)*3 the plus
    // (4) lies under the multiplication (5) and gets them; in 1+2*3 the multiplication lies under
    // the plus and does not. A sign with a single operand never gets them.
    const int priority = OperatorPriority(inNode->GetData().fCode);
    const bool parentheses = parent != nullptr && priority > 0 &&
                             priority < OperatorPriority(parent->GetData().fCode) && inNode->CountChildren() >= 2;
    if (parentheses)
        ioText += "(";
    _RenderBody(ioText, *inNode, inCellMap, outResultKind, inDepth);
    if (parentheses)
        ioText += ")";
}

void VGridoraASTBuilder::_RenderChild(VString& ioText, const VGridoraASTNode& inNode, size_t inIndex,
                                      const VGridoraConverter::CellMap& inCellMap, int inDepth, Kind* outKind) const
{
    // A missing child writes nothing. Each step down adds one to the depth, which is what makes
    // the limit in BuildFormula work.
    if (const VGridoraASTNode* child = inNode.GetChild(inIndex))
        BuildFormula(ioText, child, inCellMap, outKind, inDepth + 1);
}

void VGridoraASTBuilder::_RenderArgs(VString& ioText, const VGridoraASTNode& inNode,
                                     const VGridoraConverter::CellMap& inCellMap, int inDepth) const
{
    // Writes the children from index 0 up, as functions, commands and methods need it. The commas
    // go by index, so an argument that renders nothing keeps its place between them.
    for (size_t i = 0; i < inNode.CountChildren(); ++i) {
        if (i > 0)
            ioText += ",";
        _RenderChild(ioText, inNode, i, inCellMap, inDepth);
    }
}

void VGridoraASTBuilder::_RenderReversed(VString& ioText, const VGridoraASTNode& inNode, const char* inSeparator,
                                         const VGridoraConverter::CellMap& inCellMap, int inDepth) const
{
    // Writes the children from the highest index down. Operators store the last operand as child
    // 0, so this gives the order in the formula: a and b come out as AND(a,b), not AND(b,a).
    for (size_t i = inNode.CountChildren(); i > 0; --i) {
        if (i < inNode.CountChildren())
            ioText += inSeparator;
        _RenderChild(ioText, inNode, i - 1, inCellMap, inDepth);
    }
}

void VGridoraASTBuilder::BuildSingleOperator(VString& ioText, const char* inOperator, const VGridoraASTNode& inNode,
                                             const VGridoraConverter::CellMap& inCellMap, int inDepth) const
{
    // Child 1 is the left operand and child 0 the right one, as _BuildTable pops them.
    _RenderChild(ioText, inNode, 1, inCellMap, inDepth);
    ioText += inOperator;
    _RenderChild(ioText, inNode, 0, inCellMap, inDepth);
}

VGridoraASTBuilder::Kind VGridoraASTBuilder::_TypedArithmetic(VString& ioText, const VGridoraASTNode& inNode,
                                                              const char* inOperator,
                                                              const VGridoraConverter::CellMap& inCellMap,
                                                              int inDepth) const
{
    // Renders a two-operand calculation and picks the sign by the kinds of its operands. Text on
    // either side of a plain left operand turns the operator into "&", and a number added to or
    // taken from a time is wrapped as seconds in TIME(0,0,n). The result kind goes back to the
    // caller, so a chain like a+b+c carries it from left to right.
    const VGridoraASTNode* left = inNode.GetChild(1);
    const VGridoraASTNode* right = inNode.GetChild(0);
    const bool additive = inOperator[0] == '+' || inOperator[0] == '-';
    const Kind rightKind = _KindOf(right, inCellMap);
    // This start value holds if the depth limit stops the rendering of the left operand before a
    // kind is set.
    Kind leftKind = Kind::kNumber;
    if (left != nullptr && IsArithmetic(left->GetData().fCode)) {
        // The left side has to be written before its kind is known, and only then can the sign be
        // chosen. If "x"+1 is the left side of +2, it renders as "x"&1 with kind text, and the 2
        // is joined with "&" as well.
        BuildFormula(ioText, left, inCellMap, &leftKind, inDepth + 1);
        ioText += leftKind == Kind::kText ? "&" : inOperator;
    } else {
        leftKind = _KindOf(left, inCellMap);
        switch (leftKind) {
            case Kind::kText:
                _RenderChild(ioText, inNode, 1, inCellMap, inDepth);
                ioText += "&";
                break;
            case Kind::kDate:
            case Kind::kTime:
                _RenderChild(ioText, inNode, 1, inCellMap, inDepth);
                ioText += inOperator;
                break;
            case Kind::kNumber:
                if (rightKind == Kind::kText) {
                    _RenderChild(ioText, inNode, 1, inCellMap, inDepth);
                    ioText += "&";
                    leftKind = Kind::kText;
                } else if (rightKind == Kind::kTime && additive) {
                    ioText += "TIME(0,0,";
                    _RenderChild(ioText, inNode, 1, inCellMap, inDepth);
                    ioText += ")";
                    ioText += inOperator;
                    leftKind = Kind::kTime;
                } else {
                    _RenderChild(ioText, inNode, 1, inCellMap, inDepth);
                    ioText += inOperator;
                    if (rightKind == Kind::kTime)
                        leftKind = Kind::kTime;
                }
                break;
        }
    }
    // The mirrored case: a time plus 90 gives the time+TIME(0,0,90). When the left number was
    // wrapped above, the right side is itself a time and is left as it is.
    if (leftKind == Kind::kTime && rightKind == Kind::kNumber && additive) {
        ioText += "TIME(0,0,";
        _RenderChild(ioText, inNode, 0, inCellMap, inDepth);
        ioText += ")";
    } else {
        _RenderChild(ioText, inNode, 0, inCellMap, inDepth);
    }
    return leftKind;
}

void VGridoraASTBuilder::_RenderField(VString& ioText, const VGridoraASTData& inData) const
{
    const IGridoraStructure& structure = fConverter.GetStructure();
    VString table, field;
    structure.GetTableName(inData.fTable, true, table);
    structure.GetFieldName(inData.fTable, inData.fField, true, field);
    // A table or field without a name still renders, by its number: table 3 and field 2 come out
    // as table_3_field_2().
    if (table.IsEmpty()) {
        table = "table_";
        table.AppendLong(inData.fTable);
    }
    if (field.IsEmpty()) {
        field = "field_";
        field.AppendLong(inData.fField);
    }
    // The two names are joined into one function name, so both have to be valid identifiers.
    // Otherwise they are passed as quoted text to a placeholder function, which keeps them
    // readable in the cell.
    if (tokz_detail::IsECMAIdentifier(table) && tokz_detail::IsECMAIdentifier(field)) {
        ioText += table;
        ioText += "_";
        ioText += field;
        ioText += "()";
        return;
    }
    ioText += "UNSUPPORTED_TABLE_FIELD_TITLE(";
    AppendInDoubleQuotes(ioText, table);
    ioText += ",";
    AppendInDoubleQuotes(ioText, field);
    ioText += ")";
}

void VGridoraASTBuilder::_RenderFunction(VString& ioText, const VGridoraASTNode& inNode,
                                         const VGridoraConverter::CellMap& inCellMap, int inDepth) const
{
    // Needs a code from 1280 to 1330; _RenderBody checks this before the call, and the name table
    // is indexed on that basis.
    const int code = inNode.GetData().fCode;
    const size_t count = inNode.CountChildren();
    auto child = [&](size_t inIndex) { _RenderChild(ioText, inNode, inIndex, inCellMap, inDepth); };
    auto general = [&](const char* inName) {
        ioText += inName;
        ioText += "(";
        _RenderArgs(ioText, inNode, inCellMap, inDepth);
        ioText += ")";
    };
    switch (code) {
        case 1290:
            general(count == 0 ? "TODAY" : "RUNTIME_DATE");
            return;
        case 1291:
            if (count < 2)
                return;
            // Child 0 is the date, and children 1, 2 and 3 are the days, months and years to add.
            // With days 5 and months 1 the text is DATE(YEAR(d),MONTH(d)+1,DAY(d)+5).
            ioText += "DATE(YEAR(";
            child(0);
            ioText += ")";
            if (count >= 4) {
                ioText += "+";
                child(3);
            }
            ioText += ",MONTH(";
            child(0);
            ioText += ")";
            if (count >= 3) {
                ioText += "+";
                child(2);
            }
            ioText += ",DAY(";
            child(0);
            ioText += ")+";
            child(1);
            ioText += ")";
            return;
        case 1320:
            // The inner parentheses hold each operand together around "&"; BuildFormula adds none
            // under a function, whose priority is 0.
            ioText += "INDIRECT((";
            child(0);
            ioText += ")&\":\"&(";
            child(1);
            ioText += "))";
            return;
        case 1322:
        case 1324:
        case 1330:
            // The sign of the result is turned round, and the outer parentheses keep the minus
            // with the call when it stands inside a larger calculation.
            ioText += code == 1322 ? "(-PV" : (code == 1324 ? "(-FV" : "(-PMT");
            ioText += "(";
            _RenderArgs(ioText, inNode, inCellMap, inDepth);
            ioText += "))";
            return;
        case 1323:
        case 1325:
            ioText += code == 1323 ? "(-PV(" : "(-FV(";
            // The empty third argument puts child 2 in fourth place, which is the future value in
            // PV and the present value in FV.
            child(0);
            ioText += ",";
            child(1);
            ioText += ",,";
            child(2);
            ioText += "))";
            return;
        case 1326:
        case 1328:
            ioText += code == 1326 ? "NPER(" : "RATE(";
            // The payment, child 1, is negated as a whole by its own parentheses, so that -(a+b)
            // does not become -a+b.
            child(0);
            ioText += ",-(";
            child(1);
            ioText += "),";
            child(2);
            ioText += ")";
            return;
        case 1327:
        case 1329:
            ioText += code == 1327 ? "NPER(" : "RATE(";
            // Here the payment is left empty and child 1 goes, negated, to the fourth place as the
            // future value. Child 2 is written before child 1 for that reason.
            child(0);
            ioText += ",,";
            child(2);
            ioText += ",-(";
            child(1);
            ioText += "))";
            return;
        default:
            if (const char* name = kSheetFunctionNames[code - 1280])
                general(name);
            return;
    }
}

void VGridoraASTBuilder::_RenderCommand(VString& ioText, const VGridoraASTNode& inNode,
                                        const VGridoraConverter::CellMap& inCellMap, int inDepth) const
{
    // Code 1536 is command 1. The numbers in the switch and in CommandFunctionPrefix are command
    // numbers, while _KindOf uses node codes.
    const int command = inNode.GetData().fCode - 1535;
    const size_t count = inNode.CountChildren();
    auto child = [&](size_t inIndex) { _RenderChild(ioText, inNode, inIndex, inCellMap, inDepth); };
    switch (command) {
        case 9:
            // The remainder of a division by 1 is the fractional part: 3.25 gives 0.25.
            ioText += "MOD(";
            child(0);
            ioText += ",1)";
            return;
        case 100:
            ioText += "INT(RAND()*32767)";
            return;
        case 214:
            ioText += "TRUE";
            return;
        case 215:
            ioText += "FALSE";
            return;
        case 231:
            // Replacing zero characters inserts text: child 1 goes in at position child 2, so
            // REPLACE("ac",2,0,"b") gives "abc".
            ioText += "REPLACE(";
            child(0);
            ioText += ",";
            child(2);
            ioText += ",0,";
            child(1);
            ioText += ")";
            return;
        case 393:
            if (count < 2)
                return;
            // The order differs from function 1291: here child 1 is added to the year, child 2 to
            // the month and child 3 to the day.
            ioText += "DATE(YEAR(";
            child(0);
            ioText += ")+";
            child(1);
            if (count >= 3) {
                ioText += ",MONTH(";
                child(0);
                ioText += ")+";
                child(2);
            }
            if (count >= 4) {
                ioText += ",DAY(";
                child(0);
                ioText += ")+";
                child(3);
            }
            ioText += ")";
            return;
        default:
            break;
    }
    if (const char* prefix = CommandFunctionPrefix(command)) {
        ioText += prefix;
    } else {
        // A command without a counterpart is kept by name as the first argument of a placeholder
        // function. The comma follows only if there are arguments, and both paths share the
        // argument list and closing parenthesis below.
        VString name;
        fConverter.GetStructure().GetCommandName(command, name);
        ioText += "UNSUPPORTED_8ZCOMMAND(";
        AppendInDoubleQuotes(ioText, name);
        if (count > 0)
            ioText += ",";
    }
    _RenderArgs(ioText, inNode, inCellMap, inDepth);
    ioText += ")";
}

void VGridoraASTBuilder::_RenderBody(VString& ioText, const VGridoraASTNode& inNode,
                                     const VGridoraConverter::CellMap& inCellMap, Kind* outResultKind,
                                     int inDepth) const
{
    const VGridoraASTData& data = inNode.GetData();
    const int code = data.fCode;
    const size_t count = inNode.CountChildren();
    auto child = [&](size_t inIndex) { _RenderChild(ioText, inNode, inIndex, inCellMap, inDepth); };
    // Number is the default, and only the arithmetic codes below change it. That is enough for
    // _TypedArithmetic, which asks for a kind only when the left operand is arithmetic.
    if (outResultKind != nullptr)
        *outResultKind = Kind::kNumber;
    switch (code) {
        case 768:
            ioText += "TRUE";
            return;
        case 769:
            ioText += "FALSE";
            return;
        case 770:
            ioText += "PI()";
            return;
        case 771:
            gridora_detail::AppendQuoted(ioText, data.fText);
            return;
        case 772:
            ioText.AppendReal(data.fReal);
            return;
        case 773: {
            int32_t y, m, d;
            gridora_detail::DateOfSeconds(data.fSeconds8, y, m, d);
            char buf[64];
            std::snprintf(buf, sizeof buf, "DATE(%d,%d,%d)", y, m, d);
            ioText += buf;
            return;
        }
        case 774:
            AppendTime(ioText, data.fSeconds4);
            return;
        case 514:
            BuildSingleOperator(ioText, "=", inNode, inCellMap, inDepth);
            return;
        case 515:
            BuildSingleOperator(ioText, "<>", inNode, inCellMap, inDepth);
            return;
        case 516:
            BuildSingleOperator(ioText, ">", inNode, inCellMap, inDepth);
            return;
        case 517:
            BuildSingleOperator(ioText, "<", inNode, inCellMap, inDepth);
            return;
        case 518:
            BuildSingleOperator(ioText, ">=", inNode, inCellMap, inDepth);
            return;
        case 519:
            BuildSingleOperator(ioText, "<=", inNode, inCellMap, inDepth);
            return;
        case 523:
            BuildSingleOperator(ioText, "^", inNode, inCellMap, inDepth);
            return;
        case 522:
        case 528:
        case 530:
            ioText += code == 522 ? "OR(" : (code == 528 ? "AND(" : "NOT(");
            _RenderReversed(ioText, inNode, ",", inCellMap, inDepth);
            ioText += ")";
            return;
        case 529:
            child(0);
            ioText += "%";
            return;
        case 526:
            // The quotient is cut to a whole number: 7 and 2 give TRUNC(7/2), which is 3. An
            // operand like 1+7 brings its own parentheses from BuildFormula, as its priority is
            // lower.
            ioText += "TRUNC(";
            child(1);
            ioText += "/";
            child(0);
            ioText += ")";
            return;
        case 527:
            // The same operator means two things. With text on the right it is a search, with the
            // text to find first: SEARCH("b","abc"). Otherwise it is a remainder, with the left
            // operand first: MOD(7,3).
            if (_IsTextOperand(inNode.GetChild(0), inCellMap)) {
                ioText += "SEARCH(";
                child(0);
                ioText += ",";
                child(1);
            } else {
                ioText += "MOD(";
                child(1);
                ioText += ",";
                child(0);
            }
            ioText += ")";
            return;
        case 520:
        case 521:
        case 524:
        case 525:
        case 531:
        case 532:
            // This test comes before the general two-operand case, which would join text with "&"
            // even for a minus. Taking "b" from "abcb" becomes SUBSTITUTE("abcb","b",""), and the
            // kind is set to text so that a following plus joins.
            if ((code == 521 || code == 532) && count == 2 && TokenIsString(inNode)) {
                ioText += "SUBSTITUTE(";
                child(1);
                ioText += ",";
                child(0);
                ioText += ",\"\")";
                if (outResultKind != nullptr)
                    *outResultKind = Kind::kText;
            } else if (count == 1 && (code == 521 || code == 532)) {
                ioText += "-";
                child(0);
            } else if (count == 1 && (code == 520 || code == 531)) {
                ioText += "+";
                child(0);
            } else if (count == 2) {
                const Kind kind = _TypedArithmetic(ioText, inNode, ArithmeticText(code), inCellMap, inDepth);
                if (outResultKind != nullptr)
                    *outResultKind = kind;
            }
            return;
        // These codes are listed so that they write nothing at all; without the cases they would
        // reach the last line and render their children.
        case 512:
        case 513:
        case 1024:
        case 1025:
        case 1033:
        case 1034:
        case 1035:
        case 1036:
            return;
        case 1026:
        case 1027:
            ioText += "UNSUPPORTED_VARIABLE(\"";
            if (code == 1026)
                ioText += "<>";
            ioText += data.fText;
            ioText += "\")";
            return;
        case 1028:
            _RenderField(ioText, data);
            return;
        case 1029:
            // A method name that cannot be a function name is passed as quoted text ahead of the
            // arguments instead.
            if (tokz_detail::IsECMAIdentifier(data.fText)) {
                ioText += data.fText;
                ioText += "(";
            } else {
                ioText += "UNSUPPORTED_METHOD_NAME(";
                AppendInDoubleQuotes(ioText, data.fText);
                if (count > 0)
                    ioText += ",";
            }
            _RenderArgs(ioText, inNode, inCellMap, inDepth);
            ioText += ")";
            return;
        case 1030:
        case 1031:
        case 1032:
            ioText += data.fText;
            return;
        default:
            break;
    }
    if (code >= 1280 && code <= 1330) {
        _RenderFunction(ioText, inNode, inCellMap, inDepth);
        return;
    }
    if (code >= 1536 && code <= 8191) {
        _RenderCommand(ioText, inNode, inCellMap, inDepth);
        return;
    }
    // An unknown code adds nothing of its own, but its operands are still written, left to right
    // and without a separator.
    _RenderReversed(ioText, inNode, "", inCellMap, inDepth);
}

// ---------------------------------------------------------------------------

void VGridoraConverter::BuildCellFormulaPro(VJSONObject& ioCell, int32_t inColumn, int32_t inRow,
                                            const std::vector<uint8_t>& inTokens, const CellMap& inCellMap) const
{
    // A cell without tokens is left unchanged, while a block that yields no tree still stores "=".
    if (inTokens.empty())
        return;
    // The value types of this cell and of the cells in the map must be set before this call,
    // because they decide between sums, text joining and times. The builder takes the row before
    // the column, the reverse of this method.
    VGridoraASTBuilder builder(*this, inTokens, ioCell, inRow, inColumn);
    VString text;
    builder.BuildFormula(text, nullptr, inCellMap);
    (void)ioCell.SetProperty(K::formulaPro, VJSONValue(text));
}

}   // namespace ovak
