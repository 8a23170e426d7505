// The processes' bridge to interpreted code: a process started to run
// project methods gets an interpreted language context over the language
// root it was started from, runs its method calls there and ends the
// context with it. Also the parameter block that carries the values of a
// method call from one process to another, and the project methods of a
// language root as method descriptions.
// Thread rule: a parameter block is filled by its creator and then only
// read by the process that runs the call.
#pragma once

#include <vector>

#include "values/ChampVar.h"
#include "values/context/VMethodInfo.h"

class VDBLanguageContext;
class VDBLanguageRoot;

namespace ovak {

// The cells of one method call: cell 0 receives the result, cells 1 to
// GetCount() are the parameters. The block owns what its cells hold.
class V8ZMethodCallParameters : public VObject, public IRefCountable {
public:
    V8ZMethodCallParameters();
    ~V8ZMethodCallParameters() override;
    // Appends a copy of a value; inClone copies objects and collections
    // instead of sharing them. False when memory runs out.
    [[nodiscard]] bool AddCopy(const champvar_template<256>& inValue, bool inClone);
    int32_t GetCount() const { return int32_t(fCells.size()) - 1; }
    champvar_template<256>* GetCells() { return fCells.data(); }
    // The blocks alive in the application (a call's block is freed once
    // the call has run and nobody holds it).
    static int32_t CountLive();

private:
    std::vector<champvar_template<256>> fCells;
};

// A project method of a language root, known by its name.
class V8ZRootMethodInfo : public VMethodInfo {
public:
    V8ZRootMethodInfo(VDBLanguageRoot* inRoot, const VString& inName) : fRoot(inRoot), fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    // The root runs the host database's methods: the host's catalogue
    // entry of that name decides, and the user must belong to the entry's
    // access group; a method it does not list may run.
    bool IsAllowed(VSecurityToken* inToken = nullptr) const override;
    VDBLanguageRoot* GetRoot() const { return fRoot; }

private:
    VDBLanguageRoot* fRoot;
    VString fName;
};

// The runnable project method of that name in the root (retained), or
// null when the root has none.
VMethodInfo* RetainRootMethodInfo(VDBLanguageRoot* inRoot, const VString& inName);

// The contexts the interpreted bridge made for processes that have not
// ended yet.
int32_t CountInterpretedBridgeContexts();

// Installs the interpreted bridge unless another bridge than the default
// one is installed.
void InstallInterpretedLanguageBridge();

// What a layer above the interpreter adds to every language context the
// bridge makes for a process (the database context over the open host
// database): fDidCreateContext runs once the context exists, on the
// process's own task, fWillReleaseContext before it is deleted. Null
// members do nothing. Installing replaces the previous hooks.
struct V8ZProcessContextHooks {
    void (*fDidCreateContext)(VDBLanguageContext* inContext) = nullptr;
    void (*fWillReleaseContext)(VDBLanguageContext* inContext) = nullptr;
};
void SetProcessContextHooks(const V8ZProcessContextHooks& inHooks);
V8ZProcessContextHooks GetProcessContextHooks();

}   // namespace ovak
