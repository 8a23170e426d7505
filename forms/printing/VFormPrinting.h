// The print run of a table's output form: the header on every page, the
// header levels, one detail per record (growing with its variable texts),
// break areas with subtotals at each change of a sort criterion, the
// footer at the bottom of every page and page breaks between, into the
// print manager's PDF job.
// Thread rule: runs in the calling language process.
#pragma once

#include <cstdint>

class VDBLanguageContext;

namespace ovak {

class V8ZDatabase;
class VPrintingAccumulateContext;

// The language error of a printer error.
constexpr int16_t k8ZErrorPrinter = 45;
// The most printing contexts a run stacks (the run's own, then subforms).
constexpr int kMaxPrintEntries = 30;

// 1: printed to the end or nothing to print; 0: cancelled or failed.
uint8_t imprimer(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable, bool inNoDialog,
                 bool inKeepSettings, bool inOneRecord, VPrintingAccumulateContext* inAccumulate);

// Adds the print commands to the language's registration tables.
void InstallPrintingCommands();

}   // namespace ovak
