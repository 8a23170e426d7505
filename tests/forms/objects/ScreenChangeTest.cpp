// The form contexts' screen-change notification: the screen handler of the
// appearance manager follows the requested appearance and every visible
// window is drawn again.
#include <gtest/gtest.h>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/VScreenChangeNotifFormContext.h"
#include "platform/gui/VWindowServer.h"

using ovak::VRect;
using ovak::VString;

TEST(ScreenChange, AppearanceChangeRedrawsEveryVisibleWindow)
{
    ovak::VWindowServer& server = ovak::VWindowServer::Get();
    server.Reset();
    GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
    GCVI_Handler_Screen screen;
    GCVI_Handler_Printer printer;
    {
        VI_Manager manager(&screen, &printer);
        const ovak::VWindow shown = server.CreateWindow(VRect{10, 10, 200, 100}, VString("Shown"), 8, 0);
        const ovak::VWindow hidden = server.CreateWindow(VRect{10, 10, 200, 100}, VString("Hidden"), 8, 0);
        server.Show(shown);
        server.Flush(shown);
        ASSERT_TRUE(server.GetDirtyRegion(shown).IsEmpty());
        const int stamp = screen.GetStampAppearance();
        const VRect hiddenBefore = server.GetDirtyRegion(hidden).GetBounds();

        GCVI_Handler_Screen::SetRequestedAppearance(VString("dark"));
        VScreenChangeNotifFormContext::SystemAppearanceChanged();
        EXPECT_TRUE(screen.IsDarkMode());
        EXPECT_EQ(screen.GetStampAppearance(), stamp + 1);
        EXPECT_EQ(server.GetDirtyRegion(shown).GetBounds(), shown.GetLocalContentRect());
        EXPECT_EQ(server.GetDirtyRegion(hidden).GetBounds(), hiddenBefore);   // not asked again

        // The same appearance again keeps the stamp.
        VScreenChangeNotifFormContext::SystemAppearanceChanged();
        EXPECT_EQ(screen.GetStampAppearance(), stamp + 1);
    }
    GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
    server.Reset();
    // Without an appearance manager nothing happens.
    VScreenChangeNotifFormContext::SystemAppearanceChanged();
}
