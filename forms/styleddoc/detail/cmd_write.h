// The language commands on styled documents that work on a document object
// (a document or a range of one, built on IWriteIntf): the helpers they
// share to read the target, turn language positions into document ones and
// apply a replace mode, and the installation of their handlers in the
// command table. Commands that need the area of a form showing the
// document reach it through VWriteAreaHooks, which the area fills in.
// Thread rule: the language process that runs the command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/text/VWriteIntf.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;
class VFormContext;
class VFormObjectRef;
class VFormObject_Write;

namespace ovak {

class VCache8ZVariables;
class VDocCache8ZExp;
class VDocTextLayout;
class VGraphicContext;
class VStyledTextEditView;
struct runtime8zLink;

// Installs the handlers of the styled-document commands built so far.
void InstallWriteCommands();

// The document interface of object parameter n, retained; null with
// "wri1" 107 raised when the parameter is not a document object.
[[nodiscard]] IWriteIntf* _WRRetainObjectInterface(runtime8zLink* inLink, int inNumber);
// The document of object parameter n, retained; null with "wri1" 107
// raised when the parameter is no document object or a range or element
// of one.
[[nodiscard]] IWriteIntf* _WRRetainDocumentInterface(runtime8zLink* inLink, int inNumber);
// The values a document shows for its expressions, through the references
// delegate: computed through the formula command filter (with the
// document's variables when given), the error prefix and number in place
// of a value that fails.
[[nodiscard]] VRefEvaluator WriteMakeEvaluator(VDBLanguageContext* inContext,
                                               const VCache8ZVariables* inVariables = nullptr);

// A cache of expression values for a document's layout (count 1): its
// variables hold the layout's page number and count, and its evaluator
// reads them.
[[nodiscard]] VDocCache8ZExp* WriteCreateCache8ZExp(VDBLanguageContext* inContext, VDocTextLayout* inLayout,
                                                    bool inPassDone);
// Computes the expressions of a document: those that read the page with
// the page their paragraph is laid out on (and the page count), through a
// layout made only when [inStart, inEnd) holds such expressions.
void WriteDocEvalExpressions(VDBLanguageContext* inContext, VDocText& ioDoc, int32_t inStart, int32_t inEnd);

// Returns the interface as a new language object (a null object for none).
void _WRReturnJSONObject(runtime8zLink* inLink, IWriteIntf* inIntf);
// The language context that evaluates a document's expressions: the
// command's form's (else the calling code's), or the context of the
// database that owns the document when it is another one.
VDBLanguageContext* WriteGetDBLanguageContext(runtime8zLink* inLink, IWriteIntf* inIntf);
VDBLanguageContext* WriteGetDBLanguageContext2(VFormContext* inForm, IWriteIntf* inIntf);

// The area of the command's form that a target designates (by name or by
// variable): the current object when it matches, else, by name, the form's
// object of that name, by variable the first visible area whose document
// this area's view shows, else the first visible one, else a hidden one.
// outHasView: the document is attached to the area's own view (its
// selection and undo may be used). Null outside a form or without a match.
VFormObject_Write* _WRGetObjectFromObjectRef(runtime8zLink* inLink, const VFormObjectRef& inRef, bool& outHasView);
// Reads the target at ioPosition (0-based: "*" and a name, or a variable;
// the position advances past it) and finds its area as above.
VFormObject_Write* _WRGetObjectFromTarget(runtime8zLink* inLink, int& ioPosition, bool& outHasView);
// The area of the command's form that shows the document of object
// parameter n, with the same preference. For a range parameter outRange
// gets its interface (one reference) whenever an area is found.
VFormObject_Write* _WRGetObjectFromRange(runtime8zLink* inLink, int inNumber, bool& outHasView,
                                         VRefPtr<IWriteIntf>& outRange);

// The special positions (0-based) of the range parameters.
enum : int32_t {
    kWritePos_End = -1,                 // the end of the text
    kWritePos_SelectionStart = -1001,   // the start of the area's selection
    kWritePos_SelectionEnd = -1002,     // the end of the area's selection
    kWritePos_EndNotGiven = -10000,     // only a start was given
};
// Reads an optional start and end (1-based) from parameter ioNext on into
// 0-based positions (an end not given: kWritePos_EndNotGiven); without
// them, the area's selection when an area is given (a reversed one: the
// whole text), else the caller's presets.
void _WRParseRangeParams(runtime8zLink* inLink, int& ioNext, int32_t& ioStart, int32_t& ioEnd,
                         const VFormObject_Write* inArea);
// Turns a position, special values included, into a document position
// (inToInternal) or a language one. The selection values need the area's
// view; without one they stand for the end. False for another negative
// value.
bool _WRTextConvertPos(const VStyledTextEditView* inView, const IDocText& inText, int32_t& ioPos, bool inToInternal);
// The same for a range; with a view the end must not come before the
// start.
bool _WRTextConvertRange(const VStyledTextEditView* inView, const IDocText& inText, int32_t& ioStart, int32_t& ioEnd,
                         bool inToInternal);
// The flow of a document a view edits: the header or footer of its focus
// while the document has it, else the body (null without a document).
VDocFlow* WriteViewFlow(const VStyledTextEditView* inView, VDocText* inDoc);
// The selection of the view that shows the document, as a range object
// interface (one reference): the selected floating element, else the text
// selection, in the frame the view edits. Null when no view shows the
// document.
[[nodiscard]] IWriteIntf* WriteRetainSelectedRange(IWriteIntf* inIntf);

// Turns 1-based language positions into document positions: 0 stands for
// the end of the text, both are clamped into the text and the end is never
// before the start.
void _WRNormalizeTextRange(IWriteIntf* inIntf, int32_t& ioStart, int32_t& ioEnd);
// Reads (name, value) pairs from parameter ioNext on, while both are
// present, into attribute ids and JSON values (a trailing name is
// ignored); with inRestricted only the ids 1, 17 and 71 to 83 are taken.
// False after the first error (raised): nothing is to be applied.
[[nodiscard]] bool _WRSetNodeAttributes(runtime8zLink* inLink, IWriteIntf* inTarget, int& ioNext,
                                        std::vector<int32_t>& ioIDs, std::vector<VJSONValue>& ioValues,
                                        bool inRestricted);
// Reads (name, variable) pairs into attribute ids and the value type each
// variable asks for. False after the first error (raised).
[[nodiscard]] bool _WRGetNodeAttributes(runtime8zLink* inLink, IWriteIntf* inTarget, int& ioNext,
                                        std::vector<int32_t>& ioIDs, std::vector<IWriteIntf::ePropValueType>& ioTypes);

// The options of WritePrint: the language passes 0 or 1, the area's print
// action what its view shows.
enum : uint32_t {
    kWritePrint_WYSIWYG = 1,
    kWritePrint_HideHeaders = 2,
    kWritePrint_HideFooters = 4,
    kWritePrint_HideBackgrounds = 8,
    kWritePrint_KeepExpressions = 16,   // printed with the values they hold
};
// Prints a document, or the pages a range or section of it lies on, to the
// print manager's printer (the area's print action calls it too). False
// with the error on the task's stack when the printer document cannot be
// opened.
[[nodiscard]] bool WritePrint(VDBLanguageContext* inContext, IWriteIntf* inTarget, uint32_t inFlags);
// Copies a document's page size and orientation into the print settings.
void WritePageSetup(IWriteIntf* inTarget);
// When the component prints without antialiasing (its debug option),
// switches antialiasing off on the context and gives its text hard edges,
// noting what they were; false, the context untouched, otherwise. The
// caller gives the noted state back with WriteNoAntialiasEnd.
bool WriteNoAntialiasBegin(VGraphicContext& ioContext, bool& outWasAntialiased, uint32_t& outOldFlags);
void WriteNoAntialiasEnd(VGraphicContext& ioContext, bool inWasAntialiased, uint32_t inOldFlags);
// The text that stands for a picture given as a value: the MIME type of its
// bytes, empty for bytes of no known type.
VString WritePictureAltText(const std::string& inBytes);

namespace wrcmd {

// The document text of a command's target for the command's scope: null,
// with "wri1" 107 raised, when the target has none, or none it may change
// when the command writes.
class StWriteText {
public:
    StWriteText(IWriteIntf* inTarget, bool inReadOnly) : fScope(inTarget, fText, inReadOnly, true)
    {
        if (fText == nullptr || (!inReadOnly && fText->IsReadOnly())) {
            (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
            fText = nullptr;
        }
    }
    IDocText* Get() const { return fText; }

private:
    IDocText* fText = nullptr;   // set by fScope, which is made after it
    stWriteGetDocumentInterface fScope;
};

// The replace modes of the text changing commands.
enum eReplaceMode : uint32_t {
    kReplace_Whole = 0,             // the range is replaced; a kept range covers the new text
    kReplace_AtStart = 1,           // inserted at the start; a kept range grows
    kReplace_AtEnd = 2,             // inserted at the end; a kept range grows
    kReplace_WholeCollapse = 4,     // replaced; a kept range collapses after the new text
    kReplace_AtStartMove = 8,       // inserted at the start; a kept range moves
    kReplace_AtEndUnchanged = 16,   // inserted at the end; a kept range stays
};

// Reads the mode of parameter n and the optional range behaviour of n + 1
// (1 folds modes 0, 1 and 2 into 4, 8 and 16). False with language error 59
// raised for a value outside the table or a behaviour other than 0 or 1.
[[nodiscard]] bool ReadReplaceMode(runtime8zLink* inLink, int inNumber, uint32_t& outMode);
// The same for a mode that may carry option bits besides the replace
// mode (those of inOptionMask, given back in outOptions): a mode with any
// other bit above 16 set is refused.
[[nodiscard]] bool ReadReplaceMode(runtime8zLink* inLink, int inNumber, uint32_t inOptionMask, uint32_t& outMode,
                                   uint32_t& outOptions);
// True for one of the six modes of the table.
bool IsReplaceMode(uint32_t inMode);
// Where a mode puts new content in [inStart, inEnd).
void InsertionRange(uint32_t inMode, int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd);
// The range a kept target covers after inInserted characters went in by a
// mode (the table of the replace modes).
void RangeAfterChange(uint32_t inMode, int32_t inInserted, int32_t& ioStart, int32_t& ioEnd);

// The target of a text change: a range given by the caller is kept (and
// updated afterwards); any other target is replaced by a temporary range
// over its characters.
struct ChangeTarget {
    VRefPtr<IWriteIntf> fRange;
    bool fKept = false;
};
[[nodiscard]] ChangeTarget NormalizeChangeTarget(IWriteIntf* inTarget);

}   // namespace wrcmd

}   // namespace ovak
