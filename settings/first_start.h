// The first start in a user's folder. The shipped setting.dat (the launcher copies it into a
// new folder) holds "FirstStart = 1" and no Language; every setting.dat the program or a user
// writes lacks the key or holds 0. On that one start the language follows the desktop's
// locale and is written into setting.dat together with "FirstStart = 0", so the next start
// is an ordinary one and the user's later choice of language always wins.
//
// Thread: main thread, at start-up before the window exists.
#pragma once

#include <string>
#include <string_view>

namespace glimmora {

struct ProcessState;

// The language file name (without ".lng") for a POSIX locale name such as "de_AT.UTF-8":
// de -> Deutsch, uk -> Ukrainian, ru and be -> Russian, anything else -> English.
std::string LanguageForLocale(std::string_view locale);

// The locale the desktop gives the program's messages: LC_ALL, else LC_MESSAGES, else LANG
// (the first one set and not empty); "C" when none is.
std::string DesktopLocale();

// True on the first start (setting.dat holds a non-zero FirstStart). Then LanguageName is set
// from `locale` and written into setting.dat as Language, and FirstStart is set to 0.
bool TakeFirstStart(ProcessState& state, std::string_view locale);

}  // namespace glimmora
