// The back end of the language's hierarchical list commands: lists by
// their registry reference (VTree::GetTreeRef) or by the name of the form
// object that shows them, the structural operations on the list model,
// the selection asked for a list that no form shows (kept with the list
// until a form shows it), and the list's display properties.
// Positions number items from 1, depth first, a parent before its
// children; "by default state" the children of an item that is collapsed
// by default do not count.
// Thread rule: used from language processes under the cooperative
// scheduler; the registry guards itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "values/VTree.h"

class VFormContext;
class VFormObject;

namespace ovak {
class V8ZUserLock;

class V8ZDatabase;

// The passes a command makes over the list objects it serves: with an
// object name and a form, one pass for each hierarchical list, pop-up menu
// or tab control whose name matches the name as a pattern (the at sign a
// wildcard), each with that object's own name, or only for the first one;
// otherwise exactly one pass with the name as given (empty for a list
// reference), also without a form.
class VTreeCommandsIterator {
public:
    VTreeCommandsIterator(VFormContext* inContext, const VString& inObjectName, bool inAll);
    // The name of the next pass; false when every pass was made.
    bool Next(VString& outObjectName);

private:
    std::vector<VString> fNames;
    size_t fNext = 0;
};

// A named value of an item in one of the four forms the language gives.
struct VTreeItemParameter {
    enum Kind : uint8_t { kText, kLong, kReal, kBool };
    Kind fKind = kText;
    VString fText;
    int32_t fLong = 0;
    double fReal = 0;
    bool fBool = false;
};

// The members that find and drive the form objects showing a list (their
// look-ups, the current item of a tab control, the selection of pop-up
// menus and hierarchical lists) are implemented with the objects
// (forms/objects/VTreeCommandsObjects.cpp).
class VTreeCommands {
public:
    // Registry.
    // A new empty list of the database that the language holds; its reference.
    static int32_t NewVTree(V8ZDatabase* inDatabase);
    static int32_t FindOrRegisterIfNeededExistingVTree(const VTree* inTree);
    // The registered list, retained (null when none).
    static VTree* RetainVTree(int32_t inRef);
    // False for 0, an unregistered reference, a menu's list and a list of
    // another database (any database when null).
    static bool IsTreeRefValid(int32_t inRef, V8ZDatabase* inDatabase);
    // The list shown by the first object of that name (a tab control, a
    // pop-up menu or a hierarchical list), not retained; null when none.
    static VTree* GetVTree(const VString& inObjectName, VFormContext* inContext);
    // The form object of that name that shows a list, or null.
    static VFormObject* FindListObject(const VString& inObjectName, VFormContext* inContext);
    // The font name of the hierarchical list area that shows the list (the
    // one named, else the first showing it): its own, else the default
    // font's; false when no area shows it.
    static bool GetShowingAreaFontName(VTree* inTree, const VString& inObjectName, VFormContext* inContext,
                                       VString& outName);
    // The list with that reference, retained; for a named object, the list
    // it shows.
    static VRefPtr<VTree> ListOf(int32_t inRef, const VString& inObjectName, VFormContext* inContext);

    // Items (positions by default state unless said otherwise).
    static VTreeItem* FindItemByRef(VTree* inTree, int32_t inItemRef, VTree** outOwner = nullptr,
                                    size_t* outIndex = nullptr);
    static VTreeItem* GetItemAtPosition(VTree* inTree, int32_t inPosition, bool inAllItems);
    // 0 when the item is not in the list.
    static int32_t GetItemPosition(VTree* inTree, const VTreeItem* inItem, bool inAllItems);
    static int32_t CountItems(const VTree* inTree, bool inAllItems);
    // The item that holds the list that holds inItem, or null for a top-level item.
    static VTreeItem* FindParentItem(VTree* inTree, const VTreeItem* inItem);
    // The item a command addresses: with inCurrent the last of the pending
    // selection (a tab control's current tab for a named tab control);
    // else the item of that reference; for 0 the last added item.
    static VTreeItem* GetTreeItemByRefWithStarParam(VTree* inTree, const VString& inObjectName, int32_t inItemRef,
                                                    bool inCurrent, VFormContext* inContext);

    // Structure.
    static void Command8Z_NewList(int32_t& outRef, V8ZDatabase* inDatabase) { outRef = NewVTree(inDatabase); }
    static void Command8Z_IsAList(int32_t inRef, bool& outValid, V8ZDatabase* inDatabase)
    {
        outValid = IsTreeRefValid(inRef, inDatabase);
    }
    static void Command8Z_RedrawList(int32_t) {}
    static bool Command8Z_AppendToList(int32_t inRef, const VString& inText, int32_t inItemRef, int32_t inSublistRef,
                                       bool inExpanded);
    static bool Command8Z_InsertListItem(int32_t inRef, const VString& inObjectName, bool inCurrent,
                                         int32_t inBeforeRef, const VString& inText, int32_t inNewItemRef,
                                         VFormContext* inContext, int32_t inSublistRef, bool inExpanded);
    static void Command8Z_ClearList(int32_t inRef, bool inWithSublists, V8ZDatabase* inDatabase);
    static void Command8Z_DeleteListItem(int32_t inRef, const VString& inObjectName, bool inCurrent, int32_t inItemRef,
                                         bool inWithSublist, VFormContext* inContext);
    static void Command8Z_SortList(int32_t inRef, bool inAscending);
    static void Command8Z_CopyList(int32_t inRef, int32_t& outRef);
    static void Command8Z_CountListItems(int32_t inRef, const VString& inObjectName, bool inAll, int32_t& outCount,
                                         VFormContext* inContext);
    // Outputs are set only when an item is found.
    static bool Command8Z_GetListItem(int32_t inRef, const VString& inObjectName, int32_t inPosition, bool inCurrent,
                                      int32_t& outItemRef, VString& outText, int32_t* outSublistRef, bool* outExpanded,
                                      VFormContext* inContext);
    // inSublistRef -1 keeps the sublist, 0 removes it.
    static bool Command8Z_SetListItem(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                      const VString& inText, int32_t inNewItemRef, int32_t inSublistRef,
                                      const bool* inExpanded, VFormContext* inContext);
    static void Command8Z_ListItemPosition(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                           int32_t& outPosition, VFormContext* inContext);
    static void Command8Z_ListItemParent(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                         int32_t& outParentRef, VFormContext* inContext);
    static void Command8Z_SelectListItemByPosition(int32_t inRef, const VString& inObjectName,
                                                   const std::vector<int32_t>& inPositions, VFormContext* inContext);
    static void Command8Z_SelectListItemByReference(int32_t inRef, const std::vector<int32_t>& inRefs,
                                                    VFormContext* inContext);
    static void Command8Z_SelectedListItems(int32_t inRef, const VString& inObjectName, std::vector<int32_t>& outItems,
                                            bool inByRef, VFormContext* inContext);
    // Every item whose text is like inValue (the "@" wildcard; case and
    // accents ignored): references or positions; with inScope 1 sublists
    // of expanded items too. outFound gets the first when it is 0.
    static void Command8Z_FindInList(int32_t inRef, const VString& inObjectName, const VString& inValue,
                                     int32_t inScope, std::vector<int32_t>* outResults, bool inByRef, int32_t& outFound,
                                     VFormContext* inContext);
    // The top level of a list from and into arrays (sublists ignored).
    static bool Command8Z_ArrayToList(const std::vector<VString>& inTexts, int32_t inRef,
                                      const std::vector<int32_t>* inRefs);
    static bool Command8Z_ListToArray(int32_t inRef, std::vector<VString>& outTexts, std::vector<int32_t>* outRefs);
    // The same by the name of one of the database's choice lists: the named
    // list is loaded (or a new one made when none has that name), refilled
    // and saved under the name; read, it is loaded and let go afterwards
    // (false when none has that name).
    static bool Command8Z_ArrayToList(const std::vector<VString>& inTexts, const VString& inName,
                                      const std::vector<int32_t>* inRefs, V8ZDatabase* inDatabase);
    static bool Command8Z_ListToArray(const VString& inName, std::vector<VString>& outTexts,
                                      std::vector<int32_t>* outRefs, V8ZDatabase* inDatabase);
    // Choice lists. Loading makes a new list of the language holding the
    // database's choice list of that name; outRef is left as it is when no
    // choice list has that name. The variant without a reference gives the
    // list (the caller's count, not registered for the language) or null.
    static void Command8Z_LoadListByName(const VString& inName, int32_t& outRef, V8ZDatabase* inDatabase);
    static VTree* Command8Z_LoadListByName(const VString& inName, V8ZDatabase* inDatabase);
    // Loading by number: numbers 0 and -1 load nothing (outRef 0, or null).
    // Otherwise a new list of the language holds the choice list of that
    // number, or nothing when it cannot be read; the referenced form keeps
    // the number as the list's own (VTree::GetCustomData).
    static void Command8Z_LoadListByID(int32_t inID, int32_t& outRef, V8ZDatabase* inDatabase);
    static VTree* Command8Z_LoadListByID(int32_t inID, V8ZDatabase* inDatabase);
    // Stores the list as the database's choice list of that name; false for
    // an unknown list or a file that could not be written.
    static bool Command8Z_SaveListByName(int32_t inRef, const VString& inName, V8ZDatabase* inDatabase);
    // Stores the list as the content of the choice list of that number
    // (its name kept); false for a number no choice list has.
    // Under the caller's design lock of the choice lists when given.
    static bool Command8Z_SaveListByID(const VTree* inList, int32_t inID, V8ZDatabase* inDatabase,
                                       V8ZUserLock* inLock = nullptr);
    // Properties: the appearance is always stored, the others when given
    // (a line height of 0 is not stored).
    static void Command8Z_SetListProperties(int32_t inRef, int32_t inAppearance, const int32_t* inIcon,
                                            const int32_t* inLineHeight, const bool* inDoubleClick,
                                            const bool* inMultiple, const bool* inEditable);
    static bool Command8Z_GetListProperties(int32_t inRef, VTree::Properties& outProperties);

    // Item display properties; false when the list or the item is not
    // found. The colour is changed only when given.
    static bool Command8Z_SetListItemProperties(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                bool inCurrent, bool inEnterable, int32_t inStyles, int32_t inIcon,
                                                const int32_t* inColor, VFormContext* inContext);
    static bool Command8Z_GetListItemProperties(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                bool inCurrent, bool& outEnterable, int32_t& outStyles,
                                                int32_t& outIcon, int32_t& outColor, VFormContext* inContext);
    // The item's icon as a picture (an empty picture for none); setting
    // one takes the place of its icon number.
    static bool Command8Z_SetListItemIcon(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                          const VPicture& inPicture, VFormContext* inContext);
    static bool Command8Z_GetListItemIcon(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                          VPicture& outPicture, VFormContext* inContext);
    // The item's font: by name (empty for the list's font) or, without a
    // name, by legacy font number.
    static bool Command8Z_SetListItemFont(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                          int16_t inLegacyFont, const VString* inFontName, VFormContext* inContext);
    static bool Command8Z_GetListItemFont(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                          VString& outFontName, VFormContext* inContext);
    // Item parameters (the item's custom data): the value keeps the form
    // it was given in. Getting: false, the value untouched, when the list
    // or the item is not found; a selector the item lacks gives 0, false
    // or the empty text.
    static bool Command8Z_SetListItemParameter(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                               bool inCurrent, const VString& inSelector,
                                               const VTreeItemParameter& inValue, VFormContext* inContext);
    static bool Command8Z_GetListItemParameter(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                               bool inCurrent, const VString& inSelector, VTreeItemParameter& ioValue,
                                               VFormContext* inContext);
    // Every parameter of the item with its value as text.
    static bool Command8Z_GetListItemParameters(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                bool inCurrent, std::vector<VString>& outSelectors,
                                                std::vector<VString>& outValues, VFormContext* inContext);

    // Bytes: appends the list in the current format ("TREE", version 1,
    // payload size, the list's bag); false for an unknown list (nothing
    // appended).
    static bool Command8Z_ListToBlob(std::vector<uint8_t>& ioBlob, int32_t inRef);
    // Reads a list at ioOffset, in the current or the old format; outRef
    // is 0 when none was made. ioOffset moves past what was read; it is
    // left alone for an offset outside the bytes, an unknown tag or a
    // version other than 1.
    static void Command8Z_BlobToList(const uint8_t* inBytes, size_t inSize, int32_t& outRef, int64_t& ioOffset,
                                     V8ZDatabase* inDatabase);
    // Rewrites a list resource of the older item-record format (read from
    // its first byte, without tag) in the current format; bytes that give
    // no list become an empty list. False (the handle unchanged) when the
    // handle cannot be resized or the list is too large for its record.
    static bool ConvertList(char**& ioHandle);

    // Installs the language's hierarchical list commands.
    static void InstallLanguageCommands();
};

}   // namespace ovak
