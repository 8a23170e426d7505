// Conversion of a database and of its forms into the project format. This
// build converts no binary structure: a database conversion always reports
// "success" false, and only forms that are JSON already (a form given by
// its description, or a project's form file) have a JSON form object.
// Thread rule: runs in the calling language process.
#pragma once

class VCurrentForm;

namespace ovak {

class V8ZDatabase;
class VFolder;
class VJSONObject;

class V8ZDatabaseToProjectConverter {
public:
    // Fills ioResult ("success", and "messages" saying why nothing was
    // converted); the destination folder is left as it was.
    static void ConvertDatabase(V8ZDatabase* inDatabase, const VFolder& inFolder, const VJSONObject& inOptions,
                                VJSONObject& ioResult);
    // The JSON form object of the form (retained for the caller), or null
    // when the form is not defined or has no JSON form.
    static VJSONObject* RetainConvertedForm(const VCurrentForm& inForm);
};

}   // namespace ovak
