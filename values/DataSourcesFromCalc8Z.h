// Data sources bound through a tokenized formula: the formula is reduced,
// from its last token backwards, to the most specific source it names (a
// field, a variable, a frame's parameter, a pointer's target, an object
// member, an array or object element) so the bound value can be written and
// its kind known; what is not recognised is evaluated as an expression source.
// Thread rule: used by the process owning the language context.
#pragma once

#include <cstdint>

#include "values/tokens/TokenFormat.h"

class VDataSource;
class VDBLanguageContext;

// A new data source owned by the caller (released through its count), or
// null for a null formula or context, or an empty formula. inFlag is handed
// to expression sources (errors shown as text).
VDataSource* CreateDataSourceFromCalc(VDBLanguageContext* inContext, calcrec** inFormula, bool inFlag,
                                      uint32_t inOptions);
// The same for the frame designated by inContextValue: a lone numbered
// parameter is bound to that frame's parameter.
VDataSource* CreateDataSourceFromCalcInContext(VDBLanguageContext* inContext, calcrec** inFormula, bool inFlag,
                                               int32_t inContextValue, uint32_t inOptions);
