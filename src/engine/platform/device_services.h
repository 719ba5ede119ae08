#pragma once
// Device services: open a web address in the browser, the quit request, the screen-sleep
// timeout and the system language. The front end installs `DesktopServices`; until something is
// installed `DeviceServices::current()` is a `RecordingServices`, which records and opens
// nothing, so the headless runner and tests never start a browser.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Languages the game can tell apart; Unknown for "C", unset or any other language.
enum class SystemLanguage {
  Unknown,
  English,
  Chinese,             // no script or region given ("zh")
  ChineseSimplified,   // zh_CN, zh_SG, zh_Hans
  ChineseTraditional,  // zh_TW, zh_HK, zh_MO, zh_Hant
  French,
  Italian,
  German,
  Spanish,
  Russian,
  Polish,
  Portuguese,
  Korean,
  Japanese,
};

/// The language of a POSIX locale name ("de_DE.UTF-8", "zh_TW", "pt", "sr@latin", "C").
SystemLanguage languageFromLocale(std::string_view locale);
/// A BCP 47 style code: "en", "zh", "zh-Hans", "zh-Hant", "fr", ...; "" for Unknown.
std::string_view languageCode(SystemLanguage language);
/// The first locale named by $LANGUAGE (its first entry), $LC_ALL, $LC_MESSAGES, $LANG, in that
/// order; "" when none is set.
std::string localeFromEnvironment();

class DeviceServices {
public:
  /// Screen-sleep timeouts (seconds otherwise): never sleep, or follow the system setting.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  virtual ~DeviceServices() = default;

  /// The services of this run (a RecordingServices until one is installed).
  static DeviceServices& current();
  /// Installs the services of this run (the front end, once at start; tests); null restores
  /// the recording default.
  static void install(std::unique_ptr<DeviceServices> services);

  /// Whether `url` may be opened: an http or https address with a host, made only of the
  /// characters that RFC 3986 allows, at most 2,000 characters.
  static bool isWebAddress(std::string_view url);
  /// The command that opens `url`: the opener program and the address as its one argument.
  static std::vector<std::string> browserCommand(std::string_view opener, std::string_view url);

  /// Opens `url` in the browser without waiting for it. Anything but a web address is refused
  /// with a warning; returns false when refused or when the opener cannot be started.
  bool openUrl(std::string_view url);
  /// Asks the frame loop to end the program after this frame.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// Sets the screen-sleep timeout (seconds, kNeverSleep or kSystemSetting).
  void setSleepTimeout(int timeout);
  int sleepTimeout() const { return sleepTimeout_; }
  /// The language of the user's desktop session.
  virtual SystemLanguage systemLanguage() const = 0;
  /// Hands a file to the player outside the game, on a device whose data folder the player
  /// cannot reach (the browser: a download through the page). False where there is no such way;
  /// files are shared through the data folder there.
  virtual bool offerFile(std::string_view name, std::string_view bytes) { return false; }
  /// Opens the device's own picker for a level file to import (the browser page's); the file
  /// picked reaches the game later, through the front end. False where there is none.
  virtual bool pickLevelFile() { return false; }

protected:
  /// The opener program used by `openUrl` ("xdg-open" on the desktop).
  virtual std::string_view opener() const { return "xdg-open"; }
  /// Runs `argv` detached; false (with `error`) when it cannot be started.
  virtual bool launch(const std::vector<std::string>& argv, std::string& error) = 0;
  /// Applies a new sleep timeout to the device; nothing by default.
  virtual void applySleepTimeout(int timeout) {}

private:
  bool quitRequested_ = false;
  int sleepTimeout_ = kSystemSetting;
};

/// The Linux desktop: the opener is started with fork and exec from an argument list (no shell
/// sees the address), and the language comes from the locale environment variables.
class DesktopServices : public DeviceServices {
public:
  /// `openerProgram` is looked up in $PATH when it holds no '/'.
  explicit DesktopServices(std::string openerProgram = "xdg-open") : opener_(std::move(openerProgram)) {}
  SystemLanguage systemLanguage() const override;

protected:
  std::string_view opener() const override { return opener_; }
  bool launch(const std::vector<std::string>& argv, std::string& error) override;

private:
  std::string opener_;
};

/// Records what would have been run; the language is whatever it is set to (Unknown at first),
/// so that headless runs do not depend on the machine.
class RecordingServices : public DeviceServices {
public:
  SystemLanguage language = SystemLanguage::Unknown;
  /// Every command that `openUrl` would have run, in order.
  std::vector<std::vector<std::string>> launched;

  SystemLanguage systemLanguage() const override { return language; }

protected:
  bool launch(const std::vector<std::string>& argv, std::string& error) override {
    launched.push_back(argv);
    return true;
  }
};

}  // namespace engine
