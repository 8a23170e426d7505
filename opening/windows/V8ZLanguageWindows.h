// Windows opened by the language: a plain window of a type and rectangle
// (`NewxWindow`, `NewWindowFromLanguage`, which pushes it on the calling
// process's window stack where its next form finds it), and the toolbar
// windows (the application toolbar and the one the language may open).
// Thread rule: the calling language process, on the main task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VWindowStack;

// A legacy rectangle (16-bit, global coordinates).
struct V8ZLegacyRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// Option word of the platform window factory.
enum : uint32_t {
    kNewWindowOpt_ConstrainToScreens = 0x0001,
    kNewWindowOpt_ShowAndSelect = 0x0002,
    kNewWindowOpt_CloseBox = 0x0004,
    kNewWindowOpt_FormWindow = 0x0008,
    kNewWindowOpt_Textured = 0x0010,
    kNewWindowOpt_Toolbar = 0x0020,
    kNewWindowOpt_SecondOption = 0x0100,
    kNewWindowOpt_NoFrame = 0x0200,
    kNewWindowOpt_Maximized = 0x2000,
};

// The language error of a second toolbar window.
constexpr int32_t k8ZErrorSecondToolbarWindow = -10613;

// The platform window factory (installed by the forms' drawing at start-up):
// content rectangle (global), title, kind, requested level, parent, option
// flags and owning process; the new registered window, or null.
using V8ZWindowFactory = VWindow (*)(const VRect& inContent, const VString& inTitle, int16_t inKind, int32_t inLevel,
                                     const VWindow& inParent, uint32_t inOptions, int32_t inProcess);
void SetWindowFactory(V8ZWindowFactory inFactory);
V8ZWindowFactory GetWindowFactory();

// Creates the window for the calling process through the factory; null
// without a factory or when it makes none. Then gives a visible window the
// keyboard focus.
VWindow NewxWindow(const V8ZLegacyRect& inRect, const VString& inTitle, int32_t inType, int32_t inLevel,
                   const VWindow& inParent, uint32_t inOptions);

// Opens a window and pushes it on the stack (when given) with its close
// method and geometry (an object the next form reads, or none).
VWindow NewWindowFromLanguage(VWindowStack* inStack, const V8ZLegacyRect& inRect, int32_t inType, int32_t inLevel,
                              bool inFloating, const VString& inTitle, const VString& inCloseMethod, bool inCloseBox,
                              bool inRememberGeometry, IRefCountable* inGeometry, const VWindow& inParent,
                              uint32_t inOptions);

// The application toolbar's own window (not a window of the language).
void SetApplicationToolbarWindow(const VWindow& inWindow);
VWindow FindUserDefinedToolbarWindow();
VWindow FindVisibleToolbarWindow();
double GetVisibleToolbarHeight();
VRect GetToolbarWindowPlacement(double inHeight);
void RefreshToolbarWindow(const VWindow& inWindow);
void RefreshUserToolbarWindow();

}  // namespace ovak
