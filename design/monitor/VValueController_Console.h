// The console list of the data model (its third array: entries of a time,
// a number and a text, which only a stream fills) and the progress
// indicator that the whole model shares: it carries the title and progress
// of a long operation to a remote client and turns the values it receives
// into will-start, progress and did-stop signals.
// Thread rule: as every value controller and array; the signals deliver
// as each receiver asked when it connected.
#pragma once

#include <cstdint>
#include <memory>

#include "design/monitor/VObjectController.h"
#include "design/monitor/VValueController.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

// Types 83 (the entry's time), 84 (its number) and 85 (its text).
class VValueController_ConsoleProxy : public VValueController {
public:
    explicit VValueController_ConsoleProxy(EValueControllerType inType);

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    void GetTime(VTime& outTime) const override;
    int32_t GetLong() const override { return fType == 84 ? fNumber : -1; }
    void GetFormattedString(VString& outText) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t) override { return true; }

protected:
    void _Init() override;

private:
    EValueControllerType fType;
    std::unique_ptr<VTime> fTime;
    int32_t fNumber = -1;
    std::unique_ptr<VString> fText;
};

class VObjectController_Console : public VObjectController {
public:
    VObjectController_Console() : VObjectController(VString("Console")) {}
    EObjectControllerType GetControllerType() const override { return kObjectType_Console; }
    int32_t GetCountOfVVCsInOneRow() const override { return 3; }
};

class VObjectsArrayController_Console : public VObjectsArrayController {
public:
    EObjectControllerType GetControllerType() const override { return kObjectType_Console; }
    // Nothing on the serving side adds entries: no change.
    bool UpdateIfNeeded(uint32_t, std::vector<VValueController*>&, int64_t) override { return false; }
};

// Type 1: the title and progress of the long operation in course (progress
// -2 when none runs, -1 or more while one runs) and the action it belongs to.
class VValueController_ProgressIndicator : public VValueController {
public:
    using WillStartSignal = VSignalT_2<int32_t, VString>;
    using ProgressSignal = VSignalT_3<int32_t, VString, double>;
    using DidStopSignal = VSignalT_1<int32_t>;

    static constexpr double kNoOperation = -2;

    VValueController_ProgressIndicator();

    EValueControllerType GetControllerType() const override { return 1; }
    int32_t GetValueType() const override { return kValueType_String; }
    void GetFormattedString(VString& outText) const override { outText = fTitle; }
    double GetReal() const override { return fProgress; }
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t) override { return true; }
    virtual void SetSourceID(int32_t inID) { fSourceID = inID; }
    virtual int32_t GetSourceID() const { return fSourceID; }

    void SetTitle(const VString& inTitle) { fTitle = inTitle; }
    // Fires will start, progress or did stop as the value moves between no
    // operation and one, stores it and forces the next update.
    void SetReal(double inValue);

    WillStartSignal& GetSignal_WillStart() { return fWillStart; }
    ProgressSignal& GetSignal_Progress() { return fProgressSignal; }
    DidStopSignal& GetSignal_DidStop() { return fDidStop; }

protected:
    void _Init() override { SetMinimumIntervalUpdate(-1); }

private:
    VString fTitle;
    double fProgress = kNoOperation;
    int32_t fSourceID = 0;
    WillStartSignal fWillStart{VSignal::ESM_Posted};
    ProgressSignal fProgressSignal{VSignal::ESM_Posted};
    DidStopSignal fDidStop{VSignal::ESM_Posted};
};

}   // namespace ovak
