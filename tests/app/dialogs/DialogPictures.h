// A picture of a built-in dialog as it stands, for people to look at: its
// title, then each visible object of its form from the top, drawn by kind
// with its title and the value of its variable (a password as bullets),
// disabled objects in grey. Written as PNG files in "dialog-pictures" in
// the test program's temporary folder.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"

namespace dialogtest {

// Cuts the text at each newline, without the newline itself. "Red\nGreen" gives two lines, "Red\n"
// gives "Red" and an empty last line, and an empty text gives no lines at all, so callers that
// need one row must ask for it themselves.
inline std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= inText.size() && !inText.empty()) {
        // When the newline is the last character, the next search starts at the text's size. That
        // start is valid for find and substr and yields the empty last line.
        const size_t end = inText.find('\n', from);
        lines.push_back(inText.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return lines;
}

// Draws the dialog and writes "<form name>.png" (or inName); the path, or
// empty when it could not be written.
inline std::filesystem::path SaveDialogPicture(V8ZDialog* inDialog, const std::string& inName = std::string())
{
    using namespace ovak;
    const VDialogFormInfo* form = inDialog->GetFormInfo();
    // Without form information there are no objects to lay out, and the empty path makes IsPicture
    // answer false.
    if (form == nullptr)
        return {};
    const double width = 460, row = 26, margin = 14;
    // The canvas gets its size when it is constructed, so a first pass adds up the heights before
    // anything is drawn. 44 is where the first object starts below the title band, and margin is
    // the space left at the bottom. Two visible buttons give 44 + 14 + 2 * 32 = 122. A change to a
    // row's height in the drawing pass has to be made here too.
    double height = 44 + margin;
    for (const auto& o : form->GetObjects()) {
        // Hidden objects take no space; the drawing pass skips them by the same test.
        if (!inDialog->GetVisible(o.fName, false))
            continue;
        VString items;
        const bool isList = o.fType.EqualToString(VString("list"), true);
        if (isList && inDialog->GetString(VString((o.fVariable.ToStdString() + "Items").c_str()), items))
            height += row * double(std::max<size_t>(1, Lines(items.ToStdString()).size())) + 8;
        else if (o.fType.EqualToString(VString("text"), true))
            height += 2 * row + 6;
        else
            height += row + 6;
    }
    VImageGraphicContext gc{int32_t(width), int32_t(height)};
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), kFontFaceNormal, 13));
    VRefPtr<VFont> bold = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), kFontFaceBold, 14));
    // The background goes first because later drawing covers earlier drawing.
    gc.SetFillColor(VColor(246, 246, 246));
    gc.FillRect({0, 0, width, height});
    gc.SetFillColor(VColor(58, 96, 160));
    gc.FillRect({0, 0, width, 32});
    gc.SetFont(bold.Get());
    gc.SetTextColor(VColor(255, 255, 255));
    VString title = inDialog->GetWindowTitle();
    if (title.IsEmpty())
        title = inDialog->GetFormName();
    gc.DrawText(title, {margin, 21});
    gc.SetFont(font.Get());
    double y = 44;
    for (const auto& o : form->GetObjects()) {
        if (!inDialog->GetVisible(o.fName, false))
            continue;
        const bool enabled = inDialog->GetEnabled(o.fName, false);
        // The ink is chosen anew for each object and also replaces the white left over from the
        // title band.
        const VColor ink = enabled ? VColor(20, 20, 20) : VColor(150, 150, 150);
        VString label, value;
        (void)inDialog->GetTitle(o.fName, false, label);
        if (!o.fVariable.IsEmpty())
            (void)inDialog->GetString(o.fVariable, value);
        const std::string kind = o.fType.ToStdString();
        gc.SetTextColor(ink);
        gc.SetLineColor(ink);
        if (kind == "button") {
            gc.SetFillColor(VColor(255, 255, 255));
            const VRect box{margin, y, 200, row - 4};
            gc.FillRect(box);
            gc.FrameRect(box);
            gc.DrawText(label.IsEmpty() ? o.fName : label, {margin + 10, y + 16});
            y += row + 6;
        } else if (kind == "checkbox" || kind == "radio") {
            // An object without a variable is read under its own name. Any value other than 0
            // fills the mark.
            double on = 0;
            (void)inDialog->GetReal(o.fVariable.IsEmpty() ? o.fName : o.fVariable, on);
            const VRect mark{margin, y + 4, 14, 14};
            gc.SetFillColor(VColor(255, 255, 255));
            kind == "radio" ? gc.FillOval(mark) : gc.FillRect(mark);
            kind == "radio" ? gc.FrameOval(mark) : gc.FrameRect(mark);
            if (on != 0) {
                gc.SetFillColor(ink);
                gc.FillRect(mark.Inset(4, 4));
            }
            gc.DrawText(label.IsEmpty() ? o.fName : label, {margin + 22, y + 16});
            y += row + 6;
        } else if (kind == "input" || kind == "password" || kind == "popup") {
            std::string shown = value.ToStdString();
            // Only the length of the typed text reaches the picture: a value of length 3 is drawn
            // as "***".
            if (kind == "password")
                shown = std::string(value.GetLength(), '*');
            // A popup's variable holds the position of the chosen item, counted from 1, while the
            // item texts are in a second variable named after it with "Items" added.
            if (kind == "popup") {
                VString items;
                (void)inDialog->GetString(VString((o.fVariable.ToStdString() + "Items").c_str()), items);
                const std::vector<std::string> lines = Lines(items.ToStdString());
                // The value is raised to 1 before it becomes unsigned, so 0 or a negative number
                // shows the first item. With "Red\nGreen", 2 shows "Green" and 3 shows nothing.
                const size_t at = size_t(std::max(1, inDialog->GetLong(o.fVariable)));
                shown = at <= lines.size() ? lines[at - 1] : std::string();
            }
            gc.DrawText(o.fName, {margin, y + 16});
            gc.SetFillColor(VColor(255, 255, 255));
            // The name has the first 110 units after the margin. The box runs from 124 to 446,
            // which leaves the same margin of 14 on the right.
            const VRect box{margin + 110, y, width - 2 * margin - 110, row - 4};
            gc.FillRect(box);
            gc.FrameRect(box);
            gc.DrawText(VString(shown.c_str()), {box.x + 6, y + 16});
            y += row + 6;
        } else if (kind == "list") {
            VString items;
            (void)inDialog->GetString(VString((o.fVariable.ToStdString() + "Items").c_str()), items);
            const std::vector<std::string> lines = Lines(items.ToStdString());
            // An empty list still gets a frame one row high.
            const double h = row * double(std::max<size_t>(1, lines.size()));
            const VRect box{margin, y, width - 2 * margin, h};
            gc.SetFillColor(VColor(255, 255, 255));
            gc.FillRect(box);
            gc.FrameRect(box);
            const int32_t selected = inDialog->GetLong(o.fVariable);
            for (size_t i = 0; i < lines.size(); ++i) {
                // The selection counts from 1, so 0 highlights no row. The band is painted before
                // the row's text, which would otherwise be covered.
                if (int32_t(i + 1) == selected) {
                    gc.SetFillColor(VColor(190, 210, 240));
                    gc.FillRect({box.x + 1, y + row * double(i) + 1, box.width - 2, row - 2});
                }
                gc.DrawText(VString(lines[i].c_str()), {box.x + 8, y + row * double(i) + 17});
            }
            y += h + 8;
        } else if (kind == "picture") {
            // A grey square stands in for the image, with the object's name beside it.
            gc.SetFillColor(VColor(210, 210, 210));
            gc.FillRect({margin, y, 22, 22});
            gc.DrawText(o.fName, {margin + 30, y + 16});
            y += row + 6;
        } else {   // static text: its title, else its variable's value
            gc.DrawTextBox(label.IsEmpty() ? value : label, {margin, y, width - 2 * margin, 2 * row}, AL_LEFT, true);
            y += 2 * row + 6;
        }
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dialog-pictures";
    // The error code is not looked at: create_directories then does not throw, and a folder that
    // could not be made shows only in the result of SaveAsPNG.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Two pictures of the same form in one run need different values of inName, since both would
    // otherwise go to the same path.
    const std::filesystem::path file =
        folder / ((inName.empty() ? inDialog->GetFormName().ToStdString() : inName) + ".png");
    return gc.SaveAsPNG(file) ? file : std::filesystem::path();
}

// Whether the file is a PNG picture of some size (something was drawn).
inline bool IsPicture(const std::filesystem::path& inFile)
{
    std::error_code ec;
    // On failure file_size returns the largest possible value, which passes the size test, so ec
    // has to be tested after the call.
    if (inFile.empty() || std::filesystem::file_size(inFile, ec) < 1000 || ec)
        return false;
    std::FILE* f = std::fopen(inFile.c_str(), "rb");
    if (f == nullptr)
        return false;
    unsigned char head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char kPNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The count is checked first, so a short read is refused without comparing bytes that were
    // never filled.
    return got == 8 && std::equal(head, head + 8, kPNG);
}

}   // namespace dialogtest
