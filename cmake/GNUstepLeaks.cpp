// LeakSanitizer's suppressions for a sanitized program that has GNUstep in
// it: the Objective-C runtime, Foundation, AppKit, its cairo back end and
// fontconfig keep what they set up (class tables, the shared application,
// fonts, caches) for the life of the process and hand none of it back at
// exit. The program's own objects are not covered. Visible, since the
// sanitizer's runtime looks it up in the program.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libobjc.so\n"
           "leak:libgnustep-base.so\n"
           "leak:libgnustep-gui.so\n"
           "leak:libgnustep-cairo\n"
           "leak:libfontconfig.so\n";
}

// Without the list of what was suppressed: a command's errors are its own.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
