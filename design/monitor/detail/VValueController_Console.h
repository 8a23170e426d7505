// The console list of the data model (its third array: entries of a time,
// a source number and a text: on the serving side the messages its log
// takes, on a remote client what the stream brings) and the progress
// indicator that the whole model shares: it carries the title and progress
// of a long operation to a remote client and turns the values it receives
// into will-start, progress and did-stop signals.
// Thread rule: as every value controller and array; the signals deliver
// as each receiver asked when it connected.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VLog.h"
#include "platform/core/VTime.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

// Types 83 (the entry's time), 84 (its number) and 85 (its text).
class VValueController_ConsoleProxy : public VValueController {
public:
    explicit VValueController_ConsoleProxy(EValueControllerType inType);
    // The serving side's column of an entry: its time (83), source (84) or
    // text (85).
    VValueController_ConsoleProxy(EValueControllerType inType, const VTime& inTime, int32_t inSource,
                                  const VString& inText);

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

// The sources of console entries, as the window's filters name them.
enum : int32_t { kConsoleSource_WebServer = 1, kConsoleSource_SQLServer = 2, kConsoleSource_ApplicationServer = 3 };

class VObjectController_Console : public VObjectController {
public:
    VObjectController_Console() : VObjectController(VString("Console")) {}
    // A row of the serving side: its columns "Time", "Source_L" and
    // "Message" hold the entry.
    VObjectController_Console(const VTime& inTime, int32_t inSource, const VString& inText);
    EObjectControllerType GetControllerType() const override { return kObjectType_Console; }
    int32_t GetCountOfVVCsInOneRow() const override { return 3; }
};

// The serving side's console messages: what the application's log takes
// at the information level and above (messages only: no field of an entry,
// so no secret, reaches the console), the last kKeptEntries of them, each
// numbered in order of arrival.
// Thread rule: Write comes from any task, under the log's lock; the
// entries are read by the monitor's process; one mutex guards them.
class VServerConsoleFeed : public ILogOutput {
public:
    struct Entry {
        uint64_t fNumber;
        VTime fTime;
        int32_t fSource;
        VString fText;
    };
    static constexpr size_t kKeptEntries = 200;

    VServerConsoleFeed();
    // The program's feed, added to the application's log when that log
    // takes outputs and has not got it yet; null without such a log.
    static VServerConsoleFeed* Get();
    void Write(const VLogEntry& inEntry, const std::string& inLine) override;
    // The kept entries numbered after inNumber, the oldest first.
    std::vector<Entry> EntriesAfter(uint64_t inNumber) const;
    // The source of an entry of that signature: the web server's, the SQL
    // server's, else the application server's.
    static int32_t SourceOf(OsType inSignature);

private:
    mutable std::mutex fMutex;
    std::deque<Entry> fEntries;
    uint64_t fLastNumber = 0;
};

class VObjectsArrayController_Console : public VObjectsArrayController {
public:
    ~VObjectsArrayController_Console() override;
    EObjectControllerType GetControllerType() const override { return kObjectType_Console; }
    // On the serving side (a feed set), the feed's new entries become rows
    // and the oldest rows beyond the feed's count go; a remote client's
    // rows come from the stream only.
    bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion) override;
    // Retains the feed; null for none.
    void SetFeed(VServerConsoleFeed* inFeed);

private:
    VServerConsoleFeed* fFeed = nullptr;
    uint64_t fTaken = 0;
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
