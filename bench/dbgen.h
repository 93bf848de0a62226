// A realistic database in the real file formats, made from a seed: slips with 1 to 12 lines
// (4.8 on average), customers with Japanese names and readings, payments, and earlier versions
// of some slips, customers and payments flagged deleted among them, in the order the program
// would have written them. Records are encoded by the store's own encoders into large buffers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vm::bench {

struct GenOptions {
  uint32_t seed = 20240601;
  int slips = 100000;
  int customers = 2000;
  int32_t firstCustomerCode = 1001;  // codes run on from here
  int payments = 50000;
  double rewrittenShare = 0.05;  // of slips, customers and payments stored twice
  // The payments' classes (UTF-8), picked evenly; none: 現金, 振込, 手形 and 小切手.
  std::vector<std::string> paymentClasses;
};

struct GenStats {
  int32_t largestSlipNo = 0;
  int32_t liveSlips = 0;
  int64_t slipVersions = 0;
  int64_t lineRecords = 0;
  int32_t busiestCustomer = 0;  // the code with the most slips (for the history)
  int32_t busiestCustomerSlips = 0;
  // The month (1 .. 12) of the first fiscal year whose statement holds the most of that
  // customer's slips, by the customer's closing day, and how many it holds.
  int busiestMonth = 0;
  int32_t busiestMonthSlips = 0;
  int32_t lastSlipNo = 0;       // stored last: the worst case for a walk from the start
  int32_t lastCustomerCode = 0;  // the same for customers and payments
  int32_t lastPaymentNo = 0;
  std::map<std::string, int64_t> fileBytes;
};

// Writes the seven data files into dir (existing ones are replaced).
GenStats GenerateDatabase(const std::filesystem::path& dir, const GenOptions& options);

}  // namespace vm::bench
