#pragma once

#include "platform/rtas/RTASPlugIn.h"

#include <string>
#include <vector>

class CEffectProcess;

// Makes a new process; may throw.
typedef CEffectProcess* (*ProcessCreator)();

// One effect type of a group: its codes, category, names, attribute,
// capabilities, stem formats and the creator of its processes.
class CEffectTypeRTAS : public IEffectType {
public:
    CEffectTypeRTAS(RTASCode typeID, RTASCode plugInID, std::int32_t category);
    virtual ~CEffectTypeRTAS() = default;

    void DefineTypeNames(const char* names);
    // What the type answers to kTypeAttributeQuery; 1 until defined.
    void DefineTypeAttribute(std::int32_t attribute);
    void AddCapability(std::int32_t capability);
    void DefineStemFormats(std::int32_t input, std::int32_t output, std::int32_t option);
    void AddProcessCreator(ProcessCreator creator);

    RTASCode GetTypeID() override { return typeID; }
    RTASCode GetPlugInID() override { return plugInID; }
    std::int32_t GetCategory() override { return category; }
    const char* GetTypeNames() override { return typeNames.c_str(); }
    std::int32_t Query(std::int32_t selector) override;
    std::int32_t GetNumCapabilities() override;
    std::int32_t GetCapability(std::int32_t index) override;
    void GetStemFormats(std::int32_t* input, std::int32_t* output, std::int32_t* option) override;
    IEffectProcess* CreateProcess(IProcessHost* host, double sampleRate) override;

    // Channels of a stem format; 0 for one the library does not know.
    static std::int32_t ChannelsOf(std::int32_t stemFormat);

private:
    RTASCode typeID;
    RTASCode plugInID;
    std::int32_t category;
    std::string typeNames;
    std::int32_t attribute;
    std::vector<std::int32_t> capabilities;
    std::int32_t inputFormat;
    std::int32_t outputFormat;
    std::int32_t formatOption;
    ProcessCreator creator;
};
