// blockcaster's start, as main runs it and as the tests drive it: the command line, the settings,
// the language table, the window and the paths given on the command line.
#pragma once

#include <QStringList>
#include <optional>

#include "app.h"
#include "desktop/command_line.h"

namespace blockcaster {

using Startup = desktop::Startup;
using Started = desktop::Started<App>;

// The command line "blockcaster [OPTIONS] [SOURCE] [FOLDER]" (arguments[0] is the program):
// - the language is the one --lang names for this run, else the settings file's; its table is
//   loaded;
// - --help, --version and a wrong command line are answered on the console, without a window;
// - else the window opens, and then takes the paths as its buttons or a drop would: the source
//   show and the target folder; a single path is the target folder when it is a folder, else the
//   source. A path that can't be used gives the usual error box over the window.
Started start(const QStringList& arguments, const Startup& startup);

// What start answers without a window (--help, --version, a wrong command line), from the same
// command line and settings, before any window system is needed; nothing when the window is to
// open. main asks this first, with only a QCoreApplication (desktop::answer_before_window).
std::optional<int> answer_command_line(const QStringList& arguments,
                                       const showdoc::SettingsPlaces& places,
                                       desktop::Console& console);

}  // namespace blockcaster
