#pragma once

// The mouse-button and modifier bits that reach the views, and what a view's
// mouse handler answers. Every other file names these constants only, so the
// older kit's bit layout is switched here alone.
//
// On X11 the Control key plays the command role (kControl), Alt the option
// role (kAlt) and the Super key the control role (kApple).
#if LOWTIDE_OLD_KIT
enum CButton {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
    kApple = 1 << 6,
};
#else
enum CButton {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
};
#endif

const long kModifierButtons = kShift | kControl | kAlt | kApple;

#if !LOWTIDE_OLD_KIT
// The older kit has no mouse events: a control handles the whole click in
// CView::mouse.
enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,  // the view also wants the following moved and up events
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};
#endif
