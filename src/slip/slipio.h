// Saving, overwriting, deleting and loading slips over the data store, as plain functions: the
// main window hands in what its controls hold and applies what comes back, so every rule here
// can be checked on a temporary program folder without a window.
//
// A save asks its questions and makes its refusals first, writing nothing; then converts the
// header and every line in memory; then appends the header and the lines, reads them back and
// syncs them; then appends the index entry, reads it back, flags the earlier entries and syncs
// the index (from here the new version is the live one); then flags the earlier records and
// syncs them, and only then reports success. A failure after the first append cuts the three
// files back to their sizes before the save and clears every flag it had set (store/
// storechange.h), so the earlier version stays live. When the files read back as before, the
// failure is reported and the next save may try again; only a failure that could not be taken
// back marks the database abnormal.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stringgrid.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {

class DataStore;
class FileStream;

// What the slip routines use of the main window.
struct SlipSession {
  DataStore& store;
  uint8_t& DatabaseAbnormal;
  uint8_t& NewNumberPending;
  uint8_t& RecordWriteError;
  uint8_t& ConversionMode;
  std::function<void()> emptyBangou;  // the counter's limit empties the number field

  // Where a save has just appended something, for tests that damage what was written before
  // it is read back. Empty in the program.
  enum class Written { Header, Lines, IndexEntry };
  std::function<void(Written, FileStream&, int64_t offset)> afterAppend;
  // The start's repair failed for want of disk room (DatabaseAbnormal is then set too): a refused
  // save says that room and a new start complete the repair, not that a restore is needed.
  bool repairLackedRoom = false;
};

// The slip on screen, as the save reads it.
class SlipSource {
 public:
  virtual ~SlipSource() = default;
  virtual std::string bangou() const = 0;  // text of Bangou
  virtual void keisan() = 0;               // recompute the slip (grid and totals)
  virtual const StringGrid& grid() const = 0;
  virtual SlipHeaderInput header() const = 0;
  virtual SlipTotals totals() const = 0;     // as the last keisan() left them
  virtual void setFuri(const std::string& furi) = 0;
};

// A slip held as plain data (tests, and callers that build a slip without the window).
class PlainSlip final : public SlipSource {
 public:
  std::string number;
  SlipHeaderInput fields;
  StringGrid lines{12, 31};
  uint8_t rounding = 0;
  int keisanRuns = 0;

  std::string bangou() const override { return number; }
  void keisan() override { ++keisanRuns; }
  const StringGrid& grid() const override { return lines; }
  SlipHeaderInput header() const override { return fields; }
  SlipTotals totals() const override;  // summed from the grid (SlipTotalsOf)
  void setFuri(const std::string& furi) override { fields.FURI = furi; }
};

// `KARA_CHK`: at least two used rows and row 1 has neither item name (column 2) nor shape (4).
bool KARA_CHK(const StringGrid& sg1);

// The totals the header writer stores, summed from the cells Keisan left: amounts (column 9),
// the taxable ones (column 3 not "1") and cost amounts (column 10).
SlipTotals SlipTotalsOf(const StringGrid& sg1, uint8_t roundingMode);

enum class SaveResult {
  Refused,        // a refusal or a No: nothing written
  Saved,          // stored and synced, earlier versions flagged, counter advanced when pending
  Failed,         // a coded message has been shown; the earlier version is still the live one
                  // (DatabaseAbnormal set when the save could not be taken back)
  CounterFailed,  // stored, but the counter could not be advanced: the program must end now
};

// 登録: the whole save with its messages, in order.
SaveResult SaveSlip(SlipSession& session, SlipSource& slip);

// `DB_DELETE`(number, "DELETE"): flags every live stored version of the number, its entry,
// header and lines, and syncs them. False when main.idx does not exist, when refused (the
// number was freshly issued and is stored live; bangou is the number field's text for that
// message), when the index could not be walked, or when a flag could not be written or synced
// (every flag is then cleared again; DatabaseAbnormal only when that failed too). True also
// when nothing was stored.
bool DeleteSlip(SlipSession& session, int32_t number, const std::string& bangou);

// --- loading ---

// A stored slip that could not be loaded; its coded message (CP932) is the text.
struct SlipLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class BrowseKind { None, Found, Failed };
struct BrowseResult {
  BrowseKind kind = BrowseKind::None;  // None: a message (or an empty index) ended the browse
  SlipIndexEntry entry;                // Found: the live entry to load
};
// Places the browse cursor (the position of the index stream) for "FIRST", "PRIOR", "NEXT" or
// "LAST", passes over deleted entries with their messages, and leaves the cursor just after the
// entry found. Failed: the index could not be read.
BrowseResult BrowseSlipIndex(FileStream& idx, std::string_view direction);

enum class FindKind { NotFound, Found, Failed };
// The first live entry of the number, walking main.idx from the start (beeping for old
// formats). The cursor is left after it, or at the end when there is none. NotFound too when
// main.idx does not exist.
FindKind FindSlipEntry(DataStore& store, int32_t number, SlipIndexEntry& entry);

// The header at offset in seikyuu1.db. False after "Seek Error(3820)\r\n" for an offset outside
// the file, or when the file cannot be opened or the record read.
bool ReadSlipHeaderAt(int64_t offset, DataRec& rec);
// The lines of the number from offset in seikyuu2.db. False after "Seek Error(3821)\r\n" or when
// the file cannot be opened; a line that cannot be read ends the lines after the reader's
// message (true, with the lines before it). False, without a message, when the line at offset
// carries another number: no lines of the slip begin there.
bool ReadSlipLinesAt(int64_t offset, int32_t number, std::vector<SeqRec>& lines);

// The header and the lines an index entry points at, read whole before anything is shown: false
// when either cannot be read (after its message, if any) or carries another number than the
// entry's (a damaged index: no slip is shown, or saved over, under a number not its own).
bool ReadSlipAt(const SlipIndexEntry& e, DataRec& header, std::vector<SeqRec>& lines);

// `REC_TO_SG1` on lines already read: from row 1, one row per line (each appending one empty
// row at the end of the grid first), then column 0 numbered 1 .. last row.
void FillSlipGrid(StringGrid& sg1, const std::vector<SeqRec>& lines);
// A stored money value as a grid cell: the shortest general decimal text.
std::string MoneyCellText(Currency c);

enum class OldSearchKind { NoFile, NotFound, Found, Failed };
struct OldSearchResult {
  OldSearchKind kind = OldSearchKind::NotFound;
  int32_t number = 0;
};
// The first live header of seikyuu1.db whose former number equals text byte for byte.
// NoFile: "seikyuu1.dbが見つかりません。" has been shown. Failed: the file could not be read
// (the walk stops at a record that fails to read).
OldSearchResult FindByOldNumber(std::string_view text);

}  // namespace vm
