#pragma once

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "platform/vst/VstLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

// The built LowtideVST.so opened the way a host opens it. Every effect it
// creates reports to one host, whose answers and record the tests control
// and examine.
typedef VstHost::Call HostCall;

class LoadedBundle {
public:
    LoadedBundle()
    {
        if (library.open(LOWTIDE_VST_SO, error)) {
            handle = library.native();
            entry = reinterpret_cast<VstEntry>(library.symbol("VSTPluginMain"));
        }
        // The library stays loaded: hosts rarely unload, and sanitizer
        // reports need the code mapped at exit.
        library.leaveLoaded();
    }

    static VstHost& host()
    {
        static VstHost shared;
        return shared;
    }

    // The host's answers back to their defaults, its record emptied.
    static void resetHost()
    {
        host().answers = VstHost::Answers();
        host().clear();
    }

    AEffect* create() { return host().create(entry); }

    VstLibrary library;
    std::string error;
    void* handle = nullptr;
    VstEntry entry = nullptr;
};

inline VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0)
{
    return VstClient(e).dispatch(opcode, index, value, ptr, opt);
}

// A fresh effect from the built bundle for each test, closed after it.
class OpenedBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadedBundle::resetHost();
        ASSERT_NE(bundle.handle, nullptr) << bundle.error;
        ASSERT_NE(bundle.entry, nullptr) << "VSTPluginMain not exported";
        effect = bundle.create();
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        if (effect)
            dispatch(effect, effClose);
    }

    LoadedBundle bundle;
    AEffect* effect = nullptr;
};
