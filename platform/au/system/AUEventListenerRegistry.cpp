/*
 * Keeps a process-wide registry of parameter listeners and delivers parameter events to them
 * synchronously. The public functions check their arguments, then hand over to one registry object
 * that holds the listeners and their registrations under a single lock. A listener must be created
 * before event types can be added to it, and disposing it also drops its registrations. Setting a
 * parameter goes to the unit first and then through the same delivery path as an explicit
 * notification.
 */
#include "platform/au/system/AudioUnitUtilities.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <vector>

// Completes the type that the public header only forward-declares, so it must stay at global
// scope; inside the unnamed namespace it would be a different type.
struct AUListenerBase {
    AUEventListenerProc proc;
    void* refCon;
};

namespace {

// One added event type. The parameter is copied, so the caller's event may go away after the add;
// the listener pointer is not owned here.
struct Registration {
    AUListenerBase* listener;
    void* object;
    AudioUnitEventType type;
    AudioUnitParameter parameter;
};

// Guards the union in AudioUnitEvent: for these three types mParameter is the member in use, while
// a property change carries mProperty.
bool isParameterEvent(AudioUnitEventType type)
{
    return type == kAudioUnitEvent_ParameterValueChange || type == kAudioUnitEvent_BeginParameterChangeGesture
           || type == kAudioUnitEvent_EndParameterChangeGesture;
}

// An exact comparison in which the any-parameter id matches only itself, so a wildcard
// registration is removed by passing the wildcard again.
bool sameParameter(const AudioUnitParameter& a, const AudioUnitParameter& b)
{
    return a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope
           && a.mElement == b.mElement;
}

// Every listener and its registrations. Delivery holds the (recursive) lock,
// so a listener may register, remove or dispose from inside its own call,
// and a dispose from another thread waits for a delivery in progress.
class AUEventListenerRegistry {
public:
    static AUEventListenerRegistry& instance()
    {
        // Allocated once and not destroyed, so static destructors that run at exit can still call
        // in. The language makes this initialization thread-safe.
        static AUEventListenerRegistry* registry = new AUEventListenerRegistry;
        return *registry;
    }

    OSStatus create(AUEventListenerProc proc, void* refCon, AUEventListenerRef* out)
    {
        // The nothrow form turns a failed allocation into memFullErr instead of an exception
        // leaving a C-style interface.
        AUListenerBase* listener = new (std::nothrow) AUListenerBase{proc, refCon};
        if (!listener)
            return memFullErr;
        std::lock_guard<std::recursive_mutex> guard(lock);
        listeners.push_back(listener);
        *out = listener;
        return noErr;
    }

    OSStatus add(AUListenerBase* listener, void* object, const AudioUnitEvent& event)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (!known(listener))
            return paramErr;
        // Duplicates are kept: adding the same event twice means two calls per delivery and takes
        // two removals to undo.
        registrations.push_back({listener, object, event.mEventType, event.mArgument.mParameter});
        return noErr;
    }

    OSStatus remove(AUListenerBase* listener, void* object, const AudioUnitEvent& event)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (auto r = registrations.begin(); r != registrations.end(); ++r) {
            if (r->listener == listener && r->object == object && r->type == event.mEventType
                && sameParameter(r->parameter, event.mArgument.mParameter)) {
                // Erasing invalidates the iterator, so the loop must return at once; this also
                // limits a call to one registration.
                registrations.erase(r);
                return noErr;
            }
        }
        return paramErr;
    }

    OSStatus dispose(AUListenerBase* listener)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The pointer is looked up before it is used, so null or an unknown listener gives
        // paramErr without being dereferenced.
        auto found = std::find(listeners.begin(), listeners.end(), listener);
        if (found == listeners.end())
            return paramErr;
        listeners.erase(found);
        // Registrations must go before the delete, or later deliveries would reach a freed
        // listener through them.
        registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                           [listener](const Registration& r) { return r.listener == listener; }),
                            registrations.end());
        delete listener;
        return noErr;
    }

    void notify(AUListenerBase* sendingListener, void* sendingObject, const AudioUnitEvent& event)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        const AudioUnitParameter& p = event.mArgument.mParameter;
        // The targets are copied because a listener may add or remove registrations from inside
        // its call, which would invalidate iteration over the live vector. A registration added
        // meanwhile waits for the next event.
        std::vector<Registration> targets;
        for (const Registration& r : registrations) {
            if (r.type != event.mEventType || r.parameter.mAudioUnit != p.mAudioUnit || r.parameter.mScope != p.mScope
                || r.parameter.mElement != p.mElement)
                continue;
            // A wildcard widens only the parameter id; unit, scope and element must still match.
            // Registered for global element 0, it hears parameters 3 and 7 there but nothing from
            // element 1.
            if (r.parameter.mParameterID != kAUParameterListener_AnyParameter
                && r.parameter.mParameterID != p.mParameterID)
                continue;
            // The sender is a listener and object pair: the same listener registered with another
            // object is still told. A null sending listener excludes nobody.
            if (sendingListener && r.listener == sendingListener && r.object == sendingObject)
                continue;
            targets.push_back(r);
        }
        if (targets.empty())
            return;
        AudioUnitParameterValue value = 0;
        // The value is read back from the unit once for all targets, so they see what the unit
        // reports rather than what a caller asked for. On failure it is reset to 0, as the unit
        // may have written something before failing.
        if (AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value) != noErr)
            value = 0;
        const UInt64 now = static_cast<UInt64>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
        for (const Registration& r : targets) {
            // An earlier listener of this delivery may have gone away.
            if (known(r.listener))
                r.listener->proc(r.listener->refCon, r.object, &event, now, value);
        }
    }

private:
    bool known(AUListenerBase* listener) const
    {
        return listener && std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    std::recursive_mutex lock;
    std::vector<AUListenerBase*> listeners;
    std::vector<Registration> registrations;
};

}  // namespace

OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inCallbackRefCon, CFRunLoopRef inRunLoop,
                               CFStringRef, Float32, Float32, AUEventListenerRef* outListener)
{
    // Delivery calls the function without a null check, so a null one is refused here.
    if (!inProc || !outListener || inRunLoop)
        return paramErr;
    return AUEventListenerRegistry::instance().create(inProc, inCallbackRefCon, outListener);
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject, const AudioUnitEvent* inEvent)
{
    if (!inEvent)
        return paramErr;
    // Only mParameter is stored and matched, so an event carrying a property cannot be registered.
    if (!isParameterEvent(inEvent->mEventType))
        return kAudio_UnimplementedError;
    return AUEventListenerRegistry::instance().add(inListener, inObject, *inEvent);
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject, const AudioUnitEvent* inEvent)
{
    if (!inEvent)
        return paramErr;
    return AUEventListenerRegistry::instance().remove(inListener, inObject, *inEvent);
}

OSStatus AUListenerDispose(AUParameterListenerRef inListener)
{
    return AUEventListenerRegistry::instance().dispose(inListener);
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent)
{
    if (!inEvent)
        return paramErr;
    if (!isParameterEvent(inEvent->mEventType))
        return kAudio_UnimplementedError;
    AUEventListenerRegistry::instance().notify(inSendingListener, inSendingObject, *inEvent);
    return noErr;
}

OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                        const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                        UInt32 inBufferOffsetInFrames)
{
    if (!inParameter)
        return paramErr;
    // The set must come before the notification, because delivery reads the value back from the
    // unit. If the unit refuses, listeners hear nothing and the caller gets the unit's status.
    const OSStatus status = AudioUnitSetParameter(inParameter->mAudioUnit, inParameter->mParameterID,
                                                  inParameter->mScope, inParameter->mElement, inValue,
                                                  inBufferOffsetInFrames);
    if (status != noErr)
        return status;
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *inParameter;
    AUEventListenerRegistry::instance().notify(inSendingListener, inSendingObject, event);
    return noErr;
}
