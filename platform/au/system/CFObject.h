#pragma once

// The common head of every CoreFoundation object of the system library:
// its type, its atomic reference count, and what equality and hashing mean
// for it. Internal to the library.

#include "platform/au/system/CoreFoundation.h"

#include <atomic>

enum CFObjectType : CFTypeID {
    kCFObjectTypeString = 7,
    kCFObjectTypeArray = 19,
    kCFObjectTypeDictionary = 18,
    kCFObjectTypeNumber = 22,
    kCFObjectTypeData = 20,
    kCFObjectTypeURL = 29,
    kCFObjectTypeBundle = 31,
};

struct CFObject {
    explicit CFObject(CFTypeID typeID) : type(typeID) {}
    virtual ~CFObject() = default;
    virtual Boolean equals(const CFObject& other) const { return this == &other; }
    virtual CFHashCode hash() const { return reinterpret_cast<CFHashCode>(this); }

    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;

    const CFTypeID type;
    std::atomic<CFIndex> retainCount{1};
    // Constant strings: retain and release leave them alone.
    bool immortal = false;
};

// The object behind a reference, or null when it is none of the wanted type.
template <typename T>
T* cfCast(CFTypeRef ref, CFTypeID typeID)
{
    if (!ref)
        return nullptr;
    CFObject* object = const_cast<CFObject*>(static_cast<const CFObject*>(ref));
    return object->type == typeID ? static_cast<T*>(object) : nullptr;
}

// The callbacks of collections that hold CoreFoundation objects.
const void* cfRetainCallBack(CFAllocatorRef, const void* value);
void cfReleaseCallBack(CFAllocatorRef, const void* value);
Boolean cfEqualCallBack(const void* a, const void* b);
CFHashCode cfHashCallBack(const void* value);
