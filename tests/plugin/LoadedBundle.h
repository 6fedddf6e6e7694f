#pragma once

#include "platform/vst/AEffect.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The built LowtideVST.so opened the way a host opens it, with a host callback
// whose answers and received calls the test controls and examines.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

class LoadedBundle {
public:
    typedef AEffect* (*Entry)(audioMasterCallback);

    LoadedBundle()
    {
        handle = dlopen(LOWTIDE_VST_SO, RTLD_NOW | RTLD_LOCAL);
        if (handle)
            entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
    }
    // The library stays loaded: hosts rarely unload, and sanitizer reports
    // need the code mapped at exit.

    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt)
    {
        calls().push_back({opcode, index, value, opt});
        if (onCall())
            return onCall()(effect, opcode, index, value, ptr, opt);
        return opcode == audioMasterVersion ? versionAnswer() : 0;
    }

    static VstIntPtr& versionAnswer()
    {
        static VstIntPtr answer = 2400;
        return answer;
    }
    static std::vector<HostCall>& calls()
    {
        static std::vector<HostCall> received;
        return received;
    }
    static audioMasterCallback& onCall()
    {
        static audioMasterCallback hook = nullptr;
        return hook;
    }

    // The host callback's answers back to their defaults, its record emptied.
    static void resetHost()
    {
        versionAnswer() = 2400;
        onCall() = nullptr;
        calls().clear();
    }

    AEffect* create() { return entry ? entry(hostCallback) : nullptr; }

    void* handle = nullptr;
    Entry entry = nullptr;
};

inline VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// A fresh effect from the built bundle for each test, closed after it.
class OpenedBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadedBundle::resetHost();
        ASSERT_NE(bundle.handle, nullptr) << dlerror();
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
