// The language's syntax service for the code editor: one instance for the
// application (made by the application object), shared by every method
// editor and debugger code view. It reads the method editor preferences
// (font, colours, styles, options), colours and normalises lines through
// the line tokenizer (VSyntaxColoring.cpp), computes the block structure
// and folding (VSyntaxFolding.cpp), proposes completions (over the
// tokenizer's completion tips, VSyntaxCompletion.cpp), gives tips, call
// help, prototypes and go to definition (VSyntaxTips.cpp), and reacts to
// typing (VSyntaxEditing.cpp). What differs per document travels in its
// VLegacyLanguageSyntaxParams.
// Thread rule: the editor's (main) task only; the service takes no lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "language/tips/VCompletionTips.h"
#include "methods/syntax/IBreakPointSource.h"
#include "methods/syntax/ISyntaxInterface.h"
#include "methods/syntax/detail/SyntaxSupport.h"
#include "platform/graphics/VColor.h"
#include "toolbox/tasks/VSignal.h"

class CParser;
class CToken;
class V8ZTokens;

namespace ovak {

class V8ZDatabase;
class VCodeDescriptor;
class VDB8ZTableProxy;
class VPreferences;
class VValueBag;

// What gives value tips for a document that shows running code: the
// debugger window (design/debugger) owns its code view's parameters.
class IDebugValueTips {
public:
    virtual ~IDebugValueTips() = default;
    // The tip for an expression's text in the stopped frame; false when
    // there is none.
    virtual bool GetTipForSelectedText(const VString& inText, VString& outTip) = 0;
};

// The parameters of one code editor document.
class VLegacyLanguageSyntaxParams : public VObject, public ISyntaxParams {
public:
    // Retains the code descriptor.
    VLegacyLanguageSyntaxParams(CCodeEditorDocumentArea* inArea, VCodeDescriptor* inCode, VDB8ZTableProxy* inTable,
                                V8ZDatabase* inDatabase);
    ~VLegacyLanguageSyntaxParams() override;
    VLegacyLanguageSyntaxParams(const VLegacyLanguageSyntaxParams&) = delete;
    VLegacyLanguageSyntaxParams& operator=(const VLegacyLanguageSyntaxParams&) = delete;

    void SelfDelete() override;
    // Retains the new descriptor, then releases the old one.
    void SetCodeDescriptor(VCodeDescriptor* inCode);
    VCodeDescriptor* GetCodeDescriptor() const { return fCode; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    // A document that shows other code in turn (the debugger's code view)
    // takes the database and table of the code it shows.
    void SetDatabase(V8ZDatabase* inDatabase) { fDatabase = inDatabase; }
    void SetTable(VDB8ZTableProxy* inTable) { fTable = inTable; }
    IDebugValueTips* GetDebugWindowDelegate() const { return fDebugDelegate; }
    void SetDebugWindowDelegate(IDebugValueTips* inDelegate) { fDebugDelegate = inDelegate; }
    bool GetVirtualStructureMode() const { return fVirtualStructure; }
    void SetVirtualStructureMode(bool inOn) { fVirtualStructure = inOn; }

private:
    VCodeDescriptor* fCode = nullptr;   // retained
    V8ZDatabase* fDatabase;    // not retained
    VDB8ZTableProxy* fTable;   // not retained
    IDebugValueTips* fDebugDelegate = nullptr;
    bool fVirtualStructure = false;
    std::map<int32_t, int32_t>* fOwnedMap;
};

// One completion proposal of the service.
class VCodeEditorTipInfo : public VObject, public ITipInfo {
public:
    VCodeEditorTipInfo(ICodeEditorDocument* inDocument, const VString& inText, int8_t inStyle);
    VCodeEditorTipInfo(ICodeEditorDocument* inDocument, const VString& inDisplay, const VString& inContent,
                       int8_t inStyle, int32_t inMacroID = -1);

    ITipInfo* Clone() const override;
    void GetStyle(bool& outBold, bool& outItalic, bool& outUnderline, unsigned char& outRed, unsigned char& outGreen,
                  unsigned char& outBlue) const override;
    void GetDisplayText(VString& outText) const override { outText = fDisplay; }
    void GetContentText(VString& outText) const override { outText = fContent; }
    void SetContentText(VString inText) override { fContent = inText; }
    void SetDisplayText(VString inText) override { fDisplay = inText; }
    bool IsSeparator() const override { return !fDisplay.IsEmpty() && fDisplay[0] == u'-'; }
    bool IsMacro() const override { return fMacroID >= 0; }
    int32_t MacroID() const override { return fMacroID; }
    int16_t StyleID() const override { return fStyle; }
    void SelfDelete() override { Release(); }
    void SetUIView(VObject* inView) override { fView = inView; }
    VObject* GetUIView() const override { return fView; }

private:
    VString fDisplay;
    VString fContent;
    int8_t fStyle;
    int32_t fMacroID;
    ICodeEditorDocument* fDocument;   // not retained
    VObject* fView = nullptr;         // not owned
};

// What the service asks of the host database's compiler: the errors of
// the last compile. The compiler layer, which stands above the service,
// installs it; it answers false while no compiler serves (no compile task
// attached, or a compile running).
class ICompilerErrorSource {
public:
    virtual ~ICompilerErrorSource() = default;
    // The messages, code lines (from 1) and kinds of a method's errors.
    virtual bool GetMethodErrors(const VCodeDescriptor* inMethod, std::vector<VString>& outMessages,
                                 std::vector<int32_t>& outLines, std::vector<bool>& outIsError) = 0;
    // The error of the next (or previous) method with errors after this
    // one, made the list's current error: its method (retained for the
    // caller) and its line.
    virtual bool GotoMethodError(const VCodeDescriptor* inMethod, bool inForward, VCodeDescriptor*& outMethod,
                                 int32_t& outLine) = 0;
};

class VLegacyLanguageSyntax : public VObject, public ISyntaxInterface {
public:
    // Style numbers shared with the tokenizer's token-to-style mapping.
    enum : int8_t {
        kStylePlain = 0,
        kStyleFields = 1,
        kStyleTables = 2,
        kStyleProcessVariables = 3,
        kStyleMethods = 4,
        kStyleCommands = 5,
        kStyleKeywords = 6,
        kStylePlugIns = 7,
        kStyleErrors = 8,
        kStyleComments = 9,
        kStyleLocalVariables = 10,
        kStyleParameters = 11,
        kStyleInterprocessVariables = 12,
        kStyleConstants = 13,
        kStyleSQL = 14,
        kStyleMember = 15,
        kStyleMemberFunc = 16,
    };
    // Line kinds the service stores beside the token kinds.
    enum : int32_t {
        kLineSQL = 39,
        kLineContinuation = 71,
        kLineOpensComment = 76,
        kLineClosesComment = 77,
        kLineInComment = 78,
    };
    // Browse targets of the variable and member suggestions.
    enum eTarget : int32_t {
        eTargetNone = 0,
        eTargetLocal = 1,
        eTargetProcess = 2,
        eTargetInterprocess = 3,
        eTargetMember = 4
    };

    VLegacyLanguageSyntax();
    ~VLegacyLanguageSyntax() override;
    VLegacyLanguageSyntax(const VLegacyLanguageSyntax&) = delete;
    VLegacyLanguageSyntax& operator=(const VLegacyLanguageSyntax&) = delete;

    // The application's instance (null before the application made it).
    static VLegacyLanguageSyntax* Get();
    // Also makes the completion tips take their look from this service.
    static void SetApplicationInstance(VLegacyLanguageSyntax* inSyntax);
    // The application's preferences (retained), which UpdatePreferences
    // without preferences and AdjustFontSize use.
    static void SetApplicationPreferences(VPreferences* inPreferences);

    // The compiler's errors (not owned; null: none).
    static void SetCompilerErrorSource(ICompilerErrorSource* inSource);
    static ICompilerErrorSource* GetCompilerErrorSource();

    // The declared variables are gathered again before the next
    // suggestion (after a compiler method changed).
    void SetVariablesToRebuild() { fVariablesStale = true; }
    bool AreVariablesToRebuild() const { return fVariablesStale; }

    // ---- preferences and styles
    // Loads the preferences (the application's when null) and tells the
    // editors.
    void UpdatePreferences(const VPreferences* inPreferences);
    void LoadPreferences(const VPreferences* inPreferences);
    void AdjustFontSize(int32_t inStep);
    void GetFont(VString& outName, int32_t& outSize) const;
    void GetStyle(int8_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline, uint8_t& outRed,
                  uint8_t& outGreen, uint8_t& outBlue);
    VColor GetColor(int32_t inElement) const;
    bool ShowLineNumbers() const { return fShowLineNumbers; }
    bool ShowLists() const { return fShowLists; }
    int32_t GetMatchingParenthesisStyle() const { return fMatchingParenthesisStyle; }
    int32_t GetHiliteSameWordPreference() const { return fHiliteSameWord; }
    bool GetAutoQuote() const { return fAutoQuote; }
    bool GetShowTabulationLine() const { return fShowTabulationLine; }
    bool GetShowBlocksLines() const { return fShowBlocksLines; }
    bool GetAutoHideCollapseButton() const { return fAutoHideCollapseButton; }
    bool GetShowBlocksHilite() const { return fShowBlocksHilite; }
    VSignalT_0& GetSignalUpdateMethodEditorPrefs() { return fSignalPrefs; }
    void InitColors(ICodeEditorDocument* inDocument);

    // ---- ISyntaxInterface
    void Init(ICodeEditorDocument* inDocument) override;
    void Close(ICodeEditorDocument* inDocument) override;
    bool SetLine(ICodeEditorDocument* inDocument, int32_t inLine, bool inFlag) override;
    int32_t GetIndentWidth() override { return fIndentation; }
    bool CheckFolding(ICodeEditorDocument* inDocument, int32_t inLine) override;
    void ComputeFolding(ICodeEditorDocument* inDocument) override;
    void TokenizeLine(ICodeEditorDocument* inDocument, int32_t inLine, std::vector<VString>& ioLines) override;
    void GetTip(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, VString& outText,
                int32_t& outKind) override;
    void GetSuggestions(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, ITipInfoArray* ioSuggestions,
                        int32_t& ioStart, bool inAll) override;
    void GetComment(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, VString& outHTML) override;
    bool UseTab() override { return false; }
    bool UseLocalizedKeypadDecimalSeparator() override;
    bool DetermineMorphemeBoundary(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, int32_t& outStart,
                                   int32_t& outLength, bool inExtended) override;
    bool CanHiliteSameWord(int8_t inStyle) override;
    void PrepareTextForPaste(ICodeEditorDocument* inDocument, VString& ioText) override;
    bool DoubleClick(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, bool inExtended) override;
    void InsertChar(ICodeEditorDocument* inDocument, UniChar inChar, int32_t inLine, int32_t inColumn,
                    ITipInfoArray* ioSuggestions, int32_t& outStart) override;
    void BeforeBackspace(ICodeEditorDocument* inDocument) override;
    void SwapAssignments(ICodeEditorDocument* inDocument, VString& ioText) override;
    bool IsComment(ICodeEditorDocument* inDocument, const VString& inLineText) override;
    void SwapComment(ICodeEditorDocument* inDocument, VString& ioLineText, bool inComment) override;
    void CallHelp(ICodeEditorDocument* inDocument) override;
    bool ShouldValidateTipWindow(UniChar inChar) override;
    bool ShouldCloseTipWindow(UniChar inChar) override { return false; }
    bool IsMatchingCharacter(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                             UniChar inChar) override;
    bool AllowsThreading() override { return false; }
    // The compiler's errors of the document's method, marked on its lines.
    void UpdateCompilerErrors(ICodeEditorDocument* inDocument) override;
    // Moves to the next (or previous) method's error; in the document's own
    // method its line is selected.
    void GotoNextMethodError(ICodeEditorDocument* inDocument, bool inForward) override;
    // The break points of the document's code, through the debugger of its
    // database.
    bool AddBreakPoint(ICodeEditorDocument* inDocument, int32_t inLine, int32_t& outID, bool& outDisabled) override;
    bool EditBreakPoint(ICodeEditorDocument* inDocument, int32_t inID, bool& outDisabled) override;
    void RemoveBreakPoint(ICodeEditorDocument* inDocument, int32_t inLine) override;
    bool GetBreakPoints(ICodeEditorDocument* inDocument, std::vector<int32_t>& outLines, std::vector<int32_t>& outIDs,
                        std::vector<bool>& outDisabled) override;
    void UpdateBreakPointsLineNumbers(ICodeEditorDocument* inDocument, const std::vector<int32_t>& inIDs,
                                      const std::vector<int32_t>& inLines) override;
    void PerformIdleProcessing(ICodeEditorDocument* inDocument) override;
    int32_t GetSuggestionParameters() override { return 2; }
    void SetSuggestionParameters(int32_t) override {}
    bool CanGotoDefinition(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, int32_t& outStart,
                           int32_t& outEnd) override;

    // ---- colouring
    int32_t ParseOneLine(ICodeEditorDocument* inDocument, int32_t inLine, bool inFlag);
    void GetLine(ICodeEditorDocument* inDocument, int32_t inLine, VString& outText, int32_t& outFirstLine,
                 int32_t& outCount, bool inFlag);
    // How many statements were tokenized for colouring since creation.
    int64_t GetColouredStatementCount() const { return fColouredStatements; }

    // ---- block structure
    void SetGoodLine(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inKind);
    void SetFoldingError(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inKind);

    // ---- completion
    void BuildVariablesSet(V8ZDatabase* inDatabase);
    // Empties the member sets down to "length" (a database's method list was
    // initialised).
    void CleanMembersSet();
    bool SuggestVariables(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, VString& ioWord,
                          ITipInfoArray* ioSuggestions, int32_t& ioStart, bool inAll);
    void BrowseCodeForSuggestions(ICodeEditorDocument* inDocument, const VString& inWord, int32_t inLine,
                                  int32_t inColumn, ITipInfoArray* ioSuggestions, eTarget inTarget, bool inAll);
    void AddSuggestionsFromVariablesSet(ICodeEditorDocument* inDocument, const VString& inWord,
                                        ITipInfoArray* ioSuggestions, bool inInterprocess, bool inAll);
    void AddSuggestionsFromMembersSet(ICodeEditorDocument* inDocument, const VString& inWord,
                                      ITipInfoArray* ioSuggestions, bool inAll);
    bool SuggestSpecialMembers(CParser& inParser, const VString& inWord, ICodeEditorDocument* inDocument,
                               ITipInfoArray* ioSuggestions, bool inAll);
    static int32_t LookAbove(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inIndent);

    // ---- tips and prototypes
    void GetMethodProto(V8ZDatabase* inDatabase, const VString& inName, VString& outProto);
    void ReadMethodComment(VCodeDescriptor* inCode, VString& outText, int32_t inMaximum);
    static bool IsDeclaration(int32_t inCommand, bool& outFirstArgumentOnly);
    static void GetDeclarationKindName(int32_t inCommand, VString& outText);
    static void GetVariableKindName(int32_t inValueType, VString& outText);

private:
    // The toolbox's default string order (case and accents ignored), and
    // the exact order of the code units.
    struct LessDefault {
        bool operator()(const VString& inA, const VString& inB) const;
    };
    struct LessExact {
        bool operator()(const VString& inA, const VString& inB) const;
    };

    static VLegacyLanguageSyntaxParams* _Params(ICodeEditorDocument* inDocument);
    void _ReadColors(const VValueBag& inRoot);
    void _ReadSyntaxStyles(const VValueBag& inRoot);
    void _ColourTokens(ICodeEditorDocument* inDocument, CParser& inParser, int32_t inFirstLine, int32_t inCount,
                       const std::vector<int32_t>& inLineLengths);
    void _BuildMethodProto(V8ZTokens* inTokens, const VString& inName, VString& outProto);
    void _AddClosingKeywords(ICodeEditorDocument* inDocument, int32_t inLine, const VString& inWord,
                             ITipInfoArray* ioSuggestions, bool inParentheses);
    template <class Set>
    void _AddFromMembersSet(const Set& inSet, int8_t inStyle, ICodeEditorDocument* inDocument, const VString& inWord,
                            ITipInfoArray* ioSuggestions, bool inAll, bool inParentheses);
    bool _GetFirstTokens(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, int32_t& outStart,
                         int32_t& outEnd, std::vector<champoper>& outTokens);

    std::map<VString, VString, LessExact> fPrototypeCache;
    ISyntaxInterface* fSQLSyntax = nullptr;   // the code editor's SQL service, when one is installed
    bool fShowLineNumbers = false;
    bool fShowLists = false;
    int32_t fIndentation = 0;
    int32_t fFontSize = 0;
    VString fFontName;
    int32_t fMatchingParenthesisStyle = 1;
    int32_t fHiliteSameWord = 0;
    std::map<int32_t, uint32_t> fStyleFlags;
    std::map<int32_t, VColor> fStyleColors;
    VSignalT_0 fSignalPrefs{VSignal::ESM_ImmediateInSameTask};
    bool fSuggestConstants = true;
    bool fSuggestVariables = true;
    bool fSuggestTables = true;
    bool fValidateOnDelimiters = true;
    bool fAutoQuote = false;
    bool fClosingPending = false;
    int32_t fPendingColumn = 0;
    uint32_t fPendingLine = 0;
    std::array<VColor, 13> fColors;
    bool fShowTabulationLine = true;
    bool fShowBlocksLines = true;
    bool fAutoHideCollapseButton = false;
    bool fShowBlocksHilite = false;
    bool fVariablesStale = true;
    using DefaultSet = std::set<VString, LessDefault>;
    using ExactSet = std::set<VString, LessExact>;
    DefaultSet fInterprocessNames;
    DefaultSet fProcessNames;
    ExactSet fMemberNames{VString("length")};
    ExactSet fMemberFunctionNames;
    int64_t fColouredStatements = 0;
    syntax_detail::VParserCache fParsers;
};

// Whether a character separates words: anything but a letter, a digit,
// "_" and "$".
bool IsSeparator(UniChar inChar);

}   // namespace ovak
