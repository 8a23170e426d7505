// The styled-document area of binary forms as the form document and the
// editor hold it: the head of its "WRIT" chunk (that of every object hosting
// a view), its settings as the value bag of the "WRIP" chunk after it (kind
// "write", each defaulted key left out when it holds its default), the view
// settings of its document (resolution, zoom, page mode, what it shows,
// rulers), its rows of the property list, its templates, the preview text
// the editor shows and the run-time record (type 25) it becomes.
// Thread rule: objects belong to the task of the document that holds them.
#pragma once

#include <cstdint>
#include <memory>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/records/VFormRecords.h"

struct obj;
namespace ovak {
class VGraphicContext;
class VJsonWriteView;
}

class VLayoutWrite : public VLayoutFrame {
public:
    // A new area: enterable, automatic scroll bars, context menu, selection
    // shown, focus ring hidden, appearance 6, fixed, and the document
    // settings of a new area (72 dpi, page mode, both rulers).
    VLayoutWrite();
    // A copy of the area's settings (its bag, method, resizing and layer),
    // without the drawing and font descriptions of the form.
    VLayoutWrite(const VLayoutWrite& inOther);
    VLayoutWrite& operator=(const VLayoutWrite&) = delete;

    int16_t GetObjectType() const override { return 25; }
    int GetObjectKind() const override { return 42; }
    // The drawing kind of the automatic font: an entry.
    int GetVIObjKindForAutomaticFont() const { return 8; }

    // ---- Stored form
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    // Reads a "WRIP" chunk whose header is read: a length of 0 or less, or
    // memory that ran out, leaves the settings as they are; a length past
    // the chunk is refused.
    [[nodiscard]] int32_t ReadSettings(_GroupContext* ioContext);
    // "WRIT" whole, then "WRIP"; the first chunk-layer error.
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    // Kind 2 for an interprocess variable, else 1, the variable's name
    // when it is a lone variable, data type 9.
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;

    // ---- The settings bag (kind "write")
    [[nodiscard]] bool SaveToBag(ovak::VValueBag& ioBag) const;
    // An element that is absent leaves its settings; the document settings
    // always start again from those of an area without any (the screen's
    // resolution, embedded mode, no ruler).
    void LoadFromBag(const ovak::VValueBag& inBag);

    // ---- Settings of its own
    bool IsEnterable() const { return GetEnterableByte() != 0; }
    void SetEnterable(bool inOn);
    bool fAutomaticURL = true;
    VWriteDocumentStyle fDocument;   // the view settings of the document

    // ---- Property list: 241 the variable, 247 focusable, 537 and 538 the
    // scroll bars, 602 the resolution (1 72, 2 96, 3 the screen's), 603 the
    // zoom (choices 1 to 10), 604 the page mode (1 draft, 2 page, 3
    // embedded), 605 to 611 what the view shows, 612 and 633 the rulers.
    int CanHandleProperty(ObjectProperty inID) const override;
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // While the area is being drawn out with the tool, the property list
    // shows none of its rows.
    void SetBeingCreated(bool inOn) { fBeingCreated = inOn; }

    // Takes the entry settings, a copy of the document settings, the
    // visibility and focus of a template area.
    void ApplyTemplate(const VLayoutWrite& inTemplate);

    // The XHTML the editor's preview view shows: the variable's full name,
    // or the object's name in double quotes, beside the area's icon (a file
    // URL inside the resources folder when one is given, else the relative
    // path).
    ovak::VString GetPreviewText(const ovak::VString& inResourcesFolder = ovak::VString()) const;
    // Draws the area as the editor and the form previews show it (in the
    // editor's coordinates when given, moved by inDH, inDV): once its page
    // is open in the editor, its live document view showing its caption
    // page; otherwise its preview text laid out inside its bounds; then
    // the frame of its appearance.
    void DrawObject(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, int inDH, int inDV) const;
    // The document view the area hosts, made when its page first opens in
    // an editor (null before).
    ovak::VJsonWriteView* GetWriteView() const { return fView; }
    void DoPageOpened(short inPage) override;

    // The run-time record: a styled-document area of type 25; null when
    // memory ran out.
    obj** Convert2Obj() const;

private:
    // The hosted document view (owned as the frame's view).
    void MakeView();

    bool fBeingCreated = false;
    ovak::VJsonWriteView* fView = nullptr;
};
