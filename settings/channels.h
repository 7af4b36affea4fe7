#pragma once

#include <QString>
#include <array>

namespace vs {

// The channel table of the settings dialog: caption, feed path, and the
// option button's place inside Frame2 in twips.
struct Channel {
    const char* caption;  // UTF-8
    const char* feedPath;
    int left, top, width;
};

inline constexpr std::array<Channel, 13> kChannels = {{
    {"Vse novice", "/feeds/00.xml", 240, 720, 1455},
    {"Slovenija", "/feeds/01.xml", 240, 1080, 1455},
    {"Svet", "/feeds/16.xml", 240, 1440, 1455},
    {"Evropska unija", "/feeds/16.xml", 240, 1800, 1455},
    {"Gospodarstvo", "/feeds/04.xml", 240, 2160, 1455},
    {"Kultura", "/feeds/05.xml", 2040, 720, 1455},
    {"Šport", "/feeds/03.xml", 2040, 1080, 1455},
    {"Zdravstvo", "/feeds/18.xml", 2040, 1440, 1455},
    {"Okolje", "/feeds/12.xml", 2040, 1800, 1455},
    {"Zabava", "/feeds/06.xml", 2040, 2160, 1455},
    {"Črna kronika", "/feeds/08.xml", 3840, 720, 1455},
    {"Šolstvo", "/feeds/10.xml", 3840, 1080, 1455},
    {"Znanost in tehnologije", "/feeds/09.xml", 3840, 1440, 1935},
}};

}  // namespace vs
