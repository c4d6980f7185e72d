// The fault scenarios (tests/support/fault_scenarios.h) as whole programs, for targets
// without death tests (WebAssembly): `fault_case NAME` runs one, and `fault_case --expect
// NAME` prints what check_fault_case.cmake must then see, as three lines: the exit
// status, the kind the report names (empty: no report) and standard output.
#include <cstdio>
#include <cstring>

#include "tests/support/fault_scenarios.h"

int main(int argc, char** argv)
{
    using fault_scenarios::kScenarios;
    const bool expect = argc == 3 && std::strcmp(argv[1], "--expect") == 0;
    if (argc != 2 && !expect) return 98;
    const char* name = argv[argc - 1];
    for (const fault_scenarios::Scenario& s : kScenarios) {
        if (std::strcmp(s.name, name) != 0) continue;
        if (expect) {
            std::printf("%d\n%s\n%s\n", s.status, s.kind, s.output);
            return 0;
        }
        s.run();
        return 0;  // only where the scenario raised nothing unmasked
    }
    return 99;  // no such scenario
}
