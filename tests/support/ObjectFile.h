#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A shared object as the dynamic linker sees it, read by binutils. Each list
// ends with an entry "<tool> failed" when the tool could not read the file.

// Each line a tool writes about `path`, given to `keep`, which adds what it
// finds in the line to `out`.
template <typename Keep>
std::vector<std::string> readObjectFile(const std::string& tool, const std::string& path, Keep keep)
{
    std::vector<std::string> out;
    FILE* pipe = popen((tool + " '" + path + "' 2>&1").c_str(), "r");
    if (!pipe)
        return {tool + " failed"};
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        keep(std::string(line), out);
    if (pclose(pipe) != 0)
        out.push_back(tool + " failed");
    return out;
}

// The names it exports, as nm lists them.
inline std::vector<std::string> exportedSymbols(const std::string& path)
{
    return readObjectFile("nm -D --defined-only", path, [](const std::string& s, std::vector<std::string>& out) {
        const std::size_t space = s.rfind(' ');
        out.push_back(s.substr(space + 1, s.find_last_not_of("\r\n") - space));
    });
}

// The libraries it asks the dynamic linker for.
inline std::vector<std::string> neededLibraries(const std::string& path)
{
    return readObjectFile("readelf -d", path, [](const std::string& s, std::vector<std::string>& out) {
        const std::size_t open = s.find("(NEEDED)") == std::string::npos ? std::string::npos : s.find('[');
        if (open != std::string::npos)
            out.push_back(s.substr(open + 1, s.find(']') - open - 1));
    });
}
