#pragma once

// The part of CoreFoundation that the Audio Unit interfaces exchange:
// reference-counted strings, arrays, dictionaries, numbers, data, file URLs
// and bundles. Every object starts with one reference; the Create and Copy
// functions hand that reference to the caller, the Get functions lend.
// Reference counts are atomic; an object is otherwise not safe to mutate from
// two threads at once.

#include "platform/au/system/MacTypes.h"

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef UInt32 CFStringEncoding;

typedef const void* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;
typedef const struct CFAllocatorObject* CFAllocatorRef;
typedef const struct CFStringObject* CFStringRef;
typedef const struct CFArrayObject* CFArrayRef;
typedef const struct CFDictionaryObject* CFDictionaryRef;
typedef struct CFDictionaryObject* CFMutableDictionaryRef;
typedef const struct CFNumberObject* CFNumberRef;
typedef const struct CFDataObject* CFDataRef;
typedef struct CFDataObject* CFMutableDataRef;
typedef const struct CFURLObject* CFURLRef;
typedef struct CFBundleObject* CFBundleRef;

// Only the default allocator exists.
#define kCFAllocatorDefault (static_cast<CFAllocatorRef>(nullptr))

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

typedef CFIndex CFNumberType;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
};

typedef CFIndex CFURLPathStyle;
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

// Collection callbacks. A null callbacks pointer makes a collection hold bare
// pointers: no retain, no release, equality by address.
typedef const void* (*CFRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFHashCallBack)(const void* value);

struct CFArrayCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    CFCopyDescriptionCallBack copyDescription;
    CFEqualCallBack equal;
};

struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    CFCopyDescriptionCallBack copyDescription;
    CFEqualCallBack equal;
    CFHashCallBack hash;
};

struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    CFCopyDescriptionCallBack copyDescription;
    CFEqualCallBack equal;
};

// Any object.
LOWTIDE_SYSTEM_API CFTypeRef CFRetain(CFTypeRef cf);
// A null reference is ignored.
LOWTIDE_SYSTEM_API void CFRelease(CFTypeRef cf);
LOWTIDE_SYSTEM_API CFIndex CFGetRetainCount(CFTypeRef cf);
LOWTIDE_SYSTEM_API CFTypeID CFGetTypeID(CFTypeRef cf);
LOWTIDE_SYSTEM_API Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
LOWTIDE_SYSTEM_API CFHashCode CFHash(CFTypeRef cf);

// Strings hold Unicode text; lengths count UTF-16 units.
LOWTIDE_SYSTEM_API CFTypeID CFStringGetTypeID(void);
// Null when the bytes are not valid text in the encoding.
LOWTIDE_SYSTEM_API CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                                         CFStringEncoding encoding);
LOWTIDE_SYSTEM_API CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                                       CFIndex numBytes, CFStringEncoding encoding,
                                                       Boolean isExternalRepresentation);
LOWTIDE_SYSTEM_API CFIndex CFStringGetLength(CFStringRef theString);
// False when the text does not fit with its terminator or has a character the
// encoding cannot represent.
LOWTIDE_SYSTEM_API Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                                              CFStringEncoding encoding);
// The text without copying, when it is stored in that encoding; else null.
LOWTIDE_SYSTEM_API const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
LOWTIDE_SYSTEM_API CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// The constant string of a literal: one object per text, never freed.
LOWTIDE_SYSTEM_API CFStringRef CFStringMakeConstantString(const char* cStr);
#define CFSTR(cStr) CFStringMakeConstantString("" cStr "")

LOWTIDE_SYSTEM_API CFTypeID CFArrayGetTypeID(void);
LOWTIDE_SYSTEM_API const CFArrayCallBacks kCFTypeArrayCallBacks;
LOWTIDE_SYSTEM_API CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex numValues,
                                            const CFArrayCallBacks* callBacks);
LOWTIDE_SYSTEM_API CFIndex CFArrayGetCount(CFArrayRef theArray);
LOWTIDE_SYSTEM_API const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

LOWTIDE_SYSTEM_API CFTypeID CFDictionaryGetTypeID(void);
LOWTIDE_SYSTEM_API const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
LOWTIDE_SYSTEM_API const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
LOWTIDE_SYSTEM_API CFDictionaryRef CFDictionaryCreate(CFAllocatorRef alloc, const void** keys,
                                                      const void** values, CFIndex numValues,
                                                      const CFDictionaryKeyCallBacks* keyCallBacks,
                                                      const CFDictionaryValueCallBacks* valueCallBacks);
LOWTIDE_SYSTEM_API CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef alloc, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks);
LOWTIDE_SYSTEM_API CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
LOWTIDE_SYSTEM_API const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
LOWTIDE_SYSTEM_API Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
// Keys and values in insertion order; either array may be null.
LOWTIDE_SYSTEM_API void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys,
                                                     const void** values);
LOWTIDE_SYSTEM_API void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key,
                                             const void* value);
LOWTIDE_SYSTEM_API void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);

LOWTIDE_SYSTEM_API CFTypeID CFNumberGetTypeID(void);
LOWTIDE_SYSTEM_API CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType,
                                              const void* valuePtr);
// The type the number was created with, in its sized form.
LOWTIDE_SYSTEM_API CFNumberType CFNumberGetType(CFNumberRef number);
LOWTIDE_SYSTEM_API Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts to the asked type; false when the conversion lost information.
LOWTIDE_SYSTEM_API Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

LOWTIDE_SYSTEM_API CFTypeID CFDataGetTypeID(void);
LOWTIDE_SYSTEM_API CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
LOWTIDE_SYSTEM_API CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity);
LOWTIDE_SYSTEM_API void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
LOWTIDE_SYSTEM_API CFIndex CFDataGetLength(CFDataRef theData);
LOWTIDE_SYSTEM_API const UInt8* CFDataGetBytePtr(CFDataRef theData);

// File URLs only.
LOWTIDE_SYSTEM_API CFTypeID CFURLGetTypeID(void);
LOWTIDE_SYSTEM_API CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer,
                                                                    CFIndex bufLen, Boolean isDirectory);
LOWTIDE_SYSTEM_API Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                            UInt8* buffer, CFIndex maxBufLen);
LOWTIDE_SYSTEM_API CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
LOWTIDE_SYSTEM_API Boolean CFURLHasDirectoryPath(CFURLRef anURL);

// A bundle is a directory; null when the URL names none.
LOWTIDE_SYSTEM_API CFTypeID CFBundleGetTypeID(void);
LOWTIDE_SYSTEM_API CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
LOWTIDE_SYSTEM_API CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
