// The front end's calls: commands, calls of other methods and their
// parameters, and what the callee declares of them.

#include "compiler/z8c/detail/Z8CFrontEndPrivate.h"

namespace z8c::frontend {

// Turns a value being assigned to parameter inNumber into an expression of the type that parameter
// is held in. ParameterOf gives the parameter as a read would see it, and its kind, Boolean mark
// and type then choose the conversion. A value that cannot be converted ends the typing with a
// refusal, never with a guess.
std::unique_ptr<Expr> fe_Typer::ParameterValue(int16_t inNumber, std::unique_ptr<Expr> inValue)
{
    // Going through ParameterOf also applies its check of the number and records the parameter in
    // fParametersRead, so one that is only ever assigned counts as read too.
    const std::unique_ptr<Expr> parameter = ParameterOf(inNumber);
    // A parameter held in a local as a value of any kind comes back from ParameterOf as that
    // local, not as a kParam, and is turned away here before its type is looked at.
    if (parameter->fKind != Expr::Kind::kParam)
        throw fe_Refusal{"a value assigned to a parameter that holds dates or times"};
    const Type type = parameter->fType;
    // Tested before the Boolean mark and the type, so a date is refused for a parameter of any
    // type rather than passing through one of the conversions below.
    if (inValue->fDate || inValue->fType == Type::kAny)
        throw fe_Refusal{"a date or a time assigned to a parameter"};
    // The mark has to be read before the type: a Boolean has no Type of its own and travels under
    // a number type, so the switch below would convert the value as a number.
    if (parameter->fBoolean)
        return fe_Boolean(std::move(inValue));
    // These two refusals carry the parameter's number, which lets the method be typed again with a
    // text or an object there; the refusals above carry none and are final. A value with fAnyValue
    // is let through, because its kReal says nothing of its kind, and goes to fe_Number below.
    if (type == Type::kReal && !parameter->fBoolean && !inValue->fAnyValue) {
        if (inValue->fType == Type::kText)
            throw fe_Refusal{"a number parameter where a text is expected", inNumber};
        if (inValue->fType == Type::kObject)
            throw fe_Refusal{"a number parameter where an object is expected", inNumber, true};
    }
    switch (type) {
        case Type::kText:
            return fe_Text(std::move(inValue));
        case Type::kObject:
            return fe_Object(std::move(inValue));
        case Type::kPointer:
            // The type alone is not enough: a value whose kind only the running code knows is
            // refused here as well, since nothing at this point would check that it is a pointer.
            if (inValue->fType != Type::kPointer || inValue->fAnyValue)
                throw fe_Refusal{"a value that is not a pointer assigned to a pointer parameter"};
            return inValue;
        case Type::kLong:
        case Type::kReal:
            return fe_Number(std::move(inValue));
        default:
            throw fe_Refusal{"a value assigned to a parameter of another type"};
    }
}

// Reports a number parameter of the method being typed that turns up where a date is wanted. The
// refusal carries its number and the date mark, so that the method can be typed again with a value
// of any kind there. For any other expression it returns quietly, and the caller must still make
// its own check.
void fe_Typer::DateParameterMet(const Expr& inExpr)
{
    // Only a bare parameter of type kReal counts. An expression such as $1+1 is no kParam, and a
    // parameter typed kLong or marked Boolean is left to the caller's refusal.
    if (inExpr.fKind == Expr::Kind::kParam && inExpr.fType == Type::kReal && !inExpr.fBoolean)
        throw fe_Refusal{
            "a number parameter where a date is expected", int16_t(inExpr.fValue), false, -1, Type::kReal, false, true};
}

// Gives the expression that reads parameter inNumber, counted from 1. Most are a kParam of the
// type the method gives them, but those that hold dates, times or values of any kind are kept in a
// local, and the read goes to that local.
std::unique_ptr<Expr> fe_Typer::ParameterOf(int16_t inNumber)
{
    // With two parameters, $3 stops here, before fParameters is indexed with inNumber - 1 further
    // down and before the number is recorded as read.
    if (inNumber > int32_t(fMethod.fParameters.size()))
        throw fe_Refusal{"parameter $" + std::to_string(inNumber) + " is not declared"};
    // Maps the parameter's number to the local that holds it. This must come before the kParam
    // below, or the read would miss what the method has since stored in the local.
    if (const auto found = fDateParameterLocals.find(inNumber); found != fDateParameterLocals.end()) {
        // Recorded on this path too, as the early returns below never reach the other insert.
        fParametersRead.insert(inNumber);
        // One holding what it is given as it is, of a kind only the
        // running code knows.
        if (HeldAnyParameter(fMethod.fNumber, inNumber))
            return fe_AnyLocal(found->second, false, false);
        // Marked as a date, and as a time as well when the method declares it so; a held-any
        // parameter got neither mark above, so its readers do not take it for a date.
        auto any = fe_AnyLocal(found->second, true, TimeParameter(fMethod.fNumber, inNumber));
        return any;
    }
    fParametersRead.insert(inNumber);
    auto parameter = Expr::Param(inNumber, fMethod.fParameters[size_t(inNumber - 1)]);
    // fBooleanParameters may be shorter than fParameters; a parameter past its end is simply not
    // Boolean.
    parameter->fBoolean =
        size_t(inNumber) <= fMethod.fBooleanParameters.size() && fMethod.fBooleanParameters[size_t(inNumber - 1)];
    return parameter;
}

// Builds the reference through which a command gets a local variable. fValue says which form it
// takes: the name of one of the interpreter's locals, the index of a local array, or a local's
// value in a cell that is copied back afterwards.
std::unique_ptr<Expr> fe_Typer::LocalHanded(const uint8_t* inToken)
{
    auto handed = std::make_unique<Expr>();
    handed->fKind = Expr::Kind::kReference;
    // Asked first, since a boxed local is known by its name and has to be kept away from the array
    // and local indexes used below.
    if (IsBoxed(inToken)) {
        // The interpreter's local, by its name.
        handed->fValue = kHandedBoxed;
        handed->fName = BoxedLocal(inToken)->fName;
        return handed;
    }
    const int32_t array = ArrayIndex(inToken);
    if (array >= 0) {
        handed->fValue = kHandedArray;
        // In a reference, fMethod is no method number: here it holds the array's index, in
        // PointedArgument the kinds a pointer may lead to, and in GroupedCall an operator.
        handed->fMethod = uint32_t(array);
        return handed;
    }
    const int32_t index = LocalIndex(inToken);
    handed->fValue = kHandedLocal;
    // The date and time marks are taken from the typer's sets, since the type kAny alone does not
    // tell a date from a time or from a value of unknown kind.
    if (fMethod.fLocals[size_t(index)] == Type::kAny) {
        // A local of any kind (a date, a time): its value as it is,
        // and back as the command left it.
        auto any = fe_AnyLocal(index, fDateLocals.count(index) != 0, fTimeLocals.count(index) != 0);
        handed->fLeft = std::move(any);
        return handed;
    }
    handed->fLeft = Expr::Local(index, fMethod.fLocals[size_t(index)]);
    // A Boolean local goes as a Boolean cell and comes back from it.
    handed->fLeft->fBoolean = fBooleanLocals.count(index) != 0;
    return handed;
}

// Types a call of another project method, with ioLine standing just after the name. Each argument
// is converted to what the directory says the callee takes at that position, then the result type
// and the list of passing types are built from the same directory. The callee's own statements are
// never looked at.
std::unique_ptr<Expr> fe_Typer::CallOf(const uint8_t* inToken, fe_Line& ioLine)
{
    // The directory's keys are upper-case, so the name is raised before the lookup; the same form
    // then appears in the refusals.
    const std::string name = fe_Upper(inToken + 2);
    auto found = fDirectory.fNumbers.find(name);
    if (found == fDirectory.fNumbers.end())
        throw fe_Refusal{"a call of " + name + ", which is not a compiled project method"};
    const uint32_t number = found->second;
    auto results = fDirectory.fResults.find(number);
    const bool hasResult = results != fDirectory.fResults.end() && results->second;
    std::vector<std::unique_ptr<Expr>> args;
    // A name without parentheses and one with empty parentheses both leave args empty and go
    // straight on to the count check.
    if (ioLine.Peek()[0] == tk_OpenParen) {
        (void)ioLine.Next();
        if (ioLine.Peek()[0] == tk_CloseParen) {
            (void)ioLine.Next();
        } else {
            const auto booleans = fDirectory.fBooleanParameters.find(number);
            const auto texts = fDirectory.fTextParameters.find(number);
            for (;;) {
                auto arg = Expression(ioLine);
                // Until the argument is pushed, args.size() is its index from 0. Each of these
                // lists may be missing or shorter than the call, and either case means the callee
                // asks nothing special at that position.
                const bool boolean = booleans != fDirectory.fBooleanParameters.end() &&
                                     args.size() < booleans->second.size() && booleans->second[args.size()];
                const bool text = texts != fDirectory.fTextParameters.end() && args.size() < texts->second.size() &&
                                  texts->second[args.size()];
                const auto objects = fDirectory.fObjectParameters.find(number);
                const bool object = objects != fDirectory.fObjectParameters.end() &&
                                    args.size() < objects->second.size() && objects->second[args.size()];
                const auto pointers = fDirectory.fPointerParameters.find(number);
                const bool pointer = pointers != fDirectory.fPointerParameters.end() &&
                                     args.size() < pointers->second.size() && pointers->second[args.size()];
                const auto dates = fDirectory.fDateParameters.find(number);
                const bool date = dates != fDirectory.fDateParameters.end() && args.size() < dates->second.size() &&
                                  dates->second[args.size()];
                const auto declaredCount = fDirectory.fParameters.find(number);
                // The order of this chain decides when several marks apply. With two numbered
                // parameters in an any-count method, the third argument has index 2, so 2 >= 2
                // sends it on unconverted. Held-any comes next, ahead of the dates, so a plain
                // number is still accepted where both marks are set.
                if (fDirectory.fAnyCountMethods.count(number) != 0 &&
                    (declaredCount == fDirectory.fParameters.end() || args.size() >= declaredCount->second)) {
                    // One past those the callee names by number, which it
                    // reads by an expression (${i}): passed on as it is.
                    args.push_back(std::move(arg));
                } else if (HeldAnyParameter(number, int16_t(args.size() + 1))) {
                    // Of any kind: passed on as it is.
                    if (arg->fType == Type::kObject || arg->fType == Type::kPointer)
                        throw fe_Refusal{"an object or a pointer where " + name + " takes a number"};
                    args.push_back(std::move(arg));
                } else if (date && TimeParameter(number, int16_t(args.size() + 1))) {
                    // A time, passed on as it is.
                    if (!arg->fAnyValue || (arg->fDate && !arg->fTime))
                        throw fe_Refusal{"a value that is not a time where " + name + " takes a time"};
                    // fDate is set for times as well as dates, and fTime narrows it. What arrives
                    // here is therefore marked as a time or is of a kind only the running code
                    // knows; a value known to be a date was refused.
                    args.push_back(std::move(arg));
                } else if (date) {
                    // Passed on as it is.
                    if (arg->fTime)
                        throw fe_Refusal{"a time where " + name + " takes a date"};
                    // Has to run before the test that follows: both refuse a plain number
                    // parameter, but only this refusal names it so that the calling method can be
                    // typed again.
                    DateParameterMet(*arg);
                    if (!arg->fAnyValue)
                        throw fe_Refusal{"a value that is not a date where " + name + " takes a date"};
                    args.push_back(std::move(arg));
                } else if (pointer) {
                    if (arg->fType != Type::kPointer)
                        throw fe_Refusal{"a value that is not a pointer where " + name + " takes a pointer"};
                    args.push_back(std::move(arg));
                } else if (object)
                    args.push_back(fe_Object(std::move(arg)));
                else if (text)
                    args.push_back(fe_Text(std::move(arg)));
                else if (!boolean && arg->fDate && arg->fTime)
                    // A time given to a number parameter goes as it is,
                    // as the interpreter passes it: the callee reads it
                    // as its seconds, and hands it on as a time.
                    args.push_back(std::move(arg));
                else if (!boolean && arg->fDate) {
                    // A date: the callee may take values of any kind
                    // there.
                    fe_Refusal refusal{"a date where " + name + " takes a number"};
                    // Names the callee and the parameter, counted from 1, so that the callee and
                    // not the caller may be typed again. A date given as the second argument is
                    // met with args.size() at 1 and reported as 2.
                    refusal.fCallee = number;
                    refusal.fCalleeParameter = int16_t(args.size() + 1);
                    throw refusal;
                } else
                    args.push_back(boolean ? fe_Boolean(std::move(arg)) : fe_Number(std::move(arg)));
                // Takes exactly one separator after each argument. A closing parenthesis ends the
                // list, a comma goes round again, and anything else, the end of the line included,
                // is refused.
                const uint8_t* t = ioLine.Next();
                if (t[0] == tk_CloseParen)
                    break;
                if (t[0] != tk_Comma)
                    throw fe_Refusal{"the parameters of " + name + " are not closed"};
            }
        }
    }
    // A callee absent from fParameters counts as declaring none, so a single argument is then too
    // many unless it takes any number. Fewer arguments than declared are accepted, and the
    // declared count goes along in fDeclaredParameters.
    auto declared = fDirectory.fParameters.find(number);
    const uint16_t count = declared != fDirectory.fParameters.end() ? declared->second : 0;
    if (args.size() > count && fDirectory.fAnyCountMethods.count(number) == 0)
        throw fe_Refusal{"more parameters than " + name + " declares"};
    // Numbers default to reals: parameters and results are reals; a
    // method assigned a Boolean result gives a Boolean.
    (void)hasResult;
    const auto boolean = fDirectory.fBooleanResults.find(number);
    const bool booleanResult = boolean != fDirectory.fBooleanResults.end() && boolean->second;
    const auto text = fDirectory.fTextResults.find(number);
    const bool textResult = text != fDirectory.fTextResults.end() && text->second;
    const auto object = fDirectory.fObjectResults.find(number);
    const bool objectResult = object != fDirectory.fObjectResults.end() && object->second;
    const auto date = fDirectory.fDateResults.find(number);
    const bool dateResult = date != fDirectory.fDateResults.end() && date->second;
    const auto declaredLong = fDirectory.fLongResults.find(number);
    const bool longResult = declaredLong != fDirectory.fLongResults.end() && declaredLong->second;
    // One passing type for each declared parameter, whether or not the call gives it. All start as
    // reals, and the loops below overwrite them in turn, so the last mark wins: text, object,
    // pointer, then any kind. Booleans and longints get no entry of their own and stay kReal.
    std::vector<Type> types(count, Type::kReal);
    const auto texts = fDirectory.fTextParameters.find(number);
    // Bounded by both lists, because the callee's marks may cover more or fewer parameters than
    // its declared count.
    for (size_t p = 0; texts != fDirectory.fTextParameters.end() && p < texts->second.size() && p < types.size(); ++p)
        if (texts->second[p])
            types[p] = Type::kText;
    const auto objects = fDirectory.fObjectParameters.find(number);
    for (size_t p = 0; objects != fDirectory.fObjectParameters.end() && p < objects->second.size() && p < types.size();
         ++p)
        if (objects->second[p])
            types[p] = Type::kObject;
    const auto pointers = fDirectory.fPointerParameters.find(number);
    for (size_t p = 0;
         pointers != fDirectory.fPointerParameters.end() && p < pointers->second.size() && p < types.size(); ++p)
        if (pointers->second[p])
            types[p] = Type::kPointer;
    const auto dates = fDirectory.fDateParameters.find(number);
    for (size_t p = 0; dates != fDirectory.fDateParameters.end() && p < dates->second.size() && p < types.size(); ++p)
        if (dates->second[p])
            types[p] = Type::kAny;
    // Runs after the date loop and must keep the last word, as the argument loop above passed
    // these values on unconverted; any other type here would disagree with what was pushed.
    for (size_t p = 0; p < types.size(); ++p)
        if (HeldAnyParameter(number, int16_t(p + 1)))
            types[p] = Type::kAny;
    // Those past the callee's numbered ones go as they are: a Boolean as a
    // Boolean, a value of any kind as it is.
    for (size_t p = types.size(); p < args.size(); ++p)
        types.push_back(args[p]->fAnyValue ? Type::kAny : args[p]->fType);
    // When several result marks are set, the first in this order wins: date, object, text,
    // Boolean, longint. A method with none of them gives a real.
    auto call = Expr::Call(number, std::move(args),
                           dateResult      ? Type::kAny
                           : objectResult  ? Type::kObject
                           : textResult    ? Type::kText
                           : booleanResult ? Type::kLong
                           : longResult    ? Type::kLong
                                           : Type::kReal,
                           std::move(types));
    call->fBoolean = booleanResult;
    call->fDeclaredParameters = count;
    if (dateResult) {
        // A date (a value of any kind), passed on as it is and taken as
        // the type of its use.
        const auto any = fDirectory.fAnyResults.find(number);
        // The pair of fAnyValue and kReal is how the typer writes a value of unknown kind, as
        // MemberGet does too. Code that tests for kReal must look at fAnyValue as well, or it
        // takes such a value for a number.
        call->fAnyValue = true;
        // The directory keeps results of any kind among the date results, so the date mark is set
        // only when fAnyResults does not list the method.
        call->fDate = any == fDirectory.fAnyResults.end() || !any->second;
        call->fTime = TimeResult(number);
        call->fType = Type::kReal;
    }
    return call;
}

// Types a call of a language command. Commands with a form of their own go to a dedicated method;
// the others follow their parameter table, either position by position here or, where the table
// has groups or alternatives, in GroupedCall. inStatement tells that the call stands alone, which
// lets through a command that gives no value.
std::unique_ptr<Expr> fe_Typer::CommandOf(const uint8_t* inToken, fe_Line& ioLine, bool inStatement)
{
    const int16_t number = fe_I16(inToken + 2);
    // Refusals name a command by its number alone, so command 12 appears as "command 12".
    const std::string name = "command " + std::to_string(number);
    switch (number) {
        case kLengthOfTextCommand:
        case kCodeOfCharacterCommand:
            return TextLengthOrCode(number, name, ioLine);
        case kMemberGetCommand:
            return MemberGet(ioLine);
        case kNewCollectionCommand:
            return NewCollection(number, name, ioLine);
        case kMemberCallCommand:
        case kMemberCallStatementCommand:
            return MemberCall(number, ioLine, inStatement);
        case kObjectNewCommand:
            return ObjectNew(number, name, ioLine);
        case kMakeIteratorCommand:
            return MakeIterator(ioLine);
        case kNextElementCommand:
            return NextElementStep(ioLine);
        case kUseCommand: {
            // The value a Use takes, computed by the interpreter before the
            // use where it calls a plug-in command or reads a parameter by
            // an expression (fBeforeStatement); the lock stays the code's.
            fe_Line probe = ioLine;
            // All of this is tried on a copy. If a test fails, the break leads to the table path
            // below with ioLine still in front of the opening parenthesis, where that path expects
            // it.
            if (fTypedLines == nullptr || probe.Next()[0] != tk_OpenParen || !fe_ComputedArgument(probe, false))
                break;
            (void)ioLine.Next();
            std::vector<std::unique_ptr<Expr>> args;
            args.push_back(KeywordArgument(*fTypedLines, fTypedIndex, ioLine, 1, fBeforeStatement));
            if (ioLine.Next()[0] != tk_CloseParen)
                throw fe_Refusal{"the parameter of Use is not closed"};
            auto command = Expr::Command(number, std::move(args), false);
            command->fType = Type::kObject;
            return command;
        }
        case kArrayLengthCommand: {
            // Of what a pointer points to: as any command, by the runtime.
            fe_Line probe = ioLine;
            // The copy must step over the opening parenthesis first, since PointedArgumentAhead
            // starts at the first token of an argument. If there is no parenthesis, ArrayLength is
            // entered all the same and refuses the call itself.
            if (probe.Next()[0] != tk_OpenParen || !PointedArgumentAhead(probe))
                return ArrayLength(name, ioLine);
            break;
        }
        default:
            break;
    }
    const auto found = fDirectory.fCommands.find(number);
    if (number <= 0 || found == fDirectory.fCommands.end())
        throw fe_Refusal{"a call of " + name + ", which compiled code cannot call"};
    fe_CommandTable table;
    // GroupedCall is given the raw bytes and not the half-read table, and no token has been taken
    // yet, so it can parse the call from its start.
    if (!fe_NumbersOnly(found->second, table) || table.fOptionalReference)
        return GroupedCall(number, name, found->second, ioLine, inStatement);
    const bool booleanResult = table.fResult == 10;
    const bool textResult = table.fResult == kTextType;
    const bool objectResult = fe_IsObjectType(table.fResult);
    // A command giving any value gives one whose kind is known when the
    // code runs: its use decides the type it is read as (the runtime
    // refuses another kind, runtime error 8, rather than misread it).
    const bool anyResult = table.fResult == kAnyValueType || table.fResult == kDateType || table.fResult == kTimeType;
    const bool numberResult = table.fResult == 3 || table.fResult == 4;
    // Result code 2 passes only when the call is a statement of its own; inside an expression the
    // same command is refused, as there would be nothing to compute with.
    if (!numberResult && !booleanResult && !textResult && !objectResult && !anyResult &&
        (!inStatement || table.fResult != 2))
        throw fe_Refusal{"a call of " + name + ", whose result is not a number, a Boolean, a text or an object"};
    const size_t required = table.fRequired, total = table.fTotal;
    // Answered by the method's own count, not by a command call. Even empty parentheses are
    // refused, as the test looks only for the opening one.
    if (number == kParameterCountCommand) {
        // The count the method received, which the runtime's command
        // would read from the block of the outermost compiled call.
        if (ioLine.Peek()[0] == tk_OpenParen)
            throw fe_Refusal{"a call of " + name + " with parameters"};
        auto count = std::make_unique<Expr>();
        count->fKind = Expr::Kind::kParamCount;
        count->fType = Type::kLong;
        return count;
    }
    std::vector<std::unique_ptr<Expr>> args;
    if (ioLine.Peek()[0] == tk_OpenParen) {
        (void)ioLine.Next();
        if (ioLine.Peek()[0] == tk_CloseParen) {
            (void)ioLine.Next();
        } else {
            for (;;) {
                // The table entry is asked for, not assumed equal to the position, because a
                // command whose last parameter repeats may get more arguments than its table has
                // entries.
                const size_t at = table.EntryOf(args.size());
                // A reference has to be read from the tokens themselves; Expression would give the
                // value of the variable or field, and the command could not reach the thing
                // itself.
                if (at < table.fReferences.size() && table.fReferences[at] != 0)
                    args.push_back(ReferenceArgument(table.fReferences[at], name, ioLine));
                else
                    args.push_back(ValueArgument(table, at, name, Expression(ioLine)));
                const uint8_t* t = ioLine.Next();
                if (t[0] == tk_CloseParen)
                    break;
                if (t[0] != tk_Comma)
                    throw fe_Refusal{"the parameters of " + name + " are not closed"};
            }
        }
    }
    // Checked once all arguments are read. With one required and two in total, calls with none or
    // three are refused, but three pass when the last parameter repeats.
    if (args.size() < required || (args.size() > total && !table.fRepeatsLast))
        throw fe_Refusal{"a call of " + name + " with " + std::to_string(args.size()) + " parameters"};
    auto command = Expr::Command(number, std::move(args), booleanResult);
    if (textResult)
        command->fType = Type::kText;
    if (objectResult)
        command->fType = Type::kObject;
    command->fAnyValue = anyResult;
    // Both marks follow the convention CallOf relies on: a time carries fDate and fTime, a date
    // fDate alone, and a value of any other kind neither.
    command->fDate = table.fResult == kDateType || table.fResult == kTimeType;
    command->fTime = table.fResult == kTimeType;
    return command;
}

// Handles the two commands that take one text and give a number. A second argument would leave a
// comma where the closing parenthesis must be, and so is refused.
std::unique_ptr<Expr> fe_Typer::TextLengthOrCode(int16_t inNumber, const std::string& inName, fe_Line& ioLine)
{
    // Of one text, through the runtime's routine.
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a call of " + inName + " without its text"};
    auto text = fe_Text(Expression(ioLine));
    if (ioLine.Next()[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of " + inName + " are not closed"};
    // Only two command numbers are sent here by CommandOf, so whatever is not the length is the
    // code of the first character. A third command routed here would silently get that second
    // routine.
    return Expr::TextRoutine(
        inNumber == kLengthOfTextCommand ? z8c_block::kSlot_TextLength : z8c_block::kSlot_FirstCode, std::move(text));
}

// Types the read of an object's member. The object is converted at once, so a parameter or local
// that cannot be one is refused before the name is read.
std::unique_ptr<Expr> fe_Typer::MemberGet(fe_Line& ioLine)
{
    // (object; name)
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a member read without its object"};
    auto object = fe_Object(Expression(ioLine));
    if (ioLine.Next()[0] != tk_Comma)
        throw fe_Refusal{"a member read without its name"};
    auto key = MemberKey(Expression(ioLine));
    if (ioLine.Next()[0] != tk_CloseParen)
        throw fe_Refusal{"a member read that is not closed"};
    auto member = std::make_unique<Expr>();
    member->fKind = Expr::Kind::kMember;
    // The member's kind is unknown until the code runs; kReal only fills the type, and the use of
    // the member decides how it is read.
    member->fAnyValue = true;
    member->fType = Type::kReal;
    member->fLeft = std::move(object);
    member->fRight = std::move(key);
    return member;
}

// Neither the command table nor a parameter count is consulted: any number of elements is
// accepted, and a call without parentheses or with empty ones has none.
std::unique_ptr<Expr> fe_Typer::NewCollection(int16_t inNumber, const std::string& inName, fe_Line& ioLine)
{
    // Its elements, passed as value cells.
    std::vector<std::unique_ptr<Expr>> args;
    if (ioLine.Peek()[0] == tk_OpenParen) {
        (void)ioLine.Next();
        if (ioLine.Peek()[0] == tk_CloseParen) {
            (void)ioLine.Next();
        } else {
            for (;;) {
                // Passed as it is, a member of whatever kind it holds.
                args.push_back(Expression(ioLine));
                const uint8_t* sep = ioLine.Next();
                if (sep[0] == tk_CloseParen)
                    break;
                if (sep[0] != tk_Comma)
                    throw fe_Refusal{"the parameters of " + inName + " are not closed"};
            }
        }
    }
    auto command = Expr::Command(inNumber, std::move(args), false);
    command->fType = Type::kObject;
    return command;
}

// Types a call of a function held by an object, in its two forms: one whose result is used and one
// that stands as a statement. The argument's position decides its treatment, so args must be
// pushed in source order.
std::unique_ptr<Expr> fe_Typer::MemberCall(int16_t inNumber, fe_Line& ioLine, bool inStatement)
{
    // (object; function name; its parameters): the runtime runs
    // the object's function; its result is a value whose kind is
    // known when the code runs.
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a member function call without its object"};
    std::vector<std::unique_ptr<Expr>> args;
    for (;;) {
        auto arg = Expression(ioLine);
        if (args.empty())
            arg = fe_Object(std::move(arg));
        else if (args.size() == 1)
            arg = fe_Text(std::move(arg));
        args.push_back(std::move(arg));   // the others passed as they are
        const uint8_t* sep = ioLine.Next();
        if (sep[0] == tk_CloseParen)
            break;
        if (sep[0] != tk_Comma)
            throw fe_Refusal{"the parameters of a member function call are not closed"};
    }
    // The loop reads one argument at least, so this catches a call with only its object; the
    // function's own parameters may be absent.
    if (args.size() < 2)
        throw fe_Refusal{"a member function call without its name"};
    if (inNumber == kMemberCallStatementCommand && !inStatement)
        throw fe_Refusal{"a member function call without result where a value is expected"};
    auto command = Expr::Command(inNumber, std::move(args), false);
    // Only the form that gives a value gets the mark; the statement form has no result for anyone
    // to read.
    command->fAnyValue = inNumber == kMemberCallCommand;
    return command;
}

// Types the making of an object from names and values in turn. Without parentheses there are no
// arguments, and the object starts empty.
std::unique_ptr<Expr> fe_Typer::ObjectNew(int16_t inNumber, const std::string& inName, fe_Line& ioLine)
{
    // Its names and values in pairs, passed as value cells.
    std::vector<std::unique_ptr<Expr>> args;
    if (ioLine.Peek()[0] == tk_OpenParen) {
        (void)ioLine.Next();
        for (;;) {
            auto arg = Expression(ioLine);
            // Counting from 0, the names stand at even positions and the values at odd ones: in a
            // call with four arguments, 0 and 2 are turned into texts while 1 and 3 pass
            // unconverted.
            if (args.size() % 2 == 0)
                arg = fe_Text(std::move(arg));
            args.push_back(std::move(arg));
            const uint8_t* sep = ioLine.Next();
            if (sep[0] == tk_CloseParen)
                break;
            if (sep[0] != tk_Comma)
                throw fe_Refusal{"the parameters of " + inName + " are not closed"};
        }
    }
    // Three arguments, for example, would end on a name with nothing to store under it.
    if (args.size() % 2 != 0)
        throw fe_Refusal{"a call of " + inName + " with a name without its value"};
    auto command = Expr::Command(inNumber, std::move(args), false);
    command->fType = Type::kObject;
    return command;
}

// Reads the header of a For each and returns its collection rather than a command call. The bounds
// are left in fIteratorBounds and fMadeIterator is raised, so whoever types the loop must pick
// them up before another header is read.
std::unique_ptr<Expr> fe_Typer::MakeIterator(fe_Line& ioLine)
{
    // The iterator of a For each: its collection, which the loop's
    // next-element steps read, and its bounds. These, the header's second
    // to fourth arguments, are computed by the interpreter before the loop
    // (fBeforeStatement) where they call a plug-in command or read a
    // parameter by an expression.
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a For each without its collection"};
    auto argument = [&](int16_t inArgument) {
        return fTypedLines != nullptr ? KeywordArgument(*fTypedLines, fTypedIndex, ioLine, inArgument, fBeforeStatement)
                                      : Expression(ioLine);
    };
    auto collection = Container(argument(2));
    // Cleared for each header, so that a loop with fewer bounds does not inherit those of an
    // earlier loop.
    fIteratorBounds[0].reset();
    fIteratorBounds[1].reset();
    const uint8_t* closing = ioLine.Next();
    int16_t at = 3;
    // closing always holds the separator already taken. Without bounds it is the closing
    // parenthesis and the loop stops at once; with one bound the second stays empty; with three, a
    // comma is left over and the check after the loop refuses the call.
    for (auto& bound : fIteratorBounds) {
        if (closing[0] != tk_Comma)
            break;
        // A bound the interpreter computes goes to the iterator as the
        // value it is (an undefined one, a parameter not passed, takes the
        // bound's default, as interpreted).
        const size_t computed = fBeforeStatement.size();
        bound = argument(at++);
        // An unchanged size shows that the bound was typed as ordinary code, and only then must it
        // be made a number. If fBeforeStatement grew, the interpreter computes it, and converting
        // it would lose the undefined value that asks for the default.
        if (fBeforeStatement.size() == computed)
            bound = fe_Number(std::move(bound));
        closing = ioLine.Next();
    }
    if (closing[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of For each are not closed"};
    fMadeIterator = true;
    return collection;
}

// Types the step that an Until condition contains. It works only while fUntilStep is set, and uses
// it up, so one condition can hold one step.
std::unique_ptr<Expr> fe_Typer::NextElementStep(fe_Line& ioLine)
{
    // The step of a For each with Until, in its Until condition.
    if (!fUntilStep)
        throw fe_Refusal{"a For each step outside its loop"};
    int32_t any = 0;
    const uint8_t* item = nullptr;
    std::unique_ptr<Expr> keepFlag;
    const int32_t kept = NextElementCall(ioLine, any, item, keepFlag, true);
    // The step has to name the same iterator and the same item as the loop, and to have a keep
    // flag. The item's name is compared in upper case, as names that differ only in case are the
    // same variable.
    if (kept != fUntilStep->fKept || !keepFlag || fe_Upper(item + 2) != fe_Upper(fUntilStep->fItem + 2))
        throw fe_Refusal{"a For each step of something other than its own iterator"};
    auto next = NextItem(kept, any);
    next->fLeft = std::move(keepFlag);
    // Reads fUntilStep and so must stay ahead of the reset. The step carries both conditions with
    // it: the keep flag on the left and the loop's own condition on the right.
    next->fRight = BooleanOf(fUntilStep->fAgain);
    fUntilStep.reset();
    return next;
}

// Types the count of an array. Variables and the interpreter's locals are asked of the runtime by
// name; a local array the compiled code owns is read directly by its index.
std::unique_ptr<Expr> fe_Typer::ArrayLength(const std::string& inName, fe_Line& ioLine)
{
    if (ioLine.Next()[0] != tk_OpenParen)
        throw fe_Refusal{"a call of " + inName + " without its array"};
    const uint8_t* t = ioLine.Next();
    if (t[0] == tk_Variable || t[0] == tk_Interprocess || (t[0] == tk_Local && IsBoxed(t))) {
        // A process or interprocess array, or one of the
        // interpreter's locals: its count, read by the runtime.
        auto count = t[0] == tk_Local ? BoxedLocal(t) : Variable(t);
        // The expression was built to read the variable's value; this field turns it into a read
        // of its count. The any-kind mark must then go, since a count is always a longint.
        count->fMethod = kVariableCount;
        count->fAnyValue = false;
        count->fType = Type::kLong;
        if (ioLine.Next()[0] != tk_CloseParen)
            throw fe_Refusal{"the parameters of " + inName + " are not closed"};
        return count;
    }
    // Anything but a local takes -1, the same answer this method treats as no known array, so both
    // end in one refusal.
    const int32_t array = t[0] == tk_Local ? ArrayIndex(t) : -1;
    if (array < 0)
        throw fe_Refusal{"a call of " + inName + " on something other than a local array declared before"};
    if (ioLine.Next()[0] != tk_CloseParen)
        throw fe_Refusal{"the parameters of " + inName + " are not closed"};
    auto size = std::make_unique<Expr>();
    size->fKind = Expr::Kind::kArraySize;
    size->fType = Type::kLong;
    size->fValue = array;
    return size;
}

// Tells whether the next argument ends in "->", that is, whether it hands over what a pointer
// points to. The line is taken by value, so the caller's position does not move.
bool fe_Typer::PointedArgumentAhead(fe_Line inLine)
{
    int depth = 0, count = 0;
    uint8_t last = tk_End;
    for (;;) {
        const uint8_t* t = inLine.Next();
        if (t[0] == tk_End)
            return false;
        // Tested before the depth changes, so the call's own closing parenthesis ends the scan,
        // while commas and parentheses inside an index or a nested call are passed over.
        if (depth == 0 && (t[0] == tk_Comma || t[0] == tk_CloseParen))
            break;
        if (t[0] == tk_OpenParen || t[0] == tk_LeftBracket || t[0] == tk_LeftString)
            ++depth;
        else if (t[0] == tk_CloseParen || t[0] == tk_RightBracket || t[0] == tk_RightString)
            --depth;
        last = t[0];
        ++count;
    }
    // For $p-> the last of two tokens is the arrow, so it is true. For ->$v the last is the local,
    // and a lone arrow counts one token; both are false.
    return last == tk_Pointer && count > 1;
}

// Types an argument such as $p-> as a reference through the pointer. inAccepts holds the kinds the
// command takes at this place and travels in the reference's fMethod.
std::unique_ptr<Expr> fe_Typer::PointedArgument(uint32_t inAccepts, const std::string& inName, fe_Line& ioLine)
{
    // The operand before the "->": a local, a parameter or a variable that
    // holds a pointer, an element of a pointer array, a command's result
    // (Table, Field); the runtime checks that it holds a pointer of a kind
    // the parameter takes.
    auto pointer = PlainOperand(ioLine);
    // The separator after the arrow is only peeked at, since the caller's loop takes it. A second
    // arrow, as in $p->->, fails here.
    if (ioLine.Next()[0] != tk_Pointer || (ioLine.Peek()[0] != tk_Comma && ioLine.Peek()[0] != tk_CloseParen))
        throw fe_Refusal{"a call of " + inName + " with a pointer followed further than once"};
    // Ahead of the general refusal because it names the parameter, which lets the method be typed
    // again with a pointer there.
    if (pointer->fKind == Expr::Kind::kParam && pointer->fType == Type::kReal && !pointer->fBoolean)
        throw fe_Refusal{
            "a number parameter followed as a pointer", int16_t(pointer->fValue), false, -1, Type::kReal, true};
    // A value of any kind passes this test although its type is not kPointer, as only the running
    // code can tell what it holds.
    if (pointer->fType != Type::kPointer && !pointer->fAnyValue)
        throw fe_Refusal{"-> after something that holds no pointer, where " + inName + " takes a reference"};
    auto handed = std::make_unique<Expr>();
    handed->fKind = Expr::Kind::kReference;
    handed->fValue = kHandedPointer;
    handed->fMethod = inAccepts;
    handed->fLeft = std::move(pointer);
    return handed;
}

// Types an argument for a parameter that takes a thing itself and not its value; inKind, 1 to 5,
// says which things. A followed pointer is looked for first, since its leading local or variable
// would otherwise be taken for the whole argument.
std::unique_ptr<Expr> fe_Typer::ReferenceArgument(uint8_t inKind, const std::string& inName, fe_Line& ioLine)
{
    if (PointedArgumentAhead(ioLine)) {
        // By the parameter's kind: a field (1), a table or a field (2), a
        // variable (3), a variable or a field (4), any of them (5).
        const uint32_t accepts = inKind == 1   ? kPointedField
                                 : inKind == 2 ? kPointedTable | kPointedField
                                 : inKind == 3 ? kPointedVariable
                                 : inKind == 4 ? kPointedVariable | kPointedField
                                               : kPointedTable | kPointedField | kPointedVariable;
        return PointedArgument(accepts, inName, ioLine);
    }
    // A table, a field or a process or interprocess variable itself,
    // handed as the interpreter hands it (the command reaches the variable
    // of the process by its name).
    const uint8_t* t = ioLine.Next();
    // The token must be the entire argument. In v+1 an operator follows the variable, so no
    // reference is made and the call is refused.
    const bool ends = ioLine.Peek()[0] == tk_Comma || ioLine.Peek()[0] == tk_CloseParen;
    const bool variable = t[0] == tk_Variable || t[0] == tk_Interprocess;
    if (inKind >= 3 && variable && ends) {
        auto reference = Variable(t);
        reference->fKind = Expr::Kind::kReference;
        reference->fAnyValue = false;
        return reference;
    }
    if (t[0] == tk_Local && ends && inKind >= 3)
        return LocalHanded(t);
    // What remains must be a table or a field, and kind 3 takes neither.
    if (t[0] != tk_Criterion || !ends || inKind == 3)
        throw fe_Refusal{"a call of " + inName + " without the variable, table or field it takes"};
    // A field number of 0 stands for the table itself. Kinds 1 and 4 want a field and refuse it,
    // while 2 and 5 take either.
    if ((inKind == 1 || inKind == 4) && fe_I16(t + 2) == 0)
        throw fe_Refusal{"a call of " + inName + " with a table where a field is expected"};
    return Criterion(t, Expr::Kind::kReference);
}

// Converts an argument, already typed as a value, to what its table entry takes. The marks are
// tried in a fixed order and the first that is set decides; an entry with no mark takes a number.
std::unique_ptr<Expr> fe_Typer::ValueArgument(const fe_CommandTable& inTable, size_t inEntry, const std::string& inName,
                                              std::unique_ptr<Expr> inArg)
{
    // A list of marks may be shorter than the table, and an entry past its end counts as unmarked.
    const auto marked = [inEntry](const auto& inMarks) { return inEntry < inMarks.size() && inMarks[inEntry]; };
    if (marked(inTable.fTimes)) {
        // A time, or a value whose kind the runtime knows.
        if (!inArg->fAnyValue || (inArg->fDate && !inArg->fTime))
            throw fe_Refusal{"a value that is not a time where " + inName + " takes a time"};
        return inArg;
    }
    if (marked(inTable.fDates)) {
        // Before the plain check, so that a number parameter of this method is reported with its
        // number and can become a date.
        DateParameterMet(*inArg);
        if (!inArg->fAnyValue)
            throw fe_Refusal{"a value that is not a date where " + inName + " takes a date"};
        return inArg;
    }
    if (marked(inTable.fTexts))
        return fe_Text(std::move(inArg));
    if (marked(inTable.fObjects))
        return fe_Object(std::move(inArg));
    if (marked(inTable.fAny)) {
        // Passed as it is, but for a plain number.
        const bool asItIs = fe_IsBoolean(*inArg) || inArg->fType == Type::kText || inArg->fType == Type::kObject ||
                            inArg->fType == Type::kPointer || inArg->fAnyValue;
        return asItIs ? std::move(inArg) : fe_Number(std::move(inArg));
    }
    return marked(inTable.fBooleans) ? fe_Boolean(std::move(inArg)) : fe_Number(std::move(inArg));
}

// Types a call whose table has groups, alternatives or optional references. It walks the table as
// a set of possible positions: each argument picks the first entry that fits among those
// reachable, and that entry decides where the call may go on. Once an entry is picked it is not
// reconsidered.
std::unique_ptr<Expr> fe_Typer::GroupedCall(int16_t inNumber, const std::string& inName,
                                            const std::vector<uint8_t>& inTable, fe_Line& ioLine, bool inStatement)
{
    const std::string refused = "a call of " + inName + ", whose parameters this compiler does not take";
    if (inTable.size() < 6)
        throw fe_Refusal{refused};
    const int16_t count = fe_I16(inTable.data());
    const int16_t result = fe_I16(inTable.data() + 2);
    // The table is six bytes and then eight for each entry, so three entries need 30 bytes. A
    // shorter one is refused here, before the loop below reads entries from it.
    if (count < 0 || inTable.size() < 6 + 8 * size_t(count))
        throw fe_Refusal{refused};
    struct Entry {
        int16_t fType;
        int fAlt, fNext, fLink;
        uint8_t fFlags;
    };
    // Entries count from 1, as the links between them do. Place 0 is a filler, which leaves 0 free
    // to mean the end of the call in state.
    std::vector<Entry> entries(size_t(count) + 1, Entry{0, -1, -1, -1, 0});
    for (int16_t i = 1; i <= count; ++i) {
        const uint8_t* e = inTable.data() + 6 + 8 * size_t(i - 1);
        entries[size_t(i)] = Entry{fe_I16(e), int8_t(e[2]), int8_t(e[3]), fe_I16(e + 4), e[6]};
    }
    // Links are tested with this before they are used as an index; 0, negative numbers and numbers
    // past the table all mean that there is no such entry.
    auto valid = [count](int inEntry) { return inEntry >= 1 && inEntry <= count; };
    // The two low bits give the entry's part in the call: 0 a plain parameter, 1 the start of a
    // group, 2 a later member of one, 3 a parameter that repeats. Bit 0x80 marks an optional
    // entry.
    auto role = [&entries](int inEntry) { return entries[size_t(inEntry)].fFlags & 0x03; };
    const bool booleanResult = result == 10, textResult = result == kTextType;
    const bool objectResult = fe_IsObjectType(result),
               anyResult = result == kAnyValueType || result == kDateType || result == kTimeType;
    if (result != 3 && result != 4 && !booleanResult && !textResult && !objectResult && !anyResult &&
        (!inStatement || result != 2))
        throw fe_Refusal{"a call of " + inName + ", whose result is not a number, a Boolean, a text or an object"};
    // The states the call may be in: entries, 0 for the end.
    std::set<int> state = {count > 0 ? 1 : 0};
    std::vector<std::unique_ptr<Expr>> args;
    bool more = ioLine.Peek()[0] == tk_OpenParen;
    if (more) {
        (void)ioLine.Next();
        if (ioLine.Peek()[0] == tk_CloseParen) {
            (void)ioLine.Next();
            more = false;
        }
    }
    while (more) {
        // The entries this parameter may take.
        // An entry and its alternatives (a group's start and the rest
        // of the group, which may come without it); past an optional
        // entry, the entries after it too.
        std::vector<int> candidates;
        std::vector<int> pending(state.begin(), state.end());
        // pending grows while it is walked, hence the index. If entry 1 is optional and leads to
        // 2, also optional, which leads to 3, a state of 1 yields all three. The limit here and
        // the hop count below keep links that run in a circle from looping forever.
        for (size_t p = 0; p < pending.size() && p <= size_t(4 * count); ++p) {
            const int at = pending[p];
            if (!valid(at))
                continue;
            candidates.push_back(at);
            for (int alternative = entries[size_t(at)].fAlt, hops = 0; valid(alternative) && hops <= count;
                 alternative = entries[size_t(alternative)].fAlt, ++hops)
                candidates.push_back(alternative);
            // Only a plain optional entry is stepped over here; what may follow a group or a
            // repeated parameter was put in state when that entry was picked.
            if (role(at) == 0 && (entries[size_t(at)].fFlags & 0x80) != 0 && valid(entries[size_t(at)].fNext))
                pending.push_back(entries[size_t(at)].fNext);
        }
        fe_Line probe = ioLine;
        const uint8_t* t = probe.Next();
        // A bare table, field, variable or operator is taken as such only when it is the whole
        // argument; otherwise it begins an expression and is read as a value below.
        const bool alone = probe.Peek()[0] == tk_Comma || probe.Peek()[0] == tk_CloseParen;
        int chosen = -1;
        std::unique_ptr<Expr> arg;
        if (PointedArgumentAhead(ioLine)) {
            // A dereferenced pointer goes to the first reference this
            // position takes, with the kinds of all of them: the runtime
            // hands what it points to as the interpreter does, which tries
            // each.
            uint32_t accepts = 0;
            for (const int c : candidates) {
                const int16_t type = entries[size_t(c)].fType;
                const uint32_t kinds = type == 23                 ? kPointedTable | kPointedField
                                       : type == 21 || type == 32 ? kPointedField
                                       : type == 37               ? kPointedVariable
                                       : type == 38               ? kPointedVariable | kPointedField
                                                                  : 0;
                // The earliest candidate that takes a reference is kept, yet the loop goes on to
                // gather the kinds of the others. If none takes one, chosen stays -1 and the
                // argument is read as a value.
                if (kinds != 0 && chosen < 0)
                    chosen = c;
                accepts |= kinds;
            }
            if (chosen >= 0)
                arg = PointedArgument(accepts, inName, ioLine);
        }
        // References are tried on every candidate before any value is. A lone variable therefore
        // goes to a later entry that takes variables, even when an earlier one would have taken
        // its value.
        for (const int c : candidates) {
            if (chosen >= 0)
                break;
            const int16_t type = entries[size_t(c)].fType;
            if (alone && t[0] == tk_Operation && fe_OperatorOf(type) == int(t[2])) {
                (void)ioLine.Next();
                arg = std::make_unique<Expr>();
                arg->fKind = Expr::Kind::kReference;
                arg->fValue = 3;
                arg->fMethod = t[2];
                chosen = c;
                break;
            }
            const bool field = t[0] == tk_Criterion && fe_I16(t + 2) != 0;
            // Type 23 takes a table or a field; 21, 32 and 38 need a field, so a bare table is
            // passed over for them.
            if (alone && t[0] == tk_Criterion && (type == 23 || ((type == 21 || type == 32 || type == 38) && field))) {
                arg = Criterion(ioLine.Next(), Expr::Kind::kReference);
                chosen = c;
                break;
            }
            if (alone && (t[0] == tk_Variable || t[0] == tk_Interprocess) && (type == 37 || type == 38)) {
                arg = Variable(ioLine.Next());
                arg->fKind = Expr::Kind::kReference;
                arg->fAnyValue = false;
                chosen = c;
                break;
            }
            if (alone && t[0] == tk_Local && (type == 37 || type == 38)) {
                arg = LocalHanded(ioLine.Next());
                chosen = c;
                break;
            }
        }
        if (chosen < 0) {
            // A value, for the first entry that takes values.
            for (const int c : candidates) {
                const int16_t type = entries[size_t(c)].fType;
                // Entries that take only references or operators are skipped, as a computed value
                // cannot stand for either.
                if (type != 3 && type != 4 && type != 6 && type != 10 && type != kTextType && type != kAnyValueType &&
                    type != kDateType && type != kTimeType && !fe_IsObjectType(type))
                    continue;
                // The tokens are consumed for the first entry that takes values, so there is no
                // second try: if the conversion fails, the whole call is refused even if a later
                // entry would have fitted.
                auto value = Expression(ioLine);
                if (type == kTimeType && (!value->fAnyValue || (value->fDate && !value->fTime)))
                    throw fe_Refusal{"a value that is not a time where " + inName + " takes a time"};
                if (type == kDateType)
                    DateParameterMet(*value);
                if (type == kDateType && !value->fAnyValue)
                    throw fe_Refusal{"a value that is not a date where " + inName + " takes a date"};
                if (type == kDateType || type == kTimeType)
                    arg = std::move(value);
                else if (type == 10)
                    arg = fe_Boolean(std::move(value));
                else if (type == kTextType)
                    arg = fe_Text(std::move(value));
                else if (fe_IsObjectType(type))
                    arg = fe_Object(std::move(value));
                else if (type == kAnyValueType)
                    arg = fe_IsBoolean(*value) || value->fType == Type::kText || value->fType == Type::kObject ||
                                  value->fType == Type::kPointer || value->fAnyValue
                              ? std::move(value)
                              : fe_Number(std::move(value));
                else
                    arg = fe_Number(std::move(value));
                chosen = c;
                break;
            }
        }
        // Also the way an extra argument ends: when state holds only 0 there are no candidates,
        // and nothing can be chosen.
        if (chosen < 0)
            throw fe_Refusal{refused};
        args.push_back(std::move(arg));
        // Where the call may go on.
        const Entry& e = entries[size_t(chosen)];
        // The old positions are dropped entirely, since the entry just picked settles which path
        // the call is on.
        state.clear();
        switch (role(chosen)) {
            case 0:
                state.insert(valid(e.fNext) ? e.fNext : 0);
                break;
            case 1:
                // The rest of the group may follow, the group again, or
                // nothing.
                state.insert(valid(e.fAlt) ? e.fAlt : 0);
                // Staying on the start entry allows the group to begin again at once, without its
                // remaining members.
                state.insert(chosen);
                state.insert(0);
                break;
            case 2:
                // Another of the group's operators or values, the group
                // again, or nothing.
                if (valid(e.fLink) && role(e.fLink) == 1) {
                    // fLink leads from a member back to the group's start, whose fAlt is the first
                    // of the members. A member without such a link can only be the last argument.
                    state.insert(e.fLink);
                    if (valid(entries[size_t(e.fLink)].fAlt))
                        state.insert(entries[size_t(e.fLink)].fAlt);
                }
                state.insert(0);
                break;
            default:
                // A parameter repeating itself.
                state.insert(chosen);
                // After a repeated parameter the next argument may be one more of it or belong to
                // the entry that follows; with no such entry the call may end.
                state.insert(valid(e.fNext) ? e.fNext : 0);
                break;
        }
        const uint8_t* sep = ioLine.Next();
        if (sep[0] == tk_CloseParen)
            break;
        if (sep[0] != tk_Comma)
            throw fe_Refusal{"the parameters of " + inName + " are not closed"};
    }
    // The call may end before an optional entry or a group.
    bool ends = state.count(0) != 0;
    // Also judges a call without any arguments, for which state is still the first entry: it
    // passes if that entry is optional or starts a group, and a table without entries begins at 0
    // and passes above.
    for (const int at : state)
        ends = ends || (valid(at) && ((entries[size_t(at)].fFlags & 0x80) != 0 || role(at) == 1));
    if (!ends)
        throw fe_Refusal{"a call of " + inName + " with " + std::to_string(args.size()) + " parameters"};
    auto command = Expr::Command(inNumber, std::move(args), booleanResult);
    if (textResult)
        command->fType = Type::kText;
    if (objectResult)
        command->fType = Type::kObject;
    command->fAnyValue = anyResult;
    command->fDate = result == kDateType || result == kTimeType;
    command->fTime = result == kTimeType;
    return command;
}

// Tells whether a method keeps a parameter, counted from 1, as a value of any kind. Asked both for
// the method being typed and for the methods it calls, so the two sides agree on how the value
// travels.
bool fe_Typer::HeldAnyParameter(uint32_t inMethod, int16_t inNumber) const
{
    const auto found = fDirectory.fHeldAnyParameters.find(inMethod);
    return found != fDirectory.fHeldAnyParameters.end() && found->second.count(inNumber) != 0;
}

// Parameters count from 1 and the list from 0, so $2 is read at place 1. A number below 1, an
// unlisted method or a short list all give false.
bool fe_Typer::TimeParameter(uint32_t inMethod, int16_t inNumber) const
{
    const auto found = fDirectory.fTimeParameters.find(inMethod);
    return inNumber > 0 && found != fDirectory.fTimeParameters.end() && size_t(inNumber) <= found->second.size() &&
           found->second[size_t(inNumber - 1)];
}

// A method may be listed with false, so finding it is not enough and the stored flag decides.
bool fe_Typer::TimeResult(uint32_t inMethod) const
{
    const auto found = fDirectory.fTimeResults.find(inMethod);
    return found != fDirectory.fTimeResults.end() && found->second;
}

// Tells whether a method may end without giving its number result, in which case a caller's
// undeclared local has to keep the result as it came, undefined included.
bool fe_Typer::UnsetResult(uint32_t inMethod) const
{
    const auto found = fDirectory.fUnsetResults.find(inMethod);
    return found != fDirectory.fUnsetResults.end() && found->second;
}

}   // namespace z8c::frontend
