// The Secret Service backend of SecretStore (libsecret over the session bus).
#include <libsecret/secret.h>

#include <cstdlib>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/SecretStore.h"

namespace engine {

namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
constexpr int kProbeTimeoutMs = 1000;
constexpr int kStartTimeoutMs = 2000;

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = "org.lumora.Secret";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // Runs with another data folder (tests, --data-dir) keep their own secrets, as the file
        // store does.
        v.attributes[1] = {"data_folder", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

constexpr int kConnectTimeoutMs = 1500;

// The session bus address, or "" when none is configured. Only a configured bus is used: without
// one, GLib would try to autolaunch a bus through X11, which can take long or start stray daemons.
std::string sessionBusAddress() {
    const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (addr && *addr) return addr;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    struct stat st {};
    std::string socket = std::string(runtime) + "/bus";
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string out = std::string("unix:path=") + escaped;
    g_free(escaped);
    return out;
}

// Connecting can hang on a bus socket whose listener never answers (a stuck daemon), and GLib
// offers no timeout for it; so the connection is made asynchronously on a private main context and
// given up after a bound. A given-up attempt keeps its state alive until GLib lets go of it.
struct ConnectAttempt {
    GDBusConnection* connection = nullptr;
    bool finished = false;
    bool abandoned = false;
};

void connectDone(GObject*, GAsyncResult* result, gpointer data) {
    auto* attempt = static_cast<ConnectAttempt*>(data);
    GError* err = nullptr;
    attempt->connection = g_dbus_connection_new_for_address_finish(result, &err);
    if (err) g_error_free(err);
    attempt->finished = true;
    if (attempt->abandoned) {
        if (attempt->connection) g_object_unref(attempt->connection);
        delete attempt;
    }
}

GDBusConnection* connectWithTimeout(const std::string& address) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto* attempt = new ConnectAttempt;
    GCancellable* cancel = g_cancellable_new();
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel, connectDone, attempt);
    gint64 deadline = g_get_monotonic_time() + kConnectTimeoutMs * 1000;
    while (!attempt->finished && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(context, FALSE);
        if (!attempt->finished) g_usleep(2000);
    }
    GDBusConnection* connection = nullptr;
    if (attempt->finished) {
        connection = attempt->connection;
        delete attempt;
    } else {
        attempt->abandoned = true;
        g_cancellable_cancel(cancel);
    }
    g_object_unref(cancel);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return connection;
}

GVariant* busCall(GDBusConnection* bus, const char* method, GVariant* args, const char* replyType,
                  int timeoutMs) {
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, args,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                  timeoutMs, nullptr, &err);
    if (err) g_error_free(err);
    return reply;
}

bool serviceAnswers(GDBusConnection* bus) {
    if (GVariant* r = busCall(bus, "NameHasOwner", g_variant_new("(s)", kServiceName), "(b)", kProbeTimeoutMs)) {
        gboolean owned = FALSE;
        g_variant_get(r, "(b)", &owned);
        g_variant_unref(r);
        if (owned) return true;
    }
    // Keyrings are often started on demand: start it here, with a bound on the wait, so that the
    // first real call does not hang on activation.
    bool activatable = false;
    if (GVariant* r = busCall(bus, "ListActivatableNames", nullptr, "(as)", kProbeTimeoutMs)) {
        GVariantIter* iter = nullptr;
        const char* name = nullptr;
        g_variant_get(r, "(as)", &iter);
        while (g_variant_iter_next(iter, "&s", &name))
            if (std::string(name) == kServiceName) activatable = true;
        g_variant_iter_free(iter);
        g_variant_unref(r);
    }
    if (!activatable) return false;
    GVariant* r = busCall(bus, "StartServiceByName", g_variant_new("(su)", kServiceName, 0u), "(u)", kStartTimeoutMs);
    if (!r) return false;
    g_variant_unref(r);
    return true;
}

class KeyringSecretStore : public SecretStore {
public:
    KeyringSecretStore() : dataFolder_(files::dataFolder()) {}

    std::optional<std::string> get(const std::string& key) override {
        if (!isValidSecretKey(key)) {
            error("Secret store: refused a key that is not a plain name");
            return std::nullopt;
        }
        GError* err = nullptr;
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &err, "key", key.c_str(), "data_folder",
                                                   dataFolder_.c_str(), nullptr);
        if (err) {
            report("read", err);
            return std::nullopt;
        }
        if (!value) return std::nullopt;
        std::string out(value);
        secret_password_free(value);
        return out;
    }

    bool set(const std::string& key, const std::string& value) override {
        if (!isValidSecretKey(key)) {
            error("Secret store: refused a key that is not a plain name");
            return false;
        }
        GError* err = nullptr;
        std::string label = "Lumora " + key;
        gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                 nullptr, &err, "key", key.c_str(), "data_folder",
                                                 dataFolder_.c_str(), nullptr);
        if (err) {
            report("write", err);
            return false;
        }
        return ok;
    }

    bool remove(const std::string& key) override {
        if (!isValidSecretKey(key)) {
            error("Secret store: refused a key that is not a plain name");
            return false;
        }
        GError* err = nullptr;
        secret_password_clear_sync(schema(), nullptr, &err, "key", key.c_str(), "data_folder", dataFolder_.c_str(),
                                   nullptr);
        if (err) {
            report("remove", err);
            return false;
        }
        return true;  // nothing to clear is fine
    }

    const char* backendName() const override { return "secret-service"; }

private:
    static void report(const char* what, GError* err) {
        // The message names the operation and the service's reason, never the value.
        error(std::string("Secret store: cannot ") + what + " through the Secret Service: " +
              (err->message ? err->message : "unknown error"));
        g_error_free(err);
    }
    std::string dataFolder_;
};

}  // namespace

bool secretServiceAvailable() {
    std::string address = sessionBusAddress();
    if (address.empty()) return false;
    GDBusConnection* bus = connectWithTimeout(address);
    if (!bus) return false;
    bool answers = serviceAnswers(bus);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answers;
}

std::unique_ptr<SecretStore> makeKeyringSecretStore() {
    if (!secretServiceAvailable()) return nullptr;
    // libsecret talks over GLib's shared session connection, which by default ends the whole
    // process when the bus goes away; a lost keyring must only fail the calls.
    if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(shared, FALSE);
        g_object_unref(shared);
    }
    return std::make_unique<KeyringSecretStore>();
}

}  // namespace engine
