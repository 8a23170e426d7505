// Standard action strings taken apart (see StdActionURL.h).
#include "forms/actions/detail/StdActionURL.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace ovak {

// Takes standard action strings apart in two independent ways. The StdActionURL functions split
// "name?key=value&..." text at its first "?" into a name and a map of parameters; the two
// GetValueParameter overloads are layered on that map, the integer one on the text one. The
// stCompositeAction constructor instead walks "/"-separated segments for a target, a side and
// either a plain base name or a name with a value, which IsAction and IsParameterAction then
// compare.
VString StdActionURL::GetActionName(const VString& inURL)
{
    const std::string text = inURL.ToStdString();
    return VString(text.substr(0, text.find('?')).c_str());
}

int32_t StdActionURL::GetActionParams(const VString& inURL, std::map<std::string, VString>& ioParams)
{
    const std::string text = inURL.ToStdString();
    const size_t query = text.find('?');
    if (query == std::string::npos)
        return 0;
    size_t start = query + 1;
    // For "a?", start equals the size, so one empty piece is read and ignored. A last piece sets
    // end to the size and start to one past it, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        const size_t equal = piece.find('=');
        // Split at the first "=", so "a=b=c" gives "b=c" for "a".
        if (equal != std::string::npos)
            ioParams.emplace(piece.substr(0, equal), VString(piece.substr(equal + 1).c_str()));
        start = end + 1;
    }
    return int32_t(ioParams.size());
}

bool StdActionURL::GetValueParameter(const VString& inURL, VString& outValue)
{
    std::map<std::string, VString> params;
    if (GetActionParams(inURL, params) == 0)
        return false;
    // "value" wins wherever it stands: "gotoPage?index=2&value=3" gives "3". An empty "value="
    // also wins, and the integer overload then rejects it.
    for (const char* name : {"value", "index"}) {
        auto it = params.find(name);
        if (it != params.end()) {
            outValue = it->second;
            return true;
        }
    }
    return false;
}

bool StdActionURL::GetValueParameter(const VString& inURL, int& outValue)
{
    VString text;
    if (!GetValueParameter(inURL, text))
        return false;
    const std::string digits = text.ToStdString();
    if (digits.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would be
    // taken for this one.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // "3x" fails as end stops at "x"; the range test matters where long is wider than int.
    // outValue stays untouched on failure.
    if (errno != 0 || end == nullptr || *end != 0 || value < INT_MIN || value > INT_MAX)
        return false;
    outValue = int(value);
    return true;
}

}   // namespace ovak

namespace ovak {

namespace {

bool SameWord(const VString& inText, const char* inWord) { return inText.EqualToString(VString(inWord), false); }

stCompositeAction::ETarget TargetOf(const VString& inSegment)
{
    // A word's position becomes the ETarget value, so this order must match the enumerators.
    static const char* const kTargets[] = {"spell", "doc", "paragraph", "image", "section", "header", "footer"};
    for (int32_t i = 0; i < 7; ++i)
        if (SameWord(inSegment, kTargets[i]))
            return stCompositeAction::ETarget(i);
    return stCompositeAction::kTarget_None;
}

// The value after the "=" of a "?key=value" part starting at inFrom (the
// index of "?"); false when there is no "=".
bool ValueAfterEqual(const VString& inText, VIndex inFrom, VString& outValue)
{
    for (VIndex i = inFrom; i < inText.GetLength(); ++i) {
        if (inText[i] != u'=')
            continue;
        VString value;
        // Indexing is from 0 but GetSubString counts from 1, so i + 2 is the first character after
        // "=". In "zoom?value=150" i is 10 and GetSubString(12, 3) gives "150". With nothing after
        // "=", the value is empty but still found.
        if (i + 1 < inText.GetLength())
            inText.GetSubString(i + 2, inText.GetLength() - i - 1, value);
        value.TrimeSpaces();
        outValue = value;
        return true;
    }
    return false;
}

}   // namespace

stCompositeAction::stCompositeAction(const VString& inAction) : fFullAction(inAction)
{
    const VIndex length = inAction.GetLength();
    // Reads a segment from ioPos up to "/", "?" or the end (spaces dropped);
    // the stop character (0 at the end) is left at ioPos.
    auto segment = [&inAction, length](VIndex& ioPos, UniChar& outStop) {
        VString name;
        while (ioPos < length && inAction[ioPos] != u'/' && inAction[ioPos] != u'?') {
            if (inAction[ioPos] != u' ')
                name.AppendUniChar(inAction[ioPos]);
            ++ioPos;
        }
        outStop = ioPos < length ? inAction[ioPos] : UniChar(0);
        return name;
    };
    auto parameter = [this, &inAction](const VString& inSegment, VIndex inQuestion) {
        VString value;
        // Without a "=", the whole action becomes the base name and no parameter is recorded.
        if (!ValueAfterEqual(inAction, inQuestion + 1, value)) {
            fBaseName = inAction;
            return;
        }
        fHasParameter = true;
        fName = inSegment;
        fValue = value;
    };
    VIndex pos = 0;
    UniChar stop = 0;
    const VString first = segment(pos, stop);
    if (stop == 0) {
        fBaseName = inAction;
        return;
    }
    if (stop == u'?') {
        parameter(first, pos);
        return;
    }
    // "paragraph/inside/borderColor?value=red" ends with the paragraph target, the inside side,
    // fName "borderColor" and fValue "red".
    fTarget = TargetOf(first);
    if (fTarget == kTarget_None) {
        if (SameWord(first, "inside"))
            fSide = kSide_Inside;
        else if (SameWord(first, "outside"))
            fSide = kSide_Outside;
        else
            fBaseName = inAction;
    }
    // Each way out of this loop sets or clears fBaseName, so the whole action stored above for an
    // unknown first segment does not last.
    for (;;) {
        ++pos;   // past the "/"
        const VString next = segment(pos, stop);
        if (stop == 0) {
            // "font/showDialog" becomes the parameter action "font" with the value "?".
            if (SameWord(next, "showDialog")) {
                fHasParameter = true;
                fName = first;
                fValue = VString("?");
                fBaseName.Clear();
            } else {
                fBaseName = next;
            }
            return;
        }
        if (stop == u'?') {
            fBaseName.Clear();
            parameter(next, pos);
            return;
        }
        // Just one side is taken; a second one is treated as an ordinary segment.
        if (fSide == kSide_None && (SameWord(next, "inside") || SameWord(next, "outside"))) {
            fSide = SameWord(next, "inside") ? kSide_Inside : kSide_Outside;
            continue;
        }
        VString rest;
        // "doc/color/showDialog" arrives here with next "color", and the rest makes it a dialog
        // request for "color".
        inAction.GetSubString(pos + 2, length - pos - 1, rest);
        if (SameWord(rest, "showDialog")) {
            fHasParameter = true;
            fName = next;
            fValue = VString("?");
            fBaseName.Clear();
        } else {
            fBaseName = inAction;
        }
        return;
    }
}

// fHasParameter keeps this test and IsParameterAction apart: "color?value=red" can match "color"
// only in the latter.
bool stCompositeAction::IsAction(const char* inName) const { return !fHasParameter && SameWord(fBaseName, inName); }

bool stCompositeAction::IsParameterAction(const char* inName) const { return fHasParameter && SameWord(fName, inName); }

}   // namespace ovak
