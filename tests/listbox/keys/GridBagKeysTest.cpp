// The list box bag keys: what a description that leaves a key out reads.
#include <gtest/gtest.h>

#include "listbox/GridBagKeys.h"
#include "platform/core/VValueBag.h"

namespace {

struct NumberCase {
    const char* fName;
    int64_t fRead;
    int64_t fDefault;
};

template <class T, class V>
NumberCase Of(const char* inName, const ovak::StBagKeyWithDefault<T, V>& inKey, int64_t inDefault)
{
    ovak::VValueBag empty;
    return {inName, int64_t(inKey.Get(&empty)), inDefault};
}

}   // namespace

// Each typed key read from a bag without it gives its default.
TEST(GridBagKeys, AnAbsentKeyReadsItsDefault)
{
    using namespace GridBagKeys;
    const NumberCase cases[] = {
        Of("width", width, 120),
        Of("min_width", min_width, 10),
        Of("max_width", max_width, 32000),
        Of("choice_list", choice_list, -1),
        Of("required_list", required_list, -1),
        Of("excluded_list", excluded_list, -1),
        Of("style_sheet", style_sheet, -1),
        Of("choice_list_savemode", choice_list_savemode, 1),
        Of("selection", selection, 3),
        Of("value_kind", value_kind, 1),
        Of("source", source, 0),
        Of("location", location, 1),
        Of("boolean", boolean, 2),
        Of("footercontent", footercontent, 0),
        Of("horizontal_alignment", horizontal_alignment, 7),
        Of("dh_pixel", dh_pixel, 20),
        Of("linkID", linkID, -1),
        Of("column_resizing", column_resizing, 1),
        Of("font_automatic", font_automatic, 0),
        Of("bag_version", bag_version, 0),
        Of("kind", kind, 0),
        Of("script", script, 0),
        Of("choice_list_ref", choice_list_ref, 0),
        Of("required_list_ref", required_list_ref, 0),
        Of("excluded_list_ref", excluded_list_ref, 0),
        Of("transparent", transparent, 0),
        Of("is8zcolor", is8zcolor, 0),
        Of("choice_list_autoinsert", choice_list_autoinsert, 0),
        Of("truncate_with_ellipsis", truncate_with_ellipsis, 1),
        Of("show_h_scrollbar", show_h_scrollbar, 1),
        Of("blank_if_null", blank_if_null, 0),
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.fRead, c.fDefault) << c.fName;
}

// A value written and read back through its key, whatever kind of value
// the bag held it in; the key's text is its name.
TEST(GridBagKeys, ValuesRoundTripAndKeysAreTheirNames)
{
    using namespace GridBagKeys;
    ovak::VValueBag bag;
    width.Set(&bag, 300);
    location.Set(&bag, 3);
    transparent.Set(&bag, true);
    choice_list_ref.Set(&bag, 77);
    EXPECT_EQ(width.Get(&bag), 300);
    EXPECT_EQ(location.Get(&bag), 3);
    EXPECT_TRUE(transparent.Get(&bag));
    EXPECT_EQ(choice_list_ref.Get(&bag), 77);
    // A width stored as a 16-bit value by an older writer reads the same.
    (void)bag.SetAttribute(width.GetKey(), ovak::VWord(250));
    EXPECT_EQ(width.Get(&bag), 250);
    // Writing the default leaves the key out: both bags read alike.
    selection.Set(&bag, 3);
    EXPECT_FALSE(bag.AttributeExists(selection.GetKey()));
    EXPECT_EQ(selection.Get(&bag), 3);
    EXPECT_STREQ(choice_list_ref.GetKey().GetKeyUTF8(), "choice_list_ref");
    EXPECT_STREQ(GridBagKeys::size.GetKeyUTF8(), "size");
}
