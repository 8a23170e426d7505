// The text form of language pointers, as the debugger, the runtime explorer
// and the value texts show them ("->$local{2}", "-><>shared",
// "->[Table]Field"), and the reading of a field pointer's binary JSON form.
// Table and field names come from the structure the database installs.
#include "values/context/V8ZPointer.h"

#include <atomic>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace {

// These hooks are null until they are installed. Each user loads a hook once into a local, so that
// the null test and the call see the same function even if another thread installs a new one in
// between. The stores are separate, so a set of hooks is not replaced as one unit.
std::atomic<void (*)(const pointeurrec&, ovak::VString&)> sAppendFieldText{nullptr};
std::atomic<bool (*)(int16_t)> sTableExists{nullptr};
std::atomic<uint32_t (*)(VDBLanguageContext*, uint8_t)> sVariableStamp{nullptr};
std::atomic<int16_t (*)(VDBLanguageContext*, const ovak::VString&, uint8_t&, ovak::VString&, int32_t&, int32_t&)>
    sReadVariableText{nullptr};

// Copies the two bytes in the machine's own byte order, since fName is a byte array with no
// alignment for a 16-bit read.
int16_t pt_Word(const uint8_t* inBytes)
{
    int16_t w;
    std::memcpy(&w, inBytes, 2);
    return w;
}

}  // namespace

void SetPointerStructure(const V8ZPointerStructure& inStructure)
{
    sAppendFieldText.store(inStructure.fAppendFieldText);
    sTableExists.store(inStructure.fTableExists);
}

void SetPointerLanguage(const V8ZPointerLanguage& inLanguage)
{
    sVariableStamp.store(inLanguage.fVariableStamp);
    sReadVariableText.store(inLanguage.fReadVariableText);
}

V8ZPointer* V8ZPointer::CreateVariablePointerWithStackFrame(uint8_t inKind, const ovak::VString& inName,
                                                            int32_t inIndex1, int32_t inIndex2, uint32_t inStamp)
{
    const std::string name = inName.ToStdString();
    // The name is stored as a length byte followed by at most 31 bytes, so the limit counts bytes,
    // not characters. An empty name, a longer one or a kind above 2 gives null.
    if (name.empty() || name.size() > 31 || inKind > 2)
        return nullptr;
    pointeurrec record;
    std::memset(&record, 0, sizeof record);
    record.fIsVariable = 1;
    record.fKind = inKind;
    record.fName[0] = uint8_t(name.size());
    std::memcpy(record.fName + 1, name.data(), name.size());
    record.fIndex = inIndex1;
    record.fExtra = int32_t(inStamp);
    V8ZPointer* pointer = CreateFromLegacy(record);
    // A second index only qualifies an element.
    if (pointer != nullptr && inIndex1 != -1)
        pointer->fIndex2 = inIndex2;
    return pointer;
}

V8ZPointer* V8ZPointer::CreateVariablePointer(uint8_t inKind, const ovak::VString& inName, int32_t inIndex1,
                                              int32_t inIndex2, VDBLanguageContext* inContext)
{
    const auto stamp = sVariableStamp.load();
    // A stamp of 0 is used when there is no context or no stamp hook has been installed.
    const uint32_t s = inContext != nullptr && stamp != nullptr ? stamp(inContext, inKind) : 0;
    return CreateVariablePointerWithStackFrame(inKind, inName, inIndex1, inIndex2, s);
}

V8ZPointer* V8ZPointer::CreateFromString(VDBLanguageContext* inContext, const ovak::VString& inText,
                                         int16_t& outError)
{
    const auto read = sReadVariableText.load();
    if (read == nullptr) {
        outError = -108;   // no tokenizer to read the text with
        return nullptr;
    }
    uint8_t kind = 1;
    ovak::VString name;
    int32_t index1 = -1, index2 = -1;
    outError = read(inContext, inText, kind, name, index1, index2);
    // A text that is read without error but yields no name gives null with outError 0, so callers
    // must test the pointer as well as the error. The same holds when CreateVariablePointer
    // refuses the name or kind.
    if (outError != 0 || name.IsEmpty())
        return nullptr;
    return CreateVariablePointer(kind, name, index1, index2, inContext);
}

void V8ZPointer::ToString(VDBLanguageContext*, ovak::VString& outText, bool inWithArrow) const
{
    outText.Clear();
    if (IsVariablePointer()) {
        // Names are stored plain UTF-8 (never encoded): they read as they stand.
        ovak::VString name;
        // The length byte is capped at 31 so that a record with a larger value cannot make the
        // read run past the name.
        const size_t length = fRecord.fName[0] > 31 ? 31 : fRecord.fName[0];
        name.FromUTF8(reinterpret_cast<const char*>(fRecord.fName + 1), length);
        if (name.IsEmpty()) {
            outText = "n/a";
            return;
        }
        if (inWithArrow)
            outText = "->";
        // Kind 0 with the name "local", a first index of 2 and a second of -1 gives "->$local{2}";
        // kind 2 with the name "shared" and no index gives "-><>shared". Kind 1 has no prefix, and
        // -1 marks an index that is absent.
        if (fRecord.fKind == 0)
            outText += "$";
        else if (fRecord.fKind == 2)
            outText += "<>";
        outText += name;
        if (fRecord.fIndex != -1) {
            outText += "{";
            outText.AppendLong(fRecord.fIndex);
            outText += "}";
        }
        if (fIndex2 != -1) {
            outText += "{";
            outText.AppendLong(fIndex2);
            outText += "}";
        }
        return;
    }
    if (inWithArrow)
        outText = "->";
    const auto appendFieldText = sAppendFieldText.load();
    // The second word of fName is the table number. Without a table, or before the structure hook
    // is installed, the text is "[]".
    if (pt_Word(fRecord.fName + 2) == 0 || appendFieldText == nullptr)
        outText += "[]";
    else
        appendFieldText(fRecord, outText);
}

void V8ZPointer::ToString(const V8ZPointer* inPointer, VDBLanguageContext* inContext, ovak::VString& outText)
{
    if (inPointer == nullptr) {
        outText = "Nil";
        return;
    }
    inPointer->ToString(inContext, outText, true);
}

ovak::VJSONObject* V8ZPointer::CreateIJSONObject(uint32_t inSignature, const void* inData, ovak::VSize inSize,
                                                 ovak::VError& outError)
{
    outError = ovak::VE_OK;
    int16_t words[3] = {0, 0, 0};
    // The size is tested before the copy, and the copy is made before words[0] is looked at, so
    // the order of these conditions matters. The data is three 16-bit words: a 0, the table and
    // the field.
    if (inSignature != sSignature || inData == nullptr || inSize < ovak::VSize(sizeof words) ||
        (std::memcpy(words, inData, sizeof words), words[0] != 0)) {
        outError = ovak::vThrowError(ovak::VE_STREAM_EOF);
        return nullptr;
    }
    const auto tableExists = sTableExists.load();
    // This null leaves outError at VE_OK, so a null result alone does not tell a missing table
    // from a failure.
    if (tableExists == nullptr || !tableExists(words[1]))
        return nullptr;   // no such table: no pointer
    // Zeroing the record leaves fIsVariable at 0, which makes it a field pointer. The words change
    // places: data of 0, 5, 3 means table 5 and field 3, but the record holds 3 first and then 5.
    pointeurrec record = {};
    std::memcpy(record.fName, &words[2], 2);       // field
    std::memcpy(record.fName + 2, &words[1], 2);   // table
    ovak::VJSONObject* object = CreateJSONObject(record);
    // A null object counts as lack of memory only if the record is not Nil.
    if (object == nullptr && !IsNil(record))
        outError = ovak::vThrowError(ovak::VE_MEMORY_FULL);
    return object;
}
