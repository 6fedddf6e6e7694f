/*
 * Answers the close and version selectors, turns exceptions into status codes and supplies the
 * mutex that guards opening.
 */
#include "platform/au/ComponentBase.h"

ComponentBase::ComponentBase(ComponentInstance instance) : mComponentInstance(instance) {}

ComponentBase::~ComponentBase() = default;

AudioComponentDescription ComponentBase::GetComponentDescription() const
{
    AudioComponentDescription description{};
    AudioComponentGetDescription(AudioComponentInstanceGetComponent(mComponentInstance), &description);
    return description;
}

OSStatus ComponentBase::ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This)
{
    switch (params->what) {
    case kComponentCloseSelect:
        // Runs while the object is still whole, so overrides in derived classes are reached; after
        // the delete, This must not be used.
        This->PreDestructor();
        delete This;
        return noErr;
    case kComponentVersionSelect:
        return This->Version();
    default:
        return badComponentSelector;
    }
}

OSStatus ComponentBase::StatusOfCurrentException()
{
    try {
        // Rethrowing lets the handlers below sort the exception by type; with none in flight it
        // would end the process.
        throw;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (OSStatus status) {
        return status;
    } catch (OSErr status) {
        return status;
    } catch (...) {
        return -1;
    }
}

std::mutex& ComponentInitLocker::Mutex()
{
    // One mutex serves every component class, since the locker is not a template.
    static std::mutex open;
    return open;
}
