// Style sets: the fonts, justification, look, appearance and colours that
// the objects of a generated form take by style number. Odd numbers up to
// 999 are field styles, even numbers label styles, numbers above 999 the
// other texts (group boxes, titles, variable displays, captions); a style
// the set lacks falls back to the sample's base style (or base + 1).
// Stored as "StyS": version 1, ID, count, then the styles (20 bytes of
// words, a font-name length byte, the name, a pad byte when the name's
// length is even). Noted change: the styles are walked against the
// block's size when the set loads, and a set whose count or names pass
// its end is refused, as one of another version is.
// Thread rule: a set belongs to the sample that loaded it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

class LayoutObject;

namespace ovak {

class VGraphicContext;
class V8ZColor;

// One style, as decoded from the set.
struct FormGenStyle {
    int16_t number = 0;
    int16_t sheetMode = -1;   // -1 explicit font, 0 the automatic style sheet
    int16_t fontNumber = 0;
    int16_t face = 0;
    int16_t size = 12;
    int16_t justification = 0;
    int16_t look = 0;
    int16_t appearance = 0;
    int16_t foreground = 0;
    int16_t background = 0;   // -10: transparent
    VString fontName;
};

class AStyleSet : public VObject {
public:
    static constexpr int16_t kTransparent = -10;

    // A set from its stored block (native order); null when the block is
    // damaged or of another version. inBuiltIn settles the style-sheet
    // mode of each style (xResolveStyle).
    static std::unique_ptr<AStyleSet> FromBlock(std::vector<uint8_t> inBlock, int16_t inID, bool inBuiltIn);
    // ID above 0: the application's set; 0 or below: the host database's
    // set −ID. Null when missing or refused.
    static std::unique_ptr<AStyleSet> aLoadStyleSet(int16_t inID);
    // A built-in style keeps an explicit font (−1) unless the host database
    // has an automatic style sheet, which it then uses (mode 0, size 0,
    // font 1).
    static void xResolveStyle(FormGenStyle& ioStyle);

    int16_t GetID() const { return fID; }
    int16_t GetBaseStyle() const { return fBaseStyle; }
    void SetBaseStyle(int16_t inStyle) { fBaseStyle = inStyle; }
    int32_t GetCount() const { return int32_t(fStyles.size()); }

    // The style, or its fallback; null when neither (and always for a set
    // of fewer than two styles).
    const FormGenStyle* aGetStyle(int16_t inNumber) const;
    bool aIsStyleThere(int16_t inNumber) const;
    // Applies the style to an editor object; nothing for no style.
    void aSetStyle(::LayoutObject* ioObject, int16_t inNumber) const;
    // Makes the style's font current in a measuring context.
    void aSetStyleAsCurrent(VGraphicContext& ioContext, int16_t inNumber) const;
    // The stored block, in native order, with its ID written.
    const std::vector<uint8_t>& GetBlock() const { return fBlock; }

    // The font name a style draws with.
    static VString FontNameOf(const FormGenStyle& inStyle);
    // A legacy colour index as a colour (1000, 1001 the automatic ones).
    static V8ZColor GetIndexedColor(int16_t inIndex, bool inBackground);

private:
    AStyleSet() = default;
    const FormGenStyle* Find(int16_t inNumber) const;

    std::vector<uint8_t> fBlock;
    std::vector<FormGenStyle> fStyles;
    // The descriptions each style gave, by style, object type, whether it
    // takes the font and whether it is filled.
    mutable std::map<std::tuple<int16_t, int16_t, bool, bool>, std::pair<VRefPtr<VValueBag>, VRefPtr<VValueBag>>>
        fApplied;
    int16_t fID = 0;
    int16_t fBaseStyle = 1;
};

}   // namespace ovak
