// Buttons, check boxes, radio buttons, button grids, picture pop-up menus
// and picture buttons of JSON forms: their control kinds and the display
// format texts that the runtime controls read.
#include <string>

#include "forms/model/VJSONFormBuild.h"
#include "forms/records/VDragDropSettings.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;

namespace {

// "style" word → style code of the 3D kinds (2 for "regular" and the rest).
int StyleCode(const VJSONObject* inDefinition)
{
    // A missing key, a value that is not text and an unlisted word all give 2. SetDisplayFormat
    // depends on codes 4, 6, 10 and 11, so a change here must be matched there.
    return Word(inDefinition, K::style,
                {{&K::toolbar, 3},
                 {&K::custom, 4},
                 {&K::circular, 5},
                 {&K::roundedDisclosure, 6},
                 {&K::office, 7},
                 {&K::bevel, 8},
                 {&K::roundedBevel, 9},
                 {&K::disclosure, 10},
                 {&K::help, 11},
                 {&K::texturedBevel, 12},
                 {&K::gradientBevel, 13}},
                2);
}

// A "style" that asks for the 3D look: present, not empty, neither
// "regular" nor "flat".
bool Is3DStyle(const VJSONObject* inDefinition)
{
    // An unlisted word also passes this test: the control gets a 3D kind while StyleCode gives it
    // 2.
    VString style;
    return String(inDefinition, K::style, style) && !style.IsEmpty() && !style.EqualToStringRaw(K::regular) &&
           !style.EqualToStringRaw(K::flat);
}

// Presence is judged by GetPictureProxyURL, so an icon path made of spaces counts as none. The
// picture itself is not looked for.
bool HasIcon(const VJSONObject* inDefinition)
{
    VString url;
    return VJSONForm::GetPictureProxyURL(inDefinition, K::icon, url);
}

// Appends one field of a format text. The separator is written even for an empty field, because
// fields are told apart by position.
void Join(std::string& ioText, const VString& inField, bool inFirst = false)
{
    if (!inFirst)
        ioText += ';';
    ioText += inField.ToStdString();
}

// Numbers go through the text overload and so are never the first field.
void Join(std::string& ioText, int64_t inField) { Join(ioText, Decimal(inField)); }

// The fields shared by the picture controls: column and row counts.
std::string Counts(const VJSONObject* inDefinition)
{
    // A missing count is 1, so an empty definition gives "1;1"; 4 columns and 2 rows give "4;2".
    std::string text;
    Join(text, Decimal(Int(inDefinition, K::columnCount, 1)), true);
    Join(text, Int(inDefinition, K::rowCount, 1));
    return text;
}

// The record of a picture control: no looks read, data source (kind 9),
// events, method, border style, tooltip and action.
obj** NewPictureControl(const VJSONForm& inForm, const VString& inName, const VJSONObject* inDefinition,
                        uint8_t inControlKind)
{
    // The format text is left to the callers, since each picture control has its own fields after
    // the counts.
    obj** handle = NewActive(inName, inDefinition, inControlKind);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)inForm.GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = inForm.GetMethodID(inDefinition);
    record->borderStyle = VJSONForm::GetBorderStyle(inDefinition, 0);
    Tooltip(inForm, inDefinition, record->tooltip);
    // Points at the record's own string, so GetAutomaticAction writes in place and allocates
    // nothing.
    VString* action = &record->action;
    inForm.GetAutomaticAction(inDefinition, K::action, &action);
    return handle;
}

}  // namespace

// Kinds 18 to 20 get a text of 13 fields in fixed order, other kinds just the title. Title "OK",
// icon "a.png" and style "bevel" give "OK;path:/FORM/a.png;;4;1;1;8;0;0;0;0;0;1". The kind must be
// the final one chosen by CreateObjControl, not the plain kind it was called with.
void VJSONForm::SetDisplayFormat(const VJSONObject* inDefinition, unsigned char inControlKind, VString& outFormat)
{
    VString title;
    if (!String(inDefinition, K::text, title))
        title.Clear();
    if (inControlKind < 18 || inControlKind > 20) {
        outFormat = title;
        return;
    }
    int style = StyleCode(inDefinition);
    bool custom = style == 4;
    VString icon, background;
    (void)GetPictureProxyURL(inDefinition, K::icon, icon);
    // Background, border sizes and offset are read for the custom style only; for other styles
    // their fields are written empty or 0 even if the keys are present.
    if (custom)
        (void)GetPictureProxyURL(inDefinition, K::customBackgroundPicture, background);
    int placement = Word(inDefinition, K::textPlacement,
                         {{&K::left, 1}, {&K::top, 2}, {&K::right, 3}, {&K::bottom, 4}, {&K::center, 5}}, 4);
    // The two disclosure styles and the help style show no title. The title still fills the first
    // field, but its flag, the icon-with-title flag and the pop-up code become 0.
    bool titleShown = style != 6 && style != 10 && style != 11;
    int popup = titleShown ? Word(inDefinition, K::popupPlacement, {{&K::linked, 1}, {&K::separated, 2}}, 0) : 0;
    std::string text;
    Join(text, title, true);
    Join(text, icon);
    Join(text, background);
    Join(text, placement);
    Join(text, titleShown ? 1 : 0);
    Join(text, (!icon.IsEmpty() && titleShown) ? 1 : 0);
    Join(text, style);
    Join(text, custom ? Int(inDefinition, K::customBorderX, 0) : 0);
    Join(text, custom ? Int(inDefinition, K::customBorderY, 0) : 0);
    Join(text, custom ? Int(inDefinition, K::customOffset, 0) : 0);
    Join(text, popup);
    Join(text, 0);
    Join(text, Int(inDefinition, K::iconFrames, 1));
    outFormat = VString(text.c_str());
}

// Builds the three kinds of titled control: inKind is 2 for a button, 3 for a radio button and 4
// for a check box. The record's kind may differ from inKind, so tests on inKind pick what belongs
// to the family and tests on kind pick what depends on the look.
obj** VJSONForm::CreateObjControl(const VString& inName, const VJSONObject* inDefinition, unsigned char inKind) const
{
    uint8_t kind = inKind;
    bool threeD = HasIcon(inDefinition) || Is3DStyle(inDefinition);
    if (inKind == 2) {
        // Order decides when several apply: a button with display false is kind 7 whatever its
        // icon or style, and a 3D button is 18 even when it is the default button. Only a plain
        // default button gets 28.
        if (!Bool(inDefinition, K::display, true))
            kind = 7;
        else if (threeD)
            kind = 18;
        else if (Bool(inDefinition, K::defaultButton, false))
            kind = 28;
    } else if (threeD) {
        // A 3D check box becomes 19 and a 3D radio button 20; without the 3D look both keep
        // inKind.
        kind = inKind == 4 ? 19 : 20;
    }
    // Filled by NewActive while it reads the bounds, then needed by the font and fitting steps
    // below, so the record must be created first.
    RawBounds raw{};
    obj** handle = NewActive(inName, inDefinition, kind, &raw);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    VString format;
    SetDisplayFormat(inDefinition, kind, format);
    // The stored text is cut at 255 bytes, so long titles or picture paths can cost the last
    // fields.
    SetFormatText(record, format);
    if (inKind == 3) {
        VString group;
        // An empty group name is treated like a missing one and leaves the record's group as it
        // is.
        if (String(inDefinition, K::radioGroup, group) && !group.IsEmpty())
            record->radioGroup = group;
    }
    (void)GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, &raw, record->font);
    // Push buttons keep a margin around their title; the other kinds only
    // fit their open edges.
    FitToFont(*this, handle, inDefinition, record->font, raw, (kind == 2 || kind == 28) ? 3 : -1, true, true);
    record->borderStyle = GetBorderStyle(inDefinition, 0);
    record->clickFocus = 1;
    VString* action = &record->action;
    GetAutomaticAction(inDefinition, K::action, &action);
    Memorize(record, inDefinition);
    record->focusable = Bool(inDefinition, K::focusable, true) ? 1 : 0;
    // Tested on inKind, so a 3D check box, whose kind is 19, reads its third state too.
    if (inKind == 4)
        record->threeStates = Bool(inDefinition, K::threeState, false) ? 1 : 0;
    Tooltip(*this, inDefinition, record->tooltip);
    GetShortcut(inDefinition, *record);
    // A button takes drops only when its method handles them.
    if (inKind == 2 && Is(inDefinition, K::dropping, K::custom)) {
        // Made only for the custom word; with any other word, or none, this step gives the record
        // no settings.
        record->dragDrop = std::make_unique<VDragDropSettings>();
        record->dragDrop->fDroppable = 1;
        record->dragDrop->fAutomaticDrop = 0;
    }
    return handle;
}

// Kind 2 is the one for which CreateObjControl reads the display, default button and dropping
// keys.
obj** VJSONForm::CreateObjButton(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjControl(inName, inDefinition, 2);
}

// Kind 4 brings in the three-state key.
obj** VJSONForm::CreateObjCheckbox(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjControl(inName, inDefinition, 4);
}

// Kind 3 brings in the radio group.
obj** VJSONForm::CreateObjRadio(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjControl(inName, inDefinition, 3);
}

// The format text of a grid is just its two counts, such as "4;2"; no picture is read here.
obj** VJSONForm::CreateObjButtonGrid(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewPictureControl(*this, inName, inDefinition, 22);
    if (handle != nullptr)
        SetFormatText(ObjRecord<lienobj>(handle), VString(Counts(inDefinition).c_str()));
    return handle;
}

obj** VJSONForm::CreateObjPicturePopup(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewPictureControl(*this, inName, inDefinition, 17);
    if (handle == nullptr)
        return nullptr;
    std::string text = Counts(inDefinition);
    VString picture;
    (void)GetPictureProxyURL(inDefinition, K::picture, picture);
    // Joined even when no picture is given, so the zeros keep their places: an empty definition
    // gives "1;1;;0;0;0".
    Join(text, picture);
    text += ";0;0;0";
    SetFormatText(ObjRecord<lienobj>(handle), VString(text.c_str()));
    return handle;
}

// The format is columns, rows, picture, flags and delay. With 4 columns, 2 rows, picture "b.png",
// looping on and a delay of 0.5 it is "4;2;path:/FORM/b.png;2;30".
obj** VJSONForm::CreateObjPictureButton(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewPictureControl(*this, inName, inDefinition, 27);
    if (handle == nullptr)
        return nullptr;
    std::string text = Counts(inDefinition);
    VString picture;
    (void)GetPictureProxyURL(inDefinition, K::picture, picture);
    Join(text, picture);
    int flags = 0;
    // Each key that is true adds its own bit, so switching continuously and on rollover together
    // give 1 + 16 = 17. A missing key counts as false.
    for (const auto& [key, bit] : {std::pair<const VString*, int>{&K::switchContinuously, 1},
                                   {&K::loopBackToFirstFrame, 2},
                                   {&K::switchWhenRollover, 16},
                                   {&K::switchBackWhenReleased, 32},
                                   {&K::useLastFrameAsDisabled, 128}})
        if (Bool(inDefinition, *key, false))
            flags |= bit;
    Join(text, flags);
    double delay = 0;
    (void)Number(inDefinition, K::frameDelay, delay);
    // Scaled by 60 before truncation, so fractions of the definition's unit count: 0.33 gives 19.8
    // and is stored as 19. A missing delay gives 0.
    Join(text, ClampToInt32(delay * 60));
    SetFormatText(ObjRecord<lienobj>(handle), VString(text.c_str()));
    // Of the three picture controls only this one reads a shortcut, which goes into the record's
    // own fields and not into the format text.
    GetShortcut(inDefinition, *ObjRecord<lienobj>(handle));
    return handle;
}

}  // namespace ovak
