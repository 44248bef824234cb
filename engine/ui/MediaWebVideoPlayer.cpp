/*
 * Plays a video from a web link on a surface it builds out of UI objects: a backdrop, the picture,
 * and a bar with a button, progress and time. A link goes to the resolver, whose answer carries a
 * stream address that is opened and played. The UI objects belong to the scene while this object
 * only holds references to them, so either side can go first: lookups may return null, and
 * callbacks check a shared alive token before touching the player. The bar is not told about
 * changes; it polls the player on every update.
 */
#include "engine/ui/MediaWebVideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/VideoSurface.h"
#include "engine/video/VideoTexture.h"

namespace engine {

namespace {

constexpr float kBarHeight = 150.0f;

// Edge function of the line a -> b: positive on its left.
float edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    // Dividing the cross product by the length turns it into a distance in pixels: for a = (0,0),
    // b = (10,0) and p = (3,2) it gives 20 / 10 = 2. The two points must differ.
    glm::vec2 d = b - a;
    return (d.x * (p.y - a.y) - d.y * (p.x - a.x)) / glm::length(d);
}

// Paints a white shape whose alpha is the coverage at each pixel's centre, clamped to 0..1. The
// shapes pass their distance inside the edge plus 0.5, which gives an edge one pixel soft, and
// white lets the image's colour tint them.
template <class F>
SpritePtr drawn(int size, F&& coverage) {
    auto t = Texture::create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->setPixel(x, y, Color(1, 1, 1, std::clamp(coverage(glm::vec2(x + 0.5f, y + 0.5f)), 0.0f, 1.0f)));
    t->apply();
    return Sprite::create(t);
}

// Drawn on first use and then shared by every player, as are the two icons below.
const SpritePtr& disc() {
    static SpritePtr s = drawn(128, [](glm::vec2 p) { return 64.0f - glm::length(p - glm::vec2(64.0f)) + 0.5f; });
    return s;
}

const SpritePtr& playIcon() {
    static SpritePtr s = drawn(64, [](glm::vec2 p) {
        // The corner order matters: the inside lies to the left of all three edges, so the
        // smallest distance is positive only within the triangle. Reversed, the icon would be
        // blank.
        glm::vec2 a{18, 8}, b{54, 32}, c{18, 56};
        return 0.5f + std::min({edge(a, b, p), edge(b, c, p), edge(c, a, p)});
    });
    return s;
}

const SpritePtr& pauseIcon() {
    static SpritePtr s = drawn(64, [](glm::vec2 p) {
        auto bar = [&](float x0) {
            float dx = std::min(p.x - x0, x0 + 14.0f - p.x), dy = std::min(p.y - 8.0f, 56.0f - p.y);
            return 0.5f + std::min(dx, dy);
        };
        // The larger coverage joins the two bars, which span 14 to 28 and 36 to 50.
        return std::max(bar(14.0f), bar(36.0f));
    });
    return s;
}

// Whole seconds: a time is floored (it shows 0:09 until ten seconds), a duration rounded.
std::string clock(double seconds, bool nearest = false) {
    long s = std::max(0L, std::lround(nearest ? seconds : std::floor(seconds)));
    // Pads seconds to two digits, so 65 gives 1:05. Minutes are not split into hours: 3725 gives
    // 62:05.
    std::string ss = std::to_string(s % 60);
    return std::to_string(s / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
}

// Keeps the bar in step with the player: the button's icon, the progress and the time.
class WebVideoControls : public Behaviour {
public:
    Ref<VideoPlayerComponent> source;
    Ref<Image> icon, fill;
    Ref<Text> time;

    // Each part is looked up and skipped if it has gone, and a setter is called only when the
    // shown value differs.
    void update() override {
        VideoPlayerComponent* c = source.get();
        if (!c) return;
        const VideoPlayer& p = c->player();
        if (Image* i = icon.get()) {
            const SpritePtr& want = p.isPlaying() ? pauseIcon() : playIcon();
            if (i->sprite() != want) i->setSprite(want);
        }
        double d = p.duration();
        if (Image* f = fill.get()) {
            // An unknown duration (0) gives an empty bar, and the time is then shown without a
            // total.
            float amount = d > 0.0 ? static_cast<float>(std::clamp(p.time() / d, 0.0, 1.0)) : 0.0f;
            if (std::abs(f->fillAmount() - amount) > 1e-4f) f->setFillAmount(amount);
        }
        if (Text* t = time.get()) {
            std::string shown = d > 0.0 ? clock(p.time()) + " / " + clock(d, true) : clock(p.time());
            if (t->text() != shown) t->setText(shown);
        }
    }
};

}  // namespace

MediaWebVideoPlayer::MediaWebVideoPlayer(GameObject* parent, std::shared_ptr<VideoLinkResolver> resolver)
    : WebVideoPlayer(std::move(resolver)), alive_(std::make_shared<bool>(true)) {
    GameObject* root = nullptr;
    if (parent) {
        root = &UiFactory::panel(*parent, "WebVideoPlayer");
        static_cast<RectTransform&>(root->transform()).stretch();
    } else {
        Scene* scene = SceneManager::activeScene();
        if (!scene) scene = &SceneManager::keptScene();
        root = &UiFactory::canvas(*scene, "WebVideoPlayer", 100).gameObject();
    }
    // Held as a reference, so the destructor can tell when the scene has already removed the
    // object.
    surface_ = root->ref();
    // The backdrop letterboxes the picture and keeps taps from what lies behind the player.
    auto& backdrop = root->add<Image>();
    backdrop.setColor(Color::black());
    auto& component = root->add<VideoPlayerComponent>();
    component_ = component.ref<VideoPlayerComponent>();

    GameObject& video = UiFactory::panel(*root, "Video");
    static_cast<RectTransform&>(video.transform()).stretch();
    auto& videoSurface = video.add<VideoSurface>();
    videoSurface.setSource(component);
    videoSurface.setPreserveAspect(true);
    // The picture covers the backdrop, so it must let taps through to it.
    videoSurface.image()->setRaycastTarget(false);

    auto& bar = UiFactory::image(*root, "Controls", {0, 0}, {0, kBarHeight});
    bar.rectTransform().setAnchors({0, 0}, {1, 0});
    bar.rectTransform().setPivot({0.5f, 0});
    bar.rectTransform().setAnchoredPosition({0, 0});
    bar.rectTransform().setSizeDelta({0, kBarHeight});
    bar.setColor({0.05f, 0.06f, 0.10f, 0.7f});
    GameObject& controls = bar.gameObject();
    controls_ = controls.ref();

    auto& button = UiFactory::button(controls, "PlayPause", "", {0, 0}, {120, 120});
    button.rectTransform().place({0, 0.5f}, {90, 0}, {120, 120});
    button.image()->setSprite(disc());
    button.image()->setColor({1.0f, 0.80f, 0.25f, 1.0f});
    auto& icon = UiFactory::image(button.gameObject(), "Icon", {0, 0}, {72, 72}, playIcon());
    icon.setColor({0.16f, 0.19f, 0.30f, 1.0f});
    // The icon lies on top of the button and would otherwise take its taps.
    icon.setRaycastTarget(false);
    // The button is owned by the scene, so the token is tested before anything is reached through
    // this.
    button.onClick.add([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        VideoPlayer* p = videoPlayer();
        if (!p) return;
        if (p->isPlaying()) p->pause();
        else p->play();
    });

    auto& track = UiFactory::image(controls, "Progress", {0, 0}, {0, 24});
    // Stretches with the bar, leaving 180 units on the left for the button and 330 on the right
    // for the time.
    track.rectTransform().setAnchors({0, 0.5f}, {1, 0.5f});
    track.rectTransform().setOffsetMin({180, -12});
    track.rectTransform().setOffsetMax({-330, 12});
    track.setColor({1, 1, 1, 0.3f});
    track.setRaycastTarget(false);
    auto& fill = UiFactory::image(track.gameObject(), "Fill", {0, 0}, {0, 0});
    fill.rectTransform().stretch();
    // Progress is shown by how much of the image is filled; the rectangle keeps its full size.
    fill.setType(Image::Type::Filled);
    fill.setFillMethod(Image::FillMethod::Horizontal);
    fill.setFillOrigin(0);
    fill.setFillAmount(0.0f);
    fill.setColor({1.0f, 0.80f, 0.25f, 1.0f});
    fill.setRaycastTarget(false);

    auto& time = UiFactory::text(controls, "Time", "0:00", {0, 0}, {280, 100}, 48);
    time.rectTransform().place({1, 0.5f}, {-165, 0}, {280, 100});
    time.setColor(Color::white());

    auto& sync = controls.add<WebVideoControls>();
    sync.source = component_;
    sync.icon = icon.ref<Image>();
    sync.fill = fill.ref<Image>();
    sync.time = time.ref<Text>();

    // The player's events reach ours only while this player lives.
    std::weak_ptr<bool> alive = alive_;
    component.player().onReady.add([this, alive] {
        if (!alive.expired()) onReady.invoke();
    });
    component.player().onFinished.add([this, alive] {
        if (!alive.expired()) onFinished.invoke();
    });
    // Only stores the text. start() passes it on if opening fails; a later error raises no event
    // here.
    component.player().onError.add([this, alive](const std::string& what) {
        if (!alive.expired()) lastError_ = what;
    });
}

MediaWebVideoPlayer::~MediaWebVideoPlayer() {
    // Dropped before the objects are destroyed, so a callback that still fires does nothing.
    alive_.reset();
    if (GameObject* s = surface_.get()) destroy(s);
}

VideoPlayer* MediaWebVideoPlayer::videoPlayer() const {
    VideoPlayerComponent* c = component_.get();
    return c ? &c->player() : nullptr;
}

void MediaWebVideoPlayer::play(const std::string& link) {
    // Numbers the requests so that only the latest counts: if a second play raises it to 2, the
    // late answer to request 1 is dropped. A failed answer leaves the current video untouched.
    unsigned request = ++request_;
    // A resolver may answer late: after the player has gone, or after a newer play.
    resolver().resolve(link, [this, request, alive = std::weak_ptr<bool>(alive_)](const VideoResolution& r) {
        if (alive.expired() || request != request_) return;
        if (!r.ok()) {
            onResolveFailed.invoke(r);
            return;
        }
        start(r.streamAddress);
    });
}

void MediaWebVideoPlayer::start(const std::string& address) {
    VideoPlayer* p = videoPlayer();
    if (!p) {
        warning("Web video: the player's surface has gone; not playing " + address.substr(0, 200));
        return;
    }
    streamAddress_ = address;
    // Cleared before opening, because the error handler may fill it during open() and an older
    // message must not be reported.
    lastError_.clear();
    if (!p->open(address)) {
        // The video player has written the error line already.
        onResolveFailed.invoke({VideoResolveStatus::Unavailable, "", lastError_});
        return;
    }
    p->play();
}

void MediaWebVideoPlayer::setControlsShown(bool shown) {
    if (GameObject* c = controls_.get()) c->setActive(shown);
}

// Tells the bar's own switch, not whether a hidden parent conceals it; false once the bar has
// gone.
bool MediaWebVideoPlayer::controlsShown() const {
    GameObject* c = controls_.get();
    return c && c->activeSelf();
}

void MediaWebVideoPlayer::setTime(double seconds) {
    VideoPlayer* p = videoPlayer();
    if (!p || !p->isPrepared()) return;
    // Read before the seek, which may change it. A finished video plays on from the new position,
    // while a paused one stays paused.
    bool finished = p->isFinished();
    p->setTime(seconds);
    if (finished) p->play();
}

void MediaWebVideoPlayer::pause() {
    if (VideoPlayer* p = videoPlayer()) p->pause();
}

void MediaWebVideoPlayer::resume() {
    // Does nothing until a video is prepared, so it cannot stand in for play(link).
    if (VideoPlayer* p = videoPlayer(); p && p->isPrepared()) p->play();
}

}  // namespace engine
