// Feeds arbitrary bytes as the data file of a run: the file's name is typed
// on the in-memory console, the program's own Beolvasas opens the real file,
// reads the instance and echoes it, then Porlanka solves it.
//
// Checks: reading either succeeds or stops with 106 or 201, and leaves no
// file open; the solver returns or stops with 201; a returned result lists
// at most ten distinct items of the instance, highest first, with Ertek the
// sum of their values. With a capacity and weights of 0 or more the listed
// items fit, and their value is the best of all sets of items (found by
// trying every set: at most 2^10; an item of negative value, the first one
// too, is never worth taking). Where no sum
// can leave the 16-bit range, such an instance must not stop at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Porlanka_V2/Porlanka_V2_DP.h"
#include "fuzz/stop_catcher.h"
#include "runtime/console.h"
#include "runtime/errorstop.h"
#include "runtime/platform/memory/memory_console.h"
#include "runtime/textfile.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "datafile_fuzz: %s\n", what);
  std::abort();
}

// The data file: one real file in a folder of its own (in memory where
// /dev/shm takes a folder, else in /tmp), rewritten for every input and
// closed again, so that no other open holds it when the program opens it.
struct DataFile {
  std::string folder;
  std::string name;
  struct stat identity {};

  DataFile() {
    Check(MakeFolderIn("/dev/shm") || MakeFolderIn("/tmp"), "cannot make a temporary folder");
    name = folder + "/adat.txt";
    Fill(nullptr, 0);
    Check(stat(name.c_str(), &identity) == 0, "cannot find the data file");
  }

  // /dev/shm may be missing, or there and not writable (a container's).
  bool MakeFolderIn(const char* parent) {
    folder = std::string(parent) + "/porlanka-fuzz-XXXXXX";
    return mkdtemp(folder.data()) != nullptr;
  }

  ~DataFile() {
    unlink(name.c_str());
    rmdir(folder.c_str());
  }

  void Fill(const std::uint8_t* data, std::size_t size) {
    const int writer = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(writer >= 0, "cannot write the data file");
    Check(size == 0 || write(writer, data, size) == static_cast<ssize_t>(size),
          "cannot write the data file");
    close(writer);
  }

  // Whether `fd` is open on the data file.
  bool Holds(int fd) const {
    struct stat other;
    return fstat(fd, &other) == 0 && identity.st_ino == other.st_ino &&
           identity.st_dev == other.st_dev;
  }
};

// The descriptor the next open will get: the lowest free one from 3 up.
int NextDescriptor() {
  const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int next = lowest >= 3 ? lowest : fcntl(lowest, F_DUPFD, 3);
  if (next != lowest) close(next);
  close(lowest);
  return next;
}

// The globals as a fresh process starts with them.
void ClearGlobals() {
  N = 0;
  H = 0;
  Targyak = {};
  Db = 0;
  Ertek = 0;
  Sorszamok = {};
}

// Runs `step`; the number of its error stop, or -1 when it returns.
template <typename Step>
int StopNumberOf(Step step) {
  try {
    step();
  } catch (const fuzz::ErrorStopped& stop) {
    return stop.number;
  }
  return -1;
}

// The best value of a set of the items 1..n whose weights add up to at most
// `capacity`.
std::int32_t BestValue(const TTargyak& items, int n, int capacity) {
  std::int32_t best = 0;
  for (unsigned set = 0; set < (1u << n); ++set) {
    std::int32_t weight = 0, value = 0;
    for (int k = 1; k <= n; ++k) {
      if (set & (1u << (k - 1))) {
        weight += items.elem[k].Suly;
        value += items.elem[k].Ertek;
      }
    }
    if (weight <= capacity && value > best) best = value;
  }
  return best;
}

void CheckResult() {
  Check(Db >= 0 && Db <= MaxN && Db <= std::max<int>(N, 0), "Db out of range");
  std::int32_t value = 0, weight = 0;
  for (int k = 1; k <= Db; ++k) {
    const int item = Sorszamok.elem[k];
    Check(item >= 1 && item <= N, "an item number outside 1..N");
    Check(k == 1 || item < Sorszamok.elem[k - 1], "item numbers not strictly descending");
    value += Targyak.elem[item].Ertek;
    weight += Targyak.elem[item].Suly;
  }
  Check(value == Ertek, "Ertek is not the sum of the listed values");

  bool weightsNotNegative = true;
  for (int k = 1; k <= N; ++k) weightsNotNegative = weightsNotNegative && Targyak.elem[k].Suly >= 0;
  if (!weightsNotNegative || H < 0) return;
  Check(weight <= H, "the listed items do not fit");
  const std::int32_t best = BestValue(Targyak, std::max<int>(N, 0), H);
  Check(Ertek == best, "Ertek is not the best value");
}

// Whether the solver has no reason to stop: a capacity the table holds,
// weights of 0 or more and no sum beyond 32767.
bool SolvableWithoutStop() {
  if (H < 0 || H > MaxH) return false;
  std::int32_t positiveValues = 0;
  for (int k = 1; k <= N; ++k) {
    if (Targyak.elem[k].Suly < 0) return false;
    positiveValues += std::max<std::int32_t>(Targyak.elem[k].Ertek, 0);
  }
  return positiveValues <= 32767;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static DataFile dataFile;
  static const bool started = (rt::StartStandardChannels(), true);
  (void)started;

  dataFile.Fill(data, size);
  ClearGlobals();
  rt::InOutRes = 0;
  platform::MemoryConsole console;
  rt::StartConsole(console);
  console.Type(dataFile.name + "\r");

  const int descriptor = NextDescriptor();
  const int readStop = StopNumberOf(Beolvasas);
  if (readStop >= 0) {
    Check(readStop == 106 || readStop == 201, "reading stopped with another number");
    if (dataFile.Holds(descriptor)) close(descriptor);  // as the end of the process would
    return 0;
  }
  Check(!dataFile.Holds(descriptor), "the data file is still open after reading");
  Check(N <= MaxN, "more than MaxN items read");

  const bool mustReturn = SolvableWithoutStop();
  const int solveStop = StopNumberOf([] { Porlanka(H, N, Targyak, Db, Sorszamok, Ertek); });
  if (solveStop >= 0) {
    Check(solveStop == 201, "the solver stopped with another number");
    Check(!mustReturn, "the solver stopped on an instance it can solve");
    return 0;
  }
  CheckResult();
  return 0;
}
