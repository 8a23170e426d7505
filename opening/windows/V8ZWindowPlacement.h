// Window placement on the screens: the alignment rules of form windows,
// dialogs, progress windows and the Application mode relative to the main
// screen's working area (less the visible toolbar window), the placement
// record that dialog openers fill, and the constraint that brings a window
// back onto a screen. Global coordinates in points, y downwards.
// Thread rule: main task.
#pragma once

#include <optional>

#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class V8ZWindowPlacement {
public:
    V8ZWindowPlacement() = default;
    V8ZWindowPlacement(AlignStyle inHorizontal, AlignStyle inVertical, double inHorizontalOffset,
                       double inVerticalOffset);
    V8ZWindowPlacement(const V8ZWindowPlacement&) = default;
    V8ZWindowPlacement& operator=(const V8ZWindowPlacement&) = default;
    virtual ~V8ZWindowPlacement() = default;

    void SetAlignment(AlignStyle inHorizontal, AlignStyle inVertical, double inHorizontalOffset,
                      double inVerticalOffset);
    AlignStyle GetHorizontalAlignment() const { return fHorizontal; }
    AlignStyle GetVerticalAlignment() const { return fVertical; }
    double GetHorizontalOffset() const { return fHorizontalOffset; }
    double GetVerticalOffset() const { return fVerticalOffset; }
    // A pointer to a value sets it; none clears it.
    void SetDefaultWidth(const double* inValue) { Set(fDefaultWidth, inValue); }
    void SetDefaultHeight(const double* inValue) { Set(fDefaultHeight, inValue); }
    void SetMinWidth(const double* inValue) { Set(fMinWidth, inValue); }
    void SetMinHeight(const double* inValue) { Set(fMinHeight, inValue); }
    // True and the value when present; out untouched otherwise.
    bool GetDefaultWidth(double& outValue) const { return Get(fDefaultWidth, outValue); }
    bool GetDefaultHeight(double& outValue) const { return Get(fDefaultHeight, outValue); }
    bool GetMinWidth(double& outValue) const { return Get(fMinWidth, outValue); }
    bool GetMinHeight(double& outValue) const { return Get(fMinHeight, outValue); }
    void Clear() { *this = V8ZWindowPlacement(); }

private:
    static void Set(std::optional<double>& outField, const double* inValue)
    {
        outField = inValue != nullptr ? std::optional<double>(*inValue) : std::nullopt;
    }
    static bool Get(const std::optional<double>& inField, double& outValue)
    {
        if (!inField)
            return false;
        outValue = *inField;
        return true;
    }

    AlignStyle fHorizontal = AL_DEFAULT;
    AlignStyle fVertical = AL_DEFAULT;
    double fHorizontalOffset = 0;
    double fVerticalOffset = 0;
    std::optional<double> fDefaultWidth;
    std::optional<double> fDefaultHeight;
    std::optional<double> fMinWidth;
    std::optional<double> fMinHeight;
};

// The platform's working area of a screen; for the main screen, less the
// height of the visible toolbar window at the top. False without that screen.
bool GetScreenWorkingRect(int32_t inScreenIndex, VRect& outRect);
void SetWindowPlacement(const VWindow& inWindow, AlignStyle inHorizontal, AlignStyle inVertical,
                        double inHorizontalOffset, double inVerticalOffset);
void GetWindowGlobalCoordsForPlacement(VRect& outRect, const VWindow& inWindow, AlignStyle inHorizontal,
                                       AlignStyle inVertical, double inHorizontalOffset, double inVerticalOffset);
// Adjusts a frame rectangle in place; each out pointer may be null.
void ConstrainWindowCoordsToScreen(VRect& ioRect, double* outDx, double* outDy, double* outDWidth,
                                   double* outDHeight);
void ConstrainWindowCoordsToScreen(const VWindow& inWindow, bool inMove, bool inResize);
VRect GetClientGlobalCoords(const VWindow& inWindow);
VRect GetClientLocalCoords(const VWindow& inWindow);
void GetWindowGlobalCoords(const VWindow& inWindow, VRect& outRect);

}  // namespace ovak
