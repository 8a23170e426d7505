// The front end's locals: the locals, arrays, hidden and boxed locals of a
// method, the variables it reads, and the shape of its typing.

#include "compiler/z8c/detail/Z8CFrontEndPrivate.h"

namespace z8c::frontend {

// The first use of a name decides its type for good. Later calls return the index found and ignore
// inBoolean, inType and inLoose, so the order in which a method's uses are typed matters.
int32_t fe_Typer::LocalIndex(const uint8_t* inToken, bool inBoolean, Type inType, bool inLoose)
{
    const std::string name = fe_Upper(inToken + 2);
    auto found = fLocals.find(name);
    if (found != fLocals.end())
        return found->second;
    // Arrays and boxed locals are refused before anything is added, so a refused name leaves no
    // slot behind.
    if (fArrays.count(name) != 0)
        throw fe_Refusal{"the array " + name + " used as a value"};
    if (fBoxedLocals.count(name) != 0)
        throw fe_Refusal{"a local a pointer points to, where this compiler does not take one yet"};
    // The index is the size before the slot is added. Nothing may add another slot until the
    // push_back below, or the name would lead to the wrong one.
    const auto index = int32_t(fMethod.fLocals.size());
    fLocals.emplace(name, index);
    // A local whose members the method reads or sets holds an object
    // unless its first value says otherwise; one its uses type.
    if (inType == Type::kReal && !inBoolean && (inLoose || HintOf(name) == Type::kAny || HintOf(name) == Type::kLong) &&
        HintOf(name) != Type::kReal)
        inType = HintOf(name);
    else if (inType == Type::kText && HintOf(name) == Type::kAny)
        inType = Type::kAny;
    else if (inType == Type::kReal && !inBoolean && fMemberLocals.count(name) != 0)
        inType = Type::kObject;
    // A hint of kAny or kLong has been taken by now for any untyped local, other hints only for a
    // loose one: hinted kText, a local that is not loose stays kReal, or becomes an object if its
    // members are used. Locals that are still kReal and loose are recorded because Expression may
    // read them as texts.
    if (inLoose && inType == Type::kReal && !inBoolean)
        fLooseLocals.insert(index);
    // Booleans have no slot type of their own. The kLong slot and the entry in fBooleanLocals
    // belong together, and without the entry the local would be read as a number.
    fMethod.fLocals.push_back(inBoolean ? Type::kLong : inType);
    if (inBoolean)
        fBooleanLocals.insert(index);
    return index;
}

// The list of flags may be shorter than the list of arrays; an index past its end counts as not
// Boolean. So does -1, which becomes a huge size_t.
bool fe_Typer::IsBooleanArray(int32_t inArray) const
{
    return size_t(inArray) < fMethod.fBooleanArrays.size() && fMethod.fBooleanArrays[size_t(inArray)];
}

int32_t fe_Typer::ArrayIndex(const uint8_t* inToken) const
{
    const auto found = fArrays.find(fe_Upper(inToken + 2));
    return found != fArrays.end() ? found->second : -1;
}

// The slot gets no name in fLocals, so no token can reach it and the passes that go by name, Shape
// among them, do not see it.
int32_t fe_Typer::HiddenLocal()
{
    fMethod.fLocals.push_back(Type::kReal);
    return int32_t(fMethod.fLocals.size()) - 1;
}

// The key joins a scope, 2 for interprocess and 1 for process, with the name. The pointer returned
// leads into the directory's own entry and is null when there is none, so callers must not free
// it.
const MethodDirectory::FormVariable* fe_Typer::FormVariableOf(const uint8_t* inToken) const
{
    const auto found = fDirectory.fFormVariables.find({inToken[0] == tk_Interprocess ? 2 : 1, fe_Upper(inToken + 2)});
    return found != fDirectory.fFormVariables.end() ? &found->second : nullptr;
}

// Uses the bytes as they stand in the token, not what fe_Upper gives, so the result is not a key
// for the maps that are looked up by fe_Upper.
std::string fe_Typer::VariableName(const uint8_t* inToken)
{
    return (inToken[0] == tk_Interprocess ? "<>" : "") +
           std::string(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
}

// Makes the node for a whole variable; VariableElements may then change it into one for an
// element. fValue is the scope: 1 for process, 2 for interprocess, and 0 in the node BoxedLocal
// makes.
std::unique_ptr<Expr> fe_Typer::Variable(const uint8_t* inToken)
{
    auto variable = std::make_unique<Expr>();
    variable->fKind = Expr::Kind::kVariable;
    variable->fAnyValue = true;
    variable->fType = Type::kReal;
    variable->fValue = inToken[0] == tk_Interprocess ? 2 : 1;
    variable->fMethod = kVariableValue;
    variable->fName.assign(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
    return variable;
}

std::string fe_Typer::BoxedName(const uint8_t* inToken) const
{
    if (inToken[0] != tk_Local || !IsBoxed(inToken))
        throw fe_Refusal{"a pointer to a local this compiler did not see pointed to"};
    if (ArrayIndex(inToken) >= 0)
        throw fe_Refusal{"a pointer to a local array, which this compiler does not make yet"};
    // A pointer has room for a name of 1 to 31 bytes: 31 still passes and 32 is refused.
    if (inToken[2] == 0 || inToken[2] > 31)
        throw fe_Refusal{"a pointer to a local whose name is longer than a pointer holds"};
    return std::string(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
}

// Calls BoxedName for its refusals alone and drops the name it gives. The node is shaped like a
// variable's, so the rest of the typing treats a boxed local as a value of any kind.
std::unique_ptr<Expr> fe_Typer::BoxedLocal(const uint8_t* inToken) const
{
    (void)BoxedName(inToken);
    auto variable = std::make_unique<Expr>();
    variable->fKind = Expr::Kind::kVariable;
    variable->fAnyValue = true;
    variable->fType = Type::kReal;
    variable->fValue = 0;
    variable->fMethod = kVariableValue;
    variable->fName.assign(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
    return variable;
}

std::unique_ptr<Expr> fe_Typer::VariableElements(std::unique_ptr<Expr> inVariable, fe_Line& ioLine)
{
    if (ioLine.Peek()[0] != tk_LeftBracket)
        return inVariable;
    // The node turns from the whole variable into an element. For v{2}{3}, fLeft becomes 2 and
    // fRight 3; with one index fRight stays empty.
    inVariable->fMethod = kVariableElement;
    inVariable->fLeft = ElementIndex(ioLine);
    if (ioLine.Peek()[0] == tk_LeftBracket)
        inVariable->fRight = ElementIndex(ioLine);
    if (ioLine.Peek()[0] == tk_LeftBracket)
        throw fe_Refusal{"an element of an array of more than two dimensions"};
    return inVariable;
}

// No hint and a hint of kReal look the same to the caller, which is why LocalIndex treats kReal as
// nothing to apply.
Type fe_Typer::HintOf(const std::string& inName) const
{
    const auto found = fHints.find(inName);
    return found != fHints.end() ? found->second : Type::kReal;
}

// Finds the locals that could be longints: every assignment seen gives a plain longint and nothing
// else writes them. With outMixed it also collects those given a longint at least once and
// something else at least once. It reads the typed body, so that has to be complete first.
std::set<std::string> fe_Typer::LongintLocals(std::set<std::string>* outMixed) const
{
    std::map<int32_t, bool> assigned;   // by local: only longints so far
    std::set<int32_t> written, someLongint;
    struct Walker {
        std::map<int32_t, bool>& fAssigned;
        std::set<int32_t>& fWritten;
        std::set<int32_t>& fSomeLongint;
        void Of(const Expr& inExpr)
        {
            // A local handed over by reference may be given any value, so it counts as written and
            // is ruled out of both sets.
            if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedLocal && inExpr.fLeft &&
                inExpr.fLeft->fKind == Expr::Kind::kLocal)
                fWritten.insert(inExpr.fLeft->fValue);
            if (inExpr.fLeft)
                Of(*inExpr.fLeft);
            if (inExpr.fRight)
                Of(*inExpr.fRight);
            for (const auto& arg : inExpr.fArgs)
                if (arg)
                    Of(*arg);
        }
        void Of(const std::vector<Stmt>& inBody)
        {
            for (const Stmt& s : inBody) {
                if (s.fKind == Stmt::Kind::kAssignLocal && s.fValue) {
                    const Expr& v = *s.fValue;
                    const bool longint = v.fType == Type::kLong && !v.fBoolean && !v.fAnyValue && !v.fLong8;
                    // The first assignment sets the entry and the later ones can only lower it: a
                    // longint, a real and again a longint give true, false, false.
                    const auto [at, fresh] = fAssigned.emplace(s.fLocal, longint);
                    if (!fresh)
                        at->second = at->second && longint;
                    if (longint)
                        fSomeLongint.insert(s.fLocal);
                } else if (s.fKind == Stmt::Kind::kFor) {
                    // A For writes its counter without an assignment statement, so the counter is
                    // ruled out here.
                    fWritten.insert(s.fLocal);
                }
                for (const Expr* e : {s.fValue.get(), s.fBound.get(), s.fStep.get(), s.fIndex2.get()})
                    if (e != nullptr)
                        Of(*e);
                Of(s.fThen);
                Of(s.fElse);
            }
        }
    } walker{assigned, written, someLongint};
    walker.Of(fMethod.fBody);
    std::set<std::string> out;
    for (const auto& [name, index] : fLocals) {
        const Type type = fMethod.fLocals[size_t(index)];
        const auto found = assigned.find(index);
        // Locals whose type is settled elsewhere are left alone: Booleans, declared ones, counters
        // and the one that keeps $0.
        const bool free = written.count(index) == 0 && fBooleanLocals.count(index) == 0 &&
                          fDeclaredLocals.count(index) == 0 && fCounterLocals.count(name) == 0 &&
                          index != fMethod.fResultLocal;
        // A local that is never assigned has no entry in the map and lands in neither set.
        if ((type == Type::kReal || type == Type::kLong) && found != assigned.end() && found->second && free)
            out.insert(name);
        else if (outMixed != nullptr && type == Type::kReal && found != assigned.end() && !found->second &&
                 someLongint.count(index) != 0 && free && fLooseLocals.count(index) == 0)
            outMixed->insert(name);
    }
    return out;
}

// Finds the locals that may be read before they have a value. The walk carries the set of locals
// surely assigned so far, and a read of a local outside that set is recorded.
std::set<int32_t> fe_Typer::EarlyReadLocals() const
{
    std::set<int32_t> early;
    struct Walker {
        const fe_Typer& fTyper;
        std::set<int32_t>& fEarly;
        void Read(const Expr& inExpr, const std::set<int32_t>& inAssigned)
        {
            if (inExpr.fKind == Expr::Kind::kLocal && inAssigned.count(inExpr.fValue) == 0)
                fEarly.insert(inExpr.fValue);
            // A local handed to a command is the command's to write.
            if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedLocal)
                return;
            if (inExpr.fLeft)
                Read(*inExpr.fLeft, inAssigned);
            if (inExpr.fRight)
                Read(*inExpr.fRight, inAssigned);
            for (const auto& arg : inExpr.fArgs)
                if (arg)
                    Read(*arg, inAssigned);
        }
        // Adds the locals handed over by reference anywhere in the expression. It is called after
        // Read on the same expression, so a plain read there is still judged by what was assigned
        // before.
        static void Handed(const Expr& inExpr, std::set<int32_t>& ioAssigned)
        {
            if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedLocal && inExpr.fLeft &&
                inExpr.fLeft->fKind == Expr::Kind::kLocal)
                ioAssigned.insert(inExpr.fLeft->fValue);
            if (inExpr.fLeft)
                Handed(*inExpr.fLeft, ioAssigned);
            if (inExpr.fRight)
                Handed(*inExpr.fRight, ioAssigned);
            for (const auto& arg : inExpr.fArgs)
                if (arg)
                    Handed(*arg, ioAssigned);
        }
        // After two branches only what both assign is certain: {1,2} and {2,3} leave {2}.
        static std::set<int32_t> Both(const std::set<int32_t>& inA, const std::set<int32_t>& inB)
        {
            std::set<int32_t> out;
            for (int32_t l : inA)
                if (inB.count(l) != 0)
                    out.insert(l);
            return out;
        }
        // The locals surely assigned after the statements, from those
        // surely assigned before.
        std::set<int32_t> Of(const std::vector<Stmt>& inBody, std::set<int32_t> ioAssigned)
        {
            for (const Stmt& s : inBody) {
                switch (s.fKind) {
                    case Stmt::Kind::kIf: {
                        Read(*s.fValue, ioAssigned);
                        Handed(*s.fValue, ioAssigned);
                        // Each branch starts from its own copy of the set. Without an Else the
                        // second result is the set from before, so what only the Then part assigns
                        // does not count afterwards.
                        ioAssigned = Both(Of(s.fThen, ioAssigned), Of(s.fElse, ioAssigned));
                        continue;
                    }
                    case Stmt::Kind::kWhile:
                        // The body may not run at all, so it is walked for its reads and the set
                        // it returns is dropped.
                        Read(*s.fValue, ioAssigned);
                        (void)Of(s.fThen, ioAssigned);
                        continue;
                    case Stmt::Kind::kRepeat:
                        // The body runs once before the condition is tested, so its assignments
                        // count both in the condition and after the loop.
                        ioAssigned = Of(s.fThen, ioAssigned);
                        Read(*s.fValue, ioAssigned);
                        continue;
                    case Stmt::Kind::kFor:
                        for (const Expr* e : {s.fValue.get(), s.fBound.get(), s.fStep.get()})
                            if (e != nullptr)
                                Read(*e, ioAssigned);
                        // Added after the bounds have been read, so a bound that uses the counter
                        // itself is still an early read.
                        ioAssigned.insert(s.fLocal);
                        (void)Of(s.fThen, ioAssigned);
                        continue;
                    default:
                        break;
                }
                // If computing a value may fail, the assignment may not take place, so the local
                // is not counted as assigned.
                bool mayFail = false;
                for (const Expr* e : {s.fValue.get(), s.fBound.get(), s.fStep.get(), s.fIndex2.get()})
                    if (e != nullptr) {
                        // Reading comes before the insertion below: in $x:=$x+1 with a fresh $x,
                        // the $x on the right is an early read.
                        Read(*e, ioAssigned);
                        Handed(*e, ioAssigned);
                        mayFail = mayFail || ValueMayFail(*e, fTyper.fDirectory);
                    }
                if ((s.fKind == Stmt::Kind::kAssignLocal && !mayFail) || s.fKind == Stmt::Kind::kRedefineLocal ||
                    s.fKind == Stmt::Kind::kIterate)
                    ioAssigned.insert(s.fLocal);
                // The local that keeps $0 holds what its assignments give.
                if (s.fKind == Stmt::Kind::kAssignResult && !mayFail && fTyper.fMethod.fResultLocal >= 0)
                    ioAssigned.insert(fTyper.fMethod.fResultLocal);
                // Other statements with bodies are treated like an If, since it is not known here
                // which body runs.
                if (!s.fThen.empty() || !s.fElse.empty())
                    ioAssigned = Both(Of(s.fThen, ioAssigned), Of(s.fElse, ioAssigned));
            }
            return ioAssigned;
        }
    } walker{*this, early};
    (void)walker.Of(fMethod.fBody, {});
    return early;
}

// The field tests come first: they rule out a missing result local, whose index is negative, and
// spare the walk over the whole body in most other cases.
bool fe_Typer::ResultMayBeReadUnassigned() const
{
    return fMethod.fHasResult && fMethod.fResultLocal >= 0 && fMethod.fResult == Type::kReal &&
           !fMethod.fBooleanResult && fMethod.fDeclaredResult == Type::kAny &&
           EarlyReadLocals().count(fMethod.fResultLocal) != 0;
}

std::set<std::string> fe_Typer::MaybeUnassignedLocals() const
{
    const std::set<int32_t> early = EarlyReadLocals();
    std::set<std::string> out;
    for (const auto& [name, index] : fLocals) {
        const Type type = fMethod.fLocals[size_t(index)];
        if (early.count(index) != 0 && (type == Type::kReal || type == Type::kLong || type == Type::kText) &&
            fBooleanLocals.count(index) == 0 && fDeclaredLocals.count(index) == 0 && index != fMethod.fResultLocal)
            out.insert(name);
    }
    return out;
}

// The types are filed by name and not by index, so that slots without a name stay out. A null
// inOnly sets no limit, and inLeftOut wins over inOnly.
fe_Shape fe_Typer::Shape(const std::set<std::string>& inLeftOut, const fe_Shape* inOnly) const
{
    fe_Shape out;
    for (const auto& [name, index] : fLocals)
        if (inLeftOut.count(name) == 0 && (inOnly == nullptr || inOnly->fLocals.count(name) != 0))
            out.fLocals.emplace(name, fMethod.fLocals[size_t(index)]);
    out.fResult = {fAssignedBoolean, fAssignedText, fAssignedObject, fAssignedDate, fAssignedTime, fAssignedAny};
    return out;
}

// Searches the map by its values, so it costs a full pass. Slots from HiddenLocal, AnyLocal and
// BooleanLocal have no entry and give the empty string.
std::string fe_Typer::LocalName(int32_t inIndex) const
{
    for (const auto& [name, index] : fLocals)
        if (index == inIndex)
            return name;
    return std::string();
}

int32_t fe_Typer::AnyLocal()
{
    fMethod.fLocals.push_back(Type::kAny);
    return int32_t(fMethod.fLocals.size()) - 1;
}

int32_t fe_Typer::BooleanLocal()
{
    fMethod.fLocals.push_back(Type::kLong);
    const auto index = int32_t(fMethod.fLocals.size()) - 1;
    // Needed because the kLong slot alone does not show that it holds a Boolean.
    fBooleanLocals.insert(index);
    return index;
}

}   // namespace z8c::frontend
