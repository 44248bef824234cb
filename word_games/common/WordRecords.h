#pragma once
// The two word records the games keep: the word as shown and the full paths of its picture and
// sound. Built with all three values at once.
#include <string>

struct GameXMLData {
    std::string wordText;
    std::string pictureFile;
    std::string audioFile;
};

struct GameWordData {
    std::string wordText;
    std::string pictureFile;
    std::string audioFile;
};
