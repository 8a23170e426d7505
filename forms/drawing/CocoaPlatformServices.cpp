// Screens, sounds and notifications over the graphical layer.
#include "forms/drawing/detail/CocoaPlatformServices.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/VSound.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

// Answers screen, sound and notification requests by handing them to the platform layer. Sound and
// notification calls are plain forwards, while the visible frame is computed here: the rectangles
// of the screens are merged, shifted vertically and cut to the 16-bit fields of a Rect.
VRect Union(const VRect& inA, const VRect& inB)
{
    if (inA.IsEmpty())
        return inB;
    if (inB.IsEmpty())
        return inA;
    double left = std::min(inA.x, inB.x), top = std::min(inA.y, inB.y);
    return {left, top, std::max(inA.GetRight(), inB.GetRight()) - left,
            std::max(inA.GetBottom(), inB.GetBottom()) - top};
}

// Truncation goes towards zero, so 3.7 gives 3 and -3.7 gives -3.
int16_t Trunc16(double inValue) { return int16_t(std::trunc(inValue)); }

}   // namespace

namespace CocoaDrawingHelpers {

void GetScreenVisibleFrame(Rect* outRect)
{
    if (outRect == nullptr)
        return;
    VWindowServer& server = VWindowServer::Get();
    VRect frames, visible;
    for (int32_t i = 0; size_t(i) < server.GetScreenCount(); ++i) {
        VRect frame, area;
        // A screen counts when both queries succeed, so the two unions cover the same screens.
        if (server.GetScreenFrame(i, frame) && server.GetScreenWorkingArea(i, area)) {
            frames = Union(frames, frame);
            visible = Union(visible, area);
        }
    }
    // With no usable screen the caller gets a zero rectangle instead of stale fields.
    if (frames.IsEmpty()) {
        *outRect = Rect{0, 0, 0, 0};
        return;
    }
    // Measured from the top of all screens.
    outRect->top = Trunc16(visible.y - frames.y);
    outRect->left = Trunc16(visible.x);
    // With frames.y at -200 and a visible bottom of 900, this gives 1100.
    outRect->bottom = Trunc16(visible.GetBottom() - frames.y);
    outRect->right = Trunc16(visible.GetRight());
}

double GetMainScreenScaleFactor() { return 1.0; }

}   // namespace CocoaDrawingHelpers

namespace CocoaSoundHelpers {

bool PlaySoundFile(const VFilePath& inPath) { return VSound::PlaySoundFile(inPath); }
bool PlayNamedSound(const VString& inName) { return VSound::PlayNamedSound(inName); }
void Stop() { VSound::Stop(); }

}   // namespace CocoaSoundHelpers

size_t CocoaSoundManager::GetPlayingCount() { return VSound::GetPlaying().size(); }
void CocoaSoundManager::Stop() { VSound::Stop(); }

bool DeliverNSUserNotification(const VString& inTitle, const VString& inText)
{
    return DeliverUserNotification(inTitle, inText);
}
