// The class styles of one document: kept by target node type (paragraphs,
// images, the other kinds) and class name, with a stamp that every change
// increases. A new manager holds the document's default paragraph class.
// Thread rule: as its document (one task at a time); counting is atomic.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/text/VDocNode.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDocClassStyleManager : public VObject, public IRefCountable {
public:
    // The class name and element name of the default paragraph class.
    static constexpr const char* kParaClassNormal = "normal";
    static constexpr const char* kParaElementName = "p";

    // Bound to the document, which must outlive the manager.
    explicit VDocClassStyleManager(VDocText* inDoc);
    ~VDocClassStyleManager() override = default;
    VDocClassStyleManager(const VDocClassStyleManager&) = delete;
    VDocClassStyleManager& operator=(const VDocClassStyleManager&) = delete;

    VDocText* GetDocument() const { return fDoc; }
    uint32_t GetStamp() const { return fStamp; }

    size_t GetClassStyleCount(eDocNodeType inTarget) const;
    // The class style of that target type and class name (exact), retained;
    // null when there is none.
    [[nodiscard]] VDocClassStyle* RetainClassStyle(eDocNodeType inTarget, const VString& inClass) const;
    // The class style at an index of its target type, retained; null outside.
    [[nodiscard]] VDocClassStyle* RetainClassStyle(eDocNodeType inTarget, size_t inIndex) const;
    // Keeps the class style (a count of its own) under its target type and
    // class name, in place of one of the same name. A null style or one
    // without a class name is refused (false).
    bool AddOrReplaceClassStyle(VDocClassStyle* inStyle);
    // False when there is none of that name.
    bool RemoveClassStyle(eDocNodeType inTarget, const VString& inClass);

private:
    // A document that takes another one's contents takes its manager.
    friend class VDocText;
    using Styles = std::vector<VRefPtr<VDocClassStyle>>;

    // The document's default paragraph class ("p" of class "normal").
    void InitParaClassNormal();
    Styles& StylesOf(eDocNodeType inTarget);
    const Styles& StylesOf(eDocNodeType inTarget) const;

    VDocText* fDoc;
    Styles fParagraphStyles;
    Styles fImageStyles;
    Styles fOtherStyles;
    uint32_t fStamp = 0;
};

}   // namespace ovak
