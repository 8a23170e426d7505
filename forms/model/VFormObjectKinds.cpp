// The register of form object kinds: filled from the list of kinds on
// first use, then read by type word and by control kind.
#include "forms/model/VFormObjectKinds.h"

#include <array>
#include <utility>

namespace ovak {
namespace VFormObjectKinds {

namespace {

std::vector<VFormObjectKind>& Storage()
{
    static std::vector<VFormObjectKind> sKinds;
    return sKinds;
}

// The type words as strings, made once with the register: every object of
// a form read looks its type up here.
// The control kinds, each with the index of the kind that claims it first
// (-1: none), so a running form finds an object's kind in one step; the
// record types likewise.
struct Filled {
    std::vector<VString> fTypes;   // parallel to the kinds; empty for kinds without a type word
    std::array<int16_t, 256> fByControlKind;
    std::array<int16_t, 256> fByRecordType;
};

const Filled& Fill()
{
    static const Filled sFilled = [] {
        forms_RegisterObjectKinds();
        Filled filled;
        filled.fByControlKind.fill(-1);
        filled.fByRecordType.fill(-1);
        const std::vector<VFormObjectKind>& kinds = Storage();
        for (size_t i = 0; i < kinds.size(); ++i) {
            filled.fTypes.emplace_back(kinds[i].fType != nullptr ? kinds[i].fType : "");
            for (uint8_t controlKind : kinds[i].fControlKinds)
                if (filled.fByControlKind[controlKind] < 0)
                    filled.fByControlKind[controlKind] = int16_t(i);
            for (uint8_t recordType : kinds[i].fRecordTypes)
                if (filled.fByRecordType[recordType] < 0)
                    filled.fByRecordType[recordType] = int16_t(i);
        }
        return filled;
    }();
    return sFilled;
}

}   // namespace

void Register(const char* inName, const char* inType, VFormRecordBuilder inBuildRecord,
              std::initializer_list<uint8_t> inControlKinds, VFormKindMaker inMakeObject)
{
    VFormObjectKind kind;
    kind.fName = inName;
    kind.fType = inType;
    kind.fBuildRecord = inBuildRecord;
    kind.fControlKinds.assign(inControlKinds.begin(), inControlKinds.end());
    kind.fMakeObject = inMakeObject;
    Storage().push_back(std::move(kind));
}

void RegisterByRecordType(const char* inName, const char* inType, VFormRecordBuilder inBuildRecord,
                          std::initializer_list<uint8_t> inRecordTypes, VFormKindMaker inMakeObject)
{
    Register(inName, inType, inBuildRecord, {}, inMakeObject);
    Storage().back().fRecordTypes.assign(inRecordTypes.begin(), inRecordTypes.end());
}

const std::vector<VFormObjectKind>& All()
{
    (void)Fill();
    return Storage();
}

const VFormObjectKind* FindType(const VString& inType)
{
    const Filled& filled = Fill();
    const std::vector<VFormObjectKind>& kinds = Storage();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].fType != nullptr && inType.EqualToStringRaw(filled.fTypes[i]))
            return &kinds[i];
    return nullptr;
}

const VFormObjectKind* FindControlKind(uint8_t inControlKind)
{
    const int16_t index = Fill().fByControlKind[inControlKind];
    return index >= 0 ? &Storage()[size_t(index)] : nullptr;
}

const VFormObjectKind* FindRecordType(uint8_t inRecordType)
{
    const int16_t index = Fill().fByRecordType[inRecordType];
    return index >= 0 ? &Storage()[size_t(index)] : nullptr;
}

}   // namespace VFormObjectKinds
}   // namespace ovak
