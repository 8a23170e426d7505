// Our own compiler library, "8Z Compiler.so": it learns the project methods
// through the application's callbacks, reads each method's tokens, types
// it, generates its x86_64 code and writes the compiled-code blocks. A
// method it cannot type is a compiler error with the method and line; no
// code is written while there is one.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compiler/sdk/Z8CCodeBlock.h"
#include "compiler/sdk/Z8CInterface.h"
#include "compiler/z8c/Z8CBlocks.h"
#include "compiler/z8c/Z8CFrontEnd.h"

namespace z8c {

namespace {

// Four characters packed into one number name the kind of resource that holds a method's tokens.
// Compile passes it to GetResource together with the method's ID.
constexpr uint32_t kMethodTokensKind = z8c_block::FourCC('C', 'C', '8', 'Z');
constexpr uint32_t kRoutineSlots = z8c_block::kRoutineSlotCount;
// Option numbers of the option set.
constexpr int32_t kOptCodeGeneration = 1;
constexpr int32_t kOptRangeChecking = 8;
constexpr int32_t kOptIntel64 = 19;
constexpr int32_t kOptionCount = 32;
// The value kinds of a declared constant (AddConstant).
constexpr int32_t kConstantBoolean = 10, kConstantLongint = 4, kConstantReal = 3, kConstantText = 55;
// The first group of constants that are named, not numbered.
constexpr int16_t kFirstNamedGroup = 15000;

// A relocatable block: the pointer to the bytes, with their size before them.
Z8CHandle lib_NewHandle(int32_t inSize, const void* inData)
{
    // A negative size counts as zero, so the result is then a valid handle to an empty block, not
    // null.
    const size_t size = inSize > 0 ? size_t(inSize) : 0;
    // The block is one allocation: eight bytes of size, then the data. A 5-byte block takes 13
    // bytes, and the handle points at the ninth. calloc zeroes it, so a block made without data
    // reads as zeros.
    auto* bytes = static_cast<char*>(std::calloc(1, size + sizeof(int64_t)));
    auto* handle = static_cast<char**>(std::malloc(sizeof(char*)));
    // Either allocation may have failed. Freeing both is right in each case, as free ignores null.
    if (bytes == nullptr || handle == nullptr) {
        std::free(bytes);
        std::free(handle);
        return nullptr;
    }
    const int64_t stored = int64_t(size);
    std::memcpy(bytes, &stored, sizeof stored);
    *handle = bytes + sizeof(int64_t);
    if (inData != nullptr && size > 0)
        std::memcpy(*handle, inData, size);
    return handle;
}

// Reads the size back from the eight bytes before the data. The handle must not be null and must
// have the layout lib_NewHandle builds, since any other pointer would give a meaningless size.
size_t lib_HandleSize(Z8CHandle inHandle)
{
    int64_t size = 0;
    std::memcpy(&size, *inHandle - sizeof(int64_t), sizeof size);
    return size_t(size);
}

// Undoes lib_NewHandle. The allocation starts eight bytes before the pointer the handle holds, so
// that address is what must be freed, and before the handle itself, which is needed to find it.
// Null is accepted, which Compile relies on when a method has no tokens.
void lib_DisposeHandle(Z8CHandle inHandle)
{
    if (inHandle == nullptr)
        return;
    std::free(*inHandle - sizeof(int64_t));
    std::free(inHandle);
}

// The option set of one compile, counted by references. It starts with one reference, held by the
// caller of NewProject, and deletes itself when the last is released. The private destructor keeps
// others from deleting it or placing it on the stack.
class lib_Project final : public IZ8CProject {
public:
    lib_Project()
    {
        // With these defaults Compile generates and writes code, with range checking on. Options
        // not set here start at 0.
        fOptions[kOptCodeGeneration] = 2;
        fOptions[kOptRangeChecking] = 1;
        fOptions[kOptIntel64] = 1;
    }
    void Retain() override { ++fCount; }
    void Release() override
    {
        if (--fCount == 0)
            delete this;
    }
    // The legacy settings block carries nothing this compiler reads.
    bool LoadLegacySettings(const void*, int32_t) override { return true; }
    // Numbers outside 0 to 31 read as 0, and SetOption ignores them, so an option number this
    // compiler does not know does no harm.
    int32_t GetOption(int32_t inNumber) override
    {
        return inNumber >= 0 && inNumber < kOptionCount ? fOptions[inNumber] : 0;
    }
    void SetOption(int32_t inNumber, int32_t inValue) override
    {
        if (inNumber >= 0 && inNumber < kOptionCount)
            fOptions[inNumber] = inValue;
    }

private:
    ~lib_Project() = default;
    int fCount = 1;
    int32_t fOptions[kOptionCount] = {};
};

// One project method as the application declared it. Its place in fMethods, plus one, is the
// number calls are resolved by, while fID names its token resource and appears in its errors. The
// two must not be mixed up.
struct lib_Method {
    std::string fName;   // as declared (UTF-8)
    int32_t fID = 0;
};

// Gathers the project through callbacks and compiles it. Compile asks the application for each
// sort of item, and the application answers through the Add methods, which fill fMethods,
// fCommands and fDirectory. Those that return true without storing anything accept items this
// compiler makes no use of. An instance ends through Destroy.
class lib_Compiler final : public IZ8CCompiler {
public:
    explicit lib_Compiler(I8ZCto8Z* inCallbacks) : fCallbacks(inCallbacks) {}

    void Destroy() override { delete this; }
    Z8CHandle NewHandle(int32_t inSize, const void* inData) override { return lib_NewHandle(inSize, inData); }
    IZ8CProject* NewProject() override { return new lib_Project(); }

    // Runs in four stages: gather the project and read signatures, type all methods repeatedly
    // until no new fact appears, type them a last time and generate code, then write the blocks.
    // It returns false for errors, for a Yield that says stop and for a failed write. Blocks are
    // written only in the last stage, so stopping earlier leaves none behind.
    bool Compile(IZ8CProject* inProject) override
    {
        // What an earlier compile gathered is dropped first. Without this, a second Compile on the
        // same object would append the methods again and shift their numbers.
        fMethods.clear();
        fCommands.clear();
        fErrors = 0;
        if (!fCallbacks->GetProjectMethods())
            return false;
        // The commands' parameter tables, which calls of them are typed by.
        fCallbacks->GetCommands();
        // The constants, whose values the code holds.
        fDirectory = MethodDirectory();
        (void)fCallbacks->GetConstants();
        // The forms, whose objects declare the variables they show.
        (void)fCallbacks->GetForms();
        // The methods' tokens and what each declares by its use.
        MethodDirectory directory;
        // The constants and form variables gathered in fDirectory move into the directory this
        // compile types against. This has to come after GetConstants and GetForms, because later
        // additions to fDirectory would not be seen here.
        directory.fCommands = fCommands;
        directory.fNumberedConstants = std::move(fDirectory.fNumberedConstants);
        directory.fNamedConstants = std::move(fDirectory.fNamedConstants);
        directory.fFormVariables = std::move(fDirectory.fFormVariables);
        // lines, typed and later compiled run parallel to fMethods: the same index means the same
        // method in all of them.
        std::vector<MethodLines> lines(fMethods.size());
        std::vector<Method> typed(fMethods.size());
        for (size_t m = 0; m < fMethods.size(); ++m) {
            // Method numbers start at 1, so that 0 can mean no method, as takeAnyValue assumes.
            const uint32_t number = uint32_t(m + 1);
            std::string upper = fMethods[m].fName;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 32);
            // Names are matched in upper case, but only the letters a to z are folded; the bytes
            // of accented UTF-8 letters stay as they are. If two names fold to the same text, the
            // later method holds the entry. It is made before the tokens are read, so calls to an
            // unreadable method still find a number.
            directory.fNumbers[upper] = number;
            Z8CHandle tokens = fCallbacks->GetResource(kMethodTokensKind, fMethods[m].fID);
            std::string error;
            const bool read = tokens != nullptr && ReadPackedMethod(reinterpret_cast<const uint8_t*>(*tokens),
                                                                    lib_HandleSize(tokens), lines[m], error);
            // ReadPackedMethod has put what it read into lines[m], so the tokens can go before the
            // result is looked at. This way the error path needs no release of its own.
            lib_DisposeHandle(tokens);
            if (!read) {
                Error(fMethods[m], 0, tokens == nullptr ? "the method's tokens cannot be read" : error);
                continue;
            }
            typed[m].fNumber = number;
            uint16_t parameters = 0;
            // Fills in the parameter count and whether there is a result. The scans below all take
            // that count, so this must run first.
            ScanSignature(lines[m], parameters, typed[m].fHasResult);
            // Numbers default to reals.
            typed[m].fParameters.assign(parameters, Type::kReal);
            typed[m].fBooleanParameters = ScanDeclaredBooleans(lines[m], parameters);
            // Booleans and the longints the first lines declare are held
            // as longints.
            const std::vector<bool> longints = ScanLeadingLongints(lines[m], parameters);
            for (uint16_t p = 0; p < parameters; ++p)
                if (typed[m].fBooleanParameters[p] || longints[p])
                    typed[m].fParameters[p] = Type::kLong;
            // The scans run from weak to strong: a text declaration overrides the longint or
            // Boolean type set above, and a time overrides a text. Each override also clears the
            // Boolean mark, since the parameter is no longer held as 0 or 1.
            const std::vector<bool> texts = ScanDeclaredTexts(lines[m], parameters);
            for (uint16_t p = 0; p < parameters; ++p)
                if (texts[p]) {
                    typed[m].fParameters[p] = Type::kText;
                    typed[m].fBooleanParameters[p] = false;
                }
            // Times are passed on as values of any kind, as dates are.
            const std::vector<bool> times = ScanDeclaredTimes(lines[m], parameters);
            for (uint16_t p = 0; p < parameters; ++p)
                if (times[p]) {
                    typed[m].fParameters[p] = Type::kAny;
                    typed[m].fBooleanParameters[p] = false;
                    // A time parameter is marked among the date parameters too, because both are
                    // passed as values of any kind. The list is sized to all parameters first, so
                    // that it can be indexed by any of them.
                    directory.fDateParameters[number].resize(parameters, false);
                    directory.fDateParameters[number][p] = true;
                }
            directory.fTimeParameters[number] = times;
            // Copied only now, after texts and times have cleared their Boolean marks, so that
            // callers see the final marks.
            directory.fBooleanParameters[number] = typed[m].fBooleanParameters;
            directory.fTextParameters[number] = texts;
            // A result is taken for a real until the passes below find it to be something else.
            typed[m].fResult = Type::kReal;
            directory.fParameters[number] = parameters;
            // One line that reads a parameter by an expression is enough to mark the whole method,
            // both for its callers through the directory and for its own typing.
            if (std::any_of(lines[m].fLines.begin(), lines[m].fLines.end(), ReadsParameterByExpression)) {
                directory.fAnyCountMethods.insert(number);
                typed[m].fAnyCount = true;
            }
            directory.fResults[number] = typed[m].fHasResult;
            directory.fLongResults[number] = typed[m].fHasResult && ScanDeclaredResult(lines[m]) == Type::kLong;
            // Gives the application a turn after each method. A false answer ends the compile
            // without an error being reported.
            if (!fCallbacks->Yield())
                return false;
        }
        // A method assigned a Boolean (a text, an object) result gives
        // Booleans (texts, objects) to its callers, whose typing may then find more of them:
        // the methods are typed over until no new one turns up.
        auto trial = [&typed](size_t inMethod) {
            Method method;
            method.fNumber = typed[inMethod].fNumber;
            method.fParameters = typed[inMethod].fParameters;
            method.fBooleanParameters = typed[inMethod].fBooleanParameters;
            method.fHasResult = typed[inMethod].fHasResult;
            method.fResult = typed[inMethod].fResult;
            return method;
        };
        // A parameter used as a text (an object, a pointer) takes texts
        // (objects, pointers) from its callers.
        auto takeParameter = [&typed, &directory](size_t inMethod, int16_t inParameter, Type inType) {
            // Parameters count from 1, and 0 means TypeMethod reported none. For parameter 2 of 3,
            // index 1 is changed; parameter 0 or 4 changes nothing and returns false, so the pass
            // goes on to the next case.
            if (inParameter <= 0 || size_t(inParameter) > typed[inMethod].fParameters.size())
                return false;
            const uint32_t number = typed[inMethod].fNumber;
            const size_t count = typed[inMethod].fParameters.size();
            typed[inMethod].fParameters[size_t(inParameter - 1)] = inType;
            typed[inMethod].fBooleanParameters[size_t(inParameter - 1)] = false;
            // The type picks the list that callers are typed by. Values of any kind share the date
            // list, and whatever is not an object, a pointer or of any kind is taken for a text.
            auto& marks = inType == Type::kObject    ? directory.fObjectParameters
                          : inType == Type::kPointer ? directory.fPointerParameters
                          : inType == Type::kAny     ? directory.fDateParameters
                                                     : directory.fTextParameters;
            marks[number].resize(count, false);
            marks[number][size_t(inParameter - 1)] = true;
            return true;
        };
        // A method that no longer types once a parameter takes texts for a
        // character assigned to it, but types with the parameter a number:
        // the parameter stays a number (another use types it so), and the
        // runtime replaces the character when it holds a text.
        auto keepNumber = [&typed, &directory, &lines, &trial](size_t inMethod) {
            const uint32_t number = typed[inMethod].fNumber;
            // The parameters that became texts only because of a character assigned to them. Only
            // these may go back to numbers; a parameter made a text for another reason is not
            // tried.
            auto& taken = directory.fCharacterTextParameters[number];
            for (const int16_t p : taken) {
                // The attempt works on a copy of the whole directory, so a parameter that does not
                // help leaves no trace. The real directory changes only after TypeMethod has
                // succeeded.
                MethodDirectory tried = directory;
                tried.fTextParameters[number][size_t(p - 1)] = false;
                tried.fNumberCharacterParameters[number].insert(p);
                Method method = trial(inMethod);
                method.fParameters[size_t(p - 1)] = Type::kReal;
                // The result type has to match what is already known of the method. Otherwise the
                // trial could fail over the result and say nothing about the parameter.
                method.fResult = directory.fBooleanResults[number]  ? Type::kLong
                                 : directory.fObjectResults[number] ? Type::kObject
                                 : directory.fDateResults[number]   ? Type::kAny
                                 : directory.fTextResults[number]   ? Type::kText
                                                                    : Type::kReal;
                method.fBooleanResult = directory.fBooleanResults[number];
                int32_t line = 0;
                std::string error;
                if (!TypeMethod(lines[inMethod], tried, method, line, error))
                    continue;
                typed[inMethod].fParameters[size_t(p - 1)] = Type::kReal;
                directory.fTextParameters[number][size_t(p - 1)] = false;
                directory.fNumberCharacterParameters[number].insert(p);
                // Once settled as a number, the parameter leaves the set and is not tried again.
                // The loop cannot continue after the erase, because the function returns at once;
                // p is a copy, so it stays valid.
                taken.erase(p);
                return true;
            }
            return false;
        };
        // A number parameter no declaration types that a caller hands a
        // date holds values of any kind, as the interpreter's parameter
        // holds what it is given, when the method still types so.
        auto takeAnyValue = [&typed, &directory, &lines, &trial](const std::pair<uint32_t, int16_t>& inArgument) {
            // The pair names the called method and its parameter, both counted from 1. It starts
            // as 0 and 0, which the check below turns down when TypeMethod reported no such
            // argument.
            const auto [number, p] = inArgument;
            if (number == 0 || number > typed.size() || p <= 0)
                return false;
            const size_t callee = number - 1;
            Method& method = typed[callee];
            // Only a parameter still at its default type qualifies: a real, not Boolean, not
            // already widened and not declared. The check for already widened also keeps one
            // parameter from being counted as a new find twice.
            if (size_t(p) > method.fParameters.size() || method.fParameters[size_t(p - 1)] != Type::kReal ||
                (size_t(p) <= method.fBooleanParameters.size() && method.fBooleanParameters[size_t(p - 1)]) ||
                directory.fHeldAnyParameters[number].count(p) != 0 ||
                ScanDeclaredParameters(lines[callee], uint16_t(method.fParameters.size()))[size_t(p - 1)])
                return false;
            // The callee, not the caller, is typed again here, against a copy of the directory in
            // which its parameter takes any value. If it no longer types, nothing is changed and
            // the caller's own error stands.
            MethodDirectory tried = directory;
            tried.fHeldAnyParameters[number].insert(p);
            Method attempt = trial(callee);
            attempt.fParameters[size_t(p - 1)] = Type::kAny;
            attempt.fBooleanResult = directory.fBooleanResults[number];
            attempt.fResult = directory.fBooleanResults[number]  ? Type::kLong
                              : directory.fObjectResults[number] ? Type::kObject
                              : directory.fDateResults[number]   ? Type::kAny
                              : directory.fTextResults[number]   ? Type::kText
                                                                 : Type::kReal;
            int32_t line = 0;
            std::string error;
            if (!TypeMethod(lines[callee], tried, attempt, line, error))
                return false;
            method.fParameters[size_t(p - 1)] = Type::kAny;
            directory.fHeldAnyParameters[number].insert(p);
            return true;
        };
        // An upper limit on the passes, so that facts that keep changing cannot hold the compile
        // forever. Three methods with four parameters between them allow 3 + 1 + 4 = 8 passes.
        // Normally the loop ends sooner, with the first pass that finds nothing.
        size_t passes = fMethods.size() + 1;
        for (const Method& method : typed)
            passes += method.fParameters.size();
        for (size_t pass = 0; pass < passes; ++pass) {
            bool found = false;
            for (size_t m = 0; m < fMethods.size(); ++m) {
                const uint32_t number = uint32_t(m + 1);
                // A method whose result kind is known takes this branch and ends with continue.
                // The code after it is thus only for methods whose result still counts as a number
                // or is absent.
                if (directory.fBooleanResults[number] || directory.fTextResults[number] ||
                    directory.fObjectResults[number] || directory.fDateResults[number]) {
                    // Known by its result; its parameters may still turn
                    // out texts.
                    Method method = trial(m);
                    method.fBooleanResult = directory.fBooleanResults[number];
                    // Text is the last choice here because the test above guarantees that at least
                    // one of the four kinds is set.
                    method.fResult = method.fBooleanResult              ? Type::kLong
                                     : directory.fObjectResults[number] ? Type::kObject
                                     : directory.fDateResults[number]   ? Type::kAny
                                                                        : Type::kText;
                    int32_t line = 0;
                    std::string error;
                    int16_t parameter = 0;
                    Type parameterType = Type::kText;
                    bool character = false;
                    std::pair<uint32_t, int16_t> dateArgument;
                    bool any = false;
                    // The null arguments are the findings about the result kind, which is already
                    // known. Only the findings about parameters, characters, values of any kind
                    // and date arguments are asked for.
                    const bool typedNow =
                        TypeMethod(lines[m], directory, method, line, error, nullptr, nullptr, &parameter,
                                   &parameterType, nullptr, nullptr, nullptr, &character, &any, &dateArgument);
                    // At most one finding is taken per method and pass, parameters first. A
                    // changed parameter may change everything else the method reports, so the
                    // other findings are left for the next pass, when it is typed again.
                    if (takeParameter(m, parameter, parameterType)) {
                        if (character)
                            directory.fCharacterTextParameters[number].insert(parameter);
                        found = true;
                    } else if (takeAnyValue(dateArgument)) {
                        found = true;
                    } else if (typedNow && any && directory.fTextResults[number]) {
                        // A text result given a value of any kind holds it
                        // as it is.
                        directory.fTextResults[number] = false;
                        directory.fDateResults[number] = true;
                        directory.fAnyResults[number] = true;
                        found = true;
                    } else if (!typedNow) {
                        found = keepNumber(m) || found;
                    } else if (directory.fAnyResults[number] &&
                               ResultMayStayUnset(method, directory) != directory.fUnsetResults[number]) {
                        // A result of any kind that some way leaves
                        // unassigned: its callers' locals hold it as it is.
                        directory.fUnsetResults[number] = ResultMayStayUnset(method, directory);
                        found = true;
                    }
                    continue;
                }
                Method method = trial(m);
                int32_t line = 0;
                std::string error;
                bool boolean = false, text = false, object = false, date = false, time = false, any = false;
                int16_t parameter = 0;
                Type parameterType = Type::kText;
                bool character = false;
                std::pair<uint32_t, int16_t> dateArgument;
                // All findings are asked for here. Their order below decides which one wins:
                // parameters, then date, object, text and last Boolean. A method that fails to
                // type may still have reported one, so failure is looked at after them.
                const bool typedNow =
                    TypeMethod(lines[m], directory, method, line, error, &boolean, &text, &parameter, &parameterType,
                               &object, &date, &time, &character, &any, &dateArgument);
                if (takeParameter(m, parameter, parameterType)) {
                    if (character)
                        directory.fCharacterTextParameters[number].insert(parameter);
                    found = true;
                } else if (takeAnyValue(dateArgument)) {
                    found = true;
                } else if (date) {
                    // A time, or a result of any kind, is recorded as a date result as well, since
                    // all three are passed as values of any kind. The other two marks tell them
                    // apart.
                    directory.fDateResults[number] = true;
                    directory.fTimeResults[number] = time;
                    directory.fAnyResults[number] = any;
                    found = true;
                } else if (object) {
                    directory.fObjectResults[number] = true;
                    found = true;
                } else if (text) {
                    directory.fTextResults[number] = true;
                    found = true;
                } else if (boolean) {
                    directory.fBooleanResults[number] = true;
                    found = true;
                } else if (!typedNow) {
                    found = keepNumber(m) || found;
                } else if (ResultMayStayUnset(method, directory) != directory.fUnsetResults[number]) {
                    // Its callers' locals that take its number result hold
                    // it as it is.
                    directory.fUnsetResults[number] = ResultMayStayUnset(method, directory);
                    found = true;
                }
            }
            // A whole pass without a find means typing again would give the same answers. One find
            // anywhere asks for another pass over all methods, because callers earlier in the list
            // may depend on it.
            if (!found)
                break;
            if (!fCallbacks->Yield())
                return false;
        }
        std::vector<CompiledMethod> compiled(fMethods.size());
        // Each method's variable sites follow those of the methods before.
        uint32_t variableSites = 0;
        for (size_t m = 0; m < fMethods.size(); ++m) {
            int32_t line = 0;
            std::string error;
            // Until now the result kinds stood only in the directory. They are copied into
            // typed[m] for the final typing, whose outcome is what code is generated from.
            typed[m].fBooleanResult = directory.fBooleanResults[uint32_t(m + 1)];
            if (typed[m].fBooleanResult)
                typed[m].fResult = Type::kLong;
            if (directory.fTextResults[uint32_t(m + 1)])
                typed[m].fResult = Type::kText;
            if (directory.fObjectResults[uint32_t(m + 1)])
                typed[m].fResult = Type::kObject;
            if (directory.fDateResults[uint32_t(m + 1)])
                typed[m].fResult = Type::kAny;
            // The typing that counts: errors met during the passes were not reported, since later
            // facts could still remove them. A failing method does not stop the loop, so that one
            // compile lists the errors of all methods.
            if (!TypeMethod(lines[m], directory, typed[m], line, error)) {
                Error(fMethods[m], line, error);
                ReportFurtherErrors(lines[m], directory, typed[m], fMethods[m], line);
                continue;
            }
            compiled[m].fID = fMethods[m].fID;
            typed[m].fFirstVariableSite = variableSites;
            if (!GenerateMethod(typed[m], kRoutineSlots, compiled[m].fCode, error))
                Error(fMethods[m], 0, error);
            variableSites += compiled[m].fCode.fVariableSites;
            if (!fCallbacks->Yield())
                return false;
        }
        // The gate before any block is written. It also stops the entries of compiled that failed
        // methods left empty from reaching DatabaseBlocksOf.
        if (fErrors > 0)
            return false;
        // With code generation or Intel 64 switched off, the compile serves as a check only: it
        // succeeds without writing anything. The methods have been typed and generated by then, so
        // their errors were still reported.
        if (inProject->GetOption(kOptCodeGeneration) == 0 || inProject->GetOption(kOptIntel64) == 0)
            return true;
        const DatabaseBlocks blocks =
            DatabaseBlocksOf(compiled, kRoutineSlots, inProject->GetOption(kOptRangeChecking) != 0);
        // The tables go first, then the methods. The first write that fails ends the compile, and
        // blocks already written stay where they are.
        for (const auto& [number, bytes] : blocks.fTables)
            if (!Write(z8c_block::kTablesKind, number, bytes))
                return false;
        for (const auto& [id, bytes] : blocks.fMethods)
            if (!Write(z8c_block::kMethodKind, id, bytes))
                return false;
        return true;
    }

    bool AddCommand(int16_t inNumber, bool, const void* inGrammar, int32_t inSize) override
    {
        const auto* bytes = static_cast<const uint8_t*>(inGrammar);
        // The grammar is copied, so the caller's bytes need not outlive the call. A command
        // without one still gets an entry, with an empty table; declaring the same number again
        // replaces the earlier table.
        fCommands[inNumber] =
            bytes != nullptr && inSize > 0 ? std::vector<uint8_t>(bytes, bytes + inSize) : std::vector<uint8_t>();
        return true;
    }
    // The order of these calls decides the method numbers. The name is a length byte followed by
    // that many bytes, so it holds at most 255; a null name leaves it empty.
    bool AddProjectMethod(const unsigned char* inName, int32_t inID, int32_t, int32_t) override
    {
        lib_Method method;
        if (inName != nullptr)
            method.fName.assign(reinterpret_cast<const char*>(inName + 1), inName[0]);
        method.fID = inID;
        fMethods.push_back(method);
        return true;
    }
    bool AddDatabaseMethod(int16_t, int32_t, int32_t) override { return true; }
    bool AddComponent(int32_t, const unsigned char*, bool, int32_t, int32_t) override { return true; }
    bool AddComponentMethod(int32_t, const unsigned char*, const int16_t*, const int16_t*) override { return true; }
    bool AddExternal(const unsigned char*, const unsigned char*, int16_t, int16_t, int32_t, const unsigned char*,
                     bool) override
    {
        return true;
    }
    bool AddExternalVariable(const unsigned char*, bool) override { return true; }
    // Stores a constant under its number, its name or both. Group and index are packed into one
    // key, the group in the upper half: group 2, index 5 gives 0x00020005. A value whose length
    // does not fit its kind is skipped but still answered with true, so the application goes on
    // declaring.
    bool AddConstant(const unsigned char* inName, int16_t inList, int16_t inIndex, int32_t inType, const void* inValue,
                     int32_t inLength) override
    {
        NamedConstant constant;
        switch (inType) {
            case kConstantBoolean:
            case kConstantLongint:
                if (inValue == nullptr || inLength != 4)
                    return true;
                std::memcpy(&constant.fLongint, inValue, 4);
                constant.fKind =
                    inType == kConstantBoolean ? NamedConstant::Kind::kBoolean : NamedConstant::Kind::kLongint;
                // Any nonzero Boolean is held as 1, so that the same truth value always has the
                // same number.
                if (inType == kConstantBoolean)
                    constant.fLongint = constant.fLongint != 0 ? 1 : 0;
                break;
            case kConstantReal:
                // A real, or a 64-bit integer: its real, then the integer.
                if (inValue == nullptr || (inLength != 8 && inLength != 16))
                    return true;
                std::memcpy(&constant.fReal, inValue, 8);
                constant.fKind = NamedConstant::Kind::kReal;
                // The 16-byte form sets both values: the real from the first eight bytes, the
                // integer from the last eight. The kind then says that the integer is the one to
                // go by.
                if (inLength == 16) {
                    std::memcpy(&constant.fLong8, static_cast<const uint8_t*>(inValue) + 8, 8);
                    constant.fKind = NamedConstant::Kind::kLong8;
                }
                break;
            case kConstantText:
                if (inLength < 0 || (inLength > 0 && inValue == nullptr))
                    return true;
                // The length counts 16-bit units, not bytes: a length of 3 copies 6 bytes.
                constant.fText.resize(size_t(inLength));
                if (inLength > 0)
                    std::memcpy(constant.fText.data(), inValue, size_t(inLength) * 2);
                constant.fKind = NamedConstant::Kind::kText;
                break;
            default:
                return true;   // a kind the code does not hold: its uses are refused
        }
        // Constants of named groups are found by their names only.
        if (inList >= 0 && inList < kFirstNamedGroup)
            (void)fDirectory.fNumberedConstants.emplace((uint32_t(uint16_t(inList)) << 16) | uint16_t(inIndex),
                                                        constant);
        // The numbered entry above has its own copy, so the constant can be moved away here; this
        // has to stay its last use. Since emplace keeps an existing entry, the first constant
        // declared under a name wins.
        if (inName != nullptr && inName[0] > 0) {
            std::string upper(reinterpret_cast<const char*>(inName + 1), inName[0]);
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 32);
            (void)fDirectory.fNamedConstants.emplace(std::move(upper), std::move(constant));
        }
        return true;
    }
    bool AddVariable(const unsigned char*, int32_t) override { return true; }
    bool AddTable(int16_t, const unsigned char*, int32_t, int32_t) override { return true; }
    bool AddField(int16_t, int16_t, int16_t, const unsigned char*, int32_t, int16_t) override { return true; }
    // A form's objects are asked for while the form is declared.
    bool AddForm(int16_t inTable, int32_t inFormID, const unsigned char*, int32_t) override
    {
        (void)fCallbacks->GetFormObjectsInfo(this, inFormID, inTable);
        return true;
    }
    // A variable an object shows: a number when the object sets it (flag
    // 1) or is an indicator (data type 3), an array when it shows one (flag
    // 4) or is an array list box (data type 7).
    bool AddFormObject(void*, int32_t inKind, const unsigned char* inName, int16_t, int16_t, int32_t inDataType,
                       int32_t, const unsigned char*, uint32_t inExtra) override
    {
        // Only objects of kinds 1 and 2 that have a name are looked at. The kind is also part of
        // the key below, so the same name under each kind is two separate variables.
        if ((inKind != 1 && inKind != 2) || inName == nullptr || inName[0] == 0)
            return true;
        // Number and array do not exclude each other. An extra value of 5 has bits 1 and 4 set and
        // marks both.
        const bool number = (inExtra & 1) != 0 || inDataType == 3;
        const bool array = (inExtra & 4) != 0 || inDataType == 7;
        if (!number && !array)
            return true;
        std::string upper(reinterpret_cast<const char*>(inName + 1), inName[0]);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        // Several objects, on one form or many, may show the same variable. The marks are added up
        // and never cleared, so the order in which forms are declared makes no difference.
        MethodDirectory::FormVariable& declared = fDirectory.fFormVariables[{inKind, upper}];
        declared.fNumber = declared.fNumber || number;
        declared.fArray = declared.fArray || array;
        return true;
    }
    // This compiler does not analyse embedded SQL yet.
    bool AppendTokenBytes(Z8CHandle, const void*, int32_t) override { return false; }
    bool AppendToken(Z8CHandle, int32_t) override { return false; }
    int32_t AddFormula(Z8CHandle, Z8CHandle) override { return -1; }

private:
    ~lib_Compiler() = default;

    // The errors of a method after its first one (at inLine), so that one
    // compile lists them all: the method is typed again with the statements
    // of each failing line left out, until it types or the line left out
    // would change its blocks (an opening or closing keyword, whose block
    // cannot be typed without it).
    void ReportFurtherErrors(const MethodLines& inLines, const MethodDirectory& inDirectory, const Method& inMethod,
                             const lib_Method& inNamed, int32_t inLine)
    {
        // Works on a copy, because statements are emptied below. Compile has already reported the
        // error at inLine, so only later ones are reported here.
        MethodLines lines = inLines;
        int32_t failed = inLine;
        for (size_t round = 0; round < lines.fLines.size(); ++round) {
            bool left = false;
            // One line number can cover several statements, and all of them are emptied. They are
            // cleared, not removed, so that fLines and fNumbers keep matching by index.
            for (size_t s = 0; s < lines.fLines.size(); ++s) {
                if (lines.fNumbers[s] != failed || lines.fLines[s].empty())
                    continue;
                if (frontend::OpensOrClosesBlock(lines.fLines[s]))
                    return;
                lines.fLines[s].clear();
                left = true;
            }
            // Nothing left to empty on that line, for instance because the error carries no real
            // line number. Typing again would give the same error, so the search ends.
            if (!left)
                return;
            Method again;
            again.fNumber = inMethod.fNumber;
            again.fParameters = inMethod.fParameters;
            again.fBooleanParameters = inMethod.fBooleanParameters;
            again.fHasResult = inMethod.fHasResult;
            again.fResult = inMethod.fResult;
            again.fBooleanResult = inMethod.fBooleanResult;
            int32_t line = 0;
            std::string error;
            if (TypeMethod(lines, inDirectory, again, line, error) || line <= failed)
                return;
            Error(inNamed, line, error);
            failed = line;
        }
    }

    void Error(const lib_Method& inMethod, int32_t inLine, const std::string& inText)
    {
        ++fErrors;
        unsigned char name[256] = {};
        const size_t length = inMethod.fName.size() < 255 ? inMethod.fName.size() : 255;
        name[0] = uint8_t(length);
        std::memcpy(name + 1, inMethod.fName.data(), length);
        std::string message = inText;
        fCallbacks->NewError(inMethod.fID, inLine, name, message.data(), int32_t(message.size()), true, 0, 0);
    }

    bool Write(uint32_t inKind, int32_t inNumber, const Block& inBytes)
    {
        // SetResource gets a pointer to bytes it could change, so it is given a copy and the block
        // stays as it was.
        std::vector<uint8_t> copy = inBytes;
        // The callback answers 0 for success, which is turned into true here.
        return fCallbacks->SetResource(inKind, inNumber, copy.data(), int32_t(copy.size())) == 0;
    }

    // Borrowed, not owned: Destroy does not release it, and it has to stay valid for as long as
    // the compiler is used.
    I8ZCto8Z* fCallbacks;
    std::vector<lib_Method> fMethods;
    std::map<int16_t, std::vector<uint8_t>> fCommands;
    // The constants the callbacks declare, gathered for the compile.
    MethodDirectory fDirectory;
    int32_t fErrors = 0;
};

}   // namespace

}   // namespace z8c

// The entry point of the library. C linkage and default visibility keep the name plain and
// exported, so that it can be looked up at run time. The caller gets a new compiler, to be ended
// with Destroy, or null when it passes no callbacks, without which nothing could be compiled.
extern "C" __attribute__((visibility("default"))) IZ8CCompiler* Z8C_Init(I8ZCto8Z* inCallbacks, void*)
{
    if (inCallbacks == nullptr)
        return nullptr;
    return new z8c::lib_Compiler(inCallbacks);
}
