// The registries of the design search vocabulary.
#include "design/explorer/detail/VSearchVocabulary.h"

std::map<VSRReferenceInForm::ObjectProperty, ovak::VString> VSRReferenceInForm::sPropertyNames;
std::map<VSRReferenceInForm::ObjectProperty, ovak::VString> VSRReferenceInForm::sPropertyNames_JSON;
std::map<int32_t, V8ZDialog*> SearchList_Delegate::sRunningDialogs;
