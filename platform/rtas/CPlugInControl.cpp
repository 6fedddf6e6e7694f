/*
 * Stores one control's description and its current value. Both factories go through the private
 * constructor, and it and later changes go through SetValue, which keeps the value legal.
 */
#include "platform/rtas/CPlugInControl.h"

#include <cstring>

CPlugInControl CPlugInControl::Linear(RTASCode id, const char* name, double minimum, double maximum,
                                      double initial, bool automatable)
{
    return CPlugInControl(id, name, kControlLinear, minimum, maximum, initial, automatable);
}

CPlugInControl CPlugInControl::OnOff(RTASCode id, const char* name, bool initial, bool automatable)
{
    return CPlugInControl(id, name, kControlOnOff, 0.0, 1.0, initial ? 1.0 : 0.0, automatable);
}

CPlugInControl::CPlugInControl(RTASCode id, const char* name, RTASControlKind kind, double minimum,
                               double maximum, double initial, bool automatable)
    : id(id),
      name(name ? name : ""),
      kind(kind),
      minimum(minimum),
      maximum(maximum),
      initial(initial),
      value(0.0),
      automatable(automatable)
{
    SetValue(initial);
    // Takes the limited value back, so an initial 1.5 on a 0..1 range is reported to the host as
    // 1.0. The parameter hides the field, hence this->.
    this->initial = value;
}

void CPlugInControl::SetValue(double newValue)
{
    if (kind == kControlOnOff) {
        value = newValue >= 0.5 ? 1.0 : 0.0;
        return;
    }
    // Written as a negation because comparisons with NaN are false, which sends NaN to the
    // minimum.
    if (!(newValue >= minimum))
        newValue = minimum;
    else if (newValue > maximum)
        newValue = maximum;
    value = newValue;
}

void CPlugInControl::GetInfo(RTASControlInfo* info) const
{
    info->id = id;
    std::memset(info->name, 0, sizeof info->name);
    // Leaves the last zeroed byte as terminator: a 40-character name is cut to 31.
    std::strncpy(info->name, name.c_str(), sizeof info->name - 1);
    info->kind = kind;
    info->minimum = minimum;
    info->maximum = maximum;
    info->initial = initial;
    info->automatable = automatable;
}
