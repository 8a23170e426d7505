// The names of the standard actions, the vocabulary that menu items,
// buttons and the language use to trigger a built-in behaviour. The empty
// name is the action "none". Besides these names, the attribute actions of
// styled text ("fontSize?value=12pt", "paragraph/textAlign?value=center")
// are action names too.
#pragma once

namespace ovak {

// Gathers the action names as compile-time C strings with no state and no functions, so each
// constant is just a spelling shared by the code that stores an action and the code that
// recognises it. The string is the contract and the C++ identifier is not: renaming a constant
// changes no data, while editing its text changes the action name itself. Because the constants
// are plain char pointers, == between two of them compares addresses, so their text has to be
// compared as strings. The nested Constants are keys and markers kept beside actions, not actions
// to trigger.
struct V8ZActionNames {
    // Empty text rather than a null pointer: it can be read like the other names, but a test of
    // the pointer against null takes it for a real action. Test for an empty string instead.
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
    // The page names mirror the next, previous, first and last record names and differ only in the
    // final word, so both words must be compared to tell "nextPage" from "nextRecord".
    static constexpr const char* nextPage = "nextPage";
    static constexpr const char* previousPage = "previousPage";
    static constexpr const char* firstPage = "firstPage";
    static constexpr const char* lastPage = "lastPage";
    // Subrecords and list subforms.
    static constexpr const char* editSubrecord = "editSubrecord";
    static constexpr const char* displaySubrecord = "displaySubrecord";
    static constexpr const char* deleteSubrecord = "deleteSubrecord";
    static constexpr const char* addSublist = "addSublist";
    // "addSubrecord" and "addSublist" are separate actions, as are "editSubrecord" and
    // "editSublist"; the shared beginning "addSub" or "editSub" does not identify one.
    static constexpr const char* addSubrecord = "addSubrecord";
    static constexpr const char* editSublist = "editSublist";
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
    // The web area.
    static constexpr const char* openBackURL = "openBackURL";
    static constexpr const char* openForwardURL = "openForwardURL";
    static constexpr const char* refreshCurrentURL = "refreshCurrentURL";
    static constexpr const char* stopLoadingURL = "stopLoadingURL";
    // Styled text and the styled-document area.
    static constexpr const char* SpanFontItalic = "fontItalic";
    // The Span prefix belongs to the identifier only: the text is "fontBold", with no group in
    // front. The Doc, View and Paragraph constants below drop their prefix in the same way.
    static constexpr const char* SpanFontBold = "fontBold";
    static constexpr const char* SpanFontUnderline = "fontUnderline";
    static constexpr const char* SpanFontLinethrough = "fontLinethrough";
    // Here the text is a path with a slash. Its last part, "showDialog", also ends the spell,
    // section name and background colour dialogs, so only the whole string identifies the action.
    static constexpr const char* SpanFontDialog = "font/showDialog";
    static constexpr const char* ViewVisibleReferences = "visibleReferences";
    static constexpr const char* ViewComputeExpressions = "computeExpressions";
    static constexpr const char* DocFreezeExpressions = "freezeExpressions";
    // Unlike the View and Doc names, the spelling names carry their group in the text, as
    // "spell/". Without it, words such as "enabled" or "ignore" would not say what they apply to.
    static constexpr const char* SpellEnabled = "spell/enabled";
    static constexpr const char* SpellGrammarEnabled = "spell/grammarEnabled";
    static constexpr const char* SpellAutoCorrectionEnabled = "spell/autoCorrectionEnabled";
    static constexpr const char* SpellAutoSubstitutionsEnabled = "spell/autoSubstitutionsEnabled";
    static constexpr const char* SpellVisibleSubstitutions = "spell/visibleSubstitutions";
    static constexpr const char* SpellRemoveSubstitution = "spell/removeSubstitution";
    // Dashes and quotes have names of their own. "spell/autoSubstitutionsEnabled" is not a prefix
    // of either, so a prefix test on the general name does not catch them.
    static constexpr const char* SpellAutoDashSubstitutionsEnabled = "spell/autoDashSubstitutionsEnabled";
    static constexpr const char* SpellAutoQuoteSubstitutionsEnabled = "spell/autoQuoteSubstitutionsEnabled";
    static constexpr const char* SpellLearn = "spell/learn";
    // The capital L is part of the text: "spell/unlearn" equals this name only where case is
    // ignored.
    static constexpr const char* SpellUnLearn = "spell/unLearn";
    static constexpr const char* SpellIgnore = "spell/ignore";
    static constexpr const char* SpellForgetIgnore = "spell/forgetIgnore";
    static constexpr const char* SpellAutoLanguageEnabled = "spell/autoLanguageEnabled";
    static constexpr const char* SpellShowDialog = "spell/showDialog";
    static constexpr const char* SpanFontSuperscript = "fontSuperscript";
    static constexpr const char* SpanFontSubscript = "fontSubscript";
    static constexpr const char* DocInsertImage = "insertImage";
    static constexpr const char* DocInsertPageBreak = "insertPageBreak";
    static constexpr const char* DocInsertSectionBreak = "insertSectionBreak";
    static constexpr const char* DocInsertRowAbove = "insertRowAbove";
    static constexpr const char* DocInsertRowBelow = "insertRowBelow";
    // Columns use "ToTheLeft" and "ToTheRight" where rows use "Above" and "Below", so a column
    // name cannot be made by swapping the word Row for Column.
    static constexpr const char* DocInsertColumnToTheLeft = "insertColumnToTheLeft";
    static constexpr const char* DocInsertColumnToTheRight = "insertColumnToTheRight";
    // Deletion takes the plural, "deleteRows", while insertion takes the singular,
    // "insertRowAbove".
    static constexpr const char* DocDeleteRows = "deleteRows";
    static constexpr const char* DocDeleteColumns = "deleteColumns";
    static constexpr const char* ViewRefreshImages = "refreshImages";
    static constexpr const char* ViewPrint = "print";
    static constexpr const char* ViewVisiblePageFrames = "visiblePageFrames";
    static constexpr const char* ViewVisibleHeaders = "visibleHeaders";
    static constexpr const char* ViewVisibleFooters = "visibleFooters";
    // The text keeps the letter order WYSIWIG, as the identifier does; any other order is a
    // different string and names no action here.
    static constexpr const char* ViewHtmlWYSIWIGEnabled = "htmlWYSIWIGEnabled";
    static constexpr const char* ViewVisibleBackground = "visibleBackground";
    static constexpr const char* ViewVisibleHiddenChars = "visibleHiddenChars";
    static constexpr const char* ViewVisibleHorizontalRuler = "visibleHorizontalRuler";
    static constexpr const char* ViewVisibleVerticalRuler = "visibleVerticalRuler";
    static constexpr const char* ParagraphAvoidPageBreakInsideEnabled = "avoidPageBreakInsideEnabled";
    static constexpr const char* ParagraphWidowAndOrphanControlEnabled = "widowAndOrphanControlEnabled";
    static constexpr const char* ParagraphMerge = "merge";
    static constexpr const char* ParagraphSplit = "split";
    static constexpr const char* ParagraphBorderCollapse = "borderCollapse";
    // Section, header and footer names keep their group in the text, while the paragraph names
    // above, such as "merge" and "split", stand alone.
    static constexpr const char* SectionDifferentFirstPage = "section/differentFirstPage";
    static constexpr const char* SectionDifferentLeftRightPages = "section/differentLeftRightPages";
    // This name has two slashes. Cut at the first it gives "section" and "name/showDialog", cut at
    // the last "section/name" and "showDialog", so code that takes names apart must settle which
    // cut it means.
    static constexpr const char* SectionNameShowDialog = "section/name/showDialog";
    static constexpr const char* HeaderRemove = "header/remove";
    static constexpr const char* FooterRemove = "footer/remove";
    // A slash cannot stand in a C++ identifier, so the identifier runs the two parts together
    // while the text keeps them apart.
    static constexpr const char* backgroundColorShowDialog = "backgroundColor/showDialog";

    // Keys under which menus and lists keep actions.
    struct Constants {
        // The legacy numeric action code in the custom data of menu and list items.
        static constexpr const char* __o__8Z_Standard_Action_Name = "8Z_standard_action";
        // The action string in the custom data of menu and list items.
        static constexpr const char* _8Z_Standard_Action_Name = "8Z_standard_action_name";
        // A title replaced by the action's localized name.
        static constexpr const char* _8Z_ActionTitle_Placeholder = "8Z_action_title";
        // The name of the list a control builds to offer its action's sub-items.
        static constexpr const char* _8Z_Action_Tree_ID_Name = "__8Z_StandardAction_Tree_Internal_Name__";
    };
};

}   // namespace ovak
