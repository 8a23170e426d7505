// The static picture object (see the header).
#include "forms/objects/framed/VFromObject_StaticPicture.h"

#include "forms/records/VFormRecords.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/gui/VTickClock.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VFormContext.h"

using namespace ovak;

// Draws a form's static picture, animated where the picture allows, from either the form record's
// own picture reference or one that a format text put in its place. Drawing, synchronising and
// page opening get the current reference from GetPictureProxy and hand its data to the animator
// through AttachAndStart. fReload asks for that attachment to be made again, and fOpened tells
// DoPaint whether the page opening has been run. Printing bypasses the animator.
VFromObject_StaticPicture::VFromObject_StaticPicture(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                     const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{}

VFromObject_StaticPicture::~VFromObject_StaticPicture() = default;

int16_t VFromObject_StaticPicture::GetDisplayMode() const
{
    const pict* record = IsPictureRecord() ? ObjRecord<pict>(GetRecord()) : nullptr;
    return record != nullptr ? record->displayMode : 0;
}

// Mode 0 and unlisted values share the default: 0 or 7 both give scaled to fit. A record that is
// not a picture reads as mode 0, so it lands there too.
int32_t VFromObject_StaticPicture::DisplayKindOfMode(int16_t inMode)
{
    switch (inMode) {
        case 1:
            return kPictureTruncatedCentered;
        case 2:
            return kPictureTiled;
        case 3:
            return kPictureTruncatedTopLeft;
        default:
            return kPictureScaledToFit;
    }
}

void VFromObject_StaticPicture::SetFormat(const VString& inText)
{
    // Text that is not a proxy URL is ignored, and the current picture stays.
    if (!V8ZPictureProxy::IsProxyURL(inText))
        return;
    VFormContext* context = GetFormContext();
    // The reference's language context is not used by the kinds it makes.
    V8ZPictureProxy* proxy =
        V8ZPictureProxy::CreateFromPictureURL(context != nullptr ? context->GetDatabase() : nullptr, nullptr, inText);
    fProxy = AdoptRef(proxy);
    // The animator still holds the earlier picture here. DoSynchronize attaches the new one, and a
    // paint that comes first draws the data directly.
    fReload = true;
    RequestInval();
}

void VFromObject_StaticPicture::GetFormat(VString& outFormat) const
{
    outFormat.Clear();
    if (V8ZPictureProxy* proxy = GetPictureProxy())
        outFormat = proxy->GetURL();
}

V8ZPictureProxy* VFromObject_StaticPicture::GetPictureProxy() const
{
    if (fProxy)
        return fProxy.Get();
    // The record's own reference until a format replaces it (the record
    // outlives the object).
    const pict* record = IsPictureRecord() ? ObjRecord<pict>(GetRecord()) : nullptr;
    return record != nullptr ? record->picture : nullptr;
}

void VFromObject_StaticPicture::DoFormLoaded(bool inReloading)
{
    (void)inReloading;
    // Dropping the format's reference makes GetPictureProxy fall back to the record's, so a
    // reloaded form starts with its designed picture.
    fProxy = nullptr;
    fReload = true;
}

void VFromObject_StaticPicture::AttachAndStart()
{
    V8ZPictureProxy* proxy = GetPictureProxy();
    // A tiled picture is attached too, though not started: DoPaint compares the attached data with
    // the current data to choose its drawing path.
    fAnimator.AttachPicture(proxy != nullptr ? proxy->GetPictureData() : nullptr);
    // A tiled picture never plays.
    if (GetDisplayMode() != 2)
        (void)fAnimator.Start(VTickClock::GetTicks());
}

void VFromObject_StaticPicture::DoPageOpened(int32_t inPage)
{
    (void)inPage;
    if (V8ZPictureProxy* proxy = GetPictureProxy()) {
        (void)proxy->Synchronize();
        AttachAndStart();
        fReload = false;
    }
    fOpened = true;
}

void VFromObject_StaticPicture::DoPageClosed(int32_t inPage)
{
    (void)inPage;
    fAnimator.Stop();
}

void VFromObject_StaticPicture::DoIdle(uint32_t inNowTicks)
{
    if (fAnimator.Idle(inNowTicks))
        Inval(false, true);
}

bool VFromObject_StaticPicture::DoSynchronize(bool inPending)
{
    bool done = false;
    V8ZPictureProxy* proxy = GetPictureProxy();
    // The order of the tests matters. A hidden object is not synchronised and keeps fReload set
    // until it is shown. Synchronize stands before fReload so that it runs even when a reload is
    // already due.
    if (proxy != nullptr && !IsHidden() && (proxy->Synchronize() || fReload)) {
        AttachAndStart();
        fReload = false;
        done = true;
    }
    // A pending request redraws even if the picture did not change: with done false and inPending
    // true, the object is invalidated and true is returned.
    if (!done && !inPending)
        return false;
    Inval(false, true);
    return true;
}

void VFromObject_StaticPicture::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    V8ZPictureProxy* proxy = GetPictureProxy();
    if (proxy == nullptr) {
        const pict* record = IsPictureRecord() ? ObjRecord<pict>(GetRecord()) : nullptr;
        if (record != nullptr && record->missing)
            DrawMissingPicture(ioContext);
        return;
    }
    // An object painted before its page opening was run, such as a fresh duplicate, opens itself
    // here so that the animator has its picture.
    if (!fOpened && !inPrinting)
        DoPageOpened(GetPage());
    if (inPrinting)
        (void)proxy->Synchronize();
    VPictureData* data = proxy->GetPictureData();
    if (data == nullptr || proxy->GetPicture().IsPictEmpty())
        return;
    VPictureDrawSettings settings(&proxy->GetPicture());
    const int16_t mode = GetDisplayMode();
    settings.fDisplayMode = DisplayKindOfMode(mode);
    settings.fForPrinting = inPrinting ? 1 : 0;
    // Scaled SVG may draw beyond its rectangle; everything else is clipped.
    const bool svg = data->GetKind().EqualToString(VString("image/svg+xml"), false);
    // Only mode 0 with SVG data gives 0. SVG in mode 1, or another picture kind in mode 0, gives
    // 1.
    settings.fClipToRect = mode == 0 && svg ? 0 : 1;
    const VRect rect = GetViewRect(-1);
    // A picture not attached yet (the record's reference changed) draws still.
    if (inPrinting || fAnimator.GetPicture() != data) {
        data->Draw(ioContext, rect, &settings);
        return;
    }
    fAnimator.DrawCurrentFrame(ioContext, rect, &settings);
}

void VFromObject_StaticPicture::DrawMissingPicture(VGraphicContext& ioContext)
{
    // White, framed in black, with the message in red, clipped to the
    // object.
    const VRect rect = GetViewRect(-1);
    ioContext.SaveClipping();
    ioContext.ClipRect(rect);
    ioContext.SetFillColor(VColor(255, 255, 255));
    // The fill comes before the frame, which it would otherwise paint over.
    ioContext.FillRect(rect);
    ioContext.SetLineColor(VColor(0, 0, 0));
    ioContext.FrameRect(rect);
    VString message;
    Localize8ZString(679, 1, message);
    ioContext.SetTextColor(VColor(255, 0, 0));
    ioContext.DrawTextBox(message, rect, AL_CENTER, true, AL_CENTER);
    (void)ioContext.RestoreClipping();   // saved just above: always there
}

VFormObject_runtime* VFromObject_StaticPicture::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    (void)ioParams;
    auto* copy = new VFromObject_StaticPicture(GetFormContext(), inRecord, GetPage(), GetDefinition());
    copy->CopyStateFrom(*this);
    // The copy gets a proxy object of its own, so the two objects do not share one. Without a
    // format's reference, it reads the record passed in.
    if (fProxy)
        copy->fProxy = AdoptRef(new V8ZPictureProxy(*fProxy));
    // The animator is not set up here: these two flags make the copy's first synchronisation or
    // screen paint attach the picture.
    copy->fReload = true;
    copy->fOpened = false;
    return copy;
}
