#include "language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdlib>
#include <string>

#include "environment.h"

namespace kelvaro {
namespace {

// The C library's own locale, under which gettext leaves LANGUAGE unread.
// C.UTF-8 is a locale of its own: gettext reads LANGUAGE under it.
bool IsPlainCLocale(std::string_view name) { return name.empty() || name == "C" || name == "POSIX"; }

// "ja_JP.UTF-8" → "ja"; "de@euro" → "de".
std::string_view LanguageCode(std::string_view name) { return name.substr(0, name.find_first_of("_.@-")); }

}  // namespace

UiLanguage ChooseUiLanguage(std::string_view lcAll, std::string_view lcMessages, std::string_view lang,
                            std::string_view language) {
    const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    if (IsPlainCLocale(locale))
        return UiLanguage::kJapanese;
    std::string_view preferences = !language.empty() ? language : locale;
    bool otherLanguage = false;
    while (!preferences.empty()) {
        const std::size_t colon = preferences.find(':');
        const std::string_view entry = preferences.substr(0, colon);
        preferences = colon == std::string_view::npos ? std::string_view() : preferences.substr(colon + 1);
        if (entry.empty())
            continue;
        const std::string_view code = LanguageCode(entry);
        // C names the texts as written, as a catalogue would.
        if (code == "ja" || code == "C" || code == "POSIX")
            return UiLanguage::kJapanese;
        if (code == "en")
            return UiLanguage::kEnglish;
        otherLanguage = true;
    }
    // gettext falls back to the texts as written; a language Kelvaro has no
    // catalogue for gets English instead, read by more users than Japanese.
    return otherLanguage ? UiLanguage::kEnglish : UiLanguage::kJapanese;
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
