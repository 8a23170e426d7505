// Method paths: parsing and building the path texts, the escaping of their
// parts and the database method path names by index.
#include "project/VMethodPath.h"
#include "platform/core/VHexDigits.h"

#include <vector>

namespace ovak {

namespace {

// Index 0 is "none" and names no method.
const char* const sDatabaseMethodPathNames[] = {
    "none",
    "onStartup",           "onServerStartup",         "onExit",
    "onServerShutdown",    "onServerOpenConnection",  "onWebConnection",
    "onServerCloseConnection", "onWebAuthentication", "onBackupStartup",
    "onBackupShutdown",    "onDrop",                  "onSqlAuthentication",
    "onWebSessionSuspend", "onSystemEvent",           "onHostDatabaseEvent",
    "onRESTAuthentication", "onMobileAppAuthentication", "onMobileAppAction",
};
// Leaves out index 0, so this is also the highest valid index: 19 entries give 18.
constexpr int32_t kDatabaseMethodCount = int32_t(sizeof(sDatabaseMethodPathNames) / sizeof(sDatabaseMethodPathNames[0])) - 1;

const char* const kDatabaseMethodPrefix = "[databaseMethod]";
const char* const kTriggerPrefix = "[trigger]";
const char* const kProjectFormPrefix = "[projectForm]";
const char* const kTableFormPrefix = "[tableForm]";
// Takes the place of the object name in a form path when the path means the form's own method. In
// the fields the same thing is said by an empty fObjectName.
const char* const kFormMethodPart = "{formMethod}";

// Narrower than the file name escaping: control characters and dots pass unescaped. The ten
// characters all have codes below 0x80, so two hexadecimal digits are enough.
bool mpath_IsEscaped(UniChar inChar)
{
    switch (inChar) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '%':
            return true;
        default:
            return false;
    }
}

// Works on a copy, since the encoder changes its argument and GetPath passes its own fields.
VString mpath_Encoded(const VString& inText)
{
    VString s(inText);
    VMethodPath::EncodePartOfMethodPath(s);
    return s;
}

VString mpath_Decoded(const VString& inText)
{
    VString s(inText);
    VMethodPath::DecodePartOfMethodPath(s);
    return s;
}

}  // namespace

// Every Init method starts here. Without it, an object reused from a table form to a trigger would
// keep the old form name in fName.
void VMethodPath::Clear()
{
    fKind = kNone;
    fName.Clear();
    fTableName.Clear();
    fObjectName.Clear();
    fPathText.Clear();
}

// Lets the first part choose the kind. "[tableForm]/Clients/Entry/Button1" gives table Clients,
// form Entry and object Button1. A known prefix followed by the wrong number of parts leaves the
// kind at kNone, with only fPathText set.
void VMethodPath::InitFromPath(const VString& inPath)
{
    Clear();
    fPathText = inPath;
    std::vector<VString> parts;
    // The split comes before any decoding, so a "%2F" inside a name is not taken for a separator.
    inPath.GetSubStrings('/', parts, true);
    // Keeps parts[0] valid when the split gives nothing; an empty path then ends as a project
    // method with an empty name.
    if (parts.empty())
        parts.emplace_back();
    const VString& first = parts[0];
    if (first.EqualToString(VString(kDatabaseMethodPrefix), false)) {
        if (parts.size() == 2) {
            fKind = kDatabaseMethod;
            fName = parts[1];   // database method names are kept raw
        }
        // Returns even when the count was wrong; otherwise the prefix itself would be read below
        // as the name of a project method.
        return;
    }
    if (first.EqualToString(VString(kTriggerPrefix), false)) {
        if (parts.size() == 2) {
            fKind = kTrigger;
            fTableName = mpath_Decoded(parts[1]);
        }
        return;
    }
    if (first.EqualToString(VString(kProjectFormPrefix), false)) {
        if (parts.size() == 3) {
            fKind = kProjectForm;
            fName = mpath_Decoded(parts[1]);
            // The marker is compared before decoding and leaves fObjectName empty, which is how
            // GetPath later knows to write it again.
            if (!parts[2].EqualToStringRaw(VString(kFormMethodPart)))
                fObjectName = mpath_Decoded(parts[2]);
        }
        return;
    }
    if (first.EqualToString(VString(kTableFormPrefix), false)) {
        if (parts.size() == 4) {
            fKind = kTableForm;
            fTableName = mpath_Decoded(parts[1]);
            fName = mpath_Decoded(parts[2]);
            if (!parts[3].EqualToStringRaw(VString(kFormMethodPart)))
                fObjectName = mpath_Decoded(parts[3]);
        }
        return;
    }
    // Parts after the first are not looked at: "Foo/bar" becomes the project method Foo, while
    // fPathText keeps the whole text.
    fKind = kProjectMethod;
    fName = mpath_Decoded(first);
}

// Takes the name unescaped, as the other Init methods with names do; GetPath does the escaping.
// fPathText stays empty because no path text was given.
void VMethodPath::InitFromProjectMethod(const VString& inName)
{
    Clear();
    fKind = kProjectMethod;
    fName = inName;
}

void VMethodPath::InitFromDatabaseMethod(const VString& inPathName)
{
    Clear();
    fKind = kDatabaseMethod;
    fName = inPathName;
}

void VMethodPath::InitFromProjectFormMethod(const VString& inFormName)
{
    Clear();
    fKind = kProjectForm;
    fName = inFormName;
}

void VMethodPath::InitFromProjectFormObjectMethod(const VString& inFormName, const VString& inObjectName)
{
    Clear();
    fKind = kProjectForm;
    fName = inFormName;
    fObjectName = inObjectName;
}

void VMethodPath::InitFromTriggerMethod(const VString& inTableName)
{
    Clear();
    fKind = kTrigger;
    fTableName = inTableName;
}

void VMethodPath::InitFromTableFormMethod(const VString& inTableName, const VString& inFormName)
{
    Clear();
    fKind = kTableForm;
    fTableName = inTableName;
    fName = inFormName;
}

void VMethodPath::InitFromTableFormObjectMethod(const VString& inTableName, const VString& inFormName,
                                                const VString& inObjectName)
{
    Clear();
    fKind = kTableForm;
    fTableName = inTableName;
    fName = inFormName;
    fObjectName = inObjectName;
}

// Builds the text from the fields, not from fPathText: a project method named "a/b" gives "a%2Fb".
// Only a path without a kind gives back the text it was parsed from.
void VMethodPath::GetPath(VString& outPath) const
{
    auto objectPart = [this]() {
        return fObjectName.IsEmpty() ? VString(kFormMethodPart) : mpath_Encoded(fObjectName);
    };
    switch (fKind) {
        case kProjectMethod:
            outPath = mpath_Encoded(fName);
            return;
        case kDatabaseMethod:
            outPath = VString(kDatabaseMethodPrefix);
            // Written without escaping, to match InitFromPath, which reads this part without
            // decoding it.
            outPath.AppendUniChar('/').AppendString(fName);
            return;
        case kProjectForm:
            outPath = VString(kProjectFormPrefix);
            outPath.AppendUniChar('/').AppendString(mpath_Encoded(fName)).AppendUniChar('/').AppendString(objectPart());
            return;
        case kTrigger:
            outPath = VString(kTriggerPrefix);
            outPath.AppendUniChar('/').AppendString(mpath_Encoded(fTableName));
            return;
        case kTableForm:
            outPath = VString(kTableFormPrefix);
            outPath.AppendUniChar('/').AppendString(mpath_Encoded(fTableName));
            outPath.AppendUniChar('/').AppendString(mpath_Encoded(fName)).AppendUniChar('/').AppendString(objectPart());
            return;
        default:
            outPath = fPathText;
            return;
    }
}

// Collects the result in a second string, since each escape makes the text two characters longer.
// For '/' (0x2F) the high half is 2 and the low half 15, which gives "%2F".
void VMethodPath::EncodePartOfMethodPath(VString& ioText)
{
    static const char kHex[] = "0123456789ABCDEF";
    VString out;
    for (VIndex i = 0; i < ioText.GetLength(); ++i) {
        UniChar c = ioText[i];
        if (mpath_IsEscaped(c)) {
            out.AppendUniChar('%');
            out.AppendUniChar(UniChar(kHex[(c >> 4) & 0x0F]));
            out.AppendUniChar(UniChar(kHex[c & 0x0F]));
        } else {
            out.AppendUniChar(c);
        }
    }
    ioText = out;
}

void VMethodPath::DecodePartOfMethodPath(VString& ioText)
{
    VString out;
    const VIndex length = ioText.GetLength();
    for (VIndex i = 0; i < length; ++i) {
        UniChar c = ioText[i];
        if (c != '%') {
            out.AppendUniChar(c);
            continue;
        }
        if (i + 2 >= length)   // fewer than two characters after it: the '%' is dropped
            continue;
        // Non-hexadecimal digits read as 0, as the toolbox's hexadecimal reading does.
        int high = vHexDigitValue(ioText[i + 1]);
        int low = vHexDigitValue(ioText[i + 2]);
        // One wrong digit spoils both: "%4G" gives the character of code 0, not 0x40, and all
        // three characters are consumed.
        int code = (high < 0 || low < 0) ? 0 : high * 16 + low;
        out.AppendUniChar(UniChar(code));
        i += 2;
    }
    ioText = out;
}

// outName is left untouched when the index is refused.
bool VMethodPath::GetDatabaseMethodPathName(int32_t inIndex, VString& outName)
{
    if (inIndex < 1 || inIndex > kDatabaseMethodCount)
        return false;
    outName = VString(sDatabaseMethodPathNames[inIndex]);
    return true;
}

bool VMethodPath::GetDatabaseMethodIndexFromPathName(const VString& inName, int32_t& outIndex)
{
    outIndex = 0;
    // Starts at 0, so "none" is found and stops the search, yet it gives index 0 and false just as
    // an unknown name does.
    for (int32_t i = 0; i <= kDatabaseMethodCount; ++i) {
        if (inName.EqualToString(VString(sDatabaseMethodPathNames[i]), false)) {
            outIndex = i;
            break;
        }
    }
    return outIndex >= 1 && outIndex <= kDatabaseMethodCount;
}

}  // namespace ovak
