// MapKeyPairs.h - an entity's key views as owned pairs, to compare and print.
#ifndef VEK_TESTS_SUPPORT_MAPKEYPAIRS_H
#define VEK_TESTS_SUPPORT_MAPKEYPAIRS_H

#include <string>
#include <utility>
#include <vector>

#include "mapfile/MapParser.h"

using Keys = std::vector<std::pair<std::string, std::string>>;

inline Keys PairsOf(const vekHost::MapKeys& keys) {
    Keys pairs;
    for (const vekHost::MapKey& pair : keys) pairs.emplace_back(pair.key(), pair.value());
    return pairs;
}

#endif  // VEK_TESTS_SUPPORT_MAPKEYPAIRS_H
