/*
 * Exercises CoreFoundation strings, containers, numbers, data, URLs and bundles through their C
 * interface. The tests share no state: each builds its own objects, checks them and releases what
 * it created. Ownership is made visible through CFGetRetainCount, which starts at 1 and rises when
 * a container with type callbacks takes a reference. Conversions are driven by tables that hold
 * both the expected result and whether the call should report success. The bundle test also needs
 * a real temporary directory, which it removes at the end.
 */
#include "platform/au/system/CoreFoundation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string utf8(CFStringRef s)
{
    char buffer[256];
    return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<none>";
}

// The caller owns the result and must release it. Bytes that are not valid in the encoding give
// null.
CFStringRef make(const char* text, CFStringEncoding encoding = kCFStringEncodingUTF8)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, encoding);
}

TEST(CFString, DecodesEachEncodingAndEncodesBackToTheSameBytes)
{
    // Length is separate from the byte count: the third row is 5 bytes of UTF-8 but 2 UTF-16
    // units.
    struct Case {
        const char* bytes;
        CFStringEncoding encoding;
        const char* text;  // as UTF-8
        CFIndex length;    // UTF-16 units
    } cases[] = {
        {"Bass Grimsel", kCFStringEncodingMacRoman, "Bass Grimsel", 12},
        // Mac Roman's A-umlaut, euro sign and bullet.
        {"\x80\xDB\xA5", kCFStringEncodingMacRoman, "\xC3\x84\xE2\x82\xAC\xE2\x80\xA2", 3},
        {"\xC3\x84\xE2\x82\xAC", kCFStringEncodingUTF8, "\xC3\x84\xE2\x82\xAC", 2},
        // Beyond the basic plane: two UTF-16 units.
        {"\xF0\x9D\x84\x9E", kCFStringEncodingUTF8, "\xF0\x9D\x84\x9E", 2},
        {"plain", kCFStringEncodingASCII, "plain", 5},
        {"", kCFStringEncodingUTF8, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFStringRef s = make(c.bytes, c.encoding);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(utf8(s), c.text);
        EXPECT_EQ(CFStringGetLength(s), c.length);
        char back[64];
        // Converts back to the encoding the bytes came in, so decoding and encoding are checked
        // against each other as well as against the UTF-8 text.
        ASSERT_TRUE(CFStringGetCString(s, back, sizeof back, c.encoding));
        EXPECT_STREQ(back, c.bytes);
        CFRelease(s);
    }
}

TEST(CFString, RefusesTextTheEncodingCannotCarry)
{
    // None of these is well-formed UTF-8. Creation must answer null instead of substituting
    // replacement characters, so there is nothing to release.
    const char* invalidUtf8[] = {"\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"};
    for (const char* bytes : invalidUtf8)
        EXPECT_EQ(make(bytes), nullptr);
    // ASCII ends at 0x7F, so a byte above it is refused too.
    EXPECT_EQ(make("\xC4", kCFStringEncodingASCII), nullptr);

    // Here the string itself is valid and is created; it is the conversion out that may fail.
    struct Case {
        const char* text;
        CFStringEncoding to;
        bool fits;
    } cases[] = {
        {"\xE2\x82\xAC", kCFStringEncodingMacRoman, true},       // the euro sign is 0xDB there
        {"\xF0\x9D\x84\x9E", kCFStringEncodingMacRoman, false},  // no such character
        {"\xC3\x84", kCFStringEncodingASCII, false},
    };
    for (const Case& c : cases) {
        CFStringRef s = make(c.text);
        // Ample for each text, so a false result means the encoding lacks the character, not that
        // space ran out.
        char out[16];
        EXPECT_EQ(bool(CFStringGetCString(s, out, sizeof out, c.to)), c.fits) << c.text;
        CFRelease(s);
    }
}

TEST(CFString, CopiesOnlyIntoABufferWithRoomForTheTerminator)
{
    CFStringRef s = make("abc");
    // Filled with non-zero bytes so that a missing terminator would show. "abc" needs 4 bytes: a
    // size of 3 holds the letters but not the terminator and must be refused.
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(CFStringGetCString(s, out, 3, kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetCString(s, out, 4, kCFStringEncodingUTF8));
    EXPECT_STREQ(out, "abc");
    CFRelease(s);
}

TEST(CFString, AConstantIsOneObjectPerTextThatReleasesNeverFree)
{
    CFStringRef a = CFSTR("BRM_LWT_AUCocoaUI");
    // Pointer equality, not text equality: the same literal must give the same object.
    EXPECT_EQ(a, CFSTR("BRM_LWT_AUCocoaUI"));
    // Five releases with no matching retain would destroy an ordinary string on the first one. The
    // text must still be readable afterwards.
    for (int i = 0; i < 5; ++i)
        CFRelease(a);
    EXPECT_EQ(utf8(a), "BRM_LWT_AUCocoaUI");
    // A created string with the same text is equal to the constant and must hash alike, otherwise
    // it could not find the constant's entry in a dictionary.
    CFStringRef made = make("BRM_LWT_AUCocoaUI");
    EXPECT_TRUE(CFEqual(a, made));
    EXPECT_EQ(CFHash(a), CFHash(made));
    EXPECT_FALSE(CFEqual(a, CFSTR("other")));
    CFRelease(made);
}

TEST(CFObjects, EachReleaseUndoesOneRetain)
{
    const SInt32 number = 7;
    const UInt8 bytes[] = {1, 2, 3};
    // One object of each kind, each holding the single reference its Create call returned.
    CFTypeRef objects[] = {
        make("text"),
        CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks),
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks),
        CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number),
        CFDataCreate(kCFAllocatorDefault, bytes, 3),
        CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>("/tmp"), 4, true),
    };
    // In the same order as objects, since the loop pairs the two arrays by index.
    const CFTypeID types[] = {CFStringGetTypeID(), CFArrayGetTypeID(), CFDictionaryGetTypeID(),
                              CFNumberGetTypeID(), CFDataGetTypeID(),  CFURLGetTypeID()};
    for (std::size_t i = 0; i < sizeof objects / sizeof objects[0]; ++i) {
        CFTypeRef o = objects[i];
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(CFGetTypeID(o), types[i]);
        EXPECT_EQ(CFGetRetainCount(o), 1);
        // CFRetain returns its argument, which lets callers retain and assign in one expression.
        EXPECT_EQ(CFRetain(o), o);
        EXPECT_EQ(CFGetRetainCount(o), 2);
        CFRelease(o);
        EXPECT_EQ(CFGetRetainCount(o), 1);
        CFRelease(o);  // the sanitizer build checks that this one frees it
    }
    // Releasing null must do nothing; reaching the end of the test is the check.
    CFRelease(nullptr);
}

TEST(CFArray, WithTypeCallbacksHoldsAReferenceToEachValue)
{
    CFStringRef s = make("preset");
    // The same string twice: the array takes a reference for each slot, so the count goes from 1
    // to 3, and releasing the array gives both back.
    const void* values[] = {s, s};
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CFGetRetainCount(s), 3);
    EXPECT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), s);
    CFRelease(array);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFArray, WithoutCallbacksListsBarePointers)
{
    int records[3] = {10, 20, 30};
    const void* values[] = {&records[0], &records[1], &records[2]};
    // With null callbacks the array stores the pointers without retaining them. That is what
    // allows elements that are not CoreFoundation objects, such as these ints.
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, 3, nullptr);
    ASSERT_EQ(CFArrayGetCount(array), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CFArrayGetValueAtIndex(array, i), &records[i]);
    // Index 3 equals the count and is just past the end. Both it and a negative index answer null.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 3), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
    CFRelease(array);
    // Releasing the array leaves the pointed-to records untouched; they still belong to the
    // caller.
    EXPECT_EQ(records[1], 20);
}

TEST(CFDictionary, OwnsItsEntriesAndFindsAKeyByItsText)
{
    // The type callbacks make the dictionary retain keys and values and compare keys by content.
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = make("name");
    CFStringRef first = make("first");
    CFStringRef second = make("second");
    CFDictionarySetValue(d, key, first);
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(first), 2);
    // The constant is a different object from key, so this lookup succeeds only by comparing text.
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("name")), first);

    // Setting an existing key replaces the value and releases the old one, so first falls from 2
    // back to 1. The original key object stays, as the keys[0] check below confirms.
    CFDictionarySetValue(d, CFSTR("name"), second);
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    EXPECT_EQ(CFGetRetainCount(first), 1);
    EXPECT_EQ(CFDictionaryGetValue(d, key), second);

    CFDictionarySetValue(d, CFSTR("other"), first);
    // The call takes no array size, so both arrays must have room for the dictionary's whole
    // count, here 2.
    const void* keys[2];
    const void* values[2];
    CFDictionaryGetKeysAndValues(d, keys, values);
    // Entries are expected in the order they were first inserted.
    EXPECT_EQ(keys[0], key);
    EXPECT_TRUE(CFEqual(keys[1], CFSTR("other")));
    EXPECT_EQ(values[1], first);

    // Removal gives back the dictionary's references to both key and value, leaving only the
    // test's own.
    CFDictionaryRemoveValue(d, key);
    EXPECT_FALSE(CFDictionaryContainsKey(d, key));
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(second), 1);
    // Destroying the dictionary releases the remaining entry, whose value is first: its count goes
    // from 2 to 1.
    CFRelease(d);
    EXPECT_EQ(CFGetRetainCount(first), 1);
    CFRelease(key);
    CFRelease(first);
    CFRelease(second);
}

TEST(CFDictionary, EqualityComparesContentsInAnyOrder)
{
    // Keys and values are both reversed in the B arrays, so a and b hold the same pairs, a=1 and
    // b=2. The third dictionary mixes keysA with valuesB, giving a=2 and b=1: same keys, different
    // contents.
    const void* keysA[] = {CFSTR("a"), CFSTR("b")};
    const void* keysB[] = {CFSTR("b"), CFSTR("a")};
    const void* valuesA[] = {CFSTR("1"), CFSTR("2")};
    const void* valuesB[] = {CFSTR("2"), CFSTR("1")};
    CFDictionaryRef a = CFDictionaryCreate(kCFAllocatorDefault, keysA, valuesA, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
    CFDictionaryRef b = CFDictionaryCreate(kCFAllocatorDefault, keysB, valuesB, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
    CFDictionaryRef c = CFDictionaryCreate(kCFAllocatorDefault, keysA, valuesB, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_FALSE(CFEqual(a, c));
    CFRelease(a);
    CFRelease(b);
    CFRelease(c);
}

TEST(CFNumber, ConvertsBetweenTypesAndTellsWhenTheValueChanged)
{
    // An input is kept as a double and turned into its real type before the number is made. 2^40
    // fits in a double exactly, so the 64-bit row starts without loss.
    struct Case {
        CFNumberType from;
        double value;
        CFNumberType to;
        // Narrowing integers keeps the low bits: 300 - 256 = 44 in 8 bits, and 2^40 has 32 zero
        // low bits, giving 0. A fraction is dropped, so 2.5 gives 2. A double too large for 64
        // bits stops at the largest value.
        double expected;
        // What CFNumberGetValue returns. False does not mean nothing was written: the changed
        // value is still delivered and is checked as well.
        bool lossless;
    } cases[] = {
        {kCFNumberSInt32Type, 5, kCFNumberFloat64Type, 5.0, true},
        {kCFNumberFloat64Type, 2.5, kCFNumberSInt32Type, 2, false},
        {kCFNumberFloat64Type, 3.0, kCFNumberSInt32Type, 3, true},
        {kCFNumberSInt64Type, 1099511627776.0, kCFNumberSInt32Type, 0, false},
        {kCFNumberFloat64Type, 0.1, kCFNumberFloat32Type, static_cast<double>(0.1f), false},
        {kCFNumberFloat32Type, 0.5, kCFNumberFloat64Type, 0.5, true},
        {kCFNumberSInt32Type, -1, kCFNumberSInt8Type, -1, true},
        {kCFNumberSInt16Type, 300, kCFNumberSInt8Type, 44, false},
        {kCFNumberFloat64Type, 1e30, kCFNumberSInt64Type, 9223372036854775807.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " " << c.value << " -> " << c.to);
        CFNumberRef n = nullptr;
        // CFNumberCreate reads through an untyped pointer as the type it is told, so the value
        // must first sit in a variable of exactly that type.
        switch (c.from) {
        case kCFNumberSInt16Type: {
            const SInt16 v = static_cast<SInt16>(c.value);
            n = CFNumberCreate(kCFAllocatorDefault, c.from, &v);
            break;
        }
        case kCFNumberSInt32Type: {
            const SInt32 v = static_cast<SInt32>(c.value);
            n = CFNumberCreate(kCFAllocatorDefault, c.from, &v);
            break;
        }
        case kCFNumberSInt64Type: {
            const SInt64 v = static_cast<SInt64>(c.value);
            n = CFNumberCreate(kCFAllocatorDefault, c.from, &v);
            break;
        }
        case kCFNumberFloat32Type: {
            const Float32 v = static_cast<Float32>(c.value);
            n = CFNumberCreate(kCFAllocatorDefault, c.from, &v);
            break;
        }
        // Passes the double directly, which is right only for Float64. A row with another source
        // type needs its own case above.
        default:
            n = CFNumberCreate(kCFAllocatorDefault, c.from, &c.value);
        }
        ASSERT_NE(n, nullptr);
        double got = 0;
        bool lossless = false;
        // The same rule in the other direction: the number is written through the pointer at the
        // target's width, so each variable must match c.to. Results are then widened to double for
        // a single comparison.
        switch (c.to) {
        case kCFNumberSInt8Type: {
            SInt8 v = 0;
            lossless = CFNumberGetValue(n, c.to, &v);
            got = v;
            break;
        }
        case kCFNumberSInt32Type: {
            SInt32 v = 0;
            lossless = CFNumberGetValue(n, c.to, &v);
            got = v;
            break;
        }
        case kCFNumberSInt64Type: {
            SInt64 v = 0;
            lossless = CFNumberGetValue(n, c.to, &v);
            // The largest 64-bit integer is not representable as a double and rounds up to 2^63,
            // as does the literal in the table, so the two compare equal.
            got = static_cast<double>(v);
            break;
        }
        case kCFNumberFloat32Type: {
            Float32 v = 0;
            lossless = CFNumberGetValue(n, c.to, &v);
            got = v;
            break;
        }
        // Float64 targets write straight into got.
        default:
            lossless = CFNumberGetValue(n, c.to, &got);
        }
        EXPECT_EQ(lossless, c.lossless);
        EXPECT_EQ(got, c.expected);
        CFRelease(n);
    }
}

TEST(CFData, CopiesTheBytesItIsMadeFromAndAppends)
{
    UInt8 bytes[] = {0, 1, 2, 255};
    CFDataRef d = CFDataCreate(kCFAllocatorDefault, bytes, 4);
    // Changes the source after creation. The data must still begin with 0, which shows that it
    // holds its own copy.
    bytes[0] = 9;
    ASSERT_EQ(CFDataGetLength(d), 4);
    EXPECT_EQ(CFDataGetBytePtr(d)[0], 0);
    EXPECT_EQ(CFDataGetBytePtr(d)[3], 255);
    // Capacity 0 sets no limit, so the object grows as bytes are appended.
    CFMutableDataRef m = CFDataCreateMutable(kCFAllocatorDefault, 0);
    CFDataAppendBytes(m, bytes, 2);
    // The two appends join into 9, 1, 2, 255. That has the same length as d and differs only in
    // the first byte, enough to make them unequal.
    CFDataAppendBytes(m, bytes + 2, 2);
    EXPECT_EQ(CFDataGetLength(m), 4);
    EXPECT_EQ(CFDataGetBytePtr(m)[0], 9);
    EXPECT_FALSE(CFEqual(d, m));
    CFRelease(d);
    CFRelease(m);
}

TEST(CFURL, KeepsTheFileSystemPath)
{
    // Has a space, which must come back unescaped, and a trailing slash, which must be gone from
    // the returned path. The length passed below leaves out the terminator.
    const char path[] = "/tmp/some bundle.component/";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path),
                                                           sizeof path - 1, true);
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    UInt8 out[64];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, out, sizeof out));
    EXPECT_STREQ(reinterpret_cast<char*>(out), "/tmp/some bundle.component");
    // The path has 26 characters, so a 10-byte buffer is refused.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, out, 10));
    // A Copy call hands over a reference, so the text is released separately from the URL.
    CFStringRef text = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_EQ(utf8(text), "/tmp/some bundle.component");
    CFRelease(text);
    CFRelease(url);
}

TEST(CFBundle, IsADirectoryWhoseLocationTheCallerGetsToKeep)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char dir[] = "/tmp/lowtide-cfbundle-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/file";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Only the file's existence matters, so it is left empty.
    std::fclose(f);

    struct Case {
        std::string path;
        bool isBundle;
    } cases[] = {{dir, true}, {file, false}, {std::string(dir) + "/missing", false}};
    for (const Case& c : cases) {
        // The directory flag is true even for the plain file and the missing path, so the bundle
        // call cannot rely on it and has to look at the disk.
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(c.path.data()), static_cast<CFIndex>(c.path.size()), true);
        CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
        EXPECT_EQ(bundle != nullptr, c.isBundle) << c.path;
        if (bundle) {
            // Returns a reference of the caller's own, which is why it can outlive the bundle
            // released just below. It equals the original URL by content.
            CFURLRef location = CFBundleCopyBundleURL(bundle);
            EXPECT_TRUE(CFEqual(location, url));
            CFRelease(bundle);
            // Still the caller's after the bundle has gone.
            UInt8 out[256];
            EXPECT_TRUE(CFURLGetFileSystemRepresentation(location, true, out, sizeof out));
            CFRelease(location);
        }
        // Released whether or not a bundle was made, since the test created the URL itself.
        CFRelease(url);
    }
    // The file goes first, because rmdir removes only an empty directory.
    unlink(file.c_str());
    rmdir(dir);
}

}  // namespace
