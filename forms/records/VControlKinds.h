// The control kinds of an active-object record (lienobj::controlKind): the
// byte that says which runtime object an active object becomes and how it
// looks. Stored forms hold these numbers, so they never change. Global, as
// the records are.
#pragma once

#include <cstdint>

inline constexpr uint8_t kControlKind_Entry = 0;                // enterable input
inline constexpr uint8_t kControlKind_Display = 1;              // input that is not enterable
inline constexpr uint8_t kControlKind_Button = 2;               // standard button
inline constexpr uint8_t kControlKind_Radio = 3;                // radio button
inline constexpr uint8_t kControlKind_CheckBox = 4;             // check box
inline constexpr uint8_t kControlKind_PopUp = 5;                // pop-up menu of older forms
inline constexpr uint8_t kControlKind_ScrollArea = 6;           // scroll area of older forms
inline constexpr uint8_t kControlKind_InvisibleButton = 7;      // invisible button
inline constexpr uint8_t kControlKind_RadioPicture = 9;         // radio picture
inline constexpr uint8_t kControlKind_PluginArea = 11;          // plug-in area
inline constexpr uint8_t kControlKind_Progress = 12;            // progress indicator, spinner
inline constexpr uint8_t kControlKind_Ruler = 13;               // ruler, stepper
inline constexpr uint8_t kControlKind_Dial = 14;                // dial
inline constexpr uint8_t kControlKind_Tab = 16;                 // tab control
inline constexpr uint8_t kControlKind_PicturePopup = 17;        // picture pop-up menu
inline constexpr uint8_t kControlKind_Button3D = 18;            // 3D button
inline constexpr uint8_t kControlKind_CheckBox3D = 19;          // 3D check box
inline constexpr uint8_t kControlKind_Radio3D = 20;             // 3D radio button
inline constexpr uint8_t kControlKind_DropDownList = 21;        // drop-down list (the kind a JSON one has while built)
inline constexpr uint8_t kControlKind_ButtonGrid = 22;          // button grid
inline constexpr uint8_t kControlKind_HierarchicalList = 23;    // hierarchical list
inline constexpr uint8_t kControlKind_DropDownHierarchy = 24;   // drop-down list of a hierarchy (value kind 9)
inline constexpr uint8_t kControlKind_Combo = 25;               // combo box
inline constexpr uint8_t kControlKind_DropDown = 26;            // drop-down list
inline constexpr uint8_t kControlKind_PictureButton = 27;       // picture button
inline constexpr uint8_t kControlKind_DefaultButton = 28;       // default button
inline constexpr uint8_t kControlKind_Splitter = 29;            // splitter
inline constexpr uint8_t kControlKind_ScrollBar = 32;           // scroll bar
inline constexpr uint8_t kControlKind_ListView = 36;            // list view plug-in area
