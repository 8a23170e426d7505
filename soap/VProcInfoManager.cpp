// Published methods: prototypes read from method code, the
// "webservices.json" file and "PrTo" resources, refreshed by the method
// file's date, and the manager of each open database.
#include "soap/VProcInfoManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VMethodList.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "soap/detail/VSOAPTypes.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/VMethodInfo.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// Resource type of a saved prototype. The method's ID serves as the resource ID, both in
// SaveInResource and in LoadOneResource.
constexpr uint32_t kPrToType = FourCC("PrTo");
// findPrototypeByName turns down longer names before it takes the lock or lists any methods.
constexpr int32_t kMaxNameLength = 31;

// Command numbers of the declarations the analysis reads.
struct DeclarationCommand {
    int16_t fCommand;
    uint8_t fType;
};
// Different commands may give the same type: 282 and 283 both declare a CV_Long, 284 and 293 both
// a CV_StrUnicode.
constexpr DeclarationCommand kDeclarations[] = {
    {282, CV_Long}, {283, CV_Long}, {284, CV_StrUnicode}, {293, CV_StrUnicode}, {285, CV_Real},
    {305, CV_Bool}, {306, CV_Time}, {307, CV_Date},       {604, CV_Blob},
};
constexpr int16_t kSOAPDeclarationCommand = 782;
// Has two uses: "no type known yet" while a line is analysed, and "free slot" in the manager's
// fUsedTypes.
constexpr uint8_t kNoType = 5;

// Only ASCII letters are compared without regard to case. Other characters must be identical, so
// an accented capital differs from its small letter.
bool EqualNoCaseASCII(const VString& a, const VString& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    for (VIndex i = 0; i < a.GetLength(); ++i) {
        UniChar x = a.GetCPointer()[i], y = b.GetCPointer()[i];
        // tolower is defined for unsigned char values and EOF only, so larger characters must not
        // be passed to it.
        if (x < 128)
            x = UniChar(std::tolower(int(x)));
        if (y < 128)
            y = UniChar(std::tolower(int(y)));
        if (x != y)
            return false;
    }
    return true;
}

VString TokenText(const uint8_t* inPString)
{
    VString text;
    TokenStringToVString(inPString, text);
    return text;
}

// A literal or named constant as a number; false for other values.
bool NumberOf(const champoper& inToken, V8ZDatabase* inDatabase, double& outValue, bool& outIsText)
{
    // Set at once, so that after a false result the caller can tell a text from a value that could
    // not be read.
    outIsText = false;
    if (inToken.kind == constante) {
        // The first payload byte gives the kind of literal and the value starts at offset 2. It is
        // copied with memcpy because that place need not be aligned for the type.
        switch (inToken.payload[0]) {
            case kConstText:
                outIsText = true;
                return false;
            case kConstReal:
                std::memcpy(&outValue, inToken.payload + 2, 8);
                return true;
            case kConstLong:
            case kConstTime: {
                int32_t v = 0;
                std::memcpy(&v, inToken.payload + 2, 4);
                outValue = v;
                return true;
            }
            case kConstLong8: {
                int64_t v = 0;
                std::memcpy(&v, inToken.payload + 2, 8);
                outValue = double(v);
                return true;
            }
            default:
                return false;
        }
    }
    // A named constant has to be looked up in the database's constants manager, so without a
    // database it counts as unreadable.
    if (inToken.kind != xconstant || inDatabase == nullptr || inDatabase->GetConstantsManager() == nullptr)
        return false;
    champvar_template<256> value;
    BuildEmptyCV(CV_Undefined, 0, &value);
    if (!inDatabase->GetConstantsManager()->GetValue(inToken, value))
        return false;
    if (IsAlphaKind(value.fKind)) {
        outIsText = true;
        DisposeCV(&value);
        return false;
    }
    // The conversion result is kept in a variable because the value must be disposed of before
    // returning, and it cannot be read after that.
    const bool ok = CVToReal(value, &outValue, true);
    DisposeCV(&value);
    return ok;
}

// Guards the map of managers and sHostDatabase. The cells inside a manager are guarded by its own
// fLock.
std::mutex sManagersMutex;
std::map<const V8ZDatabase*, std::unique_ptr<VProcInfoManager>>& Managers()
{
    // Created at the first call. The functions that use the map take sManagersMutex before calling
    // this one.
    static std::map<const V8ZDatabase*, std::unique_ptr<VProcInfoManager>> sManagers;
    return sManagers;
}
V8ZDatabase* sHostDatabase = nullptr;

}   // namespace

// ---------------------------------------------------------------------------
// Arguments

VString VProcInfoArgument::getSoapName() const
{
    // An argument without a stored name gets one from its ID: ID 3 gives "EightZ_arg3". The field
    // itself stays empty, so code that compares fSoapName directly does not see this name.
    if (fSoapName.IsEmpty() && fID >= 0)
        return VString(("EightZ_arg" + std::to_string(fID)).c_str());
    return fSoapName;
}

VString VProcInfoArgument::get8zName() const
{
    // Same fallback in the language's own form: ID 2 gives "$2", and ID 0, the result, gives "$0".
    if (f8zName.IsEmpty() && fID >= 0)
        return VString(("$" + std::to_string(fID)).c_str());
    return f8zName;
}

// A name made of "$" and digits also sets the ID: "$12" gives fID 12. With another name, such as
// that of a variable, the ID keeps its earlier value.
void VProcInfoArgument::set8zName(const VString& inName)
{
    f8zName = inName;
    if (inName.GetLength() >= 2 && inName.GetCPointer()[0] == '$' && inName.GetCPointer()[1] >= '0' &&
        inName.GetCPointer()[1] <= '9') {
        VString digits;
        // Substring positions count from 1, unlike the indexes into GetCPointer() above, so
        // position 2 is the first digit.
        inName.GetSubString(2, inName.GetLength() - 1, digits);
        fID = int16_t(digits.GetLong());
    }
}

// The stored fields are written, not the fallback names of the getters, so an argument without a
// name is still without one after loading.
void VProcInfoArgument::SaveInJSON(VJSONValue& outValue) const
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    (void)o->SetPropertyAsString(VString("soap_name"), fSoapName);
    (void)o->SetPropertyAsString(VString("z8name"), f8zName);
    (void)o->SetPropertyAsNumber(VString("z8id"), int32_t(fID));
    (void)o->SetPropertyAsNumber(VString("kind"), fKind);
    (void)o->SetPropertyAsNumber(VString("type"), int32_t(fType));
    outValue = VJSONValue(o.Get());
}

void VProcInfoArgument::LoadFromJSON(const VJSONValue& inValue)
{
    const VJSONObject* o = inValue.GetObject();
    if (o == nullptr)
        return;
    (void)o->GetPropertyAsString(VString("soap_name"), fSoapName);
    (void)o->GetPropertyAsString(VString("z8name"), f8zName);
    // This variable is shared by the three numbers below. Each is used only if its own property
    // was read, so a missing one leaves its field unchanged.
    int32_t n = 0;
    if (o->GetPropertyAsNumber(VString("z8id"), n))
        fID = int16_t(n);
    // A kind other than 1 is taken as 0, an input.
    if (o->GetPropertyAsNumber(VString("kind"), n))
        fKind = n == 1 ? 1 : 0;
    if (o->GetPropertyAsNumber(VString("type"), n))
        fType = uint8_t(n);
}

// ---------------------------------------------------------------------------
// Cells

void VProcInfoCell::Reset()
{
    // The name, method ID and database are kept. Callers rely on this: they set fName first and
    // then call AnalyzeTokens or LoadOneResource, which both begin with a reset.
    fComments.Clear();
    fArguments.clear();
}

// The returned pointer stays valid when more arguments are added, because the vector moves the
// owning pointers and not the arguments. Reset() ends its life.
VProcInfoArgument* VProcInfoCell::CreateArg()
{
    fArguments.push_back(std::make_unique<VProcInfoArgument>());
    return fArguments.back().get();
}

VProcInfoArgument* VProcInfoCell::getArgumentById(int16_t inID) const
{
    for (const auto& a : fArguments)
        if (a->fID == inID)
            return a.get();
    return nullptr;
}

// Looks at inputs only and compares the name from getSoapName(), so "eightz_arg2" finds the
// unnamed argument with ID 2.
VProcInfoArgument* VProcInfoCell::GetArgumentByName(const VString& inName) const
{
    for (const auto& a : fArguments)
        if (a->fKind == 0 && EqualNoCaseASCII(a->getSoapName(), inName))
            return a.get();
    return nullptr;
}

// Compares the stored name, not the fallback one, so an empty inName would match the first unnamed
// argument. A newly created argument comes back without a name, and the caller has to set it.
VProcInfoArgument* VProcInfoCell::GetOrCreateArgByName(const VString& inName)
{
    for (const auto& a : fArguments)
        if (EqualNoCaseASCII(a->fSoapName, inName))
            return a.get();
    return CreateArg();
}

// The result is the highest ID and not a count: arguments with IDs 1 and 3 give 3.
int32_t VProcInfoCell::getNbRealArgs() const
{
    int32_t n = 0;
    for (const auto& a : fArguments)
        if (a->isRealArgument() && a->fID > n)
            n = a->fID;
    return n;
}

// The ID is written here, but LoadFromJSON does not read it back: LoadFromJSONFile needs it
// earlier, to create the cell.
void VProcInfoCell::SaveToJSON(VJSONValue& outValue) const
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    VRefPtr<VJSONArray> args = AdoptRef(new VJSONArray());
    for (const auto& a : fArguments) {
        VJSONValue v;
        a->SaveInJSON(v);
        (void)args->Push(v);
    }
    (void)o->SetPropertyAsNumber(VString("id"), fMethodID);
    (void)o->SetPropertyAsString(VString("name"), fName);
    (void)o->SetPropertyAsString(VString("comments"), fComments);
    (void)o->SetProperty(VString("arguments"), VJSONValue(args.Get()));
    outValue = VJSONValue(o.Get());
}

void VProcInfoCell::LoadFromJSON(const VJSONValue& inValue)
{
    // The reset comes before the check, so a value that is not an object leaves the cell without
    // arguments.
    Reset();
    const VJSONObject* o = inValue.GetObject();
    if (o == nullptr)
        return;
    (void)o->GetPropertyAsString(VString("name"), fName);
    (void)o->GetPropertyAsString(VString("comments"), fComments);
    const VJSONValue args = o->GetProperty(VString("arguments"));
    if (const VJSONArray* a = args.GetArray()) {
        for (size_t i = 0; i < a->GetCount(); ++i) {
            const VJSONValue* v = a->GetAtPtr(i);
            if (v != nullptr && v->IsObject())
                CreateArg()->LoadFromJSON(*v);
        }
    }
}

// The format is a row of null-terminated strings, four for each argument: direction, SOAP name,
// language name and type number. An unnamed input with ID 1 gives IN, EightZ_arg1, $1 and its
// type. An empty string closes the list.
void VProcInfoCell::SaveToResourceBytes(std::string& outBytes) const
{
    outBytes.clear();
    auto put = [&](const std::string& inText) {
        // Strings are cut at 254 bytes, the same limit that the reader applies.
        outBytes.append(inText.substr(0, 254));
        outBytes.push_back('\0');
    };
    for (const auto& a : fArguments) {
        put(a->fKind == 1 ? "OUT" : "IN");
        // The getters supply fallback names because _AnalyseOnePrTo stops at an empty string,
        // which would also lose the arguments after it.
        put(a->getSoapName().ToStdString());
        put(a->get8zName().ToStdString());
        put(std::to_string(int(a->fType)));
    }
    outBytes.push_back('\0');
}

void VProcInfoCell::_AnalyseOnePrTo(const char* inData, size_t inSize)
{
    // Strings are read within the resource's bytes only; an unterminated
    // last string ends the walk.
    size_t at = 0;
    auto next = [&](std::string& outText) {
        if (at >= inSize)
            return false;
        const void* end = std::memchr(inData + at, '\0', inSize - at);
        if (end == nullptr)
            return false;
        // The text is cut at 254 bytes, but the position moves past the string's full length, so
        // the next read starts at the following string.
        const size_t n = size_t(static_cast<const char*>(end) - (inData + at));
        outText.assign(inData + at, std::min<size_t>(n, 254));
        at += n + 1;
        return true;
    };
    std::string word;
    while (next(word)) {
        if (word.empty())
            return;
        // An unknown word is skipped by itself, and the walk goes on to the next IN or OUT.
        if (word != "IN" && word != "OUT")
            continue;
        std::string soap, z8, type;
        // A group with a missing or empty field ends the walk before an argument is created, so no
        // half-filled one is left behind.
        if (!next(soap) || soap.empty() || !next(z8) || z8.empty() || !next(type) || type.empty())
            return;
        // Names were written in UTF-8: they are read back as UTF-8.
        const VString soapName(soap.c_str());
        // If a SOAP name occurs twice, the second group overwrites the first argument and no
        // duplicate is added.
        VProcInfoArgument* arg = GetOrCreateArgByName(soapName);
        arg->fSoapName = soapName;
        arg->fKind = word == "OUT" ? 1 : 0;
        // The format has no field for the ID. It comes back from the name: "$3" sets fID to 3.
        arg->set8zName(VString(z8.c_str()));
        arg->fType = uint8_t(std::atoi(type.c_str()));
    }
}

// Returns false when the database has no resource container. AddResData reports success as 0.
bool VProcInfoCell::SaveInResource() const
{
    CPseudoResContainer* container = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (container == nullptr)
        return false;
    std::string bytes;
    SaveToResourceBytes(bytes);
    return container->AddResData(bytes.data(), int32_t(bytes.size()), kPrToType, fMethodID, nullptr, nullptr, true) ==
           0;
}

bool VProcInfoCell::LoadOneResource()
{
    Reset();
    CPseudoResContainer* container = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (container == nullptr)
        return false;
    int16_t error = 0;
    char** data = container->GetRes(kPrToType, fMethodID, &error);
    if (data == nullptr)
        return false;
    // The parser copies what it needs into strings, so the handle can be disposed of right after
    // it.
    _AnalyseOnePrTo(*data, size_t(GetHandleSize(data)));
    effhandle(data);
    return true;
}

// A declaration by command 782 moves through stages: 1 after the command, 2 after its variable or
// parameter, 3 after the type number, 4 after the direction. A text literal then gives the alias.
// For $1, a type t, direction 1 and "id", the result is an input with ID 1, type t and SOAP name
// "id".
void VProcInfoCell::AnalyzeTokens(const V8ZTokens* inTokens)
{
    Reset();
    if (inTokens == nullptr)
        return;
    for (int line = 1; line <= inTokens->GetCount(); ++line) {
        calcrec** formula = inTokens->GetLine(line);
        if (formula == nullptr)
            continue;
        // Each line is read alone: a declaration split over lines is not one.
        int stage = 0;
        uint8_t type = kNoType;
        // Indexed by parameter number, $0 to $99. The range check in the parametre case keeps the
        // index inside the array.
        bool marked[100] = {};
        bool anyMarked = false;
        VString variable, alias;
        bool output = false;
        // The counts are equal again only at the parenthesis that closes the outermost pair, so
        // nested pairs do not end a declaration. They are not cleared with the declaration, since
        // only their equality matters.
        int opened = 0, closed = 0;
        auto resetDeclaration = [&] {
            stage = 0;
            type = kNoType;
            std::fill(std::begin(marked), std::end(marked), false);
            anyMarked = false;
            variable.Clear();
            alias.Clear();
            output = false;
        };
        short position = 0;
        champoper token;
        // The bound ends the loop even if getchamp does not return plusrien for a damaged line.
        for (int guard = 0; guard < 100000; ++guard) {
            getchamp(formula, &token, &position);
            if (token.kind == plusrien)
                break;
            switch (token.kind) {
                case fonction: {
                    int16_t command = 0;
                    std::memcpy(&command, token.payload, 2);
                    if (command == kSOAPDeclarationCommand) {
                        stage = 1;
                        break;
                    }
                    // Another command replaces the type or drops it, so parameters passed to an
                    // unrelated command are not marked as declared.
                    type = kNoType;
                    for (const DeclarationCommand& d : kDeclarations)
                        if (d.fCommand == command)
                            type = d.fType;
                    break;
                }
                case variab:
                    // Only the first variable after command 782 is taken, because the stage is 2
                    // from then on.
                    if (stage == 1) {
                        variable = TokenText(token.payload);
                        stage = 2;
                    }
                    break;
                case parametre: {
                    int16_t n = 0;
                    std::memcpy(&n, token.payload, 2);
                    if (n < 0 || n > 99)
                        break;
                    // A plain declaration may list several parameters: command 282 with $1 and $2
                    // marks both, and both become CV_Long. Command 782 moves to stage 2 with its
                    // first parameter.
                    if (stage == 1 || type != kNoType) {
                        marked[n] = true;
                        anyMarked = true;
                        if (stage == 1)
                            stage = 2;
                    }
                    break;
                }
                case constante:
                case xconstant: {
                    double number = 0;
                    bool isText = false;
                    const bool isNumber = NumberOf(token, fDatabase, number, isText);
                    if (stage == 2) {
                        if (isNumber) {
                            type = uint8_t(int32_t(number));
                            // CV_Word is stored as CV_Long, so a prototype does not show the
                            // narrower type.
                            if (type == CV_Word)
                                type = CV_Long;
                            stage = 3;
                        }   // a text literal leaves the stage as it is
                    } else if (stage == 3) {
                        if (isNumber) {
                            // The number 2 means output. Another number means input.
                            output = int32_t(number) == 2;
                            stage = 4;
                        }
                    } else if (stage == 4 && isText && token.kind == constante) {
                        // The alias must be a literal, because its characters are read from the
                        // token itself, after two leading bytes.
                        alias = TokenText(token.payload + 2);
                    }
                    break;
                }
                case pareng:
                    ++opened;
                    break;
                case parend: {
                    ++closed;
                    // A parenthesis that closes an inner pair, or one with no declaration under
                    // way, changes nothing.
                    if (opened != closed || (type == kNoType && stage == 0))
                        break;
                    // Starts at 1 because $0 is the method's result and is handled on its own
                    // below.
                    for (int n = 1; n < 100; ++n) {
                        if (!marked[n])
                            continue;
                        // Looked up by ID so that two declarations of one parameter fill the same
                        // argument, for example one giving its type and another its alias. An
                        // empty alias leaves an earlier name in place.
                        VProcInfoArgument* arg = getArgumentById(int16_t(n));
                        if (arg == nullptr)
                            arg = CreateArg();
                        arg->fKind = 0;
                        arg->fID = int16_t(n);
                        arg->fType = type;
                        if (!alias.IsEmpty())
                            arg->fSoapName = alias;
                    }
                    if (marked[0]) {
                        VProcInfoArgument* arg = getArgumentById(0);
                        if (arg == nullptr)
                            arg = CreateArg();
                        // $0 is recorded as an output whatever direction was read.
                        arg->fKind = 1;
                        arg->fID = 0;
                        arg->fType = type;
                        if (!alias.IsEmpty())
                            arg->fSoapName = alias;
                    }
                    if (!anyMarked && !variable.IsEmpty()) {
                        // Found by the name it gets: looked up by an empty
                        // alias, it would take over a parameter that has no
                        // SOAP name of its own.
                        const VString name = alias.IsEmpty() ? variable : alias;
                        VProcInfoArgument* arg = GetOrCreateArgByName(name);
                        arg->fKind = output ? 1 : 0;
                        arg->fType = type;
                        arg->fSoapName = name;
                        // Keeps the variable's name as the language name, even when an alias is
                        // the SOAP name.
                        arg->set8zName(variable);
                    }
                    // The rest of the line may hold another declaration, which must not inherit
                    // marks, type or alias.
                    resetDeclaration();
                    break;
                }
                case virgule:
                case spec1:
                    break;
                default:
                    // Other tokens drop the type, so parameters that follow them are not taken for
                    // part of a plain declaration.
                    type = kNoType;
                    break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Manager

VProcInfoManager::VProcInfoManager(V8ZDatabase* inDatabase) : fDatabase(inDatabase)
{
    std::fill(std::begin(fUsedTypes), std::end(fUsedTypes), kNoType);
}

VProcInfoManager::~VProcInfoManager()
{
    // Gives back the reference that _Add took for each cell. A cell that a caller still retains
    // lives on.
    for (auto& bucket : fBuckets)
        for (VProcInfoCell* c : bucket)
            c->Release();
}

bool VProcInfoManager::_IsInterpretedProject() const
{
    return fDatabase != nullptr && fDatabase->IsProject() && !fDatabase->IsCompiled();
}

void VProcInfoManager::GetWebServiceMethods(std::vector<MethodRef>& outMethods, bool inPublishedOnly)
{
    outMethods.clear();
    if (fDatabase == nullptr)
        return;
    // The manager's own database comes first, then its components. findPrototypeByName takes the
    // first match, so an own method wins over a component's method of the same name.
    std::vector<V8ZDatabase*> databases{fDatabase};
    std::vector<V8ZDatabase*> components;
    fDatabase->GetComponents(components);
    databases.insert(databases.end(), components.begin(), components.end());
    for (V8ZDatabase* db : databases) {
        VMethodList* list = db->GetProjectMethodList();
        // Falls back to the list of the database's methods object. A database with neither list is
        // passed over.
        if (list == nullptr) {
            IDatabaseMethods* methods = GetDatabaseMethods(db);
            list = methods != nullptr ? methods->GetMethodList() : nullptr;
        }
        if (list == nullptr)
            continue;
        for (int32_t n = 1; n <= list->GetCount(); ++n) {
            VRefPtr<VMethodInfo> info = AdoptRef(list->RetainNthMethodInfo(n));
            if (!info || info->IsTrashed() || !info->IsWebService())
                continue;
            MethodRef ref;
            ref.fID = info->GetID();
            ref.fDatabase = db;
            info->GetName(ref.fName);
            // The mark for publication is not enough: the name must also be usable as an XML tag.
            ref.fPublished = info->IsPublishedInWSDL() && SOAP_CheckTagCharacters(ref.fName);
            // The message is added before the filter below drops the method, so FindErrors gets it
            // although it asks for published methods only.
            if (fCollectingErrors && info->IsPublishedInWSDL() && !ref.fPublished) {
                fErrorText.AppendCString("\tThe method \"");
                fErrorText.AppendString(ref.fName);
                fErrorText.AppendCString(
                    "\" could not be published because its name is not conform to the XML specs for tags.\n");
            }
            if (inPublishedOnly && !ref.fPublished)
                continue;
            outMethods.push_back(ref);
        }
    }
}

// The returned pointer is borrowed from the table unless inUnlink is true. The callers hold fLock.
VProcInfoCell* VProcInfoManager::_Find(V8ZDatabase* inDatabase, int32_t inMethodID, bool inUnlink)
{
    // The ID is widened to 64 bits before its sign is changed, because the lowest 32-bit value has
    // no positive counterpart. _Add must use the same formula, or cells would not be found. IDs 5
    // and -5 share a bucket and are told apart below.
    auto& bucket = fBuckets[size_t((inMethodID < 0 ? -int64_t(inMethodID) : int64_t(inMethodID)) % kBuckets)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        VProcInfoCell* c = *it;
        if (c->fMethodID != inMethodID || c->fDatabase != inDatabase)
            continue;
        if (inUnlink)
            bucket.erase(it);   // the caller takes the table's reference
        return c;
    }
    return nullptr;
}

// Keeps one cell for each pair of database and method ID by removing the old one first. The caller
// must hold its own reference to inCell, since the old cell is released before the new one is
// retained.
void VProcInfoManager::_Add(VProcInfoCell* inCell)
{
    if (VProcInfoCell* old = _Find(inCell->fDatabase, inCell->fMethodID, true))
        old->Release();
    auto& bucket =
        fBuckets[size_t((inCell->fMethodID < 0 ? -int64_t(inCell->fMethodID) : int64_t(inCell->fMethodID)) % kBuckets)];
    inCell->Retain();
    bucket.insert(bucket.begin(), inCell);
}

void VProcInfoManager::AddPrototype(VProcInfoCell* inCell)
{
    if (inCell == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> g(fLock);
    _Add(inCell);
}

VRefPtr<VProcInfoCell> VProcInfoManager::_Analyze(int32_t inMethodID, V8ZDatabase* inDatabase, const VString& inName,
                                                  bool* outRead)
{
    // Set first, so that the early return below also reports that no code was read.
    if (outRead != nullptr)
        *outRead = false;
    VRefPtr<VProcInfoCell> cell = AdoptRef(new VProcInfoCell(inMethodID, inDatabase));
    cell->fName = inName;
    IDatabaseMethods* methods = GetDatabaseMethods(inDatabase);
    if (methods == nullptr)
        return cell;   // no code to read: a prototype without arguments
    VRefPtr<V8ZTokens> tokens;
    // The file as it is on disk now: the repository's cached tokens may be
    // older than an edit of the file.
    if (VFileMethodRepository* files = methods->GetMethodFiles()) {
        VRefPtr<VFile> file = AdoptRef(files->RetainMethodFile(inMethodID));
        if (file && file->Exists())
            tokens = AdoptRef(VFileMethodRepository::CreateTokensFromFile(inDatabase, file.Get()));
    }
    // The repository's tokens are used when there is no method file or it gave no tokens.
    if (!tokens) {
        int16_t error = 0;
        tokens = AdoptRef(methods->RetainTokensByID(inMethodID, &error));
    }
    // If no tokens were found at all, this only resets the cell, and the caller gets a prototype
    // without arguments with outRead false.
    cell->AnalyzeTokens(tokens.Get());
    if (outRead != nullptr)
        *outRead = bool(tokens);
    return cell;
}

void VProcInfoManager::AnalyzeAllMethods(bool inSave)
{
    std::vector<MethodRef> methods;
    std::lock_guard<std::recursive_mutex> g(fLock);
    // Methods not marked for publication are included, so their prototypes are also at hand.
    GetWebServiceMethods(methods, false);
    for (const MethodRef& m : methods) {
        bool read = false;
        VRefPtr<VProcInfoCell> cell = _Analyze(m.fID, m.fDatabase, m.fName, &read);
        VFileMethodRepository* files =
            GetDatabaseMethods(m.fDatabase) != nullptr ? GetDatabaseMethods(m.fDatabase)->GetMethodFiles() : nullptr;
        VTime stamp;
        // A method whose code could not be read keeps no date: it is read
        // again at its next lookup.
        if (read && files != nullptr && files->GetLastModifiedDate(m.fID, stamp) == 0)
            cell->fStamp = stamp;
        if (inSave)
            (void)cell->SaveInResource();   // a database without resources keeps its cells in memory only
        _Add(cell.Get());
    }
}

void VProcInfoManager::LoadAllResources()
{
    std::vector<MethodRef> methods;
    std::lock_guard<std::recursive_mutex> g(fLock);
    GetWebServiceMethods(methods, false);
    for (const MethodRef& m : methods) {
        VRefPtr<VProcInfoCell> cell = AdoptRef(new VProcInfoCell(m.fID, m.fDatabase));
        // The name comes from the method list because the resource does not contain it. Loading
        // resets the cell but keeps the name.
        cell->fName = m.fName;
        (void)cell->LoadOneResource();   // no resource: a prototype without arguments
        _Add(cell.Get());
    }
}

void VProcInfoManager::LoadFromJSONFile()
{
    // Only compiled projects are served from the file. Interpreted ones read the methods' code.
    if (fDatabase == nullptr || !fDatabase->IsProject() || !fDatabase->IsCompiled() ||
        fDatabase->GetProject() == nullptr)
        return;
    VRefPtr<VFile> file = AdoptRef(fDatabase->GetProject()->RetainWebServicesProtosFile(eCheckNone));
    if (!file || !file->Exists())
        return;
    VString text;
    if (file->GetContentAsString(text, VTC_UTF_8) != VE_OK)
        return;
    VJSONValue root;
    // Text that does not parse, or is not an array, leaves the table as it was.
    if (VJSONImporter::ParseString(text, root) != VE_OK || !root.IsArray())
        return;
    std::lock_guard<std::recursive_mutex> g(fLock);
    const VJSONArray* array = root.GetArray();
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONValue* element = array->GetAtPtr(i);
        const VJSONObject* o = element != nullptr ? element->GetObject() : nullptr;
        int32_t id = 0;
        // An entry without a numeric ID is skipped and the others are still loaded.
        if (o == nullptr || !o->GetProperty(VString("id")).IsNumber() || !o->GetPropertyAsNumber(VString("id"), id))
            continue;
        // Entries are filed under the manager's own database, which fits SaveToJSONFile: it leaves
        // out the methods of components.
        VRefPtr<VProcInfoCell> cell = AdoptRef(new VProcInfoCell(id, fDatabase));
        cell->LoadFromJSON(*element);
        _Add(cell.Get());
    }
}

void VProcInfoManager::SaveToJSONFile()
{
    if (fDatabase == nullptr || !fDatabase->IsProject() || fDatabase->GetProject() == nullptr)
        return;
    std::vector<MethodRef> methods;
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray());
    {
        // The lock covers only the collecting of prototypes. It is released before the text is
        // built and the file written.
        std::lock_guard<std::recursive_mutex> g(fLock);
        GetWebServiceMethods(methods, false);
        for (const MethodRef& m : methods) {
            if (m.fDatabase != fDatabase)
                continue;
            VProcInfoCell* cell = _Find(fDatabase, m.fID, false);
            if (cell == nullptr)
                continue;
            // The pointer must be replaced by the returned one: a refresh puts a new cell in the
            // table and releases the old, which may be gone by then.
            cell = _RefreshOneMethod(cell);
            VJSONValue v;
            cell->SaveToJSON(v);
            (void)array->Push(v);
        }
    }
    VString text;
    VJSONWriter writer(0);
    // The text is complete before the file is touched, so a failure here leaves an existing file
    // unchanged.
    if (writer.StringifyArray(array.Get(), text) != VE_OK)
        return;
    VRefPtr<VFile> file = AdoptRef(fDatabase->GetProject()->RetainWebServicesProtosFile(eCheckNone));
    if (!file)
        return;
    VRefPtr<VFolder> parent = AdoptRef(file->RetainParentFolder());
    if (parent && !parent->Exists())
        (void)parent->CreateRecursive();
    (void)file->SetContentAsString(text, VTC_UTF_8);
}

// Returns a pointer borrowed from the table. After a refresh inCell has lost the table's
// reference, so callers go on with the result only.
VProcInfoCell* VProcInfoManager::_RefreshOneMethod(VProcInfoCell* inCell)
{
    if (fDatabase == nullptr || fDatabase->IsCompiled())
        return inCell;
    IDatabaseMethods* methods = GetDatabaseMethods(inCell->fDatabase);
    VFileMethodRepository* files = methods != nullptr ? methods->GetMethodFiles() : nullptr;
    if (files == nullptr)
        return inCell;
    VTime modified;
    // Analysis is repeated only if the file is newer than the stamp: a stamp of 10:00 and a file
    // of 10:05 lead to a new reading, equal times do not. If the date cannot be read, the cell
    // stays.
    if (files->GetLastModifiedDate(inCell->fMethodID, modified) != 0 || !(inCell->fStamp < modified))
        return inCell;
    bool read = false;
    VRefPtr<VProcInfoCell> fresh = _Analyze(inCell->fMethodID, inCell->fDatabase, inCell->fName, &read);
    // Without a successful reading the stamp stays unset, so a later lookup tries again.
    if (read)
        fresh->fStamp = modified;
    _Add(fresh.Get());
    return fresh.Get();   // the table holds it
}

VProcInfoCell* VProcInfoManager::findPrototype(V8ZDatabase* inDatabase, int32_t inMethodID)
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    // The reference is added under the lock, and the caller must release it. Unlike the lookup by
    // name, this one does not check the file's date.
    return RetainRefCountable(_Find(inDatabase, inMethodID, false));
}

VProcInfoCell* VProcInfoManager::findPrototypeByName(const VString& inName)
{
    if (inName.IsEmpty() || inName.GetLength() > kMaxNameLength)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(fLock);
    // found points into this vector, so the vector must stay unchanged and alive until the
    // function ends.
    std::vector<MethodRef> methods;
    GetWebServiceMethods(methods, false);
    const MethodRef* found = nullptr;
    for (const MethodRef& m : methods) {
        if (m.fName.EqualToString(inName, false)) {
            found = &m;
            break;
        }
    }
    if (found == nullptr)
        return nullptr;
    VProcInfoCell* cell = _Find(found->fDatabase, found->fID, false);
    // Outside projects the cell is returned as the table has it, with no comparison of file dates.
    if (fDatabase != nullptr && !fDatabase->IsProject())
        return RetainRefCountable(cell);
    if (cell != nullptr)
        return RetainRefCountable(_RefreshOneMethod(cell));
    // A missing prototype is built on demand only in an interpreted project. A compiled one has
    // just what was loaded from its file.
    if (!_IsInterpretedProject())
        return nullptr;
    VRefPtr<VProcInfoCell> fresh = _Analyze(found->fID, fDatabase, found->fName);
    fresh->fStamp = VTime::Now();
    _Add(fresh.Get());
    return RetainRefCountable(fresh.Get());
}

void VProcInfoManager::ReleaseMethod(V8ZDatabase* inDatabase, int32_t inMethodID)
{
    // The lock is recursive because callers such as Resfresh and ReloadCache already hold it here.
    std::lock_guard<std::recursive_mutex> g(fLock);
    if (VProcInfoCell* c = _Find(inDatabase, inMethodID, true))
        c->Release();
}

void VProcInfoManager::AnalyzeOneMethodById(int32_t inMethodID, bool inSave)
{
    if (fDatabase == nullptr)
        return;
    VRefPtr<VMethodInfo> info = AdoptRef(fDatabase->RetainMethodInfo(inMethodID));
    if (!info)
        return;
    std::lock_guard<std::recursive_mutex> g(fLock);
    // A method that is no longer a web service loses its prototype and is not analysed.
    if (!info->IsWebService()) {
        ReleaseMethod(fDatabase, inMethodID);
        return;
    }
    VString name;
    info->GetName(name);
    VRefPtr<VProcInfoCell> cell = _Analyze(inMethodID, fDatabase, name);
    cell->fStamp = VTime::Now();
    if (inSave)
        (void)cell->SaveInResource();
    _Add(cell.Get());
}

void VProcInfoManager::Resfresh(V8ZDatabase* inDatabase, int32_t inMethodID)
{
    if (inDatabase == nullptr)
        return;
    VRefPtr<VMethodInfo> info = AdoptRef(inDatabase->RetainMethodInfo(inMethodID));
    if (!info)
        return;
    std::lock_guard<std::recursive_mutex> g(fLock);
    if (!info->IsWebService()) {
        ReleaseMethod(inDatabase, inMethodID);
        return;
    }
    VString name;
    info->GetName(name);
    VRefPtr<VProcInfoCell> cell = AdoptRef(new VProcInfoCell(inMethodID, inDatabase));
    cell->fName = name;
    // A method already in the table is reloaded from its resource. An unknown one is analysed from
    // its code, and the result is saved as a resource.
    if (_Find(inDatabase, inMethodID, false) != nullptr) {
        (void)cell->LoadOneResource();
    } else {
        cell = _Analyze(inMethodID, inDatabase, name);
        (void)cell->SaveInResource();
    }
    _Add(cell.Get());
}

void VProcInfoManager::ReloadCache()
{
    if (!_IsInterpretedProject())
        return;
    std::lock_guard<std::recursive_mutex> g(fLock);
    std::vector<MethodRef> methods;
    GetWebServiceMethods(methods, false);
    for (const MethodRef& m : methods) {
        // Called for its effect on the table: it refreshes an outdated prototype or adds a missing
        // one. The VRefPtr gives back the reference that the call returns.
        VRefPtr<VProcInfoCell> c = AdoptRef(findPrototypeByName(m.fName));
        (void)c;
    }
    // Collected first and released afterwards, because ReleaseMethod erases from the buckets that
    // this loop walks through.
    std::vector<std::pair<V8ZDatabase*, int32_t>> gone;
    for (auto& bucket : fBuckets) {
        for (VProcInfoCell* c : bucket) {
            VRefPtr<VMethodInfo> info = AdoptRef(fDatabase->RetainMethodInfo(c->fMethodID));
            // Only cells of the manager's own database are dropped, when their method is gone, is
            // no web service or is not marked for publication. Components' cells stay.
            if (c->fDatabase == fDatabase && (!info || !info->IsWebService() || !info->IsPublishedInWSDL()))
                gone.emplace_back(c->fDatabase, c->fMethodID);
        }
    }
    for (const auto& [db, id] : gone)
        ReleaseMethod(db, id);
}

bool VProcInfoManager::FindErrors()
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    fErrorText.Clear();
    // Makes GetWebServiceMethods write its messages into fErrorText. It is switched off right
    // after, so other listings add none.
    fCollectingErrors = true;
    std::vector<MethodRef> methods;
    GetWebServiceMethods(methods, true);
    fCollectingErrors = false;
    for (const MethodRef& m : methods) {
        const VProcInfoCell* cell = _Find(m.fDatabase, m.fID, false);
        if (cell == nullptr)
            continue;
        for (const auto& a : cell->fArguments) {
            // A type is entered once, in the first free slot, and is left out when no slot is
            // free. An argument without a type equals the mark of a free slot and takes up none.
            uint8_t* end = std::end(fUsedTypes);
            if (std::find(std::begin(fUsedTypes), end, a->fType) != end)
                continue;
            uint8_t* slot = std::find(std::begin(fUsedTypes), end, kNoType);
            if (slot != end)
                *slot = a->fType;
        }
    }
    return !fErrorText.IsEmpty();
}

std::vector<uint8_t> VProcInfoManager::GetUsedTypes() const
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    // The copy has the array's full length, so unused slots appear in it as kNoType.
    return std::vector<uint8_t>(std::begin(fUsedTypes), std::end(fUsedTypes));
}

// ---------------------------------------------------------------------------
// Managers of open databases

void Soap_InitProcInfoManager(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return;
    // The manager is filled before the mutex is taken, so reading methods or files does not hold
    // up lookups for other databases.
    auto manager = std::make_unique<VProcInfoManager>(inDatabase);
    if (!inDatabase->IsProject())
        manager->LoadAllResources();
    else if (inDatabase->IsCompiled())
        manager->LoadFromJSONFile();
    else
        manager->AnalyzeAllMethods(false);
    std::lock_guard<std::mutex> g(sManagersMutex);
    // A manager already registered for this database is destroyed here, and pointers to it
    // obtained earlier become invalid.
    Managers()[inDatabase] = std::move(manager);
    if (!inDatabase->IsComponent())
        sHostDatabase = inDatabase;
}

void Soap_ReleaseProcInfoManager(V8ZDatabase* inDatabase)
{
    // Declared before the lock guard and so destroyed after it: the manager and its cells are
    // released once the mutex is free again.
    std::unique_ptr<VProcInfoManager> gone;
    std::lock_guard<std::mutex> g(sManagersMutex);
    auto found = Managers().find(inDatabase);
    if (found == Managers().end())
        return;
    gone = std::move(found->second);
    Managers().erase(found);
    // Forgets the host, so Soap_GetHostProcInfoManager returns null until another database that is
    // not a component is registered.
    if (sHostDatabase == inDatabase)
        sHostDatabase = nullptr;
}

VProcInfoManager* Soap_GetProcInfoManager(V8ZDatabase* inDatabase)
{
    std::lock_guard<std::mutex> g(sManagersMutex);
    auto found = Managers().find(inDatabase);
    // The pointer is borrowed: it is valid until the database's manager is released or replaced.
    return found != Managers().end() ? found->second.get() : nullptr;
}

VProcInfoManager* Soap_GetHostProcInfoManager()
{
    std::lock_guard<std::mutex> g(sManagersMutex);
    if (sHostDatabase == nullptr)
        return nullptr;
    auto found = Managers().find(sHostDatabase);
    return found != Managers().end() ? found->second.get() : nullptr;
}

}   // namespace ovak
