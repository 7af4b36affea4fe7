/*
 * Holds the fixed texts for vitrasol's --help and --version: the program's name, the usage text in
 * English and in Slovene, and the version from the VS_VERSION macro.
 */
#include "shell/usage.h"

namespace vs {

// The values fill ProgramTexts by position: name, the braced pair of usage texts, version.
// Adjacent literals join into one string, so the comma after the English text's last line is what
// separates the two languages; a comma after another line would split the text there. Both texts
// describe the same switches and keys, so a change to one needs the same change in the other. The
// description column is aligned by hand with spaces, and the Slovene text holds letters outside
// ASCII, so the encoding of the source matters.
const ProgramTexts kSaverTexts{
    "vitrasol",
    {
        "Usage: vitrasol [/s | /c | /p WINDOW]\n"
        "       vitrasol [--root] [--window-id WINDOW]\n"
        "       vitrasol --help | --version\n"
        "\n"
        "News screen saver: shows the items of a news feed as cards on a black screen.\n"
        "It only draws: it does not lock the screen (see vitrasol(6) for a locker).\n"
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

        "Uporaba: vitrasol [/s | /c | /p OKNO]\n"
        "         vitrasol [--root] [--window-id OKNO]\n"
        "         vitrasol --help | --version\n"
        "\n"
        "Ohranjevalnik zaslona z novicami: novice izbranega vira kaže kot kartice na\n"
        "črnem zaslonu. Samo riše: zaslona ne zaklene (kako ga zaklenete, pove\n"
        "vitrasol(6)).\n"
        "\n"
        "  /s                 čez ves zaslon (tudi brez stikala ali z drugim stikalom)\n"
        "  /c                 okno z nastavitvami\n"
        "  /p OKNO            predogled v oknu X s številko OKNO\n"
        "  --window-id OKNO   riše v oknu OKNO, kot zahteva XScreenSaver\n"
        "  --root             kot ga poda XScreenSaver, ki svoje okno navede\n"
        "                     v XSCREENSAVER_WINDOW\n"
        "  --help             izpiše to besedilo in konča\n"
        "  --version          izpiše različico in konča\n"
        "\n"
        "Čez ves zaslon: preslednica odpre članek, levo in desno listata po novicah,\n"
        "vsaka druga tipka ali premik miške ohranjevalnik konča. Glejte vitrasol(6).\n",
    },
    VS_VERSION,
};

}  // namespace vs
