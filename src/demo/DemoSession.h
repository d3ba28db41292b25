#pragma once

#include "platform/Paths.h"

#include <QString>

#include <functional>

// Whether this run is a demo entered from a normal instance, and the one-shot request that
// turns the next start into one. A demo works on a private copy of the user's settings, so the
// user's file itself is what a demo gives back when it ends.

namespace qf {

// True once consumeOpenDemo turned this start into a demo; never false again. A run started
// with "-demo" alone is no demo instance: no banner, nothing given back.
bool isDemoInstance();
void setDemoInstanceForTesting(bool demo);

// Whether the launch arguments hold "-screenshot", worked out on first use.
bool launchedForScreenshots();

// This process's id in decimal, as the ready signal carries it.
const QString& ownPIDString();

// When the settings hold "openDemo" as boolean true: removes it (written at once), makes this
// a demo instance and gives true. Otherwise changes nothing and gives false.
bool consumeOpenDemo(const QString& settingsFile = settingsFilePath());

// When the settings hold a "demoBackup" dictionary, replaces the whole file with it (less any
// "demoBackup" key of its own); otherwise does nothing.
void restoreDemoBackup(const QString& settingsFile = settingsFilePath());

// Takes back a demo request that no new instance will consume, then hands `text` on.
void abandonOpenDemo(const QString& text, const std::function<void(const QString&)>& then,
                     const QString& settingsFile = settingsFilePath());

} // namespace qf
