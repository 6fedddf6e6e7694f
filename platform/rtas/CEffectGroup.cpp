/*
 * Stores what a plug-in's group declares about itself through the Define and Add methods and
 * answers queries from it, with 0 or null for an index out of range.
 */
#include "platform/rtas/CEffectGroup.h"

#include "platform/rtas/CEffectTypeRTAS.h"

CEffectGroup::CEffectGroup() : manufacturerID(0), plugInVersion(0) {}

// Defined here, where CEffectTypeRTAS is complete: destroying the unique_ptr list needs the full
// type.
CEffectGroup::~CEffectGroup() = default;

void CEffectGroup::CreateEffectTypes()
{
    RegisterEffectType();
}

std::int32_t CEffectGroup::GetNumGroupCapabilities()
{
    return static_cast<std::int32_t>(groupCapabilities.size());
}

std::int32_t CEffectGroup::GetGroupCapability(std::int32_t index)
{
    if (index < 0 || index >= GetNumGroupCapabilities())
        return 0;
    return groupCapabilities[static_cast<std::size_t>(index)];
}

std::int32_t CEffectGroup::GetNumEffectTypes()
{
    return static_cast<std::int32_t>(effectTypes.size());
}

IEffectType* CEffectGroup::GetEffectType(std::int32_t index)
{
    if (index < 0 || index >= GetNumEffectTypes())
        return nullptr;
    // The group keeps ownership, so the pointer is good only as long as the group lives.
    return effectTypes[static_cast<std::size_t>(index)].get();
}

void CEffectGroup::DefineManufacturerNamesAndID(const char* names, RTASCode id)
{
    // Copied into a std::string, so names must not be null.
    manufacturerNames = names;
    manufacturerID = id;
}

void CEffectGroup::DefinePlugInNamesAndVersion(const char* names, std::int32_t version)
{
    plugInNames = names;
    plugInVersion = version;
}

void CEffectGroup::AddGroupCapability(std::int32_t capability)
{
    groupCapabilities.push_back(capability);
}

void CEffectGroup::AddEffectType(std::unique_ptr<CEffectTypeRTAS> type)
{
    effectTypes.push_back(std::move(type));
}
