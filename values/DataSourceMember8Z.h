// The data source of one member of an object (or collection) given by
// another data source: what a formula ending in ".name" is bound to, so that
// form objects and watch items read and write that member. The collection
// members "length" and "__LockerID" are understood as pseudo-members.
// Errors raised meanwhile by the parent are dropped, never reported.
// Thread rule: used by the process that owns the parent's value.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/datasources/VDataSource.h"

class VDataSource_ds : public VDataSource {
public:
    // Retains the parent.
    VDataSource_ds(VDataSource* inParent, const ovak::VString& inMemberName, uint32_t inOptions);
    VDataSource_ds(const VDataSource_ds& inOther);
    ~VDataSource_ds() override;

    VDataSource* Clone() const override;
    // Undefined and -1 for a missing member or a null object; the parent's
    // error when it holds neither object nor collection.
    EDataSourceError GetValue(VDSCell& outValue) override;
    // A null object is replaced by a new one holding the member; an
    // undefined value writes nothing. With the keep-type bit (0x8) a 0 or 1
    // written over a boolean stays a boolean and a boolean written over a
    // number becomes 1 or 0.
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    uint8_t GetValueKind(int16_t& outLength) override;
    bool CanChangeKind() override { return true; }
    V8ZPointer* RetainSourcePointer() override { return fParent->RetainSourcePointer(); }
    VDBLanguageContext* GetLanguageContext() override { return fParent->GetLanguageContext(); }
    uint32_t GetStamp() override;
    void TouchStamp() override;
    // The parent's formula followed by the member.
    calcrec** CreateFormula() override;
    void Recompute(uint32_t inStackFrameID) override { fParent->Recompute(inStackFrameID); }
    VDataSource* RetainParentSource() override { return ovak::RetainRefCountable(fParent); }

    const ovak::VString& GetMemberName() const { return fName; }

private:
    VDataSource* fParent;   // retained
    ovak::VString fName;
    VDSCell fCache;         // owns the storage of the last value read, when it has any
};
