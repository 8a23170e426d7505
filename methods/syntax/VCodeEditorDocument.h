// The headless code editor: a document held in memory (lines with their
// styles, kinds, levels, folding marks and messages, a selection) and the
// code area that shows it with the method editor's display settings. The
// syntax service colours and checks it exactly as it would a window's, so
// tests, tools and the web-based editors drive the service without a
// window. Editing a line through the document recolours that statement
// only; the block structure is recomputed on request (ComputeFolding).
// Thread rule: one task (the editor's) uses a document and its area.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "methods/syntax/ISyntaxInterface.h"
#include "platform/core/VTypes.h"
#include "platform/graphics/VColor.h"

namespace ovak {

class VLegacyLanguageSyntax;
class VPreferencesAbonnement;

class VCodeEditorDocument : public VObject, public ICodeEditorDocument {
public:
    // The document keeps the parameters (freeing them with SelfDelete);
    // the syntax service is not owned.
    VCodeEditorDocument(ISyntaxInterface* inSyntax, ISyntaxParams* inParams);
    ~VCodeEditorDocument() override;
    VCodeEditorDocument(const VCodeEditorDocument&) = delete;
    VCodeEditorDocument& operator=(const VCodeEditorDocument&) = delete;

    // Editing. SetText replaces every line (CR, LF or CR LF separate them)
    // and colours them all; the others recolour what they changed.
    void SetText(const VString& inText);
    void GetText(VString& outText) const;   // lines joined by CR
    void SetLineText(int32_t inLine, const VString& inText);
    void InsertLine(int32_t inLine, const VString& inText);
    void DeleteLine(int32_t inLine);
    // Colours one line (its whole statement), as after a keystroke.
    void ColourLine(int32_t inLine);
    // The line validated with Enter: its statement rewritten in normal form.
    void ValidateLine(int32_t inLine);
    // The whole block structure (indentation, folding, structure errors).
    void ComputeFolding();

    // Read back by tests and tools.
    bool IsFoldingHead(int32_t inLine) const { return _Line(inLine).fFoldable; }
    bool IsFoldingElsePart(int32_t inLine) const { return _Line(inLine).fElsePart; }
    bool IsFoldingCaseBranch(int32_t inLine) const { return _Line(inLine).fCaseBranch; }
    int32_t GetFoldingLength(int32_t inLine) const { return _Line(inLine).fFoldingLength; }
    void GetFoldingEndText(int32_t inLine, VString& outText) const { outText = _Line(inLine).fFoldingEnd; }
    void GetLineWarning(int32_t inLine, VString& outText) const { outText = _Line(inLine).fWarning; }
    int32_t GetLineErrorCode(int32_t inLine) const { return _Line(inLine).fErrorCode; }
    const VString& GetDisplayedPrototype() const { return fPrototype; }
    ISyntaxInterface* GetSyntax() const { return fSyntax; }

    // ICodeEditorDocument
    ISyntaxParams* GetSyntaxParams() const override { return fParams; }
    void DefineStyle(int8_t inStyle, bool inBold, bool inItalic, bool inUnderline, uint8_t inRed, uint8_t inGreen,
                     uint8_t inBlue) override;
    void GetStyleFlags(int8_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline) const override;
    void GetStyleColor(int8_t inStyle, uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue) const override;
    void SetStyleRange(int32_t inLine, int32_t inFrom, int32_t inTo, int8_t inStyle) override;
    int32_t GetLineCount() const override { return int32_t(fLines.size()); }
    void GetLineText(int32_t inLine, VString& outText) const override { outText = _Line(inLine).fText; }
    void GetLineStyles(int32_t inLine, VStyleArray& outStyles) const override { outStyles = _Line(inLine).fStyles; }
    int32_t GetLineKind(int32_t inLine) const override { return _Line(inLine).fKind; }
    void SetLineKind(int32_t inLine, int32_t inKind) override;
    int32_t GetLineLevel(int32_t inLine) const override { return _Line(inLine).fLevel; }
    void SetLineLevel(int32_t inLine, int32_t inLevel) override;
    bool IsContinuationLine(int32_t inLine) const override { return _Line(inLine).fContinuation; }
    void SetContinuationLine(int32_t inLine, bool inContinuation) override;
    int32_t GetLineIndent(int32_t inLine) const override { return _Line(inLine).fIndent; }
    void SetLineIndent(int32_t inLine, int32_t inIndent) override;
    void SetFoldingHead(int32_t inLine, bool inFoldable, bool inElsePart, bool inCaseBranch) override;
    void SetFoldingLength(int32_t inLine, int32_t inLength) override;
    void SetFoldingEndText(int32_t inLine, const VString& inText) override;
    void ResetLineFolding(int32_t inLine, bool inFlag) override;
    void RefreshLine(int32_t inLine, bool inFlag) override {}
    void GetLineError(int32_t inLine, VString& outText) const override { outText = _Line(inLine).fError; }
    void SetLineError(int32_t inLine, const VString& inMessage, int32_t inCode) override;
    void SetLineWarning(int32_t inLine, const VString& inMessage) override;
    void ClearLineError(int32_t inLine) override;

    void GetSelection(int32_t& outStartColumn, int32_t& outEndColumn, int32_t& outStartLine,
                      int32_t& outEndLine) const override;
    void SetSelection(int32_t inStartColumn, int32_t inEndColumn, int32_t inStartLine, int32_t inEndLine,
                      bool inFlag) override;
    bool IsSelectionEmpty() const override;
    void GetSelectedText(VString& outText) const override;
    void ReplaceSelection(const VString& inText) override;
    int32_t GetCaretLine() const override { return fSelEndLine; }
    int32_t GetCaretColumn() const override { return fSelEndColumn - 1; }
    int32_t SelectionLineToLine(int32_t inLine) const override { return inLine; }
    int32_t LineToSelectionLine(int32_t inLine) const override { return inLine; }
    int32_t LineNumberToLine(int32_t inNumber) const override { return inNumber - 1; }
    bool FindNextStyleRun(int8_t inStyle, int32_t& ioLine, int32_t& ioColumn, VString& outText) const override;
    void DisplayPrototype(const VString& inText) override { fPrototype = inText; }
    bool IsInSelection(int32_t inLine, int32_t inColumn, bool inFlag) const override;

private:
    struct Line {
        VString fText;
        VStyleArray fStyles;
        int32_t fKind = -1;
        int32_t fLevel = 0;
        int32_t fIndent = 0;
        bool fContinuation = false;
        bool fFoldable = false;
        bool fElsePart = false;
        bool fCaseBranch = false;
        int32_t fFoldingLength = 0;
        VString fFoldingEnd;
        VString fError;
        int32_t fErrorCode = 0;
        VString fWarning;
    };
    struct Style {
        bool fBold = false;
        bool fItalic = false;
        bool fUnderline = false;
        uint8_t fRed = 0;
        uint8_t fGreen = 0;
        uint8_t fBlue = 0;
    };

    const Line& _Line(int32_t inLine) const;
    Line* _LineAt(int32_t inLine);
    void _SetTextOnly(int32_t inLine, const VString& inText);
    void _ClampSelection();

    ISyntaxInterface* fSyntax;
    ISyntaxParams* fParams;
    std::vector<Line> fLines;
    std::map<int8_t, Style> fStyles;
    int32_t fSelStartLine = 0, fSelStartColumn = 0, fSelEndLine = 0, fSelEndColumn = 0;
    VString fPrototype;
};

// The code area of one document: what the method editor's preferences set
// on it (line numbers, font, highlighting, closing quotes, display flags,
// interface colours).
class CCodeEditorDocumentArea : public VObject {
public:
    enum : int32_t { kInterfaceColorCount = 13 };

    // With a syntax service, the area follows its preferences while it lives.
    CCodeEditorDocumentArea(VCodeEditorDocument* inDocument, VLegacyLanguageSyntax* inSyntax);
    ~CCodeEditorDocumentArea() override;
    CCodeEditorDocumentArea(const CCodeEditorDocumentArea&) = delete;
    CCodeEditorDocumentArea& operator=(const CCodeEditorDocumentArea&) = delete;
    VCodeEditorDocument* GetDocument() const { return fDocument; }

    bool fShowLineNumbers = false;
    VString fFontName;
    int32_t fFontSize = 0;
    int32_t fMatchingParenthesisStyle = 0;
    int32_t fHiliteSameWord = 0;
    bool fAutoQuote = false;
    bool fShowTabulationLine = false;
    bool fShowBlocksLines = false;
    bool fShowBlocksHilite = false;
    bool fAutoHideCollapseButton = false;
    std::array<VColor, kInterfaceColorCount> fColors{};
    int32_t fBreakListChanges = 0;   // how often the break points were told changed

    // ---- What a code view that shows running code needs
    // The statements of the shown text: the first display line (from 0) of
    // each statement, in order. Without it, a statement is its line.
    void SetStatementLines(std::vector<int32_t> inFirstLines) { fStatementLines = std::move(inFirstLines); }
    int32_t GetStatementCount() const;
    // Statement n (from 1) to its first display line; past the last
    // statement, the line after the document's last one.
    int32_t StatementToLine(int32_t inStatement) const;
    // The statement (from 1) a display line belongs to; the line after the
    // last one is the end position (statement count + 1).
    int32_t LineToStatement(int32_t inLine) const;
    // The execution pointer: its display line (-1: none) and whether it
    // is drawn in the caller style (a caller's frame is shown).
    void SetExecutionPointer(int32_t inLine, bool inCallerStyle);
    int32_t GetExecutionPointerLine() const { return fPointerLine; }
    bool IsPointerInCallerStyle() const { return fPointerCaller; }
    // The developer dragged the pointer to a display line: it moves there
    // and the pointer-moved signal fires.
    void DragExecutionPointer(int32_t inLine);
    // The first line shown; scrolling shows the line in the middle of
    // the view when it is not in sight.
    void ScrollToLine(int32_t inLine);
    int32_t GetFirstVisibleLine() const { return fFirstVisibleLine; }
    void SetVisibleLineCount(int32_t inCount) { fVisibleLines = inCount < 1 ? 1 : inCount; }
    double GetLineHeight() const { return fLineHeight; }
    // The display line at a point of the view, -1 below the last line.
    int32_t LineAtPoint(double inX, double inY) const;
    // Selects the next occurrence of the text after the selection (or,
    // backwards, the previous one before it), wrapping around; false when
    // the text is nowhere.
    bool Find(const VString& inText, bool inBackwards);
    // The area's commands: "mGTO" scrolls to the execution pointer, "mTBP"
    // adds or removes the break point of the caret's statement and "mEBP"
    // edits it, through the document's syntax service. True when known.
    bool DoCommand(OsType inCommand);
    // Signals of the area, delivered in the calling task.
    std::function<void()> fPointerMoved;
    std::function<void(int32_t inX, int32_t inY, bool inFlag)> fContextMenuAsked;
    // A context menu asked for at a point of the view.
    void AskContextMenu(int32_t inX, int32_t inY, bool inFlag)
    {
        if (fContextMenuAsked)
            fContextMenuAsked(inX, inY, inFlag);
    }

private:
    VCodeEditorDocument* fDocument;   // not owned
    std::vector<int32_t> fStatementLines;
    int32_t fPointerLine = -1;
    bool fPointerCaller = false;
    int32_t fFirstVisibleLine = 0;
    int32_t fVisibleLines = 20;
    double fLineHeight = 14;
    std::unique_ptr<VPreferencesAbonnement> fPreferences;
};

}   // namespace ovak
