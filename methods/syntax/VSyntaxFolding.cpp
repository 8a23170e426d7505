// The block structure of a method: one pass over the coloured lines gives
// every line its indentation, folds each block from its opening line to
// its closing line (If and Case of fold by part: Else and each case
// branch), and marks mismatched lines with a structure error kind and its
// message. The pass keeps nothing between calls: it reads and writes the
// document's per-line marks only.
#include <vector>

#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// A block that opens and closes on lines of its own kinds.
struct BlockKind {
    // The first two numbers are the line kinds of the keywords, the other two are the kinds stored
    // in their place while the block is unmatched.
    int32_t fOpen;
    int32_t fClose;
    int32_t fWithoutEnd;    // error kind of an opening line never closed
    int32_t fWithoutOpen;   // error kind of a closing line with nothing open
};
// The enumerators index kBlocks and the array of open blocks, so their order must stay that of the
// table rows. The last one doubles as "no block" in the search below.
enum BlockIndex : size_t { kWhile, kFor, kRepeat, kForEach, kUse, kSQL, kComment, kPlainBlockCount };
constexpr BlockKind kBlocks[kPlainBlockCount] = {
    {14, 15, 62, 63}, {29, 30, 58, 59}, {31, 32, 64, 65}, {46, 47, 72, 73},
    {49, 50, 74, 75}, {37, 38, 60, 61}, {76, 77, 79, 80},
};
// Line kinds of the two constructs that fold by part. They are handled by hand in ComputeFolding,
// because Else and the branches close one part and open the next.
constexpr int32_t kIf = 16, kElse = 17, kEndIf = 18, kCaseOf = 19, kBranch = 20, kEndCase = 21;
constexpr int32_t kIfWithoutEnd = 52, kSecondElse = 53, kElseOfOpenIf = 55, kElseOutside = 56, kEndIfWithoutIf = 57,
                  kCaseWithoutEnd = 66, kEndCaseWithoutCase = 67, kBranchOutside = 69, kBranchAfterElse = 70;
// "foldingErrors" + this number: a code line between Case of and its first branch.
constexpr int32_t kCodeBeforeFirstBranch = 17;

// The keyword kind each error kind stands for.
struct ErrorKind {
    int32_t fError;
    int32_t fKeyword;
};
// Needed because an error kind overwrites the keyword kind in the document. On the next run a line
// stored as 62 must still be recognised as the opening keyword 14; an error kind without a row
// here would lose its keyword for good.
constexpr ErrorKind kErrorKinds[] = {
    {62, 14}, {63, 15}, {52, 16}, {53, 17}, {54, 17}, {55, 17}, {56, 17}, {57, 18},
    {66, 19}, {69, 20}, {70, 20}, {67, 21}, {58, 29}, {59, 30}, {64, 31}, {65, 32},
    {60, 37}, {61, 38}, {72, 46}, {73, 47}, {74, 49}, {75, 50}, {79, 76}, {80, 77},
};

// The keyword kind an error kind stands for (the kind itself otherwise).
int32_t KeywordOfKind(int32_t inKind)
{
    for (const ErrorKind& e : kErrorKinds)
        if (e.fError == inKind)
            return e.fKeyword;
    return inKind;
}

bool IsErrorKind(int32_t inKind) { return inKind >= 52 && inKind <= 80 && inKind != 71; }

void FoldingMessage(int32_t inNumber, VString& outText)
{
    VString key("foldingErrors");
    key.AppendLong(inNumber);
    Localize8ZString(key, outText);
}

struct OpenBlock {
    // Used as the match test: a closing line belongs to this block only if the current level
    // equals this value. An opening line at level 0 stores 1; if an If inside it is still open,
    // the level is 2 and the closing line is reported as having nothing open.
    int32_t fLevel;   // indentation level after the opening line
    int32_t fLine;
};
struct OpenChoice {   // an If or a Case of
    int32_t fLevel;
    int32_t fLine;
    // -1 means that no Else has been met yet; a line number here makes a further Else an error.
    int32_t fElse = -1;
    int32_t fBranch = -1;   // Case of: the open branch (":" or Else) line
};

}   // namespace

// The message number is the error kind less 51, so kind 62 reads the text "foldingErrors11". New
// error kinds need a message at the matching number and a row in kErrorKinds.
void VLegacyLanguageSyntax::SetFoldingError(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inKind)
{
    inDocument->SetLineKind(inLine, inKind);
    VString message;
    FoldingMessage(inKind - 51, message);
    inDocument->SetLineError(inLine, message, 0);
    inDocument->SetFoldingEndText(inLine, VString());
}

// Clears the message only when the stored kind was in the error range, which leaves a message set
// on an ordinary line in place. It also empties the folding end text, so callers must set that
// text after this call, not before.
void VLegacyLanguageSyntax::SetGoodLine(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inKind)
{
    if (IsErrorKind(inDocument->GetLineKind(inLine)))
        inDocument->SetLineError(inLine, VString(), 0);
    inDocument->SetFoldingEndText(inLine, VString());
    inDocument->SetLineKind(inLine, inKind);
}

// Tells whether a line has a part in the block structure, error kinds included. A continuation
// line answers for the line its statement starts on, found by walking up; SQL lines are passed to
// the SQL syntax if there is one.
bool VLegacyLanguageSyntax::CheckFolding(ICodeEditorDocument* inDocument, int32_t inLine)
{
    const int32_t kind = inDocument->GetLineKind(inLine);
    if ((kind >= 14 && kind <= 21) || (kind >= 29 && kind <= 32) || kind == 37 || kind == 38 || kind == 46 ||
        kind == 47 || kind == 49 || kind == 50 || (kind >= 52 && kind <= 70) || kind == 76 || kind == 77 ||
        kind == 79 || kind == 80)
        return true;
    if (kind == kLineSQL)
        return fSQLSyntax != nullptr && fSQLSyntax->CheckFolding(inDocument, inLine);
    if (kind == kLineContinuation) {
        for (int32_t above = inLine - 1; above >= 0; --above)
            if (inDocument->GetLineKind(above) != kLineContinuation)
                return CheckFolding(inDocument, above);
    }
    return false;
}

void VLegacyLanguageSyntax::ComputeFolding(ICodeEditorDocument* inDocument)
{
    if (inDocument == nullptr)
        return;
    auto fold = [&](int32_t inOpen, int32_t inClose) {
        VString text;
        inDocument->GetLineText(inClose, text);
        inDocument->SetFoldingLength(inOpen, inClose - inOpen);
        inDocument->SetFoldingHead(inOpen, true, false, false);
        inDocument->SetFoldingEndText(inOpen, text);
    };
    // A case branch (":" or Else) ends at a later line.
    auto closeBranch = [&](OpenChoice& ioCase, int32_t inLine, bool inAtElse) {
        const int32_t branch = ioCase.fBranch;
        ioCase.fBranch = -1;
        if (branch < 0 || inLine - branch <= 1)
            return;
        inDocument->SetFoldingLength(branch, inLine - branch - 1);
        inDocument->SetFoldingHead(branch, true, !inAtElse, !inAtElse);
    };

    // An SQL line met outside an SQL block is turned back into code, and
    // the pass runs again over the changed kinds (at most a few times).
    for (int pass = 0; pass < 4; ++pass) {
        const int32_t count = inDocument->GetLineCount();
        // The current indentation level. It goes up by one for a block or an If and by two for a
        // Case of, and the stacks below remember the level each opening line produced. All of this
        // starts afresh in each pass.
        int32_t q = 0;
        int32_t commentLevel = 0;
        std::vector<OpenBlock> blocks[kPlainBlockCount];
        std::vector<OpenChoice> ifs, cases;
        int32_t sqlOpen = -1;
        bool sqlOutside = false;
        bool afterCaseOf = false;
        for (int32_t line = 0; line < count; ++line) {
            // Both values are needed: the stored kind tells errors left by an earlier run, the
            // keyword kind drives the structure.
            int32_t stored = inDocument->GetLineKind(line);
            int32_t kind = KeywordOfKind(stored);
            if (kind == kBlocks[kComment].fOpen)
                ++commentLevel;
            else if (kind == kBlocks[kComment].fClose)
                --commentLevel;
            // The line was coloured under another comment depth than the one now counted, so a
            // comment has been opened or closed above it. It is parsed again and its kind is read
            // anew. The count already includes the line itself: a line that opens the first
            // comment is compared with 1.
            if (inDocument->GetLineLevel(line) != commentLevel) {
                (void)ParseOneLine(inDocument, line, false);
                stored = inDocument->GetLineKind(line);
                kind = KeywordOfKind(stored);
            }
            // Within an SQL block only its closing line has a structural meaning. Every other line
            // is turned into SQL and parsed again if it was not, and the early continue keeps
            // keywords in it from opening or closing blocks.
            if (sqlOpen >= 0) {
                if (kind == kBlocks[kSQL].fClose) {
                    --q;
                    inDocument->SetLineIndent(line, q);
                    SetGoodLine(inDocument, line, kBlocks[kSQL].fClose);
                    SetGoodLine(inDocument, sqlOpen, kBlocks[kSQL].fOpen);
                    fold(sqlOpen, line);
                    sqlOpen = -1;
                } else {
                    if (stored != kLineSQL) {
                        SetGoodLine(inDocument, line, kLineSQL);
                        (void)ParseOneLine(inDocument, line, false);
                    }
                    inDocument->SetLineIndent(line, q);
                }
                inDocument->SetFoldingHead(line, false, false, false);
                inDocument->SetFoldingLength(line, 0);
                continue;
            }
            if (afterCaseOf) {
                // The stored kind is tested, not the keyword kind, so the error forms of Else,
                // branch and End case are listed beside the good ones. Any other line before the
                // first branch gets the message without a change of kind, and is skipped: an If
                // standing there opens nothing and does not move the level.
                switch (stored) {
                    case 17:
                    case 20:
                    case 21:
                    case 23:
                    case 53:
                    case 67:
                    case 69:
                    case 70:
                    case 78:
                    case 8:
                        afterCaseOf = false;
                        break;
                    default: {
                        inDocument->ResetLineFolding(line, false);
                        inDocument->SetLineIndent(line, q);
                        VString message;
                        FoldingMessage(kCodeBeforeFirstBranch, message);
                        inDocument->SetLineError(line, message, 0);
                        continue;
                    }
                }
            }
            size_t opened = kPlainBlockCount, closed = kPlainBlockCount;
            for (size_t b = 0; b < kPlainBlockCount; ++b) {
                if (kind == kBlocks[b].fOpen)
                    opened = b;
                if (kind == kBlocks[b].fClose)
                    closed = b;
            }
            if (opened != kPlainBlockCount) {
                inDocument->SetLineIndent(line, q);
                // The opening line is marked as never closed straight away and put right when its
                // closing line turns up. Blocks still open after the last line are thus already
                // marked and need no search at the end.
                SetFoldingError(inDocument, line, kBlocks[opened].fWithoutEnd);
                ++q;
                blocks[opened].push_back({q, line});
                if (opened == kSQL)
                    sqlOpen = line;
            } else if (closed != kPlainBlockCount) {
                std::vector<OpenBlock>& open = blocks[closed];
                // A closing line must find its own kind at the current level, which rejects
                // crossed blocks. Comments are exempt from the level test; their end sets the
                // level back to what it was at the comment's opening line.
                const bool match = !open.empty() && (closed == kComment || open.back().fLevel == q);
                if (match) {
                    const OpenBlock block = open.back();
                    open.pop_back();
                    q = block.fLevel - 1;
                    inDocument->SetLineIndent(line, q);
                    SetGoodLine(inDocument, line, kBlocks[closed].fClose);
                    // Both lines are marked good before fold is called, as SetGoodLine would wipe
                    // the end text that fold stores on the opening line.
                    SetGoodLine(inDocument, block.fLine, kBlocks[closed].fOpen);
                    fold(block.fLine, line);
                } else {
                    inDocument->SetLineIndent(line, q);
                    SetFoldingError(inDocument, line, kBlocks[closed].fWithoutOpen);
                }
            } else if (kind == kIf) {
                inDocument->SetLineIndent(line, q);
                ++q;
                ifs.push_back({q, line});
                // Unlike the plain blocks, an If is not marked in advance; an old mark is removed
                // here. Which line gets the error, the If or its Else, is known only after the
                // last line.
                if (stored == kIfWithoutEnd)
                    SetGoodLine(inDocument, line, kIf);
            } else if (kind == kCaseOf) {
                inDocument->SetLineIndent(line, q);
                SetFoldingError(inDocument, line, kCaseWithoutEnd);
                // Two steps, so that branches stand one level in and their code two: Case of at 0,
                // a branch at 1, its statements at 2. Branch, Else and End case lines compare
                // their level with the 2 stored here.
                q += 2;
                cases.push_back({q, line});
                afterCaseOf = true;
            } else if (kind == kElse) {
                // Else serves both constructs. The level says which one is open at this point, so
                // an Else inside an unfinished inner block matches neither and is reported as
                // outside.
                if (!ifs.empty() && ifs.back().fLevel == q) {
                    OpenChoice& open = ifs.back();
                    inDocument->SetLineIndent(line, q - 1);
                    if (open.fElse >= 0) {
                        SetFoldingError(inDocument, line, kSecondElse);
                    } else {
                        inDocument->SetFoldingLength(open.fLine, line - open.fLine - 1);
                        open.fElse = line;
                        SetGoodLine(inDocument, line, kElse);
                    }
                } else if (!cases.empty() && cases.back().fLevel == q) {
                    OpenChoice& open = cases.back();
                    closeBranch(open, line, true);
                    inDocument->SetLineIndent(line, q - 1);
                    if (open.fElse >= 0) {
                        SetFoldingError(inDocument, line, kSecondElse);
                    } else {
                        SetGoodLine(inDocument, line, kElse);
                        open.fElse = line;
                        // The Else of a Case of is its last branch, so it is recorded as the open
                        // one and End case closes it. A second Else is marked as an error and does
                        // not become a branch.
                        open.fBranch = line;
                    }
                } else {
                    inDocument->SetLineIndent(line, q);
                    SetFoldingError(inDocument, line, kElseOutside);
                }
            } else if (kind == kEndIf) {
                if (!ifs.empty() && ifs.back().fLevel == q) {
                    const OpenChoice open = ifs.back();
                    ifs.pop_back();
                    --q;
                    inDocument->SetLineIndent(line, q);
                    SetGoodLine(inDocument, line, kEndIf);
                    // With an Else there are two folds: the If keeps the length it got at the
                    // Else, and the Else runs down to this line and takes its text as end text.
                    // Without one, a single fold spans the whole construct.
                    if (open.fElse >= 0) {
                        VString text;
                        inDocument->GetLineText(line, text);
                        SetGoodLine(inDocument, open.fElse, kElse);
                        inDocument->SetLineIndent(open.fElse, q);
                        inDocument->SetFoldingLength(open.fElse, line - open.fElse);
                        inDocument->SetFoldingHead(open.fElse, true, true, false);
                        inDocument->SetFoldingEndText(open.fElse, text);
                        inDocument->SetFoldingHead(open.fLine, true, false, false);
                    } else {
                        fold(open.fLine, line);
                    }
                } else {
                    inDocument->SetLineIndent(line, q);
                    SetFoldingError(inDocument, line, kEndIfWithoutIf);
                }
            } else if (kind == kBranch) {
                if (!cases.empty() && cases.back().fLevel == q) {
                    OpenChoice& open = cases.back();
                    inDocument->SetLineIndent(line, q - 1);
                    closeBranch(open, line, false);
                    // The branch before this line is closed even when this one is refused; a
                    // branch after Else is reported and does not become the open one.
                    if (open.fElse >= 0) {
                        SetFoldingError(inDocument, line, kBranchAfterElse);
                    } else {
                        SetGoodLine(inDocument, line, kBranch);
                        open.fBranch = line;
                    }
                } else {
                    inDocument->SetLineIndent(line, q);
                    SetFoldingError(inDocument, line, kBranchOutside);
                }
            } else if (kind == kEndCase) {
                if (!cases.empty() && cases.back().fLevel == q) {
                    OpenChoice open = cases.back();
                    cases.pop_back();
                    // The last branch has to be closed before the level drops and the whole
                    // construct is folded. Here q returns to the level of the Case of line, for
                    // example from 2 to 0.
                    closeBranch(open, line, false);
                    q -= 2;
                    inDocument->SetLineIndent(line, q);
                    SetGoodLine(inDocument, line, kEndCase);
                    SetGoodLine(inDocument, open.fLine, kCaseOf);
                    fold(open.fLine, line);
                } else {
                    inDocument->SetLineIndent(line, q);
                    SetFoldingError(inDocument, line, kEndCaseWithoutCase);
                }
            } else if (stored == kLineSQL) {
                inDocument->SetLineIndent(line, q);
                // Kind 0 takes the SQL mark away before the line is parsed as code. It may turn
                // out to be a keyword this pass has already gone by, hence the further pass.
                inDocument->SetLineKind(line, 0);
                (void)ParseOneLine(inDocument, line, false);
                sqlOutside = true;
            } else {
                inDocument->SetLineIndent(line, q);
            }
            // Opening and branch lines get their marks when their block closes.
            inDocument->SetFoldingHead(line, false, false, false);
            inDocument->SetFoldingLength(line, 0);
        }
        if (sqlOpen >= 0)
            SetFoldingError(inDocument, sqlOpen, kBlocks[kSQL].fWithoutEnd);
        // An If still open here has no End if. The error is put on its Else when it has one,
        // otherwise on the If itself.
        for (const OpenChoice& open : ifs) {
            if (open.fElse >= 0)
                SetFoldingError(inDocument, open.fElse, kElseOfOpenIf);
            else
                SetFoldingError(inDocument, open.fLine, kIfWithoutEnd);
        }
        if (!sqlOutside)
            break;
    }
    // Comes last, once it is settled which lines are SQL.
    if (fSQLSyntax != nullptr)
        fSQLSyntax->ComputeFolding(inDocument);
}

}   // namespace ovak
