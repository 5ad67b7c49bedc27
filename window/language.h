// Which language the window speaks. Its hints and screen-reader descriptions
// are written in Japanese, the language the window was laid out for; every
// other language gets them in English from a catalogue built into the
// program. Captions are the same in every language.
#pragma once

#include <string_view>

class QCoreApplication;

namespace kelvaro {

enum class UiLanguage { kJapanese, kEnglish };

// The language for the messages locale given by the environment, read as
// GNU gettext reads it: LC_ALL, else LC_MESSAGES, else LANG names the locale;
// under C or POSIX (or none) the texts stay as written, Japanese. Otherwise
// LANGUAGE, a colon-separated list of preferences, is taken when set (under
// C.UTF-8 too), else the locale's own name: the first entry that is Japanese,
// English, C or POSIX decides (C and POSIX: the texts as written). Where
// gettext would show the texts as written, Kelvaro differs on purpose: a
// list naming only languages without a catalogue (German, say) gets English,
// and so does a locale the machine has not got, which is judged by its name.
UiLanguage ChooseUiLanguage(std::string_view lcAll, std::string_view lcMessages, std::string_view lang,
                            std::string_view language);

// The same, from this process's environment.
UiLanguage EnvironmentUiLanguage();

// Installs the English catalogue on `app` when the environment asks for
// English. Call before any window is built; returns the language chosen.
UiLanguage InstallTranslations(QCoreApplication& app);

}  // namespace kelvaro
