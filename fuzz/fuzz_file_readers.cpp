// Puts arbitrary bytes into each data file of a scratch program folder and runs the readers,
// walks and index reads over them: no crash, every walk ends, whole index entries only, up to
// the index's torn tail.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vm::ScriptedDialogs* boxes = new vm::ScriptedDialogs;  // no box ever pops up
  boxes->clear();
  Folder();
  std::string_view in(reinterpret_cast<const char*>(data), size);

  Put(vm::kSeikyuu1Db, in);
  Walk<vm::DataRec>(vm::kSeikyuu1Db, &vm::SEQ1_READ_Rec);
  {
    auto s = vm::OpenDataFile(vm::kSeikyuu1Db, vm::OpenMode::ReadWrite);
    vm::DataRec r;
    vm::UKE_KENSAKU(*s, 1001, r);
    vm::FlagLiveDataRecs(*s, 1001, s->size());
  }
  Put(vm::kSeikyuu2Db, in);
  Walk<vm::SeqRec>(vm::kSeikyuu2Db, &vm::SEQ2_READ_Rec);
  {
    auto s = vm::OpenDataFile(vm::kSeikyuu2Db, vm::OpenMode::ReadOnly);
    std::vector<vm::SeqRec> lines;
    vm::ReadSlipLines(*s, size > 4 ? data[0] : 0, 1001, lines);
  }
  Put(vm::kKokyakuDb, in);
  Walk<vm::KyakuRec>(vm::kKokyakuDb, &vm::KOKYAKU_ReadRec);
  Put(vm::kNyuukinDb, in);
  Walk<vm::NewkinRec>(vm::kNyuukinDb, &vm::NEWKIN_READ_Rec);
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
