// Plug-in command calls from interpreted code: the command named in the
// token is found among the application database's plug-ins, each declared
// parameter is bound (a plain variable, a variable reached through a
// pointer, a method parameter or a field by reference, anything else as a
// value) and converted into the buffer its type code asks for (arrays with
// their reals, pointers and pictures in the legacy forms, pictures, pointers
// and BLOBs in their own buffers), the plug-in is called, and the result and
// the parameters bound by reference are converted back into language values.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VDatabaseCalls.h"
#include "interpreter/VExpressionEvaluator.h"
#include "values/context/VLanguageErrors.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "language/definition/V8ZPluginList.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"

namespace {

using Cell = champvar_template<256>;

constexpr int pl_kErrUnknownPlugin = 21;
constexpr int pl_kErrNoResult = 40;
constexpr int pl_kErrCallFailed = -9939;

// An undefined cell. Only its kind and the head of its payload (where
// every scalar kind keeps its value) are cleared: clearing all 260 bytes
// cost more than the rest of a plug-in call.
void pl_Undefined(Cell* c)
{
    std::memset(c, 0, 2 + 16);
    c->fKind = CV_Undefined;
}

// One declared parameter (or the result): its value, the cell it is
// written back to (a variable or method parameter; null for a value), and
// the buffer handed to the plug-in.
struct pl_Param {
    int fType = 0;
    Cell fValue;
    Cell* fTarget = nullptr;
    ovak::VDB8ZTableProxy* fFieldTable = nullptr;   // a field passed by reference
    short fField = 0;
    int16_t fWord = 0;
    int32_t fLong = 0;
    int64_t fLong8 = 0;
    double fReal = 0;
    uint8_t fExtended[10] = {};
    // Written before it is read (its length byte is 0 until then): a call
    // must not spend its time clearing buffers most types never use.
    unsigned char fShortString[256];
    char** fHandle = nullptr;
    ovak::VString fText;
    datum fDate = {0, 0, 0};
    void* fPointer = nullptr;   // object or collection
    pointeurrec fRecord;        // a pointer (nil: all zero), cleared when its type is 11
    // A picture for a Unicode plug-in: the slot it reads (and may replace),
    // and the copy made for the call (owned).
    ovak::VPicture* fPicture = nullptr;
    ovak::VPicture* fMadePicture = nullptr;
    // fValue holds the legacy forms of an array parameter (types 10, 15).
    bool fLegacy = false;
    bool fReal10 = false;     // its reals in 10-byte form
    bool fPictHandles = false;   // its pictures as handles

    pl_Param()
    {
        pl_Undefined(&fValue);
        fShortString[0] = 0;
    }
    ~pl_Param();
    pl_Param(const pl_Param&) = delete;
    pl_Param& operator=(const pl_Param&) = delete;
};

// A real array (or two-dimensional one) of the cell with its storage in the
// other real form; the old storage is disposed of. A memory failure leaves
// the cell as it was.
int pl_ConvertReals(Cell& ioValue, bool inTo10)
{
    if (ioValue.fKind != CV_RealArray && ioValue.fKind != CV_Array2D)
        return 0;
    char** storage = cv_ArrayHandle(ioValue);
    if (storage == nullptr)
        return 0;
    char** converted = storage;
    int16_t err;
    if (ioValue.fKind == CV_RealArray)
        err = inTo10 ? ConvertArray8To10(&converted) : ConvertArray10To8(&converted);
    else
        err = inTo10 ? ConvertArray2D8To10(&converted) : ConvertArray2D10To8(&converted);
    if (err != 0)
        return err;
    if (converted != storage) {
        Cell old = ioValue;   // the old storage (and a two-dimensional array's old rows)
        cv_SetArrayHandle(ioValue, converted);
        DisposeCV(&old);
    }
    return 0;
}

// The legacy forms of an array parameter back into the current ones.
void pl_FromLegacy(pl_Param& p)
{
    if (!p.fLegacy)
        return;
    p.fLegacy = false;
    if (p.fReal10)
        (void)pl_ConvertReals(p.fValue, false);
    (void)ConvertPointeurrecToV8ZPointer(&p.fValue, true, nullptr);
    if (p.fPictHandles)
        (void)ConvertPicHandleToVPicture(&p.fValue, 0, true, 0, nullptr);
}

pl_Param::~pl_Param()
{
    pl_FromLegacy(*this);
    DisposeCV(&fValue);
    if (fHandle != nullptr)
        effhandle(fHandle);
    delete fMadePicture;
}

// The records of one call: on the stack for the usual few parameters, so
// that a call allocates nothing.
class pl_Params {
public:
    explicit pl_Params(size_t inCount) : fCount(inCount)
    {
        fData = inCount <= kInline ? reinterpret_cast<pl_Param*>(fInline)
                                   : static_cast<pl_Param*>(::operator new(inCount * sizeof(pl_Param)));
        for (size_t i = 0; i < inCount; ++i)
            new (&fData[i]) pl_Param();
    }
    ~pl_Params()
    {
        for (size_t i = fCount; i > 0; --i)
            fData[i - 1].~pl_Param();
        if (fData != reinterpret_cast<pl_Param*>(fInline))
            ::operator delete(fData);
    }
    pl_Params(const pl_Params&) = delete;
    pl_Params& operator=(const pl_Params&) = delete;
    pl_Param& operator[](size_t inIndex) { return fData[inIndex]; }

private:
    static constexpr size_t kInline = 4;
    size_t fCount;
    pl_Param* fData;
    alignas(pl_Param) unsigned char fInline[kInline * sizeof(pl_Param)];
};

// The address of the buffer of a parameter or result of this type.
void* pl_Buffer(pl_Param& p, bool inUnicode)
{
    switch (p.fType) {
        case 1: return &p.fWord;
        case 2: case 19: return &p.fLong;
        case 3: case 13: return p.fExtended;
        case 4: return inUnicode ? static_cast<void*>(&p.fText) : p.fShortString;
        case 5: case 23: return inUnicode ? static_cast<void*>(&p.fText) : static_cast<void*>(&p.fHandle);
        case 6: return &p.fDate;
        case 12: return &p.fLong8;
        case 14: return &p.fReal;
        case 17: case 18: return &p.fPointer;
        case 9: return inUnicode ? static_cast<void*>(&p.fPicture) : static_cast<void*>(&p.fHandle);
        case 11: return &p.fRecord;
        case 16: return &p.fHandle;
        default: return &p.fValue;   // the value cell itself (arrays in their legacy forms)
    }
}

// The value of a parameter converted into its buffer; a value that does
// not convert leaves the type's empty value. False when memory runs out.
bool pl_ToBuffer(pl_Param& p, bool inUnicode)
{
    const Cell& v = p.fValue;
    switch (p.fType) {
        case 1: {
            int32_t l = 0;
            (void)CVToLong(v, &l, true, nullptr);
            p.fWord = int16_t(l);
            return true;
        }
        case 2: (void)CVToLong(v, &p.fLong, true, nullptr); return true;
        case 19:
            if (v.fKind == CV_Time)
                p.fLong = cv_Get<int32_t>(v, kCVOffPayload);
            else
                (void)CVToLong(v, &p.fLong, false, nullptr);
            return true;
        case 3: case 13: {
            double d = 0;
            (void)CVToReal(v, &d, true);
            Convert8To10(&d, p.fExtended);
            return true;
        }
        case 14: (void)CVToReal(v, &p.fReal, true); return true;
        case 12: {
            long long l = 0;
            (void)CVToLong8(v, &l, true);
            p.fLong8 = l;
            return true;
        }
        case 6:
            if (v.fKind == CV_Date)
                p.fDate = cv_Get<datum>(v, kCVOffPayload);
            return true;
        case 4: case 5: case 23: {
            if (v.fKind != CV_Undefined)
                (void)CVToString(v, p.fText);
            if (inUnicode)
                return true;
            if (p.fType == 4) {
                (void)VStringToMacPString(p.fText, p.fShortString, sizeof p.fShortString);
            } else if (p.fType == 5) {
                (void)VStringTo8ZTextHandle(p.fText, &p.fHandle);
            } else {
                const std::string utf8 = p.fText.ToStdString();
                p.fHandle = nouvhandle(int32_t(utf8.size()));
                if (p.fHandle != nullptr && !utf8.empty())
                    std::memcpy(*p.fHandle, utf8.data(), utf8.size());
            }
            return true;
        }
        case 17:
            if (v.fKind == CV_Object)
                p.fPointer = cv_Get<ovak::VJSONObject*>(v, kCVOffPayload);
            return true;
        case 18:
            if (v.fKind == CV_Collection)
                p.fPointer = cv_Get<ovak::VJSONArray*>(v, kCVOffPayload);
            return true;
        case 9:
            if (inUnicode) {
                const ovak::VPicture* source =
                    v.fKind == CV_Picture ? cv_Get<ovak::VPicture*>(v, kCVOffPayload) : nullptr;
                p.fMadePicture = source != nullptr ? new (std::nothrow) ovak::VPicture(*source)
                                                   : new (std::nothrow) ovak::VPicture();
                p.fPicture = p.fMadePicture;
                return p.fMadePicture != nullptr;
            }
            if (v.fKind == CV_Picture) {
                Cell handle;
                pl_Undefined(&handle);
                if (!copycv(&v, &handle)) {
                    DisposeCV(&handle);
                    return false;
                }
                if (ConvertVPictureToPicHandle(&handle, true, nullptr) != kCV_OK) {
                    DisposeCV(&handle);
                    return false;
                }
                p.fHandle = cv_Get<char**>(handle, kCVOffPayload);   // taken over from the cell
            }
            return true;
        case 11:
            p.fRecord = {};
            if (v.fKind == CV_Pointer) {
                if (const V8ZPointer* pointer = cv_Get<V8ZPointer*>(v, kCVOffPayload))
                    pointer->GetLegacyPointer(p.fRecord);
            }
            return true;
        case 16:
            // The BLOB's own handle (an empty one for an empty BLOB), so
            // that the plug-in can change and resize it.
            if (v.fKind == CV_Blob) {
                p.fHandle = cv_Get<char**>(v, kCVOffBlobHandle);
                cv_Set<char**>(p.fValue, kCVOffBlobHandle, nullptr);
                cv_Set<int32_t>(p.fValue, kCVOffBlobSize, 0);
                if (p.fHandle == nullptr)
                    p.fHandle = nouvhandle(0);
                return p.fHandle != nullptr;
            }
            return true;
        case 10: case 15: {
            // A copy of the cell, its reals (type 10 only), pointers and
            // (for plug-ins without Unicode) pictures in the legacy forms.
            p.fLegacy = true;
            if (p.fType == 10 && (p.fValue.fKind == CV_RealArray || p.fValue.fKind == CV_Array2D)) {
                if (pl_ConvertReals(p.fValue, true) != 0)
                    return false;
                p.fReal10 = true;
            }
            if (ConvertV8ZPointerToPointeurrec(&p.fValue, true, nullptr) != kCV_OK)
                return false;
            if (!inUnicode) {
                bool converted = false;
                if (ConvertVPictureToPicHandle(&p.fValue, true, &converted) != kCV_OK)
                    return false;
                p.fPictHandles = converted;
            }
            return true;
        }
        default: return true;
    }
}

// The buffer converted back into a language value (integers as longints
// when written back, as reals for a result). False for the types that are
// passed as their value cell or by address (objects, collections): the
// plug-in changed them in place.
bool pl_FromBuffer(pl_Param& p, bool inUnicode, bool inResult, Cell* outValue)
{
    pl_Undefined(outValue);
    switch (p.fType) {
        case 1: case 2: {
            const int32_t l = p.fType == 1 ? p.fWord : p.fLong;
            if (inResult) {
                outValue->fKind = CV_Real;
                cv_Set(*outValue, kCVOffPayload, double(l));
            } else {
                outValue->fKind = CV_Long;
                cv_Set(*outValue, kCVOffPayload, l);
            }
            return true;
        }
        case 19:
            outValue->fKind = CV_Time;
            cv_Set(*outValue, kCVOffPayload, p.fLong);
            return true;
        case 3: case 13: case 14: {
            double d = p.fReal;
            if (p.fType != 14)
                Convert10To8(p.fExtended, &d);
            outValue->fKind = CV_Real;
            cv_Set(*outValue, kCVOffPayload, d);
            return true;
        }
        case 12:
            outValue->fKind = CV_Long8;
            cv_Set(*outValue, kCVOffPayload, p.fLong8);
            return true;
        case 6:
            outValue->fKind = CV_Date;
            cv_Set(*outValue, kCVOffPayload, p.fDate);
            return true;
        case 4: case 5: case 23: {
            ovak::VString text;
            if (inUnicode) {
                text = p.fText;
            } else if (p.fType == 4) {
                (void)MacStringToVString(p.fShortString + 1, p.fShortString[0], text);
            } else if (p.fHandle != nullptr) {
                const int32_t size = GetHandleSize(p.fHandle);
                if (p.fType == 5)
                    (void)MacStringToVString(reinterpret_cast<const unsigned char*>(*p.fHandle), size, text);
                else
                    text.FromUTF8(*p.fHandle, ovak::VSize(size));
            }
            (void)VStringToCV(text, outValue);
            return true;
        }
        case 9: {
            // The picture the plug-in left: the object in its slot (a result
            // object is handed over to us), or its handle's bytes.
            ovak::VPicture* picture = nullptr;
            if (inUnicode) {
                picture = p.fPicture != nullptr ? new (std::nothrow) ovak::VPicture(*p.fPicture)
                                                : new (std::nothrow) ovak::VPicture();
                if (inResult && p.fPicture != p.fMadePicture)
                    delete p.fPicture;
                p.fPicture = nullptr;
            } else {
                Cell handle;
                pl_Undefined(&handle);
                handle.fKind = CV_Picture;
                cv_Set<char**>(handle, kCVOffPayload, p.fHandle);
                cv_Set<int32_t>(handle, kCVOffPicHandleSize, p.fHandle != nullptr ? GetHandleSize(p.fHandle) : 0);
                if (p.fHandle == nullptr)
                    picture = new (std::nothrow) ovak::VPicture();   // no handle: the empty picture
                else if (ConvertPicHandleToVPicture(&handle, 0, false, 0, nullptr) == kCV_OK)
                    picture = cv_Get<ovak::VPicture*>(handle, kCVOffPayload);
            }
            if (picture == nullptr)
                return false;
            outValue->fKind = CV_Picture;
            cv_Set(*outValue, kCVOffPayload, picture);
            return true;
        }
        case 11: {
            if (inResult)
                return false;   // a pointer result sets no value
            V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(p.fRecord);
            if (pointer == nullptr && !V8ZPointer::IsNil(p.fRecord))
                return false;
            outValue->fKind = CV_Pointer;
            cv_Set(*outValue, kCVOffPayload, pointer);
            return true;
        }
        case 16: {
            // A copy of the handle's bytes; no handle: an empty BLOB for a
            // result, nothing written back for a parameter that was none.
            if (p.fHandle == nullptr && !inResult)
                return false;
            const int32_t size = p.fHandle != nullptr ? GetHandleSize(p.fHandle) : 0;
            char** copy = nullptr;
            if (size > 0) {
                copy = nouvhandle(size);
                if (copy == nullptr)
                    return false;
                std::memcpy(*copy, *p.fHandle, size_t(size));
            }
            outValue->fKind = CV_Blob;
            cv_Set<int32_t>(*outValue, kCVOffBlobSize, size);
            cv_Set<char**>(*outValue, kCVOffBlobHandle, copy);
            return true;
        }
        case 10: case 15:
            if (inResult)
                return false;   // an array result sets no value
            return copycv(&p.fValue, outValue);
        case 17: case 18:
            if (!inResult)
                return false;
            // A result object or collection comes with one reference for the caller.
            outValue->fKind = p.fType == 17 ? CV_Object : CV_Collection;
            cv_Set(*outValue, kCVOffPayload, p.fPointer);
            if (p.fType == 17 && p.fPointer == nullptr)
                outValue->fKind = CV_Null;
            return true;
        default:
            // Passed as its value cell: whatever the plug-in left there.
            if (!inResult && p.fValue.fKind == CV_Undefined)
                return false;
            return copycv(&p.fValue, outValue);
    }
}

// The plug-in that defines a command.
const ovak::V8ZPluginInfo* pl_PluginOf(const ovak::V8ZPluginList& inList, int inCommand)
{
    for (int i = 0; i < inList.GetPluginCount(); ++i) {
        const ovak::V8ZPluginInfo* info = inList.GetPlugin(i);
        if (info != nullptr && inCommand > info->fCommandOffset &&
            inCommand <= info->fCommandOffset + info->fCommandCount)
            return info;
    }
    return nullptr;
}

}  // namespace

void calculLink::CallPluginCommand(const champoper* inToken, Cell* outResult)
{
    if (outResult != nullptr)
        pl_Undefined(outResult);
    const ovak::V8ZDatabaseCalls& db = ovak::GetDatabaseCalls();
    ovak::V8ZDatabase* database = VTokenizer_GetApplicationDatabase();
    const ovak::V8ZPluginList* plugins =
        database != nullptr && db.fPluginListOf != nullptr ? db.fPluginListOf(database) : nullptr;
    const int command = plugins != nullptr ? FindPluginCommandByTokenString(inToken->payload) : 0;
    if (command <= 0) {
        syntax(pl_kErrUnknownPlugin);
        return;
    }
    const int resultType = plugins->GetPluginCommandReturnType(command);
    if (outResult != nullptr && resultType == 0) {
        syntax(pl_kErrNoResult);
        return;
    }
    const ovak::V8ZPluginInfo* plugin = pl_PluginOf(*plugins, command);
    const bool unicode = plugin != nullptr && plugin->fUnicode;

    const int count = std::max(0, plugins->GetPluginCommandParamCount(command));
    pl_Params params(size_t(count) + 1);   // the last one is the result
    bool open = false;   // an argument list is being read
    if (PeekKind() == pareng) {
        Next();
        open = true;
        if (PeekKind() == parend) {
            Next();
            open = false;
        }
    }
    for (int i = 0; i < count; ++i) {
        pl_Param& p = params[size_t(i)];
        p.fType = plugins->GetPluginCommandParamType(command, i + 1);
        if (open) {
            // A plain variable or method parameter ending its argument is
            // passed by reference; anything else is evaluated.
            const short start = fPosition;
            short after = start;
            bool bound = false;
            const champoper* first = nullptr;
            ReadToken(&first, &after);
            const champoper* next = nullptr;
            short end = after;
            ReadToken(&next, &end);
            const bool alone = next->kind == virgule || next->kind == parend;
            const bool isVariable = first->kind == variab || first->kind == localvar || first->kind == globglobvar;
            if (isVariable && next->kind == pointeur) {
                // A variable reached through a pointer ("vP->") is passed by
                // reference too; an element or field pointer as a value.
                const champoper* last = nullptr;
                short stop = end;
                ReadToken(&last, &stop);
                if (last->kind == virgule || last->kind == parend) {
                    const uint8_t scope = first->kind == localvar ? 0 : first->kind == variab ? 1 : 2;
                    V8ZVariables::Entry* holder = fContext->FindVariable(scope, first->payload, false);
                    if (holder != nullptr && holder->fValue.fKind == CV_Pointer) {
                        fPosition = end;
                        fToken = next;
                        uint8_t targetScope = 0;
                        unsigned char name[256] = {};
                        uint32_t frame = 0;
                        int32_t index1 = -1, index2 = -1;
                        fTargetIsField = false;
                        const bool found = TargetFromPointer(holder->fValue, targetScope, name, frame, index1, index2);
                        fTargetIsField = false;
                        if (Failed())
                            return;
                        V8ZVariables::Entry* entry =
                            found && index1 == -1 ? fContext->FindVariableInFrame(targetScope, name, frame, false)
                                                  : nullptr;
                        if (entry != nullptr) {
                            p.fTarget = &entry->fValue;
                            if (!copycv(&entry->fValue, &p.fValue)) {
                                syntax(-108);
                                return;
                            }
                            fPosition = stop;
                            fToken = last;
                            bound = true;
                        } else {
                            fPosition = start;   // evaluated as a value below
                        }
                    }
                }
            }
            if (bound) {
                // bound through its pointer above
            } else if (alone && (first->kind == variab || first->kind == localvar || first->kind == globglobvar)) {
                const uint8_t scope = first->kind == localvar ? 0 : first->kind == variab ? 1 : 2;
                V8ZVariables::Entry* entry = fContext->FindVariable(scope, first->payload, true);
                if (entry != nullptr) {
                    p.fTarget = &entry->fValue;
                    if (!copycv(&entry->fValue, &p.fValue)) {
                        syntax(-108);
                        return;
                    }
                }
                fPosition = end;
                fToken = next;
            } else if (alone && first->kind == xcritere) {
                // A field of the current record, written back after the call.
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(first);
                ovak::VDB8ZTableProxy* table = nullptr;
                short field = 0;
                if (db.fResolveFieldToken != nullptr &&
                    db.fResolveFieldToken(bytes, fBlock != nullptr ? fBlock->fTable : 0, fContext, &table, &field) &&
                    field != 0) {
                    if (db.fReadField(table, field, &p.fValue, fContext) == ovak::kFieldCall_BlobRefused) {
                        syntax(-108);
                        return;
                    }
                    p.fValue.fSpare = 0;
                    p.fFieldTable = table;
                    p.fField = field;
                }
                fPosition = end;
                fToken = next;
            } else if (alone && first->kind == parametre) {
                int16_t n = 0;
                std::memcpy(&n, first->payload, 2);
                Cell* cell = fBlock != nullptr && n >= 0 ? fBlock->GetParameter(n) : nullptr;
                if (cell != nullptr) {
                    p.fTarget = cell;
                    if (!copycv(cell, &p.fValue)) {
                        syntax(-108);
                        return;
                    }
                }
                fPosition = end;
                fToken = next;
            } else {
                calcul_subexpress(&p.fValue);
                p.fValue.fSpare = 0;
                if (Failed())
                    return;   // nothing is called; the records free themselves
                if (fToken->kind != virgule && fToken->kind != parend) {
                    syntax(ovak::kLangErr_UnexpectedToken);
                    return;
                }
            }
            if (fToken->kind == parend)
                open = false;
        }
        if (!pl_ToBuffer(p, unicode)) {
            syntax(-108);
            return;   // nothing is called; the records free themselves
        }
    }
    if (open) {
        // More arguments than the command declares.
        syntax(ovak::kLangErr_BadParameterCount);
        return;
    }

    // A command declares at most 25 parameters: their addresses stay on the
    // stack, so that a call allocates nothing.
    constexpr int kMaxAddresses = 32;
    if (count > kMaxAddresses) {
        syntax(ovak::kLangErr_BadParameterCount);
        return;
    }
    void* addresses[kMaxAddresses];
    for (int i = 0; i < count; ++i)
        addresses[i] = pl_Buffer(params[size_t(i)], unicode);
    pl_Param& result = params[size_t(count)];
    result.fType = resultType;
    if (resultType == 11)
        result.fRecord = {};
    void* resultBuffer = resultType != 0 ? pl_Buffer(result, unicode) : nullptr;

    if (!plugins->CallPluginCommand(fBlock, command, count == 0 ? nullptr : addresses, count, resultBuffer)) {
        // The plug-in interface raised its own error (a plug-in that is not
        // loaded, a command refused in a preemptive process); a list that
        // raised none gets the error of a call that failed.
        if (fContext->CheckErrorStack() == 0)
            syntax(pl_kErrCallFailed);
        return;
    }
    (void)fContext->CheckErrorStack();

    // Parameters bound by reference take what the plug-in left in their buffers.
    for (int i = 0; i < count; ++i) {
        pl_Param& p = params[size_t(i)];
        pl_FromLegacy(p);
        if (p.fTarget == nullptr && p.fFieldTable == nullptr)
            continue;
        Cell back;
        if (pl_FromBuffer(p, unicode, false, &back)) {
            if (p.fTarget != nullptr) {
                if (!copycv_adjustetype(&back, p.fTarget, true, true))
                    syntax(-108);
            } else {
                const int err = db.fWriteField(p.fFieldTable, p.fField, &back, fContext);
                if (err != 0)
                    syntax(err == -7 ? 53 : err == -2 ? 18 : 54);
            }
        }
        DisposeCV(&back);
    }
    if (outResult != nullptr && resultType != 0)
        (void)pl_FromBuffer(result, unicode, true, outResult);
}
