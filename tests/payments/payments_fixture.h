// A private program folder with scripted boxes for the payment and ledger tests, and writers
// of the record files in their stored formats.
#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payments/paymentstore.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "store/sessioncopies.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm::test {

// Returns the four bytes StoreI32 writes for v, for building raw record and state files by hand.
inline std::string I32Bytes(int32_t v) {
  std::string s(4, '\0');
  StoreI32(s.data(), v);
  return s;
}

class PaymentsTest : public ::testing::Test {
 protected:
  // Points the program folder at the temporary directory, so every ProgramFile name resolves
  // inside it, and sends printer output to out.pdf there.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile(dir_.path().toStdString() + "/out.pdf");
  }
  // Printer is a shared instance, so its job and output file are cleared here; otherwise the next
  // test would inherit them.
  void TearDown() override {
    store_.closeAll();
    Printer::instance().Abort();
    Printer::instance().SetOutputFile({});
    ResetUnderscoreCopies();
  }

  // A missing or unreadable file gives an empty string, because the stream yields no characters.
  std::string fileBytes(std::string_view name) const {
    std::ifstream in(ProgramFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Truncates, while append adds to the end; appending a shortened record is how tests leave a
  // torn tail.
  void putFile(std::string_view name, const std::string& bytes) const {
    std::ofstream out(ProgramFile(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void append(std::string_view name, const std::string& bytes) const {
    std::ofstream out(ProgramFile(name), std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Every record of nyuukin.db, deleted ones included, in file order.
  std::vector<NewkinRec> payments() const {
    std::vector<NewkinRec> out;
    const std::string b = fileBytes(kNyuukinDb);
    SpanReader r(b);
    NewkinRec rec;
    while (r.remaining() > 0 && Decode(r, rec)) out.push_back(rec);
    return out;
  }

  static NewkinRec Payment(int32_t no, int32_t code, DateTime date, int64_t yen,
                           const std::string& utf8Class, DateTime due = 0,
                           const std::string& utf8Note = "") {
    NewkinRec p;
    p.PaymentNo = no;
    p.K_CODE = code;
    // Code 999, for example, gives the name 客999.
    p.CustomerName = sj("客") + std::to_string(code);
    p.PaymentDate = date;
    p.PaymentAmount = Currency::fromYen(yen);
    p.Classification = sj(utf8Class);
    p.DueDate = due;
    p.Note = sj(utf8Note);
    return p;
  }

  int32_t nextPaymentNo() const {
    const std::string b = fileBytes(kSetDb);
    // Reads the int32 at byte offset 20; a file shorter than 24 bytes, or no file at all, gives
    // -1.
    return b.size() >= 24 ? LoadI32(b.data() + 20) : -1;
  }

  // Declared first, so it outlives boxes_ and store_, which are destroyed before it.
  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
  DataStore store_;
};

}  // namespace vm::test
