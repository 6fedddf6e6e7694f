#pragma once

// The mouse-button and modifier bits that reach the views, and what a view's
// mouse handler answers. Every other file names these constants only, so the
// older kit's bit layout can be switched here alone.
//
// On X11 the Control key plays the command role (kControl), Alt the option
// role (kAlt) and the Super key the control role (kApple).
enum CButton {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
};

const long kModifierButtons = kShift | kControl | kAlt | kApple;

enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,  // the view also wants the following moved and up events
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};
