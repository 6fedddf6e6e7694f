/*
 * Describes one effect type to the host and makes its processes. The Define and Add calls fill in
 * the description, which the getters then return unchanged. CreateProcess runs the stored creator
 * and connects the result to the host, with channel counts worked out from the stem formats, so
 * formats and creator must be set before it is called.
 */
#include "platform/rtas/CEffectTypeRTAS.h"

#include "platform/rtas/CEffectProcess.h"

#include <memory>

namespace {

// Capabilities the library adds on its own: one for every type it makes, one
// with the stem formats.
constexpr std::int32_t kTypeCapability = 7;
constexpr std::int32_t kStemFormatsCapability = 29;

}  // namespace

CEffectTypeRTAS::CEffectTypeRTAS(RTASCode typeID, RTASCode plugInID, std::int32_t category)
    : typeID(typeID),
      plugInID(plugInID),
      category(category),
      attribute(1),
      inputFormat(-1),
      outputFormat(-1),
      formatOption(0),
      creator(nullptr)
{
    // Added before anything else, so it is the capability at index 0.
    AddCapability(kTypeCapability);
}

void CEffectTypeRTAS::DefineTypeNames(const char* names)
{
    typeNames = names;
}

void CEffectTypeRTAS::DefineTypeAttribute(std::int32_t value)
{
    attribute = value;
}

void CEffectTypeRTAS::AddCapability(std::int32_t capability)
{
    capabilities.push_back(capability);
}

void CEffectTypeRTAS::DefineStemFormats(std::int32_t input, std::int32_t output, std::int32_t option)
{
    inputFormat = input;
    outputFormat = output;
    formatOption = option;
    // Each call appends the capability again, so formats should be defined once per type.
    AddCapability(kStemFormatsCapability);
}

void CEffectTypeRTAS::AddProcessCreator(ProcessCreator newCreator)
{
    creator = newCreator;
}

std::int32_t CEffectTypeRTAS::Query(std::int32_t selector)
{
    return selector == kTypeAttributeQuery ? attribute : 0;
}

std::int32_t CEffectTypeRTAS::GetNumCapabilities()
{
    return static_cast<std::int32_t>(capabilities.size());
}

std::int32_t CEffectTypeRTAS::GetCapability(std::int32_t index)
{
    if (index < 0 || index >= GetNumCapabilities())
        return 0;
    return capabilities[static_cast<std::size_t>(index)];
}

void CEffectTypeRTAS::GetStemFormats(std::int32_t* input, std::int32_t* output, std::int32_t* option)
{
    *input = inputFormat;
    *output = outputFormat;
    *option = formatOption;
}

std::int32_t CEffectTypeRTAS::ChannelsOf(std::int32_t stemFormat)
{
    // The undefined format -1 also gives 0 channels.
    return stemFormat == kStemFormatMono ? 1 : 0;
}

IEffectProcess* CEffectTypeRTAS::CreateProcess(IProcessHost* host, double sampleRate)
{
    if (!creator)
        return nullptr;
    // Nothing may be thrown into the host.
    try {
        // The creator may throw or return null; both end as a null result for the host.
        std::unique_ptr<CEffectProcess> process(creator());
        if (!process)
            return nullptr;
        // Connected before it is handed out, so the host never sees a process without its rate and
        // channels. From release on, the host owns it and ends it with Destroy.
        process->Connect(host, sampleRate, ChannelsOf(inputFormat), ChannelsOf(outputFormat));
        return process.release();
    } catch (...) {
        return nullptr;
    }
}
