/*
 * Presents the window layer as platform::WindowProvider, with window ids used as handles.
 * ActiveWindow is the calling thread's top window when it is open. RequestClose posts the
 * close-box request, then polls every 10 ms until the window is destroyed or the timeout passes.
 */
#include "framework/window/thread/window_provider.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_gui.h"
#include "platform/window_provider.h"

namespace window {

namespace {

constexpr auto kCloseCheckStep = std::chrono::milliseconds(10);

// Handles outside 1..INT32_MAX become 0, which every method treats as no window.
int32_t WindowId(platform::WindowHandle handle) {
    return handle > 0 && handle <= INT32_MAX ? static_cast<int32_t>(handle) : 0;
}

class LayerWindowProvider : public platform::WindowProvider {
public:
    platform::WindowHandle ActiveWindow() override {
        const Window* top = TopThreadWindow();
        return top && top->Opened() ? top->Id() : 0;
    }

    void HideWindow(platform::WindowHandle window) override {
        if (const int32_t id = WindowId(window)) gui::HideWindow(id);
    }

    void RequestClose(platform::WindowHandle window, int timeout_ms) override {
        const int32_t id = WindowId(window);
        if (id == 0) return;
        // A timeout of 0 or less leaves the deadline already past, so the call returns just after
        // posting the request. A timeout of 100 ms allows about ten checks.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        gui::RequestClose(id);
        while (gui::WindowExists(id) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kCloseCheckStep);
        }
    }

    bool WindowExists(platform::WindowHandle window) override {
        const int32_t id = WindowId(window);
        return id != 0 && gui::WindowExists(id);
    }
};

}  // namespace

void UseWindowProvider() {
    // Never destroyed: a watcher thread may still reach it while the process ends.
    static LayerWindowProvider* provider = new LayerWindowProvider();
    platform::SetWindowProvider(provider);
}

}  // namespace window
