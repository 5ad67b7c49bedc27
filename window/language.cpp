#include "language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdlib>
#include <string>

namespace kelvaro {
namespace {

bool IsCLocale(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.") || name.starts_with("POSIX.");
}

// "ja_JP.UTF-8" → "ja"; "de@euro" → "de".
std::string_view LanguageCode(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@-"));
}

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

UiLanguage ChooseUiLanguage(std::string_view lcAll, std::string_view lcMessages, std::string_view lang,
                            std::string_view language) {
    const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    if (IsCLocale(locale)) return UiLanguage::kJapanese;
    std::string_view preferences = !language.empty() ? language : locale;
    while (!preferences.empty()) {
        const std::size_t colon = preferences.find(':');
        const std::string_view code = LanguageCode(preferences.substr(0, colon));
        if (code == "ja") return UiLanguage::kJapanese;
        if (code == "en") return UiLanguage::kEnglish;
        preferences = colon == std::string_view::npos ? std::string_view() : preferences.substr(colon + 1);
    }
    return UiLanguage::kEnglish;
}

UiLanguage EnvironmentUiLanguage() {
    return ChooseUiLanguage(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"), Env("LANGUAGE"));
}

UiLanguage InstallTranslations(QCoreApplication& app) {
    const UiLanguage language = EnvironmentUiLanguage();
    if (language == UiLanguage::kEnglish) {
        auto* english = new QTranslator(&app);
        // Built into the program; a build without it would show Japanese.
        if (english->load(QStringLiteral(":/i18n/kelvaro_en.qm")))
            QCoreApplication::installTranslator(english);
        else
            delete english;
    }
    return language;
}

}  // namespace kelvaro
