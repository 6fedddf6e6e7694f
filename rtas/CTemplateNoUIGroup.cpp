// The RTAS plug-in's definition: the group's names and codes and its one
// effect type, mono in and mono out.

#include "platform/rtas/CTemplateNoUIGroup.h"

#include "platform/rtas/CEffectTypeRTAS.h"
#include "platform/rtas/CTemplateNoUIProcessRTAS.h"
#include "platform/vst/AEffect.h"

#include <memory>

CTemplateNoUIGroup::CTemplateNoUIGroup()
{
    DefineManufacturerNamesAndID("Brelmont\nBrmt\n", fourCharCode('B', 'r', 'm', 't'));
    DefinePlugInNamesAndVersion("Brelmont Lowtide\nBrelmont LWT\nBM LWT\nBM", 1);
    AddGroupCapability(14);
}

void CTemplateNoUIGroup::RegisterEffectType()
{
    std::unique_ptr<CEffectTypeRTAS> type(
        new CEffectTypeRTAS(fourCharCode('u', 'i', 'R', 'T'), fourCharCode('l', 'w', 't', '1'), 64));
    type->DefineTypeNames("Brelmont Lowtide\nBrelmont LWT\nBrelmont\nBrlmt");
    type->DefineTypeAttribute(6);
    type->AddCapability(8);
    type->AddCapability(48);
    type->DefineStemFormats(kStemFormatMono, kStemFormatMono, 0);
    type->AddProcessCreator(CTemplateNoUIProcessRTAS::Create);
    AddEffectType(std::move(type));
}
