// The property list window's value editing: cells edited or clicked, the
// keys of the grid, the colour palettes ("Colors.json" of the application
// and of the database), the line width, line dash and user-lock pop-ups
// and the colours of the colour and font panels. Every change is one
// property change of the form's editor.
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "project/V8ZProductFolders.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate_JSONForm.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/detail/VJsonWidgetShape.h"
#include "forms/drawing/GCVI_Handler.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VCSS.h"
#include "platform/core/VFolder.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPanels.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Turns a click, a key or a typed value on a row into a change of that row's command, hands the
// command to the form's editor and has the rows read again from the document. A new value is
// usually written into the command's JSON control first, then taken into the command with
// UpdateValueWithJSON, and only then sent on by _Apply or _CellEdited, because the editor is given
// the command and not the control. The pop-ups share the menus _LoadColorMenus builds, and return
// without opening until it has run. Their choice comes back through fChosenIndex and fChosenItem,
// which _TrackPopUp resets on each call.
const VString kPLV_Grid("propList"), kPLV_Values("array_value"), kPLV_Value("value"), kPLV_ValueType("valueType"),
    kPLV_UnitRef("unitReference"), kPLV_Display("pl_option_affichage"), kPLV_Sort("pl_option_tri"),
    kPLV_Tabs("onglet_domaine"), kPLV_DomainName("PL_domaine_name");

// Property numbers as GetCommand returns them. A change of kPLV_Kind is the one case where _Apply
// and _CellEdited may pass true as the second argument of UpdateFromLayout.
constexpr int32_t kPLV_Kind = 200, kPLV_LineDash = 225, kPLV_LineWidth = 226, kPLV_ForeColor = 236;
// Bits tested in the grid's "modifiers" attribute to pick a row's alternate palettes.
constexpr uint32_t kPLV_Shift = 0x200, kPLV_Option = 0x800;

// The built-in front colours of the default menu.
constexpr uint32_t kPLV_FrontColors[16] = {0xAA753F, 0xCC7A02, 0xEF6B00, 0xD81E05, 0xBF30B5, 0x6607A5,
                                           0x0051BA, 0x0099B5, 0x009E60, 0x4BB51E, 0xBAD80A, 0x877530,
                                           0x66594C, 0x777772, 0x3F6075, 0x66746B};

// The top byte is masked off, so 0xFFAA753F and 0xAA753F both give "#AA753F". _ColorPopup compares
// this form with the items' texts to find the current colour.
VString PLV_HexRGB(uint32_t inRGB)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", unsigned(inRGB & 0xFFFFFF));
    return VString(text);
}

// A null object gives an empty text, so callers can pass a row's control without testing it first.
VString PLV_Text(const VJSONObject* inObject, const VString& inKey)
{
    VString text;
    if (inObject != nullptr)
        (void)inObject->GetPropertyAsString(inKey, text);
    return text;
}

// True only when the object exists, the property reads as a boolean and that boolean is true; an
// absent flag therefore counts as off.
bool PLV_Flag(const VJSONObject* inObject, const char* inKey)
{
    bool on = false;
    return inObject != nullptr && inObject->GetPropertyAsBool(VString(inKey), on) && on;
}

// A key of the XLIFF files: the window's database first, then the
// application's (the built-in dialogs').
VString PLV_Localize(V8ZDatabase* inDatabase, const VString& inKey)
{
    // An empty translation counts as not found and the next manager is asked. When neither has a
    // text the key itself is returned, so a label is never blank unless its key is.
    VString text;
    V8ZLocalizationManager* managers[] = {inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr,
                                          GetApplicationLocalizationManager()};
    for (V8ZLocalizationManager* manager : managers)
        if (manager != nullptr && manager->LocalizeStringWithKey(inKey, text) && !text.IsEmpty())
            return text;
    return inKey;
}

VMenuItem PLV_ColorItem(const VString& inLabel, uint32_t inColor, const VString& inCSS, const char* inCommand)
{
    // The string value is what _ColorPopup matches and writes to the property. The command ID is
    // set only for the optional items, since the pop-up finds them by it when it takes them out
    // again.
    VMenuItem item(inLabel);
    item.SetValue(int32_t(inColor));
    item.SetStringValue(inCSS);
    if (inCommand != nullptr)
        item.SetCommandID(VString(inCommand));
    return item;
}

// A picture of the drawing, or null when it cannot be made.
template <class F>
VRefPtr<VPictureData> PLV_Picture(int inWidth, int inHeight, F&& inDraw)
{
    // Cairo returns a surface in an error state rather than null, so the status is tested before
    // drawing and the surface is destroyed on both paths.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    VRefPtr<VPictureData> picture;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_t* context = cairo_create(image);
        inDraw(context);
        cairo_destroy(context);
        // Drawing still pending must reach the surface's pixels before the picture is made from
        // them.
        cairo_surface_flush(image);
        if (VPictureData::CreateFromImage(image, picture) != VE_OK)
            picture = VRefPtr<VPictureData>();
    }
    cairo_surface_destroy(image);
    return picture;
}

// A palette item's swatch: 24 by 12, the colour outlined in dark grey.
VRefPtr<VPictureData> PLV_Swatch(uint32_t inRGB)
{
    return PLV_Picture(24, 12, [inRGB](cairo_t* ioContext) {
        // Each channel is shifted down to a byte and scaled to cairo's 0 to 1 range: 0xCC7A02
        // gives 204/255 = 0.8 for red, 122/255 for green and 2/255 for blue.
        cairo_set_source_rgb(ioContext, ((inRGB >> 16) & 0xFF) / 255.0, ((inRGB >> 8) & 0xFF) / 255.0,
                             (inRGB & 0xFF) / 255.0);
        cairo_rectangle(ioContext, 0, 0, 24, 12);
        cairo_fill(ioContext);
        cairo_set_source_rgb(ioContext, 64 / 255.0, 64 / 255.0, 64 / 255.0);
        cairo_set_line_width(ioContext, 1);
        // A line one unit wide is centred on its path, so the half-unit offset makes the outline
        // fill whole pixels. The left edge at 0.5 covers pixel 0 and the right edge at 23.5 covers
        // pixel 23, the last of the 24.
        cairo_rectangle(ioContext, 0.5, 0.5, 23, 11);
        cairo_stroke(ioContext);
    });
}

// The line dash pop-up's picture: nine lines on a transparent ground, the
// first plain, line i drawn with dash pattern i.
VRefPtr<VPictureData> PLV_DashPicture()
{
    // The height is nine rows of 16. Each line runs through the middle of its row, from y = 8.5
    // for the first to 136.5 for the last, so a change of the row height must be made here and in
    // the formula for y.
    return PLV_Picture(158, 144, [](cairo_t* ioContext) {
        cairo_set_source_rgb(ioContext, 0, 0, 0);
        cairo_set_line_width(ioContext, 1);
        for (int row = 0; row < 9; ++row) {
            std::vector<double> pattern;
            if (row > 0)
                (void)GCVI_Handler::GetLineDashPattern(int16_t(row), pattern);
            // The dash stays set in the context from one line to the next, so it is set again for
            // each row. A count of 0 turns dashing off, which is how an empty pattern draws a
            // plain line.
            cairo_set_dash(ioContext, pattern.empty() ? nullptr : pattern.data(), int(pattern.size()), 0);
            const double y = 8 + 16 * row + 0.5;
            cairo_move_to(ioContext, 4, y);
            cairo_line_to(ioContext, 150, y);
            cairo_stroke(ioContext);
        }
    });
}

// A picture file of the application's resources ("Images/Colors/..."),
// null when there is none.
VRefPtr<VPictureData> PLV_ResourcePicture(const std::string& inPath)
{
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return {};
    V8ZPictureProxy* proxy = V8ZPictureProxy::CreateFromResourcesFolder(resources, VString(inPath.c_str()));
    if (proxy == nullptr)
        return {};
    // The picture gets a reference of its own before the proxy is released, so it doesn't depend
    // on the proxy's life after that.
    VRefPtr<VPictureData> picture(proxy->GetPictureData());
    proxy->Release();
    return picture;
}

// Two values of a command written alike.
bool PLV_SameValue(const VJSONValue& inOne, const VJSONValue& inOther)
{
    // Comparing the written JSON keeps types apart: the number 1 and the text "1" differ by their
    // quotes. A value that cannot be written counts as different, so _CellEdited then sends the
    // change instead of dropping it.
    VString one, other;
    VJSONWriter writer;
    return writer.StringifyValue(inOne, one) == VE_OK && writer.StringifyValue(inOther, other) == VE_OK &&
           one.EqualToStringRaw(other);
}

bool PLV_ReadJSON(const VFilePath& inFile, VJSONValue& outValue)
{
    // A file that cannot be opened and one that does not parse both give false, and
    // _LoadColorMenus goes on to the next file. Binary mode hands the bytes to the parser as they
    // are.
    std::ifstream in(inFile.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    return VJSONImporter::ParseUTF8(text.data(), text.size(), outValue) == VE_OK;
}

// One palette item of "Colors.json": its label, its colour and the CSS
// text it writes.
bool PLV_LoadColorFromJSON(const VJSONObject& inColor, V8ZDatabase* inDatabase, VMenuItem& outItem)
{
    VString name = PLV_Text(&inColor, VString("name"));
    const VString prefix(":xliff:");
    if (name.BeginsWith(prefix)) {
        VString key = name;
        // Positions in this string count from 1, so this cuts the prefix and leaves the bare key.
        // That key is also the label shown when no translation is found.
        key.Remove(1, prefix.GetLength());
        VString text;
        name = PropList_LocalizeKey(key, text) ? text : key;
    } else if (inDatabase != nullptr) {
        name = PLV_Localize(inDatabase, name);
    }
    const VJSONValue rgb = inColor.GetProperty(VString("rgb"));
    uint32_t color = 0;
    VString css;
    if (rgb.IsNumber()) {
        color = uint32_t(int64_t(rgb.GetNumber())) & 0xFFFFFF;
    } else if (rgb.IsString()) {
        const std::string text = rgb.GetStringPtr()->ToStdString();
        css = *rgb.GetStringPtr();
        std::string digits;
        if (text.size() > 1 && text[0] == '#')
            digits = text.substr(1);
        else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
            digits = text.substr(2);
        // These tests also protect std::stoul, which throws on text without a digit and on numbers
        // out of range; six hexadecimal digits at most always fit.
        if (!digits.empty() && digits.size() <= 6 &&
            digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            // Both spellings end in the same CSS form: "0xAA753F" leaves the digits "AA753F", so
            // the colour is 0xAA753F and the text written is "#AA753F". A string in neither form
            // keeps its own text as CSS.
            color = uint32_t(std::stoul(digits, nullptr, 16));
            css = VString(("#" + digits).c_str());
        }
    } else {
        // An entry whose "rgb" is neither a number nor a string gives no item; the caller appends
        // only when this function returns true.
        return false;
    }
    outItem = PLV_ColorItem(name, color, css, nullptr);
    if (VRefPtr<VPictureData> swatch = PLV_Swatch(color))
        outItem.SetIcon(swatch.Get());
    return true;
}

}   // namespace

// ---- Colour menus

void PropertiesDelegate_JSONForm::_LoadColorMenus()
{
    V8ZDatabase* database = fDocument != nullptr ? fDocument->GetDatabase() : nullptr;
    // AdoptRef takes over the reference that new created. The same holds for the other menus built
    // here, which live until this method replaces them or the delegate lets go of them.
    fDefaultColors = AdoptRef(new VMenu(VString("colors")));
    for (int i = 1; i <= 16; ++i) {
        const VString key(("frontColor_" + std::to_string(i)).c_str());
        const uint32_t color = kPLV_FrontColors[i - 1];
        // The reference returned by Append is the item inside the menu, so the icon is set on the
        // stored item and not on the temporary. A missing picture leaves the item with its label
        // alone.
        VMenuItem& item =
            fDefaultColors->Append(PLV_ColorItem(PLV_Localize(database, key), color, PLV_HexRGB(color), nullptr));
        if (VRefPtr<VPictureData> icon = PLV_ResourcePicture("Images/Colors/FrontColor_" + std::to_string(i) + ".png"))
            item.SetIcon(icon.Get());
    }
    // The delegate must be set on each menu: DoMenuItemSelected is how the index of the choice
    // reaches _TrackPopUp's callers.
    fDefaultColors->SetDelegate(this);
    // Without this a second load would find the earlier palettes under their names, take them for
    // duplicates and keep the old colours.
    fPalettes.clear();
    // The database's palettes first: a palette of the same name in the
    // application's file is left out.
    std::vector<VFilePath> files;
    V8ZProject* project = database != nullptr ? database->GetProject() : nullptr;
    if (project != nullptr && project->GetPackageFolder() != nullptr)
        files.emplace_back(VFilePath(project->GetPackageFolder()->GetPath(), VString("Settings/Colors.json")));
    VFilePath resources;
    if (GetToolboxFolderPath(FourCC("RSRC"), resources))
        files.emplace_back(VFilePath(resources, VString("Colors.json")));
    for (const VFilePath& file : files) {
        VJSONValue root;
        if (!PLV_ReadJSON(file, root))
            continue;
        const VJSONObject* palettes = root.GetObject();
        // A root that is not an object gives a null pointer here, and the loop then does not run.
        for (VIndex p = 0; palettes != nullptr && p < palettes->GetCount(); ++p) {
            const std::string name = palettes->GetNthName(p)->ToStdString();
            const VJSONArray* colors = palettes->GetNthValue(p)->GetArray();
            // The test for an empty or wrongly typed palette comes before the name is stored, so
            // such a palette in the database's file does not hide the application's palette of
            // that name.
            if (fPalettes.count(name) != 0 || colors == nullptr || colors->IsEmpty())
                continue;
            VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(name.c_str())));
            for (size_t c = 0; c < colors->GetCount(); ++c) {
                VMenuItem item{VString()};
                if (const VJSONObject* color = colors->GetAt(c).GetObject())
                    if (PLV_LoadColorFromJSON(*color, database, item))
                        menu->Append(item);
            }
            menu->SetDelegate(this);
            fPalettes[name] = menu;
        }
    }
    // Line widths: none, 1 to 4 points, another width.
    fLineWidths = AdoptRef(new VMenu(VString("lineWidth")));
    // The order is relied upon by _LineWidthPopup, which takes an item's index as its width:
    // indexes 0 to 4 are widths 0 to 4 and index 5 asks for another one.
    for (int i = 1; i <= 6; ++i) {
        VString label;
        gs(label, 677, i);
        fLineWidths->Append(VMenuItem(label));
    }
    fLineWidths->SetDelegate(this);
    // Line dashes: one picture of nine rows, the first solid.
    fLineDashes = AdoptRef(new VMenu(VString("lineDash")));
    VMenuItem dashes{VString("dashes")};
    dashes.SetPictureGrid(PLV_DashPicture().Get(), 9, 1, 5, 5);
    fLineDashes->Append(dashes);
    fLineDashes->SetDelegate(this);
    fUserLock = AdoptRef(new VMenu(VString("userLock")));
    VMenuItem unlock(PLV_Localize(database, VString("PL_editableByUser")));
    unlock.SetCommandID(VString("PROPLIST_USERUNLOCK"));
    VMenuItem lock(PLV_Localize(database, VString("PL_notEditableByUser")));
    lock.SetCommandID(VString("PROPLIST_USERLOCK"));
    // _UserLockPopup addresses these two by position, the unlocking item at 0 and the locking one
    // at 1, so they must be appended in this order.
    fUserLock->Append(unlock);
    fUserLock->Append(lock);
    fUserLock->SetDelegate(this);
}

// Null for a name no file defined, which lets _ColorPopup fall back to another palette. The menu
// still belongs to fPalettes, so the pointer must not be kept across a new _LoadColorMenus.
VMenu* PropertiesDelegate_JSONForm::GetPalette(const VString& inName) const
{
    auto found = fPalettes.find(inName.ToStdString());
    return found != fPalettes.end() ? found->second.Get() : nullptr;
}

// Called by the menus as their delegate while _TrackPopUp is running; it only records the choice,
// and the method that opened the pop-up applies it.
bool PropertiesDelegate_JSONForm::DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem)
{
    fChosenIndex = inIndex;
    fChosenItem = inItem;
    return true;
}

// Returns the chosen item, or null when nothing was chosen. The item belongs to the menu, so what
// is needed from it must be copied before the menu is changed or destroyed.
VMenuItem* PropertiesDelegate_JSONForm::_TrackPopUp(VMenu& ioMenu, int32_t inCurrent)
{
    // Reset first, or a pop-up closed without a choice would leave the previous one's row in
    // fChosenIndex, and _LineDashPopup, which reads only that, would apply it again.
    fChosenIndex = -1;
    fChosenItem = nullptr;
    // The point comes from the grid's attributes. For the outline, _SetGridCell has just written
    // them from the double click, so it must be called before the pop-up opens.
    VPoint where;
    where.x = double(_GridInt("left"));
    where.y = double(_GridInt("top"));
    // On a display the point is in the window the outline shows in.
    const VWindow window = fView != nullptr && fDialog ? fDialog->GetAttachedWindow() : VWindow();
    // Without a window the point is passed on as the grid gave it.
    if (!window.IsNull())
        where = window.LocalToGlobal(where);
    VMenuItem* item = ioMenu.TrackPopUp(where, window, inCurrent);
    // Covers a menu that returned an item without telling the delegate. Only the item is filled in
    // then; fChosenIndex stays -1.
    if (item != nullptr && fChosenIndex < 0)
        fChosenItem = item;
    return item;
}

// ---- Applying a change

void PropertiesDelegate_JSONForm::_Apply(VJSONLayoutCommand* inCommand, bool inRebuildWhenAsked)
{
    LayoutEditor_JSONForm* editor = _Editor();
    if (editor == nullptr || inCommand == nullptr)
        return;
    const int32_t id = inCommand->GetCommand();
    // SetProperty may set this to say that more than the one value changed hands; it selects which
    // kind of update follows.
    bool refresh = false;
    const bool set = editor->SetProperty(id, inCommand, refresh);
    // The values are read again in every case: a refused value shows the
    // one the form kept.
    if (refresh)
        UpdateFromLayout(fDocument, inRebuildWhenAsked && id == kPLV_Kind, true);
    else
        UpdateFromLayout(fDocument, false, false);
    (void)set;
}

// Applies what the row's control holds, for an edited grid cell and for _TypedValue, which writes
// the control just before calling this. The command still holds the old value on entry, and the
// comparisons below depend on that.
void PropertiesDelegate_JSONForm::_CellEdited(int32_t inRow)
{
    VJSONLayoutCommand* command = GetRowCommand(inRow);
    VJSONObject* control = command != nullptr ? command->GetJSONObject() : nullptr;
    if (control == nullptr || fDocument == nullptr || !command->IsEnabled() || _IsLocked())
        return;
    // What the cell holds goes into the command's control (the same object
    // unless the window side gave another).
    VJSONValue cell;
    // Only the value and its unit are copied, and only when the cell has them, so the rest of the
    // control's description and a value the cell leaves out stay as they were.
    if (fDialog->GetArrayElement(kPLV_Values, inRow, cell) && cell.GetObject() != nullptr &&
        cell.GetObject() != control) {
        for (const VString& key : {kPLV_Value, kPLV_UnitRef})
            if (cell.GetObject()->HasProperty(key))
                (void)control->SetProperty(key, cell.GetObject()->GetProperty(key));
    }
    VJSONLayoutCommand* applied = command;
    uint32_t kind = 0;
    int32_t controlID = 0;
    command->GetControlInfo(kind, controlID);
    const int32_t subID = command->GetSubCommandID();
    // Rows of kind "XEST" join two properties, a value and its unit, the unit being the
    // sub-command. If that command is not found, the row is treated as a plain one.
    VJSONLayoutCommand* sub = subID > 0 ? FindCommand(subID) : nullptr;
    if (kind == FourCC("XEST") && sub != nullptr) {
        // Both old values must be read before the updates overwrite them, as they decide below
        // which of the two commands is sent.
        const int32_t before = command->GetLong(), subBefore = sub->GetLong();
        command->UpdateValueWithJSON(control);
        const VJSONValue unit = control->GetProperty(kPLV_UnitRef);
        if (unit.IsNumber())
            sub->SetLong(int32_t(unit.GetNumber()), true);
        // One command goes to the editor per edit. With the value at 12 and the unit going from 1
        // to 2, the value is unchanged and the unit differs, so the sub-command is sent; if the
        // value also went to 14, the main command is.
        if (command->GetLong() == before && sub->GetLong() != subBefore)
            applied = sub;
    } else {
        // Taken before UpdateValueWithJSON, which replaces it; read afterwards, the old and new
        // values would always look alike and every edit would be dropped.
        const VJSONValue was = command->GetJSONValue();
        const bool wasNull = command->IsNull();
        command->UpdateValueWithJSON(control);
        // What the cell holds gives no other value (a place past the
        // row's entries, the value the objects have): no change, no undo
        // step; the row shows the value again.
        if (!wasNull && PLV_SameValue(was, command->GetJSONValue())) {
            // This still has to run although nothing changed, since the cell may show text that
            // the command did not accept.
            UpdateFromLayout(fDocument, false, true);
            return;
        }
    }
    LayoutEditor_JSONForm* editor = _Editor();
    if (editor == nullptr)
        return;
    bool refresh = false;
    (void)editor->SetProperty(applied->GetCommand(), applied, refresh);
    // The rows read their values again: a refused value shows the one
    // kept, a changed one its default and error marks.
    UpdateFromLayout(fDocument, refresh && applied->GetCommand() == kPLV_Kind, true);
}

// Picks the action of a clicked value cell, for the grid and for a double click in the outline.
// The value type is tested first, then the kind of control, then the property number; a row that
// matches none of them does nothing.
void PropertiesDelegate_JSONForm::_CellClicked(int32_t inRow)
{
    VJSONLayoutCommand* command = GetRowCommand(inRow);
    VJSONObject* control = command != nullptr ? command->GetJSONObject() : nullptr;
    if (fDocument == nullptr || _IsLocked() || control == nullptr || !command->IsEnabled())
        return;
    const VString type = PLV_Text(control, kPLV_ValueType);
    // The command is sent with its value untouched: for an event row the call itself is the
    // request, and the rows are not read again here.
    if (type.EqualToString(VString("event"), false)) {
        LayoutEditor_JSONForm* editor = _Editor();
        bool refresh = false;
        if (editor != nullptr)
            (void)editor->SetProperty(command->GetCommand(), command, refresh);
        return;
    }
    if (type.EqualToString(VString("color"), false)) {
        // The outline's double click always stores 0 as modifiers, so the alternate palettes open
        // only from a grid that reports the keys.
        _ColorPopup(command, uint32_t(_GridInt("modifiers")));
        return;
    }
    uint32_t controlKind = 0;
    int32_t controlID = 0;
    command->GetControlInfo(controlKind, controlID);
    if (controlKind == FourCC("KSED")) {
        // The shortcut: the key capture dialog, then the rows again.
        if (LayoutEditor_JSONForm* editor = _Editor(); editor != nullptr && editor->GetModKeys())
            UpdateFromLayout(fDocument, false, false);
        return;
    }
    if (command->GetCommand() == kPLV_LineWidth)
        _LineWidthPopup(command);
    else if (command->GetCommand() == kPLV_LineDash)
        _LineDashPopup(command);
}

// Shift is tested before Option and wins when both are down. A palette name that is empty or
// unknown falls back to the row's own palette, then to the default colours. These menus are shared
// by all rows, so whatever is added for this row must be removed before returning.
void PropertiesDelegate_JSONForm::_ColorPopup(VJSONLayoutCommand* inCommand, uint32_t inModifiers)
{
    VJSONObject* control = inCommand->GetJSONObject();
    VMenu* menu = nullptr;
    if ((inModifiers & kPLV_Shift) != 0)
        menu = GetPalette(PLV_Text(control, VString("shiftPaletteName")));
    else if ((inModifiers & kPLV_Option) != 0)
        menu = GetPalette(PLV_Text(control, VString("altPaletteName")));
    if (menu == nullptr)
        menu = GetPalette(PLV_Text(control, VString("paletteName")));
    if (menu == nullptr)
        menu = fDefaultColors.Get();
    if (menu == nullptr)
        return;
    V8ZDatabase* database = fDocument->GetDatabase();
    // The optional items, taken out again afterwards.
    if (PLV_Flag(control, "automatic"))
        menu->Insert(0, PLV_ColorItem(PLV_Localize(database, VString("frontColor_0")), kPropColor_Automatic,
                                      VString("automatic"), "automatic"));
    // "None" comes after "automatic" when both are present, so it goes in at 1 then and at 0
    // otherwise.
    if (PLV_Flag(control, "none"))
        menu->Insert(
            PLV_Flag(control, "automatic") ? 1 : 0,
            PLV_ColorItem(PLV_Localize(database, VString("PL_none")), kPropColor_None, VString("transparent"), "none"));
    if (PLV_Flag(control, "other")) {
        VMenuItem& other = menu->Append(PLV_ColorItem(PLV_Localize(database, VString("frontColor_17")),
                                                      kPropColor_Other, VString("colorPicker"), "colorPicker"));
        if (VRefPtr<VPictureData> icon = PLV_ResourcePicture("Images/Colors/FrontColor_17.png"))
            other.SetIcon(icon.Get());
    }
    // A colour is brought to the items' own form, so "#aa753f" becomes "#AA753F" and finds the
    // first default colour. Text that ParseColor refuses is compared as it stands.
    VString current = inCommand->GetString();
    uint32_t argb = 0;
    if (VCSSUtil::ParseColor(current, argb))
        current = PLV_HexRGB(argb);
    int32_t opened = -1, picker = -1;
    for (size_t i = 0; i < menu->GetCount(); ++i) {
        VMenuItem* item = menu->GetItem(i);
        const bool match = item->GetStringValue().EqualToString(current, false);
        // The mark is set or cleared on every item, because the shared menu still carries the
        // marks of the row it was last opened for.
        item->SetChecked(match);
        if (match)
            opened = int32_t(i);
        if (item->GetCommandID().EqualToStringRaw(VString("colorPicker")))
            picker = int32_t(i);
    }
    // A current value that is in no palette is shown as the "other" item, when the row has one;
    // otherwise the pop-up opens with nothing checked and -1 as its current item.
    if (opened < 0 && picker >= 0) {
        menu->GetItem(size_t(picker))->SetChecked(true);
        opened = picker;
    }
    VString chosen;
    bool picked = false;
    if (VMenuItem* item = _TrackPopUp(*menu, opened)) {
        // The text is copied now because the item may be one of the optional ones, which the loop
        // below removes from the menu.
        chosen = item->GetStringValue();
        picked = true;
    }
    // This runs before the test for a choice, so a cancelled pop-up is also restored; otherwise
    // the next row would show these items twice or without having asked for them. Going backwards
    // keeps the indexes still to be visited valid after a removal.
    for (const char* id : {"colorPicker", "none", "automatic"})
        for (size_t i = menu->GetCount(); i-- > 0;)
            if (menu->GetItem(i)->GetCommandID().EqualToStringRaw(VString(id)))
                menu->Remove(i);
    if (!picked)
        return;
    if (chosen.EqualToStringRaw(VString("colorPicker"))) {
        // Another colour: the colour panel opens on the current one.
        VColor color(uint8_t((argb >> 16) & 0xFF), uint8_t((argb >> 8) & 0xFF), uint8_t(argb & 0xFF));
        // A cancelled panel leaves the property as it was. The menu is already restored at this
        // point, so nothing has to be undone after the modal panel.
        if (VColorPanel::RunModal(color))
            _SetColor(inCommand, color);
        return;
    }
    // Three steps in this order: the choice goes into the control, the command reads the control,
    // and the editor gets the command. Leaving out the middle one would send the old colour.
    inCommand->UpdateColorChooserControl(chosen);
    inCommand->UpdateValueWithJSON(control);
    _Apply(inCommand, true);
}

void PropertiesDelegate_JSONForm::_LineWidthPopup(VJSONLayoutCommand* inCommand)
{
    if (!fLineWidths)
        return;
    const int32_t width = inCommand->GetLong();
    // Widths from 5 up share the last item: a width of 3 checks index 3, a width of 8 checks index
    // 5.
    for (size_t i = 0; i < fLineWidths->GetCount(); ++i)
        fLineWidths->GetItem(i)->SetChecked(int32_t(i) == (width >= 5 ? 5 : width));
    VMenuItem* item = _TrackPopUp(*fLineWidths, width >= 5 ? 5 : width);
    if (item == nullptr)
        return;
    int32_t chosen = -1;
    // The item is found by its address in the menu, not through fChosenIndex, and counted from 1,
    // so -1 stays free to mean that it was not found.
    for (size_t i = 0; i < fLineWidths->GetCount(); ++i)
        if (fLineWidths->GetItem(i) == item)
            chosen = int32_t(i + 1);
    if (chosen < 1)
        return;
    // The fourth item gives 4 - 1 = 3 points and the first gives 0. Only the sixth has no width of
    // its own and asks for one.
    int32_t newWidth = chosen - 1;
    if (chosen == 6) {
        // The dialog starts from the current width, or from 1 when there is no line, and a result
        // of 0 or less leaves the property alone.
        newWidth = LayoutEditor::ChoosePenSize(int16_t(width == 0 ? 1 : width));
        if (newWidth <= 0)
            return;
    }
    VJSONObject* control = inCommand->GetJSONObject();
    (void)control->SetProperty(kPLV_Value, VJSONValue(double(newWidth)));
    inCommand->UpdateValueWithJSON(control);
    _Apply(inCommand, false);
}

void PropertiesDelegate_JSONForm::_LineDashPopup(VJSONLayoutCommand* inCommand)
{
    if (!fLineDashes)
        return;
    const int current = VJsonWidgetShape::GetLineDashIndex(inCommand->GetString());
    (void)_TrackPopUp(*fLineDashes, current > 0 ? current - 1 : 0);
    // A picture item reports the row chosen, from 1.
    const int32_t row = fChosenIndex;
    // This also catches a pop-up closed without a choice, since _TrackPopUp has set the index to
    // -1.
    if (row < 1 || row > 9)
        return;
    VString text;
    if (row > 1) {
        std::vector<double> pattern;
        // Without a pattern the method leaves before the control is written, so the row keeps its
        // value.
        if (!GCVI_Handler::GetLineDashPattern(int16_t(row), pattern))
            return;
        VJsonWidgetShape::BuildDashArrayString(pattern, text);
    }
    VJSONObject* control = inCommand->GetJSONObject();
    (void)control->SetProperty(kPLV_Value, VJSONValue(text));
    inCommand->UpdateValueWithJSON(control);
    _Apply(inCommand, false);
}

void PropertiesDelegate_JSONForm::_UserLockPopup(int32_t inRow)
{
    VLayoutPropertyTheme* theme = GetRowTheme(inRow);
    if (theme == nullptr || !fUserLock)
        return;
    fCurrentTheme = theme;
    // The theme and its lock command become the current ones even when the pop-up is then
    // cancelled. fCurrentProperty is also what decides whether a colour from the panels is
    // applied.
    fCurrentProperty = theme->GetUserLockCommand();
    const int32_t state = theme->GetLockState();
    fUserLock->GetItem(0)->SetChecked(state == 1);
    fUserLock->GetItem(1)->SetChecked(state == 0);
    // State 0 is locked and opens on the second item, state 1 on the first. Any other state checks
    // neither, and either choice is then applied because both differ from it.
    VMenuItem* item = _TrackPopUp(*fUserLock, state == 0 ? 1 : 0);
    if (item == nullptr)
        return;
    const int32_t chosen = item->GetCommandID().EqualToStringRaw(VString("PROPLIST_USERLOCK")) ? 0 : 1;
    if (chosen != state)
        _SetThemeLock(theme, chosen);
}

// ---- Colours of the panels

void PropertiesDelegate_JSONForm::_SetColor(VJSONLayoutCommand* inCommand, const VColor& inColor)
{
    // The panel callbacks pass the result of FindCommand straight in, so a property with no
    // command in the list ends here.
    if (inCommand == nullptr || !inCommand->IsEnabled() || inCommand->GetJSONObject() == nullptr)
        return;
    // The channels are packed as 0xRRGGBB, without any alpha: red 191, green 48 and blue 181 give
    // 0xBF30B5, written as "#BF30B5".
    const uint32_t rgb = (uint32_t(inColor.GetRed()) << 16) | (uint32_t(inColor.GetGreen()) << 8) | inColor.GetBlue();
    inCommand->UpdateColorChooserControl(PLV_HexRGB(rgb));
    inCommand->UpdateValueWithJSON(inCommand->GetJSONObject());
    _Apply(inCommand, true);
}

void PropertiesDelegate_JSONForm::DoICPD_ChangeColor(const VColor& inColor)
{
    // The properties a colour from the panel may change. With another property current the colour
    // is ignored, so a new colour property has to be listed here as well.
    static constexpr int32_t kColorProperties[] = {222, 224, 236, 438, 440, 442, 443, 459};
    for (int32_t id : kColorProperties)
        if (id == fCurrentProperty) {
            _SetColor(FindCommand(fCurrentProperty), inColor);
            return;
        }
}

// Narrower than DoICPD_ChangeColor: a text colour from the font panel is applied only while the
// front colour is the current property.
void PropertiesDelegate_JSONForm::DoIFPD_ChangeForeColor(const VColor& inColor)
{
    if (fCurrentProperty == kPLV_ForeColor)
        _SetColor(FindCommand(fCurrentProperty), inColor);
}

// Used by the space bar in the grid and by a double click in the outline. The command must not be
// null; both callers test it, along with the row being enabled and unlocked.
void PropertiesDelegate_JSONForm::_TurnCheckBoxOver(VJSONLayoutCommand* inCommand)
{
    // The check box's own integer (2 for a mixed state) is inverted.
    VJSONObject* control = inCommand->GetJSONObject();
    const VJSONValue value = control != nullptr ? control->GetProperty(kPLV_Value) : VJSONValue();
    // The control's number comes first, since the command's boolean cannot tell a mixed state from
    // the others. State 0 turns to 1, while 1 and 2 both turn to 0, so a mixed check box is first
    // cleared for all the selected objects.
    const int32_t state = value.IsNumber() ? int32_t(value.GetNumber()) : inCommand->GetBool() ? 1 : 0;
    if (control != nullptr) {
        (void)control->SetProperty(kPLV_Value, VJSONValue(state == 0 ? 1.0 : 0.0));
        inCommand->UpdateValueWithJSON(control);
    } else {
        inCommand->SetBool(state == 0, true);
    }
    _Apply(inCommand, true);
}

// ---- The dialog's actions

void PropertiesDelegate_JSONForm::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    // The dialog's last object name tells what changed; the form object passed in is not used.
    const VString name = inDialog->GetLastObjectName();
    if (name.EqualToStringRaw(kPLV_Grid)) {
        if (_GridInt("column") == kValueColumn)
            _CellEdited(_GridInt("row"));
    } else if (name.EqualToStringRaw(VString("dropObject"))) {
        _ObjectPopupChosen();
    } else {
        // Other objects go through the same names as their clicks, so a change of a pop-up or a
        // tab is handled once, in DoUserAction.
        DoUserAction(inDialog, nullptr, name);
    }
}

void PropertiesDelegate_JSONForm::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    const std::string action = inActionName.ToStdString();
    if (action == "propList") {
        if (_GridInt("column") == kValueColumn)
            _CellClicked(_GridInt("row"));
    } else if (action == "pl_b_plus") {
        ChangeSelectedObject(1);
    } else if (action == "pl_b_moins") {
        ChangeSelectedObject(-1);
    } else if (action == "PL_bMode" || action == "pl_option_affichage" || action == "pl_option_tri") {
        // Selections count from 1. Display choice 1 gives 1 - 1 = 0, so false, and choice 2 gives
        // true; for the sort, choice 1 is odd and gives false, choice 2 gives true. Both are read
        // again whichever of the three controls was used.
        sShowDataSource = inDialog->GetLong(kPLV_Display) - 1 != 0;
        sSortObjects = (inDialog->GetLong(kPLV_Sort) & 1) == 0;
        UpdateFromLayout(fDocument, true, false);
    } else if (action == "chkThemes") {
        sUseThemes = inDialog->GetLong(VString("chkThemes")) != 0;
        // Kept with the property list's interface preferences.
        if (VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get())
            editors->GetGlobals().GetUIPrefs().fUseThemes = sUseThemes;
    } else if (action == "onglet_domaine") {
        const int32_t tab = inDialog->GetArraySelection(kPLV_Tabs);
        std::vector<VString> names;
        // No selection, or one past the tab names, leaves the domain unchanged, and makes
        // names[tab - 1] below valid.
        if (tab < 1 || !inDialog->GetTextArray(kPLV_Tabs, names) || size_t(tab) > names.size())
            return;
        fDomain = tab;
        UpdateFromLayout(fDocument, false, true);
        inDialog->SetString(kPLV_DomainName, names[size_t(tab - 1)], false);
    } else if (action == "dropObject") {
        _ObjectPopupChosen();
    }
}

// Returns true when the key was used here and must go no further. While a cell is being edited
// both keys are left to it, so a space can be typed into a text.
bool PropertiesDelegate_JSONForm::DoDialogShortcut(V8ZDialog*, const VKeyEvent& inEvent)
{
    const VString& text = inEvent.GetText();
    const bool space = text.GetLength() == 1 && text[0] == ' ';
    const bool enter = inEvent.GetKeyCode() == 0x27;
    if ((!space && !enter) || _Editor() == nullptr || _GridInt("editing") != 0)
        return false;
    VJSONLayoutCommand* command = GetRowCommand(_GridInt("row"));
    if (command == nullptr || !command->IsEnabled() || _IsLocked())
        return false;
    const int16_t kind = command->GetJSONValueKind();
    if (space && kind == 1) {
        _TurnCheckBoxOver(command);
        return true;
    }
    if (space && kind == 0) {
        LayoutEditor_JSONForm* editor = _Editor();
        bool refresh = false;
        (void)editor->SetProperty(command->GetCommand(), command, refresh);
        return false;
    }
    // The same three kinds that _TypedValue reads from text: whole numbers, numbers and texts.
    // Setting "editing" to the value column opens that cell, and also makes this method ignore the
    // keys that follow.
    if (enter && (kind == 4 || kind == 6 || kind == 10)) {
        fDialog->SetObjectAttribute(kPLV_Grid, false, VString("editing"), VJSONValue(double(kValueColumn)));
        return true;
    }
    return false;
}

}   // namespace ovak
