/*
 * Decides which web addresses may be opened, starts the opener program detached from the game, and
 * derives the system language from locale names. An open request is checked first, then made into
 * an argument list, then handed to the virtual launch, which on the desktop forks twice and learns
 * through a pipe whether the program started. The services object is one per process, made on
 * first use if none was installed. The language path is separate: environment variables give a
 * locale name, which is matched against a table.
 */
#include "engine/platform/device_services.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {
constexpr size_t kMaxUrlLength = 2000;

// A row is searched in both directions: by `iso` when reading a locale, by `language` when asked
// for a code. Rows with an empty `iso` serve only the second.
struct LanguageEntry {
  std::string_view iso;  // ISO 639-1 code as in locale names
  SystemLanguage language;
  std::string_view code;
};
constexpr LanguageEntry kLanguages[] = {
    {"en", SystemLanguage::English, "en"},
    {"zh", SystemLanguage::Chinese, "zh"},
    {"", SystemLanguage::ChineseSimplified, "zh-Hans"},  // told apart by script or region
    {"", SystemLanguage::ChineseTraditional, "zh-Hant"},
    {"fr", SystemLanguage::French, "fr"},
    {"it", SystemLanguage::Italian, "it"},
    {"de", SystemLanguage::German, "de"},
    {"es", SystemLanguage::Spanish, "es"},
    {"ru", SystemLanguage::Russian, "ru"},
    {"pl", SystemLanguage::Polish, "pl"},
    {"pt", SystemLanguage::Portuguese, "pt"},
    {"ko", SystemLanguage::Korean, "ko"},
    {"ja", SystemLanguage::Japanese, "ja"},
};

// Changes ASCII letters only, so the result does not depend on the process's C locale.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters RFC 3986 allows in a URI outside percent escapes.
bool isUriChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

// For log lines: the address cut short, with anything unprintable escaped.
std::string shown(std::string_view url) {
  // A line break in the address becomes "\x0a", so it cannot split the log line. The limit of 200
  // counts input bytes; escaped ones take four characters each.
  std::string r;
  for (size_t i = 0; i < url.size() && i < 200; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c >= 0x20 && c < 0x7f) {
      r += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      r += "\\x";
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  if (url.size() > 200) r += "...";
  return r;
}

// Sole owner of the services object. The pointer starts out null, and `current` fills it when
// needed.
std::unique_ptr<DeviceServices>& installed() {
  static std::unique_ptr<DeviceServices> s;
  return s;
}
}  // namespace

SystemLanguage languageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; some sources use "-" and a script ("zh-Hant").
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::string name = lower(locale);
  const size_t cut = name.find_first_of("_-");
  const std::string language = name.substr(0, cut);
  if (language == "zh") {
    std::string rest = cut == std::string::npos ? "" : name.substr(cut + 1);
    // Goes through the parts after "zh" from left to right, and the first known one decides:
    // "zh_Hant_CN" is Traditional because "hant" comes before "cn". Unknown parts are passed over,
    // and if none is known the result is plain Chinese.
    for (size_t p = 0; !rest.empty();) {
      const size_t next = rest.find_first_of("_-", p);
      const std::string part = rest.substr(p, next == std::string::npos ? std::string::npos : next - p);
      if (part == "hans" || part == "cn" || part == "sg") return SystemLanguage::ChineseSimplified;
      if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return SystemLanguage::ChineseTraditional;
      if (next == std::string::npos) break;
      p = next + 1;
    }
    return SystemLanguage::Chinese;
  }
  // Without the empty test, an empty locale name would match the first row that has no ISO code
  // and come out as Simplified Chinese.
  for (const LanguageEntry& e : kLanguages)
    if (!e.iso.empty() && e.iso == language) return e.language;
  return SystemLanguage::Unknown;
}

std::string_view languageCode(SystemLanguage language) {
  for (const LanguageEntry& e : kLanguages)
    if (e.language == language) return e.code;
  return "";
}

std::string localeFromEnvironment() {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::string_view v(value);
    // $LANGUAGE is a list of preferences ("fr_CA:fr:en"); the first non-empty one counts.
    if (std::string_view(var) == "LANGUAGE") {
      while (!v.empty() && v.front() == ':') v.remove_prefix(1);
      v = v.substr(0, v.find(':'));
      // A list of nothing but colons names no language, so the next variable gets its turn.
      if (v.empty()) continue;
    }
    return std::string(v);
  }
  return "";
}

// ---- DeviceServices ----

DeviceServices& DeviceServices::current() {
  auto& s = installed();
  // Also runs after `install` was given null, which is how the recording default comes back.
  if (!s) s = std::make_unique<RecordingServices>();
  return *s;
}

// The previous object is destroyed here, so references obtained from `current` end with it, as do
// its quit request and sleep timeout.
void DeviceServices::install(std::unique_ptr<DeviceServices> services) { installed() = std::move(services); }

bool DeviceServices::isWebAddress(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = url.substr(colon + 3);
  // The authority ends at the first '/', '?' or '#', or at the end of the address if there is
  // none.
  const size_t hostEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, hostEnd);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty() || authority.front() == ':') return false;
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '%') {
      // An escape needs two hex digits inside the address: "%2F" is stepped over whole, while "%4"
      // at the end or "%zz" is refused.
      if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])) return false;
      i += 2;
    } else if (!isUriChar(c)) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> DeviceServices::browserCommand(std::string_view opener, std::string_view url) {
  return {std::string(opener), std::string(url)};
}

bool DeviceServices::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    Log::warning("not opening \"" + shown(url) + "\": only http and https web addresses are opened");
    return false;
  }
  std::string error;
  // The address has passed the check, so it begins with an http or https scheme and the opener
  // cannot take it for an option.
  if (!launch(browserCommand(opener(), url), error)) {
    Log::warning("cannot open " + shown(url) + " in the browser: " + error);
    return false;
  }
  return true;
}

void DeviceServices::setSleepTimeout(int timeout) {
  // Stored before the hook runs, so an override that reads sleepTimeout() sees the new value.
  sleepTimeout_ = timeout;
  applySleepTimeout(timeout);
}

// ---- DesktopServices ----

SystemLanguage DesktopServices::systemLanguage() const { return languageFromLocale(localeFromEnvironment()); }

bool DesktopServices::launch(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty()) {
    error = "no program to run";
    return false;
  }
  // Everything the children need is made before fork: after it only async-signal-safe calls.
  std::vector<char*> args;
  // The pointers borrow from `argv`, which outlives the call. execvp takes non-const pointers but
  // does not change the strings, and needs the null that follows as the end mark.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    error = std::string("cannot fork: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // Fork again and let the middle process exit, so the browser is not our child: nothing has
    // to wait for it, and it leaves no zombie behind.
    ::close(report[0]);
    const pid_t grandchild = ::fork();
    // Taken by the middle process whether or not the second fork worked; a failure is sent to the
    // game as an errno value. _exit skips the exit handlers and stdio buffers copied from the
    // game.
    if (grandchild != 0) {
      if (grandchild < 0) {
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
      }
      ::_exit(0);
    }
    ::setsid();
    // The signal mask survives exec, so without this the opener would start with whatever signals
    // the calling thread had blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Gives the opener an empty standard input, so it does not compete for the game's terminal.
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    // The game's own files and sockets stay out of the browser.
#ifndef __EMSCRIPTEN__  // the browser build starts no programs (and has no close_range)
    ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
#endif
    ::execvp(args[0], args.data());
    // Reached only when execvp failed, since on success it does not return.
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  // Reaps the middle process, which exits right after its fork, so this wait is short. A signal
  // only restarts it.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int childError = 0;
  ssize_t n;
  do {
    // Blocks until the grandchild has called exec or failed. End of file comes only once every
    // write end is closed, which is why the parent closed its own first.
    n = ::read(report[0], &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // A full int is the errno of a failed fork or exec. Zero bytes mean that exec closed the pipe,
  // so the program started; how it fares later is not reported.
  if (n == static_cast<ssize_t>(sizeof childError)) {
    error = "cannot run " + argv[0] + ": " + std::strerror(childError);
    return false;
  }
  return true;
}

}  // namespace engine
