#pragma once

#include "platform/rtas/RTASPlugIn.h"

#include <memory>
#include <string>
#include <vector>

class CEffectTypeRTAS;

// The library's group: the manufacturer's and the plug-in's names and codes,
// the group's capabilities and its effect types. A plug-in's group derives
// from it, defines its names in its constructor and adds its types in
// RegisterEffectType, which CreateEffectTypes calls once the object is built.
class CEffectGroup : public IPlugInGroup {
public:
    CEffectGroup();
    virtual ~CEffectGroup();

    // The module's entry calls this once, right after construction.
    void CreateEffectTypes();

    const char* GetManufacturerNames() override { return manufacturerNames.c_str(); }
    RTASCode GetManufacturerID() override { return manufacturerID; }
    const char* GetPlugInNames() override { return plugInNames.c_str(); }
    std::int32_t GetPlugInVersion() override { return plugInVersion; }
    std::int32_t GetNumGroupCapabilities() override;
    std::int32_t GetGroupCapability(std::int32_t index) override;
    std::int32_t GetNumEffectTypes() override;
    IEffectType* GetEffectType(std::int32_t index) override;

protected:
    void DefineManufacturerNamesAndID(const char* names, RTASCode id);
    void DefinePlugInNamesAndVersion(const char* names, std::int32_t version);
    void AddGroupCapability(std::int32_t capability);
    // The group owns the type from here on.
    void AddEffectType(std::unique_ptr<CEffectTypeRTAS> type);

    virtual void RegisterEffectType() = 0;

private:
    CEffectGroup(const CEffectGroup&) = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;

    std::string manufacturerNames;
    RTASCode manufacturerID;
    std::string plugInNames;
    std::int32_t plugInVersion;
    std::vector<std::int32_t> groupCapabilities;
    std::vector<std::unique_ptr<CEffectTypeRTAS>> effectTypes;
};
