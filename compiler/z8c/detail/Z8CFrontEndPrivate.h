// The front end's own declarations, shared by its themed sources
// (Z8CFrontEnd*.cpp): the token kinds and command numbers of the packed
// form it reads, the helpers that shape typed expressions, and the
// typer class that turns a method's lines into a typed method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compiler/sdk/Z8CCodeBlock.h"
#include "compiler/z8c/Z8CFrontEnd.h"

namespace z8c::frontend {

// Token kinds and operator codes of the packed form.
enum : uint8_t {
    tk_Operation = 0,
    tk_Command = 1,
    tk_Constant = 2,
    tk_Criterion = 3,
    tk_OpenParen = 4,
    tk_CloseParen = 5,
    tk_Comma = 6,
    tk_Assign = 7,
    tk_End = 8,
    tk_Variable = 9,
    tk_Method = 11,
    tk_PluginCommand = 22,
    tk_Parameter = 13,
    tk_While = 14,
    tk_EndWhile = 15,
    tk_If = 16,
    tk_Else = 17,
    tk_EndIf = 18,
    tk_Case = 19,
    tk_Colon = 20,
    tk_EndCase = 21,
    tk_Comment = 23,
    tk_LeftBracket = 24,
    tk_RightBracket = 25,
    tk_Local = 26,
    tk_ErrorText = 27,
    tk_Pointer = 28,
    tk_For = 29,
    tk_Member = 41,
    tk_EndFor = 30,
    tk_Repeat = 31,
    tk_Until = 32,
    tk_LeftString = 33,
    tk_RightString = 34,
    tk_Interprocess = 35,
    tk_NamedConstant = 36,
    tk_ForEach = 46,
    tk_EndForEach = 47,
};
enum : uint8_t {
    op_Plus = 0,
    op_Minus = 1,
    op_Divide = 2,
    op_Times = 3,
    op_Less = 4,
    op_Greater = 5,
    op_Equal = 6,
    op_NotEqual = 7,
    op_And = 8,
    op_Or = 9,
    op_Power = 10,
    op_LessEqual = 11,
    op_GreaterEqual = 12,
    op_IntDivide = 16,
    op_Modulo = 17,
    op_Xor = 18,
    op_ShiftRight = 20,
    op_ShiftLeft = 21,
    op_BitSet = 22,
    op_BitClear = 23,
    op_BitTest = 24,
};
constexpr uint8_t kConstLongint = 9;
constexpr uint8_t kConstReal = 1;
constexpr uint8_t kConstText = 0;
constexpr uint8_t kConstDate = 4;
constexpr uint8_t kConstTime = 11;
constexpr uint8_t kConstLong8 = 25;
// The value kind of a time.
constexpr int16_t kTimeValueKind = 11;
constexpr int16_t kDateValueKind = 4;
// Commands compiled code runs through the runtime's text routines.
constexpr int16_t kLengthOfTextCommand = 16;
constexpr int16_t kCodeOfCharacterCommand = 91;
constexpr size_t kPackedHeader = 10;
constexpr size_t kLineHeader = 18;

int16_t fe_I16(const uint8_t* p);

// A local of any kind (a date, a time) read as it is, its slot's value
// taken as a real.
std::unique_ptr<z8c::Expr> fe_AnyLocal(int32_t inSlot, bool inDate, bool inTime);

// The size of the packed token at p within inAvailable bytes; 0 when it
// does not fit or is not of a stored form.
size_t fe_TokenSize(const uint8_t* p, size_t inAvailable);

// A real constant: 10 bytes in the x87 layout (the 64-bit significand,
// then the sign and the 15-bit exponent), little-endian.
double fe_Real10(const uint8_t* p);

std::string fe_Upper(const uint8_t* inName);

struct fe_Refusal {
    std::string fText;
    // A parameter (typed a number by default) met where a text is
    // expected: the method may take a text there.
    int16_t fTextParameter = 0;
    // The same where an object is expected.
    bool fObjectParameter = false;
    // A local typed a number only by default (not declared, not assigned
    // a number) met where a value of fLocalType is expected: the method
    // may type it so.
    int32_t fLocal = -1;
    Type fLocalType = Type::kReal;
    // A parameter (typed a number by default) followed as a pointer.
    bool fPointerParameter = false;
    // One used as a date.
    bool fDateParameter = false;
    // The text parameter is wanted by a character assignment to it.
    bool fCharacterParameter = false;
    // A date handed to number parameter fCalleeParameter of method
    // fCallee, which may then hold values of any kind there.
    uint32_t fCallee = 0;
    int16_t fCalleeParameter = 0;
};

// The queries and the sort by formula, run by the interpreter.
constexpr int16_t kQueryByFormulaCommand = 48;
constexpr int16_t kQuerySelectionByFormulaCommand = 207;
constexpr int16_t kOrderSelectionByFormulaCommand = 300;

// Whether a statement is run by the interpreter as a whole: a query or sort
// by formula (its formula evaluated record by record), or a statement that
// calls a plug-in command, which the interpreter converts its parameters
// for. A line that opens or closes a block is not.
bool fe_InterpretedStatement(const std::vector<uint8_t>& inTokens);
// A condition the interpreter computes: that of an If, a While, an Until or
// a case whose line calls a plug-in command or reads a parameter by an
// expression (${i}).
bool fe_InterpretedCondition(const std::vector<uint8_t>& inTokens);
// A For line whose bounds call a plug-in command or read a parameter by an
// expression: those bounds are the interpreter's to compute.
bool fe_InterpretedBounds(const std::vector<uint8_t>& inTokens);
// The statement of a For each's line that makes its iterator
// (iterator:=make(collection;begin;end)), or of a Use's line that takes the
// shared value (lock:=use(value)): its arguments may be the interpreter's
// to compute, the iterator and the lock stay the code's.
bool fe_IteratorHeader(const std::vector<uint8_t>& inTokens);

// "Parameter count", compiled inline.
constexpr int16_t kParameterCountCommand = 259;
// "Array length", read inline from the array's cell.
constexpr int16_t kArrayLengthCommand = 274;
// "Object new", whose names and values come in pairs.
constexpr int16_t kObjectNewCommand = 1471;
// The member read and set that the method files' tokens hold for $o.a.
constexpr int16_t kMemberGetCommand = 1496;
// Declare string array(length;array;size): the length first.
constexpr int16_t kStringArrayCommand = 218;
constexpr int16_t kMemberSetCommand = 1497;
// The iterator of a For each and its next-element step, as the method
// files keep the loop: iterator:=make(collection), then While (next
// element(iterator;$item)).
constexpr int16_t kMakeIteratorCommand = 1510;
constexpr int16_t kNextElementCommand = 1511;
// The use of a shared value that a Use line keeps: lock:=use(value).
constexpr int16_t kUseCommand = 1529;
// "New json array", whose values are its elements.
constexpr int16_t kNewCollectionCommand = 1472;
// The member function calls the method files' tokens hold for $o.f(...):
// with its result, and as a statement.
constexpr int16_t kMemberCallCommand = 1498;
constexpr int16_t kMemberCallStatementCommand = 1500;
// The member set the method files' tokens hold for $o.a:="text".
constexpr int16_t kMemberSetTextCommand = 1591;
// The interpreter's error for a character of something that is not a text.
constexpr int16_t kNotATextError = 8;

// The element type of an array declaration command; false when it is not
// one this compiler types (one dimension of reals, longints, texts or
// Booleans).
bool fe_ArrayDeclaration(int16_t inCommand, Type& outType, bool& outBoolean);

// The declaration commands the compiler types by (0: not one).
constexpr uint8_t kDeclaredLongint = 1, kDeclaredReal = 2, kDeclaredBoolean = 3, kDeclaredText = 4, kDeclaredObject = 5,
                  kDeclaredPointer = 6, kDeclaredDate = 7, kDeclaredTime = 8;
uint8_t fe_DeclaredType(int16_t inCommand);

// A command's parameter table in the compiler's form: an int16 entry
// count, the int16 result type (2 none, 3 a real, 4 a longint) and an int16
// length, then 8 bytes an entry from entry 1: the int16 type, the int8
// alternative and next entries (-1 none), an int16 repetition link and the
// flags (0x03 the repetition role, 0x40 a separator follows, 0x80
// optional).
constexpr int16_t kAnyValueType = 36;
constexpr int16_t kTextType = 14;
// An object ("o") and a collection ("j"), both references.
constexpr int16_t kObjectType = 56;
constexpr int16_t kCollectionType = 57;
bool fe_IsObjectType(int16_t inType);
// A date ("D"): passed and given as a value of any kind, since the code
// holds no dates of its own.
constexpr int16_t kDateType = 15;
// A time ("T"), likewise.
constexpr int16_t kTimeType = 8;

struct fe_CommandTable {
    size_t fRequired = 0, fTotal = 0;
    int16_t fResult = 2;
    std::vector<bool> fBooleans;   // by parameter: a Boolean (type 10 "B")
    std::vector<bool> fAny;        // by parameter: any value (type 36 "E", "e")
    std::vector<bool> fTexts;      // by parameter: a text (type 14 "a")
    std::vector<bool> fObjects;    // by parameter: an object or a collection (56 "o", 57 "j")
    std::vector<bool> fDates;      // by parameter: a date (15 "D")
    std::vector<bool> fTimes;      // by parameter: a time (8 "T")
    // By parameter: a reference to a field (1: 21 "C", 32 "W"), to a table
    // or a field (2: 23 "F", "f"), to a variable (3: 37 "V", "$", "v") or
    // to a variable or a field (4: 38 "Y", "y"), to any of them
    // (kAnyReference: alternatives such as "F | y"), 0 for a value.
    std::vector<uint8_t> fReferences;
    static constexpr uint8_t kAnyReference = 5;
    // The last parameter repeats: any number of further ones take its type.
    bool fRepeatsLast = false;
    // An optional table, field or variable: the parameters are matched by
    // what the call gives rather than in order.
    bool fOptionalReference = false;
    // The entry of parameter n (0-based), the last one for those it repeats.
    size_t EntryOf(size_t inParameter) const
    {
        return fRepeatsLast && inParameter >= fTotal && fTotal > 0 ? fTotal - 1 : inParameter;
    }
};

// Whether the table is a plain list of numbers or Booleans passed by value
// (types 3 "R", 4 "l", 6 "L", 10 "B", and 36 "E" or "e" for any value),
// texts (14 "a"), objects or collections (56 "o", 57 "j"); those up to the
// last required one are required.
bool fe_NumbersOnly(const std::vector<uint8_t>& inTable, fe_CommandTable& outTable);

// The operator code the operator entry of a parameter table takes ("*",
// ">", "<", ">=", "<=", "#", "&", "|", "=", "%"), or -1.
int fe_OperatorOf(int16_t inType);

// A comparison gives a Boolean, which the language keeps apart from
// numbers: arithmetic on it is an error there, so it is refused here.
bool fe_IsBoolean(const Expr& inExpr);

// A value of a kind known when the code runs, taken as a type: the code
// reads it so (another kind is runtime error 8).
std::unique_ptr<Expr> fe_Taken(std::unique_ptr<Expr> inExpr, Type inType, bool inBoolean = false);

// What an undefined value gives where inExpr, a value the runtime reads
// as a type, stands (kUndefinedAsEmpty, kUndefinedOperand).
void fe_Undefined(Expr& ioExpr, uint8_t inGives);

// Whether the array declaration command inCommand, whose array token ends
// at inAt of inTokens, gives two sizes (two more parameters at its depth).
bool fe_CountsTwoDimensions(const std::vector<uint8_t>& inTokens, size_t inAt, int16_t inCommand);
// Whether command inCommand declares a local array of a kind the code
// holds no array of its own for (integers, dates, times, pointers,
// pictures, BLOBs, objects): such an array lives
// among the interpreter's locals, reached through the runtime's variable
// routines.
bool fe_DeclaresOtherKindOfArray(int16_t inCommand);
// The local a string array declaration whose command token lies at inAt
// of inTokens declares (its name token, after the length), or null.
const uint8_t* fe_StringArrayLocal(const std::vector<uint8_t>& inTokens, size_t inAt);

std::unique_ptr<Expr> fe_Number(std::unique_ptr<Expr> inExpr);

std::unique_ptr<Expr> fe_Text(std::unique_ptr<Expr> inExpr);

// The UTF-8 bytes of a text constant as UTF-16 units; refused when they
// are not UTF-8.
std::u16string fe_Utf16(const uint8_t* inBytes, size_t inCount);

std::unique_ptr<Expr> fe_Object(std::unique_ptr<Expr> inExpr);

std::unique_ptr<Expr> fe_Boolean(std::unique_ptr<Expr> inExpr);

// The condition of an If or a case: a value the runtime reads that holds
// no Boolean is false when undefined, else the interpreter's error of a
// condition without a Boolean. That of a While or an Until (inLoop): an
// undefined value raises that error too.
std::unique_ptr<Expr> fe_Condition(std::unique_ptr<Expr> inExpr, bool inLoop = false);

// The tokens of one line, read in order.
class fe_Line {
public:
    explicit fe_Line(const std::vector<uint8_t>& inTokens) : fTokens(inTokens) {}
    const uint8_t* Peek()
    {
        static const uint8_t kEnd[2] = {tk_End, 0};
        while (fAt < fTokens.size()) {
            const size_t size = fe_TokenSize(fTokens.data() + fAt, fTokens.size() - fAt);
            if (size == 0)
                return kEnd;
            if (fTokens[fAt] != tk_Comment)
                return fTokens.data() + fAt;
            fAt += size;
        }
        return kEnd;
    }
    const uint8_t* Next()
    {
        const uint8_t* t = Peek();
        if (t[0] != tk_End)
            fAt += fe_TokenSize(t, fTokens.size() - size_t(t - fTokens.data()));
        return t;
    }

private:
    const std::vector<uint8_t>& fTokens;
    size_t fAt = 0;
};

// What a typing made of a method's locals (by upper-case name) and of
// its result, to compare two typings.
// Whether the argument at ioLine (up to the ";" or ")" that ends it) calls
// a plug-in command or reads a parameter by an expression; with inPass it
// is passed over instead.
bool fe_ComputedArgument(fe_Line& ioLine, bool inPass);

struct fe_Shape {
    std::map<std::string, Type> fLocals;
    std::vector<bool> fResult;
    bool operator==(const fe_Shape&) const = default;
};

class fe_Typer {
public:
    fe_Typer(const MethodDirectory& inDirectory, Method& ioMethod) : fDirectory(inDirectory), fMethod(ioMethod) {}

    // The local of a token, made (a real unless declared otherwise, or a
    // Boolean held as a longint) when it is first met.
    // inLoose: the type is the default one, not one the method gives it.
    int32_t LocalIndex(const uint8_t* inToken, bool inBoolean = false, Type inType = Type::kReal, bool inLoose = false);

    bool IsBooleanArray(int32_t inArray) const;

    // The local array a token names, or -1.
    int32_t ArrayIndex(const uint8_t* inToken) const;

    // The index between braces after an array's name.
    std::unique_ptr<Expr> ElementIndex(fe_Line& ioLine);

    // After v[[ of an assignment: the text inText with the character at the
    // position replaced by the first one of the value, which the variable,
    // element or result then takes.
    std::unique_ptr<Expr> WithCharacter(std::unique_ptr<Expr> inText, fe_Line& ioLine);

    // The value inValue assigned to parameter inNumber, of the parameter's
    // type: the parameter, a number only by default, takes texts or objects
    // when assigned one; a parameter declared a longint takes any number,
    // a real rounded as the typed cell converts it; one of dates is refused.
    std::unique_ptr<Expr> ParameterValue(int16_t inNumber, std::unique_ptr<Expr> inValue);

    // After a{i}[[ of an assignment: the position into *outPosition, then
    // the value, a text (or, inAnyValue, of whatever kind it holds), into
    // *outValue, as the interpreter reads them.
    void ElementCharacter(fe_Line& ioLine, std::unique_ptr<Expr>* outPosition, std::unique_ptr<Expr>* outValue,
                          bool inAnyValue = false);

    // A real local of the compiler's own, without a name.
    int32_t HiddenLocal();

    // A 64-bit integer constant, passed on as it is.
    static std::unique_ptr<Expr> Long8Constant(int64_t inValue);

    // A named constant of the database: the value the compile was told of,
    // held by the code as a constant of its kind. The token names it by its
    // group and index (a numbered group) or by its name.
    std::unique_ptr<Expr> NamedConstantValue(const uint8_t* inToken) const;

    // An operand with the members read after it ($o.a.b).
    std::unique_ptr<Expr> Operand(fe_Line& ioLine);

    // A member's key: a text (a name), or a number (an element of a
    // collection).
    static std::unique_ptr<Expr> MemberKey(std::unique_ptr<Expr> inKey);

    // Member inName (a member token) of an object.
    std::unique_ptr<Expr> MemberOf(std::unique_ptr<Expr> inObject, const uint8_t* inName);

    // An operand: a constant, local, parameter, call or parenthesised
    // expression, with the unary minus before it.
    std::unique_ptr<Expr> PlainOperand(fe_Line& ioLine);

    // A parameter typed a number by default met where a date is expected:
    // the method may take dates there.
    static void DateParameterMet(const Expr& inExpr);

    // The locals of any kind that keep the date parameters (their copies
    // at the method's start), by parameter.
    std::map<int16_t, int32_t> fDateParameterLocals;

    // Parameter $n (1 or more) read (a date parameter: its copy, a date).
    std::unique_ptr<Expr> ParameterOf(int16_t inNumber);

    // What a pointer local or parameter points to.
    static std::unique_ptr<Expr> Dereference(std::unique_ptr<Expr> inPointer);

    // A local variable or local array handed to a command where it takes a
    // variable: the command reads and writes a cell holding the local's
    // value (an array: the array's own cell), which goes back into the
    // local after the command.
    std::unique_ptr<Expr> LocalHanded(const uint8_t* inToken);

    // A field token (its bytes kept) as a field read or a reference.
    static std::unique_ptr<Expr> Criterion(const uint8_t* inToken, Expr::Kind inKind);

    // What the forms' objects declare of the process or interprocess
    // variable of a token, or null.
    const MethodDirectory::FormVariable* FormVariableOf(const uint8_t* inToken) const;
    static std::string VariableName(const uint8_t* inToken);

    // The process or interprocess variable of a token, read as a value.
    static std::unique_ptr<Expr> Variable(const uint8_t* inToken);

    // A local that a pointer points to: it lives among the interpreter's
    // locals of the method's frame (where pointers, commands and
    // interpreted code reach it by name), read and assigned by the runtime
    // as a process variable is, of the kind it holds when the code runs.
    bool IsBoxed(const uint8_t* inToken) const { return fBoxedLocals.count(fe_Upper(inToken + 2)) != 0; }
    std::string BoxedName(const uint8_t* inToken) const;
    std::unique_ptr<Expr> BoxedLocal(const uint8_t* inToken) const;

    // A variable's element after it ({i}, or {i}{j} of an array of two
    // dimensions), when there is one.
    std::unique_ptr<Expr> VariableElements(std::unique_ptr<Expr> inVariable, fe_Line& ioLine);

    std::unique_ptr<Expr> CallOf(const uint8_t* inToken, fe_Line& ioLine);

    // A call of a language command. Its parameter table must be a plain
    // list of numbers passed by value (the optional ones last); anything
    // else (references, alternatives, repetitions, other kinds) is refused,
    // since the arguments go to the command as value cells.
    std::unique_ptr<Expr> CommandOf(const uint8_t* inToken, fe_Line& ioLine, bool inStatement);
    // The commands the compiled code does not call through their table,
    // one member each (inName is "command <number>", for the refusals):
    // the length or first code of a text, a member read, a new collection,
    // a member function call, a new object, the iterator of a For each and
    // its step in an Until, and the size of an array.
    std::unique_ptr<Expr> TextLengthOrCode(int16_t inNumber, const std::string& inName, fe_Line& ioLine);
    std::unique_ptr<Expr> MemberGet(fe_Line& ioLine);
    std::unique_ptr<Expr> NewCollection(int16_t inNumber, const std::string& inName, fe_Line& ioLine);
    std::unique_ptr<Expr> MemberCall(int16_t inNumber, fe_Line& ioLine, bool inStatement);
    std::unique_ptr<Expr> ObjectNew(int16_t inNumber, const std::string& inName, fe_Line& ioLine);
    std::unique_ptr<Expr> MakeIterator(fe_Line& ioLine);
    std::unique_ptr<Expr> NextElementStep(fe_Line& ioLine);
    std::unique_ptr<Expr> ArrayLength(const std::string& inName, fe_Line& ioLine);
    // A parameter of a command called through its table: one the command
    // takes itself (a variable, a table or a field; inKind is the table's
    // reference kind), or a value converted to what entry inEntry takes.
    std::unique_ptr<Expr> ReferenceArgument(uint8_t inKind, const std::string& inName, fe_Line& ioLine);
    // A dereferenced pointer as a command's table, field or variable
    // ("$p->", "Table(1)->", "$1->"): true when the argument ahead ends in
    // "->" after an operand; PointedArgument reads it into a kReference of
    // kHandedPointer taking the kinds of inAccepts.
    static bool PointedArgumentAhead(fe_Line inLine);
    std::unique_ptr<Expr> PointedArgument(uint32_t inAccepts, const std::string& inName, fe_Line& ioLine);
    std::unique_ptr<Expr> ValueArgument(const fe_CommandTable& inTable, size_t inEntry, const std::string& inName,
                                        std::unique_ptr<Expr> inArg);

    // A call of a command whose parameter table has groups (a field
    // followed by optional operators or values, repeated) or alternatives:
    // its parameters matched against the table entry by entry, each taken
    // by the shape of what the call gives (a field alone, a variable alone,
    // an operator alone, a value), as the interpreter binds them; a
    // parameter no entry takes, or a call stopping where the table does
    // not let it, is refused.
    std::unique_ptr<Expr> GroupedCall(int16_t inNumber, const std::string& inName, const std::vector<uint8_t>& inTable,
                                      fe_Line& ioLine, bool inStatement);

    // An operator with a 64-bit integer on one side and a number on the
    // other, applied by the runtime as the interpreter applies it: a
    // comparison gives a Boolean, a division a real, the others a number
    // of the kind the runtime gives (a 64-bit integer, passed on so).
    static std::unique_ptr<Expr> Long8Operation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                                std::unique_ptr<Expr> inRight);

    // The operator of code inCode on two numbers, applied by the runtime:
    // a power is a real, a bit tested a Boolean, the others longints (read
    // as the longints the interpreter gives); with a 64-bit integer on a
    // side, a number of the kind the runtime gives.
    static std::unique_ptr<Expr> NumberOperation(uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                                 std::unique_ptr<Expr> inRight);

    // A value of a method's result of any kind (the result read back, a
    // call's result), what a pointer points to, a variable, a field, a
    // member, or an operator on them: of a kind only the running code
    // knows.
    bool HeldAsIs(const Expr& inExpr) const;

    // Whether what the runtime gives for a value held as it is may be
    // other than a number: anything but a local held so only because it is
    // a longint or a real depending on the way taken, and an operator on
    // such locals and typed numbers.
    bool MayGiveOtherThanNumber(const Expr& inExpr) const;

    // The operator of code inCode applied by the runtime to two sides
    // passed on as they are: a comparison gives a Boolean, the others a
    // value of any kind (marked so in fMethod).
    static std::unique_ptr<Expr> HeldOperation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                               std::unique_ptr<Expr> inRight);

    // Operands joined by operators, strictly left to right.
    std::unique_ptr<Expr> Expression(fe_Line& ioLine);

    // The method's line of statement inIndex.
    static int32_t LineNumber(const MethodLines& inLines, size_t inIndex);

    // A character assigned into a value that holds no text: the position
    // and the value are read (their own errors come first), then the
    // interpreter's error. The line stands after the opening of the
    // character reference.
    void CharacterIntoNoText(Stmt& ioStmt, fe_Line& ioLine);

    void ExpectEnd(fe_Line& ioLine);

    // The statements up to a closing keyword; gives the keyword that ended
    // them (tk_End at the end of the method).
    uint8_t Block(const MethodLines& inLines, size_t& ioLine, std::vector<Stmt>& outBody);
    // The statements of a block, one member per opening keyword. Each reads
    // its line (ioTokens, after nothing of it was taken) and, for a
    // compound statement, the lines up to its closing keyword; each refuses
    // what it does not type. The loops and conditions fill ioStmt, which
    // the block then adds; a Case of, and the steps before a loop over a
    // collection, go into outBody themselves.
    void CaseOf(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, std::vector<Stmt>& outBody);
    void ForLoop(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt);
    void RepeatLoop(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt);
    void IfStatement(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt,
                     std::vector<Stmt>& outBody);
    void WhileLoop(const MethodLines& inLines, size_t& ioLine, fe_Line& ioTokens, Stmt& ioStmt,
                   std::vector<Stmt>& outBody);
    // An assignment to a field.
    void FieldAssignment(fe_Line& ioTokens, Stmt& ioStmt);
    // A statement the interpreter runs as a whole (fe_InterpretedStatement):
    // the line of statement inIndex, whose locals live in the interpreter's
    // frame. False for another statement.
    bool InterpretedLine(const MethodLines& inLines, size_t inIndex, Stmt& ioStmt);
    // ioStmt made the run of line fLine by the interpreter (a statement, or
    // with inConditionSlot not -1 the condition of the line computed into
    // that local of any kind), with the method's date and time parameters
    // it names handed to it and back.
    void InterpretedRun(const MethodLines& inLines, Stmt& ioStmt, int32_t inConditionSlot, int16_t inArgument = 0);
    // The number a bound of the For on line inIndex gives (its argument
    // inArgument, whose tokens ioTokens passes over): read from a local the
    // interpreter computes it into, by a statement added to ioBefore, when
    // the bound calls a plug-in command or reads a parameter by an
    // expression; typed by the code otherwise.
    std::unique_ptr<Expr> ForBound(const MethodLines& inLines, size_t inIndex, fe_Line& ioTokens, int16_t inArgument,
                                   std::vector<Stmt>& ioBefore);
    // Argument inArgument of the keyword of line inIndex (a For's bound, a
    // For each's collection or bound) as ForBound reads it, of whatever
    // kind the code or the interpreter gives.
    std::unique_ptr<Expr> KeywordArgument(const MethodLines& inLines, size_t inIndex, fe_Line& ioTokens,
                                          int16_t inArgument, std::vector<Stmt>& ioBefore);
    // The condition of line inIndex (fe_InterpretedCondition) read from the
    // local the interpreter computes it into, by the statement outRun that
    // runs before each test; null for a condition the code computes. The
    // local is ioSlot, or a new one when it is -1 (set to it).
    std::unique_ptr<Expr> InterpretedCondition(const MethodLines& inLines, size_t inIndex, bool inLoop, Stmt& outRun,
                                               int32_t& ioSlot);
    // The While or Until condition of a For each, which the statement of
    // line inIndex names (the step that tests it), computed by the
    // interpreter from the loop's header (outRun, run each time the loop
    // tests it, at the line of its End for each, where the interpreter
    // tests it: outRun made at line inIndex, RunsAt moves it there) into a
    // new local of any kind, which the result reads as a loop's condition.
    std::unique_ptr<Expr> ForEachCondition(const MethodLines& inLines, size_t inIndex, Stmt& outRun);
    // The lines the interpreter runs within ioStmt (outRun of
    // ForEachCondition, among the statements around it) run at inLine.
    static void RunsAt(Stmt& ioStmt, int32_t inLine);
    // A line that starts with a process or interprocess variable, or with
    // a command (inFirst its token); false when it makes no statement (a
    // variable alone, a declaration, whose code, if any, went into
    // outBody).
    bool VariableStatement(fe_Line& ioTokens, Stmt& ioStmt);
    bool CommandStatement(fe_Line& ioTokens, const uint8_t* inFirst, Stmt& ioStmt, std::vector<Stmt>& outBody);
    // A line that starts with a local, or with a parameter, typed into
    // ioStmt; false when the line makes no statement.
    bool LocalStatement(fe_Line& ioLine, Stmt& ioStmt);
    bool ParameterStatement(fe_Line& ioLine, Stmt& ioStmt);
    // p->:=value, p->{i}:=value or p->{i}{j}:=value once the -> after
    // inPointer (a pointer) is read: the assignment through it.
    void AssignThrough(std::unique_ptr<Expr> inPointer, fe_Line& ioLine, Stmt& ioStmt);

    int32_t fLine = 0;
    size_t fClosingLine = 0;   // the line of the last ":" or Until met
    // The locals whose members the method reads or sets (upper case).
    std::set<std::string> fMemberLocals;
    // The types that uses of locals typed by default call for (upper
    // case), found by typing the method again.
    std::map<std::string, Type> fHints;
    // The locals held as values of any kind only because their kind (a
    // longint or a real) depends on the way taken (upper case).
    std::set<std::string> fMixedLocals;
    Type HintOf(const std::string& inName) const;
    // The locals typed a number only by default.
    std::set<int32_t> fLooseLocals;
    // The locals a declaration types.
    std::set<int32_t> fDeclaredLocals;
    // The locals that are For counters (upper case), found before the
    // typing.
    std::set<std::string> fCounterLocals;
    // The locals whose characters are read or assigned ($t[[i]]), found
    // before the typing: they stay texts.
    std::set<std::string> fCharacterLocals;
    // The locals that pointers point to (upper case), found before the
    // typing.
    std::set<std::string> fBoxedLocals;
    // The locals of any kind that hold dates.
    std::set<int32_t> fDateLocals;
    // Those of them that hold times.
    std::set<int32_t> fTimeLocals;
    // The name of local inIndex (upper case), empty when none.
    // The locals no declaration types that hold numbers and that every
    // assignment gives a longint, nothing else writing them (no For counts
    // with them, no command is handed them): typed longints, they hold
    // longints as the interpreter's locals would (upper-case names).
    // *outMixed (when given): those of them typed reals that some
    // assignments give longints and others not: the kind they hold depends
    // on the way the code takes, as the interpreter's locals do.
    std::set<std::string> LongintLocals(std::set<std::string>* outMixed = nullptr) const;

    // The locals no declaration types, holding numbers or texts, that the
    // code may read before anything was assigned to them: assigned only on
    // a way not always taken (a loop that may make no pass, a branch), or
    // only by a statement that may fail on a caught error (which leaves
    // the local as it was). The interpreter's locals are undefined there;
    // typed so, they are held as values of any kind (upper-case names).
    std::set<std::string> MaybeUnassignedLocals() const;
    // The locals (by index, the one keeping $0 among them) the code may
    // read before anything surely assigned them.
    std::set<int32_t> EarlyReadLocals() const;
    // Whether the code may read $0, a number no declaration types, before
    // anything surely assigned it (an assignment that may fail on a caught
    // error stores nothing): the interpreter's result is undefined there,
    // so the result is held as a value of any kind.
    bool ResultMayBeReadUnassigned() const;

    // The shape of this typing, less the locals inLeftOut; with inOnly,
    // only of the locals inOnly holds.
    fe_Shape Shape(const std::set<std::string>& inLeftOut, const fe_Shape* inOnly = nullptr) const;

    std::string LocalName(int32_t inIndex) const;
    // The iterators of the method files' For each: the local (upper case)
    // and the local of any kind each item comes into.
    std::map<std::string, int32_t> fIteratorItems;
    // The statement being typed assigns an iterator its collection, with
    // these bounds (null where not given).
    bool fMadeIterator = false;
    std::unique_ptr<Expr> fIteratorBounds[2];
    // A For each with Until as the method files keep it: its iterator's
    // object local, the local of any kind its items come into, its item's
    // token and the Boolean local saying that the Until's step took an item
    // for the next pass. fUntilLoop: from its first step to its Repeat;
    // fUntilStep: while its Until condition is typed, until its step.
    struct fe_UntilLoop {
        int32_t fKept = 0, fAny = 0, fAgain = 0;
        const uint8_t* fItem = nullptr;
    };
    std::optional<fe_UntilLoop> fUntilLoop, fUntilStep;
    // The statement just typed ended the If around it.
    // The statement that follows a For whose counter is among the
    // interpreter's locals (ForLoop): the local takes the counter's end.
    std::optional<Stmt> fAfterFor;
    // The statements that go before a For (ForLoop): its bounds computed
    // by the interpreter.
    std::vector<Stmt> fBeforeFor;
    // The lines and the statement Block is typing, which the iterator of a
    // For each reads its header's arguments from (MakeIterator), and the
    // statements that go before the statement (the arguments the
    // interpreter computes).
    const MethodLines* fTypedLines = nullptr;
    size_t fTypedIndex = 0;
    std::vector<Stmt> fBeforeStatement;
    bool fClosedIf = false;

private:
    const MethodDirectory& fDirectory;
    Method& fMethod;
    std::map<std::string, int32_t> fLocals;
    std::set<int32_t> fBooleanLocals;
    std::set<int16_t> fParametersRead;

public:
    // A Boolean was assigned to $0 (in a method typed with a number result:
    // the typing fails, and the compile types it again Boolean).
    bool fAssignedBoolean = false;
    // A text was assigned to $0 (the compile then types it with a text
    // result).
    bool fAssignedText = false;
    // Likewise for an object.
    bool fAssignedObject = false;
    // A date was.
    bool fAssignedDate = false;
    bool fAssignedTime = false;
    // A value of any kind (what a pointer points to) was.
    bool fAssignedAny = false;
    // Some statement before assigns $0.
    bool fResultAssigned = false;
    // Whether parameter $n (1 or more) of a method, or its result, holds
    // times rather than dates.
    bool HeldAnyParameter(uint32_t inMethod, int16_t inNumber) const;
    bool TimeParameter(uint32_t inMethod, int16_t inNumber) const;
    bool TimeResult(uint32_t inMethod) const;
    bool IsDeclaredParameter(int16_t inNumber) const { return fDeclaredParameters.count(inNumber) != 0; }
    bool UnsetResult(uint32_t inMethod) const;

private:
    std::map<std::string, int32_t> fArrays;
    std::set<int16_t> fDeclaredParameters;
    // The number kind (kLong, kReal) the last declaration typed gave each
    // parameter: one declared a longint, then a real, holds the longint
    // its first declaration rounded it to.
    std::map<int16_t, Type> fParameterNumberKinds;

    // An array declaration of one dimension: the local array it names
    // (made when first declared; declared again, with the same element
    // type) and its element count.
    void DeclareArray(fe_Line& ioLine, Type inElement, bool inBooleans, Stmt& outStmt);

    // For each ($item;container{;start{;end}}) {Until|While (condition)}
    // ... End for each, as the interpreter runs it: an iterator over the
    // collection's elements or the object's property names made between
    // the bounds by the runtime (kept in an object local of the compiler's
    // own), each item coming into a local of any kind and then into the
    // item taken as its type:
    //   kept:=iterator(container;start;end)
    //   came:=next(kept;any)  If (came) $item:=any
    //   While (came {& condition})
    //     ...
    //     came:=next(kept;any)  If (came) $item:=any   (on End for each)
    // With Until, the condition is tested after each pass (twice, as the
    // interpreter tests it: once to stop, once to keep the item):
    //   came:=next(kept;any)
    //   If (came)  $item:=any
    //     Repeat
    //       ...
    //       stop:=condition  keep:=Not(condition)
    //       came:=next(kept;any)  If (came & keep) $item:=any
    //     Until (stop | Not(came))
    void ForEach(const MethodLines& inLines, size_t& ioLine, fe_Line& ioFirst, std::vector<Stmt>& outBody);

    // An operator with a date on one side (inOp, of the token's operator
    // code inCode): applied by the runtime as the interpreter applies it. A
    // date plus or minus a number is a date, the difference of two dates a
    // number, a comparison a Boolean; the other side is a date, a number or
    // a value of any kind.
    static std::unique_ptr<Expr> DateOperation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                               std::unique_ptr<Expr> inRight);

    // What a For each goes over: an object or collection, or a value whose
    // kind is known only when the code runs, which the runtime's iterator
    // takes or refuses as the interpreter's does.
    static std::unique_ptr<Expr> Container(std::unique_ptr<Expr> inExpr);

    // A local of any kind of the compiler's own.
    int32_t AnyLocal();
    // A Boolean local of the compiler's own.
    int32_t BooleanLocal();
    static std::unique_ptr<Expr> BooleanOf(int32_t inLocal);
    static Stmt AssignBoolean(int32_t inLocal, std::unique_ptr<Expr> inValue, int32_t inLine);
    // Whether the iterator in the object local inKept gave its next item
    // (into the local of any kind inAny), as a Boolean.
    static std::unique_ptr<Expr> NextItem(int32_t inKept, int32_t inAny);

    // If (inWhen) $item:=any, the item taken as the type of its uses (one
    // that nothing types holds it as it is).
    Stmt TakeItem(std::unique_ptr<Expr> inWhen, const uint8_t* inItem, int32_t inAny, int32_t inLine);

    // next element(iterator;$item{;flag}) from its command token (read
    // already when inRead): the iterator's object local (its items' local
    // of any kind in outAny), the item's token and the flag (null when not
    // given).
    int32_t NextElementCall(fe_Line& ioLine, int32_t& outAny, const uint8_t*& outItem, std::unique_ptr<Expr>& outFlag,
                            bool inRead = false);

    // While (next element(iterator;$item){ & condition}): the loop the
    // method files keep a For each as (the iterator a local made on the
    // line before), over its items as For each goes: the first item taken
    // into outBody before the loop, each next one into outNext at the end
    // of its passes.
    // A condition the interpreter computes (a plug-in command's call, a
    // parameter read by an expression: fe_InterpretedCondition of line
    // inIndex) is computed once an item came, with the item in the
    // interpreter's frame.
    void NextElementLoop(const MethodLines& inLines, size_t inIndex, fe_Line& ioLine, std::vector<Stmt>& outBody,
                         Stmt& outLoop, std::vector<Stmt>& outNext);

    // The declaration of a date or time local, held as a value of any kind:
    // the empty date or time unless it holds one already, as the
    // declaration leaves it. A local used before with another type (a time
    // for a date, a date for a time) is refused.
    Stmt DeclareDateOrTimeLocal(const uint8_t* inToken, int32_t inLine, bool inTime);

    // A declaration ("Declare longint", "Declare real", "Declare boolean"):
    // the locals and parameters it names take its type. A local or
    // parameter used before with another type is refused, since its uses
    // so far were typed otherwise.
    void Declare(fe_Line& ioLine, std::vector<Stmt>& outBody);
};

}   // namespace z8c::frontend
