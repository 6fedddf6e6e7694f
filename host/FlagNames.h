#pragma once

#include <cstddef>
#include <string>

template <typename Bits>
struct NamedFlag {
    Bits bit;
    const char* name;
};

// The names of the flags set in `flags`, in the order of `known`, joined by ", ".
template <typename Bits, std::size_t N>
std::string flagNames(Bits flags, const NamedFlag<Bits> (&known)[N])
{
    std::string out;
    for (const NamedFlag<Bits>& f : known)
        if (flags & f.bit)
            out += (out.empty() ? "" : ", ") + std::string(f.name);
    return out;
}
