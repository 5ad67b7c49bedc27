#include "wayland_connection.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#include <QGuiApplication>

#include <cstdint>

#include "display_check.h"

namespace kelvaro {
namespace {

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    static_cast<WaylandGlobalsOffered*>(data)->Note(interface);
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kListener{OnGlobal, OnGlobalRemove};

}  // namespace

std::string WhyNotOnQtsWayland() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return {};
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display =
        native ? static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
               : nullptr;
    if (display == nullptr)
        return {};  // a Qt that does not say: it goes on as before
    // A registry of our own on a queue of our own, so that none of Qt's
    // events is taken from it; Qt's thread reading the connection reads ours
    // along with its own.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    WaylandGlobalsOffered offered;
    wl_registry_add_listener(registry, &kListener, &offered);
    const int answered = wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    if (answered < 0)
        return "closed the connection";
    const std::string missing = offered.Missing();
    return missing.empty() ? std::string() : "does not offer " + missing + ", which a window needs";
}

}  // namespace kelvaro
