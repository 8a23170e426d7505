// Windows opened by method code for forms: a window sized, titled and
// placed for a form (without loading the form into it), pushed on the
// calling process's window stack where the process's next form finds it;
// and the commands that open windows (a plain window from coordinates and
// a type, and a window for a form).
// Thread rule: the calling language process, on the main task.
#pragma once

#include <cstdint>

#include "platform/gui/VWindow.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;

namespace ovak {

class V8ZDatabase;
class VFormInfo;
class VJSONForm;
class VWindowStack;

// The placement codes of the horizontal and vertical positions.
enum : int32_t {
    kFormWindow_CenterH = 0x10000,
    kFormWindow_LeftH = 0x20000,
    kFormWindow_RightH = 0x30000,
    kFormWindow_CenterV = 0x40000,
    kFormWindow_TopV = 0x50000,
    kFormWindow_BottomV = 0x60000,
};

// What a form window is made of, from the type asked for and the form.
struct VFormWindowKind {
    int32_t fType = 0;
    int32_t fLevel = 0;
    bool fCloseBox = true;
    bool fSheet = false;
    bool fToolbar = false;
};
VFormWindowKind GetFormWindowKind(int32_t inType, bool inResizable);

// Opens the window for the form in inStack (the calling process's stack
// when null); the null window when the form does not load or no window
// could be made, with nothing pushed. With inRememberedGeometry the window
// takes the bounds the user's geometry file of the form remembers (the
// form's own database, not the internal dialogs'), and is pushed to
// remember its geometry.
VWindow NewFormWindowFromLanguage(VDBLanguageContext* inContext, VJSONForm* inForm, int32_t inType,
                                  int32_t inHorizontal, int32_t inVertical, VWindowStack* inStack,
                                  const VWindow& inSheetParent, bool inRememberedGeometry = false);

// The form a command designates (a project form, or a form of the table
// when one is given), retained; null, with error -9988 raised, when the
// host database has no such form.
VFormInfo* RetainCommandFormInfo(runtime8zLink* inLink, int16_t inTable, const VString& inName);

// Registers the window-opening commands.
void InstallFormWindowCommands();

}   // namespace ovak
