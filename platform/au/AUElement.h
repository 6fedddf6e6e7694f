#pragma once

#include "platform/au/system/AUComponent.h"

#include <vector>

class AUBase;

// One element of a scope and the values of its parameters, kept in id order.
// A parameter comes into being with its first value; once the unit is
// initialized no new one is created, so that a set on the render thread
// never allocates.
class AUElement {
public:
    explicit AUElement(AUBase& audioUnit);
    virtual ~AUElement() = default;
    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    // kAudioUnitErr_InvalidParameter for an id the element does not have.
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitParameterValue& value) const;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
    bool HasParameter(AudioUnitParameterID id) const;

    UInt32 GetNumberOfParameters() const { return static_cast<UInt32>(parameters.size()); }
    // The ids in ascending order; out holds GetNumberOfParameters() entries.
    void GetParameterList(AudioUnitParameterID* out) const;
    AudioUnitParameterID GetParameterID(UInt32 index) const { return parameters[index].id; }
    AudioUnitParameterValue GetParameterValue(UInt32 index) const { return parameters[index].value; }

    AUBase& GetAudioUnit() const { return audioUnit; }

private:
    struct Parameter {
        AudioUnitParameterID id;
        AudioUnitParameterValue value;
    };
    std::vector<Parameter>::const_iterator find(AudioUnitParameterID id) const;

    AUBase& audioUnit;
    std::vector<Parameter> parameters;
};
