/*
 * Talks to the desktop's Secret Service over the session bus through GIO, so that a test can lock
 * the default collection. The calls run synchronously and report their own errors to GoogleTest,
 * so a caller only checks for null and stops. A non-null reply belongs to the caller, who unrefs
 * it.
 */
#include "support/PrivateKeyring.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace qf::test {

namespace {

// Calls a method of the Secret Service on the session bus; null (with a failure) on an error.
GVariant* callService(const char* method, GVariant* arguments, const char* replyType)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", method, arguments, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
    }
    return reply;
}

} // namespace

bool inPrivateKeyring()
{
    const char* value = std::getenv("QUILLFEN_PRIVATE_KEYRING");
    return value && *value;
}

void lockDefaultCollection()
{
    GVariant* alias = callService("ReadAlias", g_variant_new("(s)", "default"), "(o)");
    ASSERT_NE(alias, nullptr);
    const gchar* path = nullptr;
    // The & borrows the string from alias, so alias stays referenced until Lock has been sent with
    // the path.
    g_variant_get(alias, "(&o)", &path);
    const char* paths[] = {path};
    GVariant* locked = callService("Lock", g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)");
    g_variant_unref(alias);
    ASSERT_NE(locked, nullptr);
    g_variant_unref(locked);
}

} // namespace qf::test
