// The code editor's side of the language syntax service: the document the
// service reads and marks (lines, styles, per-line kinds, levels, folding
// marks, messages, selection), the per-document parameters, and the
// interface the code editor calls for everything that depends on the
// language. A windowed editor and the headless document
// (VCodeEditorDocument.h) both implement the document; the language's
// service (VLegacyLanguageSyntax.h) implements the interface.
// Thread rule: documents and services are used by the editor's task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class ITipInfoArray;

namespace ovak {

class CCodeEditorDocumentArea;

// One style number per character; a style number is one signed byte.
using VStyleArray = std::vector<int8_t>;

// The parameters a document carries for its syntax service; freed by the
// document that holds them (SelfDelete).
class ISyntaxParams {
public:
    explicit ISyntaxParams(CCodeEditorDocumentArea* inArea) : fArea(inArea) {}
    virtual ~ISyntaxParams() = default;
    virtual void SelfDelete() = 0;
    CCodeEditorDocumentArea* GetArea() const { return fArea; }

protected:
    CCodeEditorDocumentArea* fArea;   // not retained
};

// The edited text as the syntax service sees it. Lines and columns are
// 0-based.
class ICodeEditorDocument {
public:
    virtual ~ICodeEditorDocument() = default;

    virtual ISyntaxParams* GetSyntaxParams() const = 0;

    virtual void DefineStyle(int8_t inStyle, bool inBold, bool inItalic, bool inUnderline, uint8_t inRed,
                             uint8_t inGreen, uint8_t inBlue) = 0;
    virtual void GetStyleFlags(int8_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline) const = 0;
    virtual void GetStyleColor(int8_t inStyle, uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue) const = 0;
    // Columns inFrom up to inTo (exclusive), clipped to the line.
    virtual void SetStyleRange(int32_t inLine, int32_t inFrom, int32_t inTo, int8_t inStyle) = 0;

    virtual int32_t GetLineCount() const = 0;
    virtual void GetLineText(int32_t inLine, VString& outText) const = 0;
    virtual void GetLineStyles(int32_t inLine, VStyleArray& outStyles) const = 0;
    virtual int32_t GetLineKind(int32_t inLine) const = 0;
    virtual void SetLineKind(int32_t inLine, int32_t inKind) = 0;
    virtual int32_t GetLineLevel(int32_t inLine) const = 0;
    virtual void SetLineLevel(int32_t inLine, int32_t inLevel) = 0;
    virtual bool IsContinuationLine(int32_t inLine) const = 0;
    virtual void SetContinuationLine(int32_t inLine, bool inContinuation) = 0;
    virtual int32_t GetLineIndent(int32_t inLine) const = 0;
    virtual void SetLineIndent(int32_t inLine, int32_t inIndent) = 0;
    virtual void SetFoldingHead(int32_t inLine, bool inFoldable, bool inElsePart, bool inCaseBranch) = 0;
    virtual void SetFoldingLength(int32_t inLine, int32_t inLength) = 0;
    virtual void SetFoldingEndText(int32_t inLine, const VString& inText) = 0;
    virtual void ResetLineFolding(int32_t inLine, bool inFlag) = 0;
    virtual void RefreshLine(int32_t inLine, bool inFlag) = 0;
    virtual void GetLineError(int32_t inLine, VString& outText) const = 0;
    virtual void SetLineError(int32_t inLine, const VString& inMessage, int32_t inCode) = 0;
    virtual void SetLineWarning(int32_t inLine, const VString& inMessage) = 0;
    virtual void ClearLineError(int32_t inLine) = 0;

    virtual void GetSelection(int32_t& outStartColumn, int32_t& outEndColumn, int32_t& outStartLine,
                              int32_t& outEndLine) const = 0;
    virtual void SetSelection(int32_t inStartColumn, int32_t inEndColumn, int32_t inStartLine, int32_t inEndLine,
                              bool inFlag) = 0;
    virtual bool IsSelectionEmpty() const = 0;
    virtual void GetSelectedText(VString& outText) const = 0;
    virtual void ReplaceSelection(const VString& inText) = 0;
    virtual int32_t GetCaretLine() const = 0;
    virtual int32_t GetCaretColumn() const = 0;
    virtual int32_t SelectionLineToLine(int32_t inLine) const = 0;
    virtual int32_t LineToSelectionLine(int32_t inLine) const = 0;
    virtual int32_t LineNumberToLine(int32_t inNumber) const = 0;
    // From the given position on, the next run of characters of that
    // style; false when there is none. On success the position is the
    // run's start and outText its text.
    virtual bool FindNextStyleRun(int8_t inStyle, int32_t& ioLine, int32_t& ioColumn, VString& outText) const = 0;
    virtual void DisplayPrototype(const VString& inText) = 0;
    virtual bool IsInSelection(int32_t inLine, int32_t inColumn, bool inFlag) const = 0;
};

// The language-dependent services of the code editor. Every operation has
// the behaviour a plain-text editor needs; a language's service overrides
// what it knows.
class ISyntaxInterface {
public:
    virtual ~ISyntaxInterface() = default;

    virtual void Init(ICodeEditorDocument* inDocument) {}
    virtual void Load(ICodeEditorDocument* inDocument, VString& ioText) {}
    virtual void Save(ICodeEditorDocument* inDocument, VString& ioText) {}
    virtual void SaveLine(ICodeEditorDocument* inDocument, int32_t inLine, VString& ioText) {}
    virtual void Close(ICodeEditorDocument* inDocument) {}
    virtual bool SetLine(ICodeEditorDocument* inDocument, int32_t inLine, bool inFlag) { return false; }
    virtual int32_t GetIndentWidth() { return 4; }
    virtual bool CheckFolding(ICodeEditorDocument* inDocument, int32_t inLine) { return false; }
    virtual void ComputeFolding(ICodeEditorDocument* inDocument) {}
    virtual bool CheckOutline(ICodeEditorDocument* inDocument, int32_t inLine) { return false; }
    virtual void ComputeOutline(ICodeEditorDocument* inDocument) {}
    virtual void TokenizeLine(ICodeEditorDocument* inDocument, int32_t inLine, std::vector<VString>& ioLines) {}
    virtual void GetTip(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, VString& outText,
                        int32_t& outKind)
    {
        outText.Clear();
        outKind = 0;
    }
    virtual void GetSuggestions(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                ITipInfoArray* ioSuggestions, int32_t& ioStart, bool inAll)
    {}
    virtual void GetSuggestionsSeparator(VString& outText) { outText.Clear(); }
    virtual int32_t GetSuggestionsNumberOfColumns() { return 1; }
    virtual bool HasToSortSuggestions() { return true; }
    virtual void GetComment(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, VString& outHTML)
    {
        outHTML.Clear();
    }
    virtual bool TokenizeOnKeyEnter() { return true; }
    virtual bool UsesSymbolTableForOutlining() { return false; }
    virtual bool UseTab() { return true; }
    virtual int32_t GetTabWidth() { return 4; }
    virtual void SetTabWidth(int32_t inWidth) {}
    virtual bool UseInsertSpacesForTabs() { return false; }
    virtual bool UseLocalizedKeypadDecimalSeparator() { return false; }
    virtual bool DetermineMorphemeBoundary(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                           int32_t& outStart, int32_t& outLength, bool inExtended)
    {
        return false;
    }
    virtual bool CanHiliteSameWord(int8_t inStyle) { return false; }
    virtual void PrepareTextForPaste(ICodeEditorDocument* inDocument, VString& ioText) {}
    virtual bool DoubleClick(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, bool inExtended)
    {
        return false;
    }
    virtual void InsertChar(ICodeEditorDocument* inDocument, UniChar inChar, int32_t inLine, int32_t inColumn,
                            ITipInfoArray* ioSuggestions, int32_t& outStart)
    {}
    virtual void BeforeBackspace(ICodeEditorDocument* inDocument) {}
    // The break points of the edited code (none without a debugger): a
    // simple one added at a line (its identifier, and whether it is
    // disabled), edited, removed, listed, and moved to new lines after an
    // edit of the text.
    virtual bool AddBreakPoint(ICodeEditorDocument* inDocument, int32_t inLine, int32_t& outID, bool& outDisabled)
    {
        outID = 0;
        outDisabled = false;
        return false;
    }
    virtual bool EditBreakPoint(ICodeEditorDocument* inDocument, int32_t inID, bool& outDisabled)
    {
        outDisabled = false;
        return false;
    }
    virtual void RemoveBreakPoint(ICodeEditorDocument* inDocument, int32_t inLine) {}
    virtual bool GetBreakPoints(ICodeEditorDocument* inDocument, std::vector<int32_t>& outLines,
                                std::vector<int32_t>& outIDs, std::vector<bool>& outDisabled)
    {
        return false;
    }
    virtual void UpdateBreakPointsLineNumbers(ICodeEditorDocument* inDocument, const std::vector<int32_t>& inIDs,
                                              const std::vector<int32_t>& inLines)
    {}
    virtual void UpdateBreakPointContent(ICodeEditorDocument* inDocument) {}
    virtual void SetBreakPointsActive(bool inActive) {}
    virtual bool AreBreakPointsActive() { return true; }
    virtual void UpdateCompilerErrors(ICodeEditorDocument* inDocument) {}
    virtual void GotoNextMethodError(ICodeEditorDocument* inDocument, bool inForward) {}
    virtual void SwapAssignments(ICodeEditorDocument* inDocument, VString& ioText) {}
    virtual bool IsComment(ICodeEditorDocument* inDocument, const VString& inLineText) { return false; }
    virtual void SwapComment(ICodeEditorDocument* inDocument, VString& ioLineText, bool inComment) {}
    virtual void CallHelp(ICodeEditorDocument* inDocument) {}
    virtual bool ShouldValidateTipWindow(UniChar inChar) { return false; }
    virtual bool ShouldCloseTipWindow(UniChar inChar) { return false; }
    virtual bool IsMatchingCharacter(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, UniChar inChar)
    {
        return false;
    }
    virtual bool AllowsThreading() { return true; }
    virtual void PerformIdleProcessing(ICodeEditorDocument* inDocument) {}
    virtual int32_t GetSuggestionParameters() { return 0; }
    virtual void SetSuggestionParameters(int32_t inValue) {}
    virtual bool CanGotoDefinition(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, int32_t& outStart,
                                   int32_t& outEnd)
    {
        return false;
    }
    virtual bool FindLineNamedToken(ICodeEditorDocument* inDocument, int32_t inLine, const VString& inName)
    {
        return false;
    }
};

}   // namespace ovak
