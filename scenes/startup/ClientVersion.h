#pragma once
// How the start-up scene reads the version check's answer: whether the offered version is newer
// than the one installed, and the version text the update dialog shows.
#include <string>

struct ClientVersionOffer {
    bool newer = false;
    // The offered version as the dialog shows it; empty when the two could not be compared.
    std::string shown;
};

// Walks the offered version's parts (split at ".") from the left against the installed ones,
// as whole numbers; the first differing part decides. Running out of offered parts means nothing
// newer. A part that is no whole number, or an offered version with more parts than the installed
// one and all shared parts equal, means nothing newer and an empty shown text.
ClientVersionOffer compareClientVersion(const std::string& installed, const std::string& offered);

// The update dialog's message for an offered version text.
std::string updateMessage(const std::string& shownVersion);
