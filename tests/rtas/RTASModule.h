#pragma once

#include "RecordingHost.h"

#include "platform/rtas/RTASPlugIn.h"
#include "platform/vst/AEffect.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

// The built LowtideRTAS.so, loaded as Pro Tools loads a plug-in module: its
// two entries, and the VST entry that the same module exports. It stays
// loaded for the rest of the process, so that sanitizer reports can name its
// code at exit.
class RTASModule {
public:
    RTASModule()
    {
        handle = dlopen(LOWTIDE_RTAS_SO, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = why ? why : "dlopen failed";
            return;
        }
        newPlugIn = reinterpret_cast<NewMachOPlugInProc>(dlsym(handle, "NewMachOPlugIn"));
        closePlugIn = reinterpret_cast<CloseMachOPlugInProc>(dlsym(handle, "CloseMachOPlugIn"));
        vstEntry = reinterpret_cast<VstEntry>(dlsym(handle, "VSTPluginMain"));
    }

    void* handle = nullptr;
    std::string error;
    NewMachOPlugInProc newPlugIn = nullptr;
    CloseMachOPlugInProc closePlugIn = nullptr;
    VstEntry vstEntry = nullptr;
};

// The group of a freshly entered module for each test, its one effect type
// and a host for the processes it makes; closed after the test.
class OpenedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(module.handle, nullptr) << module.error;
        ASSERT_NE(module.newPlugIn, nullptr) << "NewMachOPlugIn not exported";
        ASSERT_NE(module.closePlugIn, nullptr) << "CloseMachOPlugIn not exported";
        group = module.newPlugIn();
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetNumEffectTypes(), 1);
        type = group->GetEffectType(0);
        ASSERT_NE(type, nullptr);
    }
    void TearDown() override
    {
        if (group)
            module.closePlugIn(group);
    }

    // An instance on a mono track of a session at the given rate.
    ProcessPtr insert(double sampleRate = 44100.0)
    {
        ProcessPtr process(type->CreateProcess(&host, sampleRate));
        EXPECT_NE(process, nullptr);
        return process;
    }

    RTASModule module;
    IPlugInGroup* group = nullptr;
    IEffectType* type = nullptr;
    RecordingHost host;
};
