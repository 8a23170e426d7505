// Group boxes, pictures, splitters and indicators of JSON forms; the
// indicators carry their settings in a display format text that the
// runtime indicator reads.
#include <string>

#include "forms/model/VJSONFormBuild.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VJSONPicture.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;

// Fills the record inside the handle that NewGroupObj returns; a null handle ends the call before
// the definition is read. Unlike the splitter and the indicators below, a group box takes no data
// source, method or events here.
obj** VJSONForm::CreateObjGroupBox(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewGroupObj();
    if (handle == nullptr)
        return nullptr;
    groupobj* record = ObjRecord<groupobj>(handle);
    GetCommonAttributes(handle, inDefinition, inName);
    GetBounds(inDefinition, record->bounds, nullptr);
    // When the definition gives no text the title is emptied explicitly, so the record does not
    // depend on what String leaves in its output.
    if (!String(inDefinition, K::text, record->title))
        record->title.Clear();
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sTransparentColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, nullptr, record->font);
    return handle;
}

// Builds a picture object whose image may come in two forms, a picture held in memory or the path
// of one. Without either, record->picture stays as newpict left it, so code that reads the record
// has to cope with that state.
obj** VJSONForm::CreateObjPicture(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = newpict();
    if (handle == nullptr)
        return nullptr;
    pict* record = ObjRecord<pict>(handle);
    GetCommonAttributes(handle, inDefinition, inName);
    GetBounds(inDefinition, record->bounds, nullptr);
    record->pictFlag = 0;
    // The last argument is the fallback: without a pictureFormat the mode is 1, the same as
    // truncatedCenter, while "tiled" gives 2.
    record->displayMode = int16_t(Word(inDefinition, K::pictureFormat,
                                       {{&K::scaled, 0}, {&K::truncatedCenter, 1}, {&K::tiled, 2}, {&K::truncatedTopLeft, 3}},
                                       1));
    VJSONValue picture;
    // A held picture is tried first and wrapped directly; a string is then taken as a path and
    // resolved with the form's folder and database.
    if (inDefinition->GetProperty(K::picture, picture)) {
        if (const VJSONPicture* held = VJSONPicture::CastJSONObject(picture.GetObject()))
            record->picture = new V8ZPictureProxy(held->GetPicture(), nullptr, 0);
        else if (const VString* path = picture.GetStringPtr())
            record->picture = CreatePictureProxyFromJSON(*path, fFolder.Get(), fDatabase);
    }
    return handle;
}

// Builds a splitter as an active object, but without font or entry attributes, so it needs no
// AttachEntryAttributes call as the indicators do.
obj** VJSONForm::CreateObjSplitter(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewActive(inName, inDefinition, 29);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    record->methodID = GetMethodID(inDefinition);
    Events(inDefinition, record->events);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sTransparentColor, V8ZColor::sAutomaticLineColor);
    record->borderStyle = GetBorderStyle(inDefinition, 5);
    Tooltip(*this, inDefinition, record->tooltip);
    Memorize(record, inDefinition);
    // Mode 1 is "move"; a definition without the key gets 0, the same as "resize".
    record->splitterMode = uint8_t(Word(inDefinition, K::splitterMode, {{&K::resize, 0}, {&K::move, 1}}, 0));
    return handle;
}

// Shared body of the four creators below. The kind decides the control kind, the defaults and
// which keys are read; the results are then joined into one format text of seven fields, separated
// by semicolons.
obj** VJSONForm::CreateObjIndicator(const VString& inName, const VJSONObject* inDefinition, EIndicatorKind inKind) const
{
    bool measured = inKind != kIndicator_Spinner;   // kinds 0 to 2
    // Graduations, label placement and number format are read for these two kinds alone; the
    // others leave their fields empty.
    bool scaled = inKind == kIndicator_Progress || inKind == kIndicator_Ruler;
    // Two kinds share each number, so the control kind alone does not tell a progress bar from a
    // spinner or a ruler from a stepper. The last field of the format text does: 1 for stepper and
    // spinner, 0 for the other two.
    uint8_t controlKind = (inKind == kIndicator_Progress || inKind == kIndicator_Spinner) ? 12 : 13;
    // The entry attributes have to be attached before the record is filled, because the enterable
    // setting is written through record->entryAttributes.
    obj** handle = AttachEntryAttributes(NewActive(inName, inDefinition, controlKind));
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    record->methodID = GetMethodID(inDefinition);
    Events(inDefinition, record->events);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, nullptr, record->font);
    record->borderStyle = GetBorderStyle(inDefinition, 0);
    Tooltip(*this, inDefinition, record->tooltip);
    // Ruler and stepper take input unless the definition says otherwise; progress and spinner have
    // to ask for it.
    bool enterableByDefault = inKind == kIndicator_Ruler || inKind == kIndicator_Stepper;
    bool enterable = Bool(inDefinition, K::enterable, enterableByDefault);
    (*record->entryAttributes)->enterable = enterable ? 1 : 0;
    if (inKind == kIndicator_Ruler) {
        // Without a focusable key, a ruler's focus follows its enterable setting, so a read-only
        // ruler is not focusable by default.
        record->focusable = Bool(inDefinition, K::focusable, enterable) ? 1 : 0;
        record->clickFocus = 1;
    }

    // Returns false and leaves outText alone when the key gives no number. The preset texts below
    // rely on this: a missing step stays "1" and a missing minimum stays "0".
    auto real = [this, inDefinition](const VString& inKey, VString& outText) {
        double n = 0;
        if (!Number(inDefinition, inKey, n))
            return false;
        strreel(fDatabase, n, outText, true);
        return true;
    };
    VString minimum("0"), maximum, graduation, step("1"), numberFormat;
    bool hasMaximum = false;
    if (measured) {
        (void)real(K::min, minimum);
        hasMaximum = real(K::max, maximum);
        // A stepper without a maximum counts up to the largest signed 32-bit number. A progress
        // bar keeps the empty text, which the test for flag 128 below depends on, so that test
        // must come after this step.
        if (!hasMaximum && inKind == kIndicator_Stepper)
            maximum = VString("2147483647");
        (void)real(K::step, step);
    }
    int flags = 0;
    if (measured && Bool(inDefinition, K::continuousExecution, true))
        flags |= 32;
    if ((inKind == kIndicator_Progress && maximum.IsEmpty()) || inKind == kIndicator_Spinner)
        flags |= 128;
    if (scaled) {
        (void)real(K::graduationStep, graduation);
        if (Bool(inDefinition, K::showGraduations, false))
            flags |= 16;
        // The label placement takes the two low bits, which no other flag uses. A ruler with
        // graduations, labels at the bottom and the default continuous execution gets 32 + 16 + 2
        // = 50.
        flags |= Word(inDefinition, K::labelsPlacement,
                      {{&K::top, 3}, {&K::left, 3}, {&K::bottom, 2}, {&K::right, 2}}, 0);
        (void)String(inDefinition, K::numberFormat, numberFormat);
    }
    bool stepping = inKind == kIndicator_Stepper || inKind == kIndicator_Spinner;
    // The order is minimum, maximum, graduation, step, flags, number format, stepping, and empty
    // fields keep their semicolons so that the places do not shift. A stepper with none of these
    // keys gives "0;2147483647;;1;32;;1", a spinner "0;;;1;128;;1".
    std::string text = minimum.ToStdString() + ";" + maximum.ToStdString() + ";" + graduation.ToStdString() + ";" +
                       step.ToStdString() + ";" + std::to_string(flags) + ";" + numberFormat.ToStdString() + ";" +
                       (stepping ? "1" : "0");
    SetFormatText(record, VString(text.c_str()));
    return handle;
}

obj** VJSONForm::CreateObjProgress(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjIndicator(inName, inDefinition, kIndicator_Progress);
}

obj** VJSONForm::CreateObjRuler(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjIndicator(inName, inDefinition, kIndicator_Ruler);
}

obj** VJSONForm::CreateObjStepper(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjIndicator(inName, inDefinition, kIndicator_Stepper);
}

obj** VJSONForm::CreateObjSpinner(const VString& inName, const VJSONObject* inDefinition) const
{
    return CreateObjIndicator(inName, inDefinition, kIndicator_Spinner);
}

}  // namespace ovak
