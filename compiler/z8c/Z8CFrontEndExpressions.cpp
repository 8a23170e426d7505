// The front end's expressions: operands and operators of a line's tokens
// typed into expressions, members, dates, 64-bit integers and the values a
// held number gives.

#include <cstring>

#include "compiler/z8c/detail/Z8CFrontEndPrivate.h"

namespace z8c::frontend {

// Expects the line to stand at an opening bracket: that token is dropped without a test, so each
// caller peeks for tk_LeftBracket first. It ends just after the closing bracket, which lets a
// caller peek again for a second index.
std::unique_ptr<Expr> fe_Typer::ElementIndex(fe_Line& ioLine)
{
    (void)ioLine.Next();
    // Expression stops at the first token that is no operator and leaves it in the line. For {i+1}
    // that is the closing bracket, which the test below then takes.
    auto index = fe_Number(Expression(ioLine));
    if (ioLine.Next()[0] != tk_RightBracket)
        throw fe_Refusal{"an element index that is not closed"};
    return index;
}

// Types what follows a text in a statement such as t[[i]]:=x into one value, the text with a
// character put in: the text goes to fLeft, the position to fRight and the new character to
// fArgs[0]. The line must stand at the opening [[ token, which is dropped untested.
std::unique_ptr<Expr> fe_Typer::WithCharacter(std::unique_ptr<Expr> inText, fe_Line& ioLine)
{
    (void)ioLine.Next();
    auto with = std::make_unique<Expr>();
    with->fKind = Expr::Kind::kWithCharacter;
    with->fType = Type::kText;
    with->fLeft = fe_Text(std::move(inText));
    with->fRight = fe_Number(Expression(ioLine));
    if (ioLine.Next()[0] != tk_RightString)
        throw fe_Refusal{"a character reference that is not closed"};
    if (ioLine.Next()[0] != tk_Assign)
        throw fe_Refusal{"a statement this compiler does not type yet"};
    with->fArgs.push_back(fe_Text(Expression(ioLine)));
    return with;
}

// Keeps the integer as its eight raw bytes in fName, in the byte order of the machine the compiler
// runs on. The length is given to assign, so zero bytes inside the value are kept. fType says
// kReal although the value is no real: code that asks for the type has to look at fLong8 first.
std::unique_ptr<Expr> fe_Typer::Long8Constant(int64_t inValue)
{
    auto constant = std::make_unique<Expr>();
    constant->fKind = Expr::Kind::kDateConst;
    constant->fAnyValue = true;
    constant->fLong8 = true;
    constant->fType = Type::kReal;
    constant->fName.assign(reinterpret_cast<const char*>(&inValue), 8);
    return constant;
}

// A constant is named in one of two ways. A payload that begins with the bytes 5 and 2 carries two
// 16-bit numbers and is looked up by them; any other payload is looked up by its name. Either way
// a constant that is not found ends in a refusal, not in a default value.
std::unique_ptr<Expr> fe_Typer::NamedConstantValue(const uint8_t* inToken) const
{
    const uint8_t* payload = inToken + 2;
    const NamedConstant* constant = nullptr;
    if (payload[0] == 5 && payload[1] == 2) {
        // The first number fills the high half of the key and the second the low half, so 2 and 3
        // give 0x00020003. Both pass through uint16_t because a negative second number would
        // otherwise spread its sign over the high half: -1 has to give 0xFFFF in the low half
        // alone.
        const auto found = fDirectory.fNumberedConstants.find((uint32_t(uint16_t(fe_I16(payload + 2))) << 16) |
                                                              uint16_t(fe_I16(payload + 4)));
        if (found != fDirectory.fNumberedConstants.end())
            constant = &found->second;
    } else {
        const auto found = fDirectory.fNamedConstants.find(fe_Upper(payload));
        if (found != fDirectory.fNamedConstants.end())
            constant = &found->second;
    }
    if (constant == nullptr)
        throw fe_Refusal{"a constant the database does not declare"};
    switch (constant->fKind) {
        case NamedConstant::Kind::kReal:
            return Expr::RealConst(constant->fReal);
        case NamedConstant::Kind::kLong8:
            // The database's 64-bit integer, held as the interpreter
            // holds it.
            return Long8Constant(constant->fLong8);
        case NamedConstant::Kind::kText:
            return Expr::TextConst(constant->fText);
        case NamedConstant::Kind::kBoolean: {
            // A Boolean is a longint constant plus a flag. Without fBoolean the later tests would
            // take it for a number, and & between two of them would become bitwise.
            auto flag = Expr::Const(constant->fLongint);
            flag->fBoolean = true;
            return flag;
        }
        case NamedConstant::Kind::kLongint:
            break;
    }
    return Expr::Const(constant->fLongint);
}

// Reads one operand with all that is attached to it. Each turn wraps what was read so far, so
// o.a.b becomes member b of (member a of o), and p->{2}.a the member a of an element. The first
// token that attaches nothing is left in the line for the caller.
std::unique_ptr<Expr> fe_Typer::Operand(fe_Line& ioLine)
{
    auto operand = PlainOperand(ioLine);
    for (;;) {
        if (ioLine.Peek()[0] == tk_Member) {
            operand = MemberOf(std::move(operand), ioLine.Next());
        } else if (ioLine.Peek()[0] == tk_Pointer) {
            (void)ioLine.Next();
            operand = Dereference(std::move(operand));
            // p->{i}: an element of the array the pointer points to.
            if (ioLine.Peek()[0] == tk_LeftBracket) {
                // The first index goes to fRight because fLeft already holds the pointer; a second
                // one goes to fArgs[0]. For p->{2}{3}, fRight is 2 and fArgs[0] is 3.
                operand->fRight = ElementIndex(ioLine);
                // p->{i}{j}: of an array of two dimensions.
                if (ioLine.Peek()[0] == tk_LeftBracket)
                    operand->fArgs.push_back(ElementIndex(ioLine));
                if (ioLine.Peek()[0] == tk_LeftBracket)
                    throw fe_Refusal{"an element of an array of more than two dimensions"};
            }
        } else if (ioLine.Peek()[0] == tk_LeftString) {
            // t[[i]]: a character of the text, once (what follows it is
            // no operand of its own), of the operand alone: a call's
            // result too.
            const Expr::Kind base = operand->fKind;
            // The kind was copied out first because the operand is moved into the new node further
            // down. What a pointer points to (kDereference) and a field are not in this list, so
            // p->[[1]] is refused.
            if (base != Expr::Kind::kLocal && base != Expr::Kind::kParam && base != Expr::Kind::kTextConst &&
                base != Expr::Kind::kElement && base != Expr::Kind::kVariable && base != Expr::Kind::kCall &&
                base != Expr::Kind::kCommand && base != Expr::Kind::kMember && base != Expr::Kind::kAnyLocal)
                throw fe_Refusal{"a character of something other than a variable, a parameter, an element, a "
                                 "member, a call or a constant, which this compiler does not take"};
            (void)ioLine.Next();
            // The character is a text of known type, not a value of any kind, so an operator after
            // it takes the path for texts in Expression.
            auto character = std::make_unique<Expr>();
            character->fKind = Expr::Kind::kCharacter;
            character->fType = Type::kText;
            character->fLeft = fe_Text(std::move(operand));
            character->fRight = fe_Number(Expression(ioLine));
            if (ioLine.Next()[0] != tk_RightString)
                throw fe_Refusal{"a character reference that is not closed"};
            return character;
        } else {
            return operand;
        }
    }
}

// Settles what may stand as the name of a member: a text or a number passes, a value whose kind is
// known only at run time does not. The operator case has to come first, since such an operation
// carries fAnyValue too and would be refused by the next test.
std::unique_ptr<Expr> fe_Typer::MemberKey(std::unique_ptr<Expr> inKey)
{
    // An operator the runtime applies (on a variable, say) gives a
    // number here.
    if (inKey->fKind == Expr::Kind::kAnyOperation && inKey->fAnyValue && !inKey->fLong8)
        return fe_Number(std::move(inKey));
    if (inKey->fAnyValue)
        throw fe_Refusal{"a member named by a member, which this compiler does not type yet"};
    // A Boolean has a number's fType, so only its flag keeps it from passing as a number here.
    if (inKey->fType == Type::kObject || inKey->fBoolean)
        throw fe_Refusal{"a member named by something other than a text or a number"};
    return inKey;
}

// The name token holds its length at byte 2 and its characters from byte 3. The member's kind is
// known only when the code runs: fAnyValue says so, and kReal in fType is no promise that a number
// will come.
std::unique_ptr<Expr> fe_Typer::MemberOf(std::unique_ptr<Expr> inObject, const uint8_t* inName)
{
    auto member = std::make_unique<Expr>();
    member->fKind = Expr::Kind::kMember;
    member->fAnyValue = true;
    member->fType = Type::kReal;
    member->fLeft = fe_Object(std::move(inObject));
    member->fRight = Expr::TextConst(fe_Utf16(inName + 3, inName[2]));
    return member;
}

// Takes one token and chooses by its kind. Each case takes only the tokens that belong to it, so
// that Operand finds a following member, arrow or character reference still in the line.
std::unique_ptr<Expr> fe_Typer::PlainOperand(fe_Line& ioLine)
{
    const uint8_t* t = ioLine.Next();
    switch (t[0]) {
        case tk_Operation:
            // The minus takes the whole operand after it, so -o.a negates the member, but it does
            // not reach past an operator: -2+3 is (0-2)+3, which is 1.
            if (t[2] == op_Minus) {
                auto operand = Operand(ioLine);
                // A negation is written as 0 minus the value. A 64-bit integer needs its own
                // operation here to stay one; the plain subtraction below carries no fLong8.
                if (operand->fLong8)
                    return Long8Operation(Expr::Op::kSub, op_Minus, Expr::Const(0), std::move(operand));
                return Expr::Binary(Expr::Op::kSub, Expr::Const(0), std::move(operand));
            }
            throw fe_Refusal{"an operator where a value is expected"};
        case tk_Constant: {
            if (t[2] == kConstLongint) {
                int32_t value = 0;
                // The value is copied byte by byte because nothing assures that it is aligned
                // inside the token, and reading it through an int32_t pointer would need that.
                std::memcpy(&value, t + 4, 4);
                return Expr::Const(value);
            }
            if (t[2] == kConstReal)
                return Expr::RealConst(fe_Real10(t + 4));
            // The length is the single byte t[4], so a text constant has at most 255 of the units
            // it counts, and the text starts right after it.
            if (t[2] == kConstText)
                return Expr::TextConst(fe_Utf16(t + 5, t[4]));
            if (t[2] == kConstDate) {
                // A date, passed on as a value of its own kind.
                auto date = std::make_unique<Expr>();
                // Dates, times and 64-bit integers share the kind kDateConst and keep raw bytes in
                // fName: six for a date, four for a time, eight for a 64-bit integer. Only the
                // flags fDate, fTime and fLong8 tell them apart, so a new use of this kind must
                // test them.
                date->fKind = Expr::Kind::kDateConst;
                date->fAnyValue = true;
                date->fDate = true;
                date->fType = Type::kReal;
                date->fName.assign(reinterpret_cast<const char*>(t + 4), 6);
                return date;
            }
            if (t[2] == kConstTime) {
                // A time (seconds), passed on as a value of its own kind.
                auto time = std::make_unique<Expr>();
                time->fKind = Expr::Kind::kDateConst;
                time->fAnyValue = true;
                // A time sets fDate as well as fTime. A test of fDate alone therefore catches
                // both, which is how Expression sends both to DateOperation; only fTime separates
                // them there.
                time->fDate = true;
                time->fTime = true;
                time->fType = Type::kReal;
                time->fName.assign(reinterpret_cast<const char*>(t + 4), 4);
                return time;
            }
            if (t[2] == kConstLong8) {
                int64_t value = 0;
                std::memcpy(&value, t + 4, 8);
                return Long8Constant(value);
            }
            throw fe_Refusal{"a constant of a type this compiler does not type yet (only numbers)"};
        }
        case tk_NamedConstant:
            return NamedConstantValue(t);
        case tk_Local: {
            // Boxed locals come first because they are read by name like a variable and have no
            // slot among the typed locals: LocalIndex would refuse them.
            if (IsBoxed(t))
                return VariableElements(BoxedLocal(t), ioLine);
            // Array numbers start at 0 and -1 means that the name is no array, hence the tests
            // with < 0 and >= 0 rather than with zero.
            const int32_t array = ArrayIndex(t);
            if (ioLine.Peek()[0] == tk_LeftBracket) {
                if (array < 0)
                    throw fe_Refusal{"an element of a local that is not an array declared before"};
                auto element = std::make_unique<Expr>();
                element->fKind = Expr::Kind::kElement;
                // Unlike the elements of variables, a local array's elements have a type known
                // now, taken from the array's own entry. fValue is the number of the array and
                // fLeft the index.
                element->fType = fMethod.fArrays[size_t(array)];
                element->fBoolean = IsBooleanArray(array);
                element->fValue = array;
                element->fLeft = ElementIndex(ioLine);
                return element;
            }
            if (array >= 0)
                throw fe_Refusal{"a whole array where a value is expected"};
            // Reading a name for the first time creates the local. The kReal passed here is only a
            // wish: hints may give the local another type, which is why the lines below read the
            // type back from fMethod.fLocals.
            const int32_t index = LocalIndex(t, false, Type::kReal, true);
            if (fMethod.fLocals[size_t(index)] == Type::kAny) {
                auto any = fe_AnyLocal(index, fDateLocals.count(index) != 0, fTimeLocals.count(index) != 0);
                return any;
            }
            auto local = Expr::Local(index, fMethod.fLocals[size_t(index)]);
            // Boolean locals occupy kLong slots, so the flag has to be put back from
            // fBooleanLocals each time one is read, or the value would count as a number.
            local->fBoolean = fBooleanLocals.count(index) != 0;
            return local;
        }
        case tk_Parameter: {
            // The parameter's number is signed: 0 is $0, -1 is the indirect ${i}, and a positive
            // number is an ordinary parameter.
            const int16_t n = fe_I16(t + 2);
            if (n == 0 && fMethod.fResultLocal >= 0 && fMethod.fResult == Type::kAny) {
                // The date assigned to $0 so far, or the value of any
                // kind it holds.
                const auto held = fDirectory.fAnyResults.find(fMethod.fNumber);
                // A result of type kAny counts as a date unless the directory holds an entry that
                // is true for this method. A missing entry and a false one thus mean the same, and
                // only then is it asked whether the date is in fact a time.
                const bool date = held == fDirectory.fAnyResults.end() || !held->second;
                auto any = fe_AnyLocal(fMethod.fResultLocal, date, date && TimeResult(fMethod.fNumber));
                return any;
            }
            // Reached for a $0 of any type but kAny, which the case before has taken. Without a
            // local that keeps the result, $0 falls through to the refusal further down.
            if (n == 0 && fMethod.fResultLocal >= 0) {
                // What was assigned to $0 so far (nothing: 0, or the
                // empty text).
                auto kept = Expr::Local(fMethod.fResultLocal, fMethod.fLocals[size_t(fMethod.fResultLocal)]);
                kept->fBoolean = fMethod.fBooleanResult;
                return kept;
            }
            if (n == -1)
                throw fe_Refusal{"a parameter read by an expression (${i}) where compiled code does not read one "
                                 "(only in a statement, a condition or a For's bounds)"};
            if (n <= 0)
                throw fe_Refusal{"$0 read as a value"};
            return ParameterOf(n);
        }
        case tk_OpenParen: {
            // Operators have no precedence here, so parentheses alone change the order: 2+3*4
            // gives 20 and 2+(3*4) gives 14. No node is kept for them; the inner expression is
            // returned itself.
            auto inner = Expression(ioLine);
            if (ioLine.Next()[0] != tk_CloseParen)
                throw fe_Refusal{"a parenthesis that is not closed"};
            return inner;
        }
        case tk_Method:
            return CallOf(t, ioLine);
        case tk_Command:
            return CommandOf(t, ioLine, false);
        case tk_Pointer: {
            // A pointer to a process or interprocess variable.
            const uint8_t* target = ioLine.Next();
            if (target[0] == tk_Criterion) {
                // A pointer to a field (or a table), made as the
                // interpreter makes one.
                if (ioLine.Peek()[0] == tk_LeftBracket || ioLine.Peek()[0] == tk_Member)
                    throw fe_Refusal{"a pointer to an element or a member, which this compiler does not make yet"};
                auto pointer = std::make_unique<Expr>();
                pointer->fKind = Expr::Kind::kPointerTo;
                pointer->fType = Type::kPointer;
                // The field is kept whole as the pointer's target. The number in the token is not
                // tested for zero here, unlike where a field is read as a value, so a table
                // passes.
                pointer->fLeft = Criterion(target, Expr::Kind::kField);
                return pointer;
            }
            // A pointer to a member (->o.a, which reaches the compiler
            // as the member read of o) is the language's error -10717,
            // the parser's and the interpreter's at the same line.
            if ((target[0] == tk_Command && fe_I16(target + 2) == kMemberGetCommand) || ioLine.Peek()[0] == tk_Member)
                throw fe_Refusal{"a pointer to a member of an object, which the language does not make (error "
                                 "-10717)"};
            if (target[0] != tk_Variable && target[0] != tk_Interprocess && target[0] != tk_Local)
                throw fe_Refusal{"a pointer to something other than a variable or a field, which this compiler "
                                 "does not make yet"};
            // The variable's node is reused as the pointer: fValue and fName go on saying which
            // variable is meant, while the lines below change what the node gives. A local is
            // taken only if BoxedLocal accepts it.
            auto pointer = target[0] == tk_Local ? BoxedLocal(target) : Variable(target);
            pointer->fKind = Expr::Kind::kPointerTo;
            // The variable's own kind is open until the code runs, but the pointer to it is a
            // pointer for certain, so fAnyValue has to be cleared along with setting the type.
            pointer->fAnyValue = false;
            pointer->fType = Type::kPointer;
            // ->v{i}: a pointer to an element of the array.
            if (ioLine.Peek()[0] == tk_LeftBracket) {
                // The indexes go to fRight and then fArgs[0], as after a dereference.
                // VariableElements puts the same two in fLeft and fRight, so the places cannot be
                // exchanged between the two kinds of node.
                pointer->fRight = ElementIndex(ioLine);
                // ->a{i}{j}: to an element of an array of two dimensions.
                if (ioLine.Peek()[0] == tk_LeftBracket)
                    pointer->fArgs.push_back(ElementIndex(ioLine));
                if (ioLine.Peek()[0] == tk_LeftBracket)
                    throw fe_Refusal{"a pointer to an element of an array of more than two dimensions"};
            }
            return pointer;
        }
        // A field number of 0 in the token means the table itself, which has no value to read.
        case tk_Criterion:
            // A field of the current record, of the kind it holds.
            if (fe_I16(t + 2) == 0)
                throw fe_Refusal{"a table where a value is expected"};
            if (ioLine.Peek()[0] == tk_LeftBracket)
                throw fe_Refusal{"an element of a field, which this compiler does not type yet"};
            return Criterion(t, Expr::Kind::kField);
        case tk_Variable:
        case tk_Interprocess: {
            // The interpreted code's own variable, of the kind it holds
            // when the code runs; an element of its array.
            if (ioLine.Peek()[0] == tk_OpenParen)
                throw fe_Refusal{"a call of " + fe_Upper(t + 2) + ", which is neither a command nor a project method"};
            // VariableElements gives the node back unchanged when no bracket follows, so this
            // serves plain variables and array elements alike.
            return VariableElements(Variable(t), ioLine);
        }
        case tk_PluginCommand: {
            // A statement, a condition or a For's bounds hand a plug-in's
            // call to the interpreter.
            const std::string name(reinterpret_cast<const char*>(t + 3), t[2]);
            throw fe_Refusal{"a call of the plug-in command " + name +
                             " where compiled code does not run one (only in a statement, a condition or a For's "
                             "bounds)"};
        }
        // Reached by any token that cannot begin an operand, a closing bracket with nothing before
        // it among them.
        default:
            throw fe_Refusal{"an expression this compiler does not type yet"};
    }
}

// Follows a pointer one step. The result's kind depends on what the pointer points to when the
// code runs, so it is a value of any kind; Operand adds the indexes afterwards if brackets follow.
std::unique_ptr<Expr> fe_Typer::Dereference(std::unique_ptr<Expr> inPointer)
{
    // An untyped parameter stands as kReal, so one that is followed may still turn out to be a
    // pointer. The refusal therefore carries the parameter's number and not only a message.
    if (inPointer->fKind == Expr::Kind::kParam && inPointer->fType == Type::kReal && !inPointer->fBoolean)
        throw fe_Refusal{
            "a number parameter followed as a pointer", int16_t(inPointer->fValue), false, -1, Type::kReal, true};
    // What a variable holds (an element of a pointer array among them) is
    // followed as the pointer it holds: another kind is the runtime's
    // error of a read of another kind.
    if (inPointer->fKind == Expr::Kind::kVariable && inPointer->fAnyValue && inPointer->fMethod != kVariableCount)
        inPointer = fe_Taken(std::move(inPointer), Type::kPointer);
    // Both the type and the kind must fit. A pointer that comes straight from a call or from a
    // member is refused here, whatever its type.
    if (inPointer->fType != Type::kPointer ||
        (inPointer->fKind != Expr::Kind::kLocal && inPointer->fKind != Expr::Kind::kParam &&
         inPointer->fKind != Expr::Kind::kVariable))
        throw fe_Refusal{"-> after something other than a local or parameter that holds a pointer"};
    auto target = std::make_unique<Expr>();
    target->fKind = Expr::Kind::kDereference;
    target->fAnyValue = true;
    target->fType = Type::kReal;
    target->fLeft = std::move(inPointer);
    return target;
}

std::unique_ptr<Expr> fe_Typer::Criterion(const uint8_t* inToken, Expr::Kind inKind)
{
    // The count of path steps at byte 6 decides how many bytes are copied below: 8 plus 2 for each
    // step. It is held between 0 and 5, so 2 gives 12 bytes, 9 gives 18 and -1 gives 8.
    int16_t path = fe_I16(inToken + 6);
    path = path < 0 ? 0 : path > 5 ? 5 : path;
    auto field = std::make_unique<Expr>();
    field->fKind = inKind;
    // Only a field read as such gives a value. With another kind the same bytes merely name the
    // field, and the node must not pass for something that can be computed with.
    field->fAnyValue = inKind == Expr::Kind::kField;
    field->fType = Type::kReal;
    field->fName.assign(reinterpret_cast<const char*>(inToken), 8 + 2 * size_t(path));
    return field;
}

// Types an operator of which at least one side is a 64-bit integer. Comparisons give a Boolean, a
// division a number, and the other operators stay 64-bit, so that a chain such as a+1+2 keeps its
// width to the end.
std::unique_ptr<Expr> fe_Typer::Long8Operation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                               std::unique_ptr<Expr> inRight)
{
    if (inOp == Expr::Op::kAnd || inOp == Expr::Op::kOr)
        throw fe_Refusal{"a 64-bit integer with & or |"};
    auto number = [](std::unique_ptr<Expr> inSide) {
        // Only the side that is not yet 64-bit goes through fe_Number. The mark for undefined
        // values is set afterwards because the conversion may return another node than the one it
        // was given.
        if (!inSide->fLong8)
            inSide = fe_Number(std::move(inSide));
        fe_Undefined(*inSide, kUndefinedOperand);
        return inSide;
    };
    auto operation = std::make_unique<Expr>();
    operation->fKind = Expr::Kind::kAnyOperation;
    operation->fOp = inOp;
    operation->fValue = inCode;
    operation->fAnyValue = true;
    operation->fType = Type::kReal;
    operation->fLeft = number(std::move(inLeft));
    operation->fRight = number(std::move(inRight));
    // This and the same test elsewhere rely on the order of Expr::Op: the comparisons start at
    // kLess. An arithmetic operator added after kLess would be typed as a Boolean.
    if (inOp >= Expr::Op::kLess)
        return fe_Boolean(std::move(operation));
    if (inOp == Expr::Op::kDiv)
        return fe_Number(std::move(operation));
    operation->fLong8 = true;
    return operation;
}

std::unique_ptr<Expr> fe_Typer::NumberOperation(uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                                std::unique_ptr<Expr> inRight)
{
    // Has to be worked out before the next two lines, which move both sides away and leave null
    // pointers behind.
    const bool long8 = (inLeft->fLong8 || inRight->fLong8) && !inLeft->fDate && !inRight->fDate;
    auto left = inLeft->fLong8 ? std::move(inLeft) : fe_Number(std::move(inLeft));
    auto right = inRight->fLong8 ? std::move(inRight) : fe_Number(std::move(inRight));
    fe_Undefined(*left, kUndefinedOperand);
    fe_Undefined(*right, kUndefinedOperand);
    auto operation = std::make_unique<Expr>();
    operation->fKind = Expr::Kind::kAnyOperation;
    // fOp is kMul for every operator handled here and says nothing about which one it is; the
    // token's code in fValue does. kMul also stays below kLess, so the node is not mistaken for a
    // comparison.
    operation->fOp = Expr::Op::kMul;
    operation->fValue = inCode;
    operation->fAnyValue = true;
    operation->fType = Type::kReal;
    operation->fLeft = std::move(left);
    operation->fRight = std::move(right);
    // The order of these results matters. A bit test is a Boolean and a power a number even when a
    // side is 64-bit, so both are settled before the 64-bit case; what remains is a longint.
    if (inCode == op_BitTest)
        return fe_Boolean(std::move(operation));
    if (inCode == op_Power)
        return fe_Number(std::move(operation));
    if (long8) {
        operation->fLong8 = true;
        return operation;
    }
    return fe_Taken(std::move(operation), Type::kLong);
}

// Tells whether the value's kind is left open until the code runs, in which case Expression must
// not convert it. Dates and 64-bit integers also carry fAnyValue, but their kind is known, so they
// are ruled out first.
bool fe_Typer::HeldAsIs(const Expr& inExpr) const
{
    if (!inExpr.fAnyValue || inExpr.fDate || inExpr.fLong8)
        return false;
    // The local that keeps $0 counts only when the method's result is itself of any kind. An
    // operation counts when its fMethod is 1, the mark HeldOperation leaves.
    return (inExpr.fKind == Expr::Kind::kAnyLocal &&
            (inExpr.fValue != fMethod.fResultLocal || fMethod.fResult == Type::kAny)) ||
           inExpr.fKind == Expr::Kind::kCall || inExpr.fKind == Expr::Kind::kDereference ||
           inExpr.fKind == Expr::Kind::kMember || inExpr.fKind == Expr::Kind::kField ||
           (inExpr.fKind == Expr::Kind::kVariable && inExpr.fMethod != kVariableCount) ||
           (inExpr.fKind == Expr::Kind::kAnyOperation && inExpr.fMethod == 1);
}

// Narrower than HeldAsIs: an operation on held values is judged by its sides. If both sides can
// only give numbers so does the operation, as with a local listed in fMixedLocals plus a constant.
bool fe_Typer::MayGiveOtherThanNumber(const Expr& inExpr) const
{
    if (inExpr.fKind == Expr::Kind::kAnyOperation && inExpr.fMethod == 1)
        return (inExpr.fLeft && MayGiveOtherThanNumber(*inExpr.fLeft)) ||
               (inExpr.fRight && MayGiveOtherThanNumber(*inExpr.fRight));
    // A local listed in fMixedLocals counts as a number although its slot is of any kind. A slot
    // without a name gives the empty string, is not found in that set, and so may give something
    // else.
    if (inExpr.fKind == Expr::Kind::kAnyLocal && inExpr.fAnyValue && !inExpr.fDate)
        return fMixedLocals.count(LocalName(inExpr.fValue)) == 0;
    return HeldAsIs(inExpr);
}

// Types an operator whose sides are passed on unconverted, so that the runtime sees what they
// really hold. Turning them into numbers here would lose the case of a variable that holds a text.
std::unique_ptr<Expr> fe_Typer::HeldOperation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                              std::unique_ptr<Expr> inRight)
{
    for (auto* side : {&inLeft, &inRight}) {
        Expr& e = **side;
        if (e.fType == Type::kObject || e.fType == Type::kPointer)
            throw fe_Refusal{"an object or a pointer with an operator, which this compiler does not type yet"};
        fe_Undefined(e, kUndefinedOperand);
    }
    auto operation = std::make_unique<Expr>();
    operation->fKind = Expr::Kind::kAnyOperation;
    operation->fOp = inOp;
    operation->fValue = inCode;
    // This mark makes HeldAsIs true for the result, so the next operator is held too: in v+1+2 the
    // sum v+1 goes on as a value of open kind when 2 is added.
    operation->fMethod = 1;
    operation->fAnyValue = true;
    operation->fType = Type::kReal;
    operation->fLeft = std::move(inLeft);
    operation->fRight = std::move(inRight);
    if (inOp >= Expr::Op::kLess)
        return fe_Boolean(std::move(operation));
    return operation;
}

// Builds the tree strictly from left to right: each operator takes all that was read before it as
// its left side, so 10-4-3 is (10-4)-3 and gives 3. It ends at the first token that is no operator
// and leaves it unread, which is how the callers can check for their closing token.
std::unique_ptr<Expr> fe_Typer::Expression(fe_Line& ioLine)
{
    auto left = Operand(ioLine);
    for (;;) {
        // t is used again after the right operand has been read, so it must point to the token in
        // the line itself and not to a place that Next overwrites.
        const uint8_t* t = ioLine.Peek();
        if (t[0] != tk_Operation)
            return left;
        (void)ioLine.Next();
        Expr::Op op = Expr::Op::kAdd;
        // The range test needs the codes from op_ShiftRight to op_BitTest to stay together, with
        // no other operator's code between them.
        if (t[2] == op_Power || t[2] == op_Xor || (t[2] >= op_ShiftRight && t[2] <= op_BitTest)) {
            // A number raised to a number (a real), and the bitwise
            // operators on numbers (longints; a bit tested, a Boolean):
            // the runtime applies them as the interpreter does.
            left = NumberOperation(t[2], std::move(left), Operand(ioLine));
            continue;
        }
        switch (t[2]) {
            case op_Plus:
                op = Expr::Op::kAdd;
                break;
            case op_Minus:
                op = Expr::Op::kSub;
                break;
            case op_Times:
                op = Expr::Op::kMul;
                break;
            case op_Less:
                op = Expr::Op::kLess;
                break;
            case op_Greater:
                op = Expr::Op::kGreater;
                break;
            case op_Equal:
                op = Expr::Op::kEqual;
                break;
            case op_NotEqual:
                op = Expr::Op::kNotEqual;
                break;
            case op_LessEqual:
                op = Expr::Op::kLessEqual;
                break;
            case op_GreaterEqual:
                op = Expr::Op::kGreaterEqual;
                break;
            case op_Divide:
                op = Expr::Op::kDiv;
                break;
            case op_Modulo:
                op = Expr::Op::kMod;
                break;
            case op_IntDivide:
                op = Expr::Op::kIntDiv;
                break;
            case op_And:
                op = Expr::Op::kAnd;
                break;
            case op_Or:
                op = Expr::Op::kOr;
                break;
            default:
                throw fe_Refusal{"an operator this compiler does not type yet"};
        }
        auto right = Operand(ioLine);
        // Comes before the test for held values, so a member beside a 64-bit integer is made a
        // number and not left open. With a date or a time on either side the case is left to
        // DateOperation.
        if ((left->fLong8 || right->fLong8) && !left->fDate && !right->fDate) {
            left = Long8Operation(op, t[2], std::move(left), std::move(right));
            continue;
        }
        // A value a method's result holds of whatever kind (read back
        // as $0, or given by a call), what a pointer points to, a
        // variable, a field or a member, with a comparison, or another
        // operator beside no text: the runtime applies the
        // operator to what the sides hold, as the interpreter does (a
        // text joined, a text repeated); its result is of whatever
        // kind it gives.
        if (op != Expr::Op::kAnd && op != Expr::Op::kOr && !left->fDate && !right->fDate &&
            (op >= Expr::Op::kLess || (left->fType != Type::kText && right->fType != Type::kText)) &&
            (HeldAsIs(*left) || HeldAsIs(*right))) {
            // So v="a" is held, being a comparison, while v+"a" is not: there the text settles the
            // matter and v is read as a text further down.
            left = HeldOperation(op, t[2], std::move(left), std::move(right));
            continue;
        }
        // & and | of two numbers are bitwise.
        auto number = [](const Expr& inExpr) {
            return !inExpr.fAnyValue && !inExpr.fDate && !fe_IsBoolean(inExpr) &&
                   (inExpr.fType == Type::kReal || inExpr.fType == Type::kLong);
        };
        // Both sides must be numbers for certain. 6 & 3 is bitwise and gives 2, whereas (a<b) &
        // (c<d) has Booleans, which share a type with longints, and goes on to the logical branch
        // below.
        if ((op == Expr::Op::kAnd || op == Expr::Op::kOr) && number(*left) && number(*right)) {
            left = NumberOperation(t[2], std::move(left), std::move(right));
            continue;
        }
        const bool comparison = op >= Expr::Op::kLess;
        // Has to precede the handling of texts and numbers, where a date, whose fType is kReal,
        // would be converted like any number.
        if (left->fDate || right->fDate) {
            left = DateOperation(op, t[2], std::move(left), std::move(right));
            continue;
        }
        // A member beside a text is read as a text; a parameter there
        // may take texts.
        auto mayBeText = [this](const Expr& inExpr) {
            return inExpr.fAnyValue ||
                   (inExpr.fKind == Expr::Kind::kParam && inExpr.fType == Type::kReal && !inExpr.fBoolean) ||
                   (inExpr.fKind == Expr::Kind::kLocal && fLooseLocals.count(inExpr.fValue) != 0);
        };
        // An untyped $1 beside "a" becomes a text this way and the two are joined. A constant 5
        // cannot turn out to be a text, so it is left alone and the pair ends up in the branch for
        // numbers.
        if (left->fType == Type::kText && mayBeText(*right))
            right = fe_Text(std::move(right));
        if (right->fType == Type::kText && mayBeText(*left))
            left = fe_Text(std::move(left));
        if (left->fType == Type::kObject || right->fType == Type::kObject)
            throw fe_Refusal{"an object with an operator, which this compiler does not type yet"};
        if (left->fType == Type::kPointer || right->fType == Type::kPointer)
            throw fe_Refusal{"a pointer with an operator, which this compiler does not type yet"};
        if ((op == Expr::Op::kAdd || comparison) && left->fType == Type::kText && right->fType == Type::kText) {
            // Joined, or compared as the language compares texts.
            fe_Undefined(*left, kUndefinedOperand);
            fe_Undefined(*right, kUndefinedOperand);
            left = Expr::Binary(op, std::move(left), std::move(right));
            continue;
        }
        // Two Booleans may be compared by = and # as they are. Every other pair, and Booleans with
        // an operator such as < or +, goes through fe_Number.
        const bool booleans = fe_IsBoolean(*left) && fe_IsBoolean(*right);
        if (op == Expr::Op::kAnd || op == Expr::Op::kOr) {
            left = fe_Boolean(std::move(left));
            right = fe_Boolean(std::move(right));
        } else if (!(booleans && (op == Expr::Op::kEqual || op == Expr::Op::kNotEqual)) || !comparison) {
            left = fe_Number(std::move(left));
            right = fe_Number(std::move(right));
        }
        // The marks follow the conversions, which may have replaced the nodes, and precede the
        // test for a product, which looks for the mark set here. Only the left side of a product
        // can be changed to kUndefinedFactor.
        fe_Undefined(*left, kUndefinedOperand);
        fe_Undefined(*right, kUndefinedOperand);
        // An undefined value times a number is that number, as the
        // interpreter multiplies.
        if (op == Expr::Op::kMul && (left->fKind == Expr::Kind::kParam || left->fKind == Expr::Kind::kCall) &&
            left->fUndefined == kUndefinedOperand && !left->fBoolean)
            left->fUndefined = kUndefinedFactor;
        // The finished operation becomes the left side of the next turn.
        left = Expr::Binary(op, std::move(left), std::move(right));
    }
}

// Dates and times have their own results: a date minus a date is a number, a date with a number a
// date, two times give a time, a time with a number a number, and every comparison a Boolean.
std::unique_ptr<Expr> fe_Typer::DateOperation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                              std::unique_ptr<Expr> inRight)
{
    const bool comparison = inOp >= Expr::Op::kLess;
    if (!comparison && inOp != Expr::Op::kAdd && inOp != Expr::Op::kSub)
        throw fe_Refusal{"a date or a time with an operator other than +, - and the comparisons"};
    // The flags for time are compared only when both sides have fDate, because a plain number has
    // no fTime and would otherwise look like a mismatch beside a time.
    if ((inLeft->fDate && inRight->fDate && inLeft->fTime != inRight->fTime))
        throw fe_Refusal{"a date with a time"};
    // Times: two of them added or subtracted give a time, a time and a
    // number a number (seconds), as the interpreter's operators give.
    const bool times = inLeft->fTime || inRight->fTime;
    // A side of open kind passes, since what it holds is known only at run time. A side whose kind
    // is known has to be a date, a time or a plain number, and a Boolean is caught by its flag
    // because its type may be a number's.
    for (const auto* side : {&inLeft, &inRight}) {
        const Expr& e = **side;
        if (!e.fDate && !e.fAnyValue && (e.fBoolean || (e.fType != Type::kReal && e.fType != Type::kLong)))
            throw fe_Refusal{inLeft->fTime || inRight->fTime
                                 ? "a time with a value that is neither a time nor a number"
                                 : "a date with a value that is neither a date nor a number"};
    }
    // Like the flag for times, this is taken while both sides are still here; the operation below
    // moves them away.
    const bool dates = inLeft->fDate && inRight->fDate;
    if (inOp == Expr::Op::kAdd && dates && !times)
        throw fe_Refusal{"two dates added"};
    auto operation = std::make_unique<Expr>();
    operation->fKind = Expr::Kind::kAnyOperation;
    operation->fOp = inOp;
    operation->fValue = inCode;
    operation->fAnyValue = true;
    operation->fType = Type::kReal;
    operation->fLeft = std::move(inLeft);
    operation->fRight = std::move(inRight);
    if (comparison)
        return fe_Boolean(std::move(operation));
    if (times && dates) {
        operation->fDate = true;
        operation->fTime = true;
        return operation;
    }
    if (dates || times)
        return fe_Number(std::move(operation));
    // Left over is one date with a side that is neither a date nor a time, so the result is a date
    // and a further +1 comes back to this method.
    operation->fDate = true;
    return operation;
}

// A value of any kind is passed on as it is, to be judged at run time; only one whose kind is
// known is checked as an object now.
std::unique_ptr<Expr> fe_Typer::Container(std::unique_ptr<Expr> inExpr)
{
    return inExpr->fAnyValue ? std::move(inExpr) : fe_Object(std::move(inExpr));
}

}   // namespace z8c::frontend
