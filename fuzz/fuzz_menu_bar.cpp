// fuzz-libs: app
// Reads hostile text as the application's menu bar resource and as a
// shortcuts file of its menu commands. A bar that loads is connected to
// the commands, its recent-databases menu rebuilds, and command states
// reach its items; one that does not load leaves the bar as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/commands/detail/V8ZAppMenuBar.h"
#include "app/commands/detail/VAppCommandMap.h"
#include "platform/core/VError.h"
#include "FuzzScratch.h"

using namespace ovak;

namespace {

const char kKnownBar[] =
    "<menu_bar><menu title=\"File\" command=\"FileMenu\"><item title=\"Quit\" command=\"Quit\"/></menu></menu_bar>";

size_t CountItems(VMenu* inMenu, int inDepth)
{
    if (inMenu == nullptr || inDepth > 64)
        return 0;
    size_t count = inMenu->GetCount();
    for (size_t i = 0; i < inMenu->GetCount(); ++i)
        count += CountItems(inMenu->GetItem(i)->GetSubMenu(), inDepth + 1);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static VAppCommandMap* sCommands = [] {
        auto* commands = new VAppCommandMap();
        commands->_InitCommands();
        return commands;
    }();
    V8ZAppMenuBar bar(*sCommands);
    if (!bar.LoadMenuBar(kKnownBar, sizeof(kKnownBar) - 1, true) || bar.GetMenuBar() == nullptr)
        std::abort();
    VMenuBar* before = bar.GetMenuBar();
    if (!bar.LoadMenuBar(data, size, (size & 1) != 0)) {
        if (bar.GetMenuBar() != before || bar.GetMenuByCommandID(VString("FileMenu")) == nullptr)
            std::abort();
    } else {
        VMenuBar* loaded = bar.GetMenuBar();
        if (loaded == nullptr)
            std::abort();
        size_t items = 0;
        for (size_t i = 0; i < loaded->GetCount(); ++i)
            items += CountItems(loaded->GetMenu(i), 0);
        (void)items;
        bar.DoUpdateOpenRecentMenu({VString("a"), VString("b")}, {}, VString("none"), VString("none"));
        if (VMenu* recent = bar.GetMenuByCommandID(VString("OpenRecent"))) {
            for (size_t i = 0; i <= recent->GetCount(); ++i)
                (void)bar.GetCommandIDOfItem(recent, i);
        }
        bool changed = false;
        for (const auto& [code, entry] : sCommands->GetMap()) {
            bar.SetMenuCommandChecked(code, true, changed);
            bar.Set8ZCommandEnable(code, false, changed);
            bar.SetMenuCommandTitle(code, VString("t"), changed);
        }
    }

    // The same bytes as a shortcuts file.
    static const std::string sPath = (ovak_fuzz::Scratch() / "shortcuts.xml").string();
    {
        std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    (void)sCommands->ApplyShortcutsFile(VFilePath(VString(sPath.c_str())));
    VErrorContext::Current().Clear();
    return 0;
}
