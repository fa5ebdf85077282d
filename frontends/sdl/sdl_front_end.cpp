#include "frontends/sdl/sdl_front_end.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "frontends/sdl/screen_conversion.h"
#include "frontends/sdl/screen_layout.h"
#include "frontends/sdl/shift_jis.h"
#include "frontends/sdl/usb_keys.h"
#include "platform/host.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

namespace {

constexpr std::uint16_t enter_key = 0x1C0D;
constexpr std::uint16_t escape_key = 0x011B;

bool is_shift_jis_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// ---------------------------------------------------------------------------------------------
// Signals. Until the window is open the machine notes them (the first key wait then ends the
// session); from then on SDL turns SIGTERM and SIGINT into a quit event, and SIGHUP and SIGQUIT
// are passed on to the main thread as SIGTERM, so SDL's handler runs there and interrupts its
// wait for events.

pthread_t main_thread;
constexpr int forwarded_signals[] = {SIGHUP, SIGQUIT};
struct sigaction previous_forwarded_actions[2];
bool forwarding_installed = false;

void forward_as_terminate(int) {
    pthread_kill(main_thread, SIGTERM);
}

// SDL installs its handlers only where none is set.
void let_sdl_handle_quit_signals() {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGINT, &default_action, nullptr);
    sigaction(SIGTERM, &default_action, nullptr);
}

void install_forwarding_handlers() {
    struct sigaction term;
    sigaction(SIGTERM, nullptr, &term);
    if (term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN) return;  // SDL has none
    struct sigaction action {};
    action.sa_handler = forward_as_terminate;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) {
        struct sigaction current;
        sigaction(forwarded_signals[i], nullptr, &current);
        previous_forwarded_actions[i] = current;
        if (forwarded_signals[i] == SIGHUP && current.sa_handler == SIG_IGN) continue;  // nohup
        sigaction(forwarded_signals[i], &action, nullptr);
    }
    forwarding_installed = true;
}

void remove_forwarding_handlers() {
    if (!forwarding_installed) return;
    for (int i = 0; i < 2; ++i)
        sigaction(forwarded_signals[i], &previous_forwarded_actions[i], nullptr);
    forwarding_installed = false;
}

// Threads that libraries start (X, audio) inherit the signal mask of the thread that starts
// them; with these signals blocked meanwhile, they always reach the main thread, which is the
// one waiting for events.
class quit_signals_blocked {
  public:
    quit_signals_blocked() {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGHUP);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGQUIT);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~quit_signals_blocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    quit_signals_blocked(const quit_signals_blocked&) = delete;
    quit_signals_blocked& operator=(const quit_signals_blocked&) = delete;

  private:
    sigset_t previous_;
};

// ---------------------------------------------------------------------------------------------
// The bell: a short quiet square wave. The audio device is opened only while it sounds, since
// an open SDL device keeps its thread busy even when paused.

constexpr int bell_sample_rate = 22050;
constexpr int bell_frequency = 880;
constexpr int bell_milliseconds = 100;
constexpr std::int16_t bell_amplitude = 2500;
// After the tone, the device stays open this long for another bell, then closes.
constexpr Uint32 bell_linger_milliseconds = 1000;

std::vector<std::int16_t> make_bell_tone() {
    std::vector<std::int16_t> samples(bell_sample_rate * bell_milliseconds / 1000);
    // Counting half periods exactly keeps the pitch at 880 Hz, not at a whole number of samples.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            (i * 2 * bell_frequency / bell_sample_rate) % 2 ? -bell_amplitude : bell_amplitude;
    return samples;
}

Uint32 bell_timer_event = 0;

Uint32 post_bell_timer_event(Uint32, void*) {
    SDL_Event event{};
    event.type = bell_timer_event;
    SDL_PushEvent(&event);
    return 0;
}

// ---------------------------------------------------------------------------------------------

class sdl_front_end final : public front_end {
  public:
    ~sdl_front_end() override;
    bool open(int scale, bool fullscreen, std::string* error);

    void present(screen_picture picture) override;
    std::optional<std::uint16_t> next_key() override;
    void bell() override;
    void wait(std::uint32_t microseconds) override;
    std::optional<std::string> read_line(std::size_t max_bytes) override;

  private:
    bool wait_for_keys();
    void handle(const SDL_Event& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void handle_text(const SDL_TextInputEvent& text);
    void upload_picture();
    void redraw();
    void toggle_fullscreen();
    bool open_bell();
    void close_bell_if_quiet();
    void echo(const std::string& bytes);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int windowed_width_ = scaled_width(1), windowed_height_ = scaled_height(1);
    std::array<std::uint8_t, screen_row_bytes * screen_height> picture_{};
    std::deque<std::uint16_t> keys_;
    bool session_over_ = false;
    // The text event that SDL sends right after a key that types a character is that same
    // character again; it is dropped so the key counts once.
    bool expect_text_of_key_ = false;
    Uint32 last_key_time_ = 0;

    bool no_audio_ = false;
    SDL_AudioDeviceID audio_device_ = 0;
    SDL_TimerID bell_timer_ = 0;
    std::vector<std::int16_t> bell_tone_ = make_bell_tone();
};

sdl_front_end::~sdl_front_end() {
    remove_forwarding_handlers();
    if (bell_timer_) SDL_RemoveTimer(bell_timer_);
    if (audio_device_) SDL_CloseAudioDevice(audio_device_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool sdl_front_end::open(int scale, bool fullscreen, std::string* error) {
    main_thread = pthread_self();
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string("cannot open a window: ") + SDL_GetError() + " (" + what + ")";
        return false;
    };
    // Without a display SDL falls back to drivers that show nothing, so only the display
    // servers that are there are tried. (SDL_VIDEODRIVER still picks any driver, a console's
    // KMSDRM for one.)
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (SDL_getenv("DISPLAY")) drivers = "x11";  // SDL's own preference comes first
        if (SDL_getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            if (error) *error = "cannot open a window: no display (DISPLAY is not set)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    {
        quit_signals_blocked during_start;
        let_sdl_handle_quit_signals();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
            return fail("SDL_Init");
        install_forwarding_handlers();
    }
    bell_timer_event = SDL_RegisterEvents(1);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    int width = scaled_width(std::max(scale, 1)), height = scaled_height(std::max(scale, 1));
    if (scale <= 0) {
        SDL_Rect usable{0, 0, width, height};
        SDL_GetDisplayUsableBounds(0, &usable);
        // The sharpest picture that fits the display, leaving room for the window's frame.
        if (auto block = sharpest_block_that_fits(usable.w, usable.h - 40)) {
            width = screen_width * block->across;
            height = screen_height * block->down;
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("TAVIK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) return fail("SDL_CreateWindow");
    windowed_width_ = width;
    windowed_height_ = height;
    SDL_SetWindowMinimumSize(window_, screen_width / 2, screen_height);

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return fail("SDL_CreateRenderer");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 screen_width, screen_height);
    if (!texture_) return fail("SDL_CreateTexture");
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_StartTextInput();
    upload_picture();
    redraw();
    return true;
}

void sdl_front_end::upload_picture() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    convert_screen_to_pixels(screen_picture(picture_), pixels, pitch);
    SDL_UnlockTexture(texture_);
}

void sdl_front_end::redraw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    screen_placement place = place_screen(width, height);
    SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void sdl_front_end::present(screen_picture picture) {
    std::copy(picture.begin(), picture.end(), picture_.begin());
    upload_picture();
    redraw();
}

void sdl_front_end::toggle_fullscreen() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowFullscreen(window_, 0);
        // Back to the size it had, also where no window manager restores it.
        SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
    } else {
        SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    redraw();
}

void sdl_front_end::handle_key_down(const SDL_KeyboardEvent& key) {
    SDL_Scancode scancode = key.keysym.scancode;
    Uint16 mod = key.keysym.mod;
    bool alt = mod & KMOD_ALT;
    if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
        if (!key.repeat) toggle_fullscreen();
        expect_text_of_key_ = false;
        return;
    }
    std::optional<pc_key> physical = pc_key_for_usb_usage(scancode);
    expect_text_of_key_ = physical.has_value();
    last_key_time_ = key.timestamp;
    if (!physical) return;
    key_modifiers modifiers;
    modifiers.shift = mod & KMOD_SHIFT;
    modifiers.ctrl = mod & KMOD_CTRL;
    modifiers.alt = alt;
    modifiers.caps_lock = mod & KMOD_CAPS;
    modifiers.num_lock = mod & KMOD_NUM;
    if (std::optional<std::uint16_t> code = bios_key_code(*physical, modifiers))
        keys_.push_back(*code);
}

void sdl_front_end::handle_text(const SDL_TextInputEvent& text) {
    std::string_view typed(text.text);
    if (typed.empty()) return;
    bool single_ascii = typed.size() == 1 && static_cast<unsigned char>(typed[0]) < 0x80;
    // The text of a key comes in the same batch of events as the key itself.
    if (single_ascii && expect_text_of_key_ && text.timestamp - last_key_time_ <= 2) {
        expect_text_of_key_ = false;
        return;
    }
    expect_text_of_key_ = false;
    // Text from an input method: ASCII as its US key, the rest as Shift-JIS bytes (the second
    // byte of a double-byte character may look like ASCII but is not a key).
    std::string bytes = utf8_to_shift_jis(typed);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char byte = bytes[i];
        if (is_shift_jis_lead_byte(byte) && i + 1 < bytes.size()) {
            keys_.push_back(byte);
            keys_.push_back(static_cast<unsigned char>(bytes[++i]));
        } else if (std::optional<std::uint16_t> code = key_code_for_character(byte)) {
            keys_.push_back(*code);
        } else {
            keys_.push_back(byte);
        }
    }
}

void sdl_front_end::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            session_over_ = true;
            break;
        case SDL_KEYDOWN:
            handle_key_down(event.key);
            break;
        case SDL_TEXTINPUT:
            handle_text(event.text);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    session_over_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    redraw();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            upload_picture();
            redraw();
            break;
        case SDL_RENDER_DEVICE_RESET:
            SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
            if (texture_) {
                SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
                upload_picture();
                redraw();
            }
            break;
        default:
            if (event.type == bell_timer_event) {
                bell_timer_ = 0;
                close_bell_if_quiet();
            }
            break;
    }
}

// Sleeps in SDL's event wait until there is a key; false once the session is over.
bool sdl_front_end::wait_for_keys() {
    // A signal that came before the window was open.
    if (machine_end_signal() != 0) session_over_ = true;
    while (keys_.empty() && !session_over_) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) {
            session_over_ = true;  // the event system itself has failed
            break;
        }
        handle(event);
        while (!session_over_ && SDL_PollEvent(&event)) handle(event);
    }
    return !session_over_;
}

std::optional<std::uint16_t> sdl_front_end::next_key() {
    if (!wait_for_keys()) return std::nullopt;
    std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

// Timed waits come between the steps of an animation (a dot erased every 10 ms): each step is
// shown, and the window keeps answering meanwhile.
void sdl_front_end::wait(std::uint32_t microseconds) {
    std::array<std::uint8_t, screen_row_bytes * screen_height> screen;
    machine_render_screen(screen);
    if (screen != picture_) present(screen_picture(screen));
    SDL_Event event;
    while (!session_over_ && SDL_PollEvent(&event)) handle(event);
    SDL_Delay((microseconds + 999) / 1000);
}

void sdl_front_end::close_bell_if_quiet() {
    if (!audio_device_) return;
    if (SDL_GetQueuedAudioSize(audio_device_) > 0) {
        bell_timer_ = SDL_AddTimer(bell_linger_milliseconds, post_bell_timer_event, nullptr);
        return;
    }
    // Closing the audio system too stops the threads it keeps watching for devices.
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Where there is no sound device or server at all, the audio libraries are not even asked:
// they would only complain on standard error.
bool sound_may_be_present() {
    std::error_code ignored;
    if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER")) return true;
    if (std::filesystem::exists("/dev/snd", ignored)) return true;
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    std::filesystem::path directory(runtime);
    return std::filesystem::exists(directory / "pulse" / "native", ignored) ||
           std::filesystem::exists(directory / "pipewire-0", ignored);
}

bool sdl_front_end::open_bell() {
    if (!sound_may_be_present()) return false;
    quit_signals_blocked during_start;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = bell_sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!audio_device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(audio_device_, 0);
    return true;
}

void sdl_front_end::bell() {
    if (no_audio_) return;
    if (!audio_device_ && !open_bell()) {
        no_audio_ = true;  // no sound here: the bell stays silent
        return;
    }
    Uint32 tone_bytes = bell_tone_.size() * sizeof(bell_tone_[0]);
    // Bells rung faster than they sound do not pile up.
    if (SDL_GetQueuedAudioSize(audio_device_) < tone_bytes)
        SDL_QueueAudio(audio_device_, bell_tone_.data(), tone_bytes);
    if (!bell_timer_)
        bell_timer_ = SDL_AddTimer(bell_milliseconds + bell_linger_milliseconds,
                                   post_bell_timer_event, nullptr);
}

// Shows typed text at the console's cursor, as DOS line input echoes it.
void sdl_front_end::echo(const std::string& bytes) {
    console_write_bytes(bytes.data(), bytes.size());
    std::array<std::uint8_t, screen_row_bytes * screen_height> screen;
    machine_render_screen(screen);
    present(screen_picture(screen));
}

// The length of the last character of Shift-JIS text: 2 for a double-byte one.
std::size_t last_character_length(const std::string& text) {
    std::size_t i = 0, last = 0;
    while (i < text.size()) {
        last = i;
        i += is_shift_jis_lead_byte(text[i]) && i + 1 < text.size() ? 2 : 1;
    }
    return text.size() - last;
}

std::optional<std::string> sdl_front_end::read_line(std::size_t max_bytes) {
    std::string line;
    for (;;) {
        if (!wait_for_keys()) return std::nullopt;
        std::uint16_t key = keys_.front();
        keys_.pop_front();
        unsigned char character = key & 0xFF;
        if (key == enter_key || key == 0xE00D) return line;  // Enter or keypad Enter
        if (key == escape_key) {
            std::string erase;
            while (!line.empty()) {
                std::size_t length = last_character_length(line);
                line.resize(line.size() - length);
                for (std::size_t i = 0; i < length; ++i) erase += "\b \b";
            }
            if (!erase.empty()) echo(erase);
            continue;
        }
        if (character == 0x08) {
            if (line.empty()) continue;
            std::size_t length = last_character_length(line);
            line.resize(line.size() - length);
            std::string erase;
            for (std::size_t i = 0; i < length; ++i) erase += "\b \b";
            echo(erase);
            continue;
        }
        if (character < 0x20 || character == 0x7F) continue;
        std::string typed(1, static_cast<char>(character));
        // A double-byte character arrives as two keys; it goes in whole or not at all.
        if (is_shift_jis_lead_byte(character) && (key >> 8) == 0 && !keys_.empty() &&
            (keys_.front() >> 8) == 0) {
            typed += static_cast<char>(keys_.front() & 0xFF);
            keys_.pop_front();
        }
        if (line.size() + typed.size() > max_bytes) {
            console_direct_output(7);
            continue;
        }
        line += typed;
        echo(typed);
    }
}

}  // namespace

std::unique_ptr<front_end> make_sdl_front_end(int scale, bool fullscreen, std::string* error) {
    auto end = std::make_unique<sdl_front_end>();
    if (!end->open(scale, fullscreen, error)) return nullptr;
    return end;
}
