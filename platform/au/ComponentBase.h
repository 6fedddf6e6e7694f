#pragma once

#include "platform/au/system/AUComponent.h"

#include <memory>
#include <mutex>
#include <new>

// Base of a component instance: the instance it serves, its description, and
// the close and version selectors.
class ComponentBase {
public:
    explicit ComponentBase(ComponentInstance instance);
    virtual ~ComponentBase();
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Run by the open selector after construction, and by the close selector
    // before destruction.
    virtual void PostConstructor() {}
    virtual void PreDestructor() {}
    virtual OSStatus Version() { return 0; }

    ComponentInstance GetComponentInstance() const { return mComponentInstance; }
    AudioComponentDescription GetComponentDescription() const;

    // Close and version; badComponentSelector for anything else.
    static OSStatus ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This);

    // The status a caught exception stands for: -108 for an allocation
    // failure, a thrown 32-bit or 16-bit status as itself, -1 for anything
    // else. Call only from inside a handler.
    static OSStatus StatusOfCurrentException();

protected:
    ComponentInstance mComponentInstance;
};

// Holds the one component-open mutex of the bundle for its lifetime: no two
// instances are ever constructed at the same time.
class ComponentInitLocker {
public:
    ComponentInitLocker() { Mutex().lock(); }
    ~ComponentInitLocker() { Mutex().unlock(); }
    ComponentInitLocker(const ComponentInitLocker&) = delete;
    ComponentInitLocker& operator=(const ComponentInitLocker&) = delete;

private:
    static std::mutex& Mutex();
};

// The entry of a component class T: the open selector constructs a T under
// the component-open mutex and stores it as the instance's storage; every
// other selector goes to T's dispatcher with the stored object.
template <class T>
class ComponentEntryPoint {
public:
    static OSStatus Dispatch(ComponentParameters* params, T* obj)
    {
        if (!params)
            return paramErr;
        if (params->what == kComponentOpenSelect)
            return Open(componentInstanceOf(params));
        if (!obj)
            return badComponentInstance;
        return T::ComponentEntryDispatch(params, obj);
    }

private:
    static OSStatus Open(ComponentInstance instance)
    {
        try {
            ComponentInitLocker lock;
            std::unique_ptr<T> object(new T(instance));
            object->PostConstructor();
            SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(object.get()));
            object.release();
            return noErr;
        } catch (...) {
            return ComponentBase::StatusOfCurrentException();
        }
    }
};
