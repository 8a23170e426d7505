// The static picture of a running form: a picture that belongs to the
// form, not to a field or variable. It holds its picture reference (from
// the record, or set at run time by a picture URL given as its format),
// draws it itself in one of four display modes (scaled, truncated and
// centred, tiled, truncated from the top left), and plays a picture of
// several frames while its page shows, except when tiled.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/graphics/VPictureData_Animator.h"
#include "platform/core/VRefPtr.h"

class V8ZPictureProxy;

class VFromObject_StaticPicture : public VFormObject_runtime, public IPaintedFormObject {
public:
    VFromObject_StaticPicture(VFormContext* inContext, obj** inRecord, int16_t inPage,
                              const ovak::VJSONObject* inDefinition = nullptr);
    ~VFromObject_StaticPicture() override;

    int32_t GetUserType() const override { return 2; }
    // A picture URL replaces the reference (shown from the next
    // synchronisation, a redraw requested at once); other texts change
    // nothing.
    void SetFormat(const ovak::VString& inText);
    // The reference's URL (empty without one).
    void GetFormat(ovak::VString& outFormat) const override;
    // The reference shown: the one a format set, else the record's.
    V8ZPictureProxy* GetPictureProxy() const;
    // The record's display mode (0 scaled, 1 truncated centred, 2 tiled, 3
    // truncated top left; others scaled) and its toolbox display kind.
    int16_t GetDisplayMode() const;
    static int32_t DisplayKindOfMode(int16_t inMode);
    const ovak::VPictureData_Animator& GetAnimator() const { return fAnimator; }

    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;
    // Each idle turn of the data entry (ticks): the animation moves on and
    // the object redraws when its frame changed.
    void DoIdle(uint32_t inNowTicks);

protected:
    void DoFormLoaded(bool inReloading) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    bool DoSynchronize(bool inPending) override;
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    // The record is a picture's: of the form (10) or of the library (21).
    bool IsPictureRecord() const { return GetType() == kObjType_Picture || GetType() == kObjType_LibraryPicture; }
    // The placeholder of a picture the form holds in a format no codec
    // here reads.
    void DrawMissingPicture(ovak::VGraphicContext& ioContext);
    // The reference's picture to the animator, started unless tiled.
    void AttachAndStart();

    ovak::VRefPtr<V8ZPictureProxy> fProxy;   // set by a format; null: the record's
    bool fReload = false;
    bool fOpened = false;
    ovak::VPictureData_Animator fAnimator;
};
