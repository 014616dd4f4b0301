// Sunlight DLI on a 1° grid from CRU shortwave radiation normals.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cru.h"

namespace climate {

inline constexpr double kParFraction = 0.48;    // share of shortwave energy that is PAR
inline constexpr double kUmolPerJoule = 4.57;   // photons per joule of sunlight PAR
inline constexpr std::uint16_t kDliNoData = 65535;

// mol/m²/day from a 24-hour mean shortwave irradiance in W/m².
double dliFromShortwave(double wattsPerSquareMetre);

// 12 × 180 × 360 values, (m × 180 + r) × 360 + c, DLI × 10; row r spans latitudes -90 + r to
// -89 + r, column c longitudes -180 + c to -179 + c. Each 1° cell averages the half-degree
// cells inside it that have data.
std::vector<std::uint16_t> buildDliGrid(const CruGrid& radiation);

std::string dliBytes(const std::vector<std::uint16_t>& grid);

}  // namespace climate
