// The editor events of a plug-in area: the link record, the initialisation
// record and the calls of the plug-in interface, with the offscreen bitmap
// an extended plug-in draws into.
#include "formeditor/shared/detail/VPluginAreaLink.h"

#include <algorithm>
#include <cstring>

#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VError.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VTickClock.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "forms/records/VControlKinds.h"

namespace ovak {

namespace {

// The initialisation record, offsets in bytes.
constexpr size_t kRecVersion = 0, kRecFontNumber = 2, kRecJustification = 4, kRecFontSize = 6, kRecFontFace = 7,
                 kRecLineColor = 8, kRecFillColor = 12, kRecProperties = 16, kRecPropertiesSize = 24, kRecPage = 30,
                 kRecTable = 32, kRecHandler = 34, kRecDraggable = 42, kRecDroppable = 43, kRecLook = 44,
                 kRecWindow = 46, kRecNative = 54, kRecWindow2 = 62, kRecSpare = 70, kRecInterprocess = 78;

// Copies bytes rather than assigning through a cast pointer, because the record is packed: the
// handler pointer, for one, lies at offset 34. The type of the value decides how many bytes are
// written, so it must match the width of the field.
template <class T>
void Put(unsigned char* ioRecord, size_t inOffset, const T& inValue)
{
    std::memcpy(ioRecord + inOffset, &inValue, sizeof inValue);
}

template <class T>
T Take(const unsigned char* inRecord, size_t inOffset)
{
    T value{};
    std::memcpy(&value, inRecord + inOffset, sizeof value);
    return value;
}

// Fields not named here start at zero, so an answer found later in message or modifiers was not
// left there by chance.
EightZEventRecord MakeEvent(int16_t inWhat, uint64_t inMessage, bool inWithTicks)
{
    EightZEventRecord event{};
    event.what = inWhat;
    event.message = inMessage;
    event.when = inWithTicks ? VTickClock::GetTicks() : 0;
    return event;
}

uint64_t PointerMessage(const void* inPointer) { return uint64_t(reinterpret_cast<uintptr_t>(inPointer)); }

}   // namespace

VPluginAreaLink::VPluginAreaLink(Introduction inIntroduction)
    : fIntroduction(inIntroduction), fLink(std::make_unique<lienobj>())
{}

// A copy takes over the introduction mode only. It starts with an empty link, and the area data
// stays with the original, which alone releases it.
VPluginAreaLink::VPluginAreaLink(const VPluginAreaLink& inOther)
    : fIntroduction(inOther.fIntroduction), fLink(std::make_unique<lienobj>())
{}

VPluginAreaLink::~VPluginAreaLink() { Kill(); }

bool VPluginAreaLink::IsLive() const { return fLink->controlKind == kControlKind_PluginArea; }

// False for an empty or unknown name and for a plug-in that takes no editor events; inExtended
// asks for advanced properties on top of that.
bool VPluginAreaLink::PluginTakesEditorEvents(const VString& inKind, bool inExtended)
{
    if (inKind.IsEmpty())
        return false;
    const int32_t command = FindPluginCommandByName(inKind);
    const V8ZPlugin* plugin = command > 0 ? GetPluginCommandPlugin(command) : nullptr;
    if (plugin == nullptr || !plugin->TakesEditorAreaEvents())
        return false;
    return !inExtended || plugin->OffersAdvancedProperties();
}

// Must run before Send, which reads the area kind, the bounds and the data source from this link.
// The fillLink callback comes after the plain fields, so what it sets wins.
void VPluginAreaLink::FillLien(const VPluginAreaFacts& inFacts)
{
    // A fresh record: the copies the previous one held go with it.
    fLink = std::make_unique<lienobj>();
    fLink->bounds = inFacts.bounds;
    fLink->dataSource = inFacts.variable;
    fLink->name = inFacts.objectName;
    fLink->controlKind = 11;
    jsonform::SetFormatText(fLink.get(), inFacts.areaKind);
    if (inFacts.fillLink)
        inFacts.fillLink(*fLink);
    fAreaData = 0;
}

// The plug-in is found by the area kind FillLien stored as the link's format text; fAreaData goes
// along with each event.
bool VPluginAreaLink::Send(void* ioEvent, const VString& inObjectName)
{
    const Rect& b = fLink->bounds;
    const int16_t rect[4] = {b.top, b.left, b.bottom, b.right};
    return CallUserFromStruct(jsonform::FormatText(fLink.get()), rect, fLink->dataSource, fAreaData, ioEvent,
                              inObjectName);
}

// The record borrows the custom data: it holds the caller's pointer, so inFacts must outlive the
// event that carries the record.
void VPluginAreaLink::FillInitRecord(unsigned char* outRecord, const VPluginAreaFacts& inFacts, void* inNative)
{
    std::memset(outRecord, 0, kInitRecordSize);
    Put(outRecord, kRecVersion, kInitRecordVersion);
    Put(outRecord, kRecFontNumber, inFacts.fontNumber);
    Put(outRecord, kRecJustification, inFacts.justification);
    outRecord[kRecFontSize] = inFacts.fontSize;
    outRecord[kRecFontFace] = inFacts.fontFace;
    Put(outRecord, kRecLineColor, inFacts.lineColor);
    Put(outRecord, kRecFillColor, inFacts.fillColor);
    // Without custom data both fields keep the zeros of the memset, so the pointer and the size
    // agree.
    if (inFacts.customData != nullptr && inFacts.customSize > 0) {
        Put(outRecord, kRecProperties, static_cast<const void*>(inFacts.customData));
        Put(outRecord, kRecPropertiesSize, inFacts.customSize);
    }
    Put(outRecord, kRecPage, inFacts.page);
    Put(outRecord, kRecTable, inFacts.table);
    Put(outRecord, kRecHandler, inFacts.drawingHandler);
    outRecord[kRecDraggable] = inFacts.draggable ? 1 : 0;
    outRecord[kRecDroppable] = inFacts.droppable ? 1 : 0;
    Put(outRecord, kRecLook, inFacts.look);
    // The editor runs headless or under a display the plug-in does not
    // draw into: it gets no window, and draws into the context at 54.
    Put(outRecord, kRecWindow, static_cast<void*>(nullptr));
    Put(outRecord, kRecWindow2, static_cast<void*>(nullptr));
    Put(outRecord, kRecSpare, static_cast<void*>(nullptr));
    Put(outRecord, kRecNative, inNative);
    outRecord[kRecInterprocess] = inFacts.interprocess ? 1 : 0;
}

// With kOnceLive a live link is kept, area data included, and the new facts are not copied into
// it. In the other case each call builds a new link and sends the init event again.
void VPluginAreaLink::Make(const VPluginAreaFacts& inFacts)
{
    if (fIntroduction == Introduction::kOnceLive && IsLive())
        return;
    FillLien(inFacts);
    if (!PluginTakesEditorEvents(inFacts.areaKind, false))
        return;
    alignas(8) unsigned char record[kInitRecordSize];
    FillInitRecord(record, inFacts, nullptr);
    // The event holds just the address of the record on the stack, which is enough because the
    // record lives until Send returns.
    EightZEventRecord event = MakeEvent(areaEditorInit, PointerMessage(record), true);
    (void)Send(&event, inFacts.objectName);
}

void VPluginAreaLink::Kill()
{
    // The release goes out while the link still names the plug-in, hence before the record is
    // replaced. The area data is zeroed afterwards, so a second Kill, such as the destructor's,
    // sends nothing.
    if (IsLive() && fAreaData != 0) {
        EightZEventRecord event = MakeEvent(areaEditorRelease, 0, true);
        (void)Send(&event, fLink->name);
    }
    // A fresh record: its entry attributes and copies go with the old one.
    fAreaData = 0;
    fLink = std::make_unique<lienobj>();
}

// Area data present after Make selects the private question; without it the plug-in is asked only
// if it offers advanced properties. The answer is yes when the plug-in writes the event's own code
// into message, which starts at 0.
bool VPluginAreaLink::CanExtendedProp(const VPluginAreaFacts& inFacts)
{
    Make(inFacts);
    if (fAreaData != 0) {
        EightZEventRecord event = MakeEvent(areaEditorHasPropertiesPriv, 0, false);
        return Send(&event, inFacts.objectName) && event.message == areaEditorHasPropertiesPriv;
    }
    if (!PluginTakesEditorEvents(inFacts.areaKind, true))
        return false;
    EightZEventRecord event = MakeEvent(areaEditorHasProperties, 0, false);
    return Send(&event, inFacts.objectName) && event.message == areaEditorHasProperties;
}

// True means the plug-in's answer was accepted, and outBytes may then still be empty: an answer of
// size 0 is valid. On false outBytes is empty too.
bool VPluginAreaLink::EditProps(const VPluginAreaFacts& inFacts, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    Make(inFacts);
    if (!PluginTakesEditorEvents(inFacts.areaKind, false))
        return false;
    const bool extended = fAreaData != 0;
    alignas(8) unsigned char record[kInitRecordSize];
    FillInitRecord(record, inFacts, nullptr);
    // The two protocols confirm differently: the extended one repeats its edit code in modifiers,
    // the classic one gives areaAnswerNoInit. Without that confirmation the record is not read and
    // no done event follows.
    EightZEventRecord event = MakeEvent(extended ? areaEditorEditPriv : areaEditorEdit, PointerMessage(record), false);
    if (!Send(&event, inFacts.objectName) ||
        event.modifiers != (extended ? int(areaEditorEditPriv) : int(areaAnswerNoInit)))
        return false;
    // The plug-in's answer: its data and length. A length beyond the cap,
    // or a length without data, is refused and changes nothing; the data is
    // handed back all the same for the plug-in to release.
    const auto* data = Take<const uint8_t*>(record, kRecProperties);
    const int32_t size = Take<int32_t>(record, kRecPropertiesSize);
    // A size of zero or less counts as no data, so a null pointer is fine with it.
    const bool taken = size <= kMaxCustomBytes && (size <= 0 || data != nullptr);
    if (taken && size > 0) {
        // The plug-in may answer with the object's own data, grown: what
        // lies beyond it is zero.
        const uint8_t* own = inFacts.customData;
        // With 100 bytes of own data and an answer of 120 at the same address, 100 are readable
        // and the last 20 stay zero; an answer starting 40 bytes in has 60 readable. Data from
        // elsewhere is taken at its stated size.
        const bool inOwn = own != nullptr && data >= own && data < own + std::max(inFacts.customSize, 0);
        const size_t readable = inOwn ? size_t(own + inFacts.customSize - data) : size_t(size);
        outBytes.assign(size_t(size), 0);
        std::memcpy(outBytes.data(), data, std::min(readable, size_t(size)));
    }
    // Sent after the copy above, since the plug-in may free its data on this event.
    EightZEventRecord done =
        MakeEvent(extended ? areaEditorEditDonePriv : areaEditorEditDone, PointerMessage(data), false);
    (void)Send(&done, inFacts.objectName);
    if (!taken)
        outBytes.clear();
    return taken;
}

// The plug-in draws into an offscreen bitmap, whose PNG is then drawn into ioContext. If any step
// fails, the placeholder picture is drawn instead and the result is false.
bool VPluginAreaLink::Draw(VGraphicContext& ioContext, const Rect& inRect, const VPluginAreaFacts& inFacts)
{
    VRect box;
    MacRectToVRect(inRect, box);
    Make(inFacts);
    bool drew = false;
    const int32_t width = inRect.right - inRect.left, height = inRect.bottom - inRect.top;
    // Only a plug-in that takes editor events draws in the editor.
    if (PluginTakesEditorEvents(inFacts.areaKind, false) && width > 0 && height > 0) {
        VImageGraphicContext bitmap(width, height);
        void* native = bitmap.BeginNativeContext();
        if (native != nullptr) {
            alignas(8) unsigned char record[kInitRecordSize];
            FillInitRecord(record, inFacts, native);
            const bool extended = fAreaData != 0;
            EightZEventRecord event =
                MakeEvent(extended ? areaEditorDraw : areaEditorDrawClassic, PointerMessage(record), true);
            // The classic draw event also carries the table and the interprocess flag in its own
            // fields, besides the record.
            if (!extended) {
                event.modifiers = uint16_t(inFacts.table);
                event.whereV = inFacts.interprocess ? 1 : 0;
            }
            // Make may have kept an older link, so the variable is set again before the call.
            fLink->dataSource = inFacts.variable;
            // The plug-in draws at the bitmap's origin.
            fLink->bounds = Rect{0, 0, int16_t(height), int16_t(width)};
            const bool sent = Send(&event, inFacts.objectName);
            // Ended whether or not the event was sent, and before the PNG is read from the bitmap.
            bitmap.EndNativeContext(native);
            // The origin-based bounds hold for this one call; later events need the area's place
            // in the form.
            fLink->bounds = inFacts.bounds;
            std::vector<uint8_t> png;
            VRefPtr<VPictureData> picture;
            if (sent && event.message == areaAnswerDrew && bitmap.GetPNGBytes(png) &&
                VPictureData::Create(png.data(), png.size(), VString("png"), picture) == VE_OK &&
                picture.Get() != nullptr) {
                picture->Draw(ioContext, box, nullptr);
                drew = true;
            }
        }
    }
    if (!drew) {
        // The caption is the variable, or else the object's name in quotes.
        VString caption = inFacts.variable;
        if (caption.IsEmpty()) {
            caption = VString("\"");
            caption.AppendString(inFacts.objectName);
            caption.AppendString(VString("\""));
        }
        widgetdrawing::DrawObjectWithPicture(ioContext, box, VString(kPlaceholderPicture), caption);
    }
    return drew;
}

}   // namespace ovak
