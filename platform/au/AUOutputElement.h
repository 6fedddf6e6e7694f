#pragma once

#include "platform/au/AUIOElement.h"

// An output element; the host renders into its own buffers or into the element's.
class AUOutputElement : public AUIOElement {
public:
    explicit AUOutputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}
};
