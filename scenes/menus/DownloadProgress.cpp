/*
 * Polls the file service in update() and shows, fills and labels the bar from that one number.
 */
#include "scenes/menus/DownloadProgress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/RemoteFileService.h"

std::string DownloadProgress::labelFor(float progress) {
    // Rounded down, so 0.999 reads 99% and not 100% while bytes are still due.
    int percent = static_cast<int>(std::floor(std::clamp(progress, 0.0f, 1.0f) * 100.0f));
    return "Downloading... " + std::to_string(percent) + "%";
}

void DownloadProgress::update() {
    float p = 0.0f;
    // With no Watch alive p stays 0, which hides the bar below.
    if (watching())
        if (auto* files = RemoteFileService::Instance()) p = files->getProgress();
    bool running = p > 0.0f && p < 1.0f;
    if (auto* b = bar.get(); b && b->activeSelf() != running) b->setActive(running);
    if (!running) return;
    if (auto* f = fill.get()) f->setFillAmount(p);
    if (auto* t = label.get()) {
        std::string text = labelFor(p);
        if (t->text() != text) t->setText(text);
    }
}
