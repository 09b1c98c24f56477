/*
 * Stores items in the desktop keyring through libsecret's synchronous calls, so each operation
 * blocks its caller until the service replies. connect() decides whether this store can be used:
 * it first asks the bus on a short-lived connection whether the service is running, and only then
 * lets libsecret open a session. Storing, looking up and removing all pass the same schema and the
 * same two attributes, account and data folder, which together identify an item. Errors go through
 * failed(), which logs and frees them.
 */
#include "security/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <cstdlib>

#include "foundation/Log.h"

namespace Security {

namespace {

constexpr const char* kSecretLog = "platform.security";

// The schema name and the attribute names take part in matching, so a change to any of them would
// leave items already stored beyond reach. The null name ends the attribute list.
const SecretSchema* schema() {
    static const SecretSchema value = {"org.lyravontel.GenericPassword",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"data_folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

// Reports a failed call by its domain only: messages of the keyring may quote what was asked.
bool failed(GError* error, const char* what) {
    // Takes ownership of the error and frees it, so callers must not use it afterwards. A null
    // error means the call went through, though it may have found nothing.
    if (!error)
        return false;
    Foundation::Log::warning(kSecretLog, std::string("secret service: ") + what + " failed (" +
                                             g_quark_to_string(error->domain) + " " +
                                             std::to_string(error->code) + ")");
    g_error_free(error);
    return true;
}

// Asks the session bus whether the Secret Service's name has an owner, without starting one.
bool secretServiceAnswers() {
    // Without an address in the environment there is no bus to ask, and the caller falls back at
    // once.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return false;
    GError* error = nullptr;
    // A connection of its own, not the process-wide one, so closing it below disturbs nobody else.
    // The message-bus flag makes GLib send the opening Hello, without which the bus would not
    // serve the query.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // NameHasOwner only looks the name up, whereas a call to the service's own name could make the
    // bus start it. After 2000 ms without a reply the service counts as not running.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, &error);
    bool owned = false;
    if (reply) {
        gboolean value = FALSE;
        g_variant_get(reply, "(b)", &value);
        owned = value;
        g_variant_unref(reply);
    }
    // A failed query leaves an error and no reply; it is dropped silently, and the answer stays
    // false.
    g_clear_error(&error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return owned;
}

}  // namespace

std::shared_ptr<SecretServiceStore> SecretServiceStore::connect(const std::string& dataFolder) {
    if (!secretServiceAnswers())
        return nullptr;
    GError* error = nullptr;
    // Opening the session now brings a service that owns its name but does not work to light here,
    // while the caller can still choose another store.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (failed(error, "connecting") || !service)
        return nullptr;
    // The reference was wanted only as proof that the service can be reached; the password calls
    // below pass no service and find it themselves.
    g_object_unref(service);
    return std::make_shared<SecretServiceStore>(dataFolder);
}

bool SecretServiceStore::setItem(const std::string& account, const std::string& value) {
    GError* error = nullptr;
    // The text beginning the label is for people browsing the keyring; lookups go by the
    // attributes. Storing again with equal attributes replaces the item. The value goes as a C
    // string and would end at a NUL, which is why the bytes must be text.
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, ("Lyravontel " + account).c_str(),
                               value.c_str(), nullptr, &error, "account", account.c_str(), "data_folder",
                               dataFolder_.c_str(), nullptr);
    return !failed(error, "storing an item");
}

std::optional<std::string> SecretServiceStore::item(const std::string& account) {
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(),
                                               "data_folder", dataFolder_.c_str(), nullptr);
    // Null without an error means that no item matches; both cases read as absent.
    if (failed(error, "reading an item") || !value)
        return std::nullopt;
    std::string result = value;
    // Frees with libsecret's own function, which wipes the memory first; the copy in result
    // belongs to the caller.
    secret_password_free(value);
    return result;
}

bool SecretServiceStore::removeItem(const std::string& account) {
    GError* error = nullptr;
    // The returned flag is ignored because it is also false when nothing matched; only an error
    // counts as failure.
    secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), "data_folder",
                               dataFolder_.c_str(), nullptr);
    return !failed(error, "removing an item");
}

}  // namespace Security
