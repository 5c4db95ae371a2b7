#include "platform/user_keyring.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace selvor::platform {
namespace {

// Long enough for the user to answer the keyring's own unlock prompt, short enough that a
// keyring that never answers does not hold the caller for good.
constexpr auto keyring_wait = std::chrono::seconds(30);

// Cancels the calls made under it once the wait is over.
class KeyringDeadline {
public:
  KeyringDeadline() : cancellable_(g_cancellable_new()) {
    watcher_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!done_cv_.wait_for(lock, keyring_wait, [this] { return done_; }))
        g_cancellable_cancel(cancellable_);
    });
  }
  KeyringDeadline(const KeyringDeadline &) = delete;
  KeyringDeadline &operator=(const KeyringDeadline &) = delete;
  ~KeyringDeadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  GCancellable *get() const { return cancellable_; }

private:
  GCancellable *cancellable_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread watcher_;
};

Error keyring_error(GError *error) {
  std::string text = "The system keyring is not available";
  if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
    text = "The system keyring did not answer";
  else if (error && error->message)
    text += std::string(": ") + error->message;
  if (error)
    g_error_free(error);
  return Error(std::move(text));
}

// The session bus and its Secret Service, for one call.
class KeyringConnection {
public:
  static std::expected<KeyringConnection, Error> open(GCancellable *cancellable) {
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (!bus)
      return std::unexpected(keyring_error(error));
    // The bus's end is no reason for the whole program to end.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    SecretService *service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
    if (!service) {
      g_object_unref(bus);
      return std::unexpected(keyring_error(error));
    }
    return KeyringConnection(bus, service);
  }
  KeyringConnection(KeyringConnection &&other) noexcept
      : bus_(std::exchange(other.bus_, nullptr)), service_(std::exchange(other.service_, nullptr)) {
  }
  KeyringConnection &operator=(KeyringConnection &&) = delete;
  ~KeyringConnection() {
    if (service_)
      g_object_unref(service_);
    if (bus_)
      g_object_unref(bus_);
  }
  SecretService *service() const { return service_; }

private:
  KeyringConnection(GDBusConnection *bus, SecretService *service) : bus_(bus), service_(service) {}
  GDBusConnection *bus_;
  SecretService *service_;
};

// The item's schema and attributes in libsecret's form; they point into `item`.
class ItemQuery {
public:
  explicit ItemQuery(const KeyringItem &item)
      : attributes_(g_hash_table_new(g_str_hash, g_str_equal)) {
    std::memset(&schema_, 0, sizeof schema_);
    schema_.name = item.schema.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    constexpr std::size_t most = sizeof schema_.attributes / sizeof schema_.attributes[0] - 1;
    for (std::size_t i = 0; i < item.attributes.size() && i < most; ++i) {
      const auto &[name, value] = item.attributes[i];
      schema_.attributes[i].name = name.c_str();
      schema_.attributes[i].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
      g_hash_table_insert(attributes_, const_cast<char *>(name.c_str()),
                          const_cast<char *>(value.c_str()));
    }
  }
  ItemQuery(const ItemQuery &) = delete;
  ItemQuery &operator=(const ItemQuery &) = delete;
  ~ItemQuery() { g_hash_table_unref(attributes_); }
  const SecretSchema *schema() const { return &schema_; }
  GHashTable *attributes() const { return attributes_; }

private:
  SecretSchema schema_;
  GHashTable *attributes_;
};

} // namespace

std::expected<std::optional<std::string>, Error> find_keyring_secret(const KeyringItem &item) {
  KeyringDeadline deadline;
  auto keyring = KeyringConnection::open(deadline.get());
  if (!keyring)
    return std::unexpected(std::move(keyring.error()));
  ItemQuery query(item);
  GError *error = nullptr;
  SecretValue *value = secret_service_lookup_sync(keyring->service(), query.schema(),
                                                  query.attributes(), deadline.get(), &error);
  if (error)
    return std::unexpected(keyring_error(error));
  if (!value)
    return std::optional<std::string>();
  gsize length = 0;
  const gchar *bytes = secret_value_get(value, &length);
  std::string secret(bytes, length);
  secret_value_unref(value);
  return std::optional<std::string>(std::move(secret));
}

std::expected<void, Error> store_keyring_secret(const KeyringItem &item, std::string_view label,
                                                std::string_view secret) {
  KeyringDeadline deadline;
  auto keyring = KeyringConnection::open(deadline.get());
  if (!keyring)
    return std::unexpected(std::move(keyring.error()));
  ItemQuery query(item);
  const std::string label_text(label);
  SecretValue *value =
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError *error = nullptr;
  const gboolean stored = secret_service_store_sync(
      keyring->service(), query.schema(), query.attributes(), SECRET_COLLECTION_DEFAULT,
      label_text.c_str(), value, deadline.get(), &error);
  secret_value_unref(value);
  if (!stored)
    return std::unexpected(keyring_error(error));
  return {};
}

} // namespace selvor::platform
