// The runtime form object base over a form context fake: invalidation
// requests drawn only at synchronisation, list bands and filters, hidden
// and design-rectangle changes, values through data sources with change
// stamps and the per-row cache, method references and cycles.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_runtime.h"
#include "values/Conversions.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class FakeList : public IListContext {
public:
    int16_t GetBottomHeader() const override { return 50; }
    int16_t GetBottomBody() const override { return 100; }
    int16_t GetBottomBreak() const override { return 150; }
    int16_t GetBottomFooter() const override { return 200; }
    int32_t GetCurrentRow() const override { return fRow; }
    void SetCurrentRow(int32_t inRow) override { fRow = inRow; }
    int32_t fRow = -1;
};

class FakeEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    bool CallCycle(int32_t inEvent, VFormObject*, bool, int32_t* outResult) override
    {
        fEvents.push_back(inEvent);
        fLosingFlagDuringCall.push_back(IsInLosingFocusCycle());
        *outResult = 7;
        return true;
    }
    std::vector<int32_t> fEvents;
    std::vector<bool> fLosingFlagDuringCall;
};

// A form with a window, showing page 1, that records what its objects
// invalidate.
class FakeForm : public VFormContext {
public:
    saisierec* GetZ() const override { return const_cast<FakeEntry*>(&fEntry); }
    bool IsPrinting() const override { return fPrinting; }
    int32_t GetCurrentPage() const override { return fPage; }
    IListContext* GetListContext() const override { return fIsList ? const_cast<FakeList*>(&fList) : nullptr; }
    bool IsValueAccessDisabled() const override { return fValueAccessDisabled; }
    bool HasWindow() const override { return true; }
    void InvalWindowRect(const VRect& inRect) override { fInvals.push_back(inRect); }

    FakeEntry fEntry;
    FakeList fList;
    bool fIsList = false;
    bool fPrinting = false;
    bool fValueAccessDisabled = false;
    int32_t fPage = 1;
    std::vector<VRect> fInvals;
};

// Records the hooks the base calls.
class Probe : public VFormObject_runtime {
public:
    using VFormObject_runtime::VFormObject_runtime;
    std::vector<std::string> fCalls;

protected:
    void DoPageOpened(int32_t inPage) override { fCalls.push_back("opened " + std::to_string(inPage)); }
    void DoPageClosed(int32_t inPage) override { fCalls.push_back("closed " + std::to_string(inPage)); }
    void DoSetHidden(bool inHidden) override { fCalls.push_back(inHidden ? "hide" : "show"); }
    void DoSetDesignRect(const VRect& inRect, bool inInvalidate, int32_t inReason) override
    {
        fCalls.push_back("design");
        VFormObject_runtime::DoSetDesignRect(inRect, inInvalidate, inReason);
    }
};

// A value with a stamp the test moves, as a variable changed elsewhere.
class StampedValue : public VDataSource_value {
public:
    StampedValue(VDSCell* inCell) : VDataSource_value(inCell, true, kDSOpt_Convert) {}
    uint32_t GetStamp() override { return fStamp; }
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override
    {
        ++fStamp;
        return VDataSource_value::SetValue(ioValue, inFlags);
    }
    uint32_t fStamp = 1;
};

struct Records {
    ~Records()
    {
        for (obj** r : fAll)
            DisposeObjHandle(r);
    }
    obj** Make(uint8_t inType, int16_t inTop, int16_t inLeft, int16_t inBottom, int16_t inRight, const char* inName)
    {
        obj** r = inType == kObjType_Active ? newlien() : inType == kObjType_Text ? newtexte() : newrect();
        (*r)->type = inType;
        (*r)->bounds = Rect{inTop, inLeft, inBottom, inRight};
        (*r)->name = VString(inName);
        fAll.push_back(r);
        return r;
    }
    std::vector<obj**> fAll;
};

VDSCell LongCell(int32_t inValue)
{
    VDSCell cell{};
    cell.fKind = CV_Long;
    cv_Set<int32_t>(cell, kCVOffPayload, inValue);
    return cell;
}

}   // namespace

TEST(FormObjectBase, InvalidationsWaitForSynchronizeAndOnlyForTheShownPage)
{
    FakeForm form;
    Records records;
    Probe onPage1(&form, records.Make(kObjType_Rect, 10, 10, 30, 50, "r1"), 1);
    Probe onPage2(&form, records.Make(kObjType_Rect, 10, 10, 30, 50, "r2"), 2);
    Probe everyPage(&form, records.Make(kObjType_Text, 40, 10, 60, 50, "t"), 0);
    for (Probe* p : {&onPage1, &onPage2, &everyPage})
        p->PageOpened(1);

    onPage1.RequestInval();
    onPage2.RequestInval();
    everyPage.RequestInvalRect(VRect{1, 2, 3, 4});
    EXPECT_TRUE(form.fInvals.empty());   // nothing before the synchronisation
    for (Probe* p : {&onPage1, &onPage2, &everyPage})
        p->Synchronize();
    ASSERT_EQ(form.fInvals.size(), 2u);
    EXPECT_EQ(form.fInvals[0], (VRect{10, 10, 40, 20}));
    EXPECT_EQ(form.fInvals[1], (VRect{11, 42, 3, 4}));   // relative to the object
    // Consumed: a second pass draws nothing.
    onPage1.Synchronize();
    EXPECT_EQ(form.fInvals.size(), 2u);

    // A pending whole-object request absorbs later rectangles.
    form.fInvals.clear();
    onPage1.RequestInval();
    onPage1.RequestInvalRect(VRect{0, 0, 5, 5});
    onPage1.Synchronize();
    ASSERT_EQ(form.fInvals.size(), 1u);
    EXPECT_EQ(form.fInvals[0], (VRect{10, 10, 40, 20}));
    // Rectangle requests are unioned.
    form.fInvals.clear();
    onPage1.RequestInvalRect(VRect{0, 0, 5, 5});
    onPage1.RequestInvalRect(VRect{10, 2, 5, 5});
    onPage1.Synchronize();
    ASSERT_EQ(form.fInvals.size(), 1u);
    EXPECT_EQ(form.fInvals[0], (VRect{10, 10, 15, 7}));

    // The appearance grows the invalidated rectangle.
    form.fInvals.clear();
    onPage1.SetAppearance(7);   // out of range: ignored
    EXPECT_EQ(onPage1.GetAppearance(), 0);
    onPage1.SetAppearance(1);
    form.fInvals.clear();
    onPage1.RequestInval();
    onPage1.Synchronize();
    ASSERT_EQ(form.fInvals.size(), 1u);
    EXPECT_EQ(form.fInvals[0], (VRect{8, 8, 44, 24}));

    // Nothing while printing.
    form.fInvals.clear();
    form.fPrinting = true;
    onPage1.RequestInval();
    onPage1.Synchronize();
    EXPECT_TRUE(form.fInvals.empty());
}

TEST(FormObjectBase, HiddenAndDesignRectangleChanges)
{
    FakeForm form;
    Records records;
    Probe object(&form, records.Make(kObjType_Rect, 10, 10, 30, 50, "r"), 1);

    // A closed page: the record changes and a redraw is asked for, but the
    // object is not told.
    object.SetHidden(true);
    EXPECT_TRUE(object.IsHidden());
    EXPECT_TRUE(object.IsInvalRequested(true));
    EXPECT_TRUE(object.fCalls.empty());
    object.PageOpened(1);
    object.SetHidden(true);   // unchanged: nothing at all
    EXPECT_FALSE(object.IsInvalRequested(true));
    object.SetHidden(false);
    EXPECT_EQ(object.fCalls, (std::vector<std::string>{"opened 1", "show"}));
    EXPECT_FALSE(object.IsFocusable());   // a shape never takes the focus

    // Out of a list, a move goes through DoSetDesignRect; into a list's
    // rows, the object is closed and opened on its new band instead.
    object.fCalls.clear();
    (void)object.SetDesignRect(VRect{10, 20, 40, 10}, false, kDesignRectReason_User);
    EXPECT_EQ(object.fCalls, (std::vector<std::string>{"design"}));
    EXPECT_EQ(object.GetDesignRect(), (VRect{10, 20, 40, 10}));
    form.fIsList = true;   // the object now lies in the header (above 50)
    object.fCalls.clear();
    (void)object.SetDesignRect(VRect{10, 60, 40, 10}, false, kDesignRectReason_User);
    EXPECT_EQ(object.fCalls, (std::vector<std::string>{"closed 0", "opened 0"}));
    EXPECT_TRUE(object.IsInBody(false));
    // Design coordinates stay in the record's 16-bit range.
    (void)object.SetDesignRect(VRect{-1e6, 1e6, 10, 10}, false, kDesignRectReason_User);
    EXPECT_EQ((*object.GetRecord())->bounds.left, -32768);
    EXPECT_EQ((*object.GetRecord())->bounds.top, 32767);
}

TEST(FormObjectBase, ListBandsAndFilters)
{
    FakeForm form;
    form.fIsList = true;   // header to 50, body to 100, break to 150, footer to 200
    Records records;
    struct Case {
        const char* name;
        uint8_t type;
        int16_t top, bottom;
        bool header, body, bodyStrict, brk, footer;
    };
    const Case cases[] = {
        {"header", kObjType_Text, 10, 40, true, false, false, false, false},
        {"body", kObjType_Active, 60, 90, false, true, true, false, false},
        {"across", kObjType_Rect, 40, 60, false, false, true, false, false},
        {"break", kObjType_Text, 110, 140, false, false, false, true, false},
        {"footer", kObjType_Text, 160, 190, false, false, false, false, true},
        {"lineOnHeader", kObjType_Line, 50, 50, false, true, true, false, false},
        {"lineOnBody", kObjType_Line, 100, 100, false, true, true, true, false},
        {"lineElsewhere", kObjType_Line, 70, 70, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        VFormObject_runtime object(&form, records.Make(c.type, c.top, 0, c.bottom, 20, c.name), 1);
        EXPECT_EQ(object.IsInHeader(false), c.header) << c.name;
        EXPECT_EQ(object.IsInBody(false), c.body) << c.name;
        EXPECT_EQ(object.IsInBody(true), c.bodyStrict) << c.name;
        EXPECT_EQ(object.IsInBreak(false), c.brk) << c.name;
        EXPECT_EQ(object.IsInFooter(false, false), c.footer) << c.name;
        EXPECT_TRUE(object.IsFiltered(-1)) << c.name;
        EXPECT_TRUE(object.IsFiltered(0xF)) << c.name;   // every zone: no zone test
        EXPECT_EQ(object.IsFiltered(kFilter_Header), c.header) << c.name;
        EXPECT_EQ(object.IsFiltered(kFilter_Body | kFilter_InvertZones), !c.body) << c.name;
        EXPECT_EQ(object.IsFiltered(kFilter_Body | kFilter_StrictZones), c.bodyStrict) << c.name;
    }
    // Body objects are clipped to the rows' band; the footer below it.
    VFormObject_runtime body(&form, records.Make(kObjType_Text, 60, 0, 90, 20, "b"), 1);
    EXPECT_EQ(body.GetClipRect().y, 50);
    EXPECT_EQ(body.GetClipRect().GetBottom(), 100);
    VFormObject_runtime header(&form, records.Make(kObjType_Text, 10, 0, 40, 20, "h"), 1);
    EXPECT_EQ(header.GetClipRect().GetBottom(), 50);

    // Category bits and plug-in areas.
    VFormObject_runtime tagged(&form, records.Make(kObjType_Text, 10, 0, 40, 20, "tag"), 1);
    tagged.SetFilterBits(0x3);
    EXPECT_TRUE(tagged.IsFiltered(int32_t(kFilter_ObjectBits | (0x3u << 16))));
    EXPECT_FALSE(tagged.IsFiltered(int32_t(kFilter_ObjectBits | (0x4u << 16))));
    // Without a list, every zone test fails.
    form.fIsList = false;
    EXPECT_FALSE(body.IsInBody(false));
    EXPECT_FALSE(body.IsFiltered(kFilter_Body));
}

TEST(FormObjectBase, ValueStampsKeepTheObjectInStepWithItsOwnWrites)
{
    FakeForm form;
    Records records;
    VFormObject_runtime object(&form, records.Make(kObjType_Active, 0, 0, 20, 50, "v"), 1);
    VDSCell cell = LongCell(1);
    auto* source = new StampedValue(&cell);
    object.SetDataSource(source);
    source->Release();

    EXPECT_TRUE(object.IsDirty(true));   // a fresh binding is dirty once
    EXPECT_FALSE(object.IsDirty(true));
    // A write through the object keeps it clean.
    ASSERT_TRUE(object.SetLongValue(5));
    EXPECT_FALSE(object.IsDirty(false));
    int32_t read = 0;
    ASSERT_TRUE(object.GetLongValue(read));
    EXPECT_EQ(read, 5);
    // A change made elsewhere makes it dirty; a write over it leaves it so.
    ++source->fStamp;
    ASSERT_TRUE(object.SetLongValue(6));
    EXPECT_TRUE(object.IsDirty(true));
    EXPECT_FALSE(object.IsDirty(false));
    // A new data source is dirty again.
    object.SetDataSource(source);
    EXPECT_EQ(object.GetValueStamp(), -1);

    // While value access is disabled, list rows read their cached values.
    form.fIsList = true;
    form.fList.fRow = 3;
    ASSERT_TRUE(object.SetLongValue(30));
    form.fList.fRow = 4;
    ASSERT_TRUE(object.SetLongValue(40));
    cell = LongCell(99);
    form.fValueAccessDisabled = true;
    form.fList.fRow = 3;
    ASSERT_TRUE(object.GetLongValue(read));
    EXPECT_EQ(read, 30);
    form.fList.fRow = 4;
    ASSERT_TRUE(object.GetLongValue(read));
    EXPECT_EQ(read, 40);
    form.fList.fRow = 9;   // never cached
    EXPECT_FALSE(object.GetLongValue(read));
    form.fValueAccessDisabled = false;
    ASSERT_TRUE(object.GetLongValue(read));
    EXPECT_EQ(read, 99);
}

TEST(FormObjectBase, ValueCacheSlotsAndLimits)
{
    VCVCache cache;
    VDSCell value = LongCell(10);
    ASSERT_TRUE(cache.SetValue(0, &value, nullptr));   // slot 2
    EXPECT_EQ(cache.GetValueSlotCount(), 20u);
    value = LongCell(50);
    ASSERT_TRUE(cache.SetValue(5, &value, nullptr));   // slot 7
    EXPECT_EQ(cache.GetValueSlotCount(), 20u);
    value = LongCell(-1);
    ASSERT_TRUE(cache.SetValue(-1, &value, nullptr));   // slot 0
    VDSCell out{};
    out.fKind = CV_Undefined;
    ASSERT_TRUE(cache.GetValue(5, &out, nullptr));
    EXPECT_EQ(cv2long(&out), 50);
    EXPECT_FALSE(cache.GetValue(1, &out, nullptr));   // nothing cached there
    EXPECT_EQ(out.fKind, CV_Undefined);

    // A text replaces a number in its slot and reads back.
    VDSCell text{};
    text.fKind = CV_Undefined;
    ASSERT_EQ(VStringToCV(VString("long enough text"), &text), kCV_OK);
    ASSERT_TRUE(cache.SetValue(0, &text, nullptr));
    DisposeCV(&text);
    VDSCell back{};
    back.fKind = CV_Undefined;
    ASSERT_TRUE(cache.GetValue(0, &back, nullptr));
    VString shown;
    ASSERT_TRUE(CVToString(back, shown));
    EXPECT_EQ(shown.ToStdString(), "long enough text");
    DisposeCV(&back);

    // Dimmed states: false is stored only inside the dimmed array.
    const bool on = true, off = false;
    ASSERT_TRUE(cache.SetValue(2, nullptr, &off));
    EXPECT_EQ(cache.GetDimmedSlotCount(), 0u);
    ASSERT_TRUE(cache.SetValue(2, nullptr, &on));
    bool dimmed = false;
    EXPECT_TRUE(cache.GetValue(2, nullptr, &dimmed));
    EXPECT_TRUE(dimmed);

    // Rows far from the base are not cached, without overflow.
    for (int32_t row : {INT32_MAX, INT32_MAX - 1, int32_t(VCVCache::kMaxSlots)})
        EXPECT_FALSE(cache.SetValue(row, &value, nullptr)) << row;
    EXPECT_FALSE(cache.GetValue(INT32_MAX, &out, nullptr));
    // A row below the base clears the cache and becomes the base.
    ASSERT_TRUE(cache.SetValue(-5, &value, nullptr));
    EXPECT_EQ(cache.GetBaseRow(), -5);
    EXPECT_FALSE(cache.GetValue(0, &out, nullptr));
    ASSERT_TRUE(cache.SetValue(INT32_MIN, &value, nullptr));
    EXPECT_EQ(cache.GetBaseRow(), INT32_MIN);
    EXPECT_FALSE(cache.SetValue(INT32_MAX, &value, nullptr));
}

TEST(FormObjectBase, ScriptReferencesAcceptEventsByTheirFlags)
{
    VBitField<64> clickOnly;
    clickOnly.Set(4);
    const VScriptRef clicks(VString("m"), clickOnly);
    const VScriptRef noFlags(VString("m"), VBitField<64>());
    const VScriptRef noMethod(VString(), clickOnly);
    struct Case {
        const VScriptRef* ref;
        int32_t event;
        bool ok;
        int32_t effective;
    };
    const Case cases[] = {
        {&clicks, 4, true, 4},     {&clicks, 13, true, 4},   {&clicks, 2, false, 2},
        {&noFlags, 0, true, 0},    {&noFlags, 61, true, 61}, {&noFlags, 13, false, 13},
        {&noFlags, 60, false, 60}, {&noMethod, 4, false, 4}, {&noMethod, 0, false, 0},
    };
    for (const Case& c : cases) {
        int32_t effective = -99;
        EXPECT_EQ(c.ref->IsScriptOk(c.event, &effective), c.ok) << c.event;
        EXPECT_EQ(effective, c.effective) << c.event;
    }
    VScriptRef none{VString(), VBitField<64>()};
    EXPECT_FALSE(none.SetScriptFlags(clickOnly));
    EXPECT_FALSE(none.GetScriptFlags().IsSet(4));
}

TEST(FormObjectBase, CyclesGoThroughTheDataEntryAndMarkLosingFocus)
{
    FakeForm form;
    Records records;
    VFormObject_runtime object(&form, records.Make(kObjType_Active, 0, 0, 20, 50, "b"), 1);
    EXPECT_EQ(object.CallCycle(4), 7);
    EXPECT_EQ(object.CallCycle(14, 2), 7);
    EXPECT_EQ(form.fEntry.fEvents, (std::vector<int32_t>{4, 14}));
    EXPECT_EQ(form.fEntry.fLosingFlagDuringCall, (std::vector<bool>{false, true}));
    EXPECT_FALSE(form.fEntry.IsInLosingFocusCycle());   // cleared after the call
    // Without a method nothing runs directly.
    EXPECT_FALSE(object.ExecuteScript(4, nullptr));
}

TEST(FormObjectBase, ValuesAsEntryAndDisplayTexts)
{
    struct Case {
        VDSCell value;
        std::string format;
        const char* entry;
        const char* display;
        int32_t justification;
    };
    VDSCell yes{}, no{}, nullObject{};
    yes.fKind = no.fKind = CV_Bool;
    cv_Set<uint8_t>(yes, kCVOffPayload, 1);
    cv_Set<uint8_t>(no, kCVOffPayload, 0);
    nullObject.fKind = CV_Object;
    VDSCell real{};
    real.fKind = CV_Real;
    cv_Set<double>(real, kCVOffPayload, 2.5);
    VDSCell seconds{};
    seconds.fKind = CV_Real;
    cv_Set<double>(seconds, kCVOffPayload, 90);
    VDSCell time{};
    time.fKind = CV_Time;
    cv_Set<int32_t>(time, kCVOffPayload, 3725);
    VDSCell text{};
    (void)VStringToCV(VString("abc"), &text);
    // A coded time format as the characters after its length byte: 0, not
    // blank if null, the format code, the time kind.
    const std::string hhmmss("\0\0\x01\x0B", 4), hhmm("\0\0\x02\x0B", 4);
    const Case cases[] = {
        {LongCell(42), "", "42", "42", 9},
        {seconds, hhmmss, "90", "00:01:30", 0},   // a real shown as a time
        {time, "", "01:02:05", "01:02:05", 0},
        {text, "", "abc", "abc", 0},
        {real, "", "2.5", "2.5", 9},
        {yes, "On;Off", "", "On", 0},
        {no, "On;Off", "", "Off", 0},
        {nullObject, "", "undefined", "undefined", 0},
    };
    for (const Case& c : cases) {
        VString entry, display;
        int32_t justification = -1;
        if (c.value.fKind != CV_Bool) {
            EXPECT_TRUE(VFormObject_runtime::ConvertValueForInput(c.value, entry));
            EXPECT_EQ(entry.ToStdString(), c.entry);
        }
        EXPECT_TRUE(VFormObject_runtime::ConvertValueForDisplay(
            c.value, VString(c.format.data(), VSize(c.format.size())), display, &justification));
        EXPECT_EQ(display.ToStdString(), c.display);
        EXPECT_EQ(justification, c.justification);
    }
    // Formats that hold a zero character: the format's own length counts.
    VString display;
    ASSERT_TRUE(VFormObject_runtime::ConvertValueForDisplay(seconds, VString(hhmm.data(), VSize(hhmm.size()), VTC_UTF_8),
                                                            display, nullptr));
    EXPECT_EQ(display.ToStdString(), "00:01");
    ASSERT_TRUE(VFormObject_runtime::ConvertValueForDisplay(time, VString(hhmm.data(), VSize(hhmm.size()), VTC_UTF_8),
                                                            display, nullptr));
    EXPECT_EQ(display.ToStdString(), "01:02");
    DisposeCV(&text);
}
