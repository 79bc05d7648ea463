// NumberFormat.h - numbers as the host's reports show them, the same text
// in every locale.
//
// Each form comes twice: appended to a text, for reports of a row an entity
// that would otherwise make a string a number, and as a string of its own.
#ifndef VEKHOST_COMMON_NUMBERFORMAT_H
#define VEKHOST_COMMON_NUMBERFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "vekEngine.h"

namespace vekHost {

void AppendIntText(std::string* text, long long number);
void AppendUnsignedText(std::string* text, unsigned long long number);
// The shortest text that reads back as the same float: "300", "-0.5",
// "1e+30", "nan", "inf".
void AppendFloatText(std::string* text, float number);
// Eight hex digits, upper case: "0xFFC08040".
void AppendHex32Text(std::string* text, uint32_t number);
// "0x" and the address's hex digits, "null" for null.
void AppendAddressText(std::string* text, const void* address);
// "x y z", each as FloatText.
void AppendVectorText(std::string* text, const D3DXVECTOR3& vector);

// The same two written in place, at out, which has room for
// kMostHexTextBytes ("0x" and sixteen digits); each returns past it.
constexpr std::size_t kMostHexTextBytes = 18;
char* WriteHex32Text(char* out, uint32_t number);
char* WriteAddressText(char* out, const void* address);

std::string IntText(long long number);
std::string UnsignedText(unsigned long long number);
std::string FloatText(float number);
std::string Hex32Text(uint32_t number);
std::string AddressText(const void* address);
std::string VectorText(const D3DXVECTOR3& vector);

}  // namespace vekHost

#endif  // VEKHOST_COMMON_NUMBERFORMAT_H
