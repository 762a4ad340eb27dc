// The record reader on any text the backend could send: it either reads a record or throws
// RecordFormatError, and a record it read writes out as JSON that reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/AddPointsResultDto.hpp"
#include "core/CreateUserResponse.hpp"
#include "core/LeaderboardDto.hpp"
#include "core/MetadataDto.hpp"
#include "core/PreviousTopUsersDto.hpp"
#include "core/RecordSerializer.hpp"

namespace {

template <class Record>
void readAndRoundTrip(std::string_view text) {
  Record record;
  try {
    record = peelora::RecordSerializer::fromJson<Record>(text);
  } catch (const peelora::RecordFormatError&) {
    return;
  }
  std::string written = peelora::RecordSerializer::toJson(record);
  Record again = peelora::RecordSerializer::fromJson<Record>(written);
  if (peelora::RecordSerializer::toJson(again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the record, the rest is the text.
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: readAndRoundTrip<peelora::LeaderboardDto>(text); break;
    case 1: readAndRoundTrip<peelora::CreateUserResponse>(text); break;
    case 2: readAndRoundTrip<peelora::MetadataDto>(text); break;
    case 3: readAndRoundTrip<peelora::PreviousTopUsersDto>(text); break;
    default: readAndRoundTrip<peelora::AddPointsResultDto>(text); break;
  }
  return 0;
}
