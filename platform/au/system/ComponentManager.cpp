#include "platform/au/system/AUComponent.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

struct ComponentRecord {
    ComponentDescription description;
    ComponentRoutineUPP entry;
    std::atomic<int> openInstances{0};
};

// The magic word tells a live instance from a closed one or from any other
// pointer a host may pass by mistake.
struct ComponentInstanceRecord {
    static constexpr UInt32 kLive = 0x4C574349;  // "LWCI"

    UInt32 magic = kLive;
    ComponentRecord* component = nullptr;
    Handle storage = nullptr;
};

namespace {

std::mutex registryLock;

std::vector<ComponentRecord*>& registry()
{
    static std::vector<ComponentRecord*>* components = new std::vector<ComponentRecord*>;
    return *components;
}

bool matches(const ComponentDescription& have, const ComponentDescription* want)
{
    if (!want)
        return true;
    return (!want->componentType || want->componentType == have.componentType)
           && (!want->componentSubType || want->componentSubType == have.componentSubType)
           && (!want->componentManufacturer || want->componentManufacturer == have.componentManufacturer);
}

ComponentInstanceRecord* live(ComponentInstance instance)
{
    return instance && instance->magic == ComponentInstanceRecord::kLive ? instance : nullptr;
}

}  // namespace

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
    auto found = std::find(components.begin(), components.end(), aComponent);
    if (found == components.end())
        return static_cast<OSErr>(invalidComponentID);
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
        aComponent->openInstances.fetch_add(1);
    }
    ComponentInstanceRecord* instance = new (std::nothrow) ComponentInstanceRecord;
    if (!instance) {
        aComponent->openInstances.fetch_sub(1);
        return memFullErr;
    }
    instance->component = aComponent;
    ComponentCall<0> call(instance, kComponentOpenSelect);
    const ComponentResult result = aComponent->entry(call.block(), nullptr);
    if (result != noErr) {
        instance->magic = 0;
        delete instance;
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
    const ComponentResult result = instance->component->entry(call.block(), instance->storage);
    instance->magic = 0;
    instance->component->openInstances.fetch_sub(1);
    delete instance;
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
    return CallComponentDispatch(call.block());
}

ComponentResult CallComponentDispatch(ComponentParameters* cp)
{
    if (!cp)
        return paramErr;
    ComponentInstanceRecord* instance = live(componentInstanceOf(cp));
    if (!instance)
        return badComponentInstance;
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
