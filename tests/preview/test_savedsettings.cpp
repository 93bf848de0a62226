/*
 * Tests the numbered saved alternatives. Alternative n lives in "n_PRINT2.INI". Saving asks a
 * question first and, on Yes, registers the settings into that file without creating PRINT.INI,
 * deleting the older side files as it does. Loading also asks first; on Yes it resets the one-way
 * flags and loads the file, and on No it leaves the settings untouched.
 */
#include "preview/savedsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/settings_fixture.h"

namespace vm {
namespace {

class SavedSettingsTest : public test::ProgramFolderTest {
 protected:
  bool Has(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  ScriptedDialogs dialogs_;
};

TEST(SavedSettingNames, FilesAndQuestions) {
  EXPECT_EQ(SavedSettingFileName(1), "1_PRINT2.INI");
  EXPECT_EQ(SavedSettingFileName(5), "5_PRINT2.INI");
  // The setting number appears as a full-width digit in both questions.
  EXPECT_EQ(utf8(SavedSettingLoadQuestion(3)), "設定３を読込みます。\r\n\r\n部門・分類名は対象外です。");
  EXPECT_EQ(utf8(SavedSettingSaveQuestion(1, sj("事務所"))),
            "設定１を保存します。\r\n\r\n設定名「 事務所 」\r\n\r\n部門・分類名は保存しません。");
  // The save question quotes the setting name for alternative 1 but not for alternative 4.
  EXPECT_EQ(utf8(SavedSettingSaveQuestion(4, sj("事務所"))),
            "設定４を保存します。\r\n\r\n部門・分類名は保存しません。");
}

TEST_F(SavedSettingsTest, SaveThenLoadRoundTrip) {
  PrintSettings s;
  s.SET_NAME = sj("レーザー");
  s.K_NAME.text = sj("社名テスト");
  s.SEQ_IRO = 255;
  s.KAZU_TXT = sj("個数");
  s.SANGOU = true;
  dialogs_.answers = {MsgResult::Yes};
  // Each step needs its own Yes: one for the save question here and one for the load question
  // below.
  const auto r = SaveSavedSetting(2, s);
  EXPECT_EQ(r.step, SavedSettingSave::Written);
  EXPECT_EQ(r.outcome, RegistrationOutcome::Registered);
  EXPECT_EQ(dialogs_.texts().back(), "登録しました。");
  EXPECT_FALSE(Has("PRINT.INI"));

  PrintSettings loaded;
  dialogs_.answers = {MsgResult::Yes};
  ASSERT_TRUE(LoadSavedSetting(2, loaded));
  EXPECT_EQ(loaded.SET_NAME, s.SET_NAME);
  EXPECT_EQ(loaded.K_NAME.text, s.K_NAME.text);
  EXPECT_EQ(loaded.SEQ_IRO, 255);
  EXPECT_EQ(loaded.KAZU_TXT, s.KAZU_TXT);
  EXPECT_TRUE(loaded.SANGOU);
}

TEST_F(SavedSettingsTest, FirstAlternativeNeedsAName) {
  PrintSettings s;
  // Alternative 1 refuses an empty name before any question, so the prompt is the only box and no
  // file is written.
  EXPECT_EQ(SaveSavedSetting(1, s).step, SavedSettingSave::NameMissing);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"設定名を入力してください。\r\n\r\n"});
  EXPECT_FALSE(Has("1_PRINT2.INI"));
}

TEST_F(SavedSettingsTest, OtherAlternativesSaveAnEmptyName) {
  dialogs_.answers = {MsgResult::Yes};
  EXPECT_EQ(SaveSavedSetting(5, PrintSettings{}).step, SavedSettingSave::Written);
  // Any alternative other than 1 writes an empty name as the file's first line.
  EXPECT_EQ(Get("5_PRINT2.INI").rfind(sj("[設定名]=\r\n"), 0), 0u);
}

TEST_F(SavedSettingsTest, AnsweringNoWritesAndLoadsNothing) {
  PrintSettings s;
  s.SET_NAME = "x";
  dialogs_.answers = {MsgResult::No, MsgResult::No};
  EXPECT_EQ(SaveSavedSetting(1, s).step, SavedSettingSave::Declined);
  EXPECT_FALSE(Has("1_PRINT2.INI"));
  PrintSettings before = s;
  // A No to the load question returns false and leaves every field as it was.
  EXPECT_FALSE(LoadSavedSetting(1, s));
  EXPECT_EQ(s, before);
}

TEST_F(SavedSettingsTest, MissingAlternativeLoadsDefaultsWithTheResetFlagsOn) {
  PrintSettings s;
  s.K_NAME.text = "x";
  s.KAKI_CHK = true;
  dialogs_.answers = {MsgResult::Yes};
  ASSERT_TRUE(LoadSavedSetting(4, s));
  // A missing file raises no warning box. The load still clears the fields to defaults and applies
  // the flag reset: three flags on, KAKI_CHK off.
  EXPECT_EQ(dialogs_.boxes.size(), 1u);  // the question only
  EXPECT_EQ(s.K_NAME.text, "");
  EXPECT_TRUE(s.UTI_HYOUJI_CHK);
  EXPECT_TRUE(s.KATKO_CHK);
  EXPECT_TRUE(s.RYO_HIKAE_CHK);
  EXPECT_FALSE(s.KAKI_CHK);
}

TEST_F(SavedSettingsTest, SavingDeletesTheOlderFiles) {
  Put("MADO.INI", "");
  Put("RHIKAE.PRN", "");
  dialogs_.answers = {MsgResult::Yes};
  // Saving an alternative removes the older side files, just as a registration into PRINT.INI
  // does.
  SaveSavedSetting(3, PrintSettings{});
  EXPECT_FALSE(Has("MADO.INI"));
  EXPECT_FALSE(Has("RHIKAE.PRN"));
}

}  // namespace
}  // namespace vm
