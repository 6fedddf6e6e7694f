#pragma once

// The scalar types of the platform's C interfaces, and the visibility of the
// system library's entry points.

#include <cstdint>

#define LOWTIDE_SYSTEM_API extern "C" __attribute__((visibility("default")))

typedef std::uint8_t UInt8;
typedef std::int8_t SInt8;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::uint64_t UInt64;
typedef std::int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;

typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef char* Ptr;
typedef Ptr* Handle;

constexpr OSStatus noErr = 0;
constexpr OSStatus unimpErr = -4;
constexpr OSStatus paramErr = -50;
constexpr OSStatus memFullErr = -108;

// Four characters packed with the first in the most significant byte.
constexpr OSType fourCC(const char (&code)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24)
           | (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16)
           | (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8)
           | static_cast<OSType>(static_cast<unsigned char>(code[3]));
}
