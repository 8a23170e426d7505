// The start-up parameters: plain fields with retained files.
#include "opening/VDatabaseStartupParameters.h"

namespace ovak {

VDatabaseStartupParameters::~VDatabaseStartupParameters() = default;

void VDatabaseStartupParameters::SetStructureFileToOpen(VFile* inFile, bool inCreate)
{
    fStructureFile = VRefPtr<VFile>(inFile);
    fCreateStructure = inCreate;
}

void VDatabaseStartupParameters::SetDataFileToOpen(VFile* inFile, bool inCreate)
{
    fDataFile = VRefPtr<VFile>(inFile);
    fCreateData = inCreate;
}

void VDatabaseStartupParameters::SetServerToConnect(const VString& inName, const VString& inAddress,
                                                    const VString* inResolved)
{
    fServerName = inName;
    fServerAddress = inAddress;
    fResolvedAddress = inResolved != nullptr ? *inResolved : VString();
}

void VDatabaseStartupParameters::SetLoginUser(const VString& inUser, const VString& inPassword,
                                              const VString& inDigest)
{
    fUserName = inUser;
    fPassword = inPassword;
    fPasswordDigest = inDigest;
}

void VDatabaseStartupParameters::GetDatabaseName(VString& outName) const
{
    if (fStructureFile)
        fStructureFile->GetName(outName);
    else
        outName = fServerName;
}

}  // namespace ovak
