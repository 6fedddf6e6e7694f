#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The names a shared object exports to the dynamic linker, as nm lists them;
// a last entry "nm failed" when nm could not read it.
inline std::vector<std::string> exportedSymbols(const std::string& path)
{
    std::vector<std::string> exported;
    FILE* nm = popen(("nm -D --defined-only '" + path + "' 2>&1").c_str(), "r");
    if (!nm)
        return {"nm failed"};
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::string s(line);
        const std::size_t space = s.rfind(' ');
        exported.push_back(s.substr(space + 1, s.find_last_not_of("\r\n") - space));
    }
    if (pclose(nm) != 0)
        exported.push_back("nm failed");
    return exported;
}
