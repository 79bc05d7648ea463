// NumberFormat.h - numbers as the host's reports show them, the same text
// in every locale.
#ifndef VEKHOST_COMMON_NUMBERFORMAT_H
#define VEKHOST_COMMON_NUMBERFORMAT_H

#include <cstdint>
#include <string>

#include "vekEngine.h"

namespace vekHost {

std::string IntText(long long number);
std::string UnsignedText(unsigned long long number);
// The shortest text that reads back as the same float: "300", "-0.5",
// "1e+30", "nan", "inf".
std::string FloatText(float number);
// Eight hex digits, upper case: "0xFFC08040".
std::string Hex32Text(uint32_t number);
// "0x" and the address's hex digits, "null" for null.
std::string AddressText(const void* address);
// "x y z", each as FloatText.
std::string VectorText(const D3DXVECTOR3& vector);

}  // namespace vekHost

#endif  // VEKHOST_COMMON_NUMBERFORMAT_H
