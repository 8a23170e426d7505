// Console entries and the shared progress indicator: their values, their
// value parts in the stream and the signals the indicator fires as its
// progress moves.
#include "design/monitor/VValueController_Console.h"

#include "platform/core/VStream.h"

namespace ovak {

VValueController_ConsoleProxy::VValueController_ConsoleProxy(EValueControllerType inType) : fType(inType) { _Init(); }

void VValueController_ConsoleProxy::_Init()
{
    fTime.reset();
    fText.reset();
    fNumber = -1;
    if (fType >= 83 && fType <= 85)
        SetMinimumIntervalUpdate(-1);
}

int32_t VValueController_ConsoleProxy::GetValueType() const
{
    switch (fType) {
        case 83:
            return kValueType_DateAndTime;
        case 84:
            return kValueType_Long;
        case 85:
            return kValueType_String;
        default:
            return kValueType_None;
    }
}

void VValueController_ConsoleProxy::GetTime(VTime& outTime) const
{
    if (fTime)
        outTime = *fTime;
    else
        outTime.Clear();
}

void VValueController_ConsoleProxy::GetFormattedString(VString& outText) const
{
    outText.Clear();
    if (fText)
        outText = *fText;
}

VError VValueController_ConsoleProxy::WriteValueToStream(VStream* ioStream) const
{
    switch (fType) {
        case 83:
            return ioStream->PutValue(fTime ? *fTime : VTime());
        case 84:
            return ioStream->PutLong(fNumber);
        case 85:
            return ioStream->PutValue(fText ? *fText : VString());
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_ConsoleProxy::ReadValueFromStream(VStream* ioStream)
{
    switch (fType) {
        case 83: {
            auto time = std::make_unique<VTime>();
            if (time->ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : VE_STREAM_BAD_DATA;
            fTime = std::move(time);
            return VE_OK;
        }
        case 84:
            fNumber = ioStream->GetLong();
            return ioStream->GetLastError();
        case 85: {
            auto text = std::make_unique<VString>();
            if (text->ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError();
            fText = std::move(text);
            return VE_OK;
        }
        default:
            return ioStream->GetLastError();
    }
}

// ---------------------------------------------------------------- progress

VValueController_ProgressIndicator::VValueController_ProgressIndicator() { _Init(); }

void VValueController_ProgressIndicator::SetReal(double inValue)
{
    if (fProgress == kNoOperation) {
        if (inValue >= -1)
            fWillStart.Trigger(fSourceID, fTitle);
    } else if (inValue == kNoOperation) {
        fDidStop.Trigger(fSourceID);
    } else {
        fProgressSignal.Trigger(fSourceID, fTitle, inValue);
    }
    fProgress = inValue;
    _ForceNextUpdate(false);
}

VError VValueController_ProgressIndicator::WriteValueToStream(VStream* ioStream) const
{
    ioStream->PutValue(fTitle);
    ioStream->PutReal(fProgress);
    return ioStream->PutLong(fSourceID);
}

VError VValueController_ProgressIndicator::ReadValueFromStream(VStream* ioStream)
{
    VString title;
    if (title.ReadFromStream(ioStream) != VE_OK)
        return ioStream->GetLastError();
    const double progress = ioStream->GetReal();
    const int32_t source = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    fSourceID = source;
    fTitle = title;
    _ForceNextUpdate(false);
    SetReal(progress);
    return VE_OK;
}

}   // namespace ovak
