// The parameters of picture buttons and picture pop-up menus (see
// VI_Tracker.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/VFormObject_Control.h"
#include "pictures/V8ZPictureProxy.h"
#include "values/NumberFormat8Z.h"

using namespace ovak;

VPictureButtonInfoBlock::VPictureButtonInfoBlock() = default;
VPictureButtonInfoBlock::~VPictureButtonInfoBlock() = default;

namespace {

// Item inIndex (from 0) as a whole number, or inDefault when it is
// missing, empty or no number.
int32_t NumberItem(const std::vector<VString>& inItems, size_t inIndex, int32_t inDefault)
{
    if (inIndex >= inItems.size() || inItems[inIndex].IsEmpty())
        return inDefault;
    const double number = EvalReal(inItems[inIndex]);
    return std::isfinite(number) ? int32_t(std::clamp(number, -1e9, 1e9)) : inDefault;
}

}   // namespace

void VPictureButtonInfoBlock::ReadParam(const VString& inText, bool inMenu)
{
    std::vector<VString> items;
    inText.GetSubStrings(';', items, true);
    fColumns = std::max(1, NumberItem(items, 0, 1));
    fRows = std::max(1, NumberItem(items, 1, 1));
    fDelay = 0;
    if (inMenu) {
        fHorizontalMargin = std::max(0, NumberItem(items, 3, 0));
        fVerticalMargin = std::max(0, NumberItem(items, 4, 0));
        fFlags = NumberItem(items, 5, 0);
    } else {
        fFlags = NumberItem(items, 3, 0);
        fDelay = std::max(0, NumberItem(items, 4, 0));
    }
    fReference = items.size() > 2 ? items[2] : VString();
    fReference.TrimeSpaces();
}

int32_t VPictureButtonInfoBlock::CycleCount() const
{
    const int64_t n = int64_t(fRows) * fColumns;
    int64_t count = n - ((fFlags & 0x80) != 0 ? 1 : 0) + (n == 1 ? 1 : 0);
    if (count > 2 && (fFlags & 0x10) != 0)
        --count;
    return int32_t(std::clamp<int64_t>(count, 1, INT32_MAX));
}

int32_t VPictureButtonInfoBlock::AnimationFrameCount() const
{
    int64_t count = int64_t(fRows) * fColumns;
    if ((fFlags & 0x10) != 0)
        --count;
    if ((fFlags & 0x80) != 0)
        --count;
    return int32_t(std::clamp<int64_t>(count, 1, INT32_MAX));
}

void VPictureButtonInfoBlock::Init(V8ZDatabase* inDatabase, VDBLanguageContext* inContext, const VString& inText,
                                   bool inMenu, bool inSynchronizeNow)
{
    ReadParam(inText, inMenu);
    // A bare name is the name of a variable holding the picture; an
    // interprocess one is written with "<>".
    if (!fReference.IsEmpty() && !V8ZPictureProxy::IsProxyURL(fReference)) {
        VString name;
        uint8_t scope = 1;
        RemoveLozengeFromVariableName(fReference, name, scope);
        fReference = VString(scope == 2 ? "var:<>" : "var:").AppendString(name);
    }
    if (!fReference.IsEmpty()) {
        fProxy.reset(V8ZPictureProxy::CreateFromPictureURL(inDatabase, inContext, fReference));
        fNeedsSynchronizing = fProxy != nullptr;
        if (fProxy && inSynchronizeNow)
            (void)Synchronize(true);
    } else {
        fProxy.reset();
        fNeedsSynchronizing = false;
    }
    fInitialized = true;
}

void VPictureButtonInfoBlock::SetPictureProxy(V8ZPictureProxy* inProxy)
{
    const bool wasSynchronized = fProxy != nullptr && !fNeedsSynchronizing;
    fProxy.reset(inProxy);
    fNeedsSynchronizing = fProxy != nullptr;
    if (wasSynchronized)
        (void)Synchronize(true);
}

bool VPictureButtonInfoBlock::Synchronize(bool inForce)
{
    if (!fProxy)
        return false;
    const bool stale = !fProxy->CheckTimeStamp();
    if (!stale && !inForce && !fNeedsSynchronizing)
        return false;
    const bool reread = fProxy->Synchronize();
    const bool changed = reread || fNeedsSynchronizing || inForce;
    fNeedsSynchronizing = false;
    return changed;
}

bool VPictureButtonInfoBlock::IsEmptyPicture() const
{
    return !fProxy || fProxy->GetWidth() <= 0 || fProxy->GetHeight() <= 0;
}

void VPictureButtonInfoBlock::GetPictureBounds(VRect& outRect) const
{
    outRect = fProxy ? VRect{0, 0, double(fProxy->GetWidth()), double(fProxy->GetHeight())} : VRect{};
}

void VPictureButtonInfoBlock::_FromInfoBlock(const VPictureButtonInfoBlock& inOther)
{
    fColumns = inOther.fColumns;
    fRows = inOther.fRows;
    fFlags = inOther.fFlags;
    fDelay = inOther.fDelay;
    fHorizontalMargin = inOther.fHorizontalMargin;
    fVerticalMargin = inOther.fVerticalMargin;
    fInitialized = inOther.fInitialized;
    fNeedsSynchronizing = inOther.fNeedsSynchronizing;
    fReference = inOther.fReference;
    fProxy.reset(inOther.fProxy ? new V8ZPictureProxy(*inOther.fProxy) : nullptr);
}

void VPictureButtonInfoBlock::_Raz()
{
    fColumns = fRows = 1;
    fFlags = fDelay = fHorizontalMargin = fVerticalMargin = 0;
    fInitialized = fNeedsSynchronizing = false;
    fReference.Clear();
    fProxy.reset();
}
