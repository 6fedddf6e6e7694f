#pragma once

#include "platform/au/system/AUComponent.h"

class AUElement;

// Makes the element object for a scope's slot; a unit overrides it to keep
// elements of its own kind.
class AUElementCreator {
public:
    virtual ~AUElementCreator() = default;
    virtual AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element) = 0;
};
