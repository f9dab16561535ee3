#pragma once
// The normal table of the .ddd format (the MD2 model format's 162 normals).

#include <cstdint>

namespace vxl {

constexpr int32_t normalTableSize = 162;
extern const float normalTable[normalTableSize][3];

// The normal an index names; indices outside the table give (0, 0, 0), so a
// damaged file cannot make the loader read past the table.
inline void normalForIndex(int32_t index, float out[3]) {
  const bool inTable = index >= 0 && index < normalTableSize;
  for (int k = 0; k < 3; ++k) out[k] = inTable ? normalTable[index][k] : 0.0f;
}

// The index of the table entry closest in direction to the normal (which is
// normalised first when it has a length).
int32_t nearestNormalIndex(const float normal[3]);

}  // namespace vxl
