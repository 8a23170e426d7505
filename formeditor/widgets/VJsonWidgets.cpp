// The table of the product's widget classes.
#include "formeditor/widgets/detail/VJsonWidgets.h"

#include <vector>

#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "formeditor/widgets/detail/VJsonWidgeButtonGrid.h"
#include "formeditor/widgets/detail/VJsonWidgeComboBox.h"
#include "formeditor/widgets/detail/VJsonWidgeDropDown.h"
#include "formeditor/widgets/detail/VJsonWidgePictureButton.h"
#include "formeditor/widgets/detail/VJsonWidgePicturePopup.h"
#include "formeditor/widgets/detail/VJsonWidgetAreas.h"
#include "formeditor/widgets/detail/VJsonWidgetButton.h"
#include "formeditor/widgets/detail/VJsonWidgetIndicators.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "formeditor/widgets/detail/VJsonWidgetList.h"
#include "formeditor/widgets/detail/VJsonWidgetPlugin.h"
#include "formeditor/widgets/detail/VJsonWidgetShape.h"
#include "formeditor/widgets/detail/VJsonWidgetSplitter.h"
#include "formeditor/widgets/detail/VJsonWidgetStaticPicture.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "formeditor/widgets/detail/VJsonWidgetTabControl.h"
#include "formeditor/widgets/detail/VJsonWidgetText.h"
#include "formeditor/widgets/detail/VJsonWidgetWrite.h"

namespace ovak {
namespace VJsonWidgets {

namespace {

struct WidgetEntry {
    const char* type;
    VJsonLayoutObject::Builder load;
    NewBuilder create;
};

template <class W>
VJsonLayoutObject* LoadWidget(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
{
    return new W(inDocument, inJSON);
}

template <class W>
VJsonLayoutObject* NewWidget(VJSONLayoutDocument* inDocument)
{
    return new W(inDocument);
}

template <class W>
constexpr WidgetEntry Entry(const char* inType)
{
    return WidgetEntry{inType, &LoadWidget<W>, &NewWidget<W>};
}

const WidgetEntry kWidgetTable[] = {
    Entry<VJsonWidgetPushButton>("button"),
    Entry<VJsonWidgetCheckBox>("checkbox"),
    Entry<VJsonWidgetRadioButton>("radio"),
    Entry<VJsonWidgetStaticText>("text"),
    Entry<VJsonWidgetGroupBox>("groupBox"),
    Entry<VJsonWidgetRect>("rectangle"),
    Entry<VJsonWidgetOval>("oval"),
    Entry<VJsonWidgetLine>("line"),
    Entry<VJsonWidgetProgress>("progress"),
    Entry<VJsonWidgetRuler>("ruler"),
    Entry<VJsonWidgetStepper>("stepper"),
    Entry<VJsonWidgetSpinner>("spinner"),
    Entry<VJsonWidgeButtonGrid>("buttonGrid"),
    Entry<VJsonWidgetTabControl>("tab"),
    Entry<VJsonWidgeComboBox>("combo"),
    Entry<VJsonWidgetWebArea>("webArea"),
    Entry<VJsonWidgetTabulon>("view"),
    Entry<VJsonWidgetListBox>("listbox"),
    Entry<VJsonWidgePictureButton>("pictureButton"),
    Entry<VJsonWidgePicturePopup>("picturePopup"),
    Entry<VJsonWidgetSplitter>("splitter"),
    Entry<VJsonWidgeDropDown>("dropdown"),
    Entry<VJsonWidgetStaticPicture>("picture"),
    Entry<VJsonWidgetList>("list"),
    Entry<VJsonWidgetInput>("input"),
    Entry<VJsonWidgetSubform>("subform"),
    Entry<VJsonWidgetWrite>("write"),
    Entry<VJsonWidgetPlugin>("plugin"),
};

}   // namespace

// The type words as strings, made once: every object of a form read looks
// its type up here.
const std::vector<VString>& WidgetTypeWords()
{
    static const std::vector<VString> sWords = [] {
        std::vector<VString> words;
        for (const WidgetEntry& e : kWidgetTable)
            words.emplace_back(e.type);
        return words;
    }();
    return sWords;
}

VJsonLayoutObject::Builder FindBuilder(const VString& inType)
{
    const std::vector<VString>& words = WidgetTypeWords();
    for (size_t i = 0; i < words.size(); ++i)
        if (inType.EqualToStringRaw(words[i]))
            return kWidgetTable[i].load;
    return nullptr;
}

NewBuilder FindNewBuilder(const VString& inType, VString* outType)
{
    const std::vector<VString>& words = WidgetTypeWords();
    for (size_t i = 0; i < words.size(); ++i)
        if (inType.EqualToString(words[i], false)) {
            if (outType != nullptr)
                *outType = words[i];
            return kWidgetTable[i].create;
        }
    return nullptr;
}

}   // namespace VJsonWidgets
}   // namespace ovak
