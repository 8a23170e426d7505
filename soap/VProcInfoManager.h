// The published methods of an open database: the prototypes (argument
// names, directions and types) of its project methods marked as web
// services, read from the methods' code (type declarations of parameters
// and SOAP declarations), refreshed when a method file changes, and kept in
// "webservices.json" (projects, for compiled mode) or in "PrTo" resources
// (binary databases). The SOAP server, the envelope parser and the WSDL
// read them.
// Thread rule: web processes look prototypes up while design operations
// change them: every operation of the manager takes its lock. Cells are
// never changed once in the table (a refresh puts a new cell in place), so
// a retained cell can be read without the lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VRefPtr.h"

class V8ZTokens;

namespace ovak {

class V8ZDatabase;
class VJSONValue;

class VProcInfoArgument : public VObject {
public:
    // "EightZ_arg<id>" when no SOAP name was declared and the id is not
    // negative (computed, not stored: cells in the table are only read).
    VString getSoapName() const;
    const VString& GetStoredSoapName() const { return fSoapName; }
    void setSoapName(const VString& inName) { fSoapName = inName; }
    // "$<id>" when no language name was given and the id is not negative.
    VString get8zName() const;
    const VString& GetStored8zName() const { return f8zName; }
    // "$n" also sets the id to n.
    void set8zName(const VString& inName);
    bool isRealArgument() const { return fKind == 0 && fID >= 0; }
    bool IsOutput() const { return fKind == 1; }

    void SaveInJSON(VJSONValue& outValue) const;
    void LoadFromJSON(const VJSONValue& inValue);

    VString fSoapName;
    VString f8zName;
    int16_t fID = -1;
    int32_t fKind = 0;   // 0 input, 1 output
    uint8_t fType = 0;
};

class VProcInfoCell : public VObject, public IRefCountable {
public:
    VProcInfoCell(int32_t inMethodID, V8ZDatabase* inDatabase) : fMethodID(inMethodID), fDatabase(inDatabase) {}

    void Reset();
    VProcInfoArgument* CreateArg();
    VProcInfoArgument* getArgumentById(int16_t inID) const;
    // The first input argument with that SOAP name (ASCII case ignored).
    VProcInfoArgument* GetArgumentByName(const VString& inName) const;
    VProcInfoArgument* GetOrCreateArgByName(const VString& inName);
    int32_t getNbRealArgs() const;
    const VString& getComments() const { return fComments; }

    void SaveToJSON(VJSONValue& outValue) const;
    void LoadFromJSON(const VJSONValue& inValue);
    // The "PrTo" form: four NUL-ended strings an argument, an empty one at the end.
    void SaveToResourceBytes(std::string& outBytes) const;
    void _AnalyseOnePrTo(const char* inData, size_t inSize);
    [[nodiscard]] bool SaveInResource() const;
    [[nodiscard]] bool LoadOneResource();
    // Reads the prototype from the method's code lines.
    void AnalyzeTokens(const V8ZTokens* inTokens);

    int32_t fMethodID;
    VString fName;
    VString fComments;
    std::vector<std::unique_ptr<VProcInfoArgument>> fArguments;
    V8ZDatabase* fDatabase;
    VTime fStamp;
};

class VProcInfoManager : public VObject {
public:
    static constexpr int kBuckets = 43;
    static constexpr int kUsedTypes = 100;

    explicit VProcInfoManager(V8ZDatabase* inDatabase);
    ~VProcInfoManager() override;

    void AnalyzeAllMethods(bool inSave);
    void LoadAllResources();
    void LoadFromJSONFile();
    void SaveToJSONFile();
    void AnalyzeOneMethodById(int32_t inMethodID, bool inSave);
    void Resfresh(V8ZDatabase* inDatabase, int32_t inMethodID);
    void ReleaseMethod(V8ZDatabase* inDatabase, int32_t inMethodID);
    // The cell of a method (retained), or null.
    VProcInfoCell* findPrototype(V8ZDatabase* inDatabase, int32_t inMethodID);
    // The cell of a web service method by name, refreshed or analysed on
    // demand (retained), or null.
    VProcInfoCell* findPrototypeByName(const VString& inName);
    void AddPrototype(VProcInfoCell* inCell);
    void ReloadCache();
    // Fills the used-type table and the error text; true when the text is
    // not empty.
    bool FindErrors();
    const VString& GetErrorText() const { return fErrorText; }
    // The declared types seen in published methods (5: an empty slot).
    std::vector<uint8_t> GetUsedTypes() const;

    // Web service methods (and published ones: also in the WSDL, with a
    // valid tag name) of the database and its components, in catalogue order.
    struct MethodRef {
        int32_t fID = 0;
        V8ZDatabase* fDatabase = nullptr;
        VString fName;
        bool fPublished = false;
    };
    void GetWebServiceMethods(std::vector<MethodRef>& outMethods, bool inPublishedOnly);

    V8ZDatabase* GetDatabase() const { return fDatabase; }

private:
    VProcInfoCell* _Find(V8ZDatabase* inDatabase, int32_t inMethodID, bool inUnlink);
    void _Add(VProcInfoCell* inCell);
    VRefPtr<VProcInfoCell> _Analyze(int32_t inMethodID, V8ZDatabase* inDatabase, const VString& inName,
                                    bool* outRead = nullptr);
    VProcInfoCell* _RefreshOneMethod(VProcInfoCell* inCell);
    bool _IsInterpretedProject() const;

    mutable std::recursive_mutex fLock;
    uint8_t fUsedTypes[kUsedTypes];
    bool fCollectingErrors = false;
    VString fErrorText;
    std::vector<VProcInfoCell*> fBuckets[kBuckets];   // retained; new cells first
    V8ZDatabase* fDatabase;
};

// The manager of an open database: made and filled when the database opens,
// dropped when it closes.
void Soap_InitProcInfoManager(V8ZDatabase* inDatabase);
void Soap_ReleaseProcInfoManager(V8ZDatabase* inDatabase);
VProcInfoManager* Soap_GetProcInfoManager(V8ZDatabase* inDatabase);
// The manager of the database whose web server runs (the host).
VProcInfoManager* Soap_GetHostProcInfoManager();

}   // namespace ovak
