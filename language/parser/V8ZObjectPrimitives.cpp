// The object access commands: reads and writes of properties and elements
// with the language's conversions to and from JSON, member calls through
// JSON function implementations (collection member functions are wrapped
// into one), the For each iterator object and the Use object.
#include "language/parser/V8ZObjectPrimitives.h"

#include <cstring>
#include <limits>
#include <new>

#include "language/definition/V8ZMemberFunction.h"
#include "language/definition/V8ZProcessStatus.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VError.h"
#include "toolbox/VJSONIter.h"
#include "toolbox/tasks/VLockers.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VJSONFunctionContexts.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

// Iteration to the end, when given as the end position.
constexpr int32_t kObjIterToEnd = -2000000000;

// The payload is read as a pointer without a look at the kind and without adding a count. Callers
// test fKind first and handle a null pointer themselves, since a cell of kind CV_Object or
// CV_Collection may carry one.
VJSONObject* objprims_Object(const Cell& inCell) { return cv_Get<VJSONObject*>(inCell, kCVOffPayload); }
VJSONArray* objprims_Array(const Cell& inCell) { return cv_Get<VJSONArray*>(inCell, kCVOffPayload); }

// Writes over the bytes and disposes of nothing, so it suits a cell that is new or already
// disposed of. A cell that may still hold a value goes through objprims_SetUndefined.
void objprims_Blank(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// Disposes of what the result holds and makes it undefined.
void objprims_SetUndefined(Cell& ioCell)
{
    // Disposal comes before the blanking: once the bytes are cleared, the pointer that DisposeCV
    // needs is gone.
    DisposeCV(&ioCell);
    objprims_Blank(ioCell);
}

// Without a context the conversions run with no option bits set.
unsigned int objprims_Options(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->DefaultCVToJSONOptions() : 0;
}

// The JSON value into the result (an absent value gives undefined).
// The value into a result cell that holds nothing to dispose.
void objprims_ReturnInto(VDBLanguageContext* inContext, const VJSONValue& inValue, Cell& outResult)
{
    // Texts and numbers, nearly every member read, are written into the
    // bytes that hold their value, without clearing the whole cell first.
    switch (inValue.GetType()) {
        case JSON_string:
            // Just the first 24 bytes are cleared; the rest of the cell keeps whatever it had, so
            // readers must go by fKind.
            std::memset(&outResult, 0, 24);
            (void)VStringToCV(*inValue.GetStringPtr(), &outResult);
            return;
        case JSON_number:
            // The kind and the 8-byte number both lie in the first 16 bytes. do_ObGetPlainMembers
            // relies on the same size when it copies a scalar cell.
            std::memset(&outResult, 0, 16);
            outResult.fKind = CV_Real;
            cv_Set<double>(outResult, kCVOffPayload, inValue.GetNumber());
            return;
        default:
            break;
    }
    // A failed conversion ends as undefined, just like an absent value, and no status goes back to
    // the caller. That is why objprims_Get looks at the error stack when a read of an object ends
    // undefined.
    if (inValue.IsUndefined() || VJSONValueToCV_uninitialized(inValue, outResult, objprims_Options(inContext)) != 0)
        objprims_Blank(outResult);
}

// The element of an array converted where it lies (under the locker of a
// shared array), into a result cell that holds nothing to dispose: a text
// element shares its stored buffer, where converting a copy of the value
// made a new buffer at every read.
void objprims_ReturnElementInto(VDBLanguageContext* inContext, const VJSONArray& inArray, size_t inIndex,
                                Cell& outResult)
{
    // The locker lasts until the function returns, so the element's pointer is used while the
    // storage is held. Callers compare the index with the count before this point, outside the
    // locker; a null pointer is therefore still handled, and gives undefined.
    StStorageLockerUse use(inArray.GetStorage());
    if (const VJSONValue* value = inArray.GetAtPtr(inIndex))
        objprims_ReturnInto(inContext, *value, outResult);
    else
        objprims_Blank(outResult);
}

// For a result cell that may hold an old value. inValue must not depend on that old value, because
// it is disposed of before inValue is read; objprims_Get passes a local copy.
void objprims_Return(VDBLanguageContext* inContext, const VJSONValue& inValue, Cell& ioResult)
{
    DisposeCV(&ioResult);
    objprims_ReturnInto(inContext, inValue, ioResult);
}

// Unlike objprims_ReturnInto, this accepts a cell that still holds a value and disposes of it
// first.
void objprims_ReturnLong(Cell& ioResult, int32_t inValue)
{
    objprims_SetUndefined(ioResult);
    ioResult.fKind = CV_Long;
    cv_Set(ioResult, kCVOffPayload, inValue);
}

// True when the toolbox left an error for the process.
bool objprims_CheckErrorStack(VDBLanguageContext* inContext)
{
    return GetProcessStatus()->CheckErrorStack(inContext != nullptr ? inContext->GetParentOwner() : nullptr) != 0;
}

bool objprims_IsTextKind(uint8_t inKind) { return inKind == CV_StrUnicode || inKind == CV_Text || inKind == CV_Alpha; }

// A key of a number kind is refused before a conversion is tried, so the number 5 is not taken for
// the property name "5". outText is meaningful when the answer is true.
bool objprims_KeyText(const Cell& inKey, VString& outText)
{
    return objprims_IsTextKind(inKey.fKind) && CVToString(inKey, outText);
}

// "length", compared unit by unit (case-sensitive).
bool objprims_IsLength(const VString& inName) { return inName.EqualToStringRaw(VString("length")); }

// CV_Real and CV_Long8 can hold values outside 32 bits, so callers convert such keys with CVToLong
// and look at its overflow flag.
bool objprims_IsIndexKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8;
}

// Parameters count from 1: number 1 is fParameters[0]. A null link, a number outside the list and
// an empty slot all come back as null, so callers need one test for them.
Cell* objprims_Param(runtime8zLink* inLink, int inNumber)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters == nullptr)
        return nullptr;
    return inLink->fParameters[inNumber - 1];
}

// The object (or collection) of parameter n with a count of the caller's,
// or null. Not quiet: another kind raises the wrong-kind error.
VJSONObject* objprims_RetainObjectParam(runtime8zLink* inLink, int inNumber, bool inQuiet)
{
    Cell value;
    GetParamCV(inLink, inNumber, value);
    VJSONObject* object = nullptr;
    if (value.fKind == CV_Object) {
        // The count is added before DisposeCV below ends the cell's own hold; in the other order
        // the object could be gone before the caller gets it. A null object gives null without an
        // error, even when not quiet.
        object = objprims_Object(value);
        if (object != nullptr)
            object->Retain(nullptr);
    } else if (!inQuiet) {
        (void)ReportDataSourceError(inLink->fBlock, kCV_BadKind, CV_Object);
    }
    DisposeCV(&value);
    return object;
}

// The caller gets a count to release. Another kind gives null and raises nothing, which lets
// do_Use try it after an object was not found.
VJSONArray* objprims_RetainArrayParam(runtime8zLink* inLink, int inNumber)
{
    Cell value;
    GetParamCV(inLink, inNumber, value);
    VJSONArray* array = nullptr;
    if (value.fKind == CV_Collection) {
        array = objprims_Array(value);
        if (array != nullptr)
            array->Retain(nullptr);
    }
    DisposeCV(&value);
    return array;
}

// A collection member function as a function implementation: it runs the
// language handler on the call's own cells.
class objprims_MemberFunctionImpl : public IJSONObject {
public:
    // The pointer is kept without ownership, so the member function must outlive this object.
    // xdo_ObCall makes one such object for a single call.
    explicit objprims_MemberFunctionImpl(const V8ZMemberFunction* inFunction) : fFunction(inFunction) {}

    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext& ioContext) override
    {
        // The handler works on language cells, which are taken from this class of context. With
        // another context, or a member without a handler, the call is answered as not handled and
        // no cell is touched.
        auto* context = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(&ioContext);
        if (context == nullptr || fFunction == nullptr || fFunction->GetFunction() == nullptr)
            return kJSONImpl_NotHandled;
        runtime8zLink link;
        (void)context->GetParameterListForCommand(link.fParameters, link.fParameterCount, link.fResult);
        // The handler gets a link of its own, made from the context's parameter list and result,
        // so the block has to be carried over separately; SetBlock must have been called before
        // the call for it to be non-null.
        link.fBlock = fBlock;
        fFunction->GetFunction()(context->GetThisArray(), &link);
        return kJSONImpl_Handled;
    }
    void SetBlock(calcblock* inBlock) { fBlock = inBlock; }

private:
    const V8ZMemberFunction* fFunction;
    calcblock* fBlock = nullptr;
};

}  // namespace

bool ThrowCompiledModeError(VDBLanguageContext* inContext, short inCode)
{
    (void)vThrowError(LanguageErrorCode(inCode));
    // The order matters: the error is thrown, CheckErrorStack lets the process deal with it, and
    // then the abort state is read. The answer says whether execution must stop, not whether an
    // error occurred: false may well follow a raised error. A null context gives a null owner for
    // both calls.
    VDBLanguageContext* owner = inContext != nullptr ? inContext->GetParentOwner() : nullptr;
    (void)GetProcessStatus()->CheckErrorStack(owner);
    return GetProcessStatus()->IsAborting(owner);
}

// ---------------------------------------------------------------- get and set

namespace {

// The key's text: inName when given, else read from a text key into
// ioOwn; null for a key of another kind.
const VString* objprims_KeyName(const Cell& inKey, const VString* inName, VString& ioOwn)
{
    // A given name wins whatever the kind of the key. Otherwise the returned pointer leads into
    // ioOwn, so the caller must keep ioOwn alive as long as it uses the name.
    if (inName != nullptr)
        return inName;
    return objprims_KeyText(inKey, ioOwn) ? &ioOwn : nullptr;
}

// do_ObGet, with the key's text given (inName) or read from the key here
// (inName null).
bool objprims_Get(VDBLanguageContext* inContext, const Cell& inTarget, const Cell& inKey, const VString* inName,
                  Cell& outResult)
{
    // The answer is a stop or error flag, not success: a normal read gives false, and so does a
    // missing property that leaves no error. outResult is disposed of before most reads, so it
    // must not be the cell of inTarget or hold the last count on the target.
    switch (inTarget.fKind) {
        case CV_Undefined:
            // Reading from undefined is quiet. With a missing in x.a.b, the first read gives
            // undefined and the second one, on that undefined, gives undefined again with no
            // error.
            objprims_SetUndefined(outResult);
            return false;

        case CV_Object: {
            VJSONObject* object = objprims_Object(inTarget);
            VString own;
            const VString* key = objprims_KeyName(inKey, inName, own);
            const bool textKey = key != nullptr;
            // Without a text key, name is just bound to the local string; the branches that read
            // it test textKey first.
            const VString& name = textKey ? *key : own;
            // On a null object a text key quietly gives undefined, while a key of another kind
            // raises -10701.
            if (object == nullptr) {
                objprims_SetUndefined(outResult);
                return textKey ? false : ThrowCompiledModeError(inContext, -10701);
            }
            // The key's kind is tested before the name, so a number key reads by position even
            // when inName is given.
            if (objprims_IsIndexKind(inKey.fKind)) {
                int32_t index = 0;
                bool overflow = false;
                // The status stays 1 until a value is found. A key of -1 fails the index test, so
                // value stays undefined, the result becomes undefined and -10706 is raised.
                // Overflow, a failed conversion and a position with no value end the same way.
                int status = 1;
                VJSONValue value;
                if (CVToLong(inKey, &index, false, &overflow) && !overflow && index >= 0) {
                    const VJSONValue* found = object->GetNthValue(VIndex(index));
                    if (found != nullptr) {
                        value = *found;
                        status = 0;
                    }
                }
                objprims_Return(inContext, value, outResult);
                if (status == 1)
                    return ThrowCompiledModeError(inContext, -10706);
            } else if (textKey) {
                // Converted where it lies: no copy of the value. The old
                // result goes first, outside the object's locker.
                objprims_SetUndefined(outResult);
                // A lambda without captures converts to a plain function pointer, so the context
                // and the result cell travel through the void pointer. If the callback is not run,
                // the result stays undefined as set above.
                struct Read {
                    VDBLanguageContext* fContext;
                    Cell* fResult;
                } read{inContext, &outResult};
                (void)object->ReadProperty(
                    name,
                    [](const VJSONValue& inValue, void* ioRead) {
                        const Read& r = *static_cast<const Read*>(ioRead);
                        objprims_ReturnInto(r.fContext, inValue, *r.fResult);
                        return 0;
                    },
                    &read);
            } else {
                return ThrowCompiledModeError(inContext, -10707);
            }
            // Undefined may mean an absent value or a read that failed, so the error stack is
            // looked at in this case; a defined result skips that work.
            if (outResult.fKind == CV_Undefined)
                return objprims_CheckErrorStack(inContext);
            return false;
        }

        case CV_Collection: {
            VJSONArray* array = objprims_Array(inTarget);
            // A position (nearly every read of an element) before the key's
            // text is looked for.
            if (array != nullptr && inKey.fKind == CV_Long) {
                objprims_SetUndefined(outResult);
                // The CV_Long payload is read directly, without CVToLong, as it already is a
                // 32-bit integer. With three elements, 0 to 2 are read, 3 raises -10713 and -1
                // raises -10712; on both errors the result is already undefined.
                const int32_t index = cv_Get<int32_t>(inKey, kCVOffPayload);
                if (index < 0)
                    return ThrowCompiledModeError(inContext, -10712);
                if (int64_t(index) >= int64_t(array->GetCount()))
                    return ThrowCompiledModeError(inContext, -10713);
                objprims_ReturnElementInto(inContext, *array, size_t(index), outResult);
                return false;
            }
            VString own;
            const VString* key = objprims_KeyName(inKey, inName, own);
            const bool textKey = key != nullptr;
            const VString& name = textKey ? *key : own;
            objprims_SetUndefined(outResult);
            // A null collection counts as empty for "length", which gives 0. Other keys raise
            // -10708, positions included, because the quick path above requires a collection.
            if (array == nullptr) {
                if (textKey && objprims_IsLength(name)) {
                    objprims_ReturnLong(outResult, 0);
                    return false;
                }
                return ThrowCompiledModeError(inContext, -10708);
            }
            const int64_t count = int64_t(array->GetCount());
            if (inKey.fKind == CV_Long) {
                const int32_t index = cv_Get<int32_t>(inKey, kCVOffPayload);
                if (index < 0)
                    return ThrowCompiledModeError(inContext, -10712);
                if (index >= count)
                    return ThrowCompiledModeError(inContext, -10713);
                objprims_ReturnElementInto(inContext, *array, size_t(index), outResult);
                return false;
            }
            // Reals and the other integer kinds are narrowed to 32 bits first. A value that does
            // not convert raises -10712; one that converts but lies outside 0 to count - 1 raises
            // -10713, negative ones included.
            if (objprims_IsIndexKind(inKey.fKind)) {
                int32_t index = 0;
                bool overflow = false;
                const bool converted = CVToLong(inKey, &index, false, &overflow);
                if (!converted || overflow)
                    return ThrowCompiledModeError(inContext, -10712);
                if (index < 0 || index >= count)
                    return ThrowCompiledModeError(inContext, -10713);
                objprims_ReturnElementInto(inContext, *array, size_t(index), outResult);
                return false;
            }
            if (textKey) {
                if (objprims_IsLength(name)) {
                    // The result is a 32-bit CV_Long, so a larger count is capped: 3000000000
                    // elements would be given as 2147483647.
                    objprims_ReturnLong(outResult, count > std::numeric_limits<int32_t>::max()
                                                       ? std::numeric_limits<int32_t>::max()
                                                       : int32_t(count));
                    return false;
                }
                return ThrowCompiledModeError(inContext, -10715);
            }
            return ThrowCompiledModeError(inContext, -10714);
        }

        default:
            objprims_SetUndefined(outResult);
            return ThrowCompiledModeError(inContext, -10716);
    }
}

}   // namespace

// The name is taken from inKey at each call. A caller that has the text at hand spares that
// conversion with the overload below.
bool do_ObGet(VDBLanguageContext* inContext, const Cell& inTarget, const Cell& inKey, Cell& outResult)
{
    return objprims_Get(inContext, inTarget, inKey, nullptr, outResult);
}

// inKey still matters beside inName: its kind decides whether the read goes by position or by
// name.
bool do_ObGet(VDBLanguageContext* inContext, const Cell& inTarget, const Cell& inKey, const VString& inName,
              Cell& outResult)
{
    return objprims_Get(inContext, inTarget, inKey, &inName, outResult);
}

// Follows a chain of names through nested plain objects and answers how many names were used; 0
// means that nothing was done and outValue was not written. For names a, b, c on {a:{b:5}} it
// reads a, then b, finds that 5 is no object and returns 2 with 5 in outValue, leaving c to the
// caller. outValue must hold nothing to dispose, since it is written over.
int do_ObGetPlainMembers(VDBLanguageContext* inContext, const Cell& inValue, const VString* inNames, int inCount,
                         Cell& outValue)
{
    if (inValue.fKind != CV_Object || inCount <= 0)
        return 0;
    const VJSONObject* object = objprims_Object(inValue);
    if (object == nullptr || !object->IsPlain())
        return 0;
    // Stands in for a missing member, so that value always points to something. The missing name
    // counts as read: names b, c on {a:1} give 1 with an undefined outValue, not 0.
    static const VJSONValue sMissing;
    const VJSONValue* value = nullptr;
    int read = 0;
    for (;;) {
        // FindPlainProperty is called on objects that have passed IsPlain, which is why the test
        // is made before the loop and again at each level.
        const VJSONValue* found = object->FindPlainProperty(inNames[read]);
        value = found != nullptr ? found : &sMissing;
        // The name is counted before either exit, so read always matches the names behind value.
        // When the next object is not plain, value is that object itself, and the caller can go on
        // from it by the general road.
        if (++read == inCount)
            break;
        object = value->GetObject();
        if (object == nullptr || !object->IsPlain())
            break;
    }
    // Numbers and booleans fill the cell's first bytes as the conversion
    // does.
    switch (value->GetType()) {
        case JSON_number:
            std::memset(&outValue, 0, 16);
            outValue.fKind = CV_Real;
            cv_Set<double>(outValue, kCVOffPayload, value->GetNumber());
            break;
        case JSON_true:
        case JSON_false:
            std::memset(&outValue, 0, 16);
            outValue.fKind = CV_Bool;
            outValue.fPayload[0] = value->IsTrue() ? 1 : 0;
            break;
        default:
            objprims_ReturnInto(inContext, *value, outValue);
            break;
    }
    return read;
}

// The same walk with the result replacing the value it started from. When the answer is 0, ioValue
// is unchanged and still holds its object.
int do_ObGetPlainMembers(VDBLanguageContext* inContext, Cell& ioValue, const VString* inNames, int inCount)
{
    // The value read lies in an object that ioValue holds: it is taken
    // before ioValue lets the object go.
    Cell result;
    const int read = do_ObGetPlainMembers(inContext, ioValue, inNames, inCount, result);
    if (read == 0)
        return 0;
    DisposeCV(&ioValue);
    // The bytes are moved, not duplicated: result is not disposed of, so what it holds belongs to
    // ioValue from here on. For a number or a boolean just the first 16 bytes were written, so no
    // more are copied.
    const bool scalar = result.fKind == CV_Real || result.fKind == CV_Bool;
    std::memcpy(&ioValue, &result, scalar ? 16 : sizeof result);
    return read;
}

namespace {

// do_ObSet, with the key's text given (inName) or read from the key here
// (inName null).
bool objprims_Set(VDBLanguageContext* inContext, const Cell& inTarget, const Cell& inKey, const VString* inName,
                  const Cell& inValue)
{
    // A number or a boolean over a property that a plain object has already
    // (a text key whose text is given): the value is replaced where it lies,
    // as SetProperty replaces it.
    if (inName != nullptr && inTarget.fKind == CV_Object && inKey.fKind == CV_StrUnicode &&
        (inValue.fKind == CV_Real || inValue.fKind == CV_Bool)) {
        VJSONObject* object = objprims_Object(inTarget);
        if (object != nullptr && object->IsPlain()) {
            // This replaces an existing value and adds none. Without a slot the code falls through
            // to SetProperty below, after the usual conversion of inValue.
            if (VJSONValue* slot = object->FindPlainProperty(*inName)) {
                if (inValue.fKind == CV_Real)
                    slot->SetNumber(cv_Get<double>(inValue, kCVOffPayload));
                else
                    slot->SetBool(inValue.fPayload[0] != 0);
                return false;
            }
        }
    }
    // An undefined target is an error here, whereas objprims_Get reads from it quietly.
    if (inTarget.fKind != CV_Object && inTarget.fKind != CV_Collection)
        return ThrowCompiledModeError(inContext, -10716);
    // The value is converted before the key is looked at, so a value that cannot be converted
    // raises -10707 even when the key is wrong as well.
    VJSONValue value;
    if (CVToVJSONValue(inValue, value, objprims_Options(inContext)) != 0)
        return ThrowCompiledModeError(inContext, -10707);

    if (inTarget.fKind == CV_Object) {
        VJSONObject* object = objprims_Object(inTarget);
        if (object == nullptr)
            return ThrowCompiledModeError(inContext, -10701);
        // This depends on the numeric order of the kinds: those numbered after CV_StrUnicode are
        // refused, also when inName is given.
        if (inKey.fKind > CV_StrUnicode)
            return ThrowCompiledModeError(inContext, -10707);
        // Positions in an object can be read through objprims_Get but not written.
        if (objprims_IsIndexKind(inKey.fKind))
            return ThrowCompiledModeError(inContext, -10706);
        VString own;
        const VString* name = objprims_KeyName(inKey, inName, own);
        if (name == nullptr)
            return ThrowCompiledModeError(inContext, -10707);
        // Writing undefined removes the property instead of storing it. The outcome of the removal
        // is ignored, so removing a name that is not there raises nothing from here.
        if (value.IsUndefined()) {
            (void)object->RemoveProperty(*name);
            return false;
        }
        // The value is moved into the call and must not be used after it. A refused write is
        // judged by the errors it left for the process.
        if (!object->SetProperty(*name, std::move(value)))
            return objprims_CheckErrorStack(inContext);
        return false;
    }

    VJSONArray* array = objprims_Array(inTarget);
    if (array == nullptr)
        return ThrowCompiledModeError(inContext, -10708);
    VString own;
    // No name can be written on a collection: "length" raises -10711 and other names -10709. A
    // given inName is taken before the key's kind is looked at, so callers must leave it out when
    // the key is a position.
    if (const VString* name = objprims_KeyName(inKey, inName, own))
        return ThrowCompiledModeError(inContext, objprims_IsLength(*name) ? -10711 : -10709);
    int32_t index = 0;
    if (inKey.fKind == CV_Long) {
        index = cv_Get<int32_t>(inKey, kCVOffPayload);
        if (index < 0)
            return ThrowCompiledModeError(inContext, -10712);
    } else if (IsNumericalKind(inKey.fKind)) {
        // For the other numerical kinds a failed conversion, an overflow and a negative index
        // share the code -10712. There is no upper bound test, as a write past the end is allowed.
        bool overflow = false;
        if (!CVToLong(inKey, &index, false, &overflow) || overflow || index < 0)
            return ThrowCompiledModeError(inContext, -10712);
    } else {
        return ThrowCompiledModeError(inContext, -10714);
    }
    // An element keeps its place, so undefined is stored as null: undefined written at index 1 of
    // [1,2,3] gives [1,null,3]. In an object the same write removes the property.
    if (value.IsUndefined())
        value.SetNull();
    // SetAt grows the collection with null elements up to the index.
    if (!array->SetAt(size_t(index), value)) {
        (void)objprims_CheckErrorStack(inContext);
        // The error check above is made for its effect on the process; the answer is the abort
        // state, as from ThrowCompiledModeError.
        return GetProcessStatus()->IsAborting(inContext != nullptr ? inContext->GetParentOwner() : nullptr);
    }
    return false;
}

}   // namespace

bool do_ObSet(VDBLanguageContext* inContext, const Cell& inTarget, const Cell& inKey, const Cell& inValue)
{
    return objprims_Set(inContext, inTarget, inKey, nullptr, inValue);
}

// Giving the name also opens the path that replaces a number or a boolean in place, which the
// overload without a name does not reach.
bool do_ObSet(VDBLanguageContext* inContext, const Cell& inTarget, const Cell& inKey, const VString& inName,
              const Cell& inValue)
{
    return objprims_Set(inContext, inTarget, inKey, &inName, inValue);
}

bool do_ObGet(runtime8zLink* inLink)
{
    Cell* target = objprims_Param(inLink, 1);
    Cell* key = objprims_Param(inLink, 2);
    // A missing parameter gives false without an error. A null link ends here too: objprims_Param
    // has answered null, so the test stops before inLink->fResult is read.
    if (target == nullptr || key == nullptr || inLink->fResult == nullptr)
        return false;
    return do_ObGet(runtime8zLink::LanguageContextOf(inLink), *target, *key, *inLink->fResult);
}

bool do_ObSet(runtime8zLink* inLink)
{
    // The parameters are the target, the key and the value, in this order. A write has no result,
    // so fResult is not needed.
    Cell* target = objprims_Param(inLink, 1);
    Cell* key = objprims_Param(inLink, 2);
    Cell* value = objprims_Param(inLink, 3);
    if (target == nullptr || key == nullptr || value == nullptr)
        return false;
    return do_ObSet(runtime8zLink::LanguageContextOf(inLink), *target, *key, *value);
}

// ---------------------------------------------------------------- set string

void do_ObSetString(runtime8zLink* inLink)
{
    // Replaces one character of a string held in a collection or an object: the string is copied,
    // changed and written back. With "cat", position 2 and the text "ox", the stored string
    // becomes "cot". Unfit parameters up to the character text end the command silently; errors
    // are raised once the target is examined.
    if (inLink == nullptr || inLink->fParameterCount != 4)
        return;
    Cell* target = objprims_Param(inLink, 1);
    Cell* key = objprims_Param(inLink, 2);
    Cell* position = objprims_Param(inLink, 3);
    Cell* text = objprims_Param(inLink, 4);
    if (target == nullptr || key == nullptr || position == nullptr || text == nullptr || position->fKind != CV_Long ||
        !objprims_IsTextKind(text->fKind))
        return;
    VString characterText;
    if (!CVToString(*text, characterText) || characterText.GetLength() == 0)
        return;
    // One UTF-16 unit is taken, the first of the text; further characters are ignored. The length
    // test above makes sure that there is one.
    const UniChar character = characterText.GetUniChar(1);
    const int32_t at = cv_Get<int32_t>(*position, kCVOffPayload);
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);

    if (target->fKind == CV_Collection) {
        if (key->fKind != CV_Long)
            return;
        VJSONArray* array = objprims_Array(*target);
        // A null collection is refused as the element write refuses it.
        if (array == nullptr) {
            (void)ThrowCompiledModeError(context, -10708);
            return;
        }
        const int32_t index = cv_Get<int32_t>(*key, kCVOffPayload);
        if (index < 0) {
            (void)ThrowCompiledModeError(context, -10712);
            return;
        }
        // The negative test has to come first, because the cast would turn -1 into a huge index
        // and raise the wrong code. Unlike do_ObSet, this does not grow the collection: there must
        // already be a string to change.
        if (size_t(index) >= array->GetCount()) {
            (void)ThrowCompiledModeError(context, -10713);
            return;
        }
        const VJSONValue* element = array->GetAtPtr(size_t(index));
        if (element == nullptr || !element->IsString()) {
            (void)ThrowCompiledModeError(context, -10730);
            return;
        }
        // The change is made on a separate VString and stored through SetAt, because cells read
        // earlier may share the element's text buffer.
        VString changed(*element->GetStringPtr());
        changed.SetUniChar(at, character);
        if (!array->SetAt(size_t(index), VJSONValue(changed)))
            (void)objprims_CheckErrorStack(context);
        return;
    }
    if (target->fKind == CV_Object) {
        VString name;
        if (!objprims_KeyText(*key, name)) {
            (void)ThrowCompiledModeError(context, -10707);
            return;
        }
        VJSONObject* object = objprims_Object(*target);
        // A null object is refused as the property write refuses it.
        if (object == nullptr) {
            (void)ThrowCompiledModeError(context, -10701);
            return;
        }
        VJSONValue property = object->GetProperty(name);
        // A missing property is not a string either, so it raises -10730; this command does not
        // create properties.
        if (!property.IsString()) {
            (void)ThrowCompiledModeError(context, -10730);
            return;
        }
        VString changed(*property.GetStringPtr());
        changed.SetUniChar(at, character);
        if (!object->SetProperty(name, VJSONValue(changed)))
            (void)objprims_CheckErrorStack(context);
        return;
    }
    (void)ThrowCompiledModeError(context, -10716);
}

// ---------------------------------------------------------------- member calls

int CallAsFunction(runtime8zLink* inLink, VJSONObject* inFunction, IJSONObject* inImplementation,
                   VJSONObject* inThisObject, VJSONArray* inThisCollection, bool inWantResult, VString& ioName)
{
    (void)ioName;
    // Status 1 is what xdo_ObCall turns into -10729, so a member without an implementation is
    // reported there and not here.
    if (inImplementation == nullptr)
        return 1;
    Cell scratch;
    objprims_Blank(scratch);
    // The implementation gets a cell to write to in all cases: the scratch cell takes a result
    // that nobody wants or that has no place to go. It was blanked beforehand so that DisposeCV
    // below finds a valid cell even when it was not used.
    Cell* destination = inWantResult && inLink->fResult != nullptr ? inLink->fResult : &scratch;
    // The first two parameters are the target and the member's name and are not passed on. A call
    // with 5 parameters gives the function 3, its first being the call's third; with 2 the list is
    // null and the count 0.
    const int count = inLink->fParameterCount > 2 ? inLink->fParameterCount - 2 : 0;
    VJSONFunctionContext_arrptrchampvarptr context(runtime8zLink::LanguageContextOf(inLink), inThisObject,
                                                   inThisCollection, count > 0 ? inLink->fParameters + 2 : nullptr,
                                                   count, destination);
    const int status = inImplementation->IJSON_CallAsFunction(inFunction, context);
    DisposeCV(&scratch);
    return status;
}

void xdo_ObCall(runtime8zLink* inLink, bool inNoReturn)
{
    if (inLink == nullptr)
        return;
    // Done ahead of the early returns below, so that a call that stops there leaves undefined in a
    // variant result.
    if (!inNoReturn && inLink->fResult != nullptr && inLink->fResult->fKind == CV_Variant)
        objprims_Blank(*inLink->fResult);
    if (inLink->fParameterCount < 2)
        return;
    Cell* target = objprims_Param(inLink, 1);
    if (target == nullptr)
        return;
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);

    if (target->fKind == CV_Object) {
        VJSONObject* object = objprims_Object(*target);
        if (object == nullptr) {
            (void)ThrowCompiledModeError(context, -10716);
            return;
        }
        // Keeps the object alive during the call, since the function may overwrite the variable
        // that held it.
        VRefPtr<VJSONObject> thisObject(object);
        VJSONValue member = object->GetProperty(name);
        VJSONObject* function = member.GetObject();
        // A missing member, a member that is no object and an object without an implementation all
        // lead to a null implementation, and so to -10729.
        IJSONObject* implementation = function != nullptr ? function->GetImpl() : nullptr;
        if (CallAsFunction(inLink, function, implementation, object, nullptr, !inNoReturn, name) == 1)
            (void)ThrowCompiledModeError(context, -10729);
        return;
    }
    if (target->fKind == CV_Collection) {
        VJSONArray* array = objprims_Array(*target);
        if (array == nullptr) {
            (void)ThrowCompiledModeError(context, -10716);
            return;
        }
        VRefPtr<VJSONArray> thisArray(array);
        // The functions of a collection are looked up by name in the language, not in the
        // collection. An unknown name leaves the implementation null and raises -10729.
        const V8ZMemberFunction* member = VLegacyLanguage::sInstance.GetArrayMemberFunction(name);
        VRefPtr<objprims_MemberFunctionImpl> implementation;
        if (member != nullptr) {
            implementation =
                VRefPtr<objprims_MemberFunctionImpl>(new (std::nothrow) objprims_MemberFunctionImpl(member), false);
            if (implementation.IsNull()) {
                (void)vThrowError(VE_MEMORY_FULL);
                return;
            }
            // Must come before the call, as the handler's link takes its block from the
            // implementation object.
            implementation->SetBlock(inLink->fBlock);
        }
        if (CallAsFunction(inLink, nullptr, implementation.Get(), nullptr, array, !inNoReturn, name) == 1)
            (void)ThrowCompiledModeError(context, -10729);
    }
}

void do_ObCall(runtime8zLink* inLink) { xdo_ObCall(inLink, false); }
void do_ObCallNoReturn(runtime8zLink* inLink) { xdo_ObCall(inLink, true); }

// ---------------------------------------------------------------- iterators

void do_MakeIter(runtime8zLink* inLink)
{
    Cell* target = objprims_Param(inLink, 1);
    int32_t start = 0;
    int32_t end = kObjIterToEnd;
    (void)GetLongOptParam(inLink, 2, start);
    const bool hasEnd = bool(GetLongOptParam(inLink, 3, end));
    // An end given as kObjIterToEnd has the same effect as no end at all, so a caller may pass the
    // parameter without limiting the iteration.
    const bool toEnd = !hasEnd || end == kObjIterToEnd;

    VRefPtr<VJSONIter> iterator;
    if (target != nullptr && target->fKind == CV_Object && objprims_Object(*target) != nullptr)
        iterator = VRefPtr<VJSONIter>(new (std::nothrow) VJSONIter(objprims_Object(*target), start, end, toEnd), false);
    else if (target != nullptr && target->fKind == CV_Collection && objprims_Array(*target) != nullptr)
        iterator = VRefPtr<VJSONIter>(new (std::nothrow) VJSONIter(objprims_Array(*target), start, end, toEnd), false);
    else {
        // Reached for a null object or collection as well as for a missing target or another kind,
        // since the tests above ask for a non-null payload.
        zsyntax(314, inLink);
        return;
    }
    // The iterator becomes the implementation of an ordinary object, which is how the language can
    // hold it and how do_NextIter finds it again. One test covers both allocations: without an
    // iterator no wrapper is made.
    VRefPtr<VJSONObject> wrapper(iterator ? new (std::nothrow) VJSONObject(iterator.Get()) : nullptr, false);
    if (wrapper.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    returnJSONObject(inLink, wrapper.Get());
}

void do_NextIter(runtime8zLink* inLink)
{
    // The false given to the holder makes it take over the count from objprims_RetainObjectParam
    // instead of adding another. A parameter of another kind raises an error here, while an object
    // that is no iterator simply answers false, which ends a loop.
    VRefPtr<VJSONObject> holder(objprims_RetainObjectParam(inLink, 1, false), false);
    VJSONIter* iterator = holder ? dynamic_cast<VJSONIter*>(holder->GetImpl()) : nullptr;
    if (iterator == nullptr) {
        returnBool(inLink, false);
        return;
    }
    VJSONValue item;
    // The iterator advances before the third parameter is read, so it moves on even when that
    // parameter asks for no assignment.
    const bool came = iterator->NextValue(item);
    bool assign = true;
    if (GetBoolOptParam(inLink, 3, assign).Failed())
        return;
    if (assign && came) {
        // The loop variable is parameter 2, written through a data source. The source must be
        // released on both the good and the failed road.
        VDataSource* source = CreateDataSource(inLink, 2, false);
        if (source == nullptr) {
            zsyntax(45, inLink);
        } else {
            Cell value;
            objprims_Blank(value);
            int err = VJSONValueToCV(item, value, objprims_Options(runtime8zLink::LanguageContextOf(inLink)), nullptr);
            // With kDSOpt_HandOver the cell's content passes to the source, so it is disposed of
            // here just when the conversion failed and SetValue was not called.
            if (err == 0)
                err = source->SetValue(value, kDSOpt_HandOver | kDSOpt_Convert);
            else
                DisposeCV(&value);
            // err may come from the conversion or from the assignment; a wrong kind in either is
            // reported alike.
            if (err == kCV_BadKind)
                zsyntax(54, inLink);
            source->Release();
        }
    }
    // The answer tells whether an item came, not whether it was assigned, so a failed assignment
    // does not by itself look like the end of the iteration.
    returnBool(inLink, came);
}

// ---------------------------------------------------------------- use

void do_Use(runtime8zLink* inLink)
{
    // Read quietly, because a collection is just as welcome and is tried next. A value that is
    // neither raises the -10722 below.
    VRefPtr<VJSONObject> object(objprims_RetainObjectParam(inLink, 1, true), false);
    VRefPtr<VJSONArray> collection;
    if (!object)
        collection = VRefPtr<VJSONArray>(objprims_RetainArrayParam(inLink, 1), false);
    // True for a shared object or a shared collection. Null payloads and other kinds leave both
    // pointers null and so count as not shared.
    const bool shared = (object && object->IsShared()) || (collection && collection->IsShared());
    if (!shared) {
        (void)ThrowCompiledModeError(runtime8zLink::LanguageContextOf(inLink), -10722);
        return;
    }
    VRefPtr<VJSONSharedLocker> locker(object ? new (std::nothrow) VJSONSharedLocker(object.Get())
                                             : new (std::nothrow) VJSONSharedLocker(collection.Get()),
                                      false);
    // As with iterators, the locker travels as the implementation of an object. The language keeps
    // that object and gives it back to do_EndUse, which finds the locker in it.
    VRefPtr<VJSONObject> wrapper(locker ? new (std::nothrow) VJSONObject(locker.Get()) : nullptr, false);
    if (wrapper.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    returnJSONObject(inLink, wrapper.Get());
}

void do_EndUse(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> holder(objprims_RetainObjectParam(inLink, 1, false), false);
    if (!holder)
        return;
    // An object with another implementation, or none, is passed over without an error.
    if (auto* locker = dynamic_cast<VJSONSharedLocker*>(holder->GetImpl()))
        locker->EndUse();
}

}  // namespace ovak
