// The markers of a list form: lines read and corrected into their order,
// set with and without the following markers moving along, inserted and
// deleted, and changed through the form's property protocol with undo.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// The properties work directly on the parsed object kept in fRoot. Corrections made while loading
// and later changes land in it, so its text shows what would be saved.
struct MarkersOver {
    explicit MarkersOver(const std::string& inJSON) : fRoot(Parse(inJSON))
    {
        // The settings have to be handed over before Load, which reads the markers from them and
        // raises those out of order.
        fProps.SetLoadedSettings(fRoot.Get());
        fProps.Load();
    }
    VFormMarkers& Markers() { return fProps.fMarkers; }
    VJSONFormPropsAccessor& Accessor() { return fProps.GetAccessor(); }
    // Every marker in index order: "h10,h20|b40|k50|f60".
    std::string Lines()
    {
        // The markers are joined by single spaces, the letter giving the kind: headers 10 and 20,
        // body 40, break 80 and footer 90 read "h10 h20 b40 k80 f90".
        std::string text;
        for (int i = 0; i < Markers().GetCount(); ++i) {
            VFormMarkers::MarkerKind kind = VFormMarkers::kHeader;
            const int value = Markers().GetValue(i, &kind);
            // The kind is used as an index into the four letters, so this holds only while the
            // enumerators run from 0 to 3 in the order header, body, break, footer.
            text += (i == 0 ? "" : " ") + std::string(1, "hbkf"[kind]) + std::to_string(value);
        }
        return text;
    }
    // Declared before fProps so that the object the properties were loaded from is released after
    // them.
    VRefPtr<VJSONObject> fRoot;
    VLayoutDocumentProps fProps;
};

}   // namespace

// Reading goes from top to bottom and no marker may lie above the one before it. A marker that is
// too low in value takes the previous line, and this is written back only if the form defines that
// marker.
TEST(LayoutMarkers, LinesAreReadAndRaisedIntoTheirOrder)
{
    struct Case {
        const char* name;
        const char* json;
        const char* lines;
        const char* written;   // the form afterwards
    };
    // Integer cutting comes before the ordering: in [2.7,"x"] the first line becomes 2, the second
    // reads 0 and is raised to 2, so the form then holds [2,2].
    const Case cases[] = {
        {"no markers: one of each at 0", "{}", "h0 b0 k0 f0", "{}"},
        {"a header array below its first line is raised in the form", R"({"markerHeader":[10,5]})",
         "h10 h10 b10 k10 f10", R"({"markerHeader":[10,10]})"},
        {"a defined body below the header is raised in the form", R"({"markerHeader":30,"markerBody":5})",
         "h30 b30 k30 f30", R"({"markerHeader":30,"markerBody":30})"},
        {"an undefined body reads the header's line, the form unchanged", R"({"markerHeader":30})", "h30 b30 k30 f30",
         R"({"markerHeader":30})"},
        {"breaks and footer in order stay", R"({"markerBody":10,"markerBreak":[20,30],"markerFooter":40})",
         "h0 b10 k20 k30 f40", R"({"markerBody":10,"markerBreak":[20,30],"markerFooter":40})"},
        {"lines are cut to integers, other values read 0", R"({"markerHeader":[2.7,"x"],"markerBody":9})",
         "h2 h2 b9 k9 f9", R"({"markerHeader":[2,2],"markerBody":9})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructing the object already reads and corrects the markers, so the comparisons below
        // need no further call.
        MarkersOver form(c.json);
        EXPECT_EQ(form.Lines(), c.lines);
        EXPECT_EQ(Text(form.fRoot.Get()), c.written);
    }
}

// A new line that leaves its room is handled in one of three ways: the following markers move by
// the same distance, the line is clamped to its neighbour, or, when strict, the change is refused
// and nothing moves.
TEST(LayoutMarkers, ChangesMoveTheFollowingMarkersOrStayInTheirRoom)
{
    constexpr const char* kForm = R"({"markerHeader":[10,20],"markerBody":40,"markerBreak":80,"markerFooter":90})";
    enum Op { kBody, kHeader, kBreak, kFooter, kInsertHeader, kDeleteHeader };
    struct Case {
        const char* name;
        const char* json;
        Op op;
        int index;
        int value;
        bool moveFollowing;   // for insertions: asGiven of the footer
        bool strict;
        bool changed;
        const char* lines;
    };
    // Moving keeps the distances. Body 40 to 100 is a step of 60, so break 80 becomes 140 and
    // footer 90 becomes 150. Without moving, the body stops at the break, 80. Below the headers it
    // stops at the largest one, 20. Inserting at index 0 puts the new line after that header, so
    // 15 fits between 10 and 20. Eleven headers are the most a form can have.
    const Case cases[] = {
        {"body clamped to the first break", kForm, kBody, 0, 100, false, false, true, "h10 h20 b80 k80 f90"},
        {"body moved with what follows", kForm, kBody, 0, 100, true, false, true, "h10 h20 b100 k140 f150"},
        {"body below the headers, strict: refused", kForm, kBody, 0, 15, false, true, false, "h10 h20 b40 k80 f90"},
        {"body below the headers: the largest header", kForm, kBody, 0, 15, false, false, true, "h10 h20 b20 k80 f90"},
        {"header moved with everything after it", kForm, kHeader, 0, 15, true, false, true, "h15 h25 b45 k85 f95"},
        {"header clamped to the next marker", kForm, kHeader, 1, 60, false, false, true, "h10 h40 b40 k80 f90"},
        {"header beyond the next, strict: refused", kForm, kHeader, 1, 60, false, true, false, "h10 h20 b40 k80 f90"},
        {"header that does not exist", kForm, kHeader, 2, 30, false, false, false, "h10 h20 b40 k80 f90"},
        {"break moved with the footer", kForm, kBreak, 0, 85, true, false, true, "h10 h20 b40 k85 f95"},
        {"break clamped to the footer", kForm, kBreak, 0, 99, false, false, true, "h10 h20 b40 k90 f90"},
        {"footer below the last break: raised", kForm, kFooter, 0, 5, false, false, true, "h10 h20 b40 k80 f80"},
        {"footer as given", kForm, kFooter, 0, 5, true, false, true, "h10 h20 b40 k80 f5"},
        {"a header inserted in its room", kForm, kInsertHeader, 0, 15, false, true, true, "h10 h15 h20 b40 k80 f90"},
        {"a header outside its room takes the line before", R"({"markerHeader":10,"markerBody":40})", kInsertHeader, 0,
         50, false, false, true, "h10 h10 b40 k40 f40"},
        {"a header outside its room, strict: refused", R"({"markerHeader":10,"markerBody":40})", kInsertHeader, 0, 50,
         false, true, false, "h10 b40 k40 f40"},
        {"a twelfth header is refused", R"({"markerHeader":[0,0,0,0,0,0,0,0,0,0,0]})", kInsertHeader, 10, 0, false,
         false, false, "h0 h0 h0 h0 h0 h0 h0 h0 h0 h0 h0 b0 k0 f0"},
        {"the first header is never deleted", kForm, kDeleteHeader, 0, 0, false, false, false, "h10 h20 b40 k80 f90"},
        {"a further header is deleted", kForm, kDeleteHeader, 1, 0, false, false, true, "h10 b40 k80 f90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case parses the form anew, because the calls below write into it.
        MarkersOver form(c.json);
        VFormMarkers& m = form.Markers();
        VJSONFormPropsAccessor& a = form.Accessor();
        bool changed = false;
        switch (c.op) {
            case kBody:
                changed = m.SetBody(c.value, c.moveFollowing, c.strict, a);
                break;
            case kHeader:
                changed = m.SetHeader(c.index, c.value, c.moveFollowing, c.strict, a);
                break;
            case kBreak:
                changed = m.SetBreak(c.index, c.value, c.moveFollowing, c.strict, a);
                break;
            case kFooter:
                // The footer has nothing after it to move, so the flag has another meaning here:
                // true keeps the given line even if it lies above the last break. There is no
                // strict mode for it.
                changed = m.SetFooter(c.value, c.moveFollowing, a);
                break;
            case kInsertHeader:
                // Insertion never moves the other markers, so moveFollowing is not passed and has
                // no effect in these cases.
                changed = m.InsertHeader(c.index, c.value, c.strict, a);
                break;
            case kDeleteHeader:
                changed = m.DeleteHeader(c.index, a);
                break;
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(form.Lines(), c.lines);
        // What the markers hold is what the form holds; a footer typed
        // above the last break is raised when the form is read again.
        MarkersOver again(Text(form.fRoot.Get()));
        if (c.op == kFooter && c.moveFollowing)
            EXPECT_EQ(again.Lines(), "h10 h20 b40 k80 f80");
        else
            EXPECT_EQ(again.Lines(), c.lines);
    }
}

// Here the markers are changed by property id, as the property list does it: 60 is the body, 61
// the first header line and the ids after it the further header lines.
TEST(LayoutMarkers, MarkerPropertiesChangeTheFormWithUndo)
{
    RegisterTestWidgets();
    VRefPtr<VJSONObject> root =
        Parse(R"({"destination":"listScreen","markerHeader":10,"markerBody":40,"markerFooter":90,"pages":[null,{}]})");
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    ASSERT_EQ(document.LoadFromJSON(root.Get(), false), 1);
    const std::string original = Text(root.Get());
    // Every SetProperty call needs these two as output, but their values are not checked here.
    bool refresh = false, redraw = false;

    // The second header line is added after the first one.
    VJSONLayoutCommand second;
    second.SetLong(20, false);
    // The second line does not exist yet, so setting it inserts it. The form had a single number
    // under the key, which turns into an array.
    ASSERT_TRUE(document.SetProperty(62, &second, refresh, redraw));
    EXPECT_NE(Text(root.Get()).find(R"("markerHeader":[10,20])"), std::string::npos) << Text(root.Get());
    VJSONLayoutCommand shown;
    document.GetProperty(62, &shown);
    EXPECT_EQ(shown.GetLong(), 20);
    // A line beyond the next one that could be added is refused.
    VJSONLayoutCommand far;
    far.SetLong(30, false);
    // There are two header lines now, so 63 is the only one that could be added and 64 would leave
    // a gap. The value is not the reason: 30 would fit between 20 and the body at 40.
    EXPECT_FALSE(document.SetProperty(64, &far, refresh, redraw));

    // An empty value takes the second line away; for the body it is refused
    // and the command shows the body again.
    VJSONLayoutCommand none;
    none.SetString(VString(), false);
    ASSERT_TRUE(document.SetProperty(62, &none, refresh, redraw));
    // The array stays an array with one element and does not fall back to a plain number.
    EXPECT_NE(Text(root.Get()).find(R"("markerHeader":[10])"), std::string::npos) << Text(root.Get());
    VJSONLayoutCommand emptyBody;
    emptyBody.SetString(VString(), false);
    EXPECT_FALSE(document.SetProperty(60, &emptyBody, refresh, redraw));
    // The refused command was filled with an empty text. The call put the current body line into
    // it, so the caller can show the valid value again.
    EXPECT_EQ(emptyBody.GetLong(), 40);

    // Each change is one undo step back to the form as it was.
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    EXPECT_FALSE(document.CanUndo());
    // Undo brings back the plain number of the loaded form, not an array with one element.
    EXPECT_EQ(Text(root.Get()).find("markerHeader\":["), std::string::npos) << Text(root.Get());
    VJSONLayoutCommand first;
    document.GetProperty(61, &first);
    EXPECT_EQ(first.GetLong(), 10);
    // Redo repeats the older of the two steps first, the adding of the second line, so 20 is back.
    ASSERT_TRUE(document.Redo());
    document.GetProperty(62, &shown);
    EXPECT_EQ(shown.GetLong(), 20);
}
