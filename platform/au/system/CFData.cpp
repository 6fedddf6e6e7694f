/*
 * Byte buffers as reference-counted objects: creation makes a CFDataObject around a growable
 * vector, and the other functions append to it or read it. They recover the object through cfCast,
 * so a null reference or one of another type reads as empty, and appending to it does nothing.
 */
#include "platform/au/system/CFObject.h"

#include <vector>

struct CFDataObject : CFObject {
    CFDataObject() : CFObject(kCFObjectTypeData) {}
    Boolean equals(const CFObject& other) const override { return bytes == static_cast<const CFDataObject&>(other).bytes; }
    // Equal buffers have equal sizes, so this agrees with equals; different buffers of one length
    // collide.
    CFHashCode hash() const override { return bytes.size(); }

    std::vector<UInt8> bytes;
};

CFTypeID CFDataGetTypeID(void)
{
    return kCFObjectTypeData;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity)
{
    CFDataObject* d = new CFDataObject;
    if (capacity > 0)
        d->bytes.reserve(static_cast<std::size_t>(capacity));
    return d;
}

CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length)
{
    // Null bytes are accepted with length 0 and give an empty object.
    if (length < 0 || (length > 0 && !bytes))
        return nullptr;
    CFMutableDataRef d = CFDataCreateMutable(alloc, length);
    CFDataAppendBytes(d, bytes, length);
    return d;
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length)
{
    CFDataObject* d = cfCast<CFDataObject>(theData, kCFObjectTypeData);
    if (d && bytes && length > 0)
        d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    const CFDataObject* d = cfCast<CFDataObject>(theData, kCFObjectTypeData);
    return d ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

// The pointer leads into the vector's own storage, so an append that makes the vector grow
// invalidates it.
const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    const CFDataObject* d = cfCast<CFDataObject>(theData, kCFObjectTypeData);
    return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}
