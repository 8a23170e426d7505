// Methods and data sources of JSON forms: "method" texts to method
// identifiers (method files inside the project's roots, compiled method
// references "/CC8Z/<id>/<digest>" of binary databases, method names), the
// digest of a compiled method resource, "dataSource" with its type hint,
// and the writers of data sources and formulas in the language's own
// spelling.
#include <cstring>

#include "project/V8ZFileExtensions.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/tokenizer/VTokensToText.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VTime.h"
#include "resources/CPseudoResContainer.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

const VString kCC8ZPrefix("/CC8Z/");
constexpr uint32_t kCompiledMethodType = (uint32_t('C') << 24) | (uint32_t('C') << 16) | (uint32_t('8') << 8) | 'Z';

// The words of "dataSourceTypeHint": the code each reads as, and the codes
// that write it.
struct TypeHint {
    const char* word;
    unsigned char read;
    unsigned char written[3];   // 0xFF: unused
};
constexpr unsigned char kNone = 0xFF;
const TypeHint kTypeHints[] = {
    {"string", 33, {kNone, kNone, kNone}},
    {"text", 33, {0, 2, 33}},
    {"number", 1, {1, kNone, kNone}},
    {"integer", 9, {9, kNone, kNone}},
    {"boolean", 6, {6, kNone, kNone}},
    {"picture", 10, {3, 10, kNone}},
    {"date", 4, {4, kNone, kNone}},
    {"time", 11, {11, kNone, kNone}},
    {"object", 38, {38, kNone, kNone}},
    {"collection", 42, {42, kNone, kNone}},
    // 5, the kind "undefined" reads as, writes it too: a hint read from a
    // form is never lost when the form is written again.
    {"undefined", 5, {12, 5, kNone}},
    {"arrayText", 34, {18, 21, 34}},
    {"arrayNumber", 14, {14, kNone, kNone}},
    {"arrayDate", 17, {17, kNone, kNone}},
    {"arrayTime", 32, {32, kNone, kNone}},
};

const char* TypeHintWord(unsigned char inType)
{
    for (const TypeHint& h : kTypeHints)
        for (unsigned char code : h.written)
            if (code != kNone && code == inType)
                return h.word;
    return nullptr;
}

}  // namespace

int VJSONForm::GetMethodID(V8ZDatabase* inDatabase, IFolder* inFolder, const VString& inText, VString& outName,
                           bool* outIsName)
{
    VString text = inText;
    text.TrimeSpaces();
    bool isName = false;
    int id = 0;
    VString suffix(".");
    suffix.AppendString(k8ZMethodExtension);
    if (text.IsEmpty() || inDatabase == nullptr) {
        // nothing names a method
    } else if (text.EndsWith(suffix, false)) {
        // Method files are looked for inside the project's roots only.
        VFileSystemNamespace* names = inDatabase->GetFileSystemNamespace();
        VRefPtr<VFile> file(names != nullptr ? names->RetainFileInsideRoots(text, inFolder) : nullptr, false);
        IDatabaseMethods* methods = GetDatabaseMethods(inDatabase);
        VFileMethodRepository* files = methods != nullptr ? methods->GetMethodFiles() : nullptr;
        if (file && file->Exists() && files != nullptr) {
            id = files->GetMethodID(file.Get(), true);
            outName = file->GetPath().GetPath();
        }
    } else if (!inDatabase->IsProject() && GetCC8ZIDFromJSON(inDatabase, text, &id)) {
        // a compiled method reference: its identifier, 0 when stale
    } else {
        id = inDatabase->GetMethodIDFromName(text);
        outName = text;
        isName = true;
    }
    if (outIsName != nullptr)
        *outIsName = isName;
    return id;
}

bool VJSONForm::GetCC8ZIDFromJSON(V8ZDatabase* inDatabase, const VString& inText, int* outID)
{
    if (!inText.BeginsWith(kCC8ZPrefix, true))
        return false;
    VString rest;
    inText.GetSubString(kCC8ZPrefix.GetLength() + 1, inText.GetLength() - kCC8ZPrefix.GetLength(), rest);
    int id = 0;
    VIndex slash = rest.FindUniChar('/');
    if (slash > 0) {
        VString number, digest;
        rest.GetSubString(1, slash - 1, number);
        rest.GetSubString(slash + 1, rest.GetLength() - slash, digest);
        int n = number.GetLong();
        VString expected = GetCC8ZIDDigest(inDatabase, n);
        if (!expected.IsEmpty() && expected.EqualToStringRaw(digest))
            id = n;
    }
    if (outID != nullptr)
        *outID = id;
    return true;
}

VString VJSONForm::GetCC8ZIDDigest(V8ZDatabase* inDatabase, int inID)
{
    if (inID == 0 || inDatabase == nullptr)
        return VString();
    // The database's own resources: a component's or another database's
    // store never answers for it.
    CPseudoResContainer* container = inDatabase->GetFirstResourceContainer();
    VTime modified;
    if (container == nullptr || !container->GetResModificationTime(kCompiledMethodType, inID, modified))
        return VString();
    int32_t size = container->GetResSize(kCompiledMethodType, inID);
    // Identifier, size and time stamp in the machine's byte order.
    uint8_t bytes[16];
    int32_t id = inID;
    int64_t stamp = modified.GetStamp();
    std::memcpy(bytes, &id, 4);
    std::memcpy(bytes + 4, &size, 4);
    std::memcpy(bytes + 8, &stamp, 8);
    return VChecksumMD5::GetChecksumFromBytesHexa(bytes, sizeof bytes);
}

void VJSONForm::ConvertCC8ZIDToJSON(V8ZDatabase* inDatabase, VJSONObject* ioJSON, const VString& inKey, int inID)
{
    VString digest = GetCC8ZIDDigest(inDatabase, inID);
    if (digest.IsEmpty() || ioJSON == nullptr)
        return;
    VString reference = kCC8ZPrefix;
    reference.AppendLong(inID).AppendUniChar('/').AppendString(digest);
    (void)ioJSON->SetPropertyAsString(inKey, reference);
}

bool VJSONForm::ConvertDataSourceToTypKind(const VString& inWord, unsigned char* outType)
{
    if (outType == nullptr)
        return false;
    for (const TypeHint& h : kTypeHints)
        if (inWord.EqualToStringRaw(VString(h.word))) {
            *outType = h.read;
            return true;
        }
    return false;
}

bool VJSONForm::GetDataSource(const VJSONObject* inJSON, unsigned char inDefaultType, VString& outSource,
                              unsigned char* outType) const
{
    bool found = inJSON != nullptr && jsonform::String(inJSON, VJSONFormKeys::dataSource, outSource);
    if (outType != nullptr) {
        VString hint;
        if (inJSON == nullptr || !jsonform::String(inJSON, VJSONFormKeys::dataSourceTypeHint, hint) ||
            !ConvertDataSourceToTypKind(hint, outType))
            *outType = inDefaultType;
    }
    return found;
}

bool VJSONForm::GetDataSource(const VJSONObject* inJSON, unsigned char inDefaultType, VString** ioSource,
                              unsigned char* outType) const
{
    if (ioSource == nullptr)
        return false;
    if (*ioSource == nullptr)
        *ioSource = new VString;
    return GetDataSource(inJSON, inDefaultType, **ioSource, outType);
}

void VJSONForm::ConvertFormulaToJSON(V8ZDatabase* inDatabase, const VString& inFormula, VJSONObject* ioJSON,
                                     const VString& inKey)
{
    if (ioJSON == nullptr)
        return;
    if (inFormula.IsEmpty()) {
        (void)ioJSON->SetPropertyAsString(inKey, VString());
        return;
    }
    calcrec** tokens = wTokenize(nullptr, inFormula, inDatabase, false, false);
    if (tokens == nullptr) {
        // Out of memory: the formula as it was given rather than nothing.
        (void)ioJSON->SetPropertyAsString(inKey, inFormula);
        return;
    }
    VString text;
    {
        CTokens2Text render(tokens, nullptr, false, false, false, nullptr);
        render.Compute();
        render.GetText(text);
    }
    DisposeFormula(tokens);
    (void)ioJSON->SetPropertyAsString(inKey, text);
}

void VJSONForm::ConvertDataSourceToJSON(V8ZDatabase* inDatabase, const VString* inFormula, unsigned char inType,
                                        VJSONObject* ioJSON)
{
    if (ioJSON == nullptr)
        return;
    if (inFormula != nullptr)
        ConvertFormulaToJSON(inDatabase, *inFormula, ioJSON, VString("dataSource"));
    if (const char* word = TypeHintWord(inType))
        (void)ioJSON->SetPropertyAsString(VString("dataSourceTypeHint"), VString(word));
}

}  // namespace ovak
