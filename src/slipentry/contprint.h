// Continuous printing (連続伝票印刷): the slip on the screen printed once for every customer
// marked in the customer list `SG_K`, each time with that customer's name and address in the
// header and the next number in `Bangou` (also kept as the only line of BANGO.INI). Nothing is
// saved and the slip counter of set.db is not advanced.
//
// When the run ends, however it ends, the header and `Bangou` show again what they showed
// before it: left as the last customer had them, the window would show that customer's name
// under the code of the slip's own customer and a number the counter issues again, and 登録
// would store the slip so.
//
// The run reaches the main window only through ContPrintWindow, so it can be driven in a test
// with fake print commands.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

class StringGrid;

// The main window as continuous printing sees it. Texts are CP932.
class ContPrintWindow {
 public:
  virtual ~ContPrintWindow() = default;
  virtual StringGrid& CustomerList() = 0;  // `SG_K`
  virtual void RepaintCustomerList() {}
  virtual std::string BangouText() const = 0;
  virtual void SetBangouText(const std::string& text) = 0;
  // The header fields `K_READ` fills, and what they hold.
  struct CustomerHeaderTexts {
    std::string NAME1, NAME2, YUBIN, ADD1, ADD2;
  };
  virtual CustomerHeaderTexts CustomerHeader() const = 0;
  virtual void SetCustomerHeader(const std::string& NAME1, const std::string& NAME2,
                                 const std::string& YUBIN, const std::string& ADD1,
                                 const std::string& ADD2) = 0;
  virtual void SpeedButton6Click() = 0;   // 印刷, with its notices and checks
  virtual void SpeedButton16Click() = 0;  // 領収証
  // The shared flags the printer builds read.
  virtual uint8_t& ContinuousPrintRunning() = 0;
  virtual uint8_t& ContinuousPrintSkipSetup() = 0;
};

// The run modes: what is printed for each customer.
inline constexpr std::string_view kModeBoth = "BOTH";  // the slip, then the receipt
inline constexpr std::string_view kModeSlip = "DENP";  // the slip only
inline constexpr std::string_view kModeReceipt = "RYO";  // the receipt only

// Customers printed between two questions whether to go on.
inline constexpr int kContinuousBatch = 20;

// Number the first customer of a run gets when `Bangou` holds no whole number, less one.
inline constexpr int32_t kContinuousFallbackNumber = 10000;

// `N88Click` (全選択): marks every row of the list whose IDX column is not empty.
void N88Click(ContPrintWindow& w);
// `N89Click` (全選択解除): clears every mark.
void N89Click(ContPrintWindow& w);

// `K_READ`: copies the customer of a row of `SG_K` into the slip header.
void K_READ(ContPrintWindow& w, int row);

// `BANGOU_WRITE`: BANGO.INI holds n as its only line. Throws SettingsIoError when it cannot be
// written (the run stops with the standard error box; the earlier BANGO.INI stays).
void BANGOU_WRITE(int64_t n);

// The number after the one `Bangou` shows: its whole number plus one, 10001 when it holds none.
int64_t NextContinuousNumber(std::string_view bangou);

// Sets both flags to 0 when it goes out of scope, however the run ends: a print command that
// throws must not leave the next single print without its printer-setup dialog.
class ContinuousPrintGuard {
 public:
  explicit ContinuousPrintGuard(ContPrintWindow& w) : w_(w) {}
  ~ContinuousPrintGuard() {
    w_.ContinuousPrintRunning() = 0;
    w_.ContinuousPrintSkipSetup() = 0;
  }
  ContinuousPrintGuard(const ContinuousPrintGuard&) = delete;
  ContinuousPrintGuard& operator=(const ContinuousPrintGuard&) = delete;

 private:
  ContPrintWindow& w_;
};

// Puts the header fields and `Bangou` back as they were when it was made, when it goes out of
// scope or when restore() is called, whichever comes first.
class SlipHeaderRestore {
 public:
  explicit SlipHeaderRestore(ContPrintWindow& w) : w_(w), header_(w.CustomerHeader()), bangou_(w.BangouText()) {}
  ~SlipHeaderRestore() { restore(); }
  void restore();
  SlipHeaderRestore(const SlipHeaderRestore&) = delete;
  SlipHeaderRestore& operator=(const SlipHeaderRestore&) = delete;

 private:
  ContPrintWindow& w_;
  ContPrintWindow::CustomerHeaderTexts header_;
  std::string bangou_;
  bool restored_ = false;
};

// `RENZOKU_PRN`: the run in the given mode ("BOTH", "DENP" or "RYO"). An exception of a print
// command or of BANGO.INI ends the run and reaches the caller (the flags are reset and the
// header put back first).
void RENZOKU_PRN(ContPrintWindow& w, std::string_view mode);

}  // namespace vm
