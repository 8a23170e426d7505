// Hash maps keyed by toolbox strings: exact keys (same UTF-16 code units,
// so "Name" and "name" are two keys), hashed by VString::GetHashValue, at
// most one entry per bucket on average before they rehash.
#pragma once

#include <unordered_map>

#include "platform/core/VString.h"

namespace ovak {

template <class V>
class unordered_map_VString : public std::unordered_map<VString, V, hash_VString, hash_VString::equal_to> {
    using Base = std::unordered_map<VString, V, hash_VString, hash_VString::equal_to>;

public:
    explicit unordered_map_VString(typename Base::size_type inBuckets = 0)
    {
        this->max_load_factor(1.0f);
        this->rehash(inBuckets);
    }
};

template <class V>
class unordered_multimap_VString : public std::unordered_multimap<VString, V, hash_VString, hash_VString::equal_to> {
    using Base = std::unordered_multimap<VString, V, hash_VString, hash_VString::equal_to>;

public:
    explicit unordered_multimap_VString(typename Base::size_type inBuckets = 0)
    {
        this->max_load_factor(1.0f);
        this->rehash(inBuckets);
    }
};

}  // namespace ovak
