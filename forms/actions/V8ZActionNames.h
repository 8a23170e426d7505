// The names of the standard actions, the vocabulary that menu items,
// buttons and the language use to trigger a built-in behaviour. The empty
// name is the action "none".
#pragma once

namespace ovak {

struct V8ZActionNames {
    static constexpr const char* none = "";
    // Edit actions on the focused object.
    static constexpr const char* cut = "cut";
    static constexpr const char* copy = "copy";
    static constexpr const char* paste = "paste";
    static constexpr const char* clear = "clear";
    static constexpr const char* selectAll = "selectAll";
    static constexpr const char* undo = "undo";
    static constexpr const char* redo = "redo";
    static constexpr const char* duplicate = "duplicate";
    // Form and record navigation.
    static constexpr const char* cancel = "cancel";
    static constexpr const char* accept = "accept";
    static constexpr const char* nextRecord = "nextRecord";
    static constexpr const char* previousRecord = "previousRecord";
    static constexpr const char* firstRecord = "firstRecord";
    static constexpr const char* lastRecord = "lastRecord";
    static constexpr const char* deleteRecord = "deleteRecord";
    static constexpr const char* nextPage = "nextPage";
    static constexpr const char* previousPage = "previousPage";
    static constexpr const char* firstPage = "firstPage";
    static constexpr const char* lastPage = "lastPage";
    // Subrecords and list subforms.
    static constexpr const char* editSubrecord = "editSubrecord";
    static constexpr const char* displaySubrecord = "displaySubrecord";
    static constexpr const char* deleteSubrecord = "deleteSubrecord";
    static constexpr const char* addSublist = "addSublist";
    static constexpr const char* addSubrecord = "addSubrecord";
    // Pages and splitters.
    static constexpr const char* gotoPage = "gotoPage";
    static constexpr const char* automaticSplitter = "automaticSplitter";
    // The application.
    static constexpr const char* showClipboard = "showClipboard";
    static constexpr const char* design = "design";
    static constexpr const char* databaseSettings = "databaseSettings";
    static constexpr const char* userMode = "userMode";
    static constexpr const char* application = "application";
    static constexpr const char* quit = "quit";
    static constexpr const char* msc = "msc";
};

}  // namespace ovak
