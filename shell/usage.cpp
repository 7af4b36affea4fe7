/*
 * Holds the fixed texts with which the program answers --help and --version.
 */
#include "shell/usage.h"

namespace vs {

// The members are filled by position: program name, help text, version. The quoted lines join into
// a single string, so each needs its own \n, and a comma between two of them would shift the
// version into the wrong member.
const ProgramTexts kSaverTexts{
    "vitrasol",
    "Usage: vitrasol [/s | /c | /p WINDOW]\n"
    "       vitrasol [--root] [--window-id WINDOW]\n"
    "       vitrasol --help | --version\n"
    "\n"
    "News screen saver: shows the items of a news feed as cards on a black screen.\n"
    "\n"
    "  /s                 full screen (also with no switch or any other one)\n"
    "  /c                 the settings dialog\n"
    "  /p WINDOW          a preview inside the X window WINDOW\n"
    "  --window-id WINDOW draw inside WINDOW, as XScreenSaver asks\n"
    "  --root             accepted from XScreenSaver, which names its window\n"
    "                     in XSCREENSAVER_WINDOW\n"
    "  --help             print this text and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Full screen: Space opens the article, Left and Right page through the items,\n"
    "any other key or a mouse move ends the saver. See vitrasol(6).\n",
    VS_VERSION,
};

}  // namespace vs
