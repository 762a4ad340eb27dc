/*
 * Turns a point write into its fixed 80-byte log form and back, one byte at a time, so the stored
 * form depends on neither the processor's byte order nor struct padding. Encoding computes the
 * check sum last, over the finished bytes. Decoding tests the marker and the check sum before it
 * reads a field, so a block of zeros, which lacks the marker, gives nullopt.
 */
#include "server/store/sqlite/SqlitePointsRecord.hpp"

#include <boost/crc.hpp>

namespace peelora::server {

// Layout, little-endian: "PPL1", kind (u16), flags (u16, bit 0: added), seq (u64), then userId,
// day, week, points, atMillis, freePlayCount, weeklyPoints (i64 each), CRC-32 of the 72 bytes
// before it (u32), four zero bytes.
namespace {

constexpr unsigned char MAGIC[4] = {'P', 'P', 'L', '1'};
// 16 bytes of header plus seven 8-byte values: 16 + 7 * 8 = 72.
constexpr size_t CHECKED = 72;

// Lowest byte first: value 0x0102 in 2 bytes is stored as 02 01.
void put(unsigned char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get(const unsigned char* at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{at[i]} << (8 * i);
  return value;
}

uint32_t checkSum(const unsigned char* bytes) {
  boost::crc_32_type crc;
  crc.process_bytes(bytes, CHECKED);
  return crc.checksum();
}

}  // namespace

PointsRecord::Bytes PointsRecord::encode() const {
  Bytes bytes{};
  for (int i = 0; i < 4; ++i) bytes[i] = MAGIC[i];
  put(&bytes[4], static_cast<uint16_t>(kind), 2);
  put(&bytes[6], added ? 1 : 0, 2);
  put(&bytes[8], seq, 8);
  const int64_t fields[] = {userId, day, week, points, atMillis, freePlayCount, weeklyPoints};
  for (size_t i = 0; i < 7; ++i) put(&bytes[16 + 8 * i], static_cast<uint64_t>(fields[i]), 8);
  put(&bytes[CHECKED], checkSum(bytes.data()), 4);
  return bytes;
}

std::optional<PointsRecord> PointsRecord::decode(const unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) {
    if (bytes[i] != MAGIC[i]) return std::nullopt;
  }
  // The last four bytes lie outside the check sum, so they are tested on their own.
  if (get(&bytes[CHECKED], 4) != checkSum(bytes) || get(&bytes[CHECKED + 4], 4) != 0) return std::nullopt;
  uint64_t kind = get(&bytes[4], 2);
  uint64_t flags = get(&bytes[6], 2);
  if ((kind != 1 && kind != 2) || flags > 1) return std::nullopt;
  PointsRecord record;
  record.kind = static_cast<Kind>(kind);
  record.added = flags == 1;
  record.seq = get(&bytes[8], 8);
  // Must keep the order of fields in encode(): a mismatch would swap values while the check sum
  // still passes.
  int64_t* fields[] = {&record.userId, &record.day,           &record.week,        &record.points,
                       &record.atMillis, &record.freePlayCount, &record.weeklyPoints};
  for (size_t i = 0; i < 7; ++i) *fields[i] = static_cast<int64_t>(get(&bytes[16 + 8 * i], 8));
  return record;
}

}  // namespace peelora::server
