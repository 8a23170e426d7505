// The toolbox window of the design environment as the language opens it: a
// page of the toolbox (1 users, 2 groups, ... 9) shown as a built-in
// dialog, and the page that dialog asks to be shown next when it closes
// (a page switch from the language reopens the toolbox on that page). The
// toolbox installs its opener; without one no page can be shown.
// Thread rule: the process that shows the toolbox.
#pragma once

#include <cstdint>

class V8ZDialog;

namespace ovak {

constexpr int32_t kToolboxPage_Users = 1;
constexpr int32_t kToolboxPage_None = -1;

struct VToolboxWindowOpener {
    // Shows the page and gives its dialog (retained), or null when it
    // cannot be shown.
    V8ZDialog* (*fShowPage)(int32_t inPage) = nullptr;
    // The page asked for when the last dialog closed (-1: none).
    int32_t (*fPageToGo)() = nullptr;
};
void SetToolboxWindowOpener(const VToolboxWindowOpener& inOpener);
const VToolboxWindowOpener& GetToolboxWindowOpener();

// Shows the toolbox on a page and runs each page's dialog in the calling
// process until no other page is asked for. False when no page could be
// shown.
bool RunToolboxWindow(int32_t inFirstPage);

}   // namespace ovak
