// Fontconfig and cairo keep their font caches for the life of the process;
// handing them back at the end of a test program leaves the leak checker our
// own memory alone. Linked once into every test program that draws text.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

class FontCaches : public ::testing::Environment {
public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

::testing::Environment* const fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
