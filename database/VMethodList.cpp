// The parts of the method catalogue shared by its kinds: the plain
// operations of method infos, the property flag keys and the iterator.
#include "database/VMethodList.h"

#include "database/V8ZDatabase.h"

namespace ovak {

VString MethodPropertyFlagToString(int32_t inFlag)
{
    switch (inFlag) {
        case eMethodProperty_Invisible: return VString("invisible");
        case eMethodProperty_PublishedWeb: return VString("publishedWeb");
        case eMethodProperty_PublishedSoap: return VString("publishedSoap");
        case eMethodProperty_PublishedWsdl: return VString("publishedWsdl");
        case eMethodProperty_Shared: return VString("shared");
        case eMethodProperty_PublishedSql: return VString("publishedSql");
        case eMethodProperty_ExecutedOnServer: return VString("executedOnServer");
        default: return VString();
    }
}

V8ZDatabase* VMethodInfo::GetDatabase() const
{
    return fMethodList != nullptr ? fMethodList->GetDatabase() : nullptr;
}

void VMethodInfo::GetDecoratedName(VString& outName) const
{
    GetName(outName);
    V8ZDatabase* database = GetDatabase();
    if (database == nullptr || database == db_GetHostDatabase() || db_GetHostDatabase() == nullptr)
        return;
    VString name;
    database->GetName(name, false);
    outName.AppendCString(" (").AppendString(name).AppendUniChar(')');
}

bool VMethodInfo::IsCompilerMethod() const
{
    VString name;
    GetName(name);
    return name.BeginsWith(VString("Compiler"), false);
}

int32_t VMethodInfo::GetIconID() const
{
    if (IsWebService())
        return IsPublishedInWSDL() ? 613 : 611;
    if (Is8ZActionAllowed())
        return 612;
    return IsVisible(false) ? 602 : 618;
}

VMethodListIterator::VMethodListIterator(VMethodList* inList) : fList(inList)
{
    _Next();
}

VMethodListIterator::~VMethodListIterator()
{
    if (fCurrent != nullptr)
        fCurrent->Release();
}

void VMethodListIterator::_Next()
{
    if (fCurrent != nullptr)
        fCurrent->Release();
    fCurrent = nullptr;
    if (fList == nullptr)
        return;
    while (fPosition < fList->GetCount()) {
        ++fPosition;
        fCurrent = fList->RetainNthMethodInfo(fPosition);
        if (fCurrent != nullptr)
            return;
    }
}

}  // namespace ovak
