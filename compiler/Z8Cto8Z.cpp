// The compiler's callbacks: enumerations of the database's code and
// symbols, tokenized code for the compiler, compiled code, the symbols file
// and errors from it, and string conversions. Everything the library hands
// back (kinds, sizes, lengths) is checked before it is used: compiled code
// is written only inside the project's compiled code folder, or as
// resources of a binary database's structure.
#include "compiler/detail/Z8Cto8Z.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsWebKeys.h"
#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "compiler/ACompiler.h"
#include "compiler/detail/ACompilerTask.h"
#include "compiler/VCompilerFormServices.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/detail/VPreprocessedCodeCache.h"
#include "compiler/runtime/detail/VCompiledCodeImage.h"
#include "compiler/runtime/detail/VCompiledCodeOpening.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VMethodList.h"
#include "database/V8ZDatabaseAccess.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/V8ZPluginList.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/parser/V8ZParser.h"
#include "language/tokens/CompilerNames.h"
#include "language/tokens/V8ZTokens.h"
#include "language/tokenizer/VCommandFilter.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "platform/core/VBlob.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/ipc/VTask.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VMemoryBuffer.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/tokens/TokenFormat.h"
#include "values/VCommandNames.h"
#include "values/context/VMethodInfo.h"

using namespace ovak;

namespace {

// Packs a four-character literal with its first character in the highest byte: "CC8Z" becomes
// 0x4343385A. The array type of five counts the terminating zero, so a literal of another length
// does not compile.
constexpr uint32_t cb_Kind(const char (&inText)[5])
{
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint8_t(inText[3]);
}

// Kinds the compiler may hand back that are not compiled code.
constexpr uint32_t kIgnoredResourceKinds[] = {
    cb_Kind("CC8Z"), cb_Kind("DBPR"), cb_Kind("FI8Z"), cb_Kind("FO8Z"), cb_Kind("PR8Z"),
    cb_Kind("PS8Z"), cb_Kind("TF8Z"), cb_Kind("TP8Z"), cb_Kind("WN8Z"),
};
// GetResource serves this kind, and it also stands in the ignored list above, so the library can
// read a method's tokens but cannot write over them.
constexpr uint32_t kMethodCodeKind = cb_Kind("CC8Z");

// Database method kinds whose flag 4 follows the preemptive web setting.
constexpr int16_t kWebDatabaseMethods[] = {6, 8, 13, 16, 17, 18};
// GetDatabaseMethods runs from 1 up to and including this number, so a kind added to
// kWebDatabaseMethods must lie in that range to have an effect.
constexpr int16_t kDatabaseMethodKinds = 18;

// Method flags of AddProjectMethod.
constexpr int32_t kFlagCompilerMethod = 1;
constexpr int32_t kFlagExported = 2;
constexpr int32_t kFlagPreemptive = 4;
// Sent when a method is marked incapable. It is never combined with kFlagPreemptive; a method that
// is neither capable nor incapable gets neither flag, which leaves the question open for the
// compiler.
constexpr int32_t kFlagNotPreemptive = 8;
constexpr int32_t kTableFlagRESTPreemptive = 4;

// The compiler's type code of a field kind.
struct CallbackFieldType {
    uint8_t fKind;
    int32_t fCode;
};
// Several kinds may share a code: kinds 9 and 25 both give 4. A kind without an entry, such as 5,
// falls to kOtherFieldTypeCode.
constexpr CallbackFieldType kFieldTypeCodes[] = {
    {0, 12}, {1, 3}, {2, 11}, {3, 16}, {4, 15},  {6, 10}, {7, 51},
    {8, 5},  {9, 4}, {11, 8}, {25, 4}, {30, 53}, {35, 3}, {38, 56},
};
constexpr int32_t kOtherFieldTypeCode = 1;

// The system variables, with their type letters.
const char* const kSystemVariables[] = {
    "OK:L",         "Document:S",     "FldDelimit:L",    "RecDelimit:L", "Error:L",
    "Error line:L", "Error method:S", "Error formula:S", "MouseDown:L",  "KeyCode:L",
    "Modifiers:L",  "MouseX:L",       "MouseY:L",        "MouseProc:L",
};

// GetStringResource answers this list from the database method names; other lists go to the
// library's localizer.
constexpr int32_t kDatabaseMethodNamesList = 545;

// Command flags read by the command enumeration: 4 leaves a command out,
// 2 is handed on.
constexpr uint32_t kCommandFlagNotCompiled = 4;
constexpr uint32_t kCommandFlagDeclared = 2;

// Type codes of AddConstant.
constexpr int32_t kConstantTypeBoolean = 10;   // an int32 0 or 1
constexpr int32_t kConstantTypeLong = 4;       // an int32
constexpr int32_t kConstantTypeReal = 3;       // a double
constexpr int32_t kConstantTypeText = 55;      // UTF-16 units and their count

int32_t cb_FieldTypeCode(uint8_t inKind)
{
    for (const CallbackFieldType& entry : kFieldTypeCodes)
        if (entry.fKind == inKind)
            return entry.fCode;
    return kOtherFieldTypeCode;
}

bool cb_WebPreemptive(V8ZDatabase* inDatabase)
{
    // Without a database or without settings the key's own default decides, so callers need not
    // test for either.
    const VPreferences* settings = inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr;
    return settings != nullptr ? settings->GetValue(SettingsWeb::Processes::preemptive)
                               : SettingsWeb::Processes::preemptive.GetDefault();
}

// The two words of a component's compiled-code header (block "IX64" 0)
// that declare it: the version word and the first word, as the block holds
// them (the machine's order). False, with both 0, for a component without
// valid 64-bit compiled code or with a short header.
bool cb_ReadCodeHeader(V8ZDatabase& inComponent, uint32_t& outVersion, uint32_t& outFirst)
{
    outVersion = 0;
    outFirst = 0;
    std::string header;
    VDBMethodRepository* repository = inComponent.GetRepository();
    // The repository's actual class decides where the header is read: from a file of the project,
    // or from a resource of the structure. A repository of neither class leaves the header empty,
    // and the size test at the end turns that into false.
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository)) {
        V8ZProject* project = inComponent.GetProject();
        VRefPtr<VFile> file =
            project != nullptr && files->ContainsValidCompiledCode(1)
                ? AdoptRef(project->RetainCompiledCodeFile(OsType(z8c_block::kTablesKind), 0, eCheckNone))
                : nullptr;
        if (file != nullptr) {
            std::ifstream in(file->GetPath().GetPath().ToStdString(), std::ios::binary);
            // The buffer is given the full header size and then cut to what was really read, so a
            // truncated file is caught by the common size test and not taken as a header padded
            // with zeros.
            header.resize(z8c_block::kHeaderSize);
            in.read(header.data(), std::streamsize(header.size()));
            header.resize(size_t(in.gcount()));
        }
    } else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository)) {
        CPseudoResContainer* container = inComponent.GetFirstResourceContainer();
        VBlobWithPtr blob;
        if (container != nullptr && resources->ContainsValidCompiledCode(1) &&
            container->GetResBlob(z8c_block::kTablesKind, 0, false, blob, nullptr) == 0)
            header.assign(static_cast<const char*>(blob.GetDataPtr()), size_t(blob.GetSize()));
    }
    // The outputs are still 0 here, which GetComponents relies on when it declares a component
    // without usable code.
    if (header.size() < z8c_block::kHeaderSize)
        return false;
    // The words are copied bytewise from their offsets, so their alignment in the buffer does not
    // matter.
    std::memcpy(&outVersion, header.data() + z8c_block::kHeaderVersionOffset, sizeof outVersion);
    std::memcpy(&outFirst, header.data() + z8c_block::kHeaderFirstWordOffset, sizeof outFirst);
    return true;
}

// Lets the other cooperative processes run; false when this task is dying.
// The library calls back for every method and every block, far more often
// than the others need a turn: they get one when a millisecond has passed
// since the last, and the dying task is told at every call.
bool cb_Yield()
{
    // One time per thread: a compile on one thread does not use up the turn of another.
    thread_local std::chrono::steady_clock::time_point tLastYield;
    const auto now = std::chrono::steady_clock::now();
    if (now - tLastYield >= std::chrono::milliseconds(1)) {
        VTaskMgr::Yield();
        // The clock is read again after the yield. With the earlier time, a yield that took 5
        // milliseconds would make the very next call yield again.
        tLastYield = std::chrono::steady_clock::now();
    }
    VTask* current = VTask::GetCurrent();
    // A thread without a current task counts as not dying, so the enumerations go on there.
    return current == nullptr || !current->IsDying();
}

// Writes inSize bytes over the file's whole content.
bool cb_WriteFile(const VFilePath& inPath, const void* inData, size_t inSize)
{
    // Opening with trunc empties an existing file at once, so a write that then fails does not
    // leave the old content in place.
    std::ofstream out(inPath.GetPath().ToStdString(), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(static_cast<const char*>(inData), std::streamsize(inSize));
    // Flushing before the answer brings out failures that buffered output would otherwise show
    // only on closing, when nobody could report them.
    return bool(out.flush());
}

// One UTF-8 sequence at ioSource (inEnd excluded); false when malformed.
bool cb_DecodeUTF8(const unsigned char*& ioSource, const unsigned char* inEnd, uint32_t& outCode)
{
    // The lead byte is read without a test, so ioSource must be before inEnd; the loop in
    // ConvertToUnicode ensures it.
    const unsigned char lead = *ioSource;
    int extra = 0;
    if (lead < 0x80) {
        outCode = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        outCode = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        outCode = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        outCode = lead & 0x07;
        extra = 3;
    } else {
        // A continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above cannot start a sequence.
        return false;
    }
    // A lead that promises more bytes than are left is refused before they are read: E2 82 at the
    // end of the text has 2 bytes left and 2 extra ones expected, so 2 <= 2 stops it.
    if (inEnd - ioSource <= extra)
        return extra == 0 && inEnd - ioSource == 1 ? (++ioSource, true) : false;
    for (int i = 1; i <= extra; ++i) {
        if ((ioSource[i] & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x02 to 0x82 and
        // then to 0x20AC.
        outCode = (outCode << 6) | (ioSource[i] & 0x3F);
    }
    // The lowest code that needs this many extra bytes. C0 80 decodes to 0, which is below 0x80,
    // and is refused as an overlong form; surrogate codes and codes beyond 0x10FFFF are refused
    // with it.
    static const uint32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
    if (outCode < kLowest[extra] || outCode > 0x10FFFF || (outCode >= 0xD800 && outCode <= 0xDFFF))
        return false;
    // The source moves only on success, so after a refusal the caller still points at the start of
    // the bad sequence.
    ioSource += 1 + extra;
    return true;
}

// Names for the compiler: token strings cut at a character boundary.
void cb_ToTokenString(const VString& inText, unsigned char* outBytes, unsigned long inSize)
{
    // Some of these buffers come from the library itself, so a null pointer or a size of 0 is
    // accepted and nothing is written.
    if (outBytes != nullptr && inSize > 0)
        (void)VStringToTokenString(inText, outBytes, inSize);
}

VString cb_FromTokenString(const unsigned char* inBytes)
{
    VString text;
    TokenStringToVString(inBytes, text);
    return text;
}

}   // namespace

// Strings ---------------------------------------------------------------

bool Z8Cto8Z::IsSafeCodeKind(uint32_t inKind)
{
    // Tests the four bytes from the highest down. "IX64" passes, while a kind with a dot or a
    // slash fails, so the kind cannot add a path step or a parent folder to the file name built
    // from it.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((inKind >> shift) & 0xFF);
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

Z8Cto8Z::~Z8Cto8Z()
{
    // The parser is made on demand by _RetainPreprocessedCode and is null if no method needed it.
    // It was set to delete itself on release, so releasing it is what ends it.
    if (fParser != nullptr)
        fParser->Release();
}

V8ZDatabase* Z8Cto8Z::_Database() const { return fCompiler->GetDatabase(); }

bool Z8Cto8Z::WithDotSyntax() { return fCompiler->WithDotSyntax(); }

// Code ------------------------------------------------------------------

Z8CHandle Z8Cto8Z::GetResource(uint32_t inKind, int32_t inID)
{
    // Any other kind is answered with null, without yielding.
    if (inKind != kMethodCodeKind)
        return nullptr;
    Z8CHandle handle = nullptr;
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    if (compiler != nullptr) {
        // With dot syntax the tokens must first be preprocessed, which goes through the cache;
        // without it the method's own tokens are packed as they are.
        if (fCompiler->WithDotSyntax()) {
            std::shared_ptr<const VPreprocessedCode> code = _RetainPreprocessedCode(inID);
            // Handle sizes are int32, so larger code yields no handle rather than a size that
            // turned negative. The shared pointer keeps the bytes alive while the handle is made,
            // even if another task replaces the cache entry.
            if (code != nullptr && code->fBytes.size() <= 0x7FFFFFFF)
                handle = compiler->NewHandle(int32_t(code->fBytes.size()), code->fBytes.data());
        } else {
            int16_t error = 0;
            V8ZTokens* tokens = compiler_RetainMethodTokens(_Database(), inID, &error);
            if (tokens != nullptr) {
                VMemoryBuffer<> packed;
                if (tokens->Pack(packed, true, false) && packed.GetDataSize() <= 0x7FFFFFFF)
                    handle = compiler->NewHandle(int32_t(packed.GetDataSize()), packed.GetDataPtr());
                tokens->Release();
            }
        }
    }
    (void)cb_Yield();
    // A null handle covers all failures alike: no compiler interface, no tokens, or packing that
    // failed. The yield's answer is dropped because a handle cannot carry it.
    return handle;
}

namespace {

// Passes the preprocessing's errors on to the compiler and keeps them for
// the method's entry in the cache.
class cb_RecordingErrorSink : public V8ZParseErrorSink {
public:
    // Both arguments are held by reference, so the compiler and the error list must outlive the
    // sink; it is used as a local around a single parser call.
    cb_RecordingErrorSink(ACompiler& inCompiler, std::vector<VPreprocessedCode::Error>& ioErrors)
        : fCompiler(inCompiler), fErrors(ioErrors)
    {}
    bool GetCurrentMethodName(VString& outName) const override { return fCompiler.GetCurrentMethodName(outName); }
    void AddParseError(VCodeDescriptor* inMethod, int inLine, const VString& inName, const VString& inMessage) override
    {
        // The line and the message are kept but not the name: when the errors are told again, the
        // name is read afresh from the descriptor.
        fErrors.push_back({inLine, inMessage});
        fCompiler.AddParseError(inMethod, inLine, inName, inMessage);
    }

private:
    ACompiler& fCompiler;
    std::vector<VPreprocessedCode::Error>& fErrors;
};

}   // namespace

// Builds the method's cache key, looks it up, and on a miss preprocesses the tokens, packs them
// and stores the result. Errors reach the compiler on both paths, so a compile from the cache
// reports the same syntax errors as the first one did. The returned code is shared and must not be
// changed; null means the tokens could not be had or packed.
std::shared_ptr<const VPreprocessedCode> Z8Cto8Z::_RetainPreprocessedCode(int32_t inID)
{
    V8ZDatabase* database = _Database();
    if (database == nullptr)
        return nullptr;
    // The key of the method's code: a binary database's code resource has
    // a stamp that every write renews; otherwise the tokens the repository
    // holds tell their own revision.
    VPreprocessedCodeKey key;
    VPreprocessedCodeCache::GetContext(database, key);
    V8ZTokens* tokens = nullptr;
    int16_t error = 0;
    CPseudoResContainer* container = database->GetFirstResourceContainer();
    uint32_t stamp = 0;
    // With a usable stamp the tokens are not loaded at all on a cache hit. A failed query or a
    // stamp of 0 falls back to loading them for their revision.
    if (dynamic_cast<V8ZRepository_resource*>(database->GetRepository()) != nullptr && container != nullptr &&
        container->GetResStamp(kMethodCodeKind, inID, stamp) == 0 && stamp != 0) {
        // Tells stamps from token revisions, so that equal numbers from the two sources do not
        // make equal keys.
        key.fFromResource = true;
        key.fCode = stamp;
    } else {
        tokens = compiler_RetainMethodTokens(database, inID, &error);
        if (tokens == nullptr)
            return nullptr;
        key.fCode = tokens->GetRevision();
    }
    VCodeDescriptor* descriptor = fCompiler->GetCodeDescriptor(inID);
    // The syntax errors of the method name it, as the compiler's own errors
    // do.
    VString name;
    // A lambda so that the label is read only where it is needed: before preprocessing, and on a
    // hit that has errors to tell.
    auto readName = [&]() {
        if (descriptor != nullptr)
            descriptor->GetLabelString(name, false);
    };
    VPreprocessedCodeCache& cache = VPreprocessedCodeCache::Get();
    // Without a descriptor the cache is bypassed for reading, just as it is for storing further
    // down.
    std::shared_ptr<const VPreprocessedCode> code =
        descriptor != nullptr ? cache.Find(database->GetInstanceSerial(), inID, key) : nullptr;
    if (code != nullptr) {
        // On a hit the tokens were loaded for their revision alone, and this reference must still
        // be given back.
        if (tokens != nullptr)
            tokens->Release();
        if (!code->fErrors.empty())
            readName();
        for (const VPreprocessedCode::Error& found : code->fErrors)
            fCompiler->AddParseError(descriptor, found.fLine, name, found.fMessage);
        return code;
    }
    // The key came from the resource stamp and the lookup missed, so the tokens are needed now
    // after all.
    if (tokens == nullptr) {
        tokens = compiler_RetainMethodTokens(database, inID, &error);
        if (tokens == nullptr)
            return nullptr;
    }
    auto made = std::make_shared<VPreprocessedCode>();
    V8ZTokens* preprocessed = nullptr;
    if (tokens->GetCount() == 0) {
        // An empty method needs no parsing: its tokens serve as the result. Ownership moves with
        // the pointer, and setting tokens to null keeps the release below from giving up the same
        // reference twice.
        preprocessed = tokens;
        tokens = nullptr;
    } else if (descriptor != nullptr) {
        // Object syntax reaches the compiler as commands.
        if (fParser == nullptr) {
            // One parser is kept for the later methods of this compile; the destructor releases
            // it.
            fParser = V8ZParser::CreateParser(database, false);
            fParser->SetDeleteOnRelease(true);
        }
        readName();
        // The sink asks the compiler for the current method's name, so it has to be set before the
        // parser runs and cleared after it.
        fCompiler->SetCurrentMethodName(name);
        cb_RecordingErrorSink sink(*fCompiler, made->fErrors);
        preprocessed =
            fParser->CreatePreprocessedMethodTokens(descriptor, tokens, (unsigned long)tokens->GetCount(), &sink);
        fCompiler->ClearCurrentMethodName();
    }
    if (tokens != nullptr)
        tokens->Release();
    // Reached when there is no descriptor or the parser gave nothing: an empty token list stands
    // in, so the compiler still receives a well-formed, empty method.
    if (preprocessed == nullptr)
        preprocessed = V8ZTokens::Create();
    if (preprocessed == nullptr)
        return nullptr;
    VMemoryBuffer<> packed;
    const bool ok = preprocessed->Pack(packed, true, false);
    preprocessed->Release();
    if (!ok)
        return nullptr;
    // The bytes are copied out because the packing buffer ends with this function while the cached
    // code lives on.
    const auto* bytes = static_cast<const uint8_t*>(packed.GetDataPtr());
    made->fBytes.assign(bytes, bytes + packed.GetDataSize());
    // Code read without its method's descriptor is not kept: its errors
    // could not be told again.
    if (descriptor != nullptr)
        cache.Store(database->GetInstanceSerial(), inID, key, made);
    return made;
}

int16_t Z8Cto8Z::SetResource(uint32_t inKind, int32_t inID, void* inData, int32_t inSize)
{
    // An ignored kind answers 0, the same as a successful write, so the library carries on.
    for (uint32_t ignored : kIgnoredResourceKinds)
        if (inKind == ignored)
            return 0;
    // Compiled code is never written while the compile has errors.
    if (fCompiler->GetErrorList().GetErrorCount() > 0 || fCompiler->GetErrorList().GetPendingErrorCount() > 0)
        return 0;
    // Stays 0 when there is neither a project nor an objects container: nothing is written and no
    // error is told.
    int16_t result = 0;
    V8ZProject* project = _Database() != nullptr ? _Database()->GetProject() : nullptr;
    CPseudoResContainer* container = fCompiler->GetObjectsContainer();
    if (project == nullptr && container != nullptr) {
        // A binary database: a resource of the structure, any kind.
        const char none = 0;
        // A resource without data is allowed. The address of this byte then gives AddResData a
        // valid pointer together with a size of 0.
        if (inSize < 0 || (inData == nullptr && inSize > 0))
            result = -1;
        else
            result =
                container->AddResData(inData != nullptr ? inData : &none, inSize, inKind, inID, nullptr, nullptr, true);
    } else if (project != nullptr) {
        // The kind becomes part of a file name: one that could read as a
        // path, and data the library does not really give, are refused.
        if (!IsSafeCodeKind(inKind) || inSize < 0 || (inData == nullptr && inSize > 0)) {
            result = -1;
        } else {
            // The folder is created if need be, while the file is merely located, since
            // cb_WriteFile creates it.
            VRefPtr<VFolder> folder = AdoptRef(project->RetainCompiledCodeFolder(eCheckCreate));
            VRefPtr<VFile> file = AdoptRef(project->RetainCompiledCodeFile(OsType(inKind), inID, eCheckNone));
            if (folder != nullptr && file != nullptr) {
                // A second barrier after the test of the kind: whatever path the project composed,
                // nothing is written unless it lies inside the compiled code folder.
                if (!file->GetPath().IsInside(folder->GetPath(), true) ||
                    !cb_WriteFile(file->GetPath(), inData, size_t(inSize)))
                    result = -1;
            }
        }
    }
    (void)cb_Yield();
    return result;
}

// The compile task shows the pass and the object being compiled.
void Z8Cto8Z::SetPassName(int32_t inPass, char* inName)
{
    // Without a compile task on this process, as for the language command, there is nowhere to
    // show the pass and only the yield remains.
    if (ACompilerTask* task = _CompileTask()) {
        VString name;
        if (inName != nullptr)
            name.FromUTF8(inName, VSize(std::strlen(inName)));
        task->SetPass(inPass, name);
    }
    (void)Yield();
}

void Z8Cto8Z::SetCurrentObject(int32_t inCurrent, int32_t inTotal, uint32_t inThird, int32_t inFourth,
                               const unsigned char* inName, int32_t, int32_t)
{
    if (ACompilerTask* task = _CompileTask())
        task->SetCurrentObject(inCurrent, inTotal, int32_t(inThird), inFourth,
                               inName != nullptr ? cb_FromTokenString(inName) : VString());
    (void)Yield();
}

namespace {

// The library names a command by its number ("command 48"): the message
// names it as the code reads, by its name in the current language.
std::string cb_NameCommands(const std::string& inText)
{
    static const std::string kWord = "command ";
    std::string named;
    size_t from = 0;
    // Traced on "near command 48.": the word is found at 5, the digits end at 15, "near " is
    // copied, then the command's name, or the original "command 48" when no name is known, and the
    // final "." is added after the loop.
    for (size_t at = inText.find(kWord); at != std::string::npos; at = inText.find(kWord, from)) {
        size_t end = at + kWord.size();
        int number = 0;
        // At most six digits are read, so the number cannot overflow an int.
        while (end < inText.size() && end - at - kWord.size() < 6 && inText[end] >= '0' && inText[end] <= '9')
            number = number * 10 + (inText[end++] - '0');
        named.append(inText, from, at - from);
        VString name;
        // Without digits after the word the name stays empty and the text is copied unchanged.
        if (end > at + kWord.size())
            GetLanguageCommandName(number, name);
        if (!name.IsEmpty())
            named += name.ToStdString();
        else
            named.append(inText, at, end - at);
        // Always past the word just handled, so the search moves forward and ends.
        from = end;
    }
    named.append(inText, from, std::string::npos);
    return named;
}

}   // namespace

void Z8Cto8Z::NewError(int32_t inCodeID, int32_t inLine, const unsigned char* inName, char* inMessage, int32_t inLength,
                       bool inIsError, int32_t, int32_t)
{
    std::string text;
    // The length decides where the message ends; a terminating zero is not needed.
    if (inMessage != nullptr && inLength > 0)
        text.assign(inMessage, size_t(inLength));
    // A message that starts "line <n>: " without a line of its own names
    // its line there: the error takes it, so that it is shown at its place.
    int32_t line = inLine;
    // Searching backwards from position 0 can match only there, so this tests whether the text
    // starts with "line ". A line given by the library itself takes precedence.
    if (line == 0 && text.rfind("line ", 0) == 0) {
        const size_t colon = text.find(": ", 5);
        int32_t number = 0;
        // The colon must stand at 6 to 14, which allows one to nine digits; the largest,
        // 999999999, still fits an int32.
        bool digits = colon != std::string::npos && colon > 5 && colon < 15;
        for (size_t i = 5; digits && i < colon; ++i) {
            digits = text[i] >= '0' && text[i] <= '9';
            number = number * 10 + (text[i] - '0');
        }
        if (digits && number > 0) {
            line = number;
            text.erase(0, colon + 2);
        }
    }
    text = cb_NameCommands(text);
    VString message;
    message.FromUTF8(text.data(), VSize(text.size()));
    fCompiler->AddError(new ACompilerError(fCompiler->GetCodeDescriptor(inCodeID), line, cb_FromTokenString(inName),
                                           message, inIsError));
    (void)cb_Yield();
}

// On the compile task, pausing and aborting answer the compiler; a compile
// of the language command, on its own process, only lets the others run.
bool Z8Cto8Z::Yield()
{
    ACompilerTask* task = _CompileTask();
    return task != nullptr ? task->YieldFromCompiler() : cb_Yield();
}

ACompilerTask* Z8Cto8Z::_CompileTask() const
{
    // Answers null also when the compiler has a task but the call comes from another one, so the
    // progress display and the pausing are driven from the compile task alone.
    ACompilerTask* task = fCompiler->GetTask();
    return task != nullptr && task->GetTask() == VTask::GetCurrent() ? task : nullptr;
}

// Enumerations ----------------------------------------------------------

bool Z8Cto8Z::GetDatabaseMethods()
{
    V8ZDatabase* database = _Database();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    // Having nothing to declare is not a failure: false would stop the compile's enumeration.
    if (database == nullptr || compiler == nullptr)
        return true;
    const bool preemptive = cb_WebPreemptive(database);
    for (int16_t kind = 1; kind <= kDatabaseMethodKinds; ++kind) {
        // An ID of 0 stands for a database method that does not exist.
        const int32_t id = database->GetDatabaseMethodID(kind);
        if (id == 0)
            continue;
        // The descriptor is handed over before the method is declared, so that an error the
        // library reports from within the declaration can already be tied to its code.
        fCompiler->AdoptCodeDescriptor(new VDatabaseMethodDesc(database, kind));
        int32_t flags = 0;
        // With the web setting on, kind 6 is declared with flag 4 and kind 1 with 0; with the
        // setting off, no database method gets the flag.
        if (preemptive && std::find(std::begin(kWebDatabaseMethods), std::end(kWebDatabaseMethods), kind) !=
                              std::end(kWebDatabaseMethods))
            flags = kFlagPreemptive;
        if (!compiler->AddDatabaseMethod(kind, id, flags))
            return false;
    }
    return true;
}

bool Z8Cto8Z::GetProjectMethods()
{
    V8ZDatabase* database = _Database();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    VMethodList* list = database != nullptr ? database->GetProjectMethodList() : nullptr;
    if (list == nullptr || compiler == nullptr)
        return true;
    const bool preemptive = cb_WebPreemptive(database);
    for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
        VMethodInfo* info = it.GetCurrent();
        // Methods in the trash are not declared, so calls to them are unknown to the compiler.
        if (info->IsTrashed())
            continue;
        VString name;
        info->GetName(name);
        unsigned char tokenName[256];
        cb_ToTokenString(name, tokenName, sizeof tokenName);
        const int32_t id = info->GetID();
        int32_t flags = 0;
        if (info->IsCompilerMethod())
            flags |= kFlagCompilerMethod;
        if (info->IsExported())
            flags |= kFlagExported;
        auto* descriptor = new VProjectMethodDesc(database, name, id);
        // A reference of our own keeps the descriptor valid for the error that may be added below,
        // whatever the compiler does with the one it adopted. The matching Release follows the
        // last use.
        descriptor->Retain(nullptr);
        fCompiler->AdoptCodeDescriptor(descriptor);
        uint8_t safety = info->GetThreadSafety();
        // A method counts as callable from the web through any one of three ways: tag actions
        // allowed, the name COMPILER_WEB, or a REST mode other than none.
        const bool webCallable = info->Is8ZActionAllowed() || name.EqualToString(VString("COMPILER_WEB"), false) ||
                                 info->GetRESTMode() != eMethodREST_None;
        if (preemptive && webCallable) {
            // With preemptive web processes a callable method marked incapable is an error and
            // keeps its marking. One without that marking is declared capable, even if it was left
            // undecided.
            if (safety == eMethodThread_Incapable) {
                VString message;
                VRefPtr<V8ZLocalizationManager> localizer = AdoptRef(compiler_RetainLocalizer());
                // Without the library's localization, or without a text for this key, the key
                // itself becomes the message, so the error is never shown empty.
                if (localizer == nullptr ||
                    !localizer->LocalizeStringWithKey(VString("ErrorCompilerUnsafeWebMethod"), message))
                    message = VString("ErrorCompilerUnsafeWebMethod");
                fCompiler->AddError(new ACompilerError(descriptor, 0, name, message, true));
            } else {
                safety = eMethodThread_Capable;
            }
        }
        descriptor->Release(nullptr);
        if (safety == eMethodThread_Capable)
            flags |= kFlagPreemptive;
        else if (safety == eMethodThread_Incapable)
            flags |= kFlagNotPreemptive;
        // The enumeration ends with false both when the library refuses the method and when the
        // current task is dying.
        if (!compiler->AddProjectMethod(tokenName, id, info->GetCodePass(), flags) || !cb_Yield())
            return false;
    }
    return true;
}

namespace {

// The plug-ins of the application's database, whose commands the methods'
// tokens name.
const V8ZPluginList* cb_Plugins()
{
    V8ZDatabase* application = VTokenizer_GetApplicationDatabase();
    return application != nullptr ? application->GetPluginList() : nullptr;
}

// A plug-in's name as the compiler takes it: a Pascal string in the Mac
// character set.
void cb_ToMacString(const VString& inText, unsigned char (&outBytes)[256])
{
    // Set to an empty Pascal string first, so that the buffer holds a valid name even if the
    // conversion writes nothing.
    outBytes[0] = 0;
    (void)VStringToMacPString(inText, outBytes, sizeof outBytes);
}

}   // namespace

// Each plug-in command that can be called (areas are not), with its
// prototype: a length byte, the result code, the parameter codes.
void Z8Cto8Z::GetExternals()
{
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    const V8ZPluginList* plugins = cb_Plugins();
    if (compiler == nullptr || plugins == nullptr)
        return;
    std::vector<uint8_t> types;
    // Commands are counted from 1. The plug-in index reported with them also starts at 1, hence
    // the minus one for GetPlugin below, while AddExternal receives the index unchanged.
    for (int command = 1; command <= plugins->GetPluginCommandCount(); ++command) {
        int pluginIndex = 0, number = 0;
        bool threadSafe = false;
        // A prototype has room for 255 codes after its length byte, so longer declarations are
        // left out, as are empty ones, which lack even a result code.
        if (!plugins->GetPluginCommandDeclaration(command, pluginIndex, number, threadSafe, types) || types.empty() ||
            types.size() > 255)
            continue;
        const V8ZPluginInfo* plugin = plugins->GetPlugin(pluginIndex - 1);
        if (plugin == nullptr)
            continue;
        VString name;
        plugins->GetPluginCommandName(command, name);
        unsigned char tokenName[256];
        cb_ToTokenString(name, tokenName, sizeof tokenName);
        unsigned char prototype[256];
        // A command with a result and two parameters gives the length 3 followed by three codes.
        prototype[0] = uint8_t(types.size());
        std::memcpy(prototype + 1, types.data(), types.size());
        unsigned char pluginName[256];
        cb_ToMacString(plugin->fName, pluginName);
        (void)compiler->AddExternal(tokenName, prototype, int16_t(plugin->fID), int16_t(number), pluginIndex,
                                    pluginName, threadSafe);
    }
}

// The variables each plug-in's manifest gives the compiler, without their
// interprocess marker.
void Z8Cto8Z::GetExternalsVariables()
{
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    const V8ZPluginList* plugins = cb_Plugins();
    if (compiler == nullptr || plugins == nullptr)
        return;
    const VString marker("<>");
    std::vector<VString> names;
    for (int index = 0; index < plugins->GetPluginCount(); ++index) {
        plugins->GetPluginVariables(index, names);
        // Iterates over copies, because the marker is cut from the name while the list stays as it
        // was.
        for (VString name : names) {
            const bool interprocess = name.BeginsWith(marker);
            // "<>vTotal" is declared as "vTotal" with the interprocess flag set. Character
            // positions in Remove start at 1.
            if (interprocess)
                name.Remove(1, marker.GetLength());
            // A name that consisted of the marker alone is empty by now and is skipped.
            if (name.IsEmpty())
                continue;
            unsigned char tokenName[256];
            cb_ToTokenString(name, tokenName, sizeof tokenName);
            (void)compiler->AddExternalVariable(tokenName, interprocess);
        }
    }
}

namespace {

// AddConstant for one constant of a declared value kind; always goes on.
bool cb_DeclareConstant(void* inCompiler, const V8ZConstant& inConstant)
{
    // The context must be exactly the IZ8CCompiler pointer that GetConstants passes to Enumerate;
    // the cast cannot check it.
    auto* compiler = static_cast<IZ8CCompiler*>(inCompiler);
    const VValueSingle* value = inConstant.GetValue();
    // A constant without a value is passed over, and true lets the enumeration go on to the next.
    if (value == nullptr)
        return true;
    unsigned char name[256];
    cb_ToTokenString(inConstant.GetName(), name, sizeof name);
    const int16_t list = inConstant.GetGroup();
    const int16_t index = inConstant.GetIndex();
    switch (value->GetValueKind()) {
        case VK_BOOLEAN: {
            const int32_t flag = value->GetBoolean() ? 1 : 0;
            (void)compiler->AddConstant(name, list, index, kConstantTypeBoolean, &flag, sizeof flag);
            break;
        }
        case VK_LONG: {
            const int32_t number = value->GetLong();
            (void)compiler->AddConstant(name, list, index, kConstantTypeLong, &number, sizeof number);
            break;
        }
        case VK_REAL: {
            const double number = value->GetReal();
            (void)compiler->AddConstant(name, list, index, kConstantTypeReal, &number, sizeof number);
            break;
        }
        case VK_LONG8: {
            // A real too, for a compiler that reads 8 bytes; the integer
            // itself follows, so that a compiler can hold it as what it is
            // (a whole real is another constant, and a double is not exact
            // beyond 2^53).
            uint8_t bytes[16];
            // Bytes 0 to 7 hold the double and bytes 8 to 15 the integer. For 9007199254740993 the
            // double can only hold 9007199254740992, while the second half keeps the exact value.
            // The size of 16 is what tells this form from a plain real of 8 bytes under the same
            // type code.
            const double number = value->GetReal();
            const int64_t integer = value->GetLong8();
            std::memcpy(bytes, &number, 8);
            std::memcpy(bytes + 8, &integer, 8);
            (void)compiler->AddConstant(name, list, index, kConstantTypeReal, bytes, sizeof bytes);
            break;
        }
        case VK_STRING: {
            VString text;
            // The size passed for a text is its count of UTF-16 units, whereas the other cases
            // pass a size in bytes.
            value->GetString(text);
            (void)compiler->AddConstant(name, list, index, kConstantTypeText, text.GetCPointer(), text.GetLength());
            break;
        }
        // Constants of other value kinds are not declared to the compiler.
        default:
            break;
    }
    return true;
}

}   // namespace

bool Z8Cto8Z::GetConstants()
{
    V8ZDatabase* database = _Database();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    const V8ZConstantsManager* constants = database != nullptr ? database->GetConstantsManager() : nullptr;
    if (constants == nullptr || compiler == nullptr)
        return true;
    (void)constants->Enumerate(&cb_DeclareConstant, compiler);
    return true;
}

void Z8Cto8Z::GetVariables()
{
    // Drops the descriptors of code declared so far. It therefore has to run before the
    // enumerations that adopt new ones; run after them, it would take away the descriptors that
    // errors and preprocessing look up.
    fCompiler->ClearCodeDescriptors();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    if (compiler == nullptr)
        return;
    // The type letter is handed over as part of the name, as in "OK:L".
    for (const char* variable : kSystemVariables) {
        unsigned char name[256];
        cb_ToTokenString(VString(variable), name, sizeof name);
        (void)compiler->AddVariable(name, 0);
    }
}

bool Z8Cto8Z::GetFields()
{
    V8ZDatabase* database = _Database();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    if (database == nullptr || compiler == nullptr)
        return true;
    const bool preemptive = cb_WebPreemptive(database);
    // Starting from 0 gives the first table, and a result that is not positive ends the loop, so
    // gaps in the table numbers do no harm.
    for (short table = database->GetNextTableNo(0); table > 0; table = database->GetNextTableNo(table)) {
        VDB8ZTableProxy* proxy = db_GetTableProxy(database, table);
        if (proxy == nullptr)
            continue;
        VString name;
        VDB8ZTableProxy::GetName(proxy, name);
        unsigned char tokenName[256];
        cb_ToTokenString(name, tokenName, sizeof tokenName);
        const int32_t trigger = database->GetTriggerMethodID(proxy);
        // A descriptor is adopted just for tables that have a trigger; 0 goes to AddTable as no
        // trigger.
        if (trigger != 0)
            fCompiler->AdoptCodeDescriptor(new VTriggerMethodDesc(proxy));
        const int32_t flags = preemptive && VDB8ZTableProxy::IsExposedWithREST(proxy) ? kTableFlagRESTPreemptive : 0;
        // Carries the first refusal out through the nested loops, whose conditions all test it, to
        // the single return at the bottom.
        bool going = compiler->AddTable(table, tokenName, trigger, flags);
        for (short field = 1; going && field <= proxy->GetFieldCount(); ++field) {
            // Field numbers can have holes where a field was deleted, so the count is an upper
            // bound and each number is checked.
            if (!proxy->FieldExists(field))
                continue;
            VString fieldName;
            VDB8ZTableProxy::GetFieldName(proxy, field, fieldName);
            // The table's name buffer is used again for its fields, so a name given to the library
            // is valid only during that call.
            cb_ToTokenString(fieldName, tokenName, sizeof tokenName);
            short length = 0;
            const uint8_t kind = VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false);
            // The third number is 0 for the field itself; subfields are declared with the same
            // table and field and their own number from 1.
            going = compiler->AddField(table, field, 0, tokenName, cb_FieldTypeCode(kind), length);
            // Kind 7 is the one kind asked for a subtable. A null subtable skips the inner loop.
            VDB8ZTableProxy* sub = kind == 7 ? proxy->GetSubTable(field) : nullptr;
            for (short subField = 1; going && sub != nullptr && subField <= sub->GetFieldCount(); ++subField) {
                if (!sub->FieldExists(subField))
                    continue;
                VDB8ZTableProxy::GetFieldName(sub, subField, fieldName);
                cb_ToTokenString(fieldName, tokenName, sizeof tokenName);
                short subLength = 0;
                const uint8_t subKind = VDB8ZTableProxy::GetFieldKind(sub, subField, &subLength, false);
                going = compiler->AddField(table, field, subField, tokenName, cb_FieldTypeCode(subKind), subLength);
            }
        }
        if (!going || !cb_Yield())
            return false;
    }
    return true;
}

bool Z8Cto8Z::GetForms()
{
    const VCompilerFormServices& services = compiler_GetFormServices();
    // Without installed services the compile goes on with no forms declared. GetFormObjectsInfo
    // answers false in the same case, because there a particular form was asked for.
    if (_Database() == nullptr || fCompiler->GetCompilerInterface() == nullptr || services.fDeclareForms == nullptr)
        return true;
    return services.fDeclareForms(*fCompiler);
}

bool Z8Cto8Z::GetComponents()
{
    V8ZDatabase* database = _Database();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    if (database == nullptr || compiler == nullptr)
        return true;
    const int32_t count = database->CountComponents();
    for (int32_t index = 1; index <= count; ++index) {
        V8ZDatabase* component = database->GetNthComponent(index);
        if (component == nullptr)
            continue;
        VString name;
        component->GetName(name, true);
        unsigned char tokenName[256];
        cb_ToTokenString(name, tokenName, sizeof tokenName);
        uint32_t version = 0;
        uint32_t first = 0;
        // The raw word from the block is turned into a version number here; the first word is
        // passed on as it was read. Without valid code both remain 0 and the component is still
        // declared.
        if (cb_ReadCodeHeader(*component, version, first))
            version = z8c_block::HeaderVersion(version);
        if (!compiler->AddComponent(index, tokenName, component->WithUnicodeLanguage(), int32_t(version),
                                    int32_t(first)))
            return false;
        // The shared methods, with the parameter types of their compiled
        // code when the component's code loads (a shared method missing
        // from it stops the enumeration), else without types.
        std::unique_ptr<VCompiledCodeImage> code;
        // Loading is tried only when the header gave something. A refused image leaves code null,
        // and the methods are then declared without types; the reason for the refusal is not
        // passed on.
        if (version != 0 || first != 0) {
            VCompiledCodeRefusal refusal;
            code = VCompiledCodeImage::Load(VCompiledBlockSource_database(component), refusal);
        }
        VMethodList* list = component->GetProjectMethodList();
        if (list == nullptr)
            continue;
        for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
            VMethodInfo* info = it.GetCurrent();
            // Only exported methods that are not in the trash are visible to the code being
            // compiled.
            if (info->IsTrashed() || !info->IsExported())
                continue;
            std::vector<int16_t> types;
            if (code != nullptr) {
                const VCompiledMethodCode* method = code->GetMethodByID(info->GetID());
                if (method == nullptr)
                    return false;
                for (uint16_t word : method->fInfo)
                    types.push_back(int16_t(word));
            }
            info->GetName(name);
            cb_ToTokenString(name, tokenName, sizeof tokenName);
            // Without types both ends of the range are null, which is an empty range. With three
            // types the end is begin + 3, one past the last. The vector is local to this step, so
            // the range is valid during the call only.
            const int16_t* begin = types.empty() ? nullptr : types.data();
            if (!compiler->AddComponentMethod(index, tokenName, begin, begin + types.size()))
                return false;
        }
    }
    return true;
}

void Z8Cto8Z::DebugText(char*, char, char*, int32_t) {}

void Z8Cto8Z::SetTableSymbol(const unsigned char* inText, unsigned long inLength)
{
    V8ZDatabase* database = _Database();
    // No text with a length of 0 is accepted and produces an empty file; a null pointer with a
    // length is refused.
    if (database == nullptr || (inText == nullptr && inLength > 0))
        return;
    // A project's logs folder; a binary database's is beside its structure.
    V8ZProject* project = database->GetProject();
    VRefPtr<VFolder> logs = AdoptRef(
        project != nullptr ? project->RetainLogsFolder(eCheckCreate)
                           : Retain8ZLogFolder(database->GetStructureFile(), nullptr, false, false, true, false));
    if (logs == nullptr || !logs->Exists())
        return;
    VString name;
    database->GetName(name, true);
    // Characters reserved in file names are encoded, since a database name may contain ones that a
    // path would read differently. A database called Sales gives Sales_symbols.txt.
    name = EncodeReservedFileCharacters(name);
    name.AppendCString("_symbols.txt");
    VFilePath path(logs->GetPath(), name);
    // Checked on the finished path in spite of the encoding, so that nothing is written outside
    // the logs folder.
    if (!path.IsInside(logs->GetPath()))
        return;
    (void)cb_WriteFile(path, inText, inLength);
}

// A project form's objects come from its JSON definition, a binary
// form's from its form document, through the form layer's services.
bool Z8Cto8Z::GetFormObjectsInfo(void* inContext, int32_t inFormID, int16_t inTable)
{
    const VCompilerFormServices& services = compiler_GetFormServices();
    V8ZDatabase* database = _Database();
    if (database == nullptr || fCompiler->GetCompilerInterface() == nullptr || services.fDeclareFormObjects == nullptr)
        return false;
    return services.fDeclareFormObjects(*fCompiler, inContext, inFormID, inTable);
}

void Z8Cto8Z::GetCommandName(int16_t inNumber, unsigned char* outName, unsigned long inSize)
{
    VString name;
    if (const VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
        language->GetCommandName(inNumber, name);
    cb_ToTokenString(name, outName, inSize);
}

void Z8Cto8Z::BeginCodeGeneration(int32_t) {}

void Z8Cto8Z::EndCodeGeneration() {}

bool Z8Cto8Z::ConvertToUnicode(const unsigned char*& ioSource, unsigned short*& ioDest, unsigned short* inDestEnd,
                               int32_t inCount)
{
    // Both pointers are advanced as characters are converted, so on false they show how far the
    // conversion came and the part already written is valid.
    if (inCount < 0 || ioSource == nullptr || ioDest == nullptr)
        return false;
    const unsigned char* end = ioSource + inCount;
    while (ioSource < end) {
        const unsigned char* start = ioSource;
        uint32_t code = 0;
        if (!cb_DecodeUTF8(ioSource, end, code))
            return false;
        const ptrdiff_t units = code >= 0x10000 ? 2 : 1;
        if (inDestEnd - ioDest < units) {
            // The decoder has already moved past the character, so the source is set back; the
            // caller can go on from here with a new buffer without losing it.
            ioSource = start;
            return false;
        }
        if (units == 2) {
            // Codes from 0x10000 up become a surrogate pair: 0x1F600 leaves 0xF600, whose upper
            // bits give D83D and whose lower ten bits give DE00.
            code -= 0x10000;
            *ioDest++ = uint16_t(0xD800 + (code >> 10));
            *ioDest++ = uint16_t(0xDC00 + (code & 0x3FF));
        } else {
            *ioDest++ = uint16_t(code);
        }
    }
    return true;
}

bool Z8Cto8Z::ConvertFromUnicode(const unsigned short*& ioSource, unsigned char*& ioDest, unsigned char* inDestEnd,
                                 int32_t inCount)
{
    if (inCount < 0 || ioSource == nullptr || ioDest == nullptr)
        return false;
    // The count is in 16-bit units, not bytes.
    const unsigned short* end = ioSource + inCount;
    while (ioSource < end) {
        uint32_t code = *ioSource;
        ptrdiff_t consumed = 1;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate needs a low one right after it, within the given count. A pair
            // split over two calls is refused, with the source left at its first half.
            if (end - ioSource < 2 || ioSource[1] < 0xDC00 || ioSource[1] > 0xDFFF)
                return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (ioSource[1] - 0xDC00);
            consumed = 2;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            // A low surrogate without a high one before it has no character.
            return false;
        }
        unsigned char bytes[4];
        ptrdiff_t count = 0;
        if (code < 0x80) {
            bytes[count++] = uint8_t(code);
        } else if (code < 0x800) {
            // 0xE9 becomes C3 A9: the upper two bits go into the lead byte and the lower six into
            // the continuation byte.
            bytes[count++] = uint8_t(0xC0 | (code >> 6));
            bytes[count++] = uint8_t(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // 0x20AC becomes E2 82 AC.
            bytes[count++] = uint8_t(0xE0 | (code >> 12));
            bytes[count++] = uint8_t(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = uint8_t(0x80 | (code & 0x3F));
        } else {
            bytes[count++] = uint8_t(0xF0 | (code >> 18));
            bytes[count++] = uint8_t(0x80 | ((code >> 12) & 0x3F));
            bytes[count++] = uint8_t(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = uint8_t(0x80 | (code & 0x3F));
        }
        // The bytes were assembled aside, so a character that does not fit is left out whole and
        // the source still points at it.
        if (inDestEnd - ioDest < count)
            return false;
        ioDest = std::copy(bytes, bytes + count, ioDest);
        ioSource += consumed;
    }
    return true;
}

bool Z8Cto8Z::ConvertTokenStringToUnicode(const unsigned char*& ioSource, unsigned short*& ioDest,
                                          unsigned short* inDestEnd, int32_t inCount)
{
    return ConvertToUnicode(ioSource, ioDest, inDestEnd, inCount);
}

void Z8Cto8Z::ConvertTokenStringToMacString(const unsigned char* inSource, unsigned char* outDest)
{
    // The first byte is the length, so one byte more than it says is copied. The destination needs
    // room for up to 256 bytes.
    if (inSource != nullptr && outDest != nullptr)
        std::copy(inSource, inSource + 1 + inSource[0], outDest);
}

void Z8Cto8Z::ConvertMacStringToTokenString(const unsigned char* inSource, unsigned char* outDest)
{
    ConvertTokenStringToMacString(inSource, outDest);
}

void Z8Cto8Z::UpperCaseStripDiacritics(unsigned char* ioBuffer, unsigned long inLength)
{
    // The same buffer is given as source and destination: the conversion works in place and keeps
    // the length.
    UpperStringForCompiler(ioBuffer, ioBuffer, inLength);
}

void Z8Cto8Z::GetStringResource(int32_t inList, int32_t inIndex, unsigned char* outText, unsigned long inSize)
{
    VString text;
    if (inList == kDatabaseMethodNamesList) {
        VDatabaseMethodDesc::GetDatabaseMethodName(int16_t(inIndex), text);
    } else {
        VRefPtr<V8ZLocalizationManager> localizer = AdoptRef(compiler_RetainLocalizer());
        // When the lookup fails, the text is cleared so that nothing it may have left behind
        // reaches the library.
        if (localizer != nullptr && !localizer->LocalizeStrSharpCode(inList, inIndex, text))
            text.Clear();
    }
    cb_ToTokenString(text, outText, inSize);
}

void Z8Cto8Z::GetCommands()
{
    const VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    if (language == nullptr || compiler == nullptr)
        return;
    for (int number = 1; number <= language->GetCommandCount(); ++number) {
        const V8ZLanguageCommand* command = language->GetCommand(number);
        // Command numbers run from 1 with possible gaps, and a command flagged as not compiled is
        // never made known, so the compiler cannot accept a call to it on the strength of this
        // list.
        if (command == nullptr || (command->fFlags & kCommandFlagNotCompiled) != 0)
            continue;
        // The grammar's size is capped at the largest int32, since the interface takes no wider
        // length.
        const VSize size = command->fGrammar.GetDataSize();
        (void)compiler->AddCommand(int16_t(number), (command->fFlags & kCommandFlagDeclared) != 0,
                                   command->fGrammar.GetDataPtr(), int32_t(std::min<VSize>(size, 0x7FFFFFFF)));
    }
}

void Z8Cto8Z::DetokenizeFirstFunctionCallParameter(const void* inTokens, unsigned long inLength, int16_t inIndex,
                                                   unsigned char* outText, unsigned long inSize)
{
    VString text;
    // The formula's 16-bit length field bounds the tokens it can hold.
    if (inTokens != nullptr && inLength > 0 && inLength <= 0x7FFF - 32) {
        // The block holds the formula header and the tokens after it. The longest tokens allowed,
        // 32735 bytes, make a block of 32767, so both the block's size and the token length fit 16
        // bits.
        auto formula = reinterpret_cast<calcrec**>(nouvhandle(int32_t(inLength + 32), 0));
        if (formula != nullptr) {
            (*formula)->tokenLength = int16_t(inLength);
            std::memcpy(reinterpret_cast<uint8_t*>(*formula) + kCalcHeaderSize, inTokens, inLength);
            calcrec** parameter = ExtractFirstFunctionCallParameterFormula(formula, inIndex);
            if (parameter != nullptr) {
                (void)wDetokenize(nullptr, parameter, text, false);
                // The extracted parameter is a formula of its own and is disposed of apart from
                // the one it was taken from.
                DisposeFormula(parameter);
            }
            DisposeFormula(formula);
        }
    }
    // Runs on all paths, so the library receives an empty string when the tokens were refused,
    // memory ran out or there was no such parameter.
    cb_ToTokenString(text, outText, inSize);
}

bool Z8Cto8Z::GetSucceed() { return fCompiler->GetSucceeded(); }

// The compiler may only confirm success: its argument is not read.
void Z8Cto8Z::SetSucceed(bool) { fCompiler->SetSucceeded(); }
