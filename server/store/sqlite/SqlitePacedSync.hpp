#pragma once

namespace peelora::server {

// A layer over SQLite's file system that spreads out what its flushes send to the disk. A point
// write is answered after the points log's fdatasync, which waits for the disk to finish whatever
// was sent before it. SQLite's own flushes at a checkpoint (the write-ahead log before copying it,
// the database file after) each send tens of megabytes at once at a million players, and the
// points log's flushes queued behind them for 50-500 ms. Here a flush of the database file or its
// write-ahead log first writes the file back in pieces of PIECE_BYTES, at most PIECES_IN_FLIGHT
// of them on their way to the disk at a time, so that a points log flush finds little ahead of it;
// the flush itself then follows as before. What is synced, and in which order, stays SQLite's.
// (One piece at a time was too slow: a checkpoint's passes fell behind the writer's commits and
// the write-ahead log grew without end.)
class SqlitePacedSync {
 public:
  static constexpr long PIECE_BYTES = 256 * 1024;
  static constexpr long PIECES_IN_FLIGHT = 4;

  // The layer's name for sqlite3_open_v2, registered on first use (not the default).
  static const char* vfsName();
  // Writes the file's changed pages back piece by piece and waits for all but the last few (not
  // a flush of the disk's cache: an fdatasync must still follow). Failures are left to it.
  static void writeBack(int fd);
};

}  // namespace peelora::server
