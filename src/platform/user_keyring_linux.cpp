/*
 * Reads and writes one secret in the user's Secret Service through libsecret, which is loaded at
 * run time instead of linked. Both public calls take the same path: fetch the function table,
 * start a deadline, connect to the session bus and its service, build the query, then make one
 * blocking libsecret call. The deadline's cancellable is handed to each blocking step, so
 * connecting and looking up or storing share a single wait. Locals are declared in the order they
 * depend on each other, so the query and connection are released before the deadline. GLib errors
 * are turned into the program's own Error in one place.
 */
#include "platform/user_keyring.h"

#include "platform/shared_library.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace selvor::platform {
namespace {

// The keyring's library and the GLib calls made around it, opened on the first call: most runs
// never touch the keyring, and the library brings GIO and its own dependencies with it.
constexpr std::string_view keyring_library_file = "libsecret-1.so.0";

// Each pointer takes its type from the library's own header, so a changed signature shows up when
// compiling. Since decltype does not evaluate its operand, naming the functions here creates no
// link-time need for the libraries.
struct KeyringLibrary {
  decltype(&::g_cancellable_new) cancellable_new;
  decltype(&::g_cancellable_cancel) cancellable_cancel;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_error_free) error_free;
  decltype(&::g_io_error_quark) io_error_quark;
  decltype(&::g_bus_get_sync) bus_get_sync;
  decltype(&::g_dbus_connection_set_exit_on_close) dbus_connection_set_exit_on_close;
  decltype(&::g_hash_table_new) hash_table_new;
  decltype(&::g_hash_table_insert) hash_table_insert;
  decltype(&::g_hash_table_unref) hash_table_unref;
  decltype(&::g_str_hash) str_hash;
  decltype(&::g_str_equal) str_equal;
  decltype(&::secret_service_get_sync) service_get_sync;
  decltype(&::secret_service_lookup_sync) service_lookup_sync;
  decltype(&::secret_service_store_sync) service_store_sync;
  decltype(&::secret_value_new) value_new;
  decltype(&::secret_value_get) value_get;
  decltype(&::secret_value_unref) value_unref;
};

std::expected<KeyringLibrary, Error> load_keyring_library(std::string_view file) {
  auto library = SharedLibrary::open(file, "to reach the system keyring");
  if (!library)
    return std::unexpected(std::move(library.error()));
  KeyringLibrary k{};
  // The whole list of bind results is built before the loop starts, so every symbol is tried and
  // the first failure in list order is the one reported. A table is returned only when all
  // pointers are set, which is why the callers use them without null checks.
  for (auto bound :
       {library->bind(k.cancellable_new, "g_cancellable_new"),
        library->bind(k.cancellable_cancel, "g_cancellable_cancel"),
        library->bind(k.object_unref, "g_object_unref"),
        library->bind(k.error_free, "g_error_free"),
        library->bind(k.io_error_quark, "g_io_error_quark"),
        library->bind(k.bus_get_sync, "g_bus_get_sync"),
        library->bind(k.dbus_connection_set_exit_on_close, "g_dbus_connection_set_exit_on_close"),
        library->bind(k.hash_table_new, "g_hash_table_new"),
        library->bind(k.hash_table_insert, "g_hash_table_insert"),
        library->bind(k.hash_table_unref, "g_hash_table_unref"),
        library->bind(k.str_hash, "g_str_hash"), library->bind(k.str_equal, "g_str_equal"),
        library->bind(k.service_get_sync, "secret_service_get_sync"),
        library->bind(k.service_lookup_sync, "secret_service_lookup_sync"),
        library->bind(k.service_store_sync, "secret_service_store_sync"),
        library->bind(k.value_new, "secret_value_new"),
        library->bind(k.value_get, "secret_value_get"),
        library->bind(k.value_unref, "secret_value_unref")})
    if (!bound)
      return std::unexpected(std::move(bound.error()));
  return k;
}

// The static is initialised once, even when several threads arrive together, and keeps a failure
// as well as a success: after a failed load, later calls return a copy of the same error without
// trying again. The returned pointer stays valid until the program's statics are destroyed, so the
// classes below may hold references to the table.
std::expected<const KeyringLibrary *, Error> keyring_library() {
  static const std::expected<KeyringLibrary, Error> loaded =
      load_keyring_library(keyring_library_file);
  if (!loaded)
    return std::unexpected(loaded.error());
  return &*loaded;
}

// Long enough for the user to answer the keyring's own unlock prompt, short enough that a
// keyring that never answers does not hold the caller for good.
constexpr auto keyring_wait = std::chrono::seconds(30);

// Cancels the calls made under it once the wait is over.
class KeyringDeadline {
public:
  // The thread starts in the body, after all members exist, because it uses the mutex, the
  // condition variable and the flag at once. The predicate makes wait_for ignore spurious wakeups
  // and notice a done_ set before the wait began. Only a wait that ends with done_ still false
  // cancels.
  explicit KeyringDeadline(const KeyringLibrary &k) : k_(k), cancellable_(k.cancellable_new()) {
    watcher_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!done_cv_.wait_for(lock, keyring_wait, [this] { return done_; }))
        k_.cancellable_cancel(cancellable_);
    });
  }
  // The watcher captured this, so the object must stay at one address for its whole life.
  KeyringDeadline(const KeyringDeadline &) = delete;
  KeyringDeadline &operator=(const KeyringDeadline &) = delete;
  ~KeyringDeadline() {
    {
      // The flag is changed under the mutex so that the watcher cannot miss it between testing the
      // predicate and going to sleep. A call that finishes early therefore ends the watcher at
      // once instead of after the full wait.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    // The join comes before the unref because the watcher may be cancelling at this moment and
    // still needs the object.
    watcher_.join();
    k_.object_unref(cancellable_);
  }
  GCancellable *get() const { return cancellable_; }

private:
  const KeyringLibrary &k_;
  GCancellable *cancellable_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread watcher_;
};

// Takes ownership of the error and frees it, so callers must not touch it afterwards; null is
// accepted and gives the plain text. The message is copied into the string before the free.
Error keyring_error(const KeyringLibrary &k, GError *error) {
  std::string text = "The system keyring is not available";
  // Error codes are unique only within their domain, so both are compared. A cancelled call here
  // means the deadline ran out, which gets its own wording instead of GLib's.
  if (error && error->domain == k.io_error_quark() && error->code == G_IO_ERROR_CANCELLED)
    text = "The system keyring did not answer";
  else if (error && error->message)
    text += std::string(": ") + error->message;
  if (error)
    k.error_free(error);
  return Error(std::move(text));
}

// The session bus and its Secret Service, for one call.
class KeyringConnection {
public:
  static std::expected<KeyringConnection, Error> open(const KeyringLibrary &k,
                                                      GCancellable *cancellable) {
    GError *error = nullptr;
    // GIO hands out one shared session connection per process while someone holds it. Keeping this
    // reference for the object's life means the exit setting below applies to the connection the
    // service then uses.
    GDBusConnection *bus = k.bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (!bus)
      return std::unexpected(keyring_error(k, error));
    // The bus's end is no reason for the whole program to end.
    k.dbus_connection_set_exit_on_close(bus, FALSE);
    // OPEN_SESSION sets up the session for transferring secrets now, so a failure there is
    // reported as a connection error and not later by the lookup or store.
    SecretService *service = k.service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
    if (!service) {
      k.object_unref(bus);
      return std::unexpected(keyring_error(k, error));
    }
    return KeyringConnection(k, bus, service);
  }
  // Moving empties the source's pointers, so its destructor releases nothing and each reference is
  // dropped exactly once. open() needs this to move the connection into its expected result.
  KeyringConnection(KeyringConnection &&other) noexcept
      : k_(other.k_), bus_(std::exchange(other.bus_, nullptr)),
        service_(std::exchange(other.service_, nullptr)) {}
  KeyringConnection &operator=(KeyringConnection &&) = delete;
  ~KeyringConnection() {
    if (service_)
      k_.object_unref(service_);
    if (bus_)
      k_.object_unref(bus_);
  }
  SecretService *service() const { return service_; }

private:
  KeyringConnection(const KeyringLibrary &k, GDBusConnection *bus, SecretService *service)
      : k_(k), bus_(bus), service_(service) {}
  const KeyringLibrary &k_;
  GDBusConnection *bus_;
  SecretService *service_;
};

// The item's schema and attributes in libsecret's form; they point into `item`.
class ItemQuery {
public:
  // The table is created without destroy functions, so it neither copies nor frees the strings.
  // The KeyringItem must outlive the query and stay unchanged; the const_casts only satisfy GLib's
  // untyped pointer parameters.
  ItemQuery(const KeyringLibrary &k, const KeyringItem &item)
      : k_(k), attributes_(k.hash_table_new(k.str_hash, k.str_equal)) {
    // libsecret finds the end of the attribute list by an entry with a null name. Zeroing the
    // whole struct supplies that entry after the last one filled in.
    std::memset(&schema_, 0, sizeof schema_);
    schema_.name = item.schema.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    // One less than the array holds, so the zeroed end entry survives even when the loop fills all
    // it may.
    constexpr std::size_t most = sizeof schema_.attributes / sizeof schema_.attributes[0] - 1;
    for (std::size_t i = 0; i < item.attributes.size() && i < most; ++i) {
      const auto &[name, value] = item.attributes[i];
      schema_.attributes[i].name = name.c_str();
      schema_.attributes[i].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
      k.hash_table_insert(attributes_, const_cast<char *>(name.c_str()),
                          const_cast<char *>(value.c_str()));
    }
  }
  // A copy would release the same hash table twice.
  ItemQuery(const ItemQuery &) = delete;
  ItemQuery &operator=(const ItemQuery &) = delete;
  ~ItemQuery() { k_.hash_table_unref(attributes_); }
  const SecretSchema *schema() const { return &schema_; }
  GHashTable *attributes() const { return attributes_; }

private:
  const KeyringLibrary &k_;
  SecretSchema schema_;
  GHashTable *attributes_;
};

} // namespace

std::expected<std::optional<std::string>, Error> find_keyring_secret(const KeyringItem &item) {
  auto library = keyring_library();
  if (!library)
    return std::unexpected(std::move(library.error()));
  const KeyringLibrary &k = **library;
  KeyringDeadline deadline(k);
  auto keyring = KeyringConnection::open(k, deadline.get());
  if (!keyring)
    return std::unexpected(std::move(keyring.error()));
  ItemQuery query(k, item);
  GError *error = nullptr;
  SecretValue *value = k.service_lookup_sync(keyring->service(), query.schema(), query.attributes(),
                                             deadline.get(), &error);
  // A null value means either a failure or no matching item, so the error has to be looked at
  // first to tell them apart.
  if (error)
    return std::unexpected(keyring_error(k, error));
  if (!value)
    return std::optional<std::string>();
  gsize length = 0;
  // The bytes belong to the value and may hold zeros, so they are copied by length, and before the
  // value is released.
  const gchar *bytes = k.value_get(value, &length);
  std::string secret(bytes, length);
  k.value_unref(value);
  return std::optional<std::string>(std::move(secret));
}

std::expected<void, Error> store_keyring_secret(const KeyringItem &item, std::string_view label,
                                                std::string_view secret) {
  auto library = keyring_library();
  if (!library)
    return std::unexpected(std::move(library.error()));
  const KeyringLibrary &k = **library;
  KeyringDeadline deadline(k);
  auto keyring = KeyringConnection::open(k, deadline.get());
  if (!keyring)
    return std::unexpected(std::move(keyring.error()));
  ItemQuery query(k, item);
  // The C call needs a terminated string, which a string_view does not promise. The secret needs
  // no such copy because its length is passed along.
  const std::string label_text(label);
  SecretValue *value = k.value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError *error = nullptr;
  const gboolean stored = k.service_store_sync(keyring->service(), query.schema(),
                                               query.attributes(), SECRET_COLLECTION_DEFAULT,
                                               label_text.c_str(), value, deadline.get(), &error);
  // Released before the result is checked, so the success and failure paths both drop the
  // reference.
  k.value_unref(value);
  if (!stored)
    return std::unexpected(keyring_error(k, error));
  return {};
}

} // namespace selvor::platform
