// The counters of set.db: slip numbers and customer codes, issued through BANGOU_DB_CALL on
// the main window's held SetDbStream, and the start-up checks that keep them above every number
// already stored.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vm {

class DataStore;
class FileStream;
class StringGrid;

// Slip numbers from this value up are never issued.
inline constexpr int32_t kSlipNoLimit = 998000;
// What a new set.db holds in its four counters.
inline constexpr int32_t kFirstNumber = 1001;

// The main window's state the counter routines work on.
struct CounterFile {
  DataStore& store;                     // holds SetDbStream; opened (or created) on first use, kept open
  uint8_t& newNumberPending;            // NewNumberPending
  std::function<void()> emptyBangou;    // empties the slip-number field
};

// Raised when set.db or main.idx exists but cannot be opened (held elsewhere, no rights); the
// caller reports it as an unexpected error. refused: what stands in the file's place is no
// regular file (a link, FIFO, device or folder); the message is then the file's own.
struct CounterOpenError : std::runtime_error {
  explicit CounterOpenError(const std::string& message, bool refusedEntry = false)
      : std::runtime_error(message), refused(refusedEntry) {}  // CP932 message
  bool refused;
};

// kind "SEQ" or "KOKYAKU"; op "CALL", "REPLACE" or "NEW"; value is used by "NEW" only.
// result receives the answer as text and is left unchanged when the slip limit refuses.
// Any other kind does nothing. Throws CounterOpenError when set.db cannot be opened or created
// (refused, with nothing shown yet, when a link, FIFO, device or folder stands in its place).
void BANGOU_DB_CALL(CounterFile& file, std::string_view kind, std::string_view op,
                    std::string& result, int32_t value = 0);

// The largest slip number of main.idx, deleted entries included; 0 when main.idx is missing or
// empty. Beeps once for every entry whose format number is below 5. A torn tail (IndexEntriesEnd:
// a trailing fragment shorter than an entry, entries numbered 0 up to it) holds no entry. Throws
// CounterOpenError when main.idx cannot be opened (refused when a link, FIFO, device or folder
// stands in its place).
int32_t DB_MAX_KENSAKU();

// The start-up raise: issues the next slip number into bangou and raises the counter above the
// largest stored number. Returns false when the raise failed (the caller marks the database
// abnormal); "Error(7073)\r\n" has then been shown. A set.db or main.idx refused for what stands
// in its place is no such failure: nothing was written, and no save can write there either; the
// file's own message is shown once, the counter stays (no number is issued when it is set.db)
// and true is returned.
bool RaiseSlipCounterAtStartup(CounterFile& file, std::string& bangou);

// Raises the customer counter above the largest code in column 0 of the customer list (rows 1 on).
// Returns true when it failed ("顧客コードの設定ができませんでした。" has been shown; nothing more
// for a set.db refused for what stands in its place, which the start-up raise has reported).
bool KCODE_CHK(CounterFile& file, const StringGrid& customerList);

// Reads the four-byte counter at offset off; false when it cannot be read.
bool ReadCounter(FileStream& s, int64_t off, int32_t& out);
// Writes the counter at offset off in one write; false when it fails.
bool WriteCounter(FileStream& s, int64_t off, int32_t v);

}  // namespace vm
