// Formula objects: the language object of class "Formula" that holds a
// tokenized formula (with the values of the local variables it captured when
// it was made) and runs it with parameters and a This object. The object the
// code sees is a VJSONObject whose implementation is a VFormulaObject; its
// "call" and "apply" members and direct calls through a property run it.
// Thread rule: immutable after construction; each call runs in the caller's
// process and language context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;
class calcblock;
struct calcrec;

namespace ovak {
class V8ZDatabase;
class VLegacyLanguage;
}   // namespace ovak

class VFormulaObject : public ovak::IJSONObject, public ovak::IJSONBinaryObject {
public:
    // Takes over inFormula (disposed at destruction) and the captured cells
    // (first captured value numbered inFirstIndex when the formula runs).
    VFormulaObject(ovak::V8ZDatabase* inDatabase, calcrec** inFormula, std::vector<champvar_template<256>>&& inCaptured,
                   int inFirstIndex, ovak::VLegacyLanguage* inLanguage);
    ~VFormulaObject() override;

    // Creation: a new language object over a new formula object (the caller
    // owns one reference), or null with the error raised.
    // From a text: local variables are refused (-10737).
    static ovak::VJSONObject* CreateFromFormulaString(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText,
                                                      calcblock* inBlock);
    // From a formula of interpreted code (the caller keeps inFormula): the
    // local variables it reads are written in as constants or captured.
    static ovak::VJSONObject* CreateFromInterpretedFormula(ovak::V8ZDatabase* inDatabase, calcrec** inFormula,
                                                           calcblock* inBlock);

    // The formula object behind a language object, or null.
    static VFormulaObject* From(const ovak::VJSONObject* inObject);

    // Runs the formula: ioCells holds inCount cells, cell 0 receives the
    // result and cells 1 to inCount - 1 are $1 onward. inThis (undefined:
    // none) is what This designates meanwhile. Returns the error code.
    [[nodiscard]] int32_t Execute(VDBLanguageContext* inContext, champvar_template<256>* ioCells, int inCount,
                                  const ovak::VJSONValue& inThis) const;

    // The member functions "call" and "apply" (the object is the formula's
    // language object).
    static void do_call(ovak::VJSONObject* inObject, ovak::runtime8zLink* inLink);
    static void do_apply(ovak::VJSONObject* inObject, ovak::runtime8zLink* inLink);

    int CapturedCount() const { return int(fCaptured.size()); }
    int FirstCapturedIndex() const { return fFirstIndex; }
    bool IsAssignment() const { return fAssignment; }
    const ovak::VString& GetMethodName() const { return fMethodName; }
    void GetSource(ovak::VString& outText) const;
    // "<<Formula: " followed by the source text and " >>".
    void GetDescription(ovak::VString& outText) const;

    // IJSONObject.
    int IJSON_GetProperty(const ovak::VJSONObject* inObject, const ovak::VString& inName,
                          ovak::VJSONValue& outValue) const override;
    int IJSON_SetProperty(ovak::VJSONObject* inObject, const ovak::VString& inName,
                          const ovak::VJSONValue& inValue) override;
    int IJSON_RemoveProperty(ovak::VJSONObject* inObject, const ovak::VString& inName) override;
    int IJSON_Stringify(const ovak::VJSONObject* inObject, ovak::VJSONWriter& inWriter, ovak::VString& outText,
                        ovak::VError& outError) const override;
    int IJSON_Clone(const ovak::VJSONObject* inObject, ovak::VJSONCloner& inCloner, ovak::VJSONValue& outClone,
                    ovak::VError& outError) const override;
    bool IJSON_GetClassName(ovak::VString& outName) const override;
    int IJSON_GetDescription(const ovak::VJSONObject* inObject, ovak::VString& outText) const override;
    bool IJSON_IsSharable() const override { return fCaptured.empty(); }
    int IJSON_CallAsFunction(ovak::VJSONObject* inFunction, ovak::IJSONFunctionContext& ioContext) override;

    // "Formula", "Function" and "Object".
    static bool IsOfClass(const ovak::VString& inClassName);

    // The binary form, signature '8fma' (the JSON binary writer carries it;
    // the factory is registered when this file is loaded): a 64-bit byte
    // count (native order) followed by that many bytes of stream data: the
    // database identifier, the formula, the captured values as a parameter
    // list, and the first captured index. IJSON_WriteToBuffer appends it to
    // ioBuffer and answers 2 with outError set when a part cannot be
    // written, else 0.
    static constexpr uint32_t sSignature = (uint32_t('8') << 24) | (uint32_t('f') << 16) | (uint32_t('m') << 8) | 'a';
    uint32_t IJSON_GetBinarySignature() const override { return sSignature; }
    int IJSON_WriteToBuffer(std::string& ioBuffer, ovak::VError& outError) const override;
    // Reads the stream data of a binary form (the bytes after the count): a
    // new language object (the caller owns one reference), or null with
    // outError set. An empty database identifier stands for a formula made
    // without database; another identifier that no open database has gives
    // the toolbox's error 3. inLanguage (null: the current definition) gives
    // the formula's source text.
    static ovak::VJSONObject* CreateIJSONObject(uint32_t inSignature, const void* inData, size_t inSize,
                                                ovak::VError& outError, ovak::VLegacyLanguage* inLanguage = nullptr);
    // How the binary form finds a database from its identifier. The
    // default looks in the open host database: the empty identifier gives
    // the host (or no database when none is open), another identifier the
    // host's component of that name. Null restores the default.
    using DatabaseFinder = ovak::V8ZDatabase* (*)(const ovak::VString& inID);
    static void SetDatabaseFinder(DatabaseFinder inFinder);

private:
    int32_t _Run(VDBLanguageContext* inContext, champvar_template<256>* ioCells, int inCount) const;

    ovak::V8ZDatabase* fDatabase;                    // not retained
    calcrec** fFormula;                              // owned
    std::vector<champvar_template<256>> fCaptured;   // owned cells
    int fFirstIndex;
    bool fAssignment = false;
    ovak::VString fMethodName;
    ovak::VLegacyLanguage* fLanguage;     // for the source text; not owned
    ovak::VJSONObject* fCall = nullptr;   // counted function objects
    ovak::VJSONObject* fApply = nullptr;
};

namespace ovak {

// The This stack of the running code, per language context of the calling
// task: Push retains the value (undefined allowed), Pop releases the top
// (nothing on an empty stack), Get gives the top or undefined.
void PushThisObject(VDBLanguageContext* inContext, const VJSONValue& inThis);
void PopThisObject(VDBLanguageContext* inContext);
VJSONValue GetThisObject(VDBLanguageContext* inContext);

}   // namespace ovak
