// VGridHeader: the header cell of a list box column: its name, title, the
// variable through which the language reads and sets the column's sort
// order, its own font, the settings of its icon, its tip text and help
// tip; with its value bag element (kind "header").
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>

#include "listbox/VGridHeaderFooter.h"
#include "toolbox/VDescription.h"
#include "platform/core/IBaggable.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VFormGrid;
class VGridColumn;
class VGridFont;
class VGridVariable;
struct _GroupContext;
struct CustomClientFrame;

namespace ovak {
class VJSONObject;
}

class VGridHeader : public VGridHeaderFooter, public ovak::IBaggable {
public:
    explicit VGridHeader(VGridColumn* inColumn, const ovak::VString* inTitle = nullptr);
    VGridHeader(const VGridHeader&) = delete;
    VGridHeader& operator=(const VGridHeader&) = delete;
    ~VGridHeader() override;

    const ovak::VString& GetTitle() const { return fTitle; }
    void SetTitle(const ovak::VString& inTitle) { fTitle = inTitle; }

    // The own font, else the default header font.
    void GetFont(VGridFont& outFont) const;
    void SetFont(const VGridFont& inFont, int32_t inFlags);
    bool HasOwnFont() const { return fFont != nullptr; }

    // Icon settings; each change of source or name is counted until the
    // icon is built again.
    void SetIconSource(uint8_t inSource);
    uint8_t GetIconSource() const { return fIconSource; }
    void SetIconNameId(const ovak::VString& inName);
    const ovak::VString& GetIconNameId() const { return fIconNameId; }
    void SetIconLocation(uint8_t inLocation) { fIconLocation = inLocation; }
    uint8_t GetIconLocation() const { return fIconLocation; }
    int32_t GetIconChanges() const { return fIconChanges; }

    // Writes the order into the header variable; with update the write is
    // not read back as a change from the language.
    void SetSortOrder(int32_t inOrder, bool inUpdate);
    int32_t GetSortOrder() const { return fSortOrder; }
    bool IsSortChanged() const { return fSortChanged; }
    void ClearSortChanged() { fSortChanged = false; }
    // Reads the sort order back when the variable changed; true then.
    bool DoSynchronize();
    // Binds the header variable at form load (a long integer, 0 when new).
    void DoCreateVariable(VFormGrid* inGrid);

    // Copies the font, title, tip and icon settings (not names nor variables).
    void Duplicate(const VGridHeader& inOther);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The JSON object of the header in a JSON form description (one count
    // for the caller), from the writer installed at start-up; null before.
    ovak::VJSONObject* RetainJSONDescription() const;
    // The binary record of a header; the first failing read ends it.
    [[nodiscard]] int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);

private:
    ovak::VString fTitle;
    std::unique_ptr<VGridFont> fFont;
    ovak::VString fIconNameId;
    uint8_t fIconSource = 0;
    uint8_t fIconLocation = 1;
    int32_t fIconChanges = 0;
    int32_t fSortOrder = 0;
    bool fSortChanged = true;
};
