// The front end of the compiler library: the packed tokens of a method (as
// the application hands them through GetResource) read line by line and
// typed into the code generator's statements. What this compiler types so
// far: longint locals, parameters and results, longint constants, the
// operators + - * and the comparisons (evaluated strictly left to right, as
// the language does), parentheses, If/Else/End if, While/End while,
// calls of other project methods, calls of language commands whose
// parameters are all numbers or Booleans passed by value, and Booleans in
// locals (a local holds what its first assignment gives it), And, Or and
// conditions, Boolean results (a method assigned a Boolean result), and the
// declarations of longint, real and Boolean locals and parameters, and
// texts: text constants and locals (a local holds a text when its first
// assignment gives one, or by "Declare text"), + between texts, their
// comparisons, the length of a text and the code of its first character,
// text parameters (declared so, or used as texts) and text results (a
// method assigned a text result) between methods; $0 read back; local
// arrays of one dimension (declared, their elements read and assigned,
// their length); objects and collections (made by their commands, in
// locals, parameters and results, their members read and set, member
// functions called; a member takes the type of its use); process and
// interprocess variables, the elements and counts of their arrays (their
// elements assigned too), fields of the current record and what pointers
// to those variables and to fields point to, each of the kind it holds when the code
// runs and taken as the type of its use; locals that pointers point to and
// local arrays of two dimensions, kept among the interpreter's locals of
// the method's frame and reached as those variables are; pointer parameters
// (followed as pointers, or declared so); elements of arrays
// of two dimensions; For each over a collection or an
// object's names, between its bounds, with Until or While conditions, as
// the interpreter's iterator gives them (as the method files keep it, an
// iterator local and a loop over its next elements, or as one statement);
// tables, fields, operators and process or interprocess variables handed
// to commands (which reach the variable by its name; a local goes as a cell
// holding its value, which comes back into it after the command), the
// parameters of commands whose tables have groups and alternatives matched
// by what the call gives, values of any kind and dates passed on, dates
// held in locals, parameters and results (a parameter declared a date, or
// handed to a command where it takes one; a method assigned a date gives
// dates; a date plus or minus days, the days between
// two dates and their comparisons applied by the runtime as the
// interpreter applies them), the item
// of a For each that nothing types held as it is,
// commands whose last parameter repeats; parameters assigned (of their
// type; one declared longint takes longints); characters assigned to text
// locals and parameters, the result, variables and elements of arrays;
// pointers to elements of two dimensions and elements of two dimensions
// after a pointer; date and time locals handed to commands; 64-bit
// constants (operators on them applied by the runtime); a local typed by its use (a
// member read or set on it makes it an object; one assigned a value of any
// kind, or an item of For each, is typed again as a text or an object
// where its uses want one); the variables that the forms' objects declare
// numbers or arrays, as declared (no text assigned to them, no element taken
// of a number). Anything else is refused with its line, never compiled some
// other way.
// Standalone: the standard library and the code generator's types.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "compiler/z8c/Z8CCodeGen.h"

namespace z8c {

// A named constant of the database, as the compile is told of it: a
// longint, a real, a 64-bit integer, a text or a Boolean (a longint 1 or 0).
struct NamedConstant {
    enum class Kind { kLongint, kReal, kLong8, kText, kBoolean };
    Kind fKind = Kind::kLongint;
    int32_t fLongint = 0;
    int64_t fLong8 = 0;
    double fReal = 0;
    std::u16string fText;
};

// The project methods a compile knows: compiled method number by upper-case
// name, and each method's declared parameter count and result.
struct MethodDirectory {
    std::map<std::string, uint32_t> fNumbers;
    std::map<uint32_t, uint16_t> fParameters;
    // The methods that read a parameter by an expression (${i}): they take
    // any number of parameters past those they name by number.
    std::set<uint32_t> fAnyCountMethods;
    std::map<uint32_t, bool> fResults;
    // The parameters each method declares Boolean (ScanDeclaredBooleans).
    std::map<uint32_t, std::vector<bool>> fBooleanParameters;
    // The methods whose result is a Boolean (assigned one, TypeMethod's
    // outBooleanResult).
    std::map<uint32_t, bool> fBooleanResults;
    // The parameters each method declares text (ScanDeclaredTexts).
    std::map<uint32_t, std::vector<bool>> fTextParameters;
    // The parameters (by number, $1 onward) each method took texts in only
    // because a character is assigned to them ($1[[i]]:=value), and those
    // that stay numbers (another use types them so): a character assigned
    // to one is then replaced by the runtime if the parameter holds a text
    // when the code runs, as the interpreter does, or raises its error.
    std::map<uint32_t, std::set<int16_t>> fCharacterTextParameters;
    std::map<uint32_t, std::set<int16_t>> fNumberCharacterParameters;
    // The parameters each method uses as objects.
    std::map<uint32_t, std::vector<bool>> fObjectParameters;
    // The parameters each method follows as pointers.
    std::map<uint32_t, std::vector<bool>> fPointerParameters;
    // The parameters each method takes dates in (as values of any kind).
    std::map<uint32_t, std::vector<bool>> fDateParameters;
    // Those of them declared times (ScanDeclaredTimes): they take times.
    std::map<uint32_t, std::vector<bool>> fTimeParameters;
    // The number parameters no declaration types that a compiled caller
    // hands a date (by number, $1 onward): they hold whatever they are
    // given as it is (a number, a date, a time), as values of any kind, as
    // the interpreter's parameters do.
    std::map<uint32_t, std::set<int16_t>> fHeldAnyParameters;
    // The methods whose result is a text (assigned one, TypeMethod's
    // outAssignedText).
    std::map<uint32_t, bool> fTextResults;
    // The methods whose result is an object (outAssignedObject).
    std::map<uint32_t, bool> fObjectResults;
    // The methods whose result is a date, held as a value of any kind
    // (outAssignedDate).
    std::map<uint32_t, bool> fDateResults;
    // Those of them whose result is a time (outAssignedTime).
    std::map<uint32_t, bool> fTimeResults;
    // Those of them whose result is of any kind rather than a date
    // (outAssignedAny): their callers take it as the type of its use.
    std::map<uint32_t, bool> fAnyResults;
    // The methods with a number result that some way through them leaves
    // unassigned (ResultMayStayUnset): a local no declaration types that
    // takes such a result holds it as it is, undefined too.
    std::map<uint32_t, bool> fUnsetResults;
    // The methods whose result is declared a longint (ScanDeclaredResult):
    // their callers take it as a longint.
    std::map<uint32_t, bool> fLongResults;
    // The parameter table of each command that compiled code may call, by
    // command number (the bytes of the language's prototype table).
    std::map<int16_t, std::vector<uint8_t>> fCommands;
    // The database's constants, the first of each kept, as the running
    // code looks them up: those of numbered groups by group and index (the
    // group in the high half), every one by its upper-case name.
    std::map<uint32_t, NamedConstant> fNumberedConstants;
    std::map<std::string, NamedConstant> fNamedConstants;
    // The process and interprocess variables that the objects of the
    // database's forms declare, by scope (1 process, 2 interprocess) and
    // upper-case name: a number the object sets itself (buttons, check
    // boxes, radio buttons, indicators) or an array (pop-up menus, drop-down
    // lists, combo boxes, tabs, list boxes and their columns). A text is
    // never assigned to either, nor is an element taken of a number.
    struct FormVariable {
        bool fNumber = false;
        bool fArray = false;
    };
    std::map<std::pair<int, std::string>, FormVariable> fFormVariables;
};

// One method's statements, each the tokens of one statement, and the
// method's line (1-based) of each: a line of the method files holding
// several statements (a For each or a Use as the method files keep them)
// gives one entry per statement, all with its line.
struct MethodLines {
    std::vector<std::vector<uint8_t>> fLines;
    std::vector<int32_t> fNumbers;
};

// Whether some way through a typed method's statements assigns no result
// (a Then or an Else, a loop that may not run, an assignment whose value
// may fail on a caught error, which stores nothing).
[[nodiscard]] bool ResultMayStayUnset(const Method& inMethod, const MethodDirectory& inDirectory);

// Whether reading a typed value can fail on a caught error, which ends the
// statement before its assignment: an index, a member, a field, a pointer
// followed, an interpreted variable, or the result of a method that may
// leave it unset (an operator on it raises, the assignment is then not
// made; taken alone, it is undefined).
[[nodiscard]] bool ValueMayFail(const Expr& inExpr, const MethodDirectory& inDirectory);

namespace frontend {
// Whether a statement's tokens open, divide or close a block (If, Else,
// End if, loops, Case of and its cases), its first token aside from comments.
[[nodiscard]] bool OpensOrClosesBlock(const std::vector<uint8_t>& inTokens);
}   // namespace frontend

// Splits a packed token stream into its lines; false when it is malformed.
[[nodiscard]] bool ReadPackedMethod(const uint8_t* inData, size_t inSize, MethodLines& outLines, std::string& outError);

// What a method declares by its use: the highest parameter it reads, and
// whether it assigns its result (or declares it a number).
void ScanSignature(const MethodLines& inLines, uint16_t& outParameters, bool& outResult);
// Whether a line that declares nothing reads or assigns a parameter by an
// expression (${i}).
bool ReadsParameterByExpression(const std::vector<uint8_t>& inTokens);
// The parameters a method declares Boolean ("Declare boolean($n)"), by
// parameter, for inParameters parameters; its callers pass them Booleans.
std::vector<bool> ScanDeclaredBooleans(const MethodLines& inLines, uint16_t inParameters);
// The parameters a method declares text ("Declare text($n)"); its callers
// pass them texts.
std::vector<bool> ScanDeclaredTexts(const MethodLines& inLines, uint16_t inParameters);
// The parameters a method declares time ("Declare time($n)"); its callers
// pass them times, as values of any kind.
std::vector<bool> ScanDeclaredTimes(const MethodLines& inLines, uint16_t inParameters);
// The parameters a method declares, of whatever kind.
std::vector<bool> ScanDeclaredParameters(const MethodLines& inLines, uint16_t inParameters);
// The parameters the method's leading declarations (the lines before any
// that does something else) declare longints, and no declaration gives
// another kind: they hold longints wherever the method reads them, and the
// method takes them as longints.
std::vector<bool> ScanLeadingLongints(const MethodLines& inLines, uint16_t inParameters);
// The number kind the last declaration of $0 gives the result (kLong, kReal),
// or kAny when none declares it a number.
Type ScanDeclaredResult(const MethodLines& inLines);

// Types a method into statements; false with the line (1-based) and what
// cannot be compiled. *outAssignedBoolean (when given) tells whether a
// Boolean was assigned to $0, even when the typing failed for it: the
// method then types with a Boolean result. *outAssignedText likewise for a
// text assigned to $0. *outTextParameter: a parameter not declared a
// number that the typing met where a text is expected (0 for none); the
// method then types with a text parameter there (*outParameterType: a
// text, an object for a parameter met where an object is expected, a
// pointer for one followed as a pointer, a value of any kind for one used
// or declared as a date).
// *outAssignedObject: an object was assigned to $0; *outAssignedDate: a
// date or a time was; *outAssignedTime: a time was. *outCharacterParameter:
// the text parameter was met as the target of a character assignment.
// *outAssignedAny: a value of any kind that is no date (what a pointer
// points to) was assigned to $0, and no date: the result holds it as it is
// (*outAssignedDate is then true too). *outDateArgument: a date handed to
// a number parameter of a method that no declaration types (the method's
// number and the parameter's; 0 for none): that method may hold values of
// any kind there.
[[nodiscard]] bool TypeMethod(const MethodLines& inLines, const MethodDirectory& inDirectory, Method& ioMethod,
                              int32_t& outLine, std::string& outError, bool* outAssignedBoolean = nullptr,
                              bool* outAssignedText = nullptr, int16_t* outTextParameter = nullptr,
                              Type* outParameterType = nullptr, bool* outAssignedObject = nullptr,
                              bool* outAssignedDate = nullptr, bool* outAssignedTime = nullptr,
                              bool* outCharacterParameter = nullptr, bool* outAssignedAny = nullptr,
                              std::pair<uint32_t, int16_t>* outDateArgument = nullptr);

}   // namespace z8c
