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
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/context/VVariableTable.h"
#include "values/context/VLanguageErrors.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "language/definition/V8ZPluginList.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "values/PluginPictures.h"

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
    // Made for the text types alone (most parameters are numbers).
    std::optional<ovak::VString> fText;
    ovak::VString& Text()
    {
        if (!fText)
            fText.emplace();
        return *fText;
    }
    datum fDate = {0, 0, 0};
    void* fPointer = nullptr;   // object or collection
    pointeurrec fRecord;        // a pointer (nil: all zero), cleared when its type is 11
    // A picture for a Unicode plug-in: the slot it reads (and may replace),
    // and the copy made for the call (owned).
    ovak::VPicture* fPicture = nullptr;
    ovak::VPicture* fMadePicture = nullptr;
    // fValue holds the legacy forms of an array parameter (types 10, 15).
    bool fLegacy = false;
    bool fReal10 = false;        // its reals in 10-byte form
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
    interp_cells::cell_Dispose(&fValue);
    if (fHandle != nullptr)
        effhandle(fHandle);
    (void)ForgetPluginPicture(fMadePicture);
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
        case 1:
            return &p.fWord;
        case 2:
        case 19:
            return &p.fLong;
        case 3:
        case 13:
            return p.fExtended;
        case 4:
            return inUnicode ? static_cast<void*>(&p.Text()) : p.fShortString;
        case 5:
        case 23:
            return inUnicode ? static_cast<void*>(&p.Text()) : static_cast<void*>(&p.fHandle);
        case 6:
            return &p.fDate;
        case 12:
            return &p.fLong8;
        case 14:
            return &p.fReal;
        case 17:
        case 18:
            return &p.fPointer;
        case 9:
            return inUnicode ? static_cast<void*>(&p.fPicture) : static_cast<void*>(&p.fHandle);
        case 11:
            return &p.fRecord;
        case 16:
            return &p.fHandle;
        default:
            return &p.fValue;   // the value cell itself (arrays in their legacy forms)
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
        case 2:
            (void)CVToLong(v, &p.fLong, true, nullptr);
            return true;
        case 19:
            if (v.fKind == CV_Time)
                p.fLong = cv_Get<int32_t>(v, kCVOffPayload);
            else
                (void)CVToLong(v, &p.fLong, false, nullptr);
            return true;
        case 3:
        case 13: {
            double d = 0;
            (void)CVToReal(v, &d, true);
            Convert8To10(&d, p.fExtended);
            return true;
        }
        case 14:
            (void)CVToReal(v, &p.fReal, true);
            return true;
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
        case 4:
        case 5:
        case 23: {
            if (v.fKind != CV_Undefined)
                (void)CVToString(v, p.Text());
            if (inUnicode)
                return true;
            if (p.fType == 4) {
                (void)VStringToMacPString(p.Text(), p.fShortString, sizeof p.fShortString);
            } else if (p.fType == 5) {
                (void)VStringTo8ZTextHandle(p.Text(), &p.fHandle);
            } else {
                const std::string utf8 = p.Text().ToStdString();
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
                p.fMadePicture = LendPictureToPlugin(source != nullptr ? new (std::nothrow) ovak::VPicture(*source)
                                                                       : new (std::nothrow) ovak::VPicture());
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
        case 10:
        case 15: {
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
        default:
            return true;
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
        case 1:
        case 2: {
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
        case 3:
        case 13:
        case 14: {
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
        case 4:
        case 5:
        case 23: {
            ovak::VString text;
            if (inUnicode) {
                text = p.Text();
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
            // object is handed over to us), or its handle's bytes. Only a
            // picture lent to the plug-in is read: any other pointer gives
            // the empty picture.
            ovak::VPicture* picture = nullptr;
            if (inUnicode) {
                ovak::VPicture* left = FindPluginPicture(p.fPicture);
                picture =
                    left != nullptr ? new (std::nothrow) ovak::VPicture(*left) : new (std::nothrow) ovak::VPicture();
                if (inResult && left != nullptr && left != p.fMadePicture) {
                    (void)ForgetPluginPicture(left);
                    delete left;
                }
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
        case 10:
        case 15:
            if (inResult)
                return false;   // an array result sets no value
            return copycv(&p.fValue, outValue);
        case 17:
        case 18:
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

// A variable's or parameter's value copied for the call as copycv copies
// it into an undefined cell: a scalar by its first bytes.
bool pl_CopyIn(const Cell& inSource, Cell* outValue)
{
    if (interp_cells::cell_TakenAsItIs(inSource.fKind)) {
        std::memcpy(outValue, &inSource, 16);
        outValue->fSpare = 0;
        return true;
    }
    return copycv(&inSource, outValue);
}

// The position (from 1) of the plug-in that defines a command; 0 when none.
int pl_PluginIndexOf(const ovak::V8ZPluginList& inList, int inCommand)
{
    for (int i = 0; i < inList.GetPluginCount(); ++i) {
        const ovak::V8ZPluginInfo* info = inList.GetPlugin(i);
        if (info != nullptr && inCommand > info->fCommandOffset &&
            inCommand <= info->fCommandOffset + info->fCommandCount)
            return i + 1;
    }
    return 0;
}

// A command declares at most 25 parameters: their addresses stay on the
// stack, so that a call allocates nothing.
constexpr int pl_kMaxAddresses = 32;

bool pl_IsVariableKind(uint8_t inKind) { return inKind == variab || inKind == localvar || inKind == globglobvar; }

// How an argument is bound, as its tokens say:
// - kVariable: a plain variable alone, by reference;
// - kPointer: a variable reached through a pointer ("vP->") alone, by
//   reference when the pointer designates a variable as the call runs,
//   else as a value;
// - kField: a field of the current record alone, by reference;
// - kParameter: a method parameter alone, by reference;
// - kValue: anything else, evaluated.
// With the positions and token offsets the binding reads, so that a call
// from a site reads none of the tokens again.
struct pl_Argument {
    enum Form : uint8_t { kValue, kVariable, kPointer, kField, kParameter };
    Form fForm = kValue;
    uint8_t fScope = 0;
    int16_t fParameter = 0;
    uint32_t fNameID = 0;   // a variable's (V8ZVariables::NameID)
    // The position of its first token; the offsets of that token and of the
    // one after it, and the position after that one.
    short fStart = 0;
    short fEnd = 0;
    int32_t fFirst = -1;
    int32_t fNext = -1;
    // kPointer: the offset of the token after "->" and the position after it.
    int32_t fLast = -1;
    short fStop = 0;
    // kValue: where its evaluation stopped (the offset of the token and the
    // position after it; -1 when not known), as the site's call found it.
    short fValueEnd = 0;
    int32_t fValueStop = -1;
};

}   // namespace

// A plug-in command's call at one place of a line, as a call that bound
// every argument found it: the command the token names in the list of that
// generation with its declaration, and how each argument was read. Made
// once, then only read by every process running the line.
struct VPluginCallSite {
    const void* fList = nullptr;
    uint64_t fGeneration = 0;
    int fCommand = 0;
    int fResultType = 0;
    int fCount = 0;
    bool fUnicode = false;
    // The plug-in that defines the command (its position from 1; 0: none)
    // and the command's number within it, for the debug log.
    int fPluginIndex = 0;
    int fNumber = 0;
    int fTypes[pl_kMaxAddresses] = {};
    // After the argument list's opening: whether arguments follow, the
    // position and the offset of the current token.
    bool fOpen = false;
    short fListAt = 0;
    int32_t fListToken = -1;
    int fArgumentCount = 0;
    pl_Argument fArguments[pl_kMaxAddresses];
};

void DeletePluginCallSite(VPluginCallSite* inSite) { delete inSite; }

bool PluginCallSiteFits(const VPluginCallSite& inSite, const void* inList, uint64_t inGeneration)
{
    return inSite.fList == inList && inSite.fGeneration == inGeneration;
}

namespace {

// A longint the plug-in left for a parameter bound by reference, written
// into a real variable as copycv_adjustetype writes it (the form of nearly
// every number in methods); false, with nothing done, for any other pair.
bool pl_WriteBackQuickly(const Cell& inValue, Cell* ioTarget)
{
    if (inValue.fKind != CV_Long || ioTarget->fKind != CV_Real)
        return false;
    const double value = double(cv_Get<int32_t>(inValue, kCVOffPayload));
    std::memset(ioTarget, 0, 2 + 16);
    ioTarget->fKind = CV_Real;
    cv_Set(*ioTarget, kCVOffPayload, value);
    return true;
}

// A plug-in command's call inside the debug log's entry for it.
[[gnu::noinline]] bool pl_CallLogged(VDBLanguageContext_interpreted* inContext, const ovak::V8ZPluginList& inPlugins,
                                     const VPluginCallSite& inSite, calcblock* inBlock, int inCommand,
                                     void** inParameters, int inCount, void* outResult)
{
    const bool logged =
        VDebugLogger::GlobalLogPlugIn(inContext, &inPlugins, inSite.fPluginIndex, inSite.fNumber, inParameters);
    const bool called = inPlugins.CallPluginCommand(inBlock, inCommand, inParameters, inCount, outResult);
    if (logged)
        VDebugLogger::GlobalEndLog(inContext);
    return called;
}

}   // namespace

void calculLink::CallPluginCommand(const champoper* inToken, Cell* outResult, const VDecodedArguments* inDecoded)
{
    if (outResult != nullptr)
        pl_Undefined(outResult);
    const ovak::V8ZDatabaseCalls& db = ovak::GetDatabaseCalls();
    ovak::V8ZDatabase* database = VTokenizer_GetApplicationDatabase();
    const ovak::V8ZPluginList* plugins =
        database != nullptr && db.fPluginListOf != nullptr ? db.fPluginListOf(database) : nullptr;
    const short at = fPosition;
    // The command, its declaration and the forms of the arguments as a call
    // at this place found them, while the list keeps its generation; else
    // found now, into a site kept once the call has bound every argument.
    const VPluginCallSite* site =
        plugins != nullptr ? FindPluginCallSite(at, plugins, plugins->GetGeneration()) : nullptr;
    std::unique_ptr<VPluginCallSite> made;
    if (site == nullptr) {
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
        made.reset(new (std::nothrow) VPluginCallSite);
        if (made == nullptr) {
            syntax(-108);
            return;
        }
        made->fList = plugins;
        made->fGeneration = plugins->GetGeneration();
        made->fCommand = command;
        made->fResultType = resultType;
        made->fPluginIndex = pl_PluginIndexOf(*plugins, command);
        const ovak::V8ZPluginInfo* plugin =
            made->fPluginIndex != 0 ? plugins->GetPlugin(made->fPluginIndex - 1) : nullptr;
        made->fUnicode = plugin != nullptr && plugin->fUnicode;
        made->fNumber = plugin != nullptr ? command - plugin->fCommandOffset : 0;
        made->fCount = std::max(0, plugins->GetPluginCommandParamCount(command));
        for (int i = 0; i < std::min(made->fCount, pl_kMaxAddresses); ++i)
            made->fTypes[i] = plugins->GetPluginCommandParamType(command, i + 1);
        site = made.get();
    } else if (outResult != nullptr && site->fResultType == 0) {
        syntax(pl_kErrNoResult);
        return;
    }
    const int command = site->fCommand;
    const int resultType = site->fResultType;
    const bool unicode = site->fUnicode;
    const int count = site->fCount;
    // Read from the kept site, or noted into the one being made.
    const VPluginCallSite* kept = made == nullptr ? site : nullptr;
    // The site is kept only when every token it names lies in the line.
    bool keep = made != nullptr && fSites != nullptr;

    pl_Params params(size_t(count) + 1);   // the last one is the result
    bool open = false;                     // an argument list is being read
    if (kept != nullptr) {
        open = kept->fOpen;
        fPosition = kept->fListAt;
        fToken = TokenAt(kept->fListToken);
    } else {
        if (PeekKind() == pareng) {
            Next();
            open = true;
            if (PeekKind() == parend) {
                Next();
                open = false;
            }
        }
        made->fOpen = open;
        made->fListAt = fPosition;
        made->fListToken = OffsetOf(fToken);
        keep = keep && made->fListToken >= 0;
    }
    // The next decoded value argument that may start where an argument does.
    uint32_t decoded = 0;
    for (int i = 0; i < count; ++i) {
        pl_Param& p = params[size_t(i)];
        p.fType = i < pl_kMaxAddresses ? site->fTypes[i] : plugins->GetPluginCommandParamType(command, i + 1);
        if (open) {
            // The argument's form as the site read it, or read now from its
            // tokens.
            pl_Argument read;
            const pl_Argument* form =
                kept != nullptr && i < kept->fArgumentCount && kept->fArguments[i].fStart == fPosition
                    ? &kept->fArguments[i]
                    : nullptr;
            if (form == nullptr) {
                read.fStart = fPosition;
                short after = fPosition;
                const champoper* first = nullptr;
                ReadToken(&first, &after);
                const champoper* next = nullptr;
                short end = after;
                ReadToken(&next, &end);
                read.fFirst = OffsetOf(first);
                read.fNext = OffsetOf(next);
                read.fEnd = end;
                const bool alone = next->kind == virgule || next->kind == parend;
                if (pl_IsVariableKind(first->kind)) {
                    read.fScope = first->kind == localvar ? 0 : first->kind == variab ? 1 : 2;
                    read.fNameID = V8ZVariables::NameID(first->payload);
                }
                if (pl_IsVariableKind(first->kind) && next->kind == pointeur) {
                    const champoper* last = nullptr;
                    short stop = end;
                    ReadToken(&last, &stop);
                    if (last->kind == virgule || last->kind == parend) {
                        read.fForm = pl_Argument::kPointer;
                        read.fLast = OffsetOf(last);
                        read.fStop = stop;
                    }
                } else if (alone && pl_IsVariableKind(first->kind)) {
                    read.fForm = pl_Argument::kVariable;
                } else if (alone && first->kind == xcritere) {
                    read.fForm = pl_Argument::kField;
                } else if (alone && first->kind == parametre) {
                    read.fForm = pl_Argument::kParameter;
                    std::memcpy(&read.fParameter, first->payload, 2);
                }
                if (read.fForm != pl_Argument::kValue)
                    keep = keep && read.fFirst >= 0 && read.fNext >= 0 &&
                           (read.fForm != pl_Argument::kPointer || read.fLast >= 0);
                form = &read;
            }
            const pl_Argument& a = *form;
            const short start = a.fStart;
            bool bound = false;
            if (a.fForm == pl_Argument::kPointer) {
                // Through its pointer when it designates a variable; an
                // element or field pointer goes as a value.
                const champoper* first = TokenAt(a.fFirst);
                V8ZVariables::Entry* holder = fContext->FindVariable(a.fScope, first->payload, false);
                if (holder != nullptr && holder->fValue.fKind == CV_Pointer) {
                    fPosition = a.fEnd;
                    fToken = TokenAt(a.fNext);
                    uint8_t targetScope = 0;
                    unsigned char name[256] = {};
                    uint32_t frame = 0;
                    int32_t index1 = -1, index2 = -1;
                    fTargetIsField = false;
                    const bool found = TargetFromPointer(holder->fValue, targetScope, name, frame, index1, index2);
                    fTargetIsField = false;
                    if (Failed())
                        return;
                    V8ZVariables::Entry* entry = found && index1 == -1
                                                     ? fContext->FindVariableInFrame(targetScope, name, frame, false)
                                                     : nullptr;
                    if (entry != nullptr) {
                        p.fTarget = &entry->fValue;
                        if (!pl_CopyIn(entry->fValue, &p.fValue)) {
                            syntax(-108);
                            return;
                        }
                        fPosition = a.fStop;
                        fToken = TokenAt(a.fLast);
                        bound = true;
                    } else {
                        fPosition = start;   // evaluated as a value below
                    }
                }
            }
            if (bound) {
                // bound through its pointer above
            } else if (a.fForm == pl_Argument::kVariable) {
                const champoper* first = TokenAt(a.fFirst);
                V8ZVariables::Entry* entry = a.fNameID != 0
                                                 ? fContext->FindVariableByID(a.fScope, a.fNameID, first->payload, true)
                                                 : fContext->FindVariable(a.fScope, first->payload, true);
                if (entry != nullptr) {
                    p.fTarget = &entry->fValue;
                    if (!pl_CopyIn(entry->fValue, &p.fValue)) {
                        syntax(-108);
                        return;
                    }
                }
                fPosition = a.fEnd;
                fToken = TokenAt(a.fNext);
            } else if (a.fForm == pl_Argument::kField) {
                // A field of the current record, written back after the call.
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(TokenAt(a.fFirst));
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
                fPosition = a.fEnd;
                fToken = TokenAt(a.fNext);
            } else if (a.fForm == pl_Argument::kParameter) {
                const int16_t n = a.fParameter;
                Cell* cell = fBlock != nullptr && n >= 0 ? fBlock->GetParameter(n) : nullptr;
                if (cell != nullptr) {
                    p.fTarget = cell;
                    if (!pl_CopyIn(*cell, &p.fValue)) {
                        syntax(-108);
                        return;
                    }
                }
                fPosition = a.fEnd;
                fToken = TokenAt(a.fNext);
            } else {
                // A value: computed by the decoded line when it computes the
                // expression that starts here (its end known from the site),
                // else evaluated from its tokens.
                bool computed = false;
                if (inDecoded != nullptr && form != &read && a.fValueStop >= 0) {
                    while (decoded < inDecoded->fCount && inDecoded->fStarts[decoded] < start)
                        ++decoded;
                    if (decoded < inDecoded->fCount && inDecoded->fStarts[decoded] == start) {
                        inDecoded->fEvaluate(inDecoded->fCode, *inDecoded->fLink, inDecoded->fExpressions[decoded],
                                             &p.fValue);
                        fPosition = a.fValueEnd;
                        fToken = TokenAt(a.fValueStop);
                        computed = true;
                    }
                }
                if (!computed)
                    calcul_subexpress(&p.fValue);
                p.fValue.fSpare = 0;
                if (Failed())
                    return;   // nothing is called; the records free themselves
                if (fToken->kind != virgule && fToken->kind != parend) {
                    syntax(ovak::kLangErr_UnexpectedToken);
                    return;
                }
                if (form == &read) {
                    read.fValueEnd = fPosition;
                    read.fValueStop = OffsetOf(fToken);
                }
            }
            if (made != nullptr && i < pl_kMaxAddresses) {
                made->fArguments[i] = *form;
                made->fArgumentCount = i + 1;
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
    if (count > pl_kMaxAddresses) {
        syntax(ovak::kLangErr_BadParameterCount);
        return;
    }
    if (keep)
        KeepPluginCallSite(at, made.release());

    void* addresses[pl_kMaxAddresses];
    for (int i = 0; i < count; ++i)
        addresses[i] = pl_Buffer(params[size_t(i)], unicode);
    pl_Param& result = params[size_t(count)];
    result.fType = resultType;
    if (resultType == 11)
        result.fRecord = {};
    void* resultBuffer = resultType != 0 ? pl_Buffer(result, unicode) : nullptr;

    void** const passed = count == 0 ? nullptr : addresses;
    // While a debug log is active the call goes between the log's entry and
    // its end, out of line.
    const bool called = fContext->HasActiveDebugLogger()
                            ? pl_CallLogged(fContext, *plugins, *site, fBlock, command, passed, count, resultBuffer)
                            : plugins->CallPluginCommand(fBlock, command, passed, count, resultBuffer);
    if (!called) {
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
                if (!pl_WriteBackQuickly(back, p.fTarget) && !copycv_adjustetype(&back, p.fTarget, true, true))
                    syntax(-108);
            } else {
                const int err = db.fWriteField(p.fFieldTable, p.fField, &back, fContext);
                if (err != 0)
                    syntax(err == -7 ? 53 : err == -2 ? 18 : 54);
            }
        }
        interp_cells::cell_Dispose(&back);
    }
    if (outResult != nullptr && resultType != 0)
        (void)pl_FromBuffer(result, unicode, true, outResult);
}
