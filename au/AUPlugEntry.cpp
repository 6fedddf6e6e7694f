/*
 * Forwards component calls to AUPlug's dispatcher; default visibility keeps the symbol findable by
 * name.
 */
#include "au/AUPlug.h"

extern "C" __attribute__((visibility("default"))) OSStatus AUPlugEntry(ComponentParameters* params,
                                                                        AUPlug* instanceStorage)
{
    return ComponentEntryPoint<AUPlug>::Dispatch(params, instanceStorage);
}
