// The engine callbacks of the bridge that make language objects for the
// engine: formula objects and the expressions the engine evaluates record
// by record, and the language contexts that engine contexts run code in.
// They are called in a language process (or answer null outside one where
// they need one). Also the files and folders behind File and Folder objects
// and the engine's functions as member functions of the language.
#include "database/services/VComponentBridgeDB8Z.h"

#include <memory>
#include <new>

#include "database/detail/VDB8ZLanguageExpression.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VFormulaObject.h"
#include "language/definition/V8ZMemberFunction.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/calling/VJSONFunctionContexts.h"
#include "values/context/VCalcBlock.h"

namespace ovak {

namespace {

// Null outside a language process. SetLanguageContext then does nothing and CreateLanguageContext
// answers null.
VDBLanguageContext_interpreted* bridge_CurrentContext()
{
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    VDBLanguageContext* context = current != nullptr ? current->GetLanguageContext() : nullptr;
    return VDBLanguageContext_interpreted::From(context);
}

// A local static is built on first use, so the services can be installed during the start-up of
// another unit. Both function pointers are null until then, and the extract methods answer null.
VB8ZFileObjectServices& bridge_FileObjects()
{
    static VB8ZFileObjectServices sServices;
    return sServices;
}

// An engine function as a member function: it runs on the call's own
// parameter cells and result, in the language context of the call.
class bridge_MemberFunction : public IJSONObject {
public:
    bridge_MemberFunction(DB8ZMemberFunctionHandler inFunction, const VString& inName, const VString& inPrototype)
        : fFunction(inFunction, inName, inPrototype)
    {}
    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext& ioContext) override
    {
        // This kind of call context gives access to the parameter cells that the engine function
        // expects. Any other kind is reported as not handled before anything has run.
        auto* context = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(&ioContext);
        if (context == nullptr || fFunction.GetFunction() == nullptr)
            return kJSONImpl_NotHandled;
        runtime8zLink link;
        (void)context->GetParameterListForCommand(link.fParameters, link.fParameterCount, link.fResult);
        // The block lives on this stack frame and the link holds its address, so it must be
        // declared outside any inner scope and last until the function has returned.
        calcblock block(context->GetLanguageContext());
        link.fBlock = &block;
        fFunction.GetFunction()(context->GetThisArray(), &link);
        // Reported as handled whatever the function did; its outcome travels through the result
        // cell set up in the link.
        return kJSONImpl_Handled;
    }

private:
    V8ZMemberFunction fFunction;
};

}  // namespace

// Replaces both pointers together. Installing a default-constructed value therefore removes the
// services again.
void SetB8ZFileObjectServices(const VB8ZFileObjectServices& inServices) { bridge_FileObjects() = inServices; }

IFile* VComponentBridgeDB8Z::ExtractIFileFromJSONObject(const VJSONObject* inObject)
{
    auto find = bridge_FileObjects().fFileOfObject;
    IFile* file = inObject != nullptr && find != nullptr ? find(inObject) : nullptr;
    // The installed function returns the file without a reference for the caller, while this
    // method promises one, so it is added here and the caller must release it.
    if (file != nullptr)
        file->Retain();
    return file;
}

IFolder* VComponentBridgeDB8Z::ExtractIFolderFromJSONObject(const VJSONObject* inObject)
{
    auto find = bridge_FileObjects().fFolderOfObject;
    IFolder* folder = inObject != nullptr && find != nullptr ? find(inObject) : nullptr;
    // Same ownership as for files: the caller receives a reference of its own and must release it.
    if (folder != nullptr)
        folder->Retain();
    return folder;
}

VJSONValue VComponentBridgeDB8Z::Build8ZMemberFunction(DB8ZMemberFunctionHandler inFunction, const VString& inName,
                                                       const VString& inPrototype)
{
    if (inFunction == nullptr)
        return VJSONValue();
    // Both pointers drop their references on return, so the object has to hold the implementation
    // and the returned value has to hold the object. If either allocation fails, the null passes
    // down the chain and the result is an undefined value.
    VRefPtr<bridge_MemberFunction> impl =
        AdoptRef(new (std::nothrow) bridge_MemberFunction(inFunction, inName, inPrototype));
    VRefPtr<VJSONObject> object = impl ? AdoptRef(new (std::nothrow) VJSONObject(impl.Get())) : nullptr;
    return object ? VJSONValue(object.Get()) : VJSONValue();
}

VJSONObject* VComponentBridgeDB8Z::CreateFormulaObject(const VString& inFormula)
{
    if (fDatabase == nullptr)
        return nullptr;
    // The caller owns the returned object; CreateLanguageExpression below adopts it for that
    // reason.
    return VFormulaObject::CreateFromFormulaString(fDatabase, inFormula, nullptr);
}

DB8ZLanguageExpression* VComponentBridgeDB8Z::CreateLanguageExpression(const VString& inFormula)
{
    // Through a formula object, so that a text is refused for the same
    // reasons (local variables) whichever way the engine asks.
    VRefPtr<VJSONObject> object = AdoptRef(CreateFormulaObject(inFormula));
    // The formula object is released as soon as this returns. That is harmless because the other
    // overload builds the expression from a copy of the source text and its tokens, not from the
    // object.
    return object ? CreateLanguageExpression(object.Get()) : nullptr;
}

DB8ZLanguageExpression* VComponentBridgeDB8Z::CreateLanguageExpression(const VJSONObject* inFormula)
{
    VFormulaObject* formula = VFormulaObject::From(inFormula);
    // A formula object with even one captured value is refused: the expression is rebuilt from the
    // source text, where that value would be lost.
    if (fDatabase == nullptr || formula == nullptr || formula->CapturedCount() > 0)
        return nullptr;
    VString source;
    formula->GetSource(source);
    calcrec** tokens = wTokenize(nullptr, source, fDatabase, false, false);
    if (tokens == nullptr)
        return nullptr;
    auto* expression = new (std::nothrow) VDBLanguageExpression(source, tokens);
    // The expression takes over the tokens when it is created. If its allocation fails, its
    // constructor never ran and the tokens still belong to this function.
    if (expression == nullptr)
        DisposeFormula(tokens);
    return expression;
}

void VComponentBridgeDB8Z::SetLanguageContext(CDB8ZContext* inContext)
{
    VDBLanguageContext_interpreted* current = bridge_CurrentContext();
    CDB8ZBase* base = GetMainBase();
    if (current == nullptr || inContext == nullptr || base == nullptr)
        return;
    VRefPtr<CDB8ZBaseContext> engine = AdoptRef(inContext->RetainDataBaseContext(base, true));
    // Attached as a pointer to the base class, the same type that ReleaseLanguageContext passes to
    // DetachData. With a pointer to the derived class the two addresses could differ and the data
    // would not be recognised.
    if (engine)
        engine->SetAttachedData(static_cast<VDBLanguageContext*>(current));
}

VDBLanguageContext* VComponentBridgeDB8Z::CreateLanguageContext(CDB8ZContext* inContext)
{
    VDBLanguageContext_interpreted* current = bridge_CurrentContext();
    // The new context is built on the root of the current process, so without a process or a root
    // there is nothing to build it on.
    if (current == nullptr || inContext == nullptr || fDatabase == nullptr || current->GetRoot() == nullptr)
        return nullptr;
    auto* context = new (std::nothrow) VDBLanguageContext_interpreted(current->GetRoot());
    if (context == nullptr)
        return nullptr;
    VRefPtr<VDBBaseContext_db8z> base = AdoptRef(new (std::nothrow) VDBBaseContext_db8z(fDatabase, inContext));
    // If the database context or its engine side cannot be made, the language context is still
    // returned, but with no database context attached. Callers cannot take a non-null result as
    // proof of one.
    if (base && base->GetDB8ZBaseContext() != nullptr) {
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(base->GetDB8ZBaseContext(), fDatabase,
                                                            process != nullptr ? process->GetNumber() : 0,
                                                            process != nullptr ? process->GetName() : VString(),
                                                            true);
        // The language context holds the database context from now on.
        db_AttachBaseContext(context, base.Get());
        base->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(context));
    }
    return context;
}

void VComponentBridgeDB8Z::ReleaseLanguageContext(VDBLanguageContext* inContext)
{
    if (inContext == nullptr)
        return;
    // The database context is fetched first because the detaching below it needs the engine
    // context. Once db_AttachBaseContext has been given null, this way to reach it is gone.
    if (VDBBaseContext* base = db_GetBaseContext(inContext)) {
        CDB8ZBaseContext* engine = base->GetDB8ZBaseContext();
        // The engine context may outlive the language context, so its pointer has to be removed
        // before the delete or it would refer to freed memory.
        if (engine != nullptr)
            (void)engine->DetachData(inContext);
    }
    db_AttachBaseContext(inContext, nullptr);
    // Deleted through the interpreted type, matching what CreateLanguageContext allocates.
    delete VDBLanguageContext_interpreted::From(inContext);
}

}  // namespace ovak
