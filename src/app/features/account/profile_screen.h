#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/features/account/profile_widgets.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QScrollArea;
class QVBoxLayout;

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class AppContext;
class AuthService;
class DesktopPreferences;
class PCUpdateInfo;
struct SaveFileRequest;
enum class WindowClosePreference;
class ModalOverlay;
class NetworkImageCache;
struct ProfileFeedbackForm;
class ThemeController;

// What the main screen gives the page (one set per face).
struct ProfileScreenInputs {
  // The product name some texts embed ("澜屿视频").
  QString appName;
  // false: the "我的" profile face; true: the "设置" settings face.
  bool settingsMode = false;
  // Opens the sign-in panel; completes when the panel has closed. Required.
  std::function<QCoro::Task<void>()> onOpenLogin;
  // Profile face only.
  std::function<void()> onOpenHistory;
  std::function<void()> onOpenFavorites;
  // Settings face only.
  std::function<QCoro::Task<void>()> onOpenAppearance;
  std::function<QCoro::Task<void>()> onClearCache;
};

// The window's services the page works with; they outlive it.
struct ProfileScreenServices {
  AuthService* auth = nullptr;
  // The window's shared client, for the security questions and the feedback.
  platform::HttpClient* client = nullptr;
  const ThemeController* theme = nullptr;
  NetworkImageCache* images = nullptr;
  // A snack-bar message of 4 s; the window message when empty.
  std::function<void(const QString& text)> showMessage;
  // "Now" of the VIP readings; the system clock when empty.
  std::function<std::chrono::system_clock::time_point()> clock;
  // The feedback's device record; this machine's when empty.
  std::function<QCoro::Task<vorn::Json>()> deviceRecord;

  // ---- Settings face ----
  // The window's settings services (preferences, synchronisation, boss key,
  // close behaviour, fonts, updates, diagnostic log).
  AppContext* context = nullptr;
  // Hides the snack-bar message shown now; nothing when empty.
  std::function<void()> hideMessage;
  // The store of the playback settings; the window's when null.
  DesktopPreferences* preferences = nullptr;
  // The export's save-file dialog; the system's when empty.
  std::function<QCoro::Task<std::optional<QString>>(SaveFileRequest request)> chooseSaveFile;
  // The update dialog over the host; the window's when empty.
  std::function<QCoro::Task<void>(QWidget* host, PCUpdateInfo offer)> showUpdateDialog;
};

ProfileScreenServices profileServicesOf(AppContext& context, const ThemeController& theme,
                                        std::function<void(const QString&)> showMessage);

// The "我的" page and, with settingsMode, the "设置" page: one class with two
// faces. The profile face shows the signed-in user (hero, library shortcuts,
// account overview, user-centre menu) and owns the account dialogs
// (profile_screen_account.cpp) and the feedback dialog
// (profile_screen_feedback.cpp). It reloads the user from the window's
// AuthService at start, at every change of its counter, after sign-in and
// sign-out; until the first reload it shows the signed-out face. Every step
// after a wait first checks that the page still exists.
class ProfileScreen : public QWidget {
  Q_OBJECT

 public:
  ProfileScreen(ProfileScreenInputs inputs, ProfileScreenServices services,
                QWidget* parent = nullptr);
  ~ProfileScreen() override;

  // ---- State and readings ---------------------------------------------
  bool isSignedIn() const { return signedIn_; }
  // {"nickname", "avatar", "is_vip", "vip_expire", "user_id"}.
  const vorn::Json& user() const;
  int reloadCount() const { return reloads_; }

  QString displayName() const;
  QString defaultUserName() const;
  bool hasVipFlag() const;
  std::optional<QDateTime> vipExpireDate() const;
  bool isVip() const;
  bool isVipExpired() const;
  QString vipExpireText() const;
  QString vipStatusText() const;
  QString avatarText() const;

  // ---- Flows ----------------------------------------------------------
  QCoro::Task<void> loadUserInfo();
  QCoro::Task<void> showLoginDialog();
  QCoro::Task<void> handleLogout();

  // Account dialogs (profile_screen_account.cpp).
  QCoro::Task<void> showAccountDialog();
  QCoro::Task<void> showNicknameDialog();
  QCoro::Task<void> showAvatarDialog();
  QCoro::Task<void> showChangePasswordDialog();
  QCoro::Task<void> showSecurityQuestionsDialog();
  QCoro::Task<void> showVipDialog();

  // Feedback (profile_screen_feedback.cpp).
  QCoro::Task<void> showFeedbackDialog();
  static bool isValidFeedbackEmail(const QString& text);
  QCoro::Task<vorn::Json> getFeedbackDeviceInfo();

  // Settings face (profile_screen_settings.cpp).
  WindowClosePreference closePreference() const { return closePreference_; }
  QString fontScaleLabel() const;
  QCoro::Task<void> loadWindowClosePreference();
  QCoro::Task<void> showPlaybackSettings();
  QCoro::Task<void> syncData();
  QCoro::Task<void> showBossKeySettings();
  QCoro::Task<void> showWindowCloseSettings();
  QCoro::Task<void> showFontSettings();
  QCoro::Task<void> openAppearanceSettings();
  QCoro::Task<void> clearCache();
  QCoro::Task<void> checkForUpdates();
  QCoro::Task<void> showAboutDialog();
  QCoro::Task<void> exportLogs();

  static inline const char* const kSecurityQuestionsPath = "/api/user/security/set-questions";
  static inline const char* const kFeedbackPath = "/api/feedback/submit";
  static const QStringList& securityQuestions();
  static const QStringList& feedbackKinds();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void applySidePadding();
  QWidget* buildProfileFace(QWidget* parent);
  QWidget* buildProfileHero(QWidget* parent);
  QWidget* buildLibraryActions(QWidget* parent);
  QWidget* buildAccountOverview(QWidget* parent);
  QWidget* buildUserCenterMenu(QWidget* parent);
  QWidget* buildSectionTitle(const QString& text, QWidget* parent);
  QWidget* buildSettingsContent(QWidget* parent);
  void hideSnackBar();
  void onAuthStateChanged();
  void showSnackBar(const QString& text);
  // Where the page's dialogs open: over the whole window (the window's dialog
  // host), so they dim the sidebar and title bar too and one that opens after
  // a wait is seen even when the page is no longer shown; the page itself
  // when it is not inside the window's root.
  QWidget* dialogHost();
  std::chrono::system_clock::time_point now() const;
  // Starts a flow nobody waits for; its failure goes to the window's
  // handling of uncaught errors (a warning without a window).
  void start(QCoro::Task<void> task, const char* label);

  // Account dialogs.
  QWidget* buildDetailRow(const QString& label, const QString& value, const QString& name,
                          QWidget* parent);
  QCoro::Task<std::optional<QString>> showTextInputDialog(QString initial);
  QCoro::Task<void> changeAvatar(QString url, QPointer<ModalOverlay> dialog);

  // Feedback.
  QCoro::Task<void> submitFeedback(QPointer<ModalOverlay> dialog, std::shared_ptr<ProfileFeedbackForm> form);

  ProfileScreenInputs inputs_;
  ProfileScreenServices services_;
  const ThemeController& theme_;

  bool signedIn_ = false;
  WindowClosePreference closePreference_;
  std::unique_ptr<vorn::Json> user_;
  int reloads_ = 0;

  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QMetaObject::Connection authListener_;

  // Last member: its tokens end before anything else of the page.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
