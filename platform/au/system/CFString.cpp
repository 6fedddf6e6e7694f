/*
 * Keeps strings as immutable, valid UTF-8 and converts at the edges: decode brings in UTF-8, ASCII
 * or Mac Roman, and encode takes the text back out. Input is validated before a CFStringObject is
 * built, so later code can walk the text without handling errors. Lengths are reported in UTF-16
 * units, counted once at construction. Constant strings live in a locked table and are never
 * freed.
 */
#include "platform/au/system/CFObject.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Unicode of the Mac OS Roman bytes 0x80..0xFF (the euro sign at 0xDB).
const char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC: its top 4 bits, middle 6 and low 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point at text[at], advancing at; false for malformed UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF included).
bool nextUtf8(const std::string& text, std::size_t& at, char32_t& c)
{
    // The caller must make sure that at is below text.size(); the length test further down relies
    // on it too.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        // A continuation byte with no lead, or a lead of 0xF8 and above.
        return false;
    }
    // Refuses a sequence cut off by the end of the text before its missing bytes are read.
    if (text.size() - at - 1 < static_cast<std::size_t>(extra))
        return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    // Only success moves at; after a failure c may hold a partial value.
    at += 1 + extra;
    return true;
}

bool isAscii(const std::string& text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // as ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool decode(const char* bytes, std::size_t length, CFStringEncoding encoding, std::string& utf8)
{
    // The buffer may hold bytes from a failed attempt, as when CFStringMakeConstantString tries a
    // second encoding, and the Mac Roman branch appends.
    utf8.clear();
    switch (encoding) {
    case kCFStringEncodingUTF8: {
        utf8.assign(bytes, length);
        char32_t c;
        for (std::size_t at = 0; at < utf8.size();)
            if (!nextUtf8(utf8, at, c))
                return false;
        return true;
    }
    case kCFStringEncodingASCII:
        utf8.assign(bytes, length);
        return isAscii(utf8);
    case kCFStringEncodingMacRoman:
        // Every byte has a mapping, so this cannot fail: 0x8A is entry 10 of the table, U+00E4,
        // stored as C3 A4.
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            appendUtf8(utf8, b < 0x80 ? char32_t(b) : char32_t(kMacRomanHigh[b - 0x80]));
        }
        return true;
    default:
        return false;
    }
}

// All or nothing: one character the encoding lacks makes the whole conversion fail, with no
// substitute written. The text must be valid UTF-8.
bool encode(const std::string& utf8, CFStringEncoding encoding, std::string& out)
{
    out.clear();
    if (encoding == kCFStringEncodingUTF8) {
        out = utf8;
        return true;
    }
    if (encoding != kCFStringEncodingMacRoman && encoding != kCFStringEncodingASCII)
        return false;
    char32_t c;
    for (std::size_t at = 0; at < utf8.size();) {
        // The result can be ignored because CFStringObject text is already validated. On malformed
        // text at would stay put and the loop would not end.
        nextUtf8(utf8, at, c);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (encoding == kCFStringEncodingASCII)
            return false;
        // Inverts the table by searching it: U+20AC is entry 91, which gives byte 0x80 + 91 =
        // 0xDB.
        int found = -1;
        for (int i = 0; i < 128 && found < 0; ++i)
            if (kMacRomanHigh[i] == c)
                found = i;
        if (found < 0)
            return false;
        out += static_cast<char>(0x80 + found);
    }
    return true;
}

}  // namespace

struct CFStringObject : CFObject {
    explicit CFStringObject(std::string utf8) : CFObject(kCFObjectTypeString), text(std::move(utf8))
    {
        // Code points from U+10000 up take a surrogate pair in UTF-16, so U+1F600 counts as 2,
        // although it is one character and 4 bytes here.
        char32_t c;
        for (std::size_t at = 0; at < text.size() && nextUtf8(text, at, c);)
            utf16Length += c >= 0x10000 ? 2 : 1;
    }
    Boolean equals(const CFObject& other) const override
    {
        // Compares bytes without Unicode normalisation: U+00E9 and e followed by U+0301 are
        // different strings.
        return text == static_cast<const CFStringObject&>(other).text;
    }
    CFHashCode hash() const override
    {
        CFHashCode h = 14695981039346656037ull;
        // Each byte is mixed in before the multiplication, so order matters as well as content.
        // The cast keeps the result the same whether char is signed or not.
        for (char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }

    const std::string text;  // valid UTF-8
    CFIndex utf16Length = 0;
};

CFTypeID CFStringGetTypeID(void)
{
    return kCFObjectTypeString;
}

// The last argument has no effect: a byte order mark at the start of UTF-8 input stays in the
// string as U+FEFF.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean)
{
    if ((!bytes && numBytes != 0) || numBytes < 0)
        return nullptr;
    std::string utf8;
    if (!decode(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(numBytes), encoding, utf8))
        return nullptr;
    return new CFStringObject(std::move(utf8));
}

// The text ends at the first zero byte; strings with embedded zeros have to go through
// CFStringCreateWithBytes.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding)
{
    if (!cStr)
        return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    const CFStringObject* s = cfCast<CFStringObject>(theString, kCFObjectTypeString);
    return s ? s->utf16Length : 0;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    const CFStringObject* s = cfCast<CFStringObject>(theString, kCFObjectTypeString);
    std::string out;
    if (!s || !buffer || bufferSize <= 0 || !encode(s->text, encoding, out))
        return false;
    // The terminator needs room as well: "abc" needs a bufferSize of 4. Nothing is truncated, and
    // on failure the buffer is left untouched.
    if (out.size() + 1 > static_cast<std::size_t>(bufferSize))
        return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}

// The pointer belongs to the string and lasts only as long as it does. Null can also mean that the
// text needs converting, which CFStringGetCString does.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding)
{
    const CFStringObject* s = cfCast<CFStringObject>(theString, kCFObjectTypeString);
    if (!s)
        return nullptr;
    if (encoding == kCFStringEncodingUTF8)
        return s->text.c_str();
    // ASCII bytes are the same in all three encodings, so the stored UTF-8 can serve directly.
    if ((encoding == kCFStringEncodingMacRoman || encoding == kCFStringEncodingASCII) && isAscii(s->text))
        return s->text.c_str();
    return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    // The length is in UTF-16 units: one unit takes at most 3 bytes of UTF-8, and a surrogate pair
    // takes 4 for its two. The terminator is not counted.
    return encoding == kCFStringEncodingUTF8 ? 3 * length : length;
}

CFStringRef CFStringMakeConstantString(const char* cStr)
{
    static std::mutex lock;
    // Allocated and never deleted, so constants stay usable while static objects are being
    // destroyed.
    static std::map<std::string, CFStringObject*>* constants = new std::map<std::string, CFStringObject*>;
    std::lock_guard<std::mutex> guard(lock);
    auto found = constants->find(cStr);
    if (found != constants->end())
        return found->second;
    std::string utf8;
    // Mac Roman accepts any byte, so the fallback yields a string for whatever is not valid UTF-8.
    if (!decode(cStr, std::strlen(cStr), kCFStringEncodingUTF8, utf8))
        decode(cStr, std::strlen(cStr), kCFStringEncodingMacRoman, utf8);
    CFStringObject* s = new CFStringObject(utf8);
    s->immortal = true;
    // Keyed by the original bytes, so the next lookup needs no decoding and the same literal gives
    // the same object.
    constants->emplace(cStr, s);
    return s;
}
