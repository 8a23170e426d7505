// Time values of the toolbox: VTime (kind 8), an instant counted in
// milliseconds since 0001-01-01T00:00:00.000Z on the proleptic Gregorian
// calendar, read in UTC or in the process's local time zone (TZ), with its
// ISO-8601 text; and VDuration (kind 9), a signed count of milliseconds.
// Both keep 8 bytes in their memory form (a native 64-bit integer).
#pragma once

#include "platform/core/VValue.h"
#include "platform/core/VValues.h"

namespace ovak {

class VTime;
class VDuration;

// Kind 8. The stamp 0 is the null date (no date, as the empty date of the
// language); the first millisecond of year 1 therefore reads as the null
// date too. A default VTime is the null date.
class VTime final : public VValueSingle {
public:
    static const detail::VValueInfo_fixed<VTime, VK_TIME, 8> sInfo;

    VTime() { VValueSingle::SetNull(true); }
    explicit VTime(int64_t inStamp) { FromStamp(inStamp); }
    ~VTime() override = default;

    // The current time of the system clock.
    static void Now(VTime& outNow);
    static VTime Now();

    // The toolbox time stamp: milliseconds since 0001-01-01T00:00:00.000Z.
    int64_t GetStamp() const { return fStamp; }
    void FromStamp(int64_t inStamp)
    {
        fStamp = inStamp;
        VValueSingle::SetNull(inStamp == 0);
    }
    bool IsNullDate() const { return fStamp == 0; }
    void SetNullDate() { FromStamp(0); }

    // Builds the time from calendar fields. Out-of-range fields carry over
    // (month 13 is January of the next year, day 0 the last day of the
    // previous month, second 60 the next minute). Year, month and day all 0
    // give the null date.
    void FromUTCTime(int32_t inYear, int32_t inMonth, int32_t inDay, int32_t inHour = 0, int32_t inMinute = 0,
                     int32_t inSecond = 0, int32_t inMillisecond = 0);
    void FromLocalTime(int32_t inYear, int32_t inMonth, int32_t inDay, int32_t inHour = 0, int32_t inMinute = 0,
                       int32_t inSecond = 0, int32_t inMillisecond = 0);
    // Today at local midnight plus inMilliseconds.
    void FromToday(int64_t inMilliseconds);
    // The calendar fields; a null date gives all zeros.
    void GetUTCTime(int32_t& outYear, int32_t& outMonth, int32_t& outDay, int32_t& outHour, int32_t& outMinute,
                    int32_t& outSecond, int32_t& outMillisecond) const;
    void GetLocalTime(int32_t& outYear, int32_t& outMonth, int32_t& outDay, int32_t& outHour, int32_t& outMinute,
                      int32_t& outSecond, int32_t& outMillisecond) const;

    // Single fields in UTC ...
    int32_t GetYear() const;
    int32_t GetMonth() const;    // 1-12
    int32_t GetDay() const;      // 1-31
    int32_t GetHour() const;     // 0-23
    int32_t GetMinute() const;
    int32_t GetSecond() const;
    int32_t GetMillisecond() const;
    int32_t GetWeekDay() const;  // 0 Sunday ... 6 Saturday
    // ... and in local time.
    int32_t GetLocalYear() const;
    int32_t GetLocalMonth() const;
    int32_t GetLocalDay() const;
    int32_t GetLocalHour() const;
    int32_t GetLocalMinute() const;
    int32_t GetLocalSecond() const;
    int32_t GetLocalMillisecond() const;

    // Moves the time; a null date stays null.
    void AddDays(int32_t inDays) { AddMilliseconds(int64_t(inDays) * 86400000); }
    void AddSeconds(int64_t inSeconds) { AddMilliseconds(inSeconds * 1000); }
    void AddMilliseconds(int64_t inMilliseconds);
    void AddDuration(const VDuration& inDuration);

    // The local time as "YYYY-MM-DD HH:MM:SS".
    void GetStringLocalTime(VString& outText) const;
    // ISO-8601 text in UTC with milliseconds: "2026-12-16T09:15:00.000Z"
    // ("0000-00-00T00:00:00.000Z" for the null date).
    void GetJSONString(VString& outText) const;
    // Reads "YYYY-MM-DD", optionally followed by "THH:MM", ":SS", a fraction
    // of a second and a zone ("Z", "+HH:MM", "-HH:MM", "+HHMM" or "+HH"). A
    // text without zone is a local time; a date alone is midnight UTC.
    // Returns false (and the null date) for any other text; the empty text
    // and the null date's text give the null date and true.
    [[nodiscard]] bool FromJSONString(const VString& inText);

    // VValueSingle
    const VValueInfo* GetValueInfo() const override { return &sInfo; }
    void SetNull(bool inNull) override
    {
        if (inNull)
            fStamp = 0;
        VValueSingle::SetNull(inNull || fStamp == 0);
    }
    void Clear() override { FromStamp(0); }
    int64_t GetLong8() const override { return fStamp; }
    double GetReal() const override { return double(fStamp); }
    void GetString(VString& outString) const override { GetJSONString(outString); }
    void GetTime(VTime& outTime) const override { outTime.FromStamp(fStamp); }
    void FromLong8(int64_t inValue) override { FromStamp(inValue); }
    void FromReal(double inValue) override { FromStamp(detail::vRoundRealTo<int64_t>(inValue)); }
    void FromString(const VString& inString) override { (void)FromJSONString(inString); }
    void FromTime(const VTime& inTime) override { FromStamp(inTime.fStamp); }
    void FromValueSameKind(const VValueSingle& inValue) override
    {
        FromStamp(static_cast<const VTime&>(inValue).fStamp);
    }
    VValueSingle* Clone() const override { return new VTime(*this); }
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool = false) const override
    {
        int64_t b = static_cast<const VTime&>(inValue).fStamp;
        return fStamp < b ? CR_SMALLER : (fStamp > b ? CR_BIGGER : CR_EQUAL);
    }
    uint32_t GetHashValue() const override { return uint32_t(uint64_t(fStamp) ^ (uint64_t(fStamp) >> 32)); }
    VSize GetSpace(VSize = 0) const override { return 8; }
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;

    bool operator==(const VTime& inOther) const { return fStamp == inOther.fStamp; }
    bool operator!=(const VTime& inOther) const { return fStamp != inOther.fStamp; }
    bool operator<(const VTime& inOther) const { return fStamp < inOther.fStamp; }

private:
    int64_t fStamp = 0;
};

// Kind 9: a signed number of milliseconds. Its text is that number in
// decimal.
class VDuration final : public VValueSingle {
public:
    static const detail::VValueInfo_fixed<VDuration, VK_DURATION, 8> sInfo;

    VDuration() = default;
    explicit VDuration(int64_t inMilliseconds) : fMilliseconds(inMilliseconds) {}

    void FromNbMilliseconds(int64_t inMilliseconds) { Set(inMilliseconds); }
    void FromNbSeconds(int64_t inSeconds) { Set(inSeconds * 1000); }
    int64_t ConvertToMilliseconds() const { return fMilliseconds; }
    // Whole seconds, truncated toward zero.
    int64_t ConvertToSeconds() const { return fMilliseconds / 1000; }
    // Splits into days, hours (0-23), minutes, seconds and milliseconds; a
    // negative duration gives negative fields.
    void GetDuration(int32_t& outDays, int32_t& outHours, int32_t& outMinutes, int32_t& outSeconds,
                     int32_t& outMilliseconds) const;

    // VValueSingle
    const VValueInfo* GetValueInfo() const override { return &sInfo; }
    void SetNull(bool inNull) override
    {
        if (inNull)
            fMilliseconds = 0;
        VValueSingle::SetNull(inNull);
    }
    void Clear() override { Set(0); }
    bool GetBoolean() const override { return fMilliseconds != 0; }
    int64_t GetLong8() const override { return fMilliseconds; }
    double GetReal() const override { return double(fMilliseconds); }
    void GetString(VString& outString) const override;
    void GetDuration(VDuration& outDuration) const override { outDuration.Set(fMilliseconds); }
    void FromLong8(int64_t inValue) override { Set(inValue); }
    void FromReal(double inValue) override { Set(detail::vRoundRealTo<int64_t>(inValue)); }
    void FromString(const VString& inString) override;
    void FromDuration(const VDuration& inDuration) override { Set(inDuration.fMilliseconds); }
    void FromValueSameKind(const VValueSingle& inValue) override
    {
        const auto& other = static_cast<const VDuration&>(inValue);
        fMilliseconds = other.fMilliseconds;
        VValueSingle::SetNull(other.IsNull());
    }
    VValueSingle* Clone() const override { return new VDuration(*this); }
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool = false) const override
    {
        int64_t b = static_cast<const VDuration&>(inValue).fMilliseconds;
        return fMilliseconds < b ? CR_SMALLER : (fMilliseconds > b ? CR_BIGGER : CR_EQUAL);
    }
    VSize GetSpace(VSize = 0) const override { return 8; }
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;

    bool operator==(const VDuration& inOther) const { return fMilliseconds == inOther.fMilliseconds; }
    bool operator!=(const VDuration& inOther) const { return fMilliseconds != inOther.fMilliseconds; }

private:
    void Set(int64_t inMilliseconds)
    {
        fMilliseconds = inMilliseconds;
        VValueSingle::SetNull(false);
    }
    int64_t fMilliseconds = 0;
};

inline void VTime::AddDuration(const VDuration& inDuration) { AddMilliseconds(inDuration.ConvertToMilliseconds()); }

}  // namespace ovak
