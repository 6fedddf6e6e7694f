/*
 * Looks up, changes and lists an element's parameter values in one sorted vector, with find
 * locating the place for each access by id.
 */
#include "platform/au/AUElement.h"

#include "platform/au/AUBase.h"

#include <algorithm>

AUElement::AUElement(AUBase& audioUnit) : audioUnit(audioUnit) {}

std::vector<AUElement::Parameter>::const_iterator AUElement::find(AudioUnitParameterID id) const
{
    // Gives the first entry whose id is not below the wanted one, so callers must still compare
    // ids. With ids 1, 4 and 9, searching for 5 lands on 9: a get fails, while a set before
    // initialization inserts 5 there and keeps the order.
    return std::lower_bound(parameters.begin(), parameters.end(), id,
                            [](const Parameter& p, AudioUnitParameterID wanted) { return p.id < wanted; });
}

OSStatus AUElement::GetParameter(AudioUnitParameterID id, AudioUnitParameterValue& value) const
{
    auto at = find(id);
    if (at == parameters.end() || at->id != id)
        return kAudioUnitErr_InvalidParameter;
    value = at->value;
    return noErr;
}

OSStatus AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
    auto at = find(id);
    if (at != parameters.end() && at->id == id) {
        parameters[static_cast<std::size_t>(at - parameters.begin())].value = value;
        return noErr;
    }
    if (audioUnit.IsInitialized())
        return kAudioUnitErr_InvalidParameter;
    parameters.insert(at, Parameter{id, value});
    return noErr;
}

bool AUElement::HasParameter(AudioUnitParameterID id) const
{
    auto at = find(id);
    return at != parameters.end() && at->id == id;
}

void AUElement::GetParameterList(AudioUnitParameterID* out) const
{
    for (const Parameter& p : parameters)
        *out++ = p.id;
}
