// The method repository of a binary database over its pseudo-resources:
// code, database methods, editor preferences and window positions, and
// the compiled-code stamps of the structure's extra properties.
#include "methods/V8ZRepository_resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "methods/VMethodList_resource.h"
#include "methods/VMethodRoots.h"
#include "language/tokens/V8ZTokens.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/core/VBlob.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "resources/VCompiledCodeResources.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VSwapResource.h"

namespace ovak {

namespace {

// Packs four characters into a 32-bit resource type, first character in the highest byte, so
// "CCPF" becomes 0x43435046. The array reference of length five admits only four-character
// literals plus their terminator, and the uint8_t casts keep a negative char from spreading its
// sign over the other bytes.
constexpr uint32_t Type(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kCode = Type("CC8Z");
constexpr uint32_t kCodeCompanion = Type("CCHE");
constexpr uint32_t kPreferences = Type("CCPF");
constexpr uint32_t kDatabaseMethods = Type("DBPR");
constexpr uint32_t kCompileTime = Type("8Z8Z");
// Layout of a preferences block: the code stamp at offset 0, four selection values at 4, 8, 12 and
// 16, the line count at 20, then one flag byte per line from offset 24. GetMethodPreferences and
// SetMethodPreferences must agree on it.
constexpr size_t kPrefsHeader = 24;

// Copies through memcpy because the bytes come from a raw block with no alignment promise. The
// value is taken in the machine's own byte order; a caller that needs swapping does it afterwards.
int32_t ReadInt(const uint8_t* inBytes) { int32_t v; std::memcpy(&v, inBytes, 4); return v; }
void WriteInt(uint8_t* outBytes, int32_t inValue) { std::memcpy(outBytes, &inValue, 4); }

// The line indexes of a JSON array (other members count as absent;
// negative and non-integral numbers are ignored).
std::vector<int32_t> LineIndexes(const VJSONObject* inObject, const char* inName)
{
    std::vector<int32_t> lines;
    if (inObject == nullptr)
        return lines;
    VJSONValue member = inObject->GetProperty(VString(inName));
    const VJSONArray* array = member.GetArray();
    for (size_t i = 0; array != nullptr && i < array->GetCount(); ++i) {
        double d = array->GetAt(i).GetNumber();
        // The upper bound leaves out INT32_MAX itself, so that SetMethodPreferences can compute
        // line + 1 without overflow. NaN fails the first comparison and is dropped too.
        if (d >= 0 && d < double(INT32_MAX) && std::floor(d) == d)
            lines.push_back(int32_t(d));
    }
    return lines;
}

}  // namespace

namespace {

constexpr int16_t kTokRes_NoStore = -38;

// The method resources of a binary database, written through its resource
// repository (the tokens' WriteResource and AddResource).
class VRepositoryTokensStore final : public VTokensResourceStore {
public:
    int16_t WriteMethod(V8ZDatabase* inDatabase, int inID, const V8ZTokens& inTokens) const override
    {
        V8ZRepository_resource* repository = _Repository(inDatabase);
        if (repository == nullptr)
            return kTokRes_NoStore;
        return repository->SaveMethod(inID, &inTokens);
    }

    int16_t AddMethod(V8ZDatabase* inDatabase, const V8ZTokens& inTokens, int* outID) const override
    {
        V8ZRepository_resource* repository = _Repository(inDatabase);
        if (repository == nullptr)
            return kTokRes_NoStore;
        // A new number holding an empty method, then the method written
        // over it; when the write fails the new resource is taken away again.
        int32_t id = 0;
        int16_t err = repository->CreateProjectMethod(id);
        if (err != 0)
            return err;
        // Goes through SaveMethod rather than the container, so method roots that are held learn
        // of the new code as well.
        err = repository->SaveMethod(id, &inTokens);
        if (err != 0) {
            (void)repository->DeleteMethod(id);
            return err;
        }
        // The number is handed out only after both steps succeeded; on failure the caller's
        // variable keeps its old value.
        if (outID != nullptr)
            *outID = id;
        return 0;
    }

private:
    // Yields null for a missing database, for one without a resource container, and, through the
    // dynamic_cast, for one whose repository is of another class. Both callers turn that into
    // kTokRes_NoStore.
    static V8ZRepository_resource* _Repository(V8ZDatabase* inDatabase)
    {
        if (inDatabase == nullptr || inDatabase->GetFirstResourceContainer() == nullptr)
            return nullptr;
        return dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
    }
};

}  // namespace

V8ZRepository_resource::V8ZRepository_resource(V8ZDatabase* inDatabase) : V8ZRepository(inDatabase, VFilePath())
{
    // The store has no state and finds its repository from the database passed to each call, so
    // one static instance serves all repositories. Being static, it also outlives the repository
    // whose constructor registered it.
    static const VRepositoryTokensStore sStore;
    SetTokensResourceStore(&sStore);
}

V8ZRepository_resource::~V8ZRepository_resource() = default;

V8ZRepository_resource* V8ZRepository_resource::Create(V8ZDatabase* inDatabase, bool)
{
    // The database method table is loaded here, not in the constructor. A failed load is not
    // reported: the caller still gets a repository, with an empty table.
    auto* repository = new V8ZRepository_resource(inDatabase);
    (void)repository->ReloadDatabaseMethodList();
    return repository;
}

// Asked anew on each call and not cached. The result is null without a database or without a
// container, so methods test it before using it.
CPseudoResContainer* V8ZRepository_resource::_Container() const
{
    return fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
}

int16_t V8ZRepository_resource::_Pack(const V8ZTokens* inTokens, std::vector<uint8_t>& outBytes) const
{
    // Null tokens stand for an empty method. This reference keeps the substitute alive until
    // packing is done, since inTokens only borrows the pointer.
    VRefPtr<V8ZTokens> empty;
    if (inTokens == nullptr) {
        empty = AdoptRef(V8ZTokens::Create());
        inTokens = empty.Get();
    }
    VMemoryBuffer<> packed;
    bool unicode = fDatabase == nullptr || fDatabase->WithUnicodeTokens();
    if (inTokens == nullptr || !inTokens->Pack(packed, unicode, false))
        return kPseudoRes_MemFull;
    auto* p = static_cast<const uint8_t*>(packed.GetDataPtr());
    outBytes.assign(p, p + packed.GetDataSize());
    return 0;
}

// The caller owns the returned reference. A null result does not imply an error code: number 0 or
// a missing container gives null with the error left at 0.
V8ZTokens* V8ZRepository_resource::RetainTokensByID(int32_t inID, int16_t* outError)
{
    int16_t dummy = 0;
    int16_t& err = outError != nullptr ? *outError : dummy;
    err = 0;
    CPseudoResContainer* container = _Container();
    if (inID == 0 || container == nullptr)
        return nullptr;
    VBlobWithPtr blob;
    bool needsSwap = false;
    if (container->GetResBlob(kCode, inID, false, blob, &needsSwap) != 0) {
        // Not in the resources: a method file may hold it.
        err = kPseudoRes_NotFound;
        // The error is set to not found before this call, so that code remains unless the method
        // files write their own through outError. Any failure to read the resource leads here, not
        // just a missing one.
        return fMethodFiles ? fMethodFiles->RetainTokens(inID, outError) : nullptr;
    }
    // Code stored big-endian is converted on the copy. A procedure whose
    // lines do not hold is refused; the byte-swap error flag then stays set
    // for the caller (the structure check reports it).
    if (needsSwap &&
        (blob.GetSize() > size_t(INT32_MAX) || SwapProc8Z(true, int32_t(blob.GetSize()), blob.GetDataPtr()) != 0)) {
        err = kPseudoRes_Failed;
        return nullptr;
    }
    short tokenError = 0;
    V8ZTokens* tokens = V8ZTokens::CreateTokens(blob.GetDataPtr(), blob.GetSize(), &tokenError);
    err = tokenError;
    return tokens;
}

// Replaces the code of method inID; null tokens store an empty method. Packing comes before any
// write, so a packing failure leaves the stored method as it was.
int16_t V8ZRepository_resource::SaveMethod(int32_t inID, const V8ZTokens* inTokens)
{
    CPseudoResContainer* container = _Container();
    if (container == nullptr || inID == 0)
        return kPseudoRes_Failed;
    std::vector<uint8_t> bytes;
    int16_t err = _Pack(inTokens, bytes);
    if (err != 0)
        return err;
    err = container->AddResData(bytes.data(), int32_t(bytes.size()), kCode, inID, nullptr, nullptr, true);
    if (err == 0)
        _CodeWritten(inID);
    return err;
}

void V8ZRepository_resource::_CodeWritten(int32_t inID)
{
    // The roots get tokens of their own, read back from what was stored:
    // the caller's may change after the write.
    if (!methodroots_AreHeld(fDatabase))
        return;
    int16_t error = 0;
    // If the stored code cannot be read back, the roots are simply not told, and the save still
    // counts as successful.
    VRefPtr<V8ZTokens> stored = AdoptRef(RetainTokensByID(inID, &error));
    if (stored)
        methodroots_CodeWritten(fDatabase, inID, stored.Get());
}

// Stores the tokens under a number not yet used by a code resource. outID stays 0 unless the write
// succeeded, so a caller never sees a number with nothing behind it. The method roots are not told
// here; that is left to the callers.
int16_t V8ZRepository_resource::_CreateMethod(const V8ZTokens* inTokens, int32_t& outID)
{
    outID = 0;
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return kPseudoRes_Failed;
    std::vector<uint8_t> bytes;
    int16_t err = _Pack(inTokens, bytes);
    if (err != 0)
        return err;
    int16_t idError = 0;
    int32_t id = container->UniqueID32(kCode, &idError);
    if (idError != 0)
        return idError;
    err = container->AddResData(bytes.data(), int32_t(bytes.size()), kCode, id, nullptr, nullptr, true);
    if (err == 0)
        outID = id;
    return err;
}

int16_t V8ZRepository_resource::CreateProjectMethod(int32_t& outID) { return _CreateMethod(nullptr, outID); }

int16_t V8ZRepository_resource::_DeleteMethod(int32_t inID)
{
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return kPseudoRes_Failed;
    // Only the result for the code itself counts; the companion resource may well be absent. Code
    // that is already gone is reported as success, so deleting twice does no harm.
    int16_t first = container->RemoveResource(kCode, inID);
    (void)container->RemoveResource(kCodeCompanion, inID);
    return first == kPseudoRes_NotFound ? 0 : first;
}

int16_t V8ZRepository_resource::DeleteMethod(int32_t inID)
{
    if (inID == 0)
        return 0;
    VString name;
    // The name is fetched while the method still exists, because the roots are updated by name
    // after the deletion.
    const bool named = methodroots_AreHeld(fDatabase) && methodroots_NameOf(fDatabase, inID, name);
    int16_t err = _DeleteMethod(inID);
    int16_t index = GetDatabaseMethodIndex(inID);
    if (index > 0) {
        // The slot is zeroed, not erased, because a position in the table is the method's index.
        // Deleting 9 from {5, 9, 12} gives {5, 0, 12}, and 12 keeps index 3; erasing would turn it
        // into index 2.
        fDatabaseMethods[size_t(index) - 1] = 0;
        (void)_WriteDatabaseMethodTable();
    }
    if (err == 0 && named)
        methodroots_Replace(fDatabase, name, nullptr);
    return err;
}

int16_t V8ZRepository_resource::GetLastModifiedDate(int32_t inID, VTime& outTime)
{
    CPseudoResContainer* container = _Container();
    // The tests run left to right, so the container is asked only when it exists and the number is
    // not 0. A null time is treated like a missing method.
    if (inID == 0 || container == nullptr || !container->GetResModificationTime(kCode, inID, outTime) ||
        outTime.IsNull())
        return kPseudoRes_NotFound;
    return 0;
}

// ---- database methods

bool V8ZRepository_resource::ReloadDatabaseMethodList()
{
    // Cleared before anything can fail, so no entries of an earlier load survive an error or a
    // missing table.
    fDatabaseMethods.clear();
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return true;
    VBlobWithPtr blob;
    bool needsSwap = false;
    int16_t err = container->GetResBlob(kDatabaseMethods, 0, false, blob, &needsSwap);
    // A database without this resource just has no database methods, which is a valid state; other
    // read errors return false.
    if (err == kPseudoRes_NotFound)
        return true;
    if (err != 0)
        return false;
    // One 32-bit number per entry. The division drops an incomplete last entry: 10 bytes give two
    // numbers.
    size_t count = blob.GetSize() / 4;
    auto* p = static_cast<const uint8_t*>(blob.GetDataPtr());
    for (size_t i = 0; i < count; ++i) {
        int32_t id = ReadInt(p + i * 4);
        fDatabaseMethods.push_back(needsSwap ? int32_t(__builtin_bswap32(uint32_t(id))) : id);
    }
    return true;
}

// Stores the whole table again, in the machine's byte order, as resource 0 of its type. It has to
// follow each change to fDatabaseMethods, or the change is lost at the next reload.
bool V8ZRepository_resource::_WriteDatabaseMethodTable()
{
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return false;
    return container->AddResData(fDatabaseMethods.data(), int32_t(fDatabaseMethods.size() * 4), kDatabaseMethods, 0,
                                 nullptr, nullptr, true) == 0;
}

bool V8ZRepository_resource::IsDatabaseMethodDefined(int16_t inIndex) const
{
    return GetDatabaseMethodID(inIndex) != 0;
}

int32_t V8ZRepository_resource::GetDatabaseMethodID(int16_t inIndex) const
{
    // Indexes start at 1. The stored table may be shorter than kDatabaseMethodCount, so its actual
    // size is checked too; an index past its end reads as undefined, which is 0.
    if (inIndex < 1 || inIndex > kDatabaseMethodCount || size_t(inIndex) > fDatabaseMethods.size())
        return 0;
    return fDatabaseMethods[size_t(inIndex) - 1];
}

int16_t V8ZRepository_resource::GetDatabaseMethodIndex(int32_t inID) const
{
    // Unused slots hold 0, so without this test a search for 0 would find the first empty slot and
    // return its index.
    if (inID == 0)
        return 0;
    auto it = std::find(fDatabaseMethods.begin(), fDatabaseMethods.end(), inID);
    return it == fDatabaseMethods.end() ? 0 : int16_t(it - fDatabaseMethods.begin() + 1);
}

int16_t V8ZRepository_resource::CreateDatabaseMethod(int16_t inIndex, const V8ZTokens* inTokens, int32_t& outID)
{
    // An index that already has a method returns that method's number with success, and inTokens
    // is then ignored. An index out of range also reads as 0 here, so the range test below must
    // still follow.
    outID = GetDatabaseMethodID(inIndex);
    if (outID != 0)
        return 0;
    if (inIndex < 1 || inIndex > kDatabaseMethodCount)
        return kPseudoRes_Failed;
    int16_t err = _CreateMethod(inTokens, outID);
    if (err != 0)
        return err;
    if (fDatabaseMethods.size() < size_t(inIndex))
        fDatabaseMethods.resize(size_t(inIndex), 0);
    fDatabaseMethods[size_t(inIndex) - 1] = outID;
    if (!_WriteDatabaseMethodTable())
        return kPseudoRes_Failed;
    // Null tokens created an empty method, and in that case the roots are not notified.
    if (inTokens != nullptr)
        _CodeWritten(outID);
    return 0;
}

bool V8ZRepository_resource::RepairDatabaseMethodID(int16_t inIndex, int32_t inID)
{
    // Points a slot at inID without checking that such a method exists; 0 empties the slot. The
    // result tells only whether the index was in range, since the outcome of the table write is
    // dropped.
    if (inIndex < 1 || inIndex > kDatabaseMethodCount)
        return false;
    if (fDatabaseMethods.size() < size_t(inIndex))
        fDatabaseMethods.resize(size_t(inIndex), 0);
    fDatabaseMethods[size_t(inIndex) - 1] = inID;
    (void)_WriteDatabaseMethodTable();
    return true;
}

// ---- method editor preferences and window positions

bool V8ZRepository_resource::GetMethodPreferences(int32_t inID, VJSONValue& outValue)
{
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return false;
    VBlobWithPtr blob;
    // A block shorter than the header is refused, because the fixed offsets below are read without
    // further checks.
    if (container->GetResBlob(kPreferences, inID, false, blob, nullptr) != 0 || blob.GetSize() < kPrefsHeader)
        return false;
    auto* p = static_cast<const uint8_t*>(blob.GetDataPtr());
    uint32_t codeStamp = 0;
    uint32_t stored = uint32_t(ReadInt(p));
    if (container->GetResStamp(kCode, inID, codeStamp) != 0)
        codeStamp = 0xFFFFFFFF;
    if (stored != codeStamp)
        return false;   // the code changed since
    int32_t lineCount = ReadInt(p + 20);
    size_t available = blob.GetSize() - kPrefsHeader;
    // The stored count is not taken at its word: it is capped by the bytes really present, and a
    // negative one counts as 0. A count of 100 with 10 flag bytes reads 10 lines.
    size_t lines = lineCount > 0 ? std::min(size_t(lineCount), available) : 0;
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    VRefPtr<VJSONArray> folding = AdoptRef(new VJSONArray);
    VRefPtr<VJSONArray> bookmarks = AdoptRef(new VJSONArray);
    for (size_t line = 0; line < lines; ++line) {
        // Bit 0 marks a folded line and bit 1 a bookmarked one, so a byte of 3 puts the line in
        // both arrays.
        uint8_t bits = p[kPrefsHeader + line];
        if ((bits & 1) != 0)
            (void)folding->Push(VJSONValue(double(line)));
        if ((bits & 2) != 0)
            (void)bookmarks->Push(VJSONValue(double(line)));
    }
    const char* names[] = {"startSelection", "endSelection", "firstSelectedLine", "lastSelectedLine"};
    for (int i = 0; i < 4; ++i)
        (void)object->SetProperty(VString(names[i]), VJSONValue(double(ReadInt(p + 4 + 4 * i))));
    (void)object->SetProperty(VString("folding"), VJSONValue(folding.Get()));
    (void)object->SetProperty(VString("bookmarks"), VJSONValue(bookmarks.Get()));
    outValue = VJSONValue(object.Get());
    return true;
}

void V8ZRepository_resource::SetMethodPreferences(int32_t inID, const VJSONValue& inValue)
{
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return;
    const VJSONObject* object = inValue.GetObject();
    std::vector<int32_t> folding = LineIndexes(object, "folding");
    std::vector<int32_t> bookmarks = LineIndexes(object, "bookmarks");
    // Becomes the highest marked line plus one, which is the number of flag bytes needed. Folding
    // {2} and bookmarks {5} give n = 6 and a block of 30 bytes, with 1 at offset 26 and 2 at
    // offset 29.
    int32_t n = 0;
    for (int32_t line : folding)
        n = std::max(n, line + 1);
    for (int32_t line : bookmarks)
        n = std::max(n, line + 1);
    std::vector<uint8_t> block(kPrefsHeader + size_t(n), 0);
    for (int32_t line : folding)
        block[kPrefsHeader + size_t(line)] |= 1;
    for (int32_t line : bookmarks)
        block[kPrefsHeader + size_t(line)] |= 2;
    // Ties the preferences to the present state of the code: once the code's stamp differs,
    // GetMethodPreferences rejects the block.
    uint32_t codeStamp = 0;
    if (container->GetResStamp(kCode, inID, codeStamp) != 0)
        codeStamp = 0xFFFFFFFF;
    WriteInt(block.data(), int32_t(codeStamp));
    const char* names[] = {"startSelection", "endSelection", "firstSelectedLine", "lastSelectedLine"};
    for (int i = 0; i < 4; ++i) {
        double d = object != nullptr ? object->GetProperty(VString(names[i])).GetNumber() : 0;
        // Converting a NaN or an out-of-range double to int32_t is undefined in C++, hence the
        // test and the clamp before the cast. Fractions are cut off, and a value that is not a
        // JSON object stores zeros.
        int32_t v = std::isfinite(d) ? int32_t(std::clamp(d, double(INT32_MIN), double(INT32_MAX))) : 0;
        WriteInt(block.data() + 4 + 4 * i, v);
    }
    WriteInt(block.data() + 20, n);
    if (container->AddResData(block.data(), int32_t(block.size()), kPreferences, inID, nullptr, nullptr, true) == 0)
        (void)container->SetPurgeable(kPreferences, inID, true);
}

uint32_t V8ZRepository_resource::_WindowType() const
{
    // Window positions are kept per user by giving each user a resource type: user 5 gets
    // 0x6C000005. User 0 shares the type of user 1, and only the low 24 bits of the number are
    // used.
    int32_t user = fUserID == 0 ? 1 : fUserID;
    return 0x6C000000u + (uint32_t(user) & 0x00FFFFFFu);
}

bool V8ZRepository_resource::GetMethodWindowPosition(int32_t inID, V8ZMethodWindowRect& outRect)
{
    // Reset first, so a caller that ignores a false result still has a default rectangle.
    outRect = V8ZMethodWindowRect();
    CPseudoResContainer* container = _Container();
    VBlobWithPtr blob;
    if (container == nullptr || container->GetResBlob(_WindowType(), inID, false, blob, nullptr) != 0 ||
        blob.GetSize() != 8)
        return false;
    int16_t r[4];   // top, left, bottom, right
    std::memcpy(r, blob.GetDataPtr(), 8);
    outRect.fTop = r[0];
    outRect.fLeft = r[1];
    // The block stores edges while the rectangle wants sizes: {100, 50, 400, 650} gives height 300
    // and width 600. The subtraction is done in int, so two 16-bit edges cannot overflow it.
    outRect.fHeight = r[2] - r[0];
    outRect.fWidth = r[3] - r[1];
    return true;
}

void V8ZRepository_resource::SetMethodWindowPosition(int32_t inID, const V8ZMethodWindowRect& inRect)
{
    CPseudoResContainer* container = _Container();
    if (container == nullptr)
        return;
    auto clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    // The far edges are summed in 64 bits and then clamped to 16, so an oversized window is cut
    // rather than wrapped. Top 32000 with height 1000 stores bottom 32767, which reads back as
    // height 767.
    int16_t r[4] = {clamp16(inRect.fTop), clamp16(inRect.fLeft), clamp16(int64_t(inRect.fTop) + inRect.fHeight),
                    clamp16(int64_t(inRect.fLeft) + inRect.fWidth)};
    (void)container->AddResData(r, 8, _WindowType(), inID, nullptr, nullptr, true);
}

// ---- compiled code

void V8ZRepository_resource::WriteCompiledInfo(uint32_t inStamp, bool inIntel, bool inIntel64)
{
    CPseudoResContainer* container = _Container();
    if (container != nullptr) {
        // The toolbox's current time as seconds, most significant byte first.
        int32_t seconds = 0;
        (void)VResourceInfo::ConvertVTimeToTimeStamp(VTime::Now(), seconds);
        uint32_t big = __builtin_bswap32(uint32_t(seconds));
        (void)container->AddResData(&big, 4, kCompileTime, 3, nullptr, nullptr, true);
    }
    // The structure's stamps do not depend on the container: they are written even when the time
    // resource above could not be.
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return;
    // The existing bag is amended and set back whole, so the other extra properties are kept. A
    // new bag is made only when there is none.
    VRefPtr<VValueBag> bag = AdoptRef(base->RetainExtraProperties());
    if (!bag)
        bag = AdoptRef(new VValueBag);
    // Only the architectures just compiled take the new stamp; the other keeps its old one and
    // stays valid only if that still equals the source stamp.
    if (inIntel)
        (void)bag->SetLong(DB8ZBagKeys::intel_code_stamp, int32_t(inStamp));
    if (inIntel64)
        (void)bag->SetLong(DB8ZBagKeys::intel64_code_stamp, int32_t(inStamp));
    (void)base->SetExtraProperties(bag.Get());
}

void V8ZRepository_resource::RemoveCompiledInfo()
{
    RemoveCompilerResources(_Container());
    // Without its resources no compiled code is valid, whatever stamps the
    // structure kept.
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return;
    VRefPtr<VValueBag> bag = AdoptRef(base->RetainExtraProperties());
    // Without a bag there are no stamps to clear. Otherwise both are set to 0, a value that
    // ContainsValidCompiledCode never accepts.
    if (!bag)
        return;
    (void)bag->SetLong(DB8ZBagKeys::intel_code_stamp, 0);
    (void)bag->SetLong(DB8ZBagKeys::intel64_code_stamp, 0);
    (void)base->SetExtraProperties(bag.Get());
}

// Leaves the compiled code and its stamps alone and moves the source stamp on, so the two no
// longer match. With both at 7, the source becomes 8 and the code stamped 7 is out of date.
void V8ZRepository_resource::InvalidateCompiledCode()
{
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return;
    VRefPtr<VValueBag> bag = AdoptRef(base->RetainExtraProperties());
    if (!bag)
        bag = AdoptRef(new VValueBag);
    uint32_t stamp = DB8ZBagKeys::source_code_stamp.Get(bag.Get());
    stamp = stamp == 0xFFFFFFFFu ? 1 : stamp + 1;   // never 0
    (void)bag->SetLong(DB8ZBagKeys::source_code_stamp, int32_t(stamp));
    (void)base->SetExtraProperties(bag.Get());
}

// A fingerprint of the whole set of methods that needs no code to be loaded. It returns 0 when the
// container is missing or its list cannot be read.
uint64_t V8ZRepository_resource::GetCodeVersionKey() const
{
    CPseudoResContainer* store = _Container();
    std::vector<int32_t> ids;
    if (store == nullptr || store->GetResIDList(kCode, ids) != 0)
        return 0;
    // FNV-1a over each code resource's number and change stamp.
    uint64_t key = 1469598103934665603ull;
    // Feeds a value in byte by byte, lowest first. Each step depends on the one before, so the key
    // also depends on the order in which the container lists the numbers.
    const auto mix = [&key](uint64_t inValue) {
        for (int i = 0; i < 8; ++i) {
            key ^= (inValue >> (i * 8)) & 0xFF;
            key *= 1099511628211ull;
        }
    };
    mix(ids.size());
    for (int32_t id : ids) {
        uint32_t stamp = 0;
        (void)store->GetResStamp(kCode, id, stamp);
        // Number and stamp share one 64-bit value: number 5 with stamp 9 gives 0x0000000500000009.
        // The cast to uint32_t keeps a negative number from filling the upper half with sign bits.
        mix((uint64_t(uint32_t(id)) << 32) | stamp);
    }
    return key;
}

uint32_t V8ZRepository_resource::GetSourceCodeStamp() const
{
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return 0;
    VRefPtr<VValueBag> bag = AdoptRef(base->RetainExtraProperties());
    return DB8ZBagKeys::source_code_stamp.Get(bag.Get());
}

bool V8ZRepository_resource::ContainsValidSourceCode() const
{
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    // With no structure to ask, the source is taken to be present, whereas
    // ContainsValidCompiledCode answers false in the same case.
    if (base == nullptr)
        return true;
    VRefPtr<VValueBag> bag = AdoptRef(base->RetainExtraProperties());
    return DB8ZBagKeys::source_code_available.Get(bag.Get());
}

bool V8ZRepository_resource::ContainsValidCompiledCode(int32_t inArch) const
{
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    // Architecture 0 is checked against the intel stamp and 1 against the intel64 stamp; other
    // values have no stamp and are never valid.
    if (base == nullptr || (inArch != 0 && inArch != 1))
        return false;
    VRefPtr<VValueBag> bag = AdoptRef(base->RetainExtraProperties());
    uint32_t code = inArch == 0 ? DB8ZBagKeys::intel_code_stamp.Get(bag.Get())
                                : DB8ZBagKeys::intel64_code_stamp.Get(bag.Get());
    uint32_t source = DB8ZBagKeys::source_code_stamp.Get(bag.Get());
    // The test for 0 matters when both stamps are 0: they are equal, yet nothing has been
    // compiled.
    return code != 0 && code == source;
}

// ---------------------------------------------------------------------------
// Methods written by the repairs

namespace {

// Builds a method of a single comment line. The caller owns the result; an early return releases
// the tokens through the VRefPtr, and Forget gives up that hold on success.
V8ZTokens* repo_CommentTokens(const VString& inComment)
{
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::Create());
    V8ZFormulaBuilder builder;
    if (!tokens || !builder.PutComment(inComment))
        return nullptr;
    calcrec** line = builder.Create();
    if (line == nullptr || !tokens->AddLine(line))
        return nullptr;
    return tokens.Forget();
}

}   // namespace

int16_t V8ZRepository_resource::CreateCommentMethod(const VString& inComment, int32_t& outID)
{
    outID = 0;
    // Null covers any failure while building the tokens, and each of them is reported as a full
    // memory.
    VRefPtr<V8ZTokens> tokens = AdoptRef(repo_CommentTokens(inComment));
    if (!tokens)
        return kPseudoRes_MemFull;
    return _CreateMethod(tokens.Get(), outID);
}

int16_t V8ZRepository_resource::WriteCommentMethod(int32_t inID, const VString& inComment)
{
    VRefPtr<V8ZTokens> tokens = AdoptRef(repo_CommentTokens(inComment));
    if (!tokens)
        return kPseudoRes_MemFull;
    return SaveMethod(inID, tokens.Get());
}

// ---------------------------------------------------------------------------
// Objects of deleted tables

void V8ZRepository_resource::RecoverOrphanedForms(const std::vector<int32_t>& inFormLists)
{
    // The cast gives null when the project's forms are kept in another kind of list, and then
    // nothing is recovered or removed.
    auto* project = fDatabase != nullptr ? dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList()) : nullptr;
    CPseudoResContainer* container = _Container();
    if (project == nullptr || container == nullptr)
        return;
    for (int32_t listID : inFormLists) {
        // The orphaned list is loaded by its number alone, with null for the table, since the
        // table no longer exists. The list object is freed at the end of each round.
        std::unique_ptr<VFormList_resource> orphans(VFormList_resource::LoadTableFormList(fDatabase, nullptr, listID));
        if (!orphans)
            continue;
        bool kept = true;
        for (int32_t n = 1; n <= orphans->GetCount(); ++n) {
            rform record;
            if (!orphans->GetNthLegacyInfo(n, record))
                continue;
            const VString base(("___Orphan___" + VFormList_resource::GetLegacyName(record).ToStdString()).c_str());
            // Names are tested against the project list as it grows, so two orphans with the same
            // old name do not collide. The old name has to be read before SetLegacyName replaces
            // it in the record.
            const VString name = VFormList_resource::FirstFreeLegacyName(
                base, [project](const VString& inName) { return project->FormExists(inName); });
            VFormList_resource::SetLegacyName(record, name);
            // The add stands on the left of && on purpose: with the operands reversed, one failure
            // would keep the remaining forms from being tried.
            kept = project->AddFormWithLegacyInfo(record.formID, record, nullptr) && kept;
        }
        // A list whose forms could not all be taken stays for another try.
        if (kept)
            (void)container->RemoveResource(kFormListResourceType, listID);
    }
}

void V8ZRepository_resource::RecoverOrphanedTriggerMethods(const std::vector<int32_t>& inTriggers)
{
    auto* methods =
        fDatabase != nullptr ? dynamic_cast<VMethodList_resource*>(fDatabase->GetProjectMethodList()) : nullptr;
    if (methods == nullptr)
        return;
    // Only the method's number and a base name are passed on, the same base for each trigger; the
    // method list settles the final name. The code resource itself is not touched here.
    for (int32_t id : inTriggers)
        (void)methods->AddMethodUnderFreeName(id, VString("___Orphan___Trigger"));
}

}  // namespace ovak
