// The spreadsheet area of binary forms as the form document and the editor
// hold it: its "VIEW" chunk (bounds, name, resizing, then its variable,
// hidden flag, context menu and border style) and the settings of the
// "view" chunk after it (method, events, interface, formula bar, layer),
// the property list's rows of its own, the placeholder the editor draws
// for it and the run-time record it becomes (type 26, shown by the
// embedded web engine's component).
// Thread rule: objects belong to the task of the document that holds them.
#pragma once

#include <cstdint>

#include "formeditor/objects/VIFFLayoutObjects.h"

struct obj;

class VLayoutTabulon : public EditableObject {
public:
    VLayoutTabulon() = default;

    int GetObjectKind() const override { return 43; }
    int16_t GetObjectType() const override { return 26; }
    // The area's value is an object.
    uint8_t GetDataType() const override { return 38; }

    // ---- Stored form
    // Reads the "VIEW" chunk whose header is read: a chunk that ends after
    // its resizing byte gives an area with no variable and no settings.
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    // Whether the chunk read last takes a "view" chunk.
    bool TakesSettings() const { return fNamed; }
    // Reads a "view" chunk whose header is read: a count of 0 or less, a
    // bag stream that does not read or memory that ran out leave the
    // settings as they are; a count past the chunk is refused.
    [[nodiscard]] int32_t ReadSettings(_GroupContext* ioContext);
    // Writes "VIEW" whole, then "view"; the first chunk-layer error.
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    // Its variable with data type 9 (an object).
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;

    // ---- The settings bag
    void LoadFromBag(const ovak::VValueBag& inBag);
    [[nodiscard]] bool SaveToBag(ovak::VValueBag& ioBag) const;

    // ---- Variable, interface, formula bar
    const ovak::VString& GetVarName() const { return fVariable; }
    // The object's method is named after the variable: the compiled code
    // of the form needs building again.
    void SetVarName(const ovak::VString& inName);
    // "none", "toolbar" or "ribbon"; any other text is kept as given and
    // read back as "none" from a stored form.
    const ovak::VString& GetUserInterface() const { return fUserInterface; }
    void SetUserInterface(const ovak::VString& inInterface) { fUserInterface = inInterface; }
    bool HasFormulaBar() const { return fWithFormulaBar; }
    void SetFormulaBar(bool inOn) { fWithFormulaBar = inOn; }

    // The defaults of a new area: a white fill and the variable named after
    // the object (give the object its name first).
    void DefaultObject();
    // What the caption of the placeholder shows: the variable, or for none
    // the object's name in double quotes.
    ovak::VString GetCaption() const;

    // ---- Property list: 241 the variable, 628 the interface (entries 1
    // none, 2 toolbar, 3 ribbon), 629 the formula bar (shown disabled
    // with the ribbon); no drag and drop (249, 250, 534, 536) and none of
    // the drop events (371, 376, 401). Others go to the entry object.
    int CanHandleProperty(ObjectProperty inID) const override;
    bool RefusesEvent(int inEvent) const override;
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;

    // The placeholder's picture (a path in the application's resources)
    // and caption: the area's picture and caption while the system web
    // view is present, else the forbidden picture and the localized
    // "WA_ComponentNotLoaded".
    void GetPlaceholder(ovak::VString& outPicture, ovak::VString& outCaption) const;
    // Draws the placeholder at the object's bounds (in the editor's
    // coordinates when one is given), moved by (inDH, inDV), then the
    // border of its style.
    void DrawObject(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, int inDH, int inDV) const;

    // The run-time record: a plug-in area of type 26 and kind "!webc" with
    // the settings bag; null when memory ran out.
    obj** Convert2Obj() const;

private:
    ovak::VString fVariable;
    ovak::VString fUserInterface{"none"};
    bool fWithFormulaBar = false;
    bool fNamed = true;
};
