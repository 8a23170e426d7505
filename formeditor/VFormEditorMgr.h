// What the form editors are told of design changes made elsewhere: the
// tables or their fields, the forms subforms show, the entry filters, the
// formats or the menu bars changed (the toolbox's filters page says so
// after each change). Until the editors read them, the flags are only kept,
// so that the editors find them set when they open; an editor clears one
// when it has read its lists again.
// Thread rule: any task (atomic flags).
#pragma once

#include <atomic>

namespace ovak {

class VFormEditorMgr {
public:
    static void Set_FiltersHaveChanged(bool inChanged) { Flags().fFilters.store(inChanged); }
    static void Set_FormatsHaveChanged(bool inChanged) { Flags().fFormats.store(inChanged); }
    static void Set_MenuBarsHaveChanged(bool inChanged) { Flags().fMenuBars.store(inChanged); }
    static bool Get_MenuBarsHaveChanged() { return Flags().fMenuBars.load(); }
    static bool Get_FiltersHaveChanged() { return Flags().fFilters.load(); }
    static bool Get_FormatsHaveChanged() { return Flags().fFormats.load(); }
    // The project form editor's manager is told the same, when it exists.
    static void Set_TablesHaveChanged(bool inChanged);
    static void Set_SubformsHaveChanged(bool inChanged) { Flags().fSubforms.store(inChanged); }
    static bool Get_TablesHaveChanged() { return Flags().fTables.load(); }
    static bool Get_SubformsHaveChanged() { return Flags().fSubforms.load(); }

private:
    struct ChangeFlags {
        std::atomic<bool> fFilters{false};
        std::atomic<bool> fFormats{false};
        std::atomic<bool> fMenuBars{false};
        std::atomic<bool> fTables{false};
        std::atomic<bool> fSubforms{false};
    };
    static ChangeFlags& Flags()
    {
        static ChangeFlags sFlags;
        return sFlags;
    }
};

}   // namespace ovak
