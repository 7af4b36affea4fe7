#pragma once

#include "dialog/configfrm.h"
#include "platform/program_start.h"

#include <memory>

namespace vs {

// vitrasolset: "Link" and "Viri" are read first, then the dialog opens modeless as the
// program's only window, centred on the primary screen, with its own icon.
std::unique_ptr<Configfrm> OpenSettingsWindow(SettingsStore& store, SettingsValues& values,
                                              const Screens& screens, FeedCheck::MakeFetcher makeFetcher = {});

// vitrasolset's --help and --version.
extern const ProgramTexts kSettingsTexts;

// The whole program: ends when the dialog closes, also on SIGTERM, SIGINT,
// SIGHUP and SIGQUIT, which close it as Preklic does; nothing of its check
// stays behind. Needs a QApplication.
int RunSettingsProgram();

}  // namespace vs
