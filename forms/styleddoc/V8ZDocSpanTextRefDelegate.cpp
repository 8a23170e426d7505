// The references delegate: expressions computed through the formula
// command filter (never otherwise), one at a time for the application and
// never inside another; link clicks; stored tokens read defensively.
#include "forms/styleddoc/V8ZDocSpanTextRefDelegate.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VMethodNames.h"
#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "database/V8ZDatabase.h"
#include "forms/styleddoc/detail/CTokens2WordField.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/tokens/TokenSwap.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VURL.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/ShellServices.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/context/VFormContext.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// Made by Get and deleted by DeInit. Init only clears the pointer and frees nothing, so it belongs
// before the first Get.
V8ZDocSpanTextRefDelegate* sSpanTextRefDelegate = nullptr;

// The header is read in this machine's byte order. Finding the swapped value instead means the
// block was written in the other order, and its numbers have to be turned.
constexpr uint32_t kRefTokensMagic = 0x544F4B4E;   // "TOKN"
constexpr uint32_t kRefTokensMagicSwapped = 0x4E4B4F54;
constexpr uint32_t kRefTokensTag = 0x5854524E;   // "XTRN"
constexpr uint32_t kRefTokensTagSwapped = 0x4E525458;
constexpr uint32_t kRefTokensMinVersion = 1616;
// Bytes before the first token. The reader uses the words at 0, 4, 8 and 16.
constexpr size_t kRefTokensHeader = 32;
// A token block larger than any expression is refused.
constexpr size_t kRefTokensMaxBytes = 32767;

// Copied byte by byte, because a stored block need not be aligned for a 32-bit read.
uint32_t refdel_Read32(const uint8_t* inBytes)
{
    uint32_t value = 0;
    std::memcpy(&value, inBytes, 4);
    return value;
}

uint32_t refdel_Swap32(uint32_t inValue) { return __builtin_bswap32(inValue); }

// Counts a run of an evaluation or of a method link for a scope.
class StRefDepth {
public:
    // fFirst is taken from the count before it is raised: with 0 the scope is the first and the
    // count becomes 1, and a scope opened within it finds 1 and is not. The destructor lowers the
    // count on each way out, early returns included.
    explicit StRefDepth(int32_t& ioDepth) : fDepth(ioDepth), fFirst(ioDepth++ == 0) {}
    ~StRefDepth() { --fDepth; }
    // A copy would lower the count a second time when destroyed.
    StRefDepth(const StRefDepth&) = delete;
    StRefDepth& operator=(const StRefDepth&) = delete;
    bool IsFirst() const { return fFirst; }

private:
    int32_t& fDepth;
    bool fFirst;
};

bool refdel_StartsWith(const std::string& inText, const char* inPrefix, bool inCaseless = true)
{
    const size_t length = std::strlen(inPrefix);
    if (inText.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char a = inText[i];
        const char b = inPrefix[i];
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char can hold in non-ASCII text.
        if (inCaseless ? std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b))
                       : a != b)
            return false;
    }
    return true;
}

// The package folder of the database the context runs (null: none).
VFolder* refdel_RetainPackageFolder(VDBLanguageContext* inContext)
{
    // Any missing link in the chain from context to root to database gives null, and the callers
    // then refuse the file.
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    V8ZDatabase* database =
        context != nullptr && context->GetRoot() != nullptr ? context->GetRoot()->GetDatabase() : nullptr;
    return database != nullptr ? database->RetainPackageFolder() : nullptr;
}

// A path relative to the package folder (or, with inAbsolute, a full
// path), made canonical; false when it leaves the folder (through "..", or
// a link that points outside).
bool refdel_ResolveInPackage(const std::string& inFolder, const std::string& inPath, std::string& outPath,
                             bool inAbsolute = false)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Both paths are made canonical, with links followed and ".." removed, so that the text
    // comparison below compares real places. The weak form also accepts a path whose last parts do
    // not exist.
    const fs::path root = fs::weakly_canonical(fs::path(inFolder), error);
    if (error)
        return false;
    // relative_path drops a leading slash. Without that, joining an absolute path to root would
    // replace root altogether.
    const fs::path target =
        fs::weakly_canonical(inAbsolute ? fs::path(inPath) : root / fs::path(inPath).relative_path(), error);
    if (error)
        return false;
    const std::string rootText = root.string();
    const std::string targetText = target.string();
    // A common beginning is not enough; the next character must be a separator. With the folder
    // "/data/app", "/data/app/a.txt" passes and "/data/app2/a.txt" does not. The folder itself
    // passes too, and a root that already ends in "/" needs no further separator.
    if (targetText.compare(0, rootText.size(), rootText) != 0 ||
        (targetText.size() > rootText.size() && rootText.back() != '/' && targetText[rootText.size()] != '/'))
        return false;
    outPath = targetText;
    return true;
}

// Web and mail addresses reach the desktop's opener, and files only when
// they lie in the package folder of the database the context runs.
bool refdel_OpenOnDesktop(const std::string& inURL, VDBLanguageContext* inContext)
{
    // The schemes form a closed list: a URL that starts with none of the four is refused without
    // reaching the desktop.
    if (refdel_StartsWith(inURL, "file://")) {
        std::string path;
        VRefPtr<VFolder> folder(refdel_RetainPackageFolder(inContext), false);
        std::string inside;
        if (!folder || !VURL(inURL, true).GetFilePath(path) ||
            !refdel_ResolveInPackage(folder->GetPath().GetPath().ToStdString(), path, inside, true))
            return false;
    } else if (!refdel_StartsWith(inURL, "http://") && !refdel_StartsWith(inURL, "https://") &&
               !refdel_StartsWith(inURL, "mailto:")) {
        return false;
    }
    return DoOpenURL(VString(inURL.c_str()), false, nullptr) == 0;
}

// Null when there is no area or it has no form context. Web and mail links still open then, but
// file links are refused for want of a package folder.
VDBLanguageContext* refdel_ContextOf(VFormObject_Write* inArea)
{
    return inArea != nullptr && inArea->GetFormContext() != nullptr ? inArea->GetFormContext()->GetLanguageContext()
                                                                    : nullptr;
}

// The method name and parameter of a method link; false for another link.
bool refdel_SplitMethodLink(const VString& inURL, VString& outMethod, VJSONValue& outParameter)
{
    return IDocText::URLToMethod8Z(inURL, outMethod, outParameter);
}

}   // namespace

void V8ZDocSpanTextRefDelegate::Init() { sSpanTextRefDelegate = nullptr; }

V8ZDocSpanTextRefDelegate* V8ZDocSpanTextRefDelegate::Get()
{
    if (sSpanTextRefDelegate == nullptr)
        sSpanTextRefDelegate = new V8ZDocSpanTextRefDelegate();
    return sSpanTextRefDelegate;
}

// The pointer is cleared after the delete, so a later Get would make a new delegate and not return
// the deleted one.
void V8ZDocSpanTextRefDelegate::DeInit()
{
    delete sSpanTextRefDelegate;
    sSpanTextRefDelegate = nullptr;
}

// An expression is computed and any other kind returns its source; both come out with carriage
// returns as line ends. The result is empty when there is no context or another run is under way.
void V8ZDocSpanTextRefDelegate::IDSTR_Eval(eSpanTextRef inKind, const VString& inSource, VString& outResult,
                                           VDBLanguageContext* inContext, const VCache8ZVariables* inVariables)
{
    // Taken before the depth is counted, so that an evaluation waiting in another process is not
    // mistaken for a nested one.
    StLocker lock(&fLock);
    if (inKind != kSpanTextRef_Expression) {
        outResult = inSource;
        outResult.ConvertCarriageReturns(eCRM_CR);
        return;
    }
    // The same counter serves method links in IDSTR_OnClick, so a document laid out by a link's
    // method gets empty expressions as well.
    StRefDepth depth(fDepth);
    outResult.Clear();
    // Inside another evaluation (an expression that lays out a document
    // with references) nothing is computed again.
    if (!depth.IsFirst() || inContext == nullptr)
        return;
    stext::EvaluateDocumentExpression(inContext, inSource, inVariables, outResult);
    outResult.ConvertCarriageReturns(eCRM_CR);
}

// Tries the meanings of a link in order: method, bookmark, then a general address or file. A
// method or bookmark link ends here even when nothing came of it, so its text is never tried as a
// file path.
bool V8ZDocSpanTextRefDelegate::IDSTR_OnClick(eSpanTextRef inKind, const VString& inURL, VDBLanguageContext* inContext,
                                              VFormObject_Write* inArea, int32_t inStart, int32_t inEnd)
{
    if (inKind != kSpanTextRef_URL)
        return false;
    // Method and bookmark links need both an area and a context; without them only the general
    // handling is left.
    if (inArea == nullptr || inContext == nullptr)
        return OpenGeneric(inURL, inContext, inArea);
    VString method;
    VJSONValue parameter;
    if (refdel_SplitMethodLink(inURL, method, parameter)) {
        // Counted handled whatever follows; a method the formula filter
        // refuses does not run.
        StRefDepth depth(fDepth);
        ACommandEnabler* enabler = ACommandEnabler::GetEnabler();
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        // Links arrive by import, paste and fragments too: the name is
        // checked again here, whoever made the link.
        if (!depth.IsFirst() || context == nullptr || !IsValidMethodName(method) ||
            (enabler != nullptr && !enabler->IsMethodEnabled(method)))
            return true;
        // Becomes the method's second parameter: the method name, the link's parameter if it is
        // text or a number, and the clicked range if the area can give one.
        VRefPtr<VJSONObject> info(new VJSONObject(), false);
        (void)info->SetProperty(VString("method"), VJSONValue(method));
        if (parameter.IsString() || parameter.IsNumber())
            (void)info->SetProperty(VString("parameter"), parameter);
        VRefPtr<IWriteIntf> intf(inArea->_RetainWriteIntf(), false);
        if (intf) {
            VRefPtr<IWriteIntf> range(intf->RetainNewRange(inStart, inEnd, kWriteRange_Text), false);
            if (range) {
                VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(range.Get()), false);
                (void)info->SetProperty(VString("range"), VJSONValue(rangeObject.Get()));
            }
        }
        // The method's parameters are cells 1 and 2, the area's name and the info object, which is
        // why the count passed below is 2 for three cells.
        champvar_template<256> cells[3];
        std::memset(cells, 0, sizeof cells);
        for (auto& cell : cells)
            cell.fKind = CV_Undefined;
        (void)VStringToCV(VString(inArea->GetName()), &cells[1]);
        cells[2].fKind = CV_Object;
        // The cell holds a bare pointer and needs a count of its own, besides the one that info
        // gives up at the end of the scope.
        info->Retain();
        cv_Set<VJSONObject*>(cells[2], kCVOffPayload, info.Get());
        (void)context->ExecuteProjectMethod(method, 2, cells);
        // All three cells are disposed of whatever the method returned. Its result is not used,
        // since the click counts as handled either way.
        for (auto& cell : cells)
            DisposeCV(&cell);
        return true;
    }
    VString bookmark;
    if (IDocText::URLToBookmark(inURL, bookmark)) {
        // A bookmark link selects its bookmark in the area's view.
        VRefPtr<IWriteIntf> intf(inArea->_RetainWriteIntf(), false);
        VStyledTextEditView* view = inArea->GetVFrameTextEdit();
        int32_t start = 0;
        int32_t end = 0;
        // An unknown bookmark leaves the selection as it is.
        if (intf && view != nullptr && intf->GetDocument()->GetBookmarkRange(bookmark, start, end))
            view->Select(start, end, true);
        return true;
    }
    return OpenGeneric(inURL, inContext, inArea);
}

bool V8ZDocSpanTextRefDelegate::OpenGeneric(const VString& inURL, VDBLanguageContext* inContext,
                                            VFormObject_Write* inArea)
{
    VStyledTextEditView* view = inArea != nullptr ? inArea->GetVFrameTextEdit() : nullptr;
    const std::string url = inURL.ToStdString();
    if (url.find("://") != std::string::npos)
        return view != nullptr ? WriteOpenURL(inURL, view, inArea) : refdel_OpenOnDesktop(url, inContext);
    if (refdel_StartsWith(url, "www."))
        return refdel_OpenOnDesktop("http://" + url, inContext);
    if (refdel_StartsWith(url, "mailto:"))
        return refdel_OpenOnDesktop(url, inContext);
    // A path relative to the package folder: it must stay inside it.
    VRefPtr<VFolder> folder(refdel_RetainPackageFolder(inContext), false);
    if (!folder)
        return false;
    // Decoded before the folder check, so that the path checked is the path opened:
    // "docs/my%20plan.dcx" is looked up as "docs/my plan.dcx". A leading slash means the package
    // folder, not the root of the disk.
    std::string relative = VURL::Decode(inURL).ToStdString();
    if (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    std::string resolved;
    if (!refdel_ResolveInPackage(folder->GetPath().GetPath().ToStdString(), relative, resolved))
        return false;
    struct stat info {};
    // Only an existing regular file goes on; a folder or a missing file leaves the click
    // unhandled.
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // As a full file URL the path takes the same way as an ordinary file link, so a document file
    // opens in the area when there is a view.
    const std::string fileURL = VURL::FromFilePath(resolved).GetAbsoluteURL(true);
    return view != nullptr ? WriteOpenURL(VString(fileURL.c_str()), view, inArea)
                           : refdel_OpenOnDesktop(fileURL, inContext);
}

// Checks the header, rebuilds a formula around a copy of the tokens and writes that formula as
// text. Each early return leaves outText empty, as it is cleared first.
void V8ZDocSpanTextRefDelegate::IDSTR_Get8ZExpStringFromTokens(const void* inBytes, size_t inLength, VString& outText,
                                                               VDBLanguageContext* inContext)
{
    outText.Clear();
    // At least one token byte must follow the header, and at most 32767, so a block has 33 to
    // 32799 bytes. The reads at fixed offsets below rely on this.
    if (inBytes == nullptr || inLength <= kRefTokensHeader || inLength > kRefTokensMaxBytes + kRefTokensHeader)
        return;
    const auto* bytes = static_cast<const uint8_t*>(inBytes);
    const uint32_t magic = refdel_Read32(bytes);
    if (magic != kRefTokensMagic && magic != kRefTokensMagicSwapped)
        return;
    const bool swapped = magic == kRefTokensMagicSwapped;
    uint32_t version = refdel_Read32(bytes + 4);
    uint32_t tag = refdel_Read32(bytes + 8);
    // Zero here means that the tokens hold text that is not Unicode yet; it is converted once the
    // formula is complete.
    uint32_t unicode = refdel_Read32(bytes + 16);
    if (swapped) {
        version = refdel_Swap32(version);
        tag = refdel_Swap32(tag);
        unicode = refdel_Swap32(unicode);
    }
    // The version is compared only after it has been turned to this machine's order. The tag is
    // accepted in either order.
    if (version < kRefTokensMinVersion || (tag != kRefTokensTag && tag != kRefTokensTagSwapped))
        return;
    // The tokens go into a formula handle of their own, walked by the
    // bounded readers only.
    const size_t tokens = inLength - kRefTokensHeader;
    calcrec** formula = reinterpret_cast<calcrec**>(nouvhandle(int32_t(kCalcHeaderSize + tokens + 2), 0));
    if (formula == nullptr)
        return;
    // The copied block brings no formula header of its own, so stamp, version and token length are
    // filled in here. The bytes are turned before the text conversion, which is given nothing but
    // the formula and so needs it complete.
    std::memcpy((*formula)->stamp, kTokenStamp, sizeof kTokenStamp);
    (*formula)->version = kTokenVersion;
    char* area = reinterpret_cast<char*>(*formula) + kCalcHeaderSize;
    std::memcpy(area, bytes + kRefTokensHeader, tokens);
    // Tokens of the other byte order are turned to this machine's; tokens
    // that do not convert whole give an empty text.
    if (swapped && SwapLine(true, int32_t(tokens), area) != 0) {
        DisposeFormula(formula);
        return;
    }
    (*formula)->tokenLength = int16_t(tokens);
    if (unicode == 0)
        ConvertAsciiFormulaToUnicode(formula);
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    VLegacyLanguage* language =
        context != nullptr && context->GetRoot() != nullptr ? context->GetRoot()->GetLanguage() : nullptr;
    // Without an interpreted context the names come from the shared legacy language.
    CTokens2Text writer(formula, nullptr, false, true, false,
                        language != nullptr ? language : &VLegacyLanguage::sInstance);
    VString text;
    writer.GetText(text);
    // The writer reads from the formula, so it is released only after GetText.
    DisposeFormula(formula);
    text.RemoveWhiteSpaces();
    outText = text;
}

void V8ZDocSpanTextRefDelegate::IDSTR_NormalizeExpToCurrentLanguageAndVersion(VString& ioText,
                                                                              VDBLanguageContext* inContext,
                                                                              bool inNumbered)
{
    if (inContext == nullptr)
        return;
    VString text;
    // The result goes to a separate string, so that ioText survives a failure unchanged.
    if (stext::NormalizeExpressionInContext(inContext, ioText, inNumbered, text))
        ioText = text;
}

bool V8ZDocSpanTextRefDelegate::IDSTR_Convert8ZExpStringToWordFieldString(VString& ioText,
                                                                          VDBLanguageContext* inContext)
{
    // The qualifier is needed: inside the class the plain name finds this method itself, which
    // would call itself without end.
    return ovak::IDSTR_Convert8ZExpStringToWordFieldString(ioText, inContext);
}

// Loads a document file into the area and sends everything else to the desktop. Once the link is
// known to be a document file the answer is true even on failure, because the failure is reported
// as an error and the link must not be tried another way.
bool WriteOpenURL(const VString& inURL, VStyledTextEditView* inView, VFormObject_Write* inArea)
{
    const std::string url = inURL.ToStdString();
    VDBLanguageContext* context = refdel_ContextOf(inArea);
    if (inView == nullptr || !refdel_StartsWith(url, "file://"))
        return refdel_OpenOnDesktop(url, context);
    std::string path;
    if (!VURL(url, true).GetFilePath(path))
        return refdel_OpenOnDesktop(url, context);
    const VFilePath filePath{VString(path.c_str())};
    VString extension;
    (void)filePath.GetExtension(extension);
    // The extension picks the reader below: "dcx" is read as the native format, the two older ones
    // as exported text.
    const bool native = extension.EqualToString(VString("dcx"), false);
    const bool older = extension.EqualToString(VString("dc7"), false) || extension.EqualToString(VString("dct"), false);
    if (!native && !older)
        return refdel_OpenOnDesktop(url, context);
    VFile file(filePath);
    if (!file.Exists()) {
        VString name;
        filePath.GetFileName(name, true);
        VRefPtr<VErrorBase> error(new VErrorBase(MakeError(kCOMPONENT_TOOLBOX, 600)), false);
        error->SetString("name", name);
        error->SetString("path", filePath.GetPath());
        // Forget hands the reference over to the error stack, so the VRefPtr no longer releases
        // it.
        _PushRetainedError(error.Forget());
        return true;
    }
    // Declared outside the block, so that the document outlives the scope in which errors are
    // dropped.
    VRefPtr<VDocText> read;
    {
        // The reader's own errors give way to one answer.
        StErrorDrop drop;
        VError ignored = VE_OK;
        if (native) {
            read.Adopt(VDocNativeFormat::ReadFile(filePath, ignored));
        } else {
            int64_t size = 0;
            VMemoryBuffer<> bytes;
            // The size is tested before the content is loaded, so a file over the limit is never
            // read into memory.
            if (file.GetSize(size) == VE_OK && size <= int64_t(VDocNativeFormat::kMaxDocumentBytes) &&
                file.GetContent(bytes) == VE_OK) {
                const std::string text(static_cast<const char*>(bytes.GetDataPtr()), size_t(bytes.GetDataSize()));
                read.Adopt(VDocExport::FromText(VString(text.c_str())));
            }
        }
    }
    // The test of read comes first, as the change dereferences it. Swapping moves the new content
    // in without a copy; the area's former content ends up in read and goes with it.
    const bool loaded =
        read && inArea != nullptr && inArea->ChangeDocument([&read](VDocText& ioDoc) { ioDoc.SwapContents(*read); });
    // Raised after the dropping scope has closed, otherwise this error would vanish with the
    // reader's own.
    if (!loaded)
        (void)vThrowError(VE_WRITE_CANNOT_OPEN);
    return true;
}

}   // namespace ovak
