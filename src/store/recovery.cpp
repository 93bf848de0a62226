#include "store/recovery.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/dialogs.h"
#include "platform/datetime.h"
#include "platform/fileopen.h"
#include "platform/filestream.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"
#include "store/sessioncopies.h"
#include "store/storechange.h"
#include "store/taxmath.h"

namespace vm {

namespace {

// What the repair does to a change it finds cut off, for the message that tells the user.
enum class Outcome { Completed, TakenBack };

// A Deleted byte the repair sets: the record or entry at `at`, whose key reads back as key.
struct Flag {
  int64_t at;
  int32_t key;
  Outcome outcome;
};

// What a record or index file holds: slips, customers or payments.
enum class Contents { Slips, Customers, Payments };

// One file the repair reads and the flags it is to set there.
struct RepairFile {
  RepairFile(std::string_view n, Contents c) : name(n), contents(c) {}
  std::string_view name;
  Contents contents;
  std::unique_ptr<FileStream> own;  // opened for the repair, closed with it
  FileStream* s = nullptr;          // own, or the store's held stream
  std::vector<Flag> flags;
  int64_t cutAt = -1;  // where a fragment an append cut off begins, cut before the flags are set
  std::optional<int32_t> cutKey;  // the number the fragment carries, when it holds one
  // What the cut-off session wrote here: the bytes of its copy (the rest was appended since) and
  // the records or entries (their starts, ascending) whose Deleted byte it set within them.
  int64_t copied = 0;
  std::vector<int64_t> flaggedSince;
  int64_t copyEnd = 0;  // the copy's length: bytes past it were written by the session

  // Opens the file quietly, for writing when it can be (a file that can only be read is still
  // looked at: a flag it needs then fails the repair).
  void open(FileStream* held = nullptr) {
    if (held) {
      s = held;
      return;
    }
    if (!DataFileExists(name)) return;
    own = FileStream::open(ProgramFile(name), OpenMode::ReadWrite);
    if (!own) own = FileStream::open(ProgramFile(name), OpenMode::ReadOnly);
    s = own.get();
  }
  int64_t size() const { return s ? s->size() : -1; }
  // Appended by the cut-off session.
  bool appended(int64_t at) const { return at >= copied; }
  // Appended or flagged by the cut-off session.
  bool changedSince(int64_t at) const {
    return appended(at) || std::binary_search(flaggedSince.begin(), flaggedSince.end(), at);
  }
  // A fragment at `at` is cut only when the cut-off session appended it.
  void cutFragment(int64_t at) {
    if (at < 0 || !appended(at)) return;
    cutAt = at;
    char key[4];
    // Zeros carry no number: no save writes 0.
    if (size() - at >= 4 && s->seek(at) && s->readExact(key, 4) && LoadI32(key) != 0) cutKey = LoadI32(key);
  }
};

bool Holds(const std::vector<int32_t>& sorted, int32_t v) { return std::binary_search(sorted.begin(), sorted.end(), v); }

// Offsets taken from an index come in the order they were appended, ascending but where an
// index was damaged: sorted only then.
template <class T>
void Sort(std::vector<T>& v) {
  if (!std::is_sorted(v.begin(), v.end())) std::sort(v.begin(), v.end());
}

int32_t KeyOf(const SlipIndexEntry& e) { return e.BANGOU; }
int32_t KeyOf(const CustomerIndexEntry& e) { return e.K_CODE; }

// The live entries of a key that has more than one, of the keys `changed` names: all but the
// newest whose version reads back whole (whole(i) for entry i), or all but the oldest when none
// does; each with what flagging it does to the change (completes it when the entry kept is
// newer). Ascending.
template <class Entry, class Changed, class Whole>
std::vector<std::pair<size_t, Outcome>> SupersededEntries(const std::vector<Entry>& entries, Changed&& changed,
                                                          Whole&& whole) {
  std::vector<int32_t> keys;
  for (const Entry& e : entries)
    if (!e.Deleted) keys.push_back(KeyOf(e));
  std::map<int32_t, std::vector<size_t>> twice;  // the live entries of each such key
  // An entry numbered 0 is no version of anything: no save writes 0.
  for (size_t p : SupersededVersions(keys))
    if (keys[p] != 0 && changed(keys[p])) twice[keys[p]];
  std::vector<std::pair<size_t, Outcome>> out;
  if (twice.empty()) return out;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].Deleted)
      if (auto it = twice.find(KeyOf(entries[i])); it != twice.end()) it->second.push_back(i);
  for (const auto& [key, live] : twice) {
    size_t keep = live.front();
    for (auto it = live.rbegin(); it != live.rend(); ++it)
      if (whole(*it)) {
        keep = *it;
        break;
      }
    for (size_t i : live)
      if (i != keep) out.emplace_back(i, i < keep ? Outcome::Completed : Outcome::TakenBack);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The keys of the live entries the cut-off session appended to an index.
template <class Entry>
std::set<int32_t> AppendedKeys(const std::vector<Entry>& entries, const RepairFile& idx, size_t entrySize) {
  std::set<int32_t> out;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].Deleted && KeyOf(entries[i]) != 0 && idx.appended(static_cast<int64_t>(i * entrySize)))
      out.insert(KeyOf(entries[i]));
  return out;
}

template <class Rec>
bool ReadAt(FileStream& s, int64_t at, Rec& rec) {
  return at >= 0 && at < s.size() && s.seek(at) && TryReadRecord(s, rec);
}

// Walks records quietly: a record that does not read stops the walk (false).
template <class Rec, class Visit>
bool Walk(FileStream& s, int64_t from, Visit&& visit) {
  return WalkRecords<Rec>(s, from, &TryReadRecord, std::forward<Visit>(visit));
}

// ---------------------------------------------------------------- the cut-off session's changes

// The byte offsets where `file` differs from `copy` within the copy's length, each a byte the
// copy holds as 0 and the file as 1, into *at (ascending). False when the file is shorter than
// the copy, a read fails, or another byte differs.
bool OnlyBytesSetSince(FileStream& file, FileStream& copy, std::vector<int64_t>& at, int64_t n = -1) {
  if (n < 0) n = copy.size();
  if (file.size() < n || copy.size() < n) return false;
  constexpr size_t kChunk = size_t{1} << 20;
  std::vector<char> a(static_cast<size_t>(std::min<int64_t>(n, kChunk))), b(a.size());
  for (int64_t off = 0; off < n;) {
    const size_t len = static_cast<size_t>(std::min<int64_t>(n - off, kChunk));
    if (!copy.seek(off) || !copy.readExact(a.data(), len) || !file.seek(off) || !file.readExact(b.data(), len))
      return false;
    if (std::memcmp(a.data(), b.data(), len) != 0)
      for (size_t i = 0; i < len; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] != 0 || b[i] != 1) return false;
        at.push_back(off + static_cast<int64_t>(i));
      }
    off += static_cast<int64_t>(len);
  }
  return true;
}

// Where the records or entries of a copy end before its torn tail, the bytes a save writes over
// or cuts as no record (a zero tail of a record file, RecordsEnd; a torn tail of an index,
// IndexEntriesEnd); the copy's length when there is none, -1 when it cannot be read.
int64_t CopyRecordsEnd(std::string_view name, FileStream& copy) {
  if (name == kMainIdx) return IndexEntriesEnd(copy, kSlipIndexEntrySize);
  if (name == kKokyakuIdx) return IndexEntriesEnd(copy, kCustomerIndexEntrySize);
  if (name == kSeikyuu1Db) return RecordsEnd(copy, static_cast<const DataRec*>(nullptr));
  if (name == kSeikyuu2Db) return RecordsEnd(copy, static_cast<const SeqRec*>(nullptr));
  if (name == kKokyakuDb) return RecordsEnd(copy, static_cast<const KyakuRec*>(nullptr));
  return RecordsEnd(copy, static_cast<const NewkinRec*>(nullptr));
}

// How much of its copy the cut-off session kept in the file, the bytes it set there into *at:
// the copy's length when the file holds all of it but for Deleted bytes set; where the copy's
// records end (CopyRecordsEnd) when the session's first append wrote over or cut the torn tail
// after them, which is no record; -1 when the file holds neither.
int64_t CopyKept(std::string_view name, FileStream& file, FileStream& copy, std::vector<int64_t>& at) {
  if (OnlyBytesSetSince(file, copy, at)) return copy.size();
  at.clear();
  const int64_t end = CopyRecordsEnd(name, copy);
  if (end < 0 || end >= copy.size()) return -1;
  if (OnlyBytesSetSince(file, copy, at, end)) return end;
  at.clear();
  return -1;
}

// Turns the offsets of bytes set since the copy into the starts of the entries whose Deleted
// byte they are; false when one is not a Deleted byte of an entry whole in the file's `length`
// bytes. (The entry may run past the copy's end: a copy that ends in an entry cut short, which
// the session's save overwrote with its entry.)
bool EntriesFlagged(std::vector<int64_t>& bytes, int64_t length, size_t entrySize) {
  const auto size = static_cast<int64_t>(entrySize);
  for (int64_t& p : bytes) {
    const int64_t start = p - kDeletedOffset;
    if (start < 0 || start % size != 0 || start + size > length) return false;
    p = start;
  }
  return true;
}

// The same for a record file: each byte must be the Deleted byte of a record the copy holds
// whole where it begins. Not only those a walk from the start reads: the saves and the repair
// reach records through their index entries, past older damage such a walk stops at or reads
// awry.
template <class Rec>
bool RecordsFlagged(std::vector<int64_t>& bytes, FileStream& copy) {
  for (int64_t& p : bytes) {
    Rec r;
    if (!ReadAt(copy, p - kDeletedOffset, r)) return false;
    p -= kDeletedOffset;
  }
  return true;
}

// Reads what the cut-off session changed in each file against its copy (f.copied and
// f.flaggedSince). False when that cannot be known: a file gone or shorter than its copy, or
// any change but records appended and Deleted bytes set.
bool ReadSessionChanges(RepairFile* const* files, size_t count) {
  std::error_code ec;
  for (size_t i = 0; i < count; ++i) {
    RepairFile& f = *files[i];
    const std::string copyName = "_" + std::string(f.name);
    const bool copyThere = std::filesystem::exists(std::filesystem::symlink_status(ProgramFile(copyName), ec));
    if (!f.s) {
      // An empty copy (or none, in a set an earlier version took) stands for a file that was not
      // there when the copies were taken.
      if (RefusedDataFile(f.name) != FileRefusal::None) return false;
      if (copyThere && std::filesystem::file_size(ProgramFile(copyName), ec) != 0) return false;
      continue;
    }
    if (!copyThere) continue;  // made since the copies: all of it appended
    const auto copy = FileStream::open(ProgramFile(copyName), OpenMode::ReadOnly);
    if (!copy) return false;
    std::vector<int64_t> bytes;
    f.copyEnd = copy->size();
    f.copied = CopyKept(f.name, *f.s, *copy, bytes);
    if (f.copied < 0) return false;
    bool flags = false;
    switch (f.contents) {
      case Contents::Slips:
        flags = f.name == kMainIdx      ? EntriesFlagged(bytes, f.size(), kSlipIndexEntrySize)
                : f.name == kSeikyuu1Db ? RecordsFlagged<DataRec>(bytes, *copy)
                                        : RecordsFlagged<SeqRec>(bytes, *copy);
        break;
      case Contents::Customers:
        flags = f.name == kKokyakuIdx ? EntriesFlagged(bytes, f.size(), kCustomerIndexEntrySize)
                                      : RecordsFlagged<KyakuRec>(bytes, *copy);
        break;
      case Contents::Payments:
        flags = RecordsFlagged<NewkinRec>(bytes, *copy);
        break;
    }
    if (!flags) return false;
    f.flaggedSince = std::move(bytes);
  }
  return true;
}

// ---------------------------------------------------------------- traces

// The furthest offset inside a file of `size` bytes that an entry points at, with the keys of the
// entries pointing there; offset -1 when none does.
struct Furthest {
  int64_t at = -1;
  std::set<int32_t> keys;
};
template <class Entry, class Offset, class Key>
Furthest FurthestOf(const std::vector<Entry>& entries, int64_t size, Offset offset, Key key) {
  Furthest f;
  for (const Entry& e : entries)
    if (const int64_t at = offset(e); at >= 0 && at < size) f.at = std::max(f.at, at);
  for (const Entry& e : entries)
    if (f.at >= 0 && offset(e) == f.at) f.keys.insert(key(e));
  return f;
}

// Where a torn tail (IsTornTail) begins: the records from `from` (the furthest one an entry
// reaches, or the start when no entry reaches any) are whole up to it, and no entry reaches it.
// -1 when they are all whole, or what follows them is damage (no trace of an append).
template <class Rec>
int64_t TornTailOf(const RepairFile& f, bool anyEntry, const Furthest& last) {
  if (!f.s || (anyEntry && last.at < 0)) return -1;
  const int64_t from = anyEntry ? last.at : 0, size = f.size();
  if (from >= size) return -1;
  std::string bytes(static_cast<size_t>(size - from), '\0');
  if (!f.s->seek(from) || !f.s->readExact(bytes.data(), bytes.size())) return -1;
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view rest = std::string_view(bytes).substr(at);
    const RecordExtent e = MeasureRecord(rest, static_cast<const Rec*>(nullptr));
    if (e.kind != RecordExtent::Whole)
      return (anyEntry && at == 0) || !IsTornTail(rest, static_cast<const Rec*>(nullptr)) ? -1
                                                                                          : from + static_cast<int64_t>(at);
    at += e.size;
  }
  return -1;
}

// Where the whole records from `from` give way to bytes that are no record and no torn tail
// (IsTornTail): damage; -1 when they reach the end of the file or a torn tail there, whose start
// goes into *torn (else -1).
template <class Rec>
int64_t DamageAfter(const RepairFile& f, int64_t from, int64_t* torn = nullptr) {
  if (torn) *torn = -1;
  const int64_t size = f.size();
  if (!f.s || from < 0 || from >= size) return -1;
  std::string bytes(static_cast<size_t>(size - from), '\0');
  if (!f.s->seek(from) || !f.s->readExact(bytes.data(), bytes.size())) return from;
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view rest = std::string_view(bytes).substr(at);
    const RecordExtent e = MeasureRecord(rest, static_cast<const Rec*>(nullptr));
    if (e.kind != RecordExtent::Whole) {
      if (!IsTornTail(rest, static_cast<const Rec*>(nullptr))) return from + static_cast<int64_t>(at);
      if (torn) *torn = from + static_cast<int64_t>(at);
      return -1;
    }
    at += e.size;
  }
  return -1;
}

// The cut-off session appended to a record file after damage that was there before it (its copy
// holds it too): the walks from `from` (the furthest record an entry reaches, or the start) that
// find a cut-off change's traces stop there and never reach what it appended, so whether it left
// a change cut off cannot be told. A torn tail at the end of what it appended is noted for the
// message that tells so.
template <class Rec>
bool AppendedAfterDamage(RepairFile& f, int64_t from) {
  if (!f.s || f.size() <= f.copied) return false;
  const int64_t damage = DamageAfter<Rec>(f, std::max<int64_t>(from, 0));
  if (damage < 0 || damage >= f.copied) return false;
  int64_t torn = -1;
  DamageAfter<Rec>(f, f.copied, &torn);
  f.cutFragment(torn);
  return true;
}

// Where the torn tail of an index begins as the repair cuts it: IndexEntriesEnd (an entry cut
// short, entries numbered 0 up to the end), and the entries numbered 0 that the session appended
// right before an entry cut short that carries a number: cut without them, they would end the
// file as a torn tail that the next start cut in turn. -1 when it cannot be read.
int64_t IndexTornTail(FileStream& s, size_t entrySize, int64_t appendedFrom) {
  const auto entry = static_cast<int64_t>(entrySize);
  int64_t end = IndexEntriesEnd(s, entrySize);
  char key[4];
  while (end >= 0 && end - entry >= appendedFrom && s.seek(end - entry) && s.readExact(key, 4) && LoadI32(key) == 0)
    end -= entry;
  return end;
}

// The torn tail of an index (IndexTornTail); its readers pass over it, its writers cut it.
int64_t TornEntry(const RepairFile& f, size_t entrySize) {
  const int64_t size = f.size();
  const int64_t end = f.s ? IndexTornTail(*f.s, entrySize, f.copied) : -1;
  return end >= 0 && end < size ? end : -1;
}

// The lines add up to the header's totals as the save stored them, and carry its customer and
// date.
bool AddUpTo(const DataRec& h, const std::vector<SeqRec>& lines, size_t from, size_t to) {
  Currency amount, taxable, cost;
  for (size_t i = from; i < to; ++i) {
    const SeqRec& l = lines[i];
    if (l.K_CODE != h.K_CODE || l.SlipDate != WholeDays(h.SlipDate)) return false;
    amount += l.Amount;
    if (l.ExemptMark != "1") taxable += l.Amount;
    cost += l.CostAmount;
  }
  const SlipMoney m = ComputeSlipMoney(h.TaxKind, h.RoundingMode, amount, taxable);
  return m == SlipMoney{h.NetAmount, h.TaxableAmount, h.TaxAmount, h.GrossAmount} && cost == h.CostTotal;
}

// Records at the end of a record file that no index entry reaches: after the record that the
// furthest entry points at, or the whole file when the index has no entry at all. A cut-off
// change leaves one record there (kokyaku.db, seikyuu1.db); anything else is no trace of one and
// is left alone. The record is found also when a repair cut off in turn has flagged it already
// (live is then false). Only a record the cut-off session appended counts.
struct AtEnd {
  Flag record;
  bool live = false;
};
template <class Rec>
std::optional<AtEnd> OrphanAtEnd(const RepairFile& f, bool anyEntry, const Furthest& last) {
  FileStream& s = *f.s;
  int64_t from = 0;
  if (anyEntry) {
    Rec r;
    if (last.at < 0 || !ReadAt(s, last.at, r) || !last.keys.count(RecordKey(r))) return {};
    from = s.position();
  }
  AtEnd found;
  int records = 0;
  const bool walked = from < s.size() && Walk<Rec>(s, from, [&](int64_t at, const Rec& r) {
    found = {{at, RecordKey(r), Outcome::TakenBack}, !r.Deleted};
    return ++records < 2;
  });
  if (!walked || records != 1 || !f.appended(found.record.at)) return {};
  return found;
}

// ---------------------------------------------------------------- slips

class SlipRepair {
 public:
  SlipRepair(RepairFile& idx, RepairFile& s1, RepairFile& s2) : idx_(idx), s1_(s1), s2_(s2) {}

  // Reads the index; the fragments an append cut off at the ends of the three files.
  void planCuts() {
    read_ = idx_.s && ReadSlipIndex(*idx_.s, entries_);
    if (!read_) return;
    for (const SlipIndexEntry& e : entries_)
      if (e.LineOffset >= 0) lineStarts_.push_back(e.LineOffset);
    Sort(lineStarts_);
    idx_.cutFragment(TornEntry(idx_, kSlipIndexEntrySize));
    s1_.cutFragment(TornTailOf<DataRec>(s1_, !entries_.empty(), lastHeader()));
    s2_.cutFragment(TornTailOf<SeqRec>(s2_, !lineStarts_.empty(), lastLines()));
  }

  // The session appended to seikyuu1.db or seikyuu2.db after damage the walks stop at.
  bool appendedAfterDamage() {
    if (!read_) return false;
    const bool headers = AppendedAfterDamage<DataRec>(s1_, lastHeader().at);
    return AppendedAfterDamage<SeqRec>(s2_, lastLines().at) || headers;
  }

  // After the fragments are cut.
  void plan() {
    if (!read_) return;
    flagged_.assign(entries_.size(), false);
    std::vector<Outcome> outcome(entries_.size(), Outcome::Completed);

    const std::set<int32_t> appended = AppendedKeys(entries_, idx_, kSlipIndexEntrySize);
    for (auto [i, how] : SupersededEntries(
             entries_, [&](int32_t key) { return appended.count(key) > 0; },
             [&](size_t i) { return whole(entries_[i]); })) {
      flagged_[i] = true;
      outcome[i] = how;
      idx_.flags.push_back({static_cast<int64_t>(i * kSlipIndexEntrySize), entries_[i].BANGOU, how});
    }

    // What stays live: its records are never flagged, whatever other entry points at them.
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].Deleted && !flagged_[i]) {
        liveHeaders_.push_back(entries_[i].HeaderOffset);
        if (entries_[i].LineOffset >= 0) liveLines_.push_back(entries_[i].LineOffset);
      }
    Sort(liveHeaders_);
    Sort(liveLines_);
    // The records of flagged entries: a save or deletion flags the entries first and then their
    // records, so a cut between leaves records live that no entry reaches. Only the entries the
    // cut-off session flagged can be such.
    for (size_t i = 0; i < entries_.size(); ++i)
      if ((entries_[i].Deleted && idx_.changedSince(static_cast<int64_t>(i * kSlipIndexEntrySize))) || flagged_[i])
        flagRecordsOf(entries_[i], outcome[i]);
    planEnds();
  }

 private:
  Furthest lastHeader() const {
    return FurthestOf(
        entries_, s1_.size(), [](const SlipIndexEntry& e) { return int64_t{e.HeaderOffset}; },
        [](const SlipIndexEntry& e) { return e.BANGOU; });
  }
  Furthest lastLines() const {
    return FurthestOf(
        entries_, s2_.size(), [](const SlipIndexEntry& e) { return int64_t{e.LineOffset}; },
        [](const SlipIndexEntry& e) { return e.BANGOU; });
  }

  // Where the lines from `from` end at the latest: the lines stored next begin there (the lines
  // of one number run on from version to version).
  int64_t linesEnd(int64_t from) const {
    const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), from);
    return it == lineStarts_.end() ? INT64_MAX : *it;
  }

  // The header reads back live under the number, and so does the first of its lines, and its
  // lines read to their end.
  bool whole(const SlipIndexEntry& e) {
    DataRec h;
    if (!s1_.s || !ReadAt(*s1_.s, e.HeaderOffset, h) || h.BANGOU != e.BANGOU || h.Deleted) return false;
    if (e.LineOffset == kNoLines) return true;
    if (!s2_.s || e.LineOffset < 0 || e.LineOffset >= s2_.size()) return false;
    const int64_t end = linesEnd(e.LineOffset);
    int lines = 0;
    bool firstLive = false;
    const bool walked = Walk<SeqRec>(*s2_.s, e.LineOffset, [&](int64_t at, const SeqRec& l) {
      if (at >= end || l.BANGOU != e.BANGOU) return false;
      if (lines++ == 0) firstLive = !l.Deleted;
      return true;
    });
    return walked && lines > 0 && firstLive;
  }

  // The live header and lines of a flagged entry, as the save or deletion that flagged it goes
  // on to flag them.
  void flagRecordsOf(const SlipIndexEntry& e, Outcome how) {
    const int32_t n = e.BANGOU;
    DataRec h;
    if (s1_.s && !Holds(liveHeaders_, e.HeaderOffset) && ReadAt(*s1_.s, e.HeaderOffset, h) && h.BANGOU == n &&
        !h.Deleted)
      s1_.flags.push_back({e.HeaderOffset, n, how});
    if (!s2_.s || e.LineOffset < 0 || e.LineOffset >= s2_.size() || Holds(liveLines_, e.LineOffset)) return;
    const int64_t end = linesEnd(e.LineOffset);
    Walk<SeqRec>(*s2_.s, e.LineOffset, [&](int64_t at, const SeqRec& l) {
      if (at >= end || l.BANGOU != n) return false;
      if (!l.Deleted) s2_.flags.push_back({at, n, how});
      return true;
    });
  }

  // A save cut off before its index entry: its header at the end of seikyuu1.db, its lines
  // after the lines of the last version stored with lines, all carrying its number.
  void planEnds() {
    int32_t number = 0;
    std::optional<int64_t> header;  // of the save cut off
    if (s1_.s) {
      if (const auto orphan = OrphanAtEnd<DataRec>(s1_, !entries_.empty(), lastHeader())) {
        header = orphan->record.at;
        number = orphan->record.key;
        if (orphan->live) s1_.flags.push_back(orphan->record);
      }
    }
    if (!s2_.s) return;
    int64_t from = 0;
    const Furthest last = lastLines();
    if (last.at >= 0) {
      // The lines stored last run on while they carry their number.
      std::optional<int32_t> key;
      from = -1;
      const bool walked = Walk<SeqRec>(*s2_.s, last.at, [&](int64_t at, const SeqRec& l) {
        if (!key) key = l.BANGOU;
        if (l.BANGOU == *key) return true;
        from = at;
        return false;
      });
      // Unreadable, or lines of no entry there.
      if (!walked || !key || !last.keys.count(*key)) return;
      // They end the file: the lines of a save of the same number cut off may follow them.
      if (from < 0) {
        if (header && number == *key) splitRun(last.at, *header, number);
        return;
      }
    } else if (!lineStarts_.empty()) {
      return;  // lines stored but not in the file: a damaged file is no trace of a cut-off save
    }
    if (!s2_.appended(from)) return;
    // Lines of one number only, that of the header left at the end when there is one.
    std::vector<Flag> lines;
    bool first = true, one = true;
    const bool walked = Walk<SeqRec>(*s2_.s, from, [&](int64_t at, const SeqRec& l) {
      if (first && !header) number = l.BANGOU;
      first = false;
      one = one && l.BANGOU == number;
      if (!l.Deleted) lines.push_back({at, l.BANGOU, Outcome::TakenBack});
      return one;
    });
    if (walked && one) s2_.flags.insert(s2_.flags.end(), lines.begin(), lines.end());
  }

  // The run of lines of `number` from `at` to the end of seikyuu2.db: those of the live version
  // whose lines start there, then those of the save cut off (its header at `header`). They split
  // where the first part adds up to the live version's header and the rest to the cut-off one's;
  // where the rest adds up in no split (the save was cut off inside its lines), where only the
  // first part does. The save's part is flagged when there is one such split and the cut-off
  // session appended it; a run that does not split in one way only is left to the live version.
  void splitRun(int64_t at, int64_t header, int32_t number) {
    const SlipIndexEntry* live = nullptr;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].Deleted && !flagged_[i] && entries_[i].BANGOU == number && entries_[i].LineOffset == at)
        live = &entries_[i];
    DataRec earlier, cutOff;
    if (!live || !ReadAt(*s1_.s, live->HeaderOffset, earlier) || !ReadAt(*s1_.s, header, cutOff)) return;
    std::vector<SeqRec> lines;
    std::vector<int64_t> offsets;
    if (!Walk<SeqRec>(*s2_.s, at, [&](int64_t o, const SeqRec& l) {
          lines.push_back(l);
          offsets.push_back(o);
          return true;
        }))
      return;
    // The live version has lines; the cut-off save may have none.
    std::vector<size_t> splits, whole;
    for (size_t k = 1; k <= lines.size(); ++k)
      if (AddUpTo(earlier, lines, 0, k)) {
        splits.push_back(k);
        if (AddUpTo(cutOff, lines, k, lines.size())) whole.push_back(k);
      }
    const std::vector<size_t>& found = whole.empty() ? splits : whole;
    if (found.size() != 1) return;
    if (found.front() < lines.size() && !s2_.appended(offsets[found.front()])) return;
    for (size_t i = found.front(); i < lines.size(); ++i)
      if (!lines[i].Deleted) s2_.flags.push_back({offsets[i], number, Outcome::TakenBack});
  }

  RepairFile &idx_, &s1_, &s2_;
  bool read_ = false;
  std::vector<SlipIndexEntry> entries_;
  std::vector<bool> flagged_;        // live entries the repair flags
  std::vector<int64_t> lineStarts_;  // of every entry, ascending
  std::vector<int32_t> liveHeaders_, liveLines_;  // offsets of the entries that stay live, ascending
};

// ---------------------------------------------------------------- customers

Furthest LastCustomer(const std::vector<CustomerIndexEntry>& entries, const RepairFile& db) {
  return FurthestOf(
      entries, db.size(), [](const CustomerIndexEntry& e) { return int64_t{e.RecordOffset}; },
      [](const CustomerIndexEntry& e) { return e.K_CODE; });
}

// The fragments an append cut off at the ends of kokyaku.idx and kokyaku.db.
void PlanCustomerCuts(RepairFile& idx, RepairFile& db, const std::vector<CustomerIndexEntry>& entries) {
  idx.cutFragment(TornEntry(idx, kCustomerIndexEntrySize));
  db.cutFragment(TornTailOf<KyakuRec>(db, !entries.empty(), LastCustomer(entries, db)));
}

// As for slips: the registration and the deletion flag the entry before the record.
void PlanCustomers(RepairFile& idx, RepairFile& db, const std::vector<CustomerIndexEntry>& entries) {
  auto wholeAt = [&](const CustomerIndexEntry& e) {
    KyakuRec r;
    return db.s && ReadAt(*db.s, e.RecordOffset, r) && r.K_CODE == e.K_CODE && !r.Deleted;
  };
  std::vector<bool> flagged(entries.size(), false);
  std::vector<Outcome> outcome(entries.size(), Outcome::Completed);
  const std::set<int32_t> appended = AppendedKeys(entries, idx, kCustomerIndexEntrySize);
  for (auto [i, how] : SupersededEntries(
           entries, [&](int32_t key) { return appended.count(key) > 0; },
           [&](size_t i) { return wholeAt(entries[i]); })) {
    flagged[i] = true;
    outcome[i] = how;
    idx.flags.push_back({static_cast<int64_t>(i * kCustomerIndexEntrySize), entries[i].K_CODE, how});
  }
  if (!db.s) return;
  std::vector<int32_t> live;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].Deleted && !flagged[i]) live.push_back(entries[i].RecordOffset);
  Sort(live);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CustomerIndexEntry& e = entries[i];
    const bool flaggedSince = e.Deleted && idx.changedSince(static_cast<int64_t>(i * kCustomerIndexEntrySize));
    KyakuRec r;
    if ((flaggedSince || flagged[i]) && !Holds(live, e.RecordOffset) && ReadAt(*db.s, e.RecordOffset, r) &&
        r.K_CODE == e.K_CODE && !r.Deleted)
      db.flags.push_back({e.RecordOffset, e.K_CODE, outcome[i]});
  }
  const auto orphan = OrphanAtEnd<KyakuRec>(db, !entries.empty(), LastCustomer(entries, db));
  if (orphan && orphan->live) db.flags.push_back(orphan->record);
}

// ---------------------------------------------------------------- payments

// A correction of a number the session's copy held live more than once, whose new version ends
// nyuukin.db while the session flagged as many records of the number as it appended: read as
// changes that all went through (a correction flags one record for each it appends) and as a
// deletion followed by a correction cut off before its flag, the bytes are the same.
struct DoubtfulCorrection {
  int32_t number = 0;
  int64_t end = 0;    // where its new version ends
  int64_t found = 0;  // the length of nyuukin.db as the start found it
  // The records of the number live now, in file order: the last is the one the cut-off session
  // wrote, the newer version under either reading, which the user tells from the others by
  // their date and amount and, where those read alike, by the other fields the list shows.
  // `read` is false for a record that could not be decoded.
  struct Live {
    bool read = false;
    NewkinRec payment;
  };
  std::vector<Live> live;
};

// Bytes written past the new version, beyond what the copy held, prove that its correction went
// through: the next append begins only after the flag is synced (the correction's own append
// cuts what lay after the whole records). Else which reading holds cannot be told.
bool Undecided(const DoubtfulCorrection& d, const RepairFile& db) { return d.found <= std::max(d.end, db.copyEnd); }

// nyuukin.db has no index: a correction cut off between its two syncs leaves its new version and
// the payment it replaces both live. Where the session's copy held at most one live record of the
// number, the last live version stays, where the cut-off session appended it, and the earlier
// ones are flagged: the correction is completed. Where the copy held more (an earlier version
// numbered payments from set.db alone), each of them is a payment of its own and which one a
// correction replaced cannot be told: a correction is known cut off only where the session
// appended more records of the number than it flagged, and it is taken back (its new version,
// the last live one, flagged); otherwise nothing is flagged, and where a cut-off correction may
// still lie in the bytes (DoubtfulCorrection) it is returned, for the start to tell. A fragment at
// the end is a payment whose append was cut off.
std::optional<DoubtfulCorrection> PlanPayments(RepairFile& db) {
  if (!db.s) return {};
  const int64_t size = db.s->size();
  if (size <= 0) return {};
  // One read of the file; the records are measured, not decoded, up to one that does not lie
  // whole in the file.
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!db.s->seek(0) || !db.s->readExact(bytes.data(), bytes.size())) return {};
  struct Mark {
    int64_t at;
    int32_t key;
    bool deleted;
  };
  std::vector<Mark> records;
  std::vector<int32_t> liveKeys;
  std::vector<size_t> liveAt;        // into records
  std::set<int32_t> appendedNumbers;  // with a live version the cut-off session appended
  int64_t tornAt = -1, wholeEnd = 0;
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view rest = std::string_view(bytes).substr(at);
    const RecordExtent e = MeasureRecord(rest, static_cast<const NewkinRec*>(nullptr));
    if (e.kind != RecordExtent::Whole) {
      if (IsTornTail(rest, static_cast<const NewkinRec*>(nullptr))) tornAt = static_cast<int64_t>(at);
      break;
    }
    const Mark m{static_cast<int64_t>(at), LoadI32(bytes.data() + at), bytes[at + kDeletedOffset] != 0};
    records.push_back(m);
    if (!m.deleted) {
      liveKeys.push_back(m.key);
      liveAt.push_back(records.size() - 1);
      if (db.appended(m.at)) appendedNumbers.insert(m.key);
    }
    at += e.size;
    wholeEnd = static_cast<int64_t>(at);
  }
  db.cutFragment(tornAt);
  // The live versions a later live one of the number supersedes, of the numbers the session
  // appended to.
  std::vector<const Mark*> superseded;
  for (const size_t p : SupersededVersions(liveKeys))
    if (appendedNumbers.count(liveKeys[p])) superseded.push_back(&records[liveAt[p]]);
  if (superseded.empty()) return {};
  struct Tally {
    int liveInCopy = 0, appended = 0, flagged = 0;  // flagged: by the session
    int64_t lastLiveAppended = -1;
  };
  std::map<int32_t, Tally> tally;
  for (const Mark* m : superseded) tally[m->key];
  for (const Mark& m : records) {
    const auto it = tally.find(m.key);
    if (it == tally.end()) continue;
    Tally& t = it->second;
    const bool bySession = m.deleted && db.changedSince(m.at);
    if (db.appended(m.at)) {
      ++t.appended;
      if (m.deleted) ++t.flagged; else t.lastLiveAppended = m.at;
    } else {
      if (!m.deleted || bySession) ++t.liveInCopy;
      if (bySession) ++t.flagged;
    }
  }
  for (const Mark* m : superseded)
    if (tally[m->key].liveInCopy <= 1) db.flags.push_back({m->at, m->key, Outcome::Completed});
  // A correction cut off is the session's last write: its new version is the last whole record.
  std::optional<DoubtfulCorrection> doubtful;
  const Mark& last = records.back();
  for (const auto& [n, t] : tally) {
    if (t.liveInCopy <= 1) continue;
    if (t.flagged < t.appended) {
      if (t.lastLiveAppended >= 0) db.flags.push_back({t.lastLiveAppended, n, Outcome::TakenBack});
    } else if (last.key == n && !last.deleted && db.appended(last.at)) {
      doubtful = DoubtfulCorrection{n, wholeEnd, size, {}};
      for (const Mark& m : records) {
        if (m.key != n || m.deleted) continue;
        SpanReader r(std::string_view(bytes).substr(static_cast<size_t>(m.at)));
        DoubtfulCorrection::Live& v = doubtful->live.emplace_back();
        v.read = Decode(r, v.payment);
      }
    }
  }
  std::sort(db.flags.begin(), db.flags.end(), [](const Flag& a, const Flag& b) { return a.at < b.at; });
  return doubtful;
}

// "伝票 1005、1007" for the numbers of one kind.
void AddNumbers(std::string& out, const char* utf8Kind, const std::set<int32_t>& numbers) {
  if (numbers.empty()) return;
  if (!out.empty()) out += sj("　");
  out += sj(utf8Kind);
  // The separator is converted like every text of the box.
  static const std::string comma = sj("、");
  std::string_view sep = " ";
  for (int32_t n : numbers) {
    out += sep;
    out += std::to_string(n);
    sep = comma;
  }
}

// The numbers of the changes the planned flags and cuts complete or take back.
struct ChangedNumbers {
  std::set<int32_t> numbers[2][3];  // [completed, taken back][slips, customers, payments]
  bool fragmentOnly = false;        // a fragment too short to carry its number
  ChangedNumbers(RepairFile* const* files, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const RepairFile& f = *files[i];
      const auto kind = static_cast<size_t>(f.contents);
      for (const Flag& g : f.flags) numbers[g.outcome == Outcome::Completed ? 0 : 1][kind].insert(g.key);
      if (f.cutAt >= 0) {
        if (f.cutKey)
          numbers[1][kind].insert(*f.cutKey);
        else
          fragmentOnly = true;
      }
    }
  }
  // "伝票 1005、1007　入金 3" of the outcomes given; empty when there are none.
  std::string line(bool completed, bool takenBack) const {
    std::set<int32_t> of[3];
    for (size_t k = 0; k < 3; ++k) {
      if (completed) of[k].insert(numbers[0][k].begin(), numbers[0][k].end());
      if (takenBack) of[k].insert(numbers[1][k].begin(), numbers[1][k].end());
    }
    std::string out;
    AddNumbers(out, "伝票", of[0]);
    AddNumbers(out, "顧客", of[1]);
    AddNumbers(out, "入金", of[2]);
    if (takenBack && fragmentOnly) out += (out.empty() ? "" : sj("　")) + sj("書きかけの記録");
    return out;
  }
};

// The fields of a payment that the payment list shows besides its date and amount, as it shows
// them: what tells apart payments of one number that read alike by date and amount.
struct PaymentField {
  const char* utf8Label;
  std::string (*text)(const NewkinRec&);
};
const PaymentField kOtherPaymentFields[] = {
    {"分類", [](const NewkinRec& p) { return p.Classification; }},
    {"手形期日", [](const NewkinRec& p) { return DateCellText(p.DueDate); }},
    {"備考", [](const NewkinRec& p) { return p.Note; }},
    {"顧客",
     [](const NewkinRec& p) {
       return std::to_string(p.K_CODE) + (p.CustomerName.empty() ? std::string() : " " + p.CustomerName);
     }},
};

// What the user is told of a payment number left as found (DoubtfulCorrection): each of its live
// records stays a payment of its own, named by its date and amount, and the one the cut-off
// session wrote is marked as the newer: the one the user may have meant to replace is among the
// others. Payments that read alike by date and amount are each named also by the fields that
// tell them apart (a correction may have changed only its class, due date, note or customer).
std::string DoubtfulText(const DoubtfulCorrection& d) {
  const std::string n = std::to_string(d.number);
  std::string text = sj("入金№[ ") + n + sj(" ]の修正が完了したか中断されたかを判断できないため、修復していません。") +
                     "\r\n" + sj("入金№[ ") + n + sj(" ]の入金が ") + std::to_string(d.live.size()) +
                     sj(" 件あり、それぞれ別の入金として合計されます。");
  std::vector<std::string> named(d.live.size());  // by date and amount, as the list shows them
  for (size_t i = 0; i < d.live.size(); ++i) {
    const DoubtfulCorrection::Live& v = d.live[i];
    if (v.read)
      named[i] = sj("入金日 ") + DateCellText(v.payment.PaymentDate) + sj("　金額 ") +
                 FormatFloat("###,##0.####", v.payment.PaymentAmount) + sj("円");
  }
  for (size_t i = 0; i < d.live.size(); ++i) {
    const DoubtfulCorrection::Live& v = d.live[i];
    text += "\r\n" + sj("　");
    if (!v.read) {
      text += sj("（読めない記録）");
    } else {
      text += named[i];
      for (const PaymentField& f : kOtherPaymentFields) {
        const std::string mine = f.text(v.payment);
        bool tells = false;
        for (size_t j = 0; j < d.live.size() && !tells; ++j)
          tells = j != i && d.live[j].read && named[j] == named[i] && f.text(d.live[j].payment) != mine;
        if (tells) text += sj("　") + sj(f.utf8Label) + " " + (mine.empty() ? sj("（なし）") : mine);
      }
    }
    if (i + 1 == d.live.size()) text += sj("　← 中断された更新が書き込んだ新しい入金");
  }
  return text;
}

// The last paragraph of a box that tells such a number: where the user looks at its payments.
// (Last, so that the first 「」 of the box stays the name of the files it kept.)
std::string DoubtfulCheck(const std::optional<DoubtfulCorrection>& d) {
  if (!d) return {};
  return "\r\n\r\n" + sj("「入金」画面の「集計」で入金№[ ") + std::to_string(d->number) +
         sj(" ]の入金を一覧し、確認してください。");
}

// What the user is told when that number is all the cut-off session left: nothing was written, and
// where the session's copies are kept.
std::string DoubtfulMessage(const DoubtfulCorrection& d, const std::string& copies) {
  return sj("前回の異常終了で中断された更新が、完了していない可能性があります。") + "\r\n" + DoubtfulText(d) +
         "\r\n\r\n" + sj("前回の更新前のファイルは「") + copies + sj("」で始まる名前で保存してあります。") +
         DoubtfulCheck(d);
}

// What the user is told: the numbers whose change was completed or taken back, the payment number
// left as found (when there is one), and where the files as they were found are kept.
std::string RepairMessage(RepairFile* const* files, size_t count, const std::string& stamp,
                          const std::optional<DoubtfulCorrection>& doubtful) {
  const ChangedNumbers changed(files, count);
  std::string text = sj("前回の異常終了で中断された更新を修復しました。");
  if (const std::string done = changed.line(true, false); !done.empty()) text += "\r\n" + sj("完了した更新: ") + done;
  if (const std::string back = changed.line(false, true); !back.empty())
    text += "\r\n" + sj("取り消した更新: ") + back;
  if (doubtful) text += "\r\n\r\n" + DoubtfulText(*doubtful);
  text += "\r\n\r\n" + sj("修復前のファイルは「") + stamp + sj("_」で始まる名前で保存してあります。");
  return text + DoubtfulCheck(doubtful);
}

// What the user is told when a cut-off session's trace is left as found: nothing was repaired,
// the numbers of the changes left cut off as far as the records appended since the copies show
// them, why, and where the copies are kept. With the copies an earlier version left (`partial`:
// a copy missing for a file the folder has), which files the session made cannot be told: the
// numbers are only those whose change may have been cut off. A payment number left as found
// (DoubtfulCorrection) is told after them.
std::string UnrepairedMessage(RepairFile* const* files, size_t count, const std::string& copies, bool partial,
                              const std::optional<DoubtfulCorrection>& doubtful) {
  const std::string numbers = ChangedNumbers(files, count).line(true, true);
  std::string text;
  if (numbers.empty() || partial) {
    text = sj("前回の異常終了で中断された更新が、完了していない可能性があります。");
    if (!numbers.empty()) text += "\r\n" + sj("中断された可能性のある更新: ") + numbers;
  } else {
    text = sj("前回の異常終了で中断された更新が完了していません。") + "\r\n" + sj("中断された更新: ") + numbers;
  }
  text += "\r\n" + (partial ? sj("前回の更新前のファイルの一部がないため、修復していません。")
                             : sj("ファイルに中断された更新のほかにも変更や破損があるため、修復していません。"));
  if (doubtful) text += "\r\n\r\n" + DoubtfulText(*doubtful);
  text += "\r\n\r\n" + sj("前回の更新前のファイルは「") + copies + sj("」で始まる名前で保存してあります。");
  return text + DoubtfulCheck(doubtful);
}

// Where the files differ from their copies in more than the session's changes, what it appended
// is taken to be what lies beyond each copy's length, and nothing as flagged since: enough to
// find the traces a cut-off change leaves there.
void TakeAppendedBeyondCopies(RepairFile* const* files, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    RepairFile& f = *files[i];
    f.flaggedSince.clear();
    std::error_code ec;
    const auto copied = std::filesystem::file_size(ProgramFile("_" + std::string(f.name)), ec);
    f.copied = ec ? 0 : static_cast<int64_t>(copied);
    f.copyEnd = f.copied;
  }
}

// ---------------------------------------------------------------- a repair cut off in turn

// What a repair wrote to one file since it kept the files as found: the records or entries whose
// Deleted byte it set (their starts, ascending) and where it cut a torn tail (and that tail's
// number, when it holds one).
struct RepairWrites {
  std::vector<int64_t> flagged;
  int64_t cutAt = -1;
  std::optional<int32_t> cutKey;
};

// What a repair that kept the file as found under `stamp` has written to `f` since: false when the
// kept file is not the cut-off session's copy with the changes a session makes (records appended,
// Deleted bytes set), or the file now is not the kept one with only what a repair writes: Deleted
// bytes set on records or entries of the kept file (on an entry or payment, one whose number is
// live more than once there) and a torn tail cut from what the session appended.
bool WritesSinceFound(const RepairFile& f, const std::string& stamp, RepairWrites& w, bool& sessionChanged) {
  const auto found = FileStream::open(ProgramFile(stamp + "_" + std::string(f.name)), OpenMode::ReadOnly);
  // No copy stands for an empty one where the file is not there either: nothing was written to it.
  if (!f.s && MissingCopyStandsForEmpty(f.name)) return found && found->size() == 0;
  const auto copy = FileStream::open(ProgramFile("_" + std::string(f.name)), OpenMode::ReadOnly);
  if (!found || !copy) return false;
  const int64_t now = f.s ? f.size() : 0, asFound = found->size();
  if (!f.s && asFound != 0) return false;
  if (now > asFound) return false;  // told by the lengths, before a byte is read
  std::vector<int64_t> session;
  const int64_t kept = CopyKept(f.name, *found, *copy, session);
  if (kept < 0 || now < kept) return false;
  if (!session.empty() || asFound != copy->size() || kept != copy->size()) sessionChanged = true;
  if (!f.s) return true;
  if (!OnlyBytesSetSince(*f.s, *found, w.flagged, now)) return false;
  const size_t entrySize = f.name == kMainIdx ? kSlipIndexEntrySize : f.name == kKokyakuIdx ? kCustomerIndexEntrySize : 0;
  bool flags = false;
  switch (f.contents) {
    case Contents::Slips:
      flags = entrySize                ? EntriesFlagged(w.flagged, now, entrySize)
              : f.name == kSeikyuu1Db ? RecordsFlagged<DataRec>(w.flagged, *found)
                                      : RecordsFlagged<SeqRec>(w.flagged, *found);
      break;
    case Contents::Customers:
      flags = entrySize ? EntriesFlagged(w.flagged, now, entrySize) : RecordsFlagged<KyakuRec>(w.flagged, *found);
      break;
    case Contents::Payments:
      flags = RecordsFlagged<NewkinRec>(w.flagged, *found);
      break;
  }
  if (!flags) return false;
  if (now < asFound) {
    std::string tail(static_cast<size_t>(asFound - now), '\0');
    if (!found->seek(now) || !found->readExact(tail.data(), tail.size())) return false;
    // An index's torn tail is what TornEntry cuts: entries numbered 0 too, not only a fragment.
    const bool torn = entrySize ? now == IndexTornTail(*found, entrySize, kept)
                      : f.name == kSeikyuu1Db ? IsTornTail(tail, static_cast<const DataRec*>(nullptr))
                      : f.name == kSeikyuu2Db ? IsTornTail(tail, static_cast<const SeqRec*>(nullptr))
                      : f.name == kKokyakuDb  ? IsTornTail(tail, static_cast<const KyakuRec*>(nullptr))
                                              : IsTornTail(tail, static_cast<const NewkinRec*>(nullptr));
    if (!torn) return false;
    w.cutAt = now;
    // Zeros carry no number (as cutFragment).
    if (tail.size() >= 4 && LoadI32(tail.data()) != 0) w.cutKey = LoadI32(tail.data());
  }
  if (w.flagged.empty()) return true;
  // A repair flags an entry or payment only where its number is live more than once.
  if (f.contents == Contents::Payments) {
    std::map<int64_t, int32_t> live;  // record start -> number
    std::map<int32_t, int> count;
    WalkToEnd(*found, static_cast<const NewkinRec*>(nullptr), [&](int64_t at, int32_t key, bool deleted) {
      if (deleted) return;
      live[at] = key;
      ++count[key];
    });
    return std::all_of(w.flagged.begin(), w.flagged.end(), [&](int64_t at) {
      const auto it = live.find(at);
      return it != live.end() && count[it->second] > 1;
    });
  }
  if (!entrySize) return true;
  auto liveTwice = [&](const auto& entries) {
    std::map<int32_t, int> live;
    for (const auto& e : entries)
      if (!e.Deleted) ++live[KeyOf(e)];
    return std::all_of(w.flagged.begin(), w.flagged.end(), [&](int64_t at) {
      const auto i = static_cast<size_t>(at) / entrySize;
      return i < entries.size() && !entries[i].Deleted && live[KeyOf(entries[i])] > 1;
    });
  };
  if (f.name == kMainIdx) {
    std::vector<SlipIndexEntry> entries;
    return ReadSlipIndex(*found, entries) && liveTwice(entries);
  }
  std::vector<CustomerIndexEntry> entries;
  return ReadCustomerIndex(*found, entries) && liveTwice(entries);
}

// A start before this one began to repair what the same cut-off session left, kept the files as
// it found them under `stamp`, and was cut off before its copies were given up (perhaps after
// all of its writes, so that nothing is left to repair and its message would be lost): true when
// every file tells so (WritesSinceFound) and the session changed something. Its writes so far
// into *writes, one for each of `files`.
bool RepairBegunFrom(const std::string& stamp, RepairFile* const* files, size_t count, std::vector<RepairWrites>* writes) {
  writes->assign(count, {});
  bool sessionChanged = false;
  for (size_t i = 0; i < count; ++i)
    if (!WritesSinceFound(*files[i], stamp, (*writes)[i], sessionChanged)) return false;
  return sessionChanged;
}

// The flags and cuts of the message from what the repair wrote since it kept the files as found,
// each with what it did to the change: as the repair planned them, an earlier live entry flagged
// completes a change and a later one takes it back; the records of an entry the repair flagged
// follow it, the lines their header; a record no entry reaches was a change taken back, one an
// entry reaches (lines: of a flagged entry of their number) completes the change that flagged
// that entry; an earlier payment flagged completes a correction.
void FlagsFromWrites(RepairFile* const* files, size_t count, const std::vector<RepairWrites>& writes) {
  std::map<int32_t, Outcome> how[3];  // by number, for slips, customers and payments
  auto keyAt = [](FileStream& s, int64_t at) {
    char key[4] = {};
    return s.seek(at) && s.readExact(key, 4) ? LoadI32(key) : 0;
  };
  auto fileOf = [&](std::string_view name) -> std::pair<RepairFile*, const RepairWrites*> {
    for (size_t i = 0; i < count; ++i)
      if (files[i]->name == name) return {files[i], &writes[i]};
    return {nullptr, nullptr};
  };
  std::vector<SlipIndexEntry> slips;
  std::vector<CustomerIndexEntry> customers;
  auto fromIndex = [&](std::string_view name, auto& entries, size_t entrySize, std::map<int32_t, Outcome>& of) {
    auto [f, w] = fileOf(name);
    if (!f || !f->s) return;
    if (name == kMainIdx ? !ReadSlipIndex(*f->s, slips) : !ReadCustomerIndex(*f->s, customers)) return;
    for (int64_t at : w->flagged) {
      const auto i = static_cast<size_t>(at) / entrySize;
      if (i >= entries.size()) continue;
      const int32_t key = KeyOf(entries[i]);
      bool later = false;
      for (size_t j = i + 1; j < entries.size(); ++j) later = later || (!entries[j].Deleted && KeyOf(entries[j]) == key);
      const Outcome o = later ? Outcome::Completed : Outcome::TakenBack;
      of.emplace(key, o);
      f->flags.push_back({at, key, o});
    }
  };
  fromIndex(kMainIdx, slips, kSlipIndexEntrySize, how[0]);
  fromIndex(kKokyakuIdx, customers, kCustomerIndexEntrySize, how[1]);
  auto fromRecords = [&](std::string_view name, std::map<int32_t, Outcome>& of, auto reached) {
    auto [f, w] = fileOf(name);
    if (!f || !f->s) return;
    std::vector<std::pair<int64_t, int32_t>> keys;
    for (int64_t at : w->flagged) keys.emplace_back(at, keyAt(*f->s, at));
    for (auto [at, key] : keys) {
      auto it = of.find(key);
      const Outcome o = it != of.end() ? it->second : reached(at) ? Outcome::Completed : Outcome::TakenBack;
      f->flags.push_back({at, key, o});
      of.emplace(key, o);  // the lines follow their header
    }
  };
  fromRecords(kSeikyuu1Db, how[0], [&](int64_t at) {
    return std::any_of(slips.begin(), slips.end(), [&](const SlipIndexEntry& e) { return e.HeaderOffset == at; });
  });
  fromRecords(kKokyakuDb, how[1], [&](int64_t at) {
    return std::any_of(customers.begin(), customers.end(),
                       [&](const CustomerIndexEntry& e) { return e.RecordOffset == at; });
  });
  fromRecords(kSeikyuu2Db, how[0], [&](int64_t at) {
    const int32_t number = keyAt(*fileOf(kSeikyuu2Db).first->s, at);
    return std::any_of(slips.begin(), slips.end(), [&](const SlipIndexEntry& e) {
      return e.Deleted && e.BANGOU == number && e.LineOffset >= 0 && e.LineOffset <= at;
    });
  });
  // A payment flagged under a later live version of its number completed a correction; the last
  // one flagged took it back.
  std::vector<std::pair<int64_t, int32_t>> livePayments;
  if (auto [f, w] = fileOf(kNyuukinDb); f && f->s)
    WalkToEnd(*f->s, static_cast<const NewkinRec*>(nullptr), [&](int64_t at, int32_t key, bool deleted) {
      if (!deleted) livePayments.emplace_back(at, key);
    });
  fromRecords(kNyuukinDb, how[2], [&](int64_t at) {
    const int32_t number = keyAt(*fileOf(kNyuukinDb).first->s, at);
    return std::any_of(livePayments.begin(), livePayments.end(),
                       [&](const auto& p) { return p.first > at && p.second == number; });
  });
  for (size_t i = 0; i < count; ++i) {
    files[i]->cutAt = writes[i].cutAt;
    files[i]->cutKey = writes[i].cutKey;
  }
}

}  // namespace

RecoveryResult RecoverInterruptedChanges(DataStore& store, const RecoveryTell& tell) {
  // Only a session cut off (or ended with the database abnormal) leaves its copies: after a normal
  // close nothing is looked at, and damage stays as found for the readers to report.
  const CopySet left = LeftCopySet();
  if (left == CopySet::None) return {};
  // A set cut off while it was taken, removed or renamed is no session's copies: a data file
  // without its copy then need not be one the session made. Nothing is opened for it.
  if (left == CopySet::CutOff) {
    KeepEarlierUnderscoreCopies();
    return {};
  }
  RepairFile idx(kMainIdx, Contents::Slips), s1(kSeikyuu1Db, Contents::Slips), s2(kSeikyuu2Db, Contents::Slips),
      kidx(kKokyakuIdx, Contents::Customers), kdb(kKokyakuDb, Contents::Customers), ndb(kNyuukinDb, Contents::Payments);
  idx.open(store.slipIndexOpen() ? store.slipIndex() : nullptr);
  kidx.open(store.customerIndexOpen() ? store.customerIndex() : nullptr);
  s1.open();
  s2.open();
  kdb.open();
  ndb.open();
  // The data files first, the index entries last: a repair cut off in turn still finds the
  // numbers live twice at the next start and ends what it began.
  RepairFile* const order[] = {&s1, &s2, &kdb, &ndb, &idx, &kidx};
  constexpr size_t kFiles = std::size(order);
  auto done = [&](RecoveryResult r) {
    for (FileStream* held : {idx.own ? nullptr : idx.s, kidx.own ? nullptr : kidx.s})
      if (held) held->seekEnd();
    return r;
  };
  SlipRepair slips(idx, s1, s2);
  std::vector<CustomerIndexEntry> customers;
  const bool customersRead = kidx.s && ReadCustomerIndex(*kidx.s, customers);
  std::optional<DoubtfulCorrection> doubtful;
  auto planCuts = [&] {
    slips.planCuts();
    if (customersRead) PlanCustomerCuts(kidx, kdb, customers);
    doubtful = PlanPayments(ndb);
  };
  // The payment number the start writes nothing for and tells, when the bytes do not decide it.
  auto undecided = [&]() -> std::optional<DoubtfulCorrection> {
    if (doubtful && Undecided(*doubtful, ndb)) return doubtful;
    return {};
  };
  bool flagsPlanned = false;
  auto planFlags = [&] {
    if (std::exchange(flagsPlanned, true)) return;
    slips.plan();
    if (customersRead) PlanCustomers(kidx, kdb, customers);
  };
  auto planned = [&] {
    return std::any_of(std::begin(order), std::end(order),
                       [](const RepairFile* f) { return f->cutAt >= 0 || !f->flags.empty(); });
  };
  // The user hears of what the start did while the session's copies are still whole: a start cut
  // off while it gives them up has told it already.
  auto told = [&](RecoveryResult r) {
    if (tell) tell(r);
    KeepEarlierUnderscoreCopies();
    return done(std::move(r));
  };
  // Where nothing is written for a trace, the user is told (once: the copies are kept under their
  // dated names, and the next start finds no session's copies); `text` is given the start of
  // their names.
  auto leftAsFound = [&](const std::function<std::string(const std::string& copies)>& text) {
    RecoveryResult r{RecoveryResult::Unrepaired, {}};
    bool shown = false;
    KeepEarlierUnderscoreCopies([&](const std::string& stamp) {
      r.message = text(stamp + "_");
      if (tell) tell(r);
      shown = true;
    });
    if (!shown) {
      r.message = text("_");
      if (tell) tell(r);
    }
    return done(r);
  };
  // Where what the session changed cannot be told, or its traces cannot all be found, nothing is
  // written, and the user is told of the changes its appends show cut off.
  auto untold = [&](bool partial) {
    planFlags();
    return leftAsFound(
        [&](const std::string& copies) { return UnrepairedMessage(order, kFiles, copies, partial, undecided()); });
  };
  const bool known = ReadSessionChanges(order, kFiles);
  if (!known) TakeAppendedBeyondCopies(order, kFiles);
  planCuts();
  // Older damage in a file the session appended to hides what it appended from the walks.
  // Every file is looked at, whatever the others show.
  const bool slipsHidden = slips.appendedAfterDamage();
  const bool customersHidden =
      customersRead && AppendedAfterDamage<KyakuRec>(kdb, LastCustomer(customers, kdb).at);
  const bool paymentsHidden = AppendedAfterDamage<NewkinRec>(ndb, 0);
  const bool hidden = slipsHidden || customersHidden || paymentsHidden;
  // Copies an earlier version left without the copy of a file the folder has: which files the
  // session made cannot be told, so nothing is written, and any trace a change cut off may have
  // left is told.
  if (left == CopySet::Partial) {
    if (known && !hidden) {
      planFlags();
      if (!planned() && !undecided()) {
        KeepEarlierUnderscoreCopies();
        return done({});
      }
    }
    return untold(true);
  }
  if (!known || hidden) return untold(false);

  // A start before this one that began this repair and was cut off kept the files as it found
  // them: what it wrote since is told with what is left to write, and that set named.
  std::vector<RepairWrites> begun;
  std::string stamp;
  for (const std::string& kept : WholeKeptSets()) {
    if (RepairBegunFrom(kept, order, kFiles, &begun) &&
        std::any_of(begun.begin(), begun.end(), [](const RepairWrites& w) { return w.cutAt >= 0 || !w.flagged.empty(); })) {
      stamp = kept;
      TakeKeptSetAsFound(kept);
      // Its cut of a torn tail is no part of what the session left: the payments are judged by
      // the file as that start found it.
      std::error_code ec;
      const auto found = std::filesystem::file_size(ProgramFile(kept + "_" + std::string(kNyuukinDb)), ec);
      if (doubtful && !ec) doubtful->found = static_cast<int64_t>(found);
      break;
    }
  }
  const std::string begunFrom = stamp;

  // The files as found are kept before the first byte is written; without them nothing is
  // written, and the session's copies stay for the next start.
  auto keep = [&]() -> std::optional<RecoveryResult> {
    if (!stamp.empty()) return {};
    std::string error;
    stamp = KeepFilesAsFound(&error);
    if (!stamp.empty()) return {};
    return RecoveryResult{RecoveryResult::Failed,
                          error + "\r\n" + sj("修復前のファイルを保存できないため、中断された更新を修復していません。Error(996)"),
                          error.find(SystemErrorText(ENOSPC)) != std::string::npos};
  };
  auto failed = [](const RepairFile& f, bool undone) {
    RecoveryResult r{RecoveryResult::Failed,
                     std::string(f.name) + sj(" の中断された更新を修復できませんでした。") + FullDiskNote(*f.s) + sj("Error(996)"),
                     f.s->diskFull()};
    if (!undone) r.message += sj("\r\n\r\nバックアップファイルを復元してください。");
    return r;
  };
  // The fragments first, so that the walks that find the flags read to the end.
  for (RepairFile* f : order) {
    if (f->cutAt < 0) continue;
    if (auto refused = keep()) return done(*refused);
    if (!f->s->truncate(f->cutAt) || !f->s->sync()) return done(failed(*f, true));
  }
  planFlags();

  if (!std::all_of(std::begin(order), std::end(order), [](const RepairFile* f) { return f->flags.empty(); })) {
    if (auto refused = keep()) return done(*refused);
    StoreChange change;
    for (RepairFile* f : order) {
      if (f->flags.empty()) continue;
      bool ok = true;
      for (const Flag& g : f->flags) ok = ok && change.flag(*f->s, g.at, g.key) != FlagResult::IoError;
      if (!ok || !change.sync(*f->s)) return done(failed(*f, change.undo()));
    }
    change.commit();
  }
  if (stamp.empty()) {
    // Nothing written, but a payment number whose correction may have been cut off: told, so
    // that its payments are not counted twice without a word.
    if (const auto d = undecided())
      return leftAsFound([&](const std::string& copies) { return DoubtfulMessage(*d, copies); });
    // Only now: the copies of the session that was cut off are kept for a restore under their
    // dated names, and this session's own copies will not replace them.
    KeepEarlierUnderscoreCopies();
    return done({});
  }
  // What the start cut off wrote is told with what this one wrote: all that the kept set's files
  // and the files now differ by.
  if (!begunFrom.empty()) {
    for (RepairFile* f : order) {
      f->flags.clear();
      f->cutAt = -1;
      f->cutKey.reset();
    }
    if (RepairBegunFrom(begunFrom, order, kFiles, &begun)) FlagsFromWrites(order, kFiles, begun);
  }
  return told({RecoveryResult::Repaired, RepairMessage(order, kFiles, stamp, undecided())});
}

}  // namespace vm
