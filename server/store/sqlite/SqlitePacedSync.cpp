#include "server/store/sqlite/SqlitePacedSync.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

namespace peelora::server {

namespace {

constexpr const char* VFS_NAME = "peelora-paced";

sqlite3_vfs* base = nullptr;
sqlite3_vfs paced{};

// The write-back uses the descriptor SQLite opened for the file, seen through its "open" system
// call while the file is opened on this thread. A descriptor of our own would be unsafe: closing
// any descriptor of a file drops every POSIX lock this process holds on it, also those of the
// other connections, and another process could then take the database for unused.
using OpenCall = int (*)(const char* path, int flags, int mode);
OpenCall realOpen = nullptr;
thread_local int* openedHere = nullptr;

int openAndNote(const char* path, int flags, int mode) {
  int fd = realOpen(path, flags, mode);
  if (openedHere != nullptr && fd >= 0) *openedHere = fd;
  return fd;
}

// The layer's file: ours in front, SQLite's own file right behind it in the same allocation.
struct File {
  sqlite3_file file;
  sqlite3_file* real;
  int pacedFd;  // SQLite's own descriptor of the file for the write-back, or -1 for files not paced
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

int closeFile(sqlite3_file* file) {
  File* self = reinterpret_cast<File*>(file);
  int rc = self->real->pMethods->xClose(self->real);
  self->real->pMethods = nullptr;
  return rc;
}

int syncFile(sqlite3_file* file, int flags) {
  File* self = reinterpret_cast<File*>(file);
  if (self->pacedFd >= 0) SqlitePacedSync::writeBack(self->pacedFd);
  return self->real->pMethods->xSync(self->real, flags);
}

// Every other method goes to SQLite's file as it is.
const sqlite3_io_methods methods = {
    3,
    closeFile,
    [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), out, n, at); },
    [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
      return real(f)->pMethods->xWrite(real(f), in, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
    syncFile,
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* held) { return real(f)->pMethods->xCheckReservedLock(real(f), held); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
      return real(f)->pMethods->xShmMap(real(f), region, size, extend, at);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 at, int n, void** page) {
      return real(f)->pMethods->xFetch(real(f), at, n, page);
    },
    [](sqlite3_file* f, sqlite3_int64 at, void* page) { return real(f)->pMethods->xUnfetch(real(f), at, page); },
};

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  File* self = reinterpret_cast<File*>(file);
  self->real = reinterpret_cast<sqlite3_file*>(self + 1);
  self->pacedFd = -1;
  // A descriptor SQLite reuses from a closed connection is not seen: that file is not paced.
  int fd = -1;
  openedHere = &fd;
  int rc = base->xOpen(base, name, self->real, flags, outFlags);
  openedHere = nullptr;
  if (self->real->pMethods == nullptr) {
    self->file.pMethods = nullptr;
    return rc;
  }
  self->file.pMethods = &methods;
  // Only the database and its log are flushed while points are written; temporary files are not.
  bool pacedKind = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0 && (flags & SQLITE_OPEN_READONLY) == 0;
  if (rc == SQLITE_OK && pacedKind) self->pacedFd = fd;
  return rc;
}

void install() {
  base = sqlite3_vfs_find(nullptr);
  if (base == nullptr || base->iVersion < 3) return;
  realOpen = reinterpret_cast<OpenCall>(base->xGetSystemCall(base, "open"));
  if (realOpen == nullptr ||
      base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(openAndNote)) != SQLITE_OK) {
    return;
  }
  paced = *base;
  paced.pNext = nullptr;
  paced.zName = VFS_NAME;
  paced.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
  paced.pAppData = nullptr;
  paced.xOpen = openFile;
  // The rest is SQLite's own, called with its own VFS.
  paced.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return base->xDelete(base, name, syncDir); };
  paced.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
    return base->xAccess(base, name, flags, out);
  };
  paced.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
    return base->xFullPathname(base, name, n, out);
  };
  paced.xDlOpen = [](sqlite3_vfs*, const char* name) { return base->xDlOpen(base, name); };
  paced.xDlError = [](sqlite3_vfs*, int n, char* out) { base->xDlError(base, n, out); };
  paced.xDlSym = [](sqlite3_vfs*, void* lib, const char* symbol) { return base->xDlSym(base, lib, symbol); };
  paced.xDlClose = [](sqlite3_vfs*, void* lib) { base->xDlClose(base, lib); };
  paced.xRandomness = [](sqlite3_vfs*, int n, char* out) { return base->xRandomness(base, n, out); };
  paced.xSleep = [](sqlite3_vfs*, int micros) { return base->xSleep(base, micros); };
  paced.xCurrentTime = [](sqlite3_vfs*, double* now) { return base->xCurrentTime(base, now); };
  paced.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return base->xGetLastError(base, n, out); };
  paced.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* now) { return base->xCurrentTimeInt64(base, now); };
  paced.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return base->xSetSystemCall(base, name, call);
  };
  paced.xGetSystemCall = [](sqlite3_vfs*, const char* name) { return base->xGetSystemCall(base, name); };
  paced.xNextSystemCall = [](sqlite3_vfs*, const char* name) { return base->xNextSystemCall(base, name); };
  sqlite3_vfs_register(&paced, 0);
}

}  // namespace

const char* SqlitePacedSync::vfsName() {
  static std::once_flag once;
  std::call_once(once, install);
  return sqlite3_vfs_find(VFS_NAME) != nullptr ? VFS_NAME : nullptr;
}

void SqlitePacedSync::writeBack(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return;
  constexpr off_t AHEAD = (PIECES_IN_FLIGHT - 1) * PIECE_BYTES;
  for (off_t at = 0; at < status.st_size; at += PIECE_BYTES) {
    if (sync_file_range(fd, at, PIECE_BYTES, SYNC_FILE_RANGE_WRITE) != 0) return;
    if (at >= AHEAD &&
        sync_file_range(fd, at - AHEAD, PIECE_BYTES, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
      return;
    }
  }
}

}  // namespace peelora::server
