// The floor of a run, for the benchmark: the least work that gives a run's
// answer. It maps USERS.DAT in the windows tnbul uses, reads only the fields
// that the run configurations' conditions and the nine tables need, ranks
// the users (the top 50 of each table), reads the names of the ranked users
// back and writes one bulletin of the nine tables durably: a temporary
// file, fsync, rename, fsync of the directory. Its output is not tnbul's;
// only its cost matters.
//
// Usage: tnbul-floor typical|conference USERS.DAT [BULLETIN [nosync]]
//   typical     level 20 or more, without flag L
//   conference  the same, conference A met (without flag Z, level 10 or
//               more), and female or level 100 or more
//   BULLETIN    without it, the ranking alone: the floor of the pass
//   nosync      the bulletin written the same way without the two syncs,
//               to show what durability costs
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bbsdata/layout.h"

namespace {

namespace offset = bbsdata::user_offset;
constexpr std::uint64_t kRecord = bbsdata::kUserRecordSize;
constexpr std::uint64_t kWindowBytes = 4u << 20;
constexpr int kPlaces = 50;

struct Entry {
  std::uint32_t user;
  std::int32_t value;
};

// Places 0-49, never rising in value; a tie keeps the earlier user first.
struct Table {
  Entry places[kPlaces] = {};
  void Insert(std::int32_t value, std::uint32_t user) {
    if (places[kPlaces - 1].value >= value) return;
    int place = kPlaces - 1;
    while (place > 0 && places[place - 1].value < value) {
      places[place] = places[place - 1];
      --place;
    }
    places[place] = Entry{user, value};
  }
  // dividend / divisor x 100, truncated, divided only when it may beat
  // place 50.
  void InsertRatio(std::int64_t dividend, std::int64_t divisor, std::uint32_t user) {
    if (divisor <= 0) {
      Insert(0, user);
      return;
    }
    if (dividend * 100 <= std::int64_t{places[kPlaces - 1].value} * divisor) return;
    Insert(static_cast<std::int32_t>(dividend * 100 / divisor), user);
  }
};

std::uint16_t U16(const std::uint8_t* r, std::size_t at) {
  return static_cast<std::uint16_t>(r[at] | r[at + 1] << 8);
}
std::int32_t S32(const std::uint8_t* r, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, r + at, 4);
  return static_cast<std::int32_t>(v);
}
bool Letter(const std::uint8_t* r, char c) {
  return (r[offset::kLetterFlags + c / 8 - 8] >> (c % 8)) & 1;
}

int Fail(const char* what) {
  std::perror(what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4 && !(argc == 5 && std::strcmp(argv[4], "nosync") == 0)) {
    std::fprintf(stderr, "usage: tnbul-floor typical|conference USERS.DAT [BULLETIN [nosync]]\n");
    return 2;
  }
  const bool conference = std::strcmp(argv[1], "conference") == 0;
  const bool durable = argc == 4;
  const int fd = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(argv[2]);
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail("fstat");
  const std::uint64_t count = static_cast<std::uint64_t>(st.st_size) / kRecord;

  Table tables[9];
  for (std::uint64_t base = 0; base < count * kRecord; base += kWindowBytes) {
    const std::uint64_t first = (base + kRecord - 1) / kRecord;
    const std::uint64_t after = std::min(count, (base + kWindowBytes + kRecord - 1) / kRecord);
    const std::size_t length = static_cast<std::size_t>(after * kRecord - base);
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(base));
    if (map == MAP_FAILED) return Fail("mmap");
    const auto* bytes = static_cast<const std::uint8_t*>(map) + (first * kRecord - base);
    for (std::uint64_t index = first; index < after; ++index) {
      const std::uint8_t* r = bytes + (index - first) * kRecord;
      const std::uint8_t level = r[offset::kLevelS];
      if ((r[offset::kStatusByte] & bbsdata::kStatusExcluded) != 0) continue;
      if (level < 20 || Letter(r, 'L')) continue;
      if (conference && (Letter(r, 'Z') || (r[offset::kSex] != 'F' && level < 100))) continue;
      const auto user = static_cast<std::uint32_t>(index + 1);
      const std::int32_t p = U16(r, offset::kStatP), c = U16(r, offset::kStatC);
      const std::int32_t d = U16(r, offset::kStatD), u = U16(r, offset::kStatU);
      const std::int32_t k = S32(r, offset::kStatK), j = S32(r, offset::kStatJ);
      tables[0].Insert(p, user);
      tables[1].Insert(c, user);
      tables[2].InsertRatio(p, c, user);
      tables[3].Insert(d, user);
      tables[4].Insert(u, user);
      tables[5].Insert(k, user);
      tables[6].Insert(j, user);
      tables[7].InsertRatio(d, u, user);
      tables[8].InsertRatio(k, j, user);
    }
    munmap(map, length);
  }

  // The pass alone ends here; its answer is used, so that none of it is
  // left out.
  if (argc == 3) return tables[0].places[0].user == 0 && tables[5].places[0].user == 0 ? 3 : 0;

  // The bulletin: a line per place, the ranked user's name read back.
  std::string out;
  out.reserve(64 << 10);
  char line[160];
  for (int t = 0; t < 9; ++t) {
    for (int place = 0; place < kPlaces; ++place) {
      const Entry& e = tables[t].places[place];
      char name[37] = {};
      if (e.user != 0 &&
          pread(fd, name, sizeof name, static_cast<off_t>((e.user - 1) * kRecord)) < 0) {
        return Fail("pread");
      }
      const int length = std::min<int>(name[0], 36);
      const int n = std::snprintf(line, sizeof line, "%02d. %-36.*s %10d %10d %10d\r\n", place + 1,
                                  length, name + 1, static_cast<int>(e.user), e.value, t);
      out.append(line, static_cast<std::size_t>(n));
    }
  }
  close(fd);

  const std::string target = argv[3];
  const std::string temporary = target + ".tmp";
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int out_fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out_fd < 0) return Fail(temporary.c_str());
  if (write(out_fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    return Fail("write");
  }
  if ((durable && fsync(out_fd) != 0) || close(out_fd) != 0) return Fail("fsync");
  if (rename(temporary.c_str(), target.c_str()) != 0) return Fail("rename");
  if (!durable) return 0;
  const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0 || fsync(dir_fd) != 0) return Fail("fsync of the directory");
  close(dir_fd);
  return 0;
}
