/*
 * Implements an immutable array of untyped pointers whose ownership and comparison rules come from
 * a callback table. Creation copies the pointers and retains them through the table, destruction
 * releases them, and the accessors check the object's type before reading.
 */
#include "platform/au/system/CFObject.h"

#include <vector>

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, cfRetainCallBack, cfReleaseCallBack, nullptr, cfEqualCallBack};

struct CFArrayObject : CFObject {
    // Without a table an all-null one is stored, so elements are kept as bare pointers, neither
    // retained nor released.
    CFArrayObject(const void** items, CFIndex count, const CFArrayCallBacks* callBacks)
        : CFObject(kCFObjectTypeArray), values(items, items + count), callBacks(callBacks ? *callBacks : CFArrayCallBacks{})
    {
        if (this->callBacks.retain)
            for (const void*& v : values)
                v = this->callBacks.retain(nullptr, v);
    }
    ~CFArrayObject() override
    {
        if (callBacks.release)
            for (const void* v : values)
                callBacks.release(nullptr, v);
    }
    // The cast is unchecked, so the caller must already know that other is an array.
    Boolean equals(const CFObject& other) const override
    {
        const CFArrayObject& o = static_cast<const CFArrayObject&>(other);
        if (o.values.size() != values.size())
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool same = callBacks.equal ? callBacks.equal(values[i], o.values[i]) : values[i] == o.values[i];
            if (!same)
                return false;
        }
        return true;
    }
    // Equal arrays have equal counts and so equal hashes; arrays of the same length simply
    // collide.
    CFHashCode hash() const override { return values.size(); }

    std::vector<const void*> values;
    const CFArrayCallBacks callBacks;
};

CFTypeID CFArrayGetTypeID(void)
{
    return kCFObjectTypeArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks)
{
    // A null values pointer is accepted with a count of 0 and gives an empty array.
    if (numValues < 0 || (numValues > 0 && !values))
        return nullptr;
    return new CFArrayObject(values, numValues, callBacks);
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    const CFArrayObject* a = cfCast<CFArrayObject>(theArray, kCFObjectTypeArray);
    return a ? static_cast<CFIndex>(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    const CFArrayObject* a = cfCast<CFArrayObject>(theArray, kCFObjectTypeArray);
    if (!a || idx < 0 || static_cast<std::size_t>(idx) >= a->values.size())
        return nullptr;
    // The reference is borrowed: a caller that keeps it beyond the array's life must retain it.
    return a->values[static_cast<std::size_t>(idx)];
}
