/*
 * Keeps a list of registered components and a pool of instance records, and routes calls to a
 * component's entry routine. Opening takes a record from the pool and sends the open selector;
 * closing sends the close selector and returns the record. In between, CallComponentDispatch
 * resolves the instance with live and passes its storage along. registryLock guards the list and
 * poolLock the free records, and neither is held while an entry routine runs.
 */
#include "platform/au/system/AUComponent.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

struct ComponentRecord {
    ComponentDescription description;
    ComponentRoutineUPP entry;
    // Raised under registryLock before an instance is taken and lowered after it is given back;
    // UnregisterComponent refuses while it is above 0.
    std::atomic<int> openInstances{0};
};

// An instance is a record of the instance pool (below); open while the
// instance is.
struct ComponentInstanceRecord {
    std::atomic<bool> open{false};
    ComponentRecord* component = nullptr;
    Handle storage = nullptr;
    // Links the free list, so it has meaning only while the record is closed.
    ComponentInstanceRecord* nextFree = nullptr;
};

namespace {

std::mutex registryLock;

// Callers hold registryLock. The vector is created on first use and never deleted, so it works
// during static initialisation and destruction in any order.
std::vector<ComponentRecord*>& registry()
{
    static std::vector<ComponentRecord*>* components = new std::vector<ComponentRecord*>;
    return *components;
}

// A zero field in want matches anything, so a description with only componentType set finds every
// component of that type.
bool matches(const ComponentDescription& have, const ComponentDescription* want)
{
    if (!want)
        return true;
    return (!want->componentType || want->componentType == have.componentType)
           && (!want->componentSubType || want->componentSubType == have.componentSubType)
           && (!want->componentManufacturer || want->componentManufacturer == have.componentManufacturer);
}

// The instance records, in chunks that are never given back: a closed
// instance, or one closed twice, still points at a record, which says it
// is closed, and a pointer that is no record is never read. Every call
// (each render among them) looks its instance up without a lock; opens and
// closes take poolLock. Chunk k holds 8 << k records; closed records are
// reused oldest first, so that a stale instance stays refused for as long
// as others are free.
constexpr int kChunks = 20;
// Filled from index 0 without gaps, which lets live stop at the first null.
std::atomic<ComponentInstanceRecord*> chunks[kChunks];
std::mutex poolLock;
ComponentInstanceRecord* firstFree = nullptr;
ComponentInstanceRecord* lastFree = nullptr;

std::size_t chunkSize(int k)
{
    // Chunk 0 holds 8 records and chunk 1 holds 16; all 20 together hold 8388600.
    return std::size_t(8) << k;
}

// The caller holds poolLock. Adding at the tail while takeRecord takes from the head gives the
// oldest-first reuse.
void pushFree(ComponentInstanceRecord* record)
{
    record->nextFree = nullptr;
    if (lastFree)
        lastFree->nextFree = record;
    else
        firstFree = record;
    lastFree = record;
}

// A free record made open for component; null when no memory is left.
ComponentInstanceRecord* takeRecord(ComponentRecord* component)
{
    std::lock_guard<std::mutex> guard(poolLock);
    if (!firstFree) {
        int k = 0;
        while (k < kChunks && chunks[k].load(std::memory_order_relaxed))
            ++k;
        if (k == kChunks)
            return nullptr;
        ComponentInstanceRecord* chunk = new (std::nothrow) ComponentInstanceRecord[chunkSize(k)];
        if (!chunk)
            return nullptr;
        for (std::size_t i = 0; i < chunkSize(k); ++i)
            pushFree(&chunk[i]);
        // Published only once its records are constructed; the release pairs with the acquire in
        // live, so a reader that sees the chunk sees finished records.
        chunks[k].store(chunk, std::memory_order_release);
    }
    ComponentInstanceRecord* record = firstFree;
    firstFree = record->nextFree;
    if (!firstFree)
        lastFree = nullptr;
    record->component = component;
    record->storage = nullptr;
    // Stored last, so a thread that finds the record open through live also sees its component and
    // cleared storage.
    record->open.store(true, std::memory_order_release);
    return record;
}

void giveBack(ComponentInstanceRecord* record)
{
    std::lock_guard<std::mutex> guard(poolLock);
    // The memory stays allocated, so a stale pointer can still be looked up and reads as closed
    // until the record is reused.
    record->open.store(false, std::memory_order_release);
    record->component = nullptr;
    record->storage = nullptr;
    pushFree(record);
}

ComponentInstanceRecord* live(ComponentInstance instance)
{
    if (!instance)
        return nullptr;
    // Compared as integers, because ordering pointers into different arrays is not defined by the
    // language. Nothing is read through instance until its address proves to be that of a record.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(instance);
    for (int k = 0; k < kChunks; ++k) {
        const ComponentInstanceRecord* chunk = chunks[k].load(std::memory_order_acquire);
        if (!chunk)
            break;
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(chunk);
        if (at < first || at >= first + chunkSize(k) * sizeof(ComponentInstanceRecord))
            continue;
        // An address inside a chunk but not at the start of a record is no instance.
        if ((at - first) % sizeof(ComponentInstanceRecord) != 0)
            return nullptr;
        return instance->open.load(std::memory_order_acquire) ? instance : nullptr;
    }
    return nullptr;
}

}  // namespace

// The description is copied, so the caller's struct need not last. Registering the same
// description twice makes two components, found in the order they were registered.
Component RegisterComponent(ComponentDescription* cd, ComponentRoutineUPP componentEntryPoint, SInt16, Handle,
                            Handle, Handle)
{
    if (!cd || !componentEntryPoint)
        return nullptr;
    ComponentRecord* record = new (std::nothrow) ComponentRecord;
    if (!record)
        return nullptr;
    record->description = *cd;
    record->entry = componentEntryPoint;
    std::lock_guard<std::mutex> guard(registryLock);
    registry().push_back(record);
    return record;
}

OSErr UnregisterComponent(Component aComponent)
{
    std::lock_guard<std::mutex> guard(registryLock);
    auto& components = registry();
    // Compares addresses only, so a pointer no longer in the list is refused without being read.
    auto found = std::find(components.begin(), components.end(), aComponent);
    if (found == components.end())
        return static_cast<OSErr>(invalidComponentID);
    // OpenAComponent raises the count under this same lock, so no instance can appear between this
    // test and the delete.
    if (aComponent->openInstances.load() > 0)
        return static_cast<OSErr>(invalidComponentID);
    components.erase(found);
    delete aComponent;
    return noErr;
}

Component FindNextComponent(Component start, ComponentDescription* looking)
{
    std::lock_guard<std::mutex> guard(registryLock);
    const auto& components = registry();
    auto at = components.begin();
    // Passing the previous result as start continues the search after it, and null begins at the
    // front. A start that has been unregistered ends the walk with null.
    if (start) {
        at = std::find(components.begin(), components.end(), start);
        if (at == components.end())
            return nullptr;
        ++at;
    }
    for (; at != components.end(); ++at)
        if (matches((*at)->description, looking))
            return *at;
    return nullptr;
}

OSStatus OpenAComponent(Component aComponent, ComponentInstance* outInstance)
{
    if (!outInstance)
        return paramErr;
    *outInstance = nullptr;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        const auto& components = registry();
        if (!aComponent || std::find(components.begin(), components.end(), aComponent) == components.end())
            return invalidComponentID;
        // Raised before the lock is released; from here on UnregisterComponent refuses, so
        // aComponent stays valid below.
        aComponent->openInstances.fetch_add(1);
    }
    ComponentInstanceRecord* instance = takeRecord(aComponent);
    if (!instance) {
        aComponent->openInstances.fetch_sub(1);
        return memFullErr;
    }
    ComponentCall<0> call(instance, kComponentOpenSelect);
    // The instance is already live, so the entry routine can set its storage during this call. It
    // gets null storage because none exists yet.
    const ComponentResult result = aComponent->entry(call.block(), nullptr);
    if (result != noErr) {
        // A refused open is undone without sending the close selector, and the caller's instance
        // stays null.
        giveBack(instance);
        aComponent->openInstances.fetch_sub(1);
        return result;
    }
    *outInstance = instance;
    return noErr;
}

OSErr CloseComponent(ComponentInstance aComponentInstance)
{
    ComponentInstanceRecord* instance = live(aComponentInstance);
    if (!instance)
        return static_cast<OSErr>(badComponentInstance);
    ComponentCall<0> call(instance, kComponentCloseSelect);
    // Read now because giveBack clears it, while the count still has to be lowered afterwards.
    ComponentRecord* component = instance->component;
    const ComponentResult result = component->entry(call.block(), instance->storage);
    // The instance is closed whatever the entry routine returned; the result is only passed on.
    giveBack(instance);
    component->openInstances.fetch_sub(1);
    return static_cast<OSErr>(result);
}

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage)
{
    if (ComponentInstanceRecord* instance = live(aComponentInstance))
        instance->storage = theStorage;
}

Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance)
{
    ComponentInstanceRecord* instance = live(aComponentInstance);
    return instance ? instance->storage : nullptr;
}

SInt32 GetComponentVersion(ComponentInstance aComponentInstance)
{
    ComponentCall<0> call(aComponentInstance, kComponentVersionSelect);
    // For an instance that is not open, badComponentInstance comes back in place of a version.
    return CallComponentDispatch(call.block());
}

ComponentResult CallComponentDispatch(ComponentParameters* cp)
{
    if (!cp)
        return paramErr;
    ComponentInstanceRecord* instance = live(componentInstanceOf(cp));
    if (!instance)
        return badComponentInstance;
    // Storage is read on each call, so whatever SetComponentInstanceStorage stored last is what
    // the entry routine receives.
    return instance->component->entry(cp, instance->storage);
}

AudioComponent AudioComponentInstanceGetComponent(AudioUnit inInstance)
{
    ComponentInstanceRecord* instance = live(inInstance);
    return instance ? instance->component : nullptr;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc)
{
    if (!inComponent || !outDesc)
        return paramErr;
    *outDesc = inComponent->description;
    return noErr;
}
