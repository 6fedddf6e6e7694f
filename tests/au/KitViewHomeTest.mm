// The Audio Unit build's kit is handed either an NSView (the Cocoa view
// opens the editor in itself) or an X11 window id (a Linux host): it must
// take a view for a view and nothing else for one, without touching memory
// it cannot read.

#include "platform/gui/CocoaPlatformFrame.h"

#import <Foundation/Foundation.h>
#include <objc/runtime.h>

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>

namespace {

// The objects are made bare, their class set and nothing more, so that no
// AppKit set-up is needed: only the class of an object is looked at.
TEST(KitCocoaHome, TakesAViewOfThisProcessForAViewAndNothingElse)
{
    Class viewClass = objc_getClass("NSView");
    ASSERT_NE(viewClass, Nil);
    // Made once in the process, however often the test runs.
    Class subclass = objc_getClass("KitCocoaHomeTestView");
    if (!subclass) {
        subclass = objc_allocateClassPair(viewClass, "KitCocoaHomeTestView", 0);
        ASSERT_NE(subclass, Nil);
        objc_registerClassPair(subclass);
    }
    id view = class_createInstance(viewClass, 0);
    id subview = class_createInstance(subclass, 0);
    id object = class_createInstance(objc_getClass("NSObject"), 0);
    void* word = nullptr;
    void* unreadable = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unreadable, MAP_FAILED);

    struct Case {
        const char* what;
        void* pointer;
        bool view;
    };
    const Case cases[] = {
        {"an NSView", view, true},
        {"a view of a subclass", subview, true},
        {"an object that is no view", object, false},
        {"the NSView class itself", viewClass, false},
        {"a word holding null", &word, false},
        {"a page that cannot be read", unreadable, false},
        {"a view's address plus one", reinterpret_cast<char*>(view) + 1, false},
        {"an X11 window id", reinterpret_cast<void*>(std::uintptr_t{0x1e00005}), false},
        {"the largest X11 window id", reinterpret_cast<void*>(std::uintptr_t{0x1FFFFFFF}), false},
        {"an address far from any mapping", reinterpret_cast<void*>(std::uintptr_t{0x7ff000000000}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CocoaPlatformFrame::isView(c.pointer), c.view) << c.what;

    munmap(unreadable, 4096);
    object_dispose(object);
    object_dispose(subview);
    object_dispose(view);
}

}  // namespace
