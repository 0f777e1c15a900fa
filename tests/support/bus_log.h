// Records what the program does on the emulated machine's bus (port accesses, status
// polls, BIOS calls, double-word moves), for tests that check the accesses themselves
// and their order rather than the time they cost.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/emulated/machine.h"

namespace test_support {

// "out 3C6 FF", "in 3C9 0A", "poll 3DA 08=08 -> 09", "bios 10 1012",
// "copy32 A000:0000 <- 1234:0000 x16000", "fill32 A000:0000 = 00000000 x16000".
inline std::string describe(const emu::bus_event& e) {
    char s[80];
    using kind = emu::bus_event::kind;
    switch (e.what) {
        case kind::in:
            std::snprintf(s, sizeof s, "in %03X %02X", e.port, e.value);
            break;
        case kind::out:
            std::snprintf(s, sizeof s, "out %03X %02X", e.port, e.value);
            break;
        case kind::poll:
            std::snprintf(s, sizeof s, "poll %03X %02X=%02X -> %02X", e.port, e.mask, e.want,
                          e.value);
            break;
        case kind::bios:
            std::snprintf(s, sizeof s, "bios %02X %04X", e.port, e.value);
            break;
        case kind::fill32:
            std::snprintf(s, sizeof s, "fill32 %04X:%04X = %08X x%u", e.dst_segment, e.dst_offset,
                          unsigned(e.pattern), unsigned(e.dwords));
            break;
        case kind::copy32:
            std::snprintf(s, sizeof s, "copy32 %04X:%04X <- %04X:%04X x%u", e.dst_segment,
                          e.dst_offset, e.src_segment, e.src_offset, unsigned(e.dwords));
            break;
    }
    return s;
}

// Records from construction to destruction; `on_event` (optional) sees each event as it
// happens, with the machine in the state the event left it in.
class bus_recorder {
public:
    explicit bus_recorder(std::function<void(const emu::bus_event&)> on_event = nullptr)
        : on_event_(std::move(on_event)) {
        emu::the_machine().set_bus_log([this](const emu::bus_event& e) {
            events.push_back(e);
            if (on_event_) on_event_(e);
        });
    }
    ~bus_recorder() { emu::the_machine().set_bus_log(nullptr); }
    bus_recorder(const bus_recorder&) = delete;
    bus_recorder& operator=(const bus_recorder&) = delete;

    std::vector<std::string> text() const {
        std::vector<std::string> out;
        for (const emu::bus_event& e : events) out.push_back(describe(e));
        return out;
    }
    void clear() { events.clear(); }

    std::vector<emu::bus_event> events;

private:
    std::function<void(const emu::bus_event&)> on_event_;
};

}  // namespace test_support
