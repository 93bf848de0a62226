// PREV_SENDER.INI and the sender registry: which window the preview window serves.
#include <filesystem>

#include "handover_fakes.h"
#include "platform/sjis.h"
#include "support/japanese_text.h"

namespace vm {
namespace {

using testing_handover::FakeSender;
using testing_handover::ProgramFolderTest;

// Holds one FakeSender per sender code, indexed by the code's integer value; Root is the one at
// index 0, the sender every unresolved key is expected to fall back to.
class HandOverTest : public ProgramFolderTest {
 protected:
  FakeSender senders[kPreviewSenderCount];
  void RegisterAll() {
    for (int i = 0; i < kPreviewSenderCount; ++i)
      RegisterPreviewSender(static_cast<PreviewSenderCode>(i), &senders[i]);
  }
  PreviewSender* Root() { return &senders[0]; }
};

TEST_F(HandOverTest, EachCodeIsWrittenAsItsOneLineAndServesItsOpenWindow) {
  RegisterAll();
  const std::pair<PreviewSenderCode, const char*> cases[] = {
      {PreviewSenderCode::ROOT, "[]=ROOT\r\n"},       {PreviewSenderCode::SEQ, "[]=SEQ\r\n"},
      {PreviewSenderCode::MOTO, "[]=MOTO\r\n"},       {PreviewSenderCode::NYUKIN, "[]=NYUKIN\r\n"},
      {PreviewSenderCode::SYUUKEI2, "[]=SYUUKEI2\r\n"}, {PreviewSenderCode::SYUUKEI, "[]=SYUUKEI\r\n"},
  };
  // Each write replaces the whole file with that one line, and reading it back resolves to the
  // sender registered at the same index.
  for (const auto& [code, bytes] : cases) {
    WritePreviewSender(code);
    EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), bytes);
    const ResolvedSender r = ResolvePreviewSender();
    EXPECT_EQ(r.code, code) << bytes;
    EXPECT_EQ(r.sender, &senders[static_cast<int>(code)]) << bytes;
  }
}

// Only ROOT is registered, so each other key names a window without a sender and the resolution
// falls back to the main one.
TEST_F(HandOverTest, AKeyWhoseWindowIsClosedServesTheMainWindow) {
  // Left behind, for example, when the program ended during a preview.
  RegisterPreviewSender(PreviewSenderCode::ROOT, Root());
  for (const char* code : {"SEQ", "MOTO", "NYUKIN", "SYUUKEI2", "SYUUKEI"}) {
    WriteRaw("PREV_SENDER.INI", std::string("[]=") + code + "\r\n");
    const ResolvedSender r = ResolvePreviewSender();
    EXPECT_EQ(r.code, PreviewSenderCode::ROOT) << code;
    EXPECT_EQ(r.sender, Root()) << code;
  }
}

// Matching is exact: another case, a trailing space, an unknown code, an empty value, a line
// without the key, another section or bytes of no code all fall back to ROOT.
TEST_F(HandOverTest, UnknownEmptyOrMissingKeysServeTheMainWindow) {
  RegisterAll();
  const char* contents[] = {
      "[]=FOO\r\n",    "[]=seq\r\n",  "[]=SEQ \r\n", "[]=SYUUKEI3\r\n", "[]=\r\n",
      "SEQ\r\n",       "",            "[X]=SEQ\r\n", "[]=\x83\x5C\r\n",
  };
  for (const char* c : contents) {
    WriteRaw("PREV_SENDER.INI", c);
    const ResolvedSender r = ResolvePreviewSender();
    EXPECT_EQ(r.code, PreviewSenderCode::ROOT) << c;
    EXPECT_EQ(r.sender, Root()) << c;
  }
  std::filesystem::remove(ProgramFile("PREV_SENDER.INI"));
  EXPECT_EQ(ResolvePreviewSender().sender, Root());
  // A folder in the file's place is no file either.
  std::filesystem::create_directory(ProgramFile("PREV_SENDER.INI"));
  EXPECT_EQ(ResolvePreviewSender().sender, Root());
}

// The two codes resolve to indices 5 and 4, separate entries although one name starts with the
// other.
TEST_F(HandOverTest, SyuukeiAndSyuukei2AreTwoWindows) {
  RegisterAll();
  WriteRaw("PREV_SENDER.INI", "[]=SYUUKEI\r\n");
  EXPECT_EQ(ResolvePreviewSender().sender, &senders[5]);
  WriteRaw("PREV_SENDER.INI", "[]=SYUUKEI2\r\n");
  EXPECT_EQ(ResolvePreviewSender().sender, &senders[4]);
}

// The fallback code stays ROOT even with nothing registered for it, so a caller has to check
// sender for null.
TEST_F(HandOverTest, NoMainWindowRegisteredResolvesToNothing) {
  WriteRaw("PREV_SENDER.INI", "[]=SEQ\r\n");
  const ResolvedSender r = ResolvePreviewSender();
  EXPECT_EQ(r.code, PreviewSenderCode::ROOT);
  EXPECT_EQ(r.sender, nullptr);
}

// Unregistering removes the entry only when the object given is the one registered; the scoped
// registration removes its own entry when it goes out of scope.
TEST_F(HandOverTest, UnregisteringAnotherObjectKeepsTheRegisteredOne) {
  FakeSender other;
  RegisterPreviewSender(PreviewSenderCode::SEQ, &senders[1]);
  UnregisterPreviewSender(PreviewSenderCode::SEQ, &other);
  EXPECT_EQ(RegisteredPreviewSender(PreviewSenderCode::SEQ), &senders[1]);
  {
    PreviewSenderRegistration reg(PreviewSenderCode::MOTO, &other);
    EXPECT_EQ(RegisteredPreviewSender(PreviewSenderCode::MOTO), &other);
  }
  EXPECT_EQ(RegisteredPreviewSender(PreviewSenderCode::MOTO), nullptr);
}

// Each injected fault must make the write throw SettingsIoError and leave the file written before
// the loop untouched; the fault is cleared before the next round.
TEST_F(HandOverTest, AFailedWriteThrowsAndKeepsTheEarlierFile) {
  WriteRaw("PREV_SENDER.INI", "[]=ROOT\r\n");
  for (ReplaceFault f : {ReplaceFault::CreateTemp, ReplaceFault::Write, ReplaceFault::Rename}) {
    SetReplaceFaultForTest(f);
    try {
      WritePreviewSender(PreviewSenderCode::SEQ);
      ADD_FAILURE() << "the write succeeded";
    } catch (const SettingsIoError& e) {
      // The file's name and the reason, in Japanese.
      const std::string text = utf8(e.what());
      // The expected path goes through the same SJIS conversion as the message and then to UTF-8,
      // so both sides are compared in one encoding.
      const std::string path = utf8(PathToSjis(ProgramFile("PREV_SENDER.INI")));
      EXPECT_NE(text.find(path), std::string::npos) << text;
      EXPECT_TRUE(test::JapaneseBeside(text, {path})) << text;
    }
    SetReplaceFaultForTest(ReplaceFault::None);
    EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), "[]=ROOT\r\n");
  }
}

// While the callback runs the file names MOTO and resolves to its sender; once it returns, or
// throws, the file names ROOT again.
TEST_F(HandOverTest, HandOverNamesTheSenderWhileShownAndTheMainWindowAfterwards) {
  RegisterAll();
  std::string during;
  PreviewSender* served = nullptr;
  HandOverToPreview(PreviewSenderCode::MOTO, [&] {
    during = ReadRaw("PREV_SENDER.INI");
    served = ResolvePreviewSender().sender;
  });
  EXPECT_EQ(during, "[]=MOTO\r\n");
  EXPECT_EQ(served, &senders[2]);
  EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), "[]=ROOT\r\n");

  // A preview that ends by an error leaves no stale key behind either.
  EXPECT_THROW(HandOverToPreview(PreviewSenderCode::SEQ, [] { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), "[]=ROOT\r\n");
}

// The key is written before the callback runs, so a failed write throws before the preview would
// be shown.
TEST_F(HandOverTest, AFailedWriteOfTheKeyOpensNoPreview) {
  SetReplaceFaultForTest(ReplaceFault::Write);
  bool shown = false;
  EXPECT_THROW(HandOverToPreview(PreviewSenderCode::SEQ, [&] { shown = true; }), SettingsIoError);
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace vm
