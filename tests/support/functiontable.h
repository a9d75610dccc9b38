#pragma once

#include <array>
#include <cstring>

// How many entries of a loader's table of function pointers are still null:
// an entry the loader forgot to resolve shows here.
template <typename Table>
int unresolvedFunctions(const Table &table)
{
    using Function = void (*)();
    static_assert(sizeof(Table) % sizeof(Function) == 0, "a table holds function pointers only");
    std::array<Function, sizeof(Table) / sizeof(Function)> entries;
    std::memcpy(entries.data(), &table, sizeof(Table));
    int missing = 0;
    for (const Function entry : entries)
        missing += entry ? 0 : 1;
    return missing;
}
