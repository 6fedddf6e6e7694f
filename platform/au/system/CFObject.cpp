/*
 * Counts references and dispatches equality and hashing for everything derived from CFObject. An
 * object starts with a count of 1 held by its creator, and the release that drops the last
 * reference deletes it, unless it is immortal. The callbacks adapt these functions to the
 * signatures collections use.
 */
#include "platform/au/system/CFObject.h"

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (cf) {
        const CFObject* object = static_cast<const CFObject*>(cf);
        if (!object->immortal)
            const_cast<CFObject*>(object)->retainCount.fetch_add(1, std::memory_order_relaxed);
    }
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (!cf)
        return;
    CFObject* object = const_cast<CFObject*>(static_cast<const CFObject*>(cf));
    if (object->immortal)
        return;
    // fetch_sub returns the previous count, so 1 means this was the last reference. The
    // acquire-release order makes other threads' earlier writes visible to the destructor.
    if (object->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    return cf ? static_cast<const CFObject*>(cf)->retainCount.load(std::memory_order_relaxed) : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    return cf ? static_cast<const CFObject*>(cf)->type : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    if (cf1 == cf2)
        return true;
    if (!cf1 || !cf2)
        return false;
    const CFObject* a = static_cast<const CFObject*>(cf1);
    const CFObject* b = static_cast<const CFObject*>(cf2);
    // The type test must come first, because the overrides of equals cast other unchecked.
    return a->type == b->type && a->equals(*b);
}

CFHashCode CFHash(CFTypeRef cf)
{
    return cf ? static_cast<const CFObject*>(cf)->hash() : 0;
}

const void* cfRetainCallBack(CFAllocatorRef, const void* value)
{
    return CFRetain(value);
}

void cfReleaseCallBack(CFAllocatorRef, const void* value)
{
    CFRelease(value);
}

Boolean cfEqualCallBack(const void* a, const void* b)
{
    return CFEqual(a, b);
}

CFHashCode cfHashCallBack(const void* value)
{
    return CFHash(value);
}
