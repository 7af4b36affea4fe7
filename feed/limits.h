#pragma once

#include <QtGlobal>

// Every bound the saver keeps against what a feed, a picture or a network
// can send, each with the reason for its value. Download time-outs and the
// size cap live with the fetcher (feed/download.h), which applies them.
namespace vs::limits {

// --- Feed ---

// --- Picture decoding ---

// --- Picture memory ---

// --- Refresh ---

}  // namespace vs::limits
