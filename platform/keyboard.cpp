// The keyboard, wait and line input services, served by the installed front end.

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "platform/front_end.h"
#include "platform/internal.h"
#include "platform/key_codes.h"
#include "platform/keyboard_state.h"
#include "platform/machine.h"

namespace {

front_end* installed_front_end = nullptr;
bool shutting_down = false;
int bells_rung = 0;

// The player sees what the game has drawn before every wait for input.
void present_screen() {
    if (installed_front_end == nullptr) return;
    std::array<std::uint8_t, screen_row_bytes * screen_height> picture;
    machine_render_screen(picture);
    installed_front_end->present(screen_picture(picture));
}

// The session is over: the game hears it once, then every read returns at once.
[[noreturn]] void begin_shutdown() {
    shutting_down = true;
    throw shutdown_request{};
}

}  // namespace

void install_front_end(front_end* end) {
    installed_front_end = end;
}

void reset_keyboard() {
    installed_front_end = nullptr;
    shutting_down = false;
    bells_rung = 0;
}

bool machine_shutting_down() {
    return shutting_down;
}

int machine_bell_count() {
    return bells_rung;
}

void machine_ring_bell() {
    ++bells_rung;
    if (installed_front_end != nullptr) installed_front_end->bell();
}

std::uint16_t bios_read_key() {
    if (shutting_down) return enter_key_code;
    present_screen();
    std::optional<std::uint16_t> key;
    if (installed_front_end != nullptr) key = installed_front_end->next_key();
    if (!key) begin_shutdown();
    return *key;
}

void bios_wait(std::uint32_t microseconds) {
    if (installed_front_end != nullptr && !shutting_down) installed_front_end->wait(microseconds);
}

int dos_read_line(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    if (shutting_down) return 0;
    present_screen();
    std::optional<std::string> line;
    if (installed_front_end != nullptr) {
        line = installed_front_end->read_line(static_cast<std::size_t>(size - 1));
    }
    if (!line) begin_shutdown();
    std::size_t length = line->find_first_of("\r\n");
    if (length == std::string::npos) length = line->size();
    if (length > static_cast<std::size_t>(size - 1)) length = static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, line->data(), length);
    buffer[length] = '\0';
    // The console ends the typed line as DOS does, so what is printed next starts a new line.
    console_write("\n");
    return static_cast<int>(length);
}
