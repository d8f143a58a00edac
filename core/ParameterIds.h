/*
 * Declares the string ids of the parameters and lists all 24 in the host's order. Since sessions
 * and automation store values under these strings, renaming one leaves values saved under the old
 * string unmatched.
 */
#pragma once

#include <array>

namespace zozavodi::ParameterIds
{
// The host identifies parameters by these strings in automation and saved sessions.
inline constexpr const char* x = "Panner3D_X";
// X, Y and Z hold the group offset; the spherical setters write azimuth, elevation and radius back
// through these three.
inline constexpr const char* y = "Panner3D_Y";
inline constexpr const char* z = "Panner3D_Z";
inline constexpr const char* yaw = "Panner3D_YAW";
inline constexpr const char* pitch = "Panner3D_PITCH";
inline constexpr const char* roll = "Panner3D_ROLL";
// Width, Height and Depth share one scale gesture, and setScale passes a change on to partners
// through the three links below.
inline constexpr const char* width = "Width";
inline constexpr const char* height = "Height";
inline constexpr const char* depth = "Depth";
// getNumScaleLinks counts how many of these three links are on.
inline constexpr const char* widthHeightLink = "WidthHeightLink";
inline constexpr const char* heightDepthLink = "HeightDepthLink";
inline constexpr const char* depthWidthLink = "DepthWidthLink";
// The controller keeps each start 0.0001 below its end, so an end of 0.5 caps the start at 0.4999.
inline constexpr const char* distanceGainAttStart = "DistanceGainAttStart";
inline constexpr const char* distanceGainAttEnd = "DistanceGainAttEnd";
inline constexpr const char* distanceGainAttCurve = "DistanceGainAttCurve";
inline constexpr const char* distanceEqGainAttStart = "DistanceEqGainAttStart";
inline constexpr const char* distanceEqGainAttEnd = "DistanceEqGainAttEnd";
inline constexpr const char* distanceEqGainAttCurve = "DistanceEqGainAttCurve";
// When on, setting a start, end or curve of one attenuation also sets the matching one of the
// other.
inline constexpr const char* distanceAttLink = "DistanceAttLink";
// A choice's value reads as its index through getValue.
inline constexpr const char* inputChannelConfig = "InputChannelConfig";
inline constexpr const char* outputChannelConfig = "OutputChannelConfig";
inline constexpr const char* transcodingOrder = "TranscodingOrder";
inline constexpr const char* wChannelGain = "WChannelGain";
inline constexpr const char* masterGain = "MasterGain";

// Every parameter, in the order the host lists them.
inline constexpr std::array<const char*, 24> all{wChannelGain,
                                                 masterGain,
                                                 transcodingOrder,
                                                 x,
                                                 y,
                                                 z,
                                                 yaw,
                                                 pitch,
                                                 roll,
                                                 width,
                                                 height,
                                                 depth,
                                                 widthHeightLink,
                                                 heightDepthLink,
                                                 depthWidthLink,
                                                 distanceGainAttStart,
                                                 distanceGainAttEnd,
                                                 distanceGainAttCurve,
                                                 distanceEqGainAttStart,
                                                 distanceEqGainAttEnd,
                                                 distanceEqGainAttCurve,
                                                 distanceAttLink,
                                                 inputChannelConfig,
                                                 outputChannelConfig};
} // namespace zozavodi::ParameterIds
