// The code generator of the compiler library: a typed method (its
// statements and expressions as the front end leaves them) becomes x86_64
// machine code that follows the runtime's calling convention. Longint
// arithmetic, comparisons, locals, loops, If, calls between compiled
// methods and array element access are generated inline; the runtime is
// reached through its routine slots (the stack check past its limit,
// language commands, comparisons of reals and texts, every change to a
// text, objects' references and members, the index check, the release of
// arrays and objects at the method's exit: texts live in text slots of the
// frame, arrays and objects in value cells, cleared at entry and released
// on every way out). Each method keeps a frame record in
// the process's call chain with its compiled method number and the line of
// the statement it is running, so that a fault names both.
// Standalone: the standard library, xbyak and the compiled-code formats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace z8c {

// The types this code generator knows: the language's longints (32-bit,
// wrapping), reals (doubles, compared with the database's tolerance) and
// Unicode texts (held as the runtime's inline strings, changed only
// through its text routines).
// kObject: a reference to one of the language's objects, held in a value
// cell and copied and released only through the runtime's routines.
// kPointer: one of the language's pointers (to a process or interprocess
// variable), held in a value cell like an object.
// kAny: a value of whatever kind it was given (the item of a For each that
// nothing types), held in a value cell and taken as the type of each use.
enum class Type { kLong, kReal, kText, kObject, kPointer, kAny };

// A typed expression. Comparisons are longints 1 or 0.
struct Expr {
    // kCommand: a language command run by the runtime (fMethod its number),
    // its arguments passed as cells; its result read as a number.
    // kParamCount: the count of parameters the method received.
    // kTextConst: the text fText. kTextRoutine: a longint the runtime's
    // text routine of slot fValue gives of the text fLeft (its length, the
    // code of its first character).
    // kElement: element fLeft (the index) of the local array fValue, of
    // its element type. kArraySize: the element count of the local array
    // fValue (0 before it is declared).
    enum class Kind {
        kConst,
        kLocal,
        kParam,
        kBinary,
        kCall,
        kCommand,
        kParamCount,
        kTextConst,
        kTextRoutine,
        kElement,
        kArraySize,
        kMember,
        kVariable,
        kField,
        kReference,
        kPointerTo,
        kDereference,
        kDateConst,
        kAnyLocal,
        kNextItem,
        kAnyOperation,
        kCharacter,
        kWithCharacter
    };
    // kWithCharacter: a copy of the text fLeft whose character at position
    // fRight (a number) is the first character of the text fArgs[0]: what a
    // variable, an element or a result takes from v[[i]]:=value. A position
    // outside the text or an empty value is the language's index error, as
    // the interpreter raises it, and the copy is then the text unchanged.
    // kCharacter: the character at position fRight (a number, 1 for the
    // first) of the text fLeft, a text of one character; a position outside
    // the text is the language's index error, as the interpreter raises it.
    // kAnyOperation: the operator of token code fValue (fOp) applied by
    // the runtime, as the interpreter applies it, to fLeft and fRight
    // passed on as they are (a date and a number, two dates, two numbers
    // raised to a power or joined bitwise); its result a value of any
    // kind, or taken as fType (a bitwise operator's as a longint).
    // kNextItem: whether the For each iterator in the object local fValue
    // gave its next item, a Boolean; the item goes into the local of any
    // kind fMethod.
    // kAnyLocal: the local fValue of kind kAny, taken as fType like a
    // member (passed on as it is while fAnyValue holds).
    // kDateConst: the date of the 6 bytes fName (the time of the 4 bytes
    // fName, seconds, with fTime; the 64-bit integer of the 8 bytes fName
    // with fLong8), a value passed on as it
    // is (dates are held in locals of any kind, their operators applied
    // by the runtime: kAnyOperation).
    // kPointerTo: a pointer to the process or interprocess variable fName
    // (fValue its scope, as kVariable). kDereference: what the pointer fLeft
    // points to, read by the runtime as the interpreter reads it and taken
    // as fType like a member.
    // kField: the field of the current record of the field token fName
    // (its bytes), read by the runtime as the interpreter reads it and
    // taken as fType like a member. kReference: the table or field of the
    // token fName handed to a command as a reference (fValue 0), the process
    // or interprocess variable fName (fValue 1 or 2, as kVariable), the
    // operator of code fMethod (fValue 3), the local fLeft (kHandedLocal:
    // a cell holding its value, which the command may change and which
    // goes back into the local after it), the local array fMethod
    // (kHandedArray: the array's own cell) or what the pointer fLeft points
    // to (kHandedPointer).
    // kVariable: the process (fValue 1) or interprocess (fValue 2)
    // variable named fName, the interpreted code's own, read by the
    // runtime as the interpreter reads it: its value (fMethod
    // kVariableValue, taken as fType like a member), element fLeft of its
    // array (kVariableElement, likewise), or its array's element count
    // (kVariableCount, a longint).
    // kMember: the member named by the text constant fRight of the object
    // fLeft, read by the runtime as the language reads it and taken as
    // fType (a value of another kind is runtime error 8).
    // Operators: + - * / and the comparisons < > <= >= = #; + of two texts
    // joins them. A division is
    // real; the others are longint when both sides are, else real.
    // kMod: the remainder of both sides rounded to longints (0 for a
    // divisor of 0), a real like the language's. kIntDiv, as the
    // language's integer division: of two longints their quotient cut
    // toward 0 (0 for a divisor of 0, the smallest longint over -1
    // wrapping), otherwise the floor of the real quotient. kAnd, kOr: of
    // two Booleans.
    enum class Op {
        kAdd,
        kSub,
        kMul,
        kDiv,
        kMod,
        kIntDiv,
        kAnd,
        kOr,
        kLess,
        kGreater,
        kLessEqual,
        kGreaterEqual,
        kEqual,
        kNotEqual
    };
    Kind fKind = Kind::kConst;
    Type fType = Type::kLong;
    // A Boolean, held as a longint 1 or 0: a comparison, And or Or, a
    // Boolean local, a command's Boolean result. Passed to a command as a
    // Boolean cell.
    bool fBoolean = false;
    // A value whose kind is known only when the code runs (an object's
    // member): its use decides the type it is read as.
    bool fAnyValue = false;
    // A date (of any value, kept so): passed on as it is, never taken as
    // a value of a type of the code's own.
    bool fDate = false;
    // With fDate: a time (the language's seconds since midnight) rather
    // than a date, passed on as it is too.
    bool fTime = false;
    // A number whose kind the runtime knows, a 64-bit integer of the
    // language (a constant: kDateConst of the 8 bytes fName) or what an
    // operator on one gives: passed on as it is, its operators applied by
    // the runtime as the interpreter applies them (kAnyOperation), read as
    // a real where a number is taken.
    bool fLong8 = false;
    // A value read by the runtime as a type (fAnyValue taken) that may be
    // undefined (a variable never assigned, a member not there): an
    // assignment takes the empty value of the type (kUndefinedAsEmpty),
    // an operator's side raises the language's error of an operator on an
    // undefined value (kUndefinedOperand), as the interpreter does;
    // otherwise it is runtime error 8 like a value of another kind.
    uint8_t fUndefined = 0;
    int32_t fValue = 0;   // longint constant; local index; parameter number
    double fReal = 0;     // real constant
    std::u16string fText;   // text constant
    std::string fName;      // kVariable: the variable's name, as its token holds it
    Op fOp = Op::kAdd;
    std::unique_ptr<Expr> fLeft, fRight;
    uint32_t fMethod = 0;   // call: the callee's compiled method number
    std::vector<std::unique_ptr<Expr>> fArgs;
    std::vector<Type> fParamTypes;   // call: the callee's parameter types
    // call: the number of parameters the callee names ($1 onward), -1 when
    // not known; a call that gives as many numbers may pass their values.
    int32_t fDeclaredParameters = -1;

    static std::unique_ptr<Expr> Const(int32_t inValue);
    static std::unique_ptr<Expr> RealConst(double inValue);
    static std::unique_ptr<Expr> TextConst(std::u16string inText);
    static std::unique_ptr<Expr> TextRoutine(uint32_t inSlot, std::unique_ptr<Expr> inText);
    static std::unique_ptr<Expr> Local(int32_t inIndex, Type inType = Type::kLong);
    static std::unique_ptr<Expr> Param(int32_t inNumber, Type inType = Type::kLong);
    // Its type follows from the operator and the operands.
    static std::unique_ptr<Expr> Binary(Op inOp, std::unique_ptr<Expr> inLeft, std::unique_ptr<Expr> inRight);
    // inType: the callee's result type.
    static std::unique_ptr<Expr> Call(uint32_t inMethod, std::vector<std::unique_ptr<Expr>> inArgs,
                                      Type inType = Type::kLong, std::vector<Type> inParamTypes = {});
    static std::unique_ptr<Expr> Command(int16_t inCommand, std::vector<std::unique_ptr<Expr>> inArgs,
                                         bool inBooleanResult = false);
};

constexpr int16_t kUnlessDate = 1, kUnlessTime = 2;

// What an undefined value read as a type gives (Expr::fUndefined).
// kUndefinedFactor: the left side of a multiplication, whose product is
// then the right side. kUndefinedCondition: the condition of an If or a
// case, which an undefined value makes false and a value of another kind
// than a Boolean fails with the interpreter's error of such a condition;
// kUndefinedLoopCondition: that of a While or an Until, which an undefined
// value fails too.
// kUndefinedDeclared: the value assigned to a local a declaration types (a
// number or a text): a value of another kind is converted to it as the
// interpreter converts into a declared variable, or raises the
// interpreter's error of such an assignment; undefined gives the empty
// value.
constexpr uint8_t kUndefinedAsEmpty = 1, kUndefinedOperand = 2, kUndefinedFactor = 3, kUndefinedCondition = 4,
                  kUndefinedLoopCondition = 5, kUndefinedDeclared = 6;

// The locals a kReference hands to a command (its fValue): a local by its
// value, a local array as its cell, a local a pointer points to (the
// interpreter's, by its name fName).
constexpr int32_t kHandedLocal = 4, kHandedArray = 5, kHandedBoxed = 6;
// A dereferenced pointer handed as a table, field or variable ("p->"): the
// pointer fLeft, which the runtime turns into what it points to, of the
// kinds of the mask fMethod (kPointedTable, kPointedField, kPointedVariable).
constexpr int32_t kHandedPointer = 7;
constexpr uint32_t kPointedTable = 1, kPointedField = 2, kPointedVariable = 4;

// What a kVariable expression reads (its fMethod).
constexpr uint32_t kVariableValue = 0, kVariableElement = 1, kVariableCount = 2;

struct Stmt {
    // kEvaluate: a call made for its effect, its result dropped. kRepeat:
    // fThen until fValue holds, tested on fEndLine. kFor: the real or
    // longint local fLocal from fValue to fBound by fStep (1 when null),
    // both computed once into the real locals fBoundSlot and fStepSlot;
    // the counter is tested before each pass with a tolerance of 1e-6 and
    // stepped at fEndLine (a longint counter by the step rounded; a local
    // of any kind by the runtime, as the interpreter steps the kind it
    // holds).
    // kAssignElement: element fBound (the index) of the local array fLocal
    // takes fValue. kDeclareArray: the local array fLocal made or resized
    // to fValue elements by its declaration command fCommand, run by the
    // runtime on the array's cell. kAssignMember: the member named by the
    // text constant fStep of the object fBound takes fValue.
    enum class Kind {
        kAssignLocal,
        kAssignResult,
        kIf,
        kWhile,
        kEvaluate,
        kRepeat,
        kFor,
        kAssignElement,
        kDeclareArray,
        kAssignMember,
        kAssignVariable,
        kAssignField,
        kAssignThrough,
        kIterate,
        kAssignCharacter,
        kRedefineLocal,
        kAssignParameter,
        kRaiseAfter,
        kAssignCellCharacter,
        kInterpretLine
    };
    // kInterpretLine: the statement of line fLine run by the interpreter, as
    // a whole (a query or sort by formula, a plug-in command's call), with
    // the call's parameters; fLocal 1 when it names $0, which it reads and
    // sets in the local that keeps the result (of any kind). With fStep (a
    // kAnyLocal), the line opens a block (If, While, Until, a case) and
    // its condition's value goes into that local.
    // kAssignCellCharacter: the position fBound (a number) and the value
    // fValue (of any kind) read, then the character at that position of
    // what parameter fLocal ($1 onward) holds when the code runs (fStep a
    // kParam: the caller's cell; a kAnyLocal: the parameter's copy)
    // replaced by the runtime by the first character of the value, as the
    // interpreter replaces it: a
    // parameter the caller did not pass, a value that is no text, a
    // position outside the text or an empty value raise the interpreter's
    // error, the parameter left as it was. With fLocal 0, the local of any
    // kind fStep (a kAnyLocal) of the method's own, likewise.
    // kRaiseAfter: the position fBound (a number) and the value fValue (of
    // any kind) read, then the interpreter's error fCommand raised: what
    // the interpreter does for a character assigned to a local that holds
    // no text.
    // kAssignParameter: the caller's cell of parameter fLocal ($1 onward)
    // takes fValue as it is (the cell's mark kept), as the interpreter
    // assigns a parameter; one the caller did not pass is the interpreter's
    // error of a parameter outside the call.
    // kRedefineLocal: the local of any kind fLocal (a parameter's copy)
    // redefined as the value kind fCommand by the runtime, as the
    // interpreter's declaration redefines a parameter it received.
    // kAssignCharacter: the character at position fBound (a number) of the
    // text local fLocal becomes the first character of the text fValue; a
    // position outside the text or an empty fValue is the language's index
    // error, as the interpreter raises it.
    // kIterate: the object local fLocal takes a For each iterator made by
    // the runtime over the collection or object fValue, from position
    // fBound up to before fStep (each null when not given), as the
    // interpreter makes one.
    // kAssignThrough: what the pointer fBound points to takes fValue, as the
    // interpreter assigns it.
    // kAssignField: the field fBound (a kField expression) of the current
    // record takes fValue, as the interpreter stores it.
    // kAssignVariable: the process or interprocess variable fBound (a
    // kVariable expression) takes fValue, as the interpreter assigns it.
    Kind fKind = Kind::kAssignLocal;
    int32_t fLine = 0;                       // the method's line (1-based)
    int32_t fLocal = 0;                      // kAssignLocal: the local's index
    int32_t fEndLine = 0;                    // kRepeat, kFor: the line of its Until or End for
    std::unique_ptr<Expr> fValue;            // the value, or the condition
    std::unique_ptr<Expr> fBound, fStep;     // kFor
    // kAssignThrough: the second index of p->{i}{j}:=value (null for none).
    std::unique_ptr<Expr> fIndex2;
    int32_t fBoundSlot = 0, fStepSlot = 0;   // kFor
    // kDeclareArray: its command. kAssignLocal of a local of any kind:
    // kUnlessDate when the local keeps a date it holds.
    int16_t fCommand = 0;
    std::vector<Stmt> fThen, fElse;          // kIf; kWhile uses fThen as its body
};

struct Method {
    uint32_t fNumber = 0;            // compiled method number (1-based)
    std::vector<Type> fParameters;   // $1 onward
    // By parameter: a Boolean (a longint 1 or 0 here, a Boolean cell
    // between methods), declared so.
    std::vector<bool> fBooleanParameters;
    // By parameter: a number parameter no declaration types, which holds
    // what its caller passed as it is: a longint handed on (to a command,
    // a method, a member, the result) stays a longint, as the interpreter
    // keeps it, though the code computes with it as a real.
    std::vector<bool> fHeldParameters;
    std::vector<Type> fLocals;       // by index
    // The local arrays, by index: their element type (longints, reals,
    // texts, Booleans), each held in a value cell of the frame that the runtime's
    // commands make and resize, released when the method ends.
    std::vector<Type> fArrays;
    // By local array: an array of Booleans (its element type a longint 1
    // or 0 here, the elements bits); none past its end.
    std::vector<bool> fBooleanArrays;
    // It reads parameters by an expression (${i}): it takes any number of
    // them past fParameters, each of any kind, as it is.
    bool fAnyCount = false;
    bool fHasResult = false;
    Type fResult = Type::kLong;
    // The result is a Boolean (fResult a longint 1 or 0 here, a Boolean
    // cell for the caller).
    bool fBooleanResult = false;
    // The number kind a declaration of $0 gives the result (kLong: a
    // longint, kReal: a real; kAny: none): every value assigned to it is
    // converted to that kind, as a declared local's is, and the caller
    // gets a value of that kind.
    Type fDeclaredResult = Type::kAny;
    // The local that keeps what was assigned to $0, for the code that reads
    // it back (-1: none); every assignment to $0 goes to it too.
    int32_t fResultLocal = -1;
    // A method whose locals pointers point to (fPointedLocals) keeps them
    // among the interpreter's locals of a frame of its own, which the
    // runtime opens at entry and closes at every way out; with fOpensFrame
    // any method does so while the process writes the debug log (the frame
    // the log names).
    bool fOpensFrame = false;
    bool fPointedLocals = false;
    std::vector<Stmt> fBody;
    // The first of the variable sites (z8c_block::kVariableSiteSize each,
    // before the process globals) this method's code may take; the methods
    // of a database take ranges of their own (MethodCode::fVariableSites).
    uint32_t fFirstVariableSite = 0;
};

// A method's code and what its block carries beside it.
struct MethodCode {
    std::vector<uint8_t> fCode;
    std::vector<uint32_t> fRelocations;
    // Declared parameter count, result word, further-parameter kind, one
    // kind word per parameter.
    std::vector<uint16_t> fInfo;
    // The variable sites the code takes, from Method::fFirstVariableSite.
    uint32_t fFirstVariableSite = 0;
    uint32_t fVariableSites = 0;
};

// The code of a method whose routine table has inRoutineSlots slots; false
// with a reason (the construct, with its line) when it cannot be generated.
[[nodiscard]] bool GenerateMethod(const Method& inMethod, uint32_t inRoutineSlots, MethodCode& outCode,
                                  std::string& outError);

}   // namespace z8c
