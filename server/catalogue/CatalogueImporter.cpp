/*
 * Hands the manifest's pictures to the store one by one, all with the same timestamp, and tallies
 * the outcomes.
 */
#include "server/catalogue/CatalogueImporter.hpp"

namespace peelora::server {

CatalogueImporter::Counts CatalogueImporter::import(Store& store, const CatalogueManifest& manifest, int64_t nowMillis) {
  Counts counts;
  for (const PictureRecord& picture : manifest.pictures()) {
    // The store decides whether a picture is new, changed or unchanged; this only counts.
    switch (store.importCataloguePicture(picture, nowMillis)) {
      case ImportOutcome::ADDED:
        ++counts.added;
        break;
      case ImportOutcome::UPDATED:
        ++counts.updated;
        break;
      case ImportOutcome::UNCHANGED:
        ++counts.unchanged;
        break;
    }
  }
  return counts;
}

}  // namespace peelora::server
