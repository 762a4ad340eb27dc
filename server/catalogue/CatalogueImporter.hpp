#pragma once

#include <cstdint>
#include <string>

#include "server/catalogue/CatalogueManifest.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// Loads a checked manifest into the store: new images are added, changed entries updated, the
// rest left alone, so importing the same manifest again changes nothing.
class CatalogueImporter {
 public:
  struct Counts {
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    std::string describe() const {
      return std::to_string(added) + " added, " + std::to_string(updated) + " updated, " + std::to_string(unchanged) +
             " unchanged";
    }
  };
  static Counts import(Store& store, const CatalogueManifest& manifest, int64_t nowMillis);
};

}  // namespace peelora::server
