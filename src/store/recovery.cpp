#include "store/recovery.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"
#include "store/sessioncopies.h"
#include "store/storechange.h"
#include "store/taxmath.h"

namespace vm {

std::vector<size_t> SupersededVersions(const std::vector<int32_t>& keys) {
  std::vector<size_t> out;
  if (keys.size() < 2) return out;
  // Numbers are issued one after another, so a bitmap over their range finds a repeat in one
  // pass; keys spread wider are sorted instead.
  const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
  const uint64_t range = static_cast<uint64_t>(int64_t{*hi} - int64_t{*lo}) + 1;
  bool repeated = false;
  if (range <= 8 * static_cast<uint64_t>(keys.size()) + 64) {
    std::vector<bool> seen(static_cast<size_t>(range));
    for (int32_t k : keys) {
      const auto i = static_cast<size_t>(int64_t{k} - int64_t{*lo});
      if (seen[i]) {
        repeated = true;
        break;
      }
      seen[i] = true;
    }
  } else {
    std::vector<int32_t> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  }
  if (!repeated) return out;
  std::unordered_map<int32_t, size_t> last;
  for (size_t i = 0; i < keys.size(); ++i) last[keys[i]] = i;
  for (size_t i = 0; i < keys.size(); ++i)
    if (last[keys[i]] != i) out.push_back(i);
  return out;
}

std::vector<int64_t> SupersededPayments(FileStream& s, std::vector<int32_t>* numbers, int64_t* tornAt) {
  std::vector<int64_t> out;
  if (tornAt) *tornAt = -1;
  const int64_t size = s.size();
  if (size <= 0) return out;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!s.seek(0) || !s.readExact(bytes.data(), bytes.size())) return out;
  std::vector<int32_t> keys;
  std::vector<int64_t> offsets;
  for (size_t at = 0; at < bytes.size();) {
    const RecordExtent e = MeasureRecord(std::string_view(bytes).substr(at), static_cast<const NewkinRec*>(nullptr));
    if (e.kind == RecordExtent::Short && tornAt) *tornAt = static_cast<int64_t>(at);
    if (e.kind != RecordExtent::Whole) break;
    if (bytes[at + kDeletedOffset] == 0) {
      keys.push_back(LoadI32(bytes.data() + at));
      offsets.push_back(static_cast<int64_t>(at));
    }
    at += e.size;
  }
  for (size_t p : SupersededVersions(keys)) {
    out.push_back(offsets[p]);
    if (numbers) numbers->push_back(keys[p]);
  }
  return out;
}

namespace {

// A Deleted byte the repair sets: the record or entry at `at`, whose key reads back as key.
struct Flag {
  int64_t at;
  int32_t key;
};

// One file the repair reads and the flags it is to set there.
struct RepairFile {
  explicit RepairFile(std::string_view n) : name(n) {}
  std::string_view name;
  std::unique_ptr<FileStream> own;  // opened for the repair, closed with it
  FileStream* s = nullptr;          // own, or the store's held stream
  std::vector<Flag> flags;
  int64_t cutAt = -1;  // where a fragment an append cut off begins, cut before the flags are set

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

// The live entries of a key that has more than one: all but the newest whose version reads back
// whole (whole(i) for entry i), or all but the oldest when none does. Ascending.
template <class Entry, class Whole>
std::vector<size_t> SupersededEntries(const std::vector<Entry>& entries, Whole&& whole) {
  std::vector<int32_t> keys;
  for (const Entry& e : entries)
    if (!e.Deleted) keys.push_back(KeyOf(e));
  std::map<int32_t, std::vector<size_t>> twice;  // the live entries of each such key
  for (size_t p : SupersededVersions(keys)) twice[keys[p]];
  std::vector<size_t> out;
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
      if (i != keep) out.push_back(i);
  }
  std::sort(out.begin(), out.end());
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

// Where a record cut short at the end of the file begins: the records from `from` (the furthest
// one an entry reaches, or the start when no entry reaches any) are whole up to one the file ends
// inside, and that one is reached by no entry. -1 when they are all whole, or one is damaged (no
// trace of an append).
template <class Rec>
int64_t TornTail(const RepairFile& f, bool anyEntry, const Furthest& last) {
  if (!f.s || (anyEntry && last.at < 0)) return -1;
  const int64_t from = anyEntry ? last.at : 0, size = f.size();
  if (from >= size) return -1;
  std::string bytes(static_cast<size_t>(size - from), '\0');
  if (!f.s->seek(from) || !f.s->readExact(bytes.data(), bytes.size())) return -1;
  for (size_t at = 0; at < bytes.size();) {
    const RecordExtent e = MeasureRecord(std::string_view(bytes).substr(at), static_cast<const Rec*>(nullptr));
    if (e.kind == RecordExtent::Short) return anyEntry && at == 0 ? -1 : from + static_cast<int64_t>(at);
    if (e.kind != RecordExtent::Whole) return -1;
    at += e.size;
  }
  return -1;
}

// An entry cut short at the end of an index (its readers pass over it, its writers cut it).
int64_t TornEntry(const RepairFile& f, size_t entrySize) {
  const int64_t size = f.size();
  const int64_t whole = size / static_cast<int64_t>(entrySize) * static_cast<int64_t>(entrySize);
  return size > 0 && whole != size ? whole : -1;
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
// change leaves one record there (kokyaku.db, seikyuu1.db); anything else is no trace of one (an
// index older than its records, a damaged file) and is left alone. The record is found also
// when a repair cut off in turn has flagged it already (live is then false).
struct AtEnd {
  Flag record;
  bool live = false;
};
template <class Rec>
std::optional<AtEnd> OrphanAtEnd(FileStream& s, bool anyEntry, const Furthest& last) {
  int64_t from = 0;
  if (anyEntry) {
    Rec r;
    if (last.at < 0 || !ReadAt(s, last.at, r) || !last.keys.count(RecordKey(r))) return {};
    from = s.position();
  }
  AtEnd found;
  int records = 0;
  const bool walked = from < s.size() && Walk<Rec>(s, from, [&](int64_t at, const Rec& r) {
    found = {{at, RecordKey(r)}, !r.Deleted};
    return ++records < 2;
  });
  if (!walked || records != 1) return {};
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
    idx_.cutAt = TornEntry(idx_, kSlipIndexEntrySize);
    s1_.cutAt = TornTail<DataRec>(s1_, !entries_.empty(), lastHeader());
    s2_.cutAt = TornTail<SeqRec>(s2_, !lineStarts_.empty(), lastLines());
  }

  // After the fragments are cut.
  void plan(bool everyFlaggedEntry) {
    if (!read_) return;
    flagged_.assign(entries_.size(), false);

    for (size_t i : SupersededEntries(entries_, [&](size_t i) { return whole(entries_[i]); })) {
      flagged_[i] = true;
      idx_.flags.push_back({static_cast<int64_t>(i * kSlipIndexEntrySize), entries_[i].BANGOU});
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
    // records, so a cut between leaves records live that no entry reaches. The last change is
    // the one a cut can have left so: the number of the last entry (an overwrite) is always
    // looked at, every flagged entry (a deletion) after a session that ended abnormally.
    const int32_t last = entries_.empty() ? 0 : entries_.back().BANGOU;
    for (size_t i = 0; i < entries_.size(); ++i)
      if ((entries_[i].Deleted && (everyFlaggedEntry || entries_[i].BANGOU == last)) || flagged_[i])
        flagRecordsOf(entries_[i]);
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
  void flagRecordsOf(const SlipIndexEntry& e) {
    const int32_t n = e.BANGOU;
    DataRec h;
    if (s1_.s && !Holds(liveHeaders_, e.HeaderOffset) && ReadAt(*s1_.s, e.HeaderOffset, h) && h.BANGOU == n &&
        !h.Deleted)
      s1_.flags.push_back({e.HeaderOffset, n});
    if (!s2_.s || e.LineOffset < 0 || e.LineOffset >= s2_.size() || Holds(liveLines_, e.LineOffset)) return;
    const int64_t end = linesEnd(e.LineOffset);
    Walk<SeqRec>(*s2_.s, e.LineOffset, [&](int64_t at, const SeqRec& l) {
      if (at >= end || l.BANGOU != n) return false;
      if (!l.Deleted) s2_.flags.push_back({at, n});
      return true;
    });
  }

  // A save cut off before its index entry: its header at the end of seikyuu1.db, its lines
  // after the lines of the last version stored with lines, all carrying its number.
  void planEnds() {
    int32_t number = 0;
    std::optional<int64_t> header;  // of the save cut off
    if (s1_.s) {
      if (const auto orphan = OrphanAtEnd<DataRec>(*s1_.s, !entries_.empty(), lastHeader())) {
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
    // Lines of one number only, that of the header left at the end when there is one.
    std::vector<Flag> lines;
    bool first = true, one = true;
    const bool walked = Walk<SeqRec>(*s2_.s, from, [&](int64_t at, const SeqRec& l) {
      if (first && !header) number = l.BANGOU;
      first = false;
      one = one && l.BANGOU == number;
      if (!l.Deleted) lines.push_back({at, l.BANGOU});
      return one;
    });
    if (walked && one) s2_.flags.insert(s2_.flags.end(), lines.begin(), lines.end());
  }

  // The run of lines of `number` from `at` to the end of seikyuu2.db: those of the live version
  // whose lines start there, then those of the save cut off (its header at `header`). They split
  // where the first part adds up to the live version's header and the rest to the cut-off one's;
  // where the rest adds up in no split (the save was cut off inside its lines), where only the
  // first part does. The save's part is flagged when there is one such split; a run that does
  // not split in one way only is left to the live version.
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
    for (size_t i = found.front(); i < lines.size(); ++i)
      if (!lines[i].Deleted) s2_.flags.push_back({offsets[i], number});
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
  idx.cutAt = TornEntry(idx, kCustomerIndexEntrySize);
  db.cutAt = TornTail<KyakuRec>(db, !entries.empty(), LastCustomer(entries, db));
}

// kokyaku.db is small: the records of every flagged entry are looked at, as the registration
// and the deletion flag them after the entry.
void PlanCustomers(RepairFile& idx, RepairFile& db, const std::vector<CustomerIndexEntry>& entries) {
  auto wholeAt = [&](const CustomerIndexEntry& e) {
    KyakuRec r;
    return db.s && ReadAt(*db.s, e.RecordOffset, r) && r.K_CODE == e.K_CODE && !r.Deleted;
  };
  std::vector<bool> flagged(entries.size(), false);
  for (size_t i : SupersededEntries(entries, [&](size_t i) { return wholeAt(entries[i]); })) {
    flagged[i] = true;
    idx.flags.push_back({static_cast<int64_t>(i * kCustomerIndexEntrySize), entries[i].K_CODE});
  }
  if (!db.s) return;
  std::vector<int32_t> live;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].Deleted && !flagged[i]) live.push_back(entries[i].RecordOffset);
  Sort(live);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CustomerIndexEntry& e = entries[i];
    KyakuRec r;
    if ((e.Deleted || flagged[i]) && !Holds(live, e.RecordOffset) && ReadAt(*db.s, e.RecordOffset, r) &&
        r.K_CODE == e.K_CODE && !r.Deleted)
      db.flags.push_back({e.RecordOffset, e.K_CODE});
  }
  const auto orphan = OrphanAtEnd<KyakuRec>(*db.s, !entries.empty(), LastCustomer(entries, db));
  if (orphan && orphan->live) db.flags.push_back(orphan->record);
}

// ---------------------------------------------------------------- payments

// nyuukin.db has no index: the last live version of a number stays. A fragment at the end is a
// payment whose append was cut off.
void PlanPayments(RepairFile& db) {
  if (!db.s) return;
  std::vector<int32_t> numbers;
  const std::vector<int64_t> at = SupersededPayments(*db.s, &numbers, &db.cutAt);
  for (size_t i = 0; i < at.size(); ++i) db.flags.push_back({at[i], numbers[i]});
}

// The session before left its underscore copies: it ended with the database abnormal or was cut
// off (a session that ends normally removes them).
bool UnderscoreCopiesLeft() {
  for (const char* name : kDataFiles) {
    std::error_code ec;
    if (std::filesystem::exists(ProgramFile(std::string("_") + name), ec)) return true;
  }
  return false;
}

}  // namespace

RecoveryResult RecoverInterruptedChanges(DataStore& store) {
  const bool cutOff = UnderscoreCopiesLeft();
  RepairFile idx(kMainIdx), s1(kSeikyuu1Db), s2(kSeikyuu2Db), kidx(kKokyakuIdx), kdb(kKokyakuDb), ndb(kNyuukinDb);
  idx.open(store.slipIndexOpen() ? store.slipIndex() : nullptr);
  kidx.open(store.customerIndexOpen() ? store.customerIndex() : nullptr);
  s1.open();
  s2.open();
  kdb.open();
  ndb.open();
  SlipRepair slips(idx, s1, s2);
  slips.planCuts();
  std::vector<CustomerIndexEntry> customers;
  const bool customersRead = kidx.s && ReadCustomerIndex(*kidx.s, customers);
  if (customersRead) PlanCustomerCuts(kidx, kdb, customers);
  PlanPayments(ndb);

  // The data files first, the index entries last: a repair cut off in turn still finds the
  // numbers live twice at the next start and ends what it began.
  RepairFile* const order[] = {&s1, &s2, &kdb, &ndb, &idx, &kidx};
  // The state before the repair, for a restore: after a cut-off session its copies, which stay
  // in place until the repair is through (so a repair cut off in turn is looked for as
  // thoroughly again); else this session's copies. Copies that cannot be made (a full disk) do
  // not stop it: a fragment is no data, the flags need no room and are taken back on a failure,
  // and a repair put off would leave the figures wrong; the session's first save tries the
  // copies again and reports them.
  bool copied = cutOff;
  auto copy = [&] {
    std::string copyError;
    if (!copied) MakeUnderscoreCopies(&copyError);
    copied = true;
  };
  auto failed = [](const RepairFile& f, bool undone) {
    RecoveryResult r{RecoveryResult::Failed, std::string(f.name) + sj(" の中断された更新を修復できませんでした。Error(996)")};
    if (!undone) r.message += sj("\r\n\r\nバックアップファイルを復元してください。");
    return r;
  };
  // The fragments first, so that the walks that find the flags read to the end.
  bool needed = false;
  for (RepairFile* f : order) {
    if (f->cutAt < 0) continue;
    copy();
    needed = true;
    if (!f->s->truncate(f->cutAt) || !f->s->sync()) return failed(*f, true);
  }
  slips.plan(cutOff);
  if (customersRead) PlanCustomers(kidx, kdb, customers);

  if (!std::all_of(std::begin(order), std::end(order), [](const RepairFile* f) { return f->flags.empty(); })) {
    needed = true;
    copy();
    StoreChange change;
    for (RepairFile* f : order) {
      if (f->flags.empty()) continue;
      bool ok = true;
      for (const Flag& g : f->flags) ok = ok && change.flag(*f->s, g.at, g.key) != FlagResult::IoError;
      if (!ok || !change.sync(*f->s)) return failed(*f, change.undo());
    }
    change.commit();
  }
  if (needed) {
    if (idx.s && !idx.own) idx.s->seekEnd();
    if (kidx.s && !kidx.own) kidx.s->seekEnd();
  }
  // Only now: the copies of the session that was cut off are kept for a restore under their
  // dated names, and this session's own copies will not replace them.
  KeepEarlierUnderscoreCopies();
  return {needed ? RecoveryResult::Repaired : RecoveryResult::Nothing, {}};
}

bool ListedPayments(FileStream& s, const std::function<bool(const NewkinRec&)>& wanted, std::vector<NewkinRec>& out) {
  // Room for every record the file can hold (each at least as long as an empty one), so the
  // list never moves; only the room used is ever written.
  static const size_t shortest = Encode(NewkinRec{}).size();
  out.reserve(out.size() + static_cast<size_t>(std::max<int64_t>(s.size(), 0)) / shortest);
  // One walk: the numbers of the live records, whose repeats tell the versions superseded, and
  // the wanted ones with the place of their number among them.
  const size_t before = out.size();
  std::vector<int32_t> numbers;
  std::vector<size_t> numberOf;  // of each wanted record
  const bool walked = WalkRecords<NewkinRec>(s, 0, &NEWKIN_READ_Rec, [&](int64_t, const NewkinRec& p) {
    if (p.Deleted) return true;
    numbers.push_back(RecordKey(p));
    if (wanted(p)) {
      out.push_back(p);
      numberOf.push_back(numbers.size() - 1);
    }
    return true;
  });
  const std::vector<size_t> superseded = SupersededVersions(numbers);  // ascending
  size_t kept = before, next = 0;
  for (size_t i = 0; i < numberOf.size(); ++i) {
    while (next < superseded.size() && superseded[next] < numberOf[i]) ++next;
    if (next < superseded.size() && superseded[next] == numberOf[i]) continue;
    if (kept != before + i) out[kept] = std::move(out[before + i]);
    ++kept;
  }
  out.resize(kept);
  return walked;
}

}  // namespace vm
