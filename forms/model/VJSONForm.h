// VJSONForm: the definition of a project form read from its JSON form
// file, with the database, table, name and folder it belongs to. It makes
// the form descriptor (form record fields: destination, markers, shared)
// and owns the form events of JSON forms: the table of the 60 event names
// by code, and the reading and writing of "events" arrays as sets of event
// flags (flag n = the form event of code n).
// Thread rule: a definition never changes after construction and may be
// read by any task that holds it; the event table is built at start-up.
#pragma once

#include <vector>

#include "forms/drawing/VLayoutObjectDrawingSpec.h"
#include "platform/core/VBitField.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

struct obj;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;

class VJSONForm : public VObject, public IRefCountable {
public:
    // Retains the object and the folder (either may be null).
    VJSONForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName, IFolder* inFolder,
              const VJSONObject* inForm);
    ~VJSONForm() override;

    const VJSONObject* GetFormObject() const { return fForm.Get(); }
    const VString& GetName() const { return fName; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    IFolder* GetFolder() const { return fFolder.Get(); }

    // The runtime object list: a header record (type 17) with one chain of
    // object records per page, freed with ClearForm; null when the form has
    // no page.
    obj** CreateObjectList() const;
    // The "objects" object of each page (null for an empty page): page 0
    // first; a form with "pages" has at least two.
    static void GetPageObjects(const VJSONObject* inForm, std::vector<VRefPtr<VJSONObject>>& outPages);
    // The object record of one definition, null for one without a known "type".
    obj** CreateOneObject(const VString& inName, const VJSONObject* inDefinition) const;
    // Bits of obj::resizeFlags from "sizingX" and "sizingY".
    static uint8_t GetResizeAttributes(const VJSONObject* inDefinition);
    // Name, resize flags and visibility of a new record.
    static void GetCommonAttributes(obj** ioRecord, const VJSONObject* inDefinition, const VString& inName);

    // An object's edges as its JSON gives them; NaN for an edge left to be
    // computed (top, left, bottom, right).
    struct RawBounds {
        double top, left, bottom, right;
    };
    // The rectangle from "left", "top", "right", "bottom", "width" and
    // "height", each axis on its own; edges beyond the 16-bit range are
    // clamped. inRaw may be null.
    static void GetBounds(const VJSONObject* inDefinition, Rect& outRect, RawBounds* outRaw);

    // Looks of objects: colours ("automatic", "transparent" or a CSS colour),
    // the drawing specification with its defaults, the dash pattern and the
    // border style words.
    static bool GetColor(const VJSONObject* inJSON, const VString& inKey, bool inLine, V8ZColor& ioColor);
    static VLayoutObjectDrawingSpec CreateDrawingSpec(const VJSONObject* inJSON, const V8ZColor& inDefaultFill,
                                                      const V8ZColor& inDefaultStroke);
    static void GetDashArray(const VJSONObject* inJSON, VLayoutObjectDrawingSpec& ioSpec);
    static int GetBorderStyle(const VJSONObject* inJSON, int inDefault);
    static void ConvertAppearanceToJSON(int inStyle, VJSONObject* ioJSON);

    // Builders of the shapes: "rectangle" (type 2, or 3 with "borderRadius"),
    // "oval" (type 4) and "line" (type 6).
    obj** CreateObjRectangle(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjOval(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjLine(const VString& inName, const VJSONObject* inDefinition) const;

    // A new descriptor owned by the caller.
    VFormInfo* CreateFormInfo(int inFormID, bool inTrashed) const;

    // "destination": 1 "detailScreen", 2 "listScreen", 3 "detailPrinter",
    // 4 "listPrinter"; 0 for anything else or a null object.
    static int16_t GetFormDestination(const VJSONObject* inForm);
    static void ConvertFormDestinationToJSON(VJSONObject* ioForm, short inDestination);
    // The marker positions of the form (slots of rform::markers), made
    // non-decreasing: first header, extra headers, body, breaks, footer.
    void GetMarkers(const VJSONObject* inForm, int* outBreakCount, int* outExtraHeaderCount,
                    short (&outMarkers)[23]) const;

    static constexpr int kLastFormEvent = 60;

    // The table is built once at start-up, before any task runs; this call
    // is kept for the callers that make sure of it and does nothing.
    static void InitMapEvents() {}
    // For a code from 1 to 60, the event's name (empty for 55) and true;
    // otherwise the name is cleared and the result is false.
    static bool GetFormEventName(int inCode, ovak::VString& outName);
    // The code of an event name (exact, case-sensitive), 0 when unknown.
    static int GetFormEventCode(const ovak::VString& inName);
    // Sets the flags of the json's "events" array (names and whole numbers
    // 1..60; anything else is ignored); flags already set stay set. False,
    // with the flags untouched, when "events" is absent or not an array.
    static bool GetScriptFlags(const ovak::VJSONObject* inJSON, ovak::VBitField<64>& ioFlags);
    // Writes "events" with the names of the set flags 1..60 in code order;
    // an empty set (or one with only nameless flags) writes nothing.
    static void ConvertScriptFlagsToJSON(const ovak::VBitField<64>& inFlags, ovak::VJSONObject* ioJSON);

private:
    void FillHeader(obj** ioHeader) const;
    void CollectEntryOrders(obj** ioHeader) const;

    VRefPtr<const VJSONObject> fForm;
    VString fName;
    V8ZDatabase* fDatabase;
    VDB8ZTableProxy* fTable;
    VRefPtr<IFolder> fFolder;
};

}  // namespace ovak
