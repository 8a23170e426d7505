// The application dialogs' texts and their English defaults.
#include "app/dialogs/detail/V8ZAppDialogTexts.h"

#include <cstring>
#include <string>

#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"

namespace ovak {

namespace {

// A fallback text, used when the localization has nothing for the key. Placeholders in braces stay
// in it for the calling dialog to fill.
struct KeyDefault {
    const char* fKey;
    const char* fText;
};

const KeyDefault kKeyDefaults[] = {
    {"MissingDataFile", "The data file of the database \"{BaseName}\" cannot be found. What do you want to do?"},
    {"MSC_MissingDataFile", "Choose the data file of the database \"{BaseName}\" to work on."},
    {"OptionKeyPressed_DataFileDialogMessage", "Choose the data file to open with the database \"{BaseName}\"."},
    {"Select a 8Z Data File", "Select a data file"},
    {"Create a new 8Z Data File", "Create a new data file"},
    {"AltKeyPressed_OpenData_Message", "The {AltKeyName} key was held down: what do you want to do?"},
    {"AltKeyPressed_NowQuitting", "The data file could not be chosen. The application will now quit."},
    {"NotADataFile", "This file is not a data file."},
    {"DataFolderNotWritable", "The data file cannot be created in this folder: it cannot be written to."},
    {"DataFileExists", "A file of this name already exists. Choose another name."},
    {"CommonQuit", "Quit"},
    {"CommonCancel", "Cancel"},
};

struct ListDefault {
    int fList;
    int fItem;
    const char* fText;
};

// Looked up by list and item together, so the order of the rows does not matter as long as each
// pair appears once.
const ListDefault kListDefaults[] = {
    {169, 1, "This data file belongs to another structure."},
    {1029, 7, "Here"},
    {1029, 8, "On the server"},
    {1029, 9, "On client: "},
    {91, 63, "You are not allowed to run this method."},
    {96, 21, "The method does not exist"},
    {90, 108, "Only an administrator may change the settings."},
    {19, 1, "O (output form)"},
    {19, 2, "I (input form)"},
    {19, 17, "B (input and output form)"},
    {27, 8, " of "},
    {33, 1, "Query and modify: "},
    {33, 2, "Query by example: "},
    {33, 5, "Application"},
    {33, 9, "Record of "},
    {121, 1, ": "},
};

// May be null, so both lookups test it before use.
V8ZLocalizationManager* Localization() { return GetDialogsLocalizationManager(); }

}   // namespace

// Tries the localization, then the defaults, then gives the key itself, so a missing text shows up
// on screen as its key.
VString AppDialogKeyText(const char* inKey)
{
    VString text;
    // An empty localized text counts as missing and lets the default through.
    if (V8ZLocalizationManager* l = Localization();
        l != nullptr && l->LocalizeStringWithKey(VString(inKey), text) && !text.IsEmpty())
        return text;
    for (const KeyDefault& d : kKeyDefaults)
        if (std::strcmp(d.fKey, inKey) == 0)
            return VString(d.fText);
    return VString(inKey);
}

VString AppDialogListText(int inList, int inItem)
{
    VString text;
    if (V8ZLocalizationManager* l = Localization();
        l != nullptr && l->LocalizeStrSharpCode(inList, inItem, text) && !text.IsEmpty())
        return text;
    for (const ListDefault& d : kListDefaults)
        if (d.fList == inList && d.fItem == inItem)
            return VString(d.fText);
    // An entry found nowhere shows as its numbers: item 3 of list 19 gives "19/3".
    return VString((std::to_string(inList) + "/" + std::to_string(inItem)).c_str());
}

}   // namespace ovak
