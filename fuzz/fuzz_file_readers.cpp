// Puts arbitrary bytes into each data file of a scratch program folder and runs the readers,
// walks and index reads over them: no crash, every walk ends, a walk that takes a torn tail for
// no record ends whole only before one (zeros followed by anything are damage), told once, whole
// index entries only, up to the index's torn tail.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace {

std::filesystem::path Folder() {
  static std::filesystem::path dir = [] {
    auto p = std::filesystem::temp_directory_path() / ("vm_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    vm::SetProgramFolder(p);
    return p;
  }();
  return dir;
}

void Put(std::string_view name, std::string_view bytes) {
  std::ofstream out(Folder() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class Rec>
void Walk(std::string_view name, bool (*reader)(vm::FileStream&, Rec&)) {
  auto s = vm::OpenDataFile(name, vm::OpenMode::ReadWrite);
  if (!s) std::abort();
  size_t n = 0;
  // Every record consumes bytes, so a walk ends well before this bound.
  vm::WalkRecords<Rec>(*s, 0, reader, [&](int64_t, const Rec&) {
    if (++n > static_cast<size_t>(s->size())) std::abort();
    return true;
  });
}

// A walk that takes a torn tail for no record (AtTornTail::End), against the records decoded in
// memory: it visits the whole records from the start and ends whole exactly when nothing or a
// torn tail (IsTornTail) follows them, never when zeros are followed by anything (damage in the
// middle); a reader that speaks tells what follows them once.
template <class Rec>
void WalkToTornTail(std::string_view name, std::string_view in, bool (*reader)(vm::FileStream&, Rec&),
                    vm::ScriptedDialogs& boxes) {
  Rec r;
  size_t end = 0, records = 0;
  while (end < in.size()) {
    const size_t n = vm::DecodeWhole(in.substr(end), r);
    if (n == 0) break;
    end += n;
    ++records;
  }
  const std::string_view rest = in.substr(end);
  const bool zerosThenMore =
      rest.size() >= 4 && vm::LoadI32(rest.data()) == 0 && rest.find_first_not_of('\0') != std::string_view::npos;
  boxes.clear();
  auto s = vm::OpenDataFile(name, vm::OpenMode::ReadOnly);
  if (!s) std::abort();
  size_t visited = 0;
  const bool whole = vm::WalkRecords<Rec>(
      *s, 0, reader, [&](int64_t, const Rec&) { return ++visited, true; }, vm::AtTornTail::End);
  const bool speaks = !std::is_same_v<Rec, vm::KyakuRec>;  // the customer reader is silent
  if (visited != records || whole != (rest.empty() || vm::IsTornTail(rest, static_cast<const Rec*>(nullptr))) ||
      (whole && zerosThenMore) || boxes.boxes.size() != (speaks && !rest.empty() ? 1u : 0u))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vm::ScriptedDialogs* boxes = new vm::ScriptedDialogs;  // no box ever pops up
  boxes->clear();
  Folder();
  std::string_view in(reinterpret_cast<const char*>(data), size);

  Put(vm::kSeikyuu1Db, in);
  Walk<vm::DataRec>(vm::kSeikyuu1Db, &vm::SEQ1_READ_Rec);
  WalkToTornTail<vm::DataRec>(vm::kSeikyuu1Db, in, &vm::SEQ1_READ_Rec, *boxes);
  {
    auto s = vm::OpenDataFile(vm::kSeikyuu1Db, vm::OpenMode::ReadWrite);
    vm::DataRec r;
    vm::UKE_KENSAKU(*s, 1001, r);
    vm::FlagLiveDataRecs(*s, 1001, s->size());
  }
  Put(vm::kSeikyuu2Db, in);
  Walk<vm::SeqRec>(vm::kSeikyuu2Db, &vm::SEQ2_READ_Rec);
  WalkToTornTail<vm::SeqRec>(vm::kSeikyuu2Db, in, &vm::SEQ2_READ_Rec, *boxes);
  {
    auto s = vm::OpenDataFile(vm::kSeikyuu2Db, vm::OpenMode::ReadOnly);
    std::vector<vm::SeqRec> lines;
    vm::ReadSlipLines(*s, size > 4 ? data[0] : 0, 1001, lines);
  }
  Put(vm::kKokyakuDb, in);
  Walk<vm::KyakuRec>(vm::kKokyakuDb, &vm::KOKYAKU_ReadRec);
  WalkToTornTail<vm::KyakuRec>(vm::kKokyakuDb, in, &vm::KOKYAKU_ReadRec, *boxes);
  Put(vm::kNyuukinDb, in);
  Walk<vm::NewkinRec>(vm::kNyuukinDb, &vm::NEWKIN_READ_Rec);
  WalkToTornTail<vm::NewkinRec>(vm::kNyuukinDb, in, &vm::NEWKIN_READ_Rec, *boxes);
  Put(vm::kSetDb, in);
  {
    auto s = vm::OpenDataFile(vm::kSetDb, vm::OpenMode::ReadOnly);
    vm::SetRec r;
    vm::Set_READ_Rec(s.get(), r);
  }
  Put(vm::kMainIdx, in);
  {
    auto s = vm::OpenDataFile(vm::kMainIdx, vm::OpenMode::ReadWrite);
    std::vector<vm::SlipIndexEntry> e;
    // Whole entries up to the torn tail (a fragment, entries numbered 0 at the end), read alike
    // from the stream and from memory.
    const size_t end = vm::IndexEntriesEnd(in, vm::kSlipIndexEntrySize);
    if (!vm::ReadSlipIndex(*s, e) || e.size() != end / vm::kSlipIndexEntrySize ||
        vm::IndexEntriesEnd(*s, vm::kSlipIndexEntrySize) != static_cast<int64_t>(end))
      std::abort();
    vm::FlagLiveIndexEntries(*s, vm::kSlipIndexEntrySize, 1001, s->size());
  }
  Put(vm::kKokyakuIdx, in);
  {
    auto s = vm::OpenDataFile(vm::kKokyakuIdx, vm::OpenMode::ReadOnly);
    std::vector<vm::CustomerIndexEntry> e;
    const size_t end = vm::IndexEntriesEnd(in, vm::kCustomerIndexEntrySize);
    if (!vm::ReadCustomerIndex(*s, e) || e.size() != end / vm::kCustomerIndexEntrySize ||
        vm::IndexEntriesEnd(*s, vm::kCustomerIndexEntrySize) != static_cast<int64_t>(end))
      std::abort();
  }
  return 0;
}
