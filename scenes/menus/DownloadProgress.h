#pragma once
// The bar on the loading overlay that shows how far the package download under way has come
// (the remote-file service's progress of its latest download). It shows only while a menu waits
// for a package (a Watch is alive) and that download is part-way: before the first byte and
// after the last it is hidden.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class DownloadProgress : public engine::Behaviour {
public:
    LUMORA_CLONEABLE(DownloadProgress)

    engine::Ref<engine::GameObject> bar;  // the bar's whole object, shown while downloading
    engine::Ref<engine::Image> fill;      // a horizontally filled image
    engine::Ref<engine::Text> label;      // "Downloading... 42%"

    void update() override;

    // Held by a routine while it waits for a package check or download.
    class Watch {
    public:
        Watch() { ++watchers(); }
        ~Watch() { --watchers(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
    };
    static bool watching() { return watchers() > 0; }

    // The text for a share between 0 and 1.
    static std::string labelFor(float progress);

private:
    static int& watchers() {
        static int n = 0;
        return n;
    }
};
