// Helpers of the start-up tests: temporary folders, copies of the sample
// bundle, and runs of its executable with a deadline and captured output.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

// A fresh temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

void WriteFile(const std::string& inPath, const std::string& inText);
std::string ReadFile(const std::string& inPath);
bool Exists(const std::string& inPath);

struct RunResult {
    int fStatus = -1;   // exit status; -1 when stopped at the deadline, 128 + n when signal n ended it
    bool fTimedOut = false;
    // From the interrupt to the program's end, measured (-1: none sent).
    int64_t fEndedAfterInterruptMs = -1;
    std::string fOut;
    std::string fErr;
};

// Runs the program with HOME and XDG_CONFIG_HOME inside inHome until it
// ends. The deadline counts from its last sign of work (processor time
// used, output written), not from its start: a run slowed by the machine
// goes on, one that hangs stops there. Standard input is a pipe that is
// never written, so a run that waits for input stops at the deadline. With inInterruptAfterMs >= 0, SIGINT is sent then,
// or as soon after as the program has its interrupt handler installed; with
// inInterruptWhen, the same once it answers true (asked between reads).
// inSignal is the interrupt's signal (SIGTERM: as a service manager stops
// a program).
RunResult Run(const std::string& inProgram, const std::vector<std::string>& inArgs, const std::string& inHome,
              int inDeadlineMs = 15000, int inInterruptAfterMs = -1, const std::function<bool()>& inInterruptWhen = {},
              int inSignal = SIGINT);

// The rest of the first line of a run's output that holds inPrefix, after
// the prefix (empty when no line holds it).
inline std::string LineStarting(const std::string& inOut, const std::string& inPrefix)
{
    const size_t at = inOut.find(inPrefix);
    if (at == std::string::npos)
        return {};
    const size_t end = inOut.find('\n', at);
    return inOut.substr(at + inPrefix.size(),
                        end == std::string::npos ? std::string::npos : end - at - inPrefix.size());
}

// Every line of a run's output that holds inPrefix, from the prefix to the
// end of the line, line feeds kept.
inline std::string LinesStarting(const std::string& inOut, const std::string& inPrefix)
{
    std::string lines;
    for (size_t at = inOut.find(inPrefix); at != std::string::npos; at = inOut.find(inPrefix, at + 1)) {
        const size_t end = inOut.find('\n', at);
        lines += inOut.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return lines;
}

// A copy of the sample bundle inBundle in inFolder/Sample whose database is
// the project folder inProject packed by the program inPack (no data file,
// not in use): the run of the packing program.
RunResult SampleWithProject(const std::string& inBundle, const std::string& inPack, const std::string& inFolder,
                            const std::string& inProject, const std::string& inHome);

// A copy of the sample bundle inBundle in inFolder/Sample (no data file,
// not in use) with the tests' fixture component inComponent (a folder of
// tests/fixtures/components under the sources inSources) in its Components
// folder, a copy of the sample's project in inFolder/Shop/Project and a
// home folder inFolder/home: the bundle's path.
std::string SampleBundleWithComponent(const std::string& inBundle, const std::string& inSources,
                                      const std::string& inFolder, const std::string& inComponent);

}  // namespace apptest
