#pragma once

// The chain's settings by index, numbered as the host sees its parameters; the
// plug-in core, the editor's control tags and the Audio Unit's parameter ids
// use the same numbers. The master switch and the clip indicator come after
// the host parameters and are offered to no host.
enum ParameterIndex {
    kGainParam = 0,
    kBoostParam,
    kBassParam,
    kMidsParam,
    kMidFreqParam,
    kTrebleParam,
    kBrightParam,
    kDeepParam,
    kDriveParam,
    kLimiterParam,
    kEqEnableParam,
    kEqBand1Param, // the lowest band; the seven are consecutive
    kEqBand2Param,
    kEqBand3Param,
    kEqBand4Param,
    kEqBand5Param,
    kEqBand6Param,
    kEqBand7Param,
    kEqOutputParam,
    kCabinetSelectParam,
    // The host parameters are 0 .. kNumParams - 1.
    kNumParams,

    kMasterEnableParam = 21,
    kClipLedParam = 22,
};

constexpr int kNumEqBands = kEqBand7Param - kEqBand1Param + 1;
