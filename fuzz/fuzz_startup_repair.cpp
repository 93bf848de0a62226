// The start-up repair over any bytes as the seven data files of a fresh program folder, with or
// without the copies a cut-off session left (fuzz_folder.h, StartupFiles). The program is
// started as the main window starts (the repair, then the kept sets bounded) and closed
// normally, or cut off right after its repair, before it gave up the copies; then started again.
// The repair never crashes; without copies of a cut-off session it writes nothing, every file
// staying as it was; and it leaves nothing for the second start to do: that start writes
// nothing. After a start cut off before it gave up the copies, the second start tells what the
// first told (a repair told again names the same kept set). A copy missing for a data file the
// folder does not have either (as an earlier version left its sets) stands for an empty one: the
// folder with an empty copy in its place is repaired and told the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz_folder.h"
#include "store/datastore.h"
#include "store/recovery.h"
#include "store/sessioncopies.h"

using namespace vm;

namespace {

// The data files there: name -> bytes. The copies and kept sets beside them are the repair's
// own; what it must leave alone is these.
using FolderFiles = std::map<std::string, std::string>;
FolderFiles DataFiles() {
  FolderFiles out;
  for (const char* name : kDataFiles)
    if (fuzz::Folder::get().exists(name)) out[name] = fuzz::Folder::get().bytes(name);
  return out;
}

// A start of the program as far as the stores go (TVELMORAN::FormCreate), then its normal close
// (the main window's destruction: unless the repair failed, the database then marked abnormal,
// the copies this session made are removed) or its end by a crash (they stay). `repaired` holds
// the data files right after the repair.
RecoveryResult StartAndEnd(bool cutOff, FolderFiles* repaired = nullptr) {
  ResetUnderscoreCopies();
  DataStore store;
  if (cutOff) vm::testing::SetGivingUpCut(0);
  const RecoveryResult r = RecoverInterruptedChanges(store);
  vm::testing::SetGivingUpCut(-1);
  if (repaired) *repaired = DataFiles();
  RemoveOldSessionSets();
  store.closeAll();
  if (!cutOff && r.kind != RecoveryResult::Failed && UnderscoreCopiesMade()) RemoveUnderscoreCopies();
  ResetUnderscoreCopies();
  return r;
}

// The dated set a repair's message names ("「yyyyMMddhhnnss_」"); empty when it names none.
std::string SetNamed(const std::string& message) {
  const size_t at = message.find("\x81\x75");  // 「 in CP932
  return at == std::string::npos ? std::string() : message.substr(at + 2, 14);
}

// The folder the input describes, nothing else in it.
void Lay(const fuzz::StartupFiles& in) {
  fuzz::Folder& f = fuzz::Folder::get();
  f.clear();
  for (size_t i = 0; i < fuzz::StartupFiles::kCount; ++i) {
    if (in.files[i]) f.put(kDataFiles[i], *in.files[i]);
    if (in.copies[i]) f.put(std::string("_") + kDataFiles[i], *in.copies[i]);
  }
}

// A message with the time of the set it names left out: the same folder laid again may be
// kept a second later.
std::string WithoutStamp(std::string message) {
  if (const std::string stamp = SetNamed(message); !stamp.empty()) message.erase(message.find(stamp), stamp.size());
  return message;
}

// Tells what `after` changed of `before`; false when it changed something.
bool Unchanged(const char* when, const FolderFiles& before, const FolderFiles& after) {
  if (before == after) return true;
  std::fprintf(stderr, "%s:\n", when);
  for (const auto& [name, bytes] : after) {
    const auto it = before.find(name);
    if (it == before.end()) {
      std::fprintf(stderr, "  %s made (%zu bytes)\n", name.c_str(), bytes.size());
    } else if (it->second != bytes) {
      size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      std::fprintf(stderr, "  %s changed at byte %zu (%zu bytes, were %zu)\n", name.c_str(), at, bytes.size(),
                   it->second.size());
    }
  }
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) std::fprintf(stderr, "  %s removed\n", name.c_str());
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::StartupFiles in = fuzz::DecodeStartupFiles(std::string_view(reinterpret_cast<const char*>(data), size));
  Lay(in);
  const FolderFiles found = DataFiles();
  FolderFiles repaired;
  const RecoveryResult first = StartAndEnd(in.cutOffAfterStart, &repaired);
  const bool firstSound =
      in.anyCopy() || Unchanged("without copies of a cut-off session, the repair wrote", found, repaired);
  // Both starts are looked at before a finding aborts, so that it tells each of them.
  FolderFiles again;
  const RecoveryResult second = StartAndEnd(false, &again);
  const bool secondSound = Unchanged("the start after the repair wrote", repaired, again);
  bool toldAgain = true;
  if (in.cutOffAfterStart && first.kind != RecoveryResult::Failed &&
      (second.kind != first.kind ||
       (first.kind == RecoveryResult::Repaired && SetNamed(second.message) != SetNamed(first.message)))) {
    std::fprintf(stderr, "the start after one cut off before it gave up the copies told %d, the first %d\n",
                 static_cast<int>(second.kind), static_cast<int>(first.kind));
    toldAgain = false;
  }
  // An empty copy for each copy missing of a data file the folder does not have: set.db aside,
  // whose copy is taken last (a set without it is no session's).
  fuzz::StartupFiles standIns = in;
  bool missing = false;
  for (size_t i = 0; i + 1 < fuzz::StartupFiles::kCount; ++i)
    if (in.anyCopy() && !in.files[i] && !in.copies[i]) {
      standIns.copies[i] = std::string();
      missing = true;
    }
  bool sameAsStandIns = true;
  if (missing) {
    Lay(standIns);
    FolderFiles standInsRepaired;
    const RecoveryResult r = StartAndEnd(in.cutOffAfterStart, &standInsRepaired);
    if (r.kind != first.kind || WithoutStamp(r.message) != WithoutStamp(first.message)) {
      std::fprintf(stderr, "with empty copies for the files not there, the start told %d, without them %d\n",
                   static_cast<int>(r.kind), static_cast<int>(first.kind));
      sameAsStandIns = false;
    }
    sameAsStandIns = Unchanged("with empty copies for the files not there, the repair wrote otherwise", repaired,
                               standInsRepaired) &&
                     sameAsStandIns;
  }
  if (!firstSound || !secondSound || !toldAgain || !sameAsStandIns) std::abort();
  return 0;
}
