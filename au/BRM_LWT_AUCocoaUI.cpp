/*
 * Supplies the Cocoa view class name as a constant string that lasts as long as the process.
 */
#include "au/BRM_LWT_AUCocoaUI.h"

CFStringRef GetAUCocoaUIViewClassName()
{
    return CFSTR("BRM_LWT_AUCocoaUI");
}
