// The machine's facts and gauges: what each samples through VSystem, how
// the disk gauge finds the data and index files of the watched database,
// and their value parts in the monitor data stream.
#include "design/monitor/detail/VValueController_Machine.h"

#include <cstdlib>

#include "clientserver/V8ZNetFacade.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Database.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/gui/VSystem.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Flags travel as one byte, 1 or 0.
void PutFlag(VStream* ioStream, bool inFlag) { ioStream->PutByte(inFlag ? 1 : 0); }

// A unit looked up once for the life of the process.
const VString& ByteUnit()
{
    // C++ runs this initialiser once, even if two tasks make the first call together; later calls
    // return a reference to the same string. A change of language after that first call does not
    // reach the unit.
    static const VString sUnit = [] {
        VString unit;
        Localize8ZString("Byte_Unity_Abbreviation", unit);
        return unit;
    }();
    return sUnit;
}

}   // namespace

// ================================================================ facts

VValueController_MachineInfoProxy::VValueController_MachineInfoProxy(EValueControllerType inType) : fType(inType)
{
    _Init();
}

void VValueController_MachineInfoProxy::_Init()
{
    // Type 5 is sampled at an interval of 10000 and type 16 at 30000. The other types get -1, the
    // value that the maintenance and web controllers name as their "none" interval, so they are
    // not polled.
    SetMinimumIntervalUpdate(fType == 5 ? 10000 : (fType == 16 ? 30000 : -1));
}

int32_t VValueController_MachineInfoProxy::GetValueType() const
{
    // Types 2 to 5 answer through GetFormattedString; the flags and the number of types 13, 15 and
    // 16 go through GetLong. A new text type outside that range must be added here as well.
    return fType >= 2 && fType <= 5 ? kValueType_String : kValueType_Long;
}

void VValueController_MachineInfoProxy::GetFormattedString(VString& outText) const
{
    // Clearing first gives an empty text for the types that have none, instead of whatever the
    // caller's string held before. The address text of type 5 is rebuilt from the list at each
    // call, because the list is what is stored and streamed.
    outText.Clear();
    if (fType >= 2 && fType <= 4)
        outText = fText;
    else if (fType == 5)
        GetIPAddressStringFromList(fAddresses, outText);
}

int32_t VValueController_MachineInfoProxy::GetLong() const
{
    switch (fType) {
        case 13:
            return fAdministrator ? 1 : 0;
        case 15:
            return fService ? 1 : 0;
        case 16:
            return fVolumeShadowCopy;
        default:
            return 0;
    }
}

bool VValueController_MachineInfoProxy::_UpdateValue(uint32_t)
{
    // One object holds one fact, so only the member that belongs to fType is sampled. The types
    // that sample return true each time, without comparing the new reading with the old one.
    switch (fType) {
        case 2:
            VSystem::GetHostName(fText);
            return true;
        case 3:
            VSystem::GetOSVersionString(fText);
            return true;
        case 4:
            VSystem::GetProcessorTypeString(fText, true);
            return true;
        case 5:
            FillIPAddressList(fAddresses);
            return true;
        case 13:
            fAdministrator = VSystem::AllowedToGetSystemInfo();
            return true;
        case 15:
            fService = IsStartedAsService();
            return true;
        case 16:
            fVolumeShadowCopy = 0;
            return false;
        default:
            return false;
    }
}

VError VValueController_MachineInfoProxy::WriteValueToStream(VStream* ioStream) const
{
    // The type is not written, so the reader must already hold a controller of the same fType. The
    // fields and widths of each case must match the same case in ReadValueFromStream, or every
    // later value in the stream is read from the wrong position.
    switch (fType) {
        case 2:
        case 3:
        case 4:
            return ioStream->PutValue(fText);
        case 5:
            return monitor_PutAddressList(ioStream, fAddresses);
        case 13:
            PutFlag(ioStream, fAdministrator);
            // PutFlag returns nothing, so a failed write is picked up from the stream's last
            // error.
            return ioStream->GetLastError();
        case 15:
            PutFlag(ioStream, fService);
            return ioStream->GetLastError();
        case 16:
            return ioStream->PutLong(fVolumeShadowCopy);
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_MachineInfoProxy::ReadValueFromStream(VStream* ioStream)
{
    switch (fType) {
        case 2:
        case 3:
        case 4:
            return fText.ReadFromStream(ioStream);
        case 5:
            return monitor_GetAddressList(ioStream, fAddresses);
        case 13:
            // Only the byte 1 reads as true; any other byte gives false. The gauges further down
            // accept any value above zero instead.
            fAdministrator = ioStream->GetByte() == 1;
            return ioStream->GetLastError();
        case 15:
            fService = ioStream->GetByte() == 1;
            return ioStream->GetLastError();
        case 16:
            fVolumeShadowCopy = ioStream->GetLong();
            return ioStream->GetLastError();
        default:
            return ioStream->GetLastError();
    }
}

// ================================================================ disk

VValueController_HardDrive::VValueController_HardDrive() { _Init(); }

void VValueController_HardDrive::_Init() { SetMinimumIntervalUpdate(10000); }

void VValueController_HardDrive::GetRealList(std::vector<double>& outList) const
{
    // The list is rebuilt as database, other, free, which is also the order of the three sizes in
    // the stream.
    outList.clear();
    outList.push_back(double(fDatabaseSize));
    outList.push_back(double(fOtherUsedSpace));
    outList.push_back(double(fFreeSpace));
}

bool VValueController_HardDrive::_UpdateValue(uint32_t)
{
    // Existence is asked before Get, so that sampling does not reach for a monitor that is not
    // there. Without a monitor, a database or a data file, the last figures stay and no change is
    // reported.
    if (!V8ZMonitor::Exists(false))
        return false;
    V8ZMonitor* monitor = V8ZMonitor::Get();
    const V8ZDatabase_application* database = monitor->Get8ZDatabaseApplication();
    const VFile* data = database != nullptr ? database->GetDataFile() : nullptr;
    if (data == nullptr)
        return false;
    int64_t size = 0;
    // A failed size query may leave something in the variable, so the size goes back to 0 and only
    // the index is then counted.
    if (data->Exists() && data->GetSize(size) != VE_OK)
        size = 0;
    // The index beside the data file: its name without extension, ".8ZIndx".
    VFilePath folder;
    VString stem;
    // The stem carries no folder; the index path is built from it and the data file's own folder.
    // A data file named "Invoices" plus an extension leads to "Invoices.8ZIndx" in the same
    // folder.
    data->GetNameWithoutExtension(stem);
    if (data->GetPath().GetFolder(folder)) {
        stem += ".8ZIndx";
        VFile index(folder.ToSubFile(stem));
        int64_t indexSize = 0;
        // An index that is missing or cannot be measured adds nothing, so the size is then that of
        // the data file alone.
        if (index.Exists() && index.GetSize(indexSize) == VE_OK)
            size += indexSize;
    }
    int64_t free = 0, total = 0;
    if (data->GetVolumeFreeSpace(&free, &total, true, 0) == VE_OK) {
        fFreeSpace = free;
        // What is left of the volume after the database and the free space: with a total of 500, a
        // size of 120 and 200 free, the other space is 180. If the volume query fails, both
        // earlier figures stay.
        fOtherUsedSpace = total - size - free;
    }
    // Only the database size decides whether a change is reported. The free and other space were
    // already stored above, even when this returns false.
    if (size < 0 || size == fDatabaseSize)
        return false;
    // The first size known changes nothing else; later changes make the
    // backup's needed and available space look again.
    if (fDatabaseSize != 0)
        if (V8ZServerDataController* model = monitor->GetDataController())
            model->ForceValuesUpdate({94, 95});
    // Stored after the test above, which needs the previous size: going from 0 to 120 forces
    // nothing, while going from 120 to 130 makes types 94 and 95 read again.
    fDatabaseSize = size;
    return true;
}

VError VValueController_HardDrive::WriteValueToStream(VStream* ioStream) const
{
    // The record is one byte and then three 8-byte integers, whatever the state of the gauge.
    // ReadValueFromStream takes them back in this same order.
    ioStream->PutByte(fFlag);
    ioStream->PutLong8(fDatabaseSize);
    ioStream->PutLong8(fOtherUsedSpace);
    return ioStream->PutLong8(fFreeSpace);
}

VError VValueController_HardDrive::ReadValueFromStream(VStream* ioStream)
{
    fFlag = ioStream->GetByte();
    fDatabaseSize = ioStream->GetLong8();
    fOtherUsedSpace = ioStream->GetLong8();
    fFreeSpace = ioStream->GetLong8();
    return ioStream->GetLastError();
}

// ================================================================ memory

VValueController_Memory::VValueController_Memory(EValueControllerType inType) : fType(inType) { _Init(); }

int64_t VValueController_Memory::StartGraphMaximumFor(int64_t inVirtualUsed)
{
    const int64_t doubled = inVirtualUsed * 2;
    // The starting scale is twice the current use, but never less than 2147483647. A use of
    // 1500000000 gives 3000000000; a use of 500000000 doubles to 1000000000 and is raised to
    // 2147483647.
    return doubled > 2147483646 ? doubled : 2147483647;
}

void VValueController_Memory::_Init()
{
    SetMinimumIntervalUpdate(1000);
    // Only type 19 keeps its own graph maximum; type 18 uses the physical memory total as its
    // limit.
    if (fType == 19)
        fGraphMaximum = StartGraphMaximumFor(VSystem::VirtualMemoryUsedSize());
}

int64_t VValueController_Memory::_CountSampleForTotal() const
{
    // The counter and the cached total change inside a const method, because const getters call it
    // too. It counts calls, not updates: both _UpdateValue and GetHistoryMaximumLimit advance it
    // for type 18.
    ++fSamples;
    // The total is asked from the system on every 30th call, and on each call for as long as no
    // positive total is known. Calls 31 to 59 therefore reuse what call 30 found.
    if (fSamples % 30 == 0 || fTotal <= 0)
        fTotal = VSystem::GetPhysicalMemSize();
    return fTotal;
}

void VValueController_Memory::GetRealList(std::vector<double>& outList) const
{
    // For type 19 the caller's list is left as it was, not emptied.
    if (fType != 18)
        return;
    outList.clear();
    outList.push_back(double(fApplication));
    outList.push_back(double(fOther));
    outList.push_back(double(fFree));
}

double VValueController_Memory::GetHistoryMaximumLimit() const
{
    if (fType == 18)
        return double(_CountSampleForTotal());
    return double(fGraphMaximum);
}

void VValueController_Memory::GetHistoryUnity(VString& outUnit) const { outUnit = ByteUnit(); }

bool VValueController_Memory::_UpdateValue(uint32_t inTime)
{
    // The permission is asked at every sample, so granting or withdrawing it takes effect at the
    // next update without a new controller.
    fAllowed = VSystem::AllowedToGetSystemInfo();
    if (fType == 19) {
        if (!fAllowed) {
            // Without permission the scale drops to zero along with the value. Once permission is
            // back, the test below lifts the scale again from the first measured use.
            fGraphMaximum = 0;
            fVirtualUsed = 0;
            return false;
        }
        fVirtualUsed = VSystem::VirtualMemoryUsedSize();
        // The scale only grows here, with a margin of a fifth: a use of 3000000000 above the old
        // maximum moves it to 3600000000. A falling use leaves it alone, so the graph does not
        // rescale downwards.
        if (fGraphMaximum < fVirtualUsed)
            fGraphMaximum = int64_t(double(fVirtualUsed) * 1.2);
        if (IsHistoryActive())
            InsertNewValueInHistoryNow(inTime, double(fVirtualUsed), false, true);
        return true;
    }
    // These zeros remain when the permission is missing. The figures then drop to zero, which is
    // reported as one change and not repeated.
    int64_t free = 0, application = 0, other = 0;
    if (fAllowed) {
        free = VSystem::GetPhysicalFreeMemSize();
        application = VSystem::GetApplicationPhysicalMemSize();
        // The remainder of the physical memory: a total of 16000 with 6000 free and 1000 for the
        // application gives 9000. Since the total is cached, it can be older than the two figures
        // subtracted from it.
        other = _CountSampleForTotal() - free - application;
        if (IsHistoryActive())
            InsertNewValueInHistoryNow(inTime, double(application), false, true);
    }
    // The comparison has to come before the three assignments, which overwrite the figures it
    // compares with.
    const bool changed = application != fApplication || other != fOther || free != fFree;
    fApplication = application;
    fOther = other;
    fFree = free;
    return changed;
}

VError VValueController_Memory::WriteValueToStream(VStream* ioStream) const
{
    PutFlag(ioStream, fAllowed);
    // The layout depends on the type: after the flag, type 19 sends one 8-byte integer and type 18
    // sends four. The reader branches on its own fType in the same way.
    if (fType == 19)
        return ioStream->PutLong8(fVirtualUsed);
    ioStream->PutLong8(fApplication);
    ioStream->PutLong8(fOther);
    ioStream->PutLong8(fFree);
    return ioStream->PutLong8(fTotal);
}

VError VValueController_Memory::ReadValueFromStream(VStream* ioStream)
{
    fAllowed = ioStream->GetByte() > 0;
    if (fType == 19) {
        fVirtualUsed = ioStream->GetLong8();
        return ioStream->GetLastError();
    }
    fApplication = ioStream->GetLong8();
    fOther = ioStream->GetLong8();
    fFree = ioStream->GetLong8();
    fTotal = ioStream->GetLong8();
    return ioStream->GetLastError();
}

// ================================================================ processors

VValueController_Processors::VValueController_Processors() { _Init(); }

void VValueController_Processors::_Init() { SetMinimumIntervalUpdate(1000); }

void VValueController_Processors::GetRealList(std::vector<double>& outList) const
{
    outList.clear();
    outList.push_back(fApplication);
    outList.push_back(fOthers);
}

bool VValueController_Processors::_UpdateValue(uint32_t inTime)
{
    fAllowed = VSystem::AllowedToGetSystemInfo();
    if (!fAllowed) {
        fApplication = fOthers = 0;
        // Returns true on each refused sample, so the zeros are reported even when they were
        // already there.
        return true;
    }
    double total = 0;
    // When the total cannot be read, both shares keep their last values and the history gets no
    // point.
    if (!VSystem::GetProcessorsPercentageUse(total))
        return false;
    const double application = VSystem::GetApplicationProcessorsPercentageUse();
    fApplication = application;
    // The negated comparison turns away NaN as well as negative numbers, since a comparison with
    // NaN is false. TakeShares is then skipped, so the others' share and the history stay as they
    // were.
    if (!(application >= 0))
        return false;
    TakeShares(total, application, inTime);
    return true;
}

void VValueController_Processors::TakeShares(double inTotal, double inApplication, uint32_t inTime)
{
    fApplication = inApplication;
    double total = inTotal;
    // The two readings are taken one after the other and may disagree. A total of 0.50 with 0.20
    // for the application leaves 0.30 for the others; a total of 0.20 with 0.25 for the
    // application becomes 0.25 with 0 for the others, so that share is never negative.
    if (inApplication <= total) {
        fOthers = total - inApplication;
    } else {
        total = inApplication;
        fOthers = 0;
    }
    // The history receives the corrected total on a scale of 100, so 0.50 is entered as 50, while
    // the gauge and the stream keep the unscaled shares.
    if (IsHistoryActive())
        InsertNewValueInHistoryNow(inTime, total * 100, false, true);
}

VError VValueController_Processors::WriteValueToStream(VStream* ioStream) const
{
    PutFlag(ioStream, fAllowed);
    ioStream->PutReal(fApplication);
    return ioStream->PutReal(fOthers);
}

VError VValueController_Processors::ReadValueFromStream(VStream* ioStream)
{
    fAllowed = ioStream->GetByte() > 0;
    fApplication = ioStream->GetReal();
    fOthers = ioStream->GetReal();
    return ioStream->GetLastError();
}

// ================================================================ network

VValueController_Network::VValueController_Network() { _Init(); }

void VValueController_Network::_Init() { SetMinimumIntervalUpdate(1000); }

void VValueController_Network::GetRealList(std::vector<double>& outList) const
{
    outList.clear();
    outList.push_back(fIncoming);
    outList.push_back(fOutgoing);
}

void VValueController_Network::GetHistoryUnity(VString& outUnit) const
{
    // Looked up on the first call and then kept, as ByteUnit does, so the lookup is not repeated
    // each time the history asks for its unit.
    static const VString sUnit = [] {
        VString unit;
        Localize8ZString("MONI_OVER_BSec", unit);
        return unit;
    }();
    outUnit = sUnit;
}

bool VValueController_Network::_UpdateValue(uint32_t inTime)
{
    fAllowed = VSystem::AllowedToGetSystemInfo();
    if (!fAllowed) {
        fIncoming = fOutgoing = 0;
        return true;
    }
    std::vector<double> values;
    // Two entries are needed, incoming first and outgoing second. If the call fails or returns
    // fewer, the last rates stay, though true is still returned.
    if (VSystem::GetInOutNetworkStats(values) && values.size() >= 2) {
        fIncoming = values[0];
        fOutgoing = values[1];
        // Only the incoming rate has a history; the outgoing rate is seen through GetRealList.
        if (IsHistoryActive())
            InsertNewValueInHistoryNow(inTime, fIncoming, false, true);
    }
    return true;
}

VError VValueController_Network::WriteValueToStream(VStream* ioStream) const
{
    PutFlag(ioStream, fAllowed);
    ioStream->PutReal(fIncoming);
    return ioStream->PutReal(fOutgoing);
}

VError VValueController_Network::ReadValueFromStream(VStream* ioStream)
{
    fAllowed = ioStream->GetByte() > 0;
    fIncoming = ioStream->GetReal();
    fOutgoing = ioStream->GetReal();
    return ioStream->GetLastError();
}

}   // namespace ovak
