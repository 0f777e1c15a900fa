// The intro in a web page: the program and the emulated PC in WebAssembly, one thread.
//
// The program runs straight through, as on the PC; at the end of every frame the frame sink
// brings the picture up to date, waits until the frame is due (a 70.09 Hz grid of wall-clock
// instants, kept by the window's pacer), draws the box that changed into the canvas and hands
// the keys that arrived meanwhile to the keyboard. The wait is where the page lets the
// browser run: ASYNCIFY unwinds the program's stack into memory, returns to the event loop
// and rewinds it when the timer fires, so nothing needs threads or special server headers.
// A timer and not requestAnimationFrame, which runs at the display's rate and would drop or
// double frames of a 70 Hz picture.
//
// The JavaScript half (web/page.js) fetches the font, reads the URL, collects keys, clicks
// and taps, and shows the page's text. Each run is a fresh instance of this module, so the
// program's static state is what it was at load, as on DOS, however often the page replays.
#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/time_spec.h"
#include "host/keys/key_schedule.h"
#include "host/run/page_text.h"
#include "host/window/pacer.h"
#include "intro/intro.h"
#include "monitor/font.h"
#include "monitor/raster.h"
#include "monitor/text.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"
#include "platform/video_modes.h"
#include "web/canvas_image.h"
#include "web/dom_keys.h"
#include "web/page_options.h"

// ---- what the JavaScript half provides (web/page.js keeps the state behind these) ----

// The URL parameter's length, or -1 when it is absent; with room, its text copied to `out`.
EM_JS(int, js_url_param, (const char* name, char* out, int room), {
    var v = Module.urlParams[UTF8ToString(name)];
    if (v == null) return -1;  // absent (undefined)
    if (room > 0) stringToUTF8(v, out, room);
    return lengthBytesUTF8(v);
});
EM_JS(int, js_font_size, (), { return Module.fontBytes ? Module.fontBytes.length : -1; });
EM_JS(void, js_font_copy, (std::uint8_t * to), { HEAPU8.set(Module.fontBytes, to); });
EM_JS(void, js_present,
      (double frame, const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
          var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
          Module.present(frame, pixels, width, height, x, y, w, h);
      });
// The oldest key event not yet taken: 1 for a press, 0 for a release, -1 when there is none;
// its KeyboardEvent.code goes to `code`.
EM_JS(int, js_next_key, (char* code, int room), {
    var k = Module.keyEvents.shift();
    if (!k) return -1;
    stringToUTF8(k.code, code, room);
    return k.down ? 1 : 0;
});
EM_JS(void, js_failed, (const char* message), { Module.failed(UTF8ToString(message)); });
EM_JS(void, js_ended, (int status, const char* page),
      { Module.ended(status, UTF8ToString(page)); });
// The program's last frames are shown and this instance is done: a replay may start.
EM_JS(void, js_finished, (), { Module.finished(); });
// The text page is on the screen (or has changed): its rows as text, for the page to show
// where the picture is too small to read.
EM_JS(void, js_page_shown, (const char* page), { Module.pageShown(UTF8ToString(page)); });
// Back to the event loop and straight on, with none of the clamping of a chain of timers.
EM_ASYNC_JS(void, js_yield, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(0);
    });
});
EM_ASYNC_JS(void, js_sleep_ms, (double ms),
            { await new Promise(function(resolve) { setTimeout(resolve, ms); }); });
// The page stops where the URL asked: the program's stack stays unwound for good.
EM_ASYNC_JS(void, js_halt, (), {
    Module.halted();
    await new Promise(function(){});
});

namespace {

std::optional<std::string> url_param(const char* name) {
    const int length = js_url_param(name, nullptr, 0);
    if (length < 0) return std::nullopt;
    std::string value(std::size_t(length) + 1, '\0');
    js_url_param(name, value.data(), length + 1);
    value.resize(std::size_t(length));
    return value;
}

// The page halts on the frame that --screenshot at `stop` writes (or on the very first, if
// the stop comes before any frame is complete).
enum class verdict { show, show_and_halt, halt };
verdict at_stop(const std::optional<host::time_spec>& stop, const emu::frame& f, bool shown_any) {
    if (!stop) return verdict::show;
    switch (host::frame_of_moment(*stop, f.number, f.retrace_ps)) {
        case host::moment_frame::not_yet:
            return verdict::show;
        case host::moment_frame::this_one:
            return verdict::show_and_halt;
        case host::moment_frame::the_one_before:
            return shown_any ? verdict::halt : verdict::show_and_halt;
    }
    return verdict::show;
}

struct page_run {
    web::page_options options;
    monitor::font glyphs;
    monitor::live_raster picture;
    web::canvas_image canvas;
    bool shown_any = false;
    bool slept = false;
    host::pacer pace{host::pacer::clock_hooks{
        .now = [] { return host::pacer::clock::now(); },
        .sleep_until =
            [this](host::pacer::clock::time_point t) {
                // Timers count whole milliseconds and may fire late, never early: round up,
                // so that a frame is never shown before it is due.
                const auto left = t - host::pacer::clock::now();
                js_sleep_ms(std::ceil(std::chrono::duration<double, std::milli>(left).count()));
                slept = true;
            },
    }};
    unsigned frames_since_yield = 0;

    void wait_for(const emu::frame& f) {
        if (options.pacing == web::pace::fast) {
            // Half a second of frames between looks at the event loop.
            if (++frames_since_yield >= 35) js_yield(), frames_since_yield = 0;
            return;
        }
        slept = false;
        pace.wait_until(f.retrace_ps);
        if (!slept) js_yield();  // late: still let the browser draw and take keys
    }

    // The text page is up once the machine is in text mode with something on the screen
    // (the power-on screen before the scene is blank).
    std::string page_shown;
    void watch_for_page() {
        if (emu::the_machine().video_mode() != pc::mode_text_80x25) return;
        std::string text = host::page_lines(monitor::text_charset::utf8);
        if (text == page_shown || text.find_first_not_of(" \n") == std::string::npos) return;
        page_shown = std::move(text);
        js_page_shown(page_shown.c_str());
    }

    void take_keys() {
        emu::machine& m = emu::the_machine();
        char code[32];
        for (int down; (down = js_next_key(code, sizeof code)) >= 0;)
            if (const auto k = web::emu_key_for_code(code)) m.schedule_key(m.now(), *k, down == 1);
    }

    void on_frame(const emu::frame& f) {
        const verdict v = at_stop(options.stop, f, shown_any);
        if (v == verdict::halt) js_halt();
        picture.update(f, glyphs);
        watch_for_page();
        const web::box b = canvas.update(picture.picture(), picture.changed());
        wait_for(f);
        js_present(double(f.number), canvas.rgba().data(), int(canvas.width()),
                   int(canvas.height()), b.x, b.y, b.width, b.height);
        shown_any = true;
        if (v == verdict::show_and_halt) js_halt();
        take_keys();
    }
};

page_run* run = nullptr;  // one run per page; it lives as long as the page

}  // namespace

int main() {
    const auto parsed = web::parse_page_options(url_param("keys"), url_param("stop"),
                                                url_param("pace"), url_param("embed"));
    if (!parsed) {
        js_failed(parsed.error.c_str());
        return 2;
    }
    const int font_size = js_font_size();
    if (font_size < 0) {
        js_failed("the console font did not load");
        return 2;
    }
    std::vector<std::uint8_t> font_bytes(static_cast<std::size_t>(font_size));
    js_font_copy(font_bytes.data());
    monitor::font_load font = monitor::parse_font(font_bytes.data(), font_bytes.size(), "the font");
    if (!font) {
        js_failed(font.error.c_str());
        return 2;
    }

    run = new page_run;
    run->options = parsed.value;
    run->glyphs = font.value;
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::screen);  // DOS's console: the page stays on screen
    host::schedule_keys(m, run->options.keys);
    m.set_frame_sink([](const emu::frame& f) { run->on_frame(f); });

    // Nothing here asks the machine to stop (that unwinds with an exception, and the page is
    // built without them): a stop leaves the program waiting in the sink for good.
    const int status = m.run(intro::main).value_or(0);
    // The page's rows stay below the canvas.
    js_ended(status, host::page_lines(monitor::text_charset::utf8).c_str());

    // DOS is back and the page stays on the monitor: a frame or two more, so that the canvas
    // shows how the program left it, and on to a stop that is still ahead (the sink halts).
    constexpr emu::picoseconds a_while = std::chrono::milliseconds(30);
    const std::optional<host::time_spec>& stop = run->options.stop;
    if (stop && stop->frame()) {
        for (;;) m.idle_until(m.now() + a_while);
    }
    emu::picoseconds until = m.now() + a_while;
    if (stop && *stop->time() + a_while > until) until = *stop->time() + a_while;
    m.idle_until(until);
    js_finished();
    return status;
}
