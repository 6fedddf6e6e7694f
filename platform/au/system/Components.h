#pragma once

// The part of the Component Manager that Audio Units are reached through:
// registering an entry point, opening and closing instances, per-instance
// storage, and the parameter block that carries every call to the entry.

#include "platform/au/system/MacTypes.h"

#include <cstddef>
#include <cstring>

typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;
typedef SInt32 ComponentResult;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// One call to a component. On 64-bit platforms params[0] holds the instance
// and the call's arguments follow in call order, one long-sized slot each,
// every value stored at the start of its slot.
struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize;  // bytes of arguments after the instance
    SInt16 what;      // the selector
    UInt32 padding;
    long params[1];
};

static_assert(offsetof(ComponentParameters, params) == 8, "ComponentParameters layout");

typedef ComponentResult (*ComponentRoutineUPP)(ComponentParameters* cp, Handle componentStorage);

enum : SInt16 {
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
};

constexpr OSStatus invalidComponentID = -3000;
constexpr OSStatus badComponentInstance = static_cast<OSStatus>(0x80008001);
constexpr OSStatus badComponentSelector = static_cast<OSStatus>(0x80008002);

// Argument slots are addressed through the bytes of the block, so that a
// block longer than its declared one-element array is read and written
// without indexing past that array.
inline char* componentSlot(ComponentParameters* p, int slot)
{
    return reinterpret_cast<char*>(p) + offsetof(ComponentParameters, params) + sizeof(long) * slot;
}

// Argument index (0 = the first after the instance).
template <typename T>
T componentArgument(ComponentParameters* p, int index)
{
    static_assert(sizeof(T) <= sizeof(long), "one slot per argument");
    T value;
    std::memcpy(&value, componentSlot(p, index + 1), sizeof value);
    return value;
}

inline ComponentInstance componentInstanceOf(ComponentParameters* p)
{
    ComponentInstance instance;
    std::memcpy(&instance, componentSlot(p, 0), sizeof instance);
    return instance;
}

// A parameter block with room for N arguments, built on the caller's stack.
template <int N>
struct ComponentCall {
    ComponentCall(ComponentInstance instance, SInt16 selector)
    {
        std::memset(&storage, 0, sizeof storage);
        block()->paramSize = static_cast<UInt8>(N * sizeof(long));
        block()->what = selector;
        std::memcpy(componentSlot(block(), 0), &instance, sizeof instance);
    }
    template <typename T>
    void set(int index, T value)
    {
        static_assert(sizeof(T) <= sizeof(long), "one slot per argument");
        std::memcpy(componentSlot(block(), index + 1), &value, sizeof value);
    }
    ComponentParameters* block() { return reinterpret_cast<ComponentParameters*>(&storage); }

    struct alignas(ComponentParameters) Storage {
        unsigned char bytes[offsetof(ComponentParameters, params) + sizeof(long) * (N + 1)];
    } storage;
};

// The system library's Component Manager.
LOWTIDE_SYSTEM_API Component RegisterComponent(ComponentDescription* cd, ComponentRoutineUPP componentEntryPoint,
                                               SInt16 global, Handle componentName, Handle componentInfo,
                                               Handle componentIcon);
// Fails while instances of the component are open.
LOWTIDE_SYSTEM_API OSErr UnregisterComponent(Component aComponent);
// The next registered component after `start` (null: the first) whose
// description matches the non-zero fields of `looking` (null: any).
LOWTIDE_SYSTEM_API Component FindNextComponent(Component start, ComponentDescription* looking);
// Opens an instance through the open selector. The status is the entry's
// answer in full (32 bits), so that every failure of the open reaches the caller.
LOWTIDE_SYSTEM_API OSStatus OpenAComponent(Component aComponent, ComponentInstance* outInstance);
// The close selector, then the instance is gone.
LOWTIDE_SYSTEM_API OSErr CloseComponent(ComponentInstance aComponentInstance);
LOWTIDE_SYSTEM_API void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage);
LOWTIDE_SYSTEM_API Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance);
// The instance's answer to the version selector.
LOWTIDE_SYSTEM_API SInt32 GetComponentVersion(ComponentInstance aComponentInstance);
// Sends a parameter block to the entry of the instance in params[0].
LOWTIDE_SYSTEM_API ComponentResult CallComponentDispatch(ComponentParameters* cp);
