#pragma once

#include "platform/au/AUElement.h"

#include <memory>
#include <vector>

// The elements of one scope, made once by the unit's CreateElements.
class AUScope {
public:
    UInt32 GetNumberOfElements() const { return static_cast<UInt32>(elements.size()); }
    AUElement* GetElement(AudioUnitElement index) const
    {
        return index < elements.size() ? elements[index].get() : nullptr;
    }
    void AddElement(std::unique_ptr<AUElement> element) { elements.push_back(std::move(element)); }

private:
    std::vector<std::unique_ptr<AUElement>> elements;
};
