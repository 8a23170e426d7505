// Every type of the widget table: a new object made from its template is
// the table's class, reads, writes its type, draws and measures; one read
// from a form and saved unchanged gives its JSON back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formeditor/widgets/VJsonWidgets.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

TEST(WidgetTable, EveryTypeMakesReadsDrawsAndMeasures)
{
    const char* const kTypes[] = {"button", "checkbox", "radio", "text",    "groupBox",      "rectangle",   "oval",
                                  "line",   "progress", "ruler", "stepper", "spinner",       "buttonGrid",  "tab",
                                  "combo",  "webArea",  "view",  "listbox", "pictureButton", "picturePopup"};
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        WidgetDocument doc;
        VString word;
        ASSERT_NE(VJsonWidgets::FindNewBuilder(VString(type), &word), nullptr);
        EXPECT_EQ(word.ToStdString(), type);
        ASSERT_NE(VJsonWidgets::FindBuilder(VString(type)), nullptr);
        VJsonLayoutObject* made = nullptr;
        ASSERT_TRUE(VJsonLayoutObject::CreateForTestU(VString(), VString(type), &doc.fDocument, made));
        std::unique_ptr<VJsonLayoutObject> fresh(made);
        fresh->ReadFromJson();
        EXPECT_EQ(KeyText(*fresh, "type"), std::string("\"") + type + "\"");
        EXPECT_GT(fresh->GetSlots().size(), 1u);
        VRecordingGraphicContext gc;
        fresh->DrawObject(gc, nullptr, 0, 0);
        EXPECT_EQ(gc.GetStateDepth(), 0);   // every save has its restore
        short w = -1, h = -1;
        fresh->BestSize(w, h);
        EXPECT_GE(w, 0);
        EXPECT_GE(h, 0);

        // Read from a form and saved without a change: the same JSON.
        const std::string json =
            std::string(R"({"type":")") + type + R"(","left":5,"top":6,"width":70,"height":30,"unknownKey":[1,2]})";
        VJsonLayoutObject* read = Load(doc.fDocument, json);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(ObjectText(*read), std::string(R"({"height":30,"left":5,"top":6,"type":")") + type +
                                         R"(","unknownKey":[1,2],"width":70})");
    }
}
