#pragma once

#include "platform/rtas/RTASPlugIn.h"

#include <string>

// One host control of a process: a linear control over a range, or an on/off
// switch. It never holds a value outside what it can show.
class CPlugInControl {
public:
    static CPlugInControl Linear(RTASCode id, const char* name, double minimum, double maximum, double initial,
                                 bool automatable);
    static CPlugInControl OnOff(RTASCode id, const char* name, bool initial, bool automatable);

    RTASCode GetID() const { return id; }
    const std::string& GetName() const { return name; }
    bool IsLinear() const { return kind == kControlLinear; }
    double GetValue() const { return value; }
    // Linear: kept within the range (NaN becomes the minimum). On/off: on
    // from 0.5 up, stored as 1 or 0.
    void SetValue(double newValue);
    void GetInfo(RTASControlInfo* info) const;

private:
    CPlugInControl(RTASCode id, const char* name, RTASControlKind kind, double minimum, double maximum,
                   double initial, bool automatable);

    RTASCode id;
    std::string name;
    RTASControlKind kind;
    double minimum;
    double maximum;
    double initial;
    double value;
    bool automatable;
};
