/*
 * Stores key and value pointers in a vector and leaves their ownership and comparison to callback
 * tables copied at creation. The C functions check the reference with cfCast, then work on
 * CFDictionaryObject, whose set, remove and destructor keep retains and releases balanced. With
 * the kCFType tables the dictionary owns a reference to its keys and values; without tables it
 * stores bare pointers and compares them by address. Lookups return the stored pointers without
 * retaining them.
 */
#include "platform/au/system/CFObject.h"

#include <vector>

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, cfRetainCallBack, cfReleaseCallBack, nullptr, cfEqualCallBack,
                                                                cfHashCallBack};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, cfRetainCallBack, cfReleaseCallBack, nullptr,
                                                                    cfEqualCallBack};

// The dictionaries exchanged here hold a handful of entries: a list in
// insertion order, searched linearly, is all they need.
struct CFDictionaryObject : CFObject {
    struct Entry {
        const void* key;
        const void* value;
    };

    // A missing table becomes one with null members: nothing is retained or released, and equality
    // means the same address. In the initialisers the names refer to the parameters, not to the
    // members they shadow.
    CFDictionaryObject(const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks)
        : CFObject(kCFObjectTypeDictionary),
          keyCallBacks(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
          valueCallBacks(valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{})
    {
    }
    ~CFDictionaryObject() override
    {
        for (const Entry& e : entries)
            releaseEntry(e);
    }

    // The callback runs only for distinct pointers, so a key always matches itself.
    bool sameKey(const void* a, const void* b) const
    {
        return a == b || (keyCallBacks.equal && keyCallBacks.equal(a, b));
    }
    Entry* find(const void* key)
    {
        for (Entry& e : entries)
            if (sameKey(e.key, key))
                return &e;
        return nullptr;
    }
    const Entry* find(const void* key) const { return const_cast<CFDictionaryObject*>(this)->find(key); }

    // A key already present keeps its place and its original pointer; only the value changes.
    // Setting a to 1, b to 2 and then a to 3 leaves a=3, b=2, and the second a is neither retained
    // nor stored.
    void set(const void* key, const void* value)
    {
        // Retained before the old value is released, because both may be the same object: at a
        // count of 1, releasing first would destroy it. What the callback returns is what gets
        // stored.
        if (valueCallBacks.retain)
            value = valueCallBacks.retain(nullptr, value);
        if (Entry* e = find(key)) {
            if (valueCallBacks.release)
                valueCallBacks.release(nullptr, e->value);
            e->value = value;
            return;
        }
        if (keyCallBacks.retain)
            key = keyCallBacks.retain(nullptr, key);
        entries.push_back({key, value});
    }
    void remove(const void* key)
    {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (sameKey(entries[i].key, key)) {
                // Copied because erase moves later entries into this slot. The entry leaves the
                // list before its release, so code run by a destructor no longer finds it.
                const Entry gone = entries[i];
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                releaseEntry(gone);
                return;
            }
        }
    }
    void releaseEntry(const Entry& e) const
    {
        if (keyCallBacks.release)
            keyCallBacks.release(nullptr, e.key);
        if (valueCallBacks.release)
            valueCallBacks.release(nullptr, e.value);
    }

    // Insertion order does not matter, since each entry is looked up in the other dictionary. With
    // the sizes equal and the keys unique, checking one direction is enough when both sides
    // compare keys alike.
    Boolean equals(const CFObject& other) const override
    {
        const CFDictionaryObject& o = static_cast<const CFDictionaryObject&>(other);
        if (o.entries.size() != entries.size())
            return false;
        for (const Entry& e : entries) {
            const Entry* match = o.find(e.key);
            if (!match)
                return false;
            const bool same = valueCallBacks.equal ? valueCallBacks.equal(e.value, match->value) : e.value == match->value;
            if (!same)
                return false;
        }
        return true;
    }
    // Independent of order, as equals is.
    CFHashCode hash() const override { return entries.size(); }

    std::vector<Entry> entries;
    const CFDictionaryKeyCallBacks keyCallBacks;
    const CFDictionaryValueCallBacks valueCallBacks;
};

CFTypeID CFDictionaryGetTypeID(void)
{
    return kCFObjectTypeDictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    CFDictionaryObject* d = new CFDictionaryObject(keyCallBacks, valueCallBacks);
    // Capacity is only a hint: from 4096 up nothing is reserved, and the vector grows as entries
    // arrive.
    if (capacity > 0 && capacity < 4096)
        d->entries.reserve(static_cast<std::size_t>(capacity));
    return d;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef alloc, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (numValues < 0 || (numValues > 0 && (!keys || !values)))
        return nullptr;
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(alloc, numValues, keyCallBacks, valueCallBacks);
    // Going through set means a repeated key keeps its first pointer and takes the last value, so
    // the count can end up below numValues.
    for (CFIndex i = 0; i < numValues; ++i)
        d->set(keys[i], values[i]);
    return d;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    const CFDictionaryObject* d = cfCast<CFDictionaryObject>(theDict, kCFObjectTypeDictionary);
    return d ? static_cast<CFIndex>(d->entries.size()) : 0;
}

// Null can mean an absent key, a stored null or a reference that is no dictionary;
// CFDictionaryContainsKey tells a stored null from an absent key. The caller must retain the value
// to keep it beyond the entry's life.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
    const CFDictionaryObject* d = cfCast<CFDictionaryObject>(theDict, kCFObjectTypeDictionary);
    const CFDictionaryObject::Entry* e = d ? d->find(key) : nullptr;
    return e ? e->value : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key)
{
    const CFDictionaryObject* d = cfCast<CFDictionaryObject>(theDict, kCFObjectTypeDictionary);
    return d && d->find(key);
}

// Each array passed needs room for CFDictionaryGetCount elements, and either may be null. Index i
// in both belongs to the same entry, in insertion order.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
    const CFDictionaryObject* d = cfCast<CFDictionaryObject>(theDict, kCFObjectTypeDictionary);
    if (!d)
        return;
    for (std::size_t i = 0; i < d->entries.size(); ++i) {
        if (keys)
            keys[i] = d->entries[i].key;
        if (values)
            values[i] = d->entries[i].value;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    if (CFDictionaryObject* d = cfCast<CFDictionaryObject>(theDict, kCFObjectTypeDictionary))
        d->set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key)
{
    if (CFDictionaryObject* d = cfCast<CFDictionaryObject>(theDict, kCFObjectTypeDictionary))
        d->remove(key);
}
