// The front end's statements: a method's lines read into blocks of typed
// statements, declarations, For each loops and the characters assigned in
// texts.

#include <optional>

#include "compiler/z8c/detail/Z8CFrontEndPrivate.h"

namespace z8c::frontend {

namespace {

// "If (Count parameters>=n) … End if": a statement run only when the
// caller passed parameter n (one not passed keeps its cell untouched).
Stmt WhenParameterPassed(int16_t inNumber, int32_t inLine, Stmt inStmt)
{
    auto count = std::make_unique<Expr>();
    count->fKind = Expr::Kind::kParamCount;
    count->fType = Type::kLong;
    Stmt test;
    test.fKind = Stmt::Kind::kIf;
    test.fLine = inLine;
    test.fValue = Expr::Binary(Expr::Op::kGreaterEqual, std::move(count), Expr::Const(inNumber));
    test.fThen.push_back(std::move(inStmt));
    return test;
}

}   // namespace

void fe_Typer::ElementCharacter(fe_Line& ioLine, std::unique_ptr<Expr>* outPosition, std::unique_ptr<Expr>* outValue,
                                bool inAnyValue)
{
    (void)ioLine.Next();
    *outPosition = fe_Number(Expression(ioLine));
    if (ioLine.Next()[0] != tk_RightString)
        throw fe_Refusal{"a character reference that is not closed"};
    if (ioLine.Next()[0] != tk_Assign)
        throw fe_Refusal{"a statement this compiler does not type yet"};
    *outValue = inAnyValue ? Expression(ioLine) : fe_Text(Expression(ioLine));
}

int32_t fe_Typer::LineNumber(const MethodLines& inLines, size_t inIndex)
{
    return inIndex < inLines.fNumbers.size() ? inLines.fNumbers[inIndex] : int32_t(inIndex + 1);
}

void fe_Typer::CharacterIntoNoText(Stmt& ioStmt, fe_Line& ioLine)
{
    ioStmt.fKind = Stmt::Kind::kRaiseAfter;
    ioStmt.fCommand = kNotATextError;
    ioStmt.fBound = fe_Number(Expression(ioLine));
    if (ioLine.Next()[0] != tk_RightString)
        throw fe_Refusal{"a character reference that is not closed"};
    if (ioLine.Next()[0] != tk_Assign)
        throw fe_Refusal{"a statement this compiler does not type yet"};
    ioStmt.fValue = Expression(ioLine);
    ExpectEnd(ioLine);
}

bool fe_Typer::InterpretedLine(const MethodLines& inLines, size_t inIndex, Stmt& ioStmt)
{
    // A For each's iterator and a Use's lock are made by the code, their
    // header's arguments computed by the interpreter where they must be
    // (MakeIterator, CommandOf).
    if (!fe_InterpretedStatement(inLines.fLines[inIndex]) || fe_IteratorHeader(inLines.fLines[inIndex]))
        return false;
    InterpretedRun(inLines, ioStmt, -1);
    return true;
}

std::unique_ptr<Expr> fe_Typer::InterpretedCondition(const MethodLines& inLines, size_t inIndex, bool inLoop,
                                                     Stmt& outRun, int32_t& ioSlot)
{
    if (!fe_InterpretedCondition(inLines.fLines[inIndex]))
        return nullptr;
    const int32_t saved = fLine;
    fLine = LineNumber(inLines, inIndex);
    if (ioSlot < 0) {
        ioSlot = int32_t(fMethod.fLocals.size());
        fMethod.fLocals.push_back(Type::kAny);
    }
    const int32_t slot = ioSlot;
    outRun = Stmt();
    outRun.fLine = fLine;
    InterpretedRun(inLines, outRun, slot);
    fLine = saved;
    return fe_Condition(fe_AnyLocal(slot, false, false), inLoop);
}

std::unique_ptr<Expr> fe_Typer::ForEachCondition(const MethodLines& inLines, size_t inIndex, Stmt& outRun)
{
    // The interpreter reads the clause from the header it holds, the For
    // each the user wrote; the parameters and the result the condition
    // names are those of the line that tests it.
    const int32_t saved = fLine;
    fLine = LineNumber(inLines, inIndex);
    const auto slot = int32_t(fMethod.fLocals.size());
    fMethod.fLocals.push_back(Type::kAny);
    outRun = Stmt();
    outRun.fLine = fLine;
    InterpretedRun(inLines, outRun, slot, int16_t(z8c_block::kInterpretClauseCondition));
    fLine = saved;
    return fe_Condition(fe_AnyLocal(slot, false, false), true);
}

void fe_Typer::RunsAt(Stmt& ioStmt, int32_t inLine)
{
    if (ioStmt.fKind == Stmt::Kind::kInterpretLine)
        ioStmt.fLine = inLine;
    for (std::vector<Stmt>* inner : {&ioStmt.fThen, &ioStmt.fElse})
        for (Stmt& s : *inner)
            RunsAt(s, inLine);
}

std::unique_ptr<Expr> fe_Typer::ForBound(const MethodLines& inLines, size_t inIndex, fe_Line& ioTokens,
                                         int16_t inArgument, std::vector<Stmt>& ioBefore)
{
    return fe_Number(KeywordArgument(inLines, inIndex, ioTokens, inArgument, ioBefore));
}

std::unique_ptr<Expr> fe_Typer::KeywordArgument(const MethodLines& inLines, size_t inIndex, fe_Line& ioTokens,
                                                int16_t inArgument, std::vector<Stmt>& ioBefore)
{
    // Whether the argument's tokens hold what the interpreter computes;
    // passed over when they do.
    fe_Line probe = ioTokens;
    if (!fe_ComputedArgument(probe, false))
        return Expression(ioTokens);
    (void)fe_ComputedArgument(ioTokens, true);
    const auto slot = int32_t(fMethod.fLocals.size());
    fMethod.fLocals.push_back(Type::kAny);
    Stmt run;
    run.fLine = LineNumber(inLines, inIndex);
    InterpretedRun(inLines, run, slot, inArgument);
    ioBefore.push_back(std::move(run));
    return fe_AnyLocal(slot, false, false);
}

void fe_Typer::InterpretedRun(const MethodLines& inLines, Stmt& ioStmt, int32_t inConditionSlot, int16_t inArgument)
{
    // The interpreter runs the line of the method's file: one statement
    // alone there. The locals it names live in the interpreter's frame of
    // the method; the parameters it names are the compiled call's cells,
    // handed to it for the line. The result it names is held as a value
    // of any kind, which the line reads and sets as the interpreter does.
    size_t statements = 0;
    bool result = false;
    // The date and time parameters the line names (all of them when it
    // reads parameters by an expression), whose values the code holds in
    // copies of its own.
    std::set<int16_t> dates;
    for (size_t i = 0; i < inLines.fNumbers.size(); ++i) {
        if (inLines.fNumbers[i] != fLine)
            continue;
        ++statements;
        const std::vector<uint8_t>& tokens = inLines.fLines[i];
        for (size_t at = 0; at < tokens.size();) {
            const size_t size = fe_TokenSize(tokens.data() + at, tokens.size() - at);
            if (size == 0)
                break;
            if (tokens[at] == tk_Parameter) {
                const int16_t n = fe_I16(tokens.data() + at + 2);
                if (n == 0 && fMethod.fHasResult)
                    result = true;
                if (fDateParameterLocals.count(n) != 0)
                    dates.insert(n);
                if (n == -1)
                    for (const auto& [number, local] : fDateParameterLocals)
                        dates.insert(number);
            }
            at += size;
        }
    }
    // A keyword's argument is read from the interpreter's line, which holds
    // the keyword (a For each's header) whatever statements the code makes
    // of it.
    if (statements != 1 && inArgument == 0)
        throw fe_Refusal{"a plug-in command's call, a query or sort by formula or a parameter read by an "
                         "expression on a line the code holds as several statements"};
    ioStmt.fKind = Stmt::Kind::kInterpretLine;
    if (result) {
        ioStmt.fLocal = 1;
        fAssignedAny = true;
        fResultAssigned = true;
    }
    if (inConditionSlot >= 0) {
        ioStmt.fStep = fe_AnyLocal(inConditionSlot, false, false);
        ioStmt.fCommand = inArgument;
    }
    if (dates.empty())
        return;
    // The copies go into the call's cells before the line (a declaration
    // may have converted them) and come back from them after it (the line
    // may assign them), for each parameter the caller passed.
    Stmt whole;
    whole.fKind = Stmt::Kind::kIf;
    whole.fLine = fLine;
    whole.fValue = Expr::Binary(Expr::Op::kEqual, Expr::Const(1), Expr::Const(1));
    for (int16_t n : dates) {
        const int32_t local = fDateParameterLocals.at(n);
        const bool held = HeldAnyParameter(fMethod.fNumber, n);
        Stmt into;
        into.fKind = Stmt::Kind::kAssignParameter;
        into.fLine = fLine;
        into.fLocal = n;
        into.fValue = fe_AnyLocal(local, !held, !held && TimeParameter(fMethod.fNumber, n));
        whole.fThen.push_back(WhenParameterPassed(n, fLine, std::move(into)));
    }
    whole.fThen.push_back(std::move(ioStmt));
    for (int16_t n : dates) {
        Stmt back;
        back.fKind = Stmt::Kind::kAssignLocal;
        back.fLine = fLine;
        back.fLocal = fDateParameterLocals.at(n);
        back.fValue = Expr::Param(n, Type::kAny);
        back.fValue->fAnyValue = true;
        back.fValue->fDate = true;
        whole.fThen.push_back(WhenParameterPassed(n, fLine, std::move(back)));
    }
    ioStmt = std::move(whole);
}

void fe_Typer::ExpectEnd(fe_Line& ioLine)
{
    if (ioLine.Next()[0] != tk_End)
        throw fe_Refusal{"more after the end of the statement"};
}

uint8_t fe_Typer::Block(const MethodLines& inLines, size_t& ioLine, std::vector<Stmt>& outBody)
{
    while (ioLine < inLines.fLines.size()) {
        const size_t index = ioLine++;
        fLine = LineNumber(inLines, index);
        fe_Line line(inLines.fLines[index]);
        const uint8_t* first = line.Peek();
        fTypedLines = &inLines;
        fTypedIndex = index;
        fBeforeStatement.clear();
        Stmt s;
        s.fLine = fLine;
        if (first[0] != tk_End && InterpretedLine(inLines, index, s)) {
            outBody.push_back(std::move(s));
            continue;
        }
        switch (first[0]) {
            case tk_End:
                continue;   // an empty or comment line
            case tk_Else:
            case tk_EndIf:
            case tk_EndWhile:
            case tk_EndCase:
            case tk_EndFor:
            case tk_EndForEach:
                (void)line.Next();
                ExpectEnd(line);
                return first[0];
            case tk_Colon:
            case tk_Until:
                // The caller reads the condition of this line.
                fClosingLine = index;
                return first[0];
            case tk_Case:
                CaseOf(inLines, ioLine, line, outBody);
                continue;
            case tk_For:
                ForLoop(inLines, ioLine, line, s);
                for (Stmt& before : fBeforeFor)
                    outBody.push_back(std::move(before));
                fBeforeFor.clear();
                if (fAfterFor) {
                    outBody.push_back(std::move(s));
                    outBody.push_back(std::move(*fAfterFor));
                    fAfterFor.reset();
                    continue;
                }
                break;
            case tk_ForEach:
                ForEach(inLines, ioLine, line, outBody);
                continue;
            case tk_Criterion:
                FieldAssignment(line, s);
                break;
            case tk_Variable:
            case tk_Interprocess:
                if (!VariableStatement(line, s))
                    continue;
                break;
            case tk_Repeat:
                RepeatLoop(inLines, ioLine, line, s);
                break;
            case tk_If:
                IfStatement(inLines, ioLine, line, s, outBody);
                break;
            case tk_While:
                WhileLoop(inLines, ioLine, line, s, outBody);
                break;
            case tk_Local:
                if (!LocalStatement(line, s))
                    continue;
                break;
            case tk_Parameter:
                if (!ParameterStatement(line, s))
                    continue;
                break;
            case tk_Method:
                s.fKind = Stmt::Kind::kEvaluate;
                s.fValue = CallOf(line.Next(), line);
                ExpectEnd(line);
                break;
            case tk_Command:
                if (!CommandStatement(line, first, s, outBody))
                    continue;
                break;
            default:
                throw fe_Refusal{"a statement this compiler does not type yet"};
        }
        for (Stmt& before : fBeforeStatement)
            outBody.push_back(std::move(before));
        fBeforeStatement.clear();
        outBody.push_back(std::move(s));
        if (fClosedIf) {
            fClosedIf = false;
            return tk_EndIf;
        }
    }
    return tk_End;
}

void fe_Typer::CaseOf(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, std::vector<Stmt>& outBody)
{
    (void)ioTokens.Next();
    ExpectEnd(ioTokens);
    const int32_t opened = fLine;
    std::vector<Stmt> before;
    uint8_t closing = Block(inLines, ioLine, before);
    if (!before.empty()) {
        fLine = opened;
        throw fe_Refusal{"statements before the first case"};
    }
    // The branches, tested in order: nested Ifs.
    std::vector<Stmt> branches;
    // By branch: the run of a condition the interpreter computes, just
    // before its test.
    std::vector<std::optional<Stmt>> runs;
    while (closing == tk_Colon) {
        Stmt branch;
        branch.fKind = Stmt::Kind::kIf;
        branch.fLine = fLine = LineNumber(inLines, fClosingLine);
        fe_Line colon(inLines.fLines[fClosingLine]);
        (void)colon.Next();
        Stmt run;
        int32_t slot = -1;
        if (auto interpreted = InterpretedCondition(inLines, fClosingLine, false, run, slot)) {
            branch.fValue = std::move(interpreted);
            runs.emplace_back(std::move(run));
        } else {
            branch.fValue = fe_Condition(Expression(colon));
            ExpectEnd(colon);
            runs.emplace_back();
        }
        closing = Block(inLines, ioLine, branch.fThen);
        branches.push_back(std::move(branch));
    }
    std::vector<Stmt> otherwise;
    if (closing == tk_Else)
        closing = Block(inLines, ioLine, otherwise);
    if (closing != tk_EndCase) {
        fLine = opened;
        throw fe_Refusal{"a Case of without its End case"};
    }
    for (size_t b = branches.size(); b > 0; --b) {
        branches[b - 1].fElse = std::move(otherwise);
        otherwise.clear();
        if (runs[b - 1])
            otherwise.push_back(std::move(*runs[b - 1]));
        otherwise.push_back(std::move(branches[b - 1]));
    }
    for (Stmt& st : otherwise)
        outBody.push_back(std::move(st));
}

void fe_Typer::ForLoop(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt)
{
    (void)ioTokens.Next();
    if (ioTokens.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a For without its parameters"};
    const uint8_t* counter = ioTokens.Next();
    if (counter[0] != tk_Local)
        throw fe_Refusal{"a For counter that is not a local variable"};
    ioStmt.fKind = Stmt::Kind::kFor;
    // A counter among the interpreter's locals (a line the interpreter runs
    // names it) is counted in a real of the code's own, which the local
    // takes at the start of each pass and gives back at its end (the body
    // may change it), and takes once more after the loop.
    const bool boxed = IsBoxed(counter);
    ioStmt.fLocal = boxed ? HiddenLocal() : LocalIndex(counter);
    if (fBooleanLocals.count(ioStmt.fLocal) != 0)
        throw fe_Refusal{"a For counter that holds a Boolean"};
    // A real counter, or one declared longint (stepped
    // as a longint, compared as a real), or one that holds
    // what it is given (stepped and read by the runtime as
    // the interpreter steps the kind it holds).
    if (fMethod.fLocals[size_t(ioStmt.fLocal)] != Type::kReal &&
        fMethod.fLocals[size_t(ioStmt.fLocal)] != Type::kLong &&
        (fMethod.fLocals[size_t(ioStmt.fLocal)] != Type::kAny || fDateLocals.count(ioStmt.fLocal) != 0))
        throw fe_Refusal{"a For counter that holds neither a real nor a longint"};
    if (ioTokens.Next()[0] != tk_Comma)
        throw fe_Refusal{"a For without its start"};
    const size_t forLine = ioLine - 1;
    std::vector<Stmt> before;
    ioStmt.fValue = ForBound(inLines, forLine, ioTokens, 2, before);
    if (ioTokens.Next()[0] != tk_Comma)
        throw fe_Refusal{"a For without its end"};
    ioStmt.fBound = ForBound(inLines, forLine, ioTokens, 3, before);
    const uint8_t* next = ioTokens.Next();
    if (next[0] == tk_Comma) {
        ioStmt.fStep = ForBound(inLines, forLine, ioTokens, 4, before);
        next = ioTokens.Next();
    }
    if (next[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of For are not closed"};
    ExpectEnd(ioTokens);
    ioStmt.fBoundSlot = HiddenLocal();
    ioStmt.fStepSlot = HiddenLocal();
    const int32_t opened = fLine;
    auto counterTakes = [&](int32_t inLine) {
        Stmt assign;
        assign.fKind = Stmt::Kind::kAssignVariable;
        assign.fLine = inLine;
        assign.fBound = BoxedLocal(counter);
        assign.fValue = Expr::Local(ioStmt.fLocal, Type::kReal);
        return assign;
    };
    if (boxed)
        ioStmt.fThen.push_back(counterTakes(opened));
    if (Block(inLines, ioLine, ioStmt.fThen) != tk_EndFor) {
        fLine = opened;
        throw fe_Refusal{"a For without its End for"};
    }
    ioStmt.fEndLine = fLine;
    if (boxed) {
        Stmt back;
        back.fKind = Stmt::Kind::kAssignLocal;
        back.fLine = fLine;
        back.fLocal = ioStmt.fLocal;
        back.fValue = fe_Number(BoxedLocal(counter));
        ioStmt.fThen.push_back(std::move(back));
        fAfterFor = counterTakes(fLine);
    }
    fBeforeFor = std::move(before);
}

void fe_Typer::FieldAssignment(fe_Line& ioTokens, Stmt& ioStmt)
{
    const uint8_t* target = ioTokens.Next();
    if (fe_I16(target + 2) == 0)
        throw fe_Refusal{"an assignment to a table"};
    if (ioTokens.Peek()[0] != tk_Assign)
        throw fe_Refusal{"an assignment to a part of a field, which this compiler does not type yet"};
    (void)ioTokens.Next();
    ioStmt.fKind = Stmt::Kind::kAssignField;
    ioStmt.fBound = Criterion(target, Expr::Kind::kField);
    ioStmt.fValue = Expression(ioTokens);   // of whatever kind it holds
    ExpectEnd(ioTokens);
}

bool fe_Typer::VariableStatement(fe_Line& ioTokens, Stmt& ioStmt)
{
    const uint8_t* target = ioTokens.Next();
    // A variable alone is a statement that changes nothing,
    // as the interpreter runs it.
    if (ioTokens.Peek()[0] == tk_End)
        return false;
    const MethodDirectory::FormVariable* declared = FormVariableOf(target);
    if (ioTokens.Peek()[0] == tk_LeftBracket) {
        if (declared != nullptr && declared->fNumber && !declared->fArray)
            throw fe_Refusal{"an element of " + VariableName(target) +
                             ", which a form object declares a number, not an array"};
        // v{i}:=value: the element of the variable's array
        // takes the value as the interpreter assigns one.
        ioStmt.fKind = Stmt::Kind::kAssignVariable;
        ioStmt.fBound = VariableElements(Variable(target), ioTokens);
        if (ioTokens.Peek()[0] == tk_Pointer && ioStmt.fBound->fMethod == kVariableElement) {
            // v{i}->:=value: through the pointer the element holds.
            (void)ioTokens.Next();
            AssignThrough(std::move(Dereference(std::move(ioStmt.fBound))->fLeft), ioTokens, ioStmt);
            return true;
        }
        if (ioTokens.Peek()[0] == tk_LeftString) {
            // v{i}[[j]]:=value: the runtime replaces the
            // character of the element.
            ElementCharacter(ioTokens, &ioStmt.fStep, &ioStmt.fValue);
            ExpectEnd(ioTokens);
            return true;
        }
        if (ioTokens.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        ioStmt.fValue = Expression(ioTokens);   // of whatever kind it holds
        ExpectEnd(ioTokens);
        return true;
    }
    if (ioTokens.Peek()[0] == tk_Member) {
        // v.a.b:=value: the variable's object, the members
        // before the last read, the last one set.
        std::unique_ptr<Expr> object = Variable(target);
        const uint8_t* name = ioTokens.Next();
        while (ioTokens.Peek()[0] == tk_Member) {
            object = MemberOf(std::move(object), name);
            name = ioTokens.Next();
        }
        ioStmt.fKind = Stmt::Kind::kAssignMember;
        ioStmt.fBound = fe_Object(std::move(object));
        ioStmt.fStep = Expr::TextConst(fe_Utf16(name + 3, name[2]));
        if (ioTokens.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        ioStmt.fValue = Expression(ioTokens);
        ExpectEnd(ioTokens);
        return true;
    }
    if (ioTokens.Peek()[0] == tk_LeftString) {
        // v[[i]]:=value: the variable takes its text with
        // the character replaced.
        ioStmt.fKind = Stmt::Kind::kAssignVariable;
        ioStmt.fBound = Variable(target);
        ioStmt.fValue = WithCharacter(Variable(target), ioTokens);
        ExpectEnd(ioTokens);
        return true;
    }
    if (ioTokens.Next()[0] != tk_Assign)
        throw fe_Refusal{"a statement this compiler does not type yet"};
    // The value as it is: the variable takes it as the
    // interpreter's assignment gives it.
    ioStmt.fKind = Stmt::Kind::kAssignVariable;
    ioStmt.fBound = Variable(target);
    ioStmt.fValue = Expression(ioTokens);
    ExpectEnd(ioTokens);
    // A variable a form object declares a number or an
    // array takes no text.
    if (declared != nullptr && ioStmt.fValue->fType == Type::kText && !ioStmt.fValue->fAnyValue)
        throw fe_Refusal{"a text assigned to " + VariableName(target) + ", which a form object declares " +
                         (declared->fArray ? "an array" : "a number")};
    return true;
}

void fe_Typer::RepeatLoop(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt)
{
    (void)ioTokens.Next();
    ExpectEnd(ioTokens);
    ioStmt.fKind = Stmt::Kind::kRepeat;
    const int32_t opened = fLine;
    // The loop of a For each with Until as the method files
    // keep it, right after its first item was taken.
    std::optional<fe_UntilLoop> forEach;
    forEach.swap(fUntilLoop);
    if (Block(inLines, ioLine, ioStmt.fThen) != tk_Until) {
        fLine = opened;
        throw fe_Refusal{"a Repeat without its Until"};
    }
    ioStmt.fEndLine = fLine = LineNumber(inLines, fClosingLine);
    fe_Line until(inLines.fLines[fClosingLine]);
    (void)until.Next();
    if (forEach && fe_InterpretedCondition(inLines.fLines[fClosingLine])) {
        // The condition the interpreter computes, once at the end of each
        // pass with the pass's item, as the loop tests it: the loop stops
        // when it holds, else takes the next item, if any, for the next
        // pass.
        Stmt run;
        auto condition = ForEachCondition(inLines, fClosingLine, run);
        ioStmt.fThen.push_back(std::move(run));
        const int32_t stop = BooleanLocal();
        ioStmt.fThen.push_back(AssignBoolean(stop, std::move(condition), ioStmt.fEndLine));
        auto next = NextItem(forEach->fKept, forEach->fAny);
        next->fLeft = Expr::Binary(Expr::Op::kEqual, BooleanOf(stop), Expr::Const(0));
        next->fRight = BooleanOf(forEach->fAgain);
        ioStmt.fValue = Expr::Binary(Expr::Op::kOr, BooleanOf(stop),
                                     Expr::Binary(Expr::Op::kEqual, std::move(next), Expr::Const(0)));
        ioStmt.fThen.insert(ioStmt.fThen.begin(),
                            TakeItem(BooleanOf(forEach->fAgain), forEach->fItem, forEach->fAny, opened));
        // The code's step and the If the method files end on the same line
        // are passed over with the condition.
        while (until.Peek()[0] != tk_End && until.Peek()[0] != tk_EndIf)
            (void)until.Next();
        if (until.Peek()[0] == tk_EndIf) {
            (void)until.Next();
            fClosedIf = true;
        }
    } else if (forEach) {
        // Until (condition | Not(next element(it;$item;
        // Not(condition)))): the next item taken at the top
        // of the next pass when the loop goes on.
        fUntilStep = forEach;
        ioStmt.fValue = fe_Boolean(Expression(until));
        const bool stepped = !fUntilStep;
        fUntilStep.reset();
        if (!stepped)
            throw fe_Refusal{"a For each with Until whose step this compiler does not read"};
        ioStmt.fThen.insert(ioStmt.fThen.begin(),
                            TakeItem(BooleanOf(forEach->fAgain), forEach->fItem, forEach->fAny, opened));
        // The method files end its If on the same line.
        if (until.Peek()[0] == tk_EndIf) {
            (void)until.Next();
            fClosedIf = true;
        }
    } else if (int32_t slot = -1; fe_InterpretedCondition(inLines.fLines[fClosingLine])) {
        // Computed by the interpreter at the end of each pass.
        Stmt run;
        ioStmt.fValue = InterpretedCondition(inLines, fClosingLine, true, run, slot);
        ioStmt.fThen.push_back(std::move(run));
        return;
    } else {
        ioStmt.fValue = fe_Condition(Expression(until), true);
    }
    ExpectEnd(until);
}

void fe_Typer::IfStatement(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt,
                           std::vector<Stmt>& outBody)
{
    fe_Line probe = ioTokens;
    (void)probe.Next();
    if (probe.Next()[0] == tk_OpenParen && probe.Peek()[0] == tk_Command &&
        fe_I16(probe.Peek() + 2) == kNextElementCommand) {
        // If (next element(it;$item)) Repeat ... Until ...
        // End if: a For each with Until as the method files
        // keep it.
        fe_UntilLoop loop;
        const uint8_t* item = nullptr;
        std::unique_ptr<Expr> keepFlag;
        const int32_t kept = NextElementCall(probe, loop.fAny, item, keepFlag);
        if (keepFlag || probe.Next()[0] != tk_CloseParen)
            throw fe_Refusal{"a For each whose first step this compiler does not read"};
        ExpectEnd(probe);
        loop.fKept = kept;
        loop.fItem = item;
        loop.fAgain = BooleanLocal();
        const int32_t came = BooleanLocal();
        outBody.push_back(AssignBoolean(came, NextItem(kept, loop.fAny), fLine));
        ioStmt = TakeItem(BooleanOf(came), item, loop.fAny, fLine);
        ioStmt.fThen.push_back(AssignBoolean(loop.fAgain, Expr::Const(0), fLine));
        fUntilLoop = loop;
        const int32_t opened = fLine;
        const uint8_t closing = Block(inLines, ioLine, ioStmt.fThen);
        fUntilLoop.reset();
        if (closing != tk_EndIf) {
            fLine = opened;
            throw fe_Refusal{"a For each without its End for each"};
        }
        return;
    }
    (void)ioTokens.Next();
    ioStmt.fKind = Stmt::Kind::kIf;
    Stmt run;
    int32_t slot = -1;
    if (auto interpreted = InterpretedCondition(inLines, ioLine - 1, false, run, slot)) {
        outBody.push_back(std::move(run));
        ioStmt.fValue = std::move(interpreted);
    } else {
        ioStmt.fValue = fe_Condition(Expression(ioTokens));
        ExpectEnd(ioTokens);
    }
    const int32_t opened = fLine;
    uint8_t closing = Block(inLines, ioLine, ioStmt.fThen);
    if (closing == tk_Else)
        closing = Block(inLines, ioLine, ioStmt.fElse);
    if (closing != tk_EndIf) {
        fLine = opened;
        throw fe_Refusal{"an If without its End if"};
    }
}

void fe_Typer::WhileLoop(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt,
                         std::vector<Stmt>& outBody)
{
    fe_Line probe = ioTokens;
    (void)probe.Next();
    const bool nextElement = probe.Next()[0] == tk_OpenParen && probe.Peek()[0] == tk_Command &&
                             fe_I16(probe.Peek() + 2) == kNextElementCommand;
    if (nextElement) {
        std::vector<Stmt> next;
        const size_t first = outBody.size();
        NextElementLoop(inLines, ioLine - 1, probe, outBody, ioStmt, next);
        const int32_t opened = fLine;
        if (Block(inLines, ioLine, ioStmt.fThen) != tk_EndWhile) {
            fLine = opened;
            throw fe_Refusal{"a For each without its End for each"};
        }
        // A condition the interpreter computes is tested at the End for
        // each.
        for (size_t s = first; s < outBody.size(); ++s)
            RunsAt(outBody[s], fLine);
        for (Stmt& step : next)
            RunsAt(step, fLine);
        for (Stmt& step : next)
            ioStmt.fThen.push_back(std::move(step));
        return;
    }
    (void)ioTokens.Next();
    ioStmt.fKind = Stmt::Kind::kWhile;
    // A condition the interpreter computes is computed before the loop and
    // again at the end of each pass.
    Stmt run;
    const size_t whileLine = ioLine - 1;
    int32_t slot = -1;
    if (auto interpreted = InterpretedCondition(inLines, whileLine, true, run, slot)) {
        outBody.push_back(std::move(run));
        ioStmt.fValue = std::move(interpreted);
    } else {
        ioStmt.fValue = fe_Condition(Expression(ioTokens), true);
        ExpectEnd(ioTokens);
    }
    const int32_t opened = fLine;
    if (Block(inLines, ioLine, ioStmt.fThen) != tk_EndWhile) {
        fLine = opened;
        throw fe_Refusal{"a While without its End while"};
    }
    if (Stmt again; slot >= 0 && InterpretedCondition(inLines, whileLine, true, again, slot))
        ioStmt.fThen.push_back(std::move(again));
}

bool fe_Typer::CommandStatement(fe_Line& ioTokens, const uint8_t* inFirst, Stmt& ioStmt, std::vector<Stmt>& outBody)
{
    Type element = Type::kReal;
    bool booleans = false;
    if (fe_DeclaredType(fe_I16(inFirst + 2)) != 0) {
        // A declaration makes no code, but for the locals
        // pointers point to and dates.
        Declare(ioTokens, outBody);
        return false;
    }
    fe_Line probe = ioTokens;
    (void)probe.Next();
    const bool handed =
        probe.Next()[0] == tk_OpenParen && (probe.Peek()[0] == tk_Variable || probe.Peek()[0] == tk_Interprocess);
    // Declare string array(length;$a;size) of a local of the
    // interpreter's (a process or interprocess variable's is the
    // command's general call).
    bool stringArray = false;
    if (fe_I16(inFirst + 2) == kStringArrayCommand && !handed) {
        fe_Line local = probe;
        int32_t depth = 0;
        for (const uint8_t* t = local.Next(); t[0] != tk_End; t = local.Next()) {
            if (t[0] == tk_OpenParen || t[0] == tk_LeftBracket)
                ++depth;
            else if ((t[0] == tk_CloseParen || t[0] == tk_RightBracket) && depth-- == 0)
                break;
            else if (t[0] == tk_Comma && depth == 0) {
                stringArray = local.Peek()[0] == tk_Local && IsBoxed(local.Peek());
                break;
            }
        }
    }
    if ((fe_ArrayDeclaration(fe_I16(inFirst + 2), element, booleans) && !handed) || stringArray) {
        if (stringArray || (probe.Peek()[0] == tk_Local && IsBoxed(probe.Peek()))) {
            // An array of the interpreter's locals, made by its
            // declaration command there, with its sizes (a string
            // array's length before them).
            const int16_t command = fe_I16(ioTokens.Next() + 2);
            (void)ioTokens.Next();
            std::vector<std::unique_ptr<Expr>> args;
            if (stringArray) {
                args.push_back(fe_Number(Expression(ioTokens)));
                if (ioTokens.Next()[0] != tk_Comma)
                    throw fe_Refusal{"a string array declaration without its array"};
            }
            auto handed = std::make_unique<Expr>();
            handed->fKind = Expr::Kind::kReference;
            handed->fValue = kHandedBoxed;
            handed->fName = BoxedName(ioTokens.Next());
            args.push_back(std::move(handed));
            const uint8_t* next = ioTokens.Next();
            while (next[0] == tk_Comma) {
                args.push_back(fe_Number(Expression(ioTokens)));
                next = ioTokens.Next();
            }
            if (next[0] != tk_CloseParen || args.size() > (stringArray ? 4u : 3u))
                throw fe_Refusal{"an array declaration whose parameters are not closed"};
            ExpectEnd(ioTokens);
            ioStmt.fKind = Stmt::Kind::kEvaluate;
            ioStmt.fValue = Expr::Command(command, std::move(args), false);
            return true;
        }
        DeclareArray(ioTokens, element, booleans, ioStmt);
        return true;
    }
    if (fe_I16(inFirst + 2) == kMemberSetCommand) {
        // (object; name; value)
        (void)ioTokens.Next();
        if (ioTokens.Next()[0] != tk_OpenParen)
            throw fe_Refusal{"a member set without its object"};
        ioStmt.fKind = Stmt::Kind::kAssignMember;
        ioStmt.fBound = fe_Object(Expression(ioTokens));
        if (ioTokens.Next()[0] != tk_Comma)
            throw fe_Refusal{"a member set without its name"};
        ioStmt.fStep = MemberKey(Expression(ioTokens));
        if (ioTokens.Next()[0] != tk_Comma)
            throw fe_Refusal{"a member set without its value"};
        ioStmt.fValue = Expression(ioTokens);
        if (ioTokens.Next()[0] != tk_CloseParen)
            throw fe_Refusal{"a member set that is not closed"};
        ExpectEnd(ioTokens);
        return true;
    }
    ioStmt.fKind = Stmt::Kind::kEvaluate;
    ioStmt.fValue = CommandOf(ioTokens.Next(), ioTokens, true);
    ExpectEnd(ioTokens);
    return true;
}

bool fe_Typer::LocalStatement(fe_Line& ioLine, Stmt& ioStmt)
{
    const uint8_t* target = ioLine.Next();
    if (IsBoxed(target)) {
        // $x:=value or $a{i}{j}:=value for a local of the
        // interpreter's.
        if (ioLine.Peek()[0] == tk_End)
            return false;
        ioStmt.fBound = VariableElements(BoxedLocal(target), ioLine);
        ioStmt.fKind = Stmt::Kind::kAssignVariable;
        if (ioLine.Peek()[0] == tk_Pointer && ioStmt.fBound->fMethod == kVariableElement) {
            // $p{i}->:=value: through the pointer the element holds
            // (another kind is the runtime's error of its read).
            (void)ioLine.Next();
            AssignThrough(std::move(Dereference(std::move(ioStmt.fBound))->fLeft), ioLine, ioStmt);
            return true;
        }
        if (ioLine.Peek()[0] == tk_LeftString) {
            // $x[[i]]:=value or $a{i}[[j]]:=value.
            if (ioStmt.fBound->fMethod == kVariableElement)
                ElementCharacter(ioLine, &ioStmt.fStep, &ioStmt.fValue);
            else
                ioStmt.fValue = WithCharacter(BoxedLocal(target), ioLine);
            ExpectEnd(ioLine);
            return true;
        }
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a member or pointer of a local a pointer points to, which this "
                             "compiler does not type yet"};
        ioStmt.fValue = Expression(ioLine);   // of whatever kind it holds
        ExpectEnd(ioLine);
        return true;
    }
    const int32_t array = ArrayIndex(target);
    if (ioLine.Peek()[0] == tk_LeftBracket) {
        if (array < 0)
            throw fe_Refusal{"an element of a local that is not an array declared before"};
        ioStmt.fKind = Stmt::Kind::kAssignElement;
        ioStmt.fLocal = array;
        ioStmt.fBound = ElementIndex(ioLine);
        const Type type = fMethod.fArrays[size_t(array)];
        if (ioLine.Peek()[0] == tk_LeftString) {
            // $a{i}[[j]]:=value: of an array of texts, a
            // text; of another array, a value of any kind
            // that the code reads before it raises the
            // interpreter's error.
            ElementCharacter(ioLine, &ioStmt.fStep, &ioStmt.fValue, type != Type::kText);
            ExpectEnd(ioLine);
            return true;
        }
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        ioStmt.fValue = type == Type::kText     ? fe_Text(Expression(ioLine))
                        : IsBooleanArray(array) ? fe_Boolean(Expression(ioLine))
                                                : fe_Number(Expression(ioLine));
        ExpectEnd(ioLine);
        return true;
    }
    if (array >= 0)
        throw fe_Refusal{"an assignment to a whole array"};
    if (ioLine.Peek()[0] == tk_LeftString) {
        // $t[[i]]:=value, of a local known to hold a text.
        (void)ioLine.Next();
        const auto known = fLocals.find(fe_Upper(target + 2));
        const Type held = known != fLocals.end() ? fMethod.fLocals[size_t(known->second)] : Type::kAny;
        if (held == Type::kReal || held == Type::kLong || held == Type::kObject || held == Type::kPointer) {
            // Of a local that holds a number, a Boolean, an
            // object or a pointer.
            CharacterIntoNoText(ioStmt, ioLine);
            return true;
        }
        if (held == Type::kAny && known != fLocals.end()) {
            // Of a local that holds a value of any kind: the
            // runtime replaces the character when it holds a
            // text, as the interpreter does, or raises its
            // error.
            ioStmt.fKind = Stmt::Kind::kAssignCellCharacter;
            ioStmt.fLocal = 0;
            ioStmt.fStep = fe_AnyLocal(known->second, false, false);
            ioStmt.fBound = fe_Number(Expression(ioLine));
            if (ioLine.Next()[0] != tk_RightString)
                throw fe_Refusal{"a character reference that is not closed"};
            if (ioLine.Next()[0] != tk_Assign)
                throw fe_Refusal{"a statement this compiler does not type yet"};
            ioStmt.fValue = Expression(ioLine);
            ExpectEnd(ioLine);
            return true;
        }
        if (held != Type::kText)
            throw fe_Refusal{"a character of a local that holds no text"};
        ioStmt.fKind = Stmt::Kind::kAssignCharacter;
        ioStmt.fLocal = known->second;
        ioStmt.fBound = fe_Number(Expression(ioLine));
        if (ioLine.Next()[0] != tk_RightString)
            throw fe_Refusal{"a character reference that is not closed"};
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        ioStmt.fValue = fe_Text(Expression(ioLine));
        ExpectEnd(ioLine);
        return true;
    }
    if (ioLine.Peek()[0] == tk_Pointer) {
        // $p->:=value
        (void)ioLine.Next();
        const int32_t index = LocalIndex(target, false, Type::kReal, true);
        if (fMethod.fLocals[size_t(index)] != Type::kPointer)
            throw fe_Refusal{"-> after something other than a local that holds a pointer"};
        AssignThrough(Expr::Local(index, Type::kPointer), ioLine, ioStmt);
        return true;
    }
    if (ioLine.Peek()[0] == tk_Member) {
        // $o.a.b:=value: the members before the last read,
        // the last one set.
        const int32_t index = LocalIndex(target);
        std::unique_ptr<Expr> object = Expr::Local(index, fMethod.fLocals[size_t(index)]);
        const uint8_t* name = ioLine.Next();
        while (ioLine.Peek()[0] == tk_Member) {
            object = MemberOf(std::move(object), name);
            name = ioLine.Next();
        }
        ioStmt.fKind = Stmt::Kind::kAssignMember;
        ioStmt.fBound = fe_Object(std::move(object));
        ioStmt.fStep = Expr::TextConst(fe_Utf16(name + 3, name[2]));
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        ioStmt.fValue = Expression(ioLine);   // of whatever kind it holds
        ExpectEnd(ioLine);
        return true;
    }
    if (ioLine.Next()[0] != tk_Assign)
        throw fe_Refusal{"a statement this compiler does not type yet"};
    ioStmt.fKind = Stmt::Kind::kAssignLocal;
    // A local holds what its first assignment gives it: a
    // Boolean, a text, an object, or a number (a real); a
    // member read takes the type of the local it goes to.
    fMadeIterator = false;
    bool anyValue = false;
    ioStmt.fValue = Expression(ioLine);
    ExpectEnd(ioLine);
    if (fMadeIterator) {
        // The iterator of a For each, made over its
        // collection between its bounds; each item comes
        // into a local of any kind of the compiler's own.
        fMadeIterator = false;
        ioStmt.fLocal = LocalIndex(target, false, Type::kObject);
        if (fMethod.fLocals[size_t(ioStmt.fLocal)] != Type::kObject)
            throw fe_Refusal{"a For each iterator that holds no object"};
        ioStmt.fKind = Stmt::Kind::kIterate;
        ioStmt.fBound = std::move(fIteratorBounds[0]);
        ioStmt.fStep = std::move(fIteratorBounds[1]);
        fIteratorItems[fe_Upper(target + 2)] = AnyLocal();
        return true;
    }
    const auto knownLocal = fLocals.find(fe_Upper(target + 2));
    const bool known = knownLocal != fLocals.end();
    if (ioStmt.fValue->fDate) {
        // A date: the local holds it as a value of its own
        // kind (a local typed a number by default only is
        // typed again so).
        if (known && fMethod.fLocals[size_t(knownLocal->second)] != Type::kAny) {
            if (fLooseLocals.count(knownLocal->second) != 0)
                throw fe_Refusal{"a date assigned to a local that holds a number", 0, false, knownLocal->second,
                                 Type::kAny};
            throw fe_Refusal{"a date assigned to a local that holds a value of another type"};
        }
        ioStmt.fLocal = known ? knownLocal->second : LocalIndex(target, false, Type::kAny);
        // A time, likewise; a local keeps dates or times.
        if (fDateLocals.count(ioStmt.fLocal) != 0 && (fTimeLocals.count(ioStmt.fLocal) != 0) != ioStmt.fValue->fTime)
            throw fe_Refusal{"a date and a time assigned to one local"};
        fDateLocals.insert(ioStmt.fLocal);
        if (ioStmt.fValue->fTime)
            fTimeLocals.insert(ioStmt.fLocal);
        return true;
    }
    if (known && fMethod.fLocals[size_t(knownLocal->second)] == Type::kAny) {
        // It takes the value as it is.
        if (fMadeIterator)
            throw fe_Refusal{"a For each iterator in a local that holds any value"};
        ioStmt.fLocal = knownLocal->second;
        return true;
    }
    // A local typed a number only by default that is given
    // what a pointer points to, a variable, an element of a
    // variable's array, a field or a member holds it as it
    // is (a text stays a text), as the interpreter's locals
    // do, a For counter too. So is one given what an
    // operator the runtime applies to such a value gives
    // (a number plus a date is a date, a text times a
    // number a text): locals only ever given typed values
    // stay typed.
    const Expr::Kind held = ioStmt.fValue->fKind;
    if (HeldAsIs(*ioStmt.fValue) && (held == Expr::Kind::kDereference || held == Expr::Kind::kMember ||
                                     held == Expr::Kind::kField || held == Expr::Kind::kVariable ||
                                     (held == Expr::Kind::kAnyOperation && MayGiveOtherThanNumber(*ioStmt.fValue)))) {
        // A text local too (its characters then read and
        // set by the runtime).
        if (known &&
            (fMethod.fLocals[size_t(knownLocal->second)] == Type::kReal ||
             fMethod.fLocals[size_t(knownLocal->second)] == Type::kText) &&
            fBooleanLocals.count(knownLocal->second) == 0 && fDeclaredLocals.count(knownLocal->second) == 0)
            throw fe_Refusal{"a value of any kind assigned to a local that holds a number or a text", 0, false,
                             knownLocal->second, Type::kAny};
        if (!known && (HintOf(fe_Upper(target + 2)) == Type::kReal || HintOf(fe_Upper(target + 2)) == Type::kAny) &&
            fMemberLocals.count(fe_Upper(target + 2)) == 0) {
            ioStmt.fLocal = LocalIndex(target, false, Type::kAny);
            return true;
        }
    }
    // Likewise for the number result (or the result of any kind
    // that is no date) of a method that may leave it
    // unassigned: the local is then undefined, as the
    // interpreter's.
    if (held == Expr::Kind::kCall && !ioStmt.fValue->fBoolean && UnsetResult(ioStmt.fValue->fMethod) &&
        ((ioStmt.fValue->fType == Type::kReal && !ioStmt.fValue->fAnyValue) ||
         (ioStmt.fValue->fAnyValue && !ioStmt.fValue->fDate))) {
        if (known && fMethod.fLocals[size_t(knownLocal->second)] == Type::kReal &&
            fBooleanLocals.count(knownLocal->second) == 0 && fDeclaredLocals.count(knownLocal->second) == 0)
            throw fe_Refusal{"a result that may stay unset assigned to a local that holds a number", 0, false,
                             knownLocal->second, Type::kAny};
        if (!known && HintOf(fe_Upper(target + 2)) == Type::kReal && fMemberLocals.count(fe_Upper(target + 2)) == 0) {
            ioStmt.fLocal = LocalIndex(target, false, Type::kAny);
            return true;
        }
    }
    if (ioStmt.fValue->fAnyValue) {
        const std::string name = fe_Upper(target + 2);
        const Type to = known                            ? fMethod.fLocals[size_t(knownLocal->second)]
                        : HintOf(name) != Type::kReal    ? HintOf(name)
                        : fMemberLocals.count(name) != 0 ? Type::kObject
                                                         : Type::kReal;
        anyValue = !known;
        ioStmt.fValue = to == Type::kText                                        ? fe_Text(std::move(ioStmt.fValue))
                        : to == Type::kObject                                    ? fe_Object(std::move(ioStmt.fValue))
                        : known && fBooleanLocals.count(knownLocal->second) != 0 ? fe_Boolean(std::move(ioStmt.fValue))
                                                                                 : fe_Number(std::move(ioStmt.fValue));
        fe_Undefined(*ioStmt.fValue, kUndefinedAsEmpty);
        // Into a declared number or text, a value of another
        // kind is converted as the interpreter converts it,
        // or is its error of such an assignment.
        if (known && fDeclaredLocals.count(knownLocal->second) != 0 && fBooleanLocals.count(knownLocal->second) == 0 &&
            (to == Type::kReal || to == Type::kLong || to == Type::kText) &&
            (ioStmt.fValue->fUndefined == kUndefinedAsEmpty ||
             (ioStmt.fValue->fKind == Expr::Kind::kField && !ioStmt.fValue->fAnyValue)))
            ioStmt.fValue->fUndefined = kUndefinedDeclared;
    }
    const bool text = ioStmt.fValue->fType == Type::kText;
    const bool object = ioStmt.fValue->fType == Type::kObject;
    const bool pointer = ioStmt.fValue->fType == Type::kPointer;
    // A local first given a parameter no declaration types is a number
    // only by default too: its uses may type it (and the parameter) a text.
    const bool looseParameter = ioStmt.fValue->fKind == Expr::Kind::kParam && ioStmt.fValue->fType == Type::kReal &&
                                !ioStmt.fValue->fBoolean && !IsDeclaredParameter(int16_t(ioStmt.fValue->fValue));
    ioStmt.fLocal = LocalIndex(target, !known && ioStmt.fValue->fBoolean,
                               text      ? Type::kText
                               : object  ? Type::kObject
                               : pointer ? Type::kPointer
                                         : Type::kReal,
                               anyValue || looseParameter);
    // A local a later assignment types of any kind takes its
    // first value as it is.
    if (!known && fMethod.fLocals[size_t(ioStmt.fLocal)] == Type::kAny && !pointer && !object)
        return true;
    if ((fMethod.fLocals[size_t(ioStmt.fLocal)] == Type::kPointer) != pointer)
        throw fe_Refusal{pointer ? "a pointer assigned to a local that holds no pointer"
                                 : "a value assigned to a local that holds a pointer"};
    if ((fMethod.fLocals[size_t(ioStmt.fLocal)] == Type::kObject) != object)
        throw fe_Refusal{object ? "an object assigned to a local that holds no object"
                                : "a value assigned to a local that holds an object"};
    if ((fMethod.fLocals[size_t(ioStmt.fLocal)] == Type::kText) != text) {
        // A parameter no declaration types, given to a local the method
        // uses as a text, is a text parameter, as the interpreter's cell
        // holds the text its caller passed.
        if (!text && looseParameter)
            throw fe_Refusal{"a number parameter assigned to a local that holds a text",
                             int16_t(ioStmt.fValue->fValue)};
        throw fe_Refusal{text ? "a text assigned to a local that holds a number"
                              : "a number assigned to a local that holds a text"};
    }
    if (fBooleanLocals.count(ioStmt.fLocal) != 0) {
        if (!ioStmt.fValue->fBoolean)
            throw fe_Refusal{"a number assigned to a local that holds a Boolean"};
    } else if (ioStmt.fValue->fBoolean)
        throw fe_Refusal{"a Boolean assigned to a local that holds a number"};
    return true;
}

void fe_Typer::AssignThrough(std::unique_ptr<Expr> inPointer, fe_Line& ioLine, Stmt& ioStmt)
{
    // p->{i}:=value
    if (ioLine.Peek()[0] == tk_LeftBracket) {
        ioStmt.fStep = ElementIndex(ioLine);
        // p->{i}{j}:=value
        if (ioLine.Peek()[0] == tk_LeftBracket)
            ioStmt.fIndex2 = ElementIndex(ioLine);
        if (ioLine.Peek()[0] == tk_LeftBracket)
            throw fe_Refusal{"an element of an array of more than two dimensions"};
    }
    if (ioLine.Next()[0] != tk_Assign)
        throw fe_Refusal{"a statement this compiler does not type yet"};
    ioStmt.fKind = Stmt::Kind::kAssignThrough;
    ioStmt.fBound = std::move(inPointer);
    ioStmt.fValue = Expression(ioLine);   // of whatever kind it holds
    ExpectEnd(ioLine);
}

bool fe_Typer::ParameterStatement(fe_Line& ioLine, Stmt& ioStmt)
{
    const uint8_t* target = ioLine.Next();
    const int16_t n = fe_I16(target + 2);
    if (n > 0 && ioLine.Peek()[0] == tk_Pointer) {
        // $1->:=value
        (void)ioLine.Next();
        AssignThrough(std::move(Dereference(ParameterOf(n))->fLeft), ioLine, ioStmt);
        return true;
    }
    if (n == 0 && ioLine.Peek()[0] == tk_LeftString && fMethod.fResultLocal >= 0 && fMethod.fResult != Type::kText) {
        // $0[[i]]:=value of a result that never holds a text
        // (a number, a Boolean, an object, a date, or nothing
        // yet).
        (void)ioLine.Next();
        CharacterIntoNoText(ioStmt, ioLine);
        return true;
    }
    if (n == 0 && ioLine.Peek()[0] == tk_LeftString) {
        // $0[[i]]:=value: the result takes its text with the
        // character replaced.
        if (fMethod.fResultLocal < 0)
            throw fe_Refusal{"a character of a result that holds no text"};
        ioStmt.fKind = Stmt::Kind::kAssignResult;
        fResultAssigned = true;
        ioStmt.fValue = WithCharacter(Expr::Local(fMethod.fResultLocal, Type::kText), ioLine);
        ExpectEnd(ioLine);
        return true;
    }
    if (n > 0 && ioLine.Peek()[0] == tk_LeftString) {
        // $1[[i]]:=value: the character replaced in the
        // parameter's own cell, of a parameter that holds
        // a text.
        std::unique_ptr<Expr> parameter = ParameterOf(n);
        const bool number =
            parameter->fKind == Expr::Kind::kParam && parameter->fType == Type::kReal && !parameter->fBoolean;
        const auto numbers = fDirectory.fNumberCharacterParameters.find(fMethod.fNumber);
        const bool staysNumber =
            numbers != fDirectory.fNumberCharacterParameters.end() && numbers->second.count(n) != 0;
        if (parameter->fType == Type::kText || (number && !IsDeclaredParameter(n) && !staysNumber)) {
            // A text parameter, or one the method may take
            // texts in.
            if (parameter->fType != Type::kText) {
                fe_Refusal refusal{"a number parameter where a text is expected", n};
                refusal.fCharacterParameter = true;
                throw refusal;
            }
            ioStmt.fKind = Stmt::Kind::kAssignCharacter;
            ioStmt.fLocal = -1;
            ioStmt.fStep = std::move(parameter);
            ElementCharacter(ioLine, &ioStmt.fBound, &ioStmt.fValue);
            ExpectEnd(ioLine);
            return true;
        }
        // Of a parameter declared a number or a Boolean, or
        // holding an object, a pointer, a date or a time:
        // the runtime replaces the character of the value
        // the parameter holds when the code runs, as the
        // interpreter does, or raises its error.
        ioStmt.fKind = Stmt::Kind::kAssignCellCharacter;
        ioStmt.fLocal = n;
        ioStmt.fStep = std::move(parameter);
        ElementCharacter(ioLine, &ioStmt.fBound, &ioStmt.fValue, true);
        ExpectEnd(ioLine);
        return true;
    }
    if (n > 0 && ioLine.Peek()[0] == tk_Assign) {
        // $1:=value: the parameter's own cell takes the
        // value, of the parameter's type.
        (void)ioLine.Next();
        ioStmt.fKind = Stmt::Kind::kAssignParameter;
        ioStmt.fLocal = n;
        ioStmt.fValue = ParameterValue(n, Expression(ioLine));
        ExpectEnd(ioLine);
        return true;
    }
    if (ioLine.Next()[0] != tk_Assign || n != 0)
        throw fe_Refusal{"an assignment to a parameter other than $0"};
    ioStmt.fKind = Stmt::Kind::kAssignResult;
    fResultAssigned = true;
    ioStmt.fValue = Expression(ioLine);
    if (ioStmt.fValue->fDate || fMethod.fResult == Type::kAny) {
        // A date (time) result, or one of any kind, kept as
        // the value it is.
        fAssignedDate = fAssignedDate || ioStmt.fValue->fDate;
        fAssignedTime = fAssignedTime || ioStmt.fValue->fTime;
        if (fMethod.fResult == Type::kAny && ioStmt.fValue->fDate &&
            ioStmt.fValue->fTime != TimeResult(fMethod.fNumber))
            throw fe_Refusal{ioStmt.fValue->fTime ? "a time assigned to a result that holds dates"
                                                  : "a date assigned to a result that holds times"};
        if (fMethod.fResult != Type::kAny)
            throw fe_Refusal{ioStmt.fValue->fTime ? "a time assigned to a result that holds another type"
                                                  : "a date assigned to a result that holds another type"};
        // Another value goes in as it is, as the
        // interpreter's result takes it.
        ExpectEnd(ioLine);
        return true;
    }
    // What a pointer points to, a variable, a member, a
    // call's result or an operator on such results, of
    // whatever kind it is: the result holds it as it is
    // (the compile types the result so).
    const Expr::Kind held = ioStmt.fValue->fKind;
    if ((held == Expr::Kind::kDereference || held == Expr::Kind::kMember ||
         (held == Expr::Kind::kVariable && ioStmt.fValue->fMethod == kVariableValue) || HeldAsIs(*ioStmt.fValue)) &&
        ioStmt.fValue->fAnyValue && fMethod.fResult == Type::kReal && !fMethod.fBooleanResult &&
        fMethod.fDeclaredResult == Type::kAny)
        fAssignedAny = true;
    // So does a text result given a local of any kind (one the code may
    // read before it holds a text, undefined then).
    if (held == Expr::Kind::kAnyLocal && HeldAsIs(*ioStmt.fValue) && fMethod.fResult == Type::kText &&
        fMethod.fDeclaredResult == Type::kAny)
        fAssignedAny = true;
    if (ioStmt.fValue->fAnyValue)
        ioStmt.fValue = fMethod.fResult == Type::kText     ? fe_Text(std::move(ioStmt.fValue))
                        : fMethod.fResult == Type::kObject ? fe_Object(std::move(ioStmt.fValue))
                        : fMethod.fBooleanResult           ? fe_Boolean(std::move(ioStmt.fValue))
                                                           : fe_Number(std::move(ioStmt.fValue));
    fe_Undefined(*ioStmt.fValue, kUndefinedAsEmpty);
    if (ioStmt.fValue->fType == Type::kObject) {
        fAssignedObject = true;
        if (fMethod.fResult != Type::kObject)
            throw fe_Refusal{"an object assigned to a result that holds no object"};
        ExpectEnd(ioLine);
        return true;
    }
    if (fMethod.fResult == Type::kObject)
        throw fe_Refusal{"a value that is not an object assigned to an object result"};
    if (ioStmt.fValue->fType == Type::kText) {
        fAssignedText = true;
        if (fMethod.fResult != Type::kText)
            throw fe_Refusal{"a text assigned to a result that holds a number"};
        ExpectEnd(ioLine);
        return true;
    }
    if (fMethod.fResult == Type::kText)
        throw fe_Refusal{"a number or a Boolean assigned to a text result"};
    fAssignedBoolean = fAssignedBoolean || ioStmt.fValue->fBoolean;
    if (ioStmt.fValue->fBoolean != fMethod.fBooleanResult)
        throw fe_Refusal{fMethod.fBooleanResult ? "a number assigned to a Boolean result"
                                                : "a Boolean where a number is expected"};
    ExpectEnd(ioLine);
    return true;
}

void fe_Typer::DeclareArray(fe_Line& ioLine, Type inElement, bool inBooleans, Stmt& outStmt)
{
    outStmt.fKind = Stmt::Kind::kDeclareArray;
    outStmt.fCommand = fe_I16(ioLine.Next() + 2);
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"an array declaration without its array"};
    const uint8_t* t = ioLine.Next();
    if (t[0] != tk_Local)
        throw fe_Refusal{"an array declaration of something other than a local array"};
    const std::string name = fe_Upper(t + 2);
    if (fLocals.count(name) != 0)
        throw fe_Refusal{"an array declaration of " + name + ", which holds a value"};
    const auto found = fArrays.find(name);
    if (found == fArrays.end()) {
        outStmt.fLocal = int32_t(fMethod.fArrays.size());
        fArrays.emplace(name, outStmt.fLocal);
        fMethod.fArrays.push_back(inElement);
        fMethod.fBooleanArrays.resize(fMethod.fArrays.size(), false);
        fMethod.fBooleanArrays.back() = inBooleans;
    } else if (fMethod.fArrays[size_t(found->second)] != inElement || IsBooleanArray(found->second) != inBooleans) {
        throw fe_Refusal{"an array declaration of " + name + " with another element type"};
    } else {
        outStmt.fLocal = found->second;
    }
    if (ioLine.Next()[0] != tk_Comma)
        throw fe_Refusal{"an array declaration without its size"};
    outStmt.fValue = fe_Number(Expression(ioLine));
    const uint8_t* closing = ioLine.Next();
    if (closing[0] == tk_Comma)
        throw fe_Refusal{"an array of two dimensions, which this compiler does not type yet"};
    if (closing[0] != tk_CloseParen)
        throw fe_Refusal{"an array declaration whose parameters are not closed"};
    ExpectEnd(ioLine);
}

void fe_Typer::ForEach(const MethodLines& inLines, size_t& ioLine, fe_Line& ioFirst, std::vector<Stmt>& outBody)
{
    (void)ioFirst.Next();
    if (ioFirst.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a For each without its parameters"};
    const uint8_t* item = ioFirst.Next();
    if (item[0] != tk_Local)
        throw fe_Refusal{"a For each whose item is not a local variable"};
    if (ArrayIndex(item) >= 0)
        throw fe_Refusal{"a For each whose item is an array"};
    if (ioFirst.Next()[0] != tk_Comma)
        throw fe_Refusal{"a For each without its collection"};
    const int32_t opened = fLine;
    Stmt keep;
    keep.fKind = Stmt::Kind::kIterate;
    keep.fLine = opened;
    keep.fLocal = int32_t(fMethod.fLocals.size());
    fMethod.fLocals.push_back(Type::kObject);
    // The collection and the bounds, computed by the interpreter before
    // the loop where they call a plug-in command or read a parameter by an
    // expression.
    keep.fValue = Container(KeywordArgument(inLines, ioLine - 1, ioFirst, 2, outBody));
    const uint8_t* next = ioFirst.Next();
    int16_t argument = 3;
    for (std::unique_ptr<Expr>* bound : {&keep.fBound, &keep.fStep}) {
        if (next[0] != tk_Comma)
            break;
        const size_t computed = outBody.size();
        *bound = KeywordArgument(inLines, ioLine - 1, ioFirst, argument++, outBody);
        if (outBody.size() == computed)
            *bound = fe_Number(std::move(*bound));
        next = ioFirst.Next();
    }
    if (next[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of For each are not closed"};
    const uint8_t form = ioFirst.Peek()[0];
    if (form == tk_Until || form == tk_While)
        (void)ioFirst.Next();
    const fe_Line condition = ioFirst;
    if (form == tk_Until || form == tk_While)
        (void)fe_Boolean(Expression(ioFirst));   // typed here, built where it is tested
    ExpectEnd(ioFirst);
    const int32_t kept = keep.fLocal, any = AnyLocal();
    outBody.push_back(std::move(keep));
    if (form == tk_Until) {
        // The item is typed before the statements that use it.
        const int32_t came = BooleanLocal(), stop = BooleanLocal(), keepItem = BooleanLocal();
        outBody.push_back(AssignBoolean(came, NextItem(kept, any), opened));
        Stmt first_ = TakeItem(BooleanOf(came), item, any, opened);
        Stmt repeat;
        repeat.fKind = Stmt::Kind::kRepeat;
        repeat.fLine = opened;
        if (Block(inLines, ioLine, repeat.fThen) != tk_EndForEach) {
            fLine = opened;
            throw fe_Refusal{"a For each without its End for each"};
        }
        const int32_t closed = fLine;
        fLine = opened;
        fe_Line first = condition, second = condition;
        repeat.fThen.push_back(AssignBoolean(stop, fe_Boolean(Expression(first)), closed));
        repeat.fThen.push_back(AssignBoolean(
            keepItem, Expr::Binary(Expr::Op::kEqual, fe_Boolean(Expression(second)), Expr::Const(0)), closed));
        repeat.fThen.push_back(AssignBoolean(came, NextItem(kept, any), closed));
        repeat.fThen.push_back(
            TakeItem(Expr::Binary(Expr::Op::kAnd, BooleanOf(came), BooleanOf(keepItem)), item, any, closed));
        repeat.fEndLine = closed;
        repeat.fValue = Expr::Binary(Expr::Op::kOr, BooleanOf(stop),
                                     Expr::Binary(Expr::Op::kEqual, BooleanOf(came), Expr::Const(0)));
        first_.fThen.push_back(std::move(repeat));
        outBody.push_back(std::move(first_));
        fLine = closed;
        return;
    }
    Stmt loop;
    const int32_t came = BooleanLocal();
    outBody.push_back(AssignBoolean(came, NextItem(kept, any), opened));
    outBody.push_back(TakeItem(BooleanOf(came), item, any, opened));
    loop.fKind = Stmt::Kind::kWhile;
    loop.fLine = opened;
    if (Block(inLines, ioLine, loop.fThen) != tk_EndForEach) {
        fLine = opened;
        throw fe_Refusal{"a For each without its End for each"};
    }
    const int32_t closed = fLine;
    fLine = opened;
    if (form == tk_While) {
        fe_Line tested = condition;
        loop.fValue = Expr::Binary(Expr::Op::kAnd, BooleanOf(came), fe_Boolean(Expression(tested)));
    } else {
        loop.fValue = BooleanOf(came);
    }
    fLine = closed;
    loop.fThen.push_back(AssignBoolean(came, NextItem(kept, any), closed));
    loop.fThen.push_back(TakeItem(BooleanOf(came), item, any, closed));
    outBody.push_back(std::move(loop));
}

std::unique_ptr<Expr> fe_Typer::BooleanOf(int32_t inLocal)
{
    auto local = Expr::Local(inLocal, Type::kLong);
    local->fBoolean = true;
    return local;
}

Stmt fe_Typer::AssignBoolean(int32_t inLocal, std::unique_ptr<Expr> inValue, int32_t inLine)
{
    Stmt s;
    s.fKind = Stmt::Kind::kAssignLocal;
    s.fLine = inLine;
    s.fLocal = inLocal;
    s.fValue = std::move(inValue);
    return s;
}

std::unique_ptr<Expr> fe_Typer::NextItem(int32_t inKept, int32_t inAny)
{
    auto next = std::make_unique<Expr>();
    next->fKind = Expr::Kind::kNextItem;
    next->fType = Type::kLong;
    next->fBoolean = true;
    next->fValue = inKept;
    next->fMethod = uint32_t(inAny);
    return next;
}

Stmt fe_Typer::TakeItem(std::unique_ptr<Expr> inWhen, const uint8_t* inItem, int32_t inAny, int32_t inLine)
{
    if (inItem[0] != tk_Local)
        throw fe_Refusal{"a For each whose item is not a local variable"};
    if (ArrayIndex(inItem) >= 0)
        throw fe_Refusal{"a For each whose item is an array"};
    if (IsBoxed(inItem)) {
        // An item among the interpreter's locals (a condition it computes
        // reads it) takes each element as it is.
        Stmt take;
        take.fKind = Stmt::Kind::kAssignVariable;
        take.fLine = inLine;
        take.fBound = BoxedLocal(inItem);
        take.fValue = fe_AnyLocal(inAny, false, false);
        Stmt when;
        when.fKind = Stmt::Kind::kIf;
        when.fLine = inLine;
        when.fValue = std::move(inWhen);
        when.fThen.push_back(std::move(take));
        return when;
    }
    const int32_t itemLocal = LocalIndex(inItem, false, Type::kReal, true);
    if (fLooseLocals.count(itemLocal) != 0 && fMethod.fLocals[size_t(itemLocal)] == Type::kReal) {
        // Nothing types the item: it holds each element as it is.
        fLooseLocals.erase(itemLocal);
        fMethod.fLocals[size_t(itemLocal)] = Type::kAny;
    }
    const Type itemType = fMethod.fLocals[size_t(itemLocal)];
    const bool itemBoolean = fBooleanLocals.count(itemLocal) != 0;
    auto element = fe_AnyLocal(inAny, false, false);
    Stmt take;
    take.fKind = Stmt::Kind::kAssignLocal;
    take.fLine = inLine;
    take.fLocal = itemLocal;
    take.fValue = itemType == Type::kAny      ? std::move(element)
                  : itemType == Type::kText   ? fe_Text(std::move(element))
                  : itemType == Type::kObject ? fe_Object(std::move(element))
                  : itemBoolean               ? fe_Boolean(std::move(element))
                                              : fe_Number(std::move(element));
    Stmt when;
    when.fKind = Stmt::Kind::kIf;
    when.fLine = inLine;
    when.fValue = std::move(inWhen);
    when.fThen.push_back(std::move(take));
    return when;
}

int32_t fe_Typer::NextElementCall(fe_Line& ioLine, int32_t& outAny, const uint8_t*& outItem,
                                  std::unique_ptr<Expr>& outFlag, bool inRead)
{
    if (!inRead)
        (void)ioLine.Next();
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a For each without its parameters"};
    const uint8_t* iterator = ioLine.Next();
    const auto found = iterator[0] == tk_Local ? fIteratorItems.find(fe_Upper(iterator + 2)) : fIteratorItems.end();
    if (found == fIteratorItems.end()) {
        throw fe_Refusal{"a For each step of something other than its own iterator"};
    }
    if (ioLine.Next()[0] != tk_Comma)
        throw fe_Refusal{"a For each without its item"};
    outItem = ioLine.Next();
    if (outItem[0] != tk_Local)
        throw fe_Refusal{"a For each whose item is not a local variable"};
    const uint8_t* closing = ioLine.Next();
    if (closing[0] == tk_Comma) {
        outFlag = fe_Boolean(Expression(ioLine));
        closing = ioLine.Next();
    }
    if (closing[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of For each are not closed"};
    outAny = found->second;
    return fLocals.at(found->first);
}

void fe_Typer::NextElementLoop(const MethodLines& inLines, size_t inIndex, fe_Line& ioLine, std::vector<Stmt>& outBody,
                               Stmt& outLoop, std::vector<Stmt>& outNext)
{
    int32_t any = 0;
    const uint8_t* item = nullptr;
    std::unique_ptr<Expr> flag;
    const int32_t kept = NextElementCall(ioLine, any, item, flag);
    if (flag)
        throw fe_Refusal{"a For each step whose flag this compiler does not read"};
    const int32_t came = BooleanLocal();
    outLoop.fKind = Stmt::Kind::kWhile;
    outLoop.fLine = fLine;
    if (fe_InterpretedCondition(inLines.fLines[inIndex])) {
        // The condition the interpreter computes, with each item that
        // came (none computed once the items are over): the loop goes on
        // while it holds.
        const int32_t goOn = BooleanLocal();
        for (std::vector<Stmt>* steps : {&outBody, &outNext}) {
            Stmt run;
            auto condition = ForEachCondition(inLines, inIndex, run);
            steps->push_back(AssignBoolean(goOn, Expr::Const(0), fLine));
            steps->push_back(AssignBoolean(came, NextItem(kept, any), fLine));
            Stmt take = TakeItem(BooleanOf(came), item, any, fLine);
            take.fThen.push_back(std::move(run));
            take.fThen.push_back(AssignBoolean(goOn, std::move(condition), fLine));
            steps->push_back(std::move(take));
        }
        outLoop.fValue = BooleanOf(goOn);
        // The code's step and the condition are passed over.
        int depth = 0;
        for (const uint8_t* t = ioLine.Peek(); t[0] != tk_End && !(depth == 0 && t[0] == tk_CloseParen);
             t = ioLine.Peek()) {
            if (t[0] == tk_OpenParen)
                ++depth;
            else if (t[0] == tk_CloseParen)
                --depth;
            (void)ioLine.Next();
        }
        if (ioLine.Next()[0] != tk_CloseParen)
            throw fe_Refusal{"the parameters of For each are not closed"};
        ExpectEnd(ioLine);
        return;
    }
    outBody.push_back(AssignBoolean(came, NextItem(kept, any), fLine));
    outBody.push_back(TakeItem(BooleanOf(came), item, any, fLine));
    const uint8_t* after = ioLine.Peek();
    if (after[0] == tk_Operation && after[2] == op_And) {
        // The While condition of a For each, tested with each item.
        (void)ioLine.Next();
        outLoop.fValue = Expr::Binary(Expr::Op::kAnd, BooleanOf(came), fe_Boolean(Expression(ioLine)));
    } else {
        outLoop.fValue = BooleanOf(came);
    }
    if (ioLine.Next()[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of For each are not closed"};
    ExpectEnd(ioLine);
    outNext.push_back(AssignBoolean(came, NextItem(kept, any), fLine));
    outNext.push_back(TakeItem(BooleanOf(came), item, any, fLine));
}

Stmt fe_Typer::DeclareDateOrTimeLocal(const uint8_t* inToken, int32_t inLine, bool inTime)
{
    const std::string name = fe_Upper(inToken + 2);
    const auto found = fLocals.find(name);
    if (found != fLocals.end()) {
        const bool isDate = fDateLocals.count(found->second) != 0;
        const bool isTime = fTimeLocals.count(found->second) != 0;
        if (fMethod.fLocals[size_t(found->second)] != Type::kAny || (inTime ? isDate && !isTime : isTime))
            throw fe_Refusal{"a declaration of " + name + " after a use of another type"};
    }
    Stmt empty;
    empty.fKind = Stmt::Kind::kAssignLocal;
    empty.fLine = inLine;
    empty.fLocal = found != fLocals.end() ? found->second : LocalIndex(inToken, false, Type::kAny);
    empty.fCommand = inTime ? kUnlessTime : kUnlessDate;
    auto value = std::make_unique<Expr>();
    value->fKind = Expr::Kind::kDateConst;
    value->fAnyValue = true;
    value->fDate = true;
    value->fTime = inTime;
    value->fType = Type::kReal;
    value->fName.assign(inTime ? 4 : 6, '\0');
    empty.fValue = std::move(value);
    fDateLocals.insert(empty.fLocal);
    if (inTime)
        fTimeLocals.insert(empty.fLocal);
    return empty;
}

void fe_Typer::Declare(fe_Line& ioLine, std::vector<Stmt>& outBody)
{
    const int16_t command = fe_I16(ioLine.Next() + 2);
    std::vector<std::unique_ptr<Expr>> boxed;
    const uint8_t declared = fe_DeclaredType(command);
    const int32_t line = fLine;
    const bool boolean = declared == kDeclaredBoolean;
    const Type type = declared == kDeclaredReal      ? Type::kReal
                      : declared == kDeclaredText    ? Type::kText
                      : declared == kDeclaredObject  ? Type::kObject
                      : declared == kDeclaredPointer ? Type::kPointer
                                                     : Type::kLong;
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a declaration without its variables"};
    for (;;) {
        const uint8_t* t = ioLine.Next();
        if (t[0] == tk_Local && IsBoxed(t)) {
            // Declared by the declaration's own command, run by the
            // runtime on the interpreter's local.
            auto handed = std::make_unique<Expr>();
            handed->fKind = Expr::Kind::kReference;
            handed->fValue = kHandedBoxed;
            handed->fName = BoxedLocal(t)->fName;
            boxed.push_back(std::move(handed));
        } else if (t[0] == tk_Local && declared == kDeclaredTime) {
            outBody.push_back(DeclareDateOrTimeLocal(t, line, true));
        } else if (declared == kDeclaredTime && t[0] == tk_Parameter) {
            // Time parameters are known before the typing
            // (ScanDeclaredTimes), their callers' too.
            const int16_t n = fe_I16(t + 2);
            if (n <= 0 || n > int32_t(fMethod.fParameters.size()))
                throw fe_Refusal{"a time declaration of a parameter the method does not use, or of its result"};
            if (fMethod.fParameters[size_t(n - 1)] != Type::kAny || !TimeParameter(fMethod.fNumber, n))
                throw fe_Refusal{"a time parameter its callers do not know of"};
            const auto copy = fDateParameterLocals.find(n);
            if (copy == fDateParameterLocals.end())
                throw fe_Refusal{"a time parameter without its copy"};
            fDeclaredParameters.insert(n);
            // What the caller passed becomes a time, as the interpreter
            // redefines the parameter.
            Stmt redefine;
            redefine.fKind = Stmt::Kind::kRedefineLocal;
            redefine.fLine = line;
            redefine.fLocal = copy->second;
            redefine.fCommand = kTimeValueKind;
            outBody.push_back(std::move(redefine));
        } else if (declared == kDeclaredTime) {
            throw fe_Refusal{"a time declaration of something other than locals and parameters"};
        } else if (t[0] == tk_Local && declared == kDeclaredDate) {
            outBody.push_back(DeclareDateOrTimeLocal(t, line, false));
        } else if (declared == kDeclaredDate && t[0] == tk_Parameter) {
            // Its callers pass dates once the method is typed so.
            const int16_t n = fe_I16(t + 2);
            if (n <= 0 || n > int32_t(fMethod.fParameters.size()))
                throw fe_Refusal{"a declaration of a parameter the method does not use"};
            if (TimeParameter(fMethod.fNumber, n))
                throw fe_Refusal{"a date declaration of a parameter declared a time"};
            if (fMethod.fParameters[size_t(n - 1)] != Type::kAny)
                throw fe_Refusal{"a date parameter its callers do not know of", n, false, -1, Type::kReal, false, true};
            fDeclaredParameters.insert(n);
            // What an interpreted caller passed (a text, a number)
            // becomes a date, as the interpreter redefines the
            // parameter; a date stays as it is.
            if (const auto copy = fDateParameterLocals.find(n); copy != fDateParameterLocals.end()) {
                Stmt redefine;
                redefine.fKind = Stmt::Kind::kRedefineLocal;
                redefine.fLine = line;
                redefine.fLocal = copy->second;
                redefine.fCommand = kDateValueKind;
                outBody.push_back(std::move(redefine));
            }
        } else if (declared == kDeclaredDate) {
            throw fe_Refusal{"a date declaration of something other than locals and parameters"};
        } else if (t[0] == tk_Local) {
            const std::string name = fe_Upper(t + 2);
            const auto found = fLocals.find(name);
            if (found == fLocals.end()) {
                fDeclaredLocals.insert(LocalIndex(t, boolean, type));
            } else if (fMethod.fLocals[size_t(found->second)] != type ||
                       (fBooleanLocals.count(found->second) != 0) != boolean) {
                throw fe_Refusal{"a declaration of " + name + " after a use of another type"};
            }
        } else if (t[0] == tk_Parameter) {
            const int16_t n = fe_I16(t + 2);
            if (n < 0 || n > int32_t(fMethod.fParameters.size()))
                throw fe_Refusal{"a declaration of a parameter the method does not use"};
            if (n > 0 &&
                ((type != Type::kPointer && type != Type::kObject) || fMethod.fParameters[size_t(n - 1)] == type))
                fDeclaredParameters.insert(n);
            if (n == 0) {
                // The result declared a number is that number's empty
                // value from here on, unless something was assigned to
                // it before (converted then, as every assignment is).
                if (!boolean && (type == Type::kLong || type == Type::kReal) && !fResultAssigned &&
                    fMethod.fHasResult) {
                    Stmt empty;
                    empty.fKind = Stmt::Kind::kAssignResult;
                    empty.fLine = line;
                    empty.fValue = Expr::Const(0);
                    outBody.push_back(std::move(empty));
                }
            } else if (type == Type::kPointer) {
                // Its callers pass pointers once the method is typed so.
                if (fMethod.fParameters[size_t(n - 1)] != Type::kPointer)
                    throw fe_Refusal{"a pointer parameter its callers do not know of", n, false, -1, Type::kReal, true};
            } else if (type == Type::kObject) {
                // Its callers pass objects once the method is typed so.
                if (fMethod.fParameters[size_t(n - 1)] != Type::kObject)
                    throw fe_Refusal{"an object parameter its callers do not know of", n, true};
            } else if (type == Type::kText) {
                // Text parameters are known before the typing
                // (ScanDeclaredTexts), their callers' too.
                if (fMethod.fParameters[size_t(n - 1)] != Type::kText)
                    throw fe_Refusal{"a text parameter its callers do not know of"};
            } else if (boolean) {
                // Boolean parameters are known before the typing
                // (ScanDeclaredBooleans), their callers' too.
                if (size_t(n) > fMethod.fBooleanParameters.size() || !fMethod.fBooleanParameters[size_t(n - 1)])
                    throw fe_Refusal{"a Boolean parameter its callers do not know of"};
                fMethod.fParameters[size_t(n - 1)] = Type::kLong;
            } else {
                const bool wasBoolean =
                    size_t(n) <= fMethod.fBooleanParameters.size() && fMethod.fBooleanParameters[size_t(n - 1)];
                if (wasBoolean || fMethod.fParameters[size_t(n - 1)] == Type::kText ||
                    (fParametersRead.count(n) != 0 && fMethod.fParameters[size_t(n - 1)] != type))
                    throw fe_Refusal{"a declaration of $" + std::to_string(n) + " after a use of another type"};
                const auto before = fParameterNumberKinds.find(n);
                if (before != fParameterNumberKinds.end() && before->second == Type::kLong && type == Type::kReal) {
                    // The method takes it as a real (its last declaration),
                    // but the longint declaration before rounded what it
                    // was given, as the interpreter redefines it: the
                    // rounded value, as a real, goes back into its cell
                    // when the caller passed it (one not passed stays so).
                    Stmt rounded;
                    rounded.fKind = Stmt::Kind::kAssignParameter;
                    rounded.fLine = line;
                    rounded.fLocal = n;
                    rounded.fValue = Expr::Binary(Expr::Op::kAdd, Expr::Param(n, Type::kLong), Expr::RealConst(0));
                    outBody.push_back(WhenParameterPassed(n, line, std::move(rounded)));
                }
                fParameterNumberKinds[n] = type;
                fMethod.fParameters[size_t(n - 1)] = type;
            }
        } else {
            throw fe_Refusal{"a declaration of something other than locals and parameters"};
        }
        const uint8_t* separator = ioLine.Next();
        if (separator[0] == tk_CloseParen)
            break;
        if (separator[0] != tk_Comma)
            throw fe_Refusal{"a declaration whose variables are not closed"};
    }
    ExpectEnd(ioLine);
    if (boxed.empty())
        return;
    Stmt run;
    run.fKind = Stmt::Kind::kEvaluate;
    run.fLine = line;
    run.fValue = Expr::Command(command, std::move(boxed), false);
    outBody.push_back(std::move(run));
}

}   // namespace z8c::frontend
