// A run of the whole intro for a test: from power-on, with a script of key presses, each
// frame handed to the test as the monitor receives it. The intro's state is static, so a
// test program runs it once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "intro/intro.h"
#include "platform/emulated/machine.h"

namespace test_support {

// A key that goes down `at` and comes up `hold` later.
struct key_press {
    emu::key key;
    emu::picoseconds at, hold;
};

struct intro_ending {
    int status = -1;
    std::size_t keystrokes_left = 0;  // in the BIOS buffer when the program returned
};

inline intro_ending run_intro_with_keys(const std::vector<key_press>& keys,
                                        emu::console_target console,
                                        std::function<void(const emu::frame&)> on_frame,
                                        std::function<void(std::string_view)> on_stdout = {}) {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(console);
    if (on_stdout) m.set_stdout_sink(std::move(on_stdout));
    m.set_frame_sink(std::move(on_frame));
    for (const key_press& k : keys) {
        m.schedule_key(k.at, k.key, true);
        m.schedule_key(k.at + k.hold, k.key, false);
    }
    std::srand(1);  // the generator's initial state, as at program load
    intro_ending end;
    end.status = intro::main();
    end.keystrokes_left = m.keystrokes_waiting();
    m.idle_until(m.now() + std::chrono::milliseconds(30));  // the monitor shows what is left
    m.set_frame_sink(nullptr);
    m.set_stdout_sink(nullptr);
    return end;
}

}  // namespace test_support
