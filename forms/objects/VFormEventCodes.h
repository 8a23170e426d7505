// The codes of the form events, as the language numbers them: what the
// objects and the data entry post and what a form's event mask names.
#pragma once

#include <cstdint>

namespace formevent {

// Load and OnLoad are two names for code 1, so a switch can have a case for only one of them: a
// second label with the same value does not compile.
inline constexpr int32_t kEvent_Load = 1;
inline constexpr int32_t kEvent_OnLoad = 1;
inline constexpr int32_t kEvent_MouseUp = 2;
inline constexpr int32_t kEvent_Validate = 3;
inline constexpr int32_t kEvent_Click = 4;
inline constexpr int32_t kEvent_OnHeader = 5;
inline constexpr int32_t kEvent_OnPrintingBreak = 6;
inline constexpr int32_t kEvent_OnPrintingFooter = 7;
inline constexpr int32_t kEvent_DisplayDetail = 8;
inline constexpr int32_t kEvent_OutsideCall = 10;
inline constexpr int32_t kEvent_Activate = 11;
inline constexpr int32_t kEvent_Deactivate = 12;
inline constexpr int32_t kEvent_DoubleClick = 13;
// The frame's focus methods pass 14 and 15 to CallCycle as plain numbers, so a change to this
// value or the next must be made there too.
inline constexpr int32_t kEvent_LosingFocus = 14;
inline constexpr int32_t kEvent_GettingFocus = 15;
inline constexpr int32_t kEvent_Drop = 16;
inline constexpr int32_t kEvent_BeforeKeystroke = 17;
inline constexpr int32_t kEvent_MenuSelect = 18;
inline constexpr int32_t kEvent_DataChange = 20;
inline constexpr int32_t kEvent_DragOver = 21;
inline constexpr int32_t kEvent_CloseBox = 22;
inline constexpr int32_t kEvent_OnPrintingDetail = 23;
inline constexpr int32_t kEvent_Unload = 24;
inline constexpr int32_t kEvent_OpenDetail = 25;
inline constexpr int32_t kEvent_CloseDetail = 26;
inline constexpr int32_t kEvent_OnTimer = 27;
// Shares 27 with OnTimer, so a test against either name matches both.
inline constexpr int32_t kEvent_Timer = 27;
inline constexpr int32_t kEvent_AfterKeystroke = 28;
inline constexpr int32_t kEvent_Resize = 29;
inline constexpr int32_t kEvent_SelectionChange = 31;
inline constexpr int32_t kEvent_RowMove = 34;
inline constexpr int32_t kEvent_MouseEnter = 35;
inline constexpr int32_t kEvent_MouseLeave = 36;
inline constexpr int32_t kEvent_MouseMove = 37;
inline constexpr int32_t kEvent_AlternateClick = 38;
inline constexpr int32_t kEvent_LongClick = 39;
inline constexpr int32_t kEvent_AfterEdit = 45;
inline constexpr int32_t kEvent_BeginDragOver = 46;
inline constexpr int32_t kEvent_BoundVariableChange = 54;
inline constexpr int32_t kEvent_PageChange = 56;
// The highest code here. The numbering has gaps (9, 19 and 30 among them), so a table indexed by
// code needs 60 entries, and a mask with one bit per code needs a 64-bit type.
inline constexpr int32_t kEvent_Scroll = 59;

}   // namespace formevent
