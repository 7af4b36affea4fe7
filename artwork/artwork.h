#pragma once

#include <QImage>

namespace vs {

// Pictures built into the designs, embedded as resources.
inline constexpr char kCardArtwork[] = ":/artwork/card.gif";          // 470 x 180
inline constexpr char kLoadingArtwork[] = ":/artwork/loading.gif";    // 470 x 105
inline constexpr char kOfflineArtwork[] = ":/artwork/offline.gif";    // 145 x 109
inline constexpr char kLogoArtwork[] = ":/artwork/logo.gif";          // 78 x 22
inline constexpr char kEmblemArtwork[] = ":/artwork/emblem.bmp";      // 28 x 26
inline constexpr char kComputerIcon[] = ":/artwork/computer.ico";     // 32 and 16
inline constexpr char kSettingsIcon[] = ":/artwork/settings.ico";     // 32 and 16

// The picture at a resource path; a null image when it cannot be read.
QImage LoadArtwork(const char* path);

}  // namespace vs
