// Reading language errors back from the task's error stack.
#include "values/context/VLanguageErrors.h"

#include "values/VLocalizedStrings.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "platform/core/VValueBag.h"

#include <string>

namespace ovak {

int32_t GetLastLanguageError()
{
    VErrorContext& errors = VErrorContext::Current();
    if (errors.IsEmpty())
        return 0;
    return LanguageErrorNumberOf(*errors.GetNth(errors.GetCount()));
}

namespace {

constexpr OsType kLanguageComponent = FourCC("8ZRT");
constexpr OsType kToolboxComponent = FourCC("ovak");
constexpr OsType kCarbonComponent = FourCC("CARB");
constexpr OsType kPOSIXComponent = FourCC("POSX");

// The legacy file error of an errno; 0 for one without.
int16_t le_POSIXError(uint32_t inErrno)
{
    switch (inErrno) {
        case 1: case 13: return -45;   // EPERM, EACCES: locked
        case 2: return -43;             // ENOENT
        case 5: return -36;             // EIO
        case 9: return -61;             // EBADF: written through a read-only descriptor
        case 16: return -47;            // EBUSY
        case 17: return -48;            // EEXIST
        case 20: return -120;           // ENOTDIR: a folder of the path is missing
        case 22: return -50;            // EINVAL
        case 28: return -34;            // ENOSPC
        case 30: return -44;            // EROFS
        case 36: return -37;            // ENAMETOOLONG
        case 39: case 66: return -47;   // ENOTEMPTY (Linux, and as older files recorded it)
        default: return 0;
    }
}

// The legacy file error of an error of this toolbox core's component.
int16_t le_CoreFileError(VError inCode)
{
    static const struct {
        VError fCode;
        int16_t fMacError;
    } kCoreErrors[] = {
        {VE_MEMORY_FULL, -108},         {VE_INVALID_PARAMETER, -50},   {VE_STREAM_EOF, -39},
        {VE_STREAM_READ_ONLY, -61},     {VE_FILE_NOT_FOUND, -43},      {VE_FILE_CANNOT_OPEN, -49},
        {VE_FILE_CANNOT_READ, -36},     {VE_FILE_CANNOT_WRITE, -36},   {VE_FILE_CANNOT_CREATE, -36},
        {VE_FILE_CANNOT_DELETE, -47},   {VE_FILE_ALREADY_EXISTS, -48}, {VE_FOLDER_NOT_FOUND, -120},
        {VE_FOLDER_CANNOT_CREATE, -36}, {VE_FOLDER_NOT_EMPTY, -47},    {VE_PATH_OUTSIDE_ROOT, -37},
    };
    for (const auto& e : kCoreErrors)
        if (e.fCode == inCode)
            return e.fMacError;
    return 0;
}

}  // namespace

namespace {

// The language error an error stands for: its number for a language error;
// for an error of another component that a language command raised (the
// SQL connection commands' errors carry the SQL engine's code), the number
// it names as "language_error"; else false.
bool LanguageErrorOf(const VErrorBase* inError, int16_t& outNumber)
{
    if (ErrorComponent(inError->GetError()) == kLanguageComponent) {
        outNumber = int16_t(ErrorNumber(inError->GetError()));
        return true;
    }
    int32_t number = 0;
    const VValueBag* bag = inError->GetBagIfAny();
    if (bag == nullptr || !bag->GetLong(VValueBag::StKey("language_error"), number) || number == 0)
        return false;
    outNumber = int16_t(number);
    return true;
}

}   // namespace

int32_t LanguageErrorNumberOf(const VErrorBase& inError)
{
    int16_t number = 0;
    if (ErrorComponent(inError.GetError()) != kLanguageComponent && LanguageErrorOf(&inError, number))
        return number;
    return LanguageErrorNumber(inError.GetError());
}

int16_t GetError8ZFromErrorContext(const VErrorContext* inContext)
{
    if (inContext == nullptr || inContext->IsEmpty())
        return 0;
    int16_t number = 0;
    if (LanguageErrorOf(inContext->GetNth(inContext->GetCount()), number))
        return number;
    if (LanguageErrorOf(inContext->GetNth(1), number))
        return number;
    return -1;
}

int GenericVFileErrorToMacErr(VError inCode)
{
    if (ErrorComponent(inCode) != kToolboxComponent)
        return 0;
    // Toolbox number, legacy file error.
    static const struct {
        uint32_t fNumber;
        int fMacError;
    } kFileErrors[] = {
        {3, -50},   {5, -45},   {6, -128},  {100, -108}, {200, -39}, {401, -192},
        {600, -43}, {614, -37}, {650, -120}, {651, -47},  {658, -34},
    };
    for (const auto& e : kFileErrors)
        if (e.fNumber == ErrorNumber(inCode))
            return e.fMacError;
    return 0;
}

int16_t CurrentTaskErrorToError8Z(VError inCode)
{
    if (inCode == VE_OK)
        return 0;
    const VErrorContext& errors = VErrorContext::Current();
    bool met = false;
    for (size_t i = errors.GetCount(); i >= 1; --i) {
        const VError code = errors.GetNth(i)->GetError();
        met = met || code == inCode;
        if (!met)
            continue;
        if (ErrorComponent(code) == kCarbonComponent)
            return int16_t(ErrorNumber(code));
        if (ErrorComponent(code) == kPOSIXComponent) {
            if (const int16_t mac = le_POSIXError(ErrorNumber(code)); mac != 0)
                return mac;
        }
    }
    // The file errors of this toolbox core: the system's errno they carry,
    // else the error itself.
    for (size_t i = errors.GetCount(); i >= 1; --i) {
        const VErrorBase* error = errors.GetNth(i);
        if (error->GetError() != inCode || ErrorComponent(inCode) != kCOMPONENT_TOOLBOX)
            continue;
        if (const int16_t mac = le_POSIXError(uint32_t(error->GetNativeError())); mac != 0)
            return mac;
        break;
    }
    if (const int16_t mac = le_CoreFileError(inCode); mac != 0)
        return mac;
    const int mac = GenericVFileErrorToMacErr(inCode);
    return mac != 0 ? int16_t(mac) : int16_t(-1);
}

namespace {

constexpr int kSystemErrorList = 90;
constexpr int kLanguageErrorList = 29;
constexpr int kDatabaseErrorList = 35;

// The entry of the system error list that describes an error number (by
// its absolute value), 0 for a number it does not list.
int le_SystemListEntry(int64_t inMagnitude)
{
    static const struct {
        int32_t fNumber;
        int fEntry;
    } kEntries[] = {
        {17, 21},  {27, 22},  {33, 2},   {34, 3},   {35, 49},  {36, 4},    {37, 5},    {38, 50},
        {39, 6},   {40, 7},   {42, 8},   {43, 9},   {44, 10},  {46, 10},   {45, 11},   {47, 12},
        {49, 12},  {48, 13},  {51, 51},  {54, 52},  {108, 23}, {120, 53},  {124, 54},  {128, 24},
        {200, 47}, {201, 48}, {1000, 19}, {4100, 25}, {4101, 26}, {8150, 27}, {8151, 28},
    };
    for (const auto& e : kEntries)
        if (e.fNumber == inMagnitude)
            return e.fEntry;
    return 0;
}

// The text of the key ":xliff:Error<n>", false when the strings hold none.
bool le_KeyedText(int32_t inNumber, VString& outText)
{
    const VLocalizedStringSource* strings = GetLocalizedStringSource();
    VString key(":xliff:Error");
    key.AppendLong(inNumber);
    VString text;
    if (strings == nullptr || !strings->LocalizeStringWithKey(key, text) || text.IsEmpty())
        return false;
    outText = text;
    return true;
}

}   // namespace

bool errorStringLookup(int32_t inNumber, VString& outText)
{
    const int64_t magnitude = inNumber < 0 ? -int64_t(inNumber) : int64_t(inNumber);
    const VLocalizedStringSource* strings = GetLocalizedStringSource();
    outText.Clear();
    if (magnitude >= 9001) {
        if (le_KeyedText(inNumber, outText))
            return true;
        outText = "Error ";
        outText.AppendLong(inNumber);
        return false;
    }
    // A missing entry reads as the localization's text for one.
    auto entry = [&](int inEntry) {
        if (strings != nullptr && strings->LocalizeStrSharpCode(kSystemErrorList, inEntry, outText))
            return true;
        Localize8ZString(kSystemErrorList, inEntry, outText);
        return false;
    };
    if (const int listed = le_SystemListEntry(magnitude); listed != 0)
        return entry(listed);
    // Any other number: the list's prefix, then the number as it is signed.
    const bool found = entry(1);
    outText.AppendLong(inNumber);
    return found;
}

bool LanguageErrorWords(int32_t inNumber, VString& outText)
{
    outText.Clear();
    const VLocalizedStringSource* strings = GetLocalizedStringSource();
    if (strings == nullptr)
        return false;
    VString text;
    auto take = [&](int inList, int inEntry) {
        if (!strings->LocalizeStrSharpCode(inList, inEntry, text) || text.IsEmpty())
            return false;
        outText = text;
        return true;
    };
    // The language's own errors are positive and numbered in its lists;
    // the system list describes the system's (negative) errors, which is
    // what its entries say even where a language error has the same
    // magnitude.
    if (inNumber >= 1 && inNumber <= 999 && take(kLanguageErrorList, int(inNumber)))
        return true;
    if (inNumber >= 1001 && inNumber < 9001 && take(kDatabaseErrorList, int(inNumber - 1000)))
        return true;
    if (inNumber < 0) {
        if (const int listed = le_SystemListEntry(-int64_t(inNumber)); listed != 0 && take(kSystemErrorList, listed))
            return true;
    }
    return le_KeyedText(inNumber, outText);
}

VString MethodErrorWords(int32_t inNumber, const std::vector<VRefPtr<VErrorBase>>& inErrors)
{
    VString words;
    (void)LanguageErrorWords(inNumber, words);
    // The newest error of the number says more when it carries a detail
    // (the value or the name at fault) or a message of its own.
    for (auto it = inErrors.rbegin(); it != inErrors.rend(); ++it) {
        const VErrorBase* error = it->Get();
        if (error == nullptr || LanguageErrorNumber(error->GetError()) != inNumber)
            continue;
        VString more;
        if (const auto* generic = dynamic_cast<const VError8Z_generic*>(error)) {
            more = generic->GetDetail();
            if (generic->IsDetailTheWords())
                return more;
        } else
            more = error->GetMessage();
        // The message of another component's error (the engine's, the
        // directory's) is its whole description: the words of its number
        // are those of the language's error of that number.
        if (ErrorComponent(error->GetError()) != kLanguageComponent && !more.IsEmpty())
            return more;
        if (!more.IsEmpty() && more != words) {
            if (words.IsEmpty()) {
                words = more;
            } else {
                // "Words (detail)", the sentence's full stop after them.
                if (words.GetLength() > 0 && words[words.GetLength() - 1] == '.')
                    words.Truncate(words.GetLength() - 1);
                words += " (";
                words += more;
                words += ")";
            }
        }
        break;
    }
    return words;
}

VString LanguageErrorText(int32_t inNumber, const std::vector<VRefPtr<VErrorBase>>& inErrors)
{
    VString text = MethodErrorWords(inNumber, inErrors);
    if (text.IsEmpty())
        (void)errorStringLookup(inNumber, text);
    return text;
}

VString MethodErrorReport(int32_t inNumber, const VString& inMethod, int32_t inLine, const VString& inStatement,
                          const VString& inWords)
{
    std::string text = "Error " + std::to_string(inNumber) + " in the method \"" + inMethod.ToStdString() + "\"";
    if (inLine > 0)
        text += " at line " + std::to_string(inLine);
    if (!inStatement.IsEmpty())
        text += ": " + inStatement.ToStdString();
    std::string words = inWords.ToStdString();
    if (!words.empty()) {
        // The words read as the end of the sentence.
        while (!words.empty() && (words.back() == '.' || words.back() == ' '))
            words.pop_back();
        text += ": " + words;
    }
    text += ".";
    return VString(text.c_str());
}

}  // namespace ovak

// ---------------------------------------------------------------------------
// The generic error and the raisers.

using ovak::VErrorBase;
using ovak::VString;

namespace {

constexpr int kActionList = 91;
constexpr int kDetailList = 92;
constexpr int kSQLXMLActionList = 93;
constexpr int kDetailBeforeText = 1;
constexpr int kDetailBeforeNumber = 6;

VString le_Entry(int inList, int inIndex)
{
    VString text;
    Localize8ZString(inList, inIndex, text);
    return text;
}

// Records the number as the error of the block's context, when there is one.
void le_SetContextError(calcblock* inBlock, int32_t inNumber)
{
    VDBLanguageContext* context = inBlock != nullptr ? inBlock->GetLanguageContext() : nullptr;
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    if (services != nullptr)
        services->SetError(inNumber);
}

int32_t le_Generic(calcblock* inBlock, int32_t inNumber, const VString& inAction, const VString& inDetail)
{
    return ThrowErrorAndRelease(inBlock, new VError8Z_generic(inNumber, inAction, inDetail));
}

}  // namespace

VError8Z_generic::VError8Z_generic(int32_t inNumber) : VErrorBase(LanguageErrorCode(inNumber)) {}

VError8Z_generic::VError8Z_generic(int32_t inNumber, const VString& inAction, const VString& inDetail)
    : VErrorBase(LanguageErrorCode(inNumber)), fDetail(inDetail)
{
    if (!inAction.IsEmpty())
        SetString("action_description", inAction);
}

VError8Z_generic::~VError8Z_generic() = default;

void VError8Z_generic::GetErrorDescription(VString& outText) const
{
    if (IsDetailTheWords()) {
        outText = fDetail;
        return;
    }
    // The words of the number, as every report of a language error gives
    // them; the number's general text without any.
    if (!ovak::LanguageErrorWords(int32_t(GetNumber()), outText))
        (void)ovak::errorStringLookup(int32_t(GetNumber()), outText);
    // Placeholders "{name}" take the error's parameters of that name.
    if (const ovak::VValueBag* bag = GetBagIfAny()) {
        for (ovak::VIndex i = 1; i <= bag->GetAttributesCount(); ++i) {
            VString name;
            const ovak::VValueSingle* value = bag->GetNthAttribute(i, &name);
            if (value == nullptr)
                continue;
            VString placeholder("{");
            placeholder += name;
            placeholder += "}";
            VString text;
            value->GetString(text);
            outText.ExchangeAll(placeholder, text);
        }
    }
    if (fDetail.IsEmpty())
        return;
    // A number without words of its own (a peer's or a library's failure)
    // is described by its detail alone.
    if (outText.IsEmpty()) {
        outText = fDetail;
        return;
    }
    outText += " (";
    outText += fDetail;
    outText += ")";
}

int32_t ThrowErrorAndRelease(calcblock* /*inBlock*/, VErrorBase* inRetainedError)
{
    if (inRetainedError == nullptr)
        return 0;
    const int32_t number = int32_t(inRetainedError->GetNumber());
    ovak::_PushRetainedError(inRetainedError);
    return number;
}

int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber)
{
    return ThrowErrorAndRelease(inBlock, new VError8Z_generic(inNumber));
}

int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber, const VString& inAction)
{
    return le_Generic(inBlock, inNumber, inAction, VString());
}

int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber, int inList, int inIndex, const VString* inDetail)
{
    return le_Generic(inBlock, inNumber, le_Entry(inList, inIndex), inDetail != nullptr ? *inDetail : VString());
}

int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber, const ovak::VValueBag& inParameters)
{
    auto* error = new VError8Z_generic(inNumber);
    for (ovak::VIndex i = 1; i <= inParameters.GetAttributesCount(); ++i) {
        VString name;
        const ovak::VValueSingle* value = inParameters.GetNthAttribute(i, &name);
        if (value != nullptr) {
            const std::string key = name.ToStdString();
            (void)error->GetBag().SetAttribute(ovak::VValueBag::StKey(key.c_str(), key.size()), *value);
        }
    }
    return ThrowErrorAndRelease(inBlock, error);
}

int32_t ThrowError8ZWithPath(calcblock* inBlock, int32_t inNumber, const VString& inPath)
{
    auto* error = new VError8Z_generic(inNumber);
    error->SetString("path", inPath);
    return ThrowErrorAndRelease(inBlock, error);
}

void SyntaxError(calcblock* inBlock, int16_t inNumber)
{
    (void)ThrowError8Z(inBlock, inNumber);
}

int32_t procerr(calcblock* inBlock, int16_t inMessage, int32_t inNumber)
{
    return le_Generic(inBlock, inNumber, le_Entry(kActionList, inMessage), VString());
}

int32_t procerr3(calcblock* inBlock, int16_t inMessage, int32_t inNumber, int64_t inValue)
{
    VString detail = le_Entry(kDetailList, kDetailBeforeNumber);
    detail.AppendLong8(inValue);
    return le_Generic(inBlock, inNumber, le_Entry(kActionList, inMessage), detail);
}

int32_t procerr5(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const VString& inText)
{
    VString detail = le_Entry(kDetailList, kDetailBeforeText);
    detail += inText;
    const int32_t number = le_Generic(inBlock, inNumber, le_Entry(kActionList, inMessage), detail);
    le_SetContextError(inBlock, number);
    return number;
}

int32_t procerr7(calcblock* inBlock, int16_t inMessage, int32_t inNumber)
{
    const int32_t number = procerr(inBlock, inMessage, inNumber);
    le_SetContextError(inBlock, number);
    return number;
}

int32_t procerr8(calcblock* inBlock, int16_t inMessage, int32_t inNumber)
{
    return procerr7(inBlock, inMessage, inNumber);
}

int32_t procerr10(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const VString& inText)
{
    const int32_t number = le_Generic(inBlock, inNumber, le_Entry(kActionList, inMessage), inText);
    le_SetContextError(inBlock, number);
    return number;
}

int32_t ThrowFileError8ZIfNecessary(calcblock* inBlock, int16_t inMessage, ovak::VError inToolboxCode,
                                    const VString& inPath)
{
    const int16_t number = ovak::CurrentTaskErrorToError8Z(inToolboxCode);
    if (number == 0)
        return 0;
    return procerr5(inBlock, inMessage, number, inPath);
}

int32_t procerrSQL(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const VString& inText)
{
    return le_Generic(inBlock, inNumber, le_Entry(kSQLXMLActionList, inMessage), inText);
}

int32_t procerrXML(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const VString& inText)
{
    return procerrSQL(inBlock, inMessage, inNumber, inText);
}
