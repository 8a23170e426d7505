// VScreenChangeNotifFormContext: what the form contexts do when the screen
// changes its appearance (light or dark): the screen drawing handler
// follows the change, and every window of the window server is drawn
// again so that the forms show the new look.
// Thread rule: main task only, as the window server.
#pragma once

class VScreenChangeNotifFormContext {
public:
    static void SystemAppearanceChanged();
};
