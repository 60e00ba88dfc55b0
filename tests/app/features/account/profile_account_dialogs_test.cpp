// The account dialogs: details, nickname, avatars, password, security
// questions and the VIP dialog.
#include <QComboBox>
#include <QInputMethodEvent>

#include "profile_test_support.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {
namespace {

class ProfileDialogsTest : public ProfileScreenTest {
 protected:
  // The page signed in as `name`, with the account dialog's action chosen.
  ModalOverlay* openAction(ProfileScreen* page, const char* action, const char* dialogName) {
    click(page, QStringLiteral("profileMenuAccount"));
    ModalOverlay* account = dialog(page, QStringLiteral("accountDialog"));
    if (!account) return nullptr;
    click(account, QString::fromLatin1(action));
    EXPECT_TRUE(closed(page, QStringLiteral("accountDialog")));
    return dialog(page, QString::fromLatin1(dialogName));
  }

  Json lastBody(const QString& path) const {
    const auto list = sealed.innerRequestsTo(path);
    if (list.isEmpty()) return Json();
    return Json::parse(list.last().body.toStdString(), nullptr, false);
  }
};

QString detailValue(const QWidget* dialog, const char* row) {
  auto* value = dialog->findChild<ElidedLabel*>(QString::fromLatin1(row) + QStringLiteral("Value"));
  return value ? value->text() : QStringLiteral("<missing>");
}

TEST_F(ProfileDialogsTest, AccountDialogShowsTheStoredExpiryOfAnActiveMember) {
  ProfileScreen* page = makePage();
  signIn(page);
  setVip(page, true, QStringLiteral("2099-06-30T08:00:00+08:00"));
  click(page, QStringLiteral("profileMenuAccount"));
  ModalOverlay* account = dialog(page, QStringLiteral("accountDialog"));
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(detailValue(account, "accountDetailNickname"), QStringLiteral("星河会员"));
  EXPECT_EQ(detailValue(account, "accountDetailUserId"), QString::number(accountId("vip")));
  EXPECT_EQ(detailValue(account, "accountDetailVip"), QStringLiteral("VIP 会员"));
  EXPECT_EQ(detailValue(account, "accountDetailExpire"), QStringLiteral("2099-06-30T08:00:00+08:00"));
  click(account, QStringLiteral("accountDialogClose"));
  ASSERT_TRUE(closed(page, QStringLiteral("accountDialog")));

  setVip(page, true, QStringLiteral("2001-01-01"));
  click(page, QStringLiteral("profileMenuAccount"));
  account = dialog(page, QStringLiteral("accountDialog"));
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(detailValue(account, "accountDetailVip"), QStringLiteral("普通会员"));
  EXPECT_EQ(account->findChild<QWidget*>(QStringLiteral("accountDetailExpire")), nullptr);
}

TEST_F(ProfileDialogsTest, NicknameIsCutToSixAndSaved) {
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* input = openAction(page, "accountActionNickname", "nicknameDialog");
  ASSERT_NE(input, nullptr);
  auto* field = child<QLineEdit>(input, QStringLiteral("nicknameField"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), QStringLiteral("星河会员"));
  field->clear();
  QTest::keyClicks(field, QStringLiteral("abcdefgh"));
  EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
  EXPECT_EQ(child<QLabel>(input, QStringLiteral("nicknameCounter"))->text(), QStringLiteral("6/6"));
  field->setText(QStringLiteral("  新名字  "));
  click(input, QStringLiteral("nicknameSave"));
  EXPECT_TRUE(eventually([&] { return lastMessage() == QStringLiteral("昵称已更新"); }));
  EXPECT_EQ(lastBody(QStringLiteral("/api/user/profile"))["nickname"], "新名字");
  EXPECT_EQ(page->displayName(), QStringLiteral("新名字"));
}

TEST_F(ProfileDialogsTest, CompositionIsCutOnlyWhenItEnds) {
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* input = openAction(page, "accountActionNickname", "nicknameDialog");
  ASSERT_NE(input, nullptr);
  auto* field = child<QLineEdit>(input, QStringLiteral("nicknameField"));
  field->clear();
  field->setFocus();
  QInputMethodEvent composing(QStringLiteral("xy"), {});
  composing.setCommitString(QStringLiteral("abcdefgh"));
  QApplication::sendEvent(field, &composing);
  EXPECT_EQ(field->text(), QStringLiteral("abcdefgh"));  // kept while composing
  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("xy"));
  QApplication::sendEvent(field, &committed);
  EXPECT_TRUE(eventually([&] { return field->text() == QStringLiteral("abcdef"); }));
}

TEST_F(ProfileDialogsTest, SameOrEmptyNicknameSendsNothing) {
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* input = openAction(page, "accountActionNickname", "nicknameDialog");
  ASSERT_NE(input, nullptr);
  type(input, QStringLiteral("nicknameField"), QStringLiteral("   "));
  click(input, QStringLiteral("nicknameSave"));
  EXPECT_FALSE(input->isDismissed());  // an empty name does nothing
  type(input, QStringLiteral("nicknameField"), QStringLiteral(" 星河会员 "));
  click(input, QStringLiteral("nicknameSave"));
  ASSERT_TRUE(closed(page, QStringLiteral("nicknameDialog")));
  QTest::qWait(50);
  EXPECT_EQ(requests(QStringLiteral("/api/user/profile")), 0);
  EXPECT_TRUE(messages->isEmpty());

  // With the default name showing, the field opens empty.
  storePreference(*windows.main.preferences, "auth_nickname", "");
  expectValue(page->loadUserInfo());
  input = openAction(page, "accountActionNickname", "nicknameDialog");
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(child<QLineEdit>(input, QStringLiteral("nicknameField"))->text().isEmpty());
}

TEST_F(ProfileDialogsTest, AvatarChoicesRingTheCurrentOneAndSkipEmptyNames) {
  ProfileScreen* page = makePage();
  signIn(page);
  const QString current = page->user()["avatar"].get<std::string>().c_str();
  Json categories = Json::array();
  categories.push_back({{"name", "萌宠"}, {"avatars", {current.toStdString(), ""}}});
  categories.push_back({{"name", ""}, {"avatars", {current.toStdString() + "?v=2"}}});
  categories.push_back({{"name", "空"}});
  profile_scripts::serveAvatarCategories(*router, categories);
  ModalOverlay* avatars = openAction(page, "accountActionAvatar", "avatarDialog");
  ASSERT_NE(avatars, nullptr);
  const auto headings = avatars->findChildren<QLabel*>(QStringLiteral("avatarCategoryHeading"));
  ASSERT_EQ(headings.size(), 2);
  EXPECT_EQ(headings[0]->text(), QStringLiteral("萌宠"));
  EXPECT_EQ(headings[1]->text(), QStringLiteral("空"));
  const auto choices = avatars->findChildren<QAbstractButton*>(QStringLiteral("avatarChoice"));
  ASSERT_EQ(choices.size(), 2);
  EXPECT_TRUE(choices[0]->property("current").toBool());
  EXPECT_FALSE(choices[1]->property("current").toBool());

  profile_scripts::serveAvatarCategories(*router, Json::array());
  click(avatars, QStringLiteral("avatarDialogClose"));
  ASSERT_TRUE(closed(page, QStringLiteral("avatarDialog")));
  avatars = openAction(page, "accountActionAvatar", "avatarDialog");
  ASSERT_NE(avatars, nullptr);
  EXPECT_NE(avatars->findChild<QLabel*>(QStringLiteral("avatarEmpty")), nullptr);
}

TEST_F(ProfileDialogsTest, EachAvatarTapSendsItsOwnRequest) {
  keepHeldRequestsWaiting();
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* avatars = openAction(page, "accountActionAvatar", "avatarDialog");
  ASSERT_NE(avatars, nullptr);
  const auto choices = avatars->findChildren<QAbstractButton*>(QStringLiteral("avatarChoice"));
  ASSERT_GE(choices.size(), 2);
  const QString second = choices[1]->property("avatarUrl").toString();
  auto gate = hold("PUT", profile_scripts::kAvatarChangePath);
  choices[0]->click();
  choices[1]->click();
  ASSERT_TRUE(eventually([&] { return requests(profile_scripts::kAvatarChangePath) == 2; }));
  EXPECT_FALSE(avatars->isDismissed());
  EXPECT_EQ(lastBody(profile_scripts::kAvatarChangePath)["avatar_url"], second.toStdString());
  gate->open();
  EXPECT_TRUE(eventually([&] { return messages->size() == 2; }));
  EXPECT_EQ(messages->value(0), QStringLiteral("头像已更新"));
  EXPECT_TRUE(closed(page, QStringLiteral("avatarDialog")));
}

TEST_F(ProfileDialogsTest, AvatarListFailureOpensNoDialog) {
  ProfileScreen* page = makePage();
  signIn(page);
  profile_scripts::failAvatarList(*router, 500);
  click(page, QStringLiteral("profileMenuAccount"));
  ModalOverlay* account = dialog(page, QStringLiteral("accountDialog"));
  ASSERT_NE(account, nullptr);
  click(account, QStringLiteral("accountActionAvatar"));
  EXPECT_TRUE(eventually([&] { return !messages->isEmpty(); }));
  EXPECT_EQ(lastMessage(), QStringLiteral("获取头像失败，请稍后重试（NET-001）"));
  EXPECT_EQ(page->findChild<ModalOverlay*>(QStringLiteral("avatarDialog")), nullptr);
}

TEST_F(ProfileDialogsTest, PageGoneDuringAvatarChangeShowsNothing) {
  keepHeldRequestsWaiting();
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* avatars = openAction(page, "accountActionAvatar", "avatarDialog");
  ASSERT_NE(avatars, nullptr);
  auto gate = hold("PUT", profile_scripts::kAvatarChangePath);
  avatars->findChildren<QAbstractButton*>(QStringLiteral("avatarChoice")).value(0)->click();
  ASSERT_TRUE(eventually([&] { return requests(profile_scripts::kAvatarChangePath) == 1; }));
  delete page;
  gate->open();
  QTest::qWait(100);
  EXPECT_TRUE(messages->isEmpty());
}

TEST_F(ProfileDialogsTest, PasswordChecksAreSilent) {
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* form = openAction(page, "accountActionPassword", "passwordDialog");
  ASSERT_NE(form, nullptr);
  const struct {
    const char* current;
    const char* next;
    const char* confirmation;
  } refused[] = {
      {"", "newpass1", "newpass1"},        {"vip123456", "abcde", "abcde"},
      {"vip123456", "newpass1", "newpass2"}, {"vip123456", "vip123456", "vip123456"},
      {"vip123456", "  ", "  "},
  };
  for (const auto& c : refused) {
    type(form, QStringLiteral("passwordCurrent"), QString::fromUtf8(c.current));
    type(form, QStringLiteral("passwordNew"), QString::fromUtf8(c.next));
    type(form, QStringLiteral("passwordConfirm"), QString::fromUtf8(c.confirmation));
    click(form, QStringLiteral("passwordSave"));
    EXPECT_FALSE(form->isDismissed()) << c.next;
  }
  EXPECT_EQ(child<QLineEdit>(form, QStringLiteral("passwordNew"))->echoMode(), QLineEdit::Password);
  type(form, QStringLiteral("passwordCurrent"), QStringLiteral(" vip123456 "));
  type(form, QStringLiteral("passwordNew"), QStringLiteral(" newpass1 "));
  type(form, QStringLiteral("passwordConfirm"), QStringLiteral("newpass1"));
  click(form, QStringLiteral("passwordSave"));
  EXPECT_TRUE(eventually([&] { return lastMessage() == QStringLiteral("密码已修改"); }));
  EXPECT_TRUE(messages->size() == 1);
  const Json body = lastBody(QStringLiteral("/api/user/password"));
  EXPECT_EQ(body["old_password"], "vip123456");
  EXPECT_EQ(body["new_password"], "newpass1");
}

TEST_F(ProfileDialogsTest, SecurityQuestionsNeedAllThree) {
  ProfileScreen* page = makePage();
  signIn(page);
  ModalOverlay* form = openAction(page, "accountActionSecurity", "securityDialog");
  ASSERT_NE(form, nullptr);
  auto* question = child<QComboBox>(form, QStringLiteral("securityQuestion"));
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(question->count(), 6);
  EXPECT_EQ(question->currentIndex(), -1);
  type(form, QStringLiteral("securityPassword"), QStringLiteral("vip123456"));
  type(form, QStringLiteral("securityAnswer"), QStringLiteral("橘子"));
  click(form, QStringLiteral("securitySave"));
  EXPECT_FALSE(form->isDismissed());
  question->setCurrentIndex(3);
  type(form, QStringLiteral("securityAnswer"), QStringLiteral("  "));
  click(form, QStringLiteral("securitySave"));
  EXPECT_FALSE(form->isDismissed());
  type(form, QStringLiteral("securityAnswer"), QStringLiteral(" 橘子 "));
  click(form, QStringLiteral("securitySave"));
  EXPECT_TRUE(eventually([&] { return lastMessage() == QStringLiteral("密保设置已保存"); }));
  const Json body = lastBody(profile_scripts::kSecurityPath);
  EXPECT_EQ(body["currentPassword"], "vip123456");
  ASSERT_EQ(body["questions"].size(), 1u);
  EXPECT_EQ(body["questions"][0]["question"], "您最喜欢的一种水果是？");
  EXPECT_EQ(body["questions"][0]["answer"], "橘子");
}

TEST_F(ProfileDialogsTest, SecurityFailuresShowTheirText) {
  ProfileScreen* page = makePage();
  signIn(page);
  struct Case {
    const char* label;
    FakeReply reply;
    QString expected;  // empty: any text without the service's address
  };
  const Case cases[] = {
      {"code 1 without msg", profile_scripts::codeWithoutMessage(1), QStringLiteral("密保设置失败")},
      {"msg", api_reply::invalid(QStringLiteral("当前密码不正确")), QStringLiteral("当前密码不正确")},
      {"not an object", profile_scripts::notAnObject(), QStringLiteral("密保设置失败")},
      {"not JSON", profile_scripts::notJson(), QString()},
      {"500", profile_scripts::failureStatus(500), QString()},
      {"dropped", FakeReply::dropped(), QString()},
  };
  for (const Case& c : cases) {
    profile_scripts::answerSecurityQuestions(*router, c.reply);
    messages->clear();
    ModalOverlay* form = openAction(page, "accountActionSecurity", "securityDialog");
    ASSERT_NE(form, nullptr) << c.label;
    type(form, QStringLiteral("securityPassword"), QStringLiteral("vip123456"));
    child<QComboBox>(form, QStringLiteral("securityQuestion"))->setCurrentIndex(0);
    type(form, QStringLiteral("securityAnswer"), QStringLiteral("1990"));
    click(form, QStringLiteral("securitySave"));
    ASSERT_TRUE(eventually([&] { return !messages->isEmpty(); })) << c.label;
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(lastMessage(), c.expected) << c.label;
    } else {
      EXPECT_FALSE(lastMessage().trimmed().isEmpty()) << c.label;
      EXPECT_FALSE(lastMessage().contains(QStringLiteral("127.0.0.1"))) << c.label;
      EXPECT_FALSE(lastMessage().contains(QStringLiteral("Exception: "))) << c.label;
    }
  }
}

TEST_F(ProfileDialogsTest, VipDialogOffersSignInOnlyToGuests) {
  ProfileScreen* page = makePage();
  click(page, QStringLiteral("profileShortcutVip"));
  ModalOverlay* vip = dialog(page, QStringLiteral("vipDialog"));
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(child<QLabel>(vip, QStringLiteral("vipDialogText"))->text(),
            QStringLiteral("登录后即可查看会员状态。"));
  click(vip, QStringLiteral("vipDialogLogin"));
  EXPECT_TRUE(eventually([&] { return *loginOpens == 1; }));

  signIn(page);
  setVip(page, true, QString());
  click(page, QStringLiteral("profileShortcutVip"));
  vip = dialog(page, QStringLiteral("vipDialog"));
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(child<QLabel>(vip, QStringLiteral("vipDialogText"))->text(),
            QStringLiteral("当前为 VIP 会员。"));
  EXPECT_EQ(vip->findChild<QWidget*>(QStringLiteral("vipDialogLogin")), nullptr);
  EXPECT_NE(vip->findChild<QWidget*>(QStringLiteral("vipDialogClose")), nullptr);
}

}  // namespace
}  // namespace vorn::testing
